/*
 * Turns the choices of an edit form (TCritEditType) into the criteria that matching reads
 * (TCritType), and answers questions about both. The edit form packs special choices, kind choices
 * and list entries into one crit number; the helpers at the top unpack it into a kind, a single
 * entry or a bit set. EditToCrit builds new criteria this way but leaves ranges unordered and
 * single entries unwidened. VerifyTCrit then settles both in place, so it belongs after EditToCrit
 * and before any matching. The remaining functions copy criteria, describe an edit form as text,
 * build and test link type masks, and tell whether a criterion depends on a list.
 */
#include "transactions/txlist/TCrit.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DocNumbers.h"

#include <cstring>
#include <new>

namespace {

EdListType* list(int16_t listId) {
    return EdListTypeToList(listId);
}

// A null set stays null, so "no set" is still distinct from "an empty set" after copying.
std::shared_ptr<TFBitMap> freshCopy(const std::shared_ptr<TFBitMap>& bits) {
    return bits ? std::make_shared<TFBitMap>(*bits) : nullptr;
}

// The crit's bit set becomes its own copy.
void ownBits(EdListCritType& c) {
    c.bitMap = freshCopy(c.bitMap);
}

// Starts from an empty criterion with the three blank flags of the edit form's.
EdListCritType blankFlagsOf(const EdListCritType& e) {
    EdListCritType c;
    c.blankOnly = e.blankOnly;
    c.nonBlank = e.nonBlank;
    SetBlankOkForTypes(c, BlankOkForTypes(e));
    return c;
}

// The result is never null. Without a list or a selection the criterion still carries a set, so it
// does not turn into one that has no set at all. The fallback of size 1 stands in when the list id
// gives no list.
std::shared_ptr<TFBitMap> selectionBits(int16_t listId, const EdListCritType& e) {
    EdListType* l = list(listId);
    auto bits = std::make_shared<TFBitMap>(l ? EdListNewBitMap(l) : TFBitMap(1));
    if (l && e.selection) {
        EdListSelHandleToBitString(l, 0, *e.selection, *bits);
    }
    return bits;
}

// Accounts: a selection, a kind choice (a group through the menu table) or one account.
EdListCritType accountCrit(const EdListCritType& e) {
    EdListCritType c = blankFlagsOf(e);
    // Choices below this count are fixed ones (special values and kinds); entries of the list are
    // numbered from it upwards.
    const int16_t fixed = EdListCritFixedCount(list(kAccntsListID), 0);
    if (e.crit == kEdListCritSeveral) {
        c.bitMap = selectionBits(kAccntsListID, e);
    } else if (e.crit >= 2 && e.crit < fixed) {
        // Stored one higher than the kind, which leaves 0 free to mean that no kind is chosen.
        c.types = uint8_t(AccntCritTypeToAccnt(int16_t(e.crit - 3)) + 1);
    } else if (e.crit >= 2) {
        // Entry numbers start at 1: with a fixed count of 20, choice 20 is entry 1 and choice 24
        // is entry 5.
        c.crit = int16_t(e.crit - fixed + 1);
        c.exclusive = e.exclusive;
    }
    return c;
}

// Names, items and payroll items: a kind choice v stands for kind v - 3, kept as kind + 1.
EdListCritType kindListCrit(int16_t listId, const EdListCritType& e) {
    EdListCritType c = blankFlagsOf(e);
    const int16_t fixed = EdListCritFixedCount(list(listId), 0);
    if (e.crit == kEdListCritSeveral) {
        c.bitMap = selectionBits(listId, e);
    } else if (e.crit >= 2 && e.crit < fixed) {
        // Choice 3 is kind 0 and is kept as 1, choice 4 is kind 1 and is kept as 2. Choice 2 gives
        // 0, which is no kind at all. NameCritInCrit relies on the same offset of 3.
        c.types = uint8_t(e.crit - 2);
    } else if (e.crit >= 2) {
        c.crit = int16_t(e.crit - fixed + 1);
        c.exclusive = e.exclusive;
    }
    return c;
}

// Classes, terms, payment and shipping methods: every value from 2 is one entry.
EdListCritType plainListCrit(int16_t listId, const EdListCritType& e) {
    EdListCritType c = blankFlagsOf(e);
    if (e.crit == kEdListCritSeveral) {
        c.bitMap = selectionBits(listId, e);
    } else if (e.crit >= 2) {
        // These lists have no kinds, so the offset is constant and no fixed count is needed:
        // choice 5 is entry 3.
        c.crit = int16_t(e.crit - 2);
        c.exclusive = e.exclusive;
    }
    return c;
}

// A blank start leaves the range as it is, so a lone end date stays open at the bottom. A lone
// start date becomes a single day, and a reversed pair is swapped: 31 March to 1 March becomes 1
// March to 31 March.
void swapDatesIfNeeded(DateType& from, DateType& to) {
    if (from.Get() == 0) {
        return;
    }
    if (to.Get() == 0) {
        to = from;
    } else if (to.Get() < from.Get()) {
        std::swap(from, to);
    }
}

// A lone start becomes a single number ("10" gives "10" to "10"), while a lone end gets "0" as its
// start ("0" to "10"). Both ends are filled before the comparison, so it always sees two texts.
// The order is that of DocCompareNSString, not a plain text comparison.
void orderDocRange(QString& from, QString& to) {
    if (!from.isEmpty() && to.isEmpty()) {
        to = from;
    } else if (from.isEmpty() && !to.isEmpty()) {
        from = QStringLiteral("0");
    }
    if (!from.isEmpty() && DocCompareNSString(from, to) > 0) {
        std::swap(from, to);
    }
}

// A single entry that is not exclusive and has sub-entries becomes the set of it and its sub-entries.
void widenSingle(int16_t listId, EdListCritType& c, int16_t errorCode) {
    if (c.crit == 0 || c.exclusive) {
        return;
    }
    // No result means there is nothing to widen, and the single entry stays in crit.
    std::optional<TFBitMap> bits = EdListSingleToBitString(list(listId), c.crit);
    if (!bits) {
        return;
    }
    // A criterion holds either a single entry or a set. Having both is reported, and the set is
    // then replaced by the widened one.
    if (c.bitMap) {
        TF_ERROR(errorCode, c.crit, 1);
    }
    c.bitMap = std::make_shared<TFBitMap>(std::move(*bits));
    // The set now stands for the entry: entry 7 with sub-entries 8 and 9 becomes the set 7, 8, 9
    // with crit 0. The cleared crit also makes a second call return at once.
    c.crit = 0;
}

// The text of a pick list's item at a 0-based position; empty when there is none.
QString pickText(int16_t resId, int32_t position) {
    CarbonResourceMgr::Resource at(CarbonResourceMgr::fourCC("PICK"), resId);
    if (!at.Exists() || position < 0) {
        return QString();
    }
    // The items lie one after another without an index, so each earlier one has to be stepped
    // over. An empty text ends the list.
    for (int32_t k = 0; at.Remaining() > 0; ++k) {
        const QString text = at.GetNSString();
        if (text.isEmpty()) {
            break;
        }
        if (k == position) {
            return text;
        }
        // Moves past the text and its terminating nul. If no nul is left, it moves to the end of
        // the resource, which ends the loop.
        const void* nul = std::memchr(at.GetCurrent(), 0, at.Remaining());
        at += nul ? int32_t(static_cast<const uint8_t*>(nul) - at.GetCurrent()) + 1 : int32_t(at.Remaining());
        // Items start at even addresses, so an item whose length with its nul is odd is followed
        // by a padding byte. Without this step the next read would start on that byte and look
        // like the end of the list.
        at.EvenAddr();
    }
    return QString();
}

// A record number without a name record answers false.
bool nameOfKind(int16_t recNum, int16_t kind) {
    const Name* n = ListName(recNum);
    return n && n->type == kind;
}

} // namespace

