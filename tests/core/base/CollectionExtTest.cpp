/*
 * Checks free helpers that add searching, unique appending and typed access to containers, plus
 * values attached to QObjects and values stored in a defaults object. Several tests turn on
 * ownership: a std::weak_ptr watches a shared object while the table, QObject or QVariant holding
 * it is kept or destroyed. Failed lookups answer -1, zero, null or an invalid value. In the
 * setters tested here the value comes before the key.
 */
#include "core/base/CollectionExt.h"

#include <QList>
#include <QMap>

#include <gtest/gtest.h>

#include <vector>

namespace {
// A defaults object with the two calls the helpers use.
struct FakeDefaults {
    QVariantMap values;
    // An absent key gives an invalid QVariant, from which colorForKey and imageForKey must produce
    // an invalid colour and a null image.
    QVariant objectForKey(const QString& key) const { return values.value(key); }
    void setObject(const QString& key, const QVariant& value) { values.insert(key, value); }
};
} // namespace

TEST(CollectionExtTest, PredicateSearchesAnswerIndexesAfterTheStart) {
    const QList<int> list{4, 7, 8, 10, 3};
    auto even = [](int v) { return v % 2 == 0; };
    EXPECT_EQ(findFirstMatchingPredicate(list, even), 0);
    // The start index itself is skipped: index 0 holds an even 4, yet the answer is 2. Passing the
    // last hit as the next start therefore walks through the matches without repeating one, and
    // findFirstMatchingPredicate is needed to include index 0.
    EXPECT_EQ(findMatchingPredicate(list, even, 0), 2);
    EXPECT_EQ(findMatchingPredicate(list, even, 3), -1);
    EXPECT_EQ(findMatchingPredicate(list, even, 4), -1); // from the last element
    EXPECT_EQ(findFirstMatchingPredicate(QList<int>{}, even), -1);
    EXPECT_EQ(countMatchingPredicate(list, even), 3);

    std::vector<int> v{1, 2};
    insertObjectsFromArray(v, QList<int>{8, 9}, 1);
    EXPECT_EQ(v, (std::vector<int>{1, 8, 9, 2}));
}

TEST(CollectionExtTest, IdentityAndUniqueAppends) {
    auto a = std::make_shared<QString>(QStringLiteral("x"));
    auto b = std::make_shared<QString>(QStringLiteral("x"));
    std::vector<std::shared_ptr<QString>> objects{a};
    EXPECT_TRUE(containsObjectIdenticalTo(objects, a.get()));
    // Both strings read "x", but identity compares addresses, so the second object is not found.
    EXPECT_FALSE(containsObjectIdenticalTo(objects, b.get()));

    QVariantList values{QVariant(1)};
    EXPECT_TRUE(addObjectIfUnique(values, QVariant(2)));
    EXPECT_FALSE(addObjectIfUnique(values, QVariant(1)));
    // An invalid QVariant, like the null pointer below, is refused rather than added as a new
    // element.
    EXPECT_FALSE(addObjectIfUnique(values, QVariant()));
    std::vector<const char*> pointers;
    EXPECT_FALSE(addObjectIfUnique(pointers, static_cast<const char*>(nullptr)));

    QVariantList mixed{QVariant(5), QVariant(QStringLiteral("five"))};
    EXPECT_TRUE(addStringIfContentsAreUnique(mixed, QStringLiteral("5"))); // the number is not a string
    EXPECT_FALSE(addStringIfContentsAreUnique(mixed, QStringLiteral("five")));
    EXPECT_FALSE(addStringIfContentsAreUnique(mixed, QString()));
    EXPECT_EQ(mixed.size(), 3);
}

TEST(CollectionExtTest, TypedMapAccess) {
    QVariantMap map;
    // The number needs more than 32 bits, so a narrower step on the way in or out would change it.
    setInteger(map, 1234567890123LL, QStringLiteral("n"));
    map.insert(QStringLiteral("s"), QStringLiteral("text"));
    EXPECT_EQ(integerForKey(map, QStringLiteral("n")), 1234567890123LL);
    EXPECT_EQ(integerForKey(map, QStringLiteral("absent")), 0);
    EXPECT_EQ(stringForKey(map, QStringLiteral("s")), QStringLiteral("text"));
    EXPECT_TRUE(stringForKey(map, QStringLiteral("absent")).isEmpty());
}

