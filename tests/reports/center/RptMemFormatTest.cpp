// The memorized report buffer: what the writer packs, what the reader restores, and that damaged or
// foreign buffers are read within their bytes.

#include "reports/center/RptMemFormat.h"
#include "core/base/AlertService.h"
#include "lists/engine/EdListCrit.h"
#include "records/ByteOrder.h"
#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Packs reports into memorized buffers with RptMemNew, reads them back with
// BuildReportFromMemorizedBuf and compares the two reports field by field. A buffer is a run of
// records, each a six-byte header (marker 0x5744, tag, data size) followed by its data, closed by
// a record of tag 0. The helpers split a buffer into Record values, whose bytes include the
// header, and join them again, so a test can drop, replace, byte-swap or mix single records
// between writing and reading. Other buffers are built by hand, cut short or scrambled to pin down
// when a read fails and when it only reports damage.
struct Record {
    int16_t tag;
    int32_t order;
    std::vector<uint8_t> bytes;
};

// Needs two readable bytes at p. Bytes 01 02 give 0x0102 in big-endian order and 0x0201 in any
// other.
uint16_t word(const uint8_t* p, int32_t order) {
    return order == kByteOrderBig ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// The records of a well-formed buffer, in order (the end record included).
std::vector<Record> records(const std::vector<uint8_t>& data) {
    std::vector<Record> out;
    // The loop ends when fewer than six bytes are left for a header. Each step skips header and
    // data, so the end record with size 0 moves on by exactly six bytes.
    for (size_t at = 0; at + 6 <= data.size();) {
        // The byte order is found anew for each record from its marker: bytes 44 57 mean
        // little-endian, and whatever else is taken as big-endian. This lets one buffer mix both
        // orders.
        const int32_t order = word(&data[at], kByteOrderLittle) == 0x5744 ? kByteOrderLittle : kByteOrderBig;
        // The size word alone decides where the copy ends, so each record must lie whole in the
        // buffer. Use this on writer output or hand-made buffers, not on cut ones.
        const uint16_t size = word(&data[at + 4], order);
        out.push_back({int16_t(word(&data[at + 2], order)), order,
                       std::vector<uint8_t>(data.begin() + long(at), data.begin() + long(at + 6 + size))});
        at += 6 + size;
    }
    return out;
}

// Undoes records(): because bytes holds header and data together, joining unchanged records gives
// the same buffer again.
std::vector<uint8_t> join(const std::vector<Record>& recs) {
    std::vector<uint8_t> out;
    for (const Record& r : recs)
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
}

std::vector<int16_t> tags(const std::vector<uint8_t>& data) {
    std::vector<int16_t> out;
    for (const Record& r : records(data))
        out.push_back(r.tag);
    return out;
}

bool has(const std::vector<int16_t>& list, int16_t tag) {
    return std::find(list.begin(), list.end(), tag) != list.end();
}

// A raw record of our own making.
Record raw(int16_t tag, std::vector<uint8_t> data, int32_t order = kByteOrderLittle) {
    std::vector<uint8_t> bytes(6);
    auto put = [&](size_t at, uint16_t v) {
        // The cast to uint8_t keeps the low byte. Tag 28 (0x001C) is stored as 00 1C in big-endian
        // order and as 1C 00 in little-endian order.
        bytes[at] = uint8_t(order == kByteOrderBig ? v >> 8 : v);
        bytes[at + 1] = uint8_t(order == kByteOrderBig ? v : v >> 8);
    };
    put(0, 0x5744);
    put(2, uint16_t(tag));
    put(4, uint16_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return {tag, order, bytes};
}

// The criteria and the format are allocated here because the tests write straight through critEdit
// and format.
std::unique_ptr<ReportDefType> newReport(int16_t id = 2) {
    auto r = std::make_unique<ReportDefType>();
    r->reportDefType = id;
    r->critEdit = TCritEditNew();
    r->format = std::make_unique<ReportFormat>();
    return r;
}

// A report with something in most fields the buffer carries.
std::unique_ptr<ReportDefType> busyReport(int16_t specificsKind) {
    auto r = newReport(7);
    // The kind selects which of the specifics goes into the buffer. All four are filled below
    // whatever the kind, so a test can see that the other three stay behind.
    r->specificsKind = specificsKind;
    r->rowAxis = 3;
    r->colAxis = 12;
    r->rowInclude = 1;
    r->rowAxisFlags = 0x10002;
    // DateType takes day, month and the year less 1900, so this range is 1 to 31 March 2026.
    r->dateCrit = {int16_t(-2), 1, DateType(1, 3, 126), DateType(31, 3, 126)};
    r->basis = 1;
    r->calendarType = 1;
    r->compareCols.ppPct = r->compareCols.budget = r->compareCols.hours = true;
    r->isCollapsed = r->rvHeaderHidden = true;
    r->specifics.tx.sortBy = 5;
    r->specifics.cff.delay = 9;
    r->specifics.aging = {30, 90};
    r->specifics.collect.daysPastDue = 45;
    // The first value counts the column actions and three values follow for each: here two
    // actions, (1, 3, 1) and (2, 4, -1). A count that does not match the values makes the stack
    // malformed.
    r->sortStack = {2, 1, 3, 1, 2, 4, -1};
    r->only1099Vendors = true;
    r->showDeleted = true;
    r->format->texts[ReportFormat::kTitleText] = QStringLiteral("Quarterly figures");
    TCritEditType& f = *r->critEdit;
    // The accented letter makes the text go beyond ASCII, so a wrong text encoding on either side
    // shows up in the comparison.
    f.memo = QStringLiteral("rent é");
    f.docFrom = QStringLiteral("100");
    f.docTo = QStringLiteral("199");
    // Bits 3 and 5 are set. The single kind on the next line counts from one, so 4 stands for bit
    // 3, the lowest of the set.
    f.viewMask = 8 | 32;
    f.viewChoice = 4;
    f.amount = DollarType(12, 34, true);
    f.transNumFrom = 7;
    f.transNumTo = 70;
    f.custType = 5;
    f.nameCrit.crit = kEdListCritSeveral;
    f.nameCrit.selection = std::make_shared<EdListSelType>();
    f.nameCrit.selection->items.push_back({});
    f.nameCrit.selection->items.back().item = 12;
    f.custFields[3] = QStringLiteral("north");
    // Only the date is set, not its macro. The reader fills in macro 13 for such a date, which is
    // why expectSame compares the date and leaves the macro to the tests.
    f.listCrits.nameStartDate.lowDate = DateType(1, 1, 126);
    f.receivedFilter = 1;
    f.reportFlags = 1;
    return r;
}

// Takes the written report as a and the restored one as b. Specifics, texts of the format and most
// date criteria are left out, so tests that care about them check them separately.
void expectSame(const ReportDefType& a, const ReportDefType& b) {
    EXPECT_EQ(a.rowAxis, b.rowAxis);
    EXPECT_EQ(a.colAxis, b.colAxis);
    EXPECT_EQ(a.rowInclude, b.rowInclude);
    EXPECT_EQ(a.rowAxisFlags, b.rowAxisFlags);
    EXPECT_EQ(a.dateCrit.code, b.dateCrit.code);
    EXPECT_EQ(a.dateCrit.kind, b.dateCrit.kind);
    EXPECT_EQ(a.dateCrit.from, b.dateCrit.from);
    EXPECT_EQ(a.dateCrit.to, b.dateCrit.to);
    EXPECT_EQ(a.basis, b.basis);
    EXPECT_EQ(a.calendarType, b.calendarType);
    // Comparing the whole struct as bytes covers every flag in it, including one added later,
    // without a change here.
    EXPECT_EQ(std::memcmp(&a.compareCols, &b.compareCols, sizeof(CompareCol)), 0);
    EXPECT_EQ(a.isCollapsed, b.isCollapsed);
    EXPECT_EQ(a.rvHeaderHidden, b.rvHeaderHidden);
    EXPECT_EQ(a.sortStack, b.sortStack);
    EXPECT_EQ(a.only1099Vendors, b.only1099Vendors);
    EXPECT_EQ(a.showDeleted, b.showDeleted);
    const TCritEditType& f = *a.critEdit;
    const TCritEditType& g = *b.critEdit;
    EXPECT_EQ(f.memo, g.memo);
    EXPECT_EQ(f.docFrom, g.docFrom);
    EXPECT_EQ(f.docTo, g.docTo);
    EXPECT_EQ(f.viewMask, g.viewMask);
    EXPECT_EQ(f.viewChoice, g.viewChoice);
    EXPECT_TRUE(f.amount == g.amount);
    EXPECT_EQ(f.transNumFrom, g.transNumFrom);
    EXPECT_EQ(f.transNumTo, g.transNumTo);
    EXPECT_EQ(f.custType, g.custType);
    EXPECT_EQ(f.nameCrit.crit, g.nameCrit.crit);
    // Guards the dereference of g's selection below. A failed ASSERT returns from this helper
    // only: the remaining fields go unchecked and the calling test runs on.
    ASSERT_TRUE(g.nameCrit.selection || !f.nameCrit.selection);
    if (f.nameCrit.selection) {
        EXPECT_EQ(f.nameCrit.selection->items.size(), g.nameCrit.selection->items.size());
    }
    EXPECT_EQ(f.custFields, g.custFields);
    EXPECT_EQ(f.receivedFilter, g.receivedFilter);
    EXPECT_EQ(f.reportFlags, g.reportFlags);
    EXPECT_EQ(f.listCrits.nameStartDate.lowDate, g.listCrits.nameStartDate.lowDate);
}

struct Read {
    bool ok = false;
    MemRptReadInfo info;
    std::unique_ptr<ReportDefType> report;
};
// Reads into a fresh report, so whatever differs from the defaults afterwards came out of the
// buffer.
Read readBack(const std::vector<uint8_t>& data) {
    Read r;
    r.report = newReport();
    // Little-endian is passed even for big-endian and mixed buffers. They still read correctly
    // because the marker of each record settles its order.
    r.ok = BuildReportFromMemorizedBuf(r.report.get(), data, kByteOrderLittle, &r.info);
    return r;
}

TEST(RptMemFormat, RoundTripsOverTheReportKindsWithOneSpecificsRecordEach) {
    const struct {
        int16_t kind;
        int16_t tag; // the one specifics record, 0 none
    } cases[] = {{0, 0}, {1, 19}, {2, 2}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto report = busyReport(c.kind);
        std::unique_ptr<MemRptType> mem = RptMemNew(report.get(), kByteOrderLittle);
        ASSERT_TRUE(mem && mem->complete);
        const std::vector<int16_t> t = tags(mem->data);
        // Checks all four specifics tags for each kind, so an extra record fails as well as a
        // missing one. For kind 0 none of them may appear.
        for (int16_t specific : {19, 2, 3, 4})
            EXPECT_EQ(has(t, specific), specific == c.tag) << specific;
        EXPECT_EQ(t.front(), 1);
        EXPECT_EQ(t.back(), 0);
        EXPECT_EQ(mem->header.version, 1);
        // The header's size counts 96 bytes on top of the data. It is compared as an unsigned
        // 16-bit value.
        EXPECT_EQ(uint16_t(mem->header.size), mem->data.size() + 96);
        EXPECT_EQ(mem->header.reportDefType, 7);
        EXPECT_STREQ(mem->header.name, "Quarterly figures");

        Read back = readBack(mem->data);
        ASSERT_TRUE(back.ok);
        EXPECT_FALSE(back.info.damaged);
        expectSame(*report, *back.report);
        const ReportSpecifics& s = back.report->specifics;
        // busyReport filled every specific, so the zeros show that the unselected ones were not
        // carried over.
        EXPECT_EQ(s.tx.sortBy, c.kind == 1 ? 5 : 0);
        EXPECT_EQ(s.cff.delay, c.kind == 2 ? 9 : 0);
        EXPECT_EQ(s.aging.ageThrough, c.kind == 3 ? 90 : 0);
        EXPECT_EQ(s.collect.daysPastDue, c.kind == 4 ? 45 : 0);
        // A low start date set with no date choice reads back as a custom range.
        EXPECT_EQ(back.report->critEdit->listCrits.nameStartDate.macro, 13);
        EXPECT_EQ(back.report->critEdit->listCrits.nameEndDate.macro, 0);
    }
}

TEST(RptMemFormat, ColumnDictionaryAndColumnActionsOnlyWhenThereAreAny) {
    auto plain = newReport();
    const std::vector<int16_t> t = tags(RptMemNew(plain.get(), kByteOrderLittle)->data);
    EXPECT_FALSE(has(t, 27));
    EXPECT_FALSE(has(t, 91));
    // These tags are written even for a report with nothing set, so a reader can count on finding
    // them in the writer's output.
    for (int16_t always : {5,  92, 18, 28, 20, 22, 26, 30, 8,  9,  10, 11, 12, 13, 14,
                           16, 17, 32, 23, 37, 33, 34, 35, 36, 38, 39, 40, 49, 54, 73})
        EXPECT_TRUE(has(t, always)) << always;

    auto tx = newReport();
    tx->transDict = std::make_unique<TransDict>();
    tx->memTxDict = std::make_unique<MemTxDict>();
    tx->memTxDict->dictSize = 400;
    tx->memTxDict->totCols = 2;
    tx->memTxDict->entries = {{3, 120, true}, {9, 60, false}};
    tx->transDict->entries.resize(2);
    tx->transDict->entries[0] = {};
    tx->transDict->entries[0].colID = 3;
    tx->transDict->entries[0].width = 120;
    tx->transDict->entries[0].visible = true;
    tx->transDict->entries[1].colID = 9;
    tx->transDict->entries[1].width = 60;
    tx->sortStack = {1, 2, 0, -1};
    std::unique_ptr<MemRptType> mem = RptMemNew(tx.get(), kByteOrderLittle);
    // This loop says nothing if tag 27 or 91 is missing. The checks after the read cover that,
    // since they need the restored dictionary and sort stack.
    for (const Record& r : records(mem->data)) {
        if (r.tag == 27) {
            // Six header bytes and 399 data bytes, one less than the dictSize of 400 set above.
            EXPECT_EQ(r.bytes.size(), 6u + 399u);
        }
        if (r.tag == 91) {
            EXPECT_EQ(r.bytes[6], 'L');
        }
    }
    Read back = readBack(mem->data);
    ASSERT_TRUE(back.ok);
    ASSERT_TRUE(back.report->memTxDict);
    ASSERT_EQ(back.report->memTxDict->entries.size(), 2u);
    EXPECT_EQ(back.report->memTxDict->entries[0].width, 120);
    EXPECT_TRUE(back.report->txDictMemorized);
    EXPECT_EQ(back.report->sortStack, tx->sortStack);
}

// Only the data of tag 91 is swapped while its record header stays little-endian. The reader must
// therefore follow the stack's own order letter, not the order of the record around it.
TEST(RptMemFormat, AColumnActionStackInTheForeignByteOrderReadsBackEqual) {
    auto tx = newReport();
    tx->sortStack = {3, 2, 1, 0, 1, 2, -1, 2, 4, -1};
    std::vector<Record> recs = records(RptMemNew(tx.get(), kByteOrderLittle)->data);
    bool found = false;
    for (Record& r : recs) {
        if (r.tag != 91)
            continue;
        // The stack's own order code, then every 16-bit word swapped.
        ASSERT_EQ(r.bytes[6], 'L');
        r.bytes[6] = 'B';
        // The order letter takes one byte, so the 16-bit words start at the odd offset 7 and not
        // at 6.
        for (size_t at = 7; at + 1 < r.bytes.size(); at += 2)
            std::swap(r.bytes[at], r.bytes[at + 1]);
        found = true;
    }
    // Without this the test would pass on an unchanged buffer if the writer stopped packing tag
    // 91.
    ASSERT_TRUE(found);
    Read back = readBack(join(recs));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.report->sortStack, tx->sortStack);
}

TEST(RptMemFormat, BigEndianAndMixedBuffersReadAlike) {
    auto report = busyReport(3);
    const std::vector<uint8_t> little = RptMemNew(report.get(), kByteOrderLittle)->data;
    const std::vector<uint8_t> big = RptMemNew(report.get(), kByteOrderBig)->data;
    ASSERT_EQ(big[0], 0x57);
    ASSERT_EQ(big[1], 0x44);
    std::vector<Record> l = records(little), b = records(big), mixed;
    // The mix below pairs records by position, so both orders must give the same number of records
    // in the same sequence.
    ASSERT_EQ(l.size(), b.size());
    for (size_t i = 0; i < l.size(); ++i)
        mixed.push_back(i % 2 ? b[i] : l[i]);
    for (const std::vector<uint8_t>& data : {big, join(mixed)}) {
        Read back = readBack(data);
        ASSERT_TRUE(back.ok);
        EXPECT_FALSE(back.info.damaged);
        expectSame(*report, *back.report);
        EXPECT_EQ(back.report->specifics.aging.intervals, 30);
    }
}

// The settings both hand-made buffers carry.
void expectHandMadeSettings(const ReportDefType& r, int16_t calendarType) {
    EXPECT_EQ(r.rowAxis, 3);
    EXPECT_EQ(r.rowInclude, 1);
    // A 32-bit value that sets both halves. Swapping bytes only within each 16-bit word would put
    // the halves in the wrong places in one of the two orders.
    EXPECT_EQ(r.rowAxisFlags, 0x10002);
    EXPECT_EQ(r.colAxis, 12);
    EXPECT_EQ(r.dateCrit.code, -2);
    EXPECT_EQ(r.dateCrit.kind, 1);
    EXPECT_EQ(r.basis, 1);
    EXPECT_EQ(r.calendarType, calendarType);
}

// Made by hand, not by our writer: settings (tag 1) and the single kind (tag 28) in big-endian order, then
// the end record in little-endian order.
//   00000000: 5744 0001 002e 0003 0001 0001 0002 000c  WD..............
//   00000010: 0000 fe01 0000 0000 0001 0001 0000 0000  ................
//   00000020: 0100 0000 ...                            (zeros to the end of the record)
TEST(RptMemFormat, AHandMadeBigEndianBufferReads) {
    std::vector<uint8_t> settings(46, 0);
    // Read as big-endian words: row axis 3, row include 1, flags 0001 0002 making 0x10002, column
    // axis 0x000C = 12 and a zero word. Then come two single bytes, date code 0xFE = -2 and kind
    // 1.
    const uint8_t head[] = {0x00, 0x03, 0x00, 0x01, 0x00, 0x01, 0x00,
                            0x02, 0x00, 0x0c, 0x00, 0x00, 0xfe, 0x01};
    std::copy(std::begin(head), std::end(head), settings.begin());
    // Basis and calendar type are 16-bit words at offsets 18 and 20, so in big-endian order the 1
    // belongs in the second byte. The two flags below are single bytes and have no order.
    settings[19] = 1; // basis
    settings[21] = 1; // calendar type
    settings[26] = 1; // ppPct
    settings[42] = 1; // collapsed
    std::vector<Record> recs = {raw(1, settings, kByteOrderBig), raw(28, {0x00, 0x05}, kByteOrderBig),
                                raw(0, {})};
    const std::vector<uint8_t> data = join(recs);
    ASSERT_EQ(data[0], 0x57);
    // 0x2E is 46, the data size of the settings record; the header's own six bytes are not counted
    // in it.
    ASSERT_EQ(data[5], 0x2e);
    Read back = readBack(data);
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.info.damaged);
    const ReportDefType& r = *back.report;
    expectHandMadeSettings(r, 1);
    EXPECT_TRUE(r.compareCols.ppPct);
    EXPECT_FALSE(r.compareCols.ppDiff);
    EXPECT_TRUE(r.isCollapsed);
    EXPECT_EQ(r.critEdit->viewChoice, 5);
}

