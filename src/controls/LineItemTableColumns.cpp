// The grid's columns from its column resource, the row records, creation, the accessors the transaction
// forms call, and closing.

#include "controls/LineItemTable.h"

#include "controls/FOControlCommon.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "forms/FormBuild.h"
#include "forms/TableResources.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The list part never hides the view: showing the grid is its form object's business.
constexpr uint32_t kTableListStyle = kListBorder | kListAlwaysShowScrollBar | kListVisible;
// Goes to an editor as the fifth creation argument; see editArgs.
constexpr int16_t kEditorBorderStyle = 11;
// Columns of kinds 21 and 76 are built with this field type, whatever type their resource item
// carries.
constexpr int16_t kTypeAheadFieldType = 37;
// Gives the hidden editors a rectangle to be created with, before the grid's geometry is worked
// out.
const QRectF kPlaceholderRect(0, 0, 50, 17);

// Values reported with a binding that does not match its column.
constexpr int32_t kMismatchEdit = 2306;
constexpr int32_t kMismatchName = 2362;
constexpr int32_t kMismatchNoCrit = 2365;
constexpr int32_t kMismatchCheck = 2267;

// One column of these kinds refuses the whole resource, before TableSetOffsets touches the grid.
bool isRefusedColumnOp(int16_t op) {
    return op == 8 || op == 34 || op == 69 || op == 70;
}

// FieldInfo's charWidth is an index into the width table, not a width. An unknown field type or an
// index past the table's end falls back to entry 0, so the table must have at least one entry.
int16_t charWidthOf(int16_t fieldType) {
    const auto& widths = GetFieldCharWidths();
    const FieldInfo* info = GetFieldInfo(fieldType);
    const size_t k = info && info->charWidth < widths.size() ? info->charWidth : 0;
    return widths[k];
}

// Two tables grow their third or second column downwards as the text needs.
bool expandsVertically(int32_t tableID, int16_t index) {
    return (tableID == 20300 && index == 2) || (tableID == 10000 && index == 1);
}

// The object id is the column's index in the grid, not the resource's field id, and refCon carries
// the grid itself so that TableFormObjProc can get back to it.
std::shared_ptr<FormObj> makeEditor(PeloraTable* table, int16_t kind, uint32_t style, int16_t index,
                                    const FOColor& color, uint32_t statusFlags,
                                    std::shared_ptr<FODataBinder> binder, std::vector<FormArg> args) {
    FormObjCreateArgs c;
    c.kind = kind;
    c.style = style;
    c.id = index;
    c.parent = table->window;
    c.rect = kPlaceholderRect;
    c.color = color;
    c.statusFlags = statusFlags;
    c.refCon = table;
    c.proc = TableFormObjProc;
    c.dataBinder = std::move(binder);
    c.args = std::move(args);
    return FormObjCreate(c);
}

// The arguments are positional, so their order must stay. formatInfo is an empty std::any for a
// plain edit column and holds the loaded criteria for a type-ahead one, which also passes 0 for
// maxChars.
std::vector<FormArg> editArgs(int32_t maxChars, int16_t just, std::any formatInfo) {
    return {FormArg(maxChars),
            FormArg(int32_t(-1)),
            FormArg(int32_t(just)),
            FormArg(std::move(formatInfo)),
            FormArg(int32_t(kEditorBorderStyle)),
            FormArg(int32_t(1)),
            FormArg(int32_t(0)),
            FormArg(int32_t(0))};
}

} // namespace

// Only a null title prints as "missing"; an empty but non-null one prints as nothing.
QString PeloraTableField::description() const {
    return QStringLiteral("PeloraTableField, identifier:%1 isHidden:%2 width:%3, minWidth:%4, maxWidth:%5")
        .arg(identifier.isNull() ? QStringLiteral("missing") : identifier,
             hidden ? QStringLiteral("YES") : QStringLiteral("NO"), QString::number(width, 'f', 6),
             QString::number(minWidth, 'f', 6), QString::number(maxWidth, 'f', 6));
}

