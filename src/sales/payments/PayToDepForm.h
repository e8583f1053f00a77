#pragma once

// Payments to Deposit (form 8800): the modal dialog in which the payments waiting in undeposited funds
// are ticked for the deposit, over the selection record of Deposit.h. OK is enabled while a row is
// ticked and asks 2098 when many checks are ticked.

#include "core/base/AlertService.h"
#include "sales/payments/Deposit.h"

inline constexpr int16_t kPayToDepFormID = 8800;
inline constexpr int16_t kPayToDepGridObj = 8801;
inline constexpr int16_t kPayToDepSelectAllObj = 8802;
inline constexpr int16_t kPayToDepClearAllObj = 8803;
inline constexpr int16_t kPayToDepCountObj = 8804;
inline constexpr int16_t kPayToDepTotalObj = 8806;

// The grid's columns.
enum PayToDepColumn : int16_t {
    kPayToDepColTick,
    kPayToDepColDate,
    kPayToDepColType,
    kPayToDepColNumber,
    kPayToDepColMethod,
    kPayToDepColName,
    kPayToDepColAmount,
};

// Runs the dialog over the selection; true when it closed with OK.
bool PayToDepRunDialog(SelPayToDep& sel, TFWindowRef parent);
