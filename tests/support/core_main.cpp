#include <QCoreApplication>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DeferredIsolation.h"
#include "HeldClock.h"

#include "core/base/UserDefaults.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Tests never write into the user's real data, config or log folders.
    QStandardPaths::setTestModeEnabled(true);
    // Each run starts from empty settings: window frames and choices saved by an earlier run would change
    // what a test sees.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The list orders are kept per process too: parallel runs of one test program would queue on one file.
    UserDefaults::standardUserDefaults().setSettingsFolder(settings.path());
    // A run in another year holds the clock there from the start (TF_TEST_CLOCK).
    programtest::HoldClock();
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallDeferredIsolation();
    const int result = RUN_ALL_TESTS();
    // Settings still waiting to be written go now, while their folder is there.
    UserDefaults::standardUserDefaults().setStorageFile(QString());
    return result;
}
