// The rules around a transaction window's form: the dividers' limits, the window frame when a pane is
// shown or hidden, the list's sort orders, the menu items a window enables, the detail pane's values and
// mail link, and the colours of the coloured form panels.

#include "../../transactions/TxnFixture.h"

#include "centers/transwindows/TransListSource.h"
#include "centers/transwindows/TransWindowPanes.h"
#include "core/values/DateExt.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QUrlQuery>

namespace {

using namespace centers;

// Amounts come in as text to stay exact. The unnamed namespace keeps this helper apart from the
// one of the same name in the extensions test.
store::Decimal dec(const char* text) {
    return store::Decimal::fromString(QString::fromLatin1(text));
}

// The divider positions follow from these numbers. The list can grow by the form's 100 of room,
// 230 + 100 = 330, and shrink to 150 - 1 = 149. The second divider sits at 849 and can move left
// by the same 100 to 749; on the right it stops at 1000 - 150 - 1 = 849.
TEST(TransWindowPanes, DividersStopAtTheFormsMinimumAndTheDetailPanesWidth) {
    // A split view 1000 wide: list 230, divider 1, form 618 of which 100 is room above its minimum,
    // detail pane from 850.
    SplitGeometry g{1000, 1, 230, 850, 100.0, false};
    SplitGeometry noForm = g;
    // An empty slack means there is no form to protect, so the limits that come from it fall away
    // and just the 150 rule remains.
    noForm.formSlack.reset();
    SplitGeometry resizing = g;
    // While a pane is being toggled the limits are off altogether: 10 and 990 stand, though 149
    // and 849 would otherwise apply. Clamping here would work against the frame change in
    // progress.
    resizing.resizing = true;
    struct Case {
        const char* what;
        // A reference, so the geometries above must outlive the table of cases.
        const SplitGeometry& geometry;
        int divider;
        double proposed, expected;
    } cases[] = {
        {"the list widens until the form reaches its minimum", g, 0, 500, 330},
        {"within the limits the position stands", g, 0, 300, 300},
        {"the list keeps 150 less the divider", g, 0, 40, 149},
        {"without a form window the list's upper limit is the proposed one", noForm, 0, 500, 500},
        {"the detail pane takes the form's room only", g, 1, 600, 749},
        {"the detail pane never goes below 150", g, 1, 900, 849},
        {"the detail pane's lower limit stands without a form", noForm, 1, 600, 600},
        {"without a form the 150 rule still holds", noForm, 1, 900, 849},
        {"while a pane toggle resizes, everything proposed stands", resizing, 0, 10, 10},
        {"and on the other divider too", resizing, 1, 990, 990},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitConstrain(c.geometry, c.divider, c.proposed), c.expected) << c.what;
}

// The edge opposite the pane stays where it is. Without the list the window loses 230 + 1 on its
// left, so x goes from 100 to 331 and the right edge remains at 1100. Hiding and showing must
// cancel out exactly, or the window would creep with every toggle.
TEST(TransWindowPanes, APaneToggleMovesOnlyThePanesSideOfTheWindow) {
    const QRect window(100, 50, 1000, 600);
    // Hiding the list: narrower by pane and divider, from the left.
    EXPECT_EQ(TogglePaneFrame(window, PaneSide::List, false, 230, 1), QRect(331, 50, 769, 600));
    // Showing it again brings the window back.
    EXPECT_EQ(TogglePaneFrame(QRect(331, 50, 769, 600), PaneSide::List, true, 230, 1), window);
    // The detail pane's side is the right: the origin stays.
    EXPECT_EQ(TogglePaneFrame(window, PaneSide::Detail, false, 150, 1), QRect(100, 50, 849, 600));
    // 849 + 150 + 1 restores the width of 1000, with x untouched.
    EXPECT_EQ(TogglePaneFrame(QRect(100, 50, 849, 600), PaneSide::Detail, true, 150, 1), window);
}

// Room is found in a set order: move the window inside, use the form's slack, close the other
// pane, and as a last resort narrow the form below its minimum.
TEST(TransWindowPanes, AnOpeningPaneThatPassesTheAreaKeepsTheWindowInside) {
    // A 1,000-wide window at x 100 in a 1,100 x 700 area grows by a 230 pane and a 6 divider to 1,236.
    const QSize room(1100, 700);
    struct Case {
        const char* what;
        QRect grown;
        PaneSide side;
        // The slack is how far the form can narrow before reaching its minimum; the other value is
        // the width of the opposite pane, 0 when there is none to close.
        int slack, other;
        QRect frame;
        bool closeOther;
        // How much width the form loses in all, including any part beyond its slack.
        int narrowed;
    };
    // Take the third case: 1236 is 136 too wide and the slack of 50 can't cover it. Closing the
    // other pane frees 200 + 6, leaving 1030, which fits without narrowing the form; the right
    // edge stays at 1100, so x is 70. In the fourth, 1436 - 106 = 1330 is still 230 over, and the
    // form has to give all of it.
    const Case cases[] = {
        {"a window that fits is only moved inside", QRect(-136, 50, 1000, 600), PaneSide::List, 0, 200,
         QRect(0, 50, 1000, 600), false, 0},
        {"the form gives up its room first", QRect(-136, 50, 1236, 600), PaneSide::List, 200, 200,
         QRect(0, 50, 1100, 600), false, 136},
        {"then the other pane closes, the form taking back what it frees beyond", QRect(-136, 50, 1236, 600),
         PaneSide::List, 50, 200, QRect(70, 50, 1030, 600), true, 0},
        {"the form narrows below its least only when nothing else makes room", QRect(-136, 50, 1436, 600),
         PaneSide::List, 20, 100, QRect(0, 50, 1100, 600), true, 230},
        {"no other pane: the form scrolls", QRect(100, 50, 1236, 600), PaneSide::Detail, 0, 0,
         QRect(0, 50, 1100, 600), false, 136},
        {"the detail pane keeps the left edge and moves back from the right", QRect(400, 500, 700, 300),
         PaneSide::Detail, 0, 0, QRect(400, 400, 700, 300), false, 0},
    };
    for (const Case& c : cases) {
        const PaneOpeningFit fit = FitOpeningPane(c.grown, c.side, room, c.slack, c.other, 6);
        EXPECT_EQ(fit.frame, c.frame) << c.what;
        EXPECT_EQ(fit.closeOther, c.closeOther) << c.what;
        EXPECT_EQ(fit.formNarrowed, c.narrowed) << c.what;
    }
}

// The default is by date, descending. resort() reports whether the list needs a new fetch; picking
// the current item returns false and does not flip the direction, which has its own command.
TEST(TransWindowPanes, ReChoosingTheSortItemOnChangesNothingAndTheDirectionKeepsTheItem) {
    TransSortState sort;
    EXPECT_EQ(sort.order(), kSortByDate);
    EXPECT_FALSE(sort.ascending());
    EXPECT_FALSE(sort.resort(kSortByDate));
    EXPECT_TRUE(sort.resort(kSortByAmount));
    EXPECT_FALSE(sort.resort(kSortByAmount));
    sort.toggleDirection();
    EXPECT_EQ(sort.order(), kSortByAmount);
    EXPECT_TRUE(sort.ascending());
    // A stored order out of range reads as the date.
    EXPECT_EQ(TransSortState(77).order(), kSortByDate);
    EXPECT_EQ(TransSortPopupTitle(kSortByAmount), QStringLiteral("Sort by Amount"));
}

TEST(TransWindowPanes, OnlyTheLineCommandsWaitForATableField) {
    bool formSays = false;
    // Captures by reference, so later changes to formSays reach the calls that follow.
    const std::function<bool()> form = [&formSays] { return formSays; };
    for (int32_t tag :
         {kTransCmdInsertLine, kTransCmdDeleteLine, kTransCmdInsertSubtotal, kTransCmdInsertDiscount}) {
        // The line commands look at the table field alone: the form's answer is false throughout
        // this loop, yet they are enabled once a table field is active.
        EXPECT_FALSE(TransMenuEnabled(tag, false, form)) << tag;
        EXPECT_TRUE(TransMenuEnabled(tag, true, form)) << tag;
    }
    for (int32_t tag : {kTransCmdNew, kTransCmdDelete, kTransCmdDuplicate, kTransCmdMemorize, kTransCmdVoid,
                        kTransCmdMarkPending}) {
        // For these commands it is the other way round: an active table field does not help, and
        // the form's answer decides.
        EXPECT_FALSE(TransMenuEnabled(tag, true, form)) << tag;
        formSays = true;
        EXPECT_TRUE(TransMenuEnabled(tag, false, form)) << tag;
        // Put back to false because the next tag's first check expects a refusing form.
        formSays = false;
    }
    // Print stays enabled against the form's false because its tag is not validated here.
    EXPECT_TRUE(TransMenuEnabled(kTransCmdPrint, false, form));
    EXPECT_FALSE(TransMenuValidatesTag(kTransCmdPrint)) << "the form's answer";
    EXPECT_TRUE(TransMenuValidatesTag(kTransCmdInsertDiscount));
    // A null form is acceptable for such a tag, since it is not called. Invoking an empty
    // std::function would throw.
    EXPECT_TRUE(TransMenuEnabled(kTransCmdEmail, false, nullptr));
}

// Type 0 is a customer and 1 a vendor; another type, or none, gets the general panel. The second
// phone is used when the first is empty and otherwise ignored.
TEST(TransWindowPanes, DetailTextsOfAName) {
    EXPECT_EQ(DetailPanelNibName(0), kCustomerDetailPanel);
    EXPECT_EQ(DetailPanelNibName(1), kVendorDetailPanel);
    EXPECT_EQ(DetailPanelNibName(3), kNameDetailPanel);
    EXPECT_EQ(DetailPanelNibName(std::nullopt), kNameDetailPanel);
    EXPECT_EQ(DetailPhone(QString(), QStringLiteral("555-0102")), QStringLiteral("555-0102"));
    EXPECT_EQ(DetailPhone(QStringLiteral("555-0101"), QStringLiteral("555-0102")),
              QStringLiteral("555-0101"));
}

// With a brightness of 0.5 the gradient runs from 0.0625 above it to 0.0625 below, while hue and
// saturation keep their values. The tolerances are needed because QColor stores its components as
// 16-bit integers.
TEST(TransWindowPanes, PanelColoursFollowTheBrightness) {
    const PanelColours p = DerivePanelColours(QColor::fromHsvF(0.6f, 0.5f, 0.5f));
    EXPECT_NEAR(p.gradientStart.valueF(), 0.5625, 0.002);
    EXPECT_NEAR(p.gradientEnd.valueF(), 0.4375, 0.002);
    EXPECT_NEAR(p.darker.valueF(), 0.4, 0.002);
    EXPECT_NEAR(p.lighter.valueF(), 0.55, 0.002);
    EXPECT_NEAR(p.gradientStart.hsvHueF(), 0.6, 0.005);
    EXPECT_NEAR(p.gradientStart.hsvSaturationF(), 0.5, 0.005);
    // A colour without components draws flat.
    const PanelColours flat = DerivePanelColours(QColor());
    // An invalid QColor has no brightness to shift, so both gradient ends equal the background.
    EXPECT_EQ(flat.gradientStart, flat.gradientEnd);
    EXPECT_EQ(flat.gradientStart, flat.background);
}

// Today is not overridden in this fixture, so its tests may compare the order of dates but not
// fixed calendar days.
class TransPanesStoreTest : public txntest::CompanyTest {
protected:
    store::Context& ctx() { return *doc->managedObjectContext(); }
    // Returns the name with this number and inserts it if the lookup finds none, so a test can use
    // any number without regard to what the company contains.
    store::ObjectPtr name(int recNum) {
        if (store::ObjectPtr n =
                store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), recNum, ctx()))
            return n;
        store::ObjectPtr n = ctx().insert(QStringLiteral("names"));
        n->setValue(u"recNum", recNum);
        return n;
    }
    // Builds a check with a payee of its own. The counter rises once per check and numbers both
    // the line and the name, so the first check and its payee are both 101. Checks made later have
    // later creation times, whatever their date.
    store::ObjectPtr check(const char* amount, int day, const QString& payee, const char* number) {
        store::ObjectPtr t = ctx().insert(QStringLiteral("targs"));
        t->setValue(u"recNum", ++nextRec);
        t->setValue(u"view", 3);
        t->setValue(u"isSource", true);
        t->setValue(u"amount", QVariant::fromValue(dec(amount)));
        t->setValue(u"date", DateExt::systemDate().addDays(day));
        t->setValue(u"creationDate", DateExt::systemDate().addSecs(nextRec));
        t->setValue(u"document", QString::fromLatin1(number));
        store::ObjectPtr n = name(nextRec);
        n->setValue(u"name", payee);
        t->setToOne(u"nameMO", n);
        return t;
    }
    int nextRec = 100;
};

