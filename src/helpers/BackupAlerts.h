#pragma once

// The backup utility's error alerts: one row per code, the keys of its texts in the utility's string
// table, its extra buttons and its style.

#include <QString>

namespace helpers {

struct BackupAlert {
    int code = 0;
    const char* titleKey = nullptr;
    const char* explanationKey = nullptr;
    // The buttons after "Button_OK"; nullptr where the alert has none.
    const char* secondButtonKey = nullptr;
    const char* thirdButtonKey = nullptr;
    bool critical = false;
};

// The row of the code; an unknown code gives a row with no texts and no extra buttons.
BackupAlert AlertForCode(int code);
// Codes whose alert leaves its window open for a new entry instead of ending the run.
bool AlertKeepsWindowOpen(int code);
// A text of the utility's string table by its key; the empty text when absent.
QString BackupString(const char* key);

} // namespace helpers
