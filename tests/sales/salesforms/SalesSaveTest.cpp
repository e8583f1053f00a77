// Saving a sales transaction on a company file: billed costs are marked in the same store transaction as
// the invoice, and a refused, unrecorded or uncommitted save stores nothing and keeps the entries.

#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesInstall.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesSave.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransRead.h"

#include <QProcess>

using namespace txntest;

namespace {

// Saves sales forms through InvoiceSaveAnswer into a company file and reads the results back over
// a fresh connection, so the tests judge what was stored and not what is in memory. SetUp stores a
// check with a billable cost, and invoice() builds an invoice whose line refers to it. The answer
// 0 means saved, 3 keeps the form open. Three tests make the save fail in validation, in recording
// and in the commit, and share expectNothingStored. Services, lists, estimates and hooks are
// global, so a test that replaces them puts them back before its local objects are gone.
class SalesSaveTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // A check whose expense line is a cost to bill to customer 1.
        TransType check;
        // In cents: 50.00 leaves account 1 and goes to account 5, on a line that carries customer
        // 1. The record number of that line, kept in cost, is how the tests find it again.
        store(3, {{1, -5000}, {5, 5000, 1}}, &check);
        cost = own(check, 1);
    }
    void TearDown() override {
        // The scope holds a plain pointer to the presenter, so it has to end while the presenter
        // still exists.
        scope.reset();
        // The setting is global and one test turns it on; resetting it here works however that
        // test ends.
        PrefGetPref()->setAuditEnabled(false);
        RecordingTest::TearDown();
    }
    // An invoice to customer 1 for 50.00 whose line bills the cost.
    std::unique_ptr<TEditType> invoice(int16_t lineAccnt = 3) {
        auto e = buffer(4, {{2, 5000, 1}, {lineAccnt, -5000}});
        // The line's work field holds the record number of the cost it bills. The save marks that
        // cost and then clears the field; until then the field is the one link between the two.
        TargWorkLong(e->newT->targs[1]) = int32_t(cost);
        return e;
    }
    // Reads the mark from the file: 0 while the cost is open, 1 once an invoice has billed it.
    int16_t billed() { return freshLine(cost).isReimb; }
    Target freshLine(uint32_t recNum) {
        Target t;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed lookup is
        // recorded and an empty line goes back to the caller.
        EXPECT_TRUE(TargetForRecNum(*freshConnection(), recNum, t, true));
        return t;
    }
    QString sqlite(const QString& query) {
        // A separate process sees just what has been committed to the file. The sqlite3 command
        // must be on the search path; if it cannot start, waitForFinished returns false and the
        // test fails.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    void expectNothingStored(TEditType& e);

    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    uint32_t cost = 0;
};

// Checks the save from three sides: the new master and the mark on the cost, the link in the
// buffer, and the books. The first query lists masters whose lines do not sum to zero, rounded to
// cents so that tiny fractions do not count, and must find none.
TEST_F(SalesSaveTest, ASavedInvoiceMarksItsCostBilledAndTheBooksBalance) {
    auto e = invoice();
    const int64_t masters = count(QStringLiteral("masters"));
    EXPECT_EQ(InvoiceSaveAnswer(*edit, *e), 0);
    EXPECT_EQ(count(QStringLiteral("masters")), masters + 1);
    EXPECT_EQ(billed(), 1);
    // The link is cleared after a successful save. After a failed one it must still be there,
    // which expectNothingStored checks.
    EXPECT_EQ(TargWorkLong(e->newT->targs[1]), 0);

    // Every master's lines sum to zero, and the receivables account's balance is the sum of its lines.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    // printf puts two figures into one text, the balance kept on account 2 and the sum of its
    // lines. The invoice's 50.00 has to appear in both.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f %.2f', a.ZENDINGBAL, "
                                    "(SELECT SUM(t.ZAMOUNT) FROM ZTARGS t WHERE t.ZACCNTMO = a.Z_PK)) "
                                    "FROM ZACCOUNTS a WHERE a.ZRECNUM = 2;")),
              QStringLiteral("50.00 50.00"));
}

