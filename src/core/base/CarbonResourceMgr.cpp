/*
 * Keeps a chain of open resource maps, finds entries in it by type and id, position or name, and
 * builds string-list lookup and company-file reading on top. Opening a file runs its bytes through
 * parseFork before the map joins the chain and becomes current, and searches start at the current
 * map and go towards older ones. Handles, cursors and list texts point straight into a map's
 * bytes, so those taken from a file's map end with CloseResFile. The chain, with its current map
 * and last error, and the string cache are process-wide state created on first use.
 */
#include "core/base/CarbonResourceMgr.h"

#include "core/base/Exceptions.h"
#include "platform/ResourceCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <memory>

using namespace CarbonResourceMgr;

namespace {

constexpr int16_t kAppRefNum = 1;

// One open resource map: the application's catalogue, or the resource fork of a file.
struct ResMap {
    int16_t refNum = 0;
    QString path;
    std::vector<uint8_t> storage; // the fork's bytes (empty for the catalogue, whose bytes are static)
    // Handles are pointers to these elements, so the vector must not change once the map is in the
    // chain.
    std::vector<ResourceEntry> entries;
};

// The current field holds a reference number, not an index, because indexes shift when a map is
// closed. Searches turn it into an index through indexOfMap.
struct MapChain {
    std::vector<std::unique_ptr<ResMap>> maps; // in opening order; the application's map first
    int16_t current = kAppRefNum;
    int16_t nextRefNum = kAppRefNum + 1;
    int16_t lastError = noErr;
    bool resLoad = true;
};

// The first call builds the chain and fills the application's map from the catalogue, so that map
// is at index 0 before any file can be opened.
MapChain& chain() {
    static MapChain c = [] {
        MapChain m;
        auto app = std::make_unique<ResMap>();
        app->refNum = kAppRefNum;
        for (const ResourceRef& r : ResourceCatalogue::all())
            app->entries.push_back(
                {r.type, r.id, QString::fromUtf8(r.name.data(), qsizetype(r.name.size())), r.bytes});
        m.maps.push_back(std::move(app));
        return m;
    }();
    return c;
}

int indexOfMap(int16_t refNum) {
    auto& maps = chain().maps;
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i]->refNum == refNum)
            return int(i);
    return -1;
}

// When a map holds the same type and id twice, the first entry wins.
Handle findIn(const ResMap& map, ResType type, int16_t id) {
    for (const ResourceEntry& e : map.entries)
        if (e.type == type && e.id == id)
            return &e;
    return nullptr;
}

// Records the outcome of a search as it passes the handle through: a hit clears an earlier error,
// a miss sets resNotFound.
Handle found(Handle h) {
    chain().lastError = h ? noErr : resNotFound;
    return h;
}

// Calls f on every map from the current one down to the oldest until it answers a handle.
template <typename F>
Handle searchChain(F f) {
    // The walk goes by index, not by reference number, since the numbers start over after
    // INT16_MAX and then no longer follow opening order.
    int i = indexOfMap(chain().current);
    for (; i >= 0; --i)
        if (Handle h = f(*chain().maps[std::size_t(i)]))
            return found(h);
    return found(nullptr);
}

// Neither be32 nor be16 checks the vector's size. The caller must have proved that the bytes from
// at onwards exist, which is why parseFork tests a range before it reads from it.
uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const std::vector<uint8_t>& b, std::size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

QString decodeCString(const char* bytes, std::size_t n);

