// The time detail: the activities behind a time summary, one line each, grouped in the summary's rows,
// and the drill-down from a time summary's cell that opens it.
#include "timejobs/reports/TEJReports.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportStrings.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/Zoomthrough.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportView.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivity.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/txlist/TCrit.h"

#include <array>

namespace {

// Builds and draws one line per time activity under a time summary's rows, and opens this detail
// from a summary cell. TEJRptCreateTimeDetailReport fixes the source summary, format and columns;
// afterwards RTTEJTransCallBackProc passes render messages to detailProc, which builds the list
// and fills lines and totals on request. The sorted list in actLists[0] and the row tree belong
// together, since a line is found by its offset from the row's first list index. A drill-down
// opens an activity, or goes through TMRptSmryZoomthrough, which turns a row, its ancestors and an
// hours column into criteria for a new detail.
constexpr int16_t kColumnTitles = 346;
constexpr int16_t kNoRowWarning = 19;
constexpr int16_t kTimeDetailDates = 20; // this month to date
// Cells are indexed directly by column id, so index 0 stays unused and a new column's id must be
// below this.
constexpr int32_t kLineCells = 16;

// The time dictionary: id (its title's index in list 346), value type, width and whether it is totalled.
struct TimeColumn {
    int16_t id;
    int16_t type;
    int16_t chars;
    bool totalled;
};
// Order matters: an entry's position must be its id minus 1, because columnsFor and setMemTimeDict
// address the dictionary by position while the cells go by id.
constexpr TimeColumn kTimeColumns[] = {
    {1, 0, 3, false},  {2, 1, 8, false},  {3, 0, 14, false}, {4, 0, 14, false}, {5, 0, 14, false},
    {6, 0, 14, false}, {7, 0, 14, false}, {8, 2, 14, true},  {9, 0, 14, false}, {10, 0, 20, false},
};
enum : int16_t {
    kColDate = 2,
    kColJob = 3,
    kColPerson = 4,
    kColItem = 5,
    kColPayItem = 6,
    kColStatus = 7,
    kColDuration = 8,
    kColClass = 9,
    kColNote = 10,
};

// Visible and unavailable dictionary positions by source summary and format (the row keys are not
// columns of their own).
struct ColumnChoice {
    std::vector<int16_t> visible, unavailable;
};
// Hides the columns that the rows already show as headings. By job in format 1 the hidden
// positions are 2 and 4, leaving 0, 1, 3, 6 and 7 visible; in format 3 and up all three keys are
// hidden. Positions 5, 8 and 9 (payroll item, class, note) land in neither list, so they start
// hidden without being marked unavailable.
ColumnChoice columnsFor(int16_t source, uint8_t format) {
    // The position of each key's column: job 2, person 3, item 4.
    const int16_t first = source == kTEJTimeByName ? 3 : source == kTEJTimeByJob ? 2 : 4;
    int16_t one = 0, two = 0; // the keys of formats 1 and 2
    if (source == kTEJTimeByName)
        one = 2, two = 4;
    else if (source == kTEJTimeByJob)
        one = 4, two = 3;
    else
        one = 2, two = 3;
    std::vector<int16_t> hidden{first};
    if (format == 1 || format >= 3)
        hidden.push_back(one);
    if (format == 2 || format >= 3)
        hidden.push_back(two);
    ColumnChoice c;
    c.unavailable = hidden;
    for (int16_t position : {0, 1, 2, 3, 4, 6, 7})
        if (std::find(hidden.begin(), hidden.end(), position) == hidden.end())
            c.visible.push_back(position);
    return c;
}

// Replaces the report's dictionary with a fresh one in table order. Visibility is not set here;
// setMemTimeDict puts it in the memorized dictionary.
void defineTimeDict(TEJReportDef& r) {
    auto dict = std::make_unique<TransDict>();
    dict->entries.reserve(64);
    for (const TimeColumn& c : kTimeColumns) {
        TransDictEntry e;
        e.colID = c.id;
        e.titleIndex = c.id;
        e.type = c.type;
        e.defaultChars = c.chars;
        e.totalFlag2 = c.totalled;
        e.leadColumn = c.id == 1;
        dict->entries.push_back(e);
    }
    dict->titleList = kColumnTitles;
    r.transDict = std::move(dict);
}

// Needs defineTimeDict to have run, since it marks entries of transDict unavailable by position.
// The visible flags go to memTxDict instead, and columnTitles calls RecallTxDict before it reads
// any.
bool setMemTimeDict(TEJReportDef& r) {
    const ColumnChoice c = columnsFor(r.sourceReport, r.timeFormat);
    auto mem = std::make_unique<MemTxDict>();
    mem->totCols = int16_t(std::size(kTimeColumns));
    mem->entries.resize(65);
    for (size_t i = 0; i < std::size(kTimeColumns); ++i) {
        mem->entries[i].colID = int16_t(i + 1);
        mem->entries[i].visible =
            std::find(c.visible.begin(), c.visible.end(), int16_t(i)) != c.visible.end();
    }
    r.memTxDict = std::move(mem);
    for (int16_t position : c.unavailable)
        r.transDict->entries[size_t(position)].unavailable = true;
    return true;
}

// The list orders that keep each row's activities together, by summary and format.
int16_t sortOrderFor(int16_t source, uint8_t format) {
    static constexpr std::array<int16_t, 5> kName{3, 6, 7, 8, 9}, kJob{2, 11, 10, 13, 12},
        kItem{4, 15, 14, 17, 16};
    // A format above 4 falls back to the order of format 0 rather than reading past the arrays. By
    // job, format 2 gives order 10 and format 7 gives order 2.
    const size_t f = format <= 4 ? format : 0;
    switch (source) {
    case kTEJTimeByName:
        return kName[f];
    case kTEJTimeByJob:
        return kJob[f];
    case kTEJTimeByItem:
        return kItem[f];
    default:
        return 1;
    }
}

// Null when no company document is current; buildTimeDetail then fails before it touches the old
// lists.
store::TFCoreDataAccess* companyConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

// The list's reference value is the report pointer given at Create. Every message but
// kTActMsgFound asks for the report to be regenerated, so that lines aren't left on outdated list
// positions.
int32_t detailClient(TActList& list, TActListMessage message, const TActListUpdateEntry*,
                     const TActListUpdateEntry*) {
    if (message != kTActMsgFound)
        if (auto* r = reinterpret_cast<TEJReportDef*>(list.refCon()))
            PostRegenReport(r, true, false);
    return 0;
}

// Every activity finds its row; the rows count their lines and carry the hours up to the grand total.
bool buildTimeDetail(TEJReportDef& r) {
    store::TFCoreDataAccess* connection = companyConnection();
    if (!connection || !r.critEdit || !r.rowTree)
        return false;
    for (std::shared_ptr<TActList>& l : r.actLists)
        l.reset();
    // A report that opens with its modify dialog succeeds here with no list and no rows filled.
    if (r.modifyOnOpen)
        return true;
    // A missing end of the range is opened up on its own: with only `to` set, the activities run
    // from LowDate to that day. The all-dates code overrides both ends.
    DateType from = r.dateCrit.from, to = r.dateCrit.to;
    if (r.dateCrit.code == kDTCritAll || from.IsZero())
        from = LowDate();
    if (r.dateCrit.code == kDTCritAll || to.IsZero())
        to = HighDate();
    std::shared_ptr<TActList> list = TActListNew(connection);
    if (!list->Create(TEJRptCopyCriteria(*r.critEdit, from, to), detailClient, kTActListQuiet, 3, 0,
                      reinterpret_cast<intptr_t>(&r))) {
        return false;
    }
    // Sorting has to come before the rows are counted. Each row remembers only its first list
    // index, so its activities must be neighbours in the list.
    list->Sort(sortOrderFor(r.sourceReport, r.timeFormat));
    r.actLists[0] = list;
    NodeTreeType& rows = *r.rowTree;
    // All rows are found before anything is counted, so an activity without a row ends the build
    // with no line or hours added.
    std::vector<int32_t> rowOf(size_t(list->count()), -1);
    for (int32_t i = 0; i < list->count(); ++i) {
        rowOf[size_t(i)] = FindTActInTimeAxis(&rows, list->GetEntry(i).activity);
        if (rowOf[size_t(i)] < 0) {
            r.actLists[0].reset();
            return false;
        }
    }
    for (int32_t i = 0; i < list->count(); ++i) {
        const int32_t row = rowOf[size_t(i)];
        bool first = false;
        IncTxRefCount(&rows, row, i, &first);
        const BalType hours = list->GetEntry(i).activity.duration;
        // The hours are added to the activity's own row and each ancestor. Node 0 at the top gets
        // the hours but no footer; the other rows on the path get theirs when `first` reports the
        // row's first line.
        for (int32_t n = row; rows.valid(n); n = rows.nodes[size_t(n)].parent) {
            if (first && n != 0)
                AddListNodeFooter(&rows, n);
            AddBalToArray(&r, hours, n, 0, 0);
        }
    }
    return true;
}

// Record numbers of zero or below mean no entry and give an empty cell.
QString nameOf(int16_t listID, int16_t recNum) {
    return recNum > 0 ? EdListItemToNSString(EdListTypeToList(listID), recNum) : QString();
}

// False as well when there is no dictionary or it lacks the id.
bool visible(const ReportDefType& r, int16_t id) {
    if (!r.transDict)
        return false;
    for (const TransDictEntry& e : r.transDict->entries)
        if (e.colID == id)
            return e.visible;
    return false;
}

} // namespace

