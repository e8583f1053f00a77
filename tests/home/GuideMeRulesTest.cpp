// Guide Me's page table and its panel's geometry, y-up as the rules give it and on the screen.

#include "home/GuideMe.h"

#include <gtest/gtest.h>

using namespace home;

namespace {

// Looks up a page name and help topic from a window's kind and form ID, and derives the tucked and
// open panel frames from a parent rectangle and a panel width. The first test walks one table in
// which a null page marks a window that must get none, and follows each page found to its bundled
// path. The second feeds the same parent through the y-up and the y-down functions, so their
// results can be compared.
TEST(GuideMeRulesTest, EachKindOfWindowGetsItsPageAndHelpTopicAndOthersGetNone) {
    using K = GuideMeWindow::Kind;
    // ID 600 stands under two kinds: FormWindow gets the invoice page and Other gets nothing, so
    // an ID counts only together with its kind.
    const struct {
        GuideMeWindow window;
        const char* page;
        int32_t help;
    } rows[] = {
        {{K::CustomerEdit, 0}, "guideme_newcust", 101040},
        {{K::VendorEdit, 0}, "guideme_newvend", 101050},
        {{K::EmployeeEdit, 0}, "guideme_newemployee", 1300},
        {{K::OtherNameEdit, 0}, "guideme_newothername", 159080},
        {{K::FormWindow, 100}, "guideme_bankacct", 25040},
        {{K::FormWindow, 300}, "guideme_check", 395},
        {{K::FormWindow, 500}, "guideme_bill", 595},
        {{K::FormWindow, 600}, "guideme_invoice", 55051},
        {{K::FormWindow, 700}, "guideme_salesrcpt", 55050},
        {{K::FormWindow, 900}, "guideme_newitemstart", 43050},
        {{K::FormWindow, 3800}, "guideme_newterms", 203010},
        {{K::FormWindow, 5600}, "guideme_recpymnts", 5600},
        {{K::FormWindow, 0}, nullptr, 0},
        {{K::FormWindow, 601}, nullptr, 0},
        {{K::Other, 600}, nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.window.formWindowID);
        const std::optional<GuideMePage> page = GuideMePageFor(row.window);
        if (!row.page) {
            EXPECT_FALSE(page);
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_EQ(page->page, QLatin1String(row.page));
        EXPECT_EQ(page->helpID, row.help);
        // Every page of the table is there.
        EXPECT_EQ(GuideMePagePath(page->page), QStringLiteral(":/bundle/GuideMe/%1.htm").arg(page->page));
    }
    EXPECT_TRUE(GuideMePagePath(QStringLiteral("guideme_none")).isEmpty());
    // This name would resolve to a real page if it were pasted into the path, yet it must give an
    // empty one.
    EXPECT_TRUE(GuideMePagePath(QStringLiteral("../GuideMe/guideme_check")).isEmpty());
}

TEST(GuideMeRulesTest, ThePanelTucksBehindTheRightEdgeAndOpensBesideItsTopLevelWithTheParents) {
    // y up, as the rules give it.
    const QRectF parent(100, 100, 600, 300);
    // The parent's right edge is 700, so x = 700 - 250 - 10 = 440; half its height, centred, gives
    // y = 100 + 75.
    EXPECT_EQ(GuideMeTuckedFrame(parent, 250), QRectF(440, 175, 250, 150));
    // The panel is 400 high beside a parent of 300, so its bottom drops to 400 - 400 = 0 to keep
    // the tops level.
    EXPECT_EQ(GuideMeOpenFrame(parent, 250), QRectF(710, 0, 250, 400));
    const QRectF tall(100, 100, 600, 700);
    EXPECT_EQ(GuideMeOpenFrame(tall, 250), QRectF(710, 100, 250, 700));

    // On the screen (y down) the open panel's top is level with the parent's.
    const QRect onScreen(100, 100, 600, 300);
    EXPECT_EQ(GuideMeOpenRect(onScreen, 250), QRect(710, 100, 250, 400));
    EXPECT_EQ(GuideMeTuckedRect(onScreen, 250), QRect(440, 175, 250, 150));
    EXPECT_EQ(GuideMeOpenRect(QRect(100, 100, 600, 700), 250), QRect(710, 100, 250, 700));
    // The comparison is exact: 0.2f widened to double differs from the double 0.2.
    EXPECT_EQ(kGuideMeDelay, double(0.2f));
}

} // namespace
