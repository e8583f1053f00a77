/*
 * Supplies the chart's texts, access checks, balances and commands, and opens its window. Commands
 * test the selection against the users manager and then act through replaceable service functions.
 * ChartBalances holds one row per record number, filled from the accounts and afterwards moved by
 * differences as ChartBalanceFollower hears of balance changes. Opening runs from the registered
 * list opener or the stored command through ShowChartOfAccountsList, which reuses the document's
 * chart window if it has one. The window maker must be set before a first window can be made.
 */
#include "entries/ChartOfAccounts.h"

#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "core/values/BalValue.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "registers/Recon.h"
#include "store/KeyValuePredicate.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>

#include <algorithm>

namespace entries::chart {

namespace {

AccessSubject accountSubject(const TFAccount& account) {
    return AccessSubject{AccessSubject::Kind::Account, int32_t(account.itemID())};
}

// A function-local static is built at its first use, so setting the maker during start-up does not
// depend on the order in which globals are constructed. Until one is set it is empty, which
// showChartOfAccountsList takes as no window to make.
ChartWindowMaker& registeredMaker() {
    static ChartWindowMaker maker;
    return maker;
}

} // namespace

// ---- What the list window base asks ---------------------------------------------------------------------

QString autoSaveName(const QString& companyUUID) {
    return kAutoSaveNamePrefix + companyUUID;
}

QString displayedObjectMenuName(bool plural) {
    return AppServices::localizedString(plural ? QStringLiteral("Accounts") : QStringLiteral("Account"));
}

QString windowTitle(const QString& companyName) {
    QString format = AppServices::localizedString(QStringLiteral("%@ - Chart of Accounts"));
    // The name goes wherever the translation puts %@; a translation without the placeholder would
    // show no company name.
    return format.replace(QStringLiteral("%@"), companyName);
}

QSize windowWillResize(const QSize& proposed) {
    // Width and height are raised separately: a proposed 300 by 500 becomes 350 by 500.
    return proposed.expandedTo(kMinimumWindowSize);
}

// ---- Rows -------------------------------------------------------------------------------------------------

QString nameColumnText(const TFAccount& account, bool flatMode) {
    return flatMode ? account.pathNumberAndName() : account.numberAndName();
}

bool showsOnlineBadge(const TFAccount& account) {
    return account.getIsActive() && account.online();
}

QString onlineToolTip(bool cellShowsBadge) {
    return cellShowsBadge ? AppServices::localizedString(QStringLiteral("Online Banking Enabled"))
                          : QString();
}

QString searchKey(bool flatMode) {
    return flatMode ? QStringLiteral("pathNumberAndName") : QStringLiteral("numberAndName");
}

std::optional<store::Predicate> searchFilterPredicate(const QString& searchString, bool flatMode) {
    if (searchString.isEmpty())
        return std::nullopt;
    // The user's text is a value of the predicate, never part of its format.
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"), {searchKey(flatMode), searchString});
}

bool matchesSearch(const TFAccount& account, const QString& searchString, bool flatMode) {
    const auto predicate = searchFilterPredicate(searchString, flatMode);
    if (!predicate)
        return true;
    return store::evaluatePredicate(*predicate,
                                    [&](const QString& keyPath) { return account.valueForKey(keyPath); });
}

// ---- Access -----------------------------------------------------------------------------------------------

bool itemIsValidForCurrentUser(const TFAccount& account) {
    return !account.isNull() && UsersMgr::sharedInstance().userHasAccess(accountSubject(account));
}

bool selectionValidForCurrentUser(const std::vector<TFAccount>& selection) {
    // all_of answers true for an empty range, so without this test an empty selection would count
    // as permitted.
    if (selection.empty())
        return false;
    const UsersMgr& users = UsersMgr::sharedInstance();
    // This asks for the right to use the item, a different question from the plain access
    // itemIsValidForCurrentUser asks. One null or barred account fails the whole selection.
    return std::all_of(selection.begin(), selection.end(), [&](const TFAccount& a) {
        return !a.isNull() && users.userCanPerformAction(QString::fromLatin1(kUseItem), accountSubject(a));
    });
}

void showValidationError() {
    AlertRequest request;
    request.kind = 0;
    request.style = AlertRequest::Style::Warning;
    request.message = AppServices::localizedString(QStringLiteral("noAccessForCurrentUserTitle"));
    request.informativeText = AppServices::localizedString(QStringLiteral("noAccessForCurrentUserText"));
    request.hasInformativeText = true;
    request.buttons = {AppServices::localizedString(QStringLiteral("OK"))};
    request.sheetParent = TFAlertPresenter().mainWindow();
    TFAlertPresenter().present(request);
}

// ---- Balances ---------------------------------------------------------------------------------------------

ChartBalances::ChartBalances(const std::vector<TFAccount>& accounts) {
    fill(accounts);
}

// Works in two steps because accounts may come before their parents: first every row is stored
// with node equal to own, then own balances are added upwards. With account 3 under 2 under 1 and
// own balances 5, 20 and 100, the node balances become 5, 25 and 125. Earlier rows are dropped,
// and if a record number comes twice the later account replaces the first.
void ChartBalances::fill(const std::vector<TFAccount>& accounts) {
    m_rows.clear();
    m_rows.reserve(qsizetype(accounts.size()));
    for (const TFAccount& a : accounts) {
        if (a.isNull() || a.itemID() <= 0)
            continue;
        const DecimalNumber own = a.endingBalance();
        m_rows.insert(a.itemID(), Row{a.getParentID(), a.accountType(), a.special(), own, own});
    }
    // Each account's own balance goes to every account above it: the depth of the chart, not its width,
    // bounds the work per account.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it->own.IsZero())
            continue;
        const std::vector<qint16> chain = chainFrom(it.key());
        // Starts at 1 because chain[0] is the account itself, whose node balance already includes
        // its own.
        for (size_t i = 1; i < chain.size(); ++i) {
            // chainFrom returns only numbers that have a row, so the subscript never inserts one.
            // An insertion here could rehash the table under the running iterator.
            Row& up = m_rows[chain[i]];
            up.node = DecimalAdd(up.node, it->own);
        }
    }
}

