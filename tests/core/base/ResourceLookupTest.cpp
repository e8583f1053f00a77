/*
 * Checks how resources are found and read: numbered string lists, the byte cursor, the chain of
 * open maps, damaged forks, old company files and print layout records. Most tests build a fork in
 * memory, open it, which makes it the current map, and look things up in it. The current map and
 * the string cache are shared by the whole process. The tests therefore close what they open, and
 * each list read through the string functions has a number of its own.
 */
#include "../ResourceForkFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CarbonResourceMgr;
namespace ff = forkfixture;

namespace {
// Opens an in-memory fork for one test and closes it afterwards.
class OpenFork {
public:
    explicit OpenFork(const std::vector<ff::Res>& resources)
        : ref(OpenResFileFromBytes(ff::fork(resources))) {}
    // Closes whatever ref holds at that point, so a test that closes the fork itself must reset
    // ref first.
    ~OpenFork() { CloseResFile(ref); }
    int16_t ref;
};

// Numbers out of order; "ab" has an even length and so is followed by a pad byte, "odd" is not.
const std::vector<std::pair<int16_t, std::string>> kList = {{5, "ab"}, {2, "odd"}, {9, "last"}};
} // namespace

TEST(StringLists, FindsEntriesByNumberAndByPositionAcrossPadding) {
    OpenFork f({{kQSTR, 31001, "", ff::stringList(kList)}});
    ASSERT_GT(f.ref, 0);

    // The constructor looks up by stored number, GetByIndex by place in the list. Number 9 is the
    // third entry, so its position is 3.
    StringResourceItem nine(31001, 9);
    ASSERT_NE(nine.text, nullptr);
    EXPECT_STREQ(nine.text, "last");
    EXPECT_EQ(nine.position, 3);
    EXPECT_EQ(GetIndNSString(31001, 2), QStringLiteral("odd"));
    EXPECT_EQ(GetIndNSString(31001, 5), QStringLiteral("ab"));

    struct Case {
        int32_t position;
        const char* text;
        int16_t number;
    } cases[] = {{3, "last", 9}, {0, "ab", 5},    {1, "ab", 5},
                 {2, "odd", 2},  {4, nullptr, 0}, {-1, nullptr, 0}};
    for (const Case& c : cases) {
        // Positions count from 1, but 0 is accepted as the first entry too. With three entries, 4
        // and -1 find nothing, and the number 0 in those rows is not compared.
        StringResourceItem item = StringResourceItem::GetByIndex(31001, c.position);
        SCOPED_TRACE(c.position);
        if (!c.text) {
            EXPECT_EQ(item.text, nullptr);
            continue;
        }
        ASSERT_NE(item.text, nullptr);
        EXPECT_STREQ(item.text, c.text);
        EXPECT_EQ(item.number, c.number);
    }
    EXPECT_EQ(StringResourceItem::GetItemCount(31001), 3);
    EXPECT_EQ(StringResourceItem::GetItemCount(31099), 0);
    EXPECT_EQ(StringResourceItem(31001, -1).text, nullptr);
    // A missing entry gives a null string, not merely an empty one.
    EXPECT_TRUE(GetIndNSString(31001, 7).isNull());
}

TEST(StringLists, SecondLookupComesFromTheCache) {
    {
        // The list number must not be used by another test: an earlier cached text would make this
        // first lookup skip the fork.
        OpenFork f({{kQSTR, 31002, "", ff::stringList({{1, "cached"}})}});
        EXPECT_EQ(GetIndNSString(31002, 1), QStringLiteral("cached"));
    }
    // The map is closed: only the cache can answer now.
    const uint32_t hits = StringCacheHits();
    EXPECT_EQ(GetIndNSString(31002, 1), QStringLiteral("cached"));
    EXPECT_EQ(StringCacheHits(), hits + 1);
    // A string that was not found is not cached.
    EXPECT_TRUE(GetIndNSString(31002, 2).isNull());
    EXPECT_EQ(StringCacheHits(), hits + 1);
}

