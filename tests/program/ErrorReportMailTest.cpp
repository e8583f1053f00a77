// The error-report window after the program's own start-up: Send hands the report to the mail program the
// start-up set up, with the configured address, the subject, the user's text and the log as an attached
// file only this user can read. The mail program is a script of the test that writes down its arguments.

#include "app/ui/ErrorReportWindow.h"
#include "core/base/AlertService.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "printing/layouts/EmailMessages.h"
#include "program/ui/ProgramStartUp.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ErrorReportMail, SendHandsTheReportAndItsLogFileToTheMailProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    program::Program program;
    ASSERT_TRUE(program.start());
    SetAlertPresenter(&alerts);

    // One argument a line, so that the test reads back exactly what the program passed.
    const QString args = dir.filePath(QStringLiteral("args.txt"));
    const QString script = dir.filePath(QStringLiteral("fake-mail"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                    .arg(args)
                    .toUtf8());
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    defaults.setObject(kMailCommandKey, script);
    defaults.setObject(QStringLiteral("TFErrorReportEmail"), QStringLiteral("support@example.test"));

    {
        ErrorHandlerWindowController window(QStringLiteral("Internal error 55"), false);
        window.setErrorLog(QStringLiteral("log line 1\nlog line 2"));
        window.setDescriptionAndSteps(QStringLiteral("I recorded a check."));
        window.sendButton()->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_TRUE(window.savedReportPath().isEmpty()) << "sent, not kept";
    }
    for (const AlertRequest& shown : alerts.shown)
        ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();

    QFile written(args);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the mail program ran";
    const QStringList passed = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
    const auto after = [&](const char* option) {
        const qsizetype i = passed.indexOf(QString::fromLatin1(option));
        return i >= 0 && i + 1 < passed.size() ? passed[i + 1] : QString();
    };
    EXPECT_EQ(after("--subject"), QStringLiteral("Error Report"));
    EXPECT_TRUE(after("--body").startsWith(QStringLiteral("I recorded a check.")));
    EXPECT_TRUE(passed.contains(QStringLiteral("support@example.test")));
    QFile log(after("--attach"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << after("--attach").toStdString();
    EXPECT_EQ(log.readAll(), QByteArray("log line 1\nlog line 2"));
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    program.terminate();
    defaults.removeObjectForKey(kMailCommandKey);
    defaults.removeObjectForKey(QStringLiteral("TFErrorReportEmail"));
    DebugSetLogsFolder(QString());
    defaults.setStorageFile(QString());
}

} // namespace
