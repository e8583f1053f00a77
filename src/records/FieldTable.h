#pragma once

// One table per record kind drives both directions of its converter. Each row names the attribute, the
// record member and the stored form, so a field is written and read from the same row, and the table
// lists the attributes the kind carries (a test holds that list against the model). Special cases are
// rows too: a form of their own (hooks), a row carried by live transactions only, or one that is read
// and never written.

#include "core/values/StoredAmount.h"
#include "records/CommittedRow.h"
#include "records/RecordEntity.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace RecordEntity {

template <class R>
struct FieldRow {
    using Writer = std::function<void(const R&, store::Object&, const QString& key)>;
    using Reader = std::function<void(const ValueSource&, R&, const QString& key)>;
    // Shortcuts over a live object whose property the table resolved (TypedConversions): the typed
    // writer writes the field as `write` does, through the object's typed setters; the typed reader
    // reads it as `read` reads it from a source over the object, through the object's typed reads.
    // Each answers false where it does not (then `write` or `read` runs). A row whose write or read is
    // replaced replaces or drops its shortcut too.
    using TypedWriter = std::function<bool(const R&, store::Object&, int prop, const QString& key)>;
    using TypedReader = std::function<bool(const store::Object&, int prop, R&)>;
    // The same over an object's committed values (CommittedRow): the field as `read` reads it from a
    // source over them, or false where the row does not answer.
    using CommittedReader = std::function<bool(const CommittedRow&, int prop, R&)>;

    FieldRow() = default;
    FieldRow(QString k, Writer w, Reader r) : key(std::move(k)), write(std::move(w)), read(std::move(r)) {}

    QString key;
    Writer write;          // none: the record never writes the attribute
    Reader read;           // none: the record never reads it
    bool liveOnly = false; // memorized transactions neither write nor read it
    TypedWriter typedWrite;
    TypedReader typedRead;
    CommittedReader committedRead;

    FieldRow& notMemorized() {
        liveOnly = true;
        return *this;
    }
    FieldRow& readOnly() {
        write = nullptr;
        typedWrite = nullptr;
        return *this;
    }
    // A reader that takes either source (a generic lambda) reads the committed values too.
    template <class Reader>
    FieldRow& typed(TypedWriter w, Reader r) {
        typedWrite = std::move(w);
        if constexpr (std::is_invocable_r_v<bool, Reader&, const CommittedRow&, int, R&>)
            committedRead = r;
        else
            committedRead = nullptr;
        typedRead = std::move(r);
        return *this;
    }
    FieldRow& committed(CommittedReader r) {
        committedRead = std::move(r);
        return *this;
    }
};

template <class R>
class FieldTable {
public:
    using Row = FieldRow<R>;
    FieldTable() = default;
    FieldTable(std::initializer_list<Row> rows) : m_rows(rows) {}
    // A copy takes the rows; it resolves keys afresh.
    FieldTable(const FieldTable& other) : m_rows(other.m_rows) {}
    FieldTable(FieldTable&& other) noexcept : m_rows(std::move(other.m_rows)) {}
    FieldTable& operator=(const FieldTable& other) {
        if (this != &other) {
            std::lock_guard lock(m_resolvedLock);
            m_rows = other.m_rows;
            m_resolved.clear();
        }
        return *this;
    }

    FieldTable& add(Row row) {
        m_resolved.clear();
        m_rows.push_back(std::move(row));
        return *this;
    }
    FieldTable& add(std::initializer_list<Row> rows) {
        m_resolved.clear();
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        return *this;
    }
    FieldTable& add(const std::vector<Row>& rows) {
        m_resolved.clear();
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        return *this;
    }

