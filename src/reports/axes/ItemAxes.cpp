/*
 * Builds the item trees of the sales and inventory reports and finds the node for a transaction
 * line. A Create function lays out a root, optional sections and items from the sorted item list,
 * then fills tree->index, which maps an item record number to its node. The FindTx functions run
 * once per line and depend on that index, so it must be complete before any line is placed. The
 * SetZT functions go the other way and turn a node into criteria for its lines. The vendor axis
 * groups items under their preferred vendors and fills the index by its own rules.
 */
#include "reports/axes/ItemAxes.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/axes/NameAxes.h"
#include "reports/engine/ReportDef.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1;
constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kReadingItems = 1;
// Lines with this item number are turned away by the look-ups at the end.
constexpr int16_t kNoItemKey = kItemGroupEndRecNum;

// A section's node type with the text numbers of its header and its total.
struct Section {
    int16_t type;
    int32_t header, total;
};

EdListType* items() {
    return EdListTypeToList(kItemsListID);
}

int32_t itemCount() {
    return SortedIndexSize(kItemsListID);
}

// Positions in the sorted index count from 1, unlike node indexes, which start at 0. The result is
// null when the list has no item there, and callers test for it.
const Item* itemAt(int32_t position) {
    return ListItem(SortedIndexEntry(kItemsListID, position));
}

// Hidden items are left out just for inventory parts and just in the reports
// ReportSkipsInactiveParts names; a hidden service item still gets its row.
bool skippedInactive(const ReportDefType* report, const Item& item) {
    return ReportSkipsInactiveParts(report) && item.type == kItemInventoryPart && item.GetIsHidden();
}

void itemTree(NodeTreeType* tree) {
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = 0;
    tree->listId = kItemsListID;
}

int32_t itemRoot(NodeTreeType* tree, int16_t level, bool withTotal, int32_t flip) {
    return AllocTotalNode(tree, -1, -1, 0, level, kNodeItemRoot, 1, kAxisTexts, NodeText::none(),
                          withTotal ? NodeText::fromList(kTotalText) : NodeText::none(), NodeText::none(),
                          flip);
}

// The sections' items under each section in order; false when a node could not be made.
bool sectionsWithItems(NodeTreeType* tree, int32_t parent, const std::vector<Section>& sections,
                       int16_t indent, int32_t flip, bool sectionsOnly, int16_t lastFlipType = -1) {
    int32_t last = -1;
    for (const Section& s : sections) {
        const int32_t f = s.type == lastFlipType ? 0 : flip;
        last = AllocTotalNode(tree, parent, last, indent, indent, s.type, 1, kAxisTexts,
                              NodeText::fromList(s.header), NodeText::fromList(s.total), NodeText::none(), f);
        if (last < 0)
            return false;
        int32_t out = -1;
        if (!sectionsOnly && !AddItemNodes(tree, last, int16_t(indent + 1), 0, s.type, nullptr, &out))
            return false;
    }
    return true;
}

// Answers -1 for a negative key or one beyond the index, such as an item whose number is above the
// highest one known when the index was built.
int32_t indexed(const NodeTreeType* tree, int32_t key) {
    return key >= 0 && size_t(key) < tree->index.size() ? tree->index[size_t(key)] : -1;
}

// Record numbers can have gaps, so the item count would be too small as an index size. An empty
// list gives 0, which leaves room for slot 0 alone.
int16_t highestItem() {
    int16_t highest = 0;
    for (int32_t p = 1; p <= itemCount(); ++p)
        highest = std::max(highest, SortedIndexEntry(kItemsListID, p));
    return highest;
}

// The items choice of the criteria for one item: the list's fixed choices come first.
int16_t singleItem(int16_t recNum) {
    // With 10 fixed choices, for example, record 1 becomes choice 10 and record 3 becomes choice
    // 12.
    return int16_t(EdListCritFixedCount(items(), 0) + recNum - 1);
}

int32_t firstChildOfType(const NodeTreeType* tree, int32_t node, int16_t type) {
    if (!tree->valid(node))
        return -1;
    for (int32_t c = tree->nodes[size_t(node)].firstChild; c != -1; c = tree->nodes[size_t(c)].next)
        if (tree->nodes[size_t(c)].type == type)
            return c;
    return -1;
}

