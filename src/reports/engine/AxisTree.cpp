/*
 * Builds and changes the node tree of a report axis. AxisBuild looks up the functions of the axis
 * kind and runs its create function; AllocNode appends to a flat array and LinkNode ties the entry
 * in by index, so indexes stay good while the array grows and references do not. Texts go to the
 * string store of the report's tree under the axis's own bucket, which DestroyAxis frees. A
 * file-wide switch, set before create runs, decides whether list nodes get a total label at once;
 * AddListNodeFooter can add one later. Hiding and collapsing only set flags and leave the links
 * alone.
 */
#include "reports/engine/AxisTree.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListMerge.h"

namespace {

// The next four numbers are entries of this string list; kHidingRows belongs to kProgressTitles
// and kNothingToCollapse to kReportWarnings.
constexpr int16_t kAxisTexts = 7400;
constexpr int16_t kOtherWithName = 2;
constexpr int16_t kOtherNoName = 3;
constexpr int16_t kTotalOf = 4;
constexpr int16_t kTotalOfFamily7 = 167;
constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kHidingRows = 2;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNothingToCollapse = 2;
// Both limits count UTF-8 bytes, not characters. This one applies before the text goes into a
// header or total wording, so the finished label can be longer; kQualifierBytes includes the
// parentheses.
constexpr int kEntryTextBytes = 209;
constexpr int kQualifierBytes = 259;

// On while an axis is built: list nodes then get a total label.
bool gLeavesHaveTotals = false;

// Null when any link on the way to the store is missing; callers then do without text.
StringBucket* strings(NodeTreeType* tree) {
    ReportDefType* report = tree ? tree->report : nullptr;
    return report && report->tree ? report->tree->strings.get() : nullptr;
}

// Without a store the label keeps kind none, so a node can end up unlabelled although text was
// asked for.
RepLabel textLabel(NodeTreeType* tree, const QString& text) {
    RepLabel label;
    if (StringBucket* store = strings(tree)) {
        label.kind = kLabelText;
        label.strID = store->AddString(&tree->stringBucket, text);
    }
    return label;
}

bool noTotalLabels(const NodeTreeType* tree) {
    return tree->report && tree->report->noTotalLabels;
}

QString totalTextOf(const NodeTreeType* tree, const QString& header) {
    const int16_t entry = tree->reportFamily == 7 ? kTotalOfFamily7 : kTotalOf;
    return GetIndNSString(kAxisTexts, uint16_t(entry)).arg(header);
}

QString cutUtf8(const QString& text, int bytes) {
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    utf8.truncate(bytes);
    // Never end inside a character.
    while (!utf8.isEmpty() && (uint8_t(utf8.back()) & 0xC0) == 0x80)
        utf8.chop(1);
    // The lead byte has to go too: "aéb" cut to 2 bytes is 61 C3, and dropping C3 leaves "a".
    if (!utf8.isEmpty() && (uint8_t(utf8.back()) & 0x80))
        utf8.chop(1);
    return QString::fromUtf8(utf8);
}

// Any mode other than 0 and 1, a negative one included, is stored as 2.
uint32_t flipOf(int32_t flipMode) {
    return flipMode == 0 ? 0u : flipMode == 1 ? 1u : 2u;
}

// Shared body of the list node calls. It looks nodes up by index at each stage and fills in the
// new one only after LinkNode has placed it. A parent other than -1 must be a valid index, since
// it is used here unchecked.
int32_t allocListNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                      EdListType* list, int16_t type, int16_t lineClass, int16_t key, bool isOther,
                      bool useFullName, int32_t flipMode, bool atBeginning, int16_t descStyle) {
    const int32_t at = AllocNode(tree);
    if (at < 0)
        return -1;
    // A null list gives an empty text, which an "other" node replaces with its nameless wording
    // below.
    const QString entry =
        cutUtf8(list ? EdListGetNSDescription(list, key, useFullName ? int16_t(0) : descStyle) : QString(),
                kEntryTextBytes);
    QString header = entry;
    if (isOther)
        header = entry.isEmpty() ? GetIndNSString(kAxisTexts, kOtherNoName)
                                 : GetIndNSString(kAxisTexts, kOtherWithName).arg(entry);
    const QString total = noTotalLabels(tree) ? QString() : totalTextOf(tree, header);
    LinkNode(tree, at, parent, after, atBeginning);
    Node& node = tree->nodes[size_t(at)];
    node.index = at;
    node.type = type;
    node.lineClass = lineClass;
    // On column and sub-column axes a child that is an "other" node, or of its parent's type,
    // carries the parent's name in parentheses: a child of "Office" with the same type gets
    // "(Office)". Row axes get no such label.
    if ((tree->axisRole == 1 || tree->axisRole == 2) && parent != -1 &&
        (isOther || tree->nodes[size_t(parent)].type == type)) {
        const Node& up = tree->nodes[size_t(parent)];
        QString name = NodeLabelText(tree, up.headerLabel);
        // A parent without a header label lends the text of its total label instead.
        if (up.headerLabel.kind == kLabelNone)
            name = NodeLabelText(tree, up.totalLabel);
        tree->nodes[size_t(at)].extraLabels[0] =
            textLabel(tree, cutUtf8(QStringLiteral("(%1)").arg(name), kQualifierBytes));
    }
    tree->nodes[size_t(at)].headerLabel = textLabel(tree, header);
    Node& made = tree->nodes[size_t(at)];
    // The mark follows the text alone, not gLeavesHaveTotals: a node left without a total label
    // only because the switch is off stays unmarked and can get the label from AddListNodeFooter.
    if (total.isEmpty())
        made.noTotalText = 1;
    if (gLeavesHaveTotals && !total.isEmpty())
        made.totalLabel = textLabel(tree, total);
    Node& done = tree->nodes[size_t(at)];
    done.indent = indent;
    done.level = level;
    done.key = key;
    // Mode 0 on a child means "as the parent": under a parent with flip 2 it stores 2. At the top
    // level 0 is stored as 0.
    if (parent == -1 || flipMode != 0)
        done.flip = flipOf(flipMode);
    else
        done.flip = tree->nodes[size_t(parent)].flip;
    return at;
}

