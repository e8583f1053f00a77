// Quitting the program by each road a user takes, each in a process of its own that then ends as the
// program's main ends: with the backup reminder at the close answered either way, after File ▸ Close
// Company, from the start window, with a company handed over by a second start while the backup waits, and
// the event loop ending with a company open. No road leaves a company's lists for the process's end to
// free, and the process ends cleanly (in the sanitizer build: without a report).

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/SavePanel.h"
#include "app/ui/StartWindow.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "platform/CalendarStore.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

const char* road() {
    return std::getenv("TF_QUIT_ROAD");
}

// The child's half: the program started on the shared folder with a new company, then the road taken.
TEST(QuitRoads, Child) {
    if (!road())
        GTEST_SKIP() << "run by the roads' test";
    const QString folder = QString::fromLocal8Bit(std::getenv("TF_QUIT_DIR"));
    const QString roadName = QString::fromLatin1(road());
    UserDefaults::standardUserDefaults().setStorageFile(folder + QStringLiteral("/defaults.ini"));
    platform::CalendarStore::setSharedFolder(folder + QStringLiteral("/Calendars"));
    TFCompanyFiles::setDocumentsFolder(folder + QStringLiteral("/Documents"));
    const QString company = folder + QStringLiteral("/Acme.tf2012");
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    program::Program program;
    ASSERT_TRUE(program.start());
    SetAlertPresenter(&alerts);
    companyShellHooks().chooseNewCompanyFile = [&company](const QString&, const QString&, const QString&,
                                                          const QString&) { return company; };
    if (roadName == QLatin1String("startWindow")) {
        // No company: the first start shows the start window, and the user quits there.
        program.finishLaunching({});
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                turn();
                return TheStartWindow().isVisible();
            },
            10000));
    } else {
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    Prefs& p = *PrefGetPref();
    p.setAutoBackupOnClose(false);
    const bool remind = roadName.startsWith(QLatin1String("remind"));
    p.setRemindBackupOnClose(remind);
    p.setAutoBackupFreq(1);
    p.setLastBackup(p.timesProgUsed() - 1);
    // The reminder's Back Up Now? answered; a backup's place typed into its panel.
    alerts.answer(roadName == QLatin1String("remindYes") || roadName == QLatin1String("remindOpen") ? 1 : 2);
    TFSavePanelHelper::setRunObserver([&folder](QFileDialog& panel) {
        panel.setDirectory(folder);
        panel.selectFile(QStringLiteral("Reminded.tfmb"));
        auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (box && box->button(QDialogButtonBox::Save))
            box->button(QDialogButtonBox::Save)->click();
    });
    if (roadName == QLatin1String("remindOpen")) {
        // While the backup asked for waits at its panel, a second start of the program hands the company
        // over.
        TFSavePanelHelper::setRunObserver([&](QFileDialog& panel) {
            program.openHandedOver({company});
            for (int i = 0; i < 6; ++i)
                turn();
            panel.reject();
        });
    }
    if (roadName == QLatin1String("closeFirst")) {
        ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
        turn();
    }
    if (roadName != QLatin1String("endWithCompany")) {
        EXPECT_TRUE(program.delegate().applicationShouldTerminate());
        turn();
        EXPECT_FALSE(TFCompanyFileDoc::currentCompanyDoc()) << "the company stays open past the quit";
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/Reminded.tfmb")),
                  roadName == QLatin1String("remindYes"));
        bool asked = false;
        for (const AlertRequest& shown : alerts.shown)
            asked =
                asked || (shown.message + shown.informativeText).contains(QStringLiteral("Back it up now?"));
        EXPECT_EQ(asked, remind);
    }
    TFSavePanelHelper::setRunObserver({});
    program.terminate();
    EXPECT_EQ(EdListDocumentTable(), nullptr) << "the lists of a company are left to the process's end";
}

class QuitRoadsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitRoadsTest, TheProcessEndsClean) {
    if (road())
        GTEST_SKIP() << "the child's own run";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TF_QUIT_ROAD"), QString::fromLatin1(GetParam()));
    env.insert(QStringLiteral("TF_QUIT_DIR"), folder.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitRoads.Child")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, QuitRoadsTest,
                         ::testing::Values("remindNo", "remindYes", "closeFirst", "startWindow", "remindOpen",
                                           "endWithCompany"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
