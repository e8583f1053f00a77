// Printing a batch of checks from a company file: the waiting checks of an account and its sub-accounts,
// the next number, the job through the print view into a PDF, and the confirmation that numbers the checks
// and keeps the misprinted ones queued, all read back with sqlite3.

#include "../PrintRunner.h"
#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintChecks.h"
#include "printing/checks/PrintModule.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/layouts/CheckLayouts.h"
#include "purchases/AdminUser.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace txntest;

// Compares as std::string so that a failure prints readable text. A null and an empty QString
// count as equal here, which suits a summary that has nothing to say.
#define EXPECT_QSTR(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

namespace {

// Record numbers of the accounts and the vendor. SetUp adds the sub-account itself, and the query
// in stored() names the bank by its number 1, so kBank and that query must change together.
constexpr int16_t kBank = 1;
constexpr int16_t kSubBank = 11;
constexpr int16_t kExpense = 5;
constexpr int16_t kVendor = 3;

// Answers as the print dialog would, after writing the job as a PDF; may change the first number first,
// as the check options let the user.
class BatchPanel : public PrintPanel {
public:
    // A cancel returns before the number is touched or a PDF written, but it still counts as a
    // run. A failed write turns the scripted answer into Failed, so a test cannot take a missing
    // PDF for a printed job.
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        if (answer == PrintDisposition::Cancelled)
            return answer;
        if (firstNumber)
            gPrintMgr->checkNoForConfirmation = firstNumber;
        return view.writePdf(path) ? answer : PrintDisposition::Failed;
    }
    QString path;
    PrintDisposition answer = PrintDisposition::Spooled;
    // 0 leaves the number the batch worked out; any other value takes its place before the pages
    // are written.
    int32_t firstNumber = 0;
    int runs = 0;
};

