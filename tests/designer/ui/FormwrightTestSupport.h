/*
 * Runs the designer program inside the test process, joined over a local socket to a fixture that
 * plays the other end. Each frame the designer sends passes through answer(), which logs its
 * selector and, for a call, replies with what answerCall() works out from the fixture's fields. A
 * test fills those fields, drives the designer, then reads back the recorded saves, deletions and
 * calls. Both ends share one process, so waiting is done by pumping events with waitFor() instead
 * of blocking.
 */
#pragma once

// Formwright's start-up linked to a stand-in for the main program on a real socket: it answers the
// designer's calls from its fields and records them.

#include "../../support/ModalRun.h"

#include "designer/SKTDrawDocument.h"
#include "designer/ui/FormwrightStartUp.h"
#include "platform/LocalLink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace formwrighttest {

// The time limit is looked at between event passes, so a slow handler can overrun it. A condition
// that already holds returns at once without processing events.
inline bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that came true in the last pass still counts after the time
    // ran out. The predicate should therefore have no side effects.
    return done();
}

// Serialises a fresh document, so the text is in the format the designer itself writes.
inline QByteArray TemplateText(int formType) {
    designer::SKTDrawDocument doc(formType);
    return doc.documentDataForSaving();
}

// The type travels as a string but the record number as an int, so answerCall() converts the type
// before comparing it.
inline QVariantMap Entry(int recNum, const QString& name, int type) {
    return {{"TemplateRecordNumber", recNum},
            {"TemplateName", name},
            {"TemplateType", QString::number(type)},
            {"TemplateTypeName", designer::StringWithFormType(type)}};
}

// Clicks the button (by object name, else by text) of the modal window of that object name once it runs.
inline void clickWhenModal(const QString& window, const QString& button) {
    // Arm this before the action that opens the window, as the tests do. If no button matches,
    // nothing is clicked.
    testsupport::whenModalRuns<QWidget>(
        [window](QWidget* w) { return w->objectName() == window ? w : nullptr; },
        [button](QWidget& w) {
            for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
                if (b->objectName() == button || b->text() == button) {
                    b->click();
                    // The click may close the window and take its buttons with it, so the loop
                    // must not go on to the next one.
                    return;
                }
        });
}

class LinkedFormwright : public ::testing::Test {
protected:
    // The type field holds the form type after a save that answers with a record number, but the
    // record number after saveFormObjectsWithName:recNum:serialObjects:.
    struct Save {
        QString name;
        int type = 0;
        QByteArray text;
    };

    // The hooks are in place before the program exists, and the listener is listening with
    // peerReady connected before start(), so the first connection and its frames are not missed.
    void SetUp() override {
        designer::SKTDrawAppDelegate::tallyfoldIsRunningCheck() = [this] { return running; };
        designer::FormwrightProgram::exitProcess() = [this](int status) { exitStatus = status; };
        designer::FormwrightProgram::debugMenuShown() = true;
        // The built-in template of each type (record 100 + type) is a blank one.
        for (int type = designer::kInvoice; type <= designer::kStatement; ++type)
            texts[100 + type] = TemplateText(type);
        listener = std::make_unique<locallink::Listener>(dir.filePath("link"));
        ASSERT_TRUE(listener->listen("formwright-test", token));
        QObject::connect(listener.get(), &locallink::Listener::peerReady, [this](locallink::Peer* peer) {
            main = peer;
            QObject::connect(peer, &locallink::Peer::received,
                             [this](const locallink::Frame& f) { answer(f); });
        });
        program = std::make_unique<designer::FormwrightProgram>();
        program->start(listener->socketPath(), token);
        ASSERT_TRUE(waitFor([this] { return calls.contains("childAppDidLaunch"); }));
    }

    // The designer's end goes before the listener it is connected to. The running check captures
    // this fixture, so it is cleared before the fixture dies.
    void TearDown() override {
        program.reset();
        listener.reset();
        designer::SKTDrawAppDelegate::tallyfoldIsRunningCheck() = nullptr;
    }

    // The main program's side of a call.
    std::optional<QVariantList> callDesigner(const QByteArray& selector, const QVariantList& args,
                                             bool* late = nullptr) {
        return main->call(selector, args, mainCallLimitMs, late);
    }
    bool designerLinked() const { return program->delegate().localServer().connectionIsValid(); }

