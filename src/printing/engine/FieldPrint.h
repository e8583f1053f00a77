#pragma once

// Printing one value into a fixed field: amounts, amounts in words, dates, whole numbers, check boxes,
// strings, strings from a record's text block, multi-line text. Every function takes its rectangle and
// justification from the field inside the current print frame and answers false when the printer could
// not draw (or, where stated, for a missing field).

#include "printing/engine/Fld.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintRecords.h"

#include <string>

// The text; false for no field.
bool PR_PrintString(const char* text, const Fld* fld, uint16_t font);
// "x" when checked; nothing (and true) when not.
bool PR_PrintCheckBox(bool checked, const Fld* fld, uint16_t font);
bool PR_PrintLong(long value, const Fld* fld, uint16_t font);
bool PR_PrintDate(PR_DATE date, const Fld* fld, uint16_t font);
// An empty amount prints nothing; one too wide for the field prints as asterisks.
bool PR_PrintAmt(const PR_VAL& value, const Fld* fld, const Fmt& format, uint16_t font);
// The amount in words in the second field, filled out with asterisks; nothing without a second field.
bool PR_PrintSpellAmt(const PR_VAL& value, const Fld* first, const Fld* second, const Fmt& format,
                      uint16_t font);

// Strings of a text block by offset; kNoText prints nothing and succeeds.
bool PR_PrintBufVal(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font);
// Only the characters that fit the field's width.
bool PR_PrintBufValClip(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font);
bool PR_PrintBufVal1(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font,
                     COL_BORDER border, const PrColor& color, bool clip);
// The payee up to a "{" (what follows is the name's qualifier, never printed); the block is not written.
bool PR_PrintCheckPayee(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font);
// Up to maxLines lines of the string, one field height apart, broken at line ends, spaces and
// punctuation; always true (a failed draw ends the text early).
bool PR_PrintMultiLine(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font,
                       int maxLines);
// The lines the string needs in the field; 0 for no text.
int PR_CalcMultiLine(const PrintTextHandle& block, uint16_t offset, const Fld* fld, uint16_t font);
// The string at the offset; empty for no text.
std::string copyBufVal(uint16_t offset, const PrintTextHandle& block);
