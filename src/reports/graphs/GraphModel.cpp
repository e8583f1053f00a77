/*
 * Turns the cells of a report into the items, groups, colours, names and titles that a bar or pie
 * graph is drawn from. An analyzer creates one report, hands its pointer to its graphs and lets
 * each parse it: count the nodes, sort them, fill items and groups, then fold what does not fit
 * into "Other". The definition tables say which tree nodes become items or groups. The report
 * tells the analyzer through a callback when it is rebuilt or destroyed, so the graphs hold its
 * pointer without owning it. A graph's definition and report must be set before it is parsed, and
 * the special names and colours go on after each parse.
 */
#include "reports/graphs/GraphModel.h"

#include "app/document/WinGlue.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/SystemMetrics.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "core/values/DateText.h"
#include "prefs/ReportFormat.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The row index is the analyzer kind. The first three numbers are the graph count and the
// definitions of the two graphs, which are row numbers of kGraphDefs: kind 3 has two graphs, built
// from rows 3 and 4.
constexpr AnalyzerDef kAnalyzers[kAnalyzerKinds] = {
    {2, 0, 1, 29, kDTCritThisYTD, 30, 200},          {1, kGraphNone, kGraphNone, 0, kDTCritThisYTD, 31, 0},
    {1, 2, kGraphNone, 30, kDTCritThisYTD, 32, 908}, {2, 3, 4, 31, kDTCritThisYTD, 33, 909},
    {2, 5, 6, 32, kDTCritThisYTD, 34, 905},          {2, 7, 8, 12, kDTCritToday, 35, 906},
    {2, 9, 10, 15, kDTCritToday, 36, 907},
};

// Rows are found by position from kAnalyzers, so moving one changes what an analyzer shows. The
// braces at the end are the three title codes read by AddGraphTitles: a positive number is a
// string index, -1 the date range, -3 a node's label, and 0 leaves the line alone.
constexpr GraphDef kGraphDefs[kGraphDefinitions] = {
    {kBarChart, 1, 29, 1, 18, 0, 0, false, {1, -1, 0}},   {kPieChart, 0, 29, 1, 21, 0, 0, false, {-3, -1, 2}},
    {kBarChart, 2, 29, 2, 0, 0, 0, false, {3, -1, 0}},    {kBarChart, 1, 29, 0, 25, 0, 2, false, {4, -1, 0}},
    {kBarChart, 1, 25, 0, 29, 2, 0, true, {5, 6, -1}},    {kBarChart, 1, 29, 0, 46, 0, 1, false, {7, -1, 0}},
    {kPieChart, 0, 29, 1, 46, 0, 1, false, {16, -1, 8}},  {kBarChart, 2, 77, 0, 31, 0, 0, false, {9, -1, 0}},
    {kPieChart, 0, 80, 1, 31, 0, 0, false, {10, -1, 0}},  {kBarChart, 2, 77, 0, 32, 0, 0, false, {11, -1, 0}},
    {kPieChart, 0, 80, 1, 32, 0, 0, false, {12, -1, 0}},  {kBarChart, 1, 29, 3, 31, 2, 0, false, {1, -1, 0}},
    {kPieChart, 0, 29, 1, 31, 0, 0, false, {-3, -1, 13}}, {kBarChart, 1, 29, 3, 42, 2, 0, false, {1, -1, 0}},
    {kPieChart, 0, 29, 1, 42, 0, 0, false, {-3, -1, 14}}, {kBarChart, 1, 29, 0, 31, 0, 1, false, {7, -1, 0}},
    {kPieChart, 0, 29, 1, 31, 0, 1, false, {16, -1, 13}}, {kBarChart, 1, 29, 0, 33, 0, 1, false, {7, -1, 0}},
    {kPieChart, 0, 29, 1, 33, 0, 1, false, {16, -1, 15}}, {kBarChart, 1, 29, 0, 31, 0, 2, false, {4, -1, 0}},
    {kBarChart, 1, 31, 0, 29, 2, 0, true, {17, 6, -1}},   {kBarChart, 1, 29, 0, 42, 0, 2, false, {4, -1, 0}},
    {kBarChart, 1, 42, 0, 29, 2, 0, true, {18, 6, -1}},
};

QColor rgb(int r, int g, int b) {
    return QColor::fromRgbF(float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, 1.f);
}
// Components run to 65535 here, so 32768 comes out at about 0.5 and 16384 at about 0.25.
QColor rgb16(int r, int g, int b) {
    return QColor::fromRgbF(float(r) / 65535.f, float(g) / 65535.f, float(b) / 65535.f, 1.f);
}

using EightBitSlots = std::array<std::array<int, 3>, 11>;

// Slots 0-10 from 8-bit components, 11 and 12 the two 16-bit colours both tables share; the rest unfilled.
template <size_t N>
std::array<QColor, N> colourTable(const EightBitSlots& slots) {
    // Slots that are never filled stay default QColor values, which Qt treats as invalid. RedSlot
    // and GreenSlot go through filledSlot so that an index wraps at kGraphFilledColours.
    std::array<QColor, N> a{};
    for (size_t i = 0; i < slots.size(); ++i)
        a[i] = rgb(slots[i][0], slots[i][1], slots[i][2]);
    // These two follow directly after the eleven 8-bit slots, so N must be at least 13.
    a[11] = rgb16(0, 16384, 32768);
    a[12] = rgb16(32768, 16384, 0);
    return a;
}

// The table is built on the first call and shared by reference from then on.
std::array<QColor, 20>& redTable() {
    static std::array<QColor, 20> t = colourTable<20>({{{207, 34, 30},
                                                        {216, 68, 82},
                                                        {232, 137, 132},
                                                        {240, 155, 151},
                                                        {247, 191, 192},
                                                        {236, 104, 29},
                                                        {243, 154, 86},
                                                        {246, 185, 136},
                                                        {250, 195, 50},
                                                        {252, 221, 130},
                                                        {245, 220, 104}}});
    return t;
}

// This table has 18 entries against 20 in the red one, though both fill the same 13 slots, so an
// index valid for one array size need not be valid for the other.
std::array<QColor, 18>& greenTable() {
    static std::array<QColor, 18> t = colourTable<18>({{{79, 159, 27},
                                                        {104, 173, 60},
                                                        {130, 187, 94},
                                                        {157, 209, 124},
                                                        {179, 213, 157},
                                                        {214, 232, 200},
                                                        {10, 156, 207},
                                                        {99, 192, 225},
                                                        {156, 215, 236},
                                                        {212, 212, 77},
                                                        {226, 226, 136}}});
    return t;
}

// The second addition and modulo are for negative slots, since % keeps the sign in C++: -1 stays
// -1, becomes the last filled slot after the addition, and remains so after the second modulo.
int32_t filledSlot(int32_t slot) {
    return ((slot % kGraphFilledColours) + kGraphFilledColours) % kGraphFilledColours;
}

