// Forms from designer templates: the template block checked whole before a form is built, registration,
// and the pages of a form: fields by page, the last-page total, a row split over pages, a second document.

#include "../PrintRunner.h"
#include "../RecordingPrinter.h"

#include "printing/layouts/InvoiceForms.h"
#include "support/TestPaths.h"

#include "printing/engine/PrintFrame.h"
#include "printing/layouts/TemplateForm.h"

#include <QTemporaryDir>

#include <cstring>

namespace {

// Writes the low byte first, the order the block is read in. The vector must already reach past at
// + 1, as it is not grown here.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Goes through uint32_t so that shifting a negative value is well defined: -1 becomes four 0xFF
// bytes.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// Places are in record units, 500 to the point, so a height of 6000 is 12 points. pages is a set
// of kCF page flags, and background is the only other member set here; a test changes the rest
// afterwards.
CF_FIELD field(uint16_t tag, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t pages = 7) {
    CF_FIELD f;
    f.tag = tag;
    f.kind = kind;
    f.x = x;
    f.y = y;
    f.w = w;
    f.h = h;
    f.pages = pages;
    f.background = {0xFFF2, 0xFFE0, 0xFFD4}; // transparent white, as the builder writes
    return f;
}

// A template block built as the builder lays it out: header, fields at 48, tables, then column pairs.
struct Block {
    int32_t version = 3;
    int16_t formId = 1;
    std::vector<CF_FIELD> fields;
    struct Table {
        int32_t x, y, w, h, pages;
        std::vector<std::pair<CF_FIELD, CF_FIELD>> columns;
    };
    std::vector<Table> tables;
    // Works out where each section starts before writing, because the header and the table records
    // hold those offsets. The block carries no text section, so a label here has no text of its
    // own.
    std::vector<uint8_t> bytes() const {
        const size_t tablesAt = 48 + fields.size() * kCFFieldSize;
        size_t columnsAt = tablesAt + tables.size() * kCFTableSize;
        size_t end = columnsAt;
        for (const Table& t : tables)
            end += t.columns.size() * 2 * kCFFieldSize;
        // Filled with zeros, so that bytes not written below have a known value.
        std::vector<uint8_t> b(end, 0);
        put32(b, 0, version);
        put16(b, 4, uint16_t(formId));
        put32(b, 8, int32_t(fields.size()));
        put16(b, 12, 48);
        put32(b, 16, int32_t(tables.size()));
        put16(b, 20, uint16_t(tablesAt));
        put32(b, 24, 1500);
        put32(b, 28, 1000);
        put32(b, 44, 3000);
        for (size_t i = 0; i < fields.size(); ++i)
            WriteCFField(fields[i], b.data() + 48 + i * kCFFieldSize);
        for (size_t i = 0; i < tables.size(); ++i) {
            const Table& t = tables[i];
            const size_t at = tablesAt + i * kCFTableSize;
            put32(b, at, t.x);
            put32(b, at + 4, t.y);
            put32(b, at + 8, t.w);
            put32(b, at + 12, t.h);
            put32(b, at + 16, t.pages);
            put32(b, at + 24, 0x01000000);
            put32(b, at + 32, int32_t(t.columns.size()));
            // Written before the loop moves columnsAt on, so each table points at its own first
            // pair. The offset has 16 bits, which limits how large a block built here may be.
            put16(b, at + 36, uint16_t(columnsAt));
            for (const auto& [head, cell] : t.columns) {
                WriteCFField(head, b.data() + columnsAt);
                WriteCFField(cell, b.data() + columnsAt + kCFFieldSize);
                columnsAt += 2 * kCFFieldSize;
            }
        }
        return b;
    }
};

// The field data of a record: {tag, offset} entries, then NUL-ended texts.
CUSTOM_FORM_INFO record(int32_t table, const std::vector<std::pair<uint16_t, std::string>>& values) {
    CUSTOM_FORM_INFO r;
    r.tag = kTagInvoice;
    r.tableNum = table;
    r.numData = int32_t(values.size());
    // The entries come first, 4 bytes each, so the first text starts at 4 * n. With "Header" and
    // "Footer" the entries take 8 bytes and the texts start at 8 and at 8 + 7 = 15.
    QByteArray bytes(int(4 * values.size()), '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        const auto offset = uint16_t(bytes.size());
        // Appended with its length, because a packed amount may contain zero bytes and would be
        // cut short as a C string.
        bytes.append(values[i].second.data(), qsizetype(values[i].second.size()));
        bytes.append('\0');
        bytes[int(4 * i)] = char(values[i].first & 0xFF);
        bytes[int(4 * i + 1)] = char(values[i].first >> 8);
        bytes[int(4 * i + 2)] = char(offset & 0xFF);
        bytes[int(4 * i + 3)] = char(offset >> 8);
    }
    r.data = std::make_shared<PrintTextBuffer>();
    r.data->setBytes(bytes);
    return r;
}

// Keeps every text with its rectangle and the value of pages when it was drawn, so a test can ask
// on which page a text landed. That number counts from 0.
class TextRecorder : public RecordingPrinter {
public:
    bool GenericRect(D_RECT rect, const char* text, int32_t length, uint16_t just, int16_t, uint16_t,
                     uint16_t, int32_t, int32_t, const PrColor&, const PrColor&) override {
        // Boxes without text are not kept, but they still report success so that the form goes on.
        if (length > 0)
            drawn.push_back({std::string(text, size_t(length)), rect, just, pages});
        return true;
    }
    struct At {
        std::string text;
        D_RECT rect;
        uint16_t just;
        int page;
    };
    std::vector<At> drawn;
    // A negative page counts the text on all pages.
    int count(const std::string& t, int page = -1) const {
        return int(std::count_if(drawn.begin(), drawn.end(),
                                 [&](const At& a) { return a.text == t && (page < 0 || a.page == page); }));
    }
};

TEST(TemplateBlockTest, ABlockThatIsNotSoundIsRefusedWhole) {
    Block good;
    good.fields.push_back(field(10, kCFString, 0, 0, 10000, 6000));
    CF_FIELD label = field(11, kCFLabel, 0, 6000, 10000, 6000);
    // 0xFFFF means that the label has no text. Another value would be followed as an offset into
    // the block, which one of the cases below makes use of.
    label.labelOffset = 0xFFFF;
    good.fields.push_back(label);
    good.tables.push_back({0,
                           20000,
                           200000,
                           100000,
                           7,
                           {{field(1, kCFLabel, 0, 0, 1000, 6000), field(18, kCFString, 0, 0, 1000, 6000)}}});
    // The block has to be accepted as it stands, or the refusals below would prove nothing.
    ASSERT_TRUE(ReadTemplateBlock(good.bytes().data(), good.bytes().size()));

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each case spoils one value of a sound block. The second column runs past the end because the
    // only pair is the last thing in the block; the label offset points at the last three bytes,
    // overwritten so that no NUL follows; 40 bytes are less than the 48 of the header.
    const Case cases[] = {
        {"version 4", [](std::vector<uint8_t>& b) { put32(b, 0, 4); }},
        {"fields past the end", [](std::vector<uint8_t>& b) { put16(b, 12, uint16_t(b.size() - 10)); }},
        {"a count that overruns", [](std::vector<uint8_t>& b) { put32(b, 8, 300); }},
        {"a negative count", [](std::vector<uint8_t>& b) { put32(b, 16, -1); }},
        {"columns past the end", [](std::vector<uint8_t>& b) { put32(b, 48 + 2 * kCFFieldSize + 32, 2); }},
        {"a label text without its NUL",
         [](std::vector<uint8_t>& b) {
             put16(b, 48 + kCFFieldSize + 50, uint16_t(b.size() - 3));
             std::memset(b.data() + b.size() - 3, 'x', 3);
         }},
        {"a margin out of range", [](std::vector<uint8_t>& b) { put32(b, 24, -5); }},
        {"a width out of range", [](std::vector<uint8_t>& b) { put32(b, 48 + 12, 1 << 30); }},
        {"a short header", [](std::vector<uint8_t>& b) { b.resize(40); }},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that one change cannot hide behind another.
        std::vector<uint8_t> b = good.bytes();
        c.spoil(b);
        EXPECT_FALSE(ReadTemplateBlock(b.data(), b.size())) << c.what;
    }
}

class TemplateFormTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        // The raw pointer is taken before ownership moves to gPrintMgr, and it is good only as
        // long as that printer stays there.
        auto p = std::make_unique<TextRecorder>();
        rec = p.get();
        rec->num = kPrinterNumInvoices;
        gPrintMgr->thePrinter = std::move(p);
        PR_ResetFrame();
        NAMED_FORM_INFO header;
        header.tag = kTagInvoice;
        gPrintMgr->theJob = std::make_unique<Job>(kPrinterNumInvoices, &header, kToDevice);
        job = gPrintMgr->theJob.get();
    }
    // Both ids are unregistered here and not in the tests, so that a form does not outlive a test
    // stopped by an ASSERT. This is done before the base class tears down.
    void TearDown() override {
        PR_UnregisterCustomForm(1);
        PR_UnregisterCustomForm(2);
        PrintEngineTest::TearDown();
    }
    // The block must be a sound one, as the result of ReadTemplateBlock is used without a check.
    // The paper kind is set before JobStart, so the job starts with the paper it will print on.
    std::unique_ptr<TemplateForm> form(const Block& b, uint16_t paperKind = kPaperBlankLines) {
        const std::vector<uint8_t> bytes = b.bytes();
        auto f = std::make_unique<TemplateForm>(*ReadTemplateBlock(bytes.data(), bytes.size()), bytes.data(),
                                                bytes.size(), true, 0);
        f->ResetPaperKind(CreateFormPaper(paperKind));
        EXPECT_TRUE(f->JobStart(job));
        return f;
    }
    TextRecorder* rec = nullptr;
    Job* job = nullptr;
};

