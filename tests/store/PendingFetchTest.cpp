// Fetches over pending changes: a key comparison looks only at the pending objects under its key,
// and must answer exactly as the full walk of the pending objects does.

#include "StoreFixture.h"

#include <QRegularExpression>

#include <functional>

using namespace store;
using storetest::StoreTest;

namespace {

// Looks the line up through the same key comparison the cases are about, so calling it also puts
// the recNum key in use. It gives null when nothing matches and the first match when several do.
// Callers dereference the result at once, so the line must exist.
ObjectPtr byKey(Context& c, int recNum) {
    auto found = c.fetch(
        FetchRequest(QStringLiteral("targs"), Predicate::fmt(QStringLiteral("recNum == %d"), recNum)));
    return found.empty() ? nullptr : found.front();
}

// Leaves the new line unsaved, so it stays among the pending objects of `c` until that context
// saves or rolls back. An empty memo is not written at all, which leaves the attribute as the
// insert made it.
ObjectPtr line(Context& c, int recNum, const QString& memo = {}) {
    auto t = c.insert(QStringLiteral("targs"));
    t->setValue(u"recNum", recNum);
    if (!memo.isEmpty())
        t->setValue(u"memo", memo);
    return t;
}

// One change and one question asked after it. The cases fill the members by position, so a case
// that reads something other than recNum must write out limit and offset first, as 0, 0.
struct Case {
    const char* name;
    // Takes the store as well as the context, for the case that needs a second context on the same
    // file.
    std::function<void(Context&, const std::shared_ptr<Store>&)> act;
    const char* entity;
    const char* pred;
    QVariantList args;
    QStringList expect; // values of 'key' of the results, in order
    // Zero for limit means no limit: the cases that leave it out still expect their rows.
    int limit = 0, offset = 0;
    const char* key = "recNum";
};

} // namespace

