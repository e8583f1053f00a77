/*
 * Chooses a run's customers, gathers their receivable lines in one read of the transactions, and
 * turns each customer's lines into header values, aging balances and table rows.
 * PreparePrintStatements has to succeed first: it opens the connection, builds the customer
 * iterator and fills the per-customer lists that the later steps read. For one customer,
 * CalcAgingBals must run before ApplyAdditionalFilters, HeaderValues and TableRows, which use its
 * balances, and SortNewList before TableRows, which starts a job heading whenever the name
 * changes. Layout and texts come from field records indexed by field number, filled from defaults
 * or from a stored custom style. UpdateTxDates stands apart and writes the charges' dates over its
 * own connection.
 */
#include "sales/statements/StatementStyle.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintMgr.h"
#include "records/CustomStyle.h"
#include "records/ListRecords.h"
#include "sales/salesforms/SalesLists.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <algorithm>

namespace {

constexpr int16_t kViewStatementCharge = 25;
constexpr int kItemColumn = 10;
constexpr int16_t kViewInvoice = 4;
constexpr int16_t kViewCreditMemo = 6;
constexpr int16_t kViewPayment = 7;
// Positions used here: 1 goes before a document number, 2 between the prefix and the memo, 3 names
// a discount payment, 4 and 5 describe the opening and the closing row.
constexpr uint16_t kStatementWords = 6950;
constexpr uint16_t kTitles = 9950;
// Counted in UTF-8 bytes, not characters, so a text with accents reaches it sooner.
constexpr int kDescriptionBytes = 4999;

// Per field: placement, data type, on by default, default title.
struct StmtField {
    int16_t placement, dataType;
    bool on;
    int16_t title;
};
constexpr int16_t kLabel = 6, kDate = 4, kString = 3, kBalance = 0, kQty = 2;
// The index is the field number, as in kPrintBits and storedTitle; the three tables have to be
// kept in the same order and length.
constexpr std::array<StmtField, 29> kStmtFields{{
    {3, kLabel, true, 51},    {4, kDate, true, 1},     {6, kString, true, 3},   {0, kString, false, 6},
    {0, kDate, false, 7},     {0, kString, false, 8},  {0, kBalance, true, 45}, {0, kBalance, true, 46},
    {1, kString, true, 57},   {1, kString, true, 15},  {1, kString, false, 14}, {1, kQty, false, 17},
    {1, kBalance, false, 19}, {1, kBalance, true, 20}, {1, kBalance, true, 47}, {5, kBalance, true, 52},
    {5, kBalance, true, 53},  {5, kBalance, true, 54}, {5, kBalance, true, 55}, {5, kBalance, true, 56},
    {5, kBalance, true, 48},  {5, kBalance, true, 49}, {0, kString, false, 87}, {0, kString, false, 88},
    {0, kString, false, 84},  {0, kString, false, 86}, {0, kString, false, 85}, {0, kString, false, 89},
    {0, kString, false, 90},
}};

// Where the stored style keeps each field's print flag: word (0 printBits, 1 printBits2, 2 custInfo), bit.
constexpr std::array<std::pair<int, int>, 29> kPrintBits{{
    {0, 20}, {0, 0},  {0, 4},  {0, 2},  {0, 3}, {0, 16}, {1, 0}, {1, 1}, {0, 13}, {0, 9},
    {0, 8},  {0, 10}, {0, 11}, {0, 12}, {1, 2}, {1, 4},  {1, 4}, {1, 4}, {1, 4},  {1, 4},
    {1, 3},  {1, 4},  {2, 3},  {2, 2},  {2, 6}, {2, 4},  {2, 5}, {2, 1}, {2, 0},
}};

// Returns the address inside the given record, so that the same table serves reading and writing.
// Field 21 has no stored title and gives null; the field must be 0 to 28.
QString* storedTitle(CustomStyle& r, int field) {
    QString* titles[29] = {&r.title,
                           &r.dateTitle,
                           &r.billToTitle,
                           &r.termsTitle,
                           &r.dueDateTitle,
                           &r.repTitle,
                           &r.amountDueTitle,
                           &r.amountEncTitle,
                           &r.serviceDateTitle,
                           &r.descTitle,
                           &r.itemTitle,
                           &r.qtyTitle,
                           &r.rateTitle,
                           &r.amountTitle,
                           &r.balanceTitle,
                           &r.currentTitle,
                           &r.due130Title,
                           &r.due3160Title,
                           &r.due6190Title,
                           &r.dueOver90Title,
                           &r.amountDueFtrTitle,
                           nullptr,
                           &r.custInfoContactTitle,
                           &r.custInfoAltContactTitle,
                           &r.custInfoPhoneTitle,
                           &r.custInfoAltPhoneTitle,
                           &r.custInfoFaxTitle,
                           &r.custInfoEmailTitle,
                           &r.custInfoCcEmailTitle};
    return titles[field];
}

uint32_t* bitWord(CustomStyle& r, int word) {
    return word == 0 ? &r.printBits : word == 1 ? &r.printBits2 : &r.custInfoPrintBits;
}

// Null when there is no name list, when the number is zero or negative, or when the element is not
// a name; callers test for it.
const Name* nameRecord(int16_t recNum) {
    NamesEdList* list = gpNameList();
    return list && recNum > 0 ? dynamic_cast<const Name*>(list->GetElement(recNum)) : nullptr;
}

// A missing name answers 0 like a name without a parent, which ends the walks up a chain of jobs.
int16_t parentOf(int16_t recNum) {
    const Name* n = nameRecord(recNum);
    return n ? n->parent : 0;
}

BalType zero() {
    return kStmtZero;
}

bool filled(const BalType& b) {
    return !b.IsEmpty();
}

QString money(const BalType& b) {
    return filled(b) ? Money2NSString(b, 0) : QString();
}

// Unlike money, which leaves an empty amount blank, this prints it as a zero.
QString moneyEmptyAsZero(BalType b) {
    if (b.IsEmpty())
        b = zero();
    return Money2NSString(b, 0);
}

} // namespace

