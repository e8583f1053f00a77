#pragma once

// The record of one open or generating report, its companion types, the three registries that say what a
// report kind, an axis kind and a report class do, and the names that stored report descriptions give to
// report ids. Main thread only.

#include "app/document/ReportMenus.h"
#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "core/values/DateRanges.h"
#include "prefs/ReportFormat.h"
#include "reports/engine/StringBucket.h"

#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Master;
class NotificationForwarder;
class ReportDefType;
class Target;
class TxList;
struct AxisDef;
struct Node;
struct NodeTreeType;
struct TCritEditType;
struct TCritType;
struct Toolbar;
struct Tree;

// ---- Companion types -----------------------------------------------------------------------------------

// The comparison and extra columns of a summary report.
struct CompareCol {
    bool excludeCurPeriod = false;
    bool qty = false;
    bool excludeAmount = false;
    bool cogs = false;
    bool avgPrice = false;
    bool avgCogs = false;
    bool grossMargin = false;
    bool pctOfSales = false;
    bool grossMarginPct = false;
    bool prevPeriod = false;
    bool ppPct = false;
    bool ppDiff = false;
    bool prevYear = false;
    bool pyPct = false;
    bool pyDiff = false;
    bool ytd = false;
    bool ytdPct = false;
    bool pctIncome = false;
    bool pctExpense = false;
    bool pctRow = false;
    bool pctCol = false;
    bool budget = false;
    bool budDiff = false;
    bool budPct = false;
    bool hours = false;
    bool rate = false;
    bool tripMiles = false;
    bool tripTaxDeductibleAmount = false;
    bool tripBillingAmount = false;
    bool tripBilledMiles = false;
    bool tripUnbilledMiles = false;
    bool tripNotBillableMiles = false;
};
static_assert(sizeof(CompareCol) == 32);

// What `specificsKind` selects: transaction sort, cash-flow delay, ageing intervals, days past due.
struct ReportSpecifics {
    struct {
        int16_t sortBy = 0;
        bool openBalColVis = false;
        bool openBalColCalcd = false;
        bool wageBaseColVis = false;
        bool wageBaseColCalcd = false;
    } tx;
    struct {
        int16_t delay = 0;
    } cff;
    struct {
        int16_t intervals = 0;
        int16_t ageThrough = 0;
    } aging;
    struct {
        int16_t daysPastDue = 0;
    } collect;
};

// One report cell: one amount, money zero until generation fills it.
struct CellType {
    BalType bal = DollarType(0, 0, true);
};

// One column of a transaction report's column dictionary.
struct TransDictEntry {
    int16_t colID = 0;
    int16_t width = 0;
    int16_t titleIndex = 0;
    bool visible = false;
    bool customField = false;
    bool unavailable = false;
    StringBucketStrID title = StringBucket::kNullStrID;
    // What the output side reads: the column's type, its width in characters when it has none in pixels,
    // and its balance and underline marks.
    int16_t type = 0;
    int16_t defaultChars = 0;
    bool begBalance = false;
    bool endBalance = false;
    bool noTitleUnderline = false;
    bool underline = false;
    bool underlineText = false;
    // The column's part in total lines, the lead mark and the visibility a modify dialog started from.
    bool totalFlag1 = false, totalFlag2 = false, totalFlag3 = false;
    bool leadColumn = false;
    bool savedVisible = false;
};
struct TransDict {
    std::vector<TransDictEntry> entries; // at most 255
    int16_t titleList = 0;               // the string list of the columns' titles; 0 the standard one
};
// The remembered column choices of a transaction report.
struct MemTxDictEntry {
    int16_t colID = 0;
    int16_t width = 0;
    bool visible = false;
};
struct MemTxDict {
    int16_t totCols = 0;
    int16_t dictSize = 0; // as stored: 400 for the standard list, 166 for the inventory one
    std::vector<MemTxDictEntry> entries;
};

// Where keystrokes go: 0 or 1 the report view, 2 the filter bar.
using ViewerFocus = int32_t;

