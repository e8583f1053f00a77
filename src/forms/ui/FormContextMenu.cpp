/*
 * Keeps one menu maker per form view in a table keyed by address and finds it again by walking up
 * from the widget. A field editor's menu joins its standard items with actions borrowed from the
 * form view's menu.
 */
#include "forms/ui/FormContextMenu.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>

namespace {

QHash<const QWidget*, FormContextMenuMaker>& makers() {
    static QHash<const QWidget*, FormContextMenuMaker> all;
    return all;
}

} // namespace

void SetFormContextMenuMaker(QWidget* formView, FormContextMenuMaker maker) {
    if (!formView)
        return;
    // Connected only on a view's first registration, so replacing its maker adds no second
    // handler.
    if (!makers().contains(formView))
        QObject::connect(formView, &QObject::destroyed, [formView] { makers().remove(formView); });
    makers().insert(formView, std::move(maker));
}

std::unique_ptr<QMenu> MakeFormContextMenu(const QWidget* inside) {
    // The nearest registered ancestor decides: an empty maker there answers nullptr and ends the
    // walk.
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (const auto found = makers().constFind(w); found != makers().constEnd())
            return *found ? (*found)() : nullptr;
    return nullptr;
}

std::unique_ptr<QMenu> FieldEditorMenu(QLineEdit* editor, std::unique_ptr<QMenu>& formItems) {
    std::unique_ptr<QMenu> menu(editor->createStandardContextMenu());
    menu->setObjectName(QStringLiteral("fieldEditorMenu"));
    formItems = MakeFormContextMenu(editor);
    if (formItems && !formItems->actions().isEmpty()) {
        menu->addSeparator();
        // addAction does not take the action over, so the caller must keep formItems while the
        // menu is in use.
        for (QAction* item : formItems->actions())
            menu->addAction(item);
    }
    return menu;
}

void ShareFieldEditorMenu(QLineEdit* editor, std::function<bool()> isCell) {
    if (!editor || editor->contextMenuPolicy() == Qt::CustomContextMenu)
        return;
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, editor,
                     [editor, isCell = std::move(isCell)](const QPoint& at) {
                         // Declared before menu, so it is destroyed after the menu that borrows
                         // its actions.
                         std::unique_ptr<QMenu> formItems;
                         std::unique_ptr<QMenu> menu =
                             isCell && isCell() ? FieldEditorMenu(editor, formItems)
                                                : std::unique_ptr<QMenu>(editor->createStandardContextMenu());
                         menu->exec(editor->mapToGlobal(at));
                     });
}
