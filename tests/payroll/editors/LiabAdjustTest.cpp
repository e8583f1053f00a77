// Liability adjustments and the year-to-date set-up window in a company made by the program: the lines
// each kind stores (read back with sqlite3), loading and finding stored adjustments, the kind-change
// warning, the alert for a stored adjustment opened elsewhere, and the windows from the Employees menu.

#include "../PayRunFixture.h"

#include "core/base/Progress.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListMerge.h"
#include "payroll/editors/YTDSetupForms.h"
#include "payroll/paychecks/LiabAdjust.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"

namespace paytest {
namespace {

// The titles of the progress windows shown while it lives; every poll is past the start delay, so each run
// shows its window.
struct ProgressTitles {
    struct View : WorkingView {
        QStringList* titles;
        explicit View(QStringList* t) : titles(t) {}
        void setShowCancelButton(bool) override {}
        void setIndeterminate() override {}
        void restoreFrame(const QString&) override {}
        void centre() override {}
        void setTitle(const QString& t) override { titles->append(t); }
        void setProgressText(const QString&) override {}
        void setBarText(const QString&) override {}
        void setBarPercent(int) override {}
        void showWindow() override {}
        bool runModalSessionOnce() override { return true; }
        void closeWindow() override {}
    };
    ProgressTitles() {
        TFWorking::setTickSource([this] { return tick += 200; });
        TFWorking::setViewFactory([this] { return std::make_unique<View>(&titles); });
    }
    ~ProgressTitles() {
        TFWorking::setViewFactory({});
        TFWorking::setTickSource({});
    }
    QStringList titles;
    uint32_t tick = 0;
};

class LiabAdjustTest : public PayRunTest {
protected:
    void SetUp() override {
        PayRunTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        pension = addItem("Pension", kPayKindCoContrib, 0, expense, liability);
        PrefGetPref()->setHaveShownAffectAccnts(true);
    }
    void TearDown() override {
        if (FormWinType* w = LiabAdjustWindow())
            FormWinAbort(w);
        if (FormWinType* w = SetupYTDWindow())
            FormWinAbort(w);
        programtest::turn();
        PayRunTest::TearDown();
    }
    std::unique_ptr<LiabAdjust> adjustment(int32_t kind, std::vector<LiabAdjustRow> rows) {
        auto a = LiabAdjustNew(kind, DateType(30, 6, 126));
        a->thruDate = DateType(30, 6, 126);
        a->affectMode = kLiabAffectAccount;
        a->affectAccnt = bank;
        a->expenseAccnt = expense;
        a->rows = std::move(rows);
        a->changed = true;
        return a;
    }
    // The stored lines of view 23 in line order: payroll item, amount, source mark, account given.
    QString lines() {
        return sqlite(
            QStringLiteral("SELECT group_concat(ZPAYITEM || ':' || ZAMOUNT || ':' || ZISSOURCE || ':' || "
                           "(ZACCNTMO IS NOT NULL) || ':' || ZUNRECORDEDLIAB || ZLIABCARRYOVER, ' ') FROM "
                           "(SELECT * FROM ZTARGS WHERE ZVIEW = 23 ORDER BY ZRECNUM);"));
    }
    uint32_t lastMaster() {
        return sqlite(QStringLiteral(
                          "SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK WHERE "
                          "t.ZVIEW = 23 ORDER BY m.ZRECNUM DESC LIMIT 1;"))
            .toUInt();
    }
    QStringList alertTexts() {
        QStringList out;
        for (const AlertRequest& a : alerts.shown)
            out << a.message + QLatin1Char('|') + a.informativeText;
        alerts.shown.clear();
        return out;
    }

