/*
 * Keeps an indexed record file in one handle: header and nodes as a byte image, and the index as a
 * sorted map from key and record number to the place of the record's bytes. Opening loads the
 * entry nodes into the map, lookups walk the map and then a chain of data nodes, and flush lays
 * the map out into entry nodes again. While a large file is written, full data nodes go to their
 * final place early and entries go to sorted runs, which are merged back before a lookup. Further
 * functions pack records by field lists and swap single nodes between byte orders.
 */
#include "convert/legacy/LegacyLibrary.h"

#include <QtEndian>

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {

// Machine order is little-endian here; a file of the other order is swapped.
static_assert(QSysInfo::ByteOrder == QSysInfo::LittleEndian);

// ---------------------------------------------------------------- index lists

#define TF_IX(index, type) index, 1, type, uint8_t((type) == kKeyText ? 80 : (type) == kKeyLong ? 4 : 2), 0, 0
// Indexes 0 to 15 are the same in every list.
#define TF_IX_BASE                                                                                           \
    TF_IX(0, kKeyShortAlt), TF_IX(1, kKeyShortAlt), TF_IX(2, kKeyShort), TF_IX(3, kKeyShortAlt),             \
        TF_IX(4, kKeyShortAlt), TF_IX(5, kKeyShortAlt), TF_IX(6, kKeyShortAlt), TF_IX(7, kKeyLong),          \
        TF_IX(8, kKeyShortAlt), TF_IX(9, kKeyLong), TF_IX(10, kKeyShortAlt), TF_IX(11, kKeyShort),           \
        TF_IX(12, kKeyShortAlt), TF_IX(13, kKeyShortAlt), TF_IX(14, kKeyLong), TF_IX(15, kKeyShortAlt)
// The transaction-line indexes: 16 to 20 in the oldest files, 46 to 50 since; 49 has the empty text key.
#define TF_IX_LINES(a, b, c, d, e)                                                                           \
    TF_IX(a, kKeyShortAlt), TF_IX(b, kKeyShortAlt), TF_IX(c, kKeyShortAlt), TF_IX(d, kKeyText),              \
        TF_IX(e, kKeyShortAlt)
// The list ends with a single 0xFF where the next index number would stand, so 255 cannot be an
// index number.
#define TF_IX_CURRENT                                                                                        \
    TF_IX_BASE, TF_IX(16, kKeyShortAlt), TF_IX(17, kKeyShortAlt), TF_IX(18, kKeyShortAlt),                   \
        TF_IX(19, kKeyShortAlt), TF_IX(20, kKeyShortAlt), TF_IX(21, kKeyShortAlt), TF_IX(22, kKeyShortAlt),  \
        TF_IX(23, kKeyShortAlt), TF_IX(24, kKeyShortAlt), TF_IX(25, kKeyLong), TF_IX(26, kKeyShortAlt),      \
        TF_IX(27, kKeyShortAlt), TF_IX(28, kKeyShortAlt), TF_IX(29, kKeyShortAlt), TF_IX(30, kKeyShortAlt),  \
        TF_IX(31, kKeyShortAlt), TF_IX(32, kKeyShortAlt), TF_IX(33, kKeyShortAlt),                           \
        TF_IX_LINES(46, 47, 48, 49, 50), 0xFF

// 21 entries, with the line indexes at 16 to 20. The current lists have 39: 0 to 33 and 46 to 50.
const uint8_t IndexListVer39[] = {TF_IX_BASE, TF_IX_LINES(16, 17, 18, 19, 20), 0xFF};
const uint8_t IndexListVer43[] = {TF_IX_CURRENT};
const uint8_t IndexList332[] = {TF_IX_CURRENT};
const uint8_t IndexList393[] = {TF_IX_CURRENT};
const uint8_t IndexList395[] = {TF_IX_CURRENT};
const uint8_t IndexList400[] = {TF_IX_CURRENT};
const uint8_t IndexList403[] = {TF_IX_CURRENT};
const uint8_t IndexList455[] = {TF_IX_CURRENT};
const uint8_t IndexList462[] = {TF_IX_CURRENT};
const uint8_t IndexList463[] = {TF_IX_CURRENT};
const uint8_t IndexList32001[] = {TF_IX_CURRENT};

#undef TF_IX_CURRENT
#undef TF_IX_LINES
#undef TF_IX_BASE
#undef TF_IX

// An entry takes six bytes, with the index number first and the key type third. The result is -1
// for a null list or an index that the list lacks, and callers use that as the test of whether an
// index exists.
int IndexListKeyType(LegacyIndexList list, int index) {
    if (list == nullptr)
        return -1;
    for (const uint8_t* p = list; *p != 0xFF; p += 6) {
        if (p[0] == index)
            return p[2];
    }
    return -1;
}

// ---------------------------------------------------------------- byte order

uint16_t LegacyLoad16(const uint8_t* p, int byteOrder) {
    return byteOrder == 1 ? qFromLittleEndian<uint16_t>(p) : qFromBigEndian<uint16_t>(p);
}
uint32_t LegacyLoad32(const uint8_t* p, int byteOrder) {
    return byteOrder == 1 ? qFromLittleEndian<uint32_t>(p) : qFromBigEndian<uint32_t>(p);
}
void LegacyStore16(uint8_t* p, uint16_t v, int byteOrder) {
    byteOrder == 1 ? qToLittleEndian(v, p) : qToBigEndian(v, p);
}
void LegacyStore32(uint8_t* p, uint32_t v, int byteOrder) {
    byteOrder == 1 ? qToLittleEndian(v, p) : qToBigEndian(v, p);
}

// Loops because one pread may return fewer bytes than asked for. An interrupted call is repeated;
// the end of the file counts as a failure, and then part of out may already be filled.
bool preadAll(int fd, uint8_t* out, size_t n, off_t at) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, at);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        out += got, n -= size_t(got), at += got;
    }
    return true;
}

// The counterpart of preadAll. After a failure some of the bytes may already be in the file.
bool pwriteAll(int fd, const uint8_t* in, size_t n, off_t at) {
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, in, n, at);
        if (put <= 0) {
            if (put < 0 && errno == EINTR)
                continue;
            return false;
        }
        in += put, n -= size_t(put), at += put;
    }
    return true;
}

