// A form style's print job on the printing engine: an invoice of two pages printed through the print view
// (a counting pass, then a pass per page) to the PDF its panel saves draws each page once, its lines on their
// own page and the total on the last; the printer sample of an invoice, credit memo, sales receipt and
// statement registers the style's form.

#include "printing/PrintRunner.h"
#include "support/PdfPanel.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/layouts/CustomFormCalls.h"
#include "sales/salesforms/SalesStyles.h"
#include "sales/statements/StatementRun.h"
#include "sales/styles/FormStyle.h"
#include "sales/styles/StylePrint.h"
#include "transactions/engine/TransType.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The engine's registered custom form (its header would bring a second table type into this file).
class TemplateForm;
// Prints sales forms through the engine's print view and reads the resulting PDF back word by
// word, and draws printer samples on a canvas. The fixture puts a fixed data source, a form
// registry and a recording alert presenter into global places, then restores or clears them
// afterwards. Most tests build an edit record with invoice(), set a panel that names the PDF, give
// the view a job calling PrintForm, and run it. The view is released before the PDF is read.
TemplateForm* RegisteredTemplateForm();

namespace {

// Splits cents into sign, whole units and remainder: -150 becomes negative, 1 and 50. The division
// works on the magnitude, so neither part carries a sign.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Gives the same answers whatever number is asked for, so the printed text depends only on the
// record under test. Names that no test needs are left blank.
class Source : public StylePrintSource {
public:
    QString itemName(int16_t) const override { return QStringLiteral("Design"); }
    int16_t itemType(int16_t) const override { return 0; }
    QString className(int16_t) const override { return {}; }
    QString repInitials(int16_t) const override { return {}; }
    QString shipMethodName(int16_t) const override { return {}; }
    QString termsName(int16_t) const override { return QStringLiteral("Net 30"); }
    QString paymentMethodName(int16_t) const override { return {}; }
    QString customerMessage(int16_t) const override { return QStringLiteral("Thanks"); }
    QString jobName(int16_t) const override { return {}; }
    // Only id 83 has a value; any other company field prints as blank.
    QString companyValue(int id) const override {
        return id == 83 ? QStringLiteral("Harbour Works") : QString();
    }
    BalType openBalance(const TEditType&) const override { return money(0); }
    bool doNotPrintZero() const override { return false; }
    bool progressInvoicing() const override { return false; }
    bool isProgressInvoice(const TEditType&) const override { return false; }
};

// Replaces global parts of the printing code for the length of one test, on top of the engine
// fixture.
class StylePrintJobTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        StyleInitMod();
        // Copied before it is overwritten, because TearDown puts this very registry back.
        saved = CustomFormRegistration();
        // Two functions: the first passes the record's bytes and length to the engine and returns
        // its registration number, the second takes that number to release the form.
        CustomFormRegistration() = {
            [](const QByteArray& record, bool fromTemplate, uint16_t bodyFont) {
                return PR_RegisterCustomForm(reinterpret_cast<const uint8_t*>(record.constData()),
                                             size_t(record.size()), fromTemplate, bodyFont);
            },
            [](int16_t registration) { return PR_UnregisterCustomForm(registration); }};
        // The source is a member of the fixture and is held by address, so it has to be withdrawn
        // before the fixture goes.
        SetStylePrintSource(&source);
        previous = SetAlertPresenter(&alerts);
    }
    // Withdraws the pointers to fixture members and puts the saved registry back before the
    // engine's own teardown runs.
    void TearDown() override {
        SetAlertPresenter(previous);
        SetStylePrintSource(nullptr);
        SetSampleFormStyleMaker({});
        CustomFormRegistration() = saved;
        PrintEngineTest::TearDown();
    }
    // Builds a record whose target 0 is the header with the total, and whose targets 1 to lines
    // are the rows. The rows carry the opposite sign, so the whole sums to zero: with 40 lines the
    // header holds 40.00 and each row -1.00. Callers wanting another kind of form change view
    // afterwards.
    TEditType invoice(int lines) {
        TEditType edit;
        edit.view = 4;
        edit.newT = std::make_shared<TransType>();
        TransType& t = *edit.newT;
        // Has to come before any target is touched, since the loop below indexes up to lines.
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(t.SetTotTargets(int16_t(lines)));
        t.date = DateType(14, 6, 124);
        t.addr = {QStringLiteral("Harbour Cafe"), QString(), QString(), QString(), QString()};
        t.dunningMemo = 1;
        t.targs[0].document = QStringLiteral("1042");
        t.targs[0].amount = money(100LL * lines);
        for (int i = 1; i <= lines; ++i) {
            Target& l = t.targs[size_t(i)];
            l.item = 1;
            // Padded to three digits and without a space, so row 7 is the single word Row007 and
            // can be searched for in the PDF.
            l.memo = QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0'));
            l.amount = money(-100);
        }
        return edit;
    }

    Source source;
    CustomFormRegistry saved;
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = nullptr;
    // Holds the PDFs and logs, and is deleted with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

