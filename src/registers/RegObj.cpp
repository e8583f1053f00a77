/*
 * Keeps a register's grid in step with a list of transactions: it lays out the header and rows,
 * builds the transaction list and updates the grid as that list changes. RegObjCreate makes the
 * list control first, then picks a frame, then the editors, and last calls RegObjReset to fill the
 * rows. Later changes come in through RegObjTxListProc, which corrects the first future line,
 * drops cached row texts, tells the grid and reports the ending balance to the owner through
 * regProc. Geometry runs from regRect through calcRegions to the cells in RegObjCalcFrameRegions.
 * RegObjDestroy must run while the register is whole, because the callbacks hold a raw pointer to
 * it.
 */
#include "registers/RegObj.h"

#include "core/base/AppServices.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Memory.h"
#include "core/base/UserDefaults.h"
#include "forms/FormMgr.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "registers/RegEdit.h"
#include "store/Context.h"
#include "store/Store.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListSort.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The list styles of a register created visible and hidden.
constexpr uint32_t kRegListStyleVisible = 450;
// Differs from the visible style in a single bit: 450 - 386 = 64.
constexpr uint32_t kRegListStyleHidden = 386;

// Height of one text line, not of a whole transaction; callers multiply it by the frame's line
// count. It is 0 until the list exists.
int rowHeightOf(const RegObj& reg) {
    return reg.listObj ? reg.listObj->rowHeight : 0;
}

// The header is as high as one transaction and the list gets the rest, rounded down so that no row
// is cut. With a row height of 16, two lines and a register 300 high, the unit is 32: the header
// takes 32, and of the remaining 268 the list takes 8 * 32 = 256. A unit of 0 skips the rounding,
// which would otherwise divide by zero.
void calcRegions(RegObj& reg) {
    const double unit = double(rowHeightOf(reg)) * std::max<int>(reg.frame.lines, 1);
    reg.hdrRect = QRectF(reg.regRect.left(), reg.regRect.top(), reg.regRect.width(), unit);
    double height = reg.regRect.height() - unit;
    if (unit > 0)
        height = std::floor(std::max(0.0, height) / unit) * unit;
    reg.listRect =
        QRectF(reg.regRect.left(), reg.hdrRect.bottom(), reg.regRect.width(), std::max(0.0, height));
}

// Whole points: the top-left truncated, the size added and truncated again.
QRectF wholePoints(const QRectF& r) {
    // The size is added to the truncated edge, not the original one: top 10.6 with height 20.7
    // gives 10 and trunc(30.7) = 30, where the exact bottom of 31.3 would have given 31.
    const double top = std::trunc(r.top()), left = std::trunc(r.left());
    const double bottom = std::trunc(top + r.height()), right = std::trunc(left + r.width());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// An unregistered ID leaves the present frame and frameID as they were. RegObjCreate relies on
// this: a frameID still at kRegNoFrame afterwards means that creation failed.
void switchFrame(RegObj& reg, uint32_t frameID) {
    if (frameID == reg.frameID)
        return;
    const RegFrame* registered = RegFrameForID(frameID);
    if (!registered)
        return;
    // Must be read before the frame is overwritten, since the comparison below decides whether the
    // regions are laid out again.
    const int16_t oldLines = reg.frame.lines;
    reg.frameID = frameID;
    reg.frame = *registered;
    if (reg.listObj) {
        // The regions depend on the frame only through its line count, so a frame with as many
        // lines keeps them. The null test forces the first layout.
        if (oldLines != reg.frame.lines || reg.listRect.isNull()) {
            calcRegions(reg);
            ListSize(*reg.listObj, reg.listRect);
        }
        // Item heights are counted in text lines. With splits on, the selected row gets 8 more: a
        // two-line frame makes it 10 lines high.
        ListSetItemHeight(*reg.listObj, reg.frame.lines);
        if (reg.splitsOn)
            ListSetSelectedItemHeight(*reg.listObj, int16_t(reg.frame.lines + 8));
    }
    // The cached texts were made for the old frame's cells, so they go before anything is drawn
    // with the new one.
    RegObjDropRowTexts(&reg);
    RegObjCalcFrameRegions(&reg);
    if (reg.listObj)
        ListMakeSelectionVisible(*reg.listObj, 3);
}

QString companyUUID(store::TFCoreDataAccess* connection) {
    return connection ? DBReadString(*connection, cCompanySettingsTableID, cCompanyUUIDKey) : QString();
}

// The stored sort key; the default for none, 0 or a key no list order knows.
uint8_t storedSortKey(const RegObj& reg) {
    // A missing value is an invalid QVariant, for which toInt clears ok, so it takes the same way
    // out as a value that is no number. Accepted keys are 1 to 29 without 17 and 27, which also
    // makes the narrowing to uint8_t lossless.
    const QVariant value = UserDefaults::standardUserDefaults().objectForKey(
        RegSortDefaultsKey(companyUUID(reg.connection), reg.accnt));
    bool ok = false;
    const int key = value.toInt(&ok);
    if (!ok || key <= 0 || key > 29 || key == 17 || key == 27)
        return kRegDefaultSort;
    return uint8_t(key);
}

} // namespace

