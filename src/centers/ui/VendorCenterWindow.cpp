/*
 * Shows the vendor window of the current company and keeps its right half in step with the
 * selected vendor, the accounts and the preferences. install() ties the menu, the names list and
 * the saved desktop to the static show functions, which all end in the two-argument
 * showVendorCenterWithSelection. That one sets a new window up in a fixed order: build(), the two
 * right-hand parts, the menus, then the observers. Cell texts, commands and row activation go
 * through vendorLogic(), while notices rebuild the account filters held in m_pane and then tell
 * m_paneView.
 */
#include "centers/ui/VendorCenterWindow.h"

#include "app/MenuCommands.h"
#include "app/SavedDesktop.h"
#include "app/TFCompanyFileDoc.h"
#include "centers/CenterMaps.h"
#include "centers/ListWindowCompany.h"
#include "centers/ui/ListWindowOpeners.h"
#include "centers/ui/TransWindowController.h"
#include "core/AppServices.h"
#include "core/NotifyNames.h"
#include "kit/CardDrop.h"
#include "lists/EdListServices.h"
#include "lists/EdListTypes.h"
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

const QString kNibName = QStringLiteral("VendorCenter");
// The same name marks the stored command, registers its decoder and is passed along when an
// archive is decoded, so all three uses must agree.
const QString kStoredCommandClass = QStringLiteral("VendorCenterDisplayWindowStoredCommand");
// The values are positions in the list that columns() returns. rowActivated and the column hiding
// use them as indexes, so a column added or moved there must be added or moved here too.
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

// Without preferences the answer is false, so accounts then count as not numbered.
bool useNumbers() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->useANumbers();
}

// Replays the opening of the window: the stored flag picks the list alone (true) or the full
// center (false), and nothing about the selection is kept.
class VendorCenterDisplayWindowStoredCommand : public CenterDisplayStoredCommand {
public:
    explicit VendorCenterDisplayWindowStoredCommand(bool listOnly)
        : CenterDisplayStoredCommand(kStoredCommandClass, listOnly, [](bool list) {
              list ? VendorCenterWindowController::showVendorList()
                   : VendorCenterWindowController::showVendorCenter();
          }) {}
};

// An archive that yields no flag gives a null command instead of a default mode.
std::unique_ptr<StoredCommand> decodeStoredCommand(const QByteArray& archive) {
    const std::optional<bool> listOnly =
        CenterDisplayStoredCommand::decodeListOnly(archive, kStoredCommandClass);
    return listOnly ? std::make_unique<VendorCenterDisplayWindowStoredCommand>(*listOnly) : nullptr;
}

// The icon is made on first use and lives until the program ends. columns() relies on that,
// because its cell function keeps a reference to it.
const QIcon& notesIcon() {
    static const QIcon icon(QStringLiteral(":/bundle/Notesbox.png"));
    return icon;
}

// The entry is built with the notice's holder as well as the raw pointer. A notice about something
// other than a list entry gives null, which accountNotice checks for.
EdListItemPtr noticeEntry(const TFNotice& notice) {
    auto* raw = notice.object.pointerAs<EdListItem>();
    return raw ? EdListItemPtr(notice.object.holder(), raw) : nullptr;
}

} // namespace

// ---- Opening ---------------------------------------------------------------------------------------------

VendorCenterWindowController* VendorCenterWindowController::showVendorCenterWithSelection(qint16 itemID,
                                                                                          bool listOnly) {
    // Only a window of the current company is looked for. An open one is switched to the wanted
    // mode before it is shown, while a new one gets the mode through its constructor.
    auto* open = FindListWindow<VendorCenterWindowController>(currentDoc());
    if (open)
        open->setListOnlyMode(listOnly);
    auto* shown = static_cast<VendorCenterWindowController*>(ShowListWindow(kNamesListID, open, [listOnly] {
        // logic() is used right after build(), so build() has to come first. The observers are
        // added once both panes exist, since their handlers write to the detail text and the
        // transaction pane.
        auto* made = new VendorCenterWindowController(listOnly);
        made->build();
        // The first opening sorts by name.
        if (made->logic().manualSortModeSelected())
            made->logic().setSortDescriptors(
                {store::SortDescriptor{QStringLiteral("name"), true, ListNameComparison()}});
        made->buildCenter(made->makeDetailView(loc("Vendor Information"), loc("Edit Vendor...")),
                          made->makeTransactionPane());
        // The menus' restored choices show the selection's lines once.
        made->m_paneView->fillMenus();
        made->observe();
        made->refreshDetail();
        made->placeFrames();
        return made;
    }));
    // Zero and negative IDs leave the selection alone; showVendorCenter() and showVendorList()
    // pass 0 for that reason.
    if (shown && itemID > 0)
        shown->updateWithNewSelection(itemID);
    return shown;
}

