#pragma once

// The first step of a chain that starts from a backup archive: the company file stored in it is
// extracted to the step's destination; the driver then classifies what came out.

#include "convert/conversion/FileConverter.h"

namespace convert {

class BackupUnpacker : public TFFileConverter {
public:
    using TFFileConverter::TFFileConverter;
    static std::unique_ptr<TFFileConverter> converterWithDB(const QString& archive,
                                                            const QString& destination);

    // The stored name ("no-name-supplied" when the archive stores none); false when the header cannot be
    // read.
    bool fileNameFromHeader(QString* name) const override;
    void convertContents() override;
    void unpackBackup1();
};

void RegisterBackupUnpacker();

} // namespace convert
