// The company preferences of an older file: Mac files hold the four groups in the store's own layouts and
// they are copied; files of the other edition hold them in that edition's layouts and are mapped field by
// field, with their statement and contact settings, the program's reminders and the Admin's password on
// the way. Passwords never reach the new store: the company settings keep their verifiers.

#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/MemReportMapper.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "convert/legacy/LegacyUserRecords.h"
#include "core/base/Exceptions.h"
#include "dict/PrefRecords.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "prefs/PrefGroups.h"
#include "prefs/PrefRecords.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int16_t kSingleRecordIndex = 6;
constexpr int32_t kPerUserKey = 33;
constexpr uint32_t kDynamicRecord = 62;

// A text field copied within both bounds; the copy always ends with its NUL.
template <size_t N, size_t M>
void copyText(char (&to)[N], const char (&from)[M]) {
    // One place is kept for the NUL, and the source is not read past its end even if it has none:
    // from 42 characters into 32, at most 31 are copied.
    const size_t n = std::min(N - 1, M);
    std::memset(to, 0, N);
    std::memcpy(to, from, qstrnlen(from, n));
}

// The size bounds the search for the NUL, so a field filled to its last byte is read correctly.
// The bytes are taken as Latin-1, and blanks at both ends are dropped.
QString text(const char* from, size_t size) {
    return QString::fromLatin1(from, qsizetype(qstrnlen(from, size))).trimmed();
}

// The password a record holds, taken out of it: the field is zeroed.
QString takePassword(void* field, size_t size) {
    // A caller that goes on to store the same record must do this first, or the password would be
    // written out with it.
    auto* bytes = static_cast<char*>(field);
    const QString password = QString::fromUtf8(bytes, qsizetype(qstrnlen(bytes, size)));
    std::memset(field, 0, size);
    return password;
}

// Moves a single bit to a new position and clears the rest: bit 22 of 0x00400000 moved to position
// 2 gives 4.
uint32_t bit(uint32_t value, int from, int to) {
    return ((value >> from) & 1u) << to;
}

// Caps a choice at the highest value two bits can hold. An invType of 7 shifted to bit 10 would
// otherwise spill into bit 12; capped, it sets bits 10 and 11.
uint32_t clamp3(int value) {
    return uint32_t(std::min(value, 3));
}

// A record of one of the other edition's layouts, in memory; false when it is not in the file.
template <class Record>
bool readRecord(const QByteArray& stored, const DataDictInfo& layout, int order, Record& record) {
    // DiskToMem writes straight into the record's memory, which is sound only for a type that can
    // be copied byte by byte.
    static_assert(std::is_trivially_copyable_v<Record>);
    if (stored.isEmpty())
        return false;
    // A record shorter than the layout, as an earlier version may leave, has zeros for the fields
    // it lacks.
    std::vector<uint8_t> disk(size_t(std::max<int16_t>(layout.diskSize(), 1)), 0);
    std::copy_n(stored.constData(), std::min(disk.size(), size_t(stored.size())), disk.begin());
    layout.DiskToMem(order, kHostByteOrder, &record, disk.data(), int16_t(disk.size()),
                     int16_t(sizeof record), false);
    return true;
}

// The company address as one text: its lines up to the last of lines 2 to 5 that holds something.
QString joinedAddress(const char (*lines)[42], int count) {
    QStringList parts;
    // Each line is 42 characters wide and need not hold a NUL, so the width is passed along.
    for (int k = 0; k < count; ++k)
        parts << text(lines[k], 42);
    // Empty lines are dropped from the end only: "1 Main St", "", "Springfield", "", "" keeps its
    // gap and becomes three lines. The first line stays even when empty, so the result of an empty
    // address is an empty text.
    while (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char('\n'));
}