VendorCenterWindowController* VendorCenterWindowController::showVendorCenter() {
    return showVendorCenterWithSelection(0, false);
}

VendorCenterWindowController* VendorCenterWindowController::showVendorList() {
    return showVendorCenterWithSelection(0, true);
}

VendorCenterWindowController* VendorCenterWindowController::showVendorCenterWithSelection(qint16 itemID) {
    return showVendorCenterWithSelection(itemID, false);
}

void VendorCenterWindowController::install() {
    // A second call returns at once; without the flag each call would add another desktop observer
    // and the window would be saved more than once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("vendorCenter:"),
                                             [](int32_t) { showVendorCenter(); });
    // The names list's Show List for vendors opens the list shape.
    EdListRegisterViewWindowOpener(kNamesListID, 2,
                                   [](int16_t, int16_t) { return showVendorList() != nullptr; });
    RegisterStoredCommandClass(kStoredCommandClass, &decodeStoredCommand);
    // When the desktop is saved, the command is made afresh from the open window, so it records
    // the mode in use at that moment. With no vendor window open for the current company nothing
    // is stored.
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        if (auto* w = FindListWindow<VendorCenterWindowController>(currentDoc()))
            SaveWindowRestoreInfoWithStoredCommand(w->widget(), *w->storedCommandForNorvaneToolbar());
    });
}

VendorCenterWindowController::VendorCenterWindowController(bool listOnly)
    : CenterWindowController(kNamesListID, objects::ProxyClass::Vendor, kNibName,
                             {QStringLiteral("VendorCenterWindowFrameKey"),
                              QStringLiteral("VendorListWindowFrameKey"), 300, 350},
                             listOnly),
      m_pane(QStringLiteral("VendorCenter"),
             BuildVendorCenterFilterContent(CompanyAccountsForFilters()).transactionFilterContent),
      m_useNumbers(useNumbers()) {
    // The selection is asked for through a function rather than handed over, so each call sees the
    // vendors selected at that time. m_paneView is declared after m_pane and is therefore
    // destroyed before it.
    m_paneView = std::make_unique<CenterPaneView>(m_pane, paneColumnIDs(),
                                                  [this] { return vendorLogic().selectedItems(); });
}

// The observers capture this, so they must be removed here, or a later notice would call into a
// destroyed window.
VendorCenterWindowController::~VendorCenterWindowController() {
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

std::unique_ptr<StoredCommand> VendorCenterWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<VendorCenterDisplayWindowStoredCommand>(listOnlyMode());
}

