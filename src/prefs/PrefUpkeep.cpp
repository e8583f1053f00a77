/*
 * Clears deleted accounts out of the preferences, reports the list entries they name to a purge,
 * titles and enables one tagged menu entry, and holds two start-up choices off until a queued
 * message restores them. Most of the work reaches the live object through PrefGetPref, which falls
 * back to a default object; suspending the start-up choices uses PrefSharedPref instead and does
 * nothing when no object is installed.
 */
#include "prefs/PrefUpkeep.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "prefs/Prefs.h"

namespace {
constexpr int16_t kMenuTexts = 22900;
constexpr uint16_t kSalesTaxTitle = 229;
constexpr uint16_t kGstTitle = 230;

// The company's account preferences, each with its setter.
struct AccountPref {
    int16_t (Prefs::*get)() const;
    void (Prefs::*set)(int16_t);
};
// An account preference without a row here keeps its number after the account is deleted, so a new
// one needs its getter and setter added.
constexpr AccountPref kAccountPrefs[] = {
    {&Prefs::checkingAccnt, &Prefs::setCheckingAccnt},
    {&Prefs::ccardAccnt, &Prefs::setCcardAccnt},
    {&Prefs::genJrnlAccnt, &Prefs::setGenJrnlAccnt},
    {&Prefs::enterBillAccnt, &Prefs::setEnterBillAccnt},
    {&Prefs::creditMemoAccnt, &Prefs::setCreditMemoAccnt},
    {&Prefs::refundAccnt, &Prefs::setRefundAccnt},
    {&Prefs::reconAccnt, &Prefs::setReconAccnt},
    {&Prefs::ARdiscountAccnt, &Prefs::setARdiscountAccnt},
    {&Prefs::APdiscountAccnt, &Prefs::setAPdiscountAccnt},
    {&Prefs::billCheckAccnt, &Prefs::setBillCheckAccnt},
    {&Prefs::billCCardAccnt, &Prefs::setBillCCardAccnt},
    {&Prefs::inventoryAssetAccnt, &Prefs::setInventoryAssetAccnt},
    {&Prefs::inventoryAdjustAccnt, &Prefs::setInventoryAdjustAccnt},
    {&Prefs::defaultMarkupAccnt, &Prefs::setDefaultMarkupAccnt},
    {&Prefs::defaultDepositAccnt, &Prefs::setDefaultDepositAccnt},
    {&Prefs::payrollAccnt, &Prefs::setPayrollAccnt},
    {&Prefs::invoiceAccnt, &Prefs::setInvoiceAccnt},
    {&Prefs::finChrgAccnt, &Prefs::setFinChrgAccnt},
    {&Prefs::canadaGstAccnt, &Prefs::setCanadaGstAccnt},
};
} // namespace

void PrefAccntDeleted(Prefs& prefs, int16_t account) {
    // 0 means no account; let through, it would match each unset preference and run its setter for
    // nothing.
    if (account == 0)
        return;
    // Every preference naming the account is cleared: a record number left behind would make the next
    // account given that number a default without anyone choosing it.
    for (const AccountPref& pref : kAccountPrefs) {
        if ((prefs.*pref.get)() == account)
            (prefs.*pref.set)(0);
    }
    // These entries come by reference and are zeroed in place, not through a setter.
    for (int16_t& entry : prefs.payrollAccnts()) {
        if (entry == account)
            entry = 0;
    }
}

void PrefAccntDeleted(int16_t account) {
    PrefAccntDeleted(*PrefGetPref(), account);
}

int PrefMarkUsedListItems(const PrefMarkUsedFn& markUsed) {
    // Without a callback the answer is 1, the same "go on" a successful marking gives, so the
    // caller is not stopped.
    if (!markUsed)
        return 1;
    const Prefs& p = *PrefGetPref();
    for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i) {
        // Unset entries are not filtered out, so the callback must accept record number 0.
        for (int16_t account : {p.prWage()[size_t(i)], p.prWH(i), p.prTax(i)}) {
            if (markUsed(PrefListKind::Accounts, account) == 0)
                return 0;
        }
    }
    if (markUsed(PrefListKind::Items, p.defaultTaxItem()) == 0)
        return 0;
    return markUsed(PrefListKind::ShipMethods, p.defaultShipMeth());
}

QString CanadaMenuManager::titleForCountry(int16_t country) {
    return GetIndNSString(kMenuTexts, country == Prefs::kCountryCanada ? kGstTitle : kSalesTaxTitle);
}

bool CanadaMenuManager::validateUserInterfaceItem(PrefValidatedItem& item) {
    if (item.tag() != kMenuTag)
        return false;
    // The title is set before the enabled state is worked out, so the entry reads correctly even
    // while a modal window disables it.
    if (item.canTakeTitle())
        item.setTitle(titleForCountry(PrefGetPref()->country()));
    return RunLoop::modalDepth() == 0;
}

WindowsRestorePrefsMsg::WindowsRestorePrefsMsg(std::shared_ptr<Prefs> prefs, bool remindOnStart,
                                               bool putStandingOnStart)
    : prefs_(std::move(prefs)), remindOnStart_(remindOnStart), putStandingOnStart_(putStandingOnStart) {}

void WindowsRestorePrefsMsg::processMsg() {
    TFAction::processMsg();
    if (!prefs_)
        return;
    prefs_->setRemindOnStart(remindOnStart_);
    prefs_->setPutStandingOnStart(putStandingOnStart_);
}

void PrefsSuspendStartupChoices() {
    std::shared_ptr<Prefs> prefs = PrefSharedPref();
    if (!prefs)
        return;
    // Both choices must be read before the setters below run, or the message would carry false for
    // each.
    const bool remind = prefs->remindOnStart();
    const bool standing = prefs->putStandingOnStart();
    prefs->setRemindOnStart(false);
    prefs->setPutStandingOnStart(false);
    // The message shares ownership of this object, so it outlives a reopening that installs
    // another one, and the choices go back to this object, not to whichever is live by then.
    TFAction::post(std::make_unique<WindowsRestorePrefsMsg>(prefs, remind, standing));
}

void PrefsInstallUpkeepObservers(std::function<void()> empNameRemerge) {
    if (!empNameRemerge)
        return;
    // The token is dropped, so the observer stays for the life of the object, and a second call on
    // the same object makes each change remerge twice.
    PrefGetPref()->addObserver([remerge = std::move(empNameRemerge)](const Prefs&, QStringView key) {
        if (key == u"sortEmpByLastName")
            remerge();
    });
}
