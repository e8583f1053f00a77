#pragma once

// A form window the company allows once at a time (pay bills, pay sales tax): it holds a feature lock of the
// company document while it is open and keeps its state with it. Opening again brings the open window
// forward; whatever fails on the way returns the lock and leaves nothing behind; the lock goes back with
// the window however it goes.

#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "forms/FormWin.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <functional>
#include <memory>

template <class State>
struct LockedFormWindow {
    std::unique_ptr<State> state;
    FormWinType* form = nullptr;
    QString lock; // held here until the window holds it

    using Slot = std::unique_ptr<LockedFormWindow>;

    // Brings the open window forward, else takes the lock of `command`, makes the state on a new edit
    // connection that keeps its objects and creates the form over it. A `ready` that answers false once the
    // lock is held gives the lock back and opens nothing.
    static void
    open(Slot& slot, int32_t command, int16_t formID, FormWinProc proc,
         const std::function<std::unique_ptr<State>(std::shared_ptr<store::TFCoreDataAccess>)>& make,
         const std::function<FormBuildArgs(State&)>& args,
         const std::function<bool(TFCompanyFileDoc&)>& ready = {}) {
        if (slot && slot->form) {
            if (slot->form->window)
                ChooseWindow(slot->form->window);
            return;
        }
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (!doc || !doc->store() || slot)
            return;
        const QString lock = doc->requestFeatureLock(command);
        if (lock.isEmpty())
            return;
        if (ready && !ready(*doc)) {
            doc->returnFeatureLock(lock);
            return;
        }
        try {
            auto window = std::make_unique<LockedFormWindow>();
            window->lock = lock;
            window->state = make(store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects());
            State& state = *window->state;
            slot = std::move(window);
            FormWinType* form = FormWinCreate(nullptr, formID, proc, FormDataRef::of(&state), 0, nullptr, 0,
                                              0, &state, false, nullptr, args(state));
            if (!form || !form->window) {
                slot.reset();
                doc->returnFeatureLock(lock);
                return;
            }
            // The window holds the lock from here on and returns it when it closes.
            slot->lock.clear();
            doc->storeFeatureLock(lock, form->window);
        } catch (...) {
            slot.reset();
            doc->returnFeatureLock(lock);
            throw;
        }
    }

    // The window went: the state goes, and the lock with the window.
    static void release(Slot& slot, FormWinType* form) {
        Slot owned = std::move(slot);
        if (!owned)
            return;
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        if (doc && form && form->window)
            doc->windowWillClose(form->window);
        if (doc && !owned->lock.isEmpty())
            doc->returnFeatureLock(owned->lock);
    }
};
