#pragma once

// The hatch numbers a pattern brush carries (1 to 28): 8 x 8 one-bit patterns, each row a byte with the
// leftmost pixel in the high bit, and the texture brush that paints one in a colour over white.

#include <QBrush>
#include <QColor>

#include <array>
#include <cstdint>

// Brush style 4: the brush paints its hatch pattern.
inline constexpr uint16_t kBrushStylePattern = 4;
inline constexpr uint16_t kHatchPatternCount = 28;

// The rows of a hatch; all zero (nothing set) for a number outside 1-28.
std::array<uint8_t, 8> HatchPatternRows(uint16_t hatch);
// A texture brush repeating the hatch: set bits in the colour, clear bits white. Made once per hatch and
// colour.
QBrush HatchBrush(uint16_t hatch, const QColor& colour);
