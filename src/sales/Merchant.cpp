/*
 * Hands out the installed MerchantServices, or a default-constructed one while none is set.
 */
#include "sales/Merchant.h"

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
