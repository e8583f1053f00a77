/*
 * Shows transactions as lines in a form's list field and keeps the field in step with the list
 * behind it. FOTxlCreate copies the default columns and lays them out; message 32 in
 * FOTxlMsgHandler then has the installed maker build the list, so SetFOTxlListMaker has to be
 * called first. The list reports changes to FOTxlTxListProc, which tells the client and updates
 * the field. The selected line is cached in selLine and selRecNum: readSelection fills them and
 * drawItem draws from them, so a change to that line needs a fresh read before its redraw.
 */
#include "controls/FOTxl.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "core/values/AmountText.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "transactions/engine/TransView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Space between neighbouring columns; the layout and the position of the dividing lines both build
// on it.
constexpr int16_t kColumnGap = 3;
// The check mark is bit 0 of an item's flags. The other bits are not this code's and are preserved
// on each write.
constexpr uint16_t kMarkBit = 0x0001;
// Lists whose renames change a column: accounts, names and payment methods.
constexpr int16_t kAccountList = 1;
constexpr int16_t kNameList = 2;
constexpr int16_t kPayMethodList = 11;
// Equal to kPayMethodList by number only: this one is compared with the notice code of message 23,
// that one with a list ID.
constexpr int kEdListChangedNotice = 11;

// Indexed by column ID, not sorted by bit. A new column needs an entry at the same index here and
// in FOTxlColumnTable.
constexpr std::array<uint32_t, kTxlColumnCount> kColumnFlags = {
    0x1000, 0x40000, 0x2000, 0x200000, 0x4000, 0x400000, 0x100000, 0x8000, 0x10000, 0x20000, 0x80000};

// A local static is built on first use, so a maker can be installed even during static
// initialisation. It starts empty, which message 32 checks for.
FOTxlListMaker& listMaker() {
    static FOTxlListMaker maker;
    return maker;
}

// The mark state a drag gives every line it reaches: the state the first line took.
bool& draggedMarkState() {
    // One state serves every list in the program. Message 31 sets it on the first line of a drag
    // and reads it on the later ones.
    static bool state = false;
    return state;
}

FOTxlTxList* listOf(const FOTxl* object) {
    return object ? object->txList.get() : nullptr;
}

// Covers a missing list, the -1 of an empty selection and an index past the end in one test.
bool inList(const FOTxlTxList* list, int32_t item) {
    return list && item >= 0 && item < list->count();
}

// Does no range check of its own; the callers test the index with inList first.
void toggleMark(FOTxlTxList* list, int32_t item) {
    list->setItemFlags(item, list->itemFlags(item) ^ kMarkBit);
}

// Re-reads the selected line from the list field's selection.
void readSelection(FOTxl* object) {
    FOTxlTxList* list = listOf(object);
    const int32_t selection = object->listObj ? object->listObj->selection() : -1;
    // The cache is emptied before the checks, so a missing list or selection leaves a blank line
    // and record number -1 rather than the previous selection.
    object->selLine = FOTxlLine();
    object->selRecNum = -1;
    if (!inList(list, selection))
        return;
    object->selRecNum = list->recNum(selection);
    list->readLine(selection, &object->selLine);
}

// A check mark in the box: style 1 a tick, style 2 a lighter tick (a pending clearance).
void drawCheck(const QRectF& box, int style, const QColor& color) {
    DrawContext* context = CurrentDrawContext();
    if (!context || !context->painter)
        return;
    QPainter& painter = *context->painter;
    // With a margin of 6 the tick measures 8 in a box of 20 by 14, and a box whose smaller side is
    // 8 or less gets no tick.
    const QPainterPath tick = FOTxlTickPath(box, 6);
    if (tick.isEmpty())
        return;
    // Saved and restored so that the pen and the antialiasing do not carry over to whatever is
    // painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor ink = color;
    if (style == 2)
        ink.setAlphaF(0.45);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

void columnLine(double x, double top, double bottom) {
    DrawContext* context = CurrentDrawContext();
    if (!context || !context->painter)
        return;
    context->painter->save();
    context->painter->setPen(QPen(Qt::black, 1));
    // The half unit puts the one-unit pen on the centre of a pixel column instead of across two.
    context->painter->drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom));
    context->painter->restore();
}

