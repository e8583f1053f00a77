// Employees > Process W-2s… and Review W-2 from the program's start-up: the year's paid employees and
// their marks, checked by clicks, the review's texts and a box adjusted through its dialog by keys; what
// the company file holds afterwards (sqlite3).

#include "PayRunFixture.h"

#include "payroll/PayItemYTD.h"
#include "payroll/ProcessW2.h"
#include "payroll/ReviewW2.h"
#include "payroll/W2AdjustRecords.h"
#include "payroll/YTDSetup.h"
#include "prefs/Prefs.h"

namespace {

using namespace paytest;

// Records two employees' pay straight into the year as adjustments, not through paychecks, so each
// W-2 amount is known to the cent. SetUp adds the payer's details, two pay items tied to W-2 boxes
// and the second employee to what PayRunTest provides. The test then works in nested windows: one
// `whenShown` drives the review, and another inside it drives the adjustment dialog. The results
// are checked in the window's rows, in the company file, in a W-2 composed afresh and in the
// window reopened with the desktop.
class W2WindowTest : public PayRunTest {
protected:
    void SetUp() override {
        PayRunTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Prefs* p = PrefGetPref();
        p->setEmpID(QStringLiteral("12-3456789"));
        p->setLegalName(QStringLiteral("Tallyfold Test Co"));
        p->setAddrLine(0, QStringLiteral("1 Ledger Lane"));
        p->setAddrLine(1, QStringLiteral("Springfield"));
        // The tracking value decides where an item's amounts go: the first item's total appears in
        // the first review box, the second item's in the box after it.
        wages = addItem("W-2 Wages", 0, 0, expense, 0, [](PayItemType& i) { i.w2Tracking = 1; });
        fwh = addItem("W-2 Withholding", 6, 0, expense, 0, [](PayItemType& i) { i.w2Tracking = 18; });
        robinW2 = employee(robin, "Robin", "Park", "123-45-6789");
        sam = addEmployee(QStringLiteral("Sam Lee"));
        salaried(sam, 2600000);
        employee(sam, "Sam", "Lee", "987-65-4321");
        // Amounts are in cents, so Robin has 5,000.00 with 600.00 withheld and Sam 3,000.00 with
        // 300.00. A result above 0 means the adjustment was recorded.
        ASSERT_GT(pay(robin, 500000, 60000), 0);
        ASSERT_GT(pay(sam, 300000, 30000), 0);
        alerts.shown.clear();
    }
    void TearDown() override {
        // The window is closed and its events handled before the base class begins its own
        // clean-up.
        if (FormWinType* w = ProcessW2Window())
            FormWinAbort(w);
        programtest::turn();
        PayRunTest::TearDown();
    }
    // Reads the stored record, changes only the fields a W-2 needs and writes it back in one
    // transaction, so the salary set earlier is kept. The record number is returned unchanged.
    int16_t employee(int16_t rec, const char* first, const char* last, const char* ssn) {
        auto c = EdListCurrentStore()->newEditConnection();
        Name n;
        EXPECT_TRUE(c->readRecord(*gpNameList(), rec, n));
        n.first = QString::fromLatin1(first);
        n.last = QString::fromLatin1(last);
        n.taxID = QString::fromLatin1(ssn);
        n.addr[1] = QStringLiteral("2 Payroll Road");
        c->beginTransaction();
        EdListWriteElement(c.get(), gpNameList(), 3, rec, n);
        EXPECT_TRUE(c->endTransaction(true));
        programtest::turn();
        return rec;
    }
    int32_t pay(int16_t who, int64_t gross, int64_t withheld) {
        YTDAdjustment a;
        a.employee = who;
        // The year counts from 1900, so 126 is 2026, the year the window is expected to show.
        a.date = DateType(30, 6, 126);
        a.accountsAffected = kYTDNoAccounts;
        a.wages = {{wages, Money(gross), {}, {}}};
        // The caller passes the withheld amount as a positive number and it is recorded as
        // negative: 30000 becomes -300.00, while the review box shows 300.00.
        a.others = {{fwh, Money(-withheld), {}, {}}};
        return RecordYTDAdjustment(connection(), a, [] { return true; });
    }
    FormWinType* openProcessW2s() {
        QAction* command = walk::menuAction(main(), QStringLiteral("processW2s:"));
        EXPECT_TRUE(command && command->isEnabled()) << "Employees > Process W-2s...";
        if (!command)
            return nullptr;
        command->trigger();
        programtest::turn();
        return ProcessW2Window();
    }
    // Runs `run`; the first window that `find` answers is handed to `answer`.
    static bool whenShown(const std::function<void()>& run, const std::function<FormWinType*()>& find,
                          const std::function<void(FormWinType*)>& answer) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FormWinType* form = find();
            auto* widget = form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
            if (seen || !widget || !widget->isVisible())
                return;
            // Marked as seen, with the poll stopped, before `answer` runs, because the answer may
            // open a further window through a `whenShown` with its own timer. If no window appears
            // while `run` works, the result is false.
            seen = true;
            poll.stop();
            answer(form);
        });
        poll.start();
        run();
        poll.stop();
        programtest::turn();
        return seen;
    }
    static void tickRow(FormWinType* form, int32_t row) {
        PeloraTable* g = gridOf(form, kProcessW2TableObj);
        ASSERT_TRUE(g);
        std::optional<QPointF> at;
        // Searches the grid's body in steps of 2 pixels for the first point in the check column of
        // the wanted row, so the test does not depend on column widths or row heights. The click
        // lands 3 pixels further in, away from the cell's edge.
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kW2CheckCol && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent e;
        e.location = *at;
        ASSERT_TRUE(TableClick(g, &e));
        programtest::turn();
    }
    QString marks(int16_t who) {
        return sqlite(
            QStringLiteral("SELECT hex(substr(ZBLOBDATA, 8, 1)) FROM ZPAYITEMYTDBLOBS WHERE ZRECNUM = %1;")
                .arg(who));
    }
    int16_t wages = 0, fwh = 0, robinW2 = 0, sam = 0;
};

