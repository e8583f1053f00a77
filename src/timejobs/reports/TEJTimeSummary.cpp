// The time summaries (time by name, job and item): the rows made while the activities are read, the
// hours sub-columns, and the activity lists that fill them and keep the report current.
#include "timejobs/reports/TEJReports.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/axes/SummaryLists.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportRecalc.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/ReportView.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"

#include <array>
#include <optional>

namespace {

constexpr int16_t kAxisTexts = 7400, kTotalText = 1; // "TOTAL", the engine's own total text
constexpr int16_t kNoJobText = 30, kNoItemText = 31;
constexpr int16_t kTotalNodeKind = 30;
// The activity fields that a row level can be keyed on. keyOf, kindOf and listOf each map a Key to
// its activity field, row kind and list, so a new value needs a case in all three as well as in
// levelKeys.
enum class Key : uint8_t { Person, Job, Item };

// The keys of the row levels of a report and format.
std::vector<Key> levelKeys(int16_t reportID, uint8_t format) {
    const Key first = reportID == kTEJTimeByName  ? Key::Person
                      : reportID == kTEJTimeByJob ? Key::Job
                                                  : Key::Item;
    // The level-2 keys of formats 1 and 2, the level-3 key the one left.
    Key one, two;
    // For the time by job the first key is Job, with Item as one and Person as two. Format 1 then
    // gives job and item rows, format 2 job and person, format 3 job, item, person, and format 4
    // job, person, item.
    switch (first) {
    case Key::Person:
        one = Key::Job, two = Key::Item;
        break;
    case Key::Job:
        one = Key::Item, two = Key::Person;
        break;
    default:
        one = Key::Job, two = Key::Person;
        break;
    }
    // A format outside 1 to 4 gives a single level, the report's own key.
    switch (format) {
    case 1:
        return {first, one};
    case 2:
        return {first, two};
    case 3:
        return {first, one, two};
    case 4:
        return {first, two, one};
    default:
        return {first};
    }
}

// A key of 0 means the field is blank on the activity; childFor gives such activities a row of
// their own.
int16_t keyOf(const FTimeActivityFType& a, Key k) {
    return k == Key::Person ? a.employee : k == Key::Job ? a.job : a.item;
}
int16_t kindOf(Key k) {
    return k == Key::Person ? kTEJPersonRow : k == Key::Job ? kTEJJobRow : kTEJItemRow;
}
// Persons and jobs are both entries of the name list, so only Item needs another list.
EdListType* listOf(Key k) {
    return k == Key::Item ? static_cast<EdListType*>(gpItemList()) : static_cast<EdListType*>(gpNameList());
}

// The report whose rows the tree holds; the time detail uses its summary's rows.
int16_t rowsReportID(const TEJReportDef& r) {
    return r.reportDefType == kTEJTimeDetail ? r.sourceReport : r.reportDefType;
}

// Children of a node are looked up by key through a map the axis keeps; a walk is needed only to place
// a new child in list order.
uint64_t childKey(int32_t parent, int16_t key) {
    // The parent takes the bits above the low 16 and the key the low 16, so two different pairs
    // never share an id. Parent 5 with key 7 gives 5 * 65536 + 7 = 327687. The unsigned casts keep
    // a negative key from spreading its sign into the parent's bits.
    return (uint64_t(uint32_t(parent)) << 16) | uint16_t(key);
}
// The cast needs a tree whose report is a TEJReportDef. The map holds node indices, so it is good
// for one build of the tree and has to be emptied when the tree is made again.
std::unordered_map<uint64_t, int32_t>& childMap(NodeTreeType& tree) {
    return static_cast<TEJReportDef*>(tree.report)->timeRows;
}

int32_t insertAfter(NodeTreeType& tree, int32_t parent, int16_t key, EdListType* list) {
    // Finds the child with the greatest key that still sorts before the new one. With Adams, Clark
    // and Young present, Davis moves best to Adams and then to Clark, and Young is passed over.
    // The result is -1 when no child sorts before the key.
    int32_t best = -1;
    for (int32_t c = tree.nodes[size_t(parent)].firstChild; c != -1; c = tree.nodes[size_t(c)].next) {
        const int16_t k = tree.nodes[size_t(c)].key;
        // The row for a blank field has no list entry to compare, so it is never the one a new row
        // is placed after.
        if (k == 0)
            continue;
        if (EdListCompare(list, k, key) < 0 &&
            (best == -1 || EdListCompare(list, tree.nodes[size_t(best)].key, k) < 0))
            best = c;
    }
    return best;
}

// The child of the parent with the key, made when missing; -1 when it cannot be made.
int32_t childFor(NodeTreeType& tree, int32_t parent, int16_t level, Key k, int16_t key, bool* made) {
    auto& children = childMap(tree);
    const uint64_t id = childKey(parent, key);
    // This path leaves *made as it was, so the caller has to set it to false before the call.
    if (auto it = children.find(id); it != children.end())
        return it->second;
    EdListType* list = listOf(k);
    int32_t node = -1;
    // A blank field has no list entry to name the row, so the row is a total node with a fixed
    // text. It gets the same kind as its siblings.
    if (key == 0) {
        const int16_t text = k == Key::Item ? kNoItemText : kNoJobText;
        node = AllocTotalNode(&tree, parent, -1, level, level, kindOf(k), 0, kTEJReportTexts,
                              NodeText::fromList(text), NodeText::none(), NodeText::none(), 0);
    } else {
        const int32_t after = insertAfter(tree, parent, key, list);
        node = after == -1 ? AllocListNodeAtBeginning(&tree, parent, -1, level, level, list, kindOf(k), 0,
                                                      key, false, false, 0)
                           : AllocListNode(&tree, parent, after, level, level, list, kindOf(k), 0, key, false,
                                           false, 0);
    }
    if (node < 0)
        return -1;
    // The reference is taken after the allocation, because adding a node can move the tree's node
    // storage.
    Node& n = tree.nodes[size_t(node)];
    n.key = key;
    n.level = level;
    n.quantity = 1;
    n.noTotalText = 1;
    n.totalLabel = RepLabel();
    // The node is entered in the map only once it exists, so a failed allocation is tried again by
    // the next activity with the same keys.
    children.emplace(id, node);
    *made = true;
    return node;
}

int32_t childCount(const NodeTreeType& tree, int32_t parent) {
    int32_t n = 0;
    for (int32_t c = tree.nodes[size_t(parent)].firstChild; c != -1; c = tree.nodes[size_t(c)].next)
        ++n;
    return n;
}

// New rows get their cells: the report's row count, the view's rows and the cell table follow the tree.
bool regrowCells(ReportDefType* report) {
    NodeTreeType& rows = *report->rowTree;
    Tree* tree = report->tree.get();
    if (tree) {
        // The engine's tree keeps a plain pointer into the row nodes and a count of them. Both
        // have to be set again after rows are added, or the tree would go on reading the earlier
        // storage and the earlier length.
        tree->rowNodes = rows.nodes.data();
        tree->rowCount = rows.count();
        if (tree->view) {
            if (!RepViewReallocData(static_cast<Report*>(tree->view)))
                return false;
            // With a view, the view's own call sizes the cells. An empty table after it counts as
            // a failure too, since the hours that follow would have no cell to go to.
            if (report->cells.empty()) {
                TF_ERROR(kTEJErrTimeRows, rows.count(), 0);
                return false;
            }
            return true;
        }
    }
    // Without a view the table is sized here as rows times columns times sub-columns. A missing
    // column or sub-column tree counts as one, so 12 rows with one column and four sub-columns
    // need 48 cells.
    const size_t cols = report->colTree ? size_t(report->colTree->count()) : 1;
    const size_t subs = report->subColTree ? size_t(std::max(1, report->subColTree->count())) : 1;
    report->cells.resize(size_t(rows.count()) * cols * subs);
    return true;
}

bool estimateColumnExists(const TEJReportDef& r) {
    const Prefs* prefs = PrefGetPref();
    const int16_t id = rowsReportID(r);
    // Estimate lines are placed by job and item alone, and in format 1 those are exactly the two
    // row levels of the time by job and the time by item. The axis, placeActivity and
    // GenerateEstimateColData all ask this function; if they disagreed, hours would land one
    // sub-column off.
    return r.estimateCol && r.timeFormat == 1 && (id == kTEJTimeByJob || id == kTEJTimeByItem) && prefs &&
           prefs->isEstimatingActive();
}

// ---- The activity lists

constexpr uint32_t kEstimatesOnly = 1u << 22;

store::TFCoreDataAccess* companyConnection() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return doc ? &doc->connection() : nullptr;
}

} // namespace

