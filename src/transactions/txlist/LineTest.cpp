/*
 * Decides whether one transaction line meets a search's criteria. TargInCrit joins two answers
 * into one code: lineCode runs the criteria in a fixed order and stops at the first failure, and
 * linkMark tells whether the line is linked to the wanted line or transaction. TargsInTxList takes
 * a code above 0 as a match and gives item lines a second chance through their cost lines.
 * LineTestFields names the stored fields these tests read, so a test that starts to read another
 * field needs that field added there. Other modules answer the tax-line and 1099 questions through
 * LineTestLookups, and SetLineTestHooks swaps the whole set of answers.
 */
#include "transactions/txlist/LineTest.h"

#include "core/base/CString.h"
#include "core/base/ErrorHandler.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TxList.h"

#include <QByteArray>

namespace {

// The internal error of the unsupported tax look-up of a line.
constexpr int32_t kTargGetVatError = 10000;

LineTestServices gDefaultHooks;
LineTestServices* gHooks = nullptr;

bool contains(const QString& text, const QString& pattern) {
    // An empty pattern sets no condition, so callers may pass an unused criterion straight in.
    if (pattern.isEmpty()) {
        return true;
    }
    const QByteArray p = pattern.toUtf8();
    const QByteArray t = text.toUtf8();
    return MidStrCompare(p.constData(), t.constData());
}

bool inRange(DateType d, DateType from, DateType to) {
    // A bound of 0 is open. A line without a date (0) therefore fails as soon as there is a lower
    // bound, but passes when only an upper one is set.
    if (from.Get() != 0 && d.Get() < from.Get()) {
        return false;
    }
    return to.Get() == 0 || d.Get() <= to.Get();
}

bool docInRange(const QString& doc, const QString& from, const QString& to) {
    // Both ends are included, and unlike the date range neither end is skipped as open here.
    return DocCompareNSString(doc, from) >= 0 && DocCompareNSString(doc, to) <= 0;
}

bool hasDigit(const QString& text) {
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            return true;
        }
    }
    return false;
}

bool accntInGroup(int16_t accnt, int16_t group) {
    const Accnt* a = ListAccnt(accnt);
    return a && DoAccntTypesMatch(a->type, group);
}

bool taxLineDiffers(const TCritType& crit, int16_t accnt) {
    const std::optional<int16_t> line = LineTestHooks().detailTaxLine(accnt);
    // No code at all counts as different, so when the tax lines cannot be looked up the line fails
    // a tax-line search.
    return !line || *line != crit.taxLine;
}

