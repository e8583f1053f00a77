// The customer fill, the credit limit, the sales-form rules and the header rules of the sales form.

#include "../SalesFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesTax.h"

using namespace salestest;

namespace {

// Checks the rules that fill a sales form from the chosen customer and those that refuse or
// question it before it is saved. SetUp builds customer 1 and its job 2 with different terms, rep,
// phone and tax item, and starts the form on the job, so a test can tell which record a value came
// from. A test then changes the fake lists or the edit buffer, calls a rule and compares header
// fields and alerts. Marks such as creditLimitWarned live in SalesState(*edit) and last from one
// call to the next, so the order of calls within a test matters.
class SalesRulesTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        fake.addItem(1, kItemTypeService, money(10000));
        fake.addItem(10, kItemTypeSalesTax, percent(400)).taxAgency = 50;
        fake.addItem(11, kItemTypeSalesTax, percent(200)).taxAgency = 50;
        Name& customer = fake.addName(1);
        customer.addr = {"Top Co", "1 High St", "", "", ""};
        customer.terms = 3;
        customer.rep = 4;
        customer.tel1 = "555-0100";
        customer.email = "ap@top.example";
        customer.taxable = true;
        customer.taxItem = 10;
        customer.creditLimit = RecordAmounts::make(money(100000));
        Name& job = fake.addName(2, 1);
        job.addr = {"Top Co", "Site 2", "Dock Road", "", ""};
        job.shipTo = {"Site 2 gate", "", "", "", ""};
        job.terms = 9;
        job.rep = 8;
        job.tel1 = "555-0199";
        job.taxItem = 11;
        Term net30;
        net30.dueDays = 30;
        // Terms 3 are the customer's. The fake list gets no entry for the job's 9 or for the 7 a
        // form starts with below.
        fake.terms[3] = net30;
        trans().date = DateType(15, 1, 111);
        trans().targs[0].name = 2;
    }
    // Builds the expected alert from the string list, with amounts in cents. The text names the
    // customer even though the form is on the job, because the limit is the customer's.
    QString limitText(int32_t index, int64_t balance, int64_t limit) {
        return StringExt::stringFromParamString(GetIndNSString(2000, int16_t(index)),
                                                {QStringLiteral("Customer 1"),
                                                 Money2NSString(money(balance), 0),
                                                 Money2NSString(money(limit), 0)});
    }
};

// Terms 3 are the customer's, 9 the job's, and 7 is what the form had before. Views 4 and 17 take
// the 3, views 5 and 6 keep the 7. A purchase order, view 17, also keeps its own ship-to address
// and gets no tax item.
TEST_F(SalesRulesTest, AJobTakesItsAddressesFromItselfAndTheRestFromItsCustomer) {
    struct Case {
        int16_t view;
        int16_t termsAfter;
        bool shipToFromJob;
    };
    for (Case c : {Case{4, 3, true}, Case{5, 7, true}, Case{6, 7, true}, Case{17, 3, false}}) {
        SCOPED_TRACE(c.view);
        edit->view = c.view;
        trans().terms = 7;
        trans().shipTo = {"Our dock", "", "", "", ""};
        // Tax lines and tax item are dropped between the views. Otherwise the 0 expected for view
        // 17 would be the 10 left by the view before it.
        trans().taxTargs.reset();
        trans().taxItem = 0;
        InvoiceInitName(nullptr, *edit, nullptr, false);
        EXPECT_EQ(trans().addr[1], QStringLiteral("Site 2"));
        EXPECT_EQ(trans().shipTo[0],
                  c.shipToFromJob ? QStringLiteral("Site 2 gate") : QStringLiteral("Our dock"));
        EXPECT_EQ(trans().terms, c.termsAfter);
        EXPECT_EQ(trans().rep, 4);
        EXPECT_EQ(trans().custPhone, QStringLiteral("555-0100"));
        EXPECT_EQ(trans().custEmail, QStringLiteral("ap@top.example"));
        // Neither the customer nor the job has a fax number, and the form keeps note of that. The
        // billing address was filled in, so its mark stays off.
        EXPECT_TRUE(SalesState(*edit).emptyInName[kSalesInfoFax]);
        EXPECT_FALSE(SalesState(*edit).emptyInName[kSalesInfoBillTo]);
        EXPECT_TRUE(trans().nameTaxable);
        EXPECT_EQ(trans().taxItem, c.view == 17 ? 0 : 10);
        // With terms 3 the due date is 30 days after 15 January, which is 14 February. With terms
        // 7 it is the transaction's own date.
        EXPECT_EQ(trans().targs[0].dueDate, c.termsAfter == 3 ? DateType(14, 2, 111) : DateType(15, 1, 111));
    }
}

