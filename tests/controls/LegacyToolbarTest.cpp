// The report and graph band: heights from the metrics, the items of a 'TBAR' resource and where their
// objects go.

#include "controls/LegacyToolbar.h"

#include "platform/ResourceCatalogue.h"

#include <gtest/gtest.h>

namespace {

// A 'TBAR' resource written as the resource compiler writes it: big-endian words, NUL-ended strings,
// each item at an even offset.
class TbarWriter {
public:
    // Big-endian: 3000 (0x0BB8) is stored as 0x0B, 0xB8. Masking both halves keeps a negative
    // value in two's complement form. The returned reference lets a record be written as one
    // chain.
    TbarWriter& word(int v) {
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
        bytes.push_back(uint8_t(v & 0xFF));
        return *this;
    }
    // The padding looks at the length of the whole buffer, which works because words keep it even:
    // "Modify" with its NUL makes 7 bytes and gets a second NUL, "Graph" makes 6 and gets none.
    TbarWriter& text(const char* s) {
        for (; *s; ++s)
            bytes.push_back(uint8_t(*s));
        bytes.push_back(0);
        if (bytes.size() % 2)
            bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

ToolbarMeasure measure() {
    ToolbarMeasure m;
    m.pushButtonHeight = 20;
    m.textHeight = 12;
    m.smallPopupHeight = 16;
    m.pushButtonWidth = [](const QString& title) { return 20 + 6 * int(title.size()); };
    m.labelWidth = [](const QString& title) { return 5 * int(title.size()); };
    m.pickWidth = [](int16_t, int16_t entry) { return entry == 0 ? 90 : 30 * entry; };
    return m;
}

TEST(LegacyToolbar, MetricsFromTheDefaultButton) {
    const ToolbarMetrics m = ComputeToolbarMetrics(20, 4, 6, 8, 6);
    EXPECT_EQ(m.textHeight, 38);
    EXPECT_EQ(m.textIconHeight, 22);
    EXPECT_EQ(m.graphTextHeight, 56);
    EXPECT_EQ(m.graphTextIconHeight, 94);
    EXPECT_EQ(m.buttonShadowHSize, 12);
    // Tall shadows win over the fixed margin.
    EXPECT_EQ(ComputeToolbarMetrics(20, 15, 0, 15, 0).textHeight, 50);
}

TEST(LegacyToolbar, ReadsTheItemsOfAResource) {
    // A lone ending 0 is a valid resource without items: the result is present and its list is
    // empty.
    EXPECT_TRUE(ParseToolbarResource(TbarWriter().word(0).bytes)->empty());
    TbarWriter w;
    w.word(5).word(101).text("Modify");
    w.word(62);
    w.word(8).word(102).word(3000).word(20).word(0);
    // The two flags differ, 1 then 0, so reading them in the wrong order would show in the checks
    // of draw3D and textBeside.
    w.word(25).word(103).word(500).word(501).word(1).word(0).text("Graph");
    w.word(84).word(7);
    w.word(99); // unknown: no record
    w.word(0);
    const auto items = ParseToolbarResource(w.bytes);
    ASSERT_TRUE(items);
    // Kinds 5, 62, 8, 25, 84 and 99 make the six. The unknown 99 still yields an item but takes no
    // further words, so the 0 after it is read as the end.
    ASSERT_EQ(items->size(), 6u);
    EXPECT_EQ((*items)[0].title, QStringLiteral("Modify"));
    EXPECT_EQ((*items)[2].pickResID, 3000);
    EXPECT_TRUE((*items)[3].draw3D);
    EXPECT_FALSE((*items)[3].textBeside);
    EXPECT_EQ((*items)[3].title, QStringLiteral("Graph"));
    EXPECT_EQ((*items)[4].gap, 7);
    // Cut short: no toolbar.
    std::vector<uint8_t> cut = w.bytes;
    // Nine bytes are two words and "Modif", so the data ends inside a title, before its NUL.
    cut.resize(9);
    EXPECT_FALSE(ParseToolbarResource(cut));
}

TEST(LegacyToolbar, TheExampleResourceAsCompiled) {
    const ResourceRef* res = ResourceCatalogue::find(ResourceCatalogue::fourCC("TBAR"), 32000);
    ASSERT_TRUE(res);
    // The span views the catalogue's bytes in place, without a copy.
    const auto items = ParseToolbarResource(std::span<const uint8_t>(res->bytes.data(), res->bytes.size()));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ((*items)[0].title, QStringLiteral("Print"));
    EXPECT_EQ((*items)[2].fieldType, 7);
    EXPECT_EQ((*items)[2].width, 80);
    EXPECT_EQ((*items)[3].gap, 12);
}

TEST(LegacyToolbar, RadiosAbutAndAButtonFollowsAfterTheShadow) {
    const ToolbarMetrics metrics = ComputeToolbarMetrics(20, 4, 6, 8, 6);
    std::vector<ToolbarItem> items(3);
    items[0].kind = 30;
    items[0].objID = 1;
    items[0].title = QStringLiteral("Cash");
    items[1].kind = 30;
    items[1].objID = 2;
    items[1].title = QStringLiteral("Accrual");
    items[2].kind = 5;
    items[2].objID = 3;
    items[2].title = QStringLiteral("Print");
    const auto placed = LayoutToolbar(items, 8, metrics, measure());
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].rect.left(), 12);
    // A QRect's right() is its last column of pixels, so adding 1 gives the edge.
    const int firstRight = placed[0].rect.right() + 1;
    // Neighbouring radios overlap by one pixel: the second starts on the last pixel column of the
    // first.
    EXPECT_EQ(placed[1].rect.left(), firstRight - 1);
    const int secondRight = placed[1].rect.right() + 1;
    // With a shadow size of 12 the button starts 11 pixels past the second radio's edge.
    EXPECT_EQ(placed[2].rect.left(), secondRight + metrics.buttonShadowHSize - 1);
    EXPECT_EQ(placed[2].rect.top(), 8);
    EXPECT_EQ(placed[2].rect.height(), 20);
}

TEST(LegacyToolbar, PopupWidthsAndSpacing) {
    const ToolbarMetrics metrics = ComputeToolbarMetrics(20, 4, 6, 8, 6);
    // Width 0 takes the measure of entry 0, a negative width names the entry to measure (-2 gives
    // 30 * 2 = 60), and a positive one is used as it stands.
    const struct {
        int16_t width;
        int expected;
    } popups[] = {{0, 90}, {-2, 60}, {55, 55}};
    for (const auto& p : popups) {
        ToolbarItem pop;
        pop.kind = 8;
        pop.width = p.width;
        EXPECT_EQ(CalcToolbarObjRect(0, 8, pop, 0, measure()).width(), p.expected) << p.width;
    }
    // Spacing moves the next object; an item 32 with id 105 makes none and takes no room.
    std::vector<ToolbarItem> items(4);
    items[0].kind = 62;
    items[1].kind = 32;
    items[1].objID = 105;
    items[2].kind = 10;
    items[2].objID = 7;
    items[2].title = QStringLiteral("From");
    items[3].kind = 2;
    items[3].objID = 8;
    items[3].width = 60;
    const auto placed = LayoutToolbar(items, 8, metrics, measure());
    ASSERT_EQ(placed.size(), 2u);
    // The sum is 25, against the 12 at which a first object starts without spacing.
    EXPECT_EQ(placed[0].rect.left(), 12 + 15 - 1 - 1);
    // One more than the label's measured 20.
    EXPECT_EQ(placed[0].rect.width(), 21);
    // The label's edge is at 25 + 21 = 46, so the field starts at 50.
    EXPECT_EQ(placed[1].rect.left(), placed[0].rect.right() + 1 - 1 + 5);
    // The field is placed 6 wider than the 60 its item asks for.
    EXPECT_EQ(placed[1].rect.width(), 66);
}

} // namespace
