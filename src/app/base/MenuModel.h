#pragma once

// The program's menus as data: one model that the interface builds into each top window's menu bar.
// A numbered entry carries its command id as tag and the action "handleMenuCommand:"; a named entry
// carries the action the router sends. Validation sees every entry through TFMenuItem.

#include "core/base/Undo.h"
#include "users/PermissionItem.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <vector>

inline constexpr char kHandleMenuCommandAction[] = "handleMenuCommand:";

struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    int32_t tag = 0;
    QString title;
    QString action; // empty: the item does nothing (and is shown disabled)
    QString shortcut;
    QString objectName; // names a menu of the menu bar
    QString toolTip;
    QVariant representedObject;
    // Role type -> true for the roles that may use the item; none: every role.
    QVariantMap permissions;
    std::vector<MenuEntry> items; // of a submenu

    static MenuEntry command(int32_t tag, const QString& title, const QString& shortcut = QString());
    static MenuEntry named(const QString& action, const QString& title, int32_t tag = 0);
    static MenuEntry separator();
    static MenuEntry submenu(const QString& title, std::vector<MenuEntry> items, const QString& action = {},
                             int32_t tag = 0);
};
using MenuModel = std::vector<MenuEntry>;

// The company menus of the main window, in menu-bar order (each a submenu with an object name). The
// File and Help entries are added to the menus of those names when the window has them.
MenuModel MainMenuModel();

// A menu or toolbar item as validation sees it.
class TFMenuItem : public TFValidatedItem, public PermissionItem {
public:
    virtual QString action() const = 0;
    // Only plain menu items get the appearance pass (hiding, retitling, check marks).
    virtual bool isMenuItem() const { return false; }
    virtual void setHidden(bool) {}
    virtual void setChecked(bool) {}
    // Replaces the item's submenu (the report submenus are rebuilt each time they are validated).
    virtual void setSubmenu(const MenuModel&) {}
    virtual QVariant representedObject() const { return QVariant(); }
    // The item with this tag in the same menu; nullptr when none.
    virtual TFMenuItem* siblingWithTag(int32_t) { return nullptr; }
    virtual void setEnabledNow(bool) {}
    // The item's current title; empty for items without one.
    virtual QString title() const { return QString(); }

    QVariantMap tfPermissions() const override { return QVariantMap(); }
    QVariantMap tfMultiUser() const override { return QVariantMap(); }
    QString toolTip() const override { return QString(); }
    void setToolTip(const QString&) override {}
};

// An item that is nothing but a tag and an action (stored commands validate one of these).
class PlainMenuItem : public TFMenuItem {
public:
    PlainMenuItem(int32_t tag, QString action) : m_tag(tag), m_action(std::move(action)) {}
    int tag() const override { return m_tag; }
    QString action() const override { return m_action; }

private:
    int32_t m_tag;
    QString m_action;
};
