// Fixed fields and their tables, the print frame and the field printing functions, read back from a
// printer that records what it was asked to draw.

#include "../RecordingPrinter.h"

#include "printing/engine/FieldPrint.h"
#include "printing/engine/Fld.h"
#include "printing/engine/PrintFrame.h"
#include "printing/layouts/CheckForms.h"

#include <string>
#include <vector>

namespace {

// Gives each test a fresh recording printer, a data font and a reset frame. The tests call the
// printing functions directly and then read the texts and boxes from rec, which gPrintMgr owns.
class FixedFieldsTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<RecordingPrinter>();
        rec = p.get();
        gPrintMgr->thePrinter = std::move(p);
        dataFont = font("DejaVu Sans", 10);
        PR_ResetFrame();
    }
    // Puts the texts into one shared buffer and appends the offset of each, in order, to the
    // caller's vector. The printing functions take such an offset, not the text. The vector is not
    // cleared, so at[0] is the first text only if it came in empty.
    PrintTextHandle block(std::initializer_list<std::string_view> texts, std::vector<uint16_t>* offsets) {
        auto b = std::make_shared<PrintTextBuffer>();
        for (std::string_view t : texts)
            offsets->push_back(b->add(t));
        return b;
    }
    static PR_VAL amount(uint32_t dollars, uint32_t cents = 0) {
        PR_VAL v;
        v.dollars = dollars;
        // A cent is 1000 fractions, so 56 cents are stored as 56000.
        v.fractions = cents * 1000;
        return v;
    }

    RecordingPrinter* rec = nullptr;
    uint16_t dataFont = 0;
};

