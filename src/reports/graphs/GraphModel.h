#pragma once

// The graphs of one graphs window: an analysis (CAnalyzer) of one or two graphs (CGraph) built from a
// standard report that the engine generates hidden behind the window. The fixed tables of the analysis
// kinds and graph definitions, picking groups and items out of the report's axis trees, sorting and cutting
// them to a few with an "Other" bucket, signs, shares, titles and the two colour tables. Main thread only.

#include "core/base/AlertService.h"
#include "core/values/BalType.h"
#include "core/values/DateRanges.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ReportDefType;
struct Node;
struct NodeTreeType;
class CAnalyzer;

inline constexpr int16_t kGraphStrings = 4200;
inline constexpr uint32_t kGraphNone = 65535; // no graph definition
inline constexpr int32_t kOtherMark = 65535;  // the cell index and mark of "Other"
inline constexpr int32_t kGraphMaxItems = 18; // the item table
inline constexpr int32_t kGraphFilledColours = 13;
inline constexpr int32_t kGraphMaxGroups = 955; // refused from 956 on
inline constexpr int32_t kGraphArrayBytes = 65000;
inline constexpr int32_t kAnalyzerMaxRegions = 16250;
inline constexpr int16_t kPeriodNodeKind = 29;

enum GraphKind : int16_t { kBarChart = 0, kPieChart = 1 };
enum GraphItemKind : int16_t { kItemBar = 0, kItemStacked = 1, kItemLine = 2 };

// ---- Fixed tables --------------------------------------------------------------------------------------

struct AnalyzerDef {
    int32_t graphCount;
    uint32_t first, second;
    int16_t reportID;
    int16_t defaultMacro;
    uint16_t title; // 4200/n
    int32_t command;
};
const AnalyzerDef& AnalyzerDefinition(uint32_t kind); // kinds 0-6
inline constexpr uint32_t kAnalyzerKinds = 7;

struct GraphDef {
    int16_t graphKind;
    int32_t groupMode;
    int16_t groupNodeKind;
    int32_t itemMode;
    int16_t itemNodeKind;
    int32_t fixedCount;
    int32_t subColumn;
    bool swap;
    std::array<int32_t, 3> titles;
};
const GraphDef& GraphDefinition(uint32_t def); // definitions 0-22
inline constexpr uint32_t kGraphDefinitions = 23;

int32_t GetNumberOfGraphs(uint32_t kind);

// The two colour tables: 20 and 18 slots, 0-12 filled.
const std::array<QColor, 20>& TFRedColorTable();
const std::array<QColor, 18>& TFGreenColorTable();
// A colour slot of either table (slot mod 13: more items than filled slots cycle).
QColor RedSlot(int32_t slot);
QColor GreenSlot(int32_t slot);
// The red table for a colour whose red exceeds its green, else the green table (as an id: 0 red, 1 green).
int32_t FindInColorTables(const QColor& colour);
// Fixed colours of the analysis kinds.
QColor GraphIncomeGreen();
QColor GraphExpenseRed();
QColor GraphAmountDueBlue();
QColor GraphActualGold();
// Fills the colour tables (start-up); the tables fill themselves on first use as well.
void GraphColourTablesInit();

// ---- Records -------------------------------------------------------------------------------------------

// The key that selects nodes of a report's axis tree.
struct PARSE_TYPE {
    int16_t nodeKind = 0;
    uint32_t recordA = 0, recordB = 0;
    int16_t idA = 0, idB = 0;
    std::array<DateType, 5> keyDates{};
    int32_t keyMode = 0; // 0 the node, 1 its children, 2 it and its later siblings, 3 it fixedCount times
    bool exactMatch = false;
};
// The key of a node, for an exact match.
PARSE_TYPE KeyOfNode(const Node& node, int32_t mode);
// The nodes the key selects, in order (the same node repeated for mode 3); hidden nodes included.
std::vector<int32_t> SelectNodes(const NodeTreeType* tree, const PARSE_TYPE& key, int32_t fixedCount);

