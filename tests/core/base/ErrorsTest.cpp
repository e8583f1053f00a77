/*
 * Checks how errors are reported, logged and thrown, and how error objects and preferences behave.
 * The fixture replaces the outside world with process-wide hooks: a fixed clock, scripted alerts,
 * a console list and a process-end hook that throws, so a fatal error can be observed and the test
 * goes on. Its tests call the handler, the log functions or the throwing checks, then look at the
 * log file, the alerts, the console or the exception. The plain tests at the end have no fixture,
 * so those that install a localizer or a preferences object take it out again themselves.
 */
#include "../ResourceForkFixture.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Exceptions.h"
#include "prefs/Prefs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Thrown by the hook where the process would have ended. It unwinds out of the fatal call, so
// nothing after that call runs, and it carries the way of ending and the status to the test's
// catch block.
struct ProcessEnded {
    ProcessEnd how;
    int status;
};

class SampleDoc : public CompanyDocInfo {
public:
    QString fileName() const override { return QStringLiteral("Sample Company.tfw"); }
    bool isSampleData() const override { return true; }
};

// Every test writes its log into a fresh folder, answers alerts from a script and survives the exit.
class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Neither data nor Logs exists yet: the log has to create both folders, and a later test
        // checks the permissions they get.
        logs = dir.filePath(QStringLiteral("data/Logs"));
        DebugSetLogsFolder(logs);
        previousHook = SetProcessEndHook([](ProcessEnd how, int status) { throw ProcessEnded{how, status}; });
        // Day 21 cannot be taken for a month, so a swapped date order shows up at once. The
        // one-digit hour shows that hours are written without a leading zero while minutes and
        // seconds are padded: 9:05:07.
        AppServices::setClock([] { return QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7)); });
        QCoreApplication::setApplicationVersion(QStringLiteral("13.0.3"));
        // The sink captures this fixture, so TearDown has to put the previous one back before
        // console is destroyed.
        previousSink = SetConsoleSink([this](const QString& s) { console << s; });
    }
    void TearDown() override {
        DebugSetLogsFolder(QString());
        SetProcessEndHook(previousHook);
        AppServices::setClock({});
        AppServices::setUserDefaultsReader({});
        QCoreApplication::setApplicationVersion(QString());
        SetConsoleSink(previousSink);
        TFCompanyFileDoc::setCurrentDoc(nullptr);
        TFScripting::setExecuting(false);
    }
    // Reads the whole file anew on each call, so it shows what has reached the file by then. A
    // file that can't be opened gives a null string, and the comparison in the test then fails.
    QString log() const {
        QFile f(logs + QStringLiteral("/Tallyfold.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString logs;
    ScriptedAlertPresenter alerts;
    // Declared after alerts because it takes its address: members are destroyed in reverse order,
    // so the presenter is withdrawn before the object it points to goes away.
    ScopedAlertPresenter scoped{&alerts};
    ProcessEndHook previousHook;
    ConsoleSink previousSink;
    QStringList console;
};
} // namespace

TEST_F(ErrorsTest, ContinuableErrorLogsTheLineAlertsAndReturnsOne) {
    // The last value is written in decimal and then as 32-bit hex, so -1 appears as FFFFFFFF. An
    // extra text follows this line after two carriage returns, in the alert only; the log gets the
    // bare line.
    const QString line = QStringLiteral("13.0.3 (M=/src/records/Thing.cpp, L=77, C=239, V=-1 (FFFFFFFF))");
    struct Case {
        QString text;
        QString explanationEnd;
    } cases[] = {
        {QString(), line}, {QString(""), line}, {QStringLiteral("More"), line + QStringLiteral("\r\rMore")}};
    for (const Case& c : cases) {
        alerts.shown.clear();
        // The fifth argument says whether the program may continue: with 1 the call returns 1,
        // with 0 it ends the process.
        EXPECT_EQ(ErrorHandler("/src/records/Thing.cpp", 77, 239, -1, 1, c.text), 1);
        ASSERT_EQ(alerts.shown.size(), 1);
        const AlertRequest& a = alerts.shown[0];
        EXPECT_EQ(a.kind, 0);
        EXPECT_EQ(a.windowTitle, GetIndNSString(1600, 297));
        EXPECT_TRUE(a.message.startsWith(QStringLiteral("Tallyfold has encountered an error that requires")));
        EXPECT_EQ(a.informativeText, TechnicalSupportURL() + QStringLiteral("\r\r") + c.explanationEnd);
    }
    // Each unbracketed write opens the log afresh (a header each); the line has no line end of its own.
    EXPECT_EQ(log().count(line), 3);
    EXPECT_EQ(log().count(QStringLiteral("\n\nTFW ")), 3);
    EXPECT_TRUE(log().endsWith(QStringLiteral("\n\n") + line)) << log().toStdString();
    EXPECT_TRUE(TechnicalSupportURL().endsWith(QStringLiteral("/contactsupport")));
}

TEST_F(ErrorsTest, NonContinuableErrorEndsWithStatus42AlsoWhileScripting) {
    for (bool scripting : {false, true}) {
        alerts.shown.clear();
        // Scripting suppresses the alert but not the exit, so both rounds must end with status 42.
        TFScripting::setExecuting(scripting);
        try {
            ErrorHandler("/src/x.cpp", 3, 315, 12, 0);
            ADD_FAILURE() << "returned";
        } catch (const ProcessEnded& e) {
            EXPECT_EQ(e.how, ProcessEnd::Exit);
            EXPECT_EQ(e.status, 42);
        }
        if (scripting) {
            EXPECT_TRUE(alerts.shown.isEmpty());
        } else {
            ASSERT_EQ(alerts.shown.size(), 1);
            EXPECT_EQ(alerts.shown[0].windowTitle, GetIndNSString(1600, 333));
        }
    }
    // Hex digits are not padded: 12 is written as C.
    EXPECT_TRUE(log().endsWith(QStringLiteral("V=12 (C))")));
}

TEST_F(ErrorsTest, EmailErrorHandlerAbortsWithTheDetailedReportEvenWhenContinuable) {
    // Answers true for one key and an invalid QVariant for the others, so no other preference is
    // switched on by accident.
    AppServices::setUserDefaultsReader([](const QString& key) {
        return key == QLatin1String("UseEmailErrorHandler") ? QVariant(true) : QVariant();
    });
    try {
        // The 1 would normally let the program continue, but this handler aborts all the same. Its
        // report keeps only the last part of the path, Store.cpp, and shows 255 as FF.
        ErrorHandler("/build/src/store/Store.cpp", 10, 5, 255, 1);
        ADD_FAILURE() << "returned";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.how, ProcessEnd::Abort);
    }
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(CrashHandler::sharedCrashHandler().specificDetails(),
              QStringLiteral(
                  "Product version:13.0.3\n\nM/L - File/Line:Store.cpp / 10\nC - Location Code (errids): 5\n"
                  "V - Contextual info:255 - in hex:FF"));
}

