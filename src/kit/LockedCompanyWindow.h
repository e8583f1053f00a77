#pragma once

// Opening a company window that holds a feature lock while it is open (pay sales tax, pay bills, finance
// charges): the window already open comes forward; otherwise the lock is taken, the window is made on an
// edit connection of its own that keeps its objects, the lock is handed to the window, and the saved desktop
// reopens it through its menu command. Whatever fails on the way returns the lock and opens nothing.

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "kit/TFWindowController.h"
#include "store/TFCoreDataAccessHelper.h"

#include <functional>
#include <memory>

namespace kit {

using LockedWindowConnection = std::shared_ptr<store::TFCoreDataAccessHelper>;

// `open` is the window open now (or nullptr); `allowed` runs with the lock held and may refuse (it says why
// itself); `make` builds the window. Answers the window shown, or nullptr.
template <class Controller>
Controller*
OpenLockedCompanyWindow(Controller* open, int32_t command,
                        const std::function<bool(TFCompanyFileDoc&)>& allowed,
                        const std::function<Controller*(TFCompanyFileDoc*, LockedWindowConnection)>& make) {
    if (open && !open->isClosed()) {
        open->showWindow();
        return open;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !doc->store())
        return nullptr;
    const QString lock = doc->requestFeatureLock(command);
    if (lock.isEmpty())
        return nullptr;
    if (allowed && !allowed(*doc)) {
        doc->returnFeatureLock(lock);
        return nullptr;
    }
    LockedWindowConnection connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!connection) {
        doc->returnFeatureLock(lock);
        return nullptr;
    }
    Controller* made = make(doc, std::move(connection));
    doc->storeFeatureLock(lock, made);
    MenuItemWindowSaver::saveWindowForCommandID(command, made);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

} // namespace kit
