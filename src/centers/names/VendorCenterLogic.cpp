/*
 * Runs the vendor list of the vendor center: it supplies cell texts and sort keys from each
 * vendor's record, keeps a sensible selection as vendors come and go, and enables and runs the
 * purchase commands. Everything that opens a window or asks about the company goes through the
 * hooks, whose program versions are made in DefaultVendorCenterHooks. A menu command is validated
 * again when it is run, and the command methods check the selection once more themselves. The
 * arrangement and the deletion handler share m_shownBefore, which willArrange must fill before the
 * rows change.
 */
#include "centers/names/VendorCenterLogic.h"

#include "centers/sources/ListWindowEngine.h"
#include "centers/sources/TransCenterSources.h"
#include "controls/FOTabSet.h"
#include "core/base/AppServices.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "purchases/PurchaseForm.h"
#include "purchases/ReceiveBill.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "transactions/engine/TransEdit.h"
#include "users/UsersMgr.h"

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Asks for the right to use this one record, not vendors in general, so two rows of the same list
// can differ.
bool mayUse(const EdListItem& entry) {
    AccessSubject subject;
    subject.kind = AccessSubject::Kind::Other;
    subject.recNum = entry.itemID();
    return UsersMgr::sharedInstance().userCanPerformAction(QString::fromLatin1(kUseItem), subject);
}

// A note of blanks alone counts as no note, and so does an entry without a name record.
bool hasNotes(const EdListItem& entry) {
    const Name* n = ListEntryName(entry);
    return n && !n->notes.trimmed().isEmpty();
}

bool shouldSync(const EdListItem& entry) {
    const Name* n = ListEntryName(entry);
    return n && n->shouldSync;
}

// The columns' sort keys, read from the vendor's record.
void registerKeyReader() {
    // The initializer of a function-local static runs once per process, so a second center finds
    // the reader already registered. The reader captures nothing and so does not depend on the
    // center that registered it.
    static const bool registered = [] {
        objects::SetKindKeyReader(objects::ProxyClass::Vendor,
                                  [](const EdListItem& entry, const QString& key) -> std::optional<QVariant> {
                                      // The double serves for sorting; the cell text is made from
                                      // the decimal itself.
                                      if (key == QLatin1String(VendorCenterLogic::kBalanceKey))
                                          return VendorCenterLogic::balance(entry).toDouble();
                                      if (key == QLatin1String(VendorCenterLogic::kNotesKey))
                                          return hasNotes(entry);
                                      if (key == QLatin1String(VendorCenterLogic::kSyncKey))
                                          return shouldSync(entry);
                                      // No value for other keys, such as the name keys, which this
                                      // reader does not handle.
                                      return std::nullopt;
                                  });
        return true;
    }();
    (void)registered;
}

constexpr int kOpenMode = 2;
constexpr int16_t kBillView = 9;
constexpr int16_t kBillCreditView = 12;
constexpr int16_t kPurchaseOrderView = 17;
constexpr int16_t kItemReceiptView = 19;
// Tells two bill commands apart: both open kBillView, but the one that also receives items passes
// this code, and the default hook then turns to the items page.
constexpr int16_t kItemsPageCode = 263;

// The purchase form's items page comes to the front, as a click on its tab would bring it.
void showItemsPage(QObject* window) {
    // A null window, one without a form, or a form without the tab set leaves everything as it is.
    // The click is skipped when the items tab is already in front.
    FormWinType* form = window ? FormWinFromWindow(window) : nullptr;
    auto* tabs = form ? dynamic_cast<FOTabSet*>(FormWinGetObj(form, PurchObj::kTabs)) : nullptr;
    if (tabs && tabs->activeTab() != PurchObj::kItemTab)
        tabs->clickTab(tabs->IDToOffset(PurchObj::kItemTab));
}

} // namespace

VendorCenterHooks DefaultVendorCenterHooks() {
    VendorCenterHooks h;
    // Assigns only the inherited part of the hooks; the vendor's own are filled in below, and
    // writeVendor keeps the default from its declaration.
    static_cast<NameCenterHooks&>(h) = DefaultNameCenterHooks(2);
    h.newTransaction = [](int16_t view, int16_t code) -> QObject* {
        QObject* window = EditTrans(0, 0, view, nullptr, kOpenMode, code, nullptr);
        if (code == kItemsPageCode)
            showItemsPage(window);
        return window;
    };
    h.receiveBillForItems = [](qint16 vendor) { ReceiveBillForItems(vendor); };
    h.inventoryOn = [] {
        const Prefs* prefs = PrefGetPref();
        // Missing preferences count as inventory being off, which disables the receiving and
        // purchase order commands.
        return prefs && prefs->inventory();
    };
    return h;
}