// Returns false only when there is no list or no such row, which the callback reports as no line
// made.
bool FillInTimeLine(TEJReportDef& r, const TransFill& fill, TransLine& out) {
    out = TransLine();
    out.cells.resize(kLineCells);
    const TActList* list = r.actLists[0].get();
    if (!list || !r.rowTree || !r.rowTree->valid(fill.nodeId))
        return false;
    const Node& node = r.rowTree->nodes[size_t(fill.nodeId)];
    // The line's place in the sorted list: with firstTx 12, lineIndex 3 reads entry 15. The sum is
    // 64-bit so that it can't overflow before the range check.
    const int64_t at = int64_t(node.firstTx) + fill.lineIndex;
    if (node.firstTx < 0 || fill.lineIndex < 0 || at >= list->count()) {
        // The tree and the list no longer agree, so a regeneration is posted and the line counts
        // as made, with blank cells.
        PostRegenReport(&r, true, false);
        return true;
    }
    const FTimeActivityFType& a = const_cast<TActList*>(list)->GetEntry(int32_t(at)).activity;
    const auto text = [&](int16_t id, const QString& t) {
        out.cells[size_t(id)].kind = 0;
        out.cells[size_t(id)].text = t;
    };
    text(1, QString());
    out.cells[kColDate].kind = 1;
    out.cells[kColDate].date = a.date;
    text(kColJob, nameOf(kNamesListID, a.job));
    text(kColPerson, nameOf(kNamesListID, a.employee));
    text(kColItem, nameOf(kItemsListID, a.item));
    text(kColClass, nameOf(kClassesListID, a.proj));
    // A vendor's or other name's time has no payroll item, whatever is stored.
    const int16_t personType = a.employee > 0 ? NameGet(a.employee) : -1;
    text(kColPayItem, personType == kNameVendor || personType == kNameOther
                          ? QString()
                          : nameOf(kPayItemsListID, a.pItem));
    const int16_t status = TActStatus(a.bits);
    text(kColStatus, GetIndNSString(kTEJReportTexts, status == kTActBillable ? 12
                                                     : status == kTActBilled ? 11
                                                                             : 13));
    out.cells[kColDuration].kind = 2;
    out.cells[kColDuration].bal = a.duration;
    QString note = a.actNote;
    // The pair goes first; otherwise each CR LF would become two spaces instead of one.
    note.replace(QLatin1String("\r\n"), QLatin1String(" "));
    note.replace(QLatin1Char('\r'), QLatin1Char(' '));
    note.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text(kColNote, note);
    return true;
}