// Steps 2-42 of the line test; the link mark is applied by the caller.
int16_t lineCode(TFConnection& connection, Target& line, uint32_t recNum, const TCritType& c,
                 const Master* header) {
    // The first failing test decides the code, so the order of the steps is part of the result: a
    // line that fails both on its class and on its date reports the plain failure, because the
    // class is tested first.
    if (c.excludeTarget != 0 && recNum == c.excludeTarget) {
        return kTargFails;
    }
    // Value 2 keeps posting lines and 1 keeps non-posting ones. The received, cleared and
    // finance-charge filters follow the same pattern: 2 wants the flag, 1 wants it absent.
    if ((c.postingFilter == 2 && line.noPost) || (c.postingFilter == 1 && !line.noPost)) {
        return kTargFails;
    }
    if ((c.noEstimates && line.isEstimate) || (c.noNonPostingSales && line.noPost && line.isSale) ||
        (c.noMinorPayItems && line.minorPayItem) || (c.noMajorPayItems && line.majorPayItem)) {
        return kTargFails;
    }
    if (SkipTarget(line, c)) {
        return kTargFails;
    }
    if (c.jobLinesOnly && !TargMayCountForJob(line)) {
        return kTargFails;
    }
    if (c.viewMask != 0 && !TargViewInCritView(line.view, c.viewMask)) {
        return kTargFails;
    }
    if (c.receivableOnly && !FTargIsReceivable(line)) {
        return kTargFails;
    }
    if ((c.receivedFilter == 2 && !line.received) || (c.receivedFilter == 1 && line.received)) {
        return kTargFails;
    }
    // Only the value 2 counts as cleared; any other state passes filter 1.
    if ((c.clearedFilter == 2 && line.cleared != 2) || (c.clearedFilter == 1 && line.cleared == 2)) {
        return kTargFails;
    }
    // Statuses 1 to 3 compare isReimb with 0 to 2 and nothing else. Statuses from 10 on are tested
    // below, together with the line's view and name.
    if (c.billingStatus >= 1 && c.billingStatus <= 3 && line.isReimb != c.billingStatus - 1) {
        return kTargFails;
    }
    // The stored flag tells only the present state. With an as-of date it is passed over here, and
    // the open balance at that date is tested near the end instead.
    if (c.paidFilter != 0 && !c.hasOpenAsOf &&
        ((c.paidFilter == 1 && !line.paid) || (c.paidFilter == 2 && line.paid))) {
        return kTargFails;
    }
    if (c.billingStatus >= 10 && !TCritCheckBillingStatus(c, line)) {
        return kTargFails;
    }
    // The values do not run alike: 1 keeps lines that are not to be printed or emailed, but for
    // activeFilter 1 keeps the active lines.
    if ((c.toPrintFilter == 1 && line.toPrint) || (c.toPrintFilter == 2 && !line.toPrint) ||
        (c.toEmailFilter == 1 && line.toEmail) || (c.toEmailFilter == 2 && !line.toEmail) ||
        (c.activeFilter == 1 && !line.isActive) || (c.activeFilter == 2 && line.isActive)) {
        return kTargFails;
    }
    if ((c.saleOrPurchase == 1 && !(line.isPurchase && !line.isItemRcpt)) ||
        (c.saleOrPurchase == 2 && !line.isSale)) {
        return kTargFails;
    }
    if ((c.finChrgFilter == 2 && !line.isFinChrg) || (c.finChrgFilter == 1 && line.isFinChrg)) {
        return kTargFails;
    }
    // The source account is the line's own when it is the source line, else the account of its
    // sibling.
    const int16_t srcAccnt = line.isSource ? line.accnt : line.siblingAccnt;
    if (CritTypeUsed(c.srcAccntCrit) && !DoesELCritMatch(srcAccnt, c.srcAccntCrit)) {
        return kTargFails;
    }
    // The criterion holds the group plus one, so that 0 can mean no test: a value of 5 tests group
    // 4. The pay item, item and account criteria are stored the same way.
    if (c.srcAccntCrit.types != 0 &&
        (srcAccnt == 0 || !accntInGroup(srcAccnt, int16_t(c.srcAccntCrit.types - 1)))) {
        return kTargFails;
    }
    if (!ClassInCrit(c, line.clas)) {
        return kTargFails;
    }
    if (CritTypeUsed(c.payItemCrit) && !DoesELCritMatch(line.payItem, c.payItemCrit)) {
        return kTargFails;
    }
    if (c.payItemCrit.types != 0 &&
        (line.payItem == 0 ||
         !LineTestHooks().payItemInGroup(line.payItem, int16_t(c.payItemCrit.types - 1)))) {
        return kTargFails;
    }
    if (CritTypeUsed(c.payMethCrit) && !DoesELCritMatch(line.payMeth, c.payMethCrit)) {
        return kTargFails;
    }
    if (!c.memo.isEmpty() && !contains(line.memo, c.memo)) {
        return kTargFails;
    }
    // The upper end is dateTo, which the header test uses too; there is no separate upper bound
    // for the line date. A failure here has its own code.
    if (c.lineDateFrom.Get() != 0 &&
        (line.date.Get() < c.lineDateFrom.Get() || line.date.Get() > c.dateTo.Get())) {
        return kTargFailsDate;
    }
    if (c.dueFrom.Get() != 0 || c.dueTo.Get() != 0) {
        DateType measured = line.dueDate;
        if (measured.Get() == 0 && c.dueDateFallback) {
            // A missing due date is replaced only when the search asks for it: by the line's date,
            // or, for a line that goes by billed dates, by its billed date, with HighDate() when
            // it has none.
            measured = !line.usesBilledDate         ? line.date
                       : line.billedDate.Get() != 0 ? line.billedDate
                                                    : HighDate();
        }
        if (!inRange(measured, c.dueFrom, c.dueTo)) {
            return kTargFails;
        }
    }
    if (c.thruFrom.Get() != 0 || c.thruTo.Get() != 0) {
        DateType measured = line.thruDate;
        if (measured.Get() == 0 && c.dueDateFallback) {
            measured = line.date;
        }
        if (!inRange(measured, c.thruFrom, c.thruTo)) {
            return kTargFails;
        }
    }
    if (c.billedFrom.Get() != 0 || c.billedTo.Get() != 0) {
        // Here the substitution does not depend on dueDateFallback: a line that does not go by
        // billed dates is always measured by its own date.
        const DateType measured = !line.usesBilledDate         ? line.date
                                  : line.billedDate.Get() != 0 ? line.billedDate
                                                               : HighDate();
        if (!inRange(measured, c.billedFrom, c.billedTo)) {
            return kTargFails;
        }
    }
    if (!c.docFrom.isEmpty() && !docInRange(line.document, c.docFrom, c.docTo)) {
        return kTargFails;
    }
    if (c.docNumHasDigits && !hasDigit(line.document)) {
        return kTargFails;
    }
    // The name test, with the source line's name standing in for a split line's.
    {
        const int16_t n = line.name;
        int16_t m = n;
        bool result = NameInCrit(c, m);
        // A blank name is replaced even when it passed, so that the line carries the source's
        // name. A name that passed by itself is kept, even if WouldDupSourceName would allow the
        // change.
        if ((!result || n == 0) && WouldDupSourceName(c, line)) {
            m = line.siblingName;
            result = NameInCrit(c, m);
        }
        // The caller's line is changed, and that happens before the result is looked at, so a line
        // that fails may also come back with the source's name.
        line.name = m;
        if (!result) {
            return kTargFails;
        }
    }
    if (CritUsesMaster(c)) {
        Master read;
        const Master* h = header;
        // The header is read only when a criterion needs it and the caller brought none. A header
        // that cannot be read fails the line.
        if (!h) {
            if (!MasterForRecNum(connection, uint32_t(line.master), read, true)) {
                return kTargFails;
            }
            h = &read;
        }
        const int16_t m = CritSkipMaster(c, *h);
        if (m == -1) {
            return kTargFailsDate;
        }
        if (m == 0) {
            return kTargFails;
        }
    }
    // Paid as of a date means an open balance of zero at that date: filter 1 keeps the zero
    // balances, filter 2 the others.
    if (c.paidFilter != 0 && c.hasOpenAsOf) {
        const BalType open = DatedOpenBalance(connection, recNum, line, c.openAsOf);
        const bool zero = IsZero(open);
        if ((c.paidFilter == 2 && zero) || (c.paidFilter == 1 && !zero)) {
            return kTargFails;
        }
    }
    if ((c.srcFilter == 2 && line.isSource) || (c.srcFilter == 1 && !line.isSource)) {
        return kTargFails;
    }
    // A missing or empty set of transactions is no restriction; it does not mean that nothing
    // matches.
    if (c.masters && !c.masters->empty() &&
        std::find(c.masters->begin(), c.masters->end(), uint32_t(line.master)) == c.masters->end()) {
        return kTargFails;
    }
    if (!TxlItemInCrit(c, line.item)) {
        return kTargFails;
    }
    // The account, amount and tax-line failures have codes of their own. Getting one of them means
    // that each test placed before it has passed, so moving a test across these lines changes what
    // the code tells.
    if (!TxlAccntInCrit(&c, line.accnt)) {
        return kTargFailsAccnt;
    }
    if (!c.amount.IsEmpty() && c.amountRule != kAmountRuleAny &&
        !CheckAmount(line.amount, c.amountRule, c.amount)) {
        return kTargFailsAmount;
    }
    if (c.taxLine != kNoTaxLineTest && taxLineDiffers(c, line.accnt)) {
        return kTargFailsTaxLine;
    }
    // Criteria 15 to 19 belong to the line and 0 to 14 to the header. Criterion 17 is looked for
    // in custFieldData[2].
    for (size_t k = 15; k < 20; ++k) {
        if (!c.custFields[k].isEmpty() && !contains(line.custFieldData[k - 15], c.custFields[k])) {
            return kTargFails;
        }
    }
    if (c.category1099 != kNo1099Test) {
        const std::optional<bool> passes = LineTestHooks().accountPasses1099(line.accnt, c.category1099);
        // Only a definite no fails the line; when the look-up has no answer the line stays in.
        if (passes && !*passes) {
            return kTargFails;
        }
    }
    return kTargPasses;
}

