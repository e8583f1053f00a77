// The print engine view with a fake engine job that counts N pages and labels each, and a fake panel
// answering the print panel; the PDFs are read back with pdfinfo, pdftotext and qpdf.

#include "../PrintEngineFixture.h"
#include "../PrintRunner.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "platform/PropertyList.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrinterKinds.h"
#include "printing/engine/ReportAccessory.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Counts `pages` pages, then draws "Page n" on the page being drawn.
struct FakeJob {
    int pages = 3;
    // Counts the counting run and the drawing runs together, so a three-page job ends at 4.
    int runs = 0;
    void operator()() {
        ++runs;
        // In the counting pass the job just reports its length through the shared manager. It has
        // to return here, or it would draw a label on a pass that makes no page.
        if (gPrintMgr->countPagesOnly) {
            gPrintMgr->totalPageRange = pages;
            return;
        }
        // A run without a drawing context or painter still counts in `runs` but draws nothing.
        DrawContext* c = CurrentDrawContext();
        if (c && c->painter) {
            c->painter->setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
            // mPageNumber starts at 0, so the first page reads "Page 1". The tests look for this
            // text to prove that the pages come out in order.
            c->painter->drawText(QPointF(72, 100),
                                 QStringLiteral("Page %1").arg(gPrintMgr->printView->mPageNumber + 1));
        }
    }
};

// Answers the panel as a user would: print, cancel, save to a PDF or fail.
class FakePanel : public PrintPanel {
public:
    // Takes the place of the print panel while a view runs. The hook goes first, so whatever it
    // changes is already in force when the pages are written and the answer returned.
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        if (beforeAnswer)
            beforeAnswer(view);
        // Spooled writes the same PDF as SavedPdf, so no printer is needed. Cancelled and Failed
        // write nothing and leave `written` as the run before set it.
        if (answer == PrintDisposition::SavedPdf || answer == PrintDisposition::Spooled)
            written = view.writePdf(path);
        return answer;
    }
    PrintDisposition answer = PrintDisposition::SavedPdf;
    QString path;
    bool written = false;
    int runs = 0;
    // Stays set from one run to the next. A test that runs several jobs has to clear or replace it
    // when a later job should see no change.
    std::function<void(PrintEngineView&)> beforeAnswer;
};

// Fixture that puts the fake panel, a scripted alert presenter and a switchable reset request
// around the print engine. Tests steer a job through `panel` and `resetHeld`, then look at the
// PDF, the stored print data and the alerts.
class PrintEngineViewTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        SetPrintPanel(&panel);
        // The lambda reads `resetHeld` when it is called, not now, so a test can still turn the
        // reset on after SetUp, provided it does so before making the view.
        SetPrintResetReader([this] { return resetHeld; });
        panel.path = dir.filePath(QStringLiteral("out.pdf"));
    }
    // The panel is a member of the fixture and the reader captures `this`, so both are unhooked
    // here, before the fixture goes and leaves them dangling.
    void TearDown() override {
        SetPrintPanel(nullptr);
        SetPrintResetReader({});
        PrintEngineTest::TearDown();
    }
    // The view keeps a reference to `fake`, so the fake must outlive it: declare the fake first. A
    // refused view comes back as null and gets no work, which is why callers assert the result.
    std::unique_ptr<PrintEngineView> job(int mode, FakeJob& fake) {
        auto view = PrintEngineView::create(mode);
        if (view)
            view->setWork([&fake] { fake(); });
        return view;
    }
    // The "-" sends the text to standard output, where RunTool picks it up. pdftotext ends a page
    // with a form feed, which lets a caller split the result into pages.
    static QString pdfText(const QString& path) {
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    }
    // Options in `extra` go ahead of the path, as in a page range given with -f and -l.
    static QString pdfInfo(const QString& path, const QStringList& extra = {}) {
        return RunTool(QStringLiteral("pdfinfo"), extra + QStringList{path});
    }

    QTemporaryDir dir;
    FakePanel panel;
    // Declared before `scopedAlerts`, which takes its address. Members are destroyed in reverse
    // order, so the presenter outlives the scope that points to it.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    bool resetHeld = false;
};

