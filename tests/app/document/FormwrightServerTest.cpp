// The designer link on a real company file: the template records it writes (read back on a fresh
// connection), the company data it serves, templates turned into custom styles, and the link against the
// fake designer program (tests/app/FakeDesigner.cpp) that answers, hangs, lies or goes away.

#include "app/document/FormwrightServer.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/DocActions.h"
#include "app/document/FeatureLocks.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/CustomStyle.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/TFSharedFileClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The entity name shared by the fetches that read template records straight from the store.
const QString kTemplate = QStringLiteral("formTemplate");

// Runs the event loop in slices of at most 20 ms, with the deferred calls after each, until the
// condition holds or the time is up. The condition is asked once more at the end, so one met in
// the last slice still counts. A condition that is constantly false makes this a plain wait that
// keeps events flowing.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        RunLoop::drainDeferred();
    }
    return done();
}

// A template document as the designer writes it: a few top-level keys and the archived lists.
QByteArray templateXml(const QVariantList& graphics, const QVariantList& screenFields = {},
                       const QVariantList& screenColumns = {}) {
    // The three lists are archived on their own and stored as data inside the property list, so a
    // reader has to parse the outer document first and then unarchive each list.
    QVariantMap plist{{QStringLiteral("FormType"), 1},
                      {QStringLiteral("PrintGraphicsList"), ArchivedData(graphics)},
                      {QStringLiteral("ScreenEntryFieldList"), ArchivedData(screenFields)},
                      {QStringLiteral("ScreenEntryTableColumnList"), ArchivedData(screenColumns)}};
    return WritePropertyList(plist);
}

QVariantMap field(int id) {
    return {{QStringLiteral("FieldID"), id}, {QStringLiteral("DataType"), QStringLiteral("DT_STRING")}};
}

// Builds a table from column ids, where each id gives a column with that id and a label with the
// next one. Column 139, for instance, comes with label 140.
QVariantMap table(const QVariantList& columnIds) {
    QVariantList labels, columns;
    for (const QVariant& id : columnIds) {
        labels << field(id.toInt() + 1);
        columns << field(id.toInt());
    }
    return {{QStringLiteral("FieldID"), 0},
            {QStringLiteral("TableLabels"), labels},
            {QStringLiteral("TableColumns"), columns}};
}

// Plays the shared file server and its feature locks in one object, so a test can hand it to the
// document as the client and then read which locks were asked for and given back.
class LockServer : public TFSharedFileClient, public FeatureLockClient {
public:
    // A refused request is recorded too, so the list counts attempts and not locks held.
    bool clientRequestLockWithName(const QString& lock, const QString&) override {
        requests << lock;
        return !refuse;
    }
    void clientReturnLockWithName(const QString& lock) override { returns << lock; }
    QStringList requests, returns;
    bool refuse = false;
};

