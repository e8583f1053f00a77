#pragma once

// The interchange writer: the chosen lists of the open company (or everything with the transactions) as
// an interchange file that the reader reads back, and the header and chart of accounts for the outside
// payroll-forms program.

#include "exchange/KeywordTables.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace exchange {

// Byte 0: 1 only the chosen lists, 0 everything with the transactions. Bytes 1 to 20 choose the lists:
// 1 accounts, 2 customers and jobs, 3 vendors, 4 employees, 5 other names, 6 customer types, 7 vendor
// types, 8 classes, 9 items, 10 payroll items, 11 terms, 12 payment methods, 13 ship methods, 14 customer
// messages, 15 budgets, 16 payroll account lists, 17 memorized reports, 19 to-dos, 20 vehicles.
struct WhatToExport {
    std::array<uint8_t, 21> bytes{1};
    void everything() {
        bytes.fill(1);
        bytes[0] = 0;
    }
    bool any() const {
        for (size_t i = 1; i < bytes.size(); ++i)
            if (bytes[i])
                return true;
        return false;
    }
};

enum ExportList : int {
    kExportAccounts = 1,
    kExportCustomers = 2,
    kExportVendors = 3,
    kExportEmployees = 4,
    kExportOtherNames = 5,
    kExportCustomerTypes = 6,
    kExportVendorTypes = 7,
    kExportClasses = 8,
    kExportItems = 9,
    kExportPayrollItems = 10,
    kExportTerms = 11,
    kExportPayMethods = 12,
    kExportShipMethods = 13,
    kExportMessages = 14,
    kExportBudgets = 15,
    kExportPayrollLists = 16,
    kExportMemorizedReports = 17,
    kExportToDos = 19,
    kExportVehicles = 20,
};

struct ExportOutcome {
    bool failed = false;
    bool stopped = false;
    int64_t total = 0;
};

// Writes the file (a temporary file beside it, renamed when everything was written; removed otherwise).
ExportOutcome ExportImpl(const WhatToExport& what, const QString& path, const KeywordTables& tables,
                         bool showProgress = true);
// The export's progress range: the entries of every chosen list (names by kind), for everything five
// steps a transaction and one a link, the budgets and the filled payroll account slots.
int64_t ExportProgressTotal(const WhatToExport& what);

// What the export command needs of the windows: the list dialog (false when cancelled) and the save panel
// (empty when cancelled); filled by the panels at start-up.
struct ExportHooks {
    std::function<bool(WhatToExport& what)> chooseLists;
    std::function<QString()> chooseFile;
};
ExportHooks& exportHooks();

// The export command: kind 1 asks which lists, kind 0 exports everything.
void DoExport(int kind);
// The payroll-forms export: the header and the chart of accounts; true when written.
bool DoExportForVellum(const QString& path);

} // namespace exchange
