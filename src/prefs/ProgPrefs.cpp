/*
 * Moves the program preferences between the user defaults and a Prefs object, one key at a time.
 * Loading falls back to defaults for missing values and for choices out of range, and works some
 * fields out from others set just before, so the order of its steps matters. Each setter sends its
 * notice at once, so an observer called during a load can see later fields still holding their old
 * values. Saving writes what the object holds without checking it again, so a fallback taken at
 * load can be stored as if it had been chosen.
 */
#include "prefs/ProgPrefs.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"

#include "prefs/PrefText.h"
#include "prefs/PrefUserDefaults.h"
#include "prefs/Prefs.h"

#include <QCoreApplication>

#include <cstring>

namespace {
// Reader and writer share this size: ReadINIPrefString is given 130 and PrefTextFromField 129, so
// the two limits move together.
constexpr int32_t kPathTextSize = 130; // drive and file names keep at most 129 bytes
constexpr int32_t kBeepNameSize = 79;

// Holds the one backup folder provider. It starts empty, so it must be tested before it is called.
std::function<QUrl()>& defaultBackupURL() {
    static std::function<QUrl()> provider;
    return provider;
}

// A value outside low..high becomes the default, not the nearest bound: with 1, 3, 3 a stored 0
// and a stored 7 both give 3. The default itself is not checked, so callers must pass one that
// fits the range and a uint8_t.
uint8_t readChoice(int16_t key, int low, int high, int defaultValue) {
    const int32_t v = ReadINIPrefInt(key, defaultValue);
    // The range is tested on the 32-bit value, before narrowing. Cast first, a stored 257 would
    // turn into 1 and pass for a valid choice.
    return uint8_t(v < low || v > high ? defaultValue : v);
}

// Reminder day counts: -366..366, otherwise the default.
int16_t readDays(int16_t key, int defaultValue) {
    // As in readChoice, the full value is tested before the cast: 65541 would otherwise shrink to
    // 5 and be accepted. The bounds themselves are kept, so -366 stays -366, while 400 with a
    // default of 10 gives 10.
    const int32_t v = ReadINIPrefInt(key, defaultValue);
    return int16_t(v < -366 || v > 366 ? defaultValue : v);
}

// Builds a reference from a stored volume name and directory number. Only these two fields are
// filled, so MacDDFInit has to run first to set the rest. Callers take an empty volName to mean
// that no folder is stored, whatever dirID holds.
MacDDFDiskType folderReference(int16_t driveKey, int16_t dirKey) {
    MacDDFDiskType ref;
    MacDDFInit(&ref);
    PrefTextToField(ref.volName, ReadINIPrefString(driveKey, kPathTextSize));
    ref.dirID = ReadINIPrefInt(dirKey, 0);
    return ref;
}

// The counterpart of folderReference: the same two keys, volume name and directory number. The
// file name in `ref` is not written.
void writeFolderReference(int16_t driveKey, int16_t dirKey, const MacDDFDiskType& ref) {
    WriteINIPrefString(driveKey, PrefTextFromField(ref.volName, std::size_t(kPathTextSize - 1)));
    WriteINIPrefInt(dirKey, ref.dirID);
}
} // namespace

// The provider is asked only while ProgPref2Mem runs, so it has to be set before the load that
// should use it. Passing an empty function removes it.
void SetDefaultAutoBackupURLProvider(std::function<QUrl()> provider) {
    defaultBackupURL() = std::move(provider);
}