    void write(const R& r, store::Object& mo, bool memorized = false) const {
        // Each row's key goes to its property without a lookup by name.
        const std::shared_ptr<const std::vector<int>> props = mo.modelPtr() ? resolved(mo) : nullptr;
        const bool typed = props && TypedConversions();
        WriteHint hint;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (row.write && !(memorized && row.liveOnly)) {
                if (props) {
                    const int prop = (*props)[i];
                    if (typed && prop >= 0 && row.typedWrite && row.typedWrite(r, mo, prop, row.key))
                        continue;
                    hint.expect(mo.entity(), row.key, prop);
                }
                row.write(r, mo, row.key);
            }
        }
    }
    void read(const ValueSource& s, R& r, bool memorized = false) const {
        if (store::Object* mo = s.object(); mo && mo->modelPtr()) {
            // A live object: every key goes straight to its property.
            readKeyed(*mo, ObjectSource(*mo), r, memorized);
            return;
        }
        for (const Row& row : m_rows)
            if (row.read && !(memorized && row.liveOnly))
                row.read(s, r, row.key);
    }
    // Reads through a source over `mo` whose typed reads are the object's (a StoreObjectSource), as
    // ObjectSource: each key goes to its property without a lookup by name, and a field the object's
    // typed reads answer is read from them.
    template <class Source>
    requires std::is_base_of_v<StoreObjectSource, Source>
    void readKeyed(const store::Object& mo, const Source& source, R& r, bool memorized = false) const {
        const std::shared_ptr<const std::vector<int>> props = resolved(mo);
        const bool typed = TypedConversions();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (row.read && !(memorized && row.liveOnly)) {
                const int prop = (*props)[i];
                if (typed && prop >= 0 && row.typedRead && row.typedRead(mo, prop, r))
                    continue;
                source.expect(row.key, prop);
                row.read(source, r, row.key);
            }
        }
    }
    // The committed values of `mo` (as readKeyed reads them through `source`, a source over them): each
    // field a row's committed reader answers straight from the object's fetched row, the others
    // through `source`.
    template <class Source>
    requires std::is_base_of_v<StoreObjectSource, Source>
    void readCommitted(const store::Object& mo, const Source& source, R& r) const {
        const CommittedRow committed(mo);
        if (!committed.holdsRow() || !TypedConversions() || !CommittedRowReads()) {
            readKeyed(mo, source, r);
            return;
        }
        const std::shared_ptr<const std::vector<int>> props = resolved(mo);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (!row.read)
                continue;
            const int prop = (*props)[i];
            if (prop >= 0) {
                if (row.committedRead) {
                    if (row.committedRead(committed, prop, r))
                        continue;
                } else if (row.typedRead && row.typedRead(mo, prop, r)) {
                    continue;
                }
            }
            source.expect(row.key, prop);
            row.read(source, r, row.key);
        }
    }
    // The rows whose keys `keep` accepts, in table order: a reader of a few fields.
    template <class Keep>
    FieldTable subset(Keep&& keep) const {
        FieldTable out;
        for (const Row& row : m_rows)
            if (keep(row.key))
                out.m_rows.push_back(row);
        return out;
    }
    QStringList keys() const {
        QStringList out;
        for (const Row& row : m_rows)
            out << row.key;
        return out;
    }

private:
    // The property of each row's key in the object's entity, found once per entity and model.
    struct Resolved {
        std::weak_ptr<const store::Model> model;
        int entity = -1;
        std::shared_ptr<const std::vector<int>> props;
    };
    std::shared_ptr<const std::vector<int>> resolved(const store::Object& mo) const {
        const std::shared_ptr<const store::Model>& model = mo.modelPtr();
        const int entity = mo.entity().index;
        std::lock_guard lock(m_resolvedLock);
        for (const Resolved& x : m_resolved)
            if (x.entity == entity && !x.model.owner_before(model) && !model.owner_before(x.model))
                return x.props;
        auto props = std::make_shared<std::vector<int>>();
        props->reserve(m_rows.size());
        for (const Row& row : m_rows)
            props->push_back(mo.entity().propertyIndex(row.key));
        // Models that are gone make room.
        std::erase_if(m_resolved, [](const Resolved& x) { return x.model.expired(); });
        m_resolved.push_back(Resolved{model, entity, props});
        return props;
    }

    std::vector<Row> m_rows;
    mutable std::mutex m_resolvedLock;
    mutable std::vector<Resolved> m_resolved;
};

