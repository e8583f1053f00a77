// Converting an older record file into a new store: the versions taken, the names shown, the copy an old
// Mac file is upgraded on, the run with its cancels and failed saves, and the filling of store objects from
// the records' field maps.

#include "support/ConvertFixtures.h"
#include "support/LegacyFileBuilder.h"

#include "app/LocalizedStrings.h"
#include "app/TFCompanyFileDoc.h"
#include "convert/CIndexToDB.h"
#include "convert/ConverterRegistry.h"
#include "convert/CoreDataBootstrapper.h"
#include "convert/DocConversion.h"
#include "convert/FileClassification.h"
#include "core/AlertService.h"
#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "core/FileGlue.h"
#include "core/UserDefaults.h"
#include "dict/gen/OldfilesLayouts.h"
#include "store/Context.h"
#include "store/StoreValues.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace convert;
using legacytest::fileBytes;
using legacytest::LegacyFileBuilder;

// A converter whose steps the tests fill: memos from the file, a cancel or a failed save on demand.
class TestConverter : public CIndexToDB {
public:
    using CIndexToDB::CIndexToDB;
    void convertMemos() override {
        LegacyDataList memo(MemoDataListInfo40());
        // The 1 and 12 are the same pair legacyFile() writes its memo records under; if the two
        // differ, no memos are found.
        convertToEntity(QStringLiteral("memos"), memo, 1, 12, 2);
        // The cancel comes after the memos have been converted, so the run is stopped with work
        // already done and has something to clean up.
        if (cancelInMemos)
            cancel();
    }
    bool cancelInMemos = false;
    bool failSave = false;

protected:
    bool saveContext(store::Context& context, store::Error* error) override {
        // The simulated failure leaves the error untouched, so the converter has to act on the
        // false result alone.
        return failSave ? false : CIndexToDB::saveContext(context, error);
    }
};

