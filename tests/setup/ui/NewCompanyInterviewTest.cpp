// The new-company interview driven as a user does: from the start window's New Company button with the
// keyboard to the last page, then the company closed and opened again from the recent files and its
// chart, lists, items and preferences checked in the store; a second walk through the sales-tax page;
// the pages' controls (forward and back, the create control, the federal ID, the legal name, cancel).
// Under the virtual display the pictures of pages "1" and "2" and of the new chart are written.

#include "setup/ui/NewCompanyInterview.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/AppShellUI.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "app/ui/TFMainWindow.h"
#include "centers/listwindows/ui/ChartOfAccountsWindow.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/ui/QtAlertPresenter.h"
#include "entries/ItemForm.h"
#include "forms/FormWin.h"
#include "home/ui/GuideMeWindows.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdList.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/checks/PrintChecks.h"
#include "program/ui/ProgramStartUp.h"
#include "sales/other/PayTax.h"
#include "store/Context.h"
#include "store/Store.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/FormEngineUI.h"
#include "support/ModalRun.h"
#include "support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using setup::NewCompanyInterview;

class CountingAudio : public AlertAudio {
public:
    bool hasOutputDevice() const override { return true; }
    bool play(const QString&, float, std::function<void()> finished) override {
        finished();
        return true;
    }
    void stop() override {}
    void systemBeep() override { ++beeps; }
    int beeps = 0;
};
using setup::NewCompanySetupController;

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Runs the script on the window that `find` makes of the top modal widget once it is up and notes that
// it ran; the test fails later when none came.
template <class W>
void whenModalRuns(std::function<W*(QWidget*)> find, std::function<void(W&)> script, bool* ran) {
    testsupport::whenModalRuns<W>(std::move(find), [script = std::move(script), ran](W& window) {
        *ran = true;
        script(window);
    });
}

void whenInterviewRuns(std::function<void(NewCompanyInterview&)> script, bool* ran) {
    whenModalRuns<NewCompanyInterview>([](QWidget* w) { return qobject_cast<NewCompanyInterview*>(w); },
                                       std::move(script), ran);
}

// The list entry's edit window that the interview opens modally over itself.
void whenEditWindowRuns(std::function<void(FormWinType&)> script, bool* ran) {
    whenModalRuns<FormWinType>(
        [](QWidget* w) { return qobject_cast<NewCompanyInterview*>(w) ? nullptr : FormWinFromWindow(w); },
        std::move(script), ran);
}

// Types into a field of an edit window (a line or a text view) and leaves it for the name field.
void typeInto(FormWinType& form, int16_t id, const QString& text) {
    FormObj* field = FormWinGetObj(&form, id);
    QWidget* editor = testsupport::LineEditOf(field);
    if (!editor && field) {
        QObject* viewer = field->viewer();
        editor = qobject_cast<QPlainTextEdit*>(viewer);
        if (!editor && viewer)
            editor = viewer->findChild<QPlainTextEdit*>();
        if (!editor)
            editor = qobject_cast<QTextEdit*>(viewer);
        if (!editor && viewer)
            editor = viewer->findChild<QTextEdit*>();
    }
    ASSERT_TRUE(editor) << id;
    FormWinSelectObj(&form, id, kFocusTypeMove);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    if (qobject_cast<QLineEdit*>(editor))
        QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
}

