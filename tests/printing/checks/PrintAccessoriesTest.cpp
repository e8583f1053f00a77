// The print panel's alignment pane and check options on the stored setups alone: what each change stores
// at once, what a cancel puts back, the summaries, and the arithmetic of the slider and the nudge fields.

#include "../PrintEngineFixture.h"

#include "printing/checks/CheckAccessory.h"
#include "printing/engine/AlignAccessory.h"
#include "printing/engine/Art.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrinterKinds.h"

namespace {

// Each test changes stored setups through a model and reads them back through stored(), so a value
// the model merely remembered would not pass.
class PrintAccessoriesTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterStoredPictureArt();
        // The 1099 alignment starts on and the check alignment starts off; the test of the nudge
        // pairs switches the check one on itself.
        SetPrintPreference(QStringLiteral("pr1099AlignMode"), true);
        SetPrintPreference(QStringLiteral("prCheckAlignMode"), false);
    }
    // Reads the setup back from the configuration rather than from a model. A failed fetch is
    // recorded with its printer code and the test carries on with the record as it stands, so
    // later mismatches may just follow from that first failure.
    static PR_DISK_INFO_TYPE stored(uint16_t code) {
        PR_DISK_INFO_TYPE r{};
        EXPECT_TRUE(gPrintMgr->fetchPrinterFromCFG(code, &r)) << code;
        return r;
    }
    void TearDown() override {
        // The art maker is global, so the one installed in SetUp is emptied before the base
        // fixture takes down the print engine.
        SetArtMaker({});
        PrintEngineTest::TearDown();
    }
    // A check printer stored with the style and first-sheet choices.
    static void storeChecks(uint16_t subDoc, uint16_t firstSpecial = 0, uint8_t partial = 1) {
        // Value-initialised, so the nudges and other fields not set here start at zero; the layout
        // test relies on that when it expects 0 for an untouched pair.
        PR_DISK_INFO_TYPE r{};
        r.printerInfo.doc = 2;
        r.printerInfo.subDoc = subDoc;
        r.firstSpecial = firstSpecial;
        r.partial_mode = partial;
        // ASSERT_TRUE returns from this helper alone. After a failed store the calling test still
        // runs on, with the failure already recorded.
        ASSERT_TRUE(StoreSetupThroughPrinter(kKindCheck, kPrinterNumChecks, r));
    }
};

// A step is limited to -33..33 even when the starting value lies outside: 40 stepped up gives 33,
// not 41.
TEST_F(PrintAccessoriesTest, TheNudgeFieldAndTheSliderStayInsideTheirRange) {
    struct Case {
        const char* what;
        int value;
        bool up;
        int expected;
    } cases[] = {
        {"Up at the top stays", 33, true, 33},     {"Down at the bottom stays", -33, false, -33},
        {"Up at 10 gives 11", 10, true, 11},       {"Down at 0 gives -1", 0, false, -1},
        {"past the top comes back", 40, true, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NudgeFieldStep(c.value, c.up), c.expected) << c.what;

    XYSliderValues s;
    // The frame is 66 wide and the range -33..33 spans 66 values, so one unit of the frame is one
    // nudge. The centre is 10 + 33 = 43 on both axes, which makes x the point's x minus 43 and y
    // 43 minus the point's y.
    const QRectF frame(10, 10, 66, 66);
    s.moveToPoint(frame, {500, -500});
    EXPECT_EQ(s.x, 33) << "dragged past the right edge";
    EXPECT_EQ(s.y, 33) << "past the top: y grows upward";
    // Here x would be -5 - 43 = -48 and y 43 - 900 = -857, and both stop at -33.
    s.moveToPoint(frame, {-5, 900});
    EXPECT_EQ(s.x, -33);
    EXPECT_EQ(s.y, -33);
    s.moveToPoint(frame, {43, 43});
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    // knobCentre is the way back from values to a point: 0, 0 must land on the same 43, 43 that
    // produced it.
    EXPECT_EQ(s.knobCentre(frame), QPointF(43, 43));
    s.step(XYSliderValues::Arrow::Up);
    s.step(XYSliderValues::Arrow::Left);
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 1);
}

