// The converter base: the old-layout bookkeeping from the model, progress texts and the cancel poll, the
// first error, chunked saves with the validation default put back, and relationship wiring in memory and
// by SQL.

#include "support/ConvertFixtures.h"

#include "convert/conversion/FileConverter.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// The tests run the old-layout bookkeeping and the converter against the three small entities
// spelled out here, and against the current model where real column names matter. The wiring tests
// share a fixture that creates a destination file, registers objects by record number together
// with the raw numbers of their targets, and leaves a connect step to turn those numbers into
// links. The result is then read back from the file with plain sqlite3, so what counts is what
// reached the disk. Several tests change state shared by the whole process (tick source, view
// factory, abort flag, user defaults) and must put it back before they end.
const char kTinyModel[] = R"(model Tiny
entity heads HeadMO
    recNum int32 required default=0 tf2009=recNum
    name string tf2009=hdrName
    lines ->> lines inverse=headMO
    others ->> lines inverse=otherMO
end
entity lines LineMO
    recNum int32 required default=0 tf2009=recNum
    memo string
    headMO -> heads inverse=lines tf2009=hdr
    otherMO -> heads inverse=others tf2009=other
end
entity itemHistories HistMO
    recNum int32 required default=0 tf2009=recNum
    when date tf2009=date
end
)";

// Parsed on the first call and shared from then on; the model is const, so one test can't alter it
// for the next.
std::shared_ptr<const store::Model> tinyModel() {
    static const auto model = parseModel(QString::fromLatin1(kTinyModel), QStringLiteral("Tiny"));
    return model;
}

TEST(EntityInfo, FromTheModelsAnnotations) {
    const auto model = tinyModel();
    const TFEntityInfo heads(*model->entity(u"heads"), 0);
    EXPECT_EQ(heads.tf2009attributeNames(), QStringList({"recNum", "hdrName"}));
    EXPECT_EQ(heads.tf2009attributes().front()->name, "recNum");
    EXPECT_TRUE(heads.moHasRecNum());
    // The entity does have two to-many relationships, but neither carries a tf2009 name, and only
    // named ones count here.
    EXPECT_FALSE(heads.moHasRelationships());
    EXPECT_TRUE(heads.hasRecNumMap());
    EXPECT_FALSE(heads.hasRelationshipRecNums()); // no relationships: no buffer
    // The 0 passed as second argument gives a capacity of 1000, while the 7 passed below is kept
    // as it is.
    EXPECT_EQ(heads.capacity(), 1000u);

    TFEntityInfo lines(*model->entity(u"lines"), 7);
    EXPECT_EQ(lines.tf2009relationshipNames(), QStringList({"hdr", "other"}));
    EXPECT_TRUE(lines.hasRelationshipRecNums());
    EXPECT_EQ(lines.capacity(), 7u);
    lines.appendRecord(5, {1});
    // The buffer is flat: the record's own number, then one slot for each tf2009 relationship in
    // the order of the names. Record 5 was given only the target 1 for hdr, so the slot of other
    // is filled with 0.
    EXPECT_EQ(lines.relationshipRecNums(), std::vector<quint32>({5, 1, 0}));

    // These two map "recNum" but are never looked up by it.
    const TFEntityInfo histories(*model->entity(u"itemHistories"), 0);
    EXPECT_FALSE(histories.moHasRecNum());
    EXPECT_FALSE(histories.hasRecNumMap());
}

TEST(EntityInfo, OldLayoutNamesOnlyWhereTheyCanBeRead) {
    QString problem;
    EXPECT_TRUE(CheckTf2009Annotations(*tinyModel(), &problem));
    EXPECT_TRUE(CheckTf2009Annotations(*store::CoreDataSimpleDocument::currentModel(), &problem));
    // Each row is one attribute line to add to the model, with whether the check should accept its
    // type. The transient row is refused here although a plain string is fine, as memo and name
    // show.
    const struct {
        const char* line;
        bool fits;
    } rows[] = {
        {"    extra double tf2009=x", false},
        {"    extra int64 tf2009=x", false},
        {"    extra string transient tf2009=x", false},
        {"    extra blob tf2009=x", true},
        {"    extra bool tf2009=x", true},
    };
    for (const auto& row : rows) {
        QString text = QString::fromLatin1(kTinyModel);
        // The memo line occurs once, inside lines, which is why the reported problem is
        // lines.extra. If its wording or indent in the model text changed, nothing would be
        // replaced: the refused rows would fail and the accepted ones would pass without testing
        // anything.
        text.replace(QStringLiteral("    memo string\n"),
                     QStringLiteral("    memo string\n") + row.line + "\n");
        const auto model = parseModel(text, QStringLiteral("Tiny"));
        ASSERT_TRUE(model);
        EXPECT_EQ(CheckTf2009Annotations(*model, &problem), row.fits) << row.line;
        if (!row.fits) {
            EXPECT_EQ(problem, "lines.extra");
        }
    }
    // A transient one is read only in the note pads.
    QString pads =
        QString::fromLatin1(kTinyModel) + "entity notePads PadMO\n    text string transient tf2009=t\nend\n";
    EXPECT_TRUE(CheckTf2009Annotations(*parseModel(pads, QStringLiteral("Tiny")), &problem));
}

