/*
 * Reads, prorates and stores monthly budgets kept by calendar year, account, name and class. Range
 * queries go period by period through GetBudget, which applies the criteria, to ReadBudget, which
 * asks either the cache or the store. Between FillBudgetCache and ClearBudgetCache the cache alone
 * answers reads, and PutBudget keeps it in step with what it writes. The fiscal functions sit on
 * top: they spread one fiscal year over two calendar records and switch signs on the way in and
 * out.
 */
#include "reports/axes/Budgets.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/ErrorHandler.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/ReportCells.h"
#include "store/Context.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace {

const QString& kBudgets = cBudgetsTableID;

struct Key {
    int16_t year, account, name, clas;
    bool operator==(const Key&) const = default;
};
// The casts to quint16 matter: a negative part would otherwise be sign-extended to 64 bits and set
// all the bits of the parts above it.
size_t qHash(const Key& k, size_t seed = 0) {
    return ::qHash((quint64(quint16(k.year)) << 48) | (quint64(quint16(k.account)) << 32) |
                       (quint64(quint16(k.name)) << 16) | quint64(quint16(k.clas)),
                   seed);
}
Key keyOf(const SaveBud& r) {
    return {r.year, r.account, r.nameRID, r.classRID};
}

// The budget pass's copy of every budget, by its whole key.
std::optional<QHash<Key, BudAmountsType40>>& cache() {
    // Disengaged means that reads go to the store. Engaged, even when empty, means that a missing
    // key is a missing budget.
    static std::optional<QHash<Key, BudAmountsType40>> c;
    return c;
}

store::Context* mainContext() {
    TFConnection* c = ReportLists().connection ? ReportLists().connection() : nullptr;
    return c ? c->managedObjectContext() : nullptr;
}

// Every query names all four key fields, so that a store lookup and a cache lookup find the same budget.
store::Predicate keyPredicate(const SaveBud& r) {
    return store::Predicate::format(
        QStringLiteral("year == %d && account == %d && nameRID == %d && classRID == %d"),
        {qint64(r.year), qint64(r.account), qint64(r.nameRID), qint64(r.classRID)});
}

BalType money(double x) {
    return Double2Bal(x, kBalDollar, false);
}

void addWhole(BudPeriod* p, const BudAmountsType40& r, int month) {
    p->amount = BalAdd(p->amount, r.monthAmounts[month - 1]);
}
// Adds the fraction f of a month, rounded to a money amount. The period is marked as prorated even
// when the month is empty, so it can still be given rounding cents later.
void addBy(BudPeriod* p, const BudAmountsType40& r, int month, double f) {
    if (f == 1.0) {
        addWhole(p, r, month);
        return;
    }
    const BalType m = r.monthAmounts[month - 1];
    p->prorated = 1;
    if (m.IsEmpty())
        return;
    p->amount = BalAdd(p->amount, money(f * Bal2Double(m)));
}

bool readYear(BudAmountsType40* work, int16_t year, const TCritType* criteria) {
    work->year = year;
    return GetBudget(work, criteria);
}

} // namespace

// Returned by reference, so the lookup can be replaced. The default yields -1 for an account that
// is not in the list.
std::function<int16_t(int16_t)>& BudgetAccountTypes() {
    static std::function<int16_t(int16_t)> types = [](int16_t account) -> int16_t {
        const Accnt* a = ListAccnt(account);
        return a ? a->type : int16_t(-1);
    };
    return types;
}

// A negative count gives a range without periods, which BudGetDateRange answers with false.
BudDateRange BudAllocDateRange(int16_t count) {
    BudDateRange r;
    r.periods.resize(size_t(std::max<int16_t>(count, 0)));
    return r;
}

