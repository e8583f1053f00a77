/*
 * Three constant tables describe the standard report kinds, the axis kinds and the report classes,
 * and the register functions walk each table up to its end row and pass the rows on by pointer.
 * The report-kind rows start with only an id and a class code; a copy of them is completed once,
 * on first use, with creators, layout dialogs, finish steps and toolbars, and all access goes
 * through that copy. The axis and class tables are complete as written. ReportInitMod sets the
 * default render callback and then runs every registration, and a namespace-scope constant offers
 * it to the module registry by name.
 */
#include "reports/center/StdReportTables.h"

#include "core/base/StartUp.h"
#include "reports/axes/AccountAxes.h"
#include "reports/axes/AgeingAxes.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/ItemAxes.h"
#include "reports/axes/NameAxes.h"
#include "reports/axes/OtherAxes.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/axes/SummaryRecalc.h"
#include "reports/axes/TaxAxes.h"
#include "reports/center/ReportToolbars.h"
#include "reports/center/RptBatchCommands.h"
#include "reports/center/SmryLayout.h"
#include "reports/center/TxLayout.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/kinds/AuditAxis.h"
#include "reports/kinds/AuditLines.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/kinds/InventoryReports.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/MissingChecks.h"
#include "reports/kinds/StdReports.h"
#include "reports/kinds/TransDetailReport.h"
#include "reports/kinds/TransHistoryReport.h"
#include "reports/kinds/TransReports.h"

namespace {

// Sets only the id and class code; the creator, layout, finish and toolbar stay at their defaults
// until defFuncs fills them. The class code matters there: only base-class rows are considered for
// a creator or a layout dialog, so a row such as 213 with the list class gets neither.
constexpr CreateReportFuncs kind(int16_t id, int16_t classCode = kRptDefClassBase) {
    CreateReportFuncs row;
    row.reportID = id;
    row.classCode = classCode;
    return row;
}

// The standard report kinds in their table order. The kinds of the settings table get its creator; finish
// steps, dialogs and filter bars are plugged into these rows where their kinds are built.
const CreateReportFuncs kDefIDs[] = {
    kind(0),
    kind(1),
    kind(2),
    kind(3),
    kind(4),
    kind(5),
    kind(6),
    kind(7),
    kind(8),
    kind(9),
    kind(10),
    kind(11),
    kind(12),
    kind(13),
    kind(14),
    kind(15),
    kind(16),
    kind(17),
    kind(18),
    kind(19),
    kind(20),
    kind(21),
    kind(22),
    kind(23),
    kind(24),
    kind(25),
    kind(26),
    kind(27),
    kind(28),
    kind(29),
    kind(30),
    kind(31),
    kind(32),
    kind(33),
    kind(34),
    kind(35),
    kind(36),
    kind(37),
    kind(38),
    kind(39),
    kind(40),
    kind(41),
    kind(42),
    kind(43),
    kind(44),
    kind(45),
    kind(46),
    kind(47),
    kind(48),
    kind(49),
    kind(50),
    kind(51),
    kind(52),
    kind(53),
    kind(54),
    kind(55),
    kind(56),
    kind(57),
    kind(58),
    kind(59),
    kind(60),
    kind(61),
    kind(62),
    kind(63),
    kind(64),
    kind(65),
    kind(66),
    kind(67),
    kind(68),
    kind(69),
    kind(70),
    kind(71),
    kind(72),
    kind(73),
    kind(74),
    kind(75),
    kind(76),
    kind(77),
    kind(78),
    kind(79),
    kind(80),
    kind(81),
    kind(82),
    kind(83),
    kind(84),
    kind(85),
    kind(86),
    kind(87),
    kind(88),
    kind(89),
    kind(90),
    kind(91),
    kind(92),
    kind(93),
    kind(94),
    kind(95),
    kind(96),
    kind(97),
    kind(107),
    kind(108),
    kind(109),
    kind(112),
    kind(114),
    kind(115),
    kind(116),
    kind(118),
    kind(119),
    kind(201),
    kind(203),
    kind(204),
    kind(205),
    kind(206),
    kind(207),
    kind(208),
    kind(209),
    kind(210),
    kind(211),
    kind(237),
    kind(238),
    kind(249),
    kind(213, kRptDefClassList),
    kind(214, kRptDefClassList),
    kind(215, kRptDefClassList),
    kind(216, kRptDefClassList),
    kind(218, kRptDefClassList),
    kind(219, kRptDefClassList),
    kind(220, kRptDefClassList),
    kind(225, kRptDefClassList),
    kind(221, kRptDefClassList),
    kind(222, kRptDefClassList),
    kind(226, kRptDefClassList),
    kind(227, kRptDefClassList),
    kind(228, kRptDefClassList),
    kind(250, kRptDefClassVehicle),
    kind(251, kRptDefClassVehicle),
    kind(252, kRptDefClassVehicle),
    kind(253, kRptDefClassVehicle),
    kind(232),
    kind(233),
    kind(kRptTableEnd),
};

// Reserves a place in the table for a kind without functions, as for 76 and 88. RptRegisterStdAxes
// passes over such a row but goes on behind it, because its id is not 0.
constexpr AxisFuncType axis(int16_t id) {
    AxisFuncType row;
    row.axisKind = id;
    return row;
}

// The decltype parameters take their types from the AxisFuncType members, so a function with the
// wrong signature fails to compile here instead of being called wrongly later. Without a last
// argument setTCrit stays null, as for kind 19, so code that uses a row has to test it before
// calling.
constexpr AxisFuncType axis(int16_t id, bool (*create)(NodeTreeType*, AxisDef*),
                            decltype(AxisFuncType::findTx) find, decltype(AxisFuncType::setZTCrit) zoom,
                            decltype(AxisFuncType::setTCrit) crit = nullptr) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = create;
    row.findTx = find;
    row.setZTCrit = zoom;
    row.setTCrit = crit;
    return row;
}

