/*
 * Opens, creates, checks and upgrades indexed record files, mostly through one handle that lives
 * as long as the program. PDataFile makes that handle on first use and gives it the key orders,
 * which outlast closing and reopening a file. Checking a header uses a handle of its own, so the
 * open file is left alone. An upgrade has a fixed order: the closed file's header is laid out
 * anew, the file is opened, its line indexes are renumbered on disk, and version 43 is stored
 * last. While this runs, the header carries the state mark 'U', which the header check refuses.
 */
#include "convert/legacy/LegacyFileAccess.h"

#include "convert/legacy/LegacyLibrary.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/FileGlue.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/values/BalType.h"
#include "dict/DataDictTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace convert {

namespace {

constexpr int16_t kWarnings = 2000;
enum : int16_t {
    kErrSetFile = 23,
    kErrCreate = 103,
    kErrAddRoot = 104,
    kErrFlush = 260,
    kErrMove = 330,
};

// A local static is built at the first call, whatever the start-up order of other globals. The
// slot stays empty until InitDiskIO fills it.
std::unique_ptr<CFILE>& handleSlot() {
    static std::unique_ptr<CFILE> handle;
    return handle;
}

// The handle keeps the raw pointer it gets at creation, so this memory has to outlive the call of
// CINewFile that fills it.
std::vector<uint8_t>& creationBuffer() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

FreeSpaceFunction& freeSpaceFunction() {
    static FreeSpaceFunction function;
    return function;
}

int64_t freeSpace(const QString& path) {
    if (const auto& f = freeSpaceFunction())
        return f(path);
    const uint64_t free = GlueDiskFreeSpace(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    // A size above INT64_MAX would turn negative in the cast and look like a full disk, so it is
    // capped first.
    return int64_t(std::min<uint64_t>(free, uint64_t(INT64_MAX)));
}

char modeLetter(int mode) {
    return mode < 2 ? 'E' : 'S';
}

// A warning of the string list with its parameters; nothing when the list lacks the text.
void warnWith(int16_t index, const QString& first, const QString& second) {
    QString text = GetIndNSString(kWarnings, uint16_t(index));
    if (text.isEmpty())
        return;
    text.replace(QLatin1String("%1"), first).replace(QLatin1String("%2"), second);
    WarnMsg(text);
}

void warn(int16_t index, bool silent) {
    if (!silent)
        WarnMsg(kWarnings, index);
}

int32_t swap32(int32_t v) {
    return int32_t(qbswap(uint32_t(v)));
}

void swapHeader(FileHeaderInfo* h) {
    h->dataVersion = swap32(h->dataVersion);
    h->signature = swap32(h->signature);
    h->majorVersion = swap32(h->majorVersion);
    h->releaseNumber = swap32(h->releaseNumber);
    h->flavorNumber = swap32(h->flavorNumber);
}

// Both orders are accepted because UpdateSetVersion leaves the signature unswapped in a big-endian
// file, while swapHeader turns it along with the other fields.
bool signatureKnown(int32_t signature) {
    return signature == kLegacySignature || signature == swap32(kLegacySignature);
}

// Reads the custom record of the header-open file into header; false (warning 402) when it is unusable.
bool readHeaderRecord(CFILE& file, FileHeaderInfo* header, bool silent) {
    // The zeros matter for short records: with 4 bytes read, just the version is set and the other
    // four fields stay 0.
    uint8_t raw[kLegacyCustomMax] = {};
    const int length = cgetcust(file, raw, sizeof raw);
    if (length < 0) {
        warn(402, silent);
        return false;
    }
    std::memcpy(header, raw, sizeof *header);
    // These short records are swapped by the byte order of the file alone, with no check of the
    // signature.
    if (length == 4 || length == 8) {
        if (CIndexFileByteOrder(file) != 1)
            swapHeader(header);
    } else if (length == 20) {
        // A version is expected to fit in 16 bits, so a larger value shows the other byte order:
        // 43 stored big-endian reads here as 0x2B000000, which is 721420288, and the swap makes it
        // 43 again.
        const bool swapped = header->signature != kLegacySignature || uint32_t(header->dataVersion) > 65535;
        if (swapped)
            swapHeader(header);
        // The signature may have been reversed while the version was already in machine order. The
        // swap above then turned 43 into 0x2B000000, which is not below 32768, and swapping once
        // more restores 43.
        if (swapped && uint32_t(header->dataVersion) >= 32768)
            swapHeader(header);
        if (!signatureKnown(header->signature)) {
            warn(402, silent);
            return false;
        }
    } else {
        warn(402, silent);
        return false;
    }
    header->signature = kLegacySignature;
    return true;
}

// The state mark: C, R, S and U refuse the file with their warnings.
bool stateMarkAllows(const CFILE& file, bool silent) {
    switch (GetDBHeaderFlag(file, kLegacyStateMarkOffset)) {
    case 'C':
        warn(296, silent);
        return false;
    case 'R':
        warn(294, silent);
        return false;
    case 'S':
        warn(297, silent);
        return false;
    case 'U':
        warn(319, silent);
        return false;
    default:
        return true;
    }
}

// Writes the changes out, closes and opens the file again, so that raw node writes are read back.
int flushCachedNodes(CFILE& file, int32_t version) {
    // Closing clears the handle's path and buffer, so both are taken out before it.
    const std::string path = file.path;
    uint8_t* buffer = file.buffer;
    // Closing writes the image out only when the handle is dirty. A clean handle writes nothing,
    // and so raw writes made to the file since the last flush survive this step.
    if (const int rc = mclose(file); rc != kCiFound) {
        TF_ERROR(kErrFlush, rc, 1);
        return rc;
    }
    return CIdbopen(file, QString::fromStdString(path), buffer, kLegacyMaxRecord, 0, 2,
                    GetIndexList(version));
}

struct IndexMove {
    int from;
    int to;
};

// Renumbers the entries of every node of the moved indexes; false when a node is damaged or cannot be
// read or written.
bool moveNodeEntries(CFILE& file, const std::vector<IndexMove>& moves, uint32_t nodeCount) {
    // The nodes are patched in the file itself and not in the handle's image, so the caller has to
    // reopen the file before it uses the entries.
    uint16_t nodeSize = 0;
    uint32_t first = 0;
    GetCIndexConstants(file, &nodeSize, &first);
    const int order = CIndexFileByteOrder(file);
    TFWorking& working = TFWorking::sharedInstance();
    working.doWorkingWithTotalIn(qint64(nodeCount), 0,
                                 AppServices::localizedString(QStringLiteral("WS_LOWUPDATE")));
    std::vector<uint8_t> n = node(nodeSize);
    bool ok = true;
    for (uint32_t k = 0; ok && k < nodeCount; ++k) {
        const off_t at = off_t(first) + off_t(k) * nodeSize;
        if (!preadAll(file.fd, n.data(), nodeSize, at) || !nodetonative(n.data(), order)) {
            ok = false;
            break;
        }
        bool changed = false;
        if (n[kNodeKind] == kNodeEntry) {
            const int used = std::min<int>(NodeUsedLength(n.data()), nodeSize);
            int e = kNodeEntries;
            // The first byte of an entry is its length less one and the next byte is its index
            // number. A length byte of 18 therefore moves e on by 19, to the next entry.
            for (; ok && e + 1 < used; e += n[size_t(e)] + 1) {
                for (const IndexMove& m : moves) {
                    if (n[size_t(e) + 1] == m.from) {
                        n[size_t(e) + 1] = uint8_t(m.to);
                        changed = true;
                        // One move per entry: without the break, a number just written could match
                        // the source of a later move.
                        break;
                    }
                }
            }
            // The entries must end exactly at the used length.
            if (e != used)
                ok = false;
        }
        if (ok && changed && (!nodetointel(n.data(), order) || !pwriteAll(file.fd, n.data(), nodeSize, at)))
            ok = false;
        working.percentWithInc(1, QString());
    }
    working.endWorking();
    return ok;
}

bool moveIndexData(CFILE& file, int32_t version, const std::vector<IndexMove>& moves) {
    // The flush comes first so that changes still held in the handle, such as a new root, are in
    // the file before its bytes are edited directly. The mark is then set through the reopened
    // handle.
    if (flushCachedNodes(file, version) != kCiFound || !SetDBHeaderFlag(file, kLegacyStateMarkOffset, 'U'))
        return false;
    uint8_t header[kLegacyHeaderSize];
    if (!preadAll(file.fd, header, sizeof header, 0))
        return false;
    // The count is read as little-endian and turned round when the byte order field, read the same
    // way, is not 1.
    uint32_t nodeCount = qFromLittleEndian<uint32_t>(header + kHdrNodeCount);
    if (qFromLittleEndian<uint32_t>(header + kHdrByteOrder) != 1)
        nodeCount = qbswap(nodeCount);
    for (const IndexMove& m : moves) {
        // Key type and root travel together. For the move from 16 to 46, slot 46 takes both bytes
        // of slot 16, and slot 16 becomes 0 in both tables.
        for (int table : {kHdrKeyTypes, kHdrRoots}) {
            header[table + m.to] = header[table + m.from];
            header[table + m.from] = 0;
        }
        file.keyTypeTable[size_t(m.to)] = file.keyTypeTable[size_t(m.from)];
        file.rootTable[size_t(m.to)] = file.rootTable[size_t(m.from)];
        file.keyTypeTable[size_t(m.from)] = file.rootTable[size_t(m.from)] = 0;
    }
    qToLittleEndian<uint32_t>(kLegacyNodeSize, header + kHdrNodeSize);
    if (!pwriteAll(file.fd, header, sizeof header, 0))
        return false;
    // Never past the nodes the file holds.
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 ||
        uint64_t(nodeCount) * kLegacyNodeSize + kLegacyFirstNodeOffset > uint64_t(st.st_size))
        return false;
    if (!moveNodeEntries(file, moves, nodeCount))
        return false;
    // The handle is clean here, so closing it does not overwrite the patched nodes, and opening it
    // again files the entries under their new numbers.
    return flushCachedNodes(file, version) == kCiFound;
}

// The program's orders of amount, time and document-number keys (six-byte keys in machine order).
void installComparisons(CFILE& file) {
    SetBalCompare(file, [](const void* a, const void* b) {
        // An amount key is two bytes of flags followed by four bytes of magnitude. The parts are
        // copied out because key bytes have no promised alignment.
        auto amount = [](const void* p) {
            uint16_t flags = 0;
            uint32_t magnitude = 0;
            std::memcpy(&flags, p, 2);
            std::memcpy(&magnitude, static_cast<const char*>(p) + 2, 4);
            BalType v;
            v.SetRaw(flags, magnitude);
            return v;
        };
        return BalCompare(amount(a), amount(b));
    });
    SetTimeType70Compare(file, [](const void* a, const void* b) {
        // A time key has the parts the other way round: four bytes of seconds, then two bytes of
        // flags.
        auto time = [](const void* p) {
            TimeType70 t;
            std::memcpy(&t.seconds, p, 4);
            std::memcpy(&t.flags, static_cast<const char*>(p) + 4, 2);
            return t;
        };
        return TimeType70::Compare(time(a), time(b));
    });
    // Document numbers: all digits by their value, before any other text; other texts byte by byte.
    SetDocCompare(file, [](const void* a, const void* b) {
        // By these rules "9" comes before "10", and "10" before "A1". "007" and "7" compare as
        // equal, which leaves their order to the record number in LegacyEntryOrder.
        const QByteArray x(static_cast<const char*>(a)), y(static_cast<const char*>(b));
        bool xNum = false, yNum = false;
        const qulonglong xv = x.toULongLong(&xNum), yv = y.toULongLong(&yNum);
        if (xNum && yNum)
            return xv < yv ? -1 : xv > yv ? 1 : 0;
        if (xNum != yNum)
            return xNum ? -1 : 1;
        return x < y ? -1 : x > y ? 1 : 0;
    });
}

void closeSilently(CFILE& file) {
    if (file.isOpen())
        cidclose(file);
}

} // namespace