// The link mark of the line: from the link passed in, else from the stored links.
int16_t linkMark(TFConnection& connection, uint32_t recNum, const TCritType& c, const Link* link,
                 const Link* excluded) {
    if (c.linkTarget == 0 && c.linkMaster == 0) {
        return 0;
    }
    // The passed link is tried first, but a link that does not lead to the wanted end settles
    // nothing; the stored links are still read.
    if (link && LinkTypeInCritBits(link->type, c.linkTypes)) {
        if (const int16_t l = LinkFound(c, recNum, *link)) {
            return l;
        }
    }
    // A generic lambda, because the two cursors are different types. The excluded link is filtered
    // out by its own number and by its sibling's, and both conditions are added before the first
    // Step.
    const auto walk = [&](auto& cursor) -> int16_t {
        if (excluded) {
            cursor.predicates.push_back(
                store::Predicate::format(QStringLiteral("recNum != %d"), {qint64(excluded->recNum)}));
            cursor.predicates.push_back(
                store::Predicate::format(QStringLiteral("recNum != %d"), {qint64(excluded->sibling)}));
        }
        while (cursor.Step() == 0) {
            if (cursor.link) {
                if (const int16_t l = LinkFound(c, recNum, *cursor.link)) {
                    return l;
                }
            }
        }
        return 0;
    };
    if (c.linkTarget != 0) {
        DBReadLinksTarg2Targ cursor(connection, c.linkMaster, c.linkTarget, c.linkTypes);
        return walk(cursor);
    }
    DBReadLinksTarg2Trans cursor(connection, c.linkMaster, c.linkTypes);
    return walk(cursor);
}

} // namespace

