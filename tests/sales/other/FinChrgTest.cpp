// Finance charges on a company file: the rows and charges of overdue customers and jobs, the grid's
// edits, and recording one finance-charge invoice per ticked customer, all or nothing.

#include "RecordingFixture.h"

#include "../../support/BridgeDocument.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "lists/engine/EdListDocument.h"
#include "objects/StoreSaveBridge.h"
#include "prefs/Prefs.h"
#include "sales/other/FinChrg.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/styles/FormStyle.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxListUpkeep.h"

using namespace txntest;

namespace {

// Recording's neighbours with the finance charges' numbering, as the program installs it.
class FinChrgServices : public RecordingServices {
public:
    // The free functions differ from these members only in the case of the first letter, so the
    // calls reach the program's own numbering and do not call themselves.
    void finChrgIncDoc() override { FinChrgIncDoc(); }
    QString finChrgGetNextDoc() override { return FinChrgNextDocText(); }
    bool validateInvoice(TEditType&, bool) override { return !refuseInvoice; }
    // Looked at on each validation, so a test can switch refusal on and off between two
    // recordings.
    bool refuseInvoice = false;
};

// Ages are counted back from this fixed date, so the charges do not depend on the day the tests
// run.
const DateType kToday(15, 6, 124);

// An empty balance gives -1, which keeps "no charge shown" apart from a charge of 0.00. A real
// balance of minus one cent would look the same.
int64_t cents(BalType b) {
    if (b.IsEmpty())
        return -1;
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

// Customers 1 and 2, job 5 of customer 1; item 3 is the finance-charge item (income account 3); the
// receivables account is 2.
class FinChrgTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr job = c.insert(QStringLiteral("names"));
        job->setValue(u"recNum", 5);
        job->setValue(u"type", 0);
        job->setValue(u"name", QStringLiteral("N1 job"));
        job->setValue(u"subLevel", 1);
        job->setToOne(u"parentMO", RecNumToObject(QStringLiteral("names"), c, 1));
        // Item 3 becomes the finance-charge item through its special value. Its posting account is
        // what puts recorded charge lines on account 3.
        store::ObjectPtr item = RecNumToObject(QStringLiteral("items"), c, 3);
        item->setValue(u"type", 5);
        item->setValue(u"special", kFinChrgItemSpecial);
        item->setValue(u"desc", QStringLiteral("Finance charge"));
        item->setToOne(u"postAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 3));
        ASSERT_TRUE(c.save());
        // Lists made before the save would not know the job or the changed item, so they are freed
        // and made again.
        FreeEdlistsForDocument(EdListDocumentTable());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        // From here on the engine asks fin instead of rec, so fin first takes over the accounts
        // and addresses the base fixture set.
        fin.specialAccounts = rec.specialAccounts;
        fin.addresses = rec.addresses;
        SetTransServices(&fin);
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        saved = *PrefGetPref();
        Prefs& p = *PrefGetPref();
        // The starting terms are 18 % a year with no minimum, no grace days and no charges on
        // charges, so 1,000.00 overdue for 30 days costs 14.79. Tests change single terms from
        // there, before they build the model.
        p.setPercentageRate(TFBalType(QntyCreate(kBalPositive, 18, 0, true)));
        p.setMinFinChrg(TFBalType(Money(0)));
        p.setGracePeriod(0);
        p.setAssessFConFC(false);
        p.setFinChrgAgeFromTx(false);
        p.setFinChrgDocNum(7);
        p.setFinChrgTitle(QStringLiteral("Finance Charge"));
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        scope.reset();
        RecordingTest::TearDown();
    }
    // Records an invoice to the name for the amount, due `dueDays` before today.
    uint32_t invoice(int16_t name, int64_t amount, int dueDays, bool finChrg = false) {
        // The invoice is dated 30 days before it falls due, so ageing from the wrong one of the
        // two dates would change the charge. A finance charge is dated on its due date instead,
        // which makes it a charge of exactly dueDays ago.
        auto e = buffer(4, {{2, amount, name}, {3, -amount}}, DateSub(kToday, dueDays + 30));
        e->newT->targs[0].dueDate = DateSub(kToday, dueDays);
        e->newT->targs[0].isFinChrg = finChrg;
        if (finChrg) {
            e->newT->date = DateSub(kToday, dueDays);
            e->newT->targs[0].dueDate = e->newT->date;
        }
        // RecordTrans is called directly here, so the store transaction around it has to be opened
        // and ended by hand.
        store::BeginTransaction(*edit);
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*edit, true));
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // Rows are worked out in Build, so a test that changes a preference or the store calls this
    // again for a new model.
    std::unique_ptr<FinChrgModel> built(DateType date = kToday) {
        auto m = std::make_unique<FinChrgModel>(*edit, 2, date);
        EXPECT_TRUE(m->Build());
        return m;
    }
    // A missing row gives -2, while a row with an empty charge gives -1, so a failure tells which
    // of the two happened.
    int64_t shown(const FinChrgModel& m, int16_t customer) {
        const auto row = m.Row(customer);
        return row ? cents(m.Shown(*row)) : -2;
    }
    // The finance-charge invoices in the store, through a connection of its own.
    std::vector<TransType> storedCharges() {
        auto fresh = freshConnection();
        std::vector<TransType> out;
        for (const store::ObjectPtr& o :
             fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
            TransType t;
            if (ReadTrans(*fresh, uint32_t(o->value(u"recNum").toInt()), t, false) == 1 && t.lastTarg >= 0 &&
                t.targs[0].isFinChrg)
                out.push_back(t);
        }
        return out;
    }