// The node of a line's item within a vendor row: its other-node or the item's node; the row itself
// when neither.
int32_t itemInRow(const NodeTreeType* tree, int32_t row, int16_t item) {
    // The first match wins. Item nodes are inserted ahead of the row's other-node, so an item with
    // its own node finds that one, and an item that is not shown falls to the other-node.
    for (int32_t c = tree->nodes[size_t(row)].firstChild; c != -1; c = tree->nodes[size_t(c)].next) {
        const Node& n = tree->nodes[size_t(c)];
        if (n.type == kNodeNameOther || (n.type == kNodeItemEntry && n.key == item))
            return c;
    }
    return row;
}

} // namespace

// Gives -1 for nodes that do not stand for one item type, such as the root. Callers use that to
// tell sections from the rest.
int16_t ItemSectionType(int16_t sectionType) {
    switch (sectionType) {
    case kNodeItemSectionNonInv:
        return kItemNonInventoryPart;
    case kNodeItemSectionInv:
        return kItemInventoryPart;
    case kNodeItemSectionService:
        return kItemService;
    case kNodeItemSectionOtherCharge:
        return kItemOtherCharge;
    case kNodeItemSectionDiscount:
        return kItemDiscount;
    case kNodeItemSectionTaxGroup:
        return kItemSalesTaxGroup;
    case kNodeItemSectionSalesTax:
        return kItemSalesTax;
    case kNodeItemSectionPayment:
        return kItemPayment;
    default:
        return -1;
    }
}

bool ReportSkipsInactiveParts(const ReportDefType* report) {
    if (!report)
        return false;
    const int16_t id = report->reportDefType;
    // Type 91 is not included, although it lies between the others.
    return id == 89 || id == 90 || (id >= 92 && id <= 95);
}

// Walks the sorted list from the first item of the type and calls itself for sub-items, sharing
// the position through pos. It relies on items of one type standing together and on sub-items
// following their parent. For A, A1, A2, B at sub-levels 0, 1, 1, 0, the inner call starts at
// position 2, adds A1 and A2, stops at B and hands back position 4; A then gets an other-node
// behind A2 and the outer loop goes on with B.
bool AddItemNodes(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int16_t sectionType,
                  int32_t* pos, int32_t* outLast) {
    if (outLast)
        *outLast = -1;
    if (!tree)
        return false;
    // A call without pos is the outermost one and owns the progress display; nested calls open
    // theirs with nothing to count.
    const bool outer = pos == nullptr;
    const WorkingScope progress(outer, outer ? itemCount() : 0, 0,
                                outer ? GetIndNSString(kProgressTitles, kReadingItems) : QString());
    int16_t type = -1;
    // A nested call takes the type from the item it starts on, and the outermost one from the
    // section.
    if (pos && *pos) {
        const Item* at = itemAt(*pos);
        if (!at)
            return false;
        type = at->type;
    } else {
        type = ItemSectionType(sectionType);
        if (type < 0)
            return false;
    }
    int32_t position = pos && *pos ? *pos : FindFirstItem(type);
    // No item of this type is a success with no nodes, and outLast stays -1.
    if (position <= 0 || position > itemCount())
        return true;
    const Item* first = itemAt(position);
    // The starting item's sub-level is the level this call handles: a shallower item ends the loop
    // and a deeper one goes to a nested call.
    const int base = first ? first->subLevel : 0;
    const int32_t count = itemCount();
    int32_t last = -1;
    while (position <= count) {
        const Item* it = itemAt(position);
        if (!it || it->subLevel < base || it->type != type)
            break;
        Percent(1);
        // Has to come before the test for sub-items. A nested call then starts on an item that is
        // shown and makes at least one node, so out == -1 after it counts as a failure.
        if (skippedInactive(tree->report, *it)) {
            ++position;
            continue;
        }
        if (it->subLevel > base && last != -1) {
            int32_t out = -1;
            if (!AddItemNodes(tree, last, int16_t(indent + 1), int16_t(level + 1), sectionType, &position,
                              &out) ||
                out == -1)
                return false;
            // With children, the parent's own node becomes a subtotal; the other-node takes the
            // lines booked on the parent item itself.
            if (AllocListNodeOther(tree, last, out, kNodeItemOther, items()) < 0)
                return false;
            // The nested call has already moved position past the sub-items, so it must not be
            // advanced again.
            continue;
        }
        if (it->subLevel > base) { // a sub-item whose parent was left out
            ++position;
            continue;
        }
        last = AllocListNode(tree, parent, last, indent, level, items(), kNodeItemEntry, 0,
                             SortedIndexEntry(kItemsListID, position), false, false, 0);
        if (last < 0)
            return false;
        tree->nodes[size_t(last)].noHeaderAmounts = 1;
        ++position;
    }
    if (pos)
        *pos = position;
    if (outLast)
        *outLast = last;
    return true;
}