// The bytes of an xxd dump (offset, hex groups, text column).
std::vector<uint8_t> fromXxd(const char* dump) {
    std::vector<uint8_t> out;
    for (const QString& line : QString::fromLatin1(dump).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The offset, colon and space take ten characters, and eight groups of four digits with a
        // space each take forty. Removing the spaces also shortens an incomplete last line: "0000
        // 00" gives three bytes.
        const QString hex = line.mid(10, 40).remove(QLatin1Char(' '));
        for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
            out.push_back(uint8_t(hex.mid(i, 2).toUInt(nullptr, 16)));
    }
    return out;
}

// Made by hand in the writer's order, little-endian: settings (tag 1: rows 3 with flags 0x10002, columns
// 12, dates -2 of kind 1, basis 1, tax year, budget column, header hidden, collapsed), the ageing record
// (tag 3: 30 and 90), a column-action stack behind "L" (tag 91: one action 2, 1, 4) and the end record.
TEST(RptMemFormat, AHandMadeLittleEndianBufferReads) {
    const std::vector<uint8_t> data = fromXxd(R"(
00000000: 4457 0100 2e00 0300 0100 0200 0100 0c00  DW..............
00000010: 0000 fe01 0000 0000 0100 0300 0000 0000  ................
00000020: 0000 0000 0000 0000 0000 0001 0000 0001  ................
00000030: 0100 0000 4457 0300 0400 1e00 5a00 4457  ....DW......Z.DW
00000040: 5b00 0900 4c01 0002 0001 0004 0044 5700  [...L........DW.
00000050: 0000 00                                  ...
)");
    // 52 bytes of settings, 10 of ageing, 15 of column actions and 6 for the end record make 83. A
    // slip in copying the dump fails here and not in a later, less clear check.
    ASSERT_EQ(data.size(), 83u);
    Read back = readBack(data);
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.info.damaged);
    EXPECT_FALSE(back.info.truncated);
    // The end record is not counted.
    EXPECT_EQ(back.info.recordsRead, 3);
    const ReportDefType& r = *back.report;
    expectHandMadeSettings(r, 3);
    EXPECT_TRUE(r.compareCols.budget);
    EXPECT_FALSE(r.compareCols.budDiff);
    EXPECT_TRUE(r.rvHeaderHidden);
    EXPECT_TRUE(r.isCollapsed);
    EXPECT_FALSE(r.filterBarHidden);
    EXPECT_EQ(r.specifics.aging.intervals, 30);
    EXPECT_EQ(r.specifics.aging.ageThrough, 90);
    EXPECT_EQ(r.sortStack, (std::vector<int16_t>{1, 2, 1, 4}));

    // Our writer packs the same settings record byte for byte.
    auto same = newReport();
    same->rowAxis = 3;
    same->rowInclude = 1;
    same->rowAxisFlags = 0x10002;
    same->colAxis = 12;
    same->dateCrit.code = -2;
    same->dateCrit.kind = 1;
    same->basis = 1;
    same->calendarType = 3;
    same->compareCols.budget = true;
    same->rvHeaderHidden = same->isCollapsed = true;
    const std::vector<Record> written = records(RptMemNew(same.get(), kByteOrderLittle)->data);
    ASSERT_FALSE(written.empty());
    // The first 52 bytes are the settings record, 6 of header and 46 of data. Every field not set
    // above must also be written as zero for this to hold.
    EXPECT_EQ(written.front().bytes, std::vector<uint8_t>(data.begin(), data.begin() + 52));
}

