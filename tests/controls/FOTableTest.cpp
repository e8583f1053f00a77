// The table object over a grid of stand-in cell editors: the wheel, deleting a line, the colours it
// answers for the header, body and footer, menu validation with the footer active, the form hearing of
// changed values, and one validation and store per row left.

#include "FormTestSupport.h"

#include "controls/FOList.h"
#include "controls/FOTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Line {
    QString description;
    BalType amount;
};

struct Totals {
    BalType total;
};

// A field that cannot be edited.
class FixedField : public FormObj {
public:
    explicit FixedField(const FormObjInit& init) : FormObj(init) {}
    // An answer of 1 to kObjIsEditable means the field cannot be edited.
    FormWord objProc(int16_t message, FormWord, FormWord, FormWord) override {
        return message == kObjIsEditable ? 1 : 0;
    }
};

// Reports a width of 15 points and ignores range and position, so scrolling is checked on the
// table's top row instead.
class FakeBar : public ListScrollBar {
public:
    void setRange(int32_t, int32_t, int32_t) override {}
    void setPosition(int32_t) override {}
    QRectF frame() const override { return {0, 0, 15, 0}; }
    void setFrame(const QRectF&) override {}
    void setVisible(bool) override {}
    double scrollerWidth() const override { return 15; }
    void close() override {}
};

struct Heard {
    int16_t message;
    FormWord p, q;
};

// Plays the application's part for a table: rows is the data, body answers the grid's questions
// about it, and the logs keep what the body, footer and object procedures hear. Tests call make
// first, then drive the object and compare rows and logs.
class FOTableTest : public FormFixture {
protected:
    FOTableTest() {
        // The bar factory and the fixed font metrics go in before a table exists, since make
        // builds and lays it out. Fixed metrics keep the sizes independent of the fonts installed.
        previousBars = SetFOListScrollBarFactory(
            [](FormObj&, std::function<ListObj*()>, uint32_t) { return std::make_unique<FakeBar>(); });
        PeloraTable::setMetricsForTesting(TableFontMetrics{16, 12, 2, 5});
        for (int i = 0; i < 30; ++i)
            rows.push_back({QStringLiteral("Line %1").arg(i), DollarType(i, 0, true)});
    }
    ~FOTableTest() override {
        // The table is closed first, while the metrics and the bar factory are still those it was
        // built with; only then are the global settings put back.
        if (object)
            object->close();
        object.reset();
        PeloraTable::setMetricsForTesting(std::nullopt);
        SetFOListScrollBarFactory(previousBars);
    }

    FormWord body(PeloraTable* t, int16_t m, FormWord p, FormWord q) {
        bodyHeard.push_back({m, p, q});
        switch (m) {
        case TableMsg::kBuild:
            return TableSetOffsets(t, int32_t(p), columns);
        case TableMsg::kRowCount:
            return FormWord(rows.size());
        case TableMsg::kReadRow:
            // A row past the end reads as a blank line. A negative p becomes a huge size_t and
            // reads as blank too.
            if (Line* to = TableRowOf<Line>(q))
                *to = size_t(p) < rows.size() ? rows[size_t(p)] : Line{};
            return 0;
        case TableMsg::kStoreRow:
            if (const Line* from = TableRowOf<Line>(q)) {
                if (size_t(p) >= rows.size())
                    rows.resize(size_t(p) + 1);
                rows[size_t(p)] = *from;
            }
            return 0;
        case TableMsg::kAddRows:
            // The sum is the whole new size, so p has to be the present row count: with 30 rows, p
            // 30 and q 1 give 31.
            rows.resize(size_t(p + q));
            return 1;
        case TableMsg::kDeleteRows:
            rows.erase(rows.begin() + p, rows.begin() + p + q);
            return 1;
        case 35:
            return span;
        default:
            return 0;
        }
    }

