/*
 * Builds the four mileage reports: a summary and a line-by-line detail of vehicle trips, each by
 * vehicle or by customer:job. A create function sets the axes, default dates and measures or
 * columns; the populate message then turns the report's filters into trip criteria and reads the
 * trips. A summary adds each trip to its cells as it is read, while a detail keeps the list, sorts
 * the trips under their rows and totals them. The results hang on the report in a MileageData,
 * which the line, footer and zoom messages read, so they depend on populate having run after the
 * row axis was built. Zooming opens a detail with the criteria narrowed to the clicked row, and
 * RptRegisterMileageReports hands everything to the report engine.
 */
#include "timejobs/reports/MileageReports.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/values/DateExt.h"
#include "dict/TagBuf.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListVehicle.h"
#include "records/ByteOrder.h"
#include "records/TransactionRecords.h"
#include "reports/axes/NameAxes.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/axes/SummaryLists.h"
#include "reports/center/ReportToolbars.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportFilterRows.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/engine/ReportStrings.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ListReportLines.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "reports/output/ReportView.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "timejobs/reports/TEJReports.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace timejobs {

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1;
constexpr int32_t kNoVehicleHeader = 319, kNoVehicleTotal = 320;
constexpr int16_t kNameAxis = 13;
constexpr int16_t kDatesAxis = 0;
constexpr int16_t kColumnsPick = 1507, kDatesPick = 1514;
constexpr int16_t kSortByJobs = 3;
constexpr int16_t kSummaryLayoutForm = 1999, kDetailLayoutForm = 6599;
// The sub-column node types of the six trip measures, in the measures' order.
constexpr int16_t kFirstTripMeasureNode = 518;
constexpr int16_t kPopulate = 3;
constexpr int16_t kMsgTransDict = 1, kMsgLine = 2, kMsgFooter = 5, kMsgZoom = 6, kMsgRecalcDone = 7,
                  kMsgRecalcStarts = 11;

// Gives null for a null report and for a report of another type, so callers test the result
// instead of checking the type first.
VehicleReportDef* asVehicleReport(ReportDefType* report) {
    return dynamic_cast<VehicleReportDef*>(report);
}

// Common to both summaries, with miles as the measure they share; the caller adds its own money
// measure and default dates. The detail number becomes the zoom target that drillDown opens.
void summarySettings(ReportDefType* report, int16_t rowAxis, int16_t detail) {
    report->reportClass = kMileageSummaryClass;
    report->rowAxis = rowAxis;
    report->colAxis = kDatesAxis;
    report->colAxisPickID = kColumnsPick;
    report->datePickID = kDatesPick;
    report->zoomReportID = detail;
    report->compareCols.excludeAmount = true;
    report->compareCols.tripMiles = true;
}

// The six measures of one trip, in the measures' order; the flags say which are on.
std::array<BalType, 6> measuresOf(const MileageListEntry& e) {
    // A trip's miles land in at most one of the last three measures; the others get a zero of the
    // quantity kind. A trip of 30 miles with status 2 gives 30 in measures 0 and 4 and zero in 3
    // and 5.
    const BalType none = QntyCreate(kBalPositive, 0, 0, false);
    return {e.totalMiles,
            e.deductibleAmount,
            e.billingAmount,
            e.billingStatus == 3 ? e.totalMiles : none,
            e.billingStatus == 2 ? e.totalMiles : none,
            e.billingStatus == 1 ? e.totalMiles : none};
}

// The order must match measuresOf and the node types counted from kFirstTripMeasureNode, because
// accumulate joins the three by position alone.
std::array<bool, 6> measureFlags(const CompareCol& c) {
    return {c.tripMiles,       c.tripTaxDeductibleAmount, c.tripBillingAmount,
            c.tripBilledMiles, c.tripUnbilledMiles,       c.tripNotBillableMiles};
}

// The sub-column of each measure that is on; -1 for the others.
std::array<int32_t, 6> measureSubColumns(const ReportDefType* report) {
    std::array<int32_t, 6> out;
    // accumulate skips a measure whose sub-column is still -1.
    out.fill(-1);
    const NodeTreeType* subs = report->subColTree.get();
    if (!subs) {
        // Without the sub-column axis the one measure stands in the cell itself.
        const std::array<bool, 6> on = measureFlags(report->compareCols);
        // The first measure that is on takes sub-column 0 and the search stops; further ones stay
        // at -1 and are not added, since one cell cannot hold two figures.
        for (size_t i = 0; i < on.size(); ++i)
            if (on[i]) {
                out[i] = 0;
                break;
            }
        return out;
    }
    for (const Node& n : subs->nodes) {
        // The node type gives the measure's position: type 518 is measure 0 and type 520 is
        // measure 2. Nodes of other types fall outside 0 to 5 and are passed over.
        const int k = n.type - kFirstTripMeasureNode;
        if (k >= 0 && k < 6)
            out[size_t(k)] = n.index;
    }
    return out;
}

// The vehicle axis is answered from its index, the name axis by a search. The result is -1 when
// there is no row tree or no fitting row.
int32_t rowOf(ReportDefType* report, const MileageListEntry& e) {
    NodeTreeType* rows = report->rowTree.get();
    if (!rows)
        return -1;
    return report->rowAxis == kVehicleAxis ? FindTripInVehicleAxis(rows, e.vehicle)
                                           : FindTxInNameAxisForVehicleTrip(rows, e.customer);
}

// One trip into its row's cell of the period of its end date.
void accumulate(ReportDefType* report, const MileageListEntry& e, int32_t row,
                const std::array<int32_t, 6>& subs) {
    // A trip belongs to the period it ended in, even if it began in an earlier one. Without a
    // column axis, or with a date outside it, the trip adds nothing.
    const int32_t col = report->colTree ? FindDateInDateAxis(report->colTree.get(), e.endDate) : -1;
    if (row < 0 || col < 0)
        return;
    const std::array<BalType, 6> values = measuresOf(e);
    const std::array<bool, 6> on = measureFlags(report->compareCols);
    for (size_t i = 0; i < values.size(); ++i) {
        // Both tests are needed: a measure can be switched on and still have no sub-column of its
        // own.
        if (!on[i] || subs[i] < 0)
            continue;
        AddBalToArray(report, values[i], row, col, subs[i]);
        IncTxRefCount(report->subColTree.get(), subs[i], -1, nullptr);
    }
    // Row and column are counted once per trip, however many measures it filled; the sub-columns
    // above are counted once per measure.
    IncTxRefCount(report->rowTree.get(), row, -1, nullptr);
    IncTxRefCount(report->colTree.get(), col, -1, nullptr);
}

// A stored rule outside the range from kMileageLess to kMileageGreater counts as no comparison, so
// an odd value in the criteria lets trips through instead of filtering them.
uint8_t amountTest(uint8_t rule) {
    return rule >= kMileageLess && rule <= kMileageGreater ? rule : uint8_t(kMileageNoTest);
}

