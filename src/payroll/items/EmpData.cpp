/*
 * Stores and answers questions about one employee's payroll record, keyed by the employee's record
 * number in the names list. Reading, writing and deleting go straight to the store through the
 * caller's connection, and the questions about release and class are answered by reading the
 * record through the same read function. At the end the functions are put into the names list's
 * hook table, where each hook first turns the list's connection into a store connection and has a
 * fixed answer when there is none.
 */
#include "payroll/items/EmpData.h"

#include "payroll/items/EmpPaychecks.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/W2AdjustRecords.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"

namespace {

const QString kRecNum = QStringLiteral("recNum");

bool deleted(const store::Error& e) {
    return !e.isSet();
}

} // namespace

// Reads into a local record first, so the caller's record holds either the whole stored record or
// plain defaults, never a mixture left by a failed read.
int TFPReadEmpData(store::TFCoreDataAccess& connection, TFPEmpType& record, int16_t employee) {
    TFPEmpType read;
    if (employee > 0 &&
        DBReadRecord(connection, cEmployeesTableID, uint32_t(employee), &read, kRecNum) == kReadFound) {
        record = read;
        record.recNum = employee;
        return kEmpDataFound;
    }
    record = TFPEmpType();
    return kEmpDataMissing;
}

bool TFPWriteEmpData(store::TFCoreDataAccess& connection, const TFPEmpType* record, int16_t employee) {
    if (!record || employee <= 0) {
        return false;
    }
    // The key is set on a copy: the caller's record stays as it was, and a different recNum in it
    // cannot reach the store.
    TFPEmpType keyed = *record;
    keyed.recNum = employee;
    return DBWriteRecord(connection, cEmployeesTableID, uint32_t(employee), keyed, kRecNum) == 1;
}

bool TFPDeleteEmpData(store::TFCoreDataAccess& connection, int16_t employee) {
    if (employee <= 0) {
        return true;
    }
    // One store transaction: the record and its lists go together or not at all.
    store::BeginTransaction(connection);
    bool ok = deleted(DBDeleteRecord(connection, cEmployeesTableID, employee));
    if (const Prefs* prefs = PrefGetPref()) {
        // A slot with year 0 is skipped. Once one deletion fails, ok stays false, the remaining
        // ones are not tried, and the transaction is ended with that failure.
        for (const ExtraDataRef& slot : prefs->YTDRefs()) {
            if (ok && slot.year != 0) {
                ok = deleted(
                    DBDeleteRecords(connection, cPayItemYTDBLOBsTableID,
                                    store::Predicate::format(QStringLiteral("recNum == %d && recID == %d"),
                                                             {qint64(employee), qint64(slot.recNum)})));
            }
        }
        // A W-2 adjustment is keyed by its year's record id, not by the year.
        for (int k = 0; ok && k < kW2YearSlots; ++k) {
            const ExtraDataRef& slot = prefs->W2Refs()[static_cast<size_t>(k)];
            if (slot.year != 0) {
                ok = DeleteW2Adjust(connection, slot.recNum, employee);
            }
        }
    }
    const store::Error e = store::EndTransaction(connection, ok);
    return ok && !e.isSet();
}

bool TFPEmpHasBeenReleased(store::TFCoreDataAccess& connection, int16_t employee) {
    TFPEmpType record;
    if (TFPReadEmpData(connection, record, employee) != kEmpDataFound) {
        return true;
    }
    // A month of 0 means that no release date was entered, so the employee counts as not released.
    // A date equal to today counts as released.
    if (record.releaseDate.GetMonth() == 0) {
        return false;
    }
    return !(GetSystemDate() < record.releaseDate);
}

bool TFPClassUsedInEmployee(store::TFCoreDataAccess& connection, int16_t clas) {
    EdListType* names = EdListTypeToList(kNamesListID);
    if (!names) {
        return false;
    }
    // Record numbers start at 1 and may have gaps; a missing, deleted or non-employee entry is
    // passed over.
    for (int32_t r = 1; r <= names->HighestUsedRecNum(); ++r) {
        const auto* n = dynamic_cast<const Name*>(names->PeekElement(int16_t(r)));
        if (!n || n->deleted || n->type != 2) {
            continue;
        }
        TFPEmpType record;
        // The found result must be tested as well, because a missing record comes back filled with
        // defaults whose class could equal the one asked for.
        if (TFPReadEmpData(connection, record, int16_t(r)) == kEmpDataFound && record.clas == clas) {
            return true;
        }
    }
    return false;
}

void PayrollRegisterNameHooks() {
    // Without a store connection, reading reports a missing record and writing fails, while
    // deletion reports success and the released and paycheck questions answer yes.
    NameHookTable& hooks = NameHooks();
    hooks.readEmpData = [](EdListConnection* c, int16_t employee, TFPEmpType& out) {
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        if (!access) {
            out = TFPEmpType();
            return kEmpDataMissing;
        }
        return TFPReadEmpData(*access, out, employee);
    };
    hooks.writeEmpData = [](EdListConnection* c, const TFPEmpType& payroll, int16_t employee) {
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        return access && TFPWriteEmpData(*access, &payroll, employee);
    };
    hooks.deleteEmpData = [](EdListConnection* c, int16_t employee) {
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        return !access || TFPDeleteEmpData(*access, employee);
    };
    hooks.empHasBeenReleased = [](EdListConnection* c, int16_t employee) {
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        return !access || TFPEmpHasBeenReleased(*access, employee);
    };
    hooks.hasPayChecksAnyYear = [](EdListConnection* c, int16_t employee) {
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        return !access || TFPHasPayChecksAnyYear(*access, employee);
    };
}
