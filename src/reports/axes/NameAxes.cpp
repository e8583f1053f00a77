/*
 * Builds report axes whose rows are names or name types, finds the row a line belongs to, and
 * turns a row back into criteria. A create call lays down a root, walks the sorted list into
 * nested entries and other-nodes, adds the row for lines without a name or type, and then fills
 * tree->index from record number to row. The find calls look a key up in that index and give -1
 * where no row fits, so the create call must have run on the same tree first. The SetZT calls work
 * from a node's type and key.
 */
#include "reports/axes/NameAxes.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Progress.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/engine/ReportDef.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/TCrit.h"

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1;
constexpr int32_t kNoNameHeader = 56, kNoNameTotal = 57;
constexpr int32_t kNoTypeHeader = 131, kNoTypeTotal = 132;
constexpr int32_t kNoTaxID = 103;
constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kReadingNames = 1;
// Not a value of Name::type but a marker: with it AddNameNodes starts at position 1 and stops
// comparing name types in its outer run.
constexpr int16_t kAllNames = 255;
// Bits of AxisDef::extraRows, combined freely: 6 asks for contacts and phones, 5 for the tax ID
// and contacts.
constexpr int32_t kRowTaxID = 1, kRowContacts = 2, kRowPhones = 4;
constexpr int16_t kCustomerKind = 0, kVendorKind = 1;

EdListType* names() {
    return EdListTypeToList(kNamesListID);
}

int32_t nameCount() {
    return SortedIndexSize(kNamesListID);
}

// Positions count from 1 in sorted order, while the index entry holds a record number. Node keys
// and line fields use the record number, so the two must not be mixed.
const Name* nameAt(int32_t position) {
    return ListName(SortedIndexEntry(kNamesListID, position));
}

int32_t root(NodeTreeType* tree, int16_t type) {
    const int32_t r = AllocTotalNode(tree, -1, -1, 0, 0, type, 1, kAxisTexts, NodeText::none(),
                                     NodeText::fromList(kTotalText), NodeText::none(), 2);
    return r;
}

// Adds text rows under a name's node in a fixed order: first contact, first phone, second contact,
// second phone, tax ID. Empty contacts and phones leave no row.
void extraRows(NodeTreeType* tree, int32_t node, const Name& n, int32_t rows) {
    auto row = [&](const QString& text) {
        if (!text.isEmpty())
            AllocBudNode(tree, node, text);
    };
    if (rows & kRowContacts)
        row(n.contact1);
    if (rows & kRowPhones)
        row(n.tel1);
    if (rows & kRowContacts)
        row(n.contact2);
    if (rows & kRowPhones)
        row(n.tel2);
    // The tax ID row is made even when the ID is empty, with a stock text in its place.
    if (rows & kRowTaxID)
        AllocBudNode(tree, node, n.taxID.isEmpty() ? GetIndNSString(kAxisTexts, kNoTaxID) : n.taxID);
}

// The names choice of the criteria for a name node: the list's fixed choices come first.
int16_t singleName(int16_t recNum) {
    // Choices count from zero and records from 1, hence the -1: with 6 fixed choices (0 to 5),
    // record 1 becomes choice 6 and record 3 becomes choice 8.
    return int16_t(EdListCritFixedCount(names(), 0) + recNum - 1);
}

bool nameAxis(NodeTreeType* tree, AxisDef* def, int16_t rootType) {
    // The prior-balance and cumulative settings apply just to customer and vendor roots of a
    // balance report. Employees and the all-names root get 0 even there.
    const bool balances = (rootType == kNodeCustomersRoot || rootType == kNodeVendorsRoot) && def->report &&
                          def->report->balanceReport;
    tree->cumulative = 0;
    tree->makesOtherCumulative = tree->needsPriorBalances = balances ? 1 : 0;
    tree->budgetKey = 3;
    tree->listId = kNamesListID;
    const int32_t top = root(tree, rootType);
    if (top < 0)
        return false;
    int32_t last = -1;
    if (!AddNameNodes(tree, top, 1, 0, rootType, def->extraRows, nullptr, &last))
        return false;
    // Vendor rows of these two report types use flip 0 instead of 2. The root was allocated with
    // 2, so its value is overwritten here, and the no-name row below is given the same one.
    const bool vendorSales = rootType == kNodeVendorsRoot && def->report &&
                             (def->report->reportDefType == 87 || def->report->reportDefType == 88);
    const uint32_t flip = vendorSales ? 0 : 2;
    tree->nodes[size_t(top)].flip = flip;
    // Without this row slot 0 of the index stays -1, and FindTxInNameAxis then reports no row for
    // a line that has no name.
    if (!def->omitUnassigned) {
        const int32_t none = AllocTotalNode(
            tree, top, last, 1, 1, kNodeNoName, 0, kAxisTexts, NodeText::fromList(kNoNameHeader),
            NodeText::fromList(kNoNameTotal), NodeText::none(), int32_t(flip));
        if (none < 0)
            return false;
    }
    return AllocNameAxisIndex(tree);
}

