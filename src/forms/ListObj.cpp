/*
 * Runs a scrolling list whose owner supplies the content: the list keeps the selection, the top
 * row and the scroll bar, and calls the owner's proc through send() to erase, draw and report
 * changes. Positions are counted in rows, and an item takes itemHeight rows, or selectionHeight
 * when it is selected; the row and item conversions hold that rule and the drawing, hit testing
 * and scrolling rest on them. Changes of selection end in setListSelection or listNoSelection, and
 * scrolling goes through ListScrollRows, which limits the top row. When a table view is present,
 * it takes over drawing and hit testing.
 */
#include "forms/ListObj.h"

#include "forms/FormObj.h"
#include "forms/GCursor.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawingObjects.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Integer division makes this 33 ms, about thirty passes a second.
constexpr int kTrackPeriodMs = 1000 / 30;
constexpr uint16_t kKeySpace = 32;
constexpr uint16_t kKeyGoFirst = 515;
constexpr uint16_t kKeyGoLast = 516;
constexpr uint16_t kKeyScrollUp = 521;
constexpr uint16_t kKeyScrollDown = 528;
constexpr uint16_t kKeyUp = 0xF700;
constexpr uint16_t kKeyDown = 0xF701;
constexpr uint16_t kKeyHome = 0xF729;
constexpr uint16_t kKeyEnd = 0xF72B;
constexpr uint16_t kKeyPageUp = 0xF72C;
constexpr uint16_t kKeyPageDown = 0xF72D;
constexpr int16_t kNotifyRowText = 23;

