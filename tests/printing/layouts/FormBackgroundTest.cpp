// Printed backgrounds (boxes, captions) and artwork of the built-in forms, and the page flow of forms whose
// lines run over several pages, on a recording printer.

#include "../RecordingPrinter.h"

#include "core/base/UserDefaults.h"
#include "printing/engine/Art.h"
#include "printing/engine/PrintFrame.h"
#include "printing/layouts/InvoiceForms.h"

#include <QBuffer>
#include <QPdfWriter>

namespace {

// Drives the built-in forms, their background pieces and their artwork against a printer that
// records what is drawn, then compares the record with expected colours, rectangles and texts. The
// fixture installs the recorder as the manager's printer and builds a job on it; a form then goes
// through JobStart, NextForm, PrintForm for the header, PrintForm for the lines, and JobEnd. The
// recorder keeps adding up through a test, so later checks count on from earlier ones or clear the
// list first. The artwork tests work through the print data store, where a slot holds a length
// record and a data record.
struct BoxDrawn {
    bool pen = false;
    bool brush = false;
    PrColor penColor;
    PrColor brushColor;
};

class BoxRecorder : public RecordingPrinter {
public:
    // Copies the colours at once, since the pen and brush pointers belong to the caller; a null
    // one is recorded as "no frame" or "no fill". The base version is not called, so tests here
    // look at boxesDrawn and not at the base recorder's own box count.
    bool Box(uint16_t, D_RECT, const LOGPEN* pen, const LOGBRUSH* brush) override {
        BoxDrawn b;
        b.pen = pen != nullptr;
        b.brush = brush != nullptr;
        if (pen)
            b.penColor = pen->lopnColor;
        if (brush)
            b.brushColor = brush->lbColor;
        boxesDrawn.push_back(b);
        return true;
    }
    std::vector<BoxDrawn> boxesDrawn;
};

class FormBackgroundTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<BoxRecorder>();
        // The raw pointer is taken before the move: the manager owns the printer afterwards, and
        // rec is valid just as long as the manager keeps it.
        rec = p.get();
        rec->num = kPrinterNumInvoices;
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
        NAMED_FORM_INFO header;
        header.tag = kTagInvoice;
        gPrintMgr->theJob = std::make_unique<Job>(kPrinterNumInvoices, &header, kToDevice);
        job = gPrintMgr->theJob.get();
        RegisterStoredPictureArt();
    }
    void TearDown() override {
        // The art maker is global, so it is cleared here to keep it from reaching tests that run
        // later.
        SetArtMaker({});
        // Removed here and not at the end of the test that sets it, so a failed assertion there
        // cannot leave page numbers off for later tests.
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QStringLiteral("Support/Disable Page Numbers"));
        PrintEngineTest::TearDown();
    }
    BoxRecorder* rec = nullptr;
    Job* job = nullptr;
};

TEST_F(FormBackgroundTest, AColumnHeaderIsABlueFillWithItsCaptionOrABlackFrameInOutline) {
    BGInvHdr header(1114, 1, 1000, 2000, 30000, 12000);
    ASSERT_TRUE(header.Render(false));
    ASSERT_EQ(rec->boxesDrawn.size(), 1u);
    EXPECT_FALSE(rec->boxesDrawn[0].pen) << "no frame";
    ASSERT_TRUE(rec->boxesDrawn[0].brush);
    EXPECT_TRUE(PrColorEquals(rec->boxesDrawn[0].brushColor, PR_BLUE));
    ASSERT_EQ(rec->drawn.size(), 1u);
    EXPECT_EQ(rec->drawn[0].text, LoadString(1114).toStdString());
    // The caption's rectangle is one unit short of the box in both directions: 30000 becomes 29999
    // and 12000 becomes 11999.
    EXPECT_EQ(rec->drawn[0].rect, (D_RECT{1000, 2000, 29999, 11999}));

    ASSERT_TRUE(header.Render(true));
    ASSERT_EQ(rec->boxesDrawn.size(), 2u);
    EXPECT_TRUE(rec->boxesDrawn[1].pen);
    EXPECT_TRUE(PrColorEquals(rec->boxesDrawn[1].penColor, PR_BLACK));
    EXPECT_FALSE(rec->boxesDrawn[1].brush) << "no fill";

    ASSERT_TRUE(header.RenderText());
    EXPECT_EQ(rec->boxesDrawn.size(), 2u) << "the caption alone";
    // One caption from each of the three calls so far: filled, outlined and text alone.
    EXPECT_EQ(rec->drawn.size(), 3u);

    // moveY takes a position, not a distance: added to the old 2000 it would have put the caption
    // at 52000.
    header.moveY(50000);
    ASSERT_TRUE(header.RenderText());
    EXPECT_EQ(rec->drawn.back().rect.y, 50000) << "the caption moves with its box";
}

