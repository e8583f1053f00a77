// Printing through the program's own start-up: a company starts the printing engine, a list window prints
// its list to a PDF and saves it as text, and File > Printer Setup stores a report setup.

#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/TFMainWindow.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/ValueFormat.h"
#include "printing/listprint/ListPrinter.h"
#include "printing/ui/PrinterSetupWindow.h"
#include "program/ui/ProgramStartUp.h"
#include "records/ListRecords.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Answers the print dialogs: a PDF for printed lists, a scripted file for saved text.
class FileAnsweringHost : public PListPrintHost {
public:
    std::optional<PListDestination> chooseDestination(const QString&) override {
        return PListDestination{PListDestKind::Pdf, pdf};
    }
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
    std::optional<QString> chooseTextFile(const QString&, const QString&) override { return text; }
    QString pdf, text;
};

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ProgramPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        host.pdf = dir.filePath(QStringLiteral("terms.pdf"));
        host.text = dir.filePath(QStringLiteral("terms.txt"));
    }
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }

    centers::ListWindowController* listWindow(const QString& title) {
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* found = dynamic_cast<centers::ListWindowController*>(c))
                if (found->logic().windowTitle().endsWith(title))
                    return found;
        return nullptr;
    }
    QAction* actionNamed(QMenu* menu, const QString& name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }

    QTemporaryDir dir;
    FileAnsweringHost host;
    ScriptedAlertPresenter alerts;
};

TEST_F(ProgramPrinting, ListsPrintAndTheEngineFollowsTheCompany) {
    program::Program program;
    ASSERT_TRUE(program.start());
    SetAlertPresenter(&alerts);
    PListSetPrintHost(&host);
    companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                      const QString&) {
        return dir.filePath(QStringLiteral("Larkspur.tf2012"));
    };
    EXPECT_FALSE(PrintModuleInited());
    ASSERT_TRUE(
        TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Larkspur"), QStringLiteral("Larkspur")));
    turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(PrintModuleInited());
    ASSERT_NE(gPrintMgr->printDataStore(), nullptr);

    // Three terms as the Terms List's New form leaves them, then Lists > Terms List and Print List... from
    // its action menu.
    for (const char* name : {"Net 30", "Due on receipt", "2% 10 Net 30"}) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Term term;
        term.name = QString::fromLatin1(name);
        term.dueDays = 30;
        ASSERT_GT(EdListWriteElement(c.get(), EdListTypeToList(kTermsListID), 0, 0, term), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    ASSERT_TRUE(DoMenuCommand(164, nullptr));
    turn();
    centers::ListWindowController* terms = listWindow(QStringLiteral("Terms List"));
    ASSERT_TRUE(terms);
    QStringList shown;
    for (const centers::ObjectFilterProxy* node : terms->logic().visibleRows())
        shown << terms->logic().rowText(*node->representedObject());
    ASSERT_EQ(shown.size(), 3);
    const QString listTitle = terms->logic().windowTitle();
    terms->validateActionMenu(terms->actionMenu());
    QAction* print = actionNamed(terms->actionMenu(), QStringLiteral("print"));
    ASSERT_TRUE(print && print->isEnabled());
    print->trigger();
    turn();
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), host.pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(listTitle)) << listTitle.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(FormatCurrDate()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1"))) << text.toStdString();
    for (const QString& entry : shown)
        EXPECT_TRUE(text.contains(entry)) << entry.toStdString();
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), host.pdf,
         testsupport::BesideTest(QStringLiteral("terms"))});

    // Save as Text... writes a tab-delimited file: the column titles, then the rows in the window's order.
    QAction* save =
        actionNamed(terms->actionMenu(), QStringLiteral("command%1").arg(centers::ListCmd::SaveAsText));
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    turn();
    const QString rows =
        run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import csv, sys\n"
                                                       "for row in csv.reader(open(sys.argv[1], newline=''), "
                                                       "dialect='excel-tab'):\n"
                                                       "    print(row[0])"),
                                        host.text});
    QStringList firsts = rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(firsts.size(), shown.size() + 1) << rows.toStdString();
    firsts.removeFirst(); // the column titles
    EXPECT_EQ(firsts, shown);

    // Email Terms List as PDF...: the list as a PDF named after it, handed to the mail program as one
    // e-mail saved as a draft; without a mail program the item is off.
    QString mailed;
    bool asDraft = false;
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        mailed = pdf;
        asDraft = gPrintMgr->saveEmailsAsDrafts && gPrintMgr->singleJobEmail;
        return true;
    });
    terms->validateActionMenu(terms->actionMenu());
    QAction* email =
        actionNamed(terms->actionMenu(), QStringLiteral("command%1").arg(centers::ListCmd::EmailAsPDF));
    ASSERT_TRUE(email && email->isEnabled());
    email->trigger();
    turn();
    EXPECT_EQ(QFileInfo(mailed).fileName(), QStringLiteral("Terms List.pdf"));
    EXPECT_TRUE(asDraft);
    EXPECT_FALSE(gPrintMgr->saveEmailsAsDrafts) << "the other e-mails keep their own choice";
    const QString mailedText =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), mailed, QStringLiteral("-")});
    for (const QString& entry : shown)
        EXPECT_TRUE(mailedText.contains(entry)) << entry.toStdString() << "\n" << mailedText.toStdString();
    PrintEngineView::SetMailHandOff({});
    terms->validateActionMenu(terms->actionMenu());
    EXPECT_FALSE(email->isEnabled());

    // File > Printer Setup: a bad margin keeps the window open; a good one is stored for reports.
    auto* setupItem = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("printerSetup"));
    ASSERT_TRUE(setupItem);
    setupItem->trigger();
    turn();
    auto* setup = program.mainWindow().findChild<PrinterSetupWindow*>();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->formChoice()->currentText(), QStringLiteral("Reports and Lists"));
    EXPECT_EQ(setup->marginField(0)->text(), QStringLiteral("0.5 in"));
    auto* ok = setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    setup->marginField(0)->setText(QStringLiteral("3 furlongs"));
    ok->click();
    turn();
    EXPECT_TRUE(setup->isVisible());
    ASSERT_EQ(alerts.shown.size(), 1);
    setup->marginField(0)->setText(QStringLiteral("1.25 in"));
    setup->fitToPage()->setChecked(true);
    ok->click();
    turn();
    const std::optional<PrinterSetupValues> stored = LoadPrinterSetupValues(4);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->margins[0], 45000);
    EXPECT_TRUE(stored->fitToPage);

    // File > Close Company stops the engine.
    auto* close = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("closeCompany"));
    ASSERT_TRUE(close);
    close->trigger();
    turn();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_FALSE(PrintModuleInited());
    PListSetPrintHost(nullptr);
    program.terminate();
}

} // namespace
