// Building, recording, loading and finding liability adjustments.

#include "payroll/paychecks/LiabAdjust.h"

#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/TextSubst.h"
#include "payroll/items/PayItem.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"
#include "transactions/engine/TransView.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int16_t kWarnings = 10200;
constexpr int16_t kWarnNoThruDate = 219, kWarnKindChange = 211;
constexpr int16_t kTitles = 10100;
// The kinds of special account asked of FindSpecialAccnt when the source line needs an equity or
// expense account.
constexpr uint8_t kEquityKind = 1, kExpenseKind = 12;
constexpr uint8_t kClearedBeginBal = 2;
constexpr int kTextChars = 399;
constexpr int16_t kProgressText = 7;

BalType zero() {
    return DollarType(0, 0, true);
}

int16_t kindTitle(int32_t kind) {
    return kind == kLiabPriorPayments ? 5 : kind == kLiabCarriedOver ? 6 : 7;
}

// A date lacking its day or month counts as not entered.
bool completeDate(const DateType& d) {
    return d.GetDay() != 0 && d.GetMonth() != 0 && d.Get() != 0;
}

// Sets what the lines of each kind of adjustment share. The account, the through date and the
// flags that pair an expense with its liability are left to the callers.
Target payrollLine(int16_t item, const BalType& amount, const LiabAdjustRow& row) {
    Target line;
    line.amount = amount;
    line.hasPayItem = true;
    line.payItem = item;
    line.isBeginBal = true;
    line.cleared = kClearedBeginBal;
    line.memo = row.memo;
    return line;
}

// SetTotTargets takes the index of the last line, not a count, so a transaction holding only its
// source line has lastTarg 0. When it fails, the line is not stored.
bool append(TransType& t, const Target& line) {
    const auto n = int16_t(t.lastTarg + 1);
    if (!t.SetTotTargets(n))
        return false;
    t.targs[size_t(n)] = line;
    return true;
}

// Kind 0: one line of the amount paid, against the item's liability account.
bool addTargetForLiabCheck(TransType& t, const LiabAdjust& a, const LiabAdjustRow& row, bool noAccounts) {
    const CPayItem item(row.payItem);
    Target line = payrollLine(row.payItem, row.amount, row);
    line.thruDate = a.thruDate;
    line.accnt = noAccounts ? int16_t(0) : item.GetLiabilityAccnt();
    // The source line carries the opposite of everything paid: payments of 100.00 and 40.00 leave
    // it at -140.00, and the transaction sums to zero.
    t.targs[0].amount = t.targs[0].amount - row.amount;
    t.targs[0].thruDate = a.thruDate;
    return append(t, line);
}

// Kinds 1 and 2: the expense (or the source line, for an item without one) and the liability.
bool addTargetForPriorLiab(TransType& t, const LiabAdjustRow& row, bool noAccounts, bool carryover) {
    // For an 80.00 liability, an item with an expense account gets lines of 80.00 and -80.00 and
    // leaves the source line alone. An item without one gets only the -80.00 line, and the source
    // line takes the 80.00.
    const CPayItem item(row.payItem);
    const bool expensed = item.GetExpenseAccnt() != 0;
    if (expensed) {
        Target expense = payrollLine(row.payItem, row.amount, row);
        expense.unrecordedLiab = true;
        expense.liabCarryover = carryover;
        expense.majorPayItem = true;
        expense.accnt = noAccounts ? int16_t(0) : item.GetExpenseAccnt();
        if (!append(t, expense))
            return false;
    } else {
        t.targs[0].amount = t.targs[0].amount + row.amount;
    }
    Target liability = payrollLine(row.payItem, -row.amount, row);
    liability.unrecordedLiab = true;
    liability.liabCarryover = carryover;
    // Marked as the minor half only when an expense line goes with it. LiabAdjustRowsFromBuffer
    // skips minor lines, so a pair reads back as one row and a lone liability line is not lost.
    liability.minorPayItem = expensed;
    liability.accnt = noAccounts ? int16_t(0) : item.GetLiabilityAccnt();
    return append(t, liability);
}