// Empty is not the same as zero here: cutOther drops a slot whose sum stayed empty, and sortValue
// ranks an empty cell below a zero one.
BalType emptyMoney() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

// The sign travels apart from the magnitude, which must fit in 32 bits because of the cast.
BalType money(int64_t units) {
    return BalCreate(units < 0 ? kBalNegative : kBalPositive, uint32_t(std::llabs(units)), 0);
}

// The pointer leads into the tree's own node array, so it must not be kept once the tree changes.
const Node* nodeAt(const NodeTreeType* tree, int32_t i) {
    return tree && tree->valid(i) ? &tree->nodes[size_t(i)] : nullptr;
}

bool matches(const Node& n, const PARSE_TYPE& key) {
    if (n.type != key.nodeKind)
        return false;
    // A key that is not exact accepts the first node of its kind, whatever record or dates that
    // node carries.
    if (!key.exactMatch)
        return true;
    // The field pairs mirror KeyOfNode. A field added to one must be added to the other, or a key
    // made from a node may no longer single it out.
    return n.keyLong == key.recordA && n.keyLong2 == key.recordB && n.key == key.idA && n.key2 == key.idB &&
           n.fromDate == key.keyDates[2] && n.toDate == key.keyDates[3] && n.date3 == key.keyDates[4];
}

// For these two report types date ranges are written with kRangeToAlone, both in node names and in
// titles.
bool asOfReport(const ReportDefType* report) {
    return report && (report->reportDefType == 12 || report->reportDefType == 15);
}

// Amounts rank by size without sign, so -500 comes before 300. Empty cells get -100, below the 0
// that is the least a real amount can give, and so sort last.
double sortValue(BalType b) {
    return b.IsEmpty() ? -100.0 : std::fabs(Bal2Double(b));
}

QString cut(const QString& s, int n) {
    return s.left(n);
}

} // namespace

// ---- Tables --------------------------------------------------------------------------------------------

const AnalyzerDef& AnalyzerDefinition(uint32_t kind) {
    // A kind past the table gets the last row instead of a read outside the array. A negative
    // number passed in turns into a large unsigned one and ends there too.
    return kAnalyzers[std::min<uint32_t>(kind, kAnalyzerKinds - 1)];
}

// A number past the table yields the last row, not an error, so a caller that must tell "no such
// graph" apart compares with kGraphDefinitions first, as GetGraphDefinitions does.
const GraphDef& GraphDefinition(uint32_t def) {
    return kGraphDefs[std::min<uint32_t>(def, kGraphDefinitions - 1)];
}

int32_t GetNumberOfGraphs(uint32_t kind) {
    // Unlike AnalyzerDefinition, an unknown kind is not mapped to the last row but has no graphs
    // at all.
    return kind < kAnalyzerKinds ? kAnalyzers[kind].graphCount : 0;
}

const std::array<QColor, 20>& TFRedColorTable() {
    return redTable();
}
const std::array<QColor, 18>& TFGreenColorTable() {
    return greenTable();
}
QColor RedSlot(int32_t slot) {
    return redTable()[size_t(filledSlot(slot))];
}
QColor GreenSlot(int32_t slot) {
    return greenTable()[size_t(filledSlot(slot))];
}
// Compares the red and green channels without looking in the tables: (207, 34, 30) gives 0, (79,
// 159, 27) gives 1, and a tie such as (212, 212, 77) gives 1.
int32_t FindInColorTables(const QColor& colour) {
    return colour.redF() > colour.greenF() ? 0 : 1;
}
QColor GraphIncomeGreen() {
    return rgb(81, 161, 22);
}
QColor GraphExpenseRed() {
    return rgb(219, 64, 35);
}
QColor GraphAmountDueBlue() {
    return rgb(24, 76, 237);
}
QColor GraphActualGold() {
    return rgb(207, 179, 0);
}
// The calls are made for their side effect, building the static tables now instead of at first
// use. Calling it again changes nothing.
void GraphColourTablesInit() {
    (void)redTable();
    (void)greenTable();
}

// One set of hooks serves the whole program. A hook may be unset, so callers here test it before
// calling.
GraphWindowHooks& GraphHooks() {
    static GraphWindowHooks hooks;
    return hooks;
}

// ---- Keys ----------------------------------------------------------------------------------------------

PARSE_TYPE KeyOfNode(const Node& node, int32_t mode) {
    // Copies the fields that matches compares, so the key can find the same node again by content
    // instead of by index. keyDates[0] and [1] are left at their defaults because matches does not
    // read them.
    PARSE_TYPE key;
    key.nodeKind = node.type;
    key.recordA = node.keyLong;
    key.recordB = node.keyLong2;
    key.idA = node.key;
    key.idB = node.key2;
    key.keyDates[2] = node.fromDate;
    key.keyDates[3] = node.toDate;
    key.keyDates[4] = node.date3;
    key.keyMode = mode;
    key.exactMatch = true;
    return key;
}

// Finds the first node that fits the key, then lets the key mode decide what to return from there:
// the node itself (0), its children (1), it and its later siblings (2), or the node repeated
// fixedCount times (3). The results are indexes into tree->nodes. No tree, no match or an unknown
// mode gives an empty list.
std::vector<int32_t> SelectNodes(const NodeTreeType* tree, const PARSE_TYPE& key, int32_t fixedCount) {
    std::vector<int32_t> out;
    if (!tree)
        return out;
    int32_t found = -1;
    for (int32_t i = 0; i < tree->count() && found < 0; ++i)
        if (matches(tree->nodes[size_t(i)], key))
            found = i;
    if (found < 0)
        return out;
    const Node& n = tree->nodes[size_t(found)];
    switch (key.keyMode) {
    case 0:
        out.push_back(found);
        break;
    case 1:
        // The size test bounds the walk by the node count, so a sibling chain that led back into
        // itself would still end.
        for (int32_t c = n.firstChild; tree->valid(c) && out.size() < size_t(tree->count());
             c = tree->nodes[size_t(c)].next)
            out.push_back(c);
        // A range of one period has no period under its total: the total is that period.
        if (out.empty() && n.type == kPeriodNodeKind)
            out.push_back(found);
        break;
    case 2:
        // The walk starts at the match, so siblings that stand before it are not included.
        for (int32_t c = found; tree->valid(c) && out.size() < size_t(tree->count());
             c = tree->nodes[size_t(c)].next)
            out.push_back(c);
        break;
    case 3:
        // The entries are all the same node on purpose: buildSortArrays and fillItems turn each
        // entry's position into a sub-column, so one row can supply several items. A negative
        // count gives an empty list.
        out.assign(size_t(std::clamp(fixedCount, 0, kGraphMaxItems)), found);
        break;
    default:
        break;
    }
    return out;
}

// ---- Text ----------------------------------------------------------------------------------------------

QString GraphString(uint16_t index) {
    return GetIndNSString(kGraphStrings, index);
}

