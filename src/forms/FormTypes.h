#pragma once

// The words of the form engine's three numbered-message protocols (manager to its procedure, object to
// its manager, manager to an object), the key codes forms see, and the small values shared by all of them.
//
// Every data word and answer is pointer-sized: several messages carry a pointer (the key record, a size or
// a rectangle, a program notice). Where a message packs 16-bit values, the helpers below read them.

#include <cstdint>

using FormWord = intptr_t;

// Bits 0-15 and 16-31 of a word as signed 16-bit values.
constexpr int16_t FormLo16(FormWord word) {
    return static_cast<int16_t>(static_cast<uint32_t>(word) & 0xFFFF);
}
constexpr int16_t FormHi16(FormWord word) {
    return static_cast<int16_t>((static_cast<uint32_t>(word) >> 16) & 0xFFFF);
}
// A 16-bit value in the high half of a word, the low half 0 (messages 1, 2, 10 and 41 carry the save
// sequence's value so).
constexpr FormWord FormValueHigh(int16_t value) {
    return static_cast<FormWord>(
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16));
}
// The answer of an object command (message 9): a command code in the low half, a value in the high half.
constexpr FormWord FormCommandAnswer(int16_t code, int16_t value = 0) {
    return static_cast<FormWord>(static_cast<int32_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16) | static_cast<uint16_t>(code)));
}

// Object ids are 16-bit; -1 names no object. "Go to the object with this id" is answered as the id's
// complement.
inline constexpr int16_t kNoFormObj = -1;

// The standard button ids.
inline constexpr int16_t kOKButtonID = 51;
inline constexpr int16_t kCancelButtonID = 52;
inline constexpr int16_t kHelpButtonID = 53;
inline constexpr int16_t kAskCloseButtonID = 59;

// Key codes as the form window delivers them.
namespace FormKey {
inline constexpr uint16_t kEnter = 3;
inline constexpr uint16_t kTab = 9;
inline constexpr uint16_t kReturn = 13;
inline constexpr uint16_t kBackTab = 25;
inline constexpr uint16_t kEscape = 27;
inline constexpr uint16_t kHome = 515;
inline constexpr uint16_t kEnd = 516;
inline constexpr uint16_t kEscapeLike = 529;
inline constexpr uint16_t kBackReturn = 4101; // moves backward while Return moves between fields
inline constexpr uint16_t kUpArrow = 0xF700;
inline constexpr uint16_t kDownArrow = 0xF701;
inline constexpr uint16_t kLeftArrow = 0xF702;
inline constexpr uint16_t kRightArrow = 0xF703;
inline constexpr uint16_t kFirstLetterAccel = 1360; // A; Z is 1385
inline constexpr uint16_t kFirstDigitAccel = 1386;  // 0; 9 is 1395
inline constexpr uint16_t kLastAccel = 1395;
} // namespace FormKey

// How the focus arrives at an object (`select:focusType:`'s select type).
inline constexpr int16_t kSelectForward = 1;
inline constexpr int16_t kSelectBackward = 2;
// The focus type of the manager's own moves.
inline constexpr int16_t kFocusTypeMove = 2;

// The record behind a key handle (notification 2, message 25): its first 16 bits are the key code.
struct FormKeyRecord {
    uint16_t key = 0;
    uint32_t when = 0;
};

// A menu item being validated: its tag (110 is undo changes) and the menu's own item, when there is one,
// so that a form can retitle it.
class TFValidatedItem;
struct FormMenuItem {
    int32_t tag = 0;
    TFValidatedItem* item = nullptr;
};
