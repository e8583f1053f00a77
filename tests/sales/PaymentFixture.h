/*
 * Gives each payment test a company store with a job, three payment methods and one discount term
 * added, then makes the edit lists anew from the saved records. SetUp must have run before any
 * helper, because recording transactions and building the payment's list both go through the edit
 * connection it takes. The recording helpers turn amounts and day numbers into stored transactions
 * and hand back their master numbers. The preferences are shared by the whole program, so they are
 * copied before the first change and put back at the end.
 */
#pragma once
// A company file for receiving and depositing payments: the recording fixture with a job of customer 1,
// the payment methods Check, Cash and Visa, and helpers that record invoices and build payments.

#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/BitSet.h"
#include "core/base/OneTimeMsg.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/EdListTerms.h"
#include "prefs/Prefs.h"
#include "records/RecNumLookup.h"
#include "sales/payments/AppPayModel.h"
#include "transactions/engine/TransRecord.h"

#include <QProcess>

#include <cmath>

namespace paytest {

using namespace txntest;

inline constexpr int16_t kCustomer = 1;
inline constexpr int16_t kJob = 5; // a job of customer 1
inline constexpr int16_t kReceivables = 2;
inline constexpr int16_t kBank = 1;
inline constexpr int16_t kExpense = 7;
inline constexpr int16_t kUndeposited = 8;
inline constexpr int16_t kCheck = 1;
inline constexpr int16_t kCash = 2;
inline constexpr int16_t kVisa = 3;

inline DateType day(int d) {
    return DateType(int16_t(d), 3, 124);
}
// Rounds instead of cutting off, because 19.99 times 100 comes out just under 1999 as a double and
// a plain cast would give 1998. An empty balance counts as 0, so this helper cannot tell empty
// from zero.
inline int64_t cents(const BalType& b) {
    return b.IsEmpty() ? 0 : int64_t(std::llround(Bal2Double(b) * 100));
}

class PaymentTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The copy has to be taken before the setters below run, since TearDown assigns it back.
        saved = *PrefGetPref();
        PrefGetPref()->setAutoApply(true);
        PrefGetPref()->setAutoCalculatePayments(false);
        PrefGetPref()->setHOneTimeMsgMap(std::make_shared<TFBitMap>(kOneTimeMapBits));
        rec.accountTypes = {{1, 0}, {2, 1}, {3, 10}, {4, 5}, {5, 13}, {6, 2}, {7, 12}, {8, 2}, {10, 1}};
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr job = c.insert(QStringLiteral("names"));
        job->setValue(u"recNum", kJob);
        job->setValue(u"type", 0);
        job->setValue(u"name", QStringLiteral("N1:Job"));
        job->setValue(u"subLevel", 1);
        // The link to customer 1 is what places this record under a customer, so that customer
        // must already be in the store.
        job->setToOne(u"parentMO", RecNumToObject(QStringLiteral("names"), c, kCustomer));
        for (auto [recNum, name] : {std::pair{kCheck, "Check"}, {kCash, "Cash"}, {kVisa, "Visa"}}) {
            store::ObjectPtr p = c.insert(QStringLiteral("payMethods"));
            p->setValue(u"recNum", recNum);
            p->setValue(u"name", QString::fromUtf8(name));
        }
        // Terms 1: 2% within 10 days.
        store::ObjectPtr t = c.insert(QStringLiteral("paymentTerms"));
        t->setValue(u"recNum", 1);
        t->setValue(u"name", QStringLiteral("2% 10 Net 30"));
        t->setValue(u"discPerc", 2);
        t->setValue(u"discDays", 10);
        t->setValue(u"dueDays", 30);
        ASSERT_TRUE(c.save());
        // Lists made before the save would lack the job, methods and terms. The two makers must be
        // registered before the lists are made again.
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kPayMethodsListID, [] { return makePayMethList(); });
        EdListRegisterMaker(kTermsListID, [] { return makeTermList(); });
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        edit = store::TFCoreDataAccessHelper::newEditConnection();
    }
    void TearDown() override {
        pay = AppPay();
        *PrefGetPref() = saved;
        RecordingTest::TearDown();
    }
    uint32_t record(int16_t view, const std::vector<LineSpec>& lines, DateType date) {
        auto e = buffer(view, lines, date);
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // Amounts are in cents and the two lines must cancel out: invoice(10000, 5) puts 100.00 on
    // receivables and -100.00 on account 3.
    uint32_t invoice(int64_t amount, int d, int16_t name = kCustomer) {
        return record(4, {{kReceivables, amount, name}, {3, -amount, name}}, day(d));
    }
    uint32_t creditMemo(int64_t amount, int d, int16_t name = kCustomer) {
        return record(6, {{kReceivables, -amount, name}, {3, amount, name}}, day(d));
    }
    // A received payment waiting in undeposited funds.
    uint32_t waiting(int64_t amount, int16_t method, int d = 5, int16_t name = kCustomer) {
        auto e = buffer(7, {{kUndeposited, amount, name}, {kReceivables, -amount, name}}, day(d));
        e->newT->targs[0].payMeth = method;
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // A new payment of the customer on a fresh buffer, its lists built.
    void start(int64_t received = 0, int16_t customer = kCustomer) {
        AppPayInit(pay);
        pay.isNew = true;
        pay.name = customer;
        pay.origName = customer;
        pay.accnt = kReceivables;
        pay.date = day(20);
        pay.payMethod = kCheck;
        pay.payNumber = QStringLiteral("1234");
        pay.edit = NewTEditType();
        pay.edit->newT->SetTotTargets(0);
        pay.edit->view = 7;
        // Customer, account and date must be set by now. A failed assertion leaves start only, so
        // the calling test still runs on.
        ASSERT_TRUE(AppPayInitList(pay, *edit));
        // With 0 no amount is entered at all, which is not the same as entering 0.
        if (received)
            AppPaySetAmountReceived(pay, Money(received));
    }
    // Asks the file itself through the sqlite3 command-line tool, so it sees what was committed
    // and nothing a connection still holds in memory.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString linksOfType(int type) {
        return sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = %1;").arg(type));
    }

    Prefs saved;
    AppPay pay;
    // The presenter must be declared before the scope that points at it, so that it is made first
    // and destroyed last.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

} // namespace paytest