// The current model names the columns of the last SQLite layout: the lines of a transaction by their
// header, accounts and names, a flag the layout spells in capitals, and no double or binary value.
TEST(EntityInfo, TheCurrentModelNamesTheLastSqliteColumns) {
    const auto model = store::CoreDataSimpleDocument::currentModel();
    const TFEntityInfo targs(*model->entity(u"targs"), 0);
    EXPECT_TRUE(targs.moHasRecNum());
    EXPECT_EQ(targs.tf2009attributeNames().front(), "recNum");
    EXPECT_TRUE(targs.tf2009attributeNames().contains("ISLCB"));
    // The lists are compared by position, so the same names in another order fail too.
    EXPECT_EQ(targs.tf2009relationshipNames(), QStringList({"master", "accnt", "siblingAccnt", "name",
                                                            "siblingName", "item", "payMeth", "lastEditBy"}));
    const TFEntityInfo masters(*model->entity(u"masters"), 0);
    EXPECT_TRUE(masters.tf2009relationshipNames().contains("templateRecNum"));
    for (const store::EntityDesc& e : model->entities()) {
        for (const store::PropertyDesc& p : e.properties) {
            if (p.isAttribute() && (p.type == store::AttrType::Binary || p.type == store::AttrType::Double)) {
                EXPECT_FALSE(p.userInfo.contains(QStringLiteral("tf2009")))
                    << qPrintable(e.name + '.' + p.name);
            }
        }
    }
}

// Records what the progress window is told.
class RecordedProgress {
public:
    // The clock and the factory have to be in place before DoWorking, which asks for the window at
    // once. Each reading of the clock moves it on by 1000, so time seems to pass between calls
    // without any waiting. Both lambdas hold this, so the object must stay where it was built.
    RecordedProgress() {
        TFWorking::setTickSource([this] { return m_tick += 1000; });
        m_previous = TFWorking::setViewFactory([this] { return std::make_unique<View>(&texts); });
        DoWorking(0, kWorkingShowAtOnce, QStringLiteral("Converting"));
    }
    // The work ends first, while texts is still there for the view to write to. The factory and
    // the tick source go next, because both refer to this object and would otherwise outlive it.
    ~RecordedProgress() {
        EndWorking();
        TFWorking::setViewFactory(std::move(m_previous));
        TFWorking::setTickSource({});
    }
    QStringList texts;

private:
    // Only the progress text is recorded; the other overrides do just enough to satisfy the
    // interface.
    class View : public WorkingView {
    public:
        explicit View(QStringList* texts) : m_texts(texts) {}
        void setShowCancelButton(bool) override {}
        void setIndeterminate() override {}
        void restoreFrame(const QString&) override {}
        void centre() override {}
        void setTitle(const QString&) override {}
        void setProgressText(const QString& text) override { *m_texts << text; }
        void setBarText(const QString&) override {}
        void setBarPercent(int) override {}
        void showWindow() override {}
        bool runModalSessionOnce() override { return true; }
        void closeWindow() override {}

    private:
        // Not owned: it points at the texts of the enclosing recorder.
        QStringList* m_texts;
    };
    uint32_t m_tick = 0;
    WorkingViewFactory m_previous;
};

TEST(ConverterProgress, TextsCountsAndTheCancelPoll) {
    RecordedProgress progress;
    TFFileConverter converter{QString(), QString()};
    converter.setActivityMsg(QStringLiteral("Accounts"), false, 0);
    EXPECT_EQ(progress.texts, QStringList({"Accounts"})); // count 0 and a new text: the text alone
    // The empty text keeps the heading Accounts. Of the 120 calls just one adds an entry: 50 shows
    // nothing, 100 is shown, and 150 is never reached.
    for (quint64 n = 1; n <= 120; ++n)
        converter.setActivityMsg(QString(), false, n);
    // About every 50 records (the new text took the first 50), the number a multiple of 50 below the count.
    EXPECT_EQ(progress.texts, QStringList({"Accounts", "Accounts (100)"}));
    converter.setActivityMsg(QString(), false, 100);
    EXPECT_EQ(progress.texts.size(), 2);
    EXPECT_FALSE(converter.isCancelled());
    // A count not above the last shown changes nothing on screen, yet the cancel is still asked for.
    TFWorking::sharedInstance().setUserAborted();
    converter.setActivityMsg(QString(), false, 101);
    EXPECT_EQ(progress.texts.size(), 2);
    EXPECT_TRUE(converter.isCancelled());
    // The flag sits in the shared instance, so it would still be set for the tests that run after
    // this one.
    TFWorking::sharedInstance().resetUserAborted();
}

