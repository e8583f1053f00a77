#include "app/ui/MainMenus.h"

#include "app/document/AppObject.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/WinGlue.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr char kTagProperty[] = "tfTag";
constexpr char kActionProperty[] = "tfAction";
constexpr char kRepresentedProperty[] = "tfRepresented";
constexpr char kPermissionsProperty[] = "tfPermissions";

QMenu* menuOf(QAction* action) {
    for (QObject* object : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(object))
            return menu;
    return nullptr;
}

void describe(QAction* action, const MenuEntry& entry) {
    action->setProperty(kTagProperty, entry.tag);
    action->setProperty(kActionProperty, entry.action);
    if (entry.representedObject.isValid())
        action->setProperty(kRepresentedProperty, entry.representedObject);
    if (!entry.permissions.isEmpty())
        action->setProperty(kPermissionsProperty, entry.permissions);
    if (!entry.toolTip.isEmpty())
        action->setToolTip(entry.toolTip);
    action->setObjectName(entry.action == QLatin1String(kHandleMenuCommandAction) ||
                                  (entry.action.isEmpty() && entry.tag != 0)
                              ? QStringLiteral("command%1").arg(entry.tag)
                              : entry.action);
}

QAction* findByTag(const QList<QAction*>& actions, int32_t tag, bool deep) {
    for (QAction* action : actions) {
        if (action->property(kActionProperty).isValid() && action->property(kTagProperty).toInt() == tag)
            return action;
        if (deep && action->menu())
            if (QAction* found = findByTag(action->menu()->actions(), tag, true))
                return found;
    }
    return nullptr;
}

void connectMenu(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { ValidateMenu(menu); });
}

void insertEntries(QMenu* menu, const MenuModel& items, QAction* before) {
    for (const MenuEntry& entry : items) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            menu->insertSeparator(before);
            break;
        case MenuEntry::Kind::Submenu: {
            auto* sub = new QMenu(entry.title, menu);
            if (!entry.objectName.isEmpty())
                sub->setObjectName(entry.objectName);
            insertEntries(sub, entry.items, nullptr);
            connectMenu(sub);
            QAction* holder = menu->insertMenu(before, sub);
            // A submenu with a tag and no action (the chat submenu) is found by its tag and enabled by
            // the item that owns it, never validated by itself.
            if (!entry.action.isEmpty() || entry.tag != 0)
                describe(holder, entry);
            break;
        }
        case MenuEntry::Kind::Item: {
            auto* action = new QAction(entry.title, menu);
            if (!entry.shortcut.isEmpty())
                action->setShortcut(QKeySequence(entry.shortcut, QKeySequence::PortableText));
            describe(action, entry);
            // An entry that does nothing ("None") is shown disabled and stays so.
            if (entry.action.isEmpty())
                action->setEnabled(false);
            QObject::connect(action, &QAction::triggered, action, [action] { TriggerMenuAction(action); });
            menu->insertAction(before, action);
            break;
        }
        }
    }
}

// The main menu's own items, for stored commands.
QPointer<QMenuBar>& mainMenuBar() {
    static QPointer<QMenuBar> bar;
    return bar;
}

} // namespace

int QtMenuItem::tag() const {
    return m_action ? m_action->property(kTagProperty).toInt() : 0;
}

QString QtMenuItem::action() const {
    return m_action ? m_action->property(kActionProperty).toString() : QString();
}

void QtMenuItem::setTitle(const QString& title) {
    if (m_action)
        m_action->setText(title);
}

QString QtMenuItem::title() const {
    return m_action ? m_action->text() : QString();
}

void QtMenuItem::setHidden(bool hidden) {
    if (m_action)
        m_action->setVisible(!hidden);
}

void QtMenuItem::setChecked(bool checked) {
    if (!m_action)
        return;
    m_action->setCheckable(true);
    m_action->setChecked(checked);
}

void QtMenuItem::setSubmenu(const MenuModel& items) {
    QMenu* sub = m_action ? m_action->menu() : nullptr;
    if (!sub)
        return;
    sub->clear();
    insertEntries(sub, items, nullptr);
}

QVariant QtMenuItem::representedObject() const {
    return m_action ? m_action->property(kRepresentedProperty) : QVariant();
}

TFMenuItem* QtMenuItem::siblingWithTag(int32_t tag) {
    QMenu* menu = m_action ? menuOf(m_action) : nullptr;
    QAction* sibling = menu ? findByTag(menu->actions(), tag, false) : nullptr;
    if (!sibling)
        return nullptr;
    m_sibling = std::make_unique<QtMenuItem>(sibling);
    return m_sibling.get();
}

void QtMenuItem::setEnabledNow(bool enabled) {
    if (m_action)
        m_action->setEnabled(enabled);
}

