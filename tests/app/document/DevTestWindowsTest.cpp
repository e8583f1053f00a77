// The developers' test windows: the dashboard's coloured output, one test window per company document and
// a store save seen in the test view's own context.

#include "app/ui/DevTestWindows.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/Exceptions.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QDialog>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The tests cover a dashboard that exists once per process until it is closed, and test windows
// that exist once per company document and are handed back when shown again. The dashboard test
// needs no company; the others run on a fixture that creates one in a temporary folder. The test
// view keeps a store context of its own, and the last test saves through other connections to see
// the change arrive there.
TEST(DevTestWindowsTest, TheDashboardAppendsTextInItsColours) {
    TFUnitTestWindowController& dashboard = TFUnitTestWindowController::sharedInstance();
    EXPECT_EQ(&dashboard, &TFUnitTestWindowController::sharedInstance());
    EXPECT_EQ(dashboard.timesToRunTests(), 1);
    // Kept small so that the 60 lines do not fit and the output has to scroll.
    dashboard.resize(300, 120);
    dashboard.show();
    QString many;
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    // The lines end with a line break and "failed " does not, so the last block holds just "failed
    // " and the "passed" added next.
    dashboard.addTextToOutput(many + QStringLiteral("failed "), Qt::red);
    dashboard.addTextToOutput(QStringLiteral("passed"), Qt::green);
    QTextEdit* out = dashboard.textOutput();
    EXPECT_TRUE(out->toPlainText().endsWith(QStringLiteral("failed passed")));
    const QTextBlock last = out->document()->lastBlock();
    std::vector<std::pair<QString, QColor>> runs;
    // The iterator gives one fragment for each stretch of equal formatting, so two colours in the
    // block make two runs.
    for (auto it = last.begin(); !it.atEnd(); ++it)
        runs.emplace_back(it.fragment().text(), it.fragment().charFormat().foreground().color());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::make_pair(QStringLiteral("failed "), QColor(Qt::red)));
    EXPECT_EQ(runs[1], std::make_pair(QStringLiteral("passed"), QColor(Qt::green)));
    // Scrolled to the end: the last line in view.
    EXPECT_GT(out->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(out->viewport()->rect().contains(out->cursorRect()));
    // characterCount includes the closing paragraph separator, so the last cursor position is one
    // less: an empty document counts 1 and has its end at 0.
    EXPECT_EQ(out->textCursor().position(), out->document()->characterCount() - 1);

    // The maximum is 3, and two steps from 0 leave the bar at 2.
    dashboard.setProgressBarMax(3);
    dashboard.incrementProgressBarCurrentValue();
    dashboard.incrementProgressBarCurrentValue();
    EXPECT_EQ(dashboard.progressBar()->value(), 2);
    EXPECT_EQ(dashboard.progressBar()->maximum(), 3);
    // Clearing the text also sets the bar back to 0.
    dashboard.clearOutputText();
    EXPECT_TRUE(out->toPlainText().isEmpty());
    EXPECT_EQ(dashboard.progressBar()->value(), 0);
    // Gone once closed; the next one is new.
    dashboard.close();
    // Closing only schedules the deletion, so it is carried out here. dashboard and out refer to
    // destroyed objects afterwards, and hasSharedInstance is asked because sharedInstance would
    // make a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TFUnitTestWindowController::hasSharedInstance());
}

class DevTestCompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        // Kept before the memory hook is replaced, so that TearDown can put all the hooks back.
        hooks = companyShellHooks();
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        TFError error;
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(dir.filePath(QStringLiteral("Acme.tf2012")),
                                                                  true, false, QStringLiteral("Acme"), false,
                                                                  nullptr, &error),
                  1);
        // Work that opening the company put off is run here, so that it does not fall into the
        // middle of a test.
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
    void TearDown() override {
        // The company closes while its hooks, localizer and store environment are still set.
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }

    QTemporaryDir dir;
    CompanyShellHooks hooks;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(DevTestCompanyTest, OneTestWindowPerDocumentAndSavesReachItsContext) {
    TestWindowController* first = TestWindowController::show();
    ASSERT_TRUE(first);
    // A second call finds the window of the current document instead of making another; the
    // client-server window below follows the same rule.
    EXPECT_EQ(TestWindowController::show(), first);
    ClientServerTestWindowController* cs = ClientServerTestWindowController::showClientServerTest();
    ASSERT_TRUE(cs);
    EXPECT_EQ(ClientServerTestWindowController::showClientServerTest(), cs);
    ASSERT_TRUE(first->vc());
    EXPECT_EQ(first->vc()->parentWidget(), first->targetView());

    // The view's context holds a name; a save of the company changes it there without a fetch.
    {
        // The block gives this connection up before the view's context reads the record, so the
        // name can reach that context only through the store.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::ObjectPtr o = c->managedObjectContext()->insert(QStringLiteral("names"));
        o->setValue(u"recNum", 10);
        o->setValue(u"name", QStringLiteral("Pat"));
        o->setValue(u"type", 0);
        // The commit returns an error object; one that is not set means the save went through.
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    }
    store::Context* own = first->vc()->managedObjectContext();
    ASSERT_TRUE(own);
    const auto names = own->fetch(store::FetchRequest(
        QStringLiteral("names"), store::Predicate::format(QStringLiteral("recNum == 10"), {})));
    ASSERT_EQ(names.size(), 1u);
    // Holding the object itself is the point: the later check reads this same instance, not one
    // fetched again.
    const store::ObjectPtr pat = names[0];
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        const auto found = c->managedObjectContext()->fetch(store::FetchRequest(
            QStringLiteral("names"), store::Predicate::format(QStringLiteral("recNum == 10"), {})));
        ASSERT_EQ(found.size(), 1u);
        // This changes another context's object for the same record; pat still reads "Pat" until
        // the commit passes the new name on.
        found[0]->setValue(u"name", QStringLiteral("Patricia"));
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    }
    EXPECT_EQ(pat->value(u"name").toString(), QStringLiteral("Patricia"));

    // The sheet runs over the window and is ordered out when it ends.
    first->vc()->runSheet();
    EXPECT_TRUE(first->vc()->aSheet()->isVisible());
    // OK ends the sheet, which must hide it without the window being closed.
    first->vc()->handleOK();
    EXPECT_FALSE(first->vc()->aSheet()->isVisible());
}

} // namespace
