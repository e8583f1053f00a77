/*
 * Supplies the engine with static tables of reports, axes and drawing callbacks, and carries a
 * report's settings to and from a tagged byte buffer. The engine enters through the registered
 * table rows: message 0 to a report procedure builds the report, 1 memorizes its settings and 2
 * restores them. Saving and restoring walk the same tag tables, so a setting's tag, size and byte
 * order must agree on both sides. After a restore, the fields derived from the detail kind are
 * computed again. Work on a report goes through a checked cast to TEJReportDef, which yields null
 * for other kinds.
 */
#include "timejobs/reports/TEJReports.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "dict/TagBuf.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "records/ByteOrder.h"
#include "reports/center/ReportToolbars.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportManager.h"
#include "reports/kinds/TransReports.h"
#include "timejobs/time/TActList.h"
#include "transactions/txlist/TCrit.h"

#include <array>
#include <cstring>
#include <functional>

namespace {

// Fills the fields all rows share. The layout and filter dialog stay at their defaults until
// reportRows sets them, and the finish function may be replaced there.
CreateReportFuncs reportRow(int16_t id, bool (*create)(ReportDefType*, ReportDefType*),
                            bool (*toolbar)(ReportDefType*)) {
    CreateReportFuncs row;
    row.reportID = id;
    row.create = create;
    row.finish = TEJRptFinishCreate;
    row.toolbar = toolbar;
    row.classCode = kRptDefClassTEJ;
    return row;
}

// The creators of the profitability and estimate summaries.
bool (*profEstCreator(int16_t id))(ReportDefType*, ReportDefType*) {
    // The job and item detail variants share the item creators, so those creators are reached
    // under more than one id. Null means the id belongs to another group, and reportRows goes on
    // to its next test.
    switch (id) {
    case kTEJJobProfit:
        return TEJRptCreateJobProfitability;
    case kTEJJobEstimates:
        return TEJRptCreateJobEstimateCompare;
    case kTEJItemProfit:
        return TEJRptCreateItemProfitability;
    case kTEJItemEstimates:
    case kTEJJobEstimatesDetail:
        return TEJRptCreateItemEstimateCompare;
    case kTEJJobProfitDetail:
        return TEJRptCreateItemProfitability;
    default:
        return nullptr;
    }
}

// Reports whose creators are not part of the program yet keep their row: the engine then says the kind
// cannot be made, and the memorized-report converter still knows the id.
const std::array<CreateReportFuncs, 15>& reportRows() {
    // Built once, on first use, and kept for the life of the program, so the row pointers passed
    // to RptListAdd stay valid.
    static const std::array<CreateReportFuncs, 15> rows = [] {
        std::array<CreateReportFuncs, 15> out{};
        // Fourteen ids for fifteen slots: the last slot is kept for the end marker. The gap at 123
        // is harmless to lookups because they compare ids and do not index by them.
        const int16_t ids[] = {120, 121, 122, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134};
        for (size_t i = 0; i < std::size(ids); ++i) {
            const int16_t id = ids[i];
            const bool time = id >= kTEJTimeByName && id <= kTEJTimeByItem;
            if (const auto create = profEstCreator(id)) {
                out[i] = reportRow(id, create, TEJDoSummaryToolbar);
                out[i].layout = id == kTEJJobProfit || id == kTEJJobProfitDetail || id == kTEJItemProfit
                                    ? TEJDoProfSmryLayout
                                    : TEJDoEstProfSmryLayout;
                // Replaces the finish function that reportRow has just set, so this must come
                // after the row is assigned.
                if (id == kTEJJobProfitDetail || id == kTEJJobEstimatesDetail)
                    out[i].finish = TEJItemZTRptFinishCreate;
                continue;
            }
            if (id == kTEJJobDetail || id == kTEJItemDetail) {
                out[i] = reportRow(
                    id, id == kTEJJobDetail ? TEJRptCreateJobDetailReport : TEJRptCreateItemDetailReport,
                    DoTxToolbarNoCol2Dates);
                out[i].layout = [](ReportDefType* r) { return DoTransLayoutNoSort(r, true, false); };
                continue;
            }
            if (id == kTEJTimeDetail) {
                out[i] = reportRow(id, TEJRptCreateTimeDetailReport, DoTxToolbarNoCol2Dates);
                out[i].layout = TEJDoTMTransLayout;
                continue;
            }
            // What is left after the groups above: the time reports, progress billing and the job
            // type report. An id matching none of them gets a null creator, which
            // RegisterTEJReports skips.
            out[i] = reportRow(id,
                               time                        ? TEJRptCreateTimeReport
                               : id == kTEJProgressBilling ? TEJRptCreateProgressBilling
                               : id == kTEJJobTypeGlance   ? TEJCreateJobTypeGR
                                                           : nullptr,
                               time ? TEJDoSummaryToolbar : DoTxToolbarNoCol2Dates);
            if (id == kTEJProgressBilling || id == kTEJJobTypeGlance)
                out[i].layout = [](ReportDefType* r) { return DoTransLayoutNoSort(r, true, true); };
            if (time)
                out[i].layout = TEJDoSummaryLayout;
        }
        // A second pass, because the filter dialogs follow other id groups than the creators do
        // and the branches above leave early with continue.
        for (CreateReportFuncs& row : out) {
            const int16_t id = row.reportID;
            if ((id >= kTEJTimeByName && id <= kTEJTimeByItem) || id == kTEJTimeDetail)
                row.filterDialog = TEJRptCritDialog;
            else if (id == kTEJJobEstimates || id == kTEJJobEstimatesDetail || id == kTEJItemEstimates)
                row.filterDialog = TEJRptCritDialogExt;
        }
        // Walks over the table stop at this id and not at a null creator, since a row in the
        // middle may have no creator.
        out[14].reportID = kRptTableEnd;
        return out;
    }();
    return rows;
}

// ---- The customer:job list axis (81): one total node, no rows of its own.

bool CreateELCustAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    // A report that is to be modified on opening gets the list text in a second place of the total
    // node as well; otherwise that text is none.
    const bool waiting = def->report && def->report->modifyOnOpen;
    const int32_t total =
        AllocTotalNode(tree, -1, -1, 0, 0, 30, 1, 7400, NodeText::none(), NodeText::fromList(95),
                       waiting ? NodeText::fromList(95) : NodeText::none(), 0);
    // A negative index means no node was allocated; it must be refused before it is used as a
    // subscript below.
    if (total < 0)
        return false;
    tree->nodes[size_t(total)].quantity = 1;
    // The report remembers the index of its total node. An axis built for another kind of report,
    // or for none, simply skips this.
    if (TEJReportDef* report = TEJReportOf(def->report))
        report->totalNode = total;
    return true;
}
// This axis has no rows to find, so the answer is -1 for any transaction, with the repeat flag
// cleared when the caller passes one.
int32_t FindInELCustAxis(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool* again) {
    if (again)
        *again = false;
    return -1;
}
bool SetZTELCustAxis(TCritEditType*, NodeTreeType*, long) {
    return true;
}
void SetTCritELCustAxis(NodeTreeType*, TCritType*) {}

