/*
 * Works out which amounts of a transaction line count on a cash basis or in a cash flow, and hands
 * each such portion to a TxList. A list message enters through one of the two filter procedures;
 * the shared filter() picks out the line, and a portion method splits or adjusts its amount. Each
 * portion must then pass the date range and the criteria before tellPortion stores it or notifies
 * the owner. The cash-basis side follows the links between lines and dates portions by them, while
 * the cash-flow side nets income and expense into the other lines of the same transaction. Both
 * read the list's tcrit and connection, and the cash-flow side also depends on the current
 * CashFlowManager and its account list.
 */
#include "transactions/txlist/CashBasis.h"

#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/LineTest.h"

#include <QScopeGuard>
#include <optional>
#include <unordered_set>

namespace {

CashFlowManager gDefaultManager;
// Held without ownership: nothing here deletes it, so a manager that is set must outlive its use.
// While it is null, gDefaultManager answers.
CashFlowManager* gManager = nullptr;
bool gCashHelp = false;

// The account kinds the portions tell apart.
constexpr int16_t kSpecialSalesTaxPayable = 4;
// Income, cost of goods and expense accounts.
constexpr int16_t kGroupProfitAndLoss = 24;
// Location code of a transaction's broken line chain, as ReadTrans reports it.
constexpr int16_t kErrBrokenLineChain = 244;

BalType zeroMoney() {
    BalType zero;
    zero.SetZeroDollar();
    return zero;
}

// A zero date stands for an open end of a range, so every bound is tested with this before it is
// compared.
bool legal(DateType d) {
    return !d.IsZero();
}

// The amount's own sign is dropped first: withSign(-40, false) gives 40 and withSign(40, true)
// gives -40.
BalType withSign(BalType amount, bool negative) {
    BalType magnitude = BalAbs(amount);
    return negative ? BalNegate(magnitude) : magnitude;
}

// An account without a type gives -1, which inGroup refuses before it asks for a match.
int16_t accntTypeOf(TFConnection& c, int16_t accnt) {
    return TransAccntType(c, accnt).value_or(int16_t(-1));
}

bool inGroup(int16_t type, int16_t group) {
    return type >= 0 && DoAccntTypesMatch(type, group);
}

// The text is made only while the trace is on: the portions run once per line of a search.
template <class Text>
void trace(Text&& text) {
    if (gCashHelp) {
        ConsoleLog(text());
    }
}

QString traceLine(TFConnection& c, const Target& line) {
    const Accnt* a = TransAccnt(c, line.accnt);
    return QStringLiteral("Accnt = %1, DateType = %2/%3/%4, Amount = %5")
        .arg(a ? a->name : QString::number(line.accnt))
        .arg(line.date.GetMonth())
        .arg(line.date.GetDay())
        .arg(line.date.GetFullYear())
        .arg(Money2NSString(line.amount, 0));
}

// A link the caller leaves out, in either of its two stored halves.
bool isSkipped(const Link& link, const Link* skip) {
    if (!skip) {
        return false;
    }
    // recNum is signed and sibling unsigned, so both are brought to uint32_t before comparing.
    // With a skip of 12 and sibling 13, the half stored as 12/13 and the half stored as 13/12 both
    // match. A skip without a record number is compared as a whole by same().
    const auto num = [](int32_t n) { return uint32_t(n); };
    return (skip->recNum != 0 && (num(link.recNum) == num(skip->recNum) ||
                                  link.sibling == num(skip->recNum) || num(link.recNum) == skip->sibling)) ||
           (skip->recNum == 0 && link.same(*skip));
}

// Tells the owner of one portion: message 45 stores it with its cash fields, any other message hands it
// to the procedure in a notice of its own.
void tellPortion(TxList& list, Target& line, uint32_t recNum, const TxListProc& proc, int16_t message,
                 TxUpdate* notice, int32_t value) {
    // The flag is up only while the portion is being handed over; the guard lowers it on every way
    // out, including the early returns below.
    list.cashPortion = true;
    const auto done = qScopeGuard([&list] { list.cashPortion = false; });
    if (message == kTxListMsgTargRead) {
        const uint32_t before = list.count;
        list.AddToList(line, recNum, message);
        // AddToList may leave the line out, so the cash fields are written only when the count
        // grew. If it went from 5 to 6, the item written is index 5; without the test an earlier
        // item would be overwritten.
        if (!list.noStorage && list.count > before) {
            TxItem e = list.item(list.count - 1);
            e.setCashAmount(line.amount);
            e.setCashDate(line.date);
            e.setCashAccnt(line.accnt);
        }
        return;
    }
    if (!proc) {
        return;
    }
    // The notice is copied so that the caller's stays as it was for the next portion. The line
    // pointer put into it is good only during the call, because the caller goes on changing the
    // same line.
    TxUpdate portion = notice ? *notice : TxUpdate{};
    portion.targRecNum = int32_t(recNum);
    if (message == kTxListMsgRemove) {
        portion.oldTarg = &line;
    } else {
        portion.newTarg = &line;
    }
    proc(list, message, &portion, value);
}

// Routes a list message. Only add, remove and read carry a line to split into portions; `amounts`
// does the splitting, and the result is then 0 whatever was sent.
template <class Amounts>
int32_t filter(TxList& list, int16_t message, TxUpdate* notice, int32_t value, Amounts amounts) {
    switch (message) {
    case kTxListMsgAdd:
    case kTxListMsgRemove:
    case kTxListMsgTargRead: {
        // A removal carries its line in oldTarg, the other two in newTarg. Without a notice or a
        // line there is nothing to split.
        const Target* given = !notice                       ? nullptr
                              : message == kTxListMsgRemove ? notice->oldTarg
                                                            : notice->newTarg;
        if (!given) {
            return 0;
        }
        // A read passes the record number in `value`; add and remove pass it in the notice.
        const uint32_t recNum =
            message == kTxListMsgTargRead ? uint32_t(value) : uint32_t(notice->targRecNum);
        // The portion methods write to the line (amount, quantity), so they work on a copy and the
        // line in the notice stays whole.
        Target line = *given;
        amounts(list, line, recNum, message, notice, value);
        return 0;
    }
    case kTxListMsgUpdate:
        // One changed line can change several portions, so no single update is worked out; the
        // owner is asked to regenerate instead.
        return list.notifyProc ? list.notifyProc(list, kTxListMsgRegen, nullptr, 0) : 0;
    default:
        return list.notifyProc ? list.notifyProc(list, message, notice, value) : 0;
    }
}

// The accounts of the list whose type `kind` picks.
template <class Kind>
std::vector<int16_t> accntsOfKind(TFConnection& connection, Kind kind) {
    std::vector<int16_t> out;
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    const int32_t highest = accounts ? accounts->HighestUsedRecNum() : 0;
    // The counter is wider than the record number so that it can step past INT16_MAX and end the
    // loop. Without an account list, `highest` is 0 and the result is empty.
    for (int32_t r = 1; r <= highest && r <= INT16_MAX; ++r) {
        if (kind(accntTypeOf(connection, int16_t(r)))) {
            out.push_back(int16_t(r));
        }
    }
    return out;
}

} // namespace

