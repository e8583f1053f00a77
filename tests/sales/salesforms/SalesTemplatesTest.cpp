// The template pick list's order and contents, a customer's custom fields copied into the header, and
// reimbursed lines following a changed reimbursement account.

#include "RecordingFixture.h"

#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesTemplates.h"
#include "transactions/engine/AccntTypeGroups.h"

using namespace txntest;

namespace {

std::vector<int32_t> values(const std::vector<TemplatePickItem>& pick) {
    std::vector<int32_t> out;
    for (const TemplatePickItem& i : pick)
        out.push_back(i.value);
    return out;
}

} // namespace

TEST(SalesTemplates, ThePickList) {
    // No templates of the company's own: the built-in ones, a separator and "New Template...".
    std::vector<TemplatePickItem> pick =
        BuildTemplatePickList({{QStringLiteral("Product"), 20}, {QStringLiteral("Old"), 3}}, 1);
    EXPECT_EQ(values(pick), (std::vector<int32_t>{20, 0, kNewTemplateValue}));
    EXPECT_EQ(pick[1].text, QStringLiteral("(-"));

    // The company's own sort without regard to case and get a separator of their own; an older built-in
    // one is offered only when it is the form type's read-only one.
    pick = BuildTemplatePickList({{QStringLiteral("invoice B"), 1001},
                                  {QStringLiteral("Service"), 21},
                                  {QStringLiteral("Invoice a"), 1002},
                                  {QStringLiteral("Legacy"), 5},
                                  {QStringLiteral("Other legacy"), 4},
                                  {QStringLiteral("Classic"), 22}},
                                 5);
    EXPECT_EQ(values(pick), (std::vector<int32_t>{1002, 1001, 0, 22, 5, 21, 0, kNewTemplateValue}));
    EXPECT_EQ(pick[0].text, QStringLiteral("Invoice a"));
    EXPECT_TRUE(TemplateDictionarySort({QStringLiteral("apple"), 1}, {QStringLiteral("Banana"), 2}));
    EXPECT_FALSE(TemplateDictionarySort({QStringLiteral("banana"), 1}, {QStringLiteral("Apple"), 2}));
}

class SalesCustomFieldsTest : public RecordingTest {};

TEST_F(SalesCustomFieldsTest, ACustomerFieldIsCopiedOnlyWhenPrintedAndEmpty) {
    auto* names = dynamic_cast<MiniNameList*>(EdListTypeToList(kNamesListID));
    ASSERT_NE(names, nullptr);
    names->customerColumns = {2, 4, 6, -1, -1, -1, -1};
    auto* customer = const_cast<Name*>(ListName(1));
    ASSERT_NE(customer, nullptr);
    customer->customField[2] = QStringLiteral("North");
    customer->customField[4] = QStringLiteral("Gold");
    customer->customField[6] = QString();
    rec.formCustomFields = {2, 6}; // the form prints fields 2 and 6, not 4
    auto e = buffer(4, {{2, 1000, 1}, {3, -1000, 1}});
    e->newT->custFieldData[6] = QString();
    UpdateCustomFields(nullptr, *e);
    const TransType& t = *e->newT;
    EXPECT_EQ(t.custFieldData[2], QStringLiteral("North"));
    EXPECT_TRUE(t.custFieldData[4].isEmpty()) << "not printed";
    const SalesEditState& state = SalesState(*e);
    EXPECT_FALSE(state.emptyInName[kSalesInfoCustom1 + 0]);
    EXPECT_TRUE(state.emptyInName[kSalesInfoCustom1 + 2]) << "empty in the customer";
    // A header field already filled keeps its value.
    e->newT->custFieldData[2] = QStringLiteral("Typed");
    UpdateCustomFields(nullptr, *e);
    EXPECT_EQ(e->newT->custFieldData[2], QStringLiteral("Typed"));
}

TEST(SalesTemplates, ReimbursedLinesFollowTheReimbursementAccount) {
    auto edit = NewTEditType();
    TransType& t = *edit->newT;
    t.SetTotTargets(3);
    const struct { int16_t accnt, reimb; } lines[] = {{1, 0}, {40, 1}, {40, 0}, {5, 1}};
    for (size_t i = 0; i < 4; ++i) {
        t.targs[i].accnt = lines[i].accnt;
        t.targs[i].isReimb = lines[i].reimb;
    }
    edit->oldT = std::make_shared<TransType>(t);
    // Expense 5 reimbursed through income 40: clearing the income account moves the lines back to 5.
    EXPECT_EQ(InvoiceUpdateReimbAccnts(*edit, 5, 40, 0), 40);
    EXPECT_EQ(t.targs[1].accnt, 5);
    EXPECT_EQ(t.targs[2].accnt, 40) << "not a reimbursed line";
    EXPECT_EQ(edit->oldT->targs[1].accnt, 5) << "the copy as read too";
    // Giving it one moves them on; neither account: nothing.
    EXPECT_EQ(InvoiceUpdateReimbAccnts(*edit, 5, 0, 41), 5);
    EXPECT_EQ(t.targs[1].accnt, 41);
    EXPECT_EQ(t.targs[3].accnt, 41);
    EXPECT_EQ(InvoiceUpdateReimbAccnts(*edit, 5, 0, 0), 0);
    EXPECT_EQ(t.targs[1].accnt, 41);
}
