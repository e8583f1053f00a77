// The fields of designer templates: the field record, line breaking, the multi-line layout, amounts that
// do not fit, ellipses, fonts and borders, drawn on a printer that records its text boxes.

#include "../RecordingPrinter.h"

#include "core/base/UserDefaults.h"
#include "printing/engine/PrintFrame.h"
#include "printing/layouts/CustomFields.h"

namespace {

// Holds one recorded text box, with only those arguments of GenericRect that the tests compare;
// the others are dropped when the call is recorded.
struct Boxed {
    std::string text;
    D_RECT rect;
    uint16_t just;
    uint16_t border;
    int32_t hMargin;
};

class BoxRecorder : public RecordingPrinter {
public:
    bool GenericRect(D_RECT rect, const char* text, int32_t length, uint16_t just, int16_t, uint16_t,
                     uint16_t borderStyle, int32_t hMargin, int32_t, const PrColor&,
                     const PrColor&) override {
        // The text arrives as a pointer and a length, so the string is built from both and does
        // not depend on a terminator.
        boxed.push_back({std::string(text, size_t(length)), rect, just, borderStyle, hMargin});
        return true;
    }
    std::vector<Boxed> boxed;
};

class CustomFieldsTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<BoxRecorder>();
        // The raw pointer is taken before the move, because gPrintMgr owns the recorder from then
        // on. It stays good only while thePrinter is not replaced.
        rec = p.get();
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
        // A width of -1 leaves the frame unbounded, so fields keep their full size. Only the last
        // test of this suite sets real limits.
        gPrintMgr->currFrame = {0, 0, -1, -1, 0, 0};
        mono = font("DejaVu Sans Mono", 10);
        ASSERT_NE(mono, 0);
        // In a monospaced font the width of one M stands for that of any character, which lets the
        // tests give room as a number of cells.
        cell = fonts().GetTextExtentDim("M", 1, mono)->x;
        ASSERT_GT(cell, 0);
    }
    void TearDown() override {
        // The defaults are shared by the whole process, so a setting left behind would change how
        // later tests shorten their text.
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("Support/AllowEllipse"));
        PrintEngineTest::TearDown();
    }
    CF_FIELD record(int32_t kind, int32_t w, int32_t h = 30000) const {
        CF_FIELD r;
        r.tag = 50;
        r.kind = kind;
        r.x = 1000;
        r.y = 2000;
        r.w = w;
        r.h = h;
        r.fontKind = 8;
        // The record carries the same font the tests measure with; otherwise the expected widths
        // and line heights would not match what the field uses.
        r.fontIndex = int16_t(mono);
        return r;
    }
    std::unique_ptr<StringField> text(const std::string& s, int32_t w, bool multiLine = true,
                                      int32_t h = 30000) {
        CF_FIELD r = record(kCFString, w, h);
        // The format has to be set on the record before the field is built from it. Tests set
        // border and vjust later, on the field itself.
        r.format.multiLine = multiLine;
        auto f = std::make_unique<StringField>(r);
        f->setText(s);
        return f;
    }
    BoxRecorder* rec = nullptr;
    uint16_t mono = 0;
    int32_t cell = 0;
};

TEST_F(CustomFieldsTest, TheRecordReadsBackAsWritten) {
    CF_FIELD r = record(kCFLine, 5000);
    r.border = 0x4001;
    // Three different values, so that swapped colour channels would show when the record is read
    // back.
    r.foreground = {1, 2, 3};
    r.rising = true;
    r.footer = true;
    r.format = {1, 1, 0, 1, 0, 3};
    uint8_t bytes[kCFFieldSize];
    WriteCFField(r, bytes);
    const CF_FIELD back = ReadCFField(bytes);
    EXPECT_EQ(std::tuple(back.tag, back.x, back.y, back.w, back.kind, back.border, back.fontIndex),
              std::tuple(r.tag, r.x, r.y, r.w, r.kind, r.border, r.fontIndex));
    EXPECT_EQ(back.foreground, r.foreground);
    EXPECT_TRUE(back.rising && back.footer);
    EXPECT_EQ(back.format.quantityDecimals, 3);
    // Field::New answers null for kinds it does not build, so a caller that takes kinds from a
    // record must check the result.
    EXPECT_EQ(Field::New(record(kCFPercentage, 10), nullptr, 0), nullptr);
    EXPECT_EQ(Field::New(record(kCFLogo, 10), nullptr, 0), nullptr);
    EXPECT_EQ(Field::New(record(9, 10), nullptr, 0), nullptr);
}