// Running out of memory gives nullptr instead of an exception, so callers must check the result,
// as EditToCrit does.
std::unique_ptr<TCritType> GetTCrit() {
    try {
        return std::make_unique<TCritType>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Every comparison starts with the "any" rule, so fresh criteria restrict no amount, day count or
// percentage until a rule is set. A new field with a rule needs to be added to one of the two
// loops to start the same way.
ListReportCrits ListReportCritsNew() {
    ListReportCrits c;
    for (auto [amount, rule] : {std::pair{&c.balance, &c.balSign},
                                {&c.balanceTotal, &c.balTotalSign},
                                {&c.nameCreditLimit, &c.nameCreditLimitSign},
                                {&c.nameEstimateTotal, &c.nameEstTotalSign},
                                {&c.itemOnHand, &c.itemOnHandSign},
                                {&c.itemPrice, &c.itemPriceSign},
                                {&c.itemCost, &c.itemCostSign},
                                {&c.itemQtyOnOrder, &c.itemQtyOnOrderSign},
                                {&c.itemReorderPoint, &c.itemReorderPointSign}}) {
        *amount = DollarType();
        *rule = kAmountRuleAny;
    }
    for (uint8_t* rule : {&c.termDiscPercSign, &c.termDueDaysSign, &c.termDiscDaysSign, &c.termMinDaysSign,
                          &c.termDayOfMonDueSign, &c.termDiscDayOfMonSign, &c.mtransDaysRemainSign,
                          &c.mtransDaysAdvanceSign}) {
        *rule = kAmountRuleAny;
    }
    c.accntTaxLine = 1;
    return c;
}

std::unique_ptr<TCritEditType> TCritEditNew() {
    try {
        return std::make_unique<TCritEditType>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void TCritCopy(TCritType& dest, const TCritType& src) {
    if (&dest == &src) {
        return;
    }
    // EdListCritType's own copy duplicates bit sets; the account and spare criteria keep sharing theirs.
    dest = src;
    // The assignment above gave these two their own duplicates; this points them back at the
    // source's sets. A bit changed through either side is therefore seen by both.
    dest.accntCrit.bitMap = src.accntCrit.bitMap;
    dest.spareCrit.bitMap = src.spareCrit.bitMap;
    for (EdListCritType* c : {&dest.itemCrit, &dest.nameCrit, &dest.classCrit, &dest.termsCrit,
                              &dest.payMethCrit, &dest.repCrit, &dest.viaCrit, &dest.custTypeCrit,
                              &dest.vendTypeCrit, &dest.srcAccntCrit, &dest.payItemCrit, &dest.jobTypeCrit}) {
        ownBits(*c);
    }
    // These are shared pointers outside the list criteria, so plain assignment would leave both
    // sides using one object.
    dest.extraBits = freshCopy(src.extraBits);
    dest.masters = src.masters ? std::make_shared<TFSet>(*src.masters) : nullptr;
}

void TCritEditCopy(TCritEditType& dest, const TCritEditType& src) {
    if (&dest != &src) {
        dest = src;
    }
}

// Mode 3 takes the dates as entered, leaving an illegal one blank. Modes 0, 1 and 2 work from one
// computed day: exactly that day, that day or later, and that day or earlier. Any other mode
// leaves both dates blank.
void GetTCritEditDueDates(const TCritEditType& edit, DateType& from, DateType& to) {
    from = DateType();
    to = DateType();
    if (edit.dueMode == 3) {
        if (LegalDate(edit.dueRange.from, false)) {
            from = edit.dueRange.from;
        }
        if (LegalDate(edit.dueRange.to, false)) {
            to = edit.dueRange.to;
        }
        return;
    }
    const DateType reference = LegalDate(edit.openAsOf, false) ? edit.openAsOf : GetSystemDate();
    // With a reference date of 31 March and 30 aging days this is 1 March, so mode 2 finds what
    // was due on 1 March or before. The reference is the open-as-of date if legal, otherwise
    // today.
    const DateType d = DateSub(reference, edit.agingDays);
    switch (edit.dueMode) {
    case 0:
        from = to = d;
        break;
    case 1:
        from = d;
        to = HighDate();
        break;
    case 2:
        from = LowDate();
        to = d;
        break;
    default:
        break;
    }
}

// Returns nullptr when the criteria cannot be allocated. The caller owns the result. The edit form
// is not const because its date ranges are expanded in place.
std::unique_ptr<TCritType> EditToCrit(TCritEditType& edit) {
    std::unique_ptr<TCritType> crit = GetTCrit();
    if (!crit) {
        return nullptr;
    }
    TCritType& c = *crit;
    // Must come before the ranges are copied and before GetTCritEditDueDates reads dueRange, since
    // both take the from and to dates found there. modRange is not expanded and is copied as it
    // stands.
    for (DateCritType* range : {&edit.dateRange, &edit.dueRange, &edit.shipRange, &edit.billedRange}) {
        ExpandDateCrit(range);
    }
    c.dateFrom = edit.dateRange.from;
    c.dateTo = edit.dateRange.to;
    c.amountRule = edit.amountRule;
    c.amount = edit.amount;
    GetTCritEditDueDates(edit, c.dueFrom, c.dueTo);
    c.shipFrom = edit.shipRange.from;
    c.shipTo = edit.shipRange.to;
    c.modFrom = edit.modRange.from;
    c.modTo = edit.modRange.to;
    c.thruFrom = DateType();
    c.thruTo = DateType();

    c.viewMask = edit.viewMask;
    c.clearedFilter = edit.clearedFilter;
    c.receivedFilter = edit.receivedFilter;
    c.toPrintFilter = edit.toPrintFilter;
    c.toEmailFilter = edit.toEmailFilter;
    c.activeFilter = edit.activeFilter;
    c.saleOrPurchase = edit.saleOrPurchase;
    c.paidFilter = edit.paidFilter;
    c.custTypeCrit.crit = edit.custType;
    c.custTypeCrit.blankOnly = edit.custTypeBlankOnly;
    c.vendTypeCrit.crit = edit.vendType;
    c.vendTypeCrit.blankOnly = edit.vendTypeBlankOnly;
    c.jobTypeCrit.crit = edit.jobType;
    c.jobTypeCrit.blankOnly = edit.jobTypeBlankOnly;
    c.docFrom = edit.docFrom;
    c.docTo = edit.docTo;
    c.refDocFrom = edit.refDocFrom;
    c.refDocTo = edit.refDocTo;
    c.docNumHasDigits = edit.docNumHasDigits;
    c.memo = edit.memo;
    c.fob = edit.fob;
    // The date is carried over only when asked for and legal; otherwise it keeps its initial
    // value. VerifyTCrit derives hasOpenAsOf from it.
    if (edit.useOpenAsOf && LegalDate(edit.openAsOf, false)) {
        c.openAsOf = edit.openAsOf;
    }
    c.transNumFrom = edit.transNumFrom;
    c.transNumTo = edit.transNumTo;
    c.srcFilter = edit.srcFilter;
    c.dueDateFallback = edit.dueDateFallback;
    c.noMatch = edit.noMatch;
    c.plainLinesOnly = edit.plainLinesOnly;
    c.noAssetSideLines = edit.noAssetSideLines;
    c.postingFilter = edit.postingFilter;
    c.noEstimates = edit.noEstimates;
    c.noNonPostingSales = edit.noNonPostingSales;
    c.keepNoAccntLines = edit.keepNoAccntLines;
    c.finChrgFilter = edit.finChrgFilter;
    c.noMinorPayItems = edit.noMinorPayItems;
    c.noMajorPayItems = edit.noMajorPayItems;
    c.zeroLinesDirect = edit.zeroLinesDirect;
    c.carriedCode = edit.carriedCode;

    c.accntCrit = accountCrit(edit.accntCrit);
    c.srcAccntCrit = accountCrit(edit.srcAccntCrit);
    c.nameCrit = kindListCrit(kNamesListID, edit.nameCrit);
    c.itemCrit = kindListCrit(kItemsListID, edit.itemCrit);
    c.payItemCrit = kindListCrit(kPayItemsListID, edit.payItemCrit);
    c.classCrit = plainListCrit(kClassesListID, edit.classCrit);
    c.viaCrit = plainListCrit(kShipListID, edit.viaCrit);
    c.termsCrit = plainListCrit(kTermsListID, edit.termsCrit);
    c.payMethCrit = plainListCrit(kPayMethodsListID, edit.payMethCrit);
    // The sales rep choice is taken over unchanged, without the offsets of the other lists. Its
    // kind, selection and bit set are left at their defaults.
    c.repCrit = EdListCritType();
    c.repCrit.crit = edit.repCrit.crit;
    c.repCrit.exclusive = edit.repCrit.exclusive;
    c.repCrit.blankOnly = edit.repCrit.blankOnly;
    c.repCrit.nonBlank = edit.repCrit.nonBlank;
    SetBlankOkForTypes(c.repCrit, BlankOkForTypes(edit.repCrit));

    c.custFields = edit.custFields;
    c.category1099 = edit.category1099;
    c.taxLine = edit.taxLine;
    c.billedFrom = edit.billedRange.from;
    c.billedTo = edit.billedRange.to;
    if (edit.reportFlags > 9) {
        // Only the low byte of the choice counts. The codes do not follow the order of the choices
        // (0 to 3 give 13, 12, 10, 11), so the mapping cannot be replaced by adding an offset.
        // Other choices leave the status at its default.
        switch (edit.billingChoice & 0xFF) {
        case 0:
            c.billingStatus = 13;
            break;
        case 1:
            c.billingStatus = 12;
            break;
        case 2:
            c.billingStatus = 10;
            break;
        case 3:
            c.billingStatus = 11;
            break;
        default:
            break;
        }
    }
    return crit;
}

// Only these three lists have kind choices ahead of their entries. For any other list id the
// number is read as a plain entry choice.
EdListCritType EditListCritToCrit(int16_t listId, const EdListCritType& edit) {
    if (listId == kNamesListID || listId == kItemsListID || listId == kPayItemsListID)
        return kindListCrit(listId, edit);
    return plainListCrit(listId, edit);
}

// Changes the criteria in place and always answers true, so the result does not tell whether
// anything was corrected.
bool VerifyTCrit(TCritType& c) {
    swapDatesIfNeeded(c.dateFrom, c.dateTo);
    swapDatesIfNeeded(c.dueFrom, c.dueTo);
    swapDatesIfNeeded(c.modFrom, c.modTo);
    swapDatesIfNeeded(c.thruFrom, c.thruTo);
    orderDocRange(c.docFrom, c.docTo);
    orderDocRange(c.refDocFrom, c.refDocTo);
    TCritSetupAccntBits(c.accntCrit);
    TCritSetupAccntBits(c.srcAccntCrit);
    widenSingle(kItemsListID, c.itemCrit, kTCritErrItemBits);
    widenSingle(kNamesListID, c.nameCrit, kTCritErrNameBits);
    widenSingle(kClassesListID, c.classCrit, kTCritErrClassBits);
    widenSingle(kPayItemsListID, c.payItemCrit, kTCritErrPayItemBits);
    // A derived flag: code that changes openAsOf later has to set it again.
    c.hasOpenAsOf = LegalDate(c.openAsOf, false);
    // Taken after the date range has been put in order, so it holds the earlier date even if the
    // range was entered reversed.
    c.lineDateFrom = c.dateFrom;
    // 20 to 10 becomes 10 to 20. A lone end of 50 becomes a start of 50 with end 0, so unlike the
    // date ranges it does not stay open at the bottom.
    if (c.transNumTo != 0 && (c.transNumFrom == 0 || c.transNumTo < c.transNumFrom)) {
        std::swap(c.transNumFrom, c.transNumTo);
    }
    // A lone upper bound became the single number: "to 0" means exactly "from".
    return true;
}

// An unknown key and a filter that is not set both give an empty text, so the caller cannot tell
// them apart.
QString TCritEditToNSString(const TCritEditType& edit, int16_t key) {
    switch (key) {
    case 100:
    case 120:
    case 140: {
        const EdListCritType& c = key == 100   ? edit.accntCrit
                                  : key == 120 ? edit.srcAccntCrit
                                               : edit.nameCrit;
        if (c.crit == 0) {
            return QString();
        }
        // Expects the edit form's own numbering, including the special and kind choices, so crit
        // is passed on without an offset.
        return EdListCritGetNSString(list(key == 140 ? kNamesListID : kAccntsListID), 0, c.crit);
    }
    case 300:
        // Code 0 means no date choice and is caught first. Other codes are 0-based positions, so
        // code 1 is the second item of the pick list.
        return edit.dateRange.code == 0 ? QString() : pickText(kDateMacroPickList, edit.dateRange.code);
    case 336:
    case 392:
        switch (edit.amountRule) {
        case 0:
            return Money2NSString(edit.amount, 0);
        case 1:
            return QStringLiteral("< %1").arg(Money2NSString(edit.amount, 0));
        case 2:
            return QStringLiteral("> %1").arg(Money2NSString(edit.amount, 0));
        default:
            return QString();
        }
    case 366:
        return edit.viewChoice == 0 ? QString() : pickText(kViewGroupPickList, edit.viewChoice);
    case 372:
    case 376:
        if (edit.docFrom.isEmpty() && edit.docTo.isEmpty()) {
            return QString();
        }
        // A lone start is shown as just that number. With an end present the range text is used,
        // even when the start is empty.
        if (edit.docTo.isEmpty()) {
            return edit.docFrom;
        }
        return GetIndNSString(kCritStringList, 2).arg(edit.docFrom, edit.docTo);
    case 384:
        return edit.memo;
    default:
        return QString();
    }
}

bool CritUsesEdList(const TCritType& c, int16_t listId, int16_t oldKind, int16_t newKind) {
    switch (listId) {
    case kAccntsListID:
        return c.accntCrit.crit != 0 || c.srcAccntCrit.crit != 0;
    case kNamesListID:
        return c.nameCrit.crit != 0;
    case kItemsListID:
        // Besides a single item, a kind choice can be affected when an item changes kind. With
        // types 2, a change from 2 to 4 counts but one from 3 to 4 does not. Passing equal kinds
        // limits the question to the single item.
        return c.itemCrit.crit != 0 ||
               (oldKind != newKind && c.itemCrit.types == 2 && (oldKind == 2 || newKind == 2));
    case kClassesListID:
        return c.classCrit.crit != 0;
    case kTermsListID:
        return c.termsCrit.crit != 0;
    case kShipListID:
        return c.viaCrit.crit != 0;
    case kPayMethodsListID:
        return c.payMethCrit.crit != 0;
    case kEmployeesListID:
        return c.repCrit.crit != 0;
    case kPayItemsListID:
        return c.payItemCrit.crit != 0;
    default:
        return false;
    }
}

bool CritEditUsesEdList(const TCritEditType& e, int16_t listId, int16_t oldKind, int16_t newKind) {
    bool uses = false;
    switch (listId) {
    case kAccntsListID:
        uses = e.accntCrit.crit != 0 || e.srcAccntCrit.crit != 0;
        break;
    case kNamesListID:
        // The customer, vendor and job type choices also count as using the names list. Here crit
        // is the edit form's number, so a kind choice or a selection counts as well as a single
        // name.
        uses = e.nameCrit.crit != 0 || e.custType != 0 || e.vendType != 0 || e.jobType != 0;
        break;
    case kItemsListID:
        uses = e.itemCrit.crit != 0 ||
               (oldKind != newKind && e.itemCrit.types == 2 && (oldKind == 2 || newKind == 2));
        break;
    case kClassesListID:
        uses = e.classCrit.crit != 0;
        break;
    case kTermsListID:
        uses = e.termsCrit.crit != 0;
        break;
    case kShipListID:
        uses = e.viaCrit.crit != 0;
        break;
    case kPayMethodsListID:
        uses = e.payMethCrit.crit != 0;
        break;
    case kEmployeesListID:
        uses = e.repCrit.crit != 0;
        break;
    case kPayItemsListID:
        uses = e.payItemCrit.crit != 0;
        break;
    default:
        break;
    }
    return uses || e.jobType != 0;
}

// True as soon as any part of the name criterion, or of the customer or vendor type criteria,
// restricts lines. In that case the line test may need the source line's name in place of the
// line's own.
bool TCritDupSourceNameRequired(const TCritType& c) {
    const EdListCritType& n = c.nameCrit;
    if (n.crit || n.bitMap || n.types || n.exclusive || n.blankOnly || n.nonBlank) {
        return true;
    }
    for (const EdListCritType* t : {&c.custTypeCrit, &c.vendTypeCrit}) {
        if (t->crit || t->exclusive || t->blankOnly || t->nonBlank) {
            return true;
        }
    }
    return false;
}

// Mode 1 starts with no types and adds the listed ones: 2 and 5 give 0x24. Any other mode starts
// with all types and removes them: 2 gives 0xFFFFFFFB. A type that does not fit the 32 bits is
// reported and skipped, and the rest still count.
uint32_t SetLinkTypeCritBits(int16_t mode, std::initializer_list<int16_t> types) {
    uint32_t mask = mode == 1 ? 0u : 0xFFFFFFFFu;
    for (int16_t t : types) {
        // A 0 ends the list early, so types after it are ignored: 2, 0, 5 acts on 2 alone.
        if (t == 0) {
            break;
        }
        if (t < 0 || t >= 32) {
            TF_ERROR(kTCritErrLinkType, t, 1);
            continue;
        }
        if (mode == 1) {
            mask |= 1u << t;
        } else {
            mask &= ~(1u << t);
        }
    }
    return mask;
}

bool LinkTypeInCritBits(int16_t type, uint32_t mask) {
    if (type < 0 || type >= 32) {
        TF_ERROR(kTCritErrLinkType, type, 1);
        return false;
    }
    // Checked ahead of the mask, so these types never match, even with a mask that names them or
    // accepts everything.
    if (type == 0 || type == 18 || type == 19) {
        return false;
    }
    // An empty mask means no restriction, not "nothing". Mode 1 of SetLinkTypeCritBits with no
    // types therefore accepts the same links as a full mask.
    if (mask == 0 || mask == 0xFFFFFFFFu) {
        return true;
    }
    return (mask & (1u << type)) != 0;
}

// Tells whether the name choice can include names of the given kind. It reads the edit form
// directly, so it works before EditToCrit has run.
bool NameCritInCrit(const TCritEditType& edit, int16_t kind) {
    const EdListCritType& c = edit.nameCrit;
    if (c.crit == kEdListCritAll) {
        return true;
    }
    EdListType* names = list(kNamesListID);
    if (c.crit == kEdListCritSeveral) {
        if (!names || !c.selection) {
            return false;
        }
        TFBitMap bits = EdListNewBitMap(names);
        EdListSelHandleToBitString(names, 0, *c.selection, bits);
        // Bit positions are name record numbers, which start at 1. One selected name of the kind
        // is enough.
        for (int32_t r = 1; r < bits.size(); ++r) {
            if (bits.GetBit(r) && nameOfKind(int16_t(r), kind)) {
                return true;
            }
        }
        return false;
    }
    const int16_t fixed = EdListCritFixedCount(names, 0);
    if (c.crit < fixed) {
        // Kind choices start at 3, the reverse of the offset in kindListCrit: kind 1 is choice 4.
        return c.crit == kind + 3;
    }
    // The same offset as in kindListCrit: with a fixed count of 8, choice 10 is name record 3.
    return nameOfKind(int16_t(c.crit - fixed + 1), kind);
}

bool AccntCritInCrit(const TCritEditType& edit, int16_t group) {
    return AccntCritInEdListCrit(edit.accntCrit, group);
}

bool SourceAccntCritInCrit(const TCritEditType& edit, int16_t group) {
    return AccntCritInEdListCrit(edit.srcAccntCrit, group);
}
