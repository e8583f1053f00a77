/*
 * Turns the preference object into the byte records of the company file and back, with a default,
 * a reader and a writer for each of records 3, 4, 7 and 9, and wraps these as entries for the
 * group registry. Tables of bit fields drive the flag words; other fields are copied into a record
 * structure that PrefRecordToBLOB and PrefRecordFromBLOB translate to and from bytes. Dates too
 * late for the record and the last backup file are worked into the finished bytes, outside that
 * translation. The default procedures of records 4 and 9 use the live object, which must exist by
 * then.
 */
#include "prefs/PrefRecords.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "dict/PrefRecords.h"
#include "dict/gen/PrefsLayouts.h"
#include "prefs/PrefGroups.h"
#include "prefs/PrefText.h"
#include "prefs/Prefs.h"
#include "users/PasswordVerifier.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <type_traits>

namespace {
constexpr int16_t kPrefTitles = 9550;
constexpr uint16_t kFinChrgTitle = 3;
constexpr int16_t kJobStates = 101;
constexpr int kPasswordBytes = 11;
const char* const kDefaultFace = "Lucida Grande";

// One field of a flag word: its bits, the preference it holds and the default record's value.
struct FlagBits {
    // The shift counts from the lowest bit. Fields of one table must not overlap, because packBits
    // joins them with OR.
    int shift;
    int width;
    uint32_t defaultValue;
    uint32_t (*get)(const Prefs&);
    void (*set)(Prefs&, uint32_t);
};

// Builds an entry from a getter name and its capitalized form, which ## joins to "set". The cast
// to the getter's own return type lets one macro serve single flags and multi-bit choices. The
// lambdas capture nothing, so they convert to plain function pointers.
#define TF_FLAG(shift, width, def, name, Name)                                                               \
    FlagBits {                                                                                               \
        shift, width, def, [](const Prefs& p) { return uint32_t(p.name()); },                                \
            [](Prefs& p, uint32_t v) { p.set##Name(static_cast<decltype(p.name())>(v)); }                    \
    }

// Bit 7 has no entry: reading ignores it and writing leaves it 0. As an example of a wider field,
// invType takes bits 10 to 12 and its default 1 adds 0x400 to the word; the default 2 of
// taxCollected at bit 29 adds 0x40000000.
const FlagBits kBits1[] = {
    TF_FLAG(0, 1, 1, warnDupBill, WarnDupBill),
    TF_FLAG(1, 1, 0, useClasses, UseClasses),
    TF_FLAG(2, 1, 1, billCheckToPrint, BillCheckToPrint),
    TF_FLAG(3, 1, 0, auditEnabled, AuditEnabled),
    TF_FLAG(4, 1, 0, useANumbers, UseANumbers),
    TF_FLAG(5, 1, 1, autoApply, AutoApply),
    TF_FLAG(6, 1, 1, warnDupInv, WarnDupInv),
    TF_FLAG(8, 1, 1, requireAccnts, RequireAccnts),
    TF_FLAG(9, 1, 0, salesTaxEnabled, SalesTaxEnabled),
    TF_FLAG(10, 3, 1, invType, InvType),
    // Customer tracking is always on: written as 1, read through the setter that keeps it on.
    TF_FLAG(13, 1, 1, custTracking, CustTracking),
    TF_FLAG(14, 1, 0, showLowestSub, ShowLowestSub),
    TF_FLAG(15, 1, 0, creditIsRefund, CreditIsRefund),
    TF_FLAG(16, 1, 1, invoiceToPrint, InvoiceToPrint),
    TF_FLAG(17, 1, 1, checkToPrint, CheckToPrint),
    TF_FLAG(18, 1, 1, cashSaleToPrint, CashSaleToPrint),
    TF_FLAG(19, 1, 1, creditMemoToPrint, CreditMemoToPrint),
    TF_FLAG(20, 1, 1, purchaseOrderToPrint, PurchaseOrderToPrint),
    TF_FLAG(21, 1, 0, cashBasis, CashBasis),
    TF_FLAG(22, 1, 0, ageFromTxDate, AgeFromTxDate),
    TF_FLAG(23, 1, 0, customizeOnStart, CustomizeOnStart),
    TF_FLAG(24, 1, 0, isSampleData, IsSampleData),
    TF_FLAG(25, 1, 0, fullVoucher, FullVoucher),
    TF_FLAG(26, 1, 0, printedCheckDate, PrintedCheckDate),
    TF_FLAG(27, 1, 0, startPayee, StartPayee),
    TF_FLAG(28, 1, 1, warnDupCheck, WarnDupCheck),
    TF_FLAG(29, 2, 2, taxCollected, TaxCollected),
    TF_FLAG(31, 1, 0, trackReimbAccnts, TrackReimbAccnts),
};

// Bits 0 to 3, 8 to 10, 23, 25 and 29 to 31 have no entry; they are ignored on reading and written
// as 0.
const FlagBits kBits2[] = {
    TF_FLAG(4, 2, 1, reconRptType, ReconRptType),
    TF_FLAG(6, 1, 0, printFinChrg, PrintFinChrg),
    TF_FLAG(7, 1, 1, warnDupPO, WarnDupPO),
    TF_FLAG(11, 1, 0, inventory, Inventory),
    TF_FLAG(12, 1, 1, warnZeroQOH, WarnZeroQOH),
    TF_FLAG(13, 3, 1, csType, CsType),
    TF_FLAG(16, 3, 1, cmType, CmType),
    TF_FLAG(19, 1, 0, finChrgAgeFromTx, FinChrgAgeFromTx),
    TF_FLAG(20, 1, 0, sortEmpByLastName, SortEmpByLastName),
    TF_FLAG(21, 1, 0, assessFConFC, AssessFConFC),
    TF_FLAG(22, 1, 1, printTaxIndicator, PrintTaxIndicator),
    TF_FLAG(24, 1, 1, tf1099Enabled, Tf1099Enabled),
    TF_FLAG(26, 2, 0, stmtForCustomers, StmtForCustomers),
    TF_FLAG(28, 1, 0, stmtPrintOne, StmtPrintOne),
};

const FlagBits kStartupBits[] = {
    TF_FLAG(0, 1, 0, startupBitsStartDate, StartupBitsStartDate),
    TF_FLAG(1, 1, 0, addAccnts, AddAccnts),
    TF_FLAG(2, 1, 0, addCust, AddCust),
    TF_FLAG(3, 1, 0, addVend, AddVend),
    TF_FLAG(4, 1, 0, addAR, AddAR),
    TF_FLAG(5, 1, 0, addAP, AddAP),
    TF_FLAG(6, 1, 0, addCheck, AddCheck),
    TF_FLAG(7, 1, 0, viewRep, ViewRep),
};

// The entries fill bits 0 to 15 without a gap, and the defaults add up to 0xDEA7. beginBalPeriod
// takes two bits, so its default 2 sets bit 5 and leaves bit 4 clear.
const FlagBits kPayrollBits[] = {
    TF_FLAG(0, 1, 1, payCheckToPrint, PayCheckToPrint),
    TF_FLAG(1, 1, 1, reviewPaychecks, ReviewPaychecks),
    TF_FLAG(2, 1, 1, beginBalAffectNoAccnts, BeginBalAffectNoAccnts),
    TF_FLAG(3, 1, 0, beginBalSrcIsEquity, BeginBalSrcIsEquity),
    TF_FLAG(4, 2, 2, beginBalPeriod, BeginBalPeriod),
    TF_FLAG(6, 1, 0, haveShownAffectAccnts, HaveShownAffectAccnts),
    TF_FLAG(7, 1, 1, stickyQnty, StickyQnty),
    TF_FLAG(8, 1, 0, showWageBase, ShowWageBase),
    TF_FLAG(9, 1, 1, eeAddrOnVoucher, EeAddrOnVoucher),
    TF_FLAG(10, 1, 1, coAddrOnVoucher, CoAddrOnVoucher),
    TF_FLAG(11, 1, 1, payPeriodInMemo, PayPeriodInMemo),
    TF_FLAG(12, 1, 1, warnAboutTaxTable, WarnAboutTaxTable),
    TF_FLAG(13, 1, 0, classOnHours, ClassOnHours),
    TF_FLAG(14, 1, 1, printSick, PrintSick),
    TF_FLAG(15, 1, 1, printVac, PrintVac),
};

// Bit 3 has no entry. The defaults set bits 0, 1, 4, 5 and 9, which makes the default word 0x233.
const FlagBits kTimeTrackingBits[] = {
    TF_FLAG(0, 1, 1, isEstimatingActive, IsEstimatingActive),
    TF_FLAG(1, 1, 1, isTimeTrackingActive, IsTimeTrackingActive),
    TF_FLAG(2, 1, 0, tejStartupDone, TejStartupDone),
    TF_FLAG(4, 1, 1, warnDupEstimate, WarnDupEstimate),
    TF_FLAG(5, 1, 1, invoiceNotesOrDescription, InvoiceNotesOrDescription),
    TF_FLAG(6, 3, 0, invoiceActivityCombine, InvoiceActivityCombine),
    TF_FLAG(9, 1, 1, custRegNotesOrDescription, CustRegNotesOrDescription),
    TF_FLAG(10, 3, 0, custRegActivityCombine, CustRegActivityCombine),
    TF_FLAG(13, 1, 0, isProgressInvoiceActive, IsProgressInvoiceActive),
    TF_FLAG(14, 1, 0, doNotPrintZero, DoNotPrintZero),
};
#undef TF_FLAG

// Width 3 gives 7. A full 32-bit width needs its own branch, because shifting a 32-bit value by 32
// is undefined in C++.
uint32_t mask(int width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

// Builds the word from the object, or from the table's defaults when p is null. The mask keeps an
// oversized value inside its field: 9 in a three-bit field is stored as 1 and cannot spill into
// the neighbouring flag.
template <std::size_t N>
uint32_t packBits(const FlagBits (&table)[N], const Prefs* p) {
    uint32_t word = 0;
    for (const FlagBits& f : table)
        word |= ((p ? f.get(*p) : f.defaultValue) & mask(f.width)) << f.shift;
    return word;
}

// The setter of each entry is called even for a zero field, so flags from an earlier company do
// not linger. With the word 0x0C00, the entry at shift 10 and width 3 yields (0x0C00 >> 10) & 7 =
// 3.
template <std::size_t N>
void unpackBits(const FlagBits (&table)[N], uint32_t word, Prefs& p) {
    for (const FlagBits& f : table)
        f.set(p, (word >> f.shift) & mask(f.width));
}

// Passwords are never kept in the record: the company settings hold their verifiers. An older file's
// bytes are read once, to make the verifier of the password they hold.
QString verifierFromLegacy(const uint8_t* bytes, int size) {
    // A password shorter than the field ends at a zero byte, one that fills it has none, so the
    // search is bounded by size: "abc" followed by a zero gives length 3, eleven nonzero bytes
    // give 11.
    const void* end = std::memchr(bytes, 0, size_t(size));
    const int length = end ? int(static_cast<const uint8_t*>(end) - bytes) : size;
    if (length == 0)
        return QString(QLatin1String(""));
    return PasswordVerifier::make(QString::fromUtf8(reinterpret_cast<const char*>(bytes), length));
}

// Going to the 1st and then one day back avoids any reckoning with month lengths and leap years:
// from 15 March it passes 1 March and ends on the last day of February.
DateType lastDayOfPreviousMonth() {
    DateType d = GetSystemDate();
    d.SetDay(1);
    DecDate(d);
    return d;
}

BLOB recordBLOB(int16_t recordId, const void* record) {
    return PrefRecordToBLOB(recordId, record);
}

// The record is value-initialized, so a null or empty blob yields zeros. Readers then set zeros,
// not defaults; a caller that wants the defaults has to supply the default record.
template <class T>
T readRecord(int16_t recordId, const BLOB* blob) {
    T rec{};
    if (blob && blob->length() > 0)
        PrefRecordFromBLOB(recordId, *blob, &rec);
    return rec;
}

// The records' date fields hold 16-bit packed dates, which end on 12/31/2027. A later date rides in a
// trailer after the record ("TFWD", the count of the record's date fields, then each field's date word,
// little-endian, in the order below) and its field keeps the null date, so that a reader of the record
// alone sees no date rather than one wrapped into another century. A record without later dates is
// written as before, without a trailer.
constexpr char kWideDatesMagic[4] = {'T', 'F', 'W', 'D'};

template <class R, size_t N>
using DateFields = std::array<DateType R::*, N>;

// The order is part of the file format: the trailer holds bare words without names, so swapping
// entries would swap dates in existing files. PrefLaterDates lists the names in the same order.
constexpr DateFields<Pref1DiskType40, 3> kPref1Dates = {
    &Pref1DiskType40::lastStmtDate, &Pref1DiskType40::datePswdDate, &Pref1DiskType40::startDate};
constexpr DateFields<Pref3DiskType40, 4> kPref3Dates = {
    &Pref3DiskType40::hireDate, &Pref3DiskType40::releaseDate, &Pref3DiskType40::lastCheckDate,
    &Pref3DiskType40::ytdEndDate};

template <class R, size_t N>
BLOB recordBLOBWithDates(int16_t recordId, R rec, const DateFields<R, N>& dates) {
    std::array<uint32_t, N> words{};
    bool later = false;
    for (size_t i = 0; i < N; ++i) {
        // The word is taken before the field is blanked. All N words are collected, also those of
        // dates that fit, so that a word's position alone tells its field.
        words[i] = (rec.*dates[i]).Get();
        if (!(rec.*dates[i]).ToPacked16()) {
            later = true;
            rec.*dates[i] = NullDate();
        }
    }
    BLOB blob = recordBLOB(recordId, &rec);
    if (!later || blob.length() == 0)
        return blob;
    QByteArray bytes = blob.data();
    bytes.append(kWideDatesMagic, sizeof kWideDatesMagic);
    // The trailer has four marker bytes, one count byte and four bytes per date: 17 bytes for the
    // three dates of record 3, 21 for the four of record 7.
    bytes.append(char(N));
    for (uint32_t word : words) {
        char le[4];
        qToLittleEndian<uint32_t>(word, le);
        bytes.append(le, 4);
    }
    blob.setData(bytes);
    return blob;
}

// The trailer's dates back into the fields it stands for; a damaged or foreign trailer changes nothing.
template <class R, size_t N>
void readLaterDates(R& rec, int16_t recordId, const BLOB* blob, const DateFields<R, N>& dates) {
    // The layout's size on disk is where the record proper ends, and so where a trailer would
    // begin. A record number without a layout leaves the fields as they are.
    const auto layout = PrefRecordLayout(recordId);
    if (!blob || !layout)
        return;
    const qsizetype at = layout->diskSize();
    if (blob->length() < at + qsizetype(sizeof kWideDatesMagic) + 1 + qsizetype(4 * N))
        return;
    const char* trailer = blob->bytes() + at;
    if (std::memcmp(trailer, kWideDatesMagic, sizeof kWideDatesMagic) != 0 ||
        size_t(uint8_t(trailer[4])) != N)
        return;
    for (size_t i = 0; i < N; ++i) {
        DateType date;
        date.Set(qFromLittleEndian<uint32_t>(trailer + 5 + 4 * i));
        // A date the record itself could hold wins over the trailer's word. Take a hire date in
        // 2030 and a release date in 2020: the first field comes back zero and takes its word, the
        // second is already set and skips it. An illegal word leaves the field null.
        if ((rec.*dates[i]).IsZero() && LegalDate(date, true))
            rec.*dates[i] = date;
    }
}

// The trailer's dates of one record by the names of the fields they stand for.
template <class R, size_t N>
std::vector<std::pair<QString, DateType>> laterDatesOf(int16_t recordId, const BLOB& blob,
                                                       const DateFields<R, N>& dates,
                                                       const std::array<const char*, N>& names) {
    std::vector<std::pair<QString, DateType>> out;
    // The record is decoded once, then compared with a copy that also got the trailer; the fields
    // that differ are the ones that took a date from it.
    const R stored = readRecord<R>(recordId, &blob);
    R rec = stored;
    readLaterDates(rec, recordId, &blob, dates);
    for (size_t i = 0; i < N; ++i)
        if (rec.*dates[i] != stored.*dates[i])
            out.emplace_back(QString::fromLatin1(names[i]), rec.*dates[i]);
    return out;
}

// The last backup file is one image of its own in record 3: drive name, two zero bytes, the folder number
// little-endian whatever the record's byte order, the file name. It is taken from and put into the stored
// bytes directly, as no layout conversion may touch it.
constexpr qsizetype kBackupFileOffset = 1036;
// Comes to 266 bytes, so the stored record must reach at least 1036 + 266 = 1302 bytes for the
// image to be read or written.
constexpr qsizetype kBackupImageSize = 130 + 2 + 4 + 130;

MacDDFDiskType backupFromRecord(const BLOB* blob) {
    MacDDFDiskType ref;
    MacDDFInit(&ref);
    if (!blob || blob->length() < kBackupFileOffset + kBackupImageSize)
        return ref;
    const char* image = blob->bytes() + kBackupFileOffset;
    std::memcpy(ref.volName, image, sizeof ref.volName);
    // A stored name need not be terminated, so its last byte is forced to zero. The offsets follow
    // the image: 130 + 2 = 132 for the folder number, 132 + 4 = 136 for the file name.
    ref.volName[sizeof ref.volName - 1] = '\0';
    ref.dirID = qFromLittleEndian<int32_t>(image + 132);
    std::memcpy(ref.fileName, image + 136, sizeof ref.fileName);
    ref.fileName[sizeof ref.fileName - 1] = '\0';
    return ref;
}

void putBackupInRecord(BLOB& blob, const MacDDFDiskType& ref) {
    QByteArray bytes = blob.data();
    if (bytes.size() < kBackupFileOffset + kBackupImageSize)
        return;
    char* image = bytes.data() + kBackupFileOffset;
    // Clearing first keeps the gap and the unused tails zero, and copying one byte less than each
    // name's size leaves room for its terminator.
    std::memset(image, 0, size_t(kBackupImageSize));
    std::memcpy(image, ref.volName, sizeof ref.volName - 1);
    qToLittleEndian<int32_t>(ref.dirID, image + 132);
    std::memcpy(image + 136, ref.fileName, sizeof ref.fileName - 1);
    blob.setData(bytes);
}

} // namespace

std::vector<std::pair<QString, DateType>> PrefLaterDates(int16_t recordId, const BLOB& record) {
    // The names stand in the order of kPref1Dates, as laterDatesOf pairs them by position. Records
    // other than 3 and 7 have no such dates and give an empty list.
    if (recordId == kPrefRecordGeneral)
        return laterDatesOf(recordId, record, kPref1Dates, {"lastStmtDate", "datePswdDate", "startDate"});
    if (recordId == kPrefRecordPayroll)
        return laterDatesOf(recordId, record, kPref3Dates,
                            {"hireDate", "releaseDate", "lastCheckDate", "ytdEndDate"});
    return {};
}

// ---- Record 3 ---------------------------------------------------------------------------------------

std::optional<BLOB> Pref1DefaultStore() {
    // Fields not named below stay zero. The record comes out in the same form as a stored one and
    // so reaches the object through Pref1ReadFromStore, like any other.
    Pref1DiskType40 rec{};
    rec.fiscalBegin = 1;
    rec.taxBegin = 1;
    rec.incomeTaxForm = 9990;
    rec.billDueDateDelay = 10;
    rec.stmtType = 4;
    rec.taxAppMeth = 1;
    rec.finChrgDocNum = 1;
    PrefTextToField(rec.finChrgTitle, GetIndNSString(kPrefTitles, kFinChrgTitle));
    rec.createTime = uint32_t(GetTFSystemTime());
    PrefTextToField(rec.lastCashSaleDocNo, QStringLiteral("0"));
    rec.bits = packBits(kBits1, nullptr);
    rec.bits2 = packBits(kBits2, nullptr);
    rec.menuGroupPrefs[1] = 0x3C;
    return recordBLOB(kPrefRecordGeneral, &rec);
}

void Pref1ReadFromStore(Prefs& p, const BLOB* blob) {
    auto rec = readRecord<Pref1DiskType40>(kPrefRecordGeneral, blob);
    // Has to precede the date setters below, which copy the fields as they stand.
    readLaterDates(rec, kPrefRecordGeneral, blob, kPref1Dates);
    unpackBits(kBits1, rec.bits, p);
    unpackBits(kBits2, rec.bits2, p);
    // The cast keeps a negative startupBits from filling the upper half of the word with ones: -1
    // becomes 0x0000FFFF.
    unpackBits(kStartupBits, uint16_t(rec.startupBits), p);

    p.setFiscalBegin(rec.fiscalBegin);
    p.setInvoiceAccnt(rec.invoiceAccnt);
    p.setCheckingAccnt(rec.checkingAccnt);
    p.setCcardAccnt(rec.ccardAccnt);
    p.setGenJrnlAccnt(rec.genJrnlAccnt);
    p.setEnterBillAccnt(rec.enterBillAccnt);
    p.setCreditMemoAccnt(rec.creditMemoAccnt);
    p.setRefundAccnt(rec.refundAccnt);
    p.setReconAccnt(rec.reconAccnt);
    p.setARdiscountAccnt(rec.ARdiscountAccnt);
    p.setBillCheckAccnt(rec.billCheckAccnt);
    p.setTaxAppMeth(rec.taxAppMeth);
    p.setTransNum(rec.transNum);
    p.setCreateTime(int32_t(rec.createTime));
    p.setCompanyName(PrefTextFromField(rec.companyName));
    for (int line = 0; line < Prefs::kAddrLineCount; ++line)
        p.setAddrLine(line, PrefTextFromField(rec.addr[line]));
    p.setEmpID(PrefTextFromField(rec.empID));
    // An illegal date is replaced here and not passed on, so the next save stores the replacement.
    p.setLastStmtDate(LegalDate(rec.lastStmtDate, true) ? rec.lastStmtDate : lastDayOfPreviousMonth());
    // Records written by Pref1SaveToStore have zeros in the three password fields, so reading one
    // empties these preferences. PrefsReadAll sets the stored verifiers afterwards and depends on
    // that order.
    p.setDataEntryPswd(verifierFromLegacy(rec.dataEntryPswd, kPasswordBytes));
    p.setOwnerPswd(verifierFromLegacy(rec.ownerPswd, kPasswordBytes));
    p.setDatePswd(verifierFromLegacy(rec.datePswd, kPasswordBytes));
    p.setDatePswdDate(rec.datePswdDate);
    p.setBillDueDateDelay(rec.billDueDateDelay);
    p.setDefaultFOB(PrefTextFromField(rec.defaultFOB));
    p.setDefaultShipMeth(rec.defaultShipMeth);
    // Each pointer stands for a run of kPayrollAccntsPerKind fields that follow one another in the
    // record, and the object keeps the three runs end to end: with n per kind, payroll[1][2] lands
    // at n + 2. The order of these fields in the record must not change.
    const int16_t* payroll[] = {&rec.prWage0, &rec.prWH0, &rec.prTax0};
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i)
            p.payrollAccnts()[size_t(kind * Prefs::kPayrollAccntsPerKind + i)] = payroll[kind][i];
    p.setDupDocWarnCount(rec.dupDocWarnCount);
    p.setTimesHelpUsed(int32_t(rec.timesHelpUsed));
    p.setTimesProgUsed(int32_t(rec.timesProgUsed));
    p.setCompanyType(rec.companyType);
    p.setStmtSuppressZeroBals(rec.stmtSuppressZeroBals != 0);
    p.setInventoryAssetAccnt(rec.inventoryAssetAccnt);
    p.setInventoryAdjustAccnt(rec.inventoryAdjustAccnt);
    p.setPercentageRate(TFBalType(rec.percentageRate));
    p.setMinFinChrg(TFBalType(rec.minFinChrg));
    // The field is signed in the record and unsigned here; the casts both ways keep the bits. A
    // value of 40000 is stored as -25536 and read back as 40000. finChrgDocNum works alike.
    p.setGracePeriod(uint16_t(rec.gracePeriod));
    p.setFinChrgAccnt(rec.finChrgAccnt);
    p.setFinChrgDocNum(uint16_t(rec.finChrgDocNum));
    p.setAuditTimeStamp(int32_t(rec.auditTimeStamp));
    p.setDefaultTaxItem(rec.defaultTaxItem);
    p.setAPdiscountAccnt(rec.APdiscountAccnt);
    p.setNumStateInfo(rec.numStateInfo);
    for (int i = 0; i < Prefs::kStateInfoCount; ++i) {
        p.stateInfo()[size_t(i)].state = rec.stateInfo[i].state;
        std::memcpy(p.stateInfo()[size_t(i)].stateID, rec.stateInfo[i].stateID,
                    sizeof rec.stateInfo[i].stateID);
    }
    p.setDefaultMarkup(TFBalType(rec.defaultMarkup));
    p.setFinChrgTitle(PrefTextFromField(rec.finChrgTitle));
    // Read from the blob itself and not from rec, whose fields have gone through the layout
    // conversion.
    p.setBackupFile(backupFromRecord(blob));
    p.setDefaultMarkupAccnt(rec.defaultMarkupAccnt);
    p.setLastBackup(int32_t(rec.lastBackup));
    p.setDefaultDepositAccnt(rec.defaultDepositAccnt);
    p.setLastCashSaleDocNo(PrefTextFromField(rec.lastCashSaleDocNo));
    p.setTaxBegin(rec.taxBegin);
    p.setIncomeTaxForm(rec.incomeTaxForm);
    p.setPmtItemDepositType(rec.pmtItemDepositType);
    p.setCashSaleDepositType(rec.cashSaleDepositType);
    p.setRecPmtsDepositType(rec.recPmtsDepositType);
    p.setDefaultRegEntryDateChoice(rec.defaultRegEntryDateChoice <= 1 ? rec.defaultRegEntryDateChoice : 0);
    OneTimeLoadMapFromPrefs(rec, p);
    p.setCountry(rec.country);
    p.setStartDate(rec.startDate);
    p.setCoType(rec.coType);
    p.setLegalName(PrefTextFromField(rec.legalName));
    p.setStmtType(rec.stmtType);
    p.setRptAccntShow(rec.rptAccntShow);
    p.setCanadaGstAccnt(rec.canadaGstAccnt);
    std::memcpy(p.menuGroupPrefs().data(), rec.menuGroupPrefs, sizeof rec.menuGroupPrefs);
}

// The reader's counterpart: a field added to one has to be added to the other, or it is lost on
// the next save. The record starts as zeros, and the password fields are left that way.
BLOB Pref1SaveToStore(PrefsCompanyConnection* connection, const Prefs& p) {
    Pref1DiskType40 rec{};
    rec.bits = packBits(kBits1, &p);
    rec.bits2 = packBits(kBits2, &p);
    rec.startupBits = int16_t(packBits(kStartupBits, &p));
    rec.fiscalBegin = p.fiscalBegin();
    rec.invoiceAccnt = p.invoiceAccnt();
    rec.checkingAccnt = p.checkingAccnt();
    rec.ccardAccnt = p.ccardAccnt();
    rec.genJrnlAccnt = p.genJrnlAccnt();
    rec.enterBillAccnt = p.enterBillAccnt();
    rec.creditMemoAccnt = p.creditMemoAccnt();
    rec.refundAccnt = p.refundAccnt();
    rec.reconAccnt = p.reconAccnt();
    rec.ARdiscountAccnt = p.ARdiscountAccnt();
    rec.billCheckAccnt = p.billCheckAccnt();
    rec.taxAppMeth = p.taxAppMeth();
    rec.transNum = p.transNum();
    rec.createTime = uint32_t(p.createTime());
    PrefTextToField(rec.companyName, p.companyName());
    for (int line = 0; line < Prefs::kAddrLineCount; ++line)
        PrefTextToField(rec.addr[line], p.addrLine(line));
    PrefTextToField(rec.empID, p.empID());
    rec.lastStmtDate = p.lastStmtDate();
    rec.datePswdDate = p.datePswdDate();
    rec.billDueDateDelay = p.billDueDateDelay();
    PrefTextToField(rec.defaultFOB, p.defaultFOB());
    rec.defaultShipMeth = p.defaultShipMeth();
    int16_t* payroll[] = {&rec.prWage0, &rec.prWH0, &rec.prTax0};
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i)
            payroll[kind][i] = p.prWage()[size_t(kind * Prefs::kPayrollAccntsPerKind + i)];
    rec.dupDocWarnCount = p.dupDocWarnCount();
    rec.timesHelpUsed = uint32_t(p.timesHelpUsed());
    rec.timesProgUsed = uint32_t(p.timesProgUsed());
    rec.companyType = p.companyType();
    rec.stmtSuppressZeroBals = p.stmtSuppressZeroBals() ? 1 : 0;
    rec.inventoryAssetAccnt = p.inventoryAssetAccnt();
    rec.inventoryAdjustAccnt = p.inventoryAdjustAccnt();
    rec.percentageRate = p.percentageRate().bal();
    rec.minFinChrg = p.minFinChrg().bal();
    rec.gracePeriod = int16_t(p.gracePeriod());
    rec.finChrgAccnt = p.finChrgAccnt();
    rec.finChrgDocNum = int16_t(p.finChrgDocNum());
    rec.auditTimeStamp = uint32_t(p.auditTimeStamp());
    rec.defaultTaxItem = p.defaultTaxItem();
    rec.APdiscountAccnt = p.APdiscountAccnt();
    rec.numStateInfo = p.numStateInfo();
    for (int i = 0; i < Prefs::kStateInfoCount; ++i) {
        rec.stateInfo[i].state = p.stateInfo()[size_t(i)].state;
        std::memcpy(rec.stateInfo[i].stateID, p.stateInfo()[size_t(i)].stateID,
                    sizeof rec.stateInfo[i].stateID);
        // The reader copies these bytes as they are and adds no terminator, so it is set here.
        rec.stateInfo[i].stateID[sizeof rec.stateInfo[i].stateID - 1] = '\0';
    }
    rec.defaultMarkup = p.defaultMarkup().bal();
    PrefTextToField(rec.finChrgTitle, p.finChrgTitle());
    rec.defaultMarkupAccnt = p.defaultMarkupAccnt();
    rec.lastBackup = uint32_t(p.lastBackup());
    rec.defaultDepositAccnt = p.defaultDepositAccnt();
    PrefTextToField(rec.lastCashSaleDocNo, p.lastCashSaleDocNo());
    rec.taxBegin = p.taxBegin();
    rec.incomeTaxForm = p.incomeTaxForm();
    rec.pmtItemDepositType = p.pmtItemDepositType();
    rec.cashSaleDepositType = p.cashSaleDepositType();
    rec.recPmtsDepositType = p.recPmtsDepositType();
    rec.defaultRegEntryDateChoice = p.defaultRegEntryDateChoice();
    OneTimeSaveMapToPrefs(rec, p);
    rec.country = p.country();
    rec.startDate = p.startDate();
    rec.coType = p.coType();
    PrefTextToField(rec.legalName, p.legalName());
    rec.stmtType = p.stmtType();
    rec.rptAccntShow = p.rptAccntShow();
    rec.canadaGstAccnt = p.canadaGstAccnt();
    std::memcpy(rec.menuGroupPrefs, p.menuGroupPrefs().data(), sizeof rec.menuGroupPrefs);
    // Written inside the groups' transaction: a failure makes that transaction fail.
    if (connection)
        connection->writeSetting(QString::fromLatin1(kCompanyNameKey),
                                 p.companyName().isNull() ? QString(QLatin1String("")) : p.companyName());
    // The order matters: the backup image is not taken through the conversion, so it is laid over
    // the finished bytes. A trailer does not disturb it, as that lies behind the record.
    BLOB blob = recordBLOBWithDates(kPrefRecordGeneral, rec, kPref1Dates);
    putBackupInRecord(blob, p.backupFile());
    return blob;
}

