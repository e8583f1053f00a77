#pragma once

// The W-2 tracking types: what each tracking code of a payroll item means on the W-2 (its box and code
// letter), and which of them a user may choose for an item.

#include <QString>

#include <cstdint>
#include <vector>

struct W2TrackType {
    int16_t code = 0;
    QString name;
    QString letter; // the box 12 or box 14 code letter; empty for a box of its own
    bool selectable = false;
    QString box; // the W-2 box the amounts go to; empty for none
};

// Every tracking type, in the order the editor offers them.
const std::vector<W2TrackType>& GetW2TrackTypeListForClient();
// The type of a code; nullptr for an unknown one.
const W2TrackType* FindW2TrackType(int16_t code);
