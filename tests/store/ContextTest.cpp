/*
 * Tests the object store through its Context class, against a real SQLite file. The usual path is
 * to insert or change objects in one context, save, and read back through a second context on the
 * same store, so that the checks see stored rows and not objects still in memory. Other tests look
 * at what a context reports about itself: pending changes, errors, notices, and how many objects
 * it keeps. Expected lists lean on record numbers that are chosen per test, so a changed number
 * usually means changing the expected values further down. Checks on a subclassed account go
 * through static hooks, which have to be cleared before the locals they refer to are gone.
 */
#include "StoreFixture.h"

#include <QTimeZone>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace store;
using storetest::StoreTest;

namespace {
// Compares ids without regard to order, so a test does not depend on the sequence in which a
// notice lists its objects. An id listed twice collapses into one.
QSet<ObjectId> idsOf(const QList<SavedObject>& l) {
    QSet<ObjectId> s;
    for (const auto& x : l)
        s.insert(x.id);
    return s;
}
// An empty filter gives a default Predicate instead of handing empty text to the parser, and
// `args` is then not used: req("targs") asks for the whole entity.
FetchRequest req(const char* entity, const QString& f = {}, const QVariantList& args = {}) {
    return FetchRequest(QString::fromLatin1(entity), f.isEmpty() ? Predicate() : Predicate::format(f, args));
}
// The names of the stored accounts, as a fresh context reads them.
QStringList storedAccountNames(const std::shared_ptr<Store>& store) {
    // The context is new on each call, so the names come from rows and not from objects another
    // context still holds. No sort is set; the callers that compare the whole list expect the
    // order in which the accounts were inserted.
    Context r(store);
    QStringList names;
    for (const auto& o : r.fetch(FetchRequest(QStringLiteral("accounts"))))
        names << o->value(u"name").toString();
    return names;
}
} // namespace

// Two saves are compared through their notices: the first holds inserts alone, the second mixes
// one insert, one update and one deletion.
TEST_F(StoreTest, SaveWritesInsertsUpdatesAndDeletesAndReportsThem) {
    Context c(store);
    auto a = account(c, 1, QStringLiteral("Cash"));
    auto b = account(c, 2, QStringLiteral("Bank"));
    auto x = account(c, 3, QStringLiteral("Gone"));
    EXPECT_TRUE(a->objectId().isTemporary());
    QList<SaveNotice> notices;
    // A lambda connected without a receiver runs directly inside save(), so the list is already
    // filled when save() returns.
    QObject::connect(&c, &Context::didSave, [&](const SaveNotice& n) { notices << n; });
    ASSERT_TRUE(c.save());
    ASSERT_EQ(notices.size(), 1);
    // The ids on the right are read after the save, when they are no longer temporary, so the
    // notice has to carry the ids the rows were stored under.
    EXPECT_EQ(idsOf(notices[0].inserted), (QSet<ObjectId>{a->objectId(), b->objectId(), x->objectId()}));
    EXPECT_FALSE(a->objectId().isTemporary());
    EXPECT_FALSE(c.hasChanges());

    // From here `a` has two states: value() gives the pending text, while committedValues() gives
    // the one last saved, which is still "Cash".
    a->setValue(u"name", QStringLiteral("Petty cash"));
    c.deleteObject(x);
    EXPECT_TRUE(a->isUpdated());
    EXPECT_TRUE(x->isDeleted());
    EXPECT_EQ(a->changedKeys(), QStringList({"name"}));
    EXPECT_EQ(a->committedValues({"name"}).value("name").toString(), QStringLiteral("Cash"));
    auto y = account(c, 4, QStringLiteral("New"));
    ASSERT_TRUE(c.save());
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(idsOf(notices[1].inserted), QSet<ObjectId>{y->objectId()});
    EXPECT_EQ(idsOf(notices[1].updated), QSet<ObjectId>{a->objectId()});
    EXPECT_EQ(idsOf(notices[1].deleted), QSet<ObjectId>{x->objectId()});
    // The notice keeps the names of the changed keys itself, so a listener can still read them
    // once the save has cleared the object's own changes.
    EXPECT_EQ(notices[1].updated.first().changedKeys, QStringList({"name"}));
    EXPECT_FALSE(x->isValid()); // a held pointer to a deleted object is told so
    EXPECT_FALSE(x->setValue(u"name", QStringLiteral("back")));

    // A second context reads what was written.
    Context r(store);
    auto names = r.fetch(FetchRequest(QStringLiteral("accounts")));
    QStringList got;
    for (const auto& o : names)
        got << o->value(u"name").toString();
    EXPECT_EQ(got, QStringList({"Petty cash", "Bank", "New"}));
    // An insert stores version 1 and each later update adds one, so the renamed account is at 2.
    EXPECT_EQ(names[0]->storeVersion(), 2);
}

// New objects of several entities in turn (an account, a line of it, a name, ...) are each written
// whole into their own table by one save.
TEST_F(StoreTest, NewObjectsOfEntitiesInTurnAreEachWrittenWhole) {
    Context c(store);
    // The record numbers lie in separate ranges (1 to 3, 101 to 103, 201 to 203), so a value
    // written to another entity's table or to a neighbouring row shows up in the lists below.
    for (int k = 1; k <= 3; ++k) {
        auto a = account(c, k, QStringLiteral("Account %1").arg(k), k);
        auto line = c.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", 100 + k);
        line->setValue(u"memo", QStringLiteral("line %1").arg(k));
        // The account is not saved yet, so the line points at a temporary id. The save has to turn
        // it into the stored key, which the last loop of the test follows back.
        line->setToOne(u"accntMO", a);
        auto name = c.insert(QStringLiteral("names"));
        name->setValue(u"recNum", 200 + k);
        name->setValue(u"name", QStringLiteral("Name %1").arg(k));
    }
    ASSERT_TRUE(c.save());
    Context r(store);
    auto read = [&](const QString& entity, QStringView key) {
        FetchRequest request(entity);
        request.sort = {SortDescriptor{QStringLiteral("recNum"), true, {}}};
        QStringList out;
        for (const auto& o : r.fetch(request))
            out << QStringLiteral("%1 %2").arg(o->value(u"recNum").toInt()).arg(o->value(key).toString());
        return out;
    };
    EXPECT_EQ(read(QStringLiteral("accounts"), u"name"),
              QStringList({"1 Account 1", "2 Account 2", "3 Account 3"}));
    EXPECT_EQ(read(QStringLiteral("targs"), u"memo"),
              QStringList({"101 line 1", "102 line 2", "103 line 3"}));
    EXPECT_EQ(read(QStringLiteral("names"), u"name"),
              QStringList({"201 Name 1", "202 Name 2", "203 Name 3"}));
    for (const auto& line : r.fetch(FetchRequest(QStringLiteral("targs"))))
        EXPECT_EQ(line->toOne(u"accntMO")->value(u"recNum").toInt(), line->value(u"recNum").toInt() - 100);
}

