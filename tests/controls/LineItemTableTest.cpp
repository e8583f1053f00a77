// The line-item grid against a recording table procedure and stand-in cell editors: columns from the
// column resource, the row protocol as traces of the owner's messages, widths, the header and row drawing,
// and the footer's placement.

#include "controls/LineItemTable.h"
#include "forms/TableResources.h"

#include "FormTestSupport.h"
#include "printing/engine/DrawContext.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The record behind a body row, one member per column of the usual four-column table.
struct Line {
    QString item;
    int16_t qty = 0;
    int8_t tax = 0;
    QString memo;
};

// A line with an item text, which is what makes the procedure below count it as not empty.
Line line(const QString& item) {
    Line l;
    l.item = item;
    return l;
}

struct Totals {
    BalType subtotal;
    BalType total;
    bool later = false;
};

// A view that is in the key window whenever asked and ignores repaint requests, so a test has to
// call for drawing itself.
class ListView : public ListObjView {
public:
    bool isHidden() const override { return hidden; }
    void setHidden(bool h) override { hidden = h; }
    void setNeedsDisplay(const QRectF&) override {}
    bool isWindowKey() const override { return true; }
    void makeFirstResponder() override {}
    void focusRingNeedsDisplay() override {}
    bool hidden = false;
};

// One message as the procedure got it. Equality compares the four members, so a word that differs
// from run to run has to be levelled before traces are compared.
struct Sent {
    int16_t message;
    int16_t part;
    FormWord p, q;
    bool operator==(const Sent&) const = default;
};

// Lets a failed trace comparison print messages as, for example, {9/0 3,2}.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{" << s.message << "/" << s.part << " " << s.p << "," << s.q << "}";
}

// The location codes of the internal errors reported so far.
std::vector<int> errorCodes(const ScriptedAlertPresenter& alerts) {
    std::vector<int> out;
    static const QRegularExpression code(QStringLiteral("C=(\\d+), V="));
    for (const AlertRequest& r : alerts.shown) {
        // Both texts are searched as one, so the code is found whichever of them holds it. An
        // alert without a code adds nothing to the list.
        const auto m = code.match(r.message + r.informativeText);
        if (m.hasMatch())
            out.push_back(m.captured(1).toInt());
    }
    return out;
}

// Fixed font metrics, so that layouts do not depend on the fonts installed. The first number is
// the line height and the last the character width: footer objects of 8 eighths by 20 fifths come
// out 16 high and 20 wide.
constexpr TableFontMetrics kPinned{16, 12, 2, 5};

// Holds the owner's data, the answers it is to give and a trace of what it was asked. A test sets
// the answers, calls make(), acts on the table and then compares the trace or the table's state.
class LineItemTableTest : public FormFixture {
public:
    LineItemTableTest() { PeloraTable::setMetricsForTesting(kPinned); }
    ~LineItemTableTest() override {
        // The table goes while the pinned metrics are still in force; after that the real ones
        // return for other tests.
        table.reset();
        PeloraTable::setMetricsForTesting(std::nullopt);
    }

    // In the order of the columns in resource 32020. The number in front of a binder is the field
    // kind, which the grid compares with the kind in the resource.
    std::vector<TableBinding> lineBindings() const {
        return {{1, FODataBinder::dataBinderWithData(&Line::item, "item", 31)},
                {3, FODataBinder::dataBinderWithData(&Line::qty, "qty")},
                {54, FODataBinder::dataBinderWithData(&Line::tax, "tax")},
                {1, FODataBinder::dataBinderWithData(&Line::memo, "memo", 31)}};
    }

    // The table procedure: it records a message first and answers it second, so the trace also
    // keeps requests that are then refused.
    FormWord owner(PeloraTable* t, int16_t m, int16_t part, FormWord p, FormWord q) {
        // Colour questions are answered with 0 but kept out of the trace, which is about rows.
        if (m != TableMsg::kBackColor && m != TableMsg::kTextColor && m != TableMsg::kNewColor)
            trace.push_back({m, part, p, q});
        switch (m) {
        case TableMsg::kBuild:
            if (part == TablePart::kBody)
                return TableSetOffsets(t, int32_t(p), bindings);
            // A footerID of 0 builds a table without a footer.
            return footerID ? TableInitFooter(t, FormDataRef::of(&totals), footerID, footerBindings) : 0;
        case TableMsg::kRowCount:
            return FormWord(rows.size());
        case TableMsg::kReadRow:
            // Reading past the end gives a blank line instead of leaving the buffer as it was.
            if (Line* to = TableRowOf<Line>(q))
                *to = size_t(p) < rows.size() ? rows[size_t(p)] : Line{};
            // The flag tells the grid that some cells are blank; which ones it learns from the
            // next message, whose first word is the address of the mask to fill in.
            return blankMask ? TableMsg::kRowHasBlankCells : 0;
        case TableMsg::kBlankCells:
            *reinterpret_cast<uint32_t*>(p) = blankMask;
            return 0;
        case TableMsg::kStoreRow:
            if (const Line* from = TableRowOf<Line>(q)) {
                // A row can be stored before the list has room for it, so the list grows to hold
                // it.
                if (size_t(p) >= rows.size())
                    rows.resize(size_t(p) + 1);
                rows[size_t(p)] = *from;
            }
            return 0;
        case TableMsg::kAddRows:
            // p is the first new row and q the count: with 3 rows, a request of 3 and 2 makes 5. A
            // refusal leaves the list untouched.
            if (addRows)
                rows.resize(size_t(p + q));
            return addRows;
        case TableMsg::kValidateRow:
            // 0 means that the row may be left; another answer keeps it open.
            return rowValid ? 0 : 1;
        case TableMsg::kRowEmpty: {
            const Line* l = TableRowOf<Line>(q);
            // A line counts as empty by its item text alone, whatever the other members hold.
            return l && l->item.isEmpty() ? 1 : 0;
        }
        case TableMsg::kInsertRows:
            // p must lie within the list or at its end. The answer 1 tells the grid that the
            // change was made.
            rows.insert(rows.begin() + p, size_t(q), Line{});
            return 1;
        case TableMsg::kDeleteRows:
            // Removes rows p to p + q - 1, which must exist.
            rows.erase(rows.begin() + p, rows.begin() + p + q);
            return 1;
        default:
            return 0;
        }
    }

