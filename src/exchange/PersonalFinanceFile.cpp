/*
 * Turns a personal-finance data file held in memory into plain records, lists and settings. At the
 * bottom sit bounds-checked big-endian reads; PFResources copies a resource fork into a map,
 * PFLists looks up list records in that map, and PFDataFile decodes the data fork. PFLists holds a
 * reference to its PFResources, which must therefore outlive it and not be reloaded while spans
 * from it are in use. PFDataFile needs a successful readHeader first, because the stored signature
 * picks the record layout and the stored counts place the areas behind the header.
 */
#include "exchange/PersonalFinanceFile.h"

#include "core/base/CarbonResourceMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace exchange {

namespace crm = CarbonResourceMgr;

uint8_t PFGet8(std::span<const uint8_t> bytes, size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

// Built on PFGet8, so a number cut off by the end is not refused: its missing bytes count as 0. A
// last byte of 0x12 reads as 0x1200. Callers that must tell a missing field from a zero check the
// length first.
uint16_t PFGet16(std::span<const uint8_t> bytes, size_t at) {
    return uint16_t(PFGet8(bytes, at) << 8 | PFGet8(bytes, at + 1));
}

uint32_t PFGet32(std::span<const uint8_t> bytes, size_t at) {
    // The cast comes before the shift because a uint16_t would be promoted to signed int, which a
    // high half of 0x8000 or more would overflow.
    return uint32_t(PFGet16(bytes, at)) << 16 | PFGet16(bytes, at + 2);
}

QString PFGetText(std::span<const uint8_t> bytes, size_t at, size_t width) {
    if (at >= bytes.size())
        return {};
    const size_t end = std::min(bytes.size(), at + width);
    size_t n = at;
    while (n < end && bytes[n] != 0)
        ++n;
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data() + at), qsizetype(n - at));
    // Stateless makes a multi-byte character cut off at the field's end an error instead of
    // something held back for a next call. One error sends the whole text through the table below,
    // not just the bad byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the product's own character set.
    text.clear();
    // Indexed by byte minus 0x80. The bytes 43 61 66 8E are not valid UTF-8; 0x8E picks entry 14,
    // 0xE9, and the text becomes "Café".
    static const char16_t kHigh[128] = {
        0xC4,   0xC5,   0xC7,   0xC9,   0xD1,   0xD6,   0xDC,   0xE1,   0xE0,   0xE2,   0xE4, 0xE3,   0xE5,
        0xE7,   0xE9,   0xE8,   0xEA,   0xEB,   0xED,   0xEC,   0xEE,   0xEF,   0xF1,   0xF3, 0xF2,   0xF4,
        0xF6,   0xF5,   0xFA,   0xF9,   0xFB,   0xFC,   0x2020, 0xB0,   0xA2,   0xA3,   0xA7, 0x2022, 0xB6,
        0xDF,   0xAE,   0xA9,   0x2122, 0xB4,   0xA8,   0x2260, 0xC6,   0xD8,   0x221E, 0xB1, 0x2264, 0x2265,
        0xA5,   0xB5,   0x2202, 0x2211, 0x220F, 0x3C0,  0x222B, 0xAA,   0xBA,   0x3A9,  0xE6, 0xF8,   0xBF,
        0xA1,   0xAC,   0x221A, 0x192,  0x2248, 0x2206, 0xAB,   0xBB,   0x2026, 0xA0,   0xC0, 0xC3,   0xD5,
        0x152,  0x153,  0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0xF7,   0x25CA, 0xFF, 0x178,  0x2044,
        0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0xB7,   0x201A, 0x201E, 0x2030, 0xC2, 0xCA,   0xC1,
        0xCB,   0xC8,   0xCD,   0xCE,   0xCF,   0xCC,   0xD3,   0xD4,   0xF8FF, 0xD2,   0xDA, 0xDB,   0xD9,
        0x131,  0x2C6,  0x2DC,  0xAF,   0x2D8,  0x2D9,  0x2DA,  0xB8,   0x2DD,  0x2DB,  0x2C7};
    for (char c : raw) {
        // char may be signed; without the cast a high byte would be negative and miss the table.
        const auto u = uint8_t(c);
        text += QChar(u < 0x80 ? char16_t(u) : kHigh[u - 0x80]);
    }
    return text;
}

