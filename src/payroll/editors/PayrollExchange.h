#pragma once

// What the exchange with the outside payroll-forms program needs of the interchange file, which stands
// above payroll: reading a file on the caller's connection (inside the caller's store transaction, which
// the caller commits) and writing the header and the chart of accounts. Filled at start-up.

#include <QString>

#include <functional>

class EdListConnection;

struct PayrollExchangeHooks {
    // The import's result: 0 read to the end, 1 not opened, 2 nothing read, 3 stopped.
    std::function<int(EdListConnection* connection, const QString& path)> importFile;
    // True when the file was written.
    std::function<bool(const QString& path)> exportHeaderAndChart;
};

inline PayrollExchangeHooks& payrollExchangeHooks() {
    static PayrollExchangeHooks hooks;
    return hooks;
}
