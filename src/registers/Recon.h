#pragma once

// Reconciling an account against a statement. The reconciliation keeps the account's lines that are not
// yet reconciled in two live lists (payments: amounts not above zero; deposits: amounts above zero), the
// running totals of the lines the user marked, and the difference between the statement's ending balance
// and the cleared balance. Each mark is stored at once (state 1), so leaving keeps the marks; finishing
// records the adjustment, service charge and interest, turns every marked line into a reconciled one
// (state 2) and stores the report, all in one store transaction on the reconciliation's connection.
//
// The window, the dialogs and the feature lock are reached through ReconHost, which the program registers
// (tests register their own). Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/txlist/TxList.h"

#include <QHash>
#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TEditType;
class TFValidatedItem;
struct EdListChangeNotify;
struct ReconData;

// Line states.
inline constexpr uint8_t kReconNotCleared = 0;
inline constexpr uint8_t kReconMarked = 1;
inline constexpr uint8_t kReconReconciled = 2;

// Object numbers of the window the core tells about (redraws) and the warnings it shows.
enum ReconObj : int16_t {
    kReconAccntObj = 4101,
    kReconOpenBalObj = 4102,
    kReconEndBalObj = 4103,
    kReconSChargeObj = 4104,
    kReconSCDateObj = 4106,
    kReconSCAccntObj = 4107,
    kReconInterestObj = 4108,
    kReconIntDateObj = 4109,
    kReconIntAccntObj = 4111,
    kReconCreditListObj = 4113,
    kReconDebitListObj = 4115,
    kReconCreditCntObj = 4118,
    kReconCreditsObj = 4119,
    kReconDebitCntObj = 4120,
    kReconDebitsObj = 4121,
    kReconClearedObj = 4122,
    kReconEndBalShownObj = 4123,
    kReconDifferenceObj = 4124,
};
inline constexpr int16_t kReconFormID = 4100;
inline constexpr int16_t kReconCCPositions = 4175;
inline constexpr int16_t kReconWarnGroup = 2000;
inline constexpr int16_t kReconWarnBadAccnt = 99;
inline constexpr int16_t kReconWarnNoAccnt = 203;
inline constexpr int16_t kReconWarnBadOtherAccnt = 241;
inline constexpr int16_t kReconWarnNeedAccnts = 248;
inline constexpr int16_t kReconWarnNoEndBal = 249;
inline constexpr int16_t kReconWarnNoReport = 427;
inline constexpr int16_t kReconWarnReportCut = 428;
inline constexpr int16_t kReconLabelList = 7050;
inline constexpr int16_t kReconMenuTexts = 400;
inline constexpr int32_t kReconcileCommand = 141;
inline constexpr int32_t kReconOpenRegisterCommand = 142;
inline constexpr int16_t kReconNoticeListChanged = 11;
inline constexpr int16_t kReconNoticeListDeleted = 19;

// The payment memory of a credit-balance account.
struct ReconCCInfo {
    int16_t accnt = 0;
    int16_t pmtAccnt = 0;
    int16_t payee = 0;
    QString memo; // at most 99 bytes of UTF-8
};

// The adjustment dialog's record (form 4200).
struct ReconAdjData {
    DateType adjDate;
    BalType amount;
};

// The pay-credit-card dialog's record (form 8950).
struct ReconPayCCData {
    BalType amount;          // the amount owed, positive
    uint8_t paymentType = 0; // 0 write a check, 1 enter a bill
    std::shared_ptr<store::TFCoreDataAccessHelper> connection;
};

// The report prompt's record (form 8900).
struct ReconRptPrompt {
    bool showDiff = false;
    int16_t reportType = 1; // 1 none, 2 summary, 3 detail
    DateType closeDate;
    bool toTextFile = false; // the prompt closed with "save as text"
};