// The job has tax item 11 as well, so the number alone would not tell its source; taxItemDefaulted
// shows that the company default supplied it.
TEST_F(SalesRulesTest, ACustomerWithoutATaxItemTakesTheCompanyDefault) {
    PrefGetPref()->setDefaultTaxItem(11);
    fake.names[1].taxItem = 0;
    InvoiceInitName(nullptr, *edit, nullptr, false);
    EXPECT_EQ(trans().taxItem, 11);
    EXPECT_TRUE(SalesState(*edit).taxItemDefaulted);
    PrefGetPref()->setSalesTaxEnabled(false);
    // Emptied by hand, so that the 11 filled in above cannot be taken for a result with sales tax
    // switched off.
    trans().taxItem = 0;
    InvoiceInitName(nullptr, *edit, nullptr, false);
    EXPECT_EQ(trans().taxItem, 0);
}

TEST_F(SalesRulesTest, OverTheLimitWarnsOnceWhenChosenAndTheSaveQuestionDefaultsToNotSaving) {
    fake.balances[1] = money(120000);
    InvoiceInitName(nullptr, *edit, nullptr, true);
    EXPECT_EQ(shownTexts(), QStringList{limitText(114, 120000, 100000)});
    trans().targs[0].amount = money(5000);
    EXPECT_TRUE(InvoiceCheckLimit(nullptr, *edit));
    EXPECT_EQ(alerts.shown.size(), 1);

    // Choosing the customer again clears the mark: the save asks, and its default button stops the save.
    SalesState(*edit).creditLimitWarned = false;
    alerts.shown.clear();
    // Button 2 declines the save and button 1 lets it go through.
    alerts.answer(2);
    EXPECT_FALSE(InvoiceCheckLimit(nullptr, *edit));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(textOf(alerts.shown[0]), limitText(127, 125000, 100000));
    EXPECT_EQ(alerts.shown[0].defaultButton, 2);
    alerts.answer(1);
    EXPECT_TRUE(InvoiceCheckLimit(nullptr, *edit));
}

TEST_F(SalesRulesTest, AnExistingInvoicesOldAmountIsNotCountedTwice) {
    fake.balances[1] = money(90000); // holds the invoice as stored, 300.00
    edit->recMode = 1;
    *edit->oldT = trans();
    edit->oldT->targs[0].amount = money(30000);
    trans().targs[0].amount = money(30000);
    EXPECT_TRUE(InvoiceCheckLimit(nullptr, *edit));
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Moved from another customer's job, the whole amount counts.
    fake.addName(5);
    // The balance of customer 1 cannot contain an amount stored under name 5, so nothing comes
    // off: 900.00 + 300.00 = 1,200.00 is over the limit.
    edit->oldT->targs[0].name = 5;
    alerts.answer(2);
    EXPECT_FALSE(InvoiceCheckLimit(nullptr, *edit));
    // Other views are not watched.
    edit->view = 5;
    // The amounts are still over the limit; the view alone makes the check pass.
    EXPECT_TRUE(InvoiceCheckLimit(nullptr, *edit));
}

