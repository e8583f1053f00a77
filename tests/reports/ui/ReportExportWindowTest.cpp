// A report sent to a spreadsheet as a user does it: the program's start-up, a company with a few
// transactions, the profit and loss from the Reports menu, the window's Export button, then the file the
// desktop was asked to open, read back (the workbook with unzip and an XML reader, the SYLK file by its
// records).

#include "ExportBooks.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/SavePanel.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/Keychain.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "kit/CompanyWindowArea.h"
#include "records/SpecialAccounts.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportDef.h"
#include "reports/output/SpreadsheetExport.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

using exporttest::readSheet;
using exporttest::SheetCell;
using exporttest::turn;
using exporttest::unzipPart;

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

class ReportExportWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        // The private temporary folder of the run lies inside the test's own folder.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        SetDocumentOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return openerAnswer;
        });
        showMain(1100, 760);
        makeBooks();
    }
    void TearDown() override {
        SetDocumentOpener(nullptr);
        UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(kExportReportAsKey));
        ProgramCompanyBase::TearDown();
        qputenv("TMPDIR", savedTmp);
    }
    void record(int16_t view, int16_t other, int64_t cents) {
        exporttest::RecordBankTransaction(view, checking, other, cents);
    }
    void makeBooks() {
        checking = addAccount("Checking", 0);
        const int16_t sales = addAccount("Sales; misc", 10);
        const int16_t rent = addAccount("Rent", 12);
        FindSpecialAccnt(TFCompanyFileDoc::currentCompanyDoc()->connection(), 8, true);
        record(2, sales, 123456);
        record(2, sales, 20000);
        record(3, rent, 80000);
    }
    TFWindowRef openProfitAndLoss() {
        EXPECT_TRUE(DoMenuCommand(172, nullptr));
        turn();
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
                return w;
        return nullptr;
    }
    void clickExport(TFWindowRef window) {
        auto* button =
            qobject_cast<QWidget*>(window)->findChild<QToolButton*>(QStringLiteral("exportButton"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    QString privateFolder() const { return dir.filePath(QStringLiteral("tallyfold-%1").arg(::getuid())); }

    QByteArray savedTmp;
    QStringList opened;
    bool openerAnswer = true;
    int16_t checking = 0;
};

TEST_F(ReportExportWindowTest, ExportWritesAWorkbookWithTheFiguresAndTotalsAsFormulas) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_TRUE(window);
    const QString title = qobject_cast<QWidget*>(window)->windowTitle();
    clickExport(window);
    ASSERT_EQ(opened.size(), 1) << alerts.shown.value(0).informativeText.toStdString();
    const QString file = opened[0];
    EXPECT_EQ(QFileInfo(file).absolutePath(), privateFolder());
    EXPECT_EQ(QFileInfo(file).fileName(),
              ExportFileBaseName(title, QStringLiteral("xlsx")) + QStringLiteral(".xlsx"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();

    // A sound archive of well-formed parts.
    QProcess test;
    test.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), file});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/styles.xml",
          "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "docProps/core.xml", "docProps/app.xml"}) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
        ASSERT_TRUE(lint.waitForStarted());
        // unzip reads brackets as a pattern
        lint.write(unzipPart(file, QString::fromLatin1(part).replace("[", "\\[").replace("]", "\\]")));
        lint.closeWriteChannel();
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << part << lint.readAllStandardError().toStdString();
    }

    // The twelve section fonts, the report's two number formats and the column widths.
    const QByteArray styles = unzipPart(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<fonts count=\"12\">")) << styles.toStdString();
    EXPECT_TRUE(styles.contains("numFmtId=\"164\"") && styles.contains("numFmtId=\"165\""));
    EXPECT_TRUE(unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")).contains("<cols><col min=\"1\""));
    const std::map<QString, SheetCell> cells = readSheet(file);
    // The account's text comes back whole, its figure as a number; the total is a formula with its value.
    bool salesFound = false, netIncome = false, formulaFound = false;
    for (const auto& [ref, c] : cells) {
        salesFound |= c.value == QLatin1String("Sales; misc");
        netIncome |= c.value.contains(QLatin1String("Net Income"));
        if (!c.formula.isEmpty()) {
            formulaFound = true;
            EXPECT_FALSE(c.value.isEmpty()) << ref.toStdString();
        }
    }
    EXPECT_TRUE(salesFound);
    EXPECT_TRUE(netIncome);
    EXPECT_TRUE(formulaFound);
    bool salesFigure = false, netFigure = false;
    for (const auto& [ref, c] : cells) {
        salesFigure |= !c.shared && c.value == QLatin1String("1434.56");
        // Net income: income less expense, over the two total cells.
        if (!c.shared && c.value == QLatin1String("634.56")) {
            netFigure = true;
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^ROUND\\(D\\d+-D\\d+,5\\)$")).match(c.formula).hasMatch())
                << c.formula.toStdString();
        }
    }
    EXPECT_TRUE(salesFigure);
    EXPECT_TRUE(netFigure);

    // A second export takes the next name; the first file stays.
    clickExport(window);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[1]).fileName(),
              ExportFileBaseName(title, QStringLiteral("xlsx")) + QStringLiteral("1.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(file));

    qobject_cast<QWidget*>(window)->repaint();
    turn();
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("report_export_window.png"), true);
}

