// The conversion rules of the dictionary engine, on small tables made for each case.

#include "DictTestSupport.h"

#include "dict/DataDictRecordBuffer.h"
#include "dict/TagBuf.h"
#include "records/BLOB.h"
#include "records/DBBuf.h"

#include <QVariantMap>

#include <cstddef>
#include <vector>

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

struct Plain {
    int16_t s;
    uint32_t l;
    int32_t e1; // enumeration of size code 1
    uint8_t b;
    char text[8];
    BalType amount;
    TimeType70 time;
};

TFDataDict* plainTable() {
    static TFDataDict t[] = {
        {kDDShort, 0, int16_t(offsetof(Plain, s)), "s"},
        {kDDULong, 0, int16_t(offsetof(Plain, l)), "l"},
        {kDDEnum, 1, int16_t(offsetof(Plain, e1)), "e1"},
        {kDDByte, 0, int16_t(offsetof(Plain, b)), "b"},
        {kDDText, 8, int16_t(offsetof(Plain, text)), "text"},
        {kDDAmount, 0, int16_t(offsetof(Plain, amount)), "amount"},
        {kDDTime, 0, int16_t(offsetof(Plain, time)), "time"},
        {kDDEnd, 0, 0, "END OF LIST"},
    };
    return t;
}

// The stored form of Plain in big-endian order: s=0x0102, l=0x0A0B0C0D, e1=3, b=9, "abc", $5.25, 5,400 s.
std::vector<uint8_t> plainBigEndian() {
    return bytes({0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 3, 9, 'a', 'b', 'c',  0,    0, 0,
                  0,    0,    0x19, 0x00, 0,    0,    0, 5, 0,   0,   0x15, 0x18, 0, 0});
}

} // namespace

TEST_F(DictTest, BigEndianStoredBytesComeOutInMemoryOrder) {
    DataDictInfo info(plainTable(), sizeof(Plain), "Plain");
    ASSERT_EQ(info.diskSize(), 28);
    const auto disk = plainBigEndian();
    Plain p{};
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &p, disk.data(), int16_t(disk.size()), 0, false);
    EXPECT_EQ(p.s, 0x0102);
    EXPECT_EQ(p.l, 0x0A0B0C0Du);
    EXPECT_EQ(p.e1, 3); // one byte on disk, 32 bits in memory
    EXPECT_EQ(p.b, 9);
    EXPECT_STREQ(p.text, "abc");
    EXPECT_TRUE(p.amount.IsDollar());
    EXPECT_EQ(p.amount.GetDollars(), 5u);
    EXPECT_EQ(p.amount.GetCents(), 25);
    EXPECT_EQ(p.time.seconds, 5400);

    // Written back in big-endian order it is the same bytes; in its own order the multi-byte fields turn.
    EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &p), disk);
    const auto little = info.MemToDiskBytes(kByteOrderLittle, kByteOrderLittle, &p);
    EXPECT_EQ(little[0], 0x02);
    EXPECT_EQ(little[2], 0x0D);
    Plain same{};
    info.DiskToMem(kByteOrderLittle, kByteOrderLittle, &same, little.data(), int16_t(little.size()), 0,
                   false);
    EXPECT_EQ(same.s, 0x0102);
    EXPECT_EQ(same.l, 0x0A0B0C0Du);
}

TEST_F(DictTest, ValueMapHoldsNumbersTextsAmountsAndHours) {
    DataDictInfo info(plainTable(), sizeof(Plain), "Plain");
    const auto disk = plainBigEndian();
    const QVariantMap m =
        info.DiskToMem(kByteOrderBig, kByteOrderLittle, nullptr, disk.data(), int16_t(disk.size()), 0, false);
    EXPECT_EQ(m.value("s").toInt(), 0x0102);
    EXPECT_EQ(m.value("l").toLongLong(), 0x0A0B0C0D);
    EXPECT_EQ(m.value("e1").toInt(), 3);
    EXPECT_EQ(m.value("text").toString(), "abc");
    EXPECT_EQ(m.value("amount").toString(), "5.25$");
    EXPECT_EQ(m.value("time").toString(), "1.5#");

    // An empty time reads as an empty quantity, which is the empty text.
    auto empty = disk;
    empty[26] = 0x80;
    empty[27] = 0x00;
    EXPECT_EQ(info.DiskToMem(kByteOrderBig, kByteOrderLittle, nullptr, empty.data(), int16_t(empty.size()), 0,
                             false)
                  .value("time")
                  .toString(),
              "");
}