// Reads the entries of a classic resource fork. The bytes come from a file: every offset and count is
// checked against the fork's size, and a fork that does not hold together is refused.
bool parseFork(ResMap& map) {
    // The entries get spans into this storage, so the bytes must already be in the map and stay
    // unchanged afterwards. A refusal halfway can leave some entries behind, and the caller then
    // has to drop the whole map.
    const std::vector<uint8_t>& b = map.storage;
    const std::size_t size = b.size();
    if (size < 16)
        return false;
    const std::size_t dataOff = be32(b, 0), mapOff = be32(b, 4), dataLen = be32(b, 8), mapLen = be32(b, 12);
    // Each length is compared with what is left after its offset, so no sum can wrap. The 30-byte
    // minimum covers the 28 bytes up to and including the two list offsets, plus the type count.
    if (dataOff > size || dataLen > size - dataOff || mapOff > size || mapLen > size - mapOff || mapLen < 30)
        return false;
    // Both list offsets count from the start of the map, not from the start of the fork.
    const std::size_t typeList = mapOff + be16(b, mapOff + 24), nameList = mapOff + be16(b, mapOff + 26);
    const std::size_t mapEnd = mapOff + mapLen;
    if (typeList + 2 > mapEnd)
        return false;
    // The file stores the number of types minus one. 0xFFFF reads as -1 and gives 0 types, a valid
    // empty map, while 0x8000 gives -32767 and is refused below.
    const int types = int16_t(be16(b, typeList)) + 1;
    if (types < 0 || typeList + 2 + std::size_t(types) * 8 > mapEnd)
        return false;
    for (int t = 0; t < types; ++t) {
        const std::size_t at = typeList + 2 + std::size_t(t) * 8;
        const ResType type = be32(b, at);
        // This count is also stored minus one but is read unsigned, so it runs from 1 to 65536 and
        // a listed type has at least one resource.
        const int count = int(be16(b, at + 4)) + 1;
        // Reference lists are addressed from the start of the type list, unlike the type list
        // itself, which is addressed from the start of the map.
        const std::size_t refs = typeList + be16(b, at + 6);
        if (refs + std::size_t(count) * 12 > mapEnd)
            return false;
        for (int r = 0; r < count; ++r) {
            const std::size_t ref = refs + std::size_t(r) * 12;
            ResourceEntry e;
            e.type = type;
            e.id = int16_t(be16(b, ref));
            const uint16_t nameOff = be16(b, ref + 2);
            // Only the low three bytes are the data offset; the top byte holds attributes. For
            // example, 0x20000100 gives offset 0x100 within the data area.
            const std::size_t data = dataOff + (be32(b, ref + 4) & 0xFFFFFF);
            if (data + 4 > dataOff + dataLen)
                return false;
            // The data begins with its own four-byte length. The check before this line guarantees
            // those four bytes, so the subtraction in the next check cannot go below zero.
            const std::size_t len = be32(b, data);
            if (len > dataOff + dataLen - data - 4)
                return false;
            e.bytes = std::span<const uint8_t>(b.data() + data + 4, len);
            // An offset of 0xFFFF marks a resource without a name. Otherwise the name is a length
            // byte followed by that many characters, and both must lie inside the map.
            if (nameOff != 0xFFFF) {
                const std::size_t name = nameList + nameOff;
                if (name >= mapEnd || name + 1 + b[name] > mapEnd)
                    return false;
                e.name = decodeCString(reinterpret_cast<const char*>(b.data() + name + 1), b[name]);
            }
            map.entries.push_back(std::move(e));
        }
    }
    return true;
}

// The resource fork stored in an AppleDouble companion file (entry 2).
std::optional<std::vector<uint8_t>> appleDoubleFork(const QByteArray& file) {
    auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(file.constData() + at); };
    // The size test comes first because the 26-byte header has to be there before the magic number
    // and the entry count can be read.
    if (file.size() < 26 || u32(0) != 0x00051607)
        return std::nullopt;
    const int entries = qFromBigEndian<quint16>(file.constData() + 24);
    // Entry descriptors are 12 bytes each: id, offset, length. The loop also ends where the file
    // does, so a count larger than the table cannot lead to reads past the end.
    for (int i = 0; i < entries && 26 + qsizetype(i + 1) * 12 <= file.size(); ++i) {
        const qsizetype at = 26 + qsizetype(i) * 12;
        const quint32 off = u32(at + 4), len = u32(at + 8);
        if (u32(at) == 2 && off <= quint32(file.size()) && len <= quint32(file.size()) - off)
            return std::vector<uint8_t>(file.constData() + off, file.constData() + off + len);
    }
    return std::nullopt;
}