QString TableFtrField::description() const {
    return QStringLiteral("TableFtrField command:%1, dataSize:%2, field:%3, row:%4, col:%5, xOffset:%6, "
                          "yOffset:%7, width:%8, height:%9, just:%10")
        .arg(command)
        .arg(dataSize)
        .arg(field)
        .arg(row)
        .arg(col)
        .arg(xOffset)
        .arg(yOffset)
        .arg(width)
        .arg(height)
        .arg(just);
}

// ---- Creation -------------------------------------------------------------------------------------------

namespace {
// Runs before any PeloraTable member exists, so it reads only the creation record, and by const
// reference because the constructor still moves the procedure out of it afterwards. The list
// starts with no items; the real count is asked for once the columns are built.
ListObjCreate listCreate(const PeloraTableCreate& c) {
    ListObjCreate l;
    l.window = c.window;
    l.listRect = c.tableRect;
    l.totalItems = 0;
    l.formObj = c.formObj;
    l.style = kTableListStyle;
    l.lineType = 0;
    l.proc = TableListProc;
    l.font = c.font;
    l.view = c.view;
    l.isCocoaList = false;
    l.largeScrollBars = false;
    l.scrollBar = c.scrollBar;
    return l;
}
} // namespace

// Calls the owner's procedure while the grid is still being made: message 23 for body and footer,
// then 2 for the row count and 3 for the first row. An owner must answer these through the table
// pointer it is passed, as its own pointer to the grid is not set yet.
PeloraTable::PeloraTable(PeloraTableCreate c) : ListObj(listCreate(c)) {
    tableRect = c.tableRect;
    proc = std::move(c.proc);
    tableID = c.resID;
    helpOffset = c.helpOffset;
    identifier = c.identifier;
    form = c.form;
    // The error does not stop the construction: tell then answers 0, which counts as built, and
    // the grid ends up with no columns and no rows.
    if (!proc)
        TF_ERROR(TableError::kNoTableProc, c.resID, 1);
    // Must come before message 23, because TableSetOffsets points the columns' binders at this
    // record.
    if (c.rowPrototype) {
        hElementData = c.rowPrototype->clone();
        hElementData->clear();
        elementDataSize = hElementData->size();
    }

    // An answer of 0 means success. The footer is asked for only when the body succeeded.
    const bool built = tell(TableMsg::kBuild, TablePart::kBody, tableID) == 0 &&
                       tell(TableMsg::kBuild, TablePart::kFooter, tableID) == 0;
    // The editors are closed before their columns are dropped, and the record their binders refer
    // to goes last. closed stays false, so close() still sends message 6 later.
    if (!built) {
        hFooterForm.reset();
        ftrFields.clear();
        for (PeloraTableField& f : peloraTableFields_)
            if (f.formObj)
                f.formObj->close();
        peloraTableFields_.clear();
        hElementData.reset();
        return;
    }

    // The widest line of a multi-line row decides the sizes.
    std::map<int16_t, std::pair<double, double>> perLine;
    // Lines are numbered from 0, hence the + 1 for linesPerRow below.
    int16_t lastLine = 0;
    for (const PeloraTableField& f : peloraTableFields_) {
        perLine[f.row].first += f.minWidth;
        perLine[f.row].second += f.maxWidth;
        lastLine = std::max(lastLine, f.row);
    }
    // The two maxima are taken separately and may come from different lines.
    double widest = 0, widestMax = 0;
    for (const auto& [line, sums] : perLine) {
        widest = std::max(widest, sums.first);
        widestMax = std::max(widestMax, sums.second);
    }
    // At its smallest the columns still fit inside the frame beside the scroll bar: the last one whole.
    minSize.setWidth(widest + 2 + (hVScroll ? hVScroll->scrollerWidth() : 0));
    maxWidth = static_cast<int16_t>(widestMax);
    linesPerRow = static_cast<int16_t>(lastLine + 1);

    // The scratch record is made only after a successful build, so during message 23 hTempData is
    // still null.
    hTempData = hElementData ? hElementData->clone() : nullptr;
    // A zero width asks for the natural width. The scroll bar is added in either case: with
    // maxWidth 400 and a scroller of 15, a width of 0 becomes 415 and a width of 300 becomes 315.
    if (tableRect.width() == 0)
        tableRect.setWidth(maxWidth);
    tableRect.setWidth(tableRect.width() + (hVScroll ? hVScroll->scrollerWidth() : 0));

    // Needs the final width from above, and must precede setListRect, which takes bodyRect.
    calcTableRegions(tableRect, true);
    minSize.setHeight(tableRect.height());
    ListSetTotalItems(*this, static_cast<int32_t>(tell(TableMsg::kRowCount, TablePart::kBody)));
    ListSetItemHeight(*this, linesPerRow);
    setListRect(bodyRect);
    // Row 0 is requested whatever the row count, so the owner's procedure has to cope with it when
    // it has no rows.
    if (hElementData)
        tell(TableMsg::kReadRow, TablePart::kBody, 0, bufferWord(hElementData.get()));
}