void InitDiskIO() {
    if (!handleSlot()) {
        handleSlot() = std::make_unique<CFILE>();
        if (cipspsize(kCFileSize) != 0)
            TF_ERROR(kErrCreate, kCFileSize, 1);
        cibufnum(500, *handleSlot());
        installComparisons(*handleSlot());
    }
}

void InstallKeyComparisons(CFILE& file) {
    installComparisons(file);
}

CFILE& PDataFile() {
    InitDiskIO();
    return *handleSlot();
}

int CIndexFileByteOrder(const CFILE& file) {
    return file.byteOrder == 1 ? 1 : 2;
}

LegacyIndexList GetIndexList(int32_t version) {
    // The cast keeps the low 16 bits, so 65579 is looked up as 43. A version in no range, such as
    // 27 or 44, gives a null list, which TFdbopen and dbcreate refuse with kCiBadCall.
    const int16_t v = int16_t(version);
    if (v == 0 || v == 43)
        return IndexListVer43;
    if (v >= 28 && v <= 42)
        return IndexListVer39;
    if (v >= 333 && v <= 392)
        return IndexList332;
    if (v >= 393 && v <= 394)
        return IndexList393;
    if (v >= 395 && v <= 399)
        return IndexList395;
    if (v >= 400 && v <= 402)
        return IndexList400;
    if (v >= 403 && v <= 454)
        return IndexList403;
    if (v >= 455 && v <= 461)
        return IndexList455;
    if (v >= 462 && v <= 463)
        return IndexList462;
    // This has to come before the open-ended test below, which would also match 32001.
    if (v == 32001)
        return IndexList32001;
    if (v >= 464)
        return IndexList463;
    return nullptr;
}

