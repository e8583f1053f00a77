/*
 * Serves the rows of a list's pop-up: it loads the column layout from a resource, packs and reads
 * the cells of a row, answers the pop-up's messages and hands printing to a replaceable service. A
 * row is a flat buffer of tagged cells without a table of offsets, so a cell is reached by
 * stepping over those before it, and rows are filled from left to right. EdListPopupProc turns a
 * row into a record through EdListPopupRowRecord and lets the list's own procedure fill the cells.
 * The printing functions ask for rows, names and cells by message through popup->proc.
 */
#include "lists/engine/EdListPopup.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "records/RecordIO.h"

#include <cstring>

namespace {

// The setter keeps this at 1 or more, because PopPrint divides by it.
int16_t gAverageCharWidth = 7;

constexpr CarbonResourceMgr::ResType kPopResType = CarbonResourceMgr::fourCC("POP ");

// Used while no service is set, so callers of PopPrintServiceInstance need no null check.
class NotAvailablePrintService : public PopPrintService {
public:
    PopPrintResult printWithResource(PopUpList*, int16_t, int32_t, int16_t, const QString&) override {
        return PopPrintResult::NotAvailable;
    }
    PopPrintResult printColumns(PopUpList*, const std::vector<PopPrintColumn>&, int32_t,
                                const QString&) override {
        return PopPrintResult::NotAvailable;
    }
};

// Hands out a reference to the pointer itself, so that SetPopPrintService can assign through it.
PopPrintService*& printService() {
    static PopPrintService* service = nullptr;
    return service;
}

// A pop-up without a list, or with a view outside the list's range, falls back to view 0.
int16_t popupView(const PopUpList* popup) {
    const EdListType* list = popup ? popup->list : nullptr;
    return list && popup->view >= 0 && popup->view < list->viewCount ? popup->view : int16_t(0);
}

// Copies the bytes, so the tag need not be aligned. The caller must have checked that two bytes
// are left at the offset.
uint16_t readTag(PopUpRow row, size_t offset) {
    uint16_t tag = 0;
    std::memcpy(&tag, row.data() + offset, sizeof tag);
    return tag;
}

// Offset of the cell after the one at `offset`; -1 for a damaged cell or one that runs past the buffer.
int64_t nextCell(PopUpRow row, size_t offset) {
    if (offset + 2 > row.size()) {
        return -1;
    }
    switch (readTag(row, offset)) {
    case kPopupCellObject:
        return offset + 6 <= row.size() ? int64_t(offset + 6) : -1;
    case kPopupCellText: {
        const uint8_t* start = row.data() + offset + 2;
        const void* nul = std::memchr(start, 0, row.size() - offset - 2);
        if (!nul) {
            return -1;
        }
        // The step past the ending zero is rounded up to an even offset: for Ab at offset 0 the
        // zero stands at 4, the cell ends at 5 and the next one begins at 6.
        size_t end = size_t(static_cast<const uint8_t*>(nul) - row.data()) + 1;
        end += end & 1;
        return int64_t(end);
    }
    default:
        TF_ERROR(kPopupErrBadCell, int32_t(readTag(row, offset)), 1);
        return -1;
    }
}

// Offset of the cell of the column (after the cells of the columns before it); -1 when not reachable.
int64_t cellOffset(PopUpRow row, int16_t column) {
    // Column 0 is answered without a look at the buffer, so callers still have to test that a cell
    // fits at the offset.
    int64_t offset = 0;
    for (int16_t c = 0; c < column && offset >= 0; ++c) {
        offset = nextCell(row, size_t(offset));
    }
    return offset;
}

// Writes a text cell at the offset; answers the offset after it, or -1 when it does not fit.
int64_t writeText(PopUpRow row, size_t offset, const QString& text, int16_t maxSize) {
    const QByteArray bytes = EdListCutText(text, maxSize).toUtf8();
    size_t end = offset + 2 + size_t(bytes.size()) + 1;
    end += end & 1;
    // Checked before the first byte is written, so a text that does not fit leaves the row as it
    // was.
    if ((offset & 1) != 0 || end > row.size()) {
        return -1;
    }
    const uint16_t tag = kPopupCellText;
    std::memcpy(row.data() + offset, &tag, sizeof tag);
    std::memcpy(row.data() + offset + 2, bytes.constData(), size_t(bytes.size()));
    // Clears the ending zero and the pad byte together, so a buffer used before leaves no old byte
    // there.
    std::memset(row.data() + offset + 2 + size_t(bytes.size()), 0, end - offset - 2 - size_t(bytes.size()));
    return int64_t(end);
}

} // namespace

