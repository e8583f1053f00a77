/*
 * Holds one undo record and drives it through messages to its undo procedure. UndoInit must run
 * first, as UndoAddItem registers nothing without a record. An action is then captured by
 * UndoAddItem, offered as a menu title by Undo::validateUserInterfaceItem, performed by UndoIt and
 * released by UndoFreeData. The procedure does the actual work; the code here decides when to call
 * it.
 */
#include "core/base/Undo.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"

namespace {

constexpr int16_t kUndoErrNoProc = 76;
constexpr int16_t kUndoTitleTemplate = 201;
constexpr int16_t kUndoDefaultTitleTemplate = 217;
constexpr int16_t kUndoStrings = 1400;

std::unique_ptr<UndoInfo>& current() {
    static std::unique_ptr<UndoInfo> record;
    return record;
}

} // namespace

bool UndoInit() {
    current() = std::make_unique<UndoInfo>();
    return true;
}

UndoInfo* UndoPeek() {
    return current().get();
}

void UndoAddItem(intptr_t connection, int16_t kind, TFWindowRef window, uintptr_t param1, int32_t param2,
                 uint32_t param3, UndoProcPtr undoProc) {
    if (!undoProc) {
        TF_ERROR(kUndoErrNoProc, 0, 0);
        return;
    }
    UndoInfo* record = UndoPeek();
    if (!record) {
        return;
    }
    // The old action is freed while its own fields are still in place for its procedure. The new
    // fields are then all set before the capture call, which receives them in the record.
    UndoFreeData(record);
    record->kind = kind;
    record->window = window;
    record->param1 = param1;
    record->param2 = param2;
    record->param3 = param3;
    record->undoProc = undoProc;
    undoProc(record, kUndoCapture, connection, 0, 0);
}

void UndoFreeData(UndoInfo* record) {
    UndoInfo* pending = UndoPeek();
    if (!record || !pending || !pending->undoProc) {
        return;
    }
    if (record->undoProc) {
        record->undoProc(record, kUndoFree, 0, 0, 0);
    }
    *record = UndoInfo();
}

void UndoFreeDataForWindow(TFWindowRef window) {
    UndoInfo* record = UndoPeek();
    if (record && record->undoProc && record->window == window) {
        UndoFreeData(record);
    }
}

void UndoIt(intptr_t connection, TFWindowRef window, UndoInfo* record) {
    if (record) {
        if (record->undoProc) {
            record->undoProc(record, kUndoPerform, 0, 0, connection);
        }
        return;
    }
    UndoInfo* pending = UndoPeek();
    if (!pending || !pending->undoProc || pending->window != window) {
        return;
    }
    // The copy shares ownership of the data, so that address cannot be reused before the
    // comparison. A procedure that registers a follow-up action changes the record, and the new
    // action is then kept.
    const UndoInfo before = *pending;
    pending->undoProc(pending, kUndoPerform, 0, 0, connection);
    if (pending->sameAs(before)) {
        UndoFreeData(pending);
    }
}

QString MenuItemNSString(int16_t index, const QString& first, const QString& second) {
    const CarbonResourceMgr::Resource res(CarbonResourceMgr::fourCC("MTXT"), index);
    if (!res.Exists()) {
        return first + second;
    }
    QString text = res.GetNSString();
    text.replace(QLatin1String("%1"), first);
    text.replace(QLatin1String("%2"), second);
    return text;
}

bool Undo::validateUserInterfaceItem(TFValidatedItem& item) {
    if (item.tag() != kUndoMenuTag) {
        return false;
    }
    UndoInfo* record = UndoPeek();
    // The record's window pointer turns null when the window is destroyed; testing it first keeps
    // such a record from matching when there is no main window.
    if (record && record->undoProc && record->window && record->window == TFAlertPresenter().mainWindow()) {
        QString title;
        if (record->undoProc(record, kUndoTitle, reinterpret_cast<intptr_t>(&title), 0, 0) != 0) {
            if (item.canTakeTitle()) {
                item.setTitle(MenuItemNSString(kUndoTitleTemplate, title));
            }
            return true;
        }
    }
    // Also reached when the procedure answers 0, so a title it may have written is then ignored.
    if (item.canTakeTitle()) {
        item.setTitle(MenuItemNSString(kUndoDefaultTitleTemplate, GetIndNSString(kUndoStrings, 1)));
    }
    return false;
}
