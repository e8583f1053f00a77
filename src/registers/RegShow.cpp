// Showing the register's transactions: the cell texts of a line, the header and the rows as drawn into the
// context that has the drawing focus, and the list's messages.

#include "controls/FOTxl.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "registers/RegEdit.h"
#include "registers/RegObj.h"
#include "registers/RegSplit.h"
#include "store/Context.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"

#include <QPainterPath>

namespace {

// Strings of the register's groups.
constexpr uint16_t kPaidWord = 25;
// The string numbers belong to two groups: this one and kPaidWord are looked up in
// kRegStringGroup, the three below in kRegMarkerGroup.
constexpr uint16_t kToPrintWord = 49;
constexpr uint16_t kSplitWord = 7;
constexpr uint16_t kSplitSuffix = 5;
constexpr uint16_t kUndepositedPrefix = 6;

constexpr int16_t kColorDark = 1;
constexpr int16_t kColorLight = 2;
constexpr int16_t kColorHeader = 3;
constexpr int16_t kColorWindow = 6;
constexpr int16_t kColorToday = 8;
constexpr int16_t kColorRed = 9;

bool isNegative(BalType b) {
    // Zero counts as neither negative nor positive, so both tests are needed.
    return !IsZero(b) && !IsGTZero(b);
}

QString listName(int16_t listId, int16_t recNum) {
    // Record number 0 stands for no entry and gives an empty text without a list lookup.
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListItemToNSString(list, recNum) : QString();
}

QString dateText(DateType date) {
    // An unset date has the value 0 and shows as an empty cell.
    return date.Get() == 0 ? QString() : DateToNSString(date);
}

QPainter* painter() {
    // Null when no context has the drawing focus; the helpers below then draw nothing.
    DrawContext* context = CurrentDrawContext();
    return context ? context->painter : nullptr;
}

void fill(const QRectF& rect, int16_t color) {
    if (QPainter* p = painter())
        p->fillRect(rect, CQ_colorWithPeloraColor(color));
}

// A one-point line along the pixel row or column that starts at the coordinates.
void hline(int16_t color, double left, double y, double right) {
    if (QPainter* p = painter()) {
        p->save();
        p->setPen(QPen(CQ_colorWithPeloraColor(color), 1));
        // The pen is centred on its path, so the half point puts the line on one pixel row: y 10
        // is drawn at 10.5 and covers 10 to 11.
        p->drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
        p->restore();
    }
}
void vline(int16_t color, double x, double top, double bottom) {
    if (QPainter* p = painter()) {
        p->save();
        p->setPen(QPen(CQ_colorWithPeloraColor(color), 1));
        p->drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, bottom));
        p->restore();
    }
}

// The check-mark image: style 1 a tick, style 2 a lighter tick.
void drawCheck(const QRectF& box, int style) {
    QPainter* p = painter();
    if (!p)
        return;
    const QPainterPath tick = FOTxlTickPath(box, 4);
    if (tick.isEmpty())
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QColor ink = Qt::black;
    if (style == 2)
        ink = CQ_colorWithPeloraColor(kColorDark);
    p->setPen(QPen(ink, 1.6));
    p->setBrush(Qt::NoBrush);
    p->drawPath(tick);
    p->restore();
}

const RegFieldDictDef* currentDict(RegObj* reg) {
    // A register without a client procedure uses dictionary 0.
    if (!reg->regProc)
        return RegFieldDictForID(0);
    return RegFieldDictForID(int32_t(reg->regProc(reg, kRegMsgFieldDict, 0, 0)));
}

int16_t slotField(const RegFieldDictDef* dict, int i) {
    // Dictionary slots run parallel to the frame's entries: slot i names the field shown in entry
    // i. The answer 0 means the cell has no field.
    return dict && i < kRegMaxEntries ? dict->slots[size_t(i)].fieldID : 0;
}

bool isBalanceField(int16_t f) {
    return f == kRegFieldBalance || f == kRegFieldBalanceNegated;
}

