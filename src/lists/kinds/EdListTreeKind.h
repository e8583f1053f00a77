#pragma once

// The list procedure that the small tree lists share (classes, customer types, vendor types): entries of
// one name level under a parent, up to five levels deep, an edit buffer of name, parent, sub-entry flag and
// inactive flag, validation of the name and the place in the tree, criteria choices and the view. Each
// kind gives its numbers (strings, forms, warnings, objects) and its delete rules.

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/ListTextLimits.h"

#include <QString>

#include <cstdint>

// The edit buffer of a tree entry; `isSub` is the sub-entry box ("isSubProj", "isSubNType").
struct TreeEdit : EdListViewEditBase {
    QString name; // 31 characters
    int16_t parent = 0;
    int16_t subLevel = 0; // as read, not edited
    uint8_t isSub = 0;
    uint8_t mIsHidden = 0;
    bool operator==(const TreeEdit& o) const {
        return name == o.name && parent == o.parent && subLevel == o.subLevel && isSub == o.isSub &&
               mIsHidden == o.mIsHidden;
    }
};

// A new entry is refused once the highest record number in use is above this.
inline constexpr int32_t kTreeKindHighestRecNum = 9999;
inline constexpr int kTreeKindNameChars = listlimits::kTreeName;

template <class Rec, class Edit>
class EdListTreeKind : public EdListNamedTemplate<Rec, Edit> {
public:
    using Base = EdListNamedTemplate<Rec, Edit>;
    using Base::Base;

    struct Setup {
        int16_t listNameIndex; // in string lists 800 and 850
        int16_t windowId;
        int16_t formId;
        int16_t critResId;
        int16_t critName0, critName1; // in string list 4025
        int16_t objName, objParent;   // objects of the edit form
        int16_t warnIsChild;          // the parent lies below the entry
        int16_t warnTooDeep;
        bool tooDeepFirst;      // the depth is tested before the parent's place
        int16_t noParentObject; // where "no parent chosen" shows
        bool allowsSetUp;
    };

    // 0 when the buffer may be saved for the entry (0: a new one), else the warning; *object the form
    // object it shows on.
    int16_t ValidationWarning(const Edit& edit, int16_t recNum, int16_t* object) {
        const Setup s = setup();
        *object = s.objName;
        if (edit.name.isEmpty()) {
            return kWarnEmptyName;
        }
        if (recNum <= 0 && this->HighestUsedRecNum() > kTreeKindHighestRecNum) {
            return kWarnListFull;
        }
        const int16_t parent = edit.isSub ? edit.parent : int16_t(0);
        if (edit.isSub && parent == 0) {
            *object = s.noParentObject;
            return kWarnNoParent;
        }
        auto tooDeep = [&] {
            if (parent == 0) {
                return false;
            }
            const int16_t position = recNum > 0 ? EdListItemToIndex(this, recNum, kEdListMainIndex) : 0;
            const int level = EdListGetSubLevel(nullptr, this, parent) + 1;
            return EdListSubLevelTooDeep(this, position, int16_t(level));
        };
        auto isChild = [&] {
            return recNum > 0 && parent != 0 && EdListItemIsChild(this, 0, recNum, parent);
        };
        if (s.tooDeepFirst && tooDeep()) {
            *object = s.objParent;
            return s.warnTooDeep;
        }
        if (isChild()) {
            *object = s.objParent;
            return s.warnIsChild;
        }
        if (!s.tooDeepFirst && tooDeep()) {
            *object = s.objParent;
            return s.warnTooDeep;
        }
        if (EdListFindDuplicate(this, 0, edit.name, parent, recNum) > 0) {
            *object = s.objName;
            return kWarnDuplicate;
        }
        return 0;
    }

    // The edit buffer of an entry (0: a new one).
    void FillEdit(int16_t recNum, Edit& edit) {
        edit = Edit();
        if (recNum <= 0) {
            return;
        }
        const Rec& r = *this->GetElement(recNum, this->connection);
        edit.name = EdListCutText(r.name, kTreeKindNameChars);
        edit.parent = r.parent;
        edit.isSub = r.parent != 0 ? 1 : 0;
        edit.subLevel = r.subLevel;
        edit.mIsHidden = EdListIsItemActive(this->connection, this, recNum) ? 0 : 1;
    }