std::vector<qint16> ChartBalances::chainFrom(qint16 itemID) const {
    std::vector<qint16> chain;
    // A parent of 0 marks the top and ends the walk, as does a parent without a row. The search
    // through the chain stops loops: if 1 and 2 name each other as parent, the walk from 1 gives
    // 1, 2 and ends.
    for (qint16 id = itemID; id > 0;) {
        const auto it = m_rows.constFind(id);
        if (it == m_rows.cend() || std::find(chain.begin(), chain.end(), id) != chain.end())
            break;
        chain.push_back(id);
        id = it->parent;
    }
    return chain;
}

DecimalNumber ChartBalances::endingNodeBalance(qint16 itemID) const {
    const auto it = m_rows.constFind(itemID);
    return it == m_rows.cend() ? DecimalNumber::NotANumber() : it->node;
}

// Rows keep the sums unconverted; the type and special value of the account asked for are applied
// only on reading. Converted values must not be stored back, since later differences are added to
// the raw sums.
DecimalNumber ChartBalances::displayableEndingNodeBalance(qint16 itemID) const {
    const auto it = m_rows.constFind(itemID);
    return it == m_rows.cend() ? DecimalNumber::NotANumber()
                               : TFAccount::displayableBalanceOf(it->node, it->type, it->special);
}

std::vector<qint16> ChartBalances::balanceChanged(qint16 itemID, const DecimalNumber& balance) {
    const auto it = m_rows.find(itemID);
    if (it == m_rows.end())
        return {};
    // Not-a-number counts as zero, so that it does not spread into the sums of the accounts above.
    const DecimalNumber now = balance.IsNaN() ? DecimalNumber::Zero() : balance;
    // Only the difference travels up, which spares adding up the sub-accounts again. If account 3
    // goes from 5 to 8 under parents 2 and 1 with node balances 25 and 125, the difference 3 makes
    // the three node balances 8, 28 and 128. It must be taken before own is overwritten.
    const DecimalNumber delta = DecimalSubtract(now, it->own);
    if (delta.IsZero())
        return {};
    it->own = now;
    std::vector<qint16> chain = chainFrom(itemID);
    // The chain begins with the account itself, so its own node balance gets the difference too.
    for (qint16 id : chain) {
        Row& row = m_rows[id];
        row.node = DecimalAdd(row.node, delta);
    }
    return chain;
}

std::vector<qint16> ChartBalances::refresh(const TFAccount& account) {
    return balanceChanged(account.itemID(), account.endingBalance());
}

std::vector<qint16> ChartBalances::refreshFromList(qint16 itemID) {
    AccntsEdList* list = gpAccntList();
    // With no list, a number of zero or less or no such record, the result is empty, the same
    // answer as for an unchanged balance.
    const Accnt* a = list && itemID > 0 ? list->Account(itemID) : nullptr;
    return a ? balanceChanged(itemID, TFAccount::endingBalanceOf(*a)) : std::vector<qint16>{};
}