TActCriteria TEJRptCopyCriteria(const TCritEditType& c, DateType from, DateType to) {
    // The dates are passed in rather than taken from the criteria, because each comparison group
    // reads the same criteria over its own period.
    TActCriteria a;
    a.startDate = from;
    a.endDate = to;
    a.durationAmount = c.tactAmount;
    a.durationComparison = c.tactFlag;
    a.billingStatus = c.billingChoice;
    // The activities are tested against the criteria's working form: chosen record numbers as bits.
    EdListType* names = EdListTypeToList(kNamesListID);
    a.workerCrit = EdListCritToBitString(names, 0, c.tactNameCrit);
    a.jobCrit = EdListCritToBitString(names, 1, c.tactName2Crit);
    a.itemCrit = EdListCritToBitString(EdListTypeToList(kItemsListID), 0, c.itemCrit);
    a.payItemCrit = EdListCritToBitString(EdListTypeToList(kPayItemsListID), 0, c.tactPayItemCrit);
    a.classCrit = EdListCritToBitString(EdListTypeToList(kClassesListID), 0, c.tactClassCrit);
    return a;
}

namespace {

// Adds one activity's hours at its row, column and sub-columns; false when it has no row.
bool placeActivity(TEJReportDef& r, const FTimeActivityFType& a, int32_t base) {
    // The row is looked up first, and made when missing, before the date is known to fall in a
    // column. An activity outside the columns can therefore leave a row behind, but adds no hours
    // and no reference to it.
    const int32_t row = FindTActInTimeAxis(r.rowTree.get(), a);
    if (row < 0)
        return false;
    // The column lookup works on transaction lines, so the activity is handed over as a line that
    // carries just its date.
    Target line;
    line.date = a.date;
    bool again = false;
    const int32_t col = FindTxInAxis(r.colTree.get(), &line, 0, nullptr, &again);
    if (col < 0)
        return true; // outside the report's columns
    int32_t sub = std::max(0, base);
    NodeTreeType* subs = r.subColTree.get();
    const int16_t status = TActStatus(a.bits);
    // Steps over one sub-column for each that exists, whether or not this activity belongs in it,
    // in the order CompareNodes::group makes them. With base 4, billed and unbilled on and a
    // billable activity, 4 is skipped, 5 gets the hours and the total is at 6.
    const auto column = [&](uint8_t on, int16_t wanted) {
        if (!on)
            return;
        if (status == wanted) {
            AddBalToArray(&r, a.duration, row, col, sub);
            IncTxRefCount(subs, sub, -1, nullptr);
        }
        ++sub;
    };
    if (subs) {
        column(r.billedCol, kTActBilled);
        column(r.unbilledCol, kTActBillable);
        column(r.unbillableCol, kTActNotBillable);
        // Activities add nothing to the estimate column, but it has to be stepped over for the
        // total's index to come out right.
        if (estimateColumnExists(r))
            ++sub;
    }
    // The total takes the hours of any status, including one whose own sub-column is switched off.
    // The sub-columns shown therefore need not add up to it.
    AddBalToArray(&r, a.duration, row, col, sub);
    IncTxRefCount(r.rowTree.get(), row, -1, nullptr);
    IncTxRefCount(r.colTree.get(), col, -1, nullptr);
    IncTxRefCount(subs, sub, -1, nullptr);
    return true;
}

int32_t listClient(TActList& list, TActListMessage message, const TActListUpdateEntry* entry,
                   const TActListUpdateEntry*) {
    // BuildTEJRptTActLists passed the report as the list's refCon.
    auto* r = reinterpret_cast<TEJReportDef*>(list.refCon());
    if (!r)
        return 0;
    if (message != kTActMsgFound) {
        // A later change: the report is made again from scratch, once for a burst of changes.
        PostRegenReport(r, true, false);
        return 0;
    }
    // A result other than 0 makes AddTAct fail, which ends the adding and makes Create return
    // false. compareColBase is read here at the moment of the call, so it has to hold the group
    // being read for as long as its search runs.
    return entry && placeActivity(*r, entry->activity, r->compareColBase) ? 0 : 1;
}

// The owner's forwarding of the activity notices to the report's lists.
void activityNotice(const TFNotice& notice, void* refCon) {
    auto* r = static_cast<TEJReportDef*>(refCon);
    if (!r)
        return;
    intptr_t d1 = 0, d2 = 0;
    GetNotifyParms(notice, &d1, &d2);
    for (const std::shared_ptr<TActList>& list : r->actLists) {
        if (!list)
            continue;
        // The two parameters change meaning with the notice: a deletion carries the packed date
        // and the record number, the others a pointer to the activity and the record number. A
        // virtual list reads the record to test it, so the deletion notice has to arrive while the
        // record can still be read.
        if (notice.name == NOTIFY_TEJ_TACT_DELETING) {
            DateType date;
            date.Set(uint32_t(d1));
            list->NotifyFTActDeleted(date, int32_t(d2));
        } else if (const auto* activity = reinterpret_cast<const FTimeActivityFType*>(d1)) {
            list->NotifyFTActWritten(*activity, int32_t(d2));
        }
    }
}

void prefsNotice(const TFNotice&, void* refCon) {
    auto* r = static_cast<TEJReportDef*>(refCon);
    // A change of preferences redraws a report that is on screen; one being destroyed, or without
    // a view, is left alone.
    if (r && !r->destroyed && r->tree && r->tree->view && reportWindowing())
        reportWindowing()->refresh(r, false);
}

} // namespace