// The three lines come back in the order they were inserted: rows[0] is `t` with values set,
// rows[1] is `z` with a zero amount and nothing else, rows[2] is `n` with a NaN amount.
TEST_F(StoreTest, ValuesKeepTheirKindsThroughTheStore) {
    Context c(store);
    auto t = c.insert(QStringLiteral("targs"));
    auto z = c.insert(QStringLiteral("targs"));
    auto n = c.insert(QStringLiteral("targs"));
    // The 123 milliseconds are there on purpose: storage in whole seconds would fail the
    // comparison after the read.
    const QDateTime when(QDate(2011, 12, 31), QTime(23, 59, 59, 123), QTimeZone::utc());
    EXPECT_TRUE(t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(u"1234567890.12345"))));
    EXPECT_TRUE(z->setValue(u"amount", QVariant::fromValue(Decimal::fromInt(0))));
    // NaN has to come back as NaN, and not as zero or as an unset value, which is why zero is
    // stored beside it.
    EXPECT_TRUE(n->setValue(u"amount", QVariant::fromValue(Decimal::nan())));
    EXPECT_TRUE(t->setValue(u"date", when));
    // Quotes, a percent sign and SQL text have to come back letter for letter. They would not if
    // the value were pasted into a statement or used as a format string.
    EXPECT_TRUE(t->setValue(u"memo", QStringLiteral("it's 100% \"right\"; DROP TABLE ZTARGS;--")));
    EXPECT_TRUE(t->setValue(u"rate", 0.585));
    EXPECT_FALSE(t->setValue(u"recNum", QStringLiteral("12"))); // text is no number here
    // 1 << 40 is 1099511627776, far above the 32-bit maximum of 2147483647. The cast comes before
    // the shift because shifting a plain 32-bit int by 40 is undefined.
    EXPECT_FALSE(t->setValue(u"recNum", qlonglong(1) << 40));   // out of the 32-bit range
    EXPECT_FALSE(t->setValue(u"nosuchkey", 1));
    auto blob = c.insert(QStringLiteral("blobs"));
    blob->setValue(u"blobData", QVariant::fromValue(Blob(QByteArray("\x01\x02", 2), 1)));
    // The length is passed because the data starts with a zero byte; taken as a C string it would
    // be empty. The value read back must have all four bytes.
    blob->setValue(u"image", QByteArray("\x00png", 4));
    blob->setValue(u"scratch", QStringLiteral("not stored"));
    ASSERT_TRUE(c.save());

    Context r(store);
    auto rows = r.fetch(req("targs"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->value(u"amount").value<Decimal>().toString(), QStringLiteral("1234567890.12345"));
    EXPECT_TRUE(rows[1]->value(u"amount").value<Decimal>().isZero());
    EXPECT_TRUE(rows[2]->value(u"amount").value<Decimal>().isNaN());
    EXPECT_EQ(rows[0]->value(u"date").toDateTime(), when);
    EXPECT_TRUE(dates::isDistantPast(rows[1]->value(u"date").toDateTime())); // the default shim
    // A text that was never set reads as a string variant with no characters, not as an invalid
    // variant.
    EXPECT_EQ(rows[1]->value(u"memo"), QVariant(QString()));
    EXPECT_EQ(rows[0]->value(u"memo").toString(),
              QStringLiteral("it's 100% \"right\"; DROP TABLE ZTARGS;--"));
    EXPECT_DOUBLE_EQ(rows[0]->value(u"rate").toDouble(), 0.585);
    EXPECT_FALSE(rows[1]->value(u"rate").isValid());
    auto bl = r.fetch(req("blobs"));
    ASSERT_EQ(bl.size(), 1u);
    EXPECT_EQ(bl[0]->value(u"blobData").value<Blob>().data(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(bl[0]->value(u"blobData").value<Blob>().byteOrder(), 1);
    EXPECT_EQ(bl[0]->value(u"image").toByteArray(), QByteArray("\x00png", 4));
    EXPECT_EQ(bl[0]->value(u"scratch"), QVariant(QString())); // transient: back to its default
}

// Context `c` builds the links and saves them, `d` tries the delete rules one after another on the
// stored rows, and `f` reads the final state.
TEST_F(StoreTest, RelationshipsKeepTheirInversesAndDeleteRulesApply) {
    Context c(store);
    auto parent = account(c, 1, QStringLiteral("Income"));
    auto child = account(c, 2, QStringLiteral("Sales"));
    auto other = account(c, 3, QStringLiteral("Other"));
    auto m = c.insert(QStringLiteral("masters"));
    auto l1 = c.insert(QStringLiteral("targs"));
    auto l2 = c.insert(QStringLiteral("targs"));
    // Setting one side updates the other at once, before any save: the parent already lists the
    // child on the next line.
    EXPECT_TRUE(child->setToOne(u"parentMO", parent));
    EXPECT_EQ(parent->toManyIds(u"children"), QList<ObjectId>{child->objectId()});
    // A child has a single parent, so adding it to another list has to take it off the first and
    // turn its own `parentMO` round as well.
    EXPECT_TRUE(other->addToMany(u"children", child)); // moves the child
    EXPECT_TRUE(parent->toManyIds(u"children").isEmpty());
    EXPECT_EQ(child->toOne(u"parentMO"), other);
    l1->setToOne(u"masterMO", m);
    l2->setToOne(u"masterMO", m);
    // The inverse of `accntMO` is the account's `targets` list. This gives account 1 one line,
    // whose disappearance is checked after the header is deleted.
    l1->setToOne(u"accntMO", parent);
    ASSERT_TRUE(c.save());

    Context d(store);
    // Account 3 took over account 2 above, so it is the one with a sub-account, and the delete
    // rule has to protect it.
    auto parents = d.fetch(req("accounts", "recNum == 3"));
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0]->toMany(u"children").size(), 1u);
    // Deny: an account with lines or sub-accounts is not deleted.
    d.deleteObject(parents[0]);
    Error e;
    // The refusal comes from save() and not from deleteObject(), so the deletion is still pending
    // afterwards.
    EXPECT_FALSE(d.save(&e));
    EXPECT_EQ(e.code, codes::DeleteDenied);
    // Without the rollback the refused deletion would stay pending, and the next save in this
    // context would be denied for the same reason.
    d.rollback();
    EXPECT_FALSE(parents[0]->isDeleted());
    // Cascade: deleting a header deletes its lines; nullify clears the line's account's list.
    auto masters = d.fetch(req("masters"));
    d.deleteObject(masters[0]);
    // Pending changes are worked through first, so the count covers the cascade: the header and
    // its lines `l1` and `l2` make 3.
    d.processPendingChanges();
    EXPECT_EQ(d.deletedObjects().size(), 3u);
    ASSERT_TRUE(d.save(&e)) << e.description().toStdString();
    EXPECT_EQ(d.count(req("targs")), 0);
    auto income = d.fetch(req("accounts", "recNum == 1"));
    EXPECT_TRUE(income[0]->toManyIds(u"targets").isEmpty());
    // A child moved back and the old parent deleted, all in one save.
    auto sales = d.fetch(req("accounts", "recNum == 2"))[0];
    // Account 3 can go only because its one child leaves it in the same save. The deny rule
    // therefore has to judge the pending links; by the stored rows account 3 still has a
    // sub-account.
    sales->setToOne(u"parentMO", income[0]);
    d.deleteObject(d.fetch(req("accounts", "recNum == 3"))[0]);
    ASSERT_TRUE(d.save(&e)) << e.description().toStdString();
    Context f(store);
    EXPECT_EQ(f.fetch(req("accounts", "recNum == 2"))[0]->toOne(u"parentMO")->value(u"recNum").toInt(), 1);
}

// Covers links where neither side is a plain list of children: a name with one note pad, and users
// with roles.
TEST_F(StoreTest, OneToOneAndManyToManyRelationships) {
    Context c(store);
    auto n = c.insert(QStringLiteral("names"));
    auto p1 = c.insert(QStringLiteral("notePads"));
    auto p2 = c.insert(QStringLiteral("notePads"));
    n->setToOne(u"notePad", p1);
    EXPECT_EQ(p1->toOne(u"nameMO"), n);
    // A one-to-one link has room for one partner on each side, so the new pair breaks the old one,
    // and `p1` is left with no name.
    p2->setToOne(u"nameMO", n); // takes the name from p1
    EXPECT_EQ(n->toOne(u"notePad"), p2);
    EXPECT_FALSE(p1->toOne(u"nameMO"));
    auto u1 = c.insert(QStringLiteral("tfUser"));
    auto u2 = c.insert(QStringLiteral("tfUser"));
    auto admin = c.insert(QStringLiteral("role"));
    u1->setValue(u"userID", QStringLiteral("ann"));
    u2->setValue(u"userID", QStringLiteral("bob"));
    admin->setValue(u"roleName", QStringLiteral("admin"));
    // The two users are linked from opposite ends, one through the user's `roles` and one through
    // the role's `users`. Both ways have to leave the same kind of link.
    u1->addToMany(u"roles", admin);
    admin->addToMany(u"users", u2);
    EXPECT_EQ(u2->toManyIds(u"roles"), QList<ObjectId>{admin->objectId()});
    ASSERT_TRUE(c.save());

    Context d(store);
    auto roles = d.fetch(req("role"));
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0]->toManyIds(u"users").size(), 2);
    auto ann = d.fetch(req("tfUser", "userID == 'ann'"))[0];
    // The link is removed from the user's side alone. The fresh context then checks it from the
    // role's side, where the two users have become one.
    ann->removeFromMany(u"roles", roles[0]);
    ASSERT_TRUE(d.save());
    Context e(store);
    EXPECT_EQ(e.fetch(req("role"))[0]->toManyIds(u"users").size(), 1);
    // Cascade along a to-one.
    auto name = e.fetch(req("names"))[0];
    // The name owns `p2` by now, so that pad is deleted along with it.
    e.deleteObject(name);
    ASSERT_TRUE(e.save());
    EXPECT_EQ(e.count(req("notePads")), 1); // p1 lost its name before the save and stays
}

// The stored rows and the pending changes disagree on purpose, so that a fetch has to combine
// them: rows leave the result, join it, or come from memory alone.
TEST_F(StoreTest, FetchSeesPendingChangesUnlessAskedNotTo) {
    Context c(store);
    // The last argument is the type: accounts 1, 3 and 5 get type 1, accounts 2 and 4 get type 0.
    for (int i = 1; i <= 5; ++i)
        account(c, i, QStringLiteral("A%1").arg(i), i % 2);
    ASSERT_TRUE(c.save());
    auto added = account(c, 6, QStringLiteral("A6"), 1);
    auto a2 = c.fetch(req("accounts", "recNum == 2"))[0];
    // Three pending changes bear on the query "type == 1": account 6 is new and matches, account 2
    // now matches, and account 1 is deleted. Together with the untouched 3 and 5 that leaves 6, 5,
    // 3, 2.
    a2->setValue(u"type", 1);
    c.deleteObject(c.fetch(req("accounts", "recNum == 1"))[0]);
    FetchRequest r = req("accounts", "type == 1");
    // The `false` asks for descending order.
    r.sort = {SortDescriptor{QStringLiteral("recNum"), false, {}}};
    QList<int> nums;
    for (const auto& o : c.fetch(r))
        nums << o->value(u"recNum").toInt();
    EXPECT_EQ(nums, QList<int>({6, 5, 3, 2}));
    EXPECT_EQ(c.count(r), 4);
    // Limit and offset have to count in the combined result: from 6, 5, 3, 2 skip one and take
    // two, which gives 5 and 3. Applied to the stored rows 5, 3, 1 they would give 3 and 1.
    r.limit = 2;
    r.offset = 1;
    nums.clear();
    for (const auto& o : c.fetch(r))
        nums << o->value(u"recNum").toInt();
    EXPECT_EQ(nums, QList<int>({5, 3}));
    // count() honours limit and offset as well, so it gives 2 here and not the 4 matches.
    EXPECT_EQ(c.count(r), 2);
    FetchRequest stored = req("accounts", "type == 1");
    // With pending changes left out, the deleted account 1 still counts and account 2 still has
    // its stored type 0.
    stored.includesPendingChanges = false;
    EXPECT_EQ(c.count(stored), 3); // 1, 3, 5 as saved
    EXPECT_EQ(c.fetchIds(stored).size(), 3);
    // Dictionaries and sums.
    FetchRequest dict = req("accounts", "recNum == 6");
    // "objectID" can be asked for beside ordinary properties and gives the object's id. Account 6
    // is not saved yet, so this dictionary has to be built from the pending object.
    dict.propertiesToFetch = {QStringLiteral("name"), QStringLiteral("objectID")};
    auto rows = c.fetchDictionaries(dict);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("name").toString(), QStringLiteral("A6"));
    EXPECT_EQ(rows[0].value("objectID").value<ObjectId>(), added->objectId());
    Error e;
    // A property the entity does not have gives an empty result and an error. The result alone
    // looks like "no match", so callers have to look at the error.
    EXPECT_TRUE(c.fetch(req("accounts", "nosuch == 1"), &e).empty());
    EXPECT_EQ(e.code, codes::BadRequest);
    // An entity that does not exist counts as -1, which keeps it apart from a count of 0.
    EXPECT_EQ(c.count(req("nosuchentity")), -1);
}