// Fills the index in two passes. Leaves come first: an item node without children or the
// other-node of a parent goes into the slot of its key, and the no-item node into slot 0. Items
// still without an entry are then searched for in the tree, which is how an axis of bare sections
// maps an item to its section.
bool AllocItemAxisIndex(NodeTreeType* tree) {
    if (!tree)
        return false;
    const int16_t highest = highestItem();
    tree->index.assign(size_t(highest) + 1, -1);
    for (const Node& node : tree->nodes) {
        if (node.leafState != 1)
            continue;
        if (node.type == kNodeNoItem)
            tree->index[0] = node.index;
        else if ((node.type == kNodeItemEntry || node.type == kNodeItemOther) && node.key > 0 &&
                 node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
    }
    // Record numbers without an item keep -1, and so do items that no node of the tree covers.
    for (int16_t r = 1; r <= highest; ++r)
        if (tree->index[size_t(r)] == -1 && ListItem(r))
            tree->index[size_t(r)] = FindTxInItemNode(tree, 0, r);
    return true;
}

// The root accepts any item, a section accepts items of its type and an item node accepts its own
// key. Item 0 is refused everywhere, because lines without an item are served by slot 0 of the
// index.
bool TargInItemNode(const NodeTreeType* tree, int32_t node, int16_t item) {
    if (!tree || !tree->valid(node) || item == 0)
        return false;
    const Node& n = tree->nodes[size_t(node)];
    if (n.type == kNodeItemRoot)
        return true;
    const int16_t sectionItemType = ItemSectionType(n.type);
    if (sectionItemType >= 0) {
        const Item* it = ListItem(item);
        return it && it->type == sectionItemType;
    }
    return n.type == kNodeItemEntry && n.key == item;
}

// Goes down through matching nodes and returns a match without children. For a service item in an
// axis of bare sections it enters the root, passes the sections of other types and returns the
// service section. Running out of siblings after a descent gives -1; it does not climb back.
int32_t FindTxInItemNode(const NodeTreeType* tree, int32_t start, int16_t item) {
    if (!tree)
        return -1;
    for (int32_t at = start; tree->valid(at);) {
        const Node& n = tree->nodes[size_t(at)];
        if (TargInItemNode(tree, at, item)) {
            if (n.firstChild == -1)
                return at;
            at = n.firstChild;
            continue;
        }
        // A parent item does not match the key of its sub-items, so its children are searched
        // separately before moving on to the next sibling.
        if (n.type == kNodeItemEntry && n.firstChild != -1) {
            const int32_t hit = FindTxInItemNode(tree, n.firstChild, item);
            if (hit != -1)
                return hit;
        }
        at = n.next;
    }
    return -1;
}

namespace {

bool buildItemAxis(NodeTreeType* tree, AxisDef* def, bool sectionsOnly) {
    const int16_t id = def->report ? def->report->reportDefType : 0;
    // Report types 65, 85 and 86 keep flip 0 and others use 1. The payment section gets 0 in
    // either case through lastFlipType.
    const int32_t flip = (id == 65 || id == 85 || id == 86) ? 0 : 1;
    itemTree(tree);
    const int32_t top = itemRoot(tree, 0, true, flip);
    if (top < 0)
        return false;
    static const std::vector<Section> kSections = {
        {kNodeItemSectionInv, 133, 134},    {kNodeItemSectionNonInv, 60, 61},
        {kNodeItemSectionService, 62, 63},  {kNodeItemSectionOtherCharge, 64, 65},
        {kNodeItemSectionDiscount, 66, 67}, {kNodeItemSectionSalesTax, 68, 69},
        {kNodeItemSectionPayment, 70, 71},
    };
    if (!sectionsWithItems(tree, top, kSections, 1, flip, sectionsOnly, kNodeItemSectionPayment))
        return false;
    if (!def->omitUnassigned) {
        // Finds the last section, so that the row for lines without an item ends up at the bottom.
        int32_t last = tree->nodes[size_t(top)].firstChild;
        while (last != -1 && tree->nodes[size_t(last)].next != -1)
            last = tree->nodes[size_t(last)].next;
        if (AllocTotalNode(tree, top, last, 1, 1, kNodeNoItem, 1, kAxisTexts, NodeText::fromList(72),
                           NodeText::fromList(73), NodeText::none(), 2) < 0)
            return false;
    }
    return AllocItemAxisIndex(tree);
}

// Lists inventory parts directly under the root with no section between. The form with a total
// also puts the root at level 1 instead of 0.
bool buildInvItemAxis(NodeTreeType* tree, bool withTotal) {
    itemTree(tree);
    const int32_t top = itemRoot(tree, withTotal ? 1 : 0, withTotal, 0);
    if (top < 0)
        return false;
    int32_t out = -1;
    return AddItemNodes(tree, top, 1, 0, kNodeItemSectionInv, nullptr, &out) && AllocItemAxisIndex(tree);
}

// Entry n of the axis texts, a blank and the date.
QString textAndDate(int32_t entry, DateType date) {
    char buffer[32];
    return GetIndNSString(kAxisTexts, uint16_t(entry)) + QLatin1Char(' ') +
           QString::fromLatin1(DateToString(buffer, date));
}

} // namespace

// Makes the sections without their items; the index then leads each item to its section, so the
// lines are still summed by type.
bool CreateItemTypeAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && buildItemAxis(tree, def, true);
}

