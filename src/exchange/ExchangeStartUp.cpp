/*
 * Stores lambdas in the shared hook objects of the document, menu and payroll areas, each
 * forwarding to an import or export function.
 */
#include "exchange/ExchangeStartUp.h"

#include "app/document/CompanyFiles.h"
#include "app/document/MenuCommands.h"
#include "exchange/CImportLXF.h"
#include "exchange/ImportCommand.h"
#include "exchange/InterchangeWriter.h"
#include "payroll/editors/PayrollExchange.h"

void InstallExchange() {
    // The caller gets yes or no: a cancelled import and a stopped one both answer false.
    documentKindHooks().importLXF = [](const QString& path, bool silentSuccess, bool forceBackup) {
        return exchange::DoImport(path, silentSuccess, forceBackup) == 0;
    };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("importLXF"),
                                             [](int32_t) { exchange::DoImport(QString(), false, false); });
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoExport"),
                                             [](int32_t kind) { exchange::DoExport(kind); });
    PayrollExchangeHooks& payroll = payrollExchangeHooks();
    // Goes straight to the reader on the caller's connection, without DoImport's backup offer and
    // closing messages, and hands back the result code.
    payroll.importFile = [](EdListConnection* connection, const QString& path) {
        exchange::CImportLXF reader;
        int result = exchange::kImportRead;
        reader.ImportFromFile(connection, path, &result);
        return result;
    };
    payroll.exportHeaderAndChart = [](const QString& path) { return exchange::DoExportForVellum(path); };
}
