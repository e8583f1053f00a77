#pragma once

// A criteria list as a combo box or pop-up shows it: the list and its views, the rows (named choices, then
// the entries of each view), and from a row (filtered: active entries only) its item, the item's record
// number and the row's text.

#include <QString>

#include <cstdint>
#include <vector>

class EdListType;

class EdListCritResult {
public:
    virtual ~EdListCritResult() = default;

    virtual EdListType* critList() const = 0;
    virtual const std::vector<int16_t>& critViews() const = 0;
    // Rows: the named choices, plus the entries of all views when asked.
    virtual int32_t critRowCount(bool withEntries, bool doFiltered) const = 0;
    // The criterion item of a row; -1 for a row outside.
    virtual int32_t critRowToItem(int32_t row, bool doFiltered) const = 0;
    // The record number of an item (0 for a named choice or none).
    virtual int16_t critItemToRecNum(int32_t item) const = 0;
    // longName 1: the full name; 0: the own name; other: the drop-down text.
    virtual QString critRowText(int32_t row, int16_t longName, bool doFiltered) const = 0;
};