// Nothing is saved here, so the sum is taken over pending objects. The NaN is left out instead of
// spoiling the total: 0.10 + 0.20 + 1000000.005 is 1000000.305, a result that binary floating
// point would not give exactly.
TEST_F(StoreTest, SumsDecimalsExactly) {
    Context c(store);
    for (const char* v : {"0.10", "0.20", "NaN", "1000000.005"}) {
        auto t = c.insert(QStringLiteral("targs"));
        t->setValue(u"amount", QVariant::fromValue(Decimal::fromString(QString::fromLatin1(v))));
    }
    EXPECT_EQ(c.sum(req("targs"), QStringLiteral("amount")).value<Decimal>().toString(),
              QStringLiteral("1000000.305"));
}

TEST_F(StoreTest, FaultsLoadLazilyAndAGoneRowIsAnError) {
    Context c(store);
    auto a = account(c, 1, QStringLiteral("Cash"));
    ASSERT_TRUE(c.save());
    const ObjectId id = a->objectId();
    Context r(store);
    // objectWithId() hands out a fault without reading the row. The first value() call loads it,
    // which is why isFault() changes between the checks.
    auto f = r.objectWithId(id);
    EXPECT_TRUE(f->isFault());
    EXPECT_EQ(f->value(u"name").toString(), QStringLiteral("Cash"));
    EXPECT_FALSE(f->isFault());
    // The id survives the trip through its URI, and the context answers with the same object: it
    // keeps one object per id.
    EXPECT_EQ(r.objectWithId(store->idForUri(store->uriForId(id))), f);
    // The URI ends in the entity name and a "p" followed by the primary key, 1 for the first
    // account.
    EXPECT_TRUE(store->uriForId(id).endsWith(QStringLiteral("/accounts/p1")));
    // A URI that names another store gives a null id, although its entity and key exist here.
    EXPECT_TRUE(store->idForUri(QStringLiteral("x-tfstore://other/accounts/p1")).isNull());
    c.deleteObject(a);
    ASSERT_TRUE(c.save());
    // A new context is needed: `r` has already loaded this row and could answer from memory.
    Context g(store);
    auto gone = g.objectWithId(id);
    Error e;
    // fireFault() reports the missing row through the error. value() has no error to fill, so it
    // gives an invalid variant instead.
    EXPECT_FALSE(gone->fireFault(&e));
    EXPECT_EQ(e.code, codes::ObjectGone);
    EXPECT_FALSE(gone->value(u"name").isValid());
    // existingObject() checks that there is a row and returns null when there is none, whereas
    // objectWithId() above handed out a fault for the same id.
    EXPECT_FALSE(g.existingObject(id, &e));
}

TEST_F(StoreTest, RollbackAndResetDropChangesAndInvalidateObjects) {
    Context c(store);
    auto a = account(c, 1, QStringLiteral("Cash"));
    ASSERT_TRUE(c.save());
    a->setValue(u"name", QStringLiteral("Changed"));
    auto b = account(c, 2, QStringLiteral("New"));
    // Rollback treats the two differently: `a` has a stored state to return to, while `b` was
    // never saved, so the pointer to it becomes invalid.
    c.rollback();
    EXPECT_EQ(a->value(u"name").toString(), QStringLiteral("Cash"));
    EXPECT_FALSE(b->isValid());
    EXPECT_FALSE(c.hasChanges());
    c.setRetainsRegisteredObjects(true);
    // A reset goes further than a rollback: the saved, unchanged `a` is let go as well and its
    // pointer becomes invalid. The settings of the context stay, and so do the stored rows.
    c.reset();
    EXPECT_FALSE(a->isValid());
    EXPECT_TRUE(c.retainsRegisteredObjects());
    EXPECT_TRUE(c.registeredObjects().empty());
    EXPECT_EQ(c.count(req("accounts")), 1);
}

TEST_F(StoreTest, ValidationFailsTheSaveAndLeavesTheFileAlone) {
    Context c(store);
    auto a = account(c, 1, QStringLiteral("Cash"));
    // setValue() accepts the missing value; the rule that `recNum` is required is applied at the
    // save. An object may therefore be incomplete while it is being filled in.
    a->setValue(u"recNum", QVariant()); // required
    Error e;
    EXPECT_FALSE(c.save(&e));
    EXPECT_EQ(e.code, codes::MissingMandatory);
    EXPECT_EQ(e.userInfo.value(kValidationKeyKey).toString(), QStringLiteral("recNum"));
    // `a` is still pending after the failed save, so now two objects fail. The errors are then
    // wrapped: the code becomes ValidationMultiple and the details hold one entry for each.
    auto b = account(c, 2, QStringLiteral("Bank"));
    b->setValue(u"recNum", QVariant());
    EXPECT_FALSE(c.save(&e));
    EXPECT_EQ(e.code, codes::ValidationMultiple);
    EXPECT_EQ(e.userInfo.value(kDetailedErrorsKey).toList().size(), 2);
    Context r(store);
    EXPECT_EQ(r.count(req("accounts")), 0);
    // With validation off the same two accounts are written without a number, so the requirement
    // is upheld by the validation step and not by the table.
    c.setValidatesOnSave(false);
    EXPECT_TRUE(c.save(&e));
}

namespace {
// An account whose checks are set by the test; registered for the fixture's account class while it lives.
class RuleAccount : public Object {
public:
    using Rule = std::function<bool(Object&)>;
    using ValueRule = std::function<void(const QString& key, QVariant& value)>;
    // The hooks are static because the objects are made by a factory that takes no arguments,
    // which leaves a test no instance to set them on. All accounts of this class share them, in
    // every context. An empty hook lets the object pass.
    static inline Rule onInsert, onUpdate;
    static inline ValueRule onValue;
    bool validateForInsert(Error*) override { return !onInsert || onInsert(*this); }
    bool validateForUpdate(Error*) override { return !onUpdate || onUpdate(*this); }
    // `prop` is an index into the entity's property list, translated here so that rules can go by
    // name. The value is passed by reference, so a rule can replace it, but it cannot refuse it:
    // the result is always true.
    bool validateValue(int prop, QVariant& value, Error*) override {
        if (onValue)
            onValue(entity().properties[size_t(prop)].name, value);
        return true;
    }
};
// Has to be created before the first account of the test, since the class is chosen when an object
// is made.
struct RuleAccountClass {
    RuleAccountClass() {
        registerObjectClass(QStringLiteral("TestAccntMO"), [] { return std::make_shared<RuleAccount>(); });
    }
    // Runs on a failed ASSERT too, since that returns from the test function. The hooks capture
    // locals of the test by reference, so leaving one set would let a later save call into
    // variables that no longer exist.
    ~RuleAccountClass() {
        registerObjectClass(QStringLiteral("TestAccntMO"), nullptr);
        RuleAccount::onInsert = RuleAccount::onUpdate = nullptr;
        RuleAccount::onValue = nullptr;
    }
};
} // namespace