intptr_t PopupGetRefCon(const PopUpList* popup) {
    return popup ? popup->refCon : 0;
}

void PopupSetRefCon(PopUpList* popup, intptr_t value) {
    if (popup) {
        popup->refCon = value;
    }
}

TFWindowRef PopupGetWindow(const PopUpList* popup) {
    return popup ? popup->window : nullptr;
}

int16_t PopupAverageCharWidth() {
    return gAverageCharWidth;
}

// Layouts already loaded keep the widths they were given.
void PopupSetAverageCharWidth(int16_t width) {
    gAverageCharWidth = width > 0 ? width : int16_t(1);
}

// ---- The resource ---------------------------------------------------------------------------------------

PopUpLayout LoadPopUpResource(int16_t resourceId) {
    PopUpLayout layout;
    CarbonResourceMgr::Resource res(kPopResType, resourceId);
    if (!res.Exists()) {
        TF_ERROR(kPopupErrNoResource, resourceId, 1);
        return layout;
    }
    layout.value = static_cast<short>(res);
    res += 2;
    layout.title = res.GetNSString();
    res.SkipString();
    res.EvenAddr();
    const int16_t count = static_cast<short>(res);
    res += 2;
    // A column takes at least 10 bytes: four 16-bit values and a title that fills 2 or more once
    // evened. The value and title read so far are still returned.
    if (count < 0 || uint32_t(count) * 10 > res.Remaining()) {
        // More columns than the resource has bytes for: a damaged resource.
        TF_ERROR(kPopupErrNoResource, resourceId, 1);
        return layout;
    }
    const int16_t avg = PopupAverageCharWidth();
    for (int16_t i = 0; i < count; ++i) {
        // Checked again for each column, because longer titles use up more than the 10 bytes
        // reckoned above. Here an empty layout is returned, without the value and title.
        if (res.Remaining() < 10) {
            layout.columns.clear();
            TF_ERROR(kPopupErrNoResource, resourceId, 1);
            return PopUpLayout();
        }
        PopUpColumn c;
        const int16_t minSize = static_cast<short>(res);
        c.maxSize = static_cast<short>(res + 2);
        c.fieldType = static_cast<short>(res + 4);
        c.just = static_cast<short>(res + 6);
        res += 8;
        c.title = EdListCutText(res.GetNSString(), 50);
        res.SkipString();
        res.EvenAddr();
        const int16_t extra = i + 1 < count ? 1 : 0;
        // With an average of 7 and a minSize of 10 this gives 70 + 4 + 1 = 75, or 74 for the last
        // column, which gets no extra 1.
        c.minWidth = int16_t(avg * minSize + 4 + extra);
        c.maxWidth = int16_t(avg * c.maxSize + 4 + extra);
        c.width = c.maxWidth;
        // An object cell is a 2-byte tag and a 4-byte value. A text of maxSize bytes needs 2 for
        // the tag, 1 for the ending zero and up to 1 for padding.
        layout.rowBytes += c.fieldType == kPopupCellObject ? 6 : c.maxSize + 4;
        layout.columns.push_back(c);
    }
    return layout;
}

// ---- Cells ----------------------------------------------------------------------------------------------