TEST_F(DictTest, ShortStoredBytesLeaveTheRestOfTheRecordAlone) {
    DataDictInfo info(plainTable(), sizeof(Plain), "Plain");
    const auto disk = plainBigEndian();
    struct Case {
        int16_t length;
        int16_t s;
        uint32_t l;
        uint8_t b;
    } cases[] = {
        {0, 77, 77, 77},     // nothing
        {1, 77, 77, 77},     // half a short is not read
        {2, 0x0102, 77, 77}, // only the short fits
        {7, 0x0102, 0x0A0B0C0D, 77},
        {8, 0x0102, 0x0A0B0C0D, 9},
    };
    for (const Case& c : cases) {
        Plain p{};
        p.s = 77;
        p.l = 77;
        p.b = 77;
        info.DiskToMem(kByteOrderBig, kByteOrderLittle, &p, disk.data(), c.length, 0, false);
        EXPECT_EQ(p.s, c.s) << c.length;
        EXPECT_EQ(p.l, c.l) << c.length;
        EXPECT_EQ(p.b, c.b) << c.length;
    }
    // A memory length that stops before a field keeps that field out of reach.
    Plain p{};
    p.l = 77;
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &p, disk.data(), int16_t(disk.size()),
                   int16_t(offsetof(Plain, l)), false);
    EXPECT_EQ(p.s, 0x0102);
    EXPECT_EQ(p.l, 77u);
}

TEST_F(DictTest, UnwrittenMemoryIsStoredAsZeros) {
    struct Rec {
        int16_t a;
        uint16_t b;
        int16_t c; // held as 16 bits, stored as 32
    } r;
    std::memset(&r, 0xCD, sizeof r);
    TFDataDict t[] = {{kDDShort, 0, 0, "a"},
                      {kDDUShort, 0, 2, "b"},
                      {kDDRecNum32To16, 0, 4, "c"},
                      {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, sizeof r, "Rec");
    EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r), std::vector<uint8_t>(8, 0));
    r.c = -2;
    EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r),
              bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST_F(DictTest, SubRecordOffsetsBecomeAbsoluteOnce) {
    TFDataDict t[] = {
        {kDDShort, 0, 0, "first"},
        {kDDSubrecord, 0, 8, "inner"},
        {kDDShort, 0, 2, "member"},
        {kDDSubrecord, 0, 4, "nested"},
        {kDDShort, 0, 1, "deep"},
        {kDDSubrecord, 1, 0, "subrecord end"},
        {kDDSubrecord, 1, 0, "subrecord end"},
        {kDDShort, 0, 20, "after"},
        {kDDEnd, 0, 0, "END OF LIST"},
    };
    DataDictInfo first(t, 32, "Sub");
    EXPECT_EQ(t[2].offset, 10);
    EXPECT_EQ(t[1].param, 2);
    EXPECT_EQ(t[4].offset, 13); // 8 + 4 + 1
    EXPECT_EQ(t[7].offset, 20);
    DataDictInfo second(t, 32, "Sub");
    EXPECT_EQ(t[2].offset, 10);
    EXPECT_EQ(t[4].offset, 13);
    EXPECT_EQ(first.diskSize(), 8);
}