int CI_bopen(CFILE& file, const QString& path, int mode, int flag) {
    return _bopen(file, QFile::encodeName(path).constData(), modeLetter(mode), flag);
}

int CIdbcreate(CFILE& file, const QString& path, uint8_t* buffer, int size, int mode, int flag,
               LegacyIndexList list) {
    return dbcreate(file, QFile::encodeName(path).constData(), buffer, size, modeLetter(mode), flag, list);
}

int CIdbopen(CFILE& file, const QString& path, uint8_t* buffer, int size, int mode, int flag,
             LegacyIndexList list) {
    return TFdbopen(file, QFile::encodeName(path).constData(), buffer, size, modeLetter(mode), flag, list);
}

bool SetCIFileHeaderFlag(int descriptor, int64_t offset, uint8_t value) {
    // pwrite leaves the descriptor's position where it was.
    return descriptor >= 0 && pwriteAll(descriptor, &value, 1, off_t(offset)) && ::fsync(descriptor) == 0;
}

int GetDBHeaderFlag(const CFILE& file, int64_t offset) {
    uint8_t value = 0;
    if (!file.isOpen() || !preadAll(file.fd, &value, 1, off_t(offset)))
        return -1;
    return value;
}

bool SetDBHeaderFlag(CFILE& file, int64_t offset, uint8_t value) {
    // The image is kept in step with the file, although flush leaves the mark out of what it
    // writes; the mark reaches the file through the direct write below.
    if (offset >= 0 && size_t(offset) < file.image.size())
        file.image[size_t(offset)] = value;
    return SetCIFileHeaderFlag(file.fd, offset, value);
}