QString amountText(BalType amount, bool negated) {
    return Money2NSString(amount, negated ? uint32_t(kAmtNegate) : 0u);
}

QString accountText(RegObj* reg, const Target& line, bool editing) {
    const QString split = GetIndNSString(kRegMarkerGroup, kSplitWord);
    // The source line of a split faces several accounts, so the split word stands in for a single
    // name.
    if (line.isSplit && line.isSource)
        return split;
    // The line being edited shows the split word as soon as the split area is open, whatever its
    // stored flags say.
    if (editing && reg->splitsOn)
        return split;
    const QString other = listName(kAccntsListID, line.siblingAccnt);
    if (!line.isSplit) {
        if (line.view == 2 && reg->undepositedAccnt > 0 && line.accnt == reg->undepositedAccnt)
            return GetIndNSString(kRegMarkerGroup, kUndepositedPrefix) + other;
        return other;
    }
    // A single line of a split names the account on the other side and adds the suffix to show
    // that more lines belong to it.
    return other + GetIndNSString(kRegMarkerGroup, kSplitSuffix);
}

QString numberText(RegObj* reg, const Target& line) {
    // The owner may replace the number, except on a negative line that has its own. With number
    // 101 and amount -50 the text is 101 without asking; with amount 50 the owner is asked first,
    // and 101 is used when it answers 0.
    if (line.document.isEmpty() || !isNegative(line.amount)) {
        QString supplied;
        if (reg->regProc && reg->regProc(reg, kRegMsgNumberText, reinterpret_cast<FormWord>(&line),
                                         reinterpret_cast<FormWord>(&supplied)) != 0)
            return supplied;
    }
    return line.document;
}

// The row's texts, read from the line once and kept until a notice drops them.
const RegRowTexts& rowTexts(RegObj* reg, int32_t item, const RegFieldDictDef* dict, int32_t dictID,
                            bool* ok) {
    // Returned by reference when the line cannot be read; ok then stays false and the caller must
    // not use the texts.
    static const RegRowTexts none;
    *ok = false;
    TxList* list = reg->txList.get();
    // The key is the record number and not the row index, so kept texts remain right when rows
    // move.
    const uint32_t recNum = list->item(uint32_t(item)).recNum();
    auto it = reg->rowTexts.find(recNum);
    // The texts are stored by frame entry, so an entry made for another dictionary or frame does
    // not fit and is replaced below.
    if (it != reg->rowTexts.end() && it->second.fieldDict == dictID && it->second.frameID == reg->frameID) {
        *ok = true;
        return it->second;
    }
    Target line;
    // A failed read is not kept, so the next drawing tries again.
    if (!TxListTargRead(list, uint32_t(item), line))
        return none;
    RegObjFakeStmtChgInfo(reg->connection, line);
    RegRowTexts texts;
    texts.fieldDict = dictID;
    texts.frameID = reg->frameID;
    texts.cleared = line.cleared;
    for (int i = 0; i < reg->frame.count; ++i) {
        const int16_t f = slotField(dict, i);
        // Balances depend on the rows before this one and are formatted at each drawing; the
        // cleared state is kept as a number because it is drawn as a tick.
        if (f == 0 || f == kRegFieldCleared || isBalanceField(f))
            continue;
        const RegCellText cell = RegObjFieldToString(reg, f, line, list, item, false);
        texts.text[size_t(i)] = cell.text;
        texts.color[size_t(i)] = cell.color;
    }
    *ok = true;
    // References to elements of an unordered_map survive later insertions, so the row can use this
    // one until the entry is erased.
    return reg->rowTexts.insert_or_assign(recNum, std::move(texts)).first->second;
}