TEST(CollectionExtTest, ScalarTablesIgnoreTheZeroKeyAndAnswerNilWhenAbsent) {
    auto table = mapTableWithUnsignedIntegerKeyAndObjectValuesWithCapacity<QString>(8);
    // Key 0 is dropped silently: the call stores nothing and the count stays 0.
    table.setObjectForScalar(QStringLiteral("zero"), 0);
    EXPECT_EQ(table.count(), 0u);
    table.setObjectForScalar(QStringLiteral("a"), 7);
    // A second value under the same key replaces the first, as the lookup below and the single
    // removal show.
    table.setObjectForScalar(QStringLiteral("b"), 7);
    EXPECT_EQ(table.objectForScalar(7), QStringLiteral("b"));
    EXPECT_TRUE(table.objectForScalar(8).isNull());
    table.removeObjectForScalar(7);
    EXPECT_EQ(table.count(), 0u);

    int x = 1;
    auto pointers = mapTableWithUnsignedIntegerKeyAndStrongPointerValuesWithCapacity<void*>(2);
    pointers.setPointerForScalar(&x, 3);
    EXPECT_EQ(pointers.pointerForScalar(3), &x);
    EXPECT_EQ(pointers.pointerForScalar(4), nullptr);

    auto scalars = mapTableWithObjectKeyAndUnsignedIntegerValuesWithCapacity<QString>(4);
    scalars.setScalarForKey(42, QStringLiteral("k"));
    EXPECT_EQ(scalars.scalarForKey(QStringLiteral("k")), 42u);
    EXPECT_EQ(scalars.scalarForKey(QStringLiteral("other")), 0u);
    scalars.removeScalarForKey(QStringLiteral("k"));
    EXPECT_EQ(scalars.scalarForKey(QStringLiteral("k")), 0u);

    // Keys are compared by address, so two strings with equal text make two entries. Lookup takes
    // the raw pointer, while insertion takes the shared one and keeps it alive.
    auto identity = mapTableWithStongObjectPointersToStrongObjects<QString, int>();
    auto k1 = std::make_shared<QString>(QStringLiteral("same"));
    auto k2 = std::make_shared<QString>(QStringLiteral("same"));
    identity.setObjectForKey(1, k1);
    identity.setObjectForKey(2, k2);
    EXPECT_EQ(identity.count(), 2u);
    EXPECT_EQ(identity.objectForKey(k1.get()), 1);
    std::weak_ptr<QString> kept = k1;
    k1.reset();
    EXPECT_FALSE(kept.expired()); // the table keeps its keys
}

TEST(CollectionExtTest, AttachedValuesAreMadeOnDemandAndLiveWithTheObject) {
    auto object = std::make_unique<QObject>();
    // The reference points into storage held for the object: a second call returns the same
    // address and sees the inserted entry. It must not be used after object.reset().
    QVariantMap& multiUser = tfMultiUser(object.get());
    EXPECT_TRUE(multiUser.isEmpty());
    multiUser.insert(QStringLiteral("locked"), true);
    EXPECT_EQ(&tfMultiUser(object.get()), &multiUser);
    EXPECT_TRUE(tfMultiUser(object.get()).value(QStringLiteral("locked")).toBool());

    setTfUserInfo(object.get(), {{QStringLiteral("a"), 1}});
    EXPECT_EQ(tfUserInfo(object.get()).value(QStringLiteral("a")).toInt(), 1);
    EXPECT_TRUE(tfPermissions(object.get()).isEmpty());
    EXPECT_TRUE(tfFeatureLock(object.get()).isEmpty());

    QObject other;
    EXPECT_TRUE(tfMultiUser(&other).isEmpty()); // every object has its own

    EXPECT_EQ(formObj(object.get()), nullptr);
    auto form = std::make_shared<int>(4000);
    std::weak_ptr<int> formAlive = form;
    setFormObj(object.get(), form);
    // Gives up the test's own reference, so from here on the attached one alone keeps the value
    // alive until the object is destroyed.
    form.reset();
    EXPECT_EQ(*std::static_pointer_cast<int>(formObj(object.get())), 4000);

    // The text view is watched, not owned: the test deletes it, and the getter then answers null
    // instead of the old address.
    auto* view = new QObject;
    EXPECT_EQ(tfTextView(object.get()), nullptr);
    setTfTextView(object.get(), view);
    EXPECT_EQ(tfTextView(object.get()), view);
    delete view;
    EXPECT_EQ(tfTextView(object.get()), nullptr);

    object.reset();
    EXPECT_TRUE(formAlive.expired());
}

