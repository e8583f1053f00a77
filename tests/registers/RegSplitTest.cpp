// The register's split area on a company file: which transactions may be split and the warning that
// refuses the others, the selected row growing while the area is open, the split table over the
// transaction's other lines, and the Clear and Recalc buttons.

#include "RegGridSupport.h"
#include "transactions/TxListFixture.h"

#include "controls/FODrawn.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOSimple.h"
#include "controls/LineItemTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/RegEdit.h"
#include "registers/RegSplit.h"
#include "support/Screenshot.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <QDir>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace txntest;

namespace {

using regtest::NullBar;

class RegSplitTest : public CritTest {
protected:
    static void SetUpTestSuite() {
        CQ_Init();
        FormMgrInit();
        RegisterSimpleFormObjects();
        RegisterDrawnFormObjects();
        InstallEditFieldCreators();
    }
    void SetUp() override {
        CritTest::SetUp();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
        RegRegisterBuiltIns(&firstDict);
        defaults.reset(new QTemporaryDir());
        UserDefaults::standardUserDefaults().setStorageFile(
            defaults->filePath(QStringLiteral("defaults.ini")));
        presenter = SetAlertPresenter(&alerts);
        // In date order: a check split over two expenses, a payment, a check with an item line, a bill
        // payment and a plain check.
        const DateType day(3, 4, 124);
        put(3, day, {{1, -10000}, {7, 6000}, {5, 4000}});
        put(7, DateAdd(day, 1), {{1, 2500, 1}, {10, -2500, 1}});
        put(3, DateAdd(day, 2), {{1, -3000}, {7, 3000, 0, 1}});
        put(14, DateAdd(day, 3), {{1, -1500, 4}, {9, 1500, 4}});
        put(3, DateAdd(day, 4), {{1, -700}, {7, 700}});
    }
    void TearDown() override {
        if (reg)
            RegObjDestroy(reg.get());
        reg.reset();
        SetAlertPresenter(presenter);
        TxListTermMod();
        TxListFini();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        CritTest::TearDown();
    }

    void open() {
        reg = regtest::OpenCheckingRegister(&doc->connection(),
                                            [this](RegObj*, int16_t msg, FormWord, FormWord) -> FormWord {
                                                return msg == kRegMsgFieldDict ? firstDict : 0;
                                            });
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg->txList->count, 5u);
    }
    // Selects list item `item` and loads its transaction.
    void select(int32_t item) {
        ListSelectItem(*reg->listObj, item);
        SetupNewTx(reg.get(), item);
        ASSERT_EQ(reg->curItem, item);
    }
    PeloraTable* table() { return RegObjSplitTable(reg.get()); }
    TEditType& edit() { return *RegObjGetTEdit(reg.get()); }

    std::unique_ptr<QTemporaryDir> defaults;
    std::unique_ptr<RegObj> reg;
    int32_t firstDict = 0;
    ScriptedAlertPresenter alerts;
    AlertPresenter* presenter = nullptr;
};

} // namespace

TEST_F(RegSplitTest, OnlyPlainTransactionsMayBeSplit) {
    open();
    EXPECT_EQ(RegObjOkToSplit(nullptr, true, true), kRegSplitRefused);
    struct Case {
        const char* what;
        int32_t item;
        int16_t answer;
        int16_t warning; // 0: none
    } cases[] = {
        {"a split check", 0, kRegSplitAllowed, 0},
        {"a payment", 1, kRegSplitRefused, 635},
        {"a check with an item line", 2, kRegSplitRefused, 634},
        {"a bill payment", 3, kRegSplitRefused, 636},
        {"a plain check", 4, kRegSplitAllowed, 0},
    };
    for (const Case& c : cases) {
        select(c.item);
        alerts.shown.clear();
        EXPECT_EQ(RegObjOkToSplit(reg.get(), false, true), c.answer) << c.what;
        EXPECT_TRUE(alerts.shown.isEmpty()) << c.what;
        EXPECT_EQ(RegObjOkToSplit(reg.get(), true, true), c.answer) << c.what;
        ASSERT_EQ(alerts.shown.size(), c.warning ? 1 : 0) << c.what;
        if (c.warning) {
            EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                            .contains(GetIndNSString(2000, uint16_t(c.warning))))
                << c.what;
        }
    }
    // The line flag tells the source line from another line of the transaction.
    select(4);
    reg->curLine = 1;
    EXPECT_EQ(RegObjOkToSplit(reg.get(), false, true), kRegSplitOtherLine);
    EXPECT_EQ(RegObjOkToSplit(reg.get(), false, false), kRegSplitAllowed);
}

