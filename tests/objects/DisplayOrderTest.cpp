/*
 * Exercises DisplayOrder end to end: building account lists per parent or per top-level type
 * group, moving, sorting and deleting entries, and carrying the order through settings or the
 * legacy record-number index. The fixture makes accounts in a store context and remembers them in
 * creation order; the tests put them into a DisplayOrderMap, change it and compare the names in a
 * list. FakeSettings keeps preferences in memory, so that a test can inspect stored keys, copy the
 * whole state or switch user, while one test uses DisplayOrderPrefs over a directory instead.
 * Tests of saved orders save the context first, then the map, and read the result back with
 * uriOrderingForEntity.
 */
#include "objects/DisplayOrder.h"
#include "objects/DisplayOrderPrefs.h"

#include "../store/StoreFixture.h"

#include <QtEndian>

using namespace objects;
using store::ObjectPtr;

namespace {

// Keeps values under "domain|key", so a test can plant or look up an entry by joining the two the
// same way. A value is readable as soon as it is set; flush only records the domain, which lets
// tests check what was flushed and how often. Copies are independent snapshots.
class FakeSettings : public DisplayOrderSettings {
public:
    QString applicationIdentifier() const override { return "com.example.tf"; }
    // A pair that was never set gives an invalid QVariant, which reads as an empty map.
    QVariant value(const QString& domain, const QString& key) const override {
        return values.value(domain + "|" + key);
    }
    void setValue(const QString& domain, const QString& key, const QVariant& v) override {
        values.insert(domain + "|" + key, v);
    }
    bool flush(const QString& domain) override {
        flushed << domain;
        return true;
    }
    QString currentUserUUID() const override { return user; }
    bool useAccountNumbers() const override { return numbers; }

    QHash<QString, QVariant> values;
    QStringList flushed;
    QString user = "U1";
    bool numbers = false;
};

class DisplayOrderTest : public storetest::StoreTest {
protected:
    // The base set-up runs first because the context is built on the fixture's store.
    void SetUp() override {
        StoreTest::SetUp();
        ctx = std::make_unique<store::Context>(store);
    }
    // Without a parent the account stays top level, where its type picks the group it is listed
    // in. The order of calls matters: tests insert from all in creation order and also pick
    // entries out of it by position.
    ObjectPtr acct(int recNum, const QString& name, int type = 0, const ObjectPtr& parent = nullptr) {
        auto a = account(*ctx, recNum, name, type);
        if (parent)
            a->setToOne(u"parentMO", parent);
        all.push_back(a);
        return a;
    }
    static QStringList names(const DisplayOrderList& list) {
        QStringList out;
        for (const auto& o : list)
            out << o->value(u"name").toString();
        return out;
    }
    const store::EntityDesc& accounts() const { return *model->entity(u"accounts"); }

    // Members are destroyed in reverse order, so all lets go of its entries before the context
    // ends.
    std::unique_ptr<store::Context> ctx;
    std::vector<ObjectPtr> all;
    FakeSettings settings;
};

} // namespace