    // Builds and shows a new table, then clears the logs, so a test sees only what follows. The
    // returned pointer is borrowed from object, which the next call replaces.
    FOTable* make(bool withFooter = false) {
        FormObjInit init;
        init.id = 40;
        init.window = &window;
        // The width is given as 0 and comes from the grid's columns.
        init.rect = QRectF(10, 10, 0, 150);
        init.refCon = fm.get();
        init.proc = [this](FormObj* o, int16_t m, FormWord d1, FormWord d2, FormWord d3) -> FormWord {
            objHeard.push_back({m, d1, d2});
            return MyFormObjProc(o, m, d1, d2, d3);
        };
        FOTableArgs args;
        args.columnResID = 32022;
        args.rowPrototype = std::make_unique<TableRow<Line>>();
        args.bodyProc = [this](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return body(t, m, p, q);
        };
        args.footerProc = [this, withFooter](PeloraTable* t, int16_t m, FormWord p, FormWord q) -> FormWord {
            footerHeard.push_back({m, p, q});
            if (m == TableMsg::kBuild)
                return withFooter ? TableInitFooter(t, FormDataRef::of(&totals), 32022, footerColumns) : 0;
            return 0;
        };
        object = FOTable::make(init, std::move(args));
        AddFormObject(fm.get(), object);
        object->show();
        table()->rowHeight = 16;
        // The row height changes after the table is shown, so the same rectangle is applied again
        // to lay it out at 16 points a row.
        TableSize(table(), table()->tableRect);
        // footerHeard is not cleared here, so a test that counts footer messages clears it itself.
        bodyHeard.clear();
        objHeard.clear();
        sent.clear();
        return object.get();
    }
    PeloraTable* table() const { return object->peloraTable(); }

    int heard(const std::vector<Heard>& from, int16_t message) const {
        return int(std::count_if(from.begin(), from.end(),
                                 [message](const Heard& h) { return h.message == message; }));
    }

    std::vector<TableBinding> columns = {
        {1, FODataBinder::dataBinderWithData(&Line::description, "description", 31)},
        {11, FODataBinder::dataBinderWithData(&Line::amount, "amount")}};
    std::vector<TableBinding> footerColumns = {
        {11, FODataBinder::dataBinderWithData(&Totals::total, "total")}};
    std::vector<Line> rows;
    Totals totals;
    FormWord span = 1;
    std::vector<Heard> bodyHeard, footerHeard, objHeard;
    std::shared_ptr<FOTable> object;
    FOListScrollBarFactory previousBars;
};

FormEvent wheel(double degrees) {
    FormEvent e;
    e.kind = FormEvent::Kind::ScrollWheel;
    e.delta = QPointF(0, degrees);
    return e;
}

TEST_F(FOTableTest, TheObjectTakesTheGridsWidthAndRows) {
    FOTable* o = make();
    ASSERT_EQ(table()->columns(), 2);
    EXPECT_GT(o->rect().width(), 0);
    EXPECT_EQ(o->rect(), table()->tableRect);
    EXPECT_EQ(o->numberOfRows(), 30);
    EXPECT_EQ(o->currentRow(), -1);
    QSizeF preferred;
    EXPECT_EQ(o->objProc(kObjPreferredSize, reinterpret_cast<FormWord>(&preferred), 0, 0), 1);
    EXPECT_EQ(preferred, QSizeF(table()->maxWidth, table()->minSize.height()));
    // maxSize starts as (1, 1), so the zero size checked below must have been written by the call.
    QSizeF minSize, maxSize(1, 1);
    o->minMaxInfo(&minSize, &maxSize);
    EXPECT_EQ(minSize, table()->minSize);
    EXPECT_EQ(maxSize, QSizeF(0, 0));
    // A refresh that worked answers non-zero, as the form manager reads it.
    EXPECT_TRUE(o->refresh());
}