// The limit is 79 bytes of UTF-8, not 79 letters. The character 0xE9 takes two bytes, so 39 of
// them use 78 and a fortieth would end at byte 80.
TEST(RptMemFormat, TheHeaderNameKeeps79CharactersAndCutsOnACharacterBoundary) {
    auto report = newReport();
    report->format->texts[ReportFormat::kTitleText] = QString(79, QLatin1Char('a'));
    EXPECT_EQ(QString::fromUtf8(RptMemNew(report.get(), 1)->header.name).size(), 79);
    report->format->texts[ReportFormat::kTitleText] = QString(80, QLatin1Char('b'));
    EXPECT_EQ(QString::fromUtf8(RptMemNew(report.get(), 1)->header.name), QString(79, QLatin1Char('b')));
    // Two-byte characters: 39 fit in 79 bytes, never half of the fortieth.
    report->format->texts[ReportFormat::kTitleText] = QString(50, QChar(0xE9));
    EXPECT_EQ(QString::fromUtf8(RptMemNew(report.get(), 1)->header.name), QString(39, QChar(0xE9)));
    // Without a title of its own the default title is taken.
    report->format->texts[ReportFormat::kTitleText].clear();
    report->format->texts[ReportFormat::kDefaultTitleText] = QStringLiteral("Profit & Loss");
    EXPECT_STREQ(RptMemNew(report.get(), 1)->header.name, "Profit & Loss");
}