// A file that cannot be opened gives a null array. FSOpenResourceFile combines that with an
// existence test to tell a missing file from one without bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Whether the file's first bytes can head a resource file of its length, as parseFork checks them: a
// company file's data is then not read whole only to be refused.
bool mayHoldResourceMap(const QString& path) {
    // Reads 16 bytes and repeats the header tests of parseFork. The two must change together, or a
    // file that parseFork accepts would be turned away here.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    if (head.size() < 16)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
    const std::size_t size = std::size_t(f.size());
    const std::size_t dataOff = qFromBigEndian<quint32>(p), mapOff = qFromBigEndian<quint32>(p + 4),
                      dataLen = qFromBigEndian<quint32>(p + 8), mapLen = qFromBigEndian<quint32>(p + 12);
    return dataOff <= size && dataLen <= size - dataOff && mapOff <= size && mapLen <= size - mapOff &&
           mapLen >= 30;
}

QString decodeMacRoman(const char* bytes, std::size_t n) {
    iconv_t cd = ::iconv_open("UTF-8", "MACINTOSH");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes, qsizetype(n));
    // One Mac Roman byte becomes at most three UTF-8 bytes, so the output cannot run out of room.
    // What iconv leaves in outLeft then gives the length actually written.
    std::string out(n * 3 + 1, '\0');
    char* in = const_cast<char*>(bytes);
    char* dst = out.data();
    std::size_t inLeft = n, outLeft = out.size();
    ::iconv(cd, &in, &inLeft, &dst, &outLeft);
    ::iconv_close(cd);
    return QString::fromUtf8(out.data(), qsizetype(out.size() - outLeft));
}

// Texts in resources are UTF-8; older ones are Mac Roman.
QString decodeCString(const char* bytes, std::size_t n) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString makes the conversion run here. The decoder converts lazily, so
    // hasError would have nothing to report if the result were kept as auto. Example: in the bytes
    // "caf" 0x8E the last one is invalid UTF-8, so the whole text is decoded again as Mac Roman
    // and gives "café".
    QString s = utf8(QByteArrayView(bytes, qsizetype(n)));
    if (!utf8.hasError())
        return s;
    return decodeMacRoman(bytes, n);
}

struct StringCache {
    QHash<uint32_t, QString> strings;
    // GetIndStringPtr hands out pointers into these arrays. They survive growth of the table,
    // which moves the QByteArray objects but not their characters, so entries must not be replaced
    // or removed.
    QHash<uint32_t, QByteArray> utf8;
    uint32_t cachedCount = 0;
    StringCache() {
        strings.reserve(1000);
        utf8.reserve(1000);
    }
};

StringCache& stringsIHaveLoved() {
    static StringCache cache;
    return cache;
}

uint32_t cacheKey(int16_t group, uint16_t number) {
    // The number fills the high half and the group the low half: number 1 in group 128 gives
    // 65664. The cast stops a negative group from spreading its sign bits into the number's half.
    // The resource type is not part of the key, so only 'QSTR' strings may be cached under it.
    return uint32_t(number) * 65536u + uint16_t(group);
}

// Walks a string list; f(number, position, cursor at the text) answers true to stop.
template <typename F>
void walkList(int16_t group, ResType type, F f) {
    // The list is looked up from the current map down, so which list is walked depends on the map
    // in use. The lookup also changes ResError.
    Resource r(type, group);
    if (!r.Exists())
        return;
    // An entry is a 16-bit number, a NUL-terminated text and a pad byte if needed to reach an even
    // offset. An entry at offset 0 with text "No" takes 2 + 3 bytes, and the next one starts at 6.
    // The walk ends at number -1 or when fewer than two bytes are left.
    for (uint16_t position = 1; r.Remaining() >= 2; ++position) {
        const int16_t number = static_cast<short>(r);
        if (number == -1)
            return;
        r += 2;
        if (f(number, position, r))
            return;
        // Skipping starts at the text, so f must leave the cursor where it got it; the callbacks
        // here take it as const.
        r.SkipString();
        r.EvenAddr();
    }
}

