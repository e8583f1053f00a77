// The printed form base (company block, logo, paper sequencing, alignment aids) and the voucher check,
// first through a recording printer, then printed through the job interface into PDFs read back with the
// PDF tools.

#include "../PrintRunner.h"
#include "../RecordingPrinter.h"

#include "printing/engine/Art.h"
#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFrame.h"
#include "printing/layouts/CheckForms.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// A single-document form on the paper it is given; it prints nothing of its own.
class PaperForm : public SemifForm {
public:
    explicit PaperForm(std::unique_ptr<Semif> sheets)
        : SemifForm(USFlds, USCompanyAddrFlds, 36000, 15000, 102000, 30000, 15000, 15000, 18000, 18000,
                    nullptr, nullptr) {
        // The form owns the sheets from here on; a test that wants to look at them later has to
        // keep a plain pointer before handing them over.
        paper = std::move(sheets);
    }
};

class PrintedFormTest : public PrintEngineTest {
protected:
    // The print manager owns the printer, and rec is a plain pointer to it, valid as long as the
    // manager keeps that printer. The frame is reset so that no offset from an earlier test shifts
    // the recorded positions.
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<RecordingPrinter>();
        rec = p.get();
        rec->num = kPrinterNumChecks;
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
    }
    // The current job, with a header whose data block holds the company lines when asked.
    Job& startJob(bool withCompany, bool coName = true, bool logo = false) {
        // Storing the new job destroys the one before it, so a reference from an earlier call must
        // not be used after the next. The first test below therefore ends its form's job before it
        // starts another.
        NAMED_FORM_INFO header;
        header.tag = kTagCheck;
        if (withCompany) {
            header.data = std::make_shared<PrintTextBuffer>();
            // Places marked kNoText draw nothing, so this company block has two lines.
            header.companyName = {header.data->add(std::string_view("Fold & Co")),
                                  header.data->add(std::string_view("1 Mill Lane")), kNoText, kNoText,
                                  kNoText};
        }
        gPrintMgr->theJob = std::make_unique<Job>(kPrinterNumChecks, &header, kToDevice);
        Job& job = *gPrintMgr->theJob;
        job.printCoName = coName;
        job.printLogo = logo;
        return job;
    }
    RecordingPrinter* rec = nullptr;
};

TEST_F(PrintedFormTest, TheCompanyBlockNeedsADataBlockAndMovesIntoAnUnusedLogoPlace) {
    LVouChk check(kTagCheck, 0);
    Job& bare = startJob(false);
    ASSERT_TRUE(check.JobStart(&bare));
    ASSERT_TRUE(check.PrintCompanyName());
    EXPECT_TRUE(rec->drawn.empty()) << "no data block, no company name, although the job prints it";
    // The lines normally run from 36000 with a width of 102000, so their right edge is at 138000.
    // Starting at 15000, they need 123000 to reach the same edge.
    EXPECT_EQ(std::pair(check.addrFlds[0].x, check.addrFlds[0].w), std::pair(15000, 123000))
        << "without the logo the lines start at the logo's place and keep their right edge";
    check.JobEnd(true, &bare);

    LVouChk second(kTagCheck, 0);
    Job& job = startJob(true, true, true);
    ASSERT_TRUE(second.JobStart(&job));
    // With the logo printed, its place is taken and the block keeps its own position.
    EXPECT_EQ(std::pair(second.addrFlds[0].x, second.addrFlds[0].w), std::pair(36000, 102000));
    ASSERT_TRUE(second.PrintCompanyName());
    ASSERT_EQ(rec->texts(), (std::vector<std::string>{"Fold & Co", "1 Mill Lane"}));
    EXPECT_EQ(rec->drawn[1].rect.y - rec->drawn[0].rect.y, second.addrFlds[0].h);
    // JobStart moved the first form's lines, so each form has to work on its own copy of the
    // table; otherwise the shift would reach later forms.
    EXPECT_EQ(USCompanyAddrFlds[0].x, 36000) << "the shared table is not written";

    rec->drawn.clear();
    // The flag is changed after JobStart and still takes effect, so it is read when the block is
    // printed.
    job.printCoName = false;
    ASSERT_TRUE(second.PrintCompanyName());
    EXPECT_TRUE(rec->drawn.empty());
}

