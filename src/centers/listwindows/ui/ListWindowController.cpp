/*
 * Joins a list's logic to its Qt window. build() makes the logic, the model and the controls,
 * connects them and restores the saved columns. What the user does goes from the view to the
 * logic, which answers through calls such as beginRearrange(), endRearrange(), showSelection() and
 * expansionChanged(). Those calls change the same view whose signals feed the logic, so m_syncing
 * is raised meanwhile and the handlers pass such signals over. m_viewExpanded holds what the view
 * has open, to be compared with what the logic wants open. Menu actions the list doesn't take go
 * on to the document's target.
 */
#include "centers/listwindows/ui/ListWindowController.h"
#include "core/ui/ViewExtensions.h"

#include "app/base/MenuModel.h"
#include "app/base/UndoRouting.h"
#include "app/document/DocActions.h"
#include "centers/listwindows/ListWindowCompany.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotifyNames.h"
#include "kit/CompanyWindowArea.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Menu items of the action menu: a numbered command, a list action or one of the window's own.
constexpr char kTagProperty[] = "tfListCommand";
constexpr char kActionProperty[] = "tfListAction";
constexpr char kOwnProperty[] = "tfListOwn";
// The item's own title, kept because validation may show another one while the menu is open.
constexpr char kTitleProperty[] = "tfListTitle";
// Starts at 1 because the property reads as 0 on an item that doesn't have it.
enum class Own { FlatView = 1 };

// The window itself: the key window's target of the main menu's items.
class ListWindowWidget : public QWidget, public ActionTarget {
public:
    // Set by the controller's constructor and cleared in its destructor. The widget can still
    // receive calls after that, so each method tests the pointer first.
    ListWindowController* controller = nullptr;
    bool respondsToAction(const QString& action) const override {
        return controller && controller->respondsToAction(action);
    }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        return controller && controller->performAction(action, sender);
    }
    int8_t validateItem(TFMenuItem& item) override { return controller ? controller->validateItem(item) : 0; }
};

// The entry a manager's notice carries, kept alive by the notice's holder.
EdListItemPtr noticeEntry(const TFNotice& notice) {
    // The pointer shares the holder's ownership while pointing at the entry; a notice without an
    // entry gives null.
    auto* raw = notice.object.pointerAs<EdListItem>();
    return raw ? EdListItemPtr(notice.object.holder(), raw) : nullptr;
}

// The outline, able to put off its row layout: many rows expanded at once are laid out once, not each time.
class ListOutlineView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Qt keeps this call and sizeHintForColumn() protected; the subclass opens both to the
    // controller.
    void deferLayout() { scheduleDelayedItemsLayout(); }
    using QTreeView::sizeHintForColumn;
};

// Above this many rows to expand, the layout waits until all are expanded.
constexpr size_t kDeferredLayoutExpansions = 16;

// A notice that names no source counts as local.
bool noticeIsLocal(const TFNotice& notice) {
    const QString source = notice.value(u"source").text();
    return source.isEmpty() || source == kNotificationSourceLocal;
}

} // namespace

// Only the bare widget and the engine exist after this; m_logic is null until build(). The virtual
// methods build() uses would not reach a subclass from here, so the call is left to later code.
ListWindowController::ListWindowController(int16_t listId, objects::ProxyClass cls, const QString& nibName,
                                           std::unique_ptr<ListWindowEngine> engine)
    : TFRegisteredWindowController(std::make_unique<ListWindowWidget>(), nibName), m_listId(listId),
      m_class(cls), m_engine(engine ? std::move(engine) : std::make_unique<EdListWindowEngine>(listId)) {
    static_cast<ListWindowWidget*>(widget())->controller = this;
}

// Whatever could call back is cut off first: the observers, which capture this, then the widget's
// pointer to the controller.
ListWindowController::~ListWindowController() {
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    if (auto* w = static_cast<ListWindowWidget*>(widget()))
        w->controller = nullptr;
    // The view goes with the window; it must not outlive its model.
    if (m_outline)
        m_outline->setModel(nullptr);
}