LineTestLookupTable& LineTestLookups() {
    // Built on first use, so modules can install their look-ups in any order at program start.
    static LineTestLookupTable table;
    return table;
}

std::optional<bool> LineTestServices::accountPasses1099(int16_t accnt, int16_t category) const {
    const auto& hook = LineTestLookups().accountPasses1099;
    return hook ? hook(accnt, category) : std::nullopt;
}

std::optional<int16_t> LineTestServices::detailTaxLine(int16_t accnt) const {
    // With the look-up installed the answer is the account's detail code; without it, the plain
    // line id stored in the account. The two differ for accounts that have no line.
    if (const auto& hook = LineTestLookups().detailTaxLine) {
        return hook(accnt);
    }
    const Accnt* a = ListAccnt(accnt);
    if (!a) {
        return std::nullopt;
    }
    return a->taxLineID;
}

LineTestServices& LineTestHooks() {
    return gHooks ? *gHooks : gDefaultHooks;
}

void SetLineTestHooks(LineTestServices* hooks) {
    // Only the pointer is kept, so the object must outlive its use here; nullptr brings the
    // defaults back.
    gHooks = hooks;
}

// All conditions that are set must hold together. Record 0 stands for a blank field: it passes
// blankOnly and fails nonBlank, while record 7 does the opposite.
bool DoesELCritMatch(int32_t recNum, const EdListCritType& c) {
    if (c.crit != 0 && c.crit != recNum) {
        return false;
    }
    // A record number past the end of the set is a clear bit.
    if (c.bitMap && !c.bitMap->GetBit(recNum)) {
        return false;
    }
    if (c.blankOnly && recNum != 0) {
        return false;
    }
    return !(recNum == 0 && c.nonBlank);
}

bool ClassInCrit(const TCritType& crit, int16_t clas) {
    return !CritTypeUsed(crit.classCrit) || DoesELCritMatch(clas, crit.classCrit);
}

bool TxlItemInCrit(const TCritType& crit, int16_t item) {
    if (CritTypeUsed(crit.itemCrit) && !DoesELCritMatch(item, crit.itemCrit)) {
        return false;
    }
    if (crit.itemCrit.types != 0) {
        return item != 0 && ItemTypeEqualsItemCrit(LineItemType(item), int16_t(crit.itemCrit.types - 1));
    }
    return true;
}

