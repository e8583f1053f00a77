// The rows of Pay Liabilities, the live list that keeps them, and the liability checks that pay them.

#include "payroll/paychecks/PayLiabilities.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/TextSubst.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PayTaxSetup.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/CheckAddress.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LineFields.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kLiabCheckView = 21;
constexpr int16_t kCheckView = 3;
constexpr int16_t kOtherCurrentLiability = 7;
constexpr int16_t kLiabilityGroup = 21;
constexpr int16_t kWarnings = 10200;
constexpr int16_t kAskEditItem = 150, kWarnNegativeDue = 161, kWarnBelowZero = 162, kWarnAboveDue = 163;
constexpr int16_t kWarnTooMany = 164, kWarnNotRecorded = 160, kWarnNoAgency = 213;
constexpr int16_t kTexts = 10170, kPayAllTitle = 1, kClearTitle = 2;
constexpr int16_t kPayItemEditorView = 0;

BalType zero() {
    return DollarType(0, 0, true);
}

QString itemName(int16_t item) {
    return CPayItem(item).GetName();
}

// Gives an empty name for vendor 0, a missing names list or a record that is not a Name, so rows
// without an agency sort ahead of the named ones.
QString vendorName(int16_t vendor) {
    NamesEdList* names = gpNameList();
    const auto* n = names && vendor > 0 ? dynamic_cast<const Name*>(names->GetElement(vendor)) : nullptr;
    return n ? n->name : QString();
}

int compareText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// The payroll liabilities account: the first account of type other current liability.
int16_t findLiabAccnt() {
    // Goes by the order of the list's main index and passes over hidden accounts; 0 means that no
    // account fits.
    auto* accounts = gpAccntList();
    if (!accounts)
        return 0;
    for (int16_t p = 1; p <= accounts->count; ++p) {
        const int16_t recNum = EdListIndexToItem(accounts, p, kEdListMainIndex);
        const auto* a = recNum > 0 ? dynamic_cast<const Accnt*>(accounts->GetElement(recNum)) : nullptr;
        if (a && a->type == kOtherCurrentLiability && !a->GetIsHidden())
            return recNum;
    }
    return 0;
}

// The month's paychecks are due with it: a run of payroll is paid in the month it was made.
DateType endOfMonth(const DateType& today) {
    // Any day in April gives 30 April; the year is needed for the length of February.
    return DateType(DaysInMonth(today.GetMonth(), today.GetYear()), today.GetMonth(), today.GetYear());
}

int32_t listNotice(PayLiab& liab, int16_t message, const TxUpdate* notice) {
    switch (message) {
    case kTxListMsgFiltered:
    case kTxListMsgRegen:
        // Lines come in one at a time and can leave a row at or below zero for a while, so such
        // rows are cleared out only at these messages. A row that a later single change takes
        // below zero stays listed, and rowRefuses has to deal with it.
        PayLiabCompact(liab);
        break;
    case kTxListMsgAdd:
    case kTxListMsgTargRead:
    case kTxListMsgLinkRead:
        if (!notice || !notice->newTarg)
            return 0;
        PayLiabAddLine(liab, *notice->newTarg, 1);
        break;
    case kTxListMsgRemove:
        if (!notice || !(notice->oldTarg || notice->newTarg))
            return 0;
        PayLiabAddLine(liab, notice->oldTarg ? *notice->oldTarg : *notice->newTarg, -1);
        break;
    case kTxListMsgUpdate:
        if (!notice)
            return 0;
        // The old line is taken out and the new one put in, either of which may be absent. A line
        // whose payroll item changed thus leaves one row and enters another.
        if (notice->oldTarg)
            PayLiabAddLine(liab, *notice->oldTarg, -1);
        if (notice->newTarg)
            PayLiabAddLine(liab, *notice->newTarg, 1);
        break;
    default:
        return 0;
    }
    // Reached only by the messages handled above. The totals are renewed before the redraw, which
    // would otherwise show the old ones.
    liab.listChanged = true;
    PayLiabRecalcTotals(liab);
    if (liab.redraw)
        liab.redraw();
    return 0;
}

