// Employees > Process W-2s… and Review W-2 from the program's start-up: the year's paid employees and
// their marks, checked by clicks, the review's texts and a box adjusted through its dialog by keys, the
// print buttons' questions and the W-2s they print into a PDF; what the company file holds afterwards
// (sqlite3).

#include "../../support/PdfPanel.h"
#include "../PayRunFixture.h"

#include "forms/GCursor.h"
#include "payroll/items/PayItemYTD.h"
#include "payroll/items/W2AdjustRecords.h"
#include "payroll/paychecks/YTDSetup.h"
#include "payroll/w2/ProcessW2.h"
#include "payroll/w2/ReviewW2.h"
#include "prefs/Prefs.h"
#include "printing/PrintRunner.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"

#include <QPlainTextEdit>

namespace {

using namespace paytest;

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
        wages = addItem("W-2 Wages", 0, 0, expense, 0, [](PayItemType& i) { i.w2Tracking = 1; });
        fwh = addItem("W-2 Withholding", 6, 0, expense, 0, [](PayItemType& i) { i.w2Tracking = 18; });
        robinW2 = employee(robin, "Robin", "Park", "123-45-6789");
        sam = addEmployee(QStringLiteral("Sam Lee"));
        salaried(sam, 2600000);
        employee(sam, "Sam", "Lee", "987-65-4321");
        ASSERT_GT(pay(robin, 500000, 60000), 0);
        ASSERT_GT(pay(sam, 300000, 30000), 0);
        alerts.shown.clear();
    }
    void TearDown() override {
        if (FormWinType* w = ProcessW2Window())
            FormWinAbort(w);
        programtest::turn();
        PayRunTest::TearDown();
    }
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
    int32_t pay(int16_t who, int64_t gross, int64_t withheld, store::TFCoreDataAccess* on = nullptr) {
        YTDAdjustment a;
        a.employee = who;
        a.date = DateType(30, 6, 126);
        a.accountsAffected = kYTDNoAccounts;
        a.wages = {{wages, Money(gross), {}, {}}};
        a.others = {{fwh, Money(-withheld), {}, {}}};
        return RecordYTDAdjustment(on ? *on : connection(), a, [] { return true; });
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
    // A press on a box amount of Review W-2: a field that only shows, whose click opens its dialog.
    static void clickAmount(FormWinType* form, int16_t id) {
        QLineEdit* line = field(form, id);
        ASSERT_NE(line, nullptr) << id;
        EXPECT_TRUE(line->isReadOnly()) << id;
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(8, line->height() / 2));
        QApplication::processEvents();
    }
    QString marks(int16_t who) {
        return sqlite(
            QStringLiteral("SELECT hex(substr(ZBLOBDATA, 8, 1)) FROM ZPAYITEMYTDBLOBS WHERE ZRECNUM = %1;")
                .arg(who));
    }
    // Whether an alert showed the text (as its message or its explanation); the alerts are forgotten.
    bool said(const QString& text) {
        bool found = false;
        for (const AlertRequest& a : alerts.shown)
            found = found || a.message.startsWith(text) || a.informativeText.startsWith(text);
        alerts.shown.clear();
        return found;
    }
    static QString text(int16_t group, int16_t index) {
        return GetIndNSString(group, uint16_t(index)).left(16);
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
    EXPECT_EQ(s->rows[1].ssShown, QStringLiteral("XXX-XX-6789")) << "the list's column";
    tickRow(w, 0);
    tickRow(w, 1);
    EXPECT_EQ(s->checkedCount, 2);
    EXPECT_EQ(FormWinGetObjTitle(w, kProcessW2MarkAllObj), GetIndNSString(9960, 2));
    picture(w, "process-w2s.png");
    alerts.shown.clear();

    bool adjusted = false;
    const bool reviewed = whenShown(
        [&] { press(w, kProcessW2ReviewObj); }, ReviewW2Window,
        [&](FormWinType* r) {
            W2* w2 = ReviewW2Current();
            ASSERT_TRUE(w2);
            EXPECT_EQ(w2->Employee(), sam);
            EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0), QStringLiteral("3,000.00"));
            EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0 + 1), QStringLiteral("300.00"));
            // The number shows its last four digits and is not typed into; the W-2 keeps it whole.
            EXPECT_EQ(FormWinGetObjTitle(r, int16_t(kReviewW2Text0 + kW2EmployeeTaxID)),
                      QStringLiteral("XXX-XX-4321"));
            const QLineEdit* number = field(r, int16_t(kReviewW2Text0 + kW2EmployeeTaxID));
            EXPECT_TRUE(!number || number->isReadOnly());
            EXPECT_EQ(w2->strings[kW2EmployeeTaxID], QStringLiteral("987-65-4321"));
            // Over every box amount the cursor says it opens something.
            const QCursor zoom = GCursor::sharedGCursor().cursors().at(kZoomCursor);
            for (int i = 0; i < kW2UsedBals; ++i) {
                QLineEdit* amount = field(r, int16_t(kReviewW2Box0 + i));
                ASSERT_TRUE(amount) << i;
                EXPECT_EQ(amount->cursor().shape(), Qt::BitmapCursor) << i;
                EXPECT_EQ(amount->cursor().pixmap().toImage(), zoom.pixmap().toImage()) << i;
            }
            type(r, int16_t(kReviewW2Text0 + kW2Box14Text1), QStringLiteral("Union dues"));
            EXPECT_EQ(w2->strings[kW2Box14Text1], QStringLiteral("Union dues"));
            EXPECT_TRUE(w2->changed);
            // The window has the form's own size: no empty band to the right or below.
            {
                auto* window = qobject_cast<QWidget*>(FormWinGetWindow(r));
                ASSERT_TRUE(window);
                const QRectF back = FormWinGetObj(r, kReviewW2Background)->rect();
                const QRectF close = FormWinGetObj(r, kOKButtonID)->rect();
                EXPECT_EQ(window->size(),
                          QSize(int(back.right() + FormWinBorder()), int(close.bottom() + FormWinBorder())));
            }
            // Box c shows the employer's name and address a line each, every line whole.
            {
                FormObj* box = FormWinGetObj(r, int16_t(kReviewW2Text0 + kW2EmployerBlock));
                auto* lines = box ? qobject_cast<QPlainTextEdit*>(box->viewer()) : nullptr;
                ASSERT_TRUE(lines);
                EXPECT_EQ(lines->toPlainText().trimmed(),
                          QStringLiteral("Tallyfold Test Co\n1 Ledger Lane\nSpringfield"));
                const int room = lines->viewport()->width() - 2 * int(lines->document()->documentMargin());
                for (const QString& line : lines->toPlainText().split(u'\n'))
                    EXPECT_LE(lines->fontMetrics().horizontalAdvance(line), room) << line.toStdString();
            }
            picture(r, "review-w2.png");
            adjusted =
                whenShown([&] { clickAmount(r, kReviewW2Box0); }, W2AdjustWindow,
                          [&](FormWinType* d) {
                              auto* window = qobject_cast<QWidget*>(FormWinGetWindow(d));
                              ASSERT_TRUE(window);
                              EXPECT_EQ(window->windowTitle(),
                                        QStringLiteral("Adjustments to box 1, Wages, tips, other comp."));
                              PeloraTable* lines = gridOf(d, kW2AdjustLines);
                              ASSERT_TRUE(lines);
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
            EXPECT_EQ(ReviewW2Current()->empIndex, 2) << "Next on the last only beeps";
            EXPECT_EQ(alerts.shown.size(), shown);
            click(r, kOKButtonID);
        });
    ASSERT_TRUE(reviewed);
    EXPECT_TRUE(adjusted);
    failShown();
    EXPECT_TRUE(s->rows[0].isReviewed && s->rows[1].isReviewed);
    picture(w, "process-w2s-reviewed.png");
    EXPECT_EQ(marks(sam), QStringLiteral("01")) << "the reviewed bit of the year-to-date header";
    EXPECT_EQ(marks(robin), QStringLiteral("01"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZW2ADJUSTBLOBS;")), QStringLiteral("2"));
    // The adjustment and the text come back on a new composition.
    auto w2 = SetupW2();
    w2->empIndex = 1;
    w2->processWindow = s;
    W2GetW2(connection(), *w2);
    EXPECT_EQ(Cents(w2->bals[0]), 312000);
    EXPECT_EQ(w2->strings[kW2Box14Text1], QStringLiteral("Union dues"));

    // The saved desktop opens the window again; the year's marks are read back.
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_TRUE(ProcessW2Current()) << "reopened from the saved desktop";
    EXPECT_TRUE(ProcessW2Current()->rows[0].isReviewed);
}

} // namespace