TEST_F(ErrorsTest, BracketedWritesShareOneHeaderAndUnbracketedOnesGetOneEach) {
    // While the count is above zero, writes go under the header already written; the later writes,
    // made with no open bracket, each bring a header of their own.
    DebugOpen();
    DebugPrintf("one %d;", 1);
    DebugPrint(QStringLiteral("two;"));
    EXPECT_EQ(DebugOpenCount(), 1);
    DebugClose();
    EXPECT_EQ(DebugOpenCount(), 0);
    // The date is in the system's short-date order.
    const bool dayFirst = !IsMonthFirstShortDate();
    const QString today = dayFirst ? QStringLiteral("21/12/26") : QStringLiteral("12/21/26");
    // The sample company replaces the date alone, here by 15 December 2013; the time in the header
    // still comes from the clock.
    const QString sampleDay = dayFirst ? QStringLiteral("15/12/13") : QStringLiteral("12/15/13");
    EXPECT_EQ(log(), QStringLiteral("\n\nTFW %1 9:05:07\n\none 1;two;").arg(today));

    // With the sample company open, the header names its file and today is its fixed date.
    SampleDoc doc;
    TFCompanyFileDoc::setCurrentDoc(&doc);
    DebugNSPrint(QStringLiteral("three;"));
    // List 1600 gives no string for index 9999, so the log gets a text naming both numbers instead
    // of nothing.
    DebugRPrint(1600, 9999);
    EXPECT_EQ(log(),
              QStringLiteral("\n\nTFW %1 9:05:07\n\none 1;two;"
                             "\n\nTFW (Sample Company.tfw) %2 9:05:07\n\nthree;"
                             "\n\nTFW (Sample Company.tfw) %2 9:05:07\n\nUnknown error resID (1600, 9999)")
                  .arg(today, sampleDay));
    EXPECT_EQ(DebugOpenCount(), 0);
    DebugClose(); // one close too many does not go below 0
    EXPECT_EQ(DebugOpenCount(), 0);

    // A day past the packed dates' range keeps its date in the header.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    AppServices::setClock([] { return QDateTime(QDate(2028, 3, 4), QTime(17, 0, 1)); });
    DebugPrint(QStringLiteral("four;"));
    EXPECT_TRUE(log().endsWith(QStringLiteral("\n\nTFW %1 17:00:01\n\nfour;")
                                   .arg(dayFirst ? QStringLiteral("04/03/28") : QStringLiteral("03/04/28"))));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(logs).constData(), &st), 0);
    // Both new folders are open to the owner alone, and so is the log file, which has no execute
    // bits: 0700 and 0600.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(logs).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(logs + QStringLiteral("/Tallyfold.log")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ErrorsTest, StringListFormatsReadLongAsThirtyTwoBits) {
    // Builds a resource file in memory with one string list, so the format text comes through the
    // same lookup that real lists use.
    const auto fork = forkfixture::fork(
        {{CarbonResourceMgr::kQSTR, 31000, "", forkfixture::stringList({{1, "n=%ld x=%lX s=%s"}})}});
    const int16_t ref = CarbonResourceMgr::OpenResFileFromBytes(fork);
    ASSERT_GT(ref, 0);
    // The arguments are 32 bits wide, while a C long may have 64. The formatter must read %ld and
    // %lX as 32 bits; otherwise it would take too many bytes, spoil the %s that follows, or print
    // more than eight F digits.
    DebugRPrint(31000, 1, int32_t(-1), int32_t(-1), "ok");
    CarbonResourceMgr::CloseResFile(ref);
    EXPECT_TRUE(log().endsWith(QStringLiteral("n=-1 x=FFFFFFFF s=ok"))) << log().toStdString();
}