// Opens a new company file in a temporary folder for each test and points the designer link at the
// fake program. Much of what it touches is global, namely hooks, timeouts, environment variables
// and the store environment, so tear-down has to undo it even when set-up stopped early.
class FormwrightServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Comes before the preferences start, so that they work on a file in the temporary folder
        // and not on the user's own settings.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        path = dir.filePath(QStringLiteral("Acme.tf2012"));
        // A copy taken before the next line changes a hook. Tear-down assigns it back as a whole.
        hooks = companyShellHooks();
        // Gives a fixed 536870912, which is 512 shifted left by 20 bits, so the result does not
        // depend on the machine running the test.
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        delegate.hooks().noCompanyOpenChecker = [] {};
        TFError error;
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Acme"),
                                                                  false, nullptr, &error),
                  1)
            << error.localizedDescription().toStdString();
        // Both pointers are borrowed. They are good only while the company is open, and a test
        // that closes it itself must set the document pointer to null.
        doc = TFCompanyFileDoc::currentCompanyDoc();
        server = doc->formwrightServer();
        ASSERT_NE(server, nullptr);
        log = dir.filePath(QStringLiteral("designer.log"));
        // A child process inherits the environment as it is at its start, so a test that wants
        // another mode has to set it before the designer is launched.
        qputenv("TF_FAKE_DESIGNER_LOG", log.toUtf8());
        qputenv("TF_FAKE_DESIGNER", "answer");
    }
    void TearDown() override {
        // The write check and the call timeout are static and would otherwise reach into the next
        // test.
        TFFormwrightServer::writeCheck() = {};
        TFFormwrightServer::callTimeoutMs() = 10000;
        // A test's lock server is a local and already destroyed here, so the document has to let
        // go of it before the close below runs. The pointer is null when set-up failed or the test
        // closed the company.
        if (doc)
            doc->setSharedFileClient(nullptr);
        // The close runs while the test's shell hooks, localizer and store environment are still
        // in place. They are taken away only afterwards.
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
        qunsetenv("TF_FAKE_DESIGNER_LOG");
        qunsetenv("TF_FAKE_DESIGNER");
    }
    // A template as a fresh connection reads it; null when there is none.
    store::ObjectPtr stored(store::Context& fresh, int recNum) {
        store::FetchRequest r(kTemplate, store::Predicate::format(QStringLiteral("recNum == %d"), {recNum}));
        const auto found = fresh.fetch(r);
        return found.empty() ? store::ObjectPtr() : found.front();
    }
    // A second context on the same store sees what was saved and not what the link merely holds in
    // memory, which is how the tests tell a written record from a cached one.
    std::unique_ptr<store::Context> fresh() { return std::make_unique<store::Context>(doc->store()); }
    QStringList designerLog() {
        // Before the designer has written anything there is no file, and the empty list lets a
        // test poll for lines from the start.
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared first and so destroyed last, which keeps the folder in place until the other
    // members are gone.
    QTemporaryDir dir;
    QString path, log;
    CompanyShellHooks hooks;
    TFAppDelegate delegate;
    TFCompanyFileDoc* doc = nullptr;
    TFFormwrightServer* server = nullptr;
    ScriptedAlertPresenter alerts;
    // Has to follow the presenter it points to. Members are destroyed in reverse order, so this
    // one goes before its target does.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(FormwrightServerTest, SavingRenamingAndDeletingTemplates) {
    const QString builtInName = server->templateNameForRecNum(20);
    ASSERT_FALSE(builtInName.isEmpty());
    // Saving under a built-in name makes a user template; the built-in record stays as it was.
    const int32_t mine = server->saveFormObjects(builtInName, 1, "<plist><dict/></plist>");
    // User templates are numbered from 1000 up, so a result in that range shows that a new record
    // was made and built-in 20 was not written to.
    EXPECT_GE(mine, 1000);
    // A number the pool hands out that a record already carries is passed over, not overwritten.
    ASSERT_TRUE(server->createForm(uint32_t(mine + 1), QStringLiteral("1"), QStringLiteral("Squatter")));
    // The number after the first template is taken by Squatter, so the next free one is two
    // further on. With a first template of 1000 it would be 1002.
    const int32_t temporary =
        server->saveFormObjects(QStringLiteral("Temporary"), 1, "<plist><dict/></plist>");
    EXPECT_EQ(temporary, mine + 2);
    EXPECT_EQ(server->savedPrintData().temporaryTemplateRecNum, temporary);
    // The same name and kind again writes the same record.
    EXPECT_EQ(server->saveFormObjects(builtInName, 1, "<plist><dict><key>A</key><true/></dict></plist>"),
              mine);
    {
        // The context is created after the saves and lives only in this block, so these reads come
        // from the store as it now stands.
        auto c = fresh();
        const store::ObjectPtr builtIn = stored(*c, 20);
        ASSERT_TRUE(builtIn);
        EXPECT_EQ(builtIn->value(u"templateName").toString(), builtInName);
        EXPECT_TRUE(builtIn->value(u"xml").toString().isEmpty());
        ASSERT_TRUE(stored(*c, mine));
        EXPECT_TRUE(stored(*c, mine)->value(u"xml").toString().contains(QLatin1String("<key>A</key>")));
        EXPECT_EQ(stored(*c, mine + 1)->value(u"templateName").toString(), QStringLiteral("Squatter"));
    }
    // A name is looked up together with its kind, so Squatter exists for kind 1 and not for kind
    // 2.
    EXPECT_TRUE(server->formExistsWithName(QStringLiteral("Squatter"), 1));
    EXPECT_FALSE(server->formExistsWithName(QStringLiteral("Squatter"), 2));

    // A write that fails answers -1 after the alert and leaves no record.
    TFFormwrightServer::writeCheck() = [] { return false; };
    EXPECT_EQ(server->saveFormObjects(QStringLiteral("Too big"), 1, "<plist><dict/></plist>"), -1);
    // The failing check has to go before the next write, as the later renames, links and deletions
    // must succeed.
    TFFormwrightServer::writeCheck() = {};
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.back().message, QStringLiteral("Formwright file size exceeded."));
    EXPECT_EQ(alerts.shown.back().informativeText, QStringLiteral(" Try smaller embedded graphics."));
    EXPECT_FALSE(server->formExistsWithName(QStringLiteral("Too big"), 1));
    // Asks the store as well as the link, because a record dropped only from the link's memory
    // could still have been written.
    EXPECT_EQ(fresh()->count(store::FetchRequest(
                  kTemplate, store::Predicate::format(QStringLiteral("templateName == %@"),
                                                      {QStringLiteral("Too big")}))),
              0);

    // Renaming a built-in keeps its XML empty.
    server->renameForm(QStringLiteral("Renamed"), 1, "<plist><dict/></plist>", 21);
    {
        auto c = fresh();
        EXPECT_EQ(stored(*c, 21)->value(u"templateName").toString(), QStringLiteral("Renamed"));
        EXPECT_TRUE(stored(*c, 21)->value(u"xml").toString().isEmpty());
    }

    // In use: built-ins always, user templates by their transactions and memorized transactions.
    EXPECT_EQ(server->formUsedByRecords(0), 0);
    // 999 lies just under the user range that begins at 1000, so it counts as built-in and in use.
    EXPECT_EQ(server->formUsedByRecords(999), 1);
    // The headers are inserted in the link's own context because they are tied to a template
    // object that the link fetched there.
    store::Context& own = *server->cdConnection()->managedObjectContext();
    std::vector<store::ObjectPtr> headers;
    for (const char* entity : {"masters", "masters", "memTxnMasters"}) {
        store::ObjectPtr h = own.insert(QString::fromLatin1(entity));
        // The list size is read before the header is added, so the three records get 500, 501 and
        // 502. The check at the end picks them out by that range.
        h->setValue(u"recNum", qint64(500 + headers.size()));
        h->setToOne(u"templateMO", server->getTemplate(mine));
        headers.push_back(h);
    }
    // The new headers exist only in the context until this save.
    ASSERT_TRUE(server->writeTemplate());
    EXPECT_EQ(server->formUsedByRecords(mine), 3);
    // Deleting with a replacement repoints them; with 0 they are left without one.
    ASSERT_TRUE(server->deleteForm(uint32_t(mine), 1, uint32_t(mine + 1)));
    // The same three headers, two transactions and one memorized transaction, now count for the
    // replacement.
    EXPECT_EQ(server->formUsedByRecords(mine + 1), 3);
    ASSERT_TRUE(server->deleteForm(uint32_t(mine + 1), 1, 0));
    {
        // Read back from the store, both templates are gone and the three headers have an empty
        // link, not one to a deleted record.
        auto c = fresh();
        EXPECT_FALSE(stored(*c, mine));
        EXPECT_FALSE(stored(*c, mine + 1));
        for (const char* entity : {"masters", "memTxnMasters"})
            for (const store::ObjectPtr& h : c->fetch(store::FetchRequest(QString::fromLatin1(entity))))
                if (h->value(u"recNum").toInt() >= 500 && h->value(u"recNum").toInt() < 503) {
                    EXPECT_FALSE(h->toOne(u"templateMO"));
                }
    }
}

