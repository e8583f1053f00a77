// The expense table: the balancing line on a check, the totals that the source amount follows, and the
// table's rows over a transaction's lines through its column resource.

#include "FormTestSupport.h"

#include "core/base/OneTimeMsg.h"

#include "controls/FOList.h"
#include "controls/FOTable.h"
#include "prefs/Prefs.h"
#include "purchases/PurchTables.h"
#include "registers/RegEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace {

// Takes whole units, not cents: money(75) shows as 75.00. Source amounts of checks are made with
// `positive` false.
BalType money(int units, bool positive = true) {
    return DollarType(uint32_t(units), 0, positive);
}

// Accounts 1 to 9 exist; 7 is an A/P account, 8 the undeposited funds and 9 of special kind 4.
class Accounts : public TransEngineServices {
public:
    // Ten covers the numbers 0 to 9; 0 stands for a blank account and has no type below.
    int32_t accountCount() const override { return 10; }
    std::optional<int16_t> accountType(int16_t accnt) const override {
        // No value means there is no such account, which is different from an account of some
        // plain type.
        if (accnt < 1 || accnt > 9)
            return std::nullopt;
        return accnt == 7 ? int16_t(kAccntTypeAP) : int16_t(12);
    }
    // Only 8 and 9 are special; 0 is the answer for the others, including numbers that do not
    // exist.
    int16_t accountSpecial(int16_t accnt) const override {
        return accnt == 8 ? int16_t(kSpecialUndepositedFunds) : accnt == 9 ? int16_t(4) : int16_t(0);
    }
};

// Calls the table's functions directly, with no table on screen. check() shapes the transaction,
// the call works on it through `form`, and the form's two callbacks leave their traces in
// `srcChanges` and `titles`.
class PurchTablesTest : public ::testing::Test {
protected:
    PurchTablesTest() {
        // Installed before the edit is created, so the accounts are known from the first use on.
        SetTransServices(&accounts);
        edit = NewTEditType();
        edit->view = 3;
        form.srcAmountChanged = [this] { ++srcChanges; };
        form.setTabTitle = [this](int16_t tab, const QString& title) { titles[tab] = title; };
    }
    // The services point at a member, so they are taken away here, before the members are
    // destroyed.
    ~PurchTablesTest() override { SetTransServices(nullptr); }

    TransType& trans() { return *edit->newT; }
    // A check of `amount` with expense lines of the given accounts (0 blank) and amounts (-1 empty).
    void check(int amount, std::vector<std::pair<int16_t, int>> lines) {
        // The count leaves out the source line: two lines make lastTarg 2, with the source at 0.
        // Each call reshapes the same transaction, so accounts and amounts of an earlier call do
        // not linger.
        trans().SetTotTargets(int16_t(lines.size()));
        trans().targs[0].accnt = 1;
        // A zero source is made positive, so no negative zero gets into the comparison; other
        // amounts are negative, as money leaves the account.
        trans().targs[0].amount = amount == 0 ? money(0) : money(amount, false);
        for (size_t i = 0; i < lines.size(); ++i) {
            Target& t = trans().targs[i + 1];
            t.accnt = lines[i].first;
            // An empty amount is not the same as zero: only DollarType() answers true to IsEmpty,
            // and the balancing rules depend on the difference.
            t.amount = lines[i].second < 0 ? DollarType() : money(lines[i].second);
        }
        trans().numAccntTargs = uint16_t(lines.size());
    }
    BalType amountOf(int16_t line) { return trans().targs[size_t(line)].amount; }

    Accounts accounts;
    std::unique_ptr<TEditType> edit;
    PurchTblForm form;
    int srcChanges = 0;
    std::map<int16_t, QString> titles;
};

} // namespace