// The entry's text when it ends with a NUL inside the resource.
const char* textAt(const Resource& r) {
    // Callers use the pointer as a C string, so a text that runs to the end of the resource
    // without a NUL is reported as none.
    const uint8_t* p = r.GetCurrent();
    if (r.Remaining() == 0 || !std::memchr(p, 0, r.Remaining()))
        return nullptr;
    return reinterpret_cast<const char*>(p);
}

} // namespace

// ---- Resource cursor

Resource::Resource(ResType type, int16_t id) : Resource(GetResource(type, id)) {
    // Set, reached through the delegated constructor, zeroes type and id, so they are filled in
    // afterwards. They hold what was asked for even when nothing was found.
    type_ = type;
    id_ = id;
}

Resource::Resource(Handle handle) {
    Set(handle);
}

Resource::Resource(std::span<const uint8_t> bytes)
    : base_(bytes.data()), current_(bytes.data()), size_(uint32_t(bytes.size())) {}

Resource::Resource(const uint8_t* base, const uint8_t* current, uint32_t size)
    : base_(base), current_(current), size_(size) {}

void Resource::Set(Handle handle) {
    type_ = 0;
    id_ = 0;
    if (!handle) {
        base_ = current_ = nullptr;
        size_ = 0;
        return;
    }
    // An empty resource still exists; give it a base all the same.
    static const uint8_t kEmpty = 0;
    base_ = current_ = handle->bytes.empty() ? &kEmpty : handle->bytes.data();
    size_ = uint32_t(handle->bytes.size());
}

Resource Resource::operator+(int32_t n) const {
    // The copy keeps base and size, so its bounds stay right, but its type and id are 0.
    Resource moved(base_, current_ + n, size_);
    return moved;
}

void Resource::EvenAddr() {
    // Evenness is measured from the base, not from the memory address, so a resource may lie
    // anywhere in its fork: offset 5 moves to 6. At an odd-sized end this steps one past it, which
    // Remaining still answers with 0.
    if ((current_ - base_) & 1)
        ++current_;
}

void Resource::EvenAddr(const Resource& other) {
    if ((current_ - other.current_) & 1)
        ++current_;
}

QString Resource::GetNSString() const {
    const uint32_t left = Remaining();
    if (left == 0)
        return QString(QLatin1String(""));
    const void* nul = std::memchr(current_, 0, left);
    // Without a NUL, the text is everything that is left.
    const std::size_t n = nul ? std::size_t(static_cast<const uint8_t*>(nul) - current_) : left;
    return decodeCString(reinterpret_cast<const char*>(current_), n);
}

QString Resource::GetStr255() const {
    const uint32_t left = Remaining();
    if (left == 0)
        return QString(QLatin1String(""));
    // The length byte is cut to the bytes that follow it: a length of 10 with 4 bytes left yields
    // 3 characters' bytes.
    const std::size_t n = std::min<std::size_t>(current_[0], left - 1);
    return decodeCString(reinterpret_cast<const char*>(current_ + 1), n);
}

void Resource::SkipString() {
    const uint32_t left = Remaining();
    const void* nul = left ? std::memchr(current_, 0, left) : nullptr;
    // With no NUL ahead the cursor goes to the end, which also makes walkList stop.
    current_ = nul ? static_cast<const uint8_t*>(nul) + 1 : current_ + left;
}

void Resource::SkipStr255() {
    const uint32_t left = Remaining();
    current_ += left ? std::min<uint32_t>(1u + current_[0], left) : 0;
}

// ---- Resource maps

int16_t CarbonResourceMgr::CurResFile() {
    // This changes the current map, so code that just wants to know it must call CurrentResFile
    // instead.
    chain().current = kAppRefNum;
    return kAppRefNum;
}

void CarbonResourceMgr::UseResFile(int16_t refNum) {
    if (indexOfMap(refNum) >= 0) {
        chain().current = refNum;
        chain().lastError = noErr;
    } else {
        // An unknown number leaves the current map as it was.
        chain().lastError = resFNotFound;
    }
}

