// The transaction engine's converter names and the record layer's converters are one mapping: a
// record written through either reads back the same through either.

#include "RecordStoreFixture.h"

#include "records/RecordConverters.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/TFUserMO.h"

#include <QTimeZone>

using namespace recordtest;
using store::ObjectPtr;

namespace {

// Always positive: the sign is fixed here, so a negative amount needs BalCreate itself.
BalType money(uint32_t units, uint8_t cents) {
    return BalCreate(kBalPositive, units, cents);
}

} // namespace

// Stores what a transaction refers to, account 5 and user u-bob, and fills a header (10), a line
// (11) and a link (12) tied together by record number. Those three stay in memory: each test
// decides how and in what order they reach the store, since that order settles which references
// can be resolved.
class TransConverters : public RecordStoreTest {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        Accnt a;
        a.recNum = 5;
        a.name = QStringLiteral("Checking");
        ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 5, a, QStringLiteral("recNum")));
        // A user other than the one logged in edited the transaction last.
        ObjectPtr u = ctx().insert(cUsersTableID);
        u->setValue(u"userUUID", QStringLiteral("u-bob"));
        u->setValue(u"userID", QStringLiteral("bob"));
        ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
        // This object carries the UUID but no userID. The name bob sits in the stored row, so a
        // read that returns it has gone to the store and not to this object.
        bob = std::make_shared<TFUserMO>();
        bob->userUUID = QStringLiteral("u-bob");

        header.recNum = 10;
        header.transNum = 3;
        header.date = DateType(4, 5, 112);
        header.refDoc = QStringLiteral("1001");
        header.firstTarg = 11;
        header.addr[0] = QString(QChar(0x7F)); // the name's address, kept as written
        header.custPhone = QStringLiteral("555");
        header.fiBID2 = QStringLiteral("b2");
        header.sickAccrued = money(1, 50);
        header.lastEditByMO = bob;
        line.recNum = 11;
        line.master = 10;
        line.accnt = 5;
        line.amount = money(12, 34);
        line.unitPrice = money(6, 17);
        line.cleared = 2;
        line.reconcileDate = QDateTime(QDate(2012, 5, 31), QTime(0, 0), QTimeZone::utc());
        line.itemFromEst = true;
        line.lastEditByMO = bob;
        link.recNum = 12;
        link.tOne = 11;
        link.type = 15;
        link.amount = RecordAmounts::make(QntyCreate(kBalPositive, 2, 0, false));
        link.date = QDateTime(QDate(2012, 5, 4), QTime(0, 0), QTimeZone::utc());
    }

    std::shared_ptr<TFUserMO> bob;
    Master header;
    Target line;
    Link link;
};

TEST_F(TransConverters, BothEntryPointsWriteAndReadTheSameRecords) {
    ObjectPtr h = ctx().insert(cMastersTableID), l = ctx().insert(cTargsTableID),
              k = ctx().insert(cLinksTableID);
    // At this point no object bears number 11, so the header's firstTarg finds nothing. The line
    // written next does find master 10, and the second header write, through the other entry
    // point, then resolves firstTarg to 11. Without that second write the firstTarg check below
    // would fail.
    Master_Object2Entity(header, h.get());
    Target_Object2Entity(line, l.get());
    Object2Entity(header, *h); // the line exists now
    Link_Object2Entity(link, k.get());
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    EXPECT_TRUE(unmapped.isEmpty()) << unmapped.join(u' ').toStdString();

    Master m1, m2;
    Master_Entity2Object(*h, m1);
    Entity2Object(*h, m2);
    // IsDirtyComparedTo passes over recNum, so the number is compared on its own.
    EXPECT_FALSE(m1.IsDirtyComparedTo(m2));
    EXPECT_EQ(m1.recNum, m2.recNum);
    ASSERT_TRUE(m1.lastEditByMO);
    // The read brings back its own user object, which is not bob, and the comparison would count
    // that as a change. Lending it to the expected copy leaves the remaining fields to be judged.
    Master expected = header;
    expected.lastEditByMO = m1.lastEditByMO;
    EXPECT_FALSE(m1.IsDirtyComparedTo(expected));
    EXPECT_EQ(m1.firstTarg, 11);
    EXPECT_EQ(m1.addr[0], header.addr[0]);
    EXPECT_EQ(m1.lastEditByMO->userID, std::optional<QString>(QStringLiteral("bob")));

    // Two reads of the same line name the same user: the line does not look edited.
    Target t1, t2;
    Target_Entity2Object(*l, t1);
    Entity2Object(*l, t2);
    EXPECT_EQ(t1, t2);
    Target expectedLine = line;
    expectedLine.lastEditByMO = t1.lastEditByMO;
    EXPECT_FALSE(t1.IsDirtyComparedTo(expectedLine));
    // Header and line name the same stored user and are read in one context, so they must share
    // one user object, not hold two equal ones.
    EXPECT_EQ(t1.lastEditByMO, m1.lastEditByMO);
    EXPECT_EQ(t1.master, 10);
    EXPECT_EQ(t1.cleared, 2);

    Link k1, k2;
    Link_Entity2Object(*k, k1);
    Entity2Object(*k, k2);
    EXPECT_TRUE(k1.same(k2) && k1.same(link));
    EXPECT_TRUE(k1.amount->isQuantity());

    // Rewriting what was read changes nothing, whichever name writes it.
    Master_Object2Entity(m1, h.get());
    Object2Entity(t2, *l);
    Link_Object2Entity(k1, k.get());
    EXPECT_FALSE(h->hasChanges() || l->hasChanges() || k->hasChanges())
        << h->changedKeys().join(u',').toStdString() << "|" << l->changedKeys().join(u',').toStdString()
        << "|" << k->changedKeys().join(u',').toStdString();
}