TEST_F(TemplateFormTest, RegisteringAnUnsoundBlockOrUnregisteringAnotherIdKeepsTheForm) {
    Block b;
    b.fields.push_back(field(10, kCFString, 0, 0, 10000, 6000));
    const std::vector<uint8_t> good = b.bytes();
    ASSERT_TRUE(PR_RegisterCustomForm(good.data(), good.size(), true, 0));
    TemplateForm* first = RegisteredTemplateForm();
    EXPECT_EQ(rec->form, first) << "the printer's form while the job runs";
    b.version = 4;
    const std::vector<uint8_t> bad = b.bytes();
    // A refused block must leave the earlier registration alone: the same form object is still
    // there, and not a new one built from the old bytes.
    EXPECT_FALSE(PR_RegisterCustomForm(bad.data(), bad.size(), true, 0));
    EXPECT_EQ(RegisteredTemplateForm(), first);
    // The id has to match. The registered form has id 1, so asking for 2 returns false and keeps
    // it.
    EXPECT_FALSE(PR_UnregisterCustomForm(2));
    EXPECT_EQ(RegisteredTemplateForm(), first);
    EXPECT_TRUE(PR_UnregisterCustomForm(1));
    EXPECT_EQ(RegisteredTemplateForm(), nullptr);
    EXPECT_EQ(rec->form, nullptr);
}

