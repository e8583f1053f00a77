// The employees' pay-item grids over stand-in cell editors: rows read from and written into the payroll
// data of the form's name edit buffer (or a bare payroll record), the row limits, the checks of a row
// without a payroll item, the rate copied from a row of the same item, deductions made negative and the
// defaults of a chosen item.

#include "FormTestSupport.h"

#include "controls/FOList.h"
#include "controls/FOTable.h"
#include "core/base/CarbonResourceMgr.h"
#include "lists/kinds/NEdit.h"
#include "payroll/items/PayItemGrids.h"

#include <gtest/gtest.h>

namespace {

// The sign is a separate argument because the units are cast to unsigned: money(3, false) is minus
// 3, while money(-3) would become a huge amount.
BalType money(int units, bool positive = true) {
    return DollarType(uint32_t(units), 0, positive);
}

// A scroll bar without a widget: it ignores every change and reports a constant width of 15, so
// the grids can be built without a real control.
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

// Replaces four shared settings for the length of a test: the scroll bar factory, the table's font
// metrics, the alert presenter and the payroll item lookup. The destructor puts the factory and
// lookup back as they were and clears the other two.
class PayItemGridsTest : public FormFixture {
protected:
    PayItemGridsTest() {
        previousBars = SetFOListScrollBarFactory(
            [](FormObj&, std::function<ListObj*()>, uint32_t) { return std::make_unique<FakeBar>(); });
        PeloraTable::setMetricsForTesting(TableFontMetrics{16, 12, 2, 5});
        SetAlertPresenter(&alerts);
        // Item 3 an addition with a default amount and limit, 4 a deduction, 5 an hourly wage.
        previousLookup = SetPayItemLookup([](int16_t item) -> std::optional<PayItemFacts> {
            switch (item) {
            case 3:
                return PayItemFacts{3, money(50), money(1000)};
            case 4:
                return PayItemFacts{4, DollarType(), DollarType()};
            case 5:
                return PayItemFacts{0, DollarType(), DollarType()};
            // Other numbers are unknown items, among them the 6 that hourly(2) puts in its second
            // row.
            default:
                return std::nullopt;
            }
        });
    }
    ~PayItemGridsTest() override {
        // The grid is closed while the fixture's lookup, presenter and factory are still in place.
        // Tests that build several grids reset the pointer themselves, so it may be null here.
        if (object)
            object->close();
        object.reset();
        SetPayItemLookup(std::move(previousLookup));
        SetAlertPresenter(nullptr);
        PeloraTable::setMetricsForTesting(std::nullopt);
        SetFOListScrollBarFactory(previousBars);
    }

    // Builds one of the two grids over the edit buffer. The flag has to pick the column table and
    // the body procedure together, since the hourly grid has two columns and the other three; both
    // use the same row type. The new grid replaces the one in object, so a test making another
    // closes and resets the old one first.
    PeloraTable* make(bool hourly) {
        fm->data = FormDataRef::of(&edit);
        FormObjInit init;
        init.id = hourly ? kHourlyGridObj : int16_t(30969);
        init.window = &window;
        init.rect = QRectF(10, 10, 0, 150);
        init.refCon = fm.get();
        init.proc = MyFormObjProc;
        FOTableArgs args;
        args.columnResID = hourly ? kHourlyItemTable : kCustomItemTable;
        args.rowPrototype = std::make_unique<TableRow<TFEmpPayItem>>();
        args.bodyProc = hourly ? TableBodyProc(TFHourlyItemTableProc) : TableBodyProc(TFPayItemTableProc);
        object = FOTable::make(init, std::move(args));
        AddFormObject(fm.get(), object);
        object->show();
        return object->peloraTable();
    }
    using TableBodyProc = std::function<FormWord(PeloraTable*, int16_t, FormWord, FormWord)>;
    TFPEmpType& payroll() { return edit.payroll; }
    // The selected row's edit buffer, apart from the payroll record: a change made here reaches
    // the record when the table is told to store the row or that a value changed. Select a row
    // before using it.
    TFEmpPayItem* buffer(PeloraTable* t) { return t->hElementData->ref().as<TFEmpPayItem>(); }
    // Row k gets item 5 + k at a rate of 20 + k, so hourly(2) gives item 5 at 20 and item 6 at 21.
    // Call it before make when the grid should start with these rows.
    void hourly(int16_t n) {
        payroll().numHourlyPayItems = n;
        for (int16_t k = 0; k < n; ++k)
            payroll().hourlyPayItems[k] = TFEmpPayItem{int16_t(5 + k), money(20 + k), DollarType()};
    }

    ScriptedAlertPresenter alerts;
    // The form's data refers to this member by address, so assigning a fresh NEdit clears the
    // payroll in place.
    NEdit edit;
    std::shared_ptr<FOTable> object;
    FOListScrollBarFactory previousBars;
    PayItemLookup previousLookup;
};

} // namespace

