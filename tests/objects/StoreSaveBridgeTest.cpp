/*
 * Checks what StoreSaveBridge tells the rest of the program when a store connection saves. Each
 * test writes records through some connection, commits, and compares the Trace, which puts
 * notices, transaction list calls, proxy hooks and calendar deletions into one ordered list. The
 * source, "local" or "remote", follows the name in most entries. Tests clear the trace just before
 * the save they are about, and call `RunLoop::drainDeferred` to receive the queued notices. Two
 * larger tests make the same changes under two settings and require equal results.
 */
#include "../support/BridgeDocument.h"
#include "../support/SameTransaction.h"
#include "../transactions/TxnFixture.h"

#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "objects/DisplayOrder.h"
#include "objects/StoreSaveBridge.h"
#include "records/SettingsRecords.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/txlist/TxListNotices.h"

#include <QTimeZone>

using namespace objects;
using namespace txntest;

namespace {

using testsupport::ExpectSameTransaction;
using testsupport::NoDisplayOrder;

// Everything the bridge tells anyone, in order, as "what source".
class Trace : public TxListNoticeListener {
public:
    void targAdded(const Target&, int32_t, const store::ObjectId&, QStringView source) override {
        add(u"TargAdded", source);
    }
    void targUpdated(const Target& oldLine, const Target& newLine, int32_t, const store::ObjectId&,
                     const Master*, const LinkUpdate*, QStringView source, TxList*) override {
        add(u"TargUpdated", source);
        // The two vectors grow together, so the same index gives one line before and after its
        // change.
        updatedOld.push_back(oldLine);
        updatedNew.push_back(newLine);
    }
    void targRemoved(const Target& line, int32_t, const store::ObjectId&, const Master& header,
                     QStringView source) override {
        add(u"TargRemoved", source);
        removedHeaders.push_back(header.recNum);
    }
    void linkAdded(const Link& link, QStringView source) override {
        add(u"LinkAdded", source);
        // Added and removed links share this vector; a test about removals clears it first.
        links.push_back(link);
    }
    void linkRemoved(const Link& link, QStringView source) override {
        add(u"LinkRemoved", source);
        links.push_back(link);
    }

    // Gives entries such as "TargAdded local". The fixture's hooks and notice observers call it as
    // well, which is what puts all sources into one order.
    void add(QStringView what, QStringView source) { calls << what.toString() + u' ' + source.toString(); }

    QStringList calls;
    // Copies of the notices, for checks on their payload. Clearing them also lets go of the
    // objects they hold.
    QList<TFNotice> notices;
    std::vector<Target> updatedOld, updatedNew;
    std::vector<int32_t> removedHeaders;
    std::vector<Link> links;
};

class BridgeDocument : public ObjectsMgrDocument {
public:
    // Both are held by reference, and the trace is shared with the fixture so that calendar
    // deletions take their place among the notices.
    BridgeDocument(TFCompanyFileDoc& doc, Trace& trace) : m_doc(doc), m_trace(trace) {}
    store::Context& mainContext() override { return *m_doc.managedObjectContext(); }
    bool isMultiUser() const override { return multiUser; }
    std::shared_ptr<store::TFCoreDataAccessHelper> newUnpublishedConnection() override {
        // False makes a connection that does not publish its saves.
        return store::TFCoreDataAccessHelper::newEditConnectionShouldPublish(false);
    }
    DisplayOrderSettings& displayOrderSettings() override { return m_order; }
    bool hasCalendarEntry(int kind, qint64 transNum) override {
        // Entries exist for kind 101 alone; a question about another kind is answered with no.
        return kind == 101 && calendar.contains(transNum);
    }
    void deleteCalendarEntry(int kind, qint64 transNum) override {
        // Logged as, for example, "calendar delete 101 77", so a test can check its position
        // relative to the deletion notice.
        m_trace.calls << QStringLiteral("calendar delete %1 %2").arg(kind).arg(transNum);
        calendar.remove(transNum);
    }