// Paints from back to front: background, tint, row lines, column dividers and then the texts. A
// later step covers an earlier one, so the order matters.
void drawRow(RegObj* reg, const ListObjDrawHelper& h) {
    ListObj& l = *reg->listObj;
    const int rowHeight = l.rowHeight;
    const QRectF r = h.lineRect;
    // The selected row gets its background and lines but no texts while its setup is pending.
    const bool pending = reg->setupPending && h.element == l.selection;
    const int32_t dictID = reg->regProc ? int32_t(reg->regProc(reg, kRegMsgFieldDict, 0, 0)) : 0;
    const RegFieldDictDef* dict = RegFieldDictForID(dictID);
    TxList* list = reg->txList.get();
    // An element at or beyond the count is the blank line, which has no stored record to read.
    const bool stored = list && h.element >= 0 && uint32_t(h.element) < list->count;

    if (h.needsErasing)
        fill(r, kColorWindow);
    if (!h.current) {
        QRectF tint = r;
        // In a two-line frame just the second text line is tinted: with a row height of 16 and a
        // top of 100 the tint starts at 116. A one-line row is tinted whole.
        if (reg->frame.lines == 2)
            tint.setTop(r.top() + rowHeight);
        fill(tint, reg->regColor);
    } else if (reg->splitsOn) {
        QRectF tint = r;
        // The selected row keeps its text lines untinted; the tint covers the split area below
        // them.
        tint.setTop(r.top() + rowHeight * reg->frame.lines);
        fill(tint, reg->regColor);
    }
    if (h.current) {
        vline(-2, r.left(), r.top(), r.bottom());
        vline(-2, r.right() - 1, r.top(), r.bottom());
        hline(-2, r.left(), r.top(), r.right());
        for (int k = 1; k <= reg->frame.lines; ++k)
            hline(-2, r.left(), r.top() + k * rowHeight - 1, r.right());
        // One point higher than the row's closing line, which is drawn next at bottom - 1 and
        // would otherwise cover it.
        hline(-2, r.left(), r.bottom() - 2, r.right());
    }
    hline(kColorDark, r.left(), r.bottom() - 1, r.right());
    // Marks the border between today and the future with a line two points thick. If item 7 is the
    // first future line, it lies under row 6; if item 0 is, there is no row above to mark. It must
    // follow the dark line, which it covers.
    if (reg->firstFutureItem != 0 && reg->firstFutureItem != kRegNoFutureItem &&
        h.element == reg->firstFutureItem - 1) {
        hline(kColorToday, r.left(), r.bottom() - 2, r.right());
        hline(kColorToday, r.left(), r.bottom() - 1, r.right());
    }
    for (int i = 0; i < reg->frame.count; ++i) {
        const RegFrameEntry& e = reg->frame.entries[size_t(i)];
        // The last cell of a text line gets no divider. Other cells without one of their own get
        // it on the selected row, where the fields are edited.
        if (e.lastOfLine || (!e.def.divider && !h.current))
            continue;
        const QRectF cell = e.rect.translated(r.topLeft());
        vline(kColorDark, cell.right() - 1, cell.top(), cell.bottom());
    }
    if (!h.draw || pending)
        return;

    const RegRowTexts* texts = nullptr;
    bool haveTexts = false;
    if (stored)
        texts = &rowTexts(reg, h.element, dict, dictID, &haveTexts);
    // An unreadable line leaves the row with its background and lines instead of showing
    // blank-line texts.
    if (stored && !haveTexts)
        return;
    // An empty line, which supplies the cells of the blank row. It also serves for balances on
    // stored rows, since those come from the list and not from the line.
    Target blank;
    for (int i = 0; i < reg->frame.count; ++i) {
        const RegFrameEntry& e = reg->frame.entries[size_t(i)];
        const int16_t f = slotField(dict, i);
        if (f == 0)
            continue;
        QRectF cell = e.rect.translated(r.topLeft()).adjusted(2, 2, -2, -2);
        // Text after a cell with divider 1 on the same text line moves two points further in: a
        // cell starting at 100 has its text at 102, or at 104 after such a divider.
        if (i > 0 && reg->frame.entries[size_t(i - 1)].def.line == e.def.line &&
            reg->frame.entries[size_t(i - 1)].def.divider == 1)
            cell.setLeft(cell.left() + 2);
        if (f == kRegFieldCleared) {
            const uint8_t state = texts ? texts->cleared : 0;
            // State 1 draws the black tick and state 2 the lighter one; 0 and 3 leave the cell
            // empty.
            if (state == 1 || state == 2)
                drawCheck(cell, state == 2 ? 2 : 1);
            continue;
        }
        RegCellText cellText;
        // The last argument is true for the blank line, which then gets no balance.
        if (isBalanceField(f) || !texts)
            cellText = RegObjFieldToString(reg, f, blank, list, h.element, !stored);
        else {
            cellText.text = texts->text[size_t(i)];
            cellText.color = texts->color[size_t(i)];
            // Alignment is not kept with the texts, as it depends on the field alone.
            cellText.just = RegObjFieldDesc(f).just;
        }
        if (!cellText.text.isEmpty())
            CQ_TextInBox(cell, cellText.just, cellText.text, reg->font, std::nullopt,
                         CQ_colorWithPeloraColor(cellText.color));
    }
}