TEST_F(PayItemGridsTest, TheHourlyRowsAreThePayrollDataOfTheEditBuffer) {
    hourly(2);
    PeloraTable* table = make(true);
    ASSERT_EQ(table->columns(), 2);
    EXPECT_EQ(table->payrollFormType, 1);
    EXPECT_EQ(table->rows(), 2);
    ASSERT_TRUE(table->selectRow(1, false, -1));
    ASSERT_NE(buffer(table), nullptr);
    EXPECT_EQ(buffer(table)->payItem, 6);
    EXPECT_EQ(BalCompare(buffer(table)->amount, money(21)), 0);
    buffer(table)->amount = money(25);
    // Rows count from 0, so this writes the changed buffer over the second hourly item, whose rate
    // goes from 21 to 25.
    table->tell(TableMsg::kStoreRow, TablePart::kBody, 1, table->bufferWord(table->hElementData.get()));
    EXPECT_EQ(BalCompare(payroll().hourlyPayItems[1].amount, money(25)), 0);
    // The rate column has the money format up to the count; rows past it are empty.
    EXPECT_EQ(table->tell(TableMsg::kCellFormat, TablePart::kBody, 2, 1), 16);
    // The bound includes the count itself: with two rows, row number 2 still has the money format
    // and 3 is the first without it.
    EXPECT_EQ(table->tell(TableMsg::kCellFormat, TablePart::kBody, 3, 1), 0);
    TableRow<TFEmpPayItem> blank;
    EXPECT_EQ(table->tell(TableMsg::kRowEmpty, TablePart::kBody, 5, table->bufferWord(&blank)), 1);
    blank.row.amount = money(1);
    // An amount alone makes a row count as filled, even though no payroll item is chosen.
    EXPECT_EQ(table->tell(TableMsg::kRowEmpty, TablePart::kBody, 0, table->bufferWord(&blank)), 0);

    // A bare payroll record is the form's data when the grid says so.
    TFPEmpType bare;
    bare.numHourlyPayItems = 1;
    // The data and payrollFormType must change together: 1 finds the payroll inside a name edit
    // buffer, 2 takes the data as the payroll record itself.
    fm->data = FormDataRef::of(&bare);
    table->payrollFormType = 2;
    EXPECT_EQ(PayItemGridPayroll(table), &bare);
    EXPECT_EQ(table->tell(TableMsg::kRowCount, TablePart::kBody), 1);
}

TEST_F(PayItemGridsTest, RowsAreLimitedAndTheOnlyRowDeletedLeavesAClearedRow) {
    struct Case {
        bool hourly;
        int16_t full;
    } cases[] = {{true, 8}, {false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hourly);
        edit = NEdit();
        PeloraTable* table = make(c.hourly);
        // A reference into the edit buffer, so it follows the grid's inserts and deletes, and
        // setting it below changes the number of rows the grid sees.
        int16_t& count = c.hourly ? payroll().numHourlyPayItems : payroll().numCustomPayItems;
        for (int16_t k = 0; k < c.full; ++k)
            ASSERT_TRUE(TableInsertRows(table, k, 1)) << k;
        EXPECT_EQ(count, c.full);
        const qsizetype before = alerts.shown.size();
        // One row beyond the limit, the ninth hourly or eleventh other item, is refused with a
        // single alert and leaves the count alone.
        EXPECT_FALSE(TableInsertRows(table, 0, 1));
        EXPECT_EQ(count, c.full);
        ASSERT_EQ(alerts.shown.size(), before + 1);
        EXPECT_TRUE(alerts.shown.back().message.contains(GetIndNSString(2500, 526)) ||
                    alerts.shown.back().informativeText.contains(GetIndNSString(2500, 526)));
        // A new row has no payroll item and empty amounts.
        TFEmpPayItem* rows = c.hourly ? payroll().hourlyPayItems : payroll().customPayItems;
        EXPECT_EQ(rows[0].payItem, 0);
        EXPECT_TRUE(rows[0].amount.IsEmpty());

        // Down to one row, then the only row goes: a count of 0 and a cleared row of zero amounts.
        count = 1;
        rows[0] = TFEmpPayItem{3, money(9), money(9)};
        // An answer of 1 means the grid did the deletion itself.
        EXPECT_EQ(table->tell(TableMsg::kDeleteRows, TablePart::kBody, 0, 1), 1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(rows[0].payItem, 0);
        // Unlike a newly inserted row, whose amounts are empty, the cleared row holds real zeros.
        EXPECT_FALSE(rows[0].amount.IsEmpty());
        EXPECT_TRUE(IsZero(rows[0].amount));
        EXPECT_TRUE(IsZero(rows[0].limit));
        object->close();
        object.reset();
    }
}

TEST_F(PayItemGridsTest, ARowWithAnAmountNeedsAPayrollItem) {
    // The warning is an index into string list 2500, with 0 for no alert. A zero amount does not
    // call for an item, but in the other grid a limit of 5 without any amount does.
    struct Case {
        bool hourly;
        TFEmpPayItem row;
        FormWord refused;
        int16_t warning;
    } cases[] = {
        {true, {0, money(10), DollarType()}, 1, 512},   {true, {0, money(0), DollarType()}, 0, 0},
        {true, {5, money(10), DollarType()}, 0, 0},     {false, {0, DollarType(), money(5)}, 1, 518},
        {false, {0, DollarType(), DollarType()}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.hourly) * 1000 + c.warning);
        PeloraTable* table = make(c.hourly);
        // The row is handed over in a buffer of its own while the payroll has no rows, so the
        // check judges the buffer and not the record.
        TableRow<TFEmpPayItem> row;
        row.row = c.row;
        const qsizetype before = alerts.shown.size();
        EXPECT_EQ(table->tell(TableMsg::kValidateRow, TablePart::kBody, 0, table->bufferWord(&row)),
                  c.refused);
        EXPECT_EQ(alerts.shown.size(), before + (c.warning ? 1 : 0));
        if (c.warning) {
            EXPECT_TRUE(alerts.shown.back().message.contains(GetIndNSString(2500, c.warning)) ||
                        alerts.shown.back().informativeText.contains(GetIndNSString(2500, c.warning)));
        }
        object->close();
        object.reset();
    }
}

