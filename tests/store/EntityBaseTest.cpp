/*
 * Tests the rules that entities share through free functions and static checks: sibling names,
 * parents, path names built from saved values, hidden state passed along a family, and ordering by
 * key. Several rules look at saved state rather than at the objects in memory, so the tests save
 * first and then change, add or delete to tell the two apart.
 */
#include "StoreFixture.h"

#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"

using namespace store;
using storetest::StoreTest;

namespace {
class EntityBaseTest : public StoreTest {
protected:
    bool nameOk(const ObjectPtr& o, Error* e = nullptr) {
        return TFManagedObject::validateNameForManagedObject(*o, e);
    }
};
} // namespace

TEST_F(EntityBaseTest, NameRuleAmongSiblingsOfSavedEntries) {
    Context c(store);
    auto income = account(c, 1, QStringLiteral("Income"));
    auto expense = account(c, 2, QStringLiteral("Expense"));
    auto rent = account(c, 3, QStringLiteral("Rent"));
    rent->setToOne(u"parentMO", income);
    account(c, 4, QStringLiteral("Star*"));
    account(c, 5, QStringLiteral("A?C"));
    ASSERT_TRUE(c.save());
    // Differs from the stored Rent just in case, and that counts as the same name while both sit
    // under Income. Under Expense the name passes, since siblings share a parent.
    auto rent2 = account(c, 6, QStringLiteral("rent"));
    rent2->setToOne(u"parentMO", income);
    Error e;
    EXPECT_FALSE(nameOk(rent2, &e));
    EXPECT_EQ(e.domain, kMultiUserErrorDomain);
    EXPECT_EQ(e.code, entityerrors::DuplicateName);
    EXPECT_EQ(e.userInfo.value(kValidationObjectKey).value<ObjectPtr>(), rent2);
    rent2->setToOne(u"parentMO", expense);
    EXPECT_TRUE(nameOk(rent2));
    // This entry has no parent, so its siblings are the stored top-level entries, Star* and A?C
    // among them.
    auto star = account(c, 7, QStringLiteral("Star*"));
    EXPECT_FALSE(nameOk(star));
    star->setValue(u"name", QStringLiteral("Starlight"));
    EXPECT_TRUE(nameOk(star)); // "*" in the stored name matches only itself
    auto abc = account(c, 8, QStringLiteral("ABC"));
    EXPECT_TRUE(nameOk(abc)); // nor does "?" in the new name match any character
    auto dup = account(c, 9, QStringLiteral("Starlight"));
    EXPECT_TRUE(nameOk(dup));    // only saved entries count
    EXPECT_TRUE(nameOk(income)); // an entry does not conflict with itself
}

TEST_F(EntityBaseTest, ParentRule) {
    Context c(store);
    auto top = account(c, 1, QStringLiteral("Top"));
    top->setValue(u"subLevel", 1);
    Error e;
    // The test model has no subLevel; the rule reads it as 0 there.
    EXPECT_TRUE(TFManagedObject::validateParentForManagedObject(*top, &e));
    auto m = Model::parse(
        QStringLiteral("entity a\n recNum int32\n subLevel int16 default=0\n parentMO -> a inverse=children\n"
                       " children ->> a inverse=parentMO\nend"),
        QStringLiteral("T"), nullptr);
    auto s = Store::open(dir.filePath(QStringLiteral("tree.tf")), m, {}, nullptr);
    Context t(s);
    auto orphan = t.insert(QStringLiteral("a"));
    // This model does have subLevel, and a level of 1 without a parent breaks the rule.
    orphan->setValue(u"subLevel", 1);
    EXPECT_FALSE(TFManagedObject::validateParentForManagedObject(*orphan, &e));
    EXPECT_EQ(e.code, entityerrors::BadParent);
    auto parent = t.insert(QStringLiteral("a"));
    orphan->setToOne(u"parentMO", parent);
    EXPECT_TRUE(TFManagedObject::validateParentForManagedObject(*orphan, &e)); // a new parent is sound
    ASSERT_TRUE(t.save());
    // Deletes the parent through a second context, so t still holds its own parent object and
    // relationship. The failure then shows that a saved parent is looked up in the store.
    Context other(s);
    other.deleteObject(other.existingObject(parent->objectId()));
    other.processPendingChanges();
    ASSERT_TRUE(other.save());
    EXPECT_FALSE(TFManagedObject::validateParentForManagedObject(*orphan, &e)); // parent gone from the store
    EXPECT_EQ(e.code, entityerrors::BadParent);
}

TEST_F(EntityBaseTest, CommittedPathNameUsesSavedValuesOnly) {
    Context c(store);
    auto income = account(c, 1, QStringLiteral("Income"));
    auto sales = account(c, 2, QStringLiteral("Sales"));
    sales->setValue(u"number", QStringLiteral("4000"));
    sales->setToOne(u"parentMO", income);
    ASSERT_TRUE(c.save());
    // Both the entry and its parent get unsaved names, so either one leaking in would change the
    // result. The expected text is the parent's name, a colon, then the entry's number and name
    // joined by a dash.
    sales->setValue(u"name", QStringLiteral("Unsaved"));
    income->setValue(u"name", QStringLiteral("Unsaved too"));
    EXPECT_EQ(committedPathName(*sales), QStringLiteral("Income:4000 \u2014 Sales"));
}

TEST_F(EntityBaseTest, FamilyHiddenStateAndOrder) {
    Context c(store);
    auto a = account(c, 1, QStringLiteral("A"));
    auto b = account(c, 2, QStringLiteral("B"));
    auto d = account(c, 3, QStringLiteral("D"));
    auto e = account(c, 4, QStringLiteral("E"));
    b->setToOne(u"parentMO", a);
    d->setToOne(u"parentMO", b);
    e->setToOne(u"parentMO", d);
    for (auto& o : {a, b, d, e})
        o->setValue(u"hidden", true);
    // The chain is a, b, d, e from the top. Showing from d reaches the ancestors a and b and the
    // descendant e, whereas hiding, tried next from a, goes down to b.
    updateFamilyHiddenState(*d, false);
    EXPECT_FALSE(a->value(u"hidden").toBool());
    EXPECT_FALSE(b->value(u"hidden").toBool());
    EXPECT_TRUE(d->value(u"hidden").toBool()); // the entry itself is left alone
    EXPECT_FALSE(e->value(u"hidden").toBool());
    updateFamilyHiddenState(*a, true);
    EXPECT_FALSE(a->value(u"hidden").toBool()); // ancestors and the entry stay as they are
    EXPECT_TRUE(b->value(u"hidden").toBool());
    EXPECT_TRUE(isPersistentEdListItem(*a));

    Context t(store);
    // Ten saved accounts make keys 2 and 10 exist. As numbers 2 comes before 10, whereas a
    // comparison as text would put 10 first.
    for (int i = 0; i < 10; ++i)
        account(t, 100 + i, QStringLiteral("n%1").arg(i));
    ASSERT_TRUE(t.save());
    auto p2 = t.existingObject(ObjectId{1, 2}), p10 = t.existingObject(ObjectId{1, 10});
    ASSERT_TRUE(p2 && p10);
    EXPECT_LT(p2->compare(*p10), 0);
    EXPECT_GT(p10->compare(*p2), 0);
}