// Closing here can still send message 6, so whatever the owner's procedure captures must outlive
// the grid unless close() was called earlier.
PeloraTable::~PeloraTable() {
    close();
}

FormWord PeloraTable::tell(int16_t message, int16_t part, FormWord p, FormWord q) {
    return proc ? proc(this, message, part, p, q) : 0;
}

void PeloraTable::close() {
    if (closed)
        return;
    // Set before the editors and the owner are called, so that a nested close() returns at once.
    closed = true;
    for (PeloraTableField& f : peloraTableFields_)
        if (f.formObj)
            f.formObj->close();
    // By the time message 6 arrives the columns are gone, while the footer form and the row
    // records still exist.
    peloraTableFields_.clear();
    tell(TableMsg::kClosing, TablePart::kBody);
    hFooterForm.reset();
    ListDestroy(*this);
}

// Gives -1 when there are no columns or all are hidden.
int16_t PeloraTable::lastVisField() const {
    for (int16_t i = columns() - 1; i >= 0; --i)
        if (peloraTableFields_[size_t(i)].colVisible())
            return i;
    return -1;
}

// Not const because it remembers the focused column. An inactive grid, or an active one with no
// editor focused, answers with the last remembered column, which is -1 until there has been one.
int16_t PeloraTable::currentFieldNumber() {
    if (!isActive)
        return lastActiveFieldNumber;
    if (focusedField >= 0)
        lastActiveFieldNumber = focusedField;
    return lastActiveFieldNumber;
}

// ---- Building the columns -------------------------------------------------------------------------------

