#pragma once

// The back-end of every job that goes to a printer or to PDF. The print view runs the job once per page it
// draws; DevPrinter counts the pages as the job passes over them and lets drawing through only on the page
// being drawn (every other page is a dry run). On the page it lets through it draws the form's background
// PDF first and the status stamp last. Its page format is the print manager's print settings when there are
// any, else the printer's own.

#include "printing/engine/LowPrinter.h"
#include "printing/engine/PageFormat.h"
#include "records/SettingsRecords.h"

#include <functional>
#include <optional>

class DevPrinter : public LowDCPrinter {
public:
    explicit DevPrinter(Printer& owner);
    ~DevPrinter() override;

    bool LowValidate() override;
    bool LowOpen(bool showDialog, bool toEmail) override;
    bool LowClose(PR_CLOSE_TYPE type, bool) override;
    bool LowStartFirstPage() override;
    bool LowPage(bool last) override;
    bool LowLandscape(bool landscape) override;

    void GetPrnSize();
    // Lays a report of the required width (points) out on a page enlarged to fit it when shrinking is on;
    // false when the page rectangle cannot be had.
    bool SetPrintScaleToFitCurrentPage(long requiredWidth);
    void PrintStatusStamp(const QRectF& area);
    void PrintPDFBackground();

    int32_t pageCounter = 0;
    PageFormat pageFormat;
    bool pageOpen = false;
    int16_t sessionState = 0; // 2 after opening until a page starts, then 1
    int32_t sessionError = 0; // 128 once cancelled

private:
    bool stampedKind() const;
    bool sessionFailed() const;
    bool oneRun() const;
    bool pageIsOutput() const;
    void alignmentAid();
    void copyPrintInfo();
};

// Kinds 1, 3, 4, 12, 13, 15 and 16 get a background and a status stamp; reports, labels and template forms
// never do.
bool IsStampedKind(int32_t kind);

// The form customization record of a form type index (none: unreadable). Installed by the program for the
// open company; without one every record is unreadable.
using FormCustomizationReader = std::function<std::optional<FormCustomization>(int32_t formTypeIndex)>;
void SetFormCustomizationReader(FormCustomizationReader reader);
// Whether the company's alignment preference for a print view mode is on (3 labels, 10 deposit slips,
// 14 and 15 checks, 17 1099 forms). Installed by the program; without one, off.
void SetPrintAlignPreference(std::function<bool(int32_t mode)> preference);
// The folder of the status stamp files; tests put them elsewhere (empty: the bundle's).
void SetStatusStampFolder(const QString& folder);
QString StatusStampPath(int32_t kind, bool large);

// Makes DevPrinter the back-end of device jobs (output targets 1 and 8).
void RegisterDevPrinter();
