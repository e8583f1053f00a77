/*
 * Drives recNum2MO with an in-memory context that answers its cache, registered-object, fetch and
 * insert calls from plain containers. The fake counts fetches and keeps logged text, so a test can
 * tell which step gave the answer. Objects are shared pointers, so comparing two results compares
 * identity, not content.
 */
#include "records/RecNumLookup.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FakeObject {
    QString entity;
    int32_t recNum = 0;
    int16_t type = 0;
};

// A context over a list of objects that counts what it is asked.
struct FakeContext {
    using ObjectPtr = std::shared_ptr<FakeObject>;

    std::vector<ObjectPtr> stored;
    QMap<int32_t, ObjectPtr> cache;
    bool publishing = false;
    std::vector<ObjectPtr> registered;
    QString fetchError;
    int fetches = 0;
    QStringList logged;

    // QMap::value gives a null pointer for an absent number, which stands for a cache miss. The
    // entity name plays no part here.
    ObjectPtr cachedObjectForRecNum(const QString&, int32_t n) { return cache.value(n); }
    bool isPublishingEditConnection() const { return publishing; }
    ObjectPtr registeredObjectWithRecNum(const QString& entity, int32_t n) {
        for (const ObjectPtr& o : registered) {
            if (o->entity == entity && o->recNum == n) {
                return o;
            }
        }
        return nullptr;
    }
    // The counter goes up before the search, so a fetch that finds nothing counts too. Matches and
    // error travel together, which allows a fetch that has a row and still fails.
    RecNumFetchResult<ObjectPtr> fetchWithRecNum(const QString& entity, int32_t n, int) {
        ++fetches;
        RecNumFetchResult<ObjectPtr> result;
        for (const ObjectPtr& o : stored) {
            if (o->entity == entity && o->recNum == n) {
                result.objects.push_back(o);
            }
        }
        result.error = fetchError;
        return result;
    }
    // The new object also joins the stored list, so a second lookup of the same number fetches
    // this very pointer instead of making another.
    ObjectPtr insertObject(const QString& entity, int32_t n, int16_t type) {
        auto o = std::make_shared<FakeObject>(FakeObject{entity, n, type});
        stored.push_back(o);
        return o;
    }
    void log(const QString& text) { logged << text; }
};

} // namespace

TEST(RecNum2MO, ZeroAsksNothing) {
    FakeContext ctx;
    EXPECT_EQ(recNum2MO(QStringLiteral("accounts"), ctx, 0), nullptr);
    EXPECT_EQ(ctx.fetches, 0);
}

TEST(RecNum2MO, CacheThenRegisteredThenFetch) {
    FakeContext ctx;
    auto cached = std::make_shared<FakeObject>(FakeObject{"names", 3});
    ctx.cache.insert(3, cached);
    EXPECT_EQ(recNum2MO(QStringLiteral("names"), ctx, 3), cached);

    auto pending = std::make_shared<FakeObject>(FakeObject{"names", 4});
    ctx.registered.push_back(pending);
    EXPECT_EQ(recNum2MO(QStringLiteral("names"), ctx, 4), nullptr); // not looked at off an edit connection
    ctx.publishing = true;
    EXPECT_EQ(recNum2MO(QStringLiteral("names"), ctx, 4), pending);
    // The one fetch is the lookup of 4 made while not publishing. The cache hit for 3 and the
    // registered hit for 4 fetch nothing.
    EXPECT_EQ(ctx.fetches, 1);

    ctx.stored.push_back(std::make_shared<FakeObject>(FakeObject{"names", 5}));
    EXPECT_EQ(recNum2MO(QStringLiteral("names"), ctx, 5)->recNum, 5);
}

TEST(RecNum2MO, BuiltInGroupItemIsMadeOnce) {
    FakeContext ctx;
    auto first = recNum2MO(QStringLiteral("items"), ctx, kBuiltInGroupItemRecNum);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 12);
    EXPECT_EQ(recNum2MO(QStringLiteral("items"), ctx, kBuiltInGroupItemRecNum), first);
    EXPECT_EQ(ctx.stored.size(), 1u);
    // The same number under another entity creates nothing.
    EXPECT_EQ(recNum2MO(QStringLiteral("names"), ctx, kBuiltInGroupItemRecNum), nullptr);
}

TEST(RecNum2MO, DuplicatesAndErrorsGiveNothingAndAreLogged) {
    FakeContext ctx;
    ctx.stored = {std::make_shared<FakeObject>(FakeObject{"accounts", 9}),
                  std::make_shared<FakeObject>(FakeObject{"accounts", 9})};
    EXPECT_EQ(recNum2MO(QStringLiteral("accounts"), ctx, 9), nullptr);
    ASSERT_EQ(ctx.logged.size(), 1);
    EXPECT_TRUE(ctx.logged[0].startsWith(QStringLiteral("WARNING: Mutiple accountss found with recNum 9")));

    FakeContext failing;
    // One matching row is present, so the null result below comes from the error alone.
    failing.stored = {std::make_shared<FakeObject>(FakeObject{"accounts", 9})};
    failing.fetchError = QStringLiteral("disk I/O error");
    EXPECT_EQ(recNum2MO(QStringLiteral("accounts"), failing, 9), nullptr);
    EXPECT_EQ(failing.logged, QStringList{QStringLiteral("disk I/O error")});
}