    int16_t pension = 0;
};

// What each kind stores: prior payments one line per row against the liability account; unrecorded and
// carried-over liabilities an expense and a liability line, without the zero source line when every item
// has an expense account (the first line then the source line); a row without item adds nothing.
TEST_F(LiabAdjustTest, TheLinesOfEachKind) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<LiabAdjustRow> rows;
        QString stored;
    };
    const std::vector<Case> cases = {
        {"prior payments",
         kLiabPriorPayments,
         {{withholding, Money(10000), {}}, {0, Money(500), QStringLiteral("no item")}},
         QStringLiteral("0:-100:1:1:00 %1:100:0:1:00").arg(withholding)},
        {"unrecorded, every item expensed",
         kLiabUnrecorded,
         {{pension, Money(3000), {}}, {medicareCo, Money(-1450), {}}},
         QStringLiteral("%1:30:1:1:10 %1:-30:0:1:10 %2:-14.50:0:1:10 %2:14.50:0:1:10")
             .arg(pension)
             .arg(medicareCo)},
        {"carried over, an item without expense account",
         kLiabCarriedOver,
         {{withholding, Money(10000), {}}},
         QStringLiteral("0:100:1:1:11 %1:-100:0:1:11").arg(withholding)},
    };
    for (const Case& c : cases) {
        auto a = adjustment(c.kind, c.rows);
        ASSERT_EQ(LiabAdjustSave(*a, nullptr), 0)
            << c.what << alertTexts().join(QStringLiteral(";")).toStdString();
        programtest::turn();
        failShown();
        EXPECT_EQ(lines().toStdString(), c.stored.toStdString()) << c.what;
        const uint32_t master = lastMaster();
        auto c2 = store::TFCoreDataAccessHelper::newEditConnection();
        TEditType edit;
        edit.connection = c2;
        ASSERT_TRUE(FillTEditBuffer(*c2, master, edit, 1, false));
        ASSERT_TRUE(DeleteTrans(*c2, edit, true, nullptr)) << c.what;
        programtest::turn();
    }
    // With no accounts every line, the source line too, is stored without one.
    auto none = adjustment(kLiabPriorPayments, {{withholding, Money(2500), {}}});
    none->affectMode = kLiabAffectNone;
    ASSERT_EQ(LiabAdjustSave(*none, nullptr), 0);
    programtest::turn();
    EXPECT_EQ(lines().toStdString(),
              QStringLiteral("0:-25:1:0:00 %1:25:0:0:00").arg(withholding).toStdString());
}

// A stored adjustment of kind 1 loads as one row per item, the item without expense account positive;
// Next on a new one stays new, Previous finds the latest, none before the first.
TEST_F(LiabAdjustTest, LoadingAndFindingStoredAdjustments) {
    auto first = adjustment(
        kLiabUnrecorded, {{withholding, Money(10000), QStringLiteral("April")}, {pension, Money(3000), {}}});
    ASSERT_EQ(LiabAdjustSave(*first, nullptr), 0);
    const uint32_t april = lastMaster();
    auto second = adjustment(kLiabUnrecorded, {{pension, Money(1000), {}}});
    second->date = DateType(31, 7, 126);
    ASSERT_EQ(LiabAdjustSave(*second, nullptr), 0);
    const uint32_t july = lastMaster();
    auto other = adjustment(kLiabPriorPayments, {{withholding, Money(500), {}}});
    ASSERT_EQ(LiabAdjustSave(*other, nullptr), 0);
    programtest::turn();

    auto shown = LiabAdjustNew(kLiabUnrecorded, DateType(1, 8, 126));
    EXPECT_EQ(GetLiabAdjustTx(*shown, true, false), 0u) << "Next on a new one";
    EXPECT_EQ(GetLiabAdjustTx(*shown, false, false), july) << "Previous on a new one";
    EXPECT_EQ(GetLiabAdjustTx(*shown, false, true), april) << "the earliest";
    ASSERT_TRUE(LiabAdjustLoad(*shown, april));
    EXPECT_EQ(shown->kind, kLiabUnrecorded);
    ASSERT_EQ(shown->rows.size(), 2u);
    EXPECT_EQ(shown->rows[0].payItem, withholding);
    EXPECT_EQ(Cents(shown->rows[0].amount), 10000) << "shown positive";
    EXPECT_EQ(shown->rows[0].memo, QStringLiteral("April"));
    EXPECT_EQ(shown->rows[1].payItem, pension);
    EXPECT_EQ(Cents(shown->rows[1].amount), 3000);
    EXPECT_EQ(GetLiabAdjustTx(*shown, false, false), 0u) << "none before the first";
    EXPECT_EQ(GetLiabAdjustTx(*shown, true, false), july);

    // A shown adjustment changed and saved is stored again in its place.
    shown->rows[1].amount = Money(4000);
    shown->changed = true;
    ASSERT_EQ(LiabAdjustSave(*shown, nullptr), 0);
    programtest::turn();
    failShown();
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT group_concat(t.ZPAYITEM || ':' || t.ZAMOUNT, ' ') FROM (SELECT * FROM "
                              "ZTARGS ORDER BY ZRECNUM) t JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE "
                              "m.ZRECNUM = %1;")
                   .arg(april))
            .toStdString(),
        QStringLiteral("0:100 %1:-100 %2:40 %2:-40").arg(withholding).arg(pension).toStdString());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 23;")),
              QStringLiteral("3"));
}

