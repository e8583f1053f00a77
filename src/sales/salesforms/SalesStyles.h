#pragma once

// The styles of the invoice, credit memo, sales receipt and purchase order: their form ids, print names,
// document tags, default titles and fields, the objects they move when the form changes size, and the
// print values that differ from the base style.

#include "sales/styles/FormStyle.h"

class InvoiceStyle : public FormStyle {
public:
    InvoiceStyle();
    int16_t m_GetTitleID() const override { return 35; }
    int16_t m_GetDocType() const override { return 3; }
    FormWord m_Create(FormWinType* form) override;
    bool BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                              int16_t lineNum) override;
};

class CreditMemoStyle : public FormStyle {
public:
    CreditMemoStyle();
    int16_t m_GetTitleID() const override { return 36; }
    int16_t m_GetDocType() const override { return 33; }
    void m_GetDefaults() override;
    FormWord m_Create(FormWinType* form) override;
    bool BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                              int16_t lineNum) override;
};

class CashSaleStyle : public FormStyle {
public:
    CashSaleStyle();
    int16_t m_GetTitleID() const override { return 37; }
    int16_t m_GetDocType() const override { return 34; }
    void m_GetDefaults() override;
    FormWord m_Create(FormWinType* form) override;
    bool BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                              int16_t lineNum) override;
};

class PurchaseOrderStyle : public FormStyle {
public:
    PurchaseOrderStyle();
    int16_t m_GetNameTypeUsed() const override { return 1; }
    int16_t m_GetTitleID() const override { return 45; }
    int16_t m_GetDocType() const override { return 30; }
    void m_GetDefaults() override;
    FormWord m_Create(FormWinType* form) override;
    bool BuildFormDataToPrint(TEditType& edit, const Target* line, int16_t id, StyleDataBuffer& out,
                              int16_t lineNum) override;
};

// The registry's factories.
FormStyle* InvoiceStyleProc();
FormStyle* CreditMemoStyleProc();
FormStyle* CashSaleStyleProc();
FormStyle* PurchaseOrderStyleProc();

// The style kind of a sales view (4 invoice, 5 sales receipt, 6 credit memo, 17 purchase order, 24 estimate);
// -1 other.
int16_t StyleKindForView(int16_t view);

// The customer message as printed: at most 102 bytes cut on a character boundary, carriage returns
// dropped, and a final line feed added to a text of several lines that lacks one.
QString StyleCustomerMessage(const QString& text);
// The purchase order's message as printed: at most 99 bytes cut on a character boundary.
QString StyleVendorMessage(const QString& text);

// Fills the hooks the other areas left for form styles: the custom fields the styles use, the name custom
// fields recording copies, and the sales forms' item custom fields.
void InstallFormStyles();
