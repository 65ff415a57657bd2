#include "platform/LastFolder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char LastFolderKey[] = "files/lastFolder";

}  // namespace

QSettings AppSettings() {
    return QSettings(QStringLiteral("SheetPick"), QStringLiteral("SheetPick"));
}

QString LastFolder() {
    const QString kept = AppSettings().value(QLatin1String(LastFolderKey)).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberFolderOf(const QString& fileName) {
    AppSettings().setValue(QLatin1String(LastFolderKey), QFileInfo(fileName).absolutePath());
}

QString InLastFolder(const QString& name) {
    return QDir(LastFolder()).filePath(name);
}

QString DateForFileName() {
    return QDate::currentDate().toString(Qt::ISODate);
}