// ---- Record 4 ---------------------------------------------------------------------------------------

template <class Fn>
void forEachFont(Pref2DiskType40::defaultRptFormat_t& f, Fn fn) {
    // One list serves both directions, so saving and loading cannot pair a section with different
    // fields. Each call carries its own section index, and fn is generic in its second argument.
    fn(ReportFormat::kColLabels, f.colLabels);
    fn(ReportFormat::kRowLabels, f.rowLabels);
    fn(ReportFormat::kData, f.data);
    fn(ReportFormat::kTotals, f.totals);
    fn(ReportFormat::kCompany, f.company);
    fn(ReportFormat::kTitle, f.title);
    fn(ReportFormat::kSubTitle, f.subTitle);
    fn(ReportFormat::kDate, f.date);
    fn(ReportFormat::kPageNum, f.pageNum);
    fn(ReportFormat::kTransLine, f.transLine);
    fn(ReportFormat::kTime, f.time);
    fn(ReportFormat::kBasis, f.basis);
}

// Style bits of a stored font.
constexpr struct {
    // Bit 3 belongs to no flag: it is ignored on reading and written as 0.
    int bit;
    bool ReportFont::*flag;
} kFontStyles[] = {
    {0, &ReportFont::italic},    {1, &ReportFont::underline}, {2, &ReportFont::strikeOut},
    {4, &ReportFont::quality},   {5, &ReportFont::outline},   {6, &ReportFont::shadow},
    {7, &ReportFont::condensed}, {8, &ReportFont::extended},
};

