/*
 * Builds the trip mileage summaries, with one row per vehicle or per customer and one column per
 * period. RptRegisterMileageReports hands the report kinds, the vehicle axis and the callbacks to
 * the report manager; the create functions then fill in a new report's defaults. When the report's
 * tree asks to be populated, BuildVehicleRptMileageLists reads the trips that fit the report's
 * dates, and accumulate adds each one to the cell of its row, period and measure. The row, column
 * and sub-column trees must stand before that, because trips are placed by looking them up there.
 * The six measures keep one order throughout.
 */
#include "timejobs/MileageReports.h"

#include "app/TFCompanyFileDoc.h"
#include "core/DateExt.h"
#include "lists/EdListDocument.h"
#include "lists/EdListTypes.h"
#include "records/TransactionRecords.h"
#include "reports/AxisTree.h"
#include "reports/NameAxes.h"
#include "reports/RenderCallbacks.h"
#include "reports/ReportCells.h"
#include "reports/ReportManager.h"
#include "reports/ReportPeriods.h"
#include "reports/SummaryLists.h"
#include "timejobs/VehicleTrips.h"
#include "transactions/AccntTypeGroups.h"

#include <algorithm>
#include <array>

namespace timejobs {

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1;
constexpr int32_t kNoVehicleHeader = 319, kNoVehicleTotal = 320;
constexpr int16_t kNameAxis = 13;
constexpr int16_t kDatesAxis = 0;
constexpr int16_t kColumnsPick = 1507, kDatesPick = 1514;
constexpr int16_t kSortByJobs = 3;
// The sub-column node types of the six trip measures, in the measures' order.
constexpr int16_t kFirstTripMeasureNode = 518;
constexpr int16_t kPopulate = 3;

// Gives null for a null report or one of another class, which BuildVehicleRptMileageLists takes as
// a failure.
VehicleReportDef* asVehicleReport(ReportDefType* report) {
    return dynamic_cast<VehicleReportDef*>(report);
}

// Holds what both summaries share, with total miles as the one measure switched on. The create
// functions call it first and then add their own amount measure and date range.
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
    // A zero quantity stands in for the miles measures that do not apply to the trip.
    const BalType none = QntyCreate(kBalPositive, 0, 0, false);
    // The total miles are repeated in at most one of the last three places, picked by the billing
    // status. A 12 mile trip with status 2 gives 12, its two amounts, 0, 12, 0; a status outside 1
    // to 3 counts in the total only.
    return {e.totalMiles,
            e.deductibleAmount,
            e.billingAmount,
            e.billingStatus == 3 ? e.totalMiles : none,
            e.billingStatus == 2 ? e.totalMiles : none,
            e.billingStatus == 1 ? e.totalMiles : none};
}

// The order must match measuresOf and the node types that start at kFirstTripMeasureNode, since
// the three are joined by position alone.
std::array<bool, 6> measureFlags(const CompareCol& c) {
    return {c.tripMiles,       c.tripTaxDeductibleAmount, c.tripBillingAmount,
            c.tripBilledMiles, c.tripUnbilledMiles,       c.tripNotBillableMiles};
}

// The sub-column of each measure that is on; -1 for the others.
std::array<int32_t, 6> measureSubColumns(const ReportDefType* report) {
    std::array<int32_t, 6> out;
    out.fill(-1);
    const NodeTreeType* subs = report->subColTree.get();
    if (!subs) {
        // Without the sub-column axis the one measure stands in the cell itself.
        const std::array<bool, 6> on = measureFlags(report->compareCols);
        // The first measure that is on wins. With total miles and billing amount both on, the
        // result is 0, -1, -1, -1, -1, -1, so only the miles are shown.
        for (size_t i = 0; i < on.size(); ++i)
            if (on[i]) {
                out[i] = 0;
                break;
            }
        return out;
    }
    for (const Node& n : subs->nodes) {
        // The node type gives the measure's place: type 520 is 520 - 518 = 2, the billing amount.
        // Types outside the six are passed over, so other nodes may share the tree.
        const int k = n.type - kFirstTripMeasureNode;
        if (k >= 0 && k < 6)
            out[size_t(k)] = n.index;
    }
    return out;
}

