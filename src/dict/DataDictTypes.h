#pragma once

// Small value types that packed layouts hold besides amounts and dates.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <cstdint>

// A time of the other platform's records: seconds, and flags whose bit 15 marks no time.
#pragma pack(push, 2)
struct TimeType70 {
    int32_t seconds = 0;
    int16_t flags = 0;

    static constexpr int16_t kEmptyFlag = static_cast<int16_t>(0x8000);

    bool IsEmpty() const { return (flags & kEmptyFlag) != 0; }
    void SetEmpty() {
        seconds = 0;
        flags = kEmptyFlag;
    }
    void Swap();
    // -1, 0 or 1; an empty time is below every time and equal to another empty one.
    static int Compare(const TimeType70& a, const TimeType70& b);
    bool operator==(const TimeType70&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(TimeType70) == 6);

// Hours as an empty quantity, or the seconds in hours as a quantity with the time flag.
BalType TimeType2BalType(const TimeType70& t);
// An empty amount gives the empty time; else the hours in whole seconds, truncated toward zero.
TimeType70 BalType2TimeType(const BalType& b);

// A date of the other platform's records: day, month and full year; all zero is no date.
struct DateTypeWin {
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    bool operator==(const DateTypeWin&) const = default;
};
static_assert(sizeof(DateTypeWin) == 4);

// No date when month and year are both 0; a year from 1900 on is a full year, below it years since 1900.
DateType GetDate(const DateTypeWin& d);
// The date as full year * 65536 + month * 256 + day; 0 for no date.
uint32_t GetDate(DateType d);
