// The sales checks, and the register's use of them.

#include "sales/SalesChecks.h"

#include "core/BalType.h"
#include "registers/RegEdit.h"

bool InvoiceCheckLimit(store::TFCoreDataAccess*, TEditType&) {
    return true;
}

bool InvoiceCheckInventory(store::TFCoreDataAccess*, TEditType&, int16_t, const BalType&) {
    return true;
}

namespace {

// The lambda runs for its side effect while the program's static objects are initialized, so the
// register gets its hooks without an explicit call. RegNeighbours() must therefore be usable that
// early.
const bool provided = [] {
    RegEditNeighbours& neighbours = RegNeighbours();
    // The hooks receive a reference and pass its address on, so the checks get a non-null
    // connection from here.
    neighbours.invoiceCheckLimit = [](store::TFCoreDataAccess& connection, TEditType& edit) {
        return InvoiceCheckLimit(&connection, edit);
    };
    neighbours.invoiceCheckInventory = [](store::TFCoreDataAccess& connection, TEditType& edit, int16_t line,
                                          BalType quantity) {
        InvoiceCheckInventory(&connection, edit, line, quantity);
    };
    return true;
}();

} // namespace