TEST_F(DisplayOrderTest, MovesWithinAParentAndAcrossTopLevelTypeGroups) {
    struct Case {
        int from, to;
        QStringList expected;
    };
    const QStringList six{"a", "b", "c", "d", "e", "f"};
    const Case cases[] = {
        {2, 5, {"a", "b", "d", "e", "c", "f"}}, // down: lands one before the target
        {5, 2, {"a", "b", "f", "c", "d", "e"}}, // up: lands at the target
        {DisplayOrder::kNotFound, 0, {"c", "a", "b", "d", "e", "f"}},
    };
    for (const Case& c : cases) {
        // Restarting all for each case keeps the parent at position 0 and the six children at 1 to
        // 6, which the lookup of the moving entry relies on.
        all.clear();
        DisplayOrderMap map;
        auto parent = acct(1, "parent");
        for (int i = 0; i < 6; ++i)
            DisplayOrder::insertEdlistObject(acct(10 + i, six[i], 0, parent), DisplayOrderKey::of(parent), i,
                                             map);
        // Skips the parent at position 0: from 2 picks all[3], "c". The kNotFound case picks "c"
        // as well, so the move has to find the entry in its list without being told where it was.
        const ObjectPtr moving = all[size_t(1 + (c.from == DisplayOrder::kNotFound ? 2 : c.from))];
        DisplayOrder::moveEdListObject(moving, parent, c.from, parent, c.to, map);
        EXPECT_EQ(names(map[DisplayOrderKey::of(parent)]), c.expected) << c.from << "->" << c.to;
    }

    // Top level: indexes count over every type group; the move stays inside the entry's own.
    DisplayOrderMap map;
    const std::pair<const char*, int> tops[] = {{"bank", 0}, {"cash", 0}, {"ar1", 1}, {"ar2", 1}, {"ar3", 1}};
    int recNum = 30;
    for (auto [n, t] : tops)
        DisplayOrder::insertEdlistObject(acct(recNum++, n, t), nullptr, map, false, settings);
    // Inserted first each time: group 1 is ar3, ar2, ar1 (overall 2, 3, 4).
    DisplayOrder::moveEdListObject(all.back(), nullptr, 2, nullptr, 4, map);
    EXPECT_EQ(names(map[DisplayOrderKey::group(1)]), (QStringList{"ar2", "ar3", "ar1"}));
    EXPECT_EQ(names(map[DisplayOrderKey::group(0)]), (QStringList{"cash", "bank"}));
}

TEST_F(DisplayOrderTest, SavedOrderSurvivesReopenAndForeignOrderingsAreIgnored) {
    auto top = acct(1, "Top");
    auto kid1 = acct(2, "Zed", 0, top);
    acct(3, "Alpha", 0, top);
    acct(4, "Other");
    ASSERT_TRUE(ctx->save());

    auto map = DisplayOrder::displayOrderForObjects(all, {}, false, settings);
    ASSERT_EQ(names(map[DisplayOrderKey::of(top)]), (QStringList{"Alpha", "Zed"}));
    // Puts Zed ahead of Alpha, an order that sorting by name would not give, so the checks after
    // reopening can tell a saved order from a freshly sorted one.
    DisplayOrder::moveEdListObject(kid1, top, 1, top, 0, map);
    ASSERT_TRUE(DisplayOrder::saveDisplayOrderMap(map, accounts(), settings));
    EXPECT_EQ(settings.flushed,
              QStringList{DisplayOrder::companyDisplayOrderDomain(settings, store->identifier())});

    // Reopen: a new store and context over the same file.
    ctx.reset();
    // Entries of the closed context, top and kid1 among them, are not used again; the rest of the
    // test works on freshly fetched ones. The settings object is kept, as preferences outlast a
    // session.
    all.clear();
    store.reset();
    store = openStore();
    ctx = std::make_unique<store::Context>(store);
    std::vector<ObjectPtr> fetched = [&] {
        store::FetchRequest r;
        r.entity = QStringLiteral("accounts");
        return ctx->fetch(r);
    }();
    const QVariantMap ordering = DisplayOrder::uriOrderingForEntity(accounts(), *ctx, settings);
    ASSERT_FALSE(ordering.isEmpty());
    // A new entry missing from the order goes first, or to its alphabetical place in factory mode.
    auto fresh = account(*ctx, 5, "Zulu");
    // The parent must come from the new context, so Top is looked up by name among the fetched
    // entries.
    fresh->setToOne(u"parentMO", [&] {
        for (auto& o : fetched)
            if (o->value(u"name") == "Top")
                return o;
        return ObjectPtr();
    }());
    fetched.push_back(fresh);
    ObjectPtr reTop = fresh->toOne(u"parentMO");
    ASSERT_TRUE(reTop);
    auto plain = DisplayOrder::displayOrderForObjects(fetched, ordering, false, settings);
    EXPECT_EQ(names(plain[DisplayOrderKey::of(reTop)]), (QStringList{"Zulu", "Zed", "Alpha"}));
    // Factory mode places just the new entry by name and leaves the saved pair unsorted: Zulu
    // sorts after both Zed and Alpha, so it goes last.
    auto factory = DisplayOrder::displayOrderForObjects(fetched, ordering, true, settings);
    EXPECT_EQ(names(factory[DisplayOrderKey::of(reTop)]), (QStringList{"Zed", "Alpha", "Zulu"}));

    // The copy still holds the order saved for U1; only the user differs, so an empty result shows
    // that orders are kept per user.
    FakeSettings otherUser = settings;
    otherUser.user = "U2";
    EXPECT_TRUE(DisplayOrder::uriOrderingForEntity(accounts(), *ctx, otherUser).isEmpty());
    // An ordering made for another company file.
    FakeSettings otherFile;
    // Nested as user, then object address, then position. The user matches the current one, so
    // only the store named in the address can cause the entry to be ignored.
    QVariantMap byUser{{"U1", QVariantMap{{"x-tfstore://ANOTHER-STORE/accounts/p1", 0u}}}};
    otherFile.values.insert("com.example.tf.ListOrder|kURIDisplayOrder:accounts", byUser);
    EXPECT_TRUE(DisplayOrder::uriOrderingForEntity(accounts(), *ctx, otherFile).isEmpty());
}