bool UpdateGetHeaderInfo(const QString& path, FileHeaderInfo* header, bool silent) {
    *header = FileHeaderInfo{};
    CFILE file;
    const int rc = CI_bopen(file, path, 1, 1);
    if (rc != kCiFound) {
        if (!silent && (rc == kCiNotHeader || rc == kCiNone))
            warnWith(rc == kCiNotHeader ? 684 : 293, path, QString::number(rc));
        return false;
    }
    // The state mark is read through the open descriptor, so it is tested before closing. It is
    // not looked at when the header record has already been refused, which keeps the user to one
    // warning.
    const bool ok = readHeaderRecord(file, header, silent) && stateMarkAllows(file, silent);
    mclose(file);
    return ok;
}

int versionIfCindex(const QString& path, bool silent) {
    FileHeaderInfo header;
    if (!UpdateGetHeaderInfo(path, &header, silent))
        return 0;
    return header.dataVersion & 0xFFFF;
}

// This changes the handle alone; the record reaches the file with the next flush or close.
bool UpdateSetVersion(int32_t version, int32_t major, int32_t release, int32_t flavor) {
    CFILE& file = PDataFile();
    FileHeaderInfo header{version, kLegacySignature, major, release, flavor};
    // The signature's bytes read "PELO" in the file in either order.
    if (CIndexFileByteOrder(file) != 1) {
        swapHeader(&header);
        header.signature = kLegacySignature;
    }
    return csetcust(file, &header, sizeof header) == kCiFound;
}

