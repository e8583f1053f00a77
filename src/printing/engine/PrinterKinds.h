#pragma once

// The printer kinds: each fixes its document, kind number, dialog texts, the stored fields it owns, how
// far its pages are inset and how its nudge moves what it draws. Nudges are hundredths of an inch; a
// positive horizontal nudge moves right, a positive vertical one up.

#include "printing/engine/Printer.h"
#include "printing/engine/ReportPrinter.h"

#include <optional>

class CheckPrinter : public Printer {
public:
    CheckPrinter();
    uint8_t Kind() override { return kKindCheck; }
    int GetFormTypeIndex() override { return 5; }
    int GetPartialMode() override { return partial_mode; }
    void GetNudges(int mode, int* h, int* v) override;
    void SetNudges(int mode, int h, int v) override;
    D_POINT XYDim() override;
    bool IsPrintCoName() override;
    bool IsPrintLogo() override;
    bool CanPrintCompanyAddr(uint16_t style) const;
    bool CanPrintLogo(uint16_t style) const;
    bool DefaultSetup() override;
    bool Load(PR_DISK_INFO_TYPE* record) override;
    bool Save(PR_DISK_INFO_TYPE* record) override;
    bool Grid(const D_RECT* rect) override;
    void InitInfo(UI_INFO* info) override;
    void StoreInfo(UI_INFO* info) override;

    int16_t hNudge1 = 0, vNudge1 = 0, hNudge2 = 0, vNudge2 = 0, hNudge3 = 0, vNudge3 = 0;
    uint8_t ToNudge = 0;
    uint8_t partial_mode = 0;
};

class OneNudgePrinter : public Printer {
public:
    D_POINT XYDim() override;
    bool Load(PR_DISK_INFO_TYPE* record) override;
    bool Save(PR_DISK_INFO_TYPE* record) override;
    bool CanPrintCompanyAddr(uint16_t style) const { return style != 4 && style != 5; }
    bool CanPrintLogo(uint16_t style) const;
    virtual bool DoJobDlg() { return true; }
};

// Invoices and the documents laid out like them.
class InvoicePrinter : public OneNudgePrinter {
public:
    InvoicePrinter();
    uint8_t Kind() override { return kKindInvoice; }
    int GetFormTypeIndex() override { return 1; }
    bool PageMetrics(PR_PAGEMETRIC* metrics) override;
    bool DefaultSetup() override;
    void CustomizeDM() override;
    void InitInfo(UI_INFO* info) override;
    void StoreInfo(UI_INFO* info) override;

protected:
    InvoicePrinter(char document, int16_t dialog);
};

class EstimatePrinter : public InvoicePrinter {
public:
    EstimatePrinter() : InvoicePrinter(3, 1298) {}
    uint8_t Kind() override { return kKindEstimate; }
    int GetFormTypeIndex() override { return 2; }
};

class POPrinter : public InvoicePrinter {
public:
    POPrinter() : InvoicePrinter(3, 1288) {}
    uint8_t Kind() override { return kKindPurchaseOrder; }
    int GetFormTypeIndex() override { return 3; }
};

class StatementPrinter : public InvoicePrinter {
public:
    StatementPrinter() : InvoicePrinter(4, 1183) {}
    uint8_t Kind() override { return kKindStatement; }
    int GetFormTypeIndex() override { return 4; }
};

class CreditMemoPrinter : public InvoicePrinter {
public:
    CreditMemoPrinter() : InvoicePrinter(33, 1298) {}
    uint8_t Kind() override { return kKindCreditMemo; }
    int GetFormTypeIndex() override { return 7; }
};

class ReceiptPrinter : public InvoicePrinter {
public:
    ReceiptPrinter() : InvoicePrinter(34, 1298) {}
    uint8_t Kind() override { return kKindReceipt; }
    int GetFormTypeIndex() override { return 6; }
};

// Forms built from templates.
class CustomFormPrinter : public OneNudgePrinter {
public:
    CustomFormPrinter();
    uint8_t Kind() override { return kKindCustomForm; }
    bool PageMetrics(PR_PAGEMETRIC* metrics) override;
    bool DefaultSetup() override;
    void CustomizeDM() override;
    void InitInfo(UI_INFO* info) override;
    void StoreInfo(UI_INFO* info) override;
    bool DoJobDlg() override;

    std::optional<CF_SETUP_INFO> setup;
    int32_t headings = 0;
    int32_t lines = 0;
};

class LabelPrinter : public OneNudgePrinter {
public:
    LabelPrinter();
    uint8_t Kind() override { return kKindLabel; }
    bool DefaultSetup() override;
    void CustomizeDM() override;
    void InitInfo(UI_INFO* info) override;
    void StoreInfo(UI_INFO* info) override;
    virtual bool DoJobEndDlg() { return true; }
};

// Reports and graphs printed without a job dialog.
class PrintOnlyPrinter : public ReportPrinter {
public:
    bool DoJobDlg() override;
    bool JobStart(Job* job) override;
    bool JobEnd(bool ok, Job* job) override;
};

class BandedGraphPrinter : public PrintOnlyPrinter {
public:
    bool JobEnd(bool ok, Job* job) override;
    bool StartFirstPage() override;
};

// The nudge pair `index` of an exchange record: its three pairs for types 1 and 3, its one pair for types
// 4, 6 and 10 to 13; nothing for other types.
void GetNudges(int index, int* h, int* v, const UI_INFO& info);

// The current printer, taken to be a check printer, asked for a check style.
bool PR_ChkCanPrintCompanyAddr(uint16_t style, int32_t);
bool PR_ChkCanPrintLogo(uint16_t style, int32_t);

// Registers every kind's maker with the print manager (the report printer's too).
void RegisterPrinterKinds();
