/*
 * Tests the printer and job layer above the low-level printer: conversion from DIM to native
 * units, aborting and closing, the choice of a form, what a job takes from its header, and saved
 * settings. Most tests open a TestPrinter on the fixture's image target and compare coordinates or
 * pixels, where 500 DIM make one unit of 1/72 inch. The settings test goes through the in-memory
 * store and back, and the last one draws a PDF that separate command-line tools then check.
 */
#include "PrintEngineFixture.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

using PrinterTest = PrintEngineTest;

namespace {

// A form that counts its calls.
class CountingForm : public Form {
public:
    // The comma counts the call and still returns true.
    bool JobStart(Job*) override { return ++starts, true; }
    bool PrintSample(char, Job*, bool, bool) override { return true; }
    int starts = 0;
};

} // namespace

TEST_F(PrinterTest, RectanglesConvertWithTheNudge) {
    TestPrinter printer;
    ASSERT_TRUE(printer.Open(false, kToDevice));
    FixedRect r;
    // 36000 / 500 is 72. The nudge of 36 hundredths set below adds 12960 / 500, or 25.92, and
    // 97.92 is cut to 97.
    ASSERT_TRUE(printer.DRectToNative(0, {36000, 0, 36000, 6000}, &r));
    EXPECT_EQ(r.left, 72);
    printer.hundredthsH = 36;
    ASSERT_TRUE(printer.DRectToNative(0, {36000, 0, 36000, 6000}, &r));
    EXPECT_EQ(r.left, 97) << "72 + 25.92 truncated";
    // The cell flag turns the nudge off for this one rectangle, although the printer still has it.
    ASSERT_TRUE(printer.DRectToNative(kCellNoNudge, {36000, 0, 36000, 6000}, &r));
    EXPECT_EQ(r.left, 72);

    Canvas canvas(400, 100);
    // The mark's box is 24 pixels square at the origin. Nudged by 25.92 it would cover the pixel
    // at 30, 20, so a blank pixel there shows that it stayed put.
    EXPECT_TRUE(printer.CheckMark({0, 0, 12000, 12000}, 0, false));
    canvas.end();
    EXPECT_FALSE(canvas.inked(30, 20)) << "the check mark ignores the nudge";
    EXPECT_TRUE(printer.pagePending);
}

TEST_F(PrinterTest, IndentedJustificationMovesASixthOfAnInch) {
    TestPrinter printer;
    ASSERT_TRUE(printer.Open(false, kToDevice));
    const uint16_t id = font("Helvetica", 10);
    Canvas canvas(200, 60);
    // The text is empty, so the underline alone shows where the cell begins: 1/6 inch is 12
    // pixels, so column 12 is inked and column 11 is not.
    EXPECT_TRUE(printer.DrawRect(0, {0, 0, 72000, 12000}, "", 0, kJustIndented, id, kBorderUnderline));
    canvas.end();
    EXPECT_TRUE(canvas.dark(12, 26)) << "the cell starts at 1/6 inch";
    EXPECT_FALSE(canvas.inked(11, 26));
}

TEST_F(PrinterTest, FarCoordinatesAbortUnlessPrintingToAFile) {
    TestPrinter printer;
    ASSERT_TRUE(printer.Open(false, kToDevice));
    // 40000000 / 500 puts the left edge 80000 units out, far beyond a 612-unit page.
    const D_RECT far{40000000, 0, 36000, 6000};
    EXPECT_FALSE(printer.DrawLine(far, false, 0, PR_BLACK));
    EXPECT_TRUE(printer.IsAbort());
    EXPECT_FALSE(printer.Page(false)) << "every later operation fails";
    // Asked to close with 0, but the abort takes precedence and turns the result into 1.
    EXPECT_EQ(printer.Close(0), 1) << "an aborted job closes as cancelled";

    FixedRect r;
    // With this destination the same rectangle converts without failing.
    gPrintMgr->printDestination = 2;
    EXPECT_TRUE(printer.DRectToNative(0, far, &r));
}

TEST_F(PrinterTest, ClosingAndPageFrames) {
    TestPrinter printer;
    D_RECT frame;
    // Before Open there is no low-level printer to give a size, so the call still succeeds but the
    // frame has -1 for both extents.
    EXPECT_TRUE(printer.PageFrame(&frame));
    EXPECT_EQ(frame, (D_RECT{0, 0, -1, -1})) << "no page size";
    ASSERT_TRUE(printer.Open(false, kToDevice));
    EXPECT_TRUE(printer.PageFrame(&frame));
    EXPECT_EQ(frame, (D_RECT{0, 0, 612 * 500, 792 * 500}));
    // 2 comes from a job that drew nothing; the PDF test below, which does draw, gets 0 from the
    // same call.
    EXPECT_EQ(printer.Close(0), 2);
    EXPECT_EQ(lastClose, 2) << "a normal close with nothing drawn";
    EXPECT_EQ(printer.lowPrinter, nullptr);
}

