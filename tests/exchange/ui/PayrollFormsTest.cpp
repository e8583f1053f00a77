// The exchange with the payroll-forms program through the program's start-up: the export file's name and
// folder, the program chosen or not found, a second export while one runs, the import requests refused
// and taken, a failed import that keeps nothing, and a loopback through a stand-in forms program.

#include "exchange/PayrollForms.h"
#include "app/base/SingleInstance.h"
#include "prefs/PrefUserDefaults.h"
#include "prefs/Prefs.h"
#include "program/ProgramWalk.h"
#include "support/ProgramCompany.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using exchange::TFVellumPayrollProcessor;

TEST(PayrollFormsNames, TheEmployerIDKeepsOnlyLettersDigitsAndHyphens) {
    // Dropping slashes and dots keeps the name inside its folder: 12/../x leaves 12x and gives
    // COA12x.lxf. An ID with nothing left gives an empty name instead of a bare COA.lxf.
    const std::pair<const char*, const char*> rows[] = {{"12-3456789", "COA12-3456789.lxf"},
                                                        {"12/../x", "COA12x.lxf"},
                                                        {"a b\tc\n", "COAabc.lxf"},
                                                        {"", ""},
                                                        {"/..", ""},
                                                        {"\x01\x7f", ""}};
    for (const auto& [ein, name] : rows)
        EXPECT_EQ(TFVellumPayrollProcessor::ExportFileName(QString::fromLatin1(ein)),
                  QString::fromLatin1(name))
            << ein;
}

// Encodes a payroll request and decodes it again, then tries the ways in which decoding must fail.
TEST(PayrollFormsNames, AnImportRequestIsAKindOfItsOwn) {
    bool ok = false;
    // Starts as the other kind, so the check below proves that decode has set it.
    SingleInstance::RequestKind kind = SingleInstance::kOpenFiles;
    const QByteArray request =
        SingleInstance::encode({QStringLiteral("/a/PAY1.lxf")}, SingleInstance::kPayrollImport);
    EXPECT_EQ(SingleInstance::decode(request, &ok, &kind), QStringList{QStringLiteral("/a/PAY1.lxf")});
    EXPECT_TRUE(ok);
    EXPECT_EQ(kind, SingleInstance::kPayrollImport);
    // A caller that does not ask for the kind expects a message to open files, so a payroll
    // request must fail for it instead of being opened as a document.
    SingleInstance::decode(request, &ok);
    EXPECT_FALSE(ok) << "not a message to open files";
    SingleInstance::decode(
        SingleInstance::encode({QStringLiteral("PAY1.lxf")}, SingleInstance::kPayrollImport), &ok, &kind);
    EXPECT_FALSE(ok) << "a relative path";
    // With its last two bytes gone the frame is incomplete, and it must not be taken as a request
    // with a shorter path.
    SingleInstance::decode(request.left(request.size() - 2), &ok, &kind);
    EXPECT_FALSE(ok) << "a short frame";
}

