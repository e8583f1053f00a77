#pragma once

// The make-deposits form (2300) over a deposit's edit buffer: the deposit-to account, date and memo, the
// lines (grid 2306; row r is line r+1, the special line is no row), the card-fee or cash-back group and
// the totals. Payments to Deposit (8800) picks the waiting payments. One window at a time; it holds the
// company's make-deposits lock while it is open. The values and rules are those of Deposit.h.

#include "app/document/WinGlue.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class FormObj;
class FormWinType;
class PeloraTable;
class TEditType;
class TransType;

inline constexpr int16_t kDepositFormID = 2300;
inline constexpr int16_t kDepositSwatchObj = 2301;
inline constexpr int16_t kDepositToObj = 2302;
inline constexpr int16_t kDepositDateObj = 2303;
inline constexpr int16_t kDepositSubtotalObj = 2304;
inline constexpr int16_t kDepositMemoObj = 2305;
inline constexpr int16_t kDepositGridObj = 2306;
inline constexpr int16_t kDepositPaymentsObj = 2307;
inline constexpr int16_t kDepositBankTotalObj = 2310;
inline constexpr int16_t kDepositFeeObj = 2312;
inline constexpr int16_t kDepositFeeAccntObj = 2314;
inline constexpr int16_t kDepositFeeMemoObj = 2316;
inline constexpr int16_t kDepositCashBackAccntObj = 2322;
inline constexpr int16_t kDepositCashBackMemoObj = 2324;
inline constexpr int16_t kDepositCashBackObj = 2326;
inline constexpr int16_t kDepositTotalObj = 2328;
inline constexpr int16_t kDepositPrintObj = 2329;
inline constexpr int16_t kDepositNextObj = 54;
inline constexpr int16_t kDepositPreviousObj = 55;

// The grid's columns.
enum DepositColumn : int16_t {
    kDepColName,
    kDepColAccnt,
    kDepColMemo,
    kDepColDoc,
    kDepColMethod,
    kDepColClass,
    kDepColAmount,
};

// One grid row: a line as the grid shows it, the amount with its sign turned (a from line of -100.00
// shows 100.00).
struct DepositRow {
    int16_t accnt = 0;
    int16_t name = 0;
    int16_t clas = 0;
    BalType quantity;
    BalType amount;
    QString memo;
    QString document;
    int16_t payMeth = 0;
};

// The engine's deposit form (view 2): the open window comes forward; otherwise, with the make-deposits
// lock granted, the form opens on the buffer showing the deposit recNum (0: a new one).
TFWindowRef EditDeposit(std::shared_ptr<TEditType> edit, uint32_t recNum);
// The open make-deposits form and its buffer; nullptr when none is open.
FormWinType* DepositOpenForm();
TEditType* DepositGetTEdit(FormWinType* form);

FormWord DepositProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                     FormWord d2, FormWord d3);
FormWord DepositTableProc(FormWinType* form, PeloraTable* table, int16_t message, FormWord p, FormWord q);

// The printers of the deposit slip and the summary, filled by the printing side. While print is empty the
// print commands are off. askWhichOutput answers 0 summary only, 1 slip and summary, 2 cancelled;
// validate may set reopenPayments when the user asks to pick the payments again; print runs the output
// (0 or 1) to the destination (0 printer, 1 e-mail, 2 text file) and answers whether it printed.
struct DepositPrinters {
    std::function<int16_t(TFWindowRef window)> askWhichOutput;
    std::function<bool(TransType& deposit, int16_t output, bool* reopenPayments)> validate;
    std::function<bool(FormWinType* form, TEditType& edit, int16_t output, uint32_t destination)> print;
};
DepositPrinters& DepositPrinting();

// The deposit form as the engine's form of view 2 and its answer whether a deposit holds payments; one
// call at start-up.
void InstallDepositForm();
