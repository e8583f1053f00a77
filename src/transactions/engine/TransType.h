#pragma once

// A transaction in memory (TransType: the header with its lines, line 0 the source line) and the edit
// buffer of a transaction form (TEditType: the transaction being edited, its copy as read, and the
// state of the editing), with the line-array operations every part of the engine and the forms use.

#include "records/TransactionRecords.h"
#include "store/Object.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TargLines.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FormStyle;
class TEditType;
// A live list of transaction lines (TxList.h); the buffer copies it and keeps the back reference.
class TxList;

// The links of a transaction (see Links.h); the objects are shared by the copies of a list.
using LinkList = std::vector<std::shared_ptr<Link>>;

// The working values of a line that the forms and the engine use and that are never stored. The line
// record keeps them in its memory-only fields: the line to link to when recording (workLong) and the link
// type (workShort), and a working quantity (workQty).
inline int32_t& TargWorkLong(Target& t) {
    return t.linkTarg;
}
inline int32_t TargWorkLong(const Target& t) {
    return t.linkTarg;
}
inline BalType& TargWorkQty(Target& t) {
    return t.workBal1;
}
inline BalType TargWorkQty(const Target& t) {
    return t.workBal1;
}
// The line's own record number while it sits in a transaction (the field the store keeps as the chain);
// 0 for a line never stored.
inline int32_t& TargOwnRecNum(Target& t) {
    return t.nextTarg;
}
inline int32_t TargOwnRecNum(const Target& t) {
    return t.nextTarg;
}

// The number of sales-tax lines a sales form holds apart.
inline constexpr int kMaxTaxTargs = 21;
using TaxTargBlock = std::array<Target, kMaxTaxTargs>;

class TransType : public Master {
public:
    TransType();
    // Copies the header and the lines. The links are a new list of the same link objects; the deposit
    // extension is not copied (it starts as in a new transaction).
    TransType(const TransType& other);
    // The same copy into this transaction; the deposit extension keeps its own values.
    TransType& operator=(const TransType& other);
    ~TransType() override;

    // ---- The line array
    // lastTarg := n (a negative n counts as 0). Grows the array when n reaches maxTargs (to n + 13 lines,
    // maxTargs n + 12) and blanks every line from the old last + 1 up to maxTargs - 1. False when memory
    // runs out, the transaction then unchanged.
    bool SetTotTargets(int16_t n);
    void ClearTargets(int16_t start, int16_t count);
    // Inserts n blank lines at `at`.
    bool InsertTargs(int16_t at, int16_t n);
    // Deletes n lines from `at`; a blank last line is left alone.
    bool DeleteTargs(int16_t at, int16_t n);
    int16_t NumTargs() const { return static_cast<int16_t>(lastTarg + 1); }
    // Resets everything to a new empty transaction, the deposit extension included.
    void Clear();

    int16_t lastTarg = -1;
    int16_t maxTargs = 0;
    int16_t srcTarg = 0;
    uint32_t readRecNum = 0;
    std::shared_ptr<LinkList> links;
    bool plusQtys = false;
    std::shared_ptr<void> memTrans;
    BalType transBal;
    BalType formAmt1;
    BalType formAmt2;
    BalType formAmt3;
    DateType calcDate;
    bool purchFlag = false;
    bool poClosed = false;
    bool nameTaxable = false;
    int16_t numTaxTargs = 0;
    std::unique_ptr<TaxTargBlock> taxTargs;
    int16_t taxItem = 0;
    BalType taxTargsBal;
    uint16_t numAccntTargs = 0;
    uint16_t numItemTargs = 0;
    uint8_t depositToAccntFlag = 0;
    int16_t depositToAccnt = 0;
    // Kept for the sales and purchase forms.
    BalType taxTotal;
    DateType discountDate;
    bool billReceived = false;
    std::array<BalType, 7> payTotals{};
    // Deposit extension.
    BalType depositSubtotal;
    int16_t cashBackAccnt = 0;
    QString cashBackMemo; // at most 99 bytes
    BalType cashBackAmt = DollarType();
    BalType netDeposit = DollarType();
    BalType ccFeeAmt;
    int16_t ccFeeAccnt = 0;
    QString ccFeeMemo; // at most 99 bytes

    // Lines 0..lastTarg; the array holds maxTargs + 1 lines.
    TargLines targs;

private:
    void copyFrom(const TransType& other);
    void clearDepositExtension();
};

using TEditAfterRecordProc = std::function<void(store::TFCoreDataAccess& connection, TEditType& edit)>;

// One pair of name-information flags: a name field changed on the form, and the change is already stored
// with the name.
struct NameInfoFlags {
    bool changed = false;
    bool stored = false;
};
inline constexpr int kNameInfoPairs = 19;
// Entry of newToOld for a line that has no line in oldT.
inline constexpr int16_t kNoOldTarg = 32000;

class TEditType {
public:
    TEditType();
    // Copies every field; the two transactions and the other references are shared, not duplicated.
    TEditType(const TEditType&) = default;
    TEditType& operator=(const TEditType&) = default;