TEST_F(PrinterTest, UnknownTargetsFailAndMissingFormsPrintNothing) {
    TestPrinter printer;
    // The fixture registers a low-level printer for kToDevice only, so any other target has no
    // maker.
    EXPECT_FALSE(printer.Open(false, kToTabDelimited)) << "no low-level printer for the target";
    printer.doc = kTagInvoice;
    printer.subDoc = 5;
    ASSERT_TRUE(printer.Open(false, kToDevice));
    // No form maker is registered yet. The job calls below still succeed, so a document without a
    // form prints nothing instead of failing.
    EXPECT_EQ(printer.GetForm(), nullptr);
    gPrintMgr->thePrinter.reset();
    Job job(2, nullptr, kToDevice);
    EXPECT_TRUE(printer.JobStart(&job));
    EXPECT_TRUE(printer.JobEnd(true, &job));

    // Only observes the form, which the printer owns through the FormChoice; it must not be
    // followed after Close.
    CountingForm* made = nullptr;
    RegisterFormMaker(kTagInvoice, kAnySubDoc, [&](Printer&, PRINT_TO_WHERE) {
        auto form = std::make_unique<CountingForm>();
        made = form.get();
        return FormChoice{std::move(form), nullptr};
    });
    // The printer was opened before the maker was registered, so the form has to be made again for
    // the new maker to be used.
    printer.ReGenDoc(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(printer.GetForm(), made);
    bool sample = false;
    EXPECT_TRUE(printer.TestPrint(&job, &sample, false, false));
    EXPECT_TRUE(sample);
    printer.Close(0);
    EXPECT_EQ(printer.GetForm(), nullptr);
}

TEST_F(PrinterTest, JobsTakeTheirHeader) {
    gPrintMgr->thePrinter = std::make_unique<TestPrinter>(kKindInvoice);
    // Set before the jobs are built, as each Job takes the value over when it is constructed.
    gPrintMgr->thePrinter->printCoName = true;
    struct Row {
        const char* what;
        int32_t tag;
        const char* formName;
        // A form name outweighs the tag: an estimate named Sales Receipt gets 1205, and a purchase
        // order named Invoice 2 gets 1182, the same code as a plain invoice.
        uint16_t code;
    } rows[] = {{"invoice", kTagInvoice, nullptr, 1182},
                {"statement", kTagStatement, nullptr, 1183},
                {"credit memo by name", kTagInvoice, "Credit Memo", 1204},
                {"sales receipt by name", kTagEstimate, "Sales Receipt", 1205},
                {"invoice by name", kTagPurchaseOrder, "Invoice 2", 1182}};
    for (const Row& r : rows) {
        NAMED_FORM_INFO header;
        header.tag = r.tag;
        header.seqno = 1001;
        // The buffer has to exist before the name is added, because the header keeps only a
        // reference into it.
        header.data = std::make_shared<PrintTextBuffer>(100);
        if (r.formName)
            header.jobDlgFormName = header.data->add(std::string_view(r.formName));
        Job job(2, &header, kToDevice);
        EXPECT_EQ(job.formNameCode, r.code) << r.what;
        EXPECT_EQ(job.seqno, 1001) << r.what;
        EXPECT_TRUE(job.printCoName) << r.what;
        EXPECT_EQ(job.pageCount, 1);
        EXPECT_EQ(job.formCount, 1);
        if (r.formName) {
            EXPECT_STREQ(job.title, r.formName);
        }
    }
    REPORT_INFO report;
    report.tag = kTagReport;
    report.NegIsRed = true;
    Job reportJob(4, &report, kToDevice);
    EXPECT_TRUE(reportJob.NegIsRed);
    EXPECT_EQ(reportJob.seqno, 0);
    ASSERT_TRUE(reportJob.header);
    EXPECT_NE(dynamic_cast<REPORT_INFO*>(reportJob.header.get()), nullptr) << "the header is copied whole";

    FakeJob fake;
    auto* named = dynamic_cast<NAMED_FORM_INFO*>(fake.header.get());
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(fake.printCoName);
    EXPECT_EQ(named->textAt(named->companyName[0]), LoadString(1094));
    EXPECT_EQ(named->textAt(named->companyName[2]), LoadString(1096));
    // LoadString answers an unknown number with a Str# placeholder. Without this check the
    // comparison with string 1094 would also pass if both sides were that placeholder.
    EXPECT_FALSE(LoadString(1094).startsWith(QStringLiteral("Str#")));
    EXPECT_EQ(named->textAt(named->companyName[3]), QString());
    EXPECT_EQ(LoadString(9999), QStringLiteral("Str#9999"));
}

TEST_F(PrinterTest, SettingsSaveAndReadBack) {
    TestPrinter printer(kKindReport);
    printer.pageFormat.layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                            QMarginsF(36, 36, 18, 18), QPageLayout::Point);
    printer.fitToPage = true;
    printer.doc = kTagReport;
    printer.dataColor = tfColorWithRGB(0x1111, 0x2222, 0x3333);
    printer.hundredthsH = 12;
    // Returns the code it saved under; 0xFFFF stands for failure, as the end of this test shows.
    EXPECT_EQ(printer.SaveToCFG(4), 4);
    const std::optional<BLOB> stored = data->read(kPrintDataPrinter, 4);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->byteOrder(), kByteOrderLittle);
    ASSERT_EQ(stored->length(), 832);
    EXPECT_EQ(qFromLittleEndian<int16_t>(stored->bytes()), 21);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(stored->bytes() + 768), 4) << "devInfoCode";
    // The 512 bytes from offset 254 end at 765, so the byte at 766 checked next is the first one
    // after the names.
    EXPECT_EQ(stored->data().mid(254, 512), QByteArray(512, '\0')) << "no artwork names";
    EXPECT_EQ(uint8_t(stored->bytes()[766]), 0);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(stored->bytes() + 772), 0);

    PR_DISK_INFO_TYPE record;
    ASSERT_TRUE(FetchStoredSetup(4, &record));
    // A new printer with none of the values set above, so whatever matches must have come from the
    // store.
    TestPrinter loaded(kKindReport);
    ASSERT_TRUE(loaded.InitPrinter(4, &record));
    EXPECT_TRUE(loaded.fitToPage);
    EXPECT_EQ(loaded.hundredthsH, 12);
    EXPECT_TRUE(PrColorEquals(loaded.dataColor, printer.dataColor));
    EXPECT_EQ(loaded.pageFormat, printer.pageFormat) << "the page format comes back unchanged";

    // A page-format blob of the wrong length is ignored: the printer keeps its own.
    data->write(kPrintDataPageFormat, 4, BLOB(kByteOrderLittle, QByteArray(10, '\0')));
    // Cleared before `keeps` is built and its format noted, so that a format held by the print
    // manager plays no part in the comparison.
    gPrintMgr->nsPrintInfo.reset();
    TestPrinter keeps(kKindReport);
    const PageFormat before = keeps.pageFormat;
    ASSERT_TRUE(FetchStoredSetup(4, &record));
    ASSERT_TRUE(keeps.InitPrinter(4, &record));
    EXPECT_EQ(keeps.pageFormat, before);

    data->failWrites = true;
    EXPECT_EQ(printer.SaveToCFG(4), 0xFFFF);
    // Replaces the store that `data` points to, so `data` must not be used from here on.
    gPrintMgr->setPrintDataStore(nullptr);
    EXPECT_EQ(printer.SaveToCFG(4), 0xFFFF) << "no store: never reported as saved";
}