void fill(const QRectF& rect, const QColor& color) {
    if (DrawContext* context = CurrentDrawContext(); context && context->painter)
        context->painter->fillRect(rect, color);
}

void drawColumnLines(const FOTxl* object, const QRectF& rect) {
    if (!(object->flags & kTxlColumnLines))
        return;
    // Stops before the last column, so three columns get two lines. A column at 0 with width 20
    // has its line drawn at 21.5, the middle of the gap that runs from 20 to 23.
    for (int i = 0; i + 1 < object->colCount; ++i) {
        const FOTxlLayout& column = object->layout[size_t(i)];
        columnLine(column.x + column.width + 1, rect.top(), rect.bottom());
    }
}

QString titleOf(const FOTxlColumn& column) {
    // A title that is not in the resources becomes an empty string, which drawHeader handles.
    const char* title = GetIndStringPtr(column.titleList, uint16_t(column.titleIndex));
    return title ? QString::fromUtf8(title) : QString();
}

void drawHeader(const FOTxl* object, const FOTxlDrawItem& item) {
    fill(item.lineRect, CQ_colorWithPeloraColor(2));
    if (DrawContext* context = CurrentDrawContext(); context && context->painter) {
        context->painter->save();
        context->painter->setPen(QPen(Qt::black, 1));
        context->painter->drawLine(QPointF(item.lineRect.left(), item.lineRect.bottom() - 0.5),
                                   QPointF(item.lineRect.right(), item.lineRect.bottom() - 0.5));
        context->painter->restore();
    }
    const QColor ink = CQ_colorWithPeloraColor(7);
    const std::optional<QFont> font = object->listObj ? object->listObj->font() : std::nullopt;
    for (int i = 0; i < object->colCount; ++i) {
        const FOTxlLayout& place = object->layout[size_t(i)];
        const FOTxlColumn& column = object->columns[size_t(place.colID)];
        // One unit shorter than the line, so titles stay clear of the rule drawn along the bottom
        // edge.
        const QRectF box(place.x, item.lineRect.top(), place.width, item.lineRect.height() - 1);
        const QString title = titleOf(column);
        // A mark column without a title is headed by a tick; any other column without one stays
        // blank.
        if (place.colID == kTxlColMark && title.isEmpty())
            drawCheck(box, 1, ink);
        else if (!title.isEmpty())
            CQ_DrawTextClip(title, box, uint16_t(kDrawTextSingleLine | column.just), kClipEnd, font,
                            std::nullopt, ink);
    }
}

void drawItem(const FOTxl* object, const FOTxlDrawItem& item) {
    FOTxlTxList* list = listOf(object);
    // An item that is not to be drawn is empty space below the lines: it gets the background and
    // the column lines, so the columns run on down the field.
    if (!item.draw) {
        if (item.needsErasing)
            fill(item.lineRect, CQ_colorWithPeloraColor(6));
        drawColumnLines(object, item.lineRect);
        return;
    }
    FOTxlLine line;
    // The list can be shorter than the field believes, for instance after it was closed without a
    // refresh; nothing is drawn for such an item.
    if (!inList(list, item.element))
        return;
    // Lines are matched by record number, so the cache stays good when the selected line moves to
    // another index. The test for -1 keeps a line numbered -1 from picking up the blank cache
    // while nothing is selected.
    if (list->recNum(item.element) == object->selRecNum && object->selRecNum != -1)
        line = object->selLine;
    else
        list->readLine(item.element, &line);
    if (item.needsErasing) {
        // The field's own erase colour wins; colour 6 stands in when it has none.
        const QColor erase = object->listObj ? object->listObj->eraseColor() : QColor();
        fill(item.lineRect, erase.isValid() ? erase : CQ_colorWithPeloraColor(6));
    }
    std::optional<QFont> font = CQ_fontWithPeloraID(CQ_GetSmallSystemFont());
    QColor ink = Qt::black;
    if ((object->flags & kTxlBoldSourceLines) && line.isSource)
        font = CQ_fontWithPeloraID(CQ_GetPeloraFontBold());
    if ((object->flags & kTxlBlueOtherLines) && !line.isSource)
        ink = Qt::blue;
    const bool marked = (list->itemFlags(item.element) & kMarkBit) != 0;
    for (int i = 0; i < object->colCount; ++i) {
        const FOTxlLayout& place = object->layout[size_t(i)];
        const FOTxlColumn& column = object->columns[size_t(place.colID)];
        const QRectF box(place.x, item.lineRect.top(), place.width, item.lineRect.height());
        if (place.colID == kTxlColMark) {
            if (marked)
                drawCheck(box, 1, ink);
            continue;
        }
        if (place.colID == kTxlColCleared) {
            // The cleared value doubles as the tick style: 1 draws a full tick, 2 the lighter one,
            // and any other value leaves the box empty.
            if (line.cleared == 1 || line.cleared == 2)
                drawCheck(box, line.cleared, ink);
            continue;
        }
        const QString text = FOTxlColumnText(object, place.colID, line);
        if (!text.isEmpty())
            CQ_TextInBox(box, column.just, text, font, std::nullopt, ink);
    }
    // Drawn last so that neither the background nor the cell contents cover the lines.
    drawColumnLines(object, item.lineRect);
}

