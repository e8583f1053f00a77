// The built online backup utility as a process: started by hand it says who starts it; started as the
// main program starts it, it links up with the token on its standard input.

#include "platform/BackupUtilityLink.h"
#include "platform/LocalLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BackupUtilityProgram, StartedByHandItSaysWhoStartsItAndEnds) {
    QProcess utility;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The option is appended to the existing value, so other sanitizer settings stay in force. A
    // leak report at exit could otherwise replace the exit code 2 checked below.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    utility.setProcessEnvironment(env);
    utility.start(QStringLiteral(TF_TFMOBILEMEBACKUP), {});
    ASSERT_TRUE(utility.waitForFinished(30000));
    EXPECT_EQ(utility.exitCode(), 2);
    EXPECT_TRUE(utility.readAllStandardError().contains("started by Tallyfold"));
}

TEST(BackupUtilityProgram, StartedAsTheMainProgramStartsItItLinksUpWithTheToken) {
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(locallink::EnsurePrivateFolder(runtime));
    locallink::Listener listener(runtime);
    const QByteArray token = locallink::NewToken();
    // Listening starts before the child is launched, so the socket is there when the child
    // connects. The process id in the name keeps parallel test runs apart.
    ASSERT_TRUE(listener.listen(backuplink::SocketName(QCoreApplication::applicationPid()), token));
    bool refused = false;
    QObject::connect(&listener, &locallink::Listener::refused, [&] { refused = true; });
    QProcess utility;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Settings and data go to the temporary folder, so the run does not touch those of the user.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    utility.setProcessEnvironment(env);
    utility.start(QStringLiteral(TF_TFMOBILEMEBACKUP), {QStringLiteral("--link"), listener.socketPath()});
    ASSERT_TRUE(utility.waitForStarted(10000));
    // The token is sent as one line of hex on standard input, which keeps it out of the argument
    // list; only the socket path is passed there.
    utility.write(token.toHex() + '\n');
    utility.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // The listener lives in this thread and needs its events processed to accept the child. The
    // wait ends at a link, a refusal or 30 seconds, whichever comes first.
    while (!listener.peer() && !refused && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(listener.peer() && listener.peer()->isConnected());
    EXPECT_FALSE(refused);
    // A linked utility is not expected to end by itself, so it is stopped and waited for before
    // the temporary folder goes away.
    utility.kill();
    utility.waitForFinished(10000);
}

} // namespace