// The observer captures this object and works on the caller's balances by reference, so the
// balances must outlive the follower. The destructor removes the observer, after which no notice
// can reach the freed object.
ChartBalanceFollower::ChartBalanceFollower(ChartBalances& balances, Changed changed)
    : m_balances(balances), m_changed(std::move(changed)) {
    m_token =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_ACCNTBALCHANGED, [this](const TFNotice& n) {
            const qint64 rec = n.dat1().integerValue();
            // Numbers outside the list's range are dropped before the cast to 16 bits, which could
            // turn them into another account's number.
            if (rec <= 0 || rec > kEdListMaxRecNum)
                return;
            const std::vector<qint16> touched = m_balances.refreshFromList(qint16(rec));
            // The balances are already updated here, even when no callback was given.
            if (!touched.empty() && m_changed)
                m_changed(touched);
        });
}

ChartBalanceFollower::~ChartBalanceFollower() {
    NotificationCenter::defaultCenter().removeObserver(m_token);
}

std::optional<DecimalNumber> balanceCellValue(const TFAccount& account, const ChartBalances& balances) {
    // Access comes first, so no amount is worked out for a user who may not see it. An account
    // without a row falls back to the balance its own entry computes.
    if (!itemIsValidForCurrentUser(account))
        return std::nullopt;
    return balances.contains(account.itemID()) ? balances.displayableEndingNodeBalance(account.itemID())
                                               : account.displayableEndingNodeBalance();
}

// ---- Commands ---------------------------------------------------------------------------------------------

ChartOfAccountsCommands::ChartOfAccountsCommands(ChartCommandServices services)
    : m_services(std::move(services)) {
    // Services given by the caller are kept and only empty ones filled. The glance report stays
    // empty, so doubleClick tests it. The register opener, the reconcile rule and the alert are
    // called without a test, so code changing them through services() must leave them callable.
    if (!m_services.openRegister)
        m_services.openRegister = [](qint16 account) { return OpenRegisterForAccnt(gpAccntList(), account); };
    if (!m_services.canReconcile)
        m_services.canReconcile = [](qint16 account) { return ::ReconAccntCanRecon(account); };
    if (!m_services.reconcile)
        m_services.reconcile = [](qint16 account) { ::Reconcile(account); };
    if (!m_services.showValidationError)
        m_services.showValidationError = [] { chart::showValidationError(); };
}

ChartOutcome ChartOfAccountsCommands::refuse() {
    m_services.showValidationError();
    return ChartOutcome::Refused;
}

bool ChartOfAccountsCommands::canReconcile(qint16 account) const {
    // Without a reconciliation to start, no account can be reconciled from here.
    return m_services.reconcile && m_services.canReconcile(account);
}

ChartOutcome ChartOfAccountsCommands::doubleClick(const std::vector<TFAccount>& selection) {
    if (selection.empty())
        return ChartOutcome::Nothing;
    if (!selectionValidForCurrentUser(selection))
        return refuse();
    // The first account decides for the whole selection. If it shows no balance, the report gets
    // every selected account; otherwise useRegister opens the register of the first one only.
    if (selection.front().displayableEndingNodeBalance().IsNaN()) {
        if (!m_services.glanceReport)
            return ChartOutcome::Nothing;
        std::vector<qint16> ids;
        ids.reserve(selection.size());
        for (const TFAccount& a : selection)
            ids.push_back(a.itemID());
        m_services.glanceReport(ids);
        return ChartOutcome::Done;
    }
    return useRegister(selection);
}

ChartOutcome ChartOfAccountsCommands::useRegister(const std::vector<TFAccount>& selection) {
    if (selection.empty())
        return ChartOutcome::Nothing;
    // Only the first account is checked, as only its register opens; the rest of the selection has
    // no effect.
    if (!selectionValidForCurrentUser({selection.front()}))
        return refuse();
    return m_services.openRegister(selection.front().itemID()) ? ChartOutcome::Done : ChartOutcome::Nothing;
}

ChartOutcome ChartOfAccountsCommands::reconcile(const std::vector<TFAccount>& selection) {
    if (selection.empty())
        return ChartOutcome::Nothing;
    if (!selectionValidForCurrentUser({selection.front()}))
        return refuse();
    const qint16 account = selection.front().itemID();
    // Tested here as well as in handleMenuCommand because this method can be called directly. It
    // also guards the call below against an empty reconcile service.
    if (!canReconcile(account))
        return ChartOutcome::Nothing;
    m_services.reconcile(account);
    return ChartOutcome::Done;
}

ChartOutcome ChartOfAccountsCommands::handleMenuCommand(int tag, const std::vector<TFAccount>& selection) {
    switch (tag) {
    case kReconcileTag:
        // The size test must come first, since front() on an empty vector is undefined. Selections
        // of none or several, and accounts that cannot be reconciled, go to the base without an
        // access alert.
        if (selection.size() == 1 && canReconcile(selection.front().itemID()))
            return reconcile(selection);
        return ChartOutcome::Base;
    case kUseRegisterTag:
        return useRegister(selection);
    default:
        return ChartOutcome::Base;
    }
}

