#include "F_Print.h"

TFormPrint* FormPrint = nullptr;

TFormPrint::TFormPrint(QWidget* parent) : QDialog(parent) {}

void TFormPrint::ShowFor(TListBox*, TListBox*, TListBox*, TListBox*, TListBox*, TListBox*,
                         TListBox*) {}
