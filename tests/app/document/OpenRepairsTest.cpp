// The repairs of the open that commit on their own, on a real company file: the stored card data and
// the attributes a header shares with its source line. Each is seeded, the file opened again, and
// the result read back on a connection of its own.

#include "app/document/OpenRepairs.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "objects/TransactionTargetManager.h"
#include "prefs/PrefGroups.h"
#include "records/AccountFigures.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransQueries.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

const QDateTime kMay1(QDate(2012, 5, 1), QTime(0, 0), QTimeZone::utc());
const QDateTime kMay9(QDate(2012, 5, 9), QTime(0, 0), QTimeZone::utc());
constexpr qint64 kStamp = 1336000000; // 2012-05-02 23:06:40 UTC

class OpenRepairsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        path = dir.filePath(QStringLiteral("Acme.tf2012"));
        hooks = companyShellHooks();
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        TFError error;
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Acme"),
                                                                  false, nullptr, &error),
                  1)
            << error.localizedDescription().toStdString();
    }
    void TearDown() override {
        OpenRepairCommitCheck() = {};
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }

    std::shared_ptr<store::Store> fileStore() const { return TFCompanyFileDoc::currentCompanyDoc()->store(); }
    // Closes the company and opens its file again, running the repairs of the open.
    void reopen() {
        ASSERT_TRUE(QueryCloseSystem(true, true, false));
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        TFError error;
        ASSERT_TRUE(TFCompanyFileDoc::readFromURL(path, &error))
            << error.localizedDescription().toStdString();
        ASSERT_TRUE(SystemIsOpen());
    }
    // A company setting as a fresh connection reads it.
    bool setting(const QString& key) {
        store::TFCoreDataAccessHelper c(std::make_unique<store::Context>(fileStore()), true, false);
        uint8_t value = 0;
        return DBReadBOOL(c, cCompanySettingsTableID, key, &value) == kReadFound && value != 0;
    }
    // The objects of an entity as a fresh connection reads them, by record number.
    std::map<int, store::ObjectPtr> read(store::Context& fresh, const QString& entity) {
        std::map<int, store::ObjectPtr> out;
        for (const store::ObjectPtr& o : fresh.fetch(store::FetchRequest(entity)))
            out[o->value(u"recNum").toInt()] = o;
        return out;
    }

    QTemporaryDir dir;
    QString path;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    CompanyShellHooks hooks;
};

TEST_F(OpenRepairsTest, EachFormKindDefaultsToItsBuiltInTemplate) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.clearRegisteredDefaults();
    defaults.setObject(QStringLiteral("TFMostRecentlyUsedInvoiceTemplate"), 1000);
    reopen();
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("TFMostRecentlyUsedStatementTemplate")).toInt(), 42);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("TFMostRecentlyUsedEstimateTemplate")).toInt(), 51);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("TFMostRecentlyUsedInvoiceTemplate")).toInt(), 1000);
}

// Card transactions and cards as an older file may hold them; the setting says the repair is due.
void seedCardData(const std::shared_ptr<store::Store>& st) {
    store::TFCoreDataAccessHelper c(std::make_unique<store::Context>(st), true, false);
    store::Context& ctx = *c.managedObjectContext();
    struct Charge {
        int recNum;
        double amount;
        const char* request;
    };
    // 19.99 as single precision kept it; a padded number; a request holding a card number; one in order.
    // Thirteen digits failing the card check digit stay; card numbers run on are each masked.
    const Charge rows[] = {{1, double(19.99f), " 0042 "},
                           {2, 5.0, "card=4111 1111 1111 1111;exp=12/29"},
                           {3, 7.25, "17"},
                           {4, 1.0, "ref 1234567890123"},
                           {5, 1.0, "5500000000000004/4111-1111-1111-1111"}};
    for (const Charge& row : rows) {
        store::ObjectPtr o = ctx.insert(QStringLiteral("TFCCTransInfo"));
        o->setValue(u"recNum", row.recNum);
        o->setValue(u"chargeAmount", row.amount);
        o->setValue(u"requestData", QString::fromLatin1(row.request));
    }
    store::ObjectPtr card = ctx.insert(QStringLiteral("TFCCInfo"));
    card->setValue(u"lastFour", QStringLiteral("4111111111111111"));
    ASSERT_EQ(DBWriteBOOL(c, cCompanySettingsTableID, cDidFixCCTransInfo, false), 1);
}