namespace {

// The row's total line. It counts as made even when it stays blank, as for a row without lines or
// with the duration column hidden.
bool fillInTimeFooter(TEJReportDef& r, const TransFill& fill, TransLine& out) {
    out = TransLine();
    out.cells.resize(kLineCells);
    if (!r.rowTree || !r.rowTree->valid(fill.nodeId))
        return false;
    const Node& node = r.rowTree->nodes[size_t(fill.nodeId)];
    if (node.txCount > 0 && visible(r, kColDuration)) {
        out.cells[kColDuration].kind = 2;
        out.cells[kColDuration].bal = GetBalFromArray(&r, node.index, 0, 0);
    }
    return true;
}

// Refreshes the dictionary before drawing: recalled choices first, then titles and widths for the
// visible columns only.
void columnTitles(Tree* tree, ReportDefType& r) {
    RecallTxDict(&r);
    if (!r.transDict || !tree->strings)
        return;
    uint16_t bucket = 0;
    for (TransDictEntry& e : r.transDict->entries) {
        e.endBalance = e.totalFlag2;
        if (!e.visible)
            continue;
        const QString title = GetIndNSString(kColumnTitles, uint16_t(e.titleIndex));
        e.title = title.isEmpty() ? StringBucket::kNullStrID : tree->strings->AddString(&bucket, title);
        // Only a zero width gets the default, so a width already set is kept.
        if (e.width == 0 && tree->view)
            e.width = DefaultTransColumnWidth(static_cast<const Report*>(tree->view), e);
    }
}

// A drill-down in the time detail: a line opens its activity; a heading or total row acts as the
// summary's cell of that row.
void detailZoom(TEJReportDef& r, const ZoomthroughRecord& cell) {
    if (cell.lineIndex >= 0 && r.actLists[0] && r.rowTree && r.rowTree->valid(cell.rowNode)) {
        const Node& node = r.rowTree->nodes[size_t(cell.rowNode)];
        const int64_t at = int64_t(node.firstTx) + cell.lineIndex;
        // A line beyond the list opens nothing, and the return below keeps it from being treated
        // as a heading.
        if (node.firstTx >= 0 && at < r.actLists[0]->count()) {
            const FTimeActivityFType& a = r.actLists[0]->GetEntry(int32_t(at)).activity;
            TimeActivityEdit(nullptr, a.date, a.recNum, true);
        }
        return;
    }
    // The grand total, node 0, has no person, job or item to narrow by, so the user gets a warning
    // instead.
    if (cell.rowNode <= 0) {
        WarnMsg(kTEJReportTexts, kNoRowWarning, r.window);
        return;
    }
    // The report poses as its source summary for the length of the call, so the drill-down sees a
    // summary's type. The real type must be put back afterwards, as the report stays open as a
    // time detail.
    const int16_t own = r.reportDefType;
    r.reportDefType = r.sourceReport;
    TMRptSmryZoomthrough(&r, cell.rowNode, 0, -1);
    r.reportDefType = own;
}

// Answers differ by message: 2 and 5 return 1 for a line made, while 3 returns 0 for success and 9
// returns 0 when the report is up to date. Without a report, 3 and 9 return 1.
int32_t detailProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    TEJReportDef* r = TEJReportOf(RptLiveReport(tree));
    // The request receives a pointer to this object, so its contents last only until the next line
    // or footer is filled.
    static TransLine line; // kept until the next request
    switch (message) {
    case 1:
        if (r) {
            columnTitles(tree, *r);
            if (auto** out = reinterpret_cast<TransDict**>(a))
                *out = r->transDict.get();
        }
        return 0;
    case 2:
    case 5: {
        auto* request = reinterpret_cast<RenderRowRequest*>(a);
        if (!r || !request || !request->fill)
            return 0;
        const bool made = message == 2 ? FillInTimeLine(*r, *request->fill, line)
                                       : fillInTimeFooter(*r, *request->fill, line);
        request->line = made ? &line : nullptr;
        return made ? 1 : 0;
    }
    case 3:
        return r && buildTimeDetail(*r) ? 0 : 1;
    case 4:
    case 7:
    case 11:
        return 0;
    case 6:
        if (r && a)
            detailZoom(*r, *reinterpret_cast<const ZoomthroughRecord*>(a));
        return 0;
    case 9:
        return !r || r->needsRegen || r->needsRecalc ? 1 : 0;
    default:
        return message > 15 ? 0 : RTDefaultCallBackProc(tree, message, a, b);
    }
}