TEST_F(PrintedFormTest, LaserSheetsHoldThreeFormsAfterAnOptionalPartialSheet) {
    struct Case {
        uint16_t firstSpecial;
        std::vector<int> sheetStarts; // forms that start a new sheet (after the first)
    };
    // With no partial sheet, forms 1 to 3 share the first sheet, and 4 and 7 start new ones. With
    // a partial sheet of two, forms 1 and 2 use it up, so the full sheets start at 3 and 6.
    for (const Case& c : {Case{0, {4, 7}}, Case{2, {3, 6}}}) {
        PaperForm form(std::make_unique<LaserForm>(126000, 21, 3, true));
        Job& job = startJob(false);
        job.firstSpecial = c.firstSpecial;
        // The recording printer is shared by both cases, so its page count starts again.
        rec->pages = 0;
        std::vector<int32_t> y;
        std::vector<int> starts;
        for (int n = 1; n <= 7; ++n) {
            const int before = rec->pages;
            ASSERT_TRUE(form.NextForm(kTagCheck, &job)) << n;
            // Form 1 adds no page in either case, so the list holds only the changes of sheet
            // after it.
            if (rec->pages > before)
                starts.push_back(n);
            y.push_back(gPrintMgr->currFrame.y);
        }
        EXPECT_EQ(starts, c.sheetStarts) << "first special " << c.firstSpecial;
        // The counter holds the number of the next form: it starts at 1 and stands at 8 after
        // seven forms.
        EXPECT_EQ(job.formCount, 8);
        // With a partial sheet of two, form 3 is already on the next sheet, so the distance means
        // nothing there.
        if (c.firstSpecial == 0) {
            EXPECT_EQ(y[2] - y[0], 2 * 126000) << "form 3 sits two form heights below form 1";
        }
    }

    PaperForm form(std::make_unique<LaserForm>(126000, 21, 3, true));
    Job& job = startJob(false);
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(form.NextForm(kTagCheck, &job));
    // Three forms have filled the sheet, so the fourth needs a new page, and that is the step made
    // to fail.
    rec->failPages = true;
    EXPECT_FALSE(form.NextForm(kTagCheck, &job));
    EXPECT_EQ(job.formCount, 4) << "a failed form does not count";
}

TEST_F(PrintedFormTest, APartialSheetFedSidewaysTurnsTheFirstPageWithItsIndents) {
    rec->lowPrinter = std::make_unique<ImageLowPrinter>();
    // The sheets below are built without a tear-off strip, so a true flag afterwards can only have
    // come from here.
    gPrintMgr->tearOffStripPresent = true;
    struct Case {
        int mode;
        bool turned;
    };
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        rec->partialMode = c.mode;
        // The case before may have left the printer and the frame changed, so both are put back
        // first.
        rec->isLandscape = false;
        rec->turnedLandscape = c.turned;
        PR_ResetFrame();
        auto paper = std::make_unique<LaserForm>(126000, 21, 3, false);
        // Kept before the move, because the form takes over the sheets and the test still needs
        // their indents.
        LaserForm* sheets = paper.get();
        PaperForm form(std::move(paper));
        Job& job = startJob(false);
        // A partial sheet with one form on it: the first NextForm call lands on that sheet and the
        // second opens the first full one.
        job.firstSpecial = 1;
        ASSERT_TRUE(form.NextForm(kTagCheck, &job));
        EXPECT_TRUE(rec->isLandscape);
        EXPECT_TRUE(sheets->tearOff) << "taken from the print manager";
        // A turned page needs no indent along the long axis. Mode 3 moves the form in by half of
        // the short-axis indent, the other mode by all of it.
        const int32_t dx = c.turned ? 0 : sheets->LongAxisIndent();
        const int32_t dy = c.mode == 3 ? sheets->ShortAxisIndent(1) / 2 : sheets->ShortAxisIndent(1);
        EXPECT_EQ(std::pair(gPrintMgr->currFrame.x, gPrintMgr->currFrame.y), std::pair(dx, dy)) << c.mode;
        // If the indent were 0, the comparison above would hold even with no indent applied.
        EXPECT_NE(dy, 0);
        ASSERT_TRUE(form.NextForm(kTagCheck, &job));
        EXPECT_FALSE(rec->isLandscape) << "the first full sheet is upright again";
    }
}

