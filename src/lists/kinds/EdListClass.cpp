/*
 * Supplies the classes tree with its delete rules, its merge and the check that runs before a
 * class is dragged. The generic tree behaviour stays in EdListTreeKind; proc takes only the delete
 * and merge messages and passes the rest up. Work on transaction lines, payroll and budgets goes
 * through optional hooks, while memorized lines and vehicle trips are reached directly in the
 * company store. A merge runs as one transaction, lines first and memorized lines second, and the
 * second step is skipped when the first fails.
 */
#include "lists/kinds/EdListClass.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

namespace {

// The in-use checks and the memorized-line update share this column name, but the vehicle trip
// predicate spells it out itself, so a rename has to change both.
const QString kClas = QStringLiteral("clas");

// Gives nullptr for a null connection as well as for one that is not a company connection, so
// callers test only the result.
store::TFCoreDataAccess* storeOf(EdListConnection* c) {
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    return company ? &company->access() : nullptr;
}

bool storeHas(EdListConnection* c, const QString& entity, int16_t recNum) {
    store::TFCoreDataAccess* access = storeOf(c);
    return access && TableHasColumnEquals(*access, entity, kClas, recNum);
}

} // namespace

ClassesEdList::ClassesEdList()
    : EdListTreeKind(cClassesTableID, kClassesListID, 1, 44, 31, 31, ProjViewCompare, ProjCompare) {}

EdListTreeKind<Proj, PEdit>::Setup ClassesEdList::setup() const {
    Setup s{};
    s.listNameIndex = 5;
    s.windowId = 15100;
    s.formId = 200;
    s.critResId = 3002;
    s.critName0 = 3;
    s.critName1 = 4;
    s.objName = kClassObjName;
    s.objParent = kClassObjParent;
    s.warnIsChild = kClassWarnIsChild;
    s.warnTooDeep = kClassWarnTooDeep;
    s.tooDeepFirst = true;
    s.noParentObject = kClassObjName;
    s.allowsSetUp = true;
    return s;
}

bool ClassesEdList::MTransTargUsesItem(EdListConnection* c, int16_t recNum) {
    return storeHas(c, cMemTxnTargsTableID, recNum);
}

// Merge calls MoveMemorizedLines directly because it needs the success flag, which this void
// override cannot pass on.
void ClassesEdList::MTransUpdateItemInTargs(EdListConnection* c, int16_t from, int16_t to) {
    MoveMemorizedLines(c, from, to);
}

bool ClassesEdList::MoveMemorizedLines(EdListConnection* c, int16_t from, int16_t to) {
    store::TFCoreDataAccess* access = storeOf(c);
    if (!access) {
        return !MTransTargUsesItem(c, from);
    }
    // A class that no memorized line carries needs no update and counts as success, so such a
    // merge can still go through.
    if (!TableHasColumnEquals(*access, cMemTxnTargsTableID, kClas, from)) {
        return true;
    }
    return DBUpdateColumn(*access, cMemTxnTargsTableID, kClas, from, uint16_t(to)) == 1;
}

// The first use found decides the warning: lines, then memorized lines, payroll, and vehicle trips
// last. The payroll check is skipped while its hook is not set.
int16_t ClassesEdList::DeleteWarning(EdListConnection* c, int16_t recNum) {
    if (storeHas(c, cTargsTableID, recNum)) {
        return kClassWarnInUse;
    }
    if (MTransTargUsesItem(c, recNum)) {
        return kClassWarnMemTrans;
    }
    // The payroll records of the employees name a class of their own.
    if (const auto& payroll = ListKindHooks().classUsedInEmployee; payroll && payroll(c, recNum)) {
        // Not a warning number: DeleteAllowed recognises -1 and shows the payroll text instead.
        return -1;
    }
    if (store::TFCoreDataAccess* access = storeOf(c);
        access &&
        CountRecords(*access, cVehicleTripsTableID,
                     store::Predicate::format(QStringLiteral("clas == %d"), {qint64(recNum)})) != 0) {
        return kClassWarnInUse;
    }
    return 0;
}

bool ClassesEdList::DeleteAllowed(EdListConnection* c, int16_t recNum, TFWindowRef window) {
    const int16_t warning = DeleteWarning(c, recNum);
    // Has to be tested before the general case, which would pass -1 to TFWarnMsg as a warning
    // number.
    if (warning == -1) {
        TFWarnMsg(GetIndNSString(kClassPayrollTexts, 523) + GetIndNSString(kClassPayrollTexts, 524), window);
        return false;
    }
    if (warning != 0) {
        TFWarnMsg(warning, window);
        return false;
    }
    return true;
}

bool ClassesEdList::Merge(EdListConnection* c, int16_t from, int16_t to) {
    // Refusing bad input here, before DoWorking and beginTransaction, means the early return
    // leaves neither of them open. Merging class 5 into class 5 is refused too.
    if (!c || from <= 0 || to <= 0 || from == to) {
        return false;
    }
    const auto& total = ListKindHooks().totalLines;
    // The total is kept at 1 or more, also when the hook is not set or counts no lines.
    DoWorking(std::max<int64_t>(total ? total(c) : 0, 1), 1,
              AppServices::localizedString(QStringLiteral("WS_MERGEPROJS")));
    c->beginTransaction();
    bool ok = true;
    if (const auto& move = ListKindHooks().moveClassLines) {
        ok = move(c, from, to);
    } else {
        // Without the transaction engine only a class that no line carries can be merged.
        ok = !storeHas(c, cTargsTableID, from);
    }
    ok = ok && MoveMemorizedLines(c, from, to);
    // Runs after a failure too, since the transaction is already open; ok tells it whether to keep
    // the changes. The merge succeeds only if the steps and the ending both did.
    const bool ended = c->endTransaction(ok);
    EndWorking();
    return ok && ended;
}

// The arguments differ by message: a delete passes the class in p1 and the connection in p2, a
// merge passes from, to and connection in p1, p2 and p3.
intptr_t ClassesEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcWillDelete:
        if (const auto& remove = ListKindHooks().removeClassBudget) {
            remove(reinterpret_cast<EdListConnection*>(p2), int16_t(p1));
        }
        return 0;
    case kEdProcMerge:
        return Merge(reinterpret_cast<EdListConnection*>(p3), int16_t(p1), int16_t(p2)) ? 1 : 0;
    default:
        return EdListTreeKind::proc(view, message, p1, p2, p3);
    }
}

bool ProjValidateMove(EdListConnection* c, ClassesEdList* list, int16_t view, int16_t from, int16_t to,
                      int16_t newSubLevel, TFWindowRef window) {
    if (!list) {
        return false;
    }
    const int16_t moved = EdListIndexToItem(list, from, kEdListMainIndex);
    if (moved <= 0) {
        return false;
    }
    // The parent is worked out from the position after the drop position, so a drop at 4 asks
    // about 5.
    const int16_t parent = EdListFindParent(list, from, int16_t(to + 1), newSubLevel, true);
    const QString name = list->GetElement(moved)->name;
    if (const int16_t other = EdListFindDuplicate(list, view, name, parent, moved); other > 0) {
        // Returns false whatever comes of the merge offer, so the caller does not also move the
        // class beside its namesake.
        EdListDoMerge(c, list, view, moved, other, kClassMergeQuestion, window);
        return false;
    }
    return true;
}

std::unique_ptr<EdListType> makeProjList() {
    return std::make_unique<ClassesEdList>();
}

ClassesEdList* gpProjList() {
    return dynamic_cast<ClassesEdList*>(EdListTypeToList(kClassesListID));
}