TEST_F(TemplateFormTest, FieldsPrintByPagePaperAndTheTotalShowsOnTheLastPageOnly) {
    Block b;
    // On a form of one page the first page is also the last, so this field qualifies twice and
    // must still print once.
    b.fields.push_back(field(10, kCFString, 0, 0, 60000, 6000, kCFFirstPage | kCFLastPage));
    b.fields.push_back(field(12, kCFString, 0, 6000, 60000, 6000, kCFFirstPage | kCFPreprinted));
    CF_FIELD total = field(81, kCFBalance, 0, 12000, 60000, 6000, kCFLastPage);
    b.fields.push_back(total);
    for (const uint16_t paperKind : {kPaperBlankLines, kPaperPrePrinted}) {
        rec->drawn.clear();
        std::unique_ptr<TemplateForm> f = form(b, paperKind);
        job->formCount = 1;
        ASSERT_TRUE(f->NextForm(kTagInvoice, job));
        PR_VAL amount;
        // The fractions are hundred-thousandths: 50000 of them are 0.50, so the amount prints as
        // 12.50.
        amount.dollars = 12;
        amount.fractions = 50000;
        std::string packed(kPackedValSize, '\0');
        PackVal(amount, reinterpret_cast<uint8_t*>(packed.data()));
        CUSTOM_FORM_INFO header = record(0, {{10, "Both"}, {12, "Marked"}, {81, packed}});
        ASSERT_TRUE(f->PrintForm(&header));
        EXPECT_EQ(rec->count("12.50"), 0) << "no total before the last page";
        // The form learns that the page is the last one only when the job ends, so the total
        // cannot be drawn before this call.
        ASSERT_TRUE(f->JobEnd(true, job));
        // On preprinted paper the plain text field stays away because it lacks kCFPreprinted. The
        // balance has no such mark either, yet it prints on both papers.
        EXPECT_EQ(rec->count("Both"), paperKind == kPaperBlankLines ? 1 : 0) << "once on one page";
        EXPECT_EQ(rec->count("Marked"), 1) << "marked for preprinted paper";
        EXPECT_EQ(rec->count("12.50"), 1) << "the total on the last page";
    }
}

