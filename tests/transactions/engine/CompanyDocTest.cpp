/*
 * Tests a company document on real SQLite files: how it hands out record numbers, opens or refuses
 * a file, converts records, tells file kinds apart, caches transaction lines and acts as the
 * current document. Record numbers come from pools held by the document, and free functions such
 * as GetNextRecNum draw on those of the current one. The pools are built from the file when it is
 * opened, so several tests store records, reopen and look at the next number. The tests use doc,
 * the open document, and path, its file.
 */
#include "../TxnFixture.h"

#include "prefs/Prefs.h"
#include "store/Store.h"
#include "store/TFManagedObject.h"
#include "transactions/engine/TransRecordConvert.h"
#include "users/TFVeravorAvida.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace txntest;

namespace {

class CompanyDocTest : public CompanyTest {
protected:
    // Ends the session and starts another on the same file, so whatever lived in memory alone is
    // lost and the pools are built again.
    void reopen() {
        closeDoc();
        openDoc();
    }
    // Stores bare records that have a number and no other value, which is enough for building the
    // pools. A failed ASSERT here ends this helper but not the test that called it.
    void insertRecords(const QString& entity, std::initializer_list<int> recNums) {
        store::Context& c = *doc->managedObjectContext();
        for (int n : recNums) {
            c.insert(entity)->setValue(u"recNum", n);
        }
        ASSERT_TRUE(c.save());
    }
    // Deletes whatever matches the number and saves, so the file itself no longer shows that the
    // number was in use.
    void deleteRecord(const QString& entity, int recNum) {
        store::Context& c = *doc->managedObjectContext();
        store::FetchRequest r(entity, store::Predicate::format(QStringLiteral("recNum == %d"), {recNum}));
        for (const store::ObjectPtr& o : c.fetch(r)) {
            c.deleteObject(o);
        }
        ASSERT_TRUE(c.save());
    }
};

TEST_F(CompanyDocTest, PoolsOfAnEmptyFile) {
    // Peeking does not use the number up, so the next call gets 1 as well. GetNextRecNum draws on
    // the same pool and goes on with 2.
    EXPECT_EQ(doc->peekNextFreeRecNumInPoolWithKey(kGetNextRecNumClientsKey), 1);
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kGetNextRecNumClientsKey), 1);
    EXPECT_EQ(GetNextRecNum(), 2u);
    EXPECT_EQ(PeekNextRecNum(), 3u);
    // In an empty file record IDs begin at 5000 and form templates at 1000, while the other pools
    // begin at 1.
    EXPECT_EQ(GetNewRecordID(), 5000);
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kFormsTemplatesKey), 1000);
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey), 1);
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kAuditDictRecNumPoolKey), 1);
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kBillableRecordsKey), 1);
    // A pool without numbers (or no pool at all) in a single-user company answers 0.
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(QStringLiteral("noSuchPool")), 0);
    // This drops every number up to the largest record ID. The pool is then used up, and the
    // answer is 0 rather than a number out of range.
    doc->updateNextFreeRecNumTo(TFVeravorAvida::kMaxRecordID + 1, kGetRecordIDClientsKey);
    EXPECT_EQ(GetNewRecordID(), 0);

    // Dropping numbers below a value below every free one changes nothing; above, it skips ahead.
    doc->updateNextFreeRecNumTo(2, kGetNextRecNumClientsKey);
    EXPECT_EQ(PeekNextRecNum(), 3u);
    // Numbers 3 to 99 are dropped, so 100 comes next.
    SetNextRecNum(100);
    EXPECT_EQ(GetNextRecNum(), 100u);
}

// Each pool looks at the stored records that share it. Lines and links share one, so 57 is the
// highest and 58 comes next, and the free numbers below 40 are not used.
TEST_F(CompanyDocTest, PoolsStartAboveTheStoredRecords) {
    insertRecords(QStringLiteral("targs"), {40, 41});
    insertRecords(QStringLiteral("links"), {57});
    insertRecords(QStringLiteral("payItemYTDBLOBs"), {12});
    insertRecords(QStringLiteral("formTemplate"), {3, 80});
    insertRecords(QStringLiteral("mileageRates"), {1, 2, 4});
    reopen();
    EXPECT_EQ(GetNextRecNum(), 58u);
    // The stored 12 decides here, not the 5000 that an empty file starts from.
    EXPECT_EQ(GetNewRecordID(), 13);
    // The stored 80 lies below 1000, so templates still start there.
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kFormsTemplatesKey), 1000);
    // This pool does fill gaps: with 1, 2 and 4 stored it gives 3 and then 5.
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey), 3); // the gap
    EXPECT_EQ(doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey), 5);
}