// A test queues checks with check(), runs a PrintChecksBatch against the scripted panel, and
// answers the confirmation through the confirm function. stored() then reads the result from the
// file on disk.
class PrintChecksTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        admin = std::make_unique<AdminUser>();
        // The preferences are global. This copy is taken before the first change, and TearDown
        // writes it back.
        saved = *PrefGetPref();
        PrefGetPref()->setPrintedCheckDate(false);
        SetTodayOverride(DateType(20, 4, 124));
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr bank = RecNumToObject(QStringLiteral("accounts"), c, kBank);
        // With 1000 as the last printed number, the first check of a batch is proposed as 1001.
        bank->setValue(u"lastPrintDoc", QStringLiteral("1000"));
        bank->setValue(u"name", QStringLiteral("Operating"));
        store::ObjectPtr sub = c.insert(QStringLiteral("accounts"));
        sub->setValue(u"recNum", int(kSubBank));
        sub->setValue(u"type", 0);
        sub->setValue(u"name", QStringLiteral("Payroll Float"));
        sub->setToOne(u"parentMO", bank);
        ASSERT_TRUE(c.save());
        // The recording services keep their own table of account types, so the new sub-account has
        // to be entered there as well as in the store.
        services.accountTypes[kSubBank] = 0;
        TransDropListCopies(*edit);
        // PrintChecksBatch is given no account by the tests; the last selected checking account is
        // set to the bank here, before a batch is built.
        UserDefaults::standardUserDefaults().setObject(kLastSelectedCheckingAccount, int(kBank));

        // Each test starts from a fresh print manager. PR_Init has to come before the lines that
        // use gPrintMgr, and the in-memory store keeps the setups saved here off the disk.
        DestroyTFPrintMgrForTesting();
        PR_Init();
        gPrintMgr->setPrintDataStore(std::make_unique<InMemoryPrintDataStore>());
        gPrintMgr->fontManager->JobStart();
        ClearPrinterTablesForTesting();
        RegisterPrinterKinds();
        RegisterDevPrinter();
        RegisterCheckLayouts();
        CheckPrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        // Voucher checks, one a sheet, unless a test stores another setup.
        setup.subDoc = 2;
        ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
        ASSERT_TRUE(folder.isValid());
        panel.path = folder.filePath(QStringLiteral("batch.pdf"));
        SetPrintPanel(&panel);
        SetPrintPreference(QStringLiteral("prCheckAlignMode"), false);
        // The numbers are copied before the test's own answer runs, so proposed holds what the
        // batch offered and not what the test typed over it. With no confirm function set, the
        // confirmation ends with nothing applied.
        PrintChecksConfirmationHook() = [this](PrintChecksConfirmation& c) {
            ++confirmations;
            proposed.clear();
            for (const CheckConfirmRow& r : c.rows())
                proposed << r.num;
            if (confirm)
                confirm(c);
        };
    }
    void TearDown() override {
        // The hook captures this fixture and the panel pointer leads to one of its members, so
        // both are taken out before anything they use goes away.
        PrintChecksConfirmationHook() = nullptr;
        SetPrintPanel(nullptr);
        ClearPrinterTablesForTesting();
        DestroyTFPrintMgrForTesting();
        *PrefGetPref() = saved;
        SetTodayOverride(std::nullopt);
        admin.reset();
        // The scope was built on a plain pointer to the alert presenter, so it ends while the
        // presenter still exists.
        scope.reset();
        RecordingTest::TearDown();
    }
    // A check for the amount (positive: the check's amount) marked to print, from the account.
    uint32_t check(int64_t cents, int16_t accnt = kBank) {
        // The first line is the account the check is drawn on and carries the negative amount; the
        // expense line balances it. check(1000) books -1000 on the bank and 1000 on the expense
        // account.
        auto e = buffer(3, {{accnt, -cents, kVendor}, {kExpense, cents, kVendor}});
        // The print mark belongs on the line of the paying account, which is the source line that
        // stored() selects.
        e->newT->targs[0].toPrint = true;
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // A separate sqlite3 process reads the file, so changes still waiting in a context do not show
    // up. If the tool does not finish within ten seconds the test fails.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The checks: number and to-print mark, in order; then the bank account's last printed number.
    QString stored() {
        // The tool puts a bar between columns and a new line between rows, and the new lines
        // become spaces. A check without a number still waiting to print reads "|1", and one
        // numbered and done reads "1001|0". Sorting by Z_PK keeps the rows in a fixed order.
        return sqlite(QStringLiteral("SELECT IFNULL(ZDOCUMENT, ''), ZTOPRINT FROM ZTARGS "
                                     "WHERE ZISSOURCE = 1 AND ZVIEW = 3 ORDER BY Z_PK;"))
                   .replace(QLatin1Char('\n'), QLatin1Char(' ')) +
               QStringLiteral(" | ") +
               sqlite(QStringLiteral("SELECT ZLASTPRINTDOC FROM ZACCOUNTS WHERE ZRECNUM = 1;"));
    }
    // Saves through the edit context. A batch built earlier is no test of the new text, so the
    // caller builds one afterwards.
    void setLastPrinted(const QString& text) {
        store::Context& c = *edit->managedObjectContext();
        RecNumToObject(QStringLiteral("accounts"), c, kBank)->setValue(u"lastPrintDoc", text);
        ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
        TransDropListCopies(*edit);
    }
    // Joins the alerts shown so far, so that a failed print run explains itself in the test
    // output.
    std::string said() {
        QStringList all;
        for (const AlertRequest& r : alerts->shown)
            all << (r.informativeText.isEmpty() ? r.message
                                                : r.message + QStringLiteral(": ") + r.informativeText);
        return all.join(QStringLiteral(" / ")).toStdString();
    }

    Prefs saved;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    std::unique_ptr<AdminUser> admin;
    QTemporaryDir folder;
    BatchPanel panel;
    // The test's answer to the confirmation; left empty, the checks are printed but not confirmed.
    std::function<void(PrintChecksConfirmation&)> confirm;
    QStringList proposed;
    int confirmations = 0;
};

// The text form keeps a trailing letter while the number handed to the print manager drops it:
// 100B leads to 101B and 101. An empty last number starts at 1.
TEST_F(PrintChecksTest, TheNextNumberFollowsTheLastPrintedOne) {
    check(1000);
    struct Case {
        const char* last;
        const char* docNum;
        int32_t first;
    } cases[] = {{"100B", "101B", 101}, {"", "1", 1}, {"1000", "1001", 1001}};
    for (const Case& c : cases) {
        setLastPrinted(QString::fromLatin1(c.last));
        PrintChecksBatch batch(edit);
        EXPECT_QSTR(batch.docNum(), QString::fromLatin1(c.docNum)) << c.last;
        // The number is already set when the panel opens, so even a cancelled run shows it, and no
        // confirmation comes up.
        panel.answer = PrintDisposition::Cancelled;
        batch.printChecks();
        EXPECT_EQ(gPrintMgr->checkNoForConfirmation, c.first) << c.last;
    }
    EXPECT_EQ(confirmations, 0);
}