TEST_F(TemplateFormTest, ARowTallerThanTheRoomLeftSplitsOverThePageAndTheSecondDocumentHasItsHeaders) {
    Block b;
    b.fields.push_back(field(10, kCFString, 0, 0, 60000, 6000, kCFFirstPage | kCFMiddlePages | kCFLastPage));
    CF_FIELD foot = field(20, kCFString, 0, 200000, 60000, 6000, 7);
    foot.footer = true;
    b.fields.push_back(foot);
    CF_FIELD head = field(30, kCFLabel, 0, 0, 100000, 6000);
    CF_FIELD cell = field(44, kCFString, 0, 0, 100000, 6000);
    // Only a cell with this flag takes several lines, which is what gives the row something to
    // split.
    cell.format.multiLine = 1;
    b.tables.push_back({0, 20000, 200000, 60000, 7, {{head, cell}}});
    std::unique_ptr<TemplateForm> f = form(b);
    gPrintMgr->templateBasedJob = true;
    const int32_t lh = f->lineHeight;
    ASSERT_GT(lh, 0);
    job->formCount = 1;
    ASSERT_TRUE(f->NextForm(kTagInvoice, job));
    CUSTOM_FORM_INFO header = record(0, {{10, "Header"}, {20, "Footer"}});
    ASSERT_TRUE(f->PrintForm(&header));
    std::string tall;
    // Four lines more than the whole table height could hold, so the row must break, but few
    // enough for the rest to fit on the next page. With a line height of 5000 this would be 12 + 4
    // = 16 lines.
    const int lines = 60000 / lh + 4;
    for (int i = 1; i <= lines; ++i)
        tall += "L" + std::to_string(i) + "\n";
    CUSTOM_FORM_INFO row = record(1, {{44, tall}});
    const int pagesBefore = rec->pages;
    gPrintMgr->printingTableData = true; // as the template builder sends rows
    ASSERT_TRUE(f->PrintForm(&row));
    gPrintMgr->printingTableData = false;
    EXPECT_EQ(rec->pages, pagesBefore + 1) << "one page break inside the row";
    EXPECT_EQ(rec->count("L1", pagesBefore), 1);
    EXPECT_EQ(rec->count("Footer", pagesBefore), 1) << "the full page's footer";
    EXPECT_EQ(rec->count("Header", pagesBefore + 1), 1) << "the middle page's header";
    EXPECT_EQ(rec->count("L" + std::to_string(lines), pagesBefore + 1), 1) << "the rest on the next page";
    int printed = 0;
    for (int i = 1; i <= lines; ++i)
        printed += rec->count("L" + std::to_string(i));
    EXPECT_EQ(printed, lines) << "every line once";
    // Splitting narrows this global range of lines. It must be back at 0 and 9999 afterwards, or
    // the next row would start in the middle of its text.
    EXPECT_EQ(std::pair(gPrintMgr->firstLineToPrint, gPrintMgr->maxLinesToPrint), std::pair(0, 9999));

    // The next document of the same job starts a page with its own headers.
    const int headersBefore = rec->count("Header");
    // NextForm within a running job begins the second document; its header fields must be drawn
    // anew and not taken as already printed.
    ASSERT_TRUE(f->NextForm(kTagInvoice, job));
    CUSTOM_FORM_INFO second = record(0, {{10, "Header"}});
    ASSERT_TRUE(f->PrintForm(&second));
    EXPECT_GT(rec->count("Header"), headersBefore);
    ASSERT_TRUE(f->JobEnd(true, job));
    gPrintMgr->templateBasedJob = false;
}