std::unique_ptr<ListWindowLogic> VendorCenterWindowController::makeLogic(ListWindowContext context,
                                                                         ListWindowView& view) {
    // Starts from the default hooks and replaces those that need this window or the card drop
    // support. The mode hook asks the window on each call, so the logic keeps no copy of the mode
    // that could go stale.
    VendorCenterHooks hooks = DefaultVendorCenterHooks();
    // Cards dropped from a contacts program.
    hooks.cardTypes = kit::CardDropMimeTypes();
    hooks.offersCards = &kit::DropOffersCards;
    hooks.cardsOfDrop = &kit::CardsOfDrop;
    hooks.listOnly = [this] { return listOnlyMode(); };
    hooks.toggleListOnly = [this] { toggleListOnlyView(); };
    // The new form's first field (the vendor) takes the paste that fills the form for the vendor.
    hooks.newTransaction = [open = std::move(hooks.newTransaction)](int16_t view, int16_t code) -> QObject* {
        // The default hook was moved into the capture before its slot was overwritten, so this
        // calls the default opening and not itself. An unset hook gives null, and then no form is
        // searched for.
        QObject* window = open ? open(view, code) : nullptr;
        // The hook returns a bare QObject, so the form is found by comparing it with the widget of
        // each of the company's window controllers. Only a TransWindowController owning that very
        // window gets the focus call.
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
    // The id serves twice: localized as the column title, and untranslated as the key cellText()
    // looks up. Changing it for a better title would also change which cell is asked for.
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
    // The cell's text only decides whether the picture appears: an empty text gives no icon, and
    // the text itself is never returned, since the column is just 28 wide.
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

std::vector<std::pair<int, QString>> VendorCenterWindowController::ownCommands() const {
    // The last title comes from the logic, so it is read anew whenever the commands are listed;
    // the others are fixed.
    return {{VendorCmd::NotePad, loc("Note Pad")},
            {VendorCmd::OpenBalanceReport, loc("Open Balance Report")},
            {VendorCmd::ToggleSync, loc("Sync Vendor(s) With Address Book")},
            {VendorCmd::ToggleListOnly, vendorLogic().listToggleTitle()}};
}

void VendorCenterWindowController::rowActivated(ObjectFilterProxy* node) {
    if (!node || !node->representedObject())
        return;
    // The column is read before the selection is updated, so the choice below rests on the cell
    // that was activated. Column 2 opens the note pad, while columns 0, 1 and 3, or no valid
    // index, edit the vendor.
    const QModelIndex current = outline()->currentIndex();
    // Commands receive only a tag and act on the selection, so the activated vendor has to be
    // selected first.
    vendorLogic().setSelectedItems({node->representedObject()});
    vendorLogic().updateSelection();
    if (current.isValid() && current.column() == NotesColumn)
        vendorLogic().handleMenuCommand(VendorCmd::NotePad);
    else
        vendorLogic().handleMenuCommand(ListCmd::Edit);
}

// Only the notes column follows the flag. The sync column is decided again by showSyncColumn(), so
// showing the secondary columns does not bring it up while syncing is off.
void VendorCenterWindowController::hideSecondaryListColumns(bool hide) {
    if (!outline())
        return;
    outline()->setColumnHidden(NotesColumn, hide);
    showSyncColumn();
}

void VendorCenterWindowController::showSyncColumn() {
    const auto& hooks = vendorLogic().hooks();
    // An unset syncOn hook counts as syncing off and hides the column.
    if (outline())
        outline()->setColumnHidden(SyncColumn, !(hooks.syncOn && hooks.syncOn()));
}

// ---- The right pane --------------------------------------------------------------------------------------

QWidget* VendorCenterWindowController::makeTransactionPane() {
    CenterPaneView::NewItems add;
    const std::pair<int, const char*> kinds[] = {
        {VendorCmd::EnterBill, "Enter Bill"},
        {VendorCmd::BillCredit, "Bill Credit"},
        {VendorCmd::PurchaseOrder, "Purchase Order"},
        {VendorCmd::ReceiveItems, "Receive Items"},
        {VendorCmd::ReceiveItemsAndEnterBill, "Receive Items and Enter Bill"},
        {VendorCmd::ReceiveBillForItems, "Enter Bill for Received Items"}};
    for (const auto& [tag, title] : kinds)
        add.items.push_back({tag, loc(title)});
    // Both functions pass the button's tag to the logic, so an item here is enabled and run by the
    // same rules as the menu command with that tag.
    add.enabled = [this](int tag) { return vendorLogic().validateCommand(tag).enabled; };
    add.perform = [this](int tag) { vendorLogic().handleMenuCommand(tag); };
    return m_paneView->makeWidget(std::move(add));
}

// Builds the detail text as HTML lines joined by breaks, so each piece of data is escaped: a
// vendor named A & B would otherwise be read as markup. With several vendors selected the first is
// described but the edit button is off; with none the text is emptied.
void VendorCenterWindowController::refreshDetail() {
    const VendorCenterLogic& l = vendorLogic();
    detailEditButton()->setEnabled(l.selectedItems().size() == 1);
    QStringList lines;
    if (!l.selectedItems().empty()) {
        const EdListItemPtr& e = l.selectedItems().front();
        lines << e->name().toHtmlEscaped();
        // Address, phone and email need the underlying Name record. An entry without one still
        // shows its name and balance. Blank address lines are dropped, so they leave no gaps.
        if (const auto* n = dynamic_cast<const Name*>(e->getEdListItemPtr())) {
            for (const QString& a : n->addr)
                if (!a.trimmed().isEmpty())
                    lines << a.trimmed().toHtmlEscaped();
            if (!n->tel1.isEmpty())
                lines << (loc("Phone") + QStringLiteral(": ") + n->tel1).toHtmlEscaped();
            // Both %1 marks are filled by the single arg() call. The escaping also covers double
            // quotes, which keeps the address inside the href attribute.
            if (!n->email.isEmpty())
                lines << loc("Email").toHtmlEscaped() +
                             QStringLiteral(": <a href=\"email:%1\">%1</a>").arg(n->email.toHtmlEscaped());
        }
        lines << (loc("Balance") + QStringLiteral(": ") + l.cellText(*e, QStringLiteral("Balance")))
                     .toHtmlEscaped();
    }
    detailText()->setText(lines.join(QStringLiteral("<br>")));
}

void VendorCenterWindowController::selectionDidChange() {
    // refreshDetail() uses the edit button and the text without checking them, so a selection
    // change with no detail part in place must stop here.
    if (!detailHeader())
        return;
    refreshDetail();
    m_paneView->refresh();
}

// ---- Notices ---------------------------------------------------------------------------------------------

void VendorCenterWindowController::observe() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_paneView->observeLines([this] { return !isClosed(); });
    // The detail text is refreshed after each of these notices, whatever object it names, while
    // accountNotice() sorts out the accounts by itself.
    for (QStringView name : {NOTIFY_OBJMGRITEMADDED, NOTIFY_OBJMGRITEMMUTATED, NOTIFY_OBJMGRITEMDELETED})
        m_observers.push_back(center.addObserver(name, [this](const TFNotice& n) {
            // The window can be closed while this object and its observers still exist, so each
            // handler tests for that first.
            if (isClosed())
                return;
            accountNotice(n);
            refreshDetail();
        }));
    // The sync column and the account numbering follow the preferences without reopening.
    m_observers.push_back(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
        if (isClosed())
            return;
        showSyncColumn();
        // Comparing with the remembered setting limits the filter rebuild to a real change: going
        // from false to true rebuilds once, and the next preference notice with true skips it.
        if (useNumbers() != m_useNumbers) {
            m_useNumbers = useNumbers();
            updateChecksFilter();
            updateCreditCardFilter();
        }
        // Runs for other preference changes too, so the details and lines are redrawn even when
        // the numbering stays the same.
        selectionDidChange();
    }));
}

