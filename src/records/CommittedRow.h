#pragma once

// The typed reads of the stored forms, over a live object (its own typed reads) or over the committed
// values of one straight from its fetched row (CommittedRow). The field tables read a record's
// committed values through the second without a value object or a lookup per field.

#include "core/values/StoredAmount.h"
#include "records/RecordEntity.h"
#include "store/PackedRow.h"

namespace RecordEntity {

// The committed values of an object (as committedValue() gives them) read from its fetched row, where
// the row holds them: each read answers what the object's own typed read answers (Object::intValue and
// the others) and false where it does. A property changed since the row was read is held beside it
// and answers false, as does every property of an object without a packed row; committedValue() then
// answers.
class CommittedRow {
public:
    // Each read is inlined into the reader of its field: a record reads a hundred of them.
    explicit CommittedRow(const store::Object& mo)
        : m_mo(mo), m_row(mo.packedRow()), m_props(mo.entity().properties.data()),
          m_count(mo.entity().properties.size()) {}

    const store::Object& object() const { return m_mo; }
    bool holdsRow() const { return m_row != nullptr; }

    [[gnu::always_inline]] bool intValue(int prop, int64_t* out) const {
        const store::PropertyDesc* p = attribute(prop);
        if (!p)
            return false;
        using store::AttrType;
        switch (p->type) {
        case AttrType::Int16:
        case AttrType::Int32:
        case AttrType::Int64:
        case AttrType::Bool:
            if (!m_row->intAt(*p, out))
                *out = 0;
            if (p->type == AttrType::Bool)
                *out = *out != 0 ? 1 : 0;
            return true;
        default:
            return false;
        }
    }
    [[gnu::always_inline]] bool textBytes(int prop, QByteArrayView* out, bool* none) const {
        const store::PropertyDesc* p = attribute(prop, store::AttrType::String);
        return p && m_row->textAt(*p, out, none);
    }
    [[gnu::always_inline]] bool decimalValue(int prop, store::Decimal* out, bool* none) const {
        const store::PropertyDesc* p = attribute(prop, store::AttrType::Decimal);
        if (!p)
            return false;
        *none = !m_row->decimalAt(*p, out);
        return true;
    }
    [[gnu::always_inline]] bool dateSeconds(int prop, double* out, bool* none) const {
        const store::PropertyDesc* p = attribute(prop, store::AttrType::Date);
        if (!p)
            return false;
        *none = !m_row->realAt(*p, out);
        return true;
    }
    // The target of a to-one as committedValue() names it, resolved in the object's context (none when
    // unset, or without a context).
    bool toOneId(int prop, store::ObjectId* out) const {
        if (!m_row || prop < 0 || size_t(prop) >= m_count || m_mo.isHeldBesideRow(prop) ||
            m_mo.isChanged(prop) || m_mo.isInserted())
            return false;
        const store::PropertyDesc& p = m_props[prop];
        if (!p.isToOne())
            return false;
        int64_t pk = 0;
        store::Context* ctx = m_mo.context();
        if (!m_row->intAt(p, &pk) || !ctx) {
            *out = store::ObjectId();
            return true;
        }
        *out = ctx->resolveId(store::ObjectId{m_mo.modelPtr()->entities()[size_t(p.destEntity)].number, pk});
        return true;
    }

private:
    [[gnu::always_inline]] const store::PropertyDesc* attribute(int prop) const {
        if (!m_row || prop < 0 || size_t(prop) >= m_count || m_mo.isHeldBesideRow(prop))
            return nullptr;
        const store::PropertyDesc& p = m_props[prop];
        return p.isAttribute() && p.isStored() ? &p : nullptr;
    }
    [[gnu::always_inline]] const store::PropertyDesc* attribute(int prop, store::AttrType type) const {
        const store::PropertyDesc* p = attribute(prop);
        return p && p->type == type ? p : nullptr;
    }

    const store::Object& m_mo;
    const store::PackedRow* m_row;
    const store::PropertyDesc* m_props;
    size_t m_count;
};

// The typed reads of the stored forms over `src`, a live object or a CommittedRow: each gives what the
// form's reader gives from a source over the same values, and false where the typed read does not answer.
namespace typed {

template <class Src>
[[gnu::always_inline]] inline bool ReadIntOf(const Src& src, int prop, int64_t* out) {
    return src.intValue(prop, out);
}

template <class Src>
[[gnu::always_inline]] inline bool ReadStringOf(const Src& src, int prop, QString* out) {
    QByteArrayView bytes;
    bool none = false;
    if (!src.textBytes(prop, &bytes, &none))
        return false;
    if (!none && !bytes.isEmpty())
        *out = QString::fromUtf8(bytes);
    else if (out->isNull() || !out->isEmpty()) // a record's texts start empty already
        *out = EmptyText();
    return true;
}

template <class Src>
[[gnu::always_inline]] inline bool ReadAmountTextOf(const Src& src, int prop, BalType* out) {
    QByteArrayView bytes;
    bool none = false;
    if (!src.textBytes(prop, &bytes, &none))
        return false;
    BalType b;
    cdBytesToBalType(none ? QByteArrayView() : bytes, &b);
    *out = b;
    return true;
}

template <class Src>
[[gnu::always_inline]] inline bool ReadDecimalOf(const Src& src, int prop, BalKind kind, BalType* out) {
    store::Decimal d;
    bool none = false;
    if (!src.decimalValue(prop, &d, &none))
        return false;
    if (none)
        d = store::Decimal();
    *out = NSDecimalNumber2Bal(FromStoreDecimal(d), kind == kBalQty ? 1 : 0);
    return true;
}

template <class Src>
[[gnu::always_inline]] inline bool ReadDayOf(const Src& src, int prop, DateType* out) {
    double seconds = 0;
    bool none = false;
    if (!src.dateSeconds(prop, &seconds, &none))
        return false;
    *out = none ? NullDate() : DayFromStoreSeconds(seconds);
    return true;
}

template <class Src>
[[gnu::always_inline]] inline bool ReadDateOf(const Src& src, int prop, QDateTime* out) {
    double seconds = 0;
    bool none = false;
    if (!src.dateSeconds(prop, &seconds, &none))
        return false;
    *out = none ? QDateTime() : store::dates::fromStoreSeconds(seconds);
    return true;
}

// The reads over a committed row by the names of those over an object, for readers written once for
// both.
inline bool ReadInt(const CommittedRow& c, int prop, int64_t* out) {
    return ReadIntOf(c, prop, out);
}
inline bool ReadString(const CommittedRow& c, int prop, QString* out) {
    return ReadStringOf(c, prop, out);
}
inline bool ReadAmountText(const CommittedRow& c, int prop, BalType* out) {
    return ReadAmountTextOf(c, prop, out);
}
inline bool ReadDecimal(const CommittedRow& c, int prop, BalKind kind, BalType* out) {
    return ReadDecimalOf(c, prop, kind, out);
}
inline bool ReadDay(const CommittedRow& c, int prop, DateType* out) {
    return ReadDayOf(c, prop, out);
}
inline bool ReadDate(const CommittedRow& c, int prop, QDateTime* out) {
    return ReadDateOf(c, prop, out);
}

} // namespace typed
} // namespace RecordEntity
