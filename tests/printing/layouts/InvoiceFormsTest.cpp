// The built-in invoice layouts printed through the job interface into PDFs (500 DIM to the point), and
// their job-start changes through the forms themselves.

#include "../PrintRunner.h"
#include "../RecordingPrinter.h"

#include "printing/engine/PrintFrame.h"
#include "printing/layouts/InvoiceForms.h"
#include "printing/layouts/ProdInvoice.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

namespace {

// Prints invoices in two ways and checks the result against the layouts' coordinates and label
// codes. The PDF fixture registers the printers and forms, saves a layout and paper kind to the
// configuration, runs a whole job through PR_StartPrintJob, PR_PrintForm and PR_EndPrintJob, and
// reads the words back with their pages and positions. useLayout has to run before print, because
// the job takes its style from the fixture when it is made. The second fixture skips the job
// interface and calls the form objects directly on a recording printer, which lets a test look at
// fields, labels and line counts between the steps.
struct Doc {
    int32_t tag = kTagInvoice;
    int lines = 3;
    // False leaves the invoice without a number of its own, and the form then prints the job's
    // sequence number, 1001.
    bool ownNumber = true;
    // Null leaves the title to the layout, which prints string 1121; a text given here replaces
    // it.
    const char* title = nullptr;
};

class InvoicePdfTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterInvoiceForms();
        RegisterProdInvoiceForm();
        PageFormat letter;
        // Without margins a word's place in the PDF is its place on the form divided by 500, with
        // no offset to allow for.
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        ASSERT_TRUE(folder.isValid());
    }
    // The layout goes into the printer's saved setup as subDoc and the paper kind as subSubDoc.
    // The style is also kept in the fixture, since the job names it again in its own header.
    void useLayout(uint16_t style, uint16_t paperKind) {
        InvoicePrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        setup.subDoc = style;
        setup.subSubDoc = paperKind;
        // 0xFFFF is the value that means the setup could not be saved.
        ASSERT_NE(setup.SaveToCFG(kPrinterNumInvoices), 0xFFFF);
        // The parameter hides the member of the same name, so this-> is needed to reach the
        // member.
        this->style = style;
    }
    std::function<void()> job(Doc d) const {
        // Captures the document and the style by value, so a later useLayout does not change a job
        // already made.
        return [d, style = style] {
            NAMED_FORM_INFO info;
            info.tag = d.tag;
            info.seqno = 1001;
            info.subDoc = style;
            // Text is held in a pool and the record keeps just the handles, so the pool must exist
            // before the first add, and a handle means something only with its own pool. The
            // header and the lines below work the same way.
            info.data = std::make_shared<PrintTextBuffer>();
            info.companyName = {info.data->add(std::string_view("Foldwell Joinery")), kNoText, kNoText,
                                kNoText, kNoText};
            if (d.tag == kTagCreditMemo)
                info.jobDlgFormName = info.data->add(std::string_view("Credit Memo"));
            // Anything but 0 means the job did not start, so there is nothing to print into and
            // nothing to end.
            if (const uint16_t r = PR_StartPrintJob(kPrinterNumInvoices, &info, false); r != 0) {
                return;
            }
            gPrintMgr->theJob->printCoName = true;
            INVOICE1_INFO header;
            header.tag = d.tag;
            header.data = std::make_shared<PrintTextBuffer>();
            PrintTextBuffer& pool = *header.data;
            // Day, month and years since 1900: 126 is 2026, and the page shows 3/15/26.
            header.date = PR_DATE{15, 3, 126};
            header.total.dollars = 4321;
            // Fractions count in hundred-thousandths: 50000 is .50, so the total prints as
            // 4,321.50.
            header.total.fractions = 50000;
            header.InvNum = d.ownNumber ? pool.add(std::string_view("INV-77")) : kNoText;
            header.billTo = {pool.add(std::string_view("Harbour Cafe")),
                             pool.add(std::string_view("2 Pier Street")), kNoText, kNoText, kNoText};
            header.titleLocation = d.title ? pool.add(std::string_view(d.title)) : kNoText;
            header.POnum = pool.add(std::string_view("PO-5"));
            header.terms = pool.add(std::string_view("Net30"));
            header.usr = pool.add(std::string_view("Thanks!"));
            header.numLineItems = int16_t(d.lines);
            bool ok = PR_PrintForm(&header, kStampNone) == 1;
            LINE_ITEM line;
            line.tag = kTagLineItem;
            for (int i = 0; i < d.lines && ok; ++i) {
                // A fresh pool for each line, set before the description is added, so that the
                // handle belongs to this line's text.
                line.data = std::make_shared<PrintTextBuffer>(500);
                line.desc = line.data->add("Row" + std::to_string(i + 1));
                line.qty.dollars = 2;
                line.unitPrice.dollars = 5;
                line.lineTotal.dollars = 10;
                ok = PR_PrintForm(&line, kStampNone) == 1;
            }
            // The job is ended after a failed form too, and ok tells it whether all forms went
            // out.
            PR_EndPrintJob(ok, nullptr);
        };
    }
    // Runs the job into a PDF named after the case and returns its words. The checks are EXPECTs,
    // so the words come back even if the page count is wrong, and the caller's own checks still
    // run. The path is kept in lastPdf for tests that go on to make a picture of it.
    std::vector<PdfWord> print(const QString& name, Doc d, int pages = 1) {
        const QString path = folder.filePath(name + QStringLiteral(".pdf"));
        TestPrintView view;
        const RunResult run = RunJobToPdf(path, view, job(d));
        EXPECT_EQ(run.pages, pages) << name.toStdString();
        EXPECT_TRUE(PdfIsSound(path)) << name.toStdString();
        lastPdf = path;
        return PdfWords(path);
    }
    // Compares whole words, so Row1 does not count Row10. Pages count from 0, and -1 takes them
    // all.
    static int count(const std::vector<PdfWord>& words, const QString& text, int page = -1) {
        return int(std::count_if(words.begin(), words.end(), [&](const PdfWord& w) {
            return w.text == text && (page < 0 || w.page == page);
        }));
    }
    QTemporaryDir folder;
    QString lastPdf;
    uint16_t style = 0;
};