static Pref2DiskType40 formatToRecord(const ReportFormat& format, const QString& companyName) {
    Pref2DiskType40 rec{};
    auto& f = rec.defaultRptFormat;
    // The word holds optionBits in bits 0 and 1, hdrFtrAlign in 2 to 4, pageNumStyle in 5 to 7,
    // flags 0 to 3 in bits 8 to 11 and flags 6 to 9 in bits 12 to 15. With the values 1, 2 and 3
    // and flag 0 set it is 1 + 8 + 96 + 256 = 361.
    int flags =
        (format.optionBits & 0x3) | ((format.hdrFtrAlign & 0x7) << 2) | ((format.pageNumStyle & 0x7) << 5);
    for (int i = 0; i < 4; ++i)
        flags |= (format.flags[size_t(i)] ? 1 : 0) << (8 + i);
    for (int i = 0; i < 4; ++i)
        flags |= (format.flags[size_t(6 + i)] ? 1 : 0) << (12 + i);
    f.flags = int16_t(flags);
    f.moreFlags = int16_t((format.flags[ReportFormat::kShowTime] ? 1 : 0) |
                          (format.flags[ReportFormat::kShowBasis] ? 2 : 0));
    f.dateFormat = format.dateStyle;
    f.numFormat = format.numberFlags;
    // Keeps the low 16 bits: 70000 would come back as 4464, while -1 survives through the sign
    // extension in recordToFormat.
    f.iSizeAllCols = int16_t(format.columnSize & 0xFFFF);
    const auto& t = format.texts;
    // The company text is cut to what the field can hold before it is compared. A text equal to
    // the standard one stays blank in the record, and recordToFormat then gives an empty text for
    // it; the same goes for the title and subtitle below.
    const QByteArray company = PrefUtf8Cut(t[ReportFormat::kCompanyNameText], ReportFormat::kTextBytes - 1);
    if (GlueCompare(company.constData(), companyName.toUtf8().constData()) != 0)
        PrefTextToField(f.companyName, t[ReportFormat::kCompanyNameText]);
    if (t[ReportFormat::kTitleText] != t[ReportFormat::kDefaultTitleText])
        PrefTextToField(f.reportTitle, t[ReportFormat::kTitleText]);
    if (t[ReportFormat::kSubtitleText] != t[ReportFormat::kDefaultSubtitleText])
        PrefTextToField(f.reportSubTitle, t[ReportFormat::kSubtitleText]);
    PrefTextToField(f.reportExtraLine, t[ReportFormat::kExtraLineText]);
    forEachFont(f, [&](int section, auto& disk) {
        const ReportFont& font = format.fonts[size_t(section)];
        disk.height = int16_t(font.height);
        disk.weight = font.weight;
        PrefTextToField(disk.faceName, font.faceName);
        int style = 0;
        for (const auto& s : kFontStyles)
            style |= (font.*s.flag ? 1 : 0) << s.bit;
        disk.flgs = int16_t(style);
        // A font without a colour is stored with a default-constructed one. The record has no mark
        // for the difference, so recordToFormat gives every font a colour.
        const RGBColor color = font.hasColor ? font.color : RGBColor{};
        disk.color.red = int16_t(color.red);
        disk.color.green = int16_t(color.green);
        disk.color.blue = int16_t(color.blue);
    });
    return rec;
}

