// The check layouts printed through the job interface into PDFs (positions read back in points: 500 DIM
// to the point), and the layouts' own rules through a recording printer.

#include "../PrintRunner.h"
#include "../RecordingPrinter.h"

#include "printing/engine/PrintFrame.h"
#include "printing/layouts/CheckLayouts.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

namespace {

// The parts of a check that the tests vary. The defaults give $1,234.56 with two address lines and
// no details, so {0, 0} changes only the amount.
struct Face {
    uint32_t dollars = 1234, cents = 56;
    std::vector<std::string> addr{"4 Timber Way", "Oakton"};
    int details = 0;
    int32_t tag = kTagCheck;
};

// Runs whole jobs: useLayout() stores the layout, job() builds the callback, print() runs it into
// a PDF and returns the words on the page. The registrations in SetUp() come before all of these.
class CheckLayoutPdfTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterCheckLayouts();
        PageFormat letter;
        // With no margins, a layout position divided by 500 can be compared directly with the
        // points read from the PDF.
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        ASSERT_TRUE(folder.isValid());
    }
    // Saves the layout under the printer number that job() later starts with, so it has to be
    // called before print().
    void useLayout(uint16_t subDoc, uint16_t subSubDoc = 0) {
        CheckPrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        setup.subDoc = subDoc;
        setup.subSubDoc = subSubDoc;
        ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
    }
    // The Face is captured by value, so the callback doesn't depend on the caller's copy staying
    // alive.
    static std::function<void()> job(Face f) {
        return [f] {
            NAMED_FORM_INFO header;
            header.tag = f.tag;
            if (PR_StartPrintJob(kPrinterNumChecks, &header, false) != 0)
                return;
            // One text buffer is shared by the check and its detail lines; their text fields hold
            // what add() returned for it.
            auto data = std::make_shared<PrintTextBuffer>();
            CHECK1_INFO check;
            check.tag = f.tag;
            check.data = data;
            check.seqno = 1017;
            // Day, month and years since 1900: this is the 3/15/26 the tests look for.
            check.date = PR_DATE{15, 3, 126};
            check.amt.dollars = f.dollars;
            // Fractions run at 100000 to the dollar, so 56 cents become 56000.
            check.amt.fractions = f.cents * 1000;
            check.payee = data->add(std::string_view("Lumberyard Supplies {vendor}"));
            for (size_t i = 0; i < f.addr.size(); ++i)
                check.addr[i] = data->add(std::string_view(f.addr[i]));
            check.memo = data->add(std::string_view("Invoice 88"));
            check.acctname = data->add(std::string_view("Operating"));
            check.catclass = data->add(std::string_view("Materials"));
            // A result of 1 means the form printed. The first failure stops the detail loop, and
            // the outcome is handed to PR_EndPrintJob.
            bool ok = PR_PrintForm(&check, kStampNone) == 1;
            for (int i = 0; i < f.details && ok; ++i) {
                CHECK_DETAIL line;
                line.tag = kTagCheckDetail;
                line.data = data;
                // Numbered labels, Bill1 upwards, let a test find each line and notice one printed
                // twice.
                line.cols = {data->add("Bill" + std::to_string(i + 1)), kNoText};
                line.amt.dollars = 10 + i;
                ok = PR_PrintForm(&line, kStampNone) == 1;
            }
            PR_EndPrintJob(ok, nullptr);
        };
    }
    // The name becomes the file name, so each print in a test needs its own. The checks are EXPECT
    // because ASSERT can't be used in a function that returns a value.
    std::vector<PdfWord> print(const QString& name, Face f) {
        const QString path = folder.filePath(name + QStringLiteral(".pdf"));
        TestPrintView view;
        const RunResult run = RunJobToPdf(path, view, job(f));
        EXPECT_EQ(run.pages, 1) << name.toStdString();
        EXPECT_TRUE(PdfIsSound(path)) << name.toStdString();
        lastPdf = path;
        return PdfWords(path);
    }
    // Draws the PDF last printed at 72 dots to the inch, one pixel to a point. The picture goes to
    // the test folder because the temporary one is deleted with the fixture; pdftoppm adds the
    // "-1" for the page.
    void render(const QString& name) {
        const QString png = testsupport::TestFolder() + QLatin1Char('/') + name;
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), lastPdf, png});
        EXPECT_TRUE(QFile::exists(png + QStringLiteral("-1.png")));
    }
    // Compares whole words, so "1,234.56" does not count "**1,234.56".
    static int count(const std::vector<PdfWord>& words, const QString& text) {
        return int(
            std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; }));
    }
    QTemporaryDir folder;
    QString lastPdf;
};