bool CreateItemAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && buildItemAxis(tree, def, false);
}

// Puts the items of five types directly under one root, so the graph compares single items across
// types. Sales tax and payment items are not added and keep -1 in the index.
bool CreateItemGraphAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    itemTree(tree);
    const int32_t top = itemRoot(tree, 0, true, 1);
    if (top < 0)
        return false;
    int32_t last = -1;
    for (int16_t section : {kNodeItemSectionInv, kNodeItemSectionNonInv, kNodeItemSectionService,
                            kNodeItemSectionOtherCharge, kNodeItemSectionDiscount}) {
        int32_t out = -1;
        if (!AddItemNodes(tree, top, 1, 0, section, nullptr, &out))
            return false;
        last = out == -1 ? last : out;
    }
    return AllocItemAxisIndex(tree);
}

bool CreateInvItemAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && buildInvItemAxis(tree, false);
}

bool CreateInvValSmryAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && buildInvItemAxis(tree, true);
}

bool CreateInvValDetailAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && buildInvItemAxis(tree, true);
}

// Four sections at indent 0 under a root without a total. Items of other types, such as discounts,
// have no node here, so their lines are not placed.
bool CreateInvSalesItemsAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    itemTree(tree);
    const int32_t top = itemRoot(tree, 0, false, 0);
    if (top < 0)
        return false;
    static const std::vector<Section> kSections = {
        {kNodeItemSectionInv, 133, 170},
        {kNodeItemSectionNonInv, 60, 171},
        {kNodeItemSectionService, 62, 172},
        {kNodeItemSectionOtherCharge, 64, 173},
    };
    return sectionsWithItems(tree, top, kSections, 0, 0, false) && AllocItemAxisIndex(tree);
}