namespace {

// Stands for the end of a chain, for a file without data nodes and for an empty spill cache. As a
// node number it fails the bounds test of readData, so a chain that ends too early is noticed
// there.
constexpr uint32_t kNoNode = 0xFFFFFFFF;
constexpr uint8_t kMagic[4] = {'T', 'F', 'R', 'F'};

bool isTextType(int type) {
    return type == kKeyText || type == kKeyDocument;
}
bool isShortType(int type) {
    return type == kKeyShort || type == kKeyShortAlt;
}
// The entry address of a call's key argument.
int makeId(const CFILE& f, int index, const void* key, uint32_t recNum, LegacyEntryId* id) {
    if (index < 0 || index >= kLegacyIndexCount)
        return kCiBadIndex;
    const int type = IndexListKeyType(f.indexList, index);
    if (type < 0)
        return kCiBadIndex;
    id->index = uint8_t(index);
    id->type = uint8_t(type);
    id->recNum = recNum;
    id->number = 0;
    id->text.clear();
    if (isTextType(type)) {
        if (key != nullptr)
            id->text.assign(static_cast<const char*>(key),
                            strnlen(static_cast<const char*>(key), kLegacyMaxTextKey));
    } else if (type == kKeyAmount || type == kKeyTime) {
        if (key != nullptr)
            id->text.assign(static_cast<const char*>(key), 6);
    } else if (isShortType(type)) {
        int16_t v = 0;
        if (key != nullptr)
            std::memcpy(&v, key, 2);
        id->number = v;
    } else {
        if (key != nullptr)
            std::memcpy(&id->number, key, 4);
    }
    return kCiFound;
}

// Compares the stored key bytes and leaves the record number out. Document texts "7" and "07"
// differ here, although a document comparison may rank them as equal.
bool sameKey(const LegacyEntryId& a, const LegacyEntryId& b) {
    return a.index == b.index && a.type == b.type && a.number == b.number && a.text == b.text;
}

// Nodes from spillBase up to but not including spillEnd are in the file and not in the image;
// equal bounds mean that the image holds them all.
bool isSpilled(const CFILE& f, uint32_t n) {
    return n >= f.spillBase && n < f.spillEnd;
}
// The place of a node that is in memory.
size_t residentOffset(const CFILE& f, uint32_t n) {
    // Nodes behind the gap move down by its length. With spillBase 10 and spillEnd 30, node 5 is
    // in slot 5 and node 35 in slot 15.
    const uint32_t slot = n >= f.spillEnd ? n - (f.spillEnd - f.spillBase) : n;
    return kLegacyFirstNodeOffset + size_t(slot) * kLegacyNodeSize;
}
// A node written out: read back into the cache (zeros, which no chain accepts, when it cannot be read).
const uint8_t* spilledNode(const CFILE& f, uint32_t n) {
    // One node is cached, so the pointer returned holds good until another spilled node is asked
    // for. After a failed read the cache is marked empty, and the next call tries the file again.
    if (f.spillCacheNode != n) {
        f.spillCache.assign(kLegacyNodeSize, 0);
        f.spillCacheNode = preadAll(f.fd, f.spillCache.data(), kLegacyNodeSize,
                                    off_t(kLegacyFirstNodeOffset + size_t(n) * kLegacyNodeSize))
                               ? n
                               : kNoNode;
    }
    return f.spillCache.data();
}
// Nodes written out are only read: every node that changes (the data tail, entry nodes) is in memory.
uint8_t* nodeAt(CFILE& f, uint32_t n) {
    if (isSpilled(f, n))
        return const_cast<uint8_t*>(spilledNode(f, n));
    return f.image.data() + residentOffset(f, n);
}
const uint8_t* nodeAt(const CFILE& f, uint32_t n) {
    if (isSpilled(f, n))
        return spilledNode(f, n);
    return f.image.data() + residentOffset(f, n);
}

// Writes out the full data nodes that follow those already written, up to the data tail, once the image
// holds more than the limit; they are written in place, so the file needs only its header and the nodes
// still in memory at the end. A node that cannot be written stays in memory.
void spillData(CFILE& f) {
    if (!f.writable || f.dataTail == kNoNode || f.image.size() - kLegacyFirstNodeOffset <= f.spillLimit)
        return;
    uint32_t end = f.spillEnd;
    // The scan stops at the data tail, which still takes new bytes, and at the first node of
    // another kind, so the nodes written out form one unbroken range.
    while (end < f.dataTail && nodeAt(f, end)[kNodeKind] == kNodeData)
        ++end;
    if (end == f.spillEnd)
        return;
    const size_t from = residentOffset(f, f.spillEnd);
    const size_t bytes = size_t(end - f.spillEnd) * kLegacyNodeSize;
    if (!pwriteAll(f.fd, f.image.data() + from, bytes,
                   off_t(kLegacyFirstNodeOffset + size_t(f.spillEnd) * kLegacyNodeSize)))
        return;
    // The bytes leave the image after the write has succeeded, and spillEnd moves with them.
    // residentOffset relies on the two changing together.
    f.image.erase(f.image.begin() + std::ptrdiff_t(from), f.image.begin() + std::ptrdiff_t(from + bytes));
    f.spillEnd = end;
}

uint32_t appendNode(CFILE& f, uint8_t kind) {
    // The image grows before the node is addressed. The new node is zeroed, its used length covers
    // just the node's own header, and its chain ends here.
    f.image.resize(f.image.size() + kLegacyNodeSize, 0);
    const uint32_t n = f.nodeCount++;
    uint8_t* p = nodeAt(f, n);
    p[kNodeKind] = kind;
    LegacyStore16(p + kNodeUsed, kNodeEntries, f.byteOrder);
    LegacyStore32(p + kNodeNext, kNoNode, f.byteOrder);
    return n;
}

// --- parsing an opened file

// One entry of an entry node at p (machine or file order as `order` says); false when it is damaged.
bool parseEntry(const uint8_t* p, int avail, int order, LegacyEntryId* id, LegacyDataRef* ref) {
    // The first byte is the entry's length less one. At least 3 is asked for so that index, type
    // and the first key byte can be read without passing the entry.
    const int L = p[0];
    if (L + 1 > avail || L < 3)
        return false;
    id->index = p[1];
    id->type = p[2];
    int at = 3;
    const int end = L + 1;
    id->text.clear();
    id->number = 0;
    if (isTextType(id->type)) {
        const int n = p[at];
        if (n > kLegacyMaxTextKey || at + 1 + n > end)
            return false;
        id->text.assign(reinterpret_cast<const char*>(p + at + 1), size_t(n));
        at += 1 + n;
    } else if (id->type == kKeyAmount || id->type == kKeyTime) {
        if (at + 6 > end)
            return false;
        id->text.assign(reinterpret_cast<const char*>(p + at), 6);
        at += 6;
    } else if (isShortType(id->type)) {
        if (at + 2 > end)
            return false;
        id->number = int16_t(LegacyLoad16(p + at, order));
        at += 2;
    } else if (id->type == kKeyLong) {
        if (at + 4 > end)
            return false;
        id->number = int32_t(LegacyLoad32(p + at, order));
        at += 4;
    } else {
        return false;
    }
    // Behind the key come exactly 14 bytes: record number 4, node 4, offset 2 and length 4. An
    // entry with a short key is thus 3 + 2 + 14 = 19 bytes long and has the length byte 18. The
    // index is bounded as well, because it is used to address the handle's tables.
    if (at + 14 != end || id->index >= kLegacyIndexCount)
        return false;
    id->recNum = LegacyLoad32(p + at, order);
    ref->node = LegacyLoad32(p + at + 4, order);
    ref->offset = LegacyLoad16(p + at + 8, order);
    ref->length = LegacyLoad32(p + at + 10, order);
    return true;
}

// Writes the layout that parseEntry reads and returns the entry's full length, one more than its
// length byte. Six-byte keys are copied as they are in either byte order; numbers are stored in
// the order asked for.
int encodeEntry(uint8_t* p, const LegacyEntryId& id, const LegacyDataRef& ref, int order) {
    int at = 3;
    p[1] = id.index;
    p[2] = id.type;
    if (isTextType(id.type)) {
        p[at] = uint8_t(id.text.size());
        std::memcpy(p + at + 1, id.text.data(), id.text.size());
        at += 1 + int(id.text.size());
    } else if (id.type == kKeyAmount || id.type == kKeyTime) {
        std::memcpy(p + at, id.text.data(), 6);
        at += 6;
    } else if (isShortType(id.type)) {
        LegacyStore16(p + at, uint16_t(id.number), order);
        at += 2;
    } else {
        LegacyStore32(p + at, uint32_t(id.number), order);
        at += 4;
    }
    LegacyStore32(p + at, id.recNum, order);
    LegacyStore32(p + at + 4, ref.node, order);
    LegacyStore16(p + at + 8, ref.offset, order);
    LegacyStore32(p + at + 10, ref.length, order);
    p[0] = uint8_t(at + 14 - 1);
    return at + 14;
}

// An empty record refers to no node, so its node and offset are not looked at. For others the
// length limits keep a damaged entry from asking for more bytes than a record or the file can
// have.
bool dataRefSound(const CFILE& f, const LegacyDataRef& ref) {
    if (ref.length > uint32_t(kLegacyMaxRecord))
        return false;
    if (ref.length == 0)
        return true;
    return ref.node < f.nodeCount && ref.offset >= kNodeEntries && ref.offset < kLegacyNodeSize &&
           ref.length <= f.fileBytes;
}

int loadHeader(CFILE& f, bool whole) {
    const uint8_t* h = f.image.data();
    if (f.image.size() < size_t(kLegacyFirstNodeOffset) || std::memcmp(h, kMagic, 4) != 0)
        return kCiNotHeader;
    // The field holds 1 in the file's own order. Read as little-endian it gives 1 for a
    // little-endian file and 0x01000000 for a big-endian one.
    f.byteOrder = qFromLittleEndian<uint32_t>(h + kHdrByteOrder) == 1 ? 1 : 2;
    f.customLength = LegacyLoad32(h + kHdrCustomLength, f.byteOrder);
    if (f.customLength > uint32_t(kLegacyCustomMax))
        return kCiNotHeader;
    // The custom record is kept with its bytes as they are in the file, and storedVersion with it;
    // CFILE::version does the swapping when it is asked.
    std::memcpy(f.custom, h + kHdrCustom, kLegacyCustomMax);
    f.storedVersion = 0;
    if (f.customLength >= 4)
        std::memcpy(&f.storedVersion, f.custom, 4);
    if (!whole)
        return kCiFound;
    f.indexCount = h[kHdrIndexCount];
    const uint32_t nodeSize = LegacyLoad32(h + kHdrNodeSize, f.byteOrder);
    // The upgrade writes the node size in machine order, so either order is taken.
    if (f.indexCount == 0 ||
        (nodeSize != 0 && nodeSize != kLegacyNodeSize && qbswap(nodeSize) != kLegacyNodeSize) ||
        LegacyLoad32(h + kHdrFirstNode, f.byteOrder) != kLegacyFirstNodeOffset)
        return kCiNotRecordFile;
    f.recordCounter = LegacyLoad32(h + kHdrRecordCounter, f.byteOrder);
    f.nextRecord = LegacyLoad32(h + kHdrNextRecord, f.byteOrder);
    f.dataTail = LegacyLoad32(h + kHdrDataTail, f.byteOrder);
    f.nodeCount = LegacyLoad32(h + kHdrNodeCount, f.byteOrder);
    // openFile has already refused files shorter than the header area, so the subtraction cannot
    // wrap. Bounding the node count by the file's length keeps later node addresses inside it.
    const uint64_t room = (f.fileBytes - kLegacyFirstNodeOffset) / kLegacyNodeSize;
    if (f.nodeCount > room)
        return kCiDamaged;
    if (f.dataTail != kNoNode && f.dataTail >= f.nodeCount)
        return kCiDamaged;
    for (int i = 0; i < kLegacyIndexCount; ++i) {
        f.keyTypeTable[size_t(i)] = h[kHdrKeyTypes + i];
        f.rootTable[size_t(i)] = h[kHdrRoots + i];
    }
    return kCiFound;
}

// Needs the node count from loadHeader and, for a file opened to read, the spill range, since
// nodeAt goes by both. Should an address occur twice, the entry in the later node wins.
int loadEntries(CFILE& f) {
    LegacyEntryId id;
    LegacyDataRef ref;
    for (uint32_t n = 0; n < f.nodeCount; ++n) {
        const uint8_t* p = nodeAt(f, n);
        if (p[kNodeKind] != kNodeEntry)
            continue;
        const uint16_t used = LegacyLoad16(p + kNodeUsed, f.byteOrder);
        if (used < kNodeEntries || used > kLegacyNodeSize)
            return kCiDamaged;
        for (int at = kNodeEntries; at < used;) {
            if (!parseEntry(p + at, used - at, f.byteOrder, &id, &ref) || !dataRefSound(f, ref))
                return kCiDamaged;
            at += p[at] + 1;
            f.entries.insert_or_assign(id, ref);
        }
    }
    return kCiFound;
}

// Reads a record's bytes by its chain; false for a chain that leaves the file, loops or ends short.
bool readData(const CFILE& f, const LegacyDataRef& ref, uint8_t* out, uint32_t want) {
    uint32_t node = ref.node, offset = ref.offset, done = 0, steps = 0;
    while (done < want) {
        // A sound chain visits a node at most once, so more steps than there are nodes mean a
        // loop. This also ends a chain of empty nodes, which would add no bytes.
        if (node >= f.nodeCount || ++steps > f.nodeCount)
            return false;
        const uint8_t* p = nodeAt(f, node);
        if (p[kNodeKind] != kNodeData)
            return false;
        const uint16_t used = LegacyLoad16(p + kNodeUsed, f.byteOrder);
        if (used > kLegacyNodeSize || offset > used || offset < kNodeEntries)
            return false;
        const uint32_t take = std::min<uint32_t>(used - offset, want - done);
        if (out != nullptr)
            std::memcpy(out + done, p + offset, take);
        done += take;
        // The first node is read from the record's offset; the following ones are read from their
        // start, because a record that runs over continues directly behind the node's header.
        node = LegacyLoad32(p + kNodeNext, f.byteOrder);
        offset = kNodeEntries;
    }
    return true;
}

// Adds the bytes behind the last record and returns where they begin. Nothing is overwritten, so
// saving a record again leaves its former bytes in the file.
LegacyDataRef appendData(CFILE& f, const uint8_t* data, uint32_t length) {
    LegacyDataRef ref{0, 0, length};
    if (length == 0)
        return ref;
    // Done before the tail is looked up, as it moves image bytes. The tail itself is not written
    // out, so the links and lengths changed below are in memory.
    spillData(f);
    uint32_t node = f.dataTail;
    if (node == kNoNode || LegacyLoad16(nodeAt(f, node) + kNodeUsed, f.byteOrder) >= kLegacyNodeSize) {
        const uint32_t fresh = appendNode(f, kNodeData);
        if (node != kNoNode)
            LegacyStore32(nodeAt(f, node) + kNodeNext, fresh, f.byteOrder);
        node = fresh;
    }
    ref.node = node;
    ref.offset = LegacyLoad16(nodeAt(f, node) + kNodeUsed, f.byteOrder);
    uint32_t done = 0;
    while (true) {
        // Fetched anew on each turn, because appendNode below may have moved the image.
        uint8_t* p = nodeAt(f, node);
        const uint16_t used = LegacyLoad16(p + kNodeUsed, f.byteOrder);
        // Fills what is left of the node and carries the rest over: with 100 bytes free and 250 to
        // store, 100 go here and 150 into the next node.
        const uint32_t take = std::min<uint32_t>(kLegacyNodeSize - used, length - done);
        std::memcpy(p + used, data + done, take);
        LegacyStore16(p + kNodeUsed, uint16_t(used + take), f.byteOrder);
        done += take;
        if (done == length)
            break;
        const uint32_t fresh = appendNode(f, kNodeData);
        LegacyStore32(nodeAt(f, node) + kNodeNext, fresh, f.byteOrder);
        node = fresh;
    }
    f.dataTail = node;
    return ref;
}

// Writes the entries in memory out as a sorted run once there are more than the limit, while the file's
// data is being written out; a run that cannot be written leaves them in memory.
void spillEntries(CFILE& f) {
    // Entries stay in memory as long as no data node has been written out, so a small file needs
    // no runs however many keys it gets.
    if (!f.writable || f.spillEnd == f.spillBase || f.entries.size() < f.entryRunLimit)
        return;
    if (f.runFd < 0) {
        const size_t slash = f.path.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : f.path.substr(0, slash + 1);
        // O_TMPFILE makes a file without a name in the folder of the record file; the system drops
        // it when the descriptor is closed. If it cannot be made, the entries simply stay in
        // memory.
        f.runFd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (f.runFd < 0)
            return;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(f.entries.size() * 24);
    uint8_t scratch[256];
    for (const auto& [id, ref] : f.entries) {
        const int n = encodeEntry(scratch, id, ref, 1);
        bytes.insert(bytes.end(), scratch, scratch + n);
    }
    // runEnd moves on after a successful write only, so the bytes of a failed run are overwritten
    // by the next one.
    if (!pwriteAll(f.runFd, bytes.data(), bytes.size(), off_t(f.runEnd)))
        return;
    f.entryRuns.push_back(LegacyEntryRun{f.runEnd, bytes.size()});
    f.runEnd += int64_t(bytes.size());
    f.entries.clear();
}

// Reads one run back entry by entry, a buffer at a time.
class RunReader {
public:
    RunReader(int fd, const LegacyEntryRun& run)
        : m_fd(fd), m_at(run.offset), m_end(run.offset + int64_t(run.bytes)) {}
    // The next entry; false at the end or when the run cannot be read (then failed()).
    bool next(LegacyEntryId* id, LegacyDataRef* ref) {
        // An entry is at most 256 bytes long, as its length byte ends at 255. Refilling while
        // fewer are left keeps an entry from being cut at the end of the buffer.
        if (m_pos + 256 > m_buf.size() && m_at < m_end && !fill())
            return false;
        if (m_pos >= m_buf.size())
            return false;
        const int avail = int(std::min<size_t>(m_buf.size() - m_pos, 256));
        if (!parseEntry(m_buf.data() + m_pos, avail, 1, id, ref)) {
            m_failed = true;
            return false;
        }
        m_pos += size_t(m_buf[m_pos]) + 1;
        return true;
    }
    bool failed() const { return m_failed; }

private:
    bool fill() {
        // The unread rest moves to the front and new bytes are put behind it. Reads go by offset,
        // so several readers can share the one descriptor.
        m_buf.erase(m_buf.begin(), m_buf.begin() + std::ptrdiff_t(m_pos));
        m_pos = 0;
        const size_t want = size_t(std::min<int64_t>(m_end - m_at, 64 * 1024));
        const size_t had = m_buf.size();
        m_buf.resize(had + want);
        if (!preadAll(m_fd, m_buf.data() + had, want, off_t(m_at))) {
            m_failed = true;
            return false;
        }
        m_at += int64_t(want);
        return true;
    }
    int m_fd;
    int64_t m_at, m_end;
    std::vector<uint8_t> m_buf;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Every entry in order, the runs merged with those in memory (of one address the newest); false when a
// run could not be read.
bool forEachEntry(const CFILE& f,
                  const std::function<void(const LegacyEntryId&, const LegacyDataRef&)>& each) {
    if (f.entryRuns.empty()) {
        for (const auto& [id, ref] : f.entries)
            each(id, ref);
        return true;
    }
    struct Head {
        LegacyEntryId id;
        LegacyDataRef ref;
        bool live = false;
    };
    std::vector<RunReader> readers;
    readers.reserve(f.entryRuns.size());
    for (const LegacyEntryRun& run : f.entryRuns)
        readers.emplace_back(f.runFd, run);
    auto mem = f.entries.begin();
    // Sources oldest first; the last is the memory.
    std::vector<Head> heads(readers.size() + 1);
    const auto advance = [&](size_t s) {
        Head& h = heads[s];
        if (s < readers.size()) {
            h.live = readers[s].next(&h.id, &h.ref);
        } else {
            h.live = mem != f.entries.end();
            if (h.live) {
                h.id = mem->first;
                h.ref = mem->second;
                ++mem;
            }
        }
    };
    for (size_t s = 0; s < heads.size(); ++s)
        advance(s);
    const LegacyEntryOrder less{&f};
    while (true) {
        size_t best = heads.size();
        for (size_t s = 0; s < heads.size(); ++s) {
            if (heads[s].live && (best == heads.size() || !less(heads[best].id, heads[s].id)))
                best = s; // equal addresses: the later source
        }
        if (best == heads.size())
            break;
        each(heads[best].id, heads[best].ref);
        // A copy, because advancing the source overwrites the head it came from.
        const LegacyEntryId done = heads[best].id;
        for (size_t s = 0; s < heads.size(); ++s) {
            // Older entries of the same address are passed over together with the one handed out.
            // If a run and the memory both hold key 5 of record 2, the one in memory is used and
            // both sources move on.
            if (heads[s].live && !less(done, heads[s].id))
                advance(s);
        }
    }
    return std::none_of(readers.begin(), readers.end(), [](const RunReader& r) { return r.failed(); });
}

// Takes the runs back into memory, before anything reads the index or deletes from it.
int wholeIndex(CFILE& f) {
    if (f.entryRuns.empty())
        return kCiFound;
    // Built aside and put in place at the end, so a run that cannot be read leaves the handle's
    // entries and runs as they were. Entries arrive in order, which makes inserting at the end
    // cheap. The exchange invalidates iterators into the old map.
    std::map<LegacyEntryId, LegacyDataRef, LegacyEntryOrder> all{LegacyEntryOrder{&f}};
    if (!forEachEntry(f, [&](const LegacyEntryId& id, const LegacyDataRef& ref) {
            all.emplace_hint(all.end(), id, ref);
        }))
        return kCiIOError;
    f.entries = std::move(all);
    f.entryRuns.clear();
    // Later runs start at the front of the temporary file again, hence the truncation.
    f.runEnd = 0;
    return ::ftruncate(f.runFd, 0) == 0 ? kCiFound : kCiIOError;
}

// Fills entry nodes with entries in order: the file's old entry nodes first, then new ones.
class EntryNodeFiller {
public:
    // direct: new nodes go straight to their place in the file and the image stays as it is (only for a
    // file that closes right after).
    EntryNodeFiller(CFILE& f, bool direct) : m_f(f), m_direct(direct) {
        // The old entry nodes can be wiped because their entries are in the map or the runs by
        // now. Data nodes keep their place, since entries refer to them by number.
        for (uint32_t n = 0; n < f.nodeCount; ++n) {
            if (isSpilled(f, n))
                continue; // data nodes
            uint8_t* p = nodeAt(f, n);
            if (p[kNodeKind] == kNodeEntry || p[kNodeKind] == kNodeFree) {
                std::memset(p, 0, kLegacyNodeSize);
                m_slots.push_back(n);
            }
        }
    }
    void add(const LegacyEntryId& id, const LegacyDataRef& ref) {
        const int n = encodeEntry(m_scratch, id, ref, m_f.byteOrder);
        if (m_used + n > kLegacyNodeSize) {
            // The finished node has to be closed first: taking the next one may reuse the buffer
            // that holds it.
            endNode();
            m_current = take();
            m_used = kNodeEntries;
        }
        // The address is worked out for each entry, as a node in the image may have moved since
        // the last one.
        std::memcpy((m_currentDirect ? m_out.data() : nodeAt(m_f, m_current)) + m_used, m_scratch, size_t(n));
        m_used += n;
        ++m_count;
    }
    // Ends the last node and leaves the old nodes not needed free; the number of entries.
    uint32_t finish() {
        endNode();
        for (; m_next < m_slots.size(); ++m_next)
            LegacyStore16(nodeAt(m_f, m_slots[m_next]) + kNodeUsed, kNodeEntries, m_f.byteOrder);
        return m_count;
    }
    // A direct node could not be written.
    bool failed() const { return m_failed; }

private:
    void endNode() {
        if (m_current == kNoNode)
            return;
        if (!m_currentDirect) {
            LegacyStore16(nodeAt(m_f, m_current) + kNodeUsed, uint16_t(m_used), m_f.byteOrder);
            return;
        }
        LegacyStore16(m_out.data() + kNodeUsed, uint16_t(m_used), m_f.byteOrder);
        if (!pwriteAll(m_f.fd, m_out.data(), kLegacyNodeSize,
                       off_t(kLegacyFirstNodeOffset + size_t(m_current) * kLegacyNodeSize)))
            m_failed = true;
    }
    // By number: appending a node may move the image.
    uint32_t take() {
        if (m_next < m_slots.size()) {
            const uint32_t n = m_slots[m_next++];
            uint8_t* p = nodeAt(m_f, n);
            p[kNodeKind] = kNodeEntry;
            LegacyStore32(p + kNodeNext, kNoNode, m_f.byteOrder);
            m_currentDirect = false;
            return n;
        }
        if (m_direct) {
            m_out.assign(kLegacyNodeSize, 0);
            m_out[kNodeKind] = kNodeEntry;
            LegacyStore32(m_out.data() + kNodeNext, kNoNode, m_f.byteOrder);
            m_currentDirect = true;
            // The node gets a number but no room in the image, so nodeAt must not be asked for it
            // afterwards. flush counts it through nodeCount when it sets the file's length.
            return m_f.nodeCount++;
        }
        return appendNode(m_f, kNodeEntry);
    }
    CFILE& m_f;
    bool m_direct;
    std::vector<uint8_t> m_out;
    bool m_currentDirect = false;
    bool m_failed = false;
    std::vector<uint32_t> m_slots;
    size_t m_next = 0;
    uint32_t m_current = kNoNode;
    // Starting as if a node were full makes the first entry take one; with no entries, no node is
    // taken.
    int m_used = kLegacyNodeSize;
    uint32_t m_count = 0;
    uint8_t m_scratch[256];
};

// Puts the entries into entry nodes (the old entry nodes reused first); false when a run of entries
// could not be read.
bool storeEntries(CFILE& f, uint32_t* count, bool closing) {
    // A big file that closes does not take its entry nodes into memory.
    EntryNodeFiller filler(f, closing && !f.entryRuns.empty());
    bool read = true;
    if (f.entryRuns.empty()) {
        for (const auto& [id, ref] : f.entries)
            filler.add(id, ref);
    } else {
        read =
            forEachEntry(f, [&](const LegacyEntryId& id, const LegacyDataRef& ref) { filler.add(id, ref); });
    }
    *count = filler.finish();
    return read && !filler.failed();
}

// Has to follow storeEntries, which may add nodes and so change the count stored here. The numbers
// go out in the file's order, the custom record as it is held.
void storeHeader(CFILE& f, uint32_t entryCount) {
    uint8_t* h = f.image.data();
    std::memcpy(h, kMagic, 4);
    LegacyStore32(h + 4, 1, f.byteOrder);
    LegacyStore32(h + kHdrByteOrder, 1, f.byteOrder);
    LegacyStore32(h + kHdrRecordCounter, f.recordCounter, f.byteOrder);
    LegacyStore32(h + kHdrNextRecord, f.nextRecord, f.byteOrder);
    LegacyStore32(h + kHdrDataTail, f.dataTail, f.byteOrder);
    LegacyStore32(h + kHdrEntryCount, entryCount, f.byteOrder);
    LegacyStore32(h + kHdrNodeCount, f.nodeCount, f.byteOrder);
    LegacyStore32(h + kHdrFirstNode, kLegacyFirstNodeOffset, f.byteOrder);
    LegacyStore32(h + kHdrCustomLength, f.customLength, f.byteOrder);
    std::memcpy(h + kHdrCustom, f.custom, kLegacyCustomMax);
    for (int i = 0; i < kLegacyIndexCount; ++i) {
        h[kHdrKeyTypes + i] = f.keyTypeTable[size_t(i)];
        h[kHdrRoots + i] = f.rootTable[size_t(i)];
    }
    h[kHdrIndexCount] = f.indexCount;
    LegacyStore32(h + kHdrNodeSize, kLegacyNodeSize, f.byteOrder);
}

// Does nothing for a closed or unchanged handle. After a failure dirty stays set, so another flush
// writes everything again.
int flush(CFILE& f, bool closing = false) {
    if (!f.isOpen() || !f.dirty)
        return kCiFound;
    uint32_t entryCount = 0;
    if (!storeEntries(f, &entryCount, closing))
        return kCiIOError;
    storeHeader(f, entryCount);
    // Only the header area up to the state mark and the nodes in memory (those written out are in place):
    // the state mark belongs to the caller.
    const size_t before = size_t(f.spillBase) * kLegacyNodeSize;
    // The image holds the nodes before and after the gap without a break between them. With
    // spillBase 10, spillEnd 30 and 15 nodes in memory, the first 10 go to places 0 to 9 and the
    // other 5 to places 30 to 34.
    const size_t after = f.image.size() - kLegacyFirstNodeOffset - before;
    if (!pwriteAll(f.fd, f.image.data(), kLegacyStateMarkOffset, 0) ||
        !pwriteAll(f.fd, f.image.data() + kLegacyFirstNodeOffset, before, kLegacyFirstNodeOffset) ||
        !pwriteAll(f.fd, f.image.data() + kLegacyFirstNodeOffset + before, after,
                   off_t(kLegacyFirstNodeOffset + size_t(f.spillEnd) * kLegacyNodeSize)) ||
        ::ftruncate(f.fd, off_t(kLegacyFirstNodeOffset + size_t(f.nodeCount) * kLegacyNodeSize)) != 0 ||
        ::fsync(f.fd) != 0)
        return kCiIOError;
    f.dirty = false;
    return kCiFound;
}

int openFile(CFILE& f, const char* path, bool forWrite, bool whole) {
    // Clears the handle without a flush, so unsaved changes of a file that is still open in it are
    // dropped.
    f.Clear();
    if (path == nullptr)
        return kCiBadCall;
    f.fd = ::open(path, (forWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
    // A file that may not be written is opened to read instead. The open then succeeds, and
    // writing calls answer kCiReadOnly.
    if (f.fd < 0 && forWrite && (errno == EACCES || errno == EROFS)) {
        forWrite = false;
        f.fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (f.fd < 0)
        return kCiNone;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        f.Clear();
        return kCiNone;
    }
    f.path = path;
    f.writable = forWrite;
    f.fileBytes = uint64_t(st.st_size);
    // A header open reads only the header area; the file's own length bounds every allocation.
    const size_t want =
        whole ? size_t(st.st_size) : std::min<size_t>(size_t(st.st_size), kLegacyFirstNodeOffset);
    f.image.assign(want, 0);
    if (!preadAll(f.fd, f.image.data(), want, 0)) {
        f.Clear();
        return kCiIOError;
    }
    if (want < kLegacyFirstNodeOffset) {
        f.Clear();
        return kCiNotHeader;
    }
    return kCiFound;
}

// Copies a reached record out; the handle then holds it as its current entry.
int reach(CFILE& f, int index, const LegacyEntryId& id, const LegacyDataRef& ref, void* buffer, int size,
          bool partial, int code) {
    // The position is set before the bytes are copied, so it stands on the entry even when the
    // buffer is too small or the chain is damaged. dataLength then tells the size needed.
    f.positions[size_t(index)] = id;
    f.currentIndex = int16_t(index);
    f.dataLength = ref.length;
    f.lengthReturned = 0;
    if (buffer == nullptr || size <= 0)
        return code;
    if (ref.length > uint32_t(size) && !partial)
        return kCiTooLong;
    const uint32_t n = std::min<uint32_t>(ref.length, uint32_t(size));
    if (!readData(f, ref, static_cast<uint8_t*>(buffer), n))
        return kCiDamaged;
    f.lengthReturned = n;
    return code;
}

int findImpl(CFILE& f, int index, const void* key, uint32_t recNum, void* buffer, int size, bool partial) {
    if (!f.isOpen() || f.headerOnly)
        return kCiBadCall;
    LegacyEntryId id;
    if (const int rc = makeId(f, index, key, recNum, &id); rc != kCiFound)
        return rc;
    if (const int rc = wholeIndex(f); rc != kCiFound)
        return rc;
    // Finds the first entry at or after the address. With key 5 filed for records 1 and 3 and key
    // 8 for record 2, asking for key 5 and record 2 gives record 3 as kCiSameKeyNext, key 6 gives
    // key 8 as kCiNextKey, and key 9 gives kCiNone.
    auto it = f.entries.lower_bound(id);
    if (it == f.entries.end() || it->first.index != index) {
        f.positions[size_t(index)] = id; // a later step back starts from here
        f.currentIndex = int16_t(index);
        return kCiNone;
    }
    const int code = it->first.recNum == recNum && sameKey(it->first, id) ? kCiFound
                     : sameKey(it->first, id)                             ? kCiSameKeyNext
                                                                          : kCiNextKey;
    return reach(f, index, it->first, it->second, buffer, size, partial, code);
}

// The checks before a walk from an end of the index: kCiFound when it may start.
int readyForWalk(CFILE& f, int index) {
    if (!f.isOpen() || f.headerOnly)
        return kCiBadCall;
    if (IndexListKeyType(f.indexList, index) < 0)
        return kCiBadIndex;
    return wholeIndex(f);
}

// The checks before a step from the index's position: kCiFound with the position when it may start.
int readyForStep(CFILE& f, int index, const LegacyEntryId** at) {
    if (!f.isOpen() || f.headerOnly || index < 0 || index >= kLegacyIndexCount)
        return kCiBadCall;
    *at = f.position(index);
    if (*at == nullptr)
        return kCiBadCall;
    return wholeIndex(f);
}

// Reaches the entry before the one at it when that is of the index; kCiNone when there is none.
int reachBefore(CFILE& f, int index, std::map<LegacyEntryId, LegacyDataRef, LegacyEntryOrder>::iterator it,
                void* buffer, int size) {
    if (it == f.entries.begin())
        return kCiNone;
    --it;
    if (it->first.index != index)
        return kCiNone;
    return reach(f, index, it->first, it->second, buffer, size, false, kCiFound);
}

// The test made before a change: kCiBadCall for a closed or header-only handle, kCiReadOnly for a
// file opened without write access.
int checkWrite(const CFILE& f) {
    if (!f.isOpen() || f.headerOnly)
        return kCiBadCall;
    return f.writable ? kCiFound : kCiReadOnly;
}

} // namespace

// ---------------------------------------------------------------- ordering

bool LegacyEntryOrder::operator()(const LegacyEntryId& a, const LegacyEntryId& b) const {
    if (a.index != b.index)
        return a.index < b.index;
    if (a.type != b.type)
        return a.type < b.type;
    int c = 0;
    if (a.type == kKeyAmount && file != nullptr && file->balCompare)
        c = file->balCompare(a.text.data(), b.text.data());
    else if (a.type == kKeyTime && file != nullptr && file->timeCompare)
        c = file->timeCompare(a.text.data(), b.text.data());
    else if (a.type == kKeyDocument && file != nullptr && file->docCompare)
        c = file->docCompare(a.text.c_str(), b.text.c_str());
    else if (isTextType(a.type) || a.type == kKeyAmount || a.type == kKeyTime)
        c = a.text.compare(b.text) < 0 ? -1 : a.text == b.text ? 0 : 1;
    else
        c = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    if (c != 0)
        return c < 0;
    return a.recNum < b.recNum;
}

// ---------------------------------------------------------------- handle

CFILE::~CFILE() {
    Clear();
}

// Closes without writing, so changes have to be flushed before it. The key comparisons, the buffer
// count and the spill limits are left as they are, which lets one handle serve file after file.
void CFILE::Clear() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    byteOrder = 1;
    storedVersion = 0;
    openMode = 0;
    afterOpen = 0;
    currentIndex = -1;
    dataLength = lengthReturned = 0;
    buffer = nullptr;
    bufferSize = 0;
    keyTypeTable.fill(0);
    rootTable.fill(0);
    path.clear();
    writable = dirty = headerOnly = false;
    indexList = nullptr;
    image.clear();
    image.shrink_to_fit();
    fileBytes = 0;
    entries.clear();
    for (auto& p : positions)
        p.reset();
    nodeCount = recordCounter = 0;
    nextRecord = 1;
    dataTail = kNoNode;
    std::memset(custom, 0, sizeof custom);
    customLength = 0;
    indexCount = 0;
    hasPending = false;
    pendingRec = 0;
    deferred.clear();
    spillBase = spillEnd = 0;
    spillCache.clear();
    spillCache.shrink_to_fit();
    spillCacheNode = kNoNode;
    if (runFd >= 0)
        ::close(runFd);
    runFd = -1;
    entryRuns.clear();
    runEnd = 0;
}

// For a big-endian file the raw bytes are swapped: a stored 43 is held as 0x2B000000 and comes
// back as 43. A value that is already 43 is taken as it stands.
int32_t CFILE::version() const {
    if (storedVersion == 43 || byteOrder == 1)
        return storedVersion;
    return int32_t(qbswap(uint32_t(storedVersion)));
}

const LegacyEntryId* CFILE::position(int index) const {
    if (index < 0 || index >= kLegacyIndexCount || !positions[size_t(index)])
        return nullptr;
    return &*positions[size_t(index)];
}

int cipspsize(int size) {
    return size != kCFileSize;
}
void cibufnum(int count, CFILE& file) {
    file.buffers = count;
}
void SetBalCompare(CFILE& file, LegacyKeyCompare compare) {
    file.balCompare = std::move(compare);
}
void SetTimeType70Compare(CFILE& file, LegacyKeyCompare compare) {
    file.timeCompare = std::move(compare);
}
void SetDocCompare(CFILE& file, LegacyKeyCompare compare) {
    file.docCompare = std::move(compare);
}
void endbcb(CFILE& file) {
    file.buffers = 0;
}
// One node size is supported; another is refused and changes nothing.
int SetCIndexNodeSize(int size, CFILE&) {
    return size == kLegacyNodeSize ? kCiFound : kCiBadCall;
}
void GetCIndexConstants(const CFILE&, uint16_t* nodeSize, uint32_t* firstNodeOffset) {
    if (nodeSize != nullptr)
        *nodeSize = kLegacyNodeSize;
    if (firstNodeOffset != nullptr)
        *firstNodeOffset = kLegacyFirstNodeOffset;
}

// ---------------------------------------------------------------- files

int dbcreate(CFILE& f, const char* path, uint8_t* buffer, int size, char mode, int flag,
             LegacyIndexList list) {
    f.Clear();
    if (path == nullptr || list == nullptr)
        return kCiBadCall;
    // O_EXCL refuses an existing file, so creating cannot overwrite one.
    f.fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (f.fd < 0)
        return kCiIOError;
    f.path = path;
    f.writable = true;
    f.byteOrder = flag == 2 ? 2 : 1;
    f.indexList = list;
    f.buffer = buffer;
    f.bufferSize = size;
    f.openMode = mode;
    f.image.assign(kLegacyFirstNodeOffset, 0);
    int count = 0;
    // The key types are entered for the header, and the entries are counted for indexCount, which
    // must not be 0 if loadHeader is to accept the file later.
    for (const uint8_t* p = list; *p != 0xFF; p += 6, ++count) {
        if (p[0] < kLegacyIndexCount)
            f.keyTypeTable[p[0]] = p[2];
    }
    f.indexCount = uint8_t(count);
    f.dirty = true;
    // Writing at once puts a complete empty file on disk. If that fails, the partial file is
    // removed.
    if (const int rc = flush(f); rc != kCiFound) {
        ::unlink(path);
        f.Clear();
        return rc;
    }
    f.openMode = 'O';
    return kCiFound;
}

int TFdbopen(CFILE& f, const char* path, uint8_t* buffer, int size, char mode, int flag,
             LegacyIndexList list) {
    (void)flag;
    if (list == nullptr)
        return kCiBadCall;
    // A file opened to read reads its nodes as it reaches them: its size costs no memory.
    const bool toRead = mode == 'R';
    if (const int rc = openFile(f, path, !toRead, !toRead); rc != kCiFound)
        return rc == kCiNotHeader ? kCiNotRecordFile : rc;
    int rc = loadHeader(f, true);
    // With the whole range marked as written out, nodeAt fetches nodes from the file. This must be
    // set before loadEntries, as the image holds just the header area here.
    if (rc == kCiFound && toRead) {
        f.spillBase = 0;
        f.spillEnd = f.nodeCount;
    }
    if (rc == kCiFound)
        rc = loadEntries(f);
    if (rc != kCiFound) {
        f.Clear();
        return rc == kCiNotHeader ? kCiNotRecordFile : rc;
    }
    f.indexList = list;
    f.buffer = buffer;
    f.bufferSize = size;
    f.openMode = 'O';
    if (!toRead)
        f.spillBase = f.spillEnd = f.nodeCount; // the nodes it opened with stay in memory
    return kCiFound;
}

int _bopen(CFILE& f, const char* path, char mode, int flag) {
    (void)mode, (void)flag; // a header open only reads
    if (const int rc = openFile(f, path, false, false); rc != kCiFound)
        return rc == kCiIOError ? kCiNone : rc;
    if (const int rc = loadHeader(f, false); rc != kCiFound) {
        f.Clear();
        return rc;
    }
    // Lookups and changes are refused on such a handle; the custom record and header bytes can
    // still be read.
    f.headerOnly = true;
    f.openMode = 'H';
    return kCiFound;
}

int mclose(CFILE& f) {
    if (!f.isOpen())
        return kCiBadCall;
    // The handle is emptied whether or not the flush worked, so the returned code is the caller's
    // one sign that changes were lost.
    const int rc = flush(f, true);
    f.Clear();
    return rc;
}

int cidclose(CFILE& f) {
    return mclose(f);
}

int strtwrit(CFILE& f) {
    return checkWrite(f);
}

// Writes the changes out and keeps the file open, unlike mclose.
int endwrit(CFILE& f) {
    if (!f.isOpen())
        return kCiBadCall;
    return flush(f);
}

int csetfile(CFILE& f, int how) {
    if (!f.isOpen())
        return kCiBadCall;
    (void)how; // 4 after opening to read, 0 after creating; both keep the file as it was opened
    return kCiFound;
}

int cchgndx(CFILE& f, LegacyIndexList list) {
    if (!f.isOpen() || list == nullptr)
        return kCiBadCall;
    // Entries in runs have to be checked as well, so they are brought back first.
    if (const int rc = wholeIndex(f); rc != kCiFound)
        return rc;
    // Every filed entry must keep its key type under the new list.
    for (const auto& [id, ref] : f.entries) {
        if (IndexListKeyType(list, id.index) != id.type)
            return kCiBadIndex;
    }
    // Reached when the entries fit the new list; before that nothing has changed. The positions
    // are dropped, so a step needs a new find or walk first.
    f.indexList = list;
    for (auto& p : f.positions)
        p.reset();
    return kCiFound;
}

int addroot(CFILE& f, int index, int root) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    if (index < 0 || index >= kLegacyIndexCount || root < 0 || root > 255)
        return kCiBadIndex;
    // The root number is kept for the header; lookups go by the map and do not use it. The key
    // type follows the list and keeps its old value when the list lacks the index.
    f.rootTable[size_t(index)] = uint8_t(root);
    if (const int type = IndexListKeyType(f.indexList, index); type >= 0)
        f.keyTypeTable[size_t(index)] = uint8_t(type);
    f.dirty = true;
    return kCiFound;
}

// Takes the record as raw bytes, so the caller puts its numbers into the file's order beforehand.
// A shorter record than the last leaves no old bytes behind, as the area is zeroed first.
int csetcust(CFILE& f, const void* record, int length) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    if (record == nullptr || length < 0 || length > kLegacyCustomMax)
        return kCiBadCall;
    std::memset(f.custom, 0, sizeof f.custom);
    std::memcpy(f.custom, record, size_t(length));
    f.customLength = uint32_t(length);
    f.storedVersion = 0;
    if (length >= 4)
        std::memcpy(&f.storedVersion, f.custom, 4);
    f.dirty = true;
    return kCiFound;
}

int cgetcust(CFILE& f, void* record, int size) {
    if (!f.isOpen() || record == nullptr || size < 0)
        return kCiBadCall;
    // Returns the number of bytes copied, which is less than size when the stored record is
    // shorter; the rest of the caller's buffer is left untouched.
    const int n = std::min<int>(size, int(f.customLength));
    std::memcpy(record, f.custom, size_t(n));
    return n;
}

// ---------------------------------------------------------------- records

int cfind(CFILE& f, int index, const void* key, uint32_t recNum, void* buffer, int size) {
    return findImpl(f, index, key, recNum, buffer, size, false);
}

int cfindpart(CFILE& f, int index, const void* key, uint32_t recNum, void* buffer, int size) {
    return findImpl(f, index, key, recNum, buffer, size, true);
}

int cfirst(CFILE& f, int index, void* buffer, int size) {
    if (const int rc = readyForWalk(f, index); rc != kCiFound)
        return rc;
    // With type 0 and the smallest number, this address sorts ahead of the index's entries, so the
    // bound is the first of them.
    LegacyEntryId low;
    low.index = uint8_t(index);
    low.type = 0;
    low.number = INT32_MIN;
    auto it = f.entries.lower_bound(low);
    if (it == f.entries.end() || it->first.index != index)
        return kCiNone;
    return reach(f, index, it->first, it->second, buffer, size, false, kCiFound);
}

int clast(CFILE& f, int index, void* buffer, int size) {
    if (const int rc = readyForWalk(f, index); rc != kCiFound)
        return rc;
    // Looks for the start of the next index number and steps back one entry.
    LegacyEntryId high;
    high.index = uint8_t(index + 1);
    return reachBefore(f, index, f.entries.lower_bound(high), buffer, size);
}

int cnext(CFILE& f, int index, void* buffer, int size) {
    const LegacyEntryId* at = nullptr;
    if (const int rc = readyForStep(f, index, &at); rc != kCiFound)
        return rc;
    // Goes by address and not by iterator, so a step works even if the entry at the position has
    // since been deleted, or if the last find missed.
    auto it = f.entries.upper_bound(*at);
    if (it == f.entries.end() || it->first.index != index)
        return kCiNone;
    return reach(f, index, it->first, it->second, buffer, size, false, kCiFound);
}

int cprev(CFILE& f, int index, void* buffer, int size) {
    const LegacyEntryId* at = nullptr;
    if (const int rc = readyForStep(f, index, &at); rc != kCiFound)
        return rc;
    return reachBefore(f, index, f.entries.lower_bound(*at), buffer, size);
}

int csave(CFILE& f, int index, const void* key, uint32_t recNum, const void* data, int length) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    if (length < 0 || length > kLegacyMaxRecord || (length > 0 && data == nullptr))
        return kCiTooLong;
    LegacyEntryId id;
    if (const int rc = makeId(f, index, key, recNum, &id); rc != kCiFound)
        return rc;
    // Done before the new entry is filed, so the entry just saved is in memory and cdupadd can
    // find it without merging the runs.
    spillEntries(f);
    const LegacyDataRef ref = appendData(f, static_cast<const uint8_t*>(data), uint32_t(length));
    // A record with the same key and number is replaced in the index. The call also makes the
    // entry the current one through reach, without copying bytes.
    f.entries.insert_or_assign(id, ref);
    f.dirty = true;
    return reach(f, index, id, ref, nullptr, 0, false, kCiFound);
}

