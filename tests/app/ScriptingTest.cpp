// What scripts see of the program: object identifiers and names, the report commands, the idle test.

#include "app/Scripting.h"
#include "app/WinGlue.h"
#include "core/AlertService.h"
#include "core/AppServices.h"
#include "core/CollectionExt.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "core/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(Scripting, ObjectsAreNamedAndNumberedInTheirOrder) {
    // The counters belong to the class and run on through the process, so without a reset the
    // numbers would depend on the tests run before.
    TFScripting::resetCounters();
    TFScripting first;
    TFScripting second;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(first.name(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(second.name(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(first.uniqueID(), QStringLiteral("TFM-%1-1").arg(pid));
    // Names and identifiers are counted apart: the second object is "Untitled 2" but its
    // identifier ends in 3.
    EXPECT_EQ(second.uniqueID(), QStringLiteral("TFM-%1-3").arg(pid));
    second.setContainer(&first);
    second.setContainerProperty(QStringLiteral("accounts"));
    EXPECT_TRUE(second.objectSpecifier().contains(second.uniqueID()));
    // A contained object's specifier nests that of its container, so a script can follow it from
    // the outside in.
    EXPECT_TRUE(second.objectSpecifier().contains(first.objectSpecifier()));
}

TEST(Scripting, AReportWithNoReportWindowIsNothingAndTheSwitchStays) {
    for (bool on : {false, true}) {
        // Both settings are tried because a report command must leave the switch as it found it,
        // also when it fails for want of a window.
        TFScripting::setSuppressAllDialogs(on);
        EXPECT_FALSE(ScriptCommands::reportAsText());
        EXPECT_FALSE(ScriptCommands::reportAsUrl());
        EXPECT_EQ(TFScripting::suppressAllDialogs(), on);
    }
    TFScripting::setSuppressAllDialogs(false);
    ScriptCommands::suppressAllDialogs();
    // Turning the dialogs off makes the program count as executing a script. The switch is static,
    // so it is turned back below for the tests that follow.
    EXPECT_TRUE(TFScripting::isExecuting());
    TFScripting::setSuppressAllDialogs(false);
}

// One key window, the report window.
class OneKeyWindow : public GlueWindowing {
public:
    explicit OneKeyWindow(TFWindowRef w) : window(w) {}
    QList<TFWindowRef> windowsFrontToBack() const override { return {window}; }
    bool isVisible(TFWindowRef) const override { return true; }
    bool isMiniaturized(TFWindowRef) const override { return false; }
    // Compares the handle, so the window given to the constructor is the sole key window. The
    // report commands depend on this to find their target; the remaining overrides do nothing or
    // give fixed answers.
    bool isKeyWindow(TFWindowRef w) const override { return w == window; }
    bool isApplicationActive() const override { return true; }
    void orderOut(TFWindowRef) override {}
    void orderFront(TFWindowRef) override {}
    void makeKeyAndOrderFront(TFWindowRef) override {}
    void miniaturize(TFWindowRef) override {}
    void deminiaturize(TFWindowRef) override {}
    void zoom(TFWindowRef) override {}
    QRect frame(TFWindowRef) const override { return {}; }
    void setFrame(TFWindowRef, const QRect&) override {}
    void setFrameAutosaveName(TFWindowRef, const QString&) override {}
    void setTitle(TFWindowRef, const QString&) override {}
    QRect mainScreenVisibleFrame() const override { return {}; }
    QList<QRect> screenFrames(bool) const override { return {}; }
    WindowControllerInfo* controllerOf(TFWindowRef) const override { return nullptr; }
    TFWindowRef window;
};

// The report window prints itself to the file the scripting layer gives, as the print-to-file target does.
WinWord reportWindowProc(TFWindowRef, int16_t message, WinWord, WinWord command, TFDefWindowProc) {
    // Anything but the print command sent during a script is turned down with 0, so the 1 at the
    // end stands for a report that was written and recorded.
    if (message != kWMCommand || command != ScriptCommands::kPrintReportCommand ||
        !TFScripting::isExecuting())
        return 0;
    const QString path = TFScripting::newSavedReportPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    // The no-break space and the euro sign take more than one byte in UTF-8, so a wrong decoding
    // on the way back would show in the comparison. QFile buffers the text, which may reach the
    // disk only when `file` is destroyed on return.
    file.write(QStringLiteral("Profit & Loss\nIncome\t1\u00a0234,56 \u20ac\n").toUtf8());
    TFScripting::setSavedReportURL(path);
    return 1;
}

TEST(Scripting, TheKeyWindowsReportComesBackAsTextOrAsAnAddress) {
    QObject window;
    // A plain QObject serves as the window, since the glue layer works with handles. The procedure
    // attached here is what answers the print command.
    AttachWinExtra(&window, std::make_unique<WinExtra>()).proc = reportWindowProc;
    OneKeyWindow windowing(&window);
    SetGlueWindowing(&windowing);

    const std::optional<QString> text = ScriptCommands::reportAsText();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("Profit & Loss\nIncome\t1\u00a0234,56 \u20ac\n"));
    // The text command cleans up after itself: the script state is off again and no saved address
    // is left over for the next command.
    EXPECT_FALSE(TFScripting::isExecuting());
    EXPECT_TRUE(TFScripting::savedReportURL().isEmpty());

    const std::optional<QString> address = ScriptCommands::reportAsUrl();
    ASSERT_TRUE(address);
    // Here the caller gets an address and not the content, so the file must still exist once the
    // command has returned.
    const QString path = QUrl(*address).toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(path));
    // The report lies alone in a folder only this user can enter.
    EXPECT_EQ(QFile::permissions(QFileInfo(path).path()) & (QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // The glue layer holds a pointer to a local object, so it has to be cleared before the test
    // returns.
    SetGlueWindowing(nullptr);
}

// Asks the idle test while its alert waits for the user.
class AskingPresenter : public ScriptedAlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override {
        // Asked before the base class gives its scripted answer, so the value is the one seen
        // while the alert is up. It starts at -1, which shows if the presenter was never called.
        idleWhileShown = ScriptCommands::tallyfoldIdle();
        return ScriptedAlertPresenter::present(request);
    }
    int idleWhileShown = -1;
};

TEST(Scripting, IdleIsZeroWhileBusyAndOneWhileTheUserIsAsked) {
    // Work left queued by an earlier test would count as pending and make the first check fail.
    RunLoop::drainDeferred();
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);

    DoWorking(10, 0, QStringLiteral("Working"));
    // An open run makes the program busy until EndWorking.
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 0);
    EndWorking();

    AskingPresenter presenter;
    ScopedAlertPresenter scoped(&presenter);
    TFStandardAlert alert(TFStandardAlert::kNote, QStringLiteral("Waiting"));
    alert.DoDialog();
    EXPECT_EQ(presenter.idleWhileShown, 1);

    // An error being shown counts once.
    TFDocumentController::willPresentError(TFError::errorWithDescription(QStringLiteral("x")));
    // The question itself uses up the mark: it returns 1 for the error on show, and
    // errorIsPresented is false right after.
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);
    EXPECT_FALSE(TFDocumentController::errorIsPresented());

    // Work queued for a later turn is pending.
    RunLoop::performInDefaultMode([] {});
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 0);
    RunLoop::drainDeferred();
    EXPECT_EQ(ScriptCommands::tallyfoldIdle(), 1);
}

} // namespace
