// The purchase form's rules on a company file: the sign of the amount by view, the credit limit of a bill,
// leaving the payee field, the vendor's item receipts and open purchase orders, the print-as line, the paid
// stamp, switching to a credit, and the save that stores all or nothing.

#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "purchases/CheckSpelled.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchUtils.h"
#include "purchases/PurchaseForm.h"
#include "purchases/PurchaseRules.h"
#include "records/AccountRecords.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/SalesHooks.h"

#include <QProcess>

#include <map>

using namespace txntest;

namespace {

// Alerts may carry their wording in either field. Taking the informative text first and the
// message otherwise gives the tests one string to compare.
QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}

// The program's names, with the vendors' credit limits and balances the test gives.
class Vendors : public PurchListReader {
public:
    // Record numbers the test has set up win and the rest go to the base reader, so vendor 3 can
    // be replaced while other names still resolve. The pointer refers into the map. A std::map
    // keeps its nodes in place, so adding another vendor does not invalidate it.
    const Name* name(int16_t recNum) const override {
        auto it = names.find(recNum);
        return it != names.end() ? &it->second : PurchListReader::name(recNum);
    }
    BalType endingBalance(int16_t recNum) const override {
        auto it = balances.find(recNum);
        return it != balances.end() ? it->second : PurchListReader::endingBalance(recNum);
    }
    // Makes the entry on the first call. A second call with the same number gives back the same
    // Name with its type and label written again and its other fields kept. Tests may hold the
    // reference and set a limit or an address on it afterwards.
    Name& vendor(int16_t recNum, const char* label) {
        Name& n = names[recNum];
        n.type = 1;
        n.name = QString::fromLatin1(label);
        return n;
    }
    std::map<int16_t, Name> names;
    std::map<int16_t, BalType> balances;
};

class PurchaseRulesTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        SetPurchLists(&vendors);
        // The preferences belong to the whole program and the tests switch inventory and auditing
        // on and off, so a full copy is kept for TearDown to put back.
        saved = *PrefGetPref();
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        // SetUp installed a pointer to a member of this fixture, so it has to be withdrawn before
        // the fixture is destroyed.
        SetPurchLists(nullptr);
        RecordingTest::TearDown();
    }
    // Lists the alerts since the last clear in the order shown. Comparing it with a one-element
    // list therefore checks the wording and that nothing else was shown.
    QStringList shownTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown)
            texts << textOf(r);
        return texts;
    }
    // Runs the sqlite3 program on the database file. As a separate process it sees what has
    // reached the file, not objects still held in memory. If the program cannot start,
    // waitForFinished answers false and the expectation fails, so its empty output does not pass
    // for a good result.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The message names the vendor and gives the balance and the limit as positive figures.
    QString limitText(int index, int64_t balance, int64_t limit) {
        // The index picks the sentence: 127 when a save would pass the limit, 114 when the payee
        // field is left. A balance of -110000 cents goes in as 1,100.00 because the sign is
        // dropped.
        return StringExt::stringFromParamString(GetIndNSString(2000, uint16_t(index)),
                                                {QStringLiteral("Acme Supply"),
                                                 Money2NSString(Money(std::abs(balance)), 0),
                                                 Money2NSString(Money(std::abs(limit)), 0)});
    }
    // Sets a flag on every line of the stored transaction, as recording sets it for the view.
    void mark(uint32_t master, const char16_t* flag) {
        // Works after the transaction is stored: it finds the lines through their link to the
        // master's record number, sets the flag and saves. Without that save the flag would stay
        // an unsaved change in this context.
        store::Context& c = *doc->managedObjectContext();
        store::FetchRequest r(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("masterMO.recNum == %d"), {int(master)}));
        for (const store::ObjectPtr& t : c.fetch(r))
            t->setValue(flag, true);
        ASSERT_TRUE(c.save());
    }

    Vendors vendors;
    ScriptedAlertPresenter alerts;
    // Takes the address of alerts, so it must be declared after it: members are built in order and
    // destroyed in reverse.
    ScopedAlertPresenter scope{&alerts};
    Prefs saved;
};

} // namespace