TEST_F(StoreTest, KeyedFetchesOverPendingChangesMatchTheFullWalk) {
    auto noop = [](Context&, const std::shared_ptr<Store>&) {};
    const std::vector<Case> cases = {
        {"insert, then fetch by key", noop, "targs", "recNum == 10", {}, {"10"}},
        {"pending key changed: new key",
         [](Context& c, auto&) { byKey(c, 10)->setValue(u"recNum", 11); },
         "targs",
         "recNum == 11",
         {},
         {"11"}},
        {"pending key changed: old key",
         [](Context& c, auto&) { byKey(c, 10)->setValue(u"recNum", 11); },
         "targs",
         "recNum == 10",
         {},
         {}},
        {"stored key changed: new key",
         [](Context& c, auto&) { byKey(c, 1)->setValue(u"recNum", 5); },
         "targs",
         "recNum == 5",
         {},
         {"5"}},
        {"stored key changed: old key",
         [](Context& c, auto&) { byKey(c, 1)->setValue(u"recNum", 5); },
         "targs",
         "recNum == 1",
         {},
         {}},
        {"key set without notices",
         [](Context& c, auto&) { byKey(c, 10)->setPrimitiveValue(u"recNum", 20); },
         "targs",
         "recNum == %d",
         {20},
         {"20"}},
        {"pending delete",
         [](Context& c, auto&) { c.deleteObject(byKey(c, 2)); },
         "targs",
         "recNum == 2",
         {},
         {}},
        {"deleted unsaved insert",
         [](Context& c, auto&) { c.deleteObject(byKey(c, 10)); },
         "targs",
         "recNum == 10",
         {},
         {}},
        {"rollback",
         [](Context& c, auto&) {
             c.rollback();
             line(c, 10, QStringLiteral("after"));
         },
         "targs",
         "recNum == 10",
         {},
         {"after"},
         0,
         0,
         "memo"},
        {"rollback drops the key", [](Context& c, auto&) { c.rollback(); }, "targs", "recNum == 10", {}, {}},
        {"rollback restores the key",
         [](Context& c, auto&) {
             // The key goes from 1 to 7 and back to 1 by the rollback, so a lookup that still
             // placed the line under 7 would miss it.
             byKey(c, 1)->setValue(u"recNum", 7);
             c.rollback();
             // Gives the context something pending again, so the fetch of key 1 still has pending
             // changes to look over.
             line(c, 99);
         },
         "targs",
         "recNum == 1",
         {},
         {"1"}},
        {"after a save, from the store",
         [](Context& c, auto&) {
             ASSERT_TRUE(c.save());
             line(c, 12);
         },
         "targs",
         "recNum == 10",
         {},
         {"10"}},
        {"after a save, a new change of the key",
         [](Context& c, auto&) {
             // The object was pending under key 10 before this save and becomes pending again
             // under 13, so what was known of it before the save must not answer for it.
             ASSERT_TRUE(c.save());
             line(c, 12);
             byKey(c, 10)->setValue(u"recNum", 13);
         },
         "targs",
         "recNum == 13",
         {},
         {"13"}},
        {"AND of the key and another condition",
         [](Context& c, auto&) {
             line(c, 10, QStringLiteral("y"));
             auto one = byKey(c, 1);
             one->setValue(u"recNum", 10);
             one->setValue(u"memo", QStringLiteral("y"));
         },
         "targs",
         "recNum == 10 AND memo == 'y'",
         {},
         {"10", "10"}},
        {"key on the right inside an AND", noop, "targs", "memo == 'b' AND 2 == recNum", {}, {"2"}},
        {"limit and offset",
         [](Context& c, auto&) {
             // Three lines now have key 2, with memos 'b', 'p' and 'q'. Skipping one and taking
             // one must leave 'p', so limit and offset have to apply to stored and pending matches
             // together.
             line(c, 2, QStringLiteral("p"));
             line(c, 2, QStringLiteral("q"));
         },
         "targs",
         "recNum == 2",
         {},
         {"p"},
         1,
         1,
         "memo"},
        {"text key changed",
         [](Context& c, auto&) { byKey(c, 2)->setValue(u"memo", QStringLiteral("c")); },
         "targs",
         "memo == 'c'",
         {},
         {"c"},
         0,
         0,
         "memo"},
        {"text key, old value",
         [](Context& c, auto&) { byKey(c, 2)->setValue(u"memo", QStringLiteral("c")); },
         "targs",
         "memo == 'b'",
         {},
         {},
         0,
         0,
         "memo"},
        {"key changed by a merged save",
         [](Context& c, const std::shared_ptr<Store>& s) {
             byKey(c, 1)->setValue(u"memo", QStringLiteral("mine"));
             Context other(s);
             SaveNotice notice;
             // The notice is copied out while save runs, so it must be connected before the save
             // and is ready for the merge right after it.
             QObject::connect(&other, &Context::didSave, [&](const SaveNotice& n) { notice = n; });
             byKey(other, 1)->setValue(u"recNum", 9);
             ASSERT_TRUE(other.save());
             c.mergeChangesFromSave(notice);
         },
         "targs",
         "recNum == 9",
         {},
         {"9"}},
        {"a fault changed through a relationship",
         [](Context& c, auto&) {
             // An unrelated new user, and the count that finds it, put the userID key in use
             // before ann changes.
             auto zed = c.insert(QStringLiteral("tfUser"));
             zed->setValue(u"userID", QStringLiteral("zed"));
             ASSERT_EQ(c.count(FetchRequest(QStringLiteral("tfUser"), Predicate::format("userID == 'zed'"))),
                       1);
             auto role = c.fetch(FetchRequest(QStringLiteral("role"))).front();
             auto ann = c.objectWithId(role->toManyIds(u"users").front());
             // The case depends on ann not being loaded yet: removing her from the role makes her
             // pending while her userID has not been read here, and a lookup by userID must still
             // find her.
             ASSERT_TRUE(ann->isFault());
             role->removeFromMany(u"users", ann);
             ASSERT_TRUE(ann->isUpdated());
         },
         "tfUser",
         "userID == 'ann'",
         {},
         {"ann"},
         0,
         0,
         "userID"},
        {"non-keyed predicate walks them all",
         [](Context& c, auto&) { byKey(c, 1)->setValue(u"recNum", 0); },
         "targs",
         "recNum > 1",
         {},
         {"10", "2"}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The counter gives each case a file of its own, so no change carries over to the next.
        auto s = Store::open(dir.filePath(QStringLiteral("pending%1.tf").arg(++n)), model, {}, nullptr);
        ASSERT_TRUE(s);
        {
            Context setup(s);
            line(setup, 1, QStringLiteral("a"));
            line(setup, 2, QStringLiteral("b"));
            auto ann = setup.insert(QStringLiteral("tfUser"));
            ann->setValue(u"userID", QStringLiteral("ann"));
            auto admin = setup.insert(QStringLiteral("role"));
            // Needed by the case that changes a user through the role's users.
            admin->addToMany(u"users", ann);
            ASSERT_TRUE(setup.save());
        }
        Context c(s);
        line(c, 10, QStringLiteral("x"));
        byKey(c, 10); // the key is in use before the changes below
        k.act(c, s);
        // A fatal assertion inside `act` returns from that lambda alone. Without this check the
        // questions below would run on a half-made change.
        if (::testing::Test::HasFatalFailure())
            return;

        const QString entity = QString::fromLatin1(k.entity);
        FetchRequest keyed(entity, Predicate::format(QString::fromLatin1(k.pred), k.args));
        keyed.limit = k.limit;
        keyed.offset = k.offset;
        FetchRequest walked = keyed;
        // Negating twice keeps the answer but hides the key comparison, which forces the full walk
        // to compare against.
        walked.predicate = Predicate::notOf(Predicate::notOf(keyed.predicate));
        const std::vector<ObjectPtr> got = c.fetch(keyed);
        QStringList values;
        QList<ObjectId> ids;
        for (const ObjectPtr& o : got) {
            values << o->value(QString::fromLatin1(k.key)).toString();
            ids << o->objectId();
        }
        EXPECT_EQ(values, k.expect);
        // Compares the objects and their order, which is stricter than the values compared above.
        EXPECT_EQ(c.fetch(walked), got);
        EXPECT_EQ(c.fetchIds(keyed), ids);
        // The count obeys limit and offset too: the case with three matches, limit 1 and offset 1
        // expects 1.
        EXPECT_EQ(c.count(keyed), qint64(k.expect.size()));
        FetchRequest dict = keyed;
        dict.propertiesToFetch = {QString::fromLatin1(k.key)};
        QStringList dictValues;
        for (const QVariantMap& m : c.fetchDictionaries(dict))
            dictValues << m.value(QString::fromLatin1(k.key)).toString();
        EXPECT_EQ(dictValues, k.expect);
        // The comparison of a key with a number, built without parsing, answers alike.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(^(\w+) == (\d+|%d)$)")).match(QString::fromLatin1(k.pred));
        // Matches a bare key against digits or %d and nothing longer. "recNum == 10" gives recNum
        // and 10, "recNum == %d" takes 20 from the arguments, and predicates with AND or quoted
        // text are passed over.
        if (m.hasMatch()) {
            const qint64 n =
                m.captured(2) == u"%d" ? k.args.front().toLongLong() : m.captured(2).toLongLong();
            FetchRequest built = keyed;
            built.predicate = Predicate::keyEquals(m.captured(1), n);
            EXPECT_EQ(c.fetch(built), got);
            // Equal results could also come from a full walk, so the pending objects each form
            // picks out are compared as well.
            EXPECT_EQ(c.pendingObjects(built), c.pendingObjects(keyed));
        }
    }
}

// An account's lines, loaded while lines are pending, answer what a fresh context reads after the
// save: re-pointed, inserted, deleted, set without notices, and lines that still name an account
// by the temporary id it had before an earlier save.
TEST_F(StoreTest, ToManyLoadsOverPendingChangesMatchWhatTheSaveStores) {
    struct ToManyCase {
        const char* name;
        std::function<void(Context&)> act;
        QList<int> expect; // recNums of the account's lines
        int account = 1;
    };
    // Takes the front without looking for an empty result, so the account must exist in the
    // context or its store.
    auto acct = [](Context& c, int recNum) {
        return c
            .fetch(FetchRequest(QStringLiteral("accounts"),
                                Predicate::fmt(QStringLiteral("recNum == %d"), recNum)))
            .front();
    };
    const std::vector<ToManyCase> cases = {
        {"nothing changed", [](Context&) {}, {1, 2}},
        {"stored line moved away", [&](Context& c) { byKey(c, 1)->setToOne(u"accntMO", acct(c, 2)); }, {2}},
        {"stored line moved in",
         [&](Context& c) { byKey(c, 3)->setToOne(u"accntMO", acct(c, 1)); },
         {1, 2, 3}},
        {"new line", [&](Context& c) { line(c, 4)->setToOne(u"accntMO", acct(c, 1)); }, {1, 2, 4}},
        {"line deleted", [&](Context& c) { c.deleteObject(byKey(c, 2)); }, {1}},
        {"line cleared", [&](Context& c) { byKey(c, 1)->setToOne(u"accntMO", nullptr); }, {2}},
        {"set without notices",
         [&](Context& c) {
             byKey(c, 3)->setPrimitiveValue(u"accntMO", QVariant::fromValue(acct(c, 1)->objectId()));
         },
         {1, 2, 3}},
        {"named by a temporary id before a save",
         [&](Context& c) {
             auto fresh = c.insert(QStringLiteral("accounts"));
             fresh->setValue(u"recNum", 4);
             auto held = line(c, 5);
             held->setToOne(u"accntMO", fresh);
             ASSERT_TRUE(c.save());
             held->setValue(u"memo", QStringLiteral("pending")); // still names the account's old id
             byKey(c, 1)->setToOne(u"accntMO", fresh);
         },
         {1, 5},
         4},
    };
    int n = 0;
    for (const ToManyCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto s = Store::open(dir.filePath(QStringLiteral("tomany%1.tf").arg(++n)), model, {}, nullptr);
        ASSERT_TRUE(s);
        {
            Context setup(s);
            auto a1 = account(setup, 1, QStringLiteral("One"));
            auto a2 = account(setup, 2, QStringLiteral("Two"));
            account(setup, 3, QStringLiteral("Three"));
            line(setup, 1)->setToOne(u"accntMO", a1);
            line(setup, 2)->setToOne(u"accntMO", a1);
            line(setup, 3)->setToOne(u"accntMO", a2);
            ASSERT_TRUE(setup.save());
        }
        Context c(s);
        line(c, 10);                       // something pending before the changes
        acct(c, 3)->toManyIds(u"targets"); // the lines' index is in use before them
        k.act(c);
        if (::testing::Test::HasFatalFailure())
            return;
        QList<int> got;
        for (const ObjectPtr& t : acct(c, k.account)->toMany(u"targets"))
            got << t->value(u"recNum").toInt();
        // Sorted because the order of a to-many is not under test, just which lines it holds.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, k.expect);
        // The save comes after the pending answer was taken. The fresh context then reads the file
        // alone, and both lists are held to the same expectation.
        ASSERT_TRUE(c.save());
        Context after(s);
        QList<int> stored;
        for (const ObjectPtr& t : acct(after, k.account)->toMany(u"targets"))
            stored << t->value(u"recNum").toInt();
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, k.expect);
    }
}