// Null for no window and for any window that is not a list window, so callers can pass whatever is
// active.
ListWindowController* ListWindowController::forWindow(const QWidget* window) {
    const auto* w = window ? dynamic_cast<const ListWindowWidget*>(OwnWindowOf(window)) : nullptr;
    return w ? w->controller : nullptr;
}

void ListWindowController::installUndoRouting() {
    // The active window is looked up at each request, so one source serves all list windows. It
    // gives null while another kind of window is in front.
    SetKeyWindowUndoManagerSource([]() -> UndoManager* {
        ListWindowController* c = forWindow(QApplication::activeWindow());
        return c && c->m_logic ? &c->m_logic->undoManager() : nullptr;
    });
}

ListWindowContext ListWindowController::makeContext(ListWindowEngine* engine) {
    return MakeListWindowContext(m_class, engine);
}

std::vector<ListColumn> ListWindowController::columns() const {
    // A single column with an empty key, which the sorting code takes as the name column.
    return {{m_logic ? m_logic->displayedObjectMenuNamePlural() : QString(), QString()}};
}

void ListWindowController::rowActivated(ObjectFilterProxy* node) {
    if (!node || !node->representedObject())
        return;
    // A wider selection is replaced by the one row, so Edit works on the row that was
    // double-clicked.
    m_logic->setSelectedItems({node->representedObject()});
    m_logic->updateSelection();
    m_logic->handleMenuCommand(ListCmd::Edit);
}

// ---- Building ------------------------------------------------------------------------------------------

void ListWindowController::build() {
    // A second call does nothing; otherwise controls and observers would be made twice.
    if (m_built)
        return;
    m_built = true;
    // The static initialiser runs once for the whole program, however many list windows are built.
    static const bool routed = [] {
        installUndoRouting();
        return true;
    }();
    (void)routed;
    // Each step needs the one before: the default columns() and the model read the logic, the
    // outline needs the model, and awake() comes after the controls because the logic shows its
    // rows and selection through them.
    m_logic = makeLogic(makeContext(m_engine.get()), *this);
    m_model = std::make_unique<ListOutlineModel>(*m_logic, columns());
    buildControls();
    m_logic->awake();
    // Widths the user saved win; columns are fitted to their cells only when no header state could
    // be restored.
    if (!restoreOutlineState())
        fitColumnsToCells();
    observeNotices();
    // The state is saved first, as it reads the expanded rows and settings keys from the logic
    // before that is told to close.
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        saveOutlineState();
        m_logic->windowWillClose();
    });
    setFrameAutosaveName(m_logic->layoutName());
}

// The caller adds its own widgets to the returned vertical layout, where they land below the
// search row.
ListSearchRow AddListSearchRow(QWidget* window) {
    ListSearchRow row;
    row.layout = new QVBoxLayout(window);
    row.layout->setContentsMargins(0, 0, 0, 0);
    row.layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 6, 8, 6);
    row.search = new QLineEdit(window);
    row.search->setObjectName(QStringLiteral("searchField"));
    row.search->setPlaceholderText(loc("Search"));
    row.search->setClearButtonEnabled(true);
    row.filter = new QComboBox(window);
    row.filter->setObjectName(QStringLiteral("viewFilter"));
    top->addWidget(row.search, 1);
    top->addWidget(row.filter);
    row.layout->addLayout(top);
    return row;
}