QVariantMap QtMenuItem::tfPermissions() const {
    return m_action ? m_action->property(kPermissionsProperty).toMap() : QVariantMap();
}

QString QtMenuItem::toolTip() const {
    return m_action ? m_action->toolTip() : QString();
}

void QtMenuItem::setToolTip(const QString& toolTip) {
    if (m_action)
        m_action->setToolTip(toolTip);
}

QAction* GetItemWithTag(QMenu* menu, int32_t tag, int* index, QAction** parentItem, int* parentIndex) {
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QAction* action = actions[i];
        if (action->property(kActionProperty).isValid() && action->property(kTagProperty).toInt() == tag) {
            if (index)
                *index = int(i);
            return action;
        }
        if (QMenu* sub = action->menu()) {
            QAction* innerParent = nullptr;
            int innerParentIndex = -1;
            if (QAction* found = GetItemWithTag(sub, tag, index, &innerParent, &innerParentIndex)) {
                // The parent is the item whose submenu holds the result.
                if (parentItem)
                    *parentItem = innerParent ? innerParent : action;
                if (parentIndex)
                    *parentIndex = innerParent ? innerParentIndex : int(i);
                return found;
            }
        }
    }
    return nullptr;
}

void BuildMenu(QMenu* menu, const MenuModel& items) {
    insertEntries(menu, items, nullptr);
}

void ValidateMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        const QVariant name = action->property(kActionProperty);
        if (!name.isValid() || name.toString().isEmpty())
            continue;
        QtMenuItem item(action);
        action->setEnabled(CommandRouter::shared().validate(item));
    }
}

bool TriggerMenuAction(QAction* action) {
    QtMenuItem item(action);
    // A shortcut can fire before its menu was ever shown: the item is validated again first.
    if (!CommandRouter::shared().validate(item))
        return false;
    const QPointer<QAction> sent(action);
    const bool done = CommandRouter::shared().sendAction(item.action(), &item);
    // A check mark follows what the command turned on or off at once, not at the next opening.
    if (sent && sent->isCheckable()) {
        QtMenuItem after(sent);
        CommandRouter::shared().validate(after);
    }
    return done;
}

namespace {

// What the focused field can do with its text: the slot's name and whether the field allows it now.
struct TextEditing {
    const char* slot;
    bool (*allowed)(QWidget* field);
};

bool readOnly(QWidget* field) {
    return field->property("readOnly").toBool();
}

bool hasSelection(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->hasSelectedText();
    if (auto* text = qobject_cast<QTextEdit*>(field))
        return text->textCursor().hasSelection();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->textCursor().hasSelection();
    return false;
}

bool hasText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return !line->text().isEmpty();
    if (auto* text = qobject_cast<QTextEdit*>(field))
        return !text->document()->isEmpty();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return !plain->document()->isEmpty();
    return false;
}

bool clipboardHasText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

QWidget* focusedTextField() {
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

// Cut, Copy, Paste and Select All act on the focused text field, whichever window it is in.
void addTextEditingItems(QMenu* edit) {
    const struct {
        const char* title;
        const char* name;
        QKeySequence::StandardKey key;
        TextEditing editing;
    } items[] = {
        {"Cut",
         "cut:",
         QKeySequence::Cut,
         {"cut", [](QWidget* f) { return !readOnly(f) && hasSelection(f); }}},
        {"Copy", "copy:", QKeySequence::Copy, {"copy", [](QWidget* f) { return hasSelection(f); }}},
        {"Paste",
         "paste:",
         QKeySequence::Paste,
         {"paste", [](QWidget* f) { return !readOnly(f) && clipboardHasText(); }}},
        // Ctrl+A stays the chart of accounts' key; in a field it selects all of its text as it always does.
        {"Select All",
         "selectAll:",
         QKeySequence::UnknownKey,
         {"selectAll", [](QWidget* f) { return hasText(f); }}},
    };
    // Below Undo and Redo, in a group of their own.
    QAction* before = edit->actions().value(2);
    edit->insertSeparator(before);
    QList<QAction*> made;
    for (const auto& item : items) {
        auto* action = new QAction(QString::fromLatin1(item.title), edit);
        action->setObjectName(QString::fromLatin1(item.name));
        // Without a focused field the command goes to the window in front (a list window copies its entry).
        action->setProperty(kActionProperty, QString::fromLatin1(item.name));
        if (item.key != QKeySequence::UnknownKey)
            action->setShortcut(item.key);
        const TextEditing editing = item.editing;
        QObject::connect(action, &QAction::triggered, edit, [editing, action] {
            if (QWidget* field = focusedTextField()) {
                if (editing.allowed(field))
                    QMetaObject::invokeMethod(field, editing.slot);
                return;
            }
            TriggerMenuAction(action);
        });
        edit->insertAction(before, action);
        made << action;
    }
    QObject::connect(edit, &QMenu::aboutToShow, edit, [made, items] {
        QWidget* field = focusedTextField();
        for (qsizetype i = 0; i < made.size(); ++i) {
            QtMenuItem routed(made[i]);
            made[i]->setEnabled(field ? items[i].editing.allowed(field)
                                      : CommandRouter::shared().validate(routed));
        }
    });
}

} // namespace