// Also answers -1, but for another reason than the customer list axis: this axis has rows, and
// they are not matched here.
int32_t FindTActRowAsLine(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool* again) {
    // The time rows are found by the activity reader itself.
    if (again)
        *again = false;
    return -1;
}
bool SetZTTimeAxisRow(TCritEditType*, NodeTreeType*, long) {
    return true;
}
void SetTCritTimeAxis(NodeTreeType* tree, TCritType*) {
    ReportDefType* report = tree ? tree->report : nullptr;
    if (!report || !report->critEdit)
        return;
    // On this axis only the second name criterion keeps a type; the other four are cleared
    // together. The change is made in the report's own criteria, not in the TCritType passed in.
    TCritEditType& c = *report->critEdit;
    c.tactNameCrit.types = c.itemCrit.types = c.tactPayItemCrit.types = c.tactClassCrit.types = 0;
    c.tactName2Crit.types = 1;
}
int32_t FindTActInCompare(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool* again) {
    if (again)
        *again = false;
    return -1;
}
bool SetZTTEJCompareAxis(TCritEditType*, NodeTreeType*, long) {
    return true;
}

// ---- Memorized settings: byte-order helpers.

void put16(std::vector<uint8_t>& out, uint16_t v, int32_t order) {
    // With 0x1234, big order appends 12 34 and little order 34 12. Any order value other than
    // kByteOrderBig is taken as little.
    if (order == kByteOrderBig) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    } else {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
}
// The halves must be ordered as well as the bytes within them: 0x11223344 becomes 11 22 33 44 in
// big order and 44 33 22 11 in little order.
void put32(std::vector<uint8_t>& out, uint32_t v, int32_t order) {
    if (order == kByteOrderBig) {
        put16(out, uint16_t(v >> 16), order);
        put16(out, uint16_t(v), order);
    } else {
        put16(out, uint16_t(v), order);
        put16(out, uint16_t(v >> 16), order);
    }
}
// Reads two bytes without a length check, so the caller must have tested the record size first.
uint16_t get16(const uint8_t* p, int32_t order) {
    return order == kByteOrderBig ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}