TEST_F(InvoicePdfTest, LinesThatOverflowContinueOnAPageThatRepeatsTheHeaderAndTheTotalIsOnTheLast) {
    useLayout(2, kPaperBlankLines);
    const std::vector<PdfWord> words = print(QStringLiteral("two-pages"), {kTagInvoice, 30}, 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        // At least once and not exactly once, because a text may stand in more than one place on a
        // page.
        EXPECT_GE(count(words, QStringLiteral("INV-77"), page), 1);
        EXPECT_GE(count(words, QStringLiteral("3/15/26"), page), 1);
        EXPECT_GE(count(words, QStringLiteral("Harbour"), page), 1);
        EXPECT_GE(count(words, QStringLiteral("Thanks!"), page), 1);
        EXPECT_GE(count(words, LoadString(1121), page), 1) << "the title";
        EXPECT_GE(count(words, QStringLiteral("Foldwell"), page), 1);
        EXPECT_GE(count(words, LoadString(1118), page), 1) << "the background's labels";
    }
    EXPECT_EQ(count(words, QStringLiteral("4,321.50"), 0), 0) << "no total before the last page";
    EXPECT_EQ(count(words, QStringLiteral("4,321.50"), 1), 1);
    EXPECT_EQ(count(words, QStringLiteral("Row1"), 0), 1);
    EXPECT_EQ(count(words, QStringLiteral("Row30"), 1), 1);
    const PdfWord* first = FindWord(words, QStringLiteral("Row1"));
    ASSERT_NE(first, nullptr);
    // 47600 DIM is 95.2 points from the left. The top below is 168500 / 500 = 337 points, with a
    // wider tolerance because a word's top need not coincide with its field's.
    EXPECT_NEAR(first->xMin, (8000 + 39600) / 500.0, 1);
    EXPECT_NEAR(first->yMin, 168500 / 500.0, 4);
    // Every row once, across the two pages.
    int rows = 0;
    for (int i = 1; i <= 30; ++i)
        rows += count(words, QStringLiteral("Row%1").arg(i));
    EXPECT_EQ(rows, 30);
    const auto continued = std::find_if(words.begin(), words.end(), [](const PdfWord& w) {
        return w.page == 1 && w.text.startsWith(QLatin1String("Row"));
    });
    ASSERT_NE(continued, words.end());
    // The same 337 points as for Row1: the second page starts its lines at the top of the area and
    // does not carry on from where page one stopped.
    EXPECT_NEAR(continued->yMin, 168500 / 500.0, 4) << "the next page's lines start at the area's top";
    EXPECT_NE(FindWord(words, QStringLiteral("2"), 1), nullptr) << "page number";
    EXPECT_NE(FindWord(words, QStringLiteral("PO-5")), nullptr);
    const QString png = testsupport::TestFolder() + QStringLiteral("/service-invoice");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), lastPdf, png});
    // pdftoppm adds the page number to the name, so the -2 file shows that the second page could
    // be drawn.
    EXPECT_TRUE(QFile::exists(png + QStringLiteral("-2.png")));
}