std::vector<int16_t> CashPortionAccnts(TFConnection& connection) {
    return accntsOfKind(connection,
                        [](int16_t type) { return type == kAccntTypeAR || type == kAccntTypeAP; });
}

// Gives the accounts of types 1 to 9, the same range for which CashFlowTargAmount may net amounts;
// the two must stay in step. With a manager that passes lines through nothing is netted, hence the
// empty result.
std::vector<int16_t> CashFlowNettedAccnts(TFConnection& connection) {
    if (GetCashFlowManager().passThrough()) {
        return {};
    }
    return accntsOfKind(connection, [](int16_t type) { return type >= 1 && type <= 9; });
}

CashFlowManager& GetCashFlowManager() {
    return gManager ? *gManager : gDefaultManager;
}

// Null brings the default manager back.
void SetCashFlowManager(CashFlowManager* manager) {
    gManager = manager;
}

void SetCashHelp(bool on) {
    gCashHelp = on;
}

bool CashHelp() {
    return gCashHelp;
}

void TxlCreateInitMod() {
    // The setting can only switch the trace on; a missing or zero value leaves it as it is.
    if (UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("debugging:cashhelp")).toInt() !=
        0) {
        SetCashHelp(true);
    }
}

int32_t CashBasisFilterProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
    return filter(list, message, notice, value,
                  [](TxList& l, Target& line, uint32_t recNum, int16_t msg, TxUpdate* n, int32_t v) {
                      l.CashBasisTargAmount(line, recNum, nullptr, &l.notifyProc, msg, n, v);
                  });
}