// Inverse of put32; four bytes must be readable at p.
uint32_t get32(const uint8_t* p, int32_t order) {
    return order == kByteOrderBig ? (uint32_t(get16(p, order)) << 16) | get16(p + 2, order)
                                  : get16(p, order) | (uint32_t(get16(p + 2, order)) << 16);
}

// The flag records, in their write order.
struct FlagTag {
    // Ties a tag to a report field through a member pointer, so writing, clearing and reading run
    // over one table. A new flag needs just one more row in it.
    uint16_t tag;
    uint8_t TEJReportDef::*field;
};
constexpr FlagTag kFlagTags[] = {
    {kTMTagBilled, &TEJReportDef::billedCol},         {kTMTagUnbilled, &TEJReportDef::unbilledCol},
    {kTMTagUnbillable, &TEJReportDef::unbillableCol}, {kTMTagEstimate, &TEJReportDef::estimateCol},
    {kTMTagProfitPct, &TEJReportDef::profitPct},      {kTMTagProfitDiff, &TEJReportDef::profitDiff},
    {kTMTagCostPct, &TEJReportDef::costPct},          {kTMTagCostDiff, &TEJReportDef::costDiff},
    {kTMTagRevenuePct, &TEJReportDef::revenuePct},    {kTMTagRevenueDiff, &TEJReportDef::revenueDiff},
    {kTMTagEstCost, &TEJReportDef::estCost},          {kTMTagEstRevenue, &TEJReportDef::estRevenue},
    {kTMTagActCost, &TEJReportDef::actCost},          {kTMTagActRevenue, &TEJReportDef::actRevenue},
};

// The criteria records: tag, field, list.
struct CritTag {
    // The list id says which list the criterion's entries belong to; writer and reader both turn
    // it into a list with EdListTypeToList.
    uint16_t tag;
    EdListCritType TCritEditType::*field;
    int16_t listID;
};
constexpr CritTag kCritTags[] = {
    {kTMTagWorker, &TCritEditType::tactNameCrit, kNamesListID},
    {kTMTagJob, &TCritEditType::tactName2Crit, kNamesListID},
    {kTMTagItem, &TCritEditType::itemCrit, kItemsListID},
    {kTMTagPayItem, &TCritEditType::tactPayItemCrit, kPayItemsListID},
    {kTMTagClass, &TCritEditType::tactClassCrit, kClassesListID},
    {kTMTagJobType, &TCritEditType::tactJobTypeCrit, kJobTypesListID},
};

// Takes the bytes by value because the record wraps a plain pointer to them: they have to stay
// alive until AddRecord returns. The callers have already put them in the target order, hence the
// buffer that does not flip. The length is passed in sixteen bits.
bool addBytes(UTagBufWriter& w, uint16_t tag, std::vector<uint8_t> bytes) {
    NoFlipRecordBuffer record(bytes.data(), uint16_t(bytes.size()));
    return w.AddRecord(UTag{tag, 1, 0}, &record);
}