TEST_F(FormwrightServerTest, ListsBuiltInChoicesAndTheSalesReceiptRepair) {
    // No template of a kind: nothing, which crosses the link as nil.
    EXPECT_TRUE(server->getFormsOfType(QVariant(7)).isEmpty());
    // Starts as false, so the true that is checked below can only come from the call. The empty
    // answer alone would not tell a refused call from one without a result.
    bool ok = false;
    EXPECT_TRUE(server->answerDesigner("getFormsOfType:", {7}, &ok).isEmpty());
    EXPECT_TRUE(ok);
    const QList<QVariantMap> invoices = server->getFormsOfType(QVariant(1));
    ASSERT_FALSE(invoices.isEmpty());
    EXPECT_EQ(invoices.front().value(QStringLiteral("TemplateTypeName")).toString(),
              QStringLiteral("Invoice"));

    Prefs& prefs = *PrefGetPref();
    // Each row gives a form type, a style and the record expected with and without the search for
    // legacy templates. Type 1 with style 0 gives 2 or 22, and -1 means that no template fits.
    const struct {
        int formType, style;
        int32_t legacy, current;
    } rows[] = {{1, 0, 2, 22},  {1, 1, 3, 21},  {1, 2, 1, 20}, {1, 3, 4, 20},  {1, 4, -1, -1},
                {2, 0, 5, 51},  {3, 0, 7, 38},  {3, 3, 9, 36}, {4, 1, 12, 31}, {4, 2, 10, 30},
                {5, 0, 15, 47}, {6, 0, 14, 42}, {7, 0, -1, -1}};
    for (const auto& r : rows) {
        // The style goes into all three preferences, so a row does not have to say which of them
        // its form type reads.
        prefs.setInvType(uint8_t(r.style));
        prefs.setCsType(uint8_t(r.style));
        prefs.setCmType(uint8_t(r.style));
        EXPECT_EQ(TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(r.formType, true), r.legacy)
            << r.formType << " style " << r.style;
        EXPECT_EQ(TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(r.formType, false), r.current)
            << r.formType << " style " << r.style;
    }

    // The sales-receipt repair moves FieldIDs 124 and 125 to 10 and 11; a template that does not parse is
    // passed over.
    const int32_t good = server->saveFormObjects(QStringLiteral("Receipt"), 3,
                                                 templateXml({field(124), field(125), field(7)}));
    // The text ends inside its dictionary and is stored all the same. Saving does not parse it, so
    // the repair must cope with such a record.
    const int32_t bad = server->saveFormObjects(QStringLiteral("Broken"), 3, "<plist><dict>");
    ASSERT_GE(good, 1000);
    ASSERT_GE(bad, 1000);
    server->fixAllSalesReceiptTemplates();
    // The repaired text is fetched again by number. The graphics then need a second decoding step,
    // since they are an archive inside the property list.
    const QVariantMap plist = ReadPropertyList(server->retrieveFormObjects(good).toUtf8()).toMap();
    QList<qint64> ids;
    for (const QVariant& g :
         UnarchivedObject(plist.value(QStringLiteral("PrintGraphicsList")).toByteArray()).toList())
        ids << g.toMap().value(QStringLiteral("FieldID")).toLongLong();
    // The order of the list is kept, and the third id, 7, is outside the repair and unchanged.
    EXPECT_EQ(ids, (QList<qint64>{10, 11, 7}));
    EXPECT_EQ(server->retrieveFormObjects(bad), QStringLiteral("<plist><dict>"));
}