TEST_F(W2WindowTest, TwoW2sAreReviewedAndAdjusted) {
    FormWinType* w = openProcessW2s();
    ASSERT_TRUE(w);
    SProcessW2* s = ProcessW2Current();
    EXPECT_EQ(s->year, 2026);
    ASSERT_EQ(s->rows.size(), 2u);
    EXPECT_EQ(s->rows[0].emp, sam) << "last-name order";
    EXPECT_EQ(s->rows[1].ssNumber, QStringLiteral("123-45-6789"));
    tickRow(w, 0);
    tickRow(w, 1);
    EXPECT_EQ(s->checkedCount, 2);
    EXPECT_EQ(FormWinGetObjTitle(w, kProcessW2MarkAllObj), GetIndNSString(9960, 2));
    picture(w, "process-w2s.png");
    alerts.shown.clear();

    bool adjusted = false;
    // An assertion that fails inside these lambdas leaves only the lambda, so `reviewed` and
    // `adjusted` are checked again after the windows have closed.
    const bool reviewed =
        whenShown([&] { press(w, kProcessW2ReviewObj); }, ReviewW2Window,
                  [&](FormWinType* r) {
                      W2* w2 = ReviewW2Current();
                      ASSERT_TRUE(w2);
                      EXPECT_EQ(w2->Employee(), sam);
                      EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0), QStringLiteral("3,000.00"));
                      EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0 + 1), QStringLiteral("300.00"));
                      type(r, int16_t(kReviewW2Text0 + kW2Box14Text1), QStringLiteral("Union dues"));
                      EXPECT_EQ(w2->strings[kW2Box14Text1], QStringLiteral("Union dues"));
                      EXPECT_TRUE(w2->changed);
                      picture(r, "review-w2.png");
                      adjusted = whenShown(
                          [&] { click(r, kReviewW2Box0); }, W2AdjustWindow,
                          [&](FormWinType* d) {
                              auto* window = qobject_cast<QWidget*>(FormWinGetWindow(d));
                              ASSERT_TRUE(window);
                              EXPECT_EQ(window->windowTitle(),
                                        QStringLiteral("Adjustments to box 1, Wages, tips, other comp."));
                              PeloraTable* lines = gridOf(d, kW2AdjustLines);
                              ASSERT_TRUE(lines);
                              // A line has to exist before its cells can be typed into. The 120.00
                              // is added to the wages of 3,000.00, hence 3,120.00 once the dialog
                              // is accepted.
                              TableInsertRows(lines, 0, 1);
                              typeCell(d, kW2AdjustLines, 0, 0, QStringLiteral("Bonus"));
                              typeCell(d, kW2AdjustLines, 0, 1, QStringLiteral("120.00"));
                              picture(d, "w2-adjustment.png");
                              click(d, kOKButtonID);
                          });
                      EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0), QStringLiteral("3,120.00"));
                      press(r, kReviewW2Next);
                      EXPECT_EQ(ReviewW2Current()->Employee(), robin);
                      EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0), QStringLiteral("5,000.00"));
                      const size_t shown = alerts.shown.size();
                      press(r, kReviewW2Next);
                      // Employees count from 1 here, so Robin, the last, is 2, and another Next
                      // leaves the index where it is without raising an alert.
                      EXPECT_EQ(ReviewW2Current()->empIndex, 2) << "Next on the last only beeps";
                      EXPECT_EQ(alerts.shown.size(), shown);
                      click(r, kOKButtonID);
                  });
    ASSERT_TRUE(reviewed);
    EXPECT_TRUE(adjusted);
    failShown();
    EXPECT_TRUE(s->rows[0].isReviewed && s->rows[1].isReviewed);
    EXPECT_EQ(marks(sam), QStringLiteral("01")) << "the reviewed bit of the year-to-date header";
    EXPECT_EQ(marks(robin), QStringLiteral("01"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZW2ADJUSTBLOBS;")), QStringLiteral("2"));
    // The adjustment and the text come back on a new composition.
    auto w2 = SetupW2();
    // Index 1 is the first row, Sam. The expected 312000 is 3,000.00 plus the 120.00 adjustment,
    // in cents.
    w2->empIndex = 1;
    w2->processWindow = s;
    W2GetW2(connection(), *w2);
    EXPECT_EQ(Cents(w2->bals[0]), 312000);
    EXPECT_EQ(w2->strings[kW2Box14Text1], QStringLiteral("Union dues"));

    // The saved desktop opens the window again; the year's marks are read back.
    ASSERT_TRUE(reopenWithDesktop());
    // The current window is asked for again, because the one that `s` belongs to was replaced by
    // the reopening.
    ASSERT_TRUE(ProcessW2Current()) << "reopened from the saved desktop";
    EXPECT_TRUE(ProcessW2Current()->rows[0].isReviewed);
}

} // namespace
