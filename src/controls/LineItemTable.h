#pragma once

// The line-item grid of the transaction forms: rows of one record type in columns described by an 'MTBL'
// resource, one open row at a time with a cell editor (a form object) over each of its cells, the owner's
// table procedure deciding what the rows hold, and an optional footer form of totals and check boxes from a
// 'TFTR' resource. The grid draws its frame, header, rows and footer band itself, with the drawing layer.
//
// The owner's rows are typed records: it gives the grid an empty record of its row type, and the grid keeps
// two copies of it (the open row and a scratch row for drawing others). The grid never looks inside them;
// the owner copies rows in and out on messages 3 and 8, and the cell editors' binders reach their fields.
//
// The form object that owns a grid makes it with PeloraTableCreate (its own view, scroll bar factory and
// form), answers message 23 with TableSetOffsets (part 0) and TableInitFooter or 0 (part 1), and hands the
// grid its paint (TableDraw under a DrawFocusScope), clicks (TableClick, view coordinates), keys
// (TableKeyDown), focus (PeloraTableOpen, PeloraTableClose, TableValidate), menu items (TableDoCommand,
// TableValidateUserInterfaceItem) and size (TableSize). Messages 41 (cursor over the body) and 42 (a click
// in a column that cannot be edited) come through the table procedure with part 0.
//
// Columns/resources/rows: LineItemTableColumns.cpp; editing rows: LineItemTableRows.cpp; geometry and
// drawing: LineItemTableDraw.cpp; the footer: LineItemTableFooter.cpp.

#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/ListObj.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PeloraTable;

// ---- Row records ---------------------------------------------------------------------------------------

// One row record of the owner's type, copyable and resettable, seen by the binders as a FormDataRef.
class TableRowBuffer {
public:
    virtual ~TableRowBuffer() = default;
    virtual std::unique_ptr<TableRowBuffer> clone() const = 0;
    // Back to a default-made record (the grid's "zeroed" row).
    virtual void clear() = 0;
    virtual FormDataRef ref() = 0;
    virtual int16_t size() const = 0;
};

template <class Row>
class TableRow final : public TableRowBuffer {
public:
    std::unique_ptr<TableRowBuffer> clone() const override { return std::make_unique<TableRow>(*this); }
    void clear() override { row = Row{}; }
    FormDataRef ref() override { return FormDataRef::of(&row); }
    int16_t size() const override { return static_cast<int16_t>(sizeof(Row)); }
    Row row{};
};

// The record behind a buffer word of messages 3, 8, 13, 34 and 40; nullptr when it is not a Row.
template <class Row>
Row* TableRowOf(intptr_t buffer) {
    auto* b = reinterpret_cast<TableRowBuffer*>(buffer);
    return b ? b->ref().as<Row>() : nullptr;
}

// ---- The owner's procedure and its messages --------------------------------------------------------------

// (table, message, part: 0 body, 1 footer, 2 header, p, q).
using TableProc =
    std::function<FormWord(PeloraTable* table, int16_t message, int16_t part, FormWord p, FormWord q)>;

namespace TableMsg {
inline constexpr int16_t kRowCount = 2;
inline constexpr int16_t kReadRow = 3;
inline constexpr int16_t kEditorMsg4 = 4;
inline constexpr int16_t kActivated = 5;
inline constexpr int16_t kClosing = 6;
inline constexpr int16_t kValidateChoice = 7;
inline constexpr int16_t kStoreRow = 8;
inline constexpr int16_t kAddRows = 9;
inline constexpr int16_t kFocusLeft = 10;
inline constexpr int16_t kRowOpened = 11;
inline constexpr int16_t kEditorFocused = 12;
inline constexpr int16_t kValidateRow = 13;
inline constexpr int16_t kWantsFocus = 14;
inline constexpr int16_t kValueChanged = 16;
inline constexpr int16_t kClickOutsideCells = 17;
inline constexpr int16_t kCheckToggled = 19;
inline constexpr int16_t kCellFormat = 20;
inline constexpr int16_t kDeleteRows = 21;
inline constexpr int16_t kBuild = 23;
inline constexpr int16_t kKey = 24;
inline constexpr int16_t kFooterCommand = 25;
inline constexpr int16_t kIsMainWindow = 26;
inline constexpr int16_t kBackColor = 27;
inline constexpr int16_t kNewColor = 28;
inline constexpr int16_t kTextColor = 29;
inline constexpr int16_t kSecondBackColor = 30;
inline constexpr int16_t kRowEmpty = 34;
inline constexpr int16_t kInsertRows = 36;
inline constexpr int16_t kCursorAreaChanged = 37;
inline constexpr int16_t kOtherKey = 38;
inline constexpr int16_t kBlankCells = 40;
// Answer bit of message 3: the row has blank cells (ask message 40).
inline constexpr FormWord kRowHasBlankCells = 2;
} // namespace TableMsg