void drawHeader(RegObj* reg) {
    const RegFieldDictDef* dict = currentDict(reg);
    // Taken from the list so that the header's text lines are as high as those of the rows.
    const int rowHeight = reg->listObj ? reg->listObj->rowHeight : 0;
    const QRectF& hdr = reg->hdrRect;
    fill(hdr, kColorHeader);
    hline(kColorDark, hdr.left(), hdr.bottom() - 1, hdr.right());
    for (int k = 0; k < reg->frame.lines; ++k) {
        const double top = hdr.top() + k * rowHeight;
        // A light upper and a dark lower edge give each header line a raised look; the columns get
        // the same treatment at their sides below.
        hline(kColorLight, hdr.left(), top, hdr.right());
        hline(kColorDark, hdr.left(), top + rowHeight - 1, hdr.right());
    }
    for (int i = 0; i < reg->frame.count; ++i) {
        const RegFrameEntry& e = reg->frame.entries[size_t(i)];
        const QRectF cell = e.rect.translated(hdr.topLeft());
        vline(kColorLight, cell.left(), cell.top(), cell.bottom() - 2);
        vline(kColorDark, cell.right() - 1, cell.top(), cell.bottom());
        // Closes the last column with a light edge, unless the column already ends at the
        // register's right edge.
        if (e.lastOfLine && cell.right() != reg->regRect.right())
            vline(kColorLight, cell.right(), cell.top(), cell.bottom());
        const QRectF box = cell.adjusted(0, 2, 0, 0);
        const int16_t f = slotField(dict, i);
        if (f == kRegFieldCleared) {
            drawCheck(box, 2);
            continue;
        }
        // The title comes from the slot and not from the field, so different dictionaries can head
        // the same field differently.
        const int16_t index = dict && i < kRegMaxEntries ? dict->slots[size_t(i)].hdrIndex : 0;
        const QString title = RegHdrTitle(index);
        if (!title.isEmpty())
            CQ_TextInBox(box, 1, title, reg->font, std::nullopt, QColor(Qt::black));
    }
}

} // namespace

void RegObjFakeStmtChgInfo(store::TFCoreDataAccess* connection, Target& line) {
    // Applies to view 25 with a following line; other lines stay as read.
    if (!connection || line.view != 25 || line.nextTarg == 0)
        return;
    Target next;
    if (!TargetForRecNum(*connection, uint32_t(line.nextTarg), next, true))
        return;
    // Changes the caller's copy in memory and writes nothing back. When the next line cannot be
    // found, the copy keeps its own values.
    line.quantity = next.quantity;
    line.unitPrice = next.unitPrice;
    line.item = next.item;
}

