/*
 * Lists a company's purchase orders in a searchable table, filtered by a remembered view, and
 * carries out commands on the selected rows. PoListCreateTxList gathers the orders for the view,
 * PoListRows turns them into rows for the typed search, and refetch copies those into the table
 * and restores the selection. Change notices only queue a reload, which runs once control is back
 * in the event loop. Menu commands are checked by validate before they run, and those not meant
 * for this list go on to the document's action target. While m_syncing is above zero, the
 * selection and view handlers ignore changes made by the code itself.
 */
#include "centers/listwindows/ui/POListWindow.h"

#include "app/base/MenuModel.h"
#include "app/document/AppObject.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ListWindowLogic.h"
#include "centers/listwindows/MemTxListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "purchases/PoList.h"

#include <QCborMap>
#include <QCborValue>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// These two properties keep an action's command tag and its own title on the QAction. The title
// must be kept apart because the text is replaced while the menu is open.
constexpr char kTagProperty[] = "tfPurchaseOrderCommand";
constexpr char kTitleProperty[] = "tfOwnTitle";
// Written into the archive and looked up when it is read back, so changing it makes desktops and
// toolbars saved earlier unreadable for this window.
constexpr char kStoredCommandClass[] = "PurchaseOrderListDisplayWindowStoredCommand";

// The window's widget answers the main menu's items while it is key.
class POListWidget : public QWidget, public ActionTarget {
public:
    // Null until the controller's constructor sets it; until then the widget answers no action and
    // validates items as 0.
    PurchaseOrderListWindowController* controller = nullptr;
    bool respondsToAction(const QString& action) const override {
        return controller && controller->respondsToAction(action);
    }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        return controller && controller->performAction(action, sender);
    }
    int8_t validateItem(TFMenuItem& item) override { return controller ? controller->validateItem(item) : 0; }
};

TFCompanyFileDoc* currentDoc() {
    return TFCompanyFileDoc::currentCompanyDoc();
}

} // namespace

PurchaseOrderListWindowController::PurchaseOrderListWindowController()
    : TFRegisteredWindowController(std::make_unique<POListWidget>(), QStringLiteral("PurchaseOrderList")) {
    static_cast<POListWidget*>(widget())->controller = this;
    // The filters must be in place before build(), which fills the view box from them.
    m_filters = PurchaseOrderViewFilters();
    build();
}

PurchaseOrderListWindowController::~PurchaseOrderListWindowController() {
    // The popup procedure is told of the closing while m_info and m_rows, which it can still
    // reach, exist.
    if (m_popup.proc)
        m_popup.proc(&m_popup, kPopupClosing, 0, 0);
    // The observers capture this controller, so none may outlive it.
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

void PurchaseOrderListWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Purchase Orders"));
    window->setMinimumSize(275, 300);
    window->resize(560, 420);
    const ListSearchRow row = AddListSearchRow(window);
    QVBoxLayout* layout = row.layout;
    m_search = row.search;
    m_view = row.filter;
    // Items are added in filter order, so the box's index is the view number that is saved for the
    // company and tested in rebuildList.
    for (const Filter& f : m_filters)
        m_view->addItem(f.name);

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({loc("Date"), loc("Number"), loc("Vendor"), loc("Amount")});
    m_table = new QTableView(window);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);
    // The list information points at this controller's own members, so they must stay at the same
    // address for as long as the popup is attached. The window, rows and popup are filled in
    // before the attach call receives them.
    m_info.window = window;
    m_info.rows = &m_rows;
    m_info.popup = &m_popup;
    AttachPurchaseOrderPopUp(m_popup, m_info);
    // The list tells of its changes while it is being changed: the rows follow once it is done.
    m_info.changed = [this](bool rebuild) {
        // A wish to rebuild is kept until the reload runs. If a change with false is followed by
        // one with true before then, a single reload runs and it rebuilds.
        m_rebuildQueued = m_rebuildQueued || rebuild;
        queueReload();
    };

    // The bottom bar is 38 points high, the action menu on it.
    auto* bottom = new QWidget(window);
    bottom->setFixedHeight(38);
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(8, 4, 8, 4);
    auto* actionButton = new QToolButton(bottom);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionButton->setText(loc("Actions"));
    actionButton->setPopupMode(QToolButton::InstantPopup);
    m_actions = new QMenu(actionButton);
    actionButton->setMenu(m_actions);
    bar->addWidget(actionButton);
    bar->addStretch(1);
    layout->addWidget(bottom);
    fillActionMenu();

    connect(m_search, &QLineEdit::textChanged, this, [this] { refetch(); });
    connect(m_view, &QComboBox::currentIndexChanged, this, [this](int i) { viewChosen(i); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // Editing by double-click goes through the popup procedure, which finds the row in
        // m_info.selected, and only when the Edit command is enabled.
        if (i.isValid() && validate(ListCmd::Edit).enabled)
            popupMessage(kPopupEditRow);
    });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right-click on an unselected row selects it alone first.
        const QModelIndex i = m_table->indexAt(at);
        if (i.isValid() && !m_table->selectionModel()->isRowSelected(i.row(), {}))
            m_table->selectRow(i.row());
        m_actions->popup(m_table->viewport()->mapToGlobal(at));
    });
    // Setting a model gives the table a new selection model, so this connection has to come after
    // setModel and would be lost if the model were replaced.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // These notices ask for a refetch only; the list of orders is not gathered again unless a
    // rebuild is already waiting.
    for (QStringView name :
         {NOTIFY_TARGETMGRITEMADDED, NOTIFY_TARGETMGRITEMDELETED, NOTIFY_TARGETMGRITEMMUTATED})
        // Names shown may have changed.
        m_observers.push_back(center.addObserver(name, [this](const TFNotice&) { queueReload(); }));
    m_observers.push_back(center.addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) {
        if (!isClosed())
            SaveWindowRestoreInfoWithStoredCommand(widget(), PurchaseOrderListDisplayWindowStoredCommand());
    }));

    // The guard keeps the first choice of view from being saved back and from building the list.
    // The explicit rebuildList below is needed anyway, because the box sends no signal when the
    // index is the one it already has.
    ++m_syncing;
    m_view->setCurrentIndex(
        int(PurchaseOrderViewSelection(currentDoc() ? currentDoc()->companyUUID() : QString())));
    --m_syncing;
    rebuildList();
    setFrameAutosaveName(QStringLiteral("PurchaseOrderList"));
}

