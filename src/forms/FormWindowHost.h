#pragma once

// What the form engine asks of the window its form is shown in. The window side registers the Qt service
// at start-up (src/forms/ui); headless tests register a ScriptedFormWindowHost. Without one, the null host
// answers nothing: no focus, no key window, nothing visible, window messages unanswered.

#include "core/base/AlertService.h"
#include "forms/FormTypes.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>

class FormMgr;

class FormWindowHost {
public:
    virtual ~FormWindowHost() = default;

    // ---- Focus
    // The first-responder chain of the window: the focused view, then its ancestors up to the window.
    // Empty when nothing in the window has the focus.
    virtual QList<QObject*> responderChain(TFWindowRef window) const;
    virtual bool makeFirstResponder(TFWindowRef window, QObject* view);
    // The view the focus goes to after (before) this one in the window's key-view loop: the explicit link
    // the form builder set, or the window's own focus chain when it recalculates its loop automatically,
    // only visible, enabled views that take the focus; nullptr when neither applies.
    virtual QObject* nextValidKeyView(QObject* view) const;
    virtual QObject* previousValidKeyView(QObject* view) const;
    virtual QObject* initialFirstResponder(TFWindowRef window) const;
    virtual void setInitialFirstResponder(TFWindowRef window, QObject* view);
    virtual QObject* contentView(TFWindowRef window) const;
    virtual bool autorecalculatesKeyViewLoop(TFWindowRef window) const;
    virtual void recalculateKeyViewLoop(TFWindowRef window);
    // True when the view is hidden or lies inside a hidden view.
    virtual bool isViewHidden(QObject* view) const;
    // True when the view is a control other than a text field (a pop-up, a check box, a button) that a
    // keyboard user reaches with Tab on this platform, though the form never selects it.
    virtual bool controlTakesTabFocus(QObject* view) const;

    // ---- Windows
    virtual bool isKeyWindow(TFWindowRef window) const;
    virtual bool isMainWindow(TFWindowRef window) const;
    virtual TFWindowRef keyWindow() const;
    virtual bool isVisible(TFWindowRef window) const;
    // De-miniaturises a visible window and brings it to the front.
    virtual void chooseWindow(TFWindowRef window);
    // Makes a window that is not visible key and brings it to the front.
    virtual void showReferencedWindow(TFWindowRef window);
    // Shows a non-modal form's window.
    virtual void showWindow(TFWindowRef window);
    virtual bool hasAttachedSheet(TFWindowRef window) const;
    virtual bool isSheet(TFWindowRef window) const;
    // Whether a window controller hosts the window and shows it itself.
    virtual bool controllerClaimsWindow(TFWindowRef window) const;
    // Runs the window modally, as a sheet on the parent when one is given, and returns when endModal ends
    // the run. A sheet is closed and ordered out before this returns.
    virtual void runModal(TFWindowRef window, TFWindowRef sheetParent);
    virtual void endModal(TFWindowRef window);
    // The size of the window's form view, and growing the frame by (dw, dh) with its top-left corner kept.
    virtual QSizeF baseViewSize(TFWindowRef window) const;
    virtual void growFrame(TFWindowRef window, double dw, double dh);
    // A window message delivered at once; 0 when the window does not handle it.
    virtual FormWord sendWindowMessage(TFWindowRef window, int16_t message, FormWord word, FormWord param);
    virtual void showHelp(TFWindowRef window, int16_t helpID);
    // Switches the program notices of the form's window off and on again around a save.
    virtual void setFormNotices(FormMgr& form, bool on);
    // Closes the calculator tape under an amount field, when one is open.
    virtual void closeRuncalcWindow();
    // The form's minimum or maximum size changed: the window takes its new size limits.
    virtual void formSizeLimitsChanged(TFWindowRef window);

    // ---- Mouse
    // The mouse position in the window's form-view coordinates.
    virtual QPointF mousePosition(TFWindowRef window) const;
    // A form-view point in top-left global screen coordinates.
    virtual QPointF formViewToGlobal(TFWindowRef window, const QPointF& point) const;
    // Sets the cursor shown over the window's form view.
    virtual void setCursorShape(TFWindowRef window, const QCursor& cursor);
};

// The registered host (the null host when none is registered).
FormWindowHost& TFFormWindowHost();
// Registers a host (not owned) and answers the previous one; nullptr restores the null host.
FormWindowHost* SetFormWindowHost(FormWindowHost* host);

class ScopedFormWindowHost {
public:
    explicit ScopedFormWindowHost(FormWindowHost* host) : previous_(SetFormWindowHost(host)) {}
    ~ScopedFormWindowHost() { SetFormWindowHost(previous_); }
    ScopedFormWindowHost(const ScopedFormWindowHost&) = delete;
    ScopedFormWindowHost& operator=(const ScopedFormWindowHost&) = delete;

private:
    FormWindowHost* previous_;
};

// Window messages the engine sends.
inline constexpr int16_t kWinMsgSetCursor = 14; // long parameter: pointer to the form-view point
inline constexpr int16_t kWinMsgCursorRgn = 15; // long parameter: pointer to a CursorRgnRecord
inline constexpr int16_t kWinMsgFormWillRun = 22;

