// Printing through the program's own start-up: a company starts the printing engine, a list window prints
// its list to a PDF and saves it as text, and File > Printer Setup stores a report setup; the bundled
// sample's sales forms print their lines, their sales tax and the company on each layout.

#include "ProgramWalk.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "app/ui/TFMainWindow.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "platform/CalendarStore.h"
#include "prefs/Prefs.h"
#include "printing/PrintRunner.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/ValueFormat.h"
#include "printing/listprint/ListPrinter.h"
#include "printing/ui/PrinterSetupWindow.h"
#include "program/ui/ProgramStartUp.h"
#include "records/ListRecords.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "setup/ui/PreferencesWindow.h"
#include "support/FormEngineUI.h"
#include "support/PdfPanel.h"
#include "support/TestPaths.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransType.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Handling an event can queue deferred work, and deferred work can post new events, so the two are
// alternated three times to let a short chain run out. The count is fixed: anything that may take
// longer is waited for with qWaitFor, with turn() inside its condition.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Answers the print dialogs: a PDF for printed lists, a scripted file for saved text.
class FileAnsweringHost : public PListPrintHost {
public:
    // The path is read when the question is asked, so `pdf` has to be set before a list prints;
    // the fixture's SetUp does that.
    std::optional<PListDestination> chooseDestination(const QString&) override {
        return PListDestination{PListDestKind::Pdf, pdf};
    }
    // The destination answered above is a PDF, so there is no printer device to hand over.
    std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
    std::optional<QString> chooseTextFile(const QString&, const QString&) override { return text; }
    QString pdf, text;
};

// Runs a command-line tool to its end, for a minute at most, and returns what it wrote to standard
// output. The exit code and the error output are not looked at: a tool that did not start gives an
// empty string, and the caller's checks on the text then fail. The arguments go as a list, so
// paths with spaces need no quoting.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ProgramPrinting : public ::testing::Test {
protected:
    // The settings are pointed at the temporary folder before a test starts the program, so a run
    // begins with none stored and leaves the user's own alone.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        host.pdf = dir.filePath(QStringLiteral("terms.pdf"));
        host.text = dir.filePath(QStringLiteral("terms.txt"));
    }
    // The settings object is shared and outlives the fixture, so it must let go of a file in a
    // folder that is about to be deleted.
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }

    // Needs an open company, since the current document is used unchecked. The document's
    // controllers are of several kinds, so each is cast and those that are not list windows are
    // passed over; the title is matched by its end. Null when no such window is open.
    centers::ListWindowController* listWindow(const QString& title) {
        for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
            if (auto* found = dynamic_cast<centers::ListWindowController*>(c))
                if (found->logic().windowTitle().endsWith(title))
                    return found;
        return nullptr;
    }
    // Looks by object name, not by the text the user reads, and among the menu's own items, not
    // those of its submenus.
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

