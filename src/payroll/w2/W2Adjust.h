#pragma once

// The user's changes to a W-2, stored per employee and tax year as one block: the texts of state line 2,
// of the two localities and of box 14, the box 15 checkboxes, and the balance adjustments (box 13 items as
// their differences from the payroll lines). In memory the block is 212 bytes plus 58 + 38 x lines per
// adjustment; the record holds it from byte 4 (without its size word), least significant byte first.

#include "payroll/w2/W2.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

class SerializedRecordBuffer;

inline constexpr uint32_t kW2DiskHeaderBytes = 154;
inline constexpr uint32_t kW2DiskSpareBytes = 58;
inline constexpr uint32_t kW2AdjustBytes = 58; // an adjustment without lines (its spare line included)
inline constexpr uint32_t kW2LineBytes = 38;

struct W2AdjustBlock {
    uint32_t sizeOfAdjustData = 0;
    uint16_t adjustmentVersion = 1;
    QString locality1, locality2, state2, state2ID;
    std::array<QString, 3> box14;
    std::array<uint8_t, kW2Checkboxes> checkBoxes{};
    std::vector<W2OneBalAdjust> adjusts; // numAdjusts of them
};

// The block's size in memory: 212 + the adjustments' bytes.
uint32_t W2AdjustBlockSize(const W2AdjustBlock& block);
// Writes the block from byte 4 in the buffer's byte order.
SerializedRecordBuffer& operator<<(SerializedRecordBuffer& buffer, const W2AdjustBlock& block);
// Reads sizeOfAdjustData - 4 bytes (preset by the caller) in the buffer's byte order. Counts and line
// counts that claim more than the bytes left, or bytes that cannot be read, give an empty block (its
// size kept) and a log line.
SerializedRecordBuffer& operator>>(SerializedRecordBuffer& buffer, W2AdjustBlock& block);

// The stored bytes of the block (from byte 4) in the byte order, and the block read back from them.
QByteArray EncodeW2AdjustBlock(const W2AdjustBlock& block, int32_t byteOrder);
W2AdjustBlock DecodeW2AdjustBlock(const QByteArray& stored, int32_t byteOrder);

// Adds an adjustment of n empty lines to the list; the new entry.
W2OneBalAdjust& AddBalAdjust(std::vector<W2OneBalAdjust>& list, int n);
void SetTotLines(W2OneBalAdjust& adjust, int n);

// Stores w2's adjustments and texts for its employee and the window's year. False when the store write
// fails, and, with a warning, when the year can have no record because ten other years hold the slots.
bool SaveW2Record(store::TFCoreDataAccess& connection, W2& w2);
// Loads the stored adjustments and texts of w2's employee and year into w2; nothing when none is stored.
void LoadW2Adjustments(store::TFCoreDataAccess& connection, W2& w2);