static void recordToFormat(Pref2DiskType40& rec, ReportFormat& format) {
    auto& f = rec.defaultRptFormat;
    // The field is signed, so flag 9 in bit 15 makes it negative; the unsigned cast keeps the
    // shifts free of sign bits.
    const int flags = uint16_t(f.flags);
    format.optionBits = uint8_t(flags & 0x3);
    format.hdrFtrAlign = uint8_t((flags >> 2) & 0x7);
    format.pageNumStyle = uint8_t((flags >> 5) & 0x7);
    for (int i = 0; i < 4; ++i)
        format.flags[size_t(i)] = (flags >> (8 + i)) & 1;
    for (int i = 0; i < 4; ++i)
        format.flags[size_t(6 + i)] = (flags >> (12 + i)) & 1;
    format.flags[ReportFormat::kShowTime] = f.moreFlags & 1;
    format.flags[ReportFormat::kShowBasis] = (f.moreFlags >> 1) & 1;
    // Flag 10 has no place in the record and is cleared, so a loaded format does not keep its
    // earlier state.
    format.flags[10] = false;
    format.dateStyle = f.dateFormat;
    format.texts[ReportFormat::kCompanyNameText] = PrefTextFromField(f.companyName);
    format.texts[ReportFormat::kTitleText] = PrefTextFromField(f.reportTitle);
    format.texts[ReportFormat::kSubtitleText] = PrefTextFromField(f.reportSubTitle);
    format.texts[ReportFormat::kExtraLineText] = PrefTextFromField(f.reportExtraLine);
    format.numberFlags = f.numFormat;
    format.columnSize = f.iSizeAllCols; // sign-extended
    forEachFont(f, [&](int section, auto& disk) {
        ReportFont font;
        // A height of 0 becomes 10 and, further down, an empty face name becomes the default face,
        // so a record of zeros still gives fonts with a size and a name.
        font.height = disk.height == 0 ? 10 : disk.height;
        font.weight = disk.weight;
        for (const auto& s : kFontStyles)
            font.*s.flag = (disk.flgs >> s.bit) & 1;
        font.faceName = PrefTextFromField(disk.faceName);
        if (font.faceName.isEmpty())
            font.faceName = QString::fromLatin1(kDefaultFace);
        font.hasColor = true;
        font.color =
            RGBColor{uint16_t(disk.color.red), uint16_t(disk.color.green), uint16_t(disk.color.blue)};
        format.fonts[size_t(section)] = font;
    });
}