bool RegObjCanDisplayNegativeDebit(const RegObj* reg, BalType amount, int16_t view, int16_t fieldID) {
    // In a reversed view a negative amount belongs in the left column. View 6 is reversed in every
    // register, view 25 only outside an account register.
    const bool reversed = view == 6 || (view == 25 && reg && !reg->fsAccountReg);
    const bool zero = IsZero(amount);
    const bool negative = isNegative(amount);
    switch (fieldID) {
    case kRegFieldAmountLeftA:
    case kRegFieldOpenLeftA:
    case kRegFieldAmountLikeLeftA:
        // In each family left and right are exact opposites, so an amount appears in one of the
        // two columns. The A columns put zero on the right, the B columns on the left. An amount
        // of -25 goes right, or left when the view is reversed.
        return !zero && (!negative || reversed);
    case kRegFieldAmountRightA:
    case kRegFieldOpenRightA:
    case kRegFieldAmountLikeRightA:
        return zero || (negative && !reversed);
    case kRegFieldAmountLeftB:
    case kRegFieldOpenLeftB:
        return !negative || reversed;
    case kRegFieldAmountRightB:
    case kRegFieldOpenRightB:
        return negative && !reversed;
    default:
        return false;
    }
}

RegCellText RegObjFieldToString(RegObj* reg, int16_t fieldID, const Target& line, TxList* list, int32_t item,
                                bool editing) {
    RegCellText out;
    out.just = RegObjFieldDesc(fieldID).just;
    // The colour follows the value shown; fields that do not call this keep the default colour.
    auto redWhen = [&](bool red) { out.color = red ? kColorRed : -2; };
    const bool statementCharge = line.view == 25;
    switch (fieldID) {
    case kRegFieldDate:
        out.text = dateText(line.date);
        break;
    case kRegFieldNumber:
        // A line waiting to be printed has no number yet: a negative one shows the to-print word,
        // any other stays empty, and the owner is not asked.
        if (line.toPrint && line.document.isEmpty()) {
            if (isNegative(line.amount))
                out.text = GetIndNSString(kRegStringGroup, kToPrintWord);
            break;
        }
        out.text = numberText(reg, line);
        break;
    case kRegFieldNumberPlain:
        out.text = numberText(reg, line);
        break;
    case kRegFieldPayee:
    case kRegFieldNamePlain:
        out.text = listName(kNamesListID, line.name);
        break;
    case kRegFieldAmountLeftA:
    case kRegFieldAmountLeftB:
    case kRegFieldAmountLikeLeftA:
        if (RegObjCanDisplayNegativeDebit(reg, line.amount, line.view, fieldID)) {
            out.text = amountText(line.amount, false);
            // A negative amount gets into a left column just in a reversed view, and is then shown
            // in red with its sign.
            redWhen(isNegative(line.amount));
        }
        break;
    case kRegFieldAmountRightB:
    case kRegFieldAmountRightA:
    case kRegFieldAmountLikeRightA:
        if (RegObjCanDisplayNegativeDebit(reg, line.amount, line.view, fieldID))
            out.text = amountText(line.amount, true);
        break;
    case kRegFieldCleared: {
        static const char states[] = " *X ";
        // Maps 0 to a space, 1 to an asterisk, 2 to X and 3 to a space. The mask keeps the index
        // within the four characters.
        out.text = QString(QLatin1Char(states[line.cleared & 3]));
        break;
    }
    case kRegFieldBalance:
    case kRegFieldBalanceNegated: {
        // The running balance belongs to the row's place in the list, so it is missing for the
        // blank line, for an index outside the list and for a list built without balances.
        if (editing || !list || item < 0 || uint32_t(item) >= list->count || !list->hasRunningBal)
            break;
        BalType bal = list->item(uint32_t(item)).amount();
        // Negated before the colour is chosen: a balance of 40 shows as -40 and in red.
        if (fieldID == kRegFieldBalanceNegated)
            bal = BalNegate(bal);
        out.text = amountText(bal, false);
        redWhen(isNegative(bal));
        break;
    }
    case kRegFieldAccount:
        out.text = accountText(reg, line, editing);
        break;
    case kRegFieldMemo:
        out.text = line.memo;
        break;
    case kRegFieldType:
        // The blank line has no type to show until an amount is entered.
        if (editing && IsZero(line.amount))
            break;
        out.text = TEditGetTxTypeString(line.view, line.isDiscount);
        break;
    case kRegFieldDueDate:
        // These views leave the due date empty, whether or not the line is paid.
        if (line.view == 7 || line.view == 14 || line.view == 15)
            break;
        // The paid word replaces the date, except in an account whose special kind is
        // kSpecialNeedsVendor, where paid lines keep their date.
        if (line.paid && !(reg && reg->connection &&
                           TransAccntSpecial(*reg->connection, line.accnt) == kSpecialNeedsVendor))
            out.text = GetIndNSString(kRegStringGroup, kPaidWord);
        else
            out.text = dateText(line.dueDate);
        break;
    case kRegFieldOpenLeftA:
    case kRegFieldOpenLeftB: {
        const BalType open = OpenFTargetBalance(line);
        // The column is chosen by the open balance and not by the line's amount: a line of 100
        // with nothing left open is empty in kRegFieldOpenLeftA.
        if (RegObjCanDisplayNegativeDebit(reg, open, line.view, fieldID)) {
            out.text = amountText(open, false);
            redWhen(isNegative(open));
        }
        break;
    }
    case kRegFieldOpenRightB:
    case kRegFieldOpenRightA: {
        const BalType open = OpenFTargetBalance(line);
        if (RegObjCanDisplayNegativeDebit(reg, open, line.view, fieldID))
            out.text = amountText(open, true);
        break;
    }
    case kRegFieldQuantity:
        if (statementCharge) {
            out.text = Money2NSString(line.quantity, 2052);
            // The test is the reverse of the other amounts: a stored quantity of 3 is red, one of
            // -3 is not.
            redWhen(IsGTZero(line.quantity));
        }
        break;
    case kRegFieldRate:
        if (statementCharge) {
            out.text = Money2NSString(line.unitPrice, kAmtMinTwoDecimals);
            redWhen(isNegative(line.unitPrice));
        }
        break;
    case kRegFieldItem:
        if (statementCharge)
            out.text = listName(kItemsListID, line.item);
        break;
    case kRegFieldClass:
        if (statementCharge)
            out.text = listName(kClassesListID, line.clas);
        break;
    case kRegFieldOwnAccount:
        out.text = listName(kAccntsListID, line.accnt);
        break;
    case kRegFieldBilledDate:
        if (statementCharge)
            out.text = dateText(line.billedDate);
        break;
    case kRegFieldAmountSigned:
        out.text = amountText(line.amount, false);
        redWhen(isNegative(line.amount));
        break;
    default:
        break;
    }
    return out;
}