QString GraphMoneyText(BalType amount) {
    // The currency symbol goes in front of the finished amount text, so it also precedes any sign
    // that text begins with.
    return SystemMetrics::sharedInstance()->currency() + Money2NSString(amount, 0);
}

QString BuildDateTitle(DateType low, DateType high, int32_t mode) {
    // Mode 0 writes the long form, 1 the plain one, 2 the long form with kRangeToAlone, and any
    // other mode returns an empty string before formatting. AddGraphTitles uses 2 for as-of
    // reports and 1 for the rest.
    uint32_t flags = 0;
    if (mode == 2)
        flags = kRangeLong | kRangeToAlone;
    else if (mode == 1)
        flags = 0;
    else if (mode == 0)
        flags = kRangeLong;
    else
        return {};
    char buffer[160] = {};
    DateRangeFormat(buffer, sizeof buffer, low, high, flags);
    return QString::fromUtf8(buffer);
}

QString FormatNodeString(const NodeTreeType* tree, const Node& node, int32_t headingStyle, bool asOf) {
    // The header label wins, and the total label is used only when the node has no header.
    RepLabel label = node.headerLabel.kind != kLabelNone ? node.headerLabel : node.totalLabel;
    if (label.kind == kLabelDateRange) {
        char buffer[160] = {};
        DateRangeFormat(buffer, sizeof buffer, label.from, label.to,
                        (headingStyle ? uint32_t(kRangeLong) : 0u) | (asOf ? uint32_t(kRangeToAlone) : 0u));
        return QString::fromUtf8(buffer);
    }
    // A period node without any label is named from its own dates, so it still gets a readable
    // name on the axis.
    if (label.kind == kLabelNone && node.type == kPeriodNodeKind) {
        char buffer[160] = {};
        DateRangeFormat(buffer, sizeof buffer, node.fromDate, node.toDate,
                        (headingStyle ? uint32_t(kRangeLong) : 0u) | (asOf ? uint32_t(kRangeToAlone) : 0u));
        return QString::fromUtf8(buffer);
    }
    return NodeLabelText(tree, label).left(150);
}

// ---- CGraph --------------------------------------------------------------------------------------------

CGraph::CGraph(const CGraph& other) {
    *this = other;
}

// The copy shares the groups, percentages and regions arrays with the source instead of
// duplicating them, so a change made through one graph shows in the other until one of them parses
// again. Members are listed by hand: a new one has to be added here or copies will lack it.
CGraph& CGraph::operator=(const CGraph& other) {
    // Without this test a self-assignment would reach the end and clear ownsRegions, and the graph
    // would no longer empty its own regions.
    if (this == &other)
        return *this;
    analyzer = other.analyzer;
    lowerGraph = other.lowerGraph;
    definition = other.definition;
    graphKind = other.graphKind;
    itemKey = other.itemKey;
    groupKey = other.groupKey;
    swapAxes = other.swapAxes;
    maxItems = other.maxItems;
    maxGroups = other.maxGroups;
    subColumn = other.subColumn;
    fixedCount = other.fixedCount;
    itemsCut = other.itemsCut;
    groupsCut = other.groupsCut;
    groupsFound = other.groupsFound;
    itemsFound = other.itemsFound;
    firstGroup = other.firstGroup;
    firstItem = other.firstItem;
    otherValue = other.otherValue;
    title1 = other.title1;
    title2 = other.title2;
    title3 = other.title3;
    title1Rect = other.title1Rect;
    title3Rect = other.title3Rect;
    legendRowHeight = other.legendRowHeight;
    title2Height = other.title2Height;
    yMin = other.yMin;
    yMax = other.yMax;
    yStep = other.yStep;
    yDivisor = other.yDivisor;
    itemsShown = other.itemsShown;
    items = other.items;
    signedTotal = other.signedTotal;
    absoluteTotal = other.absoluteTotal;
    showLegend = other.showLegend;
    legendWidth = other.legendWidth;
    legendRect = other.legendRect;
    customLegendCount = other.customLegendCount;
    customLegend = other.customLegend;
    plotRect = other.plotRect;
    xLabelRows = other.xLabelRows;
    xLabelStep = other.xLabelStep;
    groupsShown = other.groupsShown;
    reportColumns = other.reportColumns;
    groups = other.groups;
    percentages = other.percentages;
    collectRegions = other.collectRegions;
    regions = other.regions;
    parentTotal = other.parentTotal;
    colourTable = other.colourTable;
    useParentTotal = other.useParentTotal;
    keepParentTotal = other.keepParentTotal;
    reportWindows = other.reportWindows;
    currentReport = other.currentReport;
    budgetMode = other.budgetMode;
    position = other.position;
    noData = other.noData;
    overflow = other.overflow;
    sortedItems_ = other.sortedItems_;
    sortedGroups_ = other.sortedGroups_;
    // Only the graph that made the regions may empty them. If a copy also counted as owner,
    // destroying it would blank the hit paths the source still uses.
    ownsRegions = false;
    return *this;
}

// Emptying the paths reaches every graph that shares the array. The array itself goes when the
// last shared pointer does.
CGraph::~CGraph() {
    if (ownsRegions)
        FreeZoomRgns();
}

// Null for a current index outside 0 to 3 or for a slot cleared after its report went away, so
// callers have to test the result.
ReportDefType* CGraph::report() const {
    return currentReport >= 0 && currentReport < 4 ? reportWindows[size_t(currentReport)] : nullptr;
}

NodeTreeType* CGraph::itemTree() const {
    ReportDefType* r = report();
    if (!r)
        return nullptr;
    // Items are normally the report's rows and groups its columns. With swapped axes it is the
    // other way round, and groupTree and ReadCell must follow the same rule.
    return swapAxes ? r->colTree.get() : r->rowTree.get();
}

NodeTreeType* CGraph::groupTree() const {
    ReportDefType* r = report();
    if (!r)
        return nullptr;
    return swapAxes ? r->rowTree.get() : r->colTree.get();
}

int32_t CGraph::groupNode(int32_t j) const {
    return groups && j >= 0 && j < int32_t(groups->size()) ? (*groups)[size_t(j)].node : -1;
}

int32_t CGraph::CellSubColumn(int32_t item) const {
    ReportDefType* r = report();
    if (!r || !r->subColTree)
        return 0;
    const int32_t extra = item >= 0 && item < kGraphMaxItems ? items[size_t(item)].itemSubColumn : 0;
    // An item's own offset is added to the graph's base: with a base of 1, an item with
    // itemSubColumn 1 reads sub-column 2. A report without sub-columns always uses 0.
    return extra + subColumn;
}