// Shares the table width by weight, caps each column at its largest width, then hands what is left
// to the columns from the left. Weights 1, 1, 2 with largest 100, 20, 400 in a table of 400 give
// shares 100, 100, 200; the cap makes them 100, 20, 200, and the missing 80 goes to the third
// column, making it 280.
std::vector<int32_t> StatementColumnWidths(const std::vector<int32_t>& weights,
                                           const std::vector<int32_t>& largest, int32_t table) {
    const size_t n = std::min(weights.size(), largest.size());
    std::vector<int32_t> width(n);
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::max(weights[i], 0);
    int32_t used = 0;
    for (size_t i = 0; i < n; ++i) {
        // The product is taken in 64 bits so that it cannot overflow. With no positive weight the
        // columns get equal shares; n is not zero here, because the loop would not have been
        // entered.
        const int64_t share = sum > 0 ? int64_t(std::max(weights[i], 0)) * table / sum : table / int64_t(n);
        width[i] = int32_t(std::min<int64_t>(share, largest[i]));
        used += width[i];
    }
    // This also places the units lost by the integer division. When each column has reached its
    // largest width, the columns together stay narrower than the table.
    for (size_t i = 0; i < n && used < table; ++i) {
        const int32_t more = std::min(table - used, std::max(largest[i] - width[i], 0));
        width[i] += more;
        used += more;
    }
    return width;
}

// Cuts between characters, so the result can be shorter than the limit: "Größe" cut to 3 bytes
// gives "Gr", because the two bytes of the next letter would make 4.
QString CutUtf8(const QString& text, int bytes) {
    if (text.toUtf8().size() <= bytes)
        return text;
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and copied as one unit; half of it would not be valid text.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, n).toUtf8().size());
        if (used + size > bytes)
            break;
        out += text.mid(i, n);
        used += size;
        i += n;
    }
    return out;
}

// An unpaid line whose open balance is empty or zero counts as untouched and is open by its whole
// amount: amount 80 with no open balance gives 80. A paid line, or one partly settled, gives the
// stored open balance.
BalType StatementOpenTargetBalance(const StmtLine& line) {
    if ((line.openBalance.IsEmpty() || IsZero(line.openBalance)) && !line.paid)
        return filled(line.amount) ? line.amount : zero();
    return line.openBalance;
}

// Both aging dates are worked out while the full line is at hand. CalcAgingBals can then follow
// the preference without needing the fields that are not kept.
StmtLine::StmtLine(uint32_t number, const Target& found)
    : recNum(number), master(found.master), name(found.name), view(found.view), date(found.date),
      dueDate(found.dueDate), latestLinkDate(found.latestLinkDate), agingByDue(GetAgingDate(found, false)),
      agingByDate(GetAgingDate(found, true)), amount(found.amount), openBalance(found.openBalance),
      paid(found.paid), isDiscount(found.isDiscount), isSource(found.isSource) {}

// Rebuilds a line for DatedOpenBalance: the base supplies what a StmtLine does not keep. The name
// and due date stay those of the base, and the record number travels separately.
Target StmtLine::openBalanceLine(const Target& base) const {
    Target t = base;
    t.master = master;
    t.view = view;
    t.date = date;
    t.latestLinkDate = latestLinkDate;
    t.amount = amount;
    t.openBalance = openBalance;
    t.paid = paid;
    t.isDiscount = isDiscount;
    t.isSource = isSource;
    return t;
}

// ---- Aging ----------------------------------------------------------------------------------------------

void InitAgeDates(DateType base, AgeDates* dates) {
    // The dates lie 0, 30, 60, 90 and 120 days before the base; DateToAgePeriod compares against
    // the first four.
    dates->d[0] = base;
    for (size_t k = 1; k < 5; ++k)
        dates->d[k] = DateAdd(dates->d[k - 1], -30);
}

// Period 0 is the base date or later, and each date belongs to the period it opens. A date 30 days
// before the base gives 1, one 45 days before gives 2, and anything older than 90 days gives 4.
int DateToAgePeriod(DateType date, const AgeDates& dates) {
    for (int k = 0; k < 4; ++k)
        if (!(date < dates.d[size_t(k)]))
            return k;
    return 4;
}

void ClearAgeBals(AgeBals* bals) {
    *bals = AgeBals{};
}

// The amount due takes every amount, but a zero or negative one goes to the credits whatever its
// date. ApplyCredits spreads those later, so the periods are not final until it has run.
void AddTxToAgeBals(DateType agingDate, BalType amount, AgeBals* bals, const AgeDates& dates) {
    if (amount.IsEmpty())
        amount = zero();
    bals->amountDue += amount;
    if (IsGTZero(amount))
        bals->period[size_t(DateToAgePeriod(agingDate, dates))] += amount;
    else
        bals->credits += amount;
}

// Uses the credits against the oldest period first. Credits of -100 against 30, 50, 0 and 10 in
// periods 4 to 1 clear all four and leave -10, which turns a period 0 of 40 into 30. The periods
// then add up to the amount due.
void ApplyCredits(AgeBals* bals) {
    for (int k = 4; k >= 1 && IsNonZero(bals->credits); --k) {
        BalType& period = bals->period[size_t(k)];
        const BalType owed = -bals->credits;
        // No more than the period holds is taken, so periods 1 to 4 are not pushed below zero by a
        // credit.
        const BalType applied = BalCompare(owed, period) > 0 ? period : owed;
        period -= applied;
        bals->credits += applied;
    }
    // A credit larger than the older periods ends here, so period 0 can become negative.
    bals->period[0] += bals->credits;
    bals->credits = zero();
}

// ---- Choosing names -------------------------------------------------------------------------------------