int32_t CashFlowFilterProc(TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
    // The account list is dropped here so that the next line that needs it makes it afresh. The
    // message itself still goes on to the owner through filter().
    if (message == kTxListMsgFiltered) {
        GetCashFlowManager().dropAccntList();
    }
    return filter(list, message, notice, value,
                  [](TxList& l, Target& line, uint32_t recNum, int16_t msg, TxUpdate* n, int32_t v) {
                      l.CashFlowTargAmount(line, recNum, 0, &l.notifyProc, msg, n, v);
                  });
}

// ---- Cash basis

bool TxList::CashSendTarg(Target& line, uint32_t recNum, int16_t accnt, const TxListProc* proc,
                          int16_t message, TxUpdate* notice, int32_t value) {
    if (!tcrit || !connection) {
        return false;
    }
    // The account, sibling and amount are put back before returning, so the caller can send
    // further portions from the same line.
    const int16_t keptAccnt = line.accnt;
    const int16_t keptSibling = line.siblingAccnt;
    const BalType keptAmount = line.amount;
    // A portion filed under another account swaps the two sides: the line's own account becomes
    // the sibling. This comes before the criteria test, which therefore judges the account the
    // portion is filed under.
    if (accnt != line.accnt) {
        line.siblingAccnt = line.accnt;
        line.accnt = accnt;
    }
    const TCritType& c = *tcrit;
    bool sent = false;
    // Both bounds are inclusive, and the date tested is the one the line holds now, which for a
    // link portion is the link's date.
    if (!(legal(c.cashFrom) && line.date < c.cashFrom) && !(legal(c.cashTo) && line.date > c.cashTo) &&
        TargInCrit(*connection, line, recNum, c, nullptr, nullptr, nullptr) >= 1) {
        if (proc) {
            tellPortion(*this, line, recNum, *proc, message, notice, value);
        }
        // Deliberately not restored with the other fields: the first portion sent carries the
        // quantity and later ones carry zero, so the quantity is counted once.
        line.quantity.SetZeroQty();
        sent = true;
    }
    line.accnt = keptAccnt;
    line.siblingAccnt = keptSibling;
    line.amount = keptAmount;
    return sent;
}