// Carries an address through a message word. What it points to is a local or the tracking state,
// so the proc may use it only during the call.
FormWord ptr(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

void redisplay(ListObj& l, const QRectF& rect = QRectF()) {
    if (l.view)
        l.view->setNeedsDisplay(rect);
}

bool viewVisible(const ListObj& l) {
    return l.view && !l.view->isHidden();
}

// Sets the selection index; a new index in mode 0 only when it changes, the other modes always.
void setListSelection(ListObj& l, int32_t item, int16_t mode) {
    // Keeps the whole selected run inside the list, so selectedItemCount must be set before the
    // call. With 10 items and a run of 3, item 9 becomes 7; with no items and a count of 1 the
    // result is -1.
    item = std::min(item, l.totalItems - l.selectedItemCount);
    if (mode == kListSelectionMade && item == l.selection)
        return;
    // Stored before the table and the proc are told, so a proc that reads the selection sees the
    // new one.
    l.selection = item;
    if (l.tableView)
        l.tableView->selectRow(item);
    l.send(kListSelectionChanged, item, mode);
}

void listNoSelection(ListObj& l) {
    // An empty list may always lose its selection; dontAllowNoSelection counts only while there
    // are items. Nothing is redrawn here, so callers that show the selection invalidate the old
    // item themselves.
    if ((l.totalItems > 0 && l.dontAllowNoSelection) || l.selection == -1)
        return;
    l.selection = -1;
    if (l.tableView)
        l.tableView->selectRow(-1);
    l.send(kListSelectionChanged, -1, kListSelectionMade);
}

ListTableFactory& tableFactory() {
    // Created at first use, so a factory can be installed during static initialisation in any
    // order.
    static ListTableFactory factory;
    return factory;
}

void selectItem(ListObj& l, int32_t item, int32_t count, bool scroll) {
    if (l.totalItems == 0)
        return;
    l.send(kListWillChange);
    item = std::clamp(item, 0, l.totalItems);
    // Asking for a scroll goes on even when nothing changes, because the selection may have been
    // scrolled out of view.
    if (item == l.selection && count == l.selectedItemCount && !scroll)
        return;
    if (l.hiliteSelection) {
        // The old run is invalidated before the count and index change, since -1 stands for the
        // current selection; the second call then covers the new run.
        ListInvalItemRange(l, -1, l.selectedItemCount);
        l.selectedItemCount = count;
        setListSelection(l, item, kListSelectionMade);
        ListInvalItemRange(l, -1, l.selectedItemCount);
    } else {
        setListSelection(l, item, kListSelectionMade);
    }
    if (scroll)
        ListMakeSelectionVisible(l, 3);
}

void scrollList(ListObj& l, int32_t items) {
    if (l.hVScroll && items != 0)
        ListScrollRows(l, items * l.itemHeight);
}

int32_t pageItems(const ListObj& l) {
    // Whole items only: 20 visible rows with items of 3 rows make a page of 6. The lower limit of
    // 1 avoids a division by zero.
    return ListGetVisibleRows(l) / std::max<int32_t>(1, l.itemHeight);
}

void scrollToItem(ListObj& l, int32_t item) {
    ListScrollRows(l, ListItemToRow(l, item, true) - ListItemToRow(l, ListTopVisibleItem(l), true));
}

void scrollItemToCenter(ListObj& l, int32_t item) {
    if (item < 0)
        return;
    // The difference between the item's first row and the middle row. With rows 0 to 9 in view the
    // middle is 4, so an item at row 20 scrolls by 16 and ends 4 rows below the top.
    ListScrollRows(l, ListItemToRow(l, item) - (l.currentTopRow + ListBottomVisibleRow(l)) / 2);
}

void scrollItemToBottom(ListObj& l, int32_t item) {
    // Brings the item's last row onto the bottom row. An item of 2 rows at row 20, with bottom row
    // 9, scrolls by 2 + 20 - 9 - 1 = 12, which puts rows 12 to 21 in view.
    ListScrollRows(l, ListItemHeight(l, item) + ListItemToRow(l, item) - ListBottomVisibleRow(l) - 1);
}

// Centres the selection when it is not fully in view.
void centreSelectionIfHidden(ListObj& l) {
    if (l.selection != -1 && ListItemIsVisible(l, -1) != 2)
        scrollItemToCenter(l, l.selection);
}

void clearSelectionWhileTracking(ListObj& l) {
    if (l.selection == -1 || l.dontAllowNoSelection)
        return;
    // Kept because listNoSelection overwrites the index that still has to be redrawn.
    const int32_t old = l.selection;
    listNoSelection(l);
    if (l.hiliteSelection)
        ListInvalItemRange(l, old, 1);
}

// The message tells the proc whether this is the first report of the press, and a nonzero answer
// asks for the item to be redrawn. Recording lastItem keeps trackPass from reporting the same item
// on every timer tick.
void report(ListObj& l, int32_t item) {
    if (l.send(kListTrackItem, item, l.tracking.first ? 1 : 0) != 0)
        ListInvalItemRange(l, item, 1);
    l.tracking.first = false;
    l.tracking.lastItem = item;
}

// One pass of the tracking loop at the current point.
void trackPass(ListObj& l) {
    ListObj::Tracking& t = l.tracking;
    const QPointF& p = t.point;
    if (p.y() < l.listRect.top() || p.y() >= l.listRect.bottom()) {
        // A press that has not yet been within the list's sides does not scroll it.
        if (t.trackOnly || !t.inside)
            return;
        const bool above = p.y() < l.listRect.top();
        clearSelectionWhileTracking(l);
        // One item for each pass, so holding the mouse still outside the list keeps scrolling at
        // the timer's pace. Each such pass also reports the item at that edge.
        scrollList(l, above ? -1 : 1);
        report(l, above ? ListTopVisibleItem(l) : ListBottomVisibleItem(l));
        return;
    }
    if (p.x() >= l.listRect.left() && p.x() < l.listRect.right())
        t.inside = true;
    const int32_t item = ListPointToItem(l, p);
    if (item != -1) {
        // With trackOnly the point is followed but the selection, the scrolling and the reports
        // are left alone.
        if (t.trackOnly)
            return;
        const int32_t old = l.selection;
        if (item >= l.totalItems) {
            listNoSelection(l);
        } else {
            // A click or drag always shrinks a longer run to one item, and does so before
            // setListSelection uses the count as its limit.
            l.selectedItemCount = 1;
            setListSelection(l, item, kListSelectionMade);
        }
        // Both the item left and the item entered need drawing, as the highlight moves between
        // them.
        if (l.hiliteSelection && item != old) {
            ListInvalItemRange(l, old, 1);
            ListInvalItemRange(l, item, 1);
        }
        if (item != t.lastItem || t.first)
            report(l, item);
    } else if (t.inside && !t.trackOnly) {
        clearSelectionWhileTracking(l);
    }
}

void endTracking(ListObj& l) {
    ListObj::Tracking& t = l.tracking;
    if (!t.on)
        return;
    // Cleared before the proc is called, so a proc that leads back here finds no press to end and
    // kListPressEnds goes out once.
    t.on = false;
    l.trackTimer.stop();
    l.send(kListPressEnds);
    // A double click counts only if the second press left the selection where it found it; when it
    // lands on another item, that is just a new selection. It follows kListPressEnds, so the owner
    // sees the press finished first.
    if (t.clickCount > 1 && l.selection == t.startSelection && l.selection != -1)
        l.send(kListDoubleClick, l.selection, ptr(&t.clickPoint));
}

void setColour(const QColor& colour) {
    // Does nothing outside a drawing pass, when there is no current context.
    if (DrawContext* context = CurrentDrawContext()) {
        context->fillColor = colour;
        context->strokeColor = colour;
    }
}

// The separator under an item of a list with line type 2.
void drawSeparator(const ListObj& l, const QRectF& r) {
    if (l.lineType != 2)
        return;
    setColour(CQ_colorWithPeloraColor(1));
    // One unit above the bottom edge, so that the line stays within the item's own rectangle.
    // Black is set again afterwards for whatever is drawn next.
    HLine(r.left(), r.bottom() - 1, r.right() - 1);
    setColour(QColor(Qt::black));
}

} // namespace

ListObj::ListObj(const ListObjCreate& c)
    : listRect(c.listRect), window(c.window), view(c.view), font(c.font),
      totalItems(std::max(0, c.totalItems)), listproc(c.proc), formObj(c.formObj) {
    lineType = c.lineType;
    isCocoaList = c.isCocoaList ? 1 : 0;
    border = c.style & kListBorder;
    // Outlining or constant highlighting implies highlighting, so either style bit turns this on
    // as well.
    hiliteSelection = c.style & (kListHiliteSelection | kListOutlineSelection | kListAlwaysHilite);
    trackMouse = c.style & kListTrackMouse;
    alwaysShowScrollBar = c.style & kListAlwaysShowScrollBar;
    outlineSelection = c.style & kListOutlineSelection;
    alwaysHilite = c.style & kListAlwaysHilite;
    userHilite = c.style & kListUserHilite;
    dontAllowNoSelection = c.style & kListDontAllowNoSelection;
    neverShowScrollBar = c.style & kListNeverShowScrollBar;
    // A list with items starts with the first one selected, without a kListSelectionChanged
    // message.
    selection = totalItems > 0 ? 0 : -1;
    if (view)
        view->setHidden(!(c.style & kListVisible));
    // The proc is called here before the row height is worked out and before the scroll bar or
    // table is made.
    send(kListWillChange);

    const QFontMetricsF metrics(font);
    // The descent is negated, so a - d below adds the two. Ascent 11, descent 3, no leading and
    // line type 0 give a row height of 11 + 3 + 4 = 18 and a baseLine of 2 + 3 = 5.
    const double a = metrics.ascent(), d = -metrics.descent(), lead = metrics.leading();
    const double e = lineType == 0 ? 4 : 5;
    rowHeight = static_cast<int16_t>(std::trunc(a - d + lead + e));
    baseLine = static_cast<int16_t>(std::trunc((e + lead) * 0.5 - d));

    trackTimer.setInterval(kTrackPeriodMs);
    QObject::connect(&trackTimer, &QTimer::timeout, [this] { ListTrackTick(*this); });
    // A table list gets no scroll bar here, which turns ListScrollRows and ListFixScrollBar into
    // no-ops for it.
    if (!isCocoaList && !neverShowScrollBar && c.scrollBar) {
        hVScroll = c.scrollBar(window, c.largeScrollBars ? 1 : 5);
        ListFixScrollBar(*this);
    }
    // Comes last, so the factory receives a list whose metrics and selection are already set.
    if (isCocoaList && tableFactory())
        tableView = tableFactory()(*this, c.table);
}

