// Feeds arbitrary bytes to the online backup's image reader as a downloaded sealed image, opened with a
// fixed pass phrase into a scratch folder that must hold at most the one file afterwards. Inputs that ask
// for a costly key derivation are passed over, so each run stays short (the reader's own bounds are
// tested in tests/helpers).

#include "FuzzSupport.h"

#include "helpers/BackupImage.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    if (size >= 8 && (data[5] > 10 || data[6] > 8 || data[7] > 2))
        return 0;
    const QString folder = QString::fromLocal8Bit(fuzz::ScratchFolder());
    const QString image = QDir(folder).filePath(QStringLiteral("image.tfimage"));
    const QString volume = QDir(folder).filePath(QStringLiteral("volume"));
    QDir(volume).removeRecursively();
    QDir().mkpath(volume);
    {
        QFile out(image);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString name;
    const helpers::OpenResult result = helpers::OpenImage(image, "fuzzing pass phrase", volume, &name);
    const QStringList left = QDir(volume).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (result == helpers::OpenResult::Opened ? left != QStringList{name} : !left.isEmpty())
        __builtin_trap();
    return 0;
}