TEST_F(PrintEngineViewTest, PagesAreCountedOnceAndDrawnOneRunEach) {
    struct Case {
        int pages;
        int expected;
    };
    // A job that counts 0 pages still gets one page, hence the pair {0, 1}.
    for (const Case c : {Case{3, 3}, Case{0, 1}}) {
        FakeJob fake;
        fake.pages = c.pages;
        auto view = job(7, fake);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->run(), PrintDisposition::SavedPdf);
        ASSERT_TRUE(panel.written);
        // One counting run plus one run for each page drawn: 3 pages make 4 runs, and 0 counted
        // pages make 2.
        EXPECT_EQ(fake.runs, 1 + c.expected) << c.pages;
        // The newline in the pattern ends the number, so a count of 3 does not match 30.
        EXPECT_TRUE(pdfInfo(panel.path)
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.expected))));
        EXPECT_TRUE(PdfIsSound(panel.path));
        if (c.pages == 3) {
            // value(p) gives an empty string when a page is absent, so a short PDF fails the
            // expectation instead of reading past the list.
            const QStringList pages = pdfText(panel.path).split(QLatin1Char('\f'));
            for (int p = 0; p < 3; ++p)
                EXPECT_TRUE(pages.value(p).contains(QStringLiteral("Page %1").arg(p + 1))) << p;
        }
    }
    // The views were destroyed at the end of their loop turns, and a destroyed view must take
    // itself out of the manager.
    EXPECT_EQ(gPrintMgr->printView, nullptr);
}

// A job that fails while its pages are counted and so has no page to draw (statements none of which could
// be made, say) shows its failure once; one whose pages follow shows nothing for the counting pass.
TEST_F(PrintEngineViewTest, AFailureWhileCountingShowsWhenNoPageFollows) {
    for (const bool pagesFollow : {false, true}) {
        SCOPED_TRACE(pagesFollow ? "pages follow" : "no page follows");
        // The presenter belongs to the fixture and keeps its alerts across both turns, so the list
        // is emptied to make the count below belong to this turn.
        alerts.shown.clear();
        int runs = 0;
        auto view = PrintEngineView::create(7);
        ASSERT_TRUE(view);
        view->setWork([&] {
            ++runs;
            if (gPrintMgr->countPagesOnly) {
                // The failure is raised in the counting pass alone. With one page to follow, the
                // drawing run succeeds, so an alert in that case could come from nowhere but the
                // count.
                PrintFailMsg(42, 1192);
                gPrintMgr->totalPageRange = pagesFollow ? 1 : 0;
            }
        });
        view->run();
        // The view goes before the wait, so the delayed message has to appear without the view
        // that caused it.
        view.reset();
        QEventLoop wait;
        // The message is delayed by kPrintFailDelayMs and needs a turning event loop. The extra
        // 300 ms leaves time for it to show, and also makes the empty list in the other case mean
        // something.
        QTimer::singleShot(kPrintFailDelayMs + 300, &wait, &QEventLoop::quit);
        wait.exec();
        if (pagesFollow) {
            EXPECT_TRUE(alerts.shown.isEmpty()) << "the drawing pass raises what still fails";
            continue;
        }
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Printing stopped."));
        EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(42, 1192));
    }
}

