/*
 * Checks the lock file that keeps two users from opening the same company file. A claim locks a
 * hidden file beside the company file and writes the holder as user@host; a refused claim reads
 * that text to tell who has it. Since the lock has to work between processes, Holder runs a helper
 * program that claims, reports the outcome in one line and keeps its claim until its input is
 * closed or it is killed. Closing a claim releases the lock and removes the file.
 */
#include "app/base/LockFile.h"

#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A holder in another process, claiming until it is told to let go (or killed).
class Holder {
public:
    // Starts the helper without waiting for it. Call answer() before relying on its claim.
    Holder(const QStringList& args) {
        process_.setProgram(testsupport::BesideTest(QStringLiteral("app_lock_holder")));
        process_.setArguments(args);
        process_.start();
    }
    // Lets the helper go even when a failed check ends the test early, so no process keeps the
    // lock.
    ~Holder() { release(); }
    // The holder's first answer: "locked" or "refused: ...".
    QString answer() {
        // Ends when a full line is there, or when the helper exits or stays silent for ten
        // seconds. What is read then is not "locked", so the test fails instead of hanging.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    void release() {
        if (process_.state() == QProcess::NotRunning)
            return;
        // The end of its input tells the helper to let go and exit normally.
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    void crash() {
        // A killed process can't clean up, so the lock file stays behind as it would after a real
        // crash.
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
};

class LockFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        company = dir.filePath(QStringLiteral("Acme.tf2012"));
        lock = dir.filePath(QStringLiteral(".Acme.tf2012.lock"));
        QFile f(company);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Returns the key in angle brackets, so a test can see which text was chosen. One key gets
        // a real pattern to show that the holder's name is filled in.
        AppServices::setLocalizer([](const QString& key) {
            if (key == QStringLiteral("FileInUseByError"))
                return QStringLiteral("In use by %1.");
            return QStringLiteral("<") + key + QStringLiteral(">");
        });
    }
    void TearDown() override { AppServices::setLocalizer({}); }
    static QString readAll(const QString& path) {
        // A missing file gives a text of its own, so that it can't be taken for an empty one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(missing)");
    }

    QTemporaryDir dir;
    QString company;
    QString lock;
    // Taken from the same function the claims use, so the expected text fits whichever machine
    // runs the test.
    const QString host = TFExclusiveFileOpener::holderHostName();
};

TEST_F(LockFile, TwoProcessesGetOneClaimAndOneRefusal) {
    Holder first({QStringLiteral("claim"), company, QStringLiteral("Alice Longname")});
    ASSERT_EQ(first.answer(), QStringLiteral("locked"));
    EXPECT_EQ(readAll(lock), QStringLiteral("Alice Longname@") + host);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
    // The owner alone can read and write the file, which contains a user name.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TFError error;
    EXPECT_FALSE(TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), &error));
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("In use by Alice Longname@") + host + QStringLiteral("."));
    EXPECT_EQ(error.localizedRecoverySuggestion(), QStringLiteral("<FileInUseRecovery>"));
    EXPECT_EQ(error.domain.text(), QStringLiteral("com.norvane.Tallyfold2012.ErrorDomain"));
    EXPECT_EQ(error.code, 0);
    // A third process is refused as well; the refusals leave the holder's name alone.
    Holder third({QStringLiteral("claim"), company, QStringLiteral("Carol")});
    EXPECT_TRUE(third.answer().startsWith(QStringLiteral("refused: ")));
    EXPECT_EQ(readAll(lock), QStringLiteral("Alice Longname@") + host);

    // The holder crashes: its lock goes with it, and the file then names only the new holder.
    first.crash();
    // The file alone does not mean that it is in use. The system dropped the lock when the process
    // died, so the next claim succeeds although the file is still there.
    EXPECT_TRUE(QFile::exists(lock));
    auto mine = TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), &error);
    ASSERT_TRUE(mine);
    // Transient means that closing also deletes the file, as the check after close() shows.
    EXPECT_TRUE(mine->transient());
    EXPECT_EQ(readAll(lock), QStringLiteral("Bob@") + host);
    mine->close();
    EXPECT_FALSE(QFile::exists(lock));
    // Closing twice must do no harm, as the destructor closes once more.
    mine->close();
}