void ListWindowController::buildControls() {
    QWidget* window = widget();
    window->setWindowTitle(m_logic->windowTitle());
    window->setMinimumSize(minimumWindowSize());
    const ListSearchRow row = AddListSearchRow(window);
    QVBoxLayout* layout = row.layout;
    m_search = row.search;
    m_filter = row.filter;

    m_outline = new ListOutlineView(window);
    m_outline->setObjectName(QStringLiteral("outline"));
    // Setting the model also makes the view's selection model, so the selection signal can be
    // connected only after this.
    m_outline->setModel(m_model.get());
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view then takes one row's height for all rows and need not measure each, which holds
    // only while the rows are equally high.
    m_outline->setUniformRowHeights(true);
    m_outline->setDragEnabled(true);
    m_outline->setAcceptDrops(true);
    m_outline->setDropIndicatorShown(true);
    m_outline->setDragDropMode(QAbstractItemView::InternalMove);
    m_outline->setDefaultDropAction(Qt::MoveAction);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    m_outline->header()->setSectionsClickable(true);
    m_outline->header()->setStretchLastSection(true);
    m_outline->header()->setSortIndicatorShown(false);
    // The widths a list asks for; a saved header state replaces them.
    const std::vector<ListColumn> widths = columns();
    // A width of 0 or less leaves the section at its default size.
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i].width > 0)
            m_outline->header()->resizeSection(int(i), widths[i].width);
    layout->addWidget(m_outline, 1);

    // The bottom bar: 38 points high, the action menu first.
    auto* bar = new QWidget(window);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setFixedHeight(38);
    m_bottomBar = new QHBoxLayout(bar);
    m_bottomBar->setContentsMargins(8, 4, 8, 4);
    m_actionButton = new QToolButton(bar);
    m_actionButton->setObjectName(QStringLiteral("actionButton"));
    m_actionButton->setText(loc("Actions"));
    m_actionButton->setPopupMode(QToolButton::InstantPopup);
    m_actionMenu = new QMenu(m_actionButton);
    fillActionMenu(m_actionMenu);
    m_actionButton->setMenu(m_actionMenu);
    m_bottomBar->addWidget(m_actionButton);
    // The stretch pushes everything before it to the left; a subclass that inserts its buttons at
    // index 1 gets them beside the action menu.
    m_bottomBar->addStretch(1);
    layout->addWidget(bar);

    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_logic->setSearchString(text); });
    // Clearing the combo box reports index -1, and refilling it reports indexes nobody chose;
    // neither may reach the logic as a view selection.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_syncing && index >= 0)
            m_logic->setViewSelection(unsigned(index));
    });
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { userSelectionChanged(); });
    // The view's state is recorded whoever opened the row, but the logic is told only when the
    // user did it. Otherwise expansionChanged() would hand the logic's own wishes back to it.
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_viewExpanded.insert(m_model->nodeForIndex(index));
        if (!m_syncing)
            m_logic->setExpanded(m_model->nodeForIndex(index), true);
    });
    connect(m_outline, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        m_viewExpanded.remove(m_model->nodeForIndex(index));
        if (!m_syncing)
            m_logic->setExpanded(m_model->nodeForIndex(index), false);
    });
    connect(m_outline, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            rowActivated(m_model->nodeForIndex(index));
    });
    connect(m_outline, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { contextMenuAt(pos); });
    connect(m_outline->header(), &QHeaderView::sectionClicked, this, [this](int c) { headerClicked(c); });

    // The window's own keys, whatever has the focus inside it.
    auto shortcut = [this, window](const QKeySequence& keys, std::function<void()> run) {
        auto* a = new QAction(window);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(run));
        window->addAction(a);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        if (m_logic->commandIsAllowed(11))
            m_logic->undoManager().undo();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { m_logic->undoManager().redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { m_logic->handleMenuCommand(ListCmd::New); });
    // A key press does not pass through a menu that could show the command disabled, so Edit and
    // Delete are validated on the spot.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        if (m_logic->validateCommand(ListCmd::Edit).enabled)
            m_logic->handleMenuCommand(ListCmd::Edit);
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        if (m_logic->validateCommand(ListCmd::Delete).enabled)
            m_logic->handleMenuCommand(ListCmd::Delete);
    });
    // At least 360 by 420, and no smaller than the list's minimum: a minimum of 500 by 300 opens
    // at 500 by 420.
    window->resize(std::max(minimumWindowSize().width(), 360), std::max(minimumWindowSize().height(), 420));
    // The rows take the keys first; the search field is a click away.
    m_outline->setFocus();
}

