#pragma once
// What the chart of accounts window decides without a window: its settings keys and titles, the text and
// badge of each column, the search filter, the balances of every row rolled up over sub-accounts, the
// commands it runs on the selected accounts and when they are enabled, and the rule that a company has
// one chart window. The window (on the list window base) asks these and draws.
//
// Every command asks the users manager before it acts, and again when it runs: a user without access
// gets the no-access alert and nothing opens.

#include "core/base/AlertService.h"
#include "core/values/BalDecimal.h"
#include "dict/BatchCommand.h"
#include "entries/TFAccount.h"
#include "store/Predicate.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TFCompanyFileDoc;

namespace entries::chart {

// ---- What the list window base asks ---------------------------------------------------------------------

inline const QString kViewSelectionDefaultsKey = QStringLiteral("ChartOfAccountsViewSelection");
inline const QString kSortDescriptorsDefaultsKey = QStringLiteral("ChartOfAccountsSortDescriptorsKey");
inline const QString kFlatModeDefaultsKey = QStringLiteral("ChartOfAccountsFlatMode");
inline const QString kWindowLayoutName = QStringLiteral("ChartOfAccountsList");
inline constexpr int16_t kDisplayedObjectPopUpResID = 15120;
inline constexpr int16_t kDisplayedObjectEdListID = 1;
// The badge of accounts set up for online banking, and its size in points.
inline const QString kOnlineImageName = QStringLiteral("olbonline");
inline const QString kOnlineImageResource = QStringLiteral(":/bundle/olbonline.png");
inline constexpr int kOnlineImageSide = 10;
inline const QSize kMinimumWindowSize{350, 300};

// The outline's column identifiers.
inline const QString kNameColumn = QStringLiteral("Name");
inline const QString kTypeColumn = QStringLiteral("Type");
inline const QString kBalanceColumn = QStringLiteral("Balance");
inline const QString kOnlineColumn = QStringLiteral("Online");

// Menu tags the chart handles itself.
inline constexpr int kReconcileTag = 141;
inline constexpr int kUseRegisterTag = 142;

inline const QString kAutoSaveNamePrefix = QStringLiteral("ChartOfAccounts:");
// "ChartOfAccounts:" and the company's UUID.
QString autoSaveName(const QString& companyUUID);
// "Account" or "Accounts", localised.
QString displayedObjectMenuName(bool plural);
// "<company> - Chart of Accounts".
QString windowTitle(const QString& companyName);
// The proposed size, no smaller than 350 by 300.
QSize windowWillResize(const QSize& proposed);

// ---- Rows -------------------------------------------------------------------------------------------------

// The name column: the full path in flat mode, the account's own number and name otherwise.
QString nameColumnText(const TFAccount& account, bool flatMode);
// The badge shows for an active account set up for online banking.
bool showsOnlineBadge(const TFAccount& account);
// The badge's tool tip; empty when the cell shows no badge.
QString onlineToolTip(bool cellShowsBadge);
// The key the search matches: the full path in flat mode, the number and name otherwise.
QString searchKey(bool flatMode);
// "%K contains[c] %@" over searchKey with the text as a value; none for an empty search.
std::optional<store::Predicate> searchFilterPredicate(const QString& searchString, bool flatMode);
bool matchesSearch(const TFAccount& account, const QString& searchString, bool flatMode);

// ---- Access -----------------------------------------------------------------------------------------------

// Whether the current user may see the account's amounts.
bool itemIsValidForCurrentUser(const TFAccount& account);
// Whether the current user may act on every selected account (false for none selected).
bool selectionValidForCurrentUser(const std::vector<TFAccount>& selection);
// The users manager's no-access alert.
void showValidationError();

// ---- Balances ---------------------------------------------------------------------------------------------

// The balance of every account of a chart with its sub-accounts', filled in one pass over the accounts
// and kept up to date by record number: a changed balance touches the account and its ancestors only.
class ChartBalances {
public:
    struct Row {
        qint16 parent = 0;
        int16_t type = 0;
        uint8_t special = 0;
        DecimalNumber own = DecimalNumber::Zero();
        DecimalNumber node = DecimalNumber::Zero();
    };

    ChartBalances() = default;
    // The accounts in any order; a parent that is not among them ends the roll-up there.
    explicit ChartBalances(const std::vector<TFAccount>& accounts);

    void fill(const std::vector<TFAccount>& accounts);
    size_t size() const { return size_t(m_rows.size()); }
    bool contains(qint16 itemID) const { return m_rows.contains(itemID); }

    // Not-a-number for an account the chart does not hold.
    DecimalNumber endingNodeBalance(qint16 itemID) const;
    DecimalNumber displayableEndingNodeBalance(qint16 itemID) const;

    // The account's own balance is now `balance`: answers the accounts whose node balance changed, the
    // account first and then its ancestors upwards (none when the balance is the same or the account is
    // not held).
    std::vector<qint16> balanceChanged(qint16 itemID, const DecimalNumber& balance);
    // Reads the account's balance again from its entry.
    std::vector<qint16> refresh(const TFAccount& account);
    // Reads the account's balance again from the accounts list, which posting changes first.
    std::vector<qint16> refreshFromList(qint16 itemID);

private:
    // The record numbers from the account up, each once (a looping chain stops where it repeats).
    std::vector<qint16> chainFrom(qint16 itemID) const;