    // Builds a new table in place of the last. The new one is constructed before the old one is
    // destroyed, and the answers and rows must be set beforehand, since building already calls the
    // procedure.
    PeloraTable* make(int16_t resID = 32020, QRectF rect = QRectF(0, 0, 400, 200)) {
        PeloraTableCreate c;
        c.resID = resID;
        c.window = &window;
        c.tableRect = rect;
        c.proc = [this](PeloraTable* t, int16_t m, int16_t part, FormWord p, FormWord q) {
            return owner(t, m, part, p, q);
        };
        c.rowPrototype = std::make_unique<TableRow<Line>>();
        c.view = &view;
        table = std::make_unique<PeloraTable>(std::move(c));
        // The constructor has laid the table out already, so the pinned row height takes effect
        // through a second sizing.
        table->rowHeight = 16;
        TableSize(table.get(), table->tableRect);
        // Drops the messages of building and sizing; traces begin with what the test does.
        trace.clear();
        return table.get();
    }

    // The cast is unchecked: it relies on the fixture having the columns' editors made as TestObj.
    TestObj* cell(int16_t index) const { return static_cast<TestObj*>(TableGetObj(table.get(), index)); }

    // Opens the row with the column focused, as a user arriving there would.
    void openAt(int32_t row, int16_t column) {
        // An ASSERT in a helper ends the helper and not the test that called it, so a test goes on
        // even if the row did not open.
        ASSERT_TRUE(table->selectRow(row, false, -1));
        ASSERT_TRUE(TableSelectField(table.get(), column, kSelectForward, kFocusTypeMove, true));
        trace.clear();
    }

    // The messages of the row protocol (focus reports left out).
    std::vector<Sent> rowTrace() const {
        std::vector<Sent> out;
        for (const Sent& s : trace)
            if (s.message != TableMsg::kEditorFocused && s.message != TableMsg::kActivated)
                out.push_back(s);
        return out;
    }

    // Hands a key to the grid as if the column's editor had sent it. An answer of 1 means that the
    // focus stays where it was.
    FormWord key(int16_t column, uint16_t k) { return TableFormObjProc(cell(column), 15, column, k, 0); }

    // Declared ahead of the table, and so destroyed after it: the table holds a pointer to the
    // view and a procedure that uses the members in between.
    ListView view;
    std::vector<Line> rows;
    Totals totals;
    std::vector<TableBinding> bindings = lineBindings();
    int16_t footerID = 0;
    std::vector<TableBinding> footerBindings;
    // The answer to a request for more rows; 0 refuses.
    FormWord addRows = 1;
    bool rowValid = true;
    // One bit per column, bit 0 for the first; 0 means that no cell is blank.
    uint32_t blankMask = 0;
    std::vector<Sent> trace;
    std::unique_ptr<PeloraTable> table;
};

// ---- Columns -------------------------------------------------------------------------------------------