void SetListTableFactory(ListTableFactory factory) {
    tableFactory() = std::move(factory);
}

const ListTableFactory& GetListTableFactory() {
    return tableFactory();
}

ListObj::~ListObj() {
    // The timer's callback holds a pointer to this list.
    trackTimer.stop();
}

// Stores the count and reloads the table, nothing more. ListSetTotalItems and the item functions
// below bring the selection, top row and scroll bar back into line.
void ListObj::setTotalItems(int32_t n) {
    totalItems = n;
    if (tableView)
        tableView->reload();
}

FormWord ListObj::send(int16_t message, FormWord a, FormWord b, FormWord c) {
    // A list without a proc answers 0, which callers read as no redraw wanted.
    return listproc ? listproc(this, message, a, b, c) : 0;
}

// ---- Rows and items -----------------------------------------------------------------------------------

int32_t ListItemToRow(const ListObj& l, int32_t item, bool clamp) {
    if (clamp)
        item = std::clamp(item, 0, std::max(0, l.totalItems - 1));
    // All items are equally high except the selected one, so only items after it are shifted. With
    // itemHeight 2, selectionHeight 6 and item 3 selected, item 3 starts at row 6 and item 4 at 8
    // + 4 = 12. Without `clamp`, indexes past the end are accepted; ListDraw uses that for the
    // empty rows.
    int32_t row = item * l.itemHeight;
    if (l.selection >= 0 && l.selection < item)
        row += l.selectionHeight - l.itemHeight;
    return row;
}

int32_t ListRowToItem(const ListObj& l, int32_t row) {
    // Avoids a division by zero when no item height is set.
    const int32_t h = l.itemHeight == 0 ? 2 : l.itemHeight;
    int32_t k = row / h;
    // The plain division ignores the taller selection and overshoots below it. With itemHeight 2,
    // selectionHeight 6 and item 3 selected, row 9 gives 4 but lies before row 12, so it is item
    // 3; row 12 gives 6, corrected to 6 + 1 - 3 = 4.
    if (l.selection != -1 && k > l.selection) {
        if (row < ListItemToRow(l, l.selection + 1))
            k = l.selection;
        else
            k = k + 1 - l.selectionHeight / h;
    }
    return k;
}

int32_t ListItemHeight(const ListObj& l, int32_t item) {
    if (item < 0 || item >= l.totalItems)
        return 0;
    return item == l.selection ? l.selectionHeight : l.itemHeight;
}

int32_t ListLastFilledRow(const ListObj& l) {
    if (l.totalItems == 0)
        return -1;
    return ListItemToRow(l, l.totalItems - 1) + ListItemHeight(l, l.totalItems - 1) - 1;
}

int32_t ListGetVisibleRows(const ListObj& l) {
    if (l.rowHeight == 0)
        return 0;
    // Only whole rows count: a height of 100 with rows of 18 gives 5.
    return std::max(0, int32_t(std::floor(l.listRect.height() / l.rowHeight)));
}

int32_t ListBottomVisibleRow(const ListObj& l) {
    return l.currentTopRow + ListGetVisibleRows(l) - 1;
}

int32_t ListTopVisibleItem(const ListObj& l) {
    return ListRowToItem(l, l.currentTopRow);
}

int32_t ListBottomVisibleItem(const ListObj& l) {
    // The result is a valid index only if the list has items; an empty list also gives 0, so
    // callers test totalItems where it matters.
    return std::clamp(ListRowToItem(l, std::max(0, ListBottomVisibleRow(l))), 0,
                      std::max(0, l.totalItems - 1));
}

bool ListIsSelectionVisible(const ListObj& l) {
    return l.selection != -1 && l.selection >= ListTopVisibleItem(l) &&
           l.selection <= ListBottomVisibleItem(l);
}

int16_t ListItemIsVisible(const ListObj& l, int32_t item) {
    if (item == -1)
        item = l.selection;
    if (item < 0 || item >= l.totalItems)
        return 0;
    const int32_t first = ListItemToRow(l, item);
    const int32_t last = first + ListItemHeight(l, item) - 1;
    const int32_t top = l.currentTopRow, bottom = ListBottomVisibleRow(l);
    if (last < top || first > bottom)
        return 0;
    // 0 means out of view, 1 partly and 2 fully in view. With rows 4 to 8 showing, an item on rows
    // 8 and 9 gives 1.
    return first < top || last > bottom ? 1 : 2;
}