TEST_F(RegSplitTest, TheOpenAreaMakesTheRowEightRowsTallerAndShowsTheOtherLines) {
    open();
    select(0);
    const int32_t lines = reg->frame.lines;
    EXPECT_EQ(ListItemHeight(*reg->listObj, 0), lines);
    RegObjTurnOnSplits(reg.get(), true, true);
    EXPECT_TRUE(reg->splitsOn);
    EXPECT_FALSE(TurningOnSpliits);
    EXPECT_EQ(ListItemHeight(*reg->listObj, 0), lines + 8);
    EXPECT_EQ(ListItemHeight(*reg->listObj, 1), lines);
    ASSERT_TRUE(table());
    EXPECT_EQ(RegObjFromSplitTable(table()), reg.get());
    EXPECT_EQ(table()->rows(), 2);
    ASSERT_EQ(table()->columns(), 6);
    // Customers are always tracked; the class column shows only with classes on.
    EXPECT_TRUE(TableColumnIsVisible(table(), 3));
    EXPECT_EQ(TableColumnIsVisible(table(), 5), PrefGetPref() && PrefGetPref()->useClasses());
    for (int16_t id : {kRegSplitTableID, kRegSplitCloseID, kRegSplitClearID, kRegSplitRecalcID})
        EXPECT_TRUE(FormMgrValidObjID(reg->formMgr.get(), id)) << id;
    // The area lies under the row's cells, the buttons at its right.
    const QRectF row = ListItemToRect(*reg->listObj, 0, 1, false);
    const RegSplitRects& rects = reg->split->rects;
    EXPECT_TRUE(row.contains(rects.area));
    EXPECT_LT(rects.table.right(), rects.close.left());
    // Opening again changes nothing; closing gives the row its height back and drops the objects.
    RegObjTurnOnSplits(reg.get(), true, true);
    EXPECT_EQ(ListItemHeight(*reg->listObj, 0), lines + 8);
    RegObjTurnOnSplits(reg.get(), false, false);
    EXPECT_FALSE(reg->splitsOn);
    EXPECT_EQ(ListItemHeight(*reg->listObj, 0), lines);
    EXPECT_FALSE(table());
    EXPECT_FALSE(FormMgrValidObjID(reg->formMgr.get(), kRegSplitTableID));
}

TEST_F(RegSplitTest, ClearLeavesTheSourceLineWithSplitLineOneSelected) {
    open();
    select(0);
    RegObjGotoSplitTarg(reg.get(), 2, false, -1);
    ASSERT_TRUE(table());
    EXPECT_EQ(RegObjSplitCurRow(reg.get()), 1);
    RegObjSplitClear(reg.get());
    const TransType& t = *edit().newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i)
        EXPECT_EQ(t.targs[size_t(i)].accnt, 0) << i;
    EXPECT_EQ(t.targs[0].accnt, 1);
    EXPECT_EQ(RegObjSplitCurRow(reg.get()), 0);
}

TEST_F(RegSplitTest, RecalcMakesTheSourceAmountBalanceTheSplits) {
    open();
    select(0);
    RegObjTurnOnSplits(reg.get(), true, false);
    TransType& t = *edit().newT;
    t.targs[2].amount = Money(1500);
    RegObjSplitRecalc(reg.get());
    EXPECT_EQ(BalCompare(t.targs[0].amount, Money(-7500)), 0);
    EXPECT_TRUE(RegTEditAutoSrcAmt(edit()));
    // From then on the source amount follows the split lines.
    t.targs[1].amount = Money(1000);
    RegObjUpdateSplitTableTotals(reg.get());
    EXPECT_EQ(BalCompare(t.targs[0].amount, Money(-2500)), 0);
}

// The split table's amount column is shown negated while the source amount stands in the register's debit
// column, so the split lines read with the signs the user typed in the register.
TEST_F(RegSplitTest, TheAmountColumnIsNegatedWhileTheSourceAmountIsADebit) {
    open();
    select(0);
    RegObjTurnOnSplits(reg.get(), true, false);
    ASSERT_TRUE(table());
    const auto amountFormat = [this] { return TableGetObj(table(), 1)->objDataFormat(); };
    TransType& t = *edit().newT;
    struct Case {
        const char* what;
        int64_t cents;
        uint32_t format;
    } cases[] = {
        {"a payment", -10000, 0},
        {"a deposit", 5000, 4},
        {"nothing yet", 0, 0},
    };
    for (const Case& c : cases) {
        t.targs[0].amount = Money(c.cents);
        RegObjSetSplitTableAmountFormat(reg.get());
        EXPECT_EQ(amountFormat(), c.format) << c.what;
    }
}