std::optional<BLOB> Pref2DefaultStore() {
    ReportFormat format;
    ReportFormatSetDefaultHeader(format, PrefGetPref()->companyName());
    return PrefsRptFormatToDisk(format, kByteOrderLittle);
}

void Pref2ReadFromStore(Prefs& p, const BLOB* blob) {
    // Without a blob the present format is kept, unlike the readers of records 3, 7 and 9, which
    // then set zeros.
    if (blob)
        PrefsDiskToRptFormat(p.defaultRptFormat(), *blob, blob->byteOrder());
}

BLOB Pref2SaveToStore(PrefsCompanyConnection*, const Prefs& p) {
    return PrefsRptFormatToDisk(p.defaultRptFormat(), kByteOrderLittle);
}

// ---- Record 7 ---------------------------------------------------------------------------------------

std::optional<BLOB> Pref3DiskDefault() {
    Pref3DiskType40 rec{};
    rec.tfpbits = packBits(kPayrollBits, nullptr);
    rec.payPeriod = 26;
    rec.sickLimit.SetEmptyDollar();
    rec.vacationLimit.SetEmptyDollar();
    rec.taxes = 15;
    return recordBLOB(kPrefRecordPayroll, &rec);
}

void Pref3ReadFromStore(Prefs& p, const BLOB* blob) {
    auto rec = readRecord<Pref3DiskType40>(kPrefRecordPayroll, blob);
    readLaterDates(rec, kPrefRecordPayroll, blob, kPref3Dates);
    p.setPayrollState(rec.payrollState);
    p.setPayrollAccnt(rec.payrollAccnt);
    unpackBits(kPayrollBits, rec.tfpbits, p);
    p.setPayEmpHideRates(rec.payEmpHideRates != 0);
    for (int i = 0; i < Prefs::kStoredExtraDataRefs; ++i) {
        p.YTDRefs()[size_t(i)] = {rec.YTDRefs[i].year, rec.YTDRefs[i].recNum};
        p.W2Refs()[size_t(i)] = {rec.W2Refs[i].year, rec.W2Refs[i].recNum};
    }
    // The template takes its own share from the record, so the later dates must be back in rec by
    // now; of the four dates, just ytdEndDate is set directly here.
    p.empTemplate().SetFromPref3DiskStructure(rec);
    p.setPayRollPswd(verifierFromLegacy(reinterpret_cast<const uint8_t*>(rec.payRollPswd), kPasswordBytes));
    p.setYtdEndDate(rec.ytdEndDate);
}

