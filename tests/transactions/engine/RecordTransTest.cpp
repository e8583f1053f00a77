/*
 * Drives RecordTrans, RemoveTrans and LinkTrans2Trans against a company file and compares the
 * caller's buffer, the balances in memory and the rows another connection reads. The tests cover
 * new, edited, removed, linked and refused transactions, and the work around them: notices, audit,
 * history, calendar events, and addresses and custom fields kept with the name. Many tests make
 * one step fail, expect the earlier state everywhere, and then record again over the same
 * connection. The last ones check that entries kept between recordings store the same as fresh
 * reads and are not used once the file has changed elsewhere.
 */
#include "../RecordingFixture.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransRecord.h"

#include "../FileRows.h"

#include "core/base/AppServices.h"
#include "records/RecordEntity.h"

#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

#include <functional>

using namespace txntest;

namespace {

class RecordTransTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        for (QStringView name :
             {NOTIFY_TRANSMAYADD, NOTIFY_TRANSMAYCHANGE, NOTIFY_TRANSMAYDELETE1, NOTIFY_TRANSMAYDELETE2}) {
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const TFNotice& n) {
                notices << n.name;
                // What a listener of the notice would read: the rows are committed.
                intptr_t dat1 = 0;
                intptr_t dat2 = 0;
                GetNotifyParms(n, &dat1, &dat2);
                // A new connection sees committed rows only, so the flag tells on which side of
                // the commit the notice came. After an add or a change, true means that the commit
                // came first; for a deletion, true means that the header is not gone yet.
                seenByFresh << (MasterMOForRecNum(*freshConnection(), uint32_t(dat1)) != nullptr);
            }));
        }
    }
    void TearDown() override {
        // The observers capture this fixture while the notification centre outlives it, so they
        // must be removed before the fixture is destroyed.
        for (auto token : tokens) {
            NotificationCenter::defaultCenter().removeObserver(token);
        }
        RecordingTest::TearDown();
    }
    // Closes the company and opens `file` in its place, with the lists and the connection SetUp makes.
    void reopenOn(const QString& file) {
        // The order matters: the connection, the lists and their store go before the document they
        // were made from, and they are built again in the opposite order. path is set between
        // closing and opening because openDoc takes no argument.
        edit.reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        listStore.reset();
        closeDoc();
        path = file;
        openDoc();
        listStore = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(listStore.get());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        edit = store::TFCoreDataAccessHelper::newEditConnection();
    }
    // Reads the invoice and the payment into the buffers and applies the payment's receivables line to the
    // invoice's source line for the amount.
    bool applied(int32_t invoiceNum, int32_t paymentNum, int64_t cents, TransType& invoice,
                 TransType& payment) {
        ReadTrans(*edit, uint32_t(invoiceNum), invoice, false);
        ReadTrans(*edit, uint32_t(paymentNum), payment, false);
        return LinkTrans2Trans(*edit, own(payment, 1), own(invoice, 0), payment, invoice, Money(cents),
                               kLinkInvoiceToPayment);
    }
    // Everything stored of the transaction, as another connection reads it.
    int storedLines(uint32_t master) {
        TransType t;
        auto fresh = freshConnection();
        // lastTarg is an index, so two lines give 1 + 1 = 2. A transaction that cannot be read,
        // such as a removed one, counts as 0.
        return ReadTrans(*fresh, master, t, false) == 1 ? t.lastTarg + 1 : 0;
    }

    std::vector<NotificationCenter::Token> tokens;
    QStringList notices;
    // Runs parallel to notices: entry i belongs to notice i, so a test that compares both has to
    // clear both.
    QList<bool> seenByFresh;
};

TEST_F(RecordTransTest, ANewTwoLineCheckIsChainedRippledAndAnnouncedAfterItsCommit) {
    // The first argument picks the kind of transaction: 3 is a check, 4 an invoice, 7 a payment.
    // Each row gives account, amount in cents, name and, where present, an item; the amounts sum
    // to zero. Here 100.00 moves from account 1 to account 5 for name 3.
    auto e = buffer(3, {{1, -10000, 3}, {5, 10000, 3}});
    e->newT->targs[0].toPrint = true;
    e->newT->targs[0].document = QStringLiteral("1001");
    const int32_t master = RecordTrans(*edit, *e, false);
    ASSERT_GT(master, 0);
    // The new number is written back into the buffer. That is what turns the second recording of
    // this buffer, further down, into a change instead of another check.
    EXPECT_EQ(uint32_t(master), e->newT->readRecNum);
    auto fresh = freshConnection();
    TransType t;
    ASSERT_EQ(ReadTrans(*fresh, uint32_t(master), t, false), 1);
    ASSERT_EQ(t.lastTarg, 1);
    EXPECT_EQ(uint32_t(t.firstTarg), own(t, 0));
    const Target l0 = line(own(t, 0));
    const Target l1 = line(own(t, 1));
    EXPECT_EQ(uint32_t(l0.nextTarg), own(t, 1));
    EXPECT_EQ(l1.nextTarg, 0);
    EXPECT_TRUE(l0.isSource);
    EXPECT_FALSE(l1.isSource);
    EXPECT_FALSE(l0.isSplit || l1.isSplit);
    EXPECT_EQ(l0.siblingAccnt, 5);
    EXPECT_EQ(l1.siblingAccnt, 1);
    // Marked to print: the number comes when it is printed.
    EXPECT_TRUE(l0.document.isEmpty());
    // Recording also leaves its mark in the preferences, which now hold the check's account and
    // its choice to print.
    EXPECT_EQ(PrefGetPref()->checkingAccnt(), 1);
    EXPECT_TRUE(PrefGetPref()->checkToPrint());
    EXPECT_EQ(notices, QStringList{QString(NOTIFY_TRANSMAYADD.toString())});
    EXPECT_EQ(seenByFresh, QList<bool>{true});
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 1), Money(-10000));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(10000));
    EXPECT_EQ(rec.audits, 0); // a new transaction is not audited
    // Recording the same buffer again changes the stored transaction.
    e->newT->targs[1].amount = Money(20000);
    e->newT->targs[0].amount = Money(-20000);
    EXPECT_EQ(RecordTrans(*edit, *e, false), master);
    EXPECT_EQ(storedLines(uint32_t(master)), 2);
    // 20000 and not 30000: the 10000 of the earlier recording is taken out before the new amount
    // goes in.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(20000));
    EXPECT_EQ(notices.last(), QString(NOTIFY_TRANSMAYCHANGE.toString()));
}