QString resolve(const NodeText& text, int16_t stringList) {
    switch (text.kind) {
    case NodeText::ListEntry:
        return GetIndNSString(stringList, uint16_t(text.entry));
    case NodeText::Text:
        return text.text;
    case NodeText::None:
        break;
    }
    return {};
}

} // namespace

// The switch keeps its value when a build ends, until the next AxisBuild sets it.
bool AxisLeavesHaveTotals() {
    return gLeavesHaveTotals;
}

QString NodeLabelText(const NodeTreeType* tree, const RepLabel& label) {
    if (label.kind != kLabelText || !tree || !tree->report || !tree->report->tree ||
        !tree->report->tree->strings)
        return {};
    return tree->report->tree->strings->GetNSString(label.strID);
}

// The push may move the whole array, so a Node reference taken before this call must not be used
// after it; keep the index and look the node up again.
int32_t AllocNode(NodeTreeType* tree) {
    if (!tree)
        return -1;
    const int32_t at = tree->count();
    Node node;
    node.index = at;
    node.rowPosition = at;
    node.cellIndex = int16_t(at);
    tree->nodes.push_back(node);
    return at;
}

// Tries three places in order: behind a valid after, at the end of the top-level chain when parent
// is -1, then among the parent's children. The node must not be linked yet: one that already ends
// its chain would be found as the last and made to follow itself.
void LinkNode(NodeTreeType* tree, int32_t index, int32_t parent, int32_t after, bool atBeginning) {
    if (!tree || !tree->valid(index))
        return;
    std::vector<Node>& nodes = tree->nodes;
    nodes[size_t(index)].parent = parent;
    if (after != -1 && tree->valid(after)) {
        // The follower is taken over first; the other way round the node would point to itself.
        // The parent's firstChild is not touched, so after has to be in that parent's chain
        // already.
        nodes[size_t(index)].next = nodes[size_t(after)].next;
        nodes[size_t(after)].next = index;
        return;
    }
    if (parent == -1) {
        if (index <= 0)
            return; // the root
        // Top-level nodes are chained through next from node 0, which is why node 0 itself needs
        // no link.
        int32_t last = 0;
        while (nodes[size_t(last)].next != -1)
            last = nodes[size_t(last)].next;
        nodes[size_t(last)].next = index;
        return;
    }
    if (!tree->valid(parent))
        return;
    Node& up = nodes[size_t(parent)];
    // The first child turns a leaf (1) into a node with children (0); later children find that
    // done.
    if (up.firstChild == -1) {
        up.firstChild = index;
        up.leafState = 0;
    } else if (atBeginning) {
        nodes[size_t(index)].next = up.firstChild;
        up.firstChild = index;
    } else {
        int32_t last = up.firstChild;
        while (nodes[size_t(last)].next != -1)
            last = nodes[size_t(last)].next;
        nodes[size_t(last)].next = index;
    }
}