// ValidateInvoice must give the same answer with and without alerts, since a silent caller has
// nothing but the return value to go by. An invoice or sales receipt may not have a negative
// total, nor a credit memo a positive one.
TEST_F(SalesRulesTest, TheSalesFormRulesRefuseWithTheirWarnings) {
    struct Case {
        const char* what;
        int16_t view;
        int16_t customer;
        int64_t total;
        std::string lines; // 'i' item line, 't' tax line, '.' blank
        int32_t warning;   // 0: valid
        // Either flag excuses an invoice from the tax lines whose absence otherwise brings warning
        // 339.
        bool oldStyleTax = false;
        bool financeCharge = false;
    };
    const Case cases[] = {
        {"an invoice without a customer", 4, 0, 10400, "it", 40},
        {"a credit memo without a customer", 6, 0, -10400, "it", 40},
        {"a sales receipt needs none", 5, 0, 10400, "it", 0},
        {"a negative invoice", 4, 1, -10400, "it", 41},
        {"a negative sales receipt", 5, 1, -10400, "it", 42},
        {"a positive credit memo", 6, 1, 10400, "it", 43},
        {"sales tax on and no tax lines", 4, 1, 10000, "i", 339},
        {"an old-style tax transaction", 4, 1, 10000, "i", 0, true},
        {"a finance charge", 4, 1, 10000, "i", 0, false, true},
        {"tax lines only", 4, 1, 400, "t", 34},
        {"a separator and tax lines only", 4, 1, 400, ".t", 34},
        {"an invoice with its tax", 4, 1, 10400, "i.t..", 0},
    };
    for (const Case& c : cases) {
        for (bool interactive : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (interactive ? "" : ", silently"));
            // A new buffer for each run keeps header fields and state of one case out of the next.
            edit = NewTEditType();
            edit->view = c.view;
            trans().SetTotTargets(int16_t(c.lines.size()));
            for (size_t i = 0; i < c.lines.size(); ++i) {
                Target& t = trans().targs[i + 1];
                t.item = c.lines[i] == 'i' ? 1 : c.lines[i] == 't' ? 10 : 0;
                t.isTransTax = c.lines[i] == 't';
                // The 1.00 per line does not add up to the header total, and need not: the cases
                // about a wrong sign turn on the header amount.
                t.amount = c.lines[i] == '.' ? money(0) : money(-100);
            }
            trans().targs[0].name = c.customer;
            trans().targs[0].amount = money(c.total);
            trans().targs[0].isFinChrg = c.financeCharge;
            trans().isOldTaxTrans = c.oldStyleTax;
            *edit->oldT = trans();
            // Validation may look past blank rows but must not remove them: "i.t.." still has its
            // five rows afterwards.
            const int16_t lines = trans().lastTarg;
            alerts.shown.clear();
            EXPECT_EQ(ValidateInvoice(*edit, interactive), c.warning == 0);
            const QStringList expected = c.warning && interactive
                                             ? QStringList{GetIndNSString(2000, int16_t(c.warning))}
                                             : QStringList();
            EXPECT_EQ(shownTexts(), expected);
            EXPECT_EQ(trans().lastTarg, lines);
        }
    }
}

// Account 31 has the same bank type as 33, so it is refused for being that account and not for its
// type. A refusal does not depend on an alert: account 20 is refused untyped as well, only without
// a message.
TEST_F(SalesRulesTest, TheDepositAccountRefusesReceivablesAndUndepositedFunds) {
    fake.accountTypes = {{20, kAccntTypeAR}, {31, kAccntTypeBank}, {33, kAccntTypeBank}};
    struct Case {
        int16_t accnt;
        bool typed;
        int32_t warning;
    };
    for (Case c : {Case{20, true, 60}, Case{31, true, 166}, Case{33, true, 0}, Case{20, false, 0}}) {
        SCOPED_TRACE(c.accnt);
        alerts.shown.clear();
        EXPECT_EQ(InvoiceRefuseDepositAccnt(c.accnt, c.typed), c.accnt != 33);
        EXPECT_EQ(shownTexts().size(), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_EQ(shownTexts()[0], GetIndNSString(2000, int16_t(c.warning)));
        }
    }
}

TEST_F(SalesRulesTest, TitlesSourceAccountsAndTheClassOfLines) {
    for (auto [view, index] : {std::pair{4, 3}, {5, 4}, {6, 5}, {17, 6}}) {
        edit->view = int16_t(view);
        EXPECT_EQ(InvoiceSetTitle(*edit), GetIndNSString(4500, uint16_t(index)));
        // Two empty strings would compare equal, so the title is also checked to hold text.
        EXPECT_FALSE(InvoiceSetTitle(*edit).isEmpty());
    }
    // A title set on the transaction itself wins over the standard title of its view.
    trans().invTitle = QStringLiteral("Statement of work");
    EXPECT_EQ(InvoiceSetTitle(*edit), QStringLiteral("Statement of work"));

    edit->view = 17;
    InvoiceInitAccnt(nullptr, *edit, nullptr);
    EXPECT_EQ(trans().targs[0].accnt, 32);

    // This subtotal sits between two service lines and is the line that must stay without a class.
    fake.addItem(6, kItemTypeSubtotal, money(0));
    line(1, 1, money(-100));
    line(2, 6, money(-100));
    line(3, 1, money(-100));
    trans().targs[0].clas = 5;
    trans().targs[3].clas = 2;
    SetTransTaxItem(nullptr, *edit, 10, false);
    edit->view = 4;
    // The tax lines have to exist before the class is spread, because the first of them is read
    // below.
    SetTransTaxItem(nullptr, *edit, 10, false);

    struct ClassColumn : SalesFormView {
        bool classColumnVisible() const override { return true; }
    } shown;
    InvoiceExitClassField(trans(), &shown, true);
    EXPECT_EQ(trans().targs[3].clas, 2);
    EXPECT_EQ((*trans().taxTargs)[0].clas, 5);
    InvoiceExitClassField(trans(), &shown, false);
    EXPECT_EQ(trans().targs[1].clas, 5);
    EXPECT_EQ(trans().targs[2].clas, 0);
    EXPECT_EQ(trans().targs[3].clas, 5);
}

} // namespace