void clickButton(FormWinType& form, int16_t id) {
    FormObj* button = FormWinGetObj(&form, id);
    auto* widget = button ? qobject_cast<QPushButton*>(button->viewer()) : nullptr;
    ASSERT_TRUE(widget) << id;
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

template <class W>
W* child(QWidget& window, const char* name) {
    W* found = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

class NewCompanyInterviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        folder = TFCompanyFiles::tallyfoldDir();
        // The lists' display orders earlier runs left in the settings folder would be read at every open.
        QFile::remove(QDir(UserDefaults::standardUserDefaults().settingsFolder())
                          .filePath(QStringLiteral("com.norvane.Tallyfold.ListOrder.ini")));
        // The program's own start-up, as main runs it; the test then answers the alerts itself.
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
    }
    void TearDown() override {
        reader.reset();
        TheStartWindow().closeTheDispatchWindow();
        main().hide();
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystemAndBackup(true, true, false);
        settle();
        program.terminate();
        TFCompanyFiles::setDocumentsFolder({});
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kRecentCompanyFilesKey),
                                                       QStringList());
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }
    int page(NewCompanyInterview& window) { return window.currentTabNumber(); }
    // Waits until the interview the command started has run its script and closed.
    bool waitForInterview(const bool& ran) {
        (void)QTest::qWaitFor([&] { return ran; }, 60000);
        settle();
        return ran;
    }
    // Add on the sales-tax page: the new item's edit window opens and the user names it.
    void addItem(NewCompanyInterview& window, const QString& name) {
        bool named = false;
        whenEditWindowRuns(
            [&](FormWinType& form) {
                typeInto(form, kItemFormName, name);
                if (auto* shown = qobject_cast<QWidget*>(FormWinGetWindow(&form)); shown && !pictured) {
                    pictured = true;
                    testsupport::SaveScreenshot(shown, {}, screenshotPath("new_company_tax_item.png"), true);
                }
                pressOK(form);
            },
            &named);
        child<QPushButton>(window, "addSalesTaxItem")->click();
        settle();
        EXPECT_TRUE(named);
    }
    // OK in an edit window. The window ends its modal run once this script returns; one still up a
    // while later refused OK: the test fails with the alerts it showed, and the window is cancelled.
    void pressOK(FormWinType& form) {
        const QPointer<QWidget> shown = qobject_cast<QWidget*>(FormWinGetWindow(&form));
        const qsizetype before = alerts.shown.size();
        clickButton(form, kOKButtonID);
        QTimer::singleShot(1500, [this, shown, before] {
            if (!shown || QApplication::activeModalWidget() != shown)
                return;
            ADD_FAILURE() << "OK left the edit window open";
            for (qsizetype i = before; i < alerts.shown.size(); ++i)
                ADD_FAILURE() << alerts.shown[i].message.toStdString();
            if (FormWinType* form = FormWinFromWindow(shown))
                clickButton(*form, kCancelButtonID);
        });
    }
    void forward(NewCompanyInterview& window) {
        child<QPushButton>(window, "next")->click();
        settle();
    }
    // The identity page filled by keys: name, address, the sole proprietor's form.
    void fillIdentity(NewCompanyInterview& window, const QString& name) {
        QLineEdit* field = child<QLineEdit>(window, "companyName");
        field->setFocus();
        QTest::keyClicks(field, name);
        QPlainTextEdit* address = child<QPlainTextEdit>(window, "address");
        address->setFocus();
        QTest::keyClicks(address, QStringLiteral("12 Pipe Lane"));
        QTest::keyClick(address, Qt::Key_Return);
        QTest::keyClicks(address, QStringLiteral("Springfield"));
        QComboBox* form = child<QComboBox>(window, "taxForm");
        form->setFocus();
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(form, Qt::Key_Down);
    }
    std::vector<store::ObjectPtr> fetch(const QString& entity, const QString& predicate = {}) {
        // The context lives with the test, so that the objects' relationships can still be followed.
        if (!reader)
            reader = std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store());
        return reader->fetch(store::FetchRequest(
            entity, predicate.isEmpty() ? store::Predicate() : store::Predicate::format(predicate)));
    }

    bool pictured = false;
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<store::Context> reader;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    program::Program program;
    TFAppDelegate& delegate() { return program.delegate(); }
    TFMainWindow& main() { return program.mainWindow(); }
};

