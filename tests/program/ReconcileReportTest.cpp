// Banking > Reconcile as a user works it on a new company: January's statement typed with its service
// charge, every line marked but two checks the bank has not seen, Reconcile Now, and the report printed
// to a PDF and read back; then the stored report again through Last Report. The report lists the cleared
// lines under Cleared, the checks left out as uncleared (dated up to the statement) or new (after it),
// and ends at the register's balance; the printing logs no missing printer form.

#include "ProgramWalk.h"
#include "UserBooks.h"

#include "controls/FOList.h"
#include "controls/FOTxl.h"
#include "core/base/DebugLog.h"
#include "printing/engine/PrintEngineView.h"
#include "registers/ReconForm.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

using namespace usertest;

// The print panel answered with "Save as PDF": a list job writes its pages into the file.
class PdfChoice : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    }
    PrintPanelChoice chooseDevice(PrintEngineView&, QObject*) override {
        ++runs;
        PrintPanelChoice choice;
        choice.disposition = PrintDisposition::SavedPdf;
        choice.pdfPath = path;
        return choice;
    }
    QString path;
    int runs = 0;
};

struct ReportCase {
    const char* name;
    int16_t choice; // the prompt's radio button
    bool detail;
    int typedDay; // the January day typed over the proposed report date; 0: the one proposed
};