BLOB Pref3SaveToStore(PrefsCompanyConnection*, const Prefs& p) {
    Pref3DiskType40 rec{};
    rec.payrollState = p.payrollState();
    rec.payrollAccnt = p.payrollAccnt();
    rec.tfpbits = packBits(kPayrollBits, &p);
    rec.payEmpHideRates = p.payEmpHideRates() ? 1 : 0;
    for (int i = 0; i < Prefs::kStoredExtraDataRefs; ++i) {
        rec.YTDRefs[i] = {p.YTDRefs()[size_t(i)].year, p.YTDRefs()[size_t(i)].recNum};
        rec.W2Refs[i] = {p.W2Refs()[size_t(i)].year, p.W2Refs()[size_t(i)].recNum};
    }
    p.empTemplate().PutToPref3DiskStructure(rec);
    rec.ytdEndDate = p.ytdEndDate();
    return recordBLOBWithDates(kPrefRecordPayroll, rec, kPref3Dates);
}

// ---- Record 9 ---------------------------------------------------------------------------------------

std::optional<BLOB> TEJDefaultStore() {
    TEJDiskType40 rec{};
    rec.bits = packBits(kTimeTrackingBits, nullptr);
    for (int i = 0; i < Prefs::kJobStatusCount; ++i)
        PrefTextToField(rec.jobStatusString[i], GetIndNSString(kJobStates, uint16_t(i)));
    rec.firstDayOfWorkWeek = 1;
    rec.defaultTimeSheetType = 1;
    // A side effect on the live object: this flag has no bit in the record, so it is set here and
    // not by TEJReadFromStore. It happens whenever the default record is made, even if the record
    // is not applied.
    PrefGetPref()->setIsCustJobTrackingActive(true);
    return recordBLOB(kPrefRecordTimeTracking, &rec);
}

