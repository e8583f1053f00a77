#pragma once

// Access to the program's resources (string lists, one-time messages, forms, print layouts) and to the
// resources of legacy company files: a chain of open resource maps, a big-endian read cursor, and the
// cached string lists of type 'QSTR'.
//
// The application's own map is the compiled resource catalogue; legacy files add classic resource-fork maps
// on top of it. A lookup searches the current map, then every map opened before it.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace CarbonResourceMgr {

using ResType = uint32_t;

constexpr ResType fourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
inline constexpr ResType kQSTR = fourCC("QSTR");
inline constexpr ResType kPRCT = fourCC("PRCT");

// A loaded resource. The owning map keeps the bytes for as long as it is open (the application's map for
// the life of the process).
struct ResourceEntry {
    ResType type = 0;
    int16_t id = 0;
    QString name;
    std::span<const uint8_t> bytes;
};
using Handle = const ResourceEntry*;

// Result codes of ResError.
inline constexpr int16_t noErr = 0;
inline constexpr int16_t resNotFound = -192;
inline constexpr int16_t resFNotFound = -193;
inline constexpr int16_t mapReadErr = -199;

// A read cursor over a resource's bytes. It does not own them. Readers do not move the cursor; a read past
// the end answers 0 (or an empty string) instead of reading outside the bytes.
class Resource {
public:
    Resource() = default;
    // The resource of this type and id, found through the search of all open maps; missing: no base, size 0.
    Resource(ResType type, int16_t id);
    explicit Resource(Handle handle);
    explicit Resource(std::span<const uint8_t> bytes);
    Resource(const uint8_t* base, const uint8_t* current, uint32_t size);

    void Set(Handle handle);
    bool Exists() const { return base_ != nullptr; }
    const uint8_t* GetBase() const { return base_; }
    const uint8_t* GetCurrent() const { return current_; }
    uint32_t GetSize() const { return size_; }
    ResType GetType() const { return type_; }
    int16_t GetID() const { return id_; }
    uint32_t GetCurrentOffset() const { return uint32_t(current_ - base_); }
    void SetCurrentOffset(uint32_t offset) { current_ = base_ + offset; }
    bool AtEnd() const { return current_ >= base_ + size_; }
    // Bytes left from the current position (0 at or past the end).
    uint32_t Remaining() const { return AtEnd() ? 0 : uint32_t(base_ + size_ - current_); }

    Resource& operator+=(int32_t n) {
        current_ += n;
        return *this;
    }
    Resource operator+(int32_t n) const;
    int32_t operator-(const Resource& other) const { return int32_t(current_ - other.current_); }

    // Moves forward one byte when the offset from the base (or from the other cursor) is odd.
    void EvenAddr();
    void EvenAddr(const Resource& other);

    explicit operator char() const { return char(byteAt(0)); }
    explicit operator signed char() const { return static_cast<signed char>(byteAt(0)); }
    explicit operator unsigned char() const { return byteAt(0); }
    explicit operator short() const { return static_cast<short>(readU16()); }
    explicit operator unsigned short() const { return readU16(); }
    explicit operator int() const { return static_cast<int>(readU32()); }
    explicit operator unsigned int() const { return readU32(); }

    // The NUL-terminated string at the cursor (UTF-8, Mac Roman when it is not valid UTF-8).
    QString GetNSString() const;
    // The length-prefixed string at the cursor.
    QString GetStr255() const;
    void SkipString();
    void SkipStr255();

private:
    uint8_t byteAt(uint32_t i) const { return Remaining() > i ? current_[i] : 0; }
    uint16_t readU16() const { return uint16_t(byteAt(0) << 8 | byteAt(1)); }
    uint32_t readU32() const {
        return uint32_t(byteAt(0)) << 24 | uint32_t(byteAt(1)) << 16 | uint32_t(byteAt(2)) << 8 | byteAt(3);
    }

    const uint8_t* base_ = nullptr;
    const uint8_t* current_ = nullptr;
    uint32_t size_ = 0;
    ResType type_ = 0;
    int16_t id_ = 0;
};

// The resource maps. Reference numbers of maps are positive; 0 means none.
// Makes the application's map current (opening it on the first call) and answers its reference number.
int16_t CurResFile();
void UseResFile(int16_t refNum);
// The reference number of the map that is current now.
int16_t CurrentResFile();
int16_t ResError();

Handle GetResource(ResType type, int16_t id);
Handle Get1Resource(ResType type, int16_t id);
// The index-th (1-based) resource of the type across the open maps.
Handle GetIndResource(ResType type, int16_t index);
Handle GetNamedResource(ResType type, const QString& name);
// Copies of a resource's bytes; none when it is missing.
std::optional<std::vector<uint8_t>> GetResourceMallocPtr(ResType type, int16_t id);
std::optional<std::vector<uint8_t>> GetResourceCopy(ResType type, int16_t id);
void GetResInfo(Handle handle, int16_t* id, ResType* type, QString* name);
int32_t GetResourceSizeOnDisk(Handle handle);
// Resources stay loaded while their map is open; releasing and detaching do nothing.
void ReleaseResource(Handle handle);
void DetachResource(Handle handle);
void SetResLoad(bool load);
bool ResLoad();
int16_t Count1Types();
ResType GetIndType(int16_t index);
int16_t Count1Resources(ResType type);
int16_t CountResources(ResType type);

