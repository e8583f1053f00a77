// Customer statements from the program's start-up: a new company with a receivables account, customers,
// jobs, invoices, credit memos and statement charges recorded as their windows record them; the
// selection and aging read back through the statement style, and Customers > Create Statements...
// printed to a PDF by a print panel that answers as a printer would, read with pdftotext. The company
// file is read with sqlite3.

#include "../../support/ProgramCompany.h"

#include "core/AmountText.h"
#include "lists/EdListName.h"
#include "lists/EdListWrite.h"
#include "prefs/Prefs.h"
#include "printing/PrintEngineView.h"
#include "printing/PrintMgr.h"
#include "sales/StatementRun.h"
#include "sales/StatementStyle.h"
#include "sales/ui/StatementsDialog.h"
#include "transactions/TransEdit.h"
#include "transactions/TransRecord.h"
#include "transactions/TransType.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QPushButton>

namespace {

using programtest::turn;

BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return DollarType(uint32_t(m / 100), uint8_t(m % 100), cents >= 0);
}

QString text(const BalType& b) {
    return Money2NSString(b, 0);
}

TEST(StatementAgingTest, DaysBeforeTheBaseFallInTheirPeriods) {
    AgeDates d;
    const DateType base(31, 3, 124);
    InitAgeDates(base, &d);
    const std::pair<int, int> cases[] = {{0, 0},  {-5, 0}, {1, 1},  {30, 1}, {31, 2},
                                         {60, 2}, {61, 3}, {90, 3}, {91, 4}, {400, 4}};
    for (const auto& [days, period] : cases)
        EXPECT_EQ(DateToAgePeriod(DateAdd(base, -days), d), period) << days;
}

TEST(StatementAgingTest, CreditsGoToTheOldestPeriodsFirstAndTheRestToCurrent) {
    struct Case {
        int64_t credits, current, over90, d6190;
        int64_t wantCurrent, wantOver90, want6190;
    };
    const Case cases[] = {
        {-15000, 5000, 10000, 8000, 5000, 0, 3000},
        {-30000, 5000, 10000, 8000, -7000, 0, 0},
        {0, 5000, 10000, 8000, 5000, 10000, 8000},
    };
    for (const Case& c : cases) {
        AgeBals b;
        b.credits = money(c.credits);
        b.period[0] = money(c.current);
        b.period[4] = money(c.over90);
        b.period[3] = money(c.d6190);
        ApplyCredits(&b);
        EXPECT_EQ(text(b.period[0]), text(money(c.wantCurrent))) << c.credits;
        EXPECT_EQ(text(b.period[4]), text(money(c.wantOver90))) << c.credits;
        EXPECT_EQ(text(b.period[3]), text(money(c.want6190))) << c.credits;
        EXPECT_TRUE(IsZero(b.credits));
    }
}

TEST(StatementAgingTest, TextIsCutAtACharacterBoundary) {
    EXPECT_EQ(CutUtf8(QStringLiteral("ab\u00e9cd"), 3), QStringLiteral("ab"));
    EXPECT_EQ(CutUtf8(QStringLiteral("ab\u00e9cd"), 4), QStringLiteral("ab\u00e9"));
    EXPECT_EQ(CutUtf8(QStringLiteral("abc"), 11), QStringLiteral("abc"));
}

class AnsweringPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        if (answer == PrintDisposition::Cancelled)
            return answer;
        if (answer == PrintDisposition::Failed) {
            view.paginate();
            return answer;
        }
        return view.writePdf(path) ? answer : PrintDisposition::Failed;
    }
    QString path;
    PrintDisposition answer = PrintDisposition::SavedPdf;
    int runs = 0;
};

class StatementRunTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        ar = addAccount("Accounts Receivable", 1);
        ASSERT_GT(ar, 0);
        income = addAccount("Design Income", 10);
        panel.path = dir.filePath(QStringLiteral("statements.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        SetPrintPanel(nullptr);
        SetTodayOverride(std::nullopt);
        ProgramCompanyBase::TearDown();
    }
    int16_t addName(const char* name, int16_t parent = 0, const char* zip = "", bool hidden = false) {
        Name n(0);
        n.name = QString::fromUtf8(name);
        n.parent = parent;
        n.subLevel = parent ? 1 : 0;
        n.addr[0] = QString::fromUtf8(name);
        n.addr[1] = QStringLiteral("1 Quay Street");
        n.postalCode[0] = QString::fromLatin1(zip);
        n.SetIsHidden(hidden);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    // A sales form of the view as its window records it: the receivables line and one income line.
    uint32_t record(int16_t view, DateType date, int64_t cents, int16_t name, const char* number = "",
                    DateType due = DateType(), const char* memo = "") {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = view;
        e->oldView = view;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = ar;
        t.targs[0].amount = money(cents);
        t.targs[0].name = name;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[0].memo = QString::fromLatin1(memo);
        t.targs[0].dueDate = due;
        t.targs[0].view = view;
        t.targs[1].accnt = income;
        t.targs[1].amount = money(-cents);
        t.targs[1].name = name;
        t.targs[1].view = view;
        t.numAccntTargs = 1;
        e->changed = true;
        const uint32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0u);
        turn();
        return master;
    }
    StmtEdit settings(DateType from, DateType to) {
        StmtEdit e;
        e.arAccount = ar;
        e.statementDate = to;
        e.from = from;
        e.to = to;
        e.minimum = money(0);
        return e;
    }
    // Each statement produced: customer -> its amount due, and the aging periods.
    struct Made {
        int16_t customer;
        QString due;
        std::array<QString, 5> periods;
        size_t lines;
    };
    std::vector<Made> statements(StmtEdit e) {
        std::vector<Made> out;
        CStatementStyle style;
        if (!style.PreparePrintStatements(e))
            return out;
        StmtPrintInfo info = NewStatementInfo(e);
        int16_t rec = 0;
        for (bool more = style.mCustIter()->First(&rec); more; more = style.mCustIter()->Next(&rec))
            if (PrepareStatement(style, e, info, rec)) {
                Made m{rec, text(info.bals.amountDue), {}, info.newList ? info.newList->size() : 0};
                for (int k = 0; k < 5; ++k)
                    m.periods[size_t(k)] = text(info.bals.period[size_t(k)]);
                out.push_back(m);
            }
        return out;
    }
    QString sql(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), companyFile(), query});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    QString pdfText() const {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    PrintStatementsWindowController* openDialog() {
        EXPECT_TRUE(DoMenuCommand(160, nullptr));
        turn();
        return PrintStatementsWindowController::openWindow();
    }
    int16_t ar = 0, income = 0;
    AnsweringPanel panel;
};

TEST_F(StatementRunTest, AgingCreditsAndJobsOnACompanyFile) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t fitout = addName("Fit-out", cafe);
    const int16_t mill = addName("Old Mill");
    const DateType base(30, 6, 124);
    // Due 30, 31, 90 and 91 days before the base, and on it.
    record(4, DateType(1, 1, 124), 1000, cafe, "1001", DateAdd(base, -30));
    record(4, DateType(1, 1, 124), 2000, cafe, "1002", DateAdd(base, -31));
    record(4, DateType(1, 1, 124), 4000, cafe, "1003", DateAdd(base, -90));
    record(4, DateType(1, 1, 124), 8000, cafe, "1004", DateAdd(base, -91));
    record(4, DateType(10, 6, 124), 16000, fitout, "1005", base);
    // Over 90 = 100, 61-90 = 80; a credit of 150 leaves 61-90 at 30.
    record(4, DateType(1, 1, 124), 10000, mill, "2001", DateAdd(base, -100));
    record(4, DateType(1, 1, 124), 8000, mill, "2002", DateAdd(base, -70));
    record(6, DateType(5, 6, 124), -15000, mill, "C1");

    StmtEdit e = settings(DateType(1, 6, 124), base);
    // Entered backwards: swapped.
    std::swap(e.from, e.to);
    std::vector<Made> made = statements(e);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].customer, cafe);
    EXPECT_EQ(made[0].due, QStringLiteral("310.00"));
    EXPECT_EQ(made[0].periods, (std::array<QString, 5>{QStringLiteral("160.00"), QStringLiteral("10.00"),
                                                       QStringLiteral("20.00"), QStringLiteral("40.00"),
                                                       QStringLiteral("80.00")}));
    EXPECT_EQ(made[0].lines, 1u) << "the job's invoice rolls up into its customer";
    EXPECT_EQ(made[1].customer, mill);
    EXPECT_EQ(made[1].periods[4], QStringLiteral("0.00"));
    EXPECT_EQ(made[1].periods[3], QStringLiteral("30.00"));

    // One statement per job: the job's invoice only on the job's statement.
    e.onePer = 1;
    made = statements(e);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].customer, cafe);
    EXPECT_EQ(made[0].due, QStringLiteral("150.00"));
    EXPECT_EQ(made[1].customer, fitout);
    EXPECT_EQ(made[1].due, QStringLiteral("160.00"));

    // The selection kinds: one customer (with its jobs per job), and a threshold that suppresses.
    e.whoseStatements = 2;
    e.oneCustomer = cafe;
    made = statements(e);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].customer, fitout);
    e.onePer = 0;
    e.whoseStatements = 0;
    e.suppressLessThan = true;
    e.minimum = money(30000);
    made = statements(e);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].customer, cafe);
}

