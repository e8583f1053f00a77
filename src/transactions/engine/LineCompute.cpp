/*
 * Classifies transaction lines and derives dates and amounts from them: reimbursable expenses, job
 * costs and revenues, tax due dates, the sales behind a sales-tax line, and inventory cost lines.
 * For the tax figure, TaxTargNumToRevenue reads the tax line and then its transaction, feeds the
 * lines through AddTargsToInvCalc into a new InvRecalc and takes the totals from that. The
 * calculator comes from a maker shared by the whole process, so SetInvRecalcMaker has to run
 * first, or the figures come out as zero. The job test reads names, accounts and items through
 * CostOrRevenueLookups, which keeps what it found and so must not outlive a change to the lists.
 */
#include "transactions/engine/LineCompute.h"

#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "core/values/DateRanges.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"

#include <algorithm>

namespace {

inline constexpr int16_t kNameKindCustomer = 0;

// Held in a function so that a maker registered while the library loads is never overwritten.
InvRecalcMaker& invRecalcMaker() {
    static InvRecalcMaker maker;
    return maker;
}

// Sums start from an explicit dollar zero, and TaxTargNumToRevenue also returns it in place of an
// empty result.
BalType zeroMoney() {
    BalType b;
    b.SetZeroDollar();
    return b;
}

// Bounds that are not legal dates leave that side of the range open.
struct DateRange {
    DateType from;
    DateType to;
    bool contains(DateType d) const {
        // Both bounds are inclusive: with from and to on the same day, that day is still in the
        // range.
        return (!LegalDate(from, false) || d >= from) && (!LegalDate(to, false) || d <= to);
    }
};

// What was paid on the line in the range, with the line's sign: links with another transaction, and
// links inside it that run from this line (not a source line) or to it from the source line. The first
// link of the line that counts for neither brings back the line's own amount.
BalType paidInRange(const Target& line, const LinkList& links, const DateRange& range) {
    const auto me = uint32_t(line.thisTarg);
    BalType sum = zeroMoney();
    bool reset = false;
    for (const std::shared_ptr<Link>& l : links) {
        if (!l || l->deleted || (l->tOne != me && l->tTwo != me) || !range.contains(DateType(l->date))) {
            continue;
        }
        // Different transactions at the two ends make it a link with another transaction; equal
        // ones make it a link inside this one, which counts only in the directions tested next.
        const bool between = l->mOne != l->mTwo;
        const bool inside =
            !between && ((l->tOne == me && !l->tOneIsSource) || (l->tTwo == me && l->tOneIsSource));
        if (between || inside) {
            const BalType amount = BalAbs(l->amount ? l->amount->bal() : zeroMoney());
            // The link's own sign is dropped and the line's is used: a link of 20 on a line of -50
            // adds -20.
            sum = BalAdd(sum, line.amount.IsNegative() ? BalNegate(amount) : amount);
        } else if (!reset) {
            // This replaces what earlier links summed and happens at most once per line; counted
            // links that follow are added to it.
            sum = line.amount;
            reset = true;
        }
    }
    return sum;
}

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
    // A transaction of 10 February 2024 gets 29 February 2024 for period 2 and 31 December 2024
    // for period 0.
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

namespace {

// The entry kept for `key` in `kept`, looked up by `look` the first time.
template <class T, class Look>
T keptEntry(std::vector<std::optional<T>>& kept, int16_t key, Look look) {
    // The record number is the index itself, so callers turn away numbers of 0 or less first; a
    // negative one would convert to a huge size. The optional tells an entry not looked up yet
    // from one whose answer was false or none.
    const auto at = size_t(key);
    if (at >= kept.size()) {
        kept.resize(at + 1);
    }
    if (!kept[at]) {
        kept[at] = look();
    }
    return *kept[at];
}

} // namespace

bool CostOrRevenueLookups::isCustomer(int16_t name) {
    if (name <= 0) {
        return false;
    }
    return keptEntry(customers_, name, [&] {
        // A name without a type is kept as not a customer, so it is not asked for again.
        const std::optional<int16_t> type = TransNameType(connection_, name);
        return type && *type == kNameKindCustomer;
    });
}

CostOrRevenueLookups::Account CostOrRevenueLookups::account(int16_t accnt) {
    if (accnt <= 0) {
        return {};
    }
    return keptEntry(accounts_, accnt, [&] {
        const Accnt* a = TransAccnt(connection_, accnt);
        return a ? Account{a->type, a->special} : Account{};
    });
}

int16_t CostOrRevenueLookups::itemType(int16_t item) {
    // Numbers of 0 or less cannot index the kept entries, so they are asked for on each call.
    if (item <= 0) {
        return TransItemType(connection_, item);
    }
    return keptEntry(itemTypes_, item, [&] { return TransItemType(connection_, item); });
}

int16_t TEditTargIsCostOrRevenue(TFConnection& connection, const Target* line, int16_t* name) {
    // This cache lives for one call only. A walk over many lines gains from it only by holding its
    // own lookups and calling the other overload.
    CostOrRevenueLookups lookups(connection);
    return TEditTargIsCostOrRevenue(lookups, line, name);
}

int16_t TEditTargIsCostOrRevenue(CostOrRevenueLookups& lookups, const Target* line, int16_t* name) {
    if (!line) {
        ErrorHandler("tedit", 8101, 315, 0, 0);
        return 0;
    }
    if (!name) {
        ErrorHandler("tedit", 8102, 315, 0, 0);
        return 0;
    }
    *name = 0;
    const Target& l = *line;
    const auto isCustomer = [&](int16_t n) { return lookups.isCustomer(n); };
    const CostOrRevenueLookups::Account account = lookups.account(l.accnt);
    const int16_t accntType = account.type;
    const uint8_t special = account.special;
    // A missing account has type -1 and belongs to no group, so the group test is not even asked.
    const auto matches = [&](int16_t group) { return accntType >= 0 && DoAccntTypesMatch(accntType, group); };
    const int16_t itemType = l.item != 0 ? lookups.itemType(l.item) : -1;
    // The name was set to 0 above, so the plain return 0 paths need not touch it; only a counted
    // line goes through here.
    const auto answer = [&](int16_t kind, int16_t who) {
        *name = who;
        return kind;
    };
    const bool customer = isCustomer(l.name);

    switch (l.view) {
    case 1:
    case 3:
    case 9:
    case 11:
    case 12:
    case 20:
    case 22: {
        if (l.isSource || accntType == 1 || accntType == 5) {
            return 0;
        }
        // A name that is not a customer does not rule the line out when its sibling name is one:
        // name 12, not a customer, with sibling customer 7 goes on and is answered as a cost of 7.
        if (l.name != 0 && !customer && l.siblingName != 0 && !isCustomer(l.siblingName)) {
            return 0;
        }
        // In these views an item of type 1 counts only on an account of type 11.
        if (accntType != 11 && itemType == 1) {
            return 0;
        }
        return answer(1, customer ? l.name : l.siblingName);
    }
    case 2:
        return customer && !l.isSource && special != 5 ? answer(2, l.name) : 0;
    case 4:
    case 5:
    case 6:
    case 13:
    case 25: {
        if (!customer || l.isSource) {
            return 0;
        }
        // A line without an item counts as item type 18 here.
        const int16_t type = l.item != 0 ? itemType : 18;
        if (type == 1 && l.costState == 2) {
            return 0;
        }
        // This comes before the item type test, so a line on an account of type 11 with cost state
        // 3 is a cost even when its item type would be refused below. Whatever else passes in
        // these views is revenue.
        if (accntType == 11 && l.costState == 3) {
            return answer(1, l.name);
        }
        if (l.item != 0 && type != 0 && type != 1 && type != 3 && type != 5 && type != 8) {
            return 0;
        }
        if (l.item == 0 && special == 6 && !l.isSplit) {
            return 0;
        }
        return answer(2, l.name);
    }
    case 7:
        // Views 7 and 8 do not test isSource, so their source lines can count as well.
        // TargMayCountForJob makes its exception for these two views to match.
        if (customer && !matches(36) && !matches(kGroupCashFlow) && special != 5 && special != 4 &&
            special != 10 && special != 8) {
            return answer(2, l.name);
        }
        return 0;
    case 8:
        if (!customer) {
            return 0;
        }
        // Revenue groups are tried before cost groups, so an account type matching both would
        // count as revenue.
        if (matches(10) || matches(13)) {
            return answer(2, l.name);
        }
        if (matches(12) || matches(14) || matches(11)) {
            return answer(1, l.name);
        }
        return 0;
    case 18:
        return customer && !l.isSource && itemType == 1 ? answer(1, l.name) : 0;
    case 21:
        return customer && !l.isSource ? answer(1, l.name) : 0;
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19:
    case 23:
    case 24:
        return 0;
    default:
        if (l.view >= 1 && l.view <= 25) {
            return 0;
        }
        // Views outside 1 to 25 decide for themselves and set the name through the pointer, which
        // holds 0 at this point. Without a view object the line counts for nothing.
        if (TransView* object = TransViewGet(l.view)) {
            return object->TargIsCostOrRevenue(l, name);
        }
        return 0;
    }
}

bool TargMayCountForJob(const Target& l) {
    // This has to let through whatever the switch above may count. If source lines of another
    // standard view begin to count there, that view must be added here and in JobLinesPredicate
    // too, or such lines are dropped before the full test sees them.
    return !l.isSource || l.item != 0 || l.vTargKind != 0 || l.view < 1 || l.view > 25 || l.view == 7 ||
           l.view == 8;
}

store::Predicate JobLinesPredicate() {
    // The item test stands for a nonzero item, and the nil test keeps lines stored without a view.
    return store::Predicate::format(
        QStringLiteral("isSource != YES || itemMO != nil || view == nil || view < 1 || "
                       "view > 25 || view == 7 || view == 8"));
}

// ---- Sales-tax revenue figures

void SetInvRecalcMaker(InvRecalcMaker maker) {
    invRecalcMaker() = std::move(maker);
}

std::unique_ptr<InvRecalc> MakeInvRecalc(bool invert) {
    const InvRecalcMaker& maker = invRecalcMaker();
    return maker ? maker(invert) : nullptr;
}

int16_t LineItemType(int16_t item) {
    const Item* entry = item > 0 ? ListItem(item) : nullptr;
    // Zero, negative and unlisted numbers all fall through to the engine's services.
    return entry ? entry->type : TransServices().itemType(item);
}

void AddThisTargToInvcalc(InvRecalc& recalc, TransType& trans, int16_t line) {
    const Target& t = trans.targs[size_t(line)];
    // A line left out here is missing from all of the calculator's totals, not only from the
    // taxable one.
    if (LineItemType(t.item) == kItemTypeDiscount && !t.isTaxable) {
        return;
    }
    recalc.AddTarg(trans, uint32_t(line));
}

void AddTargsToInvCalc(InvRecalc& recalc, TransType& trans, const LinkList* links, DateType from, DateType to,
                       int16_t count) {
    const DateRange range{from, to};
    const int16_t end = std::min(count, trans.NumTargs());
    if (links && count >= 2 && trans.lastTarg >= 0 && !IsZero(trans.targs[0].amount)) {
        for (int16_t i = 1; i < end; ++i) {
            Target& line = trans.targs[size_t(i)];
            const int16_t type = LineItemType(line.item);
            if (type != kItemTypeSubtotal && type != kItemTypeGroup && type != kItemTypeEndOfGroup) {
                const BalType paid = paidInRange(line, *links, range);
                // A percentage price is a rate, not an amount, so it stays while the amount is
                // replaced. Both writes change the caller's transaction, so pass one read for this
                // purpose, as TaxTargNumToRevenue does.
                if (!line.unitPrice.IsPercent()) {
                    line.unitPrice = paid;
                }
                line.amount = paid;
            }
            AddThisTargToInvcalc(recalc, trans, i);
        }
        return;
    }
    // Without links, or with a source amount of zero, the transaction counts as a whole or not at
    // all, by its own date.
    if (!range.contains(trans.date)) {
        return;
    }
    for (int16_t i = 1; i < end; ++i) {
        AddThisTargToInvcalc(recalc, trans, i);
    }
}

BalType TaxTargNumToRevenue(TFConnection& connection, uint32_t taxTarg, BalType* second, bool cashBasis,
                            DateType from, DateType to, bool* oldStyle) {
    // With this preference the figures ignore payments, whatever basis the caller asked for.
    if (PrefGetPref()->taxAppMeth() == 1) {
        cashBasis = false;
    }
    BalType result = zeroMoney();
    BalType rest = zeroMoney();
    bool usedOld = false;
    // Each exit goes through here, so the optional outputs are set on early returns too: zero for
    // the rest and false for the old style.
    const auto answer = [&]() {
        if (second) {
            *second = rest;
        }
        if (oldStyle) {
            *oldStyle = usedOld;
        }
        return result.IsEmpty() ? zeroMoney() : result;
    };
    Target tax;
    if (!TargetForRecNum(connection, taxTarg, tax, true)) {
        return answer();
    }
    TransView* object = TransViewGet(tax.view);
    if (tax.view != 4 && tax.view != 5 && tax.view != 6 && !(object && object->HasSalesTaxCharges())) {
        return answer();
    }
    if (TransItemType(connection, tax.item) != kItemTypeSalesTax) {
        ErrorHandler("tedit", 7110, 180, 0, 1);
        return answer();
    }
    TransType trans;
    if (!ReadTrans(connection, uint32_t(tax.master), trans, cashBasis)) {
        return answer();
    }
    const bool invert = tax.view == 6 || (object && object->InvertInvCalcAmounts());
    std::unique_ptr<InvRecalc> recalc = MakeInvRecalc(invert);
    if (!recalc) {
        return answer();
    }
    const LinkList* links = nullptr;
    // In cash basis a transaction of this kind without links has had nothing paid, so the answer
    // is zero. For other transactions links stays null and the transaction date decides.
    if (cashBasis && tax.transIsArOrAp) {
        links = trans.links.get();
        if (!links || links->empty()) {
            return answer();
        }
    }
    // Both are needed: a taxable customer and a nonzero rate on the tax line. Otherwise the whole
    // sale goes to the rest.
    const bool taxed = trans.nameIsTaxable && !IsZero(tax.unitPrice);
    // A tax on the whole transaction takes the lines before the first tax line. With sales of 100,
    // of which 80 are taxable, the result is 80 and the rest 20; for an untaxed customer they are
    // 0 and 100.
    if (tax.isTransTax) {
        const int16_t first = TransServices().findFirstTaxTarg(trans);
        AddTargsToInvCalc(*recalc, trans, links, from, to, first > 0 ? first : trans.NumTargs());
        const BalType total = recalc->salesTotalAmount();
        if (taxed) {
            result = recalc->formTotal(IR_TAXABLE);
            rest = BalSubtract(total, result);
        } else {
            rest = total;
        }
        return answer();
    }
    int16_t upTo = trans.NumTargs();
    for (int16_t i = 1; i <= trans.lastTarg; ++i) {
        if (uint32_t(trans.targs[size_t(i)].thisTarg) == taxTarg) {
            upTo = i;
            break;
        }
    }
    AddTargsToInvCalc(*recalc, trans, links, from, to, upTo);
    if (trans.isOldTaxTrans) {
        BalType old;
        // An old-style amount is returned as it is, and the rest stays zero. When the calculator
        // holds none, both figures are zero.
        usedOld = recalc->oldStyleTax(old);
        if (usedOld) {
            result = old;
        }
        return answer();
    }
    if (taxed) {
        result = recalc->DerivePreviousAmount(IR_TAXABLE, true);
    }
    // The running amount also holds tax lines and payments, which are not sales and are taken out
    // first. An amount of 130 with 10 of tax, 20 of payments and 60 taxable leaves a rest of 40.
    rest = BalSubtract(BalSubtract(BalSubtract(recalc->DerivePreviousAmount(IR_AMOUNT, true),
                                               recalc->DerivePreviousAmount(IR_TAXLINES, true)),
                                   recalc->DerivePreviousAmount(IR_PAYMENTS, true)),
                       result);
    return answer();
}

// ---- Inventory cost lines ----

bool InvCostLine(const Target& line, int16_t form, int16_t& accnt, BalType& amount) {
    return InvCostLine(line.item != 0 ? ListItem(line.item) : nullptr, line, form, accnt, amount);
}

bool InvCostLine(const Item* i, const Target& line, int16_t form, int16_t& accnt, BalType& amount) {
    if (!i || i->type != kItemTypeInventory || IsZero(line.cogsAmount) || line.cogsAmount.IsEmpty()) {
        return false;
    }
    // The two sides balance: a cost amount of -30 gives -30 on the inventory account for form 2
    // and 30 on the cost account for form 3. Any form other than 2 is treated as the cost side
    // here.
    if (form == 2) {
        accnt = i->invAccnt;
        amount = line.cogsAmount;
    } else {
        accnt = i->cogsAccnt;
        amount = BalNegate(line.cogsAmount);
    }
    return true;
}

bool InvCostTarg(const Item* item, const Target& line, int16_t form, uint32_t recNum, Target& out) {
    int16_t accnt = 0;
    BalType amount;
    // The form is tested here because InvCostLine takes any number but 2 as the cost side. The
    // copy is made only after both tests, so out is untouched when the answer is false.
    if ((form != 2 && form != 3) || !InvCostLine(item, line, form, accnt, amount)) {
        return false;
    }
    out = line;
    TargOwnRecNum(out) = int32_t(recNum);
    out.vTargKind = uint8_t(form);
    out.accnt = accnt;
    out.amount = amount;
    out.vatCode = 0;
    out.vatAmount = DollarType();
    return true;
}