// ---- Creation

bool TEJRptCreateTimeReport(ReportDefType* report, ReportDefType*) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit || !PrefGetPref())
        return false;
    r->rowAxis = kTEJTimeAxis;
    r->colAxis = 0;
    r->subColAxis = 0;
    r->reportClass = kTEJSummaryStyle;
    r->dateCrit.code = kDTCritThisYTD;
    r->zoomReportID = kTEJTimeDetail;
    r->colAxisPickID = 106;
    r->datePickID = 105;
    // The format pick list follows the report's distance from kTEJTimeByName, so the time by name
    // takes 101 and the type numbered one above it 102. The report types have to stay consecutive
    // for this to work.
    r->formatPickID = int16_t(101 + (r->reportDefType - kTEJTimeByName));
    r->timeFormat = 1;
    TCritEditType& c = *r->critEdit;
    c.nameCrit.crit = 3;
    c.nameCrit.nonBlank = 0;
    c.itemCrit.nonBlank = 0;
    r->keepSignMode = true;
    r->zoomCrit = TCritEditNew();
    // Failure here comes before the forwarders are made, so no notice can reach a report that was
    // not completed.
    if (!r->zoomCrit) {
        r->critEdit.reset();
        return false;
    }
    // Both forwarders hand the report to their callbacks as a plain pointer, so neither may
    // outlive it.
    r->prefsForwarder = NotificationForwarder::newWithParms(prefsNotice, NOTIFY_PREFSCHANGED, r);
    r->firstForwarder = std::make_unique<NotificationForwarder>(activityNotice, r);
    for (QStringView name : {NOTIFY_TEJ_TACT_ADDED, NOTIFY_TEJ_TACT_MODIFIED, NOTIFY_TEJ_TACT_DELETING})
        r->firstForwarder->addNotification(name);
    return true;
}

