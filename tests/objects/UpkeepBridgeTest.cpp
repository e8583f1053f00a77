// Open transaction lists kept current by the saves of another connection, through the store-save bridge,
// on a company file: a bank register hears checks recorded, re-dated and removed, and a cash-basis list
// shows an invoice by its payments. A recorded transaction's header is stored in step with its source line.

#include "../support/BridgeDocument.h"
#include "../transactions/RecordingFixture.h"

#include "app/document/OpenRepairs.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "store/Context.h"
#include "store/StoreValues.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListUpkeep.h"

using namespace objects;
using namespace txntest;

namespace {

using testsupport::BridgeDocument;

// One call of a list's callback. The record number is the line's, not the transaction's, and the
// number and both indexes are 0 when the call carries no update.
struct Heard {
    int16_t message;
    int32_t recNum;
    int32_t oldIndex;
    int32_t newIndex;
    bool operator==(const Heard&) const = default;
};

// Lists are opened on the document's own connection while transactions are recorded through edit,
// so what a list hears has come across the bridge.
class UpkeepBridgeTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // Pairs of account number and type code. Checks below use accounts 1 and 5, the invoice 2
        // and 3, its payments 8 and 2.
        rec.accountTypes = {{1, 0}, {2, 1},  {3, 10}, {4, 5},  {5, 13},
                            {6, 2}, {7, 12}, {8, 2},  {9, 11}, {10, 1}};
        // Built in order of dependence: the document wraps doc, the bridge refers to the document,
        // and the bridge observes before any list is opened.
        document = std::make_unique<BridgeDocument>(*doc);
        bridge = std::make_unique<StoreSaveBridge>(*document);
        bridge->observeCoreDataContextNotifications();
        TxListInit();
        ASSERT_TRUE(TxListInitMod());
    }
    // Undoes SetUp from the end: the lists go before the list module they belong to, then the
    // bridge. Work still deferred is run while the base fixture's document exists.
    void TearDown() override {
        lists.clear();
        TxListTermMod();
        TxListFini();
        bridge.reset();
        RunLoop::drainDeferred();
        RecordingTest::TearDown();
    }
    // Opens a list that stays owned by the fixture. The vector holds pointers, so the returned
    // reference remains good when further lists are opened.
    TxList& open(const TCritType& crit, TxListProc filter = {},
                 TxListFilterKind kind = TxListFilterKind::Plain, uint32_t options = 0) {
        lists.push_back(CreateTxList(
            doc->connection(), crit,
            [this](TxList&, int16_t message, TxUpdate* n, int32_t) {
                // Each call adds one entry to all three vectors, with default values where there
                // is no update or no new line.
                heard.push_back({message, n ? n->targRecNum : 0, n ? n->oldIndex : 0, n ? n->newIndex : 0});
                portions.push_back(n && n->newTarg ? n->newTarg->amount : BalType());
                dates.push_back(n && n->newTarg ? n->newTarg->date : DateType());
                return 1;
            },
            std::move(filter), {}, nullptr, 32, options, nullptr, {}, kind));
        EXPECT_TRUE(lists.back());
        // Forgets messages sent while the list was being built, so tests count just what later
        // saves cause.
        heard.clear();
        portions.clear();
        dates.clear();
        return *lists.back();
    }
    // Takes the amount from account 1 and puts it on account 5, so the two lines sum to zero:
    // check(5, 1000) books -1000 and 1000. Returns the transaction's record number, above zero on
    // success.
    int32_t check(int day, int64_t cents) {
        auto e = buffer(3, {{1, -cents, 3}, {5, cents, 3}}, DateType(day, 4, 124));
        return RecordTrans(*edit, *e, false);
    }
    // Reads the line record number from the first four bytes of each item. memcpy does this
    // without assuming that the bytes are aligned for an integer.
    std::vector<uint32_t> order(const TxList& list) const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            uint32_t r;
            std::memcpy(&r, list.itemBytes(i), 4);
            out.push_back(r);
        }
        return out;
    }

    std::unique_ptr<BridgeDocument> document;
    std::unique_ptr<StoreSaveBridge> bridge;
    std::vector<std::unique_ptr<TxList>> lists;
    std::vector<Heard> heard;
    std::vector<BalType> portions;
    std::vector<DateType> dates;
};