TEST_F(FormwrightServerTest, CompanyDataAndTheDesignersCallsAreChecked) {
    // The text has five lines joined by four carriage returns, whatever is empty. A, nothing and C
    // give A, two returns, C and two more returns for the missing last lines.
    EXPECT_EQ(TFFormwrightServer::CompanyAddressText({}), QStringLiteral("\r\r\r\r"));
    EXPECT_EQ(TFFormwrightServer::CompanyAddressText({"A", "", "C"}), QStringLiteral("A\r\rC\r\r"));
    // Seven positions of which only index 2 is filled in. The others yield no entry, and the index
    // decides both numbers: position 2 becomes id 29 and, counted from 1, boxField3.
    std::vector<TFFormwrightServer::CustomFieldPosition> positions(7);
    positions[2] = {QStringLiteral("Region"), true};
    EXPECT_EQ(
        TFFormwrightServer::CustomFieldEntries(positions),
        (QVariantList{QVariant(QVariantList{QStringLiteral("Region"), 29, QStringLiteral("boxField3")})}));
    // The column with index -1 is left out, index 3 becomes id 52 and tabField4, and the doubled
    // ampersand in the title is reduced to one.
    EXPECT_EQ(TFFormwrightServer::CustomColumnEntries({{-1, "x"}, {3, "Size && Fit"}}),
              (QVariantList{
                  QVariant(QVariantList{QStringLiteral("Size & Fit"), 52, QStringLiteral("tabField4")})}));

    // The arguments must match in count, type and range. The string 20 is refused where the number
    // 20 is accepted, 1 does not pass for a boolean, and 1 shifted by 40 bits does not fit a
    // 32-bit record number. The expected result matters only for calls that are accepted.
    const struct {
        const char* selector;
        QVariantList args;
        bool ok;
        QVariantList result;
    } calls[] = {
        {"shouldSaveTemplatesInPlace", {}, true, {false}},
        {"getCompanyPhone", {}, true, {}}, // empty: nil
        {"getCompanyAddress", {}, true, {QStringLiteral("\r\r\r\r")}},
        {"formUsedByRecords:", {qint64(20)}, true, {1}},
        {"formUsedByRecords:", {QStringLiteral("20")}, false, {}},
        {"formUsedByRecords:", {}, false, {}},
        {"formUsedByRecords:", {qint64(1) << 40}, false, {}},
        {"recNumForReadOnlyTemplateWithFormType:findLegacyTemplate:", {qint64(5), false}, true, {47}},
        {"recNumForReadOnlyTemplateWithFormType:findLegacyTemplate:", {qint64(5), 1}, false, {}},
        {"saveFormObjects:formType:serialObjects:",
         {QStringLiteral("x"), 1, QStringLiteral("text")},
         false,
         {}},
        {"dropAllTables", {}, false, {}},
    };
    // Clears the number in the company's preferences, so that the phone row has an empty value to
    // answer with.
    PrefsCurrentConnection()->setPreferencesValue(QStringLiteral("phoneNumber"), QString());
    for (const auto& c : calls) {
        // Starts as the opposite of what is expected, so a call that leaves the flag alone fails
        // the check.
        bool ok = !c.ok;
        const QVariantList result = server->answerDesigner(c.selector, c.args, &ok);
        EXPECT_EQ(ok, c.ok) << c.selector;
        if (c.ok) {
            EXPECT_EQ(result, c.result) << c.selector;
        }
    }
    // The save with text in place of data was refused before it could create a record.
    EXPECT_FALSE(server->formExistsWithName(QStringLiteral("x"), 1));
}