// Paired with the destructor, so a register that RegObjCreate gives up on halfway is also taken
// off the live tracking.
RegObj::RegObj() {
    RegObjTrackLive(this, true);
}
RegObj::~RegObj() {
    RegObjTrackLive(this, false);
}

// Company "AB" and account 12 give "TFRegSortForAccountAB12". Changing the text would leave the
// sort orders users have already stored unread.
QString RegSortDefaultsKey(const QString& companyUUID, int16_t accnt) {
    return QStringLiteral("TFRegSortForAccount%1%2").arg(companyUUID).arg(accnt);
}

// Returns null when the frame is unknown or an edit buffer can't be made. A failing RegObjReset
// does not count: the register is still returned, without a transaction list.
std::unique_ptr<RegObj> RegObjCreate(RegObjCreateArgs args) {
    auto reg = std::make_unique<RegObj>();
    // The callbacks below capture this raw pointer. It stays valid when the unique_ptr is
    // returned, because moving the pointer does not move the object.
    RegObj* self = reg.get();
    reg->hidden = !(args.options & kRegOptVisible);
    reg->font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    reg->tomorrow = DateAdd(GetSystemDate(), 1);
    reg->window = args.window;
    reg->foReg = args.foReg;
    reg->accnt = args.accnt;
    reg->tCrit = std::make_unique<TCritType>(args.crit ? *args.crit : TCritType());
    reg->regProc = std::move(args.regProc);
    reg->fsAccountReg = args.fsAccountReg;
    reg->fsCustReg = args.fsCustReg;
    reg->connection = args.connection;
    // Without a connection from the caller the register reads the current document. Only then is
    // its store remembered, so that RegObjDocumentGone can notice it closing.
    if (!reg->connection) {
        if (TransDocument* doc = CurrentTransDocument(); doc && doc->managedObjectContext()) {
            reg->connection = &doc->connection();
            reg->readsDocument = true;
            reg->documentStore = doc->managedObjectContext()->storePtr();
        }
    }
    reg->regRect = wholePoints(args.rect);

    ListObjCreate lc;
    lc.window = args.window;
    // A provisional size: the real list area needs the row height, which is known only once the
    // list exists. The count likewise stays 0 until RegObjReset.
    lc.listRect = reg->regRect;
    lc.totalItems = 0;
    lc.formObj = args.foReg;
    lc.style = reg->hidden ? kRegListStyleHidden : kRegListStyleVisible;
    lc.lineType = 1;
    lc.proc = [self](ListObj* list, int16_t msg, FormWord a, FormWord b, FormWord c) {
        return RegObjListProc(self, list, msg, a, b, c);
    };
    lc.font = reg->font;
    lc.view = args.view;
    lc.largeScrollBars = true;
    lc.scrollBar = std::move(args.scrollBar);
    reg->listObj = std::make_unique<ListObj>(lc);

    // Has to follow the creation of the list, because calcRegions takes its row height from there.
    switchFrame(*reg, args.frameID);
    if (reg->frameID == kRegNoFrame)
        return nullptr;
    ListSize(*reg->listObj, reg->listRect);
    RegObjCalcFrameRegions(self);

    // The edit objects over the selected row answer through the register.
    reg->formMgr =
        FormMgrCreate(nullptr, reg->helpID, args.window, nullptr, FormDataRef(), 0, false,
                      [](FormMgr* fm, int16_t msg, FormObj* object, int16_t id, FormWord a, FormWord b,
                         FormWord c) { return RegObjFMProc(fm, msg, object, id, a, b, c); });
    // Gives the callback above, which captures nothing, a way back to this register.
    FormMgrSetRefCon(reg->formMgr.get(), self);
    reg->newTEdit = NewTEditType();
    reg->curTEdit = NewTEditType();
    if (!reg->newTEdit || !reg->curTEdit)
        return nullptr;

    // The owner hears of the register only now, when the list, form manager and edit buffers
    // exist. Its answer about the blank line must come before RegObjReset, which adds endTxLines
    // to the row count.
    if (reg->regProc) {
        reg->regProc(self, kRegMsgCreated, 0, 0);
        if (reg->regProc(self, kRegMsgWantsBlankLine, 0, 0) != 0)
            reg->endTxLines = 1;
    }
    if (reg->endTxLines == 1)
        RegObjInitNewTrans(self);
    RegObjReset(self);
    return reg;
}

