/*
 * Converts records between their packed stored form and their memory form by walking a table of
 * field entries that ends with kDDEnd. DataDictInfo wraps such a table: its constructor makes the
 * subrecord offsets absolute, DiskToMem() then runs a Reader and MemToDisk() a Writer over it.
 * Both move a byte cursor along the stored side while the entries' offsets address the memory
 * side, and both recurse into the element entries of an array. A read without a record fills a map
 * of named values instead. The size, swap and list functions walk the same table, and
 * DataDictEntryToDiskSize() is their common measure of a field, so a width changed there moves the
 * stored place of the fields that follow it.
 */
#include "dict/DataDict.h"

#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "core/values/BalType.h"
#include "core/values/Decimal64.h"
#include "core/values/StoredAmount.h"
#include "dict/DataDictTypes.h"
#include "records/BLOB.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "records/RecordObjects.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {

// Stored fields are packed without regard to alignment, so a value is copied out byte by byte; a
// cast pointer could read a misaligned address. T has to be trivially copyable.
template <class T>
T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The type of the argument decides how many bytes are written, which is why callers cast or name
// T: store<int16_t> writes two bytes where a plain int would write four and run into the next
// field.
template <class T>
void store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
template <class T>
T maybeSwap(T v, bool swap) {
    return swap ? ByteSwap(v) : v;
}

// Relies on the array start types having consecutive codes from kDDArray to kDDDynPtrArray. A type
// code added between them would be taken for an array start by each walk over the table.
bool isArrayStart(int32_t t) {
    return t >= kDDArray && t <= kDDDynPtrArray;
}
bool isBitField(int32_t t) {
    return t == kDDBitFlag || t == kDDBitBool || t == kDDBitByte || t == kDDBitShort || t == kDDBitShortAlt;
}
// A width of 0 or 1 in the entry both mean a single bit.
int bitWidth(const TFDataDict& e) {
    return e.param <= 1 ? 1 : e.param;
}
// Shifting a 32-bit value by 32 is undefined, so the full width has its own answer. A width of 3
// gives binary 111, which is 7.
uint32_t bitMask(int width) {
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
}

// Index of the array end that matches the array start at i (0 when there is none).
int matchingEnd(const TFDataDict* t, int i) {
    // The depth counts starts met inside the array. With starts at 0 and 1 and ends at 2 and 3,
    // the end at 2 brings the depth from 1 back to 0 and the answer for start 0 is 3. Index 0 can
    // stand for "none" because the search begins at i + 1.
    int depth = 0;
    for (int k = i + 1; t[k].type != kDDEnd; ++k) {
        if (isArrayStart(t[k].type)) {
            ++depth;
        } else if (t[k].type == kDDArrayEnd) {
            if (depth == 0) {
                return k;
            }
            --depth;
        }
    }
    return 0;
}
// Index of the end of the bit group that starts at i.
int bitGroupEnd(const TFDataDict* t, int i) {
    int k = i + 1;
    // The width of a bit group is kept on its end entry, so both Reader and Writer look ahead with
    // this function when they meet the start. Without an end entry the walk stops at the table's
    // end and that index is returned.
    while (t[k].type != kDDEnd && t[k].type != kDDBitEnd) {
        ++k;
    }
    return k;
}

// Bytes a field occupies in memory at its offset (0 for entries without a memory place).
size_t memWidth(const TFDataDict& e) {
    // Object fields hold live C++ objects in memory, whose size has nothing to do with the stored
    // width: a date object is 2 bytes stored but sizeof(QDateTime) in the record. The bounds
    // checks before each memory access depend on this size.
    switch (e.type) {
    case kDDDateObject:
    case kDDDateObjectAlt:
        return sizeof(QDateTime);
    case kDDAmountObject:
        return sizeof(TFBalTypeRef);
    case kDDString:
        return sizeof(QString);
    default:
        return DataDictPlainMemWidth(e.type, e.param);
    }
}

QString amountText(const BalType& b) {
    return balTypeToCDString(&b);
}

// The longest prefix of at most n bytes that does not end inside a character.
qsizetype completeUtf8Length(const QByteArray& t, qsizetype n) {
    // Steps back over continuation bytes to the lead byte of the last character and checks that
    // the character fits. For the bytes 61 C3 A9 and n = 2 the lead is C3, which wants 2 bytes but
    // has 1, so the answer is 1; with n = 3 both bytes are there and the answer is 3.
    qsizetype k = n;
    while (k > 0 && (static_cast<uint8_t>(t[k - 1]) & 0xC0) == 0x80) {
        --k;
    }
    if (k == 0) {
        return 0; // nothing but continuation bytes
    }
    const auto lead = static_cast<uint8_t>(t[k - 1]);
    const qsizetype want = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return n - (k - 1) < want ? k - 1 : n;
}

// The stored text of a field (up to its first NUL within size bytes) in UTF-8, cut to at most limit bytes
// on a character boundary.
QByteArray readText(const uint8_t* disk, size_t size, size_t limit) {
    size_t n = 0;
    // A field filled to its last byte has no NUL, so the size bounds the search as well.
    while (n < size && disk[n] != 0) {
        ++n;
    }
    // The copy gives the transcoder a terminated string even when the stored field has no NUL of
    // its own.
    const QByteArray raw(reinterpret_cast<const char*>(disk), static_cast<qsizetype>(n));
    QByteArray text = DBBuf::TranscodeCString(raw.constData(), DBBuf::gReadEncoding, kTextEncodingUTF8);
    text.detach();
    text.truncate(completeUtf8Length(text, std::min<qsizetype>(text.size(), static_cast<qsizetype>(limit))));
    return text;
}

// A text field copied between its stored and memory forms, segment by segment: a field may hold several
// NUL-separated texts at fixed places (three 31-byte lines in 93 bytes), and each keeps its place. Every
// segment is transcoded and cut to its own room; the last byte of the field is always a NUL.
void copyTextSegments(const uint8_t* from, uint8_t* to, size_t size, int32_t fromEncoding,
                      int32_t toEncoding) {
    // Clearing the whole target first supplies the NULs between segments and at the end, so the
    // copies below need not write any. A field of 0 or 1 bytes gets nothing else.
    std::memset(to, 0, size);
    size_t at = 0;
    while (at + 1 < size) {
        size_t end = at;
        while (end < size - 1 && from[end] != 0) {
            ++end;
        }
        // A segment may grow into the NULs before the next one (or to the end of the field).
        size_t next = end;
        while (next < size - 1 && from[next] == 0) {
            ++next;
        }
        // One byte is held back as the NUL before the next segment. In a 93-byte field with texts
        // at 0, 31 and 62, a first text of 7 bytes gives end = 7 and next = 31, so its room is 30;
        // the last one gives next = 92 and a room of 92 - 62 = 30.
        const size_t room = (next >= size - 1 ? size - 1 : next - 1) - at;
        if (end > at) {
            const QByteArray raw(reinterpret_cast<const char*>(from + at), static_cast<qsizetype>(end - at));
            QByteArray text = DBBuf::TranscodeCString(raw.constData(), fromEncoding, toEncoding);
            qsizetype n = std::min<qsizetype>(text.size(), static_cast<qsizetype>(room));
            // Only a UTF-8 result is cut on a character boundary; in another encoding the cut
            // falls at the byte limit.
            if (toEncoding == kTextEncodingUTF8) {
                n = completeUtf8Length(text, n);
            }
            std::memcpy(to + at, text.constData(), size_t(n));
        }
        // Every round moves forward: either the segment had at least one byte, or from[at] was a
        // NUL that the second loop stepped over. That is what ends the outer loop.
        at = next;
    }
}

// A UTF-8 text in the write encoding, at most size - 1 bytes and a NUL, into disk.
void writeText(uint8_t* disk, size_t size, const char* text, size_t textCapacity) {
    if (size == 0) {
        return;
    }
    // An embedded NUL ends the text here, and textCapacity bounds the search when there is none.
    const size_t n = strnlen(text, textCapacity);
    const QByteArray raw(text, static_cast<qsizetype>(n));
    const QByteArray out = DBBuf::TranscodeCString(raw.constData(), kTextEncodingUTF8, DBBuf::gWriteEncoding);
    // A field of 10 bytes takes at most 9 bytes of text. What lies behind the NUL keeps the
    // contents the buffer had before, which is why the buffer is best zeroed by the caller, as
    // MemToDiskBytes() does.
    const size_t copy = std::min(size - 1, size_t(out.size()));
    std::memcpy(disk, out.constData(), copy);
    disk[copy] = 0;
}