namespace {

// The list holds its lines' values only: the lines of the visible rows whose texts are not kept yet are
// read in one request, and held while the rows are drawn.
std::vector<store::ObjectPtr> readVisibleLines(RegObj* reg) {
    TxList* list = reg->txList.get();
    store::Context* context = reg->connection ? reg->connection->managedObjectContext() : nullptr;
    if (!list || !context)
        return {};
    ListObj& l = *reg->listObj;
    // Stops at the last stored line, since the blank line has no record. An empty list gives -1
    // and the loop does not run.
    const int32_t bottom = std::min(ListBottomVisibleItem(l), int32_t(list->count) - 1);
    QVariantList wanted;
    for (int32_t i = std::max(ListTopVisibleItem(l), 0); i <= bottom; ++i) {
        const uint32_t recNum = list->item(uint32_t(i)).recNum();
        if (recNum != 0 && !reg->rowTexts.contains(recNum))
            wanted.push_back(qint64(recNum));
    }
    // A single line would cost one read either way, so the request is worth making from two lines
    // up.
    if (wanted.size() < 2)
        return {};
    store::FetchRequest request(QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("recNum IN %@"), {QVariant(wanted)}));
    return context->fetch(request);
}

} // namespace

void RegObjDraw(RegObj* reg, const QRectF& update) {
    if (!reg || !reg->listObj || reg->hidden || !painter() || RegObjDocumentGone(reg))
        return;
    // While the list procedure is running, the retired list may be the one that called it, so
    // freeing waits for a later drawing.
    if (!reg->inTxListProc)
        reg->retiredList.reset();
    if (update.isNull() || update.intersects(reg->hdrRect))
        drawHeader(reg);
    if (update.isNull() || update.intersects(reg->listRect)) {
        // Not used by name, but it must live until ListDraw returns: it keeps the fetched lines in
        // memory while the rows read them one by one.
        const std::vector<store::ObjectPtr> held = readVisibleLines(reg);
        ListDraw(*reg->listObj, update, false);
    }
}