TEST(CollectionExtTest, StrongReferenceHolderTravelsInAVariant) {
    auto prefs = std::make_shared<int>(7);
    std::weak_ptr<int> alive = prefs;
    // Moving prefs in leaves the holder inside the QVariant as sole owner. The value survives
    // being copied out by value<>() and dies when the variant is overwritten.
    QVariant payload =
        QVariant::fromValue(StrongReferenceHolder::strongReferenceHolderWithPointerVal(std::move(prefs)));
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(*static_cast<int*>(payload.value<StrongReferenceHolder>().pointerValue()), 7);
    payload = QVariant();
    EXPECT_TRUE(alive.expired());

    int plain = 3;
    // Given a raw pointer, the holder just carries the address; it must not delete it, since plain
    // is a local variable.
    const StrongReferenceHolder h = StrongReferenceHolder::strongReferenceHolderWithPointerVal(&plain);
    EXPECT_EQ(h.pointerValue(), &plain);
}

TEST(CollectionExtTest, ColoursAndImagesRoundTripThroughDefaults) {
    FakeDefaults defaults;
    // The channels are 16 bits wide with unequal high and low bytes, so storing them as 8 bits
    // would break the comparison.
    const QColor colour = QColor::fromRgba64(0x1234, 0x5678, 0x9ABC);
    setColor(defaults, colour, QStringLiteral("accountColour"));
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("accountColour")), colour);
    EXPECT_FALSE(colorForKey(defaults, QStringLiteral("absent")).isValid());
    defaults.setObject(QStringLiteral("junk"), QByteArray("not a colour"));
    EXPECT_FALSE(colorForKey(defaults, QStringLiteral("junk")).isValid());

    QImage image(3, 2, QImage::Format_ARGB32);
    // The alpha of 40 makes the pixel comparison cover transparency as well as colour.
    image.fill(QColor(10, 20, 30, 40));
    setImage(defaults, image, QStringLiteral("logo"));
    const QImage back = imageForKey(defaults, QStringLiteral("logo"));
    // Stops the test here on a null image, since the size and pixel checks below need a decoded
    // one.
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixel(2, 1), image.pixel(2, 1));
    EXPECT_TRUE(imageForKey(defaults, QStringLiteral("absent")).isNull());

    setString(defaults, QStringLiteral("v"), QStringLiteral("s"));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("s")), QVariant(QStringLiteral("v")));
}

TEST(CollectionExtTest, DocumentErrorFlagIsSetByTheHookUntilCleared) {
    // The flag is static and outlives a test, so it is cleared before the first check and again at
    // the end.
    TFDocumentController::clearErrorIsPresented();
    EXPECT_FALSE(TFDocumentController::errorIsPresented());
    const TFError error = TFError::errorWithCode(12, QStringLiteral("Could not open"));
    const TFError shown = TFDocumentController::willPresentError(error);
    EXPECT_EQ(shown.code, 12);
    EXPECT_EQ(shown.localizedDescription(), QStringLiteral("Could not open"));
    EXPECT_TRUE(TFDocumentController::errorIsPresented());
    // Read twice on purpose: asking for the flag must not reset it.
    EXPECT_TRUE(TFDocumentController::errorIsPresented());
    TFDocumentController::clearErrorIsPresented();
    EXPECT_FALSE(TFDocumentController::errorIsPresented());
}