// Builds the map key of an array element. With prefix "line", index 3 and name "qty" the key is
// "line3_qty" for up to 10 elements and "line03_qty" from 11 on. Outside arrays the prefix is
// empty and the key is the bare name.
QString elementKey(const QString& prefix, int index, int count, const char* name) {
    if (prefix.isEmpty()) {
        return QString::fromUtf8(name);
    }
    const QString number =
        count < 11 ? QString::number(index) : QStringLiteral("%1").arg(index, 2, 10, QChar('0'));
    return prefix + number + '_' + QString::fromUtf8(name);
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    // A non-null map turns the reader from filling a record to collecting named values. The start
    // of the data is kept beside its end because the padding of variable-length strings depends on
    // the distance from the start. With copyDyn false the elements of dynamic arrays are walked
    // but not stored.
    Reader(const TFDataDict* table, bool swap, int32_t dstOrder, const uint8_t* start, const uint8_t* end,
           QVariantMap* map, bool copyDyn)
        : t_(table), swap_(swap), dstOrder_(dstOrder), start_(start), end_(end), map_(map),
          copyDyn_(copyDyn) {}

    // Reads entries [from, to) once at base (null: no memory place).
    void range(int from, int to, char* base, const char* memEnd, bool storeOn, const QString& prefix,
               int index, int count) {
        for (int i = from; i < to && !stopped_; ++i) {
            const TFDataDict& e = t_[i];
            if (e.type == kDDEnd) {
                stopped_ = true;
                return;
            }
            // Stored data may end before the table does. The walk then stops without an error, and
            // the fields not reached keep what the record held before.
            if (pos_ >= end_) {
                stopped_ = true;
                return;
            }
            if (isArrayStart(e.type)) {
                // array() answers the index of the array's end entry, so the loop's own step lands
                // on the entry after it.
                i = array(i, base, memEnd, storeOn);
                continue;
            }
            field(e, i, base, memEnd, storeOn, prefix, index, count);
        }
    }

    // Read position in the stored bytes; it has to be set to the start of the data before range()
    // is called.
    const uint8_t* pos_ = nullptr;

    // Notes the counts of the dynamic reference arrays at the top of the record as the caller left them:
    // the room it made for their elements.
    void noteRooms(char* base, const char* memEnd) {
        for (int i = 0; base != nullptr && t_[i].type != kDDEnd; ++i) {
            const TFDataDict& e = t_[i];
            // Both the count and the reference have to lie inside the record's memory, otherwise
            // nothing is noted and the array is later given a room of 0.
            if (e.type == kDDDynPtrArray && base + e.param + 2 <= memEnd &&
                base + e.offset + sizeof(void*) <= memEnd) {
                rooms_.push_back(
                    {base + e.param, base + e.offset, std::max<int16_t>(0, load<int16_t>(base + e.param))});
            }
            if (isArrayStart(e.type)) {
                // Skips the element entries, since their offsets are relative to an element and
                // not to the record. A dynamic reference array nested in an element is therefore
                // not noted.
                i = matchingEnd(t_, i);
            }
        }
    }

    // After a read of the elements: a record that holds elements never claims more than it had room for,
    // also when the bytes ended before the elements. Without elements the count tells how many are stored.
    void clampCounts() {
        for (const Room& r : rooms_) {
            if (load<char*>(r.elements) != nullptr && load<int16_t>(r.count) > r.room) {
                // With room for 5 elements and a stored count of 8, five are filled, three are
                // stepped over, and the count goes from 8 to 5 here. It cannot be lowered earlier,
                // because array() needs the stored 8 to move past the surplus.
                store<int16_t>(r.count, static_cast<int16_t>(r.room));
            }
        }
    }

private:
    // The room noted for the count at that place; none for a count the note did not reach.
    int roomBefore(const char* countPlace) const {
        // The address of the count identifies the array, so the lookup works only with the record
        // that noteRooms() was given.
        for (const Room& r : rooms_) {
            if (r.count == countPlace) {
                return r.room;
            }
        }
        return 0;
    }

    int array(int i, char* base, const char* memEnd, bool storeOn) {
        const TFDataDict& e = t_[i];
        const int end = matchingEnd(t_, i);
        const int stride = t_[end].param;
        const bool dynamic = e.type == kDDDynArray || e.type == kDDDynPtrArray;
        const bool viaRef = e.type == kDDPtrArray || e.type == kDDDynPtrArray;
        // A dynamic array takes its count from the record in memory. A named read has no record,
        // so the end of the elements cannot be found, and neither can the fields behind them.
        if (dynamic && map_ != nullptr) {
            TF_ERROR(kDataDictErrorCode, i, 0);
            stopped_ = true;
            return end;
        }
        char* place = base != nullptr ? base + e.offset : nullptr;
        char* countPlace = nullptr;
        int count = e.param;
        if (dynamic) {
            count = 1;
            if (base != nullptr && base + e.param + 2 <= memEnd) {
                countPlace = base + e.param;
                // The count comes from the record and not from the stored bytes, so its own entry
                // has to stand before the array in the table: by now field() has swapped it and
                // put it there. A negative count is treated as 0.
                count = std::max<int16_t>(0, load<int16_t>(countPlace));
            }
        }
        char* elements = nullptr;
        const char* elementsEnd = nullptr;
        // Elements a reference leads to: as many as the record had room for before the read, whatever
        // count the stored bytes give.
        int kept = count;
        if (place != nullptr) {
            if (viaRef) {
                if (place + sizeof(void*) <= memEnd) {
                    // The reference is the caller's own pointer to the elements. When it is null
                    // nothing is stored, but the elements are still walked to move the read
                    // position.
                    elements = load<char*>(place);
                    if (dynamic) {
                        kept = std::min(count, roomBefore(countPlace));
                    }
                    elementsEnd = elements != nullptr ? elements + size_t(kept) * size_t(stride) : nullptr;
                }
            } else {
                elements = place;
                // Inline elements never reach past the record's memory.
                elementsEnd = std::min<const char*>(memEnd, place + size_t(count) * size_t(stride));
            }
        }
        bool storeElems = storeOn && (map_ != nullptr || elements != nullptr);
        // Only storing is switched off. The loop below still runs over the elements, so the fields
        // after the array are read from their right place.
        if (dynamic && !copyDyn_) {
            storeElems = false;
        }
        // Each array passes its own name down, so keys inside nested arrays carry the name and
        // index of the innermost array.
        const QString prefix = map_ != nullptr ? QString::fromUtf8(e.name) : QString();
        for (int k = 0; k < count && !stopped_; ++k) {
            // Stored elements past the room are stepped over.
            char* elementBase =
                elements != nullptr && k < kept ? elements + size_t(k) * size_t(stride) : nullptr;
            range(i + 1, end, elementBase, elementsEnd, storeElems, prefix, k, count);
        }
        return end;
    }

    void field(const TFDataDict& e, int i, char* base, const char* memEnd, bool storeOn,
               const QString& prefix, int index, int count) {
        char* place = base != nullptr ? base + e.offset : nullptr;
        // The whole field has to fit in the record's memory. One that reaches past memEnd is still
        // consumed from the stored bytes but not written, which lets a shorter memLength leave out
        // the tail of a record.
        const bool toMem = storeOn && place != nullptr && map_ == nullptr && place + memWidth(e) <= memEnd;
        const bool toMap = storeOn && map_ != nullptr;
        switch (e.type) {
        case kDDBitStart: {
            // The group is loaded as one word here, but the read position moves only at kDDBitEnd.
            // The bit fields between the two take their bits from word_ and leave pos_ alone.
            groupWidth_ = t_[bitGroupEnd(t_, i)].param == 2 ? 2 : 4;
            if (pos_ + groupWidth_ > end_) {
                stopped_ = true;
                return;
            }
            word_ = groupWidth_ == 2 ? maybeSwap(load<uint16_t>(pos_), swap_)
                                     : maybeSwap(load<uint32_t>(pos_), swap_);
            bitPos_ = 0;
            return;
        }
        case kDDBitEnd:
            word_ = 0;
            pos_ += groupWidth_;
            return;
        case kDDBitPad:
            // Padding bits take part in the bit position only; nothing is read for them.
            bitPos_ += e.param;
            return;
        case kDDSubrecord:
        case kDDArrayEnd:
            return;
        default:
            break;
        }
        if (isBitField(e.type)) {
            const int w = bitWidth(e);
            // Bits are handed out from the lowest upward. In a word of 13, binary 1101, a one-bit
            // flag gives 1 and a three-bit field after it gives (13 >> 1) & 7 = 6. Positions from
            // 32 on answer 0, because a shift that wide is undefined.
            const uint32_t bits = bitPos_ < 32 ? (word_ >> bitPos_) & bitMask(w) : 0;
            bitPos_ += w;
            if (toMem) {
                if (e.type == kDDBitShort || e.type == kDDBitShortAlt) {
                    // The bits are not sign-extended: a three-bit field with all bits set reads as
                    // 7.
                    store<int16_t>(place, static_cast<int16_t>(bits));
                } else {
                    store<uint8_t>(place,
                                   e.type == kDDBitBool ? uint8_t(bits != 0) : static_cast<uint8_t>(bits));
                }
            }
            if (toMap) {
                const QString key = elementKey(prefix, index, count, e.name);
                if (e.type == kDDBitFlag || e.type == kDDBitBool) {
                    (*map_)[key] = bits != 0;
                } else if (e.type == kDDBitByte) {
                    (*map_)[key] = int(static_cast<uint8_t>(bits));
                } else {
                    (*map_)[key] = int(static_cast<int16_t>(bits));
                }
            }
            return;
        }
        // Bytes of this field on disk.
        size_t size = size_t(DataDictEntryToDiskSize(&e));
        size_t advance = size;
        // A string of width 0 is as long as its text and its NUL, and a filler byte follows when
        // it would end at an odd distance from the start. At offset 10, "ab" takes 3 bytes and
        // would end at 13, so the position moves by 4; "abc" ends at 14 and needs no filler.
        // Without a NUL in the remaining data the read stops.
        if (e.type == kDDString && e.param == 0) {
            const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(pos_, 0, size_t(end_ - pos_)));
            if (nul == nullptr) {
                stopped_ = true;
                return;
            }
            size = size_t(nul - pos_) + 1;
            advance = size + ((pos_ + size - start_) % 2 != 0 ? 1 : 0);
        }
        // A field that is cut off by the end of the data is not read in part; its place in the
        // record stays as it was.
        if (pos_ + size > end_) {
            stopped_ = true;
            return;
        }
        if (toMem || toMap) {
            QVariant value = decode(e, place, toMem, size);
            if (toMap && value.isValid()) {
                QString key = elementKey(prefix, index, count, e.name);
                // This one amount field is filed under another name, and decode() answers it as a
                // small integer instead of an amount text. The two tests on the name have to stay
                // in step.
                if (e.type == kDDAmount && std::strcmp(e.name, "wasParent") == 0) {
                    key = elementKey(prefix, index, count, "parent");
                }
                (*map_)[key] = value;
            }
        }
        // The filler byte of a string may be absent at the very end of the data, so the position
        // is held at the end.
        pos_ = std::min(end_, pos_ + advance);
    }

    // An integer of the type, turned into memory order.
    template <class T>
    QVariant integer(const uint8_t* d, char* place, bool toMem) {
        // T is both the stored and the memory width of the field. The map gets the value widened
        // to 64 bits, so an unsigned 32-bit value above the signed range stays positive.
        const T v = maybeSwap(load<T>(d), swap_);
        if (toMem) {
            store(place, v);
        }
        return QVariant::fromValue(qint64(v));
    }

    // Reads one field at pos_ into memory (when toMem) and answers its named value.
    QVariant decode(const TFDataDict& e, char* place, bool toMem, size_t size) {
        const uint8_t* d = pos_;
        switch (e.type) {
        case kDDText:
        case kDDDocNumber: {
            if (size == 0) {
                return QString(); // a text of no bytes has no room for its terminator
            }
            if (toMem) {
                copyTextSegments(d, reinterpret_cast<uint8_t*>(place), size, DBBuf::gReadEncoding,
                                 kTextEncodingUTF8);
            }
            // The named value is just the text up to the first NUL, while the copy into memory
            // above keeps all segments. Leaving out the last byte gives both the same room.
            return QString::fromUtf8(readText(d, size, size - 1));
        }
        case kDDShort:
        case kDDVatCode:
        case kDDRecNum:
            return integer<int16_t>(d, place, toMem);
        case kDDUShort:
        case kDDColor:
            return integer<uint16_t>(d, place, toMem);
        case kDDULong:
        case kDDModTime:
            return integer<uint32_t>(d, place, toMem);
        case kDDRecNum32:
            return integer<int32_t>(d, place, toMem);
        case kDDLongOrShort:
            return e.param == 2 ? integer<int16_t>(d, place, toMem) : integer<int32_t>(d, place, toMem);
        case kDDRecNum32To16: {
            // Stored in 4 bytes, held in 2: only the low 16 bits survive, so a stored 65537
            // becomes 1. The swap has to come first, or the wrong half would be kept.
            const int16_t v = static_cast<int16_t>(maybeSwap(load<uint32_t>(d), swap_) & 0xFFFF);
            if (toMem) {
                store(place, v);
            }
            return int(v);
        }
        case kDDDate:
        case kDDDateObject:
        case kDDDateObjectAlt: {
            const DateType date = DateType::FromPacked16(maybeSwap(load<uint16_t>(d), swap_));
            if (toMem) {
                if (e.type == kDDDate) {
                    store(place, date);
                } else {
                    *reinterpret_cast<QDateTime*>(place) =
                        date.IsZero() ? QDateTime() : date.ToNormalizedNSDate();
                }
            }
            return date.ToNormalizedNSDate();
        }
        case kDDWinDate: {
            // Day and month are single bytes, so only the year is swapped. Reversing all four
            // bytes would mix the three parts up.
            DateTypeWin w{d[0], d[1], maybeSwap(load<uint16_t>(d + 2), swap_)};
            if (toMem) {
                store(place, w);
            }
            return GetDate(w).ToNormalizedNSDate();
        }
        case kDDAmount:
        case kDDAmountObject: {
            // The load takes sizeof(BalType) bytes, while the bounds check in field() used the
            // stored width of 6 from DataDictEntryToDiskSize(); the two sizes have to agree.
            BalType b = load<BalType>(d);
            if (swap_) {
                b.Swap();
            }
            if (toMem) {
                if (e.type == kDDAmount) {
                    store(place, b);
                } else {
                    *reinterpret_cast<TFBalTypeRef*>(place) = RecordAmounts::make(b);
                }
            }
            if (e.type == kDDAmount && std::strcmp(e.name, "wasParent") == 0) {
                int16_t first;
                // Taken after the swap above, so the first two bytes are already in memory order.
                std::memcpy(&first, &b, 2);
                return int(first);
            }
            return amountText(b);
        }
        case kDDWinAmount: {
            // The flag byte and the decimal64 as the other platform wrote them; never swapped.
            const BalType b = load<TFWinBalType>(d).GetBalType();
            if (toMem) {
                store(place, b);
            }
            return amountText(b);
        }
        case kDDTime: {
            // As with amounts, the size of TimeType70 has to match the 6 bytes that were checked
            // for this type.
            TimeType70 time = load<TimeType70>(d);
            if (swap_) {
                time.Swap();
            }
            if (toMem) {
                store(place, time);
            }
            return amountText(TimeType2BalType(time));
        }
        case kDDEnum: {
            // MoveEnum() wants both orders, but the reader keeps just the target and the swap
            // flag. The source order is therefore worked out: the same as the target, or its
            // opposite when swapping.
            int32_t v = DataDictInfo::MoveEnum(swap_ ? GetOppositeByteOrder(dstOrder_) : dstOrder_, dstOrder_,
                                               e.param, d, toMem ? place : nullptr, kEnumDiskToMem);
            return int(v);
        }
        case kDDShortArray: {
            // The words are swapped in a buffer of their own, since the stored bytes are constant,
            // and the record and the map value are then both filled from it.
            std::vector<uint16_t> words(size_t(e.param));
            for (int k = 0; k < e.param; ++k) {
                words[size_t(k)] = maybeSwap(load<uint16_t>(d + 2 * k), swap_);
            }
            if (toMem && e.param > 0) {
                std::memcpy(place, words.data(), 2 * size_t(e.param));
            }
            return QVariant::fromValue(BLOB(words.data(), 2 * e.param, dstOrder_));
        }
        case kDDByteFlag:
            if (toMem) {
                store<uint8_t>(place, d[0]);
            }
            return d[0] != 0;
        case kDDBool:
            if (toMem) {
                // A bool is normalized to 0 or 1 in memory, whereas kDDByteFlag above keeps the
                // stored byte. A stored 4 becomes 1 here and stays 4 there; the named value is
                // true for both.
                store<uint8_t>(place, d[0] != 0 ? 1 : 0);
            }
            return d[0] != 0;
        case kDDByte:
            if (toMem) {
                store<uint8_t>(place, d[0]);
            }
            return int(d[0]);
        case kDDString: {
            // The size of a variable-length string includes its NUL, which is left out here. A
            // fixed one may use all its bytes for text.
            const size_t limit = e.param == 0 ? size - 1 : size;
            // The text is cut to at most 4096 bytes of UTF-8, but field() still moves past the
            // whole stored string.
            const QString text = QString::fromUtf8(readText(d, limit, 4096));
            if (toMem) {
                *reinterpret_cast<QString*>(place) = text;
            }
            return text;
        }
        case kDDBytes:
            if (toMem) {
                std::memcpy(place, d, size);
            }
            return QVariant::fromValue(BLOB(d, static_cast<qsizetype>(size), dstOrder_));
        case kDDChars:
            if (toMem) {
                std::memcpy(place, d, size);
            }
            return size > 0 ? int(static_cast<char>(d[0])) : 0;
        default:
            // Index keys, filler and attribute containers (a reference of the writer's memory) read as
            // nothing.
            return QVariant();
        }
    }

    const TFDataDict* t_;
    bool swap_;
    int32_t dstOrder_;
    const uint8_t* start_;
    const uint8_t* end_;
    QVariantMap* map_;
    bool copyDyn_;
    struct Room {
        char* count;    // where the record keeps the count
        char* elements; // where it keeps the reference to the elements
        int room;
    };
    // Filled by noteRooms() before the read, because reading the count fields overwrites the
    // numbers it is based on.
    std::vector<Room> rooms_;
    // Ends the range() loops at every depth once set. It is not reset, so a reader serves for one
    // record.
    bool stopped_ = false;
    // The word and bit position carry the state of one bit group from its start entry to its end
    // entry.
    uint32_t word_ = 0;
    int bitPos_ = 0;
    int groupWidth_ = 4;
};

