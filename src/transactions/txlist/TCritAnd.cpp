/*
 * Merges two editable sets of transaction criteria, field by field, into a new set that is mostly
 * narrower than either. TCritEditAnd creates the result and passes it on: Combiner handles list,
 * date, single-value and text criteria, while the combine helpers handle amounts, document
 * numbers, due dates and transaction numbers, where several fields must be read together. They all
 * write to that one result and share its noMatch flag, which is raised on a conflict and never
 * lowered here. A conflict does not stop the merge, so later fields are still filled in. A caller
 * therefore has to look at noMatch, because a conflicting field is often reset to the value that
 * means no restriction.
 */
#include "transactions/txlist/TCritAnd.h"

#include "core/base/BitWords.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "transactions/engine/DocNumbers.h"

#include <algorithm>

namespace {

// These two repeat the values of kAny1099Category and kNo1099Category in TCrit.h, so a change
// there has to be made here too.
inline constexpr int16_t k1099AnyCategory = 32001;
inline constexpr int16_t k1099NoCategory = 32000;
inline constexpr uint8_t kAmountRuleEqual = 0;
inline constexpr uint8_t kAmountRuleAtMost = 1;
inline constexpr uint8_t kAmountRuleAtLeast = 2;
// An edit form starts out in this mode, so the mode alone restricts nothing; combineDue also looks
// at whether dueRange has a code other than 0.
inline constexpr uint8_t kDueModeRange = 3;

// Holds a reference to the result rather than a copy, so the form must outlive it. Its methods
// report conflicts through r.noMatch and hand back or fill in only the combined value.
struct Combiner {
    TCritEditType& r;

    // EdListCritAnd writes the combined criterion to out and returns false when it fails. With
    // failureMatters false, that failure leaves noMatch as it was, which the time report criteria
    // at the end of TCritEditAnd rely on.
    void listCrit(int16_t listId, EdListCritType& out, const EdListCritType& a, const EdListCritType& b,
                  bool failureMatters = true) {
        if (!EdListCritAnd(EdListTypeToList(listId), 0, out, a, b) && failureMatters) {
            r.noMatch = true;
        }
    }
    void dates(DateCritType& out, const DateCritType& a, const DateCritType& b, bool failureMatters = true) {
        if (!DateCritAnd(&out, a, b) && failureMatters) {
            r.noMatch = true;
        }
    }
    // 0 is no restriction; two different restrictions cannot both hold.
    template <class T>
    T single(T a, T b) {
        // With 0 and 4 the result is 4; with 4 and 4 it is 4; with 4 and 5 noMatch is raised and 0
        // comes back. That 0 would read as no restriction if noMatch were ignored.
        if (a != T(0) && b != T(0) && a != b) {
            r.noMatch = true;
            return T(0);
        }
        return a != T(0) ? a : b;
    }
    // Ignores case by lowering both sides before the locale's comparison.
    static bool sameText(const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) == 0;
    }
    // Texts that differ only in case count as equal and keep the first side's spelling, so "Rent"
    // and "rent" give "Rent". An empty text gives way to the other side. Two different filled
    // texts conflict even if one contains the other.
    QString text(const QString& a, const QString& b) {
        if (sameText(a, b)) {
            return a;
        }
        if (a.isEmpty()) {
            return b;
        }
        if (!b.isEmpty()) {
            r.noMatch = true;
            return QString();
        }
        return a;
    }
};

// A rule counts only together with an amount: a form with a rule but an empty amount, or an amount
// under rule 3, is treated as having no amount test.
bool amountSet(uint8_t rule, const BalType& amount) {
    return rule != kAmountRuleAny && !amount.IsEmpty();
}