void TEJReadFromStore(Prefs& p, const BLOB* blob) {
    const auto rec = readRecord<TEJDiskType40>(kPrefRecordTimeTracking, blob);
    unpackBits(kTimeTrackingBits, rec.bits, p);
    for (int i = 0; i < Prefs::kJobStatusCount; ++i)
        p.setJobStatusString(i, PrefTextFromField(rec.jobStatusString[i]));
    p.setFirstDayOfWorkWeek(rec.firstDayOfWorkWeek);
    p.setDefaultTimeSheetType(rec.defaultTimeSheetType);
}

BLOB TEJSaveToStore(PrefsCompanyConnection*, const Prefs& p) {
    TEJDiskType40 rec{};
    rec.bits = packBits(kTimeTrackingBits, &p);
    for (int i = 0; i < Prefs::kJobStatusCount; ++i)
        PrefTextToField(rec.jobStatusString[i], p.jobStatusString(i));
    rec.firstDayOfWorkWeek = p.firstDayOfWorkWeek();
    rec.defaultTimeSheetType = p.defaultTimeSheetType();
    return recordBLOB(kPrefRecordTimeTracking, &rec);
}

namespace {
DiskPrefsList group(int16_t recNum, std::optional<BLOB> (*def)(), void (*read)(Prefs&, const BLOB*),
                    BLOB (*write)(PrefsCompanyConnection*, const Prefs&)) {
    DiskPrefsList g;
    g.kind = kPrefGroupCompany;
    g.recNum = recNum;
    g.defaultProc = def;
    g.readProc = read;
    g.writeProc = write;
    return g;
}
} // namespace