TEST_F(LiabAdjustTest, MemosKeepAHundredCharacters) {
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString text = QString(99, QLatin1Char('a')) + face + QStringLiteral("bc");
    EXPECT_EQ(LiabAdjustMemo(text), QString(99, QLatin1Char('a')) + face) << "never inside a character";
    EXPECT_EQ(LiabAdjustMemo(QStringLiteral("short")), QStringLiteral("short"));
}

// Employees > Adjust Payroll Liabilities… opens unrecorded liabilities dated today; a row typed by keys,
// OK, the expense account prompt answered: the adjustment is in the file. Another kind asked while it is
// open warns; a stored adjustment opened as a register would open it gives the alert and no window.
TEST_F(LiabAdjustTest, TheWindowRecordsAnAdjustment) {
    QAction* command = walk::menuAction(main(), QStringLiteral("adjustLiabilities:"));
    ASSERT_TRUE(command && command->isEnabled()) << "Employees > Adjust Payroll Liabilities...";
    command->trigger();
    programtest::turn();
    FormWinType* form = LiabAdjustWindow();
    ASSERT_TRUE(form);
    LiabAdjust& a = *LiabAdjustCurrent();
    EXPECT_EQ(a.kind, kLiabUnrecorded);
    EXPECT_EQ(a.date, GetSystemDate());

    DoLiabAdjust(kLiabPriorPayments, GetSystemDate());
    const QStringList warned = alertTexts();
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned.front().contains(GetIndNSString(10100, 7)) &&
                warned.front().contains(GetIndNSString(10100, 5)))
        << warned.front().toStdString();
    EXPECT_EQ(LiabAdjustCurrent()->kind, kLiabUnrecorded);

    PeloraTable* grid = gridOf(form, kLiabAdjustGridObj);
    ASSERT_TRUE(grid);
    typeCell(form, kLiabAdjustGridObj, 0, 0, QStringLiteral("Federal Withholding"));
    typeCell(form, kLiabAdjustGridObj, 0, 1, QStringLiteral("-75.00"));
    typeCell(form, kLiabAdjustGridObj, 0, 2, QStringLiteral("Accrued in December"));
    ASSERT_GE(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].payItem, withholding);
    EXPECT_EQ(a.rows[0].memo, QStringLiteral("Accrued in December"));
    EXPECT_EQ(Cents(a.rows[0].amount), -7500) << "kinds 1 and 2 keep the sign";
    typeCell(form, kLiabAdjustGridObj, 1, 0, QStringLiteral("Pension"));
    typeCell(form, kLiabAdjustGridObj, 1, 1, QStringLiteral("3.00"));
    typeCell(form, kLiabAdjustGridObj, 1, 2, QStringLiteral("dropped"));
    typeCell(form, kLiabAdjustGridObj, 1, 0, QString());
    typeCell(form, kLiabAdjustGridObj, 1, 2, QStringLiteral("dropped"));
    ASSERT_GE(a.rows.size(), 2u);
    EXPECT_EQ(a.rows[1].payItem, 0) << "the item cleared";
    EXPECT_TRUE(a.rows[1].amount.IsEmpty()) << "the row empty";
    picture(form, "liability-adjustment.png");
    bool prompted = false;
    withModalForm([&] { click(form, 51); },
                  [&](FormWinType* prompt) {
                      prompted = FormWinValidObjID(prompt, 30361);
                      type(prompt, 30361, QStringLiteral("Payroll Expenses"));
                      click(prompt, kOKButtonID);
                  });
    programtest::turn();
    failShown();
    EXPECT_TRUE(prompted) << "the expense account of the source line";
    EXPECT_EQ(LiabAdjustWindow(), nullptr);
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT group_concat(ZPAYITEM || ':' || ZAMOUNT, ' ') FROM (SELECT * FROM "
                              "ZTARGS WHERE ZVIEW = 23 ORDER BY ZRECNUM);")),
        QStringLiteral("0:-75 %1:75").arg(withholding));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM (SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ABS(SUM(ZAMOUNT)) > 0.001);")),
              QStringLiteral("0"))
        << "every transaction sums to zero";

    const uint32_t master = lastMaster();
    ASSERT_GT(master, 0u);
    EXPECT_EQ(EditTrans(master, 0, kLiabAdjustView, nullptr, 0, 0, nullptr), nullptr);
    programtest::turn();
    EXPECT_EQ(alertTexts(),
              QStringList{QStringLiteral("You cannot edit Liability Adjustments.|Editing Liability "
                                         "Adjustments is not supported in this version of Tallyfold.")});
    EXPECT_EQ(LiabAdjustWindow(), nullptr);
}

