/*
 * Turns the bytes of grid, footer and tab-list resources into vectors of typed records. Each
 * reader peeks at the next 16-bit word without consuming it, picks the record layout from it, and
 * lets `take` read the record and move the cursor to the next one. The Load functions find the
 * resource, report a missing one and pass it to its reader. Reading stays in step only while each
 * record's layout and number of texts match the data.
 */
#include "forms/TableResources.h"

#include "core/base/ErrorHandler.h"
#include "dict/ResourceRead.h"

namespace {

using CarbonResourceMgr::Resource;

constexpr int16_t kMissingResource = 1;
constexpr int16_t kUnknownFooterOp = 2;

// Fewer than two bytes left count as 0, so cut-off data ends the readers' loops just as a closing
// 0 does.
int16_t peek16(const Resource& at) {
    return at.Remaining() >= 2 ? static_cast<int16_t>(static_cast<short>(at)) : int16_t(0);
}

// Moves past the NUL-terminated text at the cursor, then to the next even offset.
void skipText(Resource& at) {
    at.SkipString();
    at.EvenAddr();
}

// Reads a record and moves past its fixed bytes and its texts.
template <class Record>
Record take(Resource& at, const std::unique_ptr<DataDictInfo>& dict, int texts) {
    Record r{};
    CarbonResourceMgr::ReadFrom(&r, *dict, at);
    // The step is the size on disk, not sizeof(Record), and is held to what remains: a 20-byte
    // record with 12 bytes left moves 12, and the next peek then gives 0.
    at += int32_t(std::min(uint32_t(dict->diskSize()), at.Remaining()));
    for (int k = 0; k < texts; ++k)
        skipText(at);
    // Matters for records without texts, since skipText has already evened the offset after a
    // text.
    at.EvenAddr();
    return r;
}

template <class T>
std::optional<T> load(const char (&type)[5], int16_t resID, T (*read)(Resource)) {
    const Resource at(CarbonResourceMgr::fourCC(type), resID);
    if (!at.Exists()) {
        TF_ERROR(kMissingResource, resID, 1);
        return std::nullopt;
    }
    return read(at);
}

} // namespace

TableColumnsRes ReadTableColumns(Resource at) {
    TableColumnsRes out;
    const auto titleDict = TableTitleHeightResource_DD();
    const auto fieldDict = TableFieldResource_DD();
    for (int16_t op; (op = peek16(at)) != 0;) {
        if (op == kTableTitleHeightOp) {
            out.numTitleLines = take<TableTitleHeightResource>(at, titleDict, 0).numTitleLines;
        } else if (op == kTableSeparatorOp) {
            // A separator is a bare two-byte op. Column, column, separator, column gives three
            // columns and the entry 2.
            out.separatorsAfter.push_back(out.columns.size());
            at += 2;
        } else {
            // Any other non-zero op is taken as a column followed by one text.
            out.columns.push_back(take<TableFieldResource>(at, fieldDict, 1));
        }
    }
    return out;
}

std::optional<TableColumnsRes> LoadTableColumns(int16_t resID) {
    return load<TableColumnsRes>("MTBL", resID, &ReadTableColumns);
}

std::optional<TableFooterRes> ReadTableFooter(Resource at) {
    TableFooterRes out;
    bool byField = false;
    for (int16_t op; (op = peek16(at)) != 0;) {
        switch (op) {
        case kFooterByColumnOp:
        case kFooterByFieldOp:
            // The mode holds until the next switch and starts as by column: ops 2, 65, 2 give a
            // by-column field, then a by-field one.
            byField = op == kFooterByFieldOp;
            at += 2;
            break;
        case kFooterBorderStyleOp:
            out.records.emplace_back(take<TableFtrBorderStyleRes>(at, TableFtrBorderStyleRes_DD(), 0));
            break;
        case kFooterFieldOp:
            if (byField)
                out.records.emplace_back(take<TableFtrFieldByFieldRes>(at, TableFtrFieldByFieldRes_DD(), 0));
            else
                out.records.emplace_back(take<TableFtrFieldByColRes>(at, TableFtrFieldByColRes_DD(), 0));
            break;
        case kFooterCheckBoxOp:
            if (byField)
                out.records.emplace_back(
                    take<TableFtrCheckBoxByFieldRes>(at, TableFtrCheckBoxByFieldRes_DD(), 1));
            else
                out.records.emplace_back(
                    take<TableFtrCheckBoxByColRes>(at, TableFtrCheckBoxByColRes_DD(), 1));
            break;
        case kFooterLabelOp:
            if (byField)
                out.records.emplace_back(take<TableFtrLabelByFieldRes>(at, TableFtrLabelByFieldRes_DD(), 1));
            else
                out.records.emplace_back(take<TableFtrLabelByColRes>(at, TableFtrLabelByColRes_DD(), 1));
            break;
        default:
            TF_ERROR(kUnknownFooterOp, op, 1);
            // The records read so far are dropped too, so a caller never gets part of a footer.
            return std::nullopt;
        }
    }
    return out;
}

std::optional<TableFooterRes> LoadTableFooter(int16_t resID) {
    // `load` does not fit here because ReadTableFooter already answers an optional of its own.
    const Resource at(CarbonResourceMgr::fourCC("TFTR"), resID);
    if (!at.Exists()) {
        TF_ERROR(kMissingResource, resID, 1);
        return std::nullopt;
    }
    return ReadTableFooter(at);
}

bool TableFooterMakesObject(const TableFooterRecord& record) {
    return !std::holds_alternative<TableFtrBorderStyleRes>(record);
}

std::vector<CTabListColRes> ReadTabListColumns(Resource at) {
    std::vector<CTabListColRes> out;
    const auto dict = CTabListColRes_DD();
    // A negative word ends the list as 0 does: first words 120, 80, 0 give two columns.
    while (peek16(at) > 0)
        out.push_back(take<CTabListColRes>(at, dict, 1));
    return out;
}

std::optional<std::vector<CTabListColRes>> LoadTabListColumns(int16_t resID) {
    // A resource that exists but holds no columns gives an empty vector, unlike a missing one,
    // which gives none.
    return load<std::vector<CTabListColRes>>("TLST", resID, &ReadTabListColumns);
}