// A transaction report's total lines go out as formulas over the lines above them: the checking account's
// total of its three lines (the deposits less the rent) is a sum with its value.
TEST_F(ReportExportWindowTest, ATransactionReportsTotalsAreFormulasOverItsLines) {
    int32_t command = 0;
    for (int32_t c = 1; c < 2000 && !command; ++c)
        if (ReportForMenuCommand(c) == 19) // Transaction Detail by Account
            command = c;
    ASSERT_GT(command, 0);
    ASSERT_TRUE(DoMenuCommand(command, nullptr));
    turn();
    TFWindowRef window = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            window = w;
    ASSERT_TRUE(window);
    clickExport(window);
    ASSERT_EQ(opened.size(), 1) << alerts.shown.value(0).informativeText.toStdString();
    // The account's total sums its lines; each line's balance runs on from the row above.
    bool checkingTotal = false, runningBalance = false;
    for (const auto& [ref, c] : readSheet(opened[0])) {
        checkingTotal |= !c.shared && c.value == QLatin1String("634.56") &&
                         QRegularExpression(QStringLiteral("^ROUND\\(SUM\\(K\\d+:K\\d+\\),5\\)$"))
                             .match(c.formula)
                             .hasMatch();
        runningBalance |=
            !c.shared && c.value == QLatin1String("1434.56") &&
            QRegularExpression(QStringLiteral("^ROUND\\(L\\d+\\+K\\d+,5\\)$")).match(c.formula).hasMatch();
    }
    EXPECT_TRUE(checkingTotal);
    EXPECT_TRUE(runningBalance);
}

// With no program to open workbooks the user hears so plainly and may save the workbook where they choose.
TEST_F(ReportExportWindowTest, WithNoSpreadsheetProgramTheWorkbookIsOfferedForSaving) {
    openerAnswer = false;
    TFWindowRef window = openProfitAndLoss();
    ASSERT_TRUE(window);
    QTemporaryDir out;
    const QString chosen = out.filePath(QStringLiteral("profit.xlsx"));
    bool asked = false;
    TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
        asked = true;
        auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        panel.setDirectory(out.path());
        field->setText(QFileInfo(chosen).fileName());
        auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
        box->button(QDialogButtonBox::Save)->click();
    });
    alerts.answer(1); // Save...
    clickExport(window);
    turn();
    TFSavePanelHelper::setRunObserver({});
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("No program on this computer opens workbooks."));
    EXPECT_TRUE(asked) << "the save panel came up";
    ASSERT_TRUE(QFileInfo::exists(chosen));
    QProcess test;
    test.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), chosen});
    ASSERT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0);
}

// The workbook's save panel opens in the documents folder (not the folder the program was started from),
// and the next time in the folder the last workbook was saved to.
TEST_F(ReportExportWindowTest, TheWorkbooksSavePanelOpensInDocumentsThenInTheLastFolder) {
    openerAnswer = false;
    TFWindowRef window = openProfitAndLoss();
    ASSERT_TRUE(window);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    QTemporaryDir out;
    QStringList shown;
    TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
        shown << QDir(panel.directory()).canonicalPath();
        if (shown.size() > 1) {
            panel.reject();
            return;
        }
        panel.setDirectory(out.path());
        auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(QStringLiteral("profit.xlsx"));
        auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
        box->button(QDialogButtonBox::Save)->click();
    });
    for (int round = 0; round < 2; ++round) {
        alerts.answer(1); // Save...
        clickExport(window);
        turn();
    }
    TFSavePanelHelper::setRunObserver({});
    alerts.shown.clear();
    EXPECT_EQ(shown, (QStringList{QDir(first).canonicalPath(), QDir(out.path()).canonicalPath()}));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("profit.xlsx"))));
}

TEST_F(ReportExportWindowTest, WithExportReportAsOneTheReportOpensAsACompleteSylkFile) {
    UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kExportReportAsKey), 1);
    TFWindowRef window = openProfitAndLoss();
    ASSERT_TRUE(window);
    openerAnswer = false; // no spreadsheet program: the user is told, the file is complete anyway
    clickExport(window);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QLatin1String(".slk")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QLatin1String("10.1.0")) ||
                alerts.shown[0].informativeText.contains(QLatin1String("10.1.0")));
    alerts.shown.clear();

    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList records = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(records.size(), 40);
    EXPECT_EQ(records.first(), QLatin1String("ID;PTallyfold;N;E"));
    EXPECT_EQ(records.last(), QLatin1String("E"));
    EXPECT_EQ(records.filter(QRegularExpression(QStringLiteral("^P;P"))).size(), 37);
    EXPECT_TRUE(records.contains(QStringLiteral("C;K\"Sales;; misc\"")));
    EXPECT_FALSE(records.filter(QRegularExpression(QStringLiteral("^C;Y\\d+;X\\d+;K1434\\.56$"))).isEmpty());
    // Net income: its value and its formula over the cells above it.
    EXPECT_FALSE(
        records.filter(QRegularExpression(QStringLiteral("^C;Y\\d+;X\\d+;K634\\.56;EROUND\\(.*,5\\)$")))
            .isEmpty());
}

TEST_F(ReportExportWindowTest, TheExportNeverWritesOverAFileOfTheSameName) {
    TFWindowRef window = openProfitAndLoss();
    ASSERT_TRUE(window);
    const QString base =
        ExportFileBaseName(qobject_cast<QWidget*>(window)->windowTitle(), QStringLiteral("xlsx"));
    QDir().mkpath(privateFolder());
    for (int i = 0; i < 300; ++i) {
        QFile taken(QDir(privateFolder()).filePath(base + (i ? QString::number(i) : QString()) + ".xlsx"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
    }
    clickExport(window);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(alerts.shown.size(), 1);
    QFile last(QDir(privateFolder()).filePath(base + "299.xlsx"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), QByteArray("mine"));
}

} // namespace