TEST_F(OpenRepairsTest, TheCardDataIsRepairedOnceAndNoFullNumberStays) {
    EXPECT_TRUE(setting(cDidFixCCTransInfo)); // a new company has nothing to repair
    seedCardData(fileStore());
    reopen();

    store::Context fresh(fileStore());
    auto charges = read(fresh, QStringLiteral("TFCCTransInfo"));
    ASSERT_EQ(charges.size(), 5u);
    EXPECT_EQ(charges[1]->value(u"chargeAmount").toDouble(), 19.99);
    EXPECT_EQ(charges[1]->value(u"requestData").toString(), QStringLiteral("42"));
    EXPECT_EQ(charges[2]->value(u"requestData").toString(),
              QStringLiteral("card=xxxx xxxx xxxx 1111;exp=12/29"));
    EXPECT_EQ(charges[3]->value(u"chargeAmount").toDouble(), 7.25);
    EXPECT_EQ(charges[3]->value(u"requestData").toString(), QStringLiteral("17"));
    EXPECT_EQ(charges[4]->value(u"requestData").toString(), QStringLiteral("ref 1234567890123"));
    EXPECT_EQ(charges[5]->value(u"requestData").toString(),
              QStringLiteral("xxxxxxxxxxxx0004/xxxx-xxxx-xxxx-1111"));
    const auto cards = fresh.fetch(store::FetchRequest(QStringLiteral("TFCCInfo")));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->value(u"lastFour").toString(), QStringLiteral("1111"));
    EXPECT_EQ(cards[0]->value(u"cardType").toString(), QStringLiteral("1"));
    EXPECT_TRUE(setting(cDidFixCCTransInfo));

    // Run again over the repaired data, it finds nothing to change.
    EXPECT_TRUE(MASManager::fixUpTFCCTransInfoData(fresh));
    EXPECT_FALSE(fresh.hasChanges());
}

// Whether a repair of every pair finds nothing left out of step.
bool everyPairInStep(store::Store& st) {
    HeaderSyncChanges changed;
    return SyncHeadersAndSourceLines(st, &changed, nullptr, true) && changed.headers.empty() &&
           changed.lines.empty();
}

// Headers and source lines out of step (by record number: header h, its line h + 1) and one in step.
void seedTransactions(const std::shared_ptr<store::Store>& st) {
    store::Context ctx(st);
    store::ObjectPtr editor = ctx.insert(QStringLiteral("tfUser"));
    editor->setValue(u"userID", QStringLiteral("pat"));
    auto transaction = [&](int recNum, const QDateTime& headerDate, const QDateTime& lineDate) {
        store::ObjectPtr header = ctx.insert(QStringLiteral("masters"));
        header->setValue(u"recNum", recNum);
        header->setValue(u"date", headerDate);
        store::ObjectPtr line = ctx.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", recNum + 1);
        line->setValue(u"thisTarg", recNum + 1);
        line->setValue(u"isSource", true);
        line->setValue(u"view", 4);
        line->setValue(u"date", lineDate);
        line->setToOne(u"masterMO", header);
        header->setToOne(u"firstTargMO", line);
        return std::pair{header, line};
    };
    // A line dated apart from its header; marks the header lacks; a time stamp and no creation dates.
    auto [h1, l1] = transaction(100, kMay1, kMay9);
    l1->setValue(u"toPrint", true);
    l1->setValue(u"isActive", true);
    h1->setValue(u"timeStamp", kStamp);
    // A header without date; a line's editor and creation date the header lacks.
    auto [h2, l2] = transaction(200, QDateTime(), kMay9);
    l2->setToOne(u"lastEditByMO", editor);
    // In step.
    auto [h3, l3] = transaction(300, kMay1, kMay1);
    for (const store::ObjectPtr& o : {h3, l3}) {
        o->setValue(u"toEmail", true);
        o->setToOne(u"lastEditByMO", editor);
    }
    ASSERT_TRUE(ctx.save());
    // A new source line and its header are given a creation date when first saved; these are set
    // afterwards.
    h1->setValue(u"creationDate", QVariant());
    l1->setValue(u"creationDate", QVariant());
    h2->setValue(u"creationDate", QVariant());
    l2->setValue(u"creationDate", kMay1);
    h3->setValue(u"creationDate", kMay9);
    l3->setValue(u"creationDate", kMay9);
    ASSERT_TRUE(ctx.save());
}

