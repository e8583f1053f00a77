// Feeds arbitrary bytes to the classification of company files: the bytes are written as a file under each
// extension the classifier knows (and none), classified, and must be unchanged afterwards, with no journal
// or log left beside them.

#include "FuzzSupport.h"

#include "convert/conversion/FileClassification.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        __builtin_trap();
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDir scratch(QString::fromLocal8Bit(fuzz::ScratchFolder()));
    QStringList extensions = convert::companyFileExtensions();
    extensions << QStringLiteral("bin") << QString();
    for (const QString& ext : extensions) {
        const QString path =
            scratch.filePath(ext.isEmpty() ? QStringLiteral("file") : QStringLiteral("file.") + ext);
        for (const char* side : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QString::fromLatin1(side));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                __builtin_trap();
            f.write(bytes);
        }
        const int kind = convert::classifyDocument(path);
        if (kind < 0 || kind > 6)
            __builtin_trap();
        if (readAll(path) != bytes)
            __builtin_trap();
    }
    return 0;
}