    // The record a save writes: name, inactive mark and the place under the parent.
    void RecordFromEdit(const Edit& edit, Rec& record) {
        record.SetIsHidden(edit.mIsHidden != 0);
        record.name = EdListCutText(edit.name, kTreeKindNameChars);
        if (edit.isSub && edit.parent != 0) {
            record.parent = edit.parent;
            record.subLevel = uint8_t(EdListGetSubLevel(this->connection, this, edit.parent) + 1);
        } else {
            record.parent = 0;
            record.subLevel = 0;
        }
    }

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override {
        if (intptr_t answer = 0; ListKindFormMessage(this, view, message, p1, p2, p3, &answer)) {
            return answer;
        }
        const Setup s = setup();
        EdListView* v0 = this->views.empty() ? nullptr : this->views[0].get();
        auto editAt = [](intptr_t p) {
            return dynamic_cast<Edit*>(reinterpret_cast<EdListViewEditBase*>(p));
        };
        switch (message) {
        case kEdProcPreFillEdit:
            if (Edit* edit = editAt(p3)) {
                FillEdit(int16_t(p2), *edit);
            }
            return 0;
        case kEdProcValidateEdit: {
            Edit* edit = v0 ? dynamic_cast<Edit*>(v0->editItem) : nullptr;
            if (!edit) {
                return 0;
            }
            int16_t object = 0;
            const int16_t warning = ValidationWarning(*edit, v0->editRecNum, &object);
            if (warning != 0) {
                ListFormWarning(reinterpret_cast<TFWindowRef>(p1), warning, object);
                return 0;
            }
            return 1;
        }
        case kEdProcEditToRecord: {
            const Edit* edit = editAt(p1);
            auto* record = dynamic_cast<Rec*>(reinterpret_cast<EdListItemHdrType*>(p2));
            if (edit && record) {
                RecordFromEdit(*edit, *record);
            }
            return 0;
        }
        case kEdProcPopupRow: {
            const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
            auto* row = reinterpret_cast<PopUpRow*>(p2);
            if (rec > 0 && row) {
                BuildPopUpStrings(reinterpret_cast<PopUpList*>(p3), *row,
                                  {EdListCutText(this->GetElement(rec)->name, 255)});
            }
            return 0;
        }
        case kEdProcGetName:
        case kEdProcGetDropString:
            // The own name alone, without the parents' names, whatever the kind flag asks.
            if (auto* text = reinterpret_cast<QString*>(p2)) {
                *text = this->GetElement(int16_t(p1))->name;
            }
            return 0;
        case kEdProcCanDelete: {
            const auto window = reinterpret_cast<TFWindowRef>(p2);
            return DeleteAllowed(reinterpret_cast<EdListConnection*>(p3), int16_t(p1), window) ? 1 : 0;
        }
        case kEdProcSetNewItemName: {
            Edit* edit = editAt(p1);
            const auto* text = reinterpret_cast<const QString*>(p2);
            if (!edit || !text) {
                return 1;
            }
            edit->name = EdListCutTypedName(*text, kTreeKindNameChars);
            edit->parent = p3 > 0 ? int16_t(p3) : int16_t(0);
            edit->isSub = p3 > 0 ? 1 : 0;
            return 0;
        }
        case kEdProcGetEditName:
            if (const Edit* edit = editAt(p1); edit && p2) {
                *reinterpret_cast<QString*>(p2) = edit->name;
            }
            return 0;
        case kEdProcInitViews:
            EdListSetViewIds(v0, {.windowId = s.windowId,
                                  .formId = s.formId,
                                  .critResId = s.critResId,
                                  .hasSubs = true,
                                  .allowsSetUp = s.allowsSetUp});
            return 0;
        case kEdProcCritChoiceCount:
            return EdListTwoChoiceCount(this, view);
        case kEdProcCritChoiceName:
            EdListTwoChoiceName(p1, p2, 4025, uint16_t(s.critName0), uint16_t(s.critName1));
            return 0;
        case kEdProcSetEditParent:
            if (Edit* edit = editAt(p1)) {
                edit->parent = int16_t(p2);
                edit->isSub = p2 != 0 ? 1 : 0;
            }
            return 0;
        case kEdProcSetEditName:
            if (Edit* edit = editAt(p1); edit && p2) {
                edit->name = EdListCutText(*reinterpret_cast<const QString*>(p2), kTreeKindNameChars);
            }
            return 0;
        case kEdProcCanHaveSubs:
        case kEdProcTypeAllowsSubs:
            return 1;
        case kEdProcNewSubTooDeep:
            if (p2 > 0 && EdListGetSubLevel(nullptr, this, int16_t(p2)) + 1 > kMaxSubLevel) {
                TFWarnMsg(s.warnTooDeep);
                return 1;
            }
            return 0;
        case kEdProcShowListWindow:
            EdListOpenListWindow(this->listId);
            return 1;
        case kEdProcSetRecordDeleted:
            EdListSetDeletedMsg(p1, p2);
            this->InvalidateTotCache();
            return 0;
        case kEdProcEditIsActive: {
            const Edit* edit = editAt(p1);
            return edit && edit->mIsHidden == 0 ? 1 : 0;
        }
        case kEdProcGetListName:
            if (auto* text = reinterpret_cast<QString*>(p1)) {
                *text = GetIndNSString(p2 != 0 ? 850 : 800, uint16_t(s.listNameIndex));
            }
            return 0;
        default:
            return this->NamedProc(view, message, p1, p2, p3);
        }
    }

    static constexpr int16_t kWarnEmptyName = 72;
    static constexpr int16_t kWarnDuplicate = 81;
    static constexpr int16_t kWarnListFull = 84;
    static constexpr int16_t kWarnNoParent = 89;

protected:
    virtual Setup setup() const = 0;
    // The kind's delete rules; a refusal shows its warning on the window.
    virtual bool DeleteAllowed(EdListConnection* connection, int16_t recNum, TFWindowRef window) = 0;
    bool TreeList() const override { return true; }
};
