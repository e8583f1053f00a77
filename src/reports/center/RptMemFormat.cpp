/*
 * Packs a report's settings, filters and layout into a run of tagged records and applies such a
 * run to a report again. RptMemNew drives the writing: writeRecords calls the write functions in a
 * fixed order, each appends through AddRecordToBuf, and the first failure ends the chain.
 * BuildReportFromMemorizedBuf drives the reading: walkRecords finds each record's byte order and
 * bounds, and applyRecord hands its bytes to the reader for its tag. A damaged record is noted and
 * passed over, while a bad record header or a refusal by the report's procedure ends the whole
 * read. The two sides share the tags, the disk layouts and the wide-date slots, so a change to one
 * needs the same change in the other.
 */
#include "reports/center/RptMemFormat.h"

#include "core/base/Messages.h"
#include "dict/DataDict.h"
#include "dict/gen/BlobsLayouts.h"
#include "dict/gen/ResourcesLayouts.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/PrefRecords.h"
#include "records/ByteOrder.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// These numbers are stored in the records, so a tag in use must keep its value. Some are only read
// here, to accept older data: kTagOldFilters, kTagOldTxDict and kTagReps have readers but no
// writer.
enum : int16_t {
    kTagSettings = 1,
    kTagDelay = 2,
    kTagAging = 3,
    kTagPastDue = 4,
    kTagFormat = 5,
    kTagOldFilters = 7,
    kTagAccounts = 8,
    kTagNames = 9,
    kTagClasses = 10,
    kTagItems = 11,
    kTagShipVia = 12,
    kTagTerms = 13,
    kTagPayMeths = 14,
    kTagReps = 15,
    kTagCustTypes = 16,
    kTagVendTypes = 17,
    kTagFilters = 18,
    kTagSortBy = 19,
    kTagTransNums = 20,
    kTagOldTxDict = 21,
    kTagRep = 22,
    kTagSrcAccounts = 23,
    kTagModDates = 26,
    kTagTxDict = 27,
    kTagTransTypeBit = 28,
    kTagOldPayItems = 29,
    kTagHoursRate = 30,
    kTagProc = 31,
    kTagJobTypes = 32,
    kTagDetail = 33,
    kTagPosting = 34,
    kTag1099 = 35,
    kTagInvItems = 36,
    kTagPayItems = 37,
    kTagReceived = 38,
    kTagTaxLine = 39,
    kTagBilled = 40,
    kTagFilterByte49 = 49,
    kTagFilterByte54 = 54,
    kTagFilterByte73 = 73,
    kTagColumnActions = 91,
    kTagListFilters = 92,
    // Ends of custom ranges the records' 16-bit dates cannot hold (WideSlot).
    kTagWideDates = 93,
};

// The first word of a record header, which also gives the record's byte order: little-endian data
// starts with the bytes 44 57 (hex), big-endian data with 57 44. The two bytes must differ for
// this to work.
constexpr uint16_t kTagID = 0x5744;
// Three 16-bit words: the ID, the tag and the payload's size, which does not count these six
// bytes.
constexpr int kRecordHeader = 6;
// One byte for the order code, then 1,973 bytes of list filters.
constexpr int kListFiltersSize = 1974;
// The least a stored criterion can measure; anything shorter is refused before it is parsed.
constexpr int kCritHeader = 50;
constexpr int kTxDictHeader = 4;
constexpr int kTxDictEntry = 6;
constexpr int kColumnActionEntry = 6;
// Procedure messages: 1 packs the report's own record, 2 restores it.
constexpr int16_t kProcPack = 1;
constexpr int16_t kProcRestore = 2;

// The factory's address is the key. The vector may move its pointers when it grows, but the tables
// they point to stay where they are, so a reference returned earlier remains valid.
const DataDictInfo& dict(std::unique_ptr<DataDictInfo> (*make)()) {
    // One table per factory, made once.
    static std::vector<std::pair<void*, std::unique_ptr<DataDictInfo>>> made;
    for (auto& [key, info] : made)
        if (key == reinterpret_cast<void*>(make))
            return *info;
    made.emplace_back(reinterpret_cast<void*>(make), make());
    return *made.back().second;
}

// Reads byte by byte, so neither the host's order nor alignment matters. The bytes 12 34 (hex)
// give 0x1234 as big-endian and 0x3412 as little-endian.
uint16_t load16(const uint8_t* p, int32_t order) {
    return order == kByteOrderBig ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}