// A company with an employer ID and the two accounts that the test checks post to.
// ProgramCompanyBase opens it; this class adds the private runtime folder and the hooks.
class PayrollFormsTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Set before the base class starts the program, so that whatever depends on the runtime
        // folder finds the temporary one. The exported file is expected below it.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base class ends just its own SetUp, so it is checked here before
        // the company is used.
        ASSERT_FALSE(HasFatalFailure());
        showMain(1000, 700);
        // This ID decides both sides of the exchange: the export is named COA12-3456789.lxf, and
        // an import has to carry the same ID in its name.
        PrefGetPref()->setEmpID(QStringLiteral("12-3456789"));
        bank = addAccount("Checking", 0);
        liability = addAccount("Payroll Liabilities", 7);
        // Takes the place of the chooser dialog and counts how often it is asked. An empty answer
        // means that the user cancelled.
        p().chooseProgram = [this] {
            ++chosen;
            return chooserAnswer;
        };
        // Notes the program and file as one string and reports success without starting anything,
        // unless the test sets realStart.
        p().startProgram = [this](const QString& program, const QString& file) {
            started << program + QLatin1Char(' ') + file;
            return realStart ? QProcess::startDetached(program, {file}) : true;
        };
        // The path is a stored preference, so one left by an earlier test would keep the chooser
        // from being asked.
        WriteString("Vellum", "pathToApp", "");
    }
    void TearDown() override {
        // Both hooks capture this fixture, while the processor is shared and lives on, so they are
        // cleared before the fixture is destroyed.
        p().chooseProgram = nullptr;
        p().startProgram = nullptr;
        ProgramCompanyBase::TearDown();
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
    static TFVellumPayrollProcessor& p() { return TFVellumPayrollProcessor::sharedInstance(); }
    // Goes through the menu command instead of calling the processor, so the command's presence
    // and enabled state are tested as well.
    void exportNow() {
        QAction* command = walk::menuAction(main(), QStringLiteral("command521"));
        ASSERT_TRUE(command && command->isEnabled()) << "Employees > Export for Payroll Forms...";
        command->trigger();
        programtest::turn();
    }
    // The path for the employer ID given in SetUp; a test that changes the ID works out its own.
    QString exported() const {
        return QDir(runtime.path()).filePath(QStringLiteral("tallyfold/COA12-3456789.lxf"));
    }
    // Another process reads the company file while the program has it open, so it sees committed
    // data and nothing still held in memory or in an open transaction.
    QString sqlite(const QString& query) {
        QProcess q;
        q.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(q.waitForFinished(10000));
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
    }
    // Writes a file as the forms program would return it. The file object closes when the function
    // returns, so the contents are complete by the time the caller uses the path.
    QString returned(const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        return path;
    }
    // Returns the text of the alerts gathered so far and clears them, so a second call gives just
    // what came up in between. Code that polls it has to add up the pieces.
    QString titles() {
        QString all;
        for (const AlertRequest& a : alerts.shown)
            all += a.windowTitle + QLatin1String(" | ") + a.message + QLatin1String(" | ") +
                   a.informativeText + QLatin1Char('\n');
        alerts.shown.clear();
        return all;
    }
    static QString loc(const char* key) { return AppServices::localizedString(QString::fromLatin1(key)); }

    QTemporaryDir runtime;
    QByteArray oldRuntime;
    int16_t bank = 0, liability = 0;
    int chosen = 0;
    QString chooserAnswer;
    QStringList started;
    // False keeps exports from starting a process; the loopback test sets it to true.
    bool realStart = false;
};

// Runs a series of exports on one fixture. The counters carry on from step to step, so the steps
// depend on their order.
TEST_F(PayrollFormsTest, TheChartIsExportedAndOpenedWithTheProgram) {
    // No program stored and the chooser cancelled: the not-found alert, the file written all the same.
    alerts.shown.clear();
    exportNow();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(titles().contains(loc("Pay_ExpAppNotFoundtMsg")));
    ASSERT_TRUE(QFile::exists(exported()));
    QFile f(exported());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Payroll Liabilities")) << "the chart of accounts";
    // Neither the group nor other users may read the folder, as the chart of accounts lies in it.
    EXPECT_EQ(QFileInfo(QFileInfo(exported()).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              0)
        << "a folder of this user only";

    // A program chosen once is stored and used.
    chooserAnswer = QStringLiteral("/bin/true");
    exportNow();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.front(), QStringLiteral("/bin/true ") + exported());
    exportNow();
    // The count was 1 after the cancelled chooser and 2 after the chosen program, and this third
    // export leaves it there while a second start is recorded.
    EXPECT_EQ(chosen, 2) << "the stored program is not asked again";
    EXPECT_EQ(started.size(), 2);

    // A second export while the first waits on the user does nothing.
    WriteString("Vellum", "pathToApp", "");
    p().chooseProgram = [this] {
        ++chosen;
        // Asks for an export while the first is still waiting in this hook. If it were let
        // through, the chooser would be asked again and the count would pass 3.
        p().DoVellumExport();
        return QString();
    };
    exportNow();
    EXPECT_EQ(chosen, 3);

    // An employer ID of "12/../x" writes COA12x.lxf in the private folder; one with nothing left is refused.
    PrefGetPref()->setEmpID(QStringLiteral("12/../x"));
    exportNow();
    // The chooser still answers with nothing, so no program starts, but the file is written all
    // the same, as in the first step.
    EXPECT_TRUE(QFile::exists(QDir(runtime.path()).filePath(QStringLiteral("tallyfold/COA12x.lxf"))));
    // Nothing of this ID survives the filter, so there is no file name and the export ends with a
    // message.
    PrefGetPref()->setEmpID(QStringLiteral("/../"));
    alerts.shown.clear();
    exportNow();
    EXPECT_TRUE(titles().contains(GetIndNSString(10200, 141)));
}

