// The schema updater over a copy: the version steps in order from the source's version, the history row of
// schema 199, the names of the source's generation, a writable copy, and refusals that leave the source
// as it was.

#include "support/ConvertFixtures.h"

#include "convert/conversion/SchemaUpdater.h"
#include "core/base/AppServices.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// An updater whose steps note their numbers and add a column each, as the upgrade steps do.
class NotingUpdater : public SchemaUpdater {
public:
    using SchemaUpdater::SchemaUpdater;
    // The numbers of the steps in the order they ran, including one that failed.
    QList<int> ran;
    // No step has the number 0, so by default none fails.
    int failAt = 0;

protected:
    // The std::map keeps the steps sorted by version number. The lambdas hold this, so they must
    // not outlive the updater.
    std::map<int, Step> updateSteps() override {
        std::map<int, Step> steps;
        for (const int n : {61, 66, 73, 84, 85, 86, 87, 88, 89, 90, 91, 92}) {
            steps.emplace(n, [this, n] {
                // Noted before the change is tried, so that a failing step shows up in the list as
                // well.
                ran << n;
                // The result is not looked at: the updater has to find the failure on the
                // connection by itself. An expression in parentheses is refused as a default,
                // which is how failAt makes its step fail.
                database()->addColumn(
                    QStringLiteral("accounts"), QStringLiteral("c%1").arg(n), QStringLiteral("INTEGER"),
                    n == failAt ? QStringLiteral("(SELECT 1)") : QStringLiteral("0"), QString());
            });
        }
        return steps;
    }
};

class Updater : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes a file whose history has the single row for this version. The name depends on the
    // version alone, so asking twice for one version writes to the same path.
    QString source(int version) {
        const QString path = dir.filePath(QStringLiteral("Acme%1.tf2009").arg(version));
        writeSchemaFile(path, {{version, QStringLiteral("2009-01-01T00:00:00+0000")}});
        return path;
    }
    // Only a path; the file comes into being when an updater creates its destination.
    QString copy() const { return dir.filePath(QStringLiteral("copy")); }
    QTemporaryDir dir;
};

TEST_F(Updater, StepsRunInOrderFromTheSourcesVersionAndEndAt199) {
    // The clock is fixed because the history row for 199 carries the time of the upgrade, checked
    // to the second below.
    AppServices::setClock([] { return QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7), QTimeZone::utc()); });
    const QString from84 = source(84);
    const FileState before = stateOf(from84);
    NotingUpdater updater(from84, copy());
    EXPECT_EQ(updater.colloquialVersionName(), "TF2009");
    updater.run();
    // Put back before the next ASSERT, which could leave the test early and keep the fixed time
    // for tests that follow.
    AppServices::setClock({});
    ASSERT_FALSE(updater.isCancelled()) << updater.getErrorOut().localizedFailureReason().toStdString();
    // The source is already at 84, so that step is not run again.
    EXPECT_EQ(updater.ran, QList<int>({85, 86, 87, 88, 89, 90, 91, 92}));
    EXPECT_EQ(stateOf(from84), before);
    // The highest step is 92, so 199 is written by the updater after the steps and not by one of
    // them.
    EXPECT_EQ(RetrieveSchemaVersion(copy()), 199);
    EXPECT_EQ(classifyDocument(copy()), kSchema199File);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy()).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT updateDate FROM schemaHistory WHERE version = 199", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "2027-03-04T05:06:07+0000");
    sqlite3_finalize(s);
    sqlite3_close(db);

    // Version 60 lies below the lowest step, so all twelve run.
    NotingUpdater all(source(60), dir.filePath(QStringLiteral("copy60")));
    EXPECT_EQ(all.colloquialVersionName(), "TF2006");
    EXPECT_EQ(all.colloquialFileName(), "Tallyfold Mac 2006");
    all.run();
    EXPECT_EQ(all.ran.first(), 61);
    EXPECT_EQ(all.ran.size(), 12);
    // The name is known without a call of run(), from the source's version alone.
    EXPECT_EQ(NotingUpdater(source(72), copy()).colloquialVersionName(), "TF2007");
}

TEST_F(Updater, AFailedStepCancelsAndTheSourceStaysAsItWas) {
    const QString from84 = source(84);
    const FileState before = stateOf(from84);
    NotingUpdater updater(from84, copy());
    updater.failAt = 87;
    updater.run();
    EXPECT_TRUE(updater.isCancelled());
    // Step 87 was started and failed; 88 and those after it must not start.
    EXPECT_EQ(updater.ran, QList<int>({85, 86, 87}));
    EXPECT_EQ(stateOf(from84), before);
    // A half-upgraded copy must not carry the final version, or it would look finished.
    EXPECT_NE(RetrieveSchemaVersion(copy()), 199);

    // A file whose schema holds a trigger is refused with a clear message.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(from84).constData(), &db), SQLITE_OK);
    // Added through plain SQLite, after the check that the failed run left the source unchanged.
    sql(db, "CREATE TRIGGER t AFTER INSERT ON accounts BEGIN DELETE FROM accounts; END");
    sqlite3_close(db);
    NotingUpdater hostile(from84, copy());
    hostile.run();
    EXPECT_TRUE(hostile.isCancelled());
    EXPECT_TRUE(hostile.getErrorOut().localizedFailureReason().contains("triggers or views"));
    // The refusal comes before the first step.
    EXPECT_TRUE(hostile.ran.isEmpty());
}

TEST_F(Updater, ACopyThatCannotBeWrittenGetsTheFirstMaskThatWorks) {
    QList<QFileDevice::Permissions> seen;
    // The check is a static hook shared by all updaters. This one notes the permissions at each
    // question and says yes at the third: as copied, with the owner mask, with the group mask.
    SchemaUpdater::writableCheck() = [&](const QString& path) {
        seen << QFile::permissions(path);
        return seen.size() == 3; // writable once the group mask was tried
    };
    const QString from = source(84);
    QFile::setPermissions(from, QFile::ReadOwner | QFile::ReadGroup);
    SchemaUpdater updater(from, copy());
    EXPECT_TRUE(updater.createDestinationFile());
    QFile::setPermissions(copy(), QFile::ReadOwner | QFile::WriteOwner);
    // Cleared before the ASSERT below can leave the test, since the lambda refers to the local
    // list seen.
    SchemaUpdater::writableCheck() = {};
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[1] & QFile::WriteOwner);
    EXPECT_TRUE(seen[2] & QFile::WriteGroup);
    EXPECT_FALSE(seen[2] & QFile::WriteOwner); // the masks do not accumulate
}

} // namespace
