// File > New Company from Personal-Finance File... as the user reaches it from the program's start-up: the
// open company closed, the open panel answered with a package, the new company's panel, the password form
// typed with keys, the finishing message; then Lists > Chart of Accounts with the file's figures, and
// pictures of the password form and the finishing message on a virtual display.

#include "ExchangeFixture.h"

#include "app/document/WinGlue.h"
#include "app/ui/SavePanel.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "controls/FOList.h"
#include "core/ui/QtAlertPresenter.h"
#include "entries/EdListSelectForm.h"
#include "exchange/PersonalFinanceCommand.h"
#include "exchange/PersonalFinanceSupport.h"
#include "exchange/support/PersonalFinanceBuilder.h"
#include "exchange/ui/PFImportPanels.h"
#include "program/ProgramWalk.h"
#include "registers/RegWindows.h"
#include "support/Screenshot.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace exchangetest;
using pfbuilder::Builder;
using pfbuilder::date;
using programtest::turn;

namespace {

// Answers No to the receivable accounts question and as scripted otherwise.
class Answers : public ScriptedAlertPresenter {
public:
    // A request that is not the receivables question goes to the scripted base class, so that
    // class supplies the other answers.
    AlertResponse present(const AlertRequest& r) override {
        // The phrase is looked for in both texts, since the question may carry it in either one.
        if (r.message.contains(QStringLiteral("customers owe")) ||
            r.informativeText.contains(QStringLiteral("customers owe"))) {
            // The question is added to the record here because this path returns without calling
            // the base class.
            shown.push_back(r);
            // Buttons are answered by a number counted from one: with "Yes" and "No" in that
            // order, No has index 1 and gives 2. A request with no such button gives -1 + 1 = 0.
            return {int(r.buttons.indexOf(QStringLiteral("No"))) + 1, false};
        }
        return ScriptedAlertPresenter::present(r);
    }
};

// Answers Yes to the receivable accounts question, each time it is asked.
class YesToReceivables : public ScriptedAlertPresenter {
public:
    AlertResponse present(const AlertRequest& r) override {
        if (r.message.contains(QStringLiteral("customers owe")) ||
            r.informativeText.contains(QStringLiteral("customers owe"))) {
            // Unlike Answers, this one keeps no copy of the question in shown and only counts it,
            // which is all the receivables test compares.
            ++asked;
            return {int(r.buttons.indexOf(QStringLiteral("Yes"))) + 1, false};
        }
        return ScriptedAlertPresenter::present(r);
    }
    int asked = 0;
};

// Fixture that lets the import run without a user. Hooks answer for the preferences folder and the
// new company's path, an observer answers the open panel, and runCommand fills in the password
// form. Figures are then read back from newFile by a separate sqlite3 process.
class PersonalFinanceMenu : public ExchangeCompany {
protected:
    void SetUp() override {
        ExchangeCompany::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on with a company that was never set up.
        if (HasFatalFailure())
            return;
        showMain(1100, 720);
        // The preferences folder becomes a path inside the test's own directory, so the result
        // does not depend on what the user running the tests has in theirs.
        exchange::pfCommandHooks().preferencesFolder = [this] {
            return dir.filePath(QStringLiteral("none"));
        };
        newFile = dir.filePath(QStringLiteral("Home Company.tf2012"));
        // The new company's path comes from the member whatever the four arguments say. It is read
        // when the hook is called, so newFile must hold its value before the command runs.
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) { return newFile; };
    }
    void TearDown() override {
        // The observer captures this fixture, so it is cleared before teardown goes on; a later
        // panel would otherwise call into an object that is gone.
        TFSavePanelHelper::setRunObserver({});
        ExchangeCompany::TearDown();
    }
    // Finds a command by its object name. The signal a menu sends before opening goes out first,
    // so that whatever listens to it can bring the items up to date. The search covers the whole
    // menu bar, and an unknown name gives null.
    QAction* fileCommand(const char* name) {
        QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        if (file)
            Q_EMIT file->aboutToShow();
        return main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The open panel takes the package.
    void answerPanel(const QString& package) {
        // The package path is captured by value because the panel opens long after answerPanel has
        // returned.
        TFSavePanelHelper::setRunObserver([this, package](QFileDialog& panel) {
            panelsShown << panel.property("panelId").toString();
            // The directory is set before the file is selected, since the bare file name is looked
            // up in the panel's current directory.
            panel.setDirectory(QFileInfo(package).absolutePath());
            panel.selectFile(QFileInfo(package).fileName());
            auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            // This assertion leaves only the observer, not the test that is running.
            ASSERT_TRUE(box);
            // The button is chosen by its role, so the label the panel gives it does not matter.
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no accept button";
        });
    }
    // Runs the menu command; the password form, when it comes up, is typed into and OK'd.
    bool runCommand(const QString& password, const std::function<void(FormWinType*)>& atForm = {}) {
        QAction* command = fileCommand("restoreFileFromCoinstead:");
        EXPECT_TRUE(command);
        // Assertions that return need a void function, so a missing command is recorded as a
        // failure and then left by hand with false.
        if (!command)
            return false;
        return withModalForm([&] { command->trigger(); },
                             [&](FormWinType* form) {
                                 // The password goes in before atForm runs, so a picture taken
                                 // there shows the field filled. The click comes after it, while
                                 // the form is still up for the callback.
                                 type(form, exchange::kPFPasswordField, password);
                                 if (atForm)
                                     atForm(form);
                                 click(form, 51);
                             });
    }
    // Asks the sqlite3 program, which must be on the path, so the figures do not pass through the
    // program's own reading code. Only standard output is returned: a query that fails gives an
    // empty string. Trimming removes the newline that would spoil comparisons.
    QString sqlite(const QString& query) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {newFile, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Amounts are in cents and negative ones leave the account. Checking's lines come to 250000 -
    // 4550 - 10000 = 235450, which is 2354.50.
    static Builder household() {
        Builder b;
        // The tests type this as "hedge" and still expect a company, so they also hold the import
        // to accepting the password in another letter case.
        b.password = "Hedge";
        b.account(0, "Checking", 101, 0);
        b.account(3, "Visa");
        const uint16_t salary = b.income("Salary");
        const uint16_t food = b.expense("Food");
        b.tx("Checking", 250000, salary, "Employer", date(2026, 1, 2));
        b.tx("Checking", -4550, food, "Grocer", date(2026, 1, 5));
        b.transfer("Checking", "Visa", -10000, date(2026, 1, 9), "Card payment");
        b.tx("Visa", -2599, food, "Cafe", date(2026, 1, 12));
        return b;
    }
    QString newFile;
    QStringList panelsShown;
};

TEST_F(PersonalFinanceMenu, TheCommandMakesAndOpensTheCompanyWithTheFilesFigures) {
    const Builder b = household();
    const QString package = b.save(dir.path(), QStringLiteral("Home"));
    Answers answers;
    // Declared after the presenter it points to, so it is destroyed first and the presenter
    // outlives its use.
    ScopedAlertPresenter scoped(&answers);
    // The observer has to be in place before the command runs, because the panel opens and closes
    // inside runCommand.
    answerPanel(package);
    EXPECT_TRUE(runCommand(QStringLiteral("hedge")));
    turn();
    EXPECT_EQ(panelsShown, QStringList{QStringLiteral("tfPF")});
    ASSERT_TRUE(exchange::PFLastResult().created);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->fileURL(), newFile);
    bool finished = false;
    for (const AlertRequest& a : answers.shown)
        finished = finished || a.message.contains(QStringLiteral("The new company was made")) ||
                   a.informativeText.contains(QStringLiteral("The new company was made"));
    EXPECT_TRUE(finished);

    // Lists > Chart of Accounts: each account's balance is the sum of its lines as sqlite3 reads them.
    QAction* chartCommand = main().menuBar()->findChild<QAction*>(QStringLiteral("command122"));
    // Triggering a disabled action does nothing, so the enabled state is checked here, where a
    // failure is easier to understand than a missing chart window later.
    ASSERT_TRUE(chartCommand && chartCommand->isEnabled());
    chartCommand->trigger();
    turn();
    centers::ChartOfAccountsWindowController* chart = nullptr;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* found = dynamic_cast<centers::ChartOfAccountsWindowController*>(c))
            chart = found;
    ASSERT_TRUE(chart);
    for (const char* name : {"Checking", "Visa"}) {
        const int16_t rec = find(kAccntsListID, QString::fromLatin1(name));
        ASSERT_GT(rec, 0) << name;
        centers::ObjectFilterProxy* node = chart->nodeForAccount(rec);
        ASSERT_TRUE(node) << name;
        // Number parsing accepts neither the dollar sign nor the thousands commas, so "2,354.50"
        // has to become "2354.50". Text that still cannot be read would count as 0 and miss the
        // sum.
        const double shown = chart->cellText(node, QStringLiteral("Balance"))
                                 .remove(QLatin1Char(','))
                                 .remove(QLatin1Char('$'))
                                 .toDouble();
        // An account without lines has a null sum, which sqlite3 prints as nothing; COALESCE turns
        // it into 0.
        const double sum =
            sqlite(QStringLiteral("SELECT COALESCE(SUM(t.ZAMOUNT), 0) FROM ZTARGS t JOIN ZACCOUNTS a "
                                  "ON t.ZACCNTMO = a.Z_PK WHERE a.ZNAME = '%1';")
                       .arg(QString::fromLatin1(name)))
                .toDouble();
        // Signs are left out here because the chart may show a balance with the opposite sign from
        // its lines. The next check compares the signed sum with the builder's balance. Half a
        // cent allows for rounding in doubles.
        EXPECT_NEAR(std::abs(shown), std::abs(sum), 0.005) << name;
        EXPECT_NEAR(sum, double(b.balance(name)) / 100.0, 0.005) << name;
    }
    // The checking register, opened from the chart, ends at the file's balance.
    const int16_t checking = find(kAccntsListID, QStringLiteral("Checking"));
    FormWinType* reg = walk::openRegister(*chart, checking);
    ASSERT_TRUE(reg);
    EXPECT_EQ(exchange::PFCents(RegDataOf(reg)->endingBal), b.balance("Checking"));
    // SQLite answers this with the single word ok when it finds no damage in the file.
    EXPECT_EQ(sqlite(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// Two accounts of the same kind are added and only one is ticked, so the test can tell a choice
// made by the user from a rule applied to the kind.
TEST_F(PersonalFinanceMenu, TheAccountsTickedInTheListsSeveralEntriesWindowBecomeReceivables) {
    Builder b = household();
    b.account(2, "Loans to Clients");
    b.account(2, "Deposits Held");
    const QString package = b.save(dir.path(), QStringLiteral("Home"));
    YesToReceivables answers;
    ScopedAlertPresenter scoped(&answers);
    answerPanel(package);
    // The list's several-entries window: the import's own asset accounts, the file not committed yet.
    // Closed once with nothing ticked (the question comes back), then with Loans to Clients ticked.
    QStringList rows;
    QString title;
    int windows = 0;
    QTimer poll;
    poll.setInterval(20);
    // The command does not return until its forms are done, so the timer does the work from the
    // event loop running inside it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        FormWinType* form = modalForm();
        // Another form, such as the password form, may be up at this tick. Its object under this
        // number is then no list, and the handler waits for the next tick.
        auto* list = form ? dynamic_cast<FOList*>(FormWinGetObj(form, kEdListSelectListObj)) : nullptr;
        if (!list)
            return;
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        title = window->windowTitle();
        // Cleared at each visit, so after the run the rows are those of the last window and not
        // two lists joined.
        rows.clear();
        for (int32_t row = 0; row < list->listObj()->totalItems; ++row) {
            QString text;
            bool checked = false;
            list->listObj()->rowText(row, &text, &checked);
            rows << text;
        }
        // The count is raised after the comparison: the first window compares 0 and is closed
        // unticked, the second compares 1 and gets its tick.
        if (windows++ > 0) {
            const int32_t row = int32_t(rows.indexOf(QStringLiteral("Loans to Clients")));
            auto* view = qobject_cast<QWidget*>(list->viewer());
            // The row's rectangle is in the form's coordinates, while the click needs the viewer's
            // own, so the top left corner of the list's frame is taken off.
            const QPoint at =
                (ListItemToRect(*list->listObj(), row, 1, true).center() - list->frameRect().topLeft())
                    .toPoint();
            QTest::mouseClick(view, Qt::LeftButton, {}, at);
            const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                EXPECT_TRUE(testsupport::SaveScreenshot(
                    window, {}, folder + QStringLiteral("/pf-receivable-accounts.png"), true));
            }
        }
        click(form, kOKButtonID);
    });
    poll.start();
    EXPECT_TRUE(runCommand(QStringLiteral("hedge")));
    poll.stop();
    turn();
    ASSERT_TRUE(exchange::PFLastResult().created);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(title, QStringLiteral("Receivable accounts"));
    EXPECT_TRUE(rows.contains(QStringLiteral("Checking")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Deposits Held")));
    EXPECT_FALSE(rows.contains(QStringLiteral("Visa")));
    // A second match would add a line to the output, so equality also shows that Deposits Held and
    // Checking did not become type 1.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZNAME FROM ZACCOUNTS WHERE ZTYPE = 1 AND ZNAME IN ('Loans to "
                                    "Clients', 'Deposits Held', 'Checking');")),
              QStringLiteral("Loans to Clients"));
}