void combineAmount(TCritEditType& r, const TCritEditType& a, const TCritEditType& b) {
    const auto none = [&] {
        r.amountRule = kAmountRuleAny;
        r.amount = DollarType();
    };
    const bool hasA = amountSet(a.amountRule, a.amount);
    const bool hasB = amountSet(b.amountRule, b.amount);
    if (!hasA && !hasB) {
        none();
    } else if (!hasA || !hasB) {
        // Rule and amount are taken from the same side as a pair, since an amount has no meaning
        // without its rule.
        const TCritEditType& set = hasA ? a : b;
        r.amountRule = set.amountRule;
        r.amount = set.amount;
    } else if (a.amountRule != b.amountRule) {
        // At least one figure and at most another: the combination names no restriction at all.
        none();
    } else {
        const int cmp = BalCompare(a.amount, b.amount);
        r.amountRule = a.amountRule;
        switch (a.amountRule) {
        case kAmountRuleEqual:
            if (cmp == 0) {
                r.amount = a.amount;
            } else {
                none();
            }
            break;
        case kAmountRuleAtLeast:
            // The stricter bound wins. At least 100 and at least 250 gives 250, while under
            // kAmountRuleAtMost the same two amounts give 100.
            r.amount = cmp >= 0 ? a.amount : b.amount;
            break;
        case kAmountRuleAtMost:
            r.amount = cmp <= 0 ? a.amount : b.amount;
            break;
        default:
            none();
        }
    }
}

void combineDocs(TCritEditType& r, const TCritEditType& a, const TCritEditType& b) {
    // A filled docFrom with an empty docTo means one document number, not a range open at the top.
    // An empty docFrom with a filled docTo is a range open at the bottom.
    const bool singleA = !a.docFrom.isEmpty() && a.docTo.isEmpty();
    const bool singleB = !b.docFrom.isEmpty() && b.docTo.isEmpty();
    const bool emptyA = a.docFrom.isEmpty() && a.docTo.isEmpty();
    const bool emptyB = b.docFrom.isEmpty() && b.docTo.isEmpty();
    // Clearing both ends alone would read as no restriction, so the noMatch flag is what carries
    // the refusal.
    const auto noMatch = [&] {
        r.docFrom.clear();
        r.docTo.clear();
        r.noMatch = true;
    };
    // An empty end of the range is not tested. Numbers go through DocCompareNSString here and in
    // the branches below, so that membership and the choice of ends follow the same order.
    const auto inRange = [](const QString& n, const TCritEditType& range) {
        return (range.docFrom.isEmpty() || DocCompareNSString(n, range.docFrom) >= 0) &&
               (range.docTo.isEmpty() || DocCompareNSString(n, range.docTo) <= 0);
    };
    if (singleA && singleB) {
        if (DocCompareNSString(a.docFrom, b.docFrom) == 0) {
            r.docFrom = a.docFrom;
            r.docTo.clear();
        } else {
            noMatch();
        }
    } else if (singleA || singleB) {
        const TCritEditType& one = singleA ? a : b;
        const TCritEditType& range = singleA ? b : a;
        if (inRange(one.docFrom, range)) {
            r.docFrom = one.docFrom;
            r.docTo.clear();
        } else {
            noMatch();
        }
    } else if (emptyB) {
        r.docFrom = a.docFrom;
        r.docTo = a.docTo;
    } else if (emptyA) {
        r.docFrom = b.docFrom;
        r.docTo = b.docTo;
    } else {
        // Both sides have a filled docTo by now, so only a lower end can be missing. The higher
        // start and the lower end are kept: 100 to 200 with 150 to 300 gives 150 to 200.
        r.docFrom = a.docFrom.isEmpty()                             ? b.docFrom
                    : b.docFrom.isEmpty()                           ? a.docFrom
                    : DocCompareNSString(a.docFrom, b.docFrom) >= 0 ? a.docFrom
                                                                    : b.docFrom;
        r.docTo = a.docTo.isEmpty()                           ? b.docTo
                  : b.docTo.isEmpty()                         ? a.docTo
                  : DocCompareNSString(a.docTo, b.docTo) <= 0 ? a.docTo
                                                              : b.docTo;
        // Ranges that do not overlap show up as crossed ends: 100 to 200 with 300 to 400 gives a
        // start of 300 and an end of 200. Ranges that just touch pass, as the test is strictly
        // greater.
        if (!r.docFrom.isEmpty() && !r.docTo.isEmpty() && DocCompareNSString(r.docFrom, r.docTo) > 0) {
            noMatch();
        }
    }
}

