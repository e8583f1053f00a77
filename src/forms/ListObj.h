#pragma once

// The scrolling list of the form engine: a vertical list of items drawn inside a form view, with one
// selected run of items (or none), keyboard and mouse selection, scrolling by rows and a scroll bar. What the
// items are is the client's: drawing an item, erasing behind it and reacting to the selection go to the list
// procedure as numbered messages.
//
// Mouse tracking is driven by events: a press starts it, moves and the release continue and end it, and
// a 1/30 s timer keeps scrolling while the pointer is held above or below the list.

#include "core/base/AlertService.h"
#include "forms/FormTypes.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class FormObj;
class ListObj;

// The list procedure: (list, message, a, b, c).
using ListProc = std::function<FormWord(ListObj* list, int16_t message, FormWord a, FormWord b, FormWord c)>;

enum ListObjMsg : int16_t {
    kListPressBegins = 0,
    kListTrackItem = 1,
    kListDoubleClick = 2,
    kListDrawItem = 3,
    kListPressEnds = 4,
    kListEraseItem = 5,
    kListWillChange = 6,
    kListSelectionChanged = 7,
    kListScrolled = 8,
    kListScrollBarShown = 9,
};

// Modes of message 7: chosen by the user or the client; the selected item kept while its index moved;
// the selected item itself replaced or changed in place.
enum ListObjSelection : int16_t {
    kListSelectionMade = 0,
    kListSelectionMoved = 1,
    kListSelectionReplaced = 2
};

// Style word bits.
inline constexpr uint32_t kListBorder = 0x1;
inline constexpr uint32_t kListHiliteSelection = 0x2;
inline constexpr uint32_t kListTrackMouse = 0x4;
inline constexpr uint32_t kListAlwaysShowScrollBar = 0x8;
inline constexpr uint32_t kListOutlineSelection = 0x10;
inline constexpr uint32_t kListAlwaysHilite = 0x20;
inline constexpr uint32_t kListVisible = 0x40;
inline constexpr uint32_t kListUserHilite = 0x80;
inline constexpr uint32_t kListDontAllowNoSelection = 0x100;
inline constexpr uint32_t kListNeverShowScrollBar = 0x200;

// The drawing record of message 3.
struct ListObjDrawHelper {
    TFWindowRef window = nullptr;
    QRectF lineRect;
    QRectF updateBounds; // the zero rectangle: everything
    FormObj* formObj = nullptr;
    bool draw = false;    // clear when only a row below the last item is painted
    int32_t element = 0;  // -1 for a header
    int16_t line = 0;     // -1 for a header
    bool current = false; // within the selection
    bool needsErasing = false;
    int16_t section = 1; // 1 body, 0 header
};

// What the list asks of the view it draws in.
class ListObjView {
public:
    virtual ~ListObjView() = default;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    // A null rectangle marks the whole view.
    virtual void setNeedsDisplay(const QRectF& rect) = 0;
    virtual bool isWindowKey() const = 0;
    virtual void makeFirstResponder() = 0;
    virtual void focusRingNeedsDisplay() = 0;
    // The toolkit object of the view (a table-mode list hosts its table in it); nullptr for a fake.
    virtual QObject* object() const { return nullptr; }
};

// Table mode: the table the list hosts in its view, the list its data source. Rows are the list's items;
// the table draws, scrolls and takes clicks and keys itself and hands a selection made in it to the list.
class ListTableView {
public:
    virtual ~ListTableView() = default;
    // The item count changed.
    virtual void reload() = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    // The row at a point of the list's view, -1 for none.
    virtual int32_t rowAt(const QPointF& point) const = 0;
    // -1 clears the selection.
    virtual void selectRow(int32_t row) = 0;
    virtual void scrollToRow(int32_t row) = 0;
};