class CIndexConversion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Defaults are kept in the temporary folder, so a test that forces a setting neither reads
        // nor changes the user's own and leaves nothing for the next test.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        InitDiskIO();
        // Fixes the reported memory at 8 GiB, so whether a file counts as large does not depend on
        // the machine running the tests.
        CoreDataBootstrapper::physicalMemory() = [] { return int64_t(8) << 30; };
        // The run gets a folder of its own, apart from the source files, so that listing it shows
        // just what a conversion left behind.
        QDir().mkpath(runFolder());
    }
    void TearDown() override {
        // The data file and the hooks below are shared by the whole process, so each is put back
        // for the next test.
        PDataFile().Clear();
        CoreDataBootstrapper::physicalMemory() = nullptr;
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString runFolder() const { return dir.filePath(QStringLiteral("run")); }
    QString destination() const { return QDir(runFolder()).filePath(QStringLiteral("out.tf2012")); }

    // A file of the version with memos 1 "Thank you" and 2 "Net 30", scrambled as the other edition does.
    QString legacyFile(int version, int order, const QString& name = QStringLiteral("Acme")) {
        const QString p = path(name);
        LegacyFileBuilder b(p, version, order);
        // Versions above 43 get writer information here and the scrambling callback below; 43 and
        // older are written plain.
        if (version > 43)
            b.setWriter(15, 7, 101);
        EXPECT_TRUE(b.begin());
        LegacyDataList list(MemoDataListInfo40());
        CEDCallback scramble;
        for (const auto& [recNum, text] : {std::pair{1u, "Thank you"}, std::pair{2u, "Net 30"}}) {
            OldMemo m;
            m.name = QString::fromLatin1(text);
            // The count repeats the record number, so a test that reads memo 2 can tell from the 2
            // that it got that record's fields.
            m.delCount = int16_t(recNum);
            CompressedRecordBuffer out(list, &m, PDataFile());
            DBRecord r(PDataFile(), 1, 12, recNum);
            // The callback has to be installed before Write(), since it works on the bytes as they
            // go out.
            if (version > 43)
                r.InstallCallbacks(&scramble);
            EXPECT_TRUE(r.Write(out));
        }
        EXPECT_TRUE(b.end());
        return p;
    }

    // Runs a converter into the run folder's placeholder, as the driver does.
    void runInto(TestConverter& c) {
        // The destination exists as an empty file before the run, so a cancelled conversion must
        // remove it as well as anything it wrote.
        legacytest::writeBytes(destination(), QByteArray());
        c.run();
    }

    static QStringList runFiles(const QString& folder) {
        // Hidden files are listed too, so a leftover working copy cannot go unnoticed. QDir sorts
        // by name, which the comparisons with more than one file rely on.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Declared after the presenter, so it is destroyed first and does not outlive the object it
    // points to.
    ScopedAlertPresenter scoped{&alerts};
};

std::shared_ptr<store::Store> openStore(const QString& p) {
    store::Error error;
    auto s = store::Store::open(p, store::CoreDataSimpleDocument::currentModel(), {}, &error);
    EXPECT_TRUE(s) << error.description().toStdString();
    return s;
}

std::vector<store::ObjectPtr> fetch(store::Context& c, const char* entity, const QString& where = {}) {
    store::FetchRequest r(QString::fromLatin1(entity));
    // An empty condition sets no predicate, and the fetch returns every record of the entity.
    if (!where.isEmpty())
        r.predicate = store::Predicate::format(where, {});
    return c.fetch(r);
}

QString setting(store::Context& c, const char* key) {
    const auto found = fetch(c, "companySettings", QStringLiteral("key == '%1'").arg(QLatin1String(key)));
    // When there is not exactly one record the count is returned in brackets, "<0>" for a missing
    // setting and "<2>" for a doubled one, so a failed comparison shows what was wrong.
    return found.size() == 1 ? found[0]->value(u"value").toString()
                             : QStringLiteral("<%1>").arg(found.size());
}

TEST_F(CIndexConversion, VersionsAreTakenOrRefusedWithTheirWarnings) {
    // The rows sit on both sides of each limit: 34 to 43 and 410 to 513 are taken, and 32001 is
    // taken while its neighbours are not. Below 34 the warning is 190; the other refusals give
    // 191.
    const struct {
        int version;
        bool ok;
        int warning;
    } cases[] = {{33, false, 190},  {34, true, 0},       {43, true, 0},       {44, false, 191},
                 {409, false, 191}, {410, true, 0},      {513, true, 0},      {32001, true, 0},
                 {514, false, 191}, {32000, false, 191}, {32002, false, 191}, {0, false, 190}};
    for (const auto& c : cases) {
        // The presenter keeps adding to its list, so it is emptied for each version; otherwise the
        // count below would include earlier warnings.
        alerts.shown.clear();
        EXPECT_EQ(CIndexToDB::UpdatePossible(c.version), c.ok) << c.version;
        // This one must be an assertion, because shown[0] is read next and would not exist if no
        // alert had come up.
        ASSERT_EQ(alerts.shown.size(), c.warning ? 1 : 0) << c.version;
        if (c.warning) {
            // Checked first because every string contains the empty string: a missing text would
            // let the next check pass.
            EXPECT_FALSE(GetIndNSString(2000, uint16_t(c.warning)).isEmpty());
            EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                            .contains(GetIndNSString(2000, uint16_t(c.warning))))
                << c.version;
        }
    }
    EXPECT_TRUE(CIndexToDB::isWindowsFile(32001));
    EXPECT_FALSE(CIndexToDB::isWindowsFile(43));
}

TEST_F(CIndexConversion, NamesComeFromTheVersionOrTheOldFilesType) {
    // Version 39 appears with three types and gets three names, so for the older files the type
    // code decides; with no type it is called too old. Versions 43 and 469 get their names without
    // one.
    const struct {
        int version;
        uint32_t type;
        const char* versionName;
        const char* fileName;
    } cases[] = {{43, 0, "TF2005", "Tallyfold Mac 2005"}, {469, 0, "TFWin", "Tallyfold Windows"},
                 {39, 0x564C3430, "TF4", "Tallyfold 4"},  {39, 0x564C3530, "TF5", "Tallyfold 5"},
                 {41, 0x564C3630, "TF6", "Tallyfold 6"},  {39, 0, "TFold", "Tallyfold Too Old"}};
    for (const auto& c : cases) {
        const QString p = legacyFile(c.version, 2);
        // The type is set after the file has been built and before the converter is made, which
        // needs it for the name.
        GlueFSSpec(p).SetFileHFSType(c.type);
        // GTEST_SKIP leaves the whole test, so where type codes are not kept only the first two
        // rows, which have none, are checked.
        if (c.type != 0 && GlueFSSpec(p).GetFileHFSType() != c.type)
            GTEST_SKIP() << "this file system keeps no type codes";
        TestConverter conv(p, destination());
        EXPECT_EQ(conv.cfileVersion(), c.version);
        EXPECT_EQ(conv.colloquialVersionName(),
                  AppServices::localizedString(QString::fromLatin1(c.versionName)));
        EXPECT_EQ(conv.colloquialFileName(), AppServices::localizedString(QString::fromLatin1(c.fileName)));
        // Version 43 lies between the two groups: neither a Windows file nor one of the older Mac
        // files.
        EXPECT_EQ(conv.isWinFile(), c.version > 43);
        EXPECT_EQ(conv.isTFMac456(), c.version < 43);
        EXPECT_EQ(conv.totalActivities(), 47u);
    }
}

