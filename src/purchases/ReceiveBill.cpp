#include "purchases/ReceiveBill.h"

#include "purchases/PoListCrit.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/AccntTypeGroups.h"
#include "transactions/LineTest.h"
#include "transactions/TransEdit.h"
#include "transactions/TransServices.h"

namespace {

constexpr uint8_t kPayablesTypes = 5 + 1; // the criterion's types are the account type plus one
constexpr uint8_t kSortNameThenDate = 3;
constexpr uint8_t kPostingAndNonPosting = 2;
constexpr int32_t kReceiveBillCommand = 261;

ItemRcptDialogRunner& runner() {
    static ItemRcptDialogRunner r;
    return r;
}

} // namespace

void ItemRcptFillCrit(TCritType& crit, int16_t vendor) {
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
    TransType& t = *edit.newT;
    const Name* vendor = t.lastTarg >= 0 ? ListName(t.targs[0].name) : nullptr;
    t.terms = vendor ? vendor->terms : int16_t(0);
}

uint32_t ItemRcptSelect(int16_t vendor) {
    return runner() ? runner()(vendor) : 0;
}

void SetItemRcptDialogRunner(ItemRcptDialogRunner r) {
    runner() = std::move(r);
}

bool ReceiveBillForItems(int16_t vendor) {
    const uint32_t receipt = ItemRcptSelect(vendor);
    if (receipt == 0) {
        return false;
    }
    std::shared_ptr<TFConnection> connection =
        store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    std::shared_ptr<TEditType> edit = NewTEditType();
    if (!connection || !FillTEditBuffer(*connection, receipt, *edit, 1, false)) {
        return false;
    }
    ItemReceiptToBill(*edit);
    // The window shows this buffer rather than reading the receipt again.
    edit->prefilled = true;
    return TransServices().showTransactionWindow(kViewBill, edit, receipt, kReceiveBillCommand) != nullptr;
}