TEST_F(PurchaseRulesTest, EachViewRefusesAnAmountOfTheWrongSign) {
    struct Case {
        int16_t view;
        int64_t source; // the source line as stored: a charge or bill negative
        // The number of the expected text in string list 2000. Zero means the form passes and no
        // warning is expected.
        int16_t warning;
    } cases[] = {
        {1, 2500, 231}, {1, -2500, 0},    {9, 2500, 229}, {9, -2500, 0},   {11, -2500, 232},
        {11, 2500, 0},  {12, -2500, 230}, {12, 2500, 0},  {19, 2500, 226}, {19, -2500, 0},
        {1, 0, 0},      {9, 0, 0},        {11, 0, 0},     {12, 0, 0},      {19, 0, 0},
    };
    for (const Case& c : cases) {
        // Views 9, 12 and 19 put the source line on account 4, the others on account 1. The second
        // line takes the opposite amount, for example 2500 against -2500, so the lines sum to zero
        // and the sign is what the case tests.
        auto e = buffer(c.view,
                        {{c.view == 9 || c.view == 12 || c.view == 19 ? int16_t(4) : int16_t(1), c.source, 3},
                         {5, -c.source}});
        alerts.shown.clear();
        const bool passes = PurchaseValidate(*edit, *e);
        // The amount is streamed too, since a view appears in several cases. Zero has no wrong
        // sign and passes in all five views.
        EXPECT_EQ(passes, c.warning == 0) << c.view << " " << c.source;
        if (c.warning != 0) {
            ASSERT_EQ(alerts.shown.size(), 1) << c.view;
            EXPECT_EQ(textOf(alerts.shown[0]), GetIndNSString(2000, uint16_t(c.warning))) << c.view;
        }
    }
}

// A bill payment listed in its table pays exactly what the rows pay; a check and a card charge each say so.
TEST_F(PurchaseRulesTest, ABillPaymentPaysWhatItsRowsPay) {
    // The same rows are tried in both views because the refusal is worded differently: text 399
    // for view 14 and 656 for view 15.
    for (const int16_t view : {int16_t(14), int16_t(15)}) {
        auto e = buffer(view, {{1, -5000, 3}, {4, 5000, 3}});
        EXPECT_TRUE(PurchaseValidate(*edit, *e)) << "no table lists its bills";
        PurchBillPmtListed(*e);
        // This is a reference to the rows held for the form, so changing rows[1] further down
        // changes what the next validation adds up.
        std::vector<PayBillRow>& rows = *PurchBillPmtRows(*e);
        // The third row is left as created and pays nothing. The rows carry the sign of the source
        // line: -3000 and -1000 make -4000 against -5000 and are refused, and raising the second
        // to -2000 makes the sums agree.
        rows.resize(3);
        rows[0].amtPaid = Money(-3000);
        rows[1].amtPaid = Money(-1000);
        alerts.shown.clear();
        EXPECT_FALSE(PurchaseValidate(*edit, *e)) << view;
        EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, view == 14 ? 399 : 656)});
        rows[1].amtPaid = Money(-2000);
        EXPECT_TRUE(PurchaseValidate(*edit, *e)) << view;
    }
}