int16_t TableSetOffsets(PeloraTable* table, int32_t tableID, const std::vector<TableBinding>& bindings) {
    const CarbonResourceMgr::Resource at(CarbonResourceMgr::fourCC("MTBL"), static_cast<int16_t>(tableID));
    if (!at.Exists()) {
        TF_ERROR(TableError::kMissingResource, tableID, 1);
        return 1;
    }
    const TableColumnsRes res = ReadTableColumns(at);
    // A separator item or a refused kind would once have ended the program; the compiler refuses them, and
    // a resource made otherwise builds no columns.
    if (!res.separatorsAfter.empty()) {
        TF_ERROR(TableError::kRefusedItem, tableID, 1);
        return 1;
    }
    // Checked for all columns before anything is changed, so a refusal leaves the grid's title
    // lines and existing columns as they were.
    for (const TableFieldResource& r : res.columns)
        if (isRefusedColumnOp(r.op)) {
            TF_ERROR(TableError::kRefusedItem, r.op, 1);
            return 1;
        }

    table->numTitleLines = res.numTitleLines;
    auto& fields = table->peloraTableFields_;
    fields.clear();
    fields.reserve(res.columns.size());
    bool ok = true;
    size_t next = 0;
    // Bindings are matched by order, not by field id, so leaving one out shifts all the later
    // ones. When they run out, the column gets kind 0 and no binder.
    auto takeBinding = [&]() -> TableBinding {
        return next < bindings.size() ? bindings[next++] : TableBinding{};
    };
    const auto count = static_cast<int16_t>(res.columns.size());
    for (const TableFieldResource& r : res.columns) {
        // Equals the resource position, because a column that fails to get an editor is stored
        // too.
        const auto index = static_cast<int16_t>(fields.size());
        FOColor color;
        // The owner may write the colour through this pointer, which is valid only during the
        // call. The answer is ignored.
        table->tell(TableMsg::kNewColor, TablePart::kBody, reinterpret_cast<FormWord>(&color));
        PeloraTableField col;
        col.identifier = r.label;
        col.op = r.op;
        col.fieldId = r.fieldId;
        col.row = r.row;
        col.fieldType = r.fieldType;
        col.just = r.just;
        std::shared_ptr<FormObj> editor;
        int16_t charWidth = 0;
        switch (r.op) {
        case TableColumnOp::kEdit: {
            TableBinding b = takeBinding();
            // The binder works on the open row's record itself; replacing hElementData later would
            // leave it on the old one.
            if (b.binder && table->hElementData)
                b.binder->setData(table->hElementData->ref());
            // A mismatch is reported, but the editor is still made and the build does not fail for
            // it alone.
            if (b.kind != r.fieldType)
                TF_ERROR(TableError::kBindingMismatch, kMismatchEdit, 1);
            const uint32_t status = expandsVertically(tableID, index)
                                        ? (kFormStatusHidden | kFormStatusExpands)
                                        : kFormStatusHidden;
            editor = makeEditor(table, kFOEdit, uint16_t(r.fieldType), index, color, status, b.binder,
                                editArgs(r.dataWidth, r.just, {}));
            charWidth = charWidthOf(r.fieldType);
            break;
        }
        case TableColumnOp::kDefaultCritName:
        case TableColumnOp::kResCritName: {
            TableBinding b = takeBinding();
            if (b.binder && table->hElementData)
                b.binder->setData(table->hElementData->ref());
            if (b.kind != r.op)
                TF_ERROR(TableError::kBindingMismatch, kMismatchName, 1);
            std::any crit;
            // Kind 21 takes its criterion and view from the binding; kind 76 takes the criterion
            // from the resource's field type, so a field type of 0 leaves it without criteria.
            if (r.op == TableColumnOp::kDefaultCritName) {
                crit = FormBuildLoadCriteria(21, int16_t(b.critID), int16_t(b.view));
            } else if (r.fieldType == 0) {
                TF_ERROR(TableError::kBindingMismatch, kMismatchNoCrit, 1);
            } else {
                crit = FormBuildLoadCriteria(76, r.fieldType, 76);
            }
            // Without criteria no editor is made, which makes the whole call return 1 below.
            if (crit.has_value()) {
                editor = makeEditor(table, kFOEdit, kTypeAheadFieldType, index, color, kFormStatusHidden,
                                    b.binder, editArgs(0, 0, std::move(crit)));
                col.fieldType = kTypeAheadFieldType;
            }
            charWidth = charWidthOf(kTypeAheadFieldType);
            break;
        }
        case TableColumnOp::kCheck:
        case TableColumnOp::kCheckSecond: {
            TableBinding b = takeBinding();
            if (b.binder && table->hElementData)
                b.binder->setData(table->hElementData->ref());
            // Either check kind is accepted for either column; the resource's kind alone selects
            // the editor's style.
            if (b.kind != TableColumnOp::kCheck && b.kind != TableColumnOp::kCheckSecond)
                TF_ERROR(TableError::kBindingMismatch, kMismatchCheck, 1);
            editor = makeEditor(table, kFOClr, r.op == TableColumnOp::kCheck ? 0 : 256, index, color,
                                kFormStatusHidden, b.binder, {});
            charWidth = GetFieldCharWidths()[0];
            break;
        }
        default:
            TF_ERROR(TableError::kUnknownItem, r.op, 1);
            break;
        }
        // Widths in the resource count characters. With a character width of 7, a maximum of 10
        // gives 7 * 10 + 4 = 74 and a minimum of 6 gives 46; a minimum of -1 means the same as the
        // maximum.
        col.maxWidth = double(charWidth) * r.maxWidth + 4;
        // Has to precede the minimum width, which copies this 28 when the resource says -1.
        if (col.isCheck() && r.fieldId == 15)
            col.maxWidth = 28;
        col.minWidth = r.minWidth == -1 ? col.maxWidth : double(charWidth) * r.minWidth + 4;
        // The column is kept so that later indexes stay in step, and the loop goes on to report
        // further problems before 1 is returned.
        if (!editor) {
            ok = false;
            col.width = col.maxWidth;
            fields.push_back(std::move(col));
            continue;
        }
        // The last column gets one extra unit, so 46 to 74 becomes 47 to 75.
        if (index >= count - 1) {
            col.minWidth += 1;
            col.maxWidth += 1;
        }
        // A column of 500 or more keeps the width 0 here.
        if (col.maxWidth < 500)
            col.width = col.maxWidth;
        col.hidden = false;
        col.editable = editor->isEditable();
        col.formObj = editor;
        fields.push_back(std::move(col));
        setIsTableField(editor.get(), table, index);
    }
    return ok ? 0 : 1;
}