// Keys with a number: "addr0" ... "addr4".
inline QString NumberedKey(const char* base, int n) {
    return QLatin1String(base) + QString::number(n);
}

// ---- Members ----

// A member pointer, or any callable that gives the field of a record (const or not).
template <class A>
auto Access(A a) {
    if constexpr (std::is_member_object_pointer_v<A>)
        return [a](auto& r) -> auto& {
            return r.*a;
        };
    else
        return a;
}

// Element i of an array member.
template <class P>
auto Element(P member, size_t i) {
    return [ member, i ](auto& r) -> auto& {
        return (r.*member)[i];
    };
}

template <class R, class A>
using MemberOf = std::remove_cvref_t<decltype(std::declval<A>()(std::declval<R&>()))>;

// ---- Stored forms ----

// An amount as DecimalValue stores it.
inline store::Decimal StoreDecimalOf(const BalType& amount) {
    return ToStoreDecimal(amount.asNSDecimalNumber());
}
inline store::Decimal StoreDecimalOf(const TFBalTypeRef& amount) {
    return amount ? StoreDecimalOf(amount->bal()) : store::Decimal::nan();
}

namespace form {

// A row of its own: both directions given.
template <class R>
FieldRow<R> Custom(QString key, typename FieldRow<R>::Writer write, typename FieldRow<R>::Reader read) {
    return FieldRow<R>{std::move(key), std::move(write), std::move(read)};
}

// Integers compared before they are written; S is the width the attribute keeps (the record's field is
// cast to it first, and the stored number is cut to it when read).
template <class R, class S = void, class A>
FieldRow<R> Int(QString key, A member) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    using Stored = std::conditional_t<std::is_void_v<S>, M, S>;
    return FieldRow<R>{
        std::move(key),
        [get](const R& r, store::Object& mo, const QString& k) { AssignInt(mo, k, int64_t(Stored(get(r)))); },
        [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(Stored(ReadInt(s, k))); }}
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return typed::WriteInt(mo, prop, int64_t(Stored(get(r))), k); },
               [get](const auto& mo, int prop, R& r) {
                   int64_t n = 0;
                   if (!typed::ReadInt(mo, prop, &n))
                       return false;
                   get(r) = M(Stored(n));
                   return true;
               });
}

// Integers offered to AssignIfChanged without the comparison first.
template <class R, class S = void, class A>
FieldRow<R> IntAlways(QString key, A member) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    using Stored = std::conditional_t<std::is_void_v<S>, M, S>;
    // Offered always: a 0 is written over none, which the typed setter leaves alone.
    return FieldRow<R>{
        std::move(key),
        [get](const R& r, store::Object& mo, const QString& k) {
            AssignIntAlways(mo, k, int64_t(Stored(get(r))));
        },
        [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(Stored(ReadInt(s, k))); }}
        .typed(nullptr, [get](const auto& mo, int prop, R& r) {
            int64_t n = 0;
            if (!typed::ReadInt(mo, prop, &n))
                return false;
            get(r) = M(Stored(n));
            return true;
        });
}

template <class R, class A>
FieldRow<R> Bool(QString key, A member) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    return FieldRow<R>{
        std::move(key),
        [get](const R& r, store::Object& mo, const QString& k) { AssignBool(mo, k, int64_t(get(r))); },
        [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(ReadBool(s, k)); }}
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return typed::WriteFlag(mo, prop, int64_t(get(r)) != 0, k); },
               [get](const auto& mo, int prop, R& r) {
                   int64_t n = 0;
                   if (!typed::ReadInt(mo, prop, &n))
                       return false;
                   get(r) = M(n != 0);
                   return true;
               });
}

