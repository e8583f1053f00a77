// The record layer over older record files: keys and walks, re-finding a walk's place, writes, packed
// records with their line ends, the scrambling callbacks, deferred writes, and every list, transaction,
// link and audit layout written and read back in both byte orders.

#include "support/LegacyFileBuilder.h"

#include "core/base/AlertService.h"
#include "dict/DataDictCatalogue.h"
#include "dict/gen/OldfilesLayouts.h"
#include "records/ByteOrder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

using namespace convert;
using legacytest::LegacyFileBuilder;
using legacytest::RawRecord;

// A buffer over a byte string, counting its releases.
class BytesBuffer : public DBBuf {
public:
    // Takes the bytes a write will hand out; a buffer made without them offers a write nothing.
    // The room for reads is fixed at 256 bytes, independent of those bytes.
    explicit BytesBuffer(std::string bytes = std::string()) : m_bytes(std::move(bytes)) {
        m_room.resize(256);
    }
    void* GetFlippedWriteBuffer(int32_t, uint16_t* length) override {
        *length = uint16_t(m_bytes.size());
        return m_bytes.data();
    }
    // Counting lets a test check that a write gives the buffer back exactly once, also when the
    // write is refused.
    void ReleaseFlippedWriteBuffer(int32_t) override { ++writeReleases; }
    void* GetReadBuffer(uint16_t* room) override {
        *room = uint16_t(m_room.size());
        return m_room.data();
    }
    bool ReleaseAndFlipReadBufferPtr(int32_t, uint16_t length) override {
        // Only the length reported for this record is copied, so a short record read after a
        // longer one carries no leftover bytes from the room.
        read.assign(m_room.data(), length);
        return true;
    }
    std::string read;
    int writeReleases = 0;

private:
    std::string m_bytes;
    std::string m_room;
};

// Each test gets its own temporary directory, but the data file is the global PDataFile(), shared
// by the whole program. Tests write through open() or put(), and call reopen() to see what the
// finished file holds.
class LegacyRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        InitDiskIO();
    }
    // The global data file outlives the fixture, so its state is cleared here before the next test
    // can meet it.
    void TearDown() override { PDataFile().Clear(); }

    // A new file of the version, open for records.
    CFILE& open(int32_t version, int order = 1) {
        // Every file is called r.tfw, and reopen() relies on that name. A second call replaces the
        // builder of the first.
        builder = std::make_unique<LegacyFileBuilder>(dir.filePath("r.tfw"), version, order);
        EXPECT_TRUE(builder->begin());
        return PDataFile();
    }
    CFILE& reopen(int32_t version) {
        // The builder has to finish the file before it is opened again for reading. The version is
        // passed once more and has to be the one given to open().
        EXPECT_TRUE(builder->end());
        EXPECT_TRUE(CIOpenDataFile(dir.filePath("r.tfw"), buffer.data(), int(buffer.size()), version));
        return PDataFile();
    }
    // Stores the bytes as given, without a record buffer or callbacks, so a test can also plant
    // data that a layout cannot read. The ASSERT leaves only this helper; the calling test goes on
    // after a failure.
    void put(int16_t index, int32_t key, uint32_t recNum, const std::string& data) {
        RawRecord r;
        r.index = index, r.key = key, r.recNum = recNum;
        r.bytes.assign(data.begin(), data.end());
        ASSERT_TRUE(builder->put(r));
    }

    QTemporaryDir dir;
    std::unique_ptr<LegacyFileBuilder> builder;
    // Handed to the library when a file is reopened, so it is a member and outlives each local use
    // of the file.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kLegacyMaxRecord);
    ScriptedAlertPresenter alerts;
    // Declared after the presenter whose address it takes, so it is built later and destroyed
    // first.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(LegacyRecords, ResultCodeHelpers) {
    EXPECT_EQ(MapCIndexCode(0), kIORead);
    EXPECT_EQ(MapCIndexCode(-1), kIONone);
    EXPECT_EQ(MapCIndexCode(2), kIONone);
    EXPECT_EQ(MapCIndexCode(-4), kIOError);
    // A data error adds 4096 to a result that carries a record: 100 becomes 4196, while 2 stays as
    // it is. IORecResult takes the 4096 off again, 4197 giving 101, so a caller can tell a record
    // that was found but not converted from one that is missing.
    EXPECT_EQ(IORetSetDataError(100), 4196);
    EXPECT_EQ(IORetSetDataError(2), 2);
    EXPECT_TRUE(IODataError(4197));
    EXPECT_EQ(IORecResult(4197), 101);
    EXPECT_FALSE(IORetOK(4196));
    EXPECT_TRUE(IORetRecOK(4196));
    EXPECT_FALSE(IORetRecOK(2));
}