bool CreateInvItemGRAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    itemTree(tree);
    const ReportDefType* report = def->report;
    // A date code other than 0 means the report is limited to a period. Without one it runs from
    // the lowest date to the latest transaction, or to the system date when there is no
    // transaction.
    const bool macro = report && report->dateCrit.code != 0;
    DateType from, to;
    if (macro) {
        // The header figure is an opening one, so it is dated the day before the period: a report
        // from 1 July shows 30 June.
        from = DateAdd(report->dateCrit.from, -1);
        to = report->dateCrit.to;
    } else {
        from = LowDate();
        if (!GetLatestTransDate(to))
            to = GetSystemDate();
    }
    const int32_t top = AllocTotalNode(tree, -1, -1, 0, 0, kNodeItemRoot, 1, kAxisTexts, NodeText::none(),
                                       NodeText::fromText(textAndDate(168, to)), NodeText::none(), 0);
    if (top < 0)
        return false;
    int32_t out = -1;
    if (!AddItemNodes(tree, top, 0, 0, kNodeItemSectionInv, nullptr, &out) || !AllocItemAxisIndex(tree))
        return false;
    // The two rows go under every item leaf after the index names the item node.
    std::vector<int32_t> leaves;
    for (const Node& n : tree->nodes)
        if (n.firstChild == -1 && (n.type == kNodeItemEntry || n.type == kNodeItemOther))
            leaves.push_back(n.index);
    // Without a period there is no opening date to name, so the header stays empty.
    const auto header = [&](int32_t entry) {
        return macro ? NodeText::fromText(textAndDate(entry, from)) : NodeText::none();
    };
    for (int32_t leaf : leaves) {
        const int32_t posted =
            AllocTotalNode(tree, leaf, -1, 2, 2, kNodeItemPosted, 1, kAxisTexts, header(163),
                           NodeText::fromText(textAndDate(164, to)), NodeText::none(), 0);
        if (posted < 0 ||
            AllocTotalNode(tree, leaf, posted, 2, 2, kNodeItemOnOrder, 1, kAxisTexts, header(161),
                           NodeText::fromText(textAndDate(162, to)), NodeText::none(), 0) < 0)
            return false;
    }
    return true;
}

// Finds the row of the item's preferred vendor and hands over to AddItemUnderVendorRow. The scan
// starts behind the root at node 0 and ends at the first node that is not a name row, so the
// vendor rows must all be made before the first item. Other-nodes are passed over and never chosen
// as a row.
bool AddInvItemToVendorTree(NodeTreeType* tree, int16_t itemRecNum, const Item& item) {
    if (!tree)
        return false;
    int32_t row = -1;
    for (int32_t i = 1; tree->valid(i); ++i) {
        const int16_t t = tree->nodes[size_t(i)].type;
        if (t != kNodeNameEntry && t != kNodeNameOther && t != kNodeNoName)
            break;
        if (t != kNodeNameOther && tree->nodes[size_t(i)].key == item.prefVendor) {
            row = i;
            break;
        }
    }
    if (row == -1)
        return true; // no row of its vendor: the item is not shown
    // After the last child whose name sorts before the item's, never past the row's other-node.
    return AddItemUnderVendorRow(tree, row, itemRecNum, item.name);
}

// Keeps the row's items sorted by name. With Bolt and Nut present, Clip stops at Nut and goes
// behind Bolt. An equal name does not stop the walk, so a duplicate goes behind the existing one.
bool AddItemUnderVendorRow(NodeTreeType* tree, int32_t row, int16_t itemRecNum, const QString& name) {
    if (!tree || !tree->valid(row))
        return false;
    const QByteArray key = name.toUtf8();
    int32_t after = -1;
    for (int32_t c = tree->nodes[size_t(row)].firstChild; c != -1; c = tree->nodes[size_t(c)].next) {
        const Node& n = tree->nodes[size_t(c)];
        if (n.type == kNodeNameOther)
            break;
        if (n.type == kNodeItemEntry &&
            GlueCompare(NodeLabelText(tree, n.headerLabel).toUtf8().constData(), key.constData()) > 0)
            break;
        after = c;
    }
    // A copy and not a reference, because the allocation that follows may move the nodes.
    const Node up = tree->nodes[size_t(row)];
    const int32_t made =
        AllocTotalNode(tree, row, after, int16_t(up.indent + 1), int16_t(up.level + 1), kNodeItemEntry, 0,
                       kAxisTexts, NodeText::fromText(name), NodeText::none(), NodeText::none(), 0);
    if (made < 0)
        return false;
    Node& n = tree->nodes[size_t(made)];
    n.key = itemRecNum;
    n.flip = up.flip;
    // With after at -1 the new node can land behind existing children, so it is unhooked and put
    // in front. For Bolt, Nut and a new Axle, the chain Bolt, Nut, Axle becomes Axle, Bolt, Nut.
    if (after == -1 && tree->nodes[size_t(row)].firstChild != made) {
        // A first child goes in front of the row's other children.
        int32_t prev = tree->nodes[size_t(row)].firstChild;
        while (tree->nodes[size_t(prev)].next != made)
            prev = tree->nodes[size_t(prev)].next;
        tree->nodes[size_t(prev)].next = n.next;
        n.next = tree->nodes[size_t(row)].firstChild;
        tree->nodes[size_t(row)].firstChild = made;
    }
    // The row's other-node belongs at the end, so the last child is looked up again after the
    // insertion.
    int32_t last = tree->nodes[size_t(row)].firstChild;
    while (tree->nodes[size_t(last)].next != -1)
        last = tree->nodes[size_t(last)].next;
    return AllocListNodeOther(tree, row, last, kNodeNameOther, EdListTypeToList(kNamesListID)) >= 0;
}