template <class R, class A>
FieldRow<R> BoolAlways(QString key, A member) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    return FieldRow<R>{
        std::move(key),
        [get](const R& r, store::Object& mo, const QString& k) { AssignBoolAlways(mo, k, get(r) != 0); },
        [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(ReadBool(s, k)); }}
        .typed(nullptr, [get](const auto& mo, int prop, R& r) {
            int64_t n = 0;
            if (!typed::ReadInt(mo, prop, &n))
                return false;
            get(r) = M(n != 0);
            return true;
        });
}

// Texts: a null text is nil; a missing one reads as the empty text.
template <class R, class A>
FieldRow<R> String(QString key, A member) {
    auto get = Access(member);
    return FieldRow<R>{std::move(key),
                       [get](const R& r, store::Object& mo, const QString& k) {
                           AssignIfChanged(mo, StringValue(get(r)), k);
                       },
                       [get](const ValueSource& s, R& r, const QString& k) { get(r) = ReadString(s, k); }}
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return typed::WriteString(mo, prop, get(r), k); },
               [get](const auto& mo, int prop, R& r) { return typed::ReadString(mo, prop, &get(r)); });
}

// Texts whose missing value reads as the null text.
template <class R, class A>
FieldRow<R> NullableString(QString key, A member) {
    auto get = Access(member);
    return {std::move(key),
            [get](const R& r, store::Object& mo, const QString& k) {
                AssignIfChanged(mo, StringValue(get(r)), k);
            },
            [get](const ValueSource& s, R& r, const QString& k) {
                const QVariant v = s.value(k);
                get(r) = v.isValid() ? v.toString() : QString();
            }};
}

// Amounts kept as amount text.
template <class R, class A>
FieldRow<R> AmountText(QString key, A member) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    FieldRow<R> row{std::move(key),
                    [get](const R& r, store::Object& mo, const QString& k) {
                        if constexpr (std::is_same_v<M, TFBalTypeRef>)
                            AssignIfChanged(mo, AmountObjectText(get(r)), k);
                        else
                            AssignIfChanged(mo, RecordEntity::AmountText(get(r)), k);
                    },
                    [get](const ValueSource& s, R& r, const QString& k) {
                        if constexpr (std::is_same_v<M, TFBalTypeRef>)
                            get(r) = ReadAmountTextObject(s, k);
                        else
                            get(r) = ReadAmountText(s, k);
                    }};
    if constexpr (!std::is_same_v<M, TFBalTypeRef>)
        row.typed(
            [get](const R& r, store::Object& mo, int prop, const QString& k) {
                return typed::WriteString(mo, prop, balTypeToCDString(&get(r)), k);
            },
            [get](const auto& mo, int prop, R& r) { return typed::ReadAmountText(mo, prop, &get(r)); });
    return row;
}

// Amounts kept as decimal numbers of the kind (money or quantity).
template <class R, class A>
FieldRow<R> Decimal(QString key, A member, BalKind kind) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    return FieldRow<R>{std::move(key),
                       [get](const R& r, store::Object& mo, const QString& k) {
                           AssignIfChanged(mo, DecimalValue(get(r)), k);
                       },
                       [get, kind](const ValueSource& s, R& r, const QString& k) {
                           if constexpr (std::is_same_v<M, TFBalTypeRef>)
                               get(r) = RecordAmounts::make(ReadDecimal(s, k, kind));
                           else
                               get(r) = ReadDecimal(s, k, kind);
                       }}
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return typed::WriteDecimal(mo, prop, StoreDecimalOf(get(r)), k); },
               [get, kind](const auto& mo, int prop, R& r) {
                   BalType b;
                   if (!typed::ReadDecimal(mo, prop, kind, &b))
                       return false;
                   if constexpr (std::is_same_v<M, TFBalTypeRef>)
                       get(r) = RecordAmounts::make(b);
                   else
                       get(r) = b;
                   return true;
               });
}

