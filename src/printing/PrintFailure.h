#pragma once

// Print-failure alerts: a job that cannot go on tells the user why.

#include <cstdint>

// Shows message `index` of string group `group` as a warning, at once; nothing while pages are only
// counted. The current printer remembers that it showed one.
void PrintFailMsg(int16_t group, int16_t index);