    FinChrgServices fin;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    Prefs saved;
};

TEST(FinChrgPiece, FollowsTheInterestSteps) {
    FinChrgTerms terms;
    terms.rate = QntyCreate(kBalPositive, 18, 0, true);
    struct Case {
        const char* what;
        // Balance and piece are in cents. An empty piece means that nothing can be charged, which
        // is not the same as a charge of 0.
        int64_t balance;
        int32_t days;
        std::optional<int64_t> piece;
    } const cases[] = {
        {"30 days on 1,000.00: 5,400.00 / 365 = 14.79452", 100000, 30, 1479},
        {"10 days: 1,800.00 / 365 = 4.93150", 100000, 10, 493},
        {"no days", 100000, 0, 0},
        {"a line leaving takes its piece off", -100000, 30, -1479},
        {"half a cent rounds up: 0.00500", 1014, 1, 1}, // 10.14 x 18 % = 1.83 / 365 = 0.00501
        {"a negative day count charges nothing", 100000, -1, std::nullopt},
    };
    // The 10.14 case sits just above half a cent. A balance of 10.13 would give 1.82 / 365 =
    // 0.00499, which is below it.
    for (const Case& c : cases)
        EXPECT_EQ(FinChrgPieceCents(c.balance, c.days, terms), c.piece) << c.what;
}

TEST_F(FinChrgTest, ChargesOverdueCustomersFromTheirDueDateOrLastCharge) {
    // Both customers owe 1,000.00 that fell due 30 days ago, but customer 2 was charged 10 days
    // ago. Its interest therefore runs for 10 days and comes to 4.93, against 14.79 for customer
    // 1.
    invoice(1, 100000, 30);
    invoice(2, 100000, 30);
    invoice(2, 1000, 10, true); // a finance charge 10 days ago
    auto m = built();
    ASSERT_EQ(m->Rows().size(), 2u);
    EXPECT_EQ(shown(*m, 1), 1479);
    EXPECT_EQ(shown(*m, 2), 493) << "aged from the last finance charge; earlier charges are not charged on";
    EXPECT_EQ(cents(m->Rows()[*m->Row(2)].overdue), 100000);
    // Charging on charges brings the charge line in too.
    PrefGetPref()->setAssessFConFC(true);
    // The model is built again so that the changed preference takes effect. The overdue amount is
    // now the invoice's 1,000.00 plus the earlier charge of 10.00.
    m = built();
    EXPECT_EQ(cents(m->Rows()[*m->Row(2)].overdue), 101000);
}