void PurchaseOrderListWindowController::fillActionMenu() {
    auto add = [this](int tag, const char* title) {
        QAction* a = m_actions->addAction(loc(title));
        a->setProperty(kTagProperty, tag);
        a->setProperty(kTitleProperty, a->text());
        // The object name carries the tag, the same pattern by which retitleMainMenus finds items
        // in the main menus.
        a->setObjectName(QStringLiteral("command%1").arg(tag));
        connect(a, &QAction::triggered, this, [this, tag] {
            // Checked again at the click, since the enabled state dates from the last time the
            // menu was opened or closed.
            if (validate(tag).enabled)
                handleMenuCommand(tag);
        });
    };
    add(ListCmd::New, "New");
    add(ListCmd::Edit, "Edit");
    add(ListCmd::Delete, "Delete");
    m_actions->addSeparator();
    add(kPurchaseOrderPrintCommand, "Print List...");
    add(ListCmd::EmailAsPDF, "Email as PDF...");
    add(ListCmd::SaveAsText, "Save as Text...");
    // Opening sets the enabled states and the list's titles; hiding puts the items' own titles
    // back.
    connect(m_actions, &QMenu::aboutToShow, this, [this] { validateActionMenu(true); });
    connect(m_actions, &QMenu::aboutToHide, this, [this] { validateActionMenu(false); });
}

void PurchaseOrderListWindowController::validateActionMenu(bool menuOpen) {
    for (QAction* a : m_actions->actions()) {
        // Separators carry no tag and are left alone.
        if (!a->property(kTagProperty).isValid())
            continue;
        const PurchaseOrderValidation v = validate(a->property(kTagProperty).toInt());
        a->setEnabled(v.enabled);
        // Titles name the purchase-order list only while the menu is open; then the own title is back.
        a->setText(menuOpen && v.title ? *v.title : a->property(kTitleProperty).toString());
    }
}

PurchaseOrderValidation PurchaseOrderListWindowController::validate(int tag) const {
    // The purchase-order rules decide first, from the tag, the number of selected rows and the
    // user's right to see orders. The services below can only take the enabled state away, never
    // grant it; title and passedOn stay as the rules set them.
    PurchaseOrderValidation v =
        ValidatePurchaseOrderCommand(tag, selectedRows().size(), PurchaseOrdersViewable());
    // Without the program's list printing and outputs there is nothing to print or save with.
    const ListWindowServices& services = RegisteredListWindowServices();
    if (tag == kPurchaseOrderPrintCommand)
        v.enabled = v.enabled && services.print;
    else if (tag == ListCmd::EmailAsPDF)
        v.enabled = v.enabled && services.output && services.output->offersEmail();
    else if (tag == ListCmd::SaveAsText)
        v.enabled = v.enabled && services.output;
    return v;
}