// ---------------------------------------------------------------- writing

class Writer {
public:
    // The limit is the number of fields that may still be written. It is tested for exactly 0 and
    // lowered only while positive, so a negative limit means no limit.
    Writer(const TFDataDict* table, bool swap, int32_t srcOrder, uint8_t* end, int32_t limit)
        : t_(table), swap_(swap), srcOrder_(srcOrder), end_(end), limit_(limit) {}

    void range(int from, int to, const char* base, const char* memEnd) {
        for (int i = from; i < to && !stopped_; ++i) {
            const TFDataDict& e = t_[i];
            if (e.type == kDDEnd || limit_ == 0) {
                stopped_ = true;
                return;
            }
            if (isArrayStart(e.type)) {
                i = array(i, base, memEnd);
                continue;
            }
            field(e, i, base, memEnd);
        }
    }

    uint8_t* pos_ = nullptr;
    uint8_t* high_ = nullptr; // end of the last field written
    DateType refused_;        // the first date the 16-bit stored form could not hold

private:
    int array(int i, const char* base, const char* memEnd) {
        const TFDataDict& e = t_[i];
        const int end = matchingEnd(t_, i);
        const int stride = t_[end].param;
        const bool dynamic = e.type == kDDDynArray || e.type == kDDDynPtrArray;
        const bool viaRef = e.type == kDDPtrArray || e.type == kDDDynPtrArray;
        int count = e.param;
        if (dynamic) {
            // Without a readable count no element is written and the position stays, as if the
            // array were empty.
            if (base == nullptr || base + e.param + 2 > memEnd) {
                return end;
            }
            count = std::max<int16_t>(0, load<int16_t>(base + e.param));
        }
        const char* place = base != nullptr ? base + e.offset : nullptr;
        const char* elements = nullptr;
        const char* elementsEnd = nullptr;
        if (place != nullptr) {
            if (viaRef) {
                if (place + sizeof(void*) <= memEnd) {
                    elements = load<const char*>(place);
                    elementsEnd = elements != nullptr ? elements + size_t(count) * size_t(stride) : nullptr;
                }
            } else {
                elements = place;
                elementsEnd = std::min(memEnd, place + size_t(count) * size_t(stride));
            }
        }
        // With a null reference and a count above 0 the elements are walked without a memory
        // place: field() writes no data for them but moves the position on, so the fields after
        // the array keep the place the size computation gave them.
        for (int k = 0; k < count && !stopped_; ++k) {
            range(i + 1, end, elements != nullptr ? elements + size_t(k) * size_t(stride) : nullptr,
                  elementsEnd);
        }
        return end;
    }

