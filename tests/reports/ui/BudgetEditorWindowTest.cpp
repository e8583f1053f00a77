// The budget editor from the program's start-up (Company > Set Up Budgets): keys chosen by typing, amounts
// typed and adjusted, the year stepped, the stored "budgets" rows checked with sqlite3.

#include "ReportWindowFixture.h"

#include "app/SavedDesktop.h"
#include "dict/BatchCommand.h"
#include "forms/FormWin.h"
#include "reports/BudgetEditor.h"
#include "reports/Budgets.h"
#include "support/FormEngineUI.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

BalType Pct(int64_t hundredths) {
    BalType b = Money(hundredths);
    b.SetPercent(true);
    return b;
}

class BudgetEditorWindowTest : public ReportWindowTest {
protected:
    void TearDown() override {
        if (FormWinType* f = BudgetEditorWindow())
            FormWinAbort(f);
        turn();
        ReportWindowTest::TearDown();
    }
    FormWinType* openEditor() {
        EXPECT_TRUE(DoMenuCommand(kEditBudgetCommand, nullptr));
        turn();
        return BudgetEditorWindow();
    }
    QString sql(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file(), query});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void sqlWrite(const QString& statement) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file(), statement});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString text(FormWinType* form, int16_t id) {
        QLineEdit* line = field(form, id);
        return line ? line->text() : QString();
    }
    static int64_t slot(int k) { return Cents(BudgetEditorRecord()->monthAmounts[k]); }
    // Adjust with the value typed into the dialog, confirmed with OK.
    void adjustBy(FormWinType* form, const QString& value, QString* shownFirst = nullptr) {
        ASSERT_TRUE(withModalForm([&] { click(form, kBudgetAdjustObj); },
                                  [&](FormWinType* dialog) {
                                      if (shownFirst)
                                          *shownFirst = text(dialog, kBudgetIncByObj);
                                      type(dialog, kBudgetIncByObj, value);
                                      click(dialog, 51);
                                  }));
    }
    void chooseAccount(FormWinType* form, const QString& name) { type(form, kBudgetAccountObj, name); }
};

TEST_F(BudgetEditorWindowTest, LabelsAndMonthTitlesFollowTheFiscalYear) {
    EXPECT_EQ(BudYearLabel(111, 1), QStringLiteral("    2011"));
    EXPECT_EQ(BudYearLabel(111, 7), QStringLiteral("2011-12"));
    EXPECT_EQ(BudYearLabel(99, 4), QStringLiteral("1999-00"));
    const std::array<QString, 12> jan = BudMonthTitles(105, 1);
    EXPECT_EQ(jan[0], QStringLiteral("Jan 05"));
    EXPECT_EQ(jan[11], QStringLiteral("Dec 05"));
    const std::array<QString, 12> jul = BudMonthTitles(111, 7);
    EXPECT_EQ(jul[0], QStringLiteral("Jul 11"));
    EXPECT_EQ(jul[5], QStringLiteral("Dec 11"));
    EXPECT_EQ(jul[6], QStringLiteral("Jan 12"));
    const std::array<QString, 12> apr = BudMonthTitles(99, 4);
    EXPECT_EQ(apr[8], QStringLiteral("Dec 99"));
    EXPECT_EQ(apr[9], QStringLiteral("Jan 00"));
}

