// The register's use of the sales checks (credit limit, stock on hand).

#include "sales/salesforms/SalesChecks.h"

#include "core/values/BalType.h"
#include "registers/RegEdit.h"

namespace {

const bool provided = [] {
    RegEditNeighbours& neighbours = RegNeighbours();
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
