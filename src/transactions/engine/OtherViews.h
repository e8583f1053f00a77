/*
 * Describes to the engine how two kinds of transaction behave, through overrides of
 * TransViewDefaults that mostly return constants. Callers work with the base interface and reach a
 * view by its number, so a changed answer here alters behaviour wherever that question is asked.
 * Answers that belong together, such as the duplicate warning and its text, have to be changed as
 * a set.
 */
#pragma once

// The view objects of transfers (view 26, registered by the transaction-edit module) and estimates
// (view 24, registered by the add-on lists through AddOnMain). Their answers are fixed; the windows
// that edit them and the estimate's own validity check come from the transfer and estimate code through
// the engine's services (TransServices.h).

#include "transactions/engine/TransView.h"

// Moves money between balance-sheet accounts, so a source account is required and IsValidAccnt
// narrows the choice. It can be voided, with all its lines, and opened in a register.
class TransferView : public TransViewDefaults {
public:
    bool MustHaveSourceAccnt() override { return true; }
    bool GetNewSourceAccnt(store::TFCoreDataAccess* connection, NewSourceAccnt* out) override;
    int32_t GetFormID() override { return 22600; }
    bool CanNew() override { return true; }
    bool CanGotoTransfer() override { return true; }
    bool CanPrint() override { return false; }
    QString GetTransViewString(int16_t size) override;
    bool CanOpenRegister() override { return true; }
    int16_t AlternateNewView() override { return 26; }
    bool VoidAllTargets() override { return true; }
    bool IsValidAccnt(int16_t accntType) override;
    QString GetTxTypeString(bool flag) override;
    bool IsInvoiceLike() override { return false; }
    bool WantDupDocWarning(bool) override { return true; }
    // False means no text of its own is supplied, although WantDupDocWarning answers true; format
    // is left untouched.
    bool GetWarnDupDocFormatStr(QString*) override { return false; }
    bool HasSalesTaxCharges() override { return false; }
    bool PrefersRegisterEdit() override { return false; }
    bool AllowFormEdit() override { return true; }
    TFWindowRef EditTrans(TEditType* edit, uint32_t masterRecNum) override;
    // Transfers add no check of their own at this point, whatever the buffer holds.
    bool PreValidateTrans(TEditType*, bool) override { return true; }
    bool DontGuessView(bool, bool) override { return false; }
    bool CanVoid() override { return true; }
    bool UpdateDocNo() override { return false; }
    // The bit is not the view number: view 26 answers bit 24, and view 24 below answers bit 22.
    uint32_t TView2CView() override { return 1u << 24; }
    bool IsSale() override { return true; }
    bool PropagateSrcClass() override { return true; }
    bool PropagateDocNoToSalesTax() override { return false; }
};

// Behaves like an invoice, with sales tax and printing, but has no register and cannot be voided.
// Its source account is non-posting.
class EstimateView : public TransViewDefaults {
public:
    // Not required, yet GetNewSourceAccnt still proposes the special estimates account.
    bool MustHaveSourceAccnt() override { return false; }
    bool GetNewSourceAccnt(store::TFCoreDataAccess* connection, NewSourceAccnt* out) override;
    int32_t GetFormID() override { return 16400; }
    bool CanNew() override { return true; }
    bool CanGotoTransfer() override { return false; }
    bool CanPrint() override { return true; }
    QString GetTransViewString(int16_t size) override;
    bool CanOpenRegister() override { return false; }
    int16_t AlternateNewView() override { return 24; }
    bool VoidAllTargets() override { return false; }
    // Accepts any account type, unlike the transfer's fixed list.
    bool IsValidAccnt(int16_t) override { return true; }
    QString GetTxTypeString(bool flag) override;
    bool IsInvoiceLike() override { return true; }
    // Asks the services each time, so the answer can change while the view stays registered.
    bool WantDupDocWarning(bool) override;
    bool GetWarnDupDocFormatStr(QString* format) override;
    bool HasSalesTaxCharges() override { return true; }
    bool PrefersRegisterEdit() override { return false; }
    bool AllowFormEdit() override { return true; }
    TFWindowRef EditTrans(TEditType* edit, uint32_t masterRecNum) override;
    bool PreValidateTrans(TEditType* edit, bool warn) override;
    bool DontGuessView(bool, bool) override { return true; }
    bool CanVoid() override { return false; }
    bool UpdateDocNo() override { return true; }
    uint32_t TView2CView() override { return 1u << 22; }
    bool IsSale() override { return false; }
    bool PropagateSrcClass() override { return true; }
    bool PropagateDocNoToSalesTax() override { return false; }
};

// Registers the estimate view; the add-on lists call it at start-up.
void AddOnMain();