// The record of window message 15: the mouse position in form-view coordinates and the rectangle to fill
// with the screen area (top-left global coordinates) in which the cursor for that point stays right.
struct CursorRgnRecord {
    float x = 0;
    float y = 0;
    QRectF* rect = nullptr;
};

// A headless host for tests: windows are plain QObjects, the focus is one object per window, and the chain
// is that object and its QObject parents up to the window. Everything asked is recorded.
class ScriptedFormWindowHost : public FormWindowHost {
public:
    QList<QObject*> responderChain(TFWindowRef window) const override;
    bool makeFirstResponder(TFWindowRef window, QObject* view) override;
    QObject* nextValidKeyView(QObject* view) const override { return nextKeyView.value(view); }
    QObject* previousValidKeyView(QObject* view) const override { return previousKeyView.value(view); }
    QObject* initialFirstResponder(TFWindowRef window) const override {
        return initialResponder.value(window);
    }
    void setInitialFirstResponder(TFWindowRef window, QObject* view) override {
        initialResponder.insert(window, view);
    }
    bool autorecalculatesKeyViewLoop(TFWindowRef) const override { return autorecalculates; }
    void recalculateKeyViewLoop(TFWindowRef) override { ++keyViewLoopRecalculations; }
    bool isViewHidden(QObject* view) const override { return hiddenViews.contains(view); }
    bool controlTakesTabFocus(QObject* view) const override { return tabControls.contains(view); }

    bool isKeyWindow(TFWindowRef window) const override { return window && window == key; }
    bool isMainWindow(TFWindowRef window) const override { return window && window == main; }
    TFWindowRef keyWindow() const override { return key; }
    bool isVisible(TFWindowRef window) const override { return visible.contains(window); }
    void chooseWindow(TFWindowRef window) override { chosen.append(window); }
    void showReferencedWindow(TFWindowRef window) override;
    void showWindow(TFWindowRef window) override;
    bool hasAttachedSheet(TFWindowRef window) const override { return withSheet.contains(window); }
    bool isSheet(TFWindowRef window) const override { return sheets.contains(window); }
    bool controllerClaimsWindow(TFWindowRef window) const override { return claimed.contains(window); }
    // Records the run, calls `duringModal` (which ends the run, as the user would), and returns.
    void runModal(TFWindowRef window, TFWindowRef sheetParent) override;
    void endModal(TFWindowRef window) override { endedModal.append(window); }
    QSizeF baseViewSize(TFWindowRef window) const override { return baseSizes.value(window); }
    void growFrame(TFWindowRef window, double dw, double dh) override;
    FormWord sendWindowMessage(TFWindowRef window, int16_t message, FormWord word, FormWord param) override;
    void showHelp(TFWindowRef window, int16_t helpID) override { helpShown.append(helpID); }
    void setFormNotices(FormMgr&, bool on) override { notices.append(on); }
    void closeRuncalcWindow() override { ++runcalcCloses; }
    void formSizeLimitsChanged(TFWindowRef window) override { limitChanges.append(window); }
    QPointF mousePosition(TFWindowRef) const override { return mouse; }
    QPointF formViewToGlobal(TFWindowRef, const QPointF& point) const override {
        return point + globalOffset;
    }
    void setCursorShape(TFWindowRef window, const QCursor& cursor) override;

    QHash<TFWindowRef, QPointer<QObject>> focus;
    QHash<QObject*, QObject*> nextKeyView;
    QHash<QObject*, QObject*> previousKeyView;
    QHash<TFWindowRef, QObject*> initialResponder;
    QList<QObject*> hiddenViews;
    QList<QObject*> refusesFocus;
    QList<QObject*>
        tabControls; // views of controls that Tab stops at though their objects are not selectable
    bool autorecalculates = false;
    int keyViewLoopRecalculations = 0;
    TFWindowRef key = nullptr;
    TFWindowRef main = nullptr;
    QList<TFWindowRef> visible;
    QList<TFWindowRef> withSheet;
    QList<TFWindowRef> sheets;
    QList<TFWindowRef> claimed;
    QList<TFWindowRef> chosen;
    QList<TFWindowRef> shown;
    struct ModalRun {
        TFWindowRef window;
        TFWindowRef sheetParent;
    };
    QList<ModalRun> modalRuns;
    std::function<void()> duringModal;
    QList<TFWindowRef> endedModal;
    QHash<TFWindowRef, QSizeF> baseSizes;
    QList<QSizeF> frameGrowths;
    struct WindowMessage {
        TFWindowRef window;
        int16_t message;
        FormWord word;
        FormWord param;
    };
    QList<WindowMessage> windowMessages;
    // Answers window messages; none answers 0.
    std::function<FormWord(TFWindowRef, int16_t, FormWord, FormWord)> windowProc;
    QList<int16_t> helpShown;
    QList<bool> notices;
    int runcalcCloses = 0;
    QList<TFWindowRef> limitChanges;
    QPointF mouse;
    QPointF globalOffset;
    QList<Qt::CursorShape> cursorShapes; // what setCursorShape set (Qt::BitmapCursor for pictures)
};