TEST_F(FormwrightServerTest, ATemplateDecidesTheStylesPrintBits) {
    const int32_t plain = server->saveFormObjects(QStringLiteral("Plain"), 1, templateXml({field(3)}));
    const int32_t rich = server->saveFormObjects(
        QStringLiteral("Rich"), 1, templateXml({field(113), field(29), table({124, 125, 139, 140, 68})}));
    // The columns up to the second are starting bits, the rest what the conversion must leave. In
    // the last column 0x81 becomes 0x01 for the plain template and 0x01 becomes 0x81 for the rich
    // one, so bit 0x80 follows the template and bit 0x01 is kept.
    const struct {
        int32_t recNum;
        uint32_t custInfoBefore, printBits2Before;
        uint32_t custField, custInfo, progInv, printBits2;
    } rows[] = {
        {plain, 0, 0x81, 0, 0, 0, 0x01},
        {rich, 0x02, 0x01, 0x04, 0x42, 0x101, 0x81},
    };
    for (const auto& r : rows) {
        CustomStyle style;
        // Starts with every low bit set to show that the value is built anew. The plain template
        // leaves 0, and the rich one leaves 0x04, which is 1 shifted by 2, matching field 29 as
        // custom position 2.
        style.custFieldPrintBits = 0xFF;
        style.custInfoPrintBits = r.custInfoBefore;
        style.printBits2 = r.printBits2Before;
        style.progInvPrintBits = 0xFFF;
        ASSERT_TRUE(server->convertTemplate(r.recNum, style));
        EXPECT_EQ(style.custFieldPrintBits, r.custField) << r.recNum;
        // Here earlier bits are kept: the rich template starts from 0x02 and ends at 0x42, so 0x40
        // was added.
        EXPECT_EQ(style.custInfoPrintBits, r.custInfo) << r.recNum;
        EXPECT_EQ(style.progInvPrintBits, r.progInv) << r.recNum;
        EXPECT_EQ(style.printBits2, r.printBits2) << r.recNum;
    }
    // Unreadable: NO, the style untouched.
    const int32_t broken = server->saveFormObjects(QStringLiteral("Broken"), 1, "<plist>");
    CustomStyle style;
    // A bit that a conversion could clear, set beforehand so that an untouched style can be
    // recognised after both failures.
    style.printBits2 = 0x80;
    EXPECT_FALSE(server->convertTemplate(broken, style));
    // A record number that does not exist fails in the same way as a text that cannot be parsed.
    EXPECT_FALSE(server->convertTemplate(987654, style));
    EXPECT_EQ(style.printBits2, 0x80u);
}

TEST_F(FormwrightServerTest, BuiltInTemplatesComeFromTheBundle) {
    // Every built-in record of the new file reads as a template of its own form type; its stored text
    // stays empty. (The older built-ins 1-15 come with converted files only.)
    EXPECT_FALSE(server->getTemplate(1));
    for (int32_t recNum : {20, 29, 42, 47, 51, 54, 99, 100, 219}) {
        ASSERT_TRUE(server->getTemplate(recNum)) << recNum;
        // The record's own text is empty, so what is parsed here must have been supplied by the
        // link for that number.
        const QVariantMap plist = ReadPropertyList(server->retrieveFormObjects(recNum).toUtf8()).toMap();
        ASSERT_FALSE(plist.isEmpty()) << recNum;
        const int type = server->getTemplate(recNum)->value(u"templateType").toInt();
        EXPECT_EQ(plist.value(QStringLiteral("FormType")).toInt(), type) << recNum;
        // Unarchives with the Cocoa value classes allowed, as these layouts hold more than the
        // plain lists and dictionaries that the tests build.
        EXPECT_FALSE(UnarchivedObjectWith(plist.value(QStringLiteral("PrintGraphicsList")).toByteArray(),
                                          CocoaValueClasses())
                         .toList()
                         .isEmpty())
            << recNum;
        EXPECT_TRUE(server->getTemplate(recNum)->value(u"xml").toString().isEmpty()) << recNum;
        // The bundle's page picture, made with the layout.
        EXPECT_FALSE(QImage::fromData(server->thumbnailForRecNum(recNum)).isNull()) << recNum;
    }
    // A change saved on another connection reaches the link's cached record.
    ASSERT_TRUE(server->getTemplate(20));
    {
        auto other = fresh();
        // The link fetched record 20 just before, so its copy still has the old name when this
        // other context saves the new one.
        stored(*other, 20)->setValue(u"templateName", QStringLiteral("Renamed elsewhere"));
        ASSERT_TRUE(other->save());
    }
    EXPECT_EQ(server->templateNameForRecNum(20), QStringLiteral("Renamed elsewhere"));
    // The product invoice shows and prints its columns.
    CustomStyle style;
    ASSERT_TRUE(server->convertTemplate(20, style));
    EXPECT_NE(style.screenBits | style.screenBits2, 0u);
    EXPECT_EQ(style.printBits2 & 0x80, 0u);
}