TEST_F(StoreTest, ChecksThatChangeTheContextDuringTheSave) {
    // Declared first and therefore destroyed last, after the context and its accounts.
    RuleAccountClass rules;
    Context c(store);
    // This first save runs with empty hooks. It gives the check below a stored account to rename
    // and a stored header with a line to delete.
    auto old = account(c, 9, QStringLiteral("Old"));
    auto master = c.insert(QStringLiteral("masters"));
    auto masterLine = c.insert(QStringLiteral("targs"));
    masterLine->setToOne(u"masterMO", master);
    ASSERT_TRUE(c.save());
    auto cash = account(c, 1, QStringLiteral("Cash"));
    auto scrap = account(c, 2, QStringLiteral("Scrap"));
    QStringList updatesChecked;
    // The insert check of "Cash" adds a name, renames a saved account, drops another insert and
    // deletes a saved transaction, whose lines go with it.
    RuleAccount::onInsert = [&](Object& o) {
        // The hook may run for other new accounts as well. The test on the name makes sure the
        // changes are made for "Cash" alone.
        if (o.value(u"name").toString() == u"Cash") {
            auto n = c.insert(QStringLiteral("names"));
            n->setValue(u"name", QStringLiteral("Added by a check"));
            old->setValue(u"name", QStringLiteral("Renamed by a check"));
            c.deleteObject(scrap);
            c.deleteObject(master);
        }
        return true;
    };
    // Records the name as it stands when the check runs. One entry with the new name shows that
    // the account was checked after it was renamed, and only once.
    RuleAccount::onUpdate = [&](Object& o) {
        updatesChecked << o.value(u"name").toString();
        return true;
    };
    Error e;
    ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
    // An object that an insert's check changed is checked with the updates of the same save.
    EXPECT_EQ(updatesChecked, QStringList{"Renamed by a check"});
    EXPECT_FALSE(c.hasChanges());
    // `scrap` was never stored, so deleting it leaves nothing to write: it is neither pending nor
    // registered once the save is done.
    EXPECT_FALSE(scrap->isInserted());
    EXPECT_EQ(c.registeredObject(scrap->objectId()), nullptr);
    // The dropped insert is not written.
    EXPECT_EQ(storedAccountNames(store), (QStringList{"Renamed by a check", "Cash"}));
    Context r(store);
    auto names = r.fetch(req("names"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]->value(u"name").toString(), QStringLiteral("Added by a check"));
    EXPECT_EQ(r.count(req("masters")), 0);
    EXPECT_EQ(r.count(req("targs")), 0);
}

// A value check may hand a value back as it was or change it; a value handed back unchanged is left
// alone, and the save gives the same rows, held values and key look-ups as when every checked value is
// set again.
TEST_F(StoreTest, ValueChecksThatHandBackOrChangeAValue) {
    RuleAccountClass rules;
    // `what` labels the failure messages and also becomes part of the file name, so it has to
    // differ from case to case.
    struct Case {
        const char* what;
        RuleAccount::ValueRule check;
        QString storedName; // what the new account's name is stored as
    };
    const Case cases[] = {
        {"handed back as they are", [](const QString&, QVariant&) {}, QStringLiteral("cash")},
        {"a text changed",
         [](const QString& k, QVariant& v) {
             // The value check also runs for the updated bank account, so a rule has to pick its
             // target by value as well as by key.
             if (k == u"name" && v.toString() == u"cash")
                 v = QStringLiteral("Cash");
         },
         QStringLiteral("Cash")},
        {"a key changed",
         [](const QString& k, QVariant& v) {
             // Only the new account has number 5, the bank has 7. Changing the number during the
             // save means that a look-up by number has to find the account under 6 afterwards.
             if (k == u"recNum" && v.toLongLong() == 5)
                 v = qlonglong(6);
         },
         QStringLiteral("cash")},
        {"a number handed back as another type",
         [](const QString& k, QVariant& v) {
             // The number stays equal and only the variant's type changes. A plain comparison
             // might call that unchanged, so the dump below records the type name beside the text.
             if (k == u"type")
                 v = QVariant(int(v.toLongLong()));
         },
         QStringLiteral("cash")},
        {"an amount handed back in another scale",
         [](const QString& k, QVariant& v) {
             // 1.500 equals the 1.5 set below but has another scale, so it tests whether
             // "unchanged" is decided by value or by form.
             if (k == u"endingBal" && v.isValid())
                 v = QVariant::fromValue(Decimal::fromString(u"1.500"));
         },
         QStringLiteral("cash")},
        {"an empty text handed back as none",
         [](const QString& k, QVariant& v) {
             // An empty string and a null string compare as equal in Qt. The dump marks the null
             // one so that a difference between the runs shows.
             if (k == u"number" && v.toString().isEmpty())
                 v = QVariant(QString());
         },
         QStringLiteral("cash")},
        {"a date moved",
         [](const QString& k, QVariant& v) {
             if (k == u"openDate" && v.isValid())
                 v = v.toDateTime().addDays(1);
         },
         QStringLiteral("cash")},
        {"a relationship dropped",
         [](const QString& k, QVariant& v) {
             if (k == u"parentMO")
                 v = QVariant();
         },
         QStringLiteral("cash")},
    };
    // Every property of every account as its type and text, as a context holds it.
    auto dump = [](Context& c) {
        QStringList out;
        FetchRequest all(QStringLiteral("accounts"));
        all.sort = {SortDescriptor{QStringLiteral("number"), true, {}}};
        for (const ObjectPtr& o : c.fetch(all))
            for (const PropertyDesc& p : o->entity().properties)
                if (p.isStored()) {
                    const QVariant v = o->value(p.index);
                    // A to-one value holds an object and has no useful text, so only whether it is
                    // set goes into the dump.
                    QString text =
                        p.isToOne() ? QString::fromLatin1(v.isValid() ? "set" : "none") : v.toString();
                    if (v.typeId() == QMetaType::QString && text.isNull())
                        text = QStringLiteral("(null)");
                    out << QStringLiteral("%1=%2:%3").arg(p.name, QString::fromLatin1(v.typeName()), text);
                }
        return out;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QStringList held[2], stored[2], keyedDuringSave[2];
        // Index 0 is the run that sets every checked value again and serves as the reference;
        // index 1 is the run that keeps unchanged values.
        for (int keep = 0; keep < 2; ++keep) {
            auto s = Store::open(dir.filePath(QStringLiteral("checks-%1-%2.tf").arg(k.what).arg(keep)), model,
                                 {}, nullptr);
            ASSERT_TRUE(s);
            Context c(s);
            c.setKeepsCheckedValues(keep == 1);
            // The bank is saved before any rule is set, so the save under test holds both an
            // update (the bank) and an insert (the cash account), and each passes through the
            // value check.
            auto bank = account(c, 7, QStringLiteral("Bank"), 1);
            bank->setValue(u"number", QStringLiteral("2"));
            ASSERT_TRUE(c.save());
            auto cash = account(c, 5, QStringLiteral("cash"), 2);
            cash->setValue(u"number", QStringLiteral(""));
            cash->setValue(u"endingBal", QVariant::fromValue(Decimal::fromString(u"1.5")));
            cash->setValue(u"openDate", QDateTime(QDate(2012, 1, 3), QTime(12, 0), QTimeZone::utc()));
            cash->setToOne(u"parentMO", bank);
            bank->setValue(u"name", QStringLiteral("Bank & Co"));
            bank->setValue(u"type", 3);
            RuleAccount::onValue = k.check;
            // A check after the value checks finds the account under the key it ends with.
            RuleAccount::onInsert = [&](Object&) {
                // Each entry reads "key:hits", for example 5:1 and 6:0 for an account found under
                // 5. The list is not compared with fixed values, only between the two runs.
                for (int n : {5, 6})
                    keyedDuringSave[keep]
                        << QString::number(n) + u':' +
                               QString::number(c.pendingObjects(req("accounts", "recNum == %d", {n})).size());
                return true;
            };
            Error e;
            ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
            // The insert hook captures `c`, which ends with this pass of the loop, so both hooks
            // are cleared before anything else can save.
            RuleAccount::onValue = nullptr;
            RuleAccount::onInsert = nullptr;
            EXPECT_FALSE(c.hasChanges());
            held[keep] = dump(c);
            Context fresh(s);
            // `held` shows what the saving context has in memory, `stored` what a new context
            // reads from the file. A value could be right in one and not in the other, so both are
            // compared.
            stored[keep] = dump(fresh);
            // Type 2 picks the cash account, because the bank's type has been changed to 3.
            EXPECT_EQ(fresh.fetch(req("accounts", "type == 2")).front()->value(u"name").toString(),
                      k.storedName);
        }
        EXPECT_EQ(held[1], held[0]);
        EXPECT_EQ(stored[1], stored[0]);
        EXPECT_EQ(keyedDuringSave[1], keyedDuringSave[0]);
    }
}

