#pragma once

// An estimate becomes an invoice: a plain copy, or with progress invoicing on, the whole estimate, what
// remains of it, a percentage of every line or amounts chosen line by line, each invoice line remembering
// the estimate line it came from so that recording links them (type 18 by quantity, 19 by amount, the
// estimate line on the first side). Also the queries that follow those links.

#include "core/values/BalType.h"

#include <cstdint>
#include <memory>

class TEditType;
class TransType;
class Target;
namespace store {
class TFCoreDataAccess;
}

// The sheets of progress invoicing, filled by the area that shows them; tests give a fake. While none is
// installed the whole estimate (or what remains of it) is invoiced and no estimate list is offered.
class ProgressInvoiceSheets {
public:
    virtual ~ProgressInvoiceSheets() = default;
    // The customer's estimate the user picks, 0 when the sheet was cancelled.
    virtual uint32_t availableEstimate(int16_t customer) = 0;
    // The transfer choice (0 all or what remains, 1 a percentage of every line, 2 line by line) and the
    // percentage; false when closed without OK. remaining: the estimate was invoiced before.
    virtual bool transferOptions(const TransType& estimate, int16_t& choice, BalType& percentage,
                                 bool remaining) = 0;
    // Writes the quantities and amounts to invoice into the estimate's lines; false cancels.
    virtual bool itemSelection(TransType& estimate, int16_t formType, int16_t customer) = 0;
};
// Not owned; nullptr: none.
void SetProgressInvoiceSheets(ProgressInvoiceSheets* sheets);
ProgressInvoiceSheets* ProgressInvoiceSheetsInstalled();

// The invoice view's link kind for an estimate line of the item: 18 or 19.
int16_t EstimateLinkTypeForItem(int16_t item);

// Makes an invoice of the estimate (read from the store; its lines are changed). With outEdit the new
// buffer is handed back unrecorded, else it opens in an invoice window. True when an invoice was made.
bool Est2InvCreate(store::TFCoreDataAccess& connection, TransType& estimate,
                   std::shared_ptr<TEditType>* outEdit = nullptr);
// Offers the customer's estimates and makes an invoice of the one picked into outEdit.
bool GetCustomerInvoiceFromEstimateIfAny(store::TFCoreDataAccess& connection, int16_t customer,
                                         std::shared_ptr<TEditType>* outEdit);
// The estimate's lines as an invoice at the percentage (100.00 whole; choice 2 ignores it).
std::shared_ptr<TEditType> SaveToInvoice(store::TFCoreDataAccess& connection, const TransType& estimate,
                                         BalType percentage, int16_t choice);

// ---- Link queries (links of types 18 and 19 only)
bool IsTargetFromEstimate(store::TFCoreDataAccess& connection, const Target& line);
uint32_t GetLinkedEstimateNoFromTarget(store::TFCoreDataAccess& connection, const Target& line);
uint32_t GetLinkedEstimateNoFromInvoice(store::TFCoreDataAccess& connection, const TransType& invoice);
bool IsProgressInvoice(store::TFCoreDataAccess& connection, const TransType& invoice);
uint32_t GetLinkedInvoiceIfAny(store::TFCoreDataAccess& connection, uint32_t estimateNo);
// The totals of the distinct invoices made from the estimate, each counted once.
BalType GetLinkedInvoicedAmount(store::TFCoreDataAccess& connection, const TransType& estimate);
BalType GetEstimateInvoicedAmount(store::TFCoreDataAccess& connection, const Target& line);
// The invoiced amount as a percentage of the estimate's total; 0 % when the total is zero.
BalType GetEstimateInvoicedPercent(store::TFCoreDataAccess& connection, const Target& line);
bool IsEstimateFullyInvoiced(store::TFCoreDataAccess& connection, const TransType& estimate, bool* over);
// The rate an invoice shows for an estimate line: the marked-up rate.
BalType GetRateAdjustForMarkup(const Target& line);
// The estimate side of a line, and what other invoice lines billed against the same estimate line.
void GetLinkedEstimateData(store::TFCoreDataAccess& connection, const Target& line, BalType* quantity,
                           BalType* rate, BalType* amount);
void GetLinkedPriorInvoiceData(store::TFCoreDataAccess& connection, const Target& line, BalType* quantity,
                               BalType* rate, BalType* amount);

// Makes the sales forms read estimates through these queries on the open company.
void InstallEstimateReaders();