// What the reconciliation asks of the program.
class ReconHost {
public:
    virtual ~ReconHost() = default;
    // The open reconciliation window is brought forward; false when none is open.
    virtual bool bringWindowForward() { return false; }
    // Shows the window of a new reconciliation (the host keeps it alive); false when it could not be made.
    virtual bool openWindow(std::unique_ptr<ReconData> data) = 0;
    // The feature lock: the lock's name, or an empty text when refused. A file that is not shared grants all.
    virtual QString requestLock(const QString& name);
    virtual void returnLock(const QString& lock);
    // Whether the current user may see and change the account.
    virtual bool mayReconcile(int16_t accnt);
    // A warning of group 2000 on an object of the window (0: the key window).
    virtual void warn(int16_t number, int16_t object) = 0;
    // An object of the window shows a new value.
    virtual void redraw(ReconData&, int16_t object) {}
    // The window's title (ReconTitle) changed.
    virtual void retitle(ReconData&) {}
    // The lists hold other rows.
    virtual void listsReloaded(ReconData&) {}
    // The modal dialogs: true for OK (button 51), the record then holding the user's choices.
    virtual bool askAdjustment(ReconData&, ReconAdjData& adj) = 0;
    virtual bool askPayCard(ReconData&, ReconPayCCData& pay) { return false; }
    virtual bool askReport(ReconData&, ReconRptPrompt& prompt) = 0;
    // Opens the prepared check or bill for the user to complete on its own connection.
    virtual void presentPayment(std::shared_ptr<TEditType> edit,
                                std::shared_ptr<store::TFCoreDataAccessHelper> connection) {}
    // Opens a transaction for editing (Go To).
    virtual void editTransaction(uint32_t lineRecNum, int16_t view) {}
    // Prints a report through the list printer: the generator the text file or print job walks.
    virtual void printReport(ReconData&, int16_t reportType, DateType closeDate, bool toTextFile) {}
    virtual void printLastReport(ReconData&, bool toTextFile) {}
};
// Installs the host; answers the previous one.
ReconHost* SetReconHost(ReconHost* host);
ReconHost* GetReconHost();

// The two lists of the window.
enum class ReconSide : uint8_t { Credits, Debits };

struct ReconData {
    ReconData();
    ~ReconData();
    ReconData(const ReconData&) = delete;
    ReconData& operator=(const ReconData&) = delete;

    void* formWin = nullptr; // the window that shows the reconciliation
    int16_t accnt = 0;
    bool isCCAccnt = false;
    bool wasCCAccnt = false;
    BalType clrdOpenBal = DollarType(0, 0, true);
    BalType openBal = DollarType(0, 0, true);
    BalType endBal = DollarType();
    DateType lastClrdDate;
    BalType sCharge = DollarType(0, 0, true);
    DateType scDate;
    int16_t scAccnt = 0;
    BalType prevSCharge = DollarType(0, 0, true);
    BalType interest = DollarType(0, 0, true);
    DateType intDate;
    int16_t intAccnt = 0;
    BalType prevInterest = DollarType(0, 0, true);
    int32_t creditCnt = 0;
    BalType credits = DollarType(0, 0, true);
    int32_t debitCnt = 0;
    BalType debits = DollarType(0, 0, true);
    BalType cleared = DollarType(0, 0, true);
    BalType difference = DollarType(0, 0, true);
    int32_t creditSel = -1;
    int32_t debitSel = -1;
    int16_t activeList = 0;
    std::unique_ptr<TxList> creditList;
    std::unique_ptr<TxList> debitList;
    std::unique_ptr<TxList> openBalList;
    std::optional<ReconCCInfo> ccData;
    std::shared_ptr<store::TFCoreDataAccessHelper> connection;
    // The feature lock held for the account; returned when the reconciliation ends.
    QString lock;
    // Set while Mark All or Unmark All runs: the list notices then redraw nothing.
    bool inMarkAll = false;
    // Set while the finishing commit runs: the commit's notices leave the locked lists alone.
    bool finishing = false;
    // How many marked lines each day holds, per list (a line of zero amount counted with the payments),
    // kept with the totals: the latest is the statement's date as the marks tell it.
    std::map<uint32_t, int32_t> markedDays[2];

    TxList* list(ReconSide side) const {
        return side == ReconSide::Credits ? creditList.get() : debitList.get();
    }

private:
    QMetaObject::Connection saveMerge_;
};

// ---- Accounts
// Whether the account may be reconciled: types 0 to 9 but 1 and 5, special kind not 4, 5, 8, 9 or 14.
bool ReconAccntCanRecon(int16_t accnt);
// The lock name of the account's reconciliation.
QString ReconLockName(int16_t accnt);

// The window's title: "Reconcile" or "Reconcile Credit Card", with the account's name once one is chosen.
QString ReconTitle(const ReconData& data);