// What a table-mode list shows: its columns ("checkMark", "text"), whether it has a header and a border.
struct ListTableSetup {
    QStringList columns;
    bool header = false;
    bool border = false;
};
// The widget layer makes the table of a table-mode list; without a maker a table-mode list shows nothing.
using ListTableFactory =
    std::function<std::unique_ptr<ListTableView>(ListObj& list, const ListTableSetup& setup)>;
void SetListTableFactory(ListTableFactory factory);
const ListTableFactory& GetListTableFactory();

// The drawn-mode scroll bar. Its messages come back through ListScrollBarMessage.
class ListScrollBar {
public:
    virtual ~ListScrollBar() = default;
    virtual void setRange(int32_t maximum, int32_t viewSize, int32_t position) = 0;
    virtual void setPosition(int32_t position) = 0;
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual void setVisible(bool visible) = 0;
    // The width of a scroller of the bar's control size.
    virtual double scrollerWidth() const = 0;
    virtual void close() = 0;
};

// Makes the drawn-mode scroll bar of a list: flags 1 for large, 5 for small bars.
using ListScrollBarFactory =
    std::function<std::unique_ptr<ListScrollBar>(TFWindowRef window, uint32_t flags)>;

struct ListObjCreate {
    TFWindowRef window = nullptr;
    QRectF listRect;
    int32_t totalItems = 0;
    FormObj* formObj = nullptr;
    uint32_t style = 0;
    uint8_t lineType = 0;
    ListProc proc;
    QFont font;
    ListObjView* view = nullptr; // not owned
    bool isCocoaList = false;
    ListTableSetup table; // table mode only
    bool largeScrollBars = false;
    ListScrollBarFactory scrollBar; // none: a list without a scroll bar
};

class ListObj {
public:
    explicit ListObj(const ListObjCreate& c);
    virtual ~ListObj();
    ListObj(const ListObj&) = delete;
    ListObj& operator=(const ListObj&) = delete;

    virtual void setListRect(const QRectF& rect) { listRect = rect; }
    virtual void setWindow(TFWindowRef w) { window = w; }
    void setTotalItems(int32_t n);

    FormWord send(int16_t message, FormWord a = 0, FormWord b = 0, FormWord c = 0);

    QRectF listRect;
    TFWindowRef window = nullptr;
    ListObjView* view = nullptr;
    QFont font;
    int16_t rowHeight = 0;
    int32_t totalItems = 0;
    std::unique_ptr<ListScrollBar> hVScroll;
    ListProc listproc;
    int32_t currentTopRow = 0;
    int16_t itemHeight = 1;
    int32_t selection = -1;
    int32_t selectedItemCount = 1;
    int16_t selectionHeight = 1;
    int16_t baseLine = 0;
    bool active = false;
    bool border = false;
    bool hiliteSelection = false;
    bool trackMouse = false;
    bool alwaysShowScrollBar = false;
    uint8_t lineType = 0;
    bool sbVisible = false;
    bool outlineSelection = false;
    bool alwaysHilite = false;
    bool userHilite = false;
    bool dontAllowNoSelection = false;
    bool neverShowScrollBar = false;
    uint8_t autoEmbedScrollbar = 1;
    uint8_t isCocoaList = 0;
    FormObj* formObj = nullptr;
    // Table mode: the hosted table, and the text and check flag of a row when the client gives them
    // itself (unset: the form object's notification 23 is asked).
    std::unique_ptr<ListTableView> tableView;
    std::function<void(int32_t row, QString* text, bool* checked)> rowText;

    // The press being tracked.
    struct Tracking {
        bool on = false;
        bool trackOnly = false;
        bool inside = false;
        bool first = true;
        int32_t lastItem = -1;
        int32_t startSelection = -1;
        int clickCount = 1;
        QPointF clickPoint;
        QPointF point;
    } tracking;
    QTimer trackTimer;
};

