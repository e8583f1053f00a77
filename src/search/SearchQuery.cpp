#include "search/SearchQuery.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>

namespace search {

namespace {

// Numbers and dates read the same on every machine: the program's pinned forms.
const QLocale& enUS() {
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

bool isLineSpace(QChar c) {
    return c.isSpace() || c == u'\n' || c == u'\r';
}

// A string attribute's term: a value ending in "$", "#" or "%" must begin with the word (exactly), any
// other holds it, ignoring case and diacritics. A value that begins with the word holds it, so the
// containment leads and the rest is asked only of the few rows that pass it. The store binds the word; it
// is never a pattern.
store::Predicate stringTerm(const QString& key, const QString& word) {
    const store::Predicate marked = store::Predicate::orOf({
        store::Predicate::fmt(QStringLiteral("%K ENDSWITH %@"), key, QStringLiteral("$")),
        store::Predicate::fmt(QStringLiteral("%K ENDSWITH %@"), key, QStringLiteral("#")),
        store::Predicate::fmt(QStringLiteral("%K ENDSWITH %@"), key, QStringLiteral("%")),
    });
    return store::Predicate::andOf({
        store::Predicate::fmt(QStringLiteral("%K CONTAINS[cd] %@"), key, word),
        store::Predicate::orOf({store::Predicate::notOf(marked),
                                store::Predicate::fmt(QStringLiteral("%K BEGINSWITH %@"), key, word)}),
    });
}

std::optional<store::Predicate> termFor(const store::PropertyDesc& p, const QString& word) {
    using store::AttrType;
    auto equals = [&](const QVariant& v) {
        return store::Predicate::fmt(QStringLiteral("%K == %@"), p.name, v);
    };
    switch (p.type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
        if (auto n = ReadInteger(word))
            return equals(QVariant(*n));
        return std::nullopt;
    case AttrType::Decimal:
        if (auto d = ReadDecimal(word))
            return equals(QVariant::fromValue(*d));
        return std::nullopt;
    case AttrType::Double:
    case AttrType::Float:
        if (auto d = ScanDouble(word))
            return equals(QVariant(p.type == AttrType::Float ? double(float(*d)) : *d));
        return std::nullopt;
    case AttrType::String: {
        // The word goes in as a value, after the format is parsed.
        return stringTerm(p.name, word);
    }
    case AttrType::Date:
        if (auto d = ReadShortDate(word))
            return equals(QVariant(*d));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

bool IsSearchable(const store::PropertyDesc& p) {
    return p.userInfo.contains(kSearchableKey);
}

bool IsSearchResult(const store::PropertyDesc& p) {
    return p.userInfo.contains(kSearchResultKey);
}

QStringList SearchWords(const QString& text) {
    QString cut = text;
    if (cut.size() > kMaxSearchTextLength) {
        qsizetype n = kMaxSearchTextLength;
        // Never between the halves of a character.
        if (cut.at(n - 1).isHighSurrogate())
            --n;
        cut.truncate(n);
    }
    qsizetype start = 0, end = cut.size();
    while (start < end && isLineSpace(cut.at(start)))
        ++start;
    while (end > start && isLineSpace(cut.at(end - 1)))
        --end;
    if (start == end)
        return {};
    QStringList words;
    QString word;
    for (qsizetype i = start; i < end; ++i) {
        if (isLineSpace(cut.at(i))) {
            words << word;
            word.clear();
        } else {
            word += cut.at(i);
        }
    }
    words << word;
    return words;
}

std::optional<qint64> ReadInteger(const QString& word) {
    bool ok = false;
    const qint64 n = word.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<store::Decimal> ReadDecimal(const QString& word) {
    bool ok = false;
    enUS().toDouble(word, &ok); // the decimal form of en_US, grouping allowed
    if (!ok)
        return std::nullopt;
    QString plain = word;
    plain.remove(enUS().groupSeparator());
    const store::Decimal d = store::Decimal::fromString(plain, &ok);
    return ok && !d.isNaN() ? std::optional<store::Decimal>(d) : std::nullopt;
}

std::optional<double> ScanDouble(const QString& word) {
    const QByteArray bytes = word.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(bytes.constData(), &end);
    if (end == bytes.constData() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QDateTime> ReadShortDate(const QString& word) {
    QDate d = enUS().toDate(word, QStringLiteral("M/d/yy"));
    if (d.isValid()) {
        // Two-digit years fall in the 80 years before and the 20 after today.
        const int thisYear = QDate::currentDate().year();
        while (d.year() < thisYear - 80)
            d = d.addYears(100);
    } else {
        d = enUS().toDate(word, QStringLiteral("M/d/yyyy"));
    }
    if (!d.isValid())
        return std::nullopt;
    return QDateTime(d, QTime(0, 0), QTimeZone::utc());
}

std::optional<store::Predicate> PredicateForWord(const store::EntityDesc& entity, const QString& word) {
    if (word.isEmpty())
        return std::nullopt;
    QList<store::Predicate> indexed, others;
    for (const store::PropertyDesc& p : entity.properties) {
        if (!p.isAttribute() || !IsSearchable(p))
            continue;
        if (auto t = termFor(p, word))
            (p.indexed ? indexed : others) << *t;
    }
    if (indexed.isEmpty() && others.isEmpty())
        return std::nullopt;
    return store::Predicate::orOf(indexed + others);
}

store::Predicate PredicateForWords(const store::EntityDesc& entity, const QStringList& words) {
    QList<store::Predicate> all;
    for (const QString& w : words)
        if (auto p = PredicateForWord(entity, w))
            all << *p;
    return all.isEmpty() ? store::Predicate::truePredicate() : store::Predicate::andOf(all);
}

} // namespace search