// Panes opened one after another share the stored record of printer type 10, which is what lets
// the second pane show that a cancel goes back to its own opening.
TEST_F(PrintAccessoriesTest, AlignmentStoresEachShiftAtOnceRefusesOutOfRangeAndCancelPutsBack) {
    // The pane is built from a print mode and looks up the printer type from it: mode 17 gives
    // type 10, while mode 5 further down gives 0, a mode without alignment.
    PrintAlignAccessoryModel pane(17);
    EXPECT_EQ(pane.printerType(), 10);
    pane.sliderChanged(10, 10);
    EXPECT_EQ(stored(10).hNudge, 10);
    EXPECT_EQ(stored(10).vNudge, 10);
    EXPECT_EQ(stored(10).printerInfo.doc, 28);

    // Unlike the stepped field, a typed value outside the range is refused and not pulled back to
    // 33, so the earlier 10 stays. The limit itself, -33, is accepted.
    pane.setXAlign(40);
    EXPECT_EQ(stored(10).hNudge, 10) << "X = 40 stores nothing";
    pane.setXAlign(-33);
    EXPECT_EQ(stored(10).hNudge, -33);
    // The cast cuts 12.9 to 12 before the pane sees it, so the stored 12 is a truncated value, not
    // a rounded one.
    pane.setYAlign(int(12.9));
    EXPECT_EQ(stored(10).vNudge, 12);

    // The custom-form printer moves what it draws by the stored shift; template jobs are not moved.
    pane.sliderChanged(10, 10);
    ASSERT_TRUE(gPrintMgr->loadOrAdaptPrinter(10, kKindCustomForm));
    // A nudge of 10 becomes 3600, so one step is 360 drawing units. The vertical value changes
    // sign on the way: a stored 10 comes out as -3600.
    EXPECT_EQ(gPrintMgr->thePrinter->XYDim(), (D_POINT{3600, -3600}));
    // XYDim looks at this flag when it is called, so the printer already loaded answers 0, 0
    // without a reload. The flag belongs to the shared manager and is put back before the test
    // goes on.
    gPrintMgr->templateBasedJob = true;
    EXPECT_EQ(gPrintMgr->thePrinter->XYDim(), (D_POINT{0, 0}));
    gPrintMgr->templateBasedJob = false;
    gPrintMgr->clearPrinter();

    EXPECT_EQ(pane.localizedSummaryItems()[1].second, QStringLiteral("10"));
    // This pane opens on the stored 10, 10, and that is what its cancel returns to after 5, -5 has
    // been stored.
    PrintAlignAccessoryModel again(17);
    again.sliderChanged(5, -5);
    again.restorePrintOptions();
    EXPECT_EQ(stored(10).hNudge, 10) << "cancel restores the shift of the opening";
    EXPECT_EQ(stored(10).vNudge, 10);

    // With alignment off the summary shows dashes in both shift rows, although the shifts read
    // back just before were 10 and 10.
    again.setAlignMode(false);
    const auto summary = again.localizedSummaryItems();
    EXPECT_EQ(summary[0].second, QStringLiteral("Off"));
    EXPECT_EQ(summary[1].second, QStringLiteral("-"));
    EXPECT_EQ(summary[2].second, QStringLiteral("-"));

    PrintAlignAccessoryModel other(5);
    EXPECT_EQ(other.printerType(), 0);
    other.setAlignMode(true);
    EXPECT_FALSE(other.alignMode()) << "a mode without alignment never turns it on";
}

