// Form windows without a screen: windows are plain objects that the window glue knows, the host is
// scripted, and the client procedure records what it is sent. Forms are made in code by a builder until
// the resource builder is installed.

#include "FormTestSupport.h"

#include "app/document/Scripting.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "forms/FormTableScripting.h"
#include "forms/FormWin.h"
#include "support/FrontWindowsGlue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A controller that shows the form in a window the test owns.
class TestController : public QObject, public WindowControllerInfo, public FormsDelegate {
public:
    // The address of window_ serves as the window handle throughout a test. This method is const,
    // so window_ is const inside it and the cast has to take that off before the address can be
    // handed out as a handle.
    TFWindowRef window() const override {
        return const_cast<QObject*>(static_cast<const QObject*>(&window_));
    }
    void close() override { ++closes; }
    bool performClose() override { return true; }
    void setReleasedWhenClosed(bool) override {}

    void formsCloseHostWindow() override { ++hostCloses; }
    WindowControllerInfo* formsWindowControllerForFormWin(FormWinType*) override { return this; }
    QObject* formsHostObject() override { return this; }
    // Looks the message up in handles. A hit writes the mapped word to retValue and answers true;
    // a miss answers false and leaves retValue alone. With an empty map the hook therefore
    // declines whatever it is offered. A mapped 0 still counts as an answer, because presence in
    // the map decides and not the value.
    bool formsProcessCommand(FormWinType*, int16_t message, FormObj*, int16_t, FormWord, FormWord, FormWord,
                             FormWord* retValue) override {
        auto found = handles.find(message);
        if (found == handles.end())
            return false;
        *retValue = found->second;
        return true;
    }
    // Keeps the message number in order of arrival, whether or not formsProcessCommand goes on to
    // answer the message.
    void formsWillProcessCommand(FormWinType*, int16_t message, FormObj*, int16_t, FormWord, FormWord,
                                 FormWord) override {
        will.push_back(message);
    }

    QObject window_;
    int closes = 0;
    int hostCloses = 0;
    std::map<int16_t, FormWord> handles; // messages the process hook answers
    std::vector<int16_t> will;
};

// One call of the client procedure as a test can check it later. The object and the third data
// word are dropped; d1 and d2 are raw words, so a pointer in d1 may no longer be valid once the
// call is over.
struct ClientMsg {
    int16_t message;
    int16_t id;
    FormWord d1, d2;
};

// Swaps the program's object creators and form builder for scripted ones while a test runs, and
// puts the old ones back in the destructor. The replacements capture this fixture, so they must
// not stay installed after it is gone.
class FormWinTest : public ::testing::Test {
protected:
    FormWinTest() {
        InitFormEngineOnce();
        // Each kind gets the same creator, so whatever the form builds is a TestObj, which obj()
        // relies on for its cast. The creator that was there before is kept under its kind for the
        // destructor.
        for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
            previousCreators_[kind] =
                SetFormObjCreator(kind, [this](const FormObjInit& init, const FormObjParams&) {
                    // The answers are copied at the moment of creation. Setting nextAnswers later
                    // affects objects made from then on; an object that already exists is changed
                    // through its own a member.
                    TestAnswers answers = nextAnswers;
                    auto object = std::make_shared<TestObj>(init, answers);
                    // The viewer is a child of the window, so the window owns it, and it gives
                    // focus() a distinct object to name as the focused one.
                    object->setViewer(new QObject(init.window));
                    return object;
                });
        // Window messages the manager sends reach the window's procedure.
        host.windowProc = [](TFWindowRef window, int16_t message, FormWord word, FormWord param) {
            return DeliverTFWindowsMessage(window, message, word, param);
        };
        // Key and main window are the same object from the start, so a form opened by a test
        // counts as being in front unless the test changes the host.
        host.key = controller.window();
        host.main = controller.window();
        previousBuilder_ = SetFormWinBuilder([this](FormWinType& form, int16_t formID, int16_t posID,
                                                    FormBuildArgs&) { return build(form, formID, posID); });
    }
    ~FormWinTest() override {
        // The builder and the creators go back before the members are destroyed, since the
        // destructor body runs first.
        SetFormWinBuilder(std::move(previousBuilder_));
        for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
            SetFormObjCreator(kind, std::move(previousCreators_[kind]));
    }

