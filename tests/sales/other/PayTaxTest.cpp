// Paying sales tax on a company file: what each agency is owed through the date, the choice of rows, and
// the payments, recorded all together or not at all.

#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "prefs/Prefs.h"
#include "sales/other/PayTax.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QProcess>

using namespace txntest;

namespace {

const DateType kToday(15, 3, 111);

QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}
const DateType kFeb(10, 2, 111);
const DateType kMarch(5, 3, 111);

class PayTaxTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        SetTodayOverride(kToday);
        userBefore = UsersMgr::sharedInstance().currentUser();
        auto admin = std::make_shared<TFUserMO>();
        admin->isAdmin = true;
        admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
        UsersMgr::sharedInstance().setCurrentUser(admin);
        saved = *PrefGetPref();
        PrefGetPref()->setTaxCollected(2);
        PrefGetPref()->setTaxAppMeth(1);
        PrefGetPref()->setCheckToPrint(false);
        // Two tax items and a second agency.
        store::Context& c = *doc->managedObjectContext();
        for (int recNum : {4, 5}) {
            store::ObjectPtr i = c.insert(QStringLiteral("items"));
            i->setValue(u"recNum", recNum);
            i->setValue(u"type", 10);
            i->setValue(u"name", QStringLiteral("Tax%1").arg(recNum));
        }
        store::ObjectPtr n = c.insert(QStringLiteral("names"));
        n->setValue(u"recNum", 5);
        n->setValue(u"type", 1);
        n->setValue(u"name", QStringLiteral("Agency5"));
        ASSERT_TRUE(c.save());
        TransDropListCopies(*edit);
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        UsersMgr::sharedInstance().setCurrentUser(userBefore);
        SetTodayOverride(std::nullopt);
        scope.reset();
        RecordingTest::TearDown();
    }
    // An invoice to customer 1 whose tax line for the item owes `cents` to the agency.
    void invoiceTax(int16_t agency, int16_t item, int64_t cents, DateType date = kFeb) {
        store(4, {{2, 1000 + cents, 1}, {3, -1000, 1}, {9, -cents, agency, item}}, nullptr, date);
    }
    std::unique_ptr<PayTax> open() {
        auto state = PayTaxNew(edit);
        state->accnt = 1;
        PayTaxRecalcCheckBal(*state);
        return state;
    }
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    int64_t payments() {
        return sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 16;"))
            .toLongLong();
    }
    void expectBooksBalance() {
        EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                        "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
                  QString());
    }

    Prefs saved;
    std::shared_ptr<TFUserMO> userBefore;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
};

// On cash basis the tax of an invoice is owed as the invoice is paid: nothing while it is open, the paid
// share once a payment is applied to it.
TEST_F(PayTaxTest, OnCashBasisTaxIsOwedAsTheInvoiceIsPaid) {
    // The lines' receivable marks follow the accounts' types.
    rec.accountTypes = {{1, 0},  {2, 1}, {3, 10}, {4, 5},  {5, 13}, {6, 2},
                        {7, 12}, {8, 2}, {9, 11}, {10, 1}, {11, 0}, {12, 0}};
    PrefGetPref()->setTaxAppMeth(0);
    TransType invoice;
    store(4, {{2, 1100, 1}, {3, -1000, 1}, {9, -100, 5, 4}}, &invoice, kFeb);
    EXPECT_TRUE(open()->rows.empty()) << "nothing paid yet";
    PrefGetPref()->setTaxAppMeth(1);
    EXPECT_EQ(open()->rows.size(), 1u) << "accrual: owed at once";
    PrefGetPref()->setTaxAppMeth(0);
    TransType payment;
    store(7, {{8, 550, 1}, {2, -550, 1}}, &payment, DateType(20, 2, 111));
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(payment, 1), own(invoice, 0), payment, invoice, Money(550),
                                kLinkInvoiceToPayment));
    const std::unique_ptr<PayTax> state = open();
    ASSERT_EQ(state->rows.size(), 1u);
    EXPECT_EQ(state->rows[0].taxVendor, 5);
    EXPECT_EQ(state->rows[0].amtDue, Money(50)) << "half the invoice paid: half its tax";
}

TEST_F(PayTaxTest, TheThroughDateIsTheEndOfThePeriodBeforeToday) {
    const struct {
        int taxCollected;
        DateType through;
    } cases[] = {{2, DateType(28, 2, 111)}, {1, DateType(31, 12, 110)}, {0, DateType(31, 12, 110)}};
    for (const auto& c : cases) {
        EXPECT_EQ(PayTaxThroughDate(c.taxCollected).Get(), c.through.Get()) << c.taxCollected;
    }
}

