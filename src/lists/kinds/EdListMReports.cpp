/*
 * Runs the list of memorized reports, where saving under a name already in use can replace the
 * older entry. Validate asks the user and notes the namesake in the buffer's replaces field; the
 * before-save message then deletes that entry, so validation has to come first. When the buffer
 * carries a report, the edit-to-record message hands it to the storeBody hook, which can refuse
 * the save. Messages not answered here go on to NamedProc.
 */
#include "lists/kinds/EdListMReports.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/RecordEntity.h"

namespace {

constexpr int16_t kSingularNames = 800;
constexpr int16_t kPluralNames = 850;
constexpr int16_t kListNameIndex = 13;
constexpr int kNameLimit = 79;

// The number must hold an EdListViewEditBase pointer. A zero or a buffer of another kind gives
// nullptr, which callers have to test.
MemRptEdit* editOf(intptr_t p) {
    return dynamic_cast<MemRptEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

} // namespace

MemRptListHooks& MemRptHooks() {
    static MemRptListHooks hooks;
    return hooks;
}

MemReportsEdList::MemReportsEdList()
    : EdListNamedTemplate(QStringLiteral("memRpts"), kMemRptsListID, 1, 56, 79, 79, MemRptCompare) {}

QString MemReportsEdList::ListName(bool plural) const {
    return GetIndNSString(plural ? kPluralNames : kSingularNames, uint16_t(kListNameIndex));
}

bool MemReportsEdList::Validate(MemRptEdit& edit, int16_t editRecNum, TFWindowRef form) {
    // Clears the mark of an earlier attempt. Otherwise a user who agreed to replace an entry and
    // then typed another name would still lose the old entry.
    edit.replaces = 0;
    // Only a new entry can meet the limit: with 14499 as the highest number used it still passes,
    // with 14500 it is refused. Without a form the refusal shows no message.
    if (editRecNum <= 0 && HighestUsedRecNum() > kMemRptHighestRecNum) {
        if (form) {
            TFWarnMsg(kMemRptWarnListFull, form);
        }
        return false;
    }
    if (edit.record.name.isEmpty()) {
        TFWarnMsg(kMemRptWarnEmptyName, form);
        return false;
    }
    // An answer of 0 or less means that no other entry has the name, and replaces stays 0.
    const int16_t duplicate = EdListFindDuplicate(this, 0, edit.record.name, 0, editRecNum);
    if (duplicate <= 0) {
        return true;
    }
    if (!TFConfirmMsg(kMemRptConfirmTitle, kMemRptConfirmReplace, form)) {
        return false;
    }
    // Deleted by the save itself, so that the old entry goes only when the new one is stored.
    edit.replaces = duplicate;
    return true;
}

intptr_t MemReportsEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    // The shared form handling sees each message first; what it answers never reaches the switch.
    if (intptr_t answer = 0; ListKindFormMessage(this, view, message, p1, p2, p3, &answer)) {
        return answer;
    }
    EdListView* v0 = views.empty() ? nullptr : views[0].get();
    switch (message) {
    case kEdProcPreFillEdit:
        if (MemRptEdit* edit = editOf(p3)) {
            *edit = MemRptEdit();
            // With no entry to copy from, the buffer keeps its default record.
            if (p2 > 0) {
                edit->record = *GetElement(int16_t(p2), connection);
            }
            edit->recNum = int16_t(p2);
        }
        return 0;
    case kEdProcValidateEdit: {
        MemRptEdit* edit = editOf(p2);
        if (!edit && v0) {
            edit = dynamic_cast<MemRptEdit*>(v0->editItem);
        }
        return edit && Validate(*edit, v0 ? v0->editRecNum : int16_t(0), reinterpret_cast<TFWindowRef>(p1))
                   ? 1
                   : 0;
    }
    case kEdProcBeforeSave: {
        // After validation, inside the save's store transaction: both or neither reach the file.
        MemRptEdit* edit = editOf(p2);
        auto* c = reinterpret_cast<EdListConnection*>(p3);
        if (!edit || edit->replaces <= 0) {
            return 0;
        }
        const int16_t old = edit->replaces;
        // An entry that has been deleted since validation, a missing connection or a failed
        // deletion answers 1, and replaces stays set.
        if (!c || GetElement(old, c)->GetDeleted() || !EdListDeleteElement(c, this, 0, old)) {
            return 1;
        }
        // Cleared so that a repeated message does not try to delete the same entry again.
        edit->replaces = 0;
        return 0;
    }
    case kEdProcEditToRecord: {
        const MemRptEdit* edit = editOf(p1);
        auto* record = dynamic_cast<MemRptDisk*>(reinterpret_cast<EdListItemHdrType*>(p2));
        if (!edit || !record) {
            return 0;
        }
        // The assignment below overwrites the whole record, so the record number and deletion
        // count of the target are put aside and restored. The buffer's copies may come from
        // another entry or from a default record.
        const int16_t recNum = record->recNum;
        const uint8_t delCount = uint8_t(record->GetDelCount());
        *record = edit->record;
        record->recNum = recNum;
        record->SetDelCount(delCount);
        // Must follow the copy, because storeBody writes the body number into the record and the
        // copy would wipe it out. Without a report the body number copied from the buffer stays. A
        // report with no storeBody hook to take it is refused.
        if (edit->report) {
            if (!MemRptHooks().storeBody || !MemRptHooks().storeBody(connection, *record, edit->report)) {
                return kEdProcRefused;
            }
        }
        return 0;
    }
    case kEdProcCanDelete:
    case kEdProcFormExtraButtons:
    case kEdProcEditIsActive:
        return 1;
    case kEdProcSetNewItemName: {
        MemRptEdit* edit = editOf(p1);
        const auto* name = reinterpret_cast<const QString*>(p2);
        if (!edit || !name) {
            return 1;
        }
        *edit = MemRptEdit();
        edit->record.name = EdListCutTypedName(*name, kNameLimit);
        // p3 points to a shared pointer, and copying it makes the buffer a co-owner of the report
        // until the buffer is reset or destroyed.
        edit->report = p3 ? *reinterpret_cast<const std::shared_ptr<void>*>(p3) : nullptr;
        return 0;
    }
    case kEdProcGetEditName:
        if (const MemRptEdit* edit = editOf(p1); edit && p2) {
            *reinterpret_cast<QString*>(p2) = edit->record.name;
        }
        return 0;
    case kEdProcSetEditName:
        if (MemRptEdit* edit = editOf(p1); edit && p2) {
            edit->record.name = EdListCutTypedName(*reinterpret_cast<const QString*>(p2), kNameLimit);
        }
        return 0;
    case kEdProcInitViews:
        if (v0) {
            v0->windowId = 15320;
            v0->formId = 6700;
            v0->popupListId = 0;
            v0->hasSubs = false;
            v0->allowsSetUp = false;
        }
        return 0;
    case kEdProcCritChoiceName:
        if (auto* text = reinterpret_cast<QString*>(p2)) {
            text->clear();
        }
        return 0;
    case kEdProcSaved:
        // Announces only an entry added inline while the first view is saving, not an ordinary
        // edit.
        if (v0 && v0->saving && v0->inlineaddActive && MemRptHooks().announce) {
            MemRptHooks().announce();
        }
        return 0;
    case kEdProcFormMsg20:
        return kMemRptObjName;
    case kEdProcShowListWindow:
        EdListOpenListWindow(kMemRptsListID);
        return 1;
    // These are answered with 0 here on purpose of the switch order: listed before the default,
    // they do not reach NamedProc.
    case kEdProcCritChoiceCount:
    case kEdProcUseItem:
    case kEdProcWillDelete:
    case kEdProcDidDelete:
    case kEdProcGetParent:
    case kEdProcSetParent:
    case kEdProcCanHaveSubs:
        return 0;
    default:
        return NamedProc(view, message, p1, p2, p3);
    }
}

std::unique_ptr<EdListType> makeMemReportsEdList() {
    return std::make_unique<MemReportsEdList>();
}

void EdListRegisterMemRptKind() {
    EdListRegisterMaker(kMemRptsListID, makeMemReportsEdList);
}

MemReportsEdList* gpMemRptList() {
    return dynamic_cast<MemReportsEdList*>(EdListTypeToList(kMemRptsListID));
}