    // The stand-in for the resource build: a window, an edit field 10, a label 11 and OK.
    bool build(FormWinType& form, int16_t, int16_t) {
        // Counted before the failure check, so a build that is told to fail still shows up in
        // builds.
        ++builds;
        if (failBuild)
            return false;
        FormMgr* fm = form.formMgr.get();
        // The window comes before the objects, because the creators take init.window as the parent
        // of each viewer. Whether it is modal is read from the manager, so one builder serves both
        // kinds of form.
        if (!CreateFormWindow(fm, form.windowID, false, false, FormMgrIsModal(fm), QStringLiteral("Test"), {},
                              {}))
            return false;
        // The field is the one object whose answers a test can choose. They are read here, so
        // editAnswers has to be set before open() is called.
        nextAnswers = editAnswers;
        // The objects are added in the order 10, 11, OK. The repositioning test depends on it,
        // since its rules place an object relative to the previous one.
        fm->state->addObject(kFOEdit, 10, 0, QRectF(10, 10, 100, 20), std::nullopt, 0, nullptr);
        nextAnswers = {};
        nextAnswers.selectable = false;
        fm->state->addObject(kFOLabel, 11, 0, QRectF(10, 40, 60, 20), std::nullopt, 0, nullptr);
        nextAnswers = {};
        nextAnswers.pushButton = true;
        fm->state->addObject(kFOButton, kOKButtonID, 0x20, QRectF(10, 70, 60, 20), std::nullopt, 0, nullptr);
        nextAnswers = {};
        fm->defaultBtnID = kOKButtonID;
        return true;
    }

    // Opens form 700 with no position set named. A modal call returns after the run has ended, and
    // then the pointer is null even on success; the outcome is in result.
    FormWinType* open(bool modal = false, int32_t* result = nullptr, FormWord init = 0) {
        return FormWinCreate(&controller, 700, clientProc(), {}, 0, nullptr, 0, init, nullptr, modal, result);
    }
    // Answers in a fixed order: the message is recorded, a chosen window id is written, onMessage
    // gets its turn, and last comes the answers table. A message with no entry gets 0, which at
    // kFWInit lets the form open and at kFMClose lets the window go.
    FormWinProc clientProc() {
        return [this](FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                      FormWord) -> FormWord {
            got.push_back({message, id, d1, d2});
            // For this message d1 carries the address of a 16-bit id that the client may
            // overwrite. With newWindowID at 0 the id stays as the caller set it.
            if (message == kFWWindowID && newWindowID)
                *reinterpret_cast<int16_t*>(d1) = newWindowID;
            if (onMessage)
                if (FormWord answer = onMessage(form, message, d1); answer != kNoAnswer)
                    return answer;
            auto found = answers.find(message);
            return found == answers.end() ? 0 : found->second;
        };
    }
    std::vector<int16_t> messages() const {
        std::vector<int16_t> out;
        for (const ClientMsg& m : got)
            out.push_back(m.message);
        return out;
    }
    int count(int16_t message) const {
        return int(std::count_if(got.begin(), got.end(),
                                 [message](const ClientMsg& m) { return m.message == message; }));
    }
    // Searches from the newest message back and returns null when there was none. The pointer
    // leads into got, so it is good until the next message is recorded or got is cleared.
    const ClientMsg* last(int16_t message) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->message == message)
                return &*it;
        return nullptr;
    }
    TestObj* obj(FormWinType* form, int16_t id) const {
        return static_cast<TestObj*>(FormWinGetObj(form, id));
    }
    // Sets the focus in the scripted host by hand, as the window's current viewer. No focus
    // message is sent to the form.
    void focus(FormWinType* form, int16_t id) {
        host.focus.insert(controller.window(), obj(form, id)->viewer());
    }

    // What onMessage returns to pass a message on to the answers table. It cannot be used as a
    // real answer, but 0 can, which is why a separate value is needed.
    static constexpr FormWord kNoAnswer = -12345;
    TestController controller;
    ScriptedFormWindowHost host;
    // Declared after host, so it is destroyed first, while the host it points to still exists. The
    // alert pair below follows the same order.
    ScopedFormWindowHost scopedHost{&host};
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    std::vector<ClientMsg> got;
    std::map<int16_t, FormWord> answers;
    std::function<FormWord(FormWinType*, int16_t, FormWord)> onMessage;
    TestAnswers nextAnswers;
    TestAnswers editAnswers;
    int16_t newWindowID = 0;
    bool failBuild = false;
    int builds = 0;

