// Older record files: the index lists, the header check and its state marks, creation, the upgrade of the
// oldest files, and hostile files.

#include "support/LegacyFileBuilder.h"

#include "convert/conversion/FileClassification.h"
#include "core/base/AlertService.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace convert;
using legacytest::fileBytes;
using legacytest::LegacyFileBuilder;
using legacytest::RawRecord;
using legacytest::writeBytes;

// Builds a record for an index with a numeric key. The text member keeps its default, and textRec
// fills it in for text indexes.
RawRecord rec(int16_t index, int32_t key, uint32_t recNum, const std::string& data) {
    RawRecord r;
    r.index = index;
    r.key = key;
    r.recNum = recNum;
    r.bytes.assign(data.begin(), data.end());
    return r;
}

// The numeric key is passed as 0 because a text index is addressed by its string. The empty string
// is a real key too, used for index 49 here and for index 19 in the oldest files.
RawRecord textRec(int16_t index, const std::string& text, uint32_t recNum, const std::string& data) {
    RawRecord r = rec(index, 0, recNum, data);
    r.text = text;
    return r;
}

// Each test gets its own temporary folder and a scripted presenter that collects alerts in a list,
// so a test can check both which warnings appeared and that none did.
class LegacyFile : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with paths in a
    // folder that could not be made.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        InitDiskIO();
    }
    // The data file and the free space function are shared by the whole process and outlive the
    // fixture. Without this reset an open file or a faked disk size would carry over into the next
    // test.
    void TearDown() override {
        PDataFile().Clear();
        SetLegacyFreeSpaceFunction(nullptr);
    }
    // Joins both parts of alert k, so a test need not know which part holds the wording. An index
    // past the end gives an empty string rather than a crash.
    QString text(int k) const {
        return alerts.shown.value(k).message + alerts.shown.value(k).informativeText;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes the standard version 469 file; order 1 is little-endian and order 2 big-endian. Two
    // records share key 2 on index 1 and differ only in record number, 10 and 11, and the third
    // sits under the empty text key of index 49. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString make469(int order, const char* name = "a.tfw") {
        const QString p = path(name);
        LegacyFileBuilder b(p, 469, order);
        b.setWriter(15, 7, 101);
        EXPECT_TRUE(b.write({rec(1, 2, 10, "account ten"), rec(1, 2, 11, "account eleven"),
                             textRec(49, "", 500, "line 500")}));
        return p;
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Must stay declared after alerts: members are destroyed in reverse order, so this one goes
    // first, while the presenter it points to still exists.
    ScopedAlertPresenter scoped{&alerts};
};

