/*
 * Keeps year-to-date totals of payroll items, one list per employee and year, stored as a binary
 * block under the employee number and a record id. The id comes from the year slots in the
 * preferences, so a date leads to a slot, the slot to a block and the block to a decoded list. The
 * entry routines change that list in memory, and their callers must store it with
 * WritePayItemYTDList. An entry with item 0 is free, a convention that searching, growing and
 * deleting share. Further routines check the totals against posted lines, purge old years and test
 * the W-2 marks.
 */
#include "payroll/items/PayItemYTD.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/W2AdjustRecords.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/FetchedRow.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QtEndian>

#include <map>
#include <set>

namespace {

// The header holds the count at byte 0, the record id at 2, the employee at 4 and the 32-bit marks
// at 6. The encoder leaves bytes 10 to 15 zero.
constexpr qsizetype kHeaderBytes = 16;
// An entry holds the item at byte 0, the amount at 2, the wage base at 8 and a spare word at 14;
// each balance takes six bytes. The second entry of a block therefore starts at 16 + 16 = 32.
constexpr qsizetype kEntryBytes = 16;
constexpr int32_t kWarnNoLiabilityAccount = 13;
constexpr int16_t kEmployeesView = 3;

// Reads at fixed offsets in the byte order given. It does not check bounds, so the caller must
// have sized the block first, and it keeps a reference, so the bytes must outlive it.
class Reader {
public:
    Reader(const QByteArray& bytes, bool little) : bytes_(bytes), little_(little) {}
    uint16_t u16(qsizetype at) const {
        const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + at);
        return little_ ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    uint32_t u32(qsizetype at) const {
        const auto* p = reinterpret_cast<const uchar*>(bytes_.constData() + at);
        return little_ ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }
    // An amount: its 16-bit flags, then its 32-bit magnitude.
    BalType bal(qsizetype at) const {
        BalType b;
        b.SetRaw(u16(at), u32(at + 2));
        return b;
    }

private:
    const QByteArray& bytes_;
    bool little_;
};

} // namespace

// Gives no list if the block is shorter than its header. A block cut off further on still yields
// the entries that are complete.
std::optional<PayItemYTDList> DecodePayItemYTDBlock(const QByteArray& bytes, int32_t byteOrder) {
    if (bytes.size() < kHeaderBytes)
        return std::nullopt;
    const Reader r(bytes, byteOrder == kByteOrderLittle);
    PayItemYTDList list;
    // The stored count is limited to what the bytes can hold. A block of 60 bytes has room for (60
    // - 16) / 16 = 2 entries, so a count of 4 is read as 2.
    const qsizetype room = (bytes.size() - kHeaderBytes) / kEntryBytes;
    // The high byte of the count word is masked off: 0x0105 is read as 5 entries.
    list.header.numElements = uint16_t(std::min<qsizetype>(r.u16(0) & 0xFF, room));
    list.header.recId = int16_t(r.u16(2));
    list.header.empRec = int16_t(r.u16(4));
    list.header.bits = r.u32(6);
    list.items.reserve(list.header.numElements);
    for (qsizetype k = 0; k < list.header.numElements; ++k) {
        const qsizetype at = kHeaderBytes + k * kEntryBytes;
        PayItemYTD e;
        e.payItem = int16_t(r.u16(at));
        e.amount = r.bal(at + 2);
        e.wageBase = r.bal(at + 8);
        e.unused = int16_t(r.u16(at + 14));
        list.items.push_back(e);
    }
    return list;
}

// Looks the year up without claiming a slot. The result is 0 for a zero date, missing preferences
// or a year that has no slot, and the readers take 0 as no list.
int16_t YTDRecordId(DateType date) {
    const Prefs* prefs = PrefGetPref();
    if (!prefs || date.IsZero())
        return 0;
    for (const ExtraDataRef& slot : prefs->YTDRefs())
        if (slot.year != 0 && slot.year == int16_t(date.GetYear()))
            return slot.recNum;
    return 0;
}