TEST(StringLists, CopiesIntoBoundedBuffers) {
    OpenFork f({{kQSTR, 31003, "", ff::stringList({{1, "caf\xC3\xA9"}, {2, "longer text"}})},
                {fourCC("OTMG"), 31003, "", ff::stringList({{4, "raw"}})}});
    char buf[8];
    // The result is the number of bytes without the NUL: the accented letter takes two in UTF-8,
    // so the word counts 5.
    EXPECT_EQ(GetIndStringC(buf, sizeof buf, 31003, 1), 5);
    EXPECT_STREQ(buf, "caf\xC3\xA9");
    // The text has 11 bytes and the buffer 8, so 7 are copied and the last place holds the NUL.
    EXPECT_EQ(GetIndStringC(buf, sizeof buf, 31003, 2), 7);
    EXPECT_STREQ(buf, "longer ");
    std::strcpy(buf, "junk");
    // A missing entry still writes an empty string, so the old "junk" is not mistaken for a
    // result.
    EXPECT_EQ(GetIndStringC(buf, sizeof buf, 31003, 3), 0);
    EXPECT_STREQ(buf, "");
    // The list number is the same as above; the type argument alone selects the other resource.
    EXPECT_EQ(GetIndStringC(buf, sizeof buf, 31003, 4, fourCC("OTMG")), 3);
    EXPECT_STREQ(buf, "raw");
    EXPECT_STREQ(GetIndStringPtr(31003, 1), "caf\xC3\xA9");
    EXPECT_EQ(GetIndStringPtr(31003, 9), nullptr);
}

TEST(StringLists, ProgramTextsAreCompiledIn) {
    // No fork is opened in this test, so these texts can only come from the program's own map.
    EXPECT_EQ(GetIndNSString(1500, 1), QStringLiteral("Yes"));
    EXPECT_EQ(GetIndNSString(1500, 13), QStringLiteral("Save"));
    EXPECT_EQ(GetIndNSString(1500, 14), QStringLiteral("Don't Save"));
    EXPECT_FALSE(GetIndNSString(1600, 297).isEmpty());
}

TEST(ResourceCursor, ReadsBigEndianWithoutMovingAndStopsAtTheEnd) {
    const uint8_t bytes[] = {0x12, 0x34, 0xFF, 0xFE, 'h', 'i', 0, 3, 'a', 'b', 'c', 0x80};
    Resource r{std::span<const uint8_t>(bytes)};
    EXPECT_TRUE(r.Exists());
    // Reading through a conversion leaves the cursor where it is, which is why the next line reads
    // from the same first byte.
    EXPECT_EQ(static_cast<unsigned short>(r), 0x1234);
    EXPECT_EQ(static_cast<unsigned int>(r), 0x1234FFFEu);
    r += 2;
    EXPECT_EQ(static_cast<short>(r), -2);
    EXPECT_EQ(r.GetCurrentOffset(), 2u);
    r += 2;
    EXPECT_EQ(r.GetNSString(), QStringLiteral("hi"));
    r.SkipString();
    // The cursor was at 4, and two letters and the NUL take it to 7. There the length byte 3
    // starts the next string, and skipping 1 + 3 bytes leads to 11.
    EXPECT_EQ(r.GetCurrentOffset(), 7u);
    EXPECT_EQ(r.GetStr255(), QStringLiteral("abc"));
    // Adding to a cursor gives a new one and leaves r in place.
    Resource copy = r + 1;
    EXPECT_EQ(copy - r, 1);
    r.SkipStr255();
    EXPECT_EQ(r.GetCurrentOffset(), 11u);
    // The last byte alone: a 32-bit read must not run past the resource.
    EXPECT_EQ(static_cast<unsigned char>(r), 0x80);
    // One byte is left, and the three missing ones count as zero.
    EXPECT_EQ(static_cast<unsigned int>(r), 0x80000000u);
    // Moves from the odd offset 11 to 12, which is the end. Reads from there give 0.
    r.EvenAddr();
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(static_cast<unsigned short>(r), 0);

    // A length byte claiming more than is left reads only what is there.
    const uint8_t shortStr[] = {200, 'x', 'y'};
    Resource s{std::span<const uint8_t>(shortStr)};
    EXPECT_EQ(s.GetStr255(), QStringLiteral("xy"));
    // The length byte says 200, but skipping stops at the end as well.
    s.SkipStr255();
    EXPECT_TRUE(s.AtEnd());

    EXPECT_FALSE(Resource(kQSTR, -31000).Exists());
    EXPECT_EQ(Resource(kQSTR, -31000).GetSize(), 0u);
}