TEST_F(LineItemTableTest, ColumnsComeFromTheResourceInOrder) {
    PeloraTable* t = make();
    ASSERT_EQ(t->columns(), 4);
    const auto& f = t->fields();
    const auto& widths = GetFieldCharWidths();
    // The width of one character of a field kind, looked up the way the expected widths need it: a
    // column of 10 characters is 10 times this plus 4.
    const auto cw = [&](int16_t type) { return widths[GetFieldInfo(type)->charWidth]; };
    // Both values are computed when the table of cases is built, so a failed case does not stop
    // the others.
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"width is the character width times n plus 4", f[0].maxWidth, cw(1) * 10.0 + 4},
        {"minimum likewise", f[0].minWidth, cw(1) * 5.0 + 4},
        {"minWidth -1 is fixed", f[1].minWidth, f[1].maxWidth},
        {"fixed at its maximum", f[1].maxWidth, cw(3) * 4.0 + 4},
        {"a check column of field id 15 is 28 wide", f[2].maxWidth, 28},
        {"the last column is 1 wider", f[3].maxWidth, f[0].maxWidth + 1},
        {"and so is its minimum", f[3].minWidth, f[0].minWidth + 1},
        {"a 'B' between columns sets the header lines", double(t->numTitleLines), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(f[2].identifier, QStringLiteral("Tax"));
    // The field id comes from the resource and is not the position: the four columns include id 15
    // at position 2 and id 4 at position 3.
    EXPECT_EQ(f[3].fieldId, 4);
    for (int16_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(cell(i)) << i;
        EXPECT_TRUE(cell(i)->isTableField());
        EXPECT_EQ(cell(i)->tableFieldNumber(), i);
        // An editor carries its table and its column number, which is what a message from the
        // editor needs to find its way back.
        EXPECT_EQ(cell(i)->refCon(), t);
    }
    // The size is that of the row type given by the prototype.
    EXPECT_EQ(t->elementDataSize, int16_t(sizeof(Line)));
    EXPECT_TRUE(errorCodes(alerts).empty());
}

TEST_F(LineItemTableTest, BuildingFailuresLeaveNoColumns) {
    // The error list is compared whole, so a second report from the same failure would fail the
    // case too. The last case shows that building is all or nothing: a body already built is taken
    // back when the footer fails.
    struct Case {
        const char* what;
        int16_t resID;
        std::vector<TableBinding> bindings;
        int16_t footer;
        std::vector<int> errors;
        int16_t columns;
    } cases[] = {
        {"a missing resource", 31999, lineBindings(), 0, {2}, 0},
        {"a column kind the grid does not know", 32021, lineBindings(), 0, {86}, 0},
        {"a missing footer resource, although the body was built", 32020, lineBindings(), 31999, {2}, 0},
    };
    for (Case& c : cases) {
        // Alerts pile up across the loop, so the codes of the previous case have to go first.
        alerts.shown.clear();
        bindings = c.bindings;
        footerID = c.footer;
        PeloraTable* t = make(c.resID);
        EXPECT_EQ(t->columns(), c.columns) << c.what;
        EXPECT_FALSE(t->hElementData) << c.what;
        EXPECT_FALSE(t->hFooterForm) << c.what;
        EXPECT_EQ(errorCodes(alerts), c.errors) << c.what;
    }
}

TEST_F(LineItemTableTest, AMismatchedBindingIsReportedAndTheRecordWins) {
    // The resource says kind 1 for this column. The mismatch is reported, yet the table is still
    // built with the kind from the resource, for the field as well as for its editor.
    bindings[0].kind = 2;
    PeloraTable* t = make();
    EXPECT_EQ(errorCodes(alerts), std::vector<int>{64});
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("V=2306")));
    EXPECT_EQ(t->fields()[0].fieldType, 1);
    EXPECT_EQ(cell(0)->style(), 1u);
}

TEST_F(LineItemTableTest, AnUnknownFieldIdChangesNothing) {
    PeloraTable* t = make();
    EXPECT_EQ(GetFieldIndex(t, 99), -1);
    // Kept to show that the failed calls did not lay the columns out again with other widths.
    const auto before = t->fields()[1].width;
    TableHideColumn(t, 99);
    TableSetColumnTitle(t, 99, QStringLiteral("x"));
    EXPECT_FALSE(TableColumnIsVisible(t, 99));
    EXPECT_FALSE(TableSetColumnPosition(t, 99, 0));
    for (const PeloraTableField& f : t->fields())
        EXPECT_TRUE(f.colVisible());
    EXPECT_EQ(t->fields()[1].width, before);
    // An id that exists is translated to its position, here 15 to 2.
    EXPECT_EQ(GetFieldIndex(t, 15), 2);
}

TEST_F(LineItemTableTest, ListViewsReachTheColumnsAndFooterObjectsNamed) {
    footerID = 32021;
    bindings = lineBindings();
    PeloraTable* t = make(32020);
    ASSERT_TRUE(t->hFooterForm);
    // Body columns are addressed by field id, footer objects by their index, as the calls below
    // show.
    const int16_t id = t->fields()[1].fieldId;
    auto* editor = dynamic_cast<TestObj*>(t->fields()[1].formObj.get());
    ASSERT_NE(editor, nullptr);
    // The default and the current view are kept apart: 7 is still the default after the change to
    // 9.
    TableSetDefaultColumnView(t, id, 7);
    TableChangeColumnView(t, id, 9);
    TableChangeColumnView(t, 99, 3); // no such column
    EXPECT_EQ(editor->defaultView, 7);
    EXPECT_EQ(editor->currentView, 9);
    auto* footerObj = dynamic_cast<TestObj*>(FormMgrGetObj(t->hFooterForm.get(), 0));
    ASSERT_NE(footerObj, nullptr);
    TableFtrChangeFieldView(t, 0, 4);
    TableFtrChangeFieldView(t, 99, 5); // outside the footer's objects
    // Still 4, because the later call with index 99 reached no object.
    EXPECT_EQ(footerObj->currentView, 4);
}