TEST_F(RecordTransTest, DeletingOneOfThreeInvoiceLinesTakesItsEffectAway) {
    auto e = buffer(4, {{2, 6000, 1}, {3, -1000, 1, 1}, {3, -2000, 1, 1}, {3, -3000, 1, 1}});
    const int32_t master = RecordTrans(*edit, *e, false);
    ASSERT_GT(master, 0);
    EXPECT_EQ(storedBalance(QStringLiteral("names"), 1), Money(6000));
    auto opened = this->opened(uint32_t(master));
    TransType& t = *opened->newT;
    // The numbers are noted before the deletion, because the indexes shift afterwards while the
    // record numbers must stay with their lines.
    const uint32_t kept0 = own(t, 0);
    const uint32_t kept1 = own(t, 1);
    const uint32_t gone = own(t, 2);
    const uint32_t kept3 = own(t, 3);
    // Drops one line at index 2, the one of -2000. The source line is lowered to 4000 along with
    // it, so that the transaction still balances: 4000 - 1000 - 3000 = 0.
    t.DeleteTargs(2, 1);
    t.targs[0].amount = Money(4000);
    ASSERT_EQ(RecordTrans(*edit, *opened, false), master);
    EXPECT_FALSE(TargetMOForRecNum(*freshConnection(), gone, true));
    TransType after;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(master), after, false), 1);
    ASSERT_EQ(after.lastTarg, 2);
    EXPECT_EQ(own(after, 0), kept0);
    EXPECT_EQ(own(after, 1), kept1);
    EXPECT_EQ(own(after, 2), kept3);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 3), Money(-4000));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), Money(4000));
    EXPECT_EQ(storedBalance(QStringLiteral("names"), 1), Money(4000));
    EXPECT_EQ(notices.last(), QString(NOTIFY_TRANSMAYCHANGE.toString()));
}

TEST_F(RecordTransTest, PaidFollowsZeroAmountsAndSplitFollowsTheView) {
    auto e = buffer(3, {{1, -500}, {5, 500}, {5, 0}});
    const int32_t check = RecordTrans(*edit, *e, false);
    ASSERT_GT(check, 0);
    // A line without an amount has nothing left to pay and is stored as paid. Once it is edited to
    // 100 below, the mark must go again.
    EXPECT_TRUE(line(own(*e->newT, 2)).paid);
    EXPECT_TRUE(line(own(*e->newT, 1)).isSplit);
    auto opened = this->opened(uint32_t(check));
    opened->newT->targs[2].amount = Money(100);
    opened->newT->targs[0].amount = Money(-600);
    ASSERT_EQ(RecordTrans(*edit, *opened, false), check);
    EXPECT_FALSE(line(own(*opened->newT, 2)).paid);

    // This payment has three lines just like the check above, yet its line is not marked as split:
    // the mark depends on the kind of transaction and not on the number of lines alone.
    auto p = buffer(7, {{8, 500, 1}, {2, -300, 1}, {2, -200, 1}});
    ASSERT_GT(RecordTrans(*edit, *p, false), 0);
    EXPECT_FALSE(line(own(*p->newT, 1)).isSplit);
}

TEST_F(RecordTransTest, AFailedAuditStoresNothingAndTheNextRecordingCommits) {
    PrefGetPref()->setAuditEnabled(true);
    auto e = buffer(3, {{1, -10000, 3}, {5, 10000, 3}});
    // This first recording has to succeed before the failure can be tested, since the audit
    // concerns changes to stored transactions and a new one passes without it.
    const int32_t master = RecordTrans(*edit, *e, false);
    ASSERT_GT(master, 0);
    auto opened = this->opened(uint32_t(master));
    opened->newT->targs[0].amount = Money(-30000);
    opened->newT->targs[1].amount = Money(30000);
    const TransType before = *opened->newT;
    rec.auditFails = true;
    notices.clear();
    EXPECT_EQ(RecordTrans(*edit, *opened, false), -1);
    // One audit in all, although auditing was already on for the first recording: the single call
    // is the one that failed.
    EXPECT_EQ(rec.audits, 1);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(accntBal(5), Money(10000)); // nothing rippled survives in memory
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(10000));
    EXPECT_EQ(opened->newT->targs[1].amount, before.targs[1].amount); // the buffer is kept
    // The flag must fall on the failing path too, as the same buffer is recorded again a few lines
    // below.
    EXPECT_FALSE(opened->recording);
    rec.auditFails = false;
    EXPECT_EQ(RecordTrans(*edit, *opened, false), master);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(30000));
    PrefGetPref()->setAuditEnabled(false);
}

