#pragma once

// Printing a deposit: the bank's deposit slip (the cash and check boxes, then a table of every deposited
// payment and the subtotals) or the deposit summary alone (a list), the checks that refuse a deposit a slip
// cannot show, and the question which of the two to print. Main thread only.

#include "core/values/BalType.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/listprint/ListPrinter.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;
class TransType;

struct DepositSlipItemType {
    QString checkNumber; // at most 11 characters
    QString paymentMethod;
    QString receivedFrom;
    QString memo; // at most 99 characters
    BalType amount;
};

// Cash and check lines (by the payment method's name, in any letter case): their negated totals and counts.
void ComputeCashAndCheckTotal(const TransType& deposit, BalType* cashTotal, int* cashCount,
                              BalType* checkTotal, int* checkCount);
// The lines a slip lists: 1..n without blank lines and the cash-back or card-fee line.
std::vector<int16_t> DepositUsedLines(const TransType& deposit);

enum DepositPrintType : int16_t {
    kDepositSummaryOnly = 0,
    kDepositSlipAndSummary = 1,
    kDepositCancelled = 2
};
// Whether printing may go on; each refusal shows its warning. openPayments (may be null) says whether the
// user asked to open Payments to Deposit.
bool ValidateDepositForPrint(const TransType& deposit, int16_t choice, bool* openPayments,
                             QObject* window = nullptr);
// Form 23001: slip and summary (1), summary only (0) or cancelled (2); starts from and writes back the
// preferences printDepositSlip, PDSIncludeCash and PDSPrintCheckNums.
int16_t DepositAskWhichOutput(QObject* window = nullptr);

class CPrintDepSlip : public PrintGeneric {
public:
    // Without a deposit nothing is extracted (the printer test registers the form only).
    explicit CPrintDepSlip(const TransType* deposit);

    struct FieldValue {
        int16_t field;
        QString text;
    };
    // The slip's fields in the order they are handed over.
    std::vector<FieldValue> SlipFields() const;
    // The table's rows: each item, then the footer rows (blank, subtotal, blank, cash back, blank, total).
    std::vector<std::array<QString, 5>> TableRows() const;

    BalType mCashTotal, mCheckTotal, mCashBack, mDepositTotal;
    DateType mDepositDate;
    QString mAccountName;
    int mCheckCount = 0;
    std::vector<DepositSlipItemType> mItems;

protected:
    int BuildFieldDataToPrint(QByteArray& values, TEditType* edit) override;
    bool PrintTableData(QByteArray& values, TEditType* edit, CUSTOM_FORM_INFO& info) override;
};

// The summary's rows as the list printer asks for them: kind 2 row 0 the heading, kind 1 the rows.
PListText DepositPrintProc(const TransType& deposit, int16_t kind, int32_t row, PListItemAttr* attr);
// The summary list (list-print layout 15510); the list printer's result.
bool PrintDepositSummary(const TransType& deposit,
                         const std::optional<PListDestination>& destination = std::nullopt);

// The deposit window's printers (its Print, E-mail and Save as Text commands); one call at start-up.
void InstallDepositPrinting();