TEST_F(OpenRepairsTest, HeadersAndSourceLinesAreBroughtIntoStep) {
    seedTransactions(fileStore());
    // The open also gives the headers their templates, on its own connection that commits later: that
    // commit keeps what the repair committed.
    {
        store::TFCoreDataAccessHelper c(std::make_unique<store::Context>(fileStore()), true, false);
        ASSERT_EQ(DBWriteBOOL(c, cCompanySettingsTableID,
                              QStringLiteral("cDidAddTemplateRecNumToMastersTable"), true),
                  1);
    }
    reopen();

    store::Context fresh(fileStore());
    auto headers = read(fresh, QStringLiteral("masters"));
    auto lines = read(fresh, QStringLiteral("targs"));
    const QDateTime stamped = QDateTime::fromSecsSinceEpoch(kStamp, QTimeZone::utc());
    EXPECT_EQ(lines[101]->value(u"date").toDateTime(), kMay1);
    EXPECT_TRUE(headers[100]->toOne(u"templateMO"));
    EXPECT_TRUE(headers[100]->value(u"toPrint").toBool());
    EXPECT_TRUE(headers[100]->value(u"isActive").toBool());
    EXPECT_FALSE(headers[100]->value(u"toEmail").toBool());
    EXPECT_EQ(lines[101]->value(u"creationDate").toDateTime(), stamped);
    EXPECT_EQ(headers[100]->value(u"creationDate").toDateTime(), stamped);

    EXPECT_EQ(headers[200]->value(u"date").toDateTime(), kMay9);
    EXPECT_EQ(lines[201]->value(u"date").toDateTime(), kMay9);
    EXPECT_EQ(headers[200]->value(u"creationDate").toDateTime(), kMay1);
    ASSERT_TRUE(headers[200]->toOne(u"lastEditByMO"));
    EXPECT_EQ(headers[200]->toOne(u"lastEditByMO")->value(u"userID").toString(), QStringLiteral("pat"));

    EXPECT_EQ(headers[300]->value(u"date").toDateTime(), kMay1);
    EXPECT_EQ(lines[301]->value(u"creationDate").toDateTime(), kMay9);
    EXPECT_TRUE(headers[300]->value(u"toEmail").toBool());

    // Run again, it finds nothing out of step.
    EXPECT_TRUE(everyPairInStep(*fileStore()));
}

// The repair commits whole: a statement that fails after others ran leaves every pair as it was, and its
// marks stay for the next open. Committed, the repaired rows read right through the document's context
// and its line proxies, which held them before, and a second run finds nothing to change.
TEST_F(OpenRepairsTest, TheRepairCommitsWholeAndTheDocumentReadsItsValues) {
    seedTransactions(fileStore());
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context& held = *doc->managedObjectContext();
    auto headers = read(held, QStringLiteral("masters"));
    auto lines = read(held, QStringLiteral("targs"));
    ASSERT_FALSE(headers[100]->value(u"toPrint").toBool());
    const objects::TransactionTargetProxyPtr proxy =
        doc->targetMgr()->proxyForObjectID(lines[101]->objectId());
    ASSERT_TRUE(proxy);
    ASSERT_EQ(proxy->valueForKey(QStringLiteral("date")).toDateTime(), kMay9);

    // The lines' update fails once the headers' ran.
    ASSERT_TRUE(fileStore()->exec("CREATE TEMP TRIGGER refuse_lines BEFORE UPDATE ON ZTARGS BEGIN SELECT "
                                  "RAISE(ABORT, 'refused'); END",
                                  nullptr));
    EXPECT_FALSE(SyncHeadersOnItsOwn(fileStore(), &doc->connection()));
    ASSERT_TRUE(fileStore()->exec("DROP TRIGGER temp.refuse_lines", nullptr));
    {
        store::Context fresh(fileStore());
        auto h = read(fresh, QStringLiteral("masters"));
        EXPECT_FALSE(h[100]->value(u"toPrint").toBool());
        EXPECT_NE(h[200]->value(u"date").toDateTime(), kMay9);
        EXPECT_EQ(read(fresh, QStringLiteral("targs"))[101]->value(u"date").toDateTime(), kMay9);
        EXPECT_EQ(HeaderSyncMarks(*fileStore())->size(), 2u); // the pairs out of step
    }

    EXPECT_TRUE(SyncHeadersOnItsOwn(fileStore(), &doc->connection()));
    EXPECT_TRUE(headers[100]->value(u"toPrint").toBool());
    EXPECT_TRUE(headers[100]->value(u"isActive").toBool());
    EXPECT_EQ(headers[200]->value(u"date").toDateTime(), kMay9);
    ASSERT_TRUE(headers[200]->toOne(u"lastEditByMO"));
    EXPECT_EQ(headers[200]->toOne(u"lastEditByMO")->value(u"userID").toString(), QStringLiteral("pat"));
    EXPECT_EQ(lines[101]->value(u"date").toDateTime(), kMay1);
    EXPECT_EQ(proxy->valueForKey(QStringLiteral("date")).toDateTime(), kMay1);
    EXPECT_FALSE(held.hasChanges());
    EXPECT_TRUE(HeaderSyncMarks(*fileStore())->empty());

    HeaderSyncChanges again;
    ASSERT_TRUE(SyncHeadersAndSourceLines(*fileStore(), &again));
    EXPECT_TRUE(again.headers.empty() && again.lines.empty());
    EXPECT_TRUE(everyPairInStep(*fileStore()));
}