// The window's menu commands and layouts: Save only with changes, New but for carried-over liabilities,
// Void on a stored adjustment (its lines zero in the store once saved), Memorize and the transfer never,
// the others as the transaction editor answers; the paid-through date only for prior payments; the
// accounts-affected dialog refuses an account choice without account and keeps the choice as the default
// when asked.
TEST_F(LiabAdjustTest, TheMenuCommandsLayoutsAndAccountsAffected) {
    auto stored = adjustment(kLiabUnrecorded, {{withholding, Money(4000), QStringLiteral("accrued")}});
    ASSERT_EQ(LiabAdjustSave(*stored, nullptr), 0);
    const uint32_t master = lastMaster();
    ASSERT_GT(master, 0u);
    QAction* command = walk::menuAction(main(), QStringLiteral("adjustLiabilities:"));
    ASSERT_TRUE(command);
    command->trigger();
    programtest::turn();
    FormWinType* form = LiabAdjustWindow();
    ASSERT_TRUE(form);
    LiabAdjust& a = *LiabAdjustCurrent();
    const auto enabled = [](FormWinType* f, int16_t tag) {
        return FormMgrValidateUserInterfaceItem(FormWinGetMgr(f), FormMenuItem{tag, nullptr});
    };
    EXPECT_TRUE(FormWinGetObj(form, kLiabAdjustThruObj)->isHidden()) << "no paid-through date";
    EXPECT_FALSE(enabled(form, 110));
    EXPECT_TRUE(enabled(form, 116));
    EXPECT_FALSE(enabled(form, 216)) << "a new adjustment";
    EXPECT_FALSE(enabled(form, 257)) << "the transaction editor's answer: no journal of a new one";
    EXPECT_FALSE(enabled(form, 253));
    EXPECT_FALSE(enabled(form, 910));
    typeCell(form, kLiabAdjustGridObj, 0, 1, QStringLiteral("12.00"));
    EXPECT_TRUE(enabled(form, 110)) << "changed";

    // New with changes asks to save them (No here) and starts again; Previous shows the stored one.
    alerts.answer(2);
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 116, true));
    programtest::turn();
    EXPECT_EQ(alerts.shown.size(), 1) << "the question to save";
    alerts.shown.clear();
    EXPECT_TRUE(std::all_of(a.rows.begin(), a.rows.end(), [](const LiabAdjustRow& r) {
        return r.payItem == 0 && !IsNonZero(r.amount);
    })) << "the typed amount went";
    EXPECT_FALSE(a.changed);
    EXPECT_EQ(lastMaster(), master) << "nothing recorded";
    click(form, 55);
    programtest::turn();
    ASSERT_EQ(a.shown, master);
    EXPECT_TRUE(enabled(form, 216));
    EXPECT_TRUE(enabled(form, 257)) << "the journal of a stored one";
    EXPECT_FALSE(enabled(form, 110)) << "nothing changed yet";
    const QString zeroLines =
        QStringLiteral("SELECT COUNT(*) || ':' || TOTAL(ABS(ZAMOUNT)) FROM ZTARGS WHERE "
                       "ZVIEW = 23;");
    const QString before = sqlite(zeroLines);
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 216, true));
    programtest::turn();
    failShown();
    EXPECT_TRUE(std::all_of(a.rows.begin(), a.rows.end(), [](const LiabAdjustRow& r) {
        return !IsNonZero(r.amount);
    })) << "the rows of the void";
    EXPECT_EQ(sqlite(zeroLines), before) << "the void waits for the save";
    EXPECT_TRUE(enabled(form, 110));
    EXPECT_FALSE(enabled(form, 216)) << "voided already";
    // Reverting (110) reads the stored adjustment again; then the void once more.
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 110, true));
    programtest::turn();
    ASSERT_FALSE(a.rows.empty());
    EXPECT_EQ(Cents(a.rows[0].amount), 4000) << "the void undone";
    EXPECT_FALSE(enabled(form, 110));
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 216, true));
    programtest::turn();
    click(form, 51);
    programtest::turn();
    failShown();
    EXPECT_EQ(LiabAdjustWindow(), nullptr);
    EXPECT_EQ(sqlite(zeroLines),
              sqlite(QStringLiteral("SELECT COUNT(*) || ':0.0' FROM ZTARGS WHERE ZVIEW = 23;")))
        << "every line of the voided adjustment is zero";

    DoLiabAdjust(kLiabCarriedOver, DateType(31, 12, 125));
    programtest::turn();
    ASSERT_TRUE(LiabAdjustWindow());
    EXPECT_FALSE(enabled(LiabAdjustWindow(), 116)) << "carried-over liabilities";
    EXPECT_TRUE(FormWinGetObj(LiabAdjustWindow(), kLiabAdjustThruObj)->isHidden());
    FormWinAbort(LiabAdjustWindow());
    programtest::turn();

    DoLiabAdjust(kLiabPriorPayments, DateType(30, 6, 126));
    programtest::turn();
    FormWinType* prior = LiabAdjustWindow();
    ASSERT_TRUE(prior);
    EXPECT_FALSE(FormWinGetObj(prior, kLiabAdjustThruObj)->isHidden()) << "the paid-through date";
    expectResized(
        prior, kLiabAdjustGridObj,
        {{kLiabAdjustThruObj, 0, 0}, {kLiabAdjustAccountsObj, 1, 1}, {55, 1, 1}, {51, 1, 1}, {53, 1, 1}});
    EXPECT_TRUE(enabled(prior, 116));
    PrefGetPref()->setBeginBalAffectNoAccnts(true);
    int okClicks = 0;
    const bool shown = withModalForm([&] { click(prior, kLiabAdjustAccountsObj); },
                                     [&](FormWinType* dialog) {
                                         click(dialog, 30343);
                                         type(dialog, 30344, QString());
                                         click(dialog, kOKButtonID);
                                         okClicks += LiabAdjustWindow() && modalForm() == dialog;
                                         type(dialog, 30344, QStringLiteral("Checking"));
                                         alerts.answer(3);
                                         click(dialog, kOKButtonID);
                                         okClicks += LiabAdjustWindow() && modalForm() == dialog;
                                         click(dialog, kOKButtonID);
                                     });
    programtest::turn();
    ASSERT_TRUE(shown);
    EXPECT_EQ(okClicks, 2) << "refused without account, and kept open by Cancel at the question";
    const QStringList said = alertTexts();
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said[0].contains(GetIndNSString(10200, 30))) << said[0].toStdString();
    EXPECT_TRUE(said[1].contains(GetIndNSString(10220, 14))) << said[1].toStdString();
    EXPECT_TRUE(said[2].contains(GetIndNSString(10220, 14))) << said[2].toStdString();
    EXPECT_EQ(LiabAdjustCurrent()->affectMode, kLiabAffectAccount);
    EXPECT_EQ(LiabAdjustCurrent()->affectAccnt, bank);
    EXPECT_TRUE(LiabAdjustCurrent()->changed);
    EXPECT_FALSE(PrefGetPref()->beginBalAffectNoAccnts()) << "kept as the default";
    EXPECT_FALSE(PrefGetPref()->beginBalSrcIsEquity());
}

