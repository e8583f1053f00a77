#pragma once

// What the two spreadsheet destinations share: telling a report cell's text that is a number from one that
// is a text, cleaning texts for a sheet, and turning a cell's formula into the sheet's own syntax (relative
// R1C1 references for SYLK, A1 references for the workbook). Main thread only.

#include "reports/engine/ReportFormulas.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

// The longest cell text taken from a report, in UTF-8 bytes.
inline constexpr int kMaxCellTextBytes = 1023;

struct SheetCellText {
    enum Kind { kEmpty, kNumber, kText };
    Kind kind = kEmpty;
    // A number in machine form ("-1234.56"), or the cleaned text.
    QString value;
};

// The report's text of a data cell, with the system's decimal and thousands separators. A text of digits
// and separators, with a leading "(" and trailing ")", a leading or trailing "-" or a trailing "%", is a
// number when it holds at least one digit and at most one decimal separator.
SheetCellText ClassifyCellText(const QString& text, QChar decimal, QChar thousands);
// With the system's separators.
SheetCellText ClassifyCellText(const QString& text);

// The text cut to kMaxCellTextBytes on a character boundary, each line break (CR LF, CR or LF) one space,
// and every other character below 0x20 but tab dropped. With xmlSafe, characters XML 1.0 cannot hold go too.
QString CleanSheetText(const QString& text, bool xmlSafe);

// A machine number divided by 100, exactly ("12.5" gives "0.125").
QString PercentToFraction(const QString& number);

// A1 column letters: 1 "A", 26 "Z", 27 "AA", 702 "ZZ".
QString SheetColumnLetters(int32_t column);

// Where a formula's cells lie in the sheet and which syntax to write.
struct SheetFormulaPlace {
    int32_t bodyBaseRow = 0;
    int32_t firstDataColumn = 0;
    int32_t targetRow = 0;
    int32_t targetColumn = 0;
    bool a1 = false; // A1 references without the leading "E" (workbook); else R1C1 after "E" (SYLK)
};

// The formula text of a computed cell; nothing when it would pass the syntax's length limits (the caller
// writes the value instead).
std::optional<QString> ComposeSheetFormula(const ReportCellFormulaType& formula,
                                           const SheetFormulaPlace& place);