TEST_F(PurchTablesTest, TheLastBlankExpenseLineTakesWhatBalancesTheCheck) {
    // Each case gives the check and its lines, the call's two switches and the amounts expected
    // after it. For a check of 100 with lines of 30 and blank, the blank one gets 100 - 30 = 70.
    struct Case {
        const char* what;
        int amount;
        std::vector<std::pair<int16_t, int>> lines;
        bool amountTyped;
        // 0 in the cases about the expense lines, 1 in those about the item tab.
        int16_t mode;
        std::vector<int> after; // -1 empty
    } cases[] = {
        {"the only blank line takes the whole amount", 100, {{0, -1}}, true, 0, {100}},
        {"the only line with an account, the amount just typed", 100, {{5, 40}}, true, 0, {100}},
        {"the only line with an account, nothing typed", 100, {{5, 40}}, false, 0, {40}},
        {"a blank last line takes the difference", 100, {{5, 30}, {0, -1}}, true, 0, {30, 70}},
        {"a last line with an account keeps its amount", 100, {{5, 30}, {6, 20}}, true, 0, {30, 20}},
        {"no expense line: one is added", 100, {}, true, 0, {100}},
        {"a zero check never fills the line", 0, {{0, 25}}, true, 0, {25}},
        {"the item tab empties an exact balancing amount", 100, {{0, 100}}, false, 1, {-1}},
        {"the item tab leaves any other amount", 100, {{0, 60}}, false, 1, {60}},
    };
    for (const Case& c : cases) {
        check(c.amount, c.lines);
        PurchTblSetBalanceTarg(form, *edit, c.mode, c.amountTyped, nullptr);
        // An ASSERT, because the loop below reads as many lines as expected and would run past the
        // end if one were missing. It also catches the line added in the case that starts without
        // any.
        ASSERT_EQ(trans().lastTarg, int16_t(c.after.size())) << c.what;
        for (size_t i = 0; i < c.after.size(); ++i) {
            const BalType a = amountOf(int16_t(i + 1));
            // Empty is checked by itself, since a comparison with zero would not tell the two
            // apart.
            if (c.after[i] < 0)
                EXPECT_TRUE(a.IsEmpty()) << c.what;
            else
                EXPECT_EQ(BalCompare(a, money(c.after[i])), 0) << c.what << " line " << i + 1;
        }
    }
}

TEST_F(PurchTablesTest, TheSourceAmountFollowsTheTotalsOnlyWhileSetTo) {
    // 30 and 45 add up to 75 and the empty line adds nothing. The check stays at 100 because the
    // source is not yet set to follow.
    check(100, {{5, 30}, {6, 45}, {0, -1}});
    PurchTblUpdateTotals(form, *edit, true, false);
    EXPECT_EQ(BalCompare(edit->expenseTotal, money(75)), 0);
    EXPECT_EQ(titles[339], QStringLiteral("75.00"));
    EXPECT_EQ(BalCompare(amountOf(0), money(100, false)), 0);
    EXPECT_EQ(srcChanges, 0);

    // The accessor returns a reference, so assigning to it switches the setting on for this edit.
    RegTEditAutoSrcAmt(*edit) = true;
    // 30 and 70 now make 100, so the source keeps its figure, yet the callback still reports one
    // change.
    trans().targs[2].amount = money(70);
    PurchTblUpdateTotals(form, *edit, false, false);
    EXPECT_EQ(BalCompare(edit->expenseTotal, money(100)), 0);
    EXPECT_EQ(BalCompare(amountOf(0), money(100, false)), 0);
    EXPECT_EQ(srcChanges, 1);

    // Counts only, and a form that pays bills, leave the totals alone.
    trans().targs[1].amount = money(1);
    PurchTblUpdateTotals(form, *edit, false, true);
    EXPECT_EQ(BalCompare(edit->expenseTotal, money(100)), 0);
    edit->view = 14;
    PurchTblUpdateTotals(form, *edit, true, false);
    EXPECT_EQ(BalCompare(edit->expenseTotal, money(100)), 0);
    EXPECT_EQ(srcChanges, 1);
}

namespace {

// Does nothing but report a fixed width of 15, so the table can be laid out without a real scroll
// bar.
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

// The expense table on a form of stand-in editors over a check's lines.
class ExpenseTableTest : public FormFixture {
protected:
    // The check of 100 starts balanced by lines of 60 and 40, which the tests then disturb. The
    // bar factory and the font metrics are replaced before a table is made, so its layout does not
    // depend on the machine.
    ExpenseTableTest() {
        SetTransServices(&accounts);
        // The factory that was in place is kept so the destructor can put it back for later tests.
        previousBars = SetFOListScrollBarFactory(
            [](FormObj&, std::function<ListObj*()>, uint32_t) { return std::make_unique<FakeBar>(); });
        PeloraTable::setMetricsForTesting(TableFontMetrics{16, 12, 2, 5});
        edit = NewTEditType();
        edit->view = 3;
        TransType& t = *edit->newT;
        t.SetTotTargets(2);
        t.targs[0].accnt = 1;
        t.targs[0].amount = money(100, false);
        t.targs[1].accnt = 5;
        t.targs[1].amount = money(60);
        t.targs[1].memo = QStringLiteral("Paper");
        t.targs[2].accnt = 6;
        t.targs[2].amount = money(40);
        t.numAccntTargs = 2;
    }
    ~ExpenseTableTest() override {
        // The table is closed while the services and replaced settings it was built with are still
        // in force. A test that never called make() has no object to close.
        if (object)
            object->close();
        object.reset();
        PeloraTable::setMetricsForTesting(std::nullopt);
        SetFOListScrollBarFactory(previousBars);
        SetTransServices(nullptr);
    }

