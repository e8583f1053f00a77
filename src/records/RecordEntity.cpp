/*
 * Carries field values between plain records and store objects and leaves an object untouched
 * where the value already matches. A dispatch call runs the registration once, finds the entity's
 * converters by name and hands them the object and the record. Writes by key resolve the key to a
 * property index, compare with the current value and then set it; the typed writers go straight to
 * the object's setters and return false when the ordinary writer must take over. Reads try a
 * source's typed answer first and fall back to its QVariant. The converter registry, the hook and
 * two switches are shared by the whole process, while the write hint and the two day caches belong
 * to one thread.
 */
#include "records/RecordEntity.h"

#include "core/base/DebugLog.h"
#include "core/values/DateExt.h"
#include "core/values/StoredAmount.h"
#include "records/CommittedRow.h"
#include "store/Predicate.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QHash>

#include <array>
#include <cmath>
#include <limits>

namespace {

// The hook is created on first use and handed out by reference, so SetUnmappedKeyHook can replace
// it in place.
std::function<void(const QString&, const QString&)>& unmappedHook() {
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

// An empty std::function tests as false, so without a hook a refused write passes silently and the
// caller simply carries on with its next field.
void reportUnmapped(const store::Object& mo, QStringView key) {
    if (unmappedHook())
        unmappedHook()(mo.entityName(), key.toString());
}

bool isNil(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The object a to-one value names: the object itself, or its id in the object's context.
store::ObjectPtr objectOf(const QVariant& v, store::Context* ctx) {
    // Turning an id into its object lets callers compare two to-one values by pointer, whichever
    // form each of them has. Without a context an id names no object.
    if (v.typeId() == qMetaTypeId<store::ObjectId>())
        return ctx ? ctx->objectWithId(v.value<store::ObjectId>()) : nullptr;
    return v.canConvert<store::ObjectPtr>() ? v.value<store::ObjectPtr>() : nullptr;
}

// Expects two non-nil values, the new one already normalized to the property's type. Binary,
// decimal and text values have their own equality here; the remaining types go through the store's
// ordering, where 0 means equal.
bool sameAttribute(const store::PropertyDesc& p, const QVariant& cur, const QVariant& nv) {
    using store::AttrType;
    if (p.type == AttrType::Value) {
        const store::Blob a = cur.value<store::Blob>(), b = nv.value<store::Blob>();
        return a.byteOrder() == b.byteOrder() && a.data() == b.data();
    }
    if (p.type == AttrType::Decimal)
        return cur.value<store::Decimal>() == nv.value<store::Decimal>();
    if (p.type == AttrType::String)
        return cur.toString() == nv.toString();
    return store::valuerules::compare(p.type, cur, nv) == 0;
}

} // namespace

void SetUnmappedKeyHook(std::function<void(const QString&, const QString&)> hook) {
    unmappedHook() = std::move(hook);
}

namespace {

// Kept per thread, so a hint set while one thread writes its rows cannot redirect the writes of
// another.
thread_local RecordEntity::WriteHint::State gWriteHint;

// The key's property in the object's entity: the one the field table resolved, or found by name.
int writtenProperty(const store::Object& mo, QStringView key) {
    const RecordEntity::WriteHint::State& h = gWriteHint;
    // The entity has to match as well as the key, because a property index has a meaning only
    // within its own entity. The key is matched by address and length; an equal text held
    // elsewhere takes the lookup by name.
    if (h.entity == &mo.entity() && h.key == key.data() && h.size == key.size())
        return h.prop;
    return mo.entity().propertyIndex(key);
}

} // namespace

void AssignIfChanged(store::Object& mo, const QVariant& value, QStringView key) {
    RecordEntity::AssignIfChangedAt(mo, writtenProperty(mo, key), value, key);
}

// The order matters: the property is checked, a to-one is settled by object identity, and an
// attribute then passes through default, normalization and comparison before it is set. For a
// required number whose default is 0 and which holds 0, a nil value becomes 0, compares equal and
// writes nothing.
void RecordEntity::AssignIfChangedAt(store::Object& mo, int index, const QVariant& value, QStringView key) {
    const store::EntityDesc& entity = mo.entity();
    if (index < 0) {
        reportUnmapped(mo, key);
        return;
    }
    const store::PropertyDesc& p = entity.properties[size_t(index)];
    if (p.isToMany()) {
        reportUnmapped(mo, key);
        return;
    }
    const QVariant cur = mo.value(index);
    if (p.isToOne()) {
        const store::ObjectPtr now = objectOf(cur, mo.context()),
                               next = isNil(value) ? nullptr : objectOf(value, mo.context());
        if (now == next)
            return;
        if (!mo.setValue(index, next ? QVariant::fromValue(next) : QVariant()))
            reportUnmapped(mo, key);
        return;
    }
    QVariant nv = value;
    // The default is put in before normalization, so it is brought to the property's type like a
    // given value.
    if (isNil(nv) && !p.optional)
        nv = p.defaultValue;
    bool ok = true;
    // Normalizing first gives the comparison below a value in the attribute's own type. A value
    // that cannot be brought to it is reported and the attribute keeps what it had.
    nv = store::valuerules::normalize(p.type, nv, &ok);
    if (!ok) {
        reportUnmapped(mo, key);
        return;
    }
    if (isNil(cur) && isNil(nv))
        return;
    // A nil against a real value counts as a change and must not reach sameAttribute: there a nil
    // text converts to an empty string and would look equal to a stored empty text.
    if (!isNil(cur) && !isNil(nv) && sameAttribute(p, cur, nv))
        return;
    if (!mo.setValue(index, nv))
        reportUnmapped(mo, key);
}

namespace RecordEntity {

namespace {
// Gives 0 for an absent value and 1 or 0 for a flag, so AssignInt and AssignBool can compare plain
// numbers.
int64_t currentInt(const store::Object& mo, int prop) {
    // A stored number or flag read straight from the row, as the value below would give it.
    if (int64_t n = 0; mo.intValue(prop, &n))
        return n;
    const QVariant v = mo.value(prop);
    if (isNil(v))
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toLongLong();
}
} // namespace

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

QImage PngImage(const QByteArray& bytes) {
    // This bounds the encoded bytes and is checked before a decoder sees them; the decoded size
    // has its own limit below.
    constexpr qsizetype kMaxBytes = 20 * 1024 * 1024;
    if (bytes.isEmpty())
        return {};
    if (bytes.size() > kMaxBytes) {
        qWarning().noquote() << "a stored picture of" << bytes.size() << "bytes is too large and is not read";
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes of decoded pixels, which the byte check cannot bound: a small
    // compressed file may declare 20000 by 20000 pixels, about 1.5 GB at four bytes each. Such a
    // picture fails to read and comes back as a null image.
    reader.setAllocationLimit(256);
    QImage image = reader.read();
    if (image.isNull())
        qWarning().noquote() << "a stored picture cannot be read:" << reader.errorString();
    return image;
}

QString LiteralLikePattern(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The backslash is escaped too, otherwise one in the typed text would act on the character
        // after it. The text 5*2 becomes 5\*2.
        if (c == u'*' || c == u'?' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

// The write goes by key through AssignIfChanged, which resolves the property again; a matching
// write hint makes that second look-up a few comparisons.
void AssignInt(store::Object& mo, QStringView key, int64_t field) {
    if (const int prop = writtenProperty(mo, key); prop < 0)
        reportUnmapped(mo, key);
    else if (currentInt(mo, prop) != field)
        AssignIfChanged(mo, QVariant(qlonglong(field)), key);
}

// Compares truth and not number: a stored 1 and a field of 7 are both true, so nothing is written.
// When they differ, a plain true or false is stored.
void AssignBool(store::Object& mo, QStringView key, int64_t field) {
    if (const int prop = writtenProperty(mo, key); prop < 0)
        reportUnmapped(mo, key);
    else if ((currentInt(mo, prop) != 0) != (field != 0))
        AssignIfChanged(mo, QVariant(field != 0), key);
}

// Saves the current hint without clearing it, so an outer scope's hint stays in force until expect
// is called here.
WriteHint::WriteHint() : m_saved(gWriteHint) {}

WriteHint::~WriteHint() {
    gWriteHint = m_saved;
}

// Keeps the addresses of the entity and of the key's characters, not copies. Both must stay alive
// and unmodified while the hint is in force, that is until the next expect or the end of the
// scope.
void WriteHint::expect(const store::EntityDesc& entity, const QString& key, int prop) {
    gWriteHint = State{&entity, key.constData(), key.size(), prop};
}

// Differs from AssignInt for an absent attribute and a field of 0: there both read as 0 and
// nothing happens, here nil and 0 differ and the 0 is written.
void AssignIntAlways(store::Object& mo, QStringView key, int64_t field) {
    AssignIfChanged(mo, QVariant(qlonglong(field)), key);
}

void AssignBoolAlways(store::Object& mo, QStringView key, bool field) {
    AssignIfChanged(mo, QVariant(field), key);
}

// In Qt 6 a QVariant holding a null QString does not report itself as null, so nil has to be an
// empty QVariant for isNil to see it. An empty but non-null string stays a value.
QVariant StringValue(const QString& s) {
    return s.isNull() ? QVariant() : QVariant(s);
}

QVariant DateObjectValue(const QDateTime& d) {
    return d.isValid() ? QVariant(d.toUTC()) : QVariant();
}

QVariant AmountText(const BalType& amount) {
    return balTypeToCDString(&amount);
}

QVariant AmountObjectText(const TFBalTypeRef& amount) {
    return tfBalTypeToCDString(amount.get());
}

QVariant DecimalValue(const BalType& amount) {
    return QVariant::fromValue(ToStoreDecimal(amount.asNSDecimalNumber()));
}

QVariant DecimalValue(const TFBalTypeRef& amount) {
    if (!amount)
        return QVariant::fromValue(store::Decimal::nan());
    return DecimalValue(amount->bal());
}

QVariant DayValue(DateType date) {
    return DateExt::dateWithDateType(&date);
}

// The reference points into this thread's cache and holds until a later call puts another day in
// the same slot. Use it or copy it before asking for a further day.
const StoredDay& StoredDayOf(DateType date) {
    // Writes of many lines meet the same few hundred days again and again.
    struct Known {
        bool set = false;
        uint32_t word = 0;
        StoredDay day;
    };
    thread_local std::array<Known, 256> known;
    // The mask picks a slot by the low eight bits, which works because 256 is a power of two.
    // Words 3 and 259 share slot 3, so the whole word is compared; the set flag keeps a fresh slot
    // from passing for word 0.
    Known& slot = known[size_t(date.Get()) & (known.size() - 1)];
    if (!slot.set || slot.word != date.Get()) {
        slot.day.date = DayValue(date).toDateTime();
        slot.day.valid = slot.day.date.isValid();
        slot.day.seconds = slot.day.valid ? store::dates::toStoreSeconds(slot.day.date) : 0;
        slot.word = date.Get();
        slot.set = true;
    }
    return slot.day;
}

bool SameStoredSeconds(double stored, double seconds) {
    // The date a stored value reads as is kept to whole milliseconds.
    const double scaled = stored * 1000.0;
    // The bound stays just under 2 to the 53rd, up to which a double holds whole numbers exactly,
    // and it also makes not-a-number compare unequal. A stored 86400.0004 scales to 86400000.4,
    // rounds to 86400000 and so equals 86400 seconds.
    return std::fabs(scaled) < 9.0e15 && double(qint64(std::llround(scaled))) / 1000.0 == seconds;
}

void ReportRefused(const store::Object& mo, QStringView key) {
    reportUnmapped(mo, key);
}

bool& TypedConversions() {
    static bool on = true;
    return on;
}

bool& CommittedRowReads() {
    static bool on = true;
    return on;
}

namespace typed {

namespace {
// Indexes the properties without a range check, so callers of the typed functions that come here
// must pass a property that was found, never a negative index.
const store::PropertyDesc* attributeOf(const store::Object& mo, int prop) {
    const store::PropertyDesc& p = mo.entity().properties[size_t(prop)];
    return p.isAttribute() ? &p : nullptr;
}
bool isType(const store::Object& mo, int prop, store::AttrType type) {
    const store::PropertyDesc* p = attributeOf(mo, prop);
    return p && p->type == type;
}
// Flags count as integers here, so WriteInt and WriteFlag both accept number and Bool attributes.
bool isInteger(const store::Object& mo, int prop) {
    using store::AttrType;
    const store::PropertyDesc* p = attributeOf(mo, prop);
    return p && (p->type == AttrType::Int16 || p->type == AttrType::Int32 || p->type == AttrType::Int64 ||
                 p->type == AttrType::Bool);
}
// A setter's answer, reported as AssignIfChanged reports a refused value.
bool written(bool ok, const store::Object& mo, QStringView key) {
    // The answer is true even after a refusal. False from a typed writer means that the ordinary
    // writer should try, and that would report the same value a second time.
    if (!ok)
        reportUnmapped(mo, key);
    return true;
}
} // namespace

bool WriteInt(store::Object& mo, int prop, int64_t field, QStringView key) {
    return isInteger(mo, prop) && written(mo.setIntValue(prop, field), mo, key);
}

bool WriteFlag(store::Object& mo, int prop, bool field, QStringView key) {
    return isInteger(mo, prop) && written(mo.setFlagValue(prop, field), mo, key);
}

bool WriteString(store::Object& mo, int prop, const QString& s, QStringView key) {
    // A null text is nil, which a required attribute takes as its default: left to AssignIfChanged.
    return !s.isNull() && isType(mo, prop, store::AttrType::String) &&
           written(mo.setTextValue(prop, s), mo, key);
}

bool WriteDecimal(store::Object& mo, int prop, const store::Decimal& d, QStringView key) {
    return isType(mo, prop, store::AttrType::Decimal) && written(mo.setDecimalValue(prop, d), mo, key);
}

bool WriteDay(store::Object& mo, int prop, DateType date, QStringView key) {
    const StoredDay& day = StoredDayOf(date);
    // An invalid day or an attribute that is not a date is left to the ordinary writer, which
    // handles defaults and reports.
    if (!day.valid || !isType(mo, prop, store::AttrType::Date))
        return false;
    double stored = 0;
    if (bool none = false;
        mo.dateSeconds(prop, &stored, &none) && !none && SameStoredSeconds(stored, day.seconds))
        return true;
    // Reached when the attribute holds no date, holds another one, or gives no typed answer. An
    // equal date has returned true above without a call to the setter.
    return written(mo.setDateValue(prop, day.date), mo, key);
}

bool WriteDate(store::Object& mo, int prop, const QDateTime& d, QStringView key) {
    const store::PropertyDesc* p = attributeOf(mo, prop);
    if (!p || p->type != store::AttrType::Date)
        return false;
    if (d.isValid())
        return written(mo.setDateValue(prop, d), mo, key);
    // No date is nil, which a required attribute takes as its default: left to AssignIfChanged.
    double stored = 0;
    bool none = false;
    // True says there is nothing left to do: the attribute is already empty and no default would
    // fill it. In the other cases, such as a stored date to clear or a required attribute with a
    // default, false passes the work on.
    return mo.dateSeconds(prop, &stored, &none) && none && (p->optional || isNil(p->defaultValue));
}

bool ReadInt(const store::Object& mo, int prop, int64_t* out) {
    return ReadIntOf(mo, prop, out);
}

bool ReadString(const store::Object& mo, int prop, QString* out) {
    return ReadStringOf(mo, prop, out);
}

bool ReadAmountText(const store::Object& mo, int prop, BalType* out) {
    return ReadAmountTextOf(mo, prop, out);
}

bool ReadDecimal(const store::Object& mo, int prop, BalKind kind, BalType* out) {
    return ReadDecimalOf(mo, prop, kind, out);
}

bool ReadDay(const store::Object& mo, int prop, DateType* out) {
    return ReadDayOf(mo, prop, out);
}

bool ReadDate(const store::Object& mo, int prop, QDateTime* out) {
    return ReadDateOf(mo, prop, out);
}

} // namespace typed

QVariant BlobValue(const BLOB& blob) {
    return QVariant::fromValue(store::Blob(blob.data(), quint8(blob.byteOrder())));
}

QVariant BlobValue(const std::optional<BLOB>& blob) {
    return blob ? BlobValue(*blob) : QVariant();
}

void AssignRel(store::Object& mo, QStringView key, const QString& entity, int32_t recNum) {
    AssignRelAt(mo, writtenProperty(mo, key), key, entity, recNum);
}

void AssignRelAt(store::Object& mo, int prop, QStringView key, const QString& entity, int32_t recNum) {
    store::ObjectPtr target;
    // Record number 0 stands for no relation, so the target stays null and the code below clears
    // the relationship.
    if (recNum != 0 && mo.context())
        target = RecNumToMO(entity, *mo.context(), recNum);
    // The negative index is tested first because the next test uses it as an array position. An
    // unknown key or a property that is not a to-one goes to AssignIfChangedAt, which does the
    // reporting.
    if (prop < 0 || !mo.entity().properties[size_t(prop)].isToOne() || !store::Object::writesDirect()) {
        AssignIfChangedAt(mo, prop, target ? QVariant::fromValue(target) : QVariant(), key);
        return;
    }
    // As AssignIfChangedAt sets a to-one, without the target in a value.
    const QVariant cur = mo.value(prop);
    // Setting the same target again is skipped, so an unchanged relationship does not reach the
    // setter; two nulls count as the same.
    if ((cur.isValid() ? objectOf(cur, mo.context()) : nullptr) == target)
        return;
    if (!mo.setToOneValue(prop, target))
        reportUnmapped(mo, key);
}

// ---- Reading ----

int32_t ObjectSource::relRecNum(QStringView key) const {
    // Tries the cheap answers first: the target's id from the object, then the number from a
    // loaded target or from the store's mapping. The target object itself is asked for its number
    // only when these give none.
    const int prop = propertyOf(key);
    store::ObjectId id;
    bool held = m_mo.toOneId(prop, &id);
    if (!held && prop >= 0 && !m_mo.isFault()) {
        // An object without its stored row (written in this session) holds the target's id itself.
        const QVariant v = m_mo.value(prop);
        if (!v.isValid())
            return 0;
        held = v.typeId() == qMetaTypeId<store::ObjectId>();
        if (held)
            id = v.value<store::ObjectId>();
    }
    if (held) {
        if (id.isNull())
            return 0;
        // A target the context holds loaded answers without a fault being made for it.
        store::Context* ctx = m_mo.context();
        if (store::ObjectPtr t = ctx ? ctx->registeredObject(id) : nullptr; t && !t->isFault()) {
            int64_t n = 0;
            if (t->intValue(t->entity().recNumProp, &n))
                return int32_t(n);
        } else if (const quint32 n = ctx ? ctx->store().recNumMappings().recNumOf(id) : 0; n != 0) {
            // Not loaded here, but read or written before in the session: its number is known.
            return int32_t(n);
        }
    }
    // A target that is loaded but gives no typed number also ends up here, since the mapping is
    // asked only when the target is not loaded.
    store::ObjectPtr o = prop >= 0 ? m_mo.toOne(m_mo.entity().properties[size_t(prop)].name) : nullptr;
    if (!o)
        return 0;
    return int32_t(o->value(u"recNum").toLongLong());
}

int64_t ReadInt(const ValueSource& s, QStringView key) {
    if (int64_t n = 0; s.intValue(key, &n))
        return n;
    const QVariant v = s.value(key);
    if (isNil(v))
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // QVariant does not know the store's decimal as a number, so it is converted by hand. The
    // fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.typeId() == qMetaTypeId<store::Decimal>())
        return int64_t(v.value<store::Decimal>().toDouble());
    return v.toLongLong();
}

bool ReadBool(const ValueSource& s, QStringView key) {
    if (int64_t n = 0; s.intValue(key, &n))
        return n != 0;
    const QVariant v = s.value(key);
    return !isNil(v) && v.toBool();
}

QString ReadString(const ValueSource& s, QStringView key) {
    QByteArrayView bytes;
    bool none = false;
    if (s.textBytes(key, &bytes, &none))
        return none || bytes.isEmpty() ? EmptyText() : QString::fromUtf8(bytes);
    const QVariant v = s.value(key);
    // A value of another type is not turned into text: a stored number 5 reads as EmptyText(), not
    // as the character 5.
    if (isNil(v) || v.typeId() != QMetaType::QString)
        return EmptyText();
    return v.toString();
}

QDateTime ReadDateObject(const ValueSource& s, QStringView key) {
    double seconds = 0;
    if (bool none = false; s.dateSeconds(key, &seconds, &none))
        return none ? QDateTime() : store::dates::fromStoreSeconds(seconds);
    const QVariant v = s.value(key);
    if (isNil(v) || v.typeId() != QMetaType::QDateTime)
        return QDateTime();
    return v.toDateTime();
}

DateType DayFromStoreSeconds(double seconds) {
    // As ReadDay reads the date made of the seconds: to whole milliseconds, the distant past as no
    // date, then the UTC day of the whole seconds (truncated toward zero).
    static const qint64 epochMs = store::dates::epoch().toMSecsSinceEpoch();
    static const qint64 distantPastMs = DistantPast().toMSecsSinceEpoch();
    const double scaled = seconds * 1000.0;
    // Written as a negated less-than so that not-a-number takes this branch too. Beyond the bound
    // the whole milliseconds would no longer be exact, so the date object decides.
    if (!(std::fabs(scaled) < 9.0e15)) {
        const QDateTime d = store::dates::fromStoreSeconds(seconds);
        if (!d.isValid() || store::dates::isDistantPast(d))
            return NullDate();
        return DateExt::dateTypeWithPossibleNullDate(&d);
    }
    // A stored day is whole milliseconds mostly: it needs no rounding.
    const qint64 whole = qint64(scaled);
    // A value without a fraction is taken as it is and another one is rounded to the nearest
    // millisecond. Adding epochMs moves the count from the store's epoch to the Unix epoch.
    const qint64 ms = (double(whole) == scaled ? whole : qint64(std::llround(scaled))) + epochMs;
    if (double(ms - epochMs) / 1000.0 == store::dates::kDistantPastSeconds || ms == distantPastMs)
        return NullDate();
    const qint64 wholeSeconds = ms / 1000;
    // Days are rounded down, also before 1970, where plain division would round toward zero. For
    // -1 second, (1 + 86399) / 86400 is 1, giving day -1; -86400 also gives -1, and -86401 gives
    // -2.
    const qint64 days = wholeSeconds >= 0 ? wholeSeconds / 86400 : -((-wholeSeconds + 86399) / 86400);
    // Walks over many lines meet the same few hundred days again and again: the calendar's conversion is
    // kept for the days met last.
    struct Known {
        // Marks an unused slot. The bound on the seconds above keeps real day numbers far from
        // this value, so no separate flag is needed.
        qint64 days = std::numeric_limits<qint64>::min();
        DateType date;
    };
    thread_local std::array<Known, 256> known;
    // The conversion to an unsigned size wraps a negative day into range: day -1 lands in slot
    // 255. Days 256 apart share a slot, which is why the day itself is compared next.
    Known& slot = known[size_t(days) & (known.size() - 1)];
    if (slot.days != days) {
        // The day count starts at 1 January 1970, whose Julian day is 2440588, so day 0 maps to
        // that date.
        slot.date = DateFromQDate(QDate::fromJulianDay(days + 2440588));
        slot.days = days;
    }
    return slot.date;
}

DateType ReadDay(const ValueSource& s, QStringView key) {
    double seconds = 0;
    if (bool none = false; s.dateSeconds(key, &seconds, &none))
        return none ? NullDate() : DayFromStoreSeconds(seconds);
    const QDateTime d = ReadDateObject(s, key);
    if (!d.isValid() || store::dates::isDistantPast(d))
        return NullDate();
    return DateExt::dateTypeWithPossibleNullDate(&d);
}

BalType ReadAmountText(const ValueSource& s, QStringView key) {
    QByteArrayView bytes;
    bool none = false;
    if (s.textBytes(key, &bytes, &none)) {
        BalType b;
        // A missing text is parsed as empty bytes, matching the empty string that the QVariant
        // path below passes for nil.
        cdBytesToBalType(none ? QByteArrayView() : bytes, &b);
        return b;
    }
    const QVariant v = s.value(key);
    BalType b;
    cdStringToBalType(isNil(v) ? QString() : v.toString(), &b);
    return b;
}

TFBalTypeRef ReadAmountTextObject(const ValueSource& s, QStringView key) {
    const QVariant v = s.value(key);
    const QString text = isNil(v) ? QString() : v.toString();
    // The literal text NULL counts as no amount, just like an empty or missing text, and gives an
    // empty dollar amount instead of being parsed.
    if (text.isEmpty() || text == QLatin1String("NULL"))
        return RecordAmounts::emptyDollar();
    return RecordAmounts::make(cdStringToTFBalType(text));
}

BalType ReadDecimal(const ValueSource& s, QStringView key, BalKind kind) {
    store::Decimal d;
    if (bool none = false; !s.decimalValue(key, &d, &none)) {
        // If the value is nil or has no numeric form, d keeps its default-constructed value and is
        // converted like a read one.
        const QVariant v = s.value(key);
        if (!isNil(v)) {
            if (v.typeId() == qMetaTypeId<store::Decimal>())
                d = v.value<store::Decimal>();
            else if (v.canConvert<double>())
                d = store::Decimal::fromDouble(v.toDouble());
        }
    } else if (none) {
        // Resets d, so the result does not depend on what the source left there when it reported
        // no value.
        d = store::Decimal();
    }
    return NSDecimalNumber2Bal(FromStoreDecimal(d), kind == kBalQty ? 1 : 0);
}

std::optional<BLOB> ReadBlob(const ValueSource& s, QStringView key) {
    const QVariant v = s.value(key);
    if (isNil(v) || v.typeId() != qMetaTypeId<store::Blob>())
        return std::nullopt;
    const store::Blob b = v.value<store::Blob>();
    return BLOB(int32_t(b.byteOrder()), b.data());
}

store::Decimal ToStoreDecimal(const DecimalNumber& n) {
    if (n.IsNaN())
        return store::Decimal::nan();
    uint64_t m = n.mantissa;
    int exp = n.exponent;
    // Digits beyond the store's scale are cut, not rounded: a mantissa of 12399 two places too
    // deep becomes 123. The loop stops early once nothing but zero is left.
    while (exp < -store::Decimal::kMaxScale && m != 0) {
        m /= 10;
        ++exp;
    }
    // A mantissa that ran out to zero can leave the exponent still too low; zero is the same at
    // the largest scale.
    if (exp < -store::Decimal::kMaxScale)
        exp = -store::Decimal::kMaxScale;
    // The store's scale is the negated exponent, so a positive exponent is multiplied into the
    // mantissa: 5 with exponent 3 becomes 5000 at scale 0. The test comes before the
    // multiplication, and a number that would not fit becomes not-a-number instead of wrapping.
    while (exp > 0) {
        if (m > uint64_t(std::numeric_limits<int64_t>::max()) / 10)
            return store::Decimal::nan();
        m *= 10;
        --exp;
    }
    // Needed for numbers that skipped the loop above: the mantissa is unsigned and may exceed the
    // signed range, which the cast and the negation below rely on.
    if (m > uint64_t(std::numeric_limits<int64_t>::max()))
        return store::Decimal::nan();
    const int64_t signedM = n.negative ? -int64_t(m) : int64_t(m);
    return store::Decimal(signedM, -exp);
}

DecimalNumber FromStoreDecimal(const store::Decimal& d) {
    if (d.isNaN())
        return DecimalNumber::NotANumber();
    const int64_t m = d.mantissa();
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // has no signed form. A mantissa of -250 at scale 2 becomes 250 with exponent -2 and the
    // negative flag, that is -2.50.
    const uint64_t mag = m < 0 ? uint64_t(0) - uint64_t(m) : uint64_t(m);
    return DecimalNumber::Make(mag, int16_t(-d.scale()), m < 0);
}

// ---- Objects by record number ----

store::ObjectPtr StoreRecNumContext::cachedObjectForRecNum(const QString& entity, int32_t recNum) {
    const store::ObjectId id =
        store::TFManagedObject::objectIDForRecNum(m_ctx.store(), quint32(recNum), entity);
    if (id.isNull())
        return nullptr;
    store::ObjectPtr o = m_ctx.objectWithId(id);
    if (o && o->isFault()) {
        // A context that keeps its objects reads the row once. One that does not would read it again at
        // every look-up: it only asks whether the row is there, and the values are read when wanted.
        const bool there = m_ctx.retainsRegisteredObjects() ? o->fireFault()
                                                            : m_ctx.store().rowExists(o->objectId(), nullptr);
        if (!there)
            return nullptr; // its row is gone
    }
    return o;
}

bool StoreRecNumContext::isPublishingEditConnection() {
    store::TFCoreDataAccess* c = m_ctx.connection();
    return c && c->isEditConnection() && c->shouldPublishConnectionSave();
}

store::ObjectPtr StoreRecNumContext::registeredObjectWithRecNum(const QString& entity, int32_t recNum) {
    return store::TFCoreDataAccessHelper::registeredManagedObjectForTableID(
        entity, store::Predicate::keyEquals(QStringLiteral("recNum"), recNum), m_ctx);
}

RecNumFetchResult<store::ObjectPtr> StoreRecNumContext::fetchWithRecNum(const QString& entity, int32_t recNum,
                                                                        int limit) {
    RecNumFetchResult<store::ObjectPtr> out;
    if (!m_ctx.model().entity(entity)) {
        out.error = QStringLiteral("No entity %1").arg(entity);
        return out;
    }
    store::FetchRequest r(entity, store::Predicate::keyEquals(QStringLiteral("recNum"), recNum));
    r.limit = limit;
    store::Error e;
    out.objects = m_ctx.fetch(r, &e);
    // The fetched objects are returned beside the error text, so a caller must look at the error
    // before taking an empty list as not found.
    if (e.isSet())
        out.error = e.description();
    return out;
}

store::ObjectPtr StoreRecNumContext::insertObject(const QString& entity, int32_t recNum, int16_t type) {
    store::ObjectPtr o = m_ctx.insert(entity);
    if (o) {
        o->setValue(u"recNum", recNum);
        o->setValue(u"type", type);
    }
    return o;
}

void StoreRecNumContext::log(const QString& text) {
    DebugPrint(text);
}

store::ObjectPtr RecNumToMO(const QString& entity, store::Context& ctx, int32_t recNum) {
    StoreRecNumContext c(ctx);
    return recNum2MO(entity, c, recNum);
}

// ---- Dispatch ----

namespace {
struct Converters {
    Object2EntityFn toEntity;
    Entity2ObjectFn toObject;
    QStringList keys;
};
QHash<QString, Converters>& registry() {
    static QHash<QString, Converters> r;
    return r;
}
} // namespace

void RegisterConverters(const QString& entity, Object2EntityFn toEntity, Entity2ObjectFn toObject,
                        const QStringList& keys) {
    Converters& c = registry()[entity];
    if (!c.toEntity) {
        c = Converters{std::move(toEntity), std::move(toObject), keys};
        return;
    }
    // A second kind of the same entity: each converter tries the earlier kind first.
    c.toEntity = [first = std::move(c.toEntity), next = std::move(toEntity)](
                     store::Object& mo, const DBRecordInfo& r) { return first(mo, r) || next(mo, r); };
    // Each added kind wraps the earlier function, and the chain stops at the first one that
    // answers true. Converters from RegisterKind leave a record of another type alone and answer
    // false. A kind whose class is a base of another must be registered after it, or it would take
    // the derived records.
    c.toObject = [first = std::move(c.toObject), next = std::move(toObject)](
                     store::Object& mo, DBRecordInfo& r) { return first(mo, r) || next(mo, r); };
    for (const QString& k : keys)
        if (!c.keys.contains(k))
            c.keys << k;
}

// The static's initializer runs once even with several threads, and a second run would chain the
// same converters again. The three registration functions must not call this function or the
// dispatch, since re-entering the initializer is undefined.
void RegisterAllConverters() {
    static const bool done = [] {
        RegisterListConverters();
        RegisterTransactionConverters();
        RegisterSettingsConverters();
        return true;
    }();
    (void)done;
}

QStringList ConvertedEntities() {
    RegisterAllConverters();
    QStringList out = registry().keys();
    // QHash returns its keys in no fixed order; sorting makes the list the same from run to run.
    out.sort();
    return out;
}

QStringList CarriedKeys(const QString& entity) {
    RegisterAllConverters();
    // An unknown entity gives an empty list, and value() does not add an entry for it.
    return registry().value(entity).keys;
}

} // namespace RecordEntity

bool DispatchObject2Entity(const QString& entity, store::Object& mo, const DBRecordInfo& record) {
    RecordEntity::RegisterAllConverters();
    auto it = RecordEntity::registry().constFind(entity);
    // An entity registered through RegisterKeys is present but has an empty function, and calling
    // that would throw. It answers false like an unknown name.
    if (it == RecordEntity::registry().constEnd() || !it->toEntity)
        return false;
    return it->toEntity(mo, record);
}

bool DispatchEntity2Object(const QString& entity, store::Object& mo, DBRecordInfo& record) {
    RecordEntity::RegisterAllConverters();
    auto it = RecordEntity::registry().constFind(entity);
    if (it == RecordEntity::registry().constEnd() || !it->toObject)
        return false;
    return it->toObject(mo, record);
}