TEST_F(LineItemTableTest, AccessorsOnATableAndOnNone) {
    PeloraTable* t = make();
    t->helpOffset = 7;
    EXPECT_EQ(TableGetHelpID(t), 32020 + 7 - 1); // no current column
    TableSetFieldFormat(t, 0, 0x10);
    // Without a table the answers are those for nothing there: -1 for an id or a row, 0 for a
    // count or a help id.
    EXPECT_EQ(TableGetID(nullptr), -1);
    EXPECT_EQ(TableGetHelpID(nullptr), 0);
    EXPECT_EQ(TableGetTotRows(nullptr), 0);
    // Index 4 is one past the last of the four columns and gives null.
    EXPECT_EQ(TableGetObj(t, 4), nullptr);
    EXPECT_EQ(TableGetLastActiveRow(nullptr), -1);
}

// ---- The row protocol ----------------------------------------------------------------------------------

TEST_F(LineItemTableTest, RowProtocolTraces) {
    using Action = std::function<void(LineItemTableTest&)>;
    // One scenario. A fresh table is built over rowCount lines, the row is opened at the column,
    // setUp changes the conditions and act does the one thing whose messages are compared.
    struct Case {
        const char* what;
        size_t rowCount;
        // -1 leaves the table without an open row.
        int32_t openRow;
        int16_t column;
        // Runs once the row is open, so a refusal or an emptied buffer set here affects leaving
        // the row and not opening it. It may be null.
        std::function<void(LineItemTableTest&)> setUp;
        Action act;
        // The messages in order: 13 validates, 8 stores, 3 reads, 34 asks whether the row is
        // empty, 9 asks for rows, 36 inserts and 21 deletes. 10 gives the focus up, with 9 for
        // forwards and 25 for backwards. A failed 13 is the last message of its trace, since
        // nothing may be stored or opened after it.
        std::vector<Sent> want;
        // The open row after the action, -1 for none. Changes above it move it without storing it:
        // two rows inserted at 0 turn row 2 into 4, and two deleted from 1 turn row 3 into 1.
        int32_t textRowAfter;
    };
    // Added to the row number in the first word of a validation message, so row 1 arrives as
    // 65537.
    const FormWord valid = 65536;
    std::vector<Case> cases = {
        {"opening a row two past the last asks 9 for 2 rows; a 0 answer gives NO",
         3,
         0,
         0,
         [](LineItemTableTest& f) { f.addRows = 0; },
         [](LineItemTableTest& f) { EXPECT_FALSE(f.table->selectRow(4, false, -1)); },
         {{9, 0, 3, 2}},
         0},
        {"Tab on the last cell stores the row and asks for one; a refusal closes forwards",
         1,
         0,
         3,
         [](LineItemTableTest& f) { f.addRows = 0; },
         [](LineItemTableTest& f) { f.key(3, FormKey::kTab); },
         {{13, 0, valid + 0, 0}, {8, 0, 0, 0}, {3, 0, 0, 0}, {34, 0, 0, 0}, {9, 0, 1, 1}, {10, 0, 9, 0}},
         -1},
        {"Tab on the last cell of an empty first and only row closes forwards without asking for another",
         1,
         0,
         3,
         [](LineItemTableTest& f) {
             // Empties the item in the grid's buffer and not in the owner's list. Tab then stores
             // the blank line (8), reads it back (3) and is told that it is empty (34), so no
             // request for a new row (9) follows.
             TableRowOf<Line>(f.table->bufferWord(f.table->hElementData.get()))->item.clear();
         },
         [](LineItemTableTest& f) { f.key(3, FormKey::kTab); },
         {{13, 0, valid + 0, 0}, {8, 0, 0, 0}, {3, 0, 0, 0}, {34, 0, 0, 0}, {10, 0, 9, 0}},
         -1},
        {"Tab on the last cell of an empty last row below the lines closes forwards without asking for "
         "another",
         2,
         1,
         3,
         [](LineItemTableTest& f) {
             // The same with a second row: being the last row is what counts, not being the first.
             TableRowOf<Line>(f.table->bufferWord(f.table->hElementData.get()))->item.clear();
         },
         [](LineItemTableTest& f) { f.key(3, FormKey::kTab); },
         {{13, 0, valid + 1, 0}, {8, 0, 1, 0}, {3, 0, 1, 0}, {34, 0, 1, 0}, {10, 0, 9, 0}},
         -1},
        {"Tab on the last cell of an empty row above the last opens the next row",
         3,
         1,
         3,
         [](LineItemTableTest& f) {
             // Row 1 of 3 has a row below it, so the question whether it is empty (34) is not
             // asked and row 2 opens at once.
             TableRowOf<Line>(f.table->bufferWord(f.table->hElementData.get()))->item.clear();
         },
         [](LineItemTableTest& f) { f.key(3, FormKey::kTab); },
         {{13, 0, valid + 1, 0}, {8, 0, 1, 0}, {11, 0, 2, 0}, {3, 0, 2, 0}},
         2},
        {"Tab on the last cell opens the new row",
         1,
         0,
         3,
         nullptr,
         [](LineItemTableTest& f) { f.key(3, FormKey::kTab); },
         {{13, 0, valid + 0, 0}, {8, 0, 0, 0}, {3, 0, 0, 0}, {34, 0, 0, 0}, {9, 0, 1, 1}, {11, 0, 1, 0}, {3, 0, 1, 0}},
         1},
        {"back-tab on row 0, column 0 closes backwards",
         2,
         0,
         0,
         nullptr,
         [](LineItemTableTest& f) { f.key(0, FormKey::kBackTab); },
         {{13, 0, valid + 0, 0}, {8, 0, 0, 0}, {10, 0, 25, 0}},
         -1},
        {"a failing row keeps the focus on back-tab",
         2,
         1,
         0,
         [](LineItemTableTest& f) { f.rowValid = false; },
         [](LineItemTableTest& f) { EXPECT_EQ(f.key(0, FormKey::kBackTab), 1); },
         {{13, 0, valid + 1, 0}},
         1},
        {"a failing row keeps the focus on Tab, in its column 0",
         2,
         1,
         3,
         [](LineItemTableTest& f) { f.rowValid = false; },
         [](LineItemTableTest& f) {
             f.key(3, FormKey::kTab);
             // Tab has already wrapped from column 3 to the start of the row when the validation
             // fails, and the focus stays there.
             EXPECT_EQ(f.table->focusedField, 0);
         },
         {{13, 0, valid + 1, 0}},
         1},
        {"the down arrow leaves the row and keeps the column",
         3,
         0,
         1,
         nullptr,
         [](LineItemTableTest& f) {
             f.key(1, FormKey::kDownArrow);
             // Unlike Tab, the arrow goes to the same column of the next row.
             EXPECT_EQ(f.table->focusedField, 1);
         },
         {{13, 0, valid + 0, 0}, {8, 0, 0, 0}, {11, 0, 1, 0}, {3, 0, 1, 0}},
         1},
        {"insert at the open row leaves it, inserts and reopens it",
         3,
         1,
         0,
         nullptr,
         [](LineItemTableTest& f) { EXPECT_TRUE(TableInsertRows(f.table.get(), 1, 1)); },
         {{13, 0, valid + 1, 0}, {8, 0, 1, 0}, {36, 0, 1, 1}, {11, 0, 1, 0}, {3, 0, 1, 0}},
         1},
        {"inserting above the open row moves its index",
         3,
         2,
         0,
         nullptr,
         [](LineItemTableTest& f) { EXPECT_TRUE(TableInsertRows(f.table.get(), 0, 2)); },
         {{36, 0, 0, 2}},
         4},
        {"deleting the block just above the open row shrinks its index",
         5,
         3,
         0,
         nullptr,
         [](LineItemTableTest& f) { EXPECT_TRUE(TableDeleteRows(f.table.get(), 1, 2)); },
         {{21, 0, 1, 2}},
         1},
        {"a delete with no open row opens row 0",
         3,
         -1,
         -1,
         nullptr,
         [](LineItemTableTest& f) { EXPECT_TRUE(TableDeleteRows(f.table.get(), 1, 1)); },
         {{21, 0, 1, 1}, {11, 0, 0, 0}, {3, 0, 0, 0}},
         0},
        {"a selection change stores the open row before the next opens",
         3,
         0,
         0,
         nullptr,
         [](LineItemTableTest& f) { ListSelectItem(*f.table, 2); },
         {{13, 0, valid + 0, 0}, {8, 0, 0, 0}, {11, 0, 2, 0}, {3, 0, 2, 0}},
         2},
        {"a failing row keeps the focus and the selection",
         3,
         0,
         1,
         [](LineItemTableTest& f) { f.rowValid = false; },
         [](LineItemTableTest& f) {
             ListSelectItem(*f.table, 2);
             // The selection goes back to the open row, so the highlighted row and the row being
             // edited stay the same.
             EXPECT_EQ(f.table->selection, 0);
             EXPECT_EQ(f.table->focusedField, 1);
         },
         {{13, 0, valid + 0, 0}},
         0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is refilled for each case, since storing, inserting and deleting change it.
        rows.assign(c.rowCount, line(QStringLiteral("x")));
        // setUp may have turned these answers round, so they are restored before the table is
        // built and the row opened.
        addRows = 1;
        rowValid = true;
        PeloraTable* t = make();
        if (c.openRow >= 0)
            openAt(c.openRow, c.column);
        if (c.setUp)
            c.setUp(*this);
        c.act(*this);
        // The buffer words are the grid's own: compare them by kind.
        std::vector<Sent> got = rowTrace();
        for (Sent& s : got)
            if (s.message == 3 || s.message == 8 || s.message == 13 || s.message == 34)
                s.q = 0;
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(t->textRow, c.textRowAfter);
    }
}

TEST_F(LineItemTableTest, EditsReachTheOwnerOnlyThroughValidation) {
    rows.assign(2, line(QStringLiteral("a")));
    PeloraTable* t = make();
    openAt(0, 0);
    // Changes the open row's buffer directly, as an editor would; the owner's list still holds
    // "a".
    TableRowOf<Line>(t->bufferWord(t->hElementData.get()))->item = QStringLiteral("changed");
    rowValid = false;
    // A refused exit leaves the row open with its edit, which is why the second try below can
    // store "changed" without typing it again.
    EXPECT_FALSE(t->exitRow(true));
    EXPECT_EQ(rows[0].item, QStringLiteral("a"));
    rowValid = true;
    EXPECT_TRUE(t->exitRow(true));
    EXPECT_EQ(rows[0].item, QStringLiteral("changed"));
}

TEST_F(LineItemTableTest, AClickBelowTheLastRowOpensANewOneOrGivesTheFocusBack) {
    rows.assign(1, line(QStringLiteral("x")));
    PeloraTable* t = make();
    openAt(0, 1);
    FormEvent click;
    // Over the middle of the first column and 5 above the bottom of the body, well below the
    // single row of height 16.
    click.location = QPointF(t->fields()[0].curRect.center().x(), t->bodyRect.bottom() - 5);
    addRows = 0;
    // The click counts as handled even though the owner refuses the row. The open row has been
    // left by then, so the grid opens it again in the column it had, 1.
    EXPECT_TRUE(TableClick(t, &click));
    EXPECT_EQ(t->textRow, 0);
    EXPECT_EQ(t->focusedField, 1);
    EXPECT_EQ(rows.size(), 1u);

    addRows = 1;
    EXPECT_TRUE(TableClick(t, &click));
    EXPECT_EQ(t->textRow, 1);
    // The new row gets the focus in the column that was clicked, not in the one focused before.
    EXPECT_EQ(t->focusedField, 0);
    EXPECT_EQ(rows.size(), 2u);
}

TEST_F(LineItemTableTest, MenuItemsAndKeysByState) {
    rows.assign(1, Line{});
    footerID = 32021;
    bindings = lineBindings();
    PeloraTable* t = make(32020);
    ASSERT_TRUE(t->hFooterForm);
    EXPECT_FALSE(TableValidateUserInterfaceItem(t, {kTableNewLineCommand, nullptr})); // no row open
    openAt(0, 0);
    EXPECT_TRUE(TableValidateUserInterfaceItem(t, {kTableNewLineCommand, nullptr}));
    // With no style bits set, neither adding nor deleting lines is offered, even with a row open.
    t->style = 0;
    EXPECT_FALSE(TableValidateUserInterfaceItem(t, {kTableNewLineCommand, nullptr}));
    EXPECT_FALSE(TableValidateUserInterfaceItem(t, {kTableDeleteLineCommand, nullptr}));

    // The state is set by hand: the footer is active but none of its objects has been given the
    // focus. Tab and Back-Tab then go unhandled.
    t->bodyActive = false;
    t->footerActive = true;
    EXPECT_FALSE(TableKeyDown(t, FormKey::kTab, 0));
    EXPECT_FALSE(TableKeyDown(t, FormKey::kBackTab, 0));
}

// ---- Widths and drawing --------------------------------------------------------------------------------

TEST_F(LineItemTableTest, FlexibleColumnsShareTheRestByTheirMinimums) {
    PeloraTable* t = make();
    auto& f = t->fields();
    // Two columns are enough; their limits are replaced here, so the resource plays no part in the
    // result.
    f.resize(2);
    f[0].minWidth = 10;
    f[0].maxWidth = 1000;
    f[1].minWidth = 30;
    f[1].maxWidth = 1000;
    t->bodyRect = QRectF(0, 0, 100, 50);
    // The minimums take 10 + 30 = 40 of the 100. The remaining 60 are shared 10 to 30, that is 15
    // and 45, which gives 25 and 75.
    t->calcColumnWidths();
    EXPECT_EQ(f[0].width, 25);
    EXPECT_EQ(f[1].width, 75);

    // The share would be 25 again, so 5 are left over at the limit of 20 and the second column
    // ends at 80.
    f[0].maxWidth = 20; // the rest goes to the next column that can grow
    t->calcColumnWidths();
    EXPECT_EQ(f[0].width, 20);
    EXPECT_EQ(f[1].width, 80);
}

TEST_F(LineItemTableTest, HeaderTitlesSitOnTheBottomOfTheBand) {
    PeloraTable* t = make();
    t->numTitleLines = 3;
    const double inThree = TableHeaderTextTop(t, 3);
    t->numTitleLines = 4;
    // A title of three lines in a band of four starts one line lower, leaving the empty line at
    // the top.
    EXPECT_EQ(TableHeaderTextTop(t, 3), inThree + kPinned.height);

    // Addressed by field id 2, the second column. A title that does not fit is laid out with just
    // 0, while the first column's has just 1.
    TableSetColumnTitle(t, 2, QStringLiteral("A title far too wide for four digits"));
    const auto lines = TableHeaderLayout(t);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].just, 1);
    EXPECT_EQ(lines[1].just, 0);
}