// Releases the parts but not the RegObj itself, which still belongs to whoever holds the pointer.
void RegObjDestroy(RegObj* reg) {
    if (!reg)
        return;
    // A queued line set-up must run while the register is still whole.
    TFAction::processAllPending();
    // The form manager goes first, since its editors lie over the list's selected row, and the
    // list control goes before the transactions it shows.
    reg->formMgr.reset();
    reg->objsReady = false;
    reg->listObj.reset();
    reg->txList.reset();
    reg->retiredList.reset();
    reg->rowTexts.clear();
}

// Answers true only for a register that took its store from the document; one with a connection
// from its caller is never reported gone. The lock keeps the store alive while isOpen is asked.
bool RegObjDocumentGone(const RegObj* reg) {
    if (!reg || !reg->readsDocument)
        return false;
    const std::shared_ptr<store::Store> st = reg->documentStore.lock();
    return !st || !st->isOpen();
}

void RegObjCalcFrameRegions(RegObj* reg) {
    if (!reg || !reg->listObj)
        return;
    RegObjCalcFrameRegions(reg, reg->listObj->sbVisible);
}

namespace {

// The date column of the register's frames.
constexpr int16_t kRegDateColumn = 2;

// A date cell is at least as wide as a date with a four-digit year in the register's font, on every row
// whatever the line's fields. The cells of the other line that start where it starts and have its width
// widen with it, so the lines stay aligned.
std::array<int16_t, kRegMaxEntries> minimumCellWidths(const RegObj& reg) {
    // Entries left at 0 were given no minimum here.
    std::array<int16_t, kRegMaxEntries> widths{};
    // The editors of the selected row may use the application's font, not the register's.
    const QString sample = QStringLiteral("12/28/2026");
    // The wider of the two fonts counts, plus 12 points of room: samples of 70 and 74 points give
    // a minimum of 86.
    const int date = std::max(QFontMetrics(reg.font).horizontalAdvance(sample),
                              QFontMetrics(QGuiApplication::font()).horizontalAdvance(sample)) +
                     12;
    const RegFrame& frame = reg.frame;
    const int count = std::min<int>(frame.count, kRegMaxEntries);
    std::array<int, kRegMaxEntries> left{};
    // One running position for each of the two lines. The clamp keeps an unexpected line number
    // inside the array.
    std::array<int, 2> x{};
    for (int i = 0; i < count; ++i) {
        const RegFrameEntryDef& def = frame.entries[size_t(i)].def;
        int& at = x[size_t(std::clamp<int>(def.line, 0, 1))];
        left[size_t(i)] = at;
        at += def.width;
    }
    for (int i = 0; i < count; ++i) {
        const RegFrameEntryDef& def = frame.entries[size_t(i)].def;
        // A date cell that is already wide enough leaves its neighbours alone too.
        if (def.column != kRegDateColumn || date <= def.width)
            continue;
        for (int j = 0; j < count; ++j) {
            const RegFrameEntryDef& other = frame.entries[size_t(j)].def;
            // With a minimum of 86, a date cell at 0 that is 60 wide takes a cell at 0 and 60 wide
            // on the other line along to 86, while one at 0 and 140 wide keeps its width.
            if (j == i || (left[size_t(j)] == left[size_t(i)] && other.width == def.width))
                widths[size_t(j)] = int16_t(date);
        }
    }
    return widths;
}

} // namespace