TEST_F(NewCompanyInterviewTest, KeysFromStartWindowBuildTheChart) {
    TheStartWindow().refresh();
    TheStartWindow().showDispatcherOrOtherWindow();
    settle();
    ASSERT_TRUE(TheStartWindow().isVisible());
    QString unticked;
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            EXPECT_EQ(page(window), 1);
            EXPECT_FALSE(child<QPushButton>(window, "next")->isEnabled());
            fillIdentity(window, QStringLiteral("Acme Plumbing"));
            EXPECT_TRUE(child<QPushButton>(window, "next")->isEnabled());
            testsupport::SaveScreenshot(&window, {}, screenshotPath("new_company_page1.png"), true);
            // Return in the name field ends its edit (the legal name takes the name) and goes forward.
            child<QLineEdit>(window, "companyName")->setFocus();
            QTest::keyClick(child<QLineEdit>(window, "companyName"), Qt::Key_Return);
            settle();
            EXPECT_EQ(child<QLineEdit>(window, "legalName")->text(), QStringLiteral("Acme Plumbing"));
            ASSERT_EQ(page(window), 2);
            QComboBox* industry = child<QComboBox>(window, "industry");
            industry->setFocus();
            QTest::keyClick(industry, Qt::Key_Down);
            QTest::keyClick(industry, Qt::Key_Down);
            EXPECT_EQ(industry->currentText(), QStringLiteral("Construction contractor"));
            QTableView* accounts = window.accountsTable();
            accounts->setFocus();
            accounts->setCurrentIndex(accounts->model()->index(0, 2));
            // Down to the second ticked account.
            QTest::keyClick(accounts, Qt::Key_Down);
            while (!accounts->currentIndex().siblingAtColumn(0).data(Qt::UserRole).toBool())
                QTest::keyClick(accounts, Qt::Key_Down);
            unticked = accounts->currentIndex().siblingAtColumn(2).data().toString();
            EXPECT_GT(accounts->currentIndex().row(), 1);
            QTest::keyClick(accounts, Qt::Key_Space);
            EXPECT_FALSE(accounts->currentIndex().siblingAtColumn(0).data(Qt::UserRole).toBool());
            testsupport::SaveScreenshot(&window, {}, screenshotPath("new_company_page2.png"), true);
            // No company toolbar is built behind the interview.
            QToolBar* bar = main().findChild<QToolBar*>(QStringLiteral("companyToolbarBar"));
            EXPECT_TRUE(!bar || bar->isHidden());
            forward(window);
            ASSERT_EQ(page(window), 4)
                << window.findChild<QLabel*>(QStringLiteral("error"))->text().toStdString();
            forward(window);
        },
        &ran);
    TheStartWindow().newButton()->click();
    ASSERT_TRUE(waitForInterview(ran));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    const QString path = doc->fileURL();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Acme Plumbing.tf2012"));
    EXPECT_TRUE(main().windowTitle().startsWith(QStringLiteral("Acme Plumbing")))
        << main().windowTitle().toStdString();
    // The home page of the company made opens once, over no window of the files the interview opened on
    // its way; it takes the interview's key and turns Guide Me on 2.0 s later.
    QStringList shown;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        shown << w->windowTitle();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Acme Plumbing Home Page")});
    EXPECT_FALSE(UserDefaults::standardUserDefaults().hasStoredValue(QStringLiteral("TF_JUST_RAN_NCSA")));
    home::ui::GuideMeMgr* guideMe = home::ui::GuideMeMgr::current();
    ASSERT_TRUE(guideMe);
    EXPECT_FALSE(guideMe->guideMeState());
    (void)QTest::qWaitFor([&] { return guideMe->guideMeState(); }, 60000);
    EXPECT_TRUE(guideMe->guideMeState());
    guideMe->setGuideMeState(false);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Temp*")}), QStringList());
    // The company's toolbar is shown once the interview has ended.
    QToolBar* bar = main().findChild<QToolBar*>(QStringLiteral("companyToolbarBar"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    // The open company's lists hold the new chart at once, each account under its own number.
    EdListType* accountList = EdListType::ListForEntity(QStringLiteral("accounts"));
    ASSERT_TRUE(accountList);
    const auto built = fetch(QStringLiteral("accounts"), QStringLiteral("tfdeleted == NO"));
    QSet<int32_t> numbers;
    for (const store::ObjectPtr& account : built) {
        const auto recNum = int32_t(account->value(u"recNum").toInt());
        numbers.insert(recNum);
        EXPECT_TRUE(accountList->usedRecNums.contains(recNum) && !accountList->freeRecNums.contains(recNum))
            << recNum;
    }
    EXPECT_EQ(numbers.size(), qsizetype(built.size()));
    reader.reset();

    // Closed, and opened again from the start window's recent files.
    ASSERT_TRUE(QueryCloseSystemAndBackup(true, true, false));
    settle();
    DispatchWindowController& start = TheStartWindow();
    ASSERT_TRUE(start.isVisible());
    const QModelIndex row = start.indexOfFile(path);
    ASSERT_TRUE(row.isValid());
    start.outline()->setCurrentIndex(row);
    start.openButton()->click();
    settle();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());

    auto named = [&](const QString& name) {
        const auto found = fetch(QStringLiteral("accounts"), QStringLiteral("name == '%1'").arg(name));
        return found.empty() ? store::ObjectPtr() : found.front();
    };
    const store::ObjectPtr vehicles = named(QStringLiteral("Vehicles"));
    ASSERT_TRUE(vehicles);
    EXPECT_EQ(vehicles->value(u"number").toString(), QStringLiteral("1500"));
    EXPECT_EQ(vehicles->value(u"type").toInt(), 3);
    EXPECT_EQ(vehicles->value(u"desc").toString(), QStringLiteral("Trucks and vans"));
    EXPECT_FALSE(named(unticked)) << unticked.toStdString();
    const store::ObjectPtr labor = named(QStringLiteral("Labor Income"));
    ASSERT_TRUE(labor);
    EXPECT_EQ(labor->value(u"subLevel").toInt(), 1);
    ASSERT_TRUE(labor->toOne(u"parentMO"));
    EXPECT_EQ(labor->toOne(u"parentMO")->value(u"name").toString(), QStringLiteral("Construction Income"));
    EXPECT_TRUE(named(QStringLiteral("Owners Draw")));
    EXPECT_EQ(fetch(QStringLiteral("paymentTerms")).size(), 5u);
    EXPECT_EQ(fetch(QStringLiteral("payMethods")).size(), 6u);
    const auto change = fetch(QStringLiteral("items"), QStringLiteral("name == 'Change Order'"));
    ASSERT_EQ(change.size(), 1u);
    ASSERT_TRUE(change.front()->toOne(u"postAccntMO"));
    EXPECT_EQ(change.front()->toOne(u"postAccntMO")->value(u"name").toString(),
              QStringLiteral("Change Order Income"));
    const Prefs* prefs = PrefGetPref();
    EXPECT_EQ(prefs->companyName(), QStringLiteral("Acme Plumbing"));
    EXPECT_EQ(prefs->incomeTaxForm(), 3);
    EXPECT_EQ(prefs->addrLine(1), QStringLiteral("Springfield"));
    EXPECT_TRUE(prefs->salesTaxEnabled() && prefs->isEstimatingActive() && prefs->isProgressInvoiceActive() &&
                prefs->isTimeTrackingActive());

    centers::ChartOfAccountsWindowController chart;
    chart.showWindow();
    settle();
    chart.widget()->resize(560, 480);
    QTest::qWait(100);
    testsupport::SaveScreenshot(chart.widget(), {}, screenshotPath("new_company_chart.png"), true);
}