// Unpaid rows of any vendor are walked over and do not end the run; a paid row of another vendor
// does. The rows must be sorted by vendor, or one agency would get several checks.
bool sameVendorRun(const PayLiab& liab, size_t at, int16_t vendor) {
    return at < liab.rows.size() && (!liab.rows[at].paid || liab.rows[at].vendor == vendor);
}

// One agency's check from `at` on: its lines are the checked rows of the agency with something to pay;
// `at` is left at the first checked row of another agency. None when nothing is paid.
std::unique_ptr<TEditType> agencyCheck(PayLiab& liab, size_t& at, QString& number) {
    store::TFCoreDataAccess& c = *liab.connection;
    const int16_t vendor = liab.rows[at].vendor;
    std::unique_ptr<TEditType> edit = NewTEditType();
    edit->view = kLiabCheckView;
    if (!FillTEditBuffer(c, 0, *edit, 0, false) || !edit->newT->SetTotTargets(0))
        return nullptr;
    TransType& t = *edit->newT;
    // Collects the bank side as the negative of the lines: paying 120 and 80 gives lines of 120
    // and 80 and a source of -200, so the check adds up to zero.
    BalType source = zero();
    for (; sameVendorRun(liab, at, vendor); ++at) {
        const PayLiabItem& r = liab.rows[at];
        // A marked row with a zero or negative amount adds no line.
        if (!r.paid || !IsGTZero(r.amtPaid))
            continue;
        const auto n = int16_t(t.lastTarg + 1);
        if (!t.SetTotTargets(n))
            return nullptr;
        // Target 0 is the bank side, so the liability lines start at 1. The reference is taken
        // only after the array has been resized for the line.
        Target& line = t.targs[size_t(n)];
        line.amount = r.amtPaid;
        line.hasPayItem = true;
        line.payItem = r.payItem;
        line.accnt = CPayItem(r.payItem).GetLiabilityAccnt();
        line.name = vendor;
        line.thruDate = liab.thruDate;
        source = source - r.amtPaid;
    }
    // Leaves before a number is assigned, so an agency with nothing to pay uses up no check
    // number.
    if (IsZero(source))
        return nullptr;
    edit->changed = true;
    t.date = liab.checkDate;
    Target& s = t.targs[0];
    s.amount = source;
    s.thruDate = liab.thruDate;
    s.toPrint = liab.printChecks;
    s.accnt = liab.bankAccnt;
    s.name = vendor;
    NamesEdList* names = gpNameList();
    const auto* name = names && vendor > 0 ? dynamic_cast<const Name*>(names->GetElement(vendor)) : nullptr;
    CheckFillAddr(*edit, name);
    // A check still to be printed gets no number here. Otherwise the number is used and moved on
    // for the next agency, so the checks of one run are numbered in sequence.
    if (!liab.printChecks && !number.isEmpty()) {
        s.document = number;
        t.sourceDoc = number;
        number = IncrementDoc(number, true);
    }
    if (name && !name->noteOrAccNum.isEmpty())
        s.memo = name->noteOrAccNum;
    // The payroll lines are the check form's liability table, as on a liability check typed in it.
    t.numAccntTargs = 0;
    t.numItemTargs = uint16_t(t.lastTarg);
    return edit;
}

// Keeps the vendor beside the check, so that a failure can still be reported by agency after the
// rows have been sorted back.
struct AgencyCheck {
    std::unique_ptr<TEditType> edit;
    int16_t vendor = 0;
};

// Every agency's check, built and validated before anything is stored; false when one is refused.
bool buildChecks(PayLiab& liab, std::vector<AgencyCheck>& out) {
    store::TFCoreDataAccess& c = *liab.connection;
    // Asked for once only: no check is stored while the others are built, so asking again could
    // not take the earlier ones into account.
    QString number = liab.printChecks ? QString() : GetNextDoc(c, liab.bankAccnt, true);
    // The loop header has no step: unpaid rows are passed over here, and agencyCheck advances the
    // index by reference over an agency's run.
    for (size_t at = 0; at < liab.rows.size();) {
        if (!liab.rows[at].paid) {
            ++at;
            continue;
        }
        const int16_t vendor = liab.rows[at].vendor;
        std::unique_ptr<TEditType> edit = agencyCheck(liab, at, number);
        Percent(1);
        if (!edit)
            continue;
        // One refused check gives up the whole run, which costs nothing in the file as storing has
        // not begun.
        if (!ValidateTrans(c, *edit, true))
            return false;
        out.push_back({std::move(edit), vendor});
    }
    return true;
}