StatementCustJobIter::StatementCustJobIter(const StmtEdit& edit) : m_edit(edit) {
    // Without a name list there are no candidates, and First answers false.
    NamesEdList* list = gpNameList();
    if (!list)
        return;
    if (edit.whoseStatements == 1) {
        // Sized by the largest record number: names of a list with gaps still find their bit.
        m_hBitMap = std::make_shared<TFBitMap>(list->HighestUsedRecNum() + 1);
        EdListSelHandleToBitString(list, 1, edit.selection, *m_hBitMap);
    }
    // List positions count from 1. The candidates keep the order of the list's main index, which
    // is also the order of the statements unless they are sorted by postal code.
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        const Name* n = nameRecord(rec);
        // Hidden names are still taken; ApplyAdditionalFilters decides about them once their
        // balance is known.
        if (n && n->type == 0 && !n->GetDeleted())
            m_custRecNumArray.push_back(rec);
    }
    if (edit.byZip) {
        // The sort is stable, so customers with the same postal code stay in list order.
        std::stable_sort(m_custRecNumArray.begin(), m_custRecNumArray.end(), [](int16_t a, int16_t b) {
            const QString za = nameRecord(a)->postalCode[0].trimmed();
            const QString zb = nameRecord(b)->postalCode[0].trimmed();
            // Names without a code come first. Two empty codes compare as equal, which the sort
            // needs for a consistent order.
            if (za.isEmpty() || zb.isEmpty())
                return za.isEmpty() && !zb.isEmpty();
            return NSStringCompare(za, zb, 0) < 0;
        });
    }
}

// A name with a parent is a job. When statements are not made per job, a job is left out of
// choices 0 and 3, because PreparePrintStatements then passes its lines up to the names above it.
bool StatementCustJobIter::qualifies(int16_t rec) const {
    const Name* n = nameRecord(rec);
    if (!n)
        return false;
    const bool job = n->parent > 0;
    const bool perJob = m_edit.onePer == 1;
    switch (m_edit.whoseStatements) {
    case 0:
        return !job || perJob;
    case 1: {
        // A name selected itself qualifies even when it is a job and statements are not made per
        // job.
        if (m_hBitMap && m_hBitMap->GetBit(rec))
            return true;
        if (!perJob || !m_hBitMap)
            return false;
        // Per job, a selected name at any level above brings in the jobs below it. The guard ends
        // the walk after 64 steps if the parents form a loop.
        for (int16_t up = n->parent, guard = 0; up > 0 && guard < 64; up = parentOf(up), ++guard)
            if (m_hBitMap->GetBit(up))
                return true;
        return false;
    }
    case 2: {
        if (rec == m_edit.oneCustomer)
            return true;
        if (!perJob || !job)
            return false;
        // Here the top of the chain is compared with the chosen customer, where choice 1 accepts
        // any selected name on the way up.
        int16_t root = rec;
        for (int guard = 0; parentOf(root) > 0 && guard < 64; ++guard)
            root = parentOf(root);
        return root == m_edit.oneCustomer;
    }
    case 3:
        // The type is read from the job itself; it is not taken over from its parent.
        return n->nameType == m_edit.customerType && (!job || perJob);
    default:
        return false;
    }
}

// Starts over from the first candidate, so one iterator can be walked several times, as
// PreparePrintStatements does.
bool StatementCustJobIter::First(int16_t* recNum) {
    m_curIndex = 0;
    return Next(recNum);
}

// Resumes after the name given last. When it answers false, the caller's number is left as it was.
bool StatementCustJobIter::Next(int16_t* recNum) {
    while (m_curIndex < m_custRecNumArray.size()) {
        const int16_t rec = m_custRecNumArray[m_curIndex++];
        if (qualifies(rec)) {
            *recNum = rec;
            return true;
        }
    }
    return false;
}

int32_t StatementCustJobIter::GetItemCount() const {
    // Counts by testing each candidate again and does not move the position of a walk in progress.
    return int32_t(std::count_if(m_custRecNumArray.begin(), m_custRecNumArray.end(),
                                 [this](int16_t r) { return qualifies(r); }));
}

// ---- The per-customer lists -----------------------------------------------------------------------------

OldAndNewTxLists::Entry* OldAndNewTxLists::entry(int16_t name) {
    // Names from 0 up are found through a vector indexed by number, since this runs for each line
    // read and for each of its parents. Negative ones have no slot there and are looked up in the
    // map.
    if (name < 0) {
        const auto it = m_TxListsMap.find(name);
        return it == m_TxListsMap.end() ? nullptr : &it->second;
    }
    return size_t(name) < m_byName.size() ? m_byName[size_t(name)] : nullptr;
}

TxLists* OldAndNewTxLists::find(int16_t name) {
    Entry* e = entry(name);
    return e ? &e->lists : nullptr;
}

// Makes the lists of a name that is to receive lines. It has to run before the lines are read,
// because distribute drops a line for a name without an entry. Calling it again for the same name
// keeps the existing lists and slots.
TxLists& OldAndNewTxLists::add(int16_t name, bool withOld) {
    Entry& e = m_TxListsMap[name];
    if (name >= 0) {
        if (size_t(name) >= m_byName.size())
            m_byName.resize(size_t(name) + 1, nullptr);
        m_byName[size_t(name)] = &e;
    }
    // The old list exists only where asked for; an open-transaction statement has none.
    if (withOld && !e.lists.oldList)
        e.lists.oldList.emplace();
    // Nodes of the map stay where they are: the slots keep pointing at their lists.
    if (e.lists.oldList && e.oldSlot == kNoSlot) {
        e.oldSlot = uint32_t(m_slots.size());
        m_slots.push_back(&*e.lists.oldList);
        m_counts.push_back(0);
    }
    // m_slots and m_counts grow together, so one slot number serves both. The kNoSlot test keeps a
    // repeated add from registering a list twice.
    if (e.newSlot == kNoSlot) {
        e.newSlot = uint32_t(m_slots.size());
        m_slots.push_back(&e.lists.newList);
        m_counts.push_back(0);
    }
    return e.lists;
}

int16_t OldAndNewTxLists::parent(int16_t name) {
    if (name <= 0)
        return parentOf(name);
    // In this cache -1 means not looked up yet. A found parent is stored as at least 0, so a name
    // without a parent is not looked up again.
    if (size_t(name) >= m_parents.size())
        m_parents.resize(size_t(name) + 1, -1);
    int16_t& p = m_parents[size_t(name)];
    if (p < 0)
        p = std::max<int16_t>(parentOf(name), 0);
    return p;
}