TEST_F(PrintEngineViewTest, ChecksTurnTheirFirstPageAndStatementMailsMakeNoCountingRun) {
    FakeJob fake;
    fake.pages = 2;
    auto view = job(15, fake);
    ASSERT_TRUE(view);
    view->setRotateFirstPage(true);
    view->run();
    ASSERT_TRUE(panel.written);
    // Given a page range, pdfinfo prints a size for each page in it, which is needed here because
    // the two pages differ.
    const QString sizes = pdfInfo(
        panel.path, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2")});
    // Letter is 612 x 792 points. The first page comes out turned, 792 wide, while the second
    // keeps its upright size.
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page\\s+1 size:\\s+792 x 612"))))
        << sizes.toStdString();
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+612 x 792"))))
        << sizes.toStdString();
    // One job may exist at a time, so the check view has to go before the statement view can be
    // made.
    view.reset();

    FakeJob mail;
    auto statement = job(19, mail);
    ASSERT_TRUE(statement);
    // Mode 19 takes the page total already held by the manager. paginate() hands back this 2
    // without calling the work, so both run counts stay at 0.
    gPrintMgr->totalPageRange = 2;
    EXPECT_EQ(statement->paginate(), 2);
    EXPECT_EQ(statement->countingRuns(), 0);
    EXPECT_EQ(mail.runs, 0);
}

// The template's own setup (its reader is tested with the templates) becomes the job's page.
TEST_F(PrintEngineViewTest, AJobOnATemplateTakesTheTemplatesPageSetup) {
    QVariantMap plist{{QStringLiteral("FormType"), 6},
                      {QStringLiteral("PrintSetupInfo"), QByteArray("A4 across")}};
    const QString xml = QString::fromUtf8(WritePropertyList(plist));
    // The source is global and holds a reference to the local `xml`. It knows record 42 alone;
    // another number gives an empty string, which stands for a template with no setup.
    PrintGeneric::TemplateSource() = [&xml](int32_t recNum) { return recNum == 42 ? xml : QString(); };
    // Kept so that the real reader can be put back after the job; the one set below understands
    // just this test's bytes.
    const auto reader = PrintGeneric::PrintSetupReader();
    PrintGeneric::PrintSetupReader() = [](const QByteArray& setup) -> std::optional<PageFormat> {
        if (setup != "A4 across")
            return std::nullopt;
        PageFormat f;
        f.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(18, 18, 18, 18),
                               QPageLayout::Point);
        return f;
    };
    FakeJob fake;
    fake.pages = 1;
    auto view = job(4, fake);
    ASSERT_TRUE(view);
    // Template 7 yields no setup, so the page must stay at its Letter default instead of failing
    // or going blank.
    view->setFormTemplate(7);
    EXPECT_EQ(view->pageFormat().layout.pageSize().id(), QPageSize::Letter) << "a template without it";
    view->setFormTemplate(42);
    view->run();
    // Both globals are put back before the next ASSERT, since a failed ASSERT returns from the
    // test at once and would skip this.
    PrintGeneric::TemplateSource() = nullptr;
    PrintGeneric::PrintSetupReader() = reader;
    ASSERT_TRUE(panel.written);
    const QString info = pdfInfo(panel.path);
    // A4 across is about 842 x 595 points. The pattern takes 841 or 842 with decimals, so rounding
    // of the width does not matter.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595"))))
        << info.toStdString();
}

TEST_F(PrintEngineViewTest, ASecondJobIsRefusedAndChangesNothing) {
    FakeJob fake;
    auto first = job(5, fake);
    ASSERT_TRUE(first);
    // A marker value: had the refused job reset the manager on its way in, the 7 would be gone
    // below.
    gPrintMgr->totalPageRange = 7;
    // create() answers null and raises an alert while `first` is alive. The manager must go on
    // pointing to the first view.
    EXPECT_EQ(PrintEngineView::create(7), nullptr);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("There's a print job already in progress."));
    EXPECT_EQ(gPrintMgr->printView, first.get());
    EXPECT_EQ(gPrintMgr->totalPageRange, 7);
    first.reset();
    EXPECT_EQ(gPrintMgr->printView, nullptr);
}

