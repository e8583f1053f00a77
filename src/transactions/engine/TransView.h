#pragma once

// Transaction views: the rules the engine asks of each transaction kind (view number) before it acts,
// answered by the built-in rules below or by the policy object (TransView) registered for the view.
//
// Views: 0 any, 1 credit card, 2 deposit, 3 check, 4 invoice, 5 sales receipt, 6 credit memo, 7 payment,
// 8 general journal, 9 bill, 10 generic, 11 credit-card refund, 12 bill refund, 13 cash refund, 14 bill
// check, 15 bill credit card, 16 sales-tax payment, 17 purchase order, 18 item adjustment, 19 item
// receipt, 20 paycheck, 21 liability check, 22 beginning-balance check, 23 liability adjustment,
// 24 estimate, 25 statement charge, 26 transfer, 27 sales order.

#include "core/base/AlertService.h"
#include "store/Predicate.h"
#include "transactions/engine/TransType.h"

#include <QString>

#include <cstdint>

// Where a new transaction of a view starts: the account type wanted, the account, and the question (with
// its explanation) to ask when the account must first be made; 0 for no question.
struct NewSourceAccnt {
    int16_t accntType = 0;
    int16_t accnt = 0;
    int16_t questionIndex = 0;
    int16_t explanationIndex = 0;
};

class TransView {
public:
    virtual ~TransView() = default;

    virtual bool MustHaveSourceAccnt() = 0;
    virtual bool GetNewSourceAccnt(store::TFCoreDataAccess* connection, NewSourceAccnt* out) = 0;
    virtual int32_t GetFormID() = 0;
    virtual bool CanNew() = 0;
    virtual bool CanGotoTransfer() = 0;
    virtual bool CanPrint() = 0;
    // The view's name, at most size - 1 bytes of UTF-8.
    virtual QString GetTransViewString(int16_t size) = 0;
    virtual bool CanOpenRegister() = 0;
    virtual int16_t AlternateNewView() = 0;
    virtual bool VoidAllTargets() = 0;
    virtual bool IsValidAccnt(int16_t accntType) = 0;
    virtual QString GetTxTypeString(bool flag) = 0;
    virtual void CheckDupDocSlowWarning() = 0;
    virtual int16_t GetSimilarView() = 0;
    virtual bool IsInvoiceLike() = 0;
    virtual bool IsPurchase() = 0;
    virtual bool IsOrder() = 0;
    virtual bool WantDupDocWarning(bool toBePrinted) = 0;
    // A format text of at most 99 bytes for the duplicate-number question; false when the view has none.
    virtual bool GetWarnDupDocFormatStr(QString* format) = 0;
    virtual bool HasPrintDoc() = 0;
    virtual bool HasSalesTaxCharges() = 0;
    virtual bool InvertInvCalcAmounts() = 0;
    virtual bool PrefersRegisterEdit() = 0;
    virtual bool AllowFormEdit() = 0;
    virtual TFWindowRef EditTrans(TEditType* edit, uint32_t masterRecNum) = 0;
    virtual bool ShouldAutoFill(const TransType* found, int16_t options) = 0;
    virtual bool PreValidateTrans(TEditType* edit, bool warn) = 0;
    virtual bool PostValidateTrans(TEditType* edit, bool warn) = 0;
    virtual bool CheckAllTargsOnNewTx() = 0;
    virtual bool CanBeMemorized(TEditType* edit) = 0;
    virtual bool DontGuessView(bool amountPositive, bool amountNegative) = 0;
    virtual bool EdListMergeNeedsRefresh(int16_t listId, int16_t oldRecNum, int16_t newRecNum,
                                         Target* line) = 0;
    virtual bool CanVoid() = 0;
    virtual void ResetTarget(Target& line) = 0;
    virtual bool UpdateDocNo() = 0;
    virtual uint32_t TView2CView() = 0;
    virtual bool IsSale() = 0;
    virtual bool PropagateSrcClass() = 0;
    virtual bool PropagateDocNoToSalesTax() = 0;
    // 0 neither, 1 cost, 2 revenue; `name` receives the name the amount belongs to.
    virtual int16_t TargIsCostOrRevenue(const Target& line, int16_t* name) = 0;
    virtual bool IsBillLike() { return false; }
};

inline constexpr int kTransViewSlots = 31;
inline constexpr int16_t kLastRegistrableView = 26;

// ---- Registry
// Makes the empty registry, registers the statement-charge and transfer views and the new-transaction
// command's handler; at start-up.
void TEditInitMod();
// Drops every registered view object and the command handler (the end of the program; tests).
void TEditTermMod();
// Stores the object for the view (the registry takes it). A null object, a view outside 0..26 or a taken
// slot ends the program as an internal error.
bool TransViewRegister(int16_t view, std::unique_ptr<TransView> object);
// The object of the view, or nullptr.
TransView* TransViewGet(int16_t view);