// The year is the upper 16 bits, then a byte each for month and day: 0x07D5030F is 15 March 2005
// and becomes DateType(15, 3, 105), as DateType is given years since 1900. Years outside 1900 to
// 2099 give the null date.
DateType PFDate(uint32_t raw) {
    const int year = int(raw >> 16);
    const int month = int((raw >> 8) & 0xFF);
    const int day = int(raw & 0xFF);
    if (year < 1900 || year > 1900 + 199 || month < 1 || month > 12 || day < 1 || day > 31)
        return DateType();
    // The range test lets 30 February through; the calendar test stops it.
    if (!QDate(year, month, day).isValid())
        return DateType();
    return DateType(day, month, year - 1900);
}

// ---- Resources

bool PFResources::copyCurrentMap() {
    // Works on whichever resource file is current, so it must run between opening and closing.
    // Type and resource indexes start at 1, not 0.
    const int16_t types = crm::Count1Types();
    for (int16_t t = 1; t <= types; ++t) {
        const crm::ResType type = crm::GetIndType(t);
        const int16_t count = crm::Count1Resources(type);
        for (int16_t i = 1; i <= count; ++i) {
            crm::Handle h = crm::GetIndResource(type, i);
            if (!h || h->type != type)
                continue;
            // The bytes are copied because the handle does not outlive the closing of its file.
            res_[{type, h->id}] = std::vector<uint8_t>(h->bytes.begin(), h->bytes.end());
        }
    }
    return true;
}

bool PFResources::load(const QString& path) {
    // Cleared before the open, so a failed load leaves the object empty rather than holding an
    // earlier file's resources.
    res_.clear();
    // Taken before the open, which itself changes the current file.
    const int16_t before = crm::CurrentResFile();
    return takeOpened(before, crm::FSOpenResFile(path, 1));
}

bool PFResources::loadBytes(std::vector<uint8_t> forkBytes) {
    res_.clear();
    const int16_t before = crm::CurrentResFile();
    return takeOpened(before, crm::OpenResFileFromBytes(std::move(forkBytes)));
}

bool PFResources::takeOpened(int16_t before, int16_t ref) {
    if (ref <= 0)
        return false;
    copyCurrentMap();
    crm::CloseResFile(ref);
    crm::UseResFile(before);
    return true;
}

// Null means there is no such resource, while a resource without bytes gives a pointer to an empty
// vector. The pointer holds until the next load.
const std::vector<uint8_t>* PFResources::find(uint32_t type, int16_t id) const {
    const auto it = res_.find({type, id});
    return it == res_.end() ? nullptr : &it->second;
}

int PFResources::count(uint32_t type) const {
    int n = 0;
    for (const auto& [key, bytes] : res_)
        n += key.first == type;
    return n;
}

// True for an empty map as well; whether there are resources at all is a separate question for
// empty().
bool PFResources::sizesAcceptable() const {
    return std::all_of(res_.begin(), res_.end(), [](const auto& r) {
        return !r.second.empty() && r.second.size() <= kPFMaxResourceSize;
    });
}

// ---- Lists

int PFLists::recordsPerBlock(uint32_t type) {
    // record() divides by this number to find a block, so no case may return 0.
    switch (type) {
    case PFType("MCAT"):
        return 268;
    case PFType("MCLS"):
        return 442;
    case PFType("MHBD"):
        return 341;
    case PFType("MGRP"):
        return 63;
    case PFType("MMTX"):
        return 7;
    case PFType("MSCD"):
        return 5;
    case PFType("MADR"):
        return 96;
    default:
        return 1;
    }
}

std::optional<std::vector<uint16_t>> PFLists::index(uint32_t type) const {
    const std::vector<uint8_t>* idx = res_.find(type, 128);
    if (!idx)
        return std::nullopt;
    // Resource 128 of a type is its index: the count in the first two bytes, the numbers from byte
    // 8 on. A 14-byte resource that claims 10 numbers yields (14 - 8) / 2 = 3. The test for fewer
    // than 8 bytes keeps the unsigned subtraction from wrapping.
    const std::span<const uint8_t> b(*idx);
    // The count may not promise more numbers than the resource holds.
    const size_t count = std::min<size_t>(PFGet16(b, 0), b.size() < 8 ? 0 : (b.size() - 8) / 2);
    std::vector<uint16_t> numbers;
    numbers.reserve(count);
    for (size_t i = 0; i < count; ++i)
        numbers.push_back(PFGet16(b, 8 + 2 * i));
    return numbers;
}