// The memorized dictionary: its byte length, the column count, the stored size, then per column its id,
// width and visibility.
constexpr size_t kDictHeader = 6, kDictEntry = 6;
// Two columns give a length word of 6 + 2 * 6 = 18, which readDict compares with the record's real
// size.
std::vector<uint8_t> dictBytes(const MemTxDict& dict, int32_t order) {
    std::vector<uint8_t> out;
    put16(out, uint16_t(kDictHeader + dict.entries.size() * kDictEntry), order);
    put16(out, uint16_t(dict.totCols), order);
    put16(out, uint16_t(dict.dictSize), order);
    for (const MemTxDictEntry& e : dict.entries) {
        put16(out, uint16_t(e.colID), order);
        put16(out, uint16_t(e.width), order);
        out.push_back(e.visible ? 1 : 0);
        // Padding that brings the column to the six bytes of kDictEntry; readDict ignores its
        // value.
        out.push_back(0);
    }
    return out;
}
// Accepts a header followed by whole columns only. A size of 18 leaves 12 bytes, two columns; a
// size of 20 leaves 14, which is not a multiple of 6 and is refused. A record of just the header
// passes, with no columns.
bool readDict(TEJReportDef& report, const uint8_t* data, size_t size, int32_t order) {
    // The length word is the record's own claim: it must agree with the bytes the record holds.
    if (!data || size < kDictHeader || get16(data, order) != size || (size - kDictHeader) % kDictEntry != 0)
        return false;
    // Filled apart from the report and handed over at the end, so a bad visibility byte leaves the
    // report's present dictionary untouched.
    auto dict = std::make_unique<MemTxDict>();
    dict->totCols = int16_t(get16(data + 2, order));
    dict->dictSize = int16_t(get16(data + 4, order));
    for (size_t at = kDictHeader; at < size; at += kDictEntry) {
        const uint8_t* p = data + at;
        if (p[4] > 1)
            return false;
        dict->entries.push_back({int16_t(get16(p, order)), int16_t(get16(p + 2, order)), p[4] == 1});
    }
    report.memTxDict = std::move(dict);
    // From now on each regeneration refreshes the memorized dictionary through TEJRptMsgProc.
    report.txDictMemorized = true;
    return true;
}

// Decides whether a dictionary record is written. Reading does not ask: a dictionary record is
// accepted whatever the report's class.
bool usesDictionary(const ReportDefType& report) {
    return report.reportClass == kTEJTimeDetailStyle || report.reportClass == 22 ||
           report.reportClass == kTEJProfitDetailStyle;
}

bool writeCriteria(UTagBufWriter& w, const TCritEditType& c, int32_t order) {
    // Two bytes of flags and four of magnitude make the six that readRecord demands for a
    // duration.
    std::vector<uint8_t> duration;
    put16(duration, c.tactAmount.FlagWord(), order);
    put32(duration, c.tactAmount.Magnitude(), order);
    std::vector<uint8_t> status;
    // The cast keeps the bit pattern, so a negative choice survives: -1 is stored as 0xFFFF and
    // read back as -1.
    put16(status, uint16_t(c.billingChoice), order);
    if (!addBytes(w, kTMTagDuration, duration) || !addBytes(w, kTMTagDurationRule, {c.tactFlag}) ||
        !addBytes(w, kTMTagBillingStatus, status))
        return false;
    for (const CritTag& t : kCritTags)
        if (!WriteEdListCritToBuf(w, t.tag, c.*t.field, EdListTypeToList(t.listID), order))
            return false;
    return true;
}

