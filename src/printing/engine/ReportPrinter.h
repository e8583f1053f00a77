#pragma once

// The printer of reports, lists and registers (kind 2), and the base of the printers that print reports
// and graphs without a job dialog. It adds four page margins scaled to the paper, a page range (drawing
// outside it is swallowed, so the formatter runs through every page while only the chosen pages reach
// the device), the report fonts, the start and end of the report formatter, and the checks that refuse a
// page too small to print on.

#include "printing/engine/Printer.h"

inline constexpr int32_t kDefaultReportMargin = 18000; // 1/2 inch

class ReportPrinter : public Printer {
public:
    ReportPrinter();
    ~ReportPrinter() override;

    bool JobStart(Job* job) override;
    bool JobEnd(bool ok, Job* job) override;
    bool Page(bool last) override;
    bool PageFrame(D_RECT* rect) override;
    bool PageMetrics(PR_PAGEMETRIC* metrics) override;
    uint8_t Kind() override { return kKindReport; }
    // Arguments in the order left, top, right, bottom.
    void OverrideMargins(long left, long top, long right, long bottom) override;
    bool DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just, uint16_t font,
                  COL_BORDER border, const PrColor& color) override;
    bool DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just, uint16_t font,
                  COL_BORDER border) override;
    bool Box(uint16_t flags, D_RECT rect, const LOGPEN* pen, const LOGBRUSH* brush) override;
    bool CheckMark(D_RECT rect, uint16_t font, bool flag) override;
    void InitInfo(UI_INFO* info) override;
    void StoreInfo(UI_INFO* info) override;
    bool DefaultSetup() override;
    bool Load(PR_DISK_INFO_TYPE* record) override;
    bool Save(PR_DISK_INFO_TYPE* record) override;
    // Pages counted from 1; first <= 0 is page 1, last <= 0 the end; false when last lies before first.
    bool SetPageRange(int first, int last) override;
    D_POINT XYDim() override { return {effLeft, effTop}; }
    virtual bool DoJobEndDlg() { return true; }
    virtual bool DoJobDlg() { return true; }

    static void FetchDefaultMargins(int32_t* a, int32_t* b);
    // 0 before the range, 1 inside it, 2 on its last page, 3 after it.
    int PageCheck() const;
    // The page now laid out lies outside the range: what would be drawn on it is swallowed.
    bool OutsidePageRange() const { return swallowed(); }

    int32_t leftMargin = kDefaultReportMargin, rightMargin = kDefaultReportMargin,
            topMargin = kDefaultReportMargin, bottomMargin = kDefaultReportMargin;
    int32_t effLeft = kDefaultReportMargin, effRight = kDefaultReportMargin, effTop = kDefaultReportMargin,
            effBottom = kDefaultReportMargin;
    uint16_t firstPage = 0;                                 // counted from 0
    uint16_t lastPage = 0xFFFF;                             // counted from 0; 0xFFFF to the end
    int16_t pagesPrinted = -1;                              // -1 until a drawing reaches the device
    uint16_t jobDataFont = 0xFFFF, jobAddressFont = 0xFFFF; // 0xFFFF outside a job

protected:
    // Outside the page range: nothing drawn, the page has content.
    bool swallowed() const;
};

// Makes kind 2 a report printer in the print manager.
void RegisterReportPrinter();