TEST_F(RecordTransTest, AFailedLineWriteOrAnEmptyPoolStoresNothing) {
    auto e = buffer(4, {{2, 3000, 1}, {3, -1000, 1, 1}, {3, -2000, 1, 1}});
    const int32_t master = RecordTrans(*edit, *e, false);
    ASSERT_GT(master, 0);
    auto opened = this->opened(uint32_t(master));
    opened->newT->targs[2].amount = Money(-5000);
    opened->newT->targs[0].amount = Money(6000);
    // A second row under the number of line 2: the line cannot be written.
    {
        // The extra row is committed over another connection, so it is in the file before the
        // recording starts and is not part of what the recording would undo.
        auto other = freshConnection();
        store::ObjectPtr stray = other->managedObjectContext()->insert(QStringLiteral("targs"));
        stray->setValue(u"recNum", qint64(own(*opened->newT, 2)));
        ASSERT_FALSE(store::CommitPendingChanges(*other).isSet());
    }
    // Counted after the stray row went in, so that row belongs to the expected number.
    const int64_t lines = count(QStringLiteral("targs"));
    EXPECT_EQ(RecordTrans(*edit, *opened, false), -1);
    EXPECT_EQ(count(QStringLiteral("targs")), lines);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), Money(3000));
    EXPECT_EQ(accntBal(2), Money(3000));
    EXPECT_EQ(nameBal(1), Money(3000));
    Target first;
    ASSERT_TRUE(TargetForRecNum(*freshConnection(), own(*opened->newT, 0), first, true));
    EXPECT_EQ(first.amount, Money(3000));

    // No record number can be had: a new transaction stores nothing either.
    const int64_t headers = count(QStringLiteral("masters"));
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    auto fresh = buffer(3, {{1, -100}, {5, 100}});
    EXPECT_EQ(RecordTrans(*edit, *fresh, false), -1);
    TFCompanyFileDoc::setCurrentDoc(doc.get());
    // The number stays 0, so the attempt that follows with the same buffer is again a new
    // transaction and not a change to a number that has no row.
    EXPECT_EQ(fresh->newT->readRecNum, 0u);
    EXPECT_EQ(count(QStringLiteral("masters")), headers);
    EXPECT_GT(RecordTrans(*edit, *fresh, false), 0);
}

TEST_F(RecordTransTest, AFailedFollowUpKeepsTheTransactionAndTellsTheUser) {
    // History is follow-up work, and its failure does not take the transaction back: RecordTrans
    // still returns the number, both lines are in the file, and the services are told which
    // transaction was concerned.
    rec.historyFails = true;
    auto e = buffer(3, {{1, -100}, {5, 100}});
    const int32_t master = RecordTrans(*edit, *e, false);
    ASSERT_GT(master, 0);
    EXPECT_EQ(rec.followUpFailed, uint32_t(master));
    EXPECT_EQ(storedLines(uint32_t(master)), 2);
}

TEST_F(RecordTransTest, AnInvoiceAndItsPaymentAcrossAReopen) {
    auto inv = buffer(4, {{2, 10000, 1}, {3, -4000, 1, 1}, {3, -6000, 1, 1}});
    const int32_t invoiceNum = RecordTrans(*edit, *inv, false);
    auto pay = buffer(7, {{8, 10000, 1}, {2, -10000, 1}});
    const int32_t paymentNum = RecordTrans(*edit, *pay, false);
    ASSERT_GT(invoiceNum, 0);
    ASSERT_GT(paymentNum, 0);
    TransType invoice;
    TransType payment;
    // Applies 6000 of the 10000, so that the state in between, a partly paid invoice, is also
    // carried through a reopen.
    ASSERT_TRUE(applied(invoiceNum, paymentNum, 6000, invoice, payment));
    const auto reopen = [&] { reopenOn(path); };
    reopen();
    ReadTrans(*edit, uint32_t(invoiceNum), invoice, false);
    ReadTrans(*edit, uint32_t(paymentNum), payment, false);
    // 10000 - 6000 leaves 4000 open on the source line and -4000 on the lines opposite. For those
    // two only the sum is compared, so the test does not settle how the payment is shared out
    // between them.
    EXPECT_EQ(OpenTargetBalance(invoice, 0), Money(4000));
    EXPECT_EQ(BalAdd(OpenTargetBalance(invoice, 1), OpenTargetBalance(invoice, 2)), Money(-4000));
    // Already zero while the invoice is partly open: the payment's -10000 met the invoice's 10000
    // when it was recorded. Linking moves open balances, not those of the account or the name.
    EXPECT_EQ(accntBal(2), Money(0));
    EXPECT_EQ(nameBal(1), Money(0));
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(payment, 1), own(invoice, 0), payment, invoice, Money(4000),
                                kLinkInvoiceToPayment));
    reopen();
    ReadTrans(*edit, uint32_t(invoiceNum), invoice, false);
    EXPECT_TRUE(invoice.targs[0].paid);
    // The second link covers the remaining 4000. A fully paid line holds an empty open balance,
    // and together with the paid mark this must survive the reopen.
    EXPECT_TRUE(invoice.targs[0].openBalance.IsEmpty());
    EXPECT_EQ(accntBal(2), Money(0));
    EXPECT_EQ(accntBal(8), Money(10000));
    // Removing the payment opens the invoice again and takes the payment out of the balances.
    ASSERT_TRUE(RemoveTrans(*edit, uint32_t(paymentNum)));
    reopen();
    ReadTrans(*edit, uint32_t(invoiceNum), invoice, false);
    EXPECT_FALSE(invoice.targs[0].paid);
    EXPECT_EQ(OpenTargetBalance(invoice, 0), Money(10000));
    EXPECT_EQ(OpenTargetBalance(invoice, 1), Money(-4000));
    EXPECT_EQ(accntBal(2), Money(10000));
    EXPECT_EQ(nameBal(1), Money(10000));
    EXPECT_EQ(accntBal(8), Money(0));
    // The links go with the payment; one left behind would name a transaction that no longer
    // exists.
    EXPECT_EQ(count(QStringLiteral("links")), 0);
}

