#pragma once
// The print and export window (still to come: shows nothing yet).

#include <QDialog>

class TListBox;

class TFormPrint : public QDialog {
    Q_OBJECT

public:
    explicit TFormPrint(QWidget* parent = nullptr);
    void ShowFor(TListBox* list1000, TListBox* list500, TListBox* list200, TListBox* list100,
                 TListBox* list50, TListBox* list25, TListBox* list10);
};

extern TFormPrint* FormPrint;