void TMRptSetDateCritAll(ReportDefType* report) {
    if (!report)
        return;
    // The range starts as that of the transactions and is then widened by the activities. With
    // transactions from 3 March to 10 October and activities from 1 February to 5 May, from moves
    // back to 1 February and to stays at 10 October.
    DateType first, last;
    const bool hasFirst = GetEarliestTransDate(first);
    const bool hasLast = GetLatestTransDate(last);
    report->dateCrit.from = hasFirst ? first : DateType();
    report->dateCrit.to = hasLast ? last : DateType();
    store::TFCoreDataAccess* connection = companyConnection();
    // Without an open company or a context the transaction range set above is kept.
    if (!connection)
        return;
    store::Context* context = connection->managedObjectContext();
    if (!context)
        return;
    // The ascending pass finds the earliest activity and the descending pass the latest.
    for (const bool ascending : {true, false}) {
        // Only the date of the first in the order is read: a sort of whole activities costs as much as
        // the report.
        store::FetchRequest request(cActivitiesTableID);
        request.sort = {store::SortDescriptor{QStringLiteral("date"), ascending, QString()}};
        request.limit = 1;
        request.propertiesToFetch = {QStringLiteral("date")};
        std::optional<DateType> date;
        store::fetchRows(*context, request, [&](const store::FetchedRow& row) {
            const std::optional<double> seconds = row.realIfAny(0);
            date = seconds ? RecordEntity::DayFromStoreSeconds(*seconds) : NullDate();
        });
        // No value means that no activity was found, so the end stays as the transactions left it.
        if (!date)
            continue;
        DateType& end = ascending ? report->dateCrit.from : report->dateCrit.to;
        if (end.IsZero() || (ascending ? *date < end : end < *date))
            end = *date;
    }
}

