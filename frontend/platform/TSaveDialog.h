#pragma once
// The standard save-file dialog: no filter, no default suffix, the system's
// title, and no question before an existing file is replaced; it opens in
// InitialDir with FileName suggested. Tests put their own runner in its place.

#include <QString>
#include <functional>

class QWidget;

class TSaveDialog {
public:
    // Asks for a file name, given the name suggested; false when the user cancels.
    using Runner = std::function<bool(QWidget* parent, QString& fileName)>;

    explicit TSaveDialog(QWidget* parent) : parent_(parent) {}

    bool Execute();
    QString InitialDir;  // where the dialog opens; the current folder when empty
    QString FileName;    // in: the name suggested; out: the file chosen

    // Replaces the dialog for every TSaveDialog; an empty runner restores it.
    static void SetRunner(Runner runner);

private:
    QWidget* parent_;
};