// Each company file's orders are kept in a domain of its own, so that saving one company's order writes
// none of the others'; an order kept in the one shared domain before is still read for its company.
TEST_F(DisplayOrderTest, EachCompanysOrderIsKeptApart) {
    auto top = acct(1, "Top");
    acct(2, "Zed", 0, top);
    acct(3, "Alpha", 0, top);
    ASSERT_TRUE(ctx->save());
    const QString own = DisplayOrder::companyDisplayOrderDomain(settings, store->identifier());
    const QString shared = DisplayOrder::uriDisplayOrderAppID(settings);
    ASSERT_NE(own, shared);
    EXPECT_NE(own, DisplayOrder::companyDisplayOrderDomain(settings, QStringLiteral("ANOTHER-STORE")));

    auto map = DisplayOrder::displayOrderForObjects(all, {}, false, settings);
    // Taken before saving, so this copy has nothing in the company's own domain and can later show
    // that the shared one is read.
    FakeSettings before = settings;
    ASSERT_TRUE(DisplayOrder::saveDisplayOrderMap(map, accounts(), settings));
    EXPECT_EQ(settings.flushed, QStringList{own});
    // Including the separator in the prefix rejects a longer domain that merely begins with the
    // company's own. The loop would pass on an empty table; the size check after it rules that
    // out.
    for (auto it = settings.values.cbegin(); it != settings.values.cend(); ++it)
        EXPECT_TRUE(it.key().startsWith(own + QLatin1Char('|'))) << it.key().toStdString();
    EXPECT_EQ(DisplayOrder::uriOrderingForEntity(accounts(), *ctx, settings).size(), 3);

    // The order as the shared domain kept it, before orders were kept apart.
    const QVariantMap ordering = settings.values.value(own + "|kURIDisplayOrder:accounts").toMap();
    ASSERT_FALSE(ordering.isEmpty());
    before.values.insert(shared + "|kURIDisplayOrder:accounts", ordering);
    EXPECT_EQ(DisplayOrder::uriOrderingForEntity(accounts(), *ctx, before).size(), 3);
}