TEST_F(CustomFieldsTest, LinesBreakAtSpacesOrAfterTheLastCharacterThatFits) {
    struct Case {
        std::string text;
        // The cases use half cells so that no width lies exactly on a character boundary: with 3.5
        // cells three characters clearly fit and a fourth clearly does not.
        double cells; // the room, in characters
        std::string lines;
    };
    // In 4.5 cells "AB C" would fit, but the line goes back to the space, which is then dropped.
    // In 0.5 cells not even one character fits, and the text stays on one line instead of breaking
    // without end. Each accented letter is two bytes, so 2.5 cells hold two letters, or four
    // bytes.
    const Case cases[] = {
        {"ABCDEFGHIJ", 3.5, "ABC\nDEF\nGHI\nJ\n"},
        {"AB CD EF", 4.5, "AB\nCD\nEF\n"},
        {"ABC", 0.5, "ABC\n"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 2.5, "\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9\n"},
        {"AB\nCDEF", 3.5, "AB\nCDE\nF\n"},
    };
    for (const Case& c : cases) {
        auto f = text(c.text, 100000);
        EXPECT_EQ(f->BreakIntoLines(mono, int32_t(c.cells * cell)).value_or("(none)"), c.lines) << c.text;
    }
    // Empty text yields no value at all, which differs from a value holding an empty line.
    EXPECT_FALSE(text("", 1000)->BreakIntoLines(mono, 1000));
}

TEST_F(CustomFieldsTest, MultiLineTextsLayOutByJustificationBorderAndCarriageReturns) {
    const int32_t lh = fonts().GetFontHeight(mono);
    auto bottom = text("one\rtwo\nthree", 60000);
    bottom->vjust = 2;
    ASSERT_TRUE(bottom->Print(0, 0));
    ASSERT_EQ(rec->boxed.size(), 3u) << "no border: no box";
    EXPECT_EQ(rec->boxed[1].text, "two") << "a carriage return breaks like a line feed";
    EXPECT_EQ(rec->boxed[2].rect.y + rec->boxed[2].rect.h, 2000 + 30000)
        << "the last line ends at the bottom";
    EXPECT_EQ(rec->boxed[0].rect.x, 1000 + 1000) << "outside a template job the text is inset by 1000";

    struct Inset {
        int16_t border;
        bool templateJob;
        int32_t inset;
    };
    // In a template job the inset follows the width of a left border: 1000 for kWidthTwo, 500 for
    // kWidthHalf, and none for a left side without width bits or for a top side alone. Outside
    // such a job the inset is 1000 whatever the border.
    const Inset insets[] = {{kSideLeft | kWidthTwo, true, 1000},
                            {kSideLeft | kWidthHalf, true, 500},
                            {kSideLeft, true, 0},
                            {kSideTop, true, 0},
                            {kSideTop, false, 1000}};
    for (const Inset& in : insets) {
        rec->boxed.clear();
        gPrintMgr->templateBasedJob = in.templateJob;
        auto f = text("a\nb", 60000);
        f->border = in.border;
        ASSERT_TRUE(f->Print(0, 0));
        ASSERT_EQ(rec->boxed.size(), 3u) << "the box, then the lines";
        EXPECT_EQ(rec->boxed[0].text, "");
        EXPECT_EQ(rec->boxed[1].rect.x - 1000, in.inset) << in.border;
        // Each line keeps only bit 0x0010 of the border; the rest belongs to the box recorded
        // first, or it would be repeated around every line.
        EXPECT_EQ(rec->boxed[1].border, in.border & 0x0010);
    }
    // The flag lives in the shared print manager, and the cases below expect to run outside a
    // template job.
    gPrintMgr->templateBasedJob = false;

    // Lines that do not fit start at the top and the last is cut to the room left.
    rec->boxed.clear();
    // Four lines need 4 * lh but the field has 3.5. Aligning to the bottom would start half a line
    // above the field, so the first line is held at y 2000 and the fourth gets the remaining lh /
    // 2.
    auto tall = text("1\n2\n3\n4", 60000, true, 3 * lh + lh / 2);
    tall->vjust = 2;
    ASSERT_TRUE(tall->Print(0, 0));
    ASSERT_EQ(rec->boxed.size(), 4u);
    EXPECT_EQ(rec->boxed[0].rect.y, 2000);
    EXPECT_EQ(rec->boxed[3].rect.h, lh / 2);

    // A borderless field whose lines are all clipped draws nothing and is no failure.
    rec->boxed.clear();
    auto squeezed = text("a\nb", 60000, true, lh);
    squeezed->vjust = 0;
    // The vertical margin equals the height of the field, so neither line has any room.
    EXPECT_TRUE(squeezed->Print(0, lh));
    EXPECT_TRUE(rec->boxed.empty());
}