// The report's filters as trip criteria: the vehicle, customer:job, item and class lists, the billing status
// (1 not billable, 2 billable, 3 billed, any other value every trip) and the two amount comparisons.
MileageCrit criteriaOf(const ReportDefType* report) {
    MileageCrit crit;
    // A report without edited criteria keeps the defaults of MileageCrit and is limited by its
    // dates alone.
    if (const TCritEditType* edit = report->critEdit.get()) {
        // In mileage reports the names slot holds the vehicles and the second name slot the
        // customers:jobs. drillCriteria and SetZTVehicleAxis rely on the same arrangement, so the
        // slots must change together.
        crit.vehicles = EditListCritToCrit(kVehiclesListID, edit->nameCrit);
        crit.customers = EditListCritToCrit(kNamesListID, edit->tactName2Crit);
        crit.items = EditListCritToCrit(kItemsListID, edit->itemCrit);
        crit.classes = EditListCritToCrit(kClassesListID, edit->classCrit);
        const int16_t billing = edit->billingChoice;
        crit.billingStatus = billing >= 1 && billing <= 3 ? billing : 0;
        crit.milesTest = amountTest(edit->listRule1);
        // The entered miles are converted to a quantity before the comparison with a trip's miles;
        // the money amount below is used as entered.
        crit.milesAmount = Bal2Qnty(edit->listAmount1);
        crit.moneyTest = amountTest(edit->listRule2);
        crit.moneyAmount = edit->listAmount2;
    }
    // Each end of the range is set on its own, so a zero from or to date leaves that side open.
    if (report->dateCrit.code != kDTCritAll) {
        const DateType to = report->dateCrit.to;
        if (!report->dateCrit.from.IsZero())
            crit.lowDate = report->dateCrit.from;
        // A detail whose end date lacks its day, month or year runs from its start to the last trip.
        const bool partial = to.GetDay() == 0 || to.GetMonth() == 0 || to.GetYear() == 0;
        if (!to.IsZero() && !(partial && report->reportClass == kMileageDetailClass))
            crit.highDate = to;
    }
    return crit;
}

// What a mileage report keeps between generations: its trips and, for a detail report, each row's
// totals of miles, deductible amount and billing amount.
struct MileageData {
    // Null until the trips have been read, and again from the start of a regeneration; readers
    // such as lineEntry test for that.
    std::unique_ptr<MileageList> list;
    // Indexed by the row's node index, parent rows included, so a footer finds its figures without
    // adding anything up.
    std::vector<std::array<BalType, 3>> totals;
    std::vector<int32_t> order; // a detail's lines in report order, as entries of the list
    // The report a drilled detail came from, and the one-byte setting it took over from it.
    int16_t sourceReport = 0;
    uint8_t drillSetting = 0;
};

// The cast holds because ensureData is what fills mileageList, and it stores a MileageData. Null
// means another type of report, or one whose data has not been made yet.
MileageData* dataOf(ReportDefType* report) {
    VehicleReportDef* v = asVehicleReport(report);
    return v ? static_cast<MileageData*>(v->mileageList.get()) : nullptr;
}

// Makes the data on first use and afterwards returns the same object, so the source report and
// drill setting survive when the trips are read again.
MileageData& ensureData(VehicleReportDef* report) {
    if (!report->mileageList)
        report->mileageList = std::make_shared<MileageData>();
    return *static_cast<MileageData*>(report->mileageList.get());
}

// The id does several jobs: it is the title's index, the cell's position in a line and the case in
// fillTripCell. A column's id therefore cannot change in one place alone.
struct TripColumn {
    int16_t id, kind, width;
    bool totalled;
};
// Value kinds: 0 text, 1 date, 2 money, 3 quantity, 6 rate.
constexpr TripColumn kTripColumns[] = {
    {0, 0, 0, false},   {1, 0, 3, false},   {2, 0, 20, false},  {3, 1, 16, false},  {4, 1, 14, false},
    {5, 3, 14, false},  {6, 3, 14, false},  {7, 3, 14, true},   {8, 0, 15, false},  {9, 0, 15, false},
    {10, 0, 14, false}, {11, 0, 14, false}, {12, 0, 20, false}, {13, 6, 20, false}, {14, 2, 23, true},
    {15, 6, 14, false}, {16, 2, 14, true},
};
constexpr int16_t kColumnTitles = 347;
// One cell for each id from 0 to 16. It must grow with the column table, because ids at or past it
// are skipped when a line is filled.
constexpr size_t kTripLineCells = 17;

// Each column of the table goes into both dictionaries; the visible list decides which start out
// shown, so the rest can still be switched on later.
void defineTripColumns(ReportDefType* report, std::initializer_list<int16_t> visible) {
    auto dict = std::make_unique<TransDict>();
    auto mem = std::make_unique<MemTxDict>();
    mem->totCols = int16_t(std::size(kTripColumns));
    mem->dictSize = 106;
    for (const TripColumn& c : kTripColumns) {
        TransDictEntry e;
        e.colID = c.id;
        e.type = c.kind;
        e.defaultChars = c.width;
        e.titleIndex = c.id;
        // Column 1 leads the line: addColumnTitles gives it a blank title and fillTripCell leaves
        // its text empty.
        e.leadColumn = c.id == 1;
        // Entry 0 holds no column: the modify window does not list it.
        e.unavailable = c.id == 0;
        e.totalFlag1 = e.totalFlag2 = c.totalled;
        dict->entries.push_back(e);
        // Entries are stored in the table's order, so the order of the visible list has no effect:
        // listing 10, 9, 7 still stores 7 before 9 and 10.
        const bool shown = std::find(visible.begin(), visible.end(), c.id) != visible.end();
        mem->entries.push_back({c.id, 0, shown});
    }
    dict->titleList = kColumnTitles;
    report->transDict = std::move(dict);
    report->memTxDict = std::move(mem);
}

// Common to both detail reports. The source is the report that was drilled from, or null when the
// detail was opened directly; then the source number stays 0.
void detailSettings(ReportDefType* report, ReportDefType* source, int16_t rowAxis) {
    report->reportClass = kMileageDetailClass;
    report->rowAxis = rowAxis;
    report->colAxis = kDatesAxis;
    report->datePickID = kDatesPick;
    // A detail zooms into its own kind: clicking a row opens the same report narrowed to that row.
    report->zoomReportID = report->reportDefType;
    report->hasTxRows = true;
    VehicleReportDef* v = asVehicleReport(report);
    // The axis and date settings above apply to any report, but the drill information needs the
    // vehicle report's data.
    if (!v)
        return;
    MileageData& data = ensureData(v);
    if (!source)
        return;
    // A detail drilled down from another names the report the drilling started from.
    MileageData* from = dataOf(source);
    const bool sameDetail = source->reportDefType == report->reportDefType && from && from->sourceReport != 0;
    // If a summary opens a detail, the detail records the summary's number. Drilling again into
    // the same kind of detail passes that number on, so it still names the summary and not the
    // detail between them.
    data.sourceReport = sameDetail ? from->sourceReport : source->reportDefType;
    // Taken over from any mileage source that has data, whether or not it is the same kind of
    // detail.
    if (from)
        data.drillSetting = from->drillSetting;
}

// Every status other than 2 and 3 reads as not billable, including values outside 1 to 3.
QString statusText(int32_t status) {
    return status == 2   ? QStringLiteral("Billable")
           : status == 3 ? QStringLiteral("Billed")
                         : QStringLiteral("Not Billable");
}

