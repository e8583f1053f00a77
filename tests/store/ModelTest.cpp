/*
 * Checks how a textual model description becomes entities and properties with numbers, SQL names,
 * version hashes and defaults. Each test builds its own model, from the fixture or by parsing
 * text, then looks entities up by name and reads their descriptions. The tests also cover which
 * descriptions the parser refuses, and two changes made in place after parsing: a new attribute
 * type and the filling in of defaults.
 */
#include "StoreFixture.h"

using namespace store;

TEST(StoreModel, NumbersEntitiesByNameAndNamesTablesAndJoins) {
    auto m = storetest::testModel();
    ASSERT_TRUE(m);
    QStringList names;
    for (const auto& e : m->entities())
        names << e.name;
    // Entities come out sorted by name and are numbered from 1 in that order, so adding one can
    // shift the numbers, and the join names built from them, of those after it.
    EXPECT_EQ(names,
              QStringList({"accounts", "blobs", "masters", "names", "notePads", "role", "targs", "tfUser"}));
    const EntityDesc* acc = m->entity(u"accounts");
    EXPECT_EQ(acc->number, 1);
    EXPECT_EQ(acc->table, QByteArray("ZACCOUNTS"));
    EXPECT_EQ(acc->property(u"parentMO")->column, QByteArray("ZPARENTMO"));
    EXPECT_TRUE(acc->isPersistentEdList());
    EXPECT_FALSE(m->entity(u"targs")->isPersistentEdList());
    // role is 6 and tfUser 8: the lower number names the table and its columns.
    const PropertyDesc* roles = m->entity(u"tfUser")->property(u"roles");
    // Both ends of the many-to-many share one table, Z_6USERS, named from role's number and its
    // users property. Each column carries the number of the entity it points to and the
    // relationship leading there: Z_6ROLES for role, Z_8USERS for tfUser. Self and other therefore
    // swap between the two ends.
    const PropertyDesc* users = m->entity(u"role")->property(u"users");
    EXPECT_EQ(roles->joinTable, QByteArray("Z_6USERS"));
    EXPECT_EQ(users->joinTable, QByteArray("Z_6USERS"));
    EXPECT_EQ(users->joinSelfColumn, QByteArray("Z_6ROLES"));
    EXPECT_EQ(users->joinOtherColumn, QByteArray("Z_8USERS"));
    EXPECT_EQ(roles->joinSelfColumn, QByteArray("Z_8USERS"));
    EXPECT_FALSE(m->entity(u"blobs")->property(u"scratch")->isStored());
}

// Names find their properties by a string view, and only theirs: a name differing in case, length or one
// character finds none, in an entity of a few properties and one of many.
TEST(StoreModel, PropertiesAreFoundByTheirExactNames) {
    QString text = QStringLiteral("model M\nentity few\n    a int32\n    ab string\nend\nentity many\n");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("    field%1 int32\n").arg(i);
    text += QStringLiteral("end\n");
    Error e;
    const auto m = Model::parse(text, {}, &e);
    ASSERT_TRUE(m) << e.description().toStdString();
    for (const EntityDesc& ent : m->entities()) {
        for (const PropertyDesc& p : ent.properties) {
            EXPECT_EQ(ent.propertyIndex(p.name), p.index) << p.name.toStdString();
            EXPECT_EQ(ent.propertyIndex(p.name + u'x'), -1) << p.name.toStdString();
            // A chopped name may be another real property, as ab gives a and field10 gives field1,
            // so the check is that it does not find this one rather than that it finds nothing.
            EXPECT_NE(ent.propertyIndex(QStringView(p.name).chopped(1)), p.index) << p.name.toStdString();
            EXPECT_NE(ent.propertyIndex(p.name.toUpper()), p.index) << p.name.toStdString();
        }
        EXPECT_EQ(ent.propertyIndex(u""), -1);
    }
    EXPECT_EQ(m->entity(u"many")->propertyIndex(u"Field1"), -1);
    // b is the tail of ab, which must not count as a match.
    EXPECT_EQ(m->entity(u"few")->propertyIndex(u"b"), -1);
}