TEST_F(PrintedFormTest, AlignmentAidsFrameTheKeyFieldAndSamplesPrintEveryField) {
    Form base;
    EXPECT_EQ(base.FormHeightInLines(), 66);
    LVouChk check(kTagCheck, 0);
    EXPECT_EQ(check.FormHeightInLines(), 42);
    // The frame is moved first, so the expected grids below have to contain this offset.
    PR_MoveFrameRel(1000, 2000);
    check.DrawAlignmentGrid();
    Form invoice(ProdLocalFlds, ProdLineItemFlds, &ProdLineArea);
    invoice.DrawAlignmentGrid();
    ASSERT_EQ(rec->grids.size(), 2u);
    // The grid is the field's box with 18000 added on the left and right and 12000 above, shifted
    // by the frame: x is 250000 + 1000 - 18000 = 233000 and y is 48000 + 2000 - 12000 = 38000.
    EXPECT_EQ(rec->grids[0], (D_RECT{250000 + 1000 - 18000, 48000 + 2000 - 12000, 45000 + 36000, 30000}))
        << "the amount field on a check";
    EXPECT_EQ(rec->grids[1], (D_RECT{225200 + 1000 - 18000, 45500 + 2000 - 12000, 72000, 30000}))
        << "the first field elsewhere";

    Job& job = startJob(false);
    ASSERT_TRUE(check.JobStart(&job));
    ASSERT_TRUE(check.PrintSample(kTagCheck, &job, true, true));
    const std::vector<std::string> texts = rec->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "**1,234.56"), texts.end());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "01/01/2026"), 3) << "the check and both stubs";
    // Two grids came from the direct calls above; the third was drawn by PrintSample.
    EXPECT_EQ(rec->grids.size(), 3u);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), LoadString(1282).toStdString()), texts.end())
        << "the voucher check draws no pointer line";

    rec->drawn.clear();
    invoice.JobStart(&job);
    ASSERT_TRUE(invoice.DrawPointerLine());
    // The line is drawn as two pieces at one height, told apart by their justification.
    ASSERT_EQ(rec->drawn.size(), 2u);
    EXPECT_EQ(rec->drawn[0].rect.y, 237000 - 6000);
    EXPECT_EQ(std::pair(rec->drawn[0].just, rec->drawn[1].just), std::pair(uint16_t(0), uint16_t(2)));
}

