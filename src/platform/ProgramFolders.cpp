#include "platform/ProgramFolders.h"

#include <QDir>
#include <QStandardPaths>

QString MainProgramDataFolder() {
    // The main program's organisation and name, not the asking program's.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Tallyfold/Tallyfold"));
}

QString MainProgramDataSubfolder(const QString& name) {
    return QDir(MainProgramDataFolder()).filePath(name);
}