// The key of a row node and its kind's criterion in the drill-down criteria: that entry alone, or the
// entries without one.
void narrowTo(TCritEditType& c, const Node& node) {
    EdListType* names = EdListTypeToList(kNamesListID);
    const auto single = [&](EdListCritType& crit, EdListType* list, int16_t view) {
        crit = EdListCritType();
        if (node.key == 0) {
            crit.blankOnly = 1;
            return;
        }
        // Keys count from 1 and follow the list's fixed choices: with 5 fixed choices, key 3
        // becomes choice 7. The view must be the one the criterion uses, which is 1 for jobs and 0
        // for people and items.
        crit.crit = int16_t(EdListCritFixedCount(list, view) + node.key - 1);
        crit.exclusive = 1;
    };
    switch (node.type) {
    case kTEJPersonRow:
        single(c.tactNameCrit, names, 0);
        return;
    case kTEJJobRow:
        single(c.tactName2Crit, names, 1);
        return;
    case kTEJItemRow:
        single(c.itemCrit, EdListTypeToList(kItemsListID), 0);
        return;
    default:
        return;
    }
}

} // namespace

bool TEJRptCreateTimeDetailReport(ReportDefType* report, ReportDefType* parent) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit)
        return false;
    const TEJReportDef* source = TEJReportOf(parent);
    // Without a time-and-jobs parent the detail acts as time by job in format 1. A parent that is
    // itself a time detail passes on its own source, so a detail's source is always a summary;
    // reports outside 120 to 122 are refused below.
    r->sourceReport = !source                                   ? int16_t(kTEJTimeByJob)
                      : source->reportDefType == kTEJTimeDetail ? source->sourceReport
                                                                : source->reportDefType;
    r->timeFormat = source ? source->timeFormat : 1;
    if (r->sourceReport < kTEJTimeByName || r->sourceReport > kTEJTimeByItem)
        return false;
    r->rowAxis = kTEJTimeAxis;
    r->colAxis = 0;
    r->colAxisPickID = 0;
    r->reportClass = kTEJTimeDetailStyle;
    r->dateCrit.code = kTimeDetailDates;
    r->datePickID = 105;
    r->zoomReportID = kTEJTimeDetail;
    r->noCollapseControl = true;
    r->hasTxRows = true;
    TCritEditType& c = *r->critEdit;
    c.nameCrit.crit = 3;
    c.nameCrit.nonBlank = 1;
    c.itemCrit.nonBlank = 1;
    c.noEstimates = true;
    r->zoomCrit = TCritEditNew();
    if (!r->zoomCrit) {
        r->critEdit.reset();
        return false;
    }
    // The dictionary must exist before setMemTimeDict, which writes into its entries.
    defineTimeDict(*r);
    return setMemTimeDict(*r);
}