TEST_F(DictTest, ArraySizesAndElementKeys) {
    struct Elem {
        int16_t recNum;
        int16_t pad;
    };
    struct Rec {
        int16_t count;
        Elem fixed10[10];
        Elem fixed20[20];
        Elem* dyn;
    };
    TFDataDict t[] = {
        {kDDShort, 0, int16_t(offsetof(Rec, count)), "count"},
        {kDDArray, 10, int16_t(offsetof(Rec, fixed10)), "entry"},
        {kDDShort, 0, 0, "recNum"},
        {kDDArrayEnd, int16_t(sizeof(Elem)), 0, "entry"},
        {kDDArray, 20, int16_t(offsetof(Rec, fixed20)), "list"},
        {kDDShort, 0, 0, "recNum"},
        {kDDArrayEnd, int16_t(sizeof(Elem)), 0, "list"},
        {kDDDynPtrArray, int16_t(offsetof(Rec, count)), int16_t(offsetof(Rec, dyn)), "dyn"},
        {kDDShort, 0, 0, "recNum"},
        {kDDArrayEnd, int16_t(sizeof(Elem)), 0, "dyn"},
        {kDDEnd, 0, 0, "END OF LIST"},
    };
    TFDataDict noDyn[] = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, sizeof(Rec), "Rec");
    EXPECT_EQ(info.diskSize(), 2 + 20 + 40); // the dynamic array counts nothing statically
    EXPECT_TRUE(info.IsDynamic());
    Elem block[3] = {{1, 0}, {2, 0}, {3, 0}};
    Rec r{};
    r.count = 3;
    r.dyn = block;
    EXPECT_EQ(info.DataDictDiskSizeDyn(&r), 62 + 6);

    // Read back through the reference, the dynamic elements arrive in the caller's block, as many as the
    // count the caller left says it holds.
    const auto disk = info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r);
    Elem into[3] = {};
    Rec back{};
    back.count = 3;
    back.dyn = into;
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &back, disk.data(), int16_t(disk.size()), 0, false);
    EXPECT_EQ(into[2].recNum, 3);
    EXPECT_EQ(back.count, 3);
    Elem small[2] = {};
    Rec two{};
    two.count = 2;
    two.dyn = small;
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &two, disk.data(), int16_t(disk.size()), 0, false);
    EXPECT_EQ(small[1].recNum, 2);
    EXPECT_EQ(two.count, 2);

    // Keys: one digit below 11 elements, two from 11.
    DataDictInfo fixedOnly(noDyn, sizeof(Rec), "Rec");
    for (int k = 0; k < 20; ++k) {
        r.fixed10[k % 10].recNum = int16_t(k % 10);
        r.fixed20[k].recNum = int16_t(100 + k);
    }
    const auto stored = fixedOnly.MemToDiskBytes(kByteOrderLittle, kByteOrderLittle, &r);
    const QVariantMap m = fixedOnly.DiskToMem(kByteOrderLittle, kByteOrderLittle, nullptr, stored.data(),
                                              int16_t(stored.size()), 0, false);
    EXPECT_EQ(m.value("entry0_recNum").toInt(), 0);
    EXPECT_EQ(m.value("entry9_recNum").toInt(), 9);
    EXPECT_EQ(m.value("list00_recNum").toInt(), 100);
    EXPECT_EQ(m.value("list07_recNum").toInt(), 107);
    EXPECT_EQ(m.value("list19_recNum").toInt(), 119);
    EXPECT_FALSE(m.contains("list7_recNum"));
    EXPECT_EQ(m.size(), 1 + 10 + 20);

    // A dynamic array cannot be read into a map: a defect of the caller.
    EXPECT_THROW(
        info.DiskToMem(kByteOrderBig, kByteOrderLittle, nullptr, disk.data(), int16_t(disk.size()), 0, false),
        DictProcessEnded);
}

TEST_F(DictTest, HundredElementArrayKeysUseTwoDigits) {
    struct Item {
        int16_t cPayItem;
    } items[100];
    for (int k = 0; k < 100; ++k) {
        items[k].cPayItem = int16_t(k * 3);
    }
    struct Rec {
        Item* pItems;
    } r{items};
    TFDataDict t[] = {{kDDPtrArray, 100, 0, "customItems.pItems"},
                      {kDDShort, 0, 0, "cPayItem"},
                      {kDDArrayEnd, int16_t(sizeof(Item)), 0, "customItems.pItems"},
                      {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, sizeof r, "Rec");
    const auto disk = info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r);
    ASSERT_EQ(disk.size(), 200u);
    const QVariantMap m =
        info.DiskToMem(kByteOrderBig, kByteOrderLittle, nullptr, disk.data(), 200, 0, false);
    EXPECT_EQ(m.value("customItems.pItems00_cPayItem").toInt(), 0);
    EXPECT_EQ(m.value("customItems.pItems07_cPayItem").toInt(), 21);
    EXPECT_EQ(m.value("customItems.pItems99_cPayItem").toInt(), 297);
}