// ---- Rows and items
int32_t ListItemToRow(const ListObj& l, int32_t item, bool clamp = false);
int32_t ListRowToItem(const ListObj& l, int32_t row);
int32_t ListItemHeight(const ListObj& l, int32_t item);
int32_t ListLastFilledRow(const ListObj& l);
int32_t ListGetVisibleRows(const ListObj& l);
int32_t ListBottomVisibleRow(const ListObj& l);
int32_t ListTopVisibleItem(const ListObj& l);
int32_t ListBottomVisibleItem(const ListObj& l);
bool ListIsSelectionVisible(const ListObj& l);
// 0 not visible, 1 partly, 2 fully; -1 means the selection.
int16_t ListItemIsVisible(const ListObj& l, int32_t item);
QRectF ListRowToRect(const ListObj& l, int32_t row);
QRectF ListItemToRect(const ListObj& l, int32_t item, int32_t count, bool clip);
int32_t ListPointToItem(const ListObj& l, const QPointF& point);
int16_t ListObjIdealHeight(const ListObj& l, int32_t items);

// ---- Showing and sizing
void ListDestroy(ListObj& l);
void ListShow(ListObj& l);
void ListHide(ListObj& l);
void ListInval(ListObj& l);
void ListInvalItemRange(ListObj& l, int32_t item, int32_t count);
void ListSize(ListObj& l, const QRectF& rect);
void ListSetTotalItems(ListObj& l, int32_t n);
void ListSetItemHeight(ListObj& l, int16_t h);
void ListSetSelectedItemHeight(ListObj& l, int16_t h);
void ListFixScrollBar(ListObj& l);
void ListActivate(ListObj& l, bool on);
void ListWindowKeynessChanged(ListObj& l);
void ListObjSetCursor(ListObj& l);
int ListObjGetCursorRegion(ListObj& l, const QPointF& point);

// ---- Selection
void ListInitialSelection(ListObj& l, int32_t item);
// -2 reselects the current selection, -1 clears it.
void ListSelectItem(ListObj& l, int32_t item);
void ListMakeSelectionVisible(ListObj& l, int16_t how);

// ---- Scrolling
void ListScrollRows(ListObj& l, int32_t delta);
void ListDoScroll(ListObj& l, int16_t part, int32_t value);
// A message of the drawn-mode scroll bar (2 press, 3 release, 4/5 line down/up, 7/8 page down/up, 9 and 10
// to a row).
void ListScrollBarMessage(ListObj& l, int16_t message, int32_t value);

// ---- Keeping in step with the data
void ListObjItemAdded(ListObj& l, int32_t index, int32_t count, bool select);
void ListObjItemChanged(ListObj& l, int32_t oldIndex, int32_t newIndex, bool select);
void ListObjItemDeleted(ListObj& l, int32_t index, int32_t count);

// ---- The mouse and keys
// A press in the list (view coordinates). Tracking goes on with the moves and ends with the release, at
// once for a list that does not track the mouse or for a multiple click. Always handled.
bool ListContentClick(ListObj& l, const QPointF& point, int clickCount, bool trackOnly);
void ListTrackMoved(ListObj& l, const QPointF& point);
void ListTrackReleased(ListObj& l, const QPointF& point);
// The periodic event while the button is held: the last point again.
void ListTrackTick(ListObj& l);
bool ListKey(ListObj& l, uint16_t key);

// ---- Drawing, into the context that has the drawing focus
void ListDraw(ListObj& l, const QRectF& update, bool stripes);
void ListDrawItem(ListObj& l, int32_t item, bool erase, const QRectF& update, bool stripes);
void ListEraseItem(ListObj& l, int32_t index, const QRectF& update, bool stripes);
void DrawStripe(ListObj& l, int32_t item);

// Table mode's data source: a row per item; the text of a cell is asked of the list's form object
// (notification 23: the row, a pointer to the text, a pointer to the check flag). The column named
// "checkMark" shows the check flag.
class ListObjTableModel : public QAbstractTableModel {
public:
    ListObjTableModel(ListObj& list, QStringList columns) : list_(list), columns_(std::move(columns)) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Call after the list's item count changed.
    void reload();

private:
    ListObj& list_;
    QStringList columns_;
};