// Builds the first bit word of the general preferences. Group1 is either of the two layouts of
// that record, whose fields share their names. The result starts from the few bits of start that
// are kept, and the rest are added by OR, so a bit must not be both kept and set from a field.
template <class Group1>
uint32_t group1Bits(const Group1& g, const OtherPref1UserDiskType* user, uint32_t start) {
    // Bits 7, 15 and 19 stay as in a new record; so do the per-user ones without a per-user record.
    uint32_t bits = start & ((1u << 7) | (1u << 15) | (1u << 19));
    // These are exactly the positions that the user block further down fills: 2, 16 to 18, 20 and
    // 23.
    if (!user)
        bits |= start & ((1u << 2) | (7u << 16) | (1u << 20) | (1u << 23));
    // The place in this array is the bit number. The zero at place 2 is a filler, since that bit
    // comes from the per-user record, and the loop leaves it out.
    const uint8_t flags[] = {g.warnDupBill, g.useClasses, 0,           g.auditEnabled,
                             g.useANumbers, g.autoApply,  g.warnDupInv};
    for (int k : {0, 1, 3, 4, 5, 6})
        bits |= uint32_t(flags[k] & 1) << k;
    bits |= uint32_t(g.requireAccnts & 1) << 8 | uint32_t(g.salesTaxEnabled & 1) << 9;
    // A two-bit choice in bits 10 and 11.
    bits |= clamp3(g.invType) << 10;
    bits |= uint32_t(g.custTracking & 1) << 13 | uint32_t(g.showLowestSub & 1) << 14;
    bits |= uint32_t(g.cashBasis & 1) << 21 | uint32_t(g.ageFromTxDate & 1) << 22;
    // These five go to bits 24 to 28 in this order, so a change of order changes their meaning in
    // the store.
    const uint8_t later[] = {g.isSampleData, g.fullVoucher, g.printedCheckDate, g.startPayee, g.warnDupCheck};
    for (int k = 0; k < 5; ++k)
        bits |= uint32_t(later[k] & 1) << (24 + k);
    // taxCollected takes bits 29 and 30, just below the top bit; the mask keeps a larger value
    // from reaching bit 31.
    bits |= uint32_t(g.taxCollected & 3) << 29 | uint32_t(g.trackReimbAccnts & 1) << 31;
    if (user) {
        // The per-user settings sit elsewhere in their own words: bits 24 to 26 of bits1 become 16
        // to 18, bit 28 becomes 20, and bit 4 of bits3 becomes 23.
        bits |= bit(user->bits2, 22, 2);
        for (int k = 0; k < 3; ++k)
            bits |= bit(user->bits1, 24 + k, 16 + k);
        bits |= bit(user->bits1, 28, 20) | bit(user->bits3, 4, 23);
    }
    return bits;
}

// Builds the second bit word in the same way as group1Bits, but from the general and the dynamic
// record together. Bits 8 to 10 and 29 to 31 have no source here and keep their value from start.
template <class Group1>
uint32_t group1Bits2(const Group1& g, const OtherDynamicPrefsDiskType& dyn, uint32_t start) {
    uint32_t bits = start & ((7u << 8) | (7u << 29));
    // vatCollected is two bits wide, so with vatEnabled 1, vatCollected 2 and vatCombined 1 the
    // low four bits are 1 + 4 + 8 = 13.
    bits |= uint32_t(g.vatEnabled & 1) | uint32_t(g.vatCollected & 3) << 1 | uint32_t(g.vatCombined & 1) << 3;
    bits |= uint32_t(g.reconRptType & 3) << 4 | uint32_t(g.printFinChrg & 1) << 6 |
            uint32_t(g.warnDupPO & 1) << 7;
    bits |= uint32_t(g.inventory & 1) << 11 | uint32_t(g.warnZeroQOH & 1) << 12;
    // csType fills bits 13 and 14, cmType bits 16 and 17.
    bits |= clamp3(g.csType) << 13 | clamp3(g.cmType) << 16;
    // The place in this array plus 19 is the bit number, so the seven flags fill bits 19 to 25.
    const uint8_t later[] = {g.finChrgAgeFromTx,  g.sortEmpByLastName,    g.assessFConFC,
                             g.printTaxIndicator, g.applyExistingCredits, g.tf1099Enabled,
                             g.rptShowAccntDesc};
    for (int k = 0; k < 7; ++k)
        bits |= uint32_t(later[k] & 1) << (19 + k);
    // The two statement choices come from the dynamic record and follow directly on the flags, in
    // bits 26 to 28.
    bits |= (dyn.stmtForCustomers & 3u) << 26 | uint32_t(dyn.stmtPrintOne & 1) << 28;
    return bits;
}