// A missing record and a failed fetch both come back as no list; the failure is told apart only in
// the debug log.
std::optional<PayItemYTDList> ReadPayItemYTDList(store::TFCoreDataAccess& connection, int16_t recId,
                                                 int16_t employee) {
    store::Context* context = connection.managedObjectContext();
    if (!context || recId == 0 || employee <= 0)
        return std::nullopt;
    store::FetchRequest request(cPayItemYTDBLOBsTableID,
                                store::Predicate::format(QStringLiteral("recNum == %d && recID == %d"),
                                                         {qint64(employee), qint64(recId)}));
    request.limit = 1;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    if (error.isSet()) {
        DebugPrint(
            QStringLiteral("%1:%2: %3").arg(QLatin1String(__FILE__)).arg(__LINE__).arg(error.description()));
        return std::nullopt;
    }
    if (found.empty() || !found.front())
        return std::nullopt;
    PayItemYTDBLOB blob(kByteOrderLittle);
    Entity2Object(*found.front(), blob);
    // Blocks are decoded in the byte order the blob reports, although the writer here stores
    // little-endian.
    return DecodePayItemYTDBlock(blob.blobData.data(), blob.blobData.byteOrder());
}

std::optional<PayItemYTDList> GetYTDList(store::TFCoreDataAccess& connection, int16_t employee,
                                         DateType date) {
    const int16_t recId = YTDRecordId(date);
    return recId == 0 ? std::nullopt : ReadPayItemYTDList(connection, recId, employee);
}

// ---- Year slots, the stored block and the writers ----

namespace {

// Writes in place without growing the array, so the caller must have sized the block beforehand.
void put16(QByteArray& b, qsizetype at, uint16_t v) {
    qToLittleEndian<quint16>(v, reinterpret_cast<uchar*>(b.data() + at));
}

void put32(QByteArray& b, qsizetype at, uint32_t v) {
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar*>(b.data() + at));
}

// The mirror of Reader::bal: flags first, then the magnitude two bytes on. The two must change
// together, or stored amounts would be read back wrong.
void putBal(QByteArray& b, qsizetype at, const BalType& v) {
    put16(b, at, v.FlagWord());
    put32(b, at + 2, v.Magnitude());
}

BalType zeroDollars() {
    return BalCreate(kBalPositive, 0, 0);
}

// The entry of the item, or of a free entry for item 0.
PayItemYTD* entryOf(PayItemYTDList& list, int16_t item) {
    // The first match wins, so callers with a real item must rule out 0 themselves; otherwise a
    // free entry would pass for the item's own.
    for (PayItemYTD& e : list.items) {
        if (e.payItem == item) {
            return &e;
        }
    }
    return nullptr;
}

// A free entry, growing the list by two when there is none.
PayItemYTD& freeEntry(PayItemYTDList& list) {
    // The entry stays free until the caller sets its item. Growing may move the whole vector, so
    // pointers and references to entries taken earlier must not be used after this call. A full
    // list of 4 grows to 6 and the entry at index 4 is returned.
    if (PayItemYTD* e = entryOf(list, 0)) {
        return *e;
    }
    const size_t first = list.items.size();
    list.items.resize(first + 2, PayItemYTD{0, zeroDollars(), zeroDollars(), 0});
    list.header.numElements = uint16_t(list.items.size());
    return list.items[first];
}

void logStoreError(const store::Error& e, int line) {
    if (e.isSet()) {
        DebugPrint(QStringLiteral("%1:%2: %3").arg(QLatin1String(__FILE__)).arg(line).arg(e.description()));
    }
}

} // namespace