// One record of a restore; false ends the reading with a failure.
bool readRecord(TEJReportDef& report, UTagBufReader& r, const UTag& tag) {
    // A flag is on because its record is present; the record needs no data. If it carries some, it
    // is fetched and dropped so the reader moves past it.
    for (const FlagTag& f : kFlagTags)
        if (tag.tag == f.tag) {
            report.*f.field = 1;
            if (tag.dataSize != 0)
                r.GetNextRecord();
            return true;
        }
    const int32_t order = r.byteOrder();
    TCritEditType* c = report.critEdit.get();
    // Must come before the GetNextRecord call below: MakeEdListCritFromBuf is given the reader and
    // takes the record's data itself.
    for (const CritTag& t : kCritTags)
        if (tag.tag == t.tag)
            return c && MakeEdListCritFromBuf(EdListTypeToList(t.listID), c->*t.field, r);
    const uint16_t size = tag.dataSize;
    const uint8_t* data = r.GetNextRecord();
    switch (tag.tag) {
    case kTMTagTimeFormat:
        // Each fixed-size setting insists on its exact size, which is also what makes the
        // unchecked get16 and get32 calls valid.
        if (!data || size != 1)
            return false;
        report.timeFormat = data[0];
        return true;
    case kTMTagSourceReport:
    case kTMTagDetailKind:
        if (!data || size != 2)
            return false;
        (tag.tag == kTMTagSourceReport ? report.sourceReport : report.detailKind) =
            int16_t(get16(data, order));
        return true;
    case kTMTagDuration:
        if (!data || size != 6 || !c)
            return false;
        c->tactAmount.SetRaw(get16(data, order), get32(data + 2, order));
        return true;
    case kTMTagDurationRule:
        if (!data || size != 1 || !c)
            return false;
        c->tactFlag = data[0];
        return true;
    case kTMTagBillingStatus:
        if (!data || size != 2 || !c)
            return false;
        c->billingChoice = int16_t(get16(data, order));
        return true;
    case kTMTagDictionary:
        return readDict(report, data, size, order);
    // An unknown tag fails the whole restore, so a record added to the writer needs its case here
    // too.
    default:
        return false;
    }
}

// Bit 22 is 0x400000, the same mask the progress billing report uses.
constexpr uint32_t kEstimatesOnly = 1u << 22;

} // namespace

// Derives the sign, total and filter fields from detailKind, which is the only one of them that is
// memorized here as a setting of its own. Other reports, and kinds outside 0 to 4, are left as
// they are. For kind 1 the job detail does not negate and the item detail does; for kind 0 it is
// the other way round.
void ApplyTEJDetailKind(TEJReportDef& report) {
    const int16_t id = report.reportDefType;
    if (id != kTEJJobDetail && id != kTEJItemDetail)
        return;
    const int16_t kind = report.detailKind;
    if (kind < 0 || kind > 4)
        return;
    // The job detail shows everything but its costs with the other sign; the item detail its costs.
    report.negateAmounts = id == kTEJJobDetail ? kind != 1 : kind == 1;
    // Kinds 3 and 4 replace the view mask outright; kinds 0 to 2 leave the mask and posting filter
    // as they find them.
    if ((kind == 3 || kind == 4) && report.critEdit) {
        report.critEdit->viewMask = int32_t(kEstimatesOnly);
        report.critEdit->postingFilter = 0; // estimates do not post
    }
    // The estimated-cost detail shows each line's cost total.
    report.useNominalTotal = report.detailKind == 3;
    // An inventory line's asset side is neither cost nor revenue of a job; the job detail's signs are its
    // kind's, whatever its filters name.
    if (report.critEdit)
        report.critEdit->noAssetSideLines = true;
    report.keepSignMode = id == kTEJJobDetail;
    // The tree holds its own copy of the sign, so one that already exists has to be brought into
    // line.
    if (report.tree)
        report.tree->negateAmounts = report.negateAmounts;
}

namespace {

// Here a is a pointer to the vector to fill and b the byte order. The result is 1 for success and
// 2 for failure.
int32_t memorize(ReportDefType* report, intptr_t a, intptr_t b) {
    TEJReportDef* r = TEJReportOf(report);
    auto* out = reinterpret_cast<std::vector<uint8_t>*>(a);
    if (!r || !out)
        return 2;
    // Built in a local vector, so a failure leaves the caller's bytes unchanged.
    std::vector<uint8_t> built;
    if (!BuildTMMemorizeBuf(*r, built, int32_t(b)))
        return 2;
    *out = std::move(built);
    return 1;
}

// The result runs differently from memorize: 0 means restored and 1 means failed.
int32_t restore(ReportDefType* report, intptr_t a, intptr_t b) {
    TEJReportDef* r = TEJReportOf(report);
    const auto* bytes = reinterpret_cast<const std::vector<uint8_t>*>(a);
    return r && bytes && UseTMMemorizeBuf(*r, *bytes, int32_t(b)) ? 0 : 1;
}

void setMessageProc(ReportDefType* report) {
    RptSetCallback(report, TEJRptMsgProc);
}

} // namespace

