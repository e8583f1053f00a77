/*
 * Lets a test run a live form manager among scripted surroundings and then read back what passed
 * between them. A test derives from FormFixture, calls add for each object, drives fm, and looks
 * at two logs: received in a TestObj holds what reached that object, sent in the fixture holds
 * what reached the procedure. Settings get to a new object through nextAnswers, which the
 * registered creators copy when the object is made. While handling a message an object may call
 * tellProc, and the reply can change what the object does next.
 */
#pragma once

// Stand-in form objects and a recording manager procedure for the form engine's tests. The objects answer
// from a small table of settings and record every object message they get; they take the focus through
// the registered window host, as real objects do.

#include "core/base/AlertService.h"
#include "forms/FieldInfo.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "forms/FormWindowHost.h"
#include "printing/engine/DrawingObjects.h"

#include <QObject>
#include <QSizeF>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The drawing layer and the field-type table, made once for the test run.
inline void InitFormEngineOnce() {
    // The static's initializer runs on the first call only, so any number of fixtures may call
    // this. CQ_Init runs before FormMgrInit.
    static const bool done = [] {
        CQ_Init();
        FormMgrInit();
        return true;
    }();
    (void)done;
}

// The defaults describe a cooperative object that can be selected, is valid and lets the focus
// leave, so a test sets only the answers it wants to differ.
struct TestAnswers {
    bool selectable = true;
    bool valid = true;
    bool exitOk = true;
    int16_t accel = 0;
    bool wantsAccel = true;
    bool pushButton = false;
    bool radio = false;
    bool container = false;
    bool controlCommon = false;
    bool fixedSize = true; // min = max = its size, else no maximum
    int16_t hilite = 0;
    FormWord clickAnswer = 1;
    bool refreshOk = true;
    bool invalAnswer = true;
};

class TestObj : public FormObj {
public:
    TestObj(const FormObjInit& init, TestAnswers answers) : FormObj(init), a(answers) {}

    // The message is logged before it is handled, so refused messages count too. The meaning of a
    // reply depends on the message: for select, set focus, validate and exit, 1 is a refusal and 0
    // is consent, while for selectable, refresh and inval, 1 means yes.
    FormWord objProc(int16_t message, FormWord d1, FormWord d2, FormWord d3) override {
        received.push_back(message);
        switch (message) {
        case kObjSelect:
        case kObjSetFocus:
            // The refusal comes before tellProc and makeFirstResponder, so an unselectable object
            // reports nothing and leaves the focus where it was.
            if (!a.selectable)
                return 1;
            // The manager hears of the focus before the view takes it.
            tellProc(25);
            TFFormWindowHost().makeFirstResponder(window(), viewer());
            return 0;
        case kObjIsSelectable:
            return a.selectable ? 1 : 0;
        case kObjValidate:
            // An invalid object counts a shown error only when d1 asks for one, and returns before
            // the copy count, so copies grows only for valid objects with d2 set.
            if (!a.valid) {
                if (d1)
                    ++errorsShown;
                return 1;
            }
            if (d2)
                ++copies;
            return 0;
        case kObjExit:
            // With d1 set, an invalid object refuses even if exitOk is true. With d1 zero, exitOk
            // alone decides.
            if (d1 && !a.valid)
                return 1;
            return a.exitOk ? 0 : 1;
        case kObjAccelerator:
            return a.accel != 0 && d1 == a.accel ? a.accel : 0;
        case kObjHilight:
            return a.hilite;
        case kObjSetHilight:
            a.hilite = static_cast<int16_t>(d1);
            return 0;
        case kObjClick:
            ++clicks;
            if (a.pushButton || a.radio) {
                // The click is already counted here. A nonzero reply to message 0 ends the
                // handling: message 5 is not sent and the caller gets 0 instead of clickAnswer.
                if (tellProc(0) != 0)
                    return 0;
                tellProc(5, 0, 0);
            }
            return a.clickAnswer;
        case kObjRefresh:
            ++refreshes;
            return a.refreshOk ? 1 : 0;
        case kObjWantsAccel:
            // The reply is inverted: 0 says the object wants the accelerator, 1 that it does not.
            return a.wantsAccel ? 0 : 1;
        case kObjInval:
            return a.invalAnswer ? 1 : 0;
        case kObjKey:
            // A button offers its keys to the form.
            if (a.pushButton) {
                // The procedure gets the address of a pointer to the record. Both are locals, so
                // the value may be followed only while tellProc runs, not later from the sent log.
                const FormKeyRecord record{static_cast<uint16_t>(d1), 0};
                const FormKeyRecord* handle = &record;
                return tellProc(2, objID(), reinterpret_cast<FormWord>(&handle));
            }
            return 0;
        default:
            (void)d3;
            return 0;
        }
    }
    bool isPushButton() const override { return a.pushButton; }
    bool isRadioButton() const override { return a.radio; }
    bool isControlCommon() const override { return a.controlCommon; }
    void minMaxInfo(QSizeF* minSize, QSizeF* maxSize) override {
        // A fixed-size object leaves the answer to the base class. Otherwise it gives a 10 by 10
        // minimum and a zero maximum, and either pointer may be null.
        if (a.fixedSize) {
            FormObj::minMaxInfo(minSize, maxSize);
            return;
        }
        if (minSize)
            *minSize = QSizeF(10, 10);
        if (maxSize)
            *maxSize = QSizeF(0, 0);
    }

