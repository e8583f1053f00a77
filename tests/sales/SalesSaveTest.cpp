// Saving a sales transaction on a company file: billed costs are marked in the same store transaction as
// the invoice, and a refused, unrecorded or uncommitted save stores nothing and keeps the entries.

#include "RecordingFixture.h"

#include "prefs/Prefs.h"
#include "sales/SalesEditState.h"
#include "sales/SalesInstall.h"
#include "sales/SalesRules.h"
#include "sales/SalesSave.h"
#include "sales/SalesTax.h"
#include "transactions/MTransEnter.h"
#include "transactions/SalesHooks.h"
#include "transactions/TransRead.h"

#include <QProcess>

using namespace txntest;

namespace {

// Each test starts with one stored cost, whose line number SetUp keeps in cost. An invoice line
// names that cost in its work field, and the tests read the store again to see whether the save
// marked the cost as billed.
class SalesSaveTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // A check whose expense line is a cost to bill to customer 1.
        TransType check;
        store(3, {{1, -5000}, {5, 5000, 1}}, &check);
        cost = own(check, 1);
    }
    void TearDown() override {
        // The scope points at the presenter, so it ends first, before the base class clears up.
        scope.reset();
        // One test turns auditing on and relies on this line to turn it off.
        PrefGetPref()->setAuditEnabled(false);
        RecordingTest::TearDown();
    }
    // An invoice to customer 1 for 50.00 whose line bills the cost.
    std::unique_ptr<TEditType> invoice(int16_t lineAccnt = 3) {
        auto e = buffer(4, {{2, 5000, 1}, {lineAccnt, -5000}});
        // A save that goes through sets isReimb to 1 on the cost named here and puts this field
        // back to 0. A refused save must leave both as they were.
        TargWorkLong(e->newT->targs[1]) = int32_t(cost);
        return e;
    }
    int16_t billed() { return freshLine(cost).isReimb; }
    // A new connection is used so that the line comes from the store and not from objects the edit
    // connection already holds.
    Target freshLine(uint32_t recNum) {
        Target t;
        EXPECT_TRUE(TargetForRecNum(*freshConnection(), recNum, t, true));
        return t;
    }
    QString sqlite(const QString& query) {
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

TEST_F(SalesSaveTest, ASavedInvoiceMarksItsCostBilledAndTheBooksBalance) {
    auto e = invoice();
    const int64_t masters = count(QStringLiteral("masters"));
    // 0 is the answer of a completed save, 3 that of one that keeps the form open.
    EXPECT_EQ(InvoiceSaveAnswer(*edit, *e), 0);
    EXPECT_EQ(count(QStringLiteral("masters")), masters + 1);
    EXPECT_EQ(billed(), 1);
    EXPECT_EQ(TargWorkLong(e->newT->targs[1]), 0);

    // Every master's lines sum to zero, and the receivables account's balance is the sum of its lines.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    // Both sums are printed with two decimals, so tiny floating-point remains cannot make equal
    // amounts look different.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f %.2f', a.ZENDINGBAL, "
                                    "(SELECT SUM(t.ZAMOUNT) FROM ZTARGS t WHERE t.ZACCNTMO = a.Z_PK)) "
                                    "FROM ZACCOUNTS a WHERE a.ZRECNUM = 2;")),
              QStringLiteral("50.00 50.00"));
}

// The save answers "keep open", tells why, stores nothing and leaves the line billing the cost.
void SalesSaveTest::expectNothingStored(TEditType& e) {
    PrepareTaxTargs(&e, kTaxLinesInCache); // as the form holds it
    const int64_t masters = count(QStringLiteral("masters"));
    const int64_t lines = count(QStringLiteral("targs"));
    // Alerts from earlier steps are dropped, so whatever is shown below comes from this save.
    alerts->shown.clear();
    EXPECT_EQ(InvoiceSaveAnswer(*edit, e), 3);
    EXPECT_FALSE(alerts->shown.isEmpty()) << "the user is told why";
    EXPECT_EQ(count(QStringLiteral("masters")), masters);
    EXPECT_EQ(count(QStringLiteral("targs")), lines);
    EXPECT_EQ(billed(), 0);
    EXPECT_EQ(TargWorkLong(e.newT->targs[1]), int32_t(cost)) << "the line still bills the cost";
    EXPECT_EQ(e.newT->targs[1].amount, Money(-5000));
    EXPECT_EQ(SalesState(e).taxState, kTaxLinesInCache);
}