    void field(const TFDataDict& e, int i, const char* base, const char* memEnd) {
        const char* place = base != nullptr ? base + e.offset : nullptr;
        const bool fromMem = place != nullptr && place + memWidth(e) <= memEnd;
        switch (e.type) {
        case kDDBitStart:
            word_ = 0;
            bitPos_ = 0;
            groupWidth_ = t_[bitGroupEnd(t_, i)].param == 2 ? 2 : 4;
            return;
        case kDDBitEnd:
            // The bits have been gathered in word_ and go out here as one unit, swapped as a
            // whole. A group that does not fit in the buffer is left out, while the position still
            // moves on.
            if (pos_ + groupWidth_ <= end_) {
                if (groupWidth_ == 2) {
                    store(pos_, maybeSwap(static_cast<uint16_t>(word_), swap_));
                } else {
                    store(pos_, maybeSwap(word_, swap_));
                }
                high_ = std::max(high_, pos_ + groupWidth_);
            }
            pos_ += groupWidth_;
            count();
            return;
        case kDDBitPad:
            clearBits(bitWidthOf(e.param));
            bitPos_ += e.param;
            return;
        case kDDSubrecord:
        case kDDArrayEnd:
            return;
        case kDDPad:
            // Filler is stepped over without being written, so those bytes keep what the buffer
            // held. It counts as a field against the limit.
            pos_ += e.param;
            count();
            return;
        default:
            break;
        }
        if (isBitField(e.type)) {
            const int w = bitWidth(e);
            clearBits(w);
            if (fromMem && bitPos_ < 32) {
                uint32_t v = 0;
                if (e.type == kDDBitFlag || e.type == kDDBitBool) {
                    // A flag may hold some other non-zero byte in memory; it is reduced to one bit
                    // so that it cannot spill into its neighbours.
                    v = load<uint8_t>(place) != 0 ? 1 : 0;
                } else if (e.type == kDDBitByte) {
                    v = static_cast<uint32_t>(static_cast<int32_t>(load<int8_t>(place)));
                } else {
                    v = static_cast<uint32_t>(static_cast<int32_t>(load<int16_t>(place)));
                }
                // Masking before the shift keeps a value inside its own bits. With a flag of 1
                // already in the word, the value 6 in three bits at position 1 adds (6 & 7) << 1 =
                // 12 and gives 13. A value of -1 is stored as 7.
                word_ |= (v & bitMask(w)) << bitPos_;
            }
            bitPos_ += w;
            return;
        }
        const size_t size = size_t(DataDictEntryToDiskSize(&e));
        // A field outside the record's memory or past the buffer is not written, yet the position
        // moves by its width below, so later fields do not shift.
        if (fromMem && pos_ + size <= end_) {
            encode(e, place, size);
            if (size > 0) {
                high_ = std::max(high_, pos_ + size);
            }
            count();
        }
        pos_ += size;
    }