void store16(uint8_t* p, uint16_t v, int32_t order) {
    if (order == kByteOrderBig) {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
}

// Text into a fixed field of n bytes: at most n - 1 bytes, never half a character.
void putText(char* field, size_t n, const QString& text) {
    // Clearing the field first supplies the end zero, as at most n - 1 bytes are copied over it.
    std::memset(field, 0, n);
    QByteArray bytes = text.toUtf8();
    qsizetype len = std::min<qsizetype>(bytes.size(), qsizetype(n) - 1);
    // Steps back while the first byte left out is the continuation of a character. In a 31-byte
    // field, 29 ASCII letters followed by a two-byte character make 31 bytes; the cut at 30 falls
    // inside that character, so the length drops to 29 and the whole character is left out.
    while (len > 0 && len < bytes.size() && (uint8_t(bytes[len]) & 0xC0) == 0x80)
        --len;
    std::memcpy(field, bytes.constData(), size_t(len));
}
// A fixed field back to text: up to its first zero byte or its end, whichever comes first.
QString getText(const char* field, size_t n) {
    // The search stops at the field's end, so a field with no zero byte is read in full and no
    // further.
    const size_t len = size_t(std::find(field, field + n, '\0') - field);
    return QString::fromUtf8(field, qsizetype(len));
}

// The records hold 16-bit dates. A named period is worked out again from its code when the report is
// made, so its ends past what they hold are left out. A later end of a custom range is stored null in its
// record and carried whole in the wide-dates record (a count, then per date its slot and its word,
// little-endian), which older readers pass over.
enum WideSlot : uint8_t {
    kSlotReportFrom,
    kSlotReportTo,
    kSlotDueFrom,
    kSlotDueTo,
    kSlotShipFrom,
    kSlotShipTo,
    kSlotModFrom,
    kSlotModTo,
    kSlotBilledFrom,
    kSlotBilledTo,
    kSlotListFirst, // then the list filters' seven ranges, low and high, in forEachListRange's order
    kSlotEnd = kSlotListFirst + 14,
};

// Each range is a record type of its own: fn(index, range) is called with each.
template <class Fn>
void forEachListRange(ListReportCrits& c, Fn fn) {
    // The index is part of the stored format, because the wide-date slots are worked out from it.
    // Reordering these calls would send stored ends to other ranges.
    int i = 0;
    const auto one = [&](auto& range) { fn(i++, range); };
    one(c.nameStartDate);
    one(c.nameProjectedEndDate);
    one(c.nameEndDate);
    one(c.nameHireDate);
    one(c.nameReleaseDate);
    one(c.toDoDate);
    one(c.mtransDate);
}

// Returns the value for the 16-bit field and, for a custom range, queues an end that does not fit
// in mem.wideDates. Each call must therefore come before writeWideDates, and each slot must be
// used once per pack.
DateType storedEnd(MemRptType& mem, int slot, const DateCritType& range, DateType end) {
    if (end.ToPacked16())
        return end;
    if (range.code == kDTCritCustom)
        mem.wideDates.push_back({uint8_t(slot), end.Get()});
    return NullDate();
}

// Adds nothing when each end fitted. Otherwise the payload is one byte plus five per date, so two
// dates take 11 bytes. There are 24 slots in all, so the count fits its byte. The words are
// little-endian even in a big-endian pack.
bool writeWideDates(MemRptType& mem) {
    if (mem.wideDates.empty())
        return true;
    std::vector<uint8_t> bytes{uint8_t(mem.wideDates.size())};
    for (const auto& [slot, word] : mem.wideDates) {
        bytes.push_back(slot);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
    }
    return AddRecordToBuf(mem, kTagWideDates, bytes);
}

// The record's own header counts towards the limit as well as its payload.
bool tooLarge(const MemRptType& mem, size_t n) {
    return mem.data.size() + kRecordHeader + n > size_t(kMemRptMaxDataSize);
}

// The table turns the host's struct into its disk form in the pack's byte order. `T` must be the
// struct that `make` describes, as the record is passed on as a bare address.
template <class T>
bool addLayout(MemRptType& mem, int16_t tag, const T& record, std::unique_ptr<DataDictInfo> (*make)()) {
    const std::vector<uint8_t> bytes = dict(make).MemToDiskBytes(kHostByteOrder, mem.byteOrder, &record);
    return AddRecordToBuf(mem, tag, bytes);
}

// Only a record of exactly the layout's disk size is accepted. On any other size `record` is left
// as it was, and the callers return before they touch the report.
template <class T>
bool readLayout(T& record, std::span<const uint8_t> bytes, int32_t order,
                std::unique_ptr<DataDictInfo> (*make)()) {
    const DataDictInfo& d = dict(make);
    if (int(bytes.size()) != d.diskSize())
        return false;
    d.DiskToMem(order, kHostByteOrder, &record, bytes.data(), int16_t(bytes.size()), int16_t(sizeof(T)),
                false);
    return true;
}

// Makes the filters on first use, so packing a report that had none leaves it with a default set.
// The callers can then use the result without a null test.
TCritEditType& filtersOf(ReportDefType* report) {
    if (!report->critEdit)
        report->critEdit = TCritEditNew();
    return *report->critEdit;
}

// ---- Writing --------------------------------------------------------------------------------------------

bool writeSettings(MemRptType& mem, const ReportDefType& r) {
    MemRptData1Type40 d;
    d.rowAxis = r.rowAxis;
    d.rowInclude = r.rowInclude;
    d.rowAxisFlags = uint32_t(r.rowAxisFlags);
    d.colAxis = r.colAxis;
    d.colInclude = r.colInclude;
    // Narrowed through int8_t so that negative codes survive: -1 is stored as 255, and
    // readSettings casts it back to -1.
    d.dateCritMacro = uint8_t(int8_t(r.dateCrit.code));
    d.dateCritYearType = uint8_t(int8_t(r.dateCrit.kind));
    d.dateCritLow = storedEnd(mem, kSlotReportFrom, r.dateCrit, r.dateCrit.from);
    d.dateCritHigh = storedEnd(mem, kSlotReportTo, r.dateCrit, r.dateCrit.to);
    d.basis = r.basis;
    d.calendarType = r.calendarType;
    const CompareCol& c = r.compareCols;
    // The flags are written through one pointer as a run of 18 byte fields that starts at
    // ccExcludeCurPeriod. The list below must keep the order of the struct's fields and match the
    // list in readSettings, or the columns would change places. The hours and rate columns are not
    // among them; they travel under kTagHoursRate.
    uint8_t* cc = &d.ccExcludeCurPeriod;
    const bool cols[] = {c.excludeCurPeriod, c.qty,    c.excludeAmount, c.prevPeriod, c.ppPct,   c.ppDiff,
                         c.prevYear,         c.pyPct,  c.pyDiff,        c.ytd,        c.ytdPct,  c.pctIncome,
                         c.pctExpense,       c.pctRow, c.pctCol,        c.budget,     c.budDiff, c.budPct};
    for (size_t i = 0; i < std::size(cols); ++i)
        cc[i] = cols[i] ? 1 : 0;
    d.filterBarHidden = r.filterBarHidden;
    d.rvHeaderHidden = r.rvHeaderHidden;
    d.isCollapsed = r.isCollapsed;
    d.calcOpenBal = r.calcOpenBal;
    d.withBudgetsOnly = r.withBudgetsOnly;
    return addLayout(mem, kTagSettings, d, &MemRptData1Type40_DD);
}

// At most one of these records is written, chosen by specificsKind; other kinds add none and still
// succeed. The reader goes by the tag and does not look at the kind.
bool writeSpecifics(MemRptType& mem, const ReportDefType& r) {
    switch (r.specificsKind) {
    case 1:
        return addLayout(mem, kTagSortBy, MemRptData20Type40{r.specifics.tx.sortBy}, &MemRptData20Type40_DD);
    case 2:
        return addLayout(mem, kTagDelay, MemRptData2Type40{r.specifics.cff.delay}, &MemRptData2Type40_DD);
    case 3:
        return addLayout(mem, kTagAging,
                         MemRptData3Type40{r.specifics.aging.intervals, r.specifics.aging.ageThrough},
                         &MemRptData3Type40_DD);
    case 4:
        return addLayout(mem, kTagPastDue, MemRptData4Type40{r.specifics.collect.daysPastDue},
                         &MemRptData4Type40_DD);
    default:
        return true;
    }
}

// A report without a format still gets this record, filled from a default ReportFormat.
bool writeFormat(MemRptType& mem, const ReportDefType& r) {
    ReportFormat empty;
    const BLOB blob = PrefsRptFormatToDisk(r.format ? *r.format : empty, mem.byteOrder);
    return AddRecordToBuf(mem, kTagFormat,
                          {reinterpret_cast<const uint8_t*>(blob.bytes()), size_t(blob.length())});
}

bool writeTxDict(MemRptType& mem, ReportDefType* r) {
    if (!r->transDict || !r->memTxDict)
        return true;
    // Runs before the entries are read, so that what is packed is what MemorizeTxDict leaves in
    // memTxDict.
    MemorizeTxDict(r);
    const MemTxDict& m = *r->memTxDict;
    // Keeps the count within the entries that exist, and a negative totCols counts as none.
    const int n = std::max<int>(0, std::min<int>(m.totCols, int(m.entries.size())));
    const int used = kTxDictHeader + kTxDictEntry * n;
    // The record is padded with zeros to one byte less than dictSize, or grows to hold its
    // entries. With three columns the entries end at 22 bytes: a dictSize of 40 gives 39 bytes and
    // stores 40, while a dictSize of 10 gives 22 bytes and stores 23.
    std::vector<uint8_t> bytes(size_t(std::max(used, int(m.dictSize) - 1)), 0);
    store16(&bytes[0], uint16_t(n), mem.byteOrder);
    store16(&bytes[2], uint16_t(std::max<int>(m.dictSize, used + 1)), mem.byteOrder);
    for (int i = 0; i < n; ++i) {
        // An entry is the column's ID, its width, a visible flag and one byte that stays zero, six
        // bytes in all.
        uint8_t* e = &bytes[size_t(kTxDictHeader + kTxDictEntry * i)];
        store16(e, uint16_t(m.entries[size_t(i)].colID), mem.byteOrder);
        store16(e + 2, uint16_t(m.entries[size_t(i)].width), mem.byteOrder);
        e[4] = m.entries[size_t(i)].visible ? 1 : 0;
    }
    return AddRecordToBuf(mem, kTagTxDict, bytes);
}

bool writeColumnActions(MemRptType& mem, const ReportDefType& r) {
    // The stack is stored word for word. readColumnActions takes its first word as a count of
    // actions and expects three words for each, so a stack of two actions has seven words and
    // makes a 15-byte record.
    if (r.sortStack.empty())
        return true;
    // Always little-endian, behind its own order code.
    std::vector<uint8_t> bytes(1 + 2 * r.sortStack.size());
    bytes[0] = 'L';
    for (size_t i = 0; i < r.sortStack.size(); ++i)
        store16(&bytes[1 + 2 * i], uint16_t(r.sortStack[i]), kByteOrderLittle);
    return AddRecordToBuf(mem, kTagColumnActions, bytes);
}

// Works on a copy of the list filters, because storedEnd's null dates would otherwise replace the
// late ends in the live report.
bool writeListFilters(MemRptType& mem, const TCritEditType& f) {
    std::vector<uint8_t> bytes(kListFiltersSize, 0);
    bytes[0] = 'L';
    // A range of the list filters is a custom one whenever it has an end.
    ListReportCrits crits = f.listCrits;
    // Passed to storedEnd only for its code, so that any list end that does not fit is carried
    // whole.
    const DateCritType custom{kDTCritCustom, 0, {}, {}};
    forEachListRange(crits, [&](int i, auto& range) {
        range.lowDate = storedEnd(mem, kSlotListFirst + 2 * i, custom, range.lowDate);
        range.highDate = storedEnd(mem, kSlotListFirst + 2 * i + 1, custom, range.highDate);
    });
    dict(&ListReportCrits_DD)
        .MemToDisk(kHostByteOrder, kByteOrderLittle, {bytes.data() + 1, bytes.size() - 1}, &crits,
                   int16_t(sizeof(ListReportCrits)), -1);
    return AddRecordToBuf(mem, kTagListFilters, bytes);
}

// The view mask goes out with its full 32 bits here; the older record kept it in one byte. The
// four texts are cut to their fields by putText, so a long memo comes back shorter.
bool writeFilters(MemRptType& mem, const TCritEditType& f) {
    MemRptData19Type40 d;
    d.transType = uint32_t(f.viewMask);
    d.amount = f.amount;
    d.dueDateLow = storedEnd(mem, kSlotDueFrom, f.dueRange, f.dueRange.from);
    d.dueDateHigh = storedEnd(mem, kSlotDueTo, f.dueRange, f.dueRange.to);
    d.shipDateLow = storedEnd(mem, kSlotShipFrom, f.shipRange, f.shipRange.from);
    d.shipDateHigh = storedEnd(mem, kSlotShipTo, f.shipRange, f.shipRange.to);
    putText(d.lowDoc, sizeof d.lowDoc, f.docFrom);
    putText(d.highDoc, sizeof d.highDoc, f.docTo);
    putText(d.memo, sizeof d.memo, f.memo);
    putText(d.fob, sizeof d.fob, f.fob);
    d.onlyNumericDocs = f.docNumHasDigits;
    d.dueDateMacro = uint8_t(int8_t(f.dueRange.code));
    d.shipDateMacro = uint8_t(int8_t(f.shipRange.code));
    d.amtSign = f.amountRule;
    d.cleared = f.clearedFilter;
    d.printed = f.toPrintFilter;
    d.paidStatus = f.paidFilter;
    d.ageInfo = f.agingDays;
    return addLayout(mem, kTagFilters, d, &MemRptData19Type40_DD);
}

// Fails only when the "all" criterion cannot be stored either or the buffer has no room for the
// record.
bool writeCrit(MemRptType& mem, int16_t tag, int16_t listId, const EdListCritType& crit) {
    std::optional<std::vector<uint8_t>> bytes =
        EdListCritWrite(EdListTypeToList(listId), crit, mem.byteOrder);
    if (!bytes) {
        // A criterion that cannot be stored travels as "all" rather than losing the whole report.
        bytes = EdListCritWrite(EdListTypeToList(listId), EdListCritType(), mem.byteOrder);
    }
    return bytes && AddRecordToBuf(mem, tag, *bytes);
}

// These filters are a single number. It is wrapped in an otherwise default criterion so that it
// can use the same record form, and readCriterion takes only that number out again.
bool writeTypeCrit(MemRptType& mem, int16_t tag, int16_t listId, int16_t value) {
    EdListCritType crit;
    crit.crit = value;
    return writeCrit(mem, tag, listId, crit);
}

// The chain stops at the first failure and leaves the earlier records in the buffer; RptMemNew
// reports that as an incomplete pack. The rep filter is not here, as writeSmallRecords stores it
// under its own tag.
bool writeCriteria(MemRptType& mem, const TCritEditType& f) {
    return writeCrit(mem, kTagAccounts, kAccntsListID, f.accntCrit) &&
           writeCrit(mem, kTagNames, kNamesListID, f.nameCrit) &&
           writeCrit(mem, kTagClasses, kClassesListID, f.classCrit) &&
           writeCrit(mem, kTagItems, kItemsListID, f.itemCrit) &&
           writeCrit(mem, kTagShipVia, kShipListID, f.viaCrit) &&
           writeCrit(mem, kTagTerms, kTermsListID, f.termsCrit) &&
           writeCrit(mem, kTagPayMeths, kPayMethodsListID, f.payMethCrit) &&
           writeTypeCrit(mem, kTagCustTypes, kCustomerTypesListID, f.custType) &&
           writeTypeCrit(mem, kTagVendTypes, kVendorTypesListID, f.vendType) &&
           writeTypeCrit(mem, kTagJobTypes, kJobTypesListID, f.jobType) &&
           writeCrit(mem, kTagSrcAccounts, kAccntsListID, f.srcAccntCrit) &&
           writeCrit(mem, kTagPayItems, kPayItemsListID, f.payItemCrit);
}

bool writeSmallRecords(MemRptType& mem, const ReportDefType& r, const TCritEditType& f) {
    MemRptData27Type40 mod;
    mod.modDateMacro = uint8_t(int8_t(f.modRange.code));
    mod.modDateCalendarType = uint8_t(int8_t(f.modRange.kind));
    mod.modDateHigh = storedEnd(mem, kSlotModTo, f.modRange, f.modRange.to);
    mod.modDateLow = storedEnd(mem, kSlotModFrom, f.modRange, f.modRange.from);
    mod.showDeleted = r.showDeleted;
    MemRptData23Type40 rep;
    // Only the criterion's number is kept for the rep; the rest of repCrit is not stored.
    rep.rep = f.repCrit.crit;
    return addLayout(mem, kTagTransTypeBit, MemRptData29Type40{f.viewChoice}, &MemRptData29Type40_DD) &&
           addLayout(mem, kTagTransNums, MemRptData21Type40{f.transNumFrom, f.transNumTo},
                     &MemRptData21Type40_DD) &&
           addLayout(mem, kTagRep, rep, &MemRptData23Type40_DD) &&
           addLayout(mem, kTagModDates, mod, &MemRptData27Type40_DD) &&
           addLayout(mem, kTagHoursRate,
                     MemRptData31Type40{uint8_t(r.compareCols.hours), uint8_t(r.compareCols.rate)},
                     &MemRptData31Type40_DD);
}

// Lets the report's own procedure add a record. It gets the address of the vector as an integer
// and fills it during the call. An answer of 1 with bytes adds the record, 2 stops the pack, and
// anything else adds nothing. A stop is passed through `stop` while the function returns true, so
// the caller must test both.
bool writeProcRecord(MemRptType& mem, ReportDefType* r, bool* stop) {
    if (!r->rptProc)
        return true;
    std::vector<uint8_t> own;
    const int32_t answer = r->rptProc(r, kProcPack, reinterpret_cast<intptr_t>(&own), mem.byteOrder);
    if (answer == 2) {
        *stop = true;
        return true;
    }
    return answer != 1 || own.empty() || AddRecordToBuf(mem, kTagProc, own);
}

bool writeLaterRecords(MemRptType& mem, const ReportDefType& r, const TCritEditType& f) {
    MemRptData36Type40 t;
    t.only1099Vendors = r.only1099Vendors;
    t.only1099Accounts = r.only1099Accounts;
    t.ignore1099Thresholds = r.ignore1099Thresholds;
    // Each custom field has 31 bytes, so the third starts at offset 62 and holds up to 30 bytes of
    // text. read1099 uses the same step.
    for (size_t i = 0; i < f.custFields.size(); ++i)
        putText(t.custFieldData + 31 * i, 31, f.custFields[i]);
    MemRptData41Type40 billed;
    billed.macroBilledDate = uint8_t(int8_t(f.billedRange.code));
    billed.lowBilledDate = storedEnd(mem, kSlotBilledFrom, f.billedRange, f.billedRange.from);
    billed.highBilledDate = storedEnd(mem, kSlotBilledTo, f.billedRange, f.billedRange.to);
    const uint8_t b49[2] = {f.reportFlags, 0};
    // Written as zeros; applyRecord has no case for this tag and passes over it.
    const uint8_t b54[2] = {0, 0};
    const uint8_t b73[3] = {f.carriedCode, 0, 0};
    return addLayout(
               mem, kTagDetail,
               MemRptData34Type40{uint8_t(f.plainLinesOnly), uint8_t(r.showDetail), uint8_t(f.noEstimates)},
               &MemRptData34Type40_DD) &&
           addLayout(mem, kTagPosting, MemRptData35Type40{f.postingFilter}, &MemRptData35Type40_DD) &&
           addLayout(mem, kTag1099, t, &MemRptData36Type40_DD) &&
           addLayout(mem, kTagInvItems, MemRptData37Type40{}, &MemRptData37Type40_DD) &&
           addLayout(mem, kTagReceived, MemRptData39Type40{f.receivedFilter}, &MemRptData39Type40_DD) &&
           addLayout(mem, kTagTaxLine, MemRptData40Type40{f.category1099, f.taxLine},
                     &MemRptData40Type40_DD) &&
           addLayout(mem, kTagBilled, billed, &MemRptData41Type40_DD) &&
           AddRecordToBuf(mem, kTagFilterByte49, b49) && AddRecordToBuf(mem, kTagFilterByte54, b54) &&
           AddRecordToBuf(mem, kTagFilterByte73, b73);
}

// writeWideDates has to come after the writers that call storedEnd, since they fill its list. The
// order also matters when reading: the ordinary records put null dates into the ranges first, and
// the wide dates then replace them. Placed earlier, the wide dates would be overwritten. The end
// record is added only when the rest succeeded.
bool writeRecords(MemRptType& mem, ReportDefType* r) {
    const TCritEditType& f = filtersOf(r);
    bool stop = false;
    const bool ok = writeSettings(mem, *r) && writeSpecifics(mem, *r) && writeFormat(mem, *r) &&
                    writeTxDict(mem, r) && writeColumnActions(mem, *r) && writeListFilters(mem, f) &&
                    writeFilters(mem, f) && writeSmallRecords(mem, *r, f) && writeCriteria(mem, f) &&
                    writeProcRecord(mem, r, &stop) && !stop && writeLaterRecords(mem, *r, f) &&
                    writeWideDates(mem);
    return ok && AddRecordToBuf(mem, kMemRptTagEnd, {});
}

// ---- Reading --------------------------------------------------------------------------------------------

struct Reader {
    // Passed to each reader of one walk. sawTransTypeBit tells a stored view choice from a missing
    // one, so that BuildReportFromMemorizedBuf works the choice out only when no record gave it.
    ReportDefType* report;
    MemRptReadInfo& info;
    bool sawTransTypeBit = false;
};

bool readSettings(Reader& rd, std::span<const uint8_t> bytes, int32_t order) {
    MemRptData1Type40 d;
    if (!readLayout(d, bytes, order, &MemRptData1Type40_DD))
        return false;
    ReportDefType& r = *rd.report;
    r.rowAxis = d.rowAxis;
    r.rowInclude = d.rowInclude;
    r.rowAxisFlags = int32_t(d.rowAxisFlags);
    r.colAxis = d.colAxis;
    r.colInclude = d.colInclude;
    // The cast to int8_t brings the sign back: a stored 255 becomes -1 again.
    r.dateCrit.code = int8_t(d.dateCritMacro);
    r.dateCrit.kind = int8_t(d.dateCritYearType);
    r.dateCrit.from = d.dateCritLow;
    r.dateCrit.to = d.dateCritHigh;
    r.basis = d.basis;
    // Only the calendar, fiscal and tax years exist.
    r.calendarType = (d.calendarType == 0 || d.calendarType == 1 || d.calendarType == 3) ? d.calendarType : 0;
    CompareCol& c = r.compareCols;
    // Same order as the list in writeSettings, over the same run of bytes; any nonzero byte counts
    // as set.
    bool* cols[] = {&c.excludeCurPeriod, &c.qty,    &c.excludeAmount, &c.prevPeriod, &c.ppPct,   &c.ppDiff,
                    &c.prevYear,         &c.pyPct,  &c.pyDiff,        &c.ytd,        &c.ytdPct,  &c.pctIncome,
                    &c.pctExpense,       &c.pctRow, &c.pctCol,        &c.budget,     &c.budDiff, &c.budPct};
    const uint8_t* cc = &d.ccExcludeCurPeriod;
    for (size_t i = 0; i < std::size(cols); ++i)
        *cols[i] = cc[i] != 0;
    r.filterBarHidden = d.filterBarHidden;
    r.rvHeaderHidden = d.rvHeaderHidden;
    r.isCollapsed = d.isCollapsed;
    r.calcOpenBal = d.calcOpenBal;
    r.withBudgetsOnly = d.withBudgetsOnly;
    return true;
}

// applyRecord sends only four tags here, so the default case is kTagPastDue. In the short forms
// the comma assigns the value after the layout has been read and then yields true, so a record of
// the wrong size changes nothing.
bool readSpecifics(Reader& rd, int16_t tag, std::span<const uint8_t> bytes, int32_t order) {
    ReportSpecifics& s = rd.report->specifics;
    switch (tag) {
    case kTagSortBy: {
        MemRptData20Type40 d;
        return readLayout(d, bytes, order, &MemRptData20Type40_DD) && (s.tx.sortBy = d.sortBy, true);
    }
    case kTagDelay: {
        MemRptData2Type40 d;
        return readLayout(d, bytes, order, &MemRptData2Type40_DD) && (s.cff.delay = d.delay, true);
    }
    case kTagAging: {
        MemRptData3Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData3Type40_DD))
            return false;
        s.aging.intervals = d.intervals;
        s.aging.ageThrough = d.ageThrough;
        return true;
    }
    default: {
        MemRptData4Type40 d;
        return readLayout(d, bytes, order, &MemRptData4Type40_DD) &&
               (s.collect.daysPastDue = d.daysPastDue, true);
    }
    }
}