// The engine's validation applies the sales-form rules, as the program's services do.
struct SalesRulesServices : RecordingServices {
    bool validateInvoice(TEditType& e, bool warn) override { return ValidateInvoice(e, warn); }
};

TEST_F(SalesSaveTest, AnInvoiceTheSilentValidationRefusesStoresNothing) {
    SalesRulesServices rules;
    // The new services object knows none of the fixture's accounts and addresses, so it takes them
    // over before it is installed.
    rules.specialAccounts = rec.specialAccounts;
    rules.addresses = rec.addresses;
    SetTransServices(&rules);
    PrefGetPref()->setSalesTaxEnabled(true); // and the invoice has no tax lines
    auto e = invoice();
    expectNothingStored(*e);
    EXPECT_EQ(alerts->shown.size(), 1);
    PrefGetPref()->setSalesTaxEnabled(false);
    // The rules object is local to this test, so the fixture's services must be back in place
    // before it is destroyed.
    SetTransServices(&rec);
}

TEST_F(SalesSaveTest, AnInvoiceWhoseRecordingFailsStoresNothing) {
    // The failure is staged on a change to a stored invoice: it is saved at 20.00, opened again
    // and raised to 50.00. Auditing is switched on and made to fail only after that, so the first
    // save is not touched by it.
    auto first = buffer(4, {{2, 2000, 1}, {3, -2000}});
    int32_t master = 0;
    ASSERT_EQ(InvoiceSaveAnswer(*edit, *first, &master), 0);
    auto e = opened(uint32_t(master));
    e->newT->targs[0].amount = Money(5000);
    e->newT->targs[1].amount = Money(-5000);
    TargWorkLong(e->newT->targs[1]) = int32_t(cost);
    PrefGetPref()->setAuditEnabled(true);
    rec.auditFails = true;
    expectNothingStored(*e);
    // One audit shows that the save got as far as the failing step and was not refused earlier.
    EXPECT_EQ(rec.audits, 1);
}

TEST_F(SalesSaveTest, AnInvoiceWhoseCommitFailsStoresNothing) {
    store::Error error;
    // The trigger makes SQLite abort the insert of a new master row, so the refusal comes from the
    // file and not from a rule of the program.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    auto e = invoice();
    expectNothingStored(*e);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(InvoiceSaveAnswer(*edit, *e), 0) << "the kept entries save once the file takes them";
    EXPECT_EQ(billed(), 1);
}

TEST_F(SalesSaveTest, APendingInvoiceIsPendingOnEveryLine) {
    auto e = buffer(4, {{2, 5000, 1}, {3, -3000}, {3, -2000}});
    e->newT->targs[0].noPost = true;
    int32_t master = 0;
    ASSERT_EQ(InvoiceSaveAnswer(*edit, *e, &master), 0);
    TransType stored;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(master), stored, false), 1);
    // lastTarg is the highest line number, so 2 means three lines.
    ASSERT_EQ(stored.lastTarg, 2);
    for (int16_t i = 0; i <= stored.lastTarg; ++i) {
        EXPECT_TRUE(stored.targs[size_t(i)].noPost) << i;
    }
    // Pending lines do not post, so the 50.00 must not show in the receivables balance.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), BalType());
}

TEST_F(SalesSaveTest, AMemorizedInvoiceEntersWithItsDueDateAndNextNumber) {
    // The order matters: view 4 needs the fixups until the sales forms are installed, while view 9
    // still needs them afterwards.
    EXPECT_TRUE(MTransViewNeedsSalesFixups(4));
    InstallSalesForms();
    for (int16_t view : {4, 5, 6, 17}) {
        EXPECT_FALSE(MTransViewNeedsSalesFixups(view)) << view;
    }
    EXPECT_TRUE(MTransViewNeedsSalesFixups(9));
    auto e = buffer(4, {{2, 5000, 1}, {3, -5000}});
    // The old number 77 must give way to a new one, and the due date is set to the date of entry.
    e->newT->targs[0].document = QStringLiteral("77");
    const DateType entered(5, 6, 124);
    MTransFixupTransData(*edit, *e, entered);
    EXPECT_EQ(e->newT->targs[0].dueDate, entered);
    EXPECT_FALSE(e->newT->targs[0].document.isEmpty());
    EXPECT_NE(e->newT->targs[0].document, QStringLiteral("77"));
    // The hook table is global, so it is emptied again for the tests that follow.
    SalesHooks() = SalesHookTable();
}

} // namespace
