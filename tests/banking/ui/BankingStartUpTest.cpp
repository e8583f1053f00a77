// The program's own start-up refreshes the institution directory at the end of launch: a due directory
// runs the directory updater (a stand-in script here) once, and the directory is reloaded when it ends.

#include "banking/FIDownloadController.h"
#include "banking/FidirModel.h"
#include "banking/ui/FIDownloadProgressWindow.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "program/ui/ProgramStartUp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BankingStartUpTest, TheEndOfLaunchRefreshesADueDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    FidirModel::setDownloadDirectory(dir.filePath(QStringLiteral("Downloads")));
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const QString script = dir.filePath(QStringLiteral("updater.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\necho \"$1 $2\" >> '%1'\nexit 0\n").arg(runs).toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FIDownloadController::sharedInstance().setUpdaterProgram(script);

    program::Program program;
    ASSERT_TRUE(program.start());
    program.finishLaunching({});
    QDeadlineTimer deadline(10000);
    while ((FIDownloadController::sharedInstance().isDownloading() || !QFile::exists(runs)) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile ran(runs);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    const QString arguments = QString::fromUtf8(ran.readAll()).trimmed();
    // One run, with the directory's address and the folder it unpacks into.
    EXPECT_EQ(arguments.count(QLatin1Char('\n')), 0);
    EXPECT_TRUE(arguments.startsWith(QLatin1String("https://"))) << arguments.toStdString();
    EXPECT_TRUE(arguments.endsWith(QLatin1String("/DownloadsTempFIDir"))) << arguments.toStdString();
    EXPECT_EQ(UserDefaults::standardUserDefaults()
                  .objectForKey(QStringLiteral("TFLastFIDownloadStatusKey"))
                  .toInt(),
              0);
    EXPECT_FALSE(FidirModel::hasSharedInstance());

    program.terminate();
    FIDownloadController::sharedInstance().setUpdaterProgram(QString());
    FidirModel::setDownloadDirectory(QString());
    UserDefaults::standardUserDefaults().setStorageFile(QString());
    DebugSetLogsFolder(QString());
}

// The refresh's progress window is shown only when asked for, at the front, with its bar.
TEST(BankingStartUpTest, TheProgressWindowShowsWhenAskedFor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    program::Program program;
    ASSERT_TRUE(program.start());
    auto* view = dynamic_cast<banking::FIDownloadProgressPresenter*>(
        FIDownloadController::sharedInstance().progressView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->window() && view->window()->isVisible());
    FIDownloadController::sharedInstance().setProgressMax(10);
    FIDownloadController::sharedInstance().setProgressValue(4);
    ASSERT_TRUE(view->window());
    EXPECT_TRUE(view->window()->isVisible());
    EXPECT_EQ(view->window()->progressBar()->maximum(), 10);
    EXPECT_EQ(view->window()->progressBar()->value(), 4);
    delete view->window(); // made for this test only
    program.terminate();
    UserDefaults::standardUserDefaults().setStorageFile(QString());
}

} // namespace
