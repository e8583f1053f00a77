/*
 * Reads label sheet and field layouts from resources and prints one label per record on a grid.
 * The layouts are decoded on first use and then kept, and a Label copies its grid from one of
 * them. JobStart picks the starting cell, NextForm moves the print frame from cell to cell, and
 * PrintForm draws the texts at the frame's current place. All frame moves are relative, so col and
 * row must always match the moves made so far.
 */
#include "printing/layouts/LabelForm.h"

#include "core/base/CarbonResourceMgr.h"
#include "printing/engine/FieldPrint.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <algorithm>

using namespace CarbonResourceMgr;

namespace {

constexpr ResType kLABL = fourCC("LABL");
constexpr ResType kLFLD = fourCC("LFLD");
// Factor from the units of the layout resources to print units: a width of 2000 becomes 72000.
constexpr int32_t kThousandthToDim = 36;

// Reads the word with index i, not the one at byte i: index 3 takes bytes 6 and 7. The result is
// signed, so the bytes FF FE give -2. The caller must have checked the size.
int16_t word(const uint8_t* b, size_t i) {
    return int16_t(uint16_t(b[2 * i] << 8 | b[2 * i + 1]));
}

// Maps the resource's field codes to the tags that PrintForm knows: 1 to 3 become 107 to 109, 4 to
// 8 become 81 to 85, and 10 to 19 become 110 to 119. Other codes, 9 among them, give the end tag,
// where PrintForm's walk over the table stops.
FLD_TAG tagOfCode(int16_t code) {
    if (code >= 1 && code <= 3)
        return FLD_TAG(107 + code - 1);
    if (code >= 4 && code <= 8)
        return FLD_TAG(81 + code - 4);
    if (code >= 10 && code <= 19)
        return FLD_TAG(110 + code - 10);
    return TAG_END;
}

std::function<LabelStart()>& startSource() {
    static std::function<LabelStart()> source;
    return source;
}

// Resource indexes run from 1. Resources that cannot be read or decoded are left out, so the first
// element of the result is the first usable layout, which the Find methods fall back on.
template <class Layout, class Decode>
std::vector<Layout> loadAll(ResType type, Decode decode) {
    std::vector<Layout> out;
    const int16_t count = CountResources(type);
    for (int16_t i = 1; i <= count; ++i) {
        Handle h = GetIndResource(type, i);
        if (!h)
            continue;
        Layout layout;
        if (!decode(h->bytes.data(), h->bytes.size(), &layout))
            continue;
        layout.id = h->id;
        layout.name = h->name;
        out.push_back(std::move(layout));
    }
    return out;
}

} // namespace

bool DecodeLabelSheet(const uint8_t* bytes, size_t size, LabelSheetLayout* out) {
    // Nine words of two bytes; longer data is accepted and the rest ignored.
    if (!bytes || size < 18)
        return false;
    out->kind = word(bytes, 0);
    out->width = word(bytes, 1) * kThousandthToDim;
    out->height = word(bytes, 2) * kThousandthToDim;
    out->columns = word(bytes, 3);
    out->rows = word(bytes, 4);
    out->leftMargin = word(bytes, 5) * kThousandthToDim;
    out->topMargin = word(bytes, 6) * kThousandthToDim;
    out->colPitch = word(bytes, 7) * kThousandthToDim;
    out->rowPitch = word(bytes, 8) * kThousandthToDim;
    // A sheet without columns or rows is refused, which keeps `columns - 1` and `rows - 1` in
    // JobStart from going below zero. `out` has already been written by then.
    return out->columns > 0 && out->rows > 0;
}

// The data is a count followed by five words for each field, so 3 fields need 2 + 3 * 10 = 32
// bytes. The table is replaced only after the size has been checked.
bool DecodeLabelFields(const uint8_t* bytes, size_t size, std::vector<Fld>* table) {
    if (!bytes || size < 2)
        return false;
    const auto n = size_t(uint16_t(word(bytes, 0)));
    if (size < 2 + n * 10)
        return false;
    // One entry more than there are fields: the last keeps its end tag and closes the table, even
    // when the count is 0.
    table->assign(n + 1, Fld(TAG_END, 0, 0, 0, kFldLine, 0, kNoSample));
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = bytes + 2 + i * 10;
        Fld& f = (*table)[i];
        f.tag = tagOfCode(word(r, 0));
        f.sampleString = uint16_t(word(r, 1));
        f.y = word(r, 2) * kFldLine - kFldLine;
        f.x = word(r, 3) * kThousandthToDim;
        f.w = word(r, 4) * kThousandthToDim;
    }
    return true;
}

// The list never changes after loading, so the pointers that FindPageLayout and FindFieldLayout
// return into these lists stay valid.
const std::vector<LabelSheetLayout>& LabelSheetLayouts() {
    static const std::vector<LabelSheetLayout> layouts = loadAll<LabelSheetLayout>(
        kLABL, [](const uint8_t* b, size_t n, LabelSheetLayout* l) { return DecodeLabelSheet(b, n, l); });
    return layouts;
}

const std::vector<LabelFieldLayout>& LabelFieldLayouts() {
    static const std::vector<LabelFieldLayout> layouts =
        loadAll<LabelFieldLayout>(kLFLD, [](const uint8_t* b, size_t n, LabelFieldLayout* l) {
            return DecodeLabelFields(b, n, &l->table);
        });
    return layouts;
}

void SetLabelStartSource(std::function<LabelStart()> source) {
    startSource() = std::move(source);
}