// Mode 3 uses dueRange; the other modes use agingDays. The result holds one mode only, so mixed
// modes have to be brought to a common form or one side dropped.
void combineDue(TCritEditType& r, const TCritEditType& a, const TCritEditType& b) {
    const bool rangeA = a.dueMode == kDueModeRange;
    const bool rangeB = b.dueMode == kDueModeRange;
    const auto noMatch = [&] {
        r.dueMode = kDueModeRange;
        r.agingDays = 0;
        r.noMatch = true;
    };
    if (rangeA && rangeB) {
        r.dueMode = kDueModeRange;
        r.agingDays = 0;
        if (!DateCritAnd(&r.dueRange, a.dueRange, b.dueRange)) {
            r.noMatch = true;
        }
        return;
    }
    if (rangeA != rangeB) {
        const TCritEditType& ranged = rangeA ? a : b;
        const TCritEditType& other = rangeA ? b : a;
        if (ranged.dueRange.code != 0) {
            // A range and a day count cannot be compared directly. Both sides are first turned
            // into plain from and to dates, marked as custom ranges, and then combined as dates.
            DateCritType fixedA, fixedB;
            fixedA.code = fixedB.code = kDTCritCustom;
            GetTCritEditDueDates(a, fixedA.from, fixedA.to);
            GetTCritEditDueDates(b, fixedB.from, fixedB.to);
            r.dueMode = kDueModeRange;
            r.agingDays = 0;
            if (!DateCritAnd(&r.dueRange, fixedA, fixedB)) {
                r.noMatch = true;
            }
        } else {
            // The ranged side has code 0 and so restricts nothing; the other side's mode and day
            // count are kept unchanged.
            r.dueMode = other.dueMode;
            r.agingDays = other.agingDays;
        }
        return;
    }
    if (a.dueMode == b.dueMode) {
        switch (a.dueMode) {
        case 1:
            r.dueMode = 1;
            // Mode 1 keeps the larger day count and mode 2 the smaller: 30 and 60 give 60 in mode
            // 1 and 30 in mode 2.
            r.agingDays = std::max(a.agingDays, b.agingDays);
            return;
        case 2:
            r.dueMode = 2;
            r.agingDays = std::min(a.agingDays, b.agingDays);
            return;
        case 0:
            // Mode 0 needs the same day count on both sides. Different counts leave the switch and
            // reach noMatch below.
            if (a.agingDays == b.agingDays) {
                r.dueMode = 0;
                r.agingDays = a.agingDays;
                return;
            }
            break;
        default:
            break;
        }
    }
    noMatch();
}

