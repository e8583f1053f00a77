// A fatal signal in another process: the crash log with its call stack and the reporter with its
// environment; and an exception that escapes an event handler, which only shows an alert.

#include "core/base/CrashHandler.h"
#include "core/base/AlertService.h"
#include "core/base/Exceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace {

// The crashing process: installs the handler as the program does and dies of SIGSEGV.
TEST(CrashChild, DiesOfASegmentationFault) {
    // Set only by the fixture's crash(), so an ordinary run of the whole test program skips this
    // test instead of dying in it.
    const QByteArray mode = qgetenv("TF_CRASH_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the crashing process of the crash tests";
    const bool withDestination = mode == "full";
    // The icon lies in the home directory because the tests expect its path to be handed on
    // shortened to ~/icon.png.
    CrashHandler::startCrashHandingForApplicationNamed(
        QStringLiteral("Tallyfold"), QStringLiteral("com.norvane.tallyfold"),
        QDir::homePath() + QStringLiteral("/icon.png"), QString::fromLocal8Bit(qgetenv("TF_CRASH_REPORTER")),
        QStringLiteral("TallyfoldTest"), withDestination ? QStringLiteral("reports@example.test") : QString(),
        QString::fromLocal8Bit(qgetenv("TF_CRASH_LOGS")));
    if (withDestination)
        CrashHandler::sharedCrashHandler().setSpecificDetails(QStringLiteral("The ledger did not balance"));
    // The signal is raised last, as the handler and the details must be in place before it.
    std::raise(SIGSEGV);
}

// Each test gets a fresh fixture and so its own directory, which keeps one test from reading the
// reporter output or log of another.
class CrashHandling : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reporter = dir.filePath(QStringLiteral("reporter.sh"));
        output = dir.filePath(QStringLiteral("reporter.out"));
        QFile script(reporter);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n/usr/bin/env > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(output)
                         .toUtf8());
        // Closing writes out the buffered text and ends the write access; Linux refuses to execute
        // a file that is still open for writing.
        script.close();
        // The shell has to read the script as well as execute it, so both permissions are needed.
        QFile::setPermissions(reporter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Runs the crashing process; answers the reporter's environment (empty when it did not run).
    QStringList crash(const char* mode) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TF_CRASH_CHILD"), QString::fromLatin1(mode));
        env.insert(QStringLiteral("TF_CRASH_REPORTER"), reporter);
        env.insert(QStringLiteral("TF_CRASH_LOGS"), dir.filePath(QStringLiteral("Logs")));
        // The sanitizers must not take the signal first.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:detect_leaks=0"));
        child.setProcessEnvironment(env);
        // Starts this same test program again, with a filter that matches the crashing test alone,
        // so the child cannot start further children.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashChild.*")});
        // EXPECT rather than ASSERT, because the fatal form works only in functions that return
        // void.
        EXPECT_TRUE(child.waitForFinished(30000));
        // A child that skipped its test or returned normally fails here, with its output as the
        // message.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
        // The reporter is a process of its own and may still be running when the child is gone, so
        // its file gets up to 10 more seconds.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(output) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir;
    QString reporter;
    QString output;
};

TEST_F(CrashHandling, ASegmentationFaultWritesTheLogAndStartsTheReporter) {
    const QStringList env = crash("full");
    // Matches a whole NAME=value entry, so a value with extra text would fail too.
    EXPECT_TRUE(env.contains(QStringLiteral("LogFileBaseNameKey=TallyfoldTest")));
    EXPECT_TRUE(env.contains(QStringLiteral("ApplicationNameKey=Tallyfold")));
    EXPECT_TRUE(env.contains(QStringLiteral("ApplicationBundleIDKey=com.norvane.tallyfold")));
    EXPECT_TRUE(env.contains(QStringLiteral("ApplicationIconKey=~/icon.png")));
    EXPECT_TRUE(env.contains(QStringLiteral("EmailDestinationKey=reports@example.test")));
    EXPECT_TRUE(env.contains(QStringLiteral("SpecificDetailsKey=The ledger did not balance")));

    const QString log = dir.filePath(QStringLiteral("Logs/TallyfoldTest.crash.log"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Signal 11"));
    EXPECT_TRUE(text.contains("The ledger did not balance"));
    // The call stack names the program's own code.
    EXPECT_TRUE(text.contains("app_tests") || text.contains("libtfcore")) << text.toStdString();
    // Keeps just the group and other read bits; none may be set, since the log can hold details of
    // the user's data.
    EXPECT_EQ(QFile::permissions(log) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(CrashHandling, WithoutADestinationOnlyTheFirstFourKeysAreHandedOn) {
    const QStringList env = crash("nodest");
    // Also proves that the reporter ran: with an empty list the loop below would pass without
    // checking anything.
    EXPECT_TRUE(env.contains(QStringLiteral("ApplicationIconKey=~/icon.png")));
    for (const QString& entry : env) {
        EXPECT_FALSE(entry.startsWith(QStringLiteral("EmailDestinationKey="))) << entry.toStdString();
        EXPECT_FALSE(entry.startsWith(QStringLiteral("SpecificDetailsKey="))) << entry.toStdString();
    }
}

// An object whose event handler fails.
class Failing : public QObject {
public:
    bool event(QEvent*) override {
        throw TFException(QStringLiteral("NSRangeException"), QStringLiteral("index 7 beyond bounds"));
    }
};

TEST(UncaughtExceptions, AnExceptionFromAnEventHandlerShowsTheAlertAndTheProgramGoesOn) {
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to, and therefore destroyed before it.
    ScopedAlertPresenter scoped(&alerts);
    Failing failing;
    QEvent event(QEvent::User);
    EXPECT_FALSE(DeliverCatchingExceptions([&] { return QCoreApplication::sendEvent(&failing, &event); }));
    // Fatal on a mismatch, as the lines below index the list.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("An Uncaught Exception Has Occurred"));
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("index 7 beyond bounds")));
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(
        QStringLiteral("The console log may contain the stack trace.")));
    EXPECT_EQ(alerts.shown[0].buttons, QStringList{"OK"});
    // Later deliveries go on as usual.
    EXPECT_TRUE(DeliverCatchingExceptions([] { return true; }));
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void. This exception is a standard one, not a TFException.
    EXPECT_FALSE(DeliverCatchingExceptions([]() -> bool { throw std::runtime_error("disk gone"); }));
    // Two alerts for three deliveries: the successful one in between added none.
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_TRUE(alerts.shown[1].informativeText.startsWith(QStringLiteral("disk gone")));
}

} // namespace
