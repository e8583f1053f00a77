/*
 * Looks up the undo manager anew for each menu validation or command, asking the named sources
 * before the unnamed one, and passes the request on to it.
 */
#include "app/base/UndoRouting.h"

#include <map>

namespace {

std::function<UndoManager*()>& source() {
    static std::function<UndoManager*()> s;
    return s;
}

std::map<QString, std::function<UndoManager*()>>& namedSources() {
    static std::map<QString, std::function<UndoManager*()>> s;
    return s;
}

} // namespace

void SetKeyWindowUndoManagerSource(std::function<UndoManager*()> s) {
    source() = std::move(s);
}

void SetKeyWindowUndoManagerSource(const QString& name, std::function<UndoManager*()> s) {
    if (s)
        namedSources()[name] = std::move(s);
    else
        namedSources().erase(name);
}

UndoManager* KeyWindowUndoManager() {
    // Asked in the order of their names, not of registration; the first that yields a manager
    // wins.
    for (const auto& [name, named] : namedSources())
        if (UndoManager* manager = named())
            return manager;
    return source() ? source()() : nullptr;
}

std::optional<bool> ValidateKeyWindowUndo(TFValidatedItem& item) {
    UndoManager* manager = KeyWindowUndoManager();
    // No value means "not answered here", whereas false would mean that the manager has nothing to
    // undo.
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

bool PerformKeyWindowUndo() {
    UndoManager* manager = KeyWindowUndoManager();
    if (!manager)
        return false;
    manager->undo();
    // True even when the manager's stack was empty, so the caller does not take the command for
    // unhandled.
    return true;
}

void PerformRedo() {
    if (UndoManager* manager = KeyWindowUndoManager())
        manager->redo();
}