// Works in a fixed order: vendor rows, the row without a vendor, inventory parts under their rows,
// and the index last. Item nodes added earlier would cut short the row scan in
// AddInvItemToVendorTree.
bool CreateInvVendAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def)
        return false;
    tree->cumulative = 1;
    tree->makesOtherCumulative = 1;
    tree->needsPriorBalances = 0;
    tree->budgetKey = 0;
    tree->listId = kNamesListID;
    const int32_t top = AllocTotalNode(tree, -1, -1, 0, 0, kNodeInvVendorRoot, 1, kAxisTexts,
                                       NodeText::none(), NodeText::none(), NodeText::none(), 0);
    if (top < 0)
        return false;
    int32_t last = -1;
    if (!AddNameNodes(tree, top, 0, 0, kNodeVendorsRoot, def->extraRows, nullptr, &last))
        return false;
    if (!def->omitUnassigned &&
        AllocTotalNode(tree, top, last, 0, 0, kNodeNoName, 0, kAxisTexts, NodeText::fromList(165),
                       NodeText::none(), NodeText::none(), 2) < 0)
        return false;
    // Runs while the root has just its rows as children, so the item nodes added below do not get
    // these settings.
    for (int32_t c = tree->nodes[size_t(top)].firstChild; c != -1; c = tree->nodes[size_t(c)].next) {
        tree->nodes[size_t(c)].noZoom = 1;
        tree->nodes[size_t(c)].keyLong2 = 2;
    }
    const WorkingScope progress(true, itemCount(), 0, GetIndNSString(kProgressTitles, kReadingItems));
    for (int32_t p = 1; p <= itemCount(); ++p) {
        Percent(1);
        const int16_t rec = SortedIndexEntry(kItemsListID, p);
        const Item* it = ListItem(rec);
        if (!it || skippedInactive(def->report, *it))
            continue;
        if (it->type == kItemInventoryPart && !AddInvItemToVendorTree(tree, rec, *it))
            return false;
    }
    // One look-up per line: the item's node, or none when its vendor is filtered out.
    std::optional<TFBitMap> vendors;
    // The bitmap exists only when the report filters by name. Without it no item is dropped on
    // account of its vendor.
    if (def->report && def->report->critEdit && CritTypeUsed(def->report->critEdit->nameCrit)) {
        EdListType* names = EdListTypeToList(kNamesListID);
        TFBitMap bits = EdListNewBitMap(names);
        EdListCritToBitMap(names, 0, bits, def->report->critEdit->nameCrit);
        vendors = std::move(bits);
    }
    const int16_t highest = highestItem();
    tree->index.assign(size_t(highest) + 1, -1);
    // Covers items of all types and not just the parts shown: a service item with a preferred
    // vendor is led to that vendor's row or its other-node. Items whose vendor is filtered out
    // keep -1.
    for (int16_t r = 1; r <= highest; ++r) {
        const Item* it = ListItem(r);
        if (!it || (vendors && !vendors->GetBit(it->prefVendor)))
            continue;
        // FindSalesTaxVendorNode refuses name 0, so items without a vendor look for the no-name
        // row directly. If omitUnassigned left that row out, they stay at -1.
        const int32_t row = it->prefVendor ? FindSalesTaxVendorNode(tree, it->prefVendor)
                                           : firstChildOfType(tree, top, kNodeNoName);
        if (row >= 0)
            tree->index[size_t(r)] = itemInRow(tree, row, r);
    }
    return true;
}

// Returns the first match in node order. A no-name node with key 0 also matches, so it serves as
// the fallback for a vendor without a row when it stands behind the vendor entries.
int32_t FindSalesTaxVendorNode(const NodeTreeType* tree, int16_t name) {
    if (!tree || name == 0)
        return -1;
    for (const Node& n : tree->nodes)
        if ((n.type == kNodeNameEntry && n.key == name) || (n.type == kNodeNoName && n.key == 0))
            return n.index;
    return -1;
}