// Fills the store's general record from up to three records: the general one, the dynamic one with
// its running counters and statement settings, and the per-user one, which may be null. The three
// password fields are not copied; mapWinGroup1 turns those it takes into verifiers.
template <class Group1>
void fillGroup1(Pref1DiskType40& mac, const Group1& g, const OtherDynamicPrefsDiskType& dyn,
                const OtherPref1UserDiskType* user) {
    // mac.bits is passed in as the start value and then replaced, so it must still hold what a new
    // record holds. The same goes for bits2 below.
    mac.bits = group1Bits(g, user, mac.bits);
    mac.fiscalBegin = g.fiscalBegin;
    mac.autoTaxVendor = g.autoTaxVendor;
    mac.autoTaxRate = g.autoTaxRate;
    copyText(mac.autoTaxDistrict, g.autoTaxDistrict);
    // Without a per-user record the default accounts, the one-time messages and the menu groups
    // keep the values of a new record.
    if (user) {
#define TF_FROM_USER(field) mac.field = user->field
        TF_FROM_USER(invoiceAccnt);
        TF_FROM_USER(checkingAccnt);
        TF_FROM_USER(ccardAccnt);
        TF_FROM_USER(genJrnlAccnt);
        TF_FROM_USER(enterBillAccnt);
        TF_FROM_USER(creditMemoAccnt);
        TF_FROM_USER(reconAccnt);
        TF_FROM_USER(ARdiscountAccnt);
        TF_FROM_USER(billCheckAccnt);
        TF_FROM_USER(inventoryAssetAccnt);
        TF_FROM_USER(inventoryAdjustAccnt);
        TF_FROM_USER(APdiscountAccnt);
        TF_FROM_USER(defaultMarkupAccnt);
        TF_FROM_USER(defaultDepositAccnt);
#undef TF_FROM_USER
        // The size is that of the target field, so the source array must be at least as large.
        std::memcpy(mac.oneTimeMsgs, user->oneTimeMsgs, sizeof mac.oneTimeMsgs);
        std::memcpy(mac.menuGroupPrefs, user->menuGroupPrefs, sizeof mac.menuGroupPrefs);
    }
    mac.taxAppMeth = g.taxAppMeth;
    mac.transNum = dyn.transNum;
    mac.createTime = g.createTime;
    copyText(mac.companyName, g.companyName);
    for (int k = 0; k < 5; ++k)
        copyText(mac.addr[k], g.addr[k]);
    copyText(mac.empID, g.empID);
    // Dates are converted, not copied. One that the store's layout cannot hold shows up later,
    // when PrefRecordToBLOB gives an empty blob in mapWinGroup1.
    mac.lastStmtDate = GetDate(dyn.lastStmtDate);
    mac.datePswdDate = GetDate(g.OBSOLETE_datePswdDate);
    mac.billDueDateDelay = g.billDueDateDelay;
    copyText(mac.defaultFOB, g.defaultFOB);
    // The ship method, the thirty payroll accounts and the two bit words: 33 16-bit values in a row.
    std::memcpy(&mac.defaultShipMeth, &g.defaultShipMeth, 33 * sizeof(int16_t));
    mac.timesHelpUsed = dyn.timesHelpUsed;
    mac.timesProgUsed = dyn.timesProgUsed;
    mac.companyType = g.companyType;
    mac.stmtSuppressZeroBals = dyn.stmtSuppressZeroBals;
    mac.bits2 = group1Bits2(g, dyn, mac.bits2);
    mac.reimbExpVatCode = g.reimbExpVatCode;
    copyText(mac.vatRegistrationID, g.vatRegistrationID);
    mac.vatQuarterBegin = g.vatQuarterBegin;
    mac.vatAgency = g.vatAgency;
    mac.vatTrackMethod = g.vatTrackMethod;
    mac.percentageRate = dyn.percentageRate;
    mac.minFinChrg = g.minFinChrg;
    mac.gracePeriod = g.gracePeriod;
    mac.finChrgAccnt = dyn.finChrgAccnt;
    mac.finChrgDocNum = dyn.finChrgDocNum;
    mac.auditTimeStamp = g.auditTimeStamp;
    mac.defaultTaxItem = g.defaultTaxItem;
    // The count is held to the five entries that the loop below copies, so a damaged count of 9
    // becomes 5 and a negative one 0. The entries themselves are copied whatever the count says.
    mac.numStateInfo = int16_t(std::clamp<int>(g.numStateInfo, 0, 5));
    for (int k = 0; k < 5; ++k) {
        mac.stateInfo[k].state = g.stateInfo[k].state;
        copyText(mac.stateInfo[k].stateID, g.stateInfo[k].stateID);
    }
    mac.defaultMarkup = g.defaultMarkup;
    copyText(mac.finChrgTitle, g.finChrgTitle);
    copyText(mac.winBackupFile.drive, g.winBackupFile.drive);
    copyText(mac.winBackupFile.file, g.winBackupFile.file);
    copyText(mac.macBackupFile.drive, g.macBackupFile.drive);
    copyText(mac.macBackupFile.file, g.macBackupFile.file);
    mac.lastBackup = dyn.lastBackup;
    copyText(mac.lastCashSaleDocNo, dyn.lastCashSaleDocNo);
    mac.taxBegin = g.taxBegin;
    mac.incomeTaxForm = g.incomeTaxForm;
    mac.pmtItemDepositType = g.pmtItemDepositType;
    mac.cashSaleDepositType = g.cashSaleDepositType;
    mac.recPmtsDepositType = g.recPmtsDepositType;
    mac.defaultRegEntryDateChoice = g.defaultRegEntryDateChoice;
    mac.country = g.country;
    mac.startDate = GetDate(g.startDate);
    mac.coType = g.coType;
    copyText(mac.legalName, g.legalName);
    // Statement types above 3 are stored as 3.
    mac.stmtType = int16_t(std::min<int>(g.stmtType, 3));
    mac.rptAccntShow = g.rptAccntShow;
}

