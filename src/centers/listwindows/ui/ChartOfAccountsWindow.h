#pragma once

// The chart of accounts window: the company's accounts as an outline or a flat list with their type,
// balance (with the sub-accounts') and online-banking badge, on the list window base. From here the
// selected account's register opens (double click or command 142) and its reconciliation starts; an
// account that shows no balance opens its quick report instead, and nothing while no report is there.
// One window per company: the account list's show-list message, the Lists menu, the company toolbar and
// the saved desktop all reach it through the chart's opener.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "entries/ChartOfAccounts.h"

#include <QPixmap>

#include <memory>

namespace centers {

// What the chart fixes on the list window logic: its names and keys, the account rows' texts, the
// search over numbers and names (or whole paths in flat mode), moves checked by the account rules, and
// the register and reconcile commands.
class ChartOfAccountsLogic : public ListWindowLogic {
public:
    ChartOfAccountsLogic(ListWindowContext context, ListWindowView& view,
                         entries::chart::ChartCommandServices services = {});

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::TFAccount; }
    int16_t displayedObjectListId() const override { return entries::chart::kDisplayedObjectEdListID; }
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return entries::chart::kDisplayedObjectPopUpResID; }
    int16_t displayedObjectPopUpView() const override { return 0; }
    QString layoutName() const override { return entries::chart::kWindowLayoutName; }
    QString windowTitle() const override;
    std::optional<store::Predicate> searchFilterPredicate() const override;
    bool validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                            EdListConnection* connection) override;
    QStringList sortableKeys() const override;
    QString hierarchicalNameKey() const override { return QStringLiteral("numberAndName"); }
    QString flatNameKey() const override { return QStringLiteral("pathNumberAndName"); }
    QString rowText(const EdListItem& entry) const override;
    // The chart keeps its settings under keys of its own, not the ones its layout name would make.
    ListWindowSettings::Keys settingsKeys() const override;

    ListItemValidation validateCommand(int tag) const override;
    bool handleMenuCommand(int tag) override;

    // The selected accounts, in row order.
    std::vector<entries::TFAccount> selectedAccounts() const;
    entries::chart::ChartOfAccountsCommands& commands() { return m_commands; }
    const entries::chart::ChartOfAccountsCommands& commands() const { return m_commands; }

protected:
    // The system clipboard also gets the account's number and name as text.
    void didCopy(const EdListItem& entry) override;

private:
    mutable entries::chart::ChartOfAccountsCommands m_commands;
};

class ChartOfAccountsWindowController : public ListWindowController,
                                        public entries::chart::ChartOfAccountsWindow,
                                        public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The chart of the current company; build() follows at once.
    explicit ChartOfAccountsWindowController(entries::chart::ChartCommandServices services = {});
    ~ChartOfAccountsWindowController() override;

    // Makes the chart the accounts list's window (message 64, the Lists menu, the toolbar and the saved
    // desktop), made and shown by this window.
    static void install();

    // ---- entries::chart::ChartOfAccountsWindow
    void showWindow() override;
    // The company toolbar memorises the chart by its stored command.
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    ChartOfAccountsLogic& chartLogic() const { return static_cast<ChartOfAccountsLogic&>(logic()); }
    const entries::chart::ChartBalances& balances() const { return m_balances; }
    const QPixmap& onlineImage() const { return m_onlineImage; }

    // The cells as they are drawn: the name, type and balance texts, and whether the badge shows.
    QString cellText(const ObjectFilterProxy* node, const QString& column) const;
    bool cellShowsBadge(const ObjectFilterProxy* node) const;
    // The row of an account; none while it is not shown.
    ObjectFilterProxy* nodeForAccount(qint16 itemID) const;

    // Runs as the Use Register and Reconcile buttons do.
    void useRegister();
    void reconcile();

    // ---- ListWindowView
    void endRearrange() override;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    QSize minimumWindowSize() const override { return entries::chart::kMinimumWindowSize; }
    void rowActivated(ObjectFilterProxy* node) override;

private:
    void buildChart();
    void balancesChanged(const std::vector<qint16>& accounts);
    void validateButtons();

    entries::chart::ChartCommandServices m_services;
    entries::chart::ChartBalances m_balances;
    std::unique_ptr<entries::chart::ChartBalanceFollower> m_follower;
    QPixmap m_onlineImage;
    std::vector<NotificationCenter::Token> m_chartObservers;
    QWidget* m_registerButton = nullptr;
    QWidget* m_reconcileButton = nullptr;
};

} // namespace centers