// Type nodes of a type list under parent from position pos (the outer call passes null).
bool addTypeNodes(EdListType* list, int16_t listId, NodeTreeType* tree, int32_t parent, int16_t indent,
                  int16_t level, int32_t* pos, int32_t* outLast) {
    *outLast = -1;
    const int32_t n = SortedIndexSize(listId);
    // A null or zero position means the start of the list. The nested call passes the caller's own
    // position and moves it past the entries it used.
    int32_t position = pos && *pos ? *pos : 1;
    auto subLevelAt = [&](int32_t p) {
        const EdListItemHdrType* e = list ? list->GetElement(SortedIndexEntry(listId, p)) : nullptr;
        return e ? int(e->GetSublevel()) : -1;
    };
    if (position > n)
        return true;
    // The first entry sets the level of the run. A lower sub-level ends it and hands the position
    // back to the caller; a missing element reads as -1 and so ends a run of level 0 or more.
    const int base = subLevelAt(position);
    int32_t last = -1;
    while (position <= n) {
        const int sub = subLevelAt(position);
        if (sub < base)
            break;
        // Sub-levels 0, 1, 1, 0 show the path: the second entry starts a nested run that takes the
        // third too and stops at the fourth, which then follows the first as its sibling.
        if (sub > base && last != -1) {
            // An entry with sub-types gets no drill-down; SetZTNTypeAxis reports an error if it is
            // asked for one.
            tree->nodes[size_t(last)].noZoom = 1;
            int32_t out = -1;
            if (!addTypeNodes(list, listId, tree, last, int16_t(indent + 1), int16_t(level + 1), &position,
                              &out))
                return false;
            if (AllocListNodeOther(tree, last, out, kNodeTypeOther, list) < 0)
                return false;
            continue;
        }
        last = AllocListNode(tree, parent, last, indent, level, list, kNodeTypeEntry, 0,
                             SortedIndexEntry(listId, position), false, false, 0);
        if (last < 0)
            return false;
        ++position;
    }
    if (pos)
        *pos = position;
    *outLast = last;
    return true;
}

bool typeAxis(NodeTreeType* tree, AxisDef* def, int16_t listId) {
    EdListType* list = EdListTypeToList(listId);
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = 0;
    tree->listId = listId;
    const int32_t top = root(tree, kNodeTypeRoot);
    if (top < 0)
        return false;
    int32_t last = -1;
    if (!addTypeNodes(list, listId, tree, top, 1, 0, nullptr, &last))
        return false;
    if (!def->omitUnassigned &&
        AllocTotalNode(tree, top, last, 1, 1, kNodeNoType, 0, kAxisTexts, NodeText::fromList(kNoTypeHeader),
                       NodeText::fromList(kNoTypeTotal), NodeText::none(), 2) < 0)
        return false;
    // Sized from the element count plus slot 0, and grown below if a key lies beyond that, since
    // record numbers need not stay within the count.
    tree->index.assign(size_t(std::max<int32_t>(0, list ? list->GetElementsSize() : 0)) + 1, -1);
    for (const Node& node : tree->nodes) {
        // A type with sub-types is skipped, so the slot of its key is left to its other-node,
        // which takes the lines booked to the parent type itself.
        if (node.firstChild != -1)
            continue;
        if ((node.type == kNodeTypeEntry || node.type == kNodeTypeOther) && node.key >= 0) {
            if (size_t(node.key) >= tree->index.size())
                tree->index.resize(size_t(node.key) + 1, -1);
            tree->index[size_t(node.key)] = node.index;
        } else if (node.type == kNodeNoType) {
            tree->index[0] = node.index;
        }
    }
    return true;
}

// Gives -1 both for a key outside the index and for a slot that no row filled.
int32_t indexed(const NodeTreeType* tree, int32_t key) {
    return key >= 0 && size_t(key) < tree->index.size() ? tree->index[size_t(key)] : -1;
}

} // namespace

bool NodeTypeToName(int16_t rootType, int16_t* nameKind) {
    int16_t kind = -1;
    switch (rootType) {
    case kNodeCustomersRoot:
        kind = 0;
        break;
    case kNodeVendorsRoot:
        kind = 1;
        break;
    case kNodeEmployeesRoot:
        kind = 2;
        break;
    case kNodeAllNamesRoot:
        kind = kAllNames;
        break;
    default:
        return false;
    }
    if (nameKind)
        *nameKind = kind;
    return true;
}

