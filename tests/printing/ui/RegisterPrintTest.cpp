// A bank register printed as a user prints it: Lists > Chart of Accounts, a double click on the account,
// File > Print…, the print panel with the register's dates and split-line choice answered by saving a
// PDF; the PDF's lines read back with pdftotext.

#include "app/MenuCommands.h"
#include "app/TFCompanyFileDoc.h"
#include "centers/ui/ChartOfAccountsWindow.h"
#include "forms/FormWin.h"
#include "printing/PrintEngineView.h"
#include "printing/PrintMgr.h"
#include "printing/RegisterAccessory.h"
#include "registers/RegWindows.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/TestPaths.h"
#include "transactions/TransRecord.h"
#include "transactions/TransType.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

BalType Money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// Answers the panel with "Print to File (PDF)" at the path.
class SavingPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView&, QObject*) override { return PrintDisposition::Cancelled; }
    PrintPanelChoice chooseDevice(PrintEngineView& view, QObject*) override {
        ++runs;
        title = view.printJobTitle();
        mode = view.mode();
        if (RegisterPrintRange* range = PendingRegisterPrint()) {
            RegisterAccessoryModel options(*range);
            summary = options.localizedSummaryItems();
            options.setPrintTransDetails(details);
        }
        PrintPanelChoice choice;
        choice.disposition = PrintDisposition::SavedPdf;
        choice.pdfPath = path;
        return choice;
    }
    QString path;
    QString title;
    int runs = 0;
    int32_t mode = 0;
    bool details = false;
    std::vector<std::pair<QString, QString>> summary;
};

class RegisterPrintTest : public programtest::ProgramCompany {
protected:
    void record(int16_t checking, int16_t other, int64_t cents, const char* number) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        t.date = DateType(2, 12, 126);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = Money(-cents);
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[1].accnt = other;
        t.targs[1].amount = Money(cents);
        t.numAccntTargs = 1;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*c, *e, false), 0);
        programtest::turn();
    }
};

TEST_F(RegisterPrintTest, FilePrintInABankRegisterSavesItsLinesAsAPdf) {
    const int16_t checking = addAccount("Checking", 0);
    const int16_t rent = addAccount("Rent", 12);
    ASSERT_GT(checking, 0);
    record(checking, rent, 80000, "5001");
    record(checking, rent, 12345, "5002");

    // Lists > Chart of Accounts, a double click on Checking.
    ASSERT_TRUE(DoMenuCommand(122, nullptr));
    programtest::turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            chart = found;
    ASSERT_TRUE(chart);
    centers::ObjectFilterProxy* node = chart->nodeForAccount(checking);
    ASSERT_TRUE(node);
    QTreeView* view = chart->outline();
    const QModelIndex index = chart->model()->indexForNode(node, 0);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    programtest::turn();
    FormWinType* reg = RegFindWindow(false, checking);
    ASSERT_TRUE(reg);
    auto* regWindow = qobject_cast<QWidget*>(FormWinGetWindow(reg));
    ASSERT_TRUE(regWindow);
    regWindow->activateWindow();
    programtest::turn();

    SavingPanel panel;
    // Kept in the build folder, with a picture of its first page, to be looked at.
    panel.path = testsupport::BesideTest(QStringLiteral("register.pdf"));
    QFile::remove(panel.path);
    PrintPanel* programs = InstalledPrintPanel();
    SetPrintPanel(&panel);
    QAction* item = main().findChild<QAction*>(QStringLiteral("printTF:"));
    ASSERT_TRUE(item);
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_TRUE(menu);
    menu->popup(QPoint(10, 10));
    programtest::turn();
    EXPECT_TRUE(item->isEnabled());
    menu->hide();
    programtest::turn();
    // The panel asks the dates and the split lines: with details off, none print and the choice stays.
    SetPrintPreference(kRegisterDetailsPreference, true);
    item->trigger();
    programtest::turn();
    SetPrintPanel(programs);
    ASSERT_EQ(panel.runs, 1);
    EXPECT_EQ(panel.mode, 6);
    ASSERT_EQ(panel.summary.size(), 3u);
    EXPECT_EQ(panel.summary[2].second, QStringLiteral("On"));
    EXPECT_FALSE(PrintPreference(kRegisterDetailsPreference));
    failShown();
    EXPECT_EQ(gPrintMgr->printView, nullptr);

    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), panel.path});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"5001", "800.00", "5002", "123.45", "Rent", "Page 1"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                     << printed.toStdString();
    QProcess picture;
    picture.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), panel.path,
                   testsupport::BesideTest(QStringLiteral("register"))});
    picture.waitForFinished(30000);
    FormWinDestroy(reg);
    programtest::turn();
}

} // namespace
