/*
 * Loads what can be billed to one customer:job into the lists of a TmExpEdit and keeps the choices
 * and totals in step. TmExpFillLists reads expense lines, item lines and time activities from the
 * store, leaves trips to the mileage hooks, and flags rows the open transaction already bills. The
 * toggle, typing and select-all functions change a row's state and then recalculate its tab. Each
 * tab's sum is kept in the shared state, and TeRecalcFinalTotal adds the stored sums, so a tab's
 * sum must be current before it runs. Hidden and billed rows are written back later, by
 * BillableLines.cpp.
 */
#include "timejobs/billing/BillableCosts.h"

#include "core/base/CarbonResourceMgr.h"
#include "records/AccountRecords.h"
#include "records/RecordConverters.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/RowValues.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "timejobs/time/TActList.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QSet>

#include <algorithm>
#include <map>

// The constructor and destructor are defined here because the header only forward-declares
// TransType and TActList, and the unique_ptr members need the complete types to destroy them.
TmExpEdit::TmExpEdit() = default;
TmExpEdit::~TmExpEdit() = default;

// One set of hooks for the whole program, built on the first call. Each function can be empty, and
// calling an empty std::function throws, so callers test it first.
BillableMileageHooks& billableMileageHooks() {
    static BillableMileageHooks hooks;
    return hooks;
}