void InstallMainMenus(QMainWindow& window) {
    InstallMenuCommands();
    QMenuBar* bar = window.menuBar();
    mainMenuBar() = bar;
    QMenu* help = bar->findChild<QMenu*>(QStringLiteral("helpMenu"), Qt::FindDirectChildrenOnly);
    for (const MenuEntry& top : MainMenuModel()) {
        QMenu* menu = bar->findChild<QMenu*>(top.objectName, Qt::FindDirectChildrenOnly);
        if (!menu) {
            menu = new QMenu(top.title, bar);
            menu->setObjectName(top.objectName);
            // New menus go before Help, which stays last of the company's menus.
            if (help)
                bar->insertMenu(help->menuAction(), menu);
            else
                bar->addMenu(menu);
            insertEntries(menu, top.items, nullptr);
            connectMenu(menu);
            continue;
        }
        // Into the menus the window has: File's items above its closing Quit group, Help's on top.
        QAction* before = nullptr;
        if (top.objectName == QLatin1String("fileMenu")) {
            const QList<QAction*> actions = menu->actions();
            for (qsizetype i = 0; i < actions.size(); ++i)
                if (actions[i]->objectName() == QLatin1String("quit")) {
                    before = i > 0 && actions[i - 1]->isSeparator() ? actions[i - 1] : actions[i];
                    break;
                }
        } else {
            before = menu->actions().value(0);
        }
        if (before && top.objectName == QLatin1String("fileMenu"))
            menu->insertSeparator(before);
        insertEntries(menu, top.items, before);
        if (before && top.objectName != QLatin1String("fileMenu"))
            menu->insertSeparator(before);
        connectMenu(menu);
        // The File menu's own Close Company is command 101 for validation (its title follows the users).
        if (QAction* close = menu->findChild<QAction*>(QStringLiteral("closeCompany"))) {
            close->setProperty(kTagProperty, MenuCmd::CloseCompany);
            close->setProperty(kActionProperty, QString::fromLatin1(kHandleMenuCommandAction));
        }
    }

    if (QMenu* edit = bar->findChild<QMenu*>(QStringLiteral("editMenu"), Qt::FindDirectChildrenOnly))
        addTextEditingItems(edit);

    MenuCommandServices& services = menuCommandServices();
    // The menus are in the main window's menu bar, so the main window is key while the user is in them.
    // The window they are for is then the front-most one behind it that has a procedure of its own (a
    // register, a form), as it was key just before.
    const QPointer<QMainWindow> host = &window;
    services.keyWindow = [host]() -> TFWindowRef {
        TFWindowRef key = KeyGlueWindow();
        if (!host || key != host.data() || GetWindowProc(key))
            return key;
        for (TFWindowRef behind = WMNextWindow(key); behind; behind = WMNextWindow(behind))
            if (GetWindowProc(behind))
                return behind;
        return key;
    };
    services.mainMenuItemWithTag = [](int32_t tag) -> TFMenuItem* {
        static std::unique_ptr<QtMenuItem> item;
        QAction* action = mainMenuBar() ? findByTag(mainMenuBar()->actions(), tag, false) : nullptr;
        item = action ? std::make_unique<QtMenuItem>(action) : nullptr;
        return item.get();
    };
    CompanyShellHooks& company = companyShellHooks();
    company.menuItemTitleForTag = [](int32_t tag) {
        QAction* action = mainMenuBar() ? findByTag(mainMenuBar()->actions(), tag, true) : nullptr;
        return action ? action->text() : QString();
    };
    company.handleMenuCommand = [](int32_t tag) { DoMenuCommand(tag, nullptr); };

    CommandRouter& router = CommandRouter::shared();
    // A window that takes named actions itself implements ActionTarget.
    router.keyWindowTarget = [] { return dynamic_cast<ActionTarget*>(QApplication::activeWindow()); };
    router.documentTarget = [] { return DocumentActionTarget(); };
    router.delegateTarget = ApplicationActionTarget();

    // Open Company of the File menu is the shell's open panel.
    QMainWindow* main = &window;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("openDocument:"), [main](int32_t) {
        if (QAction* open = main->menuBar()->findChild<QAction*>(QStringLiteral("openCompany")))
            open->trigger();
    });
}
