#pragma once

// Values between the developer interface's texts and the store: the shared five-decimal form, amounts
// kept as text, ListIDs and EditSequences, and the filling of a response from its template.

#include "store/Model.h"
#include "store/Object.h"
#include "store/StoreValues.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include <libxml/tree.h>

namespace tfxml {

// "12.50000", "-3.00000": exactly five decimals, rounded half away from zero; empty for not-a-number.
QString fiveDecimalText(const store::Decimal& value);

// The number of an amount kept as text ("12.50$", "3.00000#", "7.50%") and its unit sign; none when the
// text is no such amount.
std::optional<store::Decimal> storedAmount(const QString& text, QChar* unit);

// "p" and the object's key; a ListID names an object only as "p" followed by 1 to 18 digits.
QString listID(const store::ObjectId& id);
std::optional<qint64> listIDKey(const QString& text);

// Whole seconds from the store's reference date to the object's modification time ("tfModDate").
qint64 modifiedTimeStamp(const store::Object& object);

// Writes a store value as a response leaf's text, as its markup (abs, nonzero, type) asks.
void setValueOnElement(xmlNode* element, const QVariant& value);

// The value of a template key path for an object: the derived keys of every object ("listID",
// "modifiedTimeStamp", "isActive_tfxml"), then what the caller's derived keys give, then the store.
using DerivedValues = std::function<std::optional<QVariant>(const store::Object&, const QString& keyPath)>;
QVariant valueForTemplateKeyPath(const store::Object& object, const QString& keyPath,
                                 const DerivedValues& derived = {});

// Fills a response whose first child is the object template with one mapped copy per object; the
// request's IncludeRetElement names keep only those elements of the template (and the required ones).
void buildMappedResponse(xmlNode* request, xmlNode* response, const std::vector<store::ObjectPtr>& objects,
                         const DerivedValues& derived = {});

// The meta data step of a list query: retCount for "MetaDataOnly" and "MetaDataAndResponseData"; true
// (with the object template removed) when the answer is to hold no objects.
bool metaDataResponse(xmlNode* request, xmlNode* response, qsizetype count);

} // namespace tfxml
