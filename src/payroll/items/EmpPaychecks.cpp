#include "payroll/items/EmpPaychecks.h"

#include "payroll/items/PayItemYTD.h"
#include "prefs/Prefs.h"

bool TFPHasPayChecksAnyYear(store::TFCoreDataAccess& connection, int16_t employee) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs || employee <= 0) {
        return false;
    }
    for (const ExtraDataRef& slot : prefs->YTDRefs()) {
        bool readFailed = false;
        // A failed read counts as paid: the merge it guards cannot be undone.
        if (slot.year != 0 &&
            (TFPHasPayChecksThisYear(connection, employee, DateType(1, 1, slot.year), &readFailed) ||
             readFailed)) {
            return true;
        }
    }
    return false;
}
