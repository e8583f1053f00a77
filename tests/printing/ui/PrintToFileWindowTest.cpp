// File > Print to File… with a report in front: the save panel with its accessory, and the report in the
// file as the kind chosen there.

#include "printing/listprint/TextFilePrinters.h"
#include "printing/ui/SaveReportPanel.h"
#include "reports/ui/ReportWindowFixture.h"

#include "app/ui/SavePanel.h"
#include "printing/engine/PrintMgr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Runs the Print to File command on an open report and checks the file it leaves behind.
// printToFile installs an observer on the save panel, sends the command, and lets the test's
// function fill in the accessory and accept or reject the panel. After that the tests read the
// written file, the collected alerts and gPrintMgr's destination. The delimited kinds are also
// passed through Gnumeric's converter, so they are judged by how a spreadsheet reads them.
class PrintToFileWindowTest : public ReportWindowTest {
protected:
    void TearDown() override {
        // The observer is static state shared by all save panels, so it is cleared here to keep a
        // later test's panel from calling this test's function.
        TFSavePanelHelper::setRunObserver(nullptr);
        ReportWindowTest::TearDown();
    }
    // Runs File > Print to File… on the front report, answering the panel with the function.
    void printToFile(const std::function<void(QFileDialog&, SaveReportAccessory&)>& answer) {
        bool ran = false;
        // The observer must be in place before the command is sent, since the panel is answered
        // while the command runs.
        TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
            // Set before the accessory is looked up, so that a missing accessory is not also
            // reported as a panel that never came up.
            ran = true;
            auto* accessory = panel.findChild<SaveReportAccessory*>(QStringLiteral("SaveReport"));
            ASSERT_TRUE(accessory);
            answer(panel, *accessory);
        });
        EXPECT_TRUE(DoMenuCommand(853, nullptr));
        turn();
        EXPECT_TRUE(ran) << "the save panel came up";
    }
    // Splits the path, because the panel takes the folder and the file name separately. The
    // assertion leaves this helper alone; the caller goes on.
    static void name(QFileDialog& panel, const QString& path) {
        auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        panel.setDirectory(QFileInfo(path).absolutePath());
        field->setText(QFileInfo(path).fileName());
    }
    QTemporaryDir out;
};