int16_t BuildPopUpStrings(const PopUpList* popup, PopUpRow row, std::initializer_list<QString> texts) {
    if (!popup) {
        return 0;
    }
    int64_t offset = 0;
    int16_t filled = 0;
    for (const QString& text : texts) {
        // Stops at the first column with a key, so only the plain columns at the front are filled
        // here; PopupExtendText writes those with a key.
        if (size_t(filled) >= popup->columns.size() || popup->columns[size_t(filled)].key != 0) {
            break;
        }
        offset = writeText(row, size_t(offset), text, popup->columns[size_t(filled)].maxSize);
        if (offset < 0) {
            break;
        }
        ++filled;
    }
    // May be less than the number of texts, when the row is full or the plain columns have run
    // out.
    return filled;
}

// The cells of the columns before this one must already be in the row, since cellOffset steps over
// them. With the text tag, value is the address of a QString and null gives an empty text; with
// another tag its low 32 bits are stored.
bool AppendPopUpObject(const PopUpList* popup, PopUpRow row, int16_t column, int16_t tag, intptr_t value) {
    if (!popup || column < 0 || size_t(column) >= popup->columns.size()) {
        return false;
    }
    const int64_t offset = cellOffset(row, column);
    if (offset < 0) {
        return false;
    }
    if (tag == kPopupCellText) {
        const auto* text = reinterpret_cast<const QString*>(value);
        return writeText(row, size_t(offset), text ? *text : QString(),
                         popup->columns[size_t(column)].maxSize) >= 0;
    }
    if (size_t(offset) + 6 > row.size()) {
        return false;
    }
    const uint16_t t = uint16_t(tag);
    const int32_t v = int32_t(value);
    std::memcpy(row.data() + offset, &t, sizeof t);
    std::memcpy(row.data() + offset + 2, &v, sizeof v);
    return true;
}

// Gives the texts in order to the columns whose key matches and steps over the others, whose cells
// must therefore exist already. Once the texts are used up, further matching columns are stepped
// over as well.
int16_t PopupExtendText(const PopUpList* popup, uint8_t key, PopUpRow row,
                        std::initializer_list<QString> texts) {
    if (!popup) {
        return 0;
    }
    auto text = texts.begin();
    int64_t offset = 0;
    int16_t filled = 0;
    for (size_t c = 0; c < popup->columns.size() && offset >= 0; ++c) {
        if (popup->columns[c].key == key && text != texts.end()) {
            offset = writeText(row, size_t(offset), *text++, popup->columns[c].maxSize);
            if (offset >= 0) {
                ++filled;
            }
        } else {
            offset = nextCell(row, size_t(offset));
        }
    }
    return filled;
}

QString PopupCellText(const PopUpList* popup, std::span<const uint8_t> bytes, int16_t column) {
    // The cast only suits the bytes to the writable row type that the helpers take; nothing is
    // written here.
    PopUpRow row(const_cast<uint8_t*>(bytes.data()), bytes.size());
    const int64_t offset = popup ? cellOffset(row, column) : -1;
    // The offset may lie right at the end of the buffer, so the room for a tag is tested before
    // the tag is read.
    if (offset < 0 || size_t(offset) + 2 > row.size() || readTag(row, size_t(offset)) != kPopupCellText) {
        return QString();
    }
    const char* start = reinterpret_cast<const char*>(row.data() + offset + 2);
    const void* nul = std::memchr(start, 0, row.size() - size_t(offset) - 2);
    return nul ? QString::fromUtf8(start, static_cast<const char*>(nul) - start) : QString();
}

// ---- Printing -------------------------------------------------------------------------------------------

PopPrintService& PopPrintServiceInstance() {
    static NotAvailablePrintService none;
    return printService() ? *printService() : none;
}

// The pointer is kept but not owned, so the service must live as long as it is set. Null brings
// back the one that answers NotAvailable.
void SetPopPrintService(PopPrintService* service) {
    printService() = service;
}

