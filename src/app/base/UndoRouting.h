#pragma once

// Edit > Undo (tag 11) and Redo act on the key window's own undo manager when the key window has one (a
// list window); otherwise Undo is the program's one-level undo and Redo has nothing to do.

#include "app/base/UndoManager.h"
#include "core/base/Undo.h"

#include <QString>

#include <functional>
#include <optional>

// The key window's undo manager; none when the key window has none. The shell installs it.
void SetKeyWindowUndoManagerSource(std::function<UndoManager*()> source);
UndoManager* KeyWindowUndoManager();
// A source of a window kind of its own, asked before the shell's; the same name replaces it, an empty
// function removes it.
void SetKeyWindowUndoManagerSource(const QString& name, std::function<UndoManager*()> source);

// With a key window's manager: whether its undo (or redo) can run, the item retitled ("Undo Delete
// Class"); none without one, so that the one-level undo answers.
std::optional<bool> ValidateKeyWindowUndo(TFValidatedItem& item);
bool ValidateRedo(TFValidatedItem& item);
// True when the key window's manager took the command.
bool PerformKeyWindowUndo();
void PerformRedo();