    QHash<qint16, Row> m_rows;
};

// Keeps a chart's balances up to date with the accounts list: each balance change of an account is read
// from the list and the accounts whose shown balance changed are handed to `changed`. Stops with its
// destruction.
class ChartBalanceFollower {
public:
    using Changed = std::function<void(const std::vector<qint16>& accounts)>;
    ChartBalanceFollower(ChartBalances& balances, Changed changed);
    ~ChartBalanceFollower();
    ChartBalanceFollower(const ChartBalanceFollower&) = delete;
    ChartBalanceFollower& operator=(const ChartBalanceFollower&) = delete;

private:
    ChartBalances& m_balances;
    Changed m_changed;
    uint64_t m_token = 0;
};

// The balance column's value: none when the current user may not see the account's amounts,
// not-a-number for an account whose balance is not shown.
std::optional<DecimalNumber> balanceCellValue(const TFAccount& account, const ChartBalances& balances);

// ---- Commands ---------------------------------------------------------------------------------------------

// The steps that belong to other areas. Each defaults to what the program has: the account list's
// register opener, the reconciliation's own rule and window, the no-access alert; a quick report that
// nobody registered is not offered.
struct ChartCommandServices {
    std::function<bool(qint16 account)> openRegister;
    std::function<bool(qint16 account)> canReconcile;
    std::function<void(qint16 account)> reconcile;
    // The quick report on the selected accounts (the report engine picks the kind).
    std::function<void(const std::vector<qint16>& accounts)> glanceReport;
    std::function<void()> showValidationError;
};

enum class ChartOutcome {
    Done,    // the chart acted
    Refused, // the user has no access: the alert showed and nothing opened
    Nothing, // nothing to act on, or the step is not available
    Base,    // the list window base decides
};

class ChartOfAccountsCommands {
public:
    explicit ChartOfAccountsCommands(ChartCommandServices services = {});

    // Nothing without a selection; the quick report for an account that shows no balance, its register
    // otherwise.
    ChartOutcome doubleClick(const std::vector<TFAccount>& selection);
    ChartOutcome useRegister(const std::vector<TFAccount>& selection);
    ChartOutcome reconcile(const std::vector<TFAccount>& selection);
    // 141 reconciles one reconcilable account (else the base's handling), 142 opens the register; every
    // other tag is the base's.
    ChartOutcome handleMenuCommand(int tag, const std::vector<TFAccount>& selection);

    // Enabled states the chart fixes; none where the base decides.
    bool validateUseRegister(const std::vector<TFAccount>& selection) const;
    bool validateReconcile(const std::vector<TFAccount>& selection) const;
    std::optional<bool> validateMenuCommand(int tag, const std::vector<TFAccount>& selection) const;

    // One account selected and it shows a balance.
    static bool selectionBalanceIsANumber(const std::vector<TFAccount>& selection);
    // The text Copy puts on the pasteboard: the first selected account's number and name.
    static QString pasteboardText(const std::vector<TFAccount>& selection);
    // A mutated entry re-sorts the chart when it is an account.
    static bool resortsForMutatedObject(const objects::EdListItem* mutated);

    ChartCommandServices& services() { return m_services; }

private:
    bool canReconcile(qint16 account) const;
    ChartOutcome refuse();

    ChartCommandServices m_services;
};

// ---- One window per company -------------------------------------------------------------------------------

// The chart window as the opener sees it; the window controller implements it.
class ChartOfAccountsWindow {
public:
    virtual ~ChartOfAccountsWindow() = default;
    virtual void showWindow() = 0;
};

// Makes a chart window for the document (the window adds itself to the document's controllers).
using ChartWindowMaker = std::function<ChartOfAccountsWindow*(TFCompanyFileDoc& doc)>;
void SetChartOfAccountsWindowMaker(ChartWindowMaker maker);

// The document's chart window brought to the front, or a new one; none when no company is open, no
// window can be made or the user may not open the accounts list (the alert shows).
ChartOfAccountsWindow* showChartOfAccountsList(TFCompanyFileDoc* doc, const ChartWindowMaker& make);
// The same for the current company with the registered maker.
ChartOfAccountsWindow* ShowChartOfAccountsList();
// Makes ShowChartOfAccountsList the accounts list's window opener (list message 64), lets the saved
// desktop read the chart's stored command back, and makes account entries answer the account's keys.
void RegisterChartOfAccountsOpener();

// The command the company toolbar and the saved desktop keep to reopen the chart.
class ChartOfAccountsDisplayWindowStoredCommand : public StoredCommand {
public:
    static inline const QString kClassName = QStringLiteral("ChartOfAccountsDisplayWindowStoredCommand");
    void execute() override;
    QByteArray encodeWithCoder() const override;
    // None when the archive is not one of these.
    static std::unique_ptr<ChartOfAccountsDisplayWindowStoredCommand>
    initWithCoder(const QByteArray& archive);
    // What execute showed last (none when nothing opened).
    ChartOfAccountsWindow* window() const { return m_window; }

private:
    ChartOfAccountsWindow* m_window = nullptr;
};

// What the company toolbar keeps to reopen the chart.
std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar();
// Records the chart's window in the desktop being saved, to come back through its stored command.
void saveWindow(TFWindowRef window);

} // namespace entries::chart