// Sends up to three sorts of portion: the line itself at its own date, a counter-entry in the
// sibling account, and one portion per link. An income line of -100 on an invoice with a single
// link of 40 sends nothing directly and -40 at the link's date. Returns true when at least one
// portion was sent.
bool TxList::CashBasisTargAmount(Target& line, uint32_t recNum, const Link* skip, const TxListProc* proc,
                                 int16_t message, TxUpdate* notice, int32_t value) {
    if (!connection) {
        return false;
    }
    TFConnection& c = *connection;
    // CashSendLinks overwrites the date and amount, and the stored line may replace this one
    // entirely, so the whole line is saved and put back at the end.
    const Target kept = line;
    const int16_t a0 = line.accnt;
    const BalType m0 = line.amount;
    const int16_t type = accntTypeOf(c, a0);
    const bool arap = type == kAccntTypeAR || type == kAccntTypeAP;
    const bool arapTrans = line.transIsArOrAp;
    const int16_t special = TransAccntSpecial(c, a0);
    const bool taxByPayments = PrefGetPref()->taxAppMeth() == 1;
    trace([&] {
        return QStringLiteral("Entering CashProc:Target:%1, %2").arg(recNum).arg(traceLine(c, line));
    });
    bool result = false;
    // The source line of an invoice or bill is what the payments pay, never an amount of its own.
    if (!(line.isSource && arapTrans)) {
        const bool pl = inGroup(type, kGroupProfitAndLoss);
        const bool taxAccrued = special == kSpecialSalesTaxPayable && !taxByPayments;
        bool direct = false;
        // The line counts at its own date unless it is a discount, or belongs to a receivable or
        // payable transaction and is either an income or expense line or a sales-tax line not
        // handled by payments. Those wait for their links.
        if (!line.isDiscount && !line.isAppliedDiscount && !(arapTrans && pl) && !(arapTrans && taxAccrued)) {
            direct = CashSendTarg(line, recNum, a0, proc, message, notice, value);
            if (direct) {
                result = true;
                trace([&] {
                    return QStringLiteral("Adding in CashProc:%1 (non-cash-basis target)")
                        .arg(traceLine(c, line));
                });
            }
        }
        if (arap || arapTrans || line.isAppliedDiscount) {
            Target stored = line;
            // The links are worked out from the stored line; if it can't be read, the offered one
            // is used.
            if (TargReadKeep(c, recNum, stored)) {
                line = stored;
            }
            // Reading the stored line brings its quantity back, so it has to be cleared again once
            // the direct portion has carried it.
            if (direct) {
                line.quantity.SetZeroQty();
            }
            bool balFlag = arap;
            // A balance-sheet line has already been offered in full to its own account, so the
            // opposite amount is offered to the sibling. A line of 100 gives 100 in its own
            // account and -100 in the sibling; the link portions then go to the sibling too.
            if (arapTrans && !pl && !taxAccrued) {
                const BalType amount = line.amount;
                line.amount = BalNegate(amount);
                if (CashSendTarg(line, recNum, line.siblingAccnt, proc, message, notice, value)) {
                    result = true;
                    trace([&] {
                        return QStringLiteral(
                                   "Adding in CashProc:%1 (from bal sheet targ:apply bal in a/r or a/p)")
                            .arg(traceLine(c, line));
                    });
                }
                // CashSendTarg restores the amount it was given, which is the negated one, so the
                // sign must be turned back here before the links are read.
                line.amount = amount;
                balFlag = true;
            }
            // Income, expense and unpaid-tax portions stay in the line's own account; the
            // balance-sheet lines handled above send theirs to the sibling.
            int16_t linkAccnt = a0;
            if (arapTrans && ((!pl && special != kSpecialSalesTaxPayable) ||
                              (special == kSpecialSalesTaxPayable && taxByPayments))) {
                linkAccnt = line.siblingAccnt;
            }
            bool signFlag = false;
            bool srcFlag = false;
            // These flags only steer the sign of link portions in CashSendLinks. They use m0, the
            // amount as offered, not that of the stored line. For a receivable line that is not a
            // source, m0 = -100 sets signFlag, and a link of 40 becomes -40; with m0 = 100 it
            // stays 40.
            if (balFlag) {
                if (!arap || line.isSource) {
                    signFlag = !m0.IsNegative();
                    srcFlag = true;
                } else {
                    signFlag = m0.IsNegative();
                }
            }
            if (CashSendLinks(line, recNum, skip, a0, m0, linkAccnt, balFlag, signFlag, srcFlag, proc,
                              message, notice, value)) {
                result = true;
            }
        }
    }
    line = kept;
    return result;
}