void textCell(TransCell& c, const QString& text) {
    c.kind = 0;
    c.text = text;
}
void dateCell(TransCell& c, DateType d) {
    c.kind = 1;
    c.date = d;
}
// Money, quantity and rate share the one value field, so the kind alone tells them apart when the
// cell is drawn.
void amountCell(TransCell& c, uint8_t kind, BalType v) {
    c.kind = kind;
    c.bal = v;
}

// The kinds set here must agree with the kinds in kTripColumns for the same ids. Ids 0 and 1,
// which have no value of their own, end in the default case as empty text.
void fillTripCell(TransCell& c, int16_t id, const MileageListEntry& e) {
    switch (id) {
    case 2:
        // Record number 0 stands for no vehicle; testing for it first gives an empty cell without
        // a list lookup. Customer, item and class are handled in the same way.
        return textCell(c, e.vehicle > 0 ? EdListGetNSString(gpVehicleList(), e.vehicle) : QString());
    case 3:
        return dateCell(c, e.startDate);
    case 4:
        return dateCell(c, e.endDate);
    case 5:
        return amountCell(c, 3, e.odomStart);
    case 6:
        return amountCell(c, 3, e.odomEnd);
    case 7:
        return amountCell(c, 3, e.totalMiles);
    case 8:
        return textCell(c, e.customer > 0 ? EdListItemToNSString(gpNameList(), e.customer) : QString());
    case 9:
        return textCell(c, e.item > 0 ? EdListGetNSString(gpItemList(), e.item) : QString());
    case 10:
        return textCell(c, statusText(e.billingStatus));
    case 11:
        return textCell(c,
                        e.clas > 0 ? EdListGetNSString(EdListTypeToList(kClassesListID), e.clas) : QString());
    case 12:
        return textCell(c, e.notes);
    case 13:
        return amountCell(c, 6, e.rate);
    case 14:
        return amountCell(c, 2, e.deductibleAmount);
    case 15:
        return amountCell(c, 6, e.billingRate);
    case 16:
        return amountCell(c, 2, e.billingAmount);
    default:
        return textCell(c, QString());
    }
}

const Node* requestNode(ReportDefType* report, const TransFill& fill) {
    const NodeTreeType* rows = report ? report->rowTree.get() : nullptr;
    return rows && rows->valid(fill.nodeId) ? &rows->nodes[size_t(fill.nodeId)] : nullptr;
}

const MileageListEntry* lineEntry(ReportDefType* report, int32_t nodeId, int32_t lineIndex) {
    MileageData* data = dataOf(report);
    const NodeTreeType* rows = report ? report->rowTree.get() : nullptr;
    if (!data || !data->list || !rows || !rows->valid(nodeId))
        return nullptr;
    const Node& n = rows->nodes[size_t(nodeId)];
    // Added in 64 bits so that a large first position and line number cannot overflow before the
    // range test below.
    const int64_t pos = int64_t(n.firstTx) + lineIndex;
    if (n.firstTx < 0 || lineIndex < 0 || lineIndex >= int32_t(n.txCount) ||
        pos >= int64_t(data->order.size()))
        return nullptr;
    const int32_t entry = data->order[size_t(pos)];
    return entry < data->list->count() ? &data->list->GetEntry(entry) : nullptr;
}

} // namespace

// Takes every number between the first and last constant as a mileage report, so no other report
// may be given a number inside that range.
bool IsVehicleReport(const ReportDefType* report) {
    return report && report->reportDefType >= kMileageByVehicleSummary &&
           report->reportDefType <= kMileageByJobDetail;
}

// Starts with two measures, miles and deductible amount, over the current year of the income tax
// calendar.
bool CreateMileageVehicleSummaryReport(ReportDefType* report, ReportDefType*) {
    if (!report)
        return false;
    summarySettings(report, kVehicleAxis, kMileageByVehicleDetail);
    report->dateCrit.code = kDTCritThisYear;
    report->calendarType = kDateCritIncomeTax;
    report->compareCols.tripTaxDeductibleAmount = true;
    return true;
}

// Starts with miles and the billing amount, over the fiscal year to date, where the vehicle
// summary uses the full tax year.
bool CreateMileageJobSummaryReport(ReportDefType* report, ReportDefType*) {
    if (!report)
        return false;
    summarySettings(report, kNameAxis, kMileageByJobDetail);
    report->dateCrit.code = kDTCritThisYTD;
    report->calendarType = kDateCritFiscal;
    report->compareCols.tripBillingAmount = true;
    return true;
}

bool CreateMileageVehicleDetailReport(ReportDefType* report, ReportDefType* source) {
    if (!report)
        return false;
    detailSettings(report, source, kVehicleAxis);
    report->dateCrit.code = kDTCritThisYear;
    report->calendarType = kDateCritIncomeTax;
    // The vehicle detail shows the rate and deductible amount; the job detail shows status, item
    // and the billing figures instead. Lead column 1 must be in both lists.
    defineTripColumns(report, {1, 2, 4, 7, 13, 14});
    return true;
}

bool CreateMileageJobDetailReport(ReportDefType* report, ReportDefType* source) {
    if (!report)
        return false;
    detailSettings(report, source, kNameAxis);
    report->dateCrit.code = kDTCritThisYTD;
    report->calendarType = kDateCritFiscal;
    defineTripColumns(report, {1, 2, 4, 10, 9, 7, 15, 16});
    return true;
}

// Builds a flat axis: one total node, the vehicles under it in the list's sorted order, then the
// row for trips without a vehicle unless the definition omits it. A failed allocation returns
// false and leaves the tree partly built.
bool CreateVehicleAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    EdListType* list = EdListTypeToList(kVehiclesListID);
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->listId = kVehiclesListID;
    const int32_t top = AllocTotalNode(tree, -1, -1, 0, 0, kVehicleTotalNode, 1, kAxisTexts, NodeText::none(),
                                       NodeText::fromList(kTotalText), NodeText::none(), 2);
    if (top < 0)
        return false;
    int32_t last = -1;
    const int32_t n = SortedIndexSize(kVehiclesListID);
    int32_t highest = 0;
    // Positions in the sorted index count from 1, so the loop includes n.
    for (int32_t position = 1; position <= n; ++position) {
        const int16_t recNum = SortedIndexEntry(kVehiclesListID, position);
        // Record numbers do not follow the sorted positions, so the largest one seen sizes the
        // index: vehicles 2, 9 and 4 need slots 0 to 9.
        highest = std::max<int32_t>(highest, recNum);
        // The previous node is passed along so that each vehicle becomes the next sibling; with no
        // vehicles the row below starts from -1.
        last = AllocListNode(tree, top, last, 1, 0, list, kVehicleNode, 0, recNum, false, false, 0);
        if (last < 0)
            return false;
    }
    if (!def->omitUnassigned && AllocTotalNode(tree, top, last, 1, 0, kNoVehicleNode, 0, kAxisTexts,
                                               NodeText::fromList(kNoVehicleHeader),
                                               NodeText::fromList(kNoVehicleTotal), NodeText::none(), 2) < 0)
        return false;
    // Comes last because the index is filled by walking the finished nodes.
    AllocVehicleAxisIndex(tree, highest);
    return true;
}