// The save answers "keep open", tells why, stores nothing and leaves the line billing the cost.
void SalesSaveTest::expectNothingStored(TEditType& e) {
    // Gives the tax lines a known state, which the last check expects to find again after the
    // failed save.
    PrepareTaxTargs(&e, kTaxLinesInCache); // as the form holds it
    // Both counts are taken and the alerts cleared before the save, so the checks measure this
    // attempt and nothing that a test stored or showed earlier.
    const int64_t masters = count(QStringLiteral("masters"));
    const int64_t lines = count(QStringLiteral("targs"));
    alerts->shown.clear();
    EXPECT_EQ(InvoiceSaveAnswer(*edit, e), 3);
    EXPECT_FALSE(alerts->shown.isEmpty()) << "the user is told why";
    EXPECT_EQ(count(QStringLiteral("masters")), masters);
    EXPECT_EQ(count(QStringLiteral("targs")), lines);
    EXPECT_EQ(billed(), 0);
    // The buffer must come out as it went in, with link and amount, because the user goes on
    // working in it and may save it again.
    EXPECT_EQ(TargWorkLong(e.newT->targs[1]), int32_t(cost)) << "the line still bills the cost";
    EXPECT_EQ(e.newT->targs[1].amount, Money(-5000));
    EXPECT_EQ(SalesState(e).taxState, kTaxLinesInCache);
}

// The engine's validation applies the sales-form rules, as the program's services do.
struct SalesRulesServices : RecordingServices {
    // Hands the engine's warn flag on, so a silent validation shows nothing and reports a refusal
    // by returning false.
    bool validateInvoice(TEditType& e, bool warn) override { return ValidateInvoice(e, warn); }
};

TEST_F(SalesSaveTest, AnInvoiceTheSilentValidationRefusesStoresNothing) {
    SalesRulesServices rules;
    // Takes over the fixture's special accounts and addresses, so that the added validation is
    // what sets these services apart.
    rules.specialAccounts = rec.specialAccounts;
    rules.addresses = rec.addresses;
    SetTransServices(&rules);
    PrefGetPref()->setSalesTaxEnabled(true); // and the invoice has no tax lines
    auto e = invoice();
    expectNothingStored(*e);
    // expectNothingStored emptied the list before saving, so this is the single message of the
    // refused save.
    EXPECT_EQ(alerts->shown.size(), 1);
    PrefGetPref()->setSalesTaxEnabled(false);
    // rules is a local object; the engine has to point at the fixture's services again before it
    // goes out of scope.
    SetTransServices(&rec);
}

// Here the failing save changes an invoice already on file: 20.00 is stored and reopened, raised
// to 50.00 and linked to the cost. The failure is set to happen in the audit.
TEST_F(SalesSaveTest, AnInvoiceWhoseRecordingFailsStoresNothing) {
    auto first = buffer(4, {{2, 2000, 1}, {3, -2000}});
    int32_t master = 0;
    ASSERT_EQ(InvoiceSaveAnswer(*edit, *first, &master), 0);
    auto e = opened(uint32_t(master));
    e->newT->targs[0].amount = Money(5000);
    // Header and line change together, as a transaction's amounts have to sum to zero.
    e->newT->targs[1].amount = Money(-5000);
    TargWorkLong(e->newT->targs[1]) = int32_t(cost);
    PrefGetPref()->setAuditEnabled(true);
    rec.auditFails = true;
    expectNothingStored(*e);
    // One audit call shows that the save got as far as recording and was not turned away before
    // it.
    EXPECT_EQ(rec.audits, 1);
}

TEST_F(SalesSaveTest, AnInvoiceWhoseCommitFailsStoresNothing) {
    store::Error error;
    // The trigger makes SQLite abort an insert into ZMASTERS, so the refusal comes from the file
    // itself when the new master is written.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    auto e = invoice();
    expectNothingStored(*e);
    // With the trigger gone, the same buffer is saved again, which works because the failed
    // attempt left its amounts and its link in place.
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(InvoiceSaveAnswer(*edit, *e), 0) << "the kept entries save once the file takes them";
    EXPECT_EQ(billed(), 1);
}