// Fills both the lasting menu of the action button and each new context menu. What an item does is
// kept in its properties, so validation and triggering need no pointers to particular items.
void ListWindowController::fillActionMenu(QMenu* menu) {
    auto commandTitled = [&](int tag, const QString& title) {
        QAction* a = menu->addAction(title);
        a->setProperty(kTagProperty, tag);
        a->setProperty(kTitleProperty, a->text());
        a->setObjectName(QStringLiteral("command%1").arg(tag));
        connect(a, &QAction::triggered, this, [this, a] { triggerItem(a); });
    };
    auto command = [&](int tag, const char* title) { commandTitled(tag, loc(title)); };
    auto action = [&](ListAction act, const char* title, const char* name) {
        QAction* a = menu->addAction(loc(title));
        a->setProperty(kActionProperty, int(act));
        a->setProperty(kTitleProperty, a->text());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, a] { triggerItem(a); });
    };
    command(ListCmd::New, "New");
    command(ListCmd::Edit, "Edit");
    command(ListCmd::Delete, "Delete");
    command(ListCmd::MakeActiveInactive, "Make Inactive");
    action(ListAction::Use, "Use", "use");
    action(ListAction::Copy, "Copy", "copy");
    // The window's own commands are tagged like the others and so pass through the same validation
    // and the same trigger.
    for (const auto& [tag, title] : ownCommands())
        commandTitled(tag, title);
    menu->addSeparator();
    command(ListCmd::Resort, "Re-sort List");
    QAction* flat = menu->addAction(loc("Flat View"));
    flat->setCheckable(true);
    flat->setProperty(kOwnProperty, int(Own::FlatView));
    flat->setProperty(kTitleProperty, flat->text());
    flat->setObjectName(QStringLiteral("flatView"));
    connect(flat, &QAction::triggered, this, [this, flat] { triggerItem(flat); });
    action(ListAction::ExpandAll, "Expand All", "expandAll");
    action(ListAction::CollapseAll, "Collapse All", "collapseAll");
    menu->addSeparator();
    action(ListAction::Print, "Print List...", "print");
    command(ListCmd::EmailAsPDF, "Email as PDF...");
    command(ListCmd::SaveAsText, "Save as Text...");
    command(ListCmd::QuickReport, "QuickReport");
    // The logic must know that the menu is open before the items are validated, because changed
    // titles are shown only while menuIsOpen() holds.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        m_logic->menuWillOpen();
        validateActionMenu(menu);
    });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        m_logic->menuDidClose();
        // Titles go back to their own once the menu is closed.
        for (QAction* a : menu->actions())
            if (a->property(kTitleProperty).isValid())
                a->setText(a->property(kTitleProperty).toString());
    });
}

ListItemValidation ListWindowController::validateCommandItem(QAction*, int tag) const {
    return m_logic->validateCommand(tag);
}

void ListWindowController::validateActionMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        ListItemValidation v;
        if (a->property(kTagProperty).isValid()) {
            v = validateCommandItem(a, a->property(kTagProperty).toInt());
        } else if (a->property(kActionProperty).isValid()) {
            v = m_logic->validateAction(ListAction(a->property(kActionProperty).toInt()));
        } else if (a->property(kOwnProperty).toInt() == int(Own::FlatView)) {
            // A list that is always flat has nothing to switch, so the item is disabled there;
            // elsewhere its tick mirrors the present mode.
            v.enabled = !m_logic->isFlatList();
            a->setChecked(m_logic->flatMode());
        }
        a->setEnabled(v.enabled);
        a->setVisible(!v.hidden);
        const QString own = a->property(kTitleProperty).toString();
        // Without a title from the logic, or with the menu closed, the item takes its own title
        // back, so an earlier one can't linger.
        a->setText(v.title && m_logic->menuIsOpen() ? *v.title : own);
    }
}