void RegObjCalcFrameRegions(RegObj* reg, bool scrollBarShown) {
    if (!reg || !reg->listObj)
        return;
    // The rows' width beside the scroll bar. The list tells of the bar before it marks it shown, so the
    // caller says whether it is.
    const ListObj& list = *reg->listObj;
    double width = reg->listRect.width();
    // The rows reach one point under the bar: a list 500 wide with a bar of 15 leaves 486.
    if (scrollBarShown && list.hVScroll)
        width -= list.hVScroll->scrollerWidth() - 1;
    const std::array<int16_t, kRegMaxEntries> minimum = minimumCellWidths(*reg);
    const RegFrameMetrics m = RegCalcFrameGeometry(reg->frame, int(width), rowHeightOf(*reg), minimum);
    reg->fieldCount = m.fieldCount;
    reg->fixedWidth = m.fixedWidth;
    reg->stretches = m.stretches;
    // Sent after the new measures are stored, so an owner that reads them in its handler gets the
    // current ones.
    if (reg->regProc)
        reg->regProc(reg, kRegMsgGeometry, 0, 0);
}

void RegObjPosition(RegObj* reg, const QRectF& rect) {
    if (!reg || !reg->listObj)
        return;
    // Both values describe the old layout and must be taken before ListSize changes it.
    const bool wasVisible = ListIsSelectionVisible(*reg->listObj);
    const double oldHeight = reg->listRect.height();
    // Invalidates the old regRect, so it must precede the assignment of the new one; otherwise the
    // area the register moves away from would not be marked for redraw.
    RegObjInval(reg);
    reg->regRect = wholePoints(rect);
    calcRegions(*reg);
    ListSize(*reg->listObj, reg->listRect);
    RegObjCalcFrameRegions(reg);
    // Only a shrinking list can push a visible selection off the bottom. A selection the user had
    // scrolled away from is not brought back.
    if (wasVisible && reg->listRect.height() < oldHeight)
        ListMakeSelectionVisible(*reg->listObj, 3);
    // The list placed the row's editors before the cells took the new width: they follow the cells now.
    ResizeRegFormObjs(reg);
}

void RegObjSetFrame(RegObj* reg, uint32_t frameID) {
    if (!reg) {
        TF_ERROR(kRegErrInternal, 0, 1);
        return;
    }
    // The field dictionary may differ by frame, so the owner is asked again, unless the register
    // has none.
    if (reg->fieldDictID != kRegNoFieldDict && reg->regProc)
        reg->fieldDictID = int32_t(reg->regProc(reg, kRegMsgFieldDict, 0, 0));
    // Compared before switchFrame, which overwrites frameID. The focused field is also noted now,
    // before its editor can go; 0 stands for none.
    const bool rebuild = reg->objsReady && frameID != reg->frameID;
    const int16_t current = rebuild ? RegObjGetCurFieldID(reg) : int16_t(0);
    switchFrame(*reg, frameID);
    // The selected row's editors follow the new frame: a cell the frame no longer has keeps no editor on
    // the screen, and the others move to their new places. The keyboard stays in its field when the frame
    // still has it.
    if (rebuild) {
        SetUpRegFormObjs(reg);
        if (current != 0 && reg->formMgr && FormMgrGetObj(reg->formMgr.get(), current))
            FormMgrSelectObj(reg->formMgr.get(), current, 0, kFocusTypeMove);
    }
    RegObjInval(reg);
}

// The minimum width of date cells is measured in this font, so the cells are laid out again before
// the redraw.
void RegObjSetFont(RegObj* reg, const QFont& font) {
    if (!reg)
        return;
    reg->font = font;
    RegObjCalcFrameRegions(reg);
    RegObjInval(reg);
}

void RegObjSetColor(RegObj* reg, int16_t colorID) {
    if (!reg)
        return;
    reg->regColor = colorID;
    RegObjInval(reg);
}