TEST_F(StatementRunTest, InactiveZeroAndThresholdFilters) {
    const int16_t idle = addName("Idle Co", 0, "", true);
    const int16_t owing = addName("Owing Co", 0, "", true);
    const int16_t small = addName("Small Co");
    record(4, DateType(1, 5, 124), 5000, owing, "1", DateType(1, 5, 124));
    record(4, DateType(1, 5, 124), 9999, small, "2", DateType(1, 5, 124));
    StmtEdit e = settings(DateType(1, 5, 124), DateType(31, 5, 124));
    std::vector<Made> made = statements(e);
    ASSERT_EQ(made.size(), 2u) << "the inactive customer owing nothing gets none";
    EXPECT_EQ(made[0].customer, owing);
    EXPECT_EQ(made[1].customer, small);
    e.suppressInactive = true;
    made = statements(e);
    ASSERT_EQ(made.size(), 1u);
    e.suppressLessThan = true;
    e.minimum = money(10000);
    EXPECT_TRUE(statements(e).empty()) << "99.99 is below 100";
    (void)idle;
}

TEST_F(StatementRunTest, ZipOrderKeepsListOrderForEqualCodes) {
    const int16_t b = addName("Bravo", 0, "96001");
    const int16_t a = addName("Alpha", 0, "96001");
    const int16_t c = addName("Charlie", 0, "10001");
    for (int16_t n : {a, b, c})
        record(4, DateType(1, 5, 124), 1000, n, "1", DateType(1, 5, 124));
    StmtEdit e = settings(DateType(1, 5, 124), DateType(31, 5, 124));
    e.byZip = true;
    std::vector<Made> made = statements(e);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].customer, c);
    EXPECT_EQ(made[1].customer, a) << "Alpha comes before Bravo in the list";
    EXPECT_EQ(made[2].customer, b);
}

TEST_F(StatementRunTest, CreateStatementsPrintsEachCustomersBalanceToAPdf) {
    const int16_t cafe = addName("Harbour Cafe");
    const int16_t mill = addName("Old Mill");
    SetTodayOverride(DateType(15, 7, 124));
    record(4, DateType(20, 5, 124), 12000, cafe, "1001", DateType(19, 6, 124));
    record(4, DateType(10, 6, 124), 4550, cafe, "1002", DateType(10, 7, 124), "Second visit");
    record(4, DateType(12, 6, 124), 7725, mill, "1003", DateType(12, 7, 124));
    const uint32_t charge = record(25, DateType(20, 6, 124), 2500, mill, "");
    (void)charge;
    const QString chargeDates =
        QStringLiteral("SELECT ZBILLEDDATE, ZDUEDATE FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 25;");
    const QString before = sql(chargeDates);

    PrintStatementsWindowController* d = openDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->printButton()->isEnabled());
    d->statementDate()->setDate(QDate(2024, 6, 30));
    d->fromDate()->setDate(QDate(2024, 6, 1));
    d->toDate()->setDate(QDate(2024, 6, 30));

    // A cancelled panel prints nothing and leaves the charge's dates.
    panel.answer = PrintDisposition::Cancelled;
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    failShown();
    EXPECT_EQ(sql(chargeDates), before);

    panel.answer = PrintDisposition::SavedPdf;
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    failShown();
    ASSERT_TRUE(QFile::exists(panel.path));
    const QString pdf = pdfText();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Harbour Cafe"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Old Mill")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Balance forward")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("165.50"))) << "the cafe's amount due";
    EXPECT_TRUE(pdf.contains(QStringLiteral("102.25"))) << "the mill's amount due";
    EXPECT_TRUE(pdf.contains(QStringLiteral("INV #1002"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Second visit")));
    EXPECT_NE(sql(chargeDates), before) << "a saved print dates the charge once";
    {
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../../screenshots"));
        QDir().mkpath(folder);
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), panel.path,
                           folder + QStringLiteral("/statement")});
    }
    EXPECT_FALSE(PrintStatementsWindowController::openWindow());
    (void)mill;
}

} // namespace