void AllocVehicleAxisIndex(NodeTreeType* tree, int32_t highest) {
    // Slot 0 belongs to the row without a vehicle and slot n to the vehicle with record number n.
    // Slots left at -1 have no row, and a negative highest still gives slot 0.
    tree->index.assign(size_t(std::max(highest, 0)) + 1, -1);
    for (const Node& node : tree->nodes) {
        if (node.type == kNoVehicleNode)
            tree->index[0] = node.index;
        else if (node.type == kVehicleNode && node.key > 0 && node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
    }
}

// Zero and negative vehicles use slot 0. The result is -1 when that row was omitted or the number
// lies past the index; with a highest of 9, vehicle 12 finds nothing.
int32_t FindTripInVehicleAxis(const NodeTreeType* tree, int16_t vehicle) {
    const int32_t key = std::max<int32_t>(vehicle, 0);
    return tree && size_t(key) < tree->index.size() ? tree->index[size_t(key)] : -1;
}

int32_t FindTxInNameAxisForVehicleTrip(NodeTreeType* tree, int16_t customer) {
    Target line;
    // The general name axis search expects a line, so it gets one with just the customer:job
    // filled in. The value it puts into again is not used.
    line.name = customer;
    bool again = false;
    return FindTxInAxis(tree, &line, 0, nullptr, &again);
}

namespace {

bool isDetail(const ReportDefType* report) {
    return report->reportClass == kMileageDetailClass;
}

// The rows of the trips' vehicles or customers:jobs, each looked up once: a report has far fewer of them
// than trips.
class RowFinder {
public:
    explicit RowFinder(ReportDefType* report) : report_(report) {}
    // Remembers the row for each vehicle or customer:job. A failed lookup is remembered too, as
    // -1, which differs from the -2 of a key not yet looked up.
    int32_t operator()(const MileageListEntry& e) {
        const int32_t key = report_->rowAxis == kVehicleAxis ? e.vehicle : e.customer;
        // A negative key cannot be a position in the vector, so it is looked up afresh each time.
        if (key < 0)
            return rowOf(report_, e);
        // Grows to the largest key met so far, filling new slots with the not-looked mark; the
        // reference below is taken after the resize because resizing can move the elements.
        if (size_t(key) >= rows_.size())
            rows_.resize(size_t(key) + 1, kNotLooked);
        int32_t& row = rows_[size_t(key)];
        if (row == kNotLooked)
            row = rowOf(report_, e);
        return row;
    }

private:
    static constexpr int32_t kNotLooked = -2;
    // The finder must not outlive the report or a rebuild of its row tree, because the remembered
    // rows are node indexes.
    ReportDefType* report_;
    std::vector<int32_t> rows_;
};

using RowTotals = std::array<BalType, 3>;

// Adds a line's miles, deductible and billing amounts to its row's totals and to every parent's, one
// line at a time.
void addUpLineByLine(const NodeTreeType& rows, const MileageList& list, const std::vector<int32_t>& order,
                     const std::vector<int32_t>& rowOfEntry, std::vector<RowTotals>& totals) {
    for (const int32_t entry : order) {
        const MileageListEntry& e = list.GetEntry(entry);
        // Climbs from the trip's own row through the parents and ends when the parent is no valid
        // node, so the top row collects every line.
        for (int32_t at = rowOfEntry[size_t(entry)]; rows.valid(at); at = rows.nodes[size_t(at)].parent) {
            RowTotals& t = totals[size_t(at)];
            // The totals start as dollar values. The first miles replace that start instead of
            // being added to it, which keeps the sum in the quantity kind.
            t[0] = t[0].IsEmpty() || IsZero(t[0]) ? e.totalMiles : BalAdd(t[0], e.totalMiles);
            t[1] = BalAdd(t[1], e.deductibleAmount);
            t[2] = BalAdd(t[2], e.billingAmount);
        }
    }
}

// A figure whose sums come out alike in any order: of its kind, not negative, an error, a percent or empty,
// and in the form BalAdd gives its sums. Its value in the kind's smallest units.
bool plainFigure(const BalType& v, BalKind kind, uint64_t& units) {
    uint32_t whole = 0, fraction = 0;
    BalKind k = kBalDollar;
    v.Decompose(&whole, &fraction, &k);
    BalType again;
    again.Compose(whole, fraction, kind);
    // The value is taken apart and put together again as a plain one of the wanted kind. A sign,
    // error, percent or empty mark would be missing from the rebuilt value, so comparing both raw
    // words exposes it.
    if (k != kind || v.FlagWord() != again.FlagWord() || v.Magnitude() != again.Magnitude())
        return false;
    // Whole numbers make the sums exact and independent of order: 12.34 dollars become 12 * 100 +
    // 34 = 1234 units.
    units = uint64_t(whole) * (kind == kBalQty ? kBalQtyScale : 100u) + fraction;
    return true;
}

// The same totals as addUpLineByLine, each row's lines summed once and the sums carried up to the parents.
// False, with nothing set, when a figure is not plain or a sum would leave the amounts' range: the line by
// line sums decide those.
bool addUpByRow(const NodeTreeType& rows, const MileageList& list, const std::vector<int32_t>& rowOfEntry,
                std::vector<RowTotals>& totals) {
    // Past this many lines a sum of the largest figures could wrap.
    if (list.count() > 10'000'000)
        return false;
    const size_t n = size_t(rows.count());
    std::vector<std::array<uint64_t, 3>> sums(n, {0, 0, 0});
    std::vector<uint32_t> lines(n, 0);
    const BalKind kinds[] = {kBalQty, kBalDollar, kBalDollar};
    for (int32_t i = 0; i < list.count(); ++i) {
        const MileageListEntry& e = list.GetEntry(i);
        const BalType* figures[] = {&e.totalMiles, &e.deductibleAmount, &e.billingAmount};
        // Used without a range test; placeDetailLines has already rejected trips whose row lies
        // outside the tree.
        const size_t row = size_t(rowOfEntry[size_t(i)]);
        for (size_t k = 0; k < 3; ++k) {
            uint64_t units = 0;
            if (!plainFigure(*figures[k], kinds[k], units))
                return false;
            sums[row][k] += units;
        }
        ++lines[row];
    }
    // Parents come before their children in the axis.
    for (size_t at = n; at-- > 0;) {
        // Going from the last node to the first means a row has received all its children's sums
        // before it passes its own sum on, so one pass carries everything to the top.
        const int32_t parent = rows.nodes[at].parent;
        if (parent < 0)
            continue;
        // A parent standing at or after its child would already have been passed and would miss
        // the amount, so the line-by-line way has to take over.
        if (size_t(parent) >= at)
            return false;
        for (size_t k = 0; k < 3; ++k)
            sums[size_t(parent)][k] += sums[at][k];
        // The counts climb as well, so a parent without trips of its own is still written below.
        lines[size_t(parent)] += lines[at];
    }
    // The largest whole number of each kind in smallest units; the test below also admits the
    // largest fraction, such as 99 cents.
    const uint64_t highest[] = {uint64_t(kBalMaxQtyWhole) * kBalQtyScale, uint64_t(kBalMaxDollars) * 100u,
                                uint64_t(kBalMaxDollars) * 100u};
    for (size_t at = 0; at < n; ++at)
        for (size_t k = 0; k < 3; ++k)
            if (sums[at][k] > highest[k] + (k == 0 ? kBalQtyScale - 1 : 99u))
                return false;
    for (size_t at = 0; at < n; ++at) {
        // Rows are written only after every sum has passed the range test, so a false result
        // leaves the totals untouched. A row without lines keeps its starting value, as it does in
        // addUpLineByLine.
        if (lines[at] == 0)
            continue;
        for (size_t k = 0; k < 3; ++k) {
            const uint64_t scale = k == 0 ? kBalQtyScale : 100u;
            BalType sum;
            // Splits the units back into whole and fraction: 1234 units of money become 12 and 34.
            sum.Compose(uint32_t(sums[at][k] / scale), uint32_t(sums[at][k] % scale), kinds[k]);
            totals[at][k] = sum;
        }
    }
    return true;
}

// The detail's lines: every trip finds its row, the rows' trips run together in the axis's order, and each
// row and its parents total the miles and amounts.
bool placeDetailLines(ReportDefType* report, MileageData& data) {
    // Sorts the trips under their rows by counting, not comparing: count per row, turn the counts
    // into starting positions, then put each trip in place. It needs the finished row tree and a
    // filled list.
    NodeTreeType* rows = report->rowTree.get();
    const MileageList& list = *data.list;
    const size_t rowCount = size_t(rows->count());
    RowFinder find(report);
    std::vector<int32_t> rowOfEntry(size_t(list.count()));
    // One slot more than there are rows, because each row's count is kept one slot ahead. Rows
    // with 0, 2 and 3 trips count to 0, 0, 2, 3, and running sums make 0, 0, 2, 5: row 1 starts at
    // 0 and row 2 at 2.
    std::vector<uint32_t> firstOfRow(rowCount + 1, 0);
    for (int32_t i = 0; i < list.count(); ++i) {
        const int32_t row = find(list.GetEntry(i));
        // One trip without a row fails the whole placement, before the order or totals are filled;
        // the caller then drops the list.
        if (row < 0 || size_t(row) >= rowCount)
            return false;
        rowOfEntry[size_t(i)] = row;
        ++firstOfRow[size_t(row) + 1];
    }
    // The rows in the axis's order, each row's trips in the list's order (end date, then record number).
    for (size_t r = 0; r < rowCount; ++r)
        firstOfRow[r + 1] += firstOfRow[r];
    data.order.assign(size_t(list.count()), 0);
    {
        // A working copy of the starting positions, each advanced as its row receives a trip.
        // Taking the entries in list order keeps the list's order within a row.
        std::vector<uint32_t> next(firstOfRow.begin(), firstOfRow.end() - 1);
        for (int32_t i = 0; i < list.count(); ++i)
            data.order[next[size_t(rowOfEntry[size_t(i)])]++] = i;
    }
    std::vector<bool> footed(rowCount, false);
    for (size_t pos = 0; pos < data.order.size(); ++pos) {
        const int32_t row = rowOfEntry[size_t(data.order[pos])];
        // The position goes along with the count, and positions arrive in report order, so each
        // row's trips form one unbroken run as lineEntry expects.
        IncTxRefCount(rows, row, int32_t(pos), nullptr);
        // A row's first line gives it and its parents their footers.
        for (int32_t at = row; rows->valid(at) && !footed[size_t(at)]; at = rows->nodes[size_t(at)].parent) {
            // The climb can stop at the first row already marked, because the climb that marked it
            // went on through its parents too.
            footed[size_t(at)] = true;
            AddListNodeFooter(rows, at);
        }
    }
    data.totals.assign(rowCount, {DollarType(), DollarType(), DollarType()});
    // The quick sums are tried first. If they decline they have set nothing, so the slower way
    // starts from the same clean totals.
    if (!addUpByRow(*rows, list, rowOfEntry, data.totals))
        addUpLineByLine(*rows, list, data.order, rowOfEntry, data.totals);
    // Runs after the loop above has counted every trip into its row.
    HideInactiveNodes(rows);
    return true;
}

} // namespace

// Reads the trips for either kind of report. False means no usable result: another type of report,
// no open company file, no row axis or a failed read.
bool BuildVehicleRptMileageLists(ReportDefType* report) {
    VehicleReportDef* vehicles = asVehicleReport(report);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!vehicles || !doc || !report->rowTree)
        return false;
    // The vehicle axis's criteria function changes the report's edited criteria, which criteriaOf
    // reads further down, so this has to come first.
    if (report->rowAxis == kVehicleAxis)
        SetTCritForAxis(report->rowTree.get(), nullptr);
    MileageData& data = ensureData(vehicles);
    // Earlier results are dropped before anything can fail or return early, so no line is drawn
    // from an old list against a new axis.
    data.list.reset();
    data.order.clear();
    data.totals.clear();
    // A report opened with its modify window reads its trips once the window has been answered.
    if (report->modifyOnOpen)
        return true;
    // The pointer is built with an empty owner: it refers to the document's connection without
    // keeping it alive or deleting it. The connection must therefore outlive every use of the
    // list.
    std::shared_ptr<store::TFCoreDataAccess> connection(std::shared_ptr<void>(), &doc->connection());
    std::unique_ptr<MileageList> list = MileageList::MileageListNew(connection);
    if (!list)
        return false;
    if (isDetail(report)) {
        const int16_t sort = report->reportDefType == kMileageByVehicleDetail ? kMileageSortVehicles
                             : report->reportDefType == kMileageByJobDetail   ? kMileageSortJobs
                                                                              : kMileageSortDates;
        // The list is kept because lines are drawn from it later; the summary below needs each
        // trip just once and asks for ReportOnly.
        if (!list->Create(criteriaOf(report), {}, {}, MileageListKind::Keep, sort, 0, nullptr, nullptr))
            return false;
        // Must be stored before the lines are placed, since placeDetailLines reads the trips
        // through data.list.
        data.list = std::move(list);
        if (!placeDetailLines(report, data)) {
            data.list.reset();
            return false;
        }
        return true;
    }
    // The cells must be prepared before the first trip is added to them, and trips arrive during
    // Create.
    RepInitSummaryNodes(report);
    const std::array<int32_t, 6> subs = measureSubColumns(report);
    RowFinder find(report);
    // The callback holds subs and find by reference; both live through the Create call that feeds
    // it.
    const MileageListProc proc = [report, &subs, &find](MileageList&, int message,
                                                        const MileageListUpdateEntry* row,
                                                        const MileageListUpdateEntry*) {
        // Message 0 with a row carries a trip to add; other messages are answered with 0 and
        // change nothing.
        if (message == 0 && row)
            accumulate(report, row->entry, find(row->entry), subs);
        return 0;
    };
    if (!list->Create(criteriaOf(report), proc, {}, MileageListKind::ReportOnly, kSortByJobs, 0, nullptr,
                      nullptr)) {
        // With the sub-column axis the summary still stands, empty.
        return report->subColTree != nullptr;
    }
    data.list = std::move(list);
    return true;
}