    bool multiUser = false;
    QSet<qint64> calendar;

private:
    TFCompanyFileDoc& m_doc;
    Trace& m_trace;
    NoDisplayOrder m_order;
};

// SetUp registers one observer for each of these names. A notice missing here is not traced, so an
// exact comparison of calls would not show that it was sent: add new notices to this list.
const QStringView kNoticeNames[] = {
    NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE,
    NOTIFY_CUSTFIELDWILLCHANGE,
    NOTIFY_CONTEXTSAVE_LOCAL,
    NOTIFY_TRANSDELETED,
    NOTIFY_TRANSLINKCHANGESTART,
    NOTIFY_TRANSLINKCHANGED,
    NOTIFY_TRANSLINKCHANGESTOP,
    NOTIFY_TRANSADDED,
    NOTIFY_TRANSCHANGED,
    NOTIFY_TEJ_TACT_ADDED,
    NOTIFY_TEJ_TACT_MODIFIED,
    NOTIFY_TEJ_TACT_DELETING,
    NOTIFY_VEHICLE_TRIP_ADDED,
    NOTIFY_VEHICLE_TRIP_MODIFIED,
    NOTIFY_VEHICLE_TRIP_DELETING,
    NOTIFY_BUDGETCHANGED,
    NOTIFY_1099CATEGORYCHANGED,
    NOTIFY_CUSTFIELDCHANGED,
    NOTIFY_CFN_CHANGED,
    NOTIFY_AUDIT_RECORD_ADDED,
    NOTIFY_LAYOUTADDED,
    NOTIFY_LAYOUTCHANGED,
    NOTIFY_LAYOUTDELETED,
    NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE,
};

// Record numbers of a written transaction, bills included. `lines` is in chain order, with the
// source line first.
struct Invoice {
    uint32_t master = 0;
    std::vector<uint32_t> lines;
};

class StoreSaveBridgeTest : public CompanyTest {
protected:
    void SetUp() override {
        // The base class goes first, because `doc` is used right after it.
        CompanyTest::SetUp();
        document = std::make_unique<BridgeDocument>(*doc, trace);
        // The bridge is given a reference to the document, which therefore has to exist before it
        // and stay until it is gone.
        bridge = std::make_unique<StoreSaveBridge>(*document);
        bridge->setUpdateEdListProxies(
            [this](const store::SaveNotice&, QStringView source) { trace.add(u"edListProxies", source); });
        // These hooks just record that they were called; no proxies are made or changed.
        TargetProxyHooks hooks;
        hooks.deleteProxy = [this](const store::ObjectId&, QStringView source, const store::ObjectPtr&) {
            trace.add(u"deleteProxy", source);
        };
        hooks.updateProxyForChangedTarget = [this](const store::ObjectId&, store::ChangeKind kind,
                                                   QStringView source) {
            // Anything other than an insertion is traced as an update.
            trace.add(kind == store::ChangeKind::Inserted ? u"lineProxy inserted" : u"lineProxy updated",
                      source);
        };
        hooks.updateProxyForChangedMaster = [this](const store::ObjectId&, QStringView source) {
            trace.add(u"headerProxy", source);
        };
        bridge->setTargetProxyHooks(hooks);
        for (QStringView name : kNoticeNames) {
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const TFNotice& n) {
                // The text of the notice's object is the source, so the entry reads, for example,
                // "NOTIFY_TRANSADDED local".
                trace.add(n.name, n.object.text());
                trace.notices.push_back(n);
            }));
        }
        TxListAddNoticeListener(&trace);
        // Observation starts last, when the hooks, the notice observers and the list listener are
        // in place.
        bridge->observeCoreDataContextNotifications();
    }
    void TearDown() override {
        // The bridge goes first, while the company file is still open.
        bridge.reset();
        TxListRemoveNoticeListener(&trace);
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        // Runs what the test left queued before the company file closes. The observers are already
        // removed, so nothing more reaches the trace.
        RunLoop::drainDeferred();
        CompanyTest::TearDown();
    }

    // One round of ChangedTransactionsMadeFromRecordsAreThoseReadFromTheStore.
    void changedTransactionsFromRecordsAndStore(bool linesLoaded);

    // A transaction of three lines (or `count`) with the chain as recording writes it, on the connection,
    // in one store transaction together with whatever `more` adds.
    Invoice writeTransaction(TFConnection& c, int16_t view, int16_t sourceAccnt, int32_t transNum = 0,
                             const std::function<void(const Invoice&)>& more = {}, size_t count = 3) {
        Invoice inv;
        // The record numbers are all taken before anything is written, because a line points to
        // its header and to the line after it, which do not exist yet.
        inv.master = GetNextRecNum();
        for (size_t i = 0; i < count; ++i)
            inv.lines.push_back(GetNextRecNum());
        EXPECT_TRUE(store::BeginTransaction(c));
        const bool bill = view == 9;
        // The three amounts sum to zero: 3000 - 1000 - 2000. View 9 has the signs reversed.
        const BalType amounts[] = {Money(bill ? -3000 : 3000), Money(bill ? 1000 : -1000),
                                   Money(bill ? 2000 : -2000)};
        for (size_t i = 0; i < count; ++i) {
            Target line;
            line.view = view;
            line.date = DateType(10, 4, 124);
            line.isSource = i == 0;
            line.accnt = i == 0 ? sourceAccnt : 3;
            line.name = 1;
            // Lines after the third carry no amount, so a transaction of 30 lines still sums to
            // zero.
            line.amount = i < 3 ? amounts[i] : Money(0);
            line.memo = QStringLiteral("line %1").arg(i);
            line.master = int32_t(inv.master);
            // With three lines the chain runs from 0 to 1 to 2 and ends in 0. The header's
            // `firstTarg` below is its start.
            line.nextTarg = i + 1 < count ? int32_t(inv.lines[i + 1]) : 0;
            EXPECT_EQ(TargWrite(c, inv.lines[i], line, false), inv.lines[i]);
        }
        Master m;
        m.date = DateType(10, 4, 124);
        m.refDoc = QStringLiteral("DOC-%1").arg(inv.master);
        m.firstTarg = int32_t(inv.lines[0]);
        m.transNum = transNum;
        // The first test expects this value again, as the creation date of the source line.
        m.timeStamp = 1700000000;
        EXPECT_TRUE(MasterWrite(c, inv.master, m));
        // Called before the transaction ends, so that what it adds, such as links, is part of the
        // same save.
        if (more)
            more(inv);
        // An error that is not set means the commit succeeded.
        EXPECT_FALSE(store::EndTransaction(c, true).isSet());
        return inv;
    }
    std::shared_ptr<Link> newLink(uint32_t tOne, uint32_t tTwo, uint32_t mOne, uint32_t mTwo) {
        // `tOne` and `mOne` are the line and header of one side, `tTwo` and `mTwo` those of the
        // other; mixing the sides would link a line to the wrong header.
        auto link = Link::link();
        link->tOne = tOne;
        link->tTwo = tTwo;
        link->mOne = mOne;
        link->mTwo = mTwo;
        link->type = kLinkInvoiceToCreditMemo;
        link->amount = RecordAmounts::make(Money(500));
        link->date = DateType(11, 4, 124).ToNormalizedNSDate();
        link->direct = true;
        link->isDirty = true;
        return link;
    }
    store::ObjectPtr objectFor(TFConnection& c, const QString& entity, int32_t recNum) {
        return store::TFCoreDataAccessHelper::moForTableID(entity, recNum, &c);
    }
    std::shared_ptr<store::TFCoreDataAccessHelper> editConnection() {
        auto k = store::TFCoreDataAccessHelper::newEditConnection();
        EXPECT_TRUE(k);
        return k;
    }
    const TFNotice* notice(QStringView name, int nth = 0) const {
        // `nth` counts from zero. It is lowered only when the name matches, so notices of other
        // names do not use it up. The returned pointer goes into `trace.notices` and is no longer
        // valid once that list is cleared.
        for (const TFNotice& n : trace.notices)
            if (n.name == name && nth-- == 0)
                return &n;
        return nullptr;
    }

    // Declared before the document and the bridge, which refer to it or feed it, and so destroyed
    // after them.
    Trace trace;
    std::unique_ptr<BridgeDocument> document;
    std::unique_ptr<StoreSaveBridge> bridge;
    std::vector<NotificationCenter::Token> tokens;
};

