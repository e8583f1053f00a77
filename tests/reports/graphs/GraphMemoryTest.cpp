// The saved-desktop record of a graphs window: its stored form and the checks a stored buffer must pass.

#include "reports/graphs/GraphMemory.h"

#include "records/ByteOrder.h"

#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The tests turn an analyzer into a record with GraphMemNew, write it to bytes with GraphMemToDisk
// and read it back with GraphMemFromDisk, which answers null for a buffer it refuses. The refusal
// cases start from a good record or a good buffer and spoil one thing at a time, so that each row
// exercises its own check. Dates too large for the 16-bit fields are recognised by size: their
// buffers must be longer than that of a plain record. Years in DateType count from 1900, so 120 is
// 2020.
std::unique_ptr<CAnalyzer> incomeAndExpense() {
    DateCritType dates;
    dates.code = kDTCritCustom;
    dates.kind = 1;
    dates.from = DateType(1, 2, 120);
    dates.to = DateType(30, 6, 120);
    auto a = CAnalyzer::NewAnalyzer(0, &dates);
    a->graphType = 2;
    a->showIncome = 1;
    return a;
}

TEST(GraphMemory, TheRecordRoundTripsInEitherByteOrder) {
    auto a = incomeAndExpense();
    std::unique_ptr<GraphMem40> record = GraphMemNew(*a);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->graph2Info, 0u); // 1 - showIncome
    for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
        const QByteArray bytes = GraphMemToDisk(*record, order);
        ASSERT_FALSE(bytes.isEmpty());
        std::unique_ptr<GraphMem40> back = GraphMemFromDisk(bytes.constData(), int32_t(bytes.size()), order);
        ASSERT_TRUE(back) << order;
        EXPECT_EQ(back->whichAnalyzer, 0);
        EXPECT_EQ(back->graph1Info, 2u);
        EXPECT_EQ(back->graph2Info, 0u);
        const DateCritType d = GraphMemDates(*back);
        EXPECT_EQ(d.code, kDTCritCustom);
        EXPECT_EQ(d.kind, 1);
        EXPECT_EQ(d.from, DateType(1, 2, 120));
        EXPECT_EQ(d.to, DateType(30, 6, 120));
        // The dates alone do not carry the income or expense choice, so a fresh analyzer made from
        // them also needs the record. The stored graph2Info of 0 must turn back into 1 - 0 = 1,
        // the showIncome set at the start.
        std::unique_ptr<CAnalyzer> restored = CAnalyzer::NewAnalyzer(0, &d);
        EXPECT_EQ(GraphRestoreIncExpButtons(*restored, *back), 1);
    }
    // A zoom window is never saved.
    EXPECT_FALSE(GraphMemNew(*CAnalyzer::NewAnalyzer(1, nullptr)));
}

TEST(GraphMemory, ADamagedBufferReopensNothing) {
    auto a = incomeAndExpense();
    std::unique_ptr<GraphMem40> record = GraphMemNew(*a);
    const struct {
        const char* what;
        std::function<void(GraphMem40&)> damage;
        // The cut is applied to the finished bytes, while damage changes the record before it is
        // written. A row uses one or the other.
        int cut; // bytes dropped from the end
    } rows[] = {
        {"short", [](GraphMem40&) {}, 3},
        {"empty", [](GraphMem40&) {}, 1000},
        {"version 2", [](GraphMem40& r) { r.graphMemVersion = 2; }, 0},
        {"kind 1", [](GraphMem40& r) { r.whichAnalyzer = 1; }, 0},
        {"kind 9", [](GraphMem40& r) { r.whichAnalyzer = 9; }, 0},
        {"negative kind", [](GraphMem40& r) { r.whichAnalyzer = -3; }, 0},
        {"macro 99", [](GraphMem40& r) { r.dateCrit->macro = 99; }, 0},
        {"calendar 7", [](GraphMem40& r) { r.dateCrit->calendarType = 7; }, 0},
        {"a date before 1928", [](GraphMem40& r) { r.dateCrit->lowDate = DateType(1, 1, 20); }, 0},
        {"a date of month 14",
         [](GraphMem40& r) { r.dateCrit->highDate.Set(uint16_t((120 << 9) | (14 << 5) | 3)); }, 0},
    };
    for (const auto& row : rows) {
        // Every row needs its own undamaged start. The date criteria sit behind a pointer, so
        // their contents are copied; damage done through copy.dateCrit then cannot leak into the
        // shared record and the rows after it.
        GraphMem40 copy;
        copy.graphMemVersion = record->graphMemVersion;
        copy.whichAnalyzer = record->whichAnalyzer;
        *copy.dateCrit = *record->dateCrit;
        copy.graph1Info = record->graph1Info;
        copy.graph2Info = record->graph2Info;
        row.damage(copy);
        QByteArray bytes = GraphMemToDisk(copy, kByteOrderLittle);
        // The cut is limited to the buffer's size, so the row that asks for 1000 bytes leaves an
        // empty buffer.
        bytes.chop(std::min<int>(row.cut, int(bytes.size())));
        EXPECT_FALSE(GraphMemFromDisk(bytes.constData(), int32_t(bytes.size()), kByteOrderLittle))
            << row.what;
    }
    // A null pointer must be refused even though the length claims 20 bytes.
    EXPECT_FALSE(GraphMemFromDisk(nullptr, 20, kByteOrderLittle));
}

} // namespace