TEST_F(ErrorsTest, UnwritableLogDropsTheLineButStillAlerts) {
    // A plain file stands where the parent folder of Logs should be, so the folder can't be
    // created and the log can't be opened.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    DebugSetLogsFolder(dir.filePath(QStringLiteral("file/Logs")));
    EXPECT_EQ(ErrorHandler("/a.cpp", 1, 2, 3, 1), 1);
    EXPECT_EQ(alerts.shown.size(), 1);
    // A failed open must not leave the count raised, or later writes would count as bracketed.
    EXPECT_EQ(DebugOpenCount(), 0);
}

TEST_F(ErrorsTest, ChecksRaiseInternalInconsistencyWithTheirReasons) {
    auto reasonOf = [](auto f) -> QString {
        try {
            f();
        } catch (const TFException& e) {
            EXPECT_EQ(e.name(), QLatin1String(kNSInternalInconsistencyException));
            EXPECT_TRUE(e.userInfo().isEmpty());
            return e.reason();
        }
        return QStringLiteral("<none>");
    };
    int value = 0;
    // ThrowRuntimeError adds a full stop and a line end to the text it is given, so "Bad row"
    // becomes "Bad row.\n". ThrowIfError treats 0 as success and throws for the other code tried,
    // 35.
    struct Case {
        const char* what;
        std::function<void()> f;
        QString reason;
    } cases[] = {
        {"ThrowIf true", [] { ThrowIf(true); }, QStringLiteral("Condition is not met.")},
        {"ThrowIf false", [] { ThrowIf(false); }, QStringLiteral("<none>")},
        {"ThrowIfNot false", [] { ThrowIfNot(false); }, QStringLiteral("Condition is not met.")},
        {"ThrowIfNULL null", [] { ThrowIfNULL(nullptr); }, QStringLiteral("Pointer is unexpectedly NULL.")},
        {"ThrowIfNULL set", [&] { ThrowIfNULL(&value); }, QStringLiteral("<none>")},
        {"ThrowError", [] { ThrowError(-108); }, QStringLiteral("Error encountered: -108.\n")},
        {"ThrowIfError 0", [] { ThrowIfError(0); }, QStringLiteral("<none>")},
        {"ThrowIfError 35", [] { ThrowIfError(35); }, QStringLiteral("Error encountered: 35.\n")},
        {"ThrowRuntimeError none", [] { ThrowRuntimeError(); }, QStringLiteral("reason not supplied.\n")},
        {"ThrowRuntimeError", [] { ThrowRuntimeError(QStringLiteral("Bad row")); },
         QStringLiteral("Bad row.\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf(c.f), c.reason) << c.what;
}

TEST_F(ErrorsTest, CaughtExceptionsAndErrorsAreLoggedToTheConsole) {
    const TFException plain(QStringLiteral("Oops"), QStringLiteral("bad"));
    EXPECT_EQ(CheckAndLogNSExceptionGuts("/a/b.cpp", 9, &plain),
              QStringLiteral("File Exception: /a/b.cpp 9 Oops bad"));
    EXPECT_EQ(CheckAndLogNSExceptionGuts(nullptr, 9, &plain), QString(""));
    EXPECT_EQ(CheckAndLogNSExceptionGuts("/a/b.cpp", 9, nullptr), QString(""));
    // User info is added after a carriage return only when there is some; the text for plain ends
    // at its reason.
    const TFException withInfo(QStringLiteral("Oops"), QStringLiteral("bad"), {{QStringLiteral("k"), 1}});
    const QString text = CheckAndLogNSExceptionGuts("/a/b.cpp", 9, &withInfo);
    EXPECT_TRUE(text.startsWith(QStringLiteral("File Exception: /a/b.cpp 9 Oops bad\rexception userInfo:")));
    EXPECT_EQ(console.size(), 3);

    // Cleared so that the indexes below count the entries of the next call alone.
    console.clear();
    TFError inner = TFError::errorWithCode(4, QStringLiteral("inner"));
    TFError bare;
    // With no user info left, the description falls back to the general sentence and the info is
    // logged as (null).
    bare.userInfo.clear();
    TFError outer = TFError::errorWithReason(QStringLiteral("Head"), QStringLiteral("Detail"));
    outer.userInfo.insert(QLatin1String(kNSDetailedErrorsKey),
                          QVariantList{QVariant::fromValue(inner), QVariant::fromValue(bare)});
    const QString logged = CheckAndLogNSErrorGuts("/a/c.cpp", 4, &outer);
    EXPECT_TRUE(logged.startsWith(QStringLiteral("File Error: /a/c.cpp 4 Head Detail\rerror userInfo:")));
    ASSERT_EQ(console.size(), 4);
    EXPECT_EQ(console[0], QStringLiteral("File Error: /a/c.cpp 4 Head Detail"));
    EXPECT_TRUE(console[2].startsWith(QStringLiteral("Detailed error userInfo:")));
    EXPECT_TRUE(
        console[3].startsWith(QStringLiteral("Detailed Error: The operation couldn't be completed.")));
    EXPECT_TRUE(console[3].endsWith(QStringLiteral("(null)")));

    // A nested error (no file) logs but answers the empty string.
    EXPECT_EQ(CheckAndLogNSErrorGuts(nullptr, 4, &inner), QString(""));
    EXPECT_EQ(CheckAndLogNSErrorGuts("/a/c.cpp", 4, nullptr), QString(""));
}

TEST_F(ErrorsTest, StackTraceIsSymbolisedInProcess) {
    try {
        ThrowRuntimeError(QStringLiteral("for the trace"));
    } catch (const TFException& e) {
        EXPECT_FALSE(e.callStackReturnAddresses().empty());
        // Writes through the console sink, a heading first and the frames after it, hence at least
        // two entries.
        e.printStackTrace();
    }
    ASSERT_GE(console.size(), 2);
    EXPECT_EQ(console[0], QStringLiteral("Exception stack trace:\n"));
    // Frames are named from the library's own symbols; optimised builds may split the throwing function.
    EXPECT_TRUE(console.join(QLatin1Char('\n')).contains(QStringLiteral("TFException")));
}

TEST(ErrorObjects, ConstructorsFillDomainCodeAndTexts) {
    // Translates one key and returns the others unchanged, so Titre in a result proves that its
    // constructor went through the localizer.
    AppServices::setLocalizer(
        [](const QString& k) { return k == QLatin1String("Head") ? QStringLiteral("Titre") : k; });
    const TFError byCode = TFError::errorWithCode(12, QStringLiteral("Head"));
    // Domains are compared as objects, not by their text; two domains can read the same and still
    // differ.
    EXPECT_TRUE(byCode.domain.isSameObject(ErrorDomains::app()));
    EXPECT_EQ(byCode.domain.text(), QStringLiteral("com.norvane.Tallyfold2012.ErrorDomain"));
    EXPECT_EQ(byCode.code, 12);
    EXPECT_EQ(byCode.localizedDescription(), QStringLiteral("Head")); // not localised
    EXPECT_EQ(TFError::errorWithDescription(QStringLiteral("x")).code, 0);
    const TFError reason = TFError::errorWithReason(QStringLiteral("Head"), QStringLiteral("Why"));
    EXPECT_EQ(reason.localizedDescription(), QStringLiteral("Titre"));
    EXPECT_EQ(reason.localizedFailureReason(), QStringLiteral("Why"));
    const TFError recovery = TFError::errorWithDescription(QStringLiteral("Head"), QStringLiteral("Retry"));
    EXPECT_EQ(recovery.localizedDescription(), QStringLiteral("Titre"));
    EXPECT_EQ(recovery.localizedRecoverySuggestion(), QStringLiteral("Retry"));
    AppServices::setLocalizer({});
}

TEST(ErrorObjects, MergeConflictsTellDeletedRowsFromChanges) {
    const QVariantMap row{{QStringLiteral("Z_PK"), 4}};
    // Without a list the key is left out altogether, which is not the same as an empty list: the
    // empty one counts as only deletes, the missing one does not.
    auto mergeError = [](std::optional<MergeConflictList> list, int64_t code = kMergeConflictErrorCode) {
        TFError e{ErrorDomains::cocoa(), code, {}};
        if (list)
            e.userInfo.insert(QLatin1String(kConflictListKey), QVariant::fromValue(*list));
        return e;
    };
    // An empty last map stands for a row that is gone, a filled one for a row that is still there
    // but changed. The first flag marks a row that was newly inserted.
    const MergeConflict deletedItem{QStringLiteral("items"), false, true, row, {}};
    const MergeConflict changedItem{QStringLiteral("items"), false, true, row, row};
    const MergeConflict deletedLine{QStringLiteral("targs"), false, true, row, {}};
    const MergeConflict changedDeletedTxn{QStringLiteral("masters"), false, true, row, {}};
    const MergeConflict newTxn{QStringLiteral("masters"), true, true, row, {}};
    // Only deletes means that no conflict in the list is a change and none concerns a transaction
    // or its lines: one changed item among deleted ones is enough to make it false. The other
    // answer needs a row of masters that is gone and was not newly inserted.
    struct Case {
        const char* what;
        TFError error;
        bool onlyDeletes;
        bool deletedTransaction;
    } cases[] = {
        {"empty list", mergeError(MergeConflictList{}), true, false},
        {"no list", mergeError(std::nullopt), false, false},
        {"other code", mergeError(MergeConflictList{deletedItem}, 134030), false, false},
        {"deleted rows only", mergeError(MergeConflictList{deletedItem, deletedItem}), true, false},
        {"a true change", mergeError(MergeConflictList{deletedItem, changedItem}), false, false},
        {"a transaction line", mergeError(MergeConflictList{deletedLine}), false, false},
        {"changed transaction deleted elsewhere",
         mergeError(MergeConflictList{deletedItem, changedDeletedTxn}), false, true},
        {"newly inserted transaction", mergeError(MergeConflictList{newTxn}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.hasOnlyDeleteConflicts(), c.onlyDeletes) << c.what;
        EXPECT_EQ(c.error.hasDeletedTransactionConflict(), c.deletedTransaction) << c.what;
    }
}

TEST(ErrorObjects, RemoteErrorsGetThisProcesssDomainConstant) {
    // Has the right text and code 8 but its own domain object, as an error received from another
    // process would, so the delete check fails until the domain is exchanged for the local
    // constant.
    const TFError remote{
        ErrorDomain(QStringLiteral("com.norvane.Tallyfold.VeravorAvidaMultiUserErrorDomain")),
        8,
        {{QStringLiteral("k"), 1}}};
    EXPECT_FALSE(remote.isMultiUserDeleteError());
    const TFError local = remote.localErrorForRemoteError();
    EXPECT_TRUE(local.isMultiUserDeleteError());
    EXPECT_EQ(local.userInfo, remote.userInfo);
    const TFError code7{ErrorDomains::veravorAvidaMultiUser(), 7, {}};
    EXPECT_FALSE(code7.isMultiUserDeleteError());
    // A domain that matches no known constant keeps its text through the conversion.
    const TFError other{ErrorDomain(QStringLiteral("org.example")), 8, {}};
    EXPECT_FALSE(other.localErrorForRemoteError().domain.isSameObject(ErrorDomains::veravorAvidaMultiUser()));
    EXPECT_EQ(other.localErrorForRemoteError().domain.text(), QStringLiteral("org.example"));
    const TFError cocoa{ErrorDomain(QStringLiteral("NSCocoaErrorDomain")), 1, {}};
    EXPECT_TRUE(cocoa.localErrorForRemoteError().domain.isSameObject(ErrorDomains::cocoa()));
}

TEST(Preferences, ReadStringCopiesStoredOrDefaultTextWithinTheBuffer) {
    WriteString("Pelora", "YTDFullMonth", "Yes");
    // The size includes the closing NUL: with 2, the stored Yes comes back as Y and the result is
    // 1, the length copied and not the length stored.
    struct Case {
        const char* key;
        int32_t size;
        const char* text;
    } cases[] = {{"YTDFullMonth", 2, "Y"}, {"YTDFullMonth", 16, "Yes"}, {"Other", 2, "N"}, {"Other", 1, ""}};
    for (const Case& c : cases) {
        // Filled beforehand so that a missing terminator or an untouched buffer would show.
        char buf[16] = "junk";
        EXPECT_EQ(ReadString("Pelora", c.key, "N", buf, c.size), int32_t(std::strlen(c.text))) << c.key;
        EXPECT_STREQ(buf, c.text) << c.key << " " << c.size;
    }
    // A null buffer is accepted when its size is 0; nothing is written.
    EXPECT_EQ(ReadString("Pelora", "Other", "N", nullptr, 0), 0);
    WriteString("Pelora", "YTDFullMonth", "");
    char buf[4];
    ReadString("Pelora", "YTDFullMonth", "N", buf, sizeof buf);
    EXPECT_STREQ(buf, "N");
}

TEST(Preferences, DefaultObjectAnswersUntilACompanyInstallsItsOwn) {
    ASSERT_NE(PrefGetPref(), nullptr);
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 1);
    EXPECT_EQ(PrefGetPref()->hOneTimeMsgMap(), nullptr);
    auto company = std::make_shared<Prefs>();
    company->setFiscalBegin(4);
    // Index 29 is the last one accepted; 30 is dropped without an error.
    company->setPrWage(29, 17);
    company->setPrWage(30, 99); // outside: ignored
    PrefSetPref(company);
    EXPECT_EQ(PrefGetPref(), company.get());
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 4);
    EXPECT_EQ(PrefGetPref()->prWage()[29], 17);
    // Null brings the default object back, which still has its own fiscal begin of 1. It also
    // keeps this company's values out of later tests.
    PrefSetPref(nullptr);
    EXPECT_EQ(PrefGetPref()->fiscalBegin(), 1);
}