// The three checks differ in each sort key so that the orders can be told apart. By date b, c, a;
// by name, descending, Cedar, Birch, Alder; by creation, the last one made comes first.
TEST_F(TransPanesStoreTest, TheListSortsByEachItemLargestFirstUnlessAscending) {
    const store::ObjectPtr a = check("-5.00", -3, QStringLiteral("Birch"), "7");
    const store::ObjectPtr b = check("-50.00", -1, QStringLiteral("Alder"), "10");
    const store::ObjectPtr c = check("-20.00", -2, QStringLiteral("Cedar"), "9");
    ASSERT_TRUE(ctx().save());
    const TransKindInfo& checks = TransKindInfoFor(TransKind::Check);
    const auto ids = [](std::initializer_list<store::ObjectPtr> lines) {
        QList<store::ObjectId> out;
        for (const store::ObjectPtr& l : lines)
            out << l->objectId();
        return out;
    };
    EXPECT_EQ(FetchTransList(ctx(), checks, {}, false, std::nullopt, kSortByDate), ids({b, c, a}));
    // Amounts sort by size without their sign: 50, 20, 5. Sorted on the stored negatives, -5 would
    // come first. Date and amount share this order, so the ascending fetch below confirms the
    // amounts with a, c, b.
    EXPECT_EQ(FetchTransList(ctx(), checks, {}, false, std::nullopt, kSortByAmount), ids({b, c, a}));
    EXPECT_EQ(FetchTransList(ctx(), checks, {}, true, std::nullopt, kSortByAmount), ids({a, c, b}));
    EXPECT_EQ(FetchTransList(ctx(), checks, {}, false, std::nullopt, kSortByName), ids({c, a, b}));
    EXPECT_EQ(FetchTransList(ctx(), checks, {}, false, std::nullopt, kSortByCreation), ids({c, b, a}));
    // A search and a computed order together.
    EXPECT_EQ(FetchTransList(ctx(), checks, QStringLiteral("ar"), true, std::nullopt, kSortByAmount),
              ids({c}));
    // A search that leaves one line must also work with the order by name.
    EXPECT_EQ(FetchTransList(ctx(), checks, QStringLiteral("Birch"), false, std::nullopt, kSortByName),
              ids({a}));
}