TEST_F(PayTaxTest, LaterTaxIsNotOwedButLaterPaymentsCountAndZeroRowsGo) {
    invoiceTax(3, 4, 7000);
    invoiceTax(3, 4, 3000, kMarch);                               // after the through date
    store(16, {{1, -2000, 3}, {9, 2000, 3, 4}}, nullptr, kMarch); // a payment after it still counts
    invoiceTax(5, 5, 500);
    store(16, {{1, -500, 5}, {9, 500, 5, 5}}, nullptr, kFeb); // paid off: no row
    auto state = open();
    EXPECT_EQ(state->taxDate.Get(), DateType(28, 2, 111).Get());
    ASSERT_EQ(state->rows.size(), 1u);
    EXPECT_EQ(state->rows[0].taxVendor, 3);
    EXPECT_EQ(state->rows[0].item, 4);
    EXPECT_EQ(state->rows[0].itemName, QStringLiteral("Tax4"));
    EXPECT_EQ(state->rows[0].amtDue, Money(5000));
    EXPECT_EQ(state->amtDue, Money(5000));
}

// A check or a journal entry to the tax account dated after the through date pays tax as a sales-tax
// payment does; a later invoice owes nothing yet.
TEST_F(PayTaxTest, LaterChecksAndJournalEntriesPayTaxToo) {
    invoiceTax(3, 4, 7000);
    const struct {
        int16_t view;
        int64_t due;
    } cases[] = {{3, 6000}, {8, 5000}, {16, 4000}, {4, 4000}};
    for (const auto& c : cases) {
        if (c.view == 4)
            invoiceTax(3, 4, 900, kMarch);
        else
            store(c.view, {{1, -1000, 3}, {9, 1000, 3, 4}}, nullptr, kMarch);
        const auto state = open();
        ASSERT_EQ(state->rows.size(), 1u) << c.view;
        EXPECT_EQ(state->rows[0].amtDue, Money(c.due)) << c.view;
    }
}

// The rows read straight from the payable account's lines are those a transaction list walks: the same
// agencies, items, amounts and order, with later invoices, later payments, non-posting lines, a line
// naming its agency through its source line, lines stored out of date order and two agencies of one name.
TEST_F(PayTaxTest, TheReadRowsAreTheListedRows) {
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr twin = c.insert(QStringLiteral("names"));
    twin->setValue(u"recNum", 6);
    twin->setValue(u"type", 1);
    twin->setValue(u"name", QStringLiteral("Agency5"));
    ASSERT_TRUE(c.save());
    TransDropListCopies(*edit);
    const auto rewrite = [&](uint32_t recNum, const std::function<void(Target&)>& change) {
        Target l = line(recNum);
        change(l);
        ASSERT_TRUE(store::BeginTransaction(*edit));
        EXPECT_EQ(TargWrite(*edit, recNum, l, false), recNum);
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
    };
    // Stored first but dated later: the rows follow the lines' dates.
    TransType bySource;
    store(4, {{2, 1400, 5}, {3, -1000, 5}, {9, -400, 0, 5}}, &bySource, kFeb);
    rewrite(own(bySource, 2), [](Target& l) { l.siblingName = 5; });
    invoiceTax(6, 4, 300, DateType(1, 2, 111));
    invoiceTax(3, 5, 1500, DateType(2, 2, 111));
    invoiceTax(5, 4, 900, DateType(3, 2, 111));
    invoiceTax(3, 4, 7000, DateType(4, 2, 111));
    invoiceTax(5, 0, 250, DateType(5, 2, 111));
    invoiceTax(3, 4, 3000, kMarch);
    store(16, {{1, -2000, 3}, {9, 2000, 3, 4}}, nullptr, kMarch);
    store(8, {{1, 100, 0}, {9, -100, 6, 4}}, nullptr, kMarch);
    TransType estimate;
    store(4, {{2, 1800, 3}, {3, -1000, 3}, {9, -800, 3, 4}}, &estimate, kFeb);
    rewrite(own(estimate, 2), [](Target& l) { l.noPost = true; });

    PayTax read;
    read.connection = edit;
    read.taxDate = DateType(28, 2, 111);
    PayTax listed = read;
    PayTaxInitList(read);
    PayTaxInitList(listed, true);
    const auto rowsOf = [](const PayTax& s) {
        QStringList out;
        for (const PayTaxRow& r : s.rows) {
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(r.taxVendor)
                       .arg(r.item)
                       .arg(r.itemName)
                       .arg(r.amtDue.AsPennies());
        }
        return out.join(u' ').toStdString();
    };
    EXPECT_EQ(read.rows.size(), 6u) << rowsOf(read);
    EXPECT_EQ(rowsOf(read), rowsOf(listed));
    EXPECT_EQ(read.amtDue, listed.amtDue);
}