TEST_F(NewCompanyInterviewTest, ASalesTaxItemThroughTheExpertPageAndThePagesRules) {
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            // The federal ID is refused in a wrong form, with the alert.
            QLineEdit* id = child<QLineEdit>(window, "federalID");
            id->setText(QStringLiteral("1234-56789"));
            Q_EMIT id->editingFinished();
            ASSERT_EQ(alerts.shown.size(), 1);
            EXPECT_TRUE(
                alerts.shown.front().message.startsWith(QStringLiteral("Incorrect Format for Federal ID")));
            id->setText(QStringLiteral("12-3456789"));
            // A legal name already there stays.
            child<QLineEdit>(window, "legalName")->setText(QStringLiteral("Acme Holdings"));
            PrefGetPref()->setLegalName(QStringLiteral("Acme Holdings"));
            fillIdentity(window, QStringLiteral("Acme Tax"));
            Q_EMIT child<QLineEdit>(window, "companyName")->editingFinished();
            EXPECT_EQ(child<QLineEdit>(window, "legalName")->text(), QStringLiteral("Acme Holdings"));
            forward(window);
            ASSERT_EQ(page(window), 2);
            child<QComboBox>(window, "industry")->setCurrentIndex(1);
            child<QPushButton>(window, "expert")->click();
            settle();
            ASSERT_EQ(page(window), 3);
            // The pages keep their dialogs: the windows they open ask the user.
            EXPECT_FALSE(TFScripting::suppressAllDialogs());
            addItem(window, QStringLiteral("County Tax"));
            QAbstractItemModel* items = window.salesTaxTable()->model();
            ASSERT_EQ(items->rowCount(), 1);
            EXPECT_EQ(items->index(0, 0).data().toString(), QStringLiteral("County Tax"));
            EXPECT_EQ(items->index(0, 1).data().toString(), QStringLiteral("Sales Tax"));
            // Edit opens the selected item's window again.
            window.salesTaxTable()->setCurrentIndex(items->index(0, 0));
            bool edited = false;
            whenEditWindowRuns(
                [&](FormWinType& form) {
                    typeInto(form, kItemFormDesc, QStringLiteral("County sales tax"));
                    pressOK(form);
                },
                &edited);
            child<QPushButton>(window, "editSalesTaxItem")->click();
            settle();
            EXPECT_TRUE(edited);
            EXPECT_EQ(items->index(0, 1).data().toString(), QStringLiteral("County sales tax"));
            // Delete asks first, then the item leaves the list.
            addItem(window, QStringLiteral("City Tax"));
            ASSERT_EQ(items->rowCount(), 2);
            const int city = items->index(0, 0).data().toString() == QStringLiteral("City Tax") ? 0 : 1;
            window.salesTaxTable()->setCurrentIndex(items->index(city, 0));
            const qsizetype asked = alerts.shown.size();
            child<QPushButton>(window, "deleteSalesTaxItem")->click();
            settle();
            EXPECT_EQ(alerts.shown.size(), asked + 1);
            ASSERT_EQ(items->rowCount(), 1);
            EXPECT_EQ(items->index(0, 0).data().toString(), QStringLiteral("County Tax"));
            testsupport::SaveScreenshot(&window, {}, screenshotPath("new_company_page3.png"), true);
            forward(window);
            ASSERT_EQ(page(window), 4);
            child<QPushButton>(window, "back")->click();
            EXPECT_EQ(page(window), 3);
            forward(window);
            forward(window);
        },
        &ran);
    // File > New Company.
    QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    QAction* newCompany = file->findChild<QAction*>(QStringLiteral("newCompany"));
    ASSERT_TRUE(newCompany);
    newCompany->trigger();
    ASSERT_TRUE(waitForInterview(ran));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    const auto items = fetch(QStringLiteral("items"), QStringLiteral("type == 10"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->value(u"name").toString(), QStringLiteral("County Tax"));
    EXPECT_EQ(items.front()->value(u"desc").toString(), QStringLiteral("County sales tax"));
    EXPECT_EQ(PrefGetPref()->empID(), QStringLiteral("12-3456789"));
}

