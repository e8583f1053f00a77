/*
 * Tests the font table that turns font descriptions into ids, and the config records that fonts
 * are loaded from and stored to. An installed description gets an id, which the height, width and
 * fit queries then take. Records go the other way: raw little-endian bytes in `data` are checked
 * and become a description, or are deleted and replaced by a stock font. The tests count on a
 * table that starts empty, with 999 as its first id. The last one goes through the PR_ job calls,
 * which share gPrintMgr.
 */
#include "../PrintEngineFixture.h"

#include "printing/engine/PrintFonts.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// A stored config font record: version, height, the eight style bytes and the name.
QByteArray configRecord(int32_t height, const QByteArray& name, int16_t version = 0, int size = 270) {
    // Zero filled, so the style bytes are plain and a name shorter than its field is terminated.
    QByteArray r(size, '\0');
    if (size >= 6) {
        // The version takes bytes 0 and 1, the height bytes 2 to 5, the style bytes 6 to 13, and
        // the name starts at 14.
        qToLittleEndian<int16_t>(version, r.data());
        qToLittleEndian<int32_t>(height, r.data() + 2);
    }
    // At the normal size of 270 the name has 256 bytes of room; a longer one is cut rather than
    // written past the array.
    if (size > 14)
        std::memcpy(r.data() + 14, name.constData(), size_t(std::min<qsizetype>(name.size(), size - 14)));
    return r;
}

} // namespace

using PrintFontsTest = PrintEngineTest;

TEST_F(PrintFontsTest, IdsCountDownAndReuseNeedsTheSameColourObject) {
    PRLOGFONT d;
    d.lfHeight = 10;
    d.setFaceName(QStringLiteral("Helvetica"));
    // Kept in a variable because reuse compares the colour object itself: passing this one again
    // gives 999 again, while a new object with equal values costs a new id, 998.
    const PrColor colour = tfColorWithRGB(0, 0, 0xFFFF);
    const uint16_t first = fonts().InstallFont(d, std::nullopt, colour, true);
    EXPECT_EQ(first, 999);
    EXPECT_EQ(fonts().InstallFont(d, std::nullopt, colour, true), 999)
        << "same description, same colour object";
    EXPECT_EQ(fonts().InstallFont(d, std::nullopt, tfColorWithRGB(0, 0, 0xFFFF), true), 998)
        << "an equal colour of another object";
    EXPECT_EQ(fonts().GetColor(first), colour);
    EXPECT_TRUE(PrColorEquals(fonts().GetColor(1234), PR_RED)) << "unknown ids are red";
}

TEST_F(PrintFontsTest, IdsWrapPastOneAndSkipIdsInUse) {
    const uint16_t kept = font("Helvetica", 10); // 999 stays in the table
    ASSERT_EQ(kept, 999);
    // Use up ids 998 .. 1, freeing each.
    for (int i = 0; i < 998; ++i)
        fonts().FreeCacheEntry(font("Helvetica", 10));
    // With 1 used up the count starts again at 1000. The following install comes to 999, which
    // `kept` still holds, and so gets 998.
    EXPECT_EQ(font("Helvetica", 10), 1000) << "after 1 comes 1000";
    EXPECT_EQ(font("Helvetica", 10), 998) << "999 is still in use";
}

TEST_F(PrintFontsTest, WalkVisitsEveryFontOnceAndEnds) {
    // 0 is never a font's id here; it marks the end of the walk, so an empty table ends it at
    // once.
    EXPECT_EQ(fonts().GetFirstFont(), 0) << "empty table";
    std::set<uint16_t> installed{font("Helvetica", 10), font("Times", 12), font("Courier", 9)};
    std::set<uint16_t> seen;
    int calls = 0;
    // The limit of 10 calls keeps a walk that never reaches 0 from hanging the test; the
    // comparison of sets then reports it.
    for (uint16_t id = fonts().GetFirstFont(); id != 0 && calls < 10; id = fonts().GetNextFont(), ++calls) {
        EXPECT_TRUE(seen.insert(id).second) << "visited twice: " << id;
        // A copy is changed and written back under the same id. Doing this during the walk must
        // neither lose a font nor bring one round twice.
        PRLOGFONT bigger = *fonts().GetPrLogFont(id); // the fit-to-page walk modifies what it gets
        bigger.lfHeight += 1;
        fonts().ModifyFont(bigger, id);
    }
    EXPECT_EQ(seen, installed);
}

