#pragma once

// What the estimate's line grid shows, accepts and refuses, without its window: the checks of a typed
// cell, deleting lines and group blocks, which cells of a row can be edited, the cells' display formats
// and the Return key. The arithmetic is EstimateCalc's. Line L is grid row L - 1.

#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "timejobs/estimates/EstimateCalc.h"

#include <array>
#include <cstdint>

class TEditType;
class TransType;

// Checks of what is typed; true when the value is refused (with warning 1501/n when warn, except the
// amount limits, which always warn). window: the questions before replacing a group and the one-time
// message about an expense account may be asked.
bool EstimateValidateItem(TEditType& edit, int16_t line, int16_t item, bool warn, bool window);
bool EstimateValidateRate(const TEditType& edit, int16_t line, BalType rate, bool warn);
bool EstimateValidateQuantity(const TEditType& edit, int16_t line, BalType quantity, bool warn,
                              bool markupShown);

// Deletes count lines from line L: an end marker deletes its whole group, a group header asks first
// (2200/8). False when nothing was deleted.
bool EstimateDeleteLines(TEditType& edit, int16_t line, int16_t count, EstimateGridView* grid = nullptr);

// Which of the sixteen columns of line L can be edited.
std::array<bool, EstimateColumn::kCount> EstimateSetupRow(const TransType& trans, int16_t line);
// The display format of line L's cell: -1 blank, 0 the column's own format, else a format.
FormWord EstimateCellFormat(const TEditType& edit, int16_t line, int16_t column);
// Whether the row holds nothing to keep.
bool EstimateLineBlank(const Target& line);
// Return moves down and 0x1005 up unless Return is to act as Tab.
int32_t EstimateMapKey(int32_t key);
