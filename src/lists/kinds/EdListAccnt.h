#pragma once

// The chart of accounts (list 1): account types and their display rules, displayed names with numbers,
// the edit buffer of an account, typed new accounts, the opening balance of a new account, the report
// criteria choices for accounts and the list procedure. The rules that refuse edits, moves, deletions
// and merges, the merge itself and purge marking are in AccntRules.h.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListNamed.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListTextLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

// ---- Account types and special kinds ----

enum : int16_t {
    kAccntBank = 0,
    kAccntAR = 1,
    kAccntOtherCurrentAsset = 2,
    kAccntFixedAsset = 3,
    kAccntOtherAsset = 4,
    kAccntAP = 5,
    kAccntCreditCard = 6,
    kAccntOtherCurrentLiab = 7,
    kAccntLongTermLiab = 8,
    kAccntEquity = 9,
    kAccntIncome = 10,
    kAccntCOGS = 11,
    kAccntExpense = 12,
    kAccntOtherIncome = 13,
    kAccntOtherExpense = 14,
    kAccntNonPosting = 15,
};
inline constexpr int16_t kAccntTypeCount = 16;

enum : uint8_t {
    kAccntSpecialOpeningBalEquity = 1,
    kAccntSpecialAR = 2,
    kAccntSpecialAP = 3,
    kAccntSpecialSalesTaxPayable = 4,
    kAccntSpecialUndepFunds = 5,
    kAccntSpecialRetainedEarnings = 8,
    kAccntSpecialPurchOrders = 10,
    kAccntSpecialEstimates = 14,
};

// Limits of the account's texts, in characters.
inline constexpr int kAccntNumberChars = listlimits::kAccountNumber;
inline constexpr int kAccntNameChars = listlimits::kAccountName;
inline constexpr int kAccntBankNumChars = listlimits::kAccountBankNumber;
inline constexpr int kAccntDescChars = listlimits::kAccountDesc;
inline constexpr int kAccntFiNumberChars = 25;
inline constexpr int kAccntFiTypeChars = 30;

// String lists and resources of the accounts list.
inline constexpr int16_t kAccntTypeNames = 1250;
inline constexpr int16_t kAccntFormTitles = 1550;
inline constexpr int16_t kAccntCritNames = 4025;
inline constexpr int16_t kAccntOpeningLabels = 4500;
inline constexpr int16_t kAccntTaxLineTexts = 11700;
inline constexpr int16_t kAccntStringGroup = 15120;
inline constexpr int16_t kAccntEditForm = 100;
inline constexpr int16_t kAccntCritResource = 3000;
inline constexpr int16_t kAccntFormPositions = 180;

// The memo of an opening-balance transaction.
QString AccntOpeningBalanceMemo();

// ---- The edit buffer ----

// One account while it is edited. Texts are held within their character limits.
struct AEdit : EdListViewEditBase {
    int16_t type = 0;
    QString number;  // 7 characters
    QString name;    // 31
    QString bankNum; // 25
    QString desc;    // 29
    BalType balance; // opening balance to post when saved (zero: none)
    DateType balDate;
    RGBColor color;
    bool isNewAccount = false;
    bool isSubAccnt = false;
    int16_t parent = 0;
    bool isReimb = false;
    bool isPayrollAccount = false;
    int16_t reimbAccnt = 0;
    uint8_t special = 0;
    bool mayEnterOpeningBal = false;
    int16_t taxLineID = 0;
    bool mIsHidden = false;
    QString fiBID = QStringLiteral("0");
    QString fiAccountNumber; // 25
    QString fiRoutingNumber; // 25
    int32_t fiDownloadMethod = 0;
    QString fiAccountType; // 30
    bool onlineInfoShown = false;
    // Set by the online-settings window when it switched downloading off: the institution whose pending
    // downloads of this account the save deletes (memory only; empty: none).
    QString dropDownloadsBID;

    bool operator==(const AEdit& o) const;
};