TEST_F(StoreSaveBridgeTest, ANewLinkedInvoiceGivesTheNoticesInOrderWithTheBufferAsSaved) {
    auto k = editConnection();
    // This save is traced too, which is why the trace is cleared before the second one.
    const Invoice first = writeTransaction(*k, 4, 2);
    trace.calls.clear();
    trace.notices.clear();

    const Invoice second = writeTransaction(*k, 4, 2, 0, [&](const Invoice& inv) {
        // Ties the source line of the new transaction to that of the earlier one, within the save
        // that creates the new one.
        LinkList links = {newLink(inv.lines[0], first.lines[0], inv.master, first.master)};
        EXPECT_TRUE(RecordLinks(*k, links));
    });

    // One link gives a single LinkAdded but two TRANSLINKCHANGED notices, one for each header. The
    // line and link calls lie between the START and STOP notices, and the whole is enclosed by
    // WILL_UPDATE and DID_UPDATE.
    EXPECT_EQ(trace.calls, (QStringList{
                               "NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE local",
                               "NOTIFY_CONTEXTSAVE_LOCAL local",
                               "NOTIFY_TRANSLINKCHANGESTART local",
                               "TargAdded local",
                               "TargAdded local",
                               "TargAdded local",
                               "LinkAdded local",
                               "NOTIFY_TRANSLINKCHANGED local",
                               "NOTIFY_TRANSLINKCHANGED local",
                               "NOTIFY_TRANSLINKCHANGESTOP local",
                               "NOTIFY_TRANSADDED local",
                               "edListProxies local",
                               "lineProxy inserted local",
                               "lineProxy inserted local",
                               "lineProxy inserted local",
                               "NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE local",
                           }));
    // The two linked headers, the new one first.
    ASSERT_TRUE(notice(NOTIFY_TRANSLINKCHANGED, 1));
    EXPECT_EQ(notice(NOTIFY_TRANSLINKCHANGED)->dat1().integerValue(), second.master);
    EXPECT_EQ(notice(NOTIFY_TRANSLINKCHANGED, 1)->dat1().integerValue(), first.master);
    ASSERT_EQ(trace.links.size(), 1u);
    EXPECT_EQ(trace.links[0].tOne, second.lines[0]);
    EXPECT_EQ(trace.links[0].tTwo, first.lines[0]);

    const TFNotice* added = notice(NOTIFY_TRANSADDED);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->dat1().integerValue(), second.master);
    // The notice names the connection that saved, not the main one.
    EXPECT_EQ(added->connection().pointerValue(), static_cast<store::TFCoreDataAccess*>(k.get()));
    const TEditType* edit = added->dat2().pointerAs<TEditType>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->recMode, 1);
    EXPECT_EQ(edit->view, 4);
    const TransType& t = *edit->newT;
    EXPECT_EQ(t.recNum, int32_t(second.master));
    // `lastTarg` is the index of the last line, so three lines give 2.
    ASSERT_EQ(t.lastTarg, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TargOwnRecNum(t.targs[size_t(i)]), int32_t(second.lines[size_t(i)]));
        EXPECT_EQ(t.targs[size_t(i)].memo, QStringLiteral("line %1").arg(i));
    }
    EXPECT_EQ(t.targs[1].amount, Money(-1000));
    // Two of the three lines are counted: those other than the source line.
    EXPECT_EQ(t.numAccntTargs, 2);
    // A new transaction has no earlier state; its old buffer equals the new one.
    ExpectSameTransaction(*edit->oldT, t);

    // The source line got its header's time stamp as its creation date.
    auto line = objectFor(doc->connection(), QStringLiteral("targs"), int32_t(second.lines[0]));
    ASSERT_TRUE(line);
    // 1700000000 is the time stamp written into the header, read here as seconds in UTC.
    EXPECT_EQ(line->value(u"creationDate").toDateTime(),
              QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
    EXPECT_TRUE(line->value(u"tfModDate").toDateTime().isValid());
}

TEST_F(StoreSaveBridgeTest, AChangedLineMemoGivesTheBillsBufferWithTheOldMemo) {
    auto k = editConnection();
    const Invoice bill = writeTransaction(*k, 9, 4);
    trace.calls.clear();
    trace.notices.clear();

    auto change = editConnection();
    // The stored object is changed directly instead of writing a whole line, so the memo is the
    // one value the test alters.
    auto line = objectFor(*change, QStringLiteral("targs"), int32_t(bill.lines[1]));
    ASSERT_TRUE(line);
    line->setValue(u"memo", QStringLiteral("freight"));
    ASSERT_FALSE(store::CommitPendingChanges(*change).isSet());

    // START and STOP come even though no link changed, with no TRANSLINKCHANGED between them. The
    // changed line gives one TargUpdated and one proxy update.
    EXPECT_EQ(trace.calls, (QStringList{
                               "NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE local",
                               "NOTIFY_CONTEXTSAVE_LOCAL local",
                               "NOTIFY_TRANSLINKCHANGESTART local",
                               "TargUpdated local",
                               "NOTIFY_TRANSLINKCHANGESTOP local",
                               "NOTIFY_TRANSCHANGED local",
                               "edListProxies local",
                               "lineProxy updated local",
                               "NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE local",
                           }));
    ASSERT_EQ(trace.updatedOld.size(), 1u);
    EXPECT_EQ(trace.updatedOld[0].memo, QStringLiteral("line 1"));
    EXPECT_EQ(trace.updatedNew[0].memo, QStringLiteral("freight"));

    const TFNotice* changed = notice(NOTIFY_TRANSCHANGED);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->dat1().integerValue(), bill.master);
    const TEditType* edit = changed->dat2().pointerAs<TEditType>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->view, 9);
    ASSERT_EQ(edit->newT->lastTarg, 2);
    ASSERT_EQ(edit->oldT->lastTarg, 2);
    // The buffer holds the whole transaction, not just the changed line: index 1 differs between
    // the two copies, while the other lines are filled in from the store.
    EXPECT_EQ(edit->newT->targs[1].memo, QStringLiteral("freight"));
    EXPECT_EQ(edit->oldT->targs[1].memo, QStringLiteral("line 1"));
    // The lines the save did not touch are in the as-read copy as they are.
    EXPECT_EQ(edit->oldT->targs[0].memo, QStringLiteral("line 0"));
    EXPECT_EQ(edit->oldT->targs[2].memo, QStringLiteral("line 2"));
    // Lines that were filled in keep their own record numbers too.
    EXPECT_EQ(TargOwnRecNum(edit->oldT->targs[2]), int32_t(bill.lines[2]));
    // A bill's lines are expense lines.
    EXPECT_EQ(edit->newT->numAccntTargs, 2);
}

// Past the line array's first size, with lines changed and untouched on both sides of where it grows:
// the buffers are the transaction as read before and after the save, and blank past their last line.
TEST_F(StoreSaveBridgeTest, ALongTransactionsBuffersAreItAsReadBeforeAndAfterTheSave) {
    auto k = editConnection();
    const Invoice bill = writeTransaction(*k, 9, 4, 0, {}, 30);
    TransType before;
    // Read before the change, as the reference for the old buffer.
    ASSERT_EQ(ReadTrans(doc->connection(), bill.master, before, false), 1);
    trace.notices.clear();

    auto change = editConnection();
    // Of 30 lines these are the first, two neighbours in the middle and the last; the lines
    // between them stay untouched.
    for (size_t i : {size_t(0), size_t(12), size_t(13), size_t(29)}) {
        auto line = objectFor(*change, QStringLiteral("targs"), int32_t(bill.lines[i]));
        ASSERT_TRUE(line);
        line->setValue(u"memo", QStringLiteral("changed %1").arg(i));
    }
    ASSERT_FALSE(store::CommitPendingChanges(*change).isSet());
    TransType after;
    ASSERT_EQ(ReadTrans(doc->connection(), bill.master, after, false), 1);
    // Makes sure the second read shows the save. Otherwise the comparisons below could pass on two
    // equal, outdated copies.
    ASSERT_EQ(after.targs[13].memo, QStringLiteral("changed 13"));

    const TFNotice* changed = notice(NOTIFY_TRANSCHANGED);
    ASSERT_TRUE(changed);
    const TEditType* edit = changed->dat2().pointerAs<TEditType>();
    ASSERT_TRUE(edit);
    ExpectSameTransaction(*edit->oldT, before);
    ExpectSameTransaction(*edit->newT, after);
    for (const TransType* t : {edit->oldT.get(), edit->newT.get()}) {
        // `maxTargs` is itself a usable index, as the loop below includes it. The strict
        // comparison ensures there is at least one slot past the last line to look at.
        ASSERT_LT(t->lastTarg, t->maxTargs);
        for (int i = t->lastTarg + 1; i <= t->maxTargs; ++i)
            EXPECT_FALSE(t->targs[size_t(i)].IsDirtyComparedTo(Target())) << i;
    }
}