TEST_F(FormwrightServerTest, PrintingFromTheDesignerRestoresTheWindow) {
    // Stands in for an open transaction window, reduced to the two things that printing changes
    // and has to restore.
    struct Window {
        int32_t templateRecNum = 20;
        QString title = QStringLiteral("Invoice");
    } window;
    std::vector<int> commands;
    // The hooks installed below capture this test's locals by reference, so the saved set must be
    // back in place before the function ends.
    FormwrightServices saved = FormwrightHooks();
    FormwrightHooks().transactionWindow = [&](int view, int command,
                                              bool) -> std::optional<FormwrightPrintTarget> {
        // Only this view and command find a window. Any other pair gets no target, so a wrong
        // lookup would leave the window's template unchanged and fail the test.
        if (view != 4 || command != 132)
            return std::nullopt;
        return FormwrightPrintTarget{
            [&] { return window.templateRecNum; }, [&](int32_t n) { window.templateRecNum = n; },
            [&] { return window.title; }, [&](const QString& t) { window.title = t; }};
    };
    FormwrightHooks().doMenuCommand = [&](int command) { commands.push_back(command); };

    const int32_t temporary = server->saveFormObjects(QStringLiteral("Temporary"), 1, templateXml({}));
    // The counter is static and is reset so that the delay before the print command is counted
    // from the start.
    TFFormwrightServer::delayedPrintCounter() = 0;
    bool ok = false;
    server->answerDesigner("printFormWithType:recNum:", {qint64(1), qint64(temporary)}, &ok);
    EXPECT_TRUE(ok);
    // The window takes the temporary template within the call itself, while the print command is
    // still to come.
    EXPECT_EQ(window.templateRecNum, temporary);
    EXPECT_TRUE(commands.empty());
    // The print command comes on the sixth call, after five turns of the event loop.
    ASSERT_TRUE(waitFor([&] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<int>{9});
    window.title = QStringLiteral("Changed while printing");
    // This notification sets off the clean-up: the earlier template and title return to the
    // window, the temporary record is deleted and the saved print data is cleared.
    NotifyAll(true, NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL);
    EXPECT_EQ(window.templateRecNum, 20);
    EXPECT_EQ(window.title, QStringLiteral("Invoice"));
    EXPECT_FALSE(server->getTemplate(temporary));
    EXPECT_EQ(server->savedPrintData().formType, 0);

    // A template the user picked meanwhile stays; the temporary one still goes.
    const int32_t again = server->saveFormObjects(QStringLiteral("Temporary"), 1, templateXml({}));
    server->printFormWithType(1, again);
    // Changes the window while the temporary template is printing. The clean-up may restore 20
    // only if the window still shows the temporary one.
    window.templateRecNum = 21;
    NotifyAll(true, NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL);
    EXPECT_EQ(window.templateRecNum, 21);
    EXPECT_FALSE(server->getTemplate(again));
    // The second print command is still on its way when the notification comes. It is awaited
    // here, because it uses the hook and the local list that are about to go.
    EXPECT_TRUE(waitFor([&] { return commands.size() == 2; }));
    FormwrightHooks() = saved;
}

// ---- The link against the fake designer program

TEST_F(FormwrightServerTest, QueuedEditsPlayBackAfterTheLaunchAndTheCloseAsksTheDesigner) {
    LockServer locks;
    doc->setSharedFileClient(&locks);
    // Neither edit can be sent yet. The first starts the launch and the second is only queued, as
    // the one lock request and the two queued actions show.
    server->editTemplateWithRecNum(20, 1);
    server->editTemplateWithRecNum(21, 1);
    ASSERT_TRUE(server->isFormwrightRunning());
    EXPECT_EQ(locks.requests, QStringList{"Formwright"});
    EXPECT_EQ(server->launchActions(), (QList<int>{1, 1}));
    const QString socket = server->socketPath();
    EXPECT_TRUE(socket.contains(QLatin1String("com.norvane.tallyfold.formServer.")));
    ASSERT_TRUE(waitFor([&] { return designerLog().size() >= 3; }));
    const QString name = server->templateNameForRecNum(21);
    const QString edit =
        QStringLiteral("editTemplateWithRecNum:name:type:preserveName: 21 %1 1 false").arg(name);
    // Both queued edits are sent with the arguments of the last request. The edit of 20 is
    // replaced by that of 21, which therefore appears twice.
    EXPECT_EQ(designerLog(), (QStringList{"authenticated", edit, edit}));
    EXPECT_TRUE(server->remoteServerConnected());

    // The close asks for unsaved templates, has them saved, and lets the designer quit.
    server->closeDesigner();
    ASSERT_TRUE(waitFor([&] { return designerLog().size() >= 6; }));
    // The first three lines belong to the launch. The order of the rest matters, since a designer
    // told to quit before the save would lose open templates.
    EXPECT_EQ(designerLog().mid(3), (QStringList{"templatesOpenForEditing", "doSave", "doQuit"}));
    EXPECT_FALSE(server->isFormwrightRunning());
    EXPECT_EQ(locks.returns, QStringList{"Formwright"});
    // The socket file may go a little after the designer has ended, so its removal is waited for.
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(socket); }));
}

