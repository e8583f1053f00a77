/*
 * Holds the merchant service the sales forms ask, answering with a default object while none is
 * installed.
 */
#include "sales/salesforms/Merchant.h"

#include "transactions/engine/TransType.h"

namespace {
MerchantServices* gMerchant = nullptr;
} // namespace

MerchantServices& Merchant() {
    static MerchantServices none;
    return gMerchant ? *gMerchant : none;
}

void SetMerchant(MerchantServices* services) {
    gMerchant = services;
}

bool MerchantServices::chargesOnSave(const TEditType& edit) const {
    return edit.newT && edit.newT->lastTarg >= 0 && edit.newT->targs[0].processCCOnSave;
}