TEST_F(FinChrgTest, GraceDaysAndTheMinimumCharge) {
    // A row needs more days overdue than the grace period has. At exactly 5 days there is no row
    // at all, not just an unticked one.
    PrefGetPref()->setGracePeriod(5);
    invoice(1, 100000, 6);
    invoice(2, 100000, 5);
    auto m = built();
    EXPECT_TRUE(m->Row(1)) << "6 days overdue counts";
    EXPECT_FALSE(m->Row(2)) << "5 days does not";
}

TEST_F(FinChrgTest, AChargeBelowTheMinimumShowsTheMinimum) {
    PrefGetPref()->setMinFinChrg(TFBalType(Money(100)));
    invoice(2, 81111, 1); // 811.11 for a day: 146.00 / 365 = 0.40
    auto m = built();
    const size_t row = *m->Row(2);
    // The computed charge stays 0.40 in the row, and the minimum of 1.00 comes in only through
    // Shown. Code that needs the amount to bill must therefore ask Shown.
    EXPECT_EQ(cents(m->Rows()[row].charge), 40);
    EXPECT_EQ(cents(m->Shown(row)), 100);
    m->SetAssess(row, false);
    EXPECT_EQ(cents(m->Shown(row)), -1) << "unticking empties the charge";
    m->SetAssess(row, true);
    EXPECT_EQ(cents(m->Shown(row)), 100);
    // A typed charge holds until the row is recomputed.
    m->SetEnteredCharge(row, Money(777));
    EXPECT_EQ(cents(m->Shown(row)), 777);
    // Recomputing drops the typed 7.77 and goes back to the computed 0.40, which is then shown as
    // the minimum again.
    m->RecalcCharge(row);
    EXPECT_EQ(cents(m->Shown(row)), 100);
    // An empty value stands for a cell the user has cleared.
    m->SetEnteredCharge(row, std::nullopt);
    EXPECT_FALSE(m->Rows()[row].assess) << "an emptied charge unticks the row";
    // The minimum is what is recorded.
    m->SetAssess(row, true);
    ASSERT_EQ(m->Record(), 0);
    ASSERT_EQ(storedCharges().size(), 1u);
    EXPECT_EQ(cents(storedCharges()[0].targs[0].amount), 100);
}

TEST_F(FinChrgTest, AJobBringsItsCustomerUnticked) {
    // Only the job owes anything. Customer 1 gets a row just to stand above its job, so that row
    // is not ticked.
    const uint32_t jobInvoice = invoice(5, 100000, 30);
    auto m = built();
    ASSERT_EQ(m->Rows().size(), 2u);
    EXPECT_EQ(m->Rows()[0].customer, 1);
    EXPECT_FALSE(m->Rows()[0].assess);
    EXPECT_EQ(m->Rows()[1].customer, 5);
    EXPECT_TRUE(m->Rows()[1].assess);
    // The two leading spaces set the job in under its customer.
    EXPECT_EQ(m->Text(1), QStringLiteral("  N1 job"));
    // A payment not yet applied stars the job.
    auto pay = buffer(7, {{8, 100000, 5}, {2, -100000, 5}}, kToday);
    // Recording the payment does not link it to the invoice, so the job remains overdue and keeps
    // its row.
    store::BeginTransaction(*edit);
    const int32_t paymentNum = RecordTrans(*edit, *pay, false);
    ASSERT_GT(paymentNum, 0);
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    m = built();
    EXPECT_EQ(m->Text(*m->Row(5)), QStringLiteral("  *N1 job"));
    // Applied to the job's invoice, nothing is overdue: neither the job's row nor its customer's is shown.
    TransType invoiceT, payment;
    // Both transactions are read back because the link needs the numbers their lines were given in
    // the store.
    ASSERT_EQ(ReadTrans(*edit, jobInvoice, invoiceT, false), 1);
    ASSERT_EQ(ReadTrans(*edit, uint32_t(paymentNum), payment, false), 1);
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(payment, 1), own(invoiceT, 0), payment, invoiceT, Money(100000),
                                kLinkInvoiceToPayment));
    m = built();
    EXPECT_TRUE(m->Rows().empty());
}