private:
    std::map<int16_t, FormObjCreator> previousCreators_;

protected:
    // Protected and not private, because one test installs this builder again to try the real
    // resource build.
    FormWinBuildProc previousBuilder_;
};

// Follows the opening of a form through the order of the messages: the window id is asked for
// first, kFWInit carries the caller's word, and kFWRunning comes after it. Then it checks that
// both directions of the window lookup agree.
TEST_F(FormWinTest, CreationAsksForTheWindowIDThenInitialisesThenHearsTheRun) {
    newWindowID = 712;
    FormWinType* form = open(false, nullptr, 77);
    ASSERT_NE(form, nullptr);
    const std::vector<int16_t> sent = messages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), kFWWindowID);
    // Gives the position of a message, or the size of the list when it is missing. The two size
    // checks below are needed: without them a missing kFWRunning would still compare as later than
    // kFWInit.
    const auto at = [&sent](int16_t m) { return std::find(sent.begin(), sent.end(), m) - sent.begin(); };
    ASSERT_LT(at(kFWInit), std::ptrdiff_t(sent.size()));
    ASSERT_LT(at(kFWRunning), std::ptrdiff_t(sent.size()));
    EXPECT_LT(at(kFWInit), at(kFWRunning));
    EXPECT_EQ(last(kFWInit)->d1, 77);
    // The window is known to the glue by the id the client chose, as a form window.
    EXPECT_EQ(form->windowID, 712);
    EXPECT_EQ(GetWindowNum(controller.window()), 712);
    EXPECT_EQ(GetWindowType(controller.window()), kWinTypeForm);
    EXPECT_EQ(FormWinFromWindow(controller.window()), form);
    EXPECT_EQ(FormWinGetWindow(form), controller.window());
    EXPECT_EQ(FormWinGetMgr(form)->state->border, QSizeF(FormWinBorder(), FormWinBorder()));

    FormWinDestroy(form);
    // The lookup by window must be empty after the destroy. The window object itself lives on in
    // the controller, so a leftover entry would not show up by a crash.
    EXPECT_EQ(FormWinFromWindow(controller.window()), nullptr);
    EXPECT_EQ(count(kFWDeleted), 1);
    EXPECT_EQ(controller.hostCloses, 1);
}

TEST_F(FormWinTest, TheResourceBuilderMakesTheWindowAndObjectsOfTheForm) {
    // Passed as a copy and not moved, because the fixture's destructor still has to install it
    // again.
    SetFormWinBuilder(previousBuilder_); // the builder the program starts with
    FormBuildArgs args;
    args.tag(3).binder(FODataBinder::dataBinderWithDataSize(4, QStringLiteral("name")));
    FormWinType* form =
        FormWinCreate(&controller, 32003, clientProc(), {}, 0, nullptr, 0, 0, nullptr, false, nullptr, args);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FormWinGetWindow(form), controller.window());
    EXPECT_EQ(form->posID, 32003);
    std::vector<int16_t> ids;
    for (const FormObjInfo& info : FormWinGetMgr(form)->state->objInfos())
        ids.push_back(info.formObj()->objID());
    // The list is in the form's own order, which is not sorted by id: 3, then 4, then the button
    // 1.
    EXPECT_EQ(ids, (std::vector<int16_t>{3, 4, 1}));
    EXPECT_EQ(obj(form, 4)->rect(), QRectF(78, 8, 160, 22));
    EXPECT_EQ(FormWinGetMgr(form)->defaultBtnID, 1);
    EXPECT_EQ(count(kFWRunning), 1);
    FormWinDestroy(form);

    // A form id with no resource gives no window.
    EXPECT_EQ(FormWinCreate(&controller, 32099, clientProc(), {}, 0, nullptr, 0, 0, nullptr, false, nullptr),
              nullptr);
    // The same controller window was used by the form before, so this also shows that the failed
    // creation left no entry behind for it.
    EXPECT_EQ(FormWinFromWindow(controller.window()), nullptr);
}

