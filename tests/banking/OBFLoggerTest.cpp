// The banking logs: masked secrets, the OFX log's switch, files private to the user, and logs cut back.

#include "OfxTestDocuments.h"

#include "banking/OBFLogger.h"
#include "banking/OFXRootController.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives a test its own log folder inside a temporary directory. The logger and the user defaults
// are shared by the whole process, so SetUp and TearDown both reset them; otherwise a switch set
// in one test would change the next.
class OBFLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        DebugSetLogsFolder(m_dir.filePath(QStringLiteral("Logs")));
        OBFLogger::sharedInstance().closeLogFiles();
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("TFDoLogOFX"));
    }
    void TearDown() override {
        // Closing comes before the folder is reset and before m_dir, which is destroyed after
        // TearDown, deletes the directory.
        OBFLogger::sharedInstance().closeLogFiles();
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("TFDoLogOFX"));
        DebugSetLogsFolder(QString());
    }
    QString logPath(const char* name) const {
        return OBFLogger::logsFolder() + QLatin1Char('/') + QLatin1String(name);
    }
    // A missing file and an empty one both give an empty array, so isEmpty() on the result covers
    // a log that was not created as well as one without text.
    QByteArray logBytes(const char* name) const {
        QFile file(logPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// The mask does not show the length of the value: "jdoe" becomes four X, and both "hunter2" and
// "old" become six after USERPASS. A line feed follows the mask, and the next tag is kept.
TEST_F(OBFLoggerTest, SecretsAreMasked) {
    struct Row {
        const char* what;
        const char* text;
        const char* masked;
    } rows[] = {
        {"user id and password", "<SONRQ><USERID>jdoe<USERPASS>hunter2<LANGUAGE>ENG",
         "<SONRQ><USERID>XXXX\n<USERPASS>XXXXXX\n<LANGUAGE>ENG"},
        {"every account number, other values kept",
         "<BANKID>121<ACCTID>1<ACCTID>2</ACCTID><ACCTID>3<CLIENTUID>abc",
         "<BANKID>121<ACCTID>XXXX\n<ACCTID>XXXX\n</ACCTID><ACCTID>XXXX\n<CLIENTUID>abc"},
        {"a new password is not taken for the shorter tag", "<USERPASS>old<NEWUSERPASS>new</PINCHRQ>",
         "<USERPASS>XXXXXX\n<NEWUSERPASS>XXXX\n</PINCHRQ>"},
        {"a value at the very end", "<USERPASS>last", "<USERPASS>XXXXXX\n"},
        {"tags in any case", "<userid>me<", "<userid>XXXX\n<"},
        {"keys, tokens and answers", "<USERKEY>k1<ACCESSKEY>k2<AUTHTOKEN>t<MFAPHRASEA>Rex<X>",
         "<USERKEY>XXXX\n<ACCESSKEY>XXXX\n<AUTHTOKEN>XXXX\n<MFAPHRASEA>XXXX\n<X>"},
        {"nothing to mask", "<OFX>plain</OFX>", "<OFX>plain</OFX>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OBFLogger::cleanStringForLog(QString::fromLatin1(row.text)),
                  QString::fromLatin1(row.masked))
            << row.what;
}

TEST_F(OBFLoggerTest, TheOfxLogIsWrittenOnlyWhenSwitchedOnAndFilesArePrivate) {
    OBFLogger& logger = OBFLogger::sharedInstance();
    logger.DCLog(QStringLiteral("<USERPASS>secret<X>"));
    logger.ConnLog(QStringLiteral("connected"));
    EXPECT_TRUE(logBytes(OBFLogger::kOFXLogName).isEmpty());
    // The connection log is written with the OFX switch off. The check looks at the end of the
    // record, which closes with a carriage return.
    EXPECT_TRUE(logBytes(OBFLogger::kConnLogName).endsWith("connected\r"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(logPath(OBFLogger::kConnLogName)).constData(), &info), 0);
    // The mask 0777 drops the file type bits, leaving read and write for the owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A statement file read while logging is off leaves nothing in the OFX log; on, its text is there masked.
    OFXRootController controller;
    controller.openOFXData(ofxtest::withLine(ofxtest::line(QStringLiteral("F"))).toUtf8(), false);
    EXPECT_TRUE(logBytes(OBFLogger::kOFXLogName).isEmpty());
    // The logger is not restarted here, so the switch has to take effect on files and objects
    // already in use.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFDoLogOFX"), 1);
    logger.DCLog(QStringLiteral("<USERPASS>secret<X>"));
    controller.openOFXData(ofxtest::withLine(ofxtest::line(QStringLiteral("F"))).toUtf8(), false);
    const QByteArray ofx = logBytes(OBFLogger::kOFXLogName);
    EXPECT_TRUE(ofx.startsWith("\r\r\tDate And Time:>>>>>> "));
    EXPECT_TRUE(ofx.contains("<USERPASS>XXXXXX\n<X>"));
    EXPECT_FALSE(ofx.contains("secret"));
    EXPECT_TRUE(ofx.contains("\tWEBCONNECT import:\n"));
    EXPECT_TRUE(ofx.contains("<ACCTID>XXXX\n<ACCTTYPE>"));
}

TEST_F(OBFLoggerTest, OversizedLogsAreCutBackWhenLoggingStarts) {
    ASSERT_TRUE(QDir().mkpath(OBFLogger::logsFolder()));
    auto fill = [&](const char* name, qsizetype size) {
        QByteArray bytes(size, 'a');
        // The marker sits 250000 bytes from the end, at index 350000 of the 600000-byte file. A
        // cut that is off by one byte would not start with it.
        bytes.replace(size - 250000, 1, "B");
        QFile file(logPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    fill(OBFLogger::kOFXLogName, 600000);
    fill(OBFLogger::kConnLogName, 500000);
    // One line to the connection log starts logging, and the OFX log is cut too although nothing
    // is written to it.
    OBFLogger::sharedInstance().ConnLog(QStringLiteral("x"));
    const QByteArray ofx = logBytes(OBFLogger::kOFXLogName);
    EXPECT_EQ(ofx.size(), 250000);
    EXPECT_TRUE(ofx.startsWith("B"));
    // A log of exactly 500000 bytes is not cut; the new line is simply added after them.
    EXPECT_EQ(logBytes(OBFLogger::kConnLogName).left(500000).size(), 500000);
    EXPECT_TRUE(logBytes(OBFLogger::kConnLogName).endsWith("x\r"));
}

} // namespace