TEST_F(PrintEngineViewTest, StoredSetupIsMadeResetAndRestored) {
    // No stored setup: the default is stored before the job.
    {
        // The braces end the view's life before the next one is made. Modes 5, 6 and 7 all work on
        // the setup stored under 4, so each block starts from what the last one left.
        FakeJob fake;
        auto view = job(5, fake);
        ASSERT_TRUE(view);
        EXPECT_NE(view->originalSetup().printerInfo.doc, 0);
        EXPECT_TRUE(data->contains(kPrintDataPrinter, 4));
    }
    // A stored setup that cannot be read is replaced by the default.
    ASSERT_TRUE(
        gPrintMgr->writeCompanyPrintData(kPrintDataPrinter, 4, BLOB(kByteOrderLittle, QByteArray(40, 'x'))));
    {
        FakeJob fake;
        auto view = job(6, fake);
        ASSERT_TRUE(view);
        EXPECT_NE(view->originalSetup().printerInfo.doc, 0);
        PR_DISK_INFO_TYPE replaced;
        EXPECT_TRUE(gPrintMgr->fetchPrinterFromCFG(4, &replaced));
    }
    // A changed setup is put back when the panel is cancelled or the run fails, with its page layout.
    PR_DISK_INFO_TYPE stored;
    // The default written by the block above is the baseline that both failed runs must return to.
    ASSERT_TRUE(gPrintMgr->fetchPrinterFromCFG(4, &stored));
    for (PrintDisposition answer : {PrintDisposition::Cancelled, PrintDisposition::Failed}) {
        FakeJob fake;
        auto view = job(7, fake);
        ASSERT_TRUE(view);
        panel.answer = answer;
        panel.beforeAnswer = [](PrintEngineView& v) {
            // What the panel leaves behind: another setup stored, another paper chosen.
            gPrintMgr->clearPrinter();
            ASSERT_TRUE(gPrintMgr->makeThePrinter(kKindReport));
            PR_DISK_INFO_TYPE changed = v.originalSetup();
            // Margins are stored at 36000 to the inch, so this is 1.5 inches. It stands in for any
            // edit in the panel, and `after.lm` shows whether it was undone.
            changed.lm = 54000;
            gPrintMgr->thePrinter->InitPrinter(4, &changed);
            // The orientation is changed in the manager's live page layout as well as the stored
            // record, because both have to be put back.
            gPrintMgr->nsPrintInfo->layout.setOrientation(QPageLayout::Landscape);
            gPrintMgr->thePrinter->SaveToCFG(4);
            gPrintMgr->clearPrinter();
        };
        view->run();
        PR_DISK_INFO_TYPE after;
        ASSERT_TRUE(gPrintMgr->fetchPrinterFromCFG(4, &after));
        EXPECT_EQ(after.lm, stored.lm);
        EXPECT_TRUE(gPrintMgr->nsPrintInfo->isPortrait());
    }
    panel.beforeAnswer = {};
    // The reset request: the setup back to its defaults, the kind's five fonts deleted.
    for (int k = 1; k <= 5; ++k)
        ASSERT_TRUE(gPrintMgr->writeCompanyPrintData(kPrintDataFont, uint16_t(20 + k),
                                                     BLOB(kByteOrderLittle, QByteArray(8, 'f'))));
    // Fonts 21 to 25 are the ones to be deleted. Number 26 is their nearest neighbour and must
    // survive, which catches a range that runs one too far.
    gPrintMgr->writeCompanyPrintData(kPrintDataFont, 26, BLOB(kByteOrderLittle, QByteArray(8, 'g')));
    // Set before the view is made, as the reset happens during creation: this job is never run,
    // yet its fonts are gone.
    resetHeld = true;
    FakeJob fake;
    auto view = job(5, fake);
    ASSERT_TRUE(view);
    for (int k = 1; k <= 5; ++k)
        EXPECT_FALSE(data->contains(kPrintDataFont, uint16_t(20 + k))) << k;
    EXPECT_TRUE(data->contains(kPrintDataFont, 26));
    EXPECT_NE(view->originalSetup().printerInfo.doc, 0);
}

