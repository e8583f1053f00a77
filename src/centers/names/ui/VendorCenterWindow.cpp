/*
 * Makes a company's vendor window out of the general name center by supplying the vendor-specific
 * parts. The static openers all end in the two-argument showVendorCenterWithSelection, which looks
 * for the current company's window and passes along a way to make one. The constructor hands the
 * base its kind record, the transaction filters and the pane's columns; makeLogic then supplies
 * the logic from which the list's cells, the commands and the details are read. Once observe has
 * registered its observers, notices of entries and preferences refresh the details, the sync
 * column and the account filters.
 */
#include "centers/names/ui/VendorCenterWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/sources/CenterMaps.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "kit/CardDrop.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace centers {

namespace {

// Positions in the list returned by columns(); setColumnHidden is called with them, so the two
// orders have to change together.
enum Column { NameColumn, BalanceColumn, NotesColumn, SyncColumn };

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

TFCompanyFileDoc* currentDoc() {
    return TFCompanyFileDoc::currentCompanyDoc();
}

const QStringList& paneColumnIDs() {
    static const QStringList ids = {"vendorName",   "typeName",  "documentReference", "date",
                                    "dueDate",      "aging",     "deliveryDate",      "accountName",
                                    "amount",       "absAmount", "apAmount",          "absOpenBalance",
                                    "apOpenBalance"};
    return ids;
}

// False as well when there are no preferences to ask. The window keeps the last answer in
// m_useNumbers to notice a change.
bool useNumbers() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->useANumbers();
}

// The icon has to be static: the notes column's cell function keeps a reference to it, not a copy,
// and uses it long after columns() has returned.
const QIcon& notesIcon() {
    static const QIcon icon(QStringLiteral(":/bundle/Notesbox.png"));
    return icon;
}

// The result shares ownership with the notice's holder while pointing at the entry itself, so the
// entry cannot go away while the result is in use. None when the notice carries no list entry.
EdListItemPtr noticeEntry(const TFNotice& notice) {
    auto* raw = notice.object.pointerAs<EdListItem>();
    return raw ? EdListItemPtr(notice.object.holder(), raw) : nullptr;
}

VendorCenterWindowController* findCenter() {
    return FindListWindow<VendorCenterWindowController>(currentDoc());
}

// Both the constructor and install() take their record from here, so the window and the registered
// commands agree on keys, titles and command numbers.
NameCenterWindowController::NameKind vendorKind() {
    return {
        objects::ProxyClass::Vendor,
        QStringLiteral("VendorCenter"),
        {QStringLiteral("VendorCenterWindowFrameKey"), QStringLiteral("VendorListWindowFrameKey"), 300, 350},
        QStringLiteral("VendorCenterDisplayWindowStoredCommand"),
        [](bool listOnly) {
            // The caller learns just whether a window came up; the openers give null when none
            // could be shown.
            return (listOnly ? VendorCenterWindowController::showVendorList()
                             : VendorCenterWindowController::showVendorCenter()) != nullptr;
        },
        "Vendor Information",
        "Edit Vendor...",
        {{VendorCmd::EnterBill, "Enter Bill"},
         {VendorCmd::BillCredit, "Bill Credit"},
         {VendorCmd::PurchaseOrder, "Purchase Order"},
         {VendorCmd::ReceiveItems, "Receive Items"},
         {VendorCmd::ReceiveItemsAndEnterBill, "Receive Items and Enter Bill"},
         {VendorCmd::ReceiveBillForItems, "Enter Bill for Received Items"}}};
}

} // namespace

// ---- Opening ---------------------------------------------------------------------------------------------

VendorCenterWindowController* VendorCenterWindowController::showVendorCenterWithSelection(qint16 itemID,
                                                                                          bool listOnly) {
    // The cast holds because both sources of the window, findCenter and the factory, give this
    // class. A new window gets its mode from the captured listOnly.
    return static_cast<VendorCenterWindowController*>(showWithSelection(
        findCenter(), itemID, listOnly, [listOnly] { return new VendorCenterWindowController(listOnly); }));
}

void VendorCenterWindowController::listBuilt() {
    // The first opening sorts by name.
    if (logic().manualSortModeSelected())
        logic().setSortDescriptors(
            {store::SortDescriptor{QStringLiteral("name"), true, ListNameComparison()}});
}

// Passing 0 as the item leaves the present selection alone.
VendorCenterWindowController* VendorCenterWindowController::showVendorCenter() {
    return showVendorCenterWithSelection(0, false);
}

VendorCenterWindowController* VendorCenterWindowController::showVendorList() {
    return showVendorCenterWithSelection(0, true);
}

// Asks for the full center, not the bare list; callers that want the list pass listOnly
// themselves.
VendorCenterWindowController* VendorCenterWindowController::showVendorCenterWithSelection(qint16 itemID) {
    return showVendorCenterWithSelection(itemID, false);
}