void ListWindowController::triggerItem(QAction* a) {
    if (a->property(kTagProperty).isValid()) {
        const int tag = a->property(kTagProperty).toInt();
        // Checked again at the click, since the item's enabled state dates from when the menu
        // opened.
        if (m_logic->validateCommand(tag).enabled)
            m_logic->handleMenuCommand(tag);
    } else if (a->property(kActionProperty).isValid()) {
        m_logic->performAction(ListAction(a->property(kActionProperty).toInt()));
    } else if (a->property(kOwnProperty).toInt() == int(Own::FlatView)) {
        if (!m_logic->isFlatList())
            m_logic->setFlatMode(!m_logic->flatMode());
    }
}

QMenu* ListWindowController::contextMenuAt(const QPoint& viewportPos, bool exec) {
    const QModelIndex index = m_outline->indexAt(viewportPos);
    // A click on the empty area below the rows names no row to the logic, and the menu still
    // opens.
    if (index.isValid())
        m_logic->contextMenuOpenedOnRow(m_model->nodeForIndex(index));
    auto* menu = new QMenu(widget());
    // The menu deletes itself when it closes, so a pointer returned after popup() is good only
    // until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillActionMenu(menu);
    // Without exec the menu is never shown and its show signal never fires, so the same steps are
    // made by hand. The caller gets the items validated, with the titles they would have on
    // screen.
    if (!exec) {
        m_logic->menuWillOpen();
        validateActionMenu(menu);
        m_logic->menuDidClose();
        return menu;
    }
    // popup() returns at once and does not wait for a choice.
    menu->popup(m_outline->viewport()->mapToGlobal(viewportPos));
    return menu;
}

// ---- Sorting -------------------------------------------------------------------------------------------

void ListWindowController::headerClicked(int column) {
    // Guards the index against a section that has no column behind it.
    const std::vector<ListColumn> cols = columns();
    if (column < 0 || size_t(column) >= cols.size())
        return;
    const bool nameColumn = cols[size_t(column)].key.isEmpty();
    const QString key = nameColumn ? m_logic->hierarchicalNameKey() : cols[size_t(column)].key;
    const QList<store::SortDescriptor>& sort = m_logic->sorting().sortDescriptors();
    // Clicks on one header go through three states. The first finds another order and sorts
    // ascending, the second finds the column ascending and turns it to descending, and the third
    // finds it descending and returns to the manual order. A fourth starts again at ascending.
    const bool sortedByIt =
        !m_logic->manualSortModeSelected() && !sort.isEmpty() && sort.front().keyPath == key;
    if (sortedByIt && !sort.front().ascending) {
        m_logic->setManualSortModeSelected(true);
    } else {
        // sortedByIt is false on the first click, giving ascending, and true on the second, giving
        // descending. The name column also carries its own comparison; the others pass an empty
        // one.
        store::SortDescriptor d{key, !sortedByIt, nameColumn ? ListNameComparison() : QString()};
        m_logic->setManualSortModeSelected(false, d);
    }
    syncSortIndicator();
}

void ListWindowController::syncSortIndicator() {
    QHeaderView* header = m_outline->header();
    if (m_logic->manualSortModeSelected() || m_logic->sorting().sortDescriptors().isEmpty()) {
        header->setSortIndicatorShown(false);
        return;
    }
    // Only the first descriptor is shown, as the header has a single indicator.
    const store::SortDescriptor& d = m_logic->sorting().sortDescriptors().front();
    const std::vector<ListColumn> cols = columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        // The same substitution as in headerClicked(): an empty key stands for the name key, or
        // the name column would never match.
        const QString key = cols[i].key.isEmpty() ? m_logic->hierarchicalNameKey() : cols[i].key;
        if (key == d.keyPath) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(int(i), d.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
    }
    // The list is sorted by a key that has no column, so no arrow is shown.
    header->setSortIndicatorShown(false);
}

// ---- Saved state ---------------------------------------------------------------------------------------