int cdelete(CFILE& f, int index, const void* key, uint32_t recNum) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    LegacyEntryId id;
    if (const int rc = makeId(f, index, key, recNum, &id); rc != kCiFound)
        return rc;
    // A run cannot express a removal: an entry erased from memory alone would come back from an
    // older run at the next merge.
    if (const int rc = wholeIndex(f); rc != kCiFound)
        return rc;
    if (f.entries.erase(id) == 0)
        return kCiNone;
    f.dirty = true;
    return kCiFound;
}

int cdelcur(CFILE& f, int index) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    const LegacyEntryId* at = f.position(index);
    if (at == nullptr)
        return kCiBadCall;
    if (const int rc = wholeIndex(f); rc != kCiFound)
        return rc;
    // The position stays after the deletion, so cnext and cprev go on from the same place.
    if (f.entries.erase(*at) == 0)
        return kCiNone;
    f.dirty = true;
    return kCiFound;
}

// Stores the bytes and gives out the next record number, starting from 1 in a new file. No lookup
// reaches the record until addkeys files a key for it, and a second cputrec takes the place of the
// pending record.
int cputrec(CFILE& f, const void* data, int length, uint32_t* recNum) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    if (recNum == nullptr || length < 0 || length > kLegacyMaxRecord || (length > 0 && data == nullptr))
        return kCiBadCall;
    spillEntries(f);
    *recNum = f.nextRecord++;
    // The record's bytes wait in the handle for their keys.
    f.pendingRef = appendData(f, static_cast<const uint8_t*>(data), uint32_t(length));
    f.pendingRec = *recNum;
    f.hasPending = true;
    f.dirty = true;
    return kCiFound;
}