std::unique_ptr<std::vector<uint8_t>> PopupPrintProc(PopUpList* popup, int16_t kind, int32_t row,
                                                     PopPrintLine* line) {
    if (!popup || !popup->proc || (kind != 0 && kind != 1)) {
        return nullptr;
    }
    if (kind == 1 && line) {
        line->subLevel = uint8_t(popup->proc(popup, kPopupSubLevel, row, 0));
    }
    // With a print resource the row is delivered through line and null is returned, so a null
    // result does not by itself mean failure.
    if (popup->proc(popup, kPopupPrintResourceId, 0, 0) != 0) {
        popup->proc(popup, kPopupPrintRow, row, reinterpret_cast<intptr_t>(line));
        return nullptr;
    }
    auto cells = std::make_unique<std::vector<uint8_t>>(kPopupPrintRowBytes, 0);
    PopUpRow span(cells->data(), cells->size());
    // The procedure gets the address of the span and writes through it into cells, which start out
    // as zeros.
    const intptr_t answer = popup->proc(popup, kPopupRowCells, row, reinterpret_cast<intptr_t>(&span));
    if (line) {
        line->flagged = answer == 1;
    }
    return cells;
}

// A negative number of rows asks the pop-up for its own count. A print resource goes before the
// columns, which are used only when the id is 0.
PopPrintResult PopPrint(PopUpList* popup, int32_t rows, const QString& title) {
    if (!popup || !popup->proc) {
        return PopPrintResult::NotAvailable;
    }
    if (rows < 0) {
        rows = int32_t(popup->proc(popup, kPopupRowCount, 0, 0));
    }
    const int16_t resourceId = int16_t(popup->proc(popup, kPopupPrintResourceId, 0, 0));
    if (resourceId != 0) {
        return PopPrintServiceInstance().printWithResource(popup, resourceId, rows, 11, title);
    }
    std::vector<PopPrintColumn> columns;
    const int16_t avg = PopupAverageCharWidth();
    for (const PopUpColumn& c : popup->columns) {
        if (c.visible) {
            // Turns the width back into characters: at an average of 7, a width of 75 gives 71 / 7
            // = 10, and the extra 1 is lost in the division.
            columns.push_back(
                {int16_t((c.minWidth - 4) / avg), c.maxSize, c.just, EdListCutText(c.title, 80)});
        }
    }
    QString heading = title;
    if (heading.isEmpty()) {
        QString name;
        // The procedure writes the name into the string whose address it gets, so it has to run
        // before the heading is put together.
        popup->proc(popup, kPopupName, reinterpret_cast<intptr_t>(&name), 0);
        heading = name + QLatin1Char(' ') + GetIndNSString(800, 15);
    }
    return PopPrintServiceInstance().printColumns(popup, columns, rows, EdListCutText(heading, 79));
}

// ---- The hide-inactive setting --------------------------------------------------------------------------

void ReadHideInactiveOption(EdListConnection* connection, PopUpList* popup) {
    if (!popup) {
        return;
    }
    // Cleared first, so that without a connection an earlier value does not linger.
    popup->hideInactive = false;
    if (connection) {
        popup->hideInactive =
            connection->readBoolSetting(ListHideInactiveKey(popup->popupId)).value_or(false);
    }
}

// Only stores the setting, under the key ReadHideInactiveOption reads; the flag of an open pop-up
// is left alone. Without a connection the answer is false.
bool SaveHideInactiveOption(EdListConnection* connection, int16_t popupId, bool hide) {
    return connection && connection->writeBoolSetting(ListHideInactiveKey(popupId), hide);
}

// ---- The pop-up procedure -------------------------------------------------------------------------------

int16_t EdListPopupRowRecord(PopUpList* popup, int32_t row) {
    EdListType* list = popup ? popup->list : nullptr;
    if (!list || row < 0 || row >= kEdListMaxRecNum) {
        return 0;
    }
    // A window with its own row order is asked instead of the display index, and a deleted entry
    // it names is answered as 0.
    if (popup->windowRowRecord) {
        const int16_t rec = popup->windowRowRecord(row);
        return rec > 0 && !list->GetElement(rec)->GetDeleted() ? rec : int16_t(0);
    }
    const int16_t position = EdListViewToIndex(list, int16_t(row + 1), popupView(popup), popup->hideInactive);
    const int16_t rec = position > 0 && position <= list->count
                            ? EdListIndexToItem(list, position, kEdListDisplayIndex)
                            : int16_t(0);
    return rec > 0 ? rec : int16_t(0);
}

