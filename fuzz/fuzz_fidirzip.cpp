// Feeds arbitrary bytes to the institution directory updater's archive checks as a downloaded archive,
// unpacked into a scratch folder: afterwards the folder holds the two directory files or nothing, and
// nothing was made beside it.

#include "FuzzSupport.h"

#include "helpers/DirectoryUpdater.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QString folder = QString::fromLocal8Bit(fuzz::ScratchFolder());
    const QString archive = QDir(folder).filePath(QStringLiteral("download.zip"));
    const QString into = QDir(folder).filePath(QStringLiteral("unpacked"));
    QDir(into).removeRecursively();
    QDir().mkpath(into);
    {
        QFile out(archive);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const bool ok = helpers::UnpackDirectoryArchive(archive, into);
    const QStringList left = QDir(into).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (ok ? left.size() != 2 : !left.isEmpty())
        __builtin_trap();
    const QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : beside)
        if (name != QLatin1String("download.zip") && name != QLatin1String("unpacked"))
            __builtin_trap();
    return 0;
}
