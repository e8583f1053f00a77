#include "StoreFixture.h"

#include "store/CoreDataSimpleDocument.h"

#include <QFile>

#include <sqlite3.h>

using namespace store;
using storetest::StoreTest;

namespace {
// The current description saved under an older version's name.
QString copyAs(const QTemporaryDir& dir, const QString& version) {
    QFile in(currentModelURL());
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QString path = dir.filePath(version + QStringLiteral(".tfmodel"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll().replace("model TF2012", ""));
    return path;
}
QMap<QString, AttrType> typesOf(const Model& m) {
    QMap<QString, AttrType> out;
    for (const auto& e : m.entities())
        for (const auto& p : e.properties)
            if (p.isAttribute())
                out.insert(e.name + u'.' + p.name, p.type);
    return out;
}
} // namespace

TEST(StoreDocument, TheCurrentModelLoadsWithTheCompanyEntities) {
    auto m = CoreDataSimpleDocument::currentModel();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->versionName(), kTF2012_MOMName);
    for (const char* e :
         {"accounts", "names", "items", "masters", "targs", "links", "memTxnMasters", "memTxnTargs",
          "companySettings", "tfUser", "notePads", "formTemplate", "fileHistory", "toolbarSettings"})
        EXPECT_TRUE(m->entity(QString::fromLatin1(e))) << e;
    EXPECT_EQ(m->entity(u"targs")->property(u"amount")->type, AttrType::Decimal);
    EXPECT_TRUE(m->entity(u"targs")->property(u"tTwoLinks")->isToMany());
    EXPECT_TRUE(dates::isDistantPast(m->entity(u"masters")->property(u"date")->defaultValue.toDateTime()));
    EXPECT_EQ(m->entity(u"names")->property(u"email")->defaultValue, QVariant(QString()));
    EXPECT_FALSE(m->entity(u"employees")->isPersistentEdList()); // a legacy list
    EXPECT_TRUE(m->entity(u"memTrans")->isPersistentEdList());
}

TEST(StoreDocument, OlderVersionsGetThePatchedTypes) {
    QTemporaryDir dir;
    auto current = CoreDataSimpleDocument::modelForURL(currentModelURL(), false);
    const auto base = typesOf(*current);
    auto changed = [&](const Model& m) {
        QStringList out;
        const auto t = typesOf(m);
        for (auto it = t.begin(); it != t.end(); ++it)
            if (base.value(it.key()) != it.value())
                out << it.key();
        return out;
    };
    auto v2011 = CoreDataSimpleDocument::modelForURL(copyAs(dir, kTF2011_MOMName), true);
    ASSERT_TRUE(v2011);
    EXPECT_EQ(changed(*v2011), QStringList({"activities.noteID"}));
    EXPECT_EQ(v2011->entity(u"activities")->property(u"noteID")->type, AttrType::Int32);
    auto v2010 = CoreDataSimpleDocument::modelForURL(copyAs(dir, kTF2010R1_MOMName), true);
    ASSERT_TRUE(v2010);
    EXPECT_EQ(changed(*v2010).size(), 20);
    EXPECT_EQ(v2010->entity(u"items")->property(u"valOnHand")->type, AttrType::String);
    EXPECT_EQ(v2010->entity(u"TFCCTransInfo")->property(u"chargeAmount")->type, AttrType::Float);
    auto notOld = CoreDataSimpleDocument::modelForURL(copyAs(dir, kTF2010R7_MOMName), false);
    EXPECT_TRUE(changed(*notOld).isEmpty());
    // Type 300 keeps the value class.
    auto m = current->clone();
    const QString cls = m->entity(u"accounts")->property(u"endingBal")->valueClassName;
    EXPECT_TRUE(CoreDataSimpleDocument::changeModel(*m, QStringLiteral("accounts"),
                                                    QStringLiteral("endingBal"), 300));
    EXPECT_EQ(m->entity(u"accounts")->property(u"endingBal")->type, AttrType::Int64);
    EXPECT_EQ(m->entity(u"accounts")->property(u"endingBal")->valueClassName, cls);
}

TEST(StoreDocument, ConversionStoresUseFixedOptions) {
    QTemporaryDir dir;
    CoreDataSimpleDocument doc;
    StoreOptions asked; // the caller's options do not count
    asked.cacheSize = 10;
    Error e;
    ASSERT_TRUE(
        doc.configurePersistentStoreCoordinatorForURL(dir.filePath("conv.tmp"), "SQLite", {}, asked, &e))
        << e.description().toStdString();
    EXPECT_EQ(doc.managedObjectModel(), CoreDataSimpleDocument::currentModel());
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(doc.store()->handle(), sql, -1, &s, nullptr);
        sqlite3_step(s);
        int v = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return v;
    };
    EXPECT_EQ(pragma("PRAGMA cache_size"), 40000);
    EXPECT_EQ(pragma("PRAGMA synchronous"), 0);
    auto a = doc.managedObjectContext()->insert(QStringLiteral("accounts"));
    a->setValue(u"recNum", 1);
    EXPECT_TRUE(doc.managedObjectContext()->save(&e)) << e.description().toStdString();
}

TEST_F(StoreTest, CompanyStoresSyncFully) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(store->handle(), "PRAGMA synchronous", -1, &s, nullptr);
    sqlite3_step(s);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2); // FULL
    sqlite3_finalize(s);
}
