/*
 * Decides what the customer list shows and which commands it offers, treating a top-level entry of
 * the names list as a customer and an entry below one as a job. A menu command is first validated
 * against the selection and then carried out through the hooks, which open registers, editors and
 * transaction windows. Commands that are not handled here pass to NameCenterLogic and from there
 * to the list-window base. Balances are summed over an entry and its descendants, and both the
 * cell text and the open-balances view use that sum. Sync marks apply to customers only, and the
 * menu title and the action follow the same rule.
 */
#include "centers/names/CustomerCenterLogic.h"

#include "centers/sources/ListWindowEngine.h"
#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/NameRules.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "registers/RegWindows.h"
#include "transactions/engine/TransEdit.h"

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// The entry's own ending balance, without its jobs. A missing name record, a missing balance and
// an empty one all count as zero, so callers can add the result up without checks.
store::Decimal balanceOf(const EdListItem& entry) {
    const Name* n = ListEntryName(entry);
    if (!n || !n->endingBal)
        return store::Decimal::fromInt(0);
    const BalType b = n->endingBal->bal();
    return b.IsEmpty() ? store::Decimal::fromInt(0) : RecordEntity::ToStoreDecimal(b.asNSDecimalNumber());
}

constexpr int kJobTooDeep = 162;  // of group 2000
// The limit is on the parent, one less than the deepest level: a parent at level 3 takes a job at
// level 4, and a parent at level 4 is refused.
constexpr int kDeepestParent = 3; // sub-levels 0 to 4
constexpr int16_t kARAccountType = 2;
constexpr int kOpenMode = 2;

} // namespace

// Binds the hooks to the program's own windows and lists. Each lambda looks up its list or
// preferences when it runs, so nothing found here is held on to.
CustomerCenterHooks DefaultCustomerCenterHooks() {
    CustomerCenterHooks h;
    // Assigns only the base part of h, for view 1; the customer hooks follow separately, and
    // members not assigned here, such as writeCustomer, keep their initializers.
    static_cast<NameCenterHooks&>(h) = DefaultNameCenterHooks(1);
    h.newTransaction = [](int16_t view) -> QObject* {
        return EditTrans(0, 0, view, nullptr, kOpenMode, 0, nullptr);
    };
    h.useRegister = [](qint16 customer) { RegCreateCustomerUseAccnt(kARAccountType, customer, -1); };
    // The parent goes both ways: the number left in recNum is written back even when the answer is
    // false. Without a names list the answer is false, so addJob stops before opening an editor.
    h.prepareJob = [](qint16& parent, QObject* window) {
        EdListType* names = EdListTypeToList(kNamesListID);
        int16_t recNum = parent;
        const bool go = names && TEJAddJob(names, 1, recNum, window) != 0;
        parent = recNum;
        return go;
    };
    h.editNewJob = [](qint16 parent, QObject* window) {
        if (EdListType* names = EdListTypeToList(kNamesListID))
            EdListDoEdit(names, 1, 0, parent, nullptr, window, false);
    };
    h.estimatesOn = [] {
        const Prefs* prefs = PrefGetPref();
        return prefs && prefs->isEstimatingActive();
    };
    return h;
}

CustomerCenterLogic::CustomerCenterLogic(ListWindowContext context, ListWindowView& view,
                                         CustomerCenterHooks hooks)
    : NameCenterLogic(std::move(context), view,
                      {"Customer:Job", "Customer", "Customer Center", "Show Customer List and Details",
                       "Show Full Customer List Only", &CustomerRecordFromCard},
                      BuildCustomerCenterFilterContent().customerFilterContent),
      m_hooks(std::move(hooks)) {}

// The base search matches against this key, so it follows the shape on screen: the full name when
// flat, otherwise the key of the tree.
QString CustomerCenterLogic::searchNameKey() const {
    return flatMode() ? flatNameKey() : hierarchicalNameKey();
}

bool CustomerCenterLogic::validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                                             EdListConnection* connection) {
    EdListType* names = EdListTypeToList(kNamesListID);
    return names && NameValidateMove(connection, names, 1, from, to, toSubLevel, view().windowObject()) != 0;
}

QStringList CustomerCenterLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey(), QStringLiteral("endingHierarchicalBalanceAsNumber")};
}

ListWindowSettings::Keys CustomerCenterLogic::settingsKeys() const {
    return {QStringLiteral("CustomerCenterSourceSelectionKey"),
            QStringLiteral("CustomerCenterSortDefaultsKey"), QStringLiteral("CustomerCenterFlatMode"),
            QStringLiteral("CustomerCenter:")};
}

// The open-balances view is decided here rather than by its predicate, so that jobs count. A
// customer at 0 with a job at 50 passes, and so does a negative total, but 50 and -50 cancel out
// and fail. An entry the user may not use totals zero and is left out.
bool CustomerCenterLogic::passesViewFilter(const EdListItem& entry, unsigned index) const {
    if (index == unsigned(kCustomersWithOpenBalances))
        return !hierarchicalBalance(entry).isZero();
    return ListWindowLogic::passesViewFilter(entry, index);
}

