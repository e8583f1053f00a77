#pragma once

// Records of the older layouts filled from values by field name: texts cut on a character boundary,
// amounts, dates and whole numbers in the layouts' own forms.

#include "core/values/BalType.h"
#include "dict/DataDict.h"
#include "dict/DataDictTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

namespace convert {

// The first `limit` bytes of the text's UTF-8 form, never ending inside a character.
QByteArray CutUtf8(const QString& text, int limit);

// Fills a record of a layout (its memory form, made by the caller) from values by field name. Texts are
// cut on a character boundary to the field's room; amounts take money or a quantity by the field's name;
// dates become the layout's date form (none: 0); hours become whole seconds (none: 0 with the empty flag).
void FillLegacyRecord(const DataDictInfo& dict, void* record, const QVariantMap& values);

// A value as an amount (an empty amount for none) and as the other edition's date (0 for none).
BalType LegacyAmount(const QVariant& value, bool quantity);
DateTypeWin LegacyWinDate(const QVariant& value);
// A value as a whole number: a date as its seconds since 1970 (none: 0), an amount cut to its whole part.
int64_t LegacyInteger(const QVariant& value);

} // namespace convert