// Reads one cell by tree indexes and settles its sign. A missing report or any index out of range
// gives an empty amount, so callers need not check first.
BalType CGraph::ReadCell(int32_t itemCell, int32_t groupCell, int32_t sub, int32_t itemSign,
                         int32_t groupSign) const {
    ReportDefType* r = report();
    if (!r)
        return emptyMoney();
    const int32_t rows = r->rowTree ? r->rowTree->count() : 0;
    const int32_t cols = r->colTree ? r->colTree->count() : 0;
    // A missing or empty sub-column tree counts as one sub-column, so the index formula below
    // still holds.
    const int32_t subs = r->subColTree ? std::max(1, r->subColTree->count()) : 1;
    const int32_t row = swapAxes ? groupCell : itemCell;
    const int32_t col = swapAxes ? itemCell : groupCell;
    if (row < 0 || row >= rows || col < 0 || col >= cols || sub < 0 || sub >= subs)
        return emptyMoney();
    // Cells lie row by row, then by column, with the sub-columns side by side. With 3 columns and
    // 2 sub-columns, row 2, column 1, sub-column 1 is (2 x 3 + 1) x 2 + 1 = 15.
    const size_t at = (size_t(row) * size_t(cols) + size_t(col)) * size_t(subs) + size_t(sub);
    if (at >= r->cells.size())
        return emptyMoney();
    BalType v = r->cells[at].bal;
    const Node* subNode = r->subColTree ? nodeAt(r->subColTree.get(), sub) : nullptr;
    const int32_t subSign = subNode ? int32_t(subNode->flip) : 0;
    // A sign class of 1 on the item, group or sub-column negates once. Two of them do not cancel
    // each other.
    if (itemSign == 1 || groupSign == 1 || subSign == 1)
        return BalNegate(v);
    const ReportFormat* format = r->format.get();
    // Class 2 counts only when item and group both have it, along with the sub-column if there is
    // one, and then only if the report's format asks for the flip.
    if (itemSign == 2 && groupSign == 2 && (!subNode || subSign == 2) && format &&
        format->flags[ReportFormat::kFlipSign])
        return BalNegate(v);
    return v;
}

BalType CGraph::GetDataItem(int32_t item, int32_t group) const {
    if (!groups || item < 0 || item >= kGraphMaxItems || group < 0 || group >= int32_t(groups->size()))
        return otherValue;
    const GraphItem& it = items[size_t(item)];
    const GraphGroup& g = (*groups)[size_t(group)];
    // The "Other" slot has no cell of its own. Its amount was summed by cutOther and waits in
    // otherValue, which is also the answer for indexes out of range.
    if (it.cellIndex == kOtherMark || g.cellIndex == kOtherMark)
        return otherValue;
    return ReadCell(it.cellIndex, g.cellIndex, CellSubColumn(item), it.signClass, g.signClass);
}

BalType CGraph::GetParentTotal() const {
    // A zoomed graph measures its shares against the total of the graph it was opened from. It
    // reads that graph's field directly, so the lookup goes up one level only, and without such a
    // graph it falls back to its own total.
    if (useParentTotal && analyzer && analyzer->parent)
        if (CGraph* p = analyzer->parent->graph(analyzer->zoomedGraph))
            return p->parentTotal;
    return parentTotal;
}

bool CGraph::IsGraphItemHidden(int32_t item, int32_t group) const {
    // A group that does not exist counts as hidden, while an item index out of range adds nothing
    // and leaves the answer to the group's flag.
    if (!groups || group < 0 || group >= int32_t(groups->size()))
        return true;
    return (*groups)[size_t(group)].hidden ||
           (item >= 0 && item < kGraphMaxItems && items[size_t(item)].hidden);
}

BalType CGraph::Percentage(int32_t item, int32_t group) const {
    // Must match the order in which GraphCalcPercentages stores: with 4 items shown, item 1 of
    // group 2 is entry 2 x 4 + 1 = 9. It relies on itemsShown being unchanged since then.
    const size_t at = size_t(group) * size_t(itemsShown) + size_t(item);
    if (!percentages || item < 0 || group < 0 || at >= percentages->size())
        return money(0);
    return (*percentages)[at];
}

// Works out how many items and groups this page shows and whether more are left over. Later steps
// may lower the shown counts but do not raise them, so the arrays sized from them are large
// enough.
bool CGraph::GetNumItems() {
    itemsCut = groupsCut = false;
    // When a pie is cut, its eleventh wedge becomes "Other", leaving ten real ones.
    maxItems = graphKind == kPieChart ? 11 : kGraphMaxItems;
    // 0 means no limit. Only a budget graph whose groups are not periods is limited, to six.
    maxGroups = budgetMode && groupKey.nodeKind != kPeriodNodeKind ? 6 : 0;
    const auto found = [this](const PARSE_TYPE& key, NodeTreeType* tree) {
        // Fixed modes are counted without searching the tree. If the node turns out to be absent,
        // buildSortArrays ends with empty lists and the parse fails there.
        if (key.keyMode == 3)
            return fixedCount;
        if (key.keyMode == 0)
            return 1;
        return int32_t(SelectNodes(tree, key, fixedCount).size());
    };
    itemsFound = found(itemKey, itemTree());
    groupsFound = found(groupKey, groupTree());
    int32_t itemsInUse = itemsFound;
    // Budget graphs ignore the node count: the lower one always has two items, actual and budget,
    // and the other has one.
    if (budgetMode)
        itemsInUse = itemsFound = position == 1 ? 2 : 1;
    // What earlier pages showed is taken off before the limit is applied. A pie of 25 nodes at
    // firstItem 10 has 15 left and is cut to 11; at firstItem 20 it has 5 left and is not cut.
    itemsInUse -= firstItem;
    int32_t groupsInUse = groupsFound - firstGroup;
    if (maxItems && maxItems < itemsInUse) {
        itemsInUse = maxItems;
        itemsCut = true;
    }
    if (maxGroups && maxGroups < groupsInUse) {
        groupsInUse = maxGroups;
        groupsCut = true;
    }
    // The clamp keeps loops over the shown items inside the fixed items array, and turns a page
    // start past the end into 0.
    itemsShown = int16_t(std::clamp(itemsInUse, 0, kGraphMaxItems));
    groupsShown = int16_t(std::clamp(groupsInUse, 0, 32767));
    return itemsShown > 0 && groupsShown > 0;
}