QRectF ListRowToRect(const ListObj& l, int32_t row) {
    const double x = std::trunc(l.listRect.x());
    const double y = std::trunc(l.listRect.y()) + double(row - l.currentTopRow) * l.rowHeight;
    // Both edges are truncated before subtracting, so the right edge lands on a whole number too:
    // x 10.6 and width 100.6 give 111 - 10 = 101.
    return QRectF(x, y, std::trunc(l.listRect.x() + l.listRect.width()) - x, l.rowHeight);
}

QRectF ListItemToRect(const ListObj& l, int32_t item, int32_t count, bool clip) {
    if (item == -1)
        item = l.selection;
    if (item < 0 || count <= 0)
        return QRectF();
    int32_t first = ListItemToRow(l, item);
    const int32_t end = item + count - 1;
    // A run reaching past the last item stops at the last filled row when clipped; otherwise it
    // goes on as if more items of normal height followed, which lets callers invalidate rows that
    // have become empty.
    int32_t last = end < l.totalItems ? ListItemToRow(l, end) + ListItemHeight(l, end) - 1
                   : clip             ? ListLastFilledRow(l)
                                      : ListItemToRow(l, end) + l.itemHeight - 1;
    if (clip) {
        first = std::max(first, l.currentTopRow);
        last = std::min(last, ListBottomVisibleRow(l));
        // A run wholly above or below the view gives an empty rectangle, which ListDrawItem takes
        // as nothing to draw.
        if (first > last)
            return QRectF();
    }
    const QRectF top = ListRowToRect(l, first);
    QRectF r(top.x(), top.y(), top.width(), double(last - first + 1) * l.rowHeight);
    // Leaves the scroll bar out, apart from one unit of overlap, so a point on the bar is not
    // taken for an item.
    if (l.sbVisible && l.hVScroll)
        r.setWidth(r.width() - (l.hVScroll->scrollerWidth() - 1));
    return r;
}

int32_t ListPointToItem(const ListObj& l, const QPointF& point) {
    if (l.tableView)
        return l.tableView->rowAt(point);
    if (l.totalItems == 0)
        return -1;
    const int32_t top = ListTopVisibleItem(l), bottom = ListBottomVisibleItem(l);
    // Only items in view are tried. QRectF::contains includes the edges, so a point on the line
    // between two items belongs to the upper one.
    for (int32_t i = top; i <= bottom; ++i)
        if (ListItemToRect(l, i, 1, true).contains(point))
            return i;
    return -1;
}

int16_t ListObjIdealHeight(const ListObj& l, int32_t items) {
    const int32_t one = l.rowHeight * l.itemHeight;
    // Never less than one item high. With rows of 18 and one row per item, asking for 5 of 3 items
    // gives 56, and an empty list gives 20.
    return static_cast<int16_t>(std::max(one * std::min(items, l.totalItems) + 2, one + 2));
}

// ---- Showing and sizing -------------------------------------------------------------------------------

void ListDestroy(ListObj& l) {
    // Safe to repeat, as the pointer is cleared; the scrolling functions test it and then do
    // nothing.
    if (l.hVScroll) {
        l.hVScroll->close();
        l.hVScroll.reset();
    }
}

void ListShow(ListObj& l) {
    if (!l.view)
        return;
    // A bar the list needed while its window was not yet shown appears with the list.
    if (l.sbVisible && l.hVScroll)
        l.hVScroll->setVisible(true);
    if (!l.view->isHidden())
        return;
    l.view->setHidden(false);
    redisplay(l);
}

void ListHide(ListObj& l) {
    if (!l.view || l.view->isHidden())
        return;
    // sbVisible stays set while the list is hidden, which is how ListShow knows to bring the bar
    // back.
    l.view->setHidden(true);
    if (l.sbVisible && l.hVScroll)
        l.hVScroll->setVisible(false);
    redisplay(l);
}

void ListInval(ListObj& l) {
    redisplay(l);
}

void ListInvalItemRange(ListObj& l, int32_t item, int32_t count) {
    if (item == -1 && l.selection == -1)
        return;
    const QRectF r = ListItemToRect(l, item, count, false);
    // An empty rectangle is what redisplay passes on when no area is named, so it must not get
    // through here.
    if (!r.isEmpty())
        redisplay(l, r);
}

void ListSize(ListObj& l, const QRectF& rect) {
    l.send(kListWillChange);
    redisplay(l);
    l.setListRect(rect);
    if (l.tableView)
        l.tableView->setFrame(rect);
    // A scroll by 0 limits the top row again for the new height. With 20 rows and top row 15,
    // growing from 5 to 10 visible rows moves the top to 10.
    ListScrollRows(l, 0);
}

void ListSetTotalItems(ListObj& l, int32_t n) {
    n = std::max(0, n);
    // The count goes in first, because the selection below is limited against it.
    l.setTotalItems(n);
    if (l.selection >= n) {
        // A selection past the new end moves back so that its whole run still fits: 10 items with
        // a run of 2 put it at 8.
        if (n > 0)
            selectItem(l, std::max(0, n - l.selectedItemCount), l.selectedItemCount, true);
        else
            listNoSelection(l);
    }
    ListFixScrollBar(l);
    redisplay(l);
    ListScrollRows(l, 0);
}

void ListSetItemHeight(ListObj& l, int16_t h) {
    // Also resets the selected item's height, so a separate one has to be set after this call.
    l.itemHeight = l.selectionHeight = h;
    l.send(kListWillChange);
    ListMakeSelectionVisible(l, 3);
    ListFixScrollBar(l);
}