bool TxlAccntInCrit(const TCritType* crit, int16_t accnt) {
    if (!crit) {
        return false;
    }
    if (CritTypeUsed(crit->accntCrit) && !DoesELCritMatch(accnt, crit->accntCrit)) {
        return false;
    }
    if (crit->accntCrit.types != 0) {
        // A blank account under a type criterion is left to BlankOkForTypes, whereas
        // AccntAmountInCrit refuses it outright.
        if (accnt == 0) {
            return BlankOkForTypes(crit->accntCrit);
        }
        return accntInGroup(accnt, int16_t(crit->accntCrit.types - 1));
    }
    return true;
}

bool TxlInvAccntsInCrit(const TCritType& crit, int16_t item) {
    const Item* i = ListItem(item);
    if (!i) {
        return false;
    }
    // One matching account of the two is enough, and an account the item does not have (0) is not
    // tested, so a criterion that accepts blanks cannot let it through.
    return (i->invAccnt != 0 && TxlAccntInCrit(&crit, i->invAccnt)) ||
           (i->cogsAccnt != 0 && TxlAccntInCrit(&crit, i->cogsAccnt));
}

bool AccntAmountInCrit(const TCritType& crit, int16_t accnt, BalType amount) {
    if (crit.accntCrit.types != 0 &&
        (accnt == 0 || !accntInGroup(accnt, int16_t(crit.accntCrit.types - 1)))) {
        return false;
    }
    if (CritTypeUsed(crit.accntCrit) && !DoesELCritMatch(accnt, crit.accntCrit)) {
        return false;
    }
    return crit.amount.IsEmpty() || CheckAmount(amount, crit.amountRule, crit.amount);
}

bool NameInCrit(const TCritType& c, int16_t m) {
    if (CritTypeUsed(c.nameCrit) && !DoesELCritMatch(m, c.nameCrit)) {
        return false;
    }
    const bool custType = CritTypeUsed(c.custTypeCrit);
    const bool vendType = CritTypeUsed(c.vendTypeCrit);
    const bool jobType = CritTypeUsed(c.jobTypeCrit);
    // The entry is looked up only for a test that reads it: most searches test no name's kind.
    const Name* name =
        m != 0 && (c.nameCrit.types != 0 || custType || vendType || jobType) ? ListName(m) : nullptr;
    // The criterion holds the name's type plus one: 1 matches names of type 0 and 2 those of type
    // 1. A blank name passes only if BlankOkForTypes allows it.
    if (c.nameCrit.types != 0) {
        if (m == 0) {
            if (!BlankOkForTypes(c.nameCrit)) {
                return false;
            }
        } else if (!name || c.nameCrit.types != name->type + 1) {
            return false;
        }
    }
    if ((custType || vendType) && m == 0) {
        return false;
    }
    // The customer type counts only for names of type 0 and the vendor type only for type 1, so no
    // name passes when both criteria are set. The job type is compared whatever the name's type
    // is.
    if (custType && (!name || name->type != 0 || !DoesELCritMatch(name->nameType, c.custTypeCrit))) {
        return false;
    }
    if (vendType && (!name || name->type != 1 || !DoesELCritMatch(name->nameType, c.vendTypeCrit))) {
        return false;
    }
    if (jobType && (m == 0 || !name || !DoesELCritMatch(name->jobType, c.jobTypeCrit))) {
        return false;
    }
    return true;
}

// The source's name may stand in for a split line's when that line has none, or when both names
// exist and are of different types. Two names of the same type are left as they are.
bool WouldDupSourceName(const TCritType& crit, const Target& line) {
    if (!crit.dupSourceName || line.isSource || line.siblingName == 0 || line.siblingName == line.name) {
        return false;
    }
    if (line.name == 0) {
        return true;
    }
    const Name* own = ListName(line.name);
    const Name* source = ListName(line.siblingName);
    return own && source && own->type != source->type;
}

void DupSourceName(const TCritType& crit, Target& line) {
    // This replaces the name whenever it may be replaced, while the line test first tries the
    // line's own name against the criteria.
    if (WouldDupSourceName(crit, line)) {
        line.name = line.siblingName;
    }
}

// True means the line is left out. Without an account, a line with an item stays only if the
// item's type is an accounting one, and a line without an item stays only if it is an estimate
// line with an amount other than zero.
bool SkipTarget(const Target& line, const TCritType& crit) {
    if (line.accnt != 0 || crit.keepNoAccntLines) {
        return false;
    }
    if (line.item == 0) {
        return !(line.isEstimate && !IsZero(line.amount));
    }
    return !IsAcctgItemType(LineItemType(line.item));
}

