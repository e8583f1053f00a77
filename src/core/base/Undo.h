#pragma once

// The program's one undoable action, tied to the window it happened in. A producer registers an undo
// procedure; the procedure captures what it needs, writes the menu title, performs the undo and lets go of
// its data. Registering a new action drops the pending one. Main thread only.

#include "core/base/AlertService.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

struct UndoInfo;

// Messages of an undo procedure.
enum UndoMessage : int16_t {
    kUndoCapture = 0, // a: the store connection; the procedure sets the record's data
    kUndoFree = 1,    // let go of the record's data
    kUndoTitle = 2,   // a: a QString* (empty) for the menu title; non-zero when undo is possible
    kUndoPerform = 3, // c: the store connection
};

using UndoProcPtr = intptr_t (*)(UndoInfo* record, int16_t message, intptr_t a, intptr_t b, intptr_t c);

struct UndoInfo {
    QPointer<QObject> window; // the window the action belongs to
    uint32_t param3 = 0;
    uintptr_t param1 = 0; // the list, for a list-entry delete
    int32_t param2 = 0;   // the entry's record number
    int16_t kind = 0;     // 0 for a list-entry delete
    std::shared_ptr<void> data;
    UndoProcPtr undoProc = nullptr; // none: no pending action

    bool sameAs(const UndoInfo& o) const {
        return window == o.window && param3 == o.param3 && param1 == o.param1 && param2 == o.param2 &&
               kind == o.kind && data == o.data && undoProc == o.undoProc;
    }
};

// Makes a new, empty record current (a pending action is forgotten without being freed).
bool UndoInit();
UndoInfo* UndoPeek();
// Registers an action; a null procedure is an internal error (76, not continuable).
void UndoAddItem(intptr_t connection, int16_t kind, TFWindowRef window, uintptr_t param1, int32_t param2,
                 uint32_t param3, UndoProcPtr undoProc);
void UndoFreeData(UndoInfo* record);
// Drops the pending action when it belongs to the window, so that an undo never replays over newer changes.
void UndoFreeDataForWindow(TFWindowRef window);
// With a record: performs that record's undo only. Without: performs the pending action when it belongs to
// the window and drops it unless the procedure registered a new one.
void UndoIt(intptr_t connection, TFWindowRef window, UndoInfo* record = nullptr);

// A menu or toolbar item as the validators see it.
class TFValidatedItem {
public:
    virtual ~TFValidatedItem() = default;
    virtual int tag() const = 0;
    virtual bool canTakeTitle() const { return false; }
    virtual void setTitle(const QString&) {}
};

// A validated item that is its tag alone (a tag asked about by the form engine).
class TFTagItem : public TFValidatedItem {
public:
    explicit TFTagItem(int tag) : tag_(tag) {}
    int tag() const override { return tag_; }

private:
    int tag_;
};

// A menu title from the title template `index` ('MTXT' resource) with %1 and %2 filled in; without the
// template the texts are run together.
QString MenuItemNSString(int16_t index, const QString& first = QString(), const QString& second = QString());

namespace Undo {
inline constexpr int kUndoMenuTag = 11;
// The Undo item (tag 11): enabled with the action's title while its window is the main window.
bool validateUserInterfaceItem(TFValidatedItem& item);
} // namespace Undo