int16_t CarbonResourceMgr::CurrentResFile() {
    return chain().current;
}

int16_t CarbonResourceMgr::ResError() {
    return chain().lastError;
}

Handle CarbonResourceMgr::GetResource(ResType type, int16_t id) {
    return searchChain([&](const ResMap& m) { return findIn(m, type, id); });
}

Handle CarbonResourceMgr::Get1Resource(ResType type, int16_t id) {
    const int i = indexOfMap(chain().current);
    return found(i >= 0 ? findIn(*chain().maps[std::size_t(i)], type, id) : nullptr);
}

Handle CarbonResourceMgr::GetIndResource(ResType type, int16_t index) {
    if (index < 1)
        return found(nullptr);
    // The count runs on across maps. With two resources of the type in the current map and three
    // in the next older one, index 4 gives the second of the older map. The same id in two maps
    // counts twice, as in CountResources.
    int seen = 0;
    return searchChain([&](const ResMap& m) -> Handle {
        for (const ResourceEntry& e : m.entries)
            if (e.type == type && ++seen == index)
                return &e;
        return nullptr;
    });
}

Handle CarbonResourceMgr::GetNamedResource(ResType type, const QString& name) {
    return searchChain([&](const ResMap& m) -> Handle {
        for (const ResourceEntry& e : m.entries)
            if (e.type == type && e.name == name)
                return &e;
        return nullptr;
    });
}

std::optional<std::vector<uint8_t>> CarbonResourceMgr::GetResourceMallocPtr(ResType type, int16_t id) {
    Handle h = GetResource(type, id);
    if (!h)
        return std::nullopt;
    return std::vector<uint8_t>(h->bytes.begin(), h->bytes.end());
}

std::optional<std::vector<uint8_t>> CarbonResourceMgr::GetResourceCopy(ResType type, int16_t id) {
    return GetResourceMallocPtr(type, id);
}

void CarbonResourceMgr::GetResInfo(Handle handle, int16_t* id, ResType* type, QString* name) {
    if (!handle) {
        chain().lastError = resNotFound;
        return;
    }
    if (id)
        *id = handle->id;
    if (type)
        *type = handle->type;
    if (name)
        *name = handle->name;
    chain().lastError = noErr;
}

int32_t CarbonResourceMgr::GetResourceSizeOnDisk(Handle handle) {
    return handle ? int32_t(handle->bytes.size()) : -1;
}

void CarbonResourceMgr::ReleaseResource(Handle) {}
void CarbonResourceMgr::DetachResource(Handle) {}
void CarbonResourceMgr::SetResLoad(bool load) {
    // The flag is just stored for ResLoad to answer; lookups find the bytes whatever its value.
    chain().resLoad = load;
}
bool CarbonResourceMgr::ResLoad() {
    return chain().resLoad;
}

int16_t CarbonResourceMgr::Count1Types() {
    const int i = indexOfMap(chain().current);
    if (i < 0)
        return 0;
    // Types are collected in the order they first appear. GetIndType builds the same list, so its
    // valid indexes are 1 to this count: entries of types A, B, A give 2, and index 2 is B.
    std::vector<ResType> types;
    for (const ResourceEntry& e : chain().maps[std::size_t(i)]->entries)
        if (std::find(types.begin(), types.end(), e.type) == types.end())
            types.push_back(e.type);
    return int16_t(types.size());
}

ResType CarbonResourceMgr::GetIndType(int16_t index) {
    const int i = indexOfMap(chain().current);
    if (i < 0 || index < 1)
        return 0;
    std::vector<ResType> types;
    for (const ResourceEntry& e : chain().maps[std::size_t(i)]->entries)
        if (std::find(types.begin(), types.end(), e.type) == types.end())
            types.push_back(e.type);
    return index <= int(types.size()) ? types[std::size_t(index - 1)] : 0;
}

int16_t CarbonResourceMgr::Count1Resources(ResType type) {
    const int i = indexOfMap(chain().current);
    if (i < 0)
        return 0;
    int n = 0;
    for (const ResourceEntry& e : chain().maps[std::size_t(i)]->entries)
        n += e.type == type;
    return int16_t(n);
}