bool CritUsesMaster(const TCritType& c) {
    // The header's date range is not in this list: set alone, it does not make the line test read
    // or check the header. The ship and modified ranges count only through their lower ends, and
    // CritSkipMaster goes by the same rule.
    if (!c.fob.isEmpty() || c.shipFrom.Get() != 0 || c.modFrom.Get() != 0 || c.transNumFrom != 0 ||
        !c.refDocFrom.isEmpty() || CritTypeUsed(c.termsCrit) || CritTypeUsed(c.repCrit) ||
        CritTypeUsed(c.viaCrit)) {
        return true;
    }
    for (size_t k = 0; k < 15; ++k) {
        if (!c.custFields[k].isEmpty()) {
            return true;
        }
    }
    return false;
}

int16_t CritSkipMaster(const TCritType& c, const Master& h) {
    // A date failure gives -1 and any other failure 0, so that the line test can report the date
    // separately.
    if (c.dateFrom.Get() != 0 && (h.date.Get() < c.dateFrom.Get() || h.date.Get() > c.dateTo.Get())) {
        return -1;
    }
    if (c.transNumFrom != 0) {
        const uint32_t n = uint32_t(h.transNum);
        // Without an upper end the number must match exactly: from 5 and to 0 passes only 5, while
        // from 5 and to 9 passes 5 through 9.
        if (c.transNumTo == 0 ? n != c.transNumFrom : (n < c.transNumFrom || n > c.transNumTo)) {
            return 0;
        }
    }
    if (!c.refDocFrom.isEmpty() && !docInRange(h.refDoc, c.refDocFrom, c.refDocTo)) {
        return 0;
    }
    if (c.shipFrom.Get() != 0 && !inRange(h.shipDate, c.shipFrom, c.shipTo)) {
        return 0;
    }
    if (c.modFrom.Get() != 0) {
        // The time stamp is reduced to its day first, so a change at any hour of the last day is
        // still in the range.
        const DateType mod = DateAndTimeToDate(int64_t(h.modTime));
        if (!inRange(mod, c.modFrom, c.modTo)) {
            return 0;
        }
    }
    if (!contains(h.fob, c.fob)) {
        return 0;
    }
    if ((CritTypeUsed(c.termsCrit) && !DoesELCritMatch(h.terms, c.termsCrit)) ||
        (CritTypeUsed(c.repCrit) && !DoesELCritMatch(h.rep, c.repCrit)) ||
        (CritTypeUsed(c.viaCrit) && !DoesELCritMatch(h.via, c.viaCrit))) {
        return 0;
    }
    for (size_t k = 0; k < 15; ++k) {
        if (!c.custFields[k].isEmpty() && !contains(h.custFieldData[k], c.custFields[k])) {
            return 0;
        }
    }
    return kMasterPasses;
}

bool TCritCheckBillingStatusUsingBits(const TCritType& c, const Target& line) {
    // Only lines of these views can have a billing status, and sale lines are refused even there.
    // Status 13 accepts each of the three states that 10, 11 and 12 ask for singly.
    switch (line.view) {
    case 1:
    case 3:
    case 8:
    case 9:
    case 11:
    case 12:
        break;
    default:
        return false;
    }
    if (line.isSale) {
        return false;
    }
    switch (c.billingStatus) {
    case 10:
        return line.isReimb == 0;
    case 11:
        return line.isReimb == 1;
    case 12:
        return line.isReimb == 2;
    case 13:
        return line.isReimb >= 0 && line.isReimb <= 2;
    default:
        return false;
    }
}

bool TCritCheckBillingStatusUsingName(const TCritType&, const Target& line) {
    const Name* n = line.name != 0 ? ListName(line.name) : nullptr;
    return n && n->type == 0;
}

bool TCritCheckBillingStatus(const TCritType& c, const Target& line) {
    return TCritCheckBillingStatusUsingBits(c, line) && TCritCheckBillingStatusUsingName(c, line);
}