// Requires the column's final index, and the grid's font and formObj, both set by the time message
// 23 is sent.
void setIsTableField(FormObj* editor, PeloraTable* table, int16_t index) {
    if (!editor)
        return;
    editor->setIsTableField(true, index, table->formObj);
    if (auto* control = dynamic_cast<FOControlCommon*>(editor)) {
        control->setAccessibilityDescription(0, static_cast<int16_t>(table->tableID));
        // The open row shows its text in the font the grid draws its other rows in.
        if (FormViewer* viewer = control->formViewer())
            viewer->setFieldFont(table->font);
    }
}

// The first match wins when a field id occurs twice; -1 means none.
int16_t GetFieldIndex(const PeloraTable* table, int16_t fieldId) {
    if (!table)
        return -1;
    const auto& f = table->fields();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].fieldId == fieldId)
            return static_cast<int16_t>(i);
    return -1;
}

// ---- Accessors --------------------------------------------------------------------------------------------

int32_t TableGetID(const PeloraTable* table) {
    return table ? table->tableID : -1;
}

// With table 10000, offset 200 and column 3 this gives 10203; before any column has had the focus
// the -1 gives 10199.
int16_t TableGetHelpID(PeloraTable* table) {
    if (!table)
        return 0;
    return static_cast<int16_t>(table->tableID + table->helpOffset + table->currentFieldNumber());
}

int16_t TableGetLastActiveField(PeloraTable* table) {
    return table ? table->currentFieldNumber() : -1;
}

int32_t TableGetLastActiveRow(const PeloraTable* table) {
    return table ? table->selection : -1;
}

int32_t TableGetTotRows(const PeloraTable* table) {
    return table ? table->totalItems : 0;
}

// Takes a column index, not a field id; use GetFieldIndex to convert. The column owns the object,
// so the pointer must not be kept past close().
FormObj* TableGetObj(const PeloraTable* table, int16_t index) {
    if (!table || index < 0 || index >= table->columns())
        return nullptr;
    return table->fields()[size_t(index)].formObj.get();
}

// Replaces the whole flag set, unlike the add and clear variants below. An index out of range is
// ignored in all three.
void TableSetFieldFormat(PeloraTable* table, int16_t index, uint32_t flags) {
    if (FormObj* o = TableGetObj(table, index))
        o->setObjDataFormat(flags);
}

void TableAddFieldFormat(PeloraTable* table, int16_t index, uint32_t flags) {
    if (FormObj* o = TableGetObj(table, index))
        o->setObjDataFormat(o->objDataFormat() | flags);
}

// Other flags stay: clearing 2 from 6 leaves 4.
void TableClearFieldFormat(PeloraTable* table, int16_t index, uint32_t flags) {
    if (FormObj* o = TableGetObj(table, index))
        o->setObjDataFormat(o->objDataFormat() & ~flags);
}

// Changes only the list's count; the owner is not asked for message 2 here.
void TableSetTotRows(PeloraTable* table, int32_t rows) {
    if (table)
        ListSetTotalItems(*table, rows);
}