void CGraph::buildSortArrays() {
    sortedItems_.clear();
    sortedGroups_.clear();
    NodeTreeType* it = itemTree();
    NodeTreeType* gt = groupTree();
    std::vector<int32_t> itemNodes = SelectNodes(it, itemKey, fixedCount);
    // The budget's lower graph shows one node twice: its actual and its budget sub-columns.
    if (budgetMode && itemNodes.size() == 1 && itemsFound > 1)
        itemNodes.assign(size_t(itemsFound), itemNodes.front());
    const std::vector<int32_t> groupNodes = SelectNodes(gt, groupKey, fixedCount);
    if (itemNodes.empty() || groupNodes.empty())
        return;
    // Each item is ranked by its amount in the first group, and each group by its amount for the
    // first item, not by totals.
    const int32_t firstGroupNode = groupNodes.front();
    const int32_t firstItemNode = itemNodes.front();
    const Node* fg = nodeAt(gt, firstGroupNode);
    const Node* fi = nodeAt(it, firstItemNode);
    for (size_t k = 0; k < itemNodes.size() && int32_t(sortedItems_.size()) < itemsFound; ++k) {
        const Node* n = nodeAt(it, itemNodes[k]);
        // Hidden nodes drop out here, after GetNumItems has counted them, which is why fillItems
        // and fillGroups clamp the shown counts again.
        if (!n || n->hidden)
            continue;
        const int32_t sub = (itemKey.keyMode == 3 ? int32_t(k) : 0) + subColumn;
        const int32_t s = report() && report()->subColTree ? sub : 0;
        sortedItems_.push_back(
            {itemNodes[k], sortValue(ReadCell(itemNodes[k], firstGroupNode, s, int32_t(n->flip),
                                              fg ? int32_t(fg->flip) : 0))});
    }
    for (int32_t g : groupNodes) {
        const Node* n = nodeAt(gt, g);
        if (!n || n->hidden)
            continue;
        // Budget graphs rank groups by sub-column 2. CalcOtherGroupBal reads the same one and has
        // to stay in step.
        const int32_t s = report() && report()->subColTree && budgetMode ? 2 : 0;
        sortedGroups_.push_back(
            {g, sortValue(ReadCell(firstItemNode, g, s, fi ? int32_t(fi->flip) : 0, int32_t(n->flip)))});
    }
    const auto larger = [](const auto& a, const auto& b) { return a.second > b.second; };
    // Pie wedges go largest first, which cutOther and cutPieZeros depend on: the tail they fold or
    // drop must hold the smallest amounts. Bar items keep the report's order, and the stable sort
    // keeps it between equal amounts.
    if (graphKind == kPieChart)
        std::stable_sort(sortedItems_.begin(), sortedItems_.end(), larger);
    // Period groups are left alone so that they stay in the report's order.
    if (budgetMode && groupKey.nodeKind != kPeriodNodeKind)
        std::stable_sort(sortedGroups_.begin(), sortedGroups_.end(), larger);
}

void CGraph::fillItems() {
    NodeTreeType* it = itemTree();
    ReportDefType* r = report();
    const bool asOf = asOfReport(r);
    // The old itemsShown is the upper bound, so this can lower the count but not raise it past
    // what the arrays were sized for.
    itemsShown = int16_t(std::clamp<int32_t>(int32_t(sortedItems_.size()) - firstItem, 0, itemsShown));
    for (int32_t i = 0; i < itemsShown; ++i) {
        const size_t pos = size_t(firstItem + i);
        GraphItem& item = items[size_t(i)];
        // The items array is reused from parse to parse, so each entry starts fresh. Otherwise a
        // hidden flag or an "Other" mark could carry over from the previous page.
        item = GraphItem{};
        item.node = sortedItems_[pos].first;
        const Node& n = it->nodes[size_t(item.node)];
        item.cellIndex = item.node;
        item.signClass = int32_t(n.flip);
        // A colour function set on the graph wins. Otherwise sign class 1 takes green and the rest
        // red, by place on the page, so each page starts again at slot 0.
        item.colour = colourTable ? colourTable(i) : (item.signClass == 1 ? GreenSlot(i) : RedSlot(i));
        item.itemSubColumn = itemKey.keyMode == 3 ? int32_t(pos) : 0;
        // In mode 3 all items are the same node, so the name has to come from the sub-column they
        // differ by.
        const Node* subNode = itemKey.keyMode == 3 && r->subColTree
                                  ? nodeAt(r->subColTree.get(), int32_t(pos) + subColumn)
                                  : nullptr;
        item.name = cut(subNode ? FormatNodeString(r->subColTree.get(), *subNode, 0, asOf)
                                : FormatNodeString(it, n, 0, asOf),
                        40);
    }
}

void CGraph::fillGroups() {
    NodeTreeType* gt = groupTree();
    const bool asOf = asOfReport(report());
    groupsShown = int16_t(std::clamp<int32_t>(int32_t(sortedGroups_.size()) - firstGroup, 0, groupsShown));
    groups->assign(size_t(groupsShown), GraphGroup{});
    for (int32_t j = 0; j < groupsShown; ++j) {
        GraphGroup& g = (*groups)[size_t(j)];
        g.node = sortedGroups_[size_t(firstGroup + j)].first;
        const Node& n = gt->nodes[size_t(g.node)];
        g.cellIndex = g.node;
        g.signClass = int32_t(n.flip);
        g.name = cut(FormatNodeString(gt, n, 0, asOf), 40);
    }
}

// Sums over all groups the items that the "Other" wedge stands for. An error ends the sum at once
// and is passed back for cutOther to record.
BalType CGraph::CalcOtherWedgeBal() const {
    BalType sum = emptyMoney();
    const GraphItem& slot = items[size_t(itemsShown - 1)];
    const int32_t sub = CellSubColumn(itemsShown - 1);
    // Starts at the last shown item itself, because "Other" takes over its slot: with 15 items and
    // 11 shown from the first, entries 10 to 14 are folded together.
    for (size_t p = size_t(itemsShown + firstItem - 1); p < sortedItems_.size(); ++p)
        for (const GraphGroup& g : *groups) {
            const BalType v = ReadCell(sortedItems_[p].first, g.cellIndex, sub, slot.signClass, g.signClass);
            // Skipping zeros leaves the sum empty when the whole tail is zero, and cutOther then
            // drops the slot instead of showing an "Other" of nothing.
            if (IsZero(v))
                continue;
            sum = BalAdd(sum, v);
            if (sum.IsError())
                return sum;
        }
    return sum;
}

// Adds up the first item only. Groups are cut only in budget graphs, and the one that gets an
// "Other" group has a single item.
BalType CGraph::CalcOtherGroupBal() const {
    BalType sum = emptyMoney();
    const GraphGroup& slot = (*groups)[size_t(groupsShown - 1)];
    const int32_t sub = report() && report()->subColTree && budgetMode ? 2 : 0;
    // With 9 groups and 6 shown, entries 5 to 8 are folded and the sixth place becomes "Other".
    for (size_t p = size_t(groupsShown + firstGroup - 1); p < sortedGroups_.size(); ++p) {
        const BalType v =
            ReadCell(items[0].cellIndex, sortedGroups_[p].first, sub, items[0].signClass, slot.signClass);
        sum = BalAdd(sum, v);
        if (sum.IsError())
            return sum;
    }
    return sum;
}

