/*
 * Runs the yes/no, save, warning and information message functions against a scripted presenter
 * and checks both the answer returned and the alert requested. The fixture opens an in-memory
 * resource fork with a few texts, which the functions find by group and index. A test scripts the
 * button to press, makes the call, then reads the recorded requests from alerts.shown. Those
 * requests pile up in call order, so a test either clears the list first or counts on the position
 * of each call. Scripting mode, the log folder, the console sink and the open fork are state
 * outside the fixture, so TearDown puts them back.
 */
#include "../ResourceForkFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ff = forkfixture;

namespace {
// The group holds entries 1, 2 and 6 only, so indexes such as 9 and 44 serve as missing texts.
// Looked-up strings are cached beyond the closing of a fork, so a test that opened other texts
// under this number could get these back.
constexpr int16_t kGroup = 31100;

// Texts of a test group, and a scripted presenter for every test.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Entry 6 is here because WarnMsg with index 0 falls back to it.
        ref = CarbonResourceMgr::OpenResFileFromBytes(ff::fork(
            {{CarbonResourceMgr::kQSTR, kGroup, "",
              ff::stringList(
                  {{1, "Delete the item?"}, {2, "This cannot be undone."}, {6, "Default text."}})}}));
        ASSERT_GT(ref, 0);
        DebugSetLogsFolder(logDir.path());
        previousSink = SetConsoleSink([](const QString&) {});
    }
    void TearDown() override {
        CarbonResourceMgr::CloseResFile(ref);
        // Left on, scripting would make the alerts of a following test answer themselves and never
        // reach its presenter.
        TFScripting::setExecuting(false);
        DebugSetLogsFolder(QString());
        SetConsoleSink(previousSink);
    }
    static QString t(int16_t group, uint16_t index) { return GetIndNSString(group, index); }

    int16_t ref = 0;
    QTemporaryDir logDir;
    ConsoleSink previousSink;
    ScriptedAlertPresenter alerts;
    // Must stay declared after alerts: members are destroyed in reverse order, so this
    // registration ends before the presenter it points to.
    ScopedAlertPresenter scoped{&alerts};
};
} // namespace

TEST_F(MessagesTest, ButtonsAndAnswersOfEachMessageFunction) {
    const QStringList yesNo{t(1500, 1), t(1500, 2)}, yesNoCancel{t(1500, 1), t(1500, 2), t(1500, 4)};
    const QStringList saveThree{t(1500, 13), t(1500, 14), t(1500, 4)}, saveTwo{t(1500, 13), t(1500, 14)};
    const QStringList okCancel{t(1500, 3), t(1500, 4)};
    // Functions returning a bool and functions returning a number share the table by converting to
    // int. Yes or Save is 1, No or Don't Save is 0 and Cancel is 2. SaveDontSaveMsg has no Cancel
    // button, yet an answer that is neither of its two buttons still gives 2, whereas YesNoMsg
    // gives 0 there.
    struct Case {
        const char* what;
        std::function<int()> call;
        QStringList buttons;
        std::vector<int> answers; // answer for button 1, 2, 3 and for "nothing pressed" (0)
    } cases[] = {
        {"YesNoMsg", [] { return int(YesNoMsg(kGroup, 1, 2, true)); }, yesNo, {1, 0, 0, 0}},
        {"YesNoCancelMsg", [] { return int(YesNoCancelMsg(kGroup, 1, 2, true)); }, yesNoCancel, {1, 0, 2, 2}},
        {"SaveDontSaveCancelMsg",
         [] { return int(SaveDontSaveCancelMsg(kGroup, 1, 2, true)); },
         saveThree,
         {1, 0, 2, 2}},
        {"SaveDontSaveMsg", [] { return int(SaveDontSaveMsg(kGroup, 1, 2, true)); }, saveTwo, {1, 0, 2, 2}},
        {"ConfirmMsg", [] { return int(ConfirmMsg(kGroup, 1, 2)); }, okCancel, {1, 0, 0, 0}},
        {"WarnMsg", [] { return int(WarnMsg(kGroup, 2)); }, {QStringLiteral("OK")}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int pressed : {1, 2, 3, 0}) {
            alerts.shown.clear();
            alerts.answer(pressed);
            // Button n reads entry n - 1 and "nothing pressed" reads the last entry: pressing 2
            // takes answers[1], 0 takes answers[3]. The zero must be tested first, as 0 - 1
            // converted to size_t would be a huge index.
            const int expected = c.answers[pressed == 0 ? 3 : std::size_t(pressed - 1)];
            EXPECT_EQ(c.call(), expected) << "pressed " << pressed;
            ASSERT_EQ(alerts.shown.size(), 1);
            EXPECT_EQ(alerts.shown[0].buttons, c.buttons);
        }
    }
}

