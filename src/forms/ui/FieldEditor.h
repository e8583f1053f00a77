#pragma once

// The one field editor of a window. The text and list cells of a window's tables all edit through it: a
// cell goes on showing its text, and while it has the keyboard the window's editor lies over it with its
// text, selection and look, the two kept alike both ways. The form engine goes on reading and writing the
// cell; the keys the user types reach the cell's field through the editor, and a list cell's go on to its
// picker, which completes and opens its list as in the cell itself.

#include <functional>

class QLineEdit;
class QObject;
class QWidget;

// Makes the window's editor (in `parent`, the cell's parent) the first time a cell needs it.
using FieldEditorMaker = std::function<QLineEdit*(QWidget* parent)>;
// From now on `field` edits through its window's field editor whenever it takes the keyboard while
// `isCell` answers that it serves a table cell.
void EditThroughFieldEditor(QLineEdit* field, FieldEditorMaker make, std::function<bool()> isCell);
// The window's field editor; nullptr while no cell of the window has needed it.
QLineEdit* WindowFieldEditor(const QWidget* window);
// The cell `editor` edits now; nullptr when it edits none or is no field editor.
QLineEdit* FieldEditorCell(const QObject* editor);