TEST_F(RecordTransTest, RemovingAPaidInvoiceGivesThePaymentItsOpenBalanceBack) {
    auto inv = buffer(4, {{2, 5000, 1}, {3, -5000, 1, 1}});
    const int32_t invoiceNum = RecordTrans(*edit, *inv, false);
    auto pay = buffer(7, {{8, 5000, 1}, {2, -5000, 1}});
    const int32_t paymentNum = RecordTrans(*edit, *pay, false);
    TransType invoice;
    TransType payment;
    ASSERT_TRUE(applied(invoiceNum, paymentNum, 5000, invoice, payment));
    EXPECT_TRUE(payment.targs[0].paid);
    // Cleared together because the two logs are compared entry by entry below.
    notices.clear();
    seenByFresh.clear();
    ASSERT_TRUE(RemoveTrans(*edit, uint32_t(invoiceNum)));
    EXPECT_EQ(notices, (QStringList{QString(NOTIFY_TRANSMAYDELETE1.toString()),
                                    QString(NOTIFY_TRANSMAYDELETE2.toString())}));
    EXPECT_EQ(seenByFresh, (QList<bool>{true, false})); // the second after the commit
    EXPECT_EQ(count(QStringLiteral("links")), 0);
    EXPECT_FALSE(MasterMOForRecNum(*freshConnection(), uint32_t(invoiceNum)));
    EXPECT_EQ(storedLines(uint32_t(invoiceNum)), 0);
    ReadTrans(*edit, uint32_t(paymentNum), payment, false);
    EXPECT_FALSE(payment.targs[0].paid);
    // The link is gone, so the whole 5000 of the payment can be applied again.
    EXPECT_EQ(OpenTargetBalance(payment, 0), Money(5000));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 3), Money(0));
    // The invoice's 5000 has been taken out and the payment's -5000 remains, so the name now
    // stands at a credit.
    EXPECT_EQ(storedBalance(QStringLiteral("names"), 1), Money(-5000));
}

TEST_F(RecordTransTest, AFailedAuditOfARemovalDeletesNothing) {
    PrefGetPref()->setAuditEnabled(true);
    auto e = buffer(3, {{1, -100}, {5, 100}});
    const int32_t master = RecordTrans(*edit, *e, false);
    rec.auditFails = true;
    // The audit has a say in a removal too: when it fails, RemoveTrans returns false, and the
    // lines and the balance in memory stay as they were. The second call shows that the failure
    // left the connection usable.
    EXPECT_FALSE(RemoveTrans(*edit, uint32_t(master)));
    EXPECT_EQ(storedLines(uint32_t(master)), 2);
    EXPECT_EQ(accntBal(5), Money(100));
    rec.auditFails = false;
    EXPECT_TRUE(RemoveTrans(*edit, uint32_t(master)));
    EXPECT_EQ(storedLines(uint32_t(master)), 0);
    PrefGetPref()->setAuditEnabled(false);
}

TEST_F(RecordTransTest, ALoopingChainEndsTheWalk) {
    TransType t;
    const uint32_t master = store(3, {{1, -100}, {5, 50}, {5, 50}}, &t);
    {
        // The last line names the first again.
        TargChange change(*edit, own(t, 2));
        // The chain now runs 0, 1, 2, 0 and so on, and a walk that waits for a nextTarg of 0 would
        // not end. Reading must stop at the repeated line with three lines (lastTarg 2), and
        // removal must still delete each row.
        change.after.nextTarg = int32_t(own(t, 0));
        store::BeginTransaction(*edit);
        TargWrite(*edit, own(t, 2), static_cast<const Target&>(change.after));
        ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    }
    TransType read;
    ASSERT_EQ(ReadTrans(*edit, master, read, false), 1);
    EXPECT_EQ(read.lastTarg, 2);
    EXPECT_TRUE(RemoveTrans(*edit, master));
    EXPECT_EQ(count(QStringLiteral("targs")), 0);
}

TEST_F(RecordTransTest, ReadingBackLinesCountsAndTheAddressMarker) {
    rec.addresses[1] = {QStringLiteral("Ada Ltd"), QString(), QString(), QString(), QString()};
    {
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr n = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), 1, c);
        n->setValue(u"addr0", QStringLiteral("Ada Ltd"));
        ASSERT_TRUE(c.save());
    }
    auto e =
        buffer(9, {{4, -6000, 3}, {5, 1000}, {5, 2000}, {5, 1000, 0, 1}, {5, 1000, 0, 1}, {5, 1000, 0, 1}});
    // Two lines without an item and three with one. The source line belongs to neither count, so
    // the six lines give 2 + 3.
    e->newT->numAccntTargs = 2;
    e->newT->numItemTargs = 3;
    const int32_t bill = RecordTrans(*edit, *e, false);
    ASSERT_GT(bill, 0);
    TransType t;
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(bill), t, false), 1);
    EXPECT_EQ(t.numItemTargs, 3);
    EXPECT_EQ(t.numAccntTargs, 2);
    // The stored chain must return the lines in the buffer's order, index for index under the same
    // record numbers.
    for (int i = 0; i <= t.lastTarg; ++i) {
        EXPECT_EQ(uint32_t(TargOwnRecNum(t.targs[size_t(i)])), own(*e->newT, i));
    }
    // Five lines opposite the source, none with an item: they read back as 0 item lines and 5
    // account lines.
    auto d = buffer(2, {{1, 5000}, {3, -1000}, {3, -1000}, {3, -1000}, {3, -1000}, {3, -1000}});
    const int32_t deposit = RecordTrans(*edit, *d, false);
    ASSERT_EQ(ReadTrans(*freshConnection(), uint32_t(deposit), t, false), 1);
    EXPECT_EQ(t.numItemTargs, 0);
    EXPECT_EQ(t.numAccntTargs, 5);
}

