// Questions about payroll items, the walks over their list and a paycheck's totals, over a stand-in
// payroll items list in memory.

#include "payroll/items/PayItem.h"
#include "payroll/editors/PayrollHooks.h"
#include "payroll/items/PayItemYTD.h"

#include "core/base/AlertService.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMemoryStore.h"
#include "lists/engine/EdListNamed.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/PayItemList.h"
#include "payroll/tax/TaxTable.h"
#include "purchases/PurchaseForm.h"
#include "timejobs/time/TimeActivity.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace {

// Only the four fields passed in are set here. Authority, locality, liability account and the
// company-paid flag are filled in afterwards by the fixture, for the items that need them.
PayItemType Item(int16_t kind, int16_t special = 0, bool employeeRec = false, int16_t state = 0) {
    PayItemType item;
    item.payItemType = kind;
    item.special = special;
    item.isEmployeeRec = employeeRec;
    item.state = state;
    return item;
}

// The sign is kept apart from the magnitude, so both the division and the remainder work on a
// non-negative number: -1500 becomes negative, 15 whole units and 0 hundredths. Zero counts as
// positive.
BalType Money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

// Each value is both the index into the fixture's array and the record number the item is stored
// under. Numbering starts at 1 because 0 stands for a line without an item. kCount repeats the
// last name, so an item added at the end has to move it too, or the loop in SetUp will miss that
// item.
enum : int16_t {
    kSalary = 1,
    kHourly,
    kWithholdingAsCompany,
    kSsCompany,
    kMedicareCompany,
    kSsEmployee,
    kCompanySdi,
    kEmployeeSdi,
    kSuiState7,
    kSuiState15,
    kLocal,
    kStateTax,
    kAddition,
    kDeduction,
    kContribution,
    kWithholdingOther,
    kSuiState7Again,
    kCount = kSuiState7Again,
};

class PayItemTest : public ::testing::Test {
protected:
    // The kind is registered and the store filled before the document's lists are made from that
    // store.
    void SetUp() override {
        EdListForgetMakers();
        PayItemListRegisterKind();
        EdListSetCurrentStore(&store);
        PayItemsEdList prototype;
        // One slot more than the items, since slot 0 is left unused.
        PayItemType items[kCount + 1];
        items[kSalary] = Item(0, 7);
        items[kHourly] = Item(1);
        items[kWithholdingAsCompany] = Item(6, 5);
        // This flag is what sets the item apart from kWithholdingOther, which has the same kind
        // and special code; SameLiability expects the two to differ.
        items[kWithholdingAsCompany].paidByCompany = true;
        items[kSsCompany] = Item(6, 1);
        items[kMedicareCompany] = Item(6, 2);
        items[kSsEmployee] = Item(6, 3);
        items[kCompanySdi] = Item(8, 0, false, 7);
        items[kEmployeeSdi] = Item(8, 0, true, 7);
        items[kSuiState7] = Item(9, 0, false, 7);
        items[kSuiState15] = Item(9, 0, true, 15);
        items[kLocal] = Item(10);
        // The item's own state stays 0, so the 15 expected from GetState cannot have come from the
        // record's state field.
        items[kLocal].locality = 74; // a locality of state 15 in the shipped table
        items[kStateTax] = Item(7, 0, false, 7);
        items[kAddition] = Item(3);
        items[kDeduction] = Item(4);
        items[kContribution] = Item(5);
        items[kWithholdingOther] = Item(6, 5);
        // Same kind and state as kSuiState7 but with the employee flag turned on, to show that the
        // flag does not split a liability.
        items[kSuiState7Again] = Item(9, 0, true, 7);
        // Two items share authority 40 and one has 41, so a change of vendor can be seen to reach
        // every match and leave the other alone.
        items[kDeduction].taxAuthority = 40;
        items[kStateTax].taxAuthority = 40;
        items[kAddition].taxAuthority = 41;
        items[kStateTax].liabilityAccount = 3;
        for (int16_t k = 1; k <= kCount; ++k) {
            items[k].name = QStringLiteral("Item %1").arg(k);
            store.put(prototype, k, items[k]);
        }
        ASSERT_NE(MakeEdListsForDocument(&store), nullptr);
    }
    void TearDown() override {
        // The lists are freed while the store is still the current one; the pointer to it is
        // cleared last.
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListSetCurrentStore(nullptr);
    }
    // A fresh fixture is built for each test, so the vendor changed in one test is still 40 in the
    // others.
    EdListMemoryStore store;
};

