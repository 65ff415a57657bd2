#pragma once
// The folder a file was last saved in, kept between runs (QSettings): the
// program's save dialogs open there, with a name suggested for what is saved.

#include <QSettings>
#include <QString>

// The folder the last file was saved in; the user's documents folder (or
// home) the first time, or when that folder is gone.
QString LastFolder();
// The program's settings (folders, the map window's place, ...).
QSettings AppSettings();

// Keeps the folder of a file just saved.
void RememberFolderOf(const QString& fileName);

// `name` in the last folder.
QString InLastFolder(const QString& name);

// Today's date as a file name writes it: "2026-12-15".
QString DateForFileName();