void ListWindowController::saveOutlineState() {
    // The name is made with the company's identifier, so each company keeps its own columns and
    // open rows.
    const QString name =
        ListWindowSettings::autoSaveName(m_logic->settingsKeys(), m_logic->context().companyUUID);
    // A list that doesn't keep its open rows saves an empty list of them beside the header state.
    const QList<qint16> expanded =
        m_logic->autosavesExpandedRows() ? m_logic->expandedItemIDs() : QList<qint16>();
    ListWindowSettings::saveOutlineState(name, m_outline->header()->saveState(), expanded);
}

void ListWindowController::fitColumnsToCells() {
    const std::vector<ListColumn> asked = columns();
    QHeaderView* header = m_outline->header();
    for (size_t i = 0; i < asked.size() && int(i) < header->count(); ++i) {
        if (!asked[i].fitsCells || header->isSectionHidden(int(i)))
            continue;
        // The fit may widen a column but not narrow it: at 100 wide, contents of 140 give 140,
        // while contents of 60 are put back to 100.
        const int first = header->sectionSize(int(i));
        m_outline->resizeColumnToContents(int(i));
        if (header->sectionSize(int(i)) < first)
            header->resizeSection(int(i), first);
    }
}

void ListWindowController::widenToShowColumns() {
    QHeaderView* header = m_outline->header();
    // The last visible section is remembered because its size comes from stretching and not from
    // its contents. At 80 wide, with a title that asks for 60 and cells that ask for 130, it adds
    // another 130 - 80 = 50.
    int columns = 0, last = -1;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i)) {
            columns += header->sectionSize(i);
            last = i;
        }
    // The last column stretches to the edge; it keeps at least its width and asks for its title and cells.
    if (last >= 0)
        columns += std::max(0, std::max(header->sectionSizeHint(last),
                                        static_cast<ListOutlineView*>(m_outline)->sizeHintForColumn(last)) -
                                   header->sectionSize(last));
    // The outline fills the window's width: its frame and its vertical scroll bar beside the columns.
    int width = columns + 2 * m_outline->frameWidth() +
                m_outline->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_outline);
    // The window is not made wider than the company area has room for; an invalid size means there
    // is no such limit.
    if (const QSize room = CompanyWindowArea::windowRoom(); room.isValid())
        width = std::min(width, room.width());
    QWidget* window = widget();
    // A window that is already wide enough keeps its width.
    if (width > window->width())
        window->resize(width, window->height());
}

bool ListWindowController::restoreOutlineState() {
    const QString name =
        ListWindowSettings::autoSaveName(m_logic->settingsKeys(), m_logic->context().companyUUID);
    QByteArray header;
    QList<qint16> expanded;
    bool restored = false;
    if (ListWindowSettings::outlineState(name, header, expanded)) {
        // The header checks what it reads and refuses a state that does not fit.
        restored = m_outline->header()->restoreState(header);
        // Open rows are restored even when the header state was refused; the two don't depend on
        // each other.
        if (m_logic->autosavesExpandedRows() && !m_logic->searchFilterPredicate())
            m_logic->restoreExpandedItemIDs(expanded);
    }
    syncSortIndicator();
    // Adding items to an emptied combo box makes item 0 current. Without the guard that signal
    // would overwrite the logic's view selection before setCurrentIndex() reads it two lines on.
    ++m_syncing;
    m_filter->clear();
    m_filter->addItems(m_logic->viewFilterNames());
    m_filter->setCurrentIndex(int(m_logic->viewSelection()));
    --m_syncing;
    // Tells only whether the header was restored, which is what build() needs to decide on fitting
    // the columns.
    return restored;
}

// ---- Notices -------------------------------------------------------------------------------------------