    int count(int16_t message) const {
        return static_cast<int>(std::count(received.begin(), received.end(), message));
    }
    // This and changeView only store the number, so -1 in the fields means that no view has been
    // set yet.
    void setDefaultView(int16_t view) override { defaultView = view; }
    void changeView(int16_t view) override { currentView = view; }

    TestAnswers a;
    std::vector<int16_t> received;
    int errorsShown = 0;
    int copies = 0;
    int clicks = 0;
    int refreshes = 0;
    int16_t defaultView = -1;
    int16_t currentView = -1;
};

// One message the manager sent to its procedure.
struct SentMsg {
    int16_t message;
    int16_t id;
    FormWord d1, d2, d3;
};

// A form with a scripted host, a scripted alert presenter and a recording procedure. Objects are made
// through the factory with creators that make TestObjs, each with a plain QObject view in the window.
class FormFixture : public ::testing::Test {
protected:
    // The creators are replaced and the host gets its windows before the manager is created, so
    // both are in place for anything it does from then on.
    FormFixture() {
        InitFormEngineOnce();
        for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
            previousCreators_[kind] =
                SetFormObjCreator(kind, [this, kind](const FormObjInit& init, const FormObjParams&) {
                    // The settings are copied, so later changes to nextAnswers do not touch this
                    // object. Button and radio kinds get their flag switched on whatever the test
                    // passed.
                    TestAnswers answers = nextAnswers;
                    answers.pushButton = answers.pushButton || kind == kFOButton;
                    answers.radio = answers.radio || kind == kFORadioBtn;
                    auto object = std::make_shared<TestObj>(init, answers);
                    object->setIsContainer(answers.container);
                    object->setIsAcceleratable(true);
                    // The window is the view's parent and deletes it at the latest when the window
                    // itself goes.
                    object->setViewer(new QObject(&window));
                    return object;
                });
        host.key = &window;
        host.main = &window;
        fm = FormMgrCreate(nullptr, 700, &window, nullptr, {}, 0, false,
                           [this](FormMgr*, int16_t message, FormObj*, int16_t id, FormWord d1, FormWord d2,
                                  FormWord d3) -> FormWord {
                               // Every message is logged before its answer is looked up, and a
                               // message without a scripted answer gets 0.
                               sent.push_back({message, id, d1, d2, d3});
                               auto found = answers.find(message);
                               return found == answers.end() ? 0 : found->second(sent.back());
                           });
    }
    ~FormFixture() override {
        // The manager must go first. Its procedure uses sent and answers, which are declared after
        // fm and would otherwise be destroyed before it.
        fm.reset();
        // The creators capture this fixture, so they must not stay registered once it is gone.
        for (int16_t kind = 0; kind < kFormObjKindCount; ++kind)
            SetFormObjCreator(kind, std::move(previousCreators_[kind]));
    }

    // The settings go through nextAnswers because the creator is called by the form, not from
    // here. They stay there afterwards, so an object made by another route gets those of the last
    // add. The returned pointer does not own the object.
    TestObj* add(int16_t kind, int16_t id, uint32_t style = 0, QRectF rect = QRectF(0, 0, 10, 10),
                 uint32_t status = 0, TestAnswers answers = {}) {
        nextAnswers = answers;
        auto object = fm->state->addObject(kind, id, style, rect, std::nullopt, status, nullptr);
        return static_cast<TestObj*>(object.get());
    }
    TestObj* obj(int16_t id) const { return static_cast<TestObj*>(FormMgrGetObj(fm.get(), id)); }
    // A second call for the same message replaces the first. A reply that depends on the message's
    // data needs a function put into answers directly.
    void answer(int16_t message, FormWord value) {
        answers[message] = [value](const SentMsg&) { return value; };
    }
    // Writes the host's focus table directly, so no object hears of it and nothing is logged. The
    // id must belong to an object already added.
    void focus(int16_t id) { host.focus.insert(&window, obj(id)->viewer()); }
    // The message numbers sent, in order.
    std::vector<int16_t> messages() const {
        std::vector<int16_t> out;
        for (const SentMsg& m : sent)
            out.push_back(m.message);
        return out;
    }
    bool wasSent(int16_t message) const {
        for (const SentMsg& m : sent)
            if (m.message == message)
                return true;
        return false;
    }
    int sentCount(int16_t message) const {
        int n = 0;
        for (const SentMsg& m : sent)
            n += m.message == message;
        return n;
    }

    QObject window;
    ScriptedFormWindowHost host;
    // Declared after host so that it is destroyed first, while the host it points to still exists.
    // The alert pair below follows the same order.
    ScopedFormWindowHost scopedHost{&host};
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    std::unique_ptr<FormMgr> fm;
    std::vector<SentMsg> sent;
    std::map<int16_t, std::function<FormWord(const SentMsg&)>> answers;
    TestAnswers nextAnswers;

private:
    std::map<int16_t, FormObjCreator> previousCreators_;
};