// Runs three ways of failing through one body. A modal form returns null on success as well, so
// the untouched result is what tells a failed modal form from one that ran.
TEST_F(FormWinTest, FailuresLeaveNoWindowAndTheResultAsItWas) {
    struct Case {
        const char* what;
        bool failBuild;
        FormWord initAnswer;
        bool modal;
    };
    for (const Case& c : {Case{"build fails", true, 0, false}, Case{"client cancels", false, 1, false},
                          Case{"modal build fails", true, 0, true}}) {
        SCOPED_TRACE(c.what);
        failBuild = c.failBuild;
        // A nonzero answer to kFWInit cancels the opening. The entry is written again for each
        // case, so the 1 of the second case does not carry over into the third.
        answers[kFWInit] = c.initAnswer;
        // An arbitrary start value that is no button id used here. A 0 would not show the
        // difference between left alone and cleared.
        int32_t result = 4321;
        EXPECT_EQ(open(c.modal, &result), nullptr);
        EXPECT_EQ(result, 4321);
        EXPECT_EQ(FormWinFromWindow(controller.window()), nullptr);
    }
}

TEST_F(FormWinTest, AModalFormAnswersNothingAndLeavesTheIDThatEndedIt) {
    FormWinType* running = nullptr;
    // The host calls this in place of a modal event loop, so it runs inside open(). The form has
    // to be looked up by its window, since open() has not returned and gives null afterwards
    // anyway.
    host.duringModal = [&] {
        running = FormWinFromWindow(controller.window());
        // A failed assertion here leaves the lambda and not the test, so the checks after open()
        // still run.
        ASSERT_NE(running, nullptr);
        // The user presses OK.
        obj(running, kOKButtonID)->click(nullptr);
    };
    int32_t result = 0;
    EXPECT_EQ(open(true, &result), nullptr);
    ASSERT_EQ(host.modalRuns.size(), 1);
    EXPECT_EQ(result, kOKButtonID);
    EXPECT_EQ(FormWinFromWindow(controller.window()), nullptr);
    EXPECT_EQ(count(kFWDeleted), 1);
}

TEST_F(FormWinTest, AListChangeReachesTheClientAsNotice11AndEveryObject) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    // The notice arrives with d1 set to 11, the number for this name, and with kNoFormObj as the
    // id because it concerns the form as a whole. The objects get it separately as kObjNotify,
    // once each, even the label that cannot be selected.
    NotifyAll(true, u"NOTIFY_EDLISTCHANGED", {}, NoticeValue(qint64(0x00070002)), NoticeValue(qint64(5)));
    const ClientMsg* notice = last(kFWNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->d1, 11);
    EXPECT_EQ(notice->id, kNoFormObj);
    for (int16_t id : {int16_t(10), int16_t(11), kOKButtonID})
        EXPECT_EQ(obj(form, id)->count(kObjNotify), 1) << id;
    FormWinDestroy(form);
    // A closed window hears nothing more.
    got.clear();
    NotifyAll(true, u"NOTIFY_EDLISTCHANGED");
    EXPECT_EQ(count(kFWNotice), 0);
}

// Walks the stale flag through its changes. A save from elsewhere sets it when the focused field
// is invalid or the form is dirty; while it is set, notices from elsewhere are held back from the
// client.
TEST_F(FormWinTest, ARemoteSaveOverAnInvalidFieldMakesTheFormStaleUntilTheNextSave) {
    // Has to come before open(), because the build copies editAnswers into field 10.
    editAnswers.valid = false;
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    focus(form, 10);
    // Sends a notice whose source is a string other than the local one, which is what makes it
    // count as remote. A notice with no source at all is treated as local, as the check below
    // shows.
    const auto remote = [](QStringView name) {
        NotifyAll(true, name, NoticeValue(QStringLiteral("remote")));
    };
    remote(u"NOTIFY_CONTEXTSAVE_LOCAL");
    EXPECT_TRUE(form->stale);
    got.clear();
    remote(u"NOTIFY_TRANSADDED");
    EXPECT_EQ(count(kFWNotice), 0);
    NotifyAll(true, u"NOTIFY_TRANSADDED"); // a local notice still arrives
    EXPECT_EQ(count(kFWNotice), 1);
    // A local save clears it; remote notices pass again.
    NotifyAll(true, u"NOTIFY_CONTEXTSAVE_LOCAL", NoticeValue(kNotificationSourceLocal.toString()));
    EXPECT_FALSE(form->stale);
    remote(u"NOTIFY_TRANSADDED");
    EXPECT_EQ(count(kFWNotice), 2);
    // A dirty form is stale too; a clean, valid one is not.
    obj(form, 10)->a.valid = true;
    answers[kFMIsDirty] = 1;
    // Field 10 is valid by now, so the client's answer of 1 to kFMIsDirty is the one reason left
    // for the flag to be set.
    remote(u"NOTIFY_CONTEXTSAVE_LOCAL");
    EXPECT_TRUE(form->stale);
    answers[kFMIsDirty] = 0;
    // The flag is still set from the step before, so this shows that a remote save over a form
    // that is neither dirty nor invalid also clears it.
    remote(u"NOTIFY_CONTEXTSAVE_LOCAL");
    EXPECT_FALSE(form->stale);
    FormWinDestroy(form);
}

