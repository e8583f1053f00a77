#pragma once

// The program group: the user's own preferences, kept in the user defaults under the names of string
// list 5800 by key number.

#include <QUrl>

#include <functional>

class Prefs;

// Key numbers of the program group.
enum ProgPrefKey : int16_t {
    kPPHideTipcards = 2,
    kPPLastFileName = 3,
    kPPShowToolbar = 4,
    kPPToolbarStyle = 5,
    kPPFirstTime = 6,
    kPPRemindOnStart = 7,
    kPPRemindDispUF = 8,
    kPPRemindDispBills = 9,
    kPPRemindBillDays = 10,
    kPPRemindDispChecks = 11,
    kPPRemindCheckDays = 12,
    kPPRemindDispMemTx = 13,
    kPPRemindMemTxDays = 14,
    kPPSaveDesktop = 15,
    kPPCrIsTab = 16,
    kPPWarnOnDel = 17,
    kPPWarnOnEdit = 18,
    kPPShowDropBtn = 19,
    kPPAutoDecimal = 20,
    kPPAutoRecall = 21,
    kPPGraphIn2D = 23,
    kPPGraphPrnClr = 24,
    kPPGraphPatScr = 25,
    kPPErrorBeepName = 27,
    kPPTinyBeepName = 28,
    kPPDeleteBeepName = 29,
    kPPAnnounceBeepName = 30,
    kPPRemindDispInvoice = 31,
    kPPRemindDispCashSale = 32,
    kPPRemindInvoiceDays = 33,
    kPPRemindCashSaleDays = 34,
    kPPLastBackupDrive = 35,
    kPPRemindDispInvoiceDue = 36,
    kPPRemindInvoiceDueDays = 37,
    kPPRptFullMonth = 38,
    kPPRemindDispReorder = 39,
    kPPAutoDiscount = 40,
    kPPRemindDispPOs = 41,
    kPPLastFileDrive = 43,
    kPPLastFileDir = 44,
    kPPRemindDispPaychecks = 46,
    kPPRemindPaycheckDays = 47,
    kPPLastBackupDir = 48,
    kPPToolbarHorizontal = 49,
    kPPToolbarSingle = 50,
    kPPTimeFormat = 51,
    kPPTimeUnit = 52,
    kPPAutoBackupFreq = 53,
    kPPRemindDispToDo = 54,
    kPPNoRebuildAfterUpdate = 55,
    kPPAutoBackupOnClose = 56,
    kPPAutoBackupEveryNTimes = 57,
    kPPAutoBackupSaveNFiles = 58,
    kPPAutoBackupPathChoosen = 59,
    kPPAutoBackupDrive = 60,
    kPPAutoBackupDir = 61,
    kPPRemindBackupOnClose = 62,
    kPPAutoBackupDotMacOnClose = 63,
    kPPSyncCustomers = 64,
    kPPSyncEmployees = 65,
    kPPSyncOtherNames = 66,
    kPPSyncVendors = 67,
    kPPShowAddressDetails = 69,
    kPPPrintDepositSlip = 70,
    kPPPDSIncludeCash = 71,
    kPPPDSPrintCheckNums = 72,
    kPPPDSLCBAccnt = 73,
    kPPInvoiceToEmail = 74,
    kPPCashSaleToEmail = 75,
    kPPCreditMemoToEmail = 76,
    kPPPurchaseOrderToEmail = 77,
    kPPEstimateToEmail = 78,
    kPPPDSCCFeesAccnt = 79,
    kPPLastDataURL = 80,
};

// Loads the program group from the user defaults into the object (the defaults while the groups are
// being defaulted).
void ProgPref2Mem(Prefs& prefs);
// Writes every stored key of the program group from the object.
void ProgPref2Disk(const Prefs& prefs);

// The default automatic-backup folder offered by the backup code; none by default.
void SetDefaultAutoBackupURLProvider(std::function<QUrl()> provider);