// The view filters need no accounts, hence the empty list: only vendorFilterContent is taken from
// the result. The base is constructed before m_hooks, so its constructor must not reach for
// nameHooks() or nameWriter().
VendorCenterLogic::VendorCenterLogic(ListWindowContext context, ListWindowView& view, VendorCenterHooks hooks)
    : NameCenterLogic(std::move(context), view,
                      // The list's outputs are the "Vendor List".
                      {"Vendor", "Vendor", "Vendor Center", "Show Vendor List and Details",
                       "Show Full Vendor List Only", &VendorRecordFromCard},
                      BuildVendorCenterFilterContent({}).vendorFilterContent),
      m_hooks(std::move(hooks)) {
    registerKeyReader();
}

QString VendorCenterLogic::printedListTitle() const {
    return loc("Vendor List");
}

QStringList VendorCenterLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey(), QString::fromLatin1(kBalanceKey),
            QString::fromLatin1(kNotesKey), QString::fromLatin1(kSyncKey)};
}

ListWindowSettings::Keys VendorCenterLogic::settingsKeys() const {
    return {QStringLiteral("VendorCenterSourceSelectionKey"), QStringLiteral("VendorCenterSortDefaultsKey"),
            QStringLiteral("VendorCenterFlatMode"), QStringLiteral("VendorCenter:")};
}

bool VendorCenterLogic::passesViewFilter(const EdListItem& entry, unsigned index) const {
    // This view is decided in code instead of by its "balance != 0" condition, so it agrees with
    // the Balance column. A negative balance passes too, while a vendor the user may not use
    // counts as zero and is left out.
    if (index == unsigned(kVendorsWithOpenBalances))
        return !balance(entry).isZero();
    return ListWindowLogic::passesViewFilter(entry, index);
}

store::Decimal VendorCenterLogic::balance(const EdListItem& entry) {
    const Name* n = ListEntryName(entry);
    if (!n || !n->endingBal || !mayUse(entry))
        return store::Decimal::fromInt(0);
    // Payables are held as credits: what the company owes reads positive.
    const BalType b = n->endingBal->bal();
    // A stored ending balance of -250.00 gives 250.00, and a stored 40.00 gives -40.00, a balance
    // in the company's favor. An empty balance gives 0 without being converted.
    return b.IsEmpty() ? store::Decimal::fromInt(0)
                       : RecordEntity::ToStoreDecimal(BalNegate(b).asNSDecimalNumber());
}

QString VendorCenterLogic::cellText(const EdListItem& entry, const QString& column) const {
    if (column == u"Name")
        return entry.name();
    // A refused user sees a blank cell, not the zero that balance() answers, so the cell does not
    // pass for a settled account.
    if (column == u"Balance")
        return context().mayUse && !context().mayUse(entry) ? QString() : AmountText(balance(entry));
    if (column == u"Notes")
        return hasNotes(entry) ? QStringLiteral("1") : QString();
    if (column == u"Sync")
        return shouldSync(entry) ? QStringLiteral("1") : QString();
    return QString();
}

// ---- Selection across changes ----------------------------------------------------------------------------

void VendorCenterLogic::handleAddObject(const EdListItemPtr& entry, bool local) {
    (void)local;
    if (!entry || !showsClass(entry->proxyClass()))
        return;
    // The rows must be arranged first, or nodeFor could not find the new vendor. If the current
    // view or search leaves the vendor out, the selection stays as it was.
    rearrange();
    if (nodeFor(entry.get()))
        replaceSelection({entry});
}

// Replaces the earlier snapshot with the rows still on show, so it reaches back one arrangement
// and no further. Before the first arrangement there is no root and nothing to record.
void VendorCenterLogic::willArrange() {
    if (!root())
        return;
    m_shownBefore.clear();
    for (ObjectFilterProxy* n : visibleRows())
        m_shownBefore.push_back(n->representedObject());
}

void VendorCenterLogic::handleDeleteObject(const EdListItemPtr& entry, bool local) {
    if (!entry || !showsClass(entry->proxyClass()))
        return;
    // The row is looked up in the arrangement that still showed the vendor.
    std::vector<EdListItemPtr> rows;
    for (ObjectFilterProxy* n : visibleRows())
        rows.push_back(n->representedObject());
    // If the vendor has already gone from the current rows, the snapshot from willArrange still
    // tells where it stood.
    if (std::find(rows.begin(), rows.end(), entry) == rows.end())
        rows = m_shownBefore;
    EdListItemPtr next;
    const auto at = std::find(rows.begin(), rows.end(), entry);
    // With rows A, B, C, removing B picks A, and removing A, which has no row above, picks B.
    if (at != rows.end() && at + 1 != rows.end())
        next = at == rows.begin() ? *(at + 1) : *(at - 1);
    // The neighbor is chosen before this call because the base may change the rows. It is looked
    // up again afterwards and selected only if it is still shown.
    ListWindowLogic::handleDeleteObject(entry, local);
    if (next && nodeFor(next.get()))
        replaceSelection({next});
}

// ---- Menus -----------------------------------------------------------------------------------------------