// The record number a line holds in the column a renamed list affects.
int32_t columnRecord(const FOTxlLine& line, int16_t column) {
    switch (column) {
    case kTxlColAccount:
        return line.accountRec;
    case kTxlColName:
        return line.nameRec;
    case kTxlColPayMethod:
        return line.payMethodRec;
    default:
        return -1;
    }
}

void redrawRenamed(FOTxl* object, const FormNotify* notice) {
    FOTxlTxList* list = listOf(object);
    if (!list || !notice || !object->listObj)
        return;
    // One word carries two values: the list ID in the low 16 bits and the record number in the
    // high 16. For example, 0x002A0002 is record 42 of list 2, so the name column is checked.
    const auto word = uint32_t(notice->lData1);
    const int16_t listID = int16_t(word & 0xFFFF);
    const int32_t recNum = int32_t(word >> 16);
    int16_t column = -1;
    if (listID == kAccountList)
        column = kTxlColAccount;
    else if (listID == kNameList)
        column = kTxlColName;
    else if (listID == kPayMethodList)
        column = kTxlColPayMethod;
    // Renames in other lists touch no column here, so the lines are not read at all.
    if (column < 0)
        return;
    FOTxlLine line;
    // Starts at the first visible line, with a negative answer taken as 0, and runs to the end of
    // the list. A line that cannot be read is skipped.
    for (int32_t i = std::max(0, object->listObj->topVisibleItem()); i < list->count(); ++i)
        if (list->readLine(i, &line) && columnRecord(line, column) == recNum)
            object->listObj->itemChanged(i, i, false);
}

} // namespace

// Fits the tick into a square centred in the box; a side of 2 or less gives an empty path, which
// callers test for. A box of 20 by 20 with margin 6 gives a side of 14 from 3 to 17, and the
// stroke runs from (3, 10.7) through (8.32, 17) to (17, 3).
QPainterPath FOTxlTickPath(const QRectF& box, double margin) {
    QPainterPath tick;
    const double side = std::min(box.width(), box.height()) - margin;
    if (side <= 2)
        return tick;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    tick.moveTo(square.left(), square.top() + side * 0.55);
    tick.lineTo(square.left() + side * 0.38, square.bottom());
    tick.lineTo(square.right(), square.top());
    return tick;
}

// Hands back the previous maker so that a caller can restore it later. Lists that are already
// built are not affected.
FOTxlListMaker SetFOTxlListMaker(FOTxlListMaker maker) {
    FOTxlListMaker previous = std::move(listMaker());
    listMaker() = std::move(maker);
    return previous;
}

const std::array<FOTxlColumn, kTxlColumnCount>& FOTxlColumnTable() {
    // Rows follow the column IDs: width, whether the column stretches, title list, title index and
    // alignment. The titles count from 1 while the IDs count from 0. Columns 4 to 9 stretch; the
    // others keep their width.
    static const std::array<FOTxlColumn, kTxlColumnCount> table = {{
        {20, false, kTxlTitleList, 1, 0},
        {20, false, kTxlTitleList, 2, 0},
        {57, false, kTxlTitleList, 3, 0},
        {40, false, kTxlTitleList, 4, 0},
        {45, true, kTxlTitleList, 5, 0},
        {45, true, kTxlTitleList, 6, 0},
        {60, true, kTxlTitleList, 7, 1},
        {100, true, kTxlTitleList, 8, 0},
        {100, true, kTxlTitleList, 9, 0},
        {100, true, kTxlTitleList, 10, 0},
        {80, false, kTxlTitleList, 11, 2},
    }};
    return table;
}

