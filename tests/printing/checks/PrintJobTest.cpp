// The print-job interface, the printer kinds with their nudges and page metrics, and the print-failure
// alerts.

#include "../PrintRunner.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/ReportPrinter.h"

namespace {

// Runs real print jobs through gPrintMgr, with form makers whose PagedForm objects all write to
// log. A test therefore starts a job, prints, ends it, and then reads nudges and form numbers from
// log. Alerts go to alerts instead of the screen.
class PrintJobTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        dataFont = font("DejaVu Sans", 10);
        // The makers capture this and read dataFont only when a form is made, so they depend on
        // the fixture object being alive.
        for (int32_t doc : {1, 2, 3, 11, 28, 33, 34})
            RegisterFormMaker(doc, kAnySubDoc, [this](Printer& p, PRINT_TO_WHERE) {
                FormChoice choice;
                choice.owned = std::make_unique<PagedForm>(p, log, dataFont, 1);
                return choice;
            });
        // The old presenter is kept because alerts is a member and dies with the fixture; TearDown
        // puts the old one back first.
        previousPresenter = SetAlertPresenter(&alerts);
    }
    void TearDown() override {
        SetAlertPresenter(previousPresenter);
        // Clears the opener that the text-file job installs, so it does not reach into the next
        // test.
        SetReportFileOpener({});
        PrintEngineTest::TearDown();
    }
    // A check printer stored under number 1 with the nudges of the tests.
    void storeCheckPrinter(uint8_t toNudge, uint16_t firstSpecial) {
        ASSERT_TRUE(gPrintMgr->getAnyPrinter(kPrinterNumChecks, kKindCheck));
        auto* check = dynamic_cast<CheckPrinter*>(gPrintMgr->thePrinter.get());
        ASSERT_NE(check, nullptr);
        check->ToNudge = toNudge;
        check->firstSpecial = int16_t(firstSpecial);
        check->hNudge1 = 10, check->vNudge1 = 20;
        check->hNudge2 = 30, check->vNudge2 = 40;
        check->hNudge3 = 50, check->vNudge3 = 60;
        ASSERT_EQ(check->SaveToCFG(kPrinterNumChecks), kPrinterNumChecks);
        gPrintMgr->clearPrinter();
    }
    // The tag makes the job a check job and seqno is the number of its first form: 1001 gives
    // 1001, 1002, 1003 over three forms.
    static std::unique_ptr<NAMED_FORM_INFO> checkHeader(int32_t seqno) {
        auto h = std::make_unique<NAMED_FORM_INFO>();
        h->tag = kTagCheck;
        h->seqno = seqno;
        return h;
    }
    // The forms carry no number of their own; the job counts them up from the header's seqno.
    void printChecks(int n) {
        for (int i = 0; i < n; ++i) {
            CHECK1_INFO check;
            check.tag = kTagCheck;
            ASSERT_EQ(PR_PrintForm(&check, kStampNone), 1);
        }
    }

    FormLog log;
    uint16_t dataFont = 0;
    ScriptedAlertPresenter alerts;
    AlertPresenter* previousPresenter = nullptr;
};

// Nudge to DIM: one nudge step is 360 DIM, a hundredth of an inch at 36000 DIM to the inch, and
// the vertical sign flips. For example, dim(30, 40) is {10800, -14400}.
D_POINT dim(int h, int v) {
    return {h * 360, -v * 360};
}

} // namespace