// The position set of the edit form for the buffer: 180, +2 with the opening balance, +4 with reimbursed
// expenses tracked, +1 without account numbers.
int16_t GetAccntRectResID(const AEdit& edit);
// Whether the form shows the opening-balance fields for the buffer.
bool AccntShowsOpeningBal(const AEdit& edit);

// ---- Names and typed text ----

// The displayed name: "number — name" when withNumber, numbers are in use and the number is not empty
// (the number alone without a name); otherwise the name. Parents are never part of it.
QString BuildAccntString(const Accnt& account, bool withNumber);
// Separator positions in UTF-8 bytes of the text; -1 for none (see the .cpp for the rules).
int FindAccntSep(const QByteArray& utf8);
int SkipAccntSep(const QByteArray& utf8);
// Splits a typed text into number and name as a new account takes it; the number keeps its value when
// the text does not start with one.
void AccntParseTypedName(const QString& text, bool useNumbers, QString& number, QString& name);

// ---- The list ----

class AccntsEdList : public EdListNamedTemplate<Accnt, AEdit> {
public:
    AccntsEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    bool MTransTargUsesItem(EdListConnection* connection, int16_t recNum) override;
    void MTransUpdateItemInTargs(EdListConnection* connection, int16_t from, int16_t to) override;

    // The account's element as the connection sees it; nullptr for 0, a negative number or a deleted one.
    const Accnt* Account(int16_t recNum, EdListConnection* connection = nullptr);
    // Fills the buffer from account recNum (0: a new account, of preFillRec's type when given).
    void GetAccnt(EdListConnection* connection, int16_t recNum, int16_t preFillRec, AEdit& edit);
    // The record a save writes from the buffer (message 3). False when the save cannot go on.
    bool EditToRecord(EdListConnection* connection, const AEdit& edit, Accnt& record, int16_t editRecNum);
    // The opening balance of a saved account (message 33); false when its recording failed.
    bool OpeningBalance(EdListConnection* connection, AEdit& edit, int32_t saved);

    // A row's texts in pop-ups and list windows: the name with the number, the type and the balance with
    // the sub-accounts' (empty where the type shows none or the user may not see it).
    QStringList RowTexts(int16_t recNum);

    // The merge-confirmed mark of a special account being merged away (memory only).
    bool MergeConfirmed(int16_t recNum) const { return mergeConfirmed_.count(recNum) != 0; }
    void SetMergeConfirmed(int16_t recNum, bool on);
    // A merge that was not committed gives the payroll preferences back as they were before it.
    void MergeEnded(int16_t from, int16_t into, bool committed) override;

protected:
    bool TreeList() const override { return true; }
    int16_t ViewOfRecord(const Accnt& record) const override { return int16_t(record.type + 1); }
    QString ListName(bool plural) const override;

private:
    intptr_t CritProc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3);
    std::set<int16_t> mergeConfirmed_;
    // The answer of the last row-text message (list windows read it at once).
    QByteArray rowBuffer_;
    int16_t balancingAccnt_ = 0;
    std::optional<std::array<int16_t, Prefs::kPayrollWageAccounts>> payrollBeforeMerge_;
};

std::unique_ptr<EdListType> makeAccntList();
// Registers the maker with the document's list table.
void EdListRegisterAccntKind();
// The accounts list of the open document (nullptr while none is open).
AccntsEdList* gpAccntList();

// The type of an account; 0 for a record number of 0 or less.
int16_t AccntGet(int16_t recNum);
// Whether the account's special kind is `kind`.
bool IsSpecialAccnt(EdListType* list, int16_t recNum, uint8_t kind);
// Whether any transaction line uses the account (as its account or as its sibling).
bool AccntHasTargets(EdListConnection* connection, int16_t recNum);
// Opens the register of a balance-sheet account; other accounts, and retained earnings, have none (a
// warning says so). False when no register opened.
bool OpenRegisterForAccnt(EdListType* list, int16_t recNum);
// Stores the register's one-line mark of the account.
void SetAccntRegisterView(EdListConnection* connection, int16_t recNum, bool oneLine);