namespace TablePart {
inline constexpr int16_t kBody = 0;
inline constexpr int16_t kFooter = 1;
inline constexpr int16_t kHeader = 2;
} // namespace TablePart

// Menu commands the grid enables by its style.
inline constexpr int32_t kTableNewLineCommand = 233;
inline constexpr int32_t kTableDeleteLineCommand = 234;

// Column kinds of the column resource.
namespace TableColumnOp {
inline constexpr int16_t kEdit = 2;
inline constexpr int16_t kDefaultCritName = 21;
inline constexpr int16_t kCheck = 54;
inline constexpr int16_t kCheckSecond = 72;
inline constexpr int16_t kResCritName = 76;
} // namespace TableColumnOp

// Location codes of the grid's internal errors.
namespace TableError {
inline constexpr int16_t kMissingResource = 2;
inline constexpr int16_t kRefusedItem = 42; // a ';' item, a refused column kind or an empty footer
inline constexpr int16_t kOtherNonEntry = 52;
inline constexpr int16_t kBindingMismatch = 64;
inline constexpr int16_t kColumnZeroRefused = 66;
inline constexpr int16_t kNoTableProc = 85;
inline constexpr int16_t kUnknownItem = 86;
inline constexpr int16_t kNoActivePart = 96;
inline constexpr int16_t kCloseInactive = 97;
inline constexpr int16_t kNoFooter = 101;
} // namespace TableError

// One binding argument of TableSetOffsets and TableInitFooter: the kind (a field type for an edit column or
// field, else the column op; 6 for a footer check box), the binder, and for op 21 the criterion and view.
struct TableBinding {
    int32_t kind = 0;
    std::shared_ptr<FODataBinder> binder;
    int32_t critID = 0;
    int32_t view = 0;
};
// Binds grid columns to members of the row type: `constexpr TableColumns<Row> bind{};`, then
// `bind(kind, &Row::member, "name")` for each column.
template <class Row>
struct TableColumns {
    template <class M>
    TableBinding operator()(int32_t kind, M Row::*member, const char* name) const {
        return {kind, FODataBinder::dataBinderWithData(member, QString::fromLatin1(name))};
    }
};

// ---- Columns and footer fields ---------------------------------------------------------------------------

struct PeloraTableField {
    QString identifier; // the title; lines parted by "\n"
    double width = 0;
    double minWidth = 0;
    double maxWidth = 0;
    bool hidden = false;
    bool editable = true;
    bool hasImage = false;
    int16_t imageID = 0;
    QRectF curRect; // its cell in the open row
    int16_t op = 0;
    int16_t fieldType = 0;
    int16_t just = 0;
    bool isVisible = true; // the editor is shown in the open row
    bool grayColumn = false;
    int16_t fieldId = 0;
    int16_t row = 0;
    std::shared_ptr<FormObj> formObj; // the cell editor

    bool colVisible() const { return !hidden; }
    bool isCheck() const { return op == TableColumnOp::kCheck || op == TableColumnOp::kCheckSecond; }
    QString description() const;
};

struct TableFtrField {
    int32_t command = 0; // 0 under a column, 1 by offsets
    int16_t dataSize = 0;
    int16_t field = -1;
    int16_t row = 0;
    int16_t col = 0;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t just = 0;
    QString description() const;
};

// The font metrics the grid measures with (those of the drawing layer's small font).
struct TableFontMetrics {
    int16_t height = 0;
    int16_t ascent = 0;
    int16_t leading = 0;
    int16_t avgWidth = 0;
};

// What creating a grid takes.
struct PeloraTableCreate {
    int16_t resID = 0;
    TFWindowRef window = nullptr;
    QRectF tableRect;
    TableProc proc;
    // An empty record of the owner's row type.
    std::unique_ptr<TableRowBuffer> rowPrototype;
    FormObj* formObj = nullptr; // the owning form object (FOTable), may be none
    int16_t helpOffset = 0;
    uint16_t identifier = 0;
    QFont font;
    ListObjView* view = nullptr;
    ListScrollBarFactory scrollBar;
    // The form the grid lies on: its connection is the footer form's.
    FormMgr* form = nullptr;
};