TEST_F(PayTaxTest, TwoItemsOfOneAgencyMakeOnePaymentWithTwoLines) {
    invoiceTax(3, 4, 7000);
    invoiceTax(3, 5, 1500);
    invoiceTax(5, 4, 900);
    auto state = open();
    ASSERT_EQ(state->rows.size(), 3u);
    PayTaxSelectAll(*state);
    EXPECT_EQ(PayTaxSelectButtonTitle(*state), GetIndNSString(3325, 2));
    EXPECT_EQ(state->amtPaid, Money(9400));
    const QString next = GetNextDoc(*edit, 1, true);
    ASSERT_EQ(PayTaxSave(*state), 0);
    EXPECT_EQ(payments(), 2);
    // The agency's payment: two lines on the payable account, the source line at minus their sum; the
    // numbers go out in the agencies' name order (Agency5 before N3).
    EXPECT_EQ(
        sqlite(QStringLiteral(
            "SELECT s.ZDOCUMENT, printf('%.2f', s.ZAMOUNT), COUNT(l.Z_PK), printf('%.2f', SUM(l.ZAMOUNT)) "
            "FROM ZTARGS s JOIN ZTARGS l ON l.ZMASTERMO = s.ZMASTERMO AND l.ZISSOURCE = 0 "
            "JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 16 "
            "GROUP BY s.Z_PK ORDER BY n.ZRECNUM;")),
        QStringLiteral("%2|-85.00|2|85.00\n%1|-9.00|1|9.00").arg(next, IncrementDoc(next, true)));
    expectBooksBalance();
    EXPECT_TRUE(open()->rows.empty()) << "nothing is owed any more";
}

TEST_F(PayTaxTest, WithoutTheRightToPayNothingIsRecorded) {
    invoiceTax(3, 4, 7000);
    auto state = open();
    PayTaxSelectAll(*state);
    UsersMgr::sharedInstance().setCurrentUser(nullptr);
    EXPECT_EQ(PayTaxSave(*state), 3);
    EXPECT_EQ(payments(), 0);
}

TEST_F(PayTaxTest, PaymentsToPrintGetNoNumber) {
    invoiceTax(3, 4, 7000);
    auto state = open();
    state->printChecks = true;
    PayTaxSelectAll(*state);
    ASSERT_EQ(PayTaxSave(*state), 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT IFNULL(ZDOCUMENT, ''), ZTOPRINT FROM ZTARGS "
                                    "WHERE ZISSOURCE = 1 AND ZVIEW = 16;")),
              QStringLiteral("|1"));
}

TEST_F(PayTaxTest, ARefundAgencyIsToldAndGetsNoPayment) {
    invoiceTax(3, 4, 7000);
    store(16, {{1, -4000, 5}, {9, 4000, 5, 4}}, nullptr, kFeb); // overpaid: a refund is due
    auto state = open();
    ASSERT_EQ(state->rows.size(), 2u);
    PayTaxSelectAll(*state);
    alerts->shown.clear();
    ASSERT_EQ(PayTaxSave(*state), 0);
    ASSERT_EQ(alerts->shown.size(), 1);
    EXPECT_TRUE(textOf(alerts->shown[0]).contains(QStringLiteral("Agency5")));
    EXPECT_EQ(payments(), 2) << "the earlier overpayment and agency 3's payment only";
}

TEST_F(PayTaxTest, RowsAndTheButtonFollowTheChecks) {
    invoiceTax(3, 4, 7000);
    invoiceTax(5, 4, 900);
    auto state = open();
    const BalType balance = state->checkBal;
    PayTaxToggleRow(*state, 0);
    EXPECT_FALSE(state->selectAllShowing);
    EXPECT_EQ(state->amtPaid, state->rows[0].amtDue);
    EXPECT_EQ(state->checkBal, balance - state->rows[0].amtDue);
    PayTaxToggleRow(*state, 0);
    EXPECT_TRUE(state->selectAllShowing) << "the last row unticked";
    EXPECT_EQ(PayTaxSelectButtonTitle(*state), GetIndNSString(3325, 3));
    EXPECT_FALSE(PayTaxSetAmountPaid(*state, 0, Money(-100), true));
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 178));
    EXPECT_TRUE(PayTaxSetAmountPaid(*state, 0, Money(1000), true));
    EXPECT_TRUE(state->rows[0].paid);
    state->accnt = 0;
    EXPECT_FALSE(PayTaxValidate(*state));
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 177));
}

// The payments are all recorded or none is: a refused agency and a failed commit leave no payment.
TEST_F(PayTaxTest, AFailureRecordsNoPaymentAtAll) {
    invoiceTax(3, 4, 7000);
    invoiceTax(0, 4, 900); // a line with no agency: its payment is refused
    auto state = open();
    ASSERT_EQ(state->rows.size(), 2u);
    PayTaxSelectAll(*state);
    alerts->shown.clear();
    EXPECT_EQ(PayTaxSave(*state), 3);
    EXPECT_FALSE(alerts->shown.isEmpty());
    EXPECT_EQ(payments(), 0);

    PayTaxToggleRow(*state, state->rows[0].taxVendor == 0 ? 0 : 1); // leave the refused one out
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    EXPECT_EQ(PayTaxSave(*state), 3);
    EXPECT_EQ(payments(), 0);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(PayTaxSave(*state), 0) << "the same choice records once the file takes it";
    EXPECT_EQ(payments(), 1);
    expectBooksBalance();
}

} // namespace