void FillBudgetCache() {
    // Engaged before the connection is checked: without a context the pass runs on an empty cache
    // and finds no budgets.
    cache().emplace();
    store::Context* c = mainContext();
    if (!c)
        return;
    for (const store::ObjectPtr& o : c->fetch(store::FetchRequest(kBudgets))) {
        BudAmountsType40 r;
        Entity2Object(*o, r);
        cache()->insert(keyOf(r), r);
    }
}

void ClearBudgetCache() {
    cache().reset();
}

void Clear12BudgetBals(BudAmountsType40* record) {
    for (int m = 0; m < 12; ++m)
        record->monthAmounts[m] = DollarType();
}

// The key fields of the record must be set by the caller. A miss in the cache leaves the amounts
// as they were, while a miss in the store clears them; GetBudget evens this out.
bool ReadBudget(BudAmountsType40* record) {
    if (!record)
        return false;
    if (cache()) {
        const auto it = cache()->constFind(keyOf(*record));
        if (it == cache()->constEnd())
            return false;
        for (int m = 0; m < 12; ++m)
            record->monthAmounts[m] = it->monthAmounts[m];
        return true;
    }
    store::Context* c = mainContext();
    std::vector<store::ObjectPtr> found;
    if (c)
        found = c->fetch(store::FetchRequest(kBudgets, keyPredicate(*record)));
    if (found.empty()) {
        Clear12BudgetBals(record);
        return false;
    }
    Entity2Object(*found.front(), *record);
    return true;
}

bool GetBudget(BudAmountsType40* record, const TCritType* criteria) {
    if (!record)
        return false;
    if (criteria) {
        // A zero key part means not narrowed and is not tested. A record outside the criteria
        // comes back with its amounts untouched.
        if ((record->account && !TxlAccntInCrit(criteria, record->account)) ||
            (record->nameRID && !NameInCrit(*criteria, record->nameRID)) ||
            (record->classRID && !ClassInCrit(*criteria, record->classRID)))
            return false;
    }
    if (!ReadBudget(record)) {
        Clear12BudgetBals(record);
        return false;
    }
    return true;
}

// Adds to p->amount without resetting it, so the caller sets the starting value. Both dates are
// inclusive. The result is true if a budget was found for at least one of the years touched.
bool BudGetPeriod(BudPeriod* p, BudAmountsType40* work, const TCritType* criteria) {
    if (!p || !work)
        return false;
    p->prorated = 0;
    const int d1 = p->start.GetDay(), m1 = p->start.GetMonth(), y1 = p->start.GetYear();
    const int d2 = p->end.GetDay(), m2 = p->end.GetMonth(), y2 = p->end.GetYear();
    bool found = readYear(work, int16_t(y1), criteria);
    const int D1 = DaysInMonth(m1, y1);
    // Within one month, the 1st to the 15th and the 16th to the end count as exact halves whatever
    // the month's length. Other spans go by days: March 10 to 19 is 10/31.
    if (y1 == y2 && m1 == m2) {
        if (d1 == 1 && d2 == D1)
            addWhole(p, *work, m1);
        else if ((d1 == 1 && d2 == 15) || (d1 == 16 && d2 == D1))
            addBy(p, *work, m1, 0.5);
        else
            addBy(p, *work, m1, double(d2 + 1 - d1) / D1);
        return found;
    }
    // The work record holds one year at a time, so the months of a year must be added before the
    // next year is read. November 21, 2023 to February 10, 2024 adds 10/30 of November, all of
    // December, then from the 2024 record all of January and 10/29 of February.
    if (d1 == 1)
        addWhole(p, *work, m1);
    else
        addBy(p, *work, m1, double(D1 + 1 - d1) / D1);
    for (int m = m1 + 1; m <= (y2 == y1 ? m2 - 1 : 12); ++m)
        addWhole(p, *work, m);
    for (int y = y1 + 1; y < y2; ++y) {
        found = readYear(work, int16_t(y), criteria) || found;
        for (int m = 1; m <= 12; ++m)
            addWhole(p, *work, m);
    }
    if (y2 != y1) {
        found = readYear(work, int16_t(y2), criteria) || found;
        for (int m = 1; m < m2; ++m)
            addWhole(p, *work, m);
    }
    const int D2 = DaysInMonth(m2, y2);
    if (d2 == D2)
        addWhole(p, *work, m2);
    else if (d2 == 15)
        addBy(p, *work, m2, 0.5);
    else
        addBy(p, *work, m2, double(d2) / D2);
    return found;
}

