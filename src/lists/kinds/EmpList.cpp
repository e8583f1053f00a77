/*
 * Keeps a small in-memory list of employees beside the names list, each entry tying a name's
 * record number to its initials and hidden mark. Entries arrive through the write and assign
 * methods, which also note their position in byName_, and FindPos uses that map to get from a name
 * to its entry. The map is only a hint: FindPos checks each hit against the element itself. The
 * free functions add, remove and look up entries for the names side, and the last one marks the
 * pay items an employee uses before a purge.
 */
#include "lists/kinds/EmpList.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/NameHooks.h"

namespace {

constexpr int16_t kEmpCritRes = 3005;

// A pay item of 0 means none is set and counts as marked, as does a pay item list that isn't
// there. False comes only from the list's own answer of 0.
bool markPayItem(EdListConnection* connection, int16_t payItem, std::vector<EdListPurge>& purges) {
    if (payItem == 0) {
        return true;
    }
    EdListType* items = EdListTypeToList(kPayItemsListID);
    if (!items) {
        return true;
    }
    return items->proc(0, kEdProcMarkUsed, payItem, reinterpret_cast<intptr_t>(&purges),
                       reinterpret_cast<intptr_t>(connection)) != 0;
}

} // namespace

EmployeesEdList::EmployeesEdList()
    : EdListTemplate(QStringLiteral("employees"), kEmployeesListID, 1, int16_t(sizeof(NEdit)), 41, 41,
                     EmpCompare) {}

// Copies the entry into the element in memory and leaves the connection alone. A record of another
// kind changes nothing and gives 0.
int32_t EmployeesEdList::WriteElement(EdListConnection*, int16_t recNum, const EdListItemHdrType& record) {
    if (const auto* e = dynamic_cast<const EmpList*>(&record)) {
        *GetElement(recNum) = *e;
        remember(recNum);
        return recNum;
    }
    return 0;
}

void EmployeesEdList::SetElement(int16_t recNum, std::unique_ptr<EdListItemHdrType> record) {
    // The base class must act first, because remember reads the element back from its slot and
    // would otherwise note the name that stood there before.
    EdListTemplate::SetElement(recNum, std::move(record));
    remember(recNum);
}

void EmployeesEdList::AssignElement(int16_t to, int16_t from) {
    EdListTemplate::AssignElement(to, from);
    remember(to);
}

void EmployeesEdList::EdListFree() {
    // Positions mean nothing once the elements are freed, so the map is emptied with them.
    byName_.clear();
    EdListTemplate::EdListFree();
}

// An entry without a name isn't noted. A key left over from a slot's former name isn't removed
// here; FindPos finds that out when it checks.
void EmployeesEdList::remember(int16_t recNum) {
    if (const auto* e = dynamic_cast<const EmpList*>(PeekElement(recNum)); e && e->name != 0) {
        byName_.insert(e->name, recNum);
    }
}

// Gives 0 when the name was never noted, without searching the list. If name 12 was noted at 5 but
// slot 5 now holds name 30, the note is dropped, the list is searched, and a find at 7 is noted
// for next time.
int16_t EmployeesEdList::FindPos(int16_t nameRecNum) {
    if (nameRecNum == 0) {
        return 0;
    }
    const auto it = byName_.constFind(nameRecNum);
    if (it == byName_.cend()) {
        return 0;
    }
    const auto* e = dynamic_cast<const EmpList*>(PeekElement(it.value()));
    if (e && !e->GetDeleted() && e->name == nameRecNum) {
        return it.value();
    }
    // The element moved or went away since: look once over the list and keep what was found.
    byName_.erase(it);
    // The counter is wider than a record number, so it can pass a fileCount of 32767 without
    // overflowing.
    for (int32_t r = 1; r <= fileCount; ++r) {
        const auto* o = dynamic_cast<const EmpList*>(PeekElement(int16_t(r)));
        if (o && !o->GetDeleted() && o->name == nameRecNum) {
            byName_.insert(nameRecNum, int16_t(r));
            return int16_t(r);
        }
    }
    return 0;
}

void EmployeesEdList::LoadFromDatabase(const std::vector<EdListStoredRecord>&, EdListConnection*) {
    // Filled by the names list as it loads.
}

