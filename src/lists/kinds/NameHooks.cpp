/*
 * Holds one table of functions shared by the whole program and calls through it, with a fixed
 * answer for each entry not set. Without hooks, reading payroll gives default data and
 * kEmpDataMissing, writing fails, and deleting and the release check succeed.
 */
#include "lists/kinds/NameHooks.h"

NameHookTable& NameHooks() {
    // Built on first use, so an area can register before anything else has touched the table.
    static NameHookTable table;
    return table;
}

void NameResetHooks() {
    NameHooks() = NameHookTable();
}

int NameReadPayroll(EdListConnection* connection, int16_t employee, TFPEmpType& out) {
    if (const auto& read = NameHooks().readEmpData) {
        return read(connection, employee, out);
    }
    out = TFPEmpType();
    return kEmpDataMissing;
}

bool NameWritePayroll(EdListConnection* connection, const TFPEmpType& payroll, int16_t employee) {
    const auto& write = NameHooks().writeEmpData;
    // Without payroll nothing can keep the record: refuse rather than drop it silently.
    return write ? write(connection, payroll, employee) : false;
}

bool NameDeletePayroll(EdListConnection* connection, int16_t employee) {
    const auto& erase = NameHooks().deleteEmpData;
    return erase ? erase(connection, employee) : true;
}

bool NameEmpReleased(EdListConnection* connection, int16_t employee) {
    const auto& released = NameHooks().empHasBeenReleased;
    return released ? released(connection, employee) : true;
}