namespace {

constexpr int kExpenseMemoBytes = 100, kItemMemoBytes = 99;
// Sales views (deposit, invoice, sales receipt, credit memo, payment) never hold item costs to bill; an
// item adjustment holds no expense to bill.
constexpr int16_t kItemAdjustmentView = 18;

// A text cut to at most n bytes of UTF-8, never inside a character.
QString cutToBytes(const QString& text, int n) {
    // The size is measured again after each cut because a character takes one to four bytes. With
    // n = 100, 99 ASCII letters followed by é make 101 bytes; dropping the é leaves 99, not 100.
    QString out = text;
    while (out.toUtf8().size() > n) {
        // A character outside the basic plane is two UTF-16 units. Both go together, or half a
        // pair would stay at the end of the text.
        out.chop(out.size() > 1 && out.at(out.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return out;
}

BalType limitAmount() {
    return BalType(100000000, 0, kBalDollar, true, false);
}

// The limit itself is already too large: the test is strictly less, and on the absolute value, so
// a large negative amount fails as well. An amount that carries an error fails before any
// comparison.
bool withinLimit(BalType amount) {
    return !amount.IsError() && BalAbsCompare(amount, limitAmount()) < 0;
}

BalType zeroMoney() {
    return BalType(0, 0, kBalDollar, true, false);
}

// Gives zero for no item, an unknown item or one without a sales price. TeItemInitCreateTxList
// relies on that zero to fall back to the cost line's own price.
BalType itemPrice(int16_t item) {
    const Item* i = item > 0 ? ListItem(item) : nullptr;
    return i && i->salesPrice ? i->salesPrice->bal() : zeroMoney();
}

// Expense lines bill costs posted to cost of goods, expense and other expense accounts.
bool isCostAccount(int16_t accnt) {
    // The same three types are repeated in the query of TeHasUnbilledRecords, which has to accept
    // the same accounts as this test.
    const Accnt* a = accnt > 0 ? ListAccnt(accnt) : nullptr;
    return a && (a->type == 11 || a->type == 12 || a->type == 14);
}

// The store's condition on a customer:job's billable lines of the kind (with or without an item).
store::Predicate billablePredicate(const store::ObjectPtr& job, bool items) {
    // The expense lines' account types are tested as the rows are read (the accounts are in memory).
    const QString kind =
        items ? QStringLiteral("itemMO != nil AND payItem == 0 AND NOT (view IN {2, 4, 5, 6, 7})")
              : QStringLiteral("itemMO == nil AND view != %1").arg(kItemAdjustmentView);
    // The condition isReimb == 0 is what keeps a line on offer. hideCostLine in BillableLines.cpp
    // sets it to 2, and the line then drops out of these lists.
    return store::Predicate::andOf(
        {store::Predicate::fmt(QStringLiteral("nameMO == %@"), job),
         store::Predicate::format(QStringLiteral("isReimb == 0 AND isSource == NO AND ") + kind)});
}

// The memos of the transactions' source lines, for lines of their own without one.
void fillEmptyMemos(store::Context& context, const QVariantList& masters, std::map<int32_t, QString>& memos) {
    if (masters.isEmpty()) {
        return;
    }
    // Through the headers, whose first line is the source line.
    store::FetchRequest sources(
        QStringLiteral("masters"),
        store::Predicate::format(QStringLiteral("recNum IN %@"), {QVariant(masters)}));
    // The callback reads the columns by position, so recNum must stay first and the memo second. A
    // header that is not found gets no entry, and the callers' lookup with [] then yields an empty
    // text.
    sources.propertiesToFetch = {QStringLiteral("recNum"), QStringLiteral("firstTargMO.memo")};
    store::fetchRows(context, sources, [&](const store::FetchedRow& row) {
        memos[int32_t(row.integer(0))] = row.isNull(1) ? QString() : row.text(1);
    });
}

// Null stands for no context, a job number of 0 or less, or a name that was not found. The lists
// treat it as a job with nothing to bill.
store::ObjectPtr jobObject(store::TFCoreDataAccess& connection, int16_t customerJob) {
    store::Context* context = connection.managedObjectContext();
    return context && customerJob > 0 ? RecNumToObject(QStringLiteral("names"), *context, customerJob)
                                      : nullptr;
}

// The customer:job's billable item lines, oldest first, read from the store with one fetch; the memo of
// an empty line comes from its transaction's source line.
std::vector<Target> billableItemLines(store::TFCoreDataAccess& connection, int16_t customerJob) {
    std::vector<Target> out;
    const store::ObjectPtr job = jobObject(connection, customerJob);
    if (!job) {
        return out;
    }
    store::Context& context = *connection.managedObjectContext();
    store::FetchRequest request(QStringLiteral("targs"), billablePredicate(job, true));
    store::Error error;
    const std::vector<store::ObjectPtr> found = context.fetch(request, &error);
    // A failed fetch gives an empty list, the same result as a job without item lines.
    if (error.isSet()) {
        return out;
    }
    out.reserve(found.size());
    QVariantList needMemo;
    for (const store::ObjectPtr& o : found) {
        Target line;
        Target_Entity2Object(*o, line);
        // Set separately after the conversion: the record number breaks ties in the sort below and
        // becomes the row's recNum.
        line.thisTarg = o->value(u"recNum").toInt();
        // Collected here so that one fetch after the loop reads all the missing memos. A line with
        // master 0 has no header to ask.
        if (line.memo.isEmpty() && line.master != 0) {
            needMemo.append(line.master);
        }
        out.push_back(std::move(line));
    }
    std::map<int32_t, QString> memos;
    fillEmptyMemos(context, needMemo, memos);
    for (Target& line : out) {
        if (line.memo.isEmpty()) {
            line.memo = memos[line.master];
        }
    }
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
        return a.date != b.date ? a.date < b.date : a.thisTarg < b.thisTarg;
    });
    return out;
}

TActCriteria unbilledTimeCriteria(int16_t customerJob) {
    TActCriteria criteria;
    criteria.jobCrit.crit = customerJob;
    criteria.jobCrit.types = 1;
    criteria.jobCrit.nonBlank = 1;
    criteria.jobCrit.exclusive = 1;
    criteria.billingStatus = 2;
    return criteria;
}

QString itemDescription(int16_t item) {
    const Item* i = item > 0 ? ListItem(item) : nullptr;
    return i ? i->desc : QString();
}

template <class Row>
BalType chosenSum(const std::vector<Row>& rows) {
    BalType sum = zeroMoney();
    for (const Row& r : rows) {
        if (r.use == kTmExpChosen) {
            sum = BalAdd(sum, r.amount);
        }
    }
    return sum;
}

// Choosing a hidden row also brings it back, so a row is not both chosen and hidden. toggleHide
// keeps the same rule from its side.
template <class Row>
void toggleUse(Row& r) {
    if (r.use == kTmExpInThisForm) {
        return;
    }
    if (r.use == kTmExpNotChosen) {
        r.use = kTmExpChosen;
        r.deleteIt = 0;
    } else {
        r.use = kTmExpNotChosen;
    }
}

// Hiding a chosen row drops the choice, and showing it again does not restore it: a chosen row
// that is hidden and then shown ends as not chosen.
template <class Row>
void toggleHide(Row& r) {
    if (r.use == kTmExpInThisForm) {
        return;
    }
    r.deleteIt = r.deleteIt ? 0 : 1;
    if (r.deleteIt && r.use == kTmExpChosen) {
        r.use = kTmExpNotChosen;
    }
}

template <class Row>
void selectAll(std::vector<Row>& rows, bool choose) {
    for (Row& r : rows) {
        if (!r.deleteIt && r.use != kTmExpInThisForm) {
            r.use = choose ? kTmExpChosen : kTmExpNotChosen;
        }
    }
}

// The function is compiled for all four row types, so callers pass a lambda with an auto&
// parameter that uses just what the rows have in common. A row index past the end of the list is
// ignored.
template <class F>
void forTab(TmExpEdit& s, TmExpTab tab, size_t row, F f) {
    switch (tab) {
    case kTmExpExpenses:
        if (row < s.expenses.size()) {
            f(s.expenses[row]);
        }
        break;
    case kTmExpTime:
        if (row < s.time.size()) {
            f(s.time[row]);
        }
        break;
    case kTmExpItems:
        if (row < s.items.size()) {
            f(s.items[row]);
        }
        break;
    case kTmExpMileage:
        if (row < s.mileage.size()) {
            f(s.mileage[row]);
        }
        break;
    }
}

} // namespace

// ---- The lists

bool TeInInvoice(const TransType* trans, int32_t lineRecNum) {
    if (!trans || lineRecNum == 0) {
        return false;
    }
    for (int16_t i = 1; i <= trans->lastTarg; ++i) {
        if (TargWorkLong(trans->targs[size_t(i)]) == lineRecNum) {
            return true;
        }
    }
    return false;
}

namespace {

// Activities are matched through the links rather than TargWorkLong, because one combined line can
// bill several activities.
bool timeInInvoice(const TransType* trans, int32_t activity) {
    if (!trans) {
        return false;
    }
    for (int16_t i = 1; i <= trans->lastTarg; ++i) {
        for (const BilledLink& link : trans->targs[size_t(i)].billedTimeLinks) {
            if (link.recNum == activity) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<TeExpenseRow> TeExpenseInitCreateTxList(store::TFCoreDataAccess& connection, int16_t customerJob,
                                                    const TransType* trans) {
    std::vector<TeExpenseRow> rows;
    const store::ObjectPtr job = jobObject(connection, customerJob);
    if (!job) {
        return rows;
    }
    store::Context& context = *connection.managedObjectContext();
    // A typed read of the row's columns, in the store's order (the rows are sorted here, which costs far
    // less than the store's sort): the list is read on every opening of the window.
    store::FetchRequest request(QStringLiteral("targs"), billablePredicate(job, false));
    // The callback reads these by index, from 0 for recNum to 7 for masterMO.recNum. Adding or
    // moving a column means renumbering the reads below.
    request.propertiesToFetch = {
        QStringLiteral("recNum"), QStringLiteral("date"),           QStringLiteral("siblingNameMO.recNum"),
        QStringLiteral("memo"),   QStringLiteral("amount"),         QStringLiteral("accntMO.recNum"),
        QStringLiteral("clas"),   QStringLiteral("masterMO.recNum")};
    // Runs parallel to rows: an entry is added just for a row that is kept, so masters[i] is the
    // transaction of rows[i]. The memos must be filled in before the sort, which moves the rows
    // but not this list.
    std::vector<int32_t> masters;
    QVariantList needMemo;
    store::fetchRows(context, request, [&](const store::FetchedRow& row) {
        if (!isCostAccount(int16_t(row.integer(5)))) {
            return;
        }
        TeExpenseRow r;
        r.recNum = int32_t(row.integer(0));
        r.use = TeInInvoice(trans, r.recNum) ? kTmExpInThisForm : kTmExpNotChosen;
        r.date = RowDay(row, 1);
        r.vendor = int16_t(row.integer(2));
        r.memo = cutToBytes(row.isNull(3) ? QString() : row.text(3), kExpenseMemoBytes);
        r.amount = RowMoney(row, 4);
        r.accnt = int16_t(row.integer(5));
        r.clas = int16_t(row.integer(6));
        masters.push_back(int32_t(row.integer(7)));
        if (r.memo.isEmpty()) {
            needMemo.append(masters.back());
        }
        rows.push_back(std::move(r));
    });
    std::map<int32_t, QString> memos;
    fillEmptyMemos(context, needMemo, memos);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].memo.isEmpty()) {
            rows[i].memo = cutToBytes(memos[masters[i]], kExpenseMemoBytes);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const TeExpenseRow& a, const TeExpenseRow& b) {
        return a.date != b.date ? a.date < b.date : a.recNum < b.recNum;
    });
    return rows;
}

std::vector<TeItemRow> TeItemInitCreateTxList(store::TFCoreDataAccess& connection, int16_t customerJob,
                                              const TransType* trans) {
    std::vector<TeItemRow> rows;
    for (const Target& line : billableItemLines(connection, customerJob)) {
        TeItemRow r;
        r.recNum = line.thisTarg;
        r.use = TeInInvoice(trans, r.recNum) ? kTmExpInThisForm : kTmExpNotChosen;
        r.item = line.item;
        r.memo = cutToBytes(line.memo, kItemMemoBytes);
        r.quantity = RealTargQty(line);
        // The item's sales price wins, and the cost line's unit price serves when that is zero. A
        // quantity of 3 with unit price 5.00, for an item sold at 8.00, gets rate 8.00 and amount
        // 24.00; without a sales price it gets 5.00 and 15.00.
        const BalType price = itemPrice(line.item);
        r.rate = IsNonZero(price) ? price : line.unitPrice;
        r.amount = BalMultiply(r.quantity, r.rate);
        r.clas = line.clas;
        r.date = line.date;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::unique_ptr<TActList> TeUnbilledTimeCreateList(store::TFCoreDataAccess& connection, int16_t customerJob) {
    if (customerJob <= 0) {
        return nullptr;
    }
    auto list = std::make_unique<TActList>(&connection);
    // The list serves as a snapshot, so its client procedure ignores the messages and returns 0.
    const TActClientProc none = [](TActList&, TActListMessage, const TActListUpdateEntry*,
                                   const TActListUpdateEntry*) { return 0; };
    if (!list->Create(unbilledTimeCriteria(customerJob), none, kTActListQuiet, 2, TActRecordSize(), 0)) {
        return nullptr;
    }
    return list;
}

bool TeHasUnbilledRecords(store::TFCoreDataAccess& connection, int16_t customerJob) {
    store::Context* context = connection.managedObjectContext();
    store::ObjectPtr job =
        context && customerJob > 0 ? RecNumToObject(QStringLiteral("names"), *context, customerJob) : nullptr;
    if (!job) {
        return false;
    }
    // This condition has to accept the same lines as billablePredicate and isCostAccount together;
    // if one changes alone, the answer here and the lists disagree. The account types are tested
    // in the store because no rows are read.
    store::FetchRequest lines(
        QStringLiteral("targs"),
        store::Predicate::andOf(
            {store::Predicate::fmt(QStringLiteral("nameMO == %@"), job),
             store::Predicate::format(QStringLiteral(
                 "isReimb == 0 AND isSource == NO AND ((itemMO == nil AND view != 18 AND accntMO.type IN "
                 "{11, "
                 "12, 14}) OR (itemMO != nil AND payItem == 0 AND NOT (view IN {2, 4, 5, 6, 7})))"))}));
    // One hit settles the answer. Activities and then trips are looked at just when no cost line
    // matches.
    lines.limit = 1;
    if (context->count(lines) > 0) {
        return true;
    }
    // A job's activities are few: their status bits are read here rather than matched in the store.
    store::FetchRequest activities(
        QStringLiteral("activities"),
        store::Predicate::format(QStringLiteral("job == %d"), {qint64(customerJob)}));
    activities.propertiesToFetch = {QStringLiteral("bits")};
    store::Error error;
    for (const QVariantMap& row : context->fetchDictionaries(activities, &error)) {
        // The status is packed into the activity's bits, so it has to be extracted before it can
        // be compared.
        if (TActStatus(uint32_t(row.value(QStringLiteral("bits")).toLongLong())) == kTActBillable) {
            return true;
        }
    }
    const auto& mileage = billableMileageHooks().hasUnbilled;
    return mileage && mileage(connection, customerJob);
}

// Builds the lists anew, so choices and hidden marks not yet written are lost on a second call.
// False comes from a missing connection, a missing time list (also for a job number of 0 or less)
// or a failing mileage hook; in the last two cases the other lists are still filled. Totals are
// left to the recalculation functions.
bool TmExpFillLists(TmExpEdit& s) {
    store::TFCoreDataAccess* c = s.connection.get();
    if (!c) {
        return false;
    }
    s.expenses = TeExpenseInitCreateTxList(*c, s.customerJob, s.trans);
    s.items = TeItemInitCreateTxList(*c, s.customerJob, s.trans);
    s.time.clear();
    s.timeList = TeUnbilledTimeCreateList(*c, s.customerJob);
    bool made = s.timeList != nullptr;
    if (s.timeList) {
        for (int32_t i = 0; i < s.timeList->count(); ++i) {
            const FTimeActivityFType& a = s.timeList->GetEntry(i).activity;
            TeTimeRow r;
            r.recNum = a.recNum;
            r.use = timeInInvoice(s.trans, a.recNum) ? kTmExpInThisForm : kTmExpNotChosen;
            r.date = a.date;
            r.employee = a.employee;
            r.job = a.job;
            r.item = a.item;
            r.clas = a.proj;
            r.duration = a.duration;
            // An activity whose item has no sales price gets a rate and amount of zero. A duration
            // of 2 at a rate of 50.00 gives 100.00.
            r.rate = itemPrice(a.item);
            r.amount = BalMultiply(r.rate, a.duration);
            r.note = a.actNote;
            s.time.push_back(std::move(r));
        }
    }
    // Has to follow the loop, since it derives each row's text from the note and item set there.
    TeTimeItemNotes(s);
    s.mileage.clear();
    if (const auto& init = billableMileageHooks().initList; init && !init(s)) {
        made = false;
    }
    return made;
}

// ---- Choosing

void TmExpToggleUse(TmExpEdit& s, TmExpTab tab, size_t row) {
    forTab(s, tab, row, [](auto& r) { toggleUse(r); });
    TmExpRecalcTab(s, tab);
}

void TmExpToggleHide(TmExpEdit& s, TmExpTab tab, size_t row) {
    forTab(s, tab, row, [](auto& r) { toggleHide(r); });
    TmExpRecalcTab(s, tab);
}

// True means the amount was taken, even when the totals went over the limit. That second answer
// goes to inLimit, which is left untouched when the function returns false.
bool TmExpExpenseAmountTyped(TmExpEdit& s, size_t row, BalType amount, bool* inLimit) {
    if (row >= s.expenses.size() || s.expenses[row].use == kTmExpInThisForm) {
        return false;
    }
    TeExpenseRow& r = s.expenses[row];
    r.amount = amount;
    r.use = kTmExpChosen;
    r.deleteIt = 0;
    const bool ok = TeExpRecalcTotals(s);
    if (inLimit) {
        *inLimit = ok;
    }
    return true;
}

void TmExpSelectAllItems(TmExpEdit& s, TmExpTab tab) {
    // The flag holds what the next click does: it is used first and flipped afterwards. It starts
    // true, so the first click chooses and the second clears. Clicks on single rows do not change
    // it.
    bool& flag = s.selectAll[size_t(tab)];
    switch (tab) {
    case kTmExpExpenses:
        selectAll(s.expenses, flag);
        break;
    case kTmExpTime:
        selectAll(s.time, flag);
        break;
    case kTmExpItems:
        selectAll(s.items, flag);
        break;
    case kTmExpMileage:
        selectAll(s.mileage, flag);
        break;
    }
    flag = !flag;
    TmExpRecalcTab(s, tab);
}

QString TmExpSelectAllString(const TmExpEdit& s, TmExpTab tab) {
    return GetIndNSString(kTmExpSelectTexts, s.selectAll[size_t(tab)] ? 1 : 2);
}

// ---- Totals

void TeTimeRecalcTotals(TmExpEdit& s) {
    s.timeTotal = chosenSum(s.time);
    TeRecalcFinalTotal(s);
}

void TeItemRecalcTotals(TmExpEdit& s) {
    s.itemsTotal = chosenSum(s.items);
    TeRecalcFinalTotal(s);
}

bool TeExpRecalcTotals(TmExpEdit& s) {
    s.markupAmount = zeroMoney();
    s.expTotal = zeroMoney();
    // Must be set before the markup is worked out, because a percentage markup is taken from this
    // subtotal.
    s.expSubTotal = chosenSum(s.expenses);
    return TeExpRecalcMarkupTotal(s);
}

int32_t TmExpChosenExpenses(const TmExpEdit& s) {
    int32_t n = 0;
    for (const TeExpenseRow& r : s.expenses) {
        n += r.use == kTmExpChosen ? 1 : 0;
    }
    return n;
}

bool TeExpRecalcMarkupTotal(TmExpEdit& s) {
    // Even a fixed markup needs a chosen expense. With 200.00 chosen, 10 percent gives 20.00 and a
    // total of 220.00; a fixed 15.00 gives 215.00 however many rows are chosen. With none chosen
    // the amount is zero, but s.markup keeps what was entered.
    const auto markupOn = [&s] {
        if (TmExpChosenExpenses(s) == 0 || IsZero(s.markup)) {
            return zeroMoney();
        }
        return s.markup.IsPercent() ? BalMultiply(s.expSubTotal, s.markup) : s.markup;
    };
    bool ok = true;
    s.markupAmount = markupOn();
    // The entered markup itself is cleared along with its amount, so the next recalculation does
    // not fail again for the same reason.
    if (!withinLimit(s.markupAmount)) {
        s.markup = zeroMoney();
        s.markupAmount = zeroMoney();
        ok = false;
    }
    s.expTotal = BalAdd(s.expSubTotal, s.markupAmount);
    // The total falls back to the bare subtotal, which is not tested again. A subtotal that
    // reaches the limit without any markup therefore also answers false.
    if (!withinLimit(s.expTotal)) {
        s.markup = zeroMoney();
        s.markupAmount = zeroMoney();
        s.expTotal = s.expSubTotal;
        ok = false;
    }
    TeRecalcFinalTotal(s);
    return ok;
}

void TeRecalcFinalTotal(TmExpEdit& s) {
    s.teTotal = BalAdd(BalAdd(s.expTotal, s.timeTotal), BalAdd(s.itemsTotal, s.mileageTotal));
}

void TmExpRecalcTab(TmExpEdit& s, TmExpTab tab) {
    switch (tab) {
    case kTmExpExpenses:
        // The limit answer is dropped here; TmExpExpenseAmountTyped calls TeExpRecalcTotals
        // directly to get it.
        TeExpRecalcTotals(s);
        break;
    case kTmExpTime:
        TeTimeRecalcTotals(s);
        break;
    case kTmExpItems:
        TeItemRecalcTotals(s);
        break;
    case kTmExpMileage:
        // The mileage code's own total takes precedence; without it the chosen trips are summed
        // like other rows. The final total is rebuilt after either one.
        if (const auto& recalc = billableMileageHooks().recalcTotals) {
            recalc(s);
        } else {
            s.mileageTotal = chosenSum(s.mileage);
        }
        TeRecalcFinalTotal(s);
        break;
    }
}

int16_t TmExpValidate(store::TFCoreDataAccess& connection, const TmExpEdit& s) {
    // A missing account matters just when the markup would make a line, the same condition as
    // LineBuilder::markupApplies. The checks below run for an account that is set, even without a
    // markup.
    if (IsNonZero(s.markup) && s.markupAccnt == 0 && TmExpChosenExpenses(s) > 0) {
        return kTmExpNoMarkupAccnt;
    }
    if (s.markupAccnt != 0) {
        const Accnt* a = ListAccnt(s.markupAccnt);
        const int32_t undeposited = SpecialAccntExists(connection, kSpecialUndepositedFunds);
        if ((a && (a->type == 1 || a->type == 5)) || (undeposited != 0 && undeposited == s.markupAccnt)) {
            return kTmExpBadMarkupAccnt;
        }
    }
    return 0;
}

// ---- Transfer settings

QString TmExpTimeXferStatus(const TmExpEdit& s) {
    if (s.combineActivities) {
        return QStringLiteral("Transfer item descriptions; combine activities.");
    }
    return s.useNotes ? QStringLiteral("Transfer activity notes; don't combine activities.")
                      : QStringLiteral("Transfer item descriptions; don't combine activities.");
}

// The note stays in r.note, so the setting can be switched back and forth without reading the
// activities again.
void TeTimeItemNotes(TmExpEdit& s) {
    for (TeTimeRow& r : s.time) {
        r.text = s.useNotes ? r.note : itemDescription(r.item);
    }
}

// A combined line has one memo for several activities, so single notes cannot be carried over.
// Turning combining off does not bring useNotes back.
void TmExpXferCombineChanged(bool& combine, bool& useNotes) {
    if (combine) {
        useNotes = false;
    }
}

bool TmExpApplyXferSettings(TmExpEdit& s, int16_t listKind, bool useNotes, bool combine) {
    // Applied to the local copies first, so the comparison sees the settings as they will be
    // stored. With notes in use, a call with notes and combining both true stores useNotes as
    // false and returns true. A change of combining alone returns false, since no text changes.
    TmExpXferCombineChanged(combine, useNotes);
    const bool textsChange = useNotes != s.useNotes;
    if (textsChange) {
        s.useNotes = useNotes;
        if (listKind == 3) {
            if (const auto& notes = billableMileageHooks().itemNotes) {
                notes(s);
            }
        } else {
            TeTimeItemNotes(s);
        }
    }
    s.combineActivities = combine;
    return textsChange;
}