// A zero source line of kinds 1 and 2 goes; the first expense or liability line becomes the source line.
void dropSourceLine(TransType& t) {
    // Needs at least one line after the source. Source, expense and liability become expense and
    // liability, and lastTarg goes from 2 to 1.
    for (int32_t k = 0; k < t.lastTarg; ++k)
        t.targs[size_t(k)] = t.targs[size_t(k + 1)];
    t.SetTotTargets(int16_t(t.lastTarg - 1));
    t.targs[0].isSource = true;
}

struct Candidate {
    DateType date;
    uint32_t master = 0;
};

// Lists the stored adjustments of one kind by their source lines, oldest first. The view alone is
// not enough: a line must also belong to payroll, be a beginning balance, have no name and carry
// the flags of the wanted kind.
std::vector<Candidate> storedOfKind(store::TFCoreDataAccess& c, int32_t kind) {
    DatabaseDBKeyWithRecNum cursor(c, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("view == 23"))
                      << store::Predicate::format(QStringLiteral("isSource != NO"));
    // Record numbers are gathered first and the lines read afterwards, which also gives the
    // progress display its total.
    std::vector<uint32_t> lines;
    while (cursor.Step() == 0)
        lines.push_back(cursor.GetRecNum());
    std::vector<Candidate> out;
    const WorkingScope progress(!lines.empty(), qint64(lines.size()), 0,
                                GetIndNSString(10130, kProgressText));
    for (uint32_t recNum : lines) {
        Percent(1);
        Target line;
        if (TargetForRecNum(c, recNum, line, true) && line.hasPayItem && line.isBeginBal && line.name == 0 &&
            LiabAdjustKindOf(line) == kind)
            out.push_back({line.date, uint32_t(line.master)});
    }
    // The master number breaks ties between equal dates, so stepping forward and back follows one
    // fixed order.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        return std::make_tuple(a.date.Get(), a.master) < std::make_tuple(b.date.Get(), b.master);
    });
    return out;
}

} // namespace

// Reads back the flags LiabAdjustBuild puts on the source line. The carryover flag counts only
// when the unrecorded flag is set too.
int32_t LiabAdjustKindOf(const Target& source) {
    if (!source.unrecordedLiab)
        return kLiabPriorPayments;
    return source.liabCarryover ? kLiabCarriedOver : kLiabUnrecorded;
}

std::unique_ptr<LiabAdjust> LiabAdjustNew(int32_t kind, DateType date) {
    auto a = std::make_unique<LiabAdjust>();
    a->connection = store::TFCoreDataAccessHelper::newEditConnection();
    a->kind = kind;
    a->date = date;
    const Prefs* prefs = PrefGetPref();
    // Unrecorded liabilities start on equity whatever the preferences say. The other two kinds
    // follow the preference for no accounts first; after that a carryover uses equity, and prior
    // payments use equity or an account as preferred. Without preferences, prior payments start in
    // account mode with account 0.
    if (kind == kLiabUnrecorded)
        a->affectMode = kLiabAffectEquity;
    else if (prefs && prefs->beginBalAffectNoAccnts())
        a->affectMode = kLiabAffectNone;
    else if (kind != kLiabPriorPayments || (prefs && prefs->beginBalSrcIsEquity()))
        a->affectMode = kLiabAffectEquity;
    else
        a->affectMode = kLiabAffectAccount;
    // Filled in for every mode, though LiabAdjustBuild uses it only in account mode.
    a->affectAccnt = prefs ? prefs->payrollAccnt() : int16_t(0);
    LiabAdjustStartNew(*a);
    return a;
}

// Empties the rows and the buffer but keeps the kind, the date and the account choices for the
// next adjustment.
void LiabAdjustStartNew(LiabAdjust& a) {
    a.shown = 0;
    a.rows.clear();
    a.changed = false;
    auto edit = std::shared_ptr<TEditType>(NewTEditType());
    edit->view = edit->oldView = kLiabAdjustView;
    edit->recMode = 0;
    edit->connection = a.connection;
    edit->newT = NewTransType();
    if (edit->newT)
        edit->oldT = std::make_shared<TransType>(*edit->newT);
    a.tedit = std::move(edit);
}