// Entities, too, are found by their exact names only, in a model of many.
TEST(StoreModel, EntitiesAreFoundByTheirExactNames) {
    QString text = QStringLiteral("model M\n");
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("entity kind%1\n    a int32\nend\n").arg(i);
    Error e;
    const auto m = Model::parse(text, {}, &e);
    ASSERT_TRUE(m) << e.description().toStdString();
    for (const EntityDesc& ent : m->entities()) {
        // Comparing addresses shows that the lookup returns the model's own entity, not a copy;
        // the loop must bind by reference for this to hold.
        EXPECT_EQ(m->entity(ent.name), &ent) << ent.name.toStdString();
        EXPECT_EQ(m->entity(ent.name + u'x'), nullptr) << ent.name.toStdString();
        EXPECT_NE(m->entity(QStringView(ent.name).chopped(1)), &ent) << ent.name.toStdString();
        EXPECT_EQ(m->entity(ent.name.toUpper()), nullptr) << ent.name.toStdString();
    }
    EXPECT_EQ(m->entity(u""), nullptr);
}

TEST(StoreModel, HashesDependOnStructureOnly) {
    auto a = storetest::testModel();
    // The same model written in another order, with other user info and defaults.
    QString text = QString::fromUtf8(storetest::kTestModel);
    // QString::replace does nothing when the text is not found, so both search strings must match
    // the fixture exactly, spacing included, or the two models would not differ at all.
    text.replace(QStringLiteral("maxRecNum=14500"), QStringLiteral("maxRecNum=9999"));
    text.replace(QStringLiteral("type        int16   default=0"), QStringLiteral("type int16 default=3"));
    auto b = Model::parse(text, {}, nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->entityVersionHashes(), b->entityVersionHashes());
    // The metadata keeps the hashes taken from a, so it stays fixed while b is changed below.
    QVariantMap meta{{kMetaVersionHashes, a->entityVersionHashes()}};
    EXPECT_TRUE(b->isCompatible(meta));
    // The change is made in b itself and renews the hash of accounts, while targs keeps its own.
    // One differing entity is enough to make the stored metadata incompatible.
    b->changeAttributeType(QStringLiteral("accounts"), QStringLiteral("endingBal"), AttrType::String);
    EXPECT_NE(a->entity(u"accounts")->versionHash, b->entity(u"accounts")->versionHash);
    EXPECT_EQ(a->entity(u"targs")->versionHash, b->entity(u"targs")->versionHash);
    EXPECT_FALSE(b->isCompatible(meta));
    EXPECT_EQ(b->entity(u"accounts")->property(u"endingBal")->valueClassName, QStringLiteral("String"));
}

TEST(StoreModel, RefusesBadDescriptions) {
    // None of these has a model line, but neither does the text parsed successfully in the
    // defaults test, so that is not what gets them refused. Among the causes are an unknown target
    // entity, an inverse that does not exist, a missing end and a property outside an entity.
    const char* bad[] = {
        "entity a\n x unknowntype\nend",
        "entity a\n x string\n x int32\nend",
        "entity a\n r -> b\nend",
        "entity a\n r -> a inverse=q\nend",
        "entity a\n x int32 default=abc\nend",
        "entity a\n x string\n",
        "x string",
        "entity a\n x string \"open\nend",
        "entity a\n r -> a rule=explode\nend",
        "entity a\n x;drop string\nend", // names become SQL identifiers
        "entity a;b\nend",
        "entity a\n Name string\n name string\nend", // one column
        "entity a\nend\nentity A\nend",              // one table
        "entity a\n r ->> a\nend",                   // a to-many needs its inverse
    };
    for (const char* t : bad) {
        // A fresh Error for each text keeps an error set by an earlier one from satisfying the
        // check.
        Error e;
        EXPECT_FALSE(Model::parse(QString::fromUtf8(t), QStringLiteral("V"), &e)) << t;
        EXPECT_TRUE(e.isSet()) << t;
    }
}

TEST(StoreModel, DefaultsShimGivesEmptyTextAndTheDistantPast) {
    auto m = Model::parse(QStringLiteral("entity a\n s string\n t string default=x\n d date\n n int32\nend"),
                          QStringLiteral("V"), nullptr);
    ASSERT_TRUE(m);
    // The shim fills in string and date attributes that have no default. The explicit x survives,
    // and the int32 stays without a value, so a missing number can still be told from 0.
    m->applyDefaultsShim();
    const EntityDesc* a = m->entity(u"a");
    EXPECT_EQ(a->property(u"s")->defaultValue, QVariant(QString()));
    EXPECT_EQ(a->property(u"t")->defaultValue.toString(), QStringLiteral("x"));
    EXPECT_TRUE(dates::isDistantPast(a->property(u"d")->defaultValue.toDateTime()));
    EXPECT_FALSE(a->property(u"n")->defaultValue.isValid());
}