// Forty rows are enough to spill onto a second page, which brings out errors in the page split
// that a short invoice would hide.
TEST_F(StylePrintJobTest, AnInvoiceOfTwoPagesDrawsEachPageOnce) {
    RegisterDevPrinter();
    InvoiceStyle style;
    ASSERT_TRUE(style.m_Read(style.m_GetStyleName(), true));
    TEditType edit = invoice(40);
    testsupport::PdfPanel panel;
    const QString pdf = folder.filePath(QStringLiteral("two-pages.pdf"));
    panel.path = pdf;
    // The panel is a local object, so it is taken out again as soon as the run is over.
    SetPrintPanel(&panel);
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(1, kPrintDestPrinter);
    ASSERT_TRUE(view);
    // The job is called once per pass, not once per print, so PrintForm must succeed each time
    // with the same record.
    view->setWork([&] { EXPECT_TRUE(style.PrintForm(nullptr, &edit)); });
    EXPECT_EQ(view->run(), PrintDisposition::SavedPdf);
    SetPrintPanel(nullptr);
    EXPECT_EQ(view->countingRuns(), 1);
    // Copied while the view still exists, so the check below does not depend on what releasing the
    // view does to the print manager.
    const int32_t pages = gPrintMgr->totalPageRange;
    view.reset();
    ASSERT_EQ(pages, 2);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(PdfIsSound(pdf));
    EXPECT_EQ(FormPageTable().size(), 2u) << "the counting pass maps the form's pages";
    const std::vector<PdfWord> words = PdfWords(pdf);
    for (int i = 1; i <= 40; ++i) {
        const QString row = QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0'));
        // Exactly one match is wanted: a row lost at the page break would give 0, and one drawn on
        // both pages would give 2.
        EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == row; }),
                  1)
            << row.toStdString();
    }
    // The last argument is the page counted from zero, so 0 is the first page and 1 the second.
    EXPECT_TRUE(FindWord(words, QStringLiteral("Row001"), 0));
    EXPECT_TRUE(FindWord(words, QStringLiteral("Row040"), 1));
    EXPECT_TRUE(FindWord(words, QStringLiteral("Cafe"), 0)) << "the header on the first page";
    EXPECT_TRUE(FindWord(words, QStringLiteral("Cafe"), 1)) << "and again on the second";
    EXPECT_TRUE(FindWord(words, QStringLiteral("40.00"), 1)) << "the total on the last page";
    EXPECT_FALSE(FindWord(words, QStringLiteral("40.00"), 0));
    EXPECT_TRUE(alerts.shown.empty());
}

// Each sales kind finds a printer for its document and prints its lines.
TEST_F(StylePrintJobTest, CreditMemosSalesReceiptsAndOrdersPrintInTheirStyles) {
    // Runs the three-row record through each style in turn, with a panel, view and PDF of its own
    // for each.
    RegisterDevPrinter();
    CreditMemoStyle memo;
    CashSaleStyle receipt;
    PurchaseOrderStyle order;
    const struct {
        FormStyle* style;
        int16_t view;
    } kinds[] = {{&memo, 6}, {&receipt, 5}, {&order, 17}};
    for (const auto& k : kinds) {
        ASSERT_TRUE(k.style->m_Read(k.style->m_GetStyleName(), true)) << k.view;
        TEditType edit = invoice(3);
        // The record is built as an invoice, so its view is changed to the kind that goes with the
        // style.
        edit.view = k.view;
        testsupport::PdfPanel panel;
        // A file name for each kind keeps a failed print from being judged by the PDF of the kind
        // before it.
        panel.path = folder.filePath(QStringLiteral("kind-%1.pdf").arg(k.view));
        SetPrintPanel(&panel);
        std::unique_ptr<PrintEngineView> view = PrintEngineView::create(1, kPrintDestPrinter);
        ASSERT_TRUE(view);
        view->setWork([&] { EXPECT_TRUE(k.style->PrintForm(nullptr, &edit)); });
        EXPECT_EQ(view->run(), PrintDisposition::SavedPdf) << k.view;
        view.reset();
        SetPrintPanel(nullptr);
        const std::vector<PdfWord> words = PdfWords(panel.path);
        // The first and last of the three rows stand for the whole body.
        EXPECT_TRUE(FindWord(words, QStringLiteral("Row001")) && FindWord(words, QStringLiteral("Row003")))
            << k.view;
    }
    // An alert at any point in the loop fails the test, and its text is reported.
    for (const AlertRequest& a : alerts.shown)
        ADD_FAILURE() << a.message.toStdString() << " / " << a.informativeText.toStdString();
}

