/*
 * Orders the lines of a transaction list and finds them again by binary search. BuildTSortKey
 * packs what the current order compares into a 32-bit key or, for orders 4, 10, 23 and 26, fills a
 * record in the list's key table and makes the key its index. Comparator decodes those keys, so a
 * key layout and its comparison must change together. SortTxList permutes the elements and then,
 * in register mode, turns amounts into running balances; SearchTxListForTarg builds a probe
 * element and runs it through the same Comparator. Keys must be built under the same tcrit->sortBy
 * that the sort and the search read.
 */
#include "transactions/txlist/TxListSort.h"

#include "core/base/CString.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Memory.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "store/Object.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/txlist/LineTest.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// Eleven bytes of text and the closing NUL. The offsets that follow a document in the key records,
// 13 in order 4 and 18 in orders 10 and 26, depend on this size.
constexpr size_t kDocText = 12;

// Copies the bytes instead of casting the pointer, because fields may sit at odd offsets, such as
// the date at byte 13 of an order 4 record. Values stay in the machine's own byte order.
uint16_t u16(const uint8_t* p, size_t at) {
    uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
}
uint32_t u32(const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
void put16(uint8_t* p, size_t at, uint16_t v) {
    std::memcpy(p + at, &v, 2);
}
void put32(uint8_t* p, size_t at, uint32_t v) {
    std::memcpy(p + at, &v, 4);
}

// A document as the key tables hold it: at most 11 characters of UTF-8, NUL-terminated, never cut
// inside a character.
void putDocument(uint8_t* at, const QString& document) {
    std::memset(at, 0, kDocText);
    // Plain ASCII, the usual document number, is one byte a character and always fits.
    static_assert(kDocText - 1 >= 11);
    const qsizetype length = std::min<qsizetype>(document.size(), 11);
    const QChar* chars = document.constData();
    if (std::all_of(chars, chars + length, [](QChar c) { return c.unicode() < 0x80; })) {
        for (qsizetype i = 0; i < length; ++i) {
            at[i] = uint8_t(chars[i].unicode());
        }
        return;
    }
    QByteArray bytes;
    // Adds one character at a time and stops before the text would pass 11 bytes. With two-byte
    // characters five fit (10 bytes), since a sixth would make 12; the byte after the text stays 0
    // from the memset.
    for (QChar c : document.left(11)) {
        const QByteArray next = bytes + QString(c).toUtf8();
        if (next.size() > qsizetype(kDocText - 1)) {
            break;
        }
        bytes = next;
    }
    std::memcpy(at, bytes.constData(), size_t(bytes.size()));
}

int cmp(uint32_t a, uint32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}
int cmpSigned(int32_t a, int32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// Unpacked copy of one stored element. The offsets in elem() must agree with what the TxItem
// setters write, since a search compares stored elements with a probe filled through those
// setters.
struct Elem {
    uint32_t recNum;
    BalType amount;
    uint32_t key;
    uint8_t type;
    uint8_t flags;
};

Elem elem(const uint8_t* p) {
    Elem e;
    e.recNum = u32(p, 0);
    uint16_t flags;
    uint32_t mag;
    std::memcpy(&flags, p + 4, 2);
    std::memcpy(&mag, p + 6, 4);
    e.amount.SetRaw(flags, mag);
    e.key = u32(p, 12);
    e.type = p[16];
    e.flags = p[17];
    return e;
}

// Last tie-break: record number, then line type. It gives 0 only when both match, which keeps the
// order definite although std::sort does not preserve the order of equal elements.
int tail(const Elem& a, const Elem& b) {
    if (int c = cmp(a.recNum, b.recNum)) {
        return c;
    }
    return cmp(a.type, b.type);
}

// The orders whose sort honours sortReverse.
bool hasReverse(uint8_t sortBy) {
    switch (sortBy) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 9:
    case 12:
    case 14:
    case 25:
        return true;
    default:
        return false;
    }
}

// Folds several views into one rank so that the register order treats them as equal and goes on to
// the account. Views 14 and 21 both become 3 and 5 becomes 2; a view not listed keeps its own
// number as its rank.
int16_t viewGroup(int16_t view) {
    switch (view) {
    case 14:
    case 16:
    case 20:
    case 21:
        return 3;
    case 5:
    case 7:
        return 2;
    default:
        return view;
    }
}

// Compares elements of one list; keeps the full names it looked up for the length of one sort.
class Comparator {
public:
    // Keeps a reference to the list, whose key records the comparisons read, so the list must
    // outlive the comparator.
    Comparator(const TxList& list, bool reverse) : list_(list), reverse_(reverse) {}

    int operator()(const uint8_t* pa, const uint8_t* pb) {
        const Elem a = elem(pa);
        const Elem b = elem(pb);
        const uint8_t order = list_.tcrit ? list_.tcrit->sortBy : 0;
        switch (order) {
        case 1:
        case 5:
        case 24:
        case 25:
            // Reversing here turns only the key around; lines with equal keys still run by
            // ascending record number. Order 24 ignores the reverse flag.
            return reverse_ && order != 24 ? keyDescThenTail(a, b) : keyThenTail(a, b);
        case 2:
        case 6:
        case 7:
        case 8:
        case 11:
        case 15:
        case 16:
        case 19:
        case 20:
        case 21:
        case 22:
            return keyThenTail(a, b);
        case 3:
        case 9:
        case 14: {
            // Unlike the reversed key orders above, the whole result is negated, tie-breaks
            // included. With equal names and dates, records 7 and 9 come out as 9, 7 when
            // reversed, while order 1 would leave them as 7, 9.
            const int c = nameCompare(a, b);
            return reverse_ ? -c : c;
        }
        case 4: {
            const int c = docCompare(a, b);
            return reverse_ ? -c : c;
        }
        case 10:
            return regCompare(a, b);
        case 12:
        case 13: {
            // Order 13 runs from the largest amount down and also reverses the ties. Order 12 with
            // the reverse flag puts amounts in descending order but leaves ties ascending by
            // account, date and record number.
            const bool down = order == 13;
            const int byAmount = BalCompare(a.amount, b.amount);
            if (byAmount != 0) {
                return (down || reverse_) ? -byAmount : byAmount;
            }
            const int rest = keyThenTail(a, b);
            return down ? -rest : rest;
        }
        case 18: {
            // Purchase order lines go after all the others, whatever their item or date; the key
            // decides only within each of the two groups.
            const bool poA = a.flags & kTxItemPurchOrd;
            const bool poB = b.flags & kTxItemPurchOrd;
            if (poA != poB) {
                return poA ? 1 : -1;
            }
            return keyThenTail(a, b);
        }
        case 23:
            return findCompare(a, b);
        case 26:
            return clearedCompare(a, b);
        case 28:
        case 29: {
            // The key holds signed hundredths, so it must be compared as signed. As unsigned, -1
            // would be 0xFFFFFFFF and sort above every positive amount.
            int c = cmpSigned(int32_t(a.key), int32_t(b.key));
            if (c == 0) {
                c = tail(a, b);
            }
            return order == 29 ? -c : c;
        }
        default:
            return 0;
        }
    }

private:
    static int keyThenTail(const Elem& a, const Elem& b) {
        if (int c = cmp(a.key, b.key)) {
            return c;
        }
        return tail(a, b);
    }
    static int keyDescThenTail(const Elem& a, const Elem& b) {
        if (int c = cmp(a.key, b.key)) {
            return -c;
        }
        return tail(a, b);
    }
    // Looks a name up at most once per comparator, in separate caches because names and accounts
    // may share record numbers. A later insertion can move the cached QByteArray, so callers take
    // constData() at once: it points to the array's own buffer, which does not move with it.
    // Numbers of 0 or less give an empty name.
    const QByteArray& fullName(int16_t listId, int16_t recNum) {
        QHash<int32_t, QByteArray>& cache = listId == kNamesListID ? names_ : accounts_;
        auto at = cache.find(recNum);
        if (at == cache.end()) {
            at =
                cache.insert(recNum, recNum > 0 ? EdListGetNSString(EdListTypeToList(listId), recNum).toUtf8()
                                                : QByteArray());
        }
        return *at;
    }
    int nameCompare(const Elem& a, const Elem& b) {
        // The key's high half is the list reference and its low half the day key. The reference is
        // not compared as a number: it only leads to the full name. Two references whose names
        // compare equal therefore fall through and are interleaved by date.
        const int16_t na = int16_t(a.key >> 16);
        const int16_t nb = int16_t(b.key >> 16);
        if (na != nb) {
            if (int c = GlueCompare(fullName(kNamesListID, na).constData(),
                                    fullName(kNamesListID, nb).constData())) {
                return c;
            }
        }
        if (int c = cmp(a.key & 0xFFFF, b.key & 0xFFFF)) {
            return c;
        }
        return tail(a, b);
    }
    int docCompare(const Elem& a, const Elem& b) const {
        const uint8_t* ka = list_.keyRecord(a.key);
        const uint8_t* kb = list_.keyRecord(b.key);
        // A key without a record cannot be compared by content, so the pair is ordered by record
        // number and type alone.
        if (!ka || !kb) {
            return tail(a, b);
        }
        // Byte 0 is the to-print flag, so lines still to be printed follow those that are not,
        // before any document number is looked at.
        if (int c = cmp(ka[0], kb[0])) {
            return c;
        }
        // One byte more than is copied, and zeroed, so the text ends in a NUL whatever the record
        // holds.
        char da[kDocText + 1] = {};
        char db[kDocText + 1] = {};
        std::memcpy(da, ka + 1, kDocText);
        std::memcpy(db, kb + 1, kDocText);
        if (int c = DocCompare(da, db)) {
            return c < 0 ? -1 : 1;
        }
        if (int c = cmp(u16(ka, 13), u16(kb, 13))) {
            return c;
        }
        return tail(a, b);
    }
    int regCompare(const Elem& a, const Elem& b) {
        const uint8_t* ka = list_.keyRecord(a.key);
        const uint8_t* kb = list_.keyRecord(b.key);
        if (!ka || !kb) {
            return tail(a, b);
        }
        // The order of the tests is the register's sort: date, view group, account name, bit 8 of
        // the flags, document, master number, then the tail. FindDateInRegTxList relies on the
        // date coming first.
        if (int c = cmp(u16(ka, 0), u16(kb, 0))) {
            return c;
        }
        if (int c = cmpSigned(viewGroup(int16_t(u16(ka, 2))), viewGroup(int16_t(u16(kb, 2))))) {
            return c;
        }
        const int16_t accA = int16_t(u16(ka, 4));
        const int16_t accB = int16_t(u16(kb, 4));
        if (accA != accB) {
            if (int c = GlueCompare(fullName(kAccntsListID, accA).constData(),
                                    fullName(kAccntsListID, accB).constData())) {
                return c;
            }
        }
        // Lines with this bit set go last within their date, view group and account, ahead of any
        // comparison of documents.
        const bool printA = (u32(ka, 22) >> 8) & 1;
        const bool printB = (u32(kb, 22) >> 8) & 1;
        if (printA != printB) {
            return printA ? 1 : -1;
        }
        char da[kDocText + 1] = {};
        char db[kDocText + 1] = {};
        std::memcpy(da, ka + 6, kDocText);
        std::memcpy(db, kb + 6, kDocText);
        if (int c = DocCompare(da, db)) {
            return c < 0 ? -1 : 1;
        }
        if (int c = cmp(u32(ka, 18), u32(kb, 18))) {
            return c;
        }
        return tail(a, b);
    }
    int clearedCompare(const Elem& a, const Elem& b) const {
        const uint8_t* ka = list_.keyRecord(a.key);
        const uint8_t* kb = list_.keyRecord(b.key);
        if (!ka || !kb) {
            return tail(a, b);
        }
        // The low two bits of the flags sort downwards, so a line holding 2 comes before one
        // holding 1, and 0 comes last. Within a value the dates run upwards.
        if (int c = cmp(u32(ka, 22) & 3u, u32(kb, 22) & 3u)) {
            return -c;
        }
        // Day keys order like the dates.
        if (int c = cmp(u16(ka, 0), u16(kb, 0))) {
            return c;
        }
        return cmp(a.recNum, b.recNum);
    }
    int findCompare(const Elem& a, const Elem& b) const {
        const uint8_t* ka = list_.keyRecord(a.key);
        const uint8_t* kb = list_.keyRecord(b.key);
        if (!ka || !kb) {
            return tail(a, b);
        }
        // The date at offset 4 is compared before the master number at offset 0, so the record's
        // layout is not its sort order.
        if (int c = cmp(u16(ka, 4), u16(kb, 4))) {
            return c;
        }
        if (int c = cmp(u32(ka, 0), u32(kb, 0))) {
            return c;
        }
        return tail(a, b);
    }

    const TxList& list_;
    bool reverse_;
    QHash<int32_t, QByteArray> names_;
    QHash<int32_t, QByteArray> accounts_;
};

// Sort, search and TxListCompare all take the direction from here. If one of them decided it
// differently, a binary search would step the wrong way through the list.
bool listReversed(const TxList& list) {
    return list.tcrit && list.tcrit->sortReverse && hasReverse(list.tcrit->sortBy);
}

// Puts the primary value in the high half so that one unsigned comparison orders by p, then by s:
// p = 5 and s = 3 give 0x00050003, which is below p = 6 with s = 0. A negative reference cast to
// uint16_t sorts after the positive ones.
uint32_t pk(uint16_t p, uint16_t s) {
    return (uint32_t(p) << 16) | s;
}

// The header's list reference (rep, terms or via) of the line, from the header given or the store.
int16_t headerRef(const Target& line, const Master* header, TxList& list, QStringView toOne) {
    if (header) {
        return toOne == u"repMO" ? header->rep : toOne == u"termsMO" ? header->terms : header->via;
    }
    // With no header given, the master is read from the store, which costs a lookup per line. A
    // missing connection, master number or object gives 0, so such lines share one group.
    if (!list.connection || line.master == 0) {
        return 0;
    }
    store::ObjectPtr master = MasterMOForRecNum(*list.connection, uint32_t(line.master));
    return master ? int16_t(RelatedRecNum(*master, toOne)) : int16_t(0);
}

DateType order25Date(const Target& line) {
    return line.usesBilledDate ? line.billedDate : line.date;
}

} // namespace