// The open reads only the pairs marked since the last check, and finds what a read of every pair finds:
// marks come from the store's writes and from any other writer of the file; a file without the marks
// (an older one, or one whose triggers went) has every header marked at its next open.
TEST_F(OpenRepairsTest, TheMarkedPairsAreWhatACheckOfEveryPairFinds) {
    seedTransactions(fileStore());
    // Another writer puts the pair in step out of step.
    ASSERT_TRUE(fileStore()->exec("UPDATE ZTARGS SET ZISACTIVE = 1 WHERE ZRECNUM = 301", nullptr));
    std::optional<std::vector<qint64>> marks = HeaderSyncMarks(*fileStore());
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->size(), 3u);
    reopen();
    ASSERT_TRUE(HeaderSyncMarks(*fileStore()));
    EXPECT_TRUE(HeaderSyncMarks(*fileStore())->empty());
    EXPECT_TRUE(everyPairInStep(*fileStore()));
    store::Context fresh(fileStore());
    EXPECT_TRUE(read(fresh, QStringLiteral("masters"))[300]->value(u"isActive").toBool());

    // A change the check does not compare marks nothing; a compared one on a line marks its header.
    {
        store::Context ctx(fileStore());
        auto lines = read(ctx, QStringLiteral("targs"));
        lines[101]->setValue(u"memo", QStringLiteral("paid in cash"));
        ASSERT_TRUE(ctx.save());
        EXPECT_TRUE(HeaderSyncMarks(*fileStore())->empty());
        lines[201]->setValue(u"toEmail", true);
        ASSERT_TRUE(ctx.save());
    }
    marks = HeaderSyncMarks(*fileStore());
    ASSERT_EQ(marks->size(), 1u);
    EXPECT_EQ(marks->front(), read(fresh, QStringLiteral("masters"))[200]->objectId().pk);

    // A file without the marks' triggers: what was written meanwhile is found at the next open.
    ASSERT_TRUE(fileStore()->exec("DROP TRIGGER TFHEADERSYNC_LINE_UPD_3; UPDATE ZTARGS SET ZTOPRINT = 1 "
                                  "WHERE ZRECNUM = 301",
                                  nullptr));
    EXPECT_FALSE(HeaderSyncMarks(*fileStore()));
    reopen();
    EXPECT_TRUE(HeaderSyncMarks(*fileStore())->empty());
    EXPECT_TRUE(everyPairInStep(*fileStore()));
    store::Context after(fileStore());
    auto headers = read(after, QStringLiteral("masters"));
    EXPECT_TRUE(headers[300]->value(u"toPrint").toBool());
    EXPECT_TRUE(headers[200]->value(u"toEmail").toBool());
}

