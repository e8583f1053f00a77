// Storing the payroll lines of an interchange file: payroll items (59) and the employees' payroll
// records (60 opens one, 61-63 add its pay items, 64 writes it).

#include "exchange/ImportStorage.h"

#include "core/base/StringExt.h"
#include "exchange/KeywordTables.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/editors/PayItemStateLocal.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/items/W2TrackTypes.h"
#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"

#include <cstring>

namespace exchange {

namespace {

constexpr uint16_t kFieldName = 9;
constexpr uint16_t kFieldAmount = 286;
constexpr uint16_t kFieldLimit = 287;
constexpr uint16_t kFieldLocality = 291;
constexpr uint16_t kFieldPayItem = 334;
constexpr uint16_t kFieldW2Locality = 335;
constexpr uint16_t kFieldSdiLimit = 338;

// An absent field gives 0, which the callers treat as not given.
uint16_t enumOf(const KeywordTables& tables, EnumTable table, const LxfRecord& r, uint16_t field) {
    const LxfField* f = FindField(r, field, kValueText);
    return f ? tables.enumValue(table, f->raw) : 0;
}

// An absent flag reads as false; where absence must differ from a given "no", the caller asks
// FindField first.
bool flagOf(const LxfRecord& r, uint16_t field) {
    return GetNumber(r, field, kValueFlag, 0) != 0;
}

// The special code of field 297: 1-7 as they are, 21-24 the four later codes.
int16_t specialOf(uint16_t value) {
    // The later codes do not follow in order: 22 becomes 10 and 23 becomes 9, so this cannot be a
    // subtraction. Values outside both groups give 0, no special code.
    switch (value) {
    case 21:
        return 8;
    case 22:
        return 10;
    case 23:
        return 9;
    case 24:
        return 11;
    default:
        return value >= 1 && value <= 7 ? int16_t(value) : int16_t(0);
    }
}

// The locality of field 291: the five kinds of older files under today's numbers, else a law by name.
int16_t localityOf(const KeywordTables& tables, const LxfRecord& r) {
    static constexpr int16_t kOldCodes[] = {5, 4, 8, 7, 3, 2, 6}; // for values 2..8
    const LxfField* f = FindField(r, kFieldLocality, kValueText);
    if (!f)
        return 0;
    const uint16_t value = tables.enumValue(EnumTable::IMLO, f->raw);
    // The table starts at value 2: value 2 takes entry 0, which is 5, and value 8 takes entry 6,
    // which is 6. The old code is then translated to today's number.
    if (value >= 2 && value <= 8)
        return GetNewLocalityFromOld(kOldCodes[value - 2]);
    // Any other text is compared with the pick list regardless of case; an empty or unknown name
    // gives 0.
    const QString text = f->text.trimmed();
    for (const auto& [code, name] : BuildLocalityPickList())
        if (!text.isEmpty() && text.compare(name, Qt::CaseInsensitive) == 0)
            return int16_t(code);
    return 0;
}

int16_t w2TrackingNamed(const QString& text) {
    // The text is expected trimmed, as the caller passes it; the first name that matches
    // regardless of case wins, and an empty or unknown one gives 0.
    for (const W2TrackType& t : GetW2TrackTypeListForClient())
        if (!text.isEmpty() && text.compare(t.name, Qt::CaseInsensitive) == 0)
            return t.code;
    return 0;
}

// Field 295: texts separated by "|", each setting the bit of its value; an unknown text sets bit 0.
int16_t taxEffectsOf(const KeywordTables& tables, const LxfRecord& r) {
    const LxfField* f = FindField(r, 295, kValueText);
    if (!f || f->raw.isEmpty())
        return 0;
    int16_t bits = 0;
    for (const QByteArray& text : f->raw.split('|')) {
        const uint16_t value = tables.enumValue(EnumTable::IMTE, text.trimmed());
        // Values 1 and 3 give 2 | 8 = 10; a value above 9 falls on bit 0, and a repeated text
        // changes nothing.
        bits = int16_t(bits | (1 << (value <= 9 ? value : 0)));
    }
    return bits;
}

// Field 301's pay frequency as periods a year.
int16_t payPeriodOf(uint16_t value) {
    switch (value) {
    case 10:
        return 365;
    case 11:
        return 52;
    case 13:
        return 24;
    case 14:
        return 12;
    case 15:
        return 4;
    case 16:
        return 1;
    // An absent field and every value not listed above, 12 among them, count as 26 periods.
    default:
        return 26;
    }
}

// Fields 317 and 326: the filing statuses 17-20 as 0-3.
int16_t filingStatusOf(uint16_t value) {
    // Value 17 gives 0 and 20 gives 3; anything outside the range also gives 0, the same as 17.
    return value >= 17 && value <= 20 ? int16_t(value - 17) : int16_t(0);
}

// Fills a fixed char array of a record. The array is cleared first and at most N - 1 bytes are
// copied, so the text ends in a zero byte and nothing of an older, longer text remains, even if
// the caller's limit exceeds the array.
template <size_t N>
void putText(char (&to)[N], const QString& text, int bytes) {
    const QByteArray utf8 = StringExt::CutUtf8Bytes(text, bytes).toUtf8();
    std::memset(to, 0, N);
    std::memcpy(to, utf8.constData(), std::min<size_t>(size_t(utf8.size()), N - 1));
}

} // namespace

// ---- Payroll items

int16_t ImportStorage::matchPayItem(const PayItemType& item) const {
    // Looks from the surest match to the loosest: items made during this import, then the list by
    // special code and name, then the special code alone, then kind with state or locality. A name
    // "Bonus" with special code 0 has the key "0/bonus"; storePayItem builds the same key, so the
    // two must change together.
    const QString key = QStringLiteral("%1/%2").arg(item.special).arg(item.name.toCaseFolded());
    if (const auto made = madePayItems_.find(key); made != madePayItems_.end())
        return made.value();
    if (PayItemsEdList* list = gpPayItemList())
        for (int16_t p = 1; p <= list->count; ++p) {
            // Positions run from 1 in the main index and are turned into record numbers; a
            // position without a record is skipped.
            const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
            const PayItemType* e = rec > 0 ? list->Entry(rec, connection_) : nullptr;
            if (e && e->special == item.special && EdListNameCompare(item.name, e->name, 0) == 0)
                return rec;
        }
    // A special code settles the search here, so the kind below is not looked at for such an item.
    if (item.special != 0)
        return FindSpecialPayItem(item.special);
    // Tax items are matched without their names: state tax by state, SDI and SUI by state and by
    // who pays, local tax by locality. Other kinds give 0, and the line then makes a new item.
    switch (item.payItemType) {
    case kPayKindStateTax:
        return FindStatePayItem(item.payItemType, item.state, 3);
    case kPayKindSDI:
    case kPayKindSUI:
        return FindStatePayItem(item.payItemType, item.state, item.paidByEmployee ? 2 : 1);
    case kPayKindLocal:
        return FindLocalityPayItem(item.locality);
    default:
        return 0;
    }
}

namespace {

// The values a payroll item line gives, written over the record (the record's own header fields stay).
void readPayItemLine(const KeywordTables& tables, const LxfRecord& r, PayItemType& item) {
    item.name = StringExt::CutUtf8Bytes(GetText(r, kFieldName, 300).trimmed(), 31);
    // A value above the last kind is taken as kPayKindLocal, which keeps the stored kind in range.
    item.payItemType = int16_t(std::min<uint16_t>(enumOf(tables, EnumTable::IMDT, r, 285), kPayKindLocal));
    item.defaultAmount = GetAmount(r, kFieldAmount);
    item.payLimit = GetAmount(r, kFieldLimit);
    item.state = int16_t(enumOf(tables, EnumTable::IMST, r, 290));
    item.locality = localityOf(tables, r);
    item.w2Tracking = w2TrackingNamed(GetText(r, 293, 300).trimmed());
    item.adjustGross = flagOf(r, 294);
    // The tax effects count only for an item that changes gross pay.
    if (item.adjustGross)
        item.taxEffects = taxEffectsOf(tables, r);
    item.basedOnQuantity = flagOf(r, 296);
    item.special = specialOf(enumOf(tables, EnumTable::IMSP, r, 297));
    item.isEmployeeRec = flagOf(r, 298);
    item.isStateRec = flagOf(r, 299);
    item.FUTA_credit = flagOf(r, 336);
    item.limitIsAnnual = flagOf(r, 337);
    // The limits are repeated fields of one number, taken in file order. With them at positions 12
    // and 13, the first search starts at 0 and finds 12, the second starts at 13, and the third
    // finds none; from then on the start lies past the last field, so the remaining limits are set
    // to a default amount.
    size_t from = 0;
    for (BalType& limit : item.sdiLimit) {
        size_t at = 0;
        const LxfField* f = FindField(r, kFieldSdiLimit, kValueMoney, from, &at);
        limit = f ? f->amount : BalType(DollarType());
        from = f ? at + 1 : r.fields.size();
    }
    item.paidByCompany = flagOf(r, 339);
    item.paidByEmployee = flagOf(r, 340);
    item.isLocalTax = flagOf(r, 341);
}

} // namespace

void ImportStorage::storePayItem(const LxfRecord& r, LxfError& e) {
    PayItemType record;
    readPayItemLine(tables_, r, record);
    // Computed while the record holds the line's values alone, because a matched item is later
    // read into the same record.
    const int16_t tracking =
        GetW2Tracking(record.payItemType, record.special, record.w2Tracking, record.adjustGross,
                      record.paidByCompany, record.isLocalTax, localTrackingSeen_);
    // The item refers to its accounts and its agency by record number, so these are found or added
    // before it is written.
    const int16_t expense = findOrAddAccount(GetText(r, 288, 300), 16, e);
    const int16_t liability = findOrAddAccount(GetText(r, 289, 300), 11, e);
    const int16_t agency = findOrAddName(GetText(r, 292, 300), 2, e);

    PayItemsEdList* list = gpPayItemList();
    if (!list) {
        e.raise(2, kSeverityFatal, false);
        return;
    }
    const int16_t matched = matchPayItem(record);
    bool nameFromFile = true;
    if (matched > 0) {
        // The stored item takes the line's values over its own and keeps its name.
        if (!TFPReadPayItem(connection_, matched, record)) {
            e.raise(2, kSeverityFatal, false);
            return;
        }
        // Saved because readPayItemLine writes the line's name over it. A stored item with an
        // empty name takes the one from the file.
        const QString name = record.name;
        readPayItemLine(tables_, r, record);
        if (!name.isEmpty()) {
            record.name = name;
            nameFromFile = false;
        }
    }
    // A cut is counted only when the file's name is the one being stored.
    if (nameFromFile)
        noteCut(GetText(r, kFieldName, 300).trimmed(), record.name, "name");
    // Set after the last readPayItemLine, which leaves the tracking named in the line in this
    // field.
    record.w2Tracking = tracking;
    record.expenseAccount = expense;
    record.liabilityAccount = liability;
    record.taxAuthority = agency;
    if (matched > 0) {
        writeExisting(list, 0, matched, record, e);
        return;
    }
    // A new item without a name is left out without an error.
    if (record.name.isEmpty())
        return;
    // Remembered so that a later line with the same special code and name finds this item and
    // updates it instead of adding another.
    if (const int16_t rec = writeNew(list, 0, record, record.name, e); rec > 0)
        madePayItems_.insert(QStringLiteral("%1/%2").arg(record.special).arg(record.name.toCaseFolded()),
                             rec);
}

// ---- Employee payroll records

void ImportStorage::openEmpPay(const LxfRecord& r, LxfError& e) {
    // Built apart and put into emp_ at the end, where it replaces whatever was open; closeEmpPay
    // has to run first if an earlier record is to be written.
    auto open = std::make_unique<OpenEmpPay>();
    TFPEmpType& p = open->record;
    open->name = EdListCutText(GetText(r, kFieldName, 300).trimmed(), 40);
    p.salary = GetAmount(r, 300);
    p.payPeriod = payPeriodOf(enumOf(tables_, EnumTable::IMSP, r, 301));
    p.clas = findOrAddClass(GetText(r, 302, 300), e);
    p.sickHrsRate = GetQuantity(r, 306);
    p.sickAccrued = GetQuantity(r, 307);
    p.sickLimit = GetQuantity(r, 308);
    p.vacationHrsRate = GetQuantity(r, 310);
    p.vacationAccrued = GetQuantity(r, 311);
    p.vacationLimit = GetQuantity(r, 312);
    p.hireDate = LxfDay(GetDate(r, 313));
    p.releaseDate = LxfDay(GetDate(r, 314));
    p.fedFilingStatus = filingStatusOf(enumOf(tables_, EnumTable::IMSP, r, 317));
    p.fedAllowances = int16_t(GetNumber(r, 318, kValueShort, 0));
    p.fedExtra = GetAmount(r, 319);
    p.stateSWH = int16_t(enumOf(tables_, EnumTable::IMST, r, 320));
    p.stateSUI = int16_t(enumOf(tables_, EnumTable::IMST, r, 321));
    p.stateSDI = int16_t(enumOf(tables_, EnumTable::IMST, r, 322));
    // Names become record numbers here, so the payroll items must exist before this line is read.
    // One that is not found leaves 0, and closeEmpPay then clears the matching state.
    p.payItemSWH = FindPayItemName(GetText(r, 323, 32).trimmed());
    p.payItemSUI = FindPayItemName(GetText(r, 324, 32).trimmed());
    p.payItemSDI = FindPayItemName(GetText(r, 325, 32).trimmed());
    p.stateFilingStatus = filingStatusOf(enumOf(tables_, EnumTable::IMSP, r, 326));
    p.stateAllowances = int16_t(GetNumber(r, 327, kValueShort, 0));
    p.stateExtra = GetAmount(r, 328);
    putText(p.stateMisc, GetText(r, 329, 300), 14);
    uint32_t taxes = 0;
    // Sets or clears a single bit and leaves the others, so the order of the calls below decides
    // which field has the last word.
    const auto setBit = [&taxes](int bit, bool on) {
        taxes = on ? (taxes | (1u << bit)) : (taxes & ~(1u << bit));
    };
    // The accrual periods take bits 8 and 9 first; fields 346 and 347 then decide them.
    for (const auto& [field, bit] : {std::pair{uint16_t(305), 8}, {uint16_t(309), 9}})
        if (const uint16_t v = enumOf(tables_, EnumTable::IMSP, r, field); v == 8 || v == 9)
            setBit(bit, v == 8);
    // Only a flag that is present touches its bit. If field 305 gave value 8, bit 8 is on; field
    // 346 given as "no" turns it off again, while a missing 346 leaves it on. No field here sets
    // bit 5.
    for (const auto& [field, bit] : {std::pair{uint16_t(330), 0},
                                     {uint16_t(331), 1},
                                     {uint16_t(332), 2},
                                     {uint16_t(333), 3},
                                     {uint16_t(343), 4},
                                     {uint16_t(344), 6},
                                     {uint16_t(345), 7},
                                     {uint16_t(346), 8},
                                     {uint16_t(347), 9}})
        if (FindField(r, field, kValueFlag))
            setBit(bit, flagOf(r, field));
    p.taxes = taxes;
    // Looked up but not added yet; an employee the company lacks is made when the record closes.
    open->employee = existing(EdListTypeToList(kNamesListID), 3, open->name);
    emp_ = std::move(open);
}

void ImportStorage::addEmpPayLine(const LxfRecord& r) {
    // A pay item line without an open employee record has nowhere to go and is ignored.
    if (!emp_)
        return;
    const int16_t item = FindPayItemName(GetText(r, kFieldPayItem, 32).trimmed());
    // An unknown pay item is skipped without an error, so item lines must come before the
    // employees that use them.
    if (item <= 0)
        return;
    TFPEmpType& p = emp_->record;
    TFEmpPayItem entry;
    entry.payItem = item;
    entry.amount = GetAmount(r, kFieldAmount);
    entry.limit = GetAmount(r, kFieldLimit);
    // Lines beyond what the record holds are left out.
    switch (r.lineType) {
    case 61:
        // The count is both the limit and the next free place: the tenth entry goes to index 9, an
        // eleventh is dropped.
        if (p.numCustomPayItems < 10)
            p.customPayItems[p.numCustomPayItems++] = entry;
        break;
    case 62:
        if (p.numHourlyPayItems < 8)
            p.hourlyPayItems[p.numHourlyPayItems++] = entry;
        break;
    case 63:
        // Local taxes have no counter: a place whose payItem is 0 is free, and the first free one
        // is filled.
        for (TFEmpPayLocalItem& local : p.localTaxPayItems)
            if (local.payItem == 0) {
                // Copies just the part shared with the other pay items; the locality and its name
                // are filled separately below.
                static_cast<TFEmpPayItem&>(local) = entry;
                local.locality = localityOf(tables_, r);
                putText(local.w2LocName, GetText(r, kFieldW2Locality, 300), 9);
                break;
            }
        break;
    default:
        break;
    }
}

void ImportStorage::closeEmpPay(LxfError& e) {
    if (!emp_)
        return;
    // Taking the record out of emp_ closes it on each path below, so later pay item lines cannot
    // reach it and a second close does nothing.
    std::unique_ptr<OpenEmpPay> open = std::move(emp_);
    int16_t employee = open->employee;
    // Adding waits until now, so an employee is made only if none was found when the record was
    // opened.
    if (employee <= 0)
        employee = findOrAddName(open->name, 3, e);
    // With no employee to attach it to, the payroll record is not written.
    if (employee <= 0)
        return;
    TFPEmpType& p = open->record;
    // A state without its payroll item is no state.
    if (p.payItemSWH == 0)
        p.stateSWH = 0;
    if (p.payItemSUI == 0)
        p.stateSUI = 0;
    if (p.payItemSDI == 0)
        p.stateSDI = 0;
    writeEmpPayroll(employee, p, e);
}

void ImportStorage::writeEmpPayroll(int16_t employee, const TFPEmpType& payroll, LxfError& e) {
    store::TFCoreDataAccess* access = EdListStoreAccess(connection_);
    connection_->beginTransaction();
    // Without access nothing is written, yet the transaction begun above still has to be ended,
    // with false.
    const bool written = access && TFPWriteEmpData(*access, &payroll, employee);
    // endTransaction stands first in the condition so that it runs after a failed write too; with
    // the operands swapped, a failed write would skip it and leave the transaction open.
    if (!connection_->endTransaction(written) || !written)
        e.raise(3, kSeverityFatal, false);
}

} // namespace exchange