    std::shared_ptr<TransType> newT;
    std::shared_ptr<TransType> oldT;
    int16_t recMode = 0; // 0 a new transaction, 1 a stored one
    int16_t view = 0;
    int16_t oldView = 0;
    int32_t formData = 0;
    std::shared_ptr<TxList> txList;
    TEditAfterRecordProc afterRecord;
    std::shared_ptr<void> formRef;
    std::vector<int16_t> newToOld;
    BalType formBal1;
    BalType formBal2;
    BalType formBal3;
    std::shared_ptr<FormStyle> formStyle;
    int16_t formShort = 0;

    // Flags of the editing.
    bool keptFlag = false;
    bool refetchPending = false;
    bool availChecked = false;
    bool changed = false;
    bool voided = false;
    bool depositKeep = false;
    bool isCopy = false;
    bool keepCashDocNo = false;
    bool voidPending = false;
    bool liabCheck = false;
    bool marksOnly = false;
    bool relinkConfirmed = false;
    // Set when the user leaves the transaction by picking another row of a transaction window's list:
    // the save question for an unsaved new transaction then asks the list-switch question.
    bool askOnNewSave = false;
    bool keepAmountOnFill = false;
    bool leaveName = false;
    bool recording = false;
    bool noRelink = false;
    bool needsRelink = false;
    bool dropLinks = false;
    // The purchase tables' totals: the expense lines and the item lines.
    BalType expenseTotal;
    BalType itemTotal;
    std::array<NameInfoFlags, kNameInfoPairs> nameInfo{};
    std::array<uint8_t, 9> formFlags{}; // the forms' own

    int16_t formShort2 = 0;
    // The transaction the form loads when it restarts (0: a new blank one).
    uint32_t restartRecNum = 0;
    // The caller filled the buffer itself: the form shows it instead of reading the store.
    bool prefilled = false;
    // Set by a form whose transaction must be recorded though nothing on it changed (a receipt opened as a
    // bill): its save, by whatever path, shows "Saved".
    bool mustRecord = false;
    uint8_t mtxBump = 0;
    int16_t mtxEntry = 0;
    int16_t mtxValue = 0;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    store::ObjectPtr masterMO;
    QList<store::ObjectId> refetchList;
};

// ---- Construction; null when memory runs out.
std::unique_ptr<TransType> NewTransType();
std::unique_ptr<TEditType> NewTEditType();

// dst = src without the tax lines held apart, the trailing blank lines and the links.
void TEditTransCopy(TransType& dst, const TransType& src);

// ---- Tests and utilities on lines
bool TargIsBlank(const TransType& trans, int16_t i);
bool TEditTransContainsItems(const TransType& trans);
bool TEditContainsItems(const TEditType& edit);
bool TransHasAccnt(const TransType& trans, int16_t accnt);
bool TEditHasPayrollItems(const TEditType& edit);
int16_t TEditGetTargName(const TEditType& edit, int16_t i);
bool FTargIsReceivable(const Target& target);
bool TargIsReceivable(const TransType& trans, int16_t i);
bool HasSalesTaxLineItems(const TransType& trans);
int16_t AlreadyInGroup(const TransType& trans, int16_t i);
bool TransHasSeperator(const TransType& trans);
// The total of the distribution lines (1..last), group, subtotal and end-of-group lines left out, plus
// the tax lines held apart.
BalType SetBalance(const TransType& trans);
BalType RealTargQty(const Target& target);
void TEditFlipSign(TransType& trans);
void TEditResetTargs(TransType& trans);

// ---- Compression of blank lines
void TEditCompressTargs(TransType& trans, int16_t* removedAccnt = nullptr, int16_t* removedItem = nullptr);
void TEditRestoreBlankTargs(TransType& trans, int16_t nAccnt, int16_t nItem);
void TEditStripTargs(TransType& trans);
int16_t TEditSetTargetCounts(TEditType& edit);

// ---- Quantity transactions (inventory adjustments, purchases)
void SetQtyBaseTrans(TEditType& edit, int16_t view, DateType date, int16_t accnt, int16_t name,
                     const QString& memo, uint8_t cleared);
bool AddTargToQtyTrans(TEditType& edit, int16_t accnt, BalType amount, BalType qty, int16_t item,
                       const QString& memo, bool flag);

// ---- Edit buffer
void TEditClearBuffer(TEditType& edit);
void TEditCopy(TEditType& dst, const TEditType& src);
// How TEditCopy copies the buffer's transaction list: the copy, and a list that answered to the source
// buffer answers to the destination. The transaction lists fill it in when the program loads.
using TEditListCopier =
    std::function<std::shared_ptr<TxList>(const TxList& list, const void* src, const void* dst)>;
TEditListCopier& TEditListCopy();
bool TEditRevert(TEditType& edit);
void TEditResetOldT(TEditType& edit);
bool SetupNewToOldArray(TEditType& edit);
bool TEditHasChanged(TEditType& edit);
