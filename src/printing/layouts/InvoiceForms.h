#pragma once

// The built-in invoice layouts (invoices, credit memos and sales receipts): the professional layout
// (description and amount) and the service layout (quantity, description, rate, amount and the P.O.
// number, terms and project boxes), on pre-printed, blank or letterhead paper, over several pages.

#include "printing/layouts/MultiForm.h"

#include <array>

class Invoice : public MultiForm {
public:
    Invoice(const Fld* main, const Fld* line, const Fld* area, std::unique_ptr<FormPaper> paper,
            BGList background);

    bool NextForm(int32_t tag, Job* job) override;
    bool PrintForm(COMMON_FORM_HDR* record) override;
    bool JobStart(Job* job) override;
    bool JobEnd(bool ok, Job* job) override;
    bool PrintInvoiceTitle(const INVOICE1_INFO& header);
    bool PrintInvoiceAddr(const INVOICE1_INFO& header, bool billTo);
    bool PrintInvoiceNumber(const INVOICE1_INFO& header);

    // Letterhead paper: the date and number block moves down below the letterhead, back after the job.
    void MoveDateBlock(int32_t fieldTop, int32_t labelTop, int32_t boxTop);

    int32_t savedNumberTop = 0;
    int32_t savedDateTop = 0;
    std::array<int32_t, 4> savedBGTops{};
    // Element 22's rectangle, kept by the product layout; nothing is kept while it is empty.
    D_RECT savedRect{0, 0, 0, 0};

protected:
    static bool isHeader(int32_t tag);
    static bool isNewDocument(int32_t tag);
    // Prints a line item's description over the lines it needs, after a page break when it does not fit;
    // with the item's column (`code`) the line takes the lines the longer of the two needs, so that
    // neither is cut.
    bool printDescription(const LINE_ITEM& line, const Fld* fld, const Fld* code = nullptr);

private:
    void swapLabels(int32_t formKind, bool back);
    bool moved_ = false;
    int32_t swappedKind_ = 0;
};

class Prof : public Invoice {
public:
    explicit Prof(std::unique_ptr<FormPaper> paper);
    bool PrintForm(COMMON_FORM_HDR* record) override;
    bool JobStart(Job* job) override;
};

class Svc : public Invoice {
public:
    explicit Svc(std::unique_ptr<FormPaper> paper);
    bool PrintForm(COMMON_FORM_HDR* record) override;
    bool JobStart(Job* job) override;
};

// The background lists of the two layouts, in their drawing order.
BGList ProfBackground();
BGList SvcBackground();

// Fills the invoice printer's form table: layout style 2 the service layout, 3 the professional one, each
// on the paper of the printer's paper kind.
void RegisterInvoiceForms();
