// The institution directory, its blueprints and its refresh by the directory updater (a stand-in script
// here), each in a download folder of its own.

#include "OfxTestDocuments.h"

#include "banking/FIDownloadController.h"
#include "banking/FidirModel.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 15-field row.
QString row15(const QString& bid, const QString& did, const QString& mid, const QString& cid,
              const QString& name, const QString& dc = QString(), const QString& wc = QString(),
              const QString& ewc = QString()) {
    // Fields are found by position, so the empty ones must stay in the row: dc is the tenth field,
    // wc the eleventh and ewc the thirteenth.
    return QStringList{bid,
                       did,
                       mid,
                       cid,
                       name,
                       QStringLiteral("https://info.example/"),
                       QStringLiteral("555"),
                       QStringLiteral("https://enroll.example/"),
                       QStringLiteral("active"),
                       dc,
                       wc,
                       QString(),
                       ewc,
                       QString(),
                       QStringLiteral("3")}
        .join(QLatin1Char('\t'));
}

// Puts the two header lines in front of the rows. directory({}) is therefore a file with headers
// and no institutions. Line ends are CRLF unless the caller asks for something else.
QByteArray directory(const QStringList& rows, const char* lineEnd = "\r\n") {
    return (QStringList{QStringLiteral("header one"), QStringLiteral("header two")} + rows)
        .join(QLatin1String(lineEnd))
        .toLatin1();
}