// Changed lines of transactions whose header stays, of one whose header changes too, and lines changed
// twice over in one transaction: the buffers and the changed lines told are the same whether they are
// made from the save's records or read again from the store, with the modification date stamped or not,
// and with every line loaded into the saving connection before the change (the other lines are then
// found along their chains) or none.
TEST_F(StoreSaveBridgeTest, ChangedTransactionsMadeFromRecordsAreThoseReadFromTheStore) {
    // One flag drives both settings, so two combinations run: not stamped with lines not loaded,
    // and stamped with lines loaded.
    for (bool stamped : {false, true}) {
        SCOPED_TRACE(stamped ? "stamped, lines loaded" : "not stamped");
        bridge->setSetModOnWrite(stamped);
        changedTransactionsFromRecordsAndStore(stamped);
    }
}

void StoreSaveBridgeTest::changedTransactionsFromRecordsAndStore(bool linesLoaded) {
    auto k = editConnection();
    // Three transactions of three lines, and a bill of 30 at index 2.
    const std::vector<Invoice> invoices = {writeTransaction(*k, 4, 2), writeTransaction(*k, 4, 2),
                                           writeTransaction(*k, 9, 4, 0, {}, 30), writeTransaction(*k, 4, 2)};
    // Marks lines cleared (or back), changes memos, and the last transaction's header as well.
    auto change = [&](int step) {
        auto c = editConnection();
        // The variable keeps the fetched objects alive until the lambda ends, and so past the
        // commit. Without it they could be released before the lines are changed.
        const std::vector<store::ObjectPtr> loaded =
            linesLoaded ? c->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("targs")))
                        : std::vector<store::ObjectPtr>();
        // A failed ASSERT in here leaves this small lambda, not the test.
        auto set = [&](uint32_t line, QStringView key, const QVariant& v) {
            auto o = objectFor(*c, QStringLiteral("targs"), int32_t(line));
            ASSERT_TRUE(o);
            o->setValue(key, v);
        };
        set(invoices[0].lines[0], u"cleared", step);
        set(invoices[1].lines[1], u"cleared", step);
        set(invoices[1].lines[2], u"memo", step ? QStringLiteral("marked") : QStringLiteral("line 2"));
        for (size_t i : {size_t(0), size_t(12), size_t(29)})
            set(invoices[2].lines[i], u"cleared", step);
        set(invoices[3].lines[1], u"cleared", step);
        auto header = objectFor(*c, QStringLiteral("masters"), int32_t(invoices[3].master));
        ASSERT_TRUE(header);
        header->setValue(u"refDoc",
                         QStringLiteral("DOC-%1%2").arg(invoices[3].master).arg(step ? "-changed" : ""));
        // Cleared right before the commit, so that the trace holds this save and nothing from the
        // preparation.
        trace.calls.clear();
        trace.notices.clear();
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    };
    // What each changed transaction's notice told; the notices go, and with them the objects they hold.
    struct Told {
        qint64 header = 0;
        // Copies, not pointers into the notice: the notices are cleared before the two rounds are
        // compared.
        TransType was, now;
        int16_t view = 0, oldView = 0, recMode = 0;
        bool isCopy = false;
        store::ObjectId headerId;
        bool headerLoaded = false;
    };
    std::vector<QStringList> calls;
    std::vector<std::vector<Told>> told;
    std::vector<std::vector<Target>> linesWere, linesAre;
    // The first round reads from the store, the second uses the records of the save. Index 0 and 1
    // in the vectors below mean these two.
    for (bool fromRecords : {false, true}) {
        bridge->setNowFromRecords(fromRecords);
        trace.updatedOld.clear();
        trace.updatedNew.clear();
        change(1);
        calls.push_back(trace.calls);
        linesWere.push_back(trace.updatedOld);
        linesAre.push_back(trace.updatedNew);
        std::vector<Told>& mine = told.emplace_back();
        for (const TFNotice& n : trace.notices) {
            // Other notices give null here and are skipped in the next step.
            const TEditType* edit = n.name == NOTIFY_TRANSCHANGED ? n.dat2().pointerAs<TEditType>() : nullptr;
            if (!edit)
                continue;
            ASSERT_TRUE(edit->masterMO);
            // The header object handed out belongs to the main context, although another
            // connection made the change.
            EXPECT_EQ(edit->masterMO->context(), doc->managedObjectContext());
            mine.push_back({n.dat1().integerValue(), *edit->oldT, *edit->newT, edit->view, edit->oldView,
                            edit->recMode, edit->isCopy, edit->masterMO->objectId(),
                            !edit->masterMO->isFault()});
        }
        trace.notices.clear();
        // Puts the old values back, so that the second round starts from the same data. Its
        // notices are dropped without being recorded.
        change(0);
        trace.notices.clear();
    }
    EXPECT_EQ(calls[0], calls[1]);
    // The changed lines are 1 + 2 + 3 + 1 = 7, in the order of the four transactions.
    ASSERT_EQ(linesAre[0].size(), 7u);
    for (const auto* lines : {&linesWere, &linesAre}) {
        ASSERT_EQ((*lines)[0].size(), (*lines)[1].size());
        for (size_t i = 0; i < (*lines)[0].size(); ++i) {
            EXPECT_FALSE((*lines)[0][i].IsDirtyComparedTo((*lines)[1][i])) << i;
            // The record number is compared on its own, beside the comparison of the contents.
            EXPECT_EQ(TargOwnRecNum((*lines)[0][i]), TargOwnRecNum((*lines)[1][i])) << i;
        }
    }
    // One notice per transaction, also for the one with two changed lines and the one whose header
    // changed as well.
    ASSERT_EQ(told[0].size(), 4u);
    ASSERT_EQ(told[1].size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Told& x = told[0][i];
        const Told& y = told[1][i];
        EXPECT_EQ(x.header, y.header);
        ExpectSameTransaction(x.was, y.was);
        ExpectSameTransaction(x.now, y.now);
        EXPECT_EQ(x.view, y.view);
        EXPECT_EQ(x.oldView, y.oldView);
        EXPECT_EQ(x.recMode, y.recMode);
        EXPECT_EQ(x.isCopy, y.isCopy);
        EXPECT_EQ(x.headerId, y.headerId);
        EXPECT_TRUE(x.headerLoaded);
    }
    // The round from records must still have the old value: `cleared` is 0 before the save and 1
    // after it.
    EXPECT_EQ(told[1][0].was.targs[0].cleared, 0);
    EXPECT_EQ(told[1][0].now.targs[0].cleared, 1);
    EXPECT_EQ(told[1][1].now.targs[2].memo, QStringLiteral("marked"));
}

