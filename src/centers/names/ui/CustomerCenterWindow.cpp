/*
 * Gives the shared name center everything that is particular to customers: a record of settings,
 * the list's columns and commands, the logic object and the text of the detail view. The menu
 * command, the stored command, the names list's opener and the sync help all end in
 * showCustomerCenterWithSelection, which reuses the window found for the current company or has a
 * new one made. Once the window stands, the logic from makeLogic holds the selection, and the
 * cells, titles and detail text are read from it on demand. Notices about changed objects and
 * preferences lead back into the same refresh methods. install has to run before the menu, saved
 * desktop or names list can reach the window.
 */
#include "centers/names/ui/CustomerCenterWindow.h"

#include "app/document/AppDelegate.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/sources/CenterMaps.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateExt.h"
#include "kit/CardDrop.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "objects/ContactsSync.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/engine/TransEdit.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace centers {

namespace {

// Positions in the vector that columns() returns, used as section numbers in
// hideSecondaryListColumns, so the two orders must change together. NotesColumn is 2, which
// kNotesColumn in the shared name center repeats for its double-click rule.
enum Column { NameColumn, BalanceColumn, NotesColumn, JobStatusColumn, SyncColumn };

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

TFCompanyFileDoc* currentDoc() {
    return TFCompanyFileDoc::currentCompanyDoc();
}

// The transaction table's column identifiers, handed to the pane by the constructor. The list is
// built at the first call and then kept, so the returned reference stays valid.
const QStringList& paneColumnIDs() {
    static const QStringList ids = {
        "customerName",  "typeName",       "documentReference", "date",
        "dueDate",       "aging",          "accountName",       "payMethodName",
        "amount",        "absAmount",      "arAmount",          "openBalance",
        "arOpenBalance", "absOpenBalance", "unappliedAmount",   "remainingCredit"};
    return ids;
}

// Made at the first call and kept for the life of the program. The icon cells in columns() hold a
// reference to this object, not a copy, so it must stay static.
const QIcon& notesIcon() {
    static const QIcon icon(QStringLiteral(":/bundle/Notesbox.png"));
    return icon;
}

const QIcon& syncIcon() {
    static const QIcon icon(QStringLiteral(":/bundle/syncicon.png"));
    return icon;
}

// Looks the window up afresh at each call, so the answer follows the company that is current then.
// A null result makes showWithSelection build a new window.
CustomerCenterWindowController* findCenter() {
    return FindListWindow<CustomerCenterWindowController>(currentDoc());
}

// The values are matched to the fields of NameKind by position, so their order matters. Only the
// two frame keys are given, which leaves the list shape at its default widths of 320 and 370. The
// frame keys and the stored command's class name are also written to saved data: after a renaming,
// frames and desktops saved earlier would no longer be found. The titles stay untranslated here
// and go through loc when the panes are built.
NameCenterWindowController::NameKind customerKind() {
    return {objects::ProxyClass::Customer,
            QStringLiteral("CustomerCenter"),
            {QStringLiteral("CustomerCenterWindowFrameKey"), QStringLiteral("CustomerListWindowFrameKey")},
            QStringLiteral("CustomerCenterDisplayWindowStoredCommand"),
            [](bool listOnly) {
                // The callers know nothing of the window's class, so the result is reduced to
                // whether a window came up.
                return (listOnly ? CustomerCenterWindowController::showCustomerList()
                                 : CustomerCenterWindowController::showCustomerCenter()) != nullptr;
            },
            "Customer Information",
            "Edit Customer...",
            {{CustomerCmd::NewInvoice, "Invoice"},
             {CustomerCmd::NewSalesReceipt, "Sales Receipt"},
             {CustomerCmd::NewStatementCharge, "Statement Charge"},
             {CustomerCmd::NewPayment, "Receive Payment"},
             {CustomerCmd::NewCreditMemo, "Credit Memo"},
             {CustomerCmd::NewEstimate, "Estimate"}}};
}

} // namespace

// ---- Opening ---------------------------------------------------------------------------------------------

CustomerCenterWindowController*
CustomerCenterWindowController::showCustomerCenterWithSelection(qint16 itemID, bool listOnly) {
    // The cast holds because the window found and the window made are both of this class.
    return static_cast<CustomerCenterWindowController*>(showWithSelection(
        findCenter(), itemID, listOnly, [listOnly] { return new CustomerCenterWindowController(listOnly); }));
}