size_t PFLists::recordLength(uint32_t type, std::span<const uint8_t> at) const {
    size_t length = PFGet16(at, 0);
    // A memorized transaction of the newer layout may leave its length to its split count.
    if (length == 0 && type == PFType("MMTX") && !older_) {
        // Each split takes 64 bytes after a fixed part of 126: three splits give 318. A count of 0
        // gives 190, the same as one split. The result is still unchecked; walk() compares it with
        // the bytes left.
        const uint16_t count = PFGet16(at, 124);
        length = count != 0 ? size_t(count) * 64 + 126 : 190;
    }
    return length;
}

std::span<const uint8_t> PFLists::walk(uint32_t type, const std::vector<uint8_t>& block, uint16_t number,
                                       int k) const {
    const std::span<const uint8_t> all(block);
    size_t at = 0;
    for (int i = 0; at < all.size(); ++i) {
        const std::span<const uint8_t> rest = all.subspan(at);
        const size_t length = recordLength(type, rest);
        // Six bytes are the least that hold the length, number and marker tested below, and a
        // length of 0 would keep the loop on the same spot. A bad length ends the walk, since the
        // next record can no longer be located.
        if (length < 6 || length > rest.size())
            return {};
        const std::span<const uint8_t> rec = rest.first(length);
        const bool match = PFGet16(rec, 2) == number && PFGet8(rec, 5) == 0xB5;
        // With a position given, the record there must also carry the right number and marker;
        // otherwise the answer is empty and record() goes on to search.
        if (k < 0 ? match : i == k)
            return match ? rec : std::span<const uint8_t>();
        at += length;
    }
    return {};
}

std::span<const uint8_t> PFLists::record(uint32_t type, uint16_t number) const {
    if (number < 4096)
        return {};
    const int perBlock = recordsPerBlock(type);
    // Numbers start at 4096 and blocks at resource 129. For 'MSCD', with 5 to a block, number 4108
    // is 12 past the start: block 2, position 2, so the third record of resource 131.
    const int b = (number - 4096) / perBlock;
    const int k = (number - 4096) % perBlock;
    // Resource IDs are signed 16-bit; a larger one would wrap in the cast below and look up the
    // wrong resource.
    if (b + 129 > 32767)
        return {};
    const std::vector<uint8_t>* block = res_.find(type, int16_t(129 + b));
    if (!block)
        return {};
    if (const auto rec = walk(type, *block, number, k); !rec.empty())
        return rec;
    // Records moved between blocks: every block of the type is searched.
    const int blocks = res_.count(type) - 1;
    // The index shares the blocks' type, hence the one taken off the count: four resources mean
    // blocks 129 to 131. The upper limit keeps the ID within 16 bits.
    for (int i = 0; i < blocks && i < 32767 - 129; ++i)
        if (const std::vector<uint8_t>* other = res_.find(type, int16_t(129 + i)))
            if (const auto rec = walk(type, *other, number, -1); !rec.empty())
                return rec;
    return {};
}

QString PFLists::dictString(uint16_t number) const {
    if (number == 0)
        return {};
    const std::vector<uint8_t>* r = res_.find(PFType("DITM"), int16_t(128 + number / 292));
    if (!r)
        return {};
    return PFGetText(*r, size_t(number % 292) + 2, 53);
}

bool PFLists::headerResourceOk() const {
    // The size test matters because a missing last field would read as 0 and pass as different
    // from 0xFFFF.
    const std::vector<uint8_t>* r = res_.find(PFType("DHDR"), 128);
    return r && r->size() >= 8 && PFGet16(*r, 4) == 0x2B88 && PFGet16(*r, 6) != 0xFFFF;
}

// ---- The data fork

std::span<const uint8_t> PFDataFile::span(size_t at, size_t length) const {
    const auto size = size_t(bytes_.size());
    // Written as a subtraction so that a huge length cannot overflow a sum; at is tested first so
    // that the subtraction cannot wrap. An empty result can also mean a length of 0, which is why
    // callers with variable lengths compare sizes instead of testing for empty.
    if (at > size || length > size - at)
        return {};
    return {reinterpret_cast<const uint8_t*>(bytes_.constData()) + at, length};
}