TEST_F(PrintedFormTest, VoucherDetailLinesFillTheStubsWithinTheirLimits) {
    LVouChk a(kTagCheck, 0), b(kTagCheck, 0);
    // Patching one form's heights must not reach another form of the same type, although both
    // start from the same table.
    a.flds->PatchFldHeights(9000);
    EXPECT_EQ(b.flds->h, 6000) << "patched heights stay in their form";

    LVouChk pay(kTagPayCheck, 0);
    Job& job = startJob(false);
    ASSERT_TRUE(pay.JobStart(&job));
    // The texts are added to one block that is shared by the records, and each record holds
    // offsets into it, so the block has to stay alive as long as they do.
    auto data = std::make_shared<PrintTextBuffer>();
    PAY_CHECK_DETAIL line;
    line.tag = kTagPayCheckDetail;
    line.data = data;
    line.cols = {data->add(std::string_view("Salary")), data->add(std::string_view("80 h"))};
    line.amt0.dollars = 2000;
    line.amt1.dollars = 6000;
    ASSERT_TRUE(pay.PrintForm(&line)) << "a detail line before any check";
    EXPECT_EQ(pay.detailCount, 1);
    // The amounts are aligned on their decimal point: two draws each.
    ASSERT_EQ(rec->drawn.size(), 12u);
    std::vector<int32_t> xs;
    // A stub takes six draws: two texts, then two amounts of two draws each. The picked indices
    // are the start of each column, 0, 1, 2 and 4 for the upper stub, and the same plus 6 for the
    // lower one.
    for (size_t i : {0, 1, 2, 4, 6, 7, 8, 10})
        xs.push_back(rec->drawn[i].rect.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{22000, 105000, 188000, 236000, 22000, 105000, 188000, 236000}))
        << "the paycheck columns, although the detail table is the check's";
    // The lower stub repeats the upper one 126000 further down the page.
    EXPECT_EQ(rec->drawn[6].rect.y - rec->drawn[0].rect.y, 126000);

    // The detail area is 96000 high: lines of 6000 fill it with 16, and lines of 7000 fit 13
    // times, since 14 would need 98000.
    for (int32_t height : {6000, 7000}) {
        LVouChk check(kTagCheck, 0);
        ASSERT_TRUE(check.JobStart(&job));
        // Set after JobStart, so that this is the height in force when the lines are printed.
        check.lineHeight = height;
        CHECK_DETAIL d;
        d.tag = kTagCheckDetail;
        d.data = data;
        d.cols = {data->add(std::string_view("Rent")), kNoText};
        d.amt.dollars = 10;
        // Twenty lines are more than fit at either height. The surplus is dropped without an
        // error, so a long list does not stop the job; detailCount holds just the printed ones.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(check.PrintForm(&d)) << "dropped lines still count as printed";
        EXPECT_EQ(check.detailCount, height == 6000 ? 16 : 13) << height;
    }
    // A paycheck has no count limit, only the area's: 5000-high lines, 19 of them fit.
    LVouChk longPay(kTagPayCheck, 0);
    ASSERT_TRUE(longPay.JobStart(&job));
    longPay.lineHeight = 5000;
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(longPay.PrintForm(&line));
    // 19 lines of 5000 take 95000, and a twentieth would need 100000.
    EXPECT_EQ(longPay.detailCount, 19);
}

// ---- Through the job interface into PDFs ---------------------------------------------------------------