TEST_F(FixedFieldsTest, TablesAreFoundPatchedAndStackedOnPrivateCopies) {
    // The copy includes the end entry. Find and the patch methods are called on the first entry
    // and walk on from there until they meet the end, so they need a whole table and not a single
    // field.
    std::vector<Fld> table = CopyFldTable(USFlds);
    EXPECT_EQ(table.front().Find(TAG_STUB2_AMOUNT)->x, 239000);
    EXPECT_EQ(table.front().Find(77), nullptr) << "no such tag: the walk stops at the end entry";
    table.front().PatchFldHeights(7000);
    EXPECT_EQ(table.front().Find(TAG_MEMO)->h, 7000);
    EXPECT_EQ(table.back().h, 6000) << "the end entry keeps its height";
    EXPECT_EQ(USFlds[0].h, 6000) << "the shared table is not written";

    struct Case {
        int32_t lineHeight;
        std::vector<std::pair<int32_t, int32_t>> lines; // y, h of lines 2-5
    };
    // The rectangle runs from y 15000 to 45000, and the first line takes one line height. At 6000
    // the other four fit exactly, the last from 39000 to 45000. At 9000 the fourth line starts at
    // 42000 with only 3000 left, and the fifth is placed at 45000 with no height.
    const Case cases[] = {
        {6000, {{21000, 6000}, {27000, 6000}, {33000, 6000}, {39000, 6000}}},
        {9000, {{24000, 9000}, {33000, 9000}, {42000, 3000}, {45000, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Fld> block = CopyFldTable(USCompanyAddrFlds);
        block.front().PatchFldHeights(c.lineHeight);
        // Tag 87 marks the first address line; the lines after it are reached as the entries that
        // follow, so their order in the table matters.
        block.front().PatchAddrStuff(87, D_RECT{36000, 15000, 102000, 30000});
        EXPECT_EQ(block[0].y, 15000);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(std::pair(block[i + 1].y, block[i + 1].h), c.lines[i])
                << c.lineHeight << " line " << i + 2;
    }
    std::vector<Fld> untouched = CopyFldTable(USCompanyAddrFlds);
    untouched.front().PatchAddrStuff(99, D_RECT{0, 0, 1, 1});
    EXPECT_EQ(untouched[4].y, 39000) << "an absent tag changes nothing";

    // The second argument is the room including the terminator: 4 holds "Sam" and the zero, and 1
    // only the zero. The result matches those bytes for a field without a sample, but is 1 for the
    // ten-character date, so it cannot serve as a length.
    char buffer[16];
    const Fld noSample(TAG_MESSAGE, 0, 0, 1000, 6000, 0, kNoSample);
    EXPECT_EQ(noSample.GetSampleData(buffer, 4), 4);
    EXPECT_STREQ(buffer, "Sam");
    EXPECT_EQ(noSample.GetSampleData(buffer, 1), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(USFlds[0].GetSampleData(buffer, 16), 1);
    EXPECT_STREQ(buffer, "01/01/2026");

    // The paycheck detail table is addressed by position and still ends, so a copy knows its length.
    EXPECT_EQ(CopyFldTable(US_pay_split_flds).size(), 9u);
    // Entries are picked by index here, so one inserted earlier in a table would shift all that
    // follow and these checks would fail.
    EXPECT_EQ(US_pay_split_flds[7].tag, TAG_STUB2_DETAIL_AMOUNT);
    EXPECT_EQ(StdUSFlds[8].tag, TAG_MEMO);
    EXPECT_EQ(StdUSFlds[8].y, 101000);
    EXPECT_EQ(StdUSFlds[11].tag, TAG_END);
    EXPECT_EQ(WalLocalFldsChk21[2].sampleString, 1227);
    EXPECT_EQ(WalLocalFldsChk21[7].y, 77000) << "the fifth address line";
}

TEST_F(FixedFieldsTest, TheFrameKeepsOneSavedLevel) {
    const D_RECT a{1000, 2000, 3000, 4000}, b{5000, 6000, 7000, 8000};
    ASSERT_TRUE(PR_PushFrame(&a));
    ASSERT_TRUE(PR_PushFrame(&b));
    // The second push saves frame a over the page saved by the first, so this pop brings back a.
    ASSERT_TRUE(PR_PopFrame());
    EXPECT_EQ(gPrintMgr->currFrame.left, 1000) << "the first pushed frame, not the page";
    EXPECT_EQ(gPrintMgr->currFrame.height, 4000);
    // A refused push leaves frame a in force; the moves below count against its height of 4000.
    EXPECT_FALSE(PR_PushFrame(nullptr));
    EXPECT_FALSE(PR_FrameOverflow(0));
    PR_MoveFrameRel(0, 4000);
    EXPECT_FALSE(PR_FrameOverflow(0)) << "at the height is not past it";
    // Moves add up: the position is now 4001, one past the height.
    PR_MoveFrameRel(0, 1);
    EXPECT_TRUE(PR_FrameOverflow(0));
    const D_RECT endless{0, 0, 100, -1};
    PR_PushFrame(&endless);
    // Any limited height would be exceeded by so large a move.
    PR_MoveFrameRel(0, 1 << 30);
    EXPECT_FALSE(PR_FrameOverflow(1 << 30)) << "a height of -1 never overflows";
}

TEST_F(FixedFieldsTest, AmountsPrintProtectedAlignedOrAsStars) {
    const Fmt format = CheckAmountFormat();
    // A protected amount gets two stars in front, so that no digit can be added before it.
    const Fld protectedField(TAG_AMOUNT, 0, 0, 100000, 6000, kJustProtected, kNoSample);
    ASSERT_TRUE(PR_PrintAmt(amount(1234, 56), &protectedField, format, dataFont));
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"**1,234.56"});

    rec->drawn.clear();
    PR_VAL none;
    none.empty = true;
    // Having nothing to print counts as success, whereas having no field to print into, as below,
    // is a failure.
    EXPECT_TRUE(PR_PrintAmt(none, &protectedField, format, dataFont));
    EXPECT_TRUE(rec->drawn.empty()) << "an empty amount prints nothing";
    EXPECT_FALSE(PR_PrintAmt(amount(1), nullptr, format, dataFont));

    // Far too narrow for the amount even without separators. The stars are set from the left
    // although the field asks for the right.
    const Fld narrow(TAG_AMOUNT, 0, 0, 3000, 6000, kJustRight, kNoSample);
    ASSERT_TRUE(PR_PrintAmt(amount(1234567, 89), &narrow, format, dataFont));
    ASSERT_EQ(rec->drawn.size(), 1u);
    EXPECT_EQ(rec->drawn[0].text, std::string(std::string("1234567.89").size(), '*'))
        << "as many stars as the amount without separators has characters";
    EXPECT_EQ(rec->drawn[0].just, kJustLeft);

    rec->drawn.clear();
    // A decimal tab takes another path: the stars are fitted to the box, not to the amount. That
    // both give ten here comes from the chosen width of 9000.
    const Fld tab(TAG_STUB1_AMOUNT, 0, 0, 9000, 6000, kJustDecimalTab, kNoSample);
    ASSERT_TRUE(PR_PrintAmt(amount(1234567, 89), &tab, format, dataFont));
    ASSERT_EQ(rec->drawn.size(), 1u);
    EXPECT_EQ(rec->drawn[0].text, std::string(10, '*')) << "stars across the whole box";
    EXPECT_EQ(rec->drawn[0].rect.w, 9000);

    rec->drawn.clear();
    const Fld words(TAG_AMOUNT_WORDS, 0, 0, 247500, 6000, 0, kNoSample);
    // Without a field for the words the call succeeds and draws nothing at all, not even the
    // figures.
    EXPECT_TRUE(PR_PrintSpellAmt(amount(12), &protectedField, nullptr, format, dataFont));
    EXPECT_TRUE(rec->drawn.empty());
    // The one draw recorded is the words; the figures are left to PR_PrintAmt.
    ASSERT_TRUE(PR_PrintSpellAmt(amount(12, 5), &protectedField, &words, format, dataFont));
    ASSERT_EQ(rec->drawn.size(), 1u);
    EXPECT_EQ(rec->drawn[0].text.rfind("Twelve and 05/100", 0), 0u) << rec->drawn[0].text;
    EXPECT_NE(rec->drawn[0].text.find("***"), std::string::npos) << "the rest is filled with stars";
}

TEST_F(FixedFieldsTest, BlockStringsPrintWholeClippedOrUpToTheBrace) {
    std::vector<uint16_t> at;
    const PrintTextHandle b = block({"Acme {x}", "A fairly long memo that does not fit", "Zoë Ünal"}, &at);
    // The payee is cut at the brace, and this copy shows that the cut is not made in the block,
    // which others still read. The full text is fetched again further down.
    const QByteArray before = b->bytes();
    const Fld payee(TAG_PAYEE, 0, 0, 180000, 6000, 0, kNoSample);
    ASSERT_TRUE(PR_PrintCheckPayee(b, at[0], &payee, dataFont));
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"Acme "});
    EXPECT_EQ(b->bytes(), before) << "the block is byte for byte unchanged";

    rec->drawn.clear();
    const Fld small(TAG_MEMO, 0, 0, 30000, 6000, 0, kNoSample);
    ASSERT_TRUE(PR_PrintBufValClip(b, at[1], &small, dataFont));
    ASSERT_EQ(rec->drawn.size(), 1u);
    const std::string clipped = rec->drawn[0].text;
    EXPECT_LT(clipped.size(), std::string("A fairly long memo that does not fit").size());
    // The first six characters must open the original text, so the clipping takes from the end.
    EXPECT_EQ(std::string("A fairly long memo").rfind(clipped.substr(0, 6), 0), 0u);

    rec->drawn.clear();
    // The box has room for only a few characters, which brings the cut close to the two-byte
    // letters of the name.
    const Fld tiny(TAG_MEMO, 0, 0, 9000, 6000, 0, kNoSample);
    ASSERT_TRUE(PR_PrintBufValClip(b, at[2], &tiny, dataFont));
    ASSERT_EQ(rec->drawn.size(), 1u);
    EXPECT_TRUE(
        QString::fromUtf8(rec->drawn[0].text.data(), qsizetype(rec->drawn[0].text.size())).isValidUtf16());
    // A letter cut in half decodes to the replacement character, which encodes to different bytes,
    // so the round trip gives the same text only if the cut fell between characters.
    EXPECT_EQ(QString::fromUtf8(rec->drawn[0].text.c_str()).toUtf8().toStdString(), rec->drawn[0].text)
        << "never cut inside a character";

    rec->drawn.clear();
    // kNoText is a valid offset that prints nothing and succeeds. A missing field, a missing block
    // and an offset into an empty block all fail.
    EXPECT_TRUE(PR_PrintBufVal(b, kNoText, &small, dataFont));
    EXPECT_FALSE(PR_PrintBufVal(b, at[0], nullptr, dataFont));
    EXPECT_FALSE(PR_PrintBufVal(nullptr, at[0], &small, dataFont));
    EXPECT_FALSE(PR_PrintBufVal(std::make_shared<PrintTextBuffer>(), 0, &small, dataFont));
    EXPECT_TRUE(rec->drawn.empty());
    EXPECT_EQ(copyBufVal(at[0], b), "Acme {x}");
    EXPECT_EQ(copyBufVal(kNoText, b), "");

    EXPECT_FALSE(PR_PrintString("x", nullptr, dataFont));
    EXPECT_FALSE(PR_PrintLong(7, nullptr, dataFont));
    EXPECT_FALSE(PR_PrintCheckBox(true, nullptr, dataFont));
    // An unticked box succeeds without drawing, which is why only the x of the ticked one and the
    // number are recorded.
    EXPECT_TRUE(PR_PrintCheckBox(false, &small, dataFont));
    EXPECT_TRUE(PR_PrintCheckBox(true, &small, dataFont));
    EXPECT_TRUE(PR_PrintLong(-42, &small, dataFont));
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{"x", "-42"}));
}