void ProgPref2Mem(Prefs& p) {
    // Must come before the toolbar style, whose default is the value set here. With a stored
    // desktop choice of 9 and no stored style, this gives 3 and the style then becomes 3 as well.
    p.setSaveDesktop(readChoice(kPPSaveDesktop, 1, 3, 3));
    p.setShowToolbar(ReadINIPrefBool(kPPShowToolbar, true));
    // The style is written under its own key; a user who never changed it has the desktop choice.
    p.setToolbarStyle(uint8_t(ReadINIPrefInt(kPPToolbarStyle, p.saveDesktop())));

    p.setHideTipcards(ReadINIPrefBool(kPPHideTipcards, false));
    p.setToolbarHorizontal(ReadINIPrefBool(kPPToolbarHorizontal, true));
    p.setToolbarSingle(ReadINIPrefBool(kPPToolbarSingle, true));
    p.setCrIsTab(ReadINIPrefBool(kPPCrIsTab, false));
    p.setAutoDecimal(ReadINIPrefBool(kPPAutoDecimal, false));
    p.setAutoRecall(ReadINIPrefBool(kPPAutoRecall, true));
    p.setWarnOnEdit(ReadINIPrefBool(kPPWarnOnEdit, true));
    p.setAutoDiscount(ReadINIPrefBool(kPPAutoDiscount, false));
    p.setWarnOnDel(ReadINIPrefBool(kPPWarnOnDel, true));
    p.setTimeFormat(ReadINIPrefBool(kPPTimeFormat, true));
    p.setTimeUnit(readChoice(kPPTimeUnit, 0, 4, 0));
    p.setShowDropBtn(ReadINIPrefBool(kPPShowDropBtn, true));

    // Not read from the defaults: each load turns it on, whatever the object held before.
    p.setPutStandingOnStart(true);
    p.setRemindOnStart(ReadINIPrefBool(kPPRemindOnStart, false));

    // The display choices run from 0 to 2 and fall back to 0, so a stored 3 loads as 0, not 2.
    p.setRemindDispUF(readChoice(kPPRemindDispUF, 0, 2, 0));
    p.setRemindDispBills(readChoice(kPPRemindDispBills, 0, 2, 0));
    p.setRemindDispChecks(readChoice(kPPRemindDispChecks, 0, 2, 0));
    p.setRemindDispPaychecks(readChoice(kPPRemindDispPaychecks, 0, 2, 0));
    p.setRemindDispMemTx(readChoice(kPPRemindDispMemTx, 0, 2, 0));
    p.setRemindDispInvoice(readChoice(kPPRemindDispInvoice, 0, 2, 0));
    p.setRemindDispCashSale(readChoice(kPPRemindDispCashSale, 0, 2, 0));
    p.setRemindDispPOs(readChoice(kPPRemindDispPOs, 0, 2, 0));
    p.setRemindDispToDo(readChoice(kPPRemindDispToDo, 0, 2, 0));
    p.setRemindDispInvoiceDue(readChoice(kPPRemindDispInvoiceDue, 0, 2, 0));
    p.setRemindDispReorder(readChoice(kPPRemindDispReorder, 0, 2, 0));

    // Negative day counts are valid and pass through unchanged. The fallback is 10 days for bills
    // and 5 for the other reminders.
    p.setRemindBillDays(readDays(kPPRemindBillDays, 10));
    p.setRemindCheckDays(readDays(kPPRemindCheckDays, 5));
    p.setRemindPaycheckDays(readDays(kPPRemindPaycheckDays, 5));
    p.setRemindMemTxDays(readDays(kPPRemindMemTxDays, 5));
    p.setRemindInvoiceDays(readDays(kPPRemindInvoiceDays, 5));
    p.setRemindCashSaleDays(readDays(kPPRemindCashSaleDays, 5));
    p.setRemindInvoiceDueDays(readDays(kPPRemindInvoiceDueDays, 5));

    p.setGraphIn2D(ReadINIPrefBool(kPPGraphIn2D, false));
    p.setGraphPrnClr(ReadINIPrefBool(kPPGraphPrnClr, false));
    p.setGraphPatScr(ReadINIPrefBool(kPPGraphPatScr, false));
    p.setFirstTime(ReadINIPrefBool(kPPFirstTime, true));
    // Follows the first-time flag and has no key of its own, so firstTime must already be loaded.
    p.setAskCrIsTab(p.firstTime());

    // The last company file: the URL text, else the older drive, folder and file form.
    bool haveURL = false;
    // While the group is being defaulted, a stored URL is passed over and the reads further down
    // supply the value.
    if (!DefaultProgPrefs()) {
        const QString name = GetIndNSString(kProgPrefKeyNames, uint16_t(kPPLastDataURL));
        // Asks whether the key exists, not whether it has text. A key present with empty text
        // means there is no last file, and it must still set haveURL; otherwise an old drive and
        // file name would bring back a file that is no longer the last one.
        if (!name.isEmpty() && UserDefaults::standardUserDefaults().objectForKey(name).isValid()) {
            const QString text = ReadNSString(QString(), name, QString());
            p.setLastDataURL(text.isEmpty() ? QUrl() : QUrl(text));
            haveURL = true;
        }
    }
    if (!haveURL) {
        // The older form is a folder reference with the file name added. Without a volume name the
        // result is an empty URL, even if a file name is stored.
        MacDDFDiskType file = folderReference(kPPLastFileDrive, kPPLastFileDir);
        PrefTextToField(file.fileName, ReadINIPrefString(kPPLastFileName, kPathTextSize));
        p.setLastDataURL(file.volName[0] ? NSURLFromDDF(file) : QUrl());
    }

    MacDDFDiskType backupFolder = folderReference(kPPLastBackupDrive, kPPLastBackupDir);
    // With no stored volume, the folder that holds the running application stands in, so the last
    // backup folder has a starting point.
    if (!backupFolder.volName[0])
        backupFolder = DDFFromNSURL(QUrl::fromLocalFile(QCoreApplication::applicationDirPath()));
    p.setLastBackupDDF(backupFolder);

    p.setAutoBackupFreq(int16_t(ReadINIPrefInt(kPPAutoBackupFreq, 4)));
    p.setErrorBeepName(ReadINIPrefString(kPPErrorBeepName, kBeepNameSize));
    p.setTinyBeepName(ReadINIPrefString(kPPTinyBeepName, kBeepNameSize));
    p.setDeleteBeepName(ReadINIPrefString(kPPDeleteBeepName, kBeepNameSize));
    p.setAnnounceBeepName(ReadINIPrefString(kPPAnnounceBeepName, kBeepNameSize));
    p.setRptFullMonth(ReadINIPrefBool(kPPRptFullMonth, false));
    p.setNoRebuildAfterUpdate(ReadINIPrefBool(kPPNoRebuildAfterUpdate, false));
    p.setAutoBackupOnClose(ReadINIPrefBool(kPPAutoBackupOnClose, false));
    p.setAutoBackupEveryNTimes(int16_t(ReadINIPrefInt(kPPAutoBackupEveryNTimes, 4)));
    p.setAutoBackupSaveNFiles(int16_t(ReadINIPrefInt(kPPAutoBackupSaveNFiles, 4)));
    p.setAutoBackupPathChoosen(ReadINIPrefBool(kPPAutoBackupPathChoosen, false));

    p.setAutoBackupPath(folderReference(kPPAutoBackupDrive, kPPAutoBackupDir));
    // The provider is asked only when no volume name is stored, so a stored folder takes
    // precedence. An empty URL from it leaves the path empty. The stored path is set first because
    // this test reads it back from the object, and setAutoBackupURL then replaces it.
    if (!p.autoBackupPath().volName[0] && defaultBackupURL()) {
        const QUrl folder = defaultBackupURL()();
        if (!folder.isEmpty())
            p.setAutoBackupURL(folder);
    }

    p.setAutoBackupDotMacOnClose(ReadINIPrefBool(kPPAutoBackupDotMacOnClose, false));
    p.setRemindBackupOnClose(ReadINIPrefBool(kPPRemindBackupOnClose, true));
    p.setSyncCustomers(ReadINIPrefBool(kPPSyncCustomers, false));
    p.setSyncEmployees(ReadINIPrefBool(kPPSyncEmployees, false));
    p.setSyncOtherNames(ReadINIPrefBool(kPPSyncOtherNames, false));
    p.setSyncVendors(ReadINIPrefBool(kPPSyncVendors, false));
    p.setShowAddressDetails(ReadINIPrefBool(kPPShowAddressDetails, true));
    p.setPrintDepositSlip(ReadINIPrefBool(kPPPrintDepositSlip, true));
    p.setPDSIncludeCash(ReadINIPrefBool(kPPPDSIncludeCash, true));
    p.setPDSPrintCheckNums(ReadINIPrefBool(kPPPDSPrintCheckNums, true));
    p.setPDSLCBAccnt(int16_t(ReadINIPrefInt(kPPPDSLCBAccnt, 0)));
    p.setPDSCCFeesAccnt(int16_t(ReadINIPrefInt(kPPPDSCCFeesAccnt, 0)));
    p.setInvoiceToEmail(ReadINIPrefBool(kPPInvoiceToEmail, false));
    p.setCashSaleToEmail(ReadINIPrefBool(kPPCashSaleToEmail, false));
    p.setCreditMemoToEmail(ReadINIPrefBool(kPPCreditMemoToEmail, false));
    p.setPurchaseOrderToEmail(ReadINIPrefBool(kPPPurchaseOrderToEmail, false));
    p.setEstimateToEmail(ReadINIPrefBool(kPPEstimateToEmail, false));
}