// Offers the import one request after another, first those it must refuse, and counts the stored
// lines to show that nothing was kept until the last.
TEST_F(PayrollFormsTest, WhatAnImportRequestMayBring) {
    // The check takes 100.00 from Checking and puts it on Payroll Liabilities, the two accounts
    // made in SetUp, so its lines sum to zero.
    const QByteArray check = "!TXN\tTXNKIND\tDATE\tACCOUNT\tNAME\tAMOUNT\n!SPLIT\tACCOUNT\tAMOUNT\n!ENDTXN\n"
                             "TXN\tCHECK\t6/30/26\tChecking\tPayroll Agency\t-100.00\n"
                             "SPLIT\tPayroll Liabilities\t100.00\nENDTXN\n";
    const QString good = returned(QStringLiteral("PAY12-3456789-q2.lxf"), check);
    const QString other = returned(QStringLiteral("PAY98-7654321.lxf"), check);
    const QString unnamed = returned(QStringLiteral("taxes.lxf"), check);
    // The folder and the link both carry the expected ID in their names, and the link even leads
    // to a good file. What must get them refused is that neither is a plain file.
    QDir(dir.path()).mkdir(QStringLiteral("pay12-3456789.lxf"));
    QFile::link(good, dir.filePath(QStringLiteral("PAY12-3456789-link.lxf")));
    const QString checks = QStringLiteral("SELECT count(*) FROM ZTARGS;");
    const QString before = sqlite(checks);
    // A request, the words that describe it in a failure, and the key of the alert it must bring
    // up.
    struct Case {
        const char* what;
        QStringList paths;
        const char* alert;
    };
    const Case cases[] = {
        {"two files", {good, good}, "Pay_ImpOneDoctMsg"},
        {"no file", {}, "Pay_ImpOneDoctMsg"},
        {"a name without pay", {unnamed}, "Pay_ImpBadImportMsg"},
        {"a folder", {dir.filePath(QStringLiteral("pay12-3456789.lxf"))}, "Pay_ImpBadImportMsg"},
        {"a link", {dir.filePath(QStringLiteral("PAY12-3456789-link.lxf"))}, "Pay_ImpBadImportMsg"},
        {"another employer ID", {other}, "Pay_ImpWrongEINMsg"},
    };
    for (const Case& c : cases) {
        alerts.shown.clear();
        // The result is 0 here and also for the import that succeeds at the end, so it does not
        // tell them apart. The alert and the line count do.
        EXPECT_EQ(p().DoVellumImport(c.paths), 0) << c.what;
        ASSERT_EQ(alerts.shown.size(), 1) << c.what;
        // Just the first 20 characters are compared, because the alert may have values filled in
        // further on, such as the employer ID, which the localized string lacks.
        EXPECT_TRUE(alerts.shown.front().message.startsWith(loc(c.alert).left(20))) << c.what;
    }
    // Looks at the alert left by the last case, the one with another employer ID, so that case has
    // to stay last in the table.
    EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("12-3456789")));
    alerts.shown.clear();
    p().DoVellumImport({good, good});
    // The alert tells how many files were sent.
    EXPECT_TRUE(alerts.shown.front().informativeText.contains(QLatin1Char('2')));
    EXPECT_EQ(sqlite(checks), before) << "nothing imported";

    // Without an employer ID of its own the company takes no file at all.
    PrefGetPref()->setEmpID(QString());
    alerts.shown.clear();
    p().DoVellumImport({returned(QStringLiteral("PAY.lxf"), check)});
    EXPECT_TRUE(titles().contains(loc("Pay_ImpWrongEINMsg").left(20)));

    // Declined: nothing; a file that reads nothing: nothing kept either.
    PrefGetPref()->setEmpID(QStringLiteral("12-3456789"));
    alerts.shown.clear();
    // Scripts the second answer, which declines the confirmation.
    alerts.answer(2);
    p().DoVellumImport({good});
    EXPECT_TRUE(titles().contains(loc("Pay_ImpCancelledMsg")));
    p().DoVellumImport({returned(QStringLiteral("PAY12-3456789-empty.lxf"), "; nothing\n")});
    // One count covers both attempts, the declined one and the file that holds nothing but a
    // comment.
    EXPECT_EQ(sqlite(checks), before);

    // "PAY", the ID and any suffix: confirmed, imported and told.
    alerts.shown.clear();
    EXPECT_EQ(p().DoVellumImport({good}), 0);
    EXPECT_TRUE(titles().contains(GetIndNSString(5100, 7)));
    // Lines with a zero amount are left out, which leaves the check's two: -100.00 and 100.00, a
    // sum of 0 over 2 lines.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT sum(ZAMOUNT) || ' ' || count(*) FROM ZTARGS WHERE ZAMOUNT <> 0;")),
        QStringLiteral("0 2"));
}