// The records go in as 30, 10, 20, and the walk must still visit them as 10, 20, 30. The entry
// under key 7 lies behind them and shows where a walk bound to key 5 stops.
TEST_F(LegacyRecords, KeyWalkStartsAtTheLowestRecordNumber) {
    open(469);
    put(1, 5, 30, "thirty");
    put(1, 5, 10, "ten");
    put(1, 5, 20, "twenty");
    put(1, 7, 1, "other key");
    CFILE& f = reopen(469);
    BytesBuffer b;
    DBKey empty(f, 1, 6);
    EXPECT_EQ(empty.First(b), kIONone);
    EXPECT_EQ(empty.Count(), 0);
    DBKey five(f, 1, 5);
    EXPECT_EQ(five.First(b), kIORead);
    EXPECT_EQ(five.GetRecNum(), 10u);
    EXPECT_EQ(b.read, "ten");
    EXPECT_EQ(five.Next(b), kIORead);
    EXPECT_EQ(five.Next(b), kIORead);
    EXPECT_EQ(b.read, "thirty");
    EXPECT_EQ(five.Next(b), kIONone); // the next entry has another key
    EXPECT_FALSE(five.positioned());
    // Counting needs no position: the walk has just run off its end, and the answer is still 3.
    EXPECT_EQ(five.Count(), 3);
    uint32_t first = 0, last = 0;
    EXPECT_TRUE(five.GetFirstRecNum(&first));
    EXPECT_TRUE(five.GetLastRecNum(&last));
    EXPECT_EQ(first, 10u);
    EXPECT_EQ(last, 30u);
    EXPECT_EQ(five.Last(b), kIORead);
    EXPECT_EQ(five.Prev(b), kIORead);
    EXPECT_EQ(b.read, "twenty");
    EXPECT_EQ(five.Find(b, 0, 20), kIORead);
    EXPECT_EQ(five.Find(b, 0, 21), kIONone);
    // A walk that was never placed answers 0.
    DBKey unplaced(f, 1, 5);
    EXPECT_EQ(unplaced.Next(b), kIOError);
}

// Another walk moves the handle's one position of the index; the first walk finds its entry again, and
// when that entry was deleted in between it goes on with the one after it.
TEST_F(LegacyRecords, WalksFindTheirPlaceAgain) {
    open(469);
    for (uint32_t r = 1; r <= 5; ++r)
        put(1, int32_t(r), r, "rec " + std::to_string(r));
    CFILE& f = reopen(469);
    BytesBuffer b;
    DBIndex a(f, 1), other(f, 1);
    ASSERT_EQ(a.First(b), kIORead);
    ASSERT_EQ(a.Next(b), kIORead);
    EXPECT_EQ(a.GetRecNum(), 2u);
    // This moves the handle to record 5. Going on from there, walk a would find no next entry;
    // from its own remembered place it reaches 3.
    ASSERT_EQ(other.Last(b), kIORead);
    EXPECT_EQ(a.Next(b), kIORead);
    EXPECT_EQ(a.GetRecNum(), 3u);
    EXPECT_EQ(b.read, "rec 3");

    ASSERT_EQ(other.First(b), kIORead);
    // Record 3 is the entry walk a stands on. The other walk has moved to record 1, so a can
    // neither use the handle's position nor find its old entry, and must settle on the next higher
    // one, 4.
    DBRecord three(f, 1, 3, 3);
    EXPECT_EQ(three.Delete(), kIORead);
    EXPECT_FALSE(three.Exists());
    EXPECT_EQ(a.Next(b), kIORead);
    EXPECT_EQ(a.GetRecNum(), 4u);
    EXPECT_EQ(b.read, "rec 4");
}