bool readFormat(Reader& rd, std::span<const uint8_t> bytes, int32_t order) {
    // Checked before a format is made, so a damaged record does not leave a new empty format on
    // the report.
    if (int(bytes.size()) != PrefsRptFormatDiskSize())
        return false;
    if (!rd.report->format)
        rd.report->format = std::make_unique<ReportFormat>();
    PrefsDiskToRptFormat(*rd.report->format, BLOB(bytes.data(), qsizetype(bytes.size()), order), order);
    return true;
}

// Serves both filter records, which share these field names. The view mask is left to the caller
// because the two records read it differently. Ends too late for 16 bits arrive here as null and
// are filled in by readWideDates.
template <class T>
void restoreFilterFields(TCritEditType& f, const T& d) {
    f.amount = d.amount;
    f.dueRange.from = d.dueDateLow;
    f.dueRange.to = d.dueDateHigh;
    f.shipRange.from = d.shipDateLow;
    f.shipRange.to = d.shipDateHigh;
    f.docFrom = getText(d.lowDoc, sizeof d.lowDoc);
    f.docTo = getText(d.highDoc, sizeof d.highDoc);
    f.memo = getText(d.memo, sizeof d.memo);
    f.fob = getText(d.fob, sizeof d.fob);
    f.docNumHasDigits = d.onlyNumericDocs != 0;
    f.dueRange.code = int8_t(d.dueDateMacro);
    f.shipRange.code = int8_t(d.shipDateMacro);
    f.amountRule = d.amtSign;
    f.clearedFilter = d.cleared;
    f.toPrintFilter = d.printed;
    f.paidFilter = d.paidStatus;
    f.agingDays = d.ageInfo;
}