    // Virtual so that a derived fixture can change single answers. Saves leave forms alone: a
    // saved template is listed only if the test adds it there.
    virtual QVariantList answerCall(const QByteArray& selector, const QVariantList& a) {
        if (selector == "getFormsOfType:") {
            QVariantList list;
            for (const QVariantMap& e : forms)
                if (!a[0].isValid() || e.value("TemplateType").toString().toInt() == a[0].toInt())
                    list << e;
            return {list};
        }
        // An unknown record number gets an empty reply, not an empty text.
        if (selector == "retrieveFormObjects:") {
            const auto it = texts.find(a[0].toInt());
            return it == texts.end() ? QVariantList{} : QVariantList{QString::fromUtf8(it->second)};
        }
        if (selector == "recNumForReadOnlyTemplateWithFormType:findLegacyTemplate:")
            return {100 + a[0].toInt()};
        if (selector == "saveFormObjects:formType:serialObjects:") {
            saves.push_back({a[0].toString(), a[1].toInt(), a[2].toByteArray()});
            return {saveAnswer};
        }
        if (selector == "saveFormObjectsWithName:recNum:serialObjects:") {
            saves.push_back({a[0].toString(), a[1].toInt(), a[2].toByteArray()});
            return {};
        }
        if (selector == "shouldSaveTemplatesInPlace")
            return {inPlace};
        // One scan serves both questions: a match gives true or the record number, a miss gives
        // false or -1.
        if (selector == "formExistsWithName:templateType:" ||
            selector == "recNumOfFormWithName:templateType:") {
            for (const QVariantMap& e : forms)
                if (e.value("TemplateName") == a[0] &&
                    e.value("TemplateType").toString().toInt() == a[1].toInt())
                    return {selector.startsWith("formExists") ? QVariant(true)
                                                              : e.value("TemplateRecordNumber")};
            return {selector.startsWith("formExists") ? QVariant(false) : QVariant(-1)};
        }
        if (selector == "formUsedByRecords:")
            return {usedBy.value(a[0].toInt())};
        // Records the pair of deleted and replacement record numbers, then drops the entry so that
        // later listings lack it.
        if (selector == "deleteForm:formType:reassignToForm:") {
            deleted.push_back({a[0].toInt(), a[2].toInt()});
            forms.erase(
                std::remove_if(forms.begin(), forms.end(),
                               [&](const QVariantMap& e) { return e.value("TemplateRecordNumber") == a[0]; }),
                forms.end());
            return {};
        }
        // Counted before the lookup, so asking for a missing thumbnail shows up too.
        if (selector == "thumbnailForRecNum:") {
            ++thumbnailAsks[a[0].toInt()];
            return thumbnails.contains(a[0].toInt()) ? QVariantList{thumbnails.value(a[0].toInt())}
                                                     : QVariantList{};
        }
        return {};
    }

    // Logged before the kind is checked, so calls also holds frames that want no reply.
    void answer(const locallink::Frame& f) {
        calls << f.selector;
        if (f.kind != locallink::FrameKind::Call)
            return;
        const QVariantList args = locallink::DecodeValues(f.payload).value_or(QVariantList());
        main->reply(f.callId, answerCall(f.selector, args));
    }

    QTemporaryDir dir;
    QByteArray token = locallink::NewToken();
    std::unique_ptr<locallink::Listener> listener;
    locallink::Peer* main = nullptr;
    std::unique_ptr<designer::FormwrightProgram> program;
    QList<QByteArray> calls;
    std::map<int, QByteArray> texts;
    QList<QVariantMap> forms;
    QHash<int, int> usedBy;
    QHash<int, QByteArray> thumbnails;
    QHash<int, int> thumbnailAsks;
    std::vector<Save> saves;
    std::vector<std::pair<int, int>> deleted;
    // The record number handed back for a save; a test sets it to choose between replacing a
    // listed template and adding one.
    int saveAnswer = 1001;
    bool inPlace = false;
    // Read through the hook at each check, so changing it in mid-test takes effect at once.
    bool running = true;
    int exitStatus = -1;
    int mainCallLimitMs = 10000;
};

} // namespace formwrighttest