class PeloraTable : public ListObj {
public:
    // Builds the grid (columns through message 23). Building that fails leaves a grid without columns,
    // footer or row buffer.
    explicit PeloraTable(PeloraTableCreate create);
    ~PeloraTable() override;

    void setListRect(const QRectF& rect) override;

    // ---- Columns
    std::vector<PeloraTableField>& fields() { return peloraTableFields_; }
    const std::vector<PeloraTableField>& fields() const { return peloraTableFields_; }
    int16_t columns() const { return static_cast<int16_t>(peloraTableFields_.size()); }
    int32_t rows() const { return totalItems; }
    int16_t lastVisField() const;
    int16_t currentFieldNumber();
    void close();

    // ---- Rows (LineItemTableRows.cpp)
    bool selectRow(int32_t row, bool selectField, int16_t whatField);
    bool exitRow(bool validate);
    bool validateRow(bool validate, bool copyData);
    void closeRow(bool store);

    // A message to the owner's procedure; 0 without one.
    FormWord tell(int16_t message, int16_t part, FormWord p = 0, FormWord q = 0);
    FormWord bufferWord(TableRowBuffer* buffer) const { return reinterpret_cast<FormWord>(buffer); }

    // ---- Geometry (LineItemTableDraw.cpp)
    void calcTableRegions(const QRectF& rect, bool columnWidths);
    void calcColumnWidths();
    // The widths the rows' texts ask of each column (0 where a column shows none).
    std::vector<double> contentWidths();
    // Widens the columns whose rows' texts are cut, from the spare width and the columns wider than their
    // texts.
    void fitColumnsToContent(double spare);

    // Fonts metrics used for geometry: those of the drawing layer unless a test pins others.
    static const TableFontMetrics& metrics();
    static void setMetricsForTesting(std::optional<TableFontMetrics> m);

    QRectF tableRect;
    QRectF titleRect;
    QRectF bodyRect;
    QRectF footerRect;
    std::vector<TableFtrField> ftrFields;
    std::unique_ptr<FormMgr> hFooterForm;
    FormDataRef hFooterData;
    std::unique_ptr<TableRowBuffer> hElementData;
    std::unique_ptr<TableRowBuffer> hTempData;
    std::vector<QRectF> ibeamRgn;
    TableProc proc;
    int32_t tableID = 0;
    uint32_t style = 1;
    int16_t footerBorderStyle = 2;
    int16_t payrollFormType = 0;
    int16_t brushColorID = 0;
    int16_t textColorID = 0;
    int32_t textRow = -1;
    QSizeF minSize;
    int16_t maxWidth = 0;
    int16_t elementDataSize = 0;
    int16_t numTitleLines = 1;
    int16_t helpOffset = 0;
    bool curRowVisible = true;
    bool curRowIsOpen = false;
    bool isActive = false;
    bool bodyActive = false;
    bool footerActive = false;
    bool eraseFooterBackground = true;
    uint16_t identifier = 0;
    int16_t lastActiveFieldNumber = -1;
    int16_t linesPerRow = 1;
    FormMgr* form = nullptr;
    // The column whose editor has the focus, as the editors report it (the responder chain's answer).
    int16_t focusedField = -1;
    // Set while the grid itself moves the list's selection or shifts its items, so that the list's
    // selection notices do not open or close rows behind its back.
    bool selectingRow = false;
    bool adjustingList = false;
    // Set while the open row is validated: the cell editor's validation reaches the grid again through
    // its owner, and the row is validated and stored once.
    bool validatingRow = false;
    bool closed = false;

private:
    std::vector<PeloraTableField> peloraTableFields_;
    friend int16_t TableSetOffsets(PeloraTable*, int32_t, const std::vector<TableBinding>&);
    friend int16_t TableInitFooter(PeloraTable*, FormDataRef, int16_t, const std::vector<TableBinding>&);
};

// ---- Columns, resources and row data (LineItemTableColumns.cpp) -------------------------------------------

