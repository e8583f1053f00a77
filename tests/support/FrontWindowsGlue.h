/*
 * Answers window queries from two public containers that a test can fill or change at any time,
 * while the calls that would move, order or retitle a window do nothing. Code under test therefore
 * can't alter the order it reads back.
 */
#pragma once

// Window glue with a fixed list of windows, front to back: the first is the key window and each may have
// a controller. Installed for the life of the object.

#include "app/document/WinGlue.h"

#include <QHash>
#include <QList>

class FrontWindowsGlue : public GlueWindowing {
public:
    explicit FrontWindowsGlue(QList<TFWindowRef> windows) : windows(std::move(windows)) {
        SetGlueWindowing(this);
    }
    // Clears the glue to null instead of restoring an earlier one, so lifetimes of two instances
    // should not overlap.
    ~FrontWindowsGlue() override { SetGlueWindowing(nullptr); }
    // A copy's destructor would uninstall the glue while the original still lives.
    FrontWindowsGlue(const FrontWindowsGlue&) = delete;
    FrontWindowsGlue& operator=(const FrontWindowsGlue&) = delete;

    QList<TFWindowRef> windowsFrontToBack() const override { return windows; }
    bool isVisible(TFWindowRef) const override { return true; }
    bool isMiniaturized(TFWindowRef) const override { return false; }
    // The empty check guards front(); with no windows, none is key.
    bool isKeyWindow(TFWindowRef w) const override { return !windows.isEmpty() && w == windows.front(); }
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
    // A window without an entry yields nullptr.
    WindowControllerInfo* controllerOf(TFWindowRef w) const override { return controllers.value(w); }

    QList<TFWindowRef> windows;
    QHash<TFWindowRef, WindowControllerInfo*> controllers;
};