// One company is carried through all the steps, and they build on each other: the rows read from
// the window once become the yardstick for the printed PDF, the saved text and the e-mailed PDF.
// The engine is checked before the company opens, while it is open and after it closes.
TEST_F(ProgramPrinting, ListsPrintAndTheEngineFollowsTheCompany) {
    program::Program program;
    ASSERT_TRUE(program.start());
    SetAlertPresenter(&alerts);
    PListSetPrintHost(&host);
    // Stands in for the file dialog, so that making the company gets its path without waiting for
    // a user.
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
    // Fatal on failure, because gPrintMgr is used again in the e-mail step.
    ASSERT_NE(gPrintMgr->printDataStore(), nullptr);

    // Three terms as the Terms List's New form leaves them, then Lists > Terms List and Print List... from
    // its action menu.
    for (const char* name : {"Net 30", "Due on receipt", "2% 10 Net 30"}) {
        // Each term gets a connection and a transaction of its own, ended and released before the
        // next one starts. The write must return a number above zero and the transaction must
        // report success, or the list would lack a row the later checks count on.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Term term;
        term.name = QString::fromLatin1(name);
        // All three terms get 30 days, whatever their names say; the checks below look at names
        // and nothing else.
        term.dueDays = 30;
        ASSERT_GT(EdListWriteElement(c.get(), EdListTypeToList(kTermsListID), 0, 0, term), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    ASSERT_TRUE(DoMenuCommand(164, nullptr));
    turn();
    centers::ListWindowController* terms = listWindow(QStringLiteral("Terms List"));
    ASSERT_TRUE(terms);
    // Taken from the window's own logic in the order it shows the rows, so the saved file can be
    // compared for order as well as content.
    QStringList shown;
    for (const centers::ObjectFilterProxy* node : terms->logic().visibleRows())
        shown << terms->logic().rowText(*node->representedObject());
    ASSERT_EQ(shown.size(), 3);
    const QString listTitle = terms->logic().windowTitle();
    // The menu is validated by hand because no user opens it here; an item's enabled state is
    // brought up to date by validation.
    terms->validateActionMenu(terms->actionMenu());
    QAction* print = actionNamed(terms->actionMenu(), QStringLiteral("print"));
    ASSERT_TRUE(print && print->isEnabled());
    print->trigger();
    turn();
    // The final "-" sends the text to standard output, where run() picks it up, and -layout keeps
    // words that share a printed line on one line.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), host.pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(listTitle)) << listTitle.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(FormatCurrDate()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1"))) << text.toStdString();
    for (const QString& entry : shown)
        EXPECT_TRUE(text.contains(entry)) << entry.toStdString();
    // Leaves a picture of the first page beside the test for a person to look at. Nothing checks
    // it.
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
    // Python's csv module reads the file back as a second opinion on the format: it splits at tabs
    // and undoes the quoting by its own rules. Printing row[0] leaves the first column, which
    // holds the term names.
    const QString rows =
        run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                        QStringLiteral("import csv, sys\n"
                                                       "for row in csv.reader(open(sys.argv[1], newline=''), "
                                                       "dialect='excel-tab'):\n"
                                                       "    print(row[0])"),
                                        host.text});
    QStringList firsts = rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three terms give four lines, the extra one being the column titles. Skipping empty parts
    // drops the piece after the last line break, which would otherwise count as a fifth.
    ASSERT_EQ(firsts.size(), shown.size() + 1) << rows.toStdString();
    firsts.removeFirst(); // the column titles
    EXPECT_EQ(firsts, shown);

    // Email Terms List as PDF...: the list as a PDF named after it, handed to the mail program as one
    // e-mail saved as a draft; without a mail program the item is off.
    QString mailed;
    bool asDraft = false;
    // The two flags are read inside the hand-off because the draft setting holds just for this
    // job: the check further down finds saveEmailsAsDrafts off again. The function captures local
    // variables by reference, so it must be taken out before the test ends.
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
    // Removing the hand-off leaves no mail program to send to. The item changes at the next
    // validation, which is why the menu is validated again before the check; `email` is still used
    // afterwards, so validation must keep the same action and not build a new one.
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
    // A number with a unit the field does not know. The window must stay open and give one
    // message. No message has been cleared since the test began, so the count of one also shows
    // that every earlier step went without an alert.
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
    // Margins are stored as whole numbers at 36000 to the inch: 1.25 in x 36000 = 45000. The 0.5
    // in the field started with would be 18000.
    EXPECT_EQ(stored->margins[0], 45000);
    EXPECT_TRUE(stored->fitToPage);

    // File > Close Company stops the engine.
    auto* close = program.mainWindow().menuBar()->findChild<QAction*>(QStringLiteral("closeCompany"));
    ASSERT_TRUE(close);
    close->trigger();
    turn();
    EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_FALSE(PrintModuleInited());
    // The host belongs to the fixture and the print code holds a plain pointer to it, so the
    // pointer is taken back before the fixture goes.
    PListSetPrintHost(nullptr);
    program.terminate();
}