TEST_F(PrintToFileWindowTest, TheProfitAndLossPrintsAsAPagePictureOfTheChosenSize) {
    ASSERT_TRUE(open(172));
    EXPECT_EQ(validate(853), 1);
    const QString path = out.filePath(QStringLiteral("profit"));
    printToFile([&](QFileDialog& panel, SaveReportAccessory& accessory) {
        auto* kind = accessory.findChild<QComboBox*>(QStringLiteral("textDelimitersChoice"));
        auto* spaces = accessory.findChild<QWidget*>(QStringLiteral("spacesDetail"));
        auto* lines = accessory.findChild<QSpinBox*>(QStringLiteral("linesPerPage"));
        auto* columns = accessory.findChild<QSpinBox*>(QStringLiteral("columnsPerLine"));
        auto* from = accessory.findChild<QSpinBox*>(QStringLiteral("fromPage"));
        auto* to = accessory.findChild<QSpinBox*>(QStringLiteral("toPage"));
        auto* all = accessory.findChild<QRadioButton*>(QStringLiteral("allPages"));
        ASSERT_TRUE(kind && spaces && lines && columns && from && to && all);
        EXPECT_EQ(kind->currentIndex(), 0);
        // isVisibleTo tells whether the widget would show if the accessory did, so the answer does
        // not depend on the panel being on screen yet.
        EXPECT_FALSE(spaces->isVisibleTo(&accessory)) << "page size only for text";
        EXPECT_EQ(std::tuple(columns->value(), from->value(), to->value(), all->isChecked()),
                  std::tuple(120, 1, 1, true));
        // The range keeps its ends in order and is chosen by setting them.
        from->setValue(3);
        // Raising the start from 1 to 3 pulls the end up from 1 to 3; lowering the end to 2 below
        // then pulls the start down to 2.
        EXPECT_EQ(to->value(), 3);
        EXPECT_FALSE(all->isChecked());
        to->setValue(2);
        EXPECT_EQ(from->value(), 2);
        // The range now stands at 2 to 2, so all pages are chosen again before printing; the
        // output is expected to be a single page.
        all->setChecked(true);
        // Index 2 is the kind laid out with spaces, the one that has a page size; 0 and 1 are the
        // tab and comma kinds used in the next test.
        kind->setCurrentIndex(2);
        EXPECT_TRUE(spaces->isVisibleTo(&accessory));
        lines->setValue(60);
        name(panel, path);
        panel.resize(760, 520);
        testsupport::SaveScreenshot(&panel, {}, screenshotPath("print_to_file_panel.png"), true);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own accept still runs.
        static_cast<QDialog&>(panel).accept();
    });
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    for (const char* expected : {"Rent", "800.00", "Supplies", "45.99", "1,434.56"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << written.toStdString();
    EXPECT_FALSE(written.contains(QLatin1Char('\r')));
    // Three line ends close the page; splitting at them leaves three empty entries at the end,
    // which the row limit below allows for: 60 + 3 = 63.
    EXPECT_TRUE(written.endsWith(QStringLiteral("\n\n\n")));
    // Each row is a line of spaces and text no wider than the page.
    const QStringList rows = written.split(QLatin1Char('\n'));
    const QString rent = *std::find_if(rows.begin(), rows.end(),
                                       [](const QString& r) { return r.contains(QStringLiteral("Rent")); });
    EXPECT_TRUE(rent.startsWith(QLatin1Char(' '))) << rent.toStdString();
    EXPECT_TRUE(rent.contains(QStringLiteral("800.00")));
    // The column count was left at its initial 120, which is therefore the widest a row may be.
    for (const QString& r : rows)
        EXPECT_LE(r.size(), 120) << r.toStdString();
    EXPECT_LE(rows.size(), 63) << "one page of 60 lines and its three line ends";
    // The destination reads 0 once the job is over, so the choice of a file does not carry over to
    // later printing.
    EXPECT_EQ(gPrintMgr->printDestination, 0);
}

// Account names that begin like a formula reach the delimited files as literal text: Gnumeric reads them
// back as the names, not as what they compute; the amounts stay numbers.
TEST_F(PrintToFileWindowTest, DelimitedFilesKeepFormulaLikeNamesAsText) {
    // Amounts are given in hundredths, so 1000 comes back as 10 and 2000 as 20. Had the names been
    // computed, they would read 2 and 9 instead.
    record(3, account("=1+1", 12), 1000);
    record(3, account("@SUM(9)", 12), 2000);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "tab-delimited" : "comma-separated");
        // The report is opened anew for each kind, so that it is the front report when the command
        // is sent.
        ASSERT_TRUE(open(172));
        const QString path =
            out.filePath(kind == 0 ? QStringLiteral("profit.tsv") : QStringLiteral("profit.csv"));
        printToFile([&](QFileDialog& panel, SaveReportAccessory& accessory) {
            auto* choice = accessory.findChild<QComboBox*>(QStringLiteral("textDelimitersChoice"));
            ASSERT_TRUE(choice);
            choice->setCurrentIndex(kind);
            name(panel, path);
            static_cast<QDialog&>(panel).accept();
        });
        EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();
        const QString read = out.filePath(QStringLiteral("read-%1.csv").arg(kind));
        QProcess gnumeric;
        // The importer is named outright, so both files go through the same reader whatever their
        // extension; the output is comma-separated, as its name ends in .csv.
        gnumeric.start(QStringLiteral("ssconvert"),
                       {QStringLiteral("-I"), QStringLiteral("Gnumeric_stf:stf_csvtab"), path, read});
        // Allows two minutes, and also fails here when the converter could not be started.
        ASSERT_TRUE(gnumeric.waitForFinished(120000));
        ASSERT_EQ(gnumeric.exitCode(), 0) << gnumeric.readAllStandardError().toStdString();
        QFile file(read);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Finds the first row with the name at its start, leading blanks aside, or right after a
        // comma. A name that is not found gives an empty string, so the amount checks below fail
        // instead of passing unnoticed.
        const auto rowOf = [&](const char* start) {
            for (const QString& r : rows)
                if (r.trimmed().startsWith(QLatin1String(start)) ||
                    r.contains(QLatin1String(",") + QLatin1String(start)))
                    return r;
            return QString();
        };
        EXPECT_TRUE(rowOf("=1+1").contains(QLatin1String("10")))
            << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(rowOf("@SUM(9)").contains(QLatin1String("20")))
            << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(rowOf("Rent").contains(QLatin1String("800")))
            << rows.join(QLatin1Char('\n')).toStdString();
        // A name must not be kept as text by an apostrophe that then shows up as part of the cell,
        // whether at the start of a row or after a comma.
        for (const QString& r : rows)
            EXPECT_FALSE(r.startsWith(QLatin1Char('\'')) || r.contains(QLatin1String(",'")))
                << r.toStdString();
    }
}

TEST_F(PrintToFileWindowTest, AReservedNameIsRefusedInThePanelAndCancellingWritesNothing) {
    ASSERT_TRUE(open(172));
    const QString path = out.filePath(QStringLiteral("books.tf2012"));
    printToFile([&](QFileDialog& panel, SaveReportAccessory&) {
        name(panel, path);
        static_cast<QDialog&>(panel).accept();
        // A refused accept leaves the panel open, which is why the function has to reject it to
        // end the command.
        EXPECT_TRUE(panel.isVisible()) << "the panel stays up";
        panel.reject();
    });
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_FALSE(alerts.shown.isEmpty());
    // The alert's text is compared with the string resource, so rewording the resource does not
    // break the test.
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(42, 1202));
    EXPECT_EQ(gPrintMgr->printDestination, 0);
}

} // namespace