// The save is made to fail at its last step, and both sides are then checked: the file must not
// show the rows already written, and the context must not behave as if they had been.
TEST_F(StoreTest, AFailedWriteLeavesThePendingChangesAndTheStoreAsTheyWere) {
    Context c(store);
    auto cash = account(c, 1, QStringLiteral("Cash"));
    auto gone = account(c, 2, QStringLiteral("Gone"));
    ASSERT_TRUE(c.save());
    // Reads the highest account key handed out, straight from the store's table, or -1 if it has
    // no row for accounts. Storing new accounts moves this counter, so it shows whether a failed
    // save gave its keys back.
    auto keyCounter = [&] {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(store->handle(),
                                     "SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = 'accounts'", -1, &st,
                                     nullptr),
                  SQLITE_OK);
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        // Finalizing ends the read. A statement left standing on a row would keep its read open on
        // the connection that the next save uses.
        sqlite3_finalize(st);
        return n;
    };
    const qint64 keysBefore = keyCounter();
    // The pending changes cover every kind: two inserts that point at each other's temporary ids,
    // an update and a deletion.
    auto fresh = account(c, 3, QStringLiteral("New"));
    auto line = c.insert(QStringLiteral("targs"));
    line->setValue(u"recNum", 1);
    line->setToOne(u"accntMO", fresh);
    cash->setValue(u"name", QStringLiteral("Petty cash"));
    c.deleteObject(gone);
    // The deletion is the last row written: the inserts and the update have run when it fails.
    ASSERT_EQ(
        sqlite3_exec(store->handle(),
                     "CREATE TRIGGER refuse BEFORE DELETE ON ZACCOUNTS BEGIN SELECT RAISE(ABORT, 'refused'); "
                     "END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Counts didSave, which has to stay silent for the failed save and fire once for the repeated
    // one.
    int saves = 0;
    QObject::connect(&c, &Context::didSave, [&](const SaveNotice&) { ++saves; });
    Error e;
    EXPECT_FALSE(c.save(&e));
    EXPECT_TRUE(e.isSet());
    EXPECT_EQ(saves, 0);
    // The store is as it was.
    EXPECT_EQ(storedAccountNames(store), (QStringList{"Cash", "Gone"}));
    EXPECT_EQ(Context(store).count(req("targs")), 0);
    // The new account was given a key before the failure. The counter has to fall back with the
    // rows.
    EXPECT_EQ(keyCounter(), keysBefore);
    // So are the context's pending changes.
    EXPECT_TRUE(fresh->objectId().isTemporary());
    // The inserts had run before the failure, so any stored ids given out have to be withdrawn. An
    // object that kept one would name a row the store does not have.
    EXPECT_TRUE(line->objectId().isTemporary());
    EXPECT_EQ(c.insertedObjects().size(), 2u);
    EXPECT_EQ(cash->changedKeys(), QStringList{"name"});
    EXPECT_EQ(cash->committedValues({"name"}).value("name").toString(), QStringLiteral("Cash"));
    // The version has to stay at 1 as well. Had it moved to 2 in memory, the repeated save would
    // take the row for one changed elsewhere.
    EXPECT_EQ(cash->storeVersion(), 1);
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(line->toOne(u"accntMO"), fresh);
    // Once the store takes writes again, the same changes save whole.
    ASSERT_EQ(sqlite3_exec(store->handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(storedAccountNames(store), (QStringList{"Petty cash", "New"}));
    Context r(store);
    // The filter follows the link to the account's name, so it finds the line only if the
    // account's new key was written into it.
    auto lines = r.fetch(req("targs", "accntMO.name == %@", {QStringLiteral("New")}));
    EXPECT_EQ(lines.size(), 1u);
    // One account was added in the end, so the counter moves by one: the failed attempt used up no
    // key.
    EXPECT_EQ(keyCounter(), keysBefore + 1);
}

// `c1` and `c2` both read the account at version 1. When `c2` saves first the row moves to version
// 2, and `c1` is left holding a stale one.
TEST_F(StoreTest, AStaleRowFailsTheSaveWithAConflictList) {
    Context c1(store), c2(store);
    auto a = account(c1, 1, QStringLiteral("Cash"));
    ASSERT_TRUE(c1.save());
    auto mine = c1.fetch(req("accounts"))[0];
    auto theirs = c2.fetch(req("accounts"))[0];
    theirs->setValue(u"name", QStringLiteral("Theirs"));
    // `hidden` is changed by `c2` alone. It tells the later merge by property apart from
    // overwriting the whole row.
    theirs->setValue(u"hidden", true);
    ASSERT_TRUE(c2.save());
    mine->setValue(u"name", QStringLiteral("Mine"));
    Error e;
    EXPECT_FALSE(c1.save(&e));
    EXPECT_EQ(e.code, codes::MergeConflict);
    const QVariantList list = e.userInfo.value(kConflictListKey).toList();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap entry = list[0].toMap();
    EXPECT_EQ(entry.value("object").value<ObjectPtr>(), mine);
    // The entry shows both sides of the conflict: `snapshot` is what `c1` last read, and
    // `cachedRow` is what the store holds now.
    EXPECT_EQ(entry.value("snapshot").toMap().value("name").toString(), QStringLiteral("Cash"));
    EXPECT_EQ(entry.value("cachedRow").toMap().value("name").toString(), QStringLiteral("Theirs"));
    Context r(store);
    EXPECT_EQ(r.fetch(req("accounts"))[0]->value(u"name").toString(), QStringLiteral("Theirs"));
    // Property trump: my name wins, their hidden flag stays.
    c1.setMergePolicy(MergePolicy::PropertyObjectTrump);
    ASSERT_TRUE(c1.save(&e)) << e.description().toStdString();
    // The merged flag has to reach the object in memory too, not just the row, or `mine` would be
    // out of date right after its own save.
    EXPECT_TRUE(mine->value(u"hidden").toBool());
    Context r2(store);
    auto row = r2.fetch(req("accounts"))[0];
    EXPECT_EQ(row->value(u"name").toString(), QStringLiteral("Mine"));
    EXPECT_TRUE(row->value(u"hidden").toBool());
    // Version 1 from the insert, 2 from their save, 3 from the merged one.
    EXPECT_EQ(row->storeVersion(), 3);
    // A row deleted elsewhere conflicts too.
    theirs->setValue(u"type", 5);
    // `c1` may delete the row because its save left it at the current version. The pending change
    // in `c2` then has no row to go to.
    c1.deleteObject(mine);
    ASSERT_TRUE(c1.save());
    EXPECT_FALSE(c2.save(&e));
    EXPECT_EQ(e.code, codes::MergeConflict);
    // With the row gone there is nothing to show, so an empty `cachedRow` is how a caller tells a
    // deletion from a change.
    EXPECT_TRUE(e.userInfo.value(kConflictListKey).toList()[0].toMap().value("cachedRow").toMap().isEmpty());
}

TEST_F(StoreTest, MergingAnotherContextsSaveUpdatesLoadedObjects) {
    Context c1(store), c2(store);
    auto parent = account(c1, 1, QStringLiteral("Income"));
    auto gone = account(c1, 2, QStringLiteral("Gone"));
    ASSERT_TRUE(c1.save());
    auto p2 = c2.fetch(req("accounts", "recNum == 1"))[0];
    auto g2 = c2.fetch(req("accounts", "recNum == 2"))[0];
    // Reading the list is a step of the test: it loads the relationship in `c2`, so the merge has
    // to update a loaded list and cannot rely on a later read.
    EXPECT_TRUE(p2->toManyIds(u"children").isEmpty()); // loaded, empty
    p2->setValue(u"hidden", true);                     // a local change survives the merge
    // Both contexts live in this thread, so the connection is direct and the merge is done before
    // c1.save() returns.
    QObject::connect(&c1, &Context::didSave, &c2, &Context::mergeChangesFromSave);
    ChangeNotice seen;
    // Each notice replaces the one before it, so `seen` holds the last.
    QObject::connect(&c2, &Context::objectsDidChange, [&](const ChangeNotice& n) { seen = n; });
    parent->setValue(u"name", QStringLiteral("Revenue"));
    auto child = account(c1, 3, QStringLiteral("Sales"));
    child->setToOne(u"parentMO", parent);
    c1.deleteObject(gone);
    ASSERT_TRUE(c1.save());
    EXPECT_EQ(p2->value(u"name").toString(), QStringLiteral("Revenue"));
    EXPECT_TRUE(p2->value(u"hidden").toBool());
    // `c2` has never loaded the new child. Its id in the list is enough, and the object can be
    // read when someone asks for it.
    EXPECT_EQ(p2->toManyIds(u"children"), QList<ObjectId>{child->objectId()});
    EXPECT_FALSE(g2->isValid());
    // Only the parent is listed: the new child is not loaded in `c2`, so there is nothing to
    // refresh.
    EXPECT_EQ(seen.refreshed, QList<ObjectId>{p2->objectId()});
    EXPECT_EQ(seen.deleted, QList<ObjectId>{gone->objectId()});
    Error e;
    EXPECT_TRUE(c2.save(&e)) << e.description().toStdString(); // snapshots follow the merge: no conflict
}

// A save of many objects reaches the loaded ones in groups: each takes its stored row and keeps its
// own changes, as one merged alone does; faults stay faults.
TEST_F(StoreTest, MergingALargeSaveRefreshesEveryLoadedObjectAndKeepsItsChanges) {
    constexpr int kCount = 450; // more than one group, the last one short
    Context c1(store), c2(store);
    for (int i = 1; i <= kCount; ++i)
        account(c1, i, QStringLiteral("A%1").arg(i));
    ASSERT_TRUE(c1.save());
    // Accounts 441 to 450 stay unloaded in `c2`, so the notice below must list 440 objects
    // although 450 were saved.
    std::vector<ObjectPtr> loaded = c2.fetch(req("accounts", "recNum <= 440"));
    ASSERT_EQ(loaded.size(), 440u);
    // Every seventh loaded account gets a change of its own, 62 in all, the last being 434.
    for (const ObjectPtr& o : loaded)
        if (o->value(u"recNum").toInt() % 7 == 0)
            o->setValue(u"number", QStringLiteral("mine"));
    QObject::connect(&c1, &Context::didSave, &c2, &Context::mergeChangesFromSave);
    ChangeNotice seen;
    QObject::connect(&c2, &Context::objectsDidChange, [&](const ChangeNotice& n) { seen = n; });
    // Both properties change on every account. `name` never meets a local change, while `number`
    // does on every seventh.
    for (const ObjectPtr& o : c1.fetch(req("accounts", "recNum > 0"))) {
        const int n = o->value(u"recNum").toInt();
        o->setValue(u"name", QStringLiteral("B%1").arg(n));
        o->setValue(u"number", QStringLiteral("theirs%1").arg(n));
    }
    ASSERT_TRUE(c1.save());
    EXPECT_EQ(seen.refreshed.size(), 440);
    for (const ObjectPtr& o : loaded) {
        const int n = o->value(u"recNum").toInt();
        EXPECT_EQ(o->value(u"name").toString(), QStringLiteral("B%1").arg(n));
        if (n % 7 == 0) {
            EXPECT_EQ(o->value(u"number").toString(), QStringLiteral("mine"));
            EXPECT_EQ(o->changedKeys(), QStringList{QStringLiteral("number")});
        } else {
            EXPECT_EQ(o->value(u"number").toString(), QStringLiteral("theirs%1").arg(n));
            // Taking over stored values must not count as a change, or the next save would write
            // the rows again.
            EXPECT_FALSE(o->hasChanges());
        }
    }
    Error e;
    EXPECT_TRUE(c2.save(&e)) << e.description().toStdString(); // versions follow the merge
    Context check(store);
    // Integer division gives 62, the number of accounts changed in `c2`.
    EXPECT_EQ(check.count(req("accounts", "number == 'mine'")), qint64(440 / 7));
}

// A child process writes a large save and is killed in the middle of it. The parent then opens the
// file again and expects either all of the new lines or none.
TEST_F(StoreTest, AKilledSaveLeavesAllOrNothing) {
    // The row count is large so that the save lasts long enough for a kill to land inside it.
    constexpr int kRows = 60000;
    int killedEmpty = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString file = dir.filePath(QStringLiteral("kill%1.tf").arg(attempt));
        {
            // The block closes the store before the fork, because a SQLite connection must not be
            // carried into a child process. The child opens its own.
            auto s = Store::open(file, model, {}, nullptr);
            ASSERT_TRUE(s);
            Context c(s);
            account(c, 1, QStringLiteral("Cash"));
            ASSERT_TRUE(c.save());
        }
        int fds[2];
        // The pipe makes the parent wait for the start of the save. The delay before the kill is
        // then counted from there, and not from the much earlier fork.
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto s = Store::open(file, model, {}, nullptr);
            Context c(s);
            auto acc = c.fetch(FetchRequest(QStringLiteral("accounts")))[0];
            for (int i = 0; i < kRows; ++i) {
                auto t = c.insert(QStringLiteral("targs"));
                t->setValue(u"recNum", i + 1);
                t->setValue(u"memo", QStringLiteral("line %1 with some text to fill the pages").arg(i));
                t->setValue(u"accntMO", QVariant::fromValue(acc));
            }
            char go = 'g';
            // willSave writes one byte to the waiting parent. The `!` uses the result of write(),
            // which keeps the compiler from warning about it.
            QObject::connect(&c, &Context::willSave, [&] { (void)!write(fds[1], &go, 1); });
            c.save();
            // Leaves at once, without running destructors or going on with the remaining tests in
            // the child.
            _exit(0);
        }
        // With its own write end closed, the parent's read() returns 0 if the child dies before
        // the save, instead of waiting for ever.
        close(fds[1]);
        char go = 0;
        ASSERT_EQ(read(fds[0], &go, 1), 1);
        close(fds[0]);
        // The kill comes after 20, 80 and 140 milliseconds, so the attempts hit different stages
        // of the save.
        usleep(useconds_t(20000 + attempt * 60000));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting makes sure that the child is gone and its file locks are released before the
        // file is opened again.
        waitpid(pid, &status, 0);
        auto s = Store::open(file, model, {}, nullptr);
        ASSERT_TRUE(s);
        sqlite3_stmt* st = nullptr;
        // The check gives a single row reading "ok" when SQLite finds the file sound.
        ASSERT_EQ(sqlite3_prepare_v2(s->handle(), "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        sqlite3_finalize(st);
        Context r(s);
        qint64 n = r.count(FetchRequest(QStringLiteral("targs")));
        EXPECT_TRUE(n == 0 || n == kRows) << n;
        // Counts an attempt only if the child was really killed and its lines are absent. A child
        // that finished first, or was killed after its commit, says nothing about an interrupted
        // save, so at least one attempt has to count.
        if (WIFSIGNALED(status) && n == 0)
            ++killedEmpty;
    }
    EXPECT_GT(killedEmpty, 0) << "no kill landed inside a save";
}

// The lines are set up with setPrimitiveValue(), which leaves the account's list alone. Queries on
// unsaved lines have to work all the same, by looking at the lines' own links.
TEST_F(StoreTest, BulkInsertsAnswerFetchesBeforeTheirSave) {
    Context c(store);
    c.setValidatesOnSave(false);
    c.setMergePolicy(MergePolicy::Overwrite);
    auto acc = account(c, 7, QStringLiteral("Cash"));
    EXPECT_TRUE(acc->toManyIds(u"targets").isEmpty()); // loaded before the lines exist
    for (int i = 1; i <= 50; ++i) {
        auto t = c.insert(QStringLiteral("targs"));
        t->setPrimitiveValue(u"recNum", i);
        t->setPrimitiveValue(u"accntMO", QVariant::fromValue(acc)); // no inverse upkeep
        t->setPrimitiveValue(u"isSource", i % 5 == 0);
    }
    // The list was loaded as empty, and primitive writes do not add to it. Code that fills objects
    // this way cannot rely on the inverse list before it is read afresh.
    EXPECT_TRUE(acc->toManyIds(u"targets").isEmpty());
    // Every fifth of the 50 lines is a source, which makes 10. The filter follows the link to an
    // account that is itself unsaved.
    EXPECT_EQ(c.count(req("targs", "accntMO.recNum == %d AND isSource == YES", {7})), 10);
    auto one = c.fetch(req("targs", "recNum == %d", {42}));
    ASSERT_EQ(one.size(), 1u);
    c.deleteObject(one[0]); // an unsaved insert just leaves
    // The account and 50 lines make 51 inserts, less the one just deleted.
    EXPECT_EQ(c.insertedObjects().size(), 50u);
    ASSERT_TRUE(c.save());
    Context r(store);
    EXPECT_EQ(r.count(req("targs", "accntMO.recNum == 7")), 49);
    // A new context builds the list from the stored lines, so all 49 are there although the saving
    // context never kept it up.
    EXPECT_EQ(r.fetch(req("accounts"))[0]->toManyIds(u"targets").size(), 49);
}

TEST_F(StoreTest, AReadOnlyStoreReadsAndRefusesToWrite) {
    Context c(store);
    account(c, 1, QStringLiteral("Cash"));
    ASSERT_TRUE(c.save());
    QVariantMap meta = store->metadata();
    meta.insert(QStringLiteral("TreatAsR7"), true);
    // Written through the writable store first, so the read-only one has metadata to find.
    ASSERT_TRUE(store->setMetadata(meta, nullptr));
    StoreOptions ro;
    ro.readOnly = true;
    auto reader = openStore(ro);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->metadata().value(QStringLiteral("TreatAsR7")).toBool());
    Context r(reader);
    auto all = r.fetch(req("accounts"));
    ASSERT_EQ(all.size(), 1u);
    // A read-only store still lets objects change in memory; the refusal comes at the save, with
    // the code for a failed write.
    all[0]->setValue(u"name", QStringLiteral("Changed"));
    Error e;
    EXPECT_FALSE(r.save(&e));
    EXPECT_EQ(e.code, codes::FileWrite);
}

TEST_F(StoreTest, EverySaveReachesTheHubAfterTheContextsOwnSignals) {
    Context a(store), b(store);
    QStringList calls;
    QObject::connect(&a, &Context::willSave, [&](Context*) { calls << "a will"; });
    QObject::connect(&a, &Context::didSave, [&](const SaveNotice&) { calls << "a did"; });
    // The hub is a single instance shared by all contexts, so its signals arrive from `a` and `b`
    // alike, and the handlers have to tell them apart.
    ContextSaveHub& hub = ContextSaveHub::instance();
    auto will = QObject::connect(&hub, &ContextSaveHub::willSave, [&](Context* c) {
        calls << (c == &a ? "hub will a" : "hub will b");
        // Still before the save: the new object is pending.
        EXPECT_TRUE(c->hasChanges());
    });
    auto did = QObject::connect(&hub, &ContextSaveHub::didSave, [&](const SaveNotice& n) {
        // The notice names its context and has one inserted object, which gives "hub did a 1".
        calls << QStringLiteral("hub did %1 %2").arg(n.context == &a ? "a" : "b").arg(n.inserted.size());
    });
    account(a, 1, QStringLiteral("Cash"));
    ASSERT_TRUE(a.save());
    account(b, 2, QStringLiteral("Bank"));
    ASSERT_TRUE(b.save());
    ASSERT_TRUE(b.save()); // nothing to save: no notices
    // The hub outlives the test, while the handlers refer to its locals, so they have to be
    // disconnected here.
    QObject::disconnect(will);
    QObject::disconnect(did);
    // Only `a` has handlers of its own, so `b` shows up through the hub alone. The second save of
    // `b` has nothing to write and adds no entry.
    EXPECT_EQ(calls,
              (QStringList{"a will", "hub will a", "a did", "hub did a 1", "hub will b", "hub did b 1"}));
}

TEST_F(StoreTest, ARetainingContextLetsGoOfSavedObjectsNobodyHoldsPastItsLimit) {
    Context c(store);
    c.setRetainsRegisteredObjects(true);
    c.setRetainedObjectLimit(10);
    ObjectPtr held = account(c, 1, QStringLiteral("Held"));
    ObjectPtr changed = account(c, 2, QStringLiteral("Changed"));
    // Weak pointers watch the 38 other accounts without holding them, so expired() tells whether
    // the context has let one go.
    std::vector<std::weak_ptr<Object>> others;
    std::vector<ObjectId> otherIds;
    for (int i = 3; i <= 40; ++i) {
        ObjectPtr o = account(c, i, QStringLiteral("A%1").arg(i));
        others.push_back(o);
    }
    ASSERT_TRUE(c.save());
    // lock() is used without a check: the objects have to outlive the save itself, and the surplus
    // is let go by a later fetch.
    for (const auto& w : others)
        otherIds.push_back(w.lock()->objectId());
    const ObjectId heldId = held->objectId();
    changed->setValue(u"name", QStringLiteral("Changed again"));
    const std::weak_ptr<Object> changedWeak = changed;
    // From here nobody outside the context holds the changed account. Its pending change has to be
    // reason enough to keep it.
    changed.reset();

    c.fetch(req("accounts", QStringLiteral("recNum == %@"), {1}));
    // The two held here do not count against the limit.
    EXPECT_LE(c.retainedObjectCount(), 10 + 2);
    // Of the 38 accounts watched, at most the limit of 10 may remain, so at least 28 have to be
    // gone.
    EXPECT_GE(std::count_if(others.begin(), others.end(), [](const auto& w) { return w.expired(); }), 28);
    // What someone holds stays the same object; a changed one keeps its change and is saved with it.
    EXPECT_EQ(c.existingObject(heldId), held);
    ASSERT_FALSE(changedWeak.expired());
    EXPECT_EQ(changedWeak.lock()->value(u"name").toString(), QStringLiteral("Changed again"));
    // An object let go is read again with its values.
    const ObjectPtr again = c.existingObject(otherIds.front());
    // The id is that of account 3, the first of those not held.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value(u"name").toString(), QStringLiteral("A3"));
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(storedAccountNames(store).contains(QStringLiteral("Changed again")));

    // A fault made of a saved object reads back its values.
    c.refreshObject(held, false);
    // The pointer stays the same object; only its values were dropped, and the next read loads
    // them again.
    EXPECT_TRUE(held->isFault());
    EXPECT_EQ(held->value(u"name").toString(), QStringLiteral("Held"));
    EXPECT_EQ(held->value(u"recNum").toInt(), 1);
}

// Names read first and used by every later line stay while the lines come and go; what nobody uses or
// holds goes as new objects come in, a few at a time, so the count stays near the limit.
TEST_F(StoreTest, ARetainingContextKeepsWhatIsUsedAgainAndLetsGoAsNewObjectsComeIn) {
    {
        // The accounts are made in a context of their own, so `c` starts with nothing registered
        // and its counts are not disturbed.
        Context w(store);
        for (int i = 1; i <= 200; ++i)
            account(w, i, QStringLiteral("A%1").arg(i));
        ASSERT_TRUE(w.save());
    }
    constexpr int kLimit = 20;
    Context c(store);
    c.setRetainsRegisteredObjects(true);
    c.setRetainedObjectLimit(kLimit);
    // Only ids are kept here, not pointers. What keeps these five accounts loaded is their use in
    // the loop, not a hold on them.
    std::vector<ObjectId> used;
    for (const ObjectPtr& o : c.fetch(req("accounts", QStringLiteral("recNum <= %@"), {5})))
        used.push_back(o->objectId());
    ASSERT_EQ(used.size(), 5u);
    const ObjectPtr held = c.fetch(req("accounts", QStringLiteral("recNum == %@"), {6})).front();
    // The fetch result is gone at the end of this statement. The account lives on because the
    // context retains it, and after the next line because it has a change.
    std::weak_ptr<Object> changed = c.fetch(req("accounts", QStringLiteral("recNum == %@"), {7})).front();
    changed.lock()->setValue(u"name", QStringLiteral("Changed"));
    std::vector<std::weak_ptr<Object>> passing;
    for (int i = 8; i <= 200; ++i) {
        const auto found = c.fetch(req("accounts", QStringLiteral("recNum == %@"), {i}));
        ASSERT_EQ(found.size(), 1u);
        passing.push_back(found.front());
        // Each pass uses the five again. registeredObject() has to find them still loaded; finding
        // none or a fault means one was let go in spite of being used.
        for (const ObjectId& id : used) {
            const ObjectPtr o = c.registeredObject(id);
            ASSERT_TRUE(o && !o->isFault()) << "account " << id.pk << " let go at " << i;
        }
        // Past the limit only by a few: what is held or changed does not count, and a newcomer has a
        // round of the hand to be used.
        ASSERT_LE(c.retainedObjectCount(), kLimit + 10) << i;
    }
    // 193 accounts pass by, numbers 8 to 200, each fetched once. If no more than 20 stay, at least
    // 173 are gone.
    EXPECT_GE(std::count_if(passing.begin(), passing.end(), [](const auto& w) { return w.expired(); }),
              193 - kLimit);
    // Reading the used ones again costs no request.
    const qint64 before = store->fetchCount();
    for (const ObjectId& id : used)
        EXPECT_FALSE(c.existingObject(id)->value(u"name").toString().isEmpty());
    EXPECT_EQ(store->fetchCount(), before);
    // What is held keeps its identity, what is changed its change.
    EXPECT_EQ(c.existingObject(held->objectId()), held);
    ASSERT_FALSE(changed.expired());
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(storedAccountNames(store).contains(QStringLiteral("Changed")));
}

// A caller's hold may push a context far past its limit. The surplus has to go once the hold ends,
// as other objects are loaded.
TEST_F(StoreTest, WhatABigFetchsCallerHeldGoesAsLaterObjectsComeIn) {
    {
        Context w(store);
        for (int i = 1; i <= 200; ++i)
            account(w, i, QStringLiteral("A%1").arg(i));
        ASSERT_TRUE(w.save());
    }
    Context c(store);
    c.setRetainsRegisteredObjects(true);
    c.setRetainedObjectLimit(50);
    std::vector<std::weak_ptr<Object>> fetched;
    {
        const auto all = c.fetch(req("accounts"));
        ASSERT_EQ(all.size(), 200u);
        fetched.assign(all.begin(), all.end());
        // Held by the caller: none can go, and holding them costs the context nothing.
        c.fetch(req("accounts", QStringLiteral("recNum == %@"), {1}));
        // All 200 stay, four times the limit, since letting go of an object that the caller holds
        // would free nothing.
        EXPECT_EQ(c.retainedObjectCount(), 200);
    }
    // The earlier result is out of scope now, so the 200 are held by nobody. The new accounts are
    // what sets the context to letting go.
    for (int i = 0; i < 60; ++i)
        account(c, 1000 + i, QStringLiteral("N%1").arg(i));
    ASSERT_TRUE(c.save());
    // After the save the new accounts have no changes left, so this fetch may let go of them too.
    c.fetch(req("accounts", QStringLiteral("recNum == %@"), {1000}));
    // Near the limit again (the hand's count of held objects lags by a round).
    EXPECT_LT(c.retainedObjectCount(), 60);
    // With a limit of 50, at least 150 of the 200 first fetched have to be gone.
    EXPECT_GE(std::count_if(fetched.begin(), fetched.end(), [](const auto& w) { return w.expired(); }), 150);
}

TEST_F(StoreTest, TheStoreCountsEachReadingRoundTrip) {
    {
        Context c(store);
        account(c, 1, QStringLiteral("Bank"));
        account(c, 2, QStringLiteral("Cash"));
        ASSERT_TRUE(c.save());
    }
    Context d(store);
    // Only differences are compared, since the counter belongs to the store and runs on across its
    // contexts.
    const qint64 before = store->fetchCount();
    const auto found = d.fetch(FetchRequest(QStringLiteral("accounts")));
    ASSERT_EQ(found.size(), 2u);
    // Two rows from one fetch count as a single request.
    EXPECT_EQ(store->fetchCount(), before + 1);
    // The fetched rows are whole: reading them again costs nothing.
    EXPECT_EQ(found[1]->value(u"name").toString(), QStringLiteral("Cash"));
    EXPECT_EQ(store->fetchCount(), before + 1);
    // A fault of another context is one request more.
    Context e(store);
    ObjectPtr fault = e.objectWithId(found[0]->objectId());
    // objectWithId() itself reads nothing, so the one extra request comes from loading the values
    // here.
    EXPECT_EQ(fault->value(u"name").toString(), QStringLiteral("Bank"));
    EXPECT_EQ(store->fetchCount(), before + 2);
}

TEST_F(StoreTest, ToManyReadForManyObjectsAtOnceGivesWhatEachReadAloneGives) {
    constexpr int kHeaders = 620; // more than one group of owners, the last one short
    {
        Context c(store);
        for (int m = 1; m <= kHeaders; ++m) {
            ObjectPtr header = c.insert(QStringLiteral("masters"));
            header->setValue(u"recNum", m);
            for (int i = 0; i < m % 4; ++i) {
                ObjectPtr line = c.insert(QStringLiteral("targs"));
                line->setValue(u"recNum", 10 * m + i);
                line->setToOne(u"masterMO", header);
            }
        }
        ASSERT_TRUE(c.save());
    }
    // The same pending changes in two contexts: one reads each header's lines alone, the other all at once.
    auto prepare = [&](Context& c) {
        std::vector<ObjectPtr> headers = c.fetch(req("masters"));
        // After sorting, index i holds header i + 1, which is what the fixed indexes below count
        // on.
        std::sort(headers.begin(), headers.end(), [](const ObjectPtr& a, const ObjectPtr& b) {
            return a->value(u"recNum").toInt() < b->value(u"recNum").toInt();
        });
        auto line = [&](int recNum) { return c.fetch(req("targs", "recNum == %@", {recNum})).at(0); };
        // Header 3's lines are read before the changes: that read is kept as it is kept for one header.
        EXPECT_EQ(headers[2]->toManyIds(u"targets").size(), 3u);
        line(21)->setToOne(u"masterMO", headers[4]);         // moved from header 2 to header 5
        line(31)->setToOne(u"masterMO", ObjectPtr());        // taken off header 3
        c.deleteObject(line(61));                            // deleted from header 6
        ObjectPtr added = c.insert(QStringLiteral("targs")); // new on header 9
        added->setValue(u"recNum", 9999);
        added->setToOne(u"masterMO", headers[8]);
        line(5031)->setToOne(u"masterMO", headers[0]); // into header 1 from the second group
        c.deleteObject(headers[6]);                    // header 7 and its lines
        // Settles the cascade from header 7 before the requests are counted.
        c.processPendingChanges();
        return headers;
    };
    Context alone(store), together(store);
    const std::vector<ObjectPtr> a = prepare(alone);
    const std::vector<ObjectPtr> b = prepare(together);
    // Taken after the preparation, whose own reads would otherwise be counted.
    const qint64 before = store->fetchCount();
    together.prefetchToMany(b, u"targets");
    std::vector<QList<ObjectId>> lines;
    for (const ObjectPtr& h : b)
        lines.push_back(h->toManyIds(u"targets"));
    // Every relationship was loaded by the two statements.
    EXPECT_EQ(store->fetchCount(), before + 2);
    ASSERT_EQ(a.size(), b.size());
    // A new line has a temporary id of its own context: it is compared by its record number.
    auto numbers = [](Context& c, const QList<ObjectId>& ids) {
        // The numbers are sorted, so the test compares which lines a header has and not their
        // order.
        QList<int> out;
        for (const ObjectId& id : ids)
            out.push_back(c.objectWithId(id)->value(u"recNum").toInt());
        std::sort(out.begin(), out.end());
        return out;
    };
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(numbers(alone, a[i]->toManyIds(u"targets")), numbers(together, lines[i]))
            << "header " << i + 1;
    EXPECT_EQ(lines[0].size(), 2u); // header 1 gained line 5031
    // Headers 1, 2, 5 and 9 started with 1, 2, 1 and 1 lines, so the changes above leave them with
    // 2, 1, 2 and 2.
    EXPECT_EQ(lines[1].size(), 1u); // header 2 lost line 21
    EXPECT_EQ(lines[4].size(), 2u); // header 5 gained it
    EXPECT_EQ(lines[8].size(), 2u); // header 9 gained the new line

    // As stored: what committedValues() reads, pending changes left out.
    QList<ObjectId> ids;
    for (const ObjectPtr& h : b)
        ids.push_back(h->objectId());
    // An id given twice has to give one entry, and a header that is not stored none, so the result
    // is as large as the list of fetched headers.
    ids.push_back(ids.front());                                            // twice
    ids.push_back(together.insert(QStringLiteral("masters"))->objectId()); // not stored
    const QHash<ObjectId, QList<ObjectId>> stored = together.storedToManyIds(ids, u"targets");
    EXPECT_EQ(stored.size(), qsizetype(b.size()));
    for (const ObjectPtr& h : b) {
        QList<ObjectId> committed;
        for (const QVariant& v :
             h->committedValues({QStringLiteral("targets")}).value(QStringLiteral("targets")).toList())
            committed.push_back(v.value<ObjectId>());
        EXPECT_EQ(stored.value(h->objectId()), committed) << h->value(u"recNum").toInt();
    }
    // Header 2 still has both lines in the store, although the pending move leaves it with one.
    EXPECT_EQ(stored.value(b[1]->objectId()).size(), 2u);
}

// Versions are read row by row for a small save and in groups for a large one: the same conflicts,
// nothing written on a failed save, and the versions as a row-by-row save leaves them.
TEST_F(StoreTest, AStaleRowAmongManyFailsTheSaveAsAmongFew) {
    // The sizes fall on both sides of the point where reading changes from single rows to groups,
    // and 700 is large enough for several steps.
    for (int count : {4, 40, 700}) {
        SCOPED_TRACE(count);
        {
            // Empties the store left by the round before. Positions and counts below rely on the
            // record numbers starting again at 1.
            Context clear(store);
            for (const ObjectPtr& o : clear.fetch(req("accounts")))
                clear.deleteObject(o);
            ASSERT_TRUE(clear.save());
        }
        Context c1(store), c2(store);
        for (int i = 1; i <= count; ++i)
            account(c1, i, QStringLiteral("A%1").arg(i));
        ASSERT_TRUE(c1.save());
        std::vector<ObjectPtr> mine = c1.fetch(req("accounts"));
        std::sort(mine.begin(), mine.end(), [](const ObjectPtr& a, const ObjectPtr& b) {
            return a->value(u"recNum").toInt() < b->value(u"recNum").toInt();
        });
        // Another context changes the second row and deletes the third.
        c2.fetch(req("accounts", "recNum == 2"))[0]->setValue(u"name", QStringLiteral("Theirs"));
        c2.deleteObject(c2.fetch(req("accounts", "recNum == 3"))[0]);
        ASSERT_TRUE(c2.save());
        // All rows are changed, so the two stale ones lie among many that could be written without
        // trouble.
        for (const ObjectPtr& o : mine)
            o->setValue(u"number", QStringLiteral("mine"));
        Error e;
        EXPECT_FALSE(c1.save(&e));
        EXPECT_EQ(e.code, codes::MergeConflict);
        const QVariantList list = e.userInfo.value(kConflictListKey).toList();
        ASSERT_EQ(list.size(), 2);
        // mine[1] is record 2 and mine[2] is record 3. The conflicts have to come in the order of
        // the rows, whichever way the versions were read.
        EXPECT_EQ(list[0].toMap().value("object").value<ObjectPtr>(), mine[1]);
        EXPECT_EQ(list[0].toMap().value("cachedRow").toMap().value("name").toString(),
                  QStringLiteral("Theirs"));
        EXPECT_EQ(list[1].toMap().value("object").value<ObjectPtr>(), mine[2]);
        EXPECT_TRUE(list[1].toMap().value("cachedRow").toMap().isEmpty());
        // Not one of the rows without a conflict may have been written either.
        EXPECT_EQ(Context(store).count(req("accounts", "number == 'mine'")), 0);
        // Overwriting: every row still there takes my change, one version on; the gone one stays gone.
        c1.setMergePolicy(MergePolicy::Overwrite);
        ASSERT_TRUE(c1.save(&e)) << e.description().toStdString();
        Context r(store);
        // The row deleted elsewhere is passed over without an error and not created again, which
        // leaves 3, 39 and 699 rows.
        EXPECT_EQ(r.count(req("accounts", "number == 'mine'")), qint64(count - 1));
        // Record 2 was saved three times: the insert, their change and mine. The others were saved
        // twice.
        for (const ObjectPtr& o : r.fetch(req("accounts")))
            EXPECT_EQ(o->storeVersion(), o->value(u"recNum").toInt() == 2 ? 3 : 2)
                << o->value(u"recNum").toInt();
    }
}

// A long run of saves lets go of what it no longer needs, while a saved object someone still holds is found
// by its temporary id and relationship sets that hold another's temporary id still find it.
TEST_F(StoreTest, TemporaryIdsOfHeldObjectsLeadToThemAfterThousandsMoreAreSavedAndLetGo) {
    Context c(store);
    auto held = account(c, 1, QStringLiteral("Held"));
    auto child = account(c, 2, QStringLiteral("Child"));
    ASSERT_TRUE(child->setToOne(u"parentMO", held));
    // Kept from before the save, to be looked up long after the object has taken its stored id.
    const ObjectId temporary = held->objectId();
    ASSERT_TRUE(c.save());
    const ObjectId saved = held->objectId();
    const ObjectId childSaved = child->objectId();
    // Gives up the only outside hold on the child, so that it has to be found again through the
    // parent's list.
    child.reset();
    // Four saves of 3000 accounts each give the context ample cause to clear out old temporary
    // ids.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3000; ++i)
            account(c, 100 + round * 3000 + i, QStringLiteral("A%1").arg(i));
        ASSERT_TRUE(c.save());
    }
    // Both the old and the new id have to lead to the same object for as long as someone holds it.
    EXPECT_EQ(c.objectWithId(temporary), held);
    EXPECT_EQ(c.objectWithId(saved), held);
    // The list was filled when the child had only a temporary id. It still has to lead to the
    // right row after all those saves.
    const auto children = held->toMany(u"children");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->objectId(), childSaved);
    EXPECT_EQ(children[0]->value(u"recNum").toInt(), 2);
}