void PurchaseOrderListWindowController::output(int tag) {
    const ListWindowServices& services = RegisteredListWindowServices();
    const QString title = loc("Purchase Order List");
    // Printing and both outputs read the rows through the popup, so it is prepared first. The
    // count is that of m_rows, so a typed search or a chosen view narrows what is printed, mailed
    // or saved.
    PreparePurchaseOrderPopUp(m_popup, m_info);
    if (tag == kPurchaseOrderPrintCommand && services.print)
        services.print->printList(m_popup, int32_t(m_rows.size()), title, title);
    else if (tag == ListCmd::EmailAsPDF && services.output)
        services.output->outputList(1, m_popup, int32_t(m_rows.size()), title, title);
    else if (tag == ListCmd::SaveAsText && services.output)
        services.output->outputList(2, m_popup, int32_t(m_rows.size()), title, title);
}

intptr_t PurchaseOrderListWindowController::popupMessage(int16_t message, intptr_t a, intptr_t b) {
    const QModelIndexList selected =
        m_table && m_table->selectionModel() ? m_table->selectionModel()->selectedRows() : QModelIndexList();
    // The selected row is brought up to date before every message, so the popup procedure never
    // works from an old index; -1 stands for no selection. With no procedure attached the answer
    // is 0.
    m_info.selected = selected.isEmpty() ? -1 : selected.front().row();
    return m_popup.proc ? m_popup.proc(&m_popup, message, a, b) : 0;
}

bool PurchaseOrderListWindowController::eventFilter(QObject* watched, QEvent* event) {
    // A user who may not see purchase orders gets the base handling, so Return and type-ahead do
    // nothing special.
    if (watched != m_table || event->type() != QEvent::KeyPress || !PurchaseOrdersViewable())
        return TFRegisteredWindowController::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        popupMessage(kPopupEditRow);
        return true;
    }
    const QString text = key->text();
    // Keys without a single character, such as the arrows, and combinations with Control or Alt
    // keep their usual meaning in the table. Shift is allowed, so capitals count as typing.
    if (text.size() != 1 || (key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
        return TFRegisteredWindowController::eventFilter(watched, event);
    // The key's time goes along, converted from milliseconds to ticks, so the procedure can relate
    // it to earlier keys. The answer is taken as a row number: with 10 rows, 0 to 9 selects that
    // row, while -1 or 10 leaves the selection alone. The key is used up either way.
    const intptr_t row = popupMessage(kPopupTypeAhead, intptr_t(text.front().unicode()),
                                      intptr_t(TicksOfMilliseconds(key->timestamp())));
    if (row >= 0 && row < intptr_t(m_rows.size()))
        m_table->selectRow(int(row));
    return true;
}

bool PurchaseOrderListWindowController::handleMenuCommand(int tag) {
    // The rows come in display order, so front() is the topmost selected one; Edit and Delete act
    // on that row alone. A known command returns true even when nothing was selected, because true
    // means the tag was recognized, not that something was done.
    const std::vector<PurchaseOrderRow> selected = selectedRows();
    switch (tag) {
    case ListCmd::New:
        NewPurchaseOrder();
        return true;
    case ListCmd::Edit:
        // Editing takes the record number of the line, deleting that of the master transaction;
        // the two are not interchangeable.
        if (!selected.empty())
            EditPurchaseOrder(selected.front().lineRecNum);
        return true;
    case ListCmd::Delete:
        // The rows are read again only when the deletion reports success.
        if (!selected.empty() && PoListDeleteTrans(selected.front().masterRecNum, widget()))
            refetch();
        return true;
    case ListCmd::EmailAsPDF:
    case ListCmd::SaveAsText:
    case kPurchaseOrderPrintCommand:
        if (validate(tag).enabled)
            output(tag);
        return true;
    case ListCmd::Resort:
        return true;
    default:
        return false;
    }
}

std::vector<PurchaseOrderRow> PurchaseOrderListWindowController::selectedRows() const {
    std::vector<PurchaseOrderRow> out;
    if (!m_table || !m_table->selectionModel())
        return out;
    // The table and m_rows are refilled one after the other, so an index that m_rows does not
    // reach is skipped.
    for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
        if (size_t(i.row()) < m_rows.size())
            out.push_back(m_rows[size_t(i.row())]);
    // Qt does not promise the selection in row order. If row 5 is clicked and row 2 added, it may
    // report 5 before 2; sorting by position in m_rows gives 2 and then 5, so the first element is
    // the topmost row.
    std::sort(out.begin(), out.end(), [this](const PurchaseOrderRow& a, const PurchaseOrderRow& b) {
        auto at = [this](const PurchaseOrderRow& r) {
            for (size_t i = 0; i < m_rows.size(); ++i)
                if (m_rows[i].lineRecNum == r.lineRecNum)
                    return i;
            return m_rows.size();
        };
        return at(a) < at(b);
    });
    return out;
}

void PurchaseOrderListWindowController::viewChosen(int index) {
    // Index -1 means the box has no choice. While m_syncing is set the code itself is moving the
    // box, so nothing is saved or rebuilt.
    if (m_syncing || index < 0)
        return;
    // The choice is kept under the company's UUID, so each company has its own view. With no
    // company open the list is still rebuilt, but nothing is remembered.
    if (TFCompanyFileDoc* doc = currentDoc())
        SetPurchaseOrderViewSelection(doc->companyUUID(), unsigned(index));
    rebuildList();
}

void PurchaseOrderListWindowController::queueReload() {
    // Many notices in a row lead to one reload: the first starts the timer and the rest find
    // m_reloadQueued set. A caller that needs a rebuild sets m_rebuildQueued before coming here,
    // so its wish counts even when this returns early.
    if (isClosed() || m_reloadQueued)
        return;
    m_reloadQueued = true;
    // Passing this as the timer's context drops the call if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a change reported during the reload queues another one
        // instead of being lost.
        m_reloadQueued = false;
        // The window may have been closed between queueing and running.
        if (isClosed())
            return;
        // The rebuild wish is taken and cleared in one step. A rebuild ends in refetch, so either
        // branch refreshes the rows.
        if (std::exchange(m_rebuildQueued, false))
            rebuildList();
        else
            refetch();
    });
}