bool CustomerCenterLogic::isCustomer(const EdListItem& entry) {
    return entry.parentItemID() == 0;
}

QString CustomerCenterLogic::undoEntryName(const EdListItem& entry) const {
    return isCustomer(entry) ? loc("Customer") : loc("Job");
}

// Adds the entry's own balance to that of each descendant: 100 with jobs of 40 and -15 gives 125.
// With no mayUse callback set, nothing is withheld.
store::Decimal CustomerCenterLogic::hierarchicalBalance(const EdListItem& entry) const {
    if (context().mayUse && !context().mayUse(entry))
        return store::Decimal::fromInt(0);
    store::Decimal total = balanceOf(entry);
    for (const EdListItem* d : entry.descendants())
        total = total.plus(balanceOf(*d));
    return total;
}

// "Name" and "Balance" are answered before the name record is looked up, so an entry without a
// record still shows them. An unknown column gives an empty text.
QString CustomerCenterLogic::cellText(const EdListItem& entry, const QString& column) const {
    if (column == u"Name")
        return flatMode() ? entry.pathName() : entry.name();
    if (column == u"Balance") {
        // Tested here as well because hierarchicalBalance answers 0 for such an entry, which would
        // be shown as an amount; the cell has to stay blank.
        if (context().mayUse && !context().mayUse(entry))
            return QString();
        return AmountText(hierarchicalBalance(entry));
    }
    const Name* n = ListEntryName(entry);
    if (!n)
        return QString();
    if (column == u"Notes")
        return n->notes.trimmed().isEmpty() ? QString() : QStringLiteral("1");
    // Status 0 means none is set and leaves the cell blank, as do missing preferences.
    if (column == u"JobStatus") {
        const Prefs* prefs = PrefGetPref();
        return n->jobStatus != 0 && prefs ? prefs->jobStatusString(n->jobStatus) : QString();
    }
    if (column == u"Sync")
        return isCustomer(entry) && n->shouldSync ? QStringLiteral("1") : QString();
    return QString();
}

// A tie goes to the customer, and so does an empty selection (0 >= 0): two customers and two jobs
// show customer detail, one customer and two jobs show job detail.
bool CustomerCenterLogic::displayCustomerDetail() const {
    int customers = 0, jobs = 0;
    for (const EdListItemPtr& e : selectedItems())
        (isCustomer(*e) ? customers : jobs)++;
    return customers >= jobs;
}

QString CustomerCenterLogic::detailHeader() const {
    return displayCustomerDetail() ? loc("Customer Information") : loc("Job Information");
}

QString CustomerCenterLogic::detailEditTitle() const {
    return displayCustomerDetail() ? loc("Edit Customer...") : loc("Edit Job...");
}

// Goes by the first selected entry alone, unlike displayCustomerDetail, which counts them all.
// With nothing selected the customer wording is used.
QString CustomerCenterLogic::entryKindTitle(const char* customer, const char* job) const {
    const bool isCust = selectedItems().empty() || isCustomer(*selectedItems().front());
    return loc(isCust ? customer : job);
}

// Cases that break lose their title at the end unless the menu is open. ToggleSync and the
// commands passed to the base return directly, so their titles stay as set.
ListItemValidation CustomerCenterLogic::validateCommand(int tag) const {
    ListItemValidation v;
    switch (tag) {
    case ListCmd::Edit:
        v = ListWindowLogic::validateCommand(tag);
        v.title = entryKindTitle("Edit Customer", "Edit Job");
        break;
    case ListCmd::New:
        v.enabled = true;
        v.title = loc("New Customer");
        break;
    case ListCmd::Delete:
        v = ListWindowLogic::validateCommand(tag);
        v.title = entryKindTitle("Delete Customer", "Delete Job");
        break;
    case ListCmd::Resort:
        v.enabled = true;
        break;
    case CustomerCmd::UseRegister:
    case CustomerCmd::AddJob:
    case CustomerCmd::NewInvoice:
    case CustomerCmd::NewSalesReceipt:
    case CustomerCmd::NewStatementCharge:
    case CustomerCmd::NewPayment:
    case CustomerCmd::NewCreditMemo:
        v.enabled = oneSelected();
        break;
    case CustomerCmd::NewEstimate:
        v.enabled = oneSelected();
        break;
    case CustomerCmd::ToggleSync: {
        const SyncItem s = syncItem();
        v.enabled = s.enabled;
        v.title = s.title;
        // Not offered while sync is off (a shared file never syncs).
        v.hidden = !s.visible;
        return v;
    }
    default:
        return NameCenterLogic::validateCommand(tag);
    }
    if (!menuIsOpen())
        v.title.reset();
    return v;
}