// The notice is sent twice. With the answer 0 to kFWJoinsDesktop the form is left out; with 1,
// kFWSaveDesktop follows with the notice's two values, 3 and 4. Neither time does it reach the
// client as an ordinary kFWNotice.
TEST_F(FormWinTest, TheSavedDesktopAsksTheFormWhetherItTakesPart) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    NotifyAll(true, u"NOTIFY_SAVEDESKTOP", {}, NoticeValue(qint64(3)), NoticeValue(qint64(4)));
    EXPECT_EQ(count(kFWJoinsDesktop), 1);
    EXPECT_EQ(count(kFWSaveDesktop), 0);
    answers[kFWJoinsDesktop] = 1;
    NotifyAll(true, u"NOTIFY_SAVEDESKTOP", {}, NoticeValue(qint64(3)), NoticeValue(qint64(4)));
    ASSERT_NE(last(kFWSaveDesktop), nullptr);
    EXPECT_EQ(last(kFWSaveDesktop)->d1, 3);
    EXPECT_EQ(last(kFWSaveDesktop)->d2, 4);
    EXPECT_EQ(count(kFWNotice), 0);
    FormWinDestroy(form);
}

TEST_F(FormWinTest, ADirtyCloseAsksAndTheWindowGoesOnlyWhenTheClientAnswersCloseWithZero) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    answers[kFMIsDirty] = 1;
    answers[kFMAskSave] = 3; // ask the user
    // Don't Save, then the client keeps the window open.
    alerts.answer(2);
    answers[kFMClose] = 1;
    // WinClose gives 0 here although the window stays: the 0 says the close was not refused by the
    // user. Whether the window is gone has to be checked with FormWinFromWindow, as below.
    EXPECT_EQ(WinClose(controller.window()), 0);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(count(kFMClose), 1);
    EXPECT_EQ(FormWinFromWindow(controller.window()), form);
    // Cancel: the window refuses to close and the client is not asked.
    alerts.answer(3);
    EXPECT_EQ(WinClose(controller.window()), 1);
    EXPECT_EQ(count(kFMClose), 1);
    // Don't Save and a client that lets it go.
    alerts.answer(2);
    answers[kFMClose] = 0;
    EXPECT_EQ(WinClose(controller.window()), 0);
    EXPECT_EQ(FormWinFromWindow(controller.window()), nullptr);
    EXPECT_EQ(count(kFWDeleted), 1);
    // Don't Save was chosen twice and Cancel once, so no path here may have asked the client to
    // save.
    EXPECT_EQ(count(kFMSave), 0);
}

TEST_F(FormWinTest, AControllersProcessHookStandsInForTheClientAndTheWindow) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    FormMgr* fm = FormWinGetMgr(form);
    // Without the hook: 30 is answered by the window, 4 with 0 by the client destroys it (tried below).
    host.main = controller.window();
    // The window answers this message itself by comparing with the host's main window, so the
    // client does not hear of it. This is the baseline for the hook's 7 below.
    EXPECT_EQ(fm->send(kFMIsMainWindow), 1);
    EXPECT_EQ(count(kFMIsMainWindow), 0);
    controller.handles = {{kFMIsMainWindow, 7}, {kFMClose, 0}, {kFMIsDirty, 5}};
    got.clear();
    EXPECT_EQ(fm->send(kFMIsMainWindow), 7);
    // The value 0 is the one that would destroy the window had the client given it. Coming from
    // the hook it is just a return value, and the form is still registered afterwards.
    EXPECT_EQ(fm->send(kFMClose), 0);
    EXPECT_EQ(fm->send(kFMIsDirty), 5);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(FormWinFromWindow(controller.window()), form); // the close was not the window's
    EXPECT_EQ(std::count(controller.will.begin(), controller.will.end(), kFMClose), 1);
    controller.handles.clear();
    // With the hook out of the way the client answers 0 by default and the window goes. After this
    // line form and fm must not be used, and there is no FormWinDestroy to call.
    EXPECT_EQ(fm->send(kFMClose), 0);
    EXPECT_EQ(FormWinFromWindow(controller.window()), nullptr);
}