// `Tallyfold --import-payroll FILE` from a shell: a relative path is handed to the running copy as an
// absolute one and imported there; with no copy running the start says so and fails.
TEST_F(PayrollFormsTest, TheCommandLineHandsAFileToTheRunningCopy) {
    const QByteArray check = "!TXN\tTXNKIND\tDATE\tACCOUNT\tNAME\tAMOUNT\n!SPLIT\tACCOUNT\tAMOUNT\n!ENDTXN\n"
                             "TXN\tCHECK\t6/30/26\tChecking\tPayroll Agency\t-75.00\n"
                             "SPLIT\tPayroll Liabilities\t75.00\nENDTXN\n";
    // Written to the folder that the shell starts in, so the bare file name on the command line
    // leads to it.
    returned(QStringLiteral("PAY12-3456789.lxf"), check);
    const auto start = [&] {
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        // Under the sanitizers the short-lived start's leak report would decide its exit status.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Added to the options already set instead of replacing them.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        shell.setProcessEnvironment(env);
        shell.start(QStringLiteral(TF_PROGRAM),
                    {QStringLiteral("--import-payroll"), QStringLiteral("PAY12-3456789.lxf")});
        EXPECT_TRUE(shell.waitForStarted(10000));
        // The running copy answers from this thread's event loop.
        (void)QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 60000);
        // The wait above may also end by running out of time, so the state is checked before the
        // exit code is read.
        EXPECT_EQ(shell.state(), QProcess::NotRunning);
        return std::pair{shell.exitCode(), QString::fromUtf8(shell.readAllStandardError())};
    };
    {
        // Lives just for this block. When the block ends it is destroyed, and the second start
        // below finds nobody listening.
        SingleInstance instance;
        // The callback does nothing, and the payroll file is imported all the same: such a request
        // does not depend on the callback for ordinary files.
        ASSERT_TRUE(instance.listen([](const QStringList&) {}));
        alerts.shown.clear();
        const auto [status, said] = start();
        EXPECT_EQ(status, 0) << said.toStdString();
        QString told;
        (void)QTest::qWaitFor(
            [&] {
                // Each call empties the list of alerts, and the confirmation and the final message
                // may come in different rounds, so the text is collected until the final one
                // appears.
                told += titles();
                return told.contains(GetIndNSString(5100, 7));
            },
            60000);
        EXPECT_TRUE(told.contains(loc("Pay_ImportMessage"))) << told.toStdString();
        EXPECT_EQ(
            sqlite(QStringLiteral("SELECT sum(ZAMOUNT) || ' ' || count(*) FROM ZTARGS WHERE ZAMOUNT <> 0;")),
            QStringLiteral("0 2"))
            << "the check's two lines";
    }
    const auto [status, said] = start();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(said.contains(QStringLiteral("must be running"))) << said.toStdString();
}

TEST_F(PayrollFormsTest, ALoopbackThroughAStandInFormsProgram) {
    SingleInstance instance;
    ASSERT_TRUE(instance.listen([](const QStringList&) {}));
    // With a path stored the export does not need the chooser and starts this program directly.
    WriteString("Vellum", "pathToApp", TF_FAKE_FORMS_PROGRAM);
    realStart = true;
    alerts.shown.clear();
    exportNow();
    ASSERT_EQ(started.size(), 1);
    // The stand-in sends its file back; the confirmation is answered (OK) and the import told.
    QString told;
    (void)QTest::qWaitFor(
        [&] {
            told += titles();
            return told.contains(GetIndNSString(5100, 7));
        },
        60000);
    EXPECT_TRUE(told.contains(loc("Pay_ImportMessage"))) << told.toStdString();
    EXPECT_TRUE(told.contains(GetIndNSString(5100, 7))) << told.toStdString();
    // Finds the returned check by its memo and then takes all the lines of that transaction,
    // including those without the memo, so both sides enter the sum.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT count(*) || ' ' || sum(ZAMOUNT) FROM ZTARGS WHERE ZMASTERMO IN (SELECT "
                              "ZMASTERMO FROM ZTARGS WHERE ZMEMO = 'Second quarter');")),
        QStringLiteral("2 0"))
        << "one check, its lines summing to zero, read by another process";
}

} // namespace
