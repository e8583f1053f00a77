// The device printer: page gating over the passes of the print view, page size and shrink to fit, status
// stamps and form backgrounds, and output that is discarded; read back from the PDFs with the PDF tools.

#include "PrintRunner.h"

#include "core/base/AppServices.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Registers the device printer on top of the base fixture, with a PagedForm for documents 2, 3 and
// 11, so that whole jobs can run through the PR_ calls and be read back from PDFs in a temporary
// folder.
class DevPrinterTest : public PrintEngineTest {
protected:
    void SetUp() override {
        // Has to come first: the base rebuilds the print manager and clears the printer tables, so
        // registrations, fonts and page format set earlier would be lost.
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        dataFont = font("DejaVu Sans", 12);
        for (int32_t doc : {2, 3, 11})
            RegisterFormMaker(doc, kAnySubDoc, [this](Printer& p, PRINT_TO_WHERE) {
                // Runs when a form is made, not when the maker is registered, so pagesPerRecord is
                // read late and a test may still change it after SetUp.
                FormChoice choice;
                choice.owned = std::make_unique<PagedForm>(p, log, dataFont, pagesPerRecord);
                return choice;
            });
        ASSERT_TRUE(folder.isValid());
        PageFormat letter;
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
    }
    void TearDown() override {
        // An empty reader replaces the one stampEverything may have installed, so its stamps and
        // backgrounds end with the test.
        SetFormCustomizationReader({});
        PrintEngineTest::TearDown();
    }
    QString pdf(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // A job of `records` forms of the tag, each with the stamp.
    std::function<void()> job(int32_t tag, int records, StatusStampKind stamp = kStampNone,
                              std::function<void()> before = {}) {
        // Copies its arguments because RunJobToPdf calls the function once to count and once more
        // for each page: a three-page job runs four times. The hook `before` runs in every one of
        // those passes, ahead of PR_StartPrintJob.
        return [=] {
            if (before)
                before();
            NAMED_FORM_INFO header;
            header.tag = tag;
            const uint16_t num = tag == kTagCheck    ? kPrinterNumChecks
                                 : tag == kTagLabels ? kPrinterNumLabels
                                                     : kPrinterNumInvoices;
            // A job that does not start is left without PR_EndPrintJob; the caller sees it as
            // missing pages.
            if (PR_StartPrintJob(num, &header, false) != 0)
                return;
            bool ok = true;
            // Stops at the first record that fails, and that result reaches PR_EndPrintJob, so a
            // failed record also ends the job as unsuccessful.
            for (int i = 0; i < records && ok; ++i) {
                INVOICE1_INFO record;
                record.tag = tag;
                ok = PR_PrintForm(&record, stamp) == 1;
            }
            PR_EndPrintJob(ok, nullptr);
        };
    }
    static QString pageText(const QString& path, int page) {
        const QString n = QString::number(page);
        // The same number as first and last page limits the text to one page, and the final dash
        // sends it to standard output.
        return RunTool(QStringLiteral("pdftotext"),
                       {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path, QStringLiteral("-")});
    }
    // Images per page (pdfimages -list), pages from 1.
    static std::map<int, int> imagesPerPage(const QString& path) {
        std::map<int, int> pages;
        const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            bool number = false;
            // Collapses the column padding so that field 0 is the page and field 2 the type. The
            // heading and the dashed rule fail the number test, and a page without images gets no
            // entry, so a PDF without images gives an empty map.
            const QString row = line.simplified();
            const int page = row.section(QLatin1Char(' '), 0, 0).toInt(&number);
            if (number && row.section(QLatin1Char(' '), 2, 2) == QLatin1String("image"))
                ++pages[page]; // an image's alpha mask is listed apart
        }
        return pages;
    }
    void stampEverything(bool printPDF = false, const QString& url = {}) {
        // Ignores the form it is asked about and gives each the same customization.
        SetFormCustomizationReader([=](int32_t) {
            FormCustomization f;
            f.printStatusStamp = 1;
            f.useLargeStatusStamp = 1;
            f.printPDF = printPDF ? 1 : 0;
            f.pdfURLString = url;
            return std::optional<FormCustomization>(f);
        });
    }

    QTemporaryDir folder;
    FormLog log;
    // Only the starting font of a PagedForm, whose JobStart stores a font of its own and uses that
    // instead.
    uint16_t dataFont = 0;
    int pagesPerRecord = 1;
    // Keeps its state, such as `discarded`, from one run to the next; tests assign a fresh view
    // where a job must not see the previous one's.
    TestPrintView view;
};

} // namespace