struct GraphItem {
    QString name;
    QColor colour;
    int16_t itemKind = kItemBar;
    bool hidden = false;
    int32_t signClass = 0;
    int32_t cellIndex = 0;
    int32_t itemSubColumn = 0;
    int32_t otherMark = 0;
    int32_t node = -1; // the item's node in its tree
};

struct GraphGroup {
    QString name;
    QColor colour;
    bool hidden = false;
    int32_t signClass = 0;
    int32_t cellIndex = 0;
    int32_t otherMark = 0;
    int32_t node = -1;
};

struct CustomLegendEntry {
    QString name;
    QColor colour;
};

using ColourTable = std::function<QColor(int32_t slot)>;

class CGraph {
public:
    CGraph() = default;
    explicit CGraph(CAnalyzer* owner) : analyzer(owner), ownsRegions(true) {}
    // Copies share the arrays and never free the regions.
    CGraph(const CGraph& other);
    CGraph& operator=(const CGraph& other);
    ~CGraph();

    CAnalyzer* analyzer = nullptr;
    int16_t lowerGraph = 0;
    uint32_t definition = 0;
    int16_t graphKind = kBarChart;
    PARSE_TYPE itemKey, groupKey;
    bool swapAxes = false;
    int32_t maxItems = 0, maxGroups = 0;
    int32_t subColumn = 0;
    int32_t fixedCount = 0;
    bool itemsCut = false, groupsCut = false;
    int32_t groupsFound = 0, itemsFound = 0;
    int32_t firstGroup = 0, firstItem = 0;
    BalType otherValue;
    QString title1, title2, title3;
    QRectF title1Rect, title3Rect;
    int16_t legendRowHeight = 0, title2Height = 0;
    BalType yMin, yMax, yStep, yDivisor;
    int16_t itemsShown = 0;
    std::array<GraphItem, kGraphMaxItems> items{};
    BalType signedTotal, absoluteTotal;
    bool showLegend = false;
    int16_t legendWidth = 0;
    QRectF legendRect;
    int16_t customLegendCount = 0;
    std::array<CustomLegendEntry, kGraphMaxItems> customLegend{};
    QRectF plotRect;
    int16_t xLabelRows = 1, xLabelStep = 1;
    int16_t groupsShown = 0;
    int32_t reportColumns = 0;
    std::shared_ptr<std::vector<GraphGroup>> groups;
    std::shared_ptr<std::vector<BalType>> percentages; // items by groups
    bool collectRegions = false;
    std::shared_ptr<std::vector<QPainterPath>> regions; // index group x itemsShown + item
    BalType parentTotal;
    ColourTable colourTable;
    bool useParentTotal = false, keepParentTotal = false;
    std::array<ReportDefType*, 4> reportWindows{};
    int32_t currentReport = 0;
    bool budgetMode = false;
    int32_t position = 0;
    bool noData = false, overflow = false;
    bool ownsRegions = false;

    ReportDefType* report() const;
    // The value shown for an item in a group, signs applied.
    BalType GetDataItem(int32_t item, int32_t group) const;
    BalType GetParentTotal() const;
    bool IsGraphItemHidden(int32_t item, int32_t group) const;
    // The percentage of an item in a group (0 without the array).
    BalType Percentage(int32_t item, int32_t group) const;

    bool GetNumItems();
    bool GraphParseReport();
    void AddGraphTitles();
    bool GraphCalcPercentages();
    void FreeZoomRgns();
    void DropArrays();