// Checks of the 5th and 10th fill places 0 and 1. One of the 7th must enter at 1, move to 2 when
// re-dated to the 20th, and then vanish.
TEST_F(UpkeepBridgeTest, ARegisterFollowsChecksRecordedRedatedAndRemovedElsewhere) {
    const int32_t a = check(5, 1000);
    const int32_t b = check(10, 2000);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    TCritType crit;
    crit.accntCrit.crit = 1;
    crit.sortBy = 10;
    crit.registerMode = true;
    TxList& reg = open(crit);
    ASSERT_EQ(reg.count, 2u);
    // RecordTrans returns the transaction's number, but the list works with line numbers, so the
    // line is looked up by its place.
    const uint32_t lineB = order(reg)[1];

    // A new check between the two.
    const int32_t c = check(7, 3000);
    ASSERT_GT(c, 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, kTxListMsgAdd);
    EXPECT_EQ(heard[0].newIndex, 1);
    const uint32_t lineC = uint32_t(heard[0].recNum);
    EXPECT_EQ(order(reg)[1], lineC);

    // Re-dated after the last: one update with both places.
    heard.clear();
    // The local variable hides the inherited function of the same name even in its own
    // initializer, hence this->.
    auto opened = this->opened(uint32_t(c));
    opened->newT->date = DateType(20, 4, 124);
    // Every line carries its own date beside the header's, so all are changed. lastTarg is the
    // last valid index, not a count.
    for (int i = 0; i <= opened->newT->lastTarg; ++i) {
        opened->newT->targs[size_t(i)].date = DateType(20, 4, 124);
    }
    ASSERT_EQ(RecordTrans(*edit, *opened, false), c);
    // Other messages may come with the edit, but the moved line must have exactly one update, not
    // a remove followed by an add.
    const auto updates = std::count_if(heard.begin(), heard.end(), [&](const Heard& h) {
        return h.message == kTxListMsgUpdate && h.recNum == int32_t(lineC);
    });
    EXPECT_EQ(updates, 1);
    const auto it = std::find_if(heard.begin(), heard.end(),
                                 [](const Heard& h) { return h.message == kTxListMsgUpdate; });
    ASSERT_NE(it, heard.end());
    // Both places travel in one message: the line leaves 1, the check of the 10th closes up, and
    // the line lands at 2.
    EXPECT_EQ(it->oldIndex, 1);
    EXPECT_EQ(it->newIndex, 2);
    EXPECT_EQ(order(reg), (std::vector<uint32_t>{order(reg)[0], lineB, lineC}));

    // Removed.
    heard.clear();
    ASSERT_TRUE(RemoveTrans(*edit, uint32_t(c)));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().message, kTxListMsgRemove);
    EXPECT_EQ(heard.back().recNum, int32_t(lineC));
    EXPECT_EQ(reg.count, 2u);
}

// An invoice of 100.00 is paid with 60.00 on the 10th and 40.00 on the 20th. A list on the
// invoice's account 3 must then show two items, -60.00 and -40.00 with the payments' dates, in
// place of one of -100.00.
TEST_F(UpkeepBridgeTest, ACashBasisListShowsAnInvoiceByItsPayments) {
    auto inv = buffer(4, {{2, 10000, 1}, {3, -10000, 1}}, DateType(1, 4, 124));
    const int32_t invoice = RecordTrans(*edit, *inv, false);
    ASSERT_GT(invoice, 0);
    for (auto [cents, day] : {std::pair{6000, 10}, {4000, 20}}) {
        auto p = buffer(7, {{8, cents, 1}, {2, -cents, 1}}, DateType(day, 4, 124));
        const int32_t payment = RecordTrans(*edit, *p, false);
        ASSERT_GT(payment, 0);
        TransType i, t;
        // Both transactions are read again in each round, so the second link starts from the
        // invoice as the first one left it.
        ASSERT_EQ(ReadTrans(*edit, uint32_t(invoice), i, false), 1);
        ASSERT_EQ(ReadTrans(*edit, uint32_t(payment), t, false), 1);
        // Joins the two lines on account 2, the payment's second and the invoice's first, for the
        // amount of this payment.
        ASSERT_TRUE(LinkTrans2Trans(*edit, own(t, 1), own(i, 0), t, i, Money(cents), kLinkInvoiceToPayment));
    }
    TCritType crit;
    crit.accntCrit.crit = 3;
    TxList& cash = open(crit, CashBasisFilterProc, TxListFilterKind::CashBasis);
    ASSERT_EQ(cash.count, 2u);
    std::vector<std::pair<BalType, uint32_t>> seen;
    for (uint32_t n = 0; n < cash.count; ++n) {
        seen.push_back({cash.item(n).cashAmount(), cash.item(n).cashDate().Get()});
    }
    // The criteria ask for no sort order, so the items are put in date order before comparing.
    std::sort(seen.begin(), seen.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    EXPECT_EQ(seen, (std::vector<std::pair<BalType, uint32_t>>{{Money(-6000), DateType(10, 4, 124).Get()},
                                                               {Money(-4000), DateType(20, 4, 124).Get()}}));
}

} // namespace