bool ChartOfAccountsCommands::validateUseRegister(const std::vector<TFAccount>& selection) const {
    return selection.size() == 1 && selectionValidForCurrentUser(selection);
}

bool ChartOfAccountsCommands::validateReconcile(const std::vector<TFAccount>& selection) const {
    return selection.size() == 1 && selectionValidForCurrentUser(selection) &&
           canReconcile(selection.front().itemID());
}

std::optional<bool>
ChartOfAccountsCommands::validateMenuCommand(int tag, const std::vector<TFAccount>& selection) const {
    // Stricter than validateUseRegister, as the account must also show a balance. The empty answer
    // for other tags, the reconcile tag included, differs from false: it leaves the state to the
    // base.
    if (tag == kUseRegisterTag)
        return selection.size() == 1 && selectionBalanceIsANumber(selection) &&
               selectionValidForCurrentUser(selection);
    return std::nullopt;
}

bool ChartOfAccountsCommands::selectionBalanceIsANumber(const std::vector<TFAccount>& selection) {
    return selection.size() == 1 && !selection.front().displayableEndingNodeBalance().IsNaN();
}

QString ChartOfAccountsCommands::pasteboardText(const std::vector<TFAccount>& selection) {
    return selection.empty() ? QString() : selection.front().numberAndName();
}

bool ChartOfAccountsCommands::resortsForMutatedObject(const objects::EdListItem* mutated) {
    return mutated && mutated->proxyClass() == objects::ProxyClass::TFAccount;
}

// ---- One window per company -------------------------------------------------------------------------------

void SetChartOfAccountsWindowMaker(ChartWindowMaker maker) {
    registeredMaker() = std::move(maker);
}

ChartOfAccountsWindow* showChartOfAccountsList(TFCompanyFileDoc* doc, const ChartWindowMaker& make) {
    if (!doc)
        return nullptr;
    // Asked before looking for an open window, so a chart that is already open is not brought
    // forward either for a user without access.
    if (!UsersMgr::sharedInstance().userHasAccessToEdlist(kDisplayedObjectEdListID)) {
        showValidationError();
        return nullptr;
    }
    for (WindowControllerInfo* controller : doc->windowControllers()) {
        // The document's controllers may belong to other kinds of window; the cast gives null for
        // those and the search goes on.
        if (auto* chartWindow = dynamic_cast<ChartOfAccountsWindow*>(controller)) {
            chartWindow->showWindow();
            return chartWindow;
        }
    }
    // The new window must be among the document's controllers afterwards, or the next call would
    // not find it and would make a second one.
    ChartOfAccountsWindow* made = make ? make(*doc) : nullptr;
    if (made)
        made->showWindow();
    return made;
}

ChartOfAccountsWindow* ShowChartOfAccountsList() {
    return showChartOfAccountsList(TFCompanyFileDoc::currentCompanyDoc(), registeredMaker());
}

void RegisterChartOfAccountsOpener() {
    TFAccount::registerKeyReader();
    // The opener looks the maker up when it runs, so the maker may be set before or after this
    // registration. It reports success only when a window was shown.
    EdListRegisterWindowOpener(kDisplayedObjectEdListID,
                               [](int16_t) { return ShowChartOfAccountsList() != nullptr; });
    RegisterStoredCommandClass(ChartOfAccountsDisplayWindowStoredCommand::kClassName,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   return ChartOfAccountsDisplayWindowStoredCommand::initWithCoder(archive);
                               });
}

std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() {
    return std::make_unique<ChartOfAccountsDisplayWindowStoredCommand>();
}

void saveWindow(TFWindowRef window) {
    SaveWindowRestoreInfoWithStoredCommand(window, ChartOfAccountsDisplayWindowStoredCommand());
}

void ChartOfAccountsDisplayWindowStoredCommand::execute() {
    // Opens the chart of whichever company is current when the command runs; a failed opening
    // clears the earlier window pointer.
    m_window = ShowChartOfAccountsList();
}

QByteArray ChartOfAccountsDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    // The class name is the whole archive, since the command has no settings to keep. It must
    // match the name registered for reading back, which initWithCoder checks again.
    archive.insert(QStringLiteral("$class"), kClassName);
    return archive.toCborValue().toCbor();
}

std::unique_ptr<ChartOfAccountsDisplayWindowStoredCommand>
ChartOfAccountsDisplayWindowStoredCommand::initWithCoder(const QByteArray& archive) {
    if (StoredArchiveClass(archive) != kClassName)
        return nullptr;
    return std::make_unique<ChartOfAccountsDisplayWindowStoredCommand>();
}

} // namespace entries::chart