// Cuts the text to the memo length, counting a surrogate pair as one character so that it is never
// split. With a limit of 2, a letter followed by a pair keeps three code units.
QString LiabAdjustMemo(const QString& text) {
    qsizetype cut = 0;
    for (int n = 0; n < kLiabAdjustMemoChars && cut < text.size(); ++n)
        cut += text.at(cut).isHighSurrogate() && cut + 1 < text.size() && text.at(cut + 1).isLowSurrogate()
                   ? 2
                   : 1;
    return text.left(cut);
}

// Turns the rows into a complete transaction in the given buffer. On false the buffer may be half
// built and must not be recorded.
bool LiabAdjustBuild(LiabAdjust& a, TEditType& edit) {
    store::TFCoreDataAccess& c = *a.connection;
    edit.view = edit.oldView = kLiabAdjustView;
    if (a.shown != 0) {
        // A stored adjustment keeps its header; its lines are made again from the rows.
        edit.connection = a.connection;
        if (!FillTEditBuffer(c, a.shown, edit, 1, false) || !edit.newT || !edit.newT->SetTotTargets(0))
            return false;
    } else {
        // A new adjustment: its source line may post nowhere, so the buffer is made here.
        edit.recMode = 0;
        edit.newT = NewTransType();
        if (!edit.newT || !edit.newT->SetTotTargets(0))
            return false;
    }
    TransType& t = *edit.newT;
    Target& source = t.targs[0];
    source.amount = zero();
    source.payItem = 0;
    source.accnt = 0;
    source.minorPayItem = source.majorPayItem = false;
    source.hasPayItem = true;
    source.isSource = true;
    const bool noAccounts = a.affectMode == kLiabAffectNone;
    // This account reaches the source line only for prior payments; the other kinds use an expense
    // account further down.
    const int16_t account = a.affectMode == kLiabAffectEquity
                                ? int16_t(FindSpecialAccnt(c, kEquityKind, false))
                            : a.affectMode == kLiabAffectAccount ? a.affectAccnt
                                                                 : int16_t(0);
    for (const LiabAdjustRow& row : a.rows) {
        if (row.payItem == 0)
            continue;
        const bool added = a.kind == kLiabPriorPayments
                               ? addTargetForLiabCheck(t, a, row, noAccounts)
                               : addTargetForPriorLiab(t, row, noAccounts, a.kind == kLiabCarriedOver);
        if (!added)
            return false;
    }
    Target& s = t.targs[0];
    s.isBeginBal = true;
    s.cleared = kClearedBeginBal;
    s.unrecordedLiab = a.kind != kLiabPriorPayments;
    s.liabCarryover = a.kind == kLiabCarriedOver;
    t.date = a.date;
    // The source line is at zero when every row has its own expense line, or when the remaining
    // rows cancel out. It then has nothing to post and is dropped, provided another line exists to
    // take its place.
    if (a.kind != kLiabPriorPayments && IsZero(s.amount) && t.lastTarg > 0) {
        dropSourceLine(t);
    } else {
        if (noAccounts) {
            s.accnt = 0;
        } else if (a.kind == kLiabPriorPayments) {
            s.accnt = account;
        } else {
            // The account used last is offered first, then the special expense account. A refusal
            // from the callback ends the build; otherwise the choice is remembered for the next
            // one.
            int16_t chosen =
                a.expenseAccnt ? a.expenseAccnt : int16_t(FindSpecialAccnt(c, kExpenseKind, false));
            if (a.askExpenseAccount && !a.askExpenseAccount(chosen))
                return false;
            a.expenseAccnt = chosen;
            s.accnt = chosen;
        }
        s.toPrint = false;
    }
    if (a.kind == kLiabPriorPayments)
        for (int32_t k = 1; k <= t.lastTarg; ++k)
            t.targs[size_t(k)].thruDate = t.targs[0].thruDate;
    t.numAccntTargs = uint16_t(t.lastTarg);
    // Only a new adjustment takes its old state from the lines just built; that of a stored one is
    // not touched here.
    if (a.shown == 0)
        edit.oldT = std::make_shared<TransType>(t);
    edit.changed = true;
    return true;
}

