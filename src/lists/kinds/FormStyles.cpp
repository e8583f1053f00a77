/*
 * Keeps the document's custom form styles as list entries looked up by exact name.
 * CustomStyleRemember first searches with CustomStyleFind, then rewrites the entry found or adds a
 * fresh one through EdListWriteElement. WriteElement hands the base class a null connection, so
 * the write has no store behind it. The list's proc copies edits into records, clears the first
 * view's form settings and passes the name messages to NamedProc.
 */
#include "lists/kinds/FormStyles.h"

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "records/RecordEntity.h"

CustomStylesEdList::CustomStylesEdList()
    : EdListNamedTemplate(cCustomStylesTableID, kCustomStylesListID, 1, 572, 31, 31, CustomStyleCompare) {}

int32_t CustomStylesEdList::WriteElement(EdListConnection*, int16_t recNum, const EdListItemHdrType& record) {
    return EdListType::WriteElement(nullptr, recNum, record);
}

intptr_t CustomStylesEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcEditToRecord: {
        const auto* edit =
            dynamic_cast<const CustomStyleEdit*>(reinterpret_cast<const EdListViewEditBase*>(p1));
        auto* record = dynamic_cast<CustomStyle*>(reinterpret_cast<EdListItemHdrType*>(p2));
        if (edit && record) {
            // The assignment below copies the whole CustomStyle part, recNum included, so the
            // record's own number is set aside and put back; otherwise the record would take the
            // number the edit carries.
            const int32_t keep = record->recNum;
            *record = static_cast<const CustomStyle&>(*edit);
            record->recNum = keep;
        }
        return 0;
    }
    case kEdProcInitViews:
        if (!views.empty()) {
            EdListView& v = *views[0];
            v.windowId = v.formId = v.popupListId = v.critResId = 0;
            v.hasSubs = v.allowsSetUp = false;
        }
        return 0;
    case kEdProcSetKeyName:
    case kEdProcClearKeyName:
    case kEdProcGetName:
    case kEdProcSetRecordDeleted:
        return NamedProc(view, message, p1, p2, p3);
    default:
        return 0;
    }
}

int16_t CustomStyleFind(const QString& name) {
    CustomStylesEdList* list = gpCustomStyleList();
    if (!list || name.isEmpty()) {
        return 0;
    }
    const int16_t rec = EdListStringToItem(list, 0, name, kSearchExact);
    return rec > 0 && !list->GetElement(rec)->GetDeleted() ? rec : int16_t(0);
}

CustomStyleRemembered CustomStyleRemember(const CustomStyle& style) {
    CustomStylesEdList* list = gpCustomStyleList();
    if (!list || style.name.isEmpty()) {
        return {};
    }
    const int16_t rec = CustomStyleFind(style.name);
    if (rec > 0) {
        CustomStyle current = *list->GetElement(rec);
        CustomStyle updated = style;
        // recNum and delCount come from the stored entry, so the comparison is not upset by them:
        // a style with equal settings then compares equal and nothing is written.
        updated.recNum = current.recNum;
        updated.delCount = current.delCount;
        if (updated == current) {
            return {rec, false};
        }
        return {int16_t(EdListWriteElement(nullptr, list, 0, rec, updated)), true};
    }
    CustomStyle fresh = style;
    fresh.SetDeleted(false);
    // Record number 0 asks for a new entry; an answer of 0 or less is reported as entry 0, not
    // written.
    const int32_t written = EdListWriteElement(nullptr, list, 0, 0, fresh);
    return {int16_t(written > 0 ? written : 0), written > 0};
}

std::unique_ptr<EdListType> makeCustomStyleList() {
    return std::make_unique<CustomStylesEdList>();
}

CustomStylesEdList* gpCustomStyleList() {
    return dynamic_cast<CustomStylesEdList*>(EdListTypeToList(kCustomStylesListID));
}
