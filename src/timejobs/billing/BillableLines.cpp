/*
 * Turns the chosen rows of a time and costs window into transaction lines and writes back to the
 * store which rows were hidden or billed. TmExpAddChosen opens a store transaction on one of two
 * paths: a sales form is changed through a copy that replaces the original on success, while the
 * register's transaction is changed in place, recorded at once and restored if a step fails. Both
 * call TeAddItems, which writes the hidden rows and appends lines through one LineBuilder. Billed
 * activities and trips travel as links on the lines until they are marked as billed.
 */
#include "timejobs/billing/BillableLines.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/Progress.h"
#include "prefs/Prefs.h"
#include "purchases/ReimbCharges.h"
#include "purchases/Reimburse.h"
#include "records/AccountRecords.h"
#include "records/CustomDict.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kGroupItemKind = 1, kSubtotalItemKind = 3;
constexpr int16_t kOldDateMessage = 2076;

// Used for the group's opening line, which carries no amount or price of its own.
BalType emptyMoney() {
    BalType b = DollarType();
    b.SetEmptyDollar();
    return b;
}

// Tells the windows that show the cost's transaction that it changed.
void announce(store::TFCoreDataAccess& connection, uint32_t master) {
    // The transaction is read again, so this has to run after the change was saved for the notice
    // to carry the new state. If it cannot be read, no notice goes out; the change itself stands.
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!edit || master == 0 || ReadTrans(connection, master, *edit->newT, false) != 1) {
        return;
    }
    NotifyAll(true, NOTIFY_TRANSMAYCHANGE, kNotificationSourceLocal, qint64(master),
              NoticeValue::holding(edit), NoticeValue::pointer(&connection));
}

// A hidden cost line is never offered again; one gone from the store is skipped.
bool hideCostLine(store::TFCoreDataAccess& connection, int32_t recNum) {
    // A missing line counts as done, so one cost deleted in the meantime does not fail the whole
    // OK. False is left for a change that could not be saved.
    if (recNum == 0 || !TargetMOForRecNum(connection, uint32_t(recNum), true)) {
        return true;
    }
    TargChange change(connection, uint32_t(recNum));
    // The cost lists ask for isReimb == 0, so this value takes the line out of them.
    change.after.isReimb = 2;
    if (!change.Save(connection)) {
        return false;
    }
    announce(connection, uint32_t(change.after.master));
    return true;
}

// Stops at the first row that cannot be written. Rows saved before it stay in the open store
// transaction, which the callers of TeAddItems then roll back.
template <class Row>
bool hideCostRows(store::TFCoreDataAccess& connection, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        if (r.deleteIt && r.use != kTmExpChosen && !hideCostLine(connection, r.recNum)) {
            return false;
        }
        // Called for every row, hidden or not, because the callers give DoWorking the number of
        // rows as the total.
        Percent(1);
    }
    return true;
}

template <class Row>
int32_t chosen(const std::vector<Row>& rows) {
    int32_t n = 0;
    for (const Row& r : rows) {
        n += r.use == kTmExpChosen ? 1 : 0;
    }
    return n;
}

// Appends the lines of one run of TeAddItems.
class LineBuilder {
public:
    // Holds references, so the connection, window state and transaction must outlive the builder.
    // It serves one run: the line indexes it collects for combining belong to this transaction as
    // it grows.
    LineBuilder(store::TFCoreDataAccess& c, TmExpEdit& s, TransType& t) : c_(c), s_(s), t_(t) {}

    // Turns false when the transaction refuses another line and stays false. The adding methods
    // then do nothing, so callers can test it once after a series of rows.
    bool grew() const { return grew_; }
    // A markup line needs a chosen expense to stand on, a fixed amount as much as a percentage.
    bool markupApplies() const { return chosen(s_.expenses) > 0 && IsNonZero(s_.markup); }

