/*
 * Decides whether the transaction in an edit buffer may be recorded, and completes it where it
 * can. ValidateTrans drives the checks in a fixed order: document number, names, view rules, line
 * accounts, balance, reconciled lines; later steps rely on what earlier ones wrote to newT. The
 * checks work on newT itself, so a name, an account or a balancing line set on the way stays there
 * even when a later check refuses. TransBooksBalance repeats the account and sum tests without
 * changing the transaction. With warn false most refusals are silent, but a few in ValidateTrans
 * show their message regardless.
 */
#include "transactions/engine/TransValidate.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

namespace {

// Shows the warning (list 2000) when warning; answers false either way.
bool refuse(bool show, int32_t index) {
    if (show) {
        TFWarnMsg(index);
    }
    return false;
}

bool refuseText(bool show, const QString& text) {
    if (show) {
        TFWarnMsg(text);
    }
    return false;
}

// Takes the trailing blank lines out for the checks and puts them back whatever the outcome.
class CompressedLines {
public:
    // The compression reports how many lines it removed in accnt_ and item_, and the destructor
    // hands the same counts back. The transaction must outlive this object, because the destructor
    // writes to it.
    explicit CompressedLines(TransType& t) : t_(t) { TEditCompressTargs(t_, &accnt_, &item_); }
    ~CompressedLines() { TEditRestoreBlankTargs(t_, accnt_, item_); }
    // A copy would run the destructor a second time and put the same blank lines back twice.
    CompressedLines(const CompressedLines&) = delete;
    CompressedLines& operator=(const CompressedLines&) = delete;

private:
    TransType& t_;
    int16_t accnt_ = 0;
    int16_t item_ = 0;
};

bool countsInBalance(TFConnection& connection, const Target& line) {
    return ItemAffectsTransBalance(connection, line);
}

// A name of 0 or below matches no type, and neither does a name whose type can't be found, since
// an empty optional differs from one holding a value.
bool nameIs(TFConnection& connection, int16_t name, int16_t type) {
    return name > 0 && TransNameType(connection, name) == std::optional<int16_t>(type);
}

bool checkLines(TFConnection& connection, TEditType& edit, bool warn) {
    TransType& t = *edit.newT;
    const bool requireAccnts = PrefGetPref()->requireAccnts();
    // The account of the last receivable or payable line passed so far, 0 while there was none.
    int16_t arap = 0;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        Target& line = t.targs[size_t(i)];
        if (line.accnt != 0 && TransAccntDeleted(connection, line.accnt)) {
            return refuse(warn, 458);
        }
        const std::optional<int16_t> type = TransAccntType(connection, line.accnt);
        if (line.accnt != 0 &&
            (type == std::optional<int16_t>(kAccntTypeAR) || type == std::optional<int16_t>(kAccntTypeAP))) {
            const bool ar = *type == kAccntTypeAR;
            // A second receivable or payable line passes in two cases only: it is a discount on
            // the same account as the one before, or it is a receivable line on view 7 whose name
            // has type 0.
            const bool allowed = arap == 0 || (line.accnt == arap && line.isDiscount) ||
                                 (ar && edit.view == 7 && nameIs(connection, line.name, 0));
            if (!allowed) {
                return refuse(warn, 236);
            }
            // A receivable line may lack its name while its amount is empty; the payable test
            // below makes no such exception.
            if (ar && !line.amount.IsEmpty() && !nameIs(connection, line.name, 0)) {
                return refuse(warn, 29);
            }
            if (!ar && !nameIs(connection, line.name, 1)) {
                return refuse(warn, 30);
            }
            arap = line.accnt;
        }
        if (type == std::optional<int16_t>(kAccntTypeNonPosting) && !line.noPost) {
            return refuse(warn, 375);
        }
        if (line.accnt != 0 && TransAccntSpecial(connection, line.accnt) == kSpecialNeedsVendor) {
            if (line.name != 0 && !nameIs(connection, line.name, 1)) {
                return refuse(warn, 299);
            }
            // The name may be missing here only as long as the line carries no money, so a line
            // still being filled in with a zero amount passes.
            if (line.name == 0 && !IsZero(line.amount)) {
                return refuse(warn, 411);
            }
        }
        // Lines marked noPost or isBeginBal, and lines the balance leaves out, may carry an amount
        // without an account.
        if (!IsZero(line.amount) && line.accnt == 0 && !line.noPost && !line.isBeginBal &&
            countsInBalance(connection, line)) {
            if (requireAccnts) {
                const int16_t v = edit.view;
                const bool itemPart = t.numItemTargs > 0 && i > t.numAccntTargs;
                return refuse(warn, v == 4 || v == 5 || v == 6 || v == 25 || itemPart ? 31 : 32);
            }
            // The sign picks the account: -20.00 goes to uncategorised income, 20.00 to
            // uncategorised expense. The service answers 0 when there is no such account.
            line.accnt = TransServices().findSpecialAccnt(
                line.amount.IsNegative() ? kSpecialUncategorizedIncome : kSpecialUncategorizedExpense);
            // Money posted to no account would leave the books out of balance.
            if (line.accnt == 0) {
                return refuseText(warn, QStringLiteral("A line of %1 has no account. Choose an account "
                                                       "for it, or clear its amount.")
                                            .arg(Money2NSString(BalAbs(line.amount), 0)));
            }
        }
    }
    return true;
}