// The same situation for a walk bound to one key: it stands on record 2 when that is deleted, goes
// on with 3, and must then stop instead of running into key 9.
TEST_F(LegacyRecords, KeyWalkGoesOnAfterADeletedEntry) {
    open(469);
    put(1, 5, 1, "one");
    put(1, 5, 2, "two");
    put(1, 5, 3, "three");
    put(1, 9, 1, "nine");
    CFILE& f = reopen(469);
    BytesBuffer b;
    DBKey k(f, 1, 5);
    DBIndex elsewhere(f, 1);
    ASSERT_EQ(k.First(b), kIORead);
    ASSERT_EQ(k.Next(b), kIORead);
    ASSERT_EQ(elsewhere.Last(b), kIORead);
    ASSERT_EQ(DBRecord(f, 1, 5, 2).Delete(), kIORead);
    EXPECT_EQ(k.Next(b), kIORead);
    EXPECT_EQ(b.read, "three");
    EXPECT_EQ(k.Next(b), kIONone);
    // Removes the entries of key 5 only; the one under key 9 has to survive.
    EXPECT_TRUE(DBKey(f, 1, 5).DeleteAll());
    EXPECT_EQ(DBKey(f, 1, 5).Count(), 0);
    EXPECT_EQ(DBKey(f, 1, 9).Count(), 1);
}

TEST_F(LegacyRecords, WritesAndTheirRefusals) {
    CFILE& f = open(469);
    BytesBuffer none;
    DBRecord r(f, 1, 4, 8);
    // An empty buffer has nothing to store, so the write is refused and no entry appears. The
    // buffer is released all the same.
    EXPECT_FALSE(r.Write(none));
    EXPECT_EQ(none.writeReleases, 1);
    EXPECT_FALSE(r.Exists());
    BytesBuffer some("payload");
    EXPECT_TRUE(r.Write(some));
    EXPECT_EQ(some.writeReleases, 1);
    // A record longer than the library takes is refused and the program goes on.
    BytesBuffer huge(std::string(kLegacyMaxRecord + 1, 'x'));
    // One byte above the limit is enough for a refusal, and here too the buffer is given back
    // once.
    EXPECT_FALSE(DBRecord(f, 1, 4, 9).Write(huge));
    EXPECT_EQ(huge.writeReleases, 1);
    // An index the file's list lacks is an error of the caller, reported and refused.
    EXPECT_FALSE(DBRecord(f, 51, 4, 9).Write(some));
    // Closing and opening again shows what really reached the file: record 8 with its payload, and
    // nothing of the refused record 9.
    reopen(469);
    BytesBuffer back;
    EXPECT_EQ(DBRecord(PDataFile(), 1, 4, 8).Read(back), kIORead);
    EXPECT_EQ(back.read, "payload");
    EXPECT_EQ(DBRecord(PDataFile(), 1, 4, 9).Read(back), kIONone);
}

TEST_F(LegacyRecords, ReadBeforeOpenIsRefusedWithoutEndingTheProgram) {
    // A handle of its own that was never opened, not the global one from the other tests.
    CFILE detached;
    BytesBuffer b;
    EXPECT_EQ(DBRecord(detached, 1, 4, 8).Read(b), kIOError);
}