int16_t CarbonResourceMgr::CountResources(ResType type) {
    int n = 0;
    for (int i = indexOfMap(chain().current); i >= 0; --i)
        for (const ResourceEntry& e : chain().maps[std::size_t(i)]->entries)
            n += e.type == type;
    return int16_t(n);
}

int16_t CarbonResourceMgr::OpenResFileFromBytes(std::vector<uint8_t> forkBytes, const QString& path) {
    auto map = std::make_unique<ResMap>();
    map->storage = std::move(forkBytes);
    map->path = path;
    // Parsing comes before any change to the chain, so refused bytes leave the current map and the
    // next number untouched and set just the error.
    if (!parseFork(*map)) {
        chain().lastError = mapReadErr;
        return -1;
    }
    MapChain& c = chain();
    map->refNum = c.nextRefNum;
    // Numbering wraps from 32767 to 2, because 1 belongs to the application's map and values below
    // 1 do not name a map.
    c.nextRefNum = c.nextRefNum == INT16_MAX ? int16_t(kAppRefNum + 1) : int16_t(c.nextRefNum + 1);
    c.current = map->refNum;
    c.maps.push_back(std::move(map));
    c.lastError = noErr;
    return c.current;
}

int16_t CarbonResourceMgr::FSOpenResFile(const QString& path, int8_t) {
    const QFileInfo info(path);
    if (!info.exists()) {
        chain().lastError = resFNotFound;
        return -1;
    }
    // The companion is tried first, and the file itself is read if the companion has no resource
    // fork entry. A fork that is found but refused by parseFork ends in an error without that
    // second try. Either way the map records the main file's path, which FSResourceFileAlreadyOpen
    // compares.
    const QString companion = info.absolutePath() + QStringLiteral("/._") + info.fileName();
    if (QFileInfo::exists(companion))
        if (auto fork = appleDoubleFork(readFile(companion)))
            return OpenResFileFromBytes(std::move(*fork), info.absoluteFilePath());
    if (!mayHoldResourceMap(path)) {
        chain().lastError = mapReadErr;
        return -1;
    }
    const QByteArray bare = readFile(path);
    return OpenResFileFromBytes(std::vector<uint8_t>(bare.begin(), bare.end()), info.absoluteFilePath());
}

int16_t CarbonResourceMgr::FSOpenResourceFile(const QString& path, const QString& forkName, int8_t permission,
                                              int16_t* refNum) {
    int16_t ref = -1;
    if (forkName == QLatin1String("data")) {
        const QByteArray bytes = readFile(path);
        // An existing file that is empty or cannot be read goes on with no bytes, and parseFork's
        // refusal then makes the error mapReadErr instead of resFNotFound.
        if (bytes.isNull() && !QFileInfo::exists(path))
            chain().lastError = resFNotFound;
        else
            ref = OpenResFileFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                       QFileInfo(path).absoluteFilePath());
    } else {
        ref = FSOpenResFile(path, permission);
    }
    if (refNum)
        *refNum = ref;
    return ref > 0 ? noErr : ResError();
}

bool CarbonResourceMgr::FSResourceFileAlreadyOpen(const QString& path, bool* inChain, int16_t* refNum) {
    const QString abs = QFileInfo(path).absoluteFilePath();
    for (const auto& m : chain().maps)
        if (m->refNum != kAppRefNum && m->path == abs) {
            if (inChain)
                *inChain = true;
            if (refNum)
                *refNum = m->refNum;
            return true;
        }
    // When nothing matches, refNum keeps the caller's value, so it means something only after an
    // answer of true.
    if (inChain)
        *inChain = false;
    return false;
}

void CarbonResourceMgr::CloseResFile(int16_t refNum) {
    const int i = indexOfMap(refNum);
    // Index 0 is the application's map and -1 an unknown number. Past this test a map at i - 1
    // exists to become current.
    if (i <= 0) // the application's map stays open
        return;
    MapChain& c = chain();
    if (c.current == refNum)
        c.current = c.maps[std::size_t(i - 1)]->refNum;
    // This frees the fork's bytes, and with them go the handles, cursors and list texts taken from
    // this map.
    c.maps.erase(c.maps.begin() + i);
}