TEST_F(SalesSaveTest, APendingInvoiceIsPendingOnEveryLine) {
    auto e = buffer(4, {{2, 5000, 1}, {3, -3000}, {3, -2000}});
    // Set on the header alone; the save has to carry it to both lines.
    e->newT->targs[0].noPost = true;
    int32_t master = 0;
    ASSERT_EQ(InvoiceSaveAnswer(*edit, *e, &master), 0);
    TransType stored;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(master), stored, false), 1);
    ASSERT_EQ(stored.lastTarg, 2);
    // Starts at 0 to take in the header along with the two lines.
    for (int16_t i = 0; i <= stored.lastTarg; ++i) {
        EXPECT_TRUE(stored.targs[size_t(i)].noPost) << i;
    }
    // The receivables account keeps an empty balance: the pending invoice is stored but does not
    // post its 50.00.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), BalType());
}

// With progress invoicing on, an invoice for a customer with an estimate records the estimate's state it
// billed; without the setting, or when the estimate cannot be read, nothing.
TEST_F(SalesSaveTest, AnInvoiceRemembersTheStateOfTheCustomersEstimate) {
    // One object serves as both readers. Name 1 is its own customer, whose estimate number the
    // cases change, and other names come from the base reader. Estimate 77 has the time 4242; for
    // a different one there is no time.
    struct Reader : SalesListReader, SalesEstimateReader {
        Reader() { customer.estimateRecNum = 77; }
        const Name* name(int16_t recNum) const override {
            return recNum == 1 ? &customer : SalesListReader::name(recNum);
        }
        std::optional<int32_t> estimateModTime(uint32_t estimate) const override {
            return estimate == 77 ? std::optional<int32_t>(4242) : std::nullopt;
        }
        Name customer{0};
    } reader;
    SetSalesLists(&reader);
    SetSalesEstimates(&reader);
    const bool before = PrefGetPref()->isProgressInvoiceActive();
    struct Case {
        bool progress;
        uint32_t estimate;
        int32_t expected;
    };
    // The first case has both the setting and a readable estimate. Switching the setting off gives
    // 0 for the same 77, and 78 gives 0 because its time cannot be had. Neither stops the save,
    // which must answer 0 in all three.
    for (const Case c : {Case{true, 77, 4242}, Case{false, 77, 0}, Case{true, 78, 0}}) {
        PrefGetPref()->setIsProgressInvoiceActive(c.progress);
        reader.customer.estimateRecNum = c.estimate;
        auto e = buffer(4, {{2, 5000, 1}, {3, -5000}});
        int32_t master = 0;
        ASSERT_EQ(InvoiceSaveAnswer(*edit, *e, &master), 0);
        TransType stored;
        // Read back from the file, because the time has to be stored with the invoice and not just
        // set in the buffer.
        ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(master), stored, false), 1);
        EXPECT_EQ(stored.progInvEstModTime, c.expected) << c.progress << " " << c.estimate;
    }
    PrefGetPref()->setIsProgressInvoiceActive(before);
    SetSalesEstimates(nullptr);
    SetSalesLists(nullptr);
}

// The fixture's lists and a sales tax item 4 at 5 %.
struct TaxItemReader : SalesListReader {
    TaxItemReader() {
        tax.type = kItemTypeSalesTax;
        // A sales tax item keeps its rate as its price, here five whole percent.
        tax.salesPrice = RecordAmounts::make(QntyCreate(kBalPositive, 5, 0, true));
        tax.taxAgency = 3;
    }
    const Item* item(int16_t recNum) const override {
        return recNum == 4 ? &tax : SalesListReader::item(recNum);
    }
    Item tax;
};