class ReconcileReportTest : public UserBooks, public ::testing::WithParamInterface<ReportCase> {
protected:
    // Today is 3 January 2027 wherever the test runs; the statement is January's.
    ReconcileReportTest() { clockStart = QDateTime(QDate(2027, 1, 3), QTime(12, 0)); }
    void SetUp() override {
        UserBooks::SetUp();
        if (HasFatalFailure())
            return;
        charges = addAccount("Bank Service Charges", 12);
        ASSERT_GT(charges, 0);
        for (const auto& [day, cents] : std::vector<std::pair<int, int64_t>>{{5, 800000}, {20, 283000}})
            ASSERT_GT(put(2, day, income, cents), 0);
        for (const auto& [day, cents] : std::vector<std::pair<int, int64_t>>{{6, -120000},
                                                                             {8, -84550},
                                                                             {12, -210000},
                                                                             {15, -61280},
                                                                             {19, -145000},
                                                                             {22, -39900},
                                                                             {27, -42000}})
            ASSERT_GT(put(3, day, expense, cents), 0);
        // A paycheck the bank has not cashed yet, and a check written after the statement.
        ASSERT_GT(put(3, 29, expense, -68463), 0);
        ASSERT_GT(put(3, 33, expense, -25000), 0);
        // The program's log of its own, read after the prints.
        DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
        pdf.path = dir.filePath(QStringLiteral("reconciliation.pdf"));
        programs = InstalledPrintPanel();
        SetPrintPanel(&pdf);
    }
    void TearDown() override {
        SetPrintPanel(programs);
        UserBooks::TearDown();
        DebugSetLogsFolder(QString());
    }
    QString logged() const {
        QFile log(dir.filePath(QStringLiteral("Logs/Tallyfold.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    static DateType january(int day) {
        return day > 31 ? DateType(int16_t(day - 31), 2, 127) : DateType(int16_t(day), 1, 127);
    }
    // A two-line transaction on the bank dated in January (a day past 31 falls in February).
    int32_t put(int16_t view, int day, int16_t other, int64_t cents) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        const int32_t master =
            c ? CreateSimpleTrans(*c, view, january(day), bank, other, money(cents), 0, QString(), 0, 0) : 0;
        turn();
        return master;
    }
    static QLineEdit* editOf(FormWinType* form, int16_t id) { return walk::lineOf(walk::viewOf(form, id)); }
    static void typeInto(FormWinType* form, int16_t id, const QString& text) {
        QLineEdit* edit = editOf(form, id);
        ASSERT_TRUE(edit) << id;
        FormWinSelectObj(form, id, kFocusTypeMove);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        turn();
    }
    // Unmarks the payment of the amount by Space on its row, as the user would.
    void unmark(FormWinType* form, int64_t cents) {
        const ReconData& data = *ReconDataOf(form);
        int32_t row = -1;
        for (uint32_t i = 0; data.creditList && i < data.creditList->count; ++i)
            if (BalCompare(data.creditList->item(i).amount(), money(cents)) == 0)
                row = int32_t(i);
        ASSERT_GE(row, 0) << cents;
        auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, kReconCreditListObj));
        ASSERT_TRUE(list && list->listObj());
        FormWinSelectObj(form, list->objID(), kFocusTypeMove);
        ListSelectItem(*list->listObj(), row);
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            focused = walk::viewOf(form, list->objID());
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_Space);
        turn();
        ASSERT_TRUE(programtest::waitUntil(
            [&] { return !FOTxlGetCheck(ReconListTxl(form, ReconSide::Credits), row); }));
    }
    // The printed PDF as text, each line's runs of spaces made one.
    QStringList printed() const {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf.path, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n'))
            if (const QString simple = line.simplified(); !simple.isEmpty())
                lines << simple;
        return lines;
    }
    void shoot(FormWinType* form, const QString& name) {
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        EXPECT_TRUE(testsupport::SaveScreenshot(window, {}, folder + QLatin1Char('/') + name + ".png", true));
    }
    // The lines the summary page prints, in order, for the report dated 31 January (the statement's day)
    // or 3 January (today, before the cleared lines): the cleared lines stay under Cleared either way.
    static QStringList summaryLines(int day) {
        const QString asOf = DateToNSString(january(day));
        if (day == 3)
            return {QStringLiteral("Cleared Checks and Payments 8 items -7,042.30"),
                    QStringLiteral("Cleared Deposits and Other Credits 2 items 10,830.00"),
                    QStringLiteral("Cleared Balance 3,787.70"),
                    QStringLiteral("Uncleared Checks and Payments 0 items 0.00"),
                    QStringLiteral("Register Balance as of %1 3,787.70").arg(asOf),
                    QStringLiteral("New Checks and Payments 2 items -934.63"),
                    QStringLiteral("New Deposits and Other Credits 0 items 0.00"),
                    QStringLiteral("Ending Balance 2,853.07")};
        return {QStringLiteral("Checking Reconciliation Report, as of %1").arg(asOf),
                QStringLiteral("Cleared Transactions"),
                QStringLiteral("Opening Balance 0.00"),
                QStringLiteral("Cleared Checks and Payments 8 items -7,042.30"),
                QStringLiteral("Cleared Deposits and Other Credits 2 items 10,830.00"),
                QStringLiteral("Cleared Balance 3,787.70"),
                QStringLiteral("Uncleared Transactions"),
                QStringLiteral("Uncleared Checks and Payments 1 items -684.63"),
                QStringLiteral("Uncleared Deposits and Other Credits 0 items 0.00"),
                QStringLiteral("New Transactions"),
                QStringLiteral("Register Balance as of %1 3,103.07").arg(asOf),
                QStringLiteral("New Checks and Payments 1 items -250.00"),
                QStringLiteral("New Deposits and Other Credits 0 items 0.00"),
                QStringLiteral("Ending Balance 2,853.07")};
    }
    // Some rows of the detail pages and the totals of their sections.
    static QStringList detailLines() {
        const QString asOf = DateToNSString(january(31));
        const auto row = [](int day, const char* memo, const char* mark, const char* amount) {
            return QStringLiteral("%1 %2Checking %3%4")
                .arg(DateToNSString(january(day)), QString::fromLatin1(memo), QString::fromLatin1(mark),
                     QString::fromLatin1(amount));
        };
        return {QStringLiteral("Cleared Transactions:"),
                row(6, "", "X ", "-1,200.00"),
                row(31, "Service Charge ", "X ", "-15.00"),
                QStringLiteral("Total Cleared Checks and Payments 8 items -7,042.30"),
                row(5, "", "X ", "8,000.00"),
                QStringLiteral("Total Cleared Deposits and Other Credits 2 items 10,830.00"),
                QStringLiteral("Total Cleared Transactions 10 items 3,787.70"),
                QStringLiteral("Uncleared Transactions as of %1:").arg(asOf),
                row(29, "", "", "-684.63"),
                QStringLiteral("Total Uncleared Checks and Payments 1 items -684.63"),
                QStringLiteral("Total Uncleared Transactions as of %1 1 items -684.63").arg(asOf),
                QStringLiteral("New Transactions:"),
                row(33, "", "", "-250.00"),
                QStringLiteral("Total New Checks and Payments 1 items -250.00"),
                QStringLiteral("Total New Transactions 1 items -250.00")};
    }
    // Each wanted line is printed, in the order given.
    static void expectInOrder(const QStringList& printed, const QStringList& wanted, const char* what) {
        qsizetype at = 0;
        for (const QString& line : wanted) {
            const qsizetype found = printed.indexOf(line, at);
            EXPECT_GE(found, 0) << what << ": \"" << line.toStdString() << "\" not after line " << at << "\n"
                                << printed.join(u'\n').toStdString();
            if (found >= 0)
                at = found + 1;
        }
    }

    int16_t charges = 0;
    PdfChoice pdf;
    PrintPanel* programs = nullptr;
};