TEST_F(CIndexConversion, FilesOfEveryEditionBecomeStoresWithTheirRecords) {
    // Versions 43 and 469 are each built in both orders; 39 and 32001 in one only.
    const struct {
        int version;
        int order;
    } cases[] = {{43, 2}, {43, 1}, {39, 2}, {469, 1}, {469, 2}, {32001, 1}};
    for (const auto& c : cases) {
        const QString p = legacyFile(c.version, c.order);
        // The bytes are taken before the converter is constructed, so a change made on opening the
        // source would show up too.
        const QByteArray before = fileBytes(p);
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled())
            << c.version << " " << conv.getErrorOut().localizedFailureReason().toStdString();
        EXPECT_EQ(fileBytes(p), before) << c.version;
        // The upgraded copy of an old file is gone with the run.
        EXPECT_EQ(runFiles(runFolder()), QStringList{"out.tf2012"}) << c.version;
        EXPECT_EQ(classifyDocument(destination()), kCurrentStore);
        {
            // The inner block closes the store and its context before the file is removed, so the
            // next case starts with no destination and nothing holding it open.
            auto s = openStore(destination());
            ASSERT_TRUE(s);
            store::Context ctx(s);
            EXPECT_EQ(setting(ctx, "cConvertedFromCIndex"), QString::number(c.version));
            EXPECT_EQ(setting(ctx, "cWasRoundTripped"), "NO");
            const auto memos = fetch(ctx, "memos", QStringLiteral("recNum == 2"));
            ASSERT_EQ(memos.size(), 1u) << c.version;
            EXPECT_EQ(memos[0]->value(u"name").toString(), "Net 30");
            EXPECT_EQ(memos[0]->value(u"delCount").toInt(), 2);
            EXPECT_EQ(fetch(ctx, "memos").size(), 2u);
        }
        QFile::remove(destination());
    }
}

TEST_F(CIndexConversion, VersionZeroEndsWithItsErrorAlone) {
    const QString p = path(QStringLiteral("junk"));
    // These bytes are no record file, so the version comes out as 0 and the run has to stop with
    // that error, not with a later one caused by going on.
    legacytest::writeBytes(p, QByteArray(4096, 'x'));
    TestConverter conv(p, destination());
    runInto(conv);
    EXPECT_TRUE(conv.isCancelled());
    EXPECT_EQ(conv.getErrorOut().localizedFailureReason(), "Error cfileVersion = 0");
    EXPECT_EQ(conv.getErrorOut().localizedDescription(), "Error converting the file.");
}

TEST_F(CIndexConversion, ACancelOrAFailedSaveLeavesNoDestinationAndTheSourceAsItWas) {
    for (const int version : {39, 43, 469}) {
        for (const bool failSave : {false, true}) {
            const QString p = legacyFile(version, 2);
            const QByteArray before = fileBytes(p);
            TestConverter conv(p, destination());
            // Exactly one way of stopping is used in each pass, a cancel or a failed save, which
            // makes six runs over the three versions.
            conv.cancelInMemos = !failSave;
            conv.failSave = failSave;
            runInto(conv);
            EXPECT_TRUE(conv.isCancelled()) << version << failSave;
            // Nothing at all may remain: neither the empty placeholder from runInto() nor a
            // working copy of the source.
            EXPECT_TRUE(runFiles(runFolder()).isEmpty()) << version << failSave;
            EXPECT_EQ(fileBytes(p), before);
        }
    }
}