TEST_F(CheckLayoutPdfTest, EveryLayoutPrintsTheFaceAndOnlyAnAmountThatIsThere) {
    struct Layout {
        uint16_t subDoc;
        const char* name;
        // Expected positions in DIM. For example, amountX 250000 is 500 points and dateX 251500 is
        // 503.
        int32_t amountX, wordsX, wordsY, dateX;
    };
    const Layout layouts[] = {{0, "standard", 250000, 18000, 60000, 251500},
                              {4, "laser-standard", 250000, 18000, 60000, 251500},
                              {2, "voucher", 250000, 18000, 60000, 251500},
                              {3, "wallet", 256000, 102000, 36000, 263000},
                              {6, "laser-wallet", 256000, 102000, 36000, 263000}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        useLayout(l.subDoc);
        std::vector<PdfWord> words = print(QString::fromLatin1(l.name), {});
        const PdfWord* amount = FindWord(words, QStringLiteral("**1,234.56"));
        ASSERT_NE(amount, nullptr);
        EXPECT_GE(amount->xMin, l.amountX / 500.0 - 1);
        const PdfWord* one = FindWord(words, QStringLiteral("One"));
        ASSERT_NE(one, nullptr);
        EXPECT_NEAR(one->xMin, l.wordsX / 500.0, 1);
        EXPECT_NEAR(one->yMin, l.wordsY / 500.0, 4);
        // The stars follow the cents without a space, so they belong to the same word and only its
        // start is compared.
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const PdfWord& w) {
            return w.text.startsWith(QLatin1String("56/100*"));
        })) << "the words end in the cents, filled out with stars";
        // U+2026 is the ellipsis, the mark of shortened text.
        for (const PdfWord& w : words)
            EXPECT_FALSE(w.text.contains(QChar(0x2026))) << "nothing cut short: " << w.text.toStdString();
        // The limit of 400 points passes over a date on the wallet's left stub; the check's own
        // date is expected at 503 or 526.
        const auto date = std::find_if(words.begin(), words.end(), [](const PdfWord& w) {
            return w.text == QLatin1String("3/15/26") && w.xMin > 400;
        });
        ASSERT_NE(date, words.end()) << "the check's date, right of any stub";
        EXPECT_NEAR(date->xMin, l.dateX / 500.0, 1);
        // The -layout option keeps the words of a printed line together, so the amount can be
        // matched as one phrase, and "-" sends the text to standard output.
        const QString layout =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), lastPdf, QStringLiteral("-")});
        EXPECT_TRUE(layout.contains(QStringLiteral("One Thousand Two Hundred Thirty-Four and 56/100***")))
            << layout.toStdString();
        // Pictures are drawn before the zero check is printed, since that print replaces lastPdf.
        if (l.subDoc == 0)
            render(QStringLiteral("standard-check"));
        if (l.subDoc == 3)
            render(QStringLiteral("wallet-check"));

        // Same check with a zero amount: payee, address and memo must still appear, but no figures
        // or amount in words. Assigning to words ends the use of the date iterator and other
        // results taken from it above.
        words = print(QString::fromLatin1(l.name) + QStringLiteral("-zero"), {0, 0});
        EXPECT_NE(FindWord(words, QStringLiteral("Lumberyard")), nullptr);
        EXPECT_NE(FindWord(words, QStringLiteral("Timber")), nullptr);
        EXPECT_NE(FindWord(words, QStringLiteral("88")), nullptr) << "the memo";
        for (const PdfWord& w : words)
            EXPECT_FALSE(w.text.startsWith(QLatin1String("**")) || w.text == QLatin1String("Zero") ||
                         w.text.contains(QLatin1String("/100")) || w.text == QLatin1String("0.00"))
                << w.text.toStdString();
    }
}