    static int bitWidthOf(int16_t param) { return param <= 0 ? 0 : param; }
    void clearBits(int w) {
        if (bitPos_ < 32 && w > 0) {
            word_ &= ~(bitMask(w) << bitPos_);
        }
    }
    // The members of a bit group are not counted one by one; the group counts once, at its end
    // entry.
    void count() {
        if (limit_ > 0) {
            --limit_;
        }
    }

    // The stored field holds the 16-bit packed date: a later date stops the writing, and the caller
    // refuses the record.
    void storeDate(uint8_t* d, DateType date) {
        const std::optional<uint16_t> packed = date.ToPacked16();
        if (!packed) {
            // The first refused date is the one kept for the caller. Setting stopped_ then ends
            // the walk, and MemToDisk() clears what was written so far.
            if (refused_.IsZero()) {
                refused_ = date;
            }
            stopped_ = true;
            return;
        }
        store(d, maybeSwap(*packed, swap_));
    }

    void encode(const TFDataDict& e, const char* place, size_t size) {
        uint8_t* d = pos_;
        switch (e.type) {
        case kDDText:
        case kDDDocNumber:
            copyTextSegments(reinterpret_cast<const uint8_t*>(place), d, size, kTextEncodingUTF8,
                             DBBuf::gWriteEncoding);
            return;
        case kDDShort:
        case kDDUShort:
        case kDDVatCode:
        case kDDColor: {
            uint16_t v = load<uint16_t>(place);
            if (v == 0xCDCD) {
                v = 0; // memory never written
            }
            store(d, maybeSwap(v, swap_));
            return;
        }
        case kDDULong:
        case kDDWinDate:
        case kDDModTime:
        case kDDRecNum32:
            if (e.type == kDDWinDate) {
                DateTypeWin w = load<DateTypeWin>(place);
                d[0] = w.day;
                d[1] = w.month;
                store(d + 2, maybeSwap(w.year, swap_));
            } else {
                store(d, maybeSwap(load<uint32_t>(place), swap_));
            }
            return;
        case kDDAttributes:
            // These four bytes go out as they lie in memory, whatever the byte order.
            // Reader::decode() takes no value from them, so on reading they just hold their place.
            std::memcpy(d, place, 4);
            return;
        case kDDRecNum:
            store(d, maybeSwap(load<uint16_t>(place), swap_));
            return;
        case kDDDate:
            storeDate(d, load<DateType>(place));
            return;
        case kDDDateObject:
        case kDDDateObjectAlt: {
            const QDateTime& when = *reinterpret_cast<const QDateTime*>(place);
            DateType date;
            // A null QDateTime leaves the date in its default state, which is then packed like any
            // other.
            if (!when.isNull()) {
                date.Set(when);
            }
            storeDate(d, date);
            return;
        }
        case kDDAmount:
        case kDDAmountObject: {
            // An amount object that refers to nothing is written as a default-constructed amount.
            BalType b;
            if (e.type == kDDAmount) {
                b = load<BalType>(place);
            } else if (const auto& ref = *reinterpret_cast<const TFBalTypeRef*>(place)) {
                b = ref->bal();
            }
            if (swap_) {
                b.Swap();
            }
            store(d, b);
            return;
        }
        case kDDWinAmount: {
            TFWinBalType w;
            // The conversion gives the 9-byte form that is written without a swap, matching the
            // way decode() reads it.
            w.Set(load<BalType>(place));
            store(d, w);
            return;
        }
        case kDDTime: {
            TimeType70 t = load<TimeType70>(place);
            if (swap_) {
                t.Swap();
            }
            store(d, t);
            return;
        }
        case kDDLongOrShort:
            if (e.param == 2) {
                store(d, maybeSwap(load<uint16_t>(place), swap_));
            } else {
                store(d, maybeSwap(load<uint32_t>(place), swap_));
            }
            return;
        case kDDEnum:
            // The mirror of the call in Reader::decode(): here the memory order is known and the
            // stored order is the derived one.
            DataDictInfo::MoveEnum(srcOrder_, swap_ ? GetOppositeByteOrder(srcOrder_) : srcOrder_, e.param,
                                   place, d, kEnumMemToDisk);
            return;
        case kDDShortArray:
            for (int k = 0; k < e.param; ++k) {
                store(d + 2 * k, maybeSwap(load<uint16_t>(place + 2 * k), swap_));
            }
            return;
        case kDDByteFlag:
        case kDDBool:
        case kDDByte:
            d[0] = static_cast<uint8_t>(*place);
            return;
        case kDDString:
            if (e.param > 0) {
                const QByteArray text = reinterpret_cast<const QString*>(place)->toUtf8();
                writeText(d, size, text.constData(), size_t(text.size()));
            }
            return;
        case kDDBytes:
        case kDDChars:
            std::memcpy(d, place, size);
            return;
        case kDDRecNum32To16: {
            // Only the 16 bits the member holds are looked at for the never-written pattern.
            const uint16_t raw = load<uint16_t>(place);
            // Widening through int16_t keeps the sign: -1 is stored as FFFFFFFF, and the reader's
            // cut to 16 bits gives -1 back.
            const int32_t v = raw == 0xCDCD ? 0 : int32_t(load<int16_t>(place));
            store(d, maybeSwap(static_cast<uint32_t>(v), swap_));
            return;
        }
        default:
            return;
        }
    }

    const TFDataDict* t_;
    bool swap_;
    int32_t srcOrder_;
    uint8_t* end_;
    int32_t limit_;
    bool stopped_ = false;
    uint32_t word_ = 0;
    int bitPos_ = 0;
    int groupWidth_ = 4;
};

// ---------------------------------------------------------------- sizes

int32_t diskSizeOf(const TFDataDict* t, const void* record, bool dynamic) {
    // Each open array puts the size gathered so far on the stack and starts a new sum for one
    // element. Answers -1 when starts and ends do not pair up.
    std::vector<SizeInfo> stack;
    stack.reserve(64);
    SizeInfo cur;
    for (int i = 0; t[i].type != kDDEnd; ++i) {
        const TFDataDict& e = t[i];
        if (e.type == kDDArray || e.type == kDDPtrArray) {
            stack.push_back(cur);
            cur = SizeInfo{0, e.param};
        } else if (e.type == kDDDynArray || e.type == kDDDynPtrArray) {
            stack.push_back(cur);
            int16_t n = 0;
            // Without a record a dynamic array counts as 0 elements, so the fixed size covers just
            // the parts that every record has. The count is read in memory order at its place in
            // the record.
            if (dynamic && record != nullptr) {
                n = load<int16_t>(static_cast<const char*>(record) + e.param);
            }
            cur = SizeInfo{0, std::max<int16_t>(0, n)};
        } else if (e.type == kDDArrayEnd) {
            // An end entry without an element size is reported only in the fixed-size pass, the
            // one the constructor runs.
            if (stack.empty() || (!dynamic && e.param == 0)) {
                return -1;
            }
            SizeInfo inner = cur;
            cur = stack.back();
            stack.pop_back();
            // The finished element is multiplied by its count and added to the level outside.
            // Three elements of a kDDShort and a kDDULong give 3 * (2 + 4) = 18 bytes.
            cur.size += inner.elements * inner.size;
        } else {
            // Bit groups are counted once, by their end entry. A string of width 0 adds nothing,
            // as its length is known only from its text.
            cur.size += DataDictEntryToDiskSize(&e);
        }
    }
    if (!stack.empty()) {
        return -1;
    }
    return cur.size;
}

// ---------------------------------------------------------------- in-place swap