void RegObjDrawTarg(RegObj* reg, uint32_t item) {
    // Does not paint here; it marks the one row as invalid for a later drawing.
    if (reg && reg->listObj)
        ListInvalItemRange(*reg->listObj, int32_t(item), 1);
}

// Receives the list's messages, whose arguments change meaning with the number: a is the drawing
// helper in message 3 and the scroll bar's state in message 9, b is a rectangle in message 5 and
// the kind of selection change in message 7.
FormWord RegObjListProc(RegObj* reg, ListObj* list, int16_t msg, FormWord a, FormWord b, FormWord c) {
    (void)c;
    if (!reg || !list)
        return 0;
    switch (msg) {
    case 0:
        // From here until message 4 the edit objects are not moved; message 8 just notes that they
        // have to be.
        reg->scrolling = true;
        reg->resizeAfterScroll = false;
        break;
    case 3:
        if (a)
            drawRow(reg, *reinterpret_cast<const ListObjDrawHelper*>(a));
        break;
    case 4:
        reg->scrolling = false;
        // The objects follow the row once the press that scrolled ends.
        if (reg->resizeAfterScroll)
            ResizeRegFormObjs(reg);
        reg->resizeAfterScroll = false;
        reg->revealAfterScroll = false;
        break;
    case 5: {
        const auto* rect = reinterpret_cast<const QRectF*>(b);
        if (!rect)
            break;
        int16_t color = kColorWindow;
        // The owner's colour counts when it answers nonzero. After a 0 the window colour is set
        // again, in case the owner wrote to the variable anyway.
        if (!(reg->regProc &&
              reg->regProc(reg, kRegMsgEmptyColor, 0, reinterpret_cast<FormWord>(&color)) != 0))
            color = kColorWindow;
        fill(*rect, color);
        break;
    }
    case 7:
        // A selection change that arrives while a setup is pending is left to that setup.
        if (reg->setupPending)
            break;
        // The split area of the line being left is closed before the selection is scrolled into
        // view, because it adds to the height of its row.
        if (reg->splitsOn)
            RegObjTurnOnSplits(reg, false, false);
        ListMakeSelectionVisible(*list, 3);
        if (b == kListSelectionMoved) {
            // The same line at another index.
            reg->curItem = list->selection;
            // The blank line follows the stored ones: with 12 lines, selection 12 is the blank
            // line and 11 the last stored one.
            reg->atEndTx =
                reg->txList && list->selection >= 0 && uint32_t(list->selection) >= reg->txList->count;
            ResizeRegFormObjs(reg);
        } else {
            // A different line was selected, so its fields need a new setup instead of a mere
            // move.
            RegObjPostSetup(reg);
        }
        break;
    case 8:
        // Moving the objects at every scroll step is put off; message 4 does it once at the end.
        if (reg->scrolling)
            reg->resizeAfterScroll = true;
        else
            ResizeRegFormObjs(reg);
        // An open split area needs its whole row in sight.
        if (reg->splitsOn && !TurningOnSpliits && ListItemIsVisible(*list, reg->curItem) != 2)
            RegObjTurnOnSplits(reg, false, false);
        break;
    case 9:
        // The bar came or went: the columns take the new width, the row's fields and the header follow.
        RegObjCalcFrameRegions(reg, a != 0);
        // Comes after the frame is calculated, because the objects take their places from the new
        // cells.
        ResizeRegFormObjs(reg);
        RegObjInval(reg);
        break;
    default:
        break;
    }
    return 0;
}