// Trims a proposed change of height so that the register's height plus the change is a multiple of
// the unit. With a unit of 32 and a register 300 high, a proposed 50 gives 350 % 32 = 30 and so
// 20, for a total of 320. A proposed -50 becomes -76, for 224.
QSizeF RegObjGetGridSize(const RegObj* reg, QSizeF proposed) {
    if (!reg || !reg->listObj)
        return proposed;
    int unit = ListItemHeight(*reg->listObj, 0) * reg->listObj->rowHeight;
    if (unit <= 0)
        unit = reg->listObj->rowHeight * std::max<int>(reg->frame.lines, 1);
    // One-line frames step by two rows at a time.
    if (reg->frame.lines == 1)
        unit *= 2;
    if (unit <= 0)
        return proposed;
    const int h = int(proposed.height());
    const int regHeight = int(reg->regRect.height());
    return QSizeF(proposed.width(), h - (regHeight + h) % unit);
}

// A column that the frame lacks gives an empty rectangle, and of several entries with the same
// column the first one wins.
QRectF RegObjGetFieldRect(const RegObj* reg, int16_t column) {
    if (!reg)
        return {};
    for (uint16_t i = 0; i < reg->frame.count; ++i)
        if (reg->frame.entries[i].def.column == column)
            return reg->frame.entries[i].rect;
    return {};
}

void RegObjSetHelpID(RegObj* reg, int16_t helpID) {
    if (reg)
        reg->helpID = helpID;
}

// Hands the owner the two addresses to fill in. Without an owner both sizes keep what the caller
// put there.
void RegObjGetMinMaxInfo(RegObj* reg, QSizeF* min, QSizeF* max) {
    if (reg && reg->regProc)
        reg->regProc(reg, kRegMsgMinMax, reinterpret_cast<FormWord>(min), reinterpret_cast<FormWord>(max));
}

void RegObjWindowKeynessChanged(RegObj* reg) {
    if (reg && reg->listObj)
        ListWindowKeynessChanged(*reg->listObj);
}

// Places the split table and its three buttons in the part of the row below the last cell. For an
// area from (0, 40) to (600, 200) the table runs from (18, 58) to (517, 182), and the buttons
// start at x = 600 - 9 - 65 = 526, which leaves 9 points between them.
RegSplitRects RegObjSplitRects(const QRectF& row, const QRectF& lastCell) {
    RegSplitRects r;
    r.area = wholePoints(QRectF(QPointF(row.left(), lastCell.bottom()), QPointF(row.right(), row.bottom())));
    r.table = r.area.adjusted(18, 18, -83, -18);
    const double right = r.area.right() - 9;
    // The buttons are stacked 29 points apart and 20 high, so together they take 2 * 29 + 20 = 78,
    // centred on the table. A table 124 high starts them 23 points down; one lower than 78 makes
    // the offset negative, and they begin above its top.
    const double top = r.table.top() + std::trunc((r.table.height() - 78) / 2);
    r.close = QRectF(right - 65, top, 65, 20);
    r.clear = r.close.translated(0, 29);
    r.recalc = r.close.translated(0, 58);
    return r;
}

void RegObjShow(RegObj* reg) {
    if (!reg || !reg->hidden)
        return;
    reg->hidden = false;
    if (!reg->listObj)
        return;
    ListShow(*reg->listObj);
    // The control may have been shown before the grid was told; the scroll bar the rows already make
    // room for must show with it.
    if (reg->listObj->sbVisible && reg->listObj->hVScroll)
        reg->listObj->hVScroll->setVisible(true);
}

void RegObjHide(RegObj* reg) {
    if (!reg || reg->hidden)
        return;
    reg->hidden = true;
    if (reg->listObj)
        ListHide(*reg->listObj);
}

void RegObjInval(RegObj* reg) {
    if (!reg) {
        TF_ERROR(kRegErrInternal, 0, 1);
        return;
    }
    if (reg->listObj) {
        if (reg->listObj->view)
            reg->listObj->view->setNeedsDisplay(reg->regRect);
        ListInval(*reg->listObj);
    }
}

int32_t RegObjGetCurTarg(const RegObj* reg) {
    return reg && reg->listObj ? reg->listObj->selection : -1;
}

// Reads the last line of the transaction list, in which the blank entry line is not counted. An
// empty or absent list gives a default value.
BalType RegObjGetEndingBal(const RegObj* reg) {
    if (!reg || !reg->txList || reg->txList->count == 0)
        return DollarType();
    return reg->txList->item(reg->txList->count - 1).amount();
}