TEST_F(CustomFieldsTest, AmountsTooWideLoseTheirSeparatorsThenTheirPlaceThenShowStars) {
    PR_VAL big;
    big.dollars = 1234567;
    const int32_t withSeps = fonts().GetTextExtentDim("1,234,567.00", 12, mono)->x;
    const int32_t without = fonts().GetTextExtentDim("1234567.00", 10, mono)->x;
    struct Case {
        int32_t w, hMargin;
        std::string text;
        uint16_t just;
        int32_t margin;
    };
    // Each width lies 10 units to one side of a measured text. The second has room for the ten
    // characters without separators only, and there the right-justified amount turns left and
    // gives up its margin of 2000 to gain room. The third is too narrow even for that, and gets 55
    // stars with the justification unchanged.
    const Case cases[] = {{withSeps + 10, 0, "1,234,567.00", kJustRight, 0},
                          {without + 10, 2000, "1234567.00", kJustLeft, 0},
                          {without - 10, 0, std::string(55, '*'), kJustRight, 0}};
    for (const Case& c : cases) {
        rec->boxed.clear();
        CF_FIELD r = record(kCFBalance, c.w);
        r.just = kJustRight;
        BalanceField f(r);
        f.value = big;
        ASSERT_TRUE(f.Print(c.hMargin, 0));
        ASSERT_EQ(rec->boxed.size(), 1u);
        EXPECT_EQ(rec->boxed[0].text, c.text) << c.w;
        EXPECT_EQ(rec->boxed[0].just, c.just) << c.w;
        if (c.just == kJustLeft) {
            EXPECT_EQ(rec->boxed[0].hMargin, 0);
        }
    }
}

TEST_F(CustomFieldsTest, AnOverlongSingleLineEndsInAnEllipsisOnlyWhenAllowed) {
    // Of these three values only "true" switches the ellipsis on; "yes" counts as off.
    for (const char* allow : {"true", "F", "yes"}) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("Support/AllowEllipse"),
                                                       QString::fromLatin1(allow));
        auto f = text("ABCDEFGHIJKLMNOP", 6 * cell, false);
        // Wrap changes the stored text itself, so the result is read from the field without
        // printing. With the ellipsis off, all 16 characters may remain.
        f->Wrap(0, 0);
        EXPECT_EQ(f->text()->ends_with("..."), allow[0] == 't') << allow;
        EXPECT_LE(f->text()->size(), allow[0] == 't' ? 9u : 16u);
    }
}