// Page sizes are in points and the results in DIM, 500 to the point. A 612-point width is 306000
// DIM; less 12000 on the left and right it gives the invoice's 282000. Its height of 396000 less
// 12000 at the top and 360000 of form leaves 24000 at the bottom. Form 4 starts at 68400 and loses
// the same 56400 in height, so its bottom edge stays where it is.
TEST_F(PrintJobTest, PageMetricsOfTheInvoiceFamilyAndTemplateForms) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Printer>()> make;
        uint16_t subSubDoc;
        int width, height; // points
        PR_PAGEMETRIC expected;
    };
    const Case cases[] = {
        {"invoice, portrait, 3",
         [] { return std::make_unique<InvoicePrinter>(); },
         3,
         612,
         792,
         {{282000, 360000}, {12000, 12000}}},
        {"invoice, portrait, 4",
         [] { return std::make_unique<InvoicePrinter>(); },
         4,
         612,
         792,
         {{282000, 303600}, {12000, 68400}}},
        {"credit memo, landscape, 3",
         [] { return std::make_unique<CreditMemoPrinter>(); },
         3,
         792,
         612,
         {{348000, 264000}, {24000, 18000}}},
        {"template form, landscape",
         [] { return std::make_unique<CustomFormPrinter>(); },
         3,
         792,
         612,
         {{348000, 264000}, {24000, 18000}}},
        {"template form, portrait",
         [] { return std::make_unique<CustomFormPrinter>(); },
         3,
         612,
         792,
         {{270000, 348000}, {18000, 18000}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Printer> p = c.make();
        p->subSubDoc = c.subSubDoc;
        // PageMetrics takes the paper size from the low printer, so a bare one with the wanted
        // size is enough and no job has to be started.
        auto low = std::make_unique<ImageLowPrinter>();
        low->pageWidth = c.width;
        low->pageHeight = c.height;
        p->lowPrinter = std::move(low);
        PR_PAGEMETRIC m;
        ASSERT_TRUE(p->PageMetrics(&m)) << c.what;
        EXPECT_EQ(m.wh1, c.expected.wh1) << c.what;
        EXPECT_EQ(m.lmtm, c.expected.lmtm) << c.what;
    }
}

TEST_F(PrintJobTest, CheckNudgesFollowTheFirstSpecialFormsAndTheMode) {
    // Mode 2 with firstSpecial 1: the first two forms use the pair hNudge2/vNudge2, and from the
    // third on hNudge3/vNudge3 applies. The setup must be stored before the job starts, since the
    // job works on the stored printer.
    storeCheckPrinter(2, 1);
    const auto header = checkHeader(1001);
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0);
    printChecks(3);
    EXPECT_NE(PR_EndPrintJob(true, nullptr), 0);
    ASSERT_EQ(log.nudges.size(), 3u);
    EXPECT_EQ(log.nudges[0], dim(30, 40)) << "form 1: the second partial nudge";
    EXPECT_EQ(log.nudges[1], dim(30, 40)) << "form 2 too";
    EXPECT_EQ(log.nudges[2], dim(50, 60)) << "form 3 on: the full-page nudge";
    EXPECT_EQ(log.seqnos, (std::vector<int32_t>{1001, 1002, 1003}));

    // Without the reset the three nudges of the first job would still stand in front of the two
    // compared below.
    log = {};
    // Both checks lie within the first five forms, so only mode 0 can be the reason that they get
    // the full nudge.
    storeCheckPrinter(0, 5);
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0);
    printChecks(2);
    PR_EndPrintJob(true, nullptr);
    EXPECT_EQ(log.nudges, (std::vector<D_POINT>{dim(50, 60), dim(50, 60)}))
        << "mode 0: always the full nudge";
}

TEST_F(PrintJobTest, WalletStylesNeverPrintTheCompanyNameAndTemplateJobsIgnoreTheOneNudge) {
    CheckPrinter check;
    // Switched on so that a false answer from IsPrintCoName can come only from the style.
    // IsPrintCoName looks at the printer's subDoc, while CanPrintCompanyAddr is asked about the
    // style passed in.
    check.printCoName = true;
    for (uint16_t style : {1, 2, 3, 4, 5, 6}) {
        check.subDoc = style;
        EXPECT_EQ(check.IsPrintCoName(), style != 3 && style != 6) << style;
        EXPECT_EQ(check.CanPrintCompanyAddr(style), style != 3 && style != 6) << style;
        EXPECT_FALSE(check.IsPrintLogo()) << "no logo in slot 0";
    }
    InvoicePrinter invoice;
    invoice.hNudge = 10;
    invoice.vNudge = 5;
    EXPECT_EQ(invoice.XYDim(), (D_POINT{3600, -1800}));
    // XYDim looks at this manager-wide flag on each call: the same printer that gave 10 * 360 and
    // -5 * 360 now gives zero, with its nudge fields untouched.
    gPrintMgr->templateBasedJob = true;
    EXPECT_EQ(invoice.XYDim(), (D_POINT{0, 0}));
}