int32_t AllocListNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                      EdListType* list, int16_t type, int16_t lineClass, int16_t key, bool isOther,
                      bool useFullName, int32_t flipMode) {
    return allocListNode(tree, parent, after, indent, level, list, type, lineClass, key, isOther, useFullName,
                         flipMode, false, 0);
}

// A valid after still wins over the first place, because LinkNode tests it first.
int32_t AllocListNodeAtBeginning(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent,
                                 int16_t level, EdListType* list, int16_t type, int16_t lineClass,
                                 int16_t key, bool isOther, bool useFullName, int32_t flipMode) {
    return allocListNode(tree, parent, after, indent, level, list, type, lineClass, key, isOther, useFullName,
                         flipMode, true, 0);
}

int32_t AllocListNodeOther(NodeTreeType* tree, int32_t parent, int32_t after, int16_t type,
                           EdListType* list) {
    if (!tree || !tree->valid(parent))
        return -1;
    // An existing child of this type is reused, so repeated calls do not give the parent a second
    // one.
    for (int32_t c = tree->nodes[size_t(parent)].firstChild; c != -1; c = tree->nodes[size_t(c)].next) {
        if (tree->nodes[size_t(c)].type == type)
            return c;
    }
    // up is read only while the arguments are formed; the call can move the array, so up must not
    // be used below it.
    const Node& up = tree->nodes[size_t(parent)];
    const int32_t made = allocListNode(tree, parent, after, int16_t(up.indent + 1), int16_t(up.level + 1),
                                       list, type, 0, up.key, true, false, 0, false, 0);
    if (made >= 0) {
        // The parent now heads a group, so it gets a total label even when gLeavesHaveTotals is
        // off, and its extra text rows move down to the new node.
        AddListNodeFooter(tree, parent);
        ParentBudToOther(tree, parent, made);
    }
    return made;
}

int32_t AllocTotalNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                       int16_t type, int16_t lineClass, int16_t stringList, const NodeText& headerText,
                       const NodeText& totalText, const NodeText& thirdText, int32_t flipMode) {
    if (!tree)
        return -1;
    const QString header = resolve(headerText, stringList);
    // A report without total labels drops only the total text; header and third text stay.
    const bool hasTotal = totalText.kind != NodeText::None && !noTotalLabels(tree);
    const QString total = hasTotal ? resolve(totalText, stringList) : QString();
    const QString third = resolve(thirdText, stringList);
    const int32_t at = AllocNode(tree);
    if (at < 0)
        return -1;
    LinkNode(tree, at, parent, after, false);
    tree->nodes[size_t(at)].type = type;
    tree->nodes[size_t(at)].lineClass = lineClass;
    if (headerText.kind != NodeText::None)
        tree->nodes[size_t(at)].headerLabel = textLabel(tree, header);
    if (hasTotal)
        tree->nodes[size_t(at)].totalLabel = textLabel(tree, total);
    if (thirdText.kind != NodeText::None)
        tree->nodes[size_t(at)].extraLabels[0] = textLabel(tree, third);
    Node& node = tree->nodes[size_t(at)];
    node.key = 0;
    node.indent = indent;
    node.level = level;
    // Unlike in a list node, mode 0 is stored as it is and not taken from the parent.
    node.flip = flipOf(flipMode);
    return at;
}