TEST_F(FormwrightServerTest, TheEstimateRepairRunsThroughTheDesignerThenItQuits) {
    store::TFCoreDataAccessHelper& c = *server->cdConnection();
    ASSERT_EQ(DBWriteBOOL(c, cCompanySettingsTableID, QStringLiteral("cEstimateTemplatesNeedFixing"), true),
              1);
    server->fixAllEstimateTemplates();
    ASSERT_TRUE(waitFor([&] { return designerLog().contains(QStringLiteral("doQuit")); }));
    EXPECT_EQ(designerLog(), (QStringList{"authenticated", "fixEstimateTemplates", "doQuit"}));
    uint8_t marker = 0;
    // The marker is cleared once the designer has done the repair, so reading it no longer reports
    // it as found.
    EXPECT_NE(DBReadBOOL(c, cCompanySettingsTableID, QStringLiteral("cEstimateTemplatesNeedFixing"), &marker),
              kReadFound);
    EXPECT_FALSE(server->isFormwrightRunning());
    EXPECT_TRUE(server->launchActions().isEmpty());
    // A marker that is not there is left alone.
    server->clearBreadCrumb(QStringLiteral("cNoSuchMarker"));
}

TEST_F(FormwrightServerTest, AHungDesignerIsEndedWhenTheCompanyCloses) {
    qputenv("TF_FAKE_DESIGNER", "hang");
    server->launchFormwright();
    ASSERT_TRUE(waitFor([&] { return server->remoteServerConnected(); }));
    // Short calls only once it is up: on a loaded machine its start alone can take a second.
    TFFormwrightServer::callTimeoutMs() = 1000;
    // The condition is never met, so this simply runs the event loop for 300 ms.
    waitFor([] { return false; }, 300); // its launch report is handled
    QElapsedTimer t;
    t.start();
    server->closeDesigner();
    // With calls limited to 1000 ms, the whole close has to stay under 3000 ms although the
    // designer does not answer.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(server->isFormwrightRunning());
    EXPECT_FALSE(server->remoteServerConnected());
    EXPECT_TRUE(QueryCloseSystem(false, false, false));
    // The company was closed by the line above, so the pointer is cleared to keep tear-down from
    // using the document.
    doc = nullptr;
}

TEST_F(FormwrightServerTest, TheDocumentsLaunchActionStartsTheDesignerAndBringsItForward) {
    ASSERT_TRUE(DocumentActionIsAvailable(QStringLiteral("launchFormwright:")));
    ASSERT_TRUE(PerformDocumentAction(QStringLiteral("launchFormwright:"), nullptr));
    EXPECT_TRUE(waitFor([&] { return designerLog().contains(QStringLiteral("bringFWtoFront")); }));
}

TEST_F(FormwrightServerTest, ADesignerWhoseDialogWaitsOnTheUserIsNotEnded) {
    qputenv("TF_FAKE_DESIGNER", "slowsave");
    // The save takes 2500 ms, well over the call limit of 1000 ms set below, so a plain timeout
    // would end the designer in the middle of it.
    qputenv("TF_FAKE_SAVE_MS", "2500");
    server->launchFormwright();
    ASSERT_TRUE(waitFor([&] { return server->remoteServerConnected(); }));
    TFFormwrightServer::callTimeoutMs() = 1000;
    waitFor([] { return false; }, 300);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(server->callDesigner("doSave"), (QVariantList{true}));
    // The call really waited for the slow save and did not return at its limit with an invented
    // answer.
    EXPECT_GE(t.elapsed(), 2000);
    EXPECT_TRUE(server->remoteServerConnected());
    EXPECT_TRUE(server->isFormwrightRunning());
    // Tear-down clears only the two variables that set-up made, so this one is removed here.
    qunsetenv("TF_FAKE_SAVE_MS");
}