uint32_t TView2CView(int16_t view) {
    static constexpr int8_t kBits[27] = {-1, 7,  1,  0,  2,  3,  5,  4,  6,  8,  -1, 9,  10, 11,
                                         12, 13, 14, 15, 16, 17, 18, 19, 20, 21, -1, -1, 24};
    // View 5 has entry 3 in the table and so gives the mask 8. Views marked -1 and those past the
    // table fall through to the registered view objects; view 0 gives no bit.
    if (view >= 0 && view < 27 && kBits[view] >= 0) {
        return 1u << kBits[view];
    }
    if (view == 0 || view < 0 || view > kLastRegistrableView) {
        return 0;
    }
    TransView* object = TransViewGet(view);
    return object ? object->TView2CView() : 0;
}

bool TargViewInCritView(int16_t view, int32_t mask) {
    // A view without a bit gives 0 and so matches no mask.
    return (TView2CView(view) & uint32_t(mask)) != 0;
}

int16_t LinkFound(const TCritType& c, uint32_t recNum, const Link& link) {
    uint32_t other = 0;
    // The line may be at either end of the link; the opposite end is compared, as a line when
    // linkTarget is set and otherwise as a transaction. The result is 1 for a direct link, 2 for
    // an indirect one and 0 for no match.
    if (link.tTwo == recNum) {
        other = c.linkTarget != 0 ? link.tOne : link.mOne;
    } else if (link.tOne == recNum) {
        other = c.linkTarget != 0 ? link.tTwo : link.mTwo;
    } else {
        return 0;
    }
    const uint32_t wanted = c.linkTarget != 0 ? c.linkTarget : c.linkMaster;
    if (other != wanted) {
        return 0;
    }
    return link.direct ? 1 : 2;
}

bool TargIsLinkSource(const Target& line, const Link& link) {
    const uint32_t own = uint32_t(line.thisTarg);
    return link.tOneIsSource ? link.tOne == own : link.tTwo == own;
}

int16_t TargVat(const Target& line) {
    return line.isVatPurchase ? 1 : 2;
}

int16_t TargGetVat(const Target&) {
    TF_ERROR(kTargGetVatError, 0, 1);
    return 0;
}

// Tests the amounts an item line causes on other accounts, in the two forms InvCostLine is asked
// for. Only the item, account and amount criteria are applied here, and the account and amount
// must fit within the same form.
bool InvTargsInCrit(const Target& line, uint32_t, const TCritType& crit) {
    if (line.item == 0) {
        return false;
    }
    for (int16_t form : {int16_t(2), int16_t(3)}) {
        int16_t accnt = 0;
        BalType amount;
        if (InvCostLine(line, form, accnt, amount) && TxlItemInCrit(crit, line.item) &&
            AccntAmountInCrit(crit, accnt, amount)) {
            return true;
        }
    }
    return false;
}

int16_t TargInCrit(TFConnection& connection, Target& line, uint32_t recNum, const TCritType& crit,
                   const Master* header, const Link* link, const Link* excludedLink) {
    // Kind 0 is always tested further and kind 1 is always refused. Kind 2 is refused when
    // asset-side lines are unwanted, and plainLinesOnly refuses every kind but 0.
    if (line.vTargKind != 0 &&
        (line.vTargKind == 1 || crit.plainLinesOnly || (line.vTargKind == 2 && crit.noAssetSideLines))) {
        return kTargFails;
    }
    // The link is looked up even for a line that will fail, because a linked failure has its own
    // code. That code replaces the detailed one, so a linked line no longer tells whether its date
    // or its account failed.
    const int16_t mark = linkMark(connection, recNum, crit, link, excludedLink);
    const int16_t code = lineCode(connection, line, recNum, crit, header);
    if (mark == 1) {
        return code == kTargPasses ? int16_t(kTargPassesLinked) : int16_t(kTargFailsLinked);
    }
    if (mark == 2) {
        return code == kTargPasses ? int16_t(kTargPassesIndirect) : int16_t(kTargFailsIndirect);
    }
    return code;
}

bool TargsInTxList(Target& line, uint32_t recNum, const TxList& list, const Master* header, const Link* link,
                   const Link* excludedLink) {
    // A list without criteria takes every line.
    if (!list.tcrit) {
        return true;
    }
    if (list.connection &&
        TargInCrit(*list.connection, line, recNum, *list.tcrit, header, link, excludedLink) > 0) {
        return true;
    }
    // Reached when the line's own test fails or the list has no connection; a line with an item
    // can still belong to the list through its cost lines.
    return line.item != 0 && InvTargsInCrit(line, recNum, *list.tcrit);
}