// An ID out of range gives 0, which matches no flag, so a caller can test it against a flag word
// without a check.
uint32_t FOTxlColumnFlag(int16_t column) {
    return column >= 0 && column < kTxlColumnCount ? kColumnFlags[size_t(column)] : 0;
}

// The list field is borrowed and has to outlive the object. There is no transaction list yet, so
// the item count is 0 until message 32 arrives.
std::unique_ptr<FOTxl> FOTxlCreate(FOTxlListField* listObj, uint32_t flags, void* refCon,
                                   FOTxlClientProc clientProc) {
    auto object = std::make_unique<FOTxl>();
    object->flags = flags;
    object->refCon = refCon;
    object->listObj = listObj;
    object->clientProc = std::move(clientProc);
    // A copy for each object, so FOTxlSetColTitle and FOTxlSetColWidth do not change the shared
    // defaults.
    object->columns = FOTxlColumnTable();
    // Comes last because the layout reads the flags and the columns set above.
    SizeFOTxl(object.get(), listObj);
    return object;
}

// Releases the transaction list and not the object, which stays with the owner of the unique_ptr
// from FOTxlCreate.
void FOTxlDestroy(FOTxl* object) {
    if (object)
        object->txList.reset();
}

void CloseFOTxlTxList(FOTxl* object, bool refresh) {
    if (!object)
        return;
    // The list goes before the refresh, so a field that asks for the count with message 15 is told
    // 0.
    object->txList.reset();
    if (refresh && object->listObj)
        object->listObj->refresh();
}

// The pointer is borrowed and becomes invalid when the list is closed or message 32 builds a new
// one.
FOTxlTxList* FOTxlGetTxList(const FOTxl* object) {
    return listOf(object);
}

void* FOTxlGetRefCon(const FOTxl* object) {
    return object ? object->refCon : nullptr;
}

int32_t FOTxlGetItemCount(const FOTxl* object) {
    const FOTxlTxList* list = listOf(object);
    return list ? list->count() : 0;
}

// An index out of range gives 0 here, whereas selRecNum uses -1 for no selection.
int32_t FOTxlGetRecNum(const FOTxl* object, int32_t item) {
    const FOTxlTxList* list = listOf(object);
    return inList(list, item) ? list->recNum(item) : 0;
}

// Sets or clears the mark whatever it was, so repeating a call changes nothing: flags of 5 become
// 4 when switched off and stay 4. The line is not redrawn here.
void FOTxlSetCheck(FOTxl* object, int32_t item, bool on) {
    FOTxlTxList* list = listOf(object);
    if (!inList(list, item))
        return;
    const uint16_t flags = list->itemFlags(item);
    list->setItemFlags(item, on ? uint16_t(flags | kMarkBit) : uint16_t(flags & ~kMarkBit));
}

bool FOTxlGetCheck(const FOTxl* object, int32_t item) {
    const FOTxlTxList* list = listOf(object);
    return inList(list, item) && (list->itemFlags(item) & kMarkBit) != 0;
}

void FOTxlSetColTitle(FOTxl* object, int16_t column, int16_t titleList, int16_t titleIndex) {
    if (!object || column < 0 || column >= kTxlColumnCount)
        return;
    object->columns[size_t(column)].titleList = titleList;
    object->columns[size_t(column)].titleIndex = titleIndex;
}

void FOTxlSetColWidth(FOTxl* object, int16_t column, int16_t width, bool relayout) {
    if (!object || column < 0 || column >= kTxlColumnCount)
        return;
    // The new width takes effect at the next layout. Passing false for relayout lets several
    // widths be set with one layout at the end.
    object->columns[size_t(column)].width = width;
    if (relayout)
        SizeFOTxl(object, object->listObj);
}