namespace {

// The attributes a header shares with its source line, as a fresh connection reads them.
void expectHeadersInStepWithTheirLines(TFCompanyFileDoc& doc, bool newOnly) {
    store::Context fresh(doc.store());
    const auto headers = fresh.fetch(store::FetchRequest(QStringLiteral("masters")));
    ASSERT_FALSE(headers.empty());
    for (const store::ObjectPtr& header : headers) {
        const store::ObjectPtr line = header->toOne(u"firstTargMO");
        ASSERT_TRUE(line);
        SCOPED_TRACE(header->value(u"recNum").toInt());
        const QDateTime created = header->value(u"creationDate").toDateTime();
        // Rules out a missing creation date and the distant past, which header and line could
        // otherwise agree on.
        EXPECT_TRUE(created.isValid() && !store::dates::isDistantPast(created));
        for (const char16_t* key : {u"date", u"creationDate", u"toPrint", u"toEmail", u"isActive"})
            EXPECT_EQ(header->value(key).toString(), line->value(key).toString())
                << QString::fromUtf16(key).toStdString();
        // Two unset relations also count as equal.
        EXPECT_EQ(header->toOne(u"lastEditByMO"), line->toOne(u"lastEditByMO"));
    }
    // A new transaction is marked for no check of the open. (An edit writes its line and its header one
    // after the other, so it may be.) The check of every pair finds nothing to change.
    const std::optional<std::vector<qint64>> marks = HeaderSyncMarks(*doc.store());
    // No value means that the marks could not be read, which differs from an empty list of marks.
    ASSERT_TRUE(marks);
    if (newOnly) {
        EXPECT_TRUE(marks->empty()) << marks->size();
    }
    HeaderSyncChanges changed;
    ASSERT_TRUE(SyncHeadersAndSourceLines(*doc.store(), &changed, nullptr, true));
    EXPECT_TRUE(changed.headers.empty());
    EXPECT_TRUE(changed.lines.empty());
}

} // namespace

TEST_F(UpkeepBridgeTest, ARecordedTransactionIsStoredWithItsHeaderInStepWithItsSourceLine) {
    // Done before anything is recorded, so the marks read later cover all of the test's
    // transactions.
    ASSERT_TRUE(EnsureHeaderSyncMarks(*doc->store()));
    auto toPrint = buffer(3, {{1, -1500, 3}, {5, 1500, 3}});
    // The flag is set on the line alone; the header has to pick it up when the transaction is
    // recorded.
    toPrint->newT->targs[0].toPrint = true;
    const int32_t printed = RecordTrans(*edit, *toPrint, false);
    ASSERT_GT(printed, 0);
    auto toEmail = buffer(4, {{2, 4000, 1}, {3, -4000}});
    toEmail->newT->targs[0].toEmail = true;
    ASSERT_GT(RecordTrans(*edit, *toEmail, false), 0);
    // A third transaction with neither flag, so the unset case is compared as well.
    ASSERT_GT(check(12, 700), 0);
    expectHeadersInStepWithTheirLines(*doc, true);

    // Printed since: the edit clears the line's mark, and the header's with it.
    auto again = opened(uint32_t(printed));
    again->newT->targs[0].toPrint = false;
    ASSERT_EQ(RecordTrans(*edit, *again, false), printed);
    // Passes false because an edit, unlike a new transaction, may leave a mark behind.
    expectHeadersInStepWithTheirLines(*doc, false);
}
