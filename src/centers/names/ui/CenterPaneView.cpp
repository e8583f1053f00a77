/*
 * Builds the pane's widget and carries changes both ways between its controls and the
 * CenterTransactionPane behind them. makeWidget comes first, since the other steps use the
 * controls it creates; fillMenus then loads the stored choices and connects the menus. A menu
 * choice goes to the pane object, refresh has it work out the rows, and rowsChanged passes them to
 * the table model and the empty text. Two flags separate the code's own changes from the user's:
 * m_syncingMenus for the menus, m_restoringHeader for the table header.
 */
#include "centers/names/ui/CenterPaneView.h"

#include "app/document/AppDelegate.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateExt.h"
#include "transactions/engine/TransEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

TFCompanyFileDoc* currentDoc() {
    return TFCompanyFileDoc::currentCompanyDoc();
}

} // namespace

// The pane is held by reference here and in the model, so it must outlive this object. The model
// gets no QObject parent because the unique_ptr owns it.
CenterPaneView::CenterPaneView(CenterTransactionPane& pane, QStringList columnIDs, Selection selection,
                               QObject* parent)
    : QObject(parent), m_pane(pane),
      m_model(std::make_unique<CenterPaneTableModel>(pane, std::move(columnIDs))),
      m_selection(std::move(selection)) {}

CenterPaneView::~CenterPaneView() {
    // The observers' callbacks capture this, so they are taken off the center before the object
    // goes.
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    if (m_table)
        m_table->setModel(nullptr);
}

// The widget comes back without a parent; the caller places it.
QWidget* CenterPaneView::makeWidget(NewItems newItems) {
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("transactionPane"));
    // The pane runs to the divider: the add button at the foot stands 20 right of it.
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 9, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(9, 0, 9, 0);
    const auto menu = [pane](const char* name) {
        auto* box = new QComboBox(pane);
        box->setObjectName(QString::fromLatin1(name));
        // A menu is at most 250 wide.
        box->setMaximumWidth(kMenuContainerMaxWidth);
        // The box follows its items at each change, since the filter-by list is refilled for every
        // kind; the maximum above still caps it.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    m_showMenu = menu("showFilterMenu");
    m_filterByMenu = menu("filterByFilterMenu");
    m_dateMenu = menu("dateFilterMenu");
    m_addButton = new QToolButton(pane);
    m_addButton->setObjectName(QStringLiteral("addTransactionButton"));
    m_addButton->setText(loc("New Transactions"));
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    auto* add = new QMenu(m_addButton);
    // Copies for the lambdas below, which run long after newItems has gone.
    const auto enabled = newItems.enabled;
    const auto perform = newItems.perform;
    for (const auto& [tag, title] : newItems.items) {
        QAction* a = add->addAction(title);
        a->setData(tag);
        // tag names a part of the loop's item, so its value is copied into the lambda.
        connect(a, &QAction::triggered, this, [perform, tag = tag] {
            if (perform)
                perform(tag);
        });
    }
    // Asked anew each time the menu opens, with the tag kept in the action's data. Without an
    // enabled function the items are all disabled.
    connect(add, &QMenu::aboutToShow, this, [add, enabled] {
        for (QAction* a : add->actions())
            a->setEnabled(enabled && enabled(a->data().toInt()));
    });
    m_addButton->setMenu(add);
    bar->addWidget(new QLabel(loc("Show"), pane));
    bar->addWidget(m_showMenu);
    bar->addWidget(new QLabel(loc("Filter By"), pane));
    bar->addWidget(m_filterByMenu);
    bar->addWidget(new QLabel(loc("Date"), pane));
    bar->addWidget(m_dateMenu);
    bar->addStretch(1);
    layout->addLayout(bar);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(9, 0, 9, 0);
    m_table = new QTableView(pane);
    m_table->setObjectName(QStringLiteral("xactionTableView"));
    m_table->setModel(m_model.get());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A cell's text on one line: a wrapped one shows cut in a row one line high.
    m_table->setWordWrap(false);
    lines->addWidget(m_table, 1);
    m_noTransactions = new QLabel(pane);
    m_noTransactions->setObjectName(QStringLiteral("noTransactionTextField"));
    m_noTransactions->setWordWrap(true);
    m_noTransactions->setAlignment(Qt::AlignCenter);
    lines->addWidget(m_noTransactions);
    layout->addLayout(lines, 1);
    // The foot, as high as the list's bottom bar.
    auto* foot = new QWidget(pane);
    foot->setObjectName(QStringLiteral("transactionPaneFoot"));
    foot->setFixedHeight(38);
    auto* footLayout = new QHBoxLayout(foot);
    footLayout->setContentsMargins(20, 4, 9, 4);
    footLayout->addWidget(m_addButton);
    footLayout->addStretch(1);
    layout->addWidget(foot);
    // Column changes are kept while the table shows (not in the list shape), never while a kind's columns
    // are being put back.
    QHeaderView* header = m_table->horizontalHeader();
    const auto keep = [this] {
        if (!m_restoringHeader && m_table->isVisible())
            saveTableHeader();
    };
    connect(header, &QHeaderView::sectionResized, this, keep);
    connect(header, &QHeaderView::sectionMoved, this, keep);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { doubleClickTransaction(index.row()); });
    return pane;
}