// With shrinking on, the page width goes with the report: 500 gives 540 and 900 gives 917. With it
// off, 900 leaves the letter width of 612.
TEST_F(DevPrinterTest, AReportIsLaidOutOnALargerPageWhenItIsShrunkToFit) {
    ReportPrinter owner;
    DevPrinter dev(owner);
    gPrintMgr->printView = &view;
    struct Case {
        bool shrink;
        long width;
        int32_t pageWidth;
    };
    // One DevPrinter serves all three cases in order, so the last also shows that the width
    // returns to 612 after having been 917.
    for (const Case c : {Case{true, 500, 540}, Case{true, 900, 917}, Case{false, 900, 612}}) {
        view.shrinkReportToFit = c.shrink;
        ASSERT_TRUE(dev.SetPrintScaleToFitCurrentPage(c.width));
        EXPECT_EQ(dev.pageWidth, c.pageWidth) << c.width << (c.shrink ? " shrunk" : "");
    }
    // Without a view, GetPrnSize still has to give the letter size.
    gPrintMgr->printView = nullptr;
    DevPrinter plain(owner);
    plain.GetPrnSize();
    EXPECT_EQ(std::pair(plain.pageWidth, plain.pageHeight), std::pair(612, 792));
    EXPECT_EQ(std::pair(plain.lineGap, plain.sideInset), std::pair(2, 12));
}

TEST_F(DevPrinterTest, OnlyThePageBeingDrawnIsOutputAndTheCounterWraps) {
    struct Case {
        std::function<std::unique_ptr<Printer>()> make;
        int32_t nth, viewPage;
        std::vector<bool> output;
    };
    // The form page and the view page differ in the first two rows to tell them apart: the invoice
    // first outputs at index 0, the check at index 1. With a range of 2 the pattern repeats after
    // three page starts, so the invoice outputs again at index 3 and the check at 4. The report
    // outputs every page.
    const Case cases[] = {
        {[] { return std::make_unique<InvoicePrinter>(); }, 0, 1, {true, false, false, true, false}},
        {[] { return std::make_unique<CheckPrinter>(); }, 0, 1, {false, true, false, false, true}},
        {[] { return std::make_unique<ReportPrinter>(); }, 3, 3, {true, true, true, true, true}},
    };
    gPrintMgr->printView = &view;
    for (const Case& c : cases) {
        std::unique_ptr<Printer> owner = c.make();
        DevPrinter dev(*owner);
        Canvas canvas(612, 792);
        gPrintMgr->totalPageRange = 2;
        gPrintMgr->printNthFormPage = c.nth;
        view.mPageNumber = c.viewPage;
        ASSERT_TRUE(dev.LowOpen(false, false));
        std::vector<bool> seen;
        for (int page = 0; page < 5; ++page) {
            // The flag is read straight after each page start, while it still describes the page
            // just opened.
            ASSERT_TRUE(page == 0 ? dev.LowStartFirstPage() : dev.LowPage(false));
            seen.push_back(gPrintMgr->printCurrentPage);
        }
        EXPECT_EQ(seen, c.output) << int(owner->Kind());
    }
    gPrintMgr->printView = nullptr;
}

TEST_F(DevPrinterTest, InvoiceAndCheckJobsDrawOnePagePerPass) {
    for (int32_t tag : {kTagInvoice, kTagCheck}) {
        const QString path = pdf(tag == kTagInvoice ? "invoices.pdf" : "checks.pdf");
        view = TestPrintView{};
        const RunResult run = RunJobToPdf(path, view, job(tag, 3));
        ASSERT_EQ(run.pages, 3) << tag;
        ASSERT_TRUE(run.written);
        EXPECT_TRUE(PdfIsSound(path));
        EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression("Pages:\\s+3")));
        for (int page = 1; page <= 3; ++page) {
            const QString text = pageText(path, page);
            // Looks for all three records on each page, so a record that leaks from another page's
            // pass fails as well as one that is missing.
            for (int record = 1; record <= 3; ++record)
                EXPECT_EQ(text.contains(QStringLiteral("Record %1 page 1").arg(record)), record == page)
                    << tag << " page " << page << ": " << text.toStdString();
        }
    }
}