bool PFDataFile::readHeader(PFHeader& h) {
    const std::span<const uint8_t> b = span(0, 202);
    if (b.empty())
        return false;
    h.modtime = PFGet32(b, 0);
    h.signature = PFGet16(b, 4);
    h.maxaccts = PFGet16(b, 12);
    h.mainPwd = PFGet32(b, 14);
    h.transcount = PFGet16(b, 190);
    h.indexlocation = PFGet32(b, 192);
    // Stored only once the whole header was there. Before that the signature and counts are 0,
    // which selects the newer layout with no accounts.
    header_ = h;
    return true;
}

bool PFDataFile::sizesFit() const {
    const auto size = uint64_t(bytes_.size());
    // Widened to 64 bits so the products below cannot overflow. With 10 accounts in the newer
    // layout the first sum is 202 + 60 + 32 + 66 = 360, exactly recordBase(): the records follow
    // directly.
    const uint64_t m = header_.maxaccts;
    // Directory, index header and account index.
    if (202 + 6 * m + entrySize() + 6 * (m + 1) > size)
        return false;
    if (recordBase() + uint64_t(header_.transcount) * recordSize() > size)
        return false;
    // This bounds where the transfer index starts, and a start right at the end is accepted. The
    // entries themselves are checked per account in readTransferEntries.
    return recordBase() + uint64_t(header_.indexlocation) * recordSize() <= size;
}

int PFDataFile::indexHeaderProblem() const {
    const std::span<const uint8_t> b = span(202 + 6 * size_t(header_.maxaccts), entrySize());
    if (b.empty())
        return -1;
    // The marker is tested before the stamp, so when both are wrong the answer is 263.
    if (PFGet8(b, 4) != 0x2F || PFGet8(b, 5) != 0x53)
        return 263;
    return PFGet32(b, 0) == header_.modtime ? 0 : 280;
}

bool PFDataFile::readDirectory(std::vector<PFDirEntry>& out) const {
    const std::span<const uint8_t> b = span(202, 6 * size_t(header_.maxaccts));
    // Compares sizes because a file with no account slots has a valid directory of 0 bytes. Empty
    // slots are kept in the result, so positions match the slots on disk.
    if (b.size() != 6 * size_t(header_.maxaccts))
        return false;
    out.clear();
    out.reserve(header_.maxaccts);
    for (size_t i = 0; i < header_.maxaccts; ++i)
        out.push_back({PFGet8(b, 6 * i), PFGet8(b, 6 * i + 1), PFGet16(b, 6 * i + 4)});
    return true;
}

bool PFDataFile::readAccountIndex(std::vector<PFIndexEntry>& out) const {
    const size_t n = size_t(header_.maxaccts) + 1;
    const std::span<const uint8_t> b = span(202 + 6 * size_t(header_.maxaccts) + entrySize(), 6 * n);
    if (b.size() != 6 * n)
        return false;
    out.clear();
    out.reserve(n);
    for (size_t i = 0; i < header_.maxaccts; ++i)
        out.push_back({PFGet8(b, 6 * i), PFGet8(b, 6 * i + 1), PFGet16(b, 6 * i + 2), PFGet16(b, 6 * i + 4)});
    return true;
}