// The main context takes the lines and headers a save left as written from the save instead of reading
// their rows: what is told (notices, buffers, changed lines) is what reading them tells, the objects it
// gets are as read, and a new transaction's buffer is the transaction as stored.
TEST_F(StoreSaveBridgeTest, ObjectsTheMainContextTakesFromASaveTellWhatReadingThemTells) {
    store::Context& main = *doc->managedObjectContext();
    auto k = editConnection();
    // The first transaction gets changes on its three lines, the second on one line and on its
    // header.
    const std::vector<Invoice> invoices = {writeTransaction(*k, 4, 2), writeTransaction(*k, 9, 4, 0, {}, 12)};
    // The main context holds the lines and headers as faults.
    auto forget = [&] {
        // Objects with unsaved changes are left alone, as turning them into faults would drop
        // those changes.
        for (const store::ObjectPtr& o : main.registeredObjects())
            if (!o->hasChanges() && (o->entityName() == u"targs" || o->entityName() == u"masters"))
                main.refreshObject(o, false);
    };
    auto change = [&](int step) {
        auto c = editConnection();
        for (uint32_t line : invoices[0].lines)
            objectFor(*c, QStringLiteral("targs"), int32_t(line))->setValue(u"cleared", step);
        objectFor(*c, QStringLiteral("targs"), int32_t(invoices[1].lines[3]))
            ->setValue(u"memo", step ? QStringLiteral("marked") : QStringLiteral("line 3"));
        // Step 0 restores the text that `writeTransaction` made from the header's number.
        objectFor(*c, QStringLiteral("masters"), int32_t(invoices[1].master))
            ->setValue(u"refDoc",
                       step ? QStringLiteral("changed") : QStringLiteral("DOC-%1").arg(invoices[1].master));
        trace.calls.clear();
        trace.notices.clear();
        trace.updatedOld.clear();
        trace.updatedNew.clear();
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    };
    // The main context's objects of saved rows, loaded by the save, against a fresh read of them.
    using Rows = std::vector<std::pair<QString, uint32_t>>;
    auto expectAsStored = [&](const Rows& rows) {
        // A new context on the same store holds no objects yet, so its values are read from the
        // rows and not taken from the main context.
        store::Context fresh(main.storePtr());
        for (const auto& [entity, recNum] : rows) {
            const std::vector<store::ObjectPtr> read = fresh.fetch(store::FetchRequest(
                entity, store::Predicate::format(QStringLiteral("recNum == %@"), {qlonglong(recNum)})));
            ASSERT_EQ(read.size(), 1u) << recNum;
            // Asks for an object the main context already holds. Finding it loaded shows that the
            // save filled it, since this check has not fetched it there.
            const store::ObjectPtr o = main.registeredObject(read[0]->objectId());
            ASSERT_TRUE(o && !o->isFault()) << recNum;
            // The row version has to agree as well as the values.
            EXPECT_EQ(o->storeVersion(), read[0]->storeVersion()) << recNum;
            // `storedProps` holds indexes into the entity's properties, which is why the name in
            // the message is looked up through `pi`.
            for (int pi : o->entity().storedProps)
                EXPECT_EQ(o->value(pi), read[0]->value(pi))
                    << recNum << " " << o->entity().properties[size_t(pi)].name.toStdString();
        }
    };
    // Five rows in all: the bill's line and header, then the three lines of the first transaction.
    Rows changed = {{QStringLiteral("targs"), invoices[1].lines[3]},
                    {QStringLiteral("masters"), invoices[1].master}};
    for (uint32_t line : invoices[0].lines)
        changed.emplace_back(QStringLiteral("targs"), line);
    struct Round {
        QStringList calls;
        std::vector<std::pair<TransType, TransType>> told;
        std::vector<Target> linesWere, linesAre;
        qint64 reads = 0;
    };
    Round rounds[2];
    for (bool takes : {false, true}) {
        SCOPED_TRACE(takes ? "taken" : "read");
        main.setTakesSavedRows(takes);
        // The flag serves as the index: 0 is the round that reads the rows, 1 the round that takes
        // them from the save.
        Round& r = rounds[takes];
        // Both rounds start with the lines and headers as faults. Objects still loaded from before
        // would make the counts of reads incomparable.
        forget();
        const qint64 before = main.store().fetchCount();
        change(1);
        // The difference in the store's fetch count around the change is what the round cost.
        r.reads = main.store().fetchCount() - before;
        r.calls = trace.calls;
        r.linesWere = trace.updatedOld;
        r.linesAre = trace.updatedNew;
        for (const TFNotice& n : trace.notices)
            if (const TEditType* edit =
                    n.name == NOTIFY_TRANSCHANGED ? n.dat2().pointerAs<TEditType>() : nullptr)
                r.told.emplace_back(*edit->oldT, *edit->newT);
        // Has to come before the next `forget`, which would turn the objects being checked into
        // faults.
        expectAsStored(changed);
        forget();
        // Restores the values for the next round; what this save tells is not copied into the
        // round.
        change(0);
    }
    main.setTakesSavedRows(true);
    // Taking rows from the save must cost fewer fetches, strictly. Equal counts would mean the
    // setting had no effect.
    EXPECT_LT(rounds[1].reads, rounds[0].reads);
    EXPECT_EQ(rounds[0].calls, rounds[1].calls);
    ASSERT_EQ(rounds[0].told.size(), 2u);
    ASSERT_EQ(rounds[1].told.size(), 2u);
    // The headers' modification times are those of each round's saves.
    for (size_t i = 0; i < 2; ++i)
        for (auto side :
             {&std::pair<TransType, TransType>::first, &std::pair<TransType, TransType>::second}) {
            // `side` is a pointer to a member of the pair: first is the old buffer, second the new
            // one. The same checks thus run on both.
            TransType& x = rounds[1].told[i].*side;
            x.modTime = (rounds[0].told[i].*side).modTime;
            ExpectSameTransaction(rounds[0].told[i].*side, x);
        }
    // Three lines of the first transaction and one of the bill.
    ASSERT_EQ(rounds[0].linesAre.size(), 4u);
    for (const auto& lines : {&Round::linesWere, &Round::linesAre}) {
        ASSERT_EQ((rounds[0].*lines).size(), (rounds[1].*lines).size());
        for (size_t i = 0; i < (rounds[0].*lines).size(); ++i)
            EXPECT_FALSE((rounds[0].*lines)[i].IsDirtyComparedTo((rounds[1].*lines)[i])) << i;
    }

    // A new transaction: its header and lines come from the save, as stored.
    for (bool takes : {false, true}) {
        SCOPED_TRACE(takes ? "added, taken" : "added, read");
        main.setTakesSavedRows(takes);
        trace.notices.clear();
        const Invoice added = writeTransaction(*k, 4, 2);
        const TFNotice* told = notice(NOTIFY_TRANSADDED);
        ASSERT_TRUE(told && told->dat2().pointerAs<TEditType>());
        TransType stored;
        ASSERT_EQ(ReadTrans(doc->connection(), added.master, stored, false), 1);
        // The buffer from the notice is compared with the transaction read back after the save.
        ExpectSameTransaction(*told->dat2().pointerAs<TEditType>()->newT, stored);
        Rows rows = {{QStringLiteral("masters"), added.master}};
        for (uint32_t line : added.lines)
            rows.emplace_back(QStringLiteral("targs"), line);
        expectAsStored(rows);
    }
}