// UI_INFO.type decides which fields InitInfo and StoreInfo move and whether they belong to the
// printer or to the running job. Types 1, 2, 4, 7 and 10 are tried with a job open because they
// touch theJob; the setup types 11 and 13 work on a printer that stands alone.
TEST_F(PrintJobTest, ExchangeRecordsFillAndStoreWhatTheKindsOwn) {
    storeCheckPrinter(1, 0);
    const auto header = checkHeader(500);
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0);
    // Refers to the printer that the manager owns, so it is used only while this job is open.
    auto& check = dynamic_cast<CheckPrinter&>(*gPrintMgr->thePrinter);
    UI_INFO job;
    job.type = 1;
    check.InitInfo(&job);
    EXPECT_EQ(job.nudgeMode, 1);
    // Slots 1 and 2 of nudges hold the two partial pairs; slot 0 holds the full-page pair, as the
    // setup record below shows when nudges[0] arrives in hNudge3. The numbering matches the nudge
    // modes.
    EXPECT_EQ(job.nudges[1], (D_POINT{10, 20}));
    EXPECT_EQ(job.firstNumber, 500);
    int h = 0, v = 0;
    GetNudges(2, &h, &v, job);
    EXPECT_EQ(std::pair(h, v), std::pair(30, 40));
    // For a type 1 record the new number and first special count go into the running job:
    // theJob->seqno moves from the header's 500 to 700.
    job.firstNumber = 700;
    job.firstSpecial = 2;
    check.StoreInfo(&job);
    EXPECT_EQ(gPrintMgr->theJob->seqno, 700);
    EXPECT_EQ(gPrintMgr->theJob->firstSpecial, 2);
    UI_INFO end;
    end.type = 2;
    std::strcpy(end.resultName, "Checks");
    check.StoreInfo(&end);
    EXPECT_STREQ(gPrintMgr->theJob->resultName, "Checks");
    UI_INFO setup;
    setup.type = 3;
    setup.subDoc = 6;
    setup.nudges[0] = {7, 8};
    // Set to true beforehand, so that the false found afterwards must have been written by
    // StoreInfo.
    check.isLandscape = true;
    check.StoreInfo(&setup);
    EXPECT_EQ(check.subDoc, 6);
    EXPECT_EQ(check.hNudge3, 7);
    EXPECT_FALSE(check.isLandscape);
    PR_EndPrintJob(true, nullptr);

    LabelPrinter label;
    UI_INFO labels;
    labels.type = 11;
    labels.subDoc = 4;
    labels.nudge = {3, 4};
    label.StoreInfo(&labels);
    EXPECT_EQ(std::tuple(label.subDoc, label.hNudge, label.vNudge), std::tuple(uint16_t(4), 3, 4));
    UI_INFO other;
    other.type = 5;
    // The -1 values are markers: GetNudges leaves its outputs alone for a type without nudges, so
    // a caller has to set them beforehand.
    h = v = -1;
    GetNudges(0, &h, &v, other);
    EXPECT_EQ(std::pair(h, v), std::pair(-1, -1)) << "type 5 has no nudges";
    NAMED_FORM_INFO invoiceHeader;
    invoiceHeader.tag = kTagInvoice;
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumInvoices, &invoiceHeader, false), 0);
    auto& invoice = dynamic_cast<InvoicePrinter&>(*gPrintMgr->thePrinter);
    UI_INFO invoiceJob;
    invoiceJob.type = 4;
    invoiceJob.subDoc = 2;
    invoiceJob.nudge = {5, 6};
    invoiceJob.printLogo = true;
    invoice.StoreInfo(&invoiceJob);
    EXPECT_EQ(std::tuple(invoice.subDoc, invoice.hNudge, invoice.vNudge), std::tuple(uint16_t(2), 5, 6));
    EXPECT_TRUE(gPrintMgr->theJob->printLogo) << "into printer and job";
    UI_INFO invoiceEnd;
    invoiceEnd.type = 7;
    // This name travels the other way from the check's type 2 record: InitInfo reads it out of
    // theJob into the record.
    std::strcpy(gPrintMgr->theJob->resultName, "Invoices");
    invoice.InitInfo(&invoiceEnd);
    EXPECT_STREQ(invoiceEnd.resultName, "Invoices");
    EXPECT_EQ(std::pair(invoiceEnd.dialogResource, invoiceEnd.kind),
              std::pair(int16_t(1298), uint8_t(kKindInvoice)));
    UI_INFO labelJob;
    labelJob.type = 10;
    labelJob.labelStartRow = 3;
    // The start row is a property of the job, not of the printer. A label printer that the manager
    // does not hold still writes it into theJob, here that of the open invoice job.
    LabelPrinter labelsForJob;
    labelsForJob.StoreInfo(&labelJob);
    EXPECT_EQ(gPrintMgr->theJob->labelStartRow, 3);
    PR_EndPrintJob(true, nullptr);

    CustomFormPrinter custom;
    custom.setup = CF_SETUP_INFO{QStringLiteral("Setup"), QStringLiteral("Form"), 9, true, false, true};
    UI_INFO customSetup;
    customSetup.type = 13;
    custom.InitInfo(&customSetup);
    EXPECT_EQ(customSetup.cfSubDoc, 9);
    EXPECT_STREQ(customSetup.name, "Form");
    EXPECT_TRUE(customSetup.userColors);
}