namespace {

// Widens a 3-byte two's-complement number by copying its sign bit upward: FF FF FE becomes
// 0xFFFFFFFE, which is -2.
int32_t signed24(std::span<const uint8_t> b, size_t at) {
    const uint32_t raw = uint32_t(PFGet8(b, at)) << 16 | uint32_t(PFGet8(b, at + 1)) << 8 | PFGet8(b, at + 2);
    return (raw & 0x800000) ? int32_t(raw | 0xFF000000u) : int32_t(raw);
}

// A split stored in one piece takes 10 bytes, the stride readRecord uses for continuation records.
PFSplit splitAt(std::span<const uint8_t> b, size_t at) {
    return {PFGet16(b, at), PFGet16(b, at + 2), PFGet16(b, at + 4), int32_t(PFGet32(b, at + 6))};
}

// Offsets of a register transaction's fields: the newer layout, then the older.
struct TxOffsets {
    // The tables below fill these by position and all are size_t, so a value out of order would
    // compile and silently read the wrong field.
    size_t check, cat1, class1, date, amount, acctType, addr, memo1, checkText, checkWidth, payee, memo,
        amount1, split2, amount2, buySell, xfer, inc, xferCat, incCat, security, action, invMemo, tag;
};
constexpr TxOffsets kNewTx{2,   6,   8,   18,  22,  32,  34,  46,  48,  8,   56,  96,
                           152, 156, 162, 182, 186, 190, 194, 198, 218, 220, 221, 304};
// No single shift turns one layout into the other: the check number is 3 bytes instead of 4 and
// the check text 5 instead of 8, so the date moves by 2 bytes and the payee by 5.
constexpr TxOffsets kOldTx{1,   4,   6,   16,  20,  30,  32,  44,  46,  5,   51,  91,
                           146, 150, 156, 178, 182, 186, 190, 194, 214, 216, 217, 354};

} // namespace

void PFDataFile::readTransaction(std::span<const uint8_t> r, PFRecord& o) const {
    const TxOffsets& f = olderLayout() ? kOldTx : kNewTx;
    o.flags = PFGet8(r, 0);
    o.checkNum = olderLayout() ? signed24(r, f.check) : int32_t(PFGet32(r, f.check));
    o.date = PFDate(PFGet32(r, f.date));
    o.amount = int32_t(PFGet32(r, f.amount));
    o.acctType = PFGet8(r, f.acctType);
    o.acctNum = PFGet8(r, f.acctType + 1);
    o.action = PFGet8(r, f.action);
    o.tag = PFGet8(r, f.tag) & 0x7F;
    o.checkText = PFGetText(r, f.checkText, f.checkWidth);
    // isMoney() looks at acctType and action, so both must be read before this point.
    if (o.isMoney()) {
        for (size_t i = 0; i < 5; ++i)
            o.addr[i] = PFGet16(r, f.addr + 2 * i);
        // The first split's fields lie scattered over the record, unlike the second's, so splitAt
        // cannot read it.
        o.splits[0] = {PFGet16(r, f.cat1), PFGet16(r, f.class1), PFGet16(r, f.memo1),
                       int32_t(PFGet32(r, f.amount1))};
        o.splits[1] = splitAt(r, f.split2);
        o.payee = PFGetText(r, f.payee, 40);
        o.memo = PFGetText(r, f.memo, 55);
    }
    // Not the opposite of the test above. Account type 5 with action 33 counts as money and fills
    // both groups; type 2 with action 0 fills just the first, type 5 with action 0 just this one.
    if (!o.isMoney() || o.action != 0) {
        o.buySell = int32_t(PFGet32(r, f.buySell));
        o.xferAmt = int32_t(PFGet32(r, f.xfer));
        o.incAmt = int32_t(PFGet32(r, f.inc));
        o.xferCat = PFGet16(r, f.xferCat);
        o.xferClass = PFGet16(r, f.xferCat + 2);
        o.incCat = PFGet16(r, f.incCat);
        o.incClass = PFGet16(r, f.incCat + 2);
        o.security = PFGet16(r, f.security);
        o.invMemo = PFGetText(r, f.invMemo, 55);
    }
}

void PFDataFile::readAccount(std::span<const uint8_t> r, PFRecord& o) const {
    o.acctType = PFGet8(r, olderLayout() ? 30 : 32);
    o.acctNum = PFGet8(r, olderLayout() ? 31 : 33);
    // The older layout keeps each counter in 3 bytes, so the fields after them lie 4 bytes earlier
    // than in the newer one instead of 2.
    if (olderLayout()) {
        o.name = PFGetText(r, 32, 30);
        o.nextHand = signed24(r, 72);
        o.nextPrint = signed24(r, 75);
        o.descNum = PFGet16(r, 80);
        o.category = PFGet16(r, 96);
    } else {
        o.name = PFGetText(r, 34, 30);
        o.nextHand = int32_t(PFGet32(r, 74));
        o.nextPrint = int32_t(PFGet32(r, 78));
        o.descNum = PFGet16(r, 84);
        o.category = PFGet16(r, 100);
    }
}