    // The trees the item and group keys select from.
    NodeTreeType* itemTree() const;
    NodeTreeType* groupTree() const;
    // The selected sorted node of shown item i / group j.
    int32_t itemNode(int32_t i) const { return i >= 0 && i < itemsShown ? items[size_t(i)].node : -1; }
    int32_t groupNode(int32_t j) const;
    // A cell read with the sign rules of an item, a group and a sub-column.
    BalType ReadCell(int32_t itemCell, int32_t groupCell, int32_t sub, int32_t itemSign,
                     int32_t groupSign) const;
    int32_t CellSubColumn(int32_t item) const;

private:
    std::vector<std::pair<int32_t, double>> sortedItems_, sortedGroups_;
    void buildSortArrays();
    void fillItems();
    void fillGroups();
    BalType CalcOtherWedgeBal() const;
    BalType CalcOtherGroupBal() const;
    bool cutOther();
    void cutPieZeros();
};

// What the analysis asks of the window side (a zoom window, repaints); empty in tests.
struct GraphWindowHooks {
    std::function<void(CAnalyzer*)> repaint;
    std::function<void(CAnalyzer*)> restartToolbar;
};
GraphWindowHooks& GraphHooks();

class CAnalyzer {
public:
    // An analysis of the kind with its graphs; the dates of crit, else the kind's default macro.
    static std::unique_ptr<CAnalyzer> NewAnalyzer(uint32_t kind, const DateCritType* crit);
    ~CAnalyzer();

    uint32_t kind = 0;
    int32_t graphCount = 1;
    bool ready = false;
    bool closing = false;
    TFWindowRef window = nullptr;
    std::array<std::unique_ptr<CGraph>, 5> graphs{};
    bool regionsStale = true;
    float mouseX = 0, mouseY = 0;
    CAnalyzer* parent = nullptr;
    int32_t zoomedGraph = 0;
    std::vector<QPainterPath> regions; // everything clickable, one path a part
    uint8_t graphType = 0;             // the top toolbar's graph-type byte
    DateCritType dateCrit;             // the top toolbar's date criteria
    uint8_t bottomGraphType = 0;
    int32_t showIncome = 0;
    QRectF viewRect; // the view's area, for the graphs' bands

    CGraph* graph(int32_t i) const { return i >= 0 && i < graphCount ? graphs[size_t(i)].get() : nullptr; }
    bool StdGraphBuildReport(int16_t lowerGraph);
    void GetGraphDefinitions();
    bool StdGraphParse();
    void StdGraphReParse();
    void StdNextGroup();
    bool AddAnalyzerRgn();
    void MoreZoomRgn(const QPainterPath& path);
    void FreeAnalyzerRgns();
    // The report windows of graph 0's slots (the analysis's own set).
    void DetachReports();

private:
    CAnalyzer() = default;
};

// The fixed presentation of some kinds, after every parse.
void SpecialCaseCreate(CAnalyzer& analyzer);

// Creates a kind's report hidden (shown while Caps Lock is held) and attaches the analysis; none on failure.
ReportDefType* CreateGrRep(int16_t reportID, CAnalyzer* analyzer);
// The report's callback: graph 0's reports tell the window what happened to them.
void Graph_ReportCallBack(ReportDefType* report, int16_t message, long a, long b);

// Notices the report callback posts (payload: the analysis or the report).
inline constexpr char kGraphNotifyClosing[] = "NOTIFY_GRAPHMSG_NOTIFY_CLOSING";
inline constexpr char kGraphPerformClosing[] = "NOTIFY_GRAPHMSG_PERFORM_CLOSING";
inline constexpr char kGraphNoPaint[] = "NOTIFY_GRAPHMSG_NOPAINT";
inline constexpr char kGraphReparse[] = "NOTIFY_GRAPHMSG_REPARSE";
inline constexpr char kGraphCloseChildren[] = "NOTIFY_GRAPHMSG_CLOSECHILDREN";

// Text routines.
QString BuildDateTitle(DateType low, DateType high, int32_t mode);
QString FormatNodeString(const NodeTreeType* tree, const Node& node, int32_t headingStyle, bool asOf);
QString GraphString(uint16_t index);
// The money text of an amount with the system currency symbol first.
QString GraphMoneyText(BalType amount);