class CheckPdfTest : public PrintEngineTest {
protected:
    // The printer kinds, the device printer and the check forms are registered first, since saving
    // the setup and running a job below rely on them.
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterCheckForms();
        PageFormat letter;
        // Without margins a position on the form is also the position on the page, so the tests
        // can compare field coordinates with the words found in the PDF.
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        // The voucher style for the check printer.
        CheckPrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        setup.subDoc = 5;
        setup.printCoName = true;
        // The job finds its setup through this printer number, so the style has to be saved under
        // it; 0xFFFF means that the save failed.
        ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
        ASSERT_TRUE(folder.isValid());
    }
    // Tests fill this by position, as in {kTagCheck, 0, 0, 2}, so the order of the members
    // matters.
    struct CheckData {
        int32_t tag = kTagCheck;
        uint32_t dollars = 1234, cents = 56;
        int details = 6;
        bool fiveAddressLines = false;
    };
    // Returns the job as a function instead of running it, because the runner calls it once per
    // pass. It holds its own copy of the check data, but results is just a pointer: the vector
    // must outlive the run, and it collects the outcomes of all passes.
    std::function<void()> job(CheckData c, std::vector<int>* results = nullptr) {
        return [=] {
            NAMED_FORM_INFO header;
            header.tag = c.tag;
            header.data = std::make_shared<PrintTextBuffer>();
            header.companyName = {header.data->add(std::string_view("Foldwell Joinery")),
                                  header.data->add(std::string_view("12 Quay Road")), kNoText, kNoText,
                                  kNoText};
            // A job that did not start has nothing to end.
            if (PR_StartPrintJob(kPrinterNumChecks, &header, false) != 0)
                return;
            auto data = std::make_shared<PrintTextBuffer>();
            CHECK1_INFO check;
            check.tag = c.tag;
            check.data = data;
            check.seqno = 1017;
            // Day, month and years since 1900: 15 March 2026, printed as 3/15/26.
            check.date = PR_DATE{15, 3, 126};
            check.amt.dollars = c.dollars;
            // Cents become hundred-thousandths: 56 is 56000.
            check.amt.fractions = c.cents * 1000;
            // The part in braces belongs to the stored name but must not appear on paper.
            check.payee = data->add(std::string_view("Lumberyard Supplies {vendor}"));
            check.addr = {data->add(std::string_view("4 Timber Way")), data->add(std::string_view("Oakton")),
                          kNoText, kNoText, kNoText};
            if (c.fiveAddressLines)
                check.addr = {
                    data->add(std::string_view("Attn Accounts")), data->add(std::string_view("Unit 3")),
                    data->add(std::string_view("4 Timber Way")), data->add(std::string_view("Oakton")),
                    data->add(std::string_view("Westshire"))};
            check.memo = data->add(std::string_view("Invoice 88"));
            check.acctname = data->add(std::string_view("Operating"));
            // PR_PrintForm reports success with 1; any other result stops the detail lines and is
            // passed on to the end of the job.
            bool ok = PR_PrintForm(&check, kStampNone) == 1;
            if (results)
                results->push_back(ok);
            for (int i = 0; i < c.details && ok; ++i) {
                int r = 0;
                if (c.tag == kTagPayCheck) {
                    PAY_CHECK_DETAIL line;
                    line.tag = kTagPayCheckDetail;
                    line.data = data;
                    line.cols = {data->add("Wage" + std::to_string(i + 1)),
                                 data->add(std::string_view("40"))};
                    line.amt0.dollars = 100 + i;
                    line.amt1.dollars = 200 + i;
                    r = PR_PrintForm(&line, kStampNone);
                } else {
                    CHECK_DETAIL line;
                    line.tag = kTagCheckDetail;
                    line.data = data;
                    line.cols = {data->add("Bill" + std::to_string(i + 1)),
                                 data->add(std::string_view("Lumber"))};
                    line.amt.dollars = 10 + i;
                    r = PR_PrintForm(&line, kStampNone);
                }
                ok = r == 1;
                if (results)
                    results->push_back(ok);
            }
            PR_EndPrintJob(ok, nullptr);
        };
    }
    std::vector<PdfWord> print(const char* name, CheckData c, std::vector<int>* results = nullptr) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        view = TestPrintView{};
        // One page and a sound file are checked for each print, so the tests need to look only at
        // the words. The path is kept for those that run further tools on the PDF.
        const RunResult run = RunJobToPdf(path, view, job(c, results));
        EXPECT_EQ(run.pages, 1) << name;
        EXPECT_TRUE(run.written) << name;
        EXPECT_TRUE(PdfIsSound(path)) << name;
        lastPdf = path;
        return PdfWords(path);
    }
    // Compares whole words, so counting Bill1 does not also count Bill13.
    static int count(const std::vector<PdfWord>& words, const QString& text) {
        return int(
            std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; }));
    }
    QTemporaryDir folder;
    TestPrintView view;
    QString lastPdf;
};