// Kind 0 is a real axis kind, which is why a zero id alone can't mark the end of the axis table.
// It has its own create and find functions but shares the zoom and criteria functions of the
// period axes.
constexpr AxisFuncType summaryAxis() {
    AxisFuncType row;
    row.axisKind = 0;
    row.create = CreateSummaryAxis;
    row.findTx = FindTxInSummaryAxis;
    row.setZTCrit = SetZTDateAxis;
    row.setTCrit = SetTCritDateAxis;
    return row;
}

// Kinds 1 to 8 share all four functions, so their rows differ in nothing but the id. A change to
// one of these functions therefore affects all eight.
constexpr AxisFuncType periodAxis(int16_t id) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = CreateDateFuncAxis;
    row.findTx = FindTxInDateAxis;
    row.setZTCrit = SetZTDateAxis;
    row.setTCrit = SetTCritDateAxis;
    return row;
}

// Account-based kinds differ only in how the axis is built; finding, zooming and criteria are
// common to them. A kind that needs another find function starts from this row and replaces the
// member, as cashFlowAxis does.
constexpr AxisFuncType accountAxis(int16_t id, bool (*create)(NodeTreeType*, AxisDef*)) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = create;
    row.findTx = FindTxInAccntAxis;
    row.setZTCrit = SetZTAccntAxis;
    row.setTCrit = SetTCritAccntAxis;
    return row;
}

// The standard axis kinds in their table order; the kinds beyond the periods get their functions where
// they are built.
constexpr AxisFuncType compareAxis() {
    AxisFuncType row;
    row.axisKind = 24;
    row.create = CreateCompareAxis;
    row.findTx = FindTxInCompareAxis;
    row.setZTCrit = SetZTCompareAxis;
    row.setTCrit = SetTCritCompareAxis;
    return row;
}

// Starts from the account row for kind 77 and then replaces findTx, so zoom and criteria remain
// those of the account axes and follow any change made in accountAxis.
constexpr AxisFuncType cashFlowAxis() {
    AxisFuncType row = accountAxis(77, CreateCashFlowAxis);
    row.findTx = FindTxInCashFlowAxis;
    return row;
}