TEST_F(PrintChecksTest, ChecksOfTheAccountAndItsSubAccountsAreListedWithTheirTotal) {
    check(1000);
    check(550, kSubBank);
    // This check is marked to print like the others, so it is its account that keeps it out of the
    // batch and not a missing mark.
    auto other = buffer(3, {{kExpense, -700, kVendor}, {kExpense, 700, kVendor}});
    other->newT->targs[0].toPrint = true;
    ASSERT_GT(RecordTrans(*edit, *other, false), 0);
    check(200);
    PrintChecksBatch batch(edit);
    ASSERT_EQ(batch.rows().size(), 3u) << "the expense account's check is not the bank's";
    // Leaves 10.00 from the bank and 5.50 from the sub-account, together 15.50.
    batch.setSelected(2, false);
    EXPECT_QSTR(batch.summaryText(), QStringLiteral("The 2 checks total: 15.50"));
    batch.setSelected(1, false);
    EXPECT_QSTR(batch.summaryText(), QString()) << "one check: no summary";
    EXPECT_TRUE(batch.okEnabled());
    batch.selectNone();
    EXPECT_FALSE(batch.okEnabled());
}

// A reprint mark does not give the number back: the spoiled form used 1002, so that check keeps
// the number along with its print mark, and the last printed number still moves to 1003.
TEST_F(PrintChecksTest, TheSecondCheckMarkedForReprintStaysQueuedAndSelected) {
    check(1000);
    check(2000);
    check(3000);
    PrintChecksBatch batch(edit);
    confirm = [](PrintChecksConfirmation& c) {
        c.setMark(1, true);
        EXPECT_EQ(c.reprintForms(), PrintChecksConfirmation::Outcome::Applied);
    };
    EXPECT_TRUE(batch.printChecks()) << said();
    EXPECT_EQ(proposed,
              (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));
    EXPECT_TRUE(PdfIsSound(panel.path));
    EXPECT_QSTR(stored(), QStringLiteral("1001|0 1002|1 1003|0 | 1003"));
    // The batch refreshes its own rows after the confirmation; only the check to be printed again
    // is left.
    ASSERT_EQ(batch.rows().size(), 1u);
    EXPECT_TRUE(batch.rows()[0].selected);
}

// The amounts are multiples of 1.01, from 1.01 to 7.07, so each check can be found on the pages by
// its amount alone.
TEST_F(PrintChecksTest, EveryCheckPrintsOnceOnItsSheetTurnedFirstSheetOrNot) {
    for (int i = 1; i <= 7; ++i)
        check(i * 101);
    // Voucher checks one a sheet, standard checks three; the job drawn in one run and the job run sheet by
    // sheet (a turned first sheet) print the same words on the same sheets.
    const struct {
        uint16_t subDoc;
        int perSheet;
    } layouts[] = {{2, 1}, {4, 3}};
    for (const auto& layout : layouts) {
        CheckPrinter setup;
        ASSERT_TRUE(setup.DefaultSetup());
        setup.subDoc = layout.subDoc;
        ASSERT_NE(setup.SaveToCFG(kPrinterNumChecks), 0xFFFF);
        std::vector<QStringList> runs;
        for (const bool turned : {false, true}) {
            PrintChecksBatch batch(edit);
            panel.answer = PrintDisposition::SavedPdf; // no confirmation: the checks stay queued
            // The flag is global. It is set right before the run and cleared right after, so it
            // cannot carry over into the next layout.
            gPrintMgr->rotateFirstPage = turned;
            batch.printChecks();
            gPrintMgr->rotateFirstPage = false;
            const std::vector<PdfWord> words = PdfWords(panel.path);
            // Page and text together, in the order read, let one comparison catch a word that
            // moved to another sheet as well as one that is missing or printed twice.
            QStringList seen;
            for (const PdfWord& w : words)
                seen << QStringLiteral("%1:%2").arg(w.page).arg(w.text);
            runs.push_back(seen);
            for (int i = 1; i <= 7; ++i) {
                const QString amount = QStringLiteral("%1.%2").arg(i).arg(i, 2, 10, QLatin1Char('0'));
                std::vector<int> pages;
                for (const PdfWord& w : words)
                    if (w.text == amount || w.text == QStringLiteral("**") + amount)
                        pages.push_back(w.page);
                // Without this an amount found nowhere would pass the next line, since two empty
                // lists are equal.
                ASSERT_FALSE(pages.empty()) << amount.toStdString();
                // Pages count from 0 and each place the amount appears must be on the same sheet.
                // With three a sheet, check 7 belongs on page (7 - 1) / 3 = 2, the third sheet.
                EXPECT_EQ(pages, std::vector<int>(pages.size(), (i - 1) / layout.perSheet))
                    << amount.toStdString() << " layout " << layout.subDoc << " turned " << turned;
            }
        }
        EXPECT_EQ(runs[0], runs[1]) << layout.subDoc;
    }
    EXPECT_QSTR(stored(), QStringLiteral("|1 |1 |1 |1 |1 |1 |1 | 1000"));
}