void TEJSetSubColAxis(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r)
        return;
    CompareCol& c = r->compareCols;
    // A report over all dates, or without a start date, has no period to compare with. The
    // comparisons are cleared before the flags are tested, so that they cannot ask for the compare
    // axis on their own.
    if (r->dateCrit.code == kDTCritAll || r->dateCrit.from.GetMonth() == 0)
        c.prevPeriod = c.prevYear = c.ytd = false;
    // Any other sub-column axis was chosen for another purpose and is kept.
    if (r->subColAxis != 0 && r->subColAxis != 24 && r->subColAxis != kTEJCompareAxis)
        return;
    const bool engine = c.prevPeriod || c.prevYear || c.ytd || c.pctRow || c.pctCol || c.ppPct || c.pyPct ||
                        c.ytdPct || c.ppDiff || c.pyDiff;
    const bool own = r->billedCol || r->unbilledCol || r->unbillableCol || r->estimateCol || r->profitDiff ||
                     r->profitPct || r->estCost || r->actCost || r->costDiff || r->costPct || r->estRevenue ||
                     r->actRevenue || r->revenueDiff || r->revenuePct;
    // One flag of either group is enough for the compare axis. With none set the report goes back
    // to no sub-columns, even if it had the compare axis before.
    r->subColAxis = engine || own ? kTEJCompareAxis : 0;
}

// ---- Axis 80

bool CreateTimeAxis(NodeTreeType* tree, AxisDef* def) {
    TEJReportDef* r = def ? TEJReportOf(def->report) : nullptr;
    if (!tree || !r)
        return false;
    // Only the total is made here. The rows come later, one path at a time, when
    // FindTActInTimeAxis meets an activity whose keys have no row yet.
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    const int32_t total = AllocTotalNode(tree, -1, -1, 0, 0, kTotalNodeKind, 1, kAxisTexts, NodeText::none(),
                                         NodeText::fromList(kTotalText), NodeText::none(), 0);
    if (total < 0)
        return false;
    tree->nodes[size_t(total)].quantity = 1;
    // The indices in the map belong to the rows of an earlier build; kept, they would send
    // activities to nodes that are no longer theirs.
    childMap(*tree).clear();
    r->totalNode = total;
    return true;
}

int32_t FindTActInTimeAxis(NodeTreeType* tree, const FTimeActivityFType& activity) {
    TEJReportDef* r = tree ? TEJReportOf(tree->report) : nullptr;
    if (!r || !tree->valid(r->totalNode))
        return -1;
    // Walks from the total down, one key per level, making what is missing. For the time by job in
    // format 3, an activity with job 12, item 5 and person 8 goes to 12 under the total, 5 under
    // 12 and 8 under 5, and the last is its row.
    const std::vector<Key> keys = levelKeys(rowsReportID(*r), r->timeFormat);
    bool made = false;
    std::array<int32_t, 3> nodes{-1, -1, -1};
    int32_t parent = r->totalNode;
    for (size_t level = 0; level < keys.size(); ++level) {
        // This has to be read before childFor, which may add the first child.
        const bool hadChildren = tree->nodes[size_t(parent)].firstChild != -1;
        bool madeHere = false;
        const int32_t node =
            childFor(*tree, parent, int16_t(level + 1), keys[level], keyOf(activity, keys[level]), &madeHere);
        if (node < 0)
            return -1;
        if (madeHere) {
            made = true;
            // Level 1 totals from its first child on; level 2 only once a second child arrives.
            if (level == 1 && !hadChildren)
                AddListNodeFooter(tree, parent);
            if (level == 2 && hadChildren && childCount(*tree, parent) == 2)
                AddListNodeFooter(tree, parent);
        }
        nodes[level] = node;
        parent = node;
    }
    // One regrowth covers all the rows made for this activity. It has to come before the return,
    // since the caller adds hours at the new row straight away.
    if (made && !regrowCells(r))
        return -1;
    // The deepest row that is not hidden takes the hours, so the hours of a hidden row go to the
    // nearest visible row above it. When all of its rows are hidden the activity has no row.
    for (int32_t i = 2; i >= 0; --i)
        if (nodes[size_t(i)] >= 0 && !tree->nodes[size_t(nodes[size_t(i)])].hidden)
            return nodes[size_t(i)];
    return -1;
}

// ---- Axis 82: the hours columns of the report period, then its total.