intptr_t EdListPopupProc(PopUpList* popup, int16_t message, intptr_t a, intptr_t b) {
    EdListType* list = popup ? popup->list : nullptr;
    if (!list) {
        return 0;
    }
    const int16_t view = popupView(popup);
    switch (message) {
    case kPopupRowChosen:
        // Only a 0 from the list's procedure lets the entry be pasted into the window behind;
        // another result ends the matter here.
        if (list->proc(view, kEdProcUseItem, a, popup->refCon, reinterpret_cast<intptr_t>(popup)) == 0) {
            const auto& behind = EdListServices().windowBehind;
            if (TFWindowRef target = behind ? behind(popup->window) : nullptr) {
                PasteFromListTo2ndWindow(list, target, view, int16_t(a));
            }
        }
        return 0;
    case kPopupRowCount:
        // Has to follow the same hideInactive flag as EdListPopupRowRecord, or the count would not
        // match the rows that have records.
        return EdListGetTot(list, view, popup->hideInactive ? kEdListTotActive : kEdListTotAll);
    case kPopupRowCells: {
        const int16_t rec = EdListPopupRowRecord(popup, int32_t(a));
        if (rec <= 0) {
            return 0;
        }
        const int16_t position = EdListItemToIndex(list, rec, kEdListDisplayIndex);
        // Position and record share one argument: position 3 and record 5 give 3 * 65536 + 5 =
        // 196613. The record is above 0 here, so it leaves the upper half untouched.
        intptr_t answer = list->proc(view, kEdProcPopupRow, (intptr_t(position) << 16) | rec, b,
                                     reinterpret_cast<intptr_t>(popup));
        // A flat display shows a one-column tree list's entries by their full names.
        if (list->flatDisplay && popup->columns.size() <= 1 && VIEW_HAS_SUBS(list, view)) {
            if (auto* row = reinterpret_cast<PopUpRow*>(b)) {
                // Runs after the list's procedure, so the full name replaces the text it put in
                // the first column.
                BuildPopUpStrings(popup, *row, {EdListCutText(EdListItemToNSString(list, rec), 255)});
            }
        }
        if (list->GetElement(rec)->GetIsHidden()) {
            // Added as a bit, which keeps what the list's procedure answered.
            answer |= 4;
        }
        return answer;
    }
    case kPopupTypeAhead:
        // A search result of 5 becomes row 4, and 0 becomes -1.
        return EdListSearchKey(list, view, char(a), uint32_t(b)) - 1;
    case kPopupClosing:
        if (EdListView* v = list->View(view)) {
            // Without this the view would go on naming a window that is closing.
            v->listWindow = nullptr;
        }
        return 0;
    case kPopupName:
        // The first argument is the address of the string to fill, as PopPrint passes it.
        list->proc(view, kEdProcGetListName, a, 1, 0);
        return 0;
    case kPopupSubLevel: {
        // The window's own indent goes first, even before the flat display, which otherwise puts
        // every row at level 0.
        if (popup->windowRowIndent) {
            return popup->windowRowIndent(int32_t(a));
        }
        if (list->flatDisplay) {
            return 0;
        }
        const int16_t rec = EdListPopupRowRecord(popup, int32_t(a));
        return rec > 0 ? EdListGetSubLevel(nullptr, list, rec) : 0;
    }
    case kPopupPrintResourceId: {
        // The list's procedure may name a resource; if it answers 0 the view's own is used, and 0
        // from both makes PopPrint print by columns.
        const intptr_t id = list->proc(view, kEdProcListMenuId, 0, 0, 0);
        if (id != 0) {
            return id;
        }
        const EdListView* v = list->View(view);
        return v ? v->popupListId : 0;
    }
    case kPopupPrintRow:
        // The record is 0 for a row without an entry; b is the print line that PopupPrintProc
        // passes along.
        return list->proc(view, kEdProcRowAttributes, reinterpret_cast<intptr_t>(popup),
                          EdListPopupRowRecord(popup, int32_t(a)), b);
    default:
        return 0;
    }
}