// Notes which lists a line belongs to without filling them yet; settle does that. A line dated up
// to and including m_lowDate is old: with a period from 1 May the split is 30 April, so a line of
// 30 April is carried forward and one of 1 May is listed.
void OldAndNewTxLists::distribute(uint32_t recNum, const Target& line, bool exactName) {
    const bool old = !(m_lowDate < line.date);
    bool kept = false;
    const auto keep = [&](const Entry& e) {
        const uint32_t slot = old ? e.oldSlot : e.newSlot;
        if (slot == kNoSlot)
            return;
        // The line is stored once, by the first list that wants it. Other lists refer to it by
        // position, and a line nobody wants is not stored.
        if (!kept) {
            m_found.emplace_back(recNum, line);
            kept = true;
        }
        m_places.emplace_back(slot, uint32_t(m_found.size() - 1));
        ++m_counts[slot];
    };
    if (const Entry* own = entry(line.name))
        keep(*own);
    // With a statement per job the line stays with its own name; otherwise each name above that
    // has lists receives it too.
    if (exactName)
        return;
    for (int16_t up = parent(line.name), guard = 0; up > 0 && guard < 64; up = parent(up), ++guard)
        if (const Entry* e = entry(up))
            keep(*e);
}

void OldAndNewTxLists::settle() {
    // The counts allow each list to be reserved at its final size before it is filled, which
    // avoids growing many lists step by step.
    for (size_t s = 0; s < m_slots.size(); ++s) {
        m_slots[s]->reserve(m_slots[s]->size() + m_counts[s]);
        m_counts[s] = 0;
    }
    // The places are followed in the order they were noted, so each list keeps the order in which
    // the lines were read.
    for (const auto& [slot, line] : m_places)
        m_slots[slot]->push_back(m_found[line]);
    // Clearing alone would keep the memory, and the working copies are not needed once the lists
    // are filled.
    m_places.clear();
    m_places.shrink_to_fit();
    m_found.clear();
    m_found.shrink_to_fit();
}

// ---- The style ------------------------------------------------------------------------------------------

CStatementStyle::CStatementStyle() {
    mStyleType = 4;
    mFormKind = 5;
    mStyleNameIndex = 5;
    mFieldCount = 29;
    // Builds one resource entry per field from the table, keyed by the field number.
    for (size_t i = 0; i < kStmtFields.size(); ++i) {
        StyleResourceEntry e;
        e.w[0] = int16_t(i);
        e.w[2] = kStmtFields[i].on ? 1 : 0;
        // Two number runs: fields 0 to 21 go up by 4 from 12431, so field 21 gets 12515; fields 22
        // to 28 go up by 9 from 15801, so field 28 gets 15855.
        e.w[4] = int16_t(i <= 21 ? 12431 + 4 * i : 15801 + 9 * (i - 22));
        e.w[12] = kStmtFields[i].placement;
        e.w[14] = kStmtFields[i].dataType;
        e.w[18] = kStmtFields[i].title;
        mResMap[i] = e;
    }
    mPrintIDLimit = 60;
    mFormResID = 0;
    mFirstHeaderCustom = mLastHeaderCustom = mFirstItemCustom = mLastItemCustom = -1;
    mHeaderCustomCount = mItemCustomCount = 0;
    mHideGridExtras = mCustomizable = 0;
    mHasColumnSettings = false;
    mTitleBlockTop = 61;
    // The table's columns are fields 8 to 14 inclusive, hence the count of 7; the three values
    // have to change together.
    mFirstColumn = 8;
    mLastColumn = 14;
    mColumnCount = 7;
    const Prefs* prefs = PrefGetPref();
    // Without preferences the fixed layout is taken. The resource, the sub-document and the flag
    // all follow from this one choice.
    const bool fixed = !prefs || prefs->stmtType() != 3;
    mResID = fixed ? 13206 : 13203;
    mSubDoc = fixed ? 2 : 3;
    mResFlag = fixed;
    // The field records are created before m_GetDefaults writes into them.
    mEdit.fields.assign(kStyleFieldCount, StyleFieldRecord());
    m_GetDefaults();
}

CStatementStyle::~CStatementStyle() = default;

void CStatementStyle::m_GetDefaults() {
    for (int i = 0; i < 29; ++i) {
        StyleFieldRecord& f = field(i);
        f.print = f.screen = kStmtFields[size_t(i)].on ? 1 : 0;
        const int16_t t = kStmtFields[size_t(i)].title;
        f.title = t ? GetIndNSString(kTitles, uint16_t(t)) : QString();
    }
    // The aging fields follow field 21, so this has to come after the loop that sets field 21.
    for (int i = 15; i <= 19; ++i) {
        field(i).print = field(21).print;
        field(i).screen = field(21).screen;
    }
}

void CStatementStyle::m_CustomStyleToStyle(const CustomStyle& record) {
    // A copy is needed because bitWord and storedTitle hand out writable pointers.
    CustomStyle r = record;
    for (int i = 0; i < 29; ++i) {
        const auto [word, bit] = kPrintBits[size_t(i)];
        // Fields 15 to 19 and 21 read the same bit, so the aging band comes on or off as a whole.
        // The screen flags are not touched.
        field(i).print = (*bitWord(r, word) >> bit) & 1u ? 1 : 0;
        if (QString* t = storedTitle(r, i))
            field(i).title = *t;
    }
}

void CStatementStyle::m_StyleToCustomStyle(CustomStyle& record, const QString& name) const {
    // The record is replaced completely; anything the caller had put in it is lost.
    record = CustomStyle();
    record.name = name;
    record.delCount = 0;
    for (int i = 0; i < 29; ++i) {
        const auto [word, bit] = kPrintBits[size_t(i)];
        // The aging band's bit is field 21's.
        if (word == 1 && bit == 4 && i != 21)
            continue;
        uint32_t* w = bitWord(record, word);
        // The bit is set or cleared explicitly, so the outcome does not depend on the bits a fresh
        // record starts with.
        if (field(i).print)
            *w |= 1u << bit;
        else
            *w &= ~(1u << bit);
        if (QString* t = storedTitle(record, i))
            *t = field(i).title;
    }
}

// Switches the five aging periods together with field 21, whose flag decides the stored bit for
// all of them.
void CStatementStyle::SetShowAging(bool on) {
    for (int i : {15, 16, 17, 18, 19, 21}) {
        field(i).print = on ? 1 : 0;
        field(i).screen = on ? 1 : 0;
    }
}

