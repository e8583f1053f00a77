#pragma once

// The ageing axes of the receivables and payables ageing reports: a current column, one column per
// interval of days up to a limit and one for everything older. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>

// Bounds the axis holds whatever the report record says.
inline constexpr int16_t kAgeingMaxInterval = 365;
inline constexpr int16_t kAgeingMaxThrough = 3650;
inline constexpr int32_t kAgeingMaxColumns = 100;

bool CreateAgeingAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInAgeingAxis(NodeTreeType* tree, long start, const Target* line, unsigned long lineRecNum,
                           const Master* header, bool* again);
bool SetZTAgeingAxis(TCritEditType* crit, NodeTreeType* tree, long index);