bool MaybeUpdateCIndexFileHeader(const QString& path, int32_t version) {
    if (version >= 43)
        return true;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    uint8_t old[kLegacyOldHeaderSize];
    // The mark is synced to disk before the header is touched, so a stop between the two steps
    // leaves a file that shows an unfinished rewrite.
    bool ok = SetCIFileHeaderFlag(fd, kLegacyStateMarkOffset, kStateMarkUpgrading) &&
              preadAll(fd, old, sizeof old, 0);
    if (ok) {
        uint8_t fresh[kLegacyHeaderSize] = {};
        // Blocks of the old header move to their new places and the gaps stay zero: bytes 214 to
        // 239 go to 244, 240 to 259 to 300, 260 to 339 to 350, and 340 to 347 to 550. Old byte
        // 262, for example, lands at 352.
        std::memcpy(fresh, old, 214);
        std::memcpy(fresh + 244, old + 214, 26);
        std::memcpy(fresh + 300, old + 240, 20);
        std::memcpy(fresh + 350, old + 260, 80);
        std::memcpy(fresh + 550, old + 340, 8);
        fresh[242] = fresh[212];
        fresh[212] = 0;
        ok = pwriteAll(fd, fresh, sizeof fresh, 0) && ::fsync(fd) == 0;
    }
    ::close(fd);
    return ok;
}

bool UpdateIndexes(const QString& path, int32_t version) {
    (void)path;
    if (version >= 43)
        return true;
    CFILE& file = PDataFile();
    // Files below version 40 also get index 15 with root 13. The new root waits in the handle
    // until the flush at the start of moveIndexData writes it.
    if (version < 40) {
        if (!SetDBHeaderFlag(file, kLegacyStateMarkOffset, kStateMarkUpgrading))
            return false;
        if (const int rc = addroot(file, 15, 13); rc != kCiFound) {
            TF_ERROR(kErrAddRoot, rc, 1);
            return false;
        }
    } else if (!SetDBHeaderFlag(file, kLegacyStateMarkOffset, kStateMarkUpgrading)) {
        return false;
    }
    // Moving the line indexes from 16 to 20 up to 46 to 50 frees number 16, which then gets root
    // 14 below. After a failure the mark set above stays in the file.
    if (!moveIndexData(file, version, {{16, 46}, {17, 47}, {18, 48}, {19, 49}, {20, 50}})) {
        TF_ERROR(kErrMove, 0, 1);
        return false;
    }
    if (const int rc = addroot(file, 16, 14); rc != kCiFound) {
        TF_ERROR(kErrAddRoot, rc, 1);
        return false;
    }
    if (const int rc = flushCachedNodes(file, version); rc != kCiFound) {
        TF_ERROR(kErrMove, rc, 1);
        return false;
    }
    // The copy is whole again: the mark of a rewrite in progress goes.
    return SetDBHeaderFlag(file, kLegacyStateMarkOffset, 0);
}