TEST_F(RecordTransTest, APaymentEditedDownIsAppliedAgainForWhatItHolds) {
    auto inv = buffer(4, {{2, 10000, 1}, {3, -10000, 1, 1}});
    const int32_t invoiceNum = RecordTrans(*edit, *inv, false);
    auto pay = buffer(7, {{8, 10000, 1}, {2, -10000, 1}});
    const int32_t paymentNum = RecordTrans(*edit, *pay, false);
    TransType invoice;
    TransType payment;
    ASSERT_TRUE(applied(invoiceNum, paymentNum, 10000, invoice, payment));
    auto opened = this->opened(uint32_t(paymentNum));
    // The payment was applied in full, and now it is lowered below what its link holds. Recording
    // has to cut the link to the 6000 still there, which opens 10000 - 6000 = 4000 of the invoice
    // again.
    opened->newT->targs[0].amount = Money(6000);
    opened->newT->targs[1].amount = Money(-6000);
    ASSERT_EQ(RecordTrans(*edit, *opened, false), paymentNum);
    ReadTrans(*edit, uint32_t(invoiceNum), invoice, false);
    EXPECT_EQ(OpenTargetBalance(invoice, 0), Money(4000));
    EXPECT_EQ(OpenTargetBalance(invoice, 1), Money(-4000));
    std::shared_ptr<LinkList> grouped;
    ReadLinksTrans2Trans(*edit, uint32_t(invoiceNum), grouped, 0, kAllLinkTypes);
    ASSERT_TRUE(grouped);
    // The link row itself must hold the new amount. It carries the sign of the payment's
    // receivables line, hence -6000.
    EXPECT_EQ((*grouped)[0]->amount->bal(), Money(-6000));
    // The account follows the edit as well: 10000 from the invoice less 6000 from the payment.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), Money(4000));
}

TEST_F(RecordTransTest, ASalesTaxLineFallsDueAtTheEndOfTheTaxPeriod) {
    // Dates are day, month and years since 1900, so 124 is 2024. Period 2 ends with the month, 1
    // with the quarter and 0 with the year: 5 May 2024 falls due on 31 December by the year, and
    // on 30 June by the quarter. Any date already on the last day stays.
    const struct {
        const char* what;
        uint8_t period;
        DateType date;
        DateType due;
    } cases[] = {
        {"monthly, February of a leap year", 2, DateType(10, 2, 124), DateType(29, 2, 124)},
        {"monthly, the last day already", 2, DateType(31, 1, 124), DateType(31, 1, 124)},
        {"quarterly", 1, DateType(5, 5, 124), DateType(30, 6, 124)},
        {"quarterly, the last quarter", 1, DateType(1, 10, 124), DateType(31, 12, 124)},
        {"annually", 0, DateType(5, 5, 124), DateType(31, 12, 124)},
        {"another setting keeps the date", 3, DateType(5, 5, 124), DateType(7, 7, 124)},
    };
    for (const auto& c : cases) {
        PrefGetPref()->setTaxCollected(c.period);
        TransType t;
        t.date = c.date;
        Target line;
        // 7 July is the end of no period, so a due date that was left alone can be told from one
        // that was worked out.
        line.dueDate = DateType(7, 7, 124);
        TEditTaxDueDate(line, t);
        EXPECT_EQ(line.dueDate, c.due) << c.what;
    }
    // Without a transaction date the line keeps its own.
    TransType undated;
    Target line;
    line.dueDate = DateType(7, 7, 124);
    PrefGetPref()->setTaxCollected(2);
    TEditTaxDueDate(line, undated);
    EXPECT_EQ(line.dueDate, DateType(7, 7, 124));
}

TEST_F(RecordTransTest, AReminderAskedForGoesToTheCalendar) {
    // The next transaction takes the number after the one held here, so the check becomes 41. The
    // event carries that number, and it is used again below to find the event.
    PrefGetPref()->setTransNum(40);
    auto check = buffer(3, {{1, -12345, 3}, {5, 12345, 3}});
    Target& source = check->newT->targs[0];
    source.addToiCal = true;
    source.document = QStringLiteral("1001");
    ASSERT_GT(RecordTrans(*edit, *check, false), 0);
    ASSERT_EQ(rec.events.size(), 1u);
    const QVariantMap& event = rec.events[0];
    EXPECT_EQ(event.value(QStringLiteral("eventType")).toInt(), 101);
    EXPECT_EQ(event.value(QStringLiteral("transNum")).toInt(), 41);
    // The title joins the kind and the name with a colon. The journal entry below has no name, so
    // its title ends at the colon and its description starts with an empty first part.
    EXPECT_EQ(event.value(QStringLiteral("eventTitle")).toString(), QStringLiteral("Check:N3"));
    // Without a due date the reminder falls on the transaction's date; the amount shows positive.
    EXPECT_EQ(DateType(event.value(QStringLiteral("reminderDate")).toDateTime()), DateType(10, 4, 124));
    EXPECT_EQ(event.value(QStringLiteral("eventDescription")).toString(),
              QStringLiteral("Vendor\tN3\rcheck\t1001\ramount\t") +
                  Money2NSString(Money(12345), kAmtCurrency));
    EXPECT_EQ(event.value(QStringLiteral("occurrences")).toInt(), 1);
    EXPECT_EQ(event.value(QStringLiteral("frequency")).toInt(), 15);
    EXPECT_TRUE(check->newT->targs[0].addToiCal);

    // A journal entry keeps its sign; a calendar that refuses the event clears the ask, and the
    // transaction is stored all the same.
    rec.calendarTakes = false;
    auto journal = buffer(8, {{5, -2500}, {3, 2500}}, DateType(11, 4, 124));
    journal->newT->targs[0].addToiCal = true;
    // A due date goes before the transaction's own date: the reminder falls on 30 April, not on 11
    // April.
    journal->newT->targs[0].dueDate = DateType(30, 4, 124);
    const int32_t journalNum = RecordTrans(*edit, *journal, false);
    ASSERT_GT(journalNum, 0);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[1].value(QStringLiteral("eventTitle")).toString(),
              QStringLiteral("General Journal:"));
    EXPECT_EQ(DateType(rec.events[1].value(QStringLiteral("reminderDate")).toDateTime()),
              DateType(30, 4, 124));
    EXPECT_EQ(rec.events[1].value(QStringLiteral("eventDescription")).toString(),
              QStringLiteral("\rgeneral journal\ramount\t") + Money2NSString(Money(-2500), kAmtCurrency));
    EXPECT_FALSE(journal->newT->targs[0].addToiCal);
    // Both lines are in the file although the calendar refused the event.
    EXPECT_EQ(storedLines(uint32_t(journalNum)), 2);

    // Without the ask, the event the transaction had goes.
    rec.heldEvents.insert(41);
    check->newT->targs[0].addToiCal = false;
    ASSERT_GT(RecordTrans(*edit, *check, false), 0);
    EXPECT_FALSE(rec.heldEvents.contains(41));
    // Still the two events from before: recording without the ask removes the held event and adds
    // none.
    EXPECT_EQ(rec.events.size(), 2u);
}