// Sends messages to the window and not to the form, so they pass through the glue's procedure
// first. The 91 shows the way back as well: the client's answer becomes the result of the send.
TEST_F(FormWinTest, WindowMessagesReachTheForm) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    TFWindowRef window = controller.window();
    answers[kFWBatchCommand] = 91;
    EXPECT_EQ(SendTFWindowsMessage(true, window, kWMBatchCommand, 5, 6), 91);
    EXPECT_EQ(last(kFWBatchCommand)->d1, 5);
    SendTFWindowsMessage(true, window, kWMColorChanging, 1, 2);
    SendTFWindowsMessage(true, window, kWMColorChosen, 3, 4);
    EXPECT_EQ(last(kFWColorChanging)->d1, 1);
    EXPECT_EQ(last(kFWColorChosen)->d1, 3);
    SendTFWindowsMessage(true, window, kWMActivate, 1, 0);
    EXPECT_EQ(last(kFWActivate)->d1, 1);
    // The minimum size of the form, where it has one, is written into the limits.
    FormMgr* fm = FormWinGetMgr(form);
    // A 0 in one direction means no minimum there. The limit of 50 by 50 is raised to 120 in width
    // and keeps its 50 in height.
    fm->state->minSize = QSizeF(120, 0);
    QSizeF limit(50, 50), maxLimit(32000, 32000);
    // The limits travel as addresses in the two words, and the form changes the first one in
    // place. Both must outlive the call, which holds here because the send is immediate.
    SendTFWindowsMessage(true, window, kWMSizeLimits, reinterpret_cast<WinWord>(&limit),
                         reinterpret_cast<WinWord>(&maxLimit));
    EXPECT_EQ(limit, QSizeF(120, 50));
    // Commands the form does not take are not handled; undo changes is.
    EXPECT_FALSE(WindowDoCommand(window, 999, true));
    EXPECT_TRUE(WindowDoCommand(window, 110, true));
    FormWinDestroy(form);
    // Without its form window the window handles nothing.
    EXPECT_FALSE(FormWinDoCommand(window, 110, true));
}

TEST_F(FormWinTest, RepositioningToTheCurrentSetWithoutForceDoesNothing) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    // The form was opened with position set 0, and its own number 700 was taken instead.
    EXPECT_EQ(form->posID, 700);
    got.clear();
    const QRectF before = obj(form, 10)->rect();
    FormWinRepositionObjs(form, 700, false);
    EXPECT_EQ(count(kFWRepositioned), 0);
    EXPECT_EQ(obj(form, 10)->rect(), before);
    // A set that does not exist becomes current and moves nothing.
    FormWinRepositionObjs(form, 29999, false);
    EXPECT_EQ(form->posID, 29999);
    EXPECT_EQ(count(kFWRepositioned), 0);
    FormWinDestroy(form);
}

TEST_F(FormWinTest, RepositioningMovesEveryObjectByTheSetsRules) {
    // The example form's second set: (4,4,40,20), then 4 below the previous one twice, the first with the
    // previous height.
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    // Hidden first, so that the check at the end shows repositioning makes an object visible as
    // well as moving it.
    obj(form, kOKButtonID)->hide();
    FormWinRepositionObjs(form, 32002, false);
    EXPECT_EQ(count(kFWRepositioned), 1);
    EXPECT_EQ(form->posID, 32002);
    EXPECT_EQ(obj(form, 10)->rect(), QRectF(4, 4, 40, 20));
    // The top follows from the object before: 4 + 20 + 4 = 28. OK comes next in the same way, at
    // 28 + 20 + 4 = 52, which works because the objects are handled in the order they were added.
    EXPECT_EQ(obj(form, 11)->rect(), QRectF(4, 28, 80, 20));
    EXPECT_EQ(obj(form, kOKButtonID)->rect(), QRectF(4, 52, 80, 20));
    EXPECT_FALSE(obj(form, kOKButtonID)->isHidden());
    FormWinDestroy(form);
}