namespace {

TEST_F(W2WindowTest, TheRowsTheirOrderAndTheirMarks) {
    // Checking a row without a social security number asks to open the employee; No leaves it checked.
    employee(sam, "Sam", "Lee", "");
    FormWinType* w = openProcessW2s();
    ASSERT_TRUE(w);
    SProcessW2* s = ProcessW2Current();
    ASSERT_EQ(s->rows.size(), 2u);
    ASSERT_EQ(s->rows[0].emp, sam);
    alerts.shown.clear();
    alerts.answer(2);
    tickRow(w, 0);
    EXPECT_TRUE(said(text(10220, 9)));
    EXPECT_TRUE(s->rows[0].isChecked);
    EXPECT_EQ(s->checkedCount, 1);
    // The first checked row's employee; past the checked rows nothing, told as an internal error.
    EXPECT_EQ(s->EmployeeOf(1), sam);
    alerts.shown.clear();
    EXPECT_EQ(s->EmployeeOf(2), 0);
    EXPECT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();

    // The list's own order with sortEmpByLastName on; a rebuild keeping the marks finds the moved row.
    PrefGetPref()->setSortEmpByLastName(true);
    ProcessW2InitList(*s, kW2KeepMarks);
    ASSERT_EQ(s->rows[0].emp, robin);
    EXPECT_FALSE(s->rows[0].isChecked);
    EXPECT_TRUE(s->rows[1].isChecked) << "the checkmark moved with its employee";
    EXPECT_EQ(s->checkedCount, 1);
    PrefGetPref()->setSortEmpByLastName(false);

    // A reviewed employee paid again loses the marks; they are stored so at the next save.
    ProcessW2InitList(*s, kW2KeepMarks);
    s->MarkAsReviewed(1);
    SaveCheckmarks(*s);
    EXPECT_EQ(marks(sam), QStringLiteral("01"));
    // Recorded on a connection of its own, as Pay Employees records.
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_GT(pay(sam, 10000, 1000, other.get()), 0);
    programtest::turn();
    EXPECT_FALSE(s->rows[0].isReviewed) << "the paycheck's notice cleared the mark";
    SaveCheckmarks(*s);
    EXPECT_EQ(marks(sam), QStringLiteral("00"));

    // A year without paychecks: no rows, warning 37.
    PrefGetPref()->YTDRefs()[9] = {125, 999};
    s->minYear = 2025;
    s->year = 2025;
    alerts.shown.clear();
    ProcessW2FormProc(w, kFMObjChanged, nullptr, kProcessW2YearObj, 0, 0, 0);
    EXPECT_TRUE(s->rows.empty());
    EXPECT_TRUE(said(text(10200, 37)));
}

TEST_F(W2WindowTest, MarkAllNamesAndPaychecksKeepTheRowsRight) {
    // Paid once more, on a connection of its own as Pay Employees records, before the window opens.
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    const int32_t samAgain = pay(sam, 10000, 1000, other.get());
    const int32_t robinAgain = pay(robin, 10000, 1000, other.get());
    ASSERT_GT(samAgain, 0);
    ASSERT_GT(robinAgain, 0);
    FormWinType* w = openProcessW2s();
    ASSERT_TRUE(w);
    SProcessW2* s = ProcessW2Current();
    ASSERT_EQ(s->rows.size(), 2u);
    alerts.shown.clear();
    const auto rowOf = [&](int16_t who) -> ProcessW2Table* {
        for (ProcessW2Table& r : s->rows)
            if (r.emp == who)
                return &r;
        return nullptr;
    };

    // Mark All checks every row and turns into Unmark All, which unchecks them.
    press(w, kProcessW2MarkAllObj);
    EXPECT_TRUE(s->rows[0].isChecked && s->rows[1].isChecked);
    EXPECT_EQ(s->checkedCount, 2);
    EXPECT_EQ(FormWinGetObjTitle(w, kProcessW2MarkAllObj), GetIndNSString(9960, 2));
    press(w, kProcessW2MarkAllObj);
    EXPECT_FALSE(s->rows[0].isChecked || s->rows[1].isChecked);
    EXPECT_EQ(s->checkedCount, 0);
    EXPECT_EQ(FormWinGetObjTitle(w, kProcessW2MarkAllObj), GetIndNSString(9960, 1));

    // One name changed: its row takes the new number and moves with the new last name; the rows are not
    // built again (a rebuild would set the count of rows it kept marks from).
    tickRow(w, 0);
    ASSERT_EQ(s->rows[0].emp, sam);
    s->prevCount = -1;
    employee(robin, "Robin", "Adams", "111-22-3333");
    ASSERT_EQ(s->rows.size(), 2u);
    EXPECT_EQ(s->rows[0].emp, robin) << "sorted again by last name";
    EXPECT_EQ(s->rows[0].ssNumber, QStringLiteral("111-22-3333"));
    EXPECT_FALSE(s->rows[0].isChecked);
    EXPECT_TRUE(s->rows[1].isChecked) << "the checkmark stays with its employee";
    EXPECT_EQ(s->checkedCount, 1);
    EXPECT_EQ(s->prevCount, -1) << "only the changed row was refreshed";

    // A changed and a deleted paycheck of reviewed employees clear their marks, stored at the next save.
    for (ProcessW2Table& r : s->rows)
        r.isReviewed = r.isPrinted = true;
    s->reviewedCount = 2;
    SaveCheckmarks(*s);
    EXPECT_EQ(marks(sam), QStringLiteral("03"));
    EXPECT_EQ(marks(robin), QStringLiteral("03"));
    {
        auto e = NewTEditType();
        ASSERT_TRUE(FillTEditBuffer(*other, uint32_t(samAgain), *e, 1, false));
        e->connection = other;
        e->newT->targs[0].memo += QStringLiteral(" corrected");
        ASSERT_GT(RecordTrans(*other, *e, false), 0);
        programtest::turn();
    }
    ASSERT_TRUE(rowOf(sam) && rowOf(robin));
    EXPECT_FALSE(rowOf(sam)->isReviewed || rowOf(sam)->isPrinted) << "the changed paycheck's employee";
    EXPECT_TRUE(rowOf(robin)->isReviewed && rowOf(robin)->isPrinted);
    SaveCheckmarks(*s);
    EXPECT_EQ(marks(sam), QStringLiteral("00"));
    EXPECT_EQ(marks(robin), QStringLiteral("03"));
    {
        auto e = NewTEditType();
        ASSERT_TRUE(FillTEditBuffer(*other, uint32_t(robinAgain), *e, 1, false));
        e->connection = other;
        ASSERT_TRUE(DeleteTrans(*other, *e, true, nullptr));
        programtest::turn();
    }
    ASSERT_TRUE(rowOf(robin));
    EXPECT_FALSE(rowOf(robin)->isReviewed || rowOf(robin)->isPrinted) << "the deleted paycheck's employee";
    SaveCheckmarks(*s);
    EXPECT_EQ(marks(robin), QStringLiteral("00"));
    failShown();

    // Wider: the buttons keep to the right edge by as much; the year and the grid stay as they are.
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(w));
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto rectOf = [&](int16_t id) { return FormWinGetObj(w, id)->rect(); };
    const std::vector<int16_t> buttons = {kProcessW2MarkAllObj, kProcessW2ReviewObj, kProcessW2PrintObj,
                                          kProcessW2PrintW3Obj, kOKButtonID};
    std::map<int16_t, QRectF> before;
    for (int16_t id : buttons)
        before[id] = rectOf(id);
    const QRectF grid = rectOf(kProcessW2TableObj), year = rectOf(kProcessW2YearObj);
    window->resize(window->width() + 120, window->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rectOf(kOKButtonID) != before[kOKButtonID]; }, 10000));
    for (int16_t id : buttons)
        EXPECT_EQ(rectOf(id), before[id].translated(120, 0)) << id;
    EXPECT_EQ(rectOf(kProcessW2TableObj), grid);
    EXPECT_EQ(rectOf(kProcessW2YearObj), year);
}