TEST_F(PrintAccessoriesTest, CheckStylesStoreWhatTheyStandFor) {
    // Style 0 stands for no choice. Opening the model alone, with no setter called, turns it into
    // 4 in the stored setup.
    storeChecks(0);
    CheckAccessoryModel opened;
    EXPECT_EQ(opened.controls().style, kStyleStandard);
    EXPECT_EQ(stored(kPrinterNumChecks).printerInfo.subDoc, 4) << "style 0 is stored as standard at once";

    // The rows run in order on one model, so each also tests leaving the style before it: the
    // voucher row stores firstSpecial 1, and the wallet row must bring it back to 0.
    struct Case {
        const char* what;
        int tag;
        uint16_t subDoc;
        uint16_t firstSpecial;
        uint8_t partial;
        bool check21Enabled, firstEnabled, partialEnabled, layoutEnabled, nameShown;
    } cases[] = {
        {"voucher", kStyleVoucher, 5, 1, 1, false, false, false, false, true},
        {"wallet", kStyleWallet, 6, 0, 1, true, true, false, true, false},
        {"standard", kStyleStandard, 4, 0, 1, false, true, false, true, true},
    };
    CheckAccessoryModel m;
    // Check 21 is chosen once, under the standard style, where it has no effect. The choice is
    // kept through the voucher row, gives subSubDoc 1 on the wallet row, and drops out of the
    // stored setup again on standard.
    m.setCheck21(true);
    for (const Case& c : cases) {
        m.setCheckStyle(c.tag);
        const PR_DISK_INFO_TYPE r = stored(kPrinterNumChecks);
        EXPECT_EQ(r.printerInfo.subDoc, c.subDoc) << c.what;
        EXPECT_EQ(r.firstSpecial, c.firstSpecial) << c.what;
        EXPECT_EQ(r.partial_mode, c.partial) << c.what;
        EXPECT_EQ(r.printerInfo.doc, 2) << c.what;
        const CheckAccessoryControls& k = m.controls();
        EXPECT_EQ(k.check21Enabled, c.check21Enabled) << c.what;
        EXPECT_EQ(k.checksOnFirstEnabled, c.firstEnabled) << c.what;
        EXPECT_EQ(k.partialPageEnabled, c.partialEnabled) << c.what;
        EXPECT_EQ(k.alignLayoutEnabled, c.layoutEnabled) << c.what;
        EXPECT_EQ(k.companyNameShown, c.nameShown) << c.what;
        EXPECT_EQ(r.printerInfo.subSubDoc, c.subDoc == 6 ? 1 : 0) << c.what << ": Check 21 only on wallets";
    }
    EXPECT_EQ(m.localizedSummaryItems()[1].second, QStringLiteral("-"));
}

// Choosing the checks on the first sheet sets the feed, the alignment layout and the rotation
// along with it. One check gives the edge feed, stored as partial_mode 2; two give the centred
// feed, stored as 3; a full sheet gives portrait, disables the feed choice and clears the
// rotation.
TEST_F(PrintAccessoriesTest, TheFirstSheetChoosesItsFeedLayoutAndRotation) {
    storeChecks(4);
    CheckAccessoryModel m;
    m.setChecksOn1stPage(kFirstOne);
    EXPECT_EQ(m.controls().partialPage, kPartialEdge);
    EXPECT_EQ(m.controls().alignLayout, kLayoutOneCheck);
    EXPECT_TRUE(m.controls().partialPageEnabled);
    EXPECT_TRUE(gPrintMgr->rotateFirstPage);
    EXPECT_EQ(stored(kPrinterNumChecks).firstSpecial, 1);
    EXPECT_EQ(stored(kPrinterNumChecks).partial_mode, 2);
    m.setChecksOn1stPage(kFirstTwo);
    EXPECT_EQ(m.controls().partialPage, kPartialCentered);
    EXPECT_EQ(m.controls().alignLayout, kLayoutTwoChecks);
    EXPECT_EQ(stored(kPrinterNumChecks).partial_mode, 3);
    m.setChecksOn1stPage(kFirstFull);
    EXPECT_EQ(m.controls().partialPage, kPartialPortrait);
    EXPECT_FALSE(m.controls().partialPageEnabled);
    EXPECT_FALSE(gPrintMgr->rotateFirstPage);

    // A setup whose feed was never chosen prints its first sheet upright.
    storeChecks(4, 0, 0);
    CheckAccessoryModel fresh;
    // Any change will do here. The company name has nothing to do with the feed, so storing it
    // must not turn the sheet when partial_mode is 0.
    fresh.setPrintCompanyName(true);
    EXPECT_FALSE(gPrintMgr->rotateFirstPage);

    // Reopened, the stored choices come back on the controls.
    storeChecks(4, 2, 3);
    // rotateFirstPage was false just before, so it is the opening of the model on partial_mode 3
    // that sets it; no setter is called.
    CheckAccessoryModel reopened;
    EXPECT_EQ(reopened.controls().checksOnFirst, kFirstTwo);
    EXPECT_EQ(reopened.controls().partialPage, kPartialCentered);
    EXPECT_TRUE(gPrintMgr->rotateFirstPage);
}