// Returns the bytes per key record, or 0 when the 32-bit key holds everything. BuildTSortKey fills
// bytes 0 to 14 for order 4, 0 to 5 for order 23 and 0 to 29 for orders 10 and 26, so the sizes
// must cover at least that.
uint16_t TxListKeySize(uint8_t sortBy) {
    switch (sortBy) {
    case 4:
        return kDocKeySize;
    case 10:
    case 26:
        return kRegKeySize;
    case 23:
        return kFindKeySize;
    default:
        return 0;
    }
}

bool TxListOrderHasKeys(uint8_t sortBy) {
    return TxListKeySize(sortBy) != 0;
}

int SimpleCompare(DateType a, DateType b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// Returns false and leaves key untouched when the order has no key or its key record is not
// available. The slot matters only to the orders with key records; a negative slot asks for a
// probe's key.
bool BuildTSortKey(uint32_t& key, const Target& line, const Master* header, TxList& list, int32_t slot) {
    const uint8_t order = list.tcrit ? list.tcrit->sortBy : 0;
    // Dates enter the keys as day keys, which hold every date in 16 bits.
    const uint16_t date = DayKey16(line.date);
    switch (order) {
    case 0:
        return false;
    case 1:
        key = uint32_t(int64_t(date) * 65536 + line.accnt);
        return true;
    case 2:
    case 12:
    case 13:
        key = pk(uint16_t(line.accnt), date);
        return true;
    case 3:
        key = pk(uint16_t(line.name), date);
        return true;
    case 5:
        // A month of 0 marks an unset due date; the line then sorts by its billed date or its own
        // date, as in order 25.
        key = pk(DayKey16(line.dueDate.GetMonth() != 0 ? line.dueDate : order25Date(line)), date);
        return true;
    case 6:
    case 18:
        key = pk(uint16_t(line.item), date);
        return true;
    case 7:
        key = pk(uint16_t(line.clas), date);
        return true;
    case 8: {
        // A reference that finds no name counts as type 0, so the line still gets a key. Item
        // types in order 21 and tax lines in order 22 fall back to 0 in the same way.
        const Name* n = ListName(line.name);
        key = pk(uint16_t(n ? n->nameType : 0), date);
        return true;
    }
    case 9:
        key = pk(uint16_t(line.name), DayKey16(line.dueDate));
        return true;
    case 11:
        key = uint32_t(line.master);
        return true;
    case 14:
        key = pk(uint16_t(headerRef(line, header, list, u"repMO")), date);
        return true;
    case 15:
        key = pk(uint16_t(headerRef(line, header, list, u"termsMO")), date);
        return true;
    case 16:
        key = pk(uint16_t(line.payMeth), date);
        return true;
    case 19:
        key = pk(uint16_t(headerRef(line, header, list, u"viaMO")), date);
        return true;
    case 20:
        key = pk(uint16_t(line.payItem), date);
        return true;
    case 21: {
        const Item* i = ListItem(line.item);
        key = pk(uint16_t(i ? i->type : 0), date);
        return true;
    }
    case 22: {
        const std::optional<int16_t> tax = LineTestHooks().detailTaxLine(line.accnt);
        key = pk(uint16_t(tax.value_or(0)), date);
        return true;
    }
    case 24: {
        // Without the terms' discount rule the discount date is the due date.
        const DateType due = line.dueDate.GetMonth() != 0 ? line.dueDate : line.date;
        key = pk(DayKey16(due), DayKey16(due));
        return true;
    }
    case 25:
        key = pk(DayKey16(order25Date(line)), date);
        return true;
    case 28:
    case 29: {
        // Amounts beyond the key's range sort at its ends instead of wrapping.
        const int64_t whole = int64_t(line.amount.Magnitude());
        // The high byte of the flag word holds the hundredths. Magnitude 12 with 50 there gives
        // 1250, or -1250 when negative, stored as 0xFFFFFB1E. The key's range ends at
        // 21,474,836.47, and the sum is formed in 64 bits so that the clamp sees the true value.
        int64_t cents = whole * 100 + int64_t(line.amount.FlagWord() >> 8);
        if (line.amount.IsNegative()) {
            cents = -cents;
        }
        key = uint32_t(int32_t(std::clamp<int64_t>(cents, INT32_MIN, INT32_MAX)));
        return true;
    }
    case 4:
    case 10:
    case 23:
    case 26: {
        // A probe has no slot of its own and uses the record at index capacity, past the slots
        // numbered below it. Each probe overwrites the one before, so a probe's key is good only
        // until the next is built.
        const uint32_t s = slot < 0 ? list.capacity : uint32_t(slot);
        uint8_t* rec = list.keyRecord(s);
        if (!rec) {
            return false;
        }
        // Clears the whole record first, so that nothing from an earlier use of the slot is left
        // in bytes the order does not write.
        std::memset(rec, 0, list.keySize);
        if (order == 4) {
            rec[0] = line.toPrint ? 1 : 0;
            putDocument(rec + 1, line.document);
            put16(rec, 13, date);
        } else if (order == 23) {
            put32(rec, 0, uint32_t(line.master));
            put16(rec, 4, date);
        } else {
            put16(rec, 0, date);
            put16(rec, 2, uint16_t(line.view));
            put16(rec, 4, uint16_t(line.accnt));
            putDocument(rec + 6, line.document);
            put32(rec, 18, uint32_t(line.master));
            put32(rec, 22, line.GetBits1());
            put16(rec, 26, uint16_t(line.name));
            put16(rec, 28, uint16_t(line.siblingName));
        }
        key = s;
        return true;
    }
    default:
        TF_ERROR(kTxSortErrNoKey, order, 1);
        return false;
    }
}

int TxListCompare(const TxList& list, const uint8_t* a, const uint8_t* b, bool forSearch) {
    (void)forSearch;
    // A new comparator for each call starts with empty name caches, so comparing many pairs this
    // way repeats the name lookups that a sort does once.
    Comparator compare(list, listReversed(list));
    return compare(a, b);
}

void SortTxList(TxList& list) {
    if (list.noStorage || !list.tcrit) {
        return;
    }
    // The running sums below start from each line's own amount. Summing twice would add earlier
    // totals again: 10, -3, 5 becomes 10, 7, 12, and a second pass would make it 10, 17, 29.
    if (list.hasRunningBal) {
        TF_ERROR(kTxSortErrRunningBal, list.tcrit->sortBy, 1);
    }
    const uint8_t order = list.tcrit->sortBy;
    // Order 0 means unsorted, 17 and 27 have no comparison, and an order with key records cannot
    // be sorted while the key table is empty. In these cases the elements keep their places, and
    // register mode still sums them as they stand.
    bool sortable = order != 0 && order <= 29 && order != 17 && order != 27 &&
                    !(TxListOrderHasKeys(order) && list.keys.empty());
    if (order > 29 || order == 17 || order == 27) {
        TF_ERROR(kTxSortErrOrder, order, 1);
    }
    if (order > 29) {
        return;
    }
    if (sortable && list.count > 1) {
        std::vector<uint32_t> order_(list.count);
        std::iota(order_.begin(), order_.end(), 0u);
        // The elements' addresses are found once, so that no comparison looks up a chunk.
        std::vector<const uint8_t*> at(list.count);
        for (uint32_t i = 0; i < list.count; ++i) {
            at[i] = list.itemBytes(i);
        }
        Comparator compare(list, listReversed(list));
        // Captures the comparator by reference because std::sort may copy the function it is
        // given, and copies of the Comparator would each carry their own name caches.
        std::sort(order_.begin(), order_.end(),
                  [&](uint32_t x, uint32_t y) { return compare(at[x], at[y]) < 0; });
        // order_ lists the old indices in their new sequence. Only the elements move: each carries
        // its slot in its key, so the key records stay where they are. On failure the list is not
        // marked sorted.
        if (!list.items.reorder(order_)) {
            MemFailContinue();
            sortable = false;
        }
    }
    // Orders 5 and 25 are sorted but not marked, so an exact search that misses goes on to walk
    // the list, and FindTargIDInTxList scans rather than searches.
    if (sortable && order != 5 && order != 25) {
        list.isSorted = true;
    }
    // Must follow the sort, since each total covers the elements before it and a later reorder
    // would scatter the totals.
    if (list.registerMode) {
        for (uint32_t i = 1; i < list.count; ++i) {
            TxItem e = list.item(i);
            e.setAmount(BalAdd(e.amount(), list.item(i - 1).amount()));
        }
        list.hasRunningBal = true;
    }
}

// Returns an index or -1. In nearest mode the result is an insertion point and can equal
// list.count, so callers must check it before reading an element.
int32_t SearchTxListForTarg(TxList& list, const Target& line, const Master* header, SearchModeType mode) {
    if (!list.tcrit) {
        return -1;
    }
    const uint8_t order = list.tcrit->sortBy;
    if (order == 0) {
        TF_ERROR(kTxSortErrUnsorted, order, 0);
        return -1;
    }
    if (order > 29 || order == 17 || order == 27) {
        TF_ERROR(kTxSortErrSearchOrder, order, 1);
        return -1;
    }
    // The probe has the same byte layout as a stored element. It starts as zeros, so the key stays
    // 0 if BuildTSortKey cannot make one.
    std::vector<uint8_t> probe(list.itemSize, 0);
    TxItem p(probe.data(), list.itemSize);
    p.setRecNum(uint32_t(TargOwnRecNum(line)));
    p.setLineType(line.vTargKind);
    p.setFlags(line.isPurchOrd ? kTxItemPurchOrd : 0);
    uint32_t key = 0;
    if (BuildTSortKey(key, line, header, list, -1)) {
        p.setSortKey(key);
    }
    p.setAmount(line.amount);
    // The search follows the order the list was sorted in, reversed or not, so that a place it finds is
    // the place the sort would give.
    Comparator compare(list, listReversed(list));
    // Only the amount orders read the running balances, which later elements may owe.
    const bool byAmount = order == 12 || order == 13;
    auto at = [&](uint32_t i) { return byAmount ? list.itemBytes(i) : list.items.peek(i); };
    uint32_t lo = 0;
    uint32_t hi = list.count;
    // Finds the first element that does not sort before the probe. For elements ranking 10, 20,
    // 20, 30 and a probe of 20, mid is 2, then 1, then 0, and lo ends at 1, the first 20.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (compare(at(mid), probe.data()) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (mode == kSearchNearest) {
        return int32_t(lo);
    }
    // Equality needs the same record number as well as the same key, so another line with the same
    // date and account does not count as a match.
    if (lo < list.count && compare(at(lo), probe.data()) == 0) {
        return int32_t(lo);
    }
    // A list that is not in a searchable order (a report may hold one) is walked.
    for (uint32_t i = 0; i < list.count && !list.isSorted; ++i) {
        if (compare(at(i), probe.data()) == 0) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t FindTargIDInTxList(TxList* list, int64_t recNum) {
    if (!list || recNum == -1 || list->noStorage) {
        return -1;
    }
    // Rebuilding the line from the store pays off only for long lists, and the binary search needs
    // a list marked sorted. A miss is not final: the stored line may no longer match the key in
    // the list, and the scan below goes by record number alone.
    if (list->count > 1000 && list->connection && list->isSorted) {
        Target line;
        if (TargetForRecNum(*list->connection, uint32_t(recNum), line, true)) {
            // The record number takes part in the tie-breaks, so the probe must carry the one
            // being sought.
            TargOwnRecNum(line) = int32_t(recNum);
            const int32_t found = SearchTxListForTarg(*list, line, nullptr, kSearchExact);
            if (found >= 0) {
                return found;
            }
        }
    }
    for (uint32_t i = 0; i < list->count; ++i) {
        if (u32(list->items.peek(i), 0) == uint32_t(recNum)) {
            return int32_t(i);
        }
    }
    return -1;
}

// Works only in order 10, whose first criterion is the date. The nearest search skips every
// earlier-dated line, so a date without lines gives the next later one; past the last line the
// result is -1.
int32_t FindDateInRegTxList(TxList& list, DateType date) {
    if (!list.tcrit || list.tcrit->sortBy != 10) {
        return -1;
    }
    Target probe;
    // Zeros in the remaining fields keep account, view and record numbers from pushing the probe
    // further into the lines of its date.
    probe.date = date;
    probe.accnt = 0;
    probe.view = 0;
    probe.master = 0;
    TargOwnRecNum(probe) = 0;
    const int32_t at = SearchTxListForTarg(list, probe, nullptr, kSearchNearest);
    return at < 0 || uint32_t(at) >= list.count ? -1 : at;
}

void SetSortNeeds(TxList& list) {
    if (list.tcrit) {
        const uint8_t o = list.tcrit->sortBy;
        // Assigned in both directions, so changing to another order clears a flag set earlier.
        list.tcrit->sortNeeded = o == 3 || o == 8 || o == 9;
    }
}