TEST_F(DictTest, BitGroupsPackFieldsFromTheLowBit) {
    struct Rec {
        uint8_t f0, f1, f2;
        int16_t four;
    } r{1, 0, 1, 5};
    TFDataDict t[] = {
        {kDDBitStart, 0, 0, "bit start"},
        {kDDBitFlag, 1, int16_t(offsetof(Rec, f0)), "f0"},
        {kDDBitFlag, 1, int16_t(offsetof(Rec, f1)), "f1"},
        {kDDBitBool, 1, int16_t(offsetof(Rec, f2)), "f2"},
        {kDDBitShortAlt, 4, int16_t(offsetof(Rec, four)), "four"},
        {kDDBitPad, 25, 0, "bit pad"},
        {kDDBitEnd, 0, 0, "bit end"},
        {kDDEnd, 0, 0, "END OF LIST"},
    };
    DataDictInfo info(t, sizeof r, "Bits");
    EXPECT_EQ(info.diskSize(), 4);
    EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderLittle, &r), bytes({0x2D, 0, 0, 0}));
    EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r), bytes({0, 0, 0, 0x2D}));

    const auto disk = bytes({0, 0, 0, 0x2D});
    Rec back{};
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &back, disk.data(), 4, 0, false);
    EXPECT_EQ(back.f0, 1);
    EXPECT_EQ(back.f1, 0);
    EXPECT_EQ(back.f2, 1);
    EXPECT_EQ(back.four, 5);
    const QVariantMap m = info.DiskToMem(kByteOrderBig, kByteOrderLittle, nullptr, disk.data(), 4, 0, false);
    EXPECT_EQ(m.value("f0").toBool(), true);
    EXPECT_EQ(m.value("f1").toBool(), false);
    EXPECT_EQ(m.value("four").toInt(), 5);
}

TEST_F(DictTest, VariableTextsEndOnAnEvenPosition) {
    struct Rec {
        int16_t id;
        QString title;
        int16_t after;
    };
    TFDataDict t[] = {{kDDShort, 0, int16_t(offsetof(Rec, id)), "id"},
                      {kDDString, 0, int16_t(offsetof(Rec, title)), "title"},
                      {kDDShort, 0, int16_t(offsetof(Rec, after)), "after"},
                      {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, sizeof(Rec), "Rec");
    EXPECT_EQ(info.diskSize(), 4);
    struct Case {
        const char* text;
        std::vector<uint8_t> disk;
    } cases[] = {
        {"ab", bytes({0, 1, 'a', 'b', 0, 0, 0, 7})},    // two characters, terminator, filler
        {"abc", bytes({0, 1, 'a', 'b', 'c', 0, 0, 7})}, // three: no filler needed
        {"abcd", bytes({0, 1, 'a', 'b', 'c', 'd', 0, 0, 0, 7})},
        {"", bytes({0, 1, 0, 0, 0, 7})},
    };
    for (const Case& c : cases) {
        Rec r{};
        info.DiskToMem(kByteOrderBig, kByteOrderLittle, &r, c.disk.data(), int16_t(c.disk.size()), 0, false);
        EXPECT_EQ(r.id, 1) << c.text;
        EXPECT_EQ(r.title, QString::fromUtf8(c.text));
        EXPECT_EQ(r.after, 7) << c.text;
    }
    // A text without its terminator is not read, nor anything after it.
    const auto cut = bytes({0, 1, 'a', 'b'});
    Rec r{};
    r.title = "keep";
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &r, cut.data(), 4, 0, false);
    EXPECT_EQ(r.title, "keep");
}

