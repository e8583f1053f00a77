/*
 * Builds a printable form from a template block and prints documents through it page by page.
 * Registering parses the block, turns its records into linked lists of fields and hands the form
 * to the printer. A record given to PrintForm then fills fields by tag and prints them for a
 * first, middle or last pass; records with a table number go to printRow, which calls splitRow
 * when a row of the first table overflows the page. Rows depend on the pushed frame and on the
 * line counters in gPrintMgr, so the order of those changes matters.
 */
#include "printing/layouts/TemplateForm.h"

#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <algorithm>
#include <cstring>

namespace {

// Separate bits, so that a field's pages mask can name several passes: 5 means first and last.
constexpr int32_t kFirstPass = 1, kMiddlePass = 2, kLastPass = 4;
constexpr FLD_TAG kTotalTag = 81, kLongTextTag = 44, kRowTextTag = 18;
constexpr int16_t kPageNumberFormat = 1284;

uint16_t le16(const uint8_t* b) {
    return uint16_t(b[0] | b[1] << 8);
}
std::unique_ptr<Field> makeList(const std::vector<CF_FIELD>& records, const uint8_t* block, size_t size) {
    std::unique_ptr<Field> head;
    Field* last = nullptr;
    for (const CF_FIELD& r : records) {
        std::unique_ptr<Field> f = Field::New(r, block, size);
        // If no field can be made from a record, the list ends here and the records after it are
        // not used.
        if (!f)
            break;
        Field* raw = f.get();
        if (last)
            last->Link(std::move(f));
        else
            head = std::move(f);
        last = raw;
    }
    return head;
}

Printer* printer() {
    return gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
}

// The owner of the registered form; the printer's form pointer and RegisteredTemplateFormSlot only
// borrow it.
std::unique_ptr<TemplateForm>& registered() {
    static std::unique_ptr<TemplateForm> form;
    return form;
}

// Switches printingTableData off while it lives.
struct NoTableData {
    // The earlier value comes back on every way out of the scope, early returns included.
    bool saved;
    NoTableData() : saved(gPrintMgr && gPrintMgr->printingTableData) {
        if (gPrintMgr)
            gPrintMgr->printingTableData = false;
    }
    ~NoTableData() {
        if (gPrintMgr)
            gPrintMgr->printingTableData = saved;
    }
};

} // namespace

// ---- The block -----------------------------------------------------------------------------------------

PrColor TemplateColor(uint32_t packed) {
    if (packed == 0x01000000)
        return PR_TRANSPARENT_WHITE;
    if (packed == 0x02000000)
        return NO_COLOR;
    // Multiplying by 257 spreads a byte over 16 bits: 0xFF becomes 65535 and 0x80 becomes 32896.
    const auto c = [packed](int shift) { return uint16_t(((packed >> shift) & 0xFF) * 257); };
    return tfColorWithRGB(c(16), c(8), c(0));
}

// ---- Tables --------------------------------------------------------------------------------------------

TemplateTable::TemplateTable(const TemplateBlock::Table& t, const uint8_t* block, size_t size)
    : x(t.x), y(t.y), w(t.w), h(t.h), pages(t.pages), border(t.border), fillColor(TemplateColor(t.fillColor)),
      borderColor(TemplateColor(t.borderColor)) {
    std::vector<CF_FIELD> heads, cells;
    for (const auto& [head, cell] : t.columns) {
        heads.push_back(head);
        cells.push_back(cell);
    }
    headers = makeList(heads, block, size);
    rows = makeList(cells, block, size);
}

bool TemplateTable::PushFrame() const {
    const D_RECT a = area();
    return PR_PushFrame(&a);
}

bool TemplateTable::MoveFrameRel() const {
    // Needs the table's frame pushed first; rowOffset then brings that frame down to the row.
    return PR_MoveFrameRel(0, rowOffset);
}

bool TemplateTable::PrintBorder() const {
    Printer* p = printer();
    if (!p || !gPrintMgr)
        return false;
    const PR_FRAME& f = gPrintMgr->currFrame;
    const D_RECT r{f.x + f.left + x, f.y + f.top + y, w, h};
    if (!p->GenericRect(r, "", 0, 0, 1, 0xFFFF, uint16_t(border), 0, 0, fillColor, borderColor))
        return false;
    PushFrame();
    bool ok = true;
    for (Field* cell = rows.get(); cell && ok; cell = cell->next()) {
        // Cells take the table's full height so that column borders run from top to bottom.
        // WrapFields has to size them again before a row prints.
        cell->h = h;
        ok = cell->PrintBorder(int16_t(0xFF7F));
    }
    PR_PopFrame();
    return ok;
}