// The defaults suit a plain name axis, and a kind overrides only what differs. Kind 14 passes its
// own find and zoom but keeps SetTCritNameAxis; kind 42 replaces all three. Since the arguments
// are positional, replacing the criteria function means writing out find and zoom as well.
constexpr AxisFuncType nameAxis(int16_t id, bool (*create)(NodeTreeType*, AxisDef*),
                                decltype(AxisFuncType::findTx) find = FindTxInNameAxis,
                                decltype(AxisFuncType::setZTCrit) zoom = SetZTNameAxis,
                                decltype(AxisFuncType::setTCrit) crit = SetTCritNameAxis) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = create;
    row.findTx = find;
    row.setZTCrit = zoom;
    row.setTCrit = crit;
    return row;
}

// Leaves setTCrit at its default, unlike the summary, period and account rows; the same holds for
// the forecast period and ageing rows below.
constexpr AxisFuncType forecastAxis() {
    AxisFuncType row;
    row.axisKind = 25;
    row.create = CreateCFFAxis;
    row.findTx = FindTxInCFFAxis;
    row.setZTCrit = SetZTCFFAxis;
    return row;
}

// Kinds 26 to 33 are the forecast counterpart of the period rows: one set of functions for all,
// told apart by id alone.
constexpr AxisFuncType forecastPeriods(int16_t id) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = CreateCFFDateFuncAxis;
    row.findTx = FindTxInCFFDateAxis;
    row.setZTCrit = SetZTCFFDateAxis;
    return row;
}

// Used for two separate kinds, 35 and 37, which share create, find and zoom.
constexpr AxisFuncType ageingAxis(int16_t id) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = CreateAgeingAxis;
    row.findTx = FindTxInAgeingAxis;
    row.setZTCrit = SetZTAgeingAxis;
    return row;
}

// clang-format off
const AxisFuncType kAxisFuncs[] = {
    summaryAxis(), periodAxis(1), periodAxis(2), periodAxis(3), periodAxis(4), periodAxis(5), periodAxis(6),
    periodAxis(7), periodAxis(8),
    accountAxis(9, CreateBalSheetAxis), accountAxis(10, CreateSmryBalAxis), accountAxis(11, CreateIncExpAxis),
    accountAxis(12, CreateAccntAxis),
    nameAxis(13, CreateCustomerAxis), nameAxis(14, CreateCustTypeAxis, FindTxInNameTypeAxis, SetZTNTypeAxis),
    nameAxis(15, CreateVendorAxis), nameAxis(16, CreateVendorTypeAxis, FindTxInNameTypeAxis, SetZTNTypeAxis),
    nameAxis(17, CreateEmployeeAxis, FindTxInEmployeeAxis), nameAxis(18, CreatePayeeAxis),
    axis(19, CreateClassAxis, FindTxInClassAxis, SetZTClassAxis),
    axis(20, CreateItemTypeAxis, FindTxInItemAxis, SetZTItemAxis),
    axis(21, CreateItemAxis, FindTxInItemAxis, SetZTItemAxis),
    axis(22, CreateShipMethAxis, FindTxInShipMethAxis, SetZTShipMethAxis),
    axis(23, CreateDRCRAxis, FindTxInDRCRAxis, SetZTNoChange), compareAxis(), forecastAxis(), forecastPeriods(26), forecastPeriods(27), forecastPeriods(28),
    forecastPeriods(29), forecastPeriods(30), forecastPeriods(31), forecastPeriods(32), forecastPeriods(33), accountAxis(34, CreateIncExpGraphAxis), ageingAxis(35),
    accountAxis(36, CreateBalSheetGraphAxis), ageingAxis(37), accountAxis(38, CreateBudgetGraphAxis), 
    axis(39, CreateInvItemGRAxis, FindTxInInvItemGRAxis, SetZTInvItemGRAxis),
    axis(40, CreateItemGraphAxis, FindTxInItemAxis, SetZTItemAxis),
    axis(41, CreateIncExpSmryAxis, FindTxInIncExpSmryAxis, SetZTIncExpSmryAxis),
    nameAxis(42, CreateEmployeeAxis, FindTxInRepAxis, SetZTRepAxis, SetTCritRepAxis),
    nameAxis(43, CreateCustomerAxis), nameAxis(44, CreateVendorAxis), 
    axis(45, CreateSalesTaxAxis, FindTxInSalesTaxAxis, SetZTSalesTaxAxis, SetTCritSalesTaxAxis),
    axis(46, CreateRevenueTaxAxis, FindTxInRevenueTaxAxis, SetZTNoChange),
    axis(47, CreateMissCheckAxis, FindTxInSummaryAxis, SetZTDateAxis, SetTCritDateAxis),
    axis(48, CreateJournalAxis, FindTxInJournalAxis, SetZTNoChange),
    axis(49, CreatePayrollAxis, FindTxInPayrollAxis, SetZTPayrollAxis),
    axis(50, CreateTermsAxis, FindTxInTermsAxis, SetZTTermsAxis),
    axis(51, CreatePayMethAxis, FindTxInPayMethAxis, SetZTPayMethAxis),
    axis(52, CreateAuditAxis, FindTxInAuditAxis, SetZTAuditAxis),
    axis(53, CreateInvItemAxis, FindTxInItemAxis, SetZTInvItemAxis),
    axis(54, CreateInvVendAxis, FindTxInInvVendAxis, SetZTInvVendAxis, SetTCritInvVendAxis),
    axis(55, CreateInvValSmryAxis, FindTxInItemAxis, SetZTInvValSmryAxis),
    axis(56, CreateInvValDetailAxis, FindTxInItemAxis, SetZTItemAxis), accountAxis(57, CreatePOAccntAxis),
    axis(65, CreateInvSalesItemsAxis, FindTxInItemAxis, SetZTInvItemAxis),
    axis(67, CreateInvItemAxis, FindTxInItemAxis, SetZTInvItemAxis),
    axis(69, CreateTransHistoryAxis, FindTxInTransHistoryAxis, SetZTTransHistoryAxis, SetTCritTransHistoryAxis),
    axis(70, CreateDetailAxis, FindTxInDetailAxis, SetZTDetailAxis, SetTCritDetailAxis),
    axis(71, CreateTaxIDAxis, FindTxInTaxIDAxis, SetZTTaxIDAxis, SetTCritAccntAxis),
    axis(73, CreateAccntAxis, FindTxInTaxAccntZTAxis, SetZTAccntAxis, SetTCritAccntAxis),
    axis(72, Create1099CategoryAxis, FindTxIn1099CategoryAxis, SetZT1099CategoryAxis, SetTCrit1099CategoryAxis), nameAxis(74, CreateEmployeeAxis), cashFlowAxis(), axis(76), axis(88), AxisFuncType{},
};
// clang-format on