// ---- Registry

const CreateReportFuncs* TEJReportTable() {
    return reportRows().data();
}

const AxisFuncType* TEJAxisTable() {
    // The four profit and estimate axes differ in how they build their nodes but share one finder
    // and one setter. The empty row at the end stops the registration loop through its null
    // create, so a real row must have a creator.
    static const AxisFuncType rows[] = {
        {kTEJTimeAxis, CreateTimeAxis, FindTActRowAsLine, SetZTTimeAxisRow, SetTCritTimeAxis, nullptr},
        {kTEJCompareAxis, CreateTEJCompareAxis, FindTActInCompare, SetZTTEJCompareAxis, nullptr, nullptr},
        {kTEJJobProfitAxis, CreateJobProfitAxis, FindTxInJobProfitAxis, SetZTJobProfitAxis, nullptr, nullptr},
        {kTEJJobEstimateAxis, CreateJobEstimateAxis, FindTxInJobProfitAxis, SetZTJobProfitAxis, nullptr,
         nullptr},
        {kTEJItemProfitAxis, CreateItemProfitAxis, FindTxInJobProfitAxis, SetZTJobProfitAxis, nullptr,
         nullptr},
        {kTEJItemEstimateAxis, CreateItemEstimateAxis, FindTxInJobProfitAxis, SetZTJobProfitAxis, nullptr,
         nullptr},
        {kTEJJobTypeAxis, CreateJobTypeAxis, FindTxInJobTypeAxis, SetZTJobTypeAxis, SetTCritJobTypeAxis,
         SetSortByJobTypeAxis},
        {kTEJCustomerListAxis, CreateELCustAxis, FindInELCustAxis, SetZTELCustAxis, SetTCritELCustAxis,
         nullptr},
        AxisFuncType{},
    };
    return rows;
}

const ReportCallBackFunc* TEJCallBackTable() {
    // Ties each report class to its drawing callback and its procedure. The end is recognized by
    // the null callback.
    static const ReportCallBackFunc rows[] = {
        {kTEJSummaryStyle, RTTEJSmryCallBackProc, TMSmryRptProc, 0},
        {kTEJTimeDetailStyle, RTTEJTransCallBackProc, TMTransRptProc, 1},
        {kTEJProfitDetailStyle, RTTEJProfDetailCallBackProc, TMTransRptProc, 1},
        {kRptCallBackTableEnd, nullptr, nullptr, 0},
    };
    return rows;
}

void RegisterTEJReports() {
    // A row without a creator is passed over, not treated as the end of the table.
    for (const CreateReportFuncs* row = TEJReportTable(); row->reportID != kRptTableEnd; ++row)
        if (row->create)
            RptListAdd(row);
}

void RegisterTEJAxises() {
    for (const AxisFuncType* row = TEJAxisTable(); row->create; ++row)
        RptAxisListAdd(row);
}

void RegisterTEJCallBacks() {
    for (const ReportCallBackFunc* row = TEJCallBackTable(); row->callback; ++row)
        RptCallBackListAdd(row);
}

// Answers whether the id has a row. A row without a creator counts too, so true does not promise
// that the report can be made.
bool IsReportSupported(int16_t reportID) {
    for (const CreateReportFuncs* row = TEJReportTable(); row->reportID != kRptTableEnd; ++row)
        if (row->reportID == reportID)
            return true;
    return false;
}

// ---- Per report

TEJReportDef* TEJReportOf(ReportDefType* report) {
    // Null for a null report or one of another kind; callers test the result before using it.
    return dynamic_cast<TEJReportDef*>(report);
}