TEST_F(RegSplitTest, TheAreaIsRebuiltWithTheRowAndClosesWhenTheSelectionMovesOrItsRowScrollsAway) {
    // Enough lines that the list scrolls.
    for (int i = 0; i < 40; ++i)
        put(3, DateType(20, 4, 124), {{1, -100 - i}, {5, 100 + i}});
    reg = regtest::OpenCheckingRegister(&doc->connection(),
                                        [this](RegObj*, int16_t msg, FormWord, FormWord) -> FormWord {
                                            return msg == kRegMsgFieldDict ? firstDict : 0;
                                        });
    ASSERT_TRUE(reg);
    select(0);
    RegObjTurnOnSplits(reg.get(), true, false);
    ASSERT_TRUE(table());
    // Rebuilding the row's objects (a frame switch, a restart) makes the area's objects again.
    // The old table is held here, so its address cannot come back for the new one.
    const std::shared_ptr<FormObj> before = reg->split ? reg->split->splitTable : nullptr;
    ASSERT_TRUE(before);
    SetUpRegFormObjs(reg.get());
    ASSERT_TRUE(table());
    EXPECT_NE(reg->split->splitTable, before);
    for (int16_t id : {kRegSplitTableID, kRegSplitCloseID, kRegSplitClearID, kRegSplitRecalcID})
        EXPECT_TRUE(FormMgrValidObjID(reg->formMgr.get(), id)) << id;
    // After a scroll that keeps the row in sight the objects follow the row.
    ListScrollRows(*reg->listObj, 0);
    const QRectF row = ListItemToRect(*reg->listObj, 0, 1, false);
    EXPECT_TRUE(row.contains(reg->split->rects.area));
    EXPECT_EQ(reg->split->splitTable->rect(), reg->split->rects.table);

    // Another selection closes the area.
    ListSelectItem(*reg->listObj, 1);
    EXPECT_FALSE(reg->splitsOn);
    EXPECT_FALSE(table());
    EXPECT_EQ(ListItemHeight(*reg->listObj, 0), reg->frame.lines);
    TFAction::processAllPending();

    // A row scrolled out of sight closes it too.
    select(1);
    RegObjTurnOnSplits(reg.get(), true, false);
    ASSERT_TRUE(reg->splitsOn);
    ListScrollRows(*reg->listObj, 40);
    EXPECT_NE(ListItemIsVisible(*reg->listObj, 1), 2);
    EXPECT_FALSE(reg->splitsOn);
    EXPECT_FALSE(FormMgrValidObjID(reg->formMgr.get(), kRegSplitTableID));
}

namespace {

// The register drawn by itself, with the split table drawn by its grid and the area's buttons where they lie.
class SplitView : public QWidget {
public:
    explicit SplitView(RegObj* reg) : reg_(reg) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        {
            DrawFocusScope focus(painter, this);
            RegObjDraw(reg_, QRectF());
            if (PeloraTable* table = RegObjSplitTable(reg_))
                TableDraw(table, QRectF());
        }
        if (!reg_->split)
            return;
        const RegSplitRects& r = reg_->split->rects;
        for (auto [rect, title] : {std::pair{r.close, "Close"}, {r.clear, "Clear"}, {r.recalc, "Recalc"}}) {
            QStyleOptionButton button;
            button.initFrom(this);
            button.rect = rect.toAlignedRect();
            button.text = QString::fromUtf8(title);
            style()->drawControl(QStyle::CE_PushButton, &button, &painter, this);
        }
    }

private:
    RegObj* reg_;
};

} // namespace

TEST_F(RegSplitTest, ScreenshotOfARegisterWithItsSplitAreaOpen) {
    open();
    RegObjSetColor(reg.get(), 11);
    select(0);
    // Opened without a selected split line, so that the grid draws both lines itself.
    RegObjTurnOnSplits(reg.get(), true, true);
    ASSERT_TRUE(table());
    SplitView view(reg.get());
    view.setWindowTitle(QStringLiteral("Checking"));
    view.resize(700, 600);
    view.show();
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/register_split_area.png");
    ASSERT_TRUE(testsupport::SaveScreenshot(&view, {}, path, true)) << path.toStdString();
}
