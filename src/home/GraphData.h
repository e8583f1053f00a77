#pragma once
// The data behind the snapshot's graphs and ranked lists: for a date window, which amounts hit which
// income or expense account, on the cash or on the accrual basis, read from the store's lines and links.
// Amounts keep the stored lines' signs (an income entry is negative when it adds to income). Each list is
// also kept in a cache by its start date for the debug window.

#include "store/Object.h"
#include "store/StoreValues.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace store {
class Context;
}
struct Node;
struct NodeTreeType;
class ReportDefType;

namespace home {

struct GraphEntry {
    store::ObjectPtr target; // the transaction line
    store::Decimal amount;
    store::ObjectPtr account; // the income or expense account booked to
};
using GraphEntries = std::vector<GraphEntry>;

// The sum of the entries' amounts (a not-a-number amount counts as nothing).
store::Decimal SumOfEntries(const GraphEntries& entries);

class GraphManager {
public:
    // The context read; none: the current company document's main context at each call.
    explicit GraphManager(store::Context* context = nullptr);
    ~GraphManager();
    GraphManager(const GraphManager&) = delete;
    GraphManager& operator=(const GraphManager&) = delete;

    // [start, end): lines and links dated on or after start and before end. `ok` (may be null) turns
    // false when a read failed: the list then is not whole and must not be shown as a figure.
    GraphEntries cashBasisExpense(const QDate& start, const QDate& end, bool* ok = nullptr);
    GraphEntries cashBasisIncome(const QDate& start, const QDate& end, bool* ok = nullptr);
    GraphEntries accrualBasisExpense(const QDate& start, const QDate& end, bool* ok = nullptr);
    GraphEntries accrualBasisIncome(const QDate& start, const QDate& end, bool* ok = nullptr);
    // Both accrual lists of a window from one read of its lines, as the two calls would make and cache
    // them; false when a read failed.
    bool accrualBasis(const QDate& start, const QDate& end, GraphEntries& income, GraphEntries& expense);
    // The company's basis chosen by the preference: cash when `cash`.
    GraphEntries expense(bool cash, const QDate& start, const QDate& end, bool* ok = nullptr) {
        return cash ? cashBasisExpense(start, end, ok) : accrualBasisExpense(start, end, ok);
    }
    GraphEntries income(bool cash, const QDate& start, const QDate& end, bool* ok = nullptr) {
        return cash ? cashBasisIncome(start, end, ok) : accrualBasisIncome(start, end, ok);
    }

    void reset();
    // The last list computed for a start date; none when nothing is cached under it.
    const GraphEntries* cachedIncome(const QDate& start) const;
    const GraphEntries* cachedExpense(const QDate& start) const;

    // ---- The report path: the same totals read from a hidden standard report.
    // Makes the report (hidden) for the range's dates; a later call replaces it. False when none was made.
    bool createReport(int16_t reportId, const class TFCSDateRange& range);
    ReportDefType* report() const;
    // The column of exactly these days (the end inclusive, as report columns end on their last day).
    const Node* dateNode(const QDate& start, const QDate& end) const;
    struct ReportTotals {
        store::Decimal income, expense;
    };
    // The total income and expense cells of that column; none without such a column, axis or report.
    std::optional<ReportTotals> reportData(const QDate& start, const QDate& end) const;
    // The first node of the type, else the axis's last; none for an empty axis.
    static const Node* dataNodeWithType(int16_t type, const NodeTreeType* axis);
    // Zero when row or col is -1; none when an index lies outside the report's axes.
    static std::optional<store::Decimal> cellValue(ReportDefType* report, int row, int col, int sub);

    static const QSet<int>& expenseAccountTypes();  // 11, 12, 14
    static const QSet<int>& incomeAccountTypes();   // 10, 13
    static const QSet<int>& linkableAccountTypes(); // 1, 5

private:
    store::Context* context() const;
    static QString cacheKey(const QDate& start);

    store::Context* m_context = nullptr;
    QHash<QString, GraphEntries> m_incomeDataDicts;
    QHash<QString, GraphEntries> m_expenseDataDicts;
    QPointer<QObject> m_reportWindow; // the hidden report's window, closed with the manager
};

} // namespace home
