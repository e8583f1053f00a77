#pragma once

// The window in which the user ticks several entries of a list: the data it edits (a bit map of the
// criteria list's entries, one row per entry), what a click on a row does to it, and running it. The
// window itself is form code above the lists; it registers its runner at start-up. Without one the
// window cannot open and the selection stays as it was.

#include "core/base/AlertService.h"
#include "core/base/BitSet.h"
#include "lists/engine/EdListCrit.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Title and prompt limits, in characters.
inline constexpr int kEdListSelectTitleChars = 49;
inline constexpr int kEdListSelectPromptChars = 254;

// The window's texts: group, title and prompt (each with %1 for the list's plural name).
inline constexpr int16_t kEdListSelectTexts = 1000;
inline constexpr uint16_t kEdListSelectTitleText = 176;
inline constexpr uint16_t kEdListSelectPromptText = 177;

// Outcomes of the window: cancelled, the choice changed, OK without a change.
inline constexpr int16_t kEdListSelectCancelled = 0;
inline constexpr int16_t kEdListSelectChanged = 1;
inline constexpr int16_t kEdListSelectUnchanged = 2;
// The object that confirms the window.
inline constexpr int32_t kEdListSelectOK = 51;

struct EdListSelect {
    TFBitMap bits; // by record number, 0..highest
    const EdListResCritType* crit = nullptr;
    bool filtered = false;
    int16_t row = -1; // the chosen row, bound to the window's list
    QString title;
    QString prompt;
    std::vector<int16_t> rows; // the entry of each row
    bool dragState = false;    // what the rows of a drag become
    // Names the rows' entries when the criteria list does not hold them yet (an import inside its own
    // uncommitted store transaction); unset: the criteria list names them.
    std::function<QString(int16_t)> nameOf;
};

// The window's data for a selection: its bits are the entries of the criteria list the selection holds.
EdListSelect EdListSelectMake(const EdListResCritType& crit, const EdListSelType& selection,
                              const QString& title, const QString& prompt, bool filtered);
// The window's data over given entries, none ticked, each named by `nameOf`.
EdListSelect EdListSelectMakeRows(std::vector<int16_t> rows, std::function<QString(int16_t)> nameOf,
                                  const QString& title, const QString& prompt);
// The entry of a row; 0 outside.
int16_t EdListSelectRowEntry(const EdListSelect& data, int32_t row);
bool EdListSelectRowChosen(const EdListSelect& data, int32_t row);
// A click on a row: the first row of a drag flips its entry and the drag remembers the new state; later
// rows of the same drag take that state. True when the row's entry changed.
bool EdListSelectClickRow(EdListSelect& data, int32_t row, bool firstOfDrag);

// Runs the window modally over the parent and answers the id of the object that closed it (51: OK).
using EdListSelectRunner = std::function<int32_t(EdListSelect& data, TFWindowRef parent)>;
// Installs the runner and answers the previous one.
EdListSelectRunner EdListSetSelectRunner(EdListSelectRunner runner);

// Runs the installed window over the data; true when it closed by OK (false without a window).
bool EdListSelectRun(EdListSelect& data, TFWindowRef parent);
// The entries ticked, in row order.
std::vector<int16_t> EdListSelectChosen(const EdListSelect& data);

// Lets the user tick entries of the criteria list, starting from the selection. OK answers the new
// selection with outcome 1 when the ticks changed and 2 when not; any other ending answers the old
// selection with outcome 0.
EdListSelType EdListSelectMulti(const EdListResCritType& crit, TFWindowRef parent,
                                const EdListSelType& selection, const QString& title, const QString& prompt,
                                int16_t* outcome, bool filtered);