// The company name keeps 2048 characters on one line: a paste past that keeps the first 2048 with a beep and
// says how many could not be pasted; a line break is refused; the company takes the whole name.
TEST_F(NewCompanyInterviewTest, TheCompanyNameKeepsItsLimit) {
    auto audio = std::make_shared<CountingAudio>();
    TFAlerts::setAudio(audio);
    TheStartWindow().refresh();
    TheStartWindow().showDispatcherOrOtherWindow();
    settle();
    QString name;
    for (int i = 0; name.size() < 2100; ++i)
        name += QStringLiteral("Acme %1 ").arg(i);
    name.truncate(2100);
    const QString kept = name.left(2048);
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            QLineEdit* field = child<QLineEdit>(window, "companyName");
            field->setFocus();
            QApplication::clipboard()->setText(name);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), kept);
            EXPECT_EQ(audio->beeps, 1);
            EXPECT_EQ(QToolTip::text(), QStringLiteral("52 characters could not be pasted."));
            EXPECT_EQ(PrefGetPref()->companyName(), kept);
            // One character more only beeps.
            QTest::keyClicks(field, QStringLiteral("x"));
            EXPECT_EQ(field->text(), kept);
            EXPECT_EQ(audio->beeps, 2);
            // A line break is refused, typed or pasted.
            field->clear();
            QTest::keyClicks(field, QStringLiteral("Acme"));
            QApplication::clipboard()->setText(QStringLiteral(" Plumbing\nand Heating"));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), QStringLiteral("Acme"));
            EXPECT_EQ(audio->beeps, 3);
            QKeyEvent lineBreak(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\n"));
            QApplication::sendEvent(field, &lineBreak);
            EXPECT_EQ(field->text(), QStringLiteral("Acme"));
            // The whole name again, and on to the company.
            field->selectAll();
            QApplication::clipboard()->setText(kept);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(field->text(), kept);
            child<QComboBox>(window, "taxForm")->setCurrentIndex(7);
            forward(window);
            ASSERT_EQ(page(window), 2);
            child<QComboBox>(window, "industry")->setCurrentIndex(1);
            forward(window);
            ASSERT_EQ(page(window), 4)
                << window.findChild<QLabel*>(QStringLiteral("error"))->text().toStdString();
            forward(window);
        },
        &ran);
    TheStartWindow().newButton()->click();
    ASSERT_TRUE(waitForInterview(ran));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    const QString path = doc->fileURL();
    const QByteArray table = doc->store()->model().entity(QStringLiteral("companySettings"))->table;
    ASSERT_TRUE(QueryCloseSystemAndBackup(true, true, false));
    settle();
    TFAlerts::setAudio(nullptr);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT ZVALUE FROM " + table + " WHERE ZKEY = 'companyName'";
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))), kept);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(NewCompanyInterviewTest, CancellingOnTheIndustryPageRemovesTheNewFile) {
    bool ran = false;
    QString made;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            fillIdentity(window, QStringLiteral("Gone Company"));
            forward(window);
            made = window.controller().newFileURL;
            EXPECT_TRUE(QFileInfo::exists(made));
            child<QPushButton>(window, "cancel")->click();
        },
        &ran);
    delegate().newCompany();
    ASSERT_TRUE(waitForInterview(ran));
    EXPECT_FALSE(made.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tf2012")}), QStringList());
    EXPECT_TRUE(TheStartWindow().isVisible());
}