void swapField(uint8_t* p, const TFDataDict& e) {
    switch (e.type) {
    case kDDShortArray:
        for (int k = 0; k < e.param; ++k) {
            std::swap(p[2 * k], p[2 * k + 1]);
        }
        return;
    case kDDAmount:
    case kDDAmountObject: {
        // An amount is not one 6-byte integer, so reversing its bytes would be wrong; its own
        // Swap() knows the parts.
        BalType b = load<BalType>(p);
        b.Swap();
        store(p, b);
        return;
    }
    case kDDTime: {
        TimeType70 t = load<TimeType70>(p);
        t.Swap();
        store(p, t);
        return;
    }
    // This walk has no handling for bit groups and reports an error when a table with one is
    // swapped in place.
    case kDDBitStart:
    case kDDBitEnd:
        TF_ERROR(kDataDictSwapErrorCode, e.type, 1);
        return;
    case kDDShort:
    case kDDUShort:
    case kDDULong:
    case kDDVatCode:
    case kDDDate:
    case kDDWinDate:
    case kDDDateObject:
    case kDDDateObjectAlt:
    case kDDLongOrShort:
    case kDDEnum:
    case kDDModTime:
    case kDDRecNum:
    case kDDColor:
    case kDDAttributes:
    case kDDRecNum32:
    case kDDRecNum32To16: {
        const int16_t n = DataDictEntryToDiskSize(&e);
        // Reversing works for whatever width the entry has: the bytes 01 02 become 02 01, and a
        // one-byte enum stays the same.
        std::reverse(p, p + n);
        return;
    }
    // Text, raw bytes and single flags have no byte order. kDDWinAmount also ends up here, in
    // keeping with the reader and writer, which do not swap it either.
    default:
        return;
    }
}

// Swaps entries [from, to) at pos; null when a field (or a count) would lie past end, the bytes before it
// swapped already.
uint8_t* swapEntries(const TFDataDict* t, int from, int to, uint8_t* record, uint8_t* pos,
                     const uint8_t* end) {
    for (int i = from; i < to && t[i].type != kDDEnd; ++i) {
        const TFDataDict& e = t[i];
        if (isArrayStart(e.type)) {
            const int last = matchingEnd(t, i);
            int count = e.param;
            if (e.type == kDDDynArray || e.type == kDDDynPtrArray) {
                // The record comes in the other order: a count the walk has passed is swapped already.
                const uint8_t* at = record + e.param;
                // The count is looked up at e.param bytes into the stored record, so this depends
                // on the count having the same offset in stored form as in memory.
                if (at + 2 > end) {
                    return nullptr;
                }
                const int16_t raw = load<int16_t>(at);
                // A count of 3 in the other order loads as 0x0300 = 768 and has to be swapped to
                // give 3. When the walk has already gone past it, swapField() has turned it in
                // place, and a second swap would bring 768 back.
                count = std::max<int16_t>(0, at + 2 <= pos ? raw : ByteSwap(raw));
            }
            for (int k = 0; k < count; ++k) {
                pos = swapEntries(t, i + 1, last, record, pos, end);
                if (pos == nullptr) {
                    return nullptr;
                }
            }
            i = last;
            continue;
        }
        const int16_t size = DataDictEntryToDiskSize(&e);
        // Tested before swapField() touches the bytes, so neither a wrong count nor a short record
        // can lead to access past the end.
        if (pos + size > end) {
            return nullptr;
        }
        swapField(pos, e);
        pos += size;
    }
    return pos;
}

} // namespace

// ---------------------------------------------------------------- entry sizes and the cursor

int16_t DataDictEntryToDiskSize(const TFDataDict* entry) {
    // Answers the stored width of one entry. Array starts and ends, subrecords, index keys and the
    // members of bit groups take no bytes of their own and answer 0.
    const int16_t p = entry->param;
    switch (entry->type) {
    case kDDText:
    case kDDPad:
    case kDDString:
    case kDDBytes:
    case kDDChars:
        return p;
    case kDDShort:
    case kDDUShort:
    case kDDVatCode:
    case kDDDate:
    case kDDDateObject:
    case kDDDateObjectAlt:
    case kDDRecNum:
    case kDDColor:
        return 2;
    case kDDULong:
    case kDDWinDate:
    case kDDModTime:
    case kDDAttributes:
    case kDDRecNum32:
    case kDDRecNum32To16:
        return 4;
    case kDDAmount:
    case kDDAmountObject:
    case kDDTime:
        return 6;
    case kDDWinAmount:
        // One flag byte and an 8-byte decimal64.
        return 9;
    case kDDLongOrShort:
        return p == 2 ? 2 : 4;
    case kDDEnum:
        return DataDictInfo::EnumDiskSize(p);
    case kDDDocNumber:
        // A document number without a width of its own takes 12 bytes.
        return p == 0 ? 12 : p;
    case kDDShortArray:
        return static_cast<int16_t>(2 * p);
    case kDDByteFlag:
    case kDDBool:
    case kDDByte:
        return 1;
    // The end entry stands for the whole group: 4 bytes for a param of 0 and 2 bytes for a param
    // of 2.
    case kDDBitEnd:
        if (p == 0) {
            return 4;
        }
        if (p == 2) {
            return 2;
        }
        TF_ERROR(kDataDictErrorCode, p, 0);
        return 0;
    default:
        return 0;
    }
}

int16_t TFDataDictParseContext::DynArrayElements(const void* record) const {
    // The raw count as it stands in the record, in memory order. Unlike the walks in Reader and
    // Writer, this does not turn a negative count into 0, and it makes sense only on a dynamic
    // array's start entry, whose param is the offset of the count.
    return load<int16_t>(static_cast<const char*>(record) + entry_->param);
}

int16_t TFDataDictParseContext::DiskSize() const {
    return DataDictEntryToDiskSize(entry_);
}

TFDataDictParseContext TFDataDictParseContext::GetArrayEnd() const {
    if (!IsArrayStart()) {
        TF_ERROR(kDataDictErrorCode, index_, 0);
        return *this;
    }
    // When no end is found the error is reported and the cursor stays where it was, so the caller
    // still holds a valid position.
    const int end = matchingEnd(table_, index_);
    if (end == 0) {
        TF_ERROR(kDataDictErrorCode, index_, 0);
        return *this;
    }
    return TFDataDictParseContext(table_, table_ + end, end);
}

TFDataDictParseContext TFDataDictParseContext::GetArrayStart() const {
    if (!IsArrayEnd()) {
        TF_ERROR(kDataDictErrorCode, index_, 0);
        return *this;
    }
    // The same depth count as in matchingEnd(), run backwards: ends met on the way raise the
    // depth, starts lower it, and the first start at depth 0 is the partner.
    int depth = 0;
    for (int k = index_ - 1; k >= 0; --k) {
        if (table_[k].type == kDDArrayEnd) {
            ++depth;
        } else if (isArrayStart(table_[k].type)) {
            if (depth == 0) {
                return TFDataDictParseContext(table_, table_ + k, k);
            }
            --depth;
        }
    }
    TF_ERROR(kDataDictErrorCode, index_, 0);
    return *this;
}

// ---------------------------------------------------------------- DataDictInfo

DataDictInfo::DataDictInfo(TFDataDict* table, int16_t memSize, const char* name)
    : m_table(table), m_memSize(memSize), m_name(name) {
    if (table != nullptr) {
        // The table is edited in place, so it has to be writable, and it has to outlive this
        // object, which keeps a pointer to it.
        OneTimeAdjustOffsets(table);
        m_diskSize = DataDictDiskSize();
    }
}

void DataDictInfo::OneTimeAdjustOffsets(TFDataDict* t) {
    // Entry n holds the summed offset of n nested subrecords; entry 0 stays 0 for the record
    // itself. At most 16 levels fit.
    int32_t base[17] = {0};
    int depth = 0;
    int arrays = 0;
    for (int i = 0; t[i].type != kDDEnd; ++i) {
        TFDataDict& e = t[i];
        if (e.type == kDDSubrecord) {
            if (e.param == 0) {
                if (depth >= 16) {
                    return;
                }
                // A subrecord at 20 gives its members base 20, so a member at 4 ends up at 24. One
                // nested at 8 inside it gets the base 28.
                base[depth + 1] = base[depth] + e.offset;
                // The 2 marks the subrecord as done. A second wrapper on the same table meets it
                // and returns, otherwise the bases would be added twice.
                e.param = 2;
                ++depth;
            } else if (e.param == 1) {
                if (depth == 0) {
                    return;
                }
                --depth;
            } else {
                return; // adjusted by an earlier wrapper
            }
            continue;
        }
        if (isArrayStart(e.type)) {
            ++arrays;
        } else if (e.type == kDDArrayEnd) {
            --arrays;
            continue;
        }
        // Members of array elements stay relative to their element; the array start itself moves.
        const bool inElement = arrays > 0 && !isArrayStart(e.type);
        // For a subrecord at 20, an array start at 6 moves to 26, while its members keep their
        // small offsets, because Reader and Writer add those to the address of the element.
        if (depth > 0 && !inElement && e.type != kDDBitStart && e.type != kDDBitEnd) {
            e.offset = static_cast<int16_t>(e.offset + base[depth]);
        }
    }
}