void PurchaseOrderListWindowController::rebuildList() {
    // The All view lists received and closed orders too.
    m_info.includeReceived = std::max(0, m_view->currentIndex()) == 0;
    // Without the right to see orders, a list gathered earlier is dropped too, so that refetch
    // does not show it.
    if (PurchaseOrdersViewable())
        PoListCreateTxList(m_info);
    else
        m_info.txList.reset();
    refetch();
}

void PurchaseOrderListWindowController::selectionChanged() {
    if (m_syncing)
        return;
    // An empty selection is remembered only while no search is typed.
    const std::vector<PurchaseOrderRow> selected = selectedRows();
    // Choices are kept by line record number, not by row. Say order 41 is selected and a search is
    // then typed: the selection empties but 41 stays remembered, and it is selected again when the
    // search is cleared. Choosing a row during the search replaces it.
    if (!selected.empty() || m_search->text().isEmpty()) {
        m_lastSelected.clear();
        for (const PurchaseOrderRow& r : selected)
            m_lastSelected.push_back(r.lineRecNum);
    }
}

void PurchaseOrderListWindowController::refetch() {
    m_rows = PoListRows(m_info, m_search->text());
    // Emptying the model and clearing the selection both signal a selection change. Without the
    // guard selectionChanged would wipe m_lastSelected before the loop below reads it.
    ++m_syncing;
    m_model->setRowCount(0);
    for (const PurchaseOrderRow& r : m_rows) {
        // The cells follow the order of the header labels: date, number, vendor, amount. The model
        // takes ownership of the items when the row is appended.
        QList<QStandardItem*> cells{new QStandardItem(ListDateText(r.date)), new QStandardItem(r.document),
                                    new QStandardItem(r.vendor), new QStandardItem(r.amount)};
        cells.back()->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(cells);
    }
    // While a search is typed nothing is selected; without one the last choice comes back.
    m_table->clearSelection();
    if (m_search->text().isEmpty()) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (std::find(m_lastSelected.begin(), m_lastSelected.end(), m_rows[i].lineRecNum) !=
                m_lastSelected.end())
                m_table->selectionModel()->select(m_model->index(int(i), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndexList chosen = m_table->selectionModel()->selectedRows();
        if (!chosen.isEmpty())
            m_table->scrollTo(chosen.front());
    }
    // A user who may not see purchase orders has an inactive, empty list.
    m_table->setEnabled(PurchaseOrdersViewable());
    --m_syncing;
}

// ---- The main menu -------------------------------------------------------------------------------------

bool PurchaseOrderListWindowController::respondsToAction(const QString& action) const {
    // The menu command is always claimed here, even for tags that are passed on later; other
    // actions are claimed only if the document's target takes them.
    return action == QLatin1String(kHandleMenuCommandAction) ||
           (DocumentActionTarget() && DocumentActionTarget()->respondsToAction(action));
}

bool PurchaseOrderListWindowController::performAction(const QString& action, TFMenuItem* sender) {
    if (action == QLatin1String(kHandleMenuCommandAction) && sender) {
        const PurchaseOrderValidation v = validate(sender->tag());
        // A command that belongs to this list ends here even when it is disabled. Returning true
        // stops it from reaching the document's target, which might otherwise act on it.
        if (!v.passedOn) {
            if (v.enabled)
                handleMenuCommand(sender->tag());
            return true;
        }
    }
    // Reached by commands marked as passed on, by other actions and by a menu command without a
    // sender. The answer is false when there is no target or it does not know the action.
    ActionTarget* next = DocumentActionTarget();
    return next && next->respondsToAction(action) && next->performAction(action, sender);
}

int8_t PurchaseOrderListWindowController::validateItem(TFMenuItem& item) {
    // This follows the same split as performAction, so an item is enabled by the target that would
    // carry it out. An item that nobody claims gets 0.
    if (item.action() == QLatin1String(kHandleMenuCommandAction)) {
        const PurchaseOrderValidation v = validate(item.tag());
        if (!v.passedOn)
            return v.enabled ? 1 : 0;
    }
    ActionTarget* next = DocumentActionTarget();
    return next && next->respondsToAction(item.action()) ? next->validateItem(item) : 0;
}

// ---- Opening -------------------------------------------------------------------------------------------

PurchaseOrderListWindowController* PurchaseOrderListWindowController::showPurchaseOrderList() {
    TFCompanyFileDoc* doc = currentDoc();
    if (!doc)
        return nullptr;
    // An open list of this company is brought forward. One that is closed but not yet deleted is
    // passed over, and a new one is made.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* w = dynamic_cast<PurchaseOrderListWindowController*>(c); w && !w->isClosed()) {
            w->showWindow();
            return w;
        }
    auto* made = new PurchaseOrderListWindowController;
    // No owner keeps the new controller, so it is set to be released when its window closes.
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    // Once the window sits in the main window, the main menu's items name the list while they are open.
    QTimer::singleShot(0, made, [made] { made->trackMainMenuBar([made] { made->retitleMainMenus(); }); });
    return made;
}