TEST_F(DisplayOrderTest, LegacyIndexIsPreOrderWithGapsAndReadsBackFromABlob) {
    auto bank = acct(3, "bank", 0);
    auto sub = acct(7, "sub", 0, bank);
    auto cash = acct(2, "cash", 0);
    auto ar = acct(5, "ar", 1);
    auto leaf = acct(9, "leaf", 0, sub);
    (void)leaf;
    DisplayOrderMap map;
    for (const auto& o : all)
        DisplayOrder::insertEdlistObject(o, o->toOne(u"parentMO"), map, false, settings);
    // group 0: cash, bank (inserted first); bank > sub > leaf; group 1: ar.
    std::vector<qint16> index(8, -1);
    // Slot 0 stays 0, then come the record numbers in pre-order: cash 2, bank 3, sub 7, leaf 9, ar
    // 5. The numbers passed in, 6 and 4, belong to no account here and follow in ascending order.
    // The result counts the slots used, slot 0 included: 1 + 5 + 2 = 8.
    const int n = DisplayOrder::updateLegacyDisplayIndex(index, map, {6, 4});
    ASSERT_EQ(n, 8);
    EXPECT_EQ(index, (std::vector<qint16>{0, 2, 3, 7, 9, 5, 4, 6}));
    // Five slots cannot hold the eight needed, which is reported as -1.
    std::vector<qint16> small(5);
    EXPECT_EQ(DisplayOrder::updateLegacyDisplayIndex(small, map, {6, 4}), -1);

    RecNumMap recNums;
    for (const auto& o : all)
        recNums.insert(qint16(o->value(u"recNum").toInt()), o);
    QByteArray blob(2 * n, '\0');
    for (int k = 1; k < n; ++k)
        qToBigEndian<qint16>(index[size_t(k)], blob.data() + 2 * k);
    blob.append('\x01'); // an odd last byte is ignored
    // Reversal keeps the input order from giving the right answer by chance: inserting each entry
    // first would now yield bank, cash, so cash, bank must come from the blob.
    std::reverse(all.begin(), all.end());
    auto back =
        DisplayOrder::displayOrderForObjectsFromLegacyBlob(all, blob, false, recNums, false, settings);
    EXPECT_EQ(names(back[DisplayOrderKey::group(0)]), (QStringList{"cash", "bank"}));
    EXPECT_EQ(names(back[DisplayOrderKey::of(bank)]), QStringList{"sub"});
    QByteArray little(2 * n, '\0');
    for (int k = 1; k < n; ++k)
        qToLittleEndian<qint16>(index[size_t(k)], little.data() + 2 * k);
    // This overload gets the byte order with the blob: tag 1 accompanies little-endian bytes,
    // where the call above passed false for big-endian ones.
    auto fromTagged = DisplayOrder::displayOrderForObjectsFromLegacyBlob(all, store::Blob(little, 1), recNums,
                                                                         false, settings);
    EXPECT_EQ(names(fromTagged[DisplayOrderKey::group(0)]), (QStringList{"cash", "bank"}));
    std::vector<qint16> again(8);
    // The lists rebuilt from the blob must give the same index again, and the order in which the
    // extra numbers are passed makes no difference.
    EXPECT_EQ(DisplayOrder::updateLegacyDisplayIndex(again, back, {4, 6}), 8);
    EXPECT_EQ(again, index);
}