TEST_F(StylePrintJobTest, ThePrinterSampleOfTheSalesStylesRegistersTheirForms) {
    InstallStylePrinting();
    InstallStatementRuns();
    // Set again after the two installs, so that the fixture's source is in force whatever they put
    // there.
    SetStylePrintSource(&source);
    const struct {
        uint16_t printer;
        uint8_t kind;
    } printers[] = {{kPrinterNumInvoices, kKindInvoice},
                    {kPrinterNumCreditMemos, kKindCreditMemo},
                    {kPrinterNumSalesReceipts, kKindReceipt},
                    {3, kKindStatement}};
    for (const auto& p : printers) {
        // The printer is chosen first because TestJob is given neither printer nor kind; what it
        // draws depends on the one current in the print manager.
        ASSERT_TRUE(gPrintMgr->getAnyPrinter(p.printer, p.kind)) << p.printer;
        // US Letter at 72 points to the inch. The canvas is not passed to TestJob, yet its ink is
        // counted afterwards, so it must exist before the call.
        Canvas canvas(612, 792);
        EXPECT_EQ(TestJob(nullptr, 0, 1, true, false, nullptr, nullptr), 1) << p.printer;
        for (const AlertRequest& a : alerts.shown)
            ADD_FAILURE() << p.printer << ": " << a.message.toStdString() << " / "
                          << a.informativeText.toStdString();
        EXPECT_TRUE(RegisteredTemplateForm()) << "the style's form stays for the sample";
        EXPECT_GT(canvas.inkCount(), 0) << p.printer;
        alerts.shown.clear();
        // The form and the printer are both dropped after each round; otherwise the next kind
        // could pass on the form left by this one.
        PR_UnregisterCustomForm(1);
        gPrintMgr->clearPrinter();
    }
}

// A sales form printed on a designed template brings its own form: the printer looks up none in vain,
// and the log stays free of "no form for document" for each kind.
TEST_F(StylePrintJobTest, ADesignedTemplateLooksUpNoPrinterForm) {
    RegisterDevPrinter();
    // Sends the log to the temporary folder, so that the text searched below comes from this test
    // alone.
    DebugSetLogsFolder(folder.filePath(QStringLiteral("Logs")));
    InvoiceStyle invoiceStyle;
    CreditMemoStyle memo;
    CashSaleStyle receipt;
    PurchaseOrderStyle order;
    const struct {
        FormStyle* style;
        int16_t view;
    } kinds[] = {{&invoiceStyle, 4}, {&memo, 6}, {&receipt, 5}, {&order, 17}};
    // Prints each kind and then searches the log. The test does not empty the log between rounds,
    // so the first kind reported is the one to look at.
    for (const auto& k : kinds) {
        ASSERT_TRUE(k.style->m_Read(k.style->m_GetStyleName(), true)) << k.view;
        TEditType edit = invoice(2);
        edit.view = k.view;
        testsupport::PdfPanel panel;
        panel.path = folder.filePath(QStringLiteral("designed-%1.pdf").arg(k.view));
        SetPrintPanel(&panel);
        std::unique_ptr<PrintEngineView> view = PrintEngineView::create(1, kPrintDestPrinter);
        ASSERT_TRUE(view);
        view->setWork([&] { EXPECT_TRUE(k.style->PrintForm(nullptr, &edit)); });
        EXPECT_EQ(view->run(), PrintDisposition::SavedPdf) << k.view;
        view.reset();
        SetPrintPanel(nullptr);
        QFile log(folder.filePath(QStringLiteral("Logs/Tallyfold.log")));
        // If there is no log to open, the text is empty and counts as holding no message.
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        EXPECT_FALSE(logged.contains(QStringLiteral("no form for document"))) << k.view << "\n"
                                                                              << logged.toStdString();
    }
    // Turns logging away from the temporary folder before the fixture deletes it.
    DebugSetLogsFolder(QString());
    for (const AlertRequest& a : alerts.shown)
        ADD_FAILURE() << a.message.toStdString() << " / " << a.informativeText.toStdString();
}

} // namespace