TEST_F(W2WindowTest, TheYearItOpensOn) {
    SProcessW2 s;
    s.minYear = 2026;
    s.maxYear = 2027;
    struct Row {
        QDate today;
        int year;
    };
    const Row rows[] = {{QDate(2027, 2, 20), 2026},
                        {QDate(2027, 3, 10), 2027},
                        {QDate(2026, 1, 15), 2026},
                        {QDate(2029, 6, 1), 2026}};
    for (const Row& r : rows) {
        programtest::ClockFrom held(QDateTime(r.today, QTime(12, 0), QTimeZone::utc()));
        s.year = 0;
        ProcessW2InitList(s, kW2ReadMarks);
        EXPECT_EQ(s.year, r.year) << r.today.toString().toStdString();
    }
}

TEST_F(W2WindowTest, WithoutPayrollYearsTheWindowDoesNotOpen) {
    PrefGetPref()->YTDRefs().fill({});
    alerts.shown.clear();
    EXPECT_FALSE(openProcessW2s());
    EXPECT_TRUE(said(text(10200, 129)));
}

TEST_F(W2WindowTest, OptionReviewDeletesEveryYearsAdjustments) {
    FormWinType* w = openProcessW2s();
    ASSERT_TRUE(w);
    tickRow(w, 0);
    // A first review stores the W-2 of the checked employee.
    ASSERT_TRUE(whenShown([&] { press(w, kProcessW2ReviewObj); }, ReviewW2Window,
                          [&](FormWinType* r) { click(r, kOKButtonID); }));
    ASSERT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZW2ADJUSTBLOBS;")), QStringLiteral("1"));
    // Held Option: the confirmation, then every year's adjustments go before the review opens.
    SetOptionKeyForTests([] { return true; });
    QString during;
    alerts.shown.clear();
    ASSERT_TRUE(whenShown([&] { press(w, kProcessW2ReviewObj); }, ReviewW2Window,
                          [&](FormWinType* r) {
                              during = sqlite(QStringLiteral("SELECT count(*) FROM ZW2ADJUSTBLOBS;"));
                              click(r, kOKButtonID);
                          }));
    SetOptionKeyForTests(nullptr);
    EXPECT_EQ(during, QStringLiteral("0"));
    EXPECT_TRUE(said(text(10210, 10)));
}

