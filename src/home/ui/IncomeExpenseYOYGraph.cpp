/*
 * Draws one account's figures as pairs of bars, a period's own beside the same period a year
 * before. loadAccounts fills the chooser and m_accountList together in one order, so an index in
 * the chooser names the account in the list. update(true) queries m_mgr twice per period for the
 * chosen account and date range, and hands the figures to the graph. The same pass fills
 * m_barRanges, from which barClicked takes the dates of the report it opens, so bars and ranges
 * must stay in step.
 */
#include "home/ui/IncomeExpenseYOYGraph.h"

#include "app/document/WinGlue.h"
#include "core/values/DateRanges.h"
#include "home/SnapshotWidgetInfo.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "records/ListEntities.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/Context.h"
#include "transactions/txlist/TCrit.h"

#include <QComboBox>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace home::ui {

namespace {

constexpr int16_t kTransactionsReport = 23;

// Sums in Decimal and goes to double once at the end, so that binary rounding errors do not
// gather. The income sum is turned round: -250 and -50 add up to -300 and are returned as 300. An
// entry without an account or with a NaN amount is skipped, as one NaN would spoil the whole sum.
double figure(const GraphEntries& entries, const QSet<store::ObjectId>& accounts, bool income) {
    store::Decimal sum = store::Decimal::fromInt(0);
    for (const GraphEntry& e : entries)
        if (e.account && accounts.contains(e.account->objectId()) && !e.amount.isNaN())
            sum = sum.plus(e.amount);
    return (income ? sum.negated() : sum).toDouble();
}

} // namespace

CSYOYGraphWidget::CSYOYGraphWidget(int type, QVariantMap* info)
    : CSDateRangeBasedWidget(
          type, info, type == kIncomeYOY ? tr("Income Year over Year") : tr("Expenses Year over Year")),
      m_refresh([this] { return managedObjectContext(); }, [this] { update(true); }) {
    // A saved account counts as changed accounts: the chooser is read again.
    m_accountSaves = connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                             [this](const store::SaveNotice& notice) {
                                 store::Context* mine = managedObjectContext();
                                 if (!mine || notice.store != &mine->store() || !m_accounts)
                                     return;
                                 for (const auto* kind : {&notice.inserted, &notice.updated, &notice.deleted})
                                     for (const store::SavedObject& o : *kind)
                                         if (o.object && o.object->entityName() == u"accounts") {
                                             loadAccounts();
                                             return;
                                         }
                             });
}

// The same two steps stand in removeObservers, and both may run: disconnecting a connection a
// second time does nothing.
CSYOYGraphWidget::~CSYOYGraphWidget() {
    m_refresh.stop();
    disconnect(m_accountSaves);
}

// The range over all dates is left out, as it has no earlier year to stand beside it. The others
// do not show the year, because one label serves two bars of different years.
DateRangeList CSYOYGraphWidget::dateRanges() const {
    DateRangeList all = ExtendedDateRanges(info().value(kCustomDateSaveInfoKey).toMap());
    DateRangeList out;
    for (auto& r : all) {
        if (r->dateCritType() == kDTCritAll)
            continue;
        r->setShowYear(false);
        out.push_back(std::move(r));
    }
    return out;
}

void CSYOYGraphWidget::buildFront(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 4, 6, 6);
    m_accounts = new QComboBox(content);
    m_accounts->setObjectName(QStringLiteral("accountChooser"));
    layout->addWidget(m_accounts);
    m_graph = new TFCSGraph(content);
    if (income())
        m_graph->setColors(
            {QColor(0, 129, 74), QColor(0, 154, 195), QColor(0, 109, 54), QColor(0, 134, 174)},
            {QColor(78, 158, 25), QColor(108, 190, 25), QColor(58, 138, 5), QColor(88, 170, 5)});
    else
        m_graph->setColors(
            {QColor(238, 130, 16), QColor(243, 157, 26), QColor(218, 110, 0), QColor(223, 137, 6)},
            {QColor(220, 60, 30), QColor(233, 100, 36), QColor(200, 10, 10), QColor(213, 80, 16)});
    layout->addWidget(m_graph, 1);
    connect(m_graph, &TFCSGraph::barClicked, this, &CSYOYGraphWidget::barClicked);
    loadAccounts();
    // A saved index that does not read or lies outside the list chooses the first account.
    const int n = int(m_accountList.size());
    bool read = false;
    int saved = info().value(kSavedAccntSelectedIndexKey).toInt(&read);
    if (!read || saved < 0 || saved >= n)
        saved = 0;
    // A saved 7 in a list of 5 accounts falls back to 0. An empty list gets -1, which
    // chosenAccount answers with null.
    m_accounts->setCurrentIndex(n ? saved : -1);
    // Connected after the index is set, so that restoring it draws nothing; the call below makes
    // the first drawing.
    connect(m_accounts, &QComboBox::currentIndexChanged, this, [this] { update(true); });
    update(true);
}

void CSYOYGraphWidget::loadAccounts() {
    store::Context* c = managedObjectContext();
    // Read before the list is cleared, because the chooser's index means a place in the old list.
    const store::ObjectPtr chosen = chosenAccount();
    m_accountList.clear();
    if (c) {
        const QVariantList types = income() ? QVariantList{10, 13} : QVariantList{11, 12, 14};
        m_accountList = c->fetch(
            store::FetchRequest(QStringLiteral("accounts"),
                                store::Predicate::format(QStringLiteral("type IN %@"), {QVariant(types)})));
    }
    const auto path = [](const store::ObjectPtr& a) {
        const auto* mo = dynamic_cast<const ListEntities::ListEntityMO*>(a.get());
        return mo ? mo->pathName() : a->value(u"name").toString();
    };
    std::sort(m_accountList.begin(), m_accountList.end(),
              [&](const store::ObjectPtr& a, const store::ObjectPtr& b) { return path(a) < path(b); });
    if (!m_accounts)
        return;
    // Clearing and filling change the current index, which would otherwise start update(true) on a
    // half-filled chooser.
    const QSignalBlocker quiet(m_accounts);
    m_accounts->clear();
    int keep = -1;
    for (size_t i = 0; i < m_accountList.size(); ++i) {
        m_accounts->addItem(path(m_accountList[i]));
        if (chosen && m_accountList[i]->objectId() == chosen->objectId())
            keep = int(i);
    }
    if (keep >= 0)
        m_accounts->setCurrentIndex(keep);
}