// The bundled Copperleaf sample opened from the start window's Sample Files, as a click on Open does.
class SampleFormsPrinting : public ::testing::Test {
protected:
    // The order matters: settings, calendars and documents are all moved to the temporary folder
    // before the program starts and can read or write them. Then the start window is waited for,
    // the sample's row is chosen and opened, and the company is waited for.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        platform::CalendarStore::setSharedFolder(dir.filePath(QStringLiteral("Calendars")));
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        program.finishLaunching({});
        DispatchWindowController& start = TheStartWindow();
        // The condition calls turn() itself because qWaitFor handles events but knows nothing of
        // the program's deferred queue; without it, work waiting there would not run and the wait
        // could time out.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return start.isVisible();
            },
            10000));
        const QModelIndex row =
            start.indexOfFile(QDir(TFCompanyFiles::appPackageSampleDir())
                                  .filePath(QStringLiteral("Sample Copperleaf Tea Company.tf2012")));
        ASSERT_TRUE(row.isValid());
        // The click carries no file of its own, so the row has to be current before the button is
        // pressed.
        start.outline()->setCurrentIndex(row);
        start.openButton()->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                turn();
                return TFCompanyFileDoc::currentCompanyDoc() != nullptr;
            },
            10000));
        // Messages shown while the sample opened are dropped, so that they do not mix with those
        // of the test itself.
        alerts.shown.clear();
        SetPrintPanel(&panel);
    }
    // Company > Company Settings..., Company Information: the address typed as the company's own.
    void typeTheCompanyAddress(const QStringList& lines) {
        // A failed ASSERT in a helper leaves the helper and not the test, so the caller wraps this
        // call in ASSERT_NO_FATAL_FAILURE to stop there too.
        QAction* settings = walk::menuAction(program.mainWindow(), QStringLiteral("companySettings:"));
        ASSERT_TRUE(settings);
        settings->trigger();
        turn();
        setup::PreferencesWindowController* w = setup::PreferencesWindowController::openController();
        ASSERT_TRUE(w);
        auto* pane = w->widget()->findChild<QToolButton*>(QStringLiteral("pane1"));
        ASSERT_TRUE(pane);
        pane->click();
        auto* address = w->widget()->findChild<QPlainTextEdit*>(QStringLiteral("companyAddress"));
        // The click on the pane's button may take some turns to bring the field up, and keys are
        // meant for a field the user could see.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return address && address->isVisible();
            },
            10000));
        address->setFocus();
        // With everything selected, the first key replaces the old address instead of adding to
        // it.
        address->selectAll();
        // Return goes between lines and not after the last one: two lines take one Return, so the
        // address gets no empty third line.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(address, Qt::Key_Return);
            QTest::keyClicks(address, lines[i]);
        }
        QTest::keyClick(address, Qt::Key_Tab);
        turn();
        w->widget()->close();
        turn();
    }
    // Runs even when SetUp stopped halfway, so there may be no company to close. The print panel
    // is a member of the fixture and is unhooked first; the company is closed and its deferred
    // work run before the program is terminated.
    void TearDown() override {
        SetPrintPanel(nullptr);
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        TheStartWindow().closeTheDispatchWindow();
        program.terminate();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // The form of the menu command, taken back with Previous to the stored one of the number.
    static centers::TransWindowController* storedForm(int32_t command, centers::TransKind kind,
                                                      const QString& number) {
        // This function returns a value, which rules out the ASSERT macros; a failure is recorded
        // here and null tells the caller to stop.
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        centers::TransWindowController* w =
            centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), kind);
        if (!w || !w->formWin())
            return nullptr;
        // Looks at 20 forms at most, the first being the one the command opened with, and steps
        // back once after each that does not match. The limit ends the search when the number is
        // not there, and null is returned.
        for (int i = 0; i < 20; ++i) {
            // Read again on every pass, since the step back may have put another transaction into
            // the window. The number is held by the first target, so there must be at least one
            // (lastTarg >= 0) before targs[0] is read.
            const TEditType* edit = w->model().edit().get();
            if (edit && edit->newT && edit->newT->lastTarg >= 0 && edit->newT->targs[0].document == number)
                return w;
            FormObj* previous = FormWinGetObj(w->formWin(), 55);
            auto* button = previous ? qobject_cast<QAbstractButton*>(previous->viewer()) : nullptr;
            if (!button)
                return nullptr;
            QTest::mouseClick(button, Qt::LeftButton);
            turn();
        }
        return nullptr;
    }
    // A new form of the menu command: the customer typed, then from the last header field into the first
    // row, its item and its quantity.
    static centers::TransWindowController* typedForm(int32_t command, centers::TransKind kind,
                                                     const std::vector<const char*>& typed) {
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        centers::TransWindowController* w =
            centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), kind);
        FormWinType* form = w ? w->formWin() : nullptr;
        // Each lookup gives null when the one it rests on is null, so a single test below covers a
        // missing window, form, grid or field.
        auto* grid = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID)) : nullptr;
        QLineEdit* customer = form ? testsupport::LineEditOf(FormWinGetObj(form, 603)) : nullptr;
        // The header field before the grid: a credit memo has no ship-to block.
        const int16_t lastHeaderField = kind == centers::TransKind::CreditMemo ? 632 : 637;
        QLineEdit* last = form ? testsupport::LineEditOf(FormWinGetObj(form, lastHeaderField)) : nullptr;
        // `typed` must hold exactly three entries, in the order customer, quantity, item.
        if (!grid || !customer || !last || typed.size() != 3)
            return nullptr;
        // Enters a value as a user does: whatever the field holds is selected and typed over, then
        // Tab leaves the field and turn() lets the form react. A null field is passed over in
        // silence; the missing entry then shows up as figures missing from the print.
        const auto type = [](QLineEdit* field, const char* text) {
            if (!field)
                return;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Tab);
            turn();
        };
        type(customer, typed[0]);
        PeloraTable* table = grid->peloraTable();
        // A textRow of -1 means that no row of the grid is being edited yet. Tab from the last
        // header field then leads into the first row. If a row is already open the step is left
        // out, as a further Tab would move on from it.
        if (table->textRow == -1) {
            last->setFocus();
            QTest::keyClick(last, Qt::Key_Tab);
            turn();
        }
        // The editor is looked up at each call and not kept, because leaving one cell may change
        // which objects the row has.
        const auto cell = [&](int16_t column) {
            return testsupport::LineEditOf(TableGetObj(table, GetFieldIndex(table, column)));
        };
        // The item goes in before the quantity, although the list has them the other way round:
        // {"Hollis Inn", "5", "Sencha Green Tin"} types typed[2], then typed[1].
        type(cell(InvoiceColumn::kItem), typed[2]);
        type(cell(InvoiceColumn::kQuantity), typed[1]);
        return w;
    }
    // The form's Print button, the print panel answering "Save as PDF": the PDF's text as laid out.
    QString printed(centers::TransWindowController& w, const QString& name) {
        panel.path = dir.filePath(name);
        // Set back to zero before the click; a count left from the form printed before would end
        // the wait below at once, with this PDF not yet written.
        panel.runs = 0;
        FormObj* print = FormWinGetObj(w.formWin(), 650);
        auto* button = print ? qobject_cast<QAbstractButton*>(print->viewer()) : nullptr;
        EXPECT_TRUE(button && button->isEnabled());
        if (!button)
            return {};
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                turn();
                return panel.runs > 0;
            },
            10000));
        return RunTool(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), panel.path, QStringLiteral("-")});
    }

    // Members are destroyed in reverse order, so the program goes first, while the panel and the
    // alert presenter it was given still exist, and the folder with all the files goes last.
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    testsupport::PdfPanel panel;
    program::Program program;
};