// Opens the resource fork of a file (kept beside it in an AppleDouble "._name" companion, or the file itself
// when it is a bare resource file) and makes it current.
// Answers its reference number, or -1 with ResError set.
int16_t FSOpenResFile(const QString& path, int8_t permission = 1);
// Opens the named fork of a file as a resource map: "data" reads the file itself, any other name (the
// resource fork) as FSOpenResFile. Answers noErr with the reference number, or the error.
int16_t FSOpenResourceFile(const QString& path, const QString& forkName, int8_t permission, int16_t* refNum);
// Opens a map from the bytes of a resource fork and makes it current; -1 when the bytes are not one.
int16_t OpenResFileFromBytes(std::vector<uint8_t> forkBytes, const QString& path = QString());
// Whether the file's resource fork is open already; its reference number when it is.
bool FSResourceFileAlreadyOpen(const QString& path, bool* inChain, int16_t* refNum);
// Closes a map opened from a file; the application's map stays open.
void CloseResFile(int16_t refNum);

// Turns every 16-bit and 32-bit value of the print-layout records into host order, up to the record that
// starts with -1 (left as it is) or the end of the bytes.
void FlipPRCT(std::span<uint8_t> bytes);

} // namespace CarbonResourceMgr

// One string of a string list.
struct StringResourceItem {
    // The entry with that number (a number of -1 finds nothing).
    StringResourceItem(int16_t group, int16_t number,
                       CarbonResourceMgr::ResType type = CarbonResourceMgr::kQSTR);
    StringResourceItem() = default;

    // Number of entries before the end mark; 0 when the list is missing.
    static uint16_t GetItemCount(int16_t group, CarbonResourceMgr::ResType type = CarbonResourceMgr::kQSTR);
    // The entry at a 1-based position (0 gives the first); text none past the end or for -1.
    static StringResourceItem GetByIndex(int16_t group, int32_t position,
                                         CarbonResourceMgr::ResType type = CarbonResourceMgr::kQSTR);

    const char* text = nullptr; // NUL-terminated bytes inside the resource, or none
    uint16_t position = 0;      // 1-based place in the list, 0 when not found
    int16_t number = 0;
};

// String number of list group, or a null QString when the list or the string does not exist. Cached.
QString GetIndNSString(int16_t group, uint16_t number);
// The UTF-8 text of GetIndNSString (valid for the life of the process), or nullptr.
const char* GetIndStringPtr(int16_t group, uint16_t number);
// Copies the string into the buffer, at most size - 1 bytes and a NUL (an empty string when not found). For
// 'QSTR' the UTF-8 text of GetIndNSString, for other types the raw bytes of the entry. Answers the length.
int32_t GetIndStringC(char* buffer, int32_t size, int16_t group, uint16_t number,
                      CarbonResourceMgr::ResType type = CarbonResourceMgr::kQSTR);
// Lookups answered from the string cache so far.
uint32_t StringCacheHits();

// The resources of a legacy company file while it is read.
class MacSpecificCompanyData {
public:
    explicit MacSpecificCompanyData(const QString& path);
    ~MacSpecificCompanyData();
    MacSpecificCompanyData(const MacSpecificCompanyData&) = delete;
    MacSpecificCompanyData& operator=(const MacSpecificCompanyData&) = delete;

    bool Exists(CarbonResourceMgr::ResType type, int16_t id) const;
    // The resource's size; 0 when missing. Raises "resource error" when the map reports one.
    uint32_t GetSize(CarbonResourceMgr::ResType type, int16_t id) const;
    // Copies the resource into the buffer (which must hold GetSize bytes) or, given none, into a fresh one.
    // Raises "resource not found" when it is missing.
    std::vector<uint8_t> Read(CarbonResourceMgr::ResType type, int16_t id) const;
    void Read(CarbonResourceMgr::ResType type, int16_t id, std::span<uint8_t> buffer) const;
    int16_t refNum() const { return refNum_; }

private:
    int16_t previousResFile_ = 0;
    bool alreadyOpen_ = false;
    int16_t refNum_ = -1;
};

// A value object standing for one string list by a hash number.
class StringListHelper {
public:
    explicit StringListHelper(uint32_t hash = 0) : hash_(hash) {}
    uint32_t hash() const { return hash_; }
    void setHash(uint32_t h) { hash_ = h; }
    bool isEqual(const StringListHelper& other) const { return hash_ == other.hash_; }
    StringListHelper copy() const { return StringListHelper(hash_); }

private:
    uint32_t hash_;
};
