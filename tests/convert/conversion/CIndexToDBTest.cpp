// Converting an older record file into a new store: the versions taken, the names shown, the copy an old
// Mac file is upgraded on, the run with its cancels and failed saves, and the filling of store objects from
// the records' field maps.

#include "support/ConvertFixtures.h"
#include "support/LegacyCompanyBuilder.h"
#include "support/LegacyFileBuilder.h"
#include "support/SchemaFixture.h"

#include "app/base/LocalizedStrings.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/conversion/CoreDataModelMigrator.h"
#include "convert/conversion/DocConversion.h"
#include "convert/conversion/FileClassification.h"
#include "convert/conversion/LegacyUsers.h"
#include "core/ResourceForkFixture.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/FileGlue.h"
#include "core/base/UserDefaults.h"
#include "dict/PrefRecords.h"
#include "dict/TagBuf.h"
#include "dict/gen/BlobsLayouts.h"
#include "dict/gen/OldfilesLayouts.h"
#include "dict/gen/OthereditionLayouts.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/InactiveSettings.h"
#include "payroll/w2/W2Adjust.h"
#include "platform/PropertyList.h"
#include "prefs/PrefGroups.h"
#include "prefs/PrefUserDefaults.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "records/SettingsRecords.h"
#include "reports/engine/ReportDef.h"
#include "store/Context.h"
#include "store/StoreValues.h"
#include "users/PasswordVerifier.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using namespace convert;
using legacytest::fileBytes;
using legacytest::LegacyFileBuilder;

// A converter that cancels in its last step or fails its save on demand.
class TestConverter : public CIndexToDB {
public:
    using CIndexToDB::CIndexToDB;
    // The flag is taken while the run still has the file open, because the test can look at it
    // only after run() has returned. cfile() is tested first in the chain, so a null handle
    // records false and is not dereferenced. The cancel comes after the flag is recorded.
    void convertNextRec() override {
        // The file's handle orders amount, time and document keys as the program does.
        hadKeyOrders = cfile() && cfile()->balCompare && cfile()->timeCompare && cfile()->docCompare;
        if (cancelInMemos)
            cancel();
    }
    // Starts false, so a run that never reaches convertNextRec fails the caller's check just as a
    // handle lacking one of the three orders does.
    bool hadKeyOrders = false;
    bool cancelInMemos = false;
    // Makes saveContext report failure without calling the base, so the failing save writes
    // nothing. The error argument is left untouched, so callers of this path can count on the
    // cancelled state and not on an error text from here.
    bool failSave = false;

protected:
    bool saveContext(store::Context& context, store::Error* error) override {
        return failSave ? false : CIndexToDB::saveContext(context, error);
    }
};

// Old files are written directly into the temporary folder and new stores into its "run"
// subfolder. With the two apart, listing the run folder shows exactly what a conversion left
// behind, with no source file mixed in.
class CIndexConversion : public ::testing::Test {
protected:
    // Whatever is process-wide is pointed at this test's own values before a converter is built.
    // The defaults file moves into the temporary folder, so a forceUpgradeAsLargeFile value set by
    // one test does not reach the next. ASSERT on the folder comes first because the paths that
    // follow depend on it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        InitDiskIO();
        // A fixed 8 GiB (8 << 30, or 8589934592 bytes) keeps the large-file decision the same on
        // whatever machine runs the tests. Tests about that decision put their own figure in this
        // hook.
        CoreDataBootstrapper::physicalMemory() = [] { return int64_t(8) << 30; };
        QDir().mkpath(runFolder());
    }
    // Puts back the process-wide state that SetUp and the tests changed. TearDown runs before the
    // fixture's members are destroyed, so the defaults have let go of their file in the temporary
    // folder by the time QTemporaryDir deletes it.
    void TearDown() override {
        PDataFile().Clear();
        CoreDataBootstrapper::physicalMemory() = nullptr;
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString runFolder() const { return dir.filePath(QStringLiteral("run")); }
    QString destination() const { return QDir(runFolder()).filePath(QStringLiteral("out.tf2012")); }

    // One packed record of the layout, scrambled as the other edition does when the file is of it.
    template <class Record>
    void put(std::unique_ptr<DataListInfo> layout, Record& record, int32_t key, uint32_t recNum, bool win) {
        // Takes over the layout. The record and the callback are passed on by address, so they
        // have to live until Write returns; declaring scramble before r also means r is destroyed
        // first.
        LegacyDataList list(std::move(layout));
        CEDCallback scramble;
        CompressedRecordBuffer out(list, &record, PDataFile());
        DBRecord r(PDataFile(), 1, key, recNum);
        // Records for the Mac layouts are written as they are, those of the other edition go
        // through the callback on their way to the file. A wrong `win` would therefore give a file
        // whose records the converter reads as noise, and the failure would show up far from here.
        if (win)
            r.InstallCallbacks(&scramble);
        EXPECT_TRUE(r.Write(out));
    }

    // The counterpart of put for transaction lines of the other edition. It differs in three ways:
    // the caller picks the index, the key is a string, and CTxnCallback is installed without a
    // choice. Mac lines are unscrambled, so the Mac tests write theirs with a small lambda of
    // their own.
    template <class Record>
    void putLine(std::unique_ptr<DataListInfo> layout, Record& record, int16_t index, uint32_t recNum) {
        LegacyDataList list(std::move(layout));
        CTxnCallback scramble;
        CompressedRecordBuffer out(list, &record, PDataFile());
        DBRecord r(PDataFile(), index, "", recNum);
        r.InstallCallbacks(&scramble);
        EXPECT_TRUE(r.Write(out));
    }

    // A file of the version with memos 1 "Thank you" and 2 "Net 30", and whatever `more` puts.
    QString legacyFile(int version, int order, const QString& name = QStringLiteral("Acme"),
                       const std::function<void()>& more = {}) {
        // Writes the whole file in one go: begin, the preference records, the two memos, what
        // `more` adds, then end. The order argument is the byte order handed to the builder, and
        // the tests use 1 for little-endian and 2 for big-endian files. Failures are EXPECTs, so
        // the path is returned even when a write failed and the test goes on to fail at its own
        // checks.
        const QString p = path(name);
        LegacyFileBuilder b(p, version, order);
        // From here until the reset below, b() is usable, so a `more` callback can put raw records
        // through the same builder that is writing the file.
        builder = &b;
        if (version > 43)
            b.setWriter(15, 7, 101);
        EXPECT_TRUE(b.begin());
        // A test that puts its own preference records clears `prefs` first, so that the default
        // ones are not written alongside them.
        if (prefs) {
            EXPECT_TRUE(legacytest::putDefaultPrefs(version, order));
        }
        // The record number doubles as the delete count, so a reader can tell from memo 2 that
        // both its name and a number survived: "Net 30" must come back with a delete count of 2.
        for (const auto& [recNum, text] : {std::pair{1u, "Thank you"}, std::pair{2u, "Net 30"}}) {
            // The layout has to follow the version as well: files above 43 carry the 41 layout
            // with fixed character arrays and scrambling, the others the 40 layout with a QString
            // name and none.
            if (version > 43) {
                OtherMemoDataDict41 m;
                std::strncpy(m.name, text, sizeof m.name - 1);
                m.delCount = int16_t(recNum);
                put(MemoDataListInfo41(), m, 8, recNum, true);
            } else {
                OldMemo m;
                m.name = QString::fromLatin1(text);
                m.delCount = int16_t(recNum);
                put(MemoDataListInfo40(), m, 8, recNum, false);
            }
        }
        // Calling an empty std::function throws std::bad_function_call, and the default argument
        // is an empty one.
        if (more)
            more();
        EXPECT_TRUE(b.end());
        // The builder is a local of this function, so the member would dangle after the return.
        // b() is thus valid only inside a `more` callback.
        builder = nullptr;
        return p;
    }

    // Runs a converter into the run folder's placeholder, as the driver does.
    void runInto(TestConverter& c) {
        // The converter is given a path where an empty file already stands. That makes the tests
        // of cancelled runs stricter: an empty run folder afterwards means that the placeholder
        // was removed too, not merely that no store was written.
        legacytest::writeBytes(destination(), QByteArray());
        c.run();
    }

    // Hidden files are listed as well, so a leftover with a leading dot is noticed. QDir returns
    // the names sorted, which lets the callers compare against a list written in name order.
    static QStringList runFiles(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The builder of the file legacyFile is writing, for what `more` puts.
    LegacyFileBuilder& b() { return *builder; }
    // Borrowed, not owned; null except while legacyFile is between begin and end.
    LegacyFileBuilder* builder = nullptr;
    // Whether legacyFile gives the file the preference records every company file has.
    bool prefs = true;
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Holds the address of `alerts`, so it is declared after it: members are destroyed in reverse
    // order and the presenter goes out of use before the object behind it is gone.
    ScopedAlertPresenter scoped{&alerts};
};

// Opens with the current model, so a destination that lags behind this schema fails here. The
// check is an EXPECT in a function that returns a value; on failure the pointer is null and the
// callers stop with their own ASSERT.
std::shared_ptr<store::Store> openStore(const QString& p) {
    store::Error error;
    auto s = store::Store::open(p, store::CoreDataSimpleDocument::currentModel(), {}, &error);
    EXPECT_TRUE(s) << error.description().toStdString();
    return s;
}

// Without a `where` no predicate is set and the whole entity comes back, which is how the tests
// count records. With one, the text goes to the predicate parser as it is, so callers quote string
// values themselves.
std::vector<store::ObjectPtr> fetch(store::Context& c, const char* entity, const QString& where = {}) {
    store::FetchRequest r(QString::fromLatin1(entity));
    if (!where.isEmpty())
        r.predicate = store::Predicate::format(where, {});
    return c.fetch(r);
}

// Gives the value only when exactly one record has the key. For none the result is "<0>" and for
// two "<2>", so a missing or doubled setting appears as a readable mismatch in the test's output
// and not as a crash on an empty vector.
QString setting(store::Context& c, const char* key) {
    const auto found = fetch(c, "companySettings", QStringLiteral("key == '%1'").arg(QLatin1String(key)));
    return found.size() == 1 ? found[0]->value(u"value").toString()
                             : QStringLiteral("<%1>").arg(found.size());
}

TEST_F(CIndexConversion, VersionsAreTakenOrRefusedWithTheirWarnings) {
    // The rows sit on both sides of each limit: 33 and 34, 43 and 44, 409 and 410, 513 and 514,
    // and the neighbours of 32001. A warning of 0 stands for a version that is accepted without an
    // alert. Versions below the range, including 0, get a different text from those in the gaps or
    // above it.
    const struct {
        int version;
        bool ok;
        int warning;
    } cases[] = {{33, false, 190},  {34, true, 0},       {43, true, 0},       {44, false, 191},
                 {409, false, 191}, {410, true, 0},      {513, true, 0},      {32001, true, 0},
                 {514, false, 191}, {32000, false, 191}, {32002, false, 191}, {0, false, 190}};
    for (const auto& c : cases) {
        // The presenter keeps what it has shown, so the list is emptied before each version;
        // otherwise the count below would include the alerts of earlier rows.
        alerts.shown.clear();
        EXPECT_EQ(CIndexToDB::UpdatePossible(c.version), c.ok) << c.version;
        ASSERT_EQ(alerts.shown.size(), c.warning ? 1 : 0) << c.version;
        if (c.warning) {
            // Needed before the next check: QString::contains is true for an empty text, so a
            // string missing from the resources would otherwise pass unnoticed.
            EXPECT_FALSE(GetIndNSString(2000, uint16_t(c.warning)).isEmpty());
            // The two parts of the alert are joined because the check is about the wording being
            // shown, not about which part carries it.
            EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                            .contains(GetIndNSString(2000, uint16_t(c.warning))))
                << c.version;
        }
    }
    EXPECT_TRUE(CIndexToDB::isWindowsFile(32001));
    EXPECT_FALSE(CIndexToDB::isWindowsFile(43));
}

TEST_F(CIndexConversion, NamesComeFromTheVersionOrTheOldFilesType) {
    // For 43 and 469 the version alone settles the names. The older versions 39 and 41 are told
    // apart by the file's type code: version 39 appears three times and gives "TF4", "TF5" or
    // "TFold" depending on the code, the last when there is none.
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
        GlueFSSpec(p).SetFileHFSType(c.type);
        // GTEST_SKIP returns from the test function, so on such a file system the rows after the
        // first typed one are not run either. The first two rows have type 0 and are checked
        // before that can happen.
        if (c.type != 0 && GlueFSSpec(p).GetFileHFSType() != c.type)
            GTEST_SKIP() << "this file system keeps no type codes";
        TestConverter conv(p, destination());
        EXPECT_EQ(conv.cfileVersion(), c.version);
        EXPECT_EQ(conv.colloquialVersionName(),
                  AppServices::localizedString(QString::fromLatin1(c.versionName)));
        EXPECT_EQ(conv.colloquialFileName(), AppServices::localizedString(QString::fromLatin1(c.fileName)));
        EXPECT_EQ(conv.isWinFile(), c.version > 43);
        // True just for the versions below 43, so 43 itself is neither a Windows file nor one of
        // the older Mac kind. The "TFold" row shows that it goes by version and not by the type
        // code.
        EXPECT_EQ(conv.isTFMac456(), c.version < 43);
        EXPECT_EQ(conv.totalActivities(), 47u);
    }
}