// Next and Previous restart the window on the stored adjustment of its kind they find, saving the typed
// rows first so that moving loses nothing; Previous before the first stays, Next after the last starts a
// new one. A payroll item merged away leaves its rows on the item it was merged into.
TEST_F(LiabAdjustTest, NextAndPreviousSaveFirstAndFollowMergedItems) {
    auto april = adjustment(kLiabUnrecorded, {{withholding, Money(10000), {}}});
    april->date = DateType(30, 4, 126);
    ASSERT_EQ(LiabAdjustSave(*april, nullptr), 0);
    const uint32_t first = lastMaster();
    auto prior = adjustment(kLiabPriorPayments, {{withholding, Money(500), {}}});
    ASSERT_EQ(LiabAdjustSave(*prior, nullptr), 0);
    const int16_t plan = addItem("Pension Plan", kPayKindCoContrib, 0, expense, liability);
    programtest::turn();
    QAction* command = walk::menuAction(main(), QStringLiteral("adjustLiabilities:"));
    ASSERT_TRUE(command);
    command->trigger();
    programtest::turn();
    FormWinType* form = LiabAdjustWindow();
    ASSERT_TRUE(form);
    LiabAdjust& a = *LiabAdjustCurrent();
    const auto masters = [this] {
        return sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 23;"));
    };

    typeCell(form, kLiabAdjustGridObj, 0, 0, QStringLiteral("Pension"));
    typeCell(form, kLiabAdjustGridObj, 0, 1, QStringLiteral("25.00"));
    {
        ProgressTitles progress;
        click(form, 55);
        programtest::turn();
        EXPECT_TRUE(progress.titles.contains(GetIndNSString(10130, 7)))
            << "the search under a progress window";
    }
    failShown();
    EXPECT_EQ(masters(), QStringLiteral("3")) << "the typed row is saved before moving";
    const uint32_t today = lastMaster();
    EXPECT_EQ(a.shown, first) << "Previous on a new one: the latest of the kind before the save";
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].payItem, withholding);
    EXPECT_FALSE(a.changed);

    click(form, 55);
    programtest::turn();
    EXPECT_EQ(a.shown, first) << "none before the first";
    click(form, 54);
    programtest::turn();
    EXPECT_EQ(a.shown, today) << "prior payments are another kind";
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].payItem, pension);
    EXPECT_EQ(Cents(a.rows[0].amount), 2500);
    click(form, 54);
    programtest::turn();
    EXPECT_EQ(a.shown, 0u) << "after the last: a new one";
    EXPECT_TRUE(
        std::none_of(a.rows.begin(), a.rows.end(), [](const LiabAdjustRow& r) { return r.payItem != 0; }));
    EXPECT_EQ(masters(), QStringLiteral("3")) << "moving without changes records nothing";

    typeCell(form, kLiabAdjustGridObj, 0, 0, QStringLiteral("Pension Plan"));
    typeCell(form, kLiabAdjustGridObj, 0, 1, QStringLiteral("5.00"));
    typeCell(form, kLiabAdjustGridObj, 0, 2, QStringLiteral("plan"));
    ASSERT_GE(a.rows.size(), 1u);
    ASSERT_EQ(a.rows[0].payItem, plan);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    ASSERT_TRUE(EdListDoMerge(c.get(), gpPayItemList(), 0, plan, pension, 0, nullptr));
    programtest::turn();
    EXPECT_EQ(a.rows[0].payItem, pension) << "the row follows the merge";
    EXPECT_EQ(Cents(a.rows[0].amount), 500);
}