bool readFilters(Reader& rd, int16_t tag, std::span<const uint8_t> bytes, int32_t order) {
    TCritEditType& f = filtersOf(rd.report);
    if (tag == kTagFilters) {
        MemRptData19Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData19Type40_DD))
            return false;
        restoreFilterFields(f, d);
        f.viewMask = int32_t(d.transType);
        return true;
    }
    MemRptData7Type40 d;
    if (!readLayout(d, bytes, order, &MemRptData7Type40_DD))
        return false;
    restoreFilterFields(f, d);
    // The older mask is a signed byte, and widening it keeps its sign: 0xFF becomes -1, which sets
    // all 32 bits, while 0x05 stays 5.
    f.viewMask = int32_t(int8_t(d.transType));
    // Recorded so that the user can be told; BuildReportFromMemorizedBuf shows the warning when
    // its caller passed no info.
    rd.info.olderFilters = true;
    return true;
}

// The target is assigned only after the parse has succeeded, so a damaged criterion leaves the
// report's earlier one in place.
bool readCrit(EdListCritType& into, int16_t listId, std::span<const uint8_t> bytes, int32_t order) {
    if (bytes.size() < size_t(kCritHeader))
        return false;
    std::optional<EdListCritType> crit =
        EdListCritRead(EdListTypeToList(listId), bytes.data(), bytes.size(), order);
    if (!crit)
        return false;
    into = *crit;
    return true;
}

