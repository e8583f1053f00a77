// Mailing labels: the sheet and field layouts of the program's resources, where each label of a job
// lands on the sheet (recorded, and in a PDF read back with pdftotext), and which lines a label prints.

#include "../PrintRunner.h"
#include "../RecordingPrinter.h"

#include "printing/engine/PrintFrame.h"
#include "printing/layouts/LabelForm.h"

#include <QTemporaryDir>

namespace {

// The strings live in the label's own buffer: contactName and addr keep just what add() returned,
// so they mean something only together with this l.data. Without a contact, contactName[0] stays
// at its default, which is how a label says that the line is absent.
LABEL1_INFO customer(const std::string& name, bool contact = true) {
    LABEL1_INFO l;
    l.tag = kTagLabels;
    l.data = std::make_shared<PrintTextBuffer>();
    if (contact)
        l.contactName[0] = l.data->add(std::string_view("Contact"));
    l.addr[0] = l.data->add(std::string_view(name));
    l.addr[1] = l.data->add(std::string_view("1 Main St"));
    return l;
}

TEST(LabelLayoutTest, TheResourcesSheetsAndFieldLayoutsReadAsWritten) {
    const LabelSheetLayout* sheet = Label::FindPageLayout(1);
    ASSERT_TRUE(sheet);
    // A column pitch of 2750 thousandths of an inch times 36 is 99000 units. At 500 units to the
    // point that is 198 points, the pitch the PDF test below measures.
    EXPECT_EQ(std::tuple(sheet->columns, sheet->rows, sheet->colPitch, sheet->rowPitch, sheet->topMargin),
              std::tuple(int16_t(3), int16_t(10), 2750 * 36, 36000, 18000));
    EXPECT_EQ(Label::FindPageLayout(999), &LabelSheetLayouts().front()) << "an unknown number: the first";
    EXPECT_EQ(LabelSheetLayouts().size(), 3u);
    const Fld* fields = Label::FindFieldLayout(2);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields[0].tag, 107);
    // y 6000 and x 3600 are 12 and 7.2 points, the offsets inside a label that the PDF test adds
    // to find the name.
    EXPECT_EQ(std::tuple(fields[1].tag, fields[1].y, fields[1].x), std::tuple(FLD_TAG(81), 6000, 3600));
    EXPECT_EQ(fields[6].tag, TAG_END);

    // code, sample, line, left, width; the third field's code 9 ends the table there.
    const uint8_t bytes[] = {0, 3, 0, 4, 0xFF, 0xFF, 0, 1, 0,    100,  0, 200, 0, 5, 0xFF, 0xFF,
                             0, 2, 0, 0, 0,    200,  0, 9, 0xFF, 0xFF, 0, 3,   0, 0, 0,    200};
    // The leading 0, 3 is the number of records, and ten bytes follow for each, high byte first: 2
    // + 3 * 10 = 32 bytes. The first record reads 4, 0xFFFF, 1, 100, 200.
    std::vector<Fld> table;
    ASSERT_TRUE(DecodeLabelFields(bytes, sizeof bytes, &table));
    int n = 0;
    // The walk has no other bound than TAG_END, so the decoder must close the table with one even
    // when it stops early.
    for (const Fld* f = table.data(); f->tag != TAG_END; ++f)
        ++n;
    EXPECT_EQ(n, 2);
    // The missing byte belongs to the record whose code would end the table; the decode still
    // fails, because the length is checked for it too.
    EXPECT_FALSE(DecodeLabelFields(bytes, sizeof bytes - 1, &table)) << "a record cut short";
}