void ListSetSelectedItemHeight(ListObj& l, int16_t h) {
    // 0 stands for the same height as the other items.
    l.selectionHeight = h == 0 ? l.itemHeight : h;
    l.send(kListWillChange);
    redisplay(l);
    ListScrollRows(l, 0);
    ListFixScrollBar(l);
}

void ListFixScrollBar(ListObj& l) {
    if (!l.hVScroll || l.isCocoaList)
        return;
    const int32_t visible = ListGetVisibleRows(l);
    // The number of rows that do not fit, which is also the largest top row: 20 filled rows with 5
    // visible give 19 - 5 + 1 = 15.
    const int32_t range = std::max(0, ListLastFilledRow(l) - visible + 1);
    if (l.neverShowScrollBar || (range == 0 && !l.alwaysShowScrollBar)) {
        l.hVScroll->setPosition(0);
        if (l.sbVisible) {
            // sbVisible records that the list needs the bar, not that it is on screen. While the
            // view is hidden only the flag changes, and ListShow acts on it later.
            if (viewVisible(l))
                l.hVScroll->setVisible(false);
            l.sbVisible = false;
            redisplay(l);
            l.send(kListScrollBarShown, 0);
        }
        return;
    }
    // Runs on every call, not just when the bar appears, so the bar follows changes in size, count
    // and top row.
    l.hVScroll->setRange(range, visible, l.currentTopRow);
    const QRectF frame = l.hVScroll->frame();
    l.hVScroll->setFrame(QRectF(l.listRect.right() - frame.width(), l.listRect.y(),
                                l.hVScroll->scrollerWidth(), l.listRect.height()));
    // The owner told of the bar lays its columns out beside it, so the bar counts as shown by then.
    const bool appears = viewVisible(l) && !l.sbVisible;
    l.sbVisible = true;
    if (appears) {
        l.hVScroll->setVisible(true);
        redisplay(l);
        l.send(kListScrollBarShown, 1);
    }
}

void ListActivate(ListObj& l, bool on) {
    l.active = on;
    if (!l.view)
        return;
    if (on)
        l.view->makeFirstResponder();
    // The highlight depends on `active`, so the selected items need drawing again; a window that
    // is not key gets this from ListWindowKeynessChanged when that changes.
    if (l.view->isWindowKey() && l.hiliteSelection && l.selection != -1)
        ListInvalItemRange(l, -1, l.selectedItemCount);
    l.view->focusRingNeedsDisplay();
}

void ListWindowKeynessChanged(ListObj& l) {
    // The same test of `active` and alwaysHilite decides in ListDrawItem whether the highlight is
    // painted; other lists look no different.
    if (!l.hiliteSelection || !(l.active || l.alwaysHilite))
        return;
    ListInvalItemRange(l, -1, l.selectedItemCount);
    if (l.view)
        l.view->focusRingNeedsDisplay();
}

void ListObjSetCursor(ListObj& l) {
    GCursor::sharedGCursor().setCursor(l.window, 1);
}

int ListObjGetCursorRegion(ListObj&, const QPointF&) {
    return 0;
}

// ---- Selection ----------------------------------------------------------------------------------------

void ListInitialSelection(ListObj& l, int32_t item) {
    l.selectedItemCount = 1;
    if (item < 0)
        listNoSelection(l);
    else
        setListSelection(l, item, kListSelectionMade);
    // Tests the item asked for, not the one stored. A negative item that dontAllowNoSelection
    // refuses therefore scrolls to the selection that was kept.
    if (l.selection != -1 && (item < ListTopVisibleItem(l) || item > ListBottomVisibleItem(l)))
        scrollToItem(l, l.selection);
}

void ListSelectItem(ListObj& l, int32_t item) {
    // -2 selects the current item again and brings it into view, reducing a longer run to one
    // item, and -1 clears the selection.
    if (item == -2) {
        if (l.selection != -1)
            selectItem(l, l.selection, 1, true);
    } else if (item == -1) {
        listNoSelection(l);
    } else {
        selectItem(l, item, 1, true);
    }
}

void ListMakeSelectionVisible(ListObj& l, int16_t how) {
    if (l.tableView && l.selection >= 0)
        l.tableView->scrollToRow(l.selection);
    if (l.selection == -1 || ListItemIsVisible(l, -1) == 2)
        return;
    // 0 puts the selection at the top, 1 in the middle and 2 at the bottom. Other values scroll
    // the shorter way, to the top if it starts above the view and to the bottom otherwise.
    switch (how) {
    case 0:
        scrollToItem(l, l.selection);
        break;
    case 1:
        scrollItemToCenter(l, l.selection);
        break;
    case 2:
        scrollItemToBottom(l, l.selection);
        break;
    default:
        if (ListItemToRow(l, l.selection) < l.currentTopRow)
            scrollToItem(l, l.selection);
        else
            scrollItemToBottom(l, l.selection);
        break;
    }
}

// ---- Scrolling ----------------------------------------------------------------------------------------

void ListScrollRows(ListObj& l, int32_t delta) {
    if (!l.hVScroll)
        return;
    const int32_t top = l.currentTopRow, last = ListLastFilledRow(l), visible = ListGetVisibleRows(l);
    l.send(kListWillChange);
    redisplay(l);
    // Stops at both ends, so callers may pass any delta, even one far too large. When everything
    // fits, the upper limit is 0 or less and the target becomes 0.
    const int32_t target = std::max(0, std::min(top + delta, last - visible + 1));
    // The difference is added instead of storing the target, so a change the proc made to
    // currentTopRow during kListWillChange is not lost.
    l.currentTopRow += target - top;
    ListFixScrollBar(l);
    // Sent after the bar is updated, and also when the top row did not move.
    l.send(kListScrolled);
}