// Walks the sorted names from one position at one sub-level and calls itself for deeper runs. The
// outer call passes a null pos and takes the kind from rootType. A nested call must pass the
// position of an existing name; it advances that position, and *outLast receives the last sibling
// made, or -1 if there was none.
bool AddNameNodes(NodeTreeType* tree, int32_t parent, int16_t indent, int16_t level, int16_t rootType,
                  int32_t rows, int32_t* pos, int32_t* outLast) {
    if (outLast)
        *outLast = -1;
    if (!tree)
        return false;
    const bool outer = pos == nullptr;
    // Progress is sized by the outer call for the whole name list; nested calls just add their
    // steps through Percent.
    const WorkingScope progress(outer, outer ? nameCount() : 0, 0,
                                outer ? GetIndNSString(kProgressTitles, kReadingNames) : QString());
    int16_t kind = 0;
    // A nested run takes its kind from the name it starts on. Under the all-names root, a run of
    // jobs therefore ends at the next name of another type, although the outer run accepts mixed
    // types.
    if (!outer) {
        const Name* n = nameAt(*pos);
        if (!n)
            return false;
        kind = n->type;
    } else if (!NodeTypeToName(rootType, &kind)) {
        return false;
    }
    // With no name of the kind there is nothing to add, which counts as success: *outLast stays -1
    // and the axis keeps its root and any no-name row.
    int32_t position = pos && *pos ? *pos : (kind == kAllNames ? 1 : FindFirstName(kind));
    if (position <= 0 || position > nameCount())
        return true;
    const Name* first = nameAt(position);
    const int base = first ? first->subLevel : 0;
    const int32_t count = nameCount();
    int32_t last = -1;
    while (position <= count) {
        const Name* n = nameAt(position);
        if (!n || n->subLevel < base || (kind != kAllNames && n->type != kind))
            break;
        // A deeper name belongs under the last one made. The nested call moves position on, so the
        // loop continues without its own increment; a nested run that made no node is treated as a
        // failure.
        if (n->subLevel > base && last != -1) {
            int32_t out = -1;
            if (!AddNameNodes(tree, last, int16_t(indent + 1), int16_t(level + 1), rootType, rows, &position,
                              &out) ||
                out == -1)
                return false;
            if (AllocListNodeOther(tree, last, out, kNodeNameOther, names()) < 0)
                return false;
            continue;
        }
        Percent(1);
        last = AllocListNode(tree, parent, last, indent, level, names(), kNodeNameEntry, 0,
                             SortedIndexEntry(kNamesListID, position), false, false, 0);
        if (last < 0)
            return false;
        if (rows)
            extraRows(tree, last, *n, rows);
        ++position;
    }
    if (pos)
        *pos = position;
    if (outLast)
        *outLast = last;
    return true;
}

// Must run after the rows are complete, because whether a name's own node or its other-node takes
// the lines depends on the children it ended up with.
bool AllocNameAxisIndex(NodeTreeType* tree) {
    if (!tree)
        return false;
    // Slots are record numbers, so the size follows the highest one in the list rather than the
    // count: records 2, 5 and 9 need ten slots.
    int32_t highest = 0;
    for (int32_t p = 1; p <= nameCount(); ++p)
        highest = std::max<int32_t>(highest, SortedIndexEntry(kNamesListID, p));
    tree->index.assign(size_t(highest) + 1, -1);
    for (const Node& node : tree->nodes) {
        if (node.type == kNodeNoName) {
            tree->index[0] = node.index;
            continue;
        }
        // A first child with leafState 2 does not stop a name from taking lines itself. Where a
        // name and its other-node both qualify, the one later in the node order keeps the slot.
        const bool leaf = node.firstChild == -1 || tree->nodes[size_t(node.firstChild)].leafState == 2;
        if (leaf && (node.type == kNodeNameEntry || node.type == kNodeNameOther) && node.key > 0 &&
            node.key <= highest)
            tree->index[size_t(node.key)] = node.index;
    }
    return true;
}

bool CreateCustomerAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && nameAxis(tree, def, kNodeCustomersRoot);
}
bool CreateVendorAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && nameAxis(tree, def, kNodeVendorsRoot);
}
bool CreateEmployeeAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && nameAxis(tree, def, kNodeEmployeesRoot);
}
bool CreatePayeeAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && nameAxis(tree, def, kNodeAllNamesRoot);
}
bool CreateCustTypeAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && typeAxis(tree, def, kCustomerTypesListID);
}
bool CreateVendorTypeAxis(NodeTreeType* tree, AxisDef* def) {
    return tree && def && typeAxis(tree, def, kVendorTypesListID);
}
bool BuildNTypeAxis(NodeTreeType* tree, AxisDef* def, int16_t listId) {
    return tree && def && typeAxis(tree, def, listId);
}