namespace {

std::vector<uint8_t> balBytes(const BalType& v, int32_t order) {
    // Flags and magnitude are turned to the wanted byte order one by one, then packed without
    // padding into the six bytes that readMileageRecord checks for.
    const uint16_t flags = FlipForOrder(v.FlagWord(), order);
    const uint32_t magnitude = FlipForOrder(v.Magnitude(), order);
    std::vector<uint8_t> out(sizeof flags + sizeof magnitude);
    std::memcpy(out.data(), &flags, sizeof flags);
    std::memcpy(out.data() + sizeof flags, &magnitude, sizeof magnitude);
    return out;
}
std::vector<uint8_t> wordBytes(int16_t v, int32_t order) {
    const uint16_t w = FlipForOrder(uint16_t(v), order);
    std::vector<uint8_t> out(sizeof w);
    std::memcpy(out.data(), &w, sizeof w);
    return out;
}
template <class T>
T readAs(const uint8_t* p, int32_t order) {
    T v;
    // Copied instead of read through a cast pointer, because a value in the record need not be
    // aligned for its type.
    std::memcpy(&v, p, sizeof v);
    return FlipForOrder(v, order);
}

// Takes the bytes by value so that they stay in place until AddRecord returns. They must already
// be in the buffer's byte order.
bool addRecord(UTagBufWriter& w, uint16_t tag, std::vector<uint8_t> bytes) {
    NoFlipRecordBuffer record(bytes.data(), uint16_t(bytes.size()));
    return w.AddRecord(UTag{tag, 1, 0}, &record);
}

// One record of a restore; false ends the reading with a failure.
bool readMileageRecord(ReportDefType& report, MileageData& data, UTagBufReader& r, const UTag& tag) {
    TCritEditType* c = report.critEdit.get();
    // The records are written straight into the edited criteria, so a report without them cannot
    // be restored.
    if (!c)
        return false;
    // Handled before GetNextRecord because the list criteria function takes the reader itself and
    // does its own reading.
    if (tag.tag == kMileageTagCustomers)
        return MakeEdListCritFromBuf(EdListTypeToList(kNamesListID), c->tactName2Crit, r);
    const int32_t order = r.byteOrder();
    const uint16_t size = tag.dataSize;
    const uint8_t* p = r.GetNextRecord();
    if (!p)
        return false;
    switch (tag.tag) {
    case kMileageTagMilesAmount:
    case kMileageTagMoneyAmount: {
        // The size is tested before the bytes are read, so a short record cannot be read past its
        // end; six is two bytes of flags and four of magnitude.
        if (size != 6)
            return false;
        BalType v;
        v.SetRaw(readAs<uint16_t>(p, order), readAs<uint32_t>(p + 2, order));
        (tag.tag == kMileageTagMilesAmount ? c->listAmount1 : c->listAmount2) = v;
        return true;
    }
    case kMileageTagMilesTest:
    case kMileageTagMoneyTest:
        if (size != 1)
            return false;
        (tag.tag == kMileageTagMilesTest ? c->listRule1 : c->listRule2) = p[0];
        return true;
    case kMileageTagBilling:
    // BuildVehicleMemorizeBuf writes no source or drill setting record, but a buffer that holds
    // them is accepted and sets them here.
    case kMileageTagSource:
        if (size != 2)
            return false;
        (tag.tag == kMileageTagBilling ? c->billingChoice : data.sourceReport) = readAs<int16_t>(p, order);
        return true;
    case kMileageTagDrillSetting:
        if (size != 1)
            return false;
        data.drillSetting = p[0];
        return true;
    default:
        // An unknown tag counts as a failure and is not skipped, so a new record kind needs its
        // case here before anything writes it.
        return false;
    }
}

// The first argument carries the output vector's address and the second the byte order. Returns 1
// for success and 2 for failure; building into a local vector leaves the caller's bytes unchanged
// on failure.
int32_t memorizeMileage(ReportDefType* report, intptr_t a, intptr_t b) {
    auto* out = reinterpret_cast<std::vector<uint8_t>*>(a);
    std::vector<uint8_t> built;
    if (!report || !out || !BuildVehicleMemorizeBuf(*report, built, int32_t(b)))
        return 2;
    *out = std::move(built);
    return 1;
}

// The answer runs the other way from memorizeMileage: 0 is success and 1 is failure.
int32_t restoreMileage(ReportDefType* report, intptr_t a, intptr_t b) {
    const auto* bytes = reinterpret_cast<const std::vector<uint8_t>*>(a);
    return report && bytes && UseVehicleMemorizeBuf(*report, *bytes, int32_t(b)) ? 0 : 1;
}

} // namespace

