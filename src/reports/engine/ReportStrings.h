#pragma once

// The small services of report output: label look-up from a node label, header and footer alignments, the
// time, date, basis and page-number texts of headers and footers, the span code of a date range, and text
// width in a report font. Main thread only.

#include "reports/engine/AxisTree.h"

#include <QString>

#include <cstdint>

class Report;
struct TransDictEntry;

inline constexpr int16_t kLabelStringList = 9450;

// The text of a node label in the bucket (made when *bucket is 0); the null id when the label gives none.
// A kind-2 label's text goes through `format` (its %1) when one is given.
StringBucketStrID LabelLookUp(Report* r, uint16_t* bucket, const RepLabel* label, const QString* format,
                              int32_t kind, int16_t dateFormat);
// The text-format words of the header items from the format's alignment code.
void SetHdrFtrAlign(Report* r);
// Header text-format words.
inline constexpr int32_t kAlignLeft = 0x828;
inline constexpr int32_t kAlignCentre = 0x829;
inline constexpr int32_t kAlignRight = 0x82A;
// Time 0 means now (seconds since 1970).
QString CreateTimeString(int64_t time);
QString CreateDateString(int64_t time, int16_t dateFormat);
QString CreateBasisString(int16_t basis, bool showBasis, bool inThousands);
// The page-number template of the style with ESC '2' where the page number goes.
QString CreatePageNumString(int16_t style);
// The span code of a date range, 0 (one day) to 8 (two years or more).
int16_t DateSpan(DateType from, DateType to);
DateType RepGetEarliestTxDate(const Report* r);
DateType RepGetLatestTxDate(const Report* r);
// The text cut to at most n characters (whole characters).
QString CutToChars(const QString& text, int n);
// A transaction column's width for a new report from its character count.
int16_t DefaultTransColumnWidth(const Report* r, const TransDictEntry& column);