// The statement and contact settings of the one "Preferences" object.
template <class Group1>
QVariantMap contactSettings(const Group1& g, const OtherDynamicPrefsDiskType& dyn) {
    QVariantMap map;
    map.insert(QStringLiteral("stmtBalForwardOrOpenTxn"), qint64(dyn.stmtBalForwardOrOpenTxn));
    // The flags are reduced to 0 or 1 here, whatever nonzero value the record holds.
    map.insert(QStringLiteral("stmtIncludeTxnPastDue"), int(dyn.stmtIncludeTxnPastDue != 0));
    map.insert(QStringLiteral("stmtDaysPastDue"), int(dyn.stmtDaysPastDue));
    map.insert(QStringLiteral("stmtShowInvoiceDetail"), int(dyn.stmtShowInvoiceDetail != 0));
    map.insert(QStringLiteral("stmtPrintInOrderByZip"), int(dyn.stmtPrintInOrderByZip != 0));
    map.insert(QStringLiteral("stmtSuppressBalLessThan"), int(dyn.stmtSuppressBalLessThan != 0));
    map.insert(QStringLiteral("stmtSuppressNoAcctActivity"), int(dyn.stmtSuppressNoAcctActivity != 0));
    map.insert(QStringLiteral("stmtSuppressInactiveCusts"), int(dyn.stmtSuppressInactiveCusts != 0));
    map.insert(QStringLiteral("stmtPrintDueDate"), int(dyn.stmtPrintDueDate != 0));
    map.insert(QStringLiteral("phoneNumber"), text(g.phoneNum, sizeof g.phoneNum));
    map.insert(QStringLiteral("faxNumber"), text(g.faxNum, sizeof g.faxNum));
    map.insert(QStringLiteral("emailAddress"), text(g.emailAddr, sizeof g.emailAddr));
    map.insert(QStringLiteral("companyWebSite"), text(g.webSiteAddr, sizeof g.webSiteAddr));
    map.insert(QStringLiteral("billingAddr"), joinedAddress(g.addr, 5));
    char shipping[5][42] = {};
    // Compilation stops if the layout's shipping address is ever anything but five lines of 42
    // characters, since the copy below relies on that size.
    static_assert(sizeof shipping == sizeof dyn.stAddr);
    // The copy gives joinedAddress the rows of 42 characters it takes.
    std::memcpy(shipping, dyn.stAddr, sizeof shipping);
    map.insert(QStringLiteral("shippingAddr"), joinedAddress(shipping, 5));
    map.insert(QStringLiteral("shippingName"), text(dyn.stCompanyName, sizeof dyn.stCompanyName));
    return map;
}

// The reminders go to the running program's own Prefs object and not into the new store. Without
// such an object they are left as they are.
template <class Group1>
void setReminders(const Group1& g) {
    Prefs* prefs = PrefGetPref();
    if (!prefs)
        return;
// Pairs a field of the record with the setter of the matching name: remindBillDays is passed to
// setRemindBillDays.
#define TF_REMINDER(name, Name) prefs->set##Name(g.name)
    TF_REMINDER(remindBillDays, RemindBillDays);
    TF_REMINDER(remindCheckDays, RemindCheckDays);
    TF_REMINDER(remindMemTxDays, RemindMemTxDays);
    TF_REMINDER(remindInvoiceDays, RemindInvoiceDays);
    TF_REMINDER(remindCashSaleDays, RemindCashSaleDays);
    TF_REMINDER(remindInvoiceDueDays, RemindInvoiceDueDays);
    TF_REMINDER(remindPaycheckDays, RemindPaycheckDays);
    TF_REMINDER(remindDispUF, RemindDispUF);
    TF_REMINDER(remindDispBills, RemindDispBills);
    TF_REMINDER(remindDispChecks, RemindDispChecks);
    TF_REMINDER(remindDispMemTx, RemindDispMemTx);
    TF_REMINDER(remindDispInvoice, RemindDispInvoice);
    TF_REMINDER(remindDispCashSale, RemindDispCashSale);
    TF_REMINDER(remindDispReorder, RemindDispReorder);
    TF_REMINDER(remindDispInvoiceDue, RemindDispInvoiceDue);
    TF_REMINDER(remindDispPOs, RemindDispPOs);
    TF_REMINDER(remindDispPaychecks, RemindDispPaychecks);
    TF_REMINDER(remindDispToDo, RemindDispToDo);
#undef TF_REMINDER
}

// The two layouts have font types of their own, so each font passes through the common
// GlueDiskFontInfo. That leaves the scaling to CopyGlueDiskFontInfo alone, and the casts on the
// way out return the values to the field types of the target.
template <class To, class From>
void copyFont(To& to, const From& from, bool scale) {
    GlueDiskFontInfo in;
    in.height = from.height;
    in.weight = from.weight;
    std::memcpy(in.faceName, from.faceName, sizeof in.faceName);
    in.pitchFamily = from.pitchFamily;
    in.red = uint16_t(from.color.red);
    in.green = uint16_t(from.color.green);
    in.blue = uint16_t(from.color.blue);
    in.flgs = uint16_t(from.flgs);
    GlueDiskFontInfo out;
    CopyGlueDiskFontInfo(&out, in, scale);
    to.height = out.height;
    to.weight = out.weight;
    std::memcpy(to.faceName, out.faceName, sizeof to.faceName);
    to.pitchFamily = out.pitchFamily;
    to.color.red = decltype(to.color.red)(out.red);
    to.color.green = decltype(to.color.green)(out.green);
    to.color.blue = decltype(to.color.blue)(out.blue);
    to.flgs = decltype(to.flgs)(out.flgs);
}

} // namespace