// Makes the last shown item (and, for a cut group list, group) "Other"; false when nothing is left.
bool CGraph::cutOther() {
    // Decides what becomes of the slot: an error sets overflow and drops it, an empty sum drops
    // it, and any other sum is kept as the value GetDataItem returns.
    const auto settle = [this](BalType sum, int16_t& shown) {
        if (sum.IsError()) {
            overflow = true;
            --shown;
        } else if (sum.IsEmpty()) {
            --shown;
        } else {
            otherValue = sum;
        }
    };
    if (itemsCut && itemsShown > 0) {
        const BalType sum = CalcOtherWedgeBal();
        GraphItem& item = items[size_t(itemsShown - 1)];
        // Both fields are set because they are read in different places: GetDataItem tests
        // cellIndex, cutPieZeros tests otherMark.
        item.cellIndex = item.otherMark = kOtherMark;
        item.colour = GreenSlot(itemsShown - 1);
        item.name = QStringLiteral("Other");
        settle(sum, itemsShown);
    }
    // The lower budget graph shows its last group as a real one, without "Other". StdNextGroup
    // allows for this by moving it on by a full page.
    if (groupsCut && position != 1 && groupsShown > 0) {
        GraphGroup& g = (*groups)[size_t(groupsShown - 1)];
        const BalType sum = CalcOtherGroupBal();
        g.cellIndex = g.otherMark = kOtherMark;
        g.name = QStringLiteral("Other");
        settle(sum, groupsShown);
        // settle may have dropped the slot, and the array length has to agree with groupsShown.
        groups->resize(size_t(groupsShown));
    }
    return itemsShown > 0 && groupsShown > 0;
}

void CGraph::cutPieZeros() {
    for (int32_t i = 0; i < itemsShown; ++i) {
        if (items[size_t(i)].otherMark == kOtherMark)
            continue;
        // The wedges are sorted by size, so the first empty or zero one means no real wedge after
        // it has an amount, and the count can stop there.
        const BalType v = GetDataItem(i, 0);
        if (v.IsEmpty() || IsZero(v)) {
            itemsShown = int16_t(i);
            itemsCut = false;
            return;
        }
    }
}

// Rebuilds the graph's data from its current report. The steps build on each other: counts, sorted
// lists, arrays, items and groups, then the folding of the tail. False means there is nothing to
// draw, for lack of a report, of nodes, or because there are too many groups.
bool CGraph::GraphParseReport() {
    overflow = false;
    otherValue = emptyMoney();
    if (!report() || !GetNumItems())
        return false;
    reportColumns = report()->colTree ? report()->colTree->count() : 0;
    buildSortArrays();
    if (sortedItems_.empty() || sortedGroups_.empty())
        return false;
    if (groupsShown > kGraphMaxGroups)
        return false;
    // New arrays are made instead of clearing the old ones, so a copy that still shares the old
    // ones keeps its data.
    groups = std::make_shared<std::vector<GraphGroup>>();
    const size_t cells = size_t(itemsShown) * size_t(groupsShown);
    // An array that would exceed the byte limit, counted at 6 bytes a cell here and 4 for the
    // regions, is left null. Percentage then returns zero, and users of either array have to
    // expect null.
    percentages = cells * 6 <= size_t(kGraphArrayBytes)
                      ? std::make_shared<std::vector<BalType>>(cells, money(0))
                      : nullptr;
    regions =
        cells * 4 <= size_t(kGraphArrayBytes) ? std::make_shared<std::vector<QPainterPath>>(cells) : nullptr;
    ownsRegions = true;
    fillItems();
    fillGroups();
    if (!cutOther())
        return false;
    // Has to follow cutOther, since it recognises the "Other" wedge by its mark and leaves it in
    // place.
    if (graphKind == kPieChart)
        cutPieZeros();
    return itemsShown > 0 && groupsShown > 0;
}

void CGraph::AddGraphTitles() {
    // The graph of an analyzer with a parent keeps whatever titles it was given.
    if (analyzer && analyzer->parent)
        return;
    const GraphDef& def = GraphDefinition(definition);
    ReportDefType* r = report();
    std::array<QString*, 3> lines = {&title1, &title2, &title3};
    // The greatest number of characters for each of the three title lines.
    const std::array<int, 3> capacity = {45, 40, 40};
    for (size_t k = 0; k < 3; ++k) {
        const int32_t code = def.titles[k];
        QString text;
        if (code > 0) {
            text = GraphString(uint16_t(code));
        } else if (code == -3 && r) {
            const Node* n = nullptr;
            const NodeTreeType* tree = nullptr;
            if (r->subColTree) {
                tree = r->subColTree.get();
                n = nodeAt(tree, subColumn);
            } else {
                // The node the key matched (the children's parent for mode 1).
                tree = itemTree();
                PARSE_TYPE alone = itemKey;
                // Mode 0 makes SelectNodes return the matched node itself, whose label names the
                // whole pie, instead of the children that became its wedges.
                alone.keyMode = 0;
                const std::vector<int32_t> sel = SelectNodes(tree, alone, fixedCount);
                n = sel.empty() ? nullptr : nodeAt(tree, sel.front());
            }
            if (n)
                text = FormatNodeString(tree, *n, 1, asOfReport(r)) + GraphString(47);
        } else if (code == -2) {
            char buffer[64] = {};
            FormatDate(buffer, sizeof buffer, GetSystemDate(), 4);
            text = QString::fromUtf8(buffer);
        } else if (code == -1 && analyzer) {
            text = BuildDateTitle(analyzer->dateCrit.from, analyzer->dateCrit.to, asOfReport(r) ? 2 : 1);
        } else {
            // A code of 0, or one whose report or analyzer is absent, leaves the line's earlier
            // text in place.
            continue;
        }
        *lines[k] = cut(text, capacity[k]);
    }
}

// Works out a pie's totals and the share of each wedge; bar charts need neither. Amounts of 300
// and -100 give a signed total of 200, an absolute total of 400, a parent total of 300, and shares
// of 75 and 25.
bool CGraph::GraphCalcPercentages() {
    if (graphKind == kBarChart)
        return true;
    if (!groups)
        return false;
    for (int32_t j = 0; j < groupsShown; ++j) {
        BalType sum = money(0), abs = money(0), positive = money(0);
        for (int32_t i = 0; i < itemsShown; ++i) {
            // Hidden wedges are left out of the totals, so the visible ones share the full 100
            // between them.
            if (IsGraphItemHidden(i, j))
                continue;
            const BalType v = GetDataItem(i, j);
            if (v.IsEmpty())
                continue;
            sum = BalAdd(sum, v);
            abs = BalAdd(abs, BalAbs(v));
            if (IsGTZero(v))
                positive = BalAdd(positive, v);
            if (sum.IsError() || abs.IsError() || positive.IsError()) {
                overflow = true;
                return false;
            }
        }
        signedTotal = sum;
        absoluteTotal = abs;
        // The positive amounts alone make the parent total, and the absolute sum stands in when
        // there are none. Either flag keeps the value already held.
        if (!useParentTotal && !keepParentTotal)
            parentTotal = IsZero(positive) ? abs : positive;
        const double total = Bal2Double(abs);
        for (int32_t i = 0; i < itemsShown && percentages; ++i) {
            const BalType v = GetDataItem(i, j);
            double share = 0;
            if (!IsGraphItemHidden(i, j) && !v.IsEmpty() && !IsZero(v) && total != 0) {
                share = std::fabs(Bal2Double(v)) * 100.0 / total;
                // A wedge with an amount never shows as zero: 1 out of 100000 would be 0.001 and
                // is raised to 0.01. The shares can therefore add up to slightly more than 100.
                if (share < 0.01)
                    share = 0.01;
            }
            (*percentages)[size_t(j) * size_t(itemsShown) + size_t(i)] = Double2Bal(share, kBalDollar, false);
        }
    }
    return true;
}