TEST_F(CheckPdfTest, AVoucherCheckShowsItsFaceStubsAndCompanyAtTheirPlaces) {
    const std::vector<PdfWord> words = print("voucher.pdf", {});
    // 500 DIM to the point.
    const PdfWord* date = FindWord(words, QStringLiteral("3/15/26"));
    ASSERT_NE(date, nullptr);
    // The tolerance is wider vertically, because yMin is the top of the word's box and not that of
    // the field.
    EXPECT_NEAR(date->xMin, 251500 / 500.0, 2);
    EXPECT_NEAR(date->yMin, 30000 / 500.0, 4);
    EXPECT_EQ(count(words, QStringLiteral("3/15/26")), 3) << "the check and both stubs";
    const PdfWord* payee = FindWord(words, QStringLiteral("Lumberyard"));
    ASSERT_NE(payee, nullptr);
    EXPECT_NEAR(payee->xMin, 42000 / 500.0, 2);
    EXPECT_NEAR(payee->yMin, 48000 / 500.0, 4);
    EXPECT_EQ(count(words, QStringLiteral("Lumberyard")), 3);
    EXPECT_EQ(count(words, QStringLiteral("{vendor}")), 0) << "nothing after the brace";
    const PdfWord* amount = FindWord(words, QStringLiteral("**1,234.56"));
    ASSERT_NE(amount, nullptr);
    // The test asks only that the amount lies inside its field, from 500 to 590 points, and not
    // where in the field it starts.
    EXPECT_GE(amount->xMin, 250000 / 500.0 - 1);
    EXPECT_LE(amount->xMax, (250000 + 45000) / 500.0 + 1);
    EXPECT_NEAR(amount->yMin, 48000 / 500.0, 4);
    const PdfWord* words1 = FindWord(words, QStringLiteral("One"));
    ASSERT_NE(words1, nullptr);
    EXPECT_NEAR(words1->xMin, 18000 / 500.0, 2);
    EXPECT_NEAR(words1->yMin, 60000 / 500.0, 4);
    // The stars follow the cents with no space, so both form one word; the height ties it to the
    // line that starts with One.
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
        return w.text.startsWith(QLatin1String("56/100*")) && std::abs(w.yMin - words1->yMin) < 1;
    })) << "the words end with the cents and the line is filled with stars";
    // The amount on the face carries two stars in front, so it is a different word and does not
    // count here.
    EXPECT_EQ(count(words, QStringLiteral("1,234.56")), 2) << "the two stub amounts";
    EXPECT_EQ(count(words, QStringLiteral("88")), 3) << "the memo on the check and both stubs";
    EXPECT_EQ(count(words, QStringLiteral("Operating")), 2);
    const PdfWord* street = FindWord(words, QStringLiteral("Timber"));
    ASSERT_NE(street, nullptr);
    EXPECT_NEAR(street->yMin, 72000 / 500.0, 4);
    // The stock data font is 7000 high: the lines are that far apart.
    for (int i = 1; i <= 6; ++i) {
        const QString bill = QStringLiteral("Bill%1").arg(i);
        ASSERT_EQ(count(words, bill), 2) << i;
        const PdfWord* upper = FindWord(words, bill);
        // The first line is at 144000 and the sixth at 144000 + 5 × 7000 = 179000, which is 358
        // points.
        EXPECT_NEAR(upper->yMin, (144000 + (i - 1) * 7000) / 500.0, 3) << i;
        EXPECT_NEAR(upper->xMin, 22000 / 500.0, 2);
    }
    const PdfWord* company = FindWord(words, QStringLiteral("Foldwell"));
    ASSERT_NE(company, nullptr);
    EXPECT_NEAR(company->xMin, 15000 / 500.0, 2) << "no logo: the block starts at the logo's place";
    EXPECT_NEAR(company->yMin, 15000 / 500.0, 4);
    EXPECT_NE(FindWord(words, QStringLiteral("Quay")), nullptr);

    // The picture goes outside folder, which is deleted with the fixture. The tool adds the page
    // number itself, hence the -1 in the name checked below.
    const QString png = testsupport::TestFolder() + QStringLiteral("/voucher-check");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), lastPdf, png});
    EXPECT_TRUE(QFile::exists(png + QStringLiteral("-1.png")));
}

// A payee with five address lines: the memo prints below the fifth line, not over it.
TEST_F(CheckPdfTest, AVoucherChecksMemoClearsTheFifthAddressLine) {
    CheckData data;
    data.fiveAddressLines = true;
    const std::vector<PdfWord> words = print("voucher-five.pdf", data);
    const PdfWord* fifth = FindWord(words, QStringLiteral("Westshire"));
    const PdfWord* fourth = FindWord(words, QStringLiteral("Oakton"));
    ASSERT_TRUE(fifth && fourth);
    EXPECT_NEAR(fifth->yMin, 96000 / 500.0, 4);
    const PdfWord* memo = nullptr;
    // The memo is on the stubs too, so the topmost match is the one on the face.
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("Invoice") && (!memo || w.yMin < memo->yMin))
            memo = &w;
    ASSERT_TRUE(memo) << "the memo on the check's face";
    EXPECT_LT(memo->yMin, 138000 / 500.0) << "the face, not a stub";
    EXPECT_GE(memo->yMin, fifth->yMax - 1) << "below the fifth line";
    // As far below it as the address lines are apart.
    EXPECT_NEAR(memo->yMin - fifth->yMin, fifth->yMin - fourth->yMin, 1);
    const QString png = testsupport::TestFolder() + QStringLiteral("/voucher-check-five-lines");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), lastPdf, png});
    EXPECT_TRUE(QFile::exists(png + QStringLiteral("-1.png")));
}