int addkeys(CFILE& f, uint32_t recNum, const LegacyKeyRef* keys, int count) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    // Keys are accepted for the record of the last cputrec only. It stays pending afterwards, so
    // its keys may be given in several calls. Keys filed ahead of a bad one remain filed.
    if (!f.hasPending || f.pendingRec != recNum || (count > 0 && keys == nullptr))
        return kCiBadCall;
    for (int k = 0; k < count; ++k) {
        LegacyEntryId id;
        if (const int rc = makeId(f, keys[k].index, keys[k].key, recNum, &id); rc != kCiFound)
            return rc;
        f.entries.insert_or_assign(id, f.pendingRef);
    }
    return kCiFound;
}

int cdupadd(CFILE& f, int index, const void* key, uint32_t recNum) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    // Another key for the record last reached.
    const LegacyEntryId* at = f.position(f.currentIndex);
    if (at == nullptr)
        return kCiBadCall;
    // The memory is searched first, which saves the costly merge of the runs when the record was
    // saved a moment ago.
    auto it = f.entries.find(*at);
    if (it == f.entries.end() && !f.entryRuns.empty()) {
        if (const int rc = wholeIndex(f); rc != kCiFound)
            return rc;
        it = f.entries.find(*at);
    }
    if (it == f.entries.end())
        return kCiNone;
    const LegacyDataRef ref = it->second;
    LegacyEntryId id;
    if (const int rc = makeId(f, index, key, recNum, &id); rc != kCiFound)
        return rc;
    // Both entries refer to the same bytes, so the record is not stored twice.
    f.entries.insert_or_assign(id, ref);
    f.dirty = true;
    return kCiFound;
}