TEST_F(FormWinTest, TheDocumentFieldPairShowsOneOfItsTwo) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    // Three rounds, so that the switch is tried in both directions and not just from the state the
    // build left.
    for (bool toPrint : {true, false, true}) {
        SetDocField(form, 10, 11, toPrint);
        EXPECT_EQ(obj(form, 10)->isHidden(), toPrint);
        EXPECT_EQ(obj(form, 11)->isHidden(), !toPrint);
    }
    FormWinDestroy(form);
}

// A global, because the window procedure is a plain function pointer and cannot capture a counter.
// The test sets it to 0 before use.
int gTapeCloses = 0;
// Counts a system command sent to the tape and then passes the message on to the default procedure
// like the rest.
WinWord tapeProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam, TFDefWindowProc def) {
    if (message == kWMSysCommand)
        ++gTapeCloses;
    return def(window, message, wParam, lParam);
}

TEST_F(FormWinTest, TheCalculatorTapeOverTheFormGoesWhenTheWindowChangesFocusOrCloses) {
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    // The parent is what ties the tape to the form's window. The test moves the tape to another
    // parent and back to show that a tape elsewhere is left alone.
    auto* tape = new QObject(controller.window());
    auto extra = std::make_unique<WinExtra>();
    extra->proc = &tapeProc;
    extra->windowType = kWinTypeCalcTape;
    AttachWinExtra(tape, std::move(extra));
    gTapeCloses = 0;
    SendTFWindowsMessage(true, controller.window(), kWMActivate, 0, 0);
    EXPECT_EQ(gTapeCloses, 1);
    // Another window's tape stays.
    QObject elsewhere;
    tape->setParent(&elsewhere);
    SendTFWindowsMessage(true, controller.window(), kWMActivate, 1, 0);
    EXPECT_EQ(gTapeCloses, 1);
    tape->setParent(controller.window());
    FormWinDestroy(form);
    EXPECT_EQ(gTapeCloses, 2);
    delete tape;
}

// A test object that is a table too, which is how the form finds it among its objects. It records
// the names of the calls, so a test can check their order as well as their number.
class GridObj : public TestObj, public FormWinTable {
public:
    using TestObj::TestObj;
    void reInitTable() override { steps.push_back("reinit"); }
    void undoCurrentRowEdits() override { steps.push_back("undo row"); }
    std::vector<std::string> steps;
};

// The buffer answer is a plain member, so a test can change it while the form is open.
class RegisterObj : public TestObj, public FormWinRegister {
public:
    using TestObj::TestObj;
    bool editsThroughSecondBuffer() const override { return secondBuffer; }
    FormMgr* registerFormMgr() const override { return nullptr; }
    store::TFCoreDataAccess* registerConnection() const override { return nullptr; }
    void refreshRegisterObjects() override { ++refreshed; }
    bool secondBuffer = true;
    int refreshed = 0;
};

// An object of the class added to the open form with the id.
template <class Obj>
std::shared_ptr<Obj> addObjectTo(FormWinType* form, TFWindowRef window, int16_t id) {
    // Built by hand because the form already exists: refCon has to be its manager and proc the
    // manager's object procedure, so that messages from the object find their form. The caller
    // shares ownership and can read the object after the form is destroyed.
    FormObjInit init;
    init.id = id;
    init.window = window;
    init.refCon = FormWinGetMgr(form);
    init.proc = MyFormObjProc;
    auto object = std::make_shared<Obj>(init, TestAnswers{});
    AddFormObject(FormWinGetMgr(form), object);
    return object;
}

TEST_F(FormWinTest, ARegisterThatEditsThroughItsOwnBufferKeepsTheFormFresh) {
    editAnswers.valid = false;
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    focus(form, 10);
    FormObjInit init;
    init.id = kRegisterObjID;
    init.window = controller.window();
    init.refCon = FormWinGetMgr(form);
    init.proc = MyFormObjProc;
    auto reg = std::make_shared<RegisterObj>(init, TestAnswers{});
    AddFormObject(FormWinGetMgr(form), reg);
    EXPECT_EQ(FormWinGetRegister(form), reg.get());
    EXPECT_EQ(FormWinGetHandleFromReg(reg.get()), form);
    // Field 10 is invalid and has the focus, which alone would make the form stale. The register's
    // second buffer prevents that, and the same notice takes effect once secondBuffer is false.
    NotifyAll(true, u"NOTIFY_CONTEXTSAVE_LOCAL", NoticeValue(QStringLiteral("remote")));
    EXPECT_FALSE(form->stale);
    reg->secondBuffer = false;
    NotifyAll(true, u"NOTIFY_CONTEXTSAVE_LOCAL", NoticeValue(QStringLiteral("remote")));
    EXPECT_TRUE(form->stale);
    FormWinDestroy(form);
}