TEST_F(PrintChecksTest, SortingTheConfirmationKeepsEachChecksNumberAndMark) {
    check(1000);
    check(3000);
    check(2000);
    PrintChecksBatch batch(edit);
    QStringList orders;
    confirm = [&orders](PrintChecksConfirmation& c) {
        const auto order = [&c] {
            QStringList out;
            for (const CheckConfirmRow& r : c.rows())
                out << r.amount + QLatin1Char('=') + r.num;
            return out.join(QLatin1Char(' '));
        };
        c.sortBy(3, false);
        orders << order();
        c.setMark(1, true); // the 20.00 check, second by amount
        c.sortBy(4, true);
        orders << order();
        // Sorting by the mark, descending, brings the 20.00 check to the front. The two unmarked
        // rows keep the order of the sort before, so the sort has to be stable.
        c.sortBy(0, false);
        orders << order();
        EXPECT_EQ(c.reprintForms(), PrintChecksConfirmation::Outcome::Applied);
    };
    EXPECT_TRUE(batch.printChecks()) << said();
    EXPECT_EQ(orders, (QStringList{QStringLiteral("30.00=1002 20.00=1003 10.00=1001"),
                                   QStringLiteral("10.00=1001 30.00=1002 20.00=1003"),
                                   QStringLiteral("20.00=1003 10.00=1001 30.00=1002")}));
    EXPECT_QSTR(stored(), QStringLiteral("1001|0 1002|0 1003|1 | 1003"));
}

// The typed number replaces the 1001 that would follow from the account. With nothing marked for
// reprint, the checks leave the queue and the last printed number becomes 2003.
TEST_F(PrintChecksTest, AFirstNumberTypedInThePanelNumbersTheChecksFromIt) {
    check(1000);
    check(2000);
    check(3000);
    panel.firstNumber = 2001;
    confirm = [](PrintChecksConfirmation& c) { c.reprintForms(); };
    PrintChecksBatch batch(edit);
    EXPECT_TRUE(batch.printChecks());
    EXPECT_EQ(proposed,
              (QStringList{QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("2003")}));
    EXPECT_QSTR(stored(), QStringLiteral("2001|0 2002|0 2003|0 | 2003"));
    EXPECT_TRUE(batch.rows().empty());
}

// Numbers are compared by value, so 12 and 012 clash. The row in the message counts from 1: index
// 1 is reported as row 2. A refusal applies none of the rows, not even the good one.
TEST_F(PrintChecksTest, DuplicateOrMissingNumbersApplyNothingAndACancelledConfirmationKeepsTheLastNumber) {
    check(1000);
    check(2000);
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        PrintChecksConfirmation::Outcome outcome;
        const char* message;
    } cases[] = {
        {"12 and 012", "12", "012", PrintChecksConfirmation::Outcome::Duplicates, "Duplicate check numbers."},
        {"not a number", "12", "abc", PrintChecksConfirmation::Outcome::NotANumber,
         "The check number in row 2 is not a number."},
    };
    for (const Case& c : cases) {
        alerts->shown.clear();
        confirm = [&c](PrintChecksConfirmation& conf) {
            conf.setNum(0, QString::fromLatin1(c.first));
            conf.setNum(1, QString::fromLatin1(c.second));
            EXPECT_EQ(conf.reprintForms(), c.outcome) << c.what;
            EXPECT_FALSE(conf.applied());
        };
        PrintChecksBatch batch(edit);
        batch.printChecks();
        ASSERT_FALSE(alerts->shown.empty()) << c.what;
        EXPECT_QSTR(alerts->shown.front().message, QString::fromLatin1(c.message)) << c.what;
    }
    // Two runs of two checks use up 1001 to 1004. The last number moves although nothing was
    // applied, and both checks stay queued without a number.
    EXPECT_QSTR(stored(), QStringLiteral("|1 |1 | 1004")) << "the used check stock still counts";
}