// Works in two passes: the first packs the visible columns in ID order at their nominal widths,
// the second shares the room among the stretchable ones.
void SizeFOTxl(FOTxl* object, const FOTxlListField* listObj) {
    if (!object)
        return;
    const QRectF body = listObj ? listObj->bodyRect() : QRectF();
    const int left = int(body.left());
    const int width = int(body.width());
    int16_t count = 0;
    int sum = 0;
    int stretchSum = 0;
    int x = left;
    for (int16_t id = 0; id < kTxlColumnCount; ++id) {
        if (!(object->flags & kColumnFlags[size_t(id)]))
            continue;
        const FOTxlColumn& column = object->columns[size_t(id)];
        // Entries are packed without holes, so an index into the layout is not a column ID; colID
        // leads back to the column.
        object->layout[size_t(count)] = FOTxlLayout{id, int16_t(x), column.width};
        x += column.width + kColumnGap;
        sum += column.width + kColumnGap;
        if (column.stretch)
            stretchSum += column.width;
        ++count;
    }
    // Set before the early return below, since drawing reads no further than this count and
    // entries beyond it may be left from an earlier layout.
    object->colCount = count;
    // Without a stretchable column the widths stand as they are.
    if (count == 0 || sum - kColumnGap == width || stretchSum == 0)
        return;
    // Room for the stretchable columns once fixed columns and gaps are taken off. With widths 57
    // fixed, 100 and 100 stretchable in a field of 400, sum is 266 and stretchSum 200, so this is
    // 400 - 263 + 200 = 337.
    const int available = width - (sum - kColumnGap) + stretchSum;
    // Positions are worked out again from the left, as a wider column pushes the ones after it. In
    // the example above each stretchable column gets 100 * 337 / 200 = 168, less the gap of 3, so
    // 165.
    x = left;
    for (int16_t i = 0; i < count; ++i) {
        FOTxlLayout& place = object->layout[size_t(i)];
        const FOTxlColumn& column = object->columns[size_t(place.colID)];
        place.x = int16_t(x);
        if (column.stretch)
            place.width = int16_t(column.width * available / stretchSum - kColumnGap);
        x += place.width + kColumnGap;
    }
}

// The mark and cleared columns fall to the default and give an empty string, as drawItem paints
// them as ticks. A null object is accepted and gives the full account name and the amount with its
// own sign.
QString FOTxlColumnText(const FOTxl* object, int16_t column, const FOTxlLine& line) {
    switch (column) {
    case kTxlColDate:
        return DateToNSString(line.date);
    case kTxlColType:
        return TEditGetTxTypeString(line.view, line.isDiscount);
    case kTxlColNumber:
    case kTxlColNumber2:
        return line.docNum;
    case kTxlColPayMethod:
        return line.payMethodName;
    case kTxlColName:
        return line.nameFullName;
    case kTxlColAccount:
        return object && object->showOwnAccountName ? line.accountOwnName : line.accountFullName;
    case kTxlColMemo:
        return line.memo;
    case kTxlColAmount:
        return Money2NSString(
            object && (object->flags & kTxlNegateAmounts) ? BalNegate(line.amount) : line.amount, 0);
    default:
        return {};
    }
}