// ---- Menus
namespace Recon {
// The Reconcile item (tag 141) of a transaction form: enabled and, when it takes a title, titled for the
// account (a credit card's has its own). Every other item: false.
bool validateUserInterfaceItem(int16_t accnt, TFValidatedItem& item);
} // namespace Recon
namespace ReconForm {
// The window's items: only open register (tag 142), while no modal window is up and an account is chosen.
bool validateUserInterfaceItem(const ReconData& data, int32_t tag, bool modalUp);
} // namespace ReconForm

// ---- Notices
// The accounts list's notices: a change of any account retitles the window, a change whose details
// name the reconciled account reloads its lines; the account's deletion leaves the window without an
// account. `listWord` is the notice's first value ((record << 16) | list), `change` its details.
void ReconAccntNotice(ReconData& data, int16_t notice, int32_t listWord, const EdListChangeNotify* change);

// ---- Starting
// Opens the reconciliation of the account (0: the one that was left, if any), or brings the open one
// forward. False when no window opened.
bool Reconcile(int16_t accnt);
// A reconciliation made headless, as Reconcile makes it for the window (lock not asked).
std::unique_ptr<ReconData> ReconNew(int16_t accnt);
void ReconSetAccntInfo(ReconData& data);
// Reloads the opening balance and both lists.
void ReconInitTxLists(ReconData& data, bool redraw);
void ReconRefreshList(ReconData& data, ReconSide side);
// Starts afresh on the same account: the record is a new one but for its connection, lock, window and
// account, with the ending balance empty; the marks stay in the store and are counted again.
void ReconFreshStart(ReconData& data);
// Changes the account; false (nothing changed) when it is refused, with the warning shown when warn.
bool ReconChangeAccnt(ReconData& data, int16_t accnt, bool warn);
// 0 or the warning the other-account field refuses the account with.
int16_t ReconCheckOtherAccnt(int16_t accnt);

// ---- Totals
void ReconUpdateTotals(ReconData& data, BalType amount, bool add, bool redraw);
void ReconUpdateClrdBal(ReconData& data);
void ReconUpdateSCharge(ReconData& data);
void ReconUpdateInterest(ReconData& data);
void ReconSetEndBal(ReconData& data, BalType endBal);

// ---- Marks
// Stores the row's line as marked (1) or not (0) in a store transaction of its own; false when the line
// could not be stored (nothing changed).
bool ReconMarkTrans(ReconData& data, ReconSide side, int32_t row, bool on);
// Whether the row's line is marked.
bool ReconRowMarked(const ReconData& data, ReconSide side, int32_t row);
// Marks or unmarks every row of both lists in one store transaction.
bool ReconToggleAll(ReconData& data, bool on);
// Whether marks are stored through the reconciliation's own connection, which holds the listed lines
// (on by default); off, or where that connection is busy, through a fresh connection each time. Both
// store the same and tell the same.
bool& ReconMarksOnOwnConnection();
// The store objects of the lines, fetched in a few requests (not one per line); keyed by record number.
QHash<uint32_t, store::ObjectPtr> ReconFetchLines(store::TFCoreDataAccess& connection,
                                                  const std::vector<uint32_t>& recNums);
// The same, taking the lines the connection's context holds loaded as they are (the store keeps them in
// step with every save) and fetching only the others.
QHash<uint32_t, store::ObjectPtr> ReconHeldLines(store::TFCoreDataAccess& connection,
                                                 const std::vector<uint32_t>& recNums);
// The date of the statement the marks reconcile: the latest date of a marked line (the service charge and
// interest recorded by the finish among them); today when nothing is marked.
DateType ReconStatementDate(const ReconData& data);
// Whether a report of the reconciliation is being printed: its window stays until the job ends.
bool ReconIsPrinting();
// Leave: the account is kept for the next Reconcile(0).
void ReconLeave(ReconData& data);

// ---- Finishing
// Validation before the save: 0 or the warning number (with its object in *object).
int16_t ReconValidate(const ReconData& data, int16_t* object);
// Reconcile Now: 0 when finished (the window then closes), 3 when cancelled or failed (it stays).
int ReconFinish(ReconData& data);
// The lines of a transaction recorded during the finish are offered to the lists as new lines.
void ReconOfferTrans(ReconData& data, int32_t masterRecNum);

// ---- Window layout
// How a change of the window's height in whole points is shared by the deposits and the payments list,
// in proportion to their heights (each share cut toward zero).
struct ReconListShares {
    int deposits = 0;
    int payments = 0;
};
ReconListShares ReconShareHeight(int dh, int depositsHeight, int paymentsHeight);