// Builds the columns from the 'MTBL' resource; 0 when every column got its editor.
int16_t TableSetOffsets(PeloraTable* table, int32_t tableID, const std::vector<TableBinding>& bindings);
int16_t GetFieldIndex(const PeloraTable* table, int16_t fieldId);
// Moves the editor's view into the grid's and marks it as the cell editor of the column index.
void setIsTableField(FormObj* editor, PeloraTable* table, int16_t index);

int32_t TableGetID(const PeloraTable* table);
int16_t TableGetHelpID(PeloraTable* table);
int16_t TableGetLastActiveField(PeloraTable* table);
int32_t TableGetLastActiveRow(const PeloraTable* table);
int32_t TableGetTotRows(const PeloraTable* table);
FormObj* TableGetObj(const PeloraTable* table, int16_t index);
void TableSetFieldFormat(PeloraTable* table, int16_t index, uint32_t flags);
void TableAddFieldFormat(PeloraTable* table, int16_t index, uint32_t flags);
void TableClearFieldFormat(PeloraTable* table, int16_t index, uint32_t flags);
void TableSetTotRows(PeloraTable* table, int32_t rows);

// ---- Editing rows (LineItemTableRows.cpp)
// ------------------------------------------------------------------

int16_t TableGetFirstField(PeloraTable* table);
bool TableSelectField(PeloraTable* table, int16_t index, int16_t a, int16_t b, bool select);
void ShowEditFields(PeloraTable* table);
void HideEditFields(PeloraTable* table);
void AdjustTableFields(PeloraTable* table);
void TableFillFields(PeloraTable* table);
bool TableRowEmpty(PeloraTable* table, int32_t row);
void TableUndoCurRow(PeloraTable* table);
bool PeloraTableOpen(PeloraTable* table, int16_t focusType, int16_t direction);
bool PeloraTableClose(PeloraTable* table, bool validate, int16_t direction, int16_t focusType);
bool TableOpenBody(PeloraTable* table, int16_t focusType, int16_t entry);
bool TableCloseBody(PeloraTable* table, bool validate);
bool TableValidate(PeloraTable* table, bool validate, bool copyData);
bool TableClick(PeloraTable* table, const FormEvent* event);
bool TableKeyDown(PeloraTable* table, uint16_t key, uint32_t modifiers);
bool TableDoCommand(PeloraTable* table, int32_t command, bool fromUser);
bool TableValidateUserInterfaceItem(PeloraTable* table, const FormMenuItem& item);
bool TableInsertRows(PeloraTable* table, int32_t row, int32_t count);
bool TableDeleteRows(PeloraTable* table, int32_t row, int32_t count);
bool TableReinit(PeloraTable* table);
void TableDataChanged(PeloraTable* table, int16_t fieldId);
void TableNotifyObjs(PeloraTable* table, int16_t notice, const FormNotify* data);
void TableWindowKeynessChanged(PeloraTable* table);
// The cell editors' procedure; the editor's reference is the grid.
FormWord TableFormObjProc(FormObj* editor, int16_t message, FormWord p, FormWord q, FormWord);
// The list procedure of the grid's list part.
FormWord TableListProc(ListObj* list, int16_t message, FormWord a, FormWord b, FormWord c);

// ---- Geometry and drawing (LineItemTableDraw.cpp) --------------------------------------------------------