int32_t AllocDateRangeNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                           int16_t lineClass, DateType from, DateType to, int16_t dateKind) {
    const int32_t at = AllocNode(tree);
    if (at < 0)
        return -1;
    LinkNode(tree, at, parent, after, false);
    Node& node = tree->nodes[size_t(at)];
    // A date kind of -1 stands for a custom range.
    const int16_t kind = dateKind == -1 ? int16_t(kDTCritCustom) : dateKind;
    node.type = kNodePeriod;
    node.lineClass = lineClass;
    RepLabel label;
    label.kind = kLabelDateRange;
    label.dateFormat = kind;
    label.from = from;
    label.to = to;
    // Header and total share one label that holds the dates themselves, so nothing goes into the
    // string store here.
    node.headerLabel = label;
    node.totalLabel = label;
    node.dateKind = kind;
    node.fromDate = from;
    node.toDate = to;
    node.indent = indent;
    node.level = level;
    node.flip = 2;
    return at;
}

// Adds an extra text row. Rows hang on the parent's firstTextRow chain, not among its children, so
// the parent can stay a leaf and a walk over firstChild does not meet them.
int32_t AllocBudNode(NodeTreeType* tree, int32_t parent, const QString& text) {
    if (!tree || !tree->valid(parent))
        return -1;
    const int32_t at = AllocNode(tree);
    RepLabel label;
    if (!text.isEmpty())
        label = textLabel(tree, text);
    // Taken only after AllocNode, which can move the array.
    const Node& up = tree->nodes[size_t(parent)];
    Node& node = tree->nodes[size_t(at)];
    node.parent = parent;
    node.leafState = 2;
    node.indent = int16_t(up.indent + 1);
    node.level = int16_t(up.level + 1);
    node.headerLabel = label;
    if (up.firstTextRow == -1) {
        tree->nodes[size_t(parent)].firstTextRow = at;
    } else {
        int32_t last = up.firstTextRow;
        while (tree->nodes[size_t(last)].next != -1)
            last = tree->nodes[size_t(last)].next;
        tree->nodes[size_t(last)].next = at;
    }
    return at;
}

// Hands the whole row chain over, but only to a node that has no rows yet; otherwise the chain
// already there would be lost.
void ParentBudToOther(NodeTreeType* tree, int32_t parent, int32_t other) {
    if (!tree || !tree->valid(parent) || !tree->valid(other) || tree->nodes[size_t(other)].firstTextRow != -1)
        return;
    const int32_t chain = tree->nodes[size_t(parent)].firstTextRow;
    tree->nodes[size_t(other)].firstTextRow = chain;
    tree->nodes[size_t(parent)].firstTextRow = -1;
    // The rows go one step deeper: under a parent at indent 1 they stood at 2, and below the other
    // node at 2 they stand at 3.
    for (int32_t r = chain; r != -1; r = tree->nodes[size_t(r)].next) {
        ++tree->nodes[size_t(r)].indent;
        ++tree->nodes[size_t(r)].level;
    }
}

// Does nothing when a total label exists, so repeated calls are harmless; a date range header is
// passed over because it has no stored text to build from.
void AddListNodeFooter(NodeTreeType* tree, int32_t index) {
    if (!tree || !tree->valid(index))
        return;
    const Node& node = tree->nodes[size_t(index)];
    if (node.totalLabel.kind != kLabelNone || node.headerLabel.kind != kLabelText || noTotalLabels(tree))
        return;
    const QString total = totalTextOf(tree, NodeLabelText(tree, node.headerLabel));
    tree->nodes[size_t(index)].totalLabel = textLabel(tree, total);
}

int32_t FindNodeInAxis(const NodeTreeType* tree, int16_t type) {
    if (!tree)
        return -1;
    for (const Node& node : tree->nodes) {
        if (node.type == type)
            return node.index;
    }
    return -1;
}

int32_t FindRetEarnNode(const NodeTreeType* tree, int16_t accountRecNum) {
    if (!tree)
        return -1;
    for (const Node& node : tree->nodes) {
        // The key alone is not enough, since nodes of other types carry keys as well.
        if (node.type == kNodeAccntEntry && node.key == accountRecNum)
            return node.index;
    }
    return -1;
}