void ListWindowController::observeNotices() {
    // Called late in build(), so a notice finds the logic and the outline in place. The tokens are
    // kept for the destructor.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(NOTIFY_OBJMGRITEMADDED, [this](const TFNotice& n) {
        m_logic->handleAddObject(noticeEntry(n), noticeIsLocal(n));
    }));
    m_observers.push_back(center.addObserver(NOTIFY_OBJMGRITEMDELETED, [this](const TFNotice& n) {
        m_logic->handleDeleteObject(noticeEntry(n), noticeIsLocal(n));
    }));
    m_observers.push_back(center.addObserver(NOTIFY_OBJMGRITEMMUTATED, [this](const TFNotice& n) {
        m_logic->handleMutateObject(noticeEntry(n));
    }));
    m_observers.push_back(center.addObserver(NOTIFY_EDLISTRESORTED, [this](const TFNotice& n) {
        intptr_t listId = 0;
        GetNotifyParms(n, &listId, nullptr);
        m_logic->handleListResort(int32_t(listId));
    }));
    m_observers.push_back(center.addObserver(NOTIFY_PASSWORDLEVELCHANGE,
                                             [this](const TFNotice&) { m_logic->passwordLevelDidChange(); }));
}

// ---- The main menu -------------------------------------------------------------------------------------

namespace {
// Edit > Copy of the main menu when no text field has the focus.
constexpr char kCopyAction[] = "copy:";
} // namespace

// Answers by name only. A menu command counts as taken here even if the logic then declines it,
// because performAction() passes it on.
bool ListWindowController::respondsToAction(const QString& action) const {
    return action == QLatin1String(kHandleMenuCommandAction) || action == QLatin1String(kCopyAction) ||
           (DocumentActionTarget() && DocumentActionTarget()->respondsToAction(action));
}

bool ListWindowController::performAction(const QString& action, TFMenuItem* sender) {
    // The tag comes from the sender, so a command without one can't be run here. When the logic
    // returns false the command goes on to the document.
    if (action == QLatin1String(kHandleMenuCommandAction) && sender && m_logic &&
        m_logic->handleMenuCommand(sender->tag()))
        return true;
    if (action == QLatin1String(kCopyAction) && m_logic) {
        // Copy ends here whether or not anything could be copied; the document isn't asked.
        m_logic->performAction(ListAction::Copy);
        return true;
    }
    // The next target after this window.
    ActionTarget* next = DocumentActionTarget();
    return next && next->respondsToAction(action) && next->performAction(action, sender);
}

int8_t ListWindowController::validateItem(TFMenuItem& item) {
    if (item.action() == QLatin1String(kCopyAction))
        return m_logic && m_logic->validateAction(ListAction::Copy).enabled ? 1 : 0;
    if (item.action() == QLatin1String(kHandleMenuCommandAction) && m_logic) {
        const ListItemValidation v = m_logic->validateCommand(item.tag());
        // passedOn says that the command isn't the list's, so the answer is left to the next
        // target. Otherwise a disabled result is final.
        if (!v.passedOn)
            return v.enabled ? 1 : 0;
    }
    ActionTarget* next = DocumentActionTarget();
    // Without a target that knows the action the item is disabled.
    return next && next->respondsToAction(item.action()) ? next->validateItem(item) : 0;
}

// ---- What the logic shows ------------------------------------------------------------------------------

bool ListWindowController::canPrintContents() const {
    return logic().validateAction(ListAction::Print).enabled;
}

void ListWindowController::printContents() {
    logic().printList();
}

void ListWindowController::beginRearrange() {
    // Raised here and lowered in endRearrange(), so the two must be called in pairs. Signals the
    // view sends while its rows are replaced are then not taken for the user's.
    ++m_syncing;
    m_model->beginRearrange();
}

void ListWindowController::endRearrange() {
    m_model->endRearrange();
    // The rebuilt outline shows nothing expanded; its nodes are new.
    m_viewExpanded.clear();
    // Lowered before expansionChanged(), which returns at once while the counter is above 0. In a
    // nested rearrangement only the outermost end opens the rows again.
    --m_syncing;
    // A flat outline has no branches to draw room for.
    m_outline->setRootIsDecorated(!m_logic->isFlatList() && !m_logic->flatMode());
    expansionChanged();
}