// The file's records alone cannot show which numbers were used: a was never stored, and b was
// stored and deleted. What was handed out has to be remembered in the file in some other way.
TEST_F(CompanyDocTest, NoNumberIsHandedOutTwiceAcrossAReopen) {
    // Numbers handed out but never stored, and the number of a record deleted since, stay used.
    const uint32_t a = GetNextRecNum();
    const uint32_t b = GetNextRecNum();
    insertRecords(QStringLiteral("masters"), {int(b)});
    const int rate = doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey);
    insertRecords(QStringLiteral("mileageRates"), {rate});
    deleteRecord(QStringLiteral("masters"), int(b));
    deleteRecord(QStringLiteral("mileageRates"), rate);
    const int16_t id = GetNewRecordID();
    reopen();
    const uint32_t c = GetNextRecNum();
    EXPECT_GT(c, b);
    EXPECT_GT(c, a);
    // This pool fills gaps, yet the number of the deleted rate must not come back as one.
    EXPECT_GT(doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey), rate);
    EXPECT_GT(GetNewRecordID(), id);
    // Each reopen goes on above what the last session reserved.
    reopen();
    EXPECT_GT(GetNextRecNum(), c);
}

TEST_F(CompanyDocTest, NoNumberIsHandedOutTwiceAcrossAKill) {
    // Another process takes numbers past the first reserved batch, saves a record with the last one,
    // deletes it again and is killed: it never closes the file.
    closeDoc();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto killed = std::make_unique<TFCompanyFileDoc>();
        store::Error error;
        // Exit codes 2 to 5 name the step that failed, and success gives 10 or more.
        if (!killed->configurePersistentStoreCoordinatorForURL(path, &error)) {
            _exit(2);
        }
        // GetNextRecNum draws on the current document, so the child's own has to be set before the
        // loop.
        TFCompanyFileDoc::setCurrentDoc(killed.get());
        if (!killed->buildRecNumSetsUsingConnection(killed->connection(), nullptr)) {
            _exit(3);
        }
        uint32_t last = 0;
        // Going 50 past a full batch forces a second reservation, so remembering just the first
        // would not be enough.
        for (int i = 0; i < kRecNumServerBatchSize + 50; ++i) {
            last = GetNextRecNum();
        }
        store::Context& c = *killed->managedObjectContext();
        store::ObjectPtr master = c.insert(QStringLiteral("masters"));
        master->setValue(u"recNum", qint64(last));
        if (!c.save()) {
            _exit(4);
        }
        c.deleteObject(master);
        if (!c.save()) {
            _exit(5);
        }
        // _exit runs no destructors, so the document is never closed and cannot write anything at
        // the end. An exit status holds 8 bits, and the remainder plus 10 is at most 209.
        _exit(int(last % 200) + 10); // the exit code carries the number's tail
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_GE(WEXITSTATUS(status), 10) << "the killed process failed at step " << WEXITSTATUS(status);
    openDoc();
    // The numbers of this file start at 1: the last one handed out was batch size + 50.
    const uint32_t last = uint32_t(kRecNumServerBatchSize + 50);
    // The child's memory is out of reach, so the expected last number is worked out here and
    // compared with the tail in the exit code.
    ASSERT_EQ(uint32_t(WEXITSTATUS(status) - 10), last % 200);
    EXPECT_GT(GetNextRecNum(), last);
}

TEST_F(CompanyDocTest, NumbersOfAServerBatch) {
    // Hands out one batch for each pool it is asked for and notes the keys in order. It gives
    // nothing for the audit pool.
    class Server : public RecNumPoolClient {
    public:
        std::optional<RecNumIndexSet> clientRecNumIndexSetForKey(const QString& key, int batchSize) override {
            asked << key;
            if (key == kAuditDictRecNumPoolKey) {
                return std::nullopt;
            }
            RecNumIndexSet set;
            // Both ends belong to the range, so the - 1 makes it hold exactly batchSize numbers.
            set.addRange(700, 700 + batchSize - 1);
            return set;
        }
        QStringList asked;
    } server;
    TFCompanyFileDoc served;
    // A pool the server does not fill ends the filling but is no failure, so the result is still
    // true. The general pool comes later and is never asked for.
    ASSERT_TRUE(served.buildRecNumSetsUsingConnection(doc->connection(), &server));
    // Filled in the server's order until it gives nothing.
    EXPECT_EQ(server.asked,
              (QStringList{kGetNextRecNumClientsKey, kGetRecordIDClientsKey, kAuditDictRecNumPoolKey}));
    EXPECT_EQ(served.recNumSets().value(kGetNextRecNumClientsKey).count(), kRecNumServerBatchSize);
    EXPECT_FALSE(served.recNumSets().contains(kGeneralRecNumPoolKey));
}