int delkeylist(CFILE& f, uint32_t recNum, const LegacyKeyRef* keys, int count) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    if (const int rc = wholeIndex(f); rc != kCiFound)
        return rc;
    int missing = 0;
    for (int k = 0; k < count && keys != nullptr; ++k) {
        LegacyEntryId id;
        if (const int rc = makeId(f, keys[k].index, keys[k].key, recNum, &id); rc != kCiFound)
            return rc;
        // A missing key does not stop the others from being deleted; it just turns the result into
        // kCiNone.
        missing += f.entries.erase(id) == 0;
    }
    f.dirty = true;
    return missing == 0 ? kCiFound : kCiNone;
}

int dextend(CFILE& f, int nodes) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    if (nodes < 0 || nodes > 1 << 20)
        return kCiBadCall;
    // Room grows by doubling: a reserve of just the nodes asked for would copy the image on every call.
    const size_t want = f.image.size() + size_t(nodes) * kLegacyNodeSize;
    // Reserves capacity only; the node count and the file's length stay as they are.
    if (want > f.image.capacity())
        f.image.reserve(std::max(want, f.image.capacity() * 2));
    return kCiFound;
}

// This count is kept for the caller, who sets it with csetcnt. Saving and deleting records do not
// change it.
uint32_t cgetcnt(const CFILE& f) {
    return f.recordCounter;
}

