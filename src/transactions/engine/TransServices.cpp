/*
 * Supplies the default answers the engine falls back on when no other services object is
 * registered. TransServices picks the registered object or a built-in default, and the defaults in
 * turn read the preferences or call hooks from two process-wide tables. An empty hook means no
 * window or no history work, not an error. Hooks can be filled at any time, since they are looked
 * up on each call.
 */
#include "transactions/engine/TransServices.h"

#include "prefs/Prefs.h"
#include "records/RecNumLookup.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/TransType.h"

#include "core/base/Messages.h"

namespace {
TransEngineServices* gServices = nullptr;
// Zero means no date was chosen yet. It is shared by every services object that keeps the default
// methods, so replacing the services does not reset it.
DateType gNewTransDate;
} // namespace

DateType TransEngineServices::newTransDate() const {
    return gNewTransDate.IsZero() ? GetSystemDate() : gNewTransDate;
}

void TransEngineServices::setNewTransDate(DateType date) {
    gNewTransDate = date;
}

// A bump of 0 leaves the memorized entry's schedule alone.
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
    // Built on first use, so filling the table during start-up does not depend on the order in
    // which files initialise their globals.
    static ItemHistTransHookTable table;
    return table;
}

bool TransEngineServices::itemHistTransUpdate(store::TFCoreDataAccess& connection, TEditType& edit,
                                              const store::ObjectPtr&) {
    // A missing hook answers true, because false would be taken as a failed follow-up.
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

RegisterHookTable& RegisterHooks() {
    static RegisterHookTable hooks;
    return hooks;
}

TFWindowRef TransEngineServices::regCreateCustomerUseMemorized(TEditType* edit) {
    const RegisterHookTable& hooks = RegisterHooks();
    // A charge with its customer goes into that customer's register; a blank one opens what the menu
    // opens.
    if (edit && edit->newT && !edit->newT->targs.empty() && edit->newT->targs[0].name > 0 &&
        hooks.customerForCharge)
        return hooks.customerForCharge(*edit);
    return hooks.customerFromMenu ? hooks.customerFromMenu(25) : nullptr;
}

TFWindowRef TransEngineServices::regCreate(int16_t accnt, uint32_t targRecNum) {
    const auto& hook = RegisterHooks().atLine;
    return hook ? hook(accnt, targRecNum) : nullptr;
}

TransEngineServices& TransServices() {
    static TransEngineServices defaults;
    return gServices ? *gServices : defaults;
}

// The pointer is kept as it is, so the object must stay alive until another one or nullptr is set.
void SetTransServices(TransEngineServices* services) {
    gServices = services;
}