TEST(RptMemFormat, AKindSetWithoutItsSingleKindGetsItsLowestBit) {
    auto report = newReport();
    // 8 is bit 3, and kinds count from one, so the reader must derive 4.
    report->critEdit->viewMask = 8;
    std::vector<Record> recs = records(RptMemNew(report.get(), 1)->data);
    // The writer packs tag 28 even when no single kind was chosen, so it has to be taken out for
    // the reader to fall back on the set.
    std::erase_if(recs, [](const Record& r) { return r.tag == 28; });
    Read back = readBack(join(recs));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.report->critEdit->viewChoice, 4);
}

// Damage and failure are separate results: in each of these cases the read still succeeds and at
// most info.damaged is set. A wrong size for tag 30 and an unknown tag do not even count as
// damage.
TEST(RptMemFormat, WrongSizedUnknownAndOlderRecords) {
    const struct {
        const char* what;
        Record record;
        bool damaged;
    } cases[] = {
        {"hours and rate of size 3", raw(30, {1, 1, 0}), false},
        {"filter byte 49 of size 3", raw(49, {1, 0, 0}), true},
        {"unknown tag 54", raw(54, {9, 9}), false},
        {"unknown tag 60", raw(60, {1, 2, 3, 4}), false},
        {"older list filters of 1,920 bytes", raw(92, std::vector<uint8_t>(1920)), true},
        {"settings of 45 bytes", raw(1, std::vector<uint8_t>(45)), true},
        {"format of 1,627 bytes", raw(5, std::vector<uint8_t>(1627)), true},
        {"criterion header cut", raw(8, std::vector<uint8_t>(20)), true},
        {"column dictionary claiming more columns than it holds", raw(27, {200, 0, 0x90, 1, 0, 0}), true},
        {"column actions counting past the record", raw(91, {'L', 5, 0, 1, 0}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each record stands alone before the end record, so the damage flag can come from nothing
        // else.
        Read back = readBack(join({c.record, raw(0, {})}));
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.info.damaged, c.damaged);
    }
    // Hours and rate of the right size are restored.
    Read hours = readBack(join({raw(30, {1, 0}), raw(0, {})}));
    EXPECT_TRUE(hours.report->compareCols.hours);
    // The filter byte 49 of size 2 is.
    Read byte49 = readBack(join({raw(49, {2, 0}), raw(0, {})}));
    EXPECT_EQ(byte49.report->critEdit->reportFlags, 2);
}

TEST(RptMemFormat, ACalendarTypeOutsideTheThreeYearsIsCalendar) {
    auto report = newReport();
    for (int16_t kind : {0, 1, 2, 3, 7}) {
        report->calendarType = kind;
        Read back = readBack(RptMemNew(report.get(), 1)->data);
        // 0, 1 and 3 come back unchanged, while 2 and 7 come back as 0. The check spans writer and
        // reader together and does not show which of them makes the change.
        EXPECT_EQ(back.report->calendarType, kind == 2 || kind == 7 ? 0 : kind) << kind;
    }
}

// Plays both roles of a report procedure. On message 1, a is the address of a byte vector to fill,
// and returning 1 gets those bytes packed as tag 31. On message 2, returning 1 refuses the record
// and fails the whole read.
int32_t refusingProc(ReportDefType*, int16_t message, intptr_t a, intptr_t) {
    if (message == 1) {
        *reinterpret_cast<std::vector<uint8_t>*>(a) = {1, 2, 3};
        return 1;
    }
    return message == 2 ? 1 : 0;
}

TEST(RptMemFormat, TheReportsProcedureKeepsItsOwnRecordAndCanRefuseIt) {
    auto report = newReport();
    report->rptProc = &refusingProc;
    const std::vector<uint8_t> data = RptMemNew(report.get(), 1)->data;
    EXPECT_TRUE(has(tags(data), 31));
    auto into = newReport();
    // The refusal comes from the reading report's own procedure, so it must be set here too;
    // nothing of it travels in the buffer.
    into->rptProc = &refusingProc;
    EXPECT_FALSE(BuildReportFromMemorizedBuf(into.get(), data, 1, nullptr));
    // A record header that reads in neither order fails the read too.
    std::vector<uint8_t> bad = data;
    // Spoils the first byte of the first marker. readBack's report has no procedure, so no refusal
    // can be behind this failure.
    bad[0] = 0x12;
    EXPECT_FALSE(readBack(bad).ok);
}

TEST(RptMemFormat, ABufferAboveTheSizeLimitIsNotComplete) {
    auto report = newReport();
    for (EdListCritType* crit :
         {&report->critEdit->nameCrit, &report->critEdit->itemCrit, &report->critEdit->classCrit}) {
        crit->crit = kEdListCritSeveral;
        crit->selection = std::make_shared<EdListSelType>();
        crit->selection->items.resize(6000);
    }
    std::unique_ptr<MemRptType> mem = RptMemNew(report.get(), 1);
    // Going over the limit still returns an object. Callers must look at complete, since the data
    // kept is within the limit and the header's size agrees with it.
    EXPECT_FALSE(mem->complete);
    EXPECT_LE(mem->data.size(), size_t(kMemRptMaxDataSize));
    EXPECT_EQ(uint16_t(mem->header.size), mem->data.size() + 96);
}

TEST(RptMemFormat, CutAndScrambledBuffersAreReadWithinTheirBytes) {
    auto report = busyReport(1);
    const std::vector<uint8_t> data = RptMemNew(report.get(), 1)->data;
    for (size_t n = 0; n < data.size(); n += 7) {
        // Exactly the bytes handed over: a cut buffer reads up to its last whole record.
        std::vector<uint8_t> cut(data.begin(), data.begin() + long(n));
        Read back = readBack(cut);
        // For an empty buffer the call only has to return; no particular result is asked of it.
        if (n > 0) {
            EXPECT_TRUE(!back.ok || back.info.truncated || back.info.damaged) << n;
        }
    }
    // The fixed seed makes the engine give the same sequence on each run, so a failing round can
    // be repeated.
    std::mt19937 random(98);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> scrambled = data;
        for (int i = 0; i < 8; ++i)
            scrambled[random() % scrambled.size()] = uint8_t(random());
        // The result is ignored on purpose of the check: changed bytes may still form a valid
        // buffer, so only a crash or a memory checker's report counts as failure here.
        readBack(scrambled);
    }
    SUCCEED();
}

} // namespace