TEST_F(TemplateFormTest, ARowWithNoRoomForOneLineMovesWholeToTheNextPage) {
    Block b;
    CF_FIELD cell = field(18, kCFString, 0, 0, 100000, 6000);
    b.tables.push_back({0, 20000, 200000, 60000, 7, {{field(30, kCFLabel, 0, 0, 100000, 6000), cell}}});
    std::unique_ptr<TemplateForm> f = form(b);
    const int32_t lh = f->lineHeight;
    job->formCount = 1;
    ASSERT_TRUE(f->NextForm(kTagInvoice, job));
    CUSTOM_FORM_INFO header = record(0, {});
    ASSERT_TRUE(f->PrintForm(&header));
    gPrintMgr->printingTableData = true;
    // Rows of one line that fit, after taking 1000 units off the table's height. With a line
    // height of 5000 this gives 59000 / 5000 = 11, and row 12 is the one that has to move.
    const int fit = (60000 - 1000) / lh;
    for (int i = 1; i <= fit + 1; ++i) {
        CUSTOM_FORM_INFO row = record(1, {{18, "R" + std::to_string(i)}});
        ASSERT_TRUE(f->PrintForm(&row));
    }
    gPrintMgr->printingTableData = false;
    EXPECT_EQ(rec->count("R" + std::to_string(fit), 0), 1);
    EXPECT_EQ(rec->count("R" + std::to_string(fit + 1), 1), 1) << "whole, on the next page";
    // Counted over all pages, so a row that was drawn at the foot of the first page and then again
    // on the second would fail.
    EXPECT_EQ(rec->count("R" + std::to_string(fit + 1)), 1);
    ASSERT_TRUE(f->JobEnd(true, job));
}

TEST_F(TemplateFormTest, TheAlignmentSampleFillsEveryFieldThatHasOne) {
    Block b;
    b.fields.push_back(field(10, kCFString, 0, 0, 60000, 6000));
    b.fields.push_back(field(12, kCFBalance, 0, 6000, 60000, 6000));
    // The label is there to be left out: if it took a sample like the string field, "Sample" would
    // be counted twice.
    CF_FIELD label = field(13, kCFLabel, 0, 12000, 60000, 6000);
    b.fields.push_back(label);
    b.tables.push_back({0,
                        20000,
                        200000,
                        60000,
                        7,
                        {{field(30, kCFLabel, 0, 0, 60000, 6000), field(4, kCFDate, 0, 0, 60000, 6000)}}});
    std::unique_ptr<TemplateForm> f = form(b);
    job->formCount = 1;
    // No field data is passed; the form makes up a value by the kind of field, in table cells as
    // well.
    ASSERT_TRUE(f->PrintSample(char(kTagInvoice), job, false, false));
    EXPECT_EQ(rec->count("Sample"), 1);
    EXPECT_EQ(rec->count("123.45"), 1);
    EXPECT_EQ(rec->count("12/3/13"), 1) << "the sample date";
}

class TemplatePdfTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        // This fixture prints through the registered printers and forms and produces a real PDF,
        // where the tests above use a recorder.
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterInvoiceForms();
        PageFormat letter;
        letter.layout.setMargins(QMarginsF(0, 0, 0, 0));
        gPrintMgr->nsPrintInfo = letter;
        // The setup is saved under the invoice printer's number, since PR_StartPrintJob below is
        // given only that number. The paper kind is one that takes lines, so the borders of the
        // table can print. 0xFFFF from SaveToCFG means that it was not saved.
        InvoicePrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        setup.subDoc = 2;
        setup.subSubDoc = kPaperBlankLines;
        ASSERT_NE(setup.SaveToCFG(kPrinterNumInvoices), 0xFFFF);
    }
    QTemporaryDir folder;
};