TEST_F(W2WindowTest, TheReviewsChecksAndTheAdjustmentDialog) {
    FormWinType* w = openProcessW2s();
    ASSERT_TRUE(w);
    tickRow(w, 0);
    alerts.shown.clear();
    ASSERT_TRUE(
        whenShown([&] { press(w, kProcessW2ReviewObj); }, ReviewW2Window,
                  [&](FormWinType* r) {
                      W2& w2 = *ReviewW2Current();
                      // Previous on the first only beeps.
                      press(r, kReviewW2Previous);
                      EXPECT_EQ(w2.empIndex, 1);
                      // OK without a change leaves the box as it was.
                      whenShown([&] { clickAmount(r, kReviewW2Box0 + 1); }, W2AdjustWindow,
                                [&](FormWinType* d) { click(d, kOKButtonID); });
                      EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0 + 1), QStringLiteral("300.00"));
                      EXPECT_FALSE(w2.changed);
                      // Three lines of which the last two are empty keep one.
                      whenShown([&] { clickAmount(r, kReviewW2Box0 + 1); }, W2AdjustWindow,
                                [&](FormWinType* d) {
                                    TableInsertRows(gridOf(d, kW2AdjustLines), 0, 3);
                                    typeCell(d, kW2AdjustLines, 0, 1, QStringLiteral("25.00"));
                                    click(d, kOKButtonID);
                                });
                      EXPECT_EQ(FormWinGetObjTitle(r, kReviewW2Box0 + 1), QStringLiteral("325.00"));
                      ASSERT_EQ(w2.adjustments.size(), 1u);
                      EXPECT_EQ(w2.adjustments[0].lines.size(), 1u);

                      // Box 13: a user's row with an item's code is refused; an item from the payroll lines
                      // keeps its code; a valid lower-case code shows upper case; one not in the list is
                      // refused.
                      NewBox13Item(w2, QStringLiteral("D"), Money(4000), Money(4000), false);
                      NewBox13Item(w2, QString(), BalType(), BalType(), true);
                      struct Case {
                          size_t row;
                          const char* typed;
                          std::optional<QString> shown;
                          int16_t warning;
                      };
                      const Case cases[] = {{1, "d", std::nullopt, 136},
                                            {0, "E", std::nullopt, 137},
                                            {1, "e", QStringLiteral("E"), 0},
                                            {1, "X", std::nullopt, 166}};
                      for (const Case& c : cases) {
                          alerts.shown.clear();
                          EXPECT_EQ(CheckBox13Code(w2, c.row, QString::fromLatin1(c.typed), nullptr), c.shown)
                              << c.typed;
                          EXPECT_EQ(said(text(10200, c.warning).left(5)), c.warning != 0) << c.typed;
                      }
                      w2.box13.clear();

                      // The same typed into the table: a lower-case code shows upper case and is kept with
                      // its amount; a code another row has is refused with its warning.
                      NewBox13Item(w2, QStringLiteral("D"), Money(4000), Money(4000), false);
                      NewBox13Item(w2, QString(), BalType(), BalType(), true);
                      PeloraTable* box13 = gridOf(r, kReviewW2Box13Table);
                      ASSERT_TRUE(box13);
                      TableReinit(box13);
                      alerts.shown.clear();
                      typeCell(r, kReviewW2Box13Table, 1, 0, QStringLiteral("e"));
                      typeCell(r, kReviewW2Box13Table, 1, 1, QStringLiteral("25.00"));
                      typeCell(r, kReviewW2Box13Table, 0, 1, QStringLiteral("40.00"));
                      failShown();
                      EXPECT_EQ(w2.box13[1].code, QStringLiteral("E"));
                      EXPECT_EQ(Cents(w2.box13[1].amount), 2500);
                      typeCell(r, kReviewW2Box13Table, 1, 0, QStringLiteral("d"));
                      EXPECT_TRUE(said(text(10200, 136).left(5)));
                      EXPECT_EQ(w2.box13[1].code, QStringLiteral("E"));
                      w2.box13.clear();
                      TableReinit(box13);

                      // The checks: a warning saves the W-2 unreviewed; negative boxes give one warning each,
                      // then the refusal.
                      w2.strings[kW2EmployerID].clear();
                      alerts.shown.clear();
                      EXPECT_TRUE(ValidateW2(w2, nullptr));
                      EXPECT_FALSE(w2.validated);
                      EXPECT_EQ(alerts.shown.size(), 1);
                      w2.strings[kW2EmployerID] = QStringLiteral("12-3456789");
                      w2.bals[3] = Money(-100);
                      w2.bals[5] = Money(-200);
                      alerts.shown.clear();
                      EXPECT_FALSE(ValidateW2(w2, nullptr));
                      EXPECT_EQ(alerts.shown.size(), 2);
                      w2.bals[3] = Money(100);
                      w2.bals[5] = Money(200);
                      EXPECT_TRUE(ValidateW2(w2, nullptr));
                      EXPECT_TRUE(w2.validated);
                      click(r, kOKButtonID);
                  }));
}

} // namespace