TEST_F(DisplayOrderTest, SortingDeletingAndTheAccountNumberKey) {
    settings.numbers = true;
    auto b = acct(1, "beta");
    auto a = acct(2, "Alpha");
    a->setValue(u"number", "200");
    auto kid = acct(3, "zz", 0, b);
    auto kid2 = acct(4, "AA", 0, b);
    // An account without a number sorts as if it were "0", put directly before the name.
    EXPECT_EQ(DisplayOrder::sortText(
                  *b, DisplayOrder::displayOrderNameAttributeKeyForEdListEntity(accounts(), settings)),
              "0beta");
    DisplayOrderMap map;
    for (const auto& o : all)
        DisplayOrder::insertEdlistObject(o, o->toOne(u"parentMO"), map, false, settings);
    // Insertion left Alpha ahead of beta, which is also their order by name, so the swap shows
    // that the number part decides.
    DisplayOrder::sortDisplayOrderMap(map, std::nullopt, accounts(), settings);
    EXPECT_EQ(names(map[DisplayOrderKey::group(0)]), (QStringList{"beta", "Alpha"})); // "0beta" < "200Alpha"
    EXPECT_EQ(names(map[DisplayOrderKey::of(b)]), (QStringList{"AA", "zz"}));
    // New entries in factory mode go to their alphabetical place.
    DisplayOrder::insertEdlistObject(acct(5, "mm", 0, b), b, map, true, settings);
    EXPECT_EQ(names(map[DisplayOrderKey::of(b)]), (QStringList{"AA", "mm", "zz"}));

    // The type changed before the delete arrived: the remembered one finds the list.
    a->setValue(u"type", 4);
    DisplayOrder::deleteEdListObject(a, nullptr, map);
    EXPECT_EQ(names(map[DisplayOrderKey::group(0)]), QStringList{"beta"});
    // Deleting a parent also drops the list of its children, though none of them was deleted
    // itself.
    DisplayOrder::deleteEdListObject(b, nullptr, map);
    EXPECT_EQ(map.count(DisplayOrderKey::of(b)), 0u);
    (void)kid;
    (void)kid2;
}

TEST_F(DisplayOrderTest, OrderKeptInSettingsFilesReadsBackInANewSession) {
    auto top = acct(1, "Top");
    acct(2, "Zed", 0, top);
    acct(3, "Alpha", 0, top);
    ASSERT_TRUE(ctx->save());
    auto map = DisplayOrder::displayOrderForObjects(all, {}, false, settings);
    {
        // The inner scope ends this object before a second one opens the same directory, so the
        // order read later cannot come from the first one's memory.
        DisplayOrderPrefs prefs(
            dir.path(), "com.example.tf", [] { return QString("U1"); }, [] { return false; });
        DisplayOrder::setInFactorySortOrderMode(true, accounts(), prefs);
        ASSERT_TRUE(DisplayOrder::saveDisplayOrderMap(map, accounts(), prefs));
    }
    DisplayOrderPrefs again(
        dir.path(), "com.example.tf", [] { return QString("U1"); }, [] { return false; });
    EXPECT_TRUE(DisplayOrder::inFactorySortOrderModeForEntity(accounts(), again));
    const QVariantMap ordering = DisplayOrder::uriOrderingForEntity(accounts(), *ctx, again);
    ASSERT_EQ(ordering.size(), 3);
    // With the input reversed, inserting each entry first would give Zed, Alpha instead of the
    // saved Alpha, Zed.
    std::reverse(all.begin(), all.end());
    auto back = DisplayOrder::displayOrderForObjects(all, ordering, false, again);
    EXPECT_EQ(names(back[DisplayOrderKey::of(top)]), names(map[DisplayOrderKey::of(top)]));
}

TEST_F(DisplayOrderTest, AnEntryOutsideAnyContextDoesNotSpoilTheSavedOrder) {
    auto top = acct(1, "Top");
    ASSERT_TRUE(ctx->save());
    store::Context other(store);
    auto gone = account(other, 2, "Gone");
    ASSERT_TRUE(other.save());
    other.reset(); // 'gone' has no context, so no address, any more
    DisplayOrderMap map;
    DisplayOrder::insertEdlistObject(top, DisplayOrderKey::group(0), 0, map);
    // Inserting at 0 pushes top to position 1.
    DisplayOrder::insertEdlistObject(gone, DisplayOrderKey::group(0), 0, map);
    ASSERT_TRUE(DisplayOrder::saveDisplayOrderMap(map, accounts(), settings));
    const QVariantMap ordering = DisplayOrder::uriOrderingForEntity(accounts(), *ctx, settings);
    ASSERT_EQ(ordering.size(), 1);
    // The entry without an address is left out but still counts as a place: top is saved with 1,
    // not renumbered to 0.
    EXPECT_EQ(ordering.first().toUInt(), 1u);
}