void warnNotRecorded(int16_t vendor, QObject* window) {
    WarnMsg(ParamString(GetIndNSString(kWarnings, kWarnNotRecorded), vendorName(vendor).toUtf8().constData()),
            window);
}

} // namespace

// One set for the whole process, consulted by PayLiabCreateChecks: failRecordAt counts the checks
// from 1, and failCommit makes the commit count as failed.
PayLiabFaults& PayLiabFaultsForTests() {
    static PayLiabFaults faults;
    return faults;
}

// Without a connection the record is still returned, but its bank account is not looked up,
// PayLiabInitList leaves it without rows and PayLiabCreateChecks refuses to run.
std::unique_ptr<PayLiab> PayLiabNew() {
    auto liab = std::make_unique<PayLiab>();
    liab->connection = store::TFCoreDataAccessHelper::newEditConnection();
    const DateType today = GetSystemDate();
    liab->checkDate = today;
    liab->thruDate = endOfMonth(today);
    liab->totAmtDue = liab->totAmtPaid = liab->checkBal = zero();
    liab->liabAccnt = findLiabAccnt();
    if (liab->connection)
        liab->bankAccnt = GetNewSourceAccnt(*liab->connection, kCheckView);
    return liab;
}

namespace {

// Whether the line accrues a liability; the line of a payroll item deleted since answers by its own
// account, so that what it owes still shows.
bool isLiabilityLine(const Target& line) {
    if (line.payItem == 0)
        return false;
    // An item that still exists decides for itself. The account test further down is reached only
    // by lines whose item is gone, and it needs an account and a line that is not marked
    // majorPayItem.
    if (CPayItem::Get(line.payItem) >= 0)
        return CPayItem(line.payItem).IsLiabilityItem(line.majorPayItem);
    auto* accounts = gpAccntList();
    const auto* a = accounts && line.accnt > 0 && !line.majorPayItem
                        ? dynamic_cast<const Accnt*>(accounts->GetElement(line.accnt))
                        : nullptr;
    return a && DoAccntTypesMatch(a->type, kLiabilityGroup);
}

} // namespace

void PayLiabAddLine(PayLiab& liab, const Target& line, int sign) {
    if (!isLiabilityLine(line))
        return;
    // Liabilities stand as negative amounts on the paycheck: a line of -50 adds 50 to what is due,
    // and the liability check's line of 50 takes it away again. A sign of -1 undoes either one.
    const BalType part = sign > 0 ? -line.amount : line.amount;
    // Only a line that leaves something owed (a paycheck's) dates the run: a payment made later does not.
    if (sign > 0 && IsGTZero(part) && liab.latestLineDate < line.date)
        liab.latestLineDate = line.date;
    // There is one row per payroll item, whatever the number of lines, paychecks or accounts
    // behind it.
    auto row = std::find_if(liab.rows.begin(), liab.rows.end(),
                            [&line](const PayLiabItem& r) { return r.payItem == line.payItem; });
    if (row != liab.rows.end()) {
        row->amtDue = row->amtDue + part;
        // A settled row is overwritten by the last one and the end dropped, so the row order
        // changes and earlier indexes may no longer fit. Its mark and amount to pay go with it.
        if (IsZero(row->amtDue)) {
            *row = liab.rows.back();
            liab.rows.pop_back();
        }
        return;
    }
    if (IsZero(part))
        return;
    // The limit concerns new items only, since lines of an item already listed were added above.
    // Further items are left out, and the flag keeps the warning from coming up for each of their
    // lines.
    if (liab.rows.size() >= size_t(kPayLiabRowsAtMost)) {
        if (!liab.warnedTooMany) {
            liab.warnedTooMany = true;
            WarnMsg(kWarnings, kWarnTooMany);
        }
        return;
    }
    PayLiabItem r;
    r.payItem = line.payItem;
    r.vendor = CPayItem::GetTaxAuthority(line.payItem);
    r.amtDue = part;
    r.amtPaid = zero();
    // Transaction, account and view are those of the line that opened the row; later lines change
    // only the amount due.
    r.transRecNum = uint32_t(line.master);
    r.accnt = line.accnt;
    r.view = line.view;
    liab.rows.push_back(r);
}