store::ObjectPtr CSYOYGraphWidget::chosenAccount() const {
    const int i = m_accounts ? m_accounts->currentIndex() : -1;
    return i >= 0 && size_t(i) < m_accountList.size() ? m_accountList[size_t(i)] : nullptr;
}

QVariantMap CSYOYGraphWidget::saveInfo() {
    QVariantMap info = CSDateRangeBasedWidget::saveInfo();
    // Stores the place in the list sorted by path, under the key buildFront reads; no choice (-1)
    // is stored as 0.
    info.insert(kSavedAccntSelectedIndexKey, m_accounts ? std::max(0, m_accounts->currentIndex()) : 0);
    setSaveInfo(info);
    return info;
}

void CSYOYGraphWidget::removeObservers() {
    m_refresh.stop();
    disconnect(m_accountSaves);
    CSDateRangeBasedWidget::removeObservers();
}

void CSYOYGraphWidget::update(bool rebuild) {
    TFCSDateRange* range = selectedRange();
    const store::ObjectPtr account = chosenAccount();
    if (!m_graph || !range || !account)
        return;
    if (!rebuild) {
        m_graph->update();
        return;
    }
    m_refresh.done();
    m_mgr.reset();
    // Holds the chosen account and its descendants by id, so an entry booked to a sub-account
    // counts too.
    QSet<store::ObjectId> accounts{account->objectId()};
    if (const auto* mo = dynamic_cast<const ListEntities::ListEntityMO*>(account.get()))
        for (const store::ObjectPtr& d : mo->descendants())
            accounts.insert(d->objectId());
    const bool cash = GraphRefresh::cashBasis();
    std::vector<double> earlier, own;
    QStringList labels;
    m_barRanges.clear();
    bool whole = true;
    for (const auto& [start, next] : range->periods()) {
        // One year earlier by the calendar: 29 February gives 28 February.
        const QDate start0 = start.addYears(-1), next0 = next.addYears(-1);
        bool ok = true;
        own.push_back(
            figure(income() ? m_mgr.income(cash, start, next, &ok) : m_mgr.expense(cash, start, next, &ok),
                   accounts, income()));
        whole = whole && ok;
        earlier.push_back(figure(income() ? m_mgr.income(cash, start0, next0, &ok)
                                          : m_mgr.expense(cash, start0, next0, &ok),
                                 accounts, income()));
        whole = whole && ok;
        // next is the first day after the period. Moving it back a year before taking off a day
        // keeps a leap day: February 2025 ends before 1 March 2025, which gives 1 March 2024 and
        // so 29 February 2024 as the last day.
        m_barRanges.emplace_back(start0, next0.addDays(-1));
        m_barRanges.emplace_back(start, next.addDays(-1));
        labels << bargraph::PeriodLabel(*range, start, next.addDays(-1));
    }
    // One failed query makes the whole graph unavailable, so that a figure that was not read
    // cannot stand as a bar.
    if (whole)
        m_graph->setData(std::move(earlier), std::move(own), std::move(labels), true);
    else
        m_graph->setUnavailable();
}

void CSYOYGraphWidget::barClicked(int index, bool earlier, bool) {
    const store::ObjectPtr account = chosenAccount();
    // Two entries stand for each period, the earlier year first: period 3 gives 6 for the earlier
    // bar and 7 for its own. A negative index is refused before the value is used.
    const size_t at = size_t(index) * 2 + (earlier ? 0 : 1);
    if (!account || index < 0 || at >= m_barRanges.size())
        return;
    const int recNum = account->value(u"recNum").toInt();
    // The account criterion below is an int16_t, which holds no record number above 32767.
    if (recNum <= 0 || recNum > 0x7FFF)
        return;
    if (m_report && IsWindow(m_report.data()))
        WinClose(m_report.data());
    // The transactions report's own definition, on the company's basis, is the new report's parent; its
    // filters are copied and narrowed to the account (with its sub-accounts).
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    auto definition = std::make_unique<ReportDefType>();
    if (!crit || !RepDefCreate(definition.get(), kTransactionsReport, nullptr) || !definition->critEdit)
        return;
    TCritEditCopy(*crit, *definition->critEdit);
    const Prefs* prefs = PrefGetPref();
    definition->basis = prefs && prefs->cashBasis() ? 1 : 0;
    // The record number is moved on by the count from EdListCritHowMany, less one: record 3 with a
    // count of 5 gives 7.
    crit->accntCrit.crit = int16_t(recNum + EdListCritHowMany(gpAccntList(), 0, false) - 1);
    // Kept in a member because the report is given a raw pointer to it. The last report's window
    // is closed above, before its definition is replaced here.
    m_reportDef = std::move(definition);
    const TFCSDateRange days(QString(), m_barRanges[at].first, m_barRanges[at].second);
    m_report =
        CreateStdReport(kTransactionsReport, &days.dateCrit(), crit.get(), false, m_reportDef.get(), false);
}

} // namespace home::ui