// Reads records from dictionaries of committed values after the objects are gone. A reference to a
// record in the map resolves through the map; one to a record that still exists outside it needs
// the context.
TEST_F(TransConverters, CommittedValuesOfADeletedTransactionReadBackWithOrWithoutAContext) {
    for (int pass = 0; pass < 2; ++pass) { // the header's first line resolves on the second pass
        ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 10, header, QStringLiteral("recNum")));
        ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, 11, line, QStringLiteral("recNum")));
    }
    ASSERT_EQ(1, DBWriteRecordObject(*conn, cLinksTableID, 12, link, QStringLiteral("recNum")));
    ObjectPtr h = byRecNum(*conn, cMastersTableID, 10), l = byRecNum(*conn, cTargsTableID, 11),
              k = byRecNum(*conn, cLinksTableID, 12);
    ASSERT_TRUE(h && l && k);
    // Taken while the objects still exist, and keyed by object id. The records refer to one
    // another, so each conversion below gets the whole map and not just its own entry.
    CommittedValuesMap map;
    for (const ObjectPtr& o : {h, l, k})
        map.insert(o->objectId(), o->committedValues());
    for (const ObjectPtr& o : {k, l, h})
        ctx().deleteObject(o);
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());

    // The cast gives both entries of the list one type, which the loop needs to deduce it. With a
    // null context the map is the one source left for resolving references.
    for (store::Context* context : {&ctx(), static_cast<store::Context*>(nullptr)}) {
        SCOPED_TRACE(context ? "context" : "no context");
        Master m;
        EntityDict2Object(map.value(h->objectId()), m, context, &map);
        EXPECT_EQ(m.refDoc, header.refDoc);
        EXPECT_EQ(m.firstTarg, 11);
        Target t;
        EntityDict2Object(map.value(l->objectId()), t, context, &map);
        EXPECT_EQ(t.master, 10);
        EXPECT_EQ(t.amount, line.amount);
        // The account still exists: found in the context, not through the map.
        EXPECT_EQ(t.accnt, context ? 5 : 0);
        // The editor is a stored user outside the map, so it behaves like the account: present
        // with a context, null without one.
        EXPECT_EQ(t.lastEditByMO != nullptr, context != nullptr);
        Link k1;
        EntityDict2Object(map.value(k->objectId()), k1, context, &map);
        EXPECT_EQ(k1.tOne, 11u);
        EXPECT_TRUE(k1.amount->isQuantity());
    }
}