// Sets the default report format and touches no other part of mac, so the caller must start from
// an initialised record. The scale flag goes unchanged to every font, the _mac set included.
void MapWinPrefs(const OtherPref2DiskType& win, Pref2DiskType40& mac, bool scale) {
    auto& to = mac.defaultRptFormat;
    const auto& from = win.defaultRptFormat;
    to.flags = from.flags;
    // Two separate fields become two bits of one word: showBasis 1 and showTime 1 give 3,
    // showBasis alone gives 2.
    to.moreFlags = int16_t(from.showBasis * 2 | from.showTime);
    to.dateFormat = from.dateFormat;
    copyText(to.companyName, from.companyName);
    copyText(to.reportExtraLine, from.reportExtraLine);
    to.numFormat = from.numFormat;
    copyFont(to.colLabels, from.colLabels, scale);
    copyFont(to.rowLabels, from.rowLabels, scale);
    copyFont(to.data, from.data, scale);
    copyFont(to.totals, from.totals, scale);
    copyFont(to.company, from.company, scale);
    copyFont(to.title, from.title, scale);
    copyFont(to.subTitle, from.subTitle, scale);
    copyFont(to.date, from.date, scale);
    copyFont(to.pageNum, from.pageNum, scale);
    copyFont(to.transLine, from.transLine, scale);
    copyFont(to.time, from.time, scale);
    copyFont(to.basis, from.basis, scale);
    to.iSizeAllCols = from.iSizeAllCols;
    copyText(to.reportTitle, from.reportTitle);
    copyText(to.reportSubTitle, from.reportSubTitle);
    // This second set has ten fonts against twelve above; time and basis have no _mac font.
    copyFont(to.colLabels_mac, from.colLabels_mac, scale);
    copyFont(to.rowLabels_mac, from.rowLabels_mac, scale);
    copyFont(to.data_mac, from.data_mac, scale);
    copyFont(to.totals_mac, from.totals_mac, scale);
    copyFont(to.company_mac, from.company_mac, scale);
    copyFont(to.title_mac, from.title_mac, scale);
    copyFont(to.subTitle_mac, from.subTitle_mac, scale);
    copyFont(to.date_mac, from.date_mac, scale);
    copyFont(to.pageNum_mac, from.pageNum_mac, scale);
    copyFont(to.transLine_mac, from.transLine_mac, scale);
}

namespace {

// Copies the three fields one at a time, since the entries are of different types in the two
// layouts. It serves the custom and the hourly items alike.
template <class To, class From>
void copyPayItems(To& to, const From& from) {
    to.payItem = from.payItem;
    to.amount = from.amount;
    to.limit = from.limit;
}

// Maps the payroll defaults. The payroll password and the year tables are not carried over here:
// mapWinGroup3 takes the password from win itself, and the tables stay as the caller initialised
// them.
void mapGroup3(Pref3DiskType40& mac, const OtherPref3DiskType& win) {
    // Three runs of bits change position: bit 0 goes to 7, bits 1 to 3 to 9 to 11, and bits 4 to 6
    // to 13 to 15. A source of 0x13 gives 0x2280. The targets are cleared first, and the other
    // bits of mac.tfpbits stay.
    const uint32_t moved = (1u << 7) | (7u << 9) | (7u << 13);
    mac.tfpbits = (mac.tfpbits & ~moved) | bit(win.tfpbits, 0, 7) | ((win.tfpbits >> 1) & 7u) << 9 |
                  ((win.tfpbits >> 4) & 7u) << 13;
    mac.payEmpHideRates = win.payEmpHideRates;
    mac.salary = win.salary;
    mac.payPeriod = win.payPeriod;
    mac.clas = win.clas;
    // The older layout has room for 10 and 8 of them; a count is never more than the entries there.
    mac.numCustomPayItems = int16_t(std::clamp<int>(win.numCustomPayItems, 0, 10));
    // All ten entries are copied even when the count is lower, so the count decides which of them
    // are in use.
    for (int k = 0; k < 10; ++k)
        copyPayItems(mac.customPayItems[k], win.customPayItems[k]);
    mac.numHourlyPayItems = int16_t(std::clamp<int>(win.numHourlyPayItems, 0, 8));
    for (int k = 0; k < 8; ++k)
        copyPayItems(mac.hourlyPayItems[k], win.hourlyPayItems[k]);
    for (int k = 0; k < 2; ++k) {
        mac.localTaxPayItems[k].payItem = win.localTaxPayItems[k].payItem;
        mac.localTaxPayItems[k].locality = win.localTaxPayItems[k].locality;
        copyText(mac.localTaxPayItems[k].w2LocName, win.localTaxPayItems[k].w2LocName);
    }
    // Hours are held as time values in the older layout and as balances in the store's, so the
    // eight sick and vacation fields are converted and not assigned.
    mac.sickHrsRate = TimeType2BalType(win.sickHrsRate);
    mac.sickAccrued = TimeType2BalType(win.sickAccrued);
    mac.sickLimit = TimeType2BalType(win.sickLimit);
    mac.sickUsed = TimeType2BalType(win.sickUsed);
    mac.vacationHrsRate = TimeType2BalType(win.vacationHrsRate);
    mac.vacationAccrued = TimeType2BalType(win.vacationAccrued);
    mac.vacationLimit = TimeType2BalType(win.vacationLimit);
    mac.vacationUsed = TimeType2BalType(win.vacationUsed);
    mac.lastCheckMaster = win.lastCheckMaster;
    mac.hireDate = GetDate(win.hireDate);
    mac.releaseDate = GetDate(win.releaseDate);
    mac.lastCheckDate = GetDate(win.lastCheckDate);
    mac.lastCheckHours = win.lastCheckHours;
    mac.fedFilingStatus = win.fedFilingStatus;
    mac.fedAllowances = win.fedAllowances;
    mac.fedExtra = win.fedExtra;
    mac.stateSWH = win.stateSWH;
    mac.stateSDI = win.stateSDI;
    mac.stateSUI = win.stateSUI;
    mac.payItemSWH = win.payItemSWH;
    mac.payItemSDI = win.payItemSDI;
    mac.payItemSUI = win.payItemSUI;
    mac.stateFilingStatus = win.stateFilingStatus;
    mac.stateAllowances = win.stateAllowances;
    mac.stateExtra = win.stateExtra;
    // The source field has another name, stateMisc1.
    copyText(mac.stateMisc, win.stateMisc1);
    mac.subjectToFedTax = win.subjectToFedTax;
    mac.subjectToSSEC = win.subjectToSSEC;
    mac.subjectToMCARE = win.subjectToMCARE;
    mac.subjectToFUTA = win.subjectToFUTA;
    mac.timeCardEmployee = win.timeCardEmployee;
    mac.timeCardState = win.timeCardState;
    mac.clearSick = win.clearSick;
    mac.clearVac = win.clearVac;
    mac.sickAccruePerPay = win.sickAccruePerPay;
    mac.vacAccruePerPay = win.vacAccruePerPay;
    mac.templateWasUsed = win.templateWasUsed;
    mac.payrollState = win.payrollState;
}

// Returns ten entries, empty slots included; walkPayrollYears skips those with a zero key. The
// year-to-date and the W-2 table have types of their own, hence the two overloads.
std::vector<CIndexToDB::PayrollYearRef> yearTable(const Pref3DiskType40::YTDRefs_t (&refs)[10]) {
    std::vector<CIndexToDB::PayrollYearRef> out;
    for (const auto& r : refs)
        out.push_back({r.year, r.recNum});
    return out;
}

std::vector<CIndexToDB::PayrollYearRef> yearTable(const Pref3DiskType40::W2Refs_t (&refs)[10]) {
    std::vector<CIndexToDB::PayrollYearRef> out;
    for (const auto& r : refs)
        out.push_back({r.year, r.recNum});
    return out;
}

} // namespace