// To be called once: a second call would append the show and date items again and connect each
// menu twice. The menus are connected last, so loading the stored choices is not taken for a
// choice by the user.
void CenterPaneView::fillMenus() {
    m_syncingMenus = true;
    m_pane.restoreSelection();
    for (const TransactionFilter* f : m_pane.showMenu())
        m_showMenu->addItem(f->name);
    for (const DateFilter& d : *m_pane.show().dateFilters)
        m_dateMenu->addItem(d.name);
    // Adding the first item already makes it current, so the stored indexes are set after the
    // items are in.
    m_showMenu->setCurrentIndex(m_pane.showIndex());
    m_dateMenu->setCurrentIndex(m_pane.dateIndex());
    m_syncingMenus = false;
    showChanged();
    connect(m_showMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied box reports index -1, which is no choice.
        if (m_syncingMenus || index < 0)
            return;
        // The outgoing kind's header is saved first: the key comes from the pane, and after
        // setShowIndex it belongs to the next kind.
        saveTableHeader();
        m_pane.setShowIndex(index);
        showChanged();
    });
    connect(m_filterByMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_syncingMenus || index < 0)
            return;
        m_pane.setFilterByIndex(index);
        refresh();
    });
    connect(m_dateMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_syncingMenus || index < 0)
            return;
        m_pane.setDateIndex(index);
        refresh();
    });
}

// Clearing and refilling the box changes its index several times. The flag keeps those steps from
// reaching the pane, whose own choice is put back at the end.
void CenterPaneView::fillFilterBy() {
    m_syncingMenus = true;
    const int filterBy = m_pane.filterByIndex();
    m_filterByMenu->clear();
    for (const Filter& f : m_pane.show().secondaryFilters)
        m_filterByMenu->addItem(f.name);
    m_filterByMenu->setCurrentIndex(filterBy);
    m_syncingMenus = false;
}

void CenterPaneView::showChanged() {
    fillFilterBy();
    // Held through refresh as well: it fits the columns, and those resizes would otherwise be
    // saved as the user's own widths.
    m_restoringHeader = true;
    m_model->showKindColumns(m_table);
    restoreTableHeader();
    refresh();
    m_restoringHeader = false;
}

// The kind is the same, so its columns and header stay as they are.
void CenterPaneView::filterItemsChanged() {
    fillFilterBy();
    refresh();
}

// The binary header state is kept as base64 text. fitColumns takes the presence of such a text as
// a sign that the widths are settled.
void CenterPaneView::saveTableHeader() {
    UserDefaults::standardUserDefaults().setObject(
        m_pane.headerStateKey(), QString::fromLatin1(m_table->horizontalHeader()->saveState().toBase64()));
}

void CenterPaneView::restoreTableHeader() {
    const QVariant saved = UserDefaults::standardUserDefaults().objectForKey(m_pane.headerStateKey());
    if (saved.typeId() == QMetaType::QString)
        m_table->horizontalHeader()->restoreState(QByteArray::fromBase64(saved.toString().toLatin1()));
    // The kind's columns, whatever the saved state says.
    m_model->showKindColumns(m_table);
}