TEST_F(CompanyDocTest, AFileThatIsNoSoundCompanyIsRefusedAndLeftAsItIs) {
    // Hashing the contents before and after shows whether the refused open changed a single byte.
    auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QString empty = dir.filePath(QStringLiteral("Emptied.tf2012"));
    // Opening for writing creates a file of length zero, and the temporary closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = dir.filePath(QStringLiteral("Foreign.tf2012"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    // This is a valid SQLite database, but it has none of a company's tables, and it gets another
    // error code than the empty file.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const struct {
        QString path;
        int code;
    } cases[] = {{empty, store::codes::FileEmpty}, {foreign, store::codes::FileCorrupt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = bytesOf(c.path);
        TFCompanyFileDoc other;
        store::Error error;
        EXPECT_FALSE(other.configurePersistentStoreCoordinatorForURL(c.path, &error));
        EXPECT_EQ(error.code, c.code) << error.description().toStdString();
        EXPECT_FALSE(other.store());
        EXPECT_EQ(bytesOf(c.path), before);
        // SQLite puts its rollback journal beside the database under this name, so a leftover one
        // would mean that writing had begun.
        EXPECT_FALSE(QFile::exists(c.path + QStringLiteral("-journal")));
    }

    // The company itself was made where nothing was, and each close leaves it closed cleanly.
    ASSERT_TRUE(doc->closeStore());
    store::Error error;
    ASSERT_TRUE(doc->configurePersistentStoreCoordinatorForURL(path, &error))
        << error.description().toStdString();
    EXPECT_TRUE(doc->store()->wasClosedCleanly());
}

TEST_F(CompanyDocTest, StoreOptionsAndBuiltInRecords) {
    const store::StoreOptions company =
        TFCompanyFileDoc::storeOptionsForPath(QStringLiteral("/x/Acme.tf2012"));
    EXPECT_EQ(company.cacheSize, 40000);
    EXPECT_FALSE(company.synchronousOff);
    EXPECT_TRUE(company.analyze); // at close
    EXPECT_EQ(company.configuration, QStringLiteral("persistentEntities"));
    // The options depend on the path's extension: a cache file runs with synchronous off, a
    // company file does not.
    EXPECT_TRUE(TFCompanyFileDoc::storeOptionsForPath(QStringLiteral("/x/Acme.tfcache")).synchronousOff);

    store::Context& c = *doc->managedObjectContext();
    const store::FetchRequest items(QStringLiteral("items"));
    doc->prepareNewDatabaseUsingConnection(doc->connection());
    doc->ensureEntitiesUsingConnection(doc->connection());
    EXPECT_EQ(c.count(items), 1);
    // Saving first empties the list of pending changes. The second ensureEntitiesUsingConnection
    // then has to find the built-in item and add nothing, or hasChanges would be true.
    ASSERT_TRUE(c.save());
    doc->ensureEntitiesUsingConnection(doc->connection());
    EXPECT_FALSE(c.hasChanges());
    const store::ObjectPtr item = c.fetch(items).front();
    EXPECT_EQ(item->value(u"recNum").toInt(), 32001);
    EXPECT_EQ(item->value(u"type").toInt(), 12);
}

TEST_F(CompanyDocTest, RecordConvertersByEntityName) {
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr header = c.insert(QStringLiteral("memTxnMasters"));
    Master m;
    m.refDoc = QStringLiteral("MEM-1");
    m.condensed = true;
    // The entity name picks the converter, and the record is passed without its type, so it must
    // be of the kind that belongs to the entity.
    EXPECT_TRUE(TFCompanyFileDoc::Object2Entity(QStringLiteral("memTxnMasters"), header.get(), &m));
    Master back;
    EXPECT_TRUE(TFCompanyFileDoc::Entity2Object(QStringLiteral("memTxnMasters"), header.get(), &back));
    EXPECT_EQ(back.refDoc, QStringLiteral("MEM-1"));
    EXPECT_TRUE(back.condensed);

    // An entity without a record kind converts nothing.
    store::ObjectPtr form = c.insert(QStringLiteral("formTemplate"));
    Master untouched;
    untouched.refDoc = QStringLiteral("kept");
    EXPECT_FALSE(TFCompanyFileDoc::Entity2Object(QStringLiteral("formTemplate"), form.get(), &untouched));
    EXPECT_EQ(untouched.refDoc, QStringLiteral("kept"));
    EXPECT_EQ(TFCompanyFileDoc::recordKindForEntity(QStringLiteral("vendorTypes")), QStringLiteral("NType"));
    EXPECT_TRUE(TFCompanyFileDoc::recordKindForEntity(QStringLiteral("dictItems")).isEmpty());

    // Writing an unchanged record changes nothing in the store object.
    ASSERT_TRUE(c.save());
    Master_Object2Entity(back, header.get());
    EXPECT_FALSE(header->hasChanges());
}

