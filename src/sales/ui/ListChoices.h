#pragma once

// Pop-up choices filled from a list (customers, accounts, payment methods), each item carrying its entry's
// record number, as the payment and deposit windows use them.

#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace salesui {

// Fills the choice with the list's entries the test lets through; `none` adds an empty first item (0).
template <class Record>
void FillChoice(QComboBox* box, int16_t listId, const std::function<bool(const Record&)>& wanted,
                bool none = false) {
    const QSignalBlocker quiet(box);
    box->clear();
    if (none)
        box->addItem(QString(), 0);
    EdListType* list = EdListTypeToList(listId);
    if (!list)
        return;
    for (int16_t r = 1; r <= list->HighestUsedRecNum(); ++r) {
        const auto* e = dynamic_cast<const Record*>(list->GetElement(r));
        if (e && !e->GetDeleted() && wanted(*e))
            box->addItem(EdListOwnName(list, r), int(r));
    }
}

// Shows the entry without telling the window (no signal); an entry not offered shows the first item.
inline void ShowChoice(QComboBox* box, int16_t recNum) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(std::max(0, box->findData(int(recNum))));
    if (recNum == 0 && box->findData(0) < 0)
        box->setCurrentIndex(-1);
}

inline int16_t ChosenEntry(const QComboBox* box) {
    return box->currentIndex() >= 0 ? int16_t(box->currentData().toInt()) : int16_t(0);
}

// The entry's name in its list, empty for none.
inline QString EntryName(int16_t listId, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListOwnName(list, recNum) : QString();
}

} // namespace salesui
