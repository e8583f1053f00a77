#pragma once

// What the keeper of a document's list entries (the object manager) hears while the lists load: each
// entry read into a list, the store save a load makes, and the end of a list shown in the user's order,
// whose main index it writes from the saved order; and whether a list is shown in the user's order now.
// The keeper registers itself while its document is open; without one the lists load on their own.

#include "lists/engine/EdListStore.h"

#include <cstdint>
#include <optional>

class EdListType;

class EdListLoadObserver {
public:
    virtual ~EdListLoadObserver();

    // One stored entry was read into the list under its record number.
    virtual void didLoadEntry(EdListType& list, const EdListStoredRecord& entry) = 0;

    // Around the store save a load makes: it is the load's own, not a change anyone must follow.
    virtual void willSaveAfterLoad() = 0;
    virtual void didSaveAfterLoad() = 0;

    // The indexes of a list shown in the user's order are built: writes its main index from the saved
    // order (the live entries, then the free numbers below the highest used one, then the rest) and
    // answers the number of live entries; none leaves the built order.
    virtual std::optional<int16_t> writeDisplayOrder(EdListType& list, const EdListLoadData& data) = 0;

    // Whether the list's main index holds the user's own order (then a change of the sort order leaves
    // it as it is); without a keeper every list is in its sorted order.
    virtual bool showsUserOrder(const EdListType& list) const = 0;
};

// The registered observer, or nullptr.
EdListLoadObserver* EdListCurrentLoadObserver();
void EdListSetLoadObserver(EdListLoadObserver* observer);