TEST_F(TemplatePdfTest, AnInvoiceFromATemplateWithALongDescriptionRunsOntoASecondPage) {
    Block b;
    b.fields.push_back(field(10, kCFString, 200000, 20000, 90000, 12000, 7));
    CF_FIELD title = field(11, kCFString, 20000, 20000, 150000, 12000, 7);
    b.fields.push_back(title);
    CF_FIELD foot = field(20, kCFString, 20000, 360000, 200000, 8000, 7);
    foot.footer = true;
    b.fields.push_back(foot);
    CF_FIELD qtyHead = field(31, kCFString, 0, 0, 40000, 10000);
    CF_FIELD descHead = field(32, kCFString, 40000, 0, 220000, 10000);
    CF_FIELD qty = field(18, kCFString, 0, 0, 40000, 6000);
    CF_FIELD desc = field(44, kCFString, 40000, 0, 220000, 6000);
    // Lets the long description wrap and continue on the next page; the table is 120000 units
    // high, 240 points, and sixty sentences do not fit.
    desc.format.multiLine = 1;
    qty.border = descHead.border = qtyHead.border = desc.border = kSideLeft | kSideRight | kWidthHalf;
    b.tables.push_back({20000, 60000, 260000, 120000, 7, {{qtyHead, qty}, {descHead, desc}}});
    const std::vector<uint8_t> bytes = b.bytes();
    std::string longText;
    for (int i = 1; i <= 60; ++i)
        longText += "Step " + std::to_string(i) + " of the fitting, described in full. ";
    // The whole job as one function, so that RunJobToPdf can run it. Once the job has started, ok
    // gathers failures instead of returning early, so the flags are reset, the job is ended and
    // the form is unregistered in every case.
    const auto job = [&] {
        NAMED_FORM_INFO info;
        info.tag = kTagInvoice;
        info.data = std::make_shared<PrintTextBuffer>();
        // A nonzero result means that the job did not start, so there is nothing to end and no
        // form to unregister.
        if (PR_StartPrintJob(kPrinterNumInvoices, &info, false) != 0)
            return;
        bool ok = PR_RegisterCustomForm(bytes.data(), bytes.size(), true, 0);
        gPrintMgr->templateBasedJob = true;
        CUSTOM_FORM_INFO header = record(0, {{10, "INV-2001"}, {11, "Harbour Cafe"}, {20, "Thank you"}});
        header.data->grow(4000);
        ok = ok && PR_PrintForm(&header, kStampNone) == 1;
        gPrintMgr->printingTableData = true;
        // The long text is in the middle row, so the third has to continue below the rest of it on
        // the second page.
        for (int i = 0; i < 3 && ok; ++i) {
            CUSTOM_FORM_INFO row =
                record(1, {{18, std::to_string(i + 1)}, {44, i == 1 ? longText : "Oak board"}});
            // Rows go out under the line item tag, while record() sets the invoice tag that the
            // header needs.
            row.tag = kTagLineItem;
            ok = PR_PrintForm(&row, kStampNone) == 1;
        }
        gPrintMgr->printingTableData = false;
        gPrintMgr->templateBasedJob = false;
        PR_EndPrintJob(ok, nullptr);
        PR_UnregisterCustomForm(1);
    };
    const QString path = folder.filePath(QStringLiteral("template.pdf"));
    TestPrintView view;
    const RunResult run = RunJobToPdf(path, view, job);
    ASSERT_EQ(run.pages, 2);
    ASSERT_TRUE(PdfIsSound(path));
    const std::vector<PdfWord> words = PdfWords(path);
    // The words of a PDF come one by one, so "Thank you" and "Oak board" are looked for by their
    // first word.
    const auto on = [&](const QString& text, int page) {
        return std::any_of(words.begin(), words.end(),
                           [&](const PdfWord& w) { return w.text == text && w.page == page; });
    };
    EXPECT_TRUE(on(QStringLiteral("INV-2001"), 0));
    EXPECT_TRUE(on(QStringLiteral("INV-2001"), 1)) << "the middle page's header";
    EXPECT_TRUE(on(QStringLiteral("Thank"), 0)) << "the full page's footer";
    EXPECT_TRUE(on(QStringLiteral("Oak"), 1)) << "the third row after the split one";
    const QString png = testsupport::TestFolder() + QStringLiteral("/template-invoice");
    // Draws the pages at 72 dots to the inch; the tool adds the page number to the name, so the
    // file ending in -2 shows that the second page could be drawn.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path, png});
    EXPECT_TRUE(QFile::exists(png + QStringLiteral("-2.png")));
}

} // namespace