bool TxList::CashSendLinks(Target& line, uint32_t recNum, const Link* skip, int16_t accnt, BalType amount,
                           int16_t linkAccnt, bool balFlag, bool signFlag, bool srcFlag,
                           const TxListProc* proc, int16_t message, TxUpdate* notice, int32_t value) {
    if (!tcrit || !connection) {
        return false;
    }
    TFConnection& c = *connection;
    const TCritType& crit = *tcrit;
    const bool negative = amount.IsNegative();
    // A zero sales-tax line has no amount for links to share out, so when the criteria ask for it
    // the line is sent once, at its own date.
    if (crit.zeroLinesDirect && IsZero(line.amount) &&
        TransAccntSpecial(c, line.accnt) == kSpecialSalesTaxPayable) {
        return CashSendTarg(line, recNum, linkAccnt, proc, message, notice, value);
    }
    // When the latest link date is unset or before the range, the links are not read at all.
    if (line.latestLinkDate.IsZero() || (legal(crit.cashFrom) && line.latestLinkDate < crit.cashFrom)) {
        return false;
    }
    LinkList links;
    ReadLinksTarg2Targ(c, line.master, recNum, links, kAllLinkTypes);
    if (links.empty()) {
        return false;
    }
    // Kept apart because line.amount is overwritten for each link, while every cost share must be
    // scaled against the full amount.
    const BalType m1 = line.amount;
    const uint8_t kind = line.vTargKind;
    const bool costLine = kind == 2 || kind == 3;
    usesLinks = true;
    BalType acc = zeroMoney();
    bool sent = false;
    for (size_t i = 0; i < links.size(); ++i) {
        const Link& link = *links[i];
        if (isSkipped(link, skip) || !LinkTypeAffectsTargOpenBal(line, link.type)) {
            continue;
        }
        BalType p = link.amount ? link.amount->bal() : BalType();
        p.SetPercent(false);
        // The portion takes the link's date, and CashSendTarg tests the cash range against it. The
        // date is not restored here; CashBasisTargAmount does that.
        line.date = DateType(link.date);
        if (costLine) {
            p = BalScale(p, line.cogsAmount, m1);
            acc = BalAdd(acc, p);
            if (i + 1 == links.size()) {
                // `d` is how far the sum of the shares is off the cost. With a cost of 100.00 and
                // three shares of 33.34 the sum is 100.02, so `d` is 0.02 and the last share
                // becomes 33.32.
                const BalType d = BalSubtract(BalAbs(acc), BalAbs(line.cogsAmount));
                const BalType signedD = withSign(d, p.IsNegative());
                if (IsGTZero(d)) {
                    // The shares overshoot the cost: the last one is cut back, and turns over only when
                    // the cut takes it past zero, so that the shares still add up to the cost.
                    const bool pastZero = BalAbsCompare(d, p) > 0;
                    p = BalSubtract(p, signedD);
                    line.amount = withSign(p, pastZero ? !negative : negative);
                } else if (IsNonZero(d) && line.paid) {
                    // The shares fall short. Only a paid line has its last share raised to close
                    // the gap: three shares of 33.33 against 100.00 end with 33.34. An unpaid line
                    // keeps the shortfall.
                    p = BalAdd(p, signedD);
                    line.amount = withSign(p, negative);
                } else {
                    line.amount = withSign(p, negative);
                }
            } else {
                line.amount = withSign(p, negative);
            }
        } else {
            line.amount = withSign(p, negative);
        }
        // The three sign rules exclude one another, so a link of this type never reaches the
        // balFlag rule, even when its sign is left alone.
        if (link.type == 14) {
            Target judged = line;
            if (kind == 3) {
                judged.amount = BalNegate(judged.amount);
            }
            if (IsCreditFTarg(c, judged)) {
                // For a credit line the sign is turned when line and link agree in sign: an amount
                // of -100 with a link of -40 gives 40, while a link of 40 gives -40. Kind 3 is
                // compared with its amount negated, as in the test above.
                const BalType r = kind == 3 ? BalNegate(amount) : amount;
                if (r.IsNegative() == p.IsNegative()) {
                    line.amount = BalNegate(line.amount);
                }
            }
        } else if (link.type == 5 && TargIsLinkSource(line, link)) {
            line.amount = withSign(line.amount, !p.IsNegative());
        } else if (balFlag) {
            const bool l = p.IsNegative();
            bool f = signFlag;
            // With srcFlag set, the portion takes the sign of the offered amount except on the
            // source side of a link. For 100 offered, signFlag is set: a link of 40 gives 40, a
            // link of -40 gives 40 as well, and a link of 40 on the source side gives -40.
            if (srcFlag && !p.IsNegative()) {
                const bool sourceSide =
                    (link.type == 11 || link.type == 12 || link.type == 14) && TargIsLinkSource(line, link);
                f = sourceSide ? signFlag : !signFlag;
            }
            // Sign L when f is clear, the opposite of L when it is set.
            line.amount = withSign(line.amount, f ? !l : l);
        }
        if (CashSendTarg(line, recNum, linkAccnt, proc, message, notice, value)) {
            sent = true;
            trace([&] {
                return QStringLiteral("Adding in CashProc:%1, Links:%2/%3(from links)")
                    .arg(traceLine(c, line))
                    .arg(link.recNum)
                    .arg(link.sibling);
            });
        }
    }
    (void)accnt;
    return sent;
}