QString CStatementStyle::GetTxTypeString(int16_t view, bool isDiscount) {
    // A discount is stored under the payment view, so it gets its own word before the view number
    // is used to pick the type name.
    if (view == kViewPayment && isDiscount)
        return GetIndNSString(kStatementWords, 3);
    return GetIndNSString(8500, uint16_t(view));
}

// Joins the names from the top down with colons, as in "Customer:Job", and remembers the result
// for the life of the style. A name changed in between keeps its earlier text here, and an unknown
// number gives an empty text.
const QString& CStatementStyle::fullName(int16_t name) {
    auto it = fullNames_.find(name);
    if (it == fullNames_.end()) {
        const Name* n = nameRecord(name);
        QString full = n ? n->name : QString();
        for (int16_t up = n ? n->parent : 0, guard = 0; up > 0 && guard < 64; up = parentOf(up), ++guard)
            if (const Name* p = nameRecord(up))
                full = p->name + QLatin1Char(':') + full;
        it = fullNames_.emplace(name, full).first;
    }
    return it->second;
}

// Returns a reference, so a caller can assign to it. While it is off, the next preparation passes
// no field list to the search.
bool& StatementReadsDeclared() {
    static bool on = true;
    return on;
}

namespace {

// The stored fields a statement reads of its lines: the sort by name and date, the aging (GetAgingDate,
// the dated and the statement's open balances), the statement charges' dates, and the table's lines and
// descriptions (each line's transaction is read again for its details).
std::shared_ptr<const LineFields> statementLineFields() {
    if (!StatementReadsDeclared())
        return nullptr;
    // A further field that the run reads from its search lines has to be named here, unless
    // DatedOpenBalanceFields already brings it.
    LineFields f{"recNum",         "masterMO", "nameMO",      "date", "dueDate",    "billedDate",
                 "usesBilledDate", "amount",   "openBalance", "paid", "isDiscount", "view"};
    f |= DatedOpenBalanceFields();
    return std::make_shared<const LineFields>(std::move(f));
}

} // namespace

// Answers false without a connection, when the search cannot be made, or when no customer
// qualifies.
bool CStatementStyle::PreparePrintStatements(StmtEdit& edit) {
    connection_ = store::TFCoreDataAccessHelper::newEditConnection();
    if (!connection_)
        return false;
    mCustIter_ = std::make_unique<StatementCustJobIter>(edit);
    // The base from which openBalanceLine rebuilds full lines.
    openBase_ = Target();
    if (LineFieldsCheck() != 0)
        PoisonLineFields(openBase_, LineFieldsCheck());
    // Dates given the wrong way round are exchanged in the caller's own record, so later steps see
    // them in order too.
    if (edit.to < edit.from)
        std::swap(edit.from, edit.to);
    const bool open = edit.kind == 1;
    // An open-transaction statement looks back from its statement date, the other kind from the
    // end of its period.
    const DateType end = open ? edit.statementDate : edit.to;
    TCritType crit;
    crit.accntCrit.crit = edit.arAccount;
    crit.accntCrit.exclusive = 1;
    crit.dateFrom = LowDate();
    crit.dateTo = end;
    if (open) {
        crit.paidFilter = 2;
        if (edit.pastDueOnly) {
            crit.dueFrom = LowDate();
            // The extra day makes the limit exclusive: with 30 days past due, the latest due date
            // taken is 31 days before the statement date, and a line exactly 30 days late is left
            // out.
            crit.dueTo = DateAdd(edit.statementDate, -(edit.daysPastDue + 1));
            crit.dueDateFallback = true;
        }
    }
    // For a period statement everything up to the day before its first day is brought forward. An
    // open-transaction statement has no old part, so its split lies at the lowest date.
    const DateType split = open ? LowDate() : DateAdd(edit.from, -1);
    mCustLists_ = std::make_unique<OldAndNewTxLists>(split);
    int16_t rec = 0;
    // All lists have to exist before the search below starts handing out lines.
    for (bool more = mCustIter_->First(&rec); more; more = mCustIter_->Next(&rec))
        mCustLists_->add(rec, !open);
    const bool exact = edit.onePer == 1;
    OldAndNewTxLists* lists = mCustLists_.get();
    // Receives each line as it is read and passes it on. The search itself is told to store
    // nothing, so a line that is not distributed here is gone.
    const TxListProc filter = [lists, exact](TxList&, int16_t message, TxUpdate* notice,
                                             int32_t recNum) -> int32_t {
        if (message == kTxListMsgTargRead && notice && notice->newTarg)
            lists->distribute(uint32_t(recNum), *notice->newTarg, exact);
        return 0;
    };
    std::unique_ptr<TxList> search =
        CreateTxList(*connection_, crit, filter, {}, {}, nullptr, 0,
                     kTxListNoStorage | kTxListNarrowRead | kTxListNarrowKeepsNotes, nullptr, {},
                     TxListFilterKind::Plain, statementLineFields());
    if (!search)
        return false;
    // The reading is done by the time the search is returned, so it can be dropped before the
    // lists are filled.
    search.reset();
    mCustLists_->settle();
    // This leaves the iterator past the first customer; a run over all of them has to begin with
    // First again.
    return mCustIter_->First(&rec);
}

// A line that no link ever reduced (untouched open balance, not paid) is open by its whole amount on any
// date: its links need not be read, one store query per line saved.
BalType CStatementStyle::datedOpen(const StmtLine& t, DateType date) const {
    if (!t.paid && !t.isDiscount && (t.openBalance.IsEmpty() || IsZero(t.openBalance))) {
        BalType whole = filled(t.amount) ? t.amount : zero();
        // A zero amount is answered as empty. AddTxToAgeBals turns it back into zero, so the
        // totals are unaffected.
        if (IsZero(whole))
            whole.SetEmptyDollar();
        return whole;
    }
    return DatedOpenBalance(*connection_, t.recNum, t.openBalanceLine(openBase_), date);
}

// An open-transaction statement uses the balance stored with the line. The other kind asks what
// was still open on the statement date, which can cost a store query per line.
BalType CStatementStyle::openValue(const StmtLine& l, const StmtPrintInfo& info) const {
    if (info.openTransactions)
        return StatementOpenTargetBalance(l);
    return datedOpen(l, info.statementDate);
}

