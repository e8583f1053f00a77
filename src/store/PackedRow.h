#pragma once
// Inside the store: the stored columns of a fetched row, kept compact until the object is changed.
// Numbers, flags, dates, amounts, references and short text are packed by the property's type and
// made into a QVariant only when read; longer text, bytes and value objects are held as the values
// they read as, so every read of them shares one copy (and a value object stays the same object).
// Reads give the values the row had when it was fetched, exactly as a full read of the row would.

#include "store/Model.h"

#include <QVariant>

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace store {

struct PackedRowBuilder;

namespace packed {
// A text column starts with how it keeps its text: short text as its bytes in the row, longer text as a
// held value.
inline constexpr uint8_t kTextHeld = 0, kTextBytes = 1;
} // namespace packed

// One allocation: this header, the held values, the null flags (a bit per column), the end offset
// of each column's bytes (8 bits, or 16 when the bytes are longer), then the bytes.
class alignas(QVariant) PackedRow {
public:
    // The entity's stored columns, in column order, from `firstCol` of the statement's row on.
    static std::unique_ptr<PackedRow> read(const EntityDesc& e, sqlite3_stmt* s, int firstCol);
    // Whether rows of the entity can be packed (an entity of a few thousand columns cannot).
    static bool fits(const EntityDesc& e);
    // A written value: the property and what was bound for it (an attribute's value; a to-one's key, or
    // none).
    struct Written {
        int prop;
        const QVariant* value;
    };
    // The row as read() would read it after an update wrote `written` over the row `base` holds, without
    // reading it; none where a written value may be kept by the store in another form than it reads back
    // here (then the row has to be read). Value objects come out as new objects, as from a read.
    static std::unique_ptr<PackedRow> afterWrite(const EntityDesc& e, const PackedRow& base,
                                                 std::span<const Written> written);
    // The same for an insert that wrote `written` into every stored column: none also when one is
    // missing.
    static std::unique_ptr<PackedRow> afterInsert(const EntityDesc& e, std::span<const Written> written);

    // The value of a stored property (attribute or to-one).
    QVariant value(const Model& model, const PropertyDesc& p) const;
    // Typed reads of a stored property without a QVariant: an integer (a flag, a to-one's key; none is
    // 0) and a real number (a date in store seconds); false when the column holds none.
    Q_ALWAYS_INLINE bool intAt(const PropertyDesc& p, int64_t* out) const {
        const uint8_t* d = nullptr;
        int len = 0;
        if (!column(p.columnIndex, &d, &len))
            return false;
        *out = readInt(d, len);
        return true;
    }
    Q_ALWAYS_INLINE bool realAt(const PropertyDesc& p, double* out) const {
        const uint8_t* d = nullptr;
        int len = 0;
        if (!column(p.columnIndex, &d, &len))
            return false;
        *out = readReal(d, len);
        return true;
    }
    // The UTF-8 bytes of short text, kept in the row (valid while the row lives), or `none`; false
    // when the column keeps its text as a held value.
    Q_ALWAYS_INLINE bool textAt(const PropertyDesc& p, QByteArrayView* out, bool* none) const {
        const uint8_t* d = nullptr;
        int len = 0;
        *none = !column(p.columnIndex, &d, &len);
        if (*none)
            return true;
        if (len == 0) {
            *out = QByteArrayView("", 0);
            return true;
        }
        if (d[0] != packed::kTextBytes)
            return false;
        *out = QByteArrayView(reinterpret_cast<const char*>(d + 1), len - 1);
        return true;
    }
    // A decimal; false when the column holds none.
    bool decimalAt(const PropertyDesc& p, Decimal* out) const;
    // Every property's value, transient attributes at their defaults and to-manys empty.
    void unpack(const Model& model, const EntityDesc& e, std::vector<QVariant>& out) const;

    ~PackedRow();
    PackedRow(const PackedRow&) = delete;
    PackedRow& operator=(const PackedRow&) = delete;
    static void operator delete(void* p) { ::operator delete(p); }

private:
    struct Extra {
        size_t bytes;
    };
    PackedRow() = default;
    static std::unique_ptr<PackedRow> finish(PackedRowBuilder& b, size_t columns);
    static void* operator new(size_t size, Extra extra) { return ::operator new(size + extra.bytes); }
    static void operator delete(void* p, Extra) { ::operator delete(p); }

    // The column's bytes; false for a null or missing column. Inline: the typed reads of many objects'
    // fields come through here.
    Q_ALWAYS_INLINE bool column(int col, const uint8_t** data, int* len) const {
        if (col < 0 || col >= int(m_columns))
            return false;
        const uint8_t* nulls = bytes();
        if (nulls[col / 8] & (1u << (col % 8)))
            return false;
        const uint8_t* ends = nulls + (size_t(m_columns) + 7) / 8;
        int begin, end;
        if (m_wideEnds) {
            end = int(ends[2 * col]) | int(ends[2 * col + 1]) << 8;
            begin = col == 0 ? 0 : int(ends[2 * col - 2]) | int(ends[2 * col - 1]) << 8;
        } else {
            end = ends[col];
            begin = col == 0 ? 0 : ends[col - 1];
        }
        *len = end - begin;
        *data = ends + size_t(m_columns) * (m_wideEnds ? 2 : 1) + begin;
        return true;
    }
    // Integers keep only the bytes their sign extension needs (at most eight, lowest first); zero keeps
    // none. Every column's bytes come after the row's header (eight bytes, all set), so the eight bytes
    // that end where the integer ends are the row's: they are read at once.
    static Q_ALWAYS_INLINE int64_t readInt(const uint8_t* p, int len) {
        if (len <= 0)
            return 0;
        uint64_t u = 0;
        if (len >= 8) {
            std::memcpy(&u, p, sizeof u);
            return int64_t(u);
        }
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&u, p + len - 8, sizeof u);
            return int64_t(u) >> (64 - 8 * len);
        }
        for (int i = 0; i < len; ++i)
            u |= uint64_t(p[i]) << (8 * i);
        const int shift = 64 - 8 * len;
        return int64_t(u << shift) >> shift;
    }
    // Eight bytes are the double itself; fewer are a whole number (dates in seconds mostly are); none is +0.
    static Q_ALWAYS_INLINE double readReal(const uint8_t* p, int len) {
        if (len == int(sizeof(double))) {
            double d;
            std::memcpy(&d, p, sizeof d);
            return d;
        }
        return double(readInt(p, len));
    }

    QVariant* held() { return reinterpret_cast<QVariant*>(this + 1); }
    const QVariant* held() const { return reinterpret_cast<const QVariant*>(this + 1); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(held() + m_held); }

    uint16_t m_columns = 0;
    uint16_t m_held = 0;
    bool m_wideEnds = false;
    [[maybe_unused]] uint8_t m_unused[3] = {}; // set, as readInt may read them
};
static_assert(sizeof(PackedRow) == 8);

} // namespace store