bool BuildVehicleMemorizeBuf(ReportDefType& report, std::vector<uint8_t>& out, int32_t byteOrder) {
    // Any value other than big endian is written as little endian.
    const int32_t order = byteOrder == kByteOrderBig ? kByteOrderBig : kByteOrderLittle;
    const TCritEditType* c = report.critEdit.get();
    UTagBufWriter w(order);
    if (!c || !w.Alloc())
        return false;
    // The first record that cannot be added ends the writing. The records cover the two amount
    // comparisons, the billing status and the customers:jobs; vehicles, items, classes and dates
    // are not among them.
    if (!addRecord(w, kMileageTagMilesAmount, balBytes(c->listAmount1, order)) ||
        !addRecord(w, kMileageTagMilesTest, {c->listRule1}) ||
        !addRecord(w, kMileageTagMoneyAmount, balBytes(c->listAmount2, order)) ||
        !addRecord(w, kMileageTagMoneyTest, {c->listRule2}) ||
        !addRecord(w, kMileageTagBilling, wordBytes(c->billingChoice, order)) ||
        !WriteEdListCritToBuf(w, kMileageTagCustomers, c->tactName2Crit, EdListTypeToList(kNamesListID),
                              order))
        return false;
    return TEJMemorizedBytes(w, order, out);
}

bool UseVehicleMemorizeBuf(ReportDefType& report, const std::vector<uint8_t>& bytes, int32_t byteOrder) {
    VehicleReportDef* v = asVehicleReport(&report);
    if (!v)
        return false;
    // A report being restored may not have read any trips yet, so the data is made here if needed.
    MileageData& data = ensureData(v);
    // Each record takes effect as it is read, so a failure partway leaves the earlier ones
    // applied.
    return TEJReadMemorizedBytes(bytes, byteOrder, [&](UTagBufReader& reader, UTag& tag) {
        return readMileageRecord(report, data, reader, tag);
    });
}

// Gives 0 for a report of another type, for one without data yet and for one that was not drilled
// into.
int16_t VehicleRptSource(ReportDefType* report) {
    const MileageData* data = dataOf(report);
    return data ? data->sourceReport : 0;
}

uint8_t VehicleRptDrillSetting(ReportDefType* report) {
    const MileageData* data = dataOf(report);
    return data ? data->drillSetting : 0;
}

void MemorizeVehicleDict(ReportDefType* report) {
    if (report && report->transDict && report->memTxDict && !report->transDict->entries.empty())
        MemorizeTxDict(report);
}

void VehicleRptMsgProc(ReportDefType* report, int16_t message, long, long) {
    VehicleReportDef* v = asVehicleReport(report);
    if (!v)
        return;
    if (message == kRptMsgDestroying) {
        v->mileageList.reset();
    } else if (message == kRptMsgRegenStarts) {
        // A regeneration drops the trips, order and totals but keeps the object, so the source
        // report and drill setting stay. Destroying the report lets go of all of it.
        if (MileageData* data = dataOf(v)) {
            data->list.reset();
            data->order.clear();
            data->totals.clear();
        }
        if (v->txDictMemorized)
            MemorizeVehicleDict(v);
    }
}