// Template numbers from 20 up count as the current built-in ones; the cases that name a template
// by number use 21, 22, 31 and 38.
constexpr int kFirstCurrentTemplate = 20;

// A sales form of the sample: stored under its number, or typed into a new form (the customer, then one
// line of the quantity and item). The figures its printed copy must show in this order: the lines, the
// tax, the total.
struct SampleSale {
    int32_t command;
    centers::TransKind kind;
    // Decides how the form is reached: with a number the stored form is looked up and `typed`
    // stays empty; with null a new form is filled in from `typed`.
    const char* number;
    std::vector<const char*> typed;
    // At least three entries, the last two being the tax and the total. The checks find those by
    // counting from the end, so a sale may have any number of lines before them.
    std::vector<const char*> figures;
};
// The figures add up at 8% tax: 660.00 + 420.00 = 1,080.00, the tax is 86.40 and the total
// 1,166.40.
const SampleSale kInvoice{
    132, centers::TransKind::Invoice, "3009", {}, {"660.00", "420.00", "86.40", "1,166.40"}};
// 315.00 + 72.00 = 387.00, 8% of it is 30.96, and together they make 417.96.
const SampleSale kSalesReceipt{
    135, centers::TransKind::SalesReceipt, "S-103", {}, {"315.00", "72.00", "30.96", "417.96"}};
// Five tins at 22.00 make 110.00; 8% tax is 8.80 and the total 118.80.
const SampleSale kCreditMemo{169,
                             centers::TransKind::CreditMemo,
                             nullptr,
                             {"Hollis Inn", "5", "Sencha Green Tin"},
                             {"110.00", "8.80", "118.80"}};

// The form on a layout: its preference (0 professional, 1 service, 2 product, 3 the form style) with the
// template it has (a stored form of the sample has none, a new one the current built-in one), or with a
// current built-in template chosen in the window's template menu.
enum class TemplateChoice { Kept, Current };
struct PrintedSale {
    const char* name;
    const SampleSale& sale;
    uint16_t layoutPreference;
    TemplateChoice choice;
};