TEST_F(InvoicePdfTest, PaperDecidesTitleCompanyAndBackgroundAndTheNumberCanBeTheSequence) {
    struct Case {
        uint16_t style, paper;
        bool title, company, labels;
        int32_t dateTop;
    };
    // Pre-printed paper gets the company name but neither title nor labels; the two letterhead
    // rows get labels but neither title nor company. The date stays at 45500 (91 points) except on
    // letterhead, where layout 2 moves it to 114000 (228 points) and layout 3 to 144000 (288
    // points).
    const Case cases[] = {{2, kPaperPrePrinted, false, true, false, 45500},
                          {2, kPaperBlank, true, true, true, 45500},
                          {2, kPaperLetterheadLines, false, false, true, 114000},
                          {3, kPaperLetterhead, false, false, true, 144000},
                          {3, kPaperBlankLines, true, true, true, 45500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << "/" << c.paper);
        useLayout(c.style, c.paper);
        // The false leaves out the invoice's own number, so that 1001 can appear.
        const std::vector<PdfWord> words = print(QStringLiteral("paper"), {kTagInvoice, 2, false});
        EXPECT_EQ(FindWord(words, LoadString(1121)) != nullptr, c.title);
        EXPECT_EQ(FindWord(words, QStringLiteral("Foldwell")) != nullptr, c.company);
        EXPECT_EQ(FindWord(words, LoadString(1118)) != nullptr, c.labels);
        EXPECT_NE(FindWord(words, QStringLiteral("1001")), nullptr) << "the sequence number";
        const PdfWord* date = FindWord(words, QStringLiteral("3/15/26"));
        ASSERT_NE(date, nullptr);
        EXPECT_NEAR(date->yMin, c.dateTop / 500.0, 4);
    }
    useLayout(3, kPaperBlank);
    std::vector<PdfWord> words = print(QStringLiteral("own-title"), {kTagCreditMemo, 1, true, "Refund"});
    EXPECT_NE(FindWord(words, QStringLiteral("Refund")), nullptr);
    // The document's own title takes the place of the layout's and is not printed beside it.
    EXPECT_EQ(FindWord(words, LoadString(1121)), nullptr);
    EXPECT_NE(FindWord(words, QStringLiteral("No.")), nullptr) << "the credit memo's number label";
}

// ---- The forms themselves ------------------------------------------------------------------------------

class InvoiceFormTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<RecordingPrinter>();
        // Kept before the move hands the printer to the manager; the tests use it to read the
        // record and to switch failures on.
        rec = p.get();
        rec->num = kPrinterNumInvoices;
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
        NAMED_FORM_INFO header;
        header.tag = kTagInvoice;
        // The job is built directly and not started, so a test can change it first and then call
        // the form's JobStart itself.
        gPrintMgr->theJob = std::make_unique<Job>(kPrinterNumInvoices, &header, kToDevice);
        job = gPrintMgr->theJob.get();
    }
    RecordingPrinter* rec = nullptr;
    Job* job = nullptr;
};

TEST_F(InvoiceFormTest, ACreditMemoJobSwapsTheLabelsAndLetterheadMovesTheDateBlockUntilTheJobEnds) {
    Svc svc(CreateFormPaper(kPaperLetterheadLines));
    // Set before JobStart, which is where the form picks its labels from this code.
    job->formNameCode = 1204;
    ASSERT_TRUE(svc.JobStart(job));
    EXPECT_EQ(svc.bgFlds[1]->Text(), 1242);
    EXPECT_EQ(svc.bgFlds[14]->Text(), 1113);
    // Field 79 goes from 45500 to 114000, which is 68500 lower, while box 0 goes from 33000 to
    // 102000, which is 69000 lower: the parts of the block do not share one distance.
    EXPECT_EQ(svc.flds->Find(79)->y, 114000);
    EXPECT_EQ(svc.bgFlds[0]->rect().y, 102000);
    EXPECT_EQ(svc.bgFlds[3]->rect().y, 113000);
    // The labels and positions belong to the job, not to the form, so JobEnd puts them back even
    // when it is told false; otherwise the next job on this form would start from the moved block.
    ASSERT_TRUE(svc.JobEnd(false, job));
    EXPECT_EQ(svc.bgFlds[1]->Text(), 1112);
    EXPECT_EQ(std::pair(svc.flds->Find(79)->y, svc.flds->Find(45)->y), std::pair(45500, 45500));
    EXPECT_EQ(std::pair(svc.bgFlds[0]->rect().y, svc.bgFlds[2]->rect().y), std::pair(33000, 44000));

    Prof receipt(CreateFormPaper(kPaperBlank));
    // Another code swaps other labels: here label 9 changes as well, which the credit memo's job
    // leaves out of its changes in the checks above.
    job->formNameCode = 1205;
    ASSERT_TRUE(receipt.JobStart(job));
    EXPECT_EQ(receipt.bgFlds[1]->Text(), 1241);
    EXPECT_EQ(receipt.bgFlds[9]->Text(), 1286) << "sold to";
    EXPECT_EQ(receipt.flds->Find(79)->y, 45500) << "blank paper keeps the block";
    ASSERT_TRUE(receipt.JobEnd(false, job));
    EXPECT_EQ(receipt.bgFlds[9]->Text(), 1113);
}

