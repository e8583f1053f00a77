/*
 * Routes Undo and Redo to the manager that the installed source names, asked afresh at each call.
 */
#include "app/UndoRouting.h"

namespace {

std::function<UndoManager*()>& source() {
    static std::function<UndoManager*()> s;
    return s;
}

} // namespace

void SetKeyWindowUndoManagerSource(std::function<UndoManager*()> s) {
    source() = std::move(s);
}

UndoManager* KeyWindowUndoManager() {
    return source() ? source()() : nullptr;
}

// No value means the item is not handled here and its title is untouched; false means handled but
// nothing to undo.
std::optional<bool> ValidateKeyWindowUndo(TFValidatedItem& item) {
    UndoManager* manager = KeyWindowUndoManager();
    if (!manager || item.tag() != Undo::kUndoMenuTag)
        return std::nullopt;
    if (item.canTakeTitle())
        item.setTitle(manager->undoMenuItemTitle());
    return manager->canUndo();
}

bool ValidateRedo(TFValidatedItem& item) {
    UndoManager* manager = KeyWindowUndoManager();
    if (item.canTakeTitle())
        item.setTitle(manager ? manager->redoMenuItemTitle() : QStringLiteral("Redo"));
    return manager && manager->canRedo();
}

// True says that a manager took the command, not that it had anything to undo.
bool PerformKeyWindowUndo() {
    UndoManager* manager = KeyWindowUndoManager();
    if (!manager)
        return false;
    manager->undo();
    return true;
}

void PerformRedo() {
    if (UndoManager* manager = KeyWindowUndoManager())
        manager->redo();
}