TEST_F(FormBackgroundTest, ATwoLineTextPutsItsSecondLineHalfTheHeightLower) {
    // The odd height of 1001 pins the rounding: half of it is 500.5, and the second line sits 500
    // lower.
    BGText2 text(0, 10000, 40000, 1001, 1114, 1115, PR_BLUE, kUserFontLabel, 1);
    ASSERT_TRUE(text.Render(false));
    ASSERT_EQ(rec->drawn.size(), 2u);
    EXPECT_EQ(rec->drawn[1].rect.y - rec->drawn[0].rect.y, 500);
    EXPECT_EQ(rec->drawn[1].text, LoadString(1115).toStdString());
    // A text the printer refuses must come back as a failed Render, not be swallowed.
    rec->failDraws = true;
    EXPECT_FALSE(text.Render(false));
}

TEST(ArtPlacementTest, KeepsThePicturesProportionsAndNeverEnlarges) {
    struct Case {
        QSizeF picture;
        QRectF drawn;
    };
    // The area is 100 by 100 at (10, 20). A 600 by 300 picture is scaled by 1/6 to 100 by 50, and
    // a 300 by 600 one to 50 by 100. A 50 by 50 picture keeps its size, and one without width
    // gives an empty rectangle at the origin.
    const Case cases[] = {
        {{600, 300}, {10, 20, 100, 50}},
        {{50, 50}, {10, 20, 50, 50}},
        {{300, 600}, {10, 20, 50, 100}},
        {{0, 10}, {}},
    };
    for (const Case& c : cases) {
        const QRectF r = ArtPlacement(c.picture, 10, 20, 100, 100);
        EXPECT_NEAR(r.x(), c.drawn.x(), 1e-9) << c.picture.width();
        EXPECT_NEAR(r.y(), c.drawn.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.drawn.width(), 1e-9) << c.picture.width();
        EXPECT_NEAR(r.height(), c.drawn.height(), 1e-9) << c.picture.width();
    }
}

QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the bytes are returned; the
        // PDF is complete in the buffer once painting has ended.
        QPdfWriter writer(&buffer);
        // 72 by 36 points is 1 by 0.5 inch, which gives the 300 by 150 pixels expected at 300 dpi.
        writer.setPageSize(QPageSize(QSizeF(72, 36), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, 200, 100), Qt::blue);
    }
    return bytes;
}