TEST_F(LineItemTableTest, RegionsWithoutFooter) {
    PeloraTable* t = make(32020, QRectF(10, 20, 400, 200));
    EXPECT_EQ(t->footerRect.height(), 0);
    // The body ends one inside the table's frame: the area starts at 20 + 1 and is 200 - 2 high,
    // so its bottom is 219.
    EXPECT_EQ(t->bodyRect.bottom(), std::trunc(21 + 198.0));
    // Three title lines with leading between them, which makes two gaps, and 2 more.
    EXPECT_EQ(t->titleRect.height(), 3 * kPinned.height + 2 * kPinned.leading + 2);
    EXPECT_EQ(t->bodyRect.top(), t->titleRect.bottom() + 1);
}

TEST_F(LineItemTableTest, HidingTheFocusedColumnMovesTheFocus) {
    rows.assign(1, Line{});
    PeloraTable* t = make();
    openAt(0, 1);
    // The id 2 belongs to position 1, the focused column. A hidden column has width 0 and cannot
    // hold the focus, so the focus moves to position 0.
    TableHideColumn(t, 2);
    EXPECT_FALSE(TableColumnIsVisible(t, 2));
    EXPECT_EQ(t->fields()[1].width, 0);
    EXPECT_EQ(t->focusedField, 0);
    TableShowColumn(t, 2);
    EXPECT_TRUE(TableColumnIsVisible(t, 2));
}