TEST_F(LegacyRecords, CallbacksTwiceGiveTheBytesBack) {
    // 600 bytes take the position past 255, where only its low eight bits count: byte 300 is
    // combined with 300 & 0xFF, which is 44.
    std::string bytes(600, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    CEDCallback list;
    CTxnCallback txn;
    std::string once = bytes;
    list.CallBeforeWrite(once.data(), uint32_t(once.size()));
    // The callback XORs a byte with its position. XOR undoes itself, so the same pass over the
    // scrambled bytes restores them. The second callback sets the top bit of the mask as well,
    // giving 0x81 at position 1.
    EXPECT_EQ(uint8_t(once[1]), uint8_t(bytes[1] ^ 1));
    EXPECT_EQ(uint8_t(once[300]), uint8_t(bytes[300] ^ (300 & 0xFF)));
    list.CallAfterRead(once.data(), uint32_t(once.size()));
    EXPECT_EQ(once, bytes);
    once = bytes;
    txn.CallBeforeWrite(once.data(), uint32_t(once.size()));
    EXPECT_EQ(uint8_t(once[1]), uint8_t(bytes[1] ^ 0x81));
    txn.CallAfterRead(once.data(), uint32_t(once.size()));
    EXPECT_EQ(once, bytes);

    // Installed on a record, the file holds the scrambled bytes and the reader sees the plain ones.
    CFILE& f = open(469);
    DBRecord w(f, 1, 2, 3);
    // Callbacks belong to the record object, not to the file, so the reading record further down
    // has to install the same one to get plain bytes.
    w.InstallCallbacks(&txn);
    BytesBuffer plain("plain text");
    ASSERT_TRUE(w.Write(plain));
    char raw[32] = {};
    const int16_t two = 2;
    ASSERT_EQ(cfind(f, 1, &two, 3, raw, sizeof raw), kCiFound);
    // cfind bypasses the callbacks and shows the stored byte: 'p' is 0x70, and with 0x80 for
    // position 0 it becomes 0xF0.
    EXPECT_EQ(uint8_t(raw[0]), uint8_t('p' ^ 0x80));
    DBRecord r(f, 1, 2, 3);
    r.InstallCallbacks(&txn);
    BytesBuffer back;
    EXPECT_EQ(r.Read(back), kIORead);
    EXPECT_EQ(back.read, "plain text");
}

TEST_F(LegacyRecords, DeferredWritesAreSeenAtOnceAndDroppedAtClose) {
    CFILE& f = open(469);
    BytesBuffer first("first"), second("second");
    EXPECT_TRUE(DBRecord(f, 1, 3, 1).DeferredWrite(first));
    EXPECT_TRUE(DBRecord(f, 1, 3, 1).DeferredWrite(second));
    // Both writes name the same index, key and record number, so the later one takes the place of
    // the earlier and only one is kept.
    EXPECT_EQ(f.deferred.size(), 1u);
    BytesBuffer back;
    EXPECT_EQ(DBRecord(f, 1, 3, 1).Read(back), kIORead);
    EXPECT_EQ(back.read, "second");
    // Exists() asks the file, while Read() also looks at the kept writes. Until the flush, a
    // record can therefore be read and yet not exist.
    EXPECT_FALSE(DBRecord(f, 1, 3, 1).Exists());
    DBRecord::FlushDeferredWrites(f);
    EXPECT_TRUE(f.deferred.empty());
    EXPECT_TRUE(DBRecord(f, 1, 3, 1).Exists());
    // A write kept when the file closes never reaches the next file.
    EXPECT_TRUE(DBRecord(f, 1, 3, 2).DeferredWrite(first));
    reopen(469);
    EXPECT_TRUE(PDataFile().deferred.empty());
    EXPECT_EQ(DBRecord(PDataFile(), 1, 3, 2).Read(back), kIONone);
}

// Texts keep CR in memory and go to files of version 44 and later with CR LF.
TEST_F(LegacyRecords, LineEndsOfPackedTexts) {
    // One version on each side of the limit: 43 keeps the bare CR, 469 gets the LF added.
    for (int32_t version : {43, 469}) {
        CFILE& f = open(version);
        LegacyDataList memo(MemoDataListInfo40());
        OldMemo m;
        m.name = QStringLiteral("Thank you\rfor your business");
        m.delCount = 3;
        CompressedRecordBuffer out(memo, &m, f);
        ASSERT_TRUE(DBRecord(f, 1, 12, 1).Write(out));
        // Writing must not touch the record in memory, although the text in the file can differ
        // from it.
        EXPECT_EQ(m.name, QStringLiteral("Thank you\rfor your business"));
        CFILE& g = reopen(version);
        char raw[200] = {};
        const int16_t twelve = 12;
        ASSERT_EQ(cfind(g, 1, &twelve, 1, raw, sizeof raw), kCiFound);
        EXPECT_STREQ(raw, version > 43 ? "Thank you\r\nfor your business" : "Thank you\rfor your business");
        OldMemo back;
        CompressedRecordBuffer in(memo, &back, g);
        EXPECT_EQ(DBRecord(g, 1, 12, 1).Read(in), kIORead);
        EXPECT_EQ(back.name, m.name);
        // The stored record starts with the text, so the count comes somewhere after it. It reads
        // back correctly only if the reader steps over the text as stored, including an added LF.
        EXPECT_EQ(back.delCount, 3);
        CICloseDataFile();
    }
}

TEST_F(LegacyRecords, ABufferThatCannotConvertMarksADataError) {
    open(469);
    put(1, 12, 1, std::string(50, 'x')); // a text without its end
    CFILE& f = reopen(469);
    LegacyDataList memo(MemoDataListInfo40());
    OldMemo back;
    CompressedRecordBuffer in(memo, &back, f);
    const IOReturnType r = DBRecord(f, 1, 12, 1).Read(in);
    // The result says two things at once: the record was found and read, but its bytes did not fit
    // the layout. A walk reports the same combination.
    EXPECT_TRUE(IODataError(r));
    EXPECT_EQ(IORecResult(r), kIORead);
    DBIndex walk(f, 1);
    EXPECT_EQ(walk.First(in), IORetSetDataError(kIORead));
}

// Random but valid values: printable texts, small numbers, no dates (they are checked for their range).
std::vector<uint8_t> generatedDisk(const DataDictInfo& info, std::mt19937& random, int order) {
    // Everything starts as zero, and a field skipped below stays that way.
    std::vector<uint8_t> disk(size_t(info.diskSize()), 0);
    for (const DataListItem& item : info.CreateDATALISTFromDict(0, true)) {
        // Besides two kinds of item, this passes over those without a size and those that would
        // reach past the end of the disk record.
        if (item.typeLetter == 'E' || item.typeLetter == 'X' || item.size <= 0 ||
            item.address + uint32_t(item.size) > disk.size())
            continue;
        const QString name = QString::fromLatin1(item.name ? item.name : "");
        // The fragments match whatever the case of the first letter, so Date and update are both
        // caught. Other names containing them, such as Rate, are left at zero too.
        if (name.contains("ate", Qt::CaseInsensitive) || name.contains("ime", Qt::CaseInsensitive))
            continue;
        uint8_t* p = disk.data() + item.address;
        if (item.typeLetter == 'S') {
            // The length stays below the field size, so at least one zero byte remains to end the
            // text.
            const int n = int(random() % uint32_t(item.size));
            // Positions 8, 17, 26 and so on get a CR, so longer texts also exercise the line-end
            // conversion.
            for (int i = 0; i < n; ++i)
                p[i] = uint8_t(i % 9 == 8 ? '\r' : 'a' + random() % 26);
        } else if (item.size == 2) {
            LegacyStore16(p, uint16_t(random() % 2000), order);
        } else if (item.size == 4) {
            LegacyStore32(p, uint32_t(random() % 1000000), order);
        } else if (item.size == 1) {
            p[0] = uint8_t(random() % 2);
        }
    }
    return disk;
}

QString describe(const QVariantMap& m) {
    QStringList out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out << it.key() + "=" + it.value().toString();
    // QVariantMap iterates in key order, so equal maps give equal strings, and a failed comparison
    // shows the fields in readable form.
    return out.join(';');
}

bool isRoundTripLayout(const DataDictLayout& l) {
    const QString accessor = QString::fromLatin1(l.accessor);
    // Layouts are chosen by the name of their accessor. They must also be able to make a record,
    // since the test converts through one.
    return (accessor.contains("DataListInfo") || accessor.startsWith("LinkFType")) && l.makeRecord != nullptr;
}

// Every list, transaction, link and audit layout of both editions, written with generated values in both
// byte orders and read back: the field maps are equal.
TEST_F(LegacyRecords, EveryLayoutRoundTripsInBothByteOrders) {
    int layouts = 0;
    // A Mac file of version 43 keeps CR in its texts, an other-edition file of version 469 CR LF.
    for (const auto& [version, order] :
         {std::pair{43, 1}, std::pair{43, 2}, std::pair{469, 1}, std::pair{469, 2}}) {
        // The seed is fixed for each pair, for example 17 + 1 + 43 = 61, so a failing run can be
        // repeated with the same values.
        std::mt19937 random(uint32_t(17 + order + version));
        CFILE& f = open(version, order);
        std::vector<QVariantMap> expected;
        std::vector<const DataDictLayout*> written;
        for (const DataDictLayout& l : DataDictCatalogue()) {
            if (!isRoundTripLayout(l))
                continue;
            std::unique_ptr<DataDictInfo> dict = l.wrapper();
            if (dict->IsDynamic())
                continue;
            const std::vector<uint8_t> disk = generatedDisk(*dict, random, order);
            void* record = l.makeRecord();
            dict->DiskToMem(order, kHostByteOrder, record, disk.data(), dict->diskSize(), 0, false);
            // The generated bytes pass through the memory form once, and the expected map is taken
            // from the result. What that first pass changes in a value therefore does not count as
            // a difference later.
            const std::vector<uint8_t> settled = dict->MemToDiskBytes(kHostByteOrder, order, record);
            expected.push_back(dict->DiskToMem(order, kHostByteOrder, nullptr, settled.data(),
                                               int16_t(settled.size()), 0, false));
            LegacyDataList list(std::make_unique<DataListInfo>(l.wrapper()));
            CompressedRecordBuffer out(list, record, f);
            // The key is the position in the list of written layouts, which is how the second loop
            // finds each record again. The record in memory is needed until this write is done and
            // is freed right after it.
            EXPECT_TRUE(DBRecord(f, 1, int32_t(written.size()), 1).Write(out)) << l.table;
            l.freeRecord(record);
            written.push_back(&l);
        }
        CFILE& g = reopen(version);
        for (size_t k = 0; k < written.size(); ++k) {
            LegacyDataList list(std::make_unique<DataListInfo>(written[k]->wrapper()));
            // No record is supplied here; the comparison uses the field map the buffer collects
            // while reading.
            CompressedRecordBuffer in(list, nullptr, g);
            EXPECT_EQ(DBRecord(g, 1, int32_t(k), 1).Read(in), kIORead) << written[k]->table;
            EXPECT_EQ(describe(in.fieldMap()), describe(expected[k]))
                << written[k]->table << " order " << order;
        }
        CICloseDataFile();
        layouts = int(written.size());
    }
    // Guards against a name filter that matches too little: with no layouts chosen, both loops
    // would be empty and everything above would pass. The number comes from the last of the four
    // runs.
    EXPECT_GE(layouts, 40);
}

// The oldest Mac files are read through the same layer once their copy is upgraded.
TEST_F(LegacyRecords, AVersion39MacFileReadsBackAfterItsUpgrade) {
    const QString p = dir.filePath("mac39.tfmd");
    LegacyFileBuilder b(p, 39, 2);
    std::vector<RawRecord> records;
    for (uint32_t r = 1; r <= 300; ++r) {
        RawRecord rec;
        // Every third record goes to index 19, 100 of the 300, and the rest to index 1. The keys
        // repeat from 0 to 6, so many records share one and the record number tells them apart.
        rec.index = r % 3 == 0 ? 19 : 1;
        rec.key = int32_t(r % 7);
        rec.recNum = r;
        // The padding runs from 0 to 49 dots, so the records differ in length as well as in
        // content.
        const std::string data = "record " + std::to_string(r) + std::string(r % 50, '.');
        rec.bytes.assign(data.begin(), data.end());
        records.push_back(rec);
    }
    ASSERT_TRUE(b.write(records));
    // The upgrade works on the file in place, and from here on it is opened as version 43.
    ASSERT_TRUE(UpgradeLegacyFileCopy(p, 39));
    ASSERT_TRUE(CIOpenDataFile(p, buffer.data(), int(buffer.size()), 43));
    CFILE& f = PDataFile();
    for (const RawRecord& r : records) {
        BytesBuffer back;
        // What was index 19 in the version 39 file is index 49 after the upgrade. Its records are
        // looked up with a text key, the others with the number they were written under.
        const int16_t index = r.index == 19 ? 49 : 1;
        DBRecord rec = index == 49 ? DBRecord(f, index, "", r.recNum) : DBRecord(f, index, r.key, r.recNum);
        ASSERT_EQ(rec.Read(back), kIORead) << r.recNum;
        EXPECT_EQ(back.read, std::string(r.bytes.begin(), r.bytes.end()));
    }
    DBIndex lines(f, 49);
    BytesBuffer b2;
    int n = 0;
    // The condition looks at the record part of the result, so the walk ends when there is no
    // further entry. It must meet all 100 records that were written to index 19.
    for (IOReturnType r = lines.First(b2); IORetRecOK(r); r = lines.Next(b2))
        ++n;
    EXPECT_EQ(n, 100);
    CICloseDataFile();
}

} // namespace