// The client procedure of a report (messages below).
using ReportClientProc = std::function<void(ReportDefType* report, int16_t message, long a, long b)>;
// A report class's procedure: message 0 builds the axes and cells into the tree passed as a.
using ReportProcType = int32_t (*)(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
// A report class's renderer callback, through which the output side asks for what it draws.
using ReportRenderProc = int32_t (*)(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// Client messages.
enum : int16_t {
    kRptMsgViewMade = 0,
    kRptMsgDestroying = 1,
    kRptMsgRegenStarts = 2,
    kRptMsgRegenDone = 3,
    kRptMsgRecalcDone = 4,
};

// ---- The output tree -----------------------------------------------------------------------------------

// Joins a report to its view. The report engine fills the fields below; the output side keeps its own.
struct Tree {
    uint8_t treeKind = 0; // 0 summary, 1 transaction, 2-4 the inventory variants
    int16_t reportID = 0;
    TFWindowRef window = nullptr;
    void* view = nullptr; // set when the view is made
    std::unique_ptr<StringBucket> strings;
    ReportRenderProc callback = nullptr;
    int32_t rowCount = 0;
    int32_t colCount = 0;
    int32_t subColCount = 0;
    int16_t colAxisKind = 0;
    Node* rowNodes = nullptr;
    Node* colNodes = nullptr;
    Node* subColNodes = nullptr;
    ReportFormat* format = nullptr;
    ReportDefType* report = nullptr;
    bool negateAmounts = false;
    bool balanceForward = false;
    bool priceList = false;
    // The report's dates, for the header.
    DateCritType dates;
    // The output side's fields.
    int16_t rowHeaderCount = 0;     // row-header columns, asked of the engine at every build
    TransDict* transDict = nullptr; // a transaction report's column dictionary (the engine's)
    bool undated = false;           // column labels carry no dates
    bool noRecalc = false;          // the engine keeps its own totals
};

// ---- The report record ---------------------------------------------------------------------------------

class ReportDefType {
public:
    ReportDefType();
    virtual ~ReportDefType();
    ReportDefType(const ReportDefType&) = delete;
    ReportDefType& operator=(const ReportDefType&) = delete;

    // The teardown; runs once whichever path comes first (window close, RptTrash, the destructor).
    void Teardown();

    std::unique_ptr<TCritEditType> critEdit;
    std::array<std::unique_ptr<TxList>, 6> txLists;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<NodeTreeType> rowTree;
    std::unique_ptr<NodeTreeType> colTree;
    std::unique_ptr<NodeTreeType> subColTree;
    std::vector<CellType> cells;
    std::unique_ptr<TransDict> transDict;
    std::unique_ptr<MemTxDict> memTxDict;
    void* reportToolbar = nullptr; // the window's button bar, kept by the window
    std::shared_ptr<Toolbar> toolbar;
    std::unique_ptr<ReportFormat> format;
    TFWindowRef window = nullptr;
    ReportClientProc callback;
    ReportProcType rptProc = nullptr;
    int32_t rowAxisFlags = 0;
    void* refCon = nullptr;
    DateType agingDate;
    int16_t reportDefType = 0;
    int16_t rowAxis = 0;
    int16_t builtRowAxis = 0;
    int16_t rowInclude = 0;
    int16_t colAxis = 0;
    int16_t builtColAxis = 0;
    int16_t colInclude = 0;
    int16_t subColAxis = 0;
    int16_t colAxisPickID = 0;
    DateCritType dateCrit;
    DateCritType modDateCrit;
    int16_t basis = 0;
    bool cashFlowBasis = false; // read through the cash-flow statement's filter
    int16_t rowsCumulative = 0;
    int16_t colsCumulative = 0;
    int16_t needsPriorBalances = 0;
    int16_t calendarType = 0;
    uint8_t reportClass = 0;
    int16_t compareListIndex = 0;
    CompareCol compareCols;
    int32_t compareColBase = 0;
    int16_t amountSource = 0;
    BalType zeroThreshold = DollarType();
    std::unique_ptr<NotificationForwarder> notifier;
    uint16_t memRptRec = 0;
    uint16_t memRptDelCount = 0;
    int16_t zoomReportID = 0;
    int16_t datePickID = 0;
    int16_t specificsKind = 0;
    ReportSpecifics specifics;
    ViewerFocus viewerFocus = 0;
    bool only1099Vendors = false, only1099Accounts = false, ignore1099Thresholds = false;
    int16_t rptAccntShow = 0;
    std::vector<int16_t> sortStack;
    bool hasDrCrCols = false;
    bool balanceReport = false;
    bool filterBarHidden = false;
    bool rvHeaderHidden = false;
    bool isCollapsed = false;
    bool isBudgetGraph = false;
    bool withBudgetsOnly = false;
    bool allHistory = false;
    bool omitUnassigned = false;
    bool regenOnTxAdd = false, regenOnTxDelete = false, regenOnTxChange = false;
    bool zoomAsBalance = false;
    bool ageFromTxDate = false;
    bool notOnDesktop = false;
    bool regenOnFocusExit = false;
    bool collapseColumns = false;
    bool isGraphReport = false;
    bool calcOpenBal = false;
    bool needsRegen = false;
    bool needsRecalc = false;
    bool destroyed = false;
    bool negateAmounts = false;
    bool modifyOnOpen = false;
    bool noCollapseControl = false;
    bool inModifyDialog = false;
    bool filterByDueDate = false;
    bool agingDateFixed = false;
    bool isBudgetReport = false;
    bool flatList = false;
    bool searchInsideSections = false; // accounts without a node are looked for inside other sections
    bool showDeleted = false;
    bool showDetail = false; // a transaction report's detail lines under their totals
    bool forGraph = false;
    bool isGlancereport = false;
    bool zeroMissingBudgets = false;
    bool begBalFromYearStart = false;
    bool warnPending = false, warnShown = false;
    // Set by the create functions of particular kinds and read where those kinds are built.
    bool regenerating = false;     // GenReport runs inside RptReGen
    bool keepSignMode = false;     // the format's reverse-sign flag is the kind's own
    bool hasTxRows = false;        // recalculates as a transaction report
    bool txDictMemorized = false;  // memTxDict holds widths too
    bool noBalanceForward = false; // a balance report without the balance-forward row
    bool priceList = false;        // the inventory price list
    bool noTotalLabels = false;    // list and total nodes get no total text
    bool totalsForEveryEntry = false;
    bool openDatesAreToday = false; // open ends of a period axis are today, not the books' first/last date
    bool alwaysShowTotalCol = false;
    bool periodsForSingleRange = false;
    bool isHidden = false; // built without showing its window (graphs, exports)
    int16_t reportFamily = 0;
    // The account whose balance the latest notice moved (its list change notice follows).
    int16_t balanceMovedAccount = 0;
    // Lines placed outside a period axis in the running generation, and whether the user was told.
    int32_t outsideAxisLines = 0;
    bool outsideAxisAlerted = false;
    // Transaction lines: amounts from the nominal total, and item adjustments shown with the other sign.
    bool useNominalTotal = false;
    bool negateItemAdjustments = false;
};

// The report classes of other subsystems add their fields after the base ones.
class ListReportDataList;
// A list report: one company list, one line per entry that passes its criteria (ListReportDefs.h).
class ListReportDefType : public ReportDefType {
public:
    ListReportDefType();
    ~ListReportDefType() override;
    int32_t totalNode = -1;
    std::unique_ptr<ListReportDataList> dataList; // the entries shown, in report order
    int16_t listKind = 0;
    int16_t nameKind = 0;
    bool isListReport = false; // the engine's list-report switch
    bool singleAccountNode = false;
    bool noToolbarControl5 = false;
};
class TActList;
// A time-and-jobs report: the settings of the time, job and item reports that the base has not.
class TEJReportDef : public ReportDefType {
public:
    TEJReportDef();
    ~TEJReportDef() override;
    int32_t totalNode = -1;
    // The activities of the report period, the previous period, the previous year and the year to date.
    std::array<std::shared_ptr<TActList>, 4> actLists;
    int16_t formatPickID = 0;
    uint8_t timeFormat = 0; // row grouping of the time summaries, 0-4
    uint8_t billedCol = 0, unbilledCol = 0, unbillableCol = 0, estimateCol = 0;
    uint8_t profitDiff = 0, profitPct = 0;
    uint8_t estCost = 0, actCost = 0, costDiff = 0, costPct = 0;
    uint8_t estRevenue = 0, actRevenue = 0, revenueDiff = 0, revenuePct = 0;
    std::unique_ptr<TCritEditType> zoomCrit;        // built for the last drill-down from a time summary
    int16_t sourceReport = 0;                       // the time detail's summary
    int16_t detailKind = 0;                         // job and item details: 0 both, 1-4 one side
    int16_t lineClass = 0;                          // the line being read: 0 neither, 1 cost, 2 revenue
    std::unordered_map<uint64_t, int32_t> timeRows; // rows of the time axis by parent node and key
    // The first sub-column of each period group of a time summary; -1 for a group it does not show.
    std::array<int32_t, 4> groupBase{-1, -1, -1, -1};
    std::unique_ptr<NotificationForwarder> firstForwarder;
    std::unique_ptr<NotificationForwarder> prefsForwarder;
    // Releases the activity lists, the drill-down criteria and both forwarders.
    void releaseTEJData();
};
class VehicleReportDef : public ReportDefType {
public:
    // The trips of the last generation, built and read by the mileage reports (an area above this one);
    // null when the last build failed.
    std::shared_ptr<void> mileageList;
};

// Definition class codes.
enum : int16_t {
    kRptDefClassBase = 0,
    kRptDefClassList = 304,
    kRptDefClassTEJ = 352,
    kRptDefClassVehicle = 364,
};

// ---- Registry entries ------------------------------------------------------------------------------------

struct CreateReportFuncs {
    int16_t reportID = 0;
    bool (*create)(ReportDefType* report, ReportDefType* parent) = nullptr;
    bool (*finish)(ReportDefType* report) = nullptr;
    bool (*layout)(ReportDefType* report) = nullptr;  // the modify-report dialog
    bool (*toolbar)(ReportDefType* report) = nullptr; // builds the filter bar into report->toolbar
    bool (*filterDialog)(ReportDefType* report) = nullptr;
    int16_t classCode = 0;
};
inline constexpr int16_t kRptTableEnd = 9999;

struct AxisFuncType {
    int16_t axisKind = 0;
    bool (*create)(NodeTreeType* tree, AxisDef* def) = nullptr;
    int32_t (*findTx)(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                      const Master* header, bool* again) = nullptr;
    bool (*setZTCrit)(TCritEditType* edit, NodeTreeType* tree, long index) = nullptr;
    void (*setTCrit)(NodeTreeType* tree, TCritType* crit) = nullptr;
    void (*sort)(ReportDefType* report, TCritType* crit) = nullptr;
};

struct ReportCallBackFunc {
    uint16_t reportClass = 0;
    ReportRenderProc callback = nullptr;
    ReportProcType proc = nullptr;
    uint32_t treeKind = 0;
};
inline constexpr uint16_t kRptCallBackTableEnd = 0xFFFF;

// ---- Registries ------------------------------------------------------------------------------------------

// Stores the entry pointer (not a copy) under its key; the registry grows to key + 1 slots when needed and
// a later entry with the same key replaces the earlier one.
void RptListAdd(const CreateReportFuncs* entry);
void RptAxisListAdd(const AxisFuncType* entry);
void RptCallBackListAdd(const ReportCallBackFunc* entry);
// The registered entry itself, or null (also for a key beyond the registry's size).
const CreateReportFuncs* RptListGetCopy(int16_t reportID);
const AxisFuncType* RptAxisListGetCopy(int16_t axisKind);
const ReportCallBackFunc* RptCallBackListGetCopy(int16_t reportClass);
// Slots of each registry, and emptying all three (tests).
size_t RptListSize();
size_t RptAxisListSize();
size_t RptCallBackListSize();
void RptRegistriesReset();

// ---- Per report ------------------------------------------------------------------------------------------

// Installs the client procedure and answers the previous one; nothing (and none) for a null report.
ReportClientProc RptSetCallback(ReportDefType* report, ReportClientProc proc);
void RptSendMessage(ReportDefType* report, int16_t message, long a, long b);
void RptSetRefCon(ReportDefType* report, void* refCon);
void* RptGetRefCon(ReportDefType* report);
// Destroys and frees the record unless it is null or already torn down.
void RptTrash(ReportDefType* report);
