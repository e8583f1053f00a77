#pragma once

// The base of the program's window controllers: it owns one top-level window, sits in the company
// document's controller list while its window is open, reports will-close, keeps the window's frame in the
// user defaults under its autosave name, and sends the close button of a glue window to the window's
// procedure. Windows are built in code; a nib name names the window and, through the style table, its
// kind (modal dialog or document window, resizable, zoomable).
//
// For a glue window it also turns what the toolkit reports into window messages: the size limits
// (message 12, set on the window whenever they may have changed, since Qt asks no one before a resize),
// the colour panel (26 at once, 27 once a run of changes has settled), the font panel, the titles menu
// items take while a menu is open, and the recovery from store and multi-user errors.

#include "app/document/WinGlue.h"
#include "core/base/Exceptions.h"
#include "core/ui/ViewExtensions.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QVariantMap>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QColorDialog;
class QFontDialog;
class QMenu;
class WindowZoomer;

// The window kinds of the nib names: form windows, modal dialogs and plain document windows.
struct WindowStyle {
    bool modal = false;
    bool resizable = true;
    bool zoomable = true;
};
// The style of a nib name; unknown names are resizable, zoomable document windows.
WindowStyle WindowStyleForNib(const QString& nibName);
// Sets the window flags of the style on a top-level window.
void ApplyWindowStyle(QWidget* window, const WindowStyle& style);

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

    // True when the window answers message 25 with a command that reopens it (a toolbar button can). The
    // window keeps the command it answers.
    bool canBeMemorized() const;
    // What a toolbar button keeps to reopen the window: "dataByteOrder" 1, "firstDataPointer" (the command
    // flattened), "dataVersion" and "commandId"; empty when the window cannot be memorized.
    QVariantMap reopenWindowDictionary() const;
    static QString reopenWindowSelector() { return QStringLiteral("runBatchCommand:"); }

    // ---- Size limits
    // The content sizes the window may take: 50 x 50 to 32000 x 32000 as the window procedure adjusts them
    // (message 12), each plus the room the views around the form view take.
    std::pair<QSize, QSize> sizeLimits() const;
    // The proposed content size clamped to the limits.
    QSize limitedSize(const QSize& proposed) const;
    // Sets the limits on the window. A form view inside a scroll area (a form taller or wider than the
    // window area shows) keeps the form's smallest size, and the window's smallest size is bounded by
    // the area.
    void applySizeLimits();

    // ---- Colour and font panels
    using ColorHandler = std::function<void(const QColor& color)>;
    using FontHandler = std::function<void(const QFont& font)>;
    void setColorChangeHandler(ColorHandler handler) { colorHandler_ = std::move(handler); }
    void setFontChangeHandler(FontHandler handler) { fontHandler_ = std::move(handler); }
    // A colour picked in the panel: message 26 now, 27 with the latest colour once the changes stop.
    void tfChangeColor(const QColor& color);
    // Message 27 with the colour.
    void updateColor(const QColor& color);
    // A font picked in the panel, handed to the handler.
    void changeFont(const QFont& font);
    // Shows the shared non-modal panels; they report to this controller until another takes them.
    QColorDialog* showColorPanel();
    QFontDialog* showFontPanel();
    const QColor& currentColor() const { return currentColor_; }
    const std::optional<QFont>& currentFont() const { return currentFont_; }
    bool colorUpdatePending() const { return colorPending_; }

    // ---- Menu titles
    // Menus whose items this window retitles while they are open.
    void trackMenu(QMenu* menu);
    // Tracks every menu of the main window's menu bar (each once) and calls retitle whenever one opens.
    void trackMainMenuBar(const std::function<void()>& retitle);
    const QList<QPointer<QMenu>>& trackedMenus() const { return trackedMenus_; }
    void mainMenuOpen();
    void mainMenuClose();
    // Only while a tracked menu is open: the item's title is remembered and replaced.
    void updateMenuItem(QAction* item, const QString& title);

    // ---- Error recovery
    // Store merge conflicts and multi-user errors are offered with one "OK" whose confirmation recovers
    // the window; true when the error was handled so. Other errors are left to the caller.
    bool presentError(const TFError& error);
    static bool isRecoverableError(const TFError& error);
    // Resets the connection named in the error (unless the record is gone) and, at once in a modal run,
    // else on the next turn, dismisses or restarts the window's content.
    bool attemptRecoveryFromError(const TFError& error, int optionIndex);
    // The form window's identifier; 0 without a form window.
    virtual int16_t formWinID() const { return 0; }

Q_SIGNALS:
    void windowWillClose();

protected:
    // Asked when the user closes a window that is not a glue window; false keeps it open.
    virtual bool windowShouldClose() { return true; }
    // What recovering from the error does to the window's content (forms close or restart).
    virtual void dismissOrRestartFromError(const TFError&) {}
    // Resets the store connection named in the error.
    virtual void resetConnectionForError(const TFError&) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Destroys the window now, for a subclass whose window's views use what the subclass owns; the
    // controller does nothing more with a window after it.
    void releaseWindow();

private:
    // The form's own smallest and largest sizes, and the room the views around the form take.
    struct FormLimits {
        QSize least, most, room;
    };
    FormLimits formLimits() const;
    void attachWindow();
    // Will-close, frame, the document: what every close does once.
    void finishClose();
    void saveFrame() const;
    void targetColorPanel();

    std::unique_ptr<QWidget> window_;
    QString nibName_;
    QString frameAutosaveName_;
    QPointer<QWidget> formsBase_;
    bool closing_ = false;
    // Made on the first show of a form window that can be zoomed.
    WindowZoomer* zoomer_ = nullptr;
    bool closed_ = false;
    bool releasedWhenClosed_ = false;
    bool skipFirstShow_ = false;
    bool delegateCleared_ = false;

    ColorHandler colorHandler_;
    FontHandler fontHandler_;
    QColor currentColor_;
    QColor previousColor_;
    std::optional<QFont> currentFont_;
    uint64_t colorGeneration_ = 0;
    bool colorPending_ = false;
    bool menuTracking_ = false;
    QList<QPointer<QMenu>> trackedMenus_;
    QList<QPointer<QAction>> menuItems_;
    QStringList menuTitles_;
};

// A window that is not a form window but belongs to the company document: it joins the current
// document when it is made and never closes the company when it closes.
class TFRegisteredWindowController : public TFWindowController {
    Q_OBJECT
public:
    explicit TFRegisteredWindowController(const QString& nibName = QString());
    explicit TFRegisteredWindowController(std::unique_ptr<QWidget> window,
                                          const QString& nibName = QString());
    bool shouldCloseDocument() const { return false; }
    bool unregistersOnClose() const { return unregisterOnClose_; }

private:
    void joinDocument();
    bool unregisterOnClose_ = false;
};