// Writes the verifier made from the password, not the password. An empty password writes no
// setting at all, so a missing key means that none was set.
void CIndexToDB::writePasswordVerifier(const char* key, const QString& password) {
    if (!password.isEmpty())
        writeCompanySetting(QString::fromLatin1(key), PrefMakePasswordVerifier(password));
}

void CIndexToDB::convertPreferences() {
    if (isWinFile())
        convertWinPreferences();
    else
        convertMacPreferences();
}

// Handles the four groups by the same steps: read, change what differs, store. A record that is
// missing or does not decode throws here, unlike in the other edition's functions, which report an
// error and return.
void CIndexToDB::convertMacPreferences() {
    const int order = CIndexFileByteOrder(*cfile());
    const auto read = [&](int16_t id, void* record) {
        const QByteArray stored = rawRecord(kSingleRecordIndex, 0, uint32_t(id));
        // The empty test comes first, so a missing record and one that cannot be decoded fail
        // alike.
        ThrowIfNot(!stored.isEmpty() && PrefRecordFromBLOB(id, BLOB(order, stored), record));
    };
    const auto store = [&](int16_t id, const void* record) {
        // The record is encoded anew, so the blob is stored with the byte order PrefRecordToBLOB
        // gives it and not the file's. An empty blob means that the encoding failed.
        const BLOB blob = PrefRecordToBLOB(id, record);
        ThrowIfNot(blob.length() > 0);
        writeBLOB(QStringLiteral("blobs"), uint32_t(id), blob.data().constData(), uint32_t(blob.length()),
                  blob.byteOrder());
    };

    Pref1DiskType40 general{};
    read(kPrefRecordGeneral, &general);
    // Values of 3 and more are brought into the range 0 to 2: 256 becomes 1, and any other, such
    // as 512, becomes 2.
    if (general.rptAccntShow >= 3)
        general.rptAccntShow = general.rptAccntShow == 256 ? 1 : 2;
    // All three passwords must be taken out before the store call below. takePassword zeroes the
    // fields, and general is written as it then stands.
    writePasswordVerifier(kOwnerPswdKey, takePassword(general.ownerPswd, sizeof general.ownerPswd));
    writePasswordVerifier(kDataEntryPswdKey,
                          takePassword(general.dataEntryPswd, sizeof general.dataEntryPswd));
    writePasswordVerifier(kDatePswdKey, takePassword(general.datePswd, sizeof general.datePswd));
    store(kPrefRecordGeneral, &general);

    Pref2DiskType40 reports{};
    // Nothing is changed in this group; the round through the record still proves that it decodes
    // and brings it into the blob's byte order.
    read(kPrefRecordReports, &reports);
    store(kPrefRecordReports, &reports);

    Pref3DiskType40 payroll{};
    read(kPrefRecordPayroll, &payroll);
    // As with the general group, the password is zeroed in the record before it is stored.
    writePasswordVerifier(kPayRollPswdKey, takePassword(payroll.payRollPswd, sizeof payroll.payRollPswd));
    store(kPrefRecordPayroll, &payroll);
    // The year tables come from the payroll record just read, so these two calls must follow it.
    ConvertW2Adjustments(yearTable(payroll.W2Refs));
    ConvertPayItemYTD(yearTable(payroll.YTDRefs));

    TEJDiskType40 time{};
    read(kPrefRecordTimeTracking, &time);
    // The first day of the week counts from 1 in the file and from 0 in the store: 1 becomes 0 and
    // 7 becomes 6. A 0 stays 0 and does not become -1.
    time.firstDayOfWorkWeek = int16_t(std::max(time.firstDayOfWorkWeek - 1, 0));
    store(kPrefRecordTimeTracking, &time);

    // Mac files get fixed values for these two settings; for the other edition mapWinGroup1 takes
    // them from the general record.
    writeCompanySetting(QString::fromLatin1(kAutoCalculatePaymentsKey), QStringLiteral("YES"));
    writeCompanySetting(QString::fromLatin1(kAutoIncrGenJrlKey), QStringLiteral("NO"));
}