// The vendor is not saved, so the values are read from the object as it stands. With no first
// phone, the second appears.
TEST_F(TransPanesStoreTest, DetailValuesShowTheSecondPhoneAndAnUnsignedBalance) {
    store::ObjectPtr vendor = name(7);
    vendor->setValue(u"name", QStringLiteral("Harbor Supply"));
    vendor->setValue(u"type", 1);
    vendor->setValue(u"tel2", QStringLiteral("555-0199"));
    vendor->setValue(u"email", QStringLiteral("ap@harbor.test"));
    vendor->setValue(u"endingBal", QVariant::fromValue(dec("-1520.4")));
    const DetailValues v = DetailValuesOf(vendor);
    EXPECT_EQ(v.pathName, QStringLiteral("Harbor Supply"));
    EXPECT_EQ(v.phone, QStringLiteral("555-0199"));
    // The stored -1520.4 loses its sign and gains a thousands separator and two decimals.
    EXPECT_EQ(v.openBalance, QStringLiteral("1,520.40"));
    EXPECT_EQ(v.email, QStringLiteral("ap@harbor.test"));
    EXPECT_TRUE(v.unbilledAmount.isEmpty());
    EXPECT_TRUE(v.notes.isEmpty());
    // Without a name each of these values is empty and not a placeholder, so a caller can pass
    // null when nothing is selected.
    const DetailValues none = DetailValuesOf(nullptr);
    EXPECT_TRUE(none.pathName.isEmpty() && none.openBalance.isEmpty() && none.recentTransactions.empty());
}

} // namespace
