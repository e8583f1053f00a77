#pragma once

// Transaction criteria: the one record through which every register, pick list, report and centre
// chooses its lines. TCritType is the working form a transaction list holds and the line test reads
// (list criteria resolved to record numbers or bit sets, date ranges expanded); TCritEditType is the
// editable form behind report filters (named date ranges, list criteria in the menu coding of the
// filter controls). EditToCrit turns one into the other, VerifyTCrit normalises a working form before a
// list is filled.

#include "core/base/BitSet.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "core/values/DateRanges.h"
#include "dict/gen/ResourcesLayouts.h"
#include "lists/engine/EdListCrit.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The header record numbers a list is limited to, in the order they were given.
using TFSet = std::vector<uint32_t>;

// The list criterion's flag "a blank value still passes a kind restriction" rides in the field after
// nonBlank, where the stored form keeps it.
inline bool BlankOkForTypes(const EdListCritType& c) {
    return c.extra != 0;
}
inline void SetBlankOkForTypes(EdListCritType& c, bool on) {
    c.extra = on ? 1 : 0;
}
// In use: a single entry, a bit set, blank only or non-blank.
inline bool CritTypeUsed(const EdListCritType& c) {
    return c.crit != 0 || c.bitMap || c.blankOnly || c.nonBlank;
}

inline constexpr int16_t kNo1099Test = 32002;
inline constexpr int16_t kAny1099Category = 32001;
inline constexpr int16_t kNo1099Category = 32000;
inline constexpr int16_t kNoTaxLineTest = 9950;
inline constexpr uint8_t kAmountRuleAny = 3;

struct TCritType {
    int32_t viewMask = 0;
    EdListCritType accntCrit;
    EdListCritType srcAccntCrit;
    EdListCritType itemCrit;
    EdListCritType nameCrit;
    EdListCritType classCrit;
    EdListCritType termsCrit;
    EdListCritType payMethCrit;
    EdListCritType repCrit;
    EdListCritType viaCrit;
    EdListCritType custTypeCrit;
    EdListCritType vendTypeCrit;
    EdListCritType spareCrit;
    EdListCritType payItemCrit;
    EdListCritType jobTypeCrit;
    DateType dateFrom, dateTo;
    DateType lineDateFrom;
    DateType dueFrom, dueTo;
    DateType shipFrom, shipTo;
    DateType modFrom, modTo;
    uint8_t amountRule = kAmountRuleAny;
    BalType amount = DollarType(); // empty: no amount test
    QString docFrom, docTo;
    QString memo;
    uint8_t clearedFilter = 0;
    uint8_t receivedFilter = 0;
    uint8_t billingStatus = 0;
    uint8_t sortBy = 1;
    bool sortReverse = false;
    uint8_t sortParam = 0;
    std::shared_ptr<TFBitMap> extraBits;
    uint8_t spareByte = 0;
    uint8_t paidFilter = 0;
    uint8_t toPrintFilter = 0;
    uint8_t toEmailFilter = 0;
    uint8_t activeFilter = 0;
    uint8_t saleOrPurchase = 0;
    QString fob;
    DateType openAsOf;
    bool registerMode = false;
    bool dupSourceName = false;
    bool docNumHasDigits = false;
    bool cashBasis = false;
    bool hasOpenAsOf = false;
    bool dueDateFallback = false;
    bool noMatch = false;
    uint8_t postingFilter = 2;
    bool plainLinesOnly = false;
    bool noAssetSideLines = false; // leaves out derived lines of kind 2 too (an inventory line's asset side)
    bool jobLinesOnly = false;     // only lines that may be a job's cost or revenue (TargMayCountForJob)
    uint8_t spareCodeA = 0, spareCodeB = 0;
    bool keepNoAccntLines = false;
    uint8_t finChrgFilter = 0;
    bool noMinorPayItems = false;
    bool receivableOnly = false;
    bool noMajorPayItems = false;
    bool zeroLinesDirect = false;
    bool noEstimates = false;
    bool noNonPostingSales = false;
    uint32_t linkMaster = 0;
    uint32_t linkTarget = 0;
    uint32_t linkTypes = 0;
    DateType cashFrom, cashTo;
    uint32_t excludeTarget = 0;
    uint32_t excludeMaster = 0;
    uint32_t transNumFrom = 0, transNumTo = 0;
    QString refDocFrom, refDocTo;
    bool sortNeeded = false;
    std::shared_ptr<TFSet> masters;
    uint8_t srcFilter = 0;
    uint8_t carriedCode = 0;
    std::array<QString, 20> custFields;
    DateType billedFrom, billedTo;
    int16_t category1099 = kNo1099Test;
    int16_t taxLine = kNoTaxLineTest;
    DateType thruFrom, thruTo;
};

// The list reports' criteria as a new filter starts them: every amount and count of any value, no name
// dates, tax line 1.
ListReportCrits ListReportCritsNew();