// Heights are pulled into 6 to 128 (4 becomes 6, 200 becomes 128) and "monaco" gets its capital.
// An unknown or empty face, another version or a length other than 270 is refused.
TEST_F(PrintFontsTest, ConfigFontsAreCheckedWhenLoaded) {
    struct Row {
        const char* what;
        QByteArray record;
        bool loads;
        int32_t height;
        QString face;
    } rows[] = {
        {"small height", configRecord(4, "Helvetica"), true, 6, "Helvetica"},
        {"large height", configRecord(200, "Helvetica"), true, 128, "Helvetica"},
        {"lower-case monaco", configRecord(10, "monaco"), true, 10, "Monaco"},
        {"face not installed", configRecord(10, "No Such Face Anywhere"), false, 0, {}},
        {"empty name", configRecord(10, ""), false, 0, {}},
        {"other version", configRecord(10, "Helvetica", 1), false, 0, {}},
        {"short record", configRecord(10, "Helvetica", 0, 269), false, 0, {}},
        {"long record", configRecord(10, "Helvetica", 0, 271), false, 0, {}},
    };
    for (const Row& r : rows) {
        // The rows share id 42, and each write replaces what the row before left there.
        data->write(kPrintDataFont, 42, BLOB(kByteOrderLittle, r.record));
        PRLOGFONT out;
        EXPECT_EQ(fonts().LoadConfigFont(42, &out), r.loads) << r.what;
        if (r.loads) {
            EXPECT_EQ(out.lfHeight, r.height) << r.what;
            EXPECT_EQ(out.faceName(), r.face) << r.what;
        }
        EXPECT_EQ(data->contains(kPrintDataFont, 42), r.loads) << r.what << ": a refused record is deleted";
    }
}

TEST_F(PrintFontsTest, ElementFontsFallBackToTheStockFont) {
    const uint16_t code = FontManager::GetCFGFont(4, kUserFontData);
    EXPECT_EQ(code, 21);
    data->write(kPrintDataFont, code, BLOB(kByteOrderLittle, configRecord(10, "No Such Face Anywhere")));
    PRLOGFONT out;
    // The element's code is returned although its record was refused and deleted, because the
    // stock font fills `out`. Callers therefore get a usable font either way.
    EXPECT_EQ(fonts().LoadConfigFont(4, kUserFontData, &out), code);
    EXPECT_FALSE(data->contains(kPrintDataFont, code));
    const std::optional<PRLOGFONT> stock = FontManager::LoadStockFontFromResources(kStockFontData);
    ASSERT_TRUE(stock) << "the stock fonts are resources";
    EXPECT_EQ(out.faceName(), stock->faceName());
    EXPECT_EQ(out.lfHeight, 10);
    EXPECT_EQ(FontManager::LoadStockFontFromResources(kStockFontTitle)->lfWeight, 1);

    PRLOGFONT mine;
    mine.lfHeight = 11;
    mine.lfItalic = 1;
    mine.setFaceName(QStringLiteral("Times"));
    EXPECT_TRUE(fonts().StoreConfigFont(4, kUserFontTitle, &mine));
    const std::optional<BLOB> stored = data->read(kPrintDataFont, FontManager::GetCFGFont(4, kUserFontTitle));
    ASSERT_TRUE(stored);
    // The stored form has the same length and byte order that the loading checks demand, so it can
    // be read back below.
    EXPECT_EQ(stored->length(), 270);
    EXPECT_EQ(stored->byteOrder(), kByteOrderLittle);
    PRLOGFONT back;
    EXPECT_EQ(fonts().LoadConfigFont(4, kUserFontTitle, &back), 23);
    EXPECT_EQ(back.lfHeight, 11);
    EXPECT_EQ(back.lfItalic, 1);
}

TEST_F(PrintFontsTest, HeightsAndWidthsInDim) {
    const uint16_t id = font("Helvetica", 10);
    // Metrics are set by hand so the expected height does not depend on which font the machine
    // has.
    fonts().entryForId(id)->textMetrics = FontInfo{9, 3, 10, 0};
    EXPECT_EQ(fonts().GetFontHeight(id), 7500);
    EXPECT_EQ(fonts().GetFontHeight(555), 6000) << "unknown id";

    const uint16_t plain = font("Helvetica", 12);
    const uint16_t italic = font("Helvetica", 12, true);
    const QByteArray text("Invoice");
    const FontRef italicFont = fonts().ActivateFont(italic);
    const QFontMetricsF& m = italicFont->metrics();
    // An italic gets a third of its ascent plus 2 as room for the slant: an ascent of 10 adds (10
    // + 2) / 3 = 4. The sum is then cut to a whole number, not rounded.
    const auto expected =
        uint32_t(std::trunc(m.horizontalAdvance(QString::fromUtf8(text)) + (m.ascent() + 2) / 3));
    // The result packs two numbers: the width in the low 16 bits, the height in the high 16.
    EXPECT_EQ(fonts().GetTextExtent(text.constData(), int32_t(text.size()), italic) & 0xFFFF, expected);
    EXPECT_GT(fonts().GetTextExtent(text.constData(), int32_t(text.size()), plain) >> 16, 0u);
    EXPECT_EQ(fonts().GetTextExtent(text.constData(), int32_t(text.size()), 555), 0u);
    EXPECT_TRUE(fonts().ActivateFont(555) == nullptr);
}