TEST_F(PersonalFinanceMenu, ScreenshotsOfThePasswordFormAndTheFinishingMessage) {
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "pictures only on a virtual display";
    QDir().mkpath(folder);
    const QString package = household().save(dir.path(), QStringLiteral("Home"));
    answerPanel(package);
    // The real presenter is used because the scripted one puts no box on the screen to picture.
    QtAlertPresenter real;
    ScopedAlertPresenter realAlerts(&real);
    // Every box is answered as it comes: the receivables question No, the finishing message pictured.
    QTimer poll;
    poll.setInterval(100);
    bool pictured = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // The list of top-level widgets also holds hidden ones, so a box already closed must
            // be passed over.
            if (!box || !box->isVisible())
                continue;
            const bool done = box->text().contains(QStringLiteral("The new company was made")) ||
                              box->informativeText().contains(QStringLiteral("The new company was made"));
            // The flag keeps a box that is still up at a later tick from being pictured again.
            if (done && !pictured) {
                pictured = true;
                EXPECT_TRUE(testsupport::SaveScreenshot(
                    box, {}, folder + QStringLiteral("/pf-import-finished.png"), true));
            }
            // The first button reading exactly No or OK is clicked. A box offering neither would
            // stay open and hold the command up.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("No") || button->text() == QStringLiteral("OK")) {
                    button->click();
                    break;
                }
        }
    });
    poll.start();
    runCommand(QStringLiteral("hedge"), [&](FormWinType* form) {
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        // A failure here leaves only this callback; runCommand still clicks the form closed, so
        // the test does not hang.
        ASSERT_TRUE(window);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(window, {}, folder + QStringLiteral("/pf-password-form.png"), true));
    });
    poll.stop();
    turn();
    // The picture is taken only if the finishing message was seen, so this also fails when the
    // import stops early.
    EXPECT_TRUE(pictured);
}

} // namespace
