#pragma once

// The W-2 tracking types: what each tracking code of a payroll item means on the W-2 (the boxes its
// amounts reach and its box 13 code letter), which of them a user may choose for an item, and the box
// list that says which amount slot of the W-2 each box key fills. Both are read once from the program's
// resources ('LIST' 30720 and 'LIST' 30710, resources/payroll/) and kept for the run.
//
// A box key is 100 x line + box: 13 is box 13, 114/214/314 the lines of box 14, 115..715 the checkboxes of
// box 15, 117/118/120/121 state and local wages and tax on line 1 and 217/218/220/221 on line 2.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct W2TrackType {
    int16_t code = 0;
    QString name;   // at most 20 characters
    QString letter; // the box 13 code letter; empty for a type of no box 13 item
    bool selectable = false;
    std::vector<int16_t> boxKeys;
};

// Every tracking type, in the resource's order (the order the payroll item editor offers them); empty when
// the resource is missing or damaged.
const std::vector<W2TrackType>& GetW2TrackTypeListForClient();
// The type of a code; nullptr for an unknown one.
const W2TrackType* FindW2TrackType(int16_t code);

// One pair of the box list: a box key and the form object that shows its amount (30580 + amount slot;
// 30600-30602 are the box 14 lines, 30610-30616 the box 15 checkboxes).
struct W2BoxPair {
    int16_t key = 0;
    int16_t object = 0;
};
// The box list; empty when the resource is missing or damaged.
const std::vector<W2BoxPair>& W2BoxList();

// The stored forms of the two lists (big-endian, a 16-bit count first); nothing when the bytes do not
// hold the whole list.
std::optional<std::vector<W2TrackType>> ParseW2TrackTypes(std::span<const uint8_t> bytes);
std::optional<std::vector<W2BoxPair>> ParseW2BoxList(std::span<const uint8_t> bytes);