TEST_F(InvoiceFormTest, DescriptionsTakeTheLinesTheyNeedAndAtLeastOne) {
    Prof prof(CreateFormPaper(kPaperPrePrinted));
    ASSERT_TRUE(prof.JobStart(job));
    INVOICE1_INFO header;
    header.tag = kTagInvoice;
    header.data = std::make_shared<PrintTextBuffer>();
    ASSERT_TRUE(prof.NextForm(kTagInvoice, job));
    ASSERT_TRUE(prof.PrintForm(&header));
    LINE_ITEM line;
    line.tag = kTagLineItem;
    line.data = std::make_shared<PrintTextBuffer>();
    struct Case {
        uint16_t desc;
        int lines;
    };
    // No text still takes one line, so a line without a description keeps its row; two line breaks
    // make three lines.
    const Case cases[] = {{kNoText, 1},
                          {line.data->add(std::string_view("Oak")), 1},
                          {line.data->add(std::string_view("Line one\nLine two\nLine three")), 3}};
    for (const Case& c : cases) {
        line.desc = c.desc;
        ASSERT_TRUE(prof.PrintForm(&line));
        // linesPerDetail describes the line printed last, so it is read right after each
        // PrintForm.
        EXPECT_EQ(prof.linesPerDetail, c.lines);
    }
    const std::vector<std::string> texts = rec->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Line three"), texts.end());
    ASSERT_TRUE(prof.JobEnd(true, job));
    // Checked before the second form prints, because both forms draw on the same recorder and its
    // count goes on.
    EXPECT_EQ(rec->boxes, 0) << "pre-printed paper draws no background";

    Prof lined(CreateFormPaper(kPaperBlankLines));
    ASSERT_TRUE(lined.JobStart(job));
    // The same job is used for a second form, so its form count is put back before NextForm.
    job->formCount = 1;
    ASSERT_TRUE(lined.NextForm(kTagInvoice, job));
    ASSERT_TRUE(lined.PrintForm(&header));
    ASSERT_TRUE(lined.JobEnd(true, job));
    // The count was 0 until here, so all 12 come from this one page on lined blank paper.
    EXPECT_EQ(rec->boxes, 12) << "every box and label box of the layout";
}

// ---- The product layout -------------------------------------------------------------------------------

TEST_F(InvoicePdfTest, AProductInvoiceRunsOverTwoPagesWithItsOrderDetailsOnEach) {
    useLayout(1, kPaperBlankLines);
    const std::vector<PdfWord> words = print(QStringLiteral("product"), {kTagInvoice, 40}, 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        EXPECT_GE(count(words, QStringLiteral("PO-5"), page), 1);
        EXPECT_GE(count(words, QStringLiteral("Net30"), page), 1);
        EXPECT_GE(count(words, LoadString(1126), page), 1) << "the order details' labels";
    }
    EXPECT_EQ(count(words, QStringLiteral("Row1"), 0), 1);
    EXPECT_EQ(count(words, QStringLiteral("Row40"), 1), 1);
    EXPECT_EQ(count(words, QStringLiteral("4,321.50"), 1), 1);
    const PdfWord* first = FindWord(words, QStringLiteral("Row1"));
    ASSERT_NE(first, nullptr);
    // 87800 DIM is 175.6 points from the left, and the lines start at 168000 / 500 = 336 points.
    EXPECT_NEAR(first->xMin, (12800 + 75000) / 500.0, 1);
    EXPECT_NEAR(first->yMin, 168000 / 500.0, 4);
    const QString png = testsupport::TestFolder() + QStringLiteral("/product-invoice");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), lastPdf, png});
    EXPECT_TRUE(QFile::exists(png + QStringLiteral("-2.png")));
}