// Answers true when nothing is due. Old lines count twice in different ways: their whole amounts
// make the balance forward, while what is still open of them is aged.
bool CStatementStyle::CalcAgingBals(StmtPrintInfo& info) {
    AgeBals b;
    const bool fromTx = PrefGetPref() && PrefGetPref()->ageFromTxDate();
    if (info.oldList)
        for (const StmtLine& l : *info.oldList) {
            b.balFwd += filled(l.amount) ? l.amount : zero();
            AddTxToAgeBals(fromTx ? l.agingByDate : l.agingByDue, datedOpen(l, info.statementDate), &b,
                           info.ageDates);
        }
    if (info.newList)
        for (const StmtLine& l : *info.newList) {
            // A listed statement charge gets the highest date, which puts it in period 0 however
            // old it is. A charge in the old list ages by its own dates.
            const DateType aging = l.view == kViewStatementCharge ? HighDate()
                                   : fromTx                       ? l.agingByDate
                                                                  : l.agingByDue;
            const BalType value = openValue(l, info);
            if (info.openTransactions && (value.IsEmpty() || IsZero(value)))
                continue;
            AddTxToAgeBals(aging, value, &b, info.ageDates);
        }
    // The credits are spread once all lines are in, because each one may reduce a period that a
    // later line adds to.
    ApplyCredits(&b);
    info.bals = b;
    return IsZero(b.amountDue);
}

// True means that the statement is kept. The balances must already be worked out.
bool CStatementStyle::ApplyAdditionalFilters(const StmtEdit& edit, const StmtPrintInfo& info) {
    const bool zeroDue = IsZero(info.bals.amountDue);
    if (edit.suppressZero && zeroDue)
        return false;
    const Name* n = nameRecord(info.customer);
    // A hidden customer with nothing due is dropped even when inactive customers are not
    // suppressed.
    if (n && n->GetIsHidden() && (edit.suppressInactive || zeroDue))
        return false;
    if (!info.newList)
        return true;
    if (edit.suppressNoActivity && info.newList->empty())
        return false;
    if (edit.suppressLessThan) {
        // The minimum is held against the sum of the amounts listed and carried forward, not
        // against the aged amount due. With a minimum of 5.00 a sum of 5.00 is kept and 4.99 is
        // dropped, as is any credit balance.
        BalType sum = zero();
        if (info.oldList)
            for (const StmtLine& l : *info.oldList)
                sum += filled(l.amount) ? l.amount : zero();
        for (const StmtLine& l : *info.newList)
            sum += info.openTransactions ? StatementOpenTargetBalance(l)
                                         : (filled(l.amount) ? l.amount : zero());
        if (BalCompare(sum, edit.minimum) < 0)
            return false;
    }
    return true;
}

// The result is empty for an unknown customer, the statement date for one without terms, and
// otherwise the date CalculateDueDate sets from the terms.
void CStatementStyle::CalcDueDate(const StmtPrintInfo& info, DateType& due) {
    due = DateType();
    const Name* n = nameRecord(info.customer);
    if (!n)
        return;
    due = info.statementDate;
    if (const Term* term = n->terms > 0 ? SalesLists().term(n->terms) : nullptr)
        CalculateDueDate(*term, &due, info.statementDate);
}

// Takes the charges of the new list; those before the period belong to the balance forward and are
// not noted for dating.
CStatementStyle::ChargeDates CStatementStyle::ChargesOf(const StmtPrintInfo& info) {
    ChargeDates out;
    out.billed = info.statementDate;
    CalcDueDate(info, out.due);
    if (info.newList)
        for (const StmtLine& l : *info.newList)
            if (l.view == kViewStatementCharge)
                out.charges.push_back(l.recNum);
    return out;
}

void CStatementStyle::SortNewList(TxLists& lists) {
    if (lists.sorted)
        return;
    std::stable_sort(lists.newList.begin(), lists.newList.end(),
                     [this](const StmtLine& a, const StmtLine& b) {
                         // Sorting by full name keeps a customer's jobs next to each other, which
                         // the job headings in TableRows rely on. The record number at the end
                         // gives lines of the same name and date a fixed order, so each pass
                         // prints them alike.
                         if (a.name != b.name) {
                             const int c = NSStringCompare(fullName(a.name), fullName(b.name), 0);
                             if (c != 0)
                                 return c < 0;
                         }
                         if (a.date != b.date)
                             return a.date < b.date;
                         return a.recNum < b.recNum;
                     });
    lists.sorted = true;
}

// All charges of all statements are saved in one transaction, and the first failed save stops the
// work. Without any charge it answers true and opens no connection.
bool CStatementStyle::UpdateTxDates(const std::vector<ChargeDates>& statements) {
    bool any = false;
    for (const ChargeDates& s : statements)
        any = any || !s.charges.empty();
    if (!any)
        return true;
    std::shared_ptr<TFConnection> c = store::TFCoreDataAccessHelper::newEditConnection();
    if (!c)
        return false;
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(*c);
    bool ok = true;
    for (size_t s = 0; s < statements.size() && ok; ++s)
        for (uint32_t recNum : statements[s].charges) {
            TargChange change(*c, recNum);
            bool changed = false;
            // Only an empty date is filled in, so a charge that was billed on an earlier statement
            // keeps its first billed date.
            if (change.after.billedDate.Get() == 0) {
                change.after.billedDate = statements[s].billed;
                changed = true;
            }
            // A due date that could not be worked out is not written.
            if (change.after.dueDate.Get() == 0 && statements[s].due.Get() != 0) {
                change.after.dueDate = statements[s].due;
                changed = true;
            }
            if (changed && !change.Save(*c)) {
                ok = false;
                break;
            }
        }
    // The transaction is ended first, with ok passed along, so it is closed even after a failed
    // save. Success needs both the saves and the ending to have gone well.
    return !store::TFCoreDataAccessHelper::endTransactionWithConnection(*c, ok).isSet() && ok;
}

// ---- The printed statement ------------------------------------------------------------------------------

