#pragma once

// The items of the centers' pop-up menus: a filter is a title and a condition over the rows. A date
// filter's range is worked out from today on every read (so it moves on at midnight and with the first
// fiscal month); a transaction filter is one kind of the show menu with its filter-by items, its date
// items, the columns it shows and the amounts it totals. Also the size rules of two center views.

#include "store/KeyValuePredicate.h"
#include "store/Predicate.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace centers {

// A period [start, end) on a date key path, answered by today's date; an extra condition may narrow it.
// Without both dates it restricts nothing.
struct DateFilter {
    using DateOf = QDateTime (*)(const QDateTime& today);
    QString name;
    DateOf start = nullptr;
    DateOf end = nullptr;
    QString keyPath = QStringLiteral("date");
    std::optional<store::Predicate> extra;

    bool restricts() const { return start != nullptr && end != nullptr; }
    // Today is the program's date at midnight (DateExt::currentTime); tests pass their own.
    std::optional<QDateTime> startDate(const QDateTime& today) const;
    std::optional<QDateTime> endDate(const QDateTime& today) const;
    // "%K >= %@ && %K < %@" AND the extra condition; none unless both dates exist.
    std::optional<store::Predicate> predicate(const QDateTime& today) const;
    // "03/01/11 - 03/31/11", one date for a one-day range; empty unless both dates exist.
    QString dateRangeString(const QDateTime& today) const;
    // The same test as predicate(), without building one per row.
    bool matches(const store::ValueForKeyPath& values, const QDateTime& today) const;
};

// One menu item. A filter-by item may be a date filter (its range and extra condition are the item's
// condition); an account filter names its account.
struct Filter {
    QString name;
    std::optional<store::Predicate> predicate;
    std::optional<DateFilter> range;
    qint16 contextAccount = 0;

    static Filter withName(const QString& name, std::optional<store::Predicate> predicate = std::nullopt) {
        return Filter{name, std::move(predicate), std::nullopt, 0};
    }
    // The item's whole condition on the day; none: no restriction.
    std::optional<store::Predicate> effectivePredicate(const QDateTime& today) const;
    bool matches(const store::ValueForKeyPath& values, const QDateTime& today) const;
};

// One kind of the show menu.
struct TransactionFilter : Filter {
    std::vector<Filter> secondaryFilters;
    // Shared by the kinds of one center.
    std::shared_ptr<const std::vector<DateFilter>> dateFilters;
    QSet<QString> visibleColumnIDs;
    // At most two are totalled; empty: no total row.
    QStringList sumKeys;
    bool hideFromDataEntryUser = false;
};

// A row of a center's table of show-menu kinds: the title (localised when made), the lines it lists, its
// filter items, the columns it shows and the keys it totals.
struct CenterKindRow {
    const char* title;
    store::Predicate predicate;
    std::vector<Filter> secondary;
    QSet<QString> visible;
    QStringList sums;
    bool hidden = false;
};
// The rows as show-menu kinds, all sharing the center's date ranges (the standard ones).
std::vector<TransactionFilter> MakeCenterKinds(const std::vector<CenterKindRow>& rows);
// A list of transaction views, as a predicate's argument.
QVariantList ViewList(std::initializer_list<int> views);
// Column ids as a set.
QSet<QString> ColumnSet(std::initializer_list<const char*> ids);
// The filter item that narrows nothing, "Show All".
Filter ShowAllFilter();

// An item of unpaid lines due before today (a line due today is not overdue): the range from the first
// day to the start of today on "dueDate", narrowed by the extra condition.
Filter OverdueFilter(const QString& name, const store::Predicate& extra);

// The 24 date ranges every center offers, "All Dates" first; titles localised. A fresh copy per call.
std::vector<DateFilter> StandardDateFilters();

// The detail view takes its superview's size, never less than 550 by 250.
QSize CenterDetailViewSize(const QSize& superviewSize);

// A view-menu container: its frame across (x, width) and whether its width follows the superview.
struct MenuContainerFrame {
    int x = 0;
    int width = 0;
    bool widthSizable = true;
};
inline constexpr int kMenuContainerMaxWidth = 250;
// The container after its superview changed from oldWidth to (newX, newWidth): it grows up to 250 and
// then keeps that width; when the superview narrows past it, it shrinks again with equal margins.
MenuContainerFrame ResizeMenuContainer(const MenuContainerFrame& frame, int oldWidth, int newX, int newWidth);

} // namespace centers
