// Receiving purchase orders on a company file: the tied item lines a bill gets from the chosen orders, the
// Receive All switch, removing an order's lines by their tie, the vendor changing, and the receipt links
// recording writes (read back by sqlite3).

#include "../support/BridgeDocument.h"
#include "AdminUser.h"
#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "objects/StoreSaveBridge.h"
#include "purchases/PurchEditState.h"
#include "purchases/PurchPoReceive.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"
#include "users/UsersMgr.h"

#include <QProcess>

using namespace txntest;

// Both sides go through QString to std::string so a failed check prints readable text, and being a
// macro it reports the caller's line. It ends without a semicolon, so a message can still be
// streamed onto it with <<.
#define EXPECT_QSTR(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

namespace {

// Account on the source line of the bills built here; the orders use 5 there and 7 on their item
// lines.
constexpr int16_t kPayable = 4;
constexpr int16_t kVendor = 3;
constexpr int16_t kService = 1;

// The sign is passed apart from the magnitude, which is unsigned: qty(-3) becomes kBalNegative
// with 3, and qty(0) is a positive zero.
BalType qty(int units) {
    return QntyCreate(units < 0 ? kBalNegative : kBalPositive, uint32_t(units < 0 ? -units : units), 0,
                      false);
}

// Narrows the recording services to what receiving asks about: which name is a vendor and which
// items can be received. Everything else is inherited.
class VendorServices : public RecordingServices {
public:
    // The optional is filled for any name, so a name that is no vendor is answered with type 0 and
    // not as unknown.
    std::optional<int16_t> nameType(int16_t name) const override {
        return name == kVendor ? std::optional<int16_t>(1) : std::optional<int16_t>(0);
    }
    bool itemIsReceivable(int16_t item) const override { return item == 1 || item == 2; }
};

// Runs the receiving code against a real company file. A test records orders with order(), picks
// them with select(), which feeds PurchPoFillItemOrder through the selection hook, records the
// bill, and then checks the lines in memory or the rows on disk.
class PurchPoReceiveTest : public RecordingTest {
protected:
    // The base runs first because the lines below take over data from its `rec`. The presenter
    // must exist before the scope, which is handed its raw pointer.
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // `vendors` replaces `rec` as the installed services, so it needs the same special
        // accounts and addresses for recording to work as in the base fixture.
        vendors.specialAccounts = rec.specialAccounts;
        vendors.addresses = rec.addresses;
        vendors.itemTypes = {{1, 0}, {2, 1}, {3, 8}};
        SetTransServices(&vendors);
        admin = std::make_unique<AdminUser>();
        InstallPurchPoServices();
        // Takes the place of asking the user: the chosen orders become whatever `answer` holds at
        // the time of the call, and true means the choice was accepted. The other two arguments
        // stay as they came.
        PurchPoSelectHook() = [this](int16_t&, TFSet& orders, bool&) {
            orders = answer;
            return true;
        };
    }
    void TearDown() override {
        // The hooks live outside the fixture and this one captures `this`, so they are cleared
        // before the fixture goes away. `rec` is put back before the base tears down, and the
        // presenter's scope ends while the presenter still exists.
        PurchPoSelectHook() = nullptr;
        SalesHooks().enteredAgainstOrder = nullptr;
        SalesHooks().resetReceiptLine = nullptr;
        SetTransServices(&rec);
        admin.reset();
        scope.reset();
        RecordingTest::TearDown();
    }
    struct PoLine {
        int quantity; // 0: none
        int64_t priceCents;
    };
    // A purchase order of the vendor with the lines (all of the service item), numbered `number`.
    uint32_t order(const std::vector<PoLine>& lines, const QString& number) {
        // The source line comes first, so lines[i] ends up at targs[i + 1]. A line's amount is its
        // price times its quantity, with no quantity counted as one: {10, 500} gives 5000 cents
        // and {0, 1200} gives 1200.
        std::vector<LineSpec> specs{{5, 0, kVendor}};
        for (const PoLine& l : lines) {
            specs.push_back({7, l.priceCents * std::max(l.quantity, 1), kVendor, kService});
        }
        auto e = buffer(17, specs);
        TransType& t = *e->newT;
        // The source carries the negated sum so that the transaction balances: lines of 5000 and
        // 1200 cents give a source of -6200.
        BalType total = DollarType(0, 0, true);
        for (size_t i = 0; i < lines.size(); ++i) {
            Target& l = t.targs[i + 1];
            if (lines[i].quantity != 0) {
                l.quantity = qty(lines[i].quantity);
            }
            l.unitPrice = Money(lines[i].priceCents);
            total = total + l.amount;
        }
        t.targs[0].amount = -total;
        t.targs[0].document = number;
        t.sourceDoc = number;
        // The two counts tell item lines from expense lines; ties() finds the item lines through
        // numItemTargs, so it must match the lines built above.
        t.numItemTargs = uint16_t(lines.size());
        t.numAccntTargs = 0;
        const int32_t master = RecordTrans(*edit, *e, false);
        // A positive result is the record number of the stored order. EXPECT is used since ASSERT
        // cannot return from a function that has a result.
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // A new bill of the vendor with no lines, or one blank item line.
    std::unique_ptr<TEditType> newBill(bool blankItemLine = false) {
        // The count set below has to agree with the lines asked for here: one blank item line or
        // none.
        auto e = buffer(9, blankItemLine ? std::vector<LineSpec>{{kPayable, 0, kVendor}, {0, 0, 0}}
                                         : std::vector<LineSpec>{{kPayable, 0, kVendor}});
        e->newT->numItemTargs = blankItemLine ? 1 : 0;
        e->newT->numAccntTargs = 0;
        return e;
    }
    bool select(TEditType& bill, TFSet chosen) {
        // The set is the complete choice, not an addition: an order picked earlier and missing now
        // is deselected. `orders` carries the choice from one call to the next, so a test that
        // starts another bill clears it first.
        answer = std::move(chosen);
        return PurchPoFillItemOrder(*edit, bill, orders);
    }
    // Records the bill with its source at minus the lines.
    uint32_t record(TEditType& bill) {
        TransType& t = *bill.newT;
        BalType total = DollarType(0, 0, true);
        for (int16_t i = 1; i <= t.lastTarg; ++i) {
            total = total + t.targs[size_t(i)].amount;
        }
        t.targs[0].amount = -total;
        const int32_t master = RecordTrans(*edit, bill, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    QString sqlite(const QString& query) {
        QProcess p;
        // A separate process opens the file, so a check sees what was really written and not what
        // this program holds in memory. Columns come back separated by | and rows by a newline;
        // trimming takes off the last newline.
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    std::vector<uint32_t> ties(const TransType& t) {
        std::vector<uint32_t> out;
        // Item lines are the last numItemTargs lines of the transaction: with lastTarg 4 and three
        // item lines the loop covers 2 to 4. A line without a tie contributes 0, so the result
        // also shows where untied lines stand.
        for (int16_t i = t.lastTarg - t.numItemTargs + 1; i <= t.lastTarg; ++i) {
            out.push_back(PurchPoTiedLine(t.targs[size_t(i)]));
        }
        return out;
    }
    uint32_t lineOf(uint32_t master, int index) {
        TransType t;
        // Reads the stored order afresh on each call, so the answer also holds for lines added
        // after the order was first recorded. The index counts like targs, 1 being the first line
        // below the source.
        EXPECT_EQ(ReadTrans(*edit, master, t, false), 1);
        return own(t, index);
    }

    std::unique_ptr<AdminUser> admin;
    VendorServices vendors;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    // Declared after `alerts` so that it is destroyed first and never outlives the presenter it
    // points to.
    std::unique_ptr<ScopedAlertPresenter> scope;
    TFSet answer;
    TFSet orders;
};

TEST_F(PurchPoReceiveTest, WhatOthersReceivedIsLeftOutAndRecordingLinksAndLowersTheOpenQuantity) {
    const uint32_t po = order({{10, 500}, {0, 1200}}, QStringLiteral("PO-1"));
    auto first = newBill();
    ASSERT_TRUE(select(*first, {po}));
    TransType& f = *first->newT;
    ASSERT_EQ(f.numItemTargs, 2);
    // Four of the ten at 5.00 make 20.00. The second line keeps what the order gave it, so it
    // counts as received whole.
    f.targs[1].quantity = qty(4);
    f.targs[1].amount = Money(2000);
    record(*first);
    // Two received lines, two links. The condition on the two ends keeps a link from being counted
    // once from each side.
    EXPECT_QSTR(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 15 AND ZMONE < ZMTWO;")),
                QStringLiteral("2"));
    EXPECT_QSTR(
        sqlite(QStringLiteral("SELECT printf('%g', t.ZOPENQTY), t.ZRECEIVED FROM ZTARGS t JOIN ZMASTERS m "
                              "ON m.Z_PK = t.ZMASTERMO WHERE m.ZRECNUM = %1 AND t.ZISSOURCE = 0 "
                              "ORDER BY t.Z_PK;")
                   .arg(po)),
        QStringLiteral("6|0\n0|1"))
        << "4 of 10 received; the line without quantity (one) received in full";
    // Drops what the connection and the transaction list still hold, so the second bill is filled
    // from stored data. `orders` is emptied because that bill starts with nothing chosen.
    edit->reset();
    TransDropListCopies(*edit);
    orders.clear();
    auto second = newBill();
    ASSERT_TRUE(select(*second, {po}));
    TransType& s = *second->newT;
    ASSERT_EQ(s.numItemTargs, 1) << "only the open line";
    // Ten ordered less four received leaves six, and six at 5.00 make 30.00.
    EXPECT_EQ(s.targs[1].quantity, qty(6));
    EXPECT_EQ(s.targs[1].amount, Money(3000));
    EXPECT_TRUE(PurchPoReceiveAllState(s));
    EXPECT_TRUE(PurchPoAgainstOrder(s));
    // Switching off empties the tied line but keeps it on the bill, and the title of the switch
    // changes with the quantities.
    PurchPoReceiveAll(s, false);
    EXPECT_EQ(s.targs[1].quantity, qty(0));
    EXPECT_TRUE(IsZero(s.targs[1].amount));
    EXPECT_EQ(PurchPoReceiveAllTitle(s), GetIndNSString(3300, 6));
}

// A stored bill read again finds its ties from its receipt links: what the order asks, what the other bill
// received, the order's number, and the order Show PO opens; recording it again with another quantity
// moves the one link and the open quantity instead of adding a link.
TEST_F(PurchPoReceiveTest, AStoredBillReadsItsTiesBackAndReRecordingKeepsOneLink) {
    const uint32_t po = order({{10, 500}}, QStringLiteral("PO-7"));
    auto first = newBill();
    ASSERT_TRUE(select(*first, {po}));
    first->newT->targs[1].quantity = qty(4);
    first->newT->targs[1].amount = Money(2000);
    record(*first);
    edit->reset();
    TransDropListCopies(*edit);
    orders.clear();
    auto second = newBill();
    ASSERT_TRUE(select(*second, {po}));
    // Recorded as filled, with the six that the first bill left open.
    const uint32_t bill = record(*second);
    edit->reset();
    TransDropListCopies(*edit);

    // The `this->` is needed because the new local has the same name as the fixture's function and
    // hides it.
    auto opened = this->opened(bill);
    TransType& t = *opened->newT;
    ASSERT_EQ(t.numItemTargs, 1);
    EXPECT_EQ(ties(t), std::vector<uint32_t>{0}) << "nothing tied before the links are read";
    // This call reads the links: it returns the orders found and sets the ties on the lines, which
    // is why the checks before and after it differ.
    EXPECT_EQ(PurchPoGetPoInfo(*edit, t), TFSet{po});
    EXPECT_EQ(ties(t), std::vector<uint32_t>{lineOf(po, 1)});
    EXPECT_QSTR(PurchPoTiedDoc(t.targs[1]), QStringLiteral("PO-7"));
    EXPECT_TRUE(PurchPoAgainstOrder(t));
    EXPECT_TRUE(PurchPoReceiveAllState(t)) << "6 of 10 with 4 received by the other bill";
    EXPECT_EQ(PurchPoOrderToShow(t, 0), po);
    EXPECT_EQ(PurchPoOrderToShow(t, -1), po) << "no row: the first tied line";

    // Five at 5.00 make 25.00; the source is set by hand to keep the balance because RecordTrans
    // is called directly here.
    t.targs[1].quantity = qty(5);
    t.targs[1].amount = Money(2500);
    t.targs[0].amount = Money(-2500);
    ASSERT_GT(RecordTrans(*edit, *opened, false), 0);
    // One link for each of the two bills on the same order line, as before the second recording.
    EXPECT_QSTR(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 15 AND ZMONE < ZMTWO;")),
                QStringLiteral("2"));
    // Ten ordered less four and five received leaves one open, so the line is not marked received.
    EXPECT_QSTR(
        sqlite(QStringLiteral("SELECT printf('%g', t.ZOPENQTY), t.ZRECEIVED FROM ZTARGS t JOIN ZMASTERS "
                              "m ON m.Z_PK = t.ZMASTERMO WHERE m.ZRECNUM = %1 AND t.ZISSOURCE = 0;")
                   .arg(po)),
        QStringLiteral("1|0"));

    // A line without a tie has no order to show.
    auto plain = newBill(true);
    // Emptied so that the check two lines on can only be met by an alert from this call.
    alerts->shown.clear();
    EXPECT_EQ(PurchPoOrderToShow(*plain->newT, 0), 0u);
    ASSERT_FALSE(alerts->shown.isEmpty());
}

TEST_F(PurchPoReceiveTest, VoidingTheBillReopensTheOrderLines) {
    const uint32_t po = order({{10, 500}}, QStringLiteral("PO-1"));
    auto first = newBill();
    ASSERT_TRUE(select(*first, {po}));
    const uint32_t bill = record(*first);
    edit->reset();
    TransDropListCopies(*edit);
    auto opened = this->opened(bill);
    ASSERT_TRUE(TEditVoidTrans(nullptr, *opened));
    ASSERT_TRUE(IsZero(opened->newT->targs[1].amount)) << "voided";
    // Voiding changes only the edited copy; recording it is what removes the links and reopens the
    // order line.
    ASSERT_GT(RecordTrans(*edit, *opened, false), 0);
    // An open quantity of 0 reads two ways: beside received 1 nothing is left to come, beside
    // received 0 nothing has come yet. IFNULL makes a missing value show as empty text.
    EXPECT_QSTR(
        sqlite(QStringLiteral("SELECT IFNULL(printf('%g', t.ZOPENQTY), ''), t.ZRECEIVED FROM ZTARGS t "
                              "JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO WHERE m.ZRECNUM = %1 AND "
                              "t.ZISSOURCE = 0;")
                   .arg(po)),
        QStringLiteral("0|0"))
        << "not received: the whole quantity is open again";
    // Counted without the condition on the two ends, so nothing of the link may remain from either
    // side.
    EXPECT_QSTR(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 15;")), QStringLiteral("0"));
    edit->reset();
    TransDropListCopies(*edit);
    orders.clear();
    auto again = newBill();
    ASSERT_TRUE(select(*again, {po}));
    EXPECT_EQ(again->newT->targs[1].quantity, qty(10));
}

TEST_F(PurchPoReceiveTest, DeselectingAnOrderRemovesExactlyItsLinesEvenWithTheSameNumber) {
    // Both orders carry the number 77, so removing lines by number would also hit the order that
    // stays; only the tie tells them apart.
    const uint32_t a = order({{2, 100}}, QStringLiteral("77"));
    const uint32_t b = order({{3, 100}, {1, 100}}, QStringLiteral("77"));
    auto bill = newBill();
    ASSERT_TRUE(select(*bill, {a, b}));
    ASSERT_EQ(bill->newT->numItemTargs, 3);
    // `orders` still holds both from the first call, so choosing only b deselects a.
    ASSERT_TRUE(select(*bill, {b}));
    EXPECT_EQ(ties(*bill->newT), (std::vector<uint32_t>{lineOf(b, 1), lineOf(b, 2)}));
}

// Where tied lines go: the first one ahead of the one blank line, the next below the line of the order
// line listed before it (ahead of a typed line), else after the last typed line; a line inserted without its
// order carries the number the previous insertion kept.
TEST_F(PurchPoReceiveTest, LinesGoBelowTheLinesListedBeforeThemAndTheBlankLineFollows) {
    const uint32_t a = order({{1, 100}, {1, 200}}, QStringLiteral("A"));
    const uint32_t b = order({{1, 300}}, QStringLiteral("B"));
    auto bill = newBill(true);
    ASSERT_TRUE(select(*bill, {a}));
    TransType& t = *bill->newT;
    EXPECT_EQ(ties(t), (std::vector<uint32_t>{lineOf(a, 1), lineOf(a, 2), 0})) << "the blank line last";
    EXPECT_EQ(t.targs[1].name, 0) << "the vendor is no customer or job of the received line";
    EXPECT_EQ(t.targs[2].name, 0);
    // Turns the blank line into a typed one, so the next order meets a line with content and no
    // blank line.
    t.targs[3].item = kService;
    t.targs[3].amount = Money(900);
    ASSERT_TRUE(select(*bill, {a, b}));
    EXPECT_EQ(ties(t), (std::vector<uint32_t>{lineOf(a, 1), lineOf(a, 2), lineOf(b, 1), 0}))
        << "b's line below a's lines";
    // Adds a new blank line at the end. The total, the item count and the line itself are set
    // together, as the item lines are found by count.
    t.SetTotTargets(int16_t(t.lastTarg + 1));
    ++t.numItemTargs;
    t.targs[size_t(t.lastTarg)] = Target();
    EXPECT_EQ(PurchPoInsertIndex(t, {}), t.lastTarg) << "after the typed line, ahead of the blank";

    // No document number is passed with this line, yet it shows B, the number of the order
    // inserted last.
    Target loose;
    loose.quantity = qty(1);
    loose.unitPrice = Money(100);
    const int16_t at = PurchPoInsertTied(t, 1, loose, 999, 0, QString());
    ASSERT_EQ(at, 1);
    EXPECT_QSTR(PurchPoTiedDoc(t.targs[1]), QStringLiteral("B"));
}

// The chosen orders stay live: an order line repriced elsewhere reprices its tied line (the quantity
// stays), a line added to the first order lands below that order's lines, and a line closed elsewhere
// lets its tie go when nothing of it was recorded here.
TEST_F(PurchPoReceiveTest, ChangesToTheChosenOrdersReachTheTiedLines) {
    const uint32_t a = order({{2, 100}}, QStringLiteral("A"));
    const uint32_t b = order({{3, 300}}, QStringLiteral("B"));
    // The bill's window reads on the document's connection; the orders change through another one.
    testsupport::BridgeDocument document(*doc);
    objects::StoreSaveBridge bridge(document);
    bridge.observeCoreDataContextNotifications();
    TxListInit();
    ASSERT_TRUE(TxListInitMod());
    // A destructor does the cleanup so that it also runs when an ASSERT leaves the test early. It
    // is declared after the bridge and so runs before the bridge and document are gone.
    struct Upkeep {
        ~Upkeep() {
            TxListTermMod();
            TxListFini();
            RunLoop::drainDeferred();
        }
    } upkeep;
    auto bill = newBill();
    int heard = 0;
    PurchState(*bill).receivedLinesChanged = [&heard] { ++heard; };
    answer = {a, b};
    // Called directly because select() would pass the editing connection, and here the bill has to
    // read on the document's own.
    ASSERT_TRUE(PurchPoFillItemOrder(doc->connection(), *bill, orders));
    ASSERT_NE(PurchPoSideList(*bill), nullptr);
    TransType& t = *bill->newT;

    auto po = opened(a);
    // Two at 1.50 make 3.00, and the source follows so the order still balances when recorded.
    po->newT->targs[1].unitPrice = Money(150);
    po->newT->targs[1].amount = Money(300);
    po->newT->targs[0].amount = Money(-300);
    ASSERT_GT(RecordTrans(*edit, *po, false), 0);
    EXPECT_EQ(t.targs[1].quantity, qty(2));
    EXPECT_EQ(t.targs[1].amount, Money(300));
    EXPECT_GT(heard, 0);

    po = opened(a);
    TransType& p = *po->newT;
    // The reference to the new line is taken only after the lines have grown. Four at 0.50 make
    // 2.00, which with the 3.00 above gives the source of -5.00.
    ASSERT_TRUE(p.SetTotTargets(int16_t(p.lastTarg + 1)));
    Target& added = p.targs[size_t(p.lastTarg)];
    added = Target();
    added.accnt = 7;
    added.name = kVendor;
    added.item = kService;
    added.quantity = qty(4);
    added.unitPrice = Money(50);
    added.amount = Money(200);
    ++p.numItemTargs;
    p.targs[0].amount = Money(-500);
    ASSERT_GT(RecordTrans(*edit, *po, false), 0);
    // The added line lands between a's first line and b's line, not at the end.
    EXPECT_EQ(ties(t), (std::vector<uint32_t>{lineOf(a, 1), lineOf(a, 2), lineOf(b, 1)}));
    EXPECT_EQ(t.targs[2].quantity, qty(4));

    po = opened(b);
    // The line stays on the bill with its tie cleared: three entries remain, the last of them 0.
    po->newT->targs[1].manuallyClosed = true;
    po->newT->targs[1].received = true;
    ASSERT_GT(RecordTrans(*edit, *po, false), 0);
    EXPECT_EQ(ties(t), (std::vector<uint32_t>{lineOf(a, 1), lineOf(a, 2), 0}));
}

TEST_F(PurchPoReceiveTest, ANewVendorDropsEveryTieAndUntiedLinesAreZeroedByReceiveAll) {
    const uint32_t a = order({{2, 100}}, QStringLiteral("A"));
    auto bill = newBill(true);
    TransType& t = *bill->newT;
    t.targs[1].item = kService;
    t.targs[1].quantity = qty(5);
    t.targs[1].amount = Money(500);
    ASSERT_TRUE(select(*bill, {a}));
    // No order asks for the typed line, so its five for 5.00 drop to zero.
    PurchPoReceiveAll(t, true);
    EXPECT_EQ(t.targs[2].quantity, qty(0)) << "the typed line";
    EXPECT_TRUE(IsZero(t.targs[2].amount));
    PurchPoResetReceipt(t);
    // A single 0 is left, so the tied line was removed; had it only lost its tie there would be
    // two.
    EXPECT_EQ(ties(t), (std::vector<uint32_t>{0}));
    EXPECT_FALSE(PurchPoAgainstOrder(t));
}

TEST_F(PurchPoReceiveTest, OnlyAVendorReceivesAndARenumberedOrderRelabelsItsLines) {
    const uint32_t a = order({{2, 100}}, QStringLiteral("A"));
    auto bill = newBill();
    bill->newT->targs[0].name = 1; // a customer
    EXPECT_FALSE(select(*bill, {a}));
    // The text may arrive as the message or as the informative text, so whichever is filled is
    // compared.
    const AlertRequest& said = alerts->shown.last();
    EXPECT_EQ(said.informativeText.isEmpty() ? said.message : said.informativeText,
              GetIndNSString(2000, 385));
    bill->newT->targs[0].name = kVendor;
    ASSERT_TRUE(select(*bill, {a}));
    EXPECT_EQ(PurchPoTiedDoc(bill->newT->targs[1]), QStringLiteral("A"));
    // Written straight into the file, so nothing in the program hears of it; the held copies are
    // dropped and the notice is given by hand below.
    sqlite(QStringLiteral("UPDATE ZMASTERS SET ZSOURCEDOC = 'A-2' WHERE ZRECNUM = %1;").arg(a));
    edit->reset();
    TransDropListCopies(*edit);
    PurchPoNotifyTransChanged(*edit, *bill->newT, a);
    EXPECT_EQ(PurchPoTiedDoc(bill->newT->targs[1]), QStringLiteral("A-2"));
}

} // namespace