// Each tax prints as a line of its own, its name and rate beside its amount, so that the lines, the tax
// and the total add up on the customer's copy; the company's name and address head the blank paper.
TEST_F(SampleFormsPrinting, EachLayoutPrintsTheSalesTaxLineAndTheCompany) {
    using centers::TransKind;
    const PrintedSale cases[] = {
        {"professional invoice", kInvoice, 0, TemplateChoice::Kept},
        {"service invoice", kInvoice, 1, TemplateChoice::Kept},
        {"product invoice", kInvoice, 2, TemplateChoice::Kept},
        {"styled invoice", kInvoice, 3, TemplateChoice::Kept},
        {"invoice template", kInvoice, 2, TemplateChoice::Current},
        {"professional sales receipt", kSalesReceipt, 0, TemplateChoice::Kept},
        {"product sales receipt", kSalesReceipt, 2, TemplateChoice::Kept},
        {"sales receipt template", kSalesReceipt, 0, TemplateChoice::Current},
        {"credit memo on its template", kCreditMemo, 1, TemplateChoice::Kept},
    };
    const QString company = QStringLiteral("Copperleaf Tea Company");
    const QStringList address = {QStringLiteral("14 Larch Street"), QStringLiteral("Easton, WA 98002")};
    // Typed once, ahead of the loop, as the address belongs to the company and serves every case.
    ASSERT_NO_FATAL_FAILURE(typeTheCompanyAddress(address));
    ASSERT_EQ(PrefGetPref()->addrLine(1), address[1]);
    // Accepts either name of the tax, followed on the same line by the rate as "8%", "8.0%" or
    // "8.00 %".
    const QRegularExpression rate(
        QStringLiteral("(County Sales Tax|Easton County sales tax).*8(\\.0+)? ?%.*"));
    for (const PrintedSale& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleSale& sale = c.sale;
        // Each kind of form has a layout preference of its own. It is set before the form is
        // opened, so the window and the print both find it in place.
        if (sale.kind == TransKind::SalesReceipt)
            PrefGetPref()->setCsType(c.layoutPreference);
        else if (sale.kind == TransKind::CreditMemo)
            PrefGetPref()->setCmType(c.layoutPreference);
        else
            PrefGetPref()->setInvType(c.layoutPreference);
        centers::TransWindowController* w =
            sale.number ? storedForm(sale.command, sale.kind, QString::fromLatin1(sale.number))
                        : typedForm(sale.command, sale.kind, sale.typed);
        ASSERT_TRUE(w) << "the form opened";
        if (c.choice != TemplateChoice::Kept) {
            QComboBox* menu = w->templateMenu();
            int chosen = -1;
            // Stops at the first entry whose number is 20 or more; entries below that are passed
            // over.
            for (int i = 0; i < menu->count() && chosen < 0; ++i)
                if (menu->itemData(i).toInt() >= kFirstCurrentTemplate)
                    chosen = i;
            ASSERT_GE(chosen, 0) << "the template in the menu";
            w->selectTemplate(chosen);
            turn();
        }
        const QString text = printed(*w, QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        alerts.shown.clear();
        // The place in the text where the last figure was found. Each search starts from it, which
        // is what holds the figures to their order on the page.
        qsizetype at = 0;
        // Covers the lines and stops short of the tax and the total: four figures give k = 0 and
        // 1, three give k = 0. Adding 2 to k, and not taking 2 from the unsigned size, keeps a
        // short list from wrapping round to a huge limit.
        for (size_t k = 0; k + 2 < sale.figures.size(); ++k) {
            const qsizetype found = text.indexOf(QString::fromLatin1(sale.figures[k]), at);
            EXPECT_GE(found, 0) << sale.figures[k] << "\n" << text.toStdString();
            // A figure that was not found gives -1; the larger value keeps the place already
            // reached, so one miss does not upset the checks after it.
            at = std::max(at, found);
        }
        const qsizetype tax = text.indexOf(QString::fromLatin1(sale.figures[sale.figures.size() - 2]), at);
        EXPECT_GT(tax, at) << "the tax after the lines\n" << text.toStdString();
        // Cuts out the whole printed line around the tax: from just after the line break before it
        // up to the next one.
        const QString taxLine =
            text.mid(text.lastIndexOf(QLatin1Char('\n'), tax) + 1).section(QLatin1Char('\n'), 0, 0);
        // The position alone would not prove a tax line: "8.80" also occurs inside the total
        // "118.80". The tax's name and rate on the same line settle it.
        EXPECT_TRUE(rate.match(taxLine).hasMatch()) << "its name and rate: " << taxLine.toStdString();
        EXPECT_GT(text.indexOf(QString::fromLatin1(sale.figures.back()), std::max(tax, at)), tax)
            << "the total after the tax\n"
            << text.toStdString();
        EXPECT_TRUE(text.contains(company)) << text.toStdString();
        for (const QString& line : address)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        // A picture for a person to look at, not checked; the case's name with hyphens for spaces
        // becomes the file name.
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                 QStringLiteral("-singlefile"), panel.path,
                 testsupport::BesideTest(QString::fromLatin1(c.name).replace(u' ', u'-'))});
        // The next case finds its form by kind, so a window left open here could be taken for the
        // new one.
        w->widget()->close();
        turn();
    }
}

} // namespace