TEST_F(FixedFieldsTest, MultiLineTextBreaksAtLineEndsSpacesAndPunctuation) {
    struct Case {
        std::string text;
        int32_t width;
        std::vector<std::string> lines; // of four printed lines
    };
    // CR LF has to count as one break; taken as two it would leave an empty line between the
    // words.
    const std::vector<Case> cases = {
        {"Ship\r\nfast", 100000, {"Ship", "fast", "", ""}},
        {"Ship\rfast", 100000, {"Ship", "fast", "", ""}}, // a lone CR keeps what follows
        {"Ship\nfast", 100000, {"Ship", "fast", "", ""}},
    };
    for (const Case& c : cases) {
        rec->drawn.clear();
        std::vector<uint16_t> at;
        const PrintTextHandle b = block({c.text}, &at);
        const Fld f(66, 0, 0, c.width, 6000, 0, kNoSample);
        // All four lines asked for are drawn, the unused ones as empty texts, each one field
        // height below the last.
        ASSERT_TRUE(PR_PrintMultiLine(b, at[0], &f, dataFont, 4));
        EXPECT_EQ(rec->texts(), c.lines) << c.text;
        ASSERT_EQ(rec->drawn.size(), 4u);
        EXPECT_EQ(rec->drawn[1].rect.y - rec->drawn[0].rect.y, 6000);
        const int needed =
            int(std::count_if(c.lines.begin(), c.lines.end(), [](auto& l) { return !l.empty(); }));
        // The count gives only the lines the text needs, without the empty ones that fill up the
        // print.
        EXPECT_EQ(PR_CalcMultiLine(b, at[0], &f, dataFont), needed) << c.text;
    }
    // Words wrap after the space that ends them and the text comes back whole.
    std::vector<uint16_t> words;
    const PrintTextHandle sentence = block({"one two three four five six"}, &words);
    const Fld narrow(66, 0, 0, 30000, 6000, 0, kNoSample);
    rec->drawn.clear();
    ASSERT_TRUE(PR_PrintMultiLine(sentence, words[0], &narrow, dataFont, 10));
    std::string joined;
    int used = 0;
    for (const Drawn& d : rec->drawn) {
        // Each line keeps the space it was broken after, so joining the lines without a separator
        // must restore the sentence.
        joined += d.text;
        used += d.text.empty() ? 0 : 1;
        EXPECT_TRUE(d.text.empty() || d.text.back() == ' ' || d.text == "six" || d.text.ends_with(" six"))
            << d.text;
    }
    EXPECT_EQ(joined, "one two three four five six");
    EXPECT_GT(used, 1);
    EXPECT_EQ(PR_CalcMultiLine(sentence, words[0], &narrow, dataFont), used);

    // Breaks fall between characters of the text, never inside one.
    std::vector<uint16_t> accented;
    const std::string dessert = "crème brûlée àéîõü çãñ ßøå";
    const PrintTextHandle menu = block({dessert}, &accented);
    // Too narrow for the longer words, so breaks must fall inside them, next to letters of two
    // bytes. Twenty lines are enough for the whole text, or the joined result would come up short.
    const Fld slim(66, 0, 0, 12000, 6000, 0, kNoSample);
    rec->drawn.clear();
    ASSERT_TRUE(PR_PrintMultiLine(menu, accented[0], &slim, dataFont, 20));
    std::string rejoined;
    for (const Drawn& d : rec->drawn) {
        EXPECT_EQ(QString::fromUtf8(d.text.data(), qsizetype(d.text.size())).toUtf8().toStdString(), d.text);
        rejoined += d.text;
    }
    EXPECT_EQ(rejoined, dessert);

    const Fld f(66, 0, 0, 100000, 6000, 0, kNoSample);
    std::vector<uint16_t> at;
    const PrintTextHandle b = block({"x"}, &at);
    EXPECT_EQ(PR_CalcMultiLine(b, kNoText, &f, dataFont), 0) << "no text needs no lines";
    EXPECT_EQ(PR_CalcMultiLine(b, at[0], nullptr, dataFont), 0);
    // Set last because the flag stays on for this printer, and any draw after it would fail too.
    rec->failDraws = true;
    EXPECT_TRUE(PR_PrintMultiLine(b, at[0], &f, dataFont, 3)) << "a failed draw only ends the text";
}

} // namespace