TEST_F(FormwrightServerTest, AQueuedRequestWithoutAFormTypeIsSkipped) {
    server->newDocumentWithFormType(QVariant());
    server->newDocumentWithFormType(QVariant()); // the launch under way: queued only
    EXPECT_EQ(server->launchActions(), (QList<int>{2, 2}));
    // An empty queue together with a connection means that both requests were taken up. The log
    // then shows that nothing was sent for them.
    ASSERT_TRUE(
        waitFor([&] { return server->remoteServerConnected() && server->launchActions().isEmpty(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(designerLog(), QStringList{"authenticated"});
    server->newDocumentWithFormType(5); // connected: sent at once
    EXPECT_EQ(designerLog().mid(1), QStringList{"newDocumentWithFormType: 5"});
    server->closeDesigner();
}

TEST_F(FormwrightServerTest, AMissingOrRefusedDesignerStartsNothing) {
    LockServer locks;
    doc->setSharedFileClient(&locks);
    locks.refuse = true;
    server->newDocumentWithFormType(2);
    EXPECT_FALSE(server->isFormwrightRunning());
    // The refusal leaves the request in the queue and shows no alert, unlike the failed start
    // further down.
    EXPECT_EQ(server->launchActions(), QList<int>{2}); // kept for a later launch
    EXPECT_TRUE(alerts.shown.isEmpty());

    locks.refuse = false;
    server->setDesignerProgram(QStringLiteral("NoSuchDesigner"));
    server->openFormwrightAndBringToFront();
    EXPECT_FALSE(server->isFormwrightRunning());
    // A program that cannot be started empties the queue, including the request kept from before,
    // and gives back the lock that was granted.
    EXPECT_TRUE(server->launchActions().isEmpty());
    EXPECT_EQ(locks.returns, QStringList{"Formwright"});
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().message.contains(QLatin1String("could not be started")) ||
                alerts.shown.front().informativeText.contains(QLatin1String("could not be started")));
    // A name with a folder in it is never looked up.
    server->setDesignerProgram(QStringLiteral("../Formwright"));
    // A refused name leaves the program path empty rather than falling back to the name set
    // before.
    EXPECT_TRUE(server->designerProgram().isEmpty());
}

TEST_F(FormwrightServerTest, ADesignerThatLiesHangsOrDiesIsEnded) {
    LockServer locks;
    doc->setSharedFileClient(&locks);
    TFFormwrightServer::callTimeoutMs() = 1500;
    for (const char* mode : {"badtoken", "late", "junk", "exit"}) {
        qputenv("TF_FAKE_DESIGNER", mode);
        // Emptied for each mode, so that the single return expected below belongs to this launch.
        locks.returns.clear();
        server->openFormwrightAndBringToFront();
        EXPECT_TRUE(waitFor([&] { return !server->isFormwrightRunning() && !locks.returns.isEmpty(); }))
            << mode;
        EXPECT_FALSE(server->remoteServerConnected()) << mode;
        EXPECT_EQ(locks.returns, QStringList{"Formwright"}) << mode;
        // Either the path was already dropped or its file is gone. In both cases nothing is left
        // for another program to connect to.
        EXPECT_TRUE(server->socketPath().isEmpty() || !QFile::exists(server->socketPath())) << mode;
    }
    // The log runs on through the four modes, so this covers them all: no designer that failed its
    // start was sent the queued request.
    EXPECT_FALSE(designerLog().contains(QStringLiteral("bringFWtoFront")));

    // A hung designer: the re-save the open waits for is skipped within the limit, its marker stays, and
    // the open goes on.
    qputenv("TF_FAKE_DESIGNER", "hang");
    store::TFCoreDataAccessHelper& c = *server->cdConnection();
    ASSERT_EQ(DBWriteBOOL(c, cCompanySettingsTableID, QStringLiteral("cFormTemplatesNeedResaving"), true), 1);
    ASSERT_GE(server->saveFormObjects(QStringLiteral("Mine"), 1, templateXml({})), 1000);
    locks.returns.clear();
    // Puts the already open document back into the state of an unfinished open, so that the test
    // can see the re-save hold it up and then release it.
    doc->setFinishedOpenSystem(false);
    server->fixAllFormTemplatesByResaving();
    EXPECT_TRUE(doc->waitingForFW());
    EXPECT_FALSE(doc->finishedOpenSystem()) << "the open waits for the re-save";
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(waitFor([&] { return !doc->waitingForFW(); }));
    // The limit is four times the call timeout of 1500 ms, which leaves room for the start of the
    // program as well as the unanswered call.
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_TRUE(doc->finishedOpenSystem()) << "the open finishes after the pass that failed";
    EXPECT_FALSE(server->isFormwrightRunning());
    EXPECT_EQ(locks.returns, QStringList{"Formwright"});
    uint8_t marker = 0;
    // Unlike the estimate repair that succeeded, this pass leaves its marker readable, so the work
    // is still recorded as due.
    EXPECT_EQ(DBReadBOOL(c, cCompanySettingsTableID, QStringLiteral("cFormTemplatesNeedResaving"), &marker),
              kReadFound);
    // Nothing of the company or its templates went to the log.
    const QString debug = QFile::exists(DebugLogPath()) ? [] {
        // The lambda is called on the spot and only when a log file exists. Without one the text
        // is empty and the check below holds.
        QFile f(DebugLogPath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }() : QString();
    EXPECT_FALSE(debug.contains(QLatin1String("<plist")));
}

} // namespace