namespace {

constexpr int16_t kEngineTexts = 7400;

// The nodes of axis 82, group after group: the hours columns, the group's total and its comparisons.
class CompareNodes {
public:
    CompareNodes(NodeTreeType* tree, TEJReportDef& r) : tree_(tree), r_(r) {}
    // A title whose text leaves room for the currency gets none: these columns are hours.
    int32_t add(int16_t kind, int16_t list, int32_t title, uint32_t op = kOpNone, int32_t a = 0,
                int32_t b = 0, bool noCurrency = false) {
        const NodeText text =
            noCurrency ? NodeText::fromText(GetIndNSString(list, uint16_t(title)).arg(QString()).trimmed())
            : title    ? NodeText::fromList(title)
                       : NodeText::none();
        // Without an operation the node is a plain column that hours are added to. With one it is
        // computed from the nodes a and b, so nothing is posted to it.
        const int32_t n = op == kOpNone ? AllocTotalNode(tree_, -1, last_, 0, 0, kind, 1, list, text,
                                                         NodeText::none(), NodeText::none(), 0)
                                        : AllocComputeNode(tree_, -1, last_, 0, 0, kind, 0, list, text,
                                                           NodeText::none(), a, op, b, 0);
        if (n < 0) {
            // A failure is remembered rather than handled by each caller; CreateTEJCompareAxis
            // goes on adding and asks failed() once at the end.
            failed_ = true;
            return -1;
        }
        tree_->nodes[size_t(n)].quantity = 1;
        last_ = n;
        return n;
    }
    // Group g's hours columns then its total; the total's node.
    int32_t group(int16_t g, int16_t totalKind, int32_t label) {
        // The group's first column is the node made next, which relies on nodes being numbered in
        // the order they are made. placeActivity counts on from this base, so the order of the
        // columns below must stay the same as there.
        r_.groupBase[size_t(g)] = last_ + 1;
        // Each group has its own run of four kinds: the estimate column of group 2 is
        // kTEJEstimateCol + 8. placeEstimateLine finds the column by the same sum.
        const int16_t shift = int16_t(4 * g);
        if (r_.billedCol)
            add(int16_t(kTEJBilledCol + shift), kTEJReportTexts, 11);
        if (r_.unbilledCol)
            add(int16_t(kTEJUnbilledCol + shift), kTEJReportTexts, 12);
        if (r_.unbillableCol)
            add(int16_t(kTEJUnbillableCol + shift), kTEJReportTexts, 13);
        if (estimateColumnExists(r_))
            add(int16_t(kTEJEstimateCol + shift), kTEJReportTexts, 14);
        // The total is made even when no other hours column is on, so a group always has a place
        // for its hours.
        const int32_t total = add(totalKind, kEngineTexts, 0);
        if (total >= 0) {
            Node& node = tree_->nodes[size_t(total)];
            node.headerLabel = RepLabel();
            node.headerLabel.kind = label;
        }
        return total;
    }
    void percent(int32_t n) {
        // Accepts the result of add as it is; the -1 of a failed add is passed over.
        if (n >= 0)
            tree_->nodes[size_t(n)].flip = 3;
    }
    bool failed() const { return failed_; }

private:
    NodeTreeType* tree_;
    TEJReportDef& r_;
    int32_t last_ = -1;
    bool failed_ = false;
};

} // namespace

bool CreateTEJCompareAxis(NodeTreeType* tree, AxisDef* def) {
    TEJReportDef* r = def ? TEJReportOf(def->report) : nullptr;
    if (!tree || !r)
        return false;
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    if (r->format)
        r->format->flags[ReportFormat::kPeriodColumns] = true;
    // A group that is not made keeps -1, and that is how the activity lists and the estimate lists
    // know to leave it out.
    r->groupBase.fill(-1);
    const CompareCol& cc = r->compareCols;
    CompareNodes b(tree, *r);
    // The report period always comes first, and its total is the first operand of the comparisons
    // that follow.
    const int32_t current = b.group(0, kSubAmount, kLabelCurrentPeriod);
    // The engine's comparison groups and their texts (list 7400): difference 105, percent change 107,
    // percent of the year to date 109.
    const struct {
        bool on;
        int16_t g, kind;
        int32_t label;
        bool diff, pct, ofYtd;
    } groups[] = {
        {cc.prevPeriod, 1, kSubPrevPeriod, kLabelPreviousPeriod, cc.ppDiff, cc.ppPct, false},
        {cc.prevYear, 2, kSubPrevYear, kLabelPeriodLastYear, cc.pyDiff, cc.pyPct, false},
        {cc.ytd, 3, kSubYearToDate, kLabelYearToDate, false, false, cc.ytdPct},
    };
    for (const auto& gr : groups) {
        if (!gr.on)
            continue;
        // The computed columns follow the group's total, out of reach of the counting in
        // placeActivity. With billed on and the previous period with its difference and percent,
        // nodes 0 and 1 are the current group, 2 and 3 the previous one, 4 the difference and 5
        // the percent; the second group's base is 2.
        const int32_t total = b.group(gr.g, gr.kind, gr.label);
        if (gr.diff)
            b.add(kSubDifference, kEngineTexts, 105, kOpDifference, current, total, true);
        if (gr.pct)
            b.add(kSubPercent, kEngineTexts, 107, kOpPercentChange, current, total);
        if (gr.ofYtd)
            b.percent(b.add(kSubPercent, kEngineTexts, 109, kOpPercentage, current, total));
    }
    if (cc.pctRow)
        b.percent(b.add(kSubPercent, kEngineTexts, 113, kOpPercentOfTotal, current, 0));
    if (cc.pctCol) {
        const int32_t n = b.add(kSubPercent, kEngineTexts, 115, kOpPercentOfTotal, current, 0);
        b.percent(n);
        // Both percent-of-total columns use the same operation on the same operand; this field is
        // what sets the percent of the column apart from the percent of the row.
        if (n >= 0)
            tree->nodes[size_t(n)].rowOperand = 1;
    }
    return !b.failed();
}