// The rows follow the store while the model is open: a new overdue invoice adds its customer's row, a
// finance charge recorded for a customer ages its row from the new date, an unapplied payment stars the
// job, and the payment applied takes the job's row and its emptied customer's row away.
TEST_F(FinChrgTest, TheRowsFollowTheStoreWhileOpen) {
    const uint32_t jobInvoice = invoice(5, 100000, 30);
    // The window reads on the document's connection; the store changes through another one.
    testsupport::BridgeDocument document(*doc);
    // The bridge and the transaction list's upkeep are started before the model is built, so that
    // changes saved through the edit connection can reach a model that reads through the
    // document's own.
    objects::StoreSaveBridge bridge(document);
    bridge.observeCoreDataContextNotifications();
    TxListInit();
    ASSERT_TRUE(TxListInitMod());
    // The destructor shuts the upkeep down even when a failed assertion leaves the test early.
    // Locals go in reverse order, so the model is destroyed before the upkeep, and the bridge and
    // document after it.
    struct Upkeep {
        ~Upkeep() {
            TxListTermMod();
            TxListFini();
            RunLoop::drainDeferred();
        }
    } upkeep;
    auto m = std::make_unique<FinChrgModel>(doc->connection(), 2, kToday);
    ASSERT_TRUE(m->Build());
    int changes = 0;
    // A value of false says that rows were changed in place. A full rebuild would arrive as true
    // and fail the test.
    m->rowsChanged = [&changes](bool rebuild) {
        EXPECT_FALSE(rebuild);
        ++changes;
    };
    ASSERT_EQ(m->Rows().size(), 2u);
    invoice(2, 100000, 30);
    // Build is not called again: the third row comes from the recorded invoice alone.
    ASSERT_EQ(m->Rows().size(), 3u);
    EXPECT_EQ(shown(*m, 2), 1479);
    EXPECT_GT(changes, 0);
    // The new charge moves the start of the interest from the due date to 10 days ago, so the row
    // falls from 14.79 to 4.93.
    invoice(2, 1000, 10, true);
    EXPECT_EQ(m->Rows()[*m->Row(2)].lastCharge, DateSub(kToday, 10));
    EXPECT_EQ(shown(*m, 2), 493) << "aged from the last finance charge";

    auto pay = buffer(7, {{8, 100000, 5}, {2, -100000, 5}}, kToday);
    store::BeginTransaction(*edit);
    const int32_t paymentNum = RecordTrans(*edit, *pay, false);
    ASSERT_GT(paymentNum, 0);
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    EXPECT_EQ(m->Text(*m->Row(5)), QStringLiteral("  *N1 job"));
    TransType invoiceT, payment;
    ASSERT_EQ(ReadTrans(*edit, jobInvoice, invoiceT, false), 1);
    ASSERT_EQ(ReadTrans(*edit, uint32_t(paymentNum), payment, false), 1);
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(payment, 1), own(invoiceT, 0), payment, invoiceT, Money(100000),
                                kLinkInvoiceToPayment));
    // Customer 1's row was there only to stand above the job, so it goes with the job and customer
    // 2 alone is left.
    EXPECT_FALSE(m->Row(5)) << "the job is paid";
    EXPECT_FALSE(m->Row(1)) << "its customer owes nothing itself";
    ASSERT_EQ(m->Rows().size(), 1u);
    EXPECT_EQ(m->Rows()[0].customer, 2);
}