TEST_F(CompanyDocTest, CompanyFileKinds) {
    uint32_t type = 0;
    // The reader stands in for the file's type code, so none of the paths has to exist. It refers
    // to the local type, which is why it is taken out again before the test ends.
    TFCompanyFileDoc::setFileTypeReader([&type](const QString&) { return type; });
    struct Case {
        const char* name;
        uint32_t type;
        bool company, backup, encrypted;
    };
    constexpr uint32_t TX10 = 0x54583130, TFBF = 0x54464246;
    // Either the extension, in upper or lower case, or the type code is enough for a company or a
    // backup, so Acme.tfb with TX10 is both. Encryption goes by the extension tfme, which does not
    // make a backup by itself.
    const Case cases[] = {
        {"Acme.tf2012", 0, true, false, false}, {"Acme.TF2011", 0, true, false, false},
        {"Acme.tfmd", 0, true, false, false},   {"Acme.txt", 0, false, false, false},
        {"Acme.txt", TX10, true, false, false}, {"Acme", TFBF, false, true, false},
        {"Acme.tfb", TX10, true, true, false},  {"Acme.TFMB", 0, false, true, false},
        {"Acme.tfme", 0, false, false, true},   {"Acme.tfme", TFBF, false, true, true},
    };
    for (const Case& c : cases) {
        type = c.type;
        const QString path = QStringLiteral("/files/") + QString::fromLatin1(c.name);
        EXPECT_EQ(TFCompanyFileDoc::isTallyfoldMacFile(path), c.company) << c.name;
        EXPECT_EQ(TFCompanyFileDoc::isBackupFile(path), c.backup) << c.name;
        EXPECT_EQ(TFCompanyFileDoc::isEncryptedBackupFile(path), c.encrypted) << c.name;
    }
    TFCompanyFileDoc::setFileTypeReader({});
}