// A row of a table nothing reads after the save (a stored reconciliation report) is saved and told in
// the change sets but not loaded into the main context; the transaction saved with it is.
TEST_F(StoreSaveBridgeTest, RowsNoNoticeReadsAreNotLoadedIntoTheMainContext) {
    auto k = editConnection();
    const Invoice inv = writeTransaction(*k, 4, 2, 0, [&](const Invoice&) {
        // The extra row is inserted in the same save as the transaction, so one save holds both a
        // row that notices need and one they do not.
        store::ObjectPtr row = k->managedObjectContext()->insert(cReconReportsTableID);
        ASSERT_TRUE(row);
        row->setValue(u"recNum", 7000);
    });
    const TFNotice* added = notice(NOTIFY_TRANSADDED);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->dat1().integerValue(), inv.master);
    const TFNotice* saved = notice(NOTIFY_CONTEXTSAVE_LOCAL);
    ASSERT_TRUE(saved);
    // The notice carries the whole save under this key, so the row can be found in the change set
    // without loading it.
    const auto* all = saved->value(kOriginalNotificationKey).pointerAs<const store::SaveNotice>();
    ASSERT_TRUE(all);
    store::ObjectId stored;
    for (const store::SavedObject& s : all->inserted)
        if (s.object && s.object->entityName() == cReconReportsTableID)
            stored = s.id;
    ASSERT_FALSE(stored.isNull());
    const store::ObjectPtr mine = doc->managedObjectContext()->registeredObject(stored);
    // The main context may not know the row at all, or may hold it as a fault. Either way its
    // values were not loaded.
    EXPECT_TRUE(!mine || mine->isFault());
    // Comes after the check above, because this lookup and the value read from it bring the row
    // into the main context.
    auto row = objectFor(doc->connection(), cReconReportsTableID, 7000);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(u"recNum").toInt(), 7000);
}

TEST_F(StoreSaveBridgeTest, MainUnpublishedAndRemoteSavesAreRoutedByTheirContext) {
    // The main context's own save: the proxies hear of it, and the open transaction lists of its lines.
    writeTransaction(doc->connection(), 4, 2);
    // There are no START, STOP or TRANSADDED notices for a save of the main context, and the proxy
    // calls come before the list calls, the reverse of the order for an edit connection.
    EXPECT_EQ(trace.calls, (QStringList{"edListProxies local", "lineProxy inserted local",
                                        "lineProxy inserted local", "lineProxy inserted local",
                                        "TargAdded local", "TargAdded local", "TargAdded local"}));
    trace.calls.clear();

    // An unpublished connection: merged into the main context, nothing else.
    auto quiet = store::TFCoreDataAccessHelper::newEditConnectionShouldPublish(false);
    // The transaction is written by the quiet connection and its header is then fetched through
    // the main one, which shows that the save arrived there.
    auto header = objectFor(doc->connection(), QStringLiteral("masters"),
                            int32_t(writeTransaction(*quiet, 4, 2, 5).master));
    EXPECT_TRUE(trace.calls.isEmpty()) << trace.calls.join(", ").toStdString();
    ASSERT_TRUE(header);
    auto q = objectFor(*quiet, QStringLiteral("masters"), header->value(u"recNum").toInt());
    q->setValue(u"refDoc", QStringLiteral("renamed"));
    ASSERT_FALSE(store::CommitPendingChanges(*quiet).isSet());
    EXPECT_TRUE(trace.calls.isEmpty());
    // The same object as before, not fetched again: the merge has updated it in the main context.
    EXPECT_EQ(header->value(u"refDoc").toString(), QStringLiteral("renamed"));

    // Another user's commit: the same notices with "remote", and no form-template notices.
    auto remote = editConnection();
    // This entry in the saving context's user info is what turns the source into "remote".
    remote->managedObjectContext()->userInfo().insert(store::kRemoteCommitContextKey, true);
    writeTransaction(*remote, 4, 2, 0, [&](const Invoice&) {
        // Saved along with the transaction to show that no NOTIFY_LAYOUTADDED appears in the list
        // below.
        auto t = remote->managedObjectContext()->insert(QStringLiteral("formTemplate"));
        t->setValue(u"recNum", 7);
        t->setValue(u"templateName", QStringLiteral("Invoice"));
    });
    EXPECT_EQ(trace.calls, (QStringList{
                               "NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE remote",
                               "NOTIFY_CONTEXTSAVE_LOCAL remote",
                               "NOTIFY_TRANSLINKCHANGESTART remote",
                               "TargAdded remote",
                               "TargAdded remote",
                               "TargAdded remote",
                               "NOTIFY_TRANSLINKCHANGESTOP remote",
                               "NOTIFY_TRANSADDED remote",
                               "edListProxies remote",
                               "lineProxy inserted remote",
                               "lineProxy inserted remote",
                               "lineProxy inserted remote",
                               "NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE remote",
                           }));

    // Observation off: nothing at all.
    bridge->removeObserverCoreDataContextNotifications();
    trace.calls.clear();
    // The temporary connection lives until the end of the full expression, so it is there for the
    // whole write.
    writeTransaction(*editConnection(), 4, 2);
    EXPECT_TRUE(trace.calls.isEmpty());
}