TEST(ResourceMaps, SearchRunsFromTheCurrentMapDownToTheApplicationsOwn) {
    // CurResFile does more than report: it makes the program's map the current one, as the end of
    // the test shows. It is called before the fork is opened; CurrentResFile only reports.
    const int16_t app = CurResFile();
    OpenFork f({{fourCC("TEST"), 128, "named", {1, 2, 3}}, {kQSTR, 1500, "", ff::stringList({{1, "Oui"}})}});
    ASSERT_GT(f.ref, 0);
    EXPECT_EQ(CurrentResFile(), f.ref);

    // The fork's own list hides the program's; the program's resources are still found below it.
    Handle mine = GetResource(kQSTR, 1500);
    ASSERT_NE(mine, nullptr);
    // Each list entry begins with its 16-bit number, so the text starts at index 2.
    EXPECT_EQ(Resource(mine).GetCurrent()[2], 'O');
    EXPECT_NE(GetResource(kQSTR, 1600), nullptr);
    // Get1Resource searches the current map alone and does not go down to the program's.
    EXPECT_EQ(Get1Resource(kQSTR, 1600), nullptr);
    EXPECT_EQ(ResError(), resNotFound);

    Handle named = GetNamedResource(fourCC("TEST"), QStringLiteral("named"));
    ASSERT_NE(named, nullptr);
    int16_t id = 0;
    ResType type = 0;
    QString name;
    GetResInfo(named, &id, &type, &name);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(type, fourCC("TEST"));
    EXPECT_EQ(name, QStringLiteral("named"));
    EXPECT_EQ(GetResourceSizeOnDisk(named), 3);
    EXPECT_EQ(Count1Types(), 2);
    EXPECT_EQ(Count1Resources(fourCC("TEST")), 1);
    auto copy = GetResourceCopy(fourCC("TEST"), 128);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(GetResourceCopy(fourCC("TEST"), 129).has_value());

    // CurResFile brings the program's map back: the fork above it is no longer searched.
    EXPECT_EQ(CurResFile(), app);
    EXPECT_EQ(GetResource(fourCC("TEST"), 128), nullptr);
    UseResFile(f.ref);
    EXPECT_NE(GetResource(fourCC("TEST"), 128), nullptr);
    CloseResFile(f.ref);
    EXPECT_EQ(CurrentResFile(), app);
    // The fork was closed above, so the destructor must not get the same number again.
    f.ref = 0;
}