// What data1 and data2 hold depends on the message: a pointer, an index, a notice code or a flag.
// Messages without a case answer 0.
FormWord FOTxlMsgHandler(FOTxl* object, FormObj* formObj, int16_t message, FormWord data1, FormWord data2) {
    if (!object)
        return 0;
    FOTxlTxList* list = listOf(object);
    switch (message) {
    case 12:
        readSelection(object);
        return 0;
    case 15:
        return list ? list->count() : 0;
    case 17: {
        const auto* item = reinterpret_cast<const FOTxlDrawItem*>(data1);
        if (!item)
            return 0;
        // While a progress message is up the item is only marked for a later redraw; the answer is
        // then 1 instead of 0.
        if (TFWorking::sharedInstance().messageIsUp()) {
            if (object->listObj)
                object->listObj->markForRedraw(item->element);
            return 1;
        }
        if (item->section == 0)
            drawHeader(object, *item);
        else
            drawItem(object, *item);
        return 0;
    }
    case 23:
        if (data1 == kEdListChangedNotice)
            redrawRenamed(object, reinterpret_cast<const FormNotify*>(data2));
        return 0;
    case 25: {
        auto* key = reinterpret_cast<FormKeyRecord*>(data1);
        const int32_t selection = object->listObj ? object->listObj->selection() : -1;
        // An index in range also proves that the list field exists, because without one the
        // selection is -1; the field is therefore used below without another test.
        if (!key || !inList(list, selection))
            return 0;
        if (key->key == FormKey::kReturn || key->key == FormKey::kBackReturn) {
            toggleMark(list, selection);
            object->listObj->itemChanged(selection, selection, false);
            // The key record is changed in place: after the mark is toggled, Return reads as a
            // down arrow and its backward form as an up arrow, so the caller moves on to the
            // neighbouring line.
            key->key = key->key == FormKey::kReturn ? FormKey::kDownArrow : FormKey::kUpArrow;
        }
        return 0;
    }
    case 31: {
        const auto item = int32_t(data1);
        if (!inList(list, item))
            return 1;
        // A nonzero data2 marks the first line of a drag: it is toggled and its new state kept.
        // Later lines take that state instead of being toggled, so if the first line became
        // marked, a line that was marked already stays so.
        if (data2 != 0) {
            toggleMark(list, item);
            draggedMarkState() = (list->itemFlags(item) & kMarkBit) != 0;
        } else {
            FOTxlSetCheck(object, item, draggedMarkState());
        }
        return 1;
    }
    case 32: {
        FormWinType* form = object->listObj ? FormWinFromWindow(object->listObj->fieldWindow()) : nullptr;
        (void)formObj;
        // The old list is released before the maker is looked at, so without a maker the object is
        // left with no list.
        object->txList.reset();
        if (!listMaker())
            return 0;
        FOTxlListRequest request;
        request.connection =
            form && FormWinGetMgr(form) ? FormMgrGetConnection(FormWinGetMgr(form)) : nullptr;
        // The criteria are copied out of the caller's std::any; a null pointer leaves them empty.
        if (data1)
            request.criteria = *reinterpret_cast<const std::any*>(data1);
        // The closure keeps a bare pointer to the object, which has to stay alive as long as the
        // list does. A notice sent before the maker returns finds txList still empty.
        request.noticeProc = [object](FOTxlTxList* changed, int16_t notice, int32_t recNum, int32_t index1,
                                      int32_t index2) {
            FOTxlTxListProc(object, changed, notice, recNum, index1, index2);
        };
        request.refCon = object;
        request.growth = 20;
        request.options = int32_t(data2);
        request.formWin = form;
        request.filter = object->filterProc;
        object->txList = listMaker()(std::move(request));
        return 0;
    }
    default:
        return 0;
    }
}

void FOTxlTxListProc(FOTxl* object, FOTxlTxList* list, int16_t notice, int32_t recNum, int32_t index1,
                     int32_t index2) {
    if (!object)
        return;
    // The client hears of the notice before the field is updated, and also when there is no field.
    // It gets the first index but not the second.
    if (object->clientProc)
        object->clientProc(object, list, notice, recNum, index1);
    FOTxlListField* field = object->listObj;
    if (!field)
        return;
    switch (notice) {
    case kTxListRegenerated:
        // Refreshed first, so that the selection is read as the field holds it afterwards.
        field->refresh();
        readSelection(object);
        break;
    case kTxListLineAdded:
        // An added line is placed by the second index, a removed one by the first; a changed line
        // passes both.
        field->itemAdded(index2, 1, false);
        break;
    case kTxListLineRemoved:
        // Deleted from the field first, so readSelection sees the selection that remains. Removing
        // some other line leaves the cache valid, because it is kept by record number and not by
        // index.
        field->itemDeleted(index1, 1);
        if (recNum == object->selRecNum)
            readSelection(object);
        break;
    case kTxListLineChanged:
        // Here the cache is read before the field is told, as drawItem would otherwise paint the
        // selected line with its old contents.
        if (recNum == object->selRecNum)
            readSelection(object);
        field->itemChanged(index1, index2, false);
        break;
    default:
        break;
    }
}
