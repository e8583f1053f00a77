/*
 * Lets the user pick one of a vendor's item receipts and opens it as a bill. ReceiveBillForItems
 * drives the path: the dialog yields a transaction number, that transaction is read into an edit
 * buffer, the buffer is turned into a bill in memory, and the bill window takes it over. The
 * dialog's record is shared by the form procedure, the data binder and ItemRcptSelect, which owns
 * it and still needs its list after the form has closed. Recording the bill is left to the window.
 */
#include "purchases/ReceiveBill.h"

#include "app/document/MenuCommands.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "purchases/PoListCrit.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/LineTest.h"

namespace {

constexpr uint8_t kPayablesTypes = 5 + 1; // the criterion's types are the account type plus one
constexpr uint8_t kSortNameThenDate = 3;
// The line test keeps every line with 0 (1: non-posting lines only, 2: posting lines only); an order's
// lines do not post.
constexpr uint8_t kPostingAndNonPosting = 0;
constexpr int32_t kReceiveBillCommand = 261;
// Date, number, memo and column lines.
constexpr uint32_t kItemRcptListOptions = 268591104;
constexpr int32_t kListStyle = 6400;
constexpr FormWord kCancelled = 52;
constexpr int16_t kNumberTitleList = 3150;
constexpr int16_t kNumberTitle = 4;
constexpr int16_t kNoEditRecord = 73;

void refreshList(ItemRcptSelEdit& edit, FormObj* object) {
    TCritType crit;
    ItemRcptFillCrit(crit, edit.vendor);
    TxlSelRebuild(edit.list, object, &crit);
}

// OK is on exactly while a receipt is chosen.
void enableOK(FormWinType* form, const ItemRcptSelEdit& edit) {
    const FOTxl* txl = edit.list.txl.get();
    // Without a list or its list object the row counts as -1 and OK goes off. A row at or past the
    // item count, as after a rebuild with fewer lines, turns it off as well.
    const int32_t row = txl && txl->listObj ? txl->listObj->selection() : -1;
    if (row >= 0 && row < FOTxlGetItemCount(txl))
        FormWinEnableObj(form, kOKButtonID);
    else
        FormWinDisableObj(form, kOKButtonID);
}

FormWord itemRcptMessage(FormWinType* form, ItemRcptSelEdit& edit, int16_t message, FormObj* object,
                         int16_t id, FormWord d1, FormWord d2) {
    if (message == kFWInit) {
        TxlSelInit(form, edit.list, kItemRcptSelListObj, kItemRcptSelVendorObj, kItemRcptListOptions);
        FOTxlSetColTitle(edit.list.txl.get(), kTxlColNumber, kNumberTitleList, kNumberTitle);
        return 0;
    }
    if (message == kFWDeleted) {
        // This detaches the list but does not destroy it: ItemRcptSelect still reads the chosen
        // row's record number from it and destroys it afterwards.
        TxlSelDetach(edit.list);
        return 0;
    }
    return TxlSelFormMessage(form, edit.list, {kItemRcptSelListObj, kItemRcptSelVendorObj}, message, object,
                             id, d1, d2, [&edit](FormObj* list) { refreshList(edit, list); });
}

} // namespace

void ItemRcptFillCrit(TCritType& crit, int16_t vendor) {
    // Starting from a fresh criterion keeps settings of an earlier use out, such as blankOnly from
    // a call with vendor 0 when a real vendor follows.
    crit = TCritType();
    if (vendor != 0) {
        crit.nameCrit.crit = vendor;
    } else {
        crit.nameCrit.blankOnly = 1;
    }
    crit.accntCrit.types = kPayablesTypes;
    crit.viewMask = int32_t(TView2CView(kViewItemReceipt));
    crit.postingFilter = kPostingAndNonPosting;
    crit.plainLinesOnly = true;
    crit.sortBy = kSortNameThenDate;
}