TEST_F(StoreSaveBridgeTest, DeletingALinkPairRemovesTheLinkOnce) {
    auto k = editConnection();
    const Invoice first = writeTransaction(*k, 4, 2);
    const Invoice second = writeTransaction(*k, 4, 2, 0, [&](const Invoice& inv) {
        LinkList links = {newLink(inv.lines[0], first.lines[0], inv.master, first.master)};
        EXPECT_TRUE(RecordLinks(*k, links));
    });
    trace.calls.clear();
    trace.notices.clear();
    trace.links.clear();

    auto del = editConnection();
    const auto records = del->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("links")));
    // One recorded link is stored as two records, and both are deleted in one save.
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records)
        del->managedObjectContext()->deleteObject(r);
    ASSERT_FALSE(store::CommitPendingChanges(*del).isSet());

    // The two deleted records are told as the one link they stood for.
    EXPECT_EQ(trace.calls.count("LinkRemoved local"), 1);
    ASSERT_EQ(trace.links.size(), 1u);
    EXPECT_EQ(trace.links[0].amount->bal(), Money(500));
    QList<qint64> linked;
    for (const TFNotice& n : trace.notices)
        if (n.name == NOTIFY_TRANSLINKCHANGED)
            linked << n.dat1().integerValue();
    // Sorted because the order is not part of this check. The expected list puts the first
    // transaction first, as it was given the lower record number.
    std::sort(linked.begin(), linked.end());
    EXPECT_EQ(linked, (QList<qint64>{first.master, second.master}));
}

TEST_F(StoreSaveBridgeTest, DeletingATransactionTakesItsCalendarEntryFirstInSingleUserFiles) {
    for (const bool multiUser : {false, true}) {
        SCOPED_TRACE(multiUser);
        document->multiUser = multiUser;
        auto k = editConnection();
        // 77 is the transaction number by which the calendar entry is found; it is not the record
        // number of the header.
        const Invoice inv = writeTransaction(*k, 4, 2, 77);
        document->calendar = {77};
        trace.calls.clear();
        trace.notices.clear();
        trace.removedHeaders.clear();

        auto del = editConnection();
        // Just the header is deleted here, not its lines.
        del->managedObjectContext()->deleteObject(
            objectFor(*del, QStringLiteral("masters"), int32_t(inv.master)));
        ASSERT_FALSE(store::CommitPendingChanges(*del).isSet());

        const qsizetype deleted = trace.calls.indexOf("NOTIFY_TRANSDELETED local");
        ASSERT_GE(deleted, 0) << trace.calls.join(", ").toStdString();
        // In a single-user file the entry goes directly before the deletion notice. In a
        // multi-user file there is no such call, so the index is -1 and the calendar still holds
        // 77.
        EXPECT_EQ(trace.calls.indexOf("calendar delete 101 77"), multiUser ? -1 : deleted - 1);
        EXPECT_EQ(document->calendar.isEmpty(), !multiUser);
        EXPECT_EQ(notice(NOTIFY_TRANSDELETED)->dat1().integerValue(), inv.master);
        // The lines went with their header, each told with the header as it was.
        EXPECT_EQ(trace.calls.count("TargRemoved local"), 3);
        EXPECT_EQ(trace.calls.count("deleteProxy local"), 3);
        // Three entries with the same header number, one per line.
        EXPECT_EQ(trace.removedHeaders, (std::vector<int32_t>(3, int32_t(inv.master))));
    }
}

TEST_F(StoreSaveBridgeTest, TemporaryTemplatesAreOnlyToldWhenDeleted) {
    auto k = editConnection();
    store::Context& c = *k->managedObjectContext();
    auto temp = c.insert(QStringLiteral("formTemplate"));
    // Two templates that differ in their type: record 3 has type 2, record 4 has type 5. They go
    // through the same insertion and change.
    temp->setValue(u"recNum", 3);
    temp->setValue(u"templateType", 2);
    temp->setValue(u"templateName", QStringLiteral("Temporary"));
    auto named = c.insert(QStringLiteral("formTemplate"));
    named->setValue(u"recNum", 4);
    named->setValue(u"templateType", 5);
    named->setValue(u"templateName", QStringLiteral("Service invoice"));
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    // Three saves follow one another: insertion, change, and deletion of the first template. Each
    // can give a different kind of layout notice.
    temp->setValue(u"xml", QStringLiteral("<a/>"));
    named->setValue(u"xml", QStringLiteral("<b/>"));
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    c.deleteObject(temp);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());

    QStringList layouts;
    for (const TFNotice& n : trace.notices)
        if (n.name.startsWith(u"NOTIFY_LAYOUT"))
            layouts << QStringLiteral("%1 %2 %3")
                           .arg(n.name)
                           .arg(n.dat1().integerValue())
                           .arg(n.dat2().integerValue());
    // Record 3 is missing from the first two entries although it was inserted and changed with
    // record 4; its deletion is told.
    EXPECT_EQ(layouts, (QStringList{"NOTIFY_LAYOUTADDED 4 5", "NOTIFY_LAYOUTCHANGED 4 5",
                                    "NOTIFY_LAYOUTDELETED 3 2"}));
}

TEST_F(StoreSaveBridgeTest, TheBlob1099RecordIsToldOnceQueued) {
    auto k = editConnection();
    store::Context& c = *k->managedObjectContext();
    // Of the two records inserted, number 52 is the one that gives the notice; 60 is there to show
    // that others do not.
    c.insert(QStringLiteral("blobs"))->setValue(u"recNum", 52);
    auto other = c.insert(QStringLiteral("blobs"));
    other->setValue(u"recNum", 60);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    // Right after the commit nothing has been told yet; the notice comes when the queue runs.
    EXPECT_EQ(trace.calls.count("NOTIFY_1099CATEGORYCHANGED local"), 0);
    RunLoop::drainDeferred();
    EXPECT_EQ(trace.calls.count("NOTIFY_1099CATEGORYCHANGED local"), 1);

    // Another BLOB changed: nothing; any BLOB deleted: once.
    other->setValue(u"recNum", 61);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    c.deleteObject(other);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    RunLoop::drainDeferred();
    // The trace was not cleared, so this is the first notice plus one for the deletion. The change
    // from 60 to 61 added none.
    EXPECT_EQ(trace.calls.count("NOTIFY_1099CATEGORYCHANGED local"), 2);
}