intptr_t EmployeesEdList::proc(int16_t, int16_t message, intptr_t p1, intptr_t p2, intptr_t) {
    switch (message) {
    case kEdProcSetKeyName:
        // Element 0 holds the search key: -1 sets the highest text, 0 an empty one, and any other
        // p2 must point to a QString.
        GetElement(0)->initials =
            p2 == -1 ? EdListMaxName() : (p2 ? *reinterpret_cast<const QString*>(p2) : QString());
        return 0;
    case kEdProcClearKeyName:
        GetElement(0)->initials = EmptyText();
        return 0;
    case kEdProcGetName:
    case kEdProcGetDropString:
        if (p2) {
            *reinterpret_cast<QString*>(p2) = GetElement(int16_t(p1))->initials;
        }
        return 0;
    case kEdProcGetListName:
        if (p1) {
            *reinterpret_cast<QString*>(p1) = GetIndNSString(p2 ? 850 : 800, 1);
        }
        return 0;
    case kEdProcInitViews:
        // The zero ids leave the view without a window, form or pop-up of its own; only the
        // criteria resource is set.
        if (!views.empty()) {
            EdListView& v = *views[0];
            v.windowId = 0;
            v.formId = 0;
            v.popupListId = 0;
            v.critResId = kEmpCritRes;
            v.hasSubs = false;
            v.allowsSetUp = false;
        }
        return 0;
    // Unhandled messages aren't passed on to a shared procedure but get 0, kEdProcCanDelete among
    // them.
    default:
        return 0;
    }
}

std::unique_ptr<EdListType> makeEmployeesEdList() {
    return std::make_unique<EmployeesEdList>();
}

EmployeesEdList* gpEmpList() {
    return dynamic_cast<EmployeesEdList*>(EdListTypeToList(kEmployeesListID));
}

int16_t EmpFindPos(int16_t nameRecNum) {
    EmployeesEdList* list = gpEmpList();
    return list ? list->FindPos(nameRecNum) : int16_t(0);
}

int32_t EmpAddNewEmployee(EdListType* list, const Name& name, int16_t nameRecNum) {
    if (!list) {
        return 0;
    }
    EmpList entry;
    entry.name = nameRecNum;
    entry.initials = name.initials;
    entry.SetIsHidden(name.GetIsHidden());
    entry.SetDeleted(false);
    // The position is looked up first, so adding a name that already has an entry rewrites that
    // entry instead of making a second one; 0 is passed when there is none.
    return EdListWriteElementViewChangedLegacy(list, 0, 0, EmpFindPos(nameRecNum), entry);
}

void EmpRemoveEmployee(int16_t nameRecNum) {
    EdListType* list = EdListTypeToList(kEmployeesListID);
    if (const int16_t pos = EmpFindPos(nameRecNum); list && pos > 0) {
        EdListDeleteElementLegacy(list, 0, pos, true);
    }
}

// Returns the record number of the name that bears the initials, not the position in this list.
// The excepted name is passed over, so its own initials don't count as a clash.
int16_t EmpFindInitials(const QString& initials, int16_t exceptNameRecNum) {
    EdListType* list = EdListTypeToList(kEmployeesListID);
    if (!list || initials.isEmpty()) {
        return 0;
    }
    for (int32_t r = 1; r <= list->fileCount; ++r) {
        const auto* e = dynamic_cast<const EmpList*>(list->PeekElement(int16_t(r)));
        if (e && !e->GetDeleted() && e->name != exceptNameRecNum &&
            EdListNameCompare(e->initials, initials, kSearchExact) == 0) {
            return e->name;
        }
    }
    return 0;
}

bool TFPNameMarkWhatItemUses(EdListConnection* connection, int16_t nameRecNum,
                             std::vector<EdListPurge>& purges) {
    TFPEmpType payroll;
    NameReadPayroll(connection, nameRecNum, payroll);
    // Unset items are 0 and may go in as they are, since markPayItem skips them.
    std::vector<int16_t> used = {payroll.payItemSWH, payroll.payItemSDI, payroll.payItemSUI};
    // The count comes from the record, so it is held between 0 and the number of rows in the
    // array: -1 reads no row, and too high a count stops at the last one.
    for (int16_t r = 0; r < std::clamp<int16_t>(payroll.numCustomPayItems, 0, int16_t(kEmpCustomRows)); ++r) {
        used.push_back(payroll.customPayItems[r].payItem);
    }
    for (int16_t r = 0; r < std::clamp<int16_t>(payroll.numHourlyPayItems, 0, int16_t(kEmpHourlyRows)); ++r) {
        used.push_back(payroll.hourlyPayItems[r].payItem);
    }
    used.push_back(payroll.localTaxPayItems[0].payItem);
    used.push_back(payroll.localTaxPayItems[1].payItem);
    // The first pay item that can't be marked ends the work with false; items marked before it
    // stay marked.
    for (int16_t item : used) {
        if (!markPayItem(connection, item, purges)) {
            return false;
        }
    }
    return true;
}