void PayLiabCompact(PayLiab& liab) {
    // Must wait until the lines are read: if a payment of 50 comes before a paycheck's 80, the row
    // stands at -50 first and at 30 afterwards. Dropping it in between would show 80.
    std::erase_if(liab.rows, [](const PayLiabItem& r) { return !IsGTZero(r.amtDue); });
}

void PayLiabSort(PayLiab& liab, int32_t kind) {
    // 999 asks for the order the list already uses, which brings the rows back after a temporary
    // sort. A kind not handled below leaves them as they are.
    if (kind == 999)
        kind = liab.sortBy;
    const auto byItem = [](const PayLiabItem& a, const PayLiabItem& b) {
        return compareText(itemName(a.payItem), itemName(b.payItem)) < 0;
    };
    switch (kind) {
    case kPayLiabByItem:
        std::stable_sort(liab.rows.begin(), liab.rows.end(), byItem);
        break;
    case kPayLiabByVendor:
        // Rows of one agency are ordered by item name, and this grouping is what agencyCheck walks
        // along.
        std::stable_sort(liab.rows.begin(), liab.rows.end(),
                         [&byItem](const PayLiabItem& a, const PayLiabItem& b) {
                             const int n = compareText(vendorName(a.vendor), vendorName(b.vendor));
                             return n != 0 ? n < 0 : byItem(a, b);
                         });
        break;
    case kPayLiabByAmount:
        std::stable_sort(liab.rows.begin(), liab.rows.end(), [](const PayLiabItem& a, const PayLiabItem& b) {
            return BalCompare(a.amtDue, b.amtDue) > 0;
        });
        break;
    default:
        break;
    }
}

// Added up from the rows each time, so a change to a row needs no bookkeeping of its own but must
// be followed by this call.
void PayLiabRecalcTotals(PayLiab& liab) {
    liab.totAmtDue = liab.totAmtPaid = zero();
    for (const PayLiabItem& r : liab.rows) {
        liab.totAmtDue = liab.totAmtDue + r.amtDue;
        liab.totAmtPaid = liab.totAmtPaid + r.amtPaid;
    }
}

// Uses totAmtPaid, so PayLiabRecalcTotals has to run first. A balance of 1000 with 200 to pay
// shows 800; without a bank account it shows -200.
void PayLiabRecalcCheckBal(PayLiab& liab) {
    BalType balance = zero();
    if (liab.bankAccnt > 0 && gpAccntList())
        EdListGetEndingBal(balance, gpAccntList(), liab.bankAccnt, false);
    liab.checkBal = balance - liab.totAmtPaid;
}

namespace {

// What the rows read of a line: its item and kind, its account and amount, its transaction and view.
std::shared_ptr<const LineFields> liabLineFields() {
    // The list is created with a narrow read of these fields, so if PayLiabAddLine or
    // isLiabilityLine starts to use another field of the line, its name has to be added here.
    static const auto fields = std::make_shared<const LineFields>(
        LineFields{"payItem", "majorPayItem", "accntMO", "amount", "masterMO", "view", "date"});
    return fields;
}

} // namespace

// Moves the date forward only: the 10th becomes the 15th when the latest line that owes something
// is from the 15th, while a check date after that line stays.
void PayLiabCheckDateFollowsLines(PayLiab& liab) {
    if (liab.checkDate < liab.latestLineDate)
        liab.checkDate = liab.latestLineDate;
}