// Finds the record id of the date's year and, with create, claims a free slot for a year that has
// none. It returns 0 if there is no slot and none may be or can be claimed.
int16_t YTDRecordId(DateType date, bool create) {
    Prefs* prefs = PrefGetPref();
    if (!prefs || date.IsZero()) {
        return 0;
    }
    const auto year = int16_t(date.GetYear());
    ExtraDataRef* free = nullptr;
    for (int k = 0; k < kYTDYearSlots; ++k) {
        ExtraDataRef& slot = prefs->YTDRefs()[size_t(k)];
        if (slot.year != 0 && slot.year == year) {
            return slot.recNum;
        }
        // The first free slot is only remembered, because the year may still turn up in a later
        // slot. Claiming it at once could give one year two slots.
        if (slot.year == 0 && !free) {
            free = &slot;
        }
    }
    if (!create || !free) {
        return 0;
    }
    free->recNum = GetNewRecordID();
    free->year = year;
    // The new slot is stored straight away, since its record id is the key under which the year's
    // lists are written and later found.
    PrefsWriteAll(0);
    return free->recNum;
}

// The count comes from the entries themselves, not from header.numElements, so a header that lags
// behind the vector does no harm. Entries after the 255th are left out.
QByteArray EncodePayItemYTDBlock(const PayItemYTDList& list) {
    // Only the low byte of the count is read back: a list holds at most 255 entries.
    const qsizetype n = std::min<qsizetype>(qsizetype(list.items.size()), 255);
    QByteArray b(kHeaderBytes + n * kEntryBytes, '\0');
    put16(b, 0, uint16_t(n));
    put16(b, 2, uint16_t(list.header.recId));
    put16(b, 4, uint16_t(list.header.empRec));
    put32(b, 6, list.header.bits);
    for (qsizetype k = 0; k < n; ++k) {
        const PayItemYTD& e = list.items[size_t(k)];
        const qsizetype at = kHeaderBytes + k * kEntryBytes;
        put16(b, at, uint16_t(e.payItem));
        putBal(b, at + 2, e.amount);
        putBal(b, at + 8, e.wageBase);
        put16(b, at + 14, uint16_t(e.unused));
    }
    return b;
}

// Builds a list of free entries in memory and stores nothing. A negative count gives an empty
// list, which freeEntry can still grow.
PayItemYTDList AllocatePayItemYTDList(int16_t recId, int16_t empRec, int count) {
    PayItemYTDList list;
    list.header.recId = recId;
    list.header.empRec = empRec;
    list.items.assign(size_t(std::max(count, 0)), PayItemYTD{0, zeroDollars(), zeroDollars(), 0});
    list.header.numElements = uint16_t(list.items.size());
    return list;
}

// With create, a missing list is replaced by a new one that exists in memory until the caller
// writes it. The year slot, in contrast, may already have been claimed and stored by then.
std::optional<PayItemYTDList> GetYTDList(store::TFCoreDataAccess& connection, int16_t employee, DateType date,
                                         bool create) {
    const int16_t recId = YTDRecordId(date, create);
    if (recId == 0) {
        return std::nullopt;
    }
    auto list = ReadPayItemYTDList(connection, recId, employee);
    if (!list && create) {
        list = AllocatePayItemYTDList(recId, employee, kNewYTDListEntries);
    }
    return list;
}

// The header supplies both halves of the key, so empRec and recId must be set before the call.
// Success means that DBWriteRecord returned exactly 1.
bool WritePayItemYTDList(store::TFCoreDataAccess& connection, const PayItemYTDList& list) {
    PayItemYTDBLOB blob(kByteOrderLittle);
    blob.recNum = list.header.empRec;
    blob.recID = list.header.recId;
    const QByteArray bytes = EncodePayItemYTDBlock(list);
    // The byte order given here has to match what put16 and put32 produce, because the reader goes
    // by it.
    blob.blobData = BLOB::blobWithBytes(bytes.constData(), bytes.size(), kByteOrderLittle);
    return DBWriteRecord(connection, cPayItemYTDBLOBsTableID, blob,
                         store::Predicate::format(QStringLiteral("recNum == %d && recID == %d"),
                                                  {qint64(list.header.empRec), qint64(list.header.recId)})) ==
           1;
}

// The result says that the store reported no error, not that a list existed.
bool DeletePayItemYTDList(store::TFCoreDataAccess& connection, int16_t recId, int16_t employee) {
    const store::Error e =
        DBDeleteRecords(connection, cPayItemYTDBLOBsTableID,
                        store::Predicate::format(QStringLiteral("recNum == %d && recID == %d"),
                                                 {qint64(employee), qint64(recId)}));
    logStoreError(e, __LINE__);
    return !e.isSet();
}