ListItemValidation VendorCenterLogic::validateCommand(int tag) const {
    ListItemValidation v;
    switch (tag) {
    case ListCmd::Resort:
        // A flat table: no order of the user's.
        v.enabled = false;
        return v;
    // These need exactly one vendor, unlike the inventory commands below, which can also open an
    // empty form.
    case VendorCmd::EnterBill:
    case VendorCmd::BillCredit:
        v.enabled = oneSelected();
        return v;
    case VendorCmd::PurchaseOrder:
    case VendorCmd::ReceiveItems:
    case VendorCmd::ReceiveItemsAndEnterBill:
    case VendorCmd::ReceiveBillForItems:
        // Whatever the selection, while the company tracks inventory.
        v.enabled = inventoryOn() && selectionValidForCurrentUser();
        return v;
    case VendorCmd::ToggleSync: {
        const SyncItem s = syncItem();
        v.enabled = s.enabled;
        // The title depends on the selection and is set only while the menu is open; otherwise the
        // item keeps its own.
        v.title = menuIsOpen() ? s.title : std::nullopt;
        v.hidden = !s.visible;
        return v;
    }
    default:
        return NameCenterLogic::validateCommand(tag);
    }
}

ListItemValidation VendorCenterLogic::validateAction(ListAction action) const {
    ListItemValidation v = ListWindowLogic::validateAction(action);
    if (action == ListAction::Copy) {
        // Overrides the base's answer: copying takes a single vendor the user may use.
        v.enabled = oneSelected();
        if (menuIsOpen())
            v.title = loc("Copy Vendor");
    }
    return v;
}

bool VendorCenterLogic::handleMenuCommand(int tag) {
    // Checked here again because a command can arrive without its menu having been opened. A
    // disabled one does nothing but still returns true, so it counts as handled. Tags not listed
    // below, ToggleSync among them, go on to the base.
    const ListItemValidation v = validateCommand(tag);
    const auto run = [&v](const std::function<void()>& f) {
        if (v.enabled)
            f();
        return true;
    };
    switch (tag) {
    case VendorCmd::EnterBill:
        return run([this] { newTransaction(kBillView); });
    case VendorCmd::BillCredit:
        return run([this] { newTransaction(kBillCreditView); });
    case VendorCmd::PurchaseOrder:
        return run([this] { newTransaction(kPurchaseOrderView); });
    case VendorCmd::ReceiveItems:
        return run([this] { newTransaction(kItemReceiptView); });
    case VendorCmd::ReceiveItemsAndEnterBill:
        return run([this] { newTransaction(kBillView, kItemsPageCode); });
    case VendorCmd::ReceiveBillForItems:
        return run([this] { receiveBillForItems(); });
    default:
        return NameCenterLogic::handleMenuCommand(tag);
    }
}

// ---- Commands --------------------------------------------------------------------------------------------

void VendorCenterLogic::newTransaction(int16_t txView, int16_t code) {
    // Guards direct callers as well, since this method is public and need not be reached through
    // the menu.
    if (!m_hooks.newTransaction || !selectionValidForCurrentUser())
        return;
    QObject* window = m_hooks.newTransaction(txView, code);
    // With no vendor the form stays empty and the clipboard untouched.
    if (window && !selectedItems().empty())
        pasteSelectionToWindow(window);
}

// With several vendors selected, the first one is used; with none, nothing happens.
void VendorCenterLogic::receiveBillForItems() {
    if (m_hooks.receiveBillForItems && !selectedItems().empty() && selectionValidForCurrentUser())
        m_hooks.receiveBillForItems(selectedItems().front()->itemID());
}

VendorCenterLogic::SyncItem VendorCenterLogic::syncItem() const {
    SyncItem s;
    // Called without a test for an empty function, so replacement hooks must supply syncIsOn.
    s.visible = m_hooks.syncIsOn();
    // With sync on but no vendor selected, the item stays visible, disabled and without a title of
    // its own.
    if (!s.visible || selectedItems().empty())
        return s;
    s.enabled = true;
    // One unsynced vendor is enough to offer "Sync": with two synced and one not, the title says
    // Sync, and Unsync appears only when all three are synced. toggleSync applies the same rule
    // and the two must stay in step, or the item would do the opposite of its title.
    const bool anyUnsynced = std::any_of(selectedItems().begin(), selectedItems().end(),
                                         [](const EdListItemPtr& e) { return !shouldSync(*e); });
    s.title = loc(anyUnsynced ? "Sync Vendor(s) With Address Book" : "Unsync Vendor(s) With Address Book");
    return s;
}

void VendorCenterLogic::toggleSync() {
    if (selectedItems().empty() || !selectionValidForCurrentUser())
        return;
    std::vector<qint16> vendors;
    bool anyUnsynced = false;
    for (const EdListItemPtr& e : selectedItems()) {
        vendors.push_back(e->itemID());
        anyUnsynced = anyUnsynced || !shouldSync(*e);
    }
    // All selected vendors get the same mark, so a mixed selection ends up synced as a whole, and
    // the next toggle unsyncs it.
    markNames(vendors, anyUnsynced);
}

} // namespace centers
