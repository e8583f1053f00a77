/*
 * Keeps the tables of report kinds, axis kinds and report classes, and manages the life of a
 * report record. At start-up ReportInitMod puts rows of the three standard tables into registries
 * indexed by id, and the lookups then read those registries. Report names are turned into ids by a
 * separate table. A report record sends its messages through one client callback, and its teardown
 * runs once, whether started directly or by the destructor.
 */
#include "reports/ReportDef.h"

#include "controls/LegacyToolbar.h"
#include "core/NotificationBus.h"
#include "core/StartUp.h"
#include "reports/AxisTree.h"
#include "reports/ReportManager.h"
#include "reports/ReportPeriods.h"
#include "transactions/TCrit.h"
#include "transactions/TxList.h"

#include <QVariant>

namespace {

// A list indexed directly by id, with null in the gaps. It holds pointers and does not own the
// entries, so an entry must outlive its registration; the standard rows do because they are
// static.
template <typename Entry>
struct Registry {
    std::vector<const Entry*> slots;

    // A negative key is ignored and a key used again replaces the earlier entry. Adding key 252 to
    // an empty registry makes 253 slots, of which 0 to 251 stay null.
    void add(int32_t key, const Entry* entry) {
        if (key < 0)
            return;
        if (size_t(key) >= slots.size())
            slots.resize(size_t(key) + 1, nullptr);
        slots[size_t(key)] = entry;
    }
    // A negative key, a key past the end and a gap give null alike, so callers need one test.
    const Entry* get(int32_t key) const {
        return key >= 0 && size_t(key) < slots.size() ? slots[size_t(key)] : nullptr;
    }
};

// Each registry is a static inside its function, made at first use. Code that registers rows while
// the program's own statics are still being set up therefore finds it ready.
Registry<CreateReportFuncs>& reportKinds() {
    static Registry<CreateReportFuncs> registry;
    return registry;
}
Registry<AxisFuncType>& axisKinds() {
    static Registry<AxisFuncType> registry;
    return registry;
}
Registry<ReportCallBackFunc>& reportClasses() {
    static Registry<ReportCallBackFunc> registry;
    return registry;
}

// Sets the id and class and leaves the other members at their defaults. RptRegisterStdReports
// passes over the row for as long as its create function is unset.
constexpr CreateReportFuncs kind(int16_t id, int16_t classCode = kRptDefClassBase) {
    CreateReportFuncs row;
    row.reportID = id;
    row.classCode = classCode;
    return row;
}

// The standard report kinds in their table order. The creators, finish steps, dialogs and filter bars are
// plugged into these rows where their kinds are built.
const CreateReportFuncs kDefFuncs[] = {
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

// A row with its id alone; with no create function it holds a place in the table but is not
// registered.
constexpr AxisFuncType axis(int16_t id) {
    AxisFuncType row;
    row.axisKind = id;
    return row;
}

// Kind 0 borrows the date axis's two criteria functions but has its own create and find functions.
// Its create function must stay set: a row with kind 0 and no create function is the end mark, and
// as this row comes first the walk would stop at once.
constexpr AxisFuncType summaryAxis() {
    AxisFuncType row;
    row.axisKind = 0;
    row.create = CreateSummaryAxis;
    row.findTx = FindTxInSummaryAxis;
    row.setZTCrit = SetZTDateAxis;
    row.setTCrit = SetTCritDateAxis;
    return row;
}

// The period kinds differ in their id alone and share all four functions. AxisLineFields depends
// on the shared find function to recognise them.
constexpr AxisFuncType periodAxis(int16_t id) {
    AxisFuncType row;
    row.axisKind = id;
    row.create = CreateDateFuncAxis;
    row.findTx = FindTxInDateAxis;
    row.setZTCrit = SetZTDateAxis;
    row.setTCrit = SetTCritDateAxis;
    return row;
}

// The standard axis kinds in their table order; the kinds beyond the periods get their functions where
// they are built.
const AxisFuncType kAxisFuncs[] = {
    summaryAxis(), periodAxis(1), periodAxis(2), periodAxis(3), periodAxis(4), periodAxis(5), periodAxis(6),
    periodAxis(7), periodAxis(8), axis(9),       axis(10),      axis(11),      axis(12),      axis(13),
    axis(14),      axis(15),      axis(16),      axis(17),      axis(18),      axis(19),      axis(20),
    axis(21),      axis(22),      axis(23),      axis(24),      axis(25),      axis(26),      axis(27),
    axis(28),      axis(29),      axis(30),      axis(31),      axis(32),      axis(33),      axis(34),
    axis(35),      axis(36),      axis(37),      axis(38),      axis(39),      axis(40),      axis(41),
    axis(42),      axis(43),      axis(44),      axis(45),      axis(46),      axis(47),      axis(48),
    axis(49),      axis(50),      axis(51),      axis(52),      axis(53),      axis(54),      axis(55),
    axis(56),      axis(57),      axis(65),      axis(67),      axis(69),      axis(70),      axis(71),
    axis(73),      axis(72),      axis(74),      axis(77),      axis(76),      axis(88),      AxisFuncType{},
};

// The report classes in their table order; renderer callbacks come with the report output.
const ReportCallBackFunc kCallBackFuncData[] = {
    {1, nullptr, SummaryRptProc, 0}, {0, nullptr, nullptr, 1},  {2, nullptr, SummaryRptProc, 0},
    {5, nullptr, nullptr, 1},        {6, nullptr, nullptr, 2},  {7, nullptr, nullptr, 3},
    {8, nullptr, nullptr, 4},        {3, nullptr, nullptr, 1},  {4, nullptr, nullptr, 1},
    {9, nullptr, nullptr, 1},        {10, nullptr, nullptr, 1}, {11, nullptr, nullptr, 1},
    {12, nullptr, nullptr, 0},       {13, nullptr, nullptr, 1}, {kRptCallBackTableEnd, nullptr, nullptr, 0},
};

struct ReportName {
    const char* name;
    int16_t id;
};

// Names and table rows do not match one to one. Ids 22 and 26 have a row in kDefFuncs but no name
// here, while 120 and 217 have a name but no row there. An id found by name can therefore still
// give null from RptListGetCopy.
const ReportName kReportNames[] = {
    {"STDREP_PANDL_STD", 0},
    {"STDREP_PANDL_COMP", 1},
    {"STDREP_PANDL_JOB", 2},
    {"STDREP_PANDL_CLASS", 3},
    {"STDREP_PANDL_ITEMIZED", 4},
    {"STDREP_BS_STD", 5},
    {"STDREP_BS_COMP", 6},
    {"STDREP_BS_SMRY", 7},
    {"STDREP_BS_ITEMIZED", 8},
    {"STDREP_CASHFLOW", 9},
    {"STDREP_SALES_SMRY", 10},
    {"STDREP_SALES_ITEMIZED", 11},
    {"STDREP_ARAGING_SMRY", 12},
    {"STDREP_ARAGING_DETAIL", 13},
    {"STDREP_COLLECT", 14},
    {"STDREP_APAGING_SMRY", 15},
    {"STDREP_APAGING_DETAIL", 16},
    {"STDREP_SALESTAX", 17},
    {"STDREP_1099", 18},
    {"STDREP_TRANSBYACCNT", 19},
    {"STDREP_TRANSBYCUST", 20},
    {"STDREP_TRANSBYVENDOR", 21},
    {"STDREP_TRANS", 23},
    {"STDREP_BUDGET", 24},
    {"STDREP_MISSINGCHECK", 25},
    {"STDREP_TRIALBAL", 27},
    {"STDREP_JOURNAL", 28},
    {"STDREP_GRAPHINCEXP", 29},
    {"STDREP_GRAPHBALSHEET", 30},
    {"STDREP_GRAPHBUDGET", 31},
    {"STDREP_GRAPHSALESBYITEM", 32},
    // The graph kinds the report centre and the graphs name as well.
    {"STDREP_GRAPHINCEXPBYJOB", 33},
    {"STDREP_GRAPHINCEXPBYCLASS", 34},
    {"STDREP_GRAPHSALESBYCUST", 35},
    {"STDREP_GRAPHSALESBYREP", 36},
    {"STDREP_GRAPHBUDGETBYJOB", 37},
    {"STDREP_GRAPHBUDGETBYCLASS", 38},
    {"STDREP_1099DETAIL", 39},
    {"STDREP_PANDL_BUDGET", 40},
    {"STDREP_BS_BUDGET", 41},
    {"STDREP_GENLEDGER", 42},
    {"STDREP_SALESBYCUSTSMRY", 43},
    {"STDREP_SALESBYCUSTDETAIL", 44},
    {"STDREP_OPENINVOICE", 45},
    {"STDREP_OPENBILL", 46},
    {"STDREP_VIEWBSBUDGET", 47},
    {"STDREP_SALESBYREPSMRY", 48},
    {"STDREP_SALESBYREPDETAIL", 49},
    {"STDREP_CUSTBALSMRY", 50},
    {"STDREP_VENDBALSMRY", 51},
    {"STDREP_CUSTBALDETAIL", 52},
    {"STDREP_VENDBALDETAIL", 53},
    {"STDREP_INCCUSTSMRY", 54},
    {"STDREP_INCCUSTDETAIL", 55},
    {"STDREP_EXPVENDSMRY", 56},
    {"STDREP_EXPVENDDETAIL", 57},
    {"STDREP_PLJOBBUDGETVIEW", 58},
    {"STDREP_PLJOBBUDGETCOMPARE", 59},
    {"STDREP_PANDL_YTD", 76},
    {"STDREP_AUDITTRAIL", 84},
    {"STDREP_PURCH_SMRY", 85},
    {"STDREP_PURCH_ITEMIZED", 86},
    {"STDREP_PURCHBYVENDSMRY", 87},
    {"STDREP_PURCHBYVENDDETAIL", 88},
    {"STDREP_INV_STOCKBYITEM", 89},
    {"STDREP_INV_STOCKBYVEND", 90},
    {"STDREP_INV_VALSMRY", 92},
    {"STDREP_INV_VALDETAIL", 93},
    {"STDREP_INV_PHYSWKSHT", 94},
    {"STDREP_INV_PRICELIST", 95},
    {"STDREP_OPENPO", 112},
    {"STDREP_CHECKDETAIL", 115},
    {"STDREP_DEPOSITDETAIL", 116},
    {"STDREP_INCOMETAX_SMRY", 119},
    {"STDREP_TEJ_TM_EMP", 120},
    {"STDREP_TEJ_TM_JOB", 121},
    {"STDREP_TEJ_TM_ITEM", 122},
    {"STDREP_TEJ_JOB_PROFIT", 124},
    {"STDREP_TEJ_JOB_PROF_DET", 125},
    {"STDREP_TEJ_JOB_EST", 126},
    {"STDREP_TEJ_JOB_EST_DET", 127},
    {"STDREP_TEJ_ITEM_PROFIT", 128},
    {"STDREP_TEJ_ITEM_EST", 129},
    {"STDREP_TEJ_TM_DETAIL", 130},
    {"STDREP_TEJ_PROGRESS_BILLING", 134},
    {"STDREP_INCOMETAX_DETAIL", 201},
    {"STDREP_TFP_EMPJOURNAL", 202},
    {"STDREP_PENDING_SALES", 203},
    {"STDREP_TRANSBYDATE", 208},
    {"STDREP_TRANSGSTPAID", 209},
    {"STDREP_TRANSGSTCOLL", 210},
    {"STDREP_CANADASALESREVENUE", 211},
    {"STDREP_LIST_CUSTOMER_PHONE", 213},
    {"STDREP_LIST_CUSTOMER_CONTACT", 214},
    {"STDREP_LIST_VENDOR_PHONE", 215},
    {"STDREP_LIST_VENDOR_CONTACT", 216},
    {"STDREP_LIST_EMPLOYEE_PHONE", 217},
    {"STDREP_LIST_EMPLOYEE_CONTACT", 218},
    {"STDREP_LIST_OTHERNAME_PHONE", 219},
    {"STDREP_LIST_OTHERNAME_CONTACT", 220},
    {"STDREP_LIST_ITEM_PRICELIST", 221},
    {"STDREP_LIST_ITEM_DETAIL", 222},
    {"STDREP_LIST_ACCOUNT_DETAIL", 225},
    {"STDREP_LIST_TODO_DETAIL", 226},
    {"STDREP_LIST_TERMS_DETAIL", 227},
    {"STDREP_LIST_MTRANS_DETAIL", 228},
    {"STDREP_PROJ_BILLABLES", 237},
    {"STDREP_CASHFLOW_STD", 238},
    {"STDREP_GRAPHARSUMMARY", 243},
    {"STDREP_GRAPHAPSUMMARY", 244},
    {"STDREP_TEJ_ESTIMATES_BYJOB", 249},
    {"STDREP_MILEAGE_BY_VEHICLE_SUMMARY", 250},
    {"STDREP_MILEAGE_BY_VEHICLE_DETAIL", 251},
    {"STDREP_MILEAGE_BY_JOB_SUMMARY", 252},
    {"STDREP_MILEAGE_BY_JOB_DETAIL", 253},
};

// The constant is there for its initialiser, which gives the module registry this start-up step
// under its name as the program loads.
const bool registeredModule = ModuleRegistry::shared().provide("ReportInitMod", [] { ReportInitMod(); });

} // namespace

// ---- Registries ------------------------------------------------------------------------------------------

void RptListAdd(const CreateReportFuncs* entry) {
    // The pointer is stored, not the row's contents, so the caller must keep the row alive and
    // unmoved. A null entry is ignored here and in the two functions below.
    if (entry)
        reportKinds().add(entry->reportID, entry);
}
void RptAxisListAdd(const AxisFuncType* entry) {
    if (entry)
        axisKinds().add(entry->axisKind, entry);
}
void RptCallBackListAdd(const ReportCallBackFunc* entry) {
    if (entry)
        reportClasses().add(entry->reportClass, entry);
}
// Despite the name, this returns the registered row itself, not a copy. It is null when no row was
// added for the id.
const CreateReportFuncs* RptListGetCopy(int16_t reportID) {
    return reportKinds().get(reportID);
}
const AxisFuncType* RptAxisListGetCopy(int16_t axisKind) {
    return axisKinds().get(axisKind);
}
const ReportCallBackFunc* RptCallBackListGetCopy(int16_t reportClass) {
    return reportClasses().get(reportClass);
}
// The number of slots, which is the highest id added plus one, not the number of entries. A loop
// up to it must expect null from the lookup.
size_t RptListSize() {
    return reportKinds().slots.size();
}
// With the standard table alone this is 9, since just the kinds 0 to 8 have a create function
// there.
size_t RptAxisListSize() {
    return axisKinds().slots.size();
}
size_t RptCallBackListSize() {
    return reportClasses().slots.size();
}
// Drops the pointers and leaves the rows as they are. Until rows are added again the lookups give
// null and the sizes are 0.
void RptRegistriesReset() {
    reportKinds().slots.clear();
    axisKinds().slots.clear();
    reportClasses().slots.clear();
}

// The table carries no length: a walk ends at the row whose id is kRptTableEnd.
const CreateReportFuncs* RptStdReportTable() {
    return kDefFuncs;
}
// This table ends at a row with kind 0 and no create function, so testing the kind alone would
// stop at the summary axis.
const AxisFuncType* RptStdAxisTable() {
    return kAxisFuncs;
}
// A walk ends at the row whose class is kRptCallBackTableEnd. Class 0 is an ordinary row here, so
// zero cannot serve as the end.
const ReportCallBackFunc* RptCallBackTable() {
    return kCallBackFuncData;
}

void RptRegisterStdReports() {
    for (const CreateReportFuncs* row = kDefFuncs; row->reportID != kRptTableEnd; ++row) {
        // A row without a create function is passed over. Adding it would put an empty row over
        // one that the kind's own module had already registered.
        if (row->create)
            RptListAdd(row);
    }
}

void RptRegisterStdAxes() {
    // The end row has neither id nor create function.
    for (const AxisFuncType* row = kAxisFuncs; row->axisKind != 0 || row->create; ++row) {
        // Kinds 9 and up are passed over here for the same reason as in the report table.
        if (row->create)
            RptAxisListAdd(row);
    }
}

void RptRegisterCallBack() {
    // Every class row is data the output needs (its tree kind), with or without its functions yet.
    for (const ReportCallBackFunc* row = kCallBackFuncData; row->reportClass != kRptCallBackTableEnd; ++row)
        RptCallBackListAdd(row);
}

// The three registries are independent, so the order of the steps does not matter. A second run
// stores the same rows in the same slots, and would replace another row registered since under one
// of those ids.
void ReportInitMod() {
    RptRegisterStdReports();
    RptRegisterStdAxes();
    RptRegisterCallBack();
}

// The map is built at the first call and the same one is returned afterwards, so the reference
// stays valid and callers can keep it.
const QVariantMap& reportIDs() {
    static const QVariantMap gReportIDs = [] {
        QVariantMap names;
        for (const ReportName& n : kReportNames)
            names.insert(QString::fromLatin1(n.name), int(n.id));
        return names;
    }();
    return gReportIDs;
}

// Text is looked up as a name and is not read as a number: "STDREP_1099" gives 18, but the text
// "18" gives -1. A numeric value is returned as it is, without a check that such a report exists.
// A value that cannot be converted gives -1.
int32_t ReportIDOfDescription(const QVariant& reportID) {
    if (reportID.typeId() == QMetaType::QString) {
        const auto it = reportIDs().constFind(reportID.toString());
        return it == reportIDs().constEnd() ? -1 : it->toInt();
    }
    bool ok = false;
    const int id = reportID.toInt(&ok);
    return ok ? id : -1;
}

// ---- The record ------------------------------------------------------------------------------------------

ReportDefType::ReportDefType() = default;

// Does nothing more when Teardown was already called directly, thanks to the destroyed flag.
ReportDefType::~ReportDefType() {
    Teardown();
}

void ReportDefType::Teardown() {
    if (destroyed)
        return;
    // Set before the message goes out, so a client that calls Teardown or RptTrash from its
    // callback returns at once instead of starting a second teardown.
    destroyed = true;
    // Sent first, while the tree, the toolbar and the internals still exist, so the client can
    // read them one last time.
    RptSendMessage(this, kRptMsgDestroying, 0, 0);
    notifier.reset();
    // The tree's links back to the report are cut before the internals are destroyed, so work on
    // the tree during the remaining steps cannot call into a report that is half gone.
    if (tree) {
        tree->report = nullptr;
        tree->callback = nullptr;
    }
    // The toolbar is moved out of the member first. Code that runs during ToolbarDestroy then
    // finds the report without a toolbar, while the local pointer keeps the object alive until the
    // call returns.
    if (std::shared_ptr<Toolbar> bar = std::move(toolbar))
        ToolbarDestroy(bar.get());
    DestroyReportInternals(this, true);
    // This comes last, after the internals are gone, so the steps above can still use what it
    // frees.
    RptMgrFreeReportEssentials(this);
}

// Returns the callback that was set before, so a caller can put it back or pass messages on to it.
// A null report gives an empty function, and the new callback is dropped.
ReportClientProc RptSetCallback(ReportDefType* report, ReportClientProc proc) {
    if (!report)
        return {};
    ReportClientProc previous = std::move(report->callback);
    report->callback = std::move(proc);
    return previous;
}

// The callback runs directly inside this call, so its effects are complete on return. A missing
// report or callback makes the message vanish silently.
void RptSendMessage(ReportDefType* report, int16_t message, long a, long b) {
    if (report && report->callback)
        report->callback(report, message, a, b);
}

// The pointer is stored as given, and an earlier value is replaced without being freed.
void RptSetRefCon(ReportDefType* report, void* refCon) {
    if (report)
        report->refCon = refCon;
}

void* RptGetRefCon(ReportDefType* report) {
    return report ? report->refCon : nullptr;
}

// A report whose teardown has begun is not deleted here. This lets a client call RptTrash while it
// handles kRptMsgDestroying without a second delete. After a normal call the pointer is no longer
// valid.
void RptTrash(ReportDefType* report) {
    if (!report || report->destroyed)
        return;
    delete report;
}