int16_t DataDictInfo::DataDictDiskSize() const {
    if (m_table == nullptr) {
        return 0;
    }
    // Dynamic arrays add nothing to this size; DataDictDiskSizeDyn() counts them for a given
    // record.
    const int32_t n = diskSizeOf(m_table, nullptr, false);
    if (n < 0) {
        // A table whose arrays do not balance or have no element size is a defect of the program.
        TF_ERROR(kDataDictErrorCode, 1, 0);
        return 0;
    }
    return static_cast<int16_t>(n);
}

int16_t DataDictInfo::DataDictDiskSizeDyn(const void* record) const {
    if (m_table == nullptr) {
        return 0;
    }
    // Counts read from a file can ask for more than a stored record can hold.
    return static_cast<int16_t>(std::clamp<int32_t>(diskSizeOf(m_table, record, true), 0, INT16_MAX));
}

bool DataDictInfo::IsDynamic() const {
    for (int i = 0; m_table != nullptr && m_table[i].type != kDDEnd; ++i) {
        if (m_table[i].type == kDDDynArray || m_table[i].type == kDDDynPtrArray) {
            return true;
        }
    }
    return false;
}

char DataDictInfo::EnumSizes(int16_t sizeCode, int16_t* diskSize, int16_t* memSize) {
    // Either result may be left out by passing null. The answer is the same letter that
    // typeLetter() gives for an enum.
    if (diskSize != nullptr) {
        *diskSize = EnumDiskSize(sizeCode);
    }
    if (memSize != nullptr) {
        *memSize = EnumMemSize(sizeCode);
    }
    return 'H';
}

int32_t DataDictInfo::MoveEnum(int32_t srcOrder, int32_t dstOrder, int16_t sizeCode, const void* from,
                               void* to, AnEnumMoveDirection direction) {
    const int16_t disk = EnumDiskSize(sizeCode);
    const int16_t mem = EnumMemSize(sizeCode);
    const bool swap = srcOrder != dstOrder;
    const int16_t srcSize = direction == kEnumDiskToMem ? disk : mem;
    const int16_t dstSize = direction == kEnumDiskToMem ? mem : disk;
    // A 16-bit value is swapped once when the orders differ; one-byte values are never swapped.
    int32_t v = 0;
    // The smaller forms are read as signed, so a stored byte FF becomes -1 and is FFFF in a
    // two-byte member.
    if (srcSize == 2) {
        v = maybeSwap(load<int16_t>(from), swap);
    } else if (srcSize == 1) {
        v = load<int8_t>(from);
    } else {
        v = load<int32_t>(from);
    }
    // Without a target the value is only answered, which is how a named read uses this.
    if (to != nullptr) {
        if (dstSize == 2) {
            store(to, static_cast<int16_t>(v));
        } else if (dstSize == 1) {
            // Only the low byte is kept when the target is smaller: 300 is stored as 44.
            store(to, static_cast<int8_t>(v & 0xFF));
        } else {
            store(to, v);
        }
    }
    return v;
}

QVariantMap DataDictInfo::DiskToMem(int32_t srcOrder, int32_t dstOrder, void* record, const void* stored,
                                    int16_t storedLength, int16_t memLength, bool skipDynamic) const {
    QVariantMap map;
    // With nothing to read the record is left untouched and the map is empty, the same map a read
    // into a record answers.
    if (m_table == nullptr || stored == nullptr || storedLength <= 0) {
        return map;
    }
    const auto* start = static_cast<const uint8_t*>(stored);
    Reader r(m_table, srcOrder != dstOrder, dstOrder, start, start + storedLength,
             record == nullptr ? &map : nullptr, !skipDynamic);
    r.pos_ = start;
    char* base = static_cast<char*>(record);
    const char* memEnd = base != nullptr ? base + (memLength > 0 ? memLength : m_memSize) : nullptr;
    // Has to come before range(), which overwrites the counts with the stored ones; afterwards the
    // room the caller made could no longer be told.
    r.noteRooms(base, memEnd);
    // The upper bound is nominal: the walk ends at kDDEnd or at the end of the data.
    r.range(0, INT32_MAX, base, memEnd, true, QString(), 0, 0);
    // Without its elements the read only tells the caller how many there are.
    if (!skipDynamic) {
        r.clampCounts();
    }
    return map;
}

int32_t DataDictInfo::MemToDisk(int32_t srcOrder, int32_t dstOrder, std::span<uint8_t> dest,
                                const void* record, int16_t memLength, int32_t fieldLimit,
                                DateType* refused) const {
    // Cleared before the early return, so a caller does not see a date left from an earlier call.
    if (refused != nullptr) {
        refused->SetZero();
    }
    if (m_table == nullptr || record == nullptr || dest.empty()) {
        return 0;
    }
    Writer w(m_table, srcOrder != dstOrder, srcOrder, dest.data() + dest.size(), fieldLimit);
    w.pos_ = dest.data();
    w.high_ = dest.data();
    const char* base = static_cast<const char*>(record);
    w.range(0, INT32_MAX, base, base + (memLength > 0 ? memLength : m_memSize));
    if (!w.refused_.IsZero()) {
        // Nothing of a refused record stays written.
        std::fill(dest.begin(), dest.end(), uint8_t{0});
        if (refused != nullptr) {
            *refused = w.refused_;
        }
        return 0;
    }
    // The writer moves its position even for fields that did not fit, so the length is held to the
    // buffer: fields of 12 bytes for a buffer of 10 answer 10.
    return static_cast<int32_t>(std::min(w.pos_, dest.data() + dest.size()) - dest.data());
}

void* DataDictInfo::MemToDisk(int32_t srcOrder, int32_t dstOrder, void* dest, const void* record,
                              int16_t memLength, int32_t fieldLimit, int16_t* written) const {
    // The buffer comes without a length, so the caller has to provide at least as many bytes as
    // DataDictDiskSizeDyn() gives for this record. A refused date shows here only as 0 bytes
    // written.
    const int16_t size = DataDictDiskSizeDyn(record);
    const int32_t n =
        MemToDisk(srcOrder, dstOrder, std::span<uint8_t>(static_cast<uint8_t*>(dest), size_t(size)), record,
                  memLength, fieldLimit);
    if (written != nullptr) {
        *written = static_cast<int16_t>(n);
    }
    return dest;
}

std::vector<uint8_t> DataDictInfo::MemToDiskBytes(int32_t srcOrder, int32_t dstOrder, const void* record,
                                                  DateType* refused) const {
    // Starting from zeros gives filler bytes and fields the writer steps over a defined value.
    std::vector<uint8_t> out(size_t(DataDictDiskSizeDyn(record)), 0);
    DateType late;
    if (!out.empty()) {
        MemToDisk(srcOrder, dstOrder, out, record, 0, -1, &late);
    }
    if (refused != nullptr) {
        *refused = late;
    }
    // MemToDisk() leaves a refused record as zeros of full length, which would look like a real
    // record; an empty result cannot be mistaken for one. The refused date tells this case from a
    // table without stored bytes.
    if (!late.IsZero()) {
        out.clear();
    }
    return out;
}

void* DataDictInfo::Swap(void* record) const {
    if (m_table == nullptr) {
        return nullptr;
    }
    return SwapDictData(record);
}

void* DataDictInfo::SwapArray(void* records, int32_t count) const {
    if (m_table == nullptr) {
        return nullptr;
    }
    auto* p = static_cast<uint8_t*>(records);
    for (int32_t k = 0; k < count; ++k) {
        // Each call answers the address just behind the record it swapped, so the records have to
        // lie one after another in stored form. For a table that cannot be swapped without a
        // length the answer is null.
        p = static_cast<uint8_t*>(SwapDictData(p));
    }
    return p;
}

void* DataDictInfo::SwapDictData(void* record) const {
    // Without a length only a record of fixed size can be swapped.
    if (IsDynamic()) {
        return nullptr;
    }
    return Swap(record, size_t(DataDictDiskSize()));
}