// A file whose triggers marked every pair written gets them replaced at its next open: the marks those
// kept stand and no header is marked for it; the new ones mark a pair a write leaves out of step, and pass
// by a write that leaves it in step or changes a column the check does not compare.
TEST_F(OpenRepairsTest, TriggersOfTheFormBeforeAreReplacedWithoutMarkingEveryHeader) {
    seedTransactions(fileStore());
    reopen();
    ASSERT_TRUE(HeaderSyncMarks(*fileStore())->empty());
    const char* lineChanged =
        "OLD.Z_PK IS NOT NEW.Z_PK OR OLD.ZISSOURCE IS NOT NEW.ZISSOURCE OR OLD.ZDATE IS NOT NEW.ZDATE OR "
        "OLD.ZCREATIONDATE IS NOT NEW.ZCREATIONDATE OR OLD.ZTOPRINT IS NOT NEW.ZTOPRINT OR OLD.ZTOEMAIL IS "
        "NOT NEW.ZTOEMAIL OR OLD.ZISACTIVE IS NOT NEW.ZISACTIVE OR OLD.ZLASTEDITBYMO IS NOT "
        "NEW.ZLASTEDITBYMO";
    const QByteArray before =
        QByteArray(
            "DROP TRIGGER TFHEADERSYNC_HEADER_INS_3; DROP TRIGGER TFHEADERSYNC_HEADER_UPD_3; DROP TRIGGER "
            "TFHEADERSYNC_LINE_INS_3; DROP TRIGGER TFHEADERSYNC_LINE_UPD_3; "
            "CREATE TRIGGER TFHEADERSYNC_HEADER_INS AFTER INSERT ON ZMASTERS WHEN NEW.ZFIRSTTARGMO IS NOT "
            "NULL BEGIN INSERT OR IGNORE INTO TFHEADERSYNC (PK) VALUES (NEW.Z_PK); END; "
            "CREATE TRIGGER TFHEADERSYNC_LINE_INS AFTER INSERT ON ZTARGS WHEN NEW.ZISSOURCE = 1 BEGIN "
            "INSERT OR IGNORE INTO TFHEADERSYNC (PK) SELECT Z_PK FROM ZMASTERS WHERE ZFIRSTTARGMO = "
            "NEW.Z_PK; END; "
            "CREATE TRIGGER TFHEADERSYNC_HEADER_UPD_2 AFTER UPDATE ON ZMASTERS WHEN NEW.ZFIRSTTARGMO IS "
            "NOT NULL AND (OLD.ZDATE IS NOT NEW.ZDATE) BEGIN INSERT OR IGNORE INTO TFHEADERSYNC (PK) "
            "VALUES (NEW.Z_PK); END; CREATE TRIGGER TFHEADERSYNC_LINE_UPD_2 AFTER UPDATE ON ZTARGS WHEN "
            "NEW.ZISSOURCE = 1 AND (") +
        lineChanged +
        ") BEGIN INSERT OR IGNORE INTO TFHEADERSYNC (PK) SELECT Z_PK FROM ZMASTERS WHERE ZFIRSTTARGMO = "
        "NEW.Z_PK; END; UPDATE ZTARGS SET ZTOPRINT = 1 WHERE ZRECNUM = 301";
    ASSERT_TRUE(fileStore()->exec(before, nullptr));
    EXPECT_FALSE(HeaderSyncMarks(*fileStore())); // not the current form
    reopen();
    auto triggerSql = [this](const char* name) {
        store::Store::Stmt s = fileStore()->prepare(
            "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1", nullptr);
        sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
        return sqlite3_step(s.get()) == SQLITE_ROW
                   ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
                   : QByteArray();
    };
    for (const char* gone : {"TFHEADERSYNC_HEADER_INS", "TFHEADERSYNC_LINE_INS", "TFHEADERSYNC_HEADER_UPD_2",
                             "TFHEADERSYNC_LINE_UPD_2"})
        EXPECT_TRUE(triggerSql(gone).isEmpty()) << gone;
    EXPECT_FALSE(triggerSql("TFHEADERSYNC_LINE_INS_3").isEmpty());
    EXPECT_TRUE(triggerSql("TFHEADERSYNC_LINE_UPD_3").contains("AFTER UPDATE OF "));
    EXPECT_TRUE(triggerSql("TFHEADERSYNC_HEADER_UPD_3").contains("AFTER UPDATE OF "));
    // The old trigger's mark was read and cleared by the open's check; nothing else was marked.
    ASSERT_TRUE(HeaderSyncMarks(*fileStore()));
    EXPECT_TRUE(HeaderSyncMarks(*fileStore())->empty());
    EXPECT_TRUE(everyPairInStep(*fileStore()));
    store::Context fresh(fileStore());
    EXPECT_TRUE(read(fresh, QStringLiteral("masters"))[300]->value(u"toPrint").toBool());

    // Neither a column the check does not compare nor a compared one left in step marks anything; a
    // change of any writer that leaves a pair out of step marks its header, from the line or the header.
    ASSERT_TRUE(fileStore()->exec("UPDATE ZTARGS SET ZCLEARED = 1 WHERE ZRECNUM = 101; UPDATE ZMASTERS SET "
                                  "ZTIMESTAMP = 7 WHERE ZRECNUM = 100",
                                  nullptr));
    EXPECT_TRUE(HeaderSyncMarks(*fileStore())->empty());
    ASSERT_TRUE(fileStore()->exec("UPDATE ZTARGS SET ZTOEMAIL = 1 WHERE ZRECNUM = 201; UPDATE ZMASTERS SET "
                                  "ZTOPRINT = 0 WHERE ZRECNUM = 100",
                                  nullptr));
    const std::vector<qint64> marks = *HeaderSyncMarks(*fileStore());
    auto headers = read(fresh, QStringLiteral("masters"));
    const qint64 first = headers[100]->objectId().pk, second = headers[200]->objectId().pk;
    EXPECT_EQ(marks, (std::vector<qint64>{std::min(first, second), std::max(first, second)}));
}