// The general group goes first because it also sets up the user list and checks the password. It
// returns no result, so a cancel is what stops the groups after it.
void CIndexToDB::convertWinPreferences() {
    const int order = CIndexFileByteOrder(*cfile());
    mapWinGroup1(order);
    if (isCancelled())
        return;
    OtherPref2DiskType win2{};
    // Without the report preferences the function ends here, and the payroll and time groups are
    // not mapped either.
    if (!readRecord(rawRecord(kSingleRecordIndex, 0, uint32_t(kPrefRecordReports)), *Pref2DiskType_DD(),
                    order, win2)) {
        TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord.Read failed"));
        return;
    }
    Pref2DiskType40 reports{};
    // Fonts are scaled unless the file came from the other edition and has been through a round
    // trip.
    MapWinPrefs(win2, reports, !isFromWindowsAndRoundTripped());
    const BLOB reportsBlob = PrefRecordToBLOB(kPrefRecordReports, &reports);
    writeBLOB(QStringLiteral("blobs"), uint32_t(kPrefRecordReports), reportsBlob.data().constData(),
              uint32_t(reportsBlob.length()), reportsBlob.byteOrder());
    mapWinGroup3(order);
    if (!isCancelled())
        mapWinGroup4(order);
}

void CIndexToDB::mapWinGroup1(int order) {
    // Files of version 32001 have a general record with a layout of its own. Both records are
    // declared, one of them is filled, and the generic lambda below maps whichever it was.
    const bool newest = cfileVersion() == 32001;
    OtherPref1DiskType g{};
    OtherPref1DiskType32001 g32001{};
    const QByteArray stored = rawRecord(kSingleRecordIndex, 0, uint32_t(kPrefRecordGeneral));
    if (!(newest ? readRecord(stored, *Pref1DiskType32001_DD(), order, g32001)
                 : readRecord(stored, *Pref1DiskType_DD(), order, g))) {
        TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord.Read failed"));
        return;
    }
    const auto map = [&](const auto& group1) {
        // These settings are written before the password check, so they are in the store even when
        // that check ends the mapping.
        writeCompanySetting(QString::fromLatin1(kAutoCalculatePaymentsKey),
                            group1.autoCalculatePayment ? QStringLiteral("YES") : QStringLiteral("NO"));
        writeCompanySetting(QString::fromLatin1(kAutoIncrGenJrlKey),
                            group1.autoNumberGJE ? QStringLiteral("YES") : QStringLiteral("NO"));
        SetCreateTime(group1.createTime, order);
        // The user list is set up before winPasswordFailed is asked. When the password has failed,
        // neither the general record nor a verifier is written.
        initUserList(false);
        if (winPasswordFailed()) {
            TF_CONVERT_ERROR(*this, QStringLiteral("Win Password Failed"));
            return;
        }
        if (isCancelled())
            return;
        OtherDynamicPrefsDiskType dyn{};
        // The dynamic record is required: without it the group ends with an error. The per-user
        // record below may be absent.
        if (!readRecord(rawRecord(kSingleRecordIndex, 0, kDynamicRecord), *DynPrefsDataInfo_DD(), order,
                        dyn)) {
            TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord.Read failed"));
            return;
        }
        OtherPref1UserDiskType user{};
        bool hasUser = false;
        // The per-user record is looked up in the list index under its key, with record number 0.
        // hasUser stays true only if the record was both found and unpacked.
        const QByteArray userBytes = rawRecord(kListIndex, kPerUserKey, 0, &hasUser);
        hasUser = hasUser && readRecord(userBytes, *Pref1UserDiskType_DD(), order, user);

        Pref1DiskType40 mac{};
        fillGroup1(mac, group1, dyn, hasUser ? &user : nullptr);
        // takePassword zeroes the field it reads and group1 is const, so the passwords are taken
        // from a copy.
        auto entered = group1;
        writePasswordVerifier(kDataEntryPswdKey,
                              takePassword(entered.dataEntryPswd, sizeof entered.dataEntryPswd));
        const QString owner = takePassword(entered.ownerPswd, sizeof entered.ownerPswd);
        // A password in m_winPassword takes the place of the owner's password in the record, which
        // is used only when the former is empty.
        writePasswordVerifier(kOwnerPswdKey, m_winPassword.isEmpty() ? owner : m_winPassword);
        m_winPassword.fill(QChar(0));
        m_winPassword.clear();
        const BLOB blob = PrefRecordToBLOB(kPrefRecordGeneral, &mac);
        // An empty blob is the sign of a date that does not fit the store's layout. The verifiers
        // above have been written by then; the record, the contact settings and the reminders have
        // not.
        if (blob.length() == 0) {
            TF_CONVERT_ERROR(*this,
                             QStringLiteral("The general preferences hold a date this file cannot keep."));
            return;
        }
        writeBLOB(QStringLiteral("blobs"), uint32_t(kPrefRecordGeneral), blob.data().constData(),
                  uint32_t(blob.length()), blob.byteOrder());
        // A file that has been through the round trip gets no "Preferences" object from here.
        if (!isFromWindowsAndRoundTripped())
            dictionaryToEntity(QStringLiteral("Preferences"), contactSettings(group1, dyn), {}, 0);
        setReminders(group1);
    };
    if (newest)
        map(g32001);
    else
        map(g);
}

