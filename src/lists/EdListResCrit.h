#pragma once

// A criteria result over a list, as the pickers read it: its list, its views, the criteria rows shown
// before the entries, and the rows as texts, items and record numbers. The criteria code answers it.

#include <QString>

#include <cstdint>

class EdListType;

class EdListResCritType {
public:
    virtual ~EdListResCritType() = default;

    // The list the result is over; nullptr when it has none.
    virtual EdListType* edList() const = 0;
    virtual int16_t numberOfViews() const = 0;
    // The view number of the result's n-th view (0-based).
    virtual int16_t getView(int16_t n) const = 0;
    // The criteria rows (all, selected ...) shown before the entries.
    virtual int16_t numberOfCrits() const = 0;
    // Row (0-based, criteria rows first) -> item, item -> record number; negative when there is none.
    virtual int32_t indexToItem(int32_t row, bool doFiltered) const = 0;
    virtual int32_t itemToRecNum(int32_t item, bool doFiltered) const = 0;
    // The text of a row: longName 1 the full name, 2 the pop-up text (full name, a tab and the kind).
    virtual QString indexString(int32_t row, int16_t longName, bool doFiltered) const = 0;
};