// The deposit form keeps the two apart; imported or damaged data can hold both, and its total would
// then leave the fee out and balance the difference on the uncategorised accounts.
bool hasFeeAndCashBack(const TransType& t) {
    bool fee = false, cashBack = false;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        fee = fee || (line.isCCFee && !IsZero(line.amount));
        cashBack = cashBack || (line.isLCB && !IsZero(line.amount));
    }
    return fee && cashBack;
}

// Makes an unbalanced transaction balance on the uncategorised accounts; false (nothing changed) when the
// company has no account to take the difference.
bool balance(TransType& t, const BalType& sum) {
    // d is what the lines lack to reach zero. Lines adding up to 50.00 give d = -50.00, so p is
    // the uncategorised income account and q the expense one.
    const BalType d = BalNegate(sum);
    const int16_t p = TransServices().findSpecialAccnt(d.IsNegative() ? kSpecialUncategorizedIncome
                                                                      : kSpecialUncategorizedExpense);
    const int16_t q = TransServices().findSpecialAccnt(d.IsNegative() ? kSpecialUncategorizedExpense
                                                                      : kSpecialUncategorizedIncome);
    if (p == 0) {
        return false;
    }
    const int16_t accountLines =
        t.numAccntTargs != 0 || t.numItemTargs != 0 ? int16_t(t.numAccntTargs) : t.lastTarg;
    for (int16_t i = 1; i <= accountLines && i <= t.lastTarg; ++i) {
        // An existing line on p absorbs the difference, so that validating again after an edit
        // does not pile up balancing lines.
        if (t.targs[size_t(i)].accnt == p) {
            t.targs[size_t(i)].amount = BalAdd(t.targs[size_t(i)].amount, d);
            return true;
        }
    }
    for (int16_t i = 1; i <= accountLines && i <= t.lastTarg; ++i) {
        Target& l = t.targs[size_t(i)];
        if (l.accnt != q) {
            continue;
        }
        // This line alone is the whole difference, so the transaction balances without it.
        if (BalCompare(l.amount, sum) == 0) {
            // A line that also carries a class, name, item or memo is kept for that content and
            // loses only its amount and account; a line with nothing else is deleted, and the
            // account-line count follows.
            if (l.clas != 0 || l.name != 0 || l.item != 0 || !l.memo.isEmpty()) {
                l.amount.SetEmptyDollar();
                l.accnt = 0;
            } else {
                t.DeleteTargs(i, 1);
                if (t.numAccntTargs > 0) {
                    --t.numAccntTargs;
                }
            }
            return true;
        }
        if (BalCompare(l.amount, sum) < 0) {
            l.accnt = p;
        }
        l.amount = BalAdd(l.amount, d);
        return true;
    }
    const int16_t at = int16_t(accountLines + 1);
    if (!t.InsertTargs(at, 1)) {
        return false;
    }
    // The reference is taken only after the insertion, which may have grown the line array. The
    // new line sits right behind the account lines, ahead of any item lines.
    Target& added = t.targs[size_t(at)];
    added.amount = d;
    added.accnt = p;
    ++t.numAccntTargs;
    return true;
}

