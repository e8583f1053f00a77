#pragma once

// The transaction pane of a center: the lines of the selected names (their own and their jobs'), narrowed
// by the show, filter-by and date menus, in the display order with the total row of the kind's sum keys.
// The menus' choices are kept per user under the center's prefix; a changed line patches the rows
// without a rebuild. The customer and the vendor center each make one with their own kinds.

#include "centers/sources/ArrangementControllers.h"
#include "centers/sources/CenterFilters.h"
#include "objects/TransactionTargetManager.h"

#include <functional>
#include <unordered_set>

namespace centers {

// The value of a line under a column or predicate key: the transaction center's keys, and the name's full
// name as customerName / vendorName; unapplied amount and remaining credit read without sign.
QVariant CenterLineValue(const objects::TransactionTargetProxy& line, const QString& keyPath);
store::ValueForKeyPath CenterLineValues(const objects::TransactionTargetProxy& line);

class CenterTransactionPane {
public:
    // Whether the current user may see the line (its view and accounts); everyone while unset.
    using LineAccess = std::function<bool(const objects::TransactionTargetProxy&)>;
    static LineAccess currentUserAccess();

    CenterTransactionPane(QString settingsPrefix, std::vector<TransactionFilter> filters,
                          LineAccess access = currentUserAccess());

    const std::vector<TransactionFilter>& transactionFilterContent() const { return m_filters; }
    // The show menu: the kinds not hidden from data-entry users, in order.
    const std::vector<const TransactionFilter*>& showMenu() const { return m_showMenu; }
    int showIndex() const { return m_show; }
    int filterByIndex() const { return m_filterBy; }
    int dateIndex() const { return m_date; }
    // Each choice is stored under the prefix + "ShowFilterMenuSelection", "FilterByFilterMenuSelection",
    // "DateFilterMenuSelection". A new kind starts at its first filter-by item; the date range stays.
    void setShowIndex(int index);
    void setFilterByIndex(int index);
    void setDateIndex(int index);
    // New filter-by items of the kind (an index into transactionFilterContent): while the kind shows, the
    // item of the account chosen before stays chosen when it is still listed, else the first is.
    void setSecondaryFilters(size_t kind, std::vector<Filter> filters);
    // The stored choices, the kind first (a stored filter-by index refers to the restored kind's items).
    void restoreSelection();

    const TransactionFilter& show() const { return *m_showMenu[size_t(m_show)]; }
    const Filter& filterBy() const { return show().secondaryFilters[size_t(m_filterBy)]; }
    const DateFilter& date() const { return (*show().dateFilters)[size_t(m_date)]; }
    // The table's saved header per kind: the prefix + the kind's name.
    QString headerStateKey() const { return m_prefix + show().name; }
    // The sum keys whose column is shown; a total of a hidden column is not drawn.
    QStringList drawnSumKeys() const;
    // "There are no transactions of type ..." with the three menu titles.
    QString emptyMessage() const;

    // ---- The lines
    // The lines of the selection: its names' own and their descendants', each once, those the user may see.
    void setSelection(const objects::TransactionTargetManager* manager,
                      const std::vector<objects::EdListItemPtr>& names);
    // Narrows and orders the candidates on the day; the user's sort is the table's header.
    void refresh(const QDateTime& today);
    void setSortDescriptors(QList<store::SortDescriptor> sort) { m_sort = std::move(sort); }
    const std::vector<objects::TransactionTargetProxyPtr>& rows() const { return m_rows; }
    const std::optional<SumItem>& sumItem() const { return m_sums.sumItem(); }
    bool hasTotalRow() const { return !m_rows.empty() && m_sums.sumItem().has_value(); }
    size_t candidateCount() const { return m_candidates.size(); }
    // A line was added, changed or removed: the rows and totals follow when it is the selection's.
    // Answers whether the rows changed.
    bool lineChanged(const objects::TransactionTargetProxyPtr& line, bool removed, const QDateTime& today);
    bool shows(const objects::TransactionTargetProxy& line, const QDateTime& today) const;

private:
    void store(const char* key, int value) const;
    int stored(const char* key) const;
    bool belongsToSelection(const objects::TransactionTargetProxy& line) const;
    void resum();

    QString m_prefix;
    std::vector<TransactionFilter> m_filters;
    std::vector<const TransactionFilter*> m_showMenu;
    LineAccess m_access;
    int m_show = 0, m_filterBy = 0, m_date = 0;
    std::vector<objects::TransactionTargetProxyPtr> m_candidates, m_rows;
    std::unordered_set<qint32> m_selectionNames;
    QList<store::SortDescriptor> m_sort;
    SumController m_sums;
};

} // namespace centers