// The open no longer reads the headers and source lines: the line proxies are made at their first read,
// and then answer as the ones the open used to make at once.
TEST_F(OpenRepairsTest, TheLineProxiesMadeAtTheirFirstReadAnswerAsTheOpensLoadDid) {
    seedTransactions(fileStore());
    reopen();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const std::shared_ptr<objects::TransactionTargetManager> lazy = doc->targetMgr();
    ASSERT_TRUE(lazy);
    EXPECT_FALSE(lazy->isLoaded());
    CreateTargetCacheAndTargetProxies(doc->connection()); // the load at once, as the open made it
    const std::shared_ptr<objects::TransactionTargetManager> eager = doc->targetMgr();
    ASSERT_NE(eager, lazy);

    ASSERT_EQ(lazy->targets().size(), 3u);
    ASSERT_EQ(eager->targets().size(), 3u);
    for (const objects::TransactionTargetProxyPtr& p : eager->targets()) {
        const objects::TransactionTargetProxyPtr q = lazy->proxyForObjectID(p->entityID());
        ASSERT_TRUE(q) << p->recNum();
        for (const QString& key : objects::TransactionTargetProxy::propertyKeys()) {
            if (key != u"entity") {
                EXPECT_EQ(q->valueForKey(key), p->valueForKey(key))
                    << key.toStdString() << " " << p->recNum();
            }
        }
    }
}