void CGraph::FreeZoomRgns() {
    if (regions)
        for (QPainterPath& p : *regions)
            p = QPainterPath();
}

void CGraph::DropArrays() {
    // The paths are emptied while the pointer is still held; after the reset below this graph
    // could no longer reach them.
    if (ownsRegions)
        FreeZoomRgns();
    percentages.reset();
    groups.reset();
    regions.reset();
}

// ---- CAnalyzer -----------------------------------------------------------------------------------------

std::unique_ptr<CAnalyzer> CAnalyzer::NewAnalyzer(uint32_t kind, const DateCritType* crit) {
    if (kind >= kAnalyzerKinds)
        return nullptr;
    std::unique_ptr<CAnalyzer> a(new CAnalyzer());
    a->kind = kind;
    a->graphCount = AnalyzerDefinition(kind).graphCount;
    for (int32_t i = 0; i < a->graphCount; ++i)
        a->graphs[size_t(i)] = std::make_unique<CGraph>(a.get());
    if (crit) {
        a->dateCrit = *crit;
    } else {
        a->dateCrit = DateCritType{};
        a->dateCrit.code = AnalyzerDefinition(kind).defaultMacro;
        a->dateCrit.kind = 1;
    }
    // Works out the start and end dates from the period code before a report is asked for with
    // them.
    ExpandDateCrit(&a->dateCrit);
    return a;
}

CAnalyzer::~CAnalyzer() {
    // Must come before the graphs are destroyed, because the report pointers are read from them.
    DetachReports();
    for (auto& g : graphs)
        g.reset();
    FreeAnalyzerRgns();
}

// Lets go of the reports and closes them. Graph 0's slots are enough to go by, since
// StdGraphBuildReport gives the same report to every graph.
void CAnalyzer::DetachReports() {
    CGraph* g0 = graph(0);
    if (!g0)
        return;
    // The slots are copied and then cleared in all graphs before anything is closed. A callback
    // arriving during the closing no longer finds its report listed and returns without doing
    // anything.
    std::array<ReportDefType*, 4> slots = g0->reportWindows;
    for (int32_t i = 0; i < graphCount; ++i)
        graphs[size_t(i)]->reportWindows.fill(nullptr);
    for (ReportDefType* r : slots) {
        // A report whose refcon is no longer this analyzer is not ours to close.
        if (!r || RptGetRefCon(r) != this)
            continue;
        RptSetRefCon(r, nullptr);
        RptSetCallback(r, {});
        // A report with a live window goes by closing that window; only one without is trashed
        // directly.
        if (r->window && IsWindow(r->window))
            SendTFWindowsMessage(false, r->window, kWMClose, 0, 0);
        else
            RptTrash(r);
    }
}

bool CAnalyzer::StdGraphBuildReport(int16_t lowerGraph) {
    const AnalyzerDef& def = AnalyzerDefinition(kind);
    ReportDefType* r = CreateGrRep(def.reportID, this);
    if (!r)
        return false;
    // All graphs of the analyzer read the same report and differ only in their definition.
    for (int32_t i = 0; i < graphCount; ++i) {
        CGraph& g = *graphs[size_t(i)];
        g.reportWindows[0] = r;
        g.currentReport = 0;
        g.lowerGraph = lowerGraph;
        g.definition = i == 0 ? def.first : def.second;
    }
    // Needs the definition numbers set in the loop above.
    GetGraphDefinitions();
    return true;
}

void CAnalyzer::GetGraphDefinitions() {
    for (int32_t i = 0; i < graphCount; ++i) {
        CGraph& g = *graphs[size_t(i)];
        if (g.definition >= kGraphDefinitions)
            continue;
        const GraphDef& d = GraphDefinition(g.definition);
        g.graphKind = d.graphKind;
        g.showLegend = true;
        // Starting from a new key removes exact record and date fields that an earlier use may
        // have left, which would narrow the match to one node.
        g.itemKey = PARSE_TYPE{};
        g.itemKey.nodeKind = d.itemNodeKind;
        g.itemKey.keyMode = d.itemMode;
        g.groupKey = PARSE_TYPE{};
        g.groupKey.nodeKind = d.groupNodeKind;
        g.groupKey.keyMode = d.groupMode;
        g.subColumn = d.subColumn;
        g.swapAxes = d.swap;
        g.fixedCount = d.fixedCount;
        // Kind 3 is the budget analyzer. The graph's index becomes its position, and position 1 is
        // the lower graph that compares actual with budget.
        if (kind == 3) {
            g.budgetMode = true;
            g.position = i;
        }
    }
}

namespace {

// Overwrites names, colours and item kinds that the general parse has just set. fillItems resets
// these, so this has to run again after each parse.
void specialCase(CAnalyzer& a) {
    CGraph* g0 = a.graph(0);
    for (int32_t i = 0; i < a.graphCount; ++i) {
        CGraph& g = *a.graphs[size_t(i)];
        // One legend entry per item would not explain this graph, where the colour belongs to the
        // group: blue for an amount above zero, red for zero or less. Two fixed legend entries
        // take its place.
        if (g.budgetMode && g.position == 0) {
            g.showLegend = false;
            g.customLegendCount = 2;
            g.customLegend[0] = {GraphString(48), GraphAmountDueBlue()};
            g.customLegend[1] = {GraphString(49), GraphExpenseRed()};
            g.items[0].colour = Qt::black;
            // The groups are missing when the parse stopped early, and the loop is then skipped.
            if (g.groups)
                for (int32_t j = 0; j < g.groupsShown; ++j)
                    (*g.groups)[size_t(j)].colour =
                        IsGTZero(g.GetDataItem(0, j)) ? GraphAmountDueBlue() : GraphExpenseRed();
        } else if (g.budgetMode && g.position == 1) {
            g.items[0].name = QStringLiteral("Actual");
            g.items[0].colour = GraphActualGold();
            g.items[0].itemSubColumn = 0;
            g.items[1].name = QStringLiteral("Budget");
            g.items[1].colour = GraphIncomeGreen();
            // Both items are the same node, and this offset is what makes the second one read the
            // next sub-column.
            g.items[1].itemSubColumn = 1;
        }
    }
    // The cases below dress up items of graph 0, which have no meaning when its parse found no
    // data.
    if (!g0 || g0->noData)
        return;
    switch (a.kind) {
    case 2:
        g0->items[0].itemKind = kItemStacked;
        g0->items[1].itemKind = kItemStacked;
        // With class 0 the node's own flip no longer negates this item when ReadCell reads it.
        g0->items[1].signClass = 0;
        g0->items[2].itemKind = kItemLine;
        break;
    case 0:
        g0->items[0].colour = GraphIncomeGreen();
        g0->items[1].colour = GraphExpenseRed();
        break;
    case 4: {
        char word[64] = {};
        GetCurrencyString(SystemMetrics::sharedInstance()->currencyUtf8().c_str(), true, 0, word,
                          sizeof word);
        g0->items[0].name = (QString::fromUtf8(word) + QStringLiteral(" Sales")).left(40);
        break;
    }
    case 5:
    case 6:
        g0->items[0].name = QStringLiteral("Amount Due");
        g0->items[0].colour = a.kind == 5 ? GraphAmountDueBlue() : GraphExpenseRed();
        break;
    default:
        break;
    }
}

} // namespace