// Drives Label directly, with a job made by hand and a printer that records what is drawn, so
// positions can be compared in the form's own units.
class LabelFormTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        auto p = std::make_unique<RecordingPrinter>();
        // The raw pointer is taken before the move: gPrintMgr owns the printer from then on, and
        // rec is good only while it stays there.
        rec = p.get();
        rec->num = kPrinterNumLabels;
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
        LABEL_INFO header;
        header.tag = kTagLabels;
        gPrintMgr->theJob = std::make_unique<Job>(kPrinterNumLabels, &header, kToDevice);
        job = gPrintMgr->theJob.get();
    }
    void TearDown() override {
        // The start source outlives the test that set it, so it is cleared here or the next test's
        // labels would begin where this one's did.
        SetLabelStartSource(nullptr);
        PrintEngineTest::TearDown();
    }
    // Prints the labels; answers where each one's name line landed.
    std::vector<D_POINT> print(Label& form, int count) {
        std::vector<D_POINT> at;
        // JobStart comes once and sets the starting position; NextForm must then come before each
        // PrintForm, as it moves on to the label's place.
        EXPECT_TRUE(form.JobStart(job));
        for (int i = 0; i < count; ++i) {
            LABEL1_INFO l = customer("N" + std::to_string(i));
            EXPECT_TRUE(form.NextForm(kTagLabels, job));
            // The recorder keeps adding to one list, so only the entries past this size belong to
            // the label being printed. A name that was not drawn adds no point, and the caller
            // sees it in the size of the result.
            const size_t before = rec->drawn.size();
            EXPECT_TRUE(form.PrintForm(&l));
            for (size_t d = before; d < rec->drawn.size(); ++d)
                if (rec->drawn[d].text == "N" + std::to_string(i))
                    at.push_back({rec->drawn[d].rect.x, rec->drawn[d].rect.y});
        }
        return at;
    }
    RecordingPrinter* rec = nullptr;
    Job* job = nullptr;
};

TEST_F(LabelFormTest, FillingDownTheColumnsTheEleventhStartsColumnTwoAndAFullSheetStartsAPage) {
    SetLabelStartSource([] { return LabelStart{1, 1, true}; });
    Label form(1, 1);
    const uint16_t pagesBefore = job->pageCount;
    // One sheet holds 3 * 10 labels, so 31 is the smallest count that reaches a second one. Index
    // 10 is the eleventh label and index 30 the first of the new sheet.
    const std::vector<D_POINT> at = print(form, 31);
    ASSERT_EQ(at.size(), 31u);
    EXPECT_EQ(at[1].x, at[0].x);
    EXPECT_EQ(at[1].y - at[0].y, form.rowPitch);
    EXPECT_EQ(at[10].x - at[0].x, form.colPitch) << "label 11 starts the second column";
    EXPECT_EQ(at[10].y, at[0].y) << "at the top";
    EXPECT_EQ(job->pageCount, pagesBefore + 1);
    EXPECT_EQ(rec->pages, 1);
    EXPECT_EQ(at[30].x, at[0].x) << "the next sheet starts top left";
    EXPECT_EQ(at[30].y, at[0].y);
}

TEST_F(LabelFormTest, AStartOutsideTheSheetIsTakenToItsNearestRowOrColumn) {
    struct Case {
        LabelStart start;
        uint16_t col, row;
    };
    // A start is given as row, then column, counted from 1, while the expected pair is column,
    // then row, counted from 0. So {2, 3} becomes column 2, row 1, and {40, 9} is cut to the last
    // column, 2, and the last row, 9.
    const Case cases[] = {
        {{1, 0, false}, 0, 0}, {{0, -3, false}, 0, 0}, {{2, 3, false}, 2, 1}, {{40, 9, false}, 2, 9}};
    for (const Case& c : cases) {
        // The lambda holds a reference to this round's case, so it is replaced in the next round
        // and must not be called after the loop.
        SetLabelStartSource([&] { return c.start; });
        Label form(1, 1);
        ASSERT_TRUE(form.JobStart(job));
        EXPECT_EQ(std::pair(form.col, form.row), std::pair(c.col, c.row))
            << c.start.row << "," << c.start.column;
    }
}