TEST_F(CIndexConversion, FilesOfEveryEditionBecomeStoresWithTheirRecords) {
    // Version and byte order vary independently: 43 and 469 each appear in both orders, so the
    // tests would notice code that inferred the order from the version. Version 39 goes the way of
    // the upgraded copy, and 32001 is the version that stands alone above the numbered ranges.
    const struct {
        int version;
        int order;
    } cases[] = {{43, 2}, {43, 1}, {39, 2}, {469, 1}, {469, 2}, {32001, 1}};
    for (const auto& c : cases) {
        const QString p = legacyFile(c.version, c.order);
        // Taken before the run and compared after it, because the source must come through
        // untouched even when the conversion has to upgrade the records first.
        const QByteArray before = fileBytes(p);
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled())
            << c.version << " " << conv.getErrorOut().localizedFailureReason().toStdString();
        EXPECT_EQ(fileBytes(p), before) << c.version;
        EXPECT_TRUE(conv.hadKeyOrders) << c.version;
        // The upgraded copy of an old file is gone with the run.
        EXPECT_EQ(runFiles(runFolder()), QStringList{"out.tf2012"}) << c.version;
        EXPECT_EQ(classifyDocument(destination()), kCurrentStore);
        {
            // The block ends the life of the context and the store before the file is removed
            // below. The next round writes to the same path, and a store still open on it would
            // get in the way.
            auto s = openStore(destination());
            ASSERT_TRUE(s);
            store::Context ctx(s);
            EXPECT_EQ(setting(ctx, "cConvertedFromCIndex"), QString::number(c.version));
            EXPECT_EQ(setting(ctx, "cWasRoundTripped"), "NO");
            // Looked up by record number, not by position, since the order of an unsorted fetch is
            // not something to rely on.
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
    // 4096 bytes of the letter x hold no version that can be read, which counts as version 0. The
    // run still has to end in an orderly way: cancelled, with a reason naming the version and a
    // general description in front of it.
    legacytest::writeBytes(p, QByteArray(4096, 'x'));
    TestConverter conv(p, destination());
    runInto(conv);
    EXPECT_TRUE(conv.isCancelled());
    EXPECT_EQ(conv.getErrorOut().localizedFailureReason(), "Error cfileVersion = 0");
    EXPECT_EQ(conv.getErrorOut().localizedDescription(), "Error converting the file.");
}

TEST_F(CIndexConversion, ACancelOrAFailedSaveLeavesNoDestinationAndTheSourceAsItWas) {
    // The three versions are an old Mac file that is upgraded on a copy, a Mac 2005 file and one
    // of the other edition. Each goes through both ways of failing, so the clean-up is tried from
    // the middle of the run as well as from the save.
    for (const int version : {39, 43, 469}) {
        for (const bool failSave : {false, true}) {
            const QString p = legacyFile(version, 2);
            const QByteArray before = fileBytes(p);
            TestConverter conv(p, destination());
            // Exactly one of the two faults is on in a round; with both set, the cancel would hide
            // whether the failed save is handled.
            conv.cancelInMemos = !failSave;
            conv.failSave = failSave;
            runInto(conv);
            EXPECT_TRUE(conv.isCancelled()) << version << failSave;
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
        // Resizing sets the length without writing 150,000,000 bytes. That is enough here, since
        // the test asks only for largeFile() and does not run the conversion.
        ASSERT_TRUE(f.resize(150000000));
    }
    // Builds a new converter for each question, after both inputs are in place. The memory figure
    // is captured by value because the hook stays installed after this lambda has returned, when a
    // reference to the parameter would be dangling.
    const auto large = [&](int64_t memory, const QString& forced) {
        CoreDataBootstrapper::physicalMemory() = [memory] { return memory; };
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"), forced);
        return TestConverter(p, destination()).largeFile();
    };
    // With the same file, 1 GiB of memory makes it large and 4 GiB does not. The default then
    // overrules both answers: "2" makes it small in spite of 1 GiB, "1" makes it large in spite of
    // 4 GiB.
    EXPECT_TRUE(large(int64_t(1) << 30, QString()));
    EXPECT_FALSE(large(int64_t(4) << 30, QString()));
    EXPECT_FALSE(large(int64_t(1) << 30, QStringLiteral("2")));
    EXPECT_TRUE(large(int64_t(4) << 30, QStringLiteral("1")));
}

TEST_F(CIndexConversion, ALargeFileConvertsWithoutOneTransaction) {
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                   QStringLiteral("1"));
    const QString p = legacyFile(43, 2);
    TestConverter conv(p, destination());
    // Checked before the run so that the test cannot pass by taking the ordinary way. The results
    // expected afterwards are the same as for a small file.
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
    // Three kinds of change are covered: plain renames, an underscore that becomes a dot, and a
    // digit that becomes an index in brackets. "addr_1" shows that the underscore stays when the
    // index follows it, and "a12b3c" that 12 is left alone while the single 3 is bracketed. A name
    // with nothing to change comes back as it was.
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
    // run() is not called in this test, so the new document has to be made by hand before objects
    // can be created in it. It needs the placeholder written just above, as a full run does.
    ASSERT_TRUE(conv.createDestinationFile());
    // A field map as the unpacking gives it, with texts where numbers belong.
    const QVariantMap map{{"name", "Checking"}, {"type", "12"},    {"endingBal", "12.50"},
                          {"color.blue", 7},    {"deleted", true}, {"parent", 9}};
    // The third argument overrides the field map and the last is the record number. The map has no
    // recNum field, so the 5 seen below can only come from that last argument.
    store::ObjectPtr account = conv.dictionaryToEntity("accounts", map, {{"name", "Savings"}}, 5);
    EXPECT_EQ(account->value(u"name").toString(), "Savings"); // the override wins
    EXPECT_EQ(account->value(u"type").toInt(), 12);
    EXPECT_EQ(account->value(u"endingBal").value<store::Decimal>(), store::Decimal::fromString(u"12.50"));
    EXPECT_EQ(account->value(u"color_blue").toInt(), 7);
    EXPECT_TRUE(account->value(u"tfdeleted").toBool());
    EXPECT_EQ(account->value(u"recNum").toInt(), 5); // no field: the record's number
    // No field in the map matches this date attribute, so it takes the distant-past value and is
    // not left unset.
    EXPECT_TRUE(store::dates::isDistantPast(account->value(u"firstOpenDate").toDateTime()));
    TFEntityInfo& info = conv.entityInfo("accounts");
    ASSERT_EQ(info.recNumMap().count(5), 1u);
    ASSERT_GE(info.relationshipRecNums().size(), 2u);
    // relationshipRecNums is one flat list. A row starts with the record's own number, followed by
    // one number for each name in tf2009relationshipNames, in that order. This is why the parent's
    // number is found at the position of "parent" plus one: the 9 from the map sits there, waiting
    // to be turned into a relationship.
    EXPECT_EQ(info.relationshipRecNums()[0], 5u);
    const qsizetype parent = info.tf2009relationshipNames().indexOf("parent");
    ASSERT_GE(parent, 0);
    EXPECT_EQ(info.relationshipRecNums()[size_t(parent) + 1], 9u);

    // Record number 0 stays out of the wiring.
    const size_t rows = info.relationshipRecNums().size();
    // An object is still made for number 0, but it enters neither the map by record number nor the
    // flat list. Number 0 means "none" in a reference, so listing it would let references to
    // nothing find a target.
    store::ObjectPtr unnumbered = conv.dictionaryToEntity("accounts", {{"name", "Loose"}}, {}, 0);
    EXPECT_EQ(unnumbered->value(u"recNum").toInt(), 0);
    EXPECT_EQ(info.recNumMap().size(), 1u);
    EXPECT_EQ(info.relationshipRecNums().size(), rows);

    // One record per setting.
    conv.writeCompanySetting("cSomething", "1");
    // Writing a key again replaces its value. A second record would make setting() answer "<2>"
    // for that key.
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
        // Fails with a code other than the usual ones. Next claims a record was read, so a walk
        // that went on after the failure would be caught by its return value.
        IOReturnType First(DBBuf&) override { return 7; }
        IOReturnType Next(DBBuf&) override { return kIORead; }
    };
    CFILE file;
    Failing source(file);
    LegacyDataList list(MemoDataListInfo40());
    CompressedRecordBuffer buffer(list, nullptr, file);
    CIndexDatabase walk(source, buffer, conv);
    // The first step hands back the error itself, and the converter is cancelled with the code in
    // its reason.
    EXPECT_EQ(walk.Step(), 7);
    EXPECT_TRUE(conv.isCancelled());
    EXPECT_EQ(conv.getErrorOut().localizedFailureReason(), "Error while reading cindex file 7");
    // From now on the walk answers 0, although Next would offer another record.
    EXPECT_EQ(walk.Step(), 0);
    CIndexDatabase next(source, buffer, conv);
    // A fresh walk would call First and meet error 7 again. It returns 0 because the converter is
    // already cancelled, which is how a fault is reported once and not again by each list that
    // follows.
    EXPECT_EQ(next.Step(), 0);
}

TEST_F(CIndexConversion, TheDriverConvertsAMac2005FileAndMovesItAside) {
    // The registry is shared by the whole process. What was registered is put back at the end, and
    // since the checks in between are EXPECTs, a failure does not skip that.
    const auto saved = ConverterRegistry::shared().registrations();
    RegisterCIndexToDB();
    InstallLegacyFileClassification();
    ConversionHooks& h = conversionHooks();
    QStringList opened;
    h.closeOpenCompany = [] { return true; };
    // Stands in for opening the result in a window: it notes the path and reports success, so the
    // test can see that the new store, and not the old file, is what gets opened.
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
    // The answer is queued before openDocument is called, because the question is asked inside
    // that call.
    alerts.answer(1); // the upgrade question
    TFError e;
    EXPECT_TRUE(TFLegacyDoc::openDocument(acme, &e)) << e.localizedDescription().toStdString();
    // Two files remain: the old one, renamed to carry its version, and the new store under the
    // plain name. The bytes of the renamed file are compared next, so a copy that was altered on
    // the way would show.
    EXPECT_EQ(runFiles(folder), QStringList({"Acme (TF2005).tfmd", "Acme.tf2012"}));
    EXPECT_EQ(fileBytes(QDir(folder).filePath(QStringLiteral("Acme (TF2005).tfmd"))), before);
    EXPECT_EQ(opened, QStringList{QDir(folder).filePath(QStringLiteral("Acme.tf2012"))});
    // Two of the hooks outlive nothing of this test except by accident of order: openResult holds
    // a reference to the local `opened`, so the hooks are emptied before the function ends.
    conversionHooks() = {};
    ConverterRegistry::shared().setRegistrations(saved);
}

// ---- The lists

TEST_F(CIndexConversion, MacListsArriveWithTheirOrderAndNotes) {
    const QString p = legacyFile(43, 2, QStringLiteral("mac"), [this] {
        OldAccnt checking;
        checking.name = QStringLiteral("Checking");
        checking.type = 1;
        put(AccntDataListInfo40(), checking, 2, 1, false);
        // An account without a name is an empty slot of the old file. It still becomes a record,
        // marked as deleted, so that its number stays taken.
        OldAccnt unnamed;
        put(AccntDataListInfo40(), unnamed, 2, 2, false);
        OldItem widget;
        // Type 3 becomes 5 in the store by the Mac table, the same pair that
        // EachEditionsTableAndItsEnd lists.
        widget.type = 3;
        widget.name = QStringLiteral("Widget");
        // The middle line is left empty on purpose. The description must come out as "a\r\rc": the
        // gap between the lines is kept, and nothing is added for what follows the last one.
        widget.wasDesc[0] = QStringLiteral("a");
        widget.wasDesc[2] = QStringLiteral("c");
        put(ItemDataListInfo40(), widget, 3, 7, false);
        OldTerm net;
        net.name = QStringLiteral("Net 30");
        net.dueDays = 30;
        put(TermDataListInfo40(), net, 5, 4, false);
        // The chart's order: accounts 2 then 1, big-endian like the file.
        const uint8_t order[] = {0, 2, 0, 1};
        const int16_t zero = 0;
        ASSERT_EQ(csave(PDataFile(), 6, &zero, 11, order, sizeof order), kCiFound);
        const char note[] = "Calls on Mondays";
        ASSERT_EQ(csave(PDataFile(), 10, &zero, 1, note, sizeof note), kCiFound);
        // One byte, the terminating zero, is an empty note. It must not turn into a notePads
        // record, which is why a single note is expected below.
        ASSERT_EQ(csave(PDataFile(), 10, &zero, 2, "", 1), kCiFound);
        // Big-endian field numbers 1, 2 and 3 in a record of 14 bytes. They are expected as 01 00
        // 02 00 03 00 in the store, that is, swapped pair by pair.
        const uint8_t fields[14] = {0, 1, 0, 2, 0, 3};
        const int16_t customFields = 26;
        ASSERT_EQ(csave(PDataFile(), 1, &customFields, 3, fields, sizeof fields), kCiFound);
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto checking = fetch(ctx, "accounts", QStringLiteral("recNum == 1"));
    ASSERT_EQ(checking.size(), 1u);
    EXPECT_EQ(checking[0]->value(u"name").toString(), "Checking");
    EXPECT_FALSE(checking[0]->value(u"tfdeleted").toBool());
    const auto unnamed = fetch(ctx, "accounts", QStringLiteral("recNum == 2"));
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_TRUE(unnamed[0]->value(u"tfdeleted").toBool());
    const auto widget = fetch(ctx, "items", QStringLiteral("recNum == 7"));
    ASSERT_EQ(widget.size(), 1u);
    EXPECT_EQ(widget[0]->value(u"type").toInt(), 5);
    EXPECT_EQ(widget[0]->value(u"desc").toString(), QString::fromLatin1("a\r\rc"));
    // The test put no such item; the conversion adds it to the Mac file's items itself.
    const auto builtIn = fetch(ctx, "items", QStringLiteral("recNum == 32001"));
    ASSERT_EQ(builtIn.size(), 1u);
    EXPECT_EQ(builtIn[0]->value(u"type").toInt(), 12);
    const auto terms = fetch(ctx, "paymentTerms");
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0]->value(u"dueDays").toInt(), 30);
    const auto order = fetch(ctx, "blobs", QStringLiteral("recNum == 11"));
    ASSERT_EQ(order.size(), 1u);
    const store::Blob blob = order[0]->value(u"blobData").value<store::Blob>();
    // The two numbers keep their sequence, 2 then 1, and each is now stored low byte first.
    EXPECT_EQ(blob.data(), QByteArray("\x02\x00\x01\x00", 4));
    // No other list had an order (blobs below 10 hold the preferences, 34 the tax codes' order).
    EXPECT_EQ(fetch(ctx, "blobs", QStringLiteral("recNum >= 10 && recNum != 34")).size(), 1u);
    const auto notes = fetch(ctx, "notePads");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->value(u"note").toString(), "Calls on Mondays");
    const auto custom = fetch(ctx, "customEdListFields", QStringLiteral("recNum == 3"));
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0]->value(u"blobData").value<store::Blob>().data().left(6),
              QByteArray("\x01\x00\x02\x00\x03\x00", 6));
}