namespace {

// The two mileage report kinds differ only in how message 0 builds the report.
int32_t vehicleRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b,
                       bool (*create)(Tree*, ReportDefType*)) {
    if (!report)
        return 0;
    switch (message) {
    case 0: {
        // For message 0 the first argument is the tree; for memorizing and restoring it is a byte
        // vector's address.
        const bool made = create(reinterpret_cast<Tree*>(a), report);
        // Set even when creation failed, so that the destroying message still reaches the report.
        RptSetCallback(report, VehicleRptMsgProc);
        return made ? 1 : 0;
    }
    case 1:
        return memorizeMileage(report, a, b);
    case 2:
        return restoreMileage(report, a, b);
    default:
        return 0;
    }
}

} // namespace

int32_t VehicleSmryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    return vehicleRptProc(report, message, a, b, CreateSummaryReport);
}

int32_t VehicleTransRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    return vehicleRptProc(report, message, a, b, CreateTransReport);
}

// Narrows the vehicle criteria to one row of the axis. The total row, or an index outside the
// tree, leaves them as they were, and the answer is true in each case.
bool SetZTVehicleAxis(TCritEditType* edit, NodeTreeType* tree, long index) {
    if (!edit || !tree || !tree->valid(int32_t(index)))
        return true;
    const Node& node = tree->nodes[size_t(index)];
    EdListCritType& vehicles = edit->nameCrit;
    if (node.type == kNoVehicleNode) {
        vehicles = EdListCritType();
        // Starting from fresh criteria removes any earlier vehicle choice, which would otherwise
        // be mixed with the choice of blank vehicles.
        vehicles.blankOnly = 1;
    } else if (node.type == kVehicleNode) {
        vehicles = EdListCritType();
        // The vehicles' choice numbers follow the list's fixed choices, counted by record number
        // from 1: with 3 fixed choices, record 5 becomes choice 3 + 5 - 1 = 7.
        vehicles.crit = int16_t(EdListCritFixedCount(gpVehicleList(), 0) + node.key - 1);
    }
    return true;
}

// Changes the edited criteria of the report that owns the tree; the criteria argument is ignored,
// so callers may pass null.
void SetTCritInVehicleAxis(NodeTreeType* tree, TCritType*) {
    ReportDefType* report = tree ? tree->report : nullptr;
    if (!report || !report->critEdit)
        return;
    TCritEditType& c = *report->critEdit;
    c.tactName2Crit.types = 1;
    c.itemCrit.types = c.classCrit.types = 0;
}

MileageReportServices& MileageReportHooks() {
    // One object for the whole program, made on the first call. drillDown tests openTrip before
    // calling it, so an unset hook makes a click on a trip do nothing.
    static MileageReportServices hooks;
    return hooks;
}

namespace {

// The report's criteria narrowed to a row (none: the total row): a vehicle, the trips without one, or a
// customer:job. The name axis narrows the names slot, which the mileage filters read as the vehicles: its
// choice moves to the customer:job slot and the vehicles stay as the report had them.
std::unique_ptr<TCritEditType> drillCriteria(ReportDefType* report, int32_t row) {
    // Works on a copy, so drilling down does not change the filters of the report that was
    // clicked.
    std::unique_ptr<TCritEditType> crit = TCritEditNew();
    if (report->critEdit)
        TCritEditCopy(*crit, *report->critEdit);
    NodeTreeType* rows = report->rowTree.get();
    if (row < 0 || !rows)
        return crit;
    if (report->rowAxis == kVehicleAxis) {
        SetZTVehicleAxis(crit.get(), rows, row);
        return crit;
    }
    const EdListCritType vehicles = crit->nameCrit;
    // Emptied first so that whatever the slot holds after SetZTForAxis comes from the row and not
    // from the vehicle filter.
    crit->nameCrit = EdListCritType();
    SetZTForAxis(crit.get(), rows, row);
    crit->tactName2Crit = crit->nameCrit;
    crit->nameCrit = vehicles;
    return crit;
}

void openDetail(ReportDefType* report, int16_t detailID, const DateCritType& dates, int32_t row) {
    const std::unique_ptr<TCritEditType> crit = drillCriteria(report, row);
    CreateStdReport(detailID, &dates, crit.get(), false, report, false);
}

// A click on a detail's trip opens that trip, a click on its row opens the same detail for that
// row, and a click in a summary opens the matching detail.
void drillDown(ReportDefType* report, const ZoomthroughRecord& at) {
    const NodeTreeType* rows = report->rowTree.get();
    if (!rows || !rows->valid(at.rowNode))
        return;
    const Node& row = rows->nodes[size_t(at.rowNode)];
    if (isDetail(report)) {
        if (at.lineIndex >= 0) {
            // Null when the tree and the data no longer match; the click is then ignored.
            const MileageListEntry* e = lineEntry(report, at.rowNode, at.lineIndex);
            if (e && MileageReportHooks().openTrip)
                MileageReportHooks().openTrip(e->recNum);
            return;
        }
        // The top row has no parent, and narrowing to it would open the same report again.
        if (row.parent != -1)
            openDetail(report, report->reportDefType, report->dateCrit, at.rowNode);
        return;
    }
    DateCritType dates = report->dateCrit;
    const NodeTreeType* cols = report->colTree.get();
    // The dates are narrowed for a single period alone: a column with children, or without a from
    // date, keeps the report's whole range.
    if (cols && cols->valid(at.colNode) && cols->nodes[size_t(at.colNode)].firstChild == -1 &&
        !cols->nodes[size_t(at.colNode)].fromDate.IsZero()) {
        dates.code = kDTCritCustom;
        dates.from = cols->nodes[size_t(at.colNode)].fromDate;
        dates.to = cols->nodes[size_t(at.colNode)].toDate;
    }
    // The total row passes -1, for which drillCriteria returns the report's criteria unchanged.
    openDetail(report, report->zoomReportID, dates, row.parent != -1 ? at.rowNode : -1);
}

// The titles of the visible trip columns, from the mileage column texts, into the tree's strings.
void addColumnTitles(Tree* tree, ReportDefType* report) {
    if (!report->transDict)
        return;
    uint16_t bucket = 0;
    for (TransDictEntry& e : report->transDict->entries) {
        e.begBalance = false;
        // The total flags are set for every column, hidden ones included, before the test below
        // skips those that need no title.
        e.endBalance = e.totalFlag1;
        if (!tree->strings || !e.visible)
            continue;
        const QString title =
            e.leadColumn ? QStringLiteral(" ") : GetIndNSString(kColumnTitles, uint16_t(e.titleIndex));
        e.title = title.isEmpty() ? StringBucket::kNullStrID : tree->strings->AddString(&bucket, title);
        // A width that is already set is kept; the default applies to a visible column without
        // one, and needs a view to work it out.
        if (e.width == 0 && tree->view)
            e.width = DefaultTransColumnWidth(static_cast<const Report*>(tree->view), e);
    }
}

int32_t detailMessage(Tree* tree, ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    // Static because the request gets a pointer to it that is used after this function returns.
    // The next line or footer overwrites it, so a caller cannot hold two at once.
    static TransLine line; // kept until the next request
    auto* request = reinterpret_cast<RenderRowRequest*>(a);
    switch (message) {
    case kMsgTransDict:
        return AnswerTransDict(tree, report, a, addColumnTitles);
    case kMsgLine:
    case kMsgFooter: {
        if (!report || !request || !request->fill)
            return 0;
        const bool made = message == kMsgLine ? FillInVehicleTripLine(report, *request->fill, line)
                                              : FillInVehicleTripFooter(report, *request->fill, line);
        request->line = made ? &line : nullptr;
        return made ? 1 : 0;
    }
    // Answered here so that they do not reach the default procedure.
    case kMsgRecalcDone:
    case kMsgRecalcStarts:
        return 0;
    default:
        return RTDefaultCallBackProc(tree, message, a, b);
    }
}

} // namespace