// The report classes in their table order; a class without its own render callback gets the default one.
const ReportCallBackFunc kCallBackFuncData[] = {
    {1, RTSmryCallBackProc, SummaryRptProc, 0},
    {0, RTTransCallBackProc, TransRptProc, 1},
    {2, RTCFFCallBackProc, SummaryRptProc, 0},
    {5, RTAuditCallBackProc, AuditRptProc, 1},
    {6, RTInvSmryTotCallBackProc, InvRptProc, 2},
    {7, RTInvSmryNoTotCallBackProc, InvRptProc, 3},
    {8, RTInvTransCallBackProc, InvRptProc, 4},
    {3, nullptr, nullptr, 1},
    {4, nullptr, nullptr, 1},
    {9, RTTransHistoryCallBackProc, TransHistRptProc, 1},
    {10, RTTransDetailCallBackProc, TransDetailRptProc, 1},
    {11, nullptr, nullptr, 1},
    {12, nullptr, nullptr, 0},
    {13, nullptr, nullptr, 1},
    {kRptCallBackTableEnd, nullptr, nullptr, 0},
};

// The lambda runs once, at the first call, and the vector is never changed afterwards, so row
// pointers given out by the table and register functions stay valid while the program runs. The
// order of the passes matters, since the second looks at what the first left empty. The end row is
// copied too and has the base class, so the lookup functions are also called with kRptTableEnd.
const std::vector<CreateReportFuncs>& defFuncs() {
    static const std::vector<CreateReportFuncs> rows = [] {
        std::vector<CreateReportFuncs> out(std::begin(kDefIDs), std::end(kDefIDs));
        for (CreateReportFuncs& row : out)
            if (row.classCode == kRptDefClassBase && StdKindSettingsOf(row.reportID)) {
                // A kind with settings gets the common creator, and this is what later makes
                // RptRegisterStdReports add it. A base kind without settings stays in the table
                // but is not added there.
                row.create = CreateStdKind;
                // The result may be empty for a kind that has no summary dialog; the next pass
                // then gets its chance to fill the row.
                row.layout = SmryLayoutFor(row.reportID);
            }
        // Fills only gaps: a layout set by the first pass wins over the one from TxLayoutFor.
        // Swapping the two passes would not keep that, because the first assigns without testing.
        // Kinds without settings are covered here too, so a row can have a dialog but no creator.
        for (CreateReportFuncs& row : out)
            if (row.classCode == kRptDefClassBase && !row.layout)
                row.layout = TxLayoutFor(row.reportID);
        for (CreateReportFuncs& row : out)
            if (row.reportID == 25)
                row.finish = FinishMissingCheck;
        // Toolbars depend on the id alone, so list and vehicle rows are asked for as well, unlike
        // in the layout passes.
        for (CreateReportFuncs& row : out)
            row.toolbar = ReportToolbarFor(row.reportID);
        return out;
    }();
    return rows;
}

