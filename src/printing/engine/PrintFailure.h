#pragma once

// Print-failure alerts: a job that cannot go on tells the user why. Outside a print view the warning shows
// at once; while the view only counts pages nothing shows; otherwise one pending alert shows after the
// view's drawing pass, so that no alert runs inside a page being drawn.

#include <QString>

#include <cstdint>

// A caution with one OK button that a print job shows at once: the message, the detail below it.
void PrintTellUser(const QString& message, const QString& detail);
// Reports that printing failed with message `index` of string group `group`.
void PrintFailMsg(int16_t group, int16_t index);
// Shows the pending alert: "Printing stopped." with the message as its detail and one OK button. The print
// view calls it when the delay ends.
void DelayedPrintFailMsg();
// After a counting pass that found no page: a failure raised while counting would never be raised again
// by a drawing pass, so it is posted now. True when one was; either way the counting's failure is
// forgotten.
bool PostPrintFailureOfCounting(bool noPages);
// The delay of the pending alert.
inline constexpr int kPrintFailDelayMs = 500;