int32_t FindTxInNameAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                         bool* again) {
    if (again)
        *again = false;
    return tree && line ? indexed(tree, line->name) : -1;
}

// For a line that is not the source and has a siblingName, that name decides: name 12 with
// siblingName 7 goes to the row of 7.
int32_t FindTxInEmployeeAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                             bool* again) {
    if (again)
        *again = false;
    if (!tree || !line)
        return -1;
    // A line counts for the name of its transaction's source line.
    return indexed(tree, line->siblingName == 0 || line->isSource ? line->name : line->siblingName);
}

// The representative comes from the transaction header, so a call without a header finds no row.
int32_t FindTxInRepAxis(NodeTreeType* tree, long, const Target*, unsigned long, const Master* header,
                        bool* again) {
    if (again)
        *again = false;
    return tree && header ? indexed(tree, header->rep) : -1;
}

int32_t FindTxInNameTypeAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                             bool* again) {
    if (again)
        *again = false;
    // A line without a name has no row here. The no-type row is for names whose nameType is 0,
    // which look up slot 0.
    if (!tree || !line || line->name == 0)
        return -1;
    const Name* n = ListName(line->name);
    if (!n)
        return -1;
    const int16_t wanted = tree->listId == kCustomerTypesListID ? kCustomerKind : kVendorKind;
    // A customer on a vendor-type axis, or the reverse, is left out: nameType numbers belong to
    // separate lists, and the same number would hit an unrelated row.
    if (n->type != wanted)
        return -1;
    return indexed(tree, n->nameType);
}

// Returns true in every case, also for a missing tree or an index out of range, and then leaves
// the criteria alone. The all-names root changes nothing either, as it narrows nothing.
bool SetZTNameAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return true;
    const Node& node = tree->nodes[size_t(index)];
    EdListCritType& names = crit->nameCrit;
    switch (node.type) {
    case kNodeCustomersRoot:
        names.crit = 3;
        break;
    case kNodeVendorsRoot:
        names.crit = 4;
        break;
    case kNodeEmployeesRoot:
        names.crit = 5;
        break;
    case kNodeNameEntry:
        names.crit = singleName(node.key);
        names.exclusive = 0;
        break;
    // Exclusive separates the other-node from an entry with the same key: it asks for the parent
    // name without its sub-names.
    case kNodeNameOther:
        names.crit = singleName(node.key);
        names.exclusive = 1;
        break;
    case kNodeNoName:
        names.crit = kEdListCritAll;
        names.blankOnly = 1;
        break;
    default:
        break;
    }
    return true;
}

bool SetZTRepAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return true;
    const Node& node = tree->nodes[size_t(index)];
    if (node.type == kNodeNoName) {
        crit->repCrit.crit = kEdListCritAll;
        crit->repCrit.blankOnly = 1;
    } else if (node.type == kNodeNameEntry) {
        crit->repCrit.crit = node.key;
    } else if (node.type == kNodeEmployeesRoot) {
        // Drilling into the root lifts the rep restriction rather than choosing the employees,
        // since the criterion is repCrit and not nameCrit.
        crit->repCrit.crit = kEdListCritAll;
    }
    return true;
}

bool SetZTNTypeAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return true;
    const bool customers = tree->listId == kCustomerTypesListID;
    // The list id recorded by typeAxis selects the customer or vendor fields; a tree built from
    // another list is reported and the criteria stay as they were.
    if (!customers && tree->listId != kVendorTypesListID) {
        ErrorHandler("Code/reports/rptaxis", 0, 247, 0, 0);
        return true;
    }
    const Node& node = tree->nodes[size_t(index)];
    int16_t& choice = customers ? crit->custType : crit->vendType;
    bool& blankOnly = customers ? crit->custTypeBlankOnly : crit->vendTypeBlankOnly;
    switch (node.type) {
    case kNodeTypeRoot:
        // The root stands for customers or vendors as a whole, with the same two choices that
        // SetZTNameAxis uses for its roots.
        crit->nameCrit.crit = customers ? 3 : 4;
        break;
    case kNodeTypeEntry:
        if (node.firstChild != -1)
            ErrorHandler("Code/reports/rptaxis", 0, 246, 0, 0);
        choice = node.key;
        break;
    case kNodeTypeOther:
        choice = node.key;
        break;
    case kNodeNoType:
        choice = 0;
        blankOnly = true;
        break;
    default:
        break;
    }
    return true;
}

void SetTCritNameAxis(NodeTreeType*, TCritType* crit) {
    // A transaction counts once, under the name of its source line.
    if (crit)
        crit->dupSourceName = true;
}

// Leaves the criteria unchanged: FindTxInRepAxis reads the header and does not look at line names.
void SetTCritRepAxis(NodeTreeType*, TCritType*) {}