TEST_F(InvoiceFormTest, OnLetterheadTheProductDateBlockMovesDownUntilTheJobEndsEvenAFailedOne) {
    for (const bool failing : {false, true}) {
        Prod prod(CreateFormPaper(kPaperLetterheadLines));
        // Copied before JobStart, which changes the box; the copy is what the end of the job is
        // measured against.
        const D_RECT shipTo = prod.bgFlds[22]->rect();
        ASSERT_TRUE(prod.JobStart(job));
        // Both fields go down by 74500, from 45500 to 120000.
        EXPECT_EQ(std::pair(prod.flds->Find(79)->y, prod.flds->Find(45)->y), std::pair(120000, 120000));
        // The ship-to lines stop 28500 below 78000, so the fifth is cut (0 high in the 7000 data font).
        const Fld* fifth = prod.flds->Find(59);
        // 78000 + 28500 = 106500: the field's bottom is held there, and its height gives way.
        EXPECT_EQ(fifth->y + fifth->h, 106500);
        EXPECT_LT(fifth->h, prod.lineHeight);
        EXPECT_EQ(prod.bgFlds[22]->rect().h, shipTo.h - 6000);
        // Switched on after JobStart, so the start succeeds and the failure falls to JobEnd.
        rec->failPages = failing;
        job->formCount = 1;
        INVOICE1_INFO header;
        header.tag = kTagInvoice;
        header.data = std::make_shared<PrintTextBuffer>();
        header.POnum = header.data->add(std::string_view("PO-9"));
        // The failing round prints nothing: JobEnd still has a last page to end, and that page's
        // failure is what it returns.
        if (!failing) {
            ASSERT_TRUE(prod.NextForm(kTagInvoice, job));
            ASSERT_TRUE(prod.PrintForm(&header));
        }
        EXPECT_EQ(prod.JobEnd(true, job), !failing);
        rec->failPages = false;
        // Checked in both rounds: the block must be back in place even though JobEnd returned
        // false, or the form would keep the moved positions.
        EXPECT_EQ(std::pair(prod.flds->Find(79)->y, prod.flds->Find(45)->y), std::pair(45500, 45500));
        EXPECT_EQ(prod.bgFlds[22]->rect(), shipTo);
    }
}

TEST_F(InvoiceFormTest, ProductLinesTakeTheirDescriptionsLinesAndPrintZerosAsZeros) {
    Prod prod(CreateFormPaper(kPaperPrePrinted));
    ASSERT_TRUE(prod.JobStart(job));
    INVOICE1_INFO header;
    header.tag = kTagInvoice;
    header.data = std::make_shared<PrintTextBuffer>();
    job->formCount = 1;
    ASSERT_TRUE(prod.NextForm(kTagInvoice, job));
    ASSERT_TRUE(prod.PrintForm(&header));
    LINE_ITEM line;
    line.tag = kTagLineItem;
    line.data = std::make_shared<PrintTextBuffer>();
    line.desc = line.data->add(std::string_view("Oak\nAsh\nElm"));
    line.code = line.data->add(std::string_view("W-1"));
    ASSERT_TRUE(prod.PrintForm(&line));
    EXPECT_EQ(prod.linesPerDetail, 3);
    // The same record is printed again with a new description; its code stays as it was.
    line.desc = line.data->add(std::string_view("Next"));
    ASSERT_TRUE(prod.PrintForm(&line));
    // Finds the first drawing of a text, or -1. If both texts were missing the difference below
    // would be 0, so the check would still fail.
    const auto y = [&](const std::string& text) {
        for (const Drawn& d : rec->drawn)
            if (d.text == text)
                return d.rect.y;
        return -1;
    };
    // The second line starts below all three rows of the first: its distance follows the
    // description's height, not a fixed row.
    EXPECT_EQ(y("Next") - y("Oak"), 3 * prod.lineHeight);
    const std::vector<std::string> texts = rec->texts();
    // Amounts go out at their decimal tab: the whole part and the decimals apart.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ".00"), 4) << "amount and price of both lines";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 7) << "and the quantities without decimals";
    const size_t before = rec->drawn.size();
    COMMON_FORM_HDR statementLine;
    // This tag is neither the invoice's nor a line item's. The form accepts such a record and
    // draws nothing for it, which the unchanged count shows.
    statementLine.tag = 7;
    EXPECT_TRUE(prod.PrintForm(&statementLine));
    EXPECT_EQ(rec->drawn.size(), before);
    ASSERT_TRUE(prod.JobEnd(true, job));
}

} // namespace