namespace {

TEST_F(W2WindowTest, ThePrintButtonsCheckFirstThenPrintTheReviewedW2s) {
    FormWinType* w = openProcessW2s();
    ASSERT_TRUE(w);
    SProcessW2* s = ProcessW2Current();
    alerts.shown.clear();
    press(w, kProcessW2PrintObj);
    EXPECT_TRUE(said(text(10200, 39))) << "nothing reviewed";
    press(w, kProcessW2PrintW3Obj);
    EXPECT_TRUE(said(text(10200, 132)));
    s->rows[0].isChecked = true;
    s->checkedCount = 1;
    s->MarkAsReviewed(1);
    s->rows[0].isChecked = false;
    s->rows[1].isChecked = true;
    press(w, kProcessW2PrintObj);
    EXPECT_TRUE(said(text(10220, 11))) << "a checked W-2 not reviewed";
    alerts.answer(2);
    press(w, kProcessW2PrintObj);
    EXPECT_TRUE(said(text(10200, 39))) << "No, but no checked W-2 is reviewed";
    s->rows[0].isChecked = true;
    s->checkedCount = 2;
    press(w, kProcessW2PrintObj);
    EXPECT_FALSE(s->rows[0].isChecked) << "Yes unchecks the reviewed rows";
    EXPECT_TRUE(s->rows[1].isChecked);
    EXPECT_EQ(s->checkedCount, 1);
    for (const ProcessW2Table& r : s->rows)
        EXPECT_FALSE(r.isPrinted) << "nothing is printed on Yes";
    EXPECT_EQ(marks(sam), QStringLiteral("01")) << "the marks are saved after the button";

    // No prints the reviewed W-2 of the two checked; the other stays to be reviewed.
    testsupport::PdfPanel panel;
    panel.path = dir.filePath(QStringLiteral("w2.pdf"));
    SetPrintPanel(&panel);
    const std::unique_ptr<PrintPanel, void (*)(PrintPanel*)> installed(
        &panel, [](PrintPanel*) { SetPrintPanel(nullptr); });
    tickRow(w, 0);
    ASSERT_EQ(s->checkedCount, 2);
    alerts.answer(2);
    press(w, kProcessW2PrintObj);
    EXPECT_TRUE(said(text(10220, 11)));
    ASSERT_EQ(panel.runs, 1);
    const std::vector<PdfWord> words = PdfWords(panel.path);
    EXPECT_TRUE(FindWord(words, QStringLiteral("987-65-4321")));
    EXPECT_FALSE(FindWord(words, QStringLiteral("123-45-6789"))) << "not reviewed: not printed";
    EXPECT_TRUE(s->rows[0].isPrinted);
    EXPECT_FALSE(s->rows[1].isPrinted);
    EXPECT_EQ(marks(sam), QStringLiteral("03"));
    EXPECT_EQ(marks(robin), QStringLiteral("00"));
    picture(w, "process-w2s-printed.png");

    // Only some employees checked, all reviewed: No prints nothing.
    tickRow(w, 1);
    ASSERT_EQ(s->checkedCount, 1);
    alerts.answer(2);
    press(w, kProcessW2PrintObj);
    EXPECT_TRUE(said(text(10220, 11)));
    EXPECT_EQ(panel.runs, 1);
}

} // namespace
