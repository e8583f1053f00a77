#pragma once

// The engine's services as the program answers them: accounts, items and names from the open company's
// lists. Installed at start-up; tests install fakes of their own.

#include "transactions/engine/TransServices.h"

#include <functional>

class CompanyListServices : public TransEngineServices {
public:
    int32_t accountCount() const override;
    std::optional<int16_t> accountType(int16_t accnt) const override;
    bool accountTypesMatch(int16_t type, int16_t group) const override;
    // Finds an existing special account only: making one needs the caller's store transaction.
    int16_t findSpecialAccnt(int16_t kind) const override;
    int16_t accountSpecial(int16_t accnt) const override;
    int16_t itemType(int16_t item) const override;
    // The year-to-date adjustment window (view 22).
    int32_t beginBalsFormNum() const override { return 30200; }
    // The liability adjustment window (view 23).
    int32_t liabAdjustFormNum() const override { return 30300; }
    bool itemIsGroup(int16_t item) const override;
    // Items of the types that post to accounts can be received.
    bool itemIsReceivable(int16_t item) const override;
    std::optional<int16_t> nameType(int16_t name) const override;
    // The sales forms' answers (SalesHooks) once they have registered.
    int16_t findFirstTaxTarg(const TransType& trans) const override;
    bool validateInvoice(TEditType& edit, bool warn) override;
    QString genJrlGetNextDoc() override;
    QString finChrgGetNextDoc() override;
    void finChrgIncDoc() override;
    bool enteredAgainstOrder(const TransType& trans) override;
    // The transfer window (view 26) once the sales area has registered it.
    TFWindowRef editTransfer(TEditType& edit, uint32_t masterRecNum) override;
    TFWindowRef editEstimate(TEditType& edit, uint32_t masterRecNum) override;
    bool validateEstimate(TEditType& edit, bool warn) override;
    bool opensFormForView(int16_t view) override;
    bool depositHasPayments(const TransType& trans) override;
    // From the buffer's form style once the styles have registered.
    bool formShowsNameCustomField(const TEditType& edit, int16_t entry, int16_t nameKind) override;
    // Through the names' entries when they have registered (see SetNameAddressStore).
    bool storeNameAddresses(store::TFCoreDataAccess& connection, int16_t name, std::array<QString, 5>& billTo,
                            std::array<QString, 5>& shipTo) override;
    // Through the transaction windows' opener when it has registered (see SetTransactionWindowOpener).
    TFWindowRef showTransactionWindow(int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum,
                                      int32_t menuCommand) override;
    bool hasTransactionWindow(int16_t view) const override;
    // Through the opener registered for the view (see SetOtherFormOpener); the make-deposits window (view 2)
    // once the sales area has registered it.
    TFWindowRef openOtherForm(int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum) override;
    // Through the company's calendar when it has registered (see SetTransCalendar).
    bool calendarHasEvent(int32_t transNum) override;
    void deleteCalendarEvent(int32_t transNum) override;
    // The recording's reminder event, through the handler the calendar link registered.
    bool handleCalendarEvent(const QVariantMap& event, store::TFCoreDataAccess& connection) override;
    // Through payroll's year-to-date lists when they have registered (see SetPayItemYTDAdjuster).
    bool adjustPayItemYTD(store::TFCoreDataAccess& connection, const Target& line, DateType date,
                          bool in) override;
    // Through the audit trail when it has registered (see SetTransAuditRecorder).
    bool auditRecordTransaction(store::TFCoreDataAccess& connection, const store::ObjectPtr& header,
                                const TransType& trans, bool deleting) override;
};

// How a changed or deleted transaction leaves its copy in the audit trail (false fails the recording or
// removal); the maintenance area registers it at start-up.
using TransAuditRecorder =
    std::function<bool(store::TFCoreDataAccess& connection, const store::ObjectPtr& header,
                       const TransType& trans, bool deleting)>;
void SetTransAuditRecorder(TransAuditRecorder recorder);

// How a paycheck line reaches its employee's year-to-date list (the employee, the line, the date, added
// or taken); false when the list was not stored. Payroll registers it at start-up.
using PayItemYTDAdjuster = std::function<bool(store::TFCoreDataAccess& connection, int16_t employee,
                                              const Target& line, DateType date, bool add)>;
void SetPayItemYTDAdjuster(PayItemYTDAdjuster adjuster);

// How a name's entry takes the header's addresses, stores them with the name on the connection and gives
// them back in its form; the object manager's area registers it at start-up.
using NameAddressStore = std::function<bool(store::TFCoreDataAccess& connection, int16_t name,
                                            std::array<QString, 5>& billTo, std::array<QString, 5>& shipTo)>;
void SetNameAddressStore(NameAddressStore store);

// How the transaction windows open a buffer and tell whether one serves a view; the windows' area
// registers it at start-up.
struct TransactionWindowOpener {
    std::function<TFWindowRef(int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum,
                              int32_t menuCommand)>
        show;
    std::function<bool(int16_t view)> serves;
};
void SetTransactionWindowOpener(TransactionWindowOpener opener);

// How the deposit, item-adjustment, beginning-balance and liability-adjustment forms open a buffer; the
// form's area registers it at start-up. An empty opener removes the view's.
using OtherFormOpener =
    std::function<TFWindowRef(int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum)>;
void SetOtherFormOpener(int16_t view, OtherFormOpener opener);

// The company's calendar as recording and the forms ask it: whether it holds a transaction's reminder,
// and taking one away. The company document's area registers it; without it no reminder is held.
struct TransCalendar {
    std::function<bool(int32_t transNum)> holds;
    std::function<void(int32_t transNum)> remove;
};
void SetTransCalendar(TransCalendar calendar);
// The calendar registered (its functions empty until one is).
const TransCalendar& RegisteredTransCalendar();
// The calendar link of the current login, once the program registered it: whether it holds a recorded
// transaction's event, and the event's removal. The company document and the headers ask it.
void SetTransCalendarLink(TransCalendar link);
const TransCalendar& RegisteredTransCalendarLink();
// Takes the event of a transaction recorded with its calendar mark; false when it was not taken.
void SetTransCalendarEventHandler(std::function<bool(const QVariantMap& event)> handler);

// Installs the program's services (for the life of the program).
void InstallCompanyListServices();
