// What scripts see of the program: object identifiers and names, the report commands, the idle test.

#include "app/Scripting.h"
#include "core/AlertService.h"
#include "core/AppServices.h"
#include "core/CollectionExt.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "core/RunLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(Scripting, ObjectsAreNamedAndNumberedInTheirOrder) {
    TFScripting::resetCounters();
    TFScripting first;
    TFScripting second;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(first.name(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(second.name(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(first.uniqueID(), QStringLiteral("TFM-%1-1").arg(pid));
    EXPECT_EQ(second.uniqueID(), QStringLiteral("TFM-%1-3").arg(pid));
    second.setContainer(&first);
    second.setContainerProperty(QStringLiteral("accounts"));
    EXPECT_TRUE(second.objectSpecifier().contains(second.uniqueID()));
    EXPECT_TRUE(second.objectSpecifier().contains(first.objectSpecifier()));
}

TEST(Scripting, AReportWithNoReportWindowIsNothingAndTheSwitchStays) {
    for (bool on : {false, true}) {
        TFScripting::setSuppressAllDialogs(on);
        EXPECT_FALSE(ScriptCommands::reportAsText());
        EXPECT_FALSE(ScriptCommands::reportAsUrl());
        EXPECT_EQ(TFScripting::suppressAllDialogs(), on);
    }
    TFScripting::setSuppressAllDialogs(false);
    ScriptCommands::suppressAllDialogs();
    EXPECT_TRUE(TFScripting::isExecuting());
    TFScripting::setSuppressAllDialogs(false);
}

// Asks the idle test while its alert waits for the user.
class AskingPresenter : public ScriptedAlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override {
        idleWhileShown = ScriptCommands::tallyfoldIdle();
        return ScriptedAlertPresenter::present(request);
    }
    int idleWhileShown = -1;
};

TEST(Scripting, IdleIsZeroWhileBusyAndOneWhileTheUserIsAsked) {
    RunLoop::drainDeferred();
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);

    DoWorking(10, 0, QStringLiteral("Working"));
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 0);
    EndWorking();

    AskingPresenter presenter;
    ScopedAlertPresenter scoped(&presenter);
    TFStandardAlert alert(TFStandardAlert::kNote, QStringLiteral("Waiting"));
    alert.DoDialog();
    EXPECT_EQ(presenter.idleWhileShown, 1);

    // An error being shown counts once.
    TFDocumentController::willPresentError(TFError::errorWithDescription(QStringLiteral("x")));
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);
    EXPECT_FALSE(TFDocumentController::errorIsPresented());

    // Work queued for a later turn is pending.
    RunLoop::performInDefaultMode([] {});
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 0);
    RunLoop::drainDeferred();
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);
}

} // namespace