namespace {

// Records the border word each box reaches the page with.
class BorderLowPrinter : public ImageLowPrinter {
public:
    // Keeps the border as it arrives here, after Printer::GenericRect has decided what the paper
    // and the kind of job allow.
    bool GenericLowRect(const D_RECT&, const char*, int32_t, uint16_t, int16_t, uint16_t,
                        uint16_t borderStyle, int32_t, int32_t, BK_MODE, const PrColor&, const PrColor&,
                        D_POINT*) override {
        borders.push_back(borderStyle);
        return true;
    }
    std::vector<uint16_t> borders;
};

} // namespace

using TemplateBorderTest = PrintEngineTest;

TEST_F(TemplateBorderTest, BoxesOfABuiltInLayoutPrintOnlyOnPaperThatTakesLines) {
    BorderLowPrinter* low = nullptr;
    // The low printer is made while the printer opens and belongs to it; low is only a way to
    // reach it, and is null until Open has run.
    RegisterLowPrinterMaker(kToDevice, [&low](Printer&) {
        auto l = std::make_unique<BorderLowPrinter>();
        low = l.get();
        return l;
    });
    TestPrinter printer;
    ASSERT_TRUE(printer.Open(false, kToDevice));
    ASSERT_NE(low, nullptr);
    Block b;
    b.fields.push_back(field(10, kCFString, 0, 0, 10000, 6000));
    const std::vector<uint8_t> bytes = b.bytes();
    TemplateForm form(*ReadTemplateBlock(bytes.data(), bytes.size()), bytes.data(), bytes.size(), true, 0);
    printer.form = &form;

    constexpr uint16_t kBox = kAllSides | kMiddleHorizontal | kWidthOne;
    // A table row loses the top and bottom lines of its box but keeps its sides, the middle line
    // and the width.
    constexpr uint16_t kRowBox = kBox & ~(kSideTop | kSideBottom);
    struct Case {
        const char* what;
        uint16_t paper;
        bool templateBased;
        bool tableRows;
        uint16_t reaches;
    };
    // Built-in layouts print boxes only on the two papers with lines; on the others the border
    // becomes 0. A template prints its boxes even on blank paper. Rows lose their top and bottom
    // in both kinds of job.
    const Case cases[] = {
        {"built-in layout, paper with lines", kPaperBlankLines, false, false, kBox},
        {"built-in layout, letterhead with lines", kPaperLetterheadLines, false, false, kBox},
        {"built-in layout, blank paper", kPaperBlank, false, false, 0},
        {"built-in layout, letterhead", kPaperLetterhead, false, false, 0},
        {"built-in layout, pre-printed", kPaperPrePrinted, false, false, 0},
        {"template, blank paper", kPaperBlank, true, false, kBox},
        {"template rows", kPaperBlank, true, true, kRowBox},
        {"built-in rows, paper with lines", kPaperBlankLines, false, true, kRowBox},
    };
    for (const Case& c : cases) {
        form.ResetPaperKind(CreateFormPaper(c.paper));
        gPrintMgr->templateBasedJob = c.templateBased;
        gPrintMgr->printingTableData = c.tableRows;
        // Emptied for each case, so the comparison below also fails if a box is drawn twice or not
        // at all. A border of 0 still has to reach the page as a box without lines.
        low->borders.clear();
        EXPECT_TRUE(printer.GenericRect({0, 0, 36000, 6000}, "", 0, 0, 0, 0xFFFF, kBox, 0, 0,
                                        PR_TRANSPARENT_WHITE, PR_BLACK))
            << c.what;
        EXPECT_EQ(low->borders, std::vector<uint16_t>{c.reaches}) << c.what;
    }
    gPrintMgr->templateBasedJob = false;
    gPrintMgr->printingTableData = false;
    // The form was declared after the printer and is destroyed first, so the printer must let go
    // of it here.
    printer.form = nullptr;
}