bool FillInVehicleTripLine(ReportDefType* report, const TransFill& fill, TransLine& out) {
    out = TransLine();
    // Cells are found by column id, not by order on screen; hidden columns keep an empty cell so
    // that the positions hold.
    out.cells.resize(kTripLineCells);
    const MileageListEntry* e = lineEntry(report, fill.nodeId, fill.lineIndex);
    if (!e) {
        // Counts that no longer match the list: the report is made again.
        PostRegenReport(report, true, false);
        return true;
    }
    for (const TransDictEntry& c : report->transDict->entries)
        if (c.visible && c.colID > 0 && size_t(c.colID) < kTripLineCells)
            fillTripCell(out.cells[size_t(c.colID)], c.colID, *e);
    return true;
}

// Fills the three totalled columns from the totals worked out when the trips were placed. A row
// without trips or totals gets an empty footer, which still counts as made.
bool FillInVehicleTripFooter(ReportDefType* report, const TransFill& fill, TransLine& out) {
    out = TransLine();
    out.cells.resize(kTripLineCells);
    const Node* node = requestNode(report, fill);
    MileageData* data = dataOf(report);
    if (!node || !data || node->firstTx == -1 || size_t(node->index) >= data->totals.size())
        return true;
    const auto& t = data->totals[size_t(node->index)];
    // Ids and kinds run parallel to a row's totals: miles, deductible amount, billing amount. They
    // must agree with the totalled columns in kTripColumns.
    const int16_t ids[] = {7, 14, 16};
    const uint8_t kinds[] = {3, 2, 2};
    for (size_t i = 0; i < 3; ++i)
        if (TxColumnVisible(*report, ids[i]))
            amountCell(out.cells[size_t(ids[i])], kinds[i], t[i]);
    return true;
}

namespace {

// The messages both mileage reports answer alike: building the mileage lists and the zoom; none for the
// others.
std::optional<int32_t> vehicleMessage(ReportDefType* report, int16_t message, intptr_t a) {
    // The engine expects 0 for success here, the reverse of the builder's true; a missing report
    // counts as a failure.
    if (message == kPopulate)
        return report && BuildVehicleRptMileageLists(report) ? 0 : 1;
    if (message == kMsgZoom) {
        if (report && a)
            drillDown(report, *reinterpret_cast<const ZoomthroughRecord*>(a));
        return 0;
    }
    // No value tells the caller to go on to its own handling, which a plain 0 could not, because 0
    // is a real answer.
    return std::nullopt;
}

} // namespace

int32_t RTVehicleTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    ReportDefType* report = RptLiveReport(tree);
    // The tree, arguments and result are plain engine types, so an exception is turned into a
    // failure answer here instead of passing through the engine.
    try {
        if (const std::optional<int32_t> answer = vehicleMessage(report, message, a))
            return *answer;
        return detailMessage(tree, report, message, a, b);
    } catch (const std::exception&) {
        return ReportCallbackFailed(tree, message);
    }
}

int32_t RTVehicleSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    // Covers the populate and zoom messages; the others go on to the general summary procedure
    // after the block.
    try {
        if (const std::optional<int32_t> answer = vehicleMessage(RptLiveReport(tree), message, a))
            return *answer;
    } catch (const std::exception&) {
        return ReportCallbackFailed(tree, message);
    }
    return RTSmryCallBackProc(tree, message, a, b);
}

// Opens the filters window if one has been hooked in. The answer is true either way, so creating a
// report does not depend on the window.
bool VehicleRptCritDialog(ReportDefType* report) {
    if (const auto& filters = ListReportDialogHooks().filters)
        filters(report, nullptr, reports::kFiltersMileage);
    return true;
}

bool VehicleRptFinishCreate(ReportDefType*) {
    return true;
}

bool DoVehicleTransLayout(ReportDefType* report) {
    return DoColumnsLayout(report, kDetailLayoutForm);
}

bool DoVehicleSummaryLayout(ReportDefType* report) {
    return DoSummaryLayoutDatesCols(report, kSummaryLayoutForm);
}

// The mileage summaries share the time summaries' bar.
bool VehicleDoSummaryToolbar(ReportDefType* report) {
    return TEJDoSummaryToolbar(report);
}

bool VehicleDoTransToolbar(ReportDefType* report) {
    return DoTxToolbarNoCol2Dates(report);
}

void RptRegisterMileageReports() {
    // The tables are static because the engine is given their addresses and not copies of their
    // rows.
    static const CreateReportFuncs kinds[] = {
        {kMileageByVehicleSummary, CreateMileageVehicleSummaryReport, VehicleRptFinishCreate,
         DoVehicleSummaryLayout, VehicleDoSummaryToolbar, VehicleRptCritDialog, kRptDefClassVehicle},
        {kMileageByJobSummary, CreateMileageJobSummaryReport, VehicleRptFinishCreate, DoVehicleSummaryLayout,
         VehicleDoSummaryToolbar, VehicleRptCritDialog, kRptDefClassVehicle},
        {kMileageByVehicleDetail, CreateMileageVehicleDetailReport, VehicleRptFinishCreate,
         DoVehicleTransLayout, VehicleDoTransToolbar, VehicleRptCritDialog, kRptDefClassVehicle},
        {kMileageByJobDetail, CreateMileageJobDetailReport, VehicleRptFinishCreate, DoVehicleTransLayout,
         VehicleDoTransToolbar, VehicleRptCritDialog, kRptDefClassVehicle},
    };
    static const AxisFuncType axis = {kVehicleAxis,     CreateVehicleAxis,     nullptr,
                                      SetZTVehicleAxis, SetTCritInVehicleAxis, nullptr};
    static const ReportCallBackFunc summary = {kMileageSummaryClass, RTVehicleSmryCallBackProc,
                                               VehicleSmryRptProc, 0};
    for (const CreateReportFuncs& k : kinds)
        RptListAdd(&k);
    RptAxisListAdd(&axis);
    static const ReportCallBackFunc detail = {kMileageDetailClass, RTVehicleTransCallBackProc,
                                              VehicleTransRptProc, 1};
    // Lets the period axis ask for the earliest and latest trip dates when it needs the span of
    // all trips.
    PeriodAxisTripDates() = {[](DateType& d) { return GetEarliestTripDate(&d); },
                             [](DateType& d) { return GetLatestTripDate(&d); }};
    RptCallBackListAdd(&summary);
    RptCallBackListAdd(&detail);
}

} // namespace timejobs