// Holds the one converter for the program and returns it by reference, so the setter at the end
// assigns through the same call that the reader tests. It starts null, which means the number is
// used as stored.
RptPayItemCritConverter& payItemCritConverter() {
    static RptPayItemCritConverter convert = nullptr;
    return convert;
}

bool readCriterion(Reader& rd, int16_t tag, std::span<const uint8_t> bytes, int32_t order) {
    TCritEditType& f = filtersOf(rd.report);
    EdListCritType typeCrit;
    switch (tag) {
    case kTagAccounts:
        return readCrit(f.accntCrit, kAccntsListID, bytes, order);
    case kTagNames:
        return readCrit(f.nameCrit, kNamesListID, bytes, order);
    case kTagClasses:
        return readCrit(f.classCrit, kClassesListID, bytes, order);
    case kTagItems:
        return readCrit(f.itemCrit, kItemsListID, bytes, order);
    case kTagShipVia:
        return readCrit(f.viaCrit, kShipListID, bytes, order);
    case kTagTerms:
        return readCrit(f.termsCrit, kTermsListID, bytes, order);
    case kTagPayMeths:
        return readCrit(f.payMethCrit, kPayMethodsListID, bytes, order);
    // Reads a full criterion for the rep, where kTagRep carries just its number. When a buffer has
    // both, the later one decides the number.
    case kTagReps:
        return readCrit(f.repCrit, kEmployeesListID, bytes, order);
    case kTagSrcAccounts:
        return readCrit(f.srcAccntCrit, kAccntsListID, bytes, order);
    case kTagPayItems:
        if (!readCrit(f.payItemCrit, kPayItemsListID, bytes, order))
            return false;
        // The conversion changes only the criterion's number and runs once it has been read and
        // stored in the filters.
        if (payItemCritConverter())
            f.payItemCrit.crit = payItemCritConverter()(f.payItemCrit.crit);
        return true;
    case kTagCustTypes:
        return readCrit(typeCrit, kCustomerTypesListID, bytes, order) && (f.custType = typeCrit.crit, true);
    case kTagVendTypes:
        return readCrit(typeCrit, kVendorTypesListID, bytes, order) && (f.vendType = typeCrit.crit, true);
    // Only kTagJobTypes reaches the default, as applyRecord sends no other tag that lacks a case
    // here.
    default:
        return readCrit(typeCrit, kJobTypesListID, bytes, order) && (f.jobType = typeCrit.crit, true);
    }
}