TEST_F(CIndexConversion, OtherPlatformListsTakeTheirEditionsRules) {
    const QString p = legacyFile(469, 1, QStringLiteral("win"), [this] {
        OtherAccntType bank;
        std::strcpy(bank.name, "Bank");
        put(AccntDataListInfo(), bank, 2, 1, true);
        // Two items: number 1 with type 2 at the top level, and number 2 with type 4 whose parent
        // is number 1. The types turn into 3 and 0, and the nesting gives sub-levels 0 and 1.
        for (const auto& [recNum, type, parent] : {std::tuple{1u, 2, 0}, std::tuple{2u, 4, 1}}) {
            OtherItemType item;
            item.type = int16_t(type);
            std::strcpy(item.name, "Part");
            // The other edition's line break is the pair \n\r. It has to collapse to one \n, or
            // the description would show an empty line between the two words.
            std::strcpy(item.desc, "one\n\rtwo");
            item.parent = int16_t(parent);
            put(ItemDataListInfo(), item, 3, recNum, true);
        }
        OtherTermType75 term;
        std::strcpy(term.name, "15th");
        // With this bit set, the terms go by the day of the month. The store has no separate
        // fields for that in this check: the 15 arrives in dueDays and the 5 in discDays, and
        // termsType says how to read them.
        term.termsType = 1; // one bit in the record
        term.dayOfMonthDue = 15;
        term.discDayOfMonth = 5;
        put(TermDataListInfo75(), term, 5, 3, true);
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto bank = fetch(ctx, "accounts");
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_EQ(bank[0]->value(u"name").toString(), "Bank");
    EXPECT_EQ(DateType(bank[0]->value(u"firstOpenDate").toDateTime()), HighDate());
    EXPECT_FALSE(bank[0]->value(u"isOneLine").toBool());
    const auto first = fetch(ctx, "items", QStringLiteral("recNum == 1"));
    const auto second = fetch(ctx, "items", QStringLiteral("recNum == 2"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->value(u"type").toInt(), 3);
    EXPECT_EQ(second[0]->value(u"type").toInt(), 0);
    EXPECT_EQ(first[0]->value(u"subLevel").toInt(), 0);
    EXPECT_EQ(second[0]->value(u"subLevel").toInt(), 1);
    EXPECT_EQ(first[0]->value(u"desc").toString(), "one\ntwo");
    const auto term = fetch(ctx, "paymentTerms");
    ASSERT_EQ(term.size(), 1u);
    EXPECT_EQ(term[0]->value(u"termsType").toInt(), 1);
    EXPECT_EQ(term[0]->value(u"dueDays").toInt(), 15);
    EXPECT_EQ(term[0]->value(u"discDays").toInt(), 5);
}

// The records keep an item's type in four bits, so every stored type has its translation; the guard is
// for a table that does not reach.
TEST(CIndexItemTypes, EachEditionsTableAndItsEnd) {
    // Each row is the old type, whether the file is of the other edition, and the stored type. The
    // tables differ in length: 17 is the last Mac type tried that has a translation and 19 the
    // last of the other edition, with 18 and 20 just past the end. A negative type has none
    // either.
    const std::tuple<int, bool, std::optional<int>> cases[] = {{2, true, 3},
                                                               {4, true, 0},
                                                               {3, false, 5},
                                                               {17, false, 0},
                                                               {18, false, std::nullopt},
                                                               {19, true, 0},
                                                               {20, true, std::nullopt},
                                                               {-1, true, std::nullopt},
                                                               {15, true, 15}};
    for (const auto& [legacy, win, store] : cases)
        EXPECT_EQ(CIndexToDB::storeItemType(legacy, win), store) << legacy << win;
}

// A key's walk ends at the next key even when that key's records are longer than its own kind's.
TEST_F(CIndexConversion, AKeysWalkEndsBeforeALongerRecordOfTheNextKey) {
    // Written with the builder directly and not through legacyFile, so that the file holds just
    // these two records and nothing stands between the accounts and the long item. This `b` hides
    // the fixture's method of the same name.
    const QString p = path("walk");
    LegacyFileBuilder b(p, 43, 2);
    ASSERT_TRUE(b.begin());
    OldAccnt checking;
    checking.name = QStringLiteral("Checking");
    put(AccntDataListInfo40(), checking, 1, 1, false);
    OldItem widget;
    widget.type = 3;
    // 200 characters make the item record longer than an account record. The buffer used for the
    // walk was made for accounts, so the step past the last account meets a record that does not
    // fit it.
    widget.name = QString(200, QLatin1Char('w'));
    put(ItemDataListInfo40(), widget, 3, 7, false);
    ASSERT_TRUE(b.end());
    std::vector<uint8_t> buf(kLegacyMaxRecord);
    ASSERT_TRUE(CIOpenDataFile(p, buf.data(), int(buf.size()), 43));
    LegacyDataList accounts(AccntDataListInfo40());
    CompressedRecordBuffer in(accounts, nullptr, PDataFile());
    DBKey walk(PDataFile(), 1, 1);
    // The walk reads the one account, and the next step must say that there is nothing more. An
    // error about the long record, which lies outside the key, would end a conversion that has
    // nothing wrong with it.
    EXPECT_EQ(walk.First(in), kIORead);
    EXPECT_EQ(in.fieldMap().value("name").toString(), "Checking");
    EXPECT_EQ(walk.Next(in), kIONone);
    // A key without records, just before the long one.
    DBKey empty(PDataFile(), 1, 2);
    EXPECT_EQ(empty.First(in), kIONone);
    CICloseDataFile();
}

TEST_F(CIndexConversion, NamesArriveWithTheirParsedAddresses) {
    const QString mac = legacyFile(43, 2, QStringLiteral("macnames"), [this] {
        OldName acme;
        acme.name = QStringLiteral("Acme Supply");
        // The first address line repeats the name. It must not be taken for a street: the second
        // line, "12 Main Street", is the one expected in addr1 and in street10, and the third line
        // is split into city and postal code.
        acme.addr[0] = QStringLiteral("Acme Supply");
        acme.addr[1] = QStringLiteral("12 Main Street");
        acme.addr[2] = QStringLiteral("Springfield, IL 62701");
        acme.contact2 = QStringLiteral("sales@acme.example");
        put(NameDataListInfo40(), acme, 1, 5, false);
    });
    {
        // The block closes this conversion's store before the destination is removed and used
        // again for the file of the other edition.
        TestConverter conv(mac, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        auto s = openStore(destination());
        ASSERT_TRUE(s);
        store::Context ctx(s);
        const auto names = fetch(ctx, "names", QStringLiteral("recNum == 5"));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0]->value(u"addr1").toString(), "12 Main Street");
        EXPECT_EQ(names[0]->value(u"street10").toString(), "12 Main Street");
        EXPECT_EQ(names[0]->value(u"city0").toString(), "Springfield");
        EXPECT_EQ(names[0]->value(u"postalCode0").toString(), "62701");
        // Mac files kept no e-mail addresses of their own.
        EXPECT_EQ(names[0]->value(u"email").toString(), "");
        EXPECT_TRUE(fetch(ctx, "employees").empty());
    }
    QFile::remove(destination());

    const QString win = legacyFile(469, 1, QStringLiteral("winnames"), [this] {
        OtherNameType customer;
        customer.type = 0;
        std::strcpy(customer.name, "Taxed Co");
        customer.custType = 3;
        // Refers to the tax code record put below as number 4. That code is marked taxable, so the
        // customer's own taxable flag must come out true: it is looked up through the reference.
        customer.salesTaxCode = 4;
        put(NameDataListInfo(), customer, 1, 6, true);
        OtherNameType employee;
        // An employee of the other edition yields two records with the same number, one among the
        // names and one among the employees. The customer yields only the name, so one employee in
        // total is expected.
        employee.type = 2;
        std::strcpy(employee.name, "Pat Worker");
        put(NameDataListInfo(), employee, 1, 7, true);
        OtherSalesTaxCodeType tax;
        tax.code = QStringLiteral("Tax");
        tax.isTaxable = 1;
        put(SalesTaxCodeDataListInfo(), tax, 42, 4, true);
    });
    TestConverter conv(win, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto customer = fetch(ctx, "names", QStringLiteral("recNum == 6"));
    ASSERT_EQ(customer.size(), 1u);
    EXPECT_EQ(customer[0]->value(u"nameType").toInt(), 3);
    EXPECT_TRUE(customer[0]->value(u"taxable").toBool());
    EXPECT_EQ(fetch(ctx, "names", QStringLiteral("recNum == 7")).size(), 1u);
    EXPECT_EQ(fetch(ctx, "employees", QStringLiteral("recNum == 7")).size(), 1u);
    EXPECT_EQ(fetch(ctx, "employees").size(), 1u);
}

TEST_F(CIndexConversion, UnpackedListsAndMileageRates) {
    const QString mac = legacyFile(43, 2, QStringLiteral("macpay"), [] {
        OldItemToPayItemDiskType40 mapping;
        mapping.serviceItemRecNum = 7;
        mapping.relatedPayItem = 3;
        // These records have no list layout here, so they are turned into big-endian bytes by
        // their data dictionary and saved directly under index 1 with their own key. No callback
        // is involved, as this is a Mac file.
        const std::vector<uint8_t> disk =
            ItemToPayItemDiskType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &mapping);
        const int16_t key = 19;
        ASSERT_EQ(csave(PDataFile(), 1, &key, 0, disk.data(), int(disk.size())), kCiFound);
        OldTFPEmpDiskType40 employee;
        employee.payPeriod = 2;
        const std::vector<uint8_t> e = TFPEmpDiskType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &employee);
        const int16_t employees = 17;
        ASSERT_EQ(csave(PDataFile(), 1, &employees, 4, e.data(), int(e.size())), kCiFound);
    });
    {
        TestConverter conv(mac, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        auto s = openStore(destination());
        ASSERT_TRUE(s);
        store::Context ctx(s);
        const auto mappings = fetch(ctx, "itemToPayItems");
        ASSERT_EQ(mappings.size(), 1u);
        EXPECT_EQ(mappings[0]->value(u"recNum").toInt(), 1); // mapping 0 of the file
        EXPECT_EQ(mappings[0]->value(u"serviceItemRecNum").toInt(), 7);
        EXPECT_EQ(mappings[0]->value(u"relatedPayItem").toInt(), 3);
        EXPECT_EQ(fetch(ctx, "employees", QStringLiteral("recNum == 4")).size(), 1u);
    }
    QFile::remove(destination());

    const QString win = legacyFile(469, 1, QStringLiteral("winrates"), [] {
        // Two skipped values, the count, then date and rate pairs, little-endian like the file.
        QByteArray bytes;
        // Appends the bytes of a value with the width of its type, which is why each call spells
        // the type out: a plain int would add four bytes where the record has two. The finished
        // record has 2 + 4 + 2 bytes in front and two pairs of 8, 24 in all.
        const auto add = [&bytes](const auto v) {
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        };
        add(int16_t(1));
        add(int32_t(2));
        add(int16_t(2));
        // The year is in the upper 16 bits, the month in the next 8 and the day in the lowest 8,
        // so this value is 15 January 2008, the date checked below.
        add(uint32_t((2008u << 16) | (1u << 8) | 15u));
        add(0.5f);
        add(uint32_t((2009u << 16) | (7u << 8) | 1u));
        add(0.625f);
        CEDCallback scramble;
        // csave writes the bytes as given, without the callbacks that DBRecord would run. The
        // scrambling is therefore done by hand, after the last value has been added.
        scramble.CallBeforeWrite(bytes.data(), uint32_t(bytes.size()));
        const int16_t key = 344;
        ASSERT_EQ(csave(PDataFile(), 1, &key, 1, bytes.constData(), int(bytes.size())), kCiFound);
    });
    TestConverter conv(win, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    // One record of the file becomes one store record per pair, numbered from 1 in the order of
    // the pairs.
    const auto first = fetch(ctx, "mileageRates", QStringLiteral("recNum == 1"));
    const auto second = fetch(ctx, "mileageRates", QStringLiteral("recNum == 2"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // 0.5 and 0.625 have exact binary forms, so the float in the file and the decimal text here
    // describe the same number and can be compared for equality.
    EXPECT_EQ(first[0]->value(u"rate").value<store::Decimal>(), store::Decimal::fromString(u"0.5"));
    EXPECT_EQ(DateType(first[0]->value(u"date").toDateTime()).ToNormalizedNSDate().date(),
              QDate(2008, 1, 15));
    EXPECT_EQ(second[0]->value(u"rate").value<store::Decimal>(), store::Decimal::fromString(u"0.625"));
    EXPECT_EQ(DateType(second[0]->value(u"date").toDateTime()).ToNormalizedNSDate().date(),
              QDate(2009, 7, 1));
}

TEST_F(CIndexConversion, InactiveEntriesAndHideOptionsOfMacFiles) {
    const QString p = legacyFile(43, 2, QStringLiteral("inactive"), [this] {
        for (const uint32_t recNum : {1u, 2u}) {
            OldAccnt account;
            account.name = QStringLiteral("Account %1").arg(recNum);
            put(AccntDataListInfo40(), account, 2, recNum, false);
        }
    });
    // Writes the file's companion, the same name with "._" in front, which is where the resource
    // fork lives when the file system keeps none. Truncating matters for the second call: its ten
    // bytes must replace the earlier fork entirely. The file is closed when the lambda returns,
    // before a converter looks at it.
    const auto companion = [&](const std::vector<uint8_t>& bytes) {
        QFile f(path(QStringLiteral("._inactive")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    };
    // Account 2 (delete count 0) is inactive; the accounts window (15100) hides inactive entries.
    companion(forkfixture::appleDouble(
        forkfixture::fork({{InactiveItemList::ListResType(1), 1, "", {0, 2, 0, 0}},
                           {InactiveItemList::kWindowsResType, 1, "", {0x3A, 0xFC}}})));
    {
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        auto s = openStore(destination());
        ASSERT_TRUE(s);
        store::Context ctx(s);
        EXPECT_FALSE(fetch(ctx, "accounts", QStringLiteral("recNum == 1"))[0]->value(u"hidden").toBool());
        EXPECT_TRUE(fetch(ctx, "accounts", QStringLiteral("recNum == 2"))[0]->value(u"hidden").toBool());
        // The fork's two bytes 0x3A 0xFC are 58 * 256 + 252 = 15100, the window whose setting must
        // be "1". Window 15120 is not listed there and still gets a setting, with "0".
        EXPECT_EQ(setting(ctx, "hideInactiveItemsSetting.15100"), "1");
        EXPECT_EQ(setting(ctx, "hideInactiveItemsSetting.15120"), "0");
    }
    QFile::remove(destination());
    // A fork that cannot be read stops the conversion.
    companion({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'r', 'k'});
    // The fork holds the inactive marks, so going on without it would show entries that had been
    // hidden. The run therefore ends cancelled, with a reason, and leaves nothing in the run
    // folder.
    TestConverter conv(p, destination());
    runInto(conv);
    EXPECT_TRUE(conv.isCancelled());
    EXPECT_FALSE(conv.getErrorOut().localizedFailureReason().isEmpty());
    EXPECT_TRUE(runFiles(runFolder()).isEmpty());
}

TEST_F(CIndexConversion, CustomFieldDictionariesTakeTheirDefinitionsNames) {
    const QString p = legacyFile(469, 1, QStringLiteral("dicts"), [this] {
        OtherCustomFieldsDictType398 dict;
        dict.hdr.dictVersion = 2;
        // The count comes from the file and is larger than the array behind it. Reading has to
        // stop at the layout's own limit, and the two real entries must still arrive.
        dict.hdr.numEntries = 300; // more than the layout holds
        dict.entry[0].recNum = 5;
        dict.entry[1].recNum = 6; // no such definition
        const std::vector<uint8_t> disk =
            CustomFieldsDictType398_DD()->MemToDiskBytes(kHostByteOrder, 1, &dict);
        // Record 0 under key 25 becomes record 1 in the store, as with the pay item mappings.
        const int16_t key = 25;
        ASSERT_EQ(csave(PDataFile(), 1, &key, 0, disk.data(), int(disk.size())), kCiFound);
        OtherAttributeDefType region;
        std::strcpy(region.name, "Region");
        put(AttributeDefDataListInfo(), region, 49, 5, true);
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto dicts = fetch(ctx, "customFieldsDicts");
    ASSERT_EQ(dicts.size(), 1u);
    EXPECT_EQ(dicts[0]->value(u"recNum").toInt(), 1);
    // Entry 0 names definition 5, whose name becomes the label. Entry 1 names definition 6, which
    // the file lacks, so its label stays empty and the dictionary is kept.
    EXPECT_EQ(dicts[0]->value(u"entry00_label").toString(), "Region");
    EXPECT_EQ(dicts[0]->value(u"entry01_label").toString(), "");
}

TEST(CIndexViews, OtherPlatformViewsInThisSystemsNumbering) {
    // Three outcomes appear: a view that has a counterpart (26 stays 26, 30 becomes 21), one that
    // falls back to 0 (27 to 29 and 31), and a number outside the table, which gives no view at
    // all.
    const std::pair<int, std::optional<int>> cases[] = {
        {0, 0},  {26, 26},           {27, 0},           {28, 0}, {29, 0}, {30, 21},
        {31, 0}, {32, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [legacy, view] : cases)
        EXPECT_EQ(CIndexToDB::storeView(legacy), view) << legacy;
}

TEST_F(CIndexConversion, OtherPlatformTransactionsLinesAndLinks) {
    const QString p = legacyFile(469, 1, QStringLiteral("txns"), [this] {
        OtherNameType customer;
        std::strcpy(customer.name, "Buyer");
        put(NameDataListInfo(), customer, 1, 3, true);
        OtherMasterType header;
        header.transNum = 1;
        // A paper mail state of 2 must not be read as a request for e-mail; toEmail is expected to
        // be false.
        header.paperMailState = 2;
        LegacyDataList masters(MasterDataListInfo());
        // Transaction headers are scrambled with CTxnCallback, while put installs CEDCallback, so
        // the header is written step by step here.
        CTxnCallback scramble;
        CompressedRecordBuffer out(masters, &header, PDataFile());
        DBRecord h(PDataFile(), 8, 0, 40);
        h.InstallCallbacks(&scramble);
        ASSERT_TRUE(h.Write(out));
        // The rows try one rule each. "AB-0042" has the number 42 in it and "12x" has 12. Eleven
        // nines on a line still to print count as no document at all, while ten nines are kept as
        // a real one. Cleared state 3 becomes 2 and 1 stays 1. Rows 4 to 6 are estimates of one
        // customer, the first of them inactive.
        const struct {
            uint32_t recNum;
            const char* document;
            bool toPrint;
            uint8_t cleared;
            bool estimate;
            bool inactive;
            uint32_t master;
        } lines[] = {
            {1, "AB-0042", false, 3, false, false, 40},   {2, "99999999999", true, 1, false, false, 40},
            {3, "9999999999", true, 0, false, false, 40}, {4, "12x", false, 0, true, true, 41},
            {5, "", false, 0, true, false, 42},           {6, "", false, 0, true, false, 43}};
        for (const auto& l : lines) {
            OtherTargType t;
            std::strcpy(t.document, l.document);
            t.toPrint = l.toPrint;
            t.cleared = l.cleared;
            t.isEstimate = l.estimate;
            t.isInactive = l.inactive;
            t.isSource = 1;
            // Only the estimates name the customer. With the sales lines left without a name, the
            // estimate number expected on the customer can come from nowhere else.
            t.name = l.estimate ? 3 : 0;
            t.master = l.master;
            putLine(TargDataListInfo(), t, 49, l.recNum);
        }
        // Two link types: 1 is renumbered to 0, and 19 is carried over as it is.
        for (const auto& [recNum, type] : {std::pair{7u, 1}, std::pair{8u, 19}}) {
            OtherLinkFType link;
            link.type = int16_t(type);
            link.mTwo = 41;
            const std::vector<uint8_t> disk = LinkFType_DD()->MemToDiskBytes(kHostByteOrder, 1, &link);
            // The first side of a link is not in its record but in the key it is filed under. The
            // 40 expected in mOne is this key.
            const int32_t first = 40;
            ASSERT_EQ(csave(PDataFile(), 7, &first, recNum, disk.data(), int(disk.size())), kCiFound);
        }
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto header = fetch(ctx, "masters", QStringLiteral("recNum == 40"));
    ASSERT_EQ(header.size(), 1u);
    EXPECT_FALSE(header[0]->value(u"toEmail").toBool());
    // Returns a null pointer when the line is not there, since an ASSERT cannot be used in a
    // lambda with a result. The ASSERT below tests the lines first and keeps the checks from
    // following a null pointer.
    const auto line = [&](int recNum) {
        const auto found = fetch(ctx, "targs", QStringLiteral("recNum == %1").arg(recNum));
        EXPECT_EQ(found.size(), 1u) << recNum;
        return found.empty() ? store::ObjectPtr() : found[0];
    };
    ASSERT_TRUE(line(1) && line(2) && line(3) && line(4));
    EXPECT_EQ(line(1)->value(u"documentNum").toInt(), 42);
    EXPECT_EQ(line(1)->value(u"cleared").toInt(), 2);
    EXPECT_EQ(line(2)->value(u"document").toString(), "");
    EXPECT_EQ(line(2)->value(u"documentNum").toInt(), 0);
    EXPECT_EQ(line(2)->value(u"cleared").toInt(), 1);
    EXPECT_EQ(line(3)->value(u"document").toString(), "9999999999");
    EXPECT_EQ(line(4)->value(u"documentNum").toInt(), 12);
    EXPECT_FALSE(line(4)->value(u"isActive").toBool());
    EXPECT_TRUE(line(1)->value(u"isActive").toBool());
    // The first active estimate names the customer's estimate; the inactive one never does.
    const auto buyer = fetch(ctx, "names", QStringLiteral("recNum == 3"));
    ASSERT_EQ(buyer.size(), 1u);
    // Header 41 belongs to the inactive estimate and is passed over, 42 is the first active one,
    // and 43 comes too late to replace it.
    EXPECT_EQ(buyer[0]->value(u"estimateRecNum").toInt(), 42);
    const auto links = fetch(ctx, "links", QStringLiteral("recNum == 7"));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->value(u"type").toInt(), 0);
    EXPECT_EQ(links[0]->value(u"mOne").toInt(), 40);
    const auto kept = fetch(ctx, "links", QStringLiteral("recNum == 8"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->value(u"type").toInt(), 19);
}

TEST_F(CIndexConversion, MacTransactionsAndMemorizedOnesKeepToTheirKinds) {
    const QString p = legacyFile(43, 2, QStringLiteral("mactxns"), [] {
        // Takes the finished DBRecord as a parameter, because headers use a numeric key and lines
        // a string key. No callback is installed: Mac records are not scrambled.
        const auto write = [](std::unique_ptr<DataListInfo> layout, auto& record, DBRecord&& at) {
            LegacyDataList list(std::move(layout));
            CompressedRecordBuffer out(list, &record, PDataFile());
            EXPECT_TRUE(at.Write(out));
        };
        OldMaster header;
        header.transNum = 1;
        write(MasterDataListInfo40(), header, DBRecord(PDataFile(), 8, 0, 40));
        // The Mac document holds eleven characters: eleven nines on a line to print mean no number.
        for (const auto& [recNum, toPrint] : {std::pair{1u, 1}, std::pair{2u, 0}}) {
            OldTarget line;
            line.toPrint = uint8_t(toPrint);
            line.document = QStringLiteral("99999999999");
            write(TargDataListInfo40(), line, DBRecord(PDataFile(), 49, "", recNum));
        }
        OldMaster memorized;
        // Memorized transactions share index 12 and are told apart by the second number of the
        // key: 0 for headers, 1 for lines.
        write(MasterDataListInfo40(), memorized, DBRecord(PDataFile(), 12, 0, 50));
        OldTarget memorizedLine;
        memorizedLine.document = QStringLiteral("7");
        write(TargDataListInfo40(), memorizedLine, DBRecord(PDataFile(), 12, 1, 51));
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    // One master only: the memorized header must go to its own entity and not be counted among the
    // real transactions.
    const auto header = fetch(ctx, "masters");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_TRUE(header[0]->value(u"isActive").toBool());
    const auto toPrint = fetch(ctx, "targs", QStringLiteral("recNum == 1"));
    const auto printed = fetch(ctx, "targs", QStringLiteral("recNum == 2"));
    ASSERT_EQ(toPrint.size(), 1u);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(toPrint[0]->value(u"document").toString(), "");
    EXPECT_EQ(printed[0]->value(u"document").toString(), "99999999999");
    EXPECT_TRUE(printed[0]->value(u"isActive").toBool());
    const auto memHeaders = fetch(ctx, "memTxnMasters");
    const auto memLines = fetch(ctx, "memTxnTargs");
    ASSERT_EQ(memHeaders.size(), 1u);
    ASSERT_EQ(memLines.size(), 1u);
    EXPECT_EQ(memHeaders[0]->value(u"recNum").toInt(), 50);
    EXPECT_EQ(memLines[0]->value(u"recNum").toInt(), 51);
    EXPECT_EQ(memLines[0]->value(u"documentNum").toInt(), 7);
}

TEST_F(CIndexConversion, TheAuditTrailKeepsItsLinesAndHeadersApart) {
    const QString p = legacyFile(43, 2, QStringLiteral("audit"), [] {
        OldAuditTarget line;
        LegacyDataList lines(AuditTargDataListInfo40());
        CompressedRecordBuffer outLine(lines, &line, PDataFile());
        // Both kinds are filed under index 14, and the key decides: under 0 stands a line, under
        // another number a header. The header's key is kept as a field of its own, which the last
        // check reads back as 5.
        EXPECT_TRUE(DBRecord(PDataFile(), 14, 0, 3).Write(outLine));
        OldAuditMaster header;
        LegacyDataList headers(AuditMasterDataListInfo40());
        CompressedRecordBuffer outHeader(headers, &header, PDataFile());
        EXPECT_TRUE(DBRecord(PDataFile(), 14, 5, 9).Write(outHeader));
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto lines = fetch(ctx, "auditTargets");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->value(u"recNum").toInt(), 3);
    const auto headers = fetch(ctx, "auditMasters");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->value(u"recNum").toInt(), 9);
    EXPECT_EQ(headers[0]->value(u"key").toInt(), 5);
}

TEST(CIndexVersionHistory, DatesOfTheKnownFormsInUtc) {
    // One day written in five ways. The second has a two-digit year, which must be read as 2004
    // and not as 1904. The time and offset checks keep the result at midnight UTC, so the day does
    // not shift with the time zone of the machine.
    const std::pair<const char*, QDate> cases[] = {{"3/15/2004", QDate(2004, 3, 15)},
                                                   {"3/15/04", QDate(2004, 3, 15)},
                                                   {"2004-03-15", QDate(2004, 3, 15)},
                                                   {"15 Mar 2004", QDate(2004, 3, 15)},
                                                   {"Mar 15, 2004", QDate(2004, 3, 15)}};
    for (const auto& [text, date] : cases) {
        const QDateTime parsed = CIndexToDB::versionHistoryDate(QString::fromLatin1(text));
        EXPECT_EQ(parsed.date(), date) << text;
        EXPECT_EQ(parsed.offsetFromUtc(), 0) << text;
        EXPECT_EQ(parsed.time(), QTime(0, 0)) << text;
    }
    // A text in none of the known forms gives the distant past and not an invalid date, so the
    // caller has something it can store.
    EXPECT_TRUE(store::dates::isDistantPast(CIndexToDB::versionHistoryDate(QStringLiteral("yesterday"))));
}

TEST_F(CIndexConversion, BudgetsHistoryReconciliationsDictionariesAndCashFlow) {
    const QString p = legacyFile(43, 2, QStringLiteral("other"), [] {
        CFILE& f = PDataFile();
        OldBudAmountsType40 budget;
        const std::vector<uint8_t> amounts =
            BudAmountsType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &budget);
        // The account and the year are packed into the key, 7 in the upper half and 5 in the
        // lower. The record number is packed the same way, with class 2 above name 3. The
        // conversion has to take both apart into four fields, and the store record itself keeps
        // number 0.
        const int32_t budgetKey = (7 << 16) | 5;
        ASSERT_EQ(csave(f, 9, &budgetKey, (2u << 16) | 3u, amounts.data(), int(amounts.size())), kCiFound);
        const int16_t zero = 0;
        // Entries are separated by \r. In the first, the text after the last space is the date and
        // the rest is the version. "NoSpaceHere" cannot be split that way and must be left out, so
        // one history record is expected.
        const char history[] = "Tallyfold Mac 2005 R1 3/15/2004\rNoSpaceHere";
        ASSERT_EQ(csave(f, 6, &zero, 6, history, sizeof history), kCiFound);
        const uint8_t cashflow[] = {0, 1, 2, 3, 4};
        ASSERT_EQ(csave(f, 6, &zero, 75, cashflow, sizeof cashflow), kCiFound);
        // A row attribute with style 4 is no attribute.
        OldPListItemAttr odd;
        // Both attributes are filed under the same key with neighbouring numbers. The one with
        // style 4 is kept as a plain blob in reconBLOBs, while the one with style 2 is recognised
        // and becomes a reconRptAttributes record.
        odd.style = 4;
        const std::vector<uint8_t> attr = PListItemAttr_DD()->MemToDiskBytes(kHostByteOrder, 2, &odd);
        const int16_t recon = 200;
        ASSERT_EQ(csave(f, 1, &recon, 0x10001, attr.data(), int(attr.size())), kCiFound);
        OldPListItemAttr fine;
        fine.style = 2;
        const std::vector<uint8_t> good = PListItemAttr_DD()->MemToDiskBytes(kHostByteOrder, 2, &fine);
        ASSERT_EQ(csave(f, 1, &recon, 0x10002, good.data(), int(good.size())), kCiFound);
        const int16_t words = 20;
        const char word[] = "\0\x01Widget";
        ASSERT_EQ(csave(f, 1, &words, 0, word, sizeof word), kCiFound);
        // The same bytes are saved under number 0 and number 4, so the count of one below shows
        // that the number is what decides.
        ASSERT_EQ(csave(f, 1, &words, 4, word, sizeof word), kCiFound);
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    auto s = openStore(destination());
    ASSERT_TRUE(s);
    store::Context ctx(s);
    const auto budgets = fetch(ctx, "budgets");
    ASSERT_EQ(budgets.size(), 1u);
    EXPECT_EQ(budgets[0]->value(u"year").toInt(), 5);
    EXPECT_EQ(budgets[0]->value(u"account").toInt(), 7);
    EXPECT_EQ(budgets[0]->value(u"nameRID").toInt(), 3);
    EXPECT_EQ(budgets[0]->value(u"classRID").toInt(), 2);
    EXPECT_EQ(budgets[0]->value(u"recNum").toInt(), 0);
    const auto history = fetch(ctx, "fileHistory");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]->value(u"version").toString(), "Tallyfold Mac 2005 R1");
    EXPECT_EQ(history[0]->value(u"lastDateUsed").toDateTime().date(), QDate(2004, 3, 15));
    EXPECT_EQ(fetch(ctx, "reconBLOBs", QStringLiteral("recNum == %1").arg(0x10001)).size(), 1u);
    EXPECT_EQ(fetch(ctx, "reconRptAttributes", QStringLiteral("recNum == %1").arg(0x10002)).size(), 1u);
    EXPECT_EQ(fetch(ctx, "dictItems").size(), 1u); // record 0 is skipped
    const auto cashflow = fetch(ctx, "blobs", QStringLiteral("recNum == 75"));
    ASSERT_EQ(cashflow.size(), 1u);
    const store::Blob blob = cashflow[0]->value(u"blobData").value<store::Blob>();
    // Unlike the list orders, these bytes are copied without swapping, and the blob says so by
    // keeping the file's byte order, 2.
    EXPECT_EQ(blob.data(), QByteArray("\0\x01\x02\x03\x04", 5));
    EXPECT_EQ(blob.byteOrder(), 2);
}

// ---- Preferences and the users of other-platform files

template <class Record>
Record storedPrefs(store::Context& c, int16_t id) {
    // Cleared first, so that a missing blob gives a record of zeros: the EXPECT reports the cause
    // and the caller's comparisons still read defined values.
    Record record{};
    const auto found = fetch(c, "blobs", QStringLiteral("recNum == %1").arg(id));
    EXPECT_EQ(found.size(), 1u) << id;
    if (found.size() == 1) {
        const store::Blob blob = found[0]->value(u"blobData").value<store::Blob>();
        // The blob carries its own byte order, which is passed on here; copied Mac records and
        // those of the other edition can thus be read by the same helper.
        EXPECT_TRUE(PrefRecordFromBLOB(id, BLOB(blob.byteOrder(), blob.data()), &record)) << id;
    }
    return record;
}

// The setting holds a verifier, not the password, so comparing texts would say nothing. The
// question is whether the verifier accepts the password.
bool verifies(store::Context& c, const char* key, const QString& password) {
    return PasswordVerifier::verify(password, setting(c, key));
}

TEST_F(CIndexConversion, MacPreferencesAreCopiedWithTheirFewChangesAndTheirPayrollYears) {
    // Each row gives two fields and what they become. For the report setting, 256 (0x0100) is
    // stored as 1, 5 is brought down to 2, and 2 and 0 stay. The first day of the week moves down
    // by one, 3 to 2 and 6 to 5, while 0 and 1 both give 0.
    const struct {
        int16_t rptAccntShow, stored;
        int16_t firstDay, storedDay;
    } cases[] = {{256, 1, 0, 0}, {5, 2, 3, 2}, {2, 2, 1, 0}, {0, 0, 6, 5}};
    for (const auto& c : cases) {
        prefs = false;
        const QString p = legacyFile(43, 2, QStringLiteral("mac%1").arg(c.rptAccntShow), [&] {
            legacytest::MacPrefs m;
            m.general.rptAccntShow = c.rptAccntShow;
            std::strcpy(reinterpret_cast<char*>(m.general.ownerPswd), "boss");
            std::strcpy(m.general.companyName, "Acme Mac");
            std::strcpy(m.payroll.payRollPswd, "wages");
            m.time.firstDayOfWorkWeek = c.firstDay;
            // Year-to-date lists under key 300, W-2 adjustments under key 301; the other slots empty.
            m.payroll.YTDRefs[2] = {2005, 300};
            m.payroll.W2Refs[4] = {2005, 301};
            ASSERT_TRUE(legacytest::putMacPrefs(m, 2));
            // A head of 16 bytes and three entries of 16, 64 in all. The entry count sits in the
            // head and has to agree with the length of the record.
            uint8_t ytd[16 + 3 * 16] = {};
            ytd[1] = 3;                // three entries, big-endian
            ytd[3] = 105, ytd[5] = 12; // recId 105, employee 12
            ytd[16 + 1] = 41;          // the first entry's pay item
            ASSERT_TRUE(b().put({1, 300, {}, 12, std::vector<uint8_t>(ytd, ytd + sizeof ytd)}));
            W2AdjustBlock block;
            block.locality1 = QStringLiteral("Eastside");
            // The block states its own size, which is computed only after the locality is filled
            // in.
            block.sizeOfAdjustData = W2AdjustBlockSize(block);
            // In the file, the encoded block follows two big-endian 32-bit sizes, here both the
            // same. The damaged record of the next test has its first size changed.
            QByteArray record(8, '\0');
            LegacyStore32(reinterpret_cast<uint8_t*>(record.data()), block.sizeOfAdjustData, 2);
            LegacyStore32(reinterpret_cast<uint8_t*>(record.data()) + 4, block.sizeOfAdjustData, 2);
            record += EncodeW2AdjustBlock(block, 2);
            ASSERT_TRUE(b().put({1, 301, {}, 12, std::vector<uint8_t>(record.begin(), record.end())}));
        });
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        store::Context ctx(openStore(destination()));
        const auto general = storedPrefs<Pref1DiskType40>(ctx, 3);
        EXPECT_EQ(general.rptAccntShow, c.stored) << c.rptAccntShow;
        EXPECT_STREQ(general.companyName, "Acme Mac");
        EXPECT_EQ(general.ownerPswd[0], 0) << "the password is not kept in the record";
        EXPECT_TRUE(verifies(ctx, kOwnerPswdKey, QStringLiteral("boss")));
        EXPECT_EQ(storedPrefs<Pref3DiskType40>(ctx, 7).payRollPswd[0], 0);
        EXPECT_TRUE(verifies(ctx, kPayRollPswdKey, QStringLiteral("wages")));
        EXPECT_EQ(storedPrefs<TEJDiskType40>(ctx, 9).firstDayOfWorkWeek, c.storedDay) << c.firstDay;
        // Called for its own checks only: record 4 must exist and be readable.
        storedPrefs<Pref2DiskType40>(ctx, 4);
        EXPECT_EQ(setting(ctx, kAutoCalculatePaymentsKey), QStringLiteral("YES"));
        EXPECT_EQ(setting(ctx, kAutoIncrGenJrlKey), QStringLiteral("NO"));

        const auto ytd = fetch(ctx, "payItemYTDBLOBs");
        ASSERT_EQ(ytd.size(), 1u);
        EXPECT_EQ(ytd[0]->value(u"recNum").toInt(), 12);
        EXPECT_EQ(ytd[0]->value(u"recID").toInt(), 105);
        const store::Blob list = ytd[0]->value(u"blobData").value<store::Blob>();
        EXPECT_EQ(list.data().size(), 64);
        EXPECT_EQ(list.byteOrder(), 1);
        // The list starts at offset 16, after the head. Pay item 41 is 0x29, now with the low byte
        // first, and this agrees with the blob's byte order of 1.
        EXPECT_EQ(list.data().mid(16, 2), QByteArray("\x29\x00", 2));
        const auto w2 = fetch(ctx, "w2AdjustBLOBs");
        ASSERT_EQ(w2.size(), 1u);
        EXPECT_EQ(w2[0]->value(u"year").toInt(), 301) << "the slot's key, not its year";
        EXPECT_EQ(w2[0]->value(u"recNum").toInt(), 12);
        const store::Blob adjust = w2[0]->value(u"blobData").value<store::Blob>();
        EXPECT_EQ(DecodeW2AdjustBlock(adjust.data(), adjust.byteOrder()).locality1,
                  QStringLiteral("Eastside"));
        // No password text anywhere in the new file.
        const QByteArray bytes = fileBytes(destination());
        EXPECT_FALSE(bytes.contains("boss"));
        EXPECT_FALSE(bytes.contains("wages"));
    }
}

TEST_F(CIndexConversion, AMissingPreferenceRecordOrADamagedW2SizeEndsTheConversion) {
    prefs = false;
    const QString missing = legacyFile(43, 2, QStringLiteral("noprefs"));
    // A complete set of preferences, so that the run gets as far as the W-2 records and fails
    // there, for a different reason than the first file.
    const QString damaged = legacyFile(43, 2, QStringLiteral("w2"), [&] {
        legacytest::MacPrefs m;
        m.payroll.W2Refs[0] = {2005, 301};
        ASSERT_TRUE(legacytest::putMacPrefs(m, 2));
        std::vector<uint8_t> record(64, 0);
        record[0] = 0x80; // a size of 2^31 in a record of 64 bytes
        ASSERT_TRUE(b().put({1, 301, {}, 3, record}));
    });
    // Two causes and one outcome: the run is cancelled, the placeholder is gone and the old file
    // has not changed.
    for (const QString& p : {missing, damaged}) {
        const QByteArray before = fileBytes(p);
        TestConverter conv(p, destination());
        runInto(conv);
        EXPECT_TRUE(conv.isCancelled()) << p.toStdString();
        EXPECT_FALSE(QFileInfo::exists(destination()));
        EXPECT_EQ(fileBytes(p), before);
    }
}

TEST_F(CIndexConversion, OtherPlatformPreferencesAreMappedIntoTheStoresLayouts) {
    prefs = false;
    const QString p = legacyFile(469, 1, QStringLiteral("winprefs"), [&] {
        // Several values lie beyond what the store's fields can take, to show where they are
        // brought into range: invoice type 7 and statement type 5 both come out as 3, and 40
        // custom pay items as 10.
        legacytest::WinPrefs w;
        auto& g = w.general;
        // The user records below are written with the same creation time. They belong to this
        // company file by that number, and the tests pass the same one to both.
        g.createTime = 0x12345678;
        g.warnDupBill = 1, g.invType = 7, g.taxCollected = 3, g.trackReimbAccnts = 1;
        g.csType = 6, g.tf1099Enabled = 1;
        std::strcpy(g.companyName, "Acme Win");
        std::strcpy(g.addr[0], "Acme Win");
        std::strcpy(g.addr[2], "Springfield");
        std::strcpy(reinterpret_cast<char*>(g.ownerPswd), "owner");
        std::strcpy(reinterpret_cast<char*>(g.dataEntryPswd), "clerk");
        std::strcpy(g.phoneNum, "555-0100");
        g.stmtType = 5;
        g.rptAccntShow = 2;
        g.prWage3 = 44;
        g.userSortedBits = 9;
        g.autoCalculatePayment = 1;
        g.autoNumberGJE = 0;
        // Day, month and full year. The store's DateType counts years from 1900, so the expected
        // value is written with 104.
        g.startDate = {15, 3, 2004};
        g.remindBillDays = 9;
        g.remindDispToDo = 1;
        w.dynamic.transNum = 777;
        w.dynamic.stmtDaysPastDue = 30;
        w.dynamic.stmtPrintDueDate = 1;
        w.dynamic.stmtForCustomers = 2;
        std::strcpy(w.dynamic.stCompanyName, "Warehouse");
        // A separate record for one user's choices. Its bit 25 has to end up as bit 17 of the
        // general record, and its invoice account in the general record too.
        OtherPref1UserDiskType user{};
        user.invoiceAccnt = 12;
        user.bits1 = 1u << 25;
        w.user = user;
        w.reports.defaultRptFormat.colLabels.height = 9;
        w.reports.defaultRptFormat.showTime = 1;
        w.reports.defaultRptFormat.showBasis = 1;
        w.payroll.tfpbits = 0x7F;
        w.payroll.numCustomPayItems = 40;
        std::strcpy(w.payroll.payRollPswd, "wages");
        w.time.firstDayOfWorkWeek = 3;
        w.time.bits = 0xFFFF;
        ASSERT_TRUE(legacytest::putWinPrefs(w, 469, 1));
        // Users 1, 2 and 7: the Admin without a password, and one named "admin" with one.
        ASSERT_TRUE(legacytest::putWinUser(1, "Admin", QByteArray(), g.createTime, 1));
        ASSERT_TRUE(legacytest::putWinUser(2, "admin", "other", g.createTime, 1));
        ASSERT_TRUE(legacytest::putWinUser(7, "Sam", "sam's", g.createTime, 1));
    });
    // Counts the questions and would answer with a cancel. The Admin has no password, so the count
    // must stay at 0, even though another user whose name differs only in case has one.
    int asked = 0;
    adminPasswordPrompt() = [&](const AdminPasswordRequest&, const std::function<bool(const QString&)>&) {
        ++asked;
        return std::optional<QString>();
    };
    // Starts well above the file's users. Afterwards it must be 8, one more than the highest user
    // number in the file, which is 7.
    NextUserID() = 40;
    // The reminders go to the program's preference object, not into the store.
    auto program = std::make_shared<Prefs>();
    PrefSetPref(program);
    TestConverter conv(p, destination());
    runInto(conv);
    // Both process-wide hooks are cleared before the first ASSERT that follows the run. An early
    // return would otherwise leave a prompt that refers to a local counter.
    PrefSetPref(nullptr);
    adminPasswordPrompt() = nullptr;
    EXPECT_EQ(program->remindBillDays(), 9);
    EXPECT_EQ(program->remindDispToDo(), 1);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(NextUserID(), 8);
    store::Context ctx(openStore(destination()));

    const auto general = storedPrefs<Pref1DiskType40>(ctx, 3);
    // The fields are packed into 32-bit words. A check shifts its field down to bit 0 and masks it
    // to its width: & 1 for a flag, & 3 for two bits, & 7 for three.
    EXPECT_EQ((general.bits >> 10) & 7, 3u) << "invoice style 7 is the last one";
    EXPECT_EQ(general.bits & 1, 1u);
    EXPECT_EQ((general.bits >> 29) & 3, 3u);
    EXPECT_EQ(general.bits >> 31, 1u);
    EXPECT_EQ((general.bits >> 17) & 1, 1u) << "from the per-user record";
    EXPECT_EQ((general.bits2 >> 13) & 7, 3u);
    EXPECT_EQ((general.bits2 >> 24) & 1, 1u);
    EXPECT_EQ((general.bits2 >> 26) & 3, 2u);
    EXPECT_STREQ(general.companyName, "Acme Win");
    EXPECT_EQ(general.transNum, 777u);
    EXPECT_EQ(general.invoiceAccnt, 12);
    EXPECT_EQ(general.prWage3, 44);
    EXPECT_EQ(general.userSortedBits, 9);
    EXPECT_EQ(general.stmtType, 3);
    EXPECT_EQ(general.rptAccntShow, 2);
    EXPECT_EQ(general.startDate, DateType(15, 3, 104));
    EXPECT_EQ(general.ownerPswd[0], 0);
    EXPECT_EQ(general.dataEntryPswd[0], 0);
    EXPECT_TRUE(verifies(ctx, kOwnerPswdKey, QStringLiteral("owner")));
    EXPECT_TRUE(verifies(ctx, kDataEntryPswdKey, QStringLiteral("clerk")));
    EXPECT_TRUE(verifies(ctx, kPayRollPswdKey, QStringLiteral("wages")));
    EXPECT_EQ(setting(ctx, kAutoCalculatePaymentsKey), QStringLiteral("YES"));
    EXPECT_EQ(setting(ctx, kAutoIncrGenJrlKey), QStringLiteral("NO"));

    const auto reports = storedPrefs<Pref2DiskType40>(ctx, 4);
    // 9 becomes 12, a factor of four thirds. Files of version 32001 are left out of this scaling,
    // as the round trip test for them shows.
    EXPECT_EQ(reports.defaultRptFormat.colLabels.height, 12) << "the other edition's points, scaled";
    EXPECT_EQ(reports.defaultRptFormat.moreFlags, 3);
    const auto payroll = storedPrefs<Pref3DiskType40>(ctx, 7);
    // The file had seven bits set in a row, 0x7F. In the store they are spread out, and 0xEE80
    // likewise has seven bits set.
    EXPECT_EQ(payroll.tfpbits & 0xEE80u, 0xEE80u);
    EXPECT_EQ(payroll.numCustomPayItems, 10);
    EXPECT_EQ(payroll.payRollPswd[0], 0);
    const auto time = storedPrefs<TEJDiskType40>(ctx, 9);
    EXPECT_EQ(time.firstDayOfWorkWeek, 2);
    // All sixteen bits were set in the file. Bits 2 and 15 are clear in 0x7FFB, so those two are
    // not carried over.
    EXPECT_EQ(time.bits & 0xFFFFu, 0x7FFBu);

    const auto preferences = fetch(ctx, "Preferences");
    ASSERT_EQ(preferences.size(), 1u);
    // The second address line was left empty. It keeps its place as a blank line, so the town is
    // still on the third.
    EXPECT_EQ(preferences[0]->value(u"billingAddr").toString(), QStringLiteral("Acme Win\n\nSpringfield"));
    EXPECT_EQ(preferences[0]->value(u"phoneNumber").toString(), QStringLiteral("555-0100"));
    EXPECT_EQ(preferences[0]->value(u"stmtDaysPastDue").toInt(), 30);
    EXPECT_EQ(preferences[0]->value(u"stmtPrintDueDate").toInt(), 1);
    EXPECT_EQ(preferences[0]->value(u"shippingName").toString(), QStringLiteral("Warehouse"));
    const QByteArray bytes = fileBytes(destination());
    for (const char* secret : {"owner", "clerk", "wages"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
}

TEST_F(CIndexConversion, TheAdminsPasswordIsAskedForAndKeptOnlyAsAVerifier) {
    prefs = false;
    const QByteArray password = "Open Sesame"; // 11 characters: more than the older record held
    // Writes a fresh file under the given name each time. Its general record holds a different
    // owner password, "stale", from the one in the Admin's user record, so the checks can tell
    // which of the two ended up in the store.
    const auto file = [&](const QString& name) {
        return legacyFile(469, 1, name, [&] {
            legacytest::WinPrefs w;
            w.general.createTime = 99;
            std::strcpy(reinterpret_cast<char*>(w.general.ownerPswd), "stale");
            ASSERT_TRUE(legacytest::putWinPrefs(w, 469, 1));
            ASSERT_TRUE(legacytest::putWinUser(1, "Admin", password, 99, 1));
        });
    };
    // Answers: a wrong password first, then the right one; or a cancel.
    const struct {
        QStringList tries;
        bool converts;
    } cases[] = {{{QStringLiteral("open sesame"), QString::fromLatin1(password)}, true},
                 {{QStringLiteral("wrong")}, false},
                 {{}, false}};
    int n = 0;
    for (const auto& c : cases) {
        const QString p = file(QStringLiteral("admin%1").arg(n++));
        QList<bool> accepted;
        // Stands in for the dialog. It may call `matches` as often as it likes and returns the
        // accepted text, or nothing for a cancel. The answers are collected so the test can see
        // that the first try was refused and the second taken.
        adminPasswordPrompt() =
            [&](const AdminPasswordRequest& request,
                const std::function<bool(const QString&)>& matches) -> std::optional<QString> {
            EXPECT_EQ(request.userName, QStringLiteral("Admin"));
            for (const QString& t : c.tries) {
                accepted << matches(t);
                if (accepted.last())
                    return t;
            }
            return std::nullopt;
        };
        TestConverter conv(p, destination());
        runInto(conv);
        // The prompt refers to `accepted` and `c`, which end with this round of the loop, so it is
        // removed as soon as the run is over.
        adminPasswordPrompt() = nullptr;
        EXPECT_EQ(conv.isCancelled(), !c.converts) << n;
        if (!c.converts) {
            EXPECT_TRUE(
                conv.getErrorOut().localizedFailureReason().contains(QStringLiteral("Win Password Failed")));
            EXPECT_FALSE(QFileInfo::exists(destination()));
            continue;
        }
        EXPECT_EQ(accepted, QList<bool>({false, true}));
        store::Context ctx(openStore(destination()));
        EXPECT_TRUE(verifies(ctx, kOwnerPswdKey, QString::fromLatin1(password)));
        // The password from the general record must not open the new file; the user record takes
        // precedence.
        EXPECT_FALSE(verifies(ctx, kOwnerPswdKey, QStringLiteral("stale")));
        EXPECT_FALSE(fileBytes(destination()).contains(password));
        EXPECT_FALSE(fileBytes(destination()).contains("stale"));
    }
    // Without anything that can ask, the file is not converted.
    TestConverter conv(file(QStringLiteral("unasked")), destination());
    runInto(conv);
    EXPECT_TRUE(conv.isCancelled());
}

// ---- Memorized reports

QByteArray taggedRecord(int tag, const QByteArray& data, int order) {
    uint8_t h[6];
    LegacyStore16(h, 0x5744, order);
    LegacyStore16(h + 2, uint16_t(tag), order);
    LegacyStore16(h + 4, uint16_t(data.size()), order);
    return QByteArray(reinterpret_cast<const char*>(h), 6) + data;
}

// A report kind the conversion may keep: the report modules are not started here.
constexpr int16_t kKnownReport = 1;
// The list of report kinds lives as long as the process and is given the address of `kind`, hence
// the static. Several tests call this, and the lookup keeps the kind from being added twice.
void knowReport() {
    static const CreateReportFuncs kind{kKnownReport};
    if (!RptListGetCopy(kKnownReport))
        RptListAdd(&kind);
}

TEST_F(CIndexConversion, OtherPlatformReportsKeepTheirGroupsNameAndLeaveOutWhatCannotBeHeld) {
    knowReport();
    // 8 + 6 = 14 bytes, so the stored size below is 96 + 14 = 110. The second body has a tag that
    // the store's reports cannot hold.
    const QByteArray kept = taggedRecord(19, QByteArray("\x02\x00", 2), 1) + taggedRecord(0, {}, 1);
    const QByteArray cannot = taggedRecord(6, QByteArray(4, '\0'), 1) + taggedRecord(0, {}, 1);
    const QString p = legacyFile(469, 1, QStringLiteral("reports"), [&] {
        // Entries: the group Monthly (1), Sales in it (2), Plain (3), an unknown kind (4), a refused body
        // (5).
        const struct {
            uint32_t recNum;
            const char* name;
            bool group;
            int16_t parent;
            int16_t kind;
            const QByteArray* body;
        } entries[] = {{1, "Monthly", true, 0, kKnownReport, nullptr},
                       {2, "Sales", false, 1, kKnownReport, &kept},
                       {3, "Plain", false, 0, kKnownReport, &kept},
                       {4, "Odd", false, 0, 254, &kept},
                       {5, "Refused", false, 0, kKnownReport, &cannot}};
        for (const auto& e : entries) {
            OtherMemRptELType entry;
            std::strcpy(entry.name, e.name);
            entry.isGroup = e.group;
            entry.parent = e.parent;
            entry.delCount = 4;
            entry.memRptRecNum = 100 + e.recNum;
            put(MemRptDataListInfo(), entry, 12, e.recNum, true);
            // The group has no body, and its entry alone is enough: its name is still needed for
            // the report inside it.
            if (!e.body)
                continue;
            MemRptBufferHeader h;
            h.version = 1;
            h.size = int16_t(96 + e.body->size());
            std::strcpy(h.name, e.name);
            h.reportDefType = e.kind;
            std::vector<uint8_t> disk = MemRptBufferHeader_DD()->MemToDiskBytes(kHostByteOrder, 1, &h);
            disk.insert(disk.end(), e.body->begin(), e.body->end());
            // Bodies are filed under numbers from 101 up, which the entries refer to. In the store
            // they are numbered afresh from 1, so the references have to be rewritten along with
            // them.
            ASSERT_TRUE(b().put({1, 27, {}, 100 + e.recNum, disk}));
        }
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    store::Context ctx(openStore(destination()));
    const auto reports = fetch(ctx, "memRpts");
    ASSERT_EQ(reports.size(), 2u);
    const auto bodies = fetch(ctx, "memRptHdrs");
    ASSERT_EQ(bodies.size(), 2u);
    std::map<int, store::ObjectPtr> byNumber;
    for (const auto& body : bodies)
        byNumber[body->value(u"recNum").toInt()] = body;
    ASSERT_EQ(byNumber.size(), 2u);
    EXPECT_EQ(byNumber.begin()->first, 1) << "bodies are numbered from 1";
    for (const auto& r : reports) {
        // Follows the rewritten reference from the entry to its body. Comparing the two names
        // shows that it leads to the right one and not just to an existing one.
        const int body = r->value(u"memRptRecNum").toInt();
        ASSERT_TRUE(byNumber.count(body));
        EXPECT_EQ(byNumber[body]->value(u"name").toString(), r->value(u"name").toString());
        EXPECT_EQ(r->value(u"delCount").toInt(), 4);
        const store::Blob blob = byNumber[body]->value(u"blobData").value<store::Blob>();
        EXPECT_EQ(blob.data(), kept);
        EXPECT_EQ(byNumber[body]->value(u"size").toInt(), 96 + kept.size());
    }
    QStringList names;
    for (const auto& r : reports)
        names << r->value(u"name").toString();
    names.sort();
    // The store has no groups in this list, so the group's name becomes part of the report's. The
    // plain name sorts first, because the bullet is a much higher character than P.
    EXPECT_EQ(names, QStringList({QStringLiteral("Plain"), QStringLiteral("\u2022Monthly - Sales")}));
}

TEST_F(CIndexConversion, MacReportsAreCopiedWithTheOldestFilesTagRenumbered) {
    const QByteArray body = taggedRecord(77, QByteArray("\x01\x02", 2), 2) + taggedRecord(0, {}, 2);
    for (const int version : {39, 43}) {
        // The same body goes into a file of each version. Tag 77 must become 91 in the one of
        // version 39 and stay 77 in the one of version 43.
        const QString p = legacyFile(version, 2, QStringLiteral("mac%1").arg(version), [&] {
            for (const auto& [recNum, withBody] :
                 {std::pair{7u, true}, std::pair{8u, false}, std::pair{9u, true}}) {
                OldMemRptDataType40 m;
                m.version = 2;
                m.name = QStringLiteral("Report %1").arg(recNum);
                m.reportDefType = kKnownReport;
                m.wasDelCount = 5;
                m.size = int16_t(96 + (withBody ? body.size() : 0));
                std::vector<uint8_t> disk = MemRptDataType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &m);
                // The body starts at offset 96, whatever length the dictionary gave the head, so
                // the head is filled up with zeros first.
                disk.resize(96, 0);
                if (withBody)
                    disk.insert(disk.end(), body.begin(), body.end());
                ASSERT_TRUE(b().put({1, 12, {}, recNum, disk}));
            }
        });
        if (version == 39)
            GlueFSSpec(p).SetFileHFSType(0x564C3530);
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        store::Context ctx(openStore(destination()));
        ASSERT_EQ(fetch(ctx, "memRpts").size(), 3u);
        const auto noBody = fetch(ctx, "memRpts", QStringLiteral("recNum == 8"));
        ASSERT_EQ(noBody.size(), 1u);
        EXPECT_EQ(noBody[0]->value(u"delCount").toInt(), 5);
        const auto last = fetch(ctx, "memRpts", QStringLiteral("recNum == 9"));
        ASSERT_EQ(last.size(), 1u);
        // Numbers are given to bodies, not to reports: report 7 takes 1, report 8 has no body and
        // takes none, and report 9 gets 2.
        EXPECT_EQ(last[0]->value(u"memRptRecNum").toInt(), 2);
        const auto bodies = fetch(ctx, "memRptHdrs", QStringLiteral("recNum == 2"));
        ASSERT_EQ(bodies.size(), 1u);
        const store::Blob blob = bodies[0]->value(u"blobData").value<store::Blob>();
        EXPECT_EQ(blob.byteOrder(), 2);
        // Offset 2 is the tag of the first record, after the mark. It is read big-endian, since
        // the body was copied in the file's own order.
        EXPECT_EQ(LegacyLoad16(reinterpret_cast<const uint8_t*>(blob.data().constData()) + 2, 2),
                  version == 39 ? 91 : 77)
            << version;
        EXPECT_EQ(bodies[0]->value(u"name").toString(), QStringLiteral("Report 9"));
    }
}

// ---- Small steps

TEST_F(CIndexConversion, MacFilesGetTheStandardTaxCodesTheir1099CategoriesAndTimeActivities) {
    const QString mac = legacyFile(43, 2, QStringLiteral("small"), [&] {
        // The 1099 categories: a header of 3, its text, and 3 categories each with its criterion.
        UTagBufWriter writer(kByteOrderBig);
        ASSERT_TRUE(writer.Alloc());
        // Puts one record into the buffer with its tag and length. The bytes are already in the
        // file's order, which is why the buffer that does no swapping is used.
        const auto add = [&](uint16_t tag, std::vector<uint8_t> bytes) {
            NoFlipRecordBuffer record(bytes.data(), uint16_t(bytes.size()));
            ASSERT_TRUE(writer.AddRecord({tag, 1, uint16_t(bytes.size())}, &record));
        };
        OldCategoryListDiskType40 header;
        header.numCategories = 3;
        add(1, CategoryListDiskType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &header));
        add(4, std::vector<uint8_t>(11, 'x'));
        EdListCritType crit;
        crit.selection = std::make_shared<EdListSelType>();
        // Each category is followed by its criterion, and the pairs come after the header and the
        // text. That gives 1 + 1 + 3 * 2 = 8 records, the number counted in the store below.
        for (int16_t k = 1; k <= 3; ++k) {
            OldCategoryDiskType40 category;
            category.anID = k;
            add(2, CategoryDiskType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &category));
            add(3, *EdListCritWrite(nullptr, crit, kByteOrderBig));
        }
        uint16_t length = 0;
        auto* bytes = static_cast<uint8_t*>(writer.GetFlippedWriteBuffer(kByteOrderBig, &length));
        ASSERT_TRUE(b().put({6, 0, {}, 52, std::vector<uint8_t>(bytes, bytes + length)}));
        // Time activities on 3/15/2004: one with a note, one without.
        for (const auto& [recNum, note] : {std::pair{4u, 0u}, std::pair{5u, 77u}}) {
            OldFTimeActivityFType40 a;
            a.job = 2;
            a.wasNoteID = note;
            // Time activities are filed under their day, packed into 16 bits. The date of the
            // store record is expected to match it.
            const uint16_t day = *DateType(15, 3, 104).ToPacked16();
            ASSERT_TRUE(b().put(
                {11, day, {}, recNum, FTimeActivityFType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &a)}));
        }
    });
    const QString win = legacyFile(469, 1, QStringLiteral("smallwin"));
    for (const QString& p : {mac, win}) {
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        store::Context ctx(openStore(destination()));
        const auto codes = fetch(ctx, "salesTaxCodes");
        // Files of the other edition bring their own tax codes. This one has none, and the
        // conversion must not make up the standard pair for it.
        if (p == win) {
            EXPECT_TRUE(codes.empty());
            continue;
        }
        ASSERT_EQ(codes.size(), 2u);
        for (const auto& code : codes) {
            const int recNum = code->value(u"recNum").toInt();
            EXPECT_EQ(code->value(u"code").toString(),
                      recNum == 1 ? QStringLiteral("Tax") : QStringLiteral("Non"));
            EXPECT_EQ(code->value(u"isTaxable").toBool(), recNum == 1);
        }
        const auto order = fetch(ctx, "blobs", QStringLiteral("recNum == 34"));
        ASSERT_EQ(order.size(), 1u);
        // The order that goes with the two new codes: 1, then 2, low byte first.
        EXPECT_EQ(order[0]->value(u"blobData").value<store::Blob>().data(),
                  QByteArray("\x01\x00\x02\x00", 4));

        const auto categories = fetch(ctx, "blobs", QStringLiteral("recNum == 52"));
        ASSERT_EQ(categories.size(), 1u);
        const store::Blob blob = categories[0]->value(u"blobData").value<store::Blob>();
        EXPECT_EQ(blob.byteOrder(), 1);
        QByteArray data = blob.data();
        UTagBufReader reader(reinterpret_cast<uint8_t*>(data.data()), size_t(data.size()), kByteOrderLittle);
        int records = 0;
        int16_t lastCategory = 0;
        // Walks the converted buffer as little-endian. Reaching eight records shows that the
        // lengths were swapped correctly, as one wrong length would lose the place of the next
        // record. The category number read as 3 shows the same for the contents.
        for (UTag tag; reader.GetNextTag(tag); ++records) {
            const uint8_t* bytes = reader.GetNextRecord();
            if (tag.tag == 2 && bytes)
                lastCategory = int16_t(LegacyLoad16(bytes, kByteOrderLittle));
        }
        EXPECT_EQ(records, 8);
        EXPECT_EQ(lastCategory, 3);

        const auto activities = fetch(ctx, "activities");
        ASSERT_EQ(activities.size(), 2u);
        for (const auto& a : activities) {
            const bool noted = a->value(u"recNum").toInt() == 5;
            // The note's number is kept as text when there is one. Number 0 means no note and must
            // give an empty text, not "0".
            EXPECT_EQ(a->value(u"actNote").toString(), noted ? QStringLiteral("77") : QString()) << noted;
            EXPECT_EQ(a->value(u"date").toDateTime().date(), QDate(2004, 3, 15));
        }
    }
}

TEST_F(CIndexConversion, TheMacToolbarBecomesTheConvertingUsersToolbar) {
    const QString p = legacyFile(43, 2, QStringLiteral("toolbar"));
    // An old toolbar of one group and no buttons: version, 8 bytes, one group, its name, 18 bytes, none.
    std::vector<uint8_t> kvTB = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 'g'};
    kvTB.insert(kvTB.end(), 18 + 4 + 4, 0);
    const std::vector<uint8_t> fork = forkfixture::appleDouble(
        forkfixture::fork({{CarbonResourceMgr::ResType(0x6B765442), 128, "", kvTB}}));
    QFile f(path(QStringLiteral("._toolbar")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(fork.data()), qint64(fork.size()));
    // QFile buffers its writes. Without the close, the converter could find a companion that is
    // still empty or cut short.
    f.close();
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    store::Context ctx(openStore(destination()));
    const auto toolbars = fetch(ctx, "toolbarSettings");
    ASSERT_EQ(toolbars.size(), 1u);
    // The old toolbar had no owner. The new record has to name a user, or no user would find it
    // again.
    EXPECT_FALSE(toolbars[0]->value(u"userName").toString().isEmpty());
    // The stored blob is an archive, so it is unpacked before it is looked at. A toolbar without
    // buttons must still give a map with content.
    const QVariantMap stored =
        UnarchivedObject(toolbars[0]->value(u"toolbarBlob").value<store::Blob>().data()).toMap();
    EXPECT_FALSE(stored.isEmpty());
}

TEST_F(CIndexConversion, MacFormCustomizationsAndPrintSettingsComeAlong) {
    // The first page set-up is in two parts: a four-byte length at 0x3001 and the data at 0x4001,
    // the same low digits with 0x4000 in place of 0x3000. In both cases 200 bytes of data are put,
    // so the second is left out because of its stated length of 10.
    const QString p = legacyFile(43, 2, QStringLiteral("forms"), [&] {
        // Page set-ups: 0x3001 holds a length of 200 for 0x4001; 0x3002 one of 10, too short to be one.
        for (const auto& [n, length] : {std::pair{0x3001u, 200u}, std::pair{0x3002u, 10u}}) {
            std::vector<uint8_t> head(4);
            LegacyStore32(head.data(), length, 2);
            ASSERT_TRUE(b().put({6, 1, {}, n, head}));
            ASSERT_TRUE(b().put({6, 1, {}, (n & 0x0FFF) | 0x4000, std::vector<uint8_t>(200, 0x5A)}));
        }
    });
    // UTF-16 with a big-endian byte order mark in front. The mark must not become part of the
    // address, which is expected as "ht".
    const QByteArray url = QByteArray("\xFE\xFF\x00h\x00t", 6);
    const std::vector<uint8_t> fork = forkfixture::appleDouble(forkfixture::fork(
        {{CarbonResourceMgr::ResType(0x70657064), 1, "", {1}},    // 'pepd'
         {CarbonResourceMgr::ResType(0x7073746D), 2, "", {1, 0}}, // 'pstm'
         {CarbonResourceMgr::ResType(0x70706466), 4, "", std::vector<uint8_t>(url.begin(), url.end())}}));
    QFile f(path(QStringLiteral("._forms")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(fork.data()), qint64(fork.size()));
    f.close();
    // A print setting that lies in the user defaults, not in the file. It is expected among the
    // print records under 2 * 4096 + 3 = 8195, where the 3 is the number in the key.
    UserDefaults::standardUserDefaults().setObject(
        IniMakeKey(QStringLiteral("WPR_FONT_DESCR"), QStringLiteral("3")), QByteArray("devmode"));
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    store::Context ctx(openStore(destination()));
    const auto forms = fetch(ctx, "formCustomizations");
    ASSERT_EQ(forms.size(), 7u) << "every kind, also without resources";
    for (const auto& form : forms) {
        // Each resource has the number of the form kind it belongs to: 1 for the PDF choice, 2 for
        // the stamp, 4 for the address. The other kinds must show the plain values, which is what
        // the comparisons with `kind` express.
        const int kind = form->value(u"recNum").toInt();
        EXPECT_EQ(form->value(u"printPDF").toBool(), kind == 1) << kind;
        EXPECT_EQ(form->value(u"printStatusStamp").toBool(), kind == 2) << kind;
        EXPECT_FALSE(form->value(u"useLargeStatusStamp").toBool()) << kind;
        EXPECT_EQ(form->value(u"pdfURLString").toString(), kind == 4 ? QStringLiteral("ht") : QString())
            << kind;
    }
    std::map<int, store::Blob> prints;
    for (const auto& print : fetch(ctx, "printInfoblobs"))
        prints[print->value(u"recNum").toInt()] = print->value(u"blobData").value<store::Blob>();
    // The two parts of the first page set-up and the one from the defaults. Neither part of the
    // short one is there.
    ASSERT_EQ(prints.size(), 3u);
    // 200 is 0xC8. The length is swapped to low byte first, while the data after it is copied
    // unchanged and marked with order 2.
    EXPECT_EQ(prints[0x3001].data(), QByteArray("\xC8\x00\x00\x00", 4));
    EXPECT_EQ(prints[0x4001].data(), QByteArray(200, 0x5A));
    EXPECT_EQ(prints[0x4001].byteOrder(), 2);
    EXPECT_EQ(prints[2 * 4096 + 3].data(), QByteArray("devmode"));
}

TEST_F(CIndexConversion, AnOldStandardReportsWindowBecomesASavedReport) {
    knowReport();
    const QByteArray body = taggedRecord(19, QByteArray("\x00\x02", 2), 2) + taggedRecord(0, {}, 2);
    const QString p = legacyFile(43, 2, QStringLiteral("desktop"), [&] {
        // Two windows with the same command, 3. Only the presence of a saved report tells them
        // apart, and that is what decides how each is converted.
        for (const uint32_t recNum : {1u, 2u}) {
            OldWinInfoSaveType40 w;
            w.command = 3;
            w.dataVersion = 4;
            ASSERT_TRUE(
                b().put({6, 2, {}, recNum, WinInfoSaveType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &w)}));
        }
        // Only the first window's report is there.
        OldMemRptDataType40 m;
        m.name = QStringLiteral("Open invoices");
        m.reportDefType = kKnownReport;
        m.size = int16_t(96 + body.size());
        std::vector<uint8_t> disk = MemRptDataType40_DD()->MemToDiskBytes(kHostByteOrder, 2, &m);
        disk.resize(96, 0);
        disk.insert(disk.end(), body.begin(), body.end());
        ASSERT_TRUE(b().put({6, 3, {}, 1, disk}));
    });
    TestConverter conv(p, destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    store::Context ctx(openStore(destination()));
    // The first window of the file is record 2 in the store and the second is record 3.
    const auto saved = fetch(ctx, "memorizedWindows", QStringLiteral("recNum == 2"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->value(u"command").toInt(), 38);
    EXPECT_EQ(saved[0]->value(u"dataVersion").toInt(), 4);
    QByteArray command = saved[0]->value(u"commandBlob").value<store::Blob>().data();
    ASSERT_EQ(command.size(), 8);
    // The first four bytes of the command's data are the number of the saved report, low byte
    // first. Following it must lead to the report that was stored with the window.
    const uint32_t report = LegacyLoad32(reinterpret_cast<const uint8_t*>(command.constData()), 1);
    const auto bodies = fetch(ctx, "memRptHdrs", QStringLiteral("recNum == %1").arg(report));
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->value(u"name").toString(), QStringLiteral("Open invoices"));
    EXPECT_EQ(bodies[0]->value(u"blobData").value<store::Blob>().data(), body);
    const auto missing = fetch(ctx, "memorizedWindows", QStringLiteral("recNum == 3"));
    ASSERT_EQ(missing.size(), 1u);
    // Without its report, the window keeps its old command and has no data. It is not dropped, and
    // the conversion goes on.
    EXPECT_EQ(missing[0]->value(u"command").toInt(), 3);
    EXPECT_TRUE(missing[0]->value(u"commandBlob").value<store::Blob>().data().isEmpty());
}

// ---- Round trips

// Runs one SQL text on a file; false when it fails.
bool sql(const QString& file, const char* text) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    const bool ok = opened && sqlite3_exec(db, text, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A converter that notes the most objects of each entity one save wrote.
class SaveCountingConverter : public TestConverter {
public:
    using TestConverter::TestConverter;
    std::map<QString, size_t> largestSave;

protected:
    // Counts before passing the save on, while the new objects are still waiting in the context. A
    // map entry starts at 0, so the first object of an entity brings it to 1.
    bool saveContext(store::Context& context, store::Error* error) override {
        std::map<QString, size_t> counts;
        for (const store::ObjectPtr& o : context.insertedObjects())
            ++counts[o->entityName()];
        for (const auto& [entity, n] : counts)
            largestSave[entity] = std::max(largestSave[entity], n);
        return TestConverter::saveContext(context, error);
    }
};

TEST_F(CIndexConversion, ALargeFileSavesEveryFewRecordsAndStillWiresThem) {
    const QString p = legacyFile(43, 2, QStringLiteral("lines"), [] {
        const auto write = [](std::unique_ptr<DataListInfo> layout, auto& record, DBRecord&& at) {
            LegacyDataList list(std::move(layout));
            CompressedRecordBuffer out(list, &record, PDataFile());
            EXPECT_TRUE(at.Write(out));
        };
        for (uint32_t a = 1; a <= 3; ++a) {
            OldAccnt account;
            account.name = QStringLiteral("Account %1").arg(a);
            write(AccntDataListInfo40(), account, DBRecord(PDataFile(), 1, 2, a));
        }
        for (uint32_t n = 1; n <= 5; ++n) {
            OldName name;
            name.name = QStringLiteral("Customer %1").arg(n);
            write(NameDataListInfo40(), name, DBRecord(PDataFile(), 1, 1, n));
        }
        for (uint32_t t = 1; t <= 30; ++t) {
            OldMaster header;
            header.transNum = t;
            header.firstTarg = t;
            write(MasterDataListInfo40(), header, DBRecord(PDataFile(), 8, 0, t));
            OldTarget line;
            line.master = t;
            line.accnt = int16_t(1 + t % 3);
            line.name = int16_t(1 + t % 5);
            write(TargDataListInfo40(), line, DBRecord(PDataFile(), 49, "", t));
        }
    });
    // Counts the lines for which the whole chain holds: line to header, header back to the same
    // line, and the account and name that follow from the number. A line with a single wrong link
    // drops out of the joins, so the result is 30 only if they are right throughout.
    const char* wired = "SELECT count(*) FROM ZTARGS t "
                        "JOIN ZMASTERS m ON t.ZMASTERMO = m.Z_PK AND m.ZRECNUM = t.ZRECNUM "
                        "AND m.ZFIRSTTARGMO = t.Z_PK "
                        "JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK AND a.ZRECNUM = 1 + t.ZRECNUM % 3 "
                        "JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK AND n.ZRECNUM = 1 + t.ZRECNUM % 5";
    for (const bool large : {false, true}) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                       large ? QStringLiteral("1") : QStringLiteral("2"));
        SaveCountingConverter conv(p, destination());
        // Four at a time: 30 records make seven full chunks and a last one of two. Headers and
        // lines refer to each other, so in the large way the links must be made between objects of
        // different saves.
        conv.setChunking(4);
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        // The large way holds a chunk of a step's records at a time, the small way all of them.
        for (const char* entity : {"masters", "targs"})
            EXPECT_EQ(conv.largestSave[QString::fromLatin1(entity)], large ? 4u : 30u) << entity << large;
        EXPECT_EQ(converttest::sqliteNumber(destination(), wired), 30) << large;
        QFile::remove(destination());
    }
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
}

// Two columns of a query as record number -> figure.
std::map<int, double> figures(const QString& file, const char* text) {
    std::map<int, double> out;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, text, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW)
        out[sqlite3_column_int(s, 0)] = sqlite3_column_double(s, 1);
    // Finalized before the close, because sqlite3_close refuses to close a connection that still
    // has a statement open.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

TEST_F(CIndexConversion, AWholeMacCompanyKeepsItsBooksBothWays) {
    // Filled in while the file is being written and used afterwards as the expected result: the
    // builder reports the counts and balances it put in.
    std::optional<legacytest::MacBooks> books;
    const QString p =
        legacyFile(43, 2, QStringLiteral("books"), [&books] { books = legacytest::putMacCompany(); });
    ASSERT_TRUE(books);
    // The builder counts in whole cents and the store in full units, so the figures are brought to
    // the same form before the maps are compared.
    const auto cents = [](const std::map<uint32_t, int64_t>& m) {
        std::map<int, double> out;
        for (const auto& [k, v] : m)
            out[int(k)] = double(v) / 100;
        return out;
    };
    // Once as a small file and once as a large one, against the same figures, so the two ways
    // cannot drift apart.
    for (const char* forced : {"2", "1"}) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                       QString::fromLatin1(forced));
        TestConverter conv(p, destination());
        runInto(conv);
        ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
        const QString out = destination();
        EXPECT_EQ(converttest::sqliteNumber(out, "SELECT count(*) FROM ZMASTERS"), books->transactions)
            << forced;
        // Every line on its header, account and customer.
        EXPECT_EQ(converttest::sqliteNumber(
                      out, "SELECT count(*) FROM ZTARGS t JOIN ZMASTERS m ON t.ZMASTERMO = m.Z_PK "
                           "JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK"),
                  books->lines)
            << forced;
        EXPECT_EQ(converttest::sqliteNumber(
                      out, "SELECT count(*) FROM ZLINKS l JOIN ZTARGS x ON l.ZTONEMO = x.Z_PK "
                           "JOIN ZTARGS y ON l.ZTTWOMO = y.Z_PK WHERE l.ZTYPE = 4"),
                  books->links)
            << forced;
        // The books balance; each account's lines add up to the builder's figure and its stored balance.
        EXPECT_EQ(converttest::sqliteNumber(out, "SELECT total(ZAMOUNT) * 100 FROM ZTARGS"), 0) << forced;
        // The left join keeps accounts without lines. total() gives 0 for them where sum() would
        // give null, so they still appear in the map with a balance of 0.
        const std::map<int, double> balances =
            figures(out, "SELECT a.ZRECNUM, total(t.ZAMOUNT) FROM ZACCOUNTS a "
                         "LEFT JOIN ZTARGS t ON t.ZACCNTMO = a.Z_PK GROUP BY 1");
        EXPECT_EQ(balances, cents(books->accountCents)) << forced;
        EXPECT_EQ(figures(out, "SELECT ZRECNUM, ZENDINGBAL FROM ZACCOUNTS"), balances) << forced;
        // What each customer still owes: the open balances of the receivables lines.
        EXPECT_EQ(figures(out, "SELECT n.ZRECNUM, total(t.ZOPENBALANCE) FROM ZTARGS t "
                               "JOIN ZNAMES n ON t.ZNAMEMO = n.Z_PK JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK "
                               "WHERE a.ZRECNUM = 2 GROUP BY 1"),
                  cents(books->openCents))
            << forced;
        EXPECT_EQ(
            converttest::sqliteNumber(out, "SELECT count(*) FROM ZNAMES WHERE ZADDR1 = '12 Main Street'"), 1)
            << forced;
        // Whole, no key above its table's counter, and no relationship naming a row that is not there.
        EXPECT_EQ(converttest::sqliteNumber(
                      out, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
                  0);
        const auto model = store::CoreDataSimpleDocument::currentModel();
        for (const store::EntityDesc& e : model->entities()) {
            // An empty table has no highest key, and an entity may have no counter row; coalesce
            // makes both 0 so they can be compared. A counter below the highest key would later
            // hand out a key that is already in use.
            const QByteArray highest = "SELECT coalesce(max(Z_PK), 0) FROM " + e.table;
            const QByteArray counter = "SELECT coalesce((SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = '" +
                                       e.name.toUtf8() + "'), 0)";
            EXPECT_GE(converttest::sqliteNumber(out, counter.constData()),
                      converttest::sqliteNumber(out, highest.constData()))
                << e.name.toStdString();
            for (const store::PropertyDesc& r : e.properties) {
                // Attributes and to-many relationships have no column that points to a row, so the
                // target stays null and they are passed over.
                const store::EntityDesc* target = r.isToOne() ? model->entity(r.destination) : nullptr;
                if (!target)
                    continue;
                const QByteArray dangling = "SELECT count(*) FROM " + e.table + " WHERE " + r.column +
                                            " IS NOT NULL AND " + r.column + " NOT IN (SELECT Z_PK FROM " +
                                            target->table + ")";
                EXPECT_EQ(converttest::sqliteNumber(out, dangling.constData()), 0)
                    << e.name.toStdString() << "." << r.name.toStdString();
            }
        }
        auto s = openStore(out);
        ASSERT_TRUE(s);
        // Opening was the last check. The store is released here so that the file can be removed
        // for the next round.
        s.reset();
        QFile::remove(out);
    }
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
}

TEST_F(CIndexConversion, ARoundTrippedFileTakesBackWhatOnlyTheStoreKept) {
    // Two names and a header in each file.
    const auto lists = [this] {
        // Used for the file that the carried store is made from and for the file that carries it,
        // so the records of both can be matched by their numbers.
        for (const auto& [recNum, name] : {std::pair{5u, "Bob"}, std::pair{12u, "Acme"}}) {
            OtherNameType n;
            std::strcpy(n.name, name);
            put(NameDataListInfo(), n, 1, recNum, true);
        }
        for (const uint32_t recNum : {40u, 41u}) {
            OtherMasterType header;
            header.transNum = recNum;
            LegacyDataList masters(MasterDataListInfo());
            CTxnCallback scramble;
            CompressedRecordBuffer out(masters, &header, PDataFile());
            DBRecord h(PDataFile(), 8, 0, recNum);
            h.InstallCallbacks(&scramble);
            ASSERT_TRUE(h.Write(out));
        }
    };
    // The carried store: what this program made of such a file, with a bank the other edition never saw,
    // a renaming rule on name 12 and a form template on header 40, its keys unlike the new store's.
    {
        TestConverter first(legacyFile(469, 1, QStringLiteral("first"), lists), destination());
        runInto(first);
        ASSERT_FALSE(first.isCancelled()) << first.getErrorOut().localizedFailureReason().toStdString();
    }
    const QString carried = path(QStringLiteral("carried.tf2012"));
    // Moves the first result away. The destination is free again, and the changes below are made
    // to the copy that will be carried.
    ASSERT_TRUE(QFile::rename(destination(), carried));
    // The key of name 12 is moved first, so the rule inserted later refers to the moved key. In
    // the new store the same name has another key, and the rule can only be right if the reference
    // is translated through the record number. Header 41 is deleted to give the new store a header
    // without a counterpart here.
    ASSERT_TRUE(sql(carried, "UPDATE ZNAMES SET Z_PK = Z_PK + 90 WHERE ZRECNUM = 12;"
                             "INSERT INTO ZFINANCIALINSTITUTIONS (Z_PK, Z_ENT, Z_OPT) VALUES (77, "
                             "(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'financialInstitutions'), 1);"
                             "UPDATE Z_PRIMARYKEY SET Z_MAX = 77 WHERE Z_NAME = 'financialInstitutions';"
                             "INSERT INTO ZPAYEEALIAS (Z_PK, Z_ENT, Z_OPT, ZINPUTNAME, ZRESULT) VALUES (3, "
                             "(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'payeeAlias'), 1, 'ACME*', "
                             "(SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = 12));"
                             "INSERT INTO ZFORMTEMPLATE (Z_PK, Z_ENT, Z_OPT) VALUES (8, "
                             "(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'formTemplate'), 1);"
                             "UPDATE ZMASTERS SET ZTEMPLATEMO = 8 WHERE ZRECNUM = 40;"
                             "DELETE FROM ZMASTERS WHERE ZRECNUM = 41;"));
    // Padded past two records, as a large store is.
    ASSERT_TRUE(sql(carried, "CREATE TABLE pad (b BLOB); INSERT INTO pad VALUES (zeroblob(40000));"));
    const QByteArray store = fileBytes(carried);
    // More than 60,000 bytes means at least three parts of 30,000, so putting the store together
    // again has to deal with full parts as well as a shorter last one.
    ASSERT_GT(store.size(), 60000);
    const auto fileCarrying = [&](const QString& name, const QByteArray& bytes) {
        return legacyFile(469, 1, name, [&] {
            lists();
            // The store is cut into parts numbered from 1 under one key. Their order has to be
            // restored when they are read, and the last part may be shorter.
            for (qsizetype at = 0, n = 1; at < bytes.size(); at += 30000, ++n) {
                const QByteArray part = bytes.mid(at, 30000);
                ASSERT_TRUE(
                    b().put({1, 350, {}, uint32_t(n), std::vector<uint8_t>(part.begin(), part.end())}));
            }
        });
    };
    // The new store's folder name holds a double quote: every path travels bound, never in the text.
    const QString quoted = path(QStringLiteral("back \"quoted\""));
    ASSERT_TRUE(QDir().mkpath(quoted));
    const QString made = QDir(quoted).filePath(QStringLiteral("out.tf2012"));
    legacytest::writeBytes(made, QByteArray());
    TestConverter conv(fileCarrying(QStringLiteral("back"), store), made);
    // Run directly, as runInto would use the fixture's own destination. The placeholder has
    // already been written above.
    conv.run();
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    EXPECT_EQ(runFiles(quoted), QStringList{"out.tf2012"}) << "the unpacked store is gone";
    EXPECT_EQ(converttest::sqliteNumber(made, "SELECT count(*) FROM ZFINANCIALINSTITUTIONS WHERE Z_PK = 77"),
              1);
    // The counter must follow the copied row. Left at its former value, the next institution could
    // be given a key that is already taken.
    EXPECT_EQ(converttest::sqliteNumber(
                  made, "SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = 'financialInstitutions'"),
              77);
    // Follows the rule through the new store's keys and ends at record number 12, although the key
    // it had in the carried store was a different one.
    EXPECT_EQ(converttest::sqliteNumber(
                  made, "SELECT n.ZRECNUM FROM ZPAYEEALIAS p JOIN ZNAMES n ON n.Z_PK = p.ZRESULT"),
              12)
        << "the rule still names name 12";
    EXPECT_EQ(converttest::sqliteNumber(made, "SELECT ZTEMPLATEMO FROM ZMASTERS WHERE ZRECNUM = 40"), 8);
    EXPECT_EQ(converttest::sqliteNumber(made, "SELECT ZTEMPLATEMO IS NULL FROM ZMASTERS WHERE ZRECNUM = 41"),
              1)
        << "a header the carried store lacks keeps what the conversion gave it";
    {
        // The block closes the store before the queries below and before the file is removed.
        store::Context ctx(openStore(made));
        EXPECT_EQ(setting(ctx, "cWasRoundTripped"), QStringLiteral("YES"));
    }
    // The file is whole and no table holds a key above its counter.
    EXPECT_EQ(converttest::sqliteNumber(
                  made, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
              0);
    for (const store::EntityDesc& e : store::CoreDataSimpleDocument::currentModel()->entities()) {
        const QByteArray highest = "SELECT coalesce(max(Z_PK), 0) FROM " + e.table;
        const QByteArray counter =
            "SELECT coalesce((SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = '" + e.name.toUtf8() + "'), 0)";
        EXPECT_GE(converttest::sqliteNumber(made, counter.constData()),
                  converttest::sqliteNumber(made, highest.constData()))
            << e.name.toStdString();
    }
    QFile::remove(made);

    // A carried store with a trigger is refused, and nothing is left.
    ASSERT_TRUE(sql(carried, "CREATE TRIGGER t AFTER INSERT ON ZNAMES BEGIN DELETE FROM ZNAMES; END;"));
    TestConverter refused(fileCarrying(QStringLiteral("trigger"), fileBytes(carried)), destination());
    runInto(refused);
    EXPECT_TRUE(refused.isCancelled());
    EXPECT_TRUE(refused.getErrorOut().localizedFailureReason().contains(QStringLiteral("trigger")));
    EXPECT_TRUE(runFiles(runFolder()).isEmpty());
}

TEST_F(CIndexConversion, ARoundTripped32001FileKeepsItsOwnPreferencesAndFonts) {
    // The carried store: a 32001 file converted once, its preferences then changed in the store.
    const auto file = [this](const QString& name, const QByteArray& carried) {
        prefs = false;
        return legacyFile(32001, 1, name, [&] {
            legacytest::WinPrefs w;
            w.reports.defaultRptFormat.colLabels.height = 9;
            std::strcpy(w.general32001.phoneNum, "555-0199");
            ASSERT_TRUE(legacytest::putWinPrefs(w, 32001, 1));
            for (qsizetype at = 0, n = 1; at < carried.size(); at += 30000, ++n) {
                const QByteArray part = carried.mid(at, 30000);
                ASSERT_TRUE(
                    b().put({1, 350, {}, uint32_t(n), std::vector<uint8_t>(part.begin(), part.end())}));
            }
        });
    };
    {
        TestConverter first(file(QStringLiteral("first"), {}), destination());
        runInto(first);
        ASSERT_FALSE(first.isCancelled()) << first.getErrorOut().localizedFailureReason().toStdString();
    }
    const QString carried = path(QStringLiteral("carried.tf2012"));
    ASSERT_TRUE(QFile::rename(destination(), carried));
    ASSERT_TRUE(sql(carried, "UPDATE ZPREFERENCES SET ZPHONENUMBER = '555-0123'"));
    TestConverter conv(file(QStringLiteral("back"), fileBytes(carried)), destination());
    runInto(conv);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    store::Context ctx(openStore(destination()));
    const auto preferences = fetch(ctx, "Preferences");
    ASSERT_EQ(preferences.size(), 1u);
    // The number comes from the carried store. The file itself says 555-0199 in both conversions,
    // so the expected 555-0123 cannot have come from its records.
    EXPECT_EQ(preferences[0]->value(u"phoneNumber").toString(), QStringLiteral("555-0123"));
    EXPECT_EQ(storedPrefs<Pref2DiskType40>(ctx, 4).defaultRptFormat.colLabels.height, 9) << "not scaled";
}

TEST_F(CIndexConversion, AnOlderCarriedStoreIsBroughtUpToThisVersionFirst) {
    const QString older = path(QStringLiteral("older.tf2009"));
    schemafixture::Options o;
    // An earlier schema version than the current one, so the carried store cannot be read with the
    // present model until it has been brought up to date.
    o.version = 199;
    QString error;
    ASSERT_TRUE(schemafixture::write(older, o, &error)) << error.toStdString();
    const QByteArray bytes = fileBytes(older);
    const QString p = legacyFile(469, 1, QStringLiteral("olderback"), [&] {
        for (qsizetype at = 0, n = 1; at < bytes.size(); at += 30000, ++n) {
            const QByteArray part = bytes.mid(at, 30000);
            ASSERT_TRUE(b().put({1, 350, {}, uint32_t(n), std::vector<uint8_t>(part.begin(), part.end())}));
        }
    });
    // The driver brings the carried store up with the program's own converters.
    const auto saved = ConverterRegistry::shared().registrations();
    RegisterCoreDataBootstrapper();
    RegisterModelMigrator();
    TestConverter conv(p, destination());
    runInto(conv);
    ConverterRegistry::shared().setRegistrations(saved);
    ASSERT_FALSE(conv.isCancelled()) << conv.getErrorOut().localizedFailureReason().toStdString();
    // The unpacked store and what the upgrade made of it must both be gone from the run folder.
    EXPECT_EQ(runFiles(runFolder()), QStringList{"out.tf2012"});
    store::Context ctx(openStore(destination()));
    EXPECT_EQ(setting(ctx, "cWasRoundTripped"), QStringLiteral("YES"));
    EXPECT_EQ(fileBytes(older), bytes);
}

} // namespace