int csetcnt(CFILE& f, uint32_t count) {
    if (const int rc = checkWrite(f); rc != kCiFound)
        return rc;
    f.recordCounter = count;
    f.dirty = true;
    return kCiFound;
}

// ---------------------------------------------------------------- packing

namespace {

// The list's fields before its end mark.
std::span<const DataListItem> fieldsOf(const std::vector<DataListItem>& list) {
    const auto end = std::find_if(list.begin(), list.end(),
                                  [](const DataListItem& item) { return item.typeLetter == 'E'; });
    return {list.data(), size_t(end - list.begin())};
}

// Whether the field has a size and lies within a record image of the size.
bool inImage(const DataListItem& item, int imageSize) {
    // The sum is made in 64 bits, so a large address cannot overflow and pass the test.
    return item.size > 0 && int64_t(item.address) + item.size <= imageSize;
}

} // namespace

// Texts are packed up to their NUL; every other field as its bytes. Key-only fields hold no bytes.
int builddrec(CFILE*, uint8_t* out, const std::vector<DataListItem>& list, const uint8_t* image,
              int imageSize, int outSize) {
    if (out == nullptr || image == nullptr)
        return 0x8000;
    int at = 0;
    for (const DataListItem& item : fieldsOf(list)) {
        if (item.typeLetter == 'X')
            continue;
        if (!inImage(item, imageSize))
            return 0x8000;
        const uint8_t* field = image + item.address;
        const int n = item.typeLetter == 'S'
                          ? int(strnlen(reinterpret_cast<const char*>(field), size_t(item.size)))
                          : item.size;
        const int put = item.typeLetter == 'S' ? n + 1 : n;
        if (at + put > outSize || at + put > 0x7FFF)
            return 0x8000;
        std::memcpy(out + at, field, size_t(n));
        if (item.typeLetter == 'S')
            out[at + n] = 0;
        at += put;
    }
    return at;
}