// Item 0 leads to the no-item node through slot 0 of the index, or to -1 when the axis was built
// without one.
int32_t FindTxInItemAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                         bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || line->item == kNoItemKey)
        return -1;
    return indexed(tree, line->item);
}

// Works in two steps: the index gives the item's node, and the line's kind then picks the on-order
// or the posted row below it. A node without that row takes the line itself.
int32_t FindTxInInvItemGRAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                              bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || line->item == kNoItemKey)
        return -1;
    const int32_t node = indexed(tree, line->item);
    if (node < 0)
        return -1;
    const int32_t row = firstChildOfType(tree, node, line->isPurchOrd ? kNodeItemOnOrder : kNodeItemPosted);
    return row >= 0 ? row : node;
}

int32_t FindTxInInvVendAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || line->item == 0 || line->item == kNoItemKey)
        return -1;
    return indexed(tree, line->item);
}

// Narrows the item criteria to what the node covers. The root and unknown node types change
// nothing, and missing arguments also return true.
bool SetZTItemAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return true;
    const Node& node = tree->nodes[size_t(index)];
    EdListCritType& c = crit->itemCrit;
    switch (node.type) {
    case kNodeItemSectionNonInv:
        c.crit = 6;
        break;
    case kNodeItemSectionInv:
        c.crit = 4;
        break;
    case kNodeItemSectionService:
        c.crit = 3;
        break;
    case kNodeItemSectionOtherCharge:
        c.crit = 8;
        break;
    case kNodeItemSectionDiscount:
        c.crit = 7;
        break;
    case kNodeItemSectionTaxGroup:
        c.crit = 14;
        break;
    case kNodeItemSectionSalesTax:
        c.crit = 13;
        break;
    case kNodeItemSectionPayment:
        c.crit = 12;
        break;
    case kNodeItemEntry:
        c.crit = singleItem(node.key);
        // An item node and an other-node can carry the same key; exclusive is what tells the two
        // choices apart, 0 for the item node and 1 for its other-node.
        c.exclusive = 0;
        break;
    case kNodeItemOther:
        c.crit = singleItem(node.key);
        c.exclusive = 1;
        break;
    case kNodeNoItem:
        // Lines without an item are selected by taking all items and asking for blank ones.
        c.crit = kEdListCritAll;
        c.blankOnly = 1;
        break;
    default:
        break;
    }
    return true;
}

// The restriction to plain lines is applied whatever the node, even when the index is not valid.
bool SetZTInvValSmryAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    SetZTItemAxis(crit, tree, index);
    if (crit)
        crit->plainLinesOnly = true;
    return true;
}

bool SetZTInvItemAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (crit)
        crit->postingFilter = 0;
    return SetZTItemAxis(crit, tree, index);
}

bool SetZTInvItemGRAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (crit && tree && tree->valid(int32_t(index))) {
        const int16_t type = tree->nodes[size_t(index)].type;
        // On-order rows ask for filter 1 and posted rows for 2; an item or root covers both kinds
        // and uses 0.
        crit->postingFilter = type == kNodeItemOnOrder ? 1 : type == kNodeItemPosted ? 2 : 0;
        // The row itself selects nothing: its item does.
        if (type == kNodeItemOnOrder || type == kNodeItemPosted)
            index = tree->nodes[size_t(index)].parent;
    }
    return SetZTItemAxis(crit, tree, index);
}

// An item node narrows the items and a vendor row the names. The no-name row and other-nodes leave
// the criteria as they were.
bool SetZTInvVendAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return true;
    const Node& node = tree->nodes[size_t(index)];
    switch (node.type) {
    case kNodeItemEntry:
        crit->itemCrit.crit = singleItem(node.key);
        crit->itemCrit.exclusive = 1;
        break;
    case kNodeNameEntry:
        // Same rule as in singleItem, applied to the names list: the fixed choices come first,
        // then record 1.
        crit->nameCrit.crit = int16_t(EdListCritFixedCount(EdListTypeToList(kNamesListID), 0) + node.key - 1);
        break;
    default:
        break;
    }
    return true;
}

// Applies to the whole report and not to one node, so the flag is set without looking at the tree.
void SetTCritInvVendAxis(NodeTreeType*, TCritType* crit) {
    if (crit)
        crit->dupSourceName = true;
}
