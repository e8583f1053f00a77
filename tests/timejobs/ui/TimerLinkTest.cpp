// The time-tracker link as a tracker meets it: the program started as it starts listens in its folder,
// and our test peer (a separate program) shows the token from the file beside the socket, reads the
// company's names and items and sends time records, which become time activities.

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "store/Context.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "timejobs/time/TimeRecordsXml.h"
#include "timejobs/time/TimerServer.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using timejobs::TimerServer;

// Three rounds let work that one queue hands to the other run as well: an event may defer a task,
// and that task may post an event. What is still queued after the third round stays pending.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// An exit of -1 stands for a peer that crashed. A peer that printed nothing gives no lines at all,
// not one empty line.
struct PeerAnswer {
    int exit = -1;
    QStringList lines;
};

// Each test gets its own temporary folder, a started program and a new company with known names,
// items and one account. The defaults, the timer server and the current store are shared by the
// whole process, so TearDown has to hand them back.
class TimerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The storage file and the link folder are set before program.start(), because the link
        // begins to listen during the start and has to find the temporary folder by then.
        UserDefaults::standardUserDefaults().setStorageFile(folder.filePath(QStringLiteral("defaults.ini")));
        UserDefaults::standardUserDefaults().setObject(timejobs::kTimerServerFolderKey, linkFolder());
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        // NewSystem gets its file from this hook, so no dialogue waits for an answer. The path is
        // the one the first test expects back from companyFileName.
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return folder.filePath(QStringLiteral("Lee.tf2012"));
        };
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Lee"), QStringLiteral("Lee")));
        turn();
        doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc);
        // Parents are written before their children, since a child stores its parent's record
        // number. Type 0 is a customer or job, 1 a vendor, 2 an employee and 3 another name. Ann
        // is hidden on purpose, as hidden workers must still be offered.
        lee = addName("Lee", 0);
        kitchen = addName("Kitchen", 0, lee);
        phase2 = addName("Phase 2", 0, kitchen);
        addName("Gone Customer", 0, 0, true);
        addName("Gone Job", 0, lee, true);
        ann = addName("Ann Worker", 2, 0, true);
        bob = addName("Bob Supplies", 1);
        addName("Cy Other", 3);
        // Only Design should be offered as a service: Old Service is hidden, and Tile has another
        // type.
        design = addItem("Design", 0, false);
        addItem("Old Service", 0, true);
        addItem("Tile", 3, false);
        // The account supplies an identifier that is real but of the wrong kind for a service.
        Accnt bank;
        bank.name = QStringLiteral("Checking");
        bank.type = 0;
        bankAccount = write(gpAccntList(), bank);
        // write() answers 0 when nothing was stored, so setup stops here instead of letting a test
        // fail later on a missing record.
        ASSERT_TRUE(lee > 0 && kitchen > 0 && phase2 > 0 && design > 0 && bankAccount > 0);
    }
    void TearDown() override {
        // The first test closes its company itself, so there may be none left to close. It also
        // calls terminate() itself, which therefore has to bear the second call below.
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        // The shared defaults outlive the fixture while the folder is deleted with it, so they
        // must not go on pointing to a file inside.
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }

    // The fixture only names this folder and never creates it; that is left to the program when it
    // starts listening.
    QString linkFolder() const { return folder.filePath(QStringLiteral("link")); }
    QString socket() const { return QDir(linkFolder()).filePath(timejobs::kTimerServerName); }

    // Adds one record in a transaction of its own and returns its record number, or 0 if the write
    // or the commit failed. The closing turn() lets the rest of the program take in the change
    // before the caller goes on.
    template <class Record>
    int16_t write(EdListType* list, const Record& record) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, record);
        // The transaction is told whether the write gave a record number, so a failed write is not
        // ended as a success.
        if (!c->endTransaction(rec > 0))
            return 0;
        turn();
        return int16_t(rec);
    }
    int16_t addName(const char* name, int16_t type, int16_t parent = 0, bool hidden = false) {
        Name n(type);
        n.name = QString::fromLatin1(name);
        n.parent = parent;
        // Lee gets level 0, Kitchen under Lee 1, and Phase 2 under Kitchen 2. The parent is tested
        // for 0 first because `lee` is itself still 0 while Lee is being added. A job nested
        // deeper would also get 2, so this serves three levels only.
        n.subLevel = parent == 0 ? 0 : (parent == lee ? 1 : 2);
        n.SetIsHidden(hidden);
        return write(gpNameList(), n);
    }
    int16_t addItem(const char* name, int16_t type, bool hidden) {
        Item i;
        i.name = QString::fromLatin1(name);
        i.type = type;
        i.SetIsHidden(hidden);
        return write(gpItemList(), i);
    }
    // Turns a record number into the identifier the link uses, the URI of the stored object. It
    // gives a null string if there is no such record, and needs `doc` to be open.
    QString idOf(const QString& entity, int16_t recNum) {
        store::Context& c = *doc->connection().managedObjectContext();
        const store::ObjectPtr o = RecNumToObject(entity, c, recNum);
        return o ? c.uriForObject(*o) : QString();
    }

    // Our test peer: one connection, one call; the program serves while it runs.
    PeerAnswer call(const QString& selector, const QString& argument = QString(), bool badToken = false) {
        QProcess p;
        // The peer inherits the whole environment; the extra variable makes it show a wrong token
        // in place of the one in the file.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (badToken)
            env.insert(QStringLiteral("TF_PEER_TOKEN"), QStringLiteral("bad"));
        p.setProcessEnvironment(env);
        QStringList args{socket(), TimerServer::sharedInstance().tokenPath(), selector};
        // Only a null argument is left out. An empty one would still be passed, and the number of
        // arguments matters because the server refuses a call with one too many.
        if (!argument.isNull())
            args << argument;
        p.start(QStringLiteral(TF_TIMER_PEER), args);
        EXPECT_TRUE(p.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        // The server runs in this very process, so one long wait for the peer would keep it from
        // ever being answered. Short turns of the event loop alternate with short waits instead,
        // for at most 30 seconds.
        while (p.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        PeerAnswer answer;
        answer.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Trimming drops the last line end, which would otherwise add an empty entry to the split.
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        answer.lines = out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
        // Work the call deferred is finished here, so a test can look at the store straight after.
        turn();
        return answer;
    }

    // The activities stored, in date and record order.
    std::vector<FTimeActivityFType> activities() {
        std::vector<FTimeActivityFType> out;
        TimeRecordTraverse(
            doc->connection(),
            [&out](store::TFCoreDataAccess& c, int32_t recNum, FTimeActivityFType& a, void*) {
                // Each read on its own record: the walk's record keeps what a missing value left.
                FTimeActivityFType fresh;
                // A record is read by its date and number together; the walk's own record is used
                // for its date alone.
                EXPECT_TRUE(FTimeActRead(c, a.date, recNum, fresh));
                out.push_back(fresh);
                return int(kTimeVisitGoOn);
            },
            nullptr, false);
        return out;
    }

    // Declared first and so destroyed last, after the program whose files lie in it.
    QTemporaryDir folder;
    program::Program program;
    ScriptedAlertPresenter alerts;
    // Not owned here. It is valid only while the company is open, and a test that closes the
    // company sets it to null.
    TFCompanyFileDoc* doc = nullptr;
    int16_t lee = 0, kitchen = 0, phase2 = 0, design = 0, bankAccount = 0, ann = 0, bob = 0;
};

// The lists offered: hidden customers, jobs and items left out, hidden workers kept; a job's path below
// its customer and the customer as its parent; only name-and-identifier entries, never stored records.
TEST_F(TimerLinkTest, TheTrackerReadsWhatItMayBookTo) {
    const QFileInfo token(TimerServer::sharedInstance().tokenPath());
    ASSERT_TRUE(token.exists());
    // The token is what admits a peer, so nobody but the file's owner may read or write it.
    EXPECT_EQ(token.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                     QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QString leeId = idOf(QStringLiteral("names"), lee);
    // The peer prints each entry as name, identifier and parent, with a dash where there is no
    // parent.
    EXPECT_EQ(call(QStringLiteral("getCustomersArray")).lines,
              QStringList{QStringLiteral("Lee|%1|-").arg(leeId)});
    // Phase 2 lies under Kitchen, which lies under Lee. Its path leaves Lee out, and its parent is
    // Lee's identifier, not Kitchen's.
    EXPECT_EQ(
        call(QStringLiteral("getJobsArray")).lines,
        (QStringList{
            QStringLiteral("Kitchen|%1|%2").arg(idOf(QStringLiteral("names"), kitchen), leeId),
            QStringLiteral("Kitchen:Phase 2|%1|%2").arg(idOf(QStringLiteral("names"), phase2), leeId)}));
    EXPECT_EQ(call(QStringLiteral("getServicesArray")).lines,
              QStringList{QStringLiteral("Design|%1|-").arg(idOf(QStringLiteral("items"), design))});
    // Names of types 1, 2 and 3 come together here as bare text, without identifiers. That is why
    // the worker in a time record is given by name.
    EXPECT_EQ(call(QStringLiteral("getEmployeeNamesArray")).lines,
              (QStringList{QStringLiteral("Ann Worker"), QStringLiteral("Bob Supplies"),
                           QStringLiteral("Cy Other")}));
    const QStringList vendors = call(QStringLiteral("getVendorArray")).lines;
    ASSERT_EQ(vendors.size(), 1);
    EXPECT_TRUE(vendors[0].startsWith(QStringLiteral("Bob Supplies|x-tfstore://")))
        << vendors[0].toStdString();
    EXPECT_EQ(call(QStringLiteral("getOtherNamesArray")).lines.size(), 1);
    EXPECT_EQ(call(QStringLiteral("canTalkToTickwell")).lines, QStringList{QStringLiteral("true")});
    EXPECT_EQ(call(QStringLiteral("isTimerRunning")).lines, QStringList{QStringLiteral("false")});
    // The peer prints nil for a reply that carries no value.
    EXPECT_EQ(call(QStringLiteral("remoteServer")).lines, QStringList{QStringLiteral("nil")});
    EXPECT_EQ(call(QStringLiteral("companyFileName")).lines,
              QStringList{folder.filePath(QStringLiteral("Lee.tf2012"))});
    // A wrong call gets an error reply; a wrong token loses the connection.
    EXPECT_EQ(call(QStringLiteral("getCustomersArray"), QStringLiteral("extra")).exit, 2);
    EXPECT_EQ(call(QStringLiteral("noSuchCall")).exit, 2);
    // The argument is null, so the token is the only thing wrong. Exit 5 tells a lost connection
    // from the error reply, which is 2.
    EXPECT_EQ(call(QStringLiteral("getCustomersArray"), QString(), true).exit, 5);

    // Nothing is offered or stored while no company is open.
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    doc = nullptr;
    // The link goes on listening without a company: 2 is a proper error reply, not a lost
    // connection.
    EXPECT_EQ(call(QStringLiteral("getCustomersArray")).exit, 2);
    // The record has a duration and a date, so the missing company is what gets it refused.
    EXPECT_EQ(call(QStringLiteral("submitTime:"),
                   QStringLiteral("<r><duration>1</duration><timeentrydate>1326625200"
                                  "</timeentrydate><record/></r>"))
                  .exit,
              2);
    // At quit the socket and the token file go.
    program.terminate();
    EXPECT_FALSE(QFileInfo::exists(socket()));
    // QFileInfo may answer from what it cached before the quit, so the static call asks the file
    // system afresh.
    EXPECT_FALSE(token.exists() && QFileInfo::exists(token.filePath()));
}

// Records sent become activities: the day where this machine is, the duration after the company's
// rounding, the job before the customer, the worker among the workers, billable by the tracker's words.
TEST_F(TimerLinkTest, SubmittedRecordsBecomeTimeActivities) {
    const QString leeId = idOf(QStringLiteral("names"), lee);
    const QString phaseId = idOf(QStringLiteral("names"), phase2);
    const QString designId = idOf(QStringLiteral("items"), design);
    // The empty record element closes a record made of the values before it; it does not open one.
    // The three strings go in with one arg() call, which replaces them in a single pass, so a
    // percent sign inside an identifier is not taken for a place marker.
    const QString xml =
        QStringLiteral(
            "<records>\n"
            "<customerID>%1</customerID><service>%2</service><userid>Bob Supplies</userid>"
            "<timeentrydate>1326625200</timeentrydate><duration>1.5</duration><billable>yes</billable>"
            "<notes>\nTiling\n</notes><record/>\n"
            "<customerID>%1</customerID><jobParent>%3</jobParent><timeentrydate>1326625200"
            "</timeentrydate><duration>2</duration><billable>0</billable><record/>\n"
            "<customerID>%1</customerID><jobParent>(null)</jobParent><timeentrydate>1326452400"
            "</timeentrydate><duration>0.25</duration><record/>\n"
            "</records>")
            .arg(leeId, designId, phaseId);
    // The reply counts what was refused, so 0 means that all three records were stored.
    EXPECT_EQ(call(QStringLiteral("submitTime:"), xml).lines, QStringList{QStringLiteral("0")});
    // In date order: the third record (two days earlier, so on an earlier day in every zone), then the first
    // and the second; each on its day where this machine is.
    const auto localDay = [](qint64 instant) { return DateFromQDate(QDateTime::fromSecsSinceEpoch(instant).date()); };
    const std::vector<FTimeActivityFType> stored = activities();
    ASSERT_EQ(stored.size(), 3u);
    // The first and second records carry the same instant and so share a date; the record number
    // then puts the one sent first ahead.
    const FTimeActivityFType& first = stored[1];
    EXPECT_EQ(first.job, lee);
    EXPECT_EQ(first.item, design);
    EXPECT_EQ(first.employee, bob) << "the worker among the vendors";
    EXPECT_EQ(first.duration, Double2Bal(1.5, kBalQty, true));
    EXPECT_EQ(first.date, localDay(1326625200));
    EXPECT_EQ(first.actNote, QStringLiteral("Tiling"));
    // The billable state is only a part of `bits`, so it is taken out before comparing. The word
    // yes gives billable here, and 0 gives not billable in the second record.
    EXPECT_EQ(TActStatus(first.bits), kTActBillable);
    const FTimeActivityFType& second = stored[2];
    EXPECT_EQ(second.job, phase2) << "the job, whatever the customer says";
    // A value the record does not give is stored as 0, even though the record before it had a
    // service and a worker.
    EXPECT_EQ(second.item, 0);
    EXPECT_EQ(second.employee, 0);
    EXPECT_TRUE(second.actNote.isEmpty()) << "nothing of the first record";
    EXPECT_EQ(TActStatus(second.bits), kTActNotBillable);
    const FTimeActivityFType& third = stored[0];
    EXPECT_EQ(third.job, lee) << "a job of (null) books to the customer";
    EXPECT_EQ(third.date, localDay(1326452400));
    // The worker set over the link goes on the records that name none.
    EXPECT_EQ(call(QStringLiteral("setMyEmployee:"), QStringLiteral("Ann Worker")).lines,
              QStringList{QStringLiteral("nil")});
    // Each call() is a new peer with a new connection, so the name must be kept by the server and
    // not by the connection.
    EXPECT_EQ(call(QStringLiteral("myEmployee")).lines, QStringList{QStringLiteral("Ann Worker")});
    EXPECT_EQ(
        call(QStringLiteral("submitTime:"), QStringLiteral("<r><timeentrydate>1326625200</timeentrydate>"
                                                           "<duration>1</duration><record/></r>"))
            .lines,
        QStringList{QStringLiteral("0")});
    const std::vector<FTimeActivityFType> after = activities();
    ASSERT_EQ(after.size(), 4u);
    // The new activity shares its day with two others and has the highest record number, so it
    // comes last. Ann is accepted although she is hidden.
    EXPECT_EQ(after.back().employee, ann);
}

// What is refused: a broken text keeps the records before the break, a record names nothing of an
// earlier one, an identifier must name the right kind, a duration must be 0 to 24 hours.
TEST_F(TimerLinkTest, BadRecordsAreRefusedOneByOne) {
    const QString leeId = idOf(QStringLiteral("names"), lee);
    const QString bankId = idOf(QStringLiteral("accounts"), bankAccount);
    // A complete, valid record that the texts below reuse, so that what is refused can be traced
    // to what stands beside it.
    const QString one = QStringLiteral("<customerID>%1</customerID><timeentrydate>1326625200</timeentrydate>"
                                       "<duration>1</duration><record/>")
                            .arg(leeId);
    // The text breaks off inside its second record. The first is stored, and the break counts as
    // one refusal.
    EXPECT_EQ(
        call(QStringLiteral("submitTime:"), QStringLiteral("<r>") + one + QStringLiteral("<record><dur"))
            .lines,
        QStringList{QStringLiteral("1")});
    ASSERT_EQ(activities().size(), 1u);
    // Five records: the first is valid and the second, without a customer, is stored too. The
    // third names an account as its service, the fourth has 25 hours and the fifth no date. That
    // makes 3 refused and 2 stored, or 3 activities with the one from before.
    const QString records =
        QStringLiteral(
            "<r>%1"
            "<timeentrydate>1326625200</timeentrydate><duration>1</duration><record/>"
            "<service>%2</service><timeentrydate>1326625200</timeentrydate><duration>1</duration><record/>"
            "<customerID>%3</customerID><timeentrydate>1326625200</timeentrydate><duration>25</duration>"
            "<record/><customerID>%3</customerID><duration>1</duration><record/></r>")
            .arg(one, bankId, leeId);
    EXPECT_EQ(call(QStringLiteral("submitTime:"), records).lines, QStringList{QStringLiteral("3")});
    const std::vector<FTimeActivityFType> stored = activities();
    ASSERT_EQ(stored.size(), 3u);
    // All three share a day, so they are counted rather than taken by position. Lee has one from
    // each of the two calls.
    int booked = 0;
    int unbooked = 0;
    for (const FTimeActivityFType& a : stored)
        (a.job == lee ? booked : unbooked)++;
    EXPECT_EQ(booked, 2);
    EXPECT_EQ(unbooked, 1) << "the record without a customer is not booked to the one before it";
    // A document type declaration gets the whole text refused with an error reply instead of a
    // count, so the valid record inside it is not stored either.
    EXPECT_EQ(call(QStringLiteral("submitTime:"),
                   QStringLiteral("<!DOCTYPE r [<!ENTITY x \"y\">]><r>") + one + QStringLiteral("</r>"))
                  .exit,
              2);
    EXPECT_EQ(activities().size(), 3u);
}

// A socket that another running program answers on is left to it and the link does not listen; a socket
// file left by a crashed run is replaced.
TEST_F(TimerLinkTest, TheSocketOfAnotherRunningProgramIsLeftAlone) {
    TimerServer& server = TimerServer::sharedInstance();
    // The shared server already listens in the fixture's folder since the program started, and has
    // to let go before it can try another one.
    server.unregisterConnection();
    const QString other = folder.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    // The mode mkpath gives depends on the process's umask; setting it makes the folder the same
    // on each machine.
    ASSERT_TRUE(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner));
    const QString path = QDir(other).filePath(timejobs::kTimerServerName);
    {
        // Plays the other program. At the end of this block it stops listening and its socket file
        // goes, which leaves the path free for the next step.
        QLocalServer running;
        ASSERT_TRUE(running.listen(path));
        // A refused registration must leave the server plainly unregistered and must not remove
        // the file it found.
        EXPECT_FALSE(server.registerConnection(other));
        EXPECT_FALSE(server.isRegistered());
        EXPECT_TRUE(QFileInfo::exists(path)) << "the other program's socket stays";
    }
    // A plain file will do for the leftover of a crashed run, because nothing answers on it.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(server.registerConnection(other));
    EXPECT_TRUE(server.isRegistered());
    EXPECT_EQ(server.socketPath(), path);
}

// The parser alone: values trimmed of line ends only, nothing carried from one record to the next, and
// the tracker's booleans.
TEST(TimeRecordsXml, ValuesBelongToTheirOwnRecord) {
    // Only the line ends around the customer go, so its spaces stay. The second record holds
    // nothing but its note, and its other values are absent, which is not the same as empty.
    const timejobs::TimeRecordsParse parse = timejobs::ParseTimeRecords(QStringLiteral(
        "<r><customerID>\n a \n</customerID><billable>1</billable><record/><notes>n</notes><record/></r>"));
    ASSERT_EQ(parse.records.size(), 2u);
    EXPECT_FALSE(parse.broken);
    EXPECT_EQ(parse.records[0].customerID, QStringLiteral(" a "));
    EXPECT_FALSE(parse.records[1].customerID.has_value());
    EXPECT_FALSE(parse.records[1].billable.has_value());
    // One character above the limit is enough to have the text rejected as a whole.
    const timejobs::TimeRecordsParse big =
        timejobs::ParseTimeRecords(QString(timejobs::kMaxTimeRecordsText + 1, u'x'));
    EXPECT_TRUE(big.rejected);
    // Leading spaces, a sign and zeros are passed over and what follows decides: in "  +007" the 7
    // makes it true, while " 000" and "-0" have nothing left and are false.
    for (const char* yes : {"yes", "true", "1", "  +007", "T"})
        EXPECT_TRUE(timejobs::TimeRecordBillable(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"no", "false", "0", "", " 000", "-0"})
        EXPECT_FALSE(timejobs::TimeRecordBillable(QString::fromLatin1(no))) << no;
}

} // namespace
