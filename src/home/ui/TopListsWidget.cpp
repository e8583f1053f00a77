/*
 * Ranks customers, vendors or items by their income or expense in a date range and lists the
 * leaders with sum and count. One class serves the three kinds: the widget type given at
 * construction decides the title, the headings, the figures and the report behind a double click.
 * The whole path runs in update(true): the graph manager delivers entries, RankTopList reduces
 * them to m_rows and fill copies these to the tree in the same order, so an item's position is its
 * index in m_rows. The refresh helper and the count menu both start that path, and removeObservers
 * cuts both off.
 */
#include "home/ui/TopListsWidget.h"

#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "home/SnapshotWidgetInfo.h"
#include "home/ui/SnapshotWidgetFactory.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/Context.h"
#include "transactions/txlist/TCrit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace home::ui {

namespace {

constexpr int16_t kTransactionReport = 23;
constexpr int16_t kExpensesByVendorDetail = 57;
constexpr int16_t kItemizedSales = 11;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Any type other than customers or vendors counts as items, as in kind(); the two switches must
// agree, or a list would carry the title of another kind.
QString titleOf(int type) {
    switch (type) {
    case kTopCustomersWidget:
        return loc("Top Customers");
    case kTopVendorsWidget:
        return loc("Top Vendors");
    default:
        return loc("Best-Selling Items");
    }
}

// The choice of one list entry in a criterion: after the list's fixed choices.
int16_t entryChoice(EdListType* list, int32_t recNum) {
    // Choices count from 0 and record numbers from 1, hence the - 1: with 4 fixed choices (0 to
    // 3), record 1 becomes choice 4 and record 3 becomes choice 6.
    return int16_t(EdListCritFixedCount(list, 0) + recNum - 1);
}

// Builds a criterion that names several records, one selection item for each number in the given
// order. An empty vector still gives the "several" criterion, with an empty selection.
EdListCritType severalOf(const std::vector<int32_t>& recNums) {
    EdListCritType crit;
    crit.crit = kEdListCritSeveral;
    crit.selection = std::make_shared<EdListSelType>();
    for (int32_t rec : recNums)
        crit.selection->items.push_back(EdListSelItemType{int16_t(rec), 0, 0});
    return crit;
}

} // namespace

CSTopListWidget::CSTopListWidget(int type, QVariantMap* info)
    : CSDateRangeBasedWidget(type, info, titleOf(type)),
      m_refresh([this] { return managedObjectContext(); }, [this] { update(true); }) {}

CSTopListWidget::~CSTopListWidget() {
    // The class is named because a destructor cannot dispatch to a further derived override; this
    // version is the one that runs.
    CSTopListWidget::removeObservers();
}

TopListKind CSTopListWidget::kind() const {
    switch (type()) {
    case kTopCustomersWidget:
        return TopListKind::Customers;
    case kTopVendorsWidget:
        return TopListKind::Vendors;
    default:
        return TopListKind::Items;
    }
}

DateRangeList CSTopListWidget::dateRanges() const {
    return ExtendedDateRanges(info().value(kCustomDateSaveInfoKey).toMap());
}

// Turns the menu position into a number of rows. Before the menu exists position 0 is used, and a
// position outside the list, such as -1 for no choice, falls back to the first count. TopCounts
// must therefore never be empty.
int CSTopListWidget::topCount() const {
    const std::vector<int> counts = TopCounts();
    const int i = m_topCount ? m_topCount->currentIndex() : 0;
    return i >= 0 && size_t(i) < counts.size() ? counts[size_t(i)] : counts.front();
}

void CSTopListWidget::buildFront(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 4);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(loc("Show top"), content));
    m_topCount = new QComboBox(content);
    m_topCount->setObjectName(QStringLiteral("topCountMenu"));
    for (int n : TopCounts())
        m_topCount->addItem(QString::number(n));
    // The saved position is restored before the menu is connected, so restoring it does not
    // compute the list; the single update(true) below does that once the list and the veil exist.
    m_topCount->setCurrentIndex(ReadSavedTopCountIndex(info().value(kSavedTopCountIndexKey)));
    countRow->addWidget(m_topCount);
    countRow->addStretch(1);
    layout->addLayout(countRow);

    const QString subject = kind() == TopListKind::Customers ? loc("Customer")
                            : kind() == TopListKind::Vendors ? loc("Vendor")
                                                             : loc("Item");
    m_list = new QTreeWidget(content);
    m_list->setObjectName(QStringLiteral("rowsList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({subject, kind() == TopListKind::Vendors ? loc("Expenses") : loc("Sales"),
                             kind() == TopListKind::Items ? loc("Qty") : loc("Count")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { doubleClickRow(m_list->indexOfTopLevelItem(item)); });
    layout->addWidget(m_list, 1);
    m_veil = new QLabel(content);
    m_veil->setObjectName(QStringLiteral("veil"));
    m_veil->setAlignment(Qt::AlignCenter);
    m_veil->hide();
    layout->addWidget(m_veil);
    update(true);
    connect(m_topCount, &QComboBox::currentIndexChanged, this, [this] { update(true); });
}