TEST_F(FOTableTest, AWheelEventScrollsOneRowWhateverItsSize) {
    FOTable* o = make();
    // Without more rows than fit, the top row could not move. At 16 points a row, 150 points hold
    // nine rows at most, against 30.
    ASSERT_GT(table()->totalItems, ListGetVisibleRows(*table()) / 16);
    const FormEvent still = wheel(0);
    EXPECT_FALSE(o->scrollWheelWithEvent(&still));
    EXPECT_EQ(ListTopVisibleItem(*table()), 0);

    struct Case {
        double degrees;
        int32_t top;
    } cases[] = {{-15, 1}, {-75, 2}, {-600, 3}, {15, 2}, {90, 1}};
    // The cases run on from each other: the top row goes 0, 1, 2, 3, 2, 1. Even -600 moves it by
    // one row, and the sign gives the direction.
    for (const Case& c : cases) {
        const FormEvent e = wheel(c.degrees);
        EXPECT_TRUE(o->scrollWheelWithEvent(&e)) << c.degrees;
        EXPECT_EQ(ListTopVisibleItem(*table()), c.top) << c.degrees;
    }
    // A touchpad's small steps add up to one notch before a row moves.
    const FormEvent step = wheel(-3);
    // Four steps make -12 and move nothing, though each is reported as used; the fifth reaches
    // -15, one notch, and moves a row.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(o->scrollWheelWithEvent(&step));
        EXPECT_EQ(ListTopVisibleItem(*table()), 1);
    }
    EXPECT_TRUE(o->scrollWheelWithEvent(&step));
    EXPECT_EQ(ListTopVisibleItem(*table()), 2);
}

TEST_F(FOTableTest, DeletingALineRemovesTheRowsItSpansAndAtLeastOne) {
    struct Case {
        FormWord span;
        size_t removed;
    } cases[] = {{0, 1}, {-1, 1}, {1, 1}, {2, 2}};
    // rows is not refilled between cases, so it shrinks from 30 to 29, 28, 27 and 25. Hence the
    // count is taken afresh each time.
    for (const Case& c : cases) {
        FOTable* o = make();
        ASSERT_TRUE(table()->selectRow(3, false, -1));
        span = c.span;
        bodyHeard.clear();
        const size_t before = rows.size();
        // The line expected to move up to index 3: with a span of 2 it is the one at index 5.
        const QString next = rows[3 + c.removed].description;
        o->menuDelete();
        EXPECT_EQ(before - rows.size(), c.removed) << c.span;
        EXPECT_EQ(rows[3].description, next) << c.span;
        ASSERT_GE(heard(bodyHeard, 35), 1);
        // The span is asked first, for row 3, while the data still holds the line.
        EXPECT_EQ(bodyHeard.front().message, 35);
        EXPECT_EQ(bodyHeard.front().p, 3);
        object->close();
    }
}

TEST_F(FOTableTest, HeaderColoursFollowTheHeaderSetting) {
    FOTable* o = make();
    // Messages 27 and 30 ask for the first and second background, 29 for the text colour. Use 3
    // takes the setting's own ids, 12 and 13; uses 0 and 1 give fixed numbers; the unknown use 9
    // leaves the colour alone but still answers 1. Only message 27 under use 0 answers 0.
    struct Case {
        int16_t use;
        int16_t message;
        int16_t colour; // -1: left as it was
        FormWord answer;
    } cases[] = {
        {0, 27, 6, 0},  {0, 30, 6, 1},  {0, 29, 7, 1},  {1, 27, 2, 1},  {1, 30, 2, 1}, {1, 29, 7, 1},
        {3, 27, 12, 1}, {3, 30, 12, 1}, {3, 29, 13, 1}, {9, 27, -1, 1}, {2, 29, 7, 1},
    };
    for (const Case& c : cases) {
        FOColor header;
        header.use = c.use;
        header.fgID = 13;
        header.bkID = 12;
        o->setHdrColor(header);
        int16_t colour = -1;
        EXPECT_EQ(
            o->tableProc(table(), c.message, TablePart::kHeader, reinterpret_cast<FormWord>(&colour), 0),
            c.answer)
            << c.use << "/" << c.message;
        EXPECT_EQ(colour, c.colour) << c.use << "/" << c.message;
    }
    // Use 2 asks the object's procedure, with message 17 for the first background and 18 for the second.
    FOColor header;
    header.use = 2;
    o->setHdrColor(header);
    int16_t colour = -1;
    o->tableProc(table(), 27, TablePart::kHeader, reinterpret_cast<FormWord>(&colour), 0);
    o->tableProc(table(), 30, TablePart::kHeader, reinterpret_cast<FormWord>(&colour), 0);
    // objHeard has not been cleared since make, so one message of each kind also shows that no
    // case above sent either.
    EXPECT_EQ(heard(objHeard, 17), 1);
    EXPECT_EQ(heard(objHeard, 18), 1);
    // Message 28 hands out the header setting for the header, the object's own for the rest.
    FOColor out;
    o->tableProc(table(), 28, TablePart::kHeader, reinterpret_cast<FormWord>(&out), 0);
    EXPECT_EQ(out.use, 2);
}