// An unknown number falls back to the first layout; null comes back only when there are no layouts
// at all.
const LabelSheetLayout* Label::FindPageLayout(int16_t id) {
    const std::vector<LabelSheetLayout>& all = LabelSheetLayouts();
    const auto it =
        std::find_if(all.begin(), all.end(), [id](const LabelSheetLayout& l) { return l.id == id; });
    return it != all.end() ? &*it : (all.empty() ? nullptr : &all.front());
}

const Fld* Label::FindFieldLayout(int16_t id) {
    const std::vector<LabelFieldLayout>& all = LabelFieldLayouts();
    const auto it =
        std::find_if(all.begin(), all.end(), [id](const LabelFieldLayout& l) { return l.id == id; });
    const LabelFieldLayout* found = it != all.end() ? &*it : (all.empty() ? nullptr : &all.front());
    return found ? found->table.data() : nullptr;
}

Label::Label(int16_t sheetLayout, int16_t fieldLayout)
    : Form(FindFieldLayout(fieldLayout), nullptr, nullptr) {
    // Without any sheet layout the members keep their defaults, a grid of one label.
    if (const LabelSheetLayout* sheet = FindPageLayout(sheetLayout)) {
        columns = uint16_t(sheet->columns);
        rows = uint16_t(sheet->rows);
        leftMargin = sheet->leftMargin;
        topMargin = sheet->topMargin;
        colPitch = sheet->colPitch;
        rowPitch = sheet->rowPitch;
    }
}

bool Label::JobStart(Job* job) {
    // A job is required here because the start position and fill direction are stored in it.
    if (!Form::JobStart(job) || !job)
        return false;
    // A label layout without fields would print empty labels.
    if (!flds)
        return false;
    const LabelStart start = startSource() ? startSource()() : LabelStart();
    // The preferences count from 1 and the grid from 0; a row or column of 0 or less is taken as
    // the first.
    job->labelStartRow = uint16_t(std::max(0, start.row - 1));
    job->labelStartCol = uint16_t(std::max(0, start.column - 1));
    job->labelsAcrossFirst = !start.downColumns;
    // A start outside the sheet goes to its nearest row or column.
    col = std::min<uint16_t>(job->labelStartCol, uint16_t(columns - 1));
    row = std::min<uint16_t>(job->labelStartRow, uint16_t(rows - 1));
    return true;
}

// Moves the frame to the next label's cell, so it has to run before PrintForm for each label.
// Other tags leave the frame where it is.
bool Label::NextForm(int32_t tag, Job* job) {
    if (tag != kTagLabels || !job)
        return true;
    bool ok = true;
    // The first label opens the first page and goes to the starting cell: with col 1 and row 2 the
    // frame moves one pitch right and two down from the margins.
    if (job->formCount <= 1) {
        PR_MoveFrameRel(leftMargin, topMargin);
        Printer* p = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
        ok = p && p->StartFirstPage();
        if (ok && (col != 0 || row != 0))
            PR_MoveFrameRel(col * colPitch, row * rowPitch);
    } else if (!job->labelsAcrossFirst) {
        if (++row < rows) {
            PR_MoveFrameRel(0, rowPitch);
        } else {
            row = 0;
            // At the foot of a column the frame goes one pitch right and back up to the top row:
            // with 10 rows that is (1 - 10) = -9 row pitches.
            if (++col < columns)
                PR_MoveFrameRel(colPitch, (1 - rows) * rowPitch);
            else
                ok = Page(job);
        }
    } else {
        if (++col < columns) {
            PR_MoveFrameRel(colPitch, 0);
        } else {
            col = 0;
            // The same with the directions exchanged: at the end of a row, down one pitch and back
            // to the first column.
            if (++row < rows)
                PR_MoveFrameRel((1 - columns) * colPitch, rowPitch);
            else
                ok = Page(job);
        }
    }
    ++job->formCount;
    return ok;
}

// Later sheets begin at the top left cell, since the chosen start applies to the first sheet only.
// The margins are added again for the new page. When the page cannot be started, false goes back
// through NextForm and the position is not reset.
bool Label::Page(Job* job) {
    if (!PR_FormPage(false))
        return false;
    col = row = 0;
    PR_MoveFrameRel(leftMargin, topMargin);
    if (job)
        ++job->pageCount;
    return true;
}

bool Label::PrintForm(COMMON_FORM_HDR* record) {
    // The cast gives null for a null record, so testing afterwards is enough.
    auto* label = dynamic_cast<LABEL1_INFO*>(record);
    if (!record || record->tag != kTagLabels || !label)
        return false;
    // The field's tag selects the text by its distance from the start of its range: tag 83 prints
    // addr[2] and tag 110 phoneNo[0]. Fields outside the three ranges are skipped, and the first
    // text that fails to print ends the label.
    for (const Fld* f = flds; f && f->tag != TAG_END; ++f) {
        uint16_t offset = kNoText;
        if (f->tag >= 81 && f->tag <= 85)
            offset = label->addr[size_t(f->tag - 81)];
        else if (f->tag >= 107 && f->tag <= 109)
            offset = label->contactName[size_t(f->tag - 107)];
        else if (f->tag >= 110 && f->tag <= 119)
            offset = label->phoneNo[size_t(f->tag - 110)];
        else
            continue;
        if (!PR_PrintBufValClip(label->data, offset, f, dataFont))
            return false;
    }
    return true;
}

void RegisterLabelForms() {
    // One maker serves every sub-document, because here that number is the sheet layout and not a
    // style.
    RegisterFormMaker(kTagLabels, kAnySubDoc, [](Printer& p, PRINT_TO_WHERE) {
        FormChoice choice;
        choice.owned = std::make_unique<Label>(int16_t(p.subDoc), int16_t(p.subSubDoc));
        return choice;
    });
}
