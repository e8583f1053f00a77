#pragma once

// The window side of the form engine on Qt Widgets: the focus chain of a window as its responder chain,
// key and main windows, modal runs and sheets, the form view's size and cursor. What belongs to the window
// glue (window messages, help, the notices of a form window, the calculator tape, window controllers) goes
// through the hooks, which answer nothing until the glue fills them.

#include "forms/FormWindowHost.h"

#include <QHash>

#include <functional>

class QEventLoop;
class QWidget;

class QtFormWindowHost : public FormWindowHost {
public:
    struct Glue {
        std::function<FormWord(TFWindowRef, int16_t, FormWord, FormWord)> sendWindowMessage;
        std::function<void(TFWindowRef, int16_t)> showHelp;
        std::function<void(FormMgr&, bool)> setFormNotices;
        std::function<void()> closeRuncalcWindow;
        std::function<bool(TFWindowRef)> controllerClaimsWindow;
    };
    Glue glue;

    // The explicit key-view links the form builder sets, and a window's automatic key-view loop.
    static void setNextKeyView(QWidget* view, QWidget* next);
    static void setAutorecalculatesKeyViewLoop(QWidget* window, bool on);

    QList<QObject*> responderChain(TFWindowRef window) const override;
    bool makeFirstResponder(TFWindowRef window, QObject* view) override;
    QObject* nextValidKeyView(QObject* view) const override;
    QObject* previousValidKeyView(QObject* view) const override;
    QObject* initialFirstResponder(TFWindowRef window) const override;
    void setInitialFirstResponder(TFWindowRef window, QObject* view) override;
    QObject* contentView(TFWindowRef window) const override;
    bool autorecalculatesKeyViewLoop(TFWindowRef window) const override;
    void recalculateKeyViewLoop(TFWindowRef) override {}
    bool isViewHidden(QObject* view) const override;
    bool controlTakesTabFocus(QObject* view) const override;

    bool isKeyWindow(TFWindowRef window) const override;
    bool isMainWindow(TFWindowRef window) const override;
    TFWindowRef keyWindow() const override;
    bool isVisible(TFWindowRef window) const override;
    void chooseWindow(TFWindowRef window) override;
    void showReferencedWindow(TFWindowRef window) override;
    void showWindow(TFWindowRef window) override;
    bool hasAttachedSheet(TFWindowRef window) const override;
    bool isSheet(TFWindowRef window) const override;
    bool controllerClaimsWindow(TFWindowRef window) const override;
    void runModal(TFWindowRef window, TFWindowRef sheetParent) override;
    void endModal(TFWindowRef window) override;
    QSizeF baseViewSize(TFWindowRef window) const override;
    void growFrame(TFWindowRef window, double dw, double dh) override;
    FormWord sendWindowMessage(TFWindowRef window, int16_t message, FormWord word, FormWord param) override;
    void showHelp(TFWindowRef window, int16_t helpID) override;
    void setFormNotices(FormMgr& form, bool on) override;
    void closeRuncalcWindow() override;
    void formSizeLimitsChanged(TFWindowRef window) override;
    QPointF mousePosition(TFWindowRef window) const override;
    QPointF formViewToGlobal(TFWindowRef window, const QPointF& point) const override;
    void setCursorShape(TFWindowRef window, const QCursor& cursor) override;

private:
    // Makes the dialog stay over the window that opened it and, unplaced, open centred over it.
    static void keepOverOpener(QWidget* dialog, QWidget* opener);
    QHash<QObject*, QEventLoop*> modalLoops_;
};

// The host the program registers at start-up.
QtFormWindowHost& SharedQtFormWindowHost();
// Registers the host for the program's life.
void InstallFormsUI();