TEST_F(PayItemGridsTest, ChoosingAnHourlyItemAnotherRowHasCopiesItsRate) {
    hourly(2); // items 5 and 6
    PeloraTable* table = make(true);
    ASSERT_TRUE(table->selectRow(1, false, -1));
    buffer(table)->payItem = 5;
    buffer(table)->amount = money(3, false);
    // Column 0 is the item. Choosing item 5 in row 1 finds it in row 0 too, so the minus 3 typed
    // here gives way to that row's 20, in the buffer and in the record.
    table->tell(TableMsg::kValueChanged, TablePart::kBody, 1, 0);
    EXPECT_EQ(payroll().hourlyPayItems[1].payItem, 5);
    EXPECT_EQ(BalCompare(buffer(table)->amount, money(20)), 0) << "row 0's rate";
    EXPECT_EQ(BalCompare(payroll().hourlyPayItems[1].amount, money(20)), 0);

    // A new rate for an item two rows share: asked; Yes sets it in both, No refuses it.
    FormFieldValue rate = money(30, false);
    alerts.answer(1);
    // The cell is packed into one number, 1 in the high 16 bits and 1 in the low: the second row's
    // rate. The value goes by address so the grid can correct it in place, here from minus 30 to
    // 30. An answer of 0 accepts it and 1 refuses it.
    EXPECT_EQ(table->tell(TableMsg::kValidateChoice, TablePart::kBody, 65536 + 1,
                          reinterpret_cast<FormWord>(&rate)),
              0);
    EXPECT_EQ(BalCompare(std::get<BalType>(rate), money(30)), 0) << "a negative rate turns positive";
    EXPECT_EQ(BalCompare(payroll().hourlyPayItems[0].amount, money(30)), 0);
    EXPECT_EQ(BalCompare(payroll().hourlyPayItems[1].amount, money(30)), 0);
    FormFieldValue other = money(40);
    alerts.answer(0);
    EXPECT_EQ(table->tell(TableMsg::kValidateChoice, TablePart::kBody, 65536 + 1,
                          reinterpret_cast<FormWord>(&other)),
              1);
    EXPECT_EQ(BalCompare(payroll().hourlyPayItems[0].amount, money(30)), 0);
}

TEST_F(PayItemGridsTest, OtherPayItemsTakeTheirDefaultsAndTheSignOfTheirType) {
    payroll().numCustomPayItems = 1;
    payroll().customPayItems[0] = TFEmpPayItem{0, DollarType(), DollarType()};
    PeloraTable* table = make(false);
    ASSERT_EQ(table->columns(), 3);
    ASSERT_TRUE(table->selectRow(0, false, -1));
    buffer(table)->payItem = 3;
    // Reporting a change in the item column fills the amount and limit from the lookup, 50 and
    // 1000 for item 3.
    table->tell(TableMsg::kValueChanged, TablePart::kBody, 0, 0);
    EXPECT_EQ(BalCompare(buffer(table)->amount, money(50)), 0);
    EXPECT_EQ(BalCompare(buffer(table)->limit, money(1000)), 0);

    // Item 4 is a deduction, so 12 turns into minus 12 in both the amount and the limit; item 3 is
    // an addition, so minus 12 turns positive. Item 5 is neither and keeps the minus sign it was
    // given.
    struct Case {
        int16_t item;
        bool positive;
        FormWord column;
        bool expectPositive;
    } cases[] = {{4, true, 1, false}, {4, true, 2, false}, {3, false, 1, true}, {5, false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item * 10 + c.column);
        buffer(table)->payItem = c.item;
        // Bound to the buffer's own field, so the check after the call sees the sign the grid left
        // there.
        BalType& amount = c.column == 1 ? buffer(table)->amount : buffer(table)->limit;
        amount = money(12, c.positive);
        table->tell(TableMsg::kValueChanged, TablePart::kBody, 0, c.column);
        EXPECT_EQ(amount.IsPositive(), c.expectPositive);
    }
}
