#include "transactions/LineCompute.h"

#include "core/DateRanges.h"
#include "core/DateType.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/AccntTypeGroups.h"

namespace {

inline constexpr int16_t kNameKindCustomer = 0;

} // namespace

bool TargIsReimb(int16_t accnt, int16_t name, int16_t item) {
    const Name* n = name > 0 ? ListName(name) : nullptr;
    if (!n || n->type != kNameKindCustomer) {
        return false;
    }
    if (item != 0) {
        return true;
    }
    if (accnt == 0) {
        return false;
    }
    const Accnt* a = ListAccnt(accnt);
    return a && (a->type == 2 || a->type == 12 || a->type == 14);
}

void TEditTaxDueDate(Target& line, const TransType& trans, uint8_t period) {
    const DateType d = trans.date;
    if (d.IsZero()) {
        return; // no date to count from: the line keeps what it has
    }
    switch (period) {
    case 2:
        line.dueDate = DateType(DaysInMonth(d.GetMonth(), d.GetYear()), d.GetMonth(), d.GetYear());
        break;
    case 1:
        line.dueDate = QuarterToDate(DateToQuarter(d), true);
        break;
    case 0:
        line.dueDate = DateType(31, 12, d.GetYear());
        break;
    default:
        break;
    }
}

void TEditTaxDueDate(Target& line, const TransType& trans) {
    TEditTaxDueDate(line, trans, PrefGetPref()->taxCollected());
}