TEST_F(MessagesTest, WhileScriptingEveryAlertAnswersItsFirstButtonUnseen) {
    TFScripting::Scope scripting;
    EXPECT_TRUE(YesNoMsg(kGroup, 1, 2, false));
    EXPECT_EQ(YesNoCancelMsg(kGroup, 1, 2, false), 1);
    EXPECT_EQ(SaveDontSaveCancelMsg(kGroup, 1, 2, false), 1);
    EXPECT_TRUE(ConfirmMsg(kGroup, 1, 2));
    // The third argument comes back as the result, so 7 in means 7 out, and the two null pointers
    // are enough because no sheet is run.
    EXPECT_EQ(TFModalUI::sharedModalUI().runModalSheet(nullptr, nullptr, 7), 7);
    EXPECT_TRUE(alerts.shown.isEmpty());
    // Modal runs are counted apart from alerts, so an empty shown list alone would not prove that
    // runModalSheet stayed away from the presenter.
    EXPECT_EQ(alerts.modalRuns, 0);
}

TEST_F(MessagesTest, TitleWithoutExplanationBecomesTheBoldMessage) {
    // The call passes a title and a message but no explanation. Each text then moves one place:
    // the title becomes the bold message, the message becomes the informative text, and the window
    // title is left empty.
    ConfirmMsg(kGroup, 1, 2);
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertRequest& a = alerts.shown[0];
    EXPECT_EQ(a.message, QStringLiteral("Delete the item?"));
    EXPECT_EQ(a.informativeText, QStringLiteral("This cannot be undone."));
    EXPECT_TRUE(a.hasInformativeText);
    EXPECT_TRUE(a.windowTitle.isEmpty());
    EXPECT_EQ(a.kind, 1);

    // With an explanation the title stays the window title.
    YesNoMsg(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("More"), true);
    // The list was not cleared after ConfirmMsg, so this second alert is at index 1.
    EXPECT_EQ(alerts.shown[1].windowTitle, QStringLiteral("Title"));
    EXPECT_EQ(alerts.shown[1].message, QStringLiteral("Message"));
    EXPECT_EQ(alerts.shown[1].informativeText, QStringLiteral("More"));
}