bool readTxDict(Reader& rd, std::span<const uint8_t> bytes, int32_t order) {
    if (bytes.size() < size_t(kTxDictHeader))
        return false;
    const int n = load16(bytes.data(), order);
    // The record may be longer than its entries because the writer pads it, so only a shortfall is
    // damage. For three columns at least 22 bytes are needed.
    if (n > 255 || bytes.size() < size_t(kTxDictHeader + kTxDictEntry * n))
        return false;
    ReportDefType& r = *rd.report;
    if (!r.memTxDict)
        r.memTxDict = std::make_unique<MemTxDict>();
    MemTxDict& m = *r.memTxDict;
    m.dictSize = int16_t(load16(bytes.data() + 2, order));
    // An empty dictionary takes its size from the record. One that already has entries keeps its
    // number of columns, and only the entries both sides have are replaced: with 8 entries and 5
    // in the record, the last 3 stay as they were.
    if (m.entries.empty()) {
        m.entries.resize(size_t(n));
        m.totCols = int16_t(n);
    }
    const size_t count = std::min(size_t(n), m.entries.size());
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes.data() + kTxDictHeader + kTxDictEntry * i;
        m.entries[i] = {int16_t(load16(e, order)), int16_t(load16(e + 2, order)), e[4] != 0};
    }
    r.txDictMemorized = true;
    return true;
}

bool readColumnActions(Reader& rd, std::span<const uint8_t> bytes) {
    // Data without an order code is taken as big-endian. The code cannot be confused with a count:
    // a count whose high byte is 'B' (0x42) is at least 16,896, which would need more than 100,000
    // bytes, and a record's size is a 16-bit number.
    int32_t order = kByteOrderBig;
    if (!bytes.empty() && (bytes[0] == 'L' || bytes[0] == 'B')) {
        order = bytes[0] == 'L' ? kByteOrderLittle : kByteOrderBig;
        bytes = bytes.subspan(1);
    }
    if (bytes.size() < 2)
        return false;
    const size_t count = load16(bytes.data(), order);
    // Two actions need 2 + 12 = 14 bytes after the order code. Bytes past the last action are
    // ignored.
    if (bytes.size() < 2 + count * kColumnActionEntry)
        return false;
    // The count stays in the stack as its first word, so two actions give seven words, the form
    // that writeColumnActions stores.
    std::vector<int16_t> stack(1 + count * 3);
    for (size_t i = 0; i < stack.size(); ++i)
        stack[i] = int16_t(load16(bytes.data() + 2 * i, order));
    rd.report->sortStack = std::move(stack);
    return true;
}

bool readListFilters(Reader& rd, std::span<const uint8_t> bytes) {
    // The older 1,920-byte image has no layout we know: treated as damaged.
    if (bytes.size() != size_t(kListFiltersSize) || (bytes[0] != 'L' && bytes[0] != 'B'))
        return false;
    const int32_t order = bytes[0] == 'L' ? kByteOrderLittle : kByteOrderBig;
    // Starts from a fresh set and replaces the report's list filters as a whole once the image has
    // been read.
    ListReportCrits crits = ListReportCritsNew();
    dict(&ListReportCrits_DD)
        .DiskToMem(order, kHostByteOrder, &crits, bytes.data() + 1, int16_t(bytes.size() - 1),
                   int16_t(sizeof(ListReportCrits)), false);
    auto mark = [](auto& range) {
        // The macro is worked out from the dates and not taken from the record: 13 when either end
        // is set, otherwise 0. A range whose only end is a wide date still looks empty here, which
        // is why readWideDates marks the ranges again.
        range.macro = (!range.lowDate.IsZero() || !range.highDate.IsZero()) ? 13 : 0;
    };
    mark(crits.nameStartDate);
    mark(crits.nameProjectedEndDate);
    mark(crits.nameEndDate);
    mark(crits.nameHireDate);
    mark(crits.nameReleaseDate);
    mark(crits.toDoDate);
    mark(crits.mtransDate);
    filtersOf(rd.report).listCrits = crits;
    return true;
}

// A record is applied only when its size is right; otherwise the fields it would set keep their
// values. The default case is kTagBilled, the one remaining tag that applyRecord sends here.
bool readSmallRecord(Reader& rd, int16_t tag, std::span<const uint8_t> bytes, int32_t order) {
    TCritEditType& f = filtersOf(rd.report);
    ReportDefType& r = *rd.report;
    switch (tag) {
    case kTagTransNums: {
        MemRptData21Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData21Type40_DD))
            return false;
        f.transNumFrom = d.lowTransNum;
        f.transNumTo = d.highTransNum;
        return true;
    }
    case kTagRep: {
        MemRptData23Type40 d;
        // Sets only the number and leaves the rest of repCrit alone.
        return readLayout(d, bytes, order, &MemRptData23Type40_DD) && (f.repCrit.crit = d.rep, true);
    }
    case kTagModDates: {
        MemRptData27Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData27Type40_DD))
            return false;
        // The low date comes first, as the range is filled in the order code, kind, from, to.
        f.modRange = {int8_t(d.modDateMacro), int8_t(d.modDateCalendarType), d.modDateLow, d.modDateHigh};
        r.showDeleted = d.showDeleted != 0;
        return true;
    }
    case kTagTransTypeBit: {
        MemRptData29Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData29Type40_DD))
            return false;
        f.viewChoice = d.transTypeBit;
        // Set even when the stored choice is 0, but not for a damaged record, whose choice may
        // still be derived from the view mask.
        rd.sawTransTypeBit = true;
        return true;
    }
    case kTagDetail: {
        MemRptData34Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData34Type40_DD))
            return false;
        f.plainLinesOnly = d.onlyRealTargs != 0;
        r.showDetail = d.showDetail != 0;
        f.noEstimates = d.noEstimate != 0;
        return true;
    }
    case kTagPosting: {
        MemRptData35Type40 d;
        return readLayout(d, bytes, order, &MemRptData35Type40_DD) && (f.postingFilter = d.findPosting, true);
    }
    case kTagInvItems: {
        MemRptData37Type40 d;
        // Only the size is checked; nothing from this record goes into the report.
        return readLayout(d, bytes, order, &MemRptData37Type40_DD);
    }
    case kTagReceived: {
        MemRptData39Type40 d;
        return readLayout(d, bytes, order, &MemRptData39Type40_DD) && (f.receivedFilter = d.received, true);
    }
    case kTagTaxLine: {
        MemRptData40Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData40Type40_DD))
            return false;
        f.category1099 = d.box1099;
        f.taxLine = d.incomeTaxLine;
        return true;
    }
    default: {
        MemRptData41Type40 d;
        if (!readLayout(d, bytes, order, &MemRptData41Type40_DD))
            return false;
        f.billedRange.code = int8_t(d.macroBilledDate);
        f.billedRange.from = d.lowBilledDate;
        f.billedRange.to = d.highBilledDate;
        return true;
    }
    }
}

