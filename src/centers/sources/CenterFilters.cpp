/*
 * Turns the menu choices of a center into conditions over its rows. A date range is kept as two
 * functions of today rather than as dates, so its predicate, its shown text and its row test each
 * work the bounds out anew from the day passed in. The predicate form and the in-memory row test
 * follow the same rules and must be changed together. The kinds of the show menu are assembled
 * from table rows and share one list of standard ranges, while two separate helpers size the
 * detail view and the menu container.
 */
#include "centers/sources/CenterFilters.h"

#include "core/base/AppServices.h"
#include "core/values/DateExt.h"

#include <QSize>

#include <algorithm>
#include <tuple>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

const QString kRangeFormat = QStringLiteral("%m/%d/%y");

} // namespace

std::optional<QDateTime> DateFilter::startDate(const QDateTime& today) const {
    return start ? std::optional<QDateTime>(start(today)) : std::nullopt;
}

// The end is exclusive: for "Today" this is the start of tomorrow, not the last moment of today.
std::optional<QDateTime> DateFilter::endDate(const QDateTime& today) const {
    return end ? std::optional<QDateTime>(end(today)) : std::nullopt;
}

std::optional<store::Predicate> DateFilter::predicate(const QDateTime& today) const {
    // Without both dates the extra condition is dropped as well, here and in matches().
    if (!restricts())
        return std::nullopt;
    // The half-open test lets adjoining periods meet without sharing a row: a line dated exactly
    // at the start of this month belongs to "This Month" and not to "Last Month".
    store::Predicate range = store::Predicate::format(QStringLiteral("%K >= %@ && %K < %@"),
                                                      {keyPath, start(today), keyPath, end(today)});
    return extra ? store::Predicate::andOf({range, *extra}) : range;
}

QString DateFilter::dateRangeString(const QDateTime& today) const {
    if (!restricts())
        return QString();
    const QDateTime first = start(today);
    // One second before the exclusive end falls on the last day included, so an end of 04/01/11 at
    // midnight is shown as 03/31/11.
    const QDateTime last = end(today).addSecs(-1);
    const QString from = DateExt::descriptionWithCalendarFormat(first, kRangeFormat);
    // Compared by day number because the two times differ even within a single day; "Today" thus
    // gives one date instead of the same date twice.
    if (DateExt::dayOfCommonEra(first) == DateExt::dayOfCommonEra(last))
        return from;
    return QStringLiteral("%1 - %2").arg(from, DateExt::descriptionWithCalendarFormat(last, kRangeFormat));
}

bool DateFilter::matches(const store::ValueForKeyPath& values, const QDateTime& today) const {
    if (!restricts())
        return true;
    const QVariant v = values(keyPath);
    // A row without a date fails every restricting range, though it passes "All Dates", which
    // returned above.
    if (!v.isValid() || v.isNull())
        return false;
    const QDateTime d = v.toDateTime();
    if (!d.isValid() || d < start(today) || d >= end(today))
        return false;
    return !extra || store::evaluatePredicate(*extra, values);
}

// A range takes the place of the item's own predicate and the two are never joined; a condition
// that must hold together with a range belongs in the range's extra.
std::optional<store::Predicate> Filter::effectivePredicate(const QDateTime& today) const {
    if (range)
        return range->predicate(today);
    return predicate;
}

bool Filter::matches(const store::ValueForKeyPath& values, const QDateTime& today) const {
    if (range)
        return range->matches(values, today);
    return !predicate || store::evaluatePredicate(*predicate, values);
}