TEST_F(DevPrinterTest, StampsAreCentredOnStampedKindsOnly) {
    stampEverything();
    const QString invoice = pdf("stamped.pdf");
    ASSERT_EQ(RunJobToPdf(invoice, view, job(kTagInvoice, 1, kStampReceivedInFull)).pages, 1);
    EXPECT_EQ(imagesPerPage(invoice), (std::map<int, int>{{1, 1}}));
    // At 72 dpi one pixel is one point, so the centre of a letter page is at 306, 396. The tool
    // adds the page number to the name, hence stamped-1.png.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         invoice, folder.filePath(QStringLiteral("stamped"))});
    const QImage page(folder.filePath(QStringLiteral("stamped-1.png")));
    ASSERT_FALSE(page.isNull());
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Picks out reddish pixels: white fails on green and blue, black text on red. Uniting
            // them from an empty rectangle gives the stamp's bounding box.
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                red |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_NEAR(red.center().x(), 306, 4);
    EXPECT_NEAR(red.center().y(), 396, 4);
    EXPECT_GT(red.width(), 150) << "the large stamp";

    const QString labels = pdf("labels.pdf");
    ASSERT_EQ(RunJobToPdf(labels, view, job(kTagLabels, 1, kStampPaid)).pages, 1);
    EXPECT_TRUE(imagesPerPage(labels).empty()) << "labels are never stamped";

    for (int16_t size : {0, 2}) {
        const QString path = pdf(size ? "template-2.pdf" : "template-0.pdf");
        // Set inside the job so that both fields are in place before PR_StartPrintJob in the
        // counting pass and the drawing pass alike.
        RunJobToPdf(path, view, job(kTagInvoice, 1, kStampPaid, [size] {
                        gPrintMgr->templateBasedJob = true;
                        gPrintMgr->statusStampSize = size;
                    }));
        EXPECT_EQ(imagesPerPage(path).size(), size ? 1u : 0u) << "template job, stamp size " << size;
    }
}

TEST_F(DevPrinterTest, TheBackgroundShowsOnEveryPageAndAMissingOneIsReportedOnce) {
    const QString background = folder.filePath(QStringLiteral("background.pdf"));
    {
        // The inner block ends the painter and then the writer, which completes the PDF before a
        // job reads it. At a resolution of 72 the rectangle is in points.
        QPdfWriter writer(background);
        writer.setResolution(72);
        QPainter p(&writer);
        p.fillRect(QRectF(36, 36, 200, 100), QColor(0, 0, 200));
    }
    stampEverything(true, QUrl::fromLocalFile(background).toString());
    // Stays at 2 for the later jobs too, which is why the one with the missing background also has
    // two pages.
    pagesPerRecord = 2;
    const QString path = pdf("background-pages.pdf");
    ASSERT_EQ(RunJobToPdf(path, view, job(kTagInvoice, 1)).pages, 2);
    EXPECT_EQ(imagesPerPage(path), (std::map<int, int>{{1, 1}, {2, 1}}));

    stampEverything(true, QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.pdf"))).toString());
    // The count may not start at zero, so the checks compare differences. The next job makes three
    // passes, one counting and two drawing, yet may add only one action.
    const std::size_t before = TFAction::pendingCount();
    view = TestPrintView{};
    ASSERT_EQ(RunJobToPdf(pdf("missing.pdf"), view, job(kTagInvoice, 1)).pages, 2);
    EXPECT_EQ(TFAction::pendingCount(), before + 1) << "once for the whole print";

    stampEverything(true, QStringLiteral("https://example.com/form.pdf"));
    view = TestPrintView{};
    RunJobToPdf(pdf("remote.pdf"), view, job(kTagInvoice, 1));
    EXPECT_EQ(TFAction::pendingCount(), before + 2) << "only local files are read";
}

TEST_F(DevPrinterTest, ACancelledJobAndOneWithoutPagesLeaveNoOutput) {
    const QString path = pdf("cancelled.pdf");
    // Ends with false after one record. RunJobToPdf then skips the drawing or removes the file,
    // depending on the pass in which the view is told to discard.
    const RunResult run = RunJobToPdf(path, view, [] {
        NAMED_FORM_INFO header;
        header.tag = kTagInvoice;
        ASSERT_EQ(PR_StartPrintJob(kPrinterNumInvoices, &header, false), 0);
        INVOICE1_INFO record;
        record.tag = kTagInvoice;
        PR_PrintForm(&record, kStampNone);
        PR_EndPrintJob(false, nullptr);
    });
    EXPECT_TRUE(view.discarded);
    EXPECT_FALSE(run.written);

    // A second view, because `view` is already marked as discarded by the job above.
    TestPrintView quiet;
    gPrintMgr->printView = &quiet;
    InvoicePrinter owner;
    DevPrinter dev(owner);
    ASSERT_TRUE(dev.LowOpen(false, false));
    EXPECT_TRUE(dev.LowClose(0, true));
    EXPECT_EQ(dev.sessionError, 128) << "no page ever started";
    EXPECT_TRUE(quiet.discarded);
    // `quiet` is local and the print manager lives until TearDown, so the pointer must not outlast
    // this body.
    gPrintMgr->printView = nullptr;
}
