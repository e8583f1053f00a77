#pragma once

// The custom form styles (list 17): the customised settings of the sales-form styles by style name, kept in
// memory for the open document only. The list starts empty, is never read from the store and its writes
// change only the in-memory entries.

#include "lists/engine/EdListNamed.h"
#include "records/CustomStyle.h"

struct CustomStyleEdit : EdListViewEditBase, CustomStyle {
    CustomStyleEdit() = default;
    explicit CustomStyleEdit(const CustomStyle& style) : CustomStyle(style) {}
    bool operator==(const CustomStyleEdit& o) const {
        return static_cast<const CustomStyle&>(*this) == static_cast<const CustomStyle&>(o);
    }
};

class CustomStylesEdList : public EdListNamedTemplate<CustomStyle, CustomStyleEdit> {
public:
    CustomStylesEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    // Copies into the element; nothing goes to the store.
    int32_t WriteElement(EdListConnection* connection, int16_t recNum,
                         const EdListItemHdrType& record) override;
    void LoadFromDatabase(const std::vector<EdListStoredRecord>& objects,
                          EdListConnection* connection) override {}
};

// What remembering a style did: its entry, and whether the entry was written.
struct CustomStyleRemembered {
    int16_t recNum = 0;
    bool written = false;
};
// Keeps the style's settings under its name: a style not in the list is added, one there is rewritten only
// when its settings changed.
CustomStyleRemembered CustomStyleRemember(const CustomStyle& style);
// The entry of a style name (deleted entries are not found); 0 when none.
int16_t CustomStyleFind(const QString& name);

std::unique_ptr<EdListType> makeCustomStyleList();
CustomStylesEdList* gpCustomStyleList();