TEST_F(PurchaseRulesTest, ABillOverItsVendorsCreditLimitAsksAndNoKeepsTheForm) {
    Name& v = vendors.vendor(3, "Acme Supply");
    // Amounts are in cents, so the limit is 1,000.00.
    v.creditLimit = RecordAmounts::make(Money(100000));
    struct Case {
        const char* what;
        int64_t balance; // the vendor's payables balance: negative when the company owes it
        int64_t bill;
        bool asks;
    } cases[] = {
        {"owing 900, a bill of 200 passes 1,000", -90000, 20000, true},
        {"owing 700, a bill of 200 stays within", -70000, 20000, false},
        {"a credit of 100 with the vendor, a bill of 1,000", 10000, 100000, false},
        {"a credit of 100 with the vendor, a bill of 1,200", 10000, 120000, true},
    };
    // The bill is taken from the balance before the comparison: -90000 - 20000 = -110000 passes
    // the limit of 100000 and asks, while 10000 - 100000 = -90000 stays within it. A credit with
    // the vendor thus makes room for a larger bill.
    for (const Case& c : cases) {
        vendors.balances[3] = Money(c.balance);
        auto e = buffer(9, {{4, -c.bill, 3}, {5, c.bill}});
        alerts.shown.clear();
        // Queued for the cases that do not ask as well, which is why the queue is emptied at the
        // end of the round.
        alerts.answer(2); // No
        EXPECT_EQ(PurchaseValidate(*edit, *e), !c.asks) << c.what;
        EXPECT_EQ(alerts.shown.size(), c.asks ? 1 : 0) << c.what;
        if (c.asks) {
            EXPECT_EQ(textOf(alerts.shown[0]), limitText(127, c.balance - c.bill, 100000)) << c.what;
            // The default button is the one that answers No, so accepting the default keeps the
            // form open.
            EXPECT_EQ(alerts.shown[0].defaultButton, 2) << c.what;
        }
        // An answer left over from a case without a question would otherwise be used by the next
        // one.
        alerts.responses.clear();
    }

    // Warned when the vendor was chosen: the save does not ask again.
    vendors.balances[3] = Money(-120000);
    // The vendor is already over the limit before this bill. Leaving the field warns with the
    // balance alone, 1,200.00, and does not add the 200.00 being entered.
    auto e = buffer(9, {{4, -20000, 3}, {5, 20000}});
    alerts.shown.clear();
    PurchaseExitName(*edit, *e, {});
    EXPECT_EQ(shownTexts(), QStringList{limitText(114, -120000, 100000)});
    EXPECT_TRUE(PurchState(*e).creditLimitWarned);
    alerts.shown.clear();
    // With the bill the balance would be -140000, well past the limit. What keeps this save quiet
    // is the creditLimitWarned flag set on leaving the field.
    EXPECT_TRUE(PurchaseValidate(*edit, *e));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(PurchaseRulesTest, LeavingThePayeeOfAStoredCheckCopiesTheAddressAndAsksNothing) {
    PrefGetPref()->setInventory(true);
    Name& v = vendors.vendor(3, "Acme Supply");
    v.addr = {QStringLiteral("Acme Supply"), QStringLiteral("12 Long Road"), QString(), QString(), QString()};
    vendors.balances[3] = Money(-5000); // owed: a new check would get the one-time message
    const uint32_t master = store(3, {{1, -2500, 3}, {5, 2500}});
    auto e = opened(master);
    e->view = 3;
    // The address is emptied so that a later value can only have come from the vendor's record.
    e->newT->addr = {};
    int addressRefreshes = 0;
    PurchExitHooks hooks;
    hooks.addressChanged = [&] { ++addressRefreshes; };
    // The hook is itself the check: being called fails the test. The return value is there because
    // the hook must answer something.
    hooks.fillItemOrder = [] {
        ADD_FAILURE() << "no purchase-order question for an unchanged payee";
        return false;
    };
    PurchaseExitName(*edit, *e, hooks);
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(e->newT->addr[1], QStringLiteral("12 Long Road"));
    EXPECT_EQ(addressRefreshes, 1);
    // Filling in the vendor's address does not count as the user editing it, so the edited flag
    // stays off. The address now has text, so the empty flag is off as well.
    EXPECT_FALSE(PurchState(*e).addressEdited);
    EXPECT_FALSE(PurchState(*e).addressEmpty);
}

TEST_F(PurchaseRulesTest, ItemReceiptsWaitingOnANewBillWarnAndAskNoPurchaseOrderQuestion) {
    PrefGetPref()->setInventory(true);
    vendors.vendor(3, "Acme Supply");
    mark(store(19, {{4, -4000, 3}, {6, 4000}}), u"isItemRcpt");
    // Both flags start with the opposite of the expected answer. A call that returned true without
    // writing them would fail the checks below.
    bool receipts = false;
    bool orders = true;
    ASSERT_TRUE(VendorHasItemReceiptsOrOpenPOs(*edit, 3, &receipts, &orders));
    EXPECT_TRUE(receipts);
    EXPECT_FALSE(orders);
    // Only the asked answer.
    ASSERT_TRUE(VendorHasItemReceiptsOrOpenPOs(*edit, 3, nullptr, &orders));
    EXPECT_FALSE(orders);
    // Name 1 has no receipt, so receipts must go from true back to false. The null pointer leaves
    // the other question out.
    ASSERT_TRUE(VendorHasItemReceiptsOrOpenPOs(*edit, 1, &receipts, nullptr));
    EXPECT_FALSE(receipts);

    // The amounts are zero, as on a new bill where the payee is chosen before anything else is
    // entered.
    auto e = buffer(9, {{4, 0, 3}, {5, 0}});
    PurchExitHooks hooks;
    hooks.fillItemOrder = [] {
        ADD_FAILURE() << "the purchase-order question is not asked";
        return false;
    };
    PurchaseExitName(*edit, *e, hooks);
    // One text in the list means that the receipts warning replaced the purchase-order question
    // instead of coming before it.
    EXPECT_EQ(shownTexts(), QStringList{GetIndNSString(2000, 344)});
}

TEST_F(PurchaseRulesTest, TheVendorsOpenPurchaseOrdersAreOfferedWhenReceivingCanFillThem) {
    PrefGetPref()->setInventory(true);
    vendors.vendor(3, "Acme Supply");
    mark(store(17, {{5, -4000, 3}, {6, 4000}}), u"isPurchOrd");
    // Seeded the other way round from the receipts test, since here the orders exist and the
    // receipts do not.
    bool receipts = true;
    bool orders = false;
    ASSERT_TRUE(VendorHasItemReceiptsOrOpenPOs(*edit, 3, &receipts, &orders));
    EXPECT_FALSE(receipts);
    EXPECT_TRUE(orders);

    auto e = buffer(3, {{1, 0, 3}, {5, 0}});
    int fills = 0;
    PurchExitHooks hooks;
    hooks.fillItemOrder = [&] {
        ++fills;
        return true;
    };
    // Yes is what leads to the fillItemOrder hook. The counter shows that it ran once for the one
    // question.
    alerts.answer(1); // Yes
    PurchaseExitName(*edit, *e, hooks);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(textOf(alerts.shown[0]), GetIndNSString(4900, 45));
    EXPECT_EQ(fills, 1);
    // Without inventory nothing is asked.
    PrefGetPref()->setInventory(false);
    // The same buffer, hooks and open order are used again, so the inventory preference is the one
    // thing that can silence the question.
    alerts.shown.clear();
    PurchaseExitName(*edit, *e, hooks);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(PurchaseRulesTest, ThePrintAsLineAndThePaidStamp) {
    Name vendor(1);
    vendor.type = 1;
    vendor.name = QStringLiteral("Acme Supply");
    EXPECT_EQ(CheckPrintAsText(vendor), std::nullopt) << "no name on check";
    vendor.nameOnCheck = vendor.name;
    EXPECT_EQ(CheckPrintAsText(vendor), std::nullopt) << "the name itself";
    vendor.nameOnCheck = QStringLiteral("Acme Supply Co.");
    EXPECT_EQ(CheckPrintAsText(vendor), QStringLiteral("Acme Supply Co."));
    Name employee;
    employee.type = 2;
    employee.name = QStringLiteral("J. Smith");
    // For an employee the choice depends on the second address line. "J Smith" equals "J. Smith"
    // without its periods, so there is no separate print-as text. With a street on that line, the
    // first line is used instead.
    employee.addr = {QStringLiteral("Dr. J. Smith"), QStringLiteral("J Smith"), QString(), QString(),
                     QString()};
    EXPECT_EQ(CheckPrintAsText(employee), std::nullopt) << "the second line is the name, periods aside";
    employee.addr[1] = QStringLiteral("4 Elm Street");
    EXPECT_EQ(CheckPrintAsText(employee), QStringLiteral("Dr. J. Smith"));
    // A line is cut at a character, never inside one.
    employee.addr[0] = QString(40, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600x");
    // The emoji takes two UTF-16 units, so the line has 40 + 2 + 1 = 43. A cut after 41 would
    // leave half a pair. The expected result keeps the whole emoji and drops the x.
    EXPECT_EQ(CheckPrintAsText(employee), QString(40, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600"));

    auto bill = buffer(9, {{4, -5000, 3}, {5, 5000}});
    bill->recMode = 1;
    // The line is marked paid before newT is copied to oldT, so both start equal and the edits
    // below are measured against the old copy.
    bill->newT->targs[0].paid = true;
    *bill->oldT = *bill->newT;
    EXPECT_TRUE(PaidStampShows(*bill));
    bill->newT->targs[0].amount = Money(-6000); // a larger bill
    EXPECT_FALSE(PaidStampShows(*bill));
    // A bill reduced from 5,000 to 4,000 cents keeps its stamp, while one raised to 6,000 lost it.
    bill->newT->targs[0].amount = Money(-4000);
    EXPECT_TRUE(PaidStampShows(*bill));
    // Changed while the amount still allows the stamp, so the vendor alone takes it away.
    bill->newT->targs[0].name = 4; // another vendor
    EXPECT_FALSE(PaidStampShows(*bill));
}

TEST_F(PurchaseRulesTest, ACardChargeSwitchedToARefundNegatesEveryLineAndBack) {
    auto e = buffer(1, {{1, -3000}, {5, 1000}, {7, 2000}});
    // The form's view is changed first and the view being left is passed as the argument. The
    // lines flip when the two differ in kind, here a charge and a refund.
    e->view = 11;
    EXPECT_TRUE(CCardToggleLines(*e, 1));
    EXPECT_TRUE(PurchState(*e).credit);
    // The source line is negated along with the others, so the sum stays zero: 3000 - 1000 - 2000.
    EXPECT_EQ(e->newT->targs[0].amount, Money(3000));
    EXPECT_EQ(e->newT->targs[1].amount, Money(-1000));
    EXPECT_EQ(e->newT->targs[2].amount, Money(-2000));
    e->view = 1;
    EXPECT_TRUE(CCardToggleLines(*e, 11));
    EXPECT_FALSE(PurchState(*e).credit);
    EXPECT_EQ(e->newT->targs[2].amount, Money(2000));
    EXPECT_FALSE(CCardToggleLines(*e, 1)) << "no change of kind, no flip";

    // A bill made a credit flips as well; an item receipt made a bill does not.
    auto b = buffer(9, {{4, -3000}, {5, 3000}});
    b->view = 12;
    EXPECT_TRUE(BillToggleLines(*b, 9));
    EXPECT_EQ(b->newT->targs[1].amount, Money(-3000));
    b->view = 9;
    EXPECT_TRUE(BillToggleLines(*b, 12));
    // Views 19 and 9 both hold a negative source line, as the sign table above shows, so going
    // from one to the other changes nothing.
    EXPECT_FALSE(BillToggleLines(*b, 19));
}

TEST_F(PurchaseRulesTest, ASavedCheckBalancesAndAFailedSaveStoresNothing) {
    auto e = buffer(3, {{1, -12345, 3}, {5, 12345}});
    e->changed = true;
    int32_t master = 0;
    const int64_t masters = count(QStringLiteral("masters"));
    // The answer 0 means the transaction was stored. Below, 3 is the answer when storing failed
    // and the form stays open.
    EXPECT_EQ(PurchaseSaveAnswer(*edit, *e, &master), 0);
    EXPECT_GT(master, 0);
    EXPECT_EQ(count(QStringLiteral("masters")), masters + 1);
    // Sums the lines of each transaction in the file and returns the masters that do not come to
    // zero, so an empty answer means they balance. ROUND keeps tiny floating-point remainders in
    // the sum from counting as a difference.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());

    // A recording that fails, and a commit that fails: the store keeps nothing, the form its entries.
    const auto expectNothingStored = [&](const char* what) {
        auto f = buffer(3, {{1, -5000, 3}, {5, 5000}});
        f->newT->targs[1].memo = QStringLiteral("Toner");
        // Masters and lines are counted separately, because a half-undone save could leave rows in
        // one table and not the other.
        const int64_t before = count(QStringLiteral("masters"));
        const int64_t lines = count(QStringLiteral("targs"));
        alerts.shown.clear();
        EXPECT_EQ(PurchaseSaveAnswer(*edit, *f), 3) << what;
        ASSERT_FALSE(alerts.shown.isEmpty()) << what << ": the user is told why";
        // The last alert is the one checked, and by its first 30 characters, so what follows in
        // the text may differ.
        EXPECT_EQ(shownTexts().back().left(30), GetIndNSString(2000, 1997).left(30))
            << shownTexts().join(" | ").toStdString();
        EXPECT_EQ(count(QStringLiteral("masters")), before) << what;
        EXPECT_EQ(count(QStringLiteral("targs")), lines) << what;
        // Still 0, the mode of a form not yet stored, so the next save adds a transaction instead
        // of looking for one to change.
        EXPECT_EQ(f->recMode, 0) << what;
        EXPECT_EQ(f->newT->targs[1].memo, QStringLiteral("Toner")) << what;
        EXPECT_EQ(f->newT->targs[0].amount, Money(-5000)) << what;
    };
    PrefGetPref()->setAuditEnabled(true);
    rec.auditFails = true;
    // The audit copy is made for a stored transaction's edit: record one edit of the saved check.
    {
        auto stored = opened(uint32_t(master));
        // Both lines are changed to keep the check in balance, so that the failing audit is the
        // reason for the refusal.
        stored->newT->targs[0].amount = Money(-20000);
        stored->newT->targs[1].amount = Money(20000);
        const int64_t lines = count(QStringLiteral("targs"));
        EXPECT_EQ(PurchaseSaveAnswer(*edit, *stored), 3);
        EXPECT_EQ(count(QStringLiteral("targs")), lines);
        EXPECT_EQ(stored->newT->targs[0].amount, Money(-20000)) << "the entries stay";
        EXPECT_EQ(stored->recMode, 1);
    }
    // Auditing is switched off again first, so that in the next part the failure comes from the
    // database alone.
    rec.auditFails = false;
    PrefGetPref()->setAuditEnabled(false);

    store::Error error;
    // The trigger aborts an insert into the masters table, so the new check is refused by the
    // database itself and not by the form's rules.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    expectNothingStored("a refused commit");
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    // The kept entries save once the file takes them.
    auto g = buffer(3, {{1, -5000, 3}, {5, 5000}});
    EXPECT_EQ(PurchaseSaveAnswer(*edit, *g), 0);
}

TEST_F(PurchaseRulesTest, AMemorizedBillEntersWithItsDatesAndANewPaycheckIsACheck) {
    // True until the purchase hooks are installed. The line shows that the installation causes the
    // change checked two lines down.
    EXPECT_TRUE(MTransViewNeedsSalesFixups(9));
    InstallPurchaseHooks();
    EXPECT_FALSE(MTransViewNeedsSalesFixups(9));
    auto e = buffer(9, {{4, -5000, 3}, {5, 5000}});
    const DateType entered(5, 6, 124);
    MTransFixupTransData(*edit, *e, entered);
    // The expected date is worked out from the service's own delay, so the test holds whatever
    // number of days that is.
    EXPECT_EQ(e->newT->targs[0].dueDate.Get(), DateAdd(entered, TransServices().billDueDateDelay()).Get());
    // The hook is shared by the whole program and would otherwise still be set for the tests that
    // follow.
    SalesHooks().enterMemorizedBill = nullptr;

    // Without a window controller the check window is asked to show the buffer, as a check.
    auto paycheck = NewTEditType();
    paycheck->view = 20;
    // Null is the answer without a controller. The evidence is in rec.asked: one request, with
    // view 20 turned into view 3.
    EXPECT_EQ(EditCheck(*paycheck, 0, nullptr), nullptr);
    ASSERT_EQ(rec.asked.size(), 1u);
    EXPECT_EQ(rec.asked[0].view, 3);
}