void CarbonResourceMgr::FlipPRCT(std::span<uint8_t> bytes) {
    // A record is fifteen 16-bit values, one 32-bit value at offset 30 and a last 16-bit value at
    // 34, 36 bytes together. The values are copied with memcpy since offset 30 is not aligned for
    // 32 bits. On a little-endian host a second run would swap everything back, so call this once
    // per buffer.
    constexpr std::size_t kRecord = 36;
    auto flip16 = [&](std::size_t at) {
        const uint16_t v = qFromBigEndian<quint16>(bytes.data() + at);
        std::memcpy(bytes.data() + at, &v, 2);
    };
    for (std::size_t at = 0; at + kRecord <= bytes.size();) {
        for (std::size_t k = 0; k < 15; ++k)
            flip16(at + 2 * k);
        const uint32_t v32 = qFromBigEndian<quint32>(bytes.data() + at + 30);
        std::memcpy(bytes.data() + at + 30, &v32, 4);
        flip16(at + 34);
        at += kRecord;
        // The end mark is looked for after a record, so the first record is converted without a
        // test. Leftover bytes shorter than a record stay as they are.
        if (at + 2 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] == 0xFF)
            break;
    }
}

// ---- String lists

StringResourceItem::StringResourceItem(int16_t group, int16_t number, ResType type) {
    // The number -1 ends a list, so no entry can carry it.
    if (number == -1)
        return;
    walkList(group, type, [&](int16_t n, uint16_t pos, const Resource& r) {
        if (n != number)
            return false;
        // The text and position are set together, so an entry without a closing NUL leaves
        // position 0, as if not found. The walk stops at the first entry with the number either
        // way.
        if ((text = textAt(r)))
            position = pos, this->number = n;
        return true;
    });
}

uint16_t StringResourceItem::GetItemCount(int16_t group, ResType type) {
    uint16_t count = 0;
    walkList(group, type, [&](int16_t, uint16_t pos, const Resource&) {
        // Positions count up from 1, so the last one seen is the number of entries. Answering
        // false keeps the walk going to the end.
        count = pos;
        return false;
    });
    return count;
}

StringResourceItem StringResourceItem::GetByIndex(int16_t group, int32_t position, ResType type) {
    StringResourceItem item;
    if (position < 0)
        return item;
    const int32_t wanted = position == 0 ? 1 : position;
    walkList(group, type, [&](int16_t n, uint16_t pos, const Resource& r) {
        if (pos != wanted)
            return false;
        if ((item.text = textAt(r)))
            item.position = pos, item.number = n;
        return true;
    });
    return item;
}

QString GetIndNSString(int16_t group, uint16_t number) {
    StringCache& cache = stringsIHaveLoved();
    const uint32_t key = cacheKey(group, number);
    auto hit = cache.strings.constFind(key);
    if (hit != cache.strings.constEnd()) {
        ++cache.cachedCount;
        return *hit;
    }
    // The number is reinterpreted as signed: 65535 becomes -1 and finds nothing.
    StringResourceItem item(group, int16_t(number));
    // A miss is not cached, so asking again walks the list again.
    if (!item.text)
        return QString();
    QString s = decodeCString(item.text, std::strlen(item.text));
    // Callers take a null string to mean missing, so an entry with empty text must be turned into
    // an empty but non-null one.
    if (s.isNull())
        s = QString(QLatin1String(""));
    cache.strings.insert(key, s);
    return s;
}

const char* GetIndStringPtr(int16_t group, uint16_t number) {
    const QString s = GetIndNSString(group, number);
    if (s.isNull())
        return nullptr;
    StringCache& cache = stringsIHaveLoved();
    const uint32_t key = cacheKey(group, number);
    auto it = cache.utf8.find(key);
    // The bytes are inserted once and then reused, which keeps pointers from earlier calls valid.
    if (it == cache.utf8.end())
        it = cache.utf8.insert(key, s.toUtf8());
    return it->constData();
}