void ItemReceiptToBill(TEditType& edit) {
    edit.view = kViewBill;
    edit.mustRecord = true;
    TransType& t = *edit.newT;
    t.billReceived = true;
    // The check of lastTarg keeps targs[0] from being read in a transaction without lines. A
    // vendor that is not in the list gives terms 0, which also replaces terms the receipt already
    // had.
    const Name* vendor = t.lastTarg >= 0 ? ListName(t.targs[0].name) : nullptr;
    t.terms = vendor ? vendor->terms : int16_t(0);
}

FormWord ItemRcptSelFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord) {
    auto* edit = static_cast<ItemRcptSelEdit*>(FormWinGetRefCon(form));
    if (!edit)
        return 0;
    const FormWord answer = itemRcptMessage(form, *edit, message, object, id, d1, d2);
    // The button is set after the message is handled, since handling it may have changed the
    // selection or rebuilt the list.
    if (message != kFWDeleted && message != kFWInit)
        enableOK(form, *edit);
    return answer;
}

uint32_t ItemRcptSelect(int16_t vendor) {
    std::unique_ptr<ItemRcptSelEdit> edit(new (std::nothrow) ItemRcptSelEdit);
    if (!edit) {
        TF_ERROR(kNoEditRecord, 0, 1);
        return 0;
    }
    edit->vendor = vendor;
    FormBuildArgs args;
    args.tag(6).binder(FODataBinder::dataBinderWithData(&ItemRcptSelEdit::vendor, QStringLiteral("vendor"), 0,
                                                        FormDataRef::of(edit.get())));
    args.tag(20)
        .binder(FODataBinder::dataBinderWithData(
            &ItemRcptSelEdit::listSelection, QStringLiteral("listSelection"), 0, FormDataRef::of(edit.get())))
        .word(kListStyle);
    // Starting as cancelled means that a form which never sets an answer chooses no receipt.
    int32_t answer = kCancelled;
    FormWinCreate(nullptr, kItemRcptSelFormID, &ItemRcptSelFormProc, FormDataRef::of(edit.get()), 0, nullptr,
                  0, 0, edit.get(), true, &answer, std::move(args));
    TxlSelDetach(edit->list);
    uint32_t receipt = 0;
    const int32_t row = edit->listSelection;
    // The row is checked against the list once more before its record number is read, so OK
    // without a valid row still gives 0.
    if (answer == kOKButtonID && row >= 0 && row < FOTxlGetItemCount(edit->list.txl.get())) {
        TransDocument* doc = CurrentTransDocument();
        // The list's rows stand for transaction lines, not transactions, so the line's number has
        // to be turned into its master number before it is returned.
        const int32_t line = FOTxlGetRecNum(edit->list.txl.get(), row);
        if (doc && doc->managedObjectContext() && line > 0)
            receipt = TargNumToMasterNum(doc->connection(), uint32_t(line));
    }
    // The list may go only now, after the row count and the record number have been taken from it.
    FOTxlDestroy(edit->list.txl.get());
    return receipt;
}

bool ReceiveBillForItems(int16_t vendor) {
    const uint32_t receipt = ItemRcptSelect(vendor);
    if (receipt == 0) {
        return false;
    }
    std::shared_ptr<TFConnection> connection =
        store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    std::shared_ptr<TEditType> edit = NewTEditType();
    // The connection is tested first because it is dereferenced in the same condition. A failed
    // read ends the command before any window is asked for.
    if (!connection || !FillTEditBuffer(*connection, receipt, *edit, 1, false)) {
        return false;
    }
    ItemReceiptToBill(*edit);
    // The window shows this buffer rather than reading the receipt again.
    edit->prefilled = true;
    return TransServices().showTransactionWindow(kViewBill, edit, receipt, kReceiveBillCommand) != nullptr;
}

void InstallReceiveBillForItems() {
    // The result is dropped, so a cancelled dialog and a receipt that could not be read end the
    // command alike.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("ReceiveBillForItems"),
                                             [](int32_t vendor) { ReceiveBillForItems(int16_t(vendor)); });
}
