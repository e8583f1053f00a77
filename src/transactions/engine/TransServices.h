#pragma once

// What the transaction engine asks of the parts of the program around it: the accounts, names and items
// lists, the company preferences, the payroll and sales code, and the windows that edit transactions.
// Those parts register their own answers; until they do (and in tests) the defaults below answer: no
// accounts, items without a list, the open company's preferences and no windows.

#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/DateType.h"
#include "store/Object.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TransType;
class TEditType;
class Target;

namespace store {
class TFCoreDataAccess;
}

// The item types the engine tells apart.
enum : int16_t {
    kItemTypeService = 0,
    kItemTypeInventory = 1,
    kItemTypeNonInventory = 3,
    kItemTypeOtherCharge = 5,
    kItemTypeSubtotal = 6,
    kItemTypeGroup = 7,
    kItemTypeDiscount = 8,
    kItemTypePayment = 9,
    kItemTypeSalesTax = 10,
    kItemTypeSalesTaxGroup = 11,
    kItemTypeEndOfGroup = 12,
};

// Account types the engine tells apart.
enum : int16_t {
    kAccntTypeBank = 0,
    kAccntTypeAR = 1,
    kAccntTypeAP = 5,
    kAccntTypeCreditCard = 6,
    kAccntTypeNonPosting = 15,
};

// Special account kinds.
enum : int16_t {
    kSpecialNeedsVendor = 4,
    kSpecialUndepositedFunds = 5,
    kSpecialUncategorizedIncome = 6,
    kSpecialUncategorizedExpense = 7,
    kSpecialPurchaseOrders = 10,
    kSpecialEstimates = 14,
};

// What the register windows lend the engine; each stays empty (no window) until the registers area
// fills it at start-up.
struct RegisterHookTable {
    std::function<TFWindowRef(int16_t view)> customerFromMenu;
    std::function<TFWindowRef(TEditType& edit)> customerForCharge;
    std::function<TFWindowRef(int16_t accnt, uint32_t targRecNum)> atLine;
};
RegisterHookTable& RegisterHooks();

class TransEngineServices {
public:
    virtual ~TransEngineServices() = default;

    // ---- Accounts list
    // Number of entries; account record numbers below it are valid.
    virtual int32_t accountCount() const { return 0; }
    // The account's type; none when the account does not exist.
    virtual std::optional<int16_t> accountType(int16_t accnt) const { return std::nullopt; }
    // Whether the account type belongs to the account-type group.
    virtual bool accountTypesMatch(int16_t type, int16_t group) const { return false; }
    // The company's special account of the kind (made or claimed when missing); 0 when there is none.
    virtual int16_t findSpecialAccnt(int16_t kind) const { return 0; }
    // The account's special kind (without an accounts list); 0 for none.
    virtual int16_t accountSpecial(int16_t accnt) const { return 0; }

    // ---- Items list
    // The item's type: 3 for no item (record numbers below 1), 12 for the built-in group item.
    virtual int16_t itemType(int16_t item) const;
    virtual bool itemIsGroup(int16_t item) const { return false; }
    // Whether the item can be received against a purchase order.
    virtual bool itemIsReceivable(int16_t item) const { return false; }

    // ---- Names list
    // The five bill-to address lines of the name; none when the name cannot be read.
    virtual std::optional<std::array<QString, 5>> nameAddress(int16_t name) const { return std::nullopt; }
    // The name's type without a names list (0 customer, 1 vendor, 2 employee, 3 other).
    virtual std::optional<int16_t> nameType(int16_t name) const { return std::nullopt; }

    // ---- The company document
    // Shared companies are not served yet: every company is single-user.
    virtual bool isMultiUser() const { return false; }
    // The date new transactions start with; recording a new transaction sets it.
    virtual DateType newTransDate() const;
    virtual void setNewTransDate(DateType date);