bool reconciledLinesKept(TEditType& edit) {
    const TransType& n = *edit.newT;
    const TransType& o = *edit.oldT;
    // An old transaction without lines has lastTarg -1 and gives an empty vector.
    std::vector<bool> mapped(size_t(std::max<int>(o.lastTarg + 1, 0)), false);
    for (int16_t i = 0; i <= n.lastTarg; ++i) {
        const int16_t j = size_t(i) < edit.newToOld.size() ? edit.newToOld[size_t(i)] : kNoOldTarg;
        if (j == kNoOldTarg || j < 0 || j > o.lastTarg) {
            break;
        }
        mapped[size_t(j)] = true;
        const Target& was = o.targs[size_t(j)];
        const Target& now = n.targs[size_t(i)];
        // A line with cleared 2 must keep that mark, its account and its amount. Other changes,
        // such as a new memo or name, pass.
        if (was.cleared == 2 &&
            (now.cleared != 2 || now.accnt != was.accnt || BalCompare(now.amount, was.amount) != 0)) {
            return false;
        }
    }
    if (n.lastTarg != o.lastTarg) {
        for (int16_t j = 0; j <= o.lastTarg; ++j) {
            if (!mapped[size_t(j)] && o.targs[size_t(j)].cleared == 2) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool ItemAffectsTransBalance(TFConnection& connection, const Target& line) {
    // A line without an item has no item type to exclude it, so it counts.
    if (line.item <= 0) {
        return true;
    }
    const int16_t type = TransItemType(connection, line.item);
    return !TransItemIsGroup(connection, line.item) && type != kItemTypeSubtotal &&
           type != kItemTypeEndOfGroup;
}

// Writes to `why` only on failure and without testing the pointer, so the caller must pass a
// string.
bool TransBooksBalance(TFConnection& connection, const TransType& t, QString* why) {
    BalType sum;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        if (!countsInBalance(connection, line)) {
            continue;
        }
        if (!IsZero(line.amount) && line.accnt == 0 && !line.noPost && !line.isBeginBal) {
            *why = QStringLiteral("A line of %1 has no account.").arg(Money2NSString(BalAbs(line.amount), 0));
            return false;
        }
        // A card-fee line counts with the transaction's ccFeeAmt, not with its own amount.
        // ValidateTrans sums the same way; the two must stay alike, or a transaction that passes
        // there would be stopped here.
        sum = BalAdd(sum, line.isCCFee ? t.ccFeeAmt : line.amount);
    }
    if (t.numTaxTargs > 0) {
        sum = BalAdd(sum, t.taxTargsBal);
    }
    // An error value is tested first, because a sum that can't be represented must not be taken
    // for a balanced one.
    if (sum.IsError() || !IsZero(sum)) {
        *why =
            QStringLiteral("The lines differ from the transaction's amount by %1.")
                .arg(sum.IsError() ? QStringLiteral("an amount too large") : Money2NSString(BalAbs(sum), 0));
        return false;
    }
    return true;
}

// A true result means newT may be recorded as it now stands, which can differ from what the caller
// passed in.
bool ValidateTrans(TFConnection& connection, TEditType& edit, bool warn) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return refuse(warn, 34);
    }
    TransType& t = *edit.newT;
    const bool assigned = t.sourceDoc == t.targs[0].document;
    if (t.condensed) {
        // Shown even when warn is false.
        return refuse(true, 305);
    }
    // From here on lastTarg leaves out the blank lines removed, and each return below restores
    // them through the destructor.
    CompressedLines compressed(t);
    if (!(TransServices().isMultiUser() && assigned) && !TEditCheckDupDoc(connection, edit, warn)) {
        return false;
    }
    // Runs before the view and account checks because those test the names on the lines. The
    // result is not needed: no change is no failure.
    TEditUpdateTargNames(connection, edit);
    const int16_t v = edit.view;
    if ((v == 4 || v == 5 || v == 6 || v == 13) && !TransServices().validateInvoice(edit, warn)) {
        return false;
    }
    if (v == 2 && t.targs[0].amount.IsNegative() && !IsZero(t.targs[0].amount)) {
        return refuse(true, 238);
    }
    if (hasFeeAndCashBack(t)) {
        return refuseText(warn,
                          QStringLiteral("This deposit holds both a card-fee line and a cash-back line. A "
                                         "deposit holds only one of them: remove one and save again."));
    }
    TransView* object = TransViewGet(v);
    // A view without a registered object has no rules of its own here and passes on.
    if (object && !object->PreValidateTrans(&edit, warn)) {
        return false;
    }
    if (!checkLines(connection, edit, warn)) {
        return false;
    }
    // Summed only after checkLines, which has made sure that the amounts counted here have an
    // account where they need one.
    BalType sum;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        if (countsInBalance(connection, line)) {
            sum = BalAdd(sum, line.isCCFee ? t.ccFeeAmt : line.amount);
        }
    }
    if (t.numTaxTargs > 0) {
        sum = BalAdd(sum, t.taxTargsBal);
    }
    const bool requireAccnts = PrefGetPref()->requireAccnts();
    if (sum.IsError()) {
        return refuse(warn, 33);
    }
    // The user is told by how much, to find the line to mend.
    if (!IsZero(sum) && requireAccnts) {
        return refuseText(warn, QStringLiteral("%1 The lines differ from the transaction's amount by %2.")
                                    .arg(GetIndNSString(2000, 33), Money2NSString(BalAbs(sum), 0)));
    }
    // Reached with a difference only when accounts are not required, since the branch above has
    // returned otherwise.
    if (!IsZero(sum) && !balance(t, sum)) {
        return refuseText(warn, QStringLiteral("The lines do not add up to the transaction's amount: they "
                                               "differ by %1. Change the lines or the amount so that they "
                                               "agree.")
                                    .arg(Money2NSString(BalAbs(sum), 0)));
    }
    bool anyLine = false;
    for (int16_t i = 1; i <= t.lastTarg && !anyLine; ++i) {
        anyLine = !TargIsBlank(t, i);
    }
    if (!anyLine) {
        return refuse(warn, 34);
    }
    // Bound only now, because balancing can insert a line and so grow the array this refers into.
    const BalType& amount0 = t.targs[0].amount;
    const bool positive = IsGTZero(amount0) && !amount0.IsNegative();
    if (v == 21 && positive) {
        WarnMsg(2500, 525);
        return false;
    }
    if ((v == 14 || v == 15) && t.targs[0].name == 0) {
        return refuse(true, 179);
    }
    if (v == 3 && positive) {
        return refuse(true, 133);
    }
    // Views 21, 14, 15 and 3 have had their closing check just above, so their objects are not
    // asked.
    if (v != 21 && v != 14 && v != 15 && v != 3 && object && !object->PostValidateTrans(&edit, warn)) {
        return false;
    }
    // The order of the conditions matters: SetupNewToOldArray must have filled newToOld before
    // reconciledLinesKept reads it, and it runs after balancing because that can shift line
    // numbers. Without warn there is no question to ask and the step is skipped.
    if (warn && !edit.relinkConfirmed && edit.recMode == 1 && edit.oldT && SetupNewToOldArray(edit) &&
        !reconciledLinesKept(edit)) {
        if (!YesNoMsg(4700, 92, GetIndNSString(4700, 93), false)) {
            return false;
        }
        // Remembers the user's consent, so that saving this buffer again does not repeat the
        // question.
        edit.relinkConfirmed = true;
    }
    return true;
}

