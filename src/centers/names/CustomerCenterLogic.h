#pragma once

// The customer center's list: customers and jobs of the names list (view 1) as a tree or by full name,
// the four views, the columns, the header of the detail pane and the commands the center adds to the
// list-window base (Note Pad, the customer's register, quick reports, Add Job, new transactions for the
// entry, address-book sync marks) over what it shares with the vendor center (NameCenterLogic).

#include "centers/names/CustomerCenterFilters.h"
#include "centers/names/NameCenterLogic.h"

#include <functional>

namespace centers {

// The center's own commands; the negative tags are no main-menu command's.
namespace CustomerCmd {
inline constexpr int NotePad = NameCenterCmd::NotePad;
inline constexpr int UseRegister = 142;
inline constexpr int OpenBalanceReport = NameCenterCmd::OpenBalanceReport;
inline constexpr int AddJob = -10;
inline constexpr int ToggleSync = NameCenterCmd::ToggleSync;
inline constexpr int ToggleListOnly = NameCenterCmd::ToggleListOnly;
inline constexpr int NewInvoice = -20;
inline constexpr int NewSalesReceipt = -21;
inline constexpr int NewStatementCharge = -22;
inline constexpr int NewPayment = -23;
inline constexpr int NewCreditMemo = -24;
inline constexpr int NewEstimate = -25;
} // namespace CustomerCmd

// What the commands open outside the list; the program's own windows unless replaced (tests).
struct CustomerCenterHooks : NameCenterHooks {
    // A new transaction of the view; the window it opened (none when it did not open).
    std::function<QObject*(int16_t view)> newTransaction;
    // The accounts-receivable register of the customer.
    std::function<void(qint16 customer)> useRegister;
    // A new job's editor under the entry (after the names list prepared the entry); false: cancelled.
    std::function<bool(qint16& parent, QObject* window)> prepareJob;
    std::function<void(qint16 parent, QObject* window)> editNewJob;
    // Whether estimates are on.
    std::function<bool()> estimatesOn;
    CustomerWriter writeCustomer = NamesListCustomerWriter();
};
CustomerCenterHooks DefaultCustomerCenterHooks();

class CustomerCenterLogic : public NameCenterLogic {
public:
    CustomerCenterLogic(ListWindowContext context, ListWindowView& view,
                        CustomerCenterHooks hooks = DefaultCustomerCenterHooks());

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::Customer; }
    int16_t displayedObjectPopUpResID() const override { return 15020; }
    int16_t displayedObjectPopUpView() const override { return 1; }
    QString layoutName() const override { return QStringLiteral("CustomerCenter"); }
    bool validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                            EdListConnection* connection) override;
    QStringList sortableKeys() const override;
    ListWindowSettings::Keys settingsKeys() const override;
    bool passesViewFilter(const EdListItem& entry, unsigned index) const override;
    QString undoEntryName(const EdListItem& entry) const override;
    int16_t clipboardView() const override { return 1; }
    bool quickReportCoversDescendants() const override { return true; }

    ListItemValidation validateCommand(int tag) const override;
    ListItemValidation validateAction(ListAction action) const override;
    bool handleMenuCommand(int tag) override;

    // ---- The entries
    static bool isCustomer(const EdListItem& entry);
    // The balance of the entry and all its jobs; 0 for an entry the user may not see.
    store::Decimal hierarchicalBalance(const EdListItem& entry) const;
    // "Name", "Balance", "Notes" (has a note), "JobStatus", "Sync" (a synced customer): the cell's text;
    // Notes and Sync answer "1" for an image.
    QString cellText(const EdListItem& entry, const QString& column) const;
    // The detail pane shows a customer while at least as many customers as jobs are selected.
    bool displayCustomerDetail() const;
    QString detailHeader() const;
    QString detailEditTitle() const;

    // ---- Commands
    void addJob();
    void newTransaction(int16_t view);
    void useRegister();
    // Sync marks: of the selected customers (jobs have none).
    SyncItem syncItem() const override;
    void toggleSync() override;

    const CustomerCenterHooks& hooks() const { return m_hooks; }
    CustomerCenterHooks& hooks() { return m_hooks; }

protected:
    const NameCenterHooks& nameHooks() const override { return m_hooks; }
    // The full name in the flat shape.
    QString searchNameKey() const override;
    const CustomerWriter& nameWriter() const override { return m_hooks.writeCustomer; }

private:
    QString entryKindTitle(const char* customer, const char* job) const;

    CustomerCenterHooks m_hooks;
};

} // namespace centers