CustomerCenterWindowController* CustomerCenterWindowController::showCustomerCenter() {
    return showCustomerCenterWithSelection(0, false);
}

CustomerCenterWindowController* CustomerCenterWindowController::showCustomerList() {
    return showCustomerCenterWithSelection(0, true);
}

CustomerCenterWindowController* CustomerCenterWindowController::showCustomerCenterWithSyncHelp() {
    CustomerCenterWindowController* w = showCustomerCenter();
    // m_syncHelp is a QPointer and clears itself when the sheet is deleted. A second call while
    // the sheet is up therefore returns the window without stacking another sheet, and a call
    // after it was dismissed makes a new one.
    if (!w || w->m_syncHelp)
        return w;
    auto* sheet = new QDialog(w->widget());
    sheet->setObjectName(QStringLiteral("contactSyncSheet"));
    // Both accept and reject end the dialog, and with this attribute that also deletes it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(loc("Address Book Sync"));
    auto* layout = new QVBoxLayout(sheet);
    auto* text = new QLabel(loc("syncHelpText"), sheet);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* ok = new QPushButton(loc("OK"), sheet);
    ok->setObjectName(QStringLiteral("dismissSyncHelp"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, sheet, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    w->m_syncHelp = sheet;
    // The sheet belongs to the window: it goes when the window closes, with the company or alone.
    connect(w, &TFWindowController::windowWillClose, sheet, &QDialog::reject);
    // Returns at once, unlike exec, so the caller gets the window while the sheet is still
    // showing.
    sheet->open();
    return w;
}

// The flag matters because installCenter adds a desktop-saving observer that is not removed again:
// a second run would store the window twice.
void CustomerCenterWindowController::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    objects::SetContactsSyncHelpOpener([] { showCustomerCenterWithSyncHelp(); });
    // The finder is passed as a function since no window need exist yet; it is asked at each
    // saving of the desktop.
    installCenter(customerKind(), QStringLiteral("customerCenter:"), 1, [] { return findCenter(); });
}

CustomerCenterWindowController::CustomerCenterWindowController(bool listOnly)
    : NameCenterWindowController(customerKind(), listOnly, QStringLiteral("CustomerCenter"),
                                 BuildCustomerCenterFilterContent().transactionFilterContent,
                                 paneColumnIDs()) {}

std::unique_ptr<ListWindowLogic> CustomerCenterWindowController::makeLogic(ListWindowContext context,
                                                                           ListWindowView& view) {
    // The defaults come first, as addWindowHooks then sets the card and shape hooks on top of
    // them. customerLogic() casts without a check, so the object made here must be a
    // CustomerCenterLogic.
    CustomerCenterHooks hooks = DefaultCustomerCenterHooks();
    addWindowHooks(hooks);
    return std::make_unique<CustomerCenterLogic>(std::move(context), view, std::move(hooks));
}

// ---- The list --------------------------------------------------------------------------------------------

std::vector<ListColumn> CustomerCenterWindowController::columns() const {
    // The identifier serves both as the key for cellText and as the title, except that JobStatus
    // is titled "Job Status". Roles other than the display text get an empty value, which leaves
    // them to the view's defaults.
    auto text = [this](const char* id, int width) {
        const QString column = QString::fromLatin1(id);
        return ListColumn{loc(id == QLatin1String("JobStatus") ? "Job Status" : id),
                          column,
                          {},
                          [this, column](const EdListItem& entry, int role) -> QVariant {
                              return role == Qt::DisplayRole
                                         ? QVariant(customerLogic().cellText(entry, column))
                                         : QVariant();
                          },
                          width};
    };
    // A cell that shows its picture carries the tool tip, when the column has one.
    auto icon = [this](const char* id, const QIcon& picture, const QIcon& header, const char* tip) {
        // The cell's text only decides whether the picture shows: an empty text gives a blank cell
        // without a tool tip. A column with a header picture gets no title, so Sync shows its icon
        // in the header while Notes shows its word.
        const QString column = QString::fromLatin1(id);
        const QString toolTip = tip ? loc(tip) : QString();
        return ListColumn{header.isNull() ? loc(id) : QString(), column, header,
                          [this, column, &picture, toolTip](const EdListItem& entry, int role) -> QVariant {
                              if (customerLogic().cellText(entry, column).isEmpty())
                                  return QVariant();
                              if (role == Qt::DecorationRole)
                                  return QVariant(picture);
                              if (role == Qt::ToolTipRole && !toolTip.isEmpty())
                                  return QVariant(toolTip);
                              return QVariant();
                          },
                          28};
    };
    // The order must match the Column enum.
    return {text("Name", 170), text("Balance", 90), icon("Notes", notesIcon(), QIcon(), nullptr),
            text("JobStatus", 80), icon("Sync", syncIcon(), syncIcon(), "Synced with Address Book")};
}

std::vector<std::pair<int, QString>> CustomerCenterWindowController::ownCommands() const {
    return {{CustomerCmd::AddJob, loc("Add Job")},
            {CustomerCmd::NotePad, loc("Note Pad")},
            {CustomerCmd::UseRegister, loc("Use Register")},
            {CustomerCmd::OpenBalanceReport, loc("Open Balance Report")},
            {CustomerCmd::ToggleSync, loc("Sync Customer(s) With Address Book")},
            {CustomerCmd::ToggleListOnly, customerLogic().listToggleTitle()}};
}

void CustomerCenterWindowController::hideSecondaryListColumns(bool hide) {
    if (!outline())
        return;
    // Notes and job status follow the shape, but the sync column ignores it and depends on the
    // hook alone. With hide true and syncing on, name, balance and sync remain; with syncing off
    // or no hook set, only name and balance.
    outline()->setColumnHidden(NotesColumn, hide);
    outline()->setColumnHidden(JobStatusColumn, hide);
    const auto& hooks = customerLogic().hooks();
    outline()->setColumnHidden(SyncColumn, !(hooks.syncOn && hooks.syncOn()));
}

// ---- The right pane --------------------------------------------------------------------------------------

void CustomerCenterWindowController::refreshDetail() {
    // Rebuilds the whole view from the logic's selection, so it can be called at any time once
    // makeDetailView has made the labels.
    const CustomerCenterLogic& l = customerLogic();
    detailHeader()->setText(l.detailHeader());
    detailEditButton()->setText(l.detailEditTitle());
    // Editing needs exactly one entry, while the text below describes the first of several. With
    // three selected, the first one's details show and the button is disabled.
    detailEditButton()->setEnabled(l.selectedItems().size() == 1);
    QStringList lines;
    if (!l.selectedItems().empty()) {
        const EdListItemPtr& e = l.selectedItems().front();
        lines << e->pathName();
        // An entry whose object is not a Name still gets its path and balance, just no address,
        // phone or e-mail.
        if (const auto* n = dynamic_cast<const Name*>(e->getEdListItemPtr())) {
            for (const QString& a : n->addr)
                if (!a.trimmed().isEmpty())
                    lines << a.trimmed();
            if (!n->tel1.isEmpty())
                lines << loc("Phone") + QStringLiteral(": ") + n->tel1;
            if (!n->email.isEmpty())
                lines << loc("Email") +
                             QStringLiteral(": <a href=\"email:%1\">%1</a>").arg(n->email.toHtmlEscaped());
        }
        // Taken from the same cellText as the list's column, so the two show the same figure.
        lines << loc("Balance") + QStringLiteral(": ") + l.cellText(*e, QStringLiteral("Balance"));
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].contains(QLatin1String("<a href")))
            lines[i] = lines[i].toHtmlEscaped();
    // With nothing selected there are no lines, and this clears the label.
    detailText()->setText(lines.join(QStringLiteral("<br>")));
}

// ---- Notices ---------------------------------------------------------------------------------------------

void CustomerCenterWindowController::observe() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The base method starts the pane's own watching of its lines; leaving the call out would
    // leave the transactions stale.
    NameCenterWindowController::observe();
    // Runs for a change to any object, not just the selected entry, and simply rebuilds the text.
    // A closed window may still be registered, hence the test.
    addObserver(center.addObserver(NOTIFY_OBJMGRITEMMUTATED, [this](const TFNotice&) {
        if (!isClosed())
            refreshDetail();
    }));
    // The date ranges move on with the first fiscal month.
    addObserver(center.addObserver(NOTIFY_PREFSCHANGED, [this](const TFNotice&) {
        // Goes through selectionDidChange because the transactions must be fetched again too,
        // which refreshDetail alone would not do.
        if (!isClosed())
            selectionDidChange();
    }));
}

// ---- Commands --------------------------------------------------------------------------------------------

void CustomerCenterWindowController::doubleClickTransaction(int row) {
    m_paneView->doubleClickTransaction(row);
}

} // namespace centers