void CenterPaneView::rowsChanged() {
    // The former value is put back at the end rather than false: inside showChanged the flag must
    // stay true until that method is done, while a plain refresh goes from false to true and back.
    const bool restoring = std::exchange(m_restoringHeader, true);
    m_model->reset();
    // Other lines: nothing of the last ones stays chosen.
    m_table->selectionModel()->reset();
    // Laid out now rather than by the view's timer, after a first paint: the new rows paint once.
    if (m_table->isVisible())
        m_table->doItemsLayout();
    fitColumns();
    m_restoringHeader = restoring;
    const bool empty = m_pane.rows().empty();
    m_noTransactions->setText(empty ? m_pane.emptyMessage() : QString());
    m_noTransactions->setVisible(empty);
}

// Until the user sizes the columns, each is as wide as its widest cell and never narrower than at first.
void CenterPaneView::fitColumns() {
    if (UserDefaults::standardUserDefaults().objectForKey(m_pane.headerStateKey()).typeId() ==
        QMetaType::QString)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // With a default width of 100, a column whose contents need 60 becomes 100 and one that
        // needs 140 stays at 140.
        m_table->resizeColumnToContents(c);
        if (header->sectionSize(c) < header->defaultSectionSize())
            header->resizeSection(c, header->defaultSectionSize());
    }
}

// Without an open document the pane gets a null manager, and without a selection function an empty
// list; the rows are worked out and shown all the same.
void CenterPaneView::refresh() {
    TFCompanyFileDoc* doc = currentDoc();
    m_pane.setSelection(doc ? doc->targetMgr().get() : nullptr,
                        m_selection ? m_selection() : std::vector<objects::EdListItemPtr>{});
    m_pane.refresh(DateExt::currentTime());
    rowsChanged();
}

// An empty alive counts as true. The tokens are kept for the destructor, while the day-change
// connection ends with this object by itself.
void CenterPaneView::observeLines(std::function<bool()> alive) {
    m_alive = std::move(alive);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_observers.push_back(
        center.addObserver(NOTIFY_TARGETMGRITEMADDED, [this](const TFNotice& n) { lineNotice(n, false); }));
    m_observers.push_back(
        center.addObserver(NOTIFY_TARGETMGRITEMMUTATED, [this](const TFNotice& n) { lineNotice(n, false); }));
    m_observers.push_back(
        center.addObserver(NOTIFY_TARGETMGRITEMDELETED, [this](const TFNotice& n) { lineNotice(n, true); }));
    // The date ranges move on at midnight.
    if (TFAppDelegate* app = TFAppDelegate::getAppDelegate())
        connect(app, &TFAppDelegate::upDaysChanged, this, [this] {
            if (!m_alive || m_alive())
                refresh();
        });
}

// Ignored when the center is no longer alive, when no document or manager is there, or when the
// notice carries something other than a line.
void CenterPaneView::lineNotice(const TFNotice& notice, bool removed) {
    TFCompanyFileDoc* doc = currentDoc();
    const auto* line = notice.object.pointerAs<objects::TransactionTargetProxy>();
    if ((m_alive && !m_alive()) || !doc || !doc->targetMgr() || !line)
        return;
    // The notice holds a bare pointer but the pane needs a shared one, so the manager is asked for
    // it by ID.
    objects::TransactionTargetProxyPtr shared = doc->targetMgr()->proxyForObjectID(line->entityID());
    if (!shared) {
        // A removed line is no longer held: drop the row that shows it.
        for (const auto& row : m_pane.rows())
            if (row.get() == line)
                shared = row;
    }
    // The table is reloaded just when lineChanged answers true; a line that is neither held nor
    // shown ends here.
    if (shared && m_pane.lineChanged(shared, removed, DateExt::currentTime()))
        rowsChanged();
}

void CenterPaneView::doubleClickTransaction(int row) {
    // The line's own record number opens its transaction.
    const objects::TransactionTargetProxyPtr line = m_model->lineAt(row);
    if (line)
        EditTransOfLine(uint32_t(line->thisTarg()));
}

} // namespace centers