    void groupStart() {
        if (Target* l = append()) {
            l->item = int16_t(FindSpecialItem(c_, kGroupItemKind));
            l->amount = emptyMoney();
            l->unitPrice = emptyMoney();
            l->dontPrintTarg = s_.printOneItem;
            // Lines made here carry this value too, so the cost lists, which ask for isReimb == 0,
            // pass over them.
            l->isReimb = 2;
        }
    }
    // Closes the group and carries the group item's description. When everything prints as one
    // item, this is the line of the group left without dontPrintTarg, so it stands for the rest.
    void groupEnd() {
        const Item* group = ListItem(int16_t(FindSpecialItem(c_, kGroupItemKind)));
        if (Target* l = append()) {
            l->item = int16_t(kBuiltInItemRecNum);
            l->memo = group ? group->desc : QString();
            l->isReimb = 2;
        }
    }
    void expense(const TeExpenseRow& r, bool dontPrint) {
        Target* l = append();
        if (!l) {
            return;
        }
        // Sales lines hold negated amounts beside a positive price: a cost of 50.00 becomes an
        // amount of -50.00 with unit price 50.00.
        l->amount = BalNegate(r.amount);
        l->unitPrice = r.amount;
        l->clas = clasOf(r.clas);
        l->memo = r.memo;
        const Accnt* a = ListAccnt(r.accnt);
        // An account can name another one that takes the reimbursement; without it the line goes
        // back to the cost's own account.
        l->accnt = a && a->reimbAccnt != 0 ? a->reimbAccnt : r.accnt;
        l->isReimb = 2;
        // Ties the new line to the cost it bills. TeInInvoice looks for this number when the
        // window is opened again and shows the row as in this form.
        TargWorkLong(*l) = r.recNum;
        l->isTaxable = s_.taxable;
        l->serviceDate = dateOf(r.date);
        l->dontPrintTarg = dontPrint;
    }
    // Has to follow the expense lines it is worked out from. With 200.00 chosen, 10 percent makes
    // a subtotal line and then a line with amount -20.00 and the percentage as its price; a fixed
    // 15.00 makes a single line of -15.00.
    void markup() {
        if (s_.markup.IsPercent()) {
            const int16_t subtotal = int16_t(FindSpecialItem(c_, kSubtotalItemKind));
            const Item* item = ListItem(subtotal);
            if (Target* l = append()) {
                l->item = subtotal;
                l->memo = item ? item->desc : QString();
                l->dontPrintTarg = s_.printOneItem;
                l->isReimb = 2;
            }
        }
        if (Target* l = append()) {
            l->accnt = s_.markupAccnt;
            // The form's recalculation works out percentages of item lines only: a line of an account
            // takes the markup's amount on the chosen expenses here, and keeps the percentage as its rate.
            l->amount =
                BalNegate(s_.markup.IsPercent() ? BalMultiply(chosenExpenses(), s_.markup) : s_.markup);
            l->unitPrice = s_.markup;
            l->memo = QStringLiteral("Markup");
            l->dontPrintTarg = s_.printOneItem;
            l->isTaxable = s_.taxable;
            l->isReimb = 2;
        }
    }
    // The quantity is negated and the price is not, which makes the amount negative: 3 at 8.00
    // gives quantity -3 and amount -24.00. The quantity and price must both be set before the
    // amount is multiplied.
    void itemCost(const TeItemRow& r, bool dontPrint, bool itemDescription) {
        Target* l = append();
        if (!l) {
            return;
        }
        const Item* item = ListItem(r.item);
        l->quantity = BalNegate(r.quantity);
        l->item = r.item;
        l->serviceDate = dateOf(r.date);
        l->clas = clasOf(r.clas);
        l->accnt = item ? item->postAccnt : int16_t(0);
        const BalType price = item && item->salesPrice ? item->salesPrice->bal() : BalType();
        // The item's sales price is looked up again here, and the row's rate serves when there is
        // none.
        l->unitPrice = IsNonZero(price) ? price : r.rate;
        l->isTaxable = item && item->taxable;
        l->amount = BalMultiply(l->unitPrice, l->quantity);
        l->isReimb = 2;
        TargWorkLong(*l) = r.recNum;
        l->memo = itemDescription && item ? item->desc : r.memo;
        l->dontPrintTarg = dontPrint;
        if (item) {
            CustomFieldsAddDefaultsToTarget(c_, *l, *item, s_.formKind);
        }
    }
    // Time and trips use the same code but keep separate line lists, so an activity and a trip of
    // the same item do not end up on one line.
    void time(const TeTimeRow& r, bool dontPrint) {
        billed(r, r.duration, &Target::billedTimeLinks, timeLines_, dontPrint);
    }
    void trip(const TeMileageRow& r, bool dontPrint) {
        billed(r, r.miles, &Target::billedMileageLinks, tripLines_, dontPrint);
    }

private:
    // A billed time or mileage row: added into the line already made for its item, or a new line.
    template <class Row>
    void billed(const Row& r, BalType quantity, std::vector<BilledLink> Target::*links,
                std::vector<int16_t>& lines, bool dontPrint) {
        // The line keeps the rate, job, class and memo of its first row; amount, quantity and
        // links grow. Durations of 2 and 3 at 50.00 first give quantity -2 and amount -100.00,
        // then -5 and -250.00. Each row adds its own link, so each activity can be marked as
        // billed later.
        if (Target* same = combineInto(lines, r.item)) {
            same->amount = BalAdd(same->amount, BalNegate(r.amount));
            same->quantity = BalAdd(same->quantity, BalNegate(quantity));
            (same->*links).push_back({r.recNum, r.date});
            moveDate(*same, r.date);
            return;
        }
        Target* l = append();
        if (!l) {
            return;
        }
        l->amount = BalNegate(r.amount);
        l->unitPrice = r.rate;
        l->quantity = BalNegate(quantity);
        l->name = r.job;
        l->clas = clasOf(r.clas);
        l->memo = r.text;
        // Comes after the memo is set, because it replaces the memo with the item's description
        // when notes are not used.
        serviceLine(*l, r.item, r.date, dontPrint);
        (l->*links).push_back({r.recNum, r.date});
        // Indexes are kept instead of pointers, since adding a line may move the targets in
        // memory.
        lines.push_back(t_.lastTarg);
    }
    // The returned pointer should be used before the next append, which may move the targets. Null
    // means there is no room, or that an earlier append already failed.
    Target* append() {
        if (!grew_) {
            return nullptr;
        }
        // Done once, before the first new line. Stripping later could upset the line indexes
        // already collected for combining.
        if (!stripped_) {
            TEditStripTargs(t_);
            stripped_ = true;
        }
        if (!t_.SetTotTargets(int16_t(t_.lastTarg + 1))) {
            grew_ = false;
            return nullptr;
        }
        Target& l = t_.targs[size_t(t_.lastTarg)];
        // Clears whatever the slot held, so a line starts from default values.
        l = Target();
        return &l;
    }
    // Summed from the rows, so the markup line does not depend on expSubTotal being up to date.
    BalType chosenExpenses() const {
        BalType sum = BalType(0, 0, kBalDollar, true, false);
        for (const TeExpenseRow& r : s_.expenses) {
            if (r.use == kTmExpChosen) {
                sum = BalAdd(sum, r.amount);
            }
        }
        return sum;
    }
    // In the register the user can choose one date for all lines; otherwise the cost, activity or
    // trip keeps its own.
    DateType dateOf(DateType own) const {
        return s_.formKind == kTmExpRegister && s_.registerEntryDateChoice ? s_.userSuppliedDate : own;
    }
    int16_t clasOf(int16_t clas) const { return clas != 0 ? clas : t_.targs[0].clas; }
    // The line of this run that a later activity of the same item adds to, when combining.
    Target* combineInto(const std::vector<int16_t>& lines, int16_t item) {
        if (!s_.combineActivities) {
            return nullptr;
        }
        for (int16_t i : lines) {
            if (t_.targs[size_t(i)].item == item) {
                return &t_.targs[size_t(i)];
            }
        }
        return nullptr;
    }
    // A combined line has one date for several rows: the latest when printing as one item, else
    // the earliest. Rows of the 3rd, 7th and 5th give the 7th or the 3rd. A date chosen for the
    // whole register entry stays as it is.
    void moveDate(Target& line, DateType date) const {
        if (s_.formKind == kTmExpRegister && s_.registerEntryDateChoice) {
            return;
        }
        if (s_.printOneItem ? date > line.serviceDate : date < line.serviceDate) {
            line.serviceDate = date;
        }
    }
    void serviceLine(Target& l, int16_t itemRecNum, DateType date, bool dontPrint) {
        const Item* item = ListItem(itemRecNum);
        l.item = itemRecNum;
        l.serviceDate = dateOf(date);
        l.isReimb = 2;
        if (!s_.useNotes && item) {
            l.memo = item->desc;
        }
        l.accnt = item ? item->postAccnt : int16_t(0);
        l.isTaxable = item && item->taxable;
        l.dontPrintTarg = dontPrint;
        if (item) {
            CustomFieldsAddDefaultsToTarget(c_, l, *item, s_.formKind);
        }
    }