void PayLiabInitList(PayLiab& liab) {
    // The old list goes first, because its callback writes into the rows being emptied. Marks and
    // amounts entered so far are lost with them.
    liab.liabList.reset();
    liab.rows.clear();
    liab.latestLineDate = DateType();
    PayLiabRecalcTotals(liab);
    if (!liab.connection)
        return;
    TCritType crit;
    crit.payItemCrit.nonBlank = 1;
    crit.thruFrom = LowDate();
    crit.thruTo = liab.thruDate;
    crit.dueDateFallback = true;
    // The callback keeps this plain pointer, so the PayLiab must not move while its list exists.
    PayLiab* self = &liab;
    TxListProc notify = [self](TxList&, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        return listNotice(*self, message, notice);
    };
    liab.liabList = CreateTxList(*liab.connection, crit, notify, nullptr, {}, &liab, 0,
                                 kTxListNoStorage | kTxListValuesOnly | kTxListNarrowRead, nullptr, {},
                                 TxListFilterKind::Plain, liabLineFields());
    // Whatever a failed creation had already put into the rows is thrown away, and a list that
    // matches nothing takes its place with the same callback.
    if (!liab.liabList) {
        liab.rows.clear();
        crit.noMatch = true;
        liab.liabList = CreateTxList(*liab.connection, crit, notify, nullptr, {}, &liab, 0,
                                     kTxListNoStorage | kTxListValuesOnly | kTxListNarrowRead, nullptr, {},
                                     TxListFilterKind::Plain, liabLineFields());
        if (!liab.liabList)
            TF_ERROR(389, 907, 0);
    }
    // Drops the rows with nothing due before sorting and adding up, so the totals cover just the
    // rows shown.
    PayLiabCompact(liab);
    PayLiabSort(liab);
    PayLiabRecalcTotals(liab);
    liab.payAllShowing = true;
    // Cleared last, as the notices that came in while the list was read have set it.
    liab.listChanged = false;
}

int16_t PayLiabAmountRefusal(const BalType& v, const BalType& d) {
    // The order of the tests decides which warning is given; 0 means the amount is accepted. With
    // 100 due, 100 passes, 100.01 is above the due and -5 is below zero. With a negative due only
    // zero passes.
    if (d.IsNegative() && IsNonZero(d) && IsNonZero(v))
        return kWarnNegativeDue;
    if (v.IsNegative() && IsNonZero(v))
        return kWarnBelowZero;
    if (IsGTZero(v) && BalCompare(v, d) > 0)
        return kWarnAboveDue;
    return 0;
}

void PayLiabSetAmount(PayLiab& liab, size_t row, const BalType& amount) {
    if (row >= liab.rows.size())
        return;
    // Stores the amount as given, without asking PayLiabAmountRefusal. The mark follows it: any
    // amount but zero marks the row, and zero unmarks it.
    liab.rows[row].amtPaid = amount;
    liab.rows[row].paid = IsNonZero(amount);
    PayLiabRecalcTotals(liab);
    PayLiabRecalcCheckBal(liab);
}

