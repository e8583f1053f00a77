/*
 * Extracts the company file from a backup archive as one converter step and proposes a name for
 * the result. The class is registered for the archive type, and its convertContents runs the
 * extraction through performUpdateSteps.
 */
#include "convert/conversion/BackupUnpacker.h"

#include "convert/conversion/BackupArchive.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/FileClassification.h"
#include "core/base/Progress.h"

#include <QFileInfo>

namespace convert {

std::unique_ptr<TFFileConverter> BackupUnpacker::converterWithDB(const QString& archive,
                                                                 const QString& destination) {
    return std::make_unique<BackupUnpacker>(archive, destination);
}

void RegisterBackupUnpacker() {
    ConverterRegistry::shared().registerConverter(kBackupArchive, &BackupUnpacker::converterWithDB);
}

// The name pointer must not be null, as it is read once the header has been.
bool BackupUnpacker::fileNameFromHeader(QString* name) const {
    if (!ArchiveStoredFileName(source(), name))
        return false;
    if (name->isEmpty())
        *name = QStringLiteral("no-name-supplied");
    return true;
}

void BackupUnpacker::convertContents() {
    Percent(0, QStringLiteral("Unpacking"));
    performUpdateSteps({{1,
                         [this] {
                             Percent(0, QStringLiteral("Unpacking backup file"));
                             unpackBackup1();
                         }}},
                       1, 100);
}

void BackupUnpacker::unpackBackup1() {
    QString reason;
    if (!ExtractArchive(source(), destination(), &reason)) {
        TF_CONVERT_ERROR(*this,
                         reason.isEmpty() ? QStringLiteral("The backup could not be unpacked.") : reason);
        return;
    }
    QString stored;
    // An unreadable name is no error here: the extracted file stands and simply gets no proposed
    // name.
    if (ArchiveStoredFileName(source(), &stored)) {
        // Only the last extension is tested, and in capitals: "Acme.2003.MAC" becomes "Acme.2003",
        // while "Acme.mac" is kept whole.
        const QFileInfo info(stored);
        // A name from the older Mac edition carries the extension "MAC", which is no part of it.
        setProposedFileName(info.suffix() == QLatin1String("MAC") ? info.completeBaseName() : stored);
    }
}

} // namespace convert