// Undoes builddrec. The image should come in zeroed, as fields the record does not reach and the
// bytes behind a text's NUL are not written.
int putdrec(const uint8_t* in, const std::vector<DataListItem>& list, uint8_t* image, int imageSize,
            int length, int* consumed) {
    if (in == nullptr || image == nullptr || length < 0)
        return kCiBadCall;
    int at = 0;
    // The destructor reports how many bytes were used on each return below, including the
    // failures. The early return above leaves consumed untouched.
    struct Report {
        int* out;
        const int& at;
        ~Report() {
            if (out != nullptr)
                *out = at;
        }
    } report{consumed, at};
    for (const DataListItem& item : fieldsOf(list)) {
        if (item.typeLetter == 'X')
            continue;
        if (!inImage(item, imageSize))
            return kCiBadCall;
        uint8_t* field = image + item.address;
        if (at >= length)
            return kCiFound; // a shorter record leaves its later fields zero
        if (item.typeLetter == 'S') {
            const void* nul = std::memchr(in + at, 0, size_t(length - at));
            if (nul == nullptr)
                return kCiDamaged;
            const int n = int(static_cast<const uint8_t*>(nul) - (in + at));
            // A text must leave room for its NUL: a field of 8 bytes takes up to 7.
            if (n >= item.size)
                return kCiDamaged;
            std::memcpy(field, in + at, size_t(n));
            field[n] = 0;
            at += n + 1;
        } else {
            if (at + item.size > length)
                return kCiDamaged;
            std::memcpy(field, in + at, size_t(item.size));
            at += item.size;
        }
    }
    return kCiFound;
}

