/*
 * Connects the time activities to the names, items, classes and payroll items lists they refer to
 * by number. The deletion check, the merge and the condense marker all walk the activities table
 * through walkActivities, under a progress run sized to the number of activities. The check stops
 * at the first use, the merge gathers changed copies and writes them after the walk, and the
 * marker reports each reference to its list. Without a store behind the connection, each of the
 * three answers true at once.
 */
#include "timejobs/time/TimeListUse.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListServices.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "timejobs/time/TimeCondense.h"

#include <functional>

namespace {

constexpr int16_t kTimeProgressTitles = 580;
constexpr int16_t kTimeWarnings = 1501;
constexpr int16_t kTimeWarnInUse = 40;
constexpr int16_t kPayrollItemNames = 10090;

// Every activity in ascending date, then record number; stops (false) when the visitor does.
bool walkActivities(store::TFCoreDataAccess& access,
                    const std::function<bool(const FTimeActivityFType&)>& visit) {
    FTimeActivityFType activity;
    DatabaseDBKeyWithPointer cursor(access, cActivitiesTableID, &activity);
    cursor.AddOrderBy(QStringLiteral("date"));
    cursor.AddOrderBy(QStringLiteral("recNum"));
    while (cursor.Step() == 0) {
        if (!visit(activity)) {
            return false;
        }
    }
    return true;
}

bool activityUses(int16_t listId, const FTimeActivityFType& a, int16_t recNum) {
    // A name can be in an activity as worker or as customer:job, so both fields are compared; the
    // other lists have one field each.
    switch (listId) {
    case kNamesListID:
        return a.employee == recNum || a.job == recNum;
    case kItemsListID:
        return a.item == recNum;
    case kClassesListID:
        return a.proj == recNum;
    case kPayItemsListID:
        return a.pItem == recNum;
    default:
        return false;
    }
}

QString singularName(int16_t listId) {
    switch (listId) {
    case kNamesListID:
        return GetIndNSString(800, 1);
    case kItemsListID:
        return GetIndNSString(800, 3);
    case kClassesListID:
        return GetIndNSString(800, 5);
    // Payroll items end up here, since the caller lets only the four lists through.
    default:
        return GetIndNSString(kPayrollItemNames, 1);
    }
}

// A progress run over the activities for the lifetime of the object.
class ActivityProgress {
public:
    ActivityProgress(store::TFCoreDataAccess& access, uint16_t title) {
        // The total is the number of activities, so a walk to the end makes up the whole run with
        // one step each.
        DoWorking(CountRecords(access, cActivitiesTableID, store::Predicate()), kWorkingOrdinary,
                  GetIndNSString(kTimeProgressTitles, title));
    }
    // Ends the run on every way out of the scope, early returns included.
    ~ActivityProgress() { EndWorking(); }
    // A copy would end the same run a second time.
    ActivityProgress(const ActivityProgress&) = delete;
    ActivityProgress& operator=(const ActivityProgress&) = delete;
};

bool markUsed(int16_t listId, int16_t recNum, std::vector<EdListPurge>& purges) {
    EdListType* list = EdListTypeToList(listId);
    if (!list || recNum <= 0) {
        // An empty reference, such as an activity without a class, has nothing to mark and must
        // not count as a failure, which would stop the walk.
        return true;
    }
    // The vector's address travels as an integer, so the receiver has to cast it back to the same
    // type.
    return list->proc(0, kEdProcMarkUsed, recNum, reinterpret_cast<intptr_t>(&purges), 0) != 0;
}

} // namespace

bool TimeEdListItemDeletable(EdListConnection* connection, int16_t listId, int16_t recNum, bool warn) {
    if (listId != kNamesListID && listId != kItemsListID && listId != kClassesListID &&
        listId != kPayItemsListID) {
        return true;
    }
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    if (!access) {
        return true;
    }
    bool used = false;
    {
        // The inner block ends the progress run before the warning comes up.
        ActivityProgress progress(*access, 1);
        walkActivities(*access, [&](const FTimeActivityFType& a) {
            if (activityUses(listId, a, recNum)) {
                used = true;
                return false;
            }
            Percent(1);
            return true;
        });
    }
    if (used && warn) {
        QString text = GetIndNSString(kTimeWarnings, kTimeWarnInUse);
        text.replace(QLatin1String("%1"), singularName(listId).toLower());
        WarnMsg(text);
    }
    return !used;
}

bool TimeEdListItemMerge(EdListConnection* connection, int16_t listId, int16_t from, int16_t into) {
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    if (!access || from == into) {
        return true;
    }
    // Changes wait here until the walk is over, so that no write touches the table under the open
    // cursor.
    std::vector<FTimeActivityFType> changed;
    ActivityProgress progress(*access, 4);
    walkActivities(*access, [&](const FTimeActivityFType& a) {
        FTimeActivityFType copy = a;
        bool moved = true;
        switch (listId) {
        case kNamesListID:
            if (copy.employee == from) {
                copy.employee = into;
            } else if (copy.job == from) {
                copy.job = into;
            } else {
                moved = false;
            }
            break;
        case kItemsListID:
            // Merging item 12 into 7 queues a copy of an activity with item 12, now holding 7, and
            // leaves one with item 5 alone.
            moved = copy.item == from;
            copy.item = moved ? into : copy.item;
            break;
        case kClassesListID:
            moved = copy.proj == from;
            copy.proj = moved ? into : copy.proj;
            break;
        case kPayItemsListID:
            moved = copy.pItem == from;
            copy.pItem = moved ? into : copy.pItem;
            break;
        default:
            moved = false;
            break;
        }
        if (moved) {
            changed.push_back(copy);
        }
        Percent(1);
        return true;
    });
    for (const FTimeActivityFType& a : changed) {
        if (DBWriteRecord(*access, cActivitiesTableID, uint32_t(a.recNum), a, QStringLiteral("recNum")) !=
            1) {
            return false;
        }
    }
    return true;
}

bool TEJShrinkMarkUsedListItems(EdListConnection* connection, std::vector<EdListPurge>& purges) {
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    if (!access) {
        return true;
    }
    ActivityProgress progress(*access, 1);
    const bool marked = walkActivities(*access, [&](const FTimeActivityFType& a) {
        Percent(1);
        // The && chain stops at the first marking that fails, and the false ends the walk.
        return markUsed(kNamesListID, a.employee, purges) && markUsed(kNamesListID, a.job, purges) &&
               markUsed(kItemsListID, a.item, purges) && markUsed(kPayItemsListID, a.pItem, purges) &&
               markUsed(kClassesListID, a.proj, purges);
    });
    // The steps condense counted for the activities its purge has removed since.
    if (marked) {
        // If 100 activities were counted at the start and the purge removed 30, the walk makes 70
        // steps and this adds the other 30.
        Percent(TEJShrinkRemovedActivities(*access));
    }
    return marked;
}

void TimeRegisterListHooks() {
    EdListServices().timeItemDeletable = TimeEdListItemDeletable;
    EdListServices().timeItemMerge = TimeEdListItemMerge;
    EdListRegisterPurgeMarker(40, TEJShrinkMarkUsedListItems);
}
