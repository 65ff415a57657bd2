#include "platform/TSaveDialog.h"

#include <QFileDialog>

namespace {

TSaveDialog::Runner& CurrentRunner() {
    static TSaveDialog::Runner runner;
    return runner;
}

bool RunFileDialog(QWidget* parent, const QString& folder, QString& fileName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

}  // namespace

bool TSaveDialog::Execute() {
    const auto& runner = CurrentRunner();
    return runner ? runner(parent_, FileName) : RunFileDialog(parent_, InitialDir, FileName);
}

void TSaveDialog::SetRunner(Runner runner) {
    CurrentRunner() = std::move(runner);
}