// The newest cash sale's and finance charge's documents, read in one pass, are the ones the two sorted
// fetches of the newest line found: newest by creation date, then by record number, undated lines last.
TEST_F(OpenRepairsTest, TheNewestDocumentsAreTheSortedFetchesFirstLines) {
    store::Context ctx(fileStore());
    struct Line {
        bool source;
        int view;
        bool finChrg;
        QDateTime created;
        int recNum;
        const char* document;
    };
    const QDateTime may20 = kMay9.addDays(11);
    const Line lines[] = {
        {true, 5, false, kMay1, 10, "CS-1"},      {true, 5, false, kMay9, 12, "CS-3"},
        {true, 5, false, kMay9, 11, "CS-2"},      {true, 5, false, QDateTime(), 99, "CS-9"},
        {false, 5, false, may20, 50, "X-1"},      {true, 4, true, kMay1, 20, "FC-7"},
        {true, 4, true, QDateTime(), 30, "FC-8"}, {true, 4, false, may20, 40, "INV-1"},
    };
    std::vector<store::ObjectPtr> made;
    for (const Line& l : lines) {
        store::ObjectPtr line = ctx.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", l.recNum);
        line->setValue(u"isSource", l.source);
        line->setValue(u"view", l.view);
        line->setValue(u"isFinChrg", l.finChrg);
        line->setValue(u"document", QString::fromLatin1(l.document));
        made.push_back(line);
    }
    ASSERT_TRUE(ctx.save());
    // A new source line is given a creation date when first saved: these are set afterwards.
    for (size_t i = 0; i < made.size(); ++i)
        made[i]->setValue(u"creationDate",
                          lines[i].created.isValid() ? QVariant(lines[i].created) : QVariant());
    ASSERT_TRUE(ctx.save());

    auto sortedFirst = [&ctx](const QString& predicate) -> std::optional<QString> {
        store::FetchRequest request(QStringLiteral("targs"), store::Predicate::format(predicate, {}));
        request.sort = {store::SortDescriptor{QStringLiteral("creationDate"), false, QString()},
                        store::SortDescriptor{QStringLiteral("recNum"), false, QString()}};
        request.limit = 1;
        const auto found = ctx.fetch(request);
        return found.empty() ? std::nullopt : std::optional(found.front()->value(u"document").toString());
    };
    auto check = [&](const char* expectedCashSale, const char* expectedFinChrg) {
        const NewestDocuments newest = NewestSourceDocuments(ctx);
        EXPECT_EQ(newest.cashSale, sortedFirst(QStringLiteral("isSource == YES && view == 5")));
        EXPECT_EQ(newest.finChrg, sortedFirst(QStringLiteral("isSource == YES && isFinChrg == YES")));
        EXPECT_EQ(newest.cashSale.value_or(QString()), QString::fromLatin1(expectedCashSale));
        EXPECT_EQ(newest.finChrg.value_or(QString()), QString::fromLatin1(expectedFinChrg));
    };
    check("CS-3", "FC-7");
    // Only undated lines left: the highest record number; none left: none.
    for (size_t i : {0, 1, 2, 5})
        ctx.deleteObject(made[i]);
    ASSERT_TRUE(ctx.save());
    check("CS-9", "FC-8");
    for (size_t i : {3, 6})
        ctx.deleteObject(made[i]);
    ASSERT_TRUE(ctx.save());
    check("", "");
}

TEST_F(OpenRepairsTest, AFailedRepairLeavesTheFileAsItWasAndTheOpenGoesOn) {
    seedCardData(fileStore());
    seedTransactions(fileStore());
    QStringList tried;
    OpenRepairCommitCheck() = [&tried](const QString& name) {
        tried << name;
        return false;
    };
    reopen();
    EXPECT_EQ(tried.size(), 2);

    store::Context fresh(fileStore());
    auto charges = read(fresh, QStringLiteral("TFCCTransInfo"));
    EXPECT_EQ(charges[1]->value(u"requestData").toString(), QStringLiteral(" 0042 "));
    EXPECT_EQ(charges[1]->value(u"chargeAmount").toDouble(), double(19.99f));
    EXPECT_FALSE(setting(cDidFixCCTransInfo));
    auto headers = read(fresh, QStringLiteral("masters"));
    auto lines = read(fresh, QStringLiteral("targs"));
    EXPECT_EQ(lines[101]->value(u"date").toDateTime(), kMay9);
    EXPECT_FALSE(headers[100]->value(u"toPrint").toBool());
    EXPECT_FALSE(headers[200]->toOne(u"lastEditByMO"));

    // The next open runs them again and they commit.
    OpenRepairCommitCheck() = {};
    reopen();
    EXPECT_TRUE(setting(cDidFixCCTransInfo));
    store::Context after(fileStore());
    EXPECT_EQ(read(after, QStringLiteral("TFCCTransInfo"))[1]->value(u"requestData").toString(),
              QStringLiteral("42"));
    EXPECT_EQ(read(after, QStringLiteral("targs"))[101]->value(u"date").toDateTime(), kMay1);
}