bool UpgradeLegacyFileCopy(const QString& copy, int32_t version) {
    if (version >= 43)
        return true;
    // The handle holds a pointer into this buffer while the file is open, so the file is closed
    // before the function returns.
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    if (!MaybeUpdateCIndexFileHeader(copy, version) ||
        !CIOpenDataFile(copy, buffer.data(), int(buffer.size()), version))
        return false;
    const bool ok = UpdateSetVersion(43, 0, 0, 0);
    CICloseDataFile();
    return ok;
}

bool CIOpenDataFile(const QString& path, uint8_t* buffer, int size, int32_t version) {
    CFILE& file = PDataFile();
    const int rc = CIdbopen(file, path, buffer, size, 0, 2, GetIndexList(version));
    if (rc != kCiFound) {
        warnWith(rc == kCiNotRecordFile ? 292 : 293, QFileInfo(path).fileName(), QString::number(rc));
        return false;
    }
    if (version != 0 && version != 43 && !UpdateIndexes(path, version)) {
        closeSilently(file);
        return false;
    }
    // This works after the renumbering only: in the old list 19 is the text index, while the
    // version 43 list gives 19 a short key, so an entry still filed there would make the switch
    // fail.
    if (cchgndx(file, IndexListVer43) != kCiFound) {
        closeSilently(file);
        return false;
    }
    if (const int set = csetfile(file, 4); set != kCiFound) {
        TF_ERROR(kErrSetFile, set, 1);
        closeSilently(file);
        return false;
    }
    file.afterOpen = 1;
    return true;
}

bool CINewFile(const QString& path, int flag, int32_t version, int32_t major, int32_t release,
               int32_t flavor) {
    // A failed removal is just logged here, as dbcreate opens with O_EXCL and refuses a path that
    // still exists.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        ConsoleLog(
            QStringLiteral("The old file %1 could not be removed before a new one was made.").arg(path));
    if (freeSpace(path) <= 19999) {
        WarnMsg(kWarnings, 234);
        return false;
    }
    CFILE& file = PDataFile();
    SetCIndexNodeSize(kLegacyNodeSize, file);
    creationBuffer().assign(kLegacyMaxRecord, 0);
    if (const int rc =
            CIdbcreate(file, path, creationBuffer().data(), kLegacyMaxRecord, 0, flag, GetIndexList(version));
        rc != kCiFound) {
        TF_ERROR(kErrCreate, rc, 1);
        return false;
    }
    bool ok = true;
    TFWorking& working = TFWorking::sharedInstance();
    working.doWorkingWithTotalIn(int(std::size(CI_IndexToRoot)) + 4, 0, QString());
    for (int index = 0; index < 34; ++index) {
        // A zero in the table means that the index has no root, as for 10 and 12. Two indexes may
        // share one: 11 and 25 both have root 12.
        if (CI_IndexToRoot[index] == 0)
            continue;
        if (const int rc = addroot(file, index, CI_IndexToRoot[index]); rc != kCiFound) {
            TF_ERROR(kErrAddRoot, rc, 1);
            ok = false;
        }
        working.percentWithInc(1, QString());
    }
    // The call stands to the left of && in these three lines so that it runs even after an earlier
    // failure; the file has to be closed in either case.
    ok = UpdateSetVersion(version, major, release, flavor) && ok;
    ok = SetDBHeaderFlag(file, kLegacyStateMarkOffset, 0) && ok;
    ok = cidclose(file) == kCiFound && ok;
    working.percentWithInc(4, QString());
    working.endWorking();
    return ok;
}

void CICloseDataFile() {
    CFILE& file = PDataFile();
    if (!file.isOpen())
        return;
    // When this flush succeeds, the close below finds nothing left to write; when it fails, the
    // handle is still dirty and the close tries again.
    endwrit(file);
    cidclose(file);
}

FreeSpaceFunction SetLegacyFreeSpaceFunction(FreeSpaceFunction function) {
    FreeSpaceFunction old = std::move(freeSpaceFunction());
    freeSpaceFunction() = std::move(function);
    return old;
}

} // namespace convert
