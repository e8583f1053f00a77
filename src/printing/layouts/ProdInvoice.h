#pragma once

// The product invoice layout: date and number at the top right, bill-to and ship-to boxes, a row of order
// details (P.O. number, terms, rep, ship date, ship via, F.O.B., project), line items with quantity, item
// code, description, price each and amount, and the message and total at the foot.

#include "printing/layouts/InvoiceForms.h"

class Prod : public Invoice {
public:
    explicit Prod(std::unique_ptr<FormPaper> paper);
    bool JobStart(Job* job) override;
    bool PrintForm(COMMON_FORM_HDR* record) override;
};

// The product layout's background, in drawing order (the form's own copy).
BGList ProdBackground();

// Makes layout style 1 of invoices, credit memos and sales receipts the product layout.
void RegisterProdInvoiceForm();