// A single number is a range whose upper end is 0. Single numbers combine as single document numbers
// do: one inside the other side's range is kept, else nothing can match.
void combineTransNums(TCritEditType& r, const TCritEditType& a, const TCritEditType& b) {
    const bool emptyA = a.transNumFrom == 0 && a.transNumTo == 0;
    const bool emptyB = b.transNumFrom == 0 && b.transNumTo == 0;
    const bool singleA = a.transNumFrom != 0 && a.transNumTo == 0;
    const bool singleB = b.transNumFrom != 0 && b.transNumTo == 0;
    const auto noMatch = [&] {
        r.transNumFrom = r.transNumTo = 0;
        r.noMatch = true;
    };
    // Must come before the single and range cases, because the range branch takes the smaller
    // upper end and an empty side's 0 would win there.
    if (emptyA || emptyB) {
        const TCritEditType& set = emptyA ? b : a;
        r.transNumFrom = set.transNumFrom;
        r.transNumTo = set.transNumTo;
    } else if (singleA && singleB) {
        if (a.transNumFrom == b.transNumFrom) {
            r.transNumFrom = a.transNumFrom;
            r.transNumTo = 0;
        } else {
            noMatch();
        }
    } else if (singleA || singleB) {
        const uint32_t n = singleA ? a.transNumFrom : b.transNumFrom;
        const TCritEditType& range = singleA ? b : a;
        // A range open at the bottom has 0 as transNumFrom, so the lower test then passes for any
        // number.
        if (n >= range.transNumFrom && n <= range.transNumTo) {
            r.transNumFrom = n;
            r.transNumTo = 0;
        } else {
            noMatch();
        }
    } else {
        // Both upper ends are nonzero here, so the minimum is a real limit. 100 to 200 with 150 to
        // 300 gives 150 to 200; 100 to 200 with 300 to 400 gives crossed ends and no match.
        r.transNumFrom = std::max(a.transNumFrom, b.transNumFrom);
        r.transNumTo = std::min(a.transNumTo, b.transNumTo);
        if (r.transNumTo < r.transNumFrom) {
            noMatch();
        }
    }
}

} // namespace