void ListDoScroll(ListObj& l, int16_t part, int32_t value) {
    switch (part) {
    case 1:
        if (l.currentTopRow != 0)
            scrollList(l, -1);
        break;
    case 2:
        if (ListBottomVisibleRow(l) < ListLastFilledRow(l))
            scrollList(l, 1);
        break;
    case 3:
        scrollList(l, -pageItems(l));
        break;
    case 4:
        scrollList(l, pageItems(l));
        break;
    case 5:
    case 6:
        // The value is a row, turned into an item by a plain division that takes no account of a
        // taller selection.
        scrollToItem(l, value / std::max<int32_t>(1, l.itemHeight));
        break;
    default:
        break;
    }
}

// Translates the bar's messages into list scrolling. Messages 4 and 5 step down and up, 7 and 8
// page down and up, and 9 and 10 carry an absolute top row, which becomes a delta for
// ListScrollRows.
void ListScrollBarMessage(ListObj& l, int16_t message, int32_t value) {
    switch (message) {
    case 2:
        l.send(kListPressBegins);
        break;
    case 3:
        l.send(kListPressEnds);
        break;
    case 4:
        ListDoScroll(l, 2, 0);
        break;
    case 5:
        ListDoScroll(l, 1, 0);
        break;
    case 7:
        ListDoScroll(l, 4, 0);
        break;
    case 8:
        ListDoScroll(l, 3, 0);
        break;
    case 9:
    case 10:
        ListScrollRows(l, value - l.currentTopRow);
        break;
    default:
        break;
    }
}

// ---- Keeping in step with the data --------------------------------------------------------------------

void ListObjItemAdded(ListObj& l, int32_t index, int32_t count, bool select) {
    if (count == 0)
        return;
    // Raised before anything else, or the selection limit would keep the new items from being
    // selected.
    l.setTotalItems(l.totalItems + count);
    if (select) {
        l.selectedItemCount = 1;
        setListSelection(l, index, kListSelectionMade);
        scrollItemToCenter(l, index);
        redisplay(l);
        return;
    }
    int32_t top = ListTopVisibleItem(l), bottom = ListBottomVisibleItem(l);
    const bool wasVisible = ListIsSelectionVisible(l);
    // Two one-row items added at 4 while item 10 is at the top move the top row from 10 to 12. Top
    // and bottom shift with it, so the redraw test further down fails and the view stays as it is.
    if (index < top) {
        // The same items stay in view.
        l.currentTopRow += count * l.itemHeight;
        ListFixScrollBar(l);
        l.send(kListScrolled);
        top += count;
        bottom += count;
    } else {
        ListFixScrollBar(l);
    }
    // The selection follows its item. kListSelectionMoved tells the owner that only the index
    // changed.
    if (l.selection != -1 && l.selection >= index)
        setListSelection(l, l.selection + count, kListSelectionMoved);
    if (index <= bottom && index + count > top) {
        l.send(kListWillChange);
        // Everything from the new items down to the bottom of the view has moved, not just the
        // items added.
        ListInvalItemRange(l, index, bottom - index + 1);
        if (wasVisible)
            ListMakeSelectionVisible(l, 3);
    }
}

void ListObjItemChanged(ListObj& l, int32_t a, int32_t b, bool select) {
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    // Here `a` is the old place and `b` the new one; equal values mean the item changed where it
    // stands. Moving the selected item takes the selection along.
    if (select || (a != b && a == l.selection)) {
        l.selectedItemCount = 1;
        setListSelection(l, b, a == b ? kListSelectionReplaced : kListSelectionMade);
        ListMakeSelectionVisible(l, 3);
        ListInvalItemRange(l, lo, hi - lo + 1);
    } else if (a != b) {
        const bool wasVisible = ListIsSelectionVisible(l);
        if (l.selection != -1) {
            // Items between the two places shift by one. Moving 2 to 6 turns selection 4 into 3,
            // and moving 6 to 2 turns it into 5.
            if (a < l.selection && l.selection <= b)
                setListSelection(l, l.selection - 1, kListSelectionMoved);
            else if (b <= l.selection && l.selection < a)
                setListSelection(l, l.selection + 1, kListSelectionMoved);
        }
        ListInvalItemRange(l, lo, hi - lo + 1);
        if (wasVisible)
            ListMakeSelectionVisible(l, 3);
    } else if (ListItemIsVisible(l, a) != 0) {
        ListInvalItemRange(l, a, 1);
    }
}

void ListObjItemDeleted(ListObj& l, int32_t index, int32_t count) {
    if (count <= 0)
        return;
    l.send(kListWillChange);
    // Taken before the count and selection change, because both affect where the item lies.
    const QRectF from = ListItemToRect(l, index, 1, false);
    l.setTotalItems(std::max(0, l.totalItems - count));
    const bool selectedGone = l.selection >= index && l.selection < index + count;
    if (selectedGone)
        l.selectedItemCount = 1;
    ListFixScrollBar(l);
    if (l.selection != -1) {
        if (l.selection >= index + count) {
            // The selected item is still there, under a lower index: deleting 2 items at 1 turns
            // selection 5 into 3.
            setListSelection(l, std::max(0, l.selection - count), kListSelectionMoved);
        } else if (selectedGone) {
            if (l.totalItems == 0)
                listNoSelection(l);
            else
                setListSelection(l, std::min(l.selection, l.totalItems - 1), kListSelectionReplaced);
        } else if (l.selection + l.selectedItemCount > l.totalItems) {
            if (l.totalItems == 0) {
                l.selectedItemCount = 1;
                listNoSelection(l);
            } else {
                setListSelection(l, l.totalItems - l.selectedItemCount, kListSelectionMoved);
            }
        }
    }
    ListScrollRows(l, 0);
    // All that lay below the deleted item has moved up, so the area down to the list's bottom edge
    // is redrawn.
    if (!from.isNull())
        redisplay(l, QRectF(from.x(), from.y(), from.width(), std::max(0.0, l.listRect.bottom() - from.y())));
    ListInvalItemRange(l, -1, l.selectedItemCount);
}