TEST_F(RecordTransTest, TheCustomFieldsTheFormShowedAreKeptWithTheName) {
    auto* names = dynamic_cast<MiniNameList*>(EdListTypeToList(kNamesListID));
    ASSERT_TRUE(names);
    // Customers have columns for fields 2, 5 and 9, with -1 for an unused column, while the form
    // shows 2, 9 and 11. Field 5 is a column but not shown, and 11 is shown but not a column, so 2
    // and 9 are the ones to be copied.
    names->customerColumns = {2, 5, 9, -1, -1, -1, -1};
    rec.formCustomFields = {2, 9, 11};
    auto invoice = buffer(4, {{2, 4000, 1}, {3, -4000, 1}});
    TransType& t = *invoice->newT;
    // All four fields are filled, so an empty one in the name's row was held back by the choice of
    // fields and not for lack of a value.
    for (int i : {2, 5, 9, 11}) {
        t.custFieldData[size_t(i)] = QStringLiteral("field %1").arg(i);
    }
    invoice->nameInfo[3] = {true, true}; // changed on the form and already kept: no question
    ASSERT_GT(RecordTrans(*edit, *invoice, false), 0);

    // Only fields that are both a column of the kind and shown on the form are copied, and they are stored.
    auto fresh = freshConnection();
    store::ObjectPtr name =
        store::TFCoreDataAccessHelper::moForTableID(cNamesTableID, 1, *fresh->managedObjectContext());
    ASSERT_TRUE(name);
    const struct {
        int entry;
        QString value;
    } expected[] = {{2, "field 2"}, {5, ""}, {9, "field 9"}, {11, ""}};
    for (const auto& e : expected) {
        EXPECT_EQ(name->value(QStringLiteral("customField%1").arg(e.entry)).toString(), e.value) << e.entry;
    }

    // A vendor's kind has no such columns: nothing is copied.
    auto bill = buffer(9, {{4, -3000, 3}, {5, 3000, 3}});
    bill->newT->custFieldData[2] = QStringLiteral("vendor's");
    bill->nameInfo[3] = {true, true};
    ASSERT_GT(RecordTrans(*edit, *bill, false), 0);
    // Read through the recording's own connection, where a copied value would show as well.
    EXPECT_EQ(TransName(*edit, 3)->customField[2], QString());
}

TEST_F(RecordTransTest, TheNamesEntryTakesTheAddressesAndGivesThemBackInItsForm) {
    // A new transaction always hands them over; the header keeps what the entry gave back.
    auto invoice = buffer(4, {{2, 4000, 1}, {3, -4000, 1}});
    invoice->newT->addr[0] = QStringLiteral("  Riverside Bakery ");
    // Entry 3 stands for details other than the two addresses, so the hand-over below happens
    // because the transaction is new.
    invoice->nameInfo[3] = {true, true};
    const int32_t invoiceNum = RecordTrans(*edit, *invoice, false);
    ASSERT_GT(invoiceNum, 0);
    EXPECT_EQ(rec.addressesGiven, std::vector<int16_t>{1});
    EXPECT_EQ(invoice->newT->addr[0], QStringLiteral("Riverside Bakery"));

    // An edit hands them over only for an address changed and not yet kept; a purchase order's ship-to
    // address is the company's own.
    const struct {
        const char* what;
        int16_t view;
        size_t pair;
        bool stored;
        bool handed;
    } cases[] = {
        {"another field changed", 4, 3, false, false},   {"bill-to changed", 4, 0, false, true},
        {"bill-to already kept", 4, 0, true, false},     {"ship-to changed", 4, 1, false, true},
        {"purchase order ship-to", 17, 1, false, false},
    };
    ScriptedAlertPresenter alerts; // answers "Permanent" when asked
    ScopedAlertPresenter scoped(&alerts);
    for (const auto& c : cases) {
        // Each case opens the stored invoice anew, so the flags of the case before do not carry
        // over.
        auto e = opened(uint32_t(invoiceNum));
        e->view = c.view;
        // Entry 0 of nameInfo is the bill-to address and entry 1 the ship-to address. The first
        // flag says that it was changed on the form, the second that the change is already kept
        // with the name.
        e->nameInfo[c.pair] = {true, c.stored};
        // Emptied after opening and just before recording, so that what is found afterwards comes
        // from this recording.
        rec.addressesGiven.clear();
        ASSERT_GT(RecordTrans(*edit, *e, false), 0) << c.what;
        EXPECT_EQ(!rec.addressesGiven.empty(), c.handed) << c.what;
    }
}