TEST_F(PrintEngineViewTest, SavingAPdfStoresNothingAndEveryRunIsPosted) {
    int posted = 0;
    // The observer holds a reference to the local `posted`, so it is removed by its token before
    // the test ends.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL, [&posted](const TFNotice&) { ++posted; });
    // The two preferences start out different, so a copy from the panel's expanded state to the
    // app's own key can be seen.
    SetPrintPreference(QStringLiteral("prListExpandedPrintPanel"), false);
    SetPrintPreference(QStringLiteral("PMPrintingExpandedStateForPrint"), true);
    FakeJob fake;
    {
        auto view = job(7, fake);
        ASSERT_TRUE(view);
        panel.beforeAnswer = [](PrintEngineView&) {
            SetPrintPreference(QStringLiteral("PMPrintingExpandedStateForPrint"), true);
        };
        view->run();
    }
    // Saving a PDF leaves the app's key at false although the panel's state is true; the spooled
    // run below is the one that copies it.
    EXPECT_FALSE(PrintPreference(QStringLiteral("prListExpandedPrintPanel")));
    {
        auto view = job(7, fake);
        panel.answer = PrintDisposition::Spooled;
        view->run();
    }
    EXPECT_TRUE(PrintPreference(QStringLiteral("prListExpandedPrintPanel")));
    {
        auto view = job(7, fake);
        panel.answer = PrintDisposition::Cancelled;
        view->run();
    }
    // One post for the saved PDF, one for the spooled job and one for the cancelled one.
    EXPECT_EQ(posted, 3);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(PrintEngineViewTest, ShrinkToFitScalesWideReports) {
    SetPrintPreference(QStringLiteral("prReportShrinkToFit"), true);
    FakeJob fake;
    fake.pages = 1;
    auto view = job(5, fake);
    ASSERT_TRUE(view);
    view->setReport(1000, true);
    // A report 1000 wide is measured as 1020 against 540 of room: 540 / 1020 is about 0.529.
    EXPECT_NEAR(view->shrinkToFitScale(), 540.0 / 1020.0, 1e-9);
    EXPECT_NEAR(540.0 / 1020.0, 0.529, 0.001);
    // shrinkToFitScale() just computes the figure; paginating is what puts it into scaleFactor().
    view->paginate();
    EXPECT_NEAR(view->scaleFactor(), 0.529, 0.001);
    view->setReport(500, true);
    // A width of 500 fits in 540, and the scale stops at 1.0, so a narrow report is not enlarged.
    EXPECT_DOUBLE_EQ(view->shrinkToFitScale(), 1.0);

    // Changing the scale in the panel turns shrink to fit off and counts again.
    view->setReport(1000, true);
    ReportAccessoryModel accessory;
    view->setAccessory(&accessory);
    const int runs = view->countingRuns();
    // The scale is a percentage: 80 becomes the factor 0.8 at the next paginate(), in place of the
    // 0.529 that shrink to fit gave.
    view->panelSettingsChanged(view->pageFormat().layout, 80);
    EXPECT_FALSE(accessory.shrinkToFit());
    EXPECT_TRUE(gPrintMgr->repaginate);
    view->paginate();
    EXPECT_EQ(view->countingRuns(), runs + 1);
    EXPECT_DOUBLE_EQ(view->scaleFactor(), 0.8);
    // The accessory was declared after the view and is destroyed before it, so the view must let
    // go of the pointer here.
    view->setAccessory(nullptr);
}

TEST_F(PrintEngineViewTest, JobTitlesByMode) {
    struct Case {
        int mode;
        PrintJobNames names;
        const char* title;
    };
    // Mode 14 takes its number from the manager, not from the names, so its row below can leave
    // them empty.
    gPrintMgr->checkNoForConfirmation = 1001;
    const auto names = [](QString window, QString report = {}, QString kind = {}, QString doc = {},
                          QString account = {}, bool summary = false) {
        PrintJobNames n;
        n.windowTitle = window;
        n.reportName = report;
        n.formKind = kind;
        n.docNumber = doc;
        n.accountName = account;
        n.summaryReport = summary;
        return n;
    };
    // A report name wins over the window title, as with "Report Center" and "Balance Sheet". A
    // colon turns into a spaced dash: "Sales: By Month" gives "Sales - By Month".
    const Case cases[] = {
        {14, {}, "Tallyfold - Check 1001"},
        {1, names({}, {}, QStringLiteral("Invoice"), QStringLiteral("1001")), "Tallyfold - Invoice 1001"},
        {5, names(QStringLiteral("Profit and Loss")), "Tallyfold - Profit and Loss Report"},
        {5, names(QStringLiteral("Report Center"), QStringLiteral("Balance Sheet")),
         "Tallyfold - Balance Sheet Report"},
        {6, names(QStringLiteral("Checking")), "Tallyfold - Checking Account Register"},
        {7, names(QStringLiteral("Customer Center")), "Tallyfold - Customer List"},
        {8, names(QStringLiteral("Sales: By Month")), "Tallyfold - Sales - By Month"},
        {12, names({}, {}, {}, {}, QStringLiteral("Checking"), true),
         "Tallyfold - Reconcile Checking Account Summary Last Report"},
        {16, {}, "Tallyfold - Multiple Form Types"},
        {19, {}, "Tallyfold"},
    };
    for (const Case& c : cases) {
        // The view dies at the end of the turn; if it lived on, the next create() would be
        // refused.
        auto view = PrintEngineView::create(c.mode);
        ASSERT_TRUE(view) << c.mode;
        view->setNames(c.names);
        EXPECT_EQ(view->printJobTitle().toStdString(), c.title) << c.mode;
    }
    // The title is the PDF's too.
    FakeJob fake;
    auto view = job(14, fake);
    view->run();
    EXPECT_TRUE(pdfInfo(panel.path).contains(QStringLiteral("Tallyfold - Check 1001")));
}

TEST_F(PrintEngineViewTest, PdfNamesAreNewPrivateFiles) {
    const QString folder = dir.filePath(QStringLiteral("mail"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* taken : {"Invoice 1001.pdf", "Invoice 1001 #1.pdf"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(taken)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The plain name and #1 are taken, so the next free number is 2. Files already there are left
    // alone.
    const QString made = CreateUniquePdf(folder, QStringLiteral("Invoice 1001"));
    EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("Invoice 1001 #2.pdf"));
    EXPECT_EQ(QFileInfo(made).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    // Slash and colon are replaced one for one by a dash, so the name cannot point into another
    // folder: "A/B: C" becomes "A-B- C".
    EXPECT_EQ(QFileInfo(CreateUniquePdf(folder, QStringLiteral("A/B: C"))).fileName(),
              QStringLiteral("A-B- C.pdf"));
    for (int i = 0; i < 300; ++i)
        CreateUniquePdf(folder, QStringLiteral("Full"));
    QString why;
    // The search for a free number is bounded. After 300 files of this name it gives up with an
    // empty path and a reason, instead of overwriting one.
    EXPECT_TRUE(CreateUniquePdf(folder, QStringLiteral("Full"), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(CreateUniquePdf(dir.filePath(QStringLiteral("none")), QStringLiteral("X"), &why).isEmpty());

    // A preview goes in a private folder of its own and goes with the view.
    FakeJob fake;
    auto view = PrintEngineView::create(7, kPrintDestTempPdf);
    ASSERT_TRUE(view);
    // Set by hand because job() takes no destination.
    view->setWork([&fake] { fake(); });
    EXPECT_EQ(view->run(), PrintDisposition::SavedPdf);
    const QString preview = view->pdfPath();
    ASSERT_TRUE(QFileInfo::exists(preview));
    EXPECT_TRUE(PdfIsSound(preview));
    EXPECT_EQ(QFileInfo(QFileInfo(preview).path()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              0);
    // A preview job finishes without the panel being asked.
    EXPECT_EQ(panel.runs, 0);
    view.reset();
    EXPECT_FALSE(QFileInfo::exists(preview));

    // One form e-mailed alone: its PDF is written and handed on behind the progress window.
    gPrintMgr->singleJobEmail = true;
    gPrintMgr->emailPDFName = QStringLiteral("Invoice 1001");
    // Stays at -1 if the hand-off is never called, which the comparison below would show.
    int32_t workingAtHandOff = -1;
    QString mailed;
    // The hand-off is static and captures locals of this test by reference, so it is cleared
    // straight after the run.
    PrintEngineView::SetMailHandOff([&](const QString& pdf) {
        workingAtHandOff = gIsWorking;
        mailed = pdf;
        return true;
    });
    view = PrintEngineView::create(2, kPrintDestEmailPdf);
    ASSERT_TRUE(view);
    view->setWork([&fake] { fake(); });
    const int32_t before = gIsWorking;
    EXPECT_EQ(view->run(), PrintDisposition::SavedPdf);
    PrintEngineView::SetMailHandOff({});
    // gIsWorking is one higher while the mail is handed over and back at its old value afterwards,
    // so the progress window is opened and closed in balance.
    EXPECT_EQ(workingAtHandOff, before + 1);
    EXPECT_EQ(gIsWorking, before);
    // No number is added although this name is taken in `folder`: the mail PDF is written to a
    // different folder.
    EXPECT_EQ(QFileInfo(mailed).fileName(), QStringLiteral("Invoice 1001.pdf"));
    EXPECT_TRUE(PdfIsSound(mailed));
    view.reset();
    // The mailed PDF outlives the run, as the check above shows, so the mail folders are cleared
    // by a call of their own.
    PrintEngineView::RemoveMailFolders();
}

TEST_F(PrintEngineViewTest, TheReportAccessoryStoresMarginsAtOnceAndCancelRestoresThem) {
    FakeJob fake;
    auto view = job(5, fake);
    ASSERT_TRUE(view);
    ReportAccessoryModel accessory;
    view->setAccessory(&accessory);
    const int32_t left = accessory.margin(MarginSide::Left);
    // Reads the stored record afresh, so it shows what was saved and not what the accessory holds.
    // It gives -1 when no setup can be read.
    const auto storedTop = [] {
        PR_DISK_INFO_TYPE r;
        return gPrintMgr->fetchPrinterFromCFG(4, &r) ? r.tm : -1;
    };
    // 2.5 is refused for the left margin but accepted for the top one below, so the limits depend
    // on the side. A refusal alerts and keeps the old value.
    EXPECT_FALSE(accessory.setMarginText(MarginSide::Left, QStringLiteral("2.5")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Left margin value is out of range."));
    EXPECT_EQ(accessory.margin(MarginSide::Left), left);
    EXPECT_TRUE(accessory.setMarginText(MarginSide::Top, QStringLiteral("2.5")));
    // At 36000 to the inch, 2.5 is 90000. It is stored at once, before any print.
    EXPECT_EQ(accessory.margin(MarginSide::Top), 90000);
    EXPECT_EQ(storedTop(), 90000);
    EXPECT_EQ(accessory.marginText(MarginSide::Top), QStringLiteral("2.50"));
    EXPECT_TRUE(accessory.setMarginText(MarginSide::Bottom, QStringLiteral("0.999")));
    // The value is kept exactly, 0.999 x 36000 = 35964, and rounded to 1.00 just for display.
    EXPECT_EQ(accessory.margin(MarginSide::Bottom), 35964);
    EXPECT_EQ(accessory.marginText(MarginSide::Bottom), QStringLiteral("1.00"));
    EXPECT_FALSE(accessory.setMarginText(MarginSide::Right, QStringLiteral("-0.1")));
    EXPECT_EQ(alerts.shown.size(), 2);
    // The same value again stores nothing and asks for no new pages.
    gPrintMgr->repaginate = false;
    // "2.50" and the earlier "2.5" both come to 90000, so it is the value that is compared, not
    // the text.
    EXPECT_TRUE(accessory.setMarginText(MarginSide::Top, QStringLiteral("2.50")));
    EXPECT_FALSE(gPrintMgr->repaginate);
    // Cancel: the margins read when the accessory appeared.
    panel.answer = PrintDisposition::Cancelled;
    view->run();
    // A fresh accessory reads its margins from the store, so this agrees by nature; the next line
    // proves that the edit to 90000 was undone.
    EXPECT_EQ(storedTop(), ReportAccessoryModel().margin(MarginSide::Top));
    EXPECT_NE(storedTop(), 90000);
    // A print that turned shrink to fit off turns it on again when cancelled.
    SetPrintPreference(QStringLiteral("prReportShrinkToFit"), false);
    ReportAccessoryModel(true, true).restorePrintOptions();
    EXPECT_TRUE(PrintPreference(QStringLiteral("prReportShrinkToFit")));
    const auto items = accessory.localizedSummaryItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].first, QStringLiteral("Report Shrink to fit"));
}

} // namespace