bool TEJRptFinishCreate(ReportDefType* report) {
    if (!report || !report->format)
        return true;
    const int16_t id = report->reportDefType;
    // Title texts are counted from 1: id 120 takes text 1 and id 134 text 15.
    QString title = GetIndNSString(kTEJReportTitles, uint16_t(id - 119));
    if (id == kTEJJobDetail || id == kTEJItemDetail) {
        const TEJReportDef* r = TEJReportOf(report);
        // Indexed by detailKind, so kind 1 takes text 20. A kind outside 0 to 4, or a report that
        // is not a TEJReportDef, puts an empty string into the title instead.
        static constexpr uint16_t kKindTexts[] = {16, 20, 21, 22, 23};
        const int16_t kind = r ? r->detailKind : -1;
        const QString text =
            kind >= 0 && kind < 5 ? GetIndNSString(kTEJReportTexts, kKindTexts[kind]) : QString();
        title = title.arg(text);
    }
    // The limit is in bytes, not characters, so the title is cut in its UTF-8 form, with one byte
    // kept back from kTextBytes.
    QByteArray utf8 = title.toUtf8();
    utf8.truncate(ReportFormat::kTextBytes - 1);
    report->format->texts[ReportFormat::kDefaultTitleText] = QString::fromUtf8(utf8);
    report->format->flags[ReportFormat::kHoursAmounts] =
        (id >= kTEJTimeByName && id <= kTEJTimeByItem) || id == kTEJTimeDetail;
    return true;
}

void TEJRptMsgProc(ReportDefType* report, int16_t message, long, long) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r)
        return;
    if (message == kRptMsgDestroying) {
        r->releaseTEJData();
    } else if (message == kRptMsgRegenStarts) {
        // Drops the report's hold on the activity lists of the previous run, so the new run does
        // not start from old activities.
        for (std::shared_ptr<TActList>& list : r->actLists)
            list.reset();
        if (r->txDictMemorized)
            MemorizeTEJDict(r);
    }
}

namespace {

// Messages 1 and 2 of a time report's procedure: its settings memorized and restored.
int32_t settingsMessage(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    switch (message) {
    case 1:
        return memorize(report, a, b);
    case 2:
        return restore(report, a, b);
    default:
        return 0;
    }
}

// Creates the report with an all-dates filter spanning the activity's dates while it builds, the dates
// left open again afterwards (on tree, or on the report's tree without one); 1 when it was made.
int32_t createOverAllDates(ReportDefType* report, Tree* tree, const std::function<bool()>& create) {
    // Noted before the dates are filled in, because the same answer decides afterwards whether
    // they are opened again.
    const bool allDates = report->dateCrit.code == kDTCritAll;
    if (allDates)
        TMRptSetDateCritAll(report);
    const bool made = create();
    setMessageProc(report);
    if (allDates) {
        // Done even when the creation failed, so the temporary span never stays in the filter. The
        // tree keeps its own copy of the dates and needs the same correction.
        report->dateCrit.from = report->dateCrit.to = DateType();
        if (Tree* shown = tree ? tree : report->tree.get())
            shown->dates = report->dateCrit;
    }
    return made ? 1 : 0;
}

} // namespace

int32_t TMSmryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    if (message != 0)
        return settingsMessage(report, message, a, b);
    if (!report)
        return 0;
    return createOverAllDates(report, nullptr, [&] {
        // The sub-column axis has to be set before the summary is created from the report.
        TEJSetSubColAxis(report);
        return CreateSmryRpt(reinterpret_cast<Tree*>(a), report);
    });
}

int32_t TMTransRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    if (message != 0)
        return settingsMessage(report, message, a, b);
    auto* tree = reinterpret_cast<Tree*>(a);
    if (!report || !tree)
        return 0;
    return createOverAllDates(report, tree, [&] {
        // The job and item details' rows are a plain transaction report's.
        const uint8_t style = report->reportClass;
        // The class is 0 only while CreateTransReport runs. It is put back whether or not that
        // succeeds, since usesDictionary and the callback table go by it.
        if (style == kTEJProfitDetailStyle)
            report->reportClass = 0;
        const bool made = CreateTransReport(tree, report);
        report->reportClass = style;
        // Rows of lines keep their totals as a transaction report's rows do.
        if (made)
            tree->colCount = 9;
        return made;
    });
}

// ---- Memorized settings