TEST_F(RecordTransTest, ACommitTheFileRefusesLeavesNothingToGoOutWithTheNextSave) {
    store::Error error;
    // The file refuses the header's row, so the failure comes from the store itself and not from a
    // step of the recording.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    auto refused = buffer(3, {{1, -10000, 3}, {5, 10000, 3}});
    EXPECT_EQ(RecordTrans(*edit, *refused, false), -1);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));

    auto next = buffer(3, {{1, -2500, 3}, {5, 2500, 3}});
    const int32_t master = RecordTrans(*edit, *next, false);
    ASSERT_GT(master, 0);
    EXPECT_EQ(storedLines(uint32_t(master)), 2);
    // The refused check moved 10000 on the same account over the same connection. Had its changes
    // stayed pending, this save would have carried them along and the balance would be 12500.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(2500));
    EXPECT_EQ(accntBal(5), Money(2500));
}

// A recording inside a caller's store transaction leaves the next transaction's date and the last cash-sale
// number only once that transaction commits: a commit the file refuses leaves both as they were.
TEST_F(RecordTransTest, WhatTheNextTransactionTakesFollowsOnlyACommit) {
    // Kept for comparison: the sale is dated 3 May 2024, so a date taken over too early would
    // show.
    const DateType before = TransServices().newTransDate();
    PrefGetPref()->setLastCashSaleDocNo(QStringLiteral("6"));
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    const DateType date(3, 5, 124);
    auto sale = buffer(5, {{1, 2500, 3}, {5, -2500, 3}}, date);
    sale->newT->targs[0].document = QStringLiteral("7");
    // With the caller's transaction open, the recording does not commit by itself. The trigger's
    // refusal therefore surfaces at TransEndStoreTransaction, after RecordTrans has already
    // returned a number.
    store::BeginTransaction(*edit);
    EXPECT_GT(RecordTrans(*edit, *sale, false), 0) << "recorded inside the caller's transaction";
    EXPECT_EQ(PrefGetPref()->lastCashSaleDocNo(), QStringLiteral("6")) << "nothing before the commit";
    EXPECT_FALSE(TransEndStoreTransaction(*edit, true));
    EXPECT_EQ(PrefGetPref()->lastCashSaleDocNo(), QStringLiteral("6"));
    EXPECT_EQ(TransServices().newTransDate(), before);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));

    auto again = buffer(5, {{1, 2500, 3}, {5, -2500, 3}}, date);
    again->newT->targs[0].document = QStringLiteral("7");
    // The same sale again without the trigger: once the caller's commit succeeds, both the
    // cash-sale number and the date move on.
    store::BeginTransaction(*edit);
    EXPECT_GT(RecordTrans(*edit, *again, false), 0);
    EXPECT_TRUE(TransEndStoreTransaction(*edit, true));
    EXPECT_EQ(PrefGetPref()->lastCashSaleDocNo(), QStringLiteral("7"));
    EXPECT_EQ(TransServices().newTransDate(), date);
}

// The same recordings on two copies of one file: on one the connection reads its accounts and names afresh
// for each recording, on the other it makes them from the entries it kept after its last commit. The files
// end equal row for row, and the kept entries saved store reads.
TEST_F(RecordTransTest, RecordingsFromKeptEntriesStoreWhatFreshReadsStore) {
    // The clock stands still for both runs, so that a time written into a row cannot make the two
    // files differ.
    AppServices::setClock([] { return QDateTime(QDate(2024, 4, 10), QTime(9, 30), QTimeZone::utc()); });
    // reopenOn changes path, so the first file's name is kept. The recordings go into the copies,
    // which is why the second copy starts from the same rows as the first.
    const QString original = path;
    const QString copies[] = {dir.filePath(QStringLiteral("Fresh.tf2012")),
                              dir.filePath(QStringLiteral("Kept.tf2012"))};
    qint64 reads[2] = {0, 0};
    const uint32_t transNum = PrefGetPref()->transNum();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "fresh" : "kept");
        ASSERT_TRUE(QFile::copy(original, copies[run]));
        reopenOn(copies[run]);
        // The first run moves the transaction number on. It is set back for each run so that both
        // give out the same numbers.
        PrefGetPref()->setTransNum(transNum);
        const qint64 readsBefore = doc->store()->fetchCount();
        const auto recorded = [&](TEditType& e) {
            const int32_t master = RecordTrans(*edit, e, false);
            // Dropping the copies after each recording makes the next one read its accounts and
            // names from the file. The second run leaves them in place, and that is the only
            // difference between the two.
            if (run == 0) {
                TransDropListCopies(*edit);
            }
            return master;
        };
        auto check = buffer(3, {{1, -10000, 3}, {5, 10000, 3}});
        check->newT->targs[0].document = QStringLiteral("1001");
        const int32_t checkNum = recorded(*check);
        auto inv = buffer(4, {{2, 10000, 1}, {3, -4000, 1, 1}, {3, -6000, 1, 1}});
        const int32_t invoiceNum = recorded(*inv);
        // A zero invoice moves no balance; the next one opens the second customer's first open date.
        auto zero = buffer(4, {{2, 0, 2}, {3, 0, 2, 1}});
        recorded(*zero);
        auto second = buffer(4, {{10, 2500, 2}, {3, -2500, 2, 1}}, DateType(2, 4, 124));
        recorded(*second);
        auto pay = buffer(7, {{8, 6000, 1}, {2, -6000, 1}});
        const int32_t paymentNum = recorded(*pay);
        ASSERT_GT(checkNum, 0);
        ASSERT_GT(invoiceNum, 0);
        ASSERT_GT(paymentNum, 0);
        TransType invoice;
        TransType payment;
        ASSERT_TRUE(applied(invoiceNum, paymentNum, 6000, invoice, payment));
        // Linking is not a recording and does not pass through recorded, so the fresh run has to
        // drop the copies here itself.
        if (run == 0) {
            TransDropListCopies(*edit);
        }
        // The check edited: its old lines' effects go out, the new ones come in.
        auto edited = opened(uint32_t(checkNum));
        edited->newT->targs[0].amount = Money(-12500);
        edited->newT->targs[1].amount = Money(12500);
        // The edit also changes the account: 10000 has to leave account 5 and 12500 has to arrive
        // at account 9, so more entries than those of the new lines are touched.
        edited->newT->targs[1].accnt = 9;
        ASSERT_EQ(recorded(*edited), checkNum);
        // Taken after the reopen and before the files are compared, so it counts the reads of the
        // recordings, the link and the opening of the check.
        reads[run] = doc->store()->fetchCount() - readsBefore;
    }
    AppServices::setClock({});
    ExpectSameRows(FileRows(copies[0]), FileRows(copies[1]));
    // Equal rows alone would also come out if the kept entries were ignored; the lower count shows
    // that they were used.
    EXPECT_LT(reads[1], reads[0]);
}