TEST_F(PrintJobTest, JobsTakeTheirKindAndTargetFromTheHeader) {
    // With no header the kind has to come from the printer number.
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumReports, nullptr, false), 0);
    EXPECT_EQ(gPrintMgr->thePrinter->Kind(), kKindReport);
    EXPECT_EQ(gPrintMgr->theJob->where, kToDevice);
    EXPECT_TRUE(PR_JobRunning());
    REPORT_LINE line;
    line.tag = kTagReportLine;
    // These three tags are accepted by PR_PrintForm but must not advance a form, which would show
    // up in log.nextForms.
    for (int32_t tag : {kTagReportLine, kTagHeaderFooter, kTagBlankLine}) {
        line.tag = tag;
        PR_PrintForm(&line, kStampNone);
    }
    EXPECT_EQ(log.nextForms, 0) << "report material goes to the report printer";
    PR_EndPrintJob(true, nullptr);
    EXPECT_FALSE(PR_JobRunning());

    // The text-file target needs both its low printer maker and the opener in place before the job
    // starts, because PR_StartPrintJob opens the output itself.
    RegisterLowPrinterMaker(kToTextFile, [](Printer&) { return std::make_unique<ImageLowPrinter>(); });
    SetReportFileOpener([](Printer& p) { return p.OpenForSpool(kToTextFile); });
    // Destination 2 leads to kToTextFile.
    gPrintMgr->printDestination = 2;
    const auto header = checkHeader(1);
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0);
    EXPECT_EQ(gPrintMgr->theJob->where, kToTextFile) << "a text file also for a check job";
    PR_EndPrintJob(true, nullptr);

    COMMON_DOC_HDR any;
    any.tag = kTagAnyPrinter;
    // 0xFFFE stands apart from the 0xFFFF of a failed open: here no printer could be found for
    // number 77, and no job is left behind.
    EXPECT_EQ(PR_StartPrintJob(77, &any, false), 0xFFFE) << "kind 9 with nothing stored for the number";
    EXPECT_FALSE(PR_JobRunning());
}

TEST_F(PrintJobTest, EndingAJobReportsWhatPrintedAndAFailedOpenResetsTheJob) {
    const auto header = checkHeader(1);
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0);
    printChecks(2);
    JOB_REPORT report;
    // Preset to 7 so that the 0 below proves the report was written. A cancelled job returns 0 but
    // still fills it in with the two forms printed.
    report.flag = 7;
    EXPECT_EQ(PR_EndPrintJob(false, &report), 0);
    EXPECT_EQ(lastClose, 1) << "closed as cancelled";
    EXPECT_EQ(report.forms, 2);
    EXPECT_EQ(report.flag, 0);
    EXPECT_EQ(PR_EndPrintJob(true, &report), 0) << "no job";

    // Replaces the device maker with one whose low printer refuses to open. The start must then
    // give back both job and printer, since the settings calls answer 0xFFFF for as long as a job
    // is running.
    RegisterLowPrinterMaker(kToDevice, [this](Printer&) {
        auto low = std::make_unique<ImageLowPrinter>();
        low->opens = false;
        low->closeLog = &lastClose;
        return low;
    });
    lastClose.reset();
    EXPECT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0xFFFF);
    EXPECT_FALSE(PR_JobRunning());
    EXPECT_EQ(gPrintMgr->thePrinter, nullptr);
}