// Builds the four-byte length record by hand, whatever the machine's own byte order: 8 is 08 00 00
// 00 in little-endian and 00 00 00 08 in big-endian. The order travels with the BLOB so that the
// reader can tell them apart.
BLOB lengthOf(uint32_t n, int32_t order = kByteOrderLittle) {
    const char le[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    const char be[4] = {le[3], le[2], le[1], le[0]};
    return BLOB(order == kByteOrderBig ? be : le, 4, order);
}

TEST_F(FormBackgroundTest, PictureAndPdfLogosRoundTripThroughTheStore) {
    std::unique_ptr<Art> picture = MakeArt();
    picture->setImage(QImage::fromData(pngBytes(40, 20)));
    ASSERT_TRUE(picture->put(4));
    ASSERT_EQ(data->read(kPrintDataArtSize, 4)->length(), 4);
    std::unique_ptr<Art> back = MakeArt();
    ASSERT_TRUE(back->get(4, QStringLiteral("xxx")));
    EXPECT_EQ(back->name(), QStringLiteral("xxx"));
    EXPECT_EQ(back->image().size(), QSize(40, 20));
    EXPECT_TRUE(data->read(kPrintDataArt, 4)->data().startsWith("\x89PNG"));

    std::unique_ptr<Art> pdf = MakeArt();
    ASSERT_TRUE(pdf->setPdf(pdfBytes()));
    EXPECT_EQ(pdf->image().width(), 300) << "one inch at 300 dpi";
    ASSERT_TRUE(pdf->put(5));
    EXPECT_TRUE(data->read(kPrintDataArt, 5)->data().startsWith("%PDF-")) << "kept as the PDF itself";
    std::unique_ptr<Art> pdfBack = MakeArt();
    ASSERT_TRUE(pdfBack->get(5, QStringLiteral("xxx")));
    // The size comes out the same after reading back, so the stored PDF is rendered again at the
    // same resolution.
    EXPECT_EQ(pdfBack->image().size(), QSize(300, 150));

    EXPECT_FALSE(MakeArt()->setPdf(pngBytes(4, 4)));

    // Both records have to go; a length left without its data would no longer describe an empty
    // slot.
    UnPutArt(5);
    EXPECT_FALSE(data->contains(kPrintDataArtSize, 5));
    EXPECT_FALSE(data->contains(kPrintDataArt, 5));
}

TEST_F(FormBackgroundTest, StoredArtworkThatIsNotWhatItSaysLeavesTheSlotEmpty) {
    const QByteArray png = pngBytes(8, 8);
    struct Case {
        const char* what;
        std::optional<BLOB> length;
        QByteArray bytes;
        bool got;
        bool named = false;
    };
    // An empty slot is no error: with nothing stored, or a length of 0, get succeeds and the name
    // stays empty. Records that contradict themselves or hold unusable data make get fail, also
    // without a name. In the unknown-format and 11 MB rows the length does match the data, so a
    // mismatch is not what refuses them.
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}, true},
        {"a length of 0", lengthOf(0), {}, true},
        {"a length record of 5 bytes", BLOB("\x05\x00\x00\x00\x00", 5, kByteOrderLittle), png, false},
        {"data of another length", lengthOf(uint32_t(png.size() + 1)), png, false},
        {"an unknown format", lengthOf(8), QByteArray("GIF89a\0\0", 8), false},
        {"11 MB", lengthOf(11u << 20), QByteArray(11 << 20, '\x89'), false},
        {"a big-endian length", lengthOf(uint32_t(png.size()), kByteOrderBig), png, true, true},
    };
    for (const Case& c : cases) {
        // The rows share slot 9, so both records are removed first; otherwise a row that stores
        // nothing would read the one before it.
        data->remove(kPrintDataArtSize, 9);
        data->remove(kPrintDataArt, 9);
        if (c.length)
            data->write(kPrintDataArtSize, 9, *c.length);
        if (!c.bytes.isEmpty())
            data->write(kPrintDataArt, 9, BLOB(kByteOrderLittle, c.bytes));
        std::unique_ptr<Art> art = MakeArt();
        EXPECT_EQ(art->get(9, QStringLiteral("xxx")), c.got) << c.what;
        EXPECT_EQ(!art->name().isEmpty(), c.named) << c.what;
    }
}