// ---- The form ------------------------------------------------------------------------------------------

TemplateForm::TemplateForm(const TemplateBlock& b, const uint8_t* bytes, size_t size, bool templateForm,
                           uint16_t bodyFont)
    : MultiForm(nullptr, nullptr, BGList(), nullptr, nullptr, 1121, 0, 0), formId(b.formId),
      textMarginH(b.textMarginH), textMarginV(b.textMarginV), orientation(b.orientation),
      scaleFactor(b.scaleFactor), templateForm(templateForm), keyField_(b.keyField) {
    // The base got no field lists and no background; the fields and tables made here take their
    // place.
    dataFont = bodyFont;
    fields = makeList(b.fields, bytes, size);
    for (const TemplateBlock::Table& t : b.tables)
        tables.push_back(std::make_unique<TemplateTable>(t, bytes, size));
}

bool TemplateForm::DoOnThisPage(int32_t pass, int32_t pages) const {
    if (!(pass & pages))
        return false;
    // On a one-page document the first pass has already drawn a field meant for both first and
    // last page. With pages 5 it is skipped now, with pages 4 it still prints.
    if (pass == kLastPass && (pages & 5) == 5 && pageNum == 1)
        return false;
    // Paper with neither lines nor textOnlyBG takes only fields flagged kCFPreprinted.
    if (!paper || paper->lines || paper->textOnlyBG)
        return true;
    return pages & kCFPreprinted;
}

int32_t TemplateForm::WrapFields(Field* list, int32_t height, int32_t hMargin, int32_t vMargin) {
    // A height of 0 leaves each field its own. Otherwise the fields start at one height and, if
    // one wraps taller, all grow to match so that a row stays level: with 12000 forced and one
    // cell at 24000, every cell becomes 24000.
    const int32_t forced = height != 0 ? height + 2 * vMargin : 0;
    int32_t largest = 0;
    for (Field* f = list; f; f = f->next()) {
        if (forced)
            f->h = forced;
        largest = std::max(largest, f->Wrap(hMargin, vMargin));
    }
    if (forced && forced < largest)
        for (Field* f = list; f; f = f->next())
            f->h = largest;
    return largest;
}

void TemplateForm::StuffFields(Field* list, const CUSTOM_FORM_INFO& record) {
    const QByteArray empty;
    const QByteArray& bytes = record.data ? record.data->bytes() : empty;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    // The data starts with 4-byte entries, a tag and an offset from the start of the data, both
    // low byte first: 12 00 08 00 puts the text at byte 8 into field 18. The count is held to what
    // the buffer has room for, and a negative one becomes 0.
    const size_t entries = std::min(size_t(std::max(0, record.numData)), size / 4);
    for (Field* f = list; f; f = f->next()) {
        bool found = false;
        for (size_t i = 0; i < entries; ++i) {
            if (le16(b + 4 * i) != f->tag)
                continue;
            const size_t offset = le16(b + 4 * i + 2);
            if (offset < size)
                f->SetData(b + offset, size - offset);
            else
                f->EraseData();
            found = true;
            break;
        }
        // Fields outlive the record, so one without an entry is emptied; it would otherwise show
        // the text of the record before.
        if (!found)
            f->EraseData();
    }
}

bool TemplateForm::PrintFields(Field* list, int32_t pass, int32_t hMargin, int32_t vMargin, bool footer) {
    for (Field* f = list; f; f = f->next()) {
        if (f->tag == kTotalTag && pass != kLastPass) {
            auto* amount = dynamic_cast<BalanceField*>(f);
            if (!amount)
                continue;
            // The total's box shows on every page, its amount only on the last.
            const PR_VAL saved = amount->value;
            // The value is put back because the same data may print again: PrintForm draws the
            // footer in the middle pass and then in the last, where the amount must appear.
            amount->EraseData();
            const bool ok = amount->footer != footer || amount->Print(hMargin, vMargin);
            amount->value = saved;
            if (!ok)
                return false;
            continue;
        }
        if (f->tag != kTotalTag && !DoOnThisPage(pass, f->pages))
            continue;
        if (f->footer == footer && !f->Print(hMargin, vMargin))
            return false;
    }
    return true;
}