// The committed values read straight from the objects are what the committed-values map gives, for an
// untouched header and line, for changed ones (texts, amounts, dates, a relationship, the editor) and
// for a line whose header goes in the same save.
TEST_F(TransConverters, CommittedValuesReadFromTheObjectAreWhatTheirMapGives) {
    Accnt other;
    other.recNum = 6;
    other.name = QStringLiteral("Savings");
    ASSERT_EQ(1, DBWriteRecord(*conn, cAccountsTableID, 6, other, QStringLiteral("recNum")));
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 10, header, QStringLiteral("recNum")));
        ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, 11, line, QStringLiteral("recNum")));
    }
    ObjectPtr h = byRecNum(*conn, cMastersTableID, 10), l = byRecNum(*conn, cTargsTableID, 11);
    ASSERT_TRUE(h && l);
    // Builds the map afresh on each call, reads header and line both from it and straight from the
    // objects, and compares the two. The last checks compare with the fixture's unedited records,
    // so after an edit the function also proves that pending values do not leak into committed
    // ones.
    auto expectSame = [&](const char* step) {
        SCOPED_TRACE(step);
        CommittedValuesMap map;
        for (const ObjectPtr& o : {h, l})
            map.insert(o->objectId(), o->committedValues());
        Master fromMap, fromObject;
        EntityDict2Object(map.value(h->objectId()), fromMap, &ctx(), &map);
        CommittedEntity2Object(*h, fromObject);
        EXPECT_FALSE(fromObject.IsDirtyComparedTo(fromMap));
        EXPECT_EQ(fromObject.recNum, fromMap.recNum);
        EXPECT_EQ(fromObject.lastEditByMO, fromMap.lastEditByMO);
        Target lineFromMap, lineFromObject;
        EntityDict2Object(map.value(l->objectId()), lineFromMap, &ctx(), &map);
        CommittedEntity2Object(*l, lineFromObject);
        EXPECT_FALSE(lineFromObject.IsDirtyComparedTo(lineFromMap));
        EXPECT_EQ(lineFromObject.recNum, lineFromMap.recNum);
        EXPECT_EQ(lineFromObject.master, 10);
        EXPECT_EQ(lineFromObject.accnt, 5);
        EXPECT_EQ(lineFromObject.lastEditByMO, lineFromMap.lastEditByMO);
        // Both are the line and the header as written.
        Target expectedLine = line;
        expectedLine.lastEditByMO = lineFromObject.lastEditByMO;
        EXPECT_FALSE(lineFromObject.IsDirtyComparedTo(expectedLine));
        Master expected = header;
        expected.lastEditByMO = fromObject.lastEditByMO;
        EXPECT_FALSE(fromObject.IsDirtyComparedTo(expected));
    };
    expectSame("untouched");

    Target changed = line;
    changed.amount = money(99, 1);
    changed.memo = QStringLiteral("changed");
    changed.cleared = 1;
    changed.accnt = 6;
    changed.reconcileDate = QDateTime();
    changed.date = DateType(5, 5, 112);
    changed.lastEditByMO = nullptr;
    Object2Entity(changed, *l);
    // A second pending value on top of the first: the committed memo must still be the saved one,
    // not the value that was replaced here.
    l->setValue(u"memo", QStringLiteral("changed twice"));
    Master header2 = header;
    header2.refDoc = QStringLiteral("2002");
    header2.sickAccrued = money(3, 0);
    header2.custPhone = QString();
    Object2Entity(header2, *h);
    // Without pending changes the next comparison would merely repeat the untouched case.
    ASSERT_TRUE(l->hasChanges() && h->hasChanges());
    expectSame("changed");

    // The deletion is left unsaved. The line's master must still read as 10, because the committed
    // reference outlives the header's pending removal.
    ctx().deleteObject(h);
    expectSame("header deleted");
}

// A record read earlier holds a user object that later reads might share. The test changes the
// stored user and checks that a new read gets the new values without the held object being
// touched.
TEST_F(TransConverters, AReadNeverChangesAUserOtherRecordsHold) {
    ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 10, header, QStringLiteral("recNum")));
    ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, 11, line, QStringLiteral("recNum")));
    Target held;
    ASSERT_EQ(kReadFound, DBReadRecord(*connection(), cTargsTableID, 11, &held, QStringLiteral("recNum")));
    ASSERT_TRUE(held.lastEditByMO);
    // Keeping the pointer is not enough to notice a change made inside the object, so the login
    // time is copied out as a value as well.
    const std::shared_ptr<const TFUserMO> before = held.lastEditByMO;
    const QDateTime lastLogInBefore = before->lastLogIn;
    const QDateTime loggedIn(QDate(2012, 6, 1), QTime(9, 30), QTimeZone::utc());

    // The stored user is renamed and logs in; the header that names the same user is read again.
    ObjectPtr u = fetchOne(*conn, cUsersTableID, store::Predicate());
    ASSERT_TRUE(u);
    u->setValue(u"userID", QStringLiteral("robert"));
    u->setValue(u"lastLogIn", loggedIn);
    ASSERT_FALSE(CommitPendingChanges(*conn).isSet());
    Master read;
    ASSERT_EQ(kReadFound, DBReadRecord(*connection(), cMastersTableID, 10, &read, QStringLiteral("recNum")));
    ASSERT_TRUE(read.lastEditByMO);
    EXPECT_EQ(read.lastEditByMO->userID, std::optional<QString>(QStringLiteral("robert")));
    EXPECT_EQ(read.lastEditByMO->lastLogIn, loggedIn);

    // The line read before still holds the user as it was read.
    EXPECT_EQ(held.lastEditByMO, before);
    EXPECT_EQ(held.lastEditByMO->userID, std::optional<QString>(QStringLiteral("bob")));
    EXPECT_EQ(held.lastEditByMO->lastLogIn, lastLogInBefore);
    // Makes sure the two times differ, without which the check before it could pass on an
    // overwritten user.
    EXPECT_NE(lastLogInBefore, loggedIn);
    // Reads of the user as it now stands share one object.
    Target again;
    ASSERT_EQ(kReadFound, DBReadRecord(*connection(), cTargsTableID, 11, &again, QStringLiteral("recNum")));
    EXPECT_EQ(again.lastEditByMO, read.lastEditByMO);
}

