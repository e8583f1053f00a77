#pragma once

// Guide Me's window side. One manager per open company holds the on/off state and one panel controller
// per window that has a panel. While Guide Me is on, every window of the page table gets a narrow panel
// that slides out from behind its right edge with the window kind's help page and a Help button, follows
// the window as it moves and resizes, slides back when Guide Me goes off or the window loses its page,
// and closes at once with its window. A window hosted in the main window's company area gets a frameless
// child of the area, stacked just below the window; a top-level window (a dialog, a sheet) a frameless
// tool window over it.

#include "home/GuideMe.h"
#include "home/SceneLayers.h"
#include "home/ui/LayerHostView.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QTextBrowser;

namespace home::ui {

// Whether a page's link may open: web addresses only (http and https).
bool GuideMeLinkMayOpen(const QUrl& url);

// The window's row of the page table.
GuideMeWindow GuideMeWindowOf(QWidget* window);

// The panel: a header, the page and the Help button.
class GuideMePanel : public QWidget {
public:
    explicit GuideMePanel(QWidget* parent, Qt::WindowFlags flags);
    QTextBrowser* page() const { return m_page; }
    QPushButton* helpButton() const { return m_help; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTextBrowser* m_page;
    QPushButton* m_help;
    QWidget* m_header;
};

class GuideMeWindowController : public QObject {
public:
    // The panel's width.
    static constexpr int kWidth = 250;

    GuideMeWindowController(QWidget* parentWindow, const QString& content, int32_t helpID, QObject* owner);
    ~GuideMeWindowController() override;

    QWidget* parentWindow() const { return m_parent; }
    const QString& guideMeContent() const { return m_content; }
    GuideMePanel* panel() const { return m_panel; }
    bool isClosing() const { return m_closing; }

    // Places the panel tucked in, then after 0.2 s slides it out and loads the page.
    void showGuideMe();
    // The open position, animated or at once.
    void setWindowLocation(bool animate);
    // Loads another page (the window's page changed).
    void refreshContent(const QString& path, int32_t helpID);
    // After 0.2 s slides back; 0.2 s after that the panel goes.
    void closeGuideMe();
    // The parent closes: the panel goes now.
    void closeNow();
    void handleHelpButton();
    // Told when a top-level parent closes (is hidden).
    std::function<void()> parentClosed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reallyShow();
    void reallyClose();
    void removeFromParent();
    // The frame the parent shows in the panel's coordinates.
    QRect parentFrame() const;
    QWidget* watchedFrame() const;
    void slideTo(const QRect& rect, bool animate);

    QPointer<QWidget> m_parent;
    QPointer<GuideMePanel> m_panel;
    QString m_content;
    int32_t m_helpID;
    bool m_shown = false;
    bool m_closing = false;
};

class GuideMeMgr : public QObject {
public:
    GuideMeMgr();
    ~GuideMeMgr() override;

    // The manager of the open company; nullptr while none is open.
    static GuideMeMgr* current();

    bool guideMeState() const { return m_state; }
    // Observers of the state (the home page's switch and overlay) hear every change; the token ends it.
    int observeState(std::function<void(bool on)> observer);
    void stopObservingState(int token);
    // On: every window is offered, and each window that becomes key from then on. Off: every panel
    // slides back and the list is emptied.
    void setGuideMeState(bool on);
    void showGuideMeAfterDelay();

    void maybeAddGuideMe(QWidget* window);
    void removeGuideMeForWindow(QWidget* window);
    void handleParentWindowClose(QWidget* window);
    // The window a sheet belongs to (searched again while that is a sheet); the window itself otherwise.
    static QWidget* handleSheet(QWidget* window);
    GuideMeWindowController* getGuideMeWindowCntrl(QWidget* window) const;
    // The page's path and help ID for the window; none when it gets no panel.
    static std::optional<std::pair<QString, int32_t>> contentFor(QWidget* window);
    // Tests change what a window's page is; an empty function restores the table.
    using ContentLookup = std::function<std::optional<std::pair<QString, int32_t>>(QWidget*)>;
    static void setContentLookup(ContentLookup lookup);
    const std::vector<GuideMeWindowController*>& controllers() const { return m_controllers; }

private:
    void windowBecameKey();
    void startWatching();
    void stopWatching();

    bool m_state = false;
    std::vector<GuideMeWindowController*> m_controllers;
    std::vector<std::pair<int, std::function<void(bool)>>> m_observers;
    int m_nextToken = 1;
    std::vector<QMetaObject::Connection> m_watching;
};

// The home page's Guide Me switch: its picture follows the open company's state, and a click (not a
// double click) turns Guide Me the other way.
class GuideMeSwitchView : public LayerHostView {
public:
    explicit GuideMeSwitchView(QWidget* parent = nullptr);
    ~GuideMeSwitchView() override;
    GuideMeRootLayer* switchLayer() const { return m_switch; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    GuideMeRootLayer* m_switch = nullptr;
    QPointer<GuideMeMgr> m_manager;
    int m_token = 0;
    QElapsedTimer m_lastPress;
};

// Makes a manager for each company as it opens (dropped when it closes), and gives the menus the
// "handleGuideMe:" action and the check mark of its state.
void InstallGuideMe();

} // namespace home::ui