// ---- Data

bool BuildTEJRptTActLists(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    store::TFCoreDataAccess* connection = companyConnection();
    if (!r || !r->critEdit || !r->rowTree || !r->colTree || !connection)
        return false;
    // The earlier lists go first, so that their client cannot post another regeneration for
    // activities that are about to be read again.
    for (std::shared_ptr<TActList>& list : r->actLists)
        list.reset();
    if (r->modifyOnOpen)
        return true;
    // On failure the lists already filled go too, and the markers return to their values outside a
    // build.
    const auto release = [r] {
        for (std::shared_ptr<TActList>& l : r->actLists)
            l.reset();
        r->compareListIndex = 0;
        r->compareColBase = -1;
    };
    // The report period, then each comparison that has its columns: one list over the group's dates,
    // whose activities land in the group's columns.
    for (int16_t g = 0; g < 4; ++g) {
        const bool compared = r->subColTree && r->groupBase[size_t(g)] >= 0;
        if (g > 0 && !compared)
            continue;
        DateType from = r->dateCrit.from, to = r->dateCrit.to;
        if (g > 0) {
            // The engine's dates of the comparison: the period before, a year earlier, the year so far.
            TCritType dates;
            r->compareListIndex = g;
            SetCritDates(r, g, &dates);
            from = dates.dateFrom, to = dates.dateTo;
        }
        // Open ends become the lowest and highest dates, because the activity search always
        // compares with both.
        if (r->dateCrit.code == kDTCritAll || from.IsZero())
            from = LowDate();
        if (r->dateCrit.code == kDTCritAll || to.IsZero())
            to = HighDate();
        const TActCriteria criteria = TEJRptCopyCriteria(*r->critEdit, from, to);
        std::shared_ptr<TActList> list = TActListNew(connection);
        r->actLists[size_t(g)] = list;
        r->compareListIndex = g;
        // The base has to be set before Create, which runs the whole search before it returns.
        // Without a sub-column tree there is one cell per column, at 0.
        r->compareColBase = compared ? r->groupBase[size_t(g)] : 0;
        // A virtual list keeps no activities: each goes straight to listClient and into the sums.
        // The list itself is kept in actLists so that later notices can be tested against its
        // criteria.
        if (!list->Create(criteria, listClient, kTActListVirtual, 3, 0, reinterpret_cast<intptr_t>(r))) {
            release();
            return false;
        }
    }
    r->compareListIndex = 0;
    r->compareColBase = -1;
    return true;
}