// The records' dates are 16-bit packed dates. The ends of custom ranges past 2027 ride in the wide-dates
// record (their fields stay null), which a buffer whose dates fit never has; a named period leaves its
// later ends out (the report works them out again from the code).
TEST(RptMemFormat, DatesAfter2027) {
    struct Case {
        DateType from, to;
        bool wide;
    };
    // The years are 2027, 2028, 2030 and 2099. In the second case only the end lies past 2027, and
    // one such end is enough to call for the wide-dates record.
    const Case cases[] = {
        {DateType(1, 1, 127), DateType(31, 12, 127), false},
        {DateType(1, 12, 127), DateType(15, 1, 128), true},
        {DateType(1, 1, 130), DateType(31, 12, 130), true},
        {DateType(31, 12, 199), DateType(31, 12, 199), true},
    };
    // Must stay a constant expression: the lambda that searches for this tag further down uses it
    // without capturing it.
    constexpr int16_t kWideTag = 93;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.GetFullYear());
        auto custom = busyReport(0);
        custom->dateCrit = {kDTCritCustom, 1, c.from, c.to};
        TCritEditType& f = *custom->critEdit;
        f.dueRange = {kDTCritCustom, 1, c.from, c.to};
        f.billedRange = {kDTCritCustom, 1, c.from, c.to};
        f.listCrits.toDoDate.lowDate = c.from;
        f.listCrits.toDoDate.highDate = c.to;
        // Both orders are tried because the wide-dates record carries multi-byte values of its
        // own.
        for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
            std::unique_ptr<MemRptType> mem = RptMemNew(custom.get(), order);
            ASSERT_TRUE(mem);
            EXPECT_TRUE(mem->complete);
            EXPECT_EQ(has(tags(mem->data), kWideTag), c.wide);
            auto back = newReport(7);
            MemRptReadInfo info;
            ASSERT_TRUE(BuildReportFromMemorizedBuf(back.get(), mem->data, order, &info));
            EXPECT_FALSE(info.damaged);
            expectSame(*custom, *back);
            const TCritEditType& g = *back->critEdit;
            EXPECT_EQ(g.dueRange.from, c.from);
            EXPECT_EQ(g.dueRange.to, c.to);
            EXPECT_EQ(g.billedRange.to, c.to);
            EXPECT_EQ(g.listCrits.toDoDate.lowDate, c.from);
            EXPECT_EQ(g.listCrits.toDoDate.highDate, c.to);
            EXPECT_EQ(g.listCrits.toDoDate.macro, 13);
        }
    }

    // A wide-dates record naming a slot or a date that is not ours is damage and changes nothing.
    auto custom = busyReport(0);
    custom->dateCrit = {kDTCritCustom, 1, DateType(1, 1, 130), DateType(31, 12, 130)};
    std::vector<Record> recs = records(RptMemNew(custom.get(), kByteOrderLittle)->data);
    // The iterator is used to overwrite this record in place for each bad payload, so recs must
    // not grow or shrink while the loop runs.
    auto wide = std::find_if(recs.begin(), recs.end(), [](const Record& r) { return r.tag == kWideTag; });
    ASSERT_NE(wide, recs.end());
    // The two six-byte payloads differ only in the second byte (200 against 1) and the fifth (0x01
    // against 0x40), so each breaks one thing. The two-byte payload in the loop is too short to
    // hold such an entry.
    const std::vector<uint8_t> badSlot = {1, 200, 0x3F, 0x05, 0x01, 0x00};
    const std::vector<uint8_t> badDate = {1, 1, 0x3F, 0x05, 0x40, 0x00};
    for (const std::vector<uint8_t>& bad : {badSlot, badDate, std::vector<uint8_t>{2, 1}}) {
        *wide = raw(kWideTag, bad);
        auto back = newReport(7);
        MemRptReadInfo info;
        ASSERT_TRUE(BuildReportFromMemorizedBuf(back.get(), join(recs), kByteOrderLittle, &info));
        EXPECT_TRUE(info.damaged);
        // The ordinary date field cannot hold 2030 and was written as null. With the wide record
        // rejected, the end date must stay null and not take a partly read value.
        EXPECT_TRUE(back->dateCrit.to.IsZero());
    }

    auto named = busyReport(0);
    named->dateCrit = {kDTCritThisYear, 1, DateType(1, 1, 130), DateType(31, 12, 130)};
    std::unique_ptr<MemRptType> mem = RptMemNew(named.get(), kByteOrderLittle);
    ASSERT_TRUE(mem);
    EXPECT_TRUE(mem->complete);
    // The same 2030 dates that forced a wide-dates record for a custom range do not do so here,
    // and the buffer still counts as complete.
    EXPECT_FALSE(has(tags(mem->data), kWideTag));
    auto back = newReport(7);
    ASSERT_TRUE(BuildReportFromMemorizedBuf(back.get(), mem->data, kByteOrderLittle));
    EXPECT_EQ(back->dateCrit.code, kDTCritThisYear);
    EXPECT_TRUE(back->dateCrit.to.IsZero());
}