namespace {

// Records the buffer in one store transaction; false when nothing was kept.
bool recordBuffer(store::TFCoreDataAccess& c, TEditType& edit, const char* what) {
    store::BeginTransaction(c);
    const int32_t recorded = RecordTrans(c, edit, false);
    if (recorded < 0 || !TransEndStoreTransaction(c, true)) {
        // If recording failed, the store transaction is still open and must be ended before the
        // rollback. If ending it was what failed, only the rollback is left to do.
        if (recorded < 0)
            TransEndStoreTransaction(c, false);
        c.rollback();
        DebugNSPrint(QStringLiteral("Liability adjustment: not %1: %2\n")
                         .arg(QLatin1String(what), c.commitError().description()));
        return false;
    }
    return true;
}

bool storedBuffer(const LiabAdjust& a) {
    return a.shown != 0 && a.tedit && a.tedit->newT && a.tedit->newT->lastTarg >= 0;
}

} // namespace

// Returns 0 when the adjustment is recorded or there was nothing to record, and 3 when it was
// stopped. Permission for the date is checked before anything else is asked or built.
int16_t LiabAdjustSave(LiabAdjust& a, QObject* window) {
    if (!a.connection)
        return 3;
    const QDate date = DateToQDate(a.date);
    if (!PasswordTransAvailable(6, 0, date, date))
        return 3;
    // Only a new adjustment for prior payments must have a through date; a stored one passes
    // without this check.
    if (a.kind == kLiabPriorPayments && a.shown == 0 && !completeDate(a.thruDate)) {
        WarnMsg(kWarnings, kWarnNoThruDate, window);
        return 3;
    }
    if (!a.changed) {
        // A void waits in the buffer of the stored adjustment until now.
        if (!LiabAdjustVoidPending(a))
            return 0;
        if (!recordBuffer(*a.connection, *a.tedit, "voided"))
            return 3;
        // Cleared only once the void is recorded, so after a failure it is still pending and can
        // be saved again.
        a.tedit->voidPending = false;
        TFAlerts::TFBeep(AlertSound::kRecord);
        return 0;
    }
    // The rows are built in a separate buffer, so a failed build or validation leaves the one on
    // display untouched.
    std::unique_ptr<TEditType> edit = NewTEditType();
    store::TFCoreDataAccess& c = *a.connection;
    // A last index below 1 means a single line, as when no row has an item, and such an adjustment
    // is refused.
    if (!LiabAdjustBuild(a, *edit) || edit->newT->lastTarg < 1 || !ValidateTrans(c, *edit, true))
        return 3;
    if (!recordBuffer(c, *edit, "recorded"))
        return 3;
    // Reset only after recording, so a failed save leaves the rows marked as changed.
    a.changed = false;
    TFAlerts::TFBeep(AlertSound::kRecord);
    return 0;
}

bool LiabAdjustCanVoid(const LiabAdjust& a) {
    return storedBuffer(a) && !a.tedit->voidPending && TEditCanVoid(*a.tedit) &&
           !SourceTargIsVoid(a.tedit->newT->targs[0]);
}

bool LiabAdjustVoidPending(const LiabAdjust& a) {
    return storedBuffer(a) && a.tedit->voidPending;
}

// Voids the adjustment in the buffer only; LiabAdjustSave records it later.
bool LiabAdjustVoid(LiabAdjust& a) {
    if (!LiabAdjustCanVoid(a) || !TEditVoidTrans(nullptr, *a.tedit) || !a.tedit->voided)
        return false;
    // Besides showing the voided amounts, this clears the changed flag, which is what leads
    // LiabAdjustSave to the pending void instead of a rebuild from the rows.
    LiabAdjustRowsFromBuffer(a);
    return true;
}

