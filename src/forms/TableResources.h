#pragma once

// The resources that describe the inside of grids and tab lists: the columns of a line-item grid
// ('MTBL'), the footer form under a grid ('TFTR') and the columns of a tab list ('TLST'), read through
// their record layouts. What the ops, field types and borders mean is the grid's and the tab list's.

#include "core/base/CarbonResourceMgr.h"
#include "dict/gen/ResourcesLayouts.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

inline constexpr int16_t kTableTitleHeightOp = 0x42;
inline constexpr int16_t kTableSeparatorOp = 0x3B;

struct TableColumnsRes {
    int16_t numTitleLines = 1; // until a title-height record says otherwise
    std::vector<TableFieldResource> columns;
    // The number of columns before each separator, in order.
    std::vector<size_t> separatorsAfter;
};

// Reads up to the op 0 (or the end of the bytes). A separator is kept as a position between columns.
TableColumnsRes ReadTableColumns(CarbonResourceMgr::Resource at);
// The 'MTBL' resource of the id; none (reported, continuable) when it is missing.
std::optional<TableColumnsRes> LoadTableColumns(int16_t resID);

inline constexpr int16_t kFooterFieldOp = 2;
inline constexpr int16_t kFooterCheckBoxOp = 6;
inline constexpr int16_t kFooterLabelOp = 10;
inline constexpr int16_t kFooterByColumnOp = 64;
inline constexpr int16_t kFooterByFieldOp = 65;
inline constexpr int16_t kFooterBorderStyleOp = 67;

// One record of a footer: an object (field, check box or label, by column or by field) or a change of the
// border style.
using TableFooterRecord =
    std::variant<TableFtrFieldByColRes, TableFtrFieldByFieldRes, TableFtrCheckBoxByColRes,
                 TableFtrCheckBoxByFieldRes, TableFtrLabelByColRes, TableFtrLabelByFieldRes,
                 TableFtrBorderStyleRes>;

struct TableFooterRes {
    std::vector<TableFooterRecord> records; // in resource order; the mode switches are not kept
};

// Reads up to the op 0. An op the footer does not know ends the reading: its size is unknown. It is
// reported (continuable) and answers none.
std::optional<TableFooterRes> ReadTableFooter(CarbonResourceMgr::Resource at);
std::optional<TableFooterRes> LoadTableFooter(int16_t resID);
// Whether the record makes an object of the footer form.
bool TableFooterMakesObject(const TableFooterRecord& record);

// Reads the columns while the first word of the next record is above 0.
std::vector<CTabListColRes> ReadTabListColumns(CarbonResourceMgr::Resource at);
std::optional<std::vector<CTabListColRes>> LoadTabListColumns(int16_t resID);