    store::TFCoreDataAccess& c_;
    TmExpEdit& s_;
    TransType& t_;
    bool grew_ = true;
    bool stripped_ = false;
    std::vector<int16_t> timeLines_;
    std::vector<int16_t> tripLines_;
};

bool processCosts(store::TFCoreDataAccess& c, TmExpEdit& s) {
    return hideCostRows(c, s.items) && hideCostRows(c, s.expenses);
}

// Hidden trips are billed with the OK; one that cannot be written fails it.
bool processTrips(store::TFCoreDataAccess& c, TmExpEdit& s) {
    const auto& process = billableMileageHooks().process;
    // Without a mileage function there is nothing to write, which counts as success.
    return !process || process(c, s) >= 0;
}

bool oneItemOrder(store::TFCoreDataAccess& c, TmExpEdit& s, LineBuilder& b) {
    DoWorking(int32_t(s.time.size() + s.items.size() + s.expenses.size()), 0,
              GetIndNSString(kTmExpProgressTexts, kTmExpProgressTitle));
    bool ok = true;
    // Hidden rows of all kinds are written before the first line is appended, so a failure here
    // leaves the transaction without new lines.
    ProcessTActlist(c, s, &ok);
    ok = ok && processTrips(c, s) && processCosts(c, s);
    EndWorking();
    if (!ok) {
        return false;
    }
    const int32_t n = chosen(s.time) + chosen(s.items) + chosen(s.expenses) + chosen(s.mileage);
    // Hiding rows without choosing any is a complete OK, and no group is made for it.
    if (n == 0) {
        return true;
    }
    const bool markup = b.markupApplies();
    // One chosen row without markup stays a plain line. One expense with a markup already needs
    // the group, which is why expenses take their print flag from group, while for the other kinds
    // n > 1 gives the same answer.
    const bool group = n > 1 || markup;
    if (group) {
        b.groupStart();
    }
    for (const TeExpenseRow& r : s.expenses) {
        if (r.use == kTmExpChosen) {
            b.expense(r, group);
        }
    }
    if (markup) {
        b.markup();
    }
    for (const TeItemRow& r : s.items) {
        if (r.use == kTmExpChosen) {
            b.itemCost(r, n > 1, true);
        }
    }
    for (const TeTimeRow& r : s.time) {
        if (r.use == kTmExpChosen) {
            b.time(r, n > 1);
        }
    }
    for (const TeMileageRow& r : s.mileage) {
        if (r.use == kTmExpChosen) {
            b.trip(r, n > 1);
        }
    }
    if (group) {
        b.groupEnd();
    }
    return true;
}