std::array<QString, 29> CStatementStyle::HeaderValues(const StmtPrintInfo& info) {
    // The index is the field number. Field 7, the table columns 8 to 14 and field 21 stay empty;
    // the columns get their texts from TableRows.
    std::array<QString, 29> v;
    const Name* n = nameRecord(info.customer);
    v[0] = field(0).title;
    v[1] = DateToNSString(info.statementDate);
    if (n) {
        QStringList lines;
        for (const QString& a : n->addr)
            lines << a;
        // Empty lines at the end of the address are dropped; one between filled lines stays.
        while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
            lines.removeLast();
        v[2] = lines.join(QLatin1Char('\n'));
        if (const Term* term = n->terms > 0 ? SalesLists().term(n->terms) : nullptr)
            v[3] = term->name;
        DateType due;
        CalcDueDate(info, due);
        v[4] = due.Get() ? DateToNSString(due) : QString();
        if (const Name* rep = n->rep > 0 ? nameRecord(n->rep) : nullptr)
            v[5] = rep->initials;
        v[22] = n->contact1;
        v[23] = n->contact2;
        v[24] = n->tel1;
        v[25] = n->tel2;
        v[26] = n->faxNum;
        v[27] = n->email;
        v[28] = n->ccEmail;
    }
    // The amount due appears in two places, the header and the footer, and both show the same
    // value.
    v[6] = v[20] = moneyEmptyAsZero(info.bals.amountDue);
    for (int k = 0; k < 5; ++k)
        v[size_t(15 + k)] = moneyEmptyAsZero(info.bals.period[size_t(k)]);
    return v;
}

// The answer points into the edit buffer or into ownRead_, so it holds only until the buffer is
// filled again or this is called for another line.
const Target* CStatementStyle::ownLine(const StmtLine& line, const TEditType& edit) {
    if (edit.newT)
        for (int16_t k = 0; k <= edit.newT->lastTarg; ++k)
            if (uint32_t(TargOwnRecNum(edit.newT->targs[size_t(k)])) == line.recNum)
                return &edit.newT->targs[size_t(k)];
    // Not among the transaction's lines as the form holds them: read on its own.
    if (!TargetForRecNum(*connection_, line.recNum, ownRead_, true))
        return nullptr;
    return &ownRead_;
}

// Puts together, in this order, the type, the number, the due date, the original amount, the memo
// and the detail lines. The prefix flag notes whether a type or number came before, which decides
// about the separator ahead of the memo.
QString CStatementStyle::Description(const StmtLine& line, const TEditType& edit, const StmtPrintInfo& info) {
    const int16_t view = line.view;
    QString d;
    bool prefix = false;
    if (view != kViewStatementCharge) {
        d = GetTxTypeString(view, line.isDiscount);
        prefix = true;
    }
    const Target* own = ownLine(line, edit);
    QString memo = own ? own->memo : QString();
    // A statement charge without a description names its item where the statement has no item column (a
    // template's columns are its own: the built-in ones have none).
    const bool itemColumn = field(kItemColumn).print != 0 && !(gPrintMgr && gPrintMgr->templateBasedJob);
    if (view == kViewStatementCharge && memo.trimmed().isEmpty() && !itemColumn && edit.newT &&
        edit.newT->lastTarg >= 1)
        if (const int16_t item = edit.newT->targs[1].item; item > 0 && item != 32001)
            if (const Item* record = TransItem(*connection_, item))
                memo = record->name;
    // The line's own number comes first; if it has none, that of the transaction's first line is
    // used.
    QString number = own ? own->document.trimmed() : QString();
    if (number.isEmpty() && edit.newT && edit.newT->lastTarg >= 0)
        number = edit.newT->targs[0].document.trimmed();
    number = CutUtf8(number, 11);
    if (!number.isEmpty()) {
        if (prefix)
            d += QLatin1Char(' ');
        d += GetIndNSString(kStatementWords, 1) + number;
        prefix = true;
    }
    if (info.printDueDates && (view == kViewInvoice || view == kViewStatementCharge)) {
        // A line without a due date shows the one the customer's terms give for this statement.
        DateType due = line.dueDate;
        if (due.Get() == 0)
            CalcDueDate(info, due);
        d += QStringLiteral(" Due ") + DateToNSString(due) + QLatin1Char('.');
    }
    // The row's amount is what is still open here, so the original amount is named in the text.
    if (info.openTransactions && view == kViewInvoice)
        d += QStringLiteral(" Orig. Amount ") + Money2NSString(line.amount, kAmtCurrency) + QLatin1Char('.');
    const bool detailed = view == kViewInvoice || view == kViewCreditMemo || view == kViewStatementCharge;
    if (!memo.trimmed().isEmpty()) {
        d += info.showDetails && detailed ? QStringLiteral("\n") : QStringLiteral(" ");
        if (prefix) {
            const QString sep = GetIndNSString(kStatementWords, 2);
            d += sep.isEmpty() ? QStringLiteral(" ") : sep;
        }
        d += memo;
    }
    if (info.showDetails && detailed && edit.newT) {
        const TransType& t = *edit.newT;
        const auto typeOf = [this](int16_t item) { return TransItemType(*connection_, item); };
        for (int16_t k = 1; k <= t.lastTarg; ++k) {
            const Target& prev = t.targs[size_t(k - 1)];
            // The previous line is tested, so a type 11 line is still handled before the details
            // end.
            if (k > 1 && typeOf(prev.item) == 11)
                break;
            const Target& lk = t.targs[size_t(k)];
            const int16_t type = lk.item == 32001 ? 12 : typeOf(lk.item);
            if (type == 6)
                continue;
            // Rate and quantity are shown without a sign and the amount is turned round: a stored
            // quantity of -3 at 20 with amount -60 shows as 3 at 20 and 60, while a stored amount
            // of 60 shows as -60.
            BalType r = lk.unitPrice, q = lk.quantity, a = lk.amount;
            if (!r.IsEmpty() && r.IsNegative())
                r.Negate();
            if (!q.IsEmpty() && q.IsNegative())
                q.Negate();
            if (!a.IsEmpty())
                a.Negate();
            const Item* item = lk.item > 0 && lk.item != 32001 ? TransItem(*connection_, lk.item) : nullptr;
            QString itemName = item ? item->name : QString();
            // Types 10 and 11 take the tax form, ahead of the test for lines not to be printed, so
            // they appear even when marked that way. On a statement charge they are treated as
            // ordinary lines.
            if ((type == 10 || type == 11) && view != kViewStatementCharge) {
                d += QStringLiteral("\n--- Tax: ") + itemName + QStringLiteral(" @ ") + money(r) +
                     QStringLiteral(" = ") + money(a);
                continue;
            }
            if (lk.dontPrintTarg && type != 12)
                continue;
            // Types 7 and 12 get the stronger mark, unless the line before them is one that is not
            // printed.
            d += (type == 7 || type == 12) && !prev.dontPrintTarg ? QStringLiteral("\n=== ")
                                                                  : QStringLiteral("\n--- ");
            d += itemName.isEmpty() ? lk.memo : itemName;
            const bool rateFilled = !r.IsEmpty();
            const bool amountNonZero = !a.IsEmpty() && IsNonZero(a);
            if (rateFilled || amountNonZero) {
                // The quantity is compared as formatted text, so whatever would print as 1 counts
                // as one and the amount is shown without quantity and rate.
                const bool one = !q.IsEmpty() &&
                                 Money2NSString(q, 0) == Money2NSString(Double2Bal(1.0, kBalQty, false), 0);
                if (!one && amountNonZero && !q.IsEmpty())
                    d += QStringLiteral(", ") + Money2NSString(q, 0) + QStringLiteral(" @ ") +
                         Money2NSString(r, kAmtCurrency) + QStringLiteral(" = ") + money(a);
                else
                    d += QStringLiteral(" ") + Money2NSString(a.IsEmpty() ? zero() : a, kAmtCurrency);
            }
        }
    }
    // The limit covers the whole text, so with many details the last ones are cut off.
    return CutUtf8(d, kDescriptionBytes);
}