bool TemplateForm::PrintRowFields(Field* list, int32_t pass, int32_t hMargin) {
    // A first line above 0 means the rest of a split row. Only its text goes on, field 44 or else
    // 18, so the other cells are not repeated.
    if (!gPrintMgr || gPrintMgr->firstLineToPrint == 0)
        return PrintFields(list, pass, hMargin, 0, false);
    Field* text = list ? static_cast<Field*>(list->Find(kLongTextTag)) : nullptr;
    if (!text && list)
        text = static_cast<Field*>(list->Find(kRowTextTag));
    return text && text->Print(hMargin, 0);
}

bool TemplateForm::PrintTableHeaders(int32_t pass, int32_t hMargin, int32_t vMargin) {
    for (const std::unique_ptr<TemplateTable>& t : tables) {
        // Done before the page test, so that a table left out in this pass is reset as well.
        t->Reset(vMargin);
        if (!DoOnThisPage(pass, t->pages))
            continue;
        t->PushFrame();
        WrapFields(t->headers.get(), 0, hMargin, vMargin);
        const bool ok = PrintFields(t->headers.get(), pass, hMargin, vMargin, false);
        // Popped before PrintBorder, which adds the table's x and y to the current frame itself;
        // with the frame still pushed they would count twice.
        PR_PopFrame();
        if (!ok || !t->PrintBorder())
            return false;
    }
    return true;
}

bool TemplateForm::NextForm(int32_t tag, Job* job) {
    if (tag == kTagLineItem)
        return true;
    Printer* p = printer();
    if ((job && job->formCount == 1) || !pageNumberField) {
        // Orientation is settled before the page metrics are read. 0 leaves the printer as it is
        // and 2 asks for landscape.
        if (p && orientation != 0 && !p->Landscape(orientation == 2))
            return false;
        PR_PAGEMETRIC m;
        if (p)
            p->PageMetrics(&m);
        CF_FIELD r;
        r.kind = kCFString;
        r.x = m.lmtm.x;
        // The strip begins where the page area ends: with lmtm.y 18000 and wh1.y 360000 it runs
        // from 378000 to 387000.
        r.y = m.lmtm.y + m.wh1.y;
        r.w = m.wh1.x;
        r.h = 9000;
        r.just = 1;
        r.vjust = 2;
        r.pages = 15;
        r.fontKind = 3;
        r.background = {0xFFF2, 0xFFE0, 0xFFD4};
        r.footer = true;
        pageNumberField = std::make_unique<StringField>(r);
        pageNumberField->setText(std::string());
    }
    if (gPrintMgr && gPrintMgr->batchJob && !gPrintMgr->lastJobInBatchIsCustom)
        return true;
    return WrapForm(job);
}

bool TemplateForm::PrintForm(COMMON_FORM_HDR* record) {
    auto* r = dynamic_cast<CUSTOM_FORM_INFO*>(record);
    if (!r)
        return false;
    // Only the two page-end tags mean a later pass; any other tag counts as the first.
    const int32_t pass = r->tag == kTagLastPageEnd     ? kLastPass
                         : r->tag == kTagMiddlePageEnd ? kMiddlePass
                                                       : kFirstPass;
    if (pass == kFirstPass) {
        SetNumFormPages(0);
        if (r->tableNum == 0) {
            SaveFormInfo(*r);
            // Each document of a job prints its own header fields and table headers.
            headersPrinted = false;
        }
    }
    // Rows leave before StuffFields below, which would overwrite the document's own fields with
    // the row's data.
    if (r->tableNum != 0)
        return printRow(*r, pass);
    StuffFields(fields.get(), *r);
    WrapFields(fields.get(), 0, textMarginH, textMarginV);
    // splitRow sets headersPrinted once it has begun a page with header fields and table headers,
    // so the record that closes the page does not print them a second time.
    if (!headersPrinted) {
        if (!PrintFields(fields.get(), pass, textMarginH, textMarginV, false))
            return false;
        NoTableData off;
        if (!PrintTableHeaders(pass, textMarginH, textMarginV))
            return false;
    } else if (!templateForm && pass == kLastPass) {
        // Fields kept for the closing page (a form style's message and total) print on it even though the
        // page began with the header fields.
        for (Field* f = fields.get(); f; f = f->next())
            if (f->pages == kCFLastPage && !f->footer && !f->Print(textMarginH, textMarginV))
                return false;
    }
    if (!templateForm)
        return MultiPagePrintCoNameAndLogo(pass);
    // The footer waits for lastTableItem; a page that splitRow ends gets its footer there.
    if (!gPrintMgr || !gPrintMgr->lastTableItem)
        return true;
    bool ok = PrintFields(fields.get(), kMiddlePass, textMarginH, textMarginV, true);
    if (pass == kLastPass)
        ok = PrintFields(fields.get(), kLastPass, textMarginH, textMarginV, true);
    return ok;
}