TEST_F(PrintJobTest, SettingsCallsStoreOnlyWhenAskedAndNeverDuringAJob) {
    // Asking for a printer that has no stored setup also stores one, which gives the bytes to
    // compare against.
    ASSERT_TRUE(gPrintMgr->getAnyPrinter(kPrinterNumInvoices, kKindInvoice));
    gPrintMgr->clearPrinter();
    const std::optional<BLOB> stored = data->read(kPrintDataPrinter, kPrinterNumInvoices);
    ASSERT_TRUE(stored);
    PR_INFO_TYPE_REV2 in, out;
    in.subDoc = 9;
    // With no flags the call changes nothing, yet still answers with the printer number.
    EXPECT_EQ(PR_SetPrinter(kPrinterNumInvoices, kKindInvoice, &in, &out, 0), kPrinterNumInvoices);
    EXPECT_EQ(data->read(kPrintDataPrinter, kPrinterNumInvoices)->data(), stored->data());
    EXPECT_EQ(gPrintMgr->thePrinter, nullptr) << "released";
    // Out shows subDoc 9, so the new values are applied before the printer is read back.
    EXPECT_EQ(PR_SetPrinter(kPrinterNumInvoices, kKindInvoice, &in, &out,
                            kSetPrinterApply | kSetPrinterRead | kSetPrinterSave),
              kPrinterNumInvoices);
    EXPECT_EQ(out.subDoc, 9);
    EXPECT_NE(data->read(kPrintDataPrinter, kPrinterNumInvoices)->data(), stored->data());
    EXPECT_EQ(PR_SetPrinter(0xFFFF, kKindInvoice, &in, &out, 0), 0xFFFF);

    const auto header = checkHeader(1);
    ASSERT_EQ(PR_StartPrintJob(kPrinterNumChecks, header.get(), false), 0);
    // Kept only to compare addresses: a refused settings call must not swap or release the printer
    // the job is using.
    Printer* jobPrinter = gPrintMgr->thePrinter.get();
    EXPECT_EQ(PR_SetPrinter(kPrinterNumInvoices, kKindInvoice, &in, &out, kSetPrinterSave), 0xFFFF);
    EXPECT_EQ(PR_SetUpCustomPrinter(9, kKindCustomForm, nullptr), 0xFFFF);
    EXPECT_TRUE(PR_GetPrinterLogo(kPrinterNumChecks, kKindCheck).isNull());
    EXPECT_EQ(gPrintMgr->thePrinter.get(), jobPrinter) << "the job's printer survives";
    PR_EndPrintJob(true, nullptr);

    ASSERT_TRUE(gPrintMgr->getAnyPrinter(kPrinterNumChecks, kKindCheck));
    // No job is open now, so number 0 itself must be the reason for the empty answer, and the held
    // printer has to stay.
    Printer* held = gPrintMgr->thePrinter.get();
    EXPECT_TRUE(PR_GetPrinterLogo(0, kKindCheck).isNull());
    EXPECT_EQ(gPrintMgr->thePrinter.get(), held) << "number 0 leaves the printer alone";
    gPrintMgr->clearPrinter();
    EXPECT_EQ(PR_SetUpCustomPrinter(9, kKindInvoice, nullptr), 0xFFFF) << "template printers only";
    EXPECT_EQ(PR_SetUpCustomPrinter(9, kKindCustomForm, nullptr), 9);
    EXPECT_TRUE(data->contains(kPrintDataPrinter, 9));
    EXPECT_EQ(CustomPrinterSetup(21, QStringLiteral("Setup"), QStringLiteral("Form"), 1, true, false, false),
              21);
    EXPECT_TRUE(data->contains(kPrintDataPrinter, 21));
    EXPECT_EQ(PrinterSetup(2), 2) << "through the settings call";
}