// The slider edits the pair of the layout last clicked. The moves go to One Check, then Two
// Checks, then back, and 7, -4 must survive the -33 stored for the other layout in between.
TEST_F(PrintAccessoriesTest, EachLayoutKeepsItsOwnNudgePair) {
    storeChecks(4);
    SetPrintPreference(QStringLiteral("prCheckAlignMode"), true);
    CheckAccessoryModel m;
    m.alignNumChecksClicked(kLayoutOneCheck);
    m.sliderChanged(7, -4);
    m.alignNumChecksClicked(kLayoutTwoChecks);
    EXPECT_EQ(m.sliderX(), 0) << "the Two Checks pair";
    m.setXAlign(40);
    EXPECT_EQ(m.sliderX(), 0) << "out of range: nothing";
    m.setXAlign(-33);
    m.alignNumChecksClicked(kLayoutOneCheck);
    EXPECT_EQ(m.sliderX(), 7);
    EXPECT_EQ(m.sliderY(), -4);
    const PR_DISK_INFO_TYPE r = stored(kPrinterNumChecks);
    EXPECT_EQ(r.hNudge1, 7);
    EXPECT_EQ(r.vNudge1, -4);
    EXPECT_EQ(r.hNudge2, -33);
    // ToNudge names the layout last clicked, not the one last changed: the last shift went to Two
    // Checks, yet 1 is stored.
    EXPECT_EQ(r.ToNudge, 1);
    EXPECT_EQ(r.firstSpecial, 1) << "the layout sets the checks left on the first sheet";
    const auto summary = m.localizedSummaryItems();
    EXPECT_EQ(summary[7].second, QStringLiteral("One Check"));
    EXPECT_EQ(summary[8].second, QStringLiteral("7"));
}

TEST_F(PrintAccessoriesTest, FontsAreStoredInWholePointsWithStyleBits) {
    storeChecks(4);
    CheckAccessoryModel m;
    // The section has to be picked first, because changeFont takes a font and no section.
    m.sectionFontClicked(1);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(11.5);
    font.setBold(true);
    font.setItalic(true);
    m.changeFont(font);
    const FontStyleColor f = PR_GetPrinterFontStyleColor(kPrinterNumChecks, 4, kKindCheck, -1);
    EXPECT_EQ(f.name, QStringLiteral("DejaVu Serif"));
    // 11.5 points are cut to 11; rounding up would give 12. Bold and italic together set the two
    // low style bits, which makes 3.
    EXPECT_EQ(f.size, 11);
    EXPECT_EQ(f.style, 3);
    EXPECT_TRUE(m.fontChanged());
    EXPECT_EQ(m.currentFont().pointSize(), 11);
}

// The changes of style and logo reach the store at once, so a cancel has to write the old values
// back, not just drop the new ones.
TEST_F(PrintAccessoriesTest, CancellingPutsBackTheStyleTheLogoAndTheFirstNumberStays) {
    storeChecks(4);
    QImage logo(8, 8, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    // The red logo is stored before the model opens, which makes it the picture a cancel returns
    // to. The two plain colours let one pixel tell which logo is stored.
    PR_SetPrinterLogo(kPrinterNumChecks, kKindCheck, logo);
    gPrintMgr->checkNoForConfirmation = 101;
    CheckAccessoryModel m;
    EXPECT_EQ(m.checkNumber(), 101);
    EXPECT_TRUE(m.controls().logoEnabled);
    m.setCheckStyle(kStyleWallet);
    QImage other(8, 8, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    m.newLogoImage(other);
    EXPECT_EQ(PR_GetPrinterLogo(kPrinterNumChecks, kKindCheck).pixelColor(0, 0), QColor(Qt::blue));
    // The typed number goes straight to the print manager, where the model also found 101 on
    // opening. Text with anything but a number in it, such as 12x, is refused with false.
    ASSERT_TRUE(m.setCheckNumberText(QStringLiteral("2001")));
    EXPECT_EQ(gPrintMgr->checkNoForConfirmation, 2001);
    EXPECT_FALSE(m.setCheckNumberText(QStringLiteral("12x")));

    m.restorePrintOptions();
    EXPECT_EQ(stored(kPrinterNumChecks).printerInfo.subDoc, 4);
    EXPECT_EQ(PR_GetPrinterLogo(kPrinterNumChecks, kKindCheck).pixelColor(0, 0), QColor(Qt::red));

    // An empty image means removal: it disables the logo box and also switches off the printing of
    // the logo.
    m.newLogoImage({});
    EXPECT_FALSE(m.controls().logoEnabled) << "a removed picture disables the logo box";
    EXPECT_FALSE(m.printCompanyLogo());
}

} // namespace