TEST_F(DictTest, EntrySizesAndEnumerationWidths) {
    struct Case {
        TFDataDict entry;
        int16_t disk;
    } cases[] = {
        {{kDDText, 42, 0, ""}, 42},       {{kDDDocNumber, 0, 0, ""}, 12},  {{kDDDocNumber, 21, 0, ""}, 21},
        {{kDDEnum, 0, 0, ""}, 2},         {{kDDEnum, 1, 0, ""}, 1},        {{kDDEnum, 4, 0, ""}, 2},
        {{kDDWinAmount, 0, 0, ""}, 9},    {{kDDShortArray, 5, 0, ""}, 10}, {{kDDLongOrShort, 2, 0, ""}, 2},
        {{kDDLongOrShort, 0, 0, ""}, 4},  {{kDDBitEnd, 0, 0, ""}, 4},      {{kDDBitEnd, 2, 0, ""}, 2},
        {{kDDString, 0, 0, ""}, 0},       {{kDDTime, 0, 0, ""}, 6},        {{kDDBitFlag, 3, 0, ""}, 0},
        {{kDDRecNum32To16, 0, 0, ""}, 4}, {{kDDSubrecord, 0, 0, ""}, 0},   {{49, 0, 0, ""}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataDictEntryToDiskSize(&c.entry), c.disk) << c.entry.type << "/" << c.entry.param;
    }
    int16_t disk = 0, mem = 0;
    EXPECT_EQ(DataDictInfo::EnumSizes(1, &disk, &mem), 'H');
    EXPECT_EQ(disk, 1);
    EXPECT_EQ(mem, 4);

    // A one-byte enumeration is widened with its sign; a 16-bit one is swapped between orders.
    const uint8_t minusTwo = 0xFE;
    int32_t wide = 0;
    EXPECT_EQ(DataDictInfo::MoveEnum(kByteOrderBig, kByteOrderLittle, 1, &minusTwo, &wide, kEnumDiskToMem),
              -2);
    EXPECT_EQ(wide, -2);
    const uint8_t big[2] = {0x01, 0x02};
    int16_t narrow = 0;
    DataDictInfo::MoveEnum(kByteOrderBig, kByteOrderLittle, 0, big, &narrow, kEnumDiskToMem);
    EXPECT_EQ(narrow, 0x0102);

    // A bit-group end of another width is a defect of the table.
    const TFDataDict bad{kDDBitEnd, 1, 0, ""};
    EXPECT_THROW(DataDictEntryToDiskSize(&bad), DictProcessEnded);
}

