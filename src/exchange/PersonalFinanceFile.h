#pragma once

// The personal-finance program's data file as the import reads it: the data fork (header, account
// directory, index header, account index, records, transfer index) and the lists of the resource fork
// (index and blocks of records, dictionary strings), plus the two settings of its preferences file.
// Every number is big-endian on disk. Nothing is trusted: each size, count and offset is checked against
// the bytes there are before it is used, and a read that does not fit answers false.

#include "core/base/DateType.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace exchange {

inline constexpr uint16_t kPFTooOld = 12261;    // this version and older are not read
inline constexpr uint16_t kPFOldLayout = 12262; // the older record layout
inline constexpr uint16_t kPFTooNew = 12265;    // this version and newer are not read
inline constexpr uint32_t kPFMaxResourceSize = 32u * 1024 * 1024;
inline constexpr uint16_t kPFNoRecord = 0xFFFF;

constexpr uint32_t PFType(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Big-endian reads inside a span; 0 past its end.
uint16_t PFGet16(std::span<const uint8_t> bytes, size_t at);
uint32_t PFGet32(std::span<const uint8_t> bytes, size_t at);
uint8_t PFGet8(std::span<const uint8_t> bytes, size_t at);
// The NUL-terminated text at `at`, at most `width` bytes, as UTF-8 else Mac Roman.
QString PFGetText(std::span<const uint8_t> bytes, size_t at, size_t width);
// The file's 4-byte date (year, month, day) as a day; the null date when it names no day.
DateType PFDate(uint32_t raw);

struct PFHeader {
    uint32_t modtime = 0;
    uint16_t signature = 0;
    uint16_t maxaccts = 0;
    uint32_t mainPwd = 0;
    uint16_t transcount = 0;
    uint32_t indexlocation = 0;
};

struct PFDirEntry {
    uint8_t type = 0xFF; // 0xFF: an empty slot
    uint8_t number = 0;
    uint16_t record = 0;
    bool empty() const { return type == 0xFF; }
};

struct PFIndexEntry {
    uint8_t type = 0;
    uint8_t number = 0;
    uint16_t first = 0;
    uint16_t count = 0;
};

struct PFSplit {
    uint16_t category = 0;
    uint16_t clas = 0;
    uint16_t memo = 0; // dictionary number
    int32_t amount = 0;
    bool blank() const { return category == 0 && clas == 0 && memo == 0 && amount == 0; }
};

// One record of the record area, its fields taken from either layout.
struct PFRecord {
    uint8_t type = 0; // 1 register transaction, 3 split continuation, 4 account record
    uint16_t serial = 0;
    uint16_t next = kPFNoRecord;
    // Register transactions.
    uint8_t flags = 0;
    int32_t checkNum = 0;
    std::array<PFSplit, 2> splits{}; // the first two splits (the first's amount is the split amount)
    DateType date;
    int32_t amount = 0;
    uint8_t acctType = 0;
    uint8_t acctNum = 0;
    std::array<uint16_t, 5> addr{};
    QString checkText; // 8 characters (5 in the older layout)
    QString payee;
    QString memo;
    int32_t buySell = 0, xferAmt = 0, incAmt = 0;
    uint16_t xferCat = 0, xferClass = 0, incCat = 0, incClass = 0;
    uint16_t security = 0;
    uint8_t action = 0;
    QString invMemo;
    uint8_t tag = 0;
    // Account records.
    QString name;
    int32_t nextHand = 0, nextPrint = 0;
    uint16_t descNum = 0;
    uint16_t category = 0;
    // Split continuations.
    std::array<PFSplit, 11> more{};

    bool isSplit() const { return flags & 0x20; }
    bool cashAction() const { return action >= 31 && action <= 37; }
    bool isMoney() const { return acctType <= 4 || cashAction(); }
    uint16_t key() const { return uint16_t(acctType << 8 | acctNum); }
    // The category the record moves money to: a money record's first split, an investment record's
    // transfer category.
    uint16_t otherCategory() const { return isMoney() ? splits[0].category : xferCat; }
};

struct PFXEntry {
    uint8_t flags = 0;
    int32_t checkNum = 0;
    uint16_t category = 0, clas = 0;
    uint8_t action = 0;
    DateType date;
    int32_t amount = 0;
    uint16_t record = 0;
};

// The resources of a resource fork, copied out of the map so nothing stays open.
class PFResources {
public:
    // Reads the fork of the file (its AppleDouble companion or a bare resource file); false when it has
    // none or it is not a resource fork.
    bool load(const QString& path);
    // The same from the fork's bytes.
    bool loadBytes(std::vector<uint8_t> forkBytes);
    bool empty() const { return res_.empty(); }
    const std::vector<uint8_t>* find(uint32_t type, int16_t id) const;
    int count(uint32_t type) const;
    // Whether every resource has a size the import accepts (above 0, at most 32 MiB).
    bool sizesAcceptable() const;

private:
    bool copyCurrentMap();
    // Copies the map of the just opened file ref (none when ref is not above 0), closes it and makes
    // before current again.
    bool takeOpened(int16_t before, int16_t ref);
    std::map<std::pair<uint32_t, int16_t>, std::vector<uint8_t>> res_;
};

// The lists of the resource fork.
class PFLists {
public:
    PFLists(const PFResources& res, bool olderLayout) : res_(res), older_(olderLayout) {}
    // The record numbers of a list's index; none when it has no index resource.
    std::optional<std::vector<uint16_t>> index(uint32_t type) const;
    // The record of that number (its bytes, from its length field on); empty when it cannot be found.
    std::span<const uint8_t> record(uint32_t type, uint16_t number) const;
    // The dictionary string of a number (at most 53 characters); empty for 0 or one not there.
    QString dictString(uint16_t number) const;
    // Whether 'DHDR' 128 is there and says what it must.
    bool headerResourceOk() const;
    static int recordsPerBlock(uint32_t type);

private:
    // Walks a block for record `number`: at position `k` when k >= 0, else anywhere in it.
    std::span<const uint8_t> walk(uint32_t type, const std::vector<uint8_t>& block, uint16_t number,
                                  int k) const;
    size_t recordLength(uint32_t type, std::span<const uint8_t> at) const;
    const PFResources& res_;
    bool older_;
};

// The error handler's location code of a failed read of the data file.
inline constexpr int16_t kPFReadFailed = 123;

// The data fork, read whole.
class PFDataFile {
public:
    explicit PFDataFile(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 size() const { return bytes_.size(); }
    // Reads the header; false when the fork is shorter than it.
    bool readHeader(PFHeader& header);
    const PFHeader& header() const { return header_; }
    bool olderLayout() const { return header_.signature == kPFOldLayout; }
    size_t recordSize() const { return olderLayout() ? 360 : 320; }
    size_t entrySize() const { return olderLayout() ? 30 : 32; }
    size_t recordBase() const { return size_t(header_.maxaccts) * 12 + (olderLayout() ? 238 : 240); }
    // Whether the account slots, the records and the transfer index all lie inside the fork.
    bool sizesFit() const;
    // 0 when the index header is right; else the warning: 263 its marker, 280 its stamp; -1 when it
    // cannot be read.
    int indexHeaderProblem() const;
    bool readDirectory(std::vector<PFDirEntry>& out) const;
    bool readAccountIndex(std::vector<PFIndexEntry>& out) const;
    bool readRecord(uint32_t n, PFRecord& out) const;
    // The transfer-index entries of one account; false when they do not lie inside the fork.
    bool readTransferEntries(const PFIndexEntry& account, std::vector<PFXEntry>& out) const;
    // The two check counters of an account record as the check-counter step reads them.
    bool readCheckCounters(uint32_t n, int32_t& nextHand, int32_t& nextPrint) const;

private:
    std::span<const uint8_t> span(size_t at, size_t length) const;
    void readTransaction(std::span<const uint8_t> r, PFRecord& out) const;
    void readAccount(std::span<const uint8_t> r, PFRecord& out) const;
    QByteArray bytes_;
    PFHeader header_;
};

// The settings of the product's preferences file that the import carries over.
struct PFPreferences {
    std::vector<uint8_t> gopt; // 'GOPT' 128, at most 34 bytes
    std::optional<uint8_t> grop0;
};
// The preferences file under the two names, in the folder; none when neither is there.
std::optional<PFPreferences> PFReadPreferences(const QString& folder);
inline constexpr const char* kPFPreferencesNames[] = {"Coinstead 2006 Preferences",
                                                      "Coinstead 2005 Preferences"};

// The data file of a chosen item: "Contents/Data File" of a package, else the item itself.
QString PFDataFilePath(const QString& chosen);

} // namespace exchange