TEST_F(FormWinTest, AGridIsBuiltAfreshOnTheNextTurnWhileItsFormIsOpen) {
    TFCompanyFileDoc doc;
    TFCompanyFileDoc::setCurrentDoc(&doc);
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    auto grid = addObjectTo<GridObj>(form, controller.window(), 20);
    EXPECT_EQ(peloraTable(form, 20), grid.get());
    EXPECT_EQ(peloraTable(form, 10), nullptr);
    EXPECT_EQ(FormWinGetHandleFromTable(grid.get()), form);
    // Only posts the work; the grid is untouched until the pending actions run. The table is
    // rebuilt first, then the edits of the current row are undone, and one kObjInval has it
    // redrawn.
    PostTableReInit(form, 20);
    EXPECT_TRUE(grid->steps.empty());
    TFAction::processAllPending();
    EXPECT_EQ(grid->steps, (std::vector<std::string>{"reinit", "undo row"}));
    EXPECT_EQ(grid->count(kObjInval), 1);
    // Posted for a form that then closes: nothing runs.
    PostTableReInit(form, 20);
    FormWinDestroy(form);
    TFAction::processAllPending();
    // Still the two steps from the first round. The grid can be read here because the test holds
    // its own share of it.
    EXPECT_EQ(grid->steps.size(), 2u);
    // The document is a local of this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
}

TEST_F(FormWinTest, ScriptsSeeTheGridsOfTheOpenFormWindowsAsTables) {
    TFCompanyFileDoc doc;
    TFCompanyFileDoc::setCurrentDoc(&doc);
    InstallFormTableScripting();
    FrontWindowsGlue windowing({controller.window()});
    FormWinType* form = open();
    ASSERT_NE(form, nullptr);
    controller.window()->setProperty("windowTitle", QStringLiteral("Create Invoices"));
    ScriptCompanyDocument* scripted = ScriptCompanyDocument::current();
    ASSERT_NE(scripted, nullptr);
    // The form is open and in front, but a field, a label and a button are no tables, so the list
    // stays empty until a grid is added.
    EXPECT_TRUE(scripted->tables().empty());

    auto grid = addObjectTo<GridObj>(form, controller.window(), 20);
    EXPECT_EQ(FormWindowTables(), (std::vector<FormWinTable*>{grid.get()}));
    const std::vector<ScriptElement*> tables = scripted->tables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->name(), QStringLiteral("Create Invoices"));
    EXPECT_EQ(tables[0]->property(QStringLiteral("object id")), QVariant(20));
    EXPECT_EQ(tables[0]->property(QStringLiteral("window id")), QVariant(int(form->windowID)));
    // Compared by pointer: the lookup by name must find the very element that the list gave. The
    // line below checks that a second listing keeps the element's id.
    EXPECT_EQ(scripted->elementNamed(QStringLiteral("tables"), QStringLiteral("Create Invoices")), tables[0]);
    EXPECT_EQ(scripted->tables()[0]->uniqueID(), tables[0]->uniqueID());

    // A window that is not a form window has no tables.
    QObject other;
    // A foreign window in front must not hide the form behind it. Then the list holds that window
    // alone, and the tables are gone although the form is still open.
    windowing.windows.prepend(&other);
    EXPECT_EQ(scripted->tables().size(), 1u);
    windowing.windows = {&other};
    EXPECT_TRUE(FormWindowTables().empty());
    EXPECT_TRUE(scripted->tables().empty());

    FormWinDestroy(form);
    // Removes the source that InstallFormTableScripting put in, which would otherwise stay
    // installed for later tests.
    SetScriptElementSource(QStringLiteral("tables"), {});
    TFCompanyFileDoc::setCurrentDoc(nullptr);
}

} // namespace
