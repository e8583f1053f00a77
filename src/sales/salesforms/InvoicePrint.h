#pragma once

// Printing an invoice and the forms laid out like it (sales receipts, credit memos, purchase orders,
// estimates) on the built-in layouts: the header record with its status stamp, one line record per
// printed line (groups shown as one line or with their members), and one form printed alone.

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintRecords.h"
#include "transactions/engine/TransLists.h"

#include <memory>

class TEditType;

// The header record of the buffer's transaction and the stamp it prints with.
std::unique_ptr<INVOICE1_INFO> MakeInvoiceRecord(TFConnection& connection, const TEditType& edit,
                                                 StatusStampKind* stamp);
// The line record of detail line m (the pool emptied first).
void MakeInvoiceLine(TFConnection& connection, const TEditType& edit, int16_t m, LINE_ITEM& line);
// Prints the header and the lines into the current job; true when the last form printed.
bool PrintInvoice(TEditType& edit);
// One form in a job of its own; a job that did not end printed puts back the to-print and to-e-mail marks.
bool PrintOneInvoiceLikeForm(TEditType& edit);
// The sales forms' Print on the built-in layouts: the form alone through the print view.
void InstallInvoicePrinting();