void ListWindowController::reloadNode(ObjectFilterProxy* node) {
    m_model->nodeChanged(node);
}

void ListWindowController::showSelection(const std::vector<ObjectFilterProxy*>& nodes) {
    // The logic may call before the controls are made.
    if (!m_outline)
        return;
    ++m_syncing;
    QItemSelection selection;
    for (ObjectFilterProxy* n : nodes) {
        const QModelIndex first = m_model->indexForNode(n, 0);
        // The range runs from the first to the last column, so the whole row is selected; a node
        // without a row is left out.
        if (first.isValid())
            selection.select(first, m_model->indexForNode(n, m_model->columnCount() - 1));
    }
    QItemSelectionModel* s = m_outline->selectionModel();
    // An empty list of nodes clears the selection.
    s->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!nodes.empty()) {
        const QModelIndex first = m_model->indexForNode(nodes.front(), 0);
        // NoUpdate moves the keyboard position to the first row without reducing a multiple
        // selection to it.
        s->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_outline->scrollTo(first);
    }
    --m_syncing;
    // Called here because userSelectionChanged() returned early while the counter was raised.
    selectionDidChange();
}

void ListWindowController::expansionChanged() {
    if (!m_outline || m_syncing > 0)
        return;
    // Opening and closing rows below sends the expanded and collapsed signals, which must not
    // return to the logic as the user's doing.
    ++m_syncing;
    // Only the expanded nodes are visited, not the whole tree: a selection change stays cheap.
    const std::vector<ObjectFilterProxy*> wanted = m_logic->expandedNodes();
    QSet<const ObjectFilterProxy*> keep;
    keep.reserve(qsizetype(wanted.size()));
    // With 10 rows open, 40 wanted is above 10 + 16 and the layout is put off; 26 wanted is not,
    // and each row is laid out as it opens.
    if (wanted.size() > size_t(m_viewExpanded.size()) + kDeferredLayoutExpansions)
        static_cast<ListOutlineView*>(m_outline)->deferLayout();
    for (ObjectFilterProxy* node : wanted) {
        keep.insert(node);
        // Rows already open are skipped. For the others the expanded signal adds the node to
        // m_viewExpanded, so nothing is inserted here.
        if (!m_viewExpanded.contains(node))
            m_outline->setExpanded(m_model->indexForNode(node, 0), true);
    }
    // A copy, because closing a row fires the collapsed handler, which removes the node from
    // m_viewExpanded in the middle of the loop.
    const QList<const ObjectFilterProxy*> shown(m_viewExpanded.cbegin(), m_viewExpanded.cend());
    for (const ObjectFilterProxy* node : shown)
        if (!keep.contains(node))
            m_outline->setExpanded(m_model->indexForNode(node, 0), false);
    --m_syncing;
}

bool ListWindowController::outlineIsFirstResponder() const {
    // Asks for the focus inside this window, which it remembers even while another window is
    // active.
    return m_outline && widget()->focusWidget() == m_outline;
}

void ListWindowController::showError(const QString& message) {
    TFStandardStopAlert alert(message);
    alert.SetSheetParent(widget());
    alert.DoDialog();
}

QObject* ListWindowController::windowObject() {
    return widget();
}

void ListWindowController::userSelectionChanged() {
    // The program is setting the selection, so the logic already has it.
    if (m_syncing > 0)
        return;
    QSet<const ObjectFilterProxy*> chosen;
    for (const QModelIndex& i : m_outline->selectionModel()->selectedRows(0))
        chosen.insert(m_model->nodeForIndex(i));
    // In the order of the rows.
    std::vector<ObjectFilterProxy*> nodes;
    // The selection model lists rows by how they were selected, so row 5 chosen before row 2 would
    // come first; walking the visible rows gives 2, 5.
    for (ObjectFilterProxy* n : m_logic->visibleRows())
        if (chosen.contains(n))
            nodes.push_back(n);
    m_logic->selectionProposed(nodes);
    selectionDidChange();
}

} // namespace centers