TEST_F(NewCompanyInterviewTest, AFailedCreationKeepsPageOneAndAFailedBuildPageTwo) {
    // No company folder: the placeholder and the first creation fail.
    QDir(folder).removeRecursively();
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    bool ran = false;
    QString made;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            QLineEdit* name = child<QLineEdit>(window, "companyName");
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("Acme Retry"));
            // The create control waits for a tax form.
            QPushButton* next = child<QPushButton>(window, "next");
            EXPECT_FALSE(next->isEnabled());
            EXPECT_FALSE(child<QPushButton>(window, "expert")->isEnabled());
            child<QComboBox>(window, "taxForm")->setCurrentIndex(7);
            EXPECT_TRUE(next->isEnabled());
            forward(window);
            EXPECT_EQ(page(window), 1);
            QLabel* error = child<QLabel>(window, "error");
            EXPECT_FALSE(error->isHidden());
            EXPECT_FALSE(error->text().isEmpty());
            EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
            // With the folder back the creation goes on.
            QFile::remove(folder);
            QDir().mkpath(folder);
            forward(window);
            ASSERT_EQ(page(window), 2);
            EXPECT_TRUE(error->isHidden());
            made = window.controller().newFileURL;
            // A build whose commit fails says so, writes nothing and stays on the page.
            child<QComboBox>(window, "industry")->setCurrentIndex(1);
            NewCompanySetupController::failCommitForTesting() = [] { return true; };
            forward(window);
            NewCompanySetupController::failCommitForTesting() = {};
            EXPECT_EQ(page(window), 2);
            EXPECT_FALSE(error->isHidden());
            EXPECT_TRUE(fetch(QStringLiteral("paymentTerms")).empty());
            reader.reset();
            forward(window);
            ASSERT_EQ(page(window), 4) << error->text().toStdString();
            forward(window);
        },
        &ran);
    delegate().newCompany();
    ASSERT_TRUE(waitForInterview(ran));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(QFileInfo(doc->fileURL()).fileName(), QStringLiteral("Acme Retry.tf2012"));
    EXPECT_EQ(doc->fileURL(), made);
    EXPECT_EQ(fetch(QStringLiteral("paymentTerms")).size(), 5u);
    EXPECT_EQ(fetch(QStringLiteral("items"), QStringLiteral("name == 'Merchandise'")).size(), 1u);
}

TEST_F(NewCompanyInterviewTest, TheAssistantOnAnOpenCompanyGivesItsPreferencesBackOnCancel) {
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            fillIdentity(window, QStringLiteral("Acme Kept"));
            forward(window);
            forward(window);
            ASSERT_EQ(page(window), 4);
            forward(window);
        },
        &ran);
    delegate().newCompany();
    ASSERT_TRUE(waitForInterview(ran));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    const QString kept = doc->fileURL();
    centers::ChartOfAccountsWindowController chart;
    chart.showWindow();
    settle();
    const QPointer<QWidget> chartWindow = chart.widget();

    // The assistant closes the company's windows, works on the open company and, cancelled, gives its
    // preferences back; the company stays open with its toolbar.
    ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            EXPECT_TRUE(!chartWindow || !chartWindow->isVisible());
            EXPECT_EQ(PrefGetPref()->companyName(), QString());
            QTest::keyClicks(child<QLineEdit>(window, "companyName"), QStringLiteral("Other Name"));
            child<QPushButton>(window, "cancel")->click();
        },
        &ran);
    delegate().newCompanySetupAssistant();
    ASSERT_TRUE(waitForInterview(ran));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->fileURL(), kept);
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme Kept"));
    EXPECT_EQ(PrefGetPref()->addrLine(0), QStringLiteral("12 Pipe Lane"));
    QToolBar* bar = main().findChild<QToolBar*>(QStringLiteral("companyToolbarBar"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tf2012")}), QStringList({"Acme Kept.tf2012"}));
}

} // namespace

namespace {

// A second company given the first one's name: the interview points the name out before it makes a
// file, and Cancel on its last page makes nothing and returns to the company that was open.
TEST_F(NewCompanyInterviewTest, ANameInUseIsPointedOutAndCancelOnTheLastPageReturnsToTheCompany) {
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            fillIdentity(window, QStringLiteral("Acme Shop"));
            forward(window);
            forward(window);
            ASSERT_EQ(page(window), 4);
            forward(window);
        },
        &ran);
    delegate().newCompany();
    ASSERT_TRUE(waitForInterview(ran));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    const QString first = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).message.toStdString();

    ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            fillIdentity(window, QStringLiteral("Acme Shop"));
            // Cancel in the note: the page stays for another name, and no file is made.
            alerts.shown.clear();
            alerts.answer(2);
            forward(window);
            ASSERT_EQ(alerts.shown.size(), 1);
            EXPECT_TRUE(alerts.shown.front().message.contains(QStringLiteral("Acme Shop.tf2012")))
                << alerts.shown.front().message.toStdString();
            EXPECT_TRUE(alerts.shown.front().informativeText.contains(QStringLiteral("Acme Shop1.tf2012")));
            EXPECT_EQ(page(window), 1);
            EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Acme Shop1.tf2012"))));
            // Continue: the numbered file is made; Cancel on the last page removes it.
            alerts.answer(1);
            forward(window);
            ASSERT_EQ(page(window), 2);
            EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Acme Shop1.tf2012"))));
            forward(window);
            ASSERT_EQ(page(window), 4);
            child<QPushButton>(window, "cancel")->click();
        },
        &ran);
    QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    QAction* newCompany = file->findChild<QAction*>(QStringLiteral("newCompany"));
    ASSERT_TRUE(newCompany);
    newCompany->trigger();
    ASSERT_TRUE(waitForInterview(ran));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tf2012")}), QStringList({"Acme Shop.tf2012"}));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(TFCompanyFileDoc::currentCompanyDoc()->fileURL(), first);
    EXPECT_EQ(PrefGetPref()->companyName(), QStringLiteral("Acme Shop"));
}

