#include "sales/SalesChecks.h"

bool InvoiceCheckLimit(store::TFCoreDataAccess*, TEditType&) {
    return true;
}

bool InvoiceCheckInventory(store::TFCoreDataAccess*, TEditType&, int16_t, const BalType&) {
    return true;
}
