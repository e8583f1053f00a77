#pragma once

// The window in which the user ticks several entries of a list (form 6200): its prompt, a list of the
// criteria list's entries with a check mark before each chosen one, Cancel and OK. A click ticks or clears
// an entry; dragging over further rows gives them the state the first row took.

#include "lists/engine/EdListSelect.h"

#include <cstdint>

inline constexpr int16_t kEdListSelectForm = 6200;
inline constexpr int16_t kEdListSelectPromptObj = 6201;
inline constexpr int16_t kEdListSelectListObj = 6202;

// Runs the window modally over the parent; answers the id of the object that closed it.
int32_t EdListSelectRunForm(EdListSelect& data, TFWindowRef parent);

// Makes the lists' several-entries chooser open this window (done at start-up).
void EdListSelectFormInstall();