TEST(ConverterErrors, OnlyTheFirstErrorAndNoneAfterACancel) {
    TFFileConverter first{QString(), QString()};
    // Recording an error also cancels the converter, and the second reason doesn't replace the
    // first.
    TF_CONVERT_ERROR(first, QStringLiteral("first reason"));
    TF_CONVERT_ERROR(first, QStringLiteral("second reason"));
    EXPECT_TRUE(first.isCancelled());
    EXPECT_EQ(first.getErrorOut().localizedFailureReason(), "first reason");

    TFFileConverter cancelled{QString(), QString()};
    cancelled.cancel();
    // After a plain cancel, a late failure is dropped: the converter reports no error, and the
    // error handed out carries no user info.
    TF_CONVERT_ERROR(cancelled, QStringLiteral("late"));
    EXPECT_FALSE(cancelled.hasError());
    EXPECT_TRUE(cancelled.getErrorOut().userInfo.isEmpty());

    // An exception of the program inside the step is a cancel.
    class Throwing : public TFFileConverter {
    public:
        using TFFileConverter::TFFileConverter;
        void convertContents() override { ThrowRuntimeError(QStringLiteral("broken")); }
    } throwing{QString(), QString()};
    // The exception has to end inside run(); if it got out, the test would fail before the check
    // below.
    throwing.run();
    EXPECT_TRUE(throwing.isCancelled());
}

// GoogleTest builds a new fixture for each test, so each one works in its own temporary directory,
// which goes away with it.
class Wiring : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file() const { return dir.filePath(QStringLiteral("tiny.tf2012")); }

    // Heads 1 and 2; line 1 -> head 1, line 2 -> head 99 (not converted) and 0, line 3 -> head 2 and 1.
    void convert(TFFileConverter& c, bool chunks) {
        ASSERT_TRUE(c.createDestinationFile(tinyModel()));
        store::Context& context = *c.document()->managedObjectContext();
        TFEntityInfo& heads = c.entityInfo(QStringLiteral("heads"));
        TFEntityInfo& lines = c.entityInfo(QStringLiteral("lines"));
        for (int h = 1; h <= 2; ++h) {
            store::ObjectPtr head = context.insert(QStringLiteral("heads"));
            head->setValue(u"recNum", h);
            heads.noteObject(quint32(h), head);
        }
        // With chunks, the heads are saved before the lines exist, so the connect step has to join
        // rows from two separate saves. Without chunks, nothing is saved in this helper.
        if (chunks) {
            ASSERT_TRUE(c.processChunk(context));
        }
        const std::vector<quint32> targets[] = {{1, 0}, {99, 0}, {2, 1}};
        for (int l = 1; l <= 3; ++l) {
            store::ObjectPtr line = context.insert(QStringLiteral("lines"));
            line->setValue(u"recNum", l);
            lines.noteObject(quint32(l), line);
            lines.appendRecord(quint32(l), targets[l - 1]);
        }
        if (chunks) {
            ASSERT_TRUE(c.processChunk(context));
        }
    }
    // recNum -> (head's recNum, other's recNum), 0 for none, read with sqlite3.
    QMap<int, QPair<int, int>> links() {
        QMap<int, QPair<int, int>> out;
        sqlite3* db = nullptr;
        // A separate read-only connection sees only what is committed to the file, not what the
        // converter holds in memory.
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file()).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // Tables and columns are the model's names in capitals behind a Z, and a link holds the
        // target's Z_PK, not its record number. The left joins keep lines that have no head;
        // coalesce turns their NULL into 0.
        EXPECT_EQ(sqlite3_prepare_v2(
                      db,
                      "SELECT l.ZRECNUM, coalesce(h.ZRECNUM, 0), coalesce(o.ZRECNUM, 0) FROM ZLINES l "
                      "LEFT JOIN ZHEADS h ON h.Z_PK = l.ZHEADMO LEFT JOIN ZHEADS o ON o.Z_PK = l.ZOTHERMO",
                      -1, &s, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.insert(sqlite3_column_int(s, 0), {sqlite3_column_int(s, 1), sqlite3_column_int(s, 2)});
        // The statement must be finalized first, as sqlite3_close refuses to close a connection
        // with open statements.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    QTemporaryDir dir;
};

const QMap<int, QPair<int, int>> kWired = {{1, {1, 0}}, {2, {0, 0}}, {3, {2, 1}}};

TEST_F(Wiring, InMemory) {
    TFFileConverter c{QString(), file()};
    convert(c, false);
    // Nothing was saved up to here, so the links read below also show that this step writes the
    // file.
    c.connectSmallishFile();
    ASSERT_FALSE(c.isCancelled());
    // The bookkeeping is released once the links are made.
    EXPECT_TRUE(c.perEntityInfo().empty());
    EXPECT_EQ(links(), kWired);
    EXPECT_FALSE(QFileInfo::exists(file() + "-journal") || QFileInfo::exists(file() + "-wal"));
}

TEST_F(Wiring, BySqlWithOneStatementPerRecordThatHasATarget) {
    TFFileConverter c{QString(), file()};
    convert(c, true);
    c.connectLargishFile(file());
    ASSERT_FALSE(c.isCancelled()) << c.getErrorOut().localizedFailureReason().toStdString();
    EXPECT_EQ(links(), kWired);
    EXPECT_EQ(c.wiringStatements(), 2u); // line 2's targets are all missing: no statement
    EXPECT_FALSE(QFileInfo::exists(file() + "-journal") || QFileInfo::exists(file() + "-wal"));
}

TEST_F(Wiring, AFailingUpdateCancelsWithItsError) {
    TFFileConverter c{QString(), file()};
    convert(c, true);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &db), SQLITE_OK);
    sql(db, "CREATE TRIGGER refuse BEFORE UPDATE ON ZLINES WHEN NEW.ZRECNUM = 3 "
            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    sqlite3_close(db);
    c.connectLargishFile(file());
    EXPECT_TRUE(c.isCancelled());
    EXPECT_TRUE(c.getErrorOut().localizedFailureReason().contains("injected failure"));
    // The entity's transaction was rolled back whole.
    EXPECT_EQ(links().value(1), qMakePair(0, 0));
}

