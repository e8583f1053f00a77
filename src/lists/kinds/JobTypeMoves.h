#pragma once

// What a drag in the job type list asks before the entry moves.

#include "core/base/AlertService.h"
#include "lists/engine/EdList.h"

#include <cstdint>

// Whether the entry at main-index position `from` may go to position `to` at sub-level `toSubLevel`: no
// when another entry of its name already has the parent it would get there, which is then told on the
// window.
bool ValidNewPositionInPopup(EdListType* list, int16_t from, int16_t to, int16_t toSubLevel,
                             TFWindowRef window);