TEST_F(DictTest, WasParentIsReadAsTheParentNumber) {
    TFDataDict t[] = {{kDDAmount, 0, 0, "wasParent"}, {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, 6, "Rec");
    const auto disk = bytes({0x00, 0x2A, 0, 0, 0, 0});
    const QVariantMap m = info.DiskToMem(kByteOrderBig, kByteOrderLittle, nullptr, disk.data(), 6, 0, false);
    EXPECT_FALSE(m.contains("wasParent"));
    EXPECT_EQ(m.value("parent").toInt(), 42);
}

TEST_F(DictTest, InPlaceSwapAndArrayWriteBuffer) {
    struct Rec {
        int16_t a;
        uint32_t b;
    };
    TFDataDict t[] = {{kDDShort, 0, 0, "a"}, {kDDULong, 0, 2, "b"}, {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, 6, "Rec");
    auto raw = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(info.SwapArray(raw.data(), 2), raw.data() + 12);
    EXPECT_EQ(raw, bytes({2, 1, 6, 5, 4, 3, 8, 7, 12, 11, 10, 9}));
    DataDictInfo none(nullptr, 6, "None");
    EXPECT_EQ(none.Swap(raw.data()), nullptr);

    // Three records side by side in memory become three stored records.
    Rec recs[3] = {{1, 10}, {2, 20}, {3, 30}};
    TFDataDict packed[] = {{kDDShort, 0, int16_t(offsetof(Rec, a)), "a"},
                           {kDDULong, 0, int16_t(offsetof(Rec, b)), "b"},
                           {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo recInfo(packed, sizeof(Rec), "Rec");
    DataDictRecordBuffer buf(kByteOrderLittle, recs, recInfo);
    uint16_t length = 0;
    const auto* out = static_cast<const uint8_t*>(buf.GetArrayFlippedWriteBuffer(kByteOrderBig, &length, 3));
    ASSERT_EQ(length, 18);
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(out[13], 3);
    EXPECT_EQ(out[17], 30);

    // And read back into a fresh array.
    Rec back[3] = {};
    DataDictRecordBuffer in(kByteOrderLittle, back, recInfo);
    uint16_t room = 0;
    std::memcpy(in.GetReadBuffer(&room), out, length);
    EXPECT_TRUE(in.ReleaseArrayAndFlipReadBufferPtr(kByteOrderBig, length, 3));
    EXPECT_EQ(back[2].a, 3);
    EXPECT_EQ(back[2].b, 30u);
}

TEST_F(DictTest, TextsFollowTheRecordEncodings) {
    struct Rec {
        char name[8];
    } r{};
    TFDataDict t[] = {{kDDText, 8, 0, "name"}, {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, sizeof r, "Rec");
    const uint8_t macRoman[8] = {'C', 'a', 'f', 0x8E, 0, 0, 0, 0}; // "Café"
    {
        ScopedRecordEncodings enc(kTextEncodingMacRoman, kTextEncodingWindowsLatin1);
        info.DiskToMem(kByteOrderBig, kByteOrderLittle, &r, macRoman, 8, 0, false);
        EXPECT_STREQ(r.name, "Caf\xC3\xA9");
        EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r),
                  bytes({'C', 'a', 'f', 0xE9, 0, 0, 0, 0}));
    }
    // A text longer than its field is cut, never on half a character.
    std::strcpy(r.name, "abcdef\xC3");
    const uint8_t utf8[8] = {'a', 'b', 'c', 'd', 'e', 'f', 0xC3, 0xA9};
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &r, utf8, 8, 0, false);
    EXPECT_STREQ(r.name, "abcdef");
}

TEST_F(DictTest, FieldListForTheRecordFileLibrary) {
    TFDataDict t[] = {
        {kDDIndexKey, 2, 0, "index key"}, {kDDText, 10, 0, "name"},      {kDDPad, 2, 0, "pad bytes"},
        {kDDArray, 2, 12, "pair"},        {kDDShort, 0, 0, "v"},         {kDDArrayEnd, 2, 0, "pair"},
        {kDDAmount, 0, 16, "bal"},        {kDDEnd, 0, 0, "END OF LIST"},
    };
    DataDictInfo info(t, 24, "Rec");
    EXPECT_EQ(info.GetNumDataListFields(), 6); // key, name, two elements, amount, end
    const auto list = info.CreateDATALISTFromDict(1000, true);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].typeLetter, 'X');
    EXPECT_EQ(list[0].size, 242);
    EXPECT_EQ(list[0].keyNumber, 2);
    EXPECT_EQ(list[1].typeLetter, 'S');
    EXPECT_EQ(list[1].address, 1000u);
    EXPECT_EQ(list[2].address, 1012u); // after the text and the filler
    EXPECT_EQ(list[3].address, 1014u);
    EXPECT_EQ(list[4].typeLetter, 'M');
    EXPECT_EQ(list[4].address, 1016u);
    EXPECT_EQ(list[5].typeLetter, 'E');
}