namespace {

// The flag filters of the line test and the fields each reads.
void addFlagFilterFields(const TCritType& c, LineFields& f) {
    // Each condition here mirrors a filter of the line test. A filter that reads a field not named
    // here would judge a line in which that field was not asked for.
    if (c.postingFilter != 0)
        f.add({"noPost"});
    if (c.noNonPostingSales)
        f.add({"noPost", "isSale"});
    if (c.noMinorPayItems)
        f.add({"minorPayItem"});
    if (c.noMajorPayItems)
        f.add({"majorPayItem"});
    if (c.viewMask != 0)
        f.add({"view"});
    if (c.jobLinesOnly)
        f.add({"isSource", "itemMO", "view"});
    if (c.receivableOnly)
        f.add({"view"});
    if (c.receivedFilter != 0)
        f.add({"received"});
    if (c.clearedFilter != 0)
        f.add({"cleared"});
    if (c.billingStatus != 0)
        f.add({"isReimb", "view", "isSale"});
    // The open balance at a date is computed from other fields than the stored flag, so the as-of
    // search asks for those in place of "paid".
    if (c.paidFilter != 0)
        f |= c.hasOpenAsOf ? DatedOpenBalanceFields() : LineFields{"paid"};
    if (c.toPrintFilter != 0)
        f.add({"toPrint"});
    if (c.toEmailFilter != 0)
        f.add({"toEmail"});
    if (c.activeFilter != 0)
        f.add({"isActive"});
    if (c.saleOrPurchase != 0)
        f.add({"isPurchase", "isItemRcpt", "isSale"});
    if (c.finChrgFilter != 0)
        f.add({"isFinChrg"});
    if (c.srcFilter != 0)
        f.add({"isSource"});
}

// The list and range criteria of the line test and the fields each reads.
void addRangeFields(const TCritType& c, LineFields& f) {
    if (CritTypeUsed(c.srcAccntCrit) || c.srcAccntCrit.types != 0)
        f.add({"isSource", "siblingAccntMO"});
    if (CritTypeUsed(c.classCrit))
        f.add({"clas"});
    if (CritTypeUsed(c.payItemCrit) || c.payItemCrit.types != 0)
        f.add({"payItem"});
    if (CritTypeUsed(c.payMethCrit))
        f.add({"payMethMO"});
    if (!c.memo.isEmpty())
        f.add({"memo"});
    if (c.dueFrom.Get() != 0 || c.dueTo.Get() != 0)
        f.add({"dueDate", "usesBilledDate", "billedDate"});
    if (c.thruFrom.Get() != 0 || c.thruTo.Get() != 0)
        f.add({"thruDate"});
    if (c.billedFrom.Get() != 0 || c.billedTo.Get() != 0)
        f.add({"usesBilledDate", "billedDate"});
    if (!c.docFrom.isEmpty() || c.docNumHasDigits)
        f.add({"document"});
    if (c.dupSourceName)
        f.add({"isSource", "siblingNameMO"});
    static const char* const kCustomFields[] = {"custFieldData0", "custFieldData1", "custFieldData2",
                                                "custFieldData3", "custFieldData4"};
    // The five line fields answer to criteria 15 to 19, the same offset the line test uses.
    for (size_t k = 0; k < std::size(kCustomFields); ++k)
        if (!c.custFields[15 + k].isEmpty())
            f.add({kCustomFields[k]});
}

} // namespace

LineFields LineTestFields(const TCritType& c, bool withAccount) {
    // What every line test reads: the line's keys, its date and amount; the skip test reads the item and
    // the estimate flag of a line without an account.
    LineFields f{"recNum", "masterMO", "accntMO", "nameMO", "date", "amount"};
    // When the caller knows that every line has an account, SkipTarget returns before it reads the
    // estimate flag or the item, so these are fetched only if a criterion of their own needs them.
    if (!withAccount || c.noEstimates)
        f.add({"isEstimate"});
    if (!withAccount || CritTypeUsed(c.itemCrit) || c.itemCrit.types != 0 || c.receivableOnly)
        f.add({"itemMO"});
    addFlagFilterFields(c, f);
    addRangeFields(c, f);
    return f;
}
