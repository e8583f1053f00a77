#pragma once

// The print frame: the rectangle of the page that fields and report lines are placed in, with a moving
// origin that tables, detail areas and report lines push, move and pop. One saved level: a push over a
// pushed frame loses the older one. A width of -1 does not clip; a height of -1 never overflows.

#include "printing/engine/PrintRecords.h"
#include "printing/engine/PrintUnits.h"

#include <string>

// Offset 0, then the printer's page frame; false (the offset already zeroed) when it cannot be had.
bool PR_ResetFrame();
// Saves the frame and makes the area the frame; false for no area.
bool PR_PushFrame(const D_RECT* area);
bool PR_PopFrame();
bool PR_MoveFrameRel(int32_t dx, int32_t dy);
// Whether h more runs past the frame's height.
bool PR_FrameOverflow(int32_t h);
// A page break, then a fresh frame.
bool PR_FormPage(bool last);

// A number aligned on its decimal separator in the rectangle: the whole part right-aligned left of the
// decimal tab, the separator and decimals after it; stars when the whole part cannot fit.
bool PR_PrintDecimalTabStr(const std::string& text, D_RECT rect, const Fmt& format, uint16_t font,
                           const PrColor& color, bool starFill);