// Sales Tax Items... on the identity page still shows the industry page first: a retail shop gets the
// retail chart and items, and the tax item made turns sales tax on as the most common tax. The tax-form
// list names the forms only.
TEST_F(NewCompanyInterviewTest, TheSalesTaxPageFromTheFirstPageComesAfterTheIndustry) {
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            QComboBox* forms = child<QComboBox>(window, "taxForm");
            for (int i = 0; i < forms->count(); ++i) {
                EXPECT_FALSE(forms->itemText(i).contains(QRegularExpression(QStringLiteral("[0-9()]"))))
                    << forms->itemText(i).toStdString();
            }
            fillIdentity(window, QStringLiteral("Acme Hardware"));
            child<QPushButton>(window, "expert")->click();
            settle();
            ASSERT_EQ(page(window), 2) << "the industry page comes first";
            child<QComboBox>(window, "industry")->setCurrentIndex(1);
            forward(window);
            ASSERT_EQ(page(window), 3);
            addItem(window, QStringLiteral("State Tax"));
            forward(window);
            ASSERT_EQ(page(window), 4);
            forward(window);
        },
        &ran);
    delegate().newCompany();
    ASSERT_TRUE(waitForInterview(ran));
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(fetch(QStringLiteral("items"), QStringLiteral("name == 'Merchandise'")).size(), 1u);
    const auto tax = fetch(QStringLiteral("items"), QStringLiteral("type == 10"));
    ASSERT_EQ(tax.size(), 1u);
    const auto recNum = tax.front()->value(u"recNum").toInt();
    reader.reset();
    // As the file keeps them.
    const QString path = TFCompanyFileDoc::currentCompanyDoc()->fileURL();
    ASSERT_TRUE(QueryCloseSystemAndBackup(true, true, false));
    settle();
    delegate().applicationOpenFile(path);
    settle();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_TRUE(PrefGetPref()->salesTaxEnabled());
    EXPECT_EQ(PrefGetPref()->defaultTaxItem(), recNum);
}

// A retail shop's first bank account is its checking account: Write Checks, Pay Sales Tax and Select
// Checks to Print start on "Store Checking", not on the "Cash Drawer" that sorts before it.
TEST_F(NewCompanyInterviewTest, ARetailShopsChecksStartOnItsCheckingAccount) {
    bool ran = false;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            fillIdentity(window, QStringLiteral("Acme Hardware"));
            child<QPushButton>(window, "expert")->click();
            settle();
            ASSERT_EQ(page(window), 2);
            child<QComboBox>(window, "industry")->setCurrentIndex(1);
            forward(window);
            forward(window);
            forward(window);
        },
        &ran);
    delegate().newCompany();
    ASSERT_TRUE(waitForInterview(ran));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    const auto checking = fetch(QStringLiteral("accounts"), QStringLiteral("name == 'Store Checking'"));
    ASSERT_EQ(checking.size(), 1u);
    ASSERT_EQ(fetch(QStringLiteral("accounts"), QStringLiteral("name == 'Cash Drawer'")).size(), 1u);
    const int16_t store = int16_t(checking.front()->value(u"recNum").toInt());
    EXPECT_EQ(PrefGetPref()->checkingAccnt(), store);

    ASSERT_TRUE(DoMenuCommand(138, nullptr));
    settle();
    centers::TransWindowController* check =
        centers::TransWindowController::windowOfKind(doc, centers::TransKind::Check);
    ASSERT_TRUE(check && check->model().edit() && check->model().edit()->newT);
    EXPECT_EQ(check->model().edit()->newT->targs[0].accnt, store) << "Write Checks";
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(PayTaxNew(connection)->accnt, store) << "Pay Sales Tax";
    EXPECT_EQ(PrintChecksInitialAccount(*connection), store) << "Select Checks to Print";
}

} // namespace