namespace {

// A word of a printed page and its box, in points from the page's top left, as pdftotext reads it back.
struct PrintedWord {
    QString text;
    QRectF box;
};

// Reads the first page only. Each word comes back as an element with its left, top, right and
// bottom edges, which become two corners of the box. The text is taken as written in the HTML, so
// a character such as an ampersand would stay escaped; the words looked for here have none.
std::vector<PrintedWord> wordsOf(const QString& pdf) {
    const QString html = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                  QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PrintedWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto at = [&m](int i) { return m.captured(i).toDouble(); };
        words.push_back({m.captured(5), QRectF(QPointF(at(1), at(2)), QPointF(at(3), at(4)))});
    }
    return words;
}

// Matches a whole word, so "9" does not find "9.00", and takes the first one listed. The pointer
// leads into the vector and holds as long as the vector is neither changed nor gone.
const PrintedWord* wordNamed(const std::vector<PrintedWord>& words, const QString& text) {
    for (const PrintedWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// The nearest heading of that text above the figure.
const PrintedWord* headingAbove(const std::vector<PrintedWord>& words, const QString& text,
                                const PrintedWord& figure) {
    // The vertical position grows down the page, so of the headings that end above the figure the
    // one with the largest bottom edge is nearest: with bottoms at 100 and 300 and a figure
    // starting at 320, the one at 300 is taken. The same word lower down or on the figure's own
    // line does not count.
    const PrintedWord* found = nullptr;
    for (const PrintedWord& w : words)
        if (w.text == text && w.box.bottom() <= figure.box.top() &&
            (!found || w.box.bottom() > found->box.bottom()))
            found = &w;
    return found;
}

// How far the box keeps from the column rules beside it (the vertical rules within 20 points, found on
// the page drawn at a point a pixel); 20 when there is none.
double clearanceFromRules(const QImage& page, const QRectF& box) {
    // A pixel column counts as a rule when it is dark all the way from 15 points above the box to
    // 15 below. The extra height tells rules from letters, whose upright strokes end with the
    // word. A stretch that runs off the page is not a rule.
    const auto isRule = [&page, &box](int x) {
        if (x < 0 || x >= page.width())
            return false;
        for (int y = int(box.top()) - 15; y <= int(box.bottom()) + 15; ++y)
            if (y < 0 || y >= page.height() || qGray(page.pixel(x, y)) > 160)
                return false;
        return true;
    };
    double clearance = 20;
    // Walks outwards from both edges a pixel at a time. With the right edge at 100.4 and a rule at
    // pixel 103, the gap is 103 - 100.4 = 2.6. On the left the rule's far side counts, hence the +
    // 1: an edge at 50.7 and a rule at pixel 47 leave 50.7 - 48 = 2.7. A rule touching the edge
    // itself can give a value below zero.
    for (int d = 0; d < 20; ++d) {
        if (isRule(int(box.right()) + d))
            clearance = std::min(clearance, std::floor(box.right()) + d - box.right());
        if (isRule(int(box.left()) - d))
            clearance = std::min(clearance, box.left() - (std::floor(box.left()) - d + 1));
    }
    return clearance;
}

// A line of the printed form: the item's name (every word of it, wrapped or not, its first word on the
// line) and the figures of the line under their column headings.
struct PrintedLine {
    const char* name;
    // Must not be empty: the last figure, the amount in every case here, is what the line is
    // located by on the page.
    std::vector<std::pair<const char*, const char*>> figures; // heading word, figure
};

struct GoodsCase {
    const char* title;
    const SampleSale& sale;
    uint16_t layoutPreference;
    int32_t templateRecNum; // 0: a built-in layout, the form without a template
    std::vector<PrintedLine> lines;
    // Set for the cases on the product layout; the others skip the measurements against the rules.
    bool clearOfRules = false;
};

// Two tins at 22.00 make 44.00; 8% tax is 3.52 and the total 47.52.
const SampleSale kCreditMemoOfTwo{169,
                                  centers::TransKind::CreditMemo,
                                  nullptr,
                                  {"Hollis Inn", "2", "Sencha Green Tin"},
                                  {"44.00", "3.52", "47.52"}};

} // namespace

// Every built-in layout and template names the goods of each line (a line without a description prints
// its item's name), sets each figure under its column's heading and keeps names and figures off the
// column rules; a credit memo prints its figures as its window shows them, none negative.
TEST_F(SampleFormsPrinting, EachLayoutNamesTheGoodsUnderTheirHeadingsAsTheWindowShowsThem) {
    using centers::TransKind;
    // The professional layout is checked for the amount alone; the lines with quantity and rate
    // columns follow, as in 9 x 35.00 = 315.00.
    const PrintedLine tasting{"Tasting Sampler", {{"Amount", "315.00"}}};
    const PrintedLine assam{"Assam Breakfast Tin", {{"Amount", "72.00"}}};
    const PrintedLine tastingColumns{"Tasting Sampler",
                                     {{"Quantity", "9"}, {"Rate", "35.00"}, {"Amount", "315.00"}}};
    const PrintedLine sencha{"Sencha Green Tin",
                             {{"Quantity", "30"}, {"Rate", "22.00"}, {"Amount", "660.00"}}};
    const PrintedLine creditedSencha{"Sencha Green Tin",
                                     {{"Quantity", "2"}, {"Rate", "22.00"}, {"Amount", "44.00"}}};
    const GoodsCase cases[] = {
        {"receipt on the professional layout", kSalesReceipt, 0, 0, {tasting, assam}},
        {"receipt on the service layout", kSalesReceipt, 1, 0, {tastingColumns, assam}},
        {"receipt on the product layout",
         kSalesReceipt,
         2,
         0,
         {{"Tasting Sampler", {{"Quantity", "9"}, {"Each", "35.00"}, {"Amount", "315.00"}}}, assam},
         true},
        {"receipt on the form style",
         kSalesReceipt,
         3,
         0,
         {{"Tasting Sampler", {{"Quantity", "9.00"}, {"Rate", "35.00"}, {"Amount", "315.00"}}}, assam}},
        {"receipt on Standard Professional Sales Receipt", kSalesReceipt, 0, 38, {tasting, assam}},
        {"invoice on Standard Professional Invoice",
         kInvoice,
         0,
         22,
         {{"Sencha Green Tin", {{"Amount", "660.00"}}}}},
        {"invoice on Standard Service Invoice", kInvoice, 0, 21, {sencha}},
        {"credit memo on the service layout", kCreditMemoOfTwo, 1, 0, {creditedSencha}},
        {"credit memo on the product layout",
         kCreditMemoOfTwo,
         2,
         0,
         {{"Sencha Green Tin", {{"Quantity", "2"}, {"Each", "22.00"}, {"Amount", "44.00"}}}},
         true},
        {"credit memo on Standard Service Credit Memo", kCreditMemoOfTwo, 1, 31, {creditedSencha}},
    };
    // A minus sign at the start, after a space or after a dollar sign, with a digit next:
    // "-44.00", "-$44.00" and "$-44.00" all match, while the hyphen in "S-103" does not, as a
    // letter stands before it.
    const QRegularExpression negative(QStringLiteral("(^|\\s|\\$)-\\$?\\d"));
    for (const GoodsCase& c : cases) {
        SCOPED_TRACE(c.title);
        const SampleSale& sale = c.sale;
        if (sale.kind == TransKind::SalesReceipt)
            PrefGetPref()->setCsType(c.layoutPreference);
        else if (sale.kind == TransKind::CreditMemo)
            PrefGetPref()->setCmType(c.layoutPreference);
        else
            PrefGetPref()->setInvType(c.layoutPreference);
        centers::TransWindowController* w =
            sale.number ? storedForm(sale.command, sale.kind, QString::fromLatin1(sale.number))
                        : typedForm(sale.command, sale.kind, sale.typed);
        ASSERT_TRUE(w) << "the form opened";
        if (c.templateRecNum != 0) {
            QComboBox* menu = w->templateMenu();
            // Looks for exactly this template, unlike the test above, which takes the first
            // current one; -1 means the menu does not have it.
            const int chosen = menu->findData(c.templateRecNum);
            ASSERT_GE(chosen, 0) << "the template in the menu";
            w->selectTemplate(chosen);
            turn();
        } else if (!sale.number) {
            // A new form takes the current template; one without, as an imported form is, prints on the
            // layout the preference chooses.
            w->model().edit()->newT->template_ = 0;
        }
        const QString name = QString::fromLatin1(c.title).replace(u' ', u'-');
        const QString text = printed(*w, name + QStringLiteral(".pdf"));
        alerts.shown.clear();
        const std::vector<PrintedWord> words = wordsOf(panel.path);
        ASSERT_FALSE(words.empty()) << text.toStdString();
        const QString picture = testsupport::BesideTest(name);
        // At 72 dots an inch a pixel is a point, so the word boxes can be laid on the picture
        // without scaling. With -singlefile the name gets no page number, which is why the picture
        // is opened as the plain name with .png.
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                 QStringLiteral("-singlefile"), panel.path, picture});
        const QImage page(picture + QStringLiteral(".png"));
        // Needed before measuring: an empty picture has no dark columns, so every clearance would
        // come out as 20 and pass.
        ASSERT_FALSE(page.isNull());
        for (const PrintedLine& line : c.lines) {
            const QStringList parts = QString::fromLatin1(line.name).split(u' ');
            for (const QString& part : parts)
                EXPECT_TRUE(wordNamed(words, part)) << line.name << ": " << part.toStdString() << "\n"
                                                    << text.toStdString();
            // The top of this figure marks the line; the name and the other figures must start
            // within 3 points of it.
            const PrintedWord* last = wordNamed(words, QString::fromLatin1(line.figures.back().second));
            ASSERT_TRUE(last) << line.figures.back().second << "\n" << text.toStdString();
            // Just the first word of the name is held to the line, since the rest may have wrapped
            // below; that every word is printed somewhere was checked above.
            bool named = false;
            for (const PrintedWord& w : words)
                named = named || (w.text == parts.front() && std::abs(w.box.top() - last->box.top()) < 3);
            EXPECT_TRUE(named) << line.name << " on the line of " << line.figures.back().second << "\n"
                               << text.toStdString();
            for (const auto& [headingText, figureText] : line.figures) {
                // A short figure such as "2" or "9" may stand elsewhere on the page too, so the
                // text must match on the line itself.
                const PrintedWord* figure = nullptr;
                for (const PrintedWord& w : words)
                    if (w.text == QString::fromLatin1(figureText) &&
                        std::abs(w.box.top() - last->box.top()) < 3)
                        figure = &w;
                EXPECT_TRUE(figure) << figureText << " on the line\n" << text.toStdString();
                const PrintedWord* heading =
                    figure ? headingAbove(words, QString::fromLatin1(headingText), *figure) : nullptr;
                EXPECT_TRUE(heading) << headingText;
                if (!heading)
                    continue;
                // The sideways gap between heading and figure, zero when they overlap. A heading
                // at 400-440 and a figure at 450-480 give max(0, 400 - 480, 450 - 440) = 10,
                // within the 12 allowed; a figure under the next column's heading would be further
                // off.
                const double apart = std::max({0.0, heading->box.left() - figure->box.right(),
                                               figure->box.left() - heading->box.right()});
                EXPECT_LE(apart, 12) << figureText << " at " << figure->box.left() << "-"
                                     << figure->box.right() << ", " << headingText << " at "
                                     << heading->box.left() << "-" << heading->box.right();
                if (c.clearOfRules) {
                    EXPECT_GE(clearanceFromRules(page, figure->box), 2) << figureText;
                }
            }
            if (c.clearOfRules) {
                for (const PrintedWord& w : words)
                    if (parts.contains(w.text)) {
                        EXPECT_GE(clearanceFromRules(page, w.box), 2) << w.text.toStdString();
                    }
            }
        }
        if (c.clearOfRules) {
            // Measured when the rate is printed as the single word "8.00%"; a layout that writes
            // it another way has nothing to measure here.
            if (const PrintedWord* rate = wordNamed(words, QStringLiteral("8.00%"))) {
                EXPECT_GE(clearanceFromRules(page, rate->box), 2) << "the tax's rate";
            }
        }
        EXPECT_FALSE(text.contains(QStringLiteral("00/00"))) << "no empty date printed\n"
                                                             << text.toStdString();
        // Here the figures may stand anywhere in the text; their order is the other test's matter.
        for (const char* figure : sale.figures)
            EXPECT_TRUE(text.contains(QString::fromLatin1(figure))) << figure << "\n" << text.toStdString();
        EXPECT_FALSE(negative.match(text).hasMatch()) << negative.match(text).captured().toStdString() << "\n"
                                                      << text.toStdString();
        w->widget()->close();
        turn();
    }
}