// Returns null if either input is null or the new form cannot be created; otherwise the caller
// owns the result and the inputs are unchanged. Argument order matters: the second form supplies
// some time report fields outright, and the first supplies the spelling of texts that differ only
// in case.
std::unique_ptr<TCritEditType> TCritEditAnd(const TCritEditType* first, const TCritEditType* second) {
    if (!first || !second) {
        return nullptr;
    }
    std::unique_ptr<TCritEditType> result = TCritEditNew();
    if (!result) {
        return nullptr;
    }
    const TCritEditType& a = *first;
    const TCritEditType& b = *second;
    TCritEditType& r = *result;
    Combiner c{r};

    c.listCrit(kAccntsListID, r.accntCrit, a.accntCrit, b.accntCrit);
    c.listCrit(kAccntsListID, r.srcAccntCrit, a.srcAccntCrit, b.srcAccntCrit);
    // Names once, under the names list; the mileage reports keep their vehicles elsewhere.
    c.listCrit(kNamesListID, r.nameCrit, a.nameCrit, b.nameCrit);
    c.listCrit(kClassesListID, r.classCrit, a.classCrit, b.classCrit);
    c.listCrit(kItemsListID, r.itemCrit, a.itemCrit, b.itemCrit);
    c.listCrit(kPayItemsListID, r.payItemCrit, a.payItemCrit, b.payItemCrit);
    c.listCrit(kShipListID, r.viaCrit, a.viaCrit, b.viaCrit);
    c.listCrit(kTermsListID, r.termsCrit, a.termsCrit, b.termsCrit);
    c.listCrit(kPayMethodsListID, r.payMethCrit, a.payMethCrit, b.payMethCrit);
    c.listCrit(kEmployeesListID, r.repCrit, a.repCrit, b.repCrit);

    c.dates(r.dateRange, a.dateRange, b.dateRange);
    c.dates(r.shipRange, a.shipRange, b.shipRange);

    r.custType = c.single(a.custType, b.custType);
    r.vendType = c.single(a.vendType, b.vendType);
    r.jobType = c.single(a.jobType, b.jobType);
    r.clearedFilter = c.single(a.clearedFilter, b.clearedFilter);
    r.receivedFilter = c.single(a.receivedFilter, b.receivedFilter);
    r.toPrintFilter = c.single(a.toPrintFilter, b.toPrintFilter);
    r.toEmailFilter = c.single(a.toEmailFilter, b.toEmailFilter);
    r.activeFilter = c.single(a.activeFilter, b.activeFilter);
    r.saleOrPurchase = c.single(a.saleOrPurchase, b.saleOrPurchase);
    r.paidFilter = c.single(a.paidFilter, b.paidFilter);
    r.finChrgFilter = c.single(a.finChrgFilter, b.finChrgFilter);
    r.carriedCode = c.single(a.carriedCode, b.carriedCode);
    // A restriction flag set on either side holds in the result, since lines must satisfy both.
    r.noEstimates = a.noEstimates || b.noEstimates;
    r.noNonPostingSales = a.noNonPostingSales || b.noNonPostingSales;

    // When just one side asks for blanks only, that request stands if both sides name the same
    // type, for example 0 on both. With different types the two cannot be reconciled and noMatch
    // is raised.
    const auto blankOnly = [&](bool x, bool y, int16_t typeA, int16_t typeB) {
        if (x == y) {
            return x;
        }
        if (typeA == typeB) {
            return true;
        }
        r.noMatch = true;
        return false;
    };
    r.custTypeBlankOnly = blankOnly(a.custTypeBlankOnly, b.custTypeBlankOnly, a.custType, b.custType);
    r.vendTypeBlankOnly = blankOnly(a.vendTypeBlankOnly, b.vendTypeBlankOnly, a.vendType, b.vendType);
    r.jobTypeBlankOnly = blankOnly(a.jobTypeBlankOnly, b.jobTypeBlankOnly, a.jobType, b.jobType);

    if (a.docNumHasDigits == b.docNumHasDigits) {
        r.docNumHasDigits = a.docNumHasDigits;
    } else {
        r.docNumHasDigits = false;
        r.noMatch = true;
    }

    // The order of the tests ranks the values: 0 gives way to any other value, and 2 gives way to
    // any value but 0. So 2 with 1 gives 1 and 0 with 2 gives 2, while two different values
    // outside these conflict.
    if (b.postingFilter == 0 || b.postingFilter == a.postingFilter) {
        r.postingFilter = a.postingFilter;
    } else if (a.postingFilter == 0 || a.postingFilter == 2) {
        r.postingFilter = b.postingFilter;
    } else if (b.postingFilter == 2) {
        r.postingFilter = a.postingFilter;
    } else {
        r.postingFilter = 0;
        r.noMatch = true;
    }

    combineDue(r, a, b);

    // A mask of 0 means no restriction, so it must not go into the AND, where it would wipe out
    // the other side. Masks 6 and 3 leave 2; masks 4 and 3 share no bit and raise noMatch.
    if (a.viewMask != 0 && b.viewMask != 0) {
        r.viewMask = a.viewMask & b.viewMask;
        if (r.viewMask == 0) {
            r.noMatch = true;
        }
    } else {
        r.viewMask = a.viewMask != 0 ? a.viewMask : b.viewMask;
    }
    // Derived from the combined mask, so it must follow the block above; neither side's own
    // viewChoice is used.
    r.viewChoice = GetLongBitPos(uint32_t(r.viewMask));

    combineAmount(r, a, b);
    combineDocs(r, a, b);
    r.memo = c.text(a.memo, b.memo);
    r.fob = c.text(a.fob, b.fob);
    combineTransNums(r, a, b);

    r.dueDateFallback = a.dueDateFallback || b.dueDateFallback;
    r.plainLinesOnly = a.plainLinesOnly || b.plainLinesOnly;
    r.noAssetSideLines = a.noAssetSideLines || b.noAssetSideLines;
    r.zeroLinesDirect = a.zeroLinesDirect || b.zeroLinesDirect;
    r.noMinorPayItems = a.noMinorPayItems || b.noMinorPayItems;
    r.noMajorPayItems = a.noMajorPayItems || b.noMajorPayItems;

    // A date that is not legal counts as not given. Two legal dates give the earlier one, and one
    // legal date is taken as it is.
    const bool legalA = LegalDate(a.openAsOf, false);
    const bool legalB = LegalDate(b.openAsOf, false);
    if (legalA && legalB) {
        r.openAsOf = a.openAsOf.Get() <= b.openAsOf.Get() ? a.openAsOf : b.openAsOf;
    } else if (legalA || legalB) {
        r.openAsOf = legalA ? a.openAsOf : b.openAsOf;
    } else {
        r.openAsOf = DateType();
    }

    // Unlike the flags above, this one needs both sides: a single false is enough to turn it off.
    r.keepNoAccntLines = a.keepNoAccntLines == b.keepNoAccntLines && a.keepNoAccntLines;

    for (size_t i = 0; i < r.custFields.size(); ++i) {
        r.custFields[i] = c.text(a.custFields[i], b.custFields[i]);
    }

    // No test gives way to anything, and any category gives way to a specific one, so 32001 with 3
    // gives 3. Any category against no category conflicts, as do two different specific
    // categories.
    if (a.category1099 == b.category1099 || a.category1099 == kNo1099Test) {
        r.category1099 = b.category1099;
    } else if (b.category1099 == kNo1099Test) {
        r.category1099 = a.category1099;
    } else if (a.category1099 == k1099AnyCategory && b.category1099 != k1099NoCategory) {
        r.category1099 = b.category1099;
    } else if (b.category1099 == k1099AnyCategory && a.category1099 != k1099NoCategory) {
        r.category1099 = a.category1099;
    } else {
        r.category1099 = kNo1099Test;
        r.noMatch = true;
    }

    if (a.taxLine == b.taxLine || a.taxLine == kNoTaxLineTest) {
        r.taxLine = b.taxLine;
    } else if (b.taxLine == kNoTaxLineTest) {
        r.taxLine = a.taxLine;
    } else {
        r.taxLine = kNoTaxLineTest;
        r.noMatch = true;
    }

    c.dates(r.billedRange, a.billedRange, b.billedRange);

    {
        // The field packs a low value of 0 to 3 with an extra 4. The low values combine like
        // single values, while the 4 is kept if either side has it: 5 and 1 give 5, whereas 6 and
        // 1 conflict and leave 4.
        const bool highA = a.reportFlags > 3;
        const bool highB = b.reportFlags > 3;
        const uint8_t fa = uint8_t(highA ? a.reportFlags - 4 : a.reportFlags);
        const uint8_t fb = uint8_t(highB ? b.reportFlags - 4 : b.reportFlags);
        uint8_t f = 0;
        if (fa == fb || fb == 0) {
            f = fa;
        } else if (fa == 0) {
            f = fb;
        } else {
            r.noMatch = true;
        }
        r.reportFlags = uint8_t(f + ((highA || highB) ? 4 : 0));
    }

    // The time reports' criteria narrow what they show but never empty a list.
    c.listCrit(kNamesListID, r.tactNameCrit, a.tactNameCrit, b.tactNameCrit, false);
    c.listCrit(kNamesListID, r.tactName2Crit, a.tactName2Crit, b.tactName2Crit, false);
    c.listCrit(kItemsListID, r.itemCrit, a.itemCrit, b.itemCrit, false);
    c.listCrit(kPayItemsListID, r.tactPayItemCrit, a.tactPayItemCrit, b.tactPayItemCrit, false);
    c.listCrit(kClassesListID, r.tactClassCrit, a.tactClassCrit, b.tactClassCrit, false);
    c.listCrit(kJobTypesListID, r.tactJobTypeCrit, a.tactJobTypeCrit, b.tactJobTypeCrit, false);
    c.dates(r.tactDateRange, a.tactDateRange, b.tactDateRange, false);
    r.tactAmount = b.tactAmount;
    r.tactFlag = b.tactFlag;
    // The second form's choice wins and the first form's is remembered in prevBillingChoice, so 2
    // then 3 gives 3 with 2 as the previous one. If the second has none, the first form's choice
    // stays current and prevBillingChoice is not touched.
    if (b.billingChoice != 0) {
        r.billingChoice = b.billingChoice;
        r.prevBillingChoice = a.billingChoice;
    } else {
        r.billingChoice = a.billingChoice;
    }
    return result;
}