TEST_F(LabelFormTest, AbsentContactLinesPrintNothingAndALayoutWithoutFieldsFailsTheJob) {
    Label form(1, 2);
    ASSERT_TRUE(form.JobStart(job));
    LABEL1_INFO l = customer("Acme", false);
    ASSERT_TRUE(form.NextForm(kTagLabels, job));
    ASSERT_TRUE(form.PrintForm(&l));
    // The whole recording is compared, so an absent contact may not even draw an empty string.
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{"Acme", "1 Main St"}));
    LABEL1_INFO other;
    // A record whose tag is not the labels' tag is refused, though the job itself has started
    // well.
    other.tag = kTagInvoice;
    EXPECT_FALSE(form.PrintForm(&other));

    Label empty(1, 1);
    empty.flds = nullptr;
    // The lack of fields is reported at the start of the job, before any label is placed.
    EXPECT_FALSE(empty.JobStart(job));
}

// Takes the full route of a real job: registered kinds and forms, a saved printer setup, the PR_
// calls and a PDF.
class LabelPdfTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterLabelForms();
        PageFormat letter;
        // With no page margins the drawing starts at the paper's corner, so the positions expected
        // below are measured from there.
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        LabelPrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        // The layout numbers must be set before SaveToCFG, since the job finds its setup under
        // kPrinterNumLabels and never sees this local object. 0xFFFF is the answer when saving
        // fails.
        setup.subDoc = 1;
        setup.subSubDoc = 2;
        ASSERT_NE(setup.SaveToCFG(kPrinterNumLabels), 0xFFFF);
    }
    void TearDown() override {
        SetLabelStartSource(nullptr);
        PrintEngineTest::TearDown();
    }
    QTemporaryDir folder;
};

TEST_F(LabelPdfTest, ThreeCustomersOnA30UpSheetFromRowTwoColumnThree) {
    SetLabelStartSource([] { return LabelStart{2, 3, false}; });
    const QString path = folder.filePath(QStringLiteral("labels.pdf"));
    TestPrintView view;
    const RunResult run = RunJobToPdf(path, view, [] {
        LABEL_INFO header;
        header.tag = kTagLabels;
        if (PR_StartPrintJob(kPrinterNumLabels, &header, false) != 0)
            return;
        bool ok = true;
        for (const char* name : {"Acme", "Brightline", "Cobalt"}) {
            LABEL1_INFO l = customer(name);
            // After a failure the && skips the remaining labels, and the job is then ended with ok
            // false.
            ok = ok && PR_PrintForm(&l, kStampNone) == 1;
        }
        PR_EndPrintJob(ok, nullptr);
    });
    ASSERT_EQ(run.pages, 1);
    ASSERT_TRUE(PdfIsSound(path));
    const std::vector<PdfWord> words = PdfWords(path);
    const auto find = [&](const char* text) {
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const PdfWord& w) { return w.text == QLatin1String(text); });
        EXPECT_NE(it, words.end()) << text;
        // A missing word has already been reported, so an empty one is returned and the checks
        // below can run without touching end().
        return it != words.end() ? *it : PdfWord{};
    };
    const PdfWord acme = find("Acme"), bright = find("Brightline"), cobalt = find("Cobalt");
    // In points: margins 188 and 500 thousandths, pitches 2.75 in and 1 in, the name 0.1 in in, line 2.
    constexpr double kColPitch = 198, kRowPitch = 72, kLeft = 188 * 0.072, kTop = 36;
    // 13.5 + 396 + 7.2 is about 416.7 points: the third column lies two pitches from the first.
    EXPECT_NEAR(acme.xMin, kLeft + 2 * kColPitch + 7.2, 2.5);
    // 36 + 72 + 12 = 120 points. The wide tolerance covers the gap between the line's position and
    // the top of the word's box; it cancels out between two labels, which are held to 0.5.
    EXPECT_NEAR(acme.yMin, kTop + kRowPitch + 12, 6);
    EXPECT_NEAR(bright.xMin, kLeft + 7.2, 2.5) << "across the rows: the next row at the left";
    EXPECT_NEAR(bright.yMin - acme.yMin, kRowPitch, 0.5);
    EXPECT_NEAR(cobalt.xMin - bright.xMin, kColPitch, 0.5);
    EXPECT_NEAR(cobalt.yMin, bright.yMin, 0.5);
}

} // namespace
