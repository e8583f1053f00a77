#include "convert/ui/ConversionUI.h"

#include "app/document/CompanyFiles.h"
#include "app/ui/SavePanel.h"
#include "convert/conversion/BackupUnpacker.h"
#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/conversion/CoreDataModelMigrator.h"
#include "convert/conversion/DocConversion.h"
#include "convert/conversion/FileClassification.h"
#include "convert/conversion/SchemaUpdater.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/ui/AdminPasswordSheet.h"
#include "convert/ui/ExportToOtherEditionUI.h"
#include "core/base/Exceptions.h"
#include "store/CoreDataSimpleDocument.h"

#include <QFileInfo>

namespace convert {

void InstallConversionUI() {
    // The conversions read values by the model's old-layout names: a name where no value can be read
    // would shift what they read.
    QString problem;
    if (const auto model = store::CoreDataSimpleDocument::currentModel();
        model && !CheckTf2009Annotations(*model, &problem))
        ThrowRuntimeError(
            QStringLiteral("The data model names an old-layout field it cannot read: %1").arg(problem));
    RegisterBackupUnpacker();
    ConverterRegistry::shared().registerConverter(kOlderSchemaFile, &SchemaUpdater::converterWithDB);
    RegisterCIndexToDB();
    RegisterCoreDataBootstrapper();
    RegisterModelMigrator();
    InstallLegacyFileClassification();
    InstallExportToOtherEdition();
    InstallAdminPasswordSheet();
    DocumentKindHooks& kinds = documentKindHooks();
    kinds.classifyDocument = [](const QString& path) { return classifyDocument(path); };
    kinds.readLegacyDocument = [](const QString& path, TFError* error) {
        return TFLegacyDoc::openDocument(path, error);
    };
    conversionServices().chooseSavePath = [](const QString& title, const QString& message,
                                             const QString& defaultPath, const QString& extension) {
        // Warning 686 of group 2000 when the open company file is chosen.
        auto helper = TFSavePanelHelper::savePanel(title, message, QFileInfo(defaultPath).fileName(), 686,
                                                   extension, false);
        helper->panel()->setDirectory(QFileInfo(defaultPath).absolutePath());
        return helper->doOnceAndReturnURL();
    };
}

} // namespace convert