bool BudGetDateRange(BudDateRange* r, const TCritType* criteria) {
    if (!r || r->periods.empty())
        return false;
    BudAmountsType40 work;
    work.account = r->account;
    work.nameRID = r->name;
    work.classRID = r->clas;
    const int16_t type = r->account ? BudgetAccountTypes()(r->account) : int16_t(-1);
    const bool balanceSheet = type >= 0 && DoAccntTypesMatch(type, 17);
    BalType total = DollarType(0, 0, true);
    bool found = false;
    for (BudPeriod& p : r->periods) {
        p.amount = DollarType();
        // For these account types a period shows the budget of the month it ends in; nothing is
        // summed or prorated.
        if (balanceSheet) {
            found = readYear(&work, int16_t(p.end.GetYear()), criteria) || found;
            p.amount = work.monthAmounts[p.end.GetMonth() - 1];
        } else if (BudGetPeriod(&p, &work, criteria)) {
            total = BalAdd(total, p.amount);
            found = true;
        }
    }
    if (!found || balanceSheet || r->periods.size() == 1)
        return found;
    // The span from the first start to the last end is computed in one piece as the figure the
    // periods must add up to. This relies on periods that are in order and follow each other
    // without gaps.
    BudPeriod whole;
    whole.start = r->periods.front().start;
    whole.end = r->periods.back().end;
    whole.amount = DollarType(0, 0, true);
    if (!BudGetPeriod(&whole, &work, criteria))
        return found;
    // The cents lost to rounding go back to the prorated periods, latest first.
    int64_t cents = std::llround((Bal2Double(whole.amount) - Bal2Double(total)) * 100.0);
    const BalType unit = cents < 0 ? BalCreate(kBalNegative, 0, 1) : BalCreate(kBalPositive, 0, 1);
    // Each round gives one cent to each prorated period until none is left. A $100.00 month of 30
    // days cut into three tens gives 33.33 each, 99.99 in all; the one cent goes to the last
    // period, making it 33.34.
    while (cents != 0) {
        bool met = false;
        for (auto it = r->periods.rbegin(); it != r->periods.rend() && cents != 0; ++it) {
            if (!it->prorated)
                continue;
            met = true;
            it->amount = BalAdd(it->amount, unit);
            cents += cents < 0 ? 1 : -1;
        }
        // Without a prorated period no round could reduce the difference, so the loop has to be
        // left here.
        if (!met) {
            TF_ERROR(kBudgetNoProratedPeriod, int32_t(cents), 1);
            break;
        }
    }
    return found;
}

bool PutBudget(store::TFCoreDataAccess& connection, BudAmountsType40* record) {
    if (!record)
        return false;
    // A record without account, name and class has nothing to be filed under; it counts as success
    // and nothing is written.
    if (!record->account && !record->nameRID && !record->classRID)
        return true;
    // A budget is narrowed to a name or to a class, never both.
    if (record->nameRID && record->classRID)
        return false;
    bool allEmpty = true;
    for (int m = 0; m < 12; ++m)
        allEmpty = allEmpty && record->monthAmounts[m].IsEmpty();
    // Twelve empty months are stored as no record at all, so an existing one is deleted.
    if (allEmpty) {
        if (cache())
            cache()->remove(keyOf(*record));
        return !DBDeleteRecords(connection, cBudgetsTableID, keyPredicate(*record)).isSet();
    }
    store::Context* c = connection.managedObjectContext();
    if (!c || !store::BeginTransaction(connection))
        return false;
    std::vector<store::ObjectPtr> found = c->fetch(store::FetchRequest(kBudgets, keyPredicate(*record)));
    store::ObjectPtr o = found.empty() ? c->insert(kBudgets) : found.back();
    bool ok = bool(o);
    if (ok) {
        Object2Entity(*record, *o);
        ok = !store::CommitPendingChanges(connection).isSet();
    }
    // EndTransaction stands first in the expression so that it also runs after a failure; with ok
    // on the left, the transaction would stay open.
    ok = !store::EndTransaction(connection, ok).isSet() && ok;
    if (ok && cache())
        cache()->insert(keyOf(*record), *record);
    return ok;
}