void SpecialCaseCreate(CAnalyzer& a) {
    specialCase(a);
}

// Parses each graph and marks those without data, which still get their titles. The result is
// always true, so noData on the graphs is what tells whether there is something to draw.
bool CAnalyzer::StdGraphParse() {
    for (int32_t i = 0; i < graphCount; ++i) {
        CGraph& g = *graphs[size_t(i)];
        g.noData = !g.GraphParseReport();
        g.AddGraphTitles();
    }
    specialCase(*this);
    if (GraphHooks().restartToolbar)
        GraphHooks().restartToolbar(this);
    return true;
}

void CAnalyzer::StdGraphReParse() {
    // The analyzer is not ready while its arrays are gone, and becomes ready again only after the
    // parse.
    ready = false;
    for (int32_t i = 0; i < graphCount; ++i)
        graphs[size_t(i)]->DropArrays();
    // The report may have been rebuilt for other dates, and the titles are made from the
    // analyzer's copy, so it is refreshed before parsing.
    if (CGraph* g0 = graph(0))
        if (ReportDefType* r = g0->report())
            dateCrit = r->dateCrit;
    StdGraphParse();
    ready = true;
}

// Moves to the next page. A graph that was cut goes forward and one that was not goes back to its
// start, so repeated calls go round through the pages.
void CAnalyzer::StdNextGroup() {
    for (int32_t i = 0; i < graphCount; ++i) {
        CGraph& g = *graphs[size_t(i)];
        // The last slot was "Other", so the step is one less than the limit: a pie of 11 moves on
        // by 10, and the first item folded into "Other" opens the next page.
        if (g.itemsCut)
            g.firstItem += g.maxItems ? g.maxItems - 1 : 0;
        else
            g.firstItem = 0;
        // The same rule for groups: a limit of 6 moves on by 5, but by 6 in the lower budget
        // graph, which has no "Other" group. A limit of 0 or 1 does not move.
        if (g.groupsCut)
            g.firstGroup += (g.maxGroups == 0 || g.maxGroups == 1)
                                ? 0
                                : (g.position != 1 ? g.maxGroups - 1 : g.maxGroups);
        else
            g.firstGroup = 0;
    }
    StdGraphReParse();
    regionsStale = true;
    if (GraphHooks().repaint)
        GraphHooks().repaint(this);
}

bool CAnalyzer::AddAnalyzerRgn() {
    if (int32_t(regions.size()) >= kAnalyzerMaxRegions)
        return false;
    regions.emplace_back();
    return true;
}

// Once kAnalyzerMaxRegions parts are held, a further path is dropped without notice.
void CAnalyzer::MoreZoomRgn(const QPainterPath& path) {
    // The union is kept as its parts: paths of opposite orientations must not cancel where they overlap.
    if (AddAnalyzerRgn())
        regions.back() = path;
}

void CAnalyzer::FreeAnalyzerRgns() {
    regions.clear();
}

// ---- The report ----------------------------------------------------------------------------------------

ReportDefType* CreateGrRep(int16_t reportID, CAnalyzer* analyzer) {
    if (!analyzer)
        return nullptr;
    // Caps Lock shows the report behind the graphs; Qt cannot read it, so a debugging default stands in.
    const bool hidden = !KeyboardOverride(9, true) && !UserDefaults::standardUserDefaults().boolForKey(
                                                          QStringLiteral("TFDebugShowGraphReports"));
    TFWindowRef window = CreateStdReport(reportID, &analyzer->dateCrit, nullptr, hidden, nullptr, false);
    auto* report = window ? static_cast<ReportDefType*>(WinGetRefCon(window)) : nullptr;
    if (!report)
        return nullptr;
    // Takes over the criteria as the report holds them after its creation, so that titles and
    // later saving agree with it.
    analyzer->dateCrit = report->dateCrit;
    RptSetCallback(report, &Graph_ReportCallBack);
    // The refcon is how the callback finds the analyzer and how DetachReports recognises its own
    // report.
    RptSetRefCon(report, analyzer);
    return report;
}

void Graph_ReportCallBack(ReportDefType* report, int16_t message, long, long) {
    auto* analyzer = static_cast<CAnalyzer*>(RptGetRefCon(report));
    CGraph* g0 = analyzer ? analyzer->graph(0) : nullptr;
    // Ignores a report that graph 0 no longer lists, such as one that DetachReports is just
    // closing.
    if (!g0 ||
        std::find(g0->reportWindows.begin(), g0->reportWindows.end(), report) == g0->reportWindows.end())
        return;
    switch (message) {
    case kRptMsgDestroying:
        // Listeners are told first, while the graphs still hold their report pointers.
        NotifyAll(true, QString::fromLatin1(kGraphNotifyClosing), NoticeValue::pointer(analyzer));
        RptSetRefCon(report, nullptr);
        RptSetCallback(report, {});
        // The dying report is taken out of every slot before DetachReports runs, so that only
        // other reports are closed there and this one is not closed a second time.
        for (int32_t i = 0; i < analyzer->graphCount; ++i)
            for (ReportDefType*& slot : analyzer->graphs[size_t(i)]->reportWindows)
                if (slot == report)
                    slot = nullptr;
        analyzer->DetachReports();
        analyzer->ready = false;
        if (analyzer->window)
            SendTFWindowsMessage(false, static_cast<TFWindowRef>(analyzer->window), kWMClose, 0, 0);
        break;
    case kRptMsgRegenStarts:
        NotifyAll(true, QString::fromLatin1(kGraphNoPaint), NoticeValue::pointer(report));
        break;
    case kRptMsgRegenDone:
    // The graphs are not parsed from here: a notification that carries the report asks for it.
    case kRptMsgRecalcDone:
        NotifyAll(true, QString::fromLatin1(kGraphReparse), NoticeValue::pointer(report));
        break;
    default:
        break;
    }
}
