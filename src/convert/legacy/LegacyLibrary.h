#pragma once

// The record-file library of older company files: one handle per open file, records filed under
// (index, key, record number) in one ordered tree, record data in chained data nodes. The format is ours
// and written down in LegacyFileFormat.md. Every byte read from a file is untrusted: a damaged file gives
// a code below -1, never a read out of bounds.

#include "dict/DataDict.h"

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace convert {

// Library codes.
enum : int {
    kCiFound = 0,
    kCiSameKeyNext = 1, // a following entry of the same key
    kCiNextKey = 2,     // a following entry of another key
    kCiNone = -1,       // none, or the end of the index
    kCiBadCall = -2,    // not open, not positioned, or a bad argument
    kCiIOError = -3,
    kCiDamaged = -4,
    kCiNotRecordFile = -5,
    kCiTooLong = -6,   // the record does not fit the caller's buffer
    kCiBadIndex = -7,  // an index outside the file's index list
    kCiReadOnly = -8,  // a write to a file opened to read
    kCiNoSpace = -9,   // the packed record does not fit
    kCiNotHeader = -48 // the file is not a record file (header open)
};

inline constexpr int kCFileSize = 2628;
inline constexpr uint16_t kLegacyNodeSize = 1024;
inline constexpr uint32_t kLegacyFirstNodeOffset = 1024;
inline constexpr int kLegacyMaxRecord = 30000;
inline constexpr int kLegacyHeaderSize = 562;
inline constexpr int kLegacyOldHeaderSize = 348;
inline constexpr int kLegacyStateMarkOffset = 1000;
inline constexpr int kLegacyIndexCount = 51; // indexes 0 to 50
inline constexpr int kLegacyMaxTextKey = 79;
inline constexpr int kLegacyCustomMax = 20;

// Header places.
inline constexpr int kHdrByteOrder = 8;
inline constexpr int kHdrRecordCounter = 16;
inline constexpr int kHdrNextRecord = 20;
inline constexpr int kHdrDataTail = 24;
inline constexpr int kHdrEntryCount = 28;
inline constexpr int kHdrNodeCount = 36;
inline constexpr int kHdrFirstNode = 40;
inline constexpr int kHdrCustomLength = 44;
inline constexpr int kHdrCustom = 48;
inline constexpr int kHdrKeyTypes = 191;
inline constexpr int kHdrIndexCount = 242;
inline constexpr int kHdrOldIndexCount = 212;
inline constexpr int kHdrRoots = 247;
inline constexpr int kHdrNodeSize = 558;

// Node places.
inline constexpr int kNodeKind = 0;
inline constexpr int kNodeUsed = 2;
inline constexpr int kNodeNext = 4;
inline constexpr int kNodeEntries = 8;
enum : uint8_t { kNodeFree = 0, kNodeEntry = 1, kNodeData = 2 };

// Key types of the index lists.
enum : uint8_t {
    kKeyText = 0,
    kKeyShort = 4,
    kKeyLong = 5,
    kKeyAmount = 6,   // six bytes, ordered by the installed amount comparison
    kKeyTime = 7,     // six bytes, ordered by the installed time comparison
    kKeyDocument = 8, // text, ordered by the installed document-number comparison
    kKeyShortAlt = 10,
};

// An index list: six bytes per index (number, flags, key type, key length, two reserved), ended by 0xFF.
using LegacyIndexList = const uint8_t*;
extern const uint8_t IndexListVer39[];
extern const uint8_t IndexListVer43[];
extern const uint8_t IndexList332[];
extern const uint8_t IndexList393[];
extern const uint8_t IndexList395[];
extern const uint8_t IndexList400[];
extern const uint8_t IndexList403[];
extern const uint8_t IndexList455[];
extern const uint8_t IndexList462[];
extern const uint8_t IndexList463[];
extern const uint8_t IndexList32001[];
// The key type of the index in the list, or -1 when the list lacks it.
int IndexListKeyType(LegacyIndexList list, int index);

// The address of one entry: index, key type, key and record number.
struct LegacyEntryId {
    uint8_t index = 0;
    uint8_t type = 0;
    int32_t number = 0;
    std::string text;
    uint32_t recNum = 0;
};

// A write kept for later by the record layer; dropped when its file closes.
struct LegacyDeferredWrite {
    int16_t index = 0;
    int32_t number = 0;
    std::string text;
    uint32_t recNum = 0;
    std::vector<uint8_t> bytes;
};

using LegacyKeyCompare = std::function<int(const void* a, const void* b)>;

class CFILE;

struct LegacyEntryOrder {
    const CFILE* file = nullptr;
    bool operator()(const LegacyEntryId& a, const LegacyEntryId& b) const;
};

struct LegacyDataRef {
    uint32_t node = 0;
    uint16_t offset = 0;
    uint32_t length = 0;
};

// A sorted run of index entries written out to the handle's temporary file.
struct LegacyEntryRun {
    int64_t offset = 0;
    uint64_t bytes = 0;
};

// The handle of one open record file.
class CFILE {
public:
    CFILE() = default;
    CFILE(const CFILE&) = delete;
    CFILE& operator=(const CFILE&) = delete;
    ~CFILE();

    // Closes what is open (unwritten changes are lost) and forgets everything.
    void Clear();

    bool isOpen() const { return fd >= 0; }
    // The file version in machine order (43 stored either way counts as 43).
    int32_t version() const;
    // The current position of an index, when it has one.
    const LegacyEntryId* position(int index) const;

    // Fields the record layer reads.
    int32_t byteOrder = 1;     // 1 little-endian, 2 big-endian
    int32_t storedVersion = 0; // in the file's byte order
    char openMode = 0;         // 'O' once open for records, 'H' open for its header
    int32_t afterOpen = 0;
    int16_t currentIndex = -1;
    uint32_t dataLength = 0;     // of the record last reached
    uint32_t lengthReturned = 0; // bytes of it copied out
    uint8_t* buffer = nullptr;
    int32_t bufferSize = 0;
    std::array<uint8_t, kLegacyIndexCount> keyTypeTable{};
    std::array<uint8_t, kLegacyIndexCount> rootTable{};
    LegacyKeyCompare balCompare, timeCompare, docCompare;

    // The library's own state.
    int fd = -1;
    std::string path;
    bool writable = false;
    bool dirty = false;
    bool headerOnly = false;
    LegacyIndexList indexList = nullptr;
    std::vector<uint8_t> image; // the whole file: header area and nodes
    uint64_t fileBytes = 0;     // the file's length when opened
    std::map<LegacyEntryId, LegacyDataRef, LegacyEntryOrder> entries{LegacyEntryOrder{this}};
    std::array<std::optional<LegacyEntryId>, kLegacyIndexCount> positions;
    uint32_t nodeCount = 0;
    uint32_t recordCounter = 0;
    uint32_t nextRecord = 1;
    uint32_t dataTail = 0xFFFFFFFF;
    uint8_t custom[kLegacyCustomMax] = {};
    uint32_t customLength = 0;
    uint8_t indexCount = 0;
    int buffers = 0;
    // A record put by cputrec, waiting for its keys.
    LegacyDataRef pendingRef;
    uint32_t pendingRec = 0;
    bool hasPending = false;
    std::vector<LegacyDeferredWrite> deferred;
    bool flushingDeferred = false;
    // While a file is written, full data nodes past those it opened with are written out and let go of
    // once the image holds more than spillLimit bytes of nodes: nodes [spillBase, spillEnd) are then on
    // disk only (read back one at a time into spillCache). A file opened to read ('R') keeps all its
    // nodes there: its image is the header area alone.
    size_t spillLimit = size_t(8) << 20;
    uint32_t spillBase = 0;
    uint32_t spillEnd = 0;
    mutable std::vector<uint8_t> spillCache;
    mutable uint32_t spillCacheNode = 0xFFFFFFFF;
    // Once data is written out, more than entryRunLimit index entries in memory go to a sorted run in
    // an unnamed temporary file beside the file; the close merges the runs with the entries in memory
    // (the newest entry of an address wins), and any read or delete first takes them all back.
    size_t entryRunLimit = 100000;
    int runFd = -1;
    std::vector<LegacyEntryRun> entryRuns;
    int64_t runEnd = 0;
};

// Handle set-up.
int cipspsize(int size); // nonzero when the caller's idea of the handle differs
void cibufnum(int count, CFILE& file);
void SetBalCompare(CFILE& file, LegacyKeyCompare compare);
void SetTimeType70Compare(CFILE& file, LegacyKeyCompare compare);
void SetDocCompare(CFILE& file, LegacyKeyCompare compare);
void endbcb(CFILE& file);
int SetCIndexNodeSize(int size, CFILE& file);
void GetCIndexConstants(const CFILE& file, uint16_t* nodeSize, uint32_t* firstNodeOffset);

// Files. flag of dbcreate: the byte order of the new file (2 big-endian, else little-endian).
int dbcreate(CFILE& file, const char* path, uint8_t* buffer, int size, char mode, int flag,
             LegacyIndexList list);
int TFdbopen(CFILE& file, const char* path, uint8_t* buffer, int size, char mode, int flag,
             LegacyIndexList list);
int _bopen(CFILE& file, const char* path, char mode, int flag);
int mclose(CFILE& file); // writes what changed and closes
int cidclose(CFILE& file);
int strtwrit(CFILE& file);
int endwrit(CFILE& file); // writes what changed, keeps the file open
int csetfile(CFILE& file, int how);
int cchgndx(CFILE& file, LegacyIndexList list);
int addroot(CFILE& file, int index, int root);
int csetcust(CFILE& file, const void* record, int length);
int cgetcust(CFILE& file, void* record, int size); // the length, or a code below -1

// Records. key: the text for text indexes, else a 16-bit or 32-bit value as the index list says.
int cfind(CFILE& file, int index, const void* key, uint32_t recNum, void* buffer, int size);
// As cfind, but copies as much of a longer record as fits.
int cfindpart(CFILE& file, int index, const void* key, uint32_t recNum, void* buffer, int size);
int cfirst(CFILE& file, int index, void* buffer, int size);
int cnext(CFILE& file, int index, void* buffer, int size);
int cprev(CFILE& file, int index, void* buffer, int size);
int clast(CFILE& file, int index, void* buffer, int size);
int csave(CFILE& file, int index, const void* key, uint32_t recNum, const void* data, int length);
int cdelete(CFILE& file, int index, const void* key, uint32_t recNum);
int cdelcur(CFILE& file, int index);

// One record filed under several keys.
struct LegacyKeyRef {
    int index = 0;
    const void* key = nullptr;
};
int cputrec(CFILE& file, const void* data, int length, uint32_t* recNum); // a new record number
int addkeys(CFILE& file, uint32_t recNum, const LegacyKeyRef* keys, int count);
int cdupadd(CFILE& file, int index, const void* key, uint32_t recNum);
int delkeylist(CFILE& file, uint32_t recNum, const LegacyKeyRef* keys, int count);
int dextend(CFILE& file, int nodes);
uint32_t cgetcnt(const CFILE& file);
int csetcnt(CFILE& file, uint32_t count);

// Packing: the fields of the data list (addresses are places in image) into out; the packed length, or
// a value with bit 15 set on failure. putdrec unpacks length bytes into image; 0 on success.
int builddrec(CFILE* file, uint8_t* out, const std::vector<DataListItem>& list, const uint8_t* image,
              int imageSize, int outSize);
int putdrec(const uint8_t* in, const std::vector<DataListItem>& list, uint8_t* image, int imageSize,
            int length, int* consumed = nullptr);

// Nodes.
std::vector<uint8_t> node(int size);
// The node's numbers between the file's byte order and the machine's; false for a damaged node.
bool nodetonative(uint8_t* node, int byteOrder);
bool nodetointel(uint8_t* node, int byteOrder);
// The node's used length and the place of its first entry (both in machine order).
uint16_t NodeUsedLength(const uint8_t* node);

uint16_t LegacyLoad16(const uint8_t* p, int byteOrder);
uint32_t LegacyLoad32(const uint8_t* p, int byteOrder);
void LegacyStore16(uint8_t* p, uint16_t v, int byteOrder);
void LegacyStore32(uint8_t* p, uint32_t v, int byteOrder);

// Reads or writes all n bytes at the offset, going on after an interruption; false on a failure or an
// early end of the file.
bool preadAll(int fd, uint8_t* out, size_t n, off_t at);
bool pwriteAll(int fd, const uint8_t* in, size_t n, off_t at);

} // namespace convert
