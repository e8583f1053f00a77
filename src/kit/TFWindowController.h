#pragma once

// The base of the program's window controllers: it owns one top-level window, sits in the company
// document's controller list while its window is open, reports will-close, keeps the window's frame in the
// user defaults under its autosave name, and sends the close button of a glue window to the window's
// procedure. Windows are built in code; a nib name only names the window.

#include "app/WinGlue.h"
#include "core/ui/ViewExtensions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class TFWindowController : public QObject, public WindowControllerInfo, public FormsBaseOwner {
    Q_OBJECT
public:
    // An empty window named after the nib; subclasses fill it.
    explicit TFWindowController(const QString& nibName = QString());
    // The window the caller built.
    explicit TFWindowController(std::unique_ptr<QWidget> window, const QString& nibName = QString());
    ~TFWindowController() override;

    // Makes "TFWindowController" a controller class the glue can make.
    static void registerClass();
    // The controller of a window; nullptr when it has none.
    static TFWindowController* controllerOf(const QObject* window);

    QWidget* widget() const { return window_.get(); }
    const QString& windowNibName() const { return nibName_; }
    // Shows the window, in front, as the key window.
    void showWindow();
    bool isClosed() const { return closed_; }

    // ---- WindowControllerInfo
    TFWindowRef window() const override { return window_.get(); }
    void close() override;
    bool performClose() override;
    void setReleasedWhenClosed(bool on) override { releasedWhenClosed_ = on; }
    // The window's accessibility description: the localised "WinID:%d" with the number.
    void setAccessibilityDescription(int16_t windowNum) override;
    bool skipFirstShowBecauseMinimized() const override { return skipFirstShow_; }
    void setSkipFirstShowBecauseMinimized(bool on) override { skipFirstShow_ = on; }
    // Qt keeps the focus chain in the order of the widgets by itself.
    void setAutorecalculatesKeyViewLoop(bool) override {}
    QString frameAutosaveName() const override { return frameAutosaveName_; }

    // From now on the window's frame is kept under the name as it moves and resizes, and when it closes.
    void setFrameAutosaveName(const QString& name);
    // The controller no longer acts for its window's events.
    void clearWindowDelegate();

    // ---- FormsBaseOwner
    QWidget* formsBase() const override { return formsBase_; }
    void setFormsBase(QWidget* view) { formsBase_ = view; }

Q_SIGNALS:
    void windowWillClose();

protected:
    // Asked when the user closes a window that is not a glue window; false keeps it open.
    virtual bool windowShouldClose() { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachWindow();
    // Will-close, frame, the document: what every close does once.
    void finishClose();
    void saveFrame() const;

    std::unique_ptr<QWidget> window_;
    QString nibName_;
    QString frameAutosaveName_;
    QPointer<QWidget> formsBase_;
    bool closing_ = false;
    bool closed_ = false;
    bool releasedWhenClosed_ = false;
    bool skipFirstShow_ = false;
    bool delegateCleared_ = false;
};