TEST_F(FOTableTest, ANonEditableFieldIsGreyInTheBodyOnly) {
    FOTable* o = make();
    FormObjInit init;
    init.window = &window;
    // The field stands outside the table: it reaches tableProc only as the last argument, which
    // carries the cell's field.
    FixedField fixed(init);
    for (int16_t message : {27, 30}) {
        int16_t colour = -1;
        EXPECT_EQ(o->tableProc(table(), message, TablePart::kBody, reinterpret_cast<FormWord>(&colour),
                               reinterpret_cast<FormWord>(&fixed)),
                  1);
        EXPECT_EQ(colour, 2) << message;
        objHeard.clear();
        colour = -1;
        o->tableProc(table(), message, TablePart::kFooter, reinterpret_cast<FormWord>(&colour),
                     reinterpret_cast<FormWord>(&fixed));
        EXPECT_NE(colour, 2) << message;
        EXPECT_EQ(heard(objHeard, message == 27 ? 17 : 18), 1) << message;
    }
    // An editable field in the body is the object's colour.
    objHeard.clear();
    int16_t colour = -1;
    o->tableProc(table(), 27, TablePart::kBody, reinterpret_cast<FormWord>(&colour),
                 reinterpret_cast<FormWord>(TableGetObj(table(), 0)));
    EXPECT_NE(colour, 2);
    EXPECT_EQ(heard(objHeard, 17), 1);
}

TEST_F(FOTableTest, WithTheFooterActiveTheFooterFormValidatesMenuItems) {
    FOTable* o = make(true);
    ASSERT_TRUE(table()->hFooterForm);
    FormMgr* footer = table()->hFooterForm.get();
    footer->state->isHidden = false;
    // Starts true, so a false afterwards proves that the footer procedure ran and saw the flag
    // lowered.
    bool activeDuring = true;
    bool raise = false;
    const FormMgrProc inner = footer->formProc;
    // The replacement holds references to this test's locals, so the saved procedure has to be put
    // back before they go; the fixture closes the table later.
    footer->formProc = [&](FormMgr* f, int16_t m, FormObj* ob, int16_t id, FormWord d1, FormWord d2,
                           FormWord d3) -> FormWord {
        if (m != kFMValidateMenuItem)
            return inner(f, m, ob, id, d1, d2, d3);
        activeDuring = table()->footerActive;
        if (raise)
            throw std::runtime_error("footer");
        return 1;
    };
    table()->isActive = table()->footerActive = true;
    const FormMenuItem item{4242, nullptr};
    EXPECT_TRUE(o->validateUserInterfaceItem(item));
    EXPECT_FALSE(activeDuring);
    EXPECT_TRUE(table()->footerActive);

    raise = true;
    // footerActive must be raised again even when the footer procedure throws, or the table would
    // go on as if its footer were not active.
    EXPECT_THROW(o->validateUserInterfaceItem(item), std::runtime_error);
    EXPECT_TRUE(table()->footerActive);

    // With the body active the grid answers: no open row, no item.
    table()->footerActive = false;
    table()->bodyActive = true;
    activeDuring = true;
    raise = false;
    EXPECT_FALSE(o->validateUserInterfaceItem(item));
    footer->formProc = inner;
}