// Between two recordings the account and the name they move are changed elsewhere: by another connection
// of the program, by another process writing the file, by a statement on the file's own connection, and on
// the recording's connection itself. The next recording moves each balance from where it now stands.
TEST_F(RecordTransTest, AnEntryChangedBetweenRecordingsIsMovedFromWhereItNowStands) {
    const auto setBalances = [&](store::TFCoreDataAccess& c) {
        // Writes the two balances straight into their rows and commits, without a recording. The
        // values are fixed, so each case starts from the same balances whatever the cases before
        // it added.
        store::Context& ctx = *c.managedObjectContext();
        store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 2, ctx)
            ->setValue(u"endingBal", RecordEntity::DecimalValue(Money(12345)));
        store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), 1, ctx)
            ->setValue(u"endingBal", RecordEntity::DecimalValue(Money(67890)));
        ASSERT_FALSE(store::CommitPendingChanges(c).isSet());
    };
    // The same balances as setBalances writes, in the file's own form: Money(12345) is stored as
    // 123.45.
    const char* const sql = "UPDATE ZACCOUNTS SET ZENDINGBAL = '123.45' WHERE ZRECNUM = 2; "
                            "UPDATE ZNAMES SET ZENDINGBAL = '678.90' WHERE ZRECNUM = 1;";
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another connection", [&] { setBalances(*store::TFCoreDataAccessHelper::newEditConnection()); }},
        {"another process",
         [&] {
             // A separate SQLite handle on the file knows nothing of the program's connections, so
             // none of them is told of the change.
             sqlite3* db = nullptr;
             ASSERT_EQ(
                 sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
             sqlite3_close(db);
         }},
        {"the file's own connection",
         [&] {
             store::Error error;
             ASSERT_TRUE(doc->store()->exec(sql, &error)) << error.description().toStdString();
         }},
        {"the recording's connection", [&] { setBalances(*edit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This recording leaves account 2 and name 1 among the kept entries. Without it the next
        // one would read them from the file anyway, and the case would prove nothing.
        auto before = buffer(4, {{2, 1000, 1}, {3, -1000, 1, 1}});
        ASSERT_GT(RecordTrans(*edit, *before, false), 0);
        c.change();
        auto after = buffer(4, {{2, 1000, 1}, {3, -1000, 1, 1}});
        ASSERT_GT(RecordTrans(*edit, *after, false), 0);
        // 12345 + 1000 = 13345, and 67890 + 1000 = 68890 for the name. A recording that worked
        // from its kept entry would add the 1000 to the balance it remembered and overwrite the
        // change.
        EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), Money(13345));
        EXPECT_EQ(storedBalance(QStringLiteral("names"), 1), Money(68890));
    }
}

// A recording inside a store transaction its caller commits keeps its copies past that commit; the kept
// entries it did not copy are looked at again before they serve the next recording.
TEST_F(RecordTransTest, KeptEntriesAreLookedAtAgainAfterACommitTheCopiesOutlived) {
    // Brings account 2 and name 1 into the kept entries with a balance of 1000.
    auto invoice = buffer(4, {{2, 1000, 1}, {3, -1000, 1, 1}});
    ASSERT_GT(RecordTrans(*edit, *invoice, false), 0);
    store::BeginTransaction(*edit);
    // The check touches accounts 1 and 5 and name 3, not account 2, so the kept entry for account
    // 2 is one that this recording does not copy.
    auto check = buffer(3, {{1, -500, 3}, {5, 500, 3}});
    ASSERT_GT(RecordTrans(*edit, *check, false), 0);
    // Ended through the store's own EndTransaction, where the tests above use
    // TransEndStoreTransaction; this is how the copies come to outlive the commit.
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Changed after that commit and from outside the program, so account 2's kept entry is now out
    // of date.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE ZACCOUNTS SET ZENDINGBAL = '123.45' WHERE ZRECNUM = 2;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto next = buffer(4, {{2, 1000, 1}, {3, -1000, 1, 1}});
    ASSERT_GT(RecordTrans(*edit, *next, false), 0);
    // 12345 + 1000 = 13345; the outdated entry would have given 1000 + 1000 = 2000.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), Money(13345));
}

} // namespace