int32_t RTTEJTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    try {
        return detailProc(tree, message, a, b);
    } catch (const std::exception&) {
        // Exceptions stop here and become the failure answer of each message: 1 for a build or an
        // up-to-date check, 0 for the rest.
        return message == 3 || message == 9 ? 1 : 0;
    }
}

void TMRptSmryZoomthrough(ReportDefType* report, int32_t row, int32_t col, int32_t subCol) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->rowTree || !r->rowTree->valid(row))
        return;
    int16_t id = kTEJTimeDetail;
    std::unique_ptr<TCritEditType> crit = SetZTCrit(r->critEdit.get(), r, row, col, subCol, &id);
    if (!crit)
        return;
    // The row and the rows above it narrow the activities; the hours column their billing status.
    for (int32_t n = row; r->rowTree->valid(n); n = r->rowTree->nodes[size_t(n)].parent)
        narrowTo(*crit, r->rowTree->nodes[size_t(n)]);
    int16_t group = 0;
    if (r->subColTree && r->subColTree->valid(subCol)) {
        int16_t kind = r->subColTree->nodes[size_t(subCol)].type;
        // The hours columns of a comparison group are the report period's, four kinds further per group.
        if (kind >= kTEJBilledCol && kind < kTEJBilledCol + 16) {
            // For example, kind 193 is 5 past the first: group 1, and kind 189, unbilled. Group 0
            // is the report period itself and keeps the dates from SetZTCrit.
            group = int16_t((kind - kTEJBilledCol) / 4);
            kind = int16_t(kTEJBilledCol + (kind - kTEJBilledCol) % 4);
        } else if (kind >= kSubPrevPeriod && kind <= kSubYearToDate) {
            group = int16_t(kind - kSubPrevPeriod + 1);
        }
        switch (kind) {
        case kTEJBilledCol:
            crit->billingChoice = 3;
            break;
        case kTEJUnbilledCol:
            crit->billingChoice = 2;
            break;
        case kTEJUnbillableCol:
            crit->billingChoice = 1;
            break;
        // The estimate column and plain period columns leave the billing status as it was.
        default:
            break;
        }
    }
    // A comparison group's cell: the group's dates, the period before, a year earlier or the year so far.
    if (group > 0) {
        TCritType groupDates;
        // SetCritDates runs with the group set as the report's current comparison; the index
        // returns to 0 at once so that later work uses the report period again.
        r->compareListIndex = group;
        SetCritDates(r, group, &groupDates);
        r->compareListIndex = 0;
        crit->dateRange.from = groupDates.dateFrom;
        crit->dateRange.to = groupDates.dateTo;
        crit->dateRange.code = kDTCritCustom;
    }
    // The cell's dates as its column gives them; a custom range so that the detail keeps them.
    DateCritType dates = crit->dateRange;
    // All dates stays as it is, since it needs no fixed ends.
    if (dates.code != kDTCritAll)
        dates.code = kDTCritCustom;
    crit->dateRange = dates;
    // The criteria remain owned here and are freed on return, so an opener may not keep the
    // pointer.
    if (const auto& open = ZoomOpens().openReport)
        open(kTEJTimeDetail, &dates, crit.get(), r);
    else
        CreateStdReport(kTEJTimeDetail, &dates, crit.get(), false, r, false);
}