namespace {

// An estimate line of a service item: its hours, negated from the sales sign, at its job's and item's row
// in the estimate column of the period group.
void placeEstimateLine(TEJReportDef& r, const Target& line, uint32_t recNum, const Master* header,
                       int16_t mode, int16_t group) {
    if (line.isSource || !line.isEstimate || line.item <= 0 || LineItemType(line.item) != 0 || !r.subColTree)
        return;
    // The column is found by kind rather than by counting; -1 means that this group has no
    // estimate column.
    const int32_t sub = FindNodeInAxis(r.subColTree.get(), int16_t(kTEJEstimateCol + 4 * group));
    if (sub < 0)
        return;
    FTimeActivityFType activity;
    // The employee stays blank. That is enough here, since the estimate column exists only where
    // the rows are jobs and items. A job with an estimate but no time gets its row from the lookup
    // below.
    activity.job = line.name != 0 ? line.name : line.siblingName;
    activity.item = line.item;
    activity.date = line.date;
    const int32_t row = FindTActInTimeAxis(r.rowTree.get(), activity);
    bool again = false;
    // The column of a comparison's line is the report period's that it compares with.
    const int16_t kept = r.compareListIndex;
    r.compareListIndex = group;
    const int32_t col = FindTxInAxis(r.colTree.get(), &line, recNum, header, &again);
    r.compareListIndex = kept;
    if (row < 0 || col < 0)
        return;
    // The hours are rounded to hundredths before the sign is turned: a quantity of -7.126 becomes
    // -712.6, then -713, then -7.13, and is added as 7.13.
    const BalType hours =
        BalNegate(Double2Bal(std::round(Bal2Double(RealTargQty(line)) * 100.0) / 100.0, kBalQty, false));
    // Mode 2 takes a line back out of the sums.
    if (mode == 2) {
        SubBalFromArray(&r, hours, row, col, sub);
        return;
    }
    AddBalToArray(&r, hours, row, col, sub);
    IncTxRefCount(r.subColTree.get(), sub, -1, nullptr);
}

} // namespace

bool GenerateEstimateColData(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit || r->modifyOnOpen || !estimateColumnExists(*r))
        return true;
    TCritEditType estimates;
    // The changes are made to a copy, so the report's own criteria stay as the user chose them.
    TCritEditCopy(estimates, *r->critEdit);
    estimates.viewMask = int32_t(kEstimatesOnly);
    estimates.postingFilter = 0; // estimates do not post
    std::unique_ptr<TCritType> base = EditToCrit(estimates);
    if (!base)
        return false;
    // The report period's estimate hours, then each comparison's over its own dates.
    for (int16_t g = 0; g < 4; ++g) {
        if (g > 0 && r->groupBase[size_t(g)] < 0)
            continue;
        TCritType crit;
        TCritCopy(crit, *base);
        r->compareListIndex = g;
        SetCritDates(r, g, &crit);
        r->compareListIndex = 0;
        // The group is captured by value because the list outlives this loop: a later notice about
        // an estimate still has to reach its own group's column.
        const ReportLineProc lines = [g](ReportDefType* rep, TxList&, const Target& line,
                                         const Master* header, uint32_t recNum, int16_t mode) {
            if (TEJReportDef* tej = TEJReportOf(rep))
                placeEstimateLine(*tej, line, recNum, header, mode, g);
        };
        TxListProc notify = [r, lines](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
            return RptListNotice(r, list, message, notice, value, lines, true);
        };
        r->txLists[size_t(g)] = RptCreateTxList(r, crit, std::move(notify), nullptr, TxListFilterKind::Plain,
                                                0, kRptListNoticesOnly | SummaryListRead());
        if (!r->txLists[size_t(g)])
            return false;
    }
    return true;
}

namespace {
bool profEst(const ReportDefType& report) {
    // A range test, so the report types between these two have to be job profit and estimate
    // reports as well.
    return report.reportDefType >= kTEJJobProfit && report.reportDefType <= kTEJItemEstimates;
}
} // namespace

int32_t RTTEJSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    ReportDefType* report = RptLiveReport(tree);
    switch (message) {
    case 3:
        if (report && profEst(*report))
            return PopulateJobProfitReport(report) ? 0 : 1;
        // The activities are read first and the estimates only if that succeeded. The engine gets
        // 0 for success and 1 for failure, the reverse of the functions' own results.
        return report && BuildTEJRptTActLists(report) && GenerateEstimateColData(report) ? 0 : 1;
    case 6:
        if (const auto* cell = reinterpret_cast<const ZoomthroughRecord*>(a);
            report && cell && profEst(*report)) {
            ProfEstZoomthrough(report, cell->rowNode, cell->colNode, cell->subIndex);
            return 0;
        }
        if (const auto* cell = reinterpret_cast<const ZoomthroughRecord*>(a); report && cell)
            TMRptSmryZoomthrough(report, cell->rowNode, cell->colNode, cell->subIndex);
        return 0;
    case 9:
        // Answers 1 while the report is still waiting to be made or calculated again.
        return report && (report->needsRegen || report->needsRecalc) ? 1 : 0;
    default:
        return RTSmryCallBackProc(tree, message, a, b);
    }
}
