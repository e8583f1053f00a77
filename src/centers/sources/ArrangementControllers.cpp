/*
 * Sets the rules by which rows are searched, summed and sorted; rows are read only through a
 * function that returns the value for a key path. For sums, activeKeys() picks the keys, add()
 * collects one total for each, and finish() rounds the totals and keeps them in a SumItem, relying
 * on keys and totals being in the same order. For sorting, sortDescriptors() completes the user's
 * choice and lessThan() compares two rows by it.
 */
#include "centers/sources/ArrangementControllers.h"

#include <QSet>

namespace centers {

namespace {

// A number's plain text: "1234.5" for 1,234.50; none for a value that is no number.
std::optional<QString> plainNumberText(const QVariant& value) {
    if (value.canConvert<store::Decimal>() && value.metaType() == QMetaType::fromType<store::Decimal>()) {
        const store::Decimal d = value.value<store::Decimal>();
        if (d.isNaN())
            return std::nullopt;
        // Normalized first, so that trailing zeros do not get into the searched text.
        return d.normalized().toString();
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return std::nullopt;
    }
}

// Missing values and NaN count as zero with ok left true. Text that is no number and types that do
// not convert also give zero, but set ok to false.
store::Decimal decimalOf(const QVariant& value, bool& ok) {
    ok = true;
    if (!value.isValid() || value.isNull())
        return store::Decimal::fromInt(0);
    if (value.metaType() == QMetaType::fromType<store::Decimal>()) {
        const store::Decimal d = value.value<store::Decimal>();
        return d.isNaN() ? store::Decimal::fromInt(0) : d;
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return store::Decimal::fromInt(value.toLongLong());
    case QMetaType::QString: {
        const store::Decimal d = store::Decimal::fromString(value.toString(), &ok);
        return ok ? d : store::Decimal::fromInt(0);
    }
    default:
        // A binary floating value is taken by its shortest exact text, never added as a double.
        if (value.canConvert<double>())
            return store::Decimal::fromDouble(value.toDouble());
        ok = false;
        return store::Decimal::fromInt(0);
    }
}

} // namespace

// ---- Searching -----------------------------------------------------------------------------------------

bool SearchingController::matches(const store::ValueForKeyPath& row) const {
    // An empty search lets every row through; with a search text but no descriptors, no row
    // matches.
    if (m_search.isEmpty())
        return true;
    const QString needle = m_search.toLower();
    for (const SearchFilterDescriptor& d : m_descriptors) {
        const QVariant value = row(d.keyPath);
        // The text as displayed is tried first, then the plain number, so an amount shown as
        // "1,234.50" is found by "1,234" and by "1234.5" alike. Both sides are put in lower case,
        // which makes the search ignore case.
        const QString text = (d.formatter ? d.formatter(value) : value.toString()).toLower();
        if (!text.isEmpty() && text.contains(needle))
            return true;
        if (const std::optional<QString> plain = plainNumberText(value); plain && plain->contains(needle))
            return true;
    }
    return false;
}

// ---- Sums ----------------------------------------------------------------------------------------------

bool SumItem::isAmountKey(const QString& key) {
    static const QSet<QString> keys = {QStringLiteral("amount"), QStringLiteral("arAmount"),
                                       QStringLiteral("apAmount"), QStringLiteral("absAmount")};
    return keys.contains(key);
}

bool SumItem::isBalanceKey(const QString& key) {
    static const QSet<QString> keys = {QStringLiteral("openBalance"),     QStringLiteral("arOpenBalance"),
                                       QStringLiteral("apOpenBalance"),   QStringLiteral("absOpenBalance"),
                                       QStringLiteral("unappliedAmount"), QStringLiteral("remainingCredit")};
    return keys.contains(key);
}

// There is one slot for amounts and one for balances. Two keys of the same kind share a slot and
// the later one wins; a key of neither kind is ignored.
void SumItem::setValue(const store::Decimal& value, const QString& key) {
    if (isAmountKey(key))
        m_sum1 = value;
    else if (isBalanceKey(key))
        m_sum2 = value;
}

QVariant SumItem::value(const QString& key) const {
    const std::optional<store::Decimal>& v = isAmountKey(key)    ? m_sum1
                                             : isBalanceKey(key) ? m_sum2
                                                                 : std::nullopt;
    // A slot that was never set gives an invalid QVariant, which keeps "no sum" apart from a sum
    // of zero.
    return v ? QVariant::fromValue(*v) : QVariant();
}

QStringList SumController::activeKeys() const {
    if (!m_source)
        return {};
    // At most the first two keys are summed, matching the two slots of SumItem.
    return m_source->sumKeys.mid(0, 2);
}

store::Decimal SumController::add(const store::Decimal& total, const QVariant& value) {
    bool ok = false;
    // The ok flag is not consulted: a value that cannot be read adds zero and the sum goes on.
    // Rounding is left to finish(), so that rounding errors do not build up row by row.
    const store::Decimal d = decimalOf(value, ok);
    const store::Decimal sum = total.plus(d);
    return sum;
}

void SumController::finish(const QStringList& keys, const std::vector<store::Decimal>& totals) {
    // Starts from an empty item, so no sum of an earlier key set survives. There must be at least
    // as many totals as keys.
    SumItem item;
    for (qsizetype k = 0; k < keys.size(); ++k)
        item.setValue(rounded(totals[size_t(k)]), keys[k]);
    m_sumItem = item;
}

store::Decimal SumController::rounded(const store::Decimal& value, int scale) {
    // Values with few enough decimals come back unchanged; they are not padded to the scale.
    if (value.isNaN() || value.scale() <= scale)
        return value;
    qint64 m = value.mantissa();
    const int drop = value.scale() - scale;
    qint64 divisor = 1;
    for (int i = 0; i < drop; ++i)
        divisor *= 10;
    // Division truncates toward zero and the remainder has the mantissa's sign. For 12.345 at
    // scale 2 the divisor is 10, giving whole 1234 and rest 5; 5 doubled reaches 10, so the result
    // is 12.35. For -12.345 it is -1234 and -5, and the step of -1 gives -12.35.
    const qint64 whole = m / divisor;
    const qint64 rest = m % divisor;
    qint64 r = whole;
    // Half away from zero: the dropped part compared with half the divisor, by magnitude.
    if ((rest < 0 ? -rest : rest) * 2 >= divisor)
        r += m < 0 ? -1 : 1;
    return store::Decimal(r, scale);
}

// Without a source, a predicate or sum keys the answer is false; otherwise the changed line is
// tested against the source's predicate.
bool SumController::shouldResumAfterMutation(const store::ValueForKeyPath& changedLine) const {
    if (!m_source || !m_source->predicate || m_source->sumKeys.isEmpty())
        return false;
    return store::evaluatePredicate(*m_source->predicate, changedLine);
}

// ---- Display -------------------------------------------------------------------------------------------

QList<store::SortDescriptor> DisplayController::sortDescriptors(const QList<store::SortDescriptor>& user) {
    // With no choice by the user the newest rows come first. Otherwise only the user's first
    // descriptor counts, and the creation date follows it in the same direction.
    if (user.isEmpty())
        return {{kCreationDateKey, false, {}}};
    return {user.front(), {kCreationDateKey, user.front().ascending, {}}};
}

bool DisplayController::lessThan(const QList<store::SortDescriptor>& sort, const store::ValueForKeyPath& a,
                                 const store::ValueForKeyPath& b) {
    if (const int c = store::compareByDescriptors(sort, a, b); c != 0)
        return c < 0;
    // Rows equal in every descriptor are ordered by rising record number, even in a descending
    // sort: 7 comes before 12. This keeps the order of such rows the same from one sort to the
    // next.
    return a(QStringLiteral("recNum")).toLongLong() < b(QStringLiteral("recNum")).toLongLong();
}

} // namespace centers
