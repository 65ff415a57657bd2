#pragma once
// The standard save-file dialog, untouched: no filter, no default suffix,
// no initial folder or name, the system's title, and no question before an
// existing file is replaced. Tests put their own runner in its place.

#include <QString>
#include <functional>

class QWidget;

class TSaveDialog {
public:
    // Asks for a file name; false when the user cancels.
    using Runner = std::function<bool(QWidget* parent, QString& fileName)>;

    explicit TSaveDialog(QWidget* parent) : parent_(parent) {}

    bool Execute();
    QString FileName;

    // Replaces the dialog for every TSaveDialog; an empty runner restores it.
    static void SetRunner(Runner runner);

private:
    QWidget* parent_;
};