// Delete, as the transaction editor offers it for a stored adjustment: asked, gone from the file, and the
// window left on a new adjustment.
TEST_F(LiabAdjustTest, AStoredAdjustmentIsDeletedFromTheWindow) {
    auto stored = adjustment(kLiabUnrecorded, {{withholding, Money(4000), QStringLiteral("accrued")}});
    ASSERT_EQ(LiabAdjustSave(*stored, nullptr), 0);
    QAction* command = walk::menuAction(main(), QStringLiteral("adjustLiabilities:"));
    ASSERT_TRUE(command);
    command->trigger();
    programtest::turn();
    FormWinType* form = LiabAdjustWindow();
    ASSERT_TRUE(form);
    const auto enabled = [form](int16_t tag) {
        return FormMgrValidateUserInterfaceItem(FormWinGetMgr(form), FormMenuItem{tag, nullptr});
    };
    EXPECT_FALSE(enabled(117)) << "nothing stored to delete";
    click(form, 55);
    programtest::turn();
    LiabAdjust& a = *LiabAdjustCurrent();
    ASSERT_NE(a.shown, 0u);
    EXPECT_TRUE(enabled(117));
    alerts.answer(1);
    EXPECT_TRUE(FormWinDoCommand(FormWinGetWindow(form), 117, true));
    programtest::turn();
    ASSERT_EQ(alerts.shown.size(), 1) << "the delete question";
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 23;")), QStringLiteral("0"));
    EXPECT_EQ(LiabAdjustWindow(), form);
    EXPECT_EQ(a.shown, 0u) << "a new adjustment";
    EXPECT_TRUE(
        std::none_of(a.rows.begin(), a.rows.end(), [](const LiabAdjustRow& r) { return r.payItem != 0; }));
    EXPECT_FALSE(enabled(216));
}