// One batch goes through three runs that must leave the file as it was. In alignment mode the
// panel does run, which makes two runs in all, but the job ends without a confirmation even though
// it was spooled.
TEST_F(PrintChecksTest, ACancelledPanelOrAlignmentModeChangesNothing) {
    check(1000);
    check(2000);
    panel.answer = PrintDisposition::Cancelled;
    PrintChecksBatch batch(edit);
    EXPECT_FALSE(batch.printChecks());
    EXPECT_QSTR(stored(), QStringLiteral("|1 |1 | 1000"));
    EXPECT_EQ(batch.rows().size(), 2u);

    panel.answer = PrintDisposition::Spooled;
    SetPrintPreference(QStringLiteral("prCheckAlignMode"), true);
    EXPECT_FALSE(batch.printChecks());
    EXPECT_EQ(panel.runs, 2);
    EXPECT_EQ(confirmations, 0);
    EXPECT_QSTR(stored(), QStringLiteral("|1 |1 | 1000"));

    SetPrintPreference(QStringLiteral("prCheckAlignMode"), false);
    panel.answer = PrintDisposition::SavedPdf;
    EXPECT_FALSE(batch.printChecks()) << "a PDF is no printed check stock";
    EXPECT_EQ(confirmations, 0);
    EXPECT_QSTR(stored(), QStringLiteral("|1 |1 | 1000"));
}

TEST_F(PrintChecksTest, ChecksOnAPayrollAccountAreSeenByPayrollUsersOnly) {
    store::Context& c = *edit->managedObjectContext();
    RecNumToObject(QStringLiteral("accounts"), c, kSubBank)->setValue(u"isPayrollAccount", true);
    ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    TransDropListCopies(*edit);
    check(1000);
    check(2000, kSubBank);
    // The users manager is shared by the whole process, so its rights and current user are noted
    // here and put back at the end.
    UsersMgr& users = UsersMgr::sharedInstance();
    const RightsTable rightsBefore = users.rightsTable();
    const std::shared_ptr<TFUserMO> userBefore = users.currentUser();
    RightsTable rights = RightsTable::standard();
    rights.setRole(kCheckingAndCCRoleType, RoleRights{.grantsAll = false,
                                                      .grants = {{int(RightArea::TransactionView), 3},
                                                                 {int(RightArea::TransactionView), 14}}});
    rights.setRole(kPayrollRoleType, RoleRights{.grantsAll = false,
                                                .grants = {{int(RightArea::TransactionView), 20},
                                                           {int(RightArea::TransactionView), 21}}});
    users.setRightsTable(rights);
    struct Case {
        const char* who;
        QString role;
        int64_t cents;
    } cases[] = {{"a bank clerk", kCheckingAndCCRoleType, -1000},
                 {"a payroll clerk", kPayrollRoleType, -2000}};
    for (const Case& k : cases) {
        auto user = std::make_shared<TFUserMO>();
        user->roles = {TFRoleMO{k.role, QStringLiteral("Clerk")}};
        users.setCurrentUser(user);
        // Built after the user is set, because the rows are picked with that user's rights when
        // the batch is made.
        PrintChecksBatch batch(edit);
        ASSERT_EQ(batch.rows().size(), 1u) << k.who;
        // Rows carry the signed amount of the paying line, so a check for 10.00 reads as -1000.
        EXPECT_EQ(batch.rows()[0].amount, Money(k.cents)) << k.who;
    }
    users.setRightsTable(rightsBefore);
    users.setCurrentUser(userBefore);
}

// Only row 0 is still selected when the delete runs. Its print mark goes, but the check stays
// recorded without a number, and the last printed number does not move.
TEST_F(PrintChecksTest, DeleteTakesChecksOutOfTheBatchOnly) {
    check(1000);
    check(2000);
    PrintChecksBatch batch(edit);
    batch.setSelected(1, false);
    ASSERT_TRUE(batch.removeSelected());
    EXPECT_EQ(batch.rows().size(), 1u);
    EXPECT_QSTR(stored(), QStringLiteral("|0 |1 | 1000"));
}

} // namespace
