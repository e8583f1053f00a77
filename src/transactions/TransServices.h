#pragma once

// What the transaction engine asks of the parts of the program around it: the accounts, names and items
// lists, the company preferences, the payroll and sales code, and the windows that edit transactions.
// Those parts register their own answers; until they do (and in tests) the defaults below answer: no
// accounts, items without a list, the open company's preferences and no windows.

#include "core/AlertService.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class TransType;
class TEditType;

// The item types the engine tells apart.
enum : int16_t {
    kItemTypeService = 0,
    kItemTypeInventory = 1,
    kItemTypeNonInventory = 3,
    kItemTypeOtherCharge = 5,
    kItemTypeSubtotal = 6,
    kItemTypeGroup = 7,
    kItemTypeSalesTax = 10,
    kItemTypeSalesTaxGroup = 11,
    kItemTypeEndOfGroup = 12,
};

// Account types the engine tells apart.
enum : int16_t {
    kAccntTypeBank = 0,
    kAccntTypeAR = 1,
    kAccntTypeAP = 5,
    kAccntTypeCreditCard = 6,
    kAccntTypeNonPosting = 15,
};

// Special account kinds.
enum : int16_t {
    kSpecialUndepositedFunds = 5,
    kSpecialPurchaseOrders = 10,
    kSpecialEstimates = 14,
};

class TransEngineServices {
public:
    virtual ~TransEngineServices() = default;

    // ---- Accounts list
    // Number of entries; account record numbers below it are valid.
    virtual int32_t accountCount() const { return 0; }
    // The account's type; none when the account does not exist.
    virtual std::optional<int16_t> accountType(int16_t accnt) const { return std::nullopt; }
    // Whether the account type belongs to the account-type group.
    virtual bool accountTypesMatch(int16_t type, int16_t group) const { return false; }
    // The company's special account of the kind (made or claimed when missing); 0 when there is none.
    virtual int16_t findSpecialAccnt(int16_t kind) const { return 0; }

    // ---- Items list
    // The item's type: 3 for no item (record numbers below 1), 12 for the built-in group item.
    virtual int16_t itemType(int16_t item) const;
    virtual bool itemIsGroup(int16_t item) const { return false; }
    // Whether the item can be received against a purchase order.
    virtual bool itemIsReceivable(int16_t item) const { return false; }

    // ---- Names list
    // The five bill-to address lines of the name; none when the name cannot be read.
    virtual std::optional<std::array<QString, 5>> nameAddress(int16_t name) const { return std::nullopt; }

    // ---- Company preferences (by default the open company's preference object)
    virtual int16_t billDueDateDelay() const;
    virtual int16_t invoiceAccnt() const;
    virtual int16_t checkingAccnt() const;
    virtual bool warnDupInv() const;
    virtual bool warnDupEstimate() const;

    // ---- Payroll: the form numbers of the beginning-balance and liability-adjustment forms.
    virtual int32_t beginBalsFormNum() const { return 0; }
    virtual int32_t liabAdjustFormNum() const { return 0; }

    // ---- Sales: the index of the first line of the trailing block of sales-tax lines; 0 when none.
    virtual int16_t findFirstTaxTarg(const TransType& trans) const;

    // ---- Windows (registers, the transfer and estimate windows) and the estimate's own check
    // The customer register for a new statement charge.
    virtual TFWindowRef regCreateCustomerUseMemorized() { return nullptr; }
    // The register of the account, positioned at the line.
    virtual TFWindowRef regCreate(int16_t accnt, uint32_t targRecNum) { return nullptr; }
    virtual TFWindowRef editTransfer(TEditType& edit, uint32_t masterRecNum) { return nullptr; }
    virtual TFWindowRef editEstimate(TEditType& edit, uint32_t masterRecNum) { return nullptr; }
    virtual bool validateEstimate(TEditType& edit, bool warn) { return true; }
};

// The registered services, or the defaults.
TransEngineServices& TransServices();
// Not owned; nullptr brings the defaults back.
void SetTransServices(TransEngineServices* services);