// The stored dates are 16-bit packed dates: a custom range past 2027 keeps its ends in a trailer, which a
// record whose dates fit never gets; a trailer with a date outside the dates in use refuses the record. A
// named period leaves its later ends out, as reopening works them out again.
TEST(GraphMemory, DatesAfter2027) {
    struct Case {
        DateType from, to;
        bool trailer;
    };
    // A packed date is year << 9 | month << 5 | day. 31 December 2027 gives 65024 + 384 + 31 =
    // 65439 and still fits 16 bits; 31 January 2028 gives 65536 + 32 + 31 = 65599 and does not.
    // One end that does not fit is enough for a trailer, as the second row shows.
    const Case cases[] = {
        {DateType(1, 1, 127), DateType(31, 12, 127), false},
        {DateType(1, 12, 127), DateType(31, 1, 128), true},
        {DateType(1, 1, 130), DateType(31, 12, 130), true},
        {DateType(1, 1, 199), DateType(31, 12, 199), true},
    };
    // The size of a record whose 2020 dates fit, used below both as the measure for a trailer and
    // as the length of the record without one.
    const int32_t plain = int32_t(GraphMemToDisk(*GraphMemNew(*incomeAndExpense()), kByteOrderLittle).size());
    for (const Case& c : cases) {
        DateCritType custom{kDTCritCustom, 1, c.from, c.to};
        std::unique_ptr<GraphMem40> record = GraphMemNew(*CAnalyzer::NewAnalyzer(0, &custom));
        ASSERT_TRUE(record);
        for (int32_t order : {kByteOrderLittle, kByteOrderBig}) {
            const QByteArray bytes = GraphMemToDisk(*record, order);
            SCOPED_TRACE(c.to.GetFullYear());
            EXPECT_EQ(bytes.size() > plain, c.trailer);
            std::unique_ptr<GraphMem40> back =
                GraphMemFromDisk(bytes.constData(), int32_t(bytes.size()), order);
            ASSERT_TRUE(back);
            EXPECT_EQ(GraphMemDates(*back).from, c.from);
            EXPECT_EQ(GraphMemDates(*back).to, c.to);
            // A reader of the record alone sees no date where the trailer holds one.
            back = GraphMemFromDisk(bytes.constData(), plain, order);
            ASSERT_TRUE(back);
            EXPECT_EQ(GraphMemDates(*back).to, c.trailer ? DateType() : c.to);
        }
    }
    DateCritType custom{kDTCritCustom, 1, DateType(1, 1, 130), DateType(31, 12, 130)};
    QByteArray bytes = GraphMemToDisk(*GraphMemNew(*CAnalyzer::NewAnalyzer(0, &custom)), kByteOrderLittle);
    // In order: 1 January 1920, which is too early; a value with only bit 20 set, so its month and
    // day are 0; and a date in month 14.
    for (const uint32_t bad :
         {DateType(1, 1, 20).Get(), uint32_t(1) << 20, uint32_t((130 << 9) | (14 << 5) | 3)}) {
        QByteArray damaged = bytes;
        // The last four bytes belong to the trailer, so only a date there is spoiled and the
        // record before it stays good. Calling data() on the copy detaches it, which keeps bytes
        // intact for the next value.
        qToLittleEndian<uint32_t>(bad, damaged.data() + damaged.size() - 4);
        EXPECT_FALSE(GraphMemFromDisk(damaged.constData(), int32_t(damaged.size()), kByteOrderLittle)) << bad;
    }

    // With today in 2030, this year's ends lie past 2027 and would not fit the 16-bit fields, yet
    // no trailer may appear.
    SetTodayOverride(DateType(15, 6, 130));
    DateCritType named;
    named.code = kDTCritThisYear;
    named.kind = 1;
    std::unique_ptr<GraphMem40> record = GraphMemNew(*CAnalyzer::NewAnalyzer(0, &named));
    // The override is global, so it is cleared before the first assertion that could leave the
    // test early and pass a false today on to later tests.
    SetTodayOverride(std::nullopt);
    ASSERT_TRUE(record);
    bytes = GraphMemToDisk(*record, kByteOrderLittle);
    EXPECT_EQ(bytes.size(), plain);
    std::unique_ptr<GraphMem40> back =
        GraphMemFromDisk(bytes.constData(), int32_t(bytes.size()), kByteOrderLittle);
    ASSERT_TRUE(back);
    EXPECT_EQ(GraphMemDates(*back).code, kDTCritThisYear);
    EXPECT_TRUE(GraphMemDates(*back).to.IsZero());
}