// Maps the payroll group. The steps match those of the general group: read, map, take the password
// from the source record, encode, store.
void CIndexToDB::mapWinGroup3(int order) {
    OtherPref3DiskType win{};
    if (!readRecord(rawRecord(kSingleRecordIndex, 0, uint32_t(kPrefRecordPayroll)), *Pref3DiskType_DD(),
                    order, win)) {
        TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord.Read failed"));
        return;
    }
    Pref3DiskType40 payroll{};
    mapGroup3(payroll, win);
    writePasswordVerifier(kPayRollPswdKey, takePassword(win.payRollPswd, sizeof win.payRollPswd));
    const BLOB blob = PrefRecordToBLOB(kPrefRecordPayroll, &payroll);
    // As in mapWinGroup1, an empty blob is reported as a date that cannot be kept, and the year
    // tables are then not walked.
    if (blob.length() == 0) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The payroll preferences hold a date this file cannot keep."));
        return;
    }
    writeBLOB(QStringLiteral("blobs"), uint32_t(kPrefRecordPayroll), blob.data().constData(),
              uint32_t(blob.length()), blob.byteOrder());
    // Nothing of the other edition fills the year tables, so these find nothing; they run as for any file.
    ConvertW2Adjustments(yearTable(payroll.W2Refs));
    ConvertPayItemYTD(yearTable(payroll.YTDRefs));
}

// Maps the time tracking group, the last of the four. A missing record is reported and leaves the
// store without this blob.
void CIndexToDB::mapWinGroup4(int order) {
    OtherTEJDiskType win{};
    if (!readRecord(rawRecord(kSingleRecordIndex, 0, uint32_t(kPrefRecordTimeTracking)), *TEJDiskType_DD(),
                    order, win)) {
        TF_CONVERT_ERROR(*this, QStringLiteral("DBRecord.Read failed"));
        return;
    }
    TEJDiskType40 time{};
    // Bit 2 and the bits from 15 up are not taken from the file and keep the value of a new
    // record.
    const uint32_t taken = 0x7FFBu; // bits 0, 1 and 3 to 14
    time.bits = (time.bits & ~taken) | (win.bits & taken);
    // The job status texts are copied as one block, with the size of the target, so both layouts
    // must hold them in rows of the same width.
    std::memcpy(time.jobStatusString, win.jobStatusString, sizeof time.jobStatusString);
    // Ends each text at 12 characters, since the block copy does not make sure of a NUL.
    for (auto& status : time.jobStatusString)
        status[12] = 0;
    // The same step from 1-based to 0-based days as for Mac files: 2 becomes 1, and 0 stays 0.
    time.firstDayOfWorkWeek = int16_t(std::max(win.firstDayOfWorkWeek - 1, 0));
    time.defaultTimeSheetType = win.defaultTimeSheetType;
    const BLOB blob = PrefRecordToBLOB(kPrefRecordTimeTracking, &time);
    writeBLOB(QStringLiteral("blobs"), uint32_t(kPrefRecordTimeTracking), blob.data().constData(),
              uint32_t(blob.length()), blob.byteOrder());
}

} // namespace convert