bool TemplateForm::printRow(CUSTOM_FORM_INFO& r, int32_t pass) {
    // Table numbers start at 1. A row for a table the template lacks is passed over and counts as
    // printed.
    if (r.tableNum < 1 || size_t(r.tableNum) > tables.size())
        return true;
    TemplateTable& t = *tables[size_t(r.tableNum - 1)];
    if (!DoOnThisPage(pass, t.pages))
        return true;
    t.PushFrame();
    t.MoveFrameRel();
    StuffFields(t.rows.get(), r);
    int32_t e = WrapFields(t.rows.get(), lineHeight, textMarginH, 0);
    // When splitRow succeeds, the table's frame is pushed again and e holds the height needed on
    // the new page, so the pop and Advance below suit both cases.
    if (r.tableNum == 1 && PR_FrameOverflow(e) && !splitRow(t, pass, &e))
        return false;
    const bool ok = PrintRowFields(t.rows.get(), pass, textMarginH);
    // Back to the values for a whole row, or PrintRowFields would take the next row for a
    // continuation.
    gPrintMgr->firstLineToPrint = 0;
    gPrintMgr->maxLinesToPrint = 9999;
    PR_PopFrame();
    t.Advance(e);
    return ok;
}

// Prints the lines that fit, closes the page, opens the next one and repeats until the rest fits.
// That last part is left for printRow to print. The table's frame must be pushed and moved to the
// row on entry.
bool TemplateForm::splitRow(TemplateTable& t, int32_t pass, int32_t* height) {
    TFPrintMgr& m = *gPrintMgr;
    m.firstLineToPrint = 0;
    m.maxLinesToPrint = 9999;
    do {
        // One line's height is held back. With h 186000, the frame at 150000 and lines of 12000,
        // space is 24000 and n is 2. A lineHeight of 0 gives n 0 instead of a division by zero.
        const int32_t space = t.h - m.currFrame.y - lineHeight;
        const int32_t n = lineHeight > 0 ? space / lineHeight : 0;
        if (n > 0) {
            for (Field* f = t.rows.get(); f; f = f->next())
                f->h = space;
            m.maxLinesToPrint = n;
            if (!PrintRowFields(t.rows.get(), pass, textMarginH))
                return false;
        }
        // Form-level fields are not placed in the table's frame, so it comes off before the footer
        // and the next page's headers print.
        PR_PopFrame();
        {
            NoTableData off;
            if (!PrintFields(fields.get(), pass, textMarginH, textMarginV, true))
                return false;
            if (pageNum == 1)
                FinishFirstPage();
            else
                FinishMiddlePage();
            if (!Page(gPrintMgr->theJob.get(), false, false) ||
                !PrintFields(fields.get(), kMiddlePass, textMarginH, textMarginV, false) ||
                !PrintTableHeaders(pass, textMarginH, textMarginV))
                return false;
            headersPrinted = true;
        }
        t.Reset(textMarginV);
        t.PushFrame();
        t.MoveFrameRel();
        if (n > 0) {
            const int32_t left = t.h - m.currFrame.y;
            m.firstLineToPrint += n;
            // maxLinesToPrint is read here as the lines still to come, not as the n set above: 3
            // lines of 12000 need 36000, and if that much is left the loop ends with this height.
            if (m.maxLinesToPrint * lineHeight <= left) {
                *height = m.maxLinesToPrint * lineHeight;
                break;
            }
        }
    } while (m.maxLinesToPrint > 0 && m.maxLinesToPrint < 9999);
    // With no room for even one line, maxLinesToPrint is still 9999 and the loop ends after one
    // page change with the whole row to print. Its cells are wrapped again because PrintBorder,
    // run by PrintTableHeaders, may have given them the table's full height.
    if (m.firstLineToPrint == 0)
        *height = WrapFields(t.rows.get(), lineHeight, textMarginH, 0);
    return true;
}