// ---- Built-in rules
bool TEditViewIsSale(int16_t view);
bool TEditViewIsInvoiceLike(int16_t view);
bool TEditViewPropSrcClass(int16_t view);
bool TEditViewPropDoc2SalesTax(int16_t view);
bool TEditViewHasSalesTaxCharges(int16_t view);
bool TEditIsBillLike(int16_t view);
bool TEditViewIsOrder(int16_t view);
bool TEditViewIsPurchase(int16_t view);
bool TEditHasPrintDoc(int16_t view);
bool ViewCanOpenRegister(int16_t view);
bool TEditCanPrint(const TEditType& edit);
bool TEditCanNew(const TEditType& edit);
bool TEditCanVoid(const TEditType& edit);
bool TEditCanBeMemorized(TEditType& edit);

QString TEditGetTxTypeString(int16_t view, bool flag);
// The view's name, at most 39 bytes.
QString GetTransViewString(int16_t view);
// The legacy form that edits the view; 0 when none.
int32_t TViewToForm(int16_t view);
// Whether a transaction of the view may have the account as its source account.
bool TEditIsValidAccntView(int16_t accnt, int16_t view);

// ---- Store predicates on lines ("view" of the line entity)
// The views the current user may see.
store::Predicate AllowedViews();
// The views named by the view-class bits (bit 1 the lowest); none (a true predicate) when the value is 0
// or below or no bit names a view. `hasTerm` tells whether there is a term.
store::Predicate CViewBitsTerm(int32_t bits, bool* hasTerm = nullptr);
// The view that bit n (1-based) of the view-class bits stands for; 0 for none.
int16_t CViewBitToView(int n);

// A text of a string list cut to at most maxBytes bytes of UTF-8 (never inside a character).
QString TransViewText(int16_t group, uint16_t index, int maxBytes);

// The answers most view objects share; a view object overrides those where it differs.
class TransViewDefaults : public TransView {
public:
    void CheckDupDocSlowWarning() override {}
    int16_t GetSimilarView() override { return 0; }
    bool IsPurchase() override { return false; }
    bool IsOrder() override { return false; }
    bool HasPrintDoc() override { return false; }
    bool InvertInvCalcAmounts() override { return false; }
    bool ShouldAutoFill(const TransType*, int16_t) override { return false; }
    bool PostValidateTrans(TEditType*, bool) override { return true; }
    bool CheckAllTargsOnNewTx() override { return false; }
    bool CanBeMemorized(TEditType*) override { return true; }
    bool EdListMergeNeedsRefresh(int16_t, int16_t, int16_t, Target*) override { return false; }
    void ResetTarget(Target&) override {}
    int16_t TargIsCostOrRevenue(const Target&, int16_t*) override { return 0; }
};

// ---- The statement-charge view (25)
class StatementChargeView : public TransViewDefaults {
public:
    bool MustHaveSourceAccnt() override { return false; }
    bool GetNewSourceAccnt(store::TFCoreDataAccess* connection, NewSourceAccnt* out) override;
    int32_t GetFormID() override { return 11960; }
    bool CanNew() override { return false; }
    bool CanGotoTransfer() override { return false; }
    bool CanPrint() override { return false; }
    QString GetTransViewString(int16_t size) override;
    bool CanOpenRegister() override { return false; }
    int16_t AlternateNewView() override { return 25; }
    bool VoidAllTargets() override { return false; }
    bool IsValidAccnt(int16_t accntType) override { return accntType == 1; }
    QString GetTxTypeString(bool flag) override;
    bool IsInvoiceLike() override { return false; }
    bool WantDupDocWarning(bool toBePrinted) override;
    bool GetWarnDupDocFormatStr(QString* format) override;
    bool HasSalesTaxCharges() override { return true; }
    bool PrefersRegisterEdit() override { return true; }
    bool AllowFormEdit() override { return false; }
    TFWindowRef EditTrans(TEditType* edit, uint32_t masterRecNum) override;
    bool PreValidateTrans(TEditType* edit, bool warn) override;
    bool DontGuessView(bool, bool) override { return true; }
    bool CanVoid() override { return true; }
    bool UpdateDocNo() override { return true; }
    uint32_t TView2CView() override { return 1u << 23; }
    bool IsSale() override { return true; }
    bool PropagateSrcClass() override { return true; }
    bool PropagateDocNoToSalesTax() override { return true; }
};
