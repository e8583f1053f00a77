/*
 * Collects income, expense, label and date limits for each period of a range and packs them for
 * the page. GetWebGraphData fills all the lists in one pass, so element i of each belongs to the
 * same period, and DoGraphArgument keeps that order.
 */
#include "home/WebGraphData.h"

#include "home/BarGraph.h"
#include "home/GraphData.h"
#include "home/SnapshotDateRange.h"

namespace home {

using store::Decimal;

namespace {
constexpr int16_t kIncomeExpenseReport = 29;
} // namespace

std::vector<std::pair<Decimal, Decimal>> PrepareDomainData(const std::vector<Decimal>& dataset1,
                                                           const std::vector<Decimal>& dataset2) {
    // The first list sets the length: {10, 20, 30} with {1, 2} gives (10, 1), (20, 2), (30, 0),
    // and surplus expenses are ignored.
    std::vector<std::pair<Decimal, Decimal>> out;
    out.reserve(dataset1.size());
    for (size_t i = 0; i < dataset1.size(); ++i)
        out.emplace_back(dataset1[i], i < dataset2.size() ? dataset2[i] : Decimal::fromInt(0));
    return out;
}

WebGraphData GetWebGraphData(GraphManager& manager, const TFCSDateRange& range) {
    WebGraphData data;
    std::vector<Decimal> incomes, expenses;
    // Has to come before the loop, whose reportData calls read from this report.
    manager.createReport(kIncomeExpenseReport, range);
    for (const auto& [start, next] : range.periods()) {
        // `next` is the first day after the period: 1 January and 1 February give 31 January here.
        // Totals and label use `last`, while stopDates keeps `next`.
        const QDate last = next.addDays(-1);
        const std::optional<GraphManager::ReportTotals> totals = manager.reportData(start, last);
        const auto orZero = [](const Decimal& d) { return d.isNaN() ? Decimal::fromInt(0) : d; };
        incomes.push_back(totals ? orZero(totals->income).negated() : Decimal::fromInt(0));
        expenses.push_back(totals ? orZero(totals->expense) : Decimal::fromInt(0));
        data.labels << bargraph::PeriodLabel(range, start, last);
        data.startDates.push_back(MillisecondsSince1970(start));
        data.stopDates.push_back(MillisecondsSince1970(next));
    }
    data.domainData = PrepareDomainData(incomes, expenses);
    return data;
}

QVariantList DoGraphArgument(const WebGraphData& data) {
    QVariantList domain, labels, starts, stops;
    // Each pair is wrapped in a QVariant because streaming a bare list into a QVariantList appends
    // its elements, which would flatten the pairs.
    for (const auto& [income, expense] : data.domainData)
        domain << QVariant(QVariantList{income.toDouble(), expense.toDouble()});
    for (const QString& l : data.labels)
        labels << l;
    for (double d : data.startDates)
        starts << d;
    for (double d : data.stopDates)
        stops << d;
    return {QVariant(domain), QVariant(labels), QVariant(starts), QVariant(stops)};
}

} // namespace home
