// Feeds arbitrary bytes to the conversion of an older record file into a new store: the input is the
// file (seeds: Mac 2005 and other-platform files made by the tests' builders), converted into a store in
// the scratch folder. The file itself must come out unchanged, converted or not.

#include "FuzzSupport.h"

#include "app/base/LocalizedStrings.h"
#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

QString scratch(const char* name) {
    return QDir(QString::fromLocal8Bit(fuzz::ScratchFolder())).filePath(QString::fromLatin1(name));
}

QByteArray digest(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    InstallLocalizedStrings();
    convert::InitDiskIO();
    convert::CoreDataBootstrapper::physicalMemory() = [] { return int64_t(8) << 30; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString source = scratch("legacy");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    const QByteArray before = digest(source);
    const QString destination = scratch("converted.tf2012");
    QFile::remove(destination);
    QFile(destination).open(QIODevice::WriteOnly);
    {
        convert::CIndexToDB converter(source, destination);
        converter.run();
    }
    convert::PDataFile().Clear();
    if (digest(source) != before)
        __builtin_trap();
    return 0;
}