int32_t RegObjFirstFutureItem(const RegObj* reg) {
    return reg ? reg->firstFutureItem : kRegNoFutureItem;
}

// Returns true when no new list was built and false on success. The old list is gone by the time
// the owner hears kRegMsgWillRebuild, so its handler finds txList null.
bool RegObjReset(RegObj* reg) {
    if (!reg || RegObjDocumentGone(reg))
        return true;
    // A list that is telling us something is still in use up the stack: it is let go later.
    if (reg->inTxListProc)
        reg->retiredList = std::move(reg->txList);
    else {
        reg->retiredList.reset();
        reg->txList.reset();
    }
    RegObjDropRowTexts(reg);
    if (reg->regProc)
        reg->regProc(reg, kRegMsgWillRebuild, 0, 0);
    // The criteria must hold the sort key before CreateTxList receives them.
    reg->tCrit->sortBy = storedSortKey(*reg);
    if (!reg->connection)
        return true;
    reg->undepositedAccnt = SpecialAccntExists(*reg->connection, kSpecialUndepositedFunds);
    RegObj* self = reg;
    TxListProc notify = [self](TxList& list, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        return RegObjTxListProc(self, list, message, notice);
    };
    // The list keeps the lines' values, not their store objects: a row reads its line when it is shown.
    reg->txList = CreateTxList(*reg->connection, *reg->tCrit, std::move(notify), {}, {}, reg, 0,
                               kTxListValuesOnly, reg->window, {});
    if (!reg->txList)
        return true;
    reg->firstFutureItem = kRegNoFutureItem;
    // Looked up only in the default order; a search by date means nothing in a list sorted another
    // way.
    if (reg->tCrit->sortBy == kRegDefaultSort) {
        const int32_t at = FindDateInRegTxList(*reg->txList, reg->tomorrow);
        reg->firstFutureItem = at < 0 ? kRegNoFutureItem : at;
    }
    const BalType ending = RegObjGetEndingBal(reg);
    // Points to a local value, so the owner must copy it before returning.
    if (reg->regProc)
        reg->regProc(reg, kRegMsgEndingBal, reinterpret_cast<FormWord>(&ending), 0);
    // The blank line counts as a row of the grid though not of the transaction list: 40
    // transactions and one blank line make 41.
    if (reg->listObj)
        ListSetTotalItems(*reg->listObj, reg->endTxLines + int32_t(reg->txList->count));
    return false;
}

// Record number 0 stands for every row, any other for that one alone.
void RegObjDropRowTexts(RegObj* reg, uint32_t recNum) {
    if (!reg)
        return;
    if (recNum == 0)
        reg->rowTexts.clear();
    else
        reg->rowTexts.erase(recNum);
}

namespace {

bool onOrAfterTomorrow(const RegObj& reg, const Target* line) {
    return line && DateCompare(line->date, reg.tomorrow) >= 0;
}

void futureAfterDelete(RegObj& reg, int32_t n, int32_t newCount) {
    if (reg.firstFutureItem == kRegNoFutureItem)
        return;
    if (n < reg.firstFutureItem)
        --reg.firstFutureItem;
    else if (n == reg.firstFutureItem && n >= newCount)
        reg.firstFutureItem = kRegNoFutureItem;
}

// With the first future line at 5, a line added at 3 moves it to 6, as does a present or past line
// added at 5; a future line added at 5 becomes the first itself. Where there was none, only a
// future line added at the very end starts one.
void futureAfterAdd(RegObj& reg, int32_t n, int32_t newCount, bool future) {
    if (reg.firstFutureItem != kRegNoFutureItem) {
        if (n < reg.firstFutureItem)
            ++reg.firstFutureItem;
        else if (n == reg.firstFutureItem && !future)
            ++reg.firstFutureItem;
    } else if (future && n == newCount - 1) {
        reg.firstFutureItem = n;
    }
}

} // namespace