void VendorCenterWindowController::install() {
    static bool installed = false;
    if (installed)
        return;
    // Set before the registration starts, so a second call returns at once and the commands and
    // the opener are not registered twice.
    installed = true;
    installCenter(vendorKind(), QStringLiteral("vendorCenter:"), 2, [] { return findCenter(); });
}

// The account filters are a snapshot of the company's accounts at this moment, and m_useNumbers
// records the numbering setting right after it. From then on the observers keep both up to date.
VendorCenterWindowController::VendorCenterWindowController(bool listOnly)
    : NameCenterWindowController(
          vendorKind(), listOnly, QStringLiteral("VendorCenter"),
          BuildVendorCenterFilterContent(CompanyAccountsForFilters()).transactionFilterContent,
          paneColumnIDs()),
      m_useNumbers(useNumbers()) {}

std::unique_ptr<ListWindowLogic> VendorCenterWindowController::makeLogic(ListWindowContext context,
                                                                         ListWindowView& view) {
    VendorCenterHooks hooks = DefaultVendorCenterHooks();
    // The window's hooks go in before newTransaction is wrapped below, so the wrapper calls
    // whatever opener is in place by then. Wrapping first would let a window hook replace the
    // wrapper and lose the focus step.
    addWindowHooks(hooks);
    // The new form's first field (the vendor) takes the paste that fills the form for the vendor.
    hooks.newTransaction = [open = std::move(hooks.newTransaction)](int16_t view, int16_t code) -> QObject* {
        // Without an opener, or when it gives no window, the result is null and no form is looked
        // for.
        QObject* window = open ? open(view, code) : nullptr;
        // The opener returns a bare object, so the form is found by going through the company's
        // window controllers for the transaction window whose widget is that object. When none
        // matches, the window is still returned, without the focus step.
        if (TFCompanyFileDoc* doc = window ? currentDoc() : nullptr)
            for (WindowControllerInfo* c : doc->windowControllers())
                if (auto* form = dynamic_cast<TransWindowController*>(c); form && form->widget() == window)
                    form->focusInitial();
        return window;
    };
    return std::make_unique<VendorCenterLogic>(std::move(context), view, std::move(hooks));
}

// ---- The list --------------------------------------------------------------------------------------------

std::vector<ListColumn> VendorCenterWindowController::columns() const {
    // The id does two jobs: localised it is the heading, and unchanged it is the key handed to
    // cellText. Translating the key too would break the lookup in other languages.
    auto text = [this](const char* id, const QString& sortKey, int width) {
        const QString column = QString::fromLatin1(id);
        return ListColumn{loc(id),
                          sortKey,
                          {},
                          [this, column](const EdListItem& entry, int role) -> QVariant {
                              return role == Qt::DisplayRole ? QVariant(vendorLogic().cellText(entry, column))
                                                             : QVariant();
                          },
                          width};
    };
    // The cell's text serves only as a yes or no: any non-empty text shows the picture, and the
    // text itself is not given to the view. The picture is captured by reference and must outlive
    // the column.
    auto icon = [this](const char* id, const char* sortKey, const QIcon& picture) {
        const QString column = QString::fromLatin1(id);
        return ListColumn{loc(id),
                          QString::fromLatin1(sortKey),
                          {},
                          [this, column, &picture](const EdListItem& entry, int role) -> QVariant {
                              if (role == Qt::DecorationRole &&
                                  !vendorLogic().cellText(entry, column).isEmpty())
                                  return QVariant(picture);
                              return QVariant();
                          },
                          28};
    };
    // The name column sorts by the name as every list does (its key is the list's own); the sync
    // column's cells are the list's sync pictures with their tool tip.
    return {text("Name", QString(), 170),
            text("Balance", QString::fromLatin1(VendorCenterLogic::kBalanceKey), 90),
            icon("Notes", VendorCenterLogic::kNotesKey, notesIcon()),
            ListColumn{QString(), QString::fromLatin1(kListSyncColumnKey), {}, {}, 28}};
}

// The last title is asked of the logic at each call, since it depends on the window's mode; the
// others are fixed.
std::vector<std::pair<int, QString>> VendorCenterWindowController::ownCommands() const {
    return {{VendorCmd::NotePad, loc("Note Pad")},
            {VendorCmd::OpenBalanceReport, loc("Open Balance Report")},
            {VendorCmd::ToggleSync, loc("Sync Vendor(s) With Address Book")},
            {VendorCmd::ToggleListOnly, vendorLogic().listToggleTitle()}};
}

// May be called before the list view exists, hence the test. The sync column does not follow the
// hide argument: its own rule is applied again afterwards.
void VendorCenterWindowController::hideSecondaryListColumns(bool hide) {
    if (!outline())
        return;
    outline()->setColumnHidden(NotesColumn, hide);
    showSyncColumn();
}