TEST_F(CompanyDocTest, BackgroundLineCacheLoadsInSegments) {
    store::Context& c = *doc->managedObjectContext();
    for (int i = 1; i <= 750; ++i) {
        store::ObjectPtr line = c.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", i);
        line->setValue(u"isSource", i % 10 == 0);
    }
    ASSERT_TRUE(c.save());
    // Every tenth line is a source line and is left out: 750 - 75 = 675. Although that is all of
    // them, the cache counts as loaded only after a further segment has found nothing.
    EXPECT_EQ(doc->loadACacheSegment(true), 675);
    EXPECT_FALSE(doc->isTargetCacheLoaded());
    EXPECT_TRUE(doc->isTargetCacheLoading()); // the next segment is scheduled
    EXPECT_EQ(doc->loadACacheSegment(false), 0);
    EXPECT_TRUE(doc->isTargetCacheLoaded());
    EXPECT_FALSE(doc->isTargetCacheLoading());

    // Through the run loop, and cancelled: no segment runs after the cancel.
    doc->startTargetCacheLoading(0);
    EXPECT_FALSE(doc->isTargetCacheLoaded());
    QElapsedTimer waited;
    waited.start();
    while (!doc->isTargetCacheLoaded() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(doc->isTargetCacheLoaded());
    doc->startTargetCacheLoading(0);
    doc->cancelTargetCacheLoading();
    // Events run for up to 100 ms so that a segment still scheduled would get its chance and show
    // up as loaded.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(doc->isTargetCacheLoaded());
}

TEST_F(CompanyDocTest, TheLineCacheHoldsEveryLineOnceInKeyOrder) {
    store::Context& c = *doc->managedObjectContext();
    std::vector<store::ObjectPtr> lines;
    for (int i = 1; i <= 1500; ++i) {
        store::ObjectPtr line = c.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", i);
        line->setValue(u"isSource", i % 10 == 0);
        lines.push_back(line);
    }
    ASSERT_TRUE(c.save());
    EXPECT_EQ(doc->loadACacheSegment(true), TFCompanyFileDoc::kCacheSegmentSize);
    // A line already cached goes and a new one comes between segments: neither shifts the rest.
    c.deleteObject(lines[4]);
    store::ObjectPtr late = c.insert(QStringLiteral("targs"));
    late->setValue(u"recNum", 1501);
    ASSERT_TRUE(c.save());
    EXPECT_EQ(doc->loadACacheSegment(false), 1350 - TFCompanyFileDoc::kCacheSegmentSize + 1);
    EXPECT_EQ(doc->loadACacheSegment(false), 0);
    EXPECT_TRUE(doc->isTargetCacheLoaded());

    const auto& cached = doc->cachedLines();
    ASSERT_EQ(cached.size(), 1351u);
    QSet<int32_t> seen;
    for (size_t i = 0; i < cached.size(); ++i) {
        if (i > 0) {
            // Keys that strictly rise rule out both a wrong order and a line cached twice.
            EXPECT_LT(cached[i - 1].key, cached[i].key);
        }
        EXPECT_NE(cached[i].recNum % 10, 0);
        seen.insert(cached[i].recNum);
    }
    EXPECT_EQ(seen.size(), 1351);
    EXPECT_TRUE(seen.contains(5)); // cached before it went
    EXPECT_TRUE(seen.contains(1501));
    // The numbers answer from the record-number map.
    EXPECT_EQ(store::TFManagedObject::objectIDForRecNum(*doc->store(), 1501, QStringLiteral("targs")),
              late->objectId());
    // A restart loads the file as it is now.
    EXPECT_EQ(doc->loadACacheSegment(true), TFCompanyFileDoc::kCacheSegmentSize);
    EXPECT_EQ(doc->loadACacheSegment(false), 1350 - TFCompanyFileDoc::kCacheSegmentSize);
    EXPECT_EQ(doc->cachedLines().size(), 1350u);
}

TEST_F(CompanyDocTest, CurrentDocumentAndClientContext) {
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc(), doc.get());
    EXPECT_EQ(TFCompanyFileDoc::recentDocuments().last(), path);
    EXPECT_EQ(doc->fileName(), QStringLiteral("Company.tf2012"));
    EXPECT_FALSE(doc->isSampleData()); // no preferences read yet
    EXPECT_FALSE(TFCompanyFileDoc::sampleCompanyToday());
    EXPECT_TRUE(doc->clientContext().isEmpty());

    // The preferences say sample data, but the document ignores them until it is told that its own
    // have been read.
    PrefGetPref()->setIsSampleData(true);
    EXPECT_FALSE(doc->isSampleData()); // not this company's preferences yet
    doc->setPreferencesRead(true);
    EXPECT_EQ(TFCompanyFileDoc::sampleCompanyToday(), QDate(2013, 12, 15));
    // Both calls must give the same map, not a copy, so the addresses are compared. It was empty
    // above and now holds the sample date at midnight UTC.
    QVariantMap* first = &doc->clientContext();
    EXPECT_EQ(first, &doc->clientContext());
    EXPECT_EQ(first->value(QStringLiteral("kChangeContextSampleDataDateKey")).toDateTime(),
              QDateTime(QDate(2013, 12, 15), QTime(0, 0), QTimeZone::utc()));

    PrefGetPref()->setIsSampleData(false);
    EXPECT_FALSE(doc->isSampleData());

    const int recent = int(TFCompanyFileDoc::recentDocuments().size());
    // Having no current document must not shorten the list of recent ones.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
    EXPECT_EQ(int(TFCompanyFileDoc::recentDocuments().size()), recent);
    TFCompanyFileDoc::setCurrentDoc(doc.get());

    // The document as a connection: single writes commit at once, nested ones at the outermost end.
    store::Context& c = *doc->managedObjectContext();
    store::BeginTransaction(doc->connection());
    c.insert(QStringLiteral("names"))->setValue(u"recNum", 77);
    // Inside the open transaction the commit reports no error but leaves the change pending.
    // EndTransaction closes the outermost level, and there the record is stored.
    EXPECT_FALSE(store::CommitPendingChanges(doc->connection()).isSet());
    EXPECT_TRUE(c.hasChanges());
    EXPECT_EQ(doc->transactionNestingLevel(), 1);
    EXPECT_FALSE(store::EndTransaction(doc->connection(), true).isSet());
    EXPECT_FALSE(c.hasChanges());
}

} // namespace