// The reverse of LiabAdjustBuild: recovers the kind, dates, account choice and rows from the
// stored lines. Without a stored buffer the rows end up empty and the other settings stay.
void LiabAdjustRowsFromBuffer(LiabAdjust& a) {
    a.rows.clear();
    a.changed = false;
    if (!storedBuffer(a) || !a.connection)
        return;
    const TransType& t = *a.tedit->newT;
    a.date = t.date;
    const Target& source = t.targs[0];
    a.kind = LiabAdjustKindOf(source);
    a.expenseAccnt = source.accnt;
    a.thruDate = source.thruDate;
    const int16_t equity = int16_t(FindSpecialAccnt(*a.connection, kEquityKind, false));
    // The mode is not stored, so it is inferred from the source line's account. Kinds other than
    // prior payments read as equity whenever that line has an account.
    if (source.accnt == 0)
        a.affectMode = kLiabAffectNone;
    else if (source.accnt == equity || a.kind != kLiabPriorPayments)
        a.affectMode = kLiabAffectEquity;
    else {
        a.affectMode = kLiabAffectAccount;
        a.affectAccnt = source.accnt;
    }
    for (int32_t k = 0; k <= t.lastTarg; ++k) {
        const Target& line = t.targs[size_t(k)];
        const CPayItem item(line.payItem);
        if (line.minorPayItem || item.GetLiabilityAccnt() == 0)
            continue;
        // An item without an expense account was stored only as its negated liability, so -80.00
        // becomes a row of 80.00. An item with one is read from its expense line, which already
        // has the row's sign.
        const bool negate = a.kind != kLiabPriorPayments && item.GetExpenseAccnt() == 0;
        a.rows.push_back({line.payItem, negate ? -line.amount : line.amount, LiabAdjustMemo(line.memo)});
    }
}

bool LiabAdjustLoad(LiabAdjust& a, uint32_t master) {
    if (!a.connection)
        return false;
    // The buffer is filled on the side and handed over only on success, so a failed load keeps the
    // adjustment shown before.
    auto edit = std::shared_ptr<TEditType>(NewTEditType());
    if (!FillTEditBuffer(*a.connection, master, *edit, 1, false) || !edit->newT || edit->newT->lastTarg < 0)
        return false;
    edit->connection = a.connection;
    a.tedit = std::move(edit);
    a.shown = master;
    LiabAdjustRowsFromBuffer(a);
    return true;
}

// Gives -1 when the transaction cannot be read or is not a liability adjustment.
int32_t LiabAdjustStoredKind(const LiabAdjust& a, uint32_t master) {
    TransType t;
    if (!a.connection || ReadTrans(*a.connection, master, t, false) != 1 || t.lastTarg < 0 ||
        t.targs[0].view != kLiabAdjustView)
        return -1;
    return LiabAdjustKindOf(t.targs[0]);
}

// Finds the adjustment to step to among those of the current kind; 0 means there is none. With 11,
// 12 and 15 stored in that order and 12 shown, next gives 15 and previous gives 11. The list is
// read again on each call, so newly recorded adjustments are included.
uint32_t GetLiabAdjustTx(const LiabAdjust& a, bool next, bool first) {
    if (!a.connection)
        return 0;
    const std::vector<Candidate> stored = storedOfKind(*a.connection, a.kind);
    if (stored.empty())
        return 0;
    if (first)
        return stored.front().master;
    // A new adjustment stands after the last stored one, so going back from it reaches the latest
    // and going forward finds nothing.
    if (a.shown == 0)
        return next ? 0 : stored.back().master;
    const auto at =
        std::find_if(stored.begin(), stored.end(), [&a](const Candidate& c) { return c.master == a.shown; });
    // The adjustment shown is not among the stored ones of this kind, so it has no neighbours.
    if (at == stored.end())
        return 0;
    if (next)
        return at + 1 == stored.end() ? 0 : (at + 1)->master;
    return at == stored.begin() ? 0 : (at - 1)->master;
}

// The current kind's title fills the lowest-numbered marker of the text and the requested one the
// next.
QString LiabAdjustTypeChangeText(int32_t current, int32_t requested) {
    const QString format = GetIndNSString(kWarnings, kWarnKindChange);
    return format.arg(GetIndNSString(kTitles, uint16_t(kindTitle(current))))
        .arg(GetIndNSString(kTitles, uint16_t(kindTitle(requested))))
        .left(kTextChars);
}

void WarnLiabAdjTypeChange(int32_t current, int32_t requested) {
    if (current != requested)
        WarnMsg(LiabAdjustTypeChangeText(current, requested));
}

// Opens nothing: it shows a warning with a single OK button.
void EditLiabAdjust() {
    AlertRequest request;
    request.style = AlertRequest::Style::Warning;
    request.message = QStringLiteral("You cannot edit Liability Adjustments.");
    request.informativeText =
        QStringLiteral("Editing Liability Adjustments is not supported in this version of Tallyfold.");
    request.hasInformativeText = true;
    request.buttons = {QStringLiteral("OK")};
    TFAlertPresenter().present(request);
}