ListItemValidation CustomerCenterLogic::validateAction(ListAction action) const {
    ListItemValidation v = ListWindowLogic::validateAction(action);
    if (action == ListAction::Copy && menuIsOpen())
        v.title = loc("Copy Customer:Job");
    return v;
}

// A command recognized here answers true even when it is disabled, so it is used up and never
// reaches the base.
bool CustomerCenterLogic::handleMenuCommand(int tag) {
    const ListItemValidation v = validateCommand(tag);
    switch (tag) {
    // A statement charge has no transaction window of its own here; it opens the customer's
    // register, just as UseRegister does.
    case CustomerCmd::UseRegister:
    case CustomerCmd::NewStatementCharge:
        if (v.enabled)
            useRegister();
        return true;
    case CustomerCmd::AddJob:
        if (v.enabled)
            addJob();
        return true;
    case CustomerCmd::NewInvoice:
    case CustomerCmd::NewSalesReceipt:
    case CustomerCmd::NewPayment:
    case CustomerCmd::NewCreditMemo:
    case CustomerCmd::NewEstimate:
        if (v.enabled) {
            // Pairs each command with its transaction type, the same numbers the transaction kinds
            // filter on. Every tag in the case labels above needs an entry, since a lookup that
            // misses would give type 0.
            static const QHash<int, int16_t> views = {{CustomerCmd::NewInvoice, 4},
                                                      {CustomerCmd::NewSalesReceipt, 5},
                                                      {CustomerCmd::NewPayment, 7},
                                                      {CustomerCmd::NewCreditMemo, 6},
                                                      {CustomerCmd::NewEstimate, 24}};
            newTransaction(views.value(tag));
        }
        return true;
    default:
        return NameCenterLogic::handleMenuCommand(tag);
    }
}

void CustomerCenterLogic::addJob() {
    if (selectedItems().empty())
        return;
    const EdListItemPtr entry = selectedItems().front();
    const ListWindowEngine* engine = context().engine;
    // The depth is tested before the hooks run, so a refused job has no effect beyond the warning.
    // Without an engine the test is skipped.
    if (engine && engine->subLevel(entry->itemID()) > kDeepestParent) {
        TFWarnMsg(kJobTooDeep, view().windowObject());
        return;
    }
    // A copy that prepareJob may change through its reference; the editor must get the value as it
    // stands afterwards, not the selected entry's number. An unset prepareJob counts as consent.
    qint16 parent = entry->itemID();
    if (m_hooks.prepareJob && !m_hooks.prepareJob(parent, view().windowObject()))
        return;
    if (m_hooks.editNewJob)
        m_hooks.editNewJob(parent, view().windowObject());
}

// Opens the window first and then pastes the selected entry into it, so the new transaction starts
// with that customer or job. When no window comes back, nothing is pasted.
void CustomerCenterLogic::newTransaction(int16_t txView) {
    if (!m_hooks.newTransaction || !oneSelected())
        return;
    if (QObject* window = m_hooks.newTransaction(txView))
        pasteSelectionToWindow(window);
}

void CustomerCenterLogic::useRegister() {
    if (m_hooks.useRegister && oneSelected())
        m_hooks.useRegister(selectedItems().front()->itemID());
}

// Three outcomes: hidden while sync is off, shown but disabled when no customer is selected,
// otherwise enabled. A single unsynced customer is enough for the "Sync" title, and "Unsync" needs
// every selected customer to be free of that state. Jobs are passed over.
CustomerCenterLogic::SyncItem CustomerCenterLogic::syncItem() const {
    SyncItem s;
    s.visible = m_hooks.syncIsOn();
    if (!s.visible || selectedItems().empty())
        return s;
    bool anyCustomer = false;
    for (const EdListItemPtr& e : selectedItems()) {
        if (!isCustomer(*e))
            continue;
        anyCustomer = true;
        const Name* n = ListEntryName(*e);
        if (n && !n->shouldSync) {
            s.enabled = true;
            s.title = loc("Sync Customer(s) With Address Book");
            return s;
        }
    }
    if (anyCustomer) {
        s.enabled = true;
        s.title = loc("Unsync Customer(s) With Address Book");
    }
    return s;
}

// Writes one value to all selected customers, by the rule syncItem uses for its title. With one
// synced and one unsynced customer both become synced, and a second toggle then unmarks both.
void CustomerCenterLogic::toggleSync() {
    std::vector<qint16> customers;
    bool anyUnsynced = false;
    for (const EdListItemPtr& e : selectedItems()) {
        if (!isCustomer(*e))
            continue;
        customers.push_back(e->itemID());
        const Name* n = ListEntryName(*e);
        anyUnsynced = anyUnsynced || (n && !n->shouldSync);
    }
    markNames(customers, anyUnsynced);
}

} // namespace centers