// The accounts' monthly figures: made by the open of a file without them, kept by every later write of a
// line, and made again by the open when a trigger is missing or the figures are out of step.
TEST_F(OpenRepairsTest, TheMonthlyFiguresAreMadeByTheOpenAndMadeAgainWhenOutOfStep) {
    // A file from before the figures.
    ASSERT_TRUE(
        fileStore()->exec("DROP TRIGGER TFACCNTFIGS_INS_4; DROP TRIGGER TFACCNTFIGS_DEL_4; DROP TRIGGER "
                          "TFACCNTFIGS_UPD_5; DROP TABLE TFACCNTFIGS; DROP TABLE TFITEMCOSTS;",
                          nullptr));
    {
        store::Context ctx(fileStore());
        store::ObjectPtr account = ctx.insert(QStringLiteral("accounts"));
        account->setValue(u"recNum", 40);
        store::ObjectPtr item = ctx.insert(QStringLiteral("items"));
        item->setValue(u"recNum", 7);
        for (int k = 0; k < 3; ++k) {
            store::ObjectPtr line = ctx.insert(QStringLiteral("targs"));
            line->setValue(u"recNum", 500 + k);
            line->setValue(u"date", k == 2 ? kMay9.addMonths(1) : kMay1);
            line->setValue(u"amount",
                           QVariant::fromValue(store::Decimal::fromString(QStringLiteral("-12.50"))));
            line->setToOne(u"accntMO", account);
            if (k == 2) {
                // A line of an item with its cost of goods.
                line->setToOne(u"itemMO", item);
                line->setValue(u"cogsAmount",
                               QVariant::fromValue(store::Decimal::fromString(QStringLiteral("4.25"))));
            }
        }
        ASSERT_TRUE(ctx.save());
    }
    EXPECT_FALSE(AccountFiguresKept(*fileStore()));
    // Lines and cents of May and of June.
    const auto expectFigures = [&](std::pair<uint32_t, int64_t> may, std::pair<uint32_t, int64_t> june) {
        const auto figures = ReadAccountFigures(*fileStore(), std::nullopt, std::nullopt, false);
        ASSERT_TRUE(figures);
        std::map<int32_t, std::pair<uint32_t, int64_t>> byMonth;
        for (const AccountFigure& f : *figures)
            if (f.accnt == 40)
                byMonth[f.month] = {f.lines, f.cents};
        EXPECT_EQ(byMonth[AccountFigureMonth(2012, 5)], may);
        EXPECT_EQ(byMonth[AccountFigureMonth(2012, 6)], june);
    };
    reopen();
    ASSERT_TRUE(AccountFiguresKept(*fileStore()));
    expectFigures({2, -2500}, {1, -1250});
    const auto expectCost = [&] {
        const auto costs = ReadItemCostFigures(*fileStore(), std::nullopt, std::nullopt);
        ASSERT_TRUE(costs);
        ASSERT_EQ(costs->size(), 1u);
        EXPECT_EQ(costs->front().accnt, 7);
        EXPECT_EQ(costs->front().lineAccnt, 40);
        EXPECT_EQ(costs->front().month, AccountFigureMonth(2012, 6));
        EXPECT_EQ(costs->front().cents, 425);
    };
    expectCost();

    // A line moved to another month, written by a context of its own.
    {
        store::Context ctx(fileStore());
        for (const store::ObjectPtr& l : ctx.fetch(store::FetchRequest(
                 QStringLiteral("targs"), store::Predicate::format(QStringLiteral("recNum == 500")))))
            l->setValue(u"date", kMay9.addMonths(1));
        ASSERT_TRUE(ctx.save());
    }
    expectFigures({1, -1250}, {2, -2500});

    // Out of step (a figure lost), then a trigger gone: each open makes them again.
    ASSERT_TRUE(fileStore()->exec("DELETE FROM TFACCNTFIGS WHERE YM = 24149", nullptr));
    reopen();
    expectFigures({1, -1250}, {2, -2500});
    ASSERT_TRUE(fileStore()->exec("DELETE FROM TFITEMCOSTS", nullptr));
    reopen();
    expectCost();
    ASSERT_TRUE(fileStore()->exec("DROP TRIGGER TFACCNTFIGS_UPD_5", nullptr));
    EXPECT_FALSE(ReadAccountFigures(*fileStore(), std::nullopt, std::nullopt, false));
    reopen();
    EXPECT_TRUE(AccountFiguresKept(*fileStore()));
    expectFigures({1, -1250}, {2, -2500});
}

} // namespace