bool TemplateForm::MakeSampleData(CUSTOM_FORM_INFO& record, Field* list) {
    QByteArray index, values;
    int32_t count = 0;
    for (Field* f = list; f; f = f->next())
        ++count;
    // Builds the layout StuffFields reads, with room for one entry per field whether or not it has
    // a sample. Three fields put the first value at 12; if that is ABC plus its zero byte, the
    // next goes to 16.
    const qsizetype valuesAt = 4 * qsizetype(count);
    int32_t entries = 0;
    for (Field* f = list; f; f = f->next()) {
        const std::optional<std::string> sample = f->SampleData();
        if (!sample)
            continue;
        const auto offset = uint16_t(valuesAt + values.size());
        const char entry[4] = {char(f->tag & 0xFF), char(f->tag >> 8), char(offset & 0xFF),
                               char(offset >> 8)};
        index.append(entry, 4);
        values.append(sample->data(), qsizetype(std::min<size_t>(sample->size(), 100)));
        values.append('\0');
        ++entries;
    }
    // Pads the unused entries so that the values land at the offsets already written; numData
    // keeps StuffFields from reading the padding.
    index.resize(valuesAt, '\0');
    record.data = std::make_shared<PrintTextBuffer>();
    record.data->setBytes(index + values);
    record.numData = entries;
    const bool ok = PrintForm(&record);
    record.data.reset();
    record.numData = 0;
    return ok;
}

bool TemplateForm::PrintSample(char tag, Job* job, bool grid, bool pointerLine) {
    PR_ResetFrame();
    if (!NextForm(tag, job))
        return false;
    CUSTOM_FORM_INFO record;
    record.tag = tag;
    record.seqno = 1001;
    // The form's own fields go first, because that call also prints the table headers under which
    // the sample rows then go.
    if (fields && !MakeSampleData(record, fields.get()))
        return false;
    for (size_t i = 0; i < tables.size(); ++i) {
        record.tableNum = int32_t(i + 1);
        if (!MakeSampleData(record, tables[i]->rows.get()))
            return false;
    }
    if (grid)
        DrawAlignmentGrid();
    return !pointerLine || DrawPointerLine();
}

bool TemplateForm::PrintPageNum() {
    if (!pageNumsOn || !pageNumberField)
        return true;
    const std::string text = LoadString(kPageNumberFormat).left(40).arg(pageNum).left(60).toStdString();
    pageNumberField->setText(text);
    return pageNumberField->Print(0, 0);
}

bool TemplateForm::MultiPagePrintCoNameAndLogo(int pass) {
    // On a one-page document the first pass has already printed the name and logo.
    if (!(pass & 15) || (pass == kLastPass && pageNum == 1))
        return true;
    return MultiForm::MultiPagePrintCoNameAndLogo(pass);
}

// ---- Registration --------------------------------------------------------------------------------------

bool PR_RegisterCustomForm(const uint8_t* block, size_t size, bool templateForm, uint16_t bodyFont) {
    const std::optional<TemplateBlock> b = ReadTemplateBlock(block, size);
    if (!b)
        return false;
    auto form = std::make_unique<TemplateForm>(*b, block, size, templateForm, bodyFont);
    if (Printer* p = printer()) {
        std::unique_ptr<FormPaper> kind;
        // The paper moves over from the printer's present MultiForm, which is left without any. If
        // there is none to take, it is made from subSubDoc.
        if (auto* multi = dynamic_cast<MultiForm*>(p->form))
            kind = std::move(multi->paper);
        if (!kind)
            kind = CreateFormPaper(p->subSubDoc);
        form->ResetPaperKind(std::move(kind));
        p->form = form.get();
        // On failure the printer is left without a form and the new one is destroyed on return,
        // while the form registered before stays registered.
        if (!form->JobStart(gPrintMgr->theJob.get())) {
            p->form = nullptr;
            return false;
        }
    }
    // This destroys the form registered before, so it comes after p->form has been pointed at the
    // new one.
    registered() = std::move(form);
    RegisteredTemplateFormSlot() = registered().get();
    return true;
}

bool PR_UnregisterCustomForm(int16_t formId) {
    if (!registered() || registered()->formId != formId)
        return false;
    // Cleared before the form is destroyed, or the printer would keep a dangling pointer.
    if (Printer* p = printer(); p && p->form == registered().get())
        p->form = nullptr;
    registered().reset();
    RegisteredTemplateFormSlot() = nullptr;
    return true;
}

TemplateForm* RegisteredTemplateForm() {
    return registered().get();
}
