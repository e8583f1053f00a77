/*
 * Turns values held by name into the bytes of a record in memory, as a field dictionary lays them
 * out. FillLegacyRecord finds the fields of each name in an index built on the first use of a
 * layout, and putField then picks a conversion by field type and writes at the field's offset.
 * Bounds are checked while that index is built, not at the write. The index keeps pointers into
 * the dictionary, so a dictionary must stay in place and unchanged once used.
 */
#include "convert/legacy/LegacyRecordFill.h"

#include "core/values/StoredAmount.h"
#include "dict/DataDictTypes.h"
#include "dict/DataListInfo.h"
#include "store/StoreValues.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace convert {

namespace {

// The type of v sets how many bytes are written, so the casts at the calls decide the width.
// Copying bytes also allows for a place not aligned for T.
template <class T>
void put(char* place, T v) {
    std::memcpy(place, &v, sizeof v);
}

// Quantities among the amount fields: the rest are money.
bool isQuantityField(QStringView name) {
    return name.contains(u"qty", Qt::CaseInsensitive) || name.contains(u"quantity", Qt::CaseInsensitive) ||
           name == u"reorderPoint" || name.startsWith(u"hours") || name == u"duration";
}

// Dates become seconds since the epoch, with 0 for an invalid date or one not after distantPast.
int64_t integerOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return d.isValid() && d > store::dates::distantPast() ? d.toSecsSinceEpoch() : 0;
    }
    if (v.typeId() == qMetaTypeId<store::Decimal>()) {
        // Fractions are dropped toward zero (12.7 gives 12). The clamp stays inside the 64-bit
        // range, because casting a larger double would be undefined.
        const double d = v.value<store::Decimal>().toDouble();
        return std::isfinite(d) ? int64_t(std::clamp(d, -9.0e18, 9.0e18)) : 0;
    }
    // Text that is not wholly an integer gives 0: " 42 " gives 42, "12.5" gives 0.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

BalType amountOf(const QVariant& v, bool quantity) {
    BalType b;
    if (v.typeId() == qMetaTypeId<store::Decimal>()) {
        const store::Decimal d = v.value<store::Decimal>();
        // A NaN decimal stands for an empty amount, and the empty quantity and empty money values
        // are set separately.
        if (d.isNaN()) {
            if (quantity)
                b.SetEmptyQty();
            else
                b.SetEmptyDollar();
            return b;
        }
        cdStringToBalType(d.toString() + (quantity ? QStringLiteral("#") : QStringLiteral("$")), &b);
        return b;
    }
    // A suffix in the text itself outranks the quantity argument, which decides only for bare
    // numbers.
    const QString text = v.toString().trimmed();
    if (text.endsWith(u'$') || text.endsWith(u'#') || text.endsWith(u'%'))
        cdStringToBalType(text, &b);
    else if (quantity)
        cdStringToQuantityType(text, &b);
    else
        cdStringToDollarType(text, &b);
    return b;
}

// Anything but a QDateTime, date text included, leaves the default DateType.
DateType dateOf(const QVariant& v) {
    DateType date;
    if (v.typeId() == QMetaType::QDateTime)
        date.Set(v.toDateTime());
    return date;
}

void putText(char* place, size_t room, const QVariant& v) {
    std::memset(place, 0, room);
    // Without this return the limit below would be -1, which CutUtf8 takes as no limit.
    if (room == 0)
        return;
    const QByteArray text = CutUtf8(v.toString(), int(room) - 1);
    std::memcpy(place, text.constData(), size_t(text.size()));
}