TEST_F(CheckLayoutPdfTest, TheWalletStubRepeatsTheCheckAtTheLeft) {
    useLayout(3);
    const std::vector<PdfWord> words = print(QStringLiteral("stub"), {});
    EXPECT_EQ(count(words, QStringLiteral("Lumberyard")), 2) << "the check and the stub";
    // The count covers the whole page, so the braced part must be missing from the check's face
    // too.
    EXPECT_EQ(count(words, QStringLiteral("{vendor}")), 0) << "the stub's payee stops at the brace";
    // The stub is taken as the left 160 points (80000 / 500), and a word must end inside it, not
    // just begin there.
    const auto onStub = [&](const QString& text) {
        return std::any_of(words.begin(), words.end(),
                           [&](const PdfWord& w) { return w.text == text && w.xMax < 80000 / 500.0; });
    };
    for (const char* text : {"3/15/26", "1,234.56", "Lumberyard", "88", "Operating", "Materials"})
        EXPECT_TRUE(onStub(QString::fromLatin1(text))) << text;
}

TEST_F(CheckLayoutPdfTest, AVoucherCheckFillsOnlyItsUpperStub) {
    useLayout(2);
    // Five details, Bill1 to Bill5. A filled lower stub would show as a third date and a second
    // copy of each label.
    const std::vector<PdfWord> words = print(QStringLiteral("voucher"), {1234, 56, {"4 Timber Way"}, 5});
    EXPECT_EQ(count(words, QStringLiteral("3/15/26")), 2) << "the check and one stub";
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(count(words, QStringLiteral("Bill%1").arg(i)), 1) << i;
        EXPECT_NEAR(FindWord(words, QStringLiteral("Bill%1").arg(i))->xMin, 22000 / 500.0, 1);
    }
    render(QStringLiteral("voucher-check-continuous"));
}

// ---- Through a recording printer ----------------------------------------------------------------------

class CheckLayoutRulesTest : public PrintEngineTest {
protected:
    // Puts a recording printer and a job straight into the print manager, so that tests can call a
    // layout's methods themselves. The manager owns both; rec and job only point to them, and rec
    // is taken before the printer is moved away.
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<RecordingPrinter>();
        rec = p.get();
        rec->num = kPrinterNumChecks;
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
        NAMED_FORM_INFO header;
        header.tag = kTagCheck;
        gPrintMgr->theJob = std::make_unique<Job>(kPrinterNumChecks, &header, kToDevice);
        job = gPrintMgr->theJob.get();
    }
    CHECK1_INFO check(int addrLines) {
        CHECK1_INFO c;
        c.tag = kTagCheck;
        c.data = data;
        c.seqno = 12;
        c.amt.dollars = 5;
        c.payee = data->add(std::string_view("Alder"));
        for (int i = 0; i < addrLines; ++i)
            c.addr[size_t(i)] = data->add("Line " + std::to_string(i + 1));
        return c;
    }
    std::shared_ptr<PrintTextBuffer> data = std::make_shared<PrintTextBuffer>();
    RecordingPrinter* rec = nullptr;
    Job* job = nullptr;
};

// Three address lines are the limit. A refused check draws nothing, posts an alert and takes back
// one from both its sequence number and the job's form count: 12 to 11 and 4 to 3.
TEST_F(CheckLayoutRulesTest, TheSecondWalletLayoutRefusesAFourthAddressLineAndCountsBack) {
    TestPrintView view;
    gPrintMgr->printView = &view;
    WalChk21 wallet;
    ASSERT_TRUE(wallet.JobStart(job));
    job->formCount = 4;
    CHECK1_INFO four = check(4);
    EXPECT_FALSE(wallet.PrintForm(&four));
    EXPECT_EQ(four.seqno, 11);
    EXPECT_EQ(job->formCount, 3);
    EXPECT_EQ(view.alertsPosted, 1) << "the print failure is reported";
    EXPECT_TRUE(rec->drawn.empty()) << "nothing of it printed";

    CHECK1_INFO three = check(3);
    EXPECT_TRUE(wallet.PrintForm(&three));
    EXPECT_EQ(three.seqno, 12);
    const std::vector<std::string> texts = rec->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Line 3"), texts.end());
    // The first form of a job is never counted back.
    job->formCount = 2;
    // Five lines are refused as well, but with a form count of 2 neither number moves, so the
    // sequence number stays 0.
    CHECK1_INFO again = check(5);
    again.seqno = 0;
    EXPECT_FALSE(wallet.PrintForm(&again));
    EXPECT_EQ(std::pair(again.seqno, int(job->formCount)), std::pair(0, 2));
    // The view is local to this test, so the manager must let go of it before it is destroyed.
    gPrintMgr->printView = nullptr;
}