// ---- The entries ----

void IncreasePayItemYTD(PayItemYTDList& list, int16_t item, BalType amount, BalType wageBase) {
    if (PayItemYTD* e = entryOf(list, item); e && item != 0) {
        e->amount = BalAdd(e->amount, amount);
        e->wageBase = BalAdd(e->wageBase, wageBase);
        return;
    }
    // Figures in a free entry are overwritten rather than added to, so what it held before does
    // not leak into the new item.
    PayItemYTD& e = freeEntry(list);
    e.payItem = item;
    e.amount = amount;
    e.wageBase = wageBase;
}

// An item without an entry is left out silently; no negative entry is made for it. An entry that
// comes down to zero keeps its place in the list.
void DecreasePayItemYTD(PayItemYTDList& list, int16_t item, BalType amount, BalType wageBase) {
    if (PayItemYTD* e = entryOf(list, item); e && item != 0) {
        e->amount = BalSubtract(e->amount, amount);
        e->wageBase = BalSubtract(e->wageBase, wageBase);
    }
}

// Clears the item's entry and, if into is given, adds its figures to that item. The result tells
// whether figures were moved: with into 0 the entry is cleared and the result is still false.
bool DeletePayItemYTD(PayItemYTDList& list, int16_t item, int16_t into) {
    PayItemYTD* e = item != 0 ? entryOf(list, item) : nullptr;
    if (!e) {
        return false;
    }
    // The figures are copied before the entry is cleared, as the clearing wipes them. If item 7
    // holds 100 and item 9 holds 50, moving 7 into 9 leaves 9 at 150 and the entry of 7 free.
    const PayItemYTD moved = *e;
    *e = PayItemYTD{0, zeroDollars(), zeroDollars(), 0};
    if (into == 0) {
        return false;
    }
    // The freed entry takes into when into had none.
    IncreasePayItemYTD(list, into, moved.amount, moved.wageBase);
    return true;
}

// ---- Paychecks, comparing and purging ----

void WarnNoYTDYearSlot() {
    WarnMsg(QStringLiteral("The company keeps year-to-date payroll figures for ten years, and all ten "
                           "are taken. Condense the company file to free one."));
}

// Reads the employee's list for the date's year, adds or takes away one line's amount and wage
// base, and writes the list back. Each call stores the whole list once.
bool TFPAdjustPayItemYTD(store::TFCoreDataAccess& connection, int16_t employee, const Target& line,
                         DateType date, bool add) {
    // A year without a slot holds no figures to take away.
    if (!add && YTDRecordId(date) == 0) {
        return true;
    }
    // Creation is asked for, so a missing list is no obstacle; no list here means that no year
    // slot could be obtained.
    auto list = GetYTDList(connection, employee, date, true);
    if (!list) {
        WarnNoYTDYearSlot();
        return false;
    }
    // The W-2 marks describe figures that are about to change, so they are cleared and the year no
    // longer counts as processed.
    list->header.bits &= ~kYTDW2Marks;
    if (add) {
        IncreasePayItemYTD(*list, line.payItem, line.amount, line.wageBase);
    } else {
        DecreasePayItemYTD(*list, line.payItem, line.amount, line.wageBase);
    }
    if (!WritePayItemYTDList(connection, *list)) {
        DebugPrint(QStringLiteral("%1:%2: the year-to-date list of employee %3 was not stored")
                       .arg(QLatin1String(__FILE__))
                       .arg(__LINE__)
                       .arg(employee));
        return false;
    }
    return true;
}