TEST_F(MessagesTest, IndexZeroFallsBackToTheDefaultTexts) {
    // The fallback depends on the group. Index 0 of the test group gives that group's entry 6, and
    // group 2000 gives 2000/6. Group 0 also gives 2000/6, whatever the index, as the 5 shows.
    // StopMsgNative has its own default, 1600/291.
    struct Case {
        const char* what;
        std::function<void()> call;
        int16_t kind;
        QString text;
    } cases[] = {
        {"WarnMsg index 0", [] { WarnMsg(kGroup, 0); }, 2, QStringLiteral("Default text.")},
        {"WarnMsg 2000 0", [] { WarnMsg(2000, 0); }, 2, GetIndNSString(2000, 6)},
        {"WarnMsgNative group 0", [] { WarnMsgNative(0, 5); }, 2, GetIndNSString(2000, 6)},
        {"StopMsgNative 0 0", [] { StopMsgNative(0, 0); }, 0, GetIndNSString(1600, 291)},
        {"TFWarnMsg text", [] { TFWarnMsg(QStringLiteral("Plain")); }, 2, QStringLiteral("Plain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        c.call();
        ASSERT_EQ(alerts.shown.size(), 1);
        const AlertRequest& a = alerts.shown[0];
        EXPECT_EQ(a.kind, c.kind);
        // Expected texts come from the program's own lists. Without this check a lookup that found
        // nothing would compare equal to an alert that is empty as well.
        ASSERT_FALSE(c.text.isEmpty());
        if (c.kind == 2) {
            // Titled 2000/1, shown as the bold text over the warning.
            EXPECT_EQ(a.message, GetIndNSString(2000, 1));
            EXPECT_EQ(a.informativeText, c.text);
        } else {
            EXPECT_EQ(a.message, c.text);
            EXPECT_FALSE(a.hasInformativeText);
        }
    }
}

TEST_F(MessagesTest, MissingTextIsAnInternalErrorAndShowsNothingElse) {
    // Either text missing is enough: the YesNoCancelMsg case lacks only its title (9), the
    // ConfirmMsg case only its message (44). Index 0 gets no default here, unlike in WarnMsg. The
    // answer is then the cautious one for questions, 0 for YesNoMsg and ConfirmMsg and 2 where
    // Cancel exists or is implied, while InfoMsg still answers 1.
    struct Case {
        const char* what;
        std::function<int()> call;
        int answer;
    } cases[] = {
        {"YesNoMsg no message", [] { return int(YesNoMsg(QStringLiteral("T"), QString(), QString(), true)); },
         0},
        {"YesNoMsg index 0", [] { return int(YesNoMsg(kGroup, 1, 0, true)); }, 0},
        {"YesNoCancelMsg", [] { return int(YesNoCancelMsg(kGroup, 9, 2, true)); }, 2},
        {"SaveDontSaveCancelMsg", [] { return int(SaveDontSaveCancelMsg(kGroup, 1, 0, true)); }, 2},
        {"SaveDontSaveMsg", [] { return int(SaveDontSaveMsg(kGroup, 1, 0, true)); }, 2},
        {"ConfirmMsg", [] { return int(ConfirmMsg(kGroup, 1, 44)); }, 0},
        {"InfoMsg", [] { return int(InfoMsg(kGroup, 44)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        alerts.answer(2); // would be a real answer if the message function showed its alert
        // Where 2 is expected, a shown question would have given 0 for the scripted second button,
        // so the answer itself tells the two apart. For YesNoMsg and ConfirmMsg both ways give 0,
        // and the checks on the alert below have to decide.
        EXPECT_EQ(c.call(), c.answer);
        ASSERT_EQ(alerts.shown.size(), 1); // only the internal-error alert
        EXPECT_EQ(alerts.shown[0].kind, 0);
        EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral(", C=250, V=0 (0))")));
    }
}

TEST_F(MessagesTest, DefaultFlagsEscapeAndOtherKey) {
    YesNoMsg(kGroup, 1, 2, false);
    YesNoCancelMsg(kGroup, 1, 2, true);
    SaveDontSaveMsg(kGroup, 1, 2, true);
    ASSERT_EQ(alerts.shown.size(), 3);
    EXPECT_EQ(alerts.shown[0].defaultButton, 2); // No is the default when yes is not
    // 0 means that no button is tied to Escape: a plain Yes/No question has no Cancel to press.
    EXPECT_EQ(alerts.shown[0].escapeButton, 0);
    EXPECT_EQ(alerts.shown[1].defaultButton, 1);
    EXPECT_EQ(alerts.shown[1].escapeButton, 3); // Escape presses Cancel
    EXPECT_EQ(alerts.shown[1].otherButtonPosition, 3);
    EXPECT_EQ(alerts.shown[1].otherKeyEquivalent, QChar(u'c'));
    // The "other" button is not always the third. Here it is Don't Save in second place with the
    // key d, while in the Yes/No/Cancel alert it is Cancel in third place with the key c.
    EXPECT_EQ(alerts.shown[2].otherButtonPosition, 2);
    EXPECT_EQ(alerts.shown[2].otherKeyEquivalent, QChar(u'd'));

    TFStandardCautionAlert alert(QStringLiteral("m"));
    // A null string still adds the button and gives it a standard label, which the list below
    // finds as Cancel and No.
    alert.SetCancelButtonString(QString());
    alert.SetOtherButtonString(QString());
    alert.MapEscapeKeyToOtherButton(true);
    alert.SetSuppressionCheckBox(true);
    // Scripts the third button together with a ticked box. The button comes back from DoDialog,
    // the tick from IsCheckboxOn, so the latter is read after the dialog has run.
    alerts.answer(3, true);
    EXPECT_EQ(alert.DoDialog(), 3);
    EXPECT_TRUE(alert.IsCheckboxOn());
    const AlertRequest& a = alerts.shown.last();
    EXPECT_EQ(a.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("No")}));
    EXPECT_EQ(a.escapeButton, 3);
    EXPECT_TRUE(a.showsSuppressionCheckBox);
    EXPECT_EQ(a.style, AlertRequest::Style::Critical);
}

TEST_F(MessagesTest, SheetOnlyOnAWindowThatCanTakeOne) {
    // Plain QObjects are enough as windows, since the test only compares their addresses. Just
    // sheetable is listed as able to take a sheet, so busy gets an ordinary alert without a
    // parent.
    QObject sheetable, busy, main;
    alerts.sheetableWindows = {&sheetable};
    // The main window is known but not yet listed as sheetable. It is added further down, before
    // the second save question.
    alerts.mainWindowRef = &main;
    WarnMsg(kGroup, 2, &sheetable);
    WarnMsg(kGroup, 2, &busy);
    WarnMsg(kGroup, 2, nullptr);
    SaveDontSaveCancelMsg(kGroup, 1, 2, true, nullptr);
    ASSERT_EQ(alerts.shown.size(), 4);
    EXPECT_EQ(alerts.shown[0].sheetParent, &sheetable);
    EXPECT_EQ(alerts.shown[1].sheetParent, nullptr);
    EXPECT_EQ(alerts.shown[2].sheetParent, nullptr);
    // Save questions without a window go on the main window (a sheet when it can take one).
    alerts.sheetableWindows << &main;
    SaveDontSaveCancelMsg(kGroup, 1, 2, true, nullptr);
    EXPECT_EQ(alerts.shown[4].sheetParent, &main);
}

TEST_F(MessagesTest, AlertShowingCountsWhileUpAndDelayedWarningWaitsForTheLoop) {
    // The flag is true only while an alert is up, so it has to be read from inside present. The
    // call then goes on to the base class, which records the request and gives the answer.
    struct Watching : ScriptedAlertPresenter {
        AlertResponse present(const AlertRequest& r) override {
            showingDuring = TFModalUI::isAlertShowing();
            return ScriptedAlertPresenter::present(r);
        }
        bool showingDuring = false;
    } watching;
    // Takes over from the fixture's presenter for the rest of the test, and is declared after
    // watching so that it is gone before watching is destroyed.
    ScopedAlertPresenter use(&watching);
    EXPECT_FALSE(TFModalUI::isAlertShowing());
    InfoMsg(kGroup, 2);
    EXPECT_TRUE(watching.showingDuring);
    EXPECT_FALSE(TFModalUI::isAlertShowing());
    EXPECT_EQ(watching.shown[0].message, GetIndNSString(5100, 1));

    // Deferred actions run only while a company is open.
    struct OpenCompany : CompanyDocInfo {
        QString fileName() const override { return QStringLiteral("Company.tfw"); }
        bool isSampleData() const override { return false; }
    } company;
    AppServices::setCurrentDocument(&company);
    watching.shown.clear();
    // Posted with text 2 before text 1, so the checks below can tell that the posting order is
    // kept.
    DelayedWarnMsg::post(kGroup, 2);
    DelayedWarnMsg::post(kGroup, 1);
    EXPECT_TRUE(watching.shown.isEmpty());
    EXPECT_EQ(TFAction::pendingCount(), 2u);
    // The limit of ten turns makes an action that never runs fail the checks below instead of
    // hanging the test.
    for (int turn = 0; turn < 10 && TFAction::pendingCount() > 0; ++turn)
        QCoreApplication::processEvents();
    // Done before the ASSERT below, which returns from the test when it fails and would leave the
    // application with a pointer to the destroyed local company.
    AppServices::setCurrentDocument(nullptr);
    EXPECT_EQ(TFAction::pendingCount(), 0u);
    ASSERT_EQ(watching.shown.size(), 2);
    EXPECT_EQ(watching.shown[0].informativeText, QStringLiteral("This cannot be undone."));
    EXPECT_EQ(watching.shown[1].informativeText, QStringLiteral("Delete the item?"));
    EXPECT_EQ(watching.shown[0].sheetParent, nullptr);
}