// Two limits are told apart by line height: at 5000 DIM, 19 lines take 95000 and 16 take 80000.
// Check details stop at the fixed 16, paycheck details only where the area ends.
TEST_F(CheckLayoutRulesTest, TheVoucherListsSixteenCheckLinesAndPaycheckLinesToTheArea) {
    VouChk voucher(kTagCheck, 0);
    ASSERT_TRUE(voucher.JobStart(job));
    voucher.lineHeight = 5000;
    CHECK1_INFO face = check(1);
    ASSERT_TRUE(voucher.PrintForm(&face));
    CHECK_DETAIL line;
    line.tag = kTagCheckDetail;
    line.data = data;
    line.cols = {data->add(std::string_view("Rent")), kNoText};
    line.amt.dollars = 10;
    // PrintForm also returns true for the four lines past the sixteenth; they are left out without
    // failing the job.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(voucher.PrintForm(&line));
    EXPECT_EQ(voucher.detailCount, 16) << "19 would fit the area";
    const std::vector<std::string> texts = rec->texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Rent"), 16) << "and the lower stub stays empty";

    VouChk pay(kTagPayCheck, 0);
    ASSERT_TRUE(pay.JobStart(job));
    pay.lineHeight = 5000;
    // The recorder still holds the voucher's texts; clearing it makes drawn[0] the first thing the
    // paycheck draws.
    rec->drawn.clear();
    CHECK1_INFO payFace = check(1);
    payFace.tag = kTagPayCheck;
    ASSERT_TRUE(pay.PrintForm(&payFace));
    ASSERT_FALSE(rec->drawn.empty());
    EXPECT_EQ(rec->drawn[0].text, LoadString(1299).left(9).toStdString()) << "the stub's label first";
    EXPECT_EQ(rec->drawn[0].rect.x, 236000);
    PAY_CHECK_DETAIL payLine;
    payLine.tag = kTagPayCheckDetail;
    payLine.data = data;
    payLine.cols = {data->add(std::string_view("Salary")), kNoText};
    // Different amounts in the two fields, so that finding "900" can only mean amt1.
    payLine.amt0.dollars = 100;
    payLine.amt1.dollars = 900;
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(pay.PrintForm(&payLine));
    EXPECT_EQ(pay.detailCount, 19);
    // Looks for the text starting between 1000 left and 45000 right of x, here 235000 to 281000,
    // since an amount need not begin at its field's left edge.
    const auto at = [&](int32_t x) {
        return std::any_of(rec->drawn.begin(), rec->drawn.end(), [&](const Drawn& d) {
            return d.rect.x >= x - 1000 && d.rect.x <= x + 45000 && d.text.find("900") != std::string::npos;
        });
    };
    EXPECT_TRUE(at(236000)) << "the year-to-date amount in field 31";

    // A form with a tag that isn't the voucher's own is refused.
    COMMON_FORM_HDR other;
    other.tag = kTagInvoice;
    EXPECT_FALSE(voucher.PrintForm(&other));
}

TEST_F(CheckLayoutRulesTest, OnlyContinuousChecksDrawThePointerLine) {
    StdChk continuous;
    LStdChk laser;
    LWalChk laserWallet;
    // The list type is spelled out because the three addresses have different pointer types. Each
    // layout starts with an empty recording, and only the continuous one may leave something in
    // it.
    for (Form* f : std::initializer_list<Form*>{&continuous, &laser, &laserWallet}) {
        rec->drawn.clear();
        ASSERT_TRUE(f->JobStart(job));
        ASSERT_TRUE(f->DrawPointerLine());
        EXPECT_EQ(rec->drawn.empty(), f != &continuous);
    }
    // At 36000 DIM to the inch, 126000 is 3.5 inches, or 21 lines of 6000. The continuous wallet
    // check is 24 DIM taller than the laser one.
    EXPECT_EQ(continuous.FormHeight(), 126000);
    EXPECT_EQ(laser.FormHeightInLines(), 21);
    EXPECT_EQ(WalChk().FormHeight(), 102024);
    EXPECT_EQ(laserWallet.FormHeight(), 102000);
}

} // namespace
