/*
 * Supplies the default behaviour behind the services object that TransServices() hands out: the
 * date for new transactions, warnings, item lookups, preference values and item history updates.
 * Preference questions go straight to PrefGetPref(), while history work goes through a shared hook
 * table that may be empty. The installed services pointer, the new-transaction date and the hook
 * table are global to the process, so a change to one shows in later calls everywhere.
 */
#include "transactions/TransServices.h"

#include "prefs/Prefs.h"
#include "records/RecNumLookup.h"
#include "transactions/MTransEnter.h"
#include "transactions/TransType.h"

#include "core/Messages.h"

namespace {
TransEngineServices* gServices = nullptr;
DateType gNewTransDate;
} // namespace

// A zero date means none was chosen, so setting a zero date brings back the system date.
DateType TransEngineServices::newTransDate() const {
    return gNewTransDate.IsZero() ? GetSystemDate() : gNewTransDate;
}

void TransEngineServices::setNewTransDate(DateType date) {
    gNewTransDate = date;
}

void TransEngineServices::mtransBumpNextDate(store::TFCoreDataAccess& connection, uint8_t bump, int16_t entry,
                                             int16_t value) {
    if (bump != 0) {
        MTransBumpNextDate(connection, entry, value);
    }
}

void TransEngineServices::presentError(const QString& description) {
    TFWarnMsg(description);
}

ItemHistTransHookTable& ItemHistTransHooks() {
    static ItemHistTransHookTable table;
    return table;
}

// With no update hook set this reports success; otherwise the hook's own result decides.
bool TransEngineServices::itemHistTransUpdate(store::TFCoreDataAccess& connection, TEditType& edit,
                                              const store::ObjectPtr&) {
    const auto& update = ItemHistTransHooks().update;
    return !update || update(connection, edit);
}

void TransEngineServices::itemHistTransRemove(store::TFCoreDataAccess& connection, const TransType& trans) {
    if (const auto& remove = ItemHistTransHooks().remove) {
        remove(connection, trans);
    }
}

void TransEngineServices::recordFollowUpFailed(uint32_t) {
    TFWarnMsg(QStringLiteral("The transaction was recorded, but the item histories could not be brought up "
                             "to date. Verify the company file."));
}

int16_t TransEngineServices::itemType(int16_t item) const {
    if (item < 1) {
        return kItemTypeNonInventory;
    }
    return item == kBuiltInGroupItemRecNum ? kBuiltInGroupItemType : int16_t(kItemTypeNonInventory);
}

int16_t TransEngineServices::findFirstTaxTarg(const TransType& trans) const {
    int16_t first = 0;
    for (int i = trans.lastTarg; i >= 1; --i) {
        const int16_t type = itemType(trans.targs[size_t(i)].item);
        if (trans.targs[size_t(i)].item == 0 ||
            (type != kItemTypeSalesTax && type != kItemTypeSalesTaxGroup)) {
            break;
        }
        first = int16_t(i);
    }
    return first;
}

int16_t TransEngineServices::billDueDateDelay() const {
    return PrefGetPref()->billDueDateDelay();
}

int16_t TransEngineServices::invoiceAccnt() const {
    return PrefGetPref()->invoiceAccnt();
}

int16_t TransEngineServices::checkingAccnt() const {
    return PrefGetPref()->checkingAccnt();
}

bool TransEngineServices::warnDupInv() const {
    return PrefGetPref()->warnDupInv();
}

bool TransEngineServices::warnDupEstimate() const {
    return PrefGetPref()->warnDupEstimate();
}

TransEngineServices& TransServices() {
    static TransEngineServices defaults;
    return gServices ? *gServices : defaults;
}

// The pointer is borrowed, never deleted here, so the object must outlive its use; nullptr
// restores the defaults.
void SetTransServices(TransEngineServices* services) {
    gServices = services;
}