// The constant exists for its initializer, which runs during static initialization and hands over
// a callable that leads to ReportInitMod.
const bool registeredModule = ModuleRegistry::shared().provide("ReportInitMod", [] { ReportInitMod(); });

} // namespace

// The rows carry no count; a reader must stop at kRptTableEnd. Kinds without a creator are
// included, so this shows more than what gets registered. Position equals id only for 0 to 97:
// index 98 holds kind 107, so search by reportID instead of indexing.
const CreateReportFuncs* RptStdReportTable() {
    return defFuncs().data();
}
// Ends with a default row that has neither id nor create function. Index and axisKind agree for 0
// to 57, but index 58 holds kind 65 and later rows are not even in ascending order.
const AxisFuncType* RptStdAxisTable() {
    return kAxisFuncs;
}
// Ends at kRptCallBackTableEnd. The rows are not sorted by class: class 1 comes first and class 0
// second, so neither the position nor a zero class can be relied on.
const ReportCallBackFunc* RptCallBackTable() {
    return kCallBackFuncData;
}

// The first call here or to RptStdReportTable builds the completed table. List and vehicle rows
// are given no creator in it, so this loop leaves them out.
void RptRegisterStdReports() {
    for (const CreateReportFuncs* row = defFuncs().data(); row->reportID != kRptTableEnd; ++row) {
        if (row->create)
            RptListAdd(row);
    }
}

// The loop needs both halves of its condition. Row 0 has id 0 but a create function, so the walk
// continues; kind 76 has an id but no create function, so it continues as well; the last row has
// neither and stops it. A row with id 0 and no create function placed earlier would cut off
// everything behind it.
void RptRegisterStdAxes() {
    // The end row has neither id nor create function.
    for (const AxisFuncType* row = kAxisFuncs; row->axisKind != 0 || row->create; ++row) {
        if (row->create)
            RptAxisListAdd(row);
    }
}

// Unlike the other two loops, this one does not filter: classes 3, 4, 11, 12 and 13 are added with
// null functions, so whoever reads the rows must allow for that.
void RptRegisterCallBack() {
    // Every class row is data the output needs (its tree kind), with or without its functions yet.
    for (const ReportCallBackFunc* row = kCallBackFuncData; row->reportClass != kRptCallBackTableEnd; ++row)
        RptCallBackListAdd(row);
}

// The entry point for setting up reporting. It has no guard of its own, so each call walks the
// tables and hands over their rows again.
void ReportInitMod() {
    // Assigned through the returned reference before any class row is added, so the fallback is
    // already in place for the classes whose render callback is null.
    DefaultRenderCallBack() = RTDefaultCallBackProc;
    RptRegisterSummary();
    RptRegisterStdReports();
    RptRegisterStdAxes();
    RptRegisterCallBack();
    RptRegisterTransReports();
    RptRegisterListReports();
    RptRegisterBatchHandlers();
}
