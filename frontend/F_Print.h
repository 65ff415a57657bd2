#pragma once
// The print and export window: joins the main window's lists of the ticked
// scales into one list, optionally with a title block per scale and a
// closing "end", and writes that list to a text file.

#include <QDialog>
#include <memory>

#include "platform/TSaveDialog.h"

namespace Ui {
class TFormPrint;
}

class TListBox;

class TFormPrint : public QDialog {
    Q_OBJECT

public:
    explicit TFormPrint(QWidget* parent = nullptr);
    ~TFormPrint() override;

    // Remembers the main window's seven lists, 1:1 000 000 first, composes,
    // and shows the window modally; returns when it is closed.
    void ShowFor(TListBox* list1000, TListBox* list500, TListBox* list200, TListBox* list100,
                 TListBox* list50, TListBox* list25, TListBox* list10);
    // Composes lb_Spisok afresh from the lists as they are now.
    void BuildList();

    void cb_1000Click();
    void cb_500Click();
    void cb_200Click();
    void cb_100Click();
    void cb_50Click();
    void cb_25Click();
    void cb_10Click();
    void cb_TitleClick();
    // Writes the composed list to a file the user names (the dialog opens in
    // the last folder a file was saved in, "Подборка номенклатур 2026-12-15.txt"
    // suggested): code page 1251, every line ended by CR LF. The file is replaced only once the
    // whole text is written, so a write that fails leaves an earlier file of that name as it was.
    // Throws EFCreateError or EWriteError.
    void bb_FileClick();
    void bb_CloseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFormPrint> ui;
    TSaveDialog SaveDialog1{this};
    // The main window's lists; not owned, read afresh at every composition.
    TListBox* src_1000 = nullptr;
    TListBox* src_500 = nullptr;
    TListBox* src_200 = nullptr;
    TListBox* src_100 = nullptr;
    TListBox* src_50 = nullptr;
    TListBox* src_25 = nullptr;
    TListBox* src_10 = nullptr;
    bool placed_ = false;
};

// The program's print window, made hidden at start-up.
extern TFormPrint* FormPrint;