// Reads the object through its getters and changes nothing in it. Values that loading derives or
// forces, such as askCrIsTab and putStandingOnStart, are not written, since the next load sets
// them again.
void ProgPref2Disk(const Prefs& p) {
    WriteINIPrefBool(kPPHideTipcards, p.hideTipcards());
    WriteINIPrefBool(kPPShowToolbar, p.showToolbar());
    // Once written, the style no longer follows the desktop choice. If a load took style 2 from
    // desktop choice 2, this stores 2, and a later change of the desktop choice to 1 leaves the
    // style at 2.
    WriteINIPrefInt(kPPToolbarStyle, p.toolbarStyle());
    WriteINIPrefBool(kPPFirstTime, p.firstTime());
    WriteINIPrefBool(kPPRemindOnStart, p.remindOnStart());
    WriteINIPrefInt(kPPRemindDispUF, p.remindDispUF());
    WriteINIPrefInt(kPPRemindDispBills, p.remindDispBills());
    WriteINIPrefInt(kPPRemindBillDays, p.remindBillDays());
    WriteINIPrefInt(kPPRemindDispChecks, p.remindDispChecks());
    WriteINIPrefInt(kPPRemindCheckDays, p.remindCheckDays());
    WriteINIPrefInt(kPPRemindDispMemTx, p.remindDispMemTx());
    WriteINIPrefInt(kPPRemindMemTxDays, p.remindMemTxDays());
    // A stored value that failed the range check at load is replaced here: 9 was loaded as 3, and
    // 3 is what gets written.
    WriteINIPrefInt(kPPSaveDesktop, p.saveDesktop());
    WriteINIPrefBool(kPPCrIsTab, p.crIsTab());
    WriteINIPrefBool(kPPWarnOnDel, p.warnOnDel());
    WriteINIPrefBool(kPPWarnOnEdit, p.warnOnEdit());
    WriteINIPrefBool(kPPShowDropBtn, p.showDropBtn());
    WriteINIPrefBool(kPPAutoDecimal, p.autoDecimal());
    WriteINIPrefBool(kPPAutoRecall, p.autoRecall());
    WriteINIPrefBool(kPPGraphIn2D, p.graphIn2D());
    WriteINIPrefBool(kPPGraphPrnClr, p.graphPrnClr());
    WriteINIPrefBool(kPPGraphPatScr, p.graphPatScr());
    WriteINIPrefInt(kPPRemindDispInvoice, p.remindDispInvoice());
    WriteINIPrefInt(kPPRemindDispCashSale, p.remindDispCashSale());
    WriteINIPrefInt(kPPRemindInvoiceDays, p.remindInvoiceDays());
    WriteINIPrefInt(kPPRemindCashSaleDays, p.remindCashSaleDays());
    // If loading fell back to the application's folder, that folder is stored here like a chosen
    // one.
    writeFolderReference(kPPLastBackupDrive, kPPLastBackupDir, p.lastBackupDDF());
    WriteINIPrefInt(kPPRemindDispInvoiceDue, p.remindDispInvoiceDue());
    WriteINIPrefInt(kPPRemindInvoiceDueDays, p.remindInvoiceDueDays());
    WriteINIPrefBool(kPPRptFullMonth, p.rptFullMonth());
    WriteINIPrefInt(kPPRemindDispReorder, p.remindDispReorder());
    WriteINIPrefBool(kPPAutoDiscount, p.autoDiscount());
    WriteINIPrefInt(kPPRemindDispPOs, p.remindDispPOs());
    WriteINIPrefInt(kPPRemindDispPaychecks, p.remindDispPaychecks());
    WriteINIPrefInt(kPPRemindPaycheckDays, p.remindPaycheckDays());
    WriteINIPrefBool(kPPToolbarHorizontal, p.toolbarHorizontal());
    WriteINIPrefBool(kPPToolbarSingle, p.toolbarSingle());
    WriteINIPrefBool(kPPTimeFormat, p.timeFormat());
    WriteINIPrefInt(kPPAutoBackupFreq, p.autoBackupFreq());
    WriteINIPrefInt(kPPRemindDispToDo, p.remindDispToDo());
    WriteINIPrefBool(kPPNoRebuildAfterUpdate, p.noRebuildAfterUpdate());
    WriteINIPrefBool(kPPAutoBackupOnClose, p.autoBackupOnClose());
    WriteINIPrefInt(kPPAutoBackupEveryNTimes, p.autoBackupEveryNTimes());
    WriteINIPrefInt(kPPAutoBackupSaveNFiles, p.autoBackupSaveNFiles());
    WriteINIPrefBool(kPPAutoBackupPathChoosen, p.autoBackupPathChoosen());
    // This also stores a folder that came from the provider. Once its volume name is in the
    // defaults, later loads use it and do not ask the provider again.
    writeFolderReference(kPPAutoBackupDrive, kPPAutoBackupDir, p.autoBackupPath());
    WriteINIPrefBool(kPPRemindBackupOnClose, p.remindBackupOnClose());
    WriteINIPrefBool(kPPAutoBackupDotMacOnClose, p.autoBackupDotMacOnClose());
    WriteINIPrefBool(kPPSyncCustomers, p.syncCustomers());
    WriteINIPrefBool(kPPSyncEmployees, p.syncEmployees());
    WriteINIPrefBool(kPPSyncOtherNames, p.syncOtherNames());
    WriteINIPrefBool(kPPSyncVendors, p.syncVendors());
    WriteINIPrefBool(kPPShowAddressDetails, p.showAddressDetails());
    WriteINIPrefBool(kPPPrintDepositSlip, p.printDepositSlip());
    WriteINIPrefBool(kPPPDSIncludeCash, p.PDSIncludeCash());
    WriteINIPrefBool(kPPPDSPrintCheckNums, p.PDSPrintCheckNums());
    WriteINIPrefInt(kPPPDSLCBAccnt, p.PDSLCBAccnt());
    WriteINIPrefBool(kPPInvoiceToEmail, p.invoiceToEmail());
    WriteINIPrefBool(kPPCashSaleToEmail, p.cashSaleToEmail());
    WriteINIPrefBool(kPPCreditMemoToEmail, p.creditMemoToEmail());
    WriteINIPrefBool(kPPPurchaseOrderToEmail, p.purchaseOrderToEmail());
    WriteINIPrefBool(kPPEstimateToEmail, p.estimateToEmail());
    WriteINIPrefInt(kPPPDSCCFeesAccnt, p.PDSCCFeesAccnt());
    // An empty URL is written as empty text, which loading reads as no last file. The older drive,
    // folder and file name keys are not updated here, so loading has to prefer this key over them.
    WriteINIPrefString(kPPLastDataURL, p.lastDataURL().isEmpty() ? QString() : p.lastDataURL().toString());
}