// Days (DateType) kept as dates at midnight UTC.
template <class R, class A>
FieldRow<R> Day(QString key, A member) {
    auto get = Access(member);
    return FieldRow<R>{
        std::move(key),
        [get](const R& r, store::Object& mo, const QString& k) { AssignIfChanged(mo, DayValue(get(r)), k); },
        [get](const ValueSource& s, R& r, const QString& k) { get(r) = ReadDay(s, k); }}
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return typed::WriteDay(mo, prop, get(r), k); },
               [get](const auto& mo, int prop, R& r) { return typed::ReadDay(mo, prop, &get(r)); });
}

// Date objects (QDateTime).
template <class R, class A>
FieldRow<R> Date(QString key, A member) {
    auto get = Access(member);
    return FieldRow<R>{std::move(key),
                       [get](const R& r, store::Object& mo, const QString& k) {
                           AssignIfChanged(mo, DateObjectValue(get(r)), k);
                       },
                       [get](const ValueSource& s, R& r, const QString& k) { get(r) = ReadDateObject(s, k); }}
        .typed([get](const R& r, store::Object& mo, int prop,
                     const QString& k) { return typed::WriteDate(mo, prop, get(r), k); },
               [get](const auto& mo, int prop, R& r) { return typed::ReadDate(mo, prop, &get(r)); });
}

// Byte blobs; a record whose blob is not optional keeps it when the attribute holds none.
template <class R, class A>
FieldRow<R> Blob(QString key, A member) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    return {
        std::move(key),
        [get](const R& r, store::Object& mo, const QString& k) { AssignIfChanged(mo, BlobValue(get(r)), k); },
        [get](const ValueSource& s, R& r, const QString& k) {
            if constexpr (std::is_same_v<M, std::optional<BLOB>>)
                get(r) = ReadBlob(s, k);
            else if (auto b = ReadBlob(s, k))
                get(r) = *b;
        }};
}

// A to-one relationship to the entry with the record number, in the entity `entityOf` names for the
// object written.
template <class R, class A>
FieldRow<R> Rel(QString key, A member, std::function<QString(const store::Object&)> entityOf) {
    auto get = Access(member);
    using M = MemberOf<R, decltype(get)>;
    return {std::move(key),
            [get, entityOf](const R& r, store::Object& mo, const QString& k) {
                AssignRel(mo, k, entityOf(mo), int32_t(get(r)));
            },
            [get](const ValueSource& s, R& r, const QString& k) { get(r) = M(s.relRecNum(k)); }};
}

template <class R, class A>
FieldRow<R> Rel(QString key, A member, const QString& entity) {
    return Rel<R>(std::move(key), member, [entity](const store::Object&) { return entity; });
}

// The hidden flag of a list entry, behind its accessors.
template <class R>
FieldRow<R> Hidden() {
    return Custom<R>(
               QStringLiteral("hidden"),
               [](const R& r, store::Object& mo, const QString& k) { AssignBool(mo, k, r.GetIsHidden()); },
               [](const ValueSource& s, R& r, const QString& k) { r.SetIsHidden(ReadBool(s, k)); })
        .typed([](const R& r, store::Object& mo, int prop,
                  const QString& k) { return typed::WriteFlag(mo, prop, r.GetIsHidden() != 0, k); },
               [](const auto& mo, int prop, R& r) {
                   int64_t n = 0;
                   if (!typed::ReadInt(mo, prop, &n))
                       return false;
                   r.SetIsHidden(n != 0);
                   return true;
               });
}

} // namespace form
} // namespace RecordEntity

// The two converters of a kind whose table alone drives them (`table` gives the kind's FieldTable).
#define TF_TABLE_CONVERTERS(Kind, table)                                                                     \
    void Object2Entity(const Kind& r, store::Object& mo) {                                                   \
        table().write(r, mo);                                                                                \
    }                                                                                                        \
    void Entity2Object(store::Object& mo, Kind& r) {                                                         \
        table().read(RecordEntity::ObjectSource(mo), r);                                                     \
    }