// Checks the given amounts against the stored list: 0 means that they agree or were mended and
// stored, -1 that they differ or that the list could not be had or written. Items in the list that
// the array does not name are not looked at.
int TFPCompareYTDEmpBal(store::TFCoreDataAccess& connection, DateType date, const PayYTD* entries,
                        int16_t employee, int count, bool fix) {
    auto list = GetYTDList(connection, employee, date, true);
    if (!list) {
        return -1;
    }
    bool mended = false;
    // The array ends at count or earlier, at an entry whose item is 0xFFFF.
    for (int k = 0; k < count && entries[k].payItem != 0xFFFF; ++k) {
        const auto item = int16_t(entries[k].payItem);
        // An item without an entry counts as a difference even if its expected amount is zero.
        // Wage bases are not compared, and mending an existing entry leaves its wage base as it
        // was.
        PayItemYTD* e = item != 0 ? entryOf(*list, item) : nullptr;
        if (e && BalCompare(e->amount, entries[k].amount) == 0) {
            continue;
        }
        if (!fix) {
            return -1;
        }
        if (e) {
            e->amount = entries[k].amount;
        } else {
            PayItemYTD& f = freeEntry(*list);
            f.payItem = item;
            f.amount = entries[k].amount;
        }
        mended = true;
    }
    if (mended && !WritePayItemYTDList(connection, *list)) {
        return -1;
    }
    return 0;
}

int TFPPurgeOldYTD(store::TFCoreDataAccess& connection, DateType date) {
    Prefs* prefs = PrefGetPref();
    EdListType* names = gpNameList();
    if (!prefs || !names || date.IsZero()) {
        return 1;
    }
    // The date's own year is purged only if the date is its last day. For 31 December of year Y
    // the limit is Y; for 30 December it is Y - 1.
    const bool yearEnd = date.GetMonth() == 12 && date.GetDay() == 31;
    const int purgeYear = date.GetYear() - (yearEnd ? 0 : 1);
    const auto purged = [](int16_t year, int upTo) { return year != 0 && year <= upTo; };
    for (int32_t r = 1; r <= names->HighestUsedRecNum(); ++r) {
        const auto* name = dynamic_cast<const Name*>(names->GetElement(int16_t(r)));
        if (!name || name->deleted || name->type != kNameEmployee) {
            continue;
        }
        for (int k = 0; k < kYTDYearSlots; ++k) {
            const ExtraDataRef& slot = prefs->YTDRefs()[size_t(k)];
            if (purged(slot.year, purgeYear)) {
                DeletePayItemYTDList(connection, slot.recNum, int16_t(r));
            }
            const ExtraDataRef& w2 = prefs->W2Refs()[size_t(k)];
            // W-2 slots count years 1900 higher than the year-to-date slots, so a limit of 119
            // there is 2019 here.
            if (purged(w2.year, purgeYear + 1900)) {
                DeleteW2Adjust(connection, w2.recNum, int16_t(r));
            }
        }
    }
    // The slots are emptied only after the employee loop, because their record ids are needed to
    // delete each employee's lists. Emptied slots can then be claimed for new years.
    for (int k = 0; k < kYTDYearSlots; ++k) {
        if (purged(prefs->YTDRefs()[size_t(k)].year, purgeYear)) {
            prefs->YTDRefs()[size_t(k)] = {};
        }
        if (purged(prefs->W2Refs()[size_t(k)].year, purgeYear + 1900)) {
            prefs->W2Refs()[size_t(k)] = {};
        }
    }
    return 1;
}

// The warning does not stop anything: the caller still gets 0 and has to deal with the missing
// account.
int16_t TFPCheckLiabilityAccnt(int16_t item) {
    const int16_t account = CPayItem(item).GetLiabilityAccnt();
    if (account == 0) {
        WarnMsg(kPayrollWarnings, kWarnNoLiabilityAccount);
    }
    return account;
}

// ---- Paychecks of a year and the W-2 marks ----