namespace {

// Runs a program with its arguments; its exit code, or -1 when it could not run.
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // Waits at most 30 seconds. A program that does not start, hangs or crashes gives -1, which
    // keeps it apart from a tool that ran and reported an error of its own.
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST_F(PrinterTest, DrawsAPdfThatOutsideToolsPlaceWhereTheDimSays) {
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.pdf"));
    {
        // Painter and writer end with this block, so the logo is complete on disk before DrawImage
        // reads it.
        QPdfWriter writer(logo);
        writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::darkBlue);
    }
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Makes one drawing unit a point whatever the writer's resolution is, to match the 72
        // units per inch of the low-level printer.
        painter.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
        // Declared after the painter and before the printer. Leaving the block undoes them in
        // reverse, and the PDF is finished by the time the tools open it.
        DrawFocusScope scope(painter);
        TestPrinter printer;
        ASSERT_TRUE(printer.Open(false, kToDevice));
        const uint16_t id = font("Helvetica", 12);
        EXPECT_TRUE(printer.DrawRect(0, {72000, 72000, 144000, 9000}, "Total Due", 9, kJustLeft, id,
                                     kBorderDoubleUnderline));
        EXPECT_TRUE(printer.GenericRect({72000, 108000, 144000, 36000}, nullptr, 0, 0, 0, id, 0x800F, 0, 0,
                                        PR_TRANSPARENT_WHITE, PR_BLACK));
        EXPECT_TRUE(printer.CheckMark({72000, 180000, 12000, 12000}, id, false));
        EXPECT_TRUE(printer.DrawImage({144000, 180000, 72000, 36000}, logo));
        EXPECT_EQ(printer.Close(0), 0);
    }
    // Stops with an installation hint, where a missing tool would otherwise show up only as an
    // exit code of -1.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
        << "scripts/setup installs qpdf";
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}), 0);

    QByteArray html;
    ASSERT_EQ(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, &html),
              0);
    // The tool lists each word apart, so only Total is matched. Captures 1 to 4 are the left, top,
    // right and bottom of its box, in points.
    const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Total</word>)re"));
    const QRegularExpressionMatch m = word.match(QString::fromUtf8(html));
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    // The cell is x 144-432 pt, y 144-162 pt (DIM / 500); the text sits on its left edge, inside it.
    EXPECT_NEAR(m.captured(1).toDouble(), 144, 1.5);
    // The cell is 9000 / 500 = 18 points high, from 144 to 162, and each side is allowed one point
    // more.
    EXPECT_GE(m.captured(2).toDouble(), 143);
    EXPECT_LE(m.captured(4).toDouble(), 163);
}
