#pragma once

// The context menu of a form view (the window's) and the one menu of the field editors of its table
// cells: the editor's own items, then the form view's under a separator.

#include <QMenu>

#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

using FormContextMenuMaker = std::function<std::unique_ptr<QMenu>()>;
// The window's menu for its form view; kept while the view lives.
void SetFormContextMenuMaker(QWidget* formView, FormContextMenuMaker maker);
// The menu of the form view `inside` lies in; nullptr when it has none.
std::unique_ptr<QMenu> MakeFormContextMenu(const QWidget* inside);
// A field editor that serves a table cell (while `isCell` answers so) shows its own items and the form
// view's; otherwise its own alone.
void ShareFieldEditorMenu(QLineEdit* editor, std::function<bool()> isCell);
// That menu, built (the editor's standard items, a separator, the form view's); the caller shows it.
std::unique_ptr<QMenu> FieldEditorMenu(QLineEdit* editor, std::unique_ptr<QMenu>& formItems);