namespace {

// Whether a stored line's memo carries the mark voiding puts in front of it (compared without its last
// character, as voiding's other readers do).
bool voidMemo(const QString& memo) {
    // A marker of five characters is compared by its first four; a marker of one character is kept
    // whole. An empty marker must not count, since each memo starts with an empty string.
    QString prefix = VoidMemoMarker();
    if (prefix.size() > 1) {
        prefix.chop(1);
    }
    return !prefix.isEmpty() && memo.startsWith(prefix);
}

// A voided paycheck carries the mark on its source line: any line of the header will do.
bool transactionIsVoid(store::Context& context, const store::ObjectPtr& line) {
    // A line without a header has no transaction to look through, so it counts as not void.
    const store::ObjectPtr master = line->toOne(u"masterMO");
    if (!master) {
        return false;
    }
    store::Error error;
    const auto lines =
        context.fetch(store::FetchRequest(QStringLiteral("targs"),
                                          store::Predicate::format(QStringLiteral("masterMO.recNum == %d"),
                                                                   {master->value(u"recNum").toLongLong()})),
                      &error);
    logStoreError(error, __LINE__);
    return std::any_of(lines.begin(), lines.end(),
                       [](const store::ObjectPtr& l) { return l && voidMemo(l->value(u"memo").toString()); });
}

} // namespace

// A paycheck's item lines name the employee as the source line's name (their sibling name).
bool TFPHasPayChecksThisYear(store::TFCoreDataAccess& connection, int16_t employee, DateType date,
                             bool* readFailed) {
    store::Context* context = connection.managedObjectContext();
    // On this early return readFailed is left as it was, so the caller should set it to false
    // beforehand.
    if (!context || employee <= 0 || date.IsZero()) {
        return false;
    }
    const int year = date.GetYear();
    store::Error error;
    const auto lines = context->fetch(
        store::FetchRequest(
            QStringLiteral("targs"),
            store::Predicate::format(
                QStringLiteral("(nameMO.recNum == %d || siblingNameMO.recNum == %d) && payItem > 0 && "
                               "date >= %@ && date <= %@"),
                {qint64(employee), qint64(employee), DateToStore(DateType(1, 1, year)),
                 DateToStore(DateType(31, 12, year))})),
        &error);
    logStoreError(error, __LINE__);
    if (readFailed) {
        *readFailed = error.isSet();
    }
    // Each line tested costs a further fetch of its whole transaction; the search stops at the
    // first one that is not void.
    return std::any_of(lines.begin(), lines.end(), [&](const store::ObjectPtr& line) {
        return line && !transactionIsVoid(*context, line);
    });
}

// Answers for all names at once what TFPHasPayChecksThisYear answers for one employee. It takes a
// single query over the year and matches void marks by transaction, instead of fetching each
// transaction again.
std::set<int16_t> TFPEmployeesPaidThisYear(store::TFCoreDataAccess& connection, DateType date) {
    store::Context* context = connection.managedObjectContext();
    if (!context || date.IsZero())
        return {};
    const int year = date.GetYear();
    store::FetchRequest request(
        QStringLiteral("targs"),
        store::Predicate::format(
            QStringLiteral("(payItem > 0 || hasPayItem != NO) && date >= %@ && date <= %@"),
            {DateToStore(DateType(1, 1, year)), DateToStore(DateType(31, 12, year))}));
    // The order matters: the row reader below addresses these columns by position, 0 for the
    // header's number up to 4 for the memo.
    request.propertiesToFetch = {QStringLiteral("masterMO.recNum"), QStringLiteral("payItem"),
                                 QStringLiteral("nameMO.recNum"), QStringLiteral("siblingNameMO.recNum"),
                                 QStringLiteral("memo")};
    std::set<int32_t> voided;
    std::vector<std::tuple<int32_t, int16_t, int16_t>> paid;
    store::Error error;
    store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            const auto master = int32_t(row.integer(0));
            if (!row.isNull(4) && voidMemo(row.text(4)))
                voided.insert(master);
            if (row.integer(1) > 0)
                paid.emplace_back(master, int16_t(row.integer(2)), int16_t(row.integer(3)));
        },
        &error);
    logStoreError(error, __LINE__);
    std::set<int16_t> employees;
    // Void marks are applied only after all rows are read, because a transaction's marked line may
    // come after its item lines.
    for (const auto& [master, name, sibling] : paid) {
        if (voided.count(master))
            continue;
        for (int16_t e : {name, sibling})
            if (e > 0)
                employees.insert(e);
    }
    return employees;
}

