#pragma once

// The edit buffer of one payroll item. A company/employee pair (Medicare, social security, a state's
// disability or unemployment tax) is edited as one item: the company part in the plain fields, the
// employee part in the fields ending in _Ee.

#include "core/values/BalType.h"
#include "lists/engine/EdListTypes.h"

#include <QString>

#include <array>
#include <cstdint>

class QObject;

struct PayItemEditFields {
    QString name;
    QString name_Ee;
    int16_t payItemType = -1;
    BalType defaultAmount;
    BalType defaultAmount_Ee;
    BalType limit;
    BalType limit_Ee;
    BalType balance;
    int16_t expenseAccount = 0;
    int16_t liabilityAccount = 0;
    int16_t liabilityAccount_Ee = 0;
    int16_t state = 0;
    int16_t locality = 0;
    int16_t taxAuthority = 0;
    int16_t typeStrId = 0;
    int16_t w2Tracking = 0;
    std::array<BalType, 7> sdiLimits_Ee{};
    bool adjustGross = false;
    bool FUTA_credit = false;
    bool limitIsAnnual_Ee = false;
    bool adjustFWH = false;
    bool adjustSWH = false;
    bool adjustLWH = false;
    bool adjustFUTA = false;
    bool adjustMCARE_Co = false;
    bool adjustMCARE_Ee = false;
    bool adjustSSEC_Co = false;
    bool adjustSSEC_Ee = false;
    bool adjustSDI = false;
    bool adjustSUI = false;
    bool basedOnQuantity = false;
    bool isLocalTax = false;
    int16_t special = 0;
    int16_t special_Ee = 0;
    int16_t recNum_Co = 0;
    int16_t recNum_Ee = 0;
    bool isEmployeeRec = false;
    bool isStateRec = false;
    bool isNewItem = false;
    bool writeEmployeePart = false;
    bool savingSecondPart = false;
    bool saveBothParts = false;
    bool paidByCompany = false;
    bool paidByEmployee = false;
    bool noCompanyTax = false;
    bool noEmployeeTax = false;
    bool companyRateFromTable = false;
    bool employeeRateFromTable = false;
    // The edit window (not owned); null for a buffer without one.
    QObject* window = nullptr;
    bool isAddOnTheFly = false;
    bool takeFUTACredit = false;
    bool isQuiet = false;
    bool accountsReplaced = false;
    int16_t prevKind = -1;
    bool mIsHidden = false;

    bool operator==(const PayItemEditFields&) const = default;

    // The ten tax flags as the record's bit set (bit 0 FWH ... bit 9 SUI) and back.
    int16_t TaxEffectBits() const;
    void SetTaxEffectBits(int16_t bits);
    void SetAllTaxFlags(bool on);
    // Whether the item is the Medicare or social security pair (company special code 1 to 4).
    bool IsFederalPair() const;
};

struct PayItemEdit : EdListViewEditBase, PayItemEditFields {
    bool operator==(const PayItemEdit& o) const {
        return static_cast<const PayItemEditFields&>(*this) == static_cast<const PayItemEditFields&>(o);
    }
};
