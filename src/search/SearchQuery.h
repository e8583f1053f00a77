#pragma once

// The query language of the search field: the words of a search text, and the store predicate that
// finds an entity's objects holding every word in one of the attributes the model marks "searchable".

#include "store/Model.h"
#include "store/Predicate.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace search {

// The most characters of a search text that are searched; more are cut at a character boundary.
inline constexpr qsizetype kMaxSearchTextLength = 1000;

// User-info keys of the store model: an attribute the text query tests, a property the rows carry.
inline const QString kSearchableKey = QStringLiteral("searchable");
inline const QString kSearchResultKey = QStringLiteral("searchResult");

bool IsSearchable(const store::PropertyDesc& p);
bool IsSearchResult(const store::PropertyDesc& p);

// The text cut to its most length, trimmed of white space and line ends, split at every one of them (two
// in a row leave an empty word between them). Empty when nothing but white space is left.
QStringList SearchWords(const QString& text);

// The predicate of one word: true for an object when at least one searchable attribute matches it,
// indexed attributes first. None when no searchable attribute can take the word (an empty word, letters
// against numeric attributes only).
std::optional<store::Predicate> PredicateForWord(const store::EntityDesc& entity, const QString& word);
// Every word that yields a predicate must match; with none, every object matches.
store::Predicate PredicateForWords(const store::EntityDesc& entity, const QStringList& words);

// The number readings of a word, as the query takes them (en_US forms, the whole word).
std::optional<qint64> ReadInteger(const QString& word);
std::optional<store::Decimal> ReadDecimal(const QString& word);
// The number at the word's start, as a scanner reads it.
std::optional<double> ScanDouble(const QString& word);
// A short en_US date ("M/d/yy", also with a four-digit year), at midnight UTC.
std::optional<QDateTime> ReadShortDate(const QString& word);

} // namespace search