TEST_F(BudgetEditorWindowTest, AdjustingFillsTheFollowingMonths) {
    struct Case {
        const char* what;
        std::vector<int64_t> slots; // cents; INT64_MIN empty
        int16_t focus;
        BalType by;
        std::vector<int64_t> want;
        bool overflow;
    };
    const int64_t E = INT64_MIN;
    const std::vector<Case> cases = {
        {"amount from slot 2",
         {E, E, 10000, E, E, E, E, E, E, E, E, E},
         2,
         Money(1000),
         {E, E, 10000, 11000, 12000, 13000, 14000, 15000, 16000, 17000, 18000, 19000},
         false},
        {"percent compounds",
         {5, 6, 10000, E, E, E, E, E, E, E, E, E},
         2,
         Pct(1000),
         {5, 6, 10000, 11000, 12100, 13310, 14641, 16105, 17716, 19488, 21437, 23581},
         false},
        {"minus ten percent on a negative",
         {-10000, E, E, E, E, E, E, E, E, E, E, E},
         0,
         Pct(-1000),
         {-10000, -11000, -12100, -13310, -14641, -16105, -17716, -19488, -21437, -23581, -25939, -28533},
         false},
        {"plus ten percent on a negative",
         {-10000, E, E, E, E, E, E, E, E, E, E, E},
         0,
         Pct(1000),
         {-10000, -9000, -8100, -7290, -6561, -5905, -5314, -4783, -4305, -3874, -3487, -3138},
         false},
        {"no focus starts at the first amount",
         {E, E, E, 5000, E, E, E, E, E, E, E, E},
         -1,
         Money(100),
         {E, E, E, 5000, 5100, 5200, 5300, 5400, 5500, 5600, 5700, 5800},
         false},
        {"an empty focused slot after a filled one",
         {E, 2000, E, E, E, E, E, E, E, E, E, E},
         2,
         Money(100),
         {E, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000},
         false},
        {"overflow leaves 0.00",
         {E, E, E, E, E, E, E, E, E, 300000000000, E, E},
         9,
         Money(300000000000),
         {E, E, E, E, E, E, E, E, E, 300000000000, 0, 300000000000},
         true},
    };
    for (const Case& c : cases) {
        BalType slots[12];
        for (int k = 0; k < 12; ++k)
            slots[k] = c.slots[size_t(k)] == E ? BalType(DollarType()) : Money(c.slots[size_t(k)]);
        const BudAdjustResult r = BudAdjustAmounts(slots, c.focus, c.by);
        EXPECT_EQ(r.overflow, c.overflow) << c.what;
        for (int k = 0; k < 12; ++k) {
            if (c.want[size_t(k)] == E)
                EXPECT_TRUE(slots[k].IsEmpty()) << c.what << " slot " << k;
            else
                EXPECT_EQ(Cents(slots[k]), c.want[size_t(k)]) << c.what << " slot " << k;
        }
    }
    BalType none[12];
    for (BalType& b : none)
        b = DollarType();
    EXPECT_EQ(BudAdjustAmounts(none, -1, Money(100)).start, 12) << "all empty: nothing computed";
}

TEST_F(BudgetEditorWindowTest, SetUpBudgetsByTheKeyboardAdjustAndStoreTheYear) {
    FormWinType* form = openEditor();
    ASSERT_NE(form, nullptr);
    chooseAccount(form, QStringLiteral("Rent"));
    failShown();
    EXPECT_EQ(BudgetEditorRecord()->account, rent);
    type(form, kBudgetFirstAmountObj, QStringLiteral("100.00"));
    FormWinSelectObj(form, kBudgetFirstAmountObj, kFocusTypeMove);
    QString first;
    adjustBy(form, QStringLiteral("10%"), &first);
    first.remove(QLatin1Char(' '));
    EXPECT_TRUE(first.startsWith(QLatin1Char('0')) && first.endsWith(QLatin1Char('%')))
        << "a new editor starts at zero percent: " << first.toStdString();
    EXPECT_EQ(slot(0), 10000);
    EXPECT_EQ(slot(1), 11000);
    EXPECT_EQ(slot(2), 12100);
    EXPECT_EQ(slot(3), 13310);
    EXPECT_EQ(text(form, kBudgetFirstAmountObj + 3), QStringLiteral("133.10"));
    // The adjust dialog offers the last value entered.
    ASSERT_TRUE(withModalForm([&] { click(form, kBudgetAdjustObj); },
                              [&](FormWinType* dialog) {
                                  first = text(dialog, kBudgetIncByObj);
                                  click(dialog, 52);
                              }));
    EXPECT_TRUE(first.startsWith(QStringLiteral("10"))) << first.toStdString();
    if (QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form)))
        testsupport::SaveScreenshot(w, {}, screenshotPath("budget_editor.png"), true);
    click(form, kBudgetSaveObj);
    failShown();
    const int year = QDate::currentDate().year() - 1900;
    EXPECT_EQ(
        sql(QStringLiteral(
                "SELECT ZYEAR, ZACCOUNT, ZNAMERID, ZCLASSRID, ZJAN, ZFEB, ZMAR, ZAPR, ZDEC FROM ZBUDGETS;"))
            .toStdString(),
        QStringLiteral("%1|%2|0|0|100.00$|110.00$|121.00$|133.10$|285.33$")
            .arg(year)
            .arg(rent)
            .toStdString());
    FormWinClose(form, kFormAskSave, kFormClose);
    turn();
    EXPECT_EQ(BudgetEditorWindow(), nullptr);
}

} // namespace