// Goes kind by kind: time, trips, items, then expenses, with hidden costs written just before the
// lines of their kind. Just the expenses get a group, when there are several or a markup applies.
bool separateOrder(store::TFCoreDataAccess& c, TmExpEdit& s, TransType& t, LineBuilder& b) {
    const QString title = GetIndNSString(kTmExpProgressTexts, kTmExpProgressTitle);
    DoWorking(int32_t(s.time.size()), 0, title);
    bool ok = true;
    const int32_t times = ProcessTActlist(c, s, &ok);
    EndWorking();
    if (!ok) {
        return false;
    }
    for (const TeTimeRow& r : s.time) {
        if (times > 0 && r.use == kTmExpChosen) {
            b.time(r, false);
        }
    }
    // A full transaction ends the run early but returns true, because nothing failed to be
    // written. TeAddItems tests grew() itself and gives that case its own text.
    if (!b.grew()) {
        return true;
    }
    if (!processTrips(c, s)) {
        return false;
    }
    for (const TeMileageRow& r : s.mileage) {
        if (r.use == kTmExpChosen) {
            b.trip(r, false);
        }
    }
    if (!b.grew()) {
        return true;
    }
    (void)t;
    DoWorking(int32_t(s.items.size()), 0, title);
    ok = hideCostRows(c, s.items);
    EndWorking();
    if (!ok) {
        return false;
    }
    for (const TeItemRow& r : s.items) {
        if (r.use == kTmExpChosen) {
            b.itemCost(r, false, false);
        }
    }
    DoWorking(int32_t(s.expenses.size()), 0, title);
    ok = hideCostRows(c, s.expenses);
    EndWorking();
    if (!ok) {
        return false;
    }
    const int32_t e = chosen(s.expenses);
    const bool markup = b.markupApplies();
    const bool group = e > 1 || markup;
    if (e > 0 && group) {
        b.groupStart();
    }
    for (const TeExpenseRow& r : s.expenses) {
        if (r.use == kTmExpChosen) {
            b.expense(r, false);
        }
    }
    if (markup) {
        b.markup();
    }
    if (e > 0 && group) {
        b.groupEnd();
    }
    return true;
}

} // namespace

