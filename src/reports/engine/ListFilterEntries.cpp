/*
 * Collects the choices of a list filter: the named choices of its criteria table, if it has them,
 * then the list's entries with full paths and a kind. reload rebuilds everything, and addEntry
 * fills m_all and m_typeAhead in step, so type-ahead path i belongs to m_all[m_named + i]. Both
 * must grow together or completion would point to the wrong entry.
 */
#include "reports/engine/ListFilterEntries.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"

namespace reports {

namespace {

// Bounds the climb through the parents, so it ends even if a parent chain runs in a circle.
constexpr int kMaxDepth = 16;
constexpr int16_t kAccountTypeNames = 1250;

// The kind shown beside an entry: the account's type, the item's description, the name's kind.
QString CategoryOf(EdListType* list, int16_t rec, bool initials, bool hasParent) {
    // The list id decides which record type the element is cast to.
    switch (list->listId) {
    case kAccntsListID:
        return GetIndNSString(kAccountTypeNames, uint16_t(static_cast<Accnt*>(list->GetElement(rec))->type));
    case kItemsListID:
        return static_cast<Item*>(list->GetElement(rec))->desc;
    case kNamesListID:
        switch (static_cast<Name*>(list->GetElement(rec))->type) {
        case 0:
            return hasParent ? QStringLiteral("Job") : QStringLiteral("Customer:Job");
        case 1:
            return QStringLiteral("Vendor");
        case 2:
            // With initials set an employee gets no kind at all.
            return initials ? QString() : QStringLiteral("Employee");
        case 3:
            return QStringLiteral("Other Names");
        default:
            return QString();
        }
    default:
        return QString();
    }
}

} // namespace

ListFilterEntries::ListFilterEntries(int32_t kind) : m_kind(kind), m_setup(ListFilterSetupOf(kind)) {
    reload();
}

ListFilterEntries::~ListFilterEntries() = default;

int16_t ListFilterEntries::numCrits() const {
    return m_table ? m_table->numberOfOldCrits() : int16_t(0);
}

// Clears first, so a setup without a list leaves no entries and no table.
void ListFilterEntries::reload() {
    m_all.clear();
    m_typeAhead.clear();
    m_named = 0;
    m_table.reset();
    EdListType* list = m_setup.listId ? EdListTypeToList(m_setup.listId) : nullptr;
    if (!list) {
        return;
    }
    std::vector<int16_t> recs;
    if (m_setup.namedChoices) {
        auto table = std::make_unique<EdListResCritType>();
        // The table is kept only if it loads; otherwise the plain walk below supplies the entries.
        if (table->loadDefaultCritResource(m_setup.listId, m_setup.view)) {
            for (const CritName& c : table->critNameObjects()) {
                ListFilterEntry e;
                e.critValue = c.critId;
                e.namedChoice = true;
                e.name = c.name;
                m_all.push_back(std::move(e));
            }
            recs = table->entryRecNums(false);
            m_table = std::move(table);
        }
    }
    m_named = m_all.size();
    if (!m_table) {
        // No named choices: every entry of the list in display order, by its plain record number.
        for (int16_t p = 1; p <= list->count; ++p) {
            // Display positions start at 1, not 0.
            recs.push_back(EdListIndexToItem(list, p, kEdListMainIndex));
        }
    }
    m_all.reserve(m_all.size() + recs.size());
    m_typeAhead.reserve(recs.size());
    for (int16_t rec : recs) {
        if (rec > 0 && !(m_setup.skipItem32001 && rec == kListFilterSkippedItem)) {
            addEntry(list, rec);
        }
    }
}

void ListFilterEntries::addEntry(EdListType* list, int16_t rec) {
    ListFilterEntry e;
    e.recNum = rec;
    // Needs m_table settled before the first call: with a table the value comes from its own
    // numbering, without one it is the record number.
    e.critValue = m_table ? m_table->recNumToItem(rec) : rec;
    e.name = EdListOwnName(list, rec, 1, 0);
    QString path = e.name;
    QString plain = EdListOwnName(list, rec, 0, 0);
    int16_t parent = list->GetElement(rec)->GetParent();
    // Puts each ancestor in front: C under B under A goes from "C" to "B:C" to "A:B:C", with depth
    // 2. An ancestor without a name ends the climb.
    for (int step = 0; step < kMaxDepth && parent > 0 && parent != kEdListRootRecNum; ++step) {
        const QString up = EdListOwnName(list, parent, 1, 0);
        if (up.isEmpty()) {
            break;
        }
        path = up + QLatin1Char(':') + path;
        plain = EdListOwnName(list, parent, 0, 0) + QLatin1Char(':') + plain;
        ++e.depth;
        parent = list->GetElement(parent)->GetParent();
    }
    e.paths = {path, plain};
    // Comes after the climb because the depth tells whether the entry has a parent, which makes a
    // customer a job.
    e.category = CategoryOf(list, rec, m_setup.initials, e.depth > 0);
    // Copied before the entry is moved away on the next line.
    m_typeAhead.push_back(e.paths);
    m_all.push_back(std::move(e));
}

// The first match wins, so a named choice comes before a list entry with the same value.
int ListFilterEntries::indexOfCritValue(int32_t value) const {
    for (size_t i = 0; i < m_all.size(); ++i) {
        if (m_all[i].critValue == value) {
            return int(i);
        }
    }
    return -1;
}

} // namespace reports