int32_t GetIndStringC(char* buffer, int32_t size, int16_t group, uint16_t number, ResType type) {
    if (!buffer || size <= 0)
        return 0;
    QByteArray text;
    if (type == kQSTR) {
        if (const char* p = GetIndStringPtr(group, number))
            text = QByteArray(p);
    } else {
        StringResourceItem item(group, int16_t(number), type);
        if (item.text)
            text = QByteArray(item.text);
    }
    // One byte is kept for the NUL: "Hello" into a buffer of size 4 stores "Hel" and answers 3.
    // The cut counts bytes, not characters.
    const qsizetype n = std::min<qsizetype>(text.size(), size - 1);
    std::memcpy(buffer, text.constData(), std::size_t(n));
    buffer[n] = '\0';
    return int32_t(n);
}

uint32_t StringCacheHits() {
    return stringsIHaveLoved().cachedCount;
}

// ---- Legacy company files

MacSpecificCompanyData::MacSpecificCompanyData(const QString& path) : previousResFile_(CurrentResFile()) {
    // The current map was noted in the initialiser list, before either branch below can change it.
    // A failed open does not throw: refNum_ becomes -1, Exists then answers false and Read throws.
    bool inChain = false;
    int16_t ref = -1;
    if (FSResourceFileAlreadyOpen(path, &inChain, &ref)) {
        alreadyOpen_ = true;
        refNum_ = ref;
        UseResFile(ref);
    } else {
        refNum_ = FSOpenResFile(path, 1);
    }
}

MacSpecificCompanyData::~MacSpecificCompanyData() {
    // A map that was open before this object belongs to someone else and stays open.
    if (!alreadyOpen_ && refNum_ > 0)
        CloseResFile(refNum_);
    UseResFile(previousResFile_);
}

namespace {
// Looks in this one map, whichever map is current, so a resource missing from the company file is
// not filled in from the application's catalogue. ResError is left alone.
Handle findInFile(int16_t refNum, ResType type, int16_t id) {
    const int i = refNum > 0 ? indexOfMap(refNum) : -1;
    return i >= 0 ? findIn(*chain().maps[std::size_t(i)], type, id) : nullptr;
}
} // namespace

bool MacSpecificCompanyData::Exists(ResType type, int16_t id) const {
    SetResLoad(false);
    const bool exists = findInFile(refNum_, type, id) != nullptr;
    SetResLoad(true);
    return exists;
}

uint32_t MacSpecificCompanyData::GetSize(ResType type, int16_t id) const {
    SetResLoad(false);
    Handle h = findInFile(refNum_, type, id);
    SetResLoad(true);
    // 0 stands for both a missing and an empty resource; Exists tells them apart.
    return h ? uint32_t(h->bytes.size()) : 0;
}

std::vector<uint8_t> MacSpecificCompanyData::Read(ResType type, int16_t id) const {
    Handle h = findInFile(refNum_, type, id);
    if (!h)
        throw TFException(QStringLiteral("resource not found"), QString());
    try {
        return std::vector<uint8_t>(h->bytes.begin(), h->bytes.end());
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into the exception type used for a missing resource, so
        // callers can catch both the same way.
        throw TFException(QStringLiteral("failed allocation"), QString());
    }
}

void MacSpecificCompanyData::Read(ResType type, int16_t id, std::span<uint8_t> buffer) const {
    // Both checks come before the copy, so the buffer is untouched when this throws. A larger
    // buffer is accepted, and the bytes after the resource keep their values.
    Handle h = findInFile(refNum_, type, id);
    if (!h)
        throw TFException(QStringLiteral("resource not found"), QString());
    // A buffer smaller than the resource would be overrun: refuse instead of writing past it.
    if (buffer.size() < h->bytes.size())
        throw TFException(QStringLiteral("resource error"), QString());
    // An empty resource has no bytes to copy (and may lie at no address).
    std::copy(h->bytes.begin(), h->bytes.end(), buffer.begin());
}