TEST_F(LineItemTableTest, ACellInTheBlankMaskDrawsNothing) {
    // Wide letters in the first and last columns make sure that a drawn cell leaves ink to count.
    rows.assign(1, Line{QStringLiteral("WWWWW"), 12, 1, QStringLiteral("WWWWW")});
    PeloraTable* t = make();
    // Draws the table on a fresh white picture each time, so nothing of an earlier drawing can be
    // counted.
    auto render = [&] {
        QImage image(400, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawFocusScope focus(painter);
        TableDraw(t, QRectF());
        return image;
    };
    // Counts the pixels that are not white, one pixel in from the edges, so that lines along the
    // cell's border do not count as text.
    auto inked = [&](const QImage& image, const QRectF& cell) {
        int n = 0;
        for (int y = int(cell.top()) + 1; y < int(cell.bottom()) - 1; ++y)
            for (int x = int(cell.left()) + 1; x < int(cell.right()) - 1; ++x)
                n += image.pixelColor(x, y) != QColor(Qt::white);
        return n;
    };
    const QRectF first = ListItemToRect(*t, 0, 1, true);
    // The left edge and the width come from the column, the height and the top from the row; 2 are
    // taken off to keep clear of the next column.
    const QRectF cell0(t->fields()[0].curRect.left(), first.top(), t->fields()[0].width - 2, first.height());
    const QRectF cell3(t->fields()[3].curRect.left(), first.top(), t->fields()[3].width - 2, first.height());
    const QImage drawn = render();
    EXPECT_GT(inked(drawn, cell0), 0);
    // Set between the two pictures: the owner is asked anew at each drawing, so the table need not
    // be rebuilt. Bit 0 is the first column.
    blankMask = 1u << 0;
    const QImage masked = render();
    EXPECT_EQ(inked(masked, cell0), 0);
    // The last column is still drawn, which shows that the mask blanks one cell and not the whole
    // row.
    EXPECT_GT(inked(masked, cell3), 0);
}

// ---- The footer ----------------------------------------------------------------------------------------

TEST_F(LineItemTableTest, FooterObjectsArePlacedUnderColumnsAndAgainstEachOther) {
    footerID = 32020;
    footerBindings = {{11, FODataBinder::dataBinderWithData(&Totals::subtotal, "subtotal")},
                      {11, FODataBinder::dataBinderWithData(&Totals::total, "total")},
                      {6, FODataBinder::dataBinderWithData(&Totals::later, "later")}};
    bindings = {{1, FODataBinder::dataBinderWithData(&Line::item, "item", 31)},
                {11, FODataBinder::dataBinderWithData(&Line::memo, "memo", 31)}};
    PeloraTable* t = make(32022);
    ASSERT_TRUE(t->hFooterForm);
    // Five objects from three bindings: not every footer object carries data.
    ASSERT_EQ(t->ftrFields.size(), 5u);
    FormMgr* fm = t->hFooterForm.get();
    const double top = t->footerRect.top();
    const QRectF c1 = t->fields()[0].curRect, c2 = t->fields()[1].curRect;
    // Edges are cut to whole numbers before they are compared, because the columns' edges may be
    // fractional.
    const auto L = [](const QRectF& r) { return std::trunc(r.left()); };
    const auto R = [](const QRectF& r) { return std::trunc(r.right()); };
    // Objects 2 and 3 are placed against this one, so their expected rectangles are built from it.
    const QRectF q = FormMgrGetObjRect(fm, 1);
    // The sign of yOffset picks the edge to measure from: a negative one starts at the other
    // object's bottom, a positive one at its top. If that object ends at 19, -4 puts the next top
    // at 23.
    struct Case {
        const char* what;
        QRectF got, want;
    } cases[] = {
        {"width 0 spans the column", FormMgrGetObjRect(fm, 0), QRectF(L(c1), top + 3, R(c1) - L(c1), 16)},
        {"just 2 ends at the column's right edge", q, QRectF(R(c2) - 20, top + 3, 20, 16)},
        {"yOffset -4 puts the top 4 below the other's bottom", FormMgrGetObjRect(fm, 2),
         QRectF(q.left(), q.bottom() + 4, 20, 16)},
        {"yOffset 4 puts the top 4 above the other's top", FormMgrGetObjRect(fm, 3),
         QRectF(q.left(), q.top() - 4, 20, 16)},
        {"inside the band by offsets", FormMgrGetObjRect(fm, 4), QRectF(5, top + 16 + 3, 50, 16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // The lowest object is the one below another: 16 + 4 + 16, and 6 more.
    EXPECT_EQ(t->footerRect.height(), 6 + 36);
    // The footer's height is taken from the body, and the two meet without a gap.
    EXPECT_EQ(t->bodyRect.bottom(), t->footerRect.top());
    EXPECT_TRUE(errorCodes(alerts).empty());
}

TEST_F(LineItemTableTest, FooterUnitsAreEighthsAndFifthsCutTowardZero) {
    // Sizes that do not divide evenly, so that the rounding shows: with the pinned 16 and 5 these
    // units come out whole. They must be set before the table is built, as the conversion happens
    // then.
    PeloraTable::setMetricsForTesting(TableFontMetrics{13, 10, 2, 6});
    footerID = 32020;
    bindings = {{1, FODataBinder::dataBinderWithData(&Line::item, "item", 31)},
                {11, FODataBinder::dataBinderWithData(&Line::memo, "memo", 31)}};
    // Binders are left null because the test is about sizes and does not read values.
    footerBindings = {{11, nullptr}, {11, nullptr}, {6, nullptr}};
    PeloraTable* t = make(32022);
    ASSERT_EQ(t->ftrFields.size(), 5u);
    const TableFtrField& below = t->ftrFields[2];
    EXPECT_EQ(below.width, 24);   // 20 fifths of 6
    EXPECT_EQ(below.height, 13);  // 8 eighths of 13
    // Rounding down would give -4 here.
    EXPECT_EQ(below.yOffset, -3); // -2 eighths of 13 is -3.25
    EXPECT_EQ(below.command, 1);
    EXPECT_EQ(t->ftrFields[0].command, 0);
}

TEST_F(LineItemTableTest, EachFooterResourceStartsUnderColumns) {
    const auto first = LoadTableFooter(32020);
    const auto second = LoadTableFooter(32021);
    ASSERT_TRUE(first && second);
    // The first footer ends with a record placed against another object and the second begins with
    // one placed by column. A loader that ran on into the next resource, or began too late, would
    // get one of the two wrong.
    EXPECT_TRUE(std::holds_alternative<TableFtrLabelByFieldRes>(first->records.back()));
    EXPECT_TRUE(std::holds_alternative<TableFtrLabelByColRes>(second->records.front()));
}

TEST_F(LineItemTableTest, FooterOperationsWithoutFooter) {
    PeloraTable* t = make();
    // 0xFFFF is the answer for no match, and a null table gives the same.
    EXPECT_EQ(TableCheckForAccelerator(t, 1360), 0xFFFF);
    EXPECT_EQ(TableCheckForAccelerator(nullptr, 1360), 0xFFFF);
    EXPECT_FALSE(TableDoAccelerator(t, 1360));
    // Hiding an object of a footer that does not exist is reported as an internal error, unlike
    // the accelerator calls above, which just answer that there is none.
    TableFtrHide(t, 0);
    EXPECT_EQ(errorCodes(alerts), std::vector<int>{101});
    EXPECT_FALSE(TableOpenFooter(t, 2, 1));
}

TEST_F(LineItemTableTest, TabFromTheLastBodyCellEntersTheFooter) {
    rows.assign(1, line(QStringLiteral("x")));
    footerID = 32021;
    PeloraTable* t = make(32020);
    ASSERT_TRUE(t->hFooterForm);
    openAt(0, 3);
    // The owner refuses another row, so Tab has to leave the body.
    addRows = 0;
    key(3, FormKey::kTab);
    EXPECT_TRUE(t->footerActive);
    // The table as a whole stays active while the focus passes from its body to its footer.
    EXPECT_TRUE(t->isActive);
    EXPECT_FALSE(t->bodyActive);
    // Message 10 would give the focus up to whatever follows the table. Without a footer the same
    // Tab ends in it; with one the focus stays inside the table and it must not be sent.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const Sent& s) { return s.message == 10; }), 0);
}

} // namespace