// ---- Cash flow

std::optional<std::vector<CashFlowLine>> ReadCashFlowLines(TFConnection& connection, uint32_t master) {
    // No header gives nullopt, which differs from an empty vector, the result for a header without
    // lines.
    const store::ObjectPtr header = MasterMOForRecNum(connection, master);
    if (!header) {
        return std::nullopt;
    }
    std::vector<CashFlowLine> lines;
    // Remembers the lines already visited: a chain that leads back to itself would otherwise never
    // end. The lines read up to that point are kept and the break is reported.
    std::unordered_set<uint32_t> seen;
    uint32_t next = uint32_t(RelatedRecNum(*header, u"firstTargMO"));
    while (next != 0) {
        if (!seen.insert(next).second) {
            TF_ERROR(kErrBrokenLineChain, int32_t(next), 1);
            break;
        }
        const store::ObjectPtr object = TargetMOForRecNum(connection, next, true);
        if (!object) {
            // A line that can't be read leaves an entry without record number or account, and the
            // walk stops because the next link of the chain was in that line.
            lines.push_back({0, 0, Target().amount});
            TF_ERROR(kErrBrokenLineChain, int32_t(next), 1);
            break;
        }
        const RecordEntity::ObjectSource source(*object);
        lines.push_back({next, int16_t(source.relRecNum(u"accntMO")),
                         RecordEntity::ReadDecimal(source, u"amount", kBalDollar)});
        next = uint32_t(RecordEntity::ReadInt(source, u"nextTarg"));
    }
    return lines;
}

// Unlike CashSendTarg, this tests the line's own date against dateFrom and dateTo and restores
// nothing; the line keeps its netted amount and, once sent, a zero quantity.
int32_t TxList::CashFlowSendTarg(Target& line, uint32_t recNum, const TxListProc* proc, int16_t message,
                                 TxUpdate* notice, int32_t value) {
    if (!tcrit || !connection) {
        return 0;
    }
    const TCritType& c = *tcrit;
    if ((legal(c.dateFrom) && line.date < c.dateFrom) || (legal(c.dateTo) && line.date > c.dateTo) ||
        TargInCrit(*connection, line, recNum, c, nullptr, nullptr, nullptr) <= 0) {
        return 0;
    }
    if (proc) {
        tellPortion(*this, line, recNum, *proc, message, notice, value);
    }
    line.quantity.SetZeroQty();
    return 1;
}

