#pragma once

// Formwright's own start-up, run by its main and by the tests alike: the crash handler, its user
// defaults, alerts and sounds, the link with the main program, and the menu bar every window of the
// program carries. It opens no company file and starts none of Tallyfold's services.

#include "app/base/MenuModel.h"
#include "designer/SKTDrawAppDelegate.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QLayout;
class QMenu;
class QMenuBar;
class QWidget;

namespace designer {

class DebugMenuController;

class FormwrightProgram {
public:
    FormwrightProgram();
    ~FormwrightProgram();
    FormwrightProgram(const FormwrightProgram&) = delete;
    FormwrightProgram& operator=(const FormwrightProgram&) = delete;

    // The running program; nullptr before one starts.
    static FormwrightProgram* current();
    // Links to the main program when a socket is given, then finishes launching.
    void start(const QString& linkPath, const QByteArray& token);
    SKTDrawAppDelegate& delegate() { return *m_delegate; }
    DebugMenuController& debugMenu() { return *m_debugMenu; }

    // ---- Menus
    // The one menu table of every window.
    MenuModel menuTable() const;
    // Runs the command of a menu action by name; false when it is disabled or has no handler.
    bool perform(const QString& action);
    // Whether the action is enabled now, and its check mark.
    SKTDrawAppDelegate::MenuState validate(const QString& action, int tag);
    // Handlers of the canvas and window commands come with those windows.
    void registerHandler(const QString& action, std::function<void()> handler);
    bool handles(const QString& action) const { return m_handlers.contains(action); }
    // A handler's own enabling, check mark and title (the canvas's commands answer for themselves).
    void registerValidator(const QString& action,
                           std::function<SKTDrawAppDelegate::MenuState(int tag)> validator);
    QMenuBar* makeMenuBar(QWidget* window);
    // A menu of the table's items, validated each time it opens, as the menu bar's are.
    QMenu* makeMenu(const MenuModel& items, QWidget* parent);
    // The template window's menus for a secondary click on the empty canvas and on a graphic.
    static MenuModel contextualMenuTable(bool forGraphic);
    // The developer menu: off unless the build asks for it; tests turn it on.
    static bool& debugMenuShown();
    // How the process ends at the main program's doQuit (tests stand in).
    static std::function<void(int)>& exitProcess();

private:
    void installUI();
    void installHandlers();
    SKTDrawDocument* frontDocument() const;
    void saveFront(bool saveAs);
    void exportBuiltIns();

    std::unique_ptr<SKTDrawAppDelegate> m_delegate;
    std::unique_ptr<DebugMenuController> m_debugMenu;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, std::function<SKTDrawAppDelegate::MenuState(int)>> m_validators;
};

// Gives a window the program's menu bar, at the top of its layout.
void AttachFormwrightMenuBar(QWidget* window, QLayout* layout);

} // namespace designer