namespace {

// The button offers to clear as soon as one row is marked, and to pay all again when none is.
void followButton(PayLiab& liab) {
    const bool any =
        std::any_of(liab.rows.begin(), liab.rows.end(), [](const PayLiabItem& r) { return r.paid; });
    if (!any && !liab.payAllShowing)
        liab.payAllShowing = true;
    else if (any && liab.payAllShowing)
        liab.payAllShowing = false;
}

PayLiabAgencyQuestion& agencyQuestion() {
    static PayLiabAgencyQuestion ask;
    return ask;
}

// Keeps apart a question that was not put, one called off and one answered, because the callers
// warn differently after each.
enum class Asked { kNot, kCancelled, kAnswered };

// The tax rows without agency asked about at once (the federal agency and each state's), the rows then
// showing what was given.
Asked askTaxAgencies(PayLiab& liab, QObject* window) {
    // The items are gathered before the question goes up, since the rows may be listed anew while
    // it is open.
    std::vector<int16_t> items;
    for (const PayLiabItem& r : liab.rows)
        if (r.vendor == 0 && PayTaxAgencyGroup(r.payItem) != kPayTaxNoGroup)
            items.push_back(r.payItem);
    if (items.empty() || !agencyQuestion())
        return Asked::kNot;
    if (!agencyQuestion()(items, window))
        return Asked::kCancelled;
    // Looked up again for the rows still without agency; after an answer some may remain at 0, so
    // callers test the vendor once more.
    for (PayLiabItem& r : liab.rows)
        if (r.vendor == 0)
            r.vendor = CPayItem::GetTaxAuthority(r.payItem);
    if (liab.redraw)
        liab.redraw();
    return Asked::kAnswered;
}

// A row without agency (the agencies' question for a tax, else the question to edit its item) or with a
// negative amount due refuses a mark or an amount; true when it did.
// The rows may be listed again while the question is up (a vendor added): `at` follows the row's item.
bool rowRefuses(PayLiab& liab, size_t& at, QObject* window) {
    if (const int16_t item = liab.rows[at].payItem;
        liab.rows[at].vendor == 0 && !liab.rows[at].paid && PayTaxAgencyGroup(item) != kPayTaxNoGroup) {
        const Asked asked = askTaxAgencies(liab, window);
        // Searched by item because the old index may now point at another row. If the item is no
        // longer listed, the click has nothing left to act on.
        const auto found = std::find_if(liab.rows.begin(), liab.rows.end(),
                                        [item](const PayLiabItem& r) { return r.payItem == item; });
        if (found == liab.rows.end())
            return true;
        at = size_t(found - liab.rows.begin());
        // The question was the answer to the click: no second one about the item's editor.
        if (asked != Asked::kNot && found->vendor == 0)
            return true;
    }
    const PayLiabItem& row = liab.rows[at];
    // Only an unmarked row is refused for lacking an agency, so a marked one can still be cleared.
    // The refusal stands even after the editor was opened, and the row has to be clicked again.
    if (row.vendor == 0 && !row.paid) {
        const QString text =
            ParamString(GetIndNSString(kWarnings, kAskEditItem), itemName(row.payItem).toUtf8().constData());
        if (YesNoMsg(QString(), text, QString(), true, window) && gpPayItemList())
            EdListDoEdit(gpPayItemList(), kPayItemEditorView, row.payItem, 0, nullptr, window, true);
        return true;
    }
    if (row.amtDue.IsNegative() && IsNonZero(row.amtDue)) {
        WarnMsg(kWarnings, kWarnNegativeDue, window);
        return true;
    }
    return false;
}

} // namespace

// The index is passed by value: if the row moves during a question, the caller's own index does
// not follow.
bool PayLiabRowRefusesKey(PayLiab& liab, size_t row, QObject* window) {
    return row < liab.rows.size() && rowRefuses(liab, row, window);
}

int32_t PayLiabClick(PayLiab& liab, size_t e, QObject* window) {
    if (e >= liab.rows.size())
        return -1;
    int32_t result = 0;
    if (rowRefuses(liab, e, window)) {
        result = -1;
    } else {
        const bool was = liab.rows[e].paid;
        const int16_t item = liab.rows[e].payItem;
        // All rows that count as the same liability switch together, while those already in the
        // new state keep their amounts. Marking proposes the full amount due, and clearing sets a
        // typed part payment back to zero.
        for (PayLiabItem& r : liab.rows) {
            if (r.paid != was || !CPayItem::IsSameLiability(item, r.payItem))
                continue;
            r.paid = !was;
            r.amtPaid = r.paid ? r.amtDue : zero();
        }
        // Moves by one for each click, not for each row switched: down when marking, up when
        // clearing.
        liab.clickBalance = int16_t(liab.clickBalance + (was ? 1 : -1));
        followButton(liab);
    }
    // Done after a refusal too, because the question may have changed the rows.
    PayLiabRecalcTotals(liab);
    PayLiabRecalcCheckBal(liab);
    return result;
}

