#pragma once

// The mileage reports: mileage by vehicle and by customer:job, as summaries over periods and as details of
// one line per trip. Their data come from a trip list built from the report's dates at each generation, not
// from transaction lists. The definitions, the vehicle row axis and the report class register with the report
// engine at start-up. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TransFill;
struct TransLine;

namespace timejobs {

inline constexpr int16_t kMileageByVehicleSummary = 250;
inline constexpr int16_t kMileageByVehicleDetail = 251;
inline constexpr int16_t kMileageByJobSummary = 252;
inline constexpr int16_t kMileageByJobDetail = 253;
inline constexpr uint8_t kMileageSummaryClass = 12;
inline constexpr uint8_t kMileageDetailClass = 13;
inline constexpr int16_t kVehicleAxis = 88;
// Node types of the vehicle axis: its total, one vehicle, the trips without a vehicle.
inline constexpr int16_t kVehicleTotalNode = 30;
inline constexpr int16_t kVehicleNode = 516;
inline constexpr int16_t kNoVehicleNode = 517;

bool IsVehicleReport(const ReportDefType* report);

bool CreateMileageVehicleSummaryReport(ReportDefType* report, ReportDefType* source);
bool CreateMileageJobSummaryReport(ReportDefType* report, ReportDefType* source);
// The details: the trips one line each under their rows, each row closed by its totals.
bool CreateMileageVehicleDetailReport(ReportDefType* report, ReportDefType* source);
bool CreateMileageJobDetailReport(ReportDefType* report, ReportDefType* source);

// The report filters window with the mileage filters; true.
bool VehicleRptCritDialog(ReportDefType* report);
bool VehicleRptFinishCreate(ReportDefType* report);
// The modify-report windows: a detail's dates and trip columns; a summary's dates and columns.
bool DoVehicleTransLayout(ReportDefType* report);
bool DoVehicleSummaryLayout(ReportDefType* report);
// The filter bars: dates and columns on a summary; dates without a second date on a detail.
bool VehicleDoSummaryToolbar(ReportDefType* report);
bool VehicleDoTransToolbar(ReportDefType* report);

// The vehicle axis: a total node, the vehicles in the list's display order, then the no-vehicle node
// unless the report omits unassigned rows.
bool CreateVehicleAxis(NodeTreeType* tree, AxisDef* def);
// The index from a vehicle's record number (0: no vehicle) to its node, -1 where it has none.
void AllocVehicleAxisIndex(NodeTreeType* tree, int32_t highestRecNum);
// The row of a vehicle's trips (0: no vehicle); -1 when the axis has none.
int32_t FindTripInVehicleAxis(const NodeTreeType* tree, int16_t vehicle);
// The customer:job row of a trip on the engine's name axis; -1 when it has none.
int32_t FindTxInNameAxisForVehicleTrip(NodeTreeType* tree, int16_t customer);

// Fills the cells of a mileage summary from the trips its dates take in; false when the trips could not
// be read.
bool BuildVehicleRptMileageLists(ReportDefType* report);

// One trip line of a detail report; a row's footer of total miles, deductible and billing amounts.
bool FillInVehicleTripLine(ReportDefType* report, const TransFill& fill, TransLine& out);
bool FillInVehicleTripFooter(ReportDefType* report, const TransFill& fill, TransLine& out);

// What the windows above fill in at start-up: the trip window shown on a trip of a detail line.
struct MileageReportServices {
    std::function<void(int32_t recNum)> openTrip;
};
MileageReportServices& MileageReportHooks();

// The records of the settings a memorized mileage report keeps besides the engine's.
enum : uint16_t {
    kMileageTagMilesAmount = 2,
    kMileageTagMilesTest = 3,
    kMileageTagMoneyAmount = 4,
    kMileageTagMoneyTest = 5,
    kMileageTagBilling = 6,
    kMileageTagCustomers = 7,
    kMileageTagSource = 11,       // read only: the report a drilled detail came from
    kMileageTagDrillSetting = 12, // read only
};
// The settings buffer in the byte order; false when a record could not be added.
bool BuildVehicleMemorizeBuf(ReportDefType& report, std::vector<uint8_t>& out, int32_t byteOrder);
// Reads a stored settings buffer back; true only when every record was read up to its end.
bool UseVehicleMemorizeBuf(ReportDefType& report, const std::vector<uint8_t>& bytes, int32_t byteOrder);
// The report that a drilled detail came from (0: none) and the setting it took over from it.
int16_t VehicleRptSource(ReportDefType* report);
uint8_t VehicleRptDrillSetting(ReportDefType* report);
void MemorizeVehicleDict(ReportDefType* report);
// The report's messages: going away releases its trips; a regeneration drops them and keeps the columns.
void VehicleRptMsgProc(ReportDefType* report, int16_t message, long a, long b);
// The criteria of a drill-down on a vehicle row: that vehicle alone, or the trips without one.
bool SetZTVehicleAxis(TCritEditType* edit, NodeTreeType* tree, long index);
// Whole customers with their jobs, items and classes as chosen, in the report's criteria.
void SetTCritInVehicleAxis(NodeTreeType* tree, TCritType* crit);

int32_t VehicleTransRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
int32_t RTVehicleTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);
int32_t VehicleSmryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
int32_t RTVehicleSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The definitions, the axis and the report class into the engine's registries.
void RptRegisterMileageReports();

} // namespace timejobs