// The map is made at the first load and afterwards refilled in place, so other holders of the
// shared pointer see the new bits. Stored bytes are cut or padded with zeros to the map's size.
void OneTimeLoadMapFromPrefs(const Pref1DiskType40& rec, Prefs& p) {
    auto map = p.sharedOneTimeMsgMap();
    if (!map) {
        map = std::make_shared<TFBitMap>(Prefs::kOneTimeMsgBits);
        p.setHOneTimeMsgMap(map);
    }
    std::vector<uint8_t> bits(rec.oneTimeMsgs, rec.oneTimeMsgs + sizeof rec.oneTimeMsgs);
    bits.resize(map->byteCount(), 0);
    map->setElements(std::move(bits));
}

void OneTimeSaveMapToPrefs(Pref1DiskType40& rec, const Prefs& p) {
    // The smaller of the two sizes bounds the copy. Without a map the field is left as the caller
    // prepared it, which is zeros in Pref1SaveToStore.
    if (const TFBitMap* map = p.hOneTimeMsgMap())
        std::memcpy(rec.oneTimeMsgs, map->bitfield(), std::min(sizeof rec.oneTimeMsgs, map->byteCount()));
}

int32_t PrefsRptFormatDiskSize() {
    return 1626;
}

BLOB PrefsRptFormatToDisk(const ReportFormat& format, int32_t byteOrder) {
    const Pref2DiskType40 rec = formatToRecord(format, PrefGetPref()->companyName());
    // An order other than big counts as little. The big form is converted through the layout
    // directly, since the common path takes no byte order.
    const int32_t order = byteOrder == kByteOrderBig ? kByteOrderBig : kByteOrderLittle;
    if (order == kByteOrderLittle)
        return PrefRecordToBLOB(kPrefRecordReports, &rec);
    const auto bytes = PrefRecordLayout(kPrefRecordReports)->MemToDiskBytes(kHostByteOrder, order, &rec);
    return BLOB(bytes.data(), qsizetype(bytes.size()), order);
}

void PrefsDiskToRptFormat(ReportFormat& format, const BLOB& blob, int32_t byteOrder) {
    // Works on its own value, so the caller's blob keeps its byte order. A byteOrder that is
    // neither of the two constants leaves the blob's order in force.
    BLOB value = blob;
    if (byteOrder == kByteOrderLittle || byteOrder == kByteOrderBig)
        value.setByteOrder(byteOrder);
    Pref2DiskType40 rec{};
    if (value.length() > 0)
        PrefRecordFromBLOB(kPrefRecordReports, value, &rec);
    recordToFormat(rec, format);
}

QString PrefMakePasswordVerifier(const QString& password) {
    return password.isEmpty() ? QString(QLatin1String("")) : PasswordVerifier::make(password);
}

// An empty verifier matches nothing, not even an empty password, so a caller has to test
// separately whether a password is set at all.
bool PrefPasswordMatches(const QString& verifier, const QString& password) {
    return !verifier.isEmpty() && PasswordVerifier::verify(password, verifier);
}

std::vector<DiskPrefsList> PrefCompanyRecordGroups() {
    // The order counts: groups are read as listed, and the default of record 4 uses the company
    // name that the reader of record 3 has set just before.
    return {
        group(kPrefRecordGeneral, Pref1DefaultStore, Pref1ReadFromStore, Pref1SaveToStore),
        group(kPrefRecordReports, Pref2DefaultStore, Pref2ReadFromStore, Pref2SaveToStore),
        group(kPrefRecordPayroll, Pref3DiskDefault, Pref3ReadFromStore, Pref3SaveToStore),
    };
}

// Not in the list above: TEJInitPrefs registers this group, and the bulk passes leave record 9
// alone until that call.
DiskPrefsList PrefTimeTrackingGroup() {
    return group(kPrefRecordTimeTracking, TEJDefaultStore, TEJReadFromStore, TEJSaveToStore);
}