// ---------------------------------------------------------------- nodes

std::vector<uint8_t> node(int size) {
    return std::vector<uint8_t>(size_t(size > 0 ? size : 0), 0);
}

// Reads the length in machine order, so a node of a big-endian file has to go through nodetonative
// first.
uint16_t NodeUsedLength(const uint8_t* n) {
    uint16_t v;
    std::memcpy(&v, n + kNodeUsed, 2);
    return v;
}

namespace {

void swap16(uint8_t* p) {
    std::swap(p[0], p[1]);
}
void swap32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// Swaps the numbers of the entries; `used` in machine order. False, before anything is swapped past it, for
// an entry that does not fit its node.
bool swapEntries(uint8_t* n, int used) {
    if (used < kNodeEntries || used > kLegacyNodeSize)
        return false;
    for (int at = kNodeEntries; at < used;) {
        uint8_t* e = n + at;
        const int L = e[0];
        if (L < 3 || at + L + 1 > used)
            return false;
        const uint8_t type = e[2];
        const int keySize = isTextType(type)                           ? 1 + e[3]
                            : (type == kKeyAmount || type == kKeyTime) ? 6
                            : isShortType(type)                        ? 2
                            : type == kKeyLong                         ? 4
                                                                       : -1;
        // The key size found from the type has to agree with the length byte: for a long key 3 + 4
        // + 14 = 21, so the length byte must be 20.
        if (keySize < 0 || 3 + keySize + 14 != L + 1)
            return false;
        const int k = 3 + keySize;
        if (isShortType(type))
            swap16(e + 3);
        else if (type == kKeyLong)
            swap32(e + 3);
        // Record number, node, offset and record length. Texts, six-byte keys and the single bytes
        // for index and type are left as they are.
        swap32(e + k), swap32(e + k + 4), swap16(e + k + 8), swap32(e + k + 10);
        at += L + 1;
    }
    return true;
}

bool entryNodeSound(const uint8_t* n) {
    const uint16_t used = NodeUsedLength(n);
    return used >= kNodeEntries && used <= kLegacyNodeSize;
}

} // namespace

bool nodetonative(uint8_t* n, int byteOrder) {
    if (n == nullptr)
        return false;
    // Nothing needs swapping here, but the used length of an entry node is still checked, as
    // callers walk the entries by it.
    if (byteOrder == 1)
        return n[kNodeKind] != kNodeEntry || entryNodeSound(n);
    // The used length is turned before the entries, because swapEntries needs it in machine order.
    swap16(n + kNodeUsed);
    swap32(n + kNodeNext);
    return n[kNodeKind] != kNodeEntry || swapEntries(n, NodeUsedLength(n));
}

bool nodetointel(uint8_t* n, int byteOrder) {
    if (n == nullptr)
        return false;
    if (byteOrder == 1)
        return true;
    // The reverse order of nodetonative: the entries go first, while the used length can still be
    // read in machine order.
    if (n[kNodeKind] == kNodeEntry && !swapEntries(n, NodeUsedLength(n)))
        return false;
    swap16(n + kNodeUsed);
    swap32(n + kNodeNext);
    return true;
}

} // namespace convert