namespace {

// The X windows of the program's top-level widgets, bottom first, as the window manager stacks them (or,
// with none, as the X server does); empty off an X display.
QList<WId> stackedWindows() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return {};
    QProcess p;
    const bool managed = QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-m")}) == 0;
    if (managed)
        p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                          QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    else
        p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    p.waitForFinished(10000);
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = hex.globalMatch(managed ? text : text.section(u'\n', 1)); m.hasNext();)
        ids.push_back(WId(m.next().captured().toULongLong(nullptr, 16)));
    // xwininfo lists the top first.
    if (!managed)
        std::reverse(ids.begin(), ids.end());
    return ids;
}

} // namespace

// On the sales-tax page a new item's agency typed in its edit window and quick added: the new vendor is
// the item's agency, and the main window stays behind the interview and the edit window, which keeps the
// keyboard.
TEST_F(NewCompanyInterviewTest, AQuickAddedAgencyLeavesTheInterviewInFront) {
    bool ran = false;
    bool named = false;
    QStringList order;
    whenInterviewRuns(
        [&](NewCompanyInterview& window) {
            fillIdentity(window, QStringLiteral("Acme Tax"));
            forward(window);
            ASSERT_EQ(page(window), 2);
            child<QComboBox>(window, "industry")->setCurrentIndex(1);
            child<QPushButton>(window, "expert")->click();
            settle();
            ASSERT_EQ(page(window), 3);
            whenEditWindowRuns(
                [&](FormWinType& form) {
                    auto* edit = qobject_cast<QWidget*>(FormWinGetWindow(&form));
                    QTest::qWait(300);
                    typeInto(form, kItemFormName, QStringLiteral("County Tax"));
                    // The question as the user sees it, answered by a click on Quick Add.
                    QtAlertPresenter boxes;
                    ScopedAlertPresenter real{&boxes};
                    QString asked;
                    QTimer poll;
                    poll.setInterval(50);
                    QObject::connect(&poll, &QTimer::timeout, [&] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        if (!box || !asked.isEmpty())
                            return;
                        asked = box->text();
                        for (QAbstractButton* b : box->buttons())
                            if (b->text() == QStringLiteral("Quick Add"))
                                QTimer::singleShot(300, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
                    });
                    poll.start();
                    typeInto(form, kItemFormTaxAgency, QStringLiteral("County Tax Office"));
                    (void)QTest::qWaitFor([&] { return !asked.isEmpty(); }, 60000);
                    poll.stop();
                    settle();
                    // The keyboard comes back once the window system has the question gone, on a busy
                    // machine a while later.
                    (void)QTest::qWaitFor(
                        [] { return !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 60000);
                    (void)QTest::qWaitFor(
                        [&] { return edit && QApplication::activeWindow() == edit->window(); }, 60000);
                    settle();
                    EXPECT_TRUE(asked.contains(u"Not Found")) << asked.toStdString();
                    EXPECT_NE(QApplication::activeWindow(), &main());
                    EXPECT_EQ(QApplication::activeWindow(), edit ? edit->window() : nullptr);
                    const QList<WId> stack = stackedWindows();
                    for (QWidget* w : {static_cast<QWidget*>(&main()), static_cast<QWidget*>(&window),
                                       edit ? edit->window() : nullptr})
                        order << QString::number(w && stack.contains(w->winId()) ? stack.indexOf(w->winId())
                                                                                 : -1);
                    named = true;
                    pressOK(form);
                },
                &named);
            child<QPushButton>(window, "addSalesTaxItem")->click();
            settle();
            EXPECT_TRUE(named);
            forward(window);
            forward(window);
        },
        &ran);
    QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    QAction* newCompany = file->findChild<QAction*>(QStringLiteral("newCompany"));
    ASSERT_TRUE(newCompany);
    newCompany->trigger();
    ASSERT_TRUE(waitForInterview(ran));
    // Main, interview, edit window: on an X display each above the one before.
    if (!order.isEmpty() && order.front() != QStringLiteral("-1")) {
        ASSERT_EQ(order.size(), 3);
        EXPECT_LT(order[0].toInt(), order[1].toInt()) << order.join(u' ').toStdString();
        EXPECT_LT(order[1].toInt(), order[2].toInt()) << order.join(u' ').toStdString();
    }
    const auto vendors = fetch(QStringLiteral("names"), QStringLiteral("name == 'County Tax Office'"));
    EXPECT_EQ(vendors.size(), 1u);
}