class FidirModelTest : public ::testing::Test {
protected:
    // The download folder is set before the shared model is dropped, so a later load looks in the
    // temporary folder. The updater set here exits at once with 0, for tests that start a refresh
    // merely by loading the model.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        DebugSetLogsFolder(m_dir.filePath(QStringLiteral("Logs")));
        FidirModel::setDownloadDirectory(m_dir.filePath(QStringLiteral("Downloads")));
        FidirModel::invalidateAndReload();
        FIDownloadController::sharedInstance().setUpdaterProgram(updater(0, 0));
    }
    // A running updater is cancelled first, before its program, the model and the folder it writes
    // to are taken away.
    void TearDown() override {
        FIDownloadController::sharedInstance().cancelDownload();
        FIDownloadController::sharedInstance().setUpdaterProgram(QString());
        FidirModel::invalidateAndReload();
        FidirModel::setDownloadDirectory(QString());
        AppServices::setClock({});
        DebugSetLogsFolder(QString());
    }
    // A stand-in updater that waits a little, counts its runs and exits with the code.
    QString updater(int exitCode, int ms) {
        // The exit code is part of the file name, so updaters with different codes do not
        // overwrite each other. Each run appends one line to the "runs" file, sleeps (300 ms
        // becomes 0.3 seconds) and exits.
        const QString path = m_dir.filePath(QStringLiteral("updater-%1.sh").arg(exitCode));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nsleep %2\nexit %3\n")
                       .arg(m_dir.filePath(QStringLiteral("runs")))
                       .arg(ms / 1000.0)
                       .arg(exitCode)
                       .toUtf8());
        // The script must be closed before it is run: its text has to be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // One line stands for one run. If the file does not exist, the updater has not run and the
    // count is 0.
    int runs() const {
        QFile file(m_dir.filePath(QStringLiteral("runs")));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    QString log() const {
        QFile file(DebugLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A downloaded directory of this age.
    void writeDownloaded(const QByteArray& bytes, qint64 ageSeconds) {
        QFile file(FidirModel::fiDownloadFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The clock is frozen at the same moment the file's age is counted from, so an age of
        // exactly 24 hours stays exact however long the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        AppServices::setClock([now] { return now; });
        // setFileTime needs an open file, and the time is set after the writing because a write
        // would renew it. ReadWrite keeps the contents, which WriteOnly would empty.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }
    // Runs the event loop until the condition holds (at most ten seconds).
    template <class Condition>
    bool waitFor(Condition done) {
        // The end of the updater is reported through the event loop, so a plain sleep would not
        // see it. The condition is asked once more after the loop, so a timeout comes back as
        // false.
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QTemporaryDir m_dir;
};

// Loads a small directory with duplicates, a child, a sibling, a ten-field row and broken lines,
// then checks look-ups by id, the services, the visible list and the search.
TEST_F(FidirModelTest, RowsAndLookUps) {
    FidirModel model;
    model.loadDataStore(directory(
        {row15(QStringLiteral("00042"), QStringLiteral("0"), QStringLiteral("42"), QStringLiteral("42"),
               QStringLiteral("Early Duplicate")),
         row15(QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("42"), QStringLiteral("42"),
               QStringLiteral("Harbor Savings")),
         row15(QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("100"),
               QStringLiteral("North Shore Bank"), QString(), QStringLiteral("EXP-WEB-CONNECT BANKING")),
         row15(QStringLiteral("101"), QStringLiteral("5"), QStringLiteral("100"), QStringLiteral("101"),
               QStringLiteral("North Shore Bank East")),
         row15(QStringLiteral("102"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("100"),
               QStringLiteral("North Shore Cards"), QStringLiteral("CREDIT")),
         row15(QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("100"),
               QStringLiteral("North Shore Bank"), QStringLiteral("DIRECT BANKING ACCOUNTINFO"),
               QStringLiteral("EXP-WEB-CONNECT BANKING")),
         QStringLiteral("7\tTen Field Brokerage\thttps://i.example\t555\thttps://e.example\t"
                        "ACTIVE\thttps://login.example\thttps://m.example\tWEB-CONNECT\t"),
         QStringLiteral("8\ttoo\tshort"), QStringLiteral("")},
        "\n"));
    // Nine lines go in and seven stay. The three-field row and the empty line are dropped, while
    // both duplicates are kept in this list.
    EXPECT_EQ(model.myCompleteList().size(), 7u);
    // Ids are numbers: "00042" is 42, found by 42 and by "0042", but only 42 is in the table; the later
    // duplicate wins.
    ASSERT_TRUE(model.FIWithBID(QStringLiteral("42")));
    EXPECT_EQ(model.FIWithBID(QStringLiteral("42"))->name, QStringLiteral("Harbor Savings"));
    EXPECT_TRUE(model.FIWithBID(QStringLiteral("0042")));
    EXPECT_FALSE(model.containsBID(QStringLiteral("0042")));
    EXPECT_EQ(model.nameForBankNum(QStringLiteral("999")), QString());
    EXPECT_FALSE(model.FIWithBID(QStringLiteral("999")));

    // Masters, children and siblings.
    EXPECT_TRUE(model.FIWithBID(QStringLiteral("100"))->isMaster());
    // 101 and 102 both carry 100 in their third field, but 101 alone is a child. 102 also shares
    // the fourth field with 100, which makes the two siblings.
    const auto children = model.children(QStringLiteral("100"));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->bid, QStringLiteral("101"));
    ASSERT_TRUE(model.siblingFIToBID(QStringLiteral("102")));
    EXPECT_EQ(model.siblingFIToBID(QStringLiteral("102"))->bid, QStringLiteral("100"));
    EXPECT_TRUE(model.hasDC(QStringLiteral("102")));
    // 102 answers with its sibling 100, 100 answers with itself, and 42, whose row names no such
    // service, gives an empty id.
    EXPECT_EQ(model.BIDforDC(QStringLiteral("102")), QStringLiteral("100"));
    EXPECT_EQ(model.BIDforDC(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(model.BIDforDC(QStringLiteral("42")), QString());
    EXPECT_TRUE(model.hasWC(QStringLiteral("100")));
    // Express web connect is its own field; its token in the web-connect field counts as web connect.
    EXPECT_FALSE(model.hasEWC(QStringLiteral("100")));
    // ACCOUNTINFO stands just in the second row for 100, so this also shows that look-ups use the
    // later duplicate.
    EXPECT_TRUE(model.hasAccountInfo(QStringLiteral("100")));
    EXPECT_TRUE(model.FIWithBID(QStringLiteral("102"))->dcServiceSupportsCredit());
    EXPECT_FALSE(model.FIWithBID(QStringLiteral("102"))->dcServiceSupportsBanking());

    // The ten-field row is found but never listed.
    ASSERT_TRUE(model.FIWithBID(QStringLiteral("7")));
    // The ten-field row has a login address of its own in the seventh field; for the fifteen-field
    // row the address in the eighth field serves.
    EXPECT_EQ(model.loginURLForBankNum(QStringLiteral("7")), QUrl(QStringLiteral("https://login.example")));
    EXPECT_EQ(model.loginURLForBankNum(QStringLiteral("42")),
              QUrl(QStringLiteral("https://enroll.example/")));
    QStringList shown;
    for (int i = 0; i < model.numberOfRows(); ++i)
        shown << model.name(i);
    // Every master row is listed, a replaced duplicate too.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Early Duplicate"), QStringLiteral("Harbor Savings"),
                                  QStringLiteral("North Shore Bank"), QStringLiteral("North Shore Bank")}));

    // A search of a word and the start of the next, in lower case.
    model.doSearch(QStringLiteral("north sh"));
    // Both rows named "North Shore Bank" are found, the replaced duplicate included. The child and
    // the card row also begin that way but are no masters, so a search does not bring them up.
    ASSERT_EQ(model.numberOfRows(), 2);
    EXPECT_EQ(model.bid(0), QStringLiteral("100"));
    // The search starts at the beginning of the name, so a word from its middle finds nothing.
    model.doSearch(QStringLiteral("shore"));
    EXPECT_EQ(model.numberOfRows(), 0);
    model.doSearch(QString());
    EXPECT_EQ(model.numberOfRows(), 4);
    // With four rows listed, row 5 is out of range and gives an empty name.
    EXPECT_EQ(model.name(5), QString());
}

// Checks how the directory's bytes become text, and that files with nothing usable in them leave
// an empty model that still answers look-ups.
TEST_F(FidirModelTest, TextAndShortFiles) {
    // Windows-1252 text; bytes it leaves undefined send the file to the general fallback.
    EXPECT_EQ(FidirModel::decodeDirectory("Caf\xE9 \x80"), QString::fromUtf8("Caf\u00e9 \u20ac"));
    // The one byte 0x81 changes the reading of the whole text, not just its own place: 0xC3 turns
    // into a root sign, which it would not be in Windows-1252.
    EXPECT_EQ(FidirModel::decodeDirectory("Caf\xC3\xA9 \x81"), QString::fromUtf8("Caf\u221a\u00a9 \u00c5"));
    FidirModel model;
    for (const QByteArray& bytes : {QByteArray(), QByteArray("one\r\ntwo"), QByteArray("\xFF\xFE\x00")}) {
        model.loadDataStore(bytes);
        EXPECT_TRUE(model.myCompleteList().empty());
        EXPECT_FALSE(model.FIWithBID(QStringLiteral("1")));
    }
    // An empty file and one with too few lines are logged with different texts, so the log tells
    // which of the two happened.
    EXPECT_TRUE(log().contains(QLatin1String("FIList is empty!")));
    EXPECT_TRUE(log().contains(QLatin1String("FIList is too short!")));
}

// Uses the shared model with no downloaded file present, so the ids checked here are those of the
// shipped directory that the statement file checks rely on too.
TEST_F(FidirModelTest, TheShippedDirectoryAndBlueprints) {
    // Without a download the shipped copies serve, and a refresh is asked for.
    FidirModel& model = FidirModel::sharedInstance();
    EXPECT_TRUE(log().contains(QLatin1String("Requesting new bank list.")));
    ASSERT_TRUE(model.FIWithBID(QStringLiteral("10100")));
    EXPECT_EQ(model.children(QStringLiteral("10100")).size(), 3u);
    // The three ids cover the combinations: 10100 has both services, 20200 has hasWC alone and
    // 30300 has hasDC alone. The last is why statement files from 30300 are refused although it is
    // in the directory.
    EXPECT_TRUE(model.hasDC(QStringLiteral("10100")) && model.hasWC(QStringLiteral("10100")));
    EXPECT_TRUE(!model.hasDC(QStringLiteral("20200")) && model.hasWC(QStringLiteral("20200")));
    EXPECT_TRUE(model.hasDC(QStringLiteral("30300")) && !model.hasWC(QStringLiteral("30300")));
    EXPECT_TRUE(model.FIWithBID(QStringLiteral("40400"))->dcServiceSupportsCredit());
    ASSERT_TRUE(model.FIWithBID(QStringLiteral("50500")));
    EXPECT_FALSE(model.FIWithBID(QStringLiteral("50500"))->isMaster());
    EXPECT_EQ(model.nameForBankNum(QStringLiteral("10100")), QStringLiteral("Harbor & Pine Credit Union"));
    ASSERT_TRUE(model.bluePrintForBid(QStringLiteral("30300")));
    EXPECT_EQ(model.bluePrintForBid(QStringLiteral("30300"))->clientLoginSameAsWeb, QStringLiteral("N"));
    // An institution can be in the directory without a blueprint, so the result has to be checked
    // before use.
    EXPECT_FALSE(model.bluePrintForBid(QStringLiteral("20200")));
    // Loading the model has started the updater. The shared model is dropped when the updater
    // ends, so the reference taken above must not be used after this wait.
    EXPECT_TRUE(waitFor([] { return !FIDownloadController::sharedInstance().isDownloading(); }));

    // The shipped copies go into the download folder; the blueprint file under its other spelling is found.
    FidirModel::copyBundleFIDir();
    EXPECT_TRUE(QFile::exists(FidirModel::fiDownloadDirectory() + QStringLiteral("/fidir.txt")));
    EXPECT_TRUE(FidirModel::fiBluePrintFilePath().endsWith(QLatin1String("/FIBlueprint.xml")));
}

// Reads blueprint text with deliberate oddities: repeated and nested banks, custom fields, a byte
// outside ASCII and a missing end. What was complete before an error stays usable.
TEST_F(FidirModelTest, BlueprintFiles) {
    FIBluePrintModel model;
    model.parseData(
        "<EBBIDS><E987><CUST_ID>Member</CUST_ID><PIN>\nPassword</PIN>"
        "<DAYS>3</DAYS><CUSTOM_FIELD><NAME>DAYS</NAME><VALUE>7</VALUE></CUSTOM_FIELD>"
        "<CUSTOM_FIELD><NAME>NOT_A_FIELD</NAME><VALUE>x</VALUE></CUSTOM_FIELD>"
        "<SPECIAL_INSTRUCTIONS>Call &amp; ask</SPECIAL_INSTRUCTIONS><E5><METHOD>MAIL</METHOD></E5>"
        "<OTHER>dropped</OTHER></E987><E987><CUST_ID>Second</CUST_ID></E987>"
        "<E12><CUST_ID>Caf\xE9</CUST_ID></E12><E13><CUST_ID>never closed</CUST_ID>");
    // The three are both entries for 987 and the one for 12. The unclosed 13 is not among them.
    ASSERT_EQ(model.numBanksInList(), 3);
    const FIBluePrint* bank = model.bluePrintWithBID(QStringLiteral("987"));
    ASSERT_TRUE(bank);
    // The first entry for a bank wins the look-up: "Second" from the repeated 987 is not seen.
    EXPECT_EQ(bank->bankCustomerLabel, QStringLiteral("Member"));
    // The PIN text begins with a line break, and the label stays empty instead of becoming
    // "Password".
    EXPECT_EQ(bank->bankPINLabel, QString());
    // A custom field whose name is a known element sets the same value: DAYS is first 3 and then
    // 7. An unknown name such as NOT_A_FIELD is passed over.
    EXPECT_EQ(bank->PINDeliveryWait, QStringLiteral("7"));
    EXPECT_EQ(bank->specialInstructions, QStringLiteral("Call & ask"));
    // E5 stands inside E987, so it opens no bank of its own; its METHOD goes to 987, and bank 5 is
    // not found.
    EXPECT_EQ(bank->PINDeliveryMethod, QStringLiteral("MAIL"));
    EXPECT_FALSE(model.bluePrintWithBID(QStringLiteral("5")));
    // The root element also begins with E, but it must not be taken for a bank with the id
    // "BBIDS".
    EXPECT_FALSE(model.bluePrintWithBID(QStringLiteral("BBIDS")));
    EXPECT_EQ(model.bluePrintWithBID(QStringLiteral("12"))->bankCustomerLabel,
              QString::fromUtf8("Caf\u00e9"));
    EXPECT_FALSE(model.bluePrintWithBID(QStringLiteral("13")));
    EXPECT_TRUE(log().contains(QLatin1String("Parse error = ")));

    // An entity declared in the document type stops the reading where it stands.
    FIBluePrintModel declared;
    // The first bank is complete before the entity is met and is kept; the second breaks off
    // inside its PIN and is not counted.
    declared.parseData(
        "<!DOCTYPE EBBIDS SYSTEM \"x.dtd\"><EBBIDS><E1><PIN>a</PIN></E1><E2><PIN>&x;</PIN></E2></EBBIDS>");
    EXPECT_EQ(declared.numBanksInList(), 1);
    FIBluePrintModel missing;
    // A file that does not exist leaves the model empty and raises no error to the caller.
    missing.parseAFile(m_dir.filePath(QStringLiteral("none.xml")));
    EXPECT_EQ(missing.numBanksInList(), 0);
}

// Checks the age limit: a directory of 10 or 23 hours is recent enough, while one of exactly 24
// hours is due.
TEST_F(FidirModelTest, ARecentDirectoryIsNotRefreshed) {
    writeDownloaded(directory({row15(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                     QStringLiteral("1"), QStringLiteral("One"))}),
                    10 * 3600);
    bool told = false;
    // True means that the directory at hand will do. The callback is then not called, as the check
    // at the end of the test shows, so a caller must go on by the return value.
    EXPECT_TRUE(FIDownloadController::sharedInstance().downloadFiDir([&] { told = true; }));
    EXPECT_FALSE(FIDownloadController::sharedInstance().isDownloading());
    // One institution, so the model was read from the downloaded file and not from the shipped
    // copy.
    EXPECT_EQ(FidirModel::sharedInstance().myCompleteList().size(), 1u);
    EXPECT_FALSE(FidirModel::needNewFIFile());
    writeDownloaded(directory({}), 23 * 3600);
    EXPECT_FALSE(FidirModel::needNewFIFile());
    writeDownloaded(directory({}), 24 * 3600);
    EXPECT_TRUE(FidirModel::needNewFIFile());
    EXPECT_FALSE(told);
}

// Runs the same refresh with a successful and a failing updater. In both cases one process serves
// the waiting parties, each of them is told, the exit code is recorded and the shared model is
// dropped.
TEST_F(FidirModelTest, AnOldDirectoryRunsTheUpdaterAndTellsEveryParty) {
    for (const int exitCode : {0, 255}) {
        // Both rounds begin without a model and without recorded runs; otherwise the old model
        // would not load the file again and the runs would add up.
        FidirModel::invalidateAndReload();
        QFile::remove(m_dir.filePath(QStringLiteral("runs")));
        FIDownloadController& controller = FIDownloadController::sharedInstance();
        // 300 ms keep the updater alive while the two requests below are made; they must find it
        // running.
        controller.setUpdaterProgram(updater(exitCode, 300));
        writeDownloaded(directory({row15(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                         QStringLiteral("1"), QStringLiteral("One"))}),
                        2 * 86400);
        // The log keeps the messages of the round before, so the count below starts from this
        // position.
        const qsizetype before = log().size();
        int told = 0;
        // Loading the due model starts the updater; the party's own request finds it running.
        EXPECT_FALSE(controller.downloadFiDir([&] { ++told; }));
        EXPECT_TRUE(controller.isDownloading());
        controller.forceFIDownload([&] { ++told; });
        // Two messages for two parties: the launch that came from loading the model is not one of
        // them, since nothing was running then.
        EXPECT_EQ(
            log().mid(before).count(QLatin1String("Trying to launch download while it is already running")),
            2);
        // An ASSERT, because the checks after it are meaningful once the updater has ended and
        // both parties have been told.
        ASSERT_TRUE(waitFor([&] { return told == 2; })) << exitCode;
        EXPECT_EQ(runs(), 1) << exitCode;
        EXPECT_FALSE(controller.isDownloading());
        EXPECT_TRUE(log().contains(QStringLiteral("FIDownload Process status = %1").arg(exitCode)));
        // The exit code is also kept in the user defaults, where it can be read after the process
        // is gone.
        EXPECT_EQ(UserDefaults::standardUserDefaults()
                      .objectForKey(QStringLiteral("TFLastFIDownloadStatusKey"))
                      .toInt(),
                  exitCode);
        // The model dropped itself for a reload.
        EXPECT_FALSE(FidirModel::hasSharedInstance());
    }
    // An updater that cannot be started counts as a failed one, and the party is still told.
    FidirModel::invalidateAndReload();
    FIDownloadController::sharedInstance().setUpdaterProgram(m_dir.filePath(QStringLiteral("missing")));
    bool told = false;
    // No process comes into being here, so there is no exit code to take over; 255 is recorded in
    // its place, and the party does not wait forever.
    FIDownloadController::sharedInstance().forceFIDownload([&] { told = true; });
    EXPECT_TRUE(waitFor([&] { return told; }));
    EXPECT_EQ(UserDefaults::standardUserDefaults()
                  .objectForKey(QStringLiteral("TFLastFIDownloadStatusKey"))
                  .toInt(),
              255);
}

} // namespace