TEST_F(PrintJobTest, ElementFontsAndColoursAreStoredPerPrinter) {
    FontStyleColor value;
    value.name = QStringLiteral("DejaVu Serif");
    value.size = 14;
    value.style = kPrBold | kPrUnderline;
    value.color = tfColorWithRGB(0xFFFF, 0, 0);
    // The set and get calls each name the printer by number and kind and release it afterwards, so
    // the value read back has come through the store.
    PR_SetPrinterFontStyleColor(kPrinterNumInvoices, 0, kKindInvoice, kUserFontTitle, value);
    const FontStyleColor back =
        PR_GetPrinterFontStyleColor(kPrinterNumInvoices, 0, kKindInvoice, kUserFontTitle);
    EXPECT_EQ(back.name, value.name);
    EXPECT_EQ(back.size, 14);
    EXPECT_EQ(back.style, kPrBold | kPrUnderline);
    EXPECT_TRUE(PrColorEquals(back.color, value.color));
    EXPECT_EQ(gPrintMgr->thePrinter, nullptr);
    PRLOGFONT f;
    f.lfHeight = 9;
    f.setFaceName(QStringLiteral("DejaVu Sans"));
    const uint16_t id = PR_StoreFont(&f);
    EXPECT_NE(id, 0xFFFF);
    EXPECT_NE(id, 0);
}

TEST_F(PrintJobTest, TheSampleOfAnInvoiceStyleNeedsItsFormStyle) {
    ASSERT_TRUE(gPrintMgr->getAnyPrinter(kPrinterNumInvoices, kKindInvoice));
    // The invoice printer is loaded before the tables are emptied, and the device maker is
    // registered again, so that what TestJob lacks is the form style.
    ClearPrinterTablesForTesting();
    RegisterLowPrinterMaker(kToDevice, [](Printer&) { return std::make_unique<ImageLowPrinter>(); });
    EXPECT_EQ(TestJob(nullptr, 0, 1, true, false, nullptr, nullptr), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    const QString text = GetIndNSString(42, 1285);
    // The text may arrive as the message or as the informative text; either is accepted.
    EXPECT_TRUE(alerts.shown[0].message == text || alerts.shown[0].informativeText == text);
    EXPECT_FALSE(PR_JobRunning());
}

TEST_F(PrintJobTest, PrintFailuresWaitForTheViewsPass) {
    PrintFailMsg(42, 1285);
    ASSERT_EQ(alerts.shown.size(), 1u) << "without a print view: at once";

    // The view lives on the stack, so the manager's pointer to it is cleared at the end of the
    // test.
    TestPrintView view;
    gPrintMgr->printView = &view;
    gPrintMgr->countPagesOnly = true;
    PrintFailMsg(42, 1285);
    EXPECT_EQ(view.alertsPosted, 0) << "nothing while counting";
    gPrintMgr->countPagesOnly = false;
    // Each call posts to the view, but only one message is held: 1285 overwrites 1191, so two
    // posts end in a single alert.
    PrintFailMsg(42, 1191);
    PrintFailMsg(42, 1285);
    EXPECT_EQ(view.alertsPosted, 2);
    EXPECT_EQ(view.lastDelay, 500);
    EXPECT_EQ(alerts.shown.size(), 1u) << "not during the pass";
    // Called by hand in place of the view's 500 delay; this is the step that shows the held
    // message.
    DelayedPrintFailMsg();
    ASSERT_EQ(alerts.shown.size(), 2u);
    const AlertRequest& shown = alerts.shown[1];
    EXPECT_EQ(shown.message, QStringLiteral("Printing stopped."));
    EXPECT_EQ(shown.informativeText, GetIndNSString(42, 1285)) << "the later call replaced the first";
    EXPECT_EQ(shown.buttons.size(), 1);
    gPrintMgr->printView = nullptr;
}