TEST_F(PayItemTest, TheQuestionsOfOneItem) {
    CPayItem none;
    EXPECT_FALSE(none.Valid());
    EXPECT_EQ(none.Get(), -1);
    EXPECT_EQ(none.GetLocality(), 1);
    EXPECT_FALSE(none.IsEmployeeItem());
    EXPECT_EQ(CPayItem::GetState(0), 0);

    EXPECT_EQ(CPayItem(kStateTax).GetLocality(), 1);
    EXPECT_EQ(CPayItem(kLocal).GetLocality(), 74);
    EXPECT_TRUE(CPayItem(kLocal).IsLocalTax());
    EXPECT_EQ(CPayItem::GetState(kStateTax), 7);
    EXPECT_EQ(CPayItem::GetState(kLocal), 15) << "from the locality's jurisdiction";
    EXPECT_FALSE(CPayItem(kStateTax).IsLiabilityItem(true));
    EXPECT_EQ(CPayItem::SpecialCode(kSalary), 7);
    EXPECT_EQ(CPayItem(kDeduction).GetName(), QStringLiteral("Item %1").arg(kDeduction));
    EXPECT_FALSE(CPayItem(kSsCompany).IsEmployeeItem());
    EXPECT_TRUE(CPayItem(kSsEmployee).IsEmployeeItem());
    EXPECT_FALSE(CPayItem(kContribution).IsEmployeeItem());

    CPayItem sui(kSuiState15);
    BalType limit = sui.GetLimit(nullptr);
    EXPECT_EQ(BalCompare(limit, Money(1100000)), 0) << "the employee's unemployment law of state 15";
    BalType companyLimit;
    // Asserted rather than expected, because the next comparison reads the limit this call fills
    // in.
    ASSERT_TRUE(GetPayItemLimitFromTable(9, 15, false, &companyLimit));
    EXPECT_EQ(BalCompare(companyLimit, Money(1200000)), 0) << "the company's";
    EXPECT_FALSE(GetPayItemLimitFromTable(9, 16, false, &companyLimit)) << "a state without one";
}

TEST_F(PayItemTest, SameLiability) {
    // The first two rows show that special codes 1 and 3 share a liability while 1 and 2 do not,
    // though all three items are of kind 6.
    struct Case {
        int16_t a, b;
        bool same;
    } cases[] = {
        {kSsCompany, kSsEmployee, true},
        {kSsCompany, kMedicareCompany, false},
        {kWithholdingAsCompany, kWithholdingOther, false},
        {kSuiState7, kSuiState15, false},
        {kSuiState7, kSuiState7Again, true},
        {kCompanySdi, kEmployeeSdi, true},
        {kDeduction, kDeduction, true},
        {kAddition, kDeduction, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPayItem::IsSameLiability(c.a, c.b), c.same) << c.a << " " << c.b;
    }
}