TEST_F(StoreSaveBridgeTest, ActivitiesTripsAndSettingsRecordsAreToldInTheirOrder) {
    auto k = editConnection();
    store::Context& c = *k->managedObjectContext();
    // DateType takes the day first, then the month: (10, 4, ...) is the tenth of April.
    const QDateTime april10 = DateType(10, 4, 124).ToNormalizedNSDate();
    const QDateTime april12 = DateType(12, 4, 124).ToNormalizedNSDate();
    auto activity = c.insert(QStringLiteral("activities"));
    activity->setValue(u"recNum", 5);
    activity->setValue(u"date", april10);
    auto trip = c.insert(QStringLiteral("vehicleTrips"));
    trip->setValue(u"recNum", 6);
    // The end date is the one a trip's deletion notice carries later in this test.
    trip->setValue(u"endDate", april12);
    c.insert(QStringLiteral("budgets"))->setValue(u"year", 2024);
    auto field = c.insert(QStringLiteral("customEdListFields"));
    field->setValue(u"recNum", 1);
    c.insert(QStringLiteral("auditMasters"))->setValue(u"recNum", 1);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    // What is told during the save itself. The custom field and the audit record are missing here,
    // since their notices are queued.
    const QStringList now = {
        "NOTIFY_DOCUMENT_CONTEXT_WILL_UPDATE local",
        "NOTIFY_CONTEXTSAVE_LOCAL local",
        "NOTIFY_TRANSLINKCHANGESTART local",
        "NOTIFY_TRANSLINKCHANGESTOP local",
        "NOTIFY_TEJ_TACT_ADDED local",
        "NOTIFY_VEHICLE_TRIP_ADDED local",
        "NOTIFY_BUDGETCHANGED local",
        "edListProxies local",
        "NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE local",
    };
    // Compared before the queue runs, to show that the other notices are really held back.
    EXPECT_EQ(trace.calls, now);
    RunLoop::drainDeferred();
    const QStringList queued = {"NOTIFY_CUSTFIELDCHANGED local", "NOTIFY_CFN_CHANGED local",
                                "NOTIFY_AUDIT_RECORD_ADDED local"};
    // The trace was not cleared in between, so the queued notices follow those of the save.
    EXPECT_EQ(trace.calls, now + queued);
    const TFNotice* added = notice(NOTIFY_TEJ_TACT_ADDED);
    ASSERT_TRUE(added && added->dat1().pointerAs<FTimeActivityFType>());
    // The notice carries a record made from the stored object, with its date converted back to a
    // DateType.
    EXPECT_EQ(added->dat1().pointerAs<FTimeActivityFType>()->date, DateType(10, 4, 124));
    EXPECT_EQ(added->dat2().integerValue(), 5);
    const TFNotice* tripAdded = notice(NOTIFY_VEHICLE_TRIP_ADDED);
    ASSERT_TRUE(tripAdded && tripAdded->dat1().pointerAs<VehicleTrip>());
    EXPECT_EQ(tripAdded->dat1().pointerAs<VehicleTrip>()->recNum, 6);

    trace.calls.clear();
    activity->setValue(u"notes", QStringLiteral("call"));
    trip->setValue(u"notes", QStringLiteral("airport"));
    // Changing an existing field record brings the WILLCHANGE notice checked below; the insertion
    // above did not.
    field->setValue(u"recNum", 2);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    ASSERT_GE(trace.calls.size(), 2);
    // Second in the list, ahead of the notices for the changed records, so that listeners hear of
    // it before those.
    EXPECT_EQ(trace.calls[1], QStringLiteral("NOTIFY_CUSTFIELDWILLCHANGE local"));
    EXPECT_EQ(trace.calls.count("NOTIFY_TEJ_TACT_MODIFIED local"), 1);
    EXPECT_EQ(trace.calls.count("NOTIFY_VEHICLE_TRIP_MODIFIED local"), 1);

    trace.calls.clear();
    trace.notices.clear();
    c.deleteObject(activity);
    c.deleteObject(trip);
    ASSERT_FALSE(store::CommitPendingChanges(*k).isSet());
    const TFNotice* gone = notice(NOTIFY_TEJ_TACT_DELETING);
    ASSERT_TRUE(gone);
    // A deletion carries numbers instead of a record: the date as a number, then the record
    // number.
    EXPECT_EQ(gone->dat1().integerValue(), DateType(10, 4, 124).Get());
    EXPECT_EQ(gone->dat2().integerValue(), 5);
    const TFNotice* tripGone = notice(NOTIFY_VEHICLE_TRIP_DELETING);
    ASSERT_TRUE(tripGone);
    // For a trip the date is its end date, 12 April.
    EXPECT_EQ(tripGone->dat1().integerValue(), DateType(12, 4, 124).Get());
    EXPECT_EQ(tripGone->dat2().integerValue(), 6);
}

// Activities and trips saved through the main connection are told as those of any other connection: added
// and modified as saved, deleted with their committed date and number.
TEST_F(StoreSaveBridgeTest, ActivitiesAndTripsSavedThroughTheMainConnectionAreTold) {
    // The main connection itself. For transactions its saves give no such notices, but activities
    // and trips are told here too.
    store::TFCoreDataAccess& k = doc->connection();
    store::Context& c = *k.managedObjectContext();
    auto activity = c.insert(QStringLiteral("activities"));
    activity->setValue(u"recNum", 7);
    activity->setValue(u"date", DateType(3, 5, 124).ToNormalizedNSDate());
    auto trip = c.insert(QStringLiteral("vehicleTrips"));
    trip->setValue(u"recNum", 8);
    trip->setValue(u"endDate", DateType(4, 5, 124).ToNormalizedNSDate());
    ASSERT_FALSE(store::CommitPendingChanges(k).isSet());
    const TFNotice* added = notice(NOTIFY_TEJ_TACT_ADDED);
    ASSERT_TRUE(added && added->dat1().pointerAs<FTimeActivityFType>());
    EXPECT_EQ(added->dat1().pointerAs<FTimeActivityFType>()->date, DateType(3, 5, 124));
    EXPECT_EQ(added->dat2().integerValue(), 7);
    EXPECT_TRUE(notice(NOTIFY_VEHICLE_TRIP_ADDED));
    trace.notices.clear();
    activity->setValue(u"actNote", QStringLiteral("call"));
    ASSERT_FALSE(store::CommitPendingChanges(k).isSet());
    const TFNotice* modified = notice(NOTIFY_TEJ_TACT_MODIFIED);
    ASSERT_TRUE(modified && modified->dat1().pointerAs<FTimeActivityFType>());
    EXPECT_EQ(modified->dat1().pointerAs<FTimeActivityFType>()->actNote, QStringLiteral("call"));
    // The trip was not touched in this save, so it must not be told as modified.
    EXPECT_FALSE(notice(NOTIFY_VEHICLE_TRIP_MODIFIED));
    trace.notices.clear();
    // Both are deleted in one save, and each gets its own notice below.
    c.deleteObject(activity);
    c.deleteObject(trip);
    ASSERT_FALSE(store::CommitPendingChanges(k).isSet());
    const TFNotice* gone = notice(NOTIFY_TEJ_TACT_DELETING);
    ASSERT_TRUE(gone);
    // The date was set in the first save; the change to the note in between did not affect it.
    EXPECT_EQ(gone->dat1().integerValue(), DateType(3, 5, 124).Get());
    EXPECT_EQ(gone->dat2().integerValue(), 7);
    const TFNotice* tripGone = notice(NOTIFY_VEHICLE_TRIP_DELETING);
    ASSERT_TRUE(tripGone);
    EXPECT_EQ(tripGone->dat1().integerValue(), DateType(4, 5, 124).Get());
    EXPECT_EQ(tripGone->dat2().integerValue(), 8);
}

} // namespace
