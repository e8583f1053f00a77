// The error-report window: its texts, sending through the mail hand-off, keeping the report privately
// without one, and a picture of the window.

#include "app/ui/ErrorReportWindow.h"
#include "app/base/LocalizedStrings.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test its own settings file and log folder in a temporary directory, and records
// alerts instead of showing them. Settings, log folder, mail hand-off and localizer are global, so
// TearDown resets them while the directory still exists.
class ErrorReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        InstallLocalizedStrings();
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
    }
    void TearDown() override {
        // A hand-off set by a test may refer to that test's local variables, so it must not
        // outlive the test.
        ErrorHandlerWindowController::setEmailHandOff({});
        DebugSetLogsFolder(QString());
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        AppServices::setLocalizer({});
    }
    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to, so it is destroyed first and never leaves a
    // dangling pointer installed.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(ErrorReportWindowTest, WithoutAMailHandOffTheReportIsKeptPrivately) {
    ErrorHandlerWindowController window(QStringLiteral("Internal error 55 in the form manager"), false);
    EXPECT_TRUE(window.reportIsAvailable());
    EXPECT_TRUE(window.emailDestination().isEmpty());
    // The window starts the description with the error message and a blank line, leaving the user
    // to write below it.
    EXPECT_TRUE(
        window.descriptionAndSteps().startsWith(QStringLiteral("Internal error 55 in the form manager\n\n")));
    // A text equal to its key would mean that no real wording was found.
    EXPECT_NE(window.advisoryText(), QStringLiteral("advisoryText"));
    window.setErrorLog(QStringLiteral("log line 1\nlog line 2"));
    // Replaces the whole description, including the error message put there at the start.
    window.setDescriptionAndSteps(QStringLiteral("I recorded a check."));
    // The click runs the sending code directly, so the result can be read on the next line without
    // an event loop.
    window.sendButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const QString path = window.savedReportPath();
    // The remaining checks open this file, so the test stops here if nothing was saved.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(dir.filePath(QStringLiteral("Logs"))));
    // Masks out the read bits for group and others; both must be clear, while the owner's own bits
    // don't matter.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("I recorded a check."));
    EXPECT_TRUE(text.contains("log line 2"));
    // One alert tells the user where the report was kept, since nothing was mailed.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(path));
}

// The address comes from the user defaults, and the hand-off's return value of true counts as
// sent.
TEST_F(ErrorReportWindowTest, WithAHandOffTheReportGoesToTheConfiguredAddress) {
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFErrorReportEmail"),
                                                   QStringLiteral("support@example.test"));
    QStringList sent;
    ErrorHandlerWindowController::setEmailHandOff(
        [&](const QString& to, const QString& subject, const QString& body, const QString& attachment) {
            // Stores the arguments in call order, so index 0 is the address, 1 the subject, 2 the
            // body and 3 the path of the log file.
            sent << to << subject << body << attachment;
            return true;
        });
    ErrorHandlerWindowController window(QStringLiteral("Disk full"), false);
    window.setErrorLog(QStringLiteral("the log"));
    window.sendReport();
    // Four entries also mean the hand-off ran exactly once; a second call would make eight. The
    // check has to come before the entries are indexed.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], QStringLiteral("support@example.test"));
    EXPECT_EQ(sent[1], QStringLiteral("Error Report"));
    EXPECT_TRUE(sent[2].startsWith(QStringLiteral("Disk full")));
    // The log goes as a file only this user reads.
    QFile log(sent[3]);
    // The file must still exist after sendReport returned, because a mail program may read the
    // attachment later.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << sent[3].toStdString();
    EXPECT_EQ(log.readAll(), QByteArray("the log"));
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // A report that was handed off is not also kept in the log folder, and no alert appears.
    EXPECT_TRUE(window.savedReportPath().isEmpty());
    EXPECT_TRUE(alerts.shown.isEmpty());

    // A separate window is needed because the first one already has its result.
    ErrorHandlerWindowController other(QStringLiteral("x"), false);
    other.cancelButton()->click();
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

// Written as a picture to look at; under Xvfb (the "screenshot" tests) it shows the real window system.
TEST(ErrorReportScreenshot, TheWindowAsTheUserSeesIt) {
    // This test runs without the fixture, so it installs the strings itself and removes the
    // localizer at the end.
    InstallLocalizedStrings();
    ErrorHandlerWindowController window(
        QStringLiteral("The company file could not be saved: the disk is full (error 28)."), false);
    window.setErrorLog(QStringLiteral("12/27/2026 09:14:02 Saving the company file\n"
                                      "12/27/2026 09:14:02 Error 28: No space left on device"));
    window.show();
    // A window that is not yet exposed may have painted nothing, and the picture would be empty.
    // The short wait afterwards leaves time for the remaining paint events.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    EXPECT_TRUE(testsupport::SaveScreenshot(
        &window, {}, testsupport::BesideTest(QStringLiteral("error-report-window.png"))));
    AppServices::setLocalizer({});
}

} // namespace