void VendorCenterWindowController::accountNotice(const TFNotice& notice) {
    const EdListItemPtr entry = noticeEntry(notice);
    // Exactly accounts: no other kind of entry changes the account items.
    if (!entry || entry->proxyClass() != objects::ProxyClass::TFAccount)
        return;
    const auto* account = dynamic_cast<const Accnt*>(entry->getEdListItemPtr());
    if (!account)
        return;
    // Bank accounts feed the checks menu and credit cards the two card menus; accounts of other
    // types leave the filters as they are.
    if (account->type == kBankAccountType)
        updateChecksFilter();
    else if (account->type == kCreditCardAccountType)
        updateCreditCardFilter();
}

void VendorCenterWindowController::updateChecksFilter() {
    // The filters are replaced in m_pane first, because filterItemsChanged() tells the view that
    // they are already new.
    m_pane.setSecondaryFilters(kVendorChecksKind, RebuiltBankAccountFilters(CompanyAccountsForFilters()));
    m_paneView->filterItemsChanged();
}

void VendorCenterWindowController::updateCreditCardFilter() {
    // Charges and credits offer the same accounts, so one list is built and given to both kinds
    // before the view is told once.
    const std::vector<Filter> cards = RebuiltCreditCardFilters(CompanyAccountsForFilters());
    m_pane.setSecondaryFilters(kVendorCardChargesKind, cards);
    m_pane.setSecondaryFilters(kVendorCardCreditsKind, cards);
    m_paneView->filterItemsChanged();
}

// ---- Commands --------------------------------------------------------------------------------------------

} // namespace centers