void PayLiabPayAll(PayLiab& liab, QObject* window) {
    if (liab.payAllShowing) {
        const Asked asked = askTaxAgencies(liab, window);
        // One row without an agency is enough to stop the whole action: no row is marked and the
        // button keeps its title.
        if (std::any_of(liab.rows.begin(), liab.rows.end(),
                        [](const PayLiabItem& r) { return r.vendor == 0; })) {
            // A cancelled question needs no warning after it, unless other items lack their agency too.
            if (asked != Asked::kCancelled ||
                std::any_of(liab.rows.begin(), liab.rows.end(), [](const PayLiabItem& r) {
                    return r.vendor == 0 && PayTaxAgencyGroup(r.payItem) == kPayTaxNoGroup;
                }))
                WarnMsg(kWarnings, kWarnNoAgency, window);
            return;
        }
        for (PayLiabItem& r : liab.rows) {
            r.amtPaid = r.amtDue;
            r.paid = true;
        }
    } else {
        for (PayLiabItem& r : liab.rows) {
            r.amtPaid = zero();
            r.paid = false;
        }
    }
    liab.payAllShowing = !liab.payAllShowing;
    PayLiabRecalcTotals(liab);
    PayLiabRecalcCheckBal(liab);
}

void PayLiabSetAgencyQuestion(PayLiabAgencyQuestion ask) {
    agencyQuestion() = std::move(ask);
}

QString PayLiabButtonTitle(const PayLiab& liab) {
    return GetIndNSString(kTexts, liab.payAllShowing ? kPayAllTitle : kClearTitle);
}

// Returns 0 when the checks are recorded or there was nothing to pay, and 2 when the run was
// refused or failed. The checks are kept all together or not at all, since they share one
// transaction.
int16_t PayLiabCreateChecks(PayLiab& liab, QObject* window, uint32_t* shown) {
    if (shown)
        *shown = 0;
    if (!liab.connection)
        return 2;
    store::TFCoreDataAccess& c = *liab.connection;
    if (!liab.closingDateOk) {
        const QDate date = DateToQDate(liab.checkDate);
        if (!PasswordTransAvailable(6, 0, date, date))
            return 2;
        liab.closingDateOk = true;
    }
    // The walk goes agency by agency; the rows are sorted back afterwards.
    PayLiabSort(liab, kPayLiabByVendor);
    std::vector<AgencyCheck> checks;
    const WorkingScope progress(true, int32_t(liab.rows.size()), 0,
                                AppServices::localizedString(QStringLiteral("WS_DSEARCHING")));
    const bool built = buildChecks(liab, checks);
    // No transaction has been opened yet, so putting the rows back in their order is all there is
    // to undo.
    if (!built || checks.empty()) {
        PayLiabSort(liab);
        return built ? 0 : 2;
    }
    liab.creatingChecks = true;
    store::BeginTransaction(c);
    PayLiabFaults& faults = PayLiabFaultsForTests();
    int16_t failed = -1;
    uint32_t last = 0;
    // Stops at the first failure, whose index then names the agency. If the second of three checks
    // fails, the third is not tried and the first is given up as well.
    for (size_t k = 0; k < checks.size() && failed < 0; ++k) {
        const int32_t recorded =
            faults.failRecordAt == int(k) + 1 ? -1 : RecordTrans(c, *checks[k].edit, false);
        if (recorded < 0)
            failed = int16_t(k);
        else
            last = uint32_t(recorded);
    }
    bool kept = failed < 0;
    // A failed commit cannot be traced to one check, so the last one is named. When failCommit is
    // set, no commit is tried and the open transaction is ended without one.
    if (kept && (faults.failCommit || !TransEndStoreTransaction(c, true))) {
        if (faults.failCommit)
            TransEndStoreTransaction(c, false);
        DebugNSPrint(
            QStringLiteral("Pay liabilities: commit failed: %1\n").arg(c.commitError().description()));
        kept = false;
        failed = int16_t(checks.size() - 1);
    } else if (!kept) {
        TransEndStoreTransaction(c, false);
    }
    if (!kept)
        c.rollback();
    liab.creatingChecks = false;
    PayLiabSort(liab);
    // The warning waits until the rows are sorted back and creatingChecks is cleared, so the run's
    // temporary state is over when it appears.
    if (!kept) {
        warnNotRecorded(checks[size_t(failed)].vendor, window);
        return 2;
    }
    TransServices().playRecordSound();
    // Only the last check's record number is handed out, and only if viewing was asked for; in all
    // other cases the 0 set at the start remains.
    if (shown && liab.viewCheck)
        *shown = last;
    return 0;
}
