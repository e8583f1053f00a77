#pragma once

// The menu model built into a top window's menu bar as QMenu/QAction. Each action keeps its command id
// and action name; a menu validates its items each time it is about to show, and a chosen item goes
// through the command router (numbered items end in the company document's dispatch).

#include "app/base/MenuModel.h"

#include <QAction>
#include <QPointer>

class QMainWindow;
class QMenu;
class QMenuBar;

// A QAction as validation sees it.
class QtMenuItem : public TFMenuItem {
public:
    explicit QtMenuItem(QAction* action) : m_action(action) {}

    int tag() const override;
    QString action() const override;
    bool isMenuItem() const override { return true; }
    bool canTakeTitle() const override { return m_action != nullptr; }
    void setTitle(const QString& title) override;
    QString title() const override;
    void setHidden(bool hidden) override;
    void setChecked(bool checked) override;
    void setSubmenu(const MenuModel& items) override;
    QVariant representedObject() const override;
    TFMenuItem* siblingWithTag(int32_t tag) override;
    void setEnabledNow(bool enabled) override;
    QVariantMap tfPermissions() const override;
    QString toolTip() const override;
    void setToolTip(const QString& toolTip) override;
    // The action itself, for a window that builds the item's submenu.
    QAction* qAction() const { return m_action; }

private:
    QPointer<QAction> m_action;
    std::unique_ptr<QtMenuItem> m_sibling;
};

// The item with the tag anywhere below the menu: its items are scanned from the last to the first, a
// submenu depth first before the scan goes on. The index of the item in its own menu, and the item that
// holds the submenu it was found in with that item's index, go to the out-values; nullptr when none.
QAction* GetItemWithTag(QMenu* menu, int32_t tag, int* index = nullptr, QAction** parentItem = nullptr,
                        int* parentIndex = nullptr);

// Adds the entries to the menu.
void BuildMenu(QMenu* menu, const MenuModel& items);
// Validates every item of the menu as it is about to show (enabled, hidden, retitled, checked).
void ValidateMenu(QMenu* menu);
// Runs the item's action through the router.
bool TriggerMenuAction(QAction* action);

// Builds the main menus into the window's menu bar (adding to the File and Help menus it has), and
// registers the platform answers of the dispatch: the modal check, the main menu's items, the key
// window as an action target, and the handlers of the commands the shell itself can carry out.
void InstallMainMenus(QMainWindow& window);