bool TEditUpdateTargNames(TFConnection& connection, TEditType& edit) {
    TransType& n = *edit.newT;
    const TransType* o = edit.oldT.get();
    if (n.lastTarg < 1 || !o) {
        return false;
    }
    const int16_t a = n.targs[1].accnt;
    const std::optional<int16_t> type = TransAccntType(connection, a);
    const bool payable = type == std::optional<int16_t>(kAccntTypeAP) ||
                         TransAccntSpecial(connection, a) == kSpecialNeedsVendor;
    const bool receivable = type == std::optional<int16_t>(kAccntTypeAR);
    int16_t n0 = o->lastTarg >= 0 ? o->targs[0].name : int16_t(0);
    const int16_t name0 = n.targs[0].name;
    if (edit.recMode == 1 && (edit.view == 14 || edit.view == 15) && n0 != 0) {
        for (int16_t i = 1; i < o->lastTarg; ++i) {
            if (o->targs[size_t(i)].name != n0) {
                return false;
            }
        }
    } else if (edit.recMode == 1) {
        // Another stored transaction follows its payee only when it has a single line behind its
        // source line, when that line's name was and is either 0 or the old payee, and when the
        // new payee's type suits the account.
        if (n.lastTarg != 1 || !n.targs[0].isSource) {
            return false;
        }
        if (o->lastTarg >= 1 && o->targs[1].name != 0 && o->targs[1].name != n0) {
            return false;
        }
        if (n.targs[1].name != 0 && n.targs[1].name != n0) {
            return false;
        }
        if (!((receivable && nameIs(connection, name0, 0)) || (payable && nameIs(connection, name0, 1)))) {
            return false;
        }
    } else {
        if (n.lastTarg != 1 || (o->lastTarg >= 1 && o->targs[1].name != n0) || n.targs[1].name != n0 ||
            !(receivable || payable)) {
            return false;
        }
    }
    // Nothing was renamed, so the aim changes to filling gaps: with n0 set to 0, the lines without
    // a name take the one present. Names 12 and 0 in both copies end as 12 and 12.
    if (n.lastTarg == 1 && o->lastTarg == 1) {
        bool unchanged = true;
        for (int16_t i = 0; i <= 1; ++i) {
            unchanged = unchanged && n.targs[size_t(i)].name == o->targs[size_t(i)].name;
        }
        if (unchanged) {
            n0 = 0;
        }
    }
    int16_t renamed = 0;
    for (int16_t i = 0; i <= n.lastTarg; ++i) {
        if (!TargIsBlank(n, i) && n.targs[size_t(i)].name != n0) {
            renamed = n.targs[size_t(i)].name;
            break;
        }
    }
    if (renamed == 0) {
        return false;
    }
    bool changed = false;
    for (int16_t i = 0; i <= n.lastTarg; ++i) {
        if (n.targs[size_t(i)].name == n0) {
            n.targs[size_t(i)].name = renamed;
            changed = true;
        }
    }
    return changed;
}

