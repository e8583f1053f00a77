#include <QApplication>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DeferredIsolation.h"
#include "HeldClock.h"
#include "ModalRun.h"

#include "core/base/UserDefaults.h"
#include "platform/CalendarStore.h"

#include <cstdlib>

namespace {

// A test's script for a modal window that never came goes with that test.
class ModalScriptIsolation : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::DropWaitingModalScripts(); }
};

} // namespace

int main(int argc, char** argv) {
    // UI tests never need a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The payroll web window's engine asks for shared GL contexts before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Tests never write into the user's real data, config or log folders.
    QStandardPaths::setTestModeEnabled(true);
    // Each run starts from empty settings: window frames and choices saved by an earlier run would change
    // what a test sees.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The list orders are kept per process too: parallel runs of one test program would queue on one file.
    UserDefaults::standardUserDefaults().setSettingsFolder(settings.path());
    // The calendar link's calendars, in no one's real calendar folder.
    platform::CalendarStore::setSharedFolder(settings.filePath(QStringLiteral("Calendars")));
    // A run in another year holds the clock there from the start (TF_TEST_CLOCK).
    programtest::HoldClock();
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallDeferredIsolation();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalScriptIsolation);
    const int result = RUN_ALL_TESTS();
    // Settings still waiting to be written go now, while their folder is there.
    UserDefaults::standardUserDefaults().setStorageFile(QString());
    return result;
}