// Returns the number of chosen activities and writes the hidden ones as not billable. A failed
// write sets ok to false but the loop goes on, and ok is not set to true here, so the caller has
// to start it as true.
int32_t ProcessTActlist(store::TFCoreDataAccess& c, TmExpEdit& s, bool* ok) {
    int32_t n = 0;
    for (const TeTimeRow& r : s.time) {
        if (r.use == kTmExpChosen) {
            ++n;
        } else if (r.deleteIt) {
            FTimeActivityFType a;
            // The whole record is read first so that just its status bits change. An activity no
            // longer in the store is skipped.
            if (DBReadRecord(c, cActivitiesTableID, uint32_t(r.recNum), &a, QStringLiteral("recNum")) ==
                kReadFound) {
                TActSetStatus(a.bits, kTActNotBillable);
                if (FTimeActWrite(c, r.recNum, a) == 0 && ok) {
                    *ok = false;
                }
            }
        }
        Percent(1);
    }
    return n;
}

// On false the transaction may already hold some of the new lines, so the caller has to discard or
// restore it, as both callers below do.
bool TeAddItems(store::TFCoreDataAccess& c, TmExpEdit& s, TransType& t, QString* why) {
    if (s.markupAccnt != 0) {
        if (Prefs* prefs = PrefGetPref()) {
            prefs->setDefaultMarkupAccnt(s.markupAccnt);
        }
    }
    if (t.lastTarg < 0 && !t.SetTotTargets(0)) {
        return false;
    }
    LineBuilder b(c, s, t);
    const bool written = s.printOneItem ? oneItemOrder(c, s, b) : separateOrder(c, s, t, b);
    if (!written) {
        if (why) {
            *why = QStringLiteral("A time activity or cost could not be updated.");
        }
        return false;
    }
    if (!b.grew()) {
        if (why) {
            *why =
                QStringLiteral("Not every chosen entry could be added: the form has no room for more lines.");
        }
        return false;
    }
    return true;
}

// Sets each linked activity to billed. The first write that fails ends the work, and
// EndTransaction is told so. An activity that is not found is passed over.
bool TeMarkTimeBilled(store::TFCoreDataAccess& c, TransType& t) {
    store::BeginTransaction(c);
    NotifyAll(true, NOTIFY_TEJ_TIMECARD_WRITEBEGIN);
    bool ok = true;
    for (int16_t i = 0; ok && i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        for (const BilledLink& link : line.billedTimeLinks) {
            FTimeActivityFType a;
            // By record number alone: an activity whose date changed since it was chosen is still billed.
            if (DBReadRecord(c, cActivitiesTableID, uint32_t(link.recNum), &a, QStringLiteral("recNum")) !=
                kReadFound) {
                continue;
            }
            TActSetStatus(a.bits, kTActBilled);
            if (FTimeActWrite(c, link.recNum, a) == 0) {
                ok = false;
                break;
            }
        }
        if (ok) {
            // Links go once all activities of the line are written; any left over are what
            // TeHasPendingBilledLinks reports.
            line.billedTimeLinks.clear();
        }
    }
    const store::Error closed = store::EndTransaction(c, ok);
    // Sent after a failure too, so each begin notice has its matching end.
    NotifyAll(true, NOTIFY_TEJ_TIMECARD_WRITEDONE);
    return ok && !closed.isSet();
}

// The register path asks this last: a link that remains means something on the lines was not
// marked, and the recording is then undone. Trip links count too, although TeMarkTimeBilled does
// not clear them.
bool TeHasPendingBilledLinks(const TransType& t) {
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        if (!line.billedTimeLinks.empty() || !line.billedMileageLinks.empty()) {
            return true;
        }
    }
    return false;
}