void CSTopListWidget::update(bool rebuild) {
    TFCSDateRange* range = selectedRange();
    if (!m_list || !m_veil || !range || !rebuild)
        return;
    ++m_refreshes;
    m_refresh.done();
    m_mgr.reset();
    store::Context* context = managedObjectContext();
    // One flag follows the whole computation: it starts false without a context, and the figures
    // and the ranking can each clear it. Ranking is skipped when the figures failed.
    bool ok = context != nullptr;
    m_rows.clear();
    if (context) {
        const bool cash = GraphRefresh::cashBasis();
        const QDate start = range->startDate();
        const QDate stop = range->stopDate();
        const GraphEntries entries = kind() == TopListKind::Vendors ? m_mgr.expense(cash, start, stop, &ok)
                                                                    : m_mgr.income(cash, start, stop, &ok);
        if (ok)
            m_rows = RankTopList(*context, kind(), entries, topCount(), &ok);
        // Rows from a failed ranking are dropped, so a partial list is never shown as if it were
        // complete.
        if (!ok)
            m_rows.clear();
    }
    // The veil tells failure from emptiness: a period without entries that computes well shows an
    // empty list and no message.
    m_veil->setText(ok ? QString() : loc("Data unavailable"));
    m_veil->setVisible(!ok);
    fill();
}

void CSTopListWidget::fill() {
    m_list->clear();
    const QLocale locale;
    for (const TopListRow& row : m_rows) {
        // Whole counts show no decimals and others show two: 3 reads "3", while 2.5 reads with two
        // decimals in the locale's style.
        const double count = row.count.toDouble();
        auto* item = new QTreeWidgetItem({row.name, locale.toString(row.sum.toDouble(), 'f', 2),
                                          locale.toString(count, 'f', count == std::floor(count) ? 0 : 2)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        m_list->addTopLevelItem(item);
    }
}

void CSTopListWidget::doubleClickRow(int row) {
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    // The pointer is a QPointer, so it is already null if the earlier report object was destroyed;
    // IsWindow then asks whether what is left is still a window. The earlier report is closed
    // before the range and criteria are checked.
    if (m_report && IsWindow(m_report.data()))
        WinClose(m_report.data());
    m_report = nullptr;
    TFCSDateRange* range = selectedRange();
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    if (!range || !crit)
        return;
    const TopListRow& chosen = m_rows[size_t(row)];
    int16_t report = kTransactionReport;
    switch (kind()) {
    case TopListKind::Customers:
        crit->nameCrit.crit = entryChoice(gpNameList(), chosen.recNum);
        // A customer's report is narrowed twice, to the name and to the accounts taken from the
        // row. Vendors and items need one criterion each, and vendors share the name list with
        // customers.
        crit->accntCrit = severalOf(RowAccountRecNums(chosen));
        break;
    case TopListKind::Vendors:
        report = kExpensesByVendorDetail;
        crit->nameCrit.crit = entryChoice(gpNameList(), chosen.recNum);
        break;
    case TopListKind::Items:
        report = kItemizedSales;
        crit->itemCrit.crit = entryChoice(gpItemList(), chosen.recNum);
        break;
    }
    m_report = CreateStdReport(report, &range->dateCrit(), crit.get(), false, nullptr, false);
    // The report follows the company's basis, as the list did.
    const int16_t basis = GraphRefresh::cashBasis() ? 1 : 0;
    auto* made = m_report && IsWindow(m_report.data())
                     ? static_cast<ReportDefType*>(WinGetRefCon(m_report.data()))
                     : nullptr;
    // The report is generated again only when its basis differs: on a cash company, a report made
    // with basis 0 is set to 1 and rerun, while one that already has 1 is left as it is.
    if (made && made->basis != basis) {
        made->basis = basis;
        RptReGen(made);
    }
}

// Extends the base class's map and stores the result again, so that the kept copy has the count
// too. What is saved is the menu position, not the number of rows, and buildFront reads it back
// under the same key.
QVariantMap CSTopListWidget::saveInfo() {
    QVariantMap info = CSDateRangeBasedWidget::saveInfo();
    info.insert(kSavedTopCountIndexKey, m_topCount ? m_topCount->currentIndex() : 0);
    setSaveInfo(info);
    return info;
}

void CSTopListWidget::removeObservers() {
    m_refresh.stop();
    if (m_topCount)
        disconnect(m_topCount, nullptr, this, nullptr);
    // The list's double click stays connected, but with no rows left doubleClickRow returns at
    // once.
    m_rows.clear();
    CSDateRangeBasedWidget::removeObservers();
}

void RegisterTopListWidgets() {
    // The type is captured by value because the factory is called after this loop has ended.
    for (int type : {kTopCustomersWidget, kTopVendorsWidget, kTopSellingItemsWidget})
        RegisterSnapshotWidgetKind(
            type, [type](QVariantMap* info) { return std::make_unique<CSTopListWidget>(type, info); });
}

} // namespace home::ui