void PurchaseOrderListWindowController::retitleMainMenus() {
    // The main menus are shared with other windows, so their titles change only while this list is
    // the key window.
    if (isClosed() || KeyGlueWindow() != widget())
        return;
    for (const QPointer<QMenu>& menu : trackedMenus()) {
        // A tracked menu may have been deleted since; its QPointer is then null.
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            for (int tag : {ListCmd::New, ListCmd::Edit, ListCmd::Delete}) {
                // Items are recognized by object name, not by their text, which is localized and
                // may already have been changed.
                if (action->objectName() != QStringLiteral("command%1").arg(tag))
                    continue;
                if (const PurchaseOrderValidation v = validate(tag); v.title)
                    updateMenuItem(action, *v.title);
            }
        }
    }
}

std::unique_ptr<StoredCommand> PurchaseOrderListWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<PurchaseOrderListDisplayWindowStoredCommand>();
}

QByteArray PurchaseOrderListDisplayWindowStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    // The class name is the only thing stored; it is what the reader registered in install checks
    // for.
    archive.insert(QStringLiteral("$class"), QString::fromLatin1(kStoredCommandClass));
    return archive.toCborValue().toCbor();
}

void PurchaseOrderListWindowController::install() {
    // Later calls do nothing, so the menu handler and the stored command class are registered once
    // per run.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("PoListShow"),
                                             [](int32_t) { showPurchaseOrderList(); });
    RegisterStoredCommandClass(QString::fromLatin1(kStoredCommandClass),
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class is refused with null instead of
                                   // being turned into this window's command.
                                   if (StoredArchiveClass(archive) != QLatin1String(kStoredCommandClass))
                                       return nullptr;
                                   return std::make_unique<PurchaseOrderListDisplayWindowStoredCommand>();
                               });
}

} // namespace centers