TEST_F(CIndexConversion, LargeFilesByTheirSizeTheMemoryAndTheUserDefault) {
    const QString p = path(QStringLiteral("big"));
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the size matters here, so the file is stretched to 150,000,000 bytes without
        // writing any content.
        ASSERT_TRUE(f.resize(150000000));
    }
    const auto large = [&](int64_t memory, const QString& forced) {
        // The lambda copies the amount because the hook stays installed after this helper has
        // returned.
        CoreDataBootstrapper::physicalMemory() = [memory] { return memory; };
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"), forced);
        return TestConverter(p, destination()).largeFile();
    };
    // The same file is large with 1 GiB of memory and not with 4 GiB. The default overrides both:
    // "2" makes it not large at 1 GiB, "1" makes it large at 4 GiB, and an empty value leaves the
    // decision to size and memory.
    EXPECT_TRUE(large(int64_t(1) << 30, QString()));
    EXPECT_FALSE(large(int64_t(4) << 30, QString()));
    EXPECT_FALSE(large(int64_t(1) << 30, QStringLiteral("2")));
    EXPECT_TRUE(large(int64_t(4) << 30, QStringLiteral("1")));
}

TEST_F(CIndexConversion, ALargeFileConvertsWithoutOneTransaction) {
    // Set before the converter is made. The test file is tiny, so only this default can send it
    // down the large-file path.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                   QStringLiteral("1"));
    const QString p = legacyFile(43, 2);
    TestConverter conv(p, destination());
    // Without this the test could pass by converting the ordinary way.
    ASSERT_TRUE(conv.largeFile());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    EXPECT_EQ(fetch(ctx, "memos").size(), 2u);
    EXPECT_EQ(setting(ctx, "cConvertedFromCIndex"), "43");
}

// ---- Filling objects from field maps

TEST(CIndexFieldNames, AttributesNameTheirOlderFields) {
    // Two names are replaced whole. Otherwise an underscore before a letter becomes a dot, while
    // one before a digit stays. A single digit is put in brackets but a run of two is left alone:
    // "a12b3c" gives "a12b[3]c".
    const std::pair<const char*, const char*> cases[] = {
        {"tfdeleted", "deleted"},         {"hidden", "isHidden"},      {"ship_to", "ship.to"},
        {"line3Amount", "line[3]Amount"}, {"addr_1", "addr_[1]"},      {"name", "name"},
        {"a12b3c", "a12b[3]c"},           {"color_blue", "color.blue"}};
    for (const auto& [name, key] : cases)
        EXPECT_EQ(CIndexToDB::attribToCindexKey(QString::fromLatin1(name)), QString::fromLatin1(key)) << name;
}

TEST_F(CIndexConversion, ValuesAreReadByNameAndType) {
    const QString p = legacyFile(43, 2);
    TestConverter conv(p, destination());
    legacytest::writeBytes(destination(), QByteArray());
    // Objects are created in the destination's document, so that file has to exist before the
    // first call of dictionaryToEntity().
    ASSERT_TRUE(conv.createDestinationFile());
    // A field map as the unpacking gives it, with texts where numbers belong.
    const QVariantMap map{{"name", "Checking"}, {"type", "12"},    {"endingBal", "12.50"},
                          {"color.blue", 7},    {"deleted", true}, {"parent", 9}};
    store::ObjectPtr account = conv.dictionaryToEntity("accounts", map, {{"name", "Savings"}}, 5);
    EXPECT_EQ(account->value(u"name").toString(), "Savings"); // the override wins
    EXPECT_EQ(account->value(u"type").toInt(), 12);
    EXPECT_EQ(account->value(u"endingBal").value<store::Decimal>(), store::Decimal::fromString(u"12.50"));
    // The attribute color_blue finds its value under the older key "color.blue", by the renaming
    // tested above.
    EXPECT_EQ(account->value(u"color_blue").toInt(), 7);
    EXPECT_TRUE(account->value(u"tfdeleted").toBool());
    EXPECT_EQ(account->value(u"recNum").toInt(), 5); // no field: the record's number
    // A date the field map does not contain is filled with the distant past and not left null.
    EXPECT_TRUE(store::dates::isDistantPast(account->value(u"firstOpenDate").toDateTime()));
    TFEntityInfo& info = conv.entityInfo("accounts");
    ASSERT_EQ(info.recNumMap().count(5), 1u);
    ASSERT_GE(info.relationshipRecNums().size(), 2u);
    // Each numbered record adds a row to one flat list: its own number first, then one slot per
    // relationship in the order of the names.
    EXPECT_EQ(info.relationshipRecNums()[0], 5u);
    const qsizetype parent = info.tf2009relationshipNames().indexOf("parent");
    // indexOf() gives -1 for an unknown name, which would turn the next index into 0 and compare
    // the record's own number.
    ASSERT_GE(parent, 0);
    // The slot is one past the name's position because the row starts with the record's number; a
    // parent at position 0 is found in slot 1.
    EXPECT_EQ(info.relationshipRecNums()[size_t(parent) + 1], 9u);

    // Record number 0 stays out of the wiring.
    const size_t rows = info.relationshipRecNums().size();
    store::ObjectPtr unnumbered = conv.dictionaryToEntity("accounts", {{"name", "Loose"}}, {}, 0);
    EXPECT_EQ(unnumbered->value(u"recNum").toInt(), 0);
    // The object is still created, but it gets no entry in the number map and no row of
    // relationships.
    EXPECT_EQ(info.recNumMap().size(), 1u);
    EXPECT_EQ(info.relationshipRecNums().size(), rows);

    // One record per setting.
    conv.writeCompanySetting("cSomething", "1");
    // The second write must change the existing record, so the later value is kept and the count
    // stays at one.
    conv.writeCompanySetting("cSomething", "2");
    store::Context& ctx = *conv.document()->managedObjectContext();
    const auto settings = fetch(ctx, "companySettings", "key == 'cSomething'");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]->value(u"value").toString(), "2");
}

