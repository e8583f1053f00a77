// What the format and header/footer inspectors write into a report's format.

#include "reports/output/ReportInspect.h"
#include "../SummaryFixture.h"
#include "reports/engine/ReportFonts.h"

#include <gtest/gtest.h>

namespace {

// Checks the mapping in both directions. The first two rows differ only in the negative item, 0
// against 1, and their flags differ by 0x8; item 2 sets 0x4 instead. In the last row two of the
// booleans are true and yet no bit is set, so true is not the same as a set bit for every member.
TEST(ReportInspectTest, NumberDisplayFlags) {
    const struct {
        NumberDisplay d;
        int16_t flags;
    } cases[] = {
        {{0, true, false, true, false}, 0x0003}, {{1, true, false, true, false}, 0x000B},
        {{2, false, true, true, false}, 0x0004}, {{0, false, true, false, true}, 0x00C0},
        {{0, false, true, true, false}, 0x0000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFlagsOf(c.d), c.flags);
        // Compares the flags after a full round trip, so whatever NumberDisplayOf reads out must
        // be enough to write the same bits again.
        const NumberDisplay back = NumberDisplayOf(c.flags);
        EXPECT_EQ(NumberFlagsOf(back), c.flags);
    }
    // Style 1 wins over style 2 when a stored format has both.
    EXPECT_EQ(NumberDisplayOf(0x000C).negativeItem, 1);
}

// Setting one section must leave the others alone, while kAllReportSections writes the same value
// to every entry of the font array.
TEST(ReportInspectTest, FontsAndColoursBySectionOrAll) {
    ReportFormat f;
    SetDefaultFonts(f);
    ReportFont chosen;
    chosen.faceName = QStringLiteral("DejaVu Serif");
    chosen.height = 14;
    chosen.weight = 1;
    chosen.italic = true;
    chosen.condensed = true;
    const RGBColor red{0xFFFF, 0, 0};
    // The colour is an argument of its own, so the section takes this red and not whatever
    // chosen.color holds.
    SetSectionFont(f, ReportFormat::kTitle, chosen, red);
    EXPECT_EQ(f.fonts[ReportFormat::kTitle].faceName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.fonts[ReportFormat::kTitle].color, red);
    EXPECT_EQ(f.fonts[ReportFormat::kData].faceName, QStringLiteral("Lucida Grande"));

    SetSectionFont(f, kAllReportSections, chosen, red);
    for (const ReportFont& each : f.fonts)
        EXPECT_EQ(each, f.fonts[0]);
    // The loop above only proves that the fonts are equal to each other; this one shows that they
    // equal the chosen font and not some shared default.
    EXPECT_TRUE(f.fonts[ReportFormat::kBasis].condensed);
    const RGBColor blue{0, 0, 0x8000};
    SetSectionColor(f, kAllReportSections, blue);
    for (const ReportFont& each : f.fonts)
        EXPECT_EQ(each.color, blue);

    // A section without a face shows the default font.
    f.fonts[ReportFormat::kDate].faceName.clear();
    // Only the face name was cleared, but the sample is the default font as a whole: the height
    // and colour still stored for the section are not mixed in.
    EXPECT_EQ(SectionSampleFont(f, ReportFormat::kDate), DefaultInspectorFont());
    EXPECT_EQ(DefaultInspectorFont().faceName, QStringLiteral("Lucida Grande"));
    EXPECT_EQ(DefaultInspectorFont().height, 10);
}

// Follows the fields through their fallbacks, then the pop-up items through their stored styles
// and show flags.
TEST(ReportInspectTest, HeaderAndFooterFieldsAndPopUps) {
    ReportFormat f;
    ReportFormatSetDefaultHeader(f, QStringLiteral("Acme"));
    f.texts[ReportFormat::kDefaultSubtitleText] = QStringLiteral("January 2026");
    ReportFormat defaults;
    // The format has only a default subtitle and no text of its own, and the field shows that
    // default.
    EXPECT_EQ(HdrFtrFieldText(f, HdrFtrField::Subtitle, defaults, QString()), QStringLiteral("January 2026"));
    // Clearing the subtitle hides it; typing it again shows it.
    StoreHdrFtrText(f, HdrFtrField::Subtitle, QString());
    EXPECT_FALSE(f.flags[ReportFormat::kShowSubtitle]);
    // The default subtitle is still stored, so the empty result comes from the cleared show flag
    // and not from a lack of text.
    EXPECT_TRUE(HdrFtrFieldText(f, HdrFtrField::Subtitle, defaults, QString()).isEmpty());
    StoreHdrFtrText(f, HdrFtrField::Subtitle, QStringLiteral("Q1"));
    EXPECT_TRUE(f.flags[ReportFormat::kShowSubtitle]);
    // Texts are cut to 79 bytes on a character boundary: 39 two-byte characters and no half of the 40th.
    StoreHdrFtrText(f, HdrFtrField::ExtraLine, QString(45, QChar(0xE9)));
    // size() counts characters here, not bytes: 39 of them take 78 bytes in UTF-8, and one more
    // would make 80.
    EXPECT_EQ(f.texts[ReportFormat::kExtraLineText].size(), 39);
    // The company name falls back on the default format's, then on the company's.
    f.texts[ReportFormat::kCompanyNameText].clear();
    EXPECT_EQ(HdrFtrFieldText(f, HdrFtrField::CompanyName, defaults, QStringLiteral("Acme Ltd")),
              QStringLiteral("Acme Ltd"));
    defaults.texts[ReportFormat::kCompanyNameText] = QStringLiteral("Acme Default");
    // Both fallbacks are filled now, and the default format's name wins over the company's.
    EXPECT_EQ(HdrFtrFieldText(f, HdrFtrField::CompanyName, defaults, QStringLiteral("Acme Ltd")),
              QStringLiteral("Acme Default"));

    SetDateItem(f, 0);
    EXPECT_FALSE(f.flags[ReportFormat::kShowDate]);
    EXPECT_EQ(DateItemOf(f), 0);
    // Item 0 hides the date, and the shown styles start at item 1, so item 2 is stored as style 1.
    SetDateItem(f, 2);
    EXPECT_EQ(f.dateStyle, 1);
    EXPECT_TRUE(f.flags[ReportFormat::kShowDate]);
    SetPageNumItem(f, 0);
    // Hiding the page number is stored twice, as style 5 and as a cleared show flag.
    EXPECT_EQ(f.pageNumStyle, 5);
    EXPECT_FALSE(f.flags[ReportFormat::kShowPageNum]);
    // Styles 0 and 1 both show as item 1, so the item alone can't tell which of the two was
    // stored.
    for (auto [style, item] : {std::pair{5, 0}, {0, 1}, {1, 1}, {2, 2}, {4, 4}, {6, 3}})
        EXPECT_EQ(PageNumItemOf(uint8_t(style), 3), item) << style;
}

// Sends the settings from one format to the defaults and on to another format, as two copies.
// Titles must not travel along, while texts, show flags and alignment must arrive.
TEST(ReportInspectTest, TheDefaultTakesHeaderAndFooterButNotTitles) {
    ReportFormat mine, defaults;
    ReportFormatSetDefaultHeader(mine, QStringLiteral("Mine"));
    mine.texts[ReportFormat::kTitleText] = QStringLiteral("My Title");
    mine.texts[ReportFormat::kExtraLineText] = QStringLiteral("Confidential");
    mine.flags[ReportFormat::kShowTime] = true;
    mine.hdrFtrAlign = 2;
    CopyHdrFtrSettings(mine, defaults);
    ReportFormat other;
    other.texts[ReportFormat::kTitleText] = QStringLiteral("Their Title");
    other.texts[ReportFormat::kSubtitleText] = QStringLiteral("Their Subtitle");
    CopyHdrFtrSettings(defaults, other);
    EXPECT_EQ(other.texts[ReportFormat::kTitleText], QStringLiteral("Their Title"));
    // The source never had a subtitle, so copying it by mistake would leave this text blank.
    EXPECT_EQ(other.texts[ReportFormat::kSubtitleText], QStringLiteral("Their Subtitle"));
    EXPECT_EQ(other.texts[ReportFormat::kCompanyNameText], QStringLiteral("Mine"));
    EXPECT_EQ(other.texts[ReportFormat::kExtraLineText], QStringLiteral("Confidential"));
    EXPECT_TRUE(other.flags[ReportFormat::kShowTime]);
    EXPECT_EQ(other.hdrFtrAlign, 2);
}

TEST(ReportInspectTest, RestoringHeaderAndFooterAlsoResetsTheNumberDisplay) {
    SummaryFixture f;
    ReportFormat& format = *f.def.format;
    // Several bits are set at once, so the check for 0 below shows that the whole display is reset
    // and not just one setting.
    format.numberFlags = 0x00CB;
    format.flags[ReportFormat::kShowTime] = true;
    format.texts[ReportFormat::kDefaultTitleText] = QStringLiteral("Profit and Loss");
    format.texts[ReportFormat::kTitleText] = QStringLiteral("Mine");
    RestoreHdrFtrDefaults(&f.r, QStringLiteral("Acme"));
    EXPECT_EQ(format.numberFlags, 0);
    EXPECT_FALSE(format.flags[ReportFormat::kShowTime]);
    // The title goes back to the report's stored default title, not to an empty text.
    EXPECT_EQ(format.texts[ReportFormat::kTitleText], QStringLiteral("Profit and Loss"));
    EXPECT_EQ(format.texts[ReportFormat::kCompanyNameText], QStringLiteral("Acme"));

    // The format's restore puts the factory fonts back and builds them once.
    format.fonts[ReportFormat::kData].faceName = QStringLiteral("DejaVu Serif");
    // The first restore already cleared the flags, so they are set again to show that this restore
    // clears them too.
    format.numberFlags = 0x0003;
    RestoreFormatDefaults(&f.r);
    EXPECT_EQ(format.fonts[ReportFormat::kData].faceName, QStringLiteral("Lucida Grande"));
    EXPECT_EQ(format.numberFlags, 0);
    // A font id other than 0 shows that the report's own fonts were built from the restored
    // format, not only that the format was changed.
    EXPECT_NE(f.r.fonts[ReportFormat::kData].fontId, 0);
}

} // namespace