    // ---- Company preferences (by default the open company's preference object)
    virtual int16_t billDueDateDelay() const;
    virtual int16_t invoiceAccnt() const;
    virtual int16_t checkingAccnt() const;
    virtual bool warnDupInv() const;
    virtual bool warnDupEstimate() const;

    // ---- Payroll: the form numbers of the beginning-balance and liability-adjustment forms.
    virtual int32_t beginBalsFormNum() const { return 0; }
    virtual int32_t liabAdjustFormNum() const { return 0; }

    // ---- Sales: the index of the first line of the trailing block of sales-tax lines; 0 when none.
    virtual int16_t findFirstTaxTarg(const TransType& trans) const;

    // ---- Windows (registers, the transfer and estimate windows) and the estimate's own check
    // The customer register for a new statement charge: the buffer's customer and charge when it holds
    // one (a memorized charge being entered), else the register the menu opens.
    virtual TFWindowRef regCreateCustomerUseMemorized(TEditType* edit);
    // The register of the account, positioned at the line.
    virtual TFWindowRef regCreate(int16_t accnt, uint32_t targRecNum);
    virtual TFWindowRef editTransfer(TEditType& edit, uint32_t masterRecNum) { return nullptr; }
    virtual TFWindowRef editEstimate(TEditType& edit, uint32_t masterRecNum) { return nullptr; }
    virtual bool validateEstimate(TEditType& edit, bool warn) { return true; }

    // ---- Neighbours of recording, reading and removing. The defaults are the safe ones: checks pass,
    // histories and sounds do nothing, the calendar refuses its events.
    // The sales forms' own checks of an invoice, sales receipt, credit memo or cash refund.
    virtual bool validateInvoice(TEditType& edit, bool warn) { return true; }
    // The audit copy of a transaction as it was before an edit, or as it is deleted; false when it failed.
    virtual bool auditRecordTransaction(store::TFCoreDataAccess& connection, const store::ObjectPtr& header,
                                        const TransType& trans, bool deleting) {
        return true;
    }
    // Item histories after a recording (inside its second store transaction) and after a removal; false
    // when the store refused. By default the inventory's hooks below.
    virtual bool itemHistTransUpdate(store::TFCoreDataAccess& connection, TEditType& edit,
                                     const store::ObjectPtr& header);
    virtual void itemHistTransRemove(store::TFCoreDataAccess& connection, const TransType& trans);
    // Payroll year-to-date figures of a paycheck line, added (in) or removed as of the date; false when
    // they could not be stored, which fails the recording.
    virtual bool adjustPayItemYTD(store::TFCoreDataAccess& connection, const Target& line, DateType date,
                                  bool in) {
        return true;
    }
    // The calendar: hands a reminder event over (false when it was not taken), and the events already
    // held for a transaction number.
    virtual bool handleCalendarEvent(const QVariantMap& event, store::TFCoreDataAccess& connection) {
        return false;
    }
    virtual bool calendarHasEvent(int32_t transNum) { return false; }
    virtual void deleteCalendarEvent(int32_t transNum) {}
    // The finance charges' and the general journal's own document numbering.
    virtual void finChrgIncDoc() {}
    virtual QString finChrgGetNextDoc() { return QString(); }
    virtual QString genJrlGetNextDoc() { return QString(); }
    // A memorized transaction's next date after it was entered (by default the entry's schedule steps).
    virtual void mtransBumpNextDate(store::TFCoreDataAccess& connection, uint8_t bump, int16_t entry,
                                    int16_t value);
    // Purchase-order lines received by a removed transaction become open again.
    virtual void purchaseOrderResetReceipts(store::TFCoreDataAccess& connection, const TransType& trans) {}
    // Whether a purchase transaction was entered against a purchase order.
    virtual bool enteredAgainstOrder(const TransType& trans) { return false; }
    // Whether a deposit holds received payments.
    virtual bool depositHasPayments(const TransType& trans) { return false; }
    // Gives the header's bill-to and ship-to lines to the name's entry, which stores them with the name
    // on the connection and writes them back in its own normalised form. Without the names' entries the
    // lines are left as typed and the name's addresses as they are. False when the name could not be
    // written: the recording then stores nothing.
    virtual bool storeNameAddresses(store::TFCoreDataAccess& connection, int16_t name,
                                    std::array<QString, 5>& billTo, std::array<QString, 5>& shipTo) {
        return true;
    }
    // Whether the buffer's form style shows the name list's custom field (entry 0..14) for the name kind
    // (1 customers, 2 vendors, 3 employees). Without form styles no form shows one, so recording copies none
    // of the header's custom fields into the name.
    virtual bool formShowsNameCustomField(const TEditType& edit, int16_t entry, int16_t nameKind) {
        return false;
    }
    // The record sound.
    virtual void playRecordSound() { TFAlerts::TFBeep(AlertSound::kRecord); }
    // A recording stored the transaction, but what follows it (item histories, the after-record step) did
    // not: the user is told.
    virtual void recordFollowUpFailed(uint32_t masterRecNum);