TEST_F(CIndexConversion, AReadErrorIsReportedOnceAndStopsTheWalks) {
    const QString p = legacyFile(43, 2);
    TestConverter conv(p, destination());
    struct Failing : DBRec {
        using DBRec::DBRec;
        // The first read fails with 7 and a later one would give another code, so the results
        // below show which of the two was called.
        IOReturnType First(DBBuf&) override { return 7; }
        IOReturnType Next(DBBuf&) override { return kIORead; }
    };
    CFILE file;
    Failing source(file);
    LegacyDataList list(MemoDataListInfo40());
    CompressedRecordBuffer buffer(list, nullptr, file);
    CIndexDatabase walk(source, buffer, conv);
    EXPECT_EQ(walk.Step(), 7);
    EXPECT_TRUE(conv.isCancelled());
    EXPECT_EQ(conv.getErrorOut().localizedFailureReason(), "Error while reading cindex file 7");
    // The converter is cancelled by now, so the walk ends with 0 instead of reading on and
    // returning the error from Next().
    EXPECT_EQ(walk.Step(), 0);
    // A new walk on the same converter stops at once too: the stop is remembered by the converter
    // and not by the single walk.
    CIndexDatabase next(source, buffer, conv);
    EXPECT_EQ(next.Step(), 0);
}

TEST_F(CIndexConversion, TheDriverConvertsAMac2005FileAndMovesItAside) {
    // The registry and the hooks are shared by the process; the registrations are saved here and
    // restored at the end.
    const auto saved = ConverterRegistry::shared().registrations();
    RegisterCIndexToDB();
    InstallLegacyFileClassification();
    ConversionHooks& h = conversionHooks();
    QStringList opened;
    h.closeOpenCompany = [] { return true; };
    // Takes the place of opening the result and only notes the path. It refers to a local list, so
    // the hooks have to be reset before the test returns.
    h.openResult = [&opened](const QString& p, TFError*) {
        opened << p;
        return true;
    };
    h.attachNotice = [](std::unique_ptr<TFDocUpgradeNotice>) {};
    const QString folder = path(QStringLiteral("Books"));
    QDir().mkpath(folder);
    const QString acme = legacyFile(43, 2, QStringLiteral("Books/Acme.tfmd"));
    const QByteArray before = fileBytes(acme);
    EXPECT_EQ(classifyDocument(acme), kLegacyRecordFile);
    // Queued in advance because openDocument() asks the question before it returns.
    alerts.answer(1); // the upgrade question
    TFError e;
    EXPECT_TRUE(TFLegacyDoc::openDocument(acme, &e)) << e.localizedDescription().toStdString();
    // The original gets the version's name added, "Acme (TF2005).tfmd", and the new store takes
    // over the plain "Acme". Nothing else may be left in the folder.
    EXPECT_EQ(runFiles(folder), QStringList({"Acme (TF2005).tfmd", "Acme.tf2012"}));
    EXPECT_EQ(fileBytes(QDir(folder).filePath(QStringLiteral("Acme (TF2005).tfmd"))), before);
    EXPECT_EQ(opened, QStringList{QDir(folder).filePath(QStringLiteral("Acme.tf2012"))});
    conversionHooks() = {};
    ConverterRegistry::shared().setRegistrations(saved);
}

} // namespace