// ---- The mouse and keys -------------------------------------------------------------------------------

bool ListContentClick(ListObj& l, const QPointF& point, int clickCount, bool trackOnly) {
    // Closes a press that is still open, so that every kListPressBegins is matched by a
    // kListPressEnds before the next one starts.
    endTracking(l);
    ListObj::Tracking& t = l.tracking;
    t = ListObj::Tracking{};
    t.on = true;
    t.trackOnly = trackOnly;
    // Must be read before trackPass changes the selection; endTracking compares it to recognise a
    // double click.
    t.startSelection = l.selection;
    t.clickCount = clickCount;
    t.clickPoint = point;
    t.point = point;
    l.send(kListWillChange);
    l.send(kListPressBegins);
    trackPass(l);
    // Without mouse tracking, or on a second click, the press is over after one pass. Otherwise
    // the timer runs until ListTrackReleased.
    if (!l.trackMouse || clickCount > 1)
        endTracking(l);
    else
        l.trackTimer.start();
    return true;
}

void ListTrackMoved(ListObj& l, const QPointF& point) {
    if (!l.tracking.on)
        return;
    l.tracking.point = point;
    trackPass(l);
}

void ListTrackReleased(ListObj& l, const QPointF& point) {
    if (!l.tracking.on)
        return;
    l.tracking.point = point;
    // No pass is made for the release point, so the selection stays where the last move or tick
    // put it.
    endTracking(l);
}

void ListTrackTick(ListObj& l) {
    // Repeats the pass at the last known point, which keeps the list scrolling while the mouse
    // rests above or below it.
    if (l.tracking.on)
        trackPass(l);
}