// Changes the amount only for a line being read whose account type is 1 to 9 or whose kind is 2;
// other lines are offered as they are. The result 1 means the line was dealt with, even if the
// criteria kept it out; 0 means no connection or no transaction header.
int32_t TxList::CashFlowTargAmount(Target& line, uint32_t recNum, int32_t /*ignored*/, const TxListProc* proc,
                                   int16_t message, TxUpdate* notice, int32_t value) {
    if (!connection) {
        return 0;
    }
    TFConnection& c = *connection;
    const int16_t t = accntTypeOf(c, line.accnt);
    const bool le = t >= 5 && t <= 9;
    const bool ca = line.vTargKind == 2;
    CashFlowManager& manager = GetCashFlowManager();
    if (manager.passThrough() || ((t < 1 || t > 4) && !le && !ca) || message != kTxListMsgTargRead) {
        CashFlowSendTarg(line, recNum, proc, message, notice, value);
        return 1;
    }
    if (!manager.hasAccntList()) {
        manager.makeAccntList();
    }
    if (ca) {
        const Item* item = TransItem(c, line.item);
        // The cost is netted here only when the item's cost account is in use: an amount of 100
        // with a cost of 60 leaves 40.
        if (item && manager.accntIsInUse(item->cogsAccnt)) {
            line.amount = BalSubtract(line.amount, line.cogsAmount);
        }
        CashFlowSendTarg(line, recNum, proc, message, notice, value);
        return 1;
    }
    const std::optional<std::vector<CashFlowLine>> trans = ReadCashFlowLines(c, uint32_t(line.master));
    if (!trans) {
        return 0;
    }
    BalType total = zeroMoney();
    // For a line of kind 3 the total stays zero, so both passes below are skipped and its amount
    // is unchanged.
    if (line.vTargKind != 3) {
        for (const CashFlowLine& j : *trans) {
            if (inGroup(accntTypeOf(c, j.accnt), kGroupProfitAndLoss) && manager.accntIsInUse(j.accnt)) {
                total = BalAdd(total, j.amount);
            }
        }
    }
    // The balance-sheet lines that are not cash take up the income and expense of the transaction.
    const auto balanceSheet = [&](const CashFlowLine& j) {
        const int16_t type = accntTypeOf(c, j.accnt);
        return !inGroup(type, kGroupProfitAndLoss) && type != kAccntTypeBank &&
               TransAccntSpecial(c, j.accnt) != kSpecialUndepositedFunds;
    };
    const auto isOffered = [&](const CashFlowLine& j) { return j.recNum == recNum; };
    // First pass: lines of the opposite sign absorb the total in chain order. With a total of -100
    // and lines of 60 and 70, the first becomes 0 and leaves -40, the second becomes 30 and the
    // total is used up. Lines are offered one call at a time, so each call repeats the whole walk
    // to reach the same shares; only the offered line is changed.
    if (IsNonZero(total)) {
        for (const CashFlowLine& j : *trans) {
            if (!balanceSheet(j) || IsZero(j.amount) || j.amount.IsNegative() == total.IsNegative()) {
                continue;
            }
            if (isOffered(j)) {
                line.amount =
                    BalAbsCompare(line.amount, total) > 0 ? BalAdd(line.amount, total) : zeroMoney();
            }
            if (BalAbsCompare(total, j.amount) <= 0) {
                total.SetZeroDollar();
                break;
            }
            total = BalAdd(total, j.amount);
        }
    }
    // Second pass: what no line could absorb goes to the first balance-sheet line that is zero or
    // has the same sign. A rest of -40 turns a line of -10 into -50.
    if (IsNonZero(total)) {
        for (const CashFlowLine& j : *trans) {
            if (!balanceSheet(j) || (IsNonZero(j.amount) && j.amount.IsNegative() != total.IsNegative())) {
                continue;
            }
            if (isOffered(j)) {
                line.amount = BalAdd(line.amount, total);
            }
            // Stops at the first fitting line whether or not it is the offered one; otherwise
            // several lines would each take the full rest.
            break;
        }
    }
    CashFlowSendTarg(line, recNum, proc, message, notice, value);
    return 1;
}