// A fetched line is read through its packed row and resolved keys; a line changed in its context is
// read through the values it holds by name. Both give every field alike, whether the header is loaded
// in the context or only named by the line.
TEST_F(TransConverters, APackedLineReadsEveryFieldAsAChangedOneDoes) {
    // Three copies of the fixture's line: the first stays as it is, the second gets edge values in
    // many fields, the third becomes a default record. The references taken below stay valid
    // because the vector does not grow afterwards.
    std::vector<Target> lines(3, line);
    Target& full = lines[1];
    full.recNum = 21;
    full.master = 10;
    full.accnt = 5;
    full.siblingAccnt = 5;
    full.date = DateType(29, 2, 112);
    full.dueDate = LowDate();
    full.latestLinkDate = DateType(31, 12, 127);
    full.serviceDate = DateType(1, 1, 70);
    full.billedDate = DateType(15, 7, 99);
    full.thruDate = NullDate();
    full.reconcileDate = DistantPast();
    full.amount = BalCreate(kBalNegative, 4000000, 7);
    full.openBalance = money(1, 1);
    full.cogsAmount = money(0, 99);
    full.quantity = QntyCreate(kBalNegative, 3, 5, false);
    full.vatAmount = money(2, 50);
    full.documentNum = -7;
    full.nextTarg = 22;
    full.thisTarg = 21;
    full.view = 32767;
    full.clas = -1;
    full.payItem = 9;
    full.isReimb = 3;
    full.cleared = 1;
    full.memo = QStringLiteral("a memo longer than the short text a row keeps in its bytes");
    full.uom = QStringLiteral("ea");
    full.custFieldData[4] = QStringLiteral("\u00e9t\u00e9");
    for (bool TargetFields::*flag :
         {&TargetFields::paid, &TargetFields::isSource, &TargetFields::noPost, &TargetFields::isCCFee,
          &TargetFields::isEstimate, &TargetFields::toPrint})
        full.*flag = true;
    full.itemFromEst = false;
    Target& bare = lines[2];
    bare = Target();
    bare.recNum = 31;
    for (int pass = 0; pass < 2; ++pass) { // lines and header name each other on the second pass
        ASSERT_EQ(1, DBWriteRecord(*conn, cMastersTableID, 10, header, QStringLiteral("recNum")));
        for (const Target& t : lines)
            ASSERT_EQ(1, DBWriteRecord(*conn, cTargsTableID, t.recNum, t, QStringLiteral("recNum")));
    }

    for (bool headerLoaded : {false, true}) {
        SCOPED_TRACE(headerLoaded ? "header loaded" : "header not loaded");
        // One context holds one object per row, so the untouched line and the edited one need a
        // connection each.
        auto packedSide = connection(), changedSide = connection();
        // Not read again: the pointer is kept so that the header stays loaded in the packed side's
        // context through the inner loop.
        ObjectPtr heldHeader = headerLoaded ? byRecNum(*packedSide, cMastersTableID, 10) : nullptr;
        for (const Target& written : lines) {
            ObjectPtr packed = byRecNum(*packedSide, cTargsTableID, written.recNum);
            ObjectPtr changed = byRecNum(*changedSide, cTargsTableID, written.recNum);
            ASSERT_TRUE(packed && changed);
            const QVariant memo = changed->value(u"memo");
            // Setting the memo and putting it back leaves every value as fetched, yet the object
            // has been changed in its context, which sends its read down the by-name path.
            ASSERT_TRUE(changed->setValue(u"memo", QStringLiteral("changed")));
            ASSERT_TRUE(changed->setValue(u"memo", memo));
            Target fast, byName;
            Target_Entity2Object(*packed, fast);
            Target_Entity2Object(*changed, byName);
            // Each context makes its own user object.
            ASSERT_EQ(fast.lastEditByMO != nullptr, byName.lastEditByMO != nullptr);
            byName.lastEditByMO = fast.lastEditByMO;
            EXPECT_EQ(fast, byName) << written.recNum;
            Target expected = written;
            expected.lastEditByMO = fast.lastEditByMO;
            EXPECT_FALSE(fast.IsDirtyComparedTo(expected)) << written.recNum;
            EXPECT_EQ(fast.master, written.master);
            EXPECT_EQ(fast.date, written.date);
            EXPECT_EQ(fast.dueDate, written.dueDate);
            EXPECT_EQ(fast.isReimb, written.isReimb);
            EXPECT_EQ(fast.view, written.view);
        }
    }
}