// Negates the months unless the account's type has a positive sign; a record without an account,
// or with an unknown one, is negated too. Applying it twice restores the record.
void FlipBudget(BudAmountsType40* record) {
    if (!record)
        return;
    const int16_t type = record->account ? BudgetAccountTypes()(record->account) : int16_t(-1);
    if (record->account && type >= 0 && GetATypeSign(type) > 0)
        return;
    for (int m = 0; m < 12; ++m)
        if (!record->monthAmounts[m].IsEmpty())
            record->monthAmounts[m] = BalNegate(record->monthAmounts[m]);
}

void GetFiscalBudget(BudAmountsType40* record) {
    if (!record)
        return;
    const int f = PrefGetPref()->fiscalBegin();
    if (f <= 1) {
        GetBudget(record, nullptr);
    } else {
        // The record's year is the calendar year in which the fiscal year begins. With a July
        // start (f = 7), July to December of that year fill places 0 to 5, and January to June of
        // the next fill 13 - 7 + 1 - 1 = 6 to 11.
        BudAmountsType40 work;
        work.Set(record);
        GetBudget(&work, nullptr);
        for (int m = f; m <= 12; ++m)
            record->monthAmounts[m - f] = work.monthAmounts[m - 1];
        work.year = int16_t(record->year + 1);
        GetBudget(&work, nullptr);
        for (int m = 1; m < f; ++m)
            record->monthAmounts[13 - f + m - 1] = work.monthAmounts[m - 1];
    }
    FlipBudget(record);
}

bool PutFiscalBudget(store::TFCoreDataAccess& connection, BudAmountsType40* record) {
    if (!record)
        return false;
    FlipBudget(record);
    const int f = PrefGetPref()->fiscalBegin();
    bool ok = true;
    if (f <= 1) {
        ok = PutBudget(connection, record);
    } else {
        BudAmountsType40 work;
        work.Set(record);
        // Each calendar record is read before it is overlaid, because its other months belong to a
        // neighbouring fiscal year. With a July start, January to June of this record would
        // otherwise be lost.
        GetBudget(&work, nullptr);
        for (int m = f; m <= 12; ++m)
            work.monthAmounts[m - 1] = record->monthAmounts[m - f];
        ok = PutBudget(connection, &work);
        work.Set(record);
        work.year = int16_t(record->year + 1);
        GetBudget(&work, nullptr);
        for (int m = 1; m < f; ++m)
            work.monthAmounts[m - 1] = record->monthAmounts[13 - f + m - 1];
        // PutBudget comes before ok, so the second year is written even if the first failed.
        ok = PutBudget(connection, &work) && ok;
    }
    // Undoes the flip made on entry, so the caller gets its record back with the signs it passed
    // in.
    FlipBudget(record);
    return ok;
}

// Splits a key into its two 16-bit halves: 0x00050003 gives low 3 and high 5. Either pointer may
// be null.
void BudgetDecomposeKey(int32_t key, int16_t* low, int16_t* high) {
    if (low)
        *low = int16_t(key & 0xFFFF);
    if (high)
        *high = int16_t((uint32_t(key) >> 16) & 0xFFFF);
}