bool PFDataFile::readRecord(uint32_t n, PFRecord& o) const {
    const size_t r = recordSize();
    // With 10 accounts in the newer layout, record 2 starts at 360 + 2 * 320 = 1000.
    const std::span<const uint8_t> b = span(recordBase() + size_t(n) * r, r);
    if (b.size() != r)
        return false;
    // Resets a reused record, so fields its new type does not fill hold defaults and not the
    // previous record's values.
    o = PFRecord();
    o.type = PFGet8(b, olderLayout() ? 355 : 314);
    o.serial = PFGet16(b, olderLayout() ? 356 : 316);
    o.next = PFGet16(b, olderLayout() ? 358 : 318);
    // Other types still succeed, with just type, serial and next filled. A continuation's 11
    // splits lie 10 bytes apart, from byte 4, or 18 in the older layout.
    if (o.type == 1)
        readTransaction(b, o);
    else if (o.type == 4)
        readAccount(b, o);
    else if (o.type == 3)
        for (size_t i = 0; i < o.more.size(); ++i)
            o.more[i] = splitAt(b, (olderLayout() ? 18 : 4) + 10 * i);
    return true;
}

bool PFDataFile::readTransferEntries(const PFIndexEntry& account, std::vector<PFXEntry>& out) const {
    const size_t e = entrySize();
    // indexlocation counts records, while first counts entries. With 10 accounts in the newer
    // layout, indexlocation 100 and first 5 give 360 + 32000 + 160 = 32520.
    const size_t start =
        recordBase() + size_t(header_.indexlocation) * recordSize() + size_t(account.first) * e;
    const std::span<const uint8_t> b = span(start, size_t(account.count) * e);
    // An account with no entries passes this test and gets an empty list.
    if (b.size() != size_t(account.count) * e)
        return false;
    out.clear();
    out.reserve(account.count);
    const bool old = olderLayout();
    for (size_t i = 0; i < account.count; ++i) {
        const std::span<const uint8_t> x = b.subspan(i * e, e);
        PFXEntry entry;
        entry.flags = PFGet8(x, 0);
        entry.checkNum = old ? signed24(x, 1) : int32_t(PFGet32(x, 2));
        entry.category = PFGet16(x, old ? 4 : 6);
        entry.clas = PFGet16(x, old ? 6 : 8);
        entry.action = PFGet8(x, old ? 8 : 10);
        entry.date = PFDate(PFGet32(x, old ? 16 : 18));
        entry.amount = int32_t(PFGet32(x, old ? 20 : 22));
        entry.record = PFGet16(x, old ? 24 : 26);
        out.push_back(entry);
    }
    return true;
}

bool PFDataFile::readCheckCounters(uint32_t n, int32_t& nextHand, int32_t& nextPrint) const {
    PFRecord r;
    // The record's type is not tested: one that is no account record yields 0 for both counters
    // and still returns true.
    if (!readRecord(n, r))
        return false;
    // The older layout's counters come from the account record itself as well.
    nextHand = r.nextHand;
    nextPrint = r.nextPrint;
    return true;
}

// ---- The preferences file and the package

std::optional<PFPreferences> PFReadPreferences(const QString& folder) {
    for (const char* name : kPFPreferencesNames) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            continue;
        PFResources res;
        // A file that exists but cannot be read as resources does not end the search; the next
        // name is tried.
        if (!res.load(path))
            continue;
        PFPreferences p;
        // A shorter resource is copied at its own length and a missing one leaves gopt empty, so
        // its size must be checked before indexing.
        if (const std::vector<uint8_t>* g = res.find(PFType("GOPT"), 128))
            p.gopt.assign(g->begin(), g->begin() + std::min<ptrdiff_t>(34, ptrdiff_t(g->size())));
        if (const std::vector<uint8_t>* g = res.find(PFType("GROP"), 128); g && !g->empty())
            p.grop0 = (*g)[0];
        // Returned even if neither resource was found; no result at all means that no preferences
        // file could be loaded.
        return p;
    }
    return std::nullopt;
}

QString PFDataFilePath(const QString& chosen) {
    const QFileInfo info(chosen);
    // Any folder is taken for a package. Whether the inner file exists is not checked here, so
    // opening it may still fail.
    if (info.isDir())
        return QDir(chosen).filePath(QStringLiteral("Contents/Data File"));
    return chosen;
}

} // namespace exchange