// Employees > Set Up YTD Amounts…: today without the preference; a date of another year changes the
// heading; carried-over liabilities open for the last day of the year before; Done keeps the date.
TEST_F(LiabAdjustTest, TheSetUpWindow) {
    QAction* command = walk::menuAction(main(), QStringLiteral("setUpYTDAmounts:"));
    ASSERT_TRUE(command && command->isEnabled());
    command->trigger();
    programtest::turn();
    FormWinType* hub = SetupYTDWindow();
    ASSERT_TRUE(hub);
    const auto heading = [&] { return FormWinGetObjTitle(hub, 30296); };
    const QString thisYear = heading();
    EXPECT_EQ(thisYear, SetupYTDHeading(GetSystemDate()));
    EXPECT_TRUE(thisYear.contains(QStringLiteral("1/1/%1").arg(GetSystemDate().GetFullYear())))
        << thisYear.toStdString();
    char text[32];
    type(hub, 30297, QString::fromLatin1(DateToString(text, DateType(30, 6, 111))));
    programtest::turn();
    EXPECT_TRUE(heading().contains(QStringLiteral("1/1/2011"))) << heading().toStdString();
    click(hub, 30294);
    programtest::turn();
    ASSERT_TRUE(LiabAdjustCurrent());
    EXPECT_EQ(LiabAdjustCurrent()->kind, kLiabCarriedOver);
    EXPECT_EQ(LiabAdjustCurrent()->date, DateType(31, 12, 110));
    FormWinAbort(LiabAdjustWindow());
    programtest::turn();
    // Prior payments as of the set-up date: a negative amount is kept positive; a hundred rows take no more.
    click(hub, 30293);
    programtest::turn();
    FormWinType* prior = LiabAdjustWindow();
    ASSERT_TRUE(prior);
    EXPECT_EQ(LiabAdjustCurrent()->kind, kLiabPriorPayments);
    EXPECT_EQ(LiabAdjustCurrent()->date, DateType(30, 6, 111));
    typeCell(prior, kLiabAdjustGridObj, 0, 1, QStringLiteral("-50.00"));
    typeCell(prior, kLiabAdjustGridObj, 0, 2, QStringLiteral("paid in May"));
    ASSERT_GE(LiabAdjustCurrent()->rows.size(), 1u);
    EXPECT_EQ(Cents(LiabAdjustCurrent()->rows[0].amount), 5000);
    LiabAdjustCurrent()->rows.assign(100, LiabAdjustRow{withholding, Money(100), {}});
    TableReinit(gridOf(prior, kLiabAdjustGridObj));
    programtest::turn();
    alerts.shown.clear();
    // Tab out of the last row's memo asks for a 101st row.
    typeCell(prior, kLiabAdjustGridObj, 99, 2, QStringLiteral("last"));
    EXPECT_EQ(LiabAdjustCurrent()->rows.size(), 100u);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(10200, 27));
    alerts.shown.clear();
    // The paid-through date may be left empty while typing; OK then asks for it.
    type(prior, kLiabAdjustThruObj, QString());
    EXPECT_TRUE(alerts.shown.isEmpty()) << "an empty paid-through date is taken";
    click(prior, 51);
    programtest::turn();
    EXPECT_EQ(LiabAdjustWindow(), prior) << "nothing saved";
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(10200, 219));
    EXPECT_EQ(FormMgrGetCurObj(FormWinGetMgr(prior)), FormWinGetObj(prior, kLiabAdjustThruObj));
    alerts.shown.clear();
    FormWinAbort(prior);
    programtest::turn();
    click(hub, 30295);
    programtest::turn();
    EXPECT_EQ(SetupYTDWindow(), nullptr);
    EXPECT_EQ(PrefGetPref()->ytdEndDate(), DateType(30, 6, 111));
    alerts.shown.clear();
}

} // namespace
} // namespace paytest