TEST_F(PayItemTest, APaychecksLinesInTheirTotals) {
    TEditType edit;
    edit.newT = std::make_shared<TransType>();
    TransType& t = *edit.newT;
    struct Line {
        int16_t item;
        int64_t cents;
        bool minor;
    } lines[] = {
        {0, 99999, false}, // the source line is never looked at
        {kSalary, 100000, false},
        {kHourly, 50000, false},
        {kAddition, 2000, false},
        {kDeduction, -1500, false},
        {kContribution, 3000, false},
        {kContribution, -3000, true}, // the liability side of a company-paid item
        {kWithholdingAsCompany, -9000, false},
        {kSsCompany, 4000, false},
        {kSsEmployee, -4000, false},
        {kCompanySdi, 700, false},
        {kEmployeeSdi, -600, false},
        {kStateTax, -2500, false},
        {kLocal, -100, false},
        {0, 5, false},
    };
    // The count leaves out the source line: 15 rows give 14 targets, and indexes 0 to 14 are then
    // filled.
    ASSERT_TRUE(t.SetTotTargets(int16_t(std::size(lines) - 1)));
    for (size_t k = 0; k < std::size(lines); ++k) {
        t.targs[k].payItem = lines[k].item;
        t.targs[k].amount = Money(lines[k].cents);
        t.targs[k].minorPayItem = lines[k].minor;
    }
    // Targets 1 and 2 are the salary and hourly rows, so reordering the table would put the hours
    // on other items. 40 plus 20.5 gives the 60.5 expected below.
    t.targs[1].quantity = QntyCreate(kBalPositive, 40, 0, false);
    t.targs[2].quantity = QntyCreate(kBalPositive, 20, 50000, false);

    CPaycheck paycheck;
    EXPECT_EQ(BalCompare(paycheck.GetEarnings(edit), Money(150000)), 0);
    EXPECT_EQ(BalCompare(paycheck.GetAdditions(edit), Money(2000)), 0);
    EXPECT_EQ(BalCompare(paycheck.GetDeductions(edit), Money(-1500)), 0);
    // The minor line of -3000 must be skipped; adding it would bring the total to zero.
    EXPECT_EQ(BalCompare(paycheck.GetCoContrib(edit), Money(3000)), 0);
    // The withholding item marked as paid by the company still counts among the employee's taxes,
    // which come to -16200 cents.
    EXPECT_EQ(BalCompare(paycheck.GetEeTaxes(edit), Money(-9000 - 4000 - 600 - 2500 - 100)), 0);
    // 4000 plus 700; the employee's halves of the same two taxes stay out.
    EXPECT_EQ(BalCompare(paycheck.GetCoTaxes(edit), Money(4700)), 0);
    EXPECT_DOUBLE_EQ(Bal2Double(paycheck.GetHours(edit)), 60.5);

    InstallPayItemHooks();
    ASSERT_TRUE(PurchPayrollHooks().calculatePaycheckSummary);
    PurchPayrollHooks().calculatePaycheckSummary(edit);
    EXPECT_EQ(BalCompare(t.payTotals[CPaycheck::kEarnings], Money(150000)), 0);
    EXPECT_EQ(BalCompare(t.payTotals[CPaycheck::kCoTaxes], Money(4700)), 0);
}

TEST_F(PayItemTest, AgenciesAndTheSpecialItems) {
    InstallPayItemHooks();
    EXPECT_TRUE(NameHooks().vendorUsedInPayItem(nullptr, 40));
    EXPECT_FALSE(NameHooks().vendorUsedInPayItem(nullptr, 42));
    EXPECT_EQ(TimeActivityHooks().defaultWagePayrollItem(), kSalary);
    // No item in the fixture carries special code 6, and 0 is the answer for nothing found.
    EXPECT_EQ(FindSpecialPayItem(6), 0);

    auto c = store.newEditConnection();
    c->beginTransaction();
    ASSERT_TRUE(NameHooks().changeVendorInPayItem(c.get(), 40, 43));
    // The change is committed before the authorities are read back through the list.
    ASSERT_TRUE(c->endTransaction(true));
    EXPECT_EQ(CPayItem::GetTaxAuthority(kDeduction), 43);
    EXPECT_EQ(CPayItem::GetTaxAuthority(kStateTax), 43);
    EXPECT_EQ(CPayItem::GetTaxAuthority(kAddition), 41);
    EXPECT_FALSE(VendorNameUsedInPayItem(40));
}

TEST_F(PayItemTest, ALiabilityAccountIsAskedOfAnItemThatHasNone) {
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to, so it is destroyed first.
    ScopedAlertPresenter scoped(&alerts);
    EXPECT_EQ(TFPCheckLiabilityAccnt(kStateTax), 3);
    EXPECT_TRUE(alerts.shown.empty());
    // The salary item was given no liability account, so the answer is 0 and exactly one alert is
    // shown.
    EXPECT_EQ(TFPCheckLiabilityAccnt(kSalary), 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("liability")));
}

} // namespace