TEST_F(SalesSaveTest, NewSalesFormsTakeTheirTitlesMarksAddressesAndStartingTax) {
    TaxItemReader reader;
    SetSalesLists(&reader);
    // The settings are copied as a whole and assigned back at the end, which undoes the changes
    // below in one step.
    const Prefs before = *PrefGetPref();
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setDefaultTaxItem(4);
    PrefGetPref()->setInvoiceToEmail(true);
    PrefGetPref()->setCashSaleToPrint(true);
    PrefGetPref()->setCashSaleDepositType(0);
    // A shipping name of 45 characters whose 41st lies outside the basic plane (two UTF-16 units).
    const QString name =
        QString(40, QLatin1Char('N')) + QString::fromUtf8("\U0001F69A") + QStringLiteral("TAIL");
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr settings = c.insert(QStringLiteral("Preferences"));
    // The name is 46 UTF-16 units long. A cut after 41 units would split the two units of the 41st
    // character, so the expected text is left(42), which keeps that character and drops TAIL.
    settings->setValue(u"shippingName", name);
    settings->setValue(u"shippingAddr", QStringLiteral("L1\nL2\nL3\nL4\nL5\nL6"));
    ASSERT_TRUE(c.save());

    auto invoice = buffer(4, {{2, 0, 1}});
    InvoiceLoadBuffer(*edit, *invoice);
    EXPECT_EQ(invoice->newT->invTitle, GetIndNSString(4500, 3));
    EXPECT_TRUE(invoice->newT->targs[0].toEmail);
    EXPECT_FALSE(invoice->newT->targs[0].toPrint);
    // The invoice starts without a tax item although the company default is 4. The sales receipt
    // below does take the default and gets one tax line for it.
    EXPECT_EQ(invoice->newT->taxItem, 0);
    EXPECT_FALSE(invoice->newT->targs[0].document.isEmpty());
    EXPECT_EQ(SalesState(*invoice).taxState, kTaxLinesInCache);

    auto receipt = buffer(5, {{0, 0, 1}});
    InvoiceLoadBuffer(*edit, *receipt);
    EXPECT_EQ(receipt->newT->invTitle, GetIndNSString(4500, 4));
    EXPECT_TRUE(receipt->newT->targs[0].toPrint);
    EXPECT_TRUE(receipt->newT->nameTaxable);
    EXPECT_EQ(receipt->newT->taxItem, 4);
    EXPECT_EQ(receipt->newT->numTaxTargs, 1);
    EXPECT_EQ(receipt->newT->targs[0].accnt, 8) << "grouped with undeposited funds";

    auto order = buffer(17, {{0, 0, 3}});
    InvoiceLoadBuffer(*edit, *order);
    EXPECT_EQ(order->newT->invTitle, GetIndNSString(4500, 6));
    EXPECT_TRUE(order->newT->targs[0].noPost);
    EXPECT_EQ(order->newT->shipTo[0], name.left(42)) << "41 characters, the last one whole";
    EXPECT_EQ(order->newT->shipTo[1], QStringLiteral("L1"));
    // The name fills the first ship-to line and L1 to L4 the next four; L5 and L6 have no room and
    // are dropped.
    EXPECT_EQ(order->newT->shipTo[4], QStringLiteral("L4"));
    EXPECT_EQ(order->newT->taxItem, 0);

    *PrefGetPref() = before;
    SetSalesLists(nullptr);
}

TEST_F(SalesSaveTest, AMemorizedInvoiceEntersWithItsDueDateAndNextNumber) {
    // Holds only while no sales hooks are installed. The hook table is global, which is why the
    // test puts an empty one back at the end.
    EXPECT_TRUE(MTransViewNeedsSalesFixups(4));
    InstallSalesForms();
    for (int16_t view : {4, 5, 6, 17}) {
        EXPECT_FALSE(MTransViewNeedsSalesFixups(view)) << view;
    }
    // View 9 is not among the views the installation covers, so its answer does not change.
    EXPECT_TRUE(MTransViewNeedsSalesFixups(9));
    auto e = buffer(4, {{2, 5000, 1}, {3, -5000}});
    e->newT->targs[0].document = QStringLiteral("77");
    const DateType entered(5, 6, 124);
    // Entering gives the copy the entry date as its due date and replaces the number 77 it was
    // memorized with; the new number must not be empty.
    MTransFixupTransData(*edit, *e, entered);
    EXPECT_EQ(e->newT->targs[0].dueDate, entered);
    EXPECT_FALSE(e->newT->targs[0].document.isEmpty());
    EXPECT_NE(e->newT->targs[0].document, QStringLiteral("77"));
    SalesHooks() = SalesHookTable();
}

} // namespace
