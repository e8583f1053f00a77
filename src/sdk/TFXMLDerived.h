#pragma once

// The values the developer interface's templates read and write beside the stored attributes: the
// account-type table, the account and name values computed from stored ones, and the references that a
// name keeps as record numbers (terms, tax item, customer type, job type).

#include "sdk/TFXMLError.h"

#include "store/Object.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

#include <libxml/tree.h>

namespace tfxml {

// The store's account type of a tfXML type text; none when the table lacks the text.
std::optional<int> accountTypeForTFXMLTypeString(const QString& text);
// The tfXML text of an account type, or of a special kind; empty when the table has none.
QString tfxmlTypeString(int type);
QString tfxmlSpecialString(int special);

// The name of the account's income-tax line; empty for no line or a line the company's list lacks.
QString tfxmlTaxLineName(const store::Object& account);

// A transaction's lines in order: the first line, then each line the previous one's nextTarg names.
std::vector<store::ObjectPtr> orderedTargets(const store::Object& master);

// A derived value of the object under that key, or none when the key is no derived key of its entity.
// References answer the object they name (a null object when they name none).
std::optional<QVariant> derivedValue(const store::Object& object, const QString& key);

// Writes a derived key from a request leaf: the error, none on success, or no answer when the key is no
// writable derived key of the object's entity.
std::optional<std::optional<TFXMLError>> setDerivedValue(store::Object& object, const xmlNode* leaf,
                                                         const QString& key);

} // namespace tfxml