    // ---- Windows that edit transactions. Each answers the window shown, or none.
    // The transaction window controllers (credit card, check, invoice, sales receipt, credit memo,
    // payment, journal, bill, purchase order, estimate), given a buffer to show.
    virtual TFWindowRef showTransactionWindow(int16_t view, std::shared_ptr<TEditType> edit,
                                              uint32_t masterRecNum, int32_t menuCommand) {
        return nullptr;
    }
    // Whether a transaction window serves the view now (its kind's form exists).
    virtual bool hasTransactionWindow(int16_t view) const { return false; }
    // The open legacy form of the form number, or none.
    virtual TFWindowRef findLegacyForm(int32_t formId) { return nullptr; }
    // Asks the open legacy form to save; false when it refused.
    virtual bool legacyFormSave(TFWindowRef window) { return true; }
    // Shows the buffer in the open legacy form and brings it to the front.
    virtual void legacyFormRestart(TFWindowRef window, std::shared_ptr<TEditType> edit,
                                   uint32_t masterRecNum) {}
    // The deposit, item-adjustment, beginning-balance and liability-adjustment forms.
    virtual TFWindowRef openOtherForm(int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum) {
        return nullptr;
    }
    // Whether the window this object opens for a view's new transaction exists (the statement charge's
    // register, the transfer and estimate windows, openOtherForm's forms); the menu command of a view
    // without one is disabled. The service that opens a view's window answers true for it.
    // Statement charges (25) open in the customer register once the registers lend it.
    virtual bool opensFormForView(int16_t view) {
        return view == 25 && bool(RegisterHooks().customerFromMenu);
    }
    // The account the window behind the main window shows, for a new transaction of the account type.
    virtual int16_t accountOfWindowBehind(int16_t accntType) { return 0; }
    // Opens the new-account dialog with the type preset.
    virtual void newAccountDialog(int16_t accntType) {}
    // The company's own default account for new deposits (view 2), checks (3), bill payments (14) and
    // sales-tax payments (16) when the company settings say to use it; 0 otherwise.
    virtual int16_t companyDefaultAccount(int16_t view) { return 0; }
    // Presents an error of the users layer (no access, a record gone) on the current document.
    virtual void presentError(const QString& description);
    // The register of the account at the line answers whether it opened.
    virtual bool regGotoAccntTarg(int16_t accnt, uint32_t targRecNum) { return false; }
};

// The inventory's history upkeep, filled at start-up; without it recording keeps no item history.
struct ItemHistTransHookTable {
    std::function<bool(store::TFCoreDataAccess&, const TEditType&)> update;
    std::function<bool(store::TFCoreDataAccess&, const TransType&)> remove;
};
ItemHistTransHookTable& ItemHistTransHooks();

// The registered services, or the defaults.
TransEngineServices& TransServices();
// Not owned; nullptr brings the defaults back.

void SetTransServices(TransEngineServices* services);
