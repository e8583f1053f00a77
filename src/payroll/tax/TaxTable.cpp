/*
 * Makes and keeps one tax engine for the program and turns its whole numbers into amounts for
 * callers. An engine is shared only when its status is 0 after binding and validating; otherwise
 * it is dropped and the next request builds another. Lookups go on to the base engine, and rates
 * and limits asked for date 0 use today's tax date.
 */
#include "payroll/tax/TaxTable.h"

#include "core/base/DateType.h"
#include "core/base/Messages.h"

#include <memory>

namespace {

const QString kShippedTable = QStringLiteral(":/bundle/US Tax Table");

std::unique_ptr<CTaxTable>& shared() {
    static std::unique_ptr<CTaxTable> pTaxTbl;
    return pTaxTbl;
}

QString& sharedPath() {
    static QString path;
    return path;
}

// Shows nothing when warn is null or already cleared.
void warnOnce(bool* warn, int32_t index) {
    if (warn && *warn) {
        *warn = false;
        WarnMsg(kPayrollWarnings, index);
    }
}

} // namespace

int32_t CTaxTable::TodaysTaxDate() {
    return GetSystemDate().AsTaxDate();
}

CTaxTable* CTaxTable::GetTaxTable(bool* warn) {
    auto& table = shared();
    if (!table) {
        auto made = std::make_unique<CTaxTable>(TodaysTaxDate(), warn);
        if (made->status() == kOK) {
            table = std::move(made);
        }
    }
    return table.get();
}

CTaxTable::CTaxTable(int32_t date) : TaxBase(date != 0 ? date : TodaysTaxDate()) {}

// Both checks share the flag: once the unreadable warning has been shown, the refusal warning
// stays silent.
CTaxTable::CTaxTable(int32_t date, bool* warn) : CTaxTable(date) {
    cc_setfile(sharedPath().isEmpty() ? kShippedTable : sharedPath());
    if (status() != kOK) {
        warnOnce(warn, kWarnTableUnreadable);
    }
    ValidateTaxTable(warn);
}

void CTaxTable::ValidateTaxTable(bool* warn) {
    if (tableNumber() >= 5001 && tableNumber() <= 9598) {
        warnOnce(warn, kWarnTableRefused);
        // Replaces the status the binding left, which is what keeps GetTaxTable from sharing a
        // refused table.
        setStatus(kRefusedTable);
    }
}

int32_t CTaxTable::GetTaxCount(LawType type, Jurisdiction jurisdiction) {
    return cc_GetTaxCount(type, jurisdiction);
}

bool CTaxTable::GetTaxInfo(LawType type, Jurisdiction jurisdiction, int32_t n, TaxInfo* info) {
    return cc_GetTaxInfo(type, jurisdiction, n, info) != 0;
}

bool CTaxTable::GetTaxInfoOfLaw(TaxLawID law, TaxInfo* info) {
    return cc_GetTaxInfoOfLaw(law, info) != 0;
}

bool CTaxTable::GetTaxRate(TaxLawID law, BalType* rate, int32_t taxDate) {
    int32_t v = 0;
    if (!cc_GetTaxRate(law, &v, taxDate != 0 ? taxDate : TodaysTaxDate())) {
        return false;
    }
    // Thousandths of a percent: 6200 is 6.2 %.
    BalType r = Double2Bal(v / 1000.0, kBalQty, false);
    r.SetPercent(true);
    *rate = r;
    return true;
}

// The engine answers in cents: 16860000 becomes 168600.00.
bool CTaxTable::GetTaxLimit(TaxLawID law, BalType* limit, int32_t taxDate) {
    int32_t v = 0;
    if (!cc_GetTaxLimit(law, &v, taxDate != 0 ? taxDate : TodaysTaxDate())) {
        return false;
    }
    *limit = Double2Bal(v / 100.0, kBalDollar, false);
    return true;
}

// Loads the law to look at its option bits. The version tested is the one for the filing status
// and date now in givens 2 and 3; given 1 and the loaded version stay changed afterwards.
bool CTaxTable::needsOption(TaxLawID law, uint32_t bit) {
    if (law <= 0 || law > lawCount()) {
        return false;
    }
    cc_setgiven(1, law);
    cc_getlaw();
    return lawLoaded() && (loadedOptions() & bit) != 0;
}

bool CTaxTable::NeedsTaxRate(TaxLawID law) {
    return needsOption(law, kTakesRate);
}

bool CTaxTable::NeedsTaxLimit(TaxLawID law) {
    return needsOption(law, kTakesAmount);
}

int CTaxTable::GetUserInfo(TaxLawID, int32_t, TaxInfo*) {
    return 0;
}

TaxBase::Jurisdiction CTaxTable::JurisdictionOfState(int32_t state) {
    return state >= 1 && state <= 52 ? state : 0;
}

int32_t CTaxTable::StateOfJurisdiction(Jurisdiction jurisdiction) {
    return jurisdiction >= 1 && jurisdiction <= 52 ? jurisdiction : 0;
}

void CTaxTable::SetSharedTablePathForTests(const QString& path) {
    sharedPath() = path;
}

// Pointers got earlier from GetTaxTable are dead after this.
void CTaxTable::DropSharedForTests() {
    shared().reset();
}