// A job's row goes when it is paid, its customer's row stays while the customer owes itself; a customer
// row emptied above a job still owing stays, unticked.
TEST_F(FinChrgTest, RemovingARowKeepsParentsThatStillOweOrHaveJobs) {
    invoice(1, 50000, 30);
    invoice(5, 100000, 30);
    auto m = built();
    ASSERT_EQ(m->Rows().size(), 2u);
    // Row 0 is customer 1 and row 1 its job. Taking the job away also looks at the row above it,
    // which stays because the customer owes 500.00 itself.
    m->RemoveParents(1);
    ASSERT_EQ(m->Rows().size(), 1u) << "the customer owes: its row stays";
    EXPECT_EQ(m->Rows()[0].customer, 1);
    // Removing rows does not touch the store, so a new model has both rows again.
    m = built();
    // This time the customer's own row is named. It has to stay above its job, so it only loses
    // its tick.
    m->RemoveParents(0);
    ASSERT_EQ(m->Rows().size(), 2u) << "a row above its job stays";
    EXPECT_FALSE(m->Rows()[0].assess);
}

TEST_F(FinChrgTest, AnAssessmentBeforeTheLastChargeChargesNothing) {
    invoice(1, 100000, 30);
    invoice(1, 1000, 0, true); // charged today
    // The assessment date lies three days before the charge made today, so the days since the last
    // charge are negative. The invoice is still 27 days overdue on that date, which is why there
    // is a row at all.
    auto m = built(DateSub(kToday, 3));
    const size_t row = *m->Row(1);
    EXPECT_FALSE(m->Rows()[row].assess);
    EXPECT_EQ(cents(m->Shown(row)), -1);
    // Neither a tick nor a typed amount by hand may make such a row count as assessed.
    m->SetAssess(row, true);
    m->SetEnteredCharge(row, Money(500));
    EXPECT_FALSE(m->AnyAssessed()) << "the row cannot be assessed";
}

TEST_F(FinChrgTest, RecordsOneNumberedInvoicePerTickedCustomer) {
    invoice(1, 100000, 30);
    invoice(2, 50000, 30);
    // 65535 is the highest unsigned 16-bit number. The first invoice takes it, the second goes on
    // with 1 and not 0, and the preference is left at 2 for the next one.
    PrefGetPref()->setFinChrgDocNum(65535);
    auto m = built();
    m->SetAssess(*m->Row(2), false);
    m->SetAssess(*m->Row(2), true);
    m->SetEnteredCharge(*m->Row(2), Money(1234));
    ASSERT_EQ(m->Record(), 0);
    const auto charges = storedCharges();
    ASSERT_EQ(charges.size(), 2u);
    QStringList numbers;
    for (const TransType& t : charges) {
        numbers << t.targs[0].document;
        EXPECT_EQ(t.targs[0].accnt, 2);
        EXPECT_EQ(t.targs[1].item, 3);
        EXPECT_EQ(t.targs[1].accnt, 3);
        EXPECT_EQ(t.lastTarg, 2) << "the charge line and one memo line";
        EXPECT_TRUE(t.targs[2].memo.contains(GetIndNSString(4300, 4))) << t.targs[2].memo.toStdString();
        EXPECT_EQ(t.date, kToday);
    }
    EXPECT_EQ(numbers, QStringList({"FC 65535", "FC 1"}));
    // Customer 1 keeps its computed charge, while customer 2 is billed the typed 12.34 in place of
    // its interest.
    EXPECT_EQ(cents(charges[0].targs[0].amount), 1479);
    EXPECT_EQ(cents(charges[1].targs[0].amount), 1234);
    EXPECT_EQ(PrefGetPref()->finChrgDocNum(), 2);
}