TEST_F(CustomFieldsTest, TitleLabelAndFooterKindsFallBackToTheirStockFonts) {
    const struct {
        int32_t kind;
        WPR_FONT stock;
    } cases[] = {{2, kStockFontTitle}, {3, kStockFontLabel}, {4, kStockFontLabel}};
    for (const auto& c : cases) {
        CF_FIELD r = record(kCFString, 1000);
        r.fontKind = c.kind;
        StringField f(r);
        // A user font in this slot would be expected to win, so the fallback is only tested while
        // the slot is empty. Kind 2 looks in slot -3.
        ASSERT_EQ(fonts().GetCache(PR_USER_FONT_TYPE(-1 - c.kind)), 0) << "not installed";
        EXPECT_EQ(f.GetFont(), fonts().GetCache(c.stock)) << c.kind;
        // Without this, two missing fonts would both be 0 and pass as equal.
        EXPECT_NE(f.GetFont(), 0);
    }
}

TEST_F(CustomFieldsTest, ValuesSamplesAndLabelsGoInByKind) {
    uint8_t packed[kPackedValSize];
    PR_VAL v;
    v.dollars = 7;
    v.fractions = 50000;
    v.sign = true;
    PackVal(v, packed);
    BalanceField amount(record(kCFBalance, 50000));
    EXPECT_TRUE(amount.value.empty) << "no value yet";
    amount.SetData(packed, sizeof packed);
    EXPECT_EQ(amount.value, v);
    amount.EraseData();
    EXPECT_TRUE(amount.value.empty);
    CF_FIELD q = record(kCFQuantity, 1000);
    q.format.quantityDecimals = 3;
    EXPECT_EQ(QuantityField(q).fmt.decimals, 3);

    const uint8_t block[] = {'x', 'x', 'T', 'o', 't', 'a', 'l', 0};
    CF_FIELD l = record(kCFLabel, 1000);
    // Offset 2 skips the two x bytes and reads up to the zero. Offset 7 is that zero itself, which
    // gives an empty text, while 8 equals the size of the block and gives no text.
    l.labelOffset = 2;
    std::unique_ptr<Field> label = Field::New(l, block, sizeof block);
    label->EraseData();
    EXPECT_EQ(*static_cast<StringField&>(*label).text(), "Total") << "a label keeps its text";
    l.labelOffset = 7;
    EXPECT_EQ(*static_cast<StringField&>(*Field::New(l, block, sizeof block)).text(), "");
    l.labelOffset = 8;
    EXPECT_FALSE(static_cast<StringField&>(*Field::New(l, block, sizeof block)).text()) << "past the block";

    DateField date(record(kCFDate, 1000));
    ASSERT_TRUE(date.SetSample());
    EXPECT_EQ(std::tuple(int(date.date.day), int(date.date.month), int(date.date.year)),
              std::tuple(3, 12, 13));
    auto multi = text("", 1000);
    multi->SetSample();
    EXPECT_EQ(*multi->text(), "This is a sample string field.");
}

TEST_F(CustomFieldsTest, AFieldReachingPastABoundedFrameIsCutToIt) {
    // The field starts at 1000 + 100 + 10 = 1110 and 2000 + 200 + 20 = 2220. The frame ends at
    // 5100 and 4200, which leaves 3990 by 1980 of the 8000 by 9000 asked for.
    gPrintMgr->currFrame = {100, 200, 5000, 4000, 10, 20};
    StringField f(record(kCFString, 8000, 9000));
    D_RECT r;
    f.HowToRect(&r);
    EXPECT_EQ(r, (D_RECT{1110, 2220, 5100 - 1110, 4200 - 2220}));
    // A width of -1 lifts the limit on the height as well: the frame is still 4000 high, yet the
    // field gets its full 9000.
    gPrintMgr->currFrame.width = -1;
    f.HowToRect(&r);
    EXPECT_EQ(r, (D_RECT{1110, 2220, 8000, 9000}));
}

} // namespace