TEST_P(ReconcileReportTest, TheReportFollowsTheReconciliation) {
    const ReportCase& report = GetParam();
    QAction* reconcile = walk::menuAction(main(), QStringLiteral("command141"));
    ASSERT_TRUE(reconcile);
    reconcile->trigger();
    turn();
    FormWinType* form = ReconFindWindow();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(typeInto(form, kReconAccntObj, QStringLiteral("Checking")));
    ASSERT_EQ(ReconDataOf(form)->accnt, bank);
    ASSERT_NO_FATAL_FAILURE(typeInto(form, kReconEndBalObj, QStringLiteral("3,787.70")));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, kReconSChargeObj, QStringLiteral("15.00")));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, kReconSCDateObj, DateToNSString(january(31))));
    ASSERT_NO_FATAL_FAILURE(typeInto(form, kReconSCAccntObj, QStringLiteral("Bank Service Charges")));
    click(form, kReconMarkAllBtn);
    turn();
    ASSERT_NO_FATAL_FAILURE(unmark(form, -68463));
    ASSERT_NO_FATAL_FAILURE(unmark(form, -25000));
    ASSERT_TRUE(programtest::waitUntil([&] { return IsZero(ReconDataOf(form)->difference); }))
        << editOf(form, kReconDifferenceObj)->text().toStdString();
    shoot(form, QStringLiteral("reconcile-january-marked"));

    QString proposed;
    const bool prompted = withModalForm([&] { click(form, kReconNowBtn); },
                                        [&](FormWinType* prompt) {
                                            shoot(prompt, QStringLiteral("reconcile-report-prompt"));
                                            if (QLineEdit* date = editOf(prompt, 8909))
                                                proposed = date->text();
                                            click(prompt, report.choice);
                                            if (report.typedDay != 0)
                                                type(prompt, 8909, DateToNSString(january(report.typedDay)));
                                            click(prompt, kReconNowBtn);
                                        });
    ASSERT_TRUE(prompted);
    EXPECT_EQ(proposed, DateToNSString(january(31))) << "the statement's date, not today's";
    ASSERT_TRUE(programtest::waitUntil([&] { return pdf.runs == 1 && !ReconFindWindow(); }));
    const QStringList first = printed();
    const int day = report.typedDay != 0 ? report.typedDay : 31;
    expectInOrder(first, summaryLines(day), report.name);
    if (report.detail)
        expectInOrder(first, detailLines(), report.name);

    // The paycheck of the walk, written after the reconciliation; the stored report is the reconciliation's.
    ASSERT_GT(put(3, 29, expense, -10000), 0);
    reconcile->trigger();
    turn();
    form = ReconFindWindow();
    ASSERT_TRUE(form);
    if (ReconDataOf(form)->accnt != bank) {
        ASSERT_NO_FATAL_FAILURE(typeInto(form, kReconAccntObj, QStringLiteral("Checking")));
    }
    click(form, kReconLastRptBtn);
    ASSERT_TRUE(programtest::waitUntil([&] { return pdf.runs == 2; }));
    const QStringList last = printed();
    expectInOrder(last, summaryLines(day), "last report");
    expectInOrder(last,
                  day == 31 ? detailLines()
                            : QStringList{QStringLiteral("Total Cleared Transactions 10 items 3,787.70"),
                                          QStringLiteral("Total Uncleared Transactions as of %1 0 items 0.00")
                                              .arg(DateToNSString(january(day))),
                                          QStringLiteral("Total New Transactions 2 items -934.63")},
                  "last report");
    click(form, kReconLeaveBtn);
    turn();
    // The report draws its own lines: no printer form is looked up for it.
    EXPECT_FALSE(logged().contains(QStringLiteral("no form for document"))) << logged().toStdString();
    failShown();
}

INSTANTIATE_TEST_SUITE_P(Reports, ReconcileReportTest,
                         ::testing::Values(ReportCase{"summary", kReconRptSummary, false, 0},
                                           ReportCase{"detail", kReconRptDetail, true, 0},
                                           ReportCase{"summaryDatedToday", kReconRptSummary, false, 3}),
                         [](const ::testing::TestParamInfo<ReportCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
