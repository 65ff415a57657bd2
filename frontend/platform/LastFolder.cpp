#include "platform/LastFolder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char LastFolderKey[] = "files/lastFolder";

QSettings Settings() {
    return QSettings(QStringLiteral("SheetPick"), QStringLiteral("SheetPick"));
}

}  // namespace

QString LastFolder() {
    const QString kept = Settings().value(QLatin1String(LastFolderKey)).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberFolderOf(const QString& fileName) {
    Settings().setValue(QLatin1String(LastFolderKey), QFileInfo(fileName).absolutePath());
}

QString InLastFolder(const QString& name) {
    return QDir(LastFolder()).filePath(name);
}

QString DateForFileName() {
    return QDate::currentDate().toString(Qt::ISODate);
}