TEST(FormPaperTest, EachKindSaysWhatThePaperCarries) {
    struct Case {
        uint16_t kind;
        bool printTitle, lines, plainBG, letterhead, textOnlyBG, coarse;
    };
    // The last row is a kind that is none of the named ones: it behaves like pre-printed paper,
    // with nothing drawn for the paper and coarse alignment allowed.
    const Case cases[] = {
        {kPaperPrePrinted, false, false, false, false, false, true},
        {kPaperBlank, true, false, true, false, true, false},
        {kPaperBlankLines, true, true, true, false, false, false},
        {kPaperLetterhead, false, false, true, true, true, false},
        {kPaperLetterheadLines, false, true, true, true, false, false},
        {0, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<FormPaper> p = CreateFormPaper(c.kind);
        EXPECT_EQ((std::array{p->printTitle, p->lines, p->plainBG, p->letterhead, p->textOnlyBG,
                              p->SupportsCoarseAlignment()}),
                  (std::array{c.printTitle, c.lines, c.plainBG, c.letterhead, c.textOnlyBG, c.coarse}))
            << c.kind;
    }
}

// An invoice of n lines through the professional layout on the paper kind.
struct InvoiceRun {
    INVOICE1_INFO header;
    LINE_ITEM line;
    InvoiceRun() {
        header.tag = kTagInvoice;
        header.data = std::make_shared<PrintTextBuffer>();
        line.tag = kTagLineItem;
        line.data = std::make_shared<PrintTextBuffer>();
        line.desc = line.data->add(std::string_view("Oak"));
    }
    // Keeps the order a form needs: the new form, its header, then its lines. It stops at the
    // first failure, so false can come from any of the three steps.
    bool print(Prof& form, Job* job, int lines) {
        if (!form.NextForm(kTagInvoice, job) || !form.PrintForm(&header))
            return false;
        for (int i = 0; i < lines; ++i)
            if (!form.PrintForm(&line))
                return false;
        return true;
    }
};

int pageNumbers(const RecordingPrinter& rec) {
    int n = 0;
    for (const std::string& t : rec.texts())
        n += t.starts_with("Page ") ? 1 : 0;
    return n;
}

TEST_F(FormBackgroundTest, OnePageHasNoPageNumberAndItsFooterDecides) {
    Prof prof(CreateFormPaper(kPaperBlank));
    ASSERT_TRUE(prof.JobStart(job));
    InvoiceRun run;
    ASSERT_TRUE(run.print(prof, job, 2));
    EXPECT_EQ(prof.pageNum, 1);
    // Set after the lines are printed, so the failure can come from nothing but what JobEnd itself
    // draws.
    rec->failDraws = true;
    EXPECT_FALSE(prof.JobEnd(true, job)) << "the closing footer failed";
    EXPECT_EQ(pageNumbers(*rec), 0);
}

TEST_F(FormBackgroundTest, AnOverflowingLineStartsPageTwoWithItsNumberUnlessNumbersAreOff) {
    // The round with numbers on must come first, because the setting then stays until TearDown.
    // The string "no" under this key is what turns the numbers off.
    for (const bool disabled : {false, true}) {
        if (disabled)
            UserDefaults::standardUserDefaults().setObject(QStringLiteral("Support/Disable Page Numbers"),
                                                           QStringLiteral("no"));
        rec->drawn.clear();
        // Both rounds use the fixture's one job, so its counters are put back before the second
        // form starts.
        job->formCount = 1;
        job->pageCount = 0;
        Prof prof(CreateFormPaper(kPaperBlank));
        ASSERT_TRUE(prof.JobStart(job));
        InvoiceRun run;
        ASSERT_TRUE(run.print(prof, job, 1));
        // Adds lines until the page turns, without knowing how many fit; the limit of 200 ends the
        // loop if it never does.
        for (int lines = 1; prof.pageNum == 1 && lines < 200; ++lines)
            ASSERT_TRUE(prof.PrintForm(&run.line));
        EXPECT_EQ(prof.pageNum, 2);
        // Page one is finished and page two is still open, so the job has counted one page.
        EXPECT_EQ(job->pageCount, 1);
        ASSERT_TRUE(prof.JobEnd(true, job));
        EXPECT_EQ(pageNumbers(*rec), disabled ? 0 : 2) << "pages 1 and 2 numbered";
    }
}

TEST_F(FormBackgroundTest, EndingAJobThatPrintedNothingStillEndsItsLastPage) {
    Prof prof(CreateFormPaper(kPaperPrePrinted));
    ASSERT_TRUE(prof.JobStart(job));
    // Taken after JobStart, so the one page added is JobEnd's own.
    const int before = rec->pages;
    ASSERT_TRUE(prof.JobEnd(true, job));
    EXPECT_EQ(rec->pages, before + 1);
}

} // namespace