bool HideInactiveNodes(NodeTreeType* tree) {
    if (!tree)
        return false;
    DoWorking(2 * qint64(tree->count()), 0, GetIndNSString(kProgressTitles, kHidingRows));
    bool changed = false;
    for (Node& node : tree->nodes) {
        // Counted before the skips below, so the steps add up to the announced two per node.
        Percent(2);
        if (node.leafState == 2)
            continue;
        // Entry lines can be hidden at any indent, class 1 lines only when indented: at indent 0
        // they stay, at 1 they can go. Class 2 is left alone.
        if (!(node.lineClass == 0 || (node.lineClass == 1 && node.indent > 0)))
            continue;
        // Worked out afresh in both directions, so a node that has gained a line since the last
        // call is shown again.
        const uint8_t hide = node.txCount == 0 && node.begBalCount == 0 ? 1 : 0;
        changed = changed || node.hidden != hide;
        node.hidden = hide;
    }
    EndWorking();
    return changed;
}

void AxisExpandCollapse(NodeTreeType* tree, bool collapse, bool warnIfNothing) {
    if (!tree)
        return;
    bool anySubLevel = false;
    for (Node& node : tree->nodes) {
        if (node.lineClass != 0)
            continue;
        node.collapsed = collapse ? 1 : 0;
        // Extra text rows count too: they keep the default line class 0 and lie one level below
        // their parent.
        anySubLevel = anySubLevel || node.level > 0;
    }
    if (warnIfNothing && collapse && !anySubLevel)
        InfoMsg(kReportWarnings, kNothingToCollapse);
}

// Takes the tree over and frees it on return. The texts live in the report's store, not in the
// nodes, so the report must still exist here; merely dropping the pointer would leave them in the
// store.
void DestroyAxis(std::unique_ptr<NodeTreeType> tree) {
    if (!tree)
        return;
    tree->index.clear();
    if (tree->stringBucket != 0) {
        if (StringBucket* store = strings(tree.get()))
            store->FreeBucket(tree->stringBucket);
    }
}

std::unique_ptr<NodeTreeType> AxisBuild(ReportDefType* report, AxisDef* def) {
    if (!report || !def)
        return nullptr;
    const int16_t family = def->reportFamily;
    // Set before create runs, because allocListNode reads it for each node. Family 8 turns it on
    // unless reportDefType is 97, family 13 does so in either case, and totalsForEveryEntry
    // overrides both.
    gLeavesHaveTotals = (report->reportDefType != 97 && (family == 0 || family == 8)) || family == 13 ||
                        report->totalsForEveryEntry;
    auto tree = std::make_unique<NodeTreeType>();
    tree->axisKind = def->axisKind;
    tree->reportFamily = family;
    tree->retEarnNode = -1;
    tree->report = report;
    tree->axisRole = def->axisRole;
    const AxisFuncType* kind = RptAxisListGetCopy(def->axisKind);
    if (!kind || !kind->create)
        return nullptr;
    tree->findTx = kind->findTx;
    tree->setZTCrit = kind->setZTCrit;
    tree->setTCrit = kind->setTCrit;
    if (!kind->create(tree.get(), def)) {
        // A create that fails halfway may have stored texts already, so the bucket has to be freed
        // too.
        DestroyAxis(std::move(tree));
        return nullptr;
    }
    if (family == 0 || family == 5 || family == 9 || family == 13)
        return tree;
    // Outside the four families above, a lone node with only a total label shows it as its header.
    if (tree->count() == 1 && tree->nodes[0].headerLabel.kind == kLabelNone) {
        tree->nodes[0].headerLabel = tree->nodes[0].totalLabel;
        tree->nodes[0].totalLabel = RepLabel();
    }
    return tree;
}

void NodeDecTxCount(Node& node) {
    // The count is unsigned: taking one from 0 would wrap to 4294967295 and make the node look
    // busy to HideInactiveNodes.
    if (node.txCount == 0) {
        TF_ERROR(kAxisCountBelowZero, node.index, 1);
        return;
    }
    --node.txCount;
}
