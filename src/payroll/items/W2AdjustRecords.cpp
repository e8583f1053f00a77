/*
 * Maps a tax year to a record id through the year slots in the preferences, and deletes W-2
 * adjustment records by that id. The bulk deletion walks the names list and those slots inside one
 * store transaction, while the single deletion opens none here. Both go through one helper, which
 * logs a store error and turns it into false.
 */
#include "payroll/items/W2AdjustRecords.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {

constexpr int16_t kEmployeesView = 3;

bool deleted(const store::Error& e, int line) {
    if (e.isSet()) {
        DebugPrint(QStringLiteral("%1:%2: %3").arg(QLatin1String(__FILE__)).arg(line).arg(e.description()));
    }
    return !e.isSet();
}

// The stored "year" is compared with a slot's record id, not with the calendar year, so callers
// must look the id up first.
bool deleteRecords(store::TFCoreDataAccess& connection, int16_t recordId, int16_t employee) {
    return deleted(DBDeleteRecords(connection, cW2AdjustBLOBsTableID,
                                   store::Predicate::format(QStringLiteral("recNum == %d && year == %d"),
                                                            {qint64(employee), qint64(recordId)})),
                   __LINE__);
}

} // namespace

int16_t GetRecordId(int16_t year) {
    Prefs* prefs = PrefGetPref();
    if (!prefs || year == 0) {
        return 0;
    }
    auto& slots = prefs->W2Refs();
    ExtraDataRef* free = nullptr;
    // The search goes on past a free slot because the year may sit in a later one: with 2024, 0,
    // 2026, asking for 2026 returns the third slot's id, while 2025 takes the second.
    for (int k = 0; k < kW2YearSlots; ++k) {
        ExtraDataRef& slot = slots[static_cast<size_t>(k)];
        if (slot.year == year) {
            return slot.recNum;
        }
        if (slot.year == 0 && !free) {
            free = &slot;
        }
    }
    if (!free) {
        return 0;
    }
    free->recNum = GetNewRecordID();
    free->year = year;
    return free->recNum;
}

bool DeleteW2Adjust(store::TFCoreDataAccess& connection, int16_t recordId, int16_t employee) {
    return deleteRecords(connection, recordId, employee);
}

bool DeleteAllW2Adjustments(store::TFCoreDataAccess& connection, int16_t year) {
    const Prefs* prefs = PrefGetPref();
    // Only the entries and their view are read: any list of names will do.
    EdListType* names = EdListTypeToList(kNamesListID);
    if (!prefs || !names) {
        return false;
    }
    // One store transaction: every year's records go, or none.
    store::BeginTransaction(connection);
    bool ok = true;
    // The counter is wider than a record number, so the loop can still end when the highest number
    // is 32767.
    for (int32_t r = 1; ok && r <= names->HighestUsedRecNum(); ++r) {
        const auto rec = static_cast<int16_t>(r);
        const EdListItemHdrType* entry = names->GetElement(rec);
        if (!entry || !EdListItemInView(names, kEmployeesView, rec, entry->GetDelCount())) {
            continue;
        }
        for (int k = 0; ok && k < kW2YearSlots; ++k) {
            const ExtraDataRef& slot = prefs->W2Refs()[static_cast<size_t>(k)];
            if (slot.year != 0 && (year == 0 || slot.year <= year)) {
                ok = deleteRecords(connection, slot.recNum, rec);
            }
        }
    }
    // A failed deletion has stopped both loops and was logged already; passing false here ends the
    // transaction as failed.
    const store::Error e = store::EndTransaction(connection, ok);
    return ok && deleted(e, __LINE__);
}
