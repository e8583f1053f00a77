#pragma once

// The figures of a generated report and the live lists that feed them: one flat array of amount cells
// addressed by row, column and sub-column node, the line counts kept on axis nodes, the creation of a
// report's lists and the way every report list answers its list's notices. Main thread only.

#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TxList.h"

#include <cstdint>
#include <functional>

// ---- Cells

// Sizes the report's cells for its trees (rows x columns x sub-columns, 1 without sub-columns) and fills
// them with money zero.
void AllocReportCells(ReportDefType* report);
// The cell at (a, b, c) in the layout of the report's class; null (and a continuable internal error)
// when an index falls outside the cells.
CellType* GetBalArrayCell(ReportDefType* report, int32_t a, int32_t b, int32_t c);
// A missed cell reads money zero and takes no write.
BalType GetBalFromArray(ReportDefType* report, int32_t a, int32_t b, int32_t c);
void SetBalInArray(ReportDefType* report, BalType amount, int32_t a, int32_t b, int32_t c);
void AddBalToArray(ReportDefType* report, BalType amount, int32_t a, int32_t b, int32_t c);
void SubBalFromArray(ReportDefType* report, BalType amount, int32_t a, int32_t b, int32_t c);

inline constexpr int16_t kCellIndexOutside = 1860;

// ---- Line counts on nodes

uint32_t GetTxRefCount(const NodeTreeType* tree, int32_t index);
// One line into or out of the node and its ancestors; position -1 when the report keeps no list
// positions. The flag (may be null) tells whether this line set or cleared the node's firstTx.
void IncTxRefCount(NodeTreeType* tree, int32_t index, int32_t position, bool* first);
void DecTxRefCount(NodeTreeType* tree, int32_t index, int32_t position, bool* emptied);
void IncBegBalRefCount(NodeTreeType* tree, int32_t index);
void DecBegBalRefCount(NodeTreeType* tree, int32_t index);
// Keep firstTx right when a line is put into or taken out of the list at the position.
void BumpUpFirstTargs(NodeTreeType* tree, int32_t position);
void BumpDownFirstTargs(NodeTreeType* tree, int32_t position);

// ---- Report lists

// Flags of RptCreateTxList.
inline constexpr uint32_t kRptListNoticesOnly = 1;
// The list is searched item by item, each item's first element seeded with its figures.
inline constexpr uint32_t kRptListSearchItems = 64;
// The procedures read only the lines' values: the search makes no store object per line.
inline constexpr uint32_t kRptListValuesOnly = 256;
// As values only, and the procedures read no line texts: the search fetches the lines' keys, figures,
// dates and flags alone.
inline constexpr uint32_t kRptListNarrowRead = 512;
// With notices only: the list is made without a search; its maker delivers the figures itself.
inline constexpr uint32_t kRptListNoSearch = 1024;
// A cash-basis or cash-flow list whose search by date reads only the lines its filter changes; its maker
// delivers the lines that count as they stand.
inline constexpr uint32_t kRptListCashPortionsOnly = 2048;

// What the list creation reads of the company: the connection the lists search, and the find report's
// per-user filter. The current company document's by default; tests install theirs.
struct ReportListSource {
    std::function<TFConnection*()> connection;
    std::function<TxListProc()> findFilter;
};
ReportListSource& ReportLists();

// Makes one of the report's lists (the report is the list's reference value); none when the list could
// not be made. The filter kind says which cash filter the filter procedure is; a narrow read with
// readFields fetches only the fields the report's procedures read.
std::unique_ptr<TxList> RptCreateTxList(ReportDefType* report, TCritType& criteria, TxListProc notify,
                                        TxListProc filter, TxListFilterKind filterKind, uint16_t itemSize,
                                        uint32_t flags,
                                        std::shared_ptr<const LineFields> readFields = nullptr);
// Whether a new earliest or latest transaction date has made the report's period axis wrong.
bool ReportShouldRegen(ReportDefType* report);

// What every report list does first with a line added, removed or changed (notices 41-43): true when the
// report is already due for a regeneration or the change needs one (then asked for here), false when the
// report may follow the change in place.
bool RptLineChangeRegens(ReportDefType* report, int16_t message, const TxUpdate* notice);

// What a report kind does with one line of a notice: 0 a line found while the list is read, 1 a line
// added, 2 a line removed.
using ReportLineProc = std::function<void(ReportDefType* report, TxList& list, const Target& line,
                                          const Master* header, uint32_t recNum, int16_t mode)>;
// Answers one notice of a report list the way every report list does. Lists that add the lines they are
// read with (notice 45) pass addsOnRead; lists read in order afterwards pass false. Always 0.
int32_t RptListNotice(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                      int32_t value, const ReportLineProc& lineProc, bool addsOnRead);

// A line's transaction header, read from the store at most once and only when first asked for.
class RptLineHeader {
public:
    explicit RptLineHeader(int32_t master) : master_(master) {}
    // Null when the store has no such transaction or no connection is open.
    const Master* get();

private:
    int32_t master_;
    bool read_ = false, have_ = false;
    Master header_;
};

// The running balance of one list read: the read holds it and its builder resets it, so that a report
// message delivered during another report's read cannot touch it. Op 1 sets it to the amount, op 2 adds
// the amount, any other op leaves it; the answer is the value afterwards.
struct RptRunningBal {
    BalType value = DollarType(0, 0, true);
};
BalType RptTxRunningBal(RptRunningBal& balance, int16_t op, BalType amount);