// Decodes the full list to get at its header. A null header pointer turns the call into a test of
// whether the list exists.
bool ReadPayItemYTDHeader(store::TFCoreDataAccess& connection, int16_t recId, int16_t employee,
                          PayItemYTDHdr* header) {
    const auto list = ReadPayItemYTDList(connection, recId, employee);
    if (list && header) {
        *header = list->header;
    }
    return list.has_value();
}

// True unless some employee has unvoided paychecks in a year up to the date's without the
// processed mark. With no preferences, no name list or a zero date there is nothing to test, and
// the result is true.
bool ProcessedAllW2s(store::TFCoreDataAccess& connection, DateType date) {
    const Prefs* prefs = PrefGetPref();
    EdListType* names = gpNameList();
    if (!prefs || !names || date.IsZero()) {
        return true;
    }
    for (int32_t r = 1; r <= names->HighestUsedRecNum(); ++r) {
        const auto employee = int16_t(r);
        const EdListItemHdrType* entry = names->GetElement(employee);
        if (!entry || !EdListItemInView(names, kEmployeesView, employee, entry->GetDelCount())) {
            continue;
        }
        for (int k = 0; k < kYTDYearSlots; ++k) {
            const ExtraDataRef& slot = prefs->YTDRefs()[size_t(k)];
            // The arguments are day, month, year; any day of the slot's year would do, as the
            // callee looks only at the year.
            if (slot.year == 0 || slot.year > date.GetYear() ||
                !TFPHasPayChecksThisYear(connection, employee, DateType(1, 6, slot.year))) {
                continue;
            }
            PayItemYTDHdr header;
            // Paychecks without a stored list count as not processed, just like a list without the
            // mark.
            if (!ReadPayItemYTDHeader(connection, slot.recNum, employee, &header) ||
                (header.bits & kYTDW2Processed) == 0) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// Both sums start at an explicit zero, so an item met for the first time can be added to at once.
// EmployeeSums nests them by employee, then by item.
struct ItemSums {
    BalType amount = BalCreate(kBalPositive, 0, 0);
    BalType wageBase = BalCreate(kBalPositive, 0, 0);
};
using EmployeeSums = std::map<int16_t, std::map<int16_t, ItemSums>>;

// The lines the ripple keeps in the year-to-date lists: a paycheck's or adjustment's item lines of an
// employee, without the company halves that only move a liability.
bool sumYearLines(store::Context& context, int year, EmployeeSums& sums) {
    // Adds up the year's lines by employee and item. False means that the query failed and the
    // sums must not be used, since empty sums would look like an employee without pay.
    store::Error error;
    const auto lines = context.fetch(
        store::FetchRequest(QStringLiteral("targs"),
                            store::Predicate::format(
                                QStringLiteral("(view == 20 || view == 22) && isSource == NO && "
                                               "minorPayItem == NO && payItem > 0 && "
                                               "date >= %@ && date <= %@"),
                                {DateToStore(DateType(1, 1, year)), DateToStore(DateType(31, 12, year))})),
        &error);
    if (error.isSet()) {
        logStoreError(error, __LINE__);
        return false;
    }
    EdListType* names = gpNameList();
    for (const store::ObjectPtr& object : lines) {
        Target line;
        Target_Entity2Object(*object, line);
        const auto* name = names ? dynamic_cast<const Name*>(names->PeekElement(line.siblingName)) : nullptr;
        if (line.siblingName <= 0 || !name || name->type != 2) {
            continue;
        }
        ItemSums& s = sums[line.siblingName][line.payItem];
        s.amount = BalAdd(s.amount, line.amount);
        s.wageBase = BalAdd(s.wageBase, line.wageBase);
    }
    return true;
}

// The employees that have a stored list of the record id.
std::set<int16_t> employeesWithLists(store::Context& context, int16_t recId) {
    store::Error error;
    const auto lists = context.fetch(
        store::FetchRequest(QStringLiteral("payItemYTDBLOBs"),
                            store::Predicate::format(QStringLiteral("recID == %d"), {qint64(recId)})),
        &error);
    logStoreError(error, __LINE__);
    std::set<int16_t> employees;
    for (const store::ObjectPtr& l : lists) {
        employees.insert(int16_t(l->value(u"recNum").toInt()));
    }
    return employees;
}

// Compares one employee's list with the sums of the lines; with fix the list takes the sums. True when
// they differed.
bool compareEmployeeYear(store::TFCoreDataAccess& connection, int16_t recId, int16_t employee,
                         const std::map<int16_t, ItemSums>& sums, bool fix, bool* writeFailed) {
    std::optional<PayItemYTDList> list = ReadPayItemYTDList(connection, recId, employee);
    if (!list) {
        list = AllocatePayItemYTDList(recId, employee, kNewYTDListEntries);
    }
    bool differs = false;
    // The item numbers are collected before any entry is touched, because freeEntry may grow
    // list->items while the loop below runs. Items from both sides are needed: one may be missing
    // from the list, another from the lines.
    std::set<int16_t> items;
    for (const PayItemYTD& e : list->items) {
        if (e.payItem != 0) {
            items.insert(int16_t(e.payItem));
        }
    }
    for (const auto& [item, s] : sums) {
        items.insert(item);
    }
    const ItemSums none;
    for (int16_t item : items) {
        const auto it = sums.find(item);
        // An item in the list that has no lines is expected to be zero. If the list holds 200 and
        // the lines give 150, the fix sets 150; with no lines it sets 0.
        const ItemSums& want = it != sums.end() ? it->second : none;
        PayItemYTD* e = entryOf(*list, item);
        // A missing entry is taken as zero here, so it differs only if the lines give another
        // amount. The wage base alone does not count as a difference, but it is replaced along
        // with a wrong amount.
        const BalType have = e ? e->amount : none.amount;
        if (BalCompare(have, want.amount) == 0) {
            continue;
        }
        differs = true;
        if (!fix) {
            return true;
        }
        PayItemYTD& slot = e ? *e : freeEntry(*list);
        slot.payItem = item;
        slot.amount = want.amount;
        slot.wageBase = want.wageBase;
    }
    // The list is written once, after all its items are mended; a failure is passed on through
    // writeFailed and the comparison goes on.
    if (differs && fix && !WritePayItemYTDList(connection, *list)) {
        *writeFailed = true;
    }
    return differs;
}

} // namespace

// Runs through the year slots and compares each employee's stored list with the posted lines. With
// fix, true can mean that differences were found and mended, so it does not by itself signal a
// failure.
bool TFPCompareAllYTDEmpBal(store::TFCoreDataAccess& connection, bool fix) {
    const Prefs* prefs = PrefGetPref();
    store::Context* context = connection.managedObjectContext();
    if (!prefs || !context) {
        return false;
    }
    bool differs = false;
    bool writeFailed = false;
    for (const ExtraDataRef& slot : prefs->YTDRefs()) {
        if (slot.year == 0) {
            continue;
        }
        EmployeeSums sums;
        // Lines that cannot be read are reported as a difference, and the run ends before any list
        // of that year is mended against incomplete sums.
        if (!sumYearLines(*context, slot.year, sums)) {
            return true;
        }
        // Employees with a stored list but no lines are included, since their figures should then
        // be zero; those with lines but no list are added next.
        std::set<int16_t> employees = employeesWithLists(*context, slot.recNum);
        for (const auto& [employee, items] : sums) {
            employees.insert(employee);
        }
        for (int16_t employee : employees) {
            const auto it = sums.find(employee);
            const std::map<int16_t, ItemSums> empty;
            if (compareEmployeeYear(connection, slot.recNum, employee, it != sums.end() ? it->second : empty,
                                    fix, &writeFailed)) {
                differs = true;
                if (!fix) {
                    return true;
                }
            }
        }
    }
    return differs || writeFailed;
}