std::vector<DateFilter> StandardDateFilters() {
    using namespace DateExt;
    using Row = std::tuple<const char*, DateFilter::DateOf, DateFilter::DateOf>;
    // The table can stay static because it holds functions and untranslated titles, nothing that
    // depends on the day. The "This ... to-date" rows end at the start of tomorrow, so that
    // today's lines still count. The order here is the order of the returned list.
    static const Row rows[] = {
        {"All Dates", nullptr, nullptr},
        {"Today", &startOfToday, &startOfTommorrow},
        {"This Week", &startOfThisWeek, &startOfNextWeek},
        {"This Week-to-date", &startOfThisWeek, &startOfTommorrow},
        {"This Month", &startOfThisMonth, &startOfNextMonth},
        {"This Month-to-date", &startOfThisMonth, &startOfTommorrow},
        {"This Fiscal Quarter", &startOfThisFiscalQuarter, &startOfNextFiscalQuarter},
        {"This Fiscal Quarter-to-date", &startOfThisFiscalQuarter, &startOfTommorrow},
        {"This Fiscal Year", &startOfThisFiscalYear, &startOfNextFiscalYear},
        {"This Fiscal Year-to-date", &startOfThisFiscalYear, &startOfTommorrow},
        {"Yesterday", &startOfYesterday, &startOfToday},
        {"Last Week", &startOfLastWeek, &startOfThisWeek},
        {"Last Week-to-date", &startOfLastWeek, &startOfDayAfterLastWeekToRelativeDate},
        {"Last Month", &startOfLastMonth, &startOfThisMonth},
        {"Last Month-to-date", &startOfLastMonth, &startOfDayAfterLastMonthToRelativeDate},
        {"Last Fiscal Quarter", &startOfLastFiscalQuarter, &startOfThisFiscalQuarter},
        {"Last Fiscal Quarter-to-date", &startOfLastFiscalQuarter,
         &startOfDayAfterLastFiscalQuarterToRelativeDate},
        {"Last Fiscal Year", &startOfLastFiscalYear, &startOfThisFiscalYear},
        {"Last Fiscal Year-to-date", &startOfLastFiscalYear, &startOfDayAfterLastFiscalYearToRelativeDate},
        {"Next Week", &startOfNextWeek, &startOf2ndWeek},
        // Starts this week, not next.
        {"Next 4 Weeks", &startOfThisWeek, &startOf4thWeek},
        {"Next Month", &startOfNextMonth, &startOf2ndMonth},
        {"Next Fiscal Quarter", &startOfNextFiscalQuarter, &startOf2ndFiscalQuarter},
        {"Next Fiscal Year", &startOfNextFiscalYear, &startOf2ndFiscalYear},
    };
    std::vector<DateFilter> out;
    out.reserve(std::size(rows));
    for (const auto& [name, start, end] : rows)
        out.push_back(DateFilter{loc(name), start, end, QStringLiteral("date"), std::nullopt});
    return out;
}

QSize CenterDetailViewSize(const QSize& superviewSize) {
    return {std::max(550, superviewSize.width()), std::max(250, superviewSize.height())};
}

// With x 10, width 240 and a superview growing from 260 to 300, 240 + 40 reaches the limit, so the
// width becomes 250 and stops following. Narrowing later to 260 at newX 0 gives a margin of 10; 10
// + 250 + 10 passes 260, so the width becomes 260 - 20 = 240 and follows again.
MenuContainerFrame ResizeMenuContainer(const MenuContainerFrame& frame, int oldWidth, int newX,
                                       int newWidth) {
    MenuContainerFrame out = frame;
    const int delta = newWidth - oldWidth;
    if (delta >= 0) {
        if (frame.widthSizable && frame.width + delta >= kMenuContainerMaxWidth) {
            out.width = kMenuContainerMaxWidth;
            out.widthSizable = false;
            return out;
        }
    } else {
        // The left gap serves as the margin for both sides. While the fixed container plus that
        // margin still fits, it keeps its width.
        const int margin = frame.x - newX;
        if (!frame.widthSizable && frame.x + frame.width + margin >= newX + newWidth) {
            out.width = newX + newWidth - 2 * margin;
            out.widthSizable = true;
            return out;
        }
    }
    // A container of fixed width falls through unchanged, which is what holds it at the limit
    // while the superview goes on growing.
    if (frame.widthSizable)
        out.width = frame.width + delta;
    return out;
}

Filter OverdueFilter(const QString& name, const store::Predicate& extra) {
    Filter f;
    // The predicate stays unset: the extra condition travels inside the range, the only part that
    // is read once a range exists.
    f.name = name;
    // The lambda captures nothing because DateOf is a plain function pointer; a capturing one
    // would not convert.
    f.range = DateFilter{name, [](const QDateTime&) { return DateExt::startOfFirstDay(); },
                         &DateExt::startOfToday, QStringLiteral("dueDate"), extra};
    return f;
}

std::vector<TransactionFilter> MakeCenterKinds(const std::vector<CenterKindRow>& rows) {
    // Built once and held as const, since all kinds returned here point to the same list; the
    // shared pointer keeps it alive as long as any of them exists.
    const auto dates = std::make_shared<const std::vector<DateFilter>>(StandardDateFilters());
    std::vector<TransactionFilter> out;
    out.reserve(rows.size());
    for (const CenterKindRow& k : rows) {
        TransactionFilter f;
        f.name = loc(k.title);
        f.predicate = k.predicate;
        f.secondaryFilters = k.secondary;
        f.dateFilters = dates;
        f.visibleColumnIDs = k.visible;
        f.sumKeys = k.sums;
        f.hideFromDataEntryUser = k.hidden;
        out.push_back(std::move(f));
    }
    return out;
}

QVariantList ViewList(std::initializer_list<int> views) {
    QVariantList out;
    for (int v : views)
        out << v;
    return out;
}

QSet<QString> ColumnSet(std::initializer_list<const char*> ids) {
    QSet<QString> out;
    for (const char* id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

// Having neither predicate nor range, the item matches every row and yields no effective
// predicate.
Filter ShowAllFilter() {
    return Filter::withName(loc("Show All"));
}

} // namespace centers