// Carries the custom field texts as well as the three 1099 switches, so a record of the wrong size
// leaves both unchanged.
bool read1099(Reader& rd, std::span<const uint8_t> bytes, int32_t order) {
    MemRptData36Type40 d;
    if (!readLayout(d, bytes, order, &MemRptData36Type40_DD))
        return false;
    rd.report->only1099Vendors = d.only1099Vendors != 0;
    rd.report->only1099Accounts = d.only1099Accounts != 0;
    rd.report->ignore1099Thresholds = d.ignore1099Thresholds != 0;
    TCritEditType& f = filtersOf(rd.report);
    for (size_t i = 0; i < f.custFields.size(); ++i)
        f.custFields[i] = getText(d.custFieldData + 31 * i, 31);
    return true;
}

// kDamaged lets the walk go on with the next record; kFail ends it and makes the whole read fail.
enum class Applied { kOk, kDamaged, kFail };

Applied applyProcRecord(Reader& rd, std::span<const uint8_t> bytes, int32_t order) {
    ReportDefType* r = rd.report;
    // Without a procedure there is nobody to read the record, and that does not count as damage.
    if (!r->rptProc)
        return Applied::kOk;
    // The procedure is given a vector of its own, since `bytes` is a read-only view of the
    // caller's buffer.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    const int32_t answer = r->rptProc(r, kProcRestore, reinterpret_cast<intptr_t>(&copy), order);
    // The answers mean something else than they do for packing. Here 1 refuses the whole report
    // and 2 reports damage, while in writeProcRecord 1 delivers a record and 2 stops the pack.
    return answer == 1 ? Applied::kFail : answer == 2 ? Applied::kDamaged : Applied::kOk;
}

// The wide dates back into the report; a slot or a date that is not one of ours is damage and changes
// nothing.
bool readWideDates(Reader& rd, std::span<const uint8_t> bytes) {
    // The size must match the count exactly: a count of 2 needs 1 + 5 * 2 = 11 bytes, and any
    // other length is damage before a date is touched.
    if (bytes.empty() || bytes.size() != 1 + 5 * size_t(bytes[0]))
        return false;
    ReportDefType& r = *rd.report;
    TCritEditType& f = filtersOf(rd.report);
    // Indexed by WideSlot, so the order must follow that enum: the ten fixed slots here, then the
    // fourteen ends of the list ranges filled in below.
    DateType* slots[kSlotEnd] = {&r.dateCrit.from,    &r.dateCrit.to,   &f.dueRange.from, &f.dueRange.to,
                                 &f.shipRange.from,   &f.shipRange.to,  &f.modRange.from, &f.modRange.to,
                                 &f.billedRange.from, &f.billedRange.to};
    forEachListRange(f.listCrits, [&](int i, auto& range) {
        slots[kSlotListFirst + 2 * i] = &range.lowDate;
        slots[kSlotListFirst + 2 * i + 1] = &range.highDate;
    });
    bool ok = true;
    for (size_t i = 0; i < bytes[0]; ++i) {
        const uint8_t* e = bytes.data() + 1 + 5 * i;
        DateType date;
        date.Set(uint32_t(e[1]) | uint32_t(e[2]) << 8 | uint32_t(e[3]) << 16 | uint32_t(e[4]) << 24);
        // The slot is checked before it is used as an index. A bad entry is skipped and the others
        // are still applied, so a damaged record can restore part of its dates.
        if (e[0] >= kSlotEnd || !LegalDate(date, false)) {
            ok = false;
            continue;
        }
        *slots[e[0]] = date;
    }
    // A list range with an end is a custom one, as the list filters' reader marks it.
    forEachListRange(f.listCrits, [](int, auto& range) {
        // Needed again after the list filters' reader has run, since a range whose only end was
        // stored as null got the macro 0 there.
        if (!range.lowDate.IsZero() || !range.highDate.IsZero())
            range.macro = 13;
    });
    return ok;
}

// One record by its tag.
Applied applyRecord(Reader& rd, int16_t tag, std::span<const uint8_t> bytes, int32_t order) {
    auto ok = [](bool b) { return b ? Applied::kOk : Applied::kDamaged; };
    TCritEditType& f = filtersOf(rd.report);
    switch (tag) {
    case kTagSettings:
        return ok(readSettings(rd, bytes, order));
    case kTagDelay:
    case kTagAging:
    case kTagPastDue:
    case kTagSortBy:
        return ok(readSpecifics(rd, tag, bytes, order));
    case kTagFormat:
        return ok(readFormat(rd, bytes, order));
    case kTagOldFilters:
    case kTagFilters:
        return ok(readFilters(rd, tag, bytes, order));
    case kTagAccounts:
    case kTagNames:
    case kTagClasses:
    case kTagItems:
    case kTagShipVia:
    case kTagTerms:
    case kTagPayMeths:
    case kTagReps:
    case kTagCustTypes:
    case kTagVendTypes:
    case kTagSrcAccounts:
    case kTagJobTypes:
    case kTagPayItems:
        return ok(readCriterion(rd, tag, bytes, order));
    case kTagTransNums:
    case kTagRep:
    case kTagModDates:
    case kTagTransTypeBit:
    case kTagDetail:
    case kTagPosting:
    case kTagInvItems:
    case kTagReceived:
    case kTagTaxLine:
    case kTagBilled:
        return ok(readSmallRecord(rd, tag, bytes, order));
    case kTag1099:
        return ok(read1099(rd, bytes, order));
    case kTagOldTxDict:
    case kTagTxDict:
        return ok(readTxDict(rd, bytes, order));
    // Unlike the other fixed-size records, this one leaves the damaged mark unset when its size is
    // wrong, and both columns keep their values.
    case kTagHoursRate:
        // A wrong size here is passed over quietly.
        if (MemRptData31Type40 d; readLayout(d, bytes, order, &MemRptData31Type40_DD)) {
            rd.report->compareCols.hours = d.ccHours != 0;
            rd.report->compareCols.rate = d.ccRate != 0;
        }
        return Applied::kOk;
    case kTagProc:
        return applyProcRecord(rd, bytes, order);
    case kTagFilterByte49:
        // The size is tested first, so the byte is read only from a record that has it. The second
        // byte is ignored.
        return bytes.size() == 2 ? (f.reportFlags = bytes[0], Applied::kOk) : Applied::kDamaged;
    case kTagFilterByte73:
        return bytes.size() == 3 ? (f.carriedCode = bytes[0], Applied::kOk) : Applied::kDamaged;
    case kTagColumnActions:
        return ok(readColumnActions(rd, bytes));
    case kTagListFilters:
        return ok(readListFilters(rd, bytes));
    case kTagWideDates:
        return ok(readWideDates(rd, bytes));
    // An unknown tag is not damage, so data with records added later can still be read.
    // kTagOldPayItems and kTagFilterByte54 end here too.
    default:
        return Applied::kOk;
    }
}