// Returns true when the list used the key; false lets the caller pass it on, as at the ends of the
// list.
bool ListKey(ListObj& l, uint16_t key) {
    const int32_t last = l.totalItems - 1;
    switch (key) {
    case kKeySpace:
        l.send(kListWillChange);
        centreSelectionIfHidden(l);
        // Acts like a click on the selected item: the proc gets the same message, marked as the
        // first of a press.
        if (l.selection != -1 && l.send(kListTrackItem, l.selection, 1) != 0)
            ListInvalItemRange(l, l.selection, 1);
        return true;
    case kKeyGoFirst:
    case kKeyGoLast:
        selectItem(l, key == kKeyGoFirst ? 0 : last, 1, false);
        centreSelectionIfHidden(l);
        return true;
    case kKeyScrollUp:
        if (l.currentTopRow == 0)
            return false;
        scrollList(l, -1);
        return true;
    case kKeyScrollDown:
        if (ListBottomVisibleRow(l) >= ListLastFilledRow(l))
            return false;
        scrollList(l, 1);
        return true;
    case kKeyUp:
    case kKeyDown: {
        const bool up = key == kKeyUp;
        // In an empty list `last` is -1, so the count is tested as well.
        if (l.totalItems == 0 || l.selection == (up ? 0 : last))
            return false;
        if (l.selection == -1) {
            // A selection is made, but the key still goes on to the form.
            selectItem(l, up ? last : 0, 1, false);
            centreSelectionIfHidden(l);
            return false;
        }
        // Centring first means the next selection is made from a place the user can see, and the
        // step then scrolls only if it leaves the view.
        centreSelectionIfHidden(l);
        selectItem(l, l.selection + (up ? -1 : 1), 1, true);
        return true;
    }
    case kKeyHome:
        // This key and the next only scroll; the selection stays.
        scrollToItem(l, 0);
        return true;
    case kKeyEnd:
        // Deliberately more than can be scrolled, as ListScrollRows stops at the last full view.
        ListScrollRows(l, ListLastFilledRow(l));
        return true;
    case kKeyPageUp:
    case kKeyPageDown: {
        const bool up = key == kKeyPageUp;
        if (l.selection == -1 || l.selection == (up ? 0 : last))
            return false;
        const int32_t screen = ListGetVisibleRows(l);
        int32_t k = l.selection, used = 0;
        // Counts whole items that fit in one screen of rows, using real heights so that a tall
        // item is measured properly. With 5 rows, items of 1 row and selection 7, paging up
        // reaches item 2.
        while (up ? k > 0 : k < last) {
            const int32_t h = ListItemHeight(l, up ? k - 1 : k + 1);
            if (used + h > screen)
                break;
            used += h;
            k += up ? -1 : 1;
        }
        // Fewer rows than a screen remain, as when paging up from item 3 with 5 rows. The
        // selection then stays put and is only centred if it was out of view.
        const bool offTheEnd = k == (up ? 0 : last) && used < screen;
        const bool visible = ListIsSelectionVisible(l);
        if (!offTheEnd) {
            if (visible) {
                // View and selection move by about the same distance, so the selection keeps its
                // place on screen.
                scrollList(l, up ? -pageItems(l) : pageItems(l));
                selectItem(l, k, 1, false);
            } else {
                selectItem(l, k, 1, false);
                scrollItemToCenter(l, k);
            }
        } else if (!visible) {
            scrollItemToCenter(l, l.selection);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------

void ListDraw(ListObj& l, const QRectF& update, bool stripes) {
    // A table draws its rows itself.
    if (l.tableView)
        return;
    if (l.totalItems > 0) {
        const int32_t bottom = ListBottomVisibleItem(l);
        for (int32_t i = ListTopVisibleItem(l); i <= bottom; ++i)
            ListDrawItem(l, i, true, update, stripes);
    }
    // The empty rows below the last item, and one more.
    const int32_t lastRow = ListBottomVisibleRow(l) + 1;
    // Indexes past the end stand for empty rows. The loop ends because ListItemToRow grows with
    // the index, which needs an itemHeight above 0.
    for (int32_t index = l.totalItems; ListItemToRow(l, index) <= lastRow; ++index)
        ListEraseItem(l, index, update, stripes);
}

void ListDrawItem(ListObj& l, int32_t item, bool erase, const QRectF& update, bool stripes) {
    if (l.tableView)
        return;
    l.send(kListWillChange);
    if (item < 0 || item >= l.totalItems)
        return;
    ListObjDrawHelper h;
    h.window = l.window;
    h.updateBounds = update;
    h.formObj = l.formObj;
    h.draw = true;
    h.element = item;
    // Covers every item of the selected run, not just its first.
    h.current = l.selection != -1 && item >= l.selection && item < l.selection + l.selectedItemCount;
    h.section = 1;
    QRectF r = ListItemToRect(l, item, 1, false);
    const QRectF rv = ListItemToRect(l, item, 1, true);
    // The clipped rectangle only decides whether the item shows; drawing uses the full one. A null
    // update rectangle means draw regardless.
    if (rv.isEmpty() || !(update.isNull() || update.intersects(r)))
        return;
    if (erase) {
        // The proc gets the address of `r` itself, so a change it makes carries over to the
        // highlight, the lineRect and the separator.
        l.send(kListEraseItem, 0, ptr(&r));
        if (stripes)
            DrawStripe(l, item);
        h.needsErasing = false;
    } else {
        h.needsErasing = true;
    }
    h.lineRect = r;
    h.line = 0;
    // Painted after the erasing and before kListDrawItem, so the content lies on top of it. With
    // userHilite the list leaves the highlight to its owner.
    if (h.current && l.hiliteSelection && !l.userHilite && (l.active || l.alwaysHilite))
        CQ_HiliteRect(r, l.formObj ? l.formObj->isActive() : l.active);
    l.send(kListDrawItem, ptr(&h));
    drawSeparator(l, r);
}

void ListEraseItem(ListObj& l, int32_t index, const QRectF& update, bool stripes) {
    ListObjDrawHelper h;
    h.window = l.window;
    h.updateBounds = update;
    h.formObj = l.formObj;
    // Tells the proc that the row is empty and `element` is no real item.
    h.draw = false;
    h.element = index;
    QRectF r = ListRowToRect(l, ListItemToRow(l, index)).intersected(l.listRect);
    if (r.isEmpty() || !(update.isNull() || update.intersects(r)))
        return;
    l.send(kListEraseItem, 0, ptr(&r));
    if (stripes)
        DrawStripe(l, index);
    h.lineRect = r;
    h.section = 1;
    l.send(kListDrawItem, ptr(&h));
    drawSeparator(l, r);
}

void DrawStripe(ListObj& l, int32_t item) {
    const QRectF r = ListRowToRect(l, ListItemToRow(l, item)).intersected(l.listRect);
    // The colour goes by the item's index, not its place on screen, so stripes move with the items
    // when the list scrolls.
    if (DrawContext* context = CurrentDrawContext(); context && !r.isEmpty())
        context->painter->fillRect(r, SystemRowStripeColor(item & 1));
}

// ---- Table mode ---------------------------------------------------------------------------------------

int ListObjTableModel::rowCount(const QModelIndex& parent) const {
    // The model is flat: only the invisible root has rows, and the same holds for columns.
    return parent.isValid() ? 0 : list_.totalItems;
}

int ListObjTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ListObjTableModel::data(const QModelIndex& index, int role) const {
    // Answers nothing unless there is a source for the text, either rowText or the form object's
    // proc.
    if (!index.isValid() || index.row() >= list_.totalItems ||
        (!list_.rowText && (!list_.formObj || !list_.formObj->proc())))
        return {};
    QString text;
    bool checked = false;
    // rowText takes precedence over the form object. Either way both values are fetched for each
    // cell and role asked for, and the column decides which one is used.
    if (list_.rowText)
        list_.rowText(index.row(), &text, &checked);
    else
        list_.formObj->proc()(list_.formObj, kNotifyRowText, index.row(), ptr(&text), ptr(&checked));
    // This column shows only its check state; the others show only text, the same text for each.
    const bool checkColumn = columns_.value(index.column()) == QStringLiteral("checkMark");
    if (checkColumn)
        return role == Qt::CheckStateRole ? QVariant(checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    return role == Qt::DisplayRole ? QVariant(text) : QVariant();
}

QVariant ListObjTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columns_.value(section);
}

void ListObjTableModel::reload() {
    // Nothing stands between the two calls because the model keeps no copy of the rows: it reads
    // totalItems from the list, which must be up to date by now.
    beginResetModel();
    endResetModel();
}