TEST(ResourceMaps, RefusesForksThatDoNotHoldTogether) {
    const std::vector<uint8_t> good = ff::fork({{fourCC("TEST"), 1, "nm", {9, 9}}});
    // Changes one byte in a copy of the good fork, so each case has a single thing wrong.
    auto corrupt = [&](std::size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // A header of 16 bytes, a resource length of 4 and the 2 data bytes come before the map. The
    // cases below alter mostly the high byte of a big-endian field, which makes the value far too
    // large: 0x10 at offset 16 turns the length 2 into 0x10000002.
    const std::size_t mapOff = 16 + 4 + 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"too short for a header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"map beyond the end", corrupt(4, 0x7F)},
        {"data length beyond the end", corrupt(8, 0x40)},
        {"type count beyond the map", corrupt(mapOff + 28 + 1, 0x40)},
        {"data offset beyond the data", corrupt(mapOff + 28 + 2 + 8 + 5, 0x40)},
        {"resource length beyond the data", corrupt(16, 0x10)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int16_t before = CurrentResFile();
        EXPECT_EQ(OpenResFileFromBytes(c.bytes), -1);
        EXPECT_EQ(ResError(), mapReadErr);
        // A refused fork must leave the chain as it was, with the same map current.
        EXPECT_EQ(CurrentResFile(), before);
    }
    // The unchanged bytes do open, so the refusals above come from the changes made to them.
    const int16_t ok = OpenResFileFromBytes(good);
    EXPECT_GT(ok, 0);
    CloseResFile(ok);
}

TEST(LegacyCompanyResources, ReadsTheForkOfAnAppleDoubleCompanion) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Company"));
    {
        // Both files are closed at the end of this block, which writes out their buffers before
        // the reader opens them. The data file stays empty; the resources are in the companion
        // with the "._" prefix.
        QFile data(path);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        QFile side(dir.filePath(QStringLiteral("._Company")));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        const auto bytes = ff::appleDouble(ff::fork({{fourCC("DATA"), 7, "", {1, 2, 3, 4, 5}}}));
        side.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    const int16_t before = CurrentResFile();
    {
        MacSpecificCompanyData legacy(path);
        ASSERT_GT(legacy.refNum(), 0);
        EXPECT_TRUE(legacy.Exists(fourCC("DATA"), 7));
        EXPECT_FALSE(legacy.Exists(fourCC("DATA"), 8));
        // The lookups must leave resource loading switched on, for found and missing resources
        // alike.
        EXPECT_TRUE(ResLoad());
        EXPECT_EQ(legacy.GetSize(fourCC("DATA"), 7), 5u);
        // A missing resource has size 0 but makes Read throw, so the size alone does not tell
        // whether it exists.
        EXPECT_EQ(legacy.GetSize(fourCC("DATA"), 8), 0u);
        EXPECT_EQ(legacy.Read(fourCC("DATA"), 7), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        std::vector<uint8_t> buf(5);
        legacy.Read(fourCC("DATA"), 7, buf);
        EXPECT_EQ(buf[4], 5);

        // Returns the name of the TFException thrown by f, or a null string if nothing is thrown.
        // Other exceptions pass through and fail the test.
        auto thrownName = [](auto f) {
            try {
                f();
            } catch (const TFException& e) {
                return e.name();
            }
            return QString();
        };
        EXPECT_EQ(thrownName([&] { legacy.Read(fourCC("DATA"), 8); }), QStringLiteral("resource not found"));
        // One byte less than the resource needs: the read throws instead of copying a part.
        std::vector<uint8_t> small(4);
        EXPECT_EQ(thrownName([&] { legacy.Read(fourCC("DATA"), 7, small); }),
                  QStringLiteral("resource error"));

        // A second reader of the same file shares the open map and leaves it open.
        {
            MacSpecificCompanyData again(path);
            EXPECT_EQ(again.refNum(), legacy.refNum());
        }
        EXPECT_TRUE(legacy.Exists(fourCC("DATA"), 7));
    }
    // Destroying the reader closes its map and brings back the one that was current before it.
    EXPECT_EQ(CurrentResFile(), before);
    bool inChain = true;
    EXPECT_FALSE(FSResourceFileAlreadyOpen(path, &inChain, nullptr));

    // The bare fork file opened as a data fork.
    {
        QFile bare(dir.filePath(QStringLiteral("Bare.rsrc")));
        ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
        const auto bytes = ff::fork({{fourCC("DATA"), 3, "", {7}}});
        bare.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    int16_t ref = 0;
    EXPECT_EQ(FSOpenResourceFile(dir.filePath(QStringLiteral("Bare.rsrc")), QStringLiteral("data"), 1, &ref),
              noErr);
    EXPECT_NE(Get1Resource(fourCC("DATA"), 3), nullptr);
    CloseResFile(ref);
    EXPECT_EQ(FSOpenResourceFile(dir.filePath(QStringLiteral("None")), QStringLiteral("data"), 1, &ref),
              resFNotFound);
    // The failed open overwrites ref, so the number of the map closed above does not linger in it.
    EXPECT_EQ(ref, -1);

    // A missing file does not make the constructor throw. The reader stays usable, has no map and
    // finds nothing.
    MacSpecificCompanyData missing(dir.filePath(QStringLiteral("None")));
    EXPECT_EQ(missing.refNum(), -1);
    EXPECT_FALSE(missing.Exists(fourCC("DATA"), 7));
}

TEST(LegacyCompanyResources, AnEmptyResourceReadsAsNoBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Empty.rsrc"));
    {
        QFile bare(path);
        ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
        const auto bytes = ff::fork({{fourCC("DATA"), 5, "", {}}});
        bare.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    // The path names the fork file itself, so no companion is needed here.
    MacSpecificCompanyData legacy(path);
    ASSERT_GT(legacy.refNum(), 0);
    EXPECT_TRUE(legacy.Exists(fourCC("DATA"), 5));
    EXPECT_EQ(legacy.GetSize(fourCC("DATA"), 5), 0u);
    // An empty resource is not a missing one: the read succeeds with no bytes, and the empty
    // buffer below is large enough for it.
    EXPECT_TRUE(legacy.Read(fourCC("DATA"), 5).empty());
    std::vector<uint8_t> none;
    legacy.Read(fourCC("DATA"), 5, none);
    EXPECT_TRUE(none.empty());
}

TEST(PrintLayouts, FlipsEveryRecordUpToTheEndMark) {
    std::vector<uint8_t> bytes;
    // Appends one big-endian record: fifteen 16-bit values, a 32-bit value at offset 30 and a last
    // 16-bit value at 34. That makes 36 bytes, so the three records start at 0, 36 and 72.
    auto record = [&](uint16_t first, uint32_t wide) {
        ff::be16(bytes, first);
        for (uint16_t k = 1; k < 15; ++k)
            ff::be16(bytes, uint16_t(k));
        ff::be32(bytes, wide);
        ff::be16(bytes, 0xABCD);
    };
    record(0x0102, 0x01020304);
    record(0x0A0B, 0x11223344);
    record(0xFFFF, 0x55667788); // end mark: left as it is
    // Kept from before the flip to show that the end record stays big-endian in all its fields,
    // not just in the mark.
    const std::vector<uint8_t> endMark(bytes.begin() + 72, bytes.end());
    FlipPRCT(bytes);
    // Reads in the byte order of the machine, which is what the flip must produce. Copying the
    // bytes avoids unaligned access, as the 32-bit value at offset 30 is not on a multiple of 4.
    auto host16 = [&](std::size_t at) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    auto host32 = [&](std::size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(host16(0), 0x0102);
    EXPECT_EQ(host16(28), 14);
    // Flipping this field as two separate 16-bit halves would give 0x03040102 on a little-endian
    // machine, so the check proves that it is treated as one value.
    EXPECT_EQ(host32(30), 0x01020304u);
    EXPECT_EQ(host16(34), 0xABCD);
    EXPECT_EQ(host16(36), 0x0A0B);
    EXPECT_EQ(host32(66), 0x11223344u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 72, bytes.end()), endMark);

    // A partial record at the end is not touched.
    std::vector<uint8_t> partial = {0x00, 0x01, 0x00};
    // Three bytes are fewer than the 36 of a record, so nothing may be read or swapped.
    FlipPRCT(partial);
    EXPECT_EQ(partial, (std::vector<uint8_t>{0x00, 0x01, 0x00}));
}