// Vehicle rows are found straight from the axis index, while the other row axis is searched with a
// line that carries nothing but the customer. The result is -1 when there is no row for the trip.
int32_t rowOf(ReportDefType* report, const MileageListEntry& e) {
    NodeTreeType* rows = report->rowTree.get();
    if (!rows)
        return -1;
    if (report->rowAxis == kVehicleAxis)
        return VehicleAxisRow(rows, e.vehicle);
    Target line;
    line.name = e.customer;
    bool again = false;
    return FindTxInAxis(rows, &line, 0, nullptr, &again);
}

// One trip into its row's cell of the period of its end date.
void accumulate(ReportDefType* report, const MileageListEntry& e, const std::array<int32_t, 6>& subs) {
    const int32_t row = rowOf(report, e);
    // Without a column tree the column is -1, which drops the trip just as a date outside the
    // columns does.
    const int32_t col = report->colTree ? FindDateInDateAxis(report->colTree.get(), e.endDate) : -1;
    // Leaving here, before anything is added, keeps the cells and the reference counts in step: a
    // trip is counted in its row only if it also has a column.
    if (row < 0 || col < 0)
        return;
    const std::array<BalType, 6> values = measuresOf(e);
    const std::array<bool, 6> on = measureFlags(report->compareCols);
    for (size_t i = 0; i < values.size(); ++i) {
        // Both tests are needed, because a measure can be on and still have no sub-column, as when
        // the single cell already went to an earlier measure.
        if (!on[i] || subs[i] < 0)
            continue;
        AddBalToArray(report, values[i], row, col, subs[i]);
        IncTxRefCount(report->subColTree.get(), subs[i], -1, nullptr);
    }
    // The row and the column count the trip once, however many measures it filled, while the
    // sub-columns above count once per measure.
    IncTxRefCount(report->rowTree.get(), row, -1, nullptr);
    IncTxRefCount(report->colTree.get(), col, -1, nullptr);
}

// Turns the report's date range into trip criteria. A zero date leaves that end as MileageCrit
// sets it up, so a range with only a start date stays unlimited by the report at its end.
MileageCrit criteriaOf(const ReportDefType* report) {
    MileageCrit crit;
    if (report->dateCrit.code != kDTCritAll) {
        if (!report->dateCrit.from.IsZero())
            crit.lowDate = report->dateCrit.from;
        if (!report->dateCrit.to.IsZero())
            crit.highDate = report->dateCrit.to;
    }
    return crit;
}

} // namespace

bool IsVehicleReport(const ReportDefType* report) {
    // A range test, so the mileage report numbers must stay together, with the vehicle summary
    // lowest and the job detail highest.
    return report && report->reportDefType >= kMileageByVehicleSummary &&
           report->reportDefType <= kMileageByJobDetail;
}

bool CreateMileageVehicleSummaryReport(ReportDefType* report, ReportDefType*) {
    if (!report)
        return false;
    summarySettings(report, kVehicleAxis, kMileageByVehicleDetail);
    // The vehicle report follows the income tax calendar and shows the deductible amount, whereas
    // the job report runs to date on the fiscal calendar and shows the billing amount.
    report->dateCrit.code = kDTCritThisYear;
    report->calendarType = kDateCritIncomeTax;
    report->compareCols.tripTaxDeductibleAmount = true;
    return true;
}

bool CreateMileageJobSummaryReport(ReportDefType* report, ReportDefType*) {
    if (!report)
        return false;
    summarySettings(report, kNameAxis, kMileageByJobDetail);
    report->dateCrit.code = kDTCritThisYTD;
    report->calendarType = kDateCritFiscal;
    report->compareCols.tripBillingAmount = true;
    return true;
}

// Lays out a total node with the vehicles below it in the sorted order of the list, then an
// optional row for trips without a vehicle. It ends by filling the index that VehicleAxisRow
// reads; a failed allocation returns false before that index is set.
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
    for (int32_t position = 1; position <= n; ++position) {
        const int16_t recNum = SortedIndexEntry(kVehiclesListID, position);
        // Record numbers do not follow the sorted order, so the largest is tracked to size the
        // index.
        highest = std::max<int32_t>(highest, recNum);
        last = AllocListNode(tree, top, last, 1, 0, list, kVehicleNode, 0, recNum, false, false, 0);
        if (last < 0)
            return false;
    }
    if (!def->omitUnassigned && AllocTotalNode(tree, top, last, 1, 1, kNoVehicleNode, 0, kAxisTexts,
                                               NodeText::fromList(kNoVehicleHeader),
                                               NodeText::fromList(kNoVehicleTotal), NodeText::none(), 2) < 0)
        return false;
    // The index maps a record number to its node, with slot 0 for no vehicle and -1 for numbers
    // without a row. Vehicles 4, 2 and 7 give eight slots, of which 1, 3, 5 and 6 stay -1. An
    // empty vehicle list still leaves slot 0.
    tree->index.assign(size_t(highest) + 1, -1);
    for (const Node& node : tree->nodes) {
        if (node.type == kNoVehicleNode)
            tree->index[0] = node.index;
        else if (node.type == kVehicleNode && node.key > 0 && node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
    }
    return true;
}