TEST_F(PrintFontsTest, HowMuchTextCountsCharacters) {
    const uint16_t id = font("Courier", 10); // fixed pitch: every character is as wide
    const std::optional<D_POINT> four = fonts().GetTextExtentDim("abcd", 4, id);
    ASSERT_TRUE(four);
    EXPECT_EQ(fonts().HowMuchText("abcdef", id, four->x), 4);
    EXPECT_EQ(fonts().HowMuchText("abcdef", id, four->x * 10), 6);
    EXPECT_EQ(fonts().HowMuchText("abcdef", id, 1), 0);
    EXPECT_EQ(fonts().HowMuchText("", id, four->x), 0);
    // An unknown font gives -1, which keeps it apart from 0, the answer when no character fits.
    EXPECT_EQ(fonts().HowMuchText("abc", 555, four->x), -1);
    // "é" is two bytes: three characters fit, never a half of one.
    const std::optional<D_POINT> three = fonts().GetTextExtentDim("caf", 3, id);
    // The width lies halfway between three and four characters, so the fourth must be left out
    // whole.
    EXPECT_EQ(fonts().HowMuchText("café!", id, three->x + (four->x - three->x) / 2), 3);
    // The answer is 4 characters, although "café" takes 5 bytes; a caller cannot use it as a byte
    // offset.
    EXPECT_EQ(fonts().HowMuchText("café!", id, four->x), 4);
}

// The fit test answers what the measured width answers, also right at the width and one DIM under it,
// for kerned and ligated Latin, other scripts, control characters and an italic font.
TEST_F(PrintFontsTest, TextFitsAsTheMeasuredWidthSays) {
    const uint16_t plain = font("Helvetica", 10);
    const uint16_t italic = font("Helvetica", 12, true);
    const char* texts[] = {"Office supplies 1234", "AVAWAY To Te",   "ffi fl", "1,234.56", "(99.00)",
                           "café crème",           "日本語の請求書", "a\tb",   "x",        "Ünïcödé ǅ"};
    for (const uint16_t id : {plain, italic}) {
        for (const char* text : texts) {
            // The length is in bytes, so it is larger than the number of characters for the
            // accented and Japanese texts.
            const auto length = int32_t(std::strlen(text));
            const std::optional<D_POINT> extent = fonts().GetTextExtentDim(text, length, id);
            ASSERT_TRUE(extent) << text;
            // A text exactly as wide as the space fits, and one DIM less does not. These widths
            // would expose a shortcut that estimates instead of measuring.
            for (const int32_t width : {0, extent->x - 1, extent->x, extent->x + 1, extent->x * 3})
                EXPECT_EQ(fonts().TextFitsDim(text, length, id, width), extent->x <= width)
                    << text << " in " << width;
        }
    }
    EXPECT_EQ(fonts().TextFitsDim("abc", 3, 555, 100000), std::nullopt) << "unknown id";
}

TEST_F(PrintFontsTest, StoreFontAndElementsThroughTheJobCalls) {
    PRLOGFONT d;
    d.lfHeight = 9;
    d.setFaceName(QStringLiteral("Helvetica"));
    const uint16_t id = PR_StoreFont(&d);
    EXPECT_EQ(id, 999);
    // Ties the footer element to the installed font, after which the PR_ calls accept either the
    // element's code or the id and reach the same font.
    EXPECT_TRUE(fonts().SetUserFont(kUserFontFooter, id));
    PRLOGFONT out;
    EXPECT_EQ(PR_GetFont(kUserFontFooter, &out), 1);
    EXPECT_EQ(out.lfHeight, 9);
    EXPECT_EQ(PR_FontHeight(kUserFontFooter), PR_FontHeight(id));
    D_POINT extent;
    EXPECT_EQ(PR_TextExtent("Total", 5, kUserFontFooter, &extent), 1);
    EXPECT_GT(extent.x, 0);
    EXPECT_EQ(PR_ReleaseFont(id), 1);

    TFPrintMgr* manager = gPrintMgr;
    PR_Init();
    EXPECT_EQ(gPrintMgr, manager) << "a second start keeps the manager";
    PR_INTNL_FMT_TYPE formats;
    // Fills a copy: the changed negHow reaches the manager through PR_SetIntnlFmts, not by editing
    // `formats`.
    PR_GetIntnlFmts(&formats);
    EXPECT_STREQ(formats.dateFmt, "m/d/yy");
    EXPECT_STREQ(formats.currencyStr, "ERROR");
    formats.negHow = 3;
    PR_SetIntnlFmts(&formats);
    EXPECT_EQ(gPrintMgr->PR_IFmts.negHow, 3);
    EXPECT_EQ(gPrintMgr->maxLinesToPrint, 9999);
    EXPECT_TRUE(gPrintMgr->printCurrentPage);
}