    PeloraTable* make() {
        // Builds the table from its column resource. It reaches the transaction only through the
        // body procedure, so what a test sends with tell() takes the same path as the table's own
        // messages.
        FormObjInit init;
        init.id = 11917;
        init.window = &window;
        init.rect = QRectF(10, 10, 0, 150);
        init.refCon = fm.get();
        init.proc = MyFormObjProc;
        FOTableArgs args;
        args.columnResID = kExpenseTableResID;
        // The prototype decides the type of the row buffer; the tests read it back as TEditTable,
        // so the two must agree.
        args.rowPrototype = std::make_unique<TableRow<TEditTable>>();
        // Passes each message on to the expense code together with the fixture's form and edit. It
        // captures `this`, so the table must not outlive the fixture.
        args.bodyProc = [this](PeloraTable* t, int16_t m, FormWord p, FormWord q) {
            return TblExpenseProcSwitch(t, m, p, q, form, *edit->newT, *edit, false);
        };
        object = FOTable::make(init, std::move(args));
        AddFormObject(fm.get(), object);
        object->show();
        return object->peloraTable();
    }
    TransType& trans() { return *edit->newT; }

    Accounts accounts;
    std::unique_ptr<TEditType> edit;
    PurchTblForm form;
    std::shared_ptr<FOTable> object;
    FOListScrollBarFactory previousBars;
};

} // namespace

TEST_F(ExpenseTableTest, RowsAreTheLinesAfterTheSourceLine) {
    PeloraTable* table = make();
    // The resource gives six columns, and the field numbers checked below equal the column
    // positions.
    ASSERT_EQ(table->columns(), 6);
    EXPECT_EQ(GetFieldIndex(table, 1), 1);
    EXPECT_EQ(GetFieldIndex(table, 3), 3);
    EXPECT_EQ(GetFieldIndex(table, 5), 5);
    EXPECT_EQ(table->rows(), 2);
    // The table's row size has to match the structure that the row is read as a few lines on.
    EXPECT_EQ(int(sizeof(TEditTable)), table->elementDataSize);

    ASSERT_TRUE(table->selectRow(0, false, -1));
    TEditTable* row = table->hElementData->ref().as<TEditTable>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->accnt, 5);
    EXPECT_EQ(row->memo, QStringLiteral("Paper"));
    EXPECT_EQ(BalCompare(row->debit, money(60)), 0);

    // The edited row goes back into its line; the amount column moves the totals at once.
    row->debit = money(55);
    table->tell(TableMsg::kValueChanged, TablePart::kBody, 0, ExpenseColumn::kAmount);
    EXPECT_EQ(BalCompare(trans().targs[1].amount, money(55)), 0);
    EXPECT_EQ(BalCompare(edit->expenseTotal, money(95)), 0);
    // The memo moves no total, and here it reaches its line through the message that stores the
    // whole row.
    row->memo = QStringLiteral("Ink");
    table->tell(TableMsg::kStoreRow, TablePart::kBody, 0, table->bufferWord(table->hElementData.get()));
    EXPECT_EQ(trans().targs[1].memo, QStringLiteral("Ink"));

    // An empty row is one without account, name, class, amount and memo.
    TableRow<TEditTable> blank;
    EXPECT_EQ(table->tell(TableMsg::kRowEmpty, TablePart::kBody, 0, table->bufferWord(&blank)), 1);
    // A memo by itself is enough to make the row count as filled.
    blank.row.memo = QStringLiteral("x");
    EXPECT_EQ(table->tell(TableMsg::kRowEmpty, TablePart::kBody, 0, table->bufferWord(&blank)), 0);
}