int32_t VehicleAxisRow(const NodeTreeType* tree, int16_t vehicle) {
    // Negative vehicle numbers share slot 0 with trips that have no vehicle. A number past the end
    // of the index, such as a vehicle added after the axis was built, gives -1.
    const int32_t key = std::max<int32_t>(vehicle, 0);
    return tree && size_t(key) < tree->index.size() ? tree->index[size_t(key)] : -1;
}

bool BuildVehicleRptMileageLists(ReportDefType* report) {
    VehicleReportDef* vehicles = asVehicleReport(report);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!vehicles || !doc)
        return false;
    // The old list goes and the cells are reset before reading, so populating again does not add
    // the same trips twice.
    vehicles->mileageList.reset();
    RepInitSummaryNodes(report);
    const std::array<int32_t, 6> subs = measureSubColumns(report);
    // The pointer has no owner behind it, so releasing it never closes the connection. The
    // document owns the connection and must outlive the list.
    std::shared_ptr<store::TFCoreDataAccess> connection(std::shared_ptr<void>(), &doc->connection());
    std::shared_ptr<MileageList> list = MileageList::MileageListNew(connection);
    // Trips are placed while the list is being created, each on a message 0 that brings a row;
    // other messages change nothing.
    const MileageListProc proc = [report, &subs](MileageList&, int message, const MileageListUpdateEntry* row,
                                                 const MileageListUpdateEntry*) {
        if (message == 0 && row)
            accumulate(report, row->entry, subs);
        return 0;
    };
    if (!list ||
        !list->Create(criteriaOf(report), proc, MileageListKind::ReportOnly, kSortByJobs, 0, nullptr)) {
        // With the sub-column axis the summary still stands, empty.
        return report->subColTree != nullptr;
    }
    vehicles->mileageList = std::move(list);
    return true;
}

int32_t VehicleSmryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t) {
    // Only message 0 creates the report, with the tree passed in the first argument as an integer.
    if (message != 0 || !report)
        return 0;
    return CreateSummaryReport(reinterpret_cast<Tree*>(a), report) ? 1 : 0;
}

int32_t RTVehicleSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    // A report already marked destroyed counts as no report, so populating it fails instead of
    // touching its data.
    ReportDefType* report = tree && tree->report && !tree->report->destroyed ? tree->report : nullptr;
    if (message == kPopulate) {
        // Here 0 means success and 1 failure. Standard exceptions become 1, so they do not pass
        // through the report engine that made the call.
        try {
            return report && BuildVehicleRptMileageLists(report) ? 0 : 1;
        } catch (const std::exception&) {
            return 1;
        }
    }
    return RTSmryCallBackProc(tree, message, a, b);
}

void RptRegisterMileageReports() {
    // The tables are static because their addresses are handed to the report manager and must stay
    // valid after this function returns.
    static const CreateReportFuncs kinds[] = {
        {kMileageByVehicleSummary, CreateMileageVehicleSummaryReport, nullptr, nullptr, nullptr, nullptr,
         kRptDefClassVehicle},
        {kMileageByJobSummary, CreateMileageJobSummaryReport, nullptr, nullptr, nullptr, nullptr,
         kRptDefClassVehicle},
    };
    static const AxisFuncType axis = {kVehicleAxis, CreateVehicleAxis, nullptr, nullptr, nullptr, nullptr};
    static const ReportCallBackFunc summary = {kMileageSummaryClass, RTVehicleSmryCallBackProc,
                                               VehicleSmryRptProc, 0};
    for (const CreateReportFuncs& k : kinds)
        RptListAdd(&k);
    RptAxisListAdd(&axis);
    RptCallBackListAdd(&summary);
}

} // namespace timejobs