// Takes the first and last version of the ranges, where an off-by-one would show. For example, 42
// still uses IndexListVer39 while 43 has its own list, and 44 and 332 have none. Version 0 gets
// the list of 43, and 32001 is a single exception: 32002 is back on IndexList463.
TEST_F(LegacyFile, IndexListOfEveryVersionEdge) {
    const struct {
        int version;
        LegacyIndexList list;
    } cases[] = {{0, IndexListVer43},  {27, nullptr},           {28, IndexListVer39},  {42, IndexListVer39},
                 {43, IndexListVer43}, {332, nullptr},          {333, IndexList332},   {392, IndexList332},
                 {393, IndexList393},  {394, IndexList393},     {395, IndexList395},   {399, IndexList395},
                 {400, IndexList400},  {402, IndexList400},     {403, IndexList403},   {454, IndexList403},
                 {455, IndexList455},  {461, IndexList455},     {462, IndexList462},   {463, IndexList462},
                 {464, IndexList463},  {32001, IndexList32001}, {32002, IndexList463}, {44, nullptr},
                 {-1, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(GetIndexList(c.version), c.list) << c.version;
}

TEST_F(LegacyFile, IndexListsGiveTheKeysTheConversionsAddress) {
    const struct {
        int index;
        int type;
    } keys[] = {{1, kKeyShortAlt},  {2, kKeyShort},  {3, kKeyShortAlt},  {4, kKeyShortAlt},
                {6, kKeyShortAlt},  {7, kKeyLong},   {8, kKeyShortAlt},  {9, kKeyLong},
                {10, kKeyShortAlt}, {11, kKeyShort}, {12, kKeyShortAlt}, {13, kKeyShortAlt},
                {14, kKeyLong},     {25, kKeyLong},  {33, kKeyShortAlt}, {49, kKeyText}};
    // IndexListVer39 is left out of this loop because its transaction-line indexes have other
    // numbers; it is compared separately below.
    for (LegacyIndexList list : {IndexListVer43, IndexList332, IndexList393, IndexList395, IndexList400,
                                 IndexList403, IndexList455, IndexList462, IndexList463, IndexList32001}) {
        for (const auto& k : keys)
            EXPECT_EQ(IndexListKeyType(list, k.index), k.type) << k.index;
        // An index that a list does not hold gives -1, which differs from a key type.
        EXPECT_EQ(IndexListKeyType(list, 51), -1);
    }
    // The oldest files keep the transaction-line indexes at 16 to 20, the empty text key at 19.
    EXPECT_EQ(IndexListKeyType(IndexListVer39, 19), kKeyText);
    EXPECT_EQ(IndexListKeyType(IndexListVer39, 49), -1);
    for (int i = 0; i <= 15; ++i)
        EXPECT_EQ(IndexListKeyType(IndexListVer39, i), IndexListKeyType(IndexListVer43, i)) << i;
    // The offset of 30 is the move made by the upgrade: 16 becomes 46, 19 becomes 49 and 20
    // becomes 50. The key types must agree, since the records are looked up under the new numbers
    // afterwards.
    for (int i = 16; i <= 20; ++i)
        EXPECT_EQ(IndexListKeyType(IndexListVer39, i), IndexListKeyType(IndexListVer43, i + 30)) << i;
}

TEST_F(LegacyFile, StateMarksAcceptOrRefuseWithTheirWarnings) {
    const QString p = make469(1);
    const struct {
        uint8_t mark;
        bool usable;
        const char* says;
    } cases[] = {{0, true, nullptr},       {'X', true, nullptr},    {'U', false, "middle of an upgrade"},
                 {'C', false, "condense"}, {'R', false, "rebuild"}, {'S', false, "in use"}};
    for (const auto& c : cases) {
        // The file is read again on each pass and only the mark byte is overwritten, so one case
        // leaves nothing behind for the next.
        QByteArray bytes = fileBytes(p);
        bytes[kLegacyStateMarkOffset] = char(c.mark);
        ASSERT_TRUE(writeBytes(p, bytes));
        // Emptied for each case so that text(0) is the warning of this mark and not of an earlier
        // one.
        alerts.shown.clear();
        FileHeaderInfo header;
        EXPECT_EQ(UpdateGetHeaderInfo(p, &header), c.usable) << c.mark;
        if (c.says == nullptr) {
            EXPECT_TRUE(alerts.shown.isEmpty());
            EXPECT_EQ(header.dataVersion, 469);
        } else {
            ASSERT_EQ(alerts.shown.size(), 1) << c.mark;
            EXPECT_TRUE(text(0).contains(QString::fromLatin1(c.says))) << text(0).toStdString();
        }
        // The classifier asks silently.
        alerts.shown.clear();
        // A refused file is reported as version 0, the same answer as for a file that is not a
        // record file at all.
        EXPECT_EQ(versionIfCindex(p, true), c.usable ? 469 : 0);
        EXPECT_TRUE(alerts.shown.isEmpty());
    }
}

TEST_F(LegacyFile, BigEndianHeaderRecordIsRecognisedAndSwappedOnce) {
    // Both files hold the same numbers and must give the same header. 469 is 0x1D5, stored as D5
    // 01 00 00 in the first file and 00 00 01 D5 in the second; swapping the second one twice
    // would bring back the wrong value.
    for (int order : {1, 2}) {
        const QString p = make469(order, order == 1 ? "le.tfw" : "be.tfw");
        FileHeaderInfo header;
        ASSERT_TRUE(UpdateGetHeaderInfo(p, &header)) << order;
        EXPECT_EQ(header.dataVersion, 469);
        EXPECT_EQ(header.signature, kLegacySignature);
        EXPECT_EQ(header.majorVersion, 15);
        EXPECT_EQ(header.releaseNumber, 7);
        EXPECT_EQ(header.flavorNumber, 101);
        // "PELO" reads in this order in the file, whatever the order of the numbers around it.
        EXPECT_EQ(fileBytes(p).mid(kHdrCustom + 4, 4), QByteArray("PELO"));
    }
}

TEST_F(LegacyFile, GoldenHeaderBytesOfANewFile) {
    // Big-endian is chosen so that the dump shows the numbers with their digits in reading order:
    // 20 is 00000014, 469 is 000001d5 and 15 is 0000000f.
    const QString p = make469(2, "golden.tfw");
    QProcess xxd;
    // An outside tool prints the header, so the expected layout does not depend on the reading
    // code under test. It prints 16 bytes to a row, so a searched run of groups must lie within
    // one row.
    xxd.start(QStringLiteral("xxd"), {QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("-l"),
                                      QStringLiteral("64"), QStringLiteral("-g"), QStringLiteral("4"), p});
    // waitForFinished also returns false when the program cannot be started. The skip leaves the
    // test at once, so the byte checks further down are not made either.
    if (!xxd.waitForFinished() || xxd.exitCode() != 0)
        GTEST_SKIP() << "xxd is not available";
    const QString dump = QString::fromLatin1(xxd.readAllStandardOutput());
    // Signature, revision 1, byte order 1 (big-endian), header record of 20 bytes: 469, "PELO", 15, ...
    EXPECT_TRUE(dump.contains("54465246 00000001 00000001")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("00000014")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("000001d5 50454c4f 0000000f")) << dump.toStdString();
    const QByteArray bytes = fileBytes(p);
    EXPECT_EQ(bytes[kLegacyStateMarkOffset], 0);
    // The root table has one byte for each index, found by adding the index number to kHdrRoots.
    EXPECT_EQ(uint8_t(bytes[kHdrRoots + 15]), 13);
    EXPECT_EQ(uint8_t(bytes[kHdrRoots + 25]), 12);
    EXPECT_EQ(uint8_t(bytes[kHdrRoots + 10]), 0);
    // 0x400 is a node size of 1024. The length 4 must be given because the literal begins with a
    // zero byte, where a plain C string would end.
    EXPECT_EQ(bytes.mid(kHdrNodeSize, 4), QByteArray("\x00\x00\x04\x00", 4));
}

TEST_F(LegacyFile, HeaderRewriteMovesTheOldBytes) {
    const QString p = path("old.tfmd");
    QByteArray old(2048, '\0');
    // The pattern runs from 1 to 251 and is never zero, so a moved byte cannot be mistaken for a
    // cleared gap. The period of 251 also makes blocks at different offsets differ: offset 260
    // holds 260 % 251 + 1 = 10, which must turn up at 350.
    for (int i = 0; i < kLegacyOldHeaderSize; ++i)
        old[i] = char(i % 251 + 1);
    ASSERT_TRUE(writeBytes(p, old));
    ASSERT_TRUE(MaybeUpdateCIndexFileHeader(p, 39));
    const QByteArray fresh = fileBytes(p);
    EXPECT_EQ(fresh.left(212), old.left(212));
    EXPECT_EQ(fresh[212], 0);
    EXPECT_EQ(fresh[213], old[213]);
    EXPECT_EQ(fresh[242], old[212]); // 212 moves to 242
    EXPECT_EQ(fresh.mid(244, 26), old.mid(214, 26));
    EXPECT_EQ(fresh.mid(300, 20), old.mid(240, 20));
    EXPECT_EQ(fresh.mid(350, 80), old.mid(260, 80));
    EXPECT_EQ(fresh.mid(550, 8), old.mid(340, 8));
    // The gaps opened by the moves must be zero, with no remains of the old header: 214 to 241
    // here and 430 to 549 below.
    EXPECT_EQ(fresh.mid(214, 28), QByteArray(28, '\0'));
    EXPECT_EQ(fresh.mid(430, 120), QByteArray(120, '\0'));
    // The rewrite ends with the upgrade mark set. UpdateGetHeaderInfo refuses such a file, so a
    // copy whose upgrade stops halfway is not taken for a finished one.
    EXPECT_EQ(fresh[kLegacyStateMarkOffset], 'U');
    // Version 43 and later need nothing.
    EXPECT_TRUE(MaybeUpdateCIndexFileHeader(path("none.tfmd"), 43));
    // Neither path exists. Version 43 succeeds because the file is not needed, while version 39
    // has to rewrite it and fails.
    EXPECT_FALSE(MaybeUpdateCIndexFileHeader(path("none.tfmd"), 39));
}

// Version 39 gets root 13 on index 15, the move of 16-20 to 46-50 and root 14 on 16; version 41 only the
// move and the new root. Every record is then found under its new index.
TEST_F(LegacyFile, OldestFilesAreUpgradedOnTheirCopy) {
    for (int version : {39, 41}) {
        for (int order : {1, 2}) {
            const QString p = path("mac.tfmd");
            LegacyFileBuilder b(p, version, order);
            // The records go in under the old index numbers. The one on index 1 is not affected by
            // the move and shows that the other indexes stay as they were.
            ASSERT_TRUE(b.write({rec(1, 7, 3, "an account"), rec(16, 4, 20, "line by date"),
                                 textRec(19, "", 21, "line of all lines"), rec(20, 9, 22, "last index")}));
            EXPECT_EQ(versionIfCindex(p, false), version);
            ASSERT_TRUE(UpgradeLegacyFileCopy(p, version)) << version;
            const QByteArray bytes = fileBytes(p);
            EXPECT_EQ(uint8_t(bytes[kHdrRoots + 15]), version < 40 ? 13 : 0) << version;
            // Index 16 gets root 14 again although its old root has moved to 46, so both now name
            // the same root number.
            EXPECT_EQ(uint8_t(bytes[kHdrRoots + 16]), 14);
            EXPECT_EQ(uint8_t(bytes[kHdrRoots + 46]), 14); // the root 16 had
            EXPECT_EQ(uint8_t(bytes[kHdrRoots + 50]), 18);
            EXPECT_EQ(uint8_t(bytes[kHdrKeyTypes + 49]), kKeyText);
            // The finished upgrade clears the mark, without which the version check on the next
            // line would refuse the file.
            EXPECT_EQ(bytes[kLegacyStateMarkOffset], 0);
            EXPECT_EQ(versionIfCindex(p, false), 43);

            std::vector<uint8_t> buffer(kLegacyMaxRecord);
            ASSERT_TRUE(CIOpenDataFile(p, buffer.data(), int(buffer.size()), 43));
            CFILE& f = PDataFile();
            // Short keys are passed by address and must be int16_t variables; the text key is
            // passed as a C string.
            const int16_t four = 4, nine = 9;
            char data[64] = {};
            EXPECT_EQ(cfind(f, 46, &four, 20, data, sizeof data), kCiFound);
            EXPECT_EQ(std::string(data, f.lengthReturned), "line by date");
            EXPECT_EQ(cfind(f, 49, "", 21, data, sizeof data), kCiFound);
            EXPECT_EQ(cfind(f, 50, &nine, 22, data, sizeof data), kCiFound);
            // Although 16 and 46 share a root number, a search on 16 must not come upon the line
            // that moved to 46.
            EXPECT_EQ(cfind(f, 16, &four, 20, data, sizeof data), kCiNone);
            const int16_t seven = 7;
            EXPECT_EQ(cfind(f, 1, &seven, 3, data, sizeof data), kCiFound);
            // The buffer is not cleared between searches and can still hold the tail of a longer
            // record, so the string is cut at lengthReturned.
            EXPECT_EQ(std::string(data, f.lengthReturned), "an account");
            // The shared data file has to be closed before the next pass writes and opens the same
            // path again.
            CICloseDataFile();
        }
    }
}

TEST_F(LegacyFile, NewFileNeedsMoreThan19999FreeBytes) {
    SetLegacyFreeSpaceFunction([](const QString&) { return int64_t(20000); });
    EXPECT_TRUE(CINewFile(path("room.tfw"), 1, 469, 15, 7, 101));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // One byte less than the amount just accepted, which pins the limit from both sides.
    SetLegacyFreeSpaceFunction([](const QString&) { return int64_t(19999); });
    EXPECT_FALSE(CINewFile(path("noroom.tfw"), 1, 469, 15, 7, 101));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(text(0).contains("not enough room"));
    // The refusal must leave no empty or half-written file behind.
    EXPECT_FALSE(QFileInfo::exists(path("noroom.tfw")));
}

TEST_F(LegacyFile, OpenFileReportsItsMessageByCode) {
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    EXPECT_FALSE(CIOpenDataFile(path("missing.tfw"), buffer.data(), int(buffer.size()), 469));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(text(0).contains("missing.tfw"));
    EXPECT_TRUE(text(0).contains("could not be opened"));
    // At 4000 bytes the file is long enough to hold a header, so it is turned down for its content
    // and not for its length.
    ASSERT_TRUE(writeBytes(path("text.tfw"), QByteArray(4000, 'x')));
    EXPECT_FALSE(CIOpenDataFile(path("text.tfw"), buffer.data(), int(buffer.size()), 469));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_TRUE(text(1).contains("not a company file"));
    // After a failed open the shared file must not count as open, or later code would work on it.
    EXPECT_FALSE(PDataFile().isOpen());
}

// Hostile files: the header check or the open fails, or the record read fails; nothing is read out of
// bounds (the sanitizer runs see to that) and nothing is allocated beyond the file.
TEST_F(LegacyFile, HostileFilesFailCleanly) {
    const QString good = make469(1, "good.tfw");
    const QByteArray base = fileBytes(good);
    // The offsets below count on a header of 1024 bytes followed by at least two nodes of 1024
    // bytes each.
    ASSERT_GE(base.size(), 1024 + 2 * 1024);
    // Node 0 holds the data (written first), node 1 the entries.
    const int dataNode = 1024, entryNode = 2048;
    // Each case changes its own copy of the sound file, so exactly one kind of damage is tested at
    // a time.
    auto with = [&](auto change) {
        QByteArray b = base;
        change(b);
        return b;
    };
    // Little-endian to match the byte order of the base file, which was made with order 1.
    auto put32 = [](QByteArray& b, int at, uint32_t v) {
        qToLittleEndian(v, reinterpret_cast<uchar*>(b.data()) + at);
    };
    // headerFails separates damage that the header check must catch, giving version 0, from damage
    // deeper in the file. The latter still reports 469 and has to be refused by the open or by a
    // read.
    const struct {
        const char* what;
        QByteArray bytes;
        bool headerFails;
    } cases[] = {
        {"wrong signature", with([](QByteArray& b) { b[0] = 'X'; }), true},
        {"header record of 21 bytes", with([&](QByteArray& b) { put32(b, kHdrCustomLength, 21); }), true},
        {"header record of 12 bytes", with([&](QByteArray& b) { put32(b, kHdrCustomLength, 12); }), true},
        {"zero-filled", QByteArray(base.size(), '\0'), true},
        {"cut inside the header", base.left(700), true},
        {"node count past the end", with([&](QByteArray& b) { put32(b, kHdrNodeCount, 1u << 30); }), false},
        {"cut short of its nodes", base.left(base.size() - 100), false},
        {"entry length past the node", with([&](QByteArray& b) { b[entryNode + kNodeEntries] = char(0xF0); }),
         false},
        {"used length past the node", with([&](QByteArray& b) {
             // The used length is a 16-bit number in bytes 2 and 3 of the node. FF 7F reads as
             // 32767, far more than the 1024 bytes of a node.
             b[entryNode + 2] = char(0xFF);
             b[entryNode + 3] = 0x7F;
         }),
         false},
        {"index number out of range",
         with([&](QByteArray& b) { b[entryNode + kNodeEntries + 1] = char(200); }), false},
        {"record claiming 1 GB", with([&](QByteArray& b) {
             // The first byte of an entry is its length, not counting itself, and the last four
             // bytes hold the size of the record. With a length of 16 the entry ends at at + 16,
             // so the size starts at at + 16 + 1 - 4 = at + 13.
             const int at = entryNode + kNodeEntries;
             put32(b, at + uint8_t(b[at]) + 1 - 4, 1u << 30);
         }),
         false},
        {"data chain into itself", with([&](QByteArray& b) {
             // The data is in node 0, so a next number of 0 makes the node its own successor.
             put32(b, dataNode + kNodeNext, 0);
             b[dataNode + 2] = 9,
                          b[dataNode + 3] = 0; // one byte a node: the chain must loop to be long enough
         }),
         false},
        {"data node made an entry node", with([&](QByteArray& b) { b[dataNode] = 1; }), false},
    };
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    for (const auto& c : cases) {
        const QString p = path("hostile.tfw");
        ASSERT_TRUE(writeBytes(p, c.bytes));
        const int version = versionIfCindex(p, true);
        if (c.headerFails) {
            EXPECT_EQ(version, 0) << c.what;
            continue;
        }
        EXPECT_EQ(version, 469) << c.what;
        // Every record that can be reached is read within bounds, or refused.
        const auto refusedReads = [&](CFILE& f) {
            // Walks both used indexes and counts the refusals. A record that is too long or
            // damaged does not end the walk by itself, so the records after it are tried as well.
            int reads = 0, refused = 0;
            for (int index : {1, 49}) {
                for (int rc = cfirst(f, index, buffer.data(), 64);
                     rc >= 0 || rc == kCiTooLong || rc == kCiDamaged;
                     rc = cnext(f, index, buffer.data(), 64)) {
                    (rc >= 0 ? reads : refused)++;
                    // A code below kCiNone is counted and then ends the walk on this index, as
                    // there is no sound position to go on from.
                    if (rc < kCiNone)
                        break;
                }
            }
            return refused;
        };
        // A refused open is a pass as well. If the file does open, at least one read must be
        // refused, or the damage went unnoticed.
        if (CIOpenDataFile(p, buffer.data(), int(buffer.size()), version)) {
            EXPECT_GT(refusedReads(PDataFile()), 0) << c.what;
            CICloseDataFile();
        }
        // Opened to read, the nodes are read from the file as they are reached: the same refusals.
        CFILE reader;
        if (TFdbopen(reader, QFile::encodeName(p).constData(), buffer.data(), int(buffer.size()), 'R', 2,
                     GetIndexList(version)) == kCiFound) {
            // Only the header part is in memory after opening to read, so the damaged nodes are
            // met during the walk and not at the open.
            EXPECT_EQ(reader.image.size(), size_t(kLegacyFirstNodeOffset)) << c.what;
            EXPECT_GT(refusedReads(reader), 0) << c.what;
            cidclose(reader);
        }
    }
    // A sound file opened to read gives its records and takes no write.
    CFILE reader;
    ASSERT_EQ(TFdbopen(reader, QFile::encodeName(good).constData(), buffer.data(), int(buffer.size()), 'R', 2,
                       GetIndexList(469)),
              kCiFound);
    EXPECT_GE(cfirst(reader, 1, buffer.data(), int(buffer.size())), 0);
    const int16_t key = 8;
    // The record would be acceptable in itself, so the refusal comes from the read mode. The
    // comparison with base below shows that not a byte of the file changed.
    EXPECT_EQ(csave(reader, 1, &key, 99, buffer.data(), 16), kCiReadOnly);
    cidclose(reader);
    EXPECT_EQ(fileBytes(good), base);
}

// Keys of the amount, time and document-number types follow the program's comparisons.
TEST_F(LegacyFile, InstalledComparisonsOrderTheirKeys) {
    // Six bytes for each index, starting with the index number, with the key type third and the
    // key size fourth, and 0xFF as the end of the list. The size 6 of the second entry matches the
    // amount keys built below.
    const uint8_t list[] = {5, 1, kKeyDocument, 80, 0, 0, 6, 1, kKeyAmount, 6, 0, 0, 0xFF};
    CFILE& f = PDataFile();
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    ASSERT_EQ(dbcreate(f, QFile::encodeName(path("keys.tfw")).constData(), buffer.data(), kLegacyMaxRecord,
                       'E', 1, list),
              kCiFound);
    // Saved out of order on purpose, so the order read back can come only from the comparison and
    // not from the order of saving.
    for (const char* doc : {"10", "B", "9", "A"})
        ASSERT_EQ(csave(f, 5, doc, 1, doc, 1), kCiFound);
    // Packs the key by hand into two bytes of flags and four of magnitude. A struct with these two
    // members would normally be padded to eight bytes and no longer fit the key size.
    auto amount = [](uint16_t flags, uint32_t magnitude) {
        std::array<uint8_t, 6> key{};
        std::memcpy(key.data(), &flags, 2);
        std::memcpy(key.data() + 2, &magnitude, 4);
        return key;
    };
    const std::array<uint8_t, 6> amounts[] = {amount(0, 500), amount(0, 7), amount(0, 60)};
    // The record number is the position in amounts, so the order can be checked by number alone: 0
    // stands for 500, 1 for 7 and 2 for 60.
    for (uint32_t r = 0; r < 3; ++r)
        ASSERT_EQ(csave(f, 6, amounts[r].data(), r, "x", 1), kCiFound);
    QStringList docs;
    // No buffer is given because only the keys matter; they are read from the position kept for
    // the index.
    for (int rc = cfirst(f, 5, nullptr, 0); rc == kCiFound; rc = cnext(f, 5, nullptr, 0))
        docs << QString::fromStdString(f.position(5)->text);
    // Numbers compare by value and come before letters. As plain text, "10" would come before "9".
    EXPECT_EQ(docs, QStringList({"9", "10", "A", "B"}));
    QList<uint32_t> byAmount;
    for (int rc = cfirst(f, 6, nullptr, 0); rc == kCiFound; rc = cnext(f, 6, nullptr, 0))
        byAmount << f.position(6)->recNum;
    // Ascending amounts 7, 60 and 500 belong to records 1, 2 and 0.
    EXPECT_EQ(byAmount, QList<uint32_t>({1, 2, 0}));
    cidclose(f);
}

TEST_F(LegacyFile, ClassifierFindsLegacyFilesSilently) {
    InstallLegacyFileClassification();
    // The name has no extension, so the file has to be recognised by its content.
    const QString p = make469(2, "noext");
    EXPECT_EQ(legacyFileVersionHook()(p), 469);
    ASSERT_TRUE(writeBytes(path("random"), QByteArray(3000, 'r')));
    EXPECT_EQ(legacyFileVersionHook()(path("random")), 0);
    EXPECT_TRUE(alerts.shown.isEmpty());
    // The hook is shared by the whole process, so it is taken out again to keep other tests from
    // classifying files through it.
    legacyFileVersionHook() = nullptr;
}

} // namespace