// Row kinds are 0 for the opening balance, 1 for a blank row, 2 for a job heading, 3 for a line
// and 4 for the closing amount due. The running balance in info starts again from zero, so each
// pass over the same statement gives the same figures.
std::vector<StatementRow> CStatementStyle::TableRows(StmtPrintInfo& info) {
    std::vector<StatementRow> rows;
    const bool balanceColumn = field(14).print != 0;
    info.runningBalance = zero();
    DateType due;
    CalcDueDate(info, due);
    {
        StatementRow r;
        r.kind = 0;
        r.date = DateToNSString(info.dayBefore);
        r.description = GetIndNSString(kStatementWords, 4);
        const BalType fwd = info.openTransactions ? zero() : info.bals.balFwd;
        // Without a balance column the opening figure moves to the amount column, or it would not
        // be seen.
        if (!balanceColumn)
            r.amount = moneyEmptyAsZero(info.bals.balFwd);
        info.runningBalance += fwd;
        r.balance = moneyEmptyAsZero(info.runningBalance);
        rows.push_back(r);
    }
    // No name has this number, so the first job gets its heading.
    int16_t previous = -1;
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (info.newList && edit)
        for (const StmtLine& l : *info.newList) {
            // One buffer is filled again for each line. If a transaction cannot be read, the rows
            // made so far are returned without the closing row.
            if (!FillTEditBuffer(*connection_, uint32_t(l.master), *edit, 1, false))
                return rows;
            // The balance of the whole transaction is tested here, so a line is left out when its
            // transaction has nothing open.
            if (info.openTransactions && edit->newT &&
                IsZero(OpenTransactionBalance(*connection_, *edit->newT)))
                continue;
            const Name* n = nameRecord(l.name);
            // Lines of the customer itself get no heading; a change to another job does.
            if (n && n->parent > 0 && l.name != previous) {
                rows.push_back({1, {}, {}, {}, {}, {}, {}, {}});
                StatementRow h;
                h.kind = 2;
                const QString full = fullName(l.name);
                // The part up to the first colon, the customer, is dropped: "Customer:Job:Part"
                // becomes "Job:Part".
                const qsizetype colon = full.indexOf(QLatin1Char(':'));
                const QString job = colon < 0 ? full : full.mid(colon + 1);
                h.description = CutUtf8(job, kDescriptionBytes);
                if (job.toUtf8().size() < 209)
                    h.description += QLatin1Char('-');
                rows.push_back(h);
            }
            previous = l.name;
            StatementRow r;
            r.kind = 3;
            r.date = DateToNSString(l.date);
            r.description = Description(l, *edit, info);
            if (l.view == kViewStatementCharge && edit->newT && edit->newT->lastTarg >= 1) {
                const Target& first = edit->newT->targs[1];
                if (const Item* item = first.item > 0 ? TransItem(*connection_, first.item) : nullptr)
                    r.item = item->name;
                // An empty quantity counts as 1; a stored one has its sign turned, so -2 shows as
                // 2.
                BalType q = first.quantity;
                if (q.IsEmpty())
                    q = Double2Bal(1.0, kBalQty, false);
                else
                    q.Negate();
                r.quantity = Money2NSString(q, 0);
                r.rate = money(first.unitPrice);
            }
            // The running balance adds the same figure that the row shows, so the two columns
            // agree from row to row.
            const BalType amount = info.openTransactions ? StatementOpenTargetBalance(l)
                                                         : (filled(l.amount) ? l.amount : zero());
            r.amount = Money2NSString(amount, 0);
            info.runningBalance += amount;
            r.balance = Money2NSString(info.runningBalance, 0);
            rows.push_back(r);
        }
    // The closing row stands in for field 20: it is added when the footer does not print the
    // amount due.
    if (field(20).print == 0) {
        StatementRow r;
        r.kind = 4;
        r.date = due.Get() ? DateToNSString(due) : QString();
        r.description = GetIndNSString(kStatementWords, 5);
        if (!balanceColumn)
            r.amount = moneyEmptyAsZero(info.bals.amountDue);
        r.balance = moneyEmptyAsZero(info.bals.amountDue);
        rows.push_back(r);
    }
    return rows;
}

FormStyle* StatementStyleProc() {
    // Gives null when memory runs out instead of throwing; otherwise the new style belongs to the
    // caller.
    return new (std::nothrow) CStatementStyle();
}