namespace {

int16_t addToSalesForm(TmExpEdit& s) {
    store::TFCoreDataAccess& c = *s.connection;
    // All lines go into this copy, so a failure leaves the open form as it was.
    TransType changed = *s.trans;
    store::BeginTransaction(c);
    QString why;
    const bool added = TeAddItems(c, s, changed, &why);
    const store::Error closed = store::EndTransaction(c, added);
    if (!added || closed.isSet()) {
        c.rollback();
        WarnMsg(why.isEmpty()
                    ? QStringLiteral("The entries could not be added. %1").arg(closed.description()).trimmed()
                    : why);
        return 3;
    }
    // The transfer settings are remembered, and the copy handed over, once the store transaction
    // has closed without error.
    if (Prefs* prefs = PrefGetPref()) {
        prefs->setInvoiceNotesOrDescription(s.useNotes);
        prefs->setInvoiceActivityCombine(s.combineActivities ? 1 : 0);
    }
    *s.trans = changed;
    return 0;
}

// Empties the register's transaction but for its customer:job.
void keepOnlyCustomer(TmExpEdit& s) {
    TransType& t = *s.trans;
    // Read before Clear, which would lose it.
    const int16_t job = t.targs.empty() ? int16_t(0) : t.targs[0].name;
    t.Clear();
    t.SetTotTargets(0);
    t.targs[0].name = job;
}

int16_t recordInRegister(TmExpEdit& s) {
    store::TFCoreDataAccess& c = s.formConnection ? *s.formConnection : *s.connection;
    TransType& t = *s.trans;
    // Needed because lines are added to the window's own transaction; the failures before the
    // commit put this copy back so the user can try again.
    const TransType before = t;
    store::BeginTransaction(c);
    QString why;
    if (!TeAddItems(c, s, t, &why)) {
        store::EndTransaction(c, false);
        c.rollback();
        t = before;
        WarnMsg(why);
        return 3;
    }
    // Backing out at the old date question undoes everything without a further warning.
    if (CheckForOldTransDate(t) && OneTimeMessage(kOldDateMessage) == kOneTimeOther) {
        store::EndTransaction(c, false);
        c.rollback();
        t = before;
        return 3;
    }
    if (Prefs* prefs = PrefGetPref()) {
        prefs->setDefaultRegEntryDateChoice(s.registerEntryDateChoice);
        prefs->setCustRegNotesOrDescription(s.useNotes);
        prefs->setCustRegActivityCombine(s.combineActivities ? 1 : 0);
    }
    t.targs[0].accnt = s.sourceAccnt;
    bool recordedAny = false;
    const auto& markTrips = billableMileageHooks().markBilled;
    // The order matters: each step runs if the one before succeeded, so costs, activities and
    // trips are marked as billed after the transactions themselves are recorded. One failure
    // undoes them together.
    const bool recorded = RecordTransactionsForTargets(c, &t, &recordedAny) &&
                          MarkTargetsAsReimbursed(c, t) && TeMarkTimeBilled(c, t) &&
                          (!markTrips || markTrips(c, t)) && !TeHasPendingBilledLinks(t);
    if (!recorded) {
        store::EndTransaction(c, false);
        c.rollback();
        t = before;
        WarnMsg(QStringLiteral("The charges were not recorded. Your choices are still in the window."));
        return 3;
    }
    const store::Error closed = store::EndTransaction(c, true);
    // When the commit itself fails, the transaction is not restored from the copy but emptied down
    // to its customer:job.
    if (closed.isSet()) {
        c.rollback();
        keepOnlyCustomer(s);
        WarnMsg(QStringLiteral("The charges could not be saved. %1").arg(closed.description()).trimmed());
        return 3;
    }
    if (recordedAny) {
        TransServices().playRecordSound();
    }
    return 0;
}

} // namespace

// Returns 0 when the rows were added and 3 for every failure, including a window without a
// transaction or connection.
int16_t TmExpAddChosen(TmExpEdit& s) {
    if (!s.trans || !s.connection) {
        return 3;
    }
    return s.formKind == kTmExpRegister ? recordInRegister(s) : addToSalesForm(s);
}