TEST_F(CheckPdfTest, AZeroCheckShowsNoAmountOnItsFaceAndLongChecksDropLines) {
    // Zero dollars, zero cents and two detail lines. The payee has to be there, so that the
    // missing amount can't be explained by an empty page.
    std::vector<PdfWord> words = print("zero.pdf", {kTagCheck, 0, 0, 2});
    EXPECT_NE(FindWord(words, QStringLiteral("Lumberyard")), nullptr);
    for (const PdfWord& w : words)
        EXPECT_FALSE(w.text.startsWith(QLatin1String("**")) || w.text == QLatin1String("Zero") ||
                     w.text.contains(QLatin1String("/100")))
            << w.text.toStdString();

    std::vector<int> results;
    words = print("long.pdf", {kTagCheck, 5, 0, 17}, &results);
    // One check and 17 lines make 18 results, and the job runs in two passes, which makes 36. The
    // dropped lines are among them and count as printed.
    EXPECT_EQ(results, std::vector<int>(2 * 18, 1)) << "the check and every line print, in every pass";
    EXPECT_EQ(count(words, QStringLiteral("Bill13")), 2);
    EXPECT_EQ(count(words, QStringLiteral("Bill14")), 0) << "13 lines of 7000 fill the 96000-high area";
}

TEST_F(CheckPdfTest, APaycheckHeadsBothStubsAndListsItsPayLines) {
    const std::vector<PdfWord> words = print("paycheck.pdf", {kTagPayCheck, 980, 25, 6});
    const QString heading = LoadString(1299);
    // The words are compared one by one, so this works as long as the heading is a single word.
    EXPECT_EQ(count(words, heading), 2);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(count(words, QStringLiteral("Wage%1").arg(i)), 2) << i;
    const PdfWord* date = FindWord(words, QStringLiteral("3/15/26"));
    ASSERT_NE(date, nullptr);
    EXPECT_NEAR(date->xMin, 251500 / 500.0, 2);
    EXPECT_EQ(count(words, QStringLiteral("205.00")), 2) << "the last line's second amount on both stubs";
    EXPECT_EQ(count(words, QStringLiteral("105.00")), 2) << "and its first";
}

// A standard check on laser sheets of three with a tear-off strip.
class SheetCheck : public Check {
public:
    SheetCheck()
        : Check(StdUSFlds, kLVouCoAddr.x, kLVouCoAddr.y, kLVouCoAddr.w, kLVouCoAddr.h, USCompanyAddrFlds,
                15000, 15000, 198000, 90000, nullptr, nullptr) {
        // Replaces whatever paper the base class set up: forms 126000 high, three to a sheet.
        paper = std::make_unique<LaserForm>(126000, 21, 3, true);
    }
    // Accepts check records only. The cast gives null for anything else, and the form then reports
    // failure instead of passing the record on.
    bool PrintForm(COMMON_FORM_HDR* record) override {
        auto* check = dynamic_cast<CHECK1_INFO*>(record);
        return check && Check::PrintForm(check, addr_tags);
    }
};

