#pragma once

// The three steps a center's or list's rows go through after the tree: a search over chosen columns
// (SearchingController), the totals of one or two amount columns for the chosen source
// (SumController, into a SumItem) and the sorted rows with the sum row put under them
// (DisplayController). Rows are read through a key-path reader, so the same steps serve list entries
// and transaction lines.

#include "store/KeyValuePredicate.h"
#include "store/StoreValues.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace centers {

// One searchable column: the key path read from a row and, optionally, the text the column shows for
// the value (without one the value's own text is searched).
struct SearchFilterDescriptor {
    QString keyPath;
    std::function<QString(const QVariant&)> formatter = {};
};

class SearchingController {
public:
    const QString& searchString() const { return m_search; }
    void setSearchString(const QString& text) { m_search = text; }
    const std::vector<SearchFilterDescriptor>& filterDescriptors() const { return m_descriptors; }
    void setFilterDescriptors(std::vector<SearchFilterDescriptor> descriptors) {
        m_descriptors = std::move(descriptors);
    }

    // Whether a row passes: no search, or the text of one column contains the search text (ignoring
    // case), or a number's plain digits do (so "1234" finds "1,234.00").
    bool matches(const store::ValueForKeyPath& row) const;

    // The rows that pass, in their order.
    template <class Row, class Reader>
    std::vector<Row> arrangeObjects(const std::vector<Row>& rows, const Reader& valuesOf) const {
        if (m_search.isEmpty())
            return rows;
        std::vector<Row> out;
        for (const Row& r : rows)
            if (matches(valuesOf(r)))
                out.push_back(r);
        return out;
    }

private:
    QString m_search;
    std::vector<SearchFilterDescriptor> m_descriptors;
};

// The extra row that holds the totals: every amount key reads and writes sum1, every balance key sum2;
// any other key reads as nothing and is not kept.
class SumItem {
public:
    static bool isAmountKey(const QString& key);
    static bool isBalanceKey(const QString& key);

    const std::optional<store::Decimal>& sum1() const { return m_sum1; }
    const std::optional<store::Decimal>& sum2() const { return m_sum2; }
    void setValue(const store::Decimal& value, const QString& key);
    // The total under the key; none for a key it does not keep or a total not set.
    QVariant value(const QString& key) const;

private:
    std::optional<store::Decimal> m_sum1, m_sum2;
};

// What the chosen source or filter tells the sums: the keys to add (one or two; more are ignored) and
// which lines count (for the re-sum on a change).
struct SumSource {
    QStringList sumKeys;
    std::optional<store::Predicate> predicate;
};

class SumController {
public:
    // The first selected source of the menu controller; none: nothing is summed.
    void setSource(std::optional<SumSource> source) { m_source = std::move(source); }
    const std::optional<SumSource>& source() const { return m_source; }
    const std::optional<SumItem>& sumItem() const { return m_sumItem; }

    // Amounts are added exactly (a missing value counts 0) and the totals rounded half away from zero
    // to cents. No sum without rows, without a source or without keys.
    template <class Row, class Reader>
    const std::vector<Row>& arrangeObjects(const std::vector<Row>& rows, const Reader& valuesOf) {
        m_sumItem.reset();
        const QStringList keys = activeKeys();
        if (rows.empty() || keys.isEmpty())
            return rows;
        std::vector<store::Decimal> totals(size_t(keys.size()), store::Decimal::fromInt(0));
        for (const Row& r : rows) {
            const store::ValueForKeyPath values = valuesOf(r);
            for (qsizetype k = 0; k < keys.size(); ++k)
                totals[size_t(k)] = add(totals[size_t(k)], values(keys[k]));
        }
        finish(keys, totals);
        return rows;
    }
    // Whether a changed line asks for a new sum: it counts towards the current sums.
    bool shouldResumAfterMutation(const store::ValueForKeyPath& changedLine) const;

    // Half away from zero, at the scale given.
    static store::Decimal rounded(const store::Decimal& value, int scale = 2);

private:
    QStringList activeKeys() const;
    static store::Decimal add(const store::Decimal& total, const QVariant& value);
    void finish(const QStringList& keys, const std::vector<store::Decimal>& totals);

    std::optional<SumSource> m_source;
    std::optional<SumItem> m_sumItem;
};

// The order of the displayed rows and the sum row under them.
class DisplayController {
public:
    inline static const QString kCreationDateKey = QStringLiteral("creationDate");

    // The user's first descriptor with the creation date in its direction as tie-break; with none,
    // the creation date, newest first.
    static QList<store::SortDescriptor> sortDescriptors(const QList<store::SortDescriptor>& user);

    // One displayed row: a row of the input, or the sum row (row none).
    template <class Row>
    struct DisplayRow {
        std::optional<Row> row;
        bool isSumRow() const { return !row.has_value(); }
    };

    // The rows in order, ties by record number (the reader's "recNum"), then the sum row when there is
    // one.
    template <class Row, class Reader>
    static std::vector<DisplayRow<Row>> arrangeObjects(const std::vector<Row>& rows, const Reader& valuesOf,
                                                       const QList<store::SortDescriptor>& user,
                                                       const SumController* sums) {
        const QList<store::SortDescriptor> sort = sortDescriptors(user);
        std::vector<store::ValueForKeyPath> values;
        values.reserve(rows.size());
        for (const Row& r : rows)
            values.push_back(valuesOf(r));
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return lessThan(sort, values[a], values[b]); });
        std::vector<DisplayRow<Row>> out;
        out.reserve(rows.size() + 1);
        for (size_t i : order)
            out.push_back({rows[i]});
        if (sums && sums->sumItem())
            out.push_back({std::nullopt});
        return out;
    }
    // The sum row is drawn bold.
    template <class Row>
    static bool isBold(const DisplayRow<Row>& row) {
        return row.isSumRow();
    }

private:
    static bool lessThan(const QList<store::SortDescriptor>& sort, const store::ValueForKeyPath& a,
                         const store::ValueForKeyPath& b);
};

} // namespace centers