TEST_F(DictTest, DecimalAmountsOfTheOtherPlatform) {
    struct Rec {
        BalType amount;
    } r{};
    r.amount.SetDollarsAndCents(1234, 56);
    r.amount.SetNegative();
    TFDataDict t[] = {{kDDWinAmount, 0, 0, "amount"}, {kDDEnd, 0, 0, "END OF LIST"}};
    DataDictInfo info(t, sizeof r, "Rec");
    ASSERT_EQ(info.diskSize(), 9);
    // The flag byte and the decimal are stored as they are, whatever the byte orders.
    const auto little = info.MemToDiskBytes(kByteOrderLittle, kByteOrderLittle, &r);
    EXPECT_EQ(info.MemToDiskBytes(kByteOrderLittle, kByteOrderBig, &r), little);
    Rec back{};
    info.DiskToMem(kByteOrderBig, kByteOrderLittle, &back, little.data(), 9, 0, false);
    EXPECT_EQ(back.amount, r.amount);
    EXPECT_TRUE(back.amount.IsNegative());
    EXPECT_EQ(info.DiskToMem(kByteOrderLittle, kByteOrderLittle, nullptr, little.data(), 9, 0, false)
                  .value("amount"),
              "-1234.56$");
}

TEST_F(DictTest, CursorFindsMatchingArrayEnds) {
    TFDataDict t[] = {
        {kDDShort, 0, 0, "a"},        {kDDArray, 2, 2, "outer"},     {kDDArray, 3, 0, "inner"},
        {kDDByte, 0, 0, "b"},         {kDDArrayEnd, 1, 0, "inner"},  {kDDShort, 0, 4, "c"},
        {kDDArrayEnd, 6, 0, "outer"}, {kDDEnd, 0, 0, "END OF LIST"},
    };
    TFDataDictParseContext c(t);
    c.NextField();
    ASSERT_TRUE(c.IsArrayStart());
    EXPECT_EQ(c.GetArrayEnd().EntryIndex(), 6);
    EXPECT_EQ(c.GetArrayMemSize(), 6);
    c.NextField();
    EXPECT_EQ(c.GetArrayEnd().EntryIndex(), 4);
    c.ToArrayEnd();
    EXPECT_EQ(c.GetArrayStart().EntryIndex(), 2);
    c.NextField();
    c.NextField();
    ASSERT_TRUE(c.IsArrayEnd());
    c.ToArrayStart();
    EXPECT_EQ(c.EntryIndex(), 1);
    EXPECT_EQ(DataDictInfo(t, 8, "Nested").diskSize(), 2 + 2 * (3 + 2));
    // Asked of an entry that is no array start or end: a defect of the caller.
    EXPECT_THROW(TFDataDictParseContext(t).GetArrayEnd(), DictProcessEnded);
    EXPECT_THROW(TFDataDictParseContext(t).GetArrayStart(), DictProcessEnded);
}

TEST_F(DictTest, RecordsTravelInTaggedBuffersThroughTheirDictionary) {
    DataDictInfo info(plainTable(), sizeof(Plain), "Plain");
    Plain p{};
    p.s = 11;
    p.l = 22;
    std::strcpy(p.text, "x");
    DataDictRecordBuffer out(kByteOrderLittle, &p, info);
    UTagBufWriter w(kByteOrderLittle);
    w.Alloc();
    w.AddRecord(UTag{4, 1, 0}, &out);
    uint16_t length = 0;
    auto* bytes = static_cast<uint8_t*>(w.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    std::vector<uint8_t> stored(bytes, bytes + length);
    ASSERT_EQ(length, 10 + 8 + 28);

    UTagBufReader r(stored.data(), stored.size());
    UTag tag;
    ASSERT_TRUE(r.GetNextTag(tag));
    Plain back{};
    DataDictRecordBuffer in(kByteOrderLittle, &back, info);
    ASSERT_TRUE(r.GetNextRecord(&in));
    EXPECT_EQ(back.s, 11);
    EXPECT_EQ(back.l, 22u);
    EXPECT_STREQ(back.text, "x");
    EXPECT_EQ(in.sizeRead(), 28);

    // Without a record the same bytes become named values.
    UTagBufReader again(stored.data(), stored.size());
    ASSERT_TRUE(again.GetNextTag(tag));
    DataDictRecordBuffer toMap(kByteOrderLittle, nullptr, info);
    ASSERT_TRUE(again.GetNextRecord(&toMap));
    EXPECT_EQ(toMap.valueMap().value("s").toInt(), 11);
    EXPECT_EQ(toMap.valueMap().value("text").toString(), "x");
}
