#pragma once

// The sales-tax lines of a sales transaction. One sales-tax item or group is chosen for the whole
// transaction; its lines sit at the end of the stored line array, and while the form is open they are held
// apart in the transaction's tax-line cache so that the grid shows only the user's lines. These functions
// build the cached lines from the tax item, compute their amounts from the taxable total, move them between
// the cache and the line array, and check the tax item. Purchase orders (view 17) never carry sales tax.

#include "core/values/BalType.h"

#include <QString>

#include <cstdint>

class TEditType;
class TransType;
namespace store {
class TFCoreDataAccess;
}

// Builds the cache for the tax item (0 clears it): the item's line, and for a group one line per member.
// Lines post to the sales-tax payable account (made on the connection when it is given and there is none).
// Answers 0 on purchase orders and when the cache cannot be made, else 1.
int16_t SetTransTaxItem(store::TFCoreDataAccess* connection, TEditType& edit, int16_t taxItem, bool pending);
// Sets the cached lines' amounts from the taxable total (each member rounded on its own) and answers the
// tax total; every amount is 0.00 when the customer is not taxable.
BalType CalcTaxAmounts(TransType& trans, BalType taxableTotal);

// Moves the tax lines between the cache (mode 1) and the line array (mode 2); answers the mode that
// restores the previous state (2 for a null buffer).
int16_t PrepareTaxTargs(TEditType* edit, int16_t mode);

// A tax-line scope: the lines are put where the mode says for the scope's life, then put back.
class StPrepareTaxTargs {
public:
    StPrepareTaxTargs(TEditType* edit, int16_t mode) : m_edit(edit), m_restore(PrepareTaxTargs(edit, mode)) {}
    ~StPrepareTaxTargs() {
        if (m_restore != 0) {
            PrepareTaxTargs(m_edit, m_restore);
        }
    }
    StPrepareTaxTargs(const StPrepareTaxTargs&) = delete;
    StPrepareTaxTargs& operator=(const StPrepareTaxTargs&) = delete;

private:
    TEditType* m_edit;
    int16_t m_restore;
};

// Copies the cached lines after the last non-blank line (one blank separator before them when asked) and
// empties the cache. Answers 0, or the cache count (0 or less) when there was nothing to append.
int16_t InvoiceAppendTaxTargs(TransType& trans, bool withSeparator);
// Moves the trailing tax lines into the cache and answers how many moved. At most the cache's 21 lines
// move: the lines above them stay ordinary lines (and the surplus is logged).
int16_t InvoiceExtractTaxTargs(TransType& trans);
// The lowest line of the trailing block of tax lines (blank lines inside the block skipped), or -1.
int16_t FindFirstTaxTarg(const TransType& trans);

// Whether the two items charge the same tax (a group charges each of its members' taxes).
bool TaxItemCompare(int16_t item1, int16_t item2);
// True when the tax item is refused: a line already charges the same tax (2000/389). No tax item only
// warns (2000/339) and is accepted.
bool ValidateTaxItem(const TransType& trans, int16_t taxItem, bool warn);

// The rate caption of the footer: the percentage, or string 1000/181 around a rate that is not one.
QString TaxPercentCaption(const TransType& trans);
// Whether the form shows its tax parts (the taxable box, the footer's tax fields and the tax column).
bool TaxPartsShown(const TEditType& edit);
// True when the transaction and its copy as read hold different numbers of cached tax lines.
bool TaxOnInvoiceChanged(const TEditType& edit);
// The first cached line prints only for a taxable customer.
void SetTaxTargsPrintStatus(TransType& trans);
// Whether a printed line shows the tax indicator.
bool InvoiceShowTaxIndicator(const TEditType& edit, int16_t line, int16_t item);