void putField(const TFDataDict& e, char* place, const QVariant& v) {
    const QStringView name = QString::fromUtf8(e.name);
    switch (e.type) {
    case kDDText:
    case kDDDocNumber:
        putText(place, DataDictPlainMemWidth(e.type, e.param), v);
        return;
    // The place must already hold a constructed QString, since this assigns to it. A param of 20
    // keeps 19 bytes of UTF-8.
    case kDDString:
        *reinterpret_cast<QString*>(place) =
            QString::fromUtf8(CutUtf8(v.toString(), e.param > 0 ? e.param - 1 : 4095));
        return;
    case kDDShort:
    case kDDVatCode:
    case kDDRecNum:
    case kDDBitShort:
    case kDDBitShortAlt:
    case kDDRecNum32To16:
        put(place, int16_t(integerOf(v)));
        return;
    case kDDUShort:
    case kDDColor:
        put(place, uint16_t(integerOf(v)));
        return;
    case kDDULong:
    case kDDModTime:
    case kDDAttributes:
    case kDDRecNum32:
        put(place, uint32_t(integerOf(v)));
        return;
    case kDDLongOrShort:
    case kDDEnum:
        // The dictionary gives the width; four bytes in a two-byte field would overwrite its
        // neighbour.
        if (DataDictPlainMemWidth(e.type, e.param) == 2)
            put(place, int16_t(integerOf(v)));
        else
            put(place, int32_t(integerOf(v)));
        return;
    case kDDByteFlag:
    case kDDBool:
    case kDDBitFlag:
    case kDDBitBool:
        // Comparing before narrowing keeps 256 true, where a plain cast to a byte would give 0.
        put(place, uint8_t(integerOf(v) != 0 ? 1 : 0));
        return;
    case kDDByte:
    case kDDBitByte:
        put(place, uint8_t(integerOf(v)));
        return;
    case kDDWinDate: {
        const uint32_t packed = GetDate(dateOf(v));
        put(place,
            DateTypeWin{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF), uint16_t(packed >> 16)});
        return;
    }
    case kDDAmount:
    case kDDWinAmount:
        put(place, amountOf(v, isQuantityField(name)));
        return;
    case kDDTime:
        put(place, BalType2TimeType(amountOf(v, true)));
        return;
    default:
        return; // index keys, filler and the rest hold nothing of an object
    }
}

} // namespace

BalType LegacyAmount(const QVariant& value, bool quantity) {
    return amountOf(value, quantity);
}

DateTypeWin LegacyWinDate(const QVariant& value) {
    const uint32_t packed = GetDate(dateOf(value));
    return DateTypeWin{uint8_t(packed & 0xFF), uint8_t((packed >> 8) & 0xFF), uint16_t(packed >> 16)};
}

QByteArray CutUtf8(const QString& text, int limit) {
    QByteArray bytes = text.toUtf8();
    if (limit < 0 || bytes.size() <= limit)
        return bytes;
    // With "aé" (61 C3 A9) and limit 2, the byte at 2 is a continuation, so n drops to 1 and only
    // "a" stays.
    qsizetype n = limit;
    // Back to the start of the character the cut would split.
    while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    return bytes;
}

int64_t LegacyInteger(const QVariant& value) {
    return integerOf(value);
}

namespace {

// The fields of a layout that a value by name can fill (outside arrays, with room in the record), by
// name, made once per layout.
using FillableFields = QHash<QString, std::vector<const TFDataDict*>>;
// The reference must be used before the next call, as a later insertion may move the cached
// entries.
const FillableFields& fillableFields(const DataDictInfo& dict) {
    static QHash<const TFDataDict*, FillableFields> cache;
    auto found = cache.find(dict.dictionary());
    if (found != cache.end())
        return *found;
    FillableFields fields;
    const int16_t memSize = dict.memSize();
    // A count, not a flag, so that the end of an inner array does not end the outer one.
    int depth = 0;
    for (const TFDataDict* e = dict.dictionary(); e != nullptr && e->type != kDDEnd; ++e) {
        // Fields inside arrays sit at offsets of their element: the callers fill arrays themselves.
        if (e->type >= kDDArray && e->type <= kDDDynPtrArray) {
            ++depth;
            continue;
        }
        if (e->type == kDDArrayEnd) {
            --depth;
            continue;
        }
        if (depth > 0 || e->name == nullptr || e->offset < 0)
            continue;
        const size_t width = e->type == kDDString ? sizeof(QString)
                             : e->type == kDDTime ? sizeof(TimeType70)
                                                  : DataDictPlainMemWidth(e->type, e->param);
        // With a memSize of 12, a four-byte field at offset 10 would end at 14 and is left out.
        if (width == 0 || size_t(e->offset) + width > size_t(memSize))
            continue;
        fields[QString::fromUtf8(e->name)].push_back(e);
    }
    return *cache.insert(dict.dictionary(), std::move(fields));
}

} // namespace

// The record needs at least memSize bytes. Fields that get no value keep their contents, so the
// caller sets the defaults.
void FillLegacyRecord(const DataDictInfo& dict, void* record, const QVariantMap& values) {
    char* base = static_cast<char*>(record);
    const FillableFields& fields = fillableFields(dict);
    // Records are filled by the hundred thousand: one hash look-up per value.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it->isValid())
            continue;
        const auto found = fields.constFind(it.key());
        if (found == fields.cend())
            continue;
        // A name may occur more than once in a layout, and each such field gets the value in its
        // own type.
        for (const TFDataDict* e : *found)
            putField(*e, base + e->offset, *it);
    }
}

} // namespace convert