TEST_F(Wiring, TheValidationDefaultIsBackAfterEverySave) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The defaults object is shared by the process, so it is pointed at a file in the temporary
    // directory before any key is touched.
    defaults.setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    class ThrowingSave : public TFFileConverter {
    public:
        using TFFileConverter::TFFileConverter;
        bool throws = false;
        // Starts as true, so a false seen later can only have been read during a save.
        bool sawValidation = true;

    protected:
        bool saveContext(store::Context& context, store::Error* error) override {
            sawValidation =
                UserDefaults::standardUserDefaults().boolForKey(store::kShouldDoCoreDataValidationDefault);
            if (throws)
                ThrowRuntimeError(QStringLiteral("save raised"));
            return TFFileConverter::saveContext(context, error);
        }
    } c{QString(), file()};
    // The default must return to the state it had: stored as true in the first pass, not stored at
    // all in the second. Writing back a plain value would break the second case.
    for (const bool stored : {true, false}) {
        if (stored)
            defaults.setObject(store::kShouldDoCoreDataValidationDefault, true);
        else
            defaults.removeObjectForKey(store::kShouldDoCoreDataValidationDefault);
        // The document is created in the first pass and used again in the second.
        if (!c.document()) {
            ASSERT_TRUE(c.createDestinationFile(tinyModel()));
        }
        c.throws = false;
        c.document()->managedObjectContext()->insert(QStringLiteral("heads"));
        ASSERT_TRUE(c.processChunk(*c.document()->managedObjectContext()));
        EXPECT_FALSE(c.sawValidation);
        EXPECT_EQ(defaults.hasStoredValue(store::kShouldDoCoreDataValidationDefault), stored);
        c.throws = true;
        // The exception travels on through processChunk, and the default must be put back on that
        // path as well.
        EXPECT_THROW(c.processChunk(*c.document()->managedObjectContext()), TFException);
        EXPECT_EQ(defaults.hasStoredValue(store::kShouldDoCoreDataValidationDefault), stored);
        if (stored) {
            EXPECT_TRUE(defaults.boolForKey(store::kShouldDoCoreDataValidationDefault));
        }
    }
    // The key is removed while the temporary file is still in use; then the shared object lets go
    // of a path that disappears with the fixture.
    defaults.removeObjectForKey(store::kShouldDoCoreDataValidationDefault);
    defaults.setStorageFile(QString());
}

} // namespace
