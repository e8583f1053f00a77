// The new-company interview driven as a user does: from the start window's New Company button with the
// keyboard to the last page, then the company closed and opened again from the recent files and its
// chart, lists, items and preferences checked in the store; a second walk through the sales-tax page;
// the pages' controls (forward and back, the create control, the federal ID, the legal name, cancel).
// Under the virtual display the pictures of pages "1" and "2" and of the new chart are written.

#include "setup/ui/NewCompanyInterview.h"
#include "app/AppDelegate.h"
#include "app/CompanyFiles.h"
#include "app/CompanyOpenClose.h"
#include "app/LocalizedStrings.h"
#include "app/TFCompanyFileDoc.h"
#include "app/ui/AppShellUI.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/StartWindow.h"
#include "app/ui/TFMainWindow.h"
#include "centers/ui/ChartOfAccountsWindow.h"
#include "core/AlertService.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using setup::NewCompanyInterview;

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

// Runs the script on the interview window once its modal run is up; fails the test when none comes.
void whenInterviewRuns(std::function<void(NewCompanyInterview&)> script, bool* ran) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, script, ran, tries] {
        auto* window = qobject_cast<NewCompanyInterview*>(QApplication::activeModalWidget());
        if (!window && ++*tries < 250)
            return;
        timer->stop();
        timer->deleteLater();
        if (window) {
            *ran = true;
            script(*window);
        }
    });
    timer->start();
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
            forward(window);
            ASSERT_EQ(page(window), 4)
                << window.findChild<QLabel*>(QStringLiteral("error"))->text().toStdString();
            forward(window);
        },
        &ran);
    TheStartWindow().newButton()->click();
    for (int i = 0; i < 100 && !ran; ++i)
        QTest::qWait(20);
    settle();
    ASSERT_TRUE(ran);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    const QString path = doc->fileURL();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Acme Plumbing.tf2012"));
    EXPECT_TRUE(main().windowTitle().startsWith(QStringLiteral("Acme Plumbing")))
        << main().windowTitle().toStdString();
    EXPECT_TRUE(
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("TF_JUST_RAN_NCSA")).toBool());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("Temp*")}), QStringList());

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
            child<QPushButton>(window, "addSalesTaxItem")->click();
            settle();
            EXPECT_EQ(window.salesTaxTable()->model()->rowCount(), 1);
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
    for (int i = 0; i < 100 && !ran; ++i)
        QTest::qWait(20);
    settle();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    const auto items = fetch(QStringLiteral("items"), QStringLiteral("type == 10"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->value(u"desc").toString(), QStringLiteral("Sales Tax"));
    EXPECT_EQ(PrefGetPref()->empID(), QStringLiteral("12-3456789"));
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
    for (int i = 0; i < 100 && !ran; ++i)
        QTest::qWait(20);
    settle();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tf2012")}), QStringList());
    EXPECT_TRUE(TheStartWindow().isVisible());
}

} // namespace