TEST_F(CheckPdfTest, ThreeStandardChecksShareOneLaserSheet) {
    // The maker is found by the tag and the setup's subDoc, so the 7 here and the 7 saved below
    // have to match. The choice owns the form it returns.
    RegisterFormMaker(kTagCheck, 7, [](Printer&, PRINT_TO_WHERE) {
        FormChoice choice;
        choice.owned = std::make_unique<SheetCheck>();
        return choice;
    });
    CheckPrinter setup;
    ASSERT_TRUE(setup.DefaultSetup());
    setup.subDoc = 7;
    // Saved over the voucher setup that the fixture stored under the same number.
    ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
    const QString path = folder.filePath(QStringLiteral("sheet.pdf"));
    const RunResult run = RunJobToPdf(path, view, [] {
        NAMED_FORM_INFO header;
        header.tag = kTagCheck;
        if (PR_StartPrintJob(kPrinterNumChecks, &header, false) != 0)
            return;
        bool ok = true;
        for (const char* payee : {"Alder", "Birch", "Cedar"}) {
            auto data = std::make_shared<PrintTextBuffer>();
            CHECK1_INFO check;
            check.tag = kTagCheck;
            check.data = data;
            check.date = PR_DATE{1, 4, 126};
            check.amt.dollars = 75;
            check.payee = data->add(std::string_view(payee));
            // After a failure the remaining checks are skipped, and the job is ended as failed.
            ok = ok && PR_PrintForm(&check, kStampNone) == 1;
        }
        PR_EndPrintJob(ok, nullptr);
    });
    EXPECT_EQ(run.pages, 1);
    EXPECT_TRUE(PdfIsSound(path));
    const std::vector<PdfWord> words = PdfWords(path);
    const char* payees[] = {"Alder", "Birch", "Cedar"};
    for (int i = 0; i < 3; ++i) {
        const PdfWord* w = FindWord(words, QString::fromLatin1(payees[i]));
        ASSERT_NE(w, nullptr) << payees[i];
        EXPECT_EQ(w->page, 0);
        // Each check sits one form height below the last: 48000, 174000 and 300000, or 96, 348 and
        // 600 points.
        EXPECT_NEAR(w->yMin, (48000 + i * 126000) / 500.0, 4) << payees[i];
    }
}

// A logo that draws a small picture and remembers where, in page elements.
class BoxArt : public Art {
public:
    bool get(uint16_t, const QString&) override { return true; }
    bool put(uint16_t) override { return true; }
    QString name() const override { return QStringLiteral("Logo"); }
    bool render(int32_t x, int32_t y, int32_t w, int32_t h) override {
        // The picture needs a painter, but the box is recorded either way, so the position can be
        // checked even where nothing is drawn.
        if (DrawContext* c = CurrentDrawContext(); c && c->painter) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            c->painter->drawImage(QRect(x, y, w, h), picture);
        }
        boxes().push_back(QRect(x, y, w, h));
        return true;
    }
    // Shared by all instances, because the logo that gets drawn may be one the art maker created
    // and the test has no pointer to.
    static std::vector<QRect>& boxes() {
        static std::vector<QRect> drawn;
        return drawn;
    }
};

TEST_F(CheckPdfTest, TheLogoIsDrawnInItsPlaceAndTheCompanyBlockBesideIt) {
    // The maker has to be in place before the setup is saved and loaded again, since the setup
    // holds a logo.
    SetArtMaker({[] { return std::make_unique<BoxArt>(); }, [](uint16_t) {}});
    // The list is static and would still hold boxes from earlier runs in this process.
    BoxArt::boxes().clear();
    CheckPrinter setup;
    ASSERT_TRUE(setup.DefaultSetup());
    setup.subDoc = 5;
    setup.printCoName = true;
    setup.printLogo = true;
    setup.arts[0] = std::make_unique<BoxArt>();
    ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
    const std::vector<PdfWord> words = print("logo.pdf", {});
    // Taken back before the checks, because a failing ASSERT returns at once and would leave the
    // maker set for later tests.
    SetArtMaker({});
    ASSERT_FALSE(BoxArt::boxes().empty());
    // At 500 units to the point, 15000 becomes 30 and 18000 becomes 36. The last box is used
    // because the job draws the logo in more than one pass.
    EXPECT_EQ(BoxArt::boxes().back(), QRect(30, 30, 36, 36)) << "the logo's 18000-square at (15000, 15000)";
    const QStringList images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), lastPdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GE(images.size(), 3) << "two heading lines and the logo";
    const PdfWord* company = FindWord(words, QStringLiteral("Foldwell"));
    ASSERT_NE(company, nullptr);
    EXPECT_NEAR(company->xMin, 36000 / 500.0, 2) << "with the logo the block keeps its own place";
}

} // namespace