// The walk over the records; false when a header reads in neither order or the procedure refused.
bool walkRecords(Reader& rd, std::span<const uint8_t> data) {
    size_t at = 0;
    while (true) {
        // `at` never passes the end of the data, so this difference cannot wrap. Too few bytes for
        // a header means the end record was never reached, and what was applied so far is kept.
        if (data.size() - at < size_t(kRecordHeader)) {
            rd.info.truncated = true;
            return true;
        }
        const uint8_t* h = data.data() + at;
        int32_t order = kByteOrderLittle;
        // The order is found anew for each record, so one buffer may hold records of both orders.
        // Nothing after a header that fits neither can be located, as the size that leads to the
        // next record would be unknown.
        if (load16(h, order) != kTagID) {
            order = kByteOrderBig;
            if (load16(h, order) != kTagID)
                return false;
        }
        const int16_t tag = int16_t(load16(h + 2, order));
        const size_t size = load16(h + 4, order);
        // Compared with the bytes that remain after the header, before the payload is cut out:
        // with 20 bytes left at the header, a size of 14 fits and 15 is cut short.
        if (size > data.size() - at - kRecordHeader) {
            rd.info.truncated = true;
            return true;
        }
        const std::span<const uint8_t> bytes = data.subspan(at + kRecordHeader, size);
        // Anything behind the end record is ignored.
        if (tag == kMemRptTagEnd)
            return true;
        const Applied applied = applyRecord(rd, tag, bytes, order);
        // The records already applied are not undone.
        if (applied == Applied::kFail)
            return false;
        rd.info.damaged |= applied == Applied::kDamaged;
        // Counts the records that were damaged or passed over too, but not the end record.
        ++rd.info.recordsRead;
        // Moves on by the stored size even after damage, so one bad record does not upset those
        // behind it.
        at += kRecordHeader + size;
    }
}

} // namespace

MemRptType::MemRptType(int32_t order) : byteOrder(order) {
    header.data = BLOB(order);
    data.reserve(kMemRptInitialCapacity);
}

// Both limits are tested before anything is appended, so a refusal leaves the buffer as it was. A
// 10-byte payload adds 16 bytes, and its size field says 10. An empty payload is allowed; the end
// record is one.
bool AddRecordToBuf(MemRptType& mem, int16_t tag, std::span<const uint8_t> bytes) {
    if (bytes.size() >= 32768 || tooLarge(mem, bytes.size()))
        return false;
    uint8_t h[kRecordHeader];
    store16(h, kTagID, mem.byteOrder);
    store16(h + 2, uint16_t(tag), mem.byteOrder);
    store16(h + 4, uint16_t(bytes.size()), mem.byteOrder);
    mem.data.insert(mem.data.end(), h, h + kRecordHeader);
    mem.data.insert(mem.data.end(), bytes.begin(), bytes.end());
    return true;
}

// An empty title falls back to the default title, and a report without a format gives an empty
// text. The text goes through an 80-byte field and back, so the caller sees it as the header would
// keep it, cut to 79 bytes at most.
QString RptMemTitle(const ReportDefType* report) {
    QString title;
    if (report && report->format) {
        title = report->format->texts[ReportFormat::kTitleText];
        if (title.isEmpty())
            title = report->format->texts[ReportFormat::kDefaultTitleText];
    }
    char field[80];
    putText(field, sizeof field, title);
    return getText(field, sizeof field);
}

std::unique_ptr<MemRptType> RptMemNew(ReportDefType* report, int32_t byteOrder) {
    if (!report)
        return nullptr;
    // Any order other than big-endian is taken as little-endian.
    auto mem = std::make_unique<MemRptType>(byteOrder == kByteOrderBig ? kByteOrderBig : kByteOrderLittle);
    // The records come first because the header's size is worked out from them. A failed pack is
    // still returned, so the caller must test `complete` before storing it.
    mem->complete = writeRecords(*mem, report);
    MemRptDiskHeaderType& h = mem->header;
    h.version = 1;
    // Counts the header as well as the records. The cast through uint16_t keeps the low 16 bits,
    // so a total of 40,000 would appear as -25,536 in the signed field and as 40,000 when read as
    // unsigned.
    h.size = int16_t(uint16_t(mem->data.size() + kMemRptHeaderSize));
    putText(h.name, sizeof h.name, RptMemTitle(report));
    h.reportDefType = report->reportDefType;
    return mem;
}

// Changes the report in place: fields that no record mentions keep the values they had, and a
// false answer after the first records leaves the report partly changed. An empty buffer counts as
// cut short, not as a failure.
bool BuildReportFromMemorizedBuf(ReportDefType* report, std::span<const uint8_t> data, int32_t,
                                 MemRptReadInfo* info) {
    if (!report)
        return false;
    MemRptReadInfo own;
    Reader rd{report, info ? *info : own};
    if (!walkRecords(rd, data))
        return false;
    TCritEditType& f = filtersOf(report);
    // Without a stored choice the lowest bit set in the mask gives it, counted from 1: a mask of 8
    // gives 4, and a mask of 12 gives 3. An empty mask is left out because it has no such bit.
    if (!rd.sawTransTypeBit && f.viewMask != 0 && f.viewChoice == 0)
        f.viewChoice = int16_t(std::countr_zero(uint32_t(f.viewMask)) + 1);
    // A record past the end counts as damage: the report is made from what was read.
    rd.info.damaged |= rd.info.truncated;
    // The user is warned here only when the caller passed no info; a caller that did gets the
    // flags and has to act on them.
    if (!info) {
        if (own.olderFilters)
            WarnMsg(kMemRptWarnGroup, kMemRptWarnOlderFilters);
        if (own.damaged)
            WarnMsg(kMemRptWarnGroup, kMemRptWarnDamaged);
    }
    return true;
}

// Affects only pay-item criteria read after this call; null turns the conversion off again.
void RptMemSetPayItemCritConverter(RptPayItemCritConverter convert) {
    payItemCritConverter() = convert;
}