TEST_F(LockFile, ProcessesStartedTogetherGetExactlyOneClaim) {
    std::vector<std::unique_ptr<Holder>> holders;
    // All four are started before the first answer is read, so their claims can overlap. The
    // winner stays alive in the vector, so a late starter can't get the lock after it.
    for (int i = 0; i < 4; ++i)
        holders.push_back(std::make_unique<Holder>(
            QStringList{QStringLiteral("claim"), company, QStringLiteral("User %1").arg(i)}));
    int claims = 0;
    for (auto& h : holders)
        claims += h->answer() == QStringLiteral("locked");
    EXPECT_EQ(claims, 1);
}

TEST_F(LockFile, RefusalNamesTheKindOfHolder) {
    const struct {
        // The first case claims under the server's user name, which selects the server texts. The
        // second locks the lock file itself and writes no name, so the error can't say who holds
        // it.
        QStringList args;
        QString description;
        QString recovery;
    } cases[] = {
        {{QStringLiteral("claim"), company, QStringLiteral("Tallyfold Server")},
         QStringLiteral("<FileInUseByServerError>"),
         QStringLiteral("<FileInUseServerRecovery>")},
        {{QStringLiteral("empty"), lock},
         QStringLiteral("<FileInUseError>"),
         QStringLiteral("<FileInUseRecovery>")},
    };
    for (const auto& c : cases) {
        Holder holder(c.args);
        ASSERT_EQ(holder.answer(), QStringLiteral("locked"));
        TFError error;
        EXPECT_FALSE(TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), &error));
        EXPECT_EQ(error.localizedDescription(), c.description);
        EXPECT_EQ(error.localizedRecoverySuggestion(), c.recovery);
        // The caller may pass no error object, and the refusal must still work.
        EXPECT_FALSE(TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), nullptr));
        holder.release();
        // The next case must start without a file left from this one.
        QFile::remove(lock);
    }
}

// Some kinds of file lock belong to the whole process and would let it claim twice, so this case
// needs its own test.
TEST_F(LockFile, SecondClaimInTheSameProcessIsRefused) {
    auto first = TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Alice"), nullptr);
    ASSERT_TRUE(first);
    TFError error;
    EXPECT_FALSE(TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), &error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("In use by Alice@") + host + QStringLiteral("."));
    first.reset(); // closing on destruction releases and removes
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), nullptr));
}

TEST_F(LockFile, StaleLongerHolderIsOverwrittenWhole) {
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Left by an earlier holder and locked by nobody. It is longer than the new text, so
        // without cutting the file to length the end of the old name would remain after "Bo@" and
        // the host.
        f.write("A much longer name of an earlier holder@somewhere.example");
    }
    auto opener = TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bo"), nullptr);
    ASSERT_TRUE(opener);
    EXPECT_EQ(readAll(lock), QStringLiteral("Bo@") + host);
}

TEST_F(LockFile, ReadOnlyOpenerNeitherLocksNorDeletes) {
    auto holder = TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Alice"), nullptr);
    ASSERT_TRUE(holder);
    auto reader = TFExclusiveFileOpener::openerWithURL(lock, QStringLiteral("Bob"));
    EXPECT_TRUE(reader->isOpen());
    EXPECT_EQ(reader->contents(), QStringLiteral("Alice@") + host);
    // Even when marked transient, a reader must not delete the file, because it never held the
    // lock and Alice still does.
    reader->setTransient(true);
    reader->close();
    EXPECT_TRUE(QFile::exists(lock));
    // For a missing file the result is an opener that is not open, rather than a null pointer.
    EXPECT_FALSE(
        TFExclusiveFileOpener::openerWithURL(dir.filePath(QStringLiteral("none")), QString())->isOpen());
}

TEST_F(LockFile, DoesNotFollowALinkPlantedAtTheLockPath) {
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The lock path is now a link to another file. Following it would overwrite that file with the
    // holder's name, so the claim has to fail and leave the text as it was.
    ASSERT_TRUE(QFile::link(victim, lock));
    EXPECT_FALSE(TFExclusiveFileOpener::openTokenLockFile(company, QStringLiteral("Bob"), nullptr));
    EXPECT_EQ(readAll(victim), QStringLiteral("keep me"));
}

} // namespace
