/*
 * Builds and edits the tick state behind a window where the user picks several list entries, and
 * turns the result back into a selection. Ticks are kept in a bit map by record number, while a
 * separate row vector gives the display order, so clicks and queries first translate a row into
 * its record number. The window itself is a replaceable callback held here, which gets the data by
 * reference and changes it in place.
 */
#include "lists/engine/EdListSelect.h"

#include "lists/engine/EdListEdit.h"

#include <algorithm>
#include <utility>

namespace {

// Being a function-local static, the runner is constructed on first use, so it can be installed
// even during static initialisation. It is empty until then.
EdListSelectRunner& runner() {
    static EdListSelectRunner r;
    return r;
}

} // namespace

EdListSelect EdListSelectMake(const EdListResCritType& crit, const EdListSelType& selection,
                              const QString& title, const QString& prompt, bool filtered) {
    EdListSelect data;
    // Only the address is kept, so the criteria object must outlive the returned data.
    data.crit = &crit;
    data.filtered = filtered;
    data.title = EdListCutText(title, kEdListSelectTitleChars);
    data.prompt = EdListCutText(prompt, kEdListSelectPromptChars);
    EdListType* list = crit.critList();
    if (!list) {
        return data;
    }
    data.bits = EdListNewBitMap(list);
    EdListSelHandleToBitString(list, 0, selection, data.bits);
    // Only the criteria list's own entries can be ticked.
    for (int32_t rec = 1; rec < data.bits.size(); ++rec) {
        if (data.bits.GetBit(rec) && !crit.critResItemInCrit(int16_t(rec), nullptr)) {
            data.bits.ClearBit(rec);
        }
    }
    data.rows = crit.entryRecNums(filtered);
    return data;
}

EdListSelect EdListSelectMakeRows(std::vector<int16_t> rows, std::function<QString(int16_t)> nameOf,
                                  const QString& title, const QString& prompt) {
    EdListSelect data;
    data.title = EdListCutText(title, kEdListSelectTitleChars);
    data.prompt = EdListCutText(prompt, kEdListSelectPromptChars);
    int16_t highest = 0;
    for (const int16_t rec : rows) {
        highest = std::max(highest, rec);
    }
    // Sized by the highest record number, not the row count: rows 7, 3, 5 need 8 bits, 0 to 7.
    data.bits = TFBitMap(int32_t(highest) + 1);
    data.rows = std::move(rows);
    data.nameOf = std::move(nameOf);
    return data;
}

int16_t EdListSelectRowEntry(const EdListSelect& data, int32_t row) {
    return row >= 0 && size_t(row) < data.rows.size() ? data.rows[size_t(row)] : int16_t(0);
}

bool EdListSelectRowChosen(const EdListSelect& data, int32_t row) {
    const int16_t rec = EdListSelectRowEntry(data, row);
    return rec > 0 && data.bits.GetBit(rec);
}

// Dragging from a ticked row over an unticked and a ticked one sets dragState to false: the first
// is cleared, the second already matches and answers false, the third is cleared.
bool EdListSelectClickRow(EdListSelect& data, int32_t row, bool firstOfDrag) {
    const int16_t rec = EdListSelectRowEntry(data, row);
    if (rec <= 0 || rec >= data.bits.size()) {
        return false;
    }
    const bool was = data.bits.GetBit(rec);
    if (firstOfDrag) {
        data.dragState = !was;
    }
    if (data.dragState == was) {
        return false;
    }
    if (data.dragState) {
        data.bits.SetBit(rec);
    } else {
        data.bits.ClearBit(rec);
    }
    return true;
}

EdListSelectRunner EdListSetSelectRunner(EdListSelectRunner r) {
    return std::exchange(runner(), std::move(r));
}

bool EdListSelectRun(EdListSelect& data, TFWindowRef parent) {
    return runner() && runner()(data, parent) == kEdListSelectOK;
}

std::vector<int16_t> EdListSelectChosen(const EdListSelect& data) {
    std::vector<int16_t> chosen;
    for (const int16_t rec : data.rows) {
        if (rec > 0 && data.bits.GetBit(rec)) {
            chosen.push_back(rec);
        }
    }
    return chosen;
}

EdListSelType EdListSelectMulti(const EdListResCritType& crit, TFWindowRef parent,
                                const EdListSelType& selection, const QString& title, const QString& prompt,
                                int16_t* outcome, bool filtered) {
    // Set before the early returns below, so they all report a cancelled window.
    if (outcome) {
        *outcome = kEdListSelectCancelled;
    }
    if (!crit.critList() || !runner()) {
        return selection;
    }
    EdListSelect data = EdListSelectMake(crit, selection, title, prompt, filtered);
    // Compared with the final bits, so a tick made and then taken back counts as unchanged.
    const TFBitMap before = data.bits;
    if (runner()(data, parent) != kEdListSelectOK) {
        return selection;
    }
    if (outcome) {
        *outcome = data.bits == before ? kEdListSelectUnchanged : kEdListSelectChanged;
    }
    return crit.bitStringResToEdListSel(selection, data.bits);
}
