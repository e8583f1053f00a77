#pragma once

// The merchant service as the sales forms see it. There is no card processing: no payment method goes
// through the service, the card controls stay hidden and a save's answer is passed on unchanged. Tests
// install a fake that records what it was asked.

#include "core/values/BalType.h"

#include <cstdint>

class TEditType;

class MerchantServices {
public:
    virtual ~MerchantServices() = default;
    // Whether the payment method is processed by the merchant service.
    virtual bool masEnabled(int16_t payMeth) const { return false; }
    // Whether the sales receipt's card is to be charged when it is saved (its box ticked).
    virtual bool chargesOnSave(const TEditType& edit) const;
    // Whether the sales receipt shows its charge-on-save control (666) and its card button (667).
    virtual bool displayChargeCCOnSave(const TEditType& edit) const { return false; }
    virtual bool displayCCTransInfoButton(const TEditType& edit) const { return false; }
    // Card processing of a recorded sales receipt; answers the form's save answer.
    virtual int32_t handleCreditCard(int16_t customer, int32_t masterRecNum, int32_t saveAnswer) {
        return saveAnswer;
    }
    // Whether the sales receipt was made from a card transaction the service downloaded.
    virtual bool holdsRequest(const TEditType& edit) const { return false; }
    // Shows the card transaction behind a stored sales receipt or payment ("CashSale", "AppPay").
    virtual int32_t revisitCardTrans(int16_t customer, int32_t recNum, BalType amount, const char* kind) {
        return 0;
    }
    // Whether the form's amount agrees with a downloaded card charge.
    virtual bool amountCheck(const TEditType& edit) const { return true; }
    // May offer the service after a changed sales receipt is saved.
    virtual void crossSell() {}
};

// The payment method only the service's downloaded transactions use.
inline constexpr const char16_t* kNMSPaymentMethodName = u"Norvane Payment Solutions";

MerchantServices& Merchant();
// Not owned; nullptr brings the defaults back.
void SetMerchant(MerchantServices* services);