void VendorCenterWindowController::showSyncColumn() {
    const auto& hooks = vendorLogic().hooks();
    // A missing syncOn hook counts as sync being off, and the column is hidden.
    if (outline())
        outline()->setColumnHidden(SyncColumn, !(hooks.syncOn && hooks.syncOn()));
}

// ---- The right pane --------------------------------------------------------------------------------------

void VendorCenterWindowController::refreshDetail() {
    const VendorCenterLogic& l = vendorLogic();
    // Editing needs exactly one vendor. With three selected the button is off, yet the text below
    // still describes the first of them.
    detailEditButton()->setEnabled(l.selectedItems().size() == 1);
    QStringList lines;
    if (!l.selectedItems().empty()) {
        const EdListItemPtr& e = l.selectedItems().front();
        // The lines are joined into rich text, so whatever comes from the records is escaped; a
        // name such as A<B would otherwise be read as markup.
        lines << e->name().toHtmlEscaped();
        // An entry whose record is not a Name still gets its name and balance, without address,
        // phone and email.
        if (const auto* n = dynamic_cast<const Name*>(e->getEdListItemPtr())) {
            for (const QString& a : n->addr)
                if (!a.trimmed().isEmpty())
                    lines << a.trimmed().toHtmlEscaped();
            if (!n->tel1.isEmpty())
                lines << (loc("Phone") + QStringLiteral(": ") + n->tel1).toHtmlEscaped();
            // Both %1 places are filled by the one arg call, so the link's target and its visible
            // text are the same escaped address.
            if (!n->email.isEmpty())
                lines << loc("Email").toHtmlEscaped() +
                             QStringLiteral(": <a href=\"email:%1\">%1</a>").arg(n->email.toHtmlEscaped());
        }
        // The caption is localised, but the key given to cellText stays in its fixed form.
        lines << (loc("Balance") + QStringLiteral(": ") + l.cellText(*e, QStringLiteral("Balance")))
                     .toHtmlEscaped();
    }
    detailText()->setText(lines.join(QStringLiteral("<br>")));
}

// ---- Notices ---------------------------------------------------------------------------------------------

void VendorCenterWindowController::observe() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    NameCenterWindowController::observe();
    for (QStringView name : {NOTIFY_OBJMGRITEMADDED, NOTIFY_OBJMGRITEMMUTATED, NOTIFY_OBJMGRITEMDELETED})
        addObserver(center.addObserver(name, [this](const TFNotice& n) {
            // A closed window may still have its observers registered; it must not touch its views
            // then.
            if (isClosed())
                return;
            accountNotice(n);
            // Done for a notice about any kind of entry, not just accounts, so that the shown
            // name, address and balance do not go stale.
            refreshDetail();
        }));
    // The sync column and the account numbering follow the preferences without reopening.
    addObserver(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
        if (isClosed())
            return;
        showSyncColumn();
        // Preference notices come for other settings too. Comparing with the remembered value
        // limits rebuilding the account filters to a real change of numbering.
        if (useNumbers() != m_useNumbers) {
            m_useNumbers = useNumbers();
            updateChecksFilter();
            updateCreditCardFilter();
        }
        selectionDidChange();
    }));
}

// A bank account touches the check filters and a credit card the card filters; an account of
// another type changes neither. The same path serves added, changed and deleted accounts, as the
// filters are built anew from the company's accounts each time.
void VendorCenterWindowController::accountNotice(const TFNotice& notice) {
    const EdListItemPtr entry = noticeEntry(notice);
    // Exactly accounts: no other kind of entry changes the account items.
    if (!entry || entry->proxyClass() != objects::ProxyClass::TFAccount)
        return;
    const auto* account = dynamic_cast<const Accnt*>(entry->getEdListItemPtr());
    if (!account)
        return;
    if (account->type == kBankAccountType)
        updateChecksFilter();
    else if (account->type == kCreditCardAccountType)
        updateCreditCardFilter();
}

void VendorCenterWindowController::updateChecksFilter() {
    m_pane.setSecondaryFilters(kVendorChecksKind, RebuiltBankAccountFilters(CompanyAccountsForFilters()));
    // The pane's data is replaced first and the view told afterwards, so that the view finds the
    // new items when it looks.
    m_paneView->filterItemsChanged();
}

void VendorCenterWindowController::updateCreditCardFilter() {
    // One list of cards serves both the charges and the credits; setting just one of them would
    // leave the other with outdated accounts.
    const std::vector<Filter> cards = RebuiltCreditCardFilters(CompanyAccountsForFilters());
    m_pane.setSecondaryFilters(kVendorCardChargesKind, cards);
    m_pane.setSecondaryFilters(kVendorCardCreditsKind, cards);
    m_paneView->filterItemsChanged();
}

} // namespace centers