TEST_F(FinChrgTest, TheInvoiceTakesTheCustomersAndTheItemsFieldsThatItsFormPrints) {
    auto* names = dynamic_cast<MiniNameList*>(EdListTypeToList(kNamesListID));
    ASSERT_NE(names, nullptr);
    // The customer fields in use are 2 and 4; -1 marks a column without a field.
    names->customerColumns = {2, 4, -1, -1, -1, -1, -1};
    // The lists hand out constant records. The cast lets the test fill in custom fields in memory
    // without storing them first.
    auto* customer = const_cast<Name*>(ListName(1));
    ASSERT_NE(customer, nullptr);
    customer->customField[2] = QStringLiteral("North");
    customer->customField[4] = QStringLiteral("Gold");
    // Customer fields 2 and 4 both hold text, but the form prints only field 2, so "North" must
    // reach the invoice and "Gold" must not.
    fin.formCustomFields = {2};
    // The charge line takes the finance-charge item's field 1, which the invoice style's first column shows.
    struct ItemColumns : StyleCustomFields {
        int16_t nameSlot(int16_t, int) const override { return -1; }
        int16_t itemSlot(int slot) const override { return slot == 0 ? 1 : -1; }
        QString nameLabel(int16_t, int) const override { return {}; }
        QString itemLabel(int) const override { return {}; }
    } columns;
    SetStyleCustomFields(&columns);
    StyleInitMod();
    salesFormHooks().itemCustomFieldInUse = [](const TEditType&, int16_t field) { return field == 1; };
    const_cast<Item*>(ListItem(3))->custFieldData[1] = QStringLiteral("Monthly");
    invoice(1, 100000, 30);
    auto m = built();
    // The result is kept and checked only after the two resets below. An assertion here could
    // leave the test with the global style setting still pointing at a local object.
    const int16_t recorded = m->Record();
    SetStyleCustomFields(nullptr);
    salesFormHooks().itemCustomFieldInUse = nullptr;
    ASSERT_EQ(recorded, 0);
    const auto charges = storedCharges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0].custFieldData[2], QStringLiteral("North"));
    EXPECT_TRUE(charges[0].custFieldData[4].isEmpty()) << "not on the form";
    EXPECT_EQ(charges[0].targs[1].custFieldData[1], QStringLiteral("Monthly"));
}

TEST_F(FinChrgTest, AFailedRecordingStoresNothingAndKeepsTheNumber) {
    invoice(1, 100000, 30);
    invoice(2, 100000, 30);
    // arm brings about one kind of failure and disarm takes it away. customer is the number Record
    // must report: the customer whose invoice failed, or 0 for a failed commit, which belongs to
    // no single customer.
    struct Case {
        const char* what;
        std::function<void()> arm, disarm;
        int16_t customer;
    };
    // Declared ahead of the cases because their functions hold it by reference.
    store::Error error;
    const Case cases[] = {
        {"the second customer's recording fails",
         [&] {
             // Only customer 2 fails, so customer 1's invoice has already been recorded by then
             // and has to be undone with it.
             FinChrgRecordForTesting() = [](TFConnection& c, TEditType& e) {
                 return e.newT->targs[0].name == 2 ? -1 : RecordTrans(c, e, false);
             };
         },
         [&] { FinChrgRecordForTesting() = nullptr; }, 2},
        {"the commit fails",
         [&] {
             // SQLite aborts the insert of a new master row, so recording both invoices can
             // succeed and the failure comes when they are written.
             doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                &error);
         },
         [&] { doc->store()->exec("DROP TRIGGER refuse;", &error); }, 0},
        {"the invoice is refused", [&] { fin.refuseInvoice = true; }, [&] { fin.refuseInvoice = false; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = built();
        // Armed after the model is built, so that the failure strikes the recording and not the
        // building of the rows.
        c.arm();
        // Starts at a value that no case expects, so a Record that never sets it is noticed.
        int16_t failed = -1;
        EXPECT_EQ(m->Record(&failed), 3);
        // Disarmed at once, so the checks below and the next case work on an ordinary store.
        c.disarm();
        EXPECT_EQ(failed, c.customer);
        EXPECT_TRUE(storedCharges().empty());
        // The number must still be 7 after each failure, or the next invoice recorded would leave
        // a gap in the numbering.
        EXPECT_EQ(PrefGetPref()->finChrgDocNum(), 7);
    }
    auto m = built();
    EXPECT_EQ(m->Record(), 0) << "the same window records once the file takes it";
    EXPECT_EQ(storedCharges().size(), 2u);
}

} // namespace