struct TCritEditType {
    EdListCritType tactNameCrit;
    EdListCritType tactName2Crit;
    EdListCritType tactPayItemCrit;
    EdListCritType tactClassCrit;
    EdListCritType tactJobTypeCrit;
    EdListCritType accntCrit;
    EdListCritType srcAccntCrit;
    EdListCritType nameCrit;
    EdListCritType classCrit;
    EdListCritType itemCrit;
    EdListCritType viaCrit;
    EdListCritType termsCrit;
    EdListCritType payMethCrit;
    EdListCritType repCrit;
    EdListCritType payItemCrit;
    DateCritType dateRange;
    DateCritType tactDateRange;
    BalType tactAmount = DollarType();
    uint8_t tactFlag = 0;
    int16_t billingChoice = 0;
    int16_t prevBillingChoice = 0;
    int16_t custType = 0;
    int16_t vendType = 0;
    int16_t jobType = 0;
    int16_t agingDays = 0;
    BalType amount = DollarType();
    DateCritType dueRange;
    DateCritType shipRange;
    DateCritType modRange;
    int16_t viewChoice = 0;
    int32_t viewMask = 0;
    QString docFrom, docTo;
    bool docNumHasDigits = false;
    bool custTypeBlankOnly = false, vendTypeBlankOnly = false, jobTypeBlankOnly = false;
    QString memo, fob;
    uint8_t amountRule = kAmountRuleAny;
    uint8_t clearedFilter = 0, receivedFilter = 0, toPrintFilter = 0, toEmailFilter = 0, activeFilter = 0,
            saleOrPurchase = 0, paidFilter = 0;
    uint8_t dueMode = 3;
    DateType openAsOf;
    uint32_t transNumFrom = 0, transNumTo = 0;
    QString refDocFrom, refDocTo;
    bool dueDateFallback = false;
    bool noMatch = false;
    bool useOpenAsOf = false;
    bool plainLinesOnly = false;
    bool noAssetSideLines = false; // leaves out derived lines of kind 2 too (an inventory line's asset side)
    uint8_t postingFilter = 2;
    bool keepNoAccntLines = false;
    int16_t spareValue = 0;
    uint8_t finChrgFilter = 0;
    bool zeroLinesDirect = false;
    uint8_t srcFilter = 0;
    bool noEstimates = false, noNonPostingSales = false;
    uint8_t carriedCode = 0;
    bool noMinorPayItems = false, noMajorPayItems = false;
    std::array<QString, 20> custFields;
    int16_t category1099 = kNo1099Test;
    int16_t taxLine = kNoTaxLineTest;
    DateCritType billedRange;
    uint8_t reportFlags = 0;
    ListReportCrits listCrits = ListReportCritsNew();
    BalType listAmount1 = DollarType();
    uint8_t listRule1 = 0;
    BalType listAmount2 = DollarType();
    uint8_t listRule2 = 0;
};

// Location codes of the criteria's internal errors.
inline constexpr int16_t kTCritErrItemBits = 566;
inline constexpr int16_t kTCritErrNameBits = 576;
inline constexpr int16_t kTCritErrClassBits = 586;
inline constexpr int16_t kTCritErrPayItemBits = 609;
inline constexpr int16_t kTCritErrLinkType = 290;

// New criteria with the defaults; none when memory runs out.
std::unique_ptr<TCritType> GetTCrit();
std::unique_ptr<TCritEditType> TCritEditNew();
// Member-wise copies. TCritCopy gives the copy fresh bit sets of its own, except those of the account and
// spare criteria, which stay shared; the edit form's list criteria are copied whole.
void TCritCopy(TCritType& dest, const TCritType& src);
void TCritEditCopy(TCritEditType& dest, const TCritEditType& src);
// The working form of the edit form; its named ranges are expanded in place. None when memory runs out.
std::unique_ptr<TCritType> EditToCrit(TCritEditType& edit);
// One list criterion of the edit form in its working form, as EditToCrit makes it: names, items and payroll
// items by kind choices, any other list by entry.
EdListCritType EditListCritToCrit(int16_t listId, const EdListCritType& edit);
// Normalises the criteria before a list is filled; always true.
bool VerifyTCrit(TCritType& crit);
// The due-date range the edit form's due mode stands for (dates unset when there is none).
void GetTCritEditDueDates(const TCritEditType& edit, DateType& from, DateType& to);
// Display text of one criterion by key (see the source); empty for any other key.
QString TCritEditToNSString(const TCritEditType& edit, int16_t key);
// Whether a change of an entry of list listId can change which lines pass.
bool CritUsesEdList(const TCritType& crit, int16_t listId, int16_t oldKind, int16_t newKind);
bool CritEditUsesEdList(const TCritEditType& edit, int16_t listId, int16_t oldKind, int16_t newKind);
bool TCritDupSourceNameRequired(const TCritType& crit);
// The link-type mask: mode 1 starts from none and sets each listed type, any other mode starts from all
// and clears them.
uint32_t SetLinkTypeCritBits(int16_t mode, std::initializer_list<int16_t> types);
bool LinkTypeInCritBits(int16_t type, uint32_t mask);
// Whether the edit form's criteria admit names of the kind, accounts of the group.
bool NameCritInCrit(const TCritEditType& edit, int16_t kind);
bool AccntCritInCrit(const TCritEditType& edit, int16_t group);
bool SourceAccntCritInCrit(const TCritEditType& edit, int16_t group);

// Resource numbers of the criteria's texts.
inline constexpr int16_t kDateMacroPickList = 1514;
inline constexpr int16_t kViewGroupPickList = 1515;
inline constexpr int16_t kCritStringList = 11600;