void* DataDictInfo::Swap(void* record, size_t length) const {
    if (m_table == nullptr || record == nullptr) {
        return nullptr;
    }
    // Swapped in a copy, so that a record whose counts reach past its bytes is left as it was.
    auto* r = static_cast<uint8_t*>(record);
    std::vector<uint8_t> copy(r, r + length);
    const uint8_t* end =
        swapEntries(m_table, 0, INT32_MAX, copy.data(), copy.data(), copy.data() + copy.size());
    if (end == nullptr) {
        return nullptr;
    }
    std::copy(copy.begin(), copy.end(), r);
    // The end was found in the copy, so its distance is applied to the caller's record. The result
    // is the first byte after the swapped fields, which may lie before record + length.
    return r + (end - copy.data());
}

namespace {

int32_t countDataListFields(const TFDataDict* t, int from, int to) {
    int32_t n = 0;
    for (int i = from; i < to; ++i) {
        const TFDataDict& e = t[i];
        switch (e.type) {
        case kDDEnd:
            // The extra one is for the closing item that CreateDATALISTFromDict() appends. A
            // kDDShort, a kDDULong and an array of 3 elements with an amount and a date give 1 + 1
            // + 3 * 2 + 1 = 9.
            return n + 1;
        case kDDShortArray:
        case kDDByteFlag:
        case kDDBool:
        case kDDByte:
        case kDDBitStart:
        case kDDBitFlag:
        case kDDBitBool:
        case kDDBitByte:
        case kDDBitShort:
        case kDDPad:
        case kDDDynArray:
        case kDDDynPtrArray:
        case kDDBitShortAlt:
        case kDDBitPad:
            break;
        case kDDArray:
        case kDDPtrArray: {
            const int end = matchingEnd(t, i);
            // The recursive call stops at the array's end entry, so the closing item is not
            // counted again for each array.
            n += e.param * countDataListFields(t, i + 1, end);
            i = end;
            break;
        }
        case kDDArrayEnd:
            return n;
        default:
            ++n;
            break;
        }
    }
    return n;
}

char typeLetter(const TFDataDict& e) {
    // A 0 tells CreateDATALISTFromDict() to leave the entry out of the list.
    switch (e.type) {
    case kDDText:
    case kDDDocNumber:
    case kDDString:
    case kDDChars:
        return 'S';
    case kDDShort:
    case kDDVatCode:
    case kDDDate:
    case kDDDateObject:
    case kDDDateObjectAlt:
    case kDDEnum:
    case kDDRecNum:
    case kDDColor:
        return 'H';
    case kDDUShort:
        return 'U';
    case kDDULong:
    case kDDWinDate:
    case kDDModTime:
    case kDDAttributes:
    case kDDRecNum32:
    case kDDRecNum32To16:
        return 'L';
    case kDDLongOrShort:
    case kDDBitEnd:
        return e.param == 2 ? 'H' : e.param == 0 ? 'L' : 0;
    case kDDAmount:
    case kDDAmountObject:
        return 'M';
    case kDDWinAmount:
        return 'Z';
    case kDDTime:
        return 'm';
    case kDDBytes:
        return 'B';
    default:
        return 0;
    }
}

} // namespace

int16_t DataDictInfo::GetNumDataListFields() const {
    return m_table == nullptr ? 0 : static_cast<int16_t>(countDataListFields(m_table, 0, INT32_MAX));
}

std::vector<DataListItem> DataDictInfo::CreateDATALISTFromDict(uint32_t base, bool diskOffsets) const {
    std::vector<DataListItem> out;
    if (m_table == nullptr) {
        return out;
    }
    out.reserve(size_t(GetNumDataListFields()));
    uint32_t running = 0;
    struct Repeat {
        int start;
        int remaining;
    };
    // Arrays are unrolled by sending the loop back to their start entry; the stack holds the
    // passes still due for each open array, the innermost last.
    std::vector<Repeat> repeats;
    for (int i = 0; m_table[i].type != kDDEnd; ++i) {
        const TFDataDict& e = m_table[i];
        switch (e.type) {
        case kDDIndexKey:
            out.push_back(DataListItem{0, nullptr, 242, static_cast<uint8_t>(e.param), 'X', 8, 'D', 0});
            continue;
        case kDDPad:
            running += uint32_t(e.param);
            continue;
        case kDDArray:
        case kDDPtrArray:
            if (e.param <= 0) {
                // An array of no elements is skipped as a whole, since its entries would otherwise
                // be listed once.
                i = matchingEnd(m_table, i);
            } else {
                repeats.push_back(Repeat{i, e.param});
            }
            continue;
        case kDDArrayEnd:
            // For 3 elements the counter goes 3, 2, 1: the first two ends jump back to the start
            // entry, and the third brings it to 0 and removes the array. The loop's step then
            // moves on to the first member or to the entry after the array.
            if (!repeats.empty() && --repeats.back().remaining > 0) {
                i = repeats.back().start;
            } else if (!repeats.empty()) {
                repeats.pop_back();
            }
            continue;
        case kDDLongOrShort:
        case kDDBitEnd:
            if (e.param != 0 && e.param != 2) {
                TF_ERROR(kDataDictErrorCode, e.param, 0);
                continue;
            }
            break;
        default:
            break;
        }
        const char letter = typeLetter(e);
        if (letter == 0) {
            continue;
        }
        const int16_t size = DataDictEntryToDiskSize(&e);
        // With memory offsets each repetition of an element lists the same offsets, while stored
        // offsets run on. The cast through uint16_t keeps a large offset positive: one held as
        // -25536 gives 40000.
        out.push_back(DataListItem{base + (diskOffsets ? running : uint32_t(uint16_t(e.offset))), e.name,
                                   size, 0, letter, 'N', 'N', 0});
        running += uint32_t(size);
    }
    out.push_back(DataListItem{0, nullptr, 0, 0, 'E', 'E', 0, 0});
    return out;
}

// ---------------------------------------------------------------- small types

void TimeType70::Swap() {
    // The two members are separate integers, so each is swapped by itself. Swapping twice restores
    // the value.
    seconds = ByteSwap(seconds);
    flags = ByteSwap(flags);
}

int TimeType70::Compare(const TimeType70& a, const TimeType70& b) {
    // An empty time sorts before any other, and two empty ones are equal. The flags are not
    // compared directly.
    if (a.IsEmpty() || b.IsEmpty()) {
        if (a.IsEmpty() && b.IsEmpty()) {
            return 0;
        }
        return a.IsEmpty() ? -1 : 1;
    }
    return a.seconds < b.seconds ? -1 : a.seconds > b.seconds ? 1 : 0;
}

BalType TimeType2BalType(const TimeType70& t) {
    if (t.IsEmpty()) {
        BalType b;
        b.SetEmptyQty();
        return b;
    }
    // Seconds become hours: 5400 seconds give the quantity 1.5. Emptiness was carried over above,
    // so an empty time does not turn into zero hours.
    return Double2Bal(double(t.seconds) / 3600.0, kBalQty, true);
}

TimeType70 BalType2TimeType(const BalType& b) {
    TimeType70 t;
    if (b.IsEmpty()) {
        t.SetEmpty();
        return t;
    }
    // The reverse of the above, 1.5 hours giving 5400 seconds. The cast drops any fraction of a
    // second instead of rounding.
    t.seconds = static_cast<int32_t>(Bal2Double(b) * 3600.0);
    t.flags = 0;
    return t;
}

DateType GetDate(const DateTypeWin& d) {
    DateType out;
    // The day is not looked at: without a month and a year the result is the zero date.
    if (d.month == 0 && d.year == 0) {
        return out;
    }
    // Years come either in full or counted from 1900; 2024 and 124 both pass 124 on to Set().
    const int year = d.year >= 1900 ? d.year - 1900 : d.year;
    out.Set(d.month, d.day, year);
    return out;
}

uint32_t GetDate(DateType d) {
    if (d.IsZero()) {
        return 0;
    }
    // Year, month and day sit in separate bytes, so later dates give larger numbers: 15 March 2024
    // is 2024 * 65536 + 3 * 256 + 15 = 132645647, or 0x07E8030F.
    return uint32_t(d.GetFullYear()) * 65536u + uint32_t(d.GetMonth()) * 256u + uint32_t(d.GetDay());
}