TEST_F(ExpenseTableTest, InsertedLinesTakeTheBalanceAndDeletedOnesLeaveTheTotals) {
    PeloraTable* table = make();
    // Leaves 60 and 10 against a check of 100, so the row inserted at the end gets the missing 30.
    trans().targs[2].amount = money(10);
    ASSERT_TRUE(TableInsertRows(table, 2, 1));
    ASSERT_EQ(trans().lastTarg, 3);
    EXPECT_EQ(trans().numAccntTargs, 3);
    EXPECT_EQ(BalCompare(trans().targs[3].amount, money(30)), 0);
    EXPECT_EQ(table->rows(), 3);

    ASSERT_TRUE(TableDeleteRows(table, 0, 1));
    EXPECT_EQ(trans().lastTarg, 2);
    EXPECT_EQ(trans().targs[1].accnt, 6);
    EXPECT_EQ(BalCompare(edit->expenseTotal, money(40)), 0);
    EXPECT_EQ(table->rows(), 2);

    // While the amount follows the lines no line is given the balance.
    RegTEditAutoSrcAmt(*edit) = true;
    ASSERT_TRUE(TableInsertRows(table, 2, 1));
    EXPECT_TRUE(trans().targs[3].amount.IsEmpty());
}

TEST_F(ExpenseTableTest, UndepositedFundsCannotTakeAnExpense) {
    PeloraTable* table = make();
    FormFieldValue undeposited = int32_t(8);
    FormFieldValue office = int32_t(5);
    // One word carries two things: the show flag above the low 16 bits and the column in them. The
    // value travels as an address, so it has to live through the call.
    auto validate = [&](FormFieldValue& v, bool show) {
        return table->tell(TableMsg::kValidateChoice, TablePart::kBody,
                           FormWord(show ? 1 : 0) * 65536 + ExpenseColumn::kAccount,
                           reinterpret_cast<FormWord>(&v));
    };
    // 0 accepts the account and 1 refuses it.
    EXPECT_EQ(validate(office, true), 0);
    // The refusal does not depend on the flag; only the alert does, which is why a single one is
    // counted at the end.
    EXPECT_EQ(validate(undeposited, false), 1);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(validate(undeposited, true), 1);
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(ExpenseTableTest, TheSpecialAccountAndTheTransactionsOwnAccountAskOnceAndOnlyCancelRefuses) {
    // An empty map means no question has been silenced yet. The preferences are global, so they
    // are removed again at the end of the test.
    auto prefs = std::make_shared<Prefs>();
    prefs->setHOneTimeMsgMap(std::make_shared<TFBitMap>(kOneTimeMapBits));
    PrefSetPref(prefs);
    PeloraTable* table = make();
    auto validate = [&](int32_t account, bool show) {
        FormFieldValue v = account;
        return table->tell(TableMsg::kValidateChoice, TablePart::kBody,
                           FormWord(show ? 1 : 0) * 65536 + ExpenseColumn::kAccount,
                           reinterpret_cast<FormWord>(&v));
    };
    struct Case {
        const char* what;
        int32_t account;
        bool show;
        // 1 presses OK and 2 Cancel. Account 1 is the check's own, set on its source line by the
        // fixture.
        int button; // 0: no question expected
        FormWord refused;
    } cases[] = {
        {"kind 4, OK", 9, true, 1, 0},
        {"kind 4, Cancel", 9, true, 2, 1},
        {"kind 4, not shown: no question", 9, false, 0, 0},
        {"own account, OK", 1, true, 1, 0},
        {"own account, Cancel", 1, true, 2, 1},
        {"own account asks even when not shown", 1, false, 2, 1},
        {"another account", 5, true, 0, 0},
    };
    for (const Case& c : cases) {
        alerts.shown.clear();
        // An answer is queued only where a question is expected, and leftovers are cleared after
        // each case so they cannot answer the next one.
        if (c.button)
            alerts.answer(c.button);
        EXPECT_EQ(validate(c.account, c.show), c.refused) << c.what;
        EXPECT_EQ(alerts.shown.size(), c.button ? 1 : 0) << c.what;
        alerts.responses.clear();
    }
    // Silenced with its box ticked, the question no longer comes and the account stands.
    alerts.answer(1, true);
    EXPECT_EQ(validate(9, true), 0);
    alerts.shown.clear();
    EXPECT_EQ(validate(9, true), 0);
    EXPECT_TRUE(alerts.shown.isEmpty());
    PrefSetPref(nullptr);
}