// Notices from any list but the current one are ignored. That covers a retired list, and also a
// new one still being built, since txList is assigned only after CreateTxList returns.
int32_t RegObjTxListProc(RegObj* reg, TxList& list, int16_t message, const TxUpdate* notice) {
    if (!reg || &list != reg->txList.get())
        return 0;
    // Changes of other users are taken up whatever the selected row holds: only its edit buffer is kept.
    const int32_t count = int32_t(list.count);
    // Clears the flag on every way out of the block, so that a later reset does not take the list
    // for one in use.
    struct InProc {
        RegObj& r;
        explicit InProc(RegObj& reg) : r(reg) { r.inTxListProc = true; }
        ~InProc() { r.inTxListProc = false; }
    };
    switch (message) {
    // Returns early because RegObjReset has already set the row count and reported the ending
    // balance, and list is no longer the register's list.
    case kTxListMsgRegen: {
        InProc guard(*reg);
        RegObjReset(reg);
        RegObjInval(reg);
        return 0;
    }
    case kTxListMsgAdd: {
        if (!notice)
            return 0;
        const int32_t n = notice->newIndex;
        // The future line and cached texts are put right before the grid is told, so a row it asks
        // for meanwhile is not served from old values.
        futureAfterAdd(*reg, n, count, onOrAfterTomorrow(*reg, notice->newTarg));
        RegObjDropRowTexts(reg, uint32_t(notice->targRecNum));
        if (reg->listObj)
            ListObjItemAdded(*reg->listObj, n, 1, false);
        break;
    }
    case kTxListMsgRemove: {
        if (!notice)
            return 0;
        futureAfterDelete(*reg, notice->oldIndex, count);
        RegObjDropRowTexts(reg, uint32_t(notice->targRecNum));
        if (reg->listObj)
            ListObjItemDeleted(*reg->listObj, notice->oldIndex, 1);
        break;
    }
    case kTxListMsgUpdate: {
        if (!notice)
            return 0;
        const int32_t n = notice->oldIndex, m = notice->newIndex;
        // A new date can carry a line across tomorrow without changing its position, so equal
        // indexes alone don't prove the future line still holds.
        const bool dateChanged = notice->oldTarg && notice->newTarg &&
                                 DateCompare(notice->oldTarg->date, notice->newTarg->date) != 0;
        if (n != m || dateChanged) {
            // A move is treated as a removal followed by an addition, with one line fewer in
            // between. In a list of 10 whose only future line, 9, is redated to today and moves to
            // 2, the removal sees 9 >= 9 and clears the mark, and the addition leaves it cleared.
            futureAfterDelete(*reg, n, count - 1);
            futureAfterAdd(*reg, m, count, onOrAfterTomorrow(*reg, notice->newTarg));
        }
        reg->curTargNum = 0;
        RegObjDropRowTexts(reg, uint32_t(notice->targRecNum));
        if (reg->listObj) {
            // Tells the grid whether the changed line is the selected one and kept its place.
            const bool stayedSelected = n == m && reg->listObj->selection == n;
            ListObjItemChanged(*reg->listObj, n, m, stayedSelected);
        }
        break;
    }
    default:
        return 0;
    }
    if (reg->listObj)
        ListInval(*reg->listObj);
    // Additions, removals and updates all end here, since each can change the last line.
    const BalType ending = RegObjGetEndingBal(reg);
    if (reg->regProc)
        reg->regProc(reg, kRegMsgEndingBal, reinterpret_cast<FormWord>(&ending), 0);
    return 0;
}

void RegObjNotify(RegObj* reg, uint16_t notice, long dat1, long dat2) {
    (void)dat2;
    if (!reg || RegObjDocumentGone(reg))
        return;
    switch (notice) {
    case 11: // a list entry changed: names and accounts shown may have changed
        (void)dat1;
        [[fallthrough]];
    case 19: // a list entry was deleted
    case 23: // entries were merged
        // A name or account can appear in any number of rows and the notice is not traced to
        // records, so the whole cache goes.
        RegObjDropRowTexts(reg);
        if (reg->listObj)
            ListInval(*reg->listObj);
        break;
    default:
        break;
    }
}

void RegObjPrefsChanged(RegObj* reg, bool force, bool classesOrCustomersChanged, bool accountNumbersChanged) {
    if (!reg)
        return;
    // Cached texts are dropped whatever the flags say, while a redraw is asked for only when a
    // flag calls for it.
    RegObjDropRowTexts(reg);
    if ((force || classesOrCustomersChanged) && reg->regProc) {
        // The owner answers the frame for the new preferences through its frame choice.
        RegObjInval(reg);
    }
    if (force || accountNumbersChanged)
        RegObjInval(reg);
}