TEST_F(FOTableTest, ChangedValuesReachTheFormAsWellAsTheBody) {
    FOTable* o = make();
    for (int16_t message : {TableMsg::kValueChanged, TableMsg::kCheckToggled}) {
        sent.clear();
        bodyHeard.clear();
        o->tableProc(table(), message, TablePart::kBody, 2, 1);
        EXPECT_EQ(heard(bodyHeard, message), 1) << message;
        ASSERT_EQ(sentCount(kFMObjChanged), 1) << message;
        EXPECT_EQ(sent.back().id, 40);
    }
    sent.clear();
    bodyHeard.clear();
    // A message that is no change, for contrast: the body still gets it, but the form hears
    // nothing.
    o->tableProc(table(), TableMsg::kCellFormat, TablePart::kBody, 2, 1);
    EXPECT_EQ(heard(bodyHeard, TableMsg::kCellFormat), 1);
    EXPECT_EQ(sentCount(kFMObjChanged), 0);
    // The footer's go to the footer procedure.
    footerHeard.clear();
    // sent holds no change message at this point, so the single one counted below comes from the
    // footer.
    o->tableProc(table(), TableMsg::kValueChanged, TablePart::kFooter, 0, 1);
    EXPECT_EQ(heard(footerHeard, TableMsg::kValueChanged), 1);
    EXPECT_EQ(sentCount(kFMObjChanged), 1);
}

TEST_F(FOTableTest, ARowLeftIsValidatedAndStoredOnce) {
    FOTable* o = make();
    // Closing the table from its open row (the form's exit).
    ASSERT_TRUE(table()->selectRow(2, true, -1));
    ASSERT_EQ(table()->focusedField, 0);
    bodyHeard.clear();
    EXPECT_TRUE(o->exit(true, 0));
    EXPECT_EQ(heard(bodyHeard, TableMsg::kValidateRow), 1);
    EXPECT_EQ(heard(bodyHeard, TableMsg::kStoreRow), 1);
    EXPECT_EQ(table()->textRow, -1);

    // Down from an open row.
    ASSERT_TRUE(table()->selectRow(4, true, -1));
    bodyHeard.clear();
    // Message 15 carries the key that leaves a cell. Down leaves row 4, which is stored once, and
    // row 5 opens.
    TableFormObjProc(TableGetObj(table(), 0), 15, 0, FormKey::kDownArrow, 0);
    EXPECT_EQ(heard(bodyHeard, TableMsg::kValidateRow), 1);
    EXPECT_EQ(heard(bodyHeard, TableMsg::kStoreRow), 1);
    EXPECT_EQ(table()->textRow, 5);

    // The form validating its current object (the cell editor) validates the row through the table once.
    bodyHeard.clear();
    EXPECT_TRUE(TableGetObj(table(), 0)->validate(true, true));
    EXPECT_EQ(heard(bodyHeard, TableMsg::kValidateRow), 1);
    EXPECT_EQ(heard(bodyHeard, TableMsg::kStoreRow), 1);
}

TEST_F(FOTableTest, SelectingBackwardsEntersTheFooterFirst) {
    FOTable* o = make(true);
    ASSERT_TRUE(table()->hFooterForm);
    EXPECT_TRUE(o->select(kSelectBackward, kFocusTypeMove));
    EXPECT_TRUE(table()->footerActive);
    // Leaving the table first makes the next select an entry from outside, which going forwards
    // opens row 0 of the body.
    EXPECT_TRUE(o->exit(true, 0));
    EXPECT_FALSE(table()->isActive);
    EXPECT_TRUE(o->select(kSelectForward, kFocusTypeMove));
    EXPECT_TRUE(table()->bodyActive);
    EXPECT_EQ(table()->textRow, 0);
}

} // namespace
