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
    // Once the "model TF2012" text is gone, the file name is the one part that tells the copies
    // apart, since their entities are identical. A type that differs after loading therefore comes
    // from modelForURL and not from the description.
    out.write(in.readAll().replace("model TF2012", ""));
    return path;
}
// Counts the syncs of main database files, over SQLite's default file system, while it lives.
class SyncCounter {
public:
    SyncCounter() {
        s_base = sqlite3_vfs_find(nullptr);
        // Copying the whole struct keeps the file size and the other callbacks of the default VFS,
        // so files opened through the copy have the layout that s_base works on.
        m_vfs = *s_base;
        m_vfs.zName = "tf-sync-counter";
        m_vfs.xOpen = &SyncCounter::open;
        s_syncs = 0;
        // The 1 makes this the default VFS for connections opened from here on. SQLite keeps the
        // address of m_vfs rather than a copy, so the counter must stay in place and outlive those
        // connections.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~SyncCounter() {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_base, 1);
    }
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;
    int syncs() const { return s_syncs; }

private:
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        const int rc = s_base->xOpen(s_base, name, file, flags, outFlags);
        // Journals and temporary files keep their own methods, so their syncs are not counted.
        // SQLite leaves pMethods null when there is no file to close.
        if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && file->pMethods) {
            s_baseSync = file->pMethods->xSync;
            // The library's method table is const and shared, so a copy gets the counting xSync
            // and the file is pointed at the copy. The real function is kept in s_baseSync for
            // forwarding.
            s_methods = *file->pMethods;
            s_methods.xSync = &SyncCounter::sync;
            file->pMethods = &s_methods;
        }
        return rc;
    }
    static int sync(sqlite3_file* file, int flags) {
        ++s_syncs;
        return s_baseSync(file, flags);
    }
    sqlite3_vfs m_vfs{};
    // SQLite calls open and sync as plain functions with no counter object at hand, so the state
    // they need is static. That allows one counter at a time; the constructor sets the count back
    // to 0.
    static inline sqlite3_vfs* s_base = nullptr;
    static inline sqlite3_io_methods s_methods{};
    static inline int (*s_baseSync)(sqlite3_file*, int) = nullptr;
    static inline int s_syncs = 0;
};

int pragmaOf(Store& store, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(store.handle(), sql, -1, &s, nullptr);
    sqlite3_step(s);
    const int v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return v;
}

// Keys look like targs.amount, and relationships are left out. QMap iterates in key order, which
// gives lists built from it a fixed order to compare.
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
    // The default is a valid variant holding an empty string, which differs from an invalid
    // variant that holds no value at all.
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
        // Compares by key from the given model's side. Its entities are those of the base, so a
        // key is listed here when its type was altered.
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
    // Chosen to differ from the 40000 expected below, so a cache size taken from the caller would
    // show up.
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

TEST(StoreDocument, AConversionStoreIsWrittenWithoutSyncsAndMadeDurableAtClose) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conv.tmp"));
    SyncCounter counter;
    Error e;
    {
        CoreDataSimpleDocument doc;
        ASSERT_TRUE(doc.configurePersistentStoreCoordinatorForURL(path, "SQLite", {}, {}, &e))
            << e.description().toStdString();
        for (int i = 1; i <= 200; ++i)
            doc.managedObjectContext()->insert(QStringLiteral("accounts"))->setValue(u"recNum", i);
        ASSERT_TRUE(doc.managedObjectContext()->save(&e)) << e.description().toStdString();
        // The save has committed 200 rows by now, yet the new file is opened with synchronous 0,
        // so SQLite asks for no sync until the close.
        EXPECT_EQ(counter.syncs(), 0);
        ASSERT_TRUE(doc.close(&e)) << e.description().toStdString();
        EXPECT_GT(counter.syncs(), 0); // the final commit synced it before it is handed on
        EXPECT_FALSE(doc.store());
    }
    auto handedOn = Store::open(path, CoreDataSimpleDocument::currentModel(), {}, &e);
    ASSERT_TRUE(handedOn) << e.description().toStdString();
    EXPECT_TRUE(handedOn->wasClosedCleanly());
    EXPECT_EQ(Context(handedOn).count(FetchRequest(QStringLiteral("accounts"))), 200);
    // Lets go of the store, so the next document opens a file that exists and is no longer held
    // here.
    handedOn.reset();

    // An existing file, which may be the only copy of a company, is written with full syncs.
    CoreDataSimpleDocument again;
    ASSERT_TRUE(again.configurePersistentStoreCoordinatorForURL(path, "SQLite", {}, {}, &e))
        << e.description().toStdString();
    EXPECT_EQ(pragmaOf(*again.store(), "PRAGMA synchronous"), 2);
}

TEST_F(StoreTest, CompanyStoresSyncFully) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(store->handle(), "PRAGMA synchronous", -1, &s, nullptr);
    sqlite3_step(s);
    EXPECT_EQ(sqlite3_column_int(s, 0), 2); // FULL
    sqlite3_finalize(s);
}