void TEditInitTargAccntWarning(TEditType& edit) {
    if (edit.recMode != 1 || !edit.newT) {
        return;
    }
    TransType& t = *edit.newT;
    const int16_t first = TEditViewIsPurchase(edit.view) ? int16_t(t.numAccntTargs + 1) : int16_t(1);
    for (int16_t i = first; i <= t.lastTarg; ++i) {
        t.targs[size_t(i)].workFlag3 = 1; // the form warns before the line's account changes
    }
}

bool TEditHasInBoundLinks(TFConnection&, TEditType& edit, bool warn, bool copying) {
    const TransType& t = *edit.newT;
    if (edit.view == 2 && TransServices().depositHasPayments(t)) {
        // refuse answers false, so the negation reports that links exist, whether or not the
        // message was shown.
        return !refuse(warn, copying ? 253 : 235);
    }
    if (TEditViewIsPurchase(edit.view) && TransServices().enteredAgainstOrder(t)) {
        return !refuse(warn, copying ? 320 : 321);
    }
    return false;
}

// Pending is allowed only while nothing else depends on the transaction: it has no link other than
// internal ones, and no line has a cleared mark of any kind.
bool AllowMarkAsPending(TFConnection& connection, const TransType& trans) {
    std::shared_ptr<LinkList> links;
    ReadLinksTrans2Trans(connection, trans.readRecNum, links, 0, kAllLinkTypes);
    // The list stays null when the read supplies none, which counts as having no links.
    if (links) {
        for (const std::shared_ptr<Link>& l : *links) {
            if (!IsInternalLink(l->type)) {
                return false;
            }
        }
    }
    for (int16_t i = 0; i <= trans.lastTarg; ++i) {
        if (trans.targs[size_t(i)].cleared != 0) {
            return false;
        }
    }
    return true;
}