void TableSize(PeloraTable* table, const QRectF& rect);
// After the rows changed: the columns take the widths the rows' texts ask, when they changed.
void TableFitColumnsToRows(PeloraTable* table);
void TableInval(PeloraTable* table);
void TableShow(PeloraTable* table);
void TableHide(PeloraTable* table);
void ScrollTableRowIntoView(PeloraTable* table);
void TableShowColumn(PeloraTable* table, int16_t fieldId);
void TableHideColumn(PeloraTable* table, int16_t fieldId);
bool TableColumnIsVisible(const PeloraTable* table, int16_t fieldId);
bool TableSetColumnPosition(PeloraTable* table, int16_t fieldId, int16_t index);
void TableSetColumnTitle(PeloraTable* table, int16_t fieldId, const QString& title);
void TableSetColumnTitleIcon(PeloraTable* table, int16_t fieldId, int16_t iconID);
void TableDisableColumn(PeloraTable* table, int16_t fieldId, bool gray);
void TableEnableColumn(PeloraTable* table, int16_t fieldId);
// The list view of the column's editor: its default and its current one.
void TableSetDefaultColumnView(PeloraTable* table, int16_t fieldId, int16_t view);
void TableChangeColumnView(PeloraTable* table, int16_t fieldId, int16_t view);
void TableShowField(PeloraTable* table, int16_t index);
void TableHideField(PeloraTable* table, int16_t index);
// Draws the grid into the context that has the drawing focus.
void TableDraw(PeloraTable* table, const QRectF& update);
void DrawTableHeader(PeloraTable* table);
void TableInitDevice(PeloraTable* table);
void TableRedrawFields(PeloraTable* table, int32_t fieldMask, int32_t row);
void TableRedrawRow(PeloraTable* table, int32_t row);
// The top of the text of a header title of n lines.
double TableHeaderTextTop(const PeloraTable* table, int lines);
// Where the header draws each line of each visible column's title: centred (1), or left-aligned (0) when a
// one-line title is wider than its cell.
struct TableTitleLine {
    int16_t column = 0;
    QString text;
    QRectF rect;
    int16_t just = 1;
};
std::vector<TableTitleLine> TableHeaderLayout(const PeloraTable* table);
// The record a row shows: the open row's edit buffer, else the row read into the scratch record (valid until
// the next read); *blank gets the row's blank-cell bits. Null without a record.
TableRowBuffer* TableShownRecord(PeloraTable* table, int32_t row, uint32_t* blank);
// The text the cell of column `index` shows for the row's record; none for a check column or a cell that
// shows nothing.
std::optional<QString> TableCellShownText(PeloraTable* table, int32_t row, size_t index,
                                          TableRowBuffer* record);
// A check column's state in the record (0 clear, 1 checked, 2 the second mark).
int32_t TableCellCheckState(const PeloraTableField& field, TableRowBuffer* record);
// List messages 3 (one line of rows) and 5 (erase an area).
bool TableDrawLine(PeloraTable* table, const ListObjDrawHelper& helper);
void TableEraseArea(PeloraTable* table, const QRectF& area);
FormObj* TablePoint2FormObj(const PeloraTable* table, const QPointF& point);
int16_t TablePoint2Column(const PeloraTable* table, const QPointF& point);
bool TableSetCursor(PeloraTable* table, const QPointF& point);
// The area in which the cursor set at the point stays right; without a point, the grid above its footer.
std::optional<QRectF> TableGetCursorRgn(PeloraTable* table, const QPointF* point);
void AddToTableIBeamRgn(PeloraTable* table, const QRectF& rect);
void RemoveFromTableIBeamRgn(PeloraTable* table, const QRectF& rect);

// ---- The footer (LineItemTableFooter.cpp) -----------------------------------------------------------------

// Builds the footer form from the 'TFTR' resource; 0 success, 1 failure.
int16_t TableInitFooter(PeloraTable* table, FormDataRef footerData, int16_t resID,
                        const std::vector<TableBinding>& bindings);
// The height of the footer band (0 without footer fields).
double TableFooterHeight(const PeloraTable* table);
void TablePlaceFooterFields(PeloraTable* table);
FormWord TableFooterProc(FormMgr* form, int16_t message, FormObj* object, int16_t id, FormWord p, FormWord q,
                         FormWord);
bool TableOpenFooter(PeloraTable* table, int16_t focusType, int16_t entry);
bool TableCloseFooter(PeloraTable* table, bool validate);
void TableFtrHide(PeloraTable* table, int16_t id);
void TableFtrShow(PeloraTable* table, int16_t id);
void TableFtrDisable(PeloraTable* table, int16_t id);
void TableFtrEnable(PeloraTable* table, int16_t id);
void TableSetFtrFieldTitle(PeloraTable* table, int16_t id, const QString& title);
// The footer object's list view; ids outside the footer's objects are ignored.
void TableFtrChangeFieldView(PeloraTable* table, int16_t id, int16_t view);
void TableSetFtrFieldFormat(PeloraTable* table, int16_t id, uint32_t flags);
void TableAddFtrFieldFormat(PeloraTable* table, int16_t id, uint32_t flags);
void TableClearFtrFieldFormat(PeloraTable* table, int16_t id, uint32_t flags);
FormObj* TableGetFtrFieldObj(PeloraTable* table, int16_t id);
void TableFtrDataChanged(PeloraTable* table, int16_t id);
void TableSelectFtrField(PeloraTable* table, int16_t id);
bool TableDoAccelerator(PeloraTable* table, uint16_t key);
uint16_t TableCheckForAccelerator(PeloraTable* table, uint16_t key);