bool TEJMemorizedBytes(UTagBufWriter& w, int32_t order, std::vector<uint8_t>& out) {
    uint16_t length = 0;
    const auto* p = static_cast<const uint8_t*>(w.GetFlippedWriteBuffer(order, &length));
    if (!p)
        return false;
    // Copied out, so the result does not depend on the writer's buffer after the writer is gone.
    out.assign(p, p + length);
    // The writer keeps its buffer header in the host's order; the whole buffer travels in the mode's.
    if (order != kHostByteOrder && out.size() >= kTagBufHdrSize)
        for (size_t i = 0; i + 1 < kTagBufHdrSize; i += 2)
            std::swap(out[i], out[i + 1]);
    return true;
}

// Writes flags, then the fixed settings, the criteria and last the dictionary. Any record that
// cannot be added fails the whole build, and out is assigned only at the end.
bool BuildTMMemorizeBuf(TEJReportDef& report, std::vector<uint8_t>& out, int32_t byteOrder) {
    const int32_t order = byteOrder == kByteOrderBig ? kByteOrderBig : kByteOrderLittle;
    UTagBufWriter w(order);
    // A writer without its buffer would hand over no settings at all: the memorizing fails instead.
    if (!w.Alloc())
        return false;
    for (const FlagTag& f : kFlagTags)
        if (report.*f.field && !w.AddRecord(UTag{f.tag, 1, 0}, nullptr))
            return false;
    std::vector<uint8_t> source, kind;
    put16(source, uint16_t(report.sourceReport), order);
    put16(kind, uint16_t(report.detailKind), order);
    if (!addBytes(w, kTMTagTimeFormat, {report.timeFormat}) || !addBytes(w, kTMTagSourceReport, source) ||
        !addBytes(w, kTMTagDetailKind, kind))
        return false;
    if (report.critEdit && !writeCriteria(w, *report.critEdit, order))
        return false;
    if (usesDictionary(report)) {
        // Refreshes the memorized copy from the live dictionary first, so the latest columns are
        // what gets written. A report with no memorized dictionary writes no such record and still
        // succeeds.
        MemorizeTEJDict(&report);
        if (report.memTxDict && !addBytes(w, kTMTagDictionary, dictBytes(*report.memTxDict, order)))
            return false;
    }
    return TEJMemorizedBytes(w, order, out);
}

// Success needs a valid buffer, every record accepted, and the reader at its end, so leftover
// bytes count as a failure. The sound flag reports the first of these alone, which lets a caller
// tell an unreadable buffer from one that failed partway.
bool TEJReadMemorizedBytes(const std::vector<uint8_t>& bytes, int32_t byteOrder,
                           const std::function<bool(UTagBufReader& reader, UTag& tag)>& read, bool* sound) {
    std::vector<uint8_t> copy = bytes; // the reader repairs its header in place
    UTagBufReader reader(copy.data(), copy.size(),
                         byteOrder == kByteOrderBig ? kByteOrderBig : kByteOrderLittle);
    if (sound)
        *sound = reader.valid();
    if (!reader.valid())
        return false;
    UTag tag;
    bool ok = true;
    while (ok && reader.GetNextTag(tag))
        ok = read(reader, tag);
    return ok && reader.atEnd();
}

bool UseTMMemorizeBuf(TEJReportDef& report, const std::vector<uint8_t>& bytes, int32_t byteOrder) {
    // Since only flags that are on have records, these must be cleared first or an old 1 would
    // survive. Flags with a tag below kTMTagProfitPct keep their value unless a record sets them.
    for (const FlagTag& f : kFlagTags)
        if (f.tag >= kTMTagProfitPct)
            report.*f.field = 0;
    bool sound = false;
    const bool ok = TEJReadMemorizedBytes(
        bytes, byteOrder, [&](UTagBufReader& reader, UTag& tag) { return readRecord(report, reader, tag); },
        &sound);
    // Runs even if a later record failed: settings read before the failure stay in the report, and
    // the derived fields must match them.
    if (sound)
        ApplyTEJDetailKind(report);
    return ok;
}

void MemorizeTEJDict(ReportDefType* report) {
    // An empty live dictionary is not copied, which keeps restored columns from being replaced by
    // nothing before the live dictionary has been filled.
    if (report && report->transDict && report->memTxDict && !report->transDict->entries.empty())
        MemorizeTxDict(report);
}
