#pragma once

// The high-level printer: one object per printer kind holding the settings of one printer number, the form
// that lays documents out and the low-level printer that draws. It converts DIM to device elements with
// the current nudge and keeps the page and abort state of a job. Job is the state of one print job.
//
// Forms and low-level printers are chosen through two tables that the areas owning them fill: forms by
// document and sub-document, low-level printers by output target.

#include "printing/engine/Art.h"
#include "printing/engine/Form.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintRecords.h"
#include "printing/engine/StoredSetup.h"

#include <array>
#include <functional>
#include <memory>

class Job;

// The exchange record between a printer and its settings and job windows.
struct UI_INFO {
    int32_t type = 0;
    uint16_t subDoc = 0;
    uint16_t subSubDoc = 0;
    uint16_t firstSpecial = 0;
    uint8_t nudgeMode = 0;
    uint8_t partialMode = 0;
    D_POINT nudges[3]; // full page, first partial, second partial
    D_POINT nudge;
    bool printCoName = false;
    bool printLogo = false;
    int32_t firstNumber = 0;
    int32_t lastNumber = 0;
    char resultName[80] = {};
    int16_t dialogResource = 0;
    uint8_t kind = 0;
    char title[80] = {};
    PRINT_TO_WHERE outputTarget = 0;
    uint16_t labelStartRow = 0;
    uint16_t labelStartCol = 0;
    int32_t labelsAcrossFirst = 0;
    int32_t headings = 0;
    int32_t lines = 0;
    uint16_t cfSubDoc = 0;
    char dialogTitle[64] = {};
    char name[64] = {};
    // Report printers: the job's destination and page options, and the four margins in DIM.
    int32_t printDestination = 0;
    bool fitToPage = false;
    bool landscape = false;
    int32_t margins[4] = {}; // left, right, top, bottom
    bool alignable = false;
    bool userFonts = false;
    bool userColors = false;
    uint16_t num = 0;
};

class Printer {
public:
    Printer();
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // ---- Virtual operations, in slot order ----------------------------------------------------------------
    virtual bool JobStart(Job* job);
    virtual bool JobEnd(bool ok, Job* job);
    virtual bool Open(bool showDialog, PRINT_TO_WHERE where);
    virtual bool StartFirstPage();
    virtual bool Page(bool last);
    virtual bool PageFrame(D_RECT* rect);
    virtual bool PageMetrics(PR_PAGEMETRIC* metrics);
    virtual uint8_t Kind() = 0;
    virtual int GetFormTypeIndex() { return 0; }
    virtual int GetPartialMode() { return 0; }
    virtual void GetNudges(int mode, int* h, int* v);
    virtual void SetNudges(int mode, int h, int v);
    virtual void OverrideMargins(long, long, long, long) {}
    virtual bool IsRecordPrinter();
    virtual void CustomizeDM() {}
    virtual bool DrawImage(D_RECT rect, const QString& path);
    virtual bool DrawLine(D_RECT rect, bool rising, int16_t style, const PrColor& color);
    virtual bool DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just,
                          uint16_t font, COL_BORDER border, const PrColor& color);
    virtual bool DrawRect(uint16_t flags, D_RECT rect, const char* text, int32_t length, uint16_t just,
                          uint16_t font, COL_BORDER border);
    virtual bool GenericRect(D_RECT rect, const char* text, int32_t length, uint16_t just, int16_t vjust,
                             uint16_t font, uint16_t borderStyle, int32_t hMargin, int32_t vMargin,
                             const PrColor& fill, const PrColor& line);
    virtual bool Box(uint16_t flags, D_RECT rect, const LOGPEN* pen, const LOGBRUSH* brush);
    virtual bool Grid(const D_RECT* rect);
    virtual bool CheckMark(D_RECT rect, uint16_t font, bool flag);
    virtual void InitInfo(UI_INFO* info) = 0;
    virtual void StoreInfo(UI_INFO* info) = 0;
    virtual bool DefaultSetup();
    virtual bool Load(PR_DISK_INFO_TYPE* record) = 0;
    virtual bool Save(PR_DISK_INFO_TYPE* record) = 0;
    virtual bool IsPrintCoName() { return printCoName; }
    virtual bool IsPrintLogo() { return printLogo; }
    virtual bool SetPageRange(int, int) { return false; }
    // The current nudge in DIM.
    virtual D_POINT XYDim() { return {}; }

    // ---- Settings (stored) ------------------------------------------------------------------------------
    bool Validate();
    bool SetCommonInfo(const PR_INFO_TYPE_REV2& info);
    bool SetPrinterInfo(const PR_INFO_TYPE_REV2& info);
    bool GetCommonInfo(PR_INFO_TYPE_REV2* info);
    bool GetPrinterInfo(PR_INFO_TYPE_REV2* info);
    bool InitPrinter(uint16_t printerNum, PR_DISK_INFO_TYPE* record);
    // Saves under the number; answers it, or 0xFFFF when anything failed.
    uint16_t SaveToCFG(uint16_t printerNum);
    uint16_t SaveToCFG() { return SaveToCFG(num); }
    bool SavePrintSetupToDisk(PR_DISK_INFO_TYPE* record);
    bool ReadPrintSetupFromDisk(PR_DISK_INFO_TYPE* record);
    bool LoadArts(PR_DISK_INFO_TYPE* record);
    bool SaveArts(PR_DISK_INFO_TYPE* record);

    // ---- Job --------------------------------------------------------------------------------------------
    bool OpenForSpool(PRINT_TO_WHERE where);
    void GenDoc(PRINT_TO_WHERE where);
    void UnGenDoc();
    void ReGenDoc(uint16_t newSubDoc);
    PR_CLOSE_TYPE Close(PR_CLOSE_TYPE type);
    bool CloseSpool();
    bool Landscape(bool flag);
    void CustomOrientation(bool portrait);
    void CustomPaperSize() {}
    bool TestPrint(Job* job, bool* sampleOk, bool first, bool second);
    bool DoArt(int slot, D_RECT rect);
    // Device rectangle of a DIM rectangle; false past 65535 elements (unless printing to a file).
    bool DRectToNative(uint16_t flags, const D_RECT& rect, FixedRect* out);
    void GetPageSize(long* width, long* height);
    int16_t PixelsToPoints(int32_t n);
    bool RawCRLF();
    bool IsAbort() const { return abort; }
    bool IsPastPageEnd() const { return pastPageEnd; }
    // Whether a form is made (owned or the manager's template form).
    Form* GetForm() const { return form; }

    PrColor GetDataColor() const { return dataColor; }
    void SetDataColor(const PrColor& c) { dataColor = c; }
    PrColor GetAddressColor() const { return addressColor; }
    void SetAddressColor(const PrColor& c) { addressColor = c; }
    PrColor GetTitleColor() const { return titleColor; }
    void SetTitleColor(const PrColor& c) { titleColor = c; }
    PrColor GetLabelColor() const { return labelColor; }
    void SetLabelColor(const PrColor& c) { labelColor = c; }
    PrColor GetFooterColor() const { return footerColor; }
    void SetFooterColor(const PrColor& c) { footerColor = c; }

    // ---- Fields, in order
    // -----------------------------------------------------------------------------------
    PageFormat pageFormat;
    uint32_t pageFormatSize = 0;
    char deviceName[64] = {};
    int16_t dialogResource = 1180;
    std::unique_ptr<LowPrinter> lowPrinter;
    Form* form = nullptr; // owned unless it is the manager's template form
    std::array<std::unique_ptr<Art>, 2> arts;
    bool fitToPage = false;
    bool turnedLandscape = false;
    bool printLogo = false;
    bool printCoName = false;
    bool isLandscape = false;
    bool pastPageEnd = false;
    bool abort = false;
    uint16_t dataFont = 0xFFFF, addressFont = 0xFFFF, titleFont = 0xFFFF, labelFont = 0xFFFF,
             footerFont = 0xFFFF;
    int16_t pageCount = 0;
    char doc = 0;
    uint16_t subDoc = 0;
    uint16_t subSubDoc = 0;
    bool pagePending = false;
    int32_t hNudge = 0;
    int32_t vNudge = 0;
    uint16_t num = 0xFFFF;
    PrColor dataColor = PR_BLACK, addressColor = PR_BLACK, titleColor = PR_BLACK, labelColor = PR_BLACK,
            footerColor = PR_BLACK;
    bool failMsgShown = false;
    int16_t firstSpecial = 0;

private:
    std::unique_ptr<Form> ownedForm_;
};

class Job {
public:
    Job(uint16_t printerNum, const COMMON_DOC_HDR* header, PRINT_TO_WHERE where);
    virtual ~Job() = default;
    bool JobStart();
    bool JobEnd(bool ok);

    PRINT_TO_WHERE where = 0;
    int32_t labelsAcrossFirst = 0;
    bool hideCents = false, hideThousands = false, showZeroAmts = false, NegIsRed = false, Centered = false;
    bool printCoName = false, printLogo = false;
    bool firstPageNoHdr = false, firstPageNoFtr = false, firstPageNoColHdr = false;
    bool noGroupSeparator = false;
    bool AfterFirstPageNoHdr = false, AfterFirstPageNoFtr = false, AfterFirstPageNoColHdr = false;
    uint16_t num = 0;
    uint16_t pageCount = 0;
    uint16_t formCount = 0;
    uint16_t firstSpecial = 0;
    uint16_t labelStartCol = 0, labelStartRow = 0;
    int32_t seqno = 0;
    std::unique_ptr<COMMON_DOC_HDR> header;
    char resultName[80] = {};
    char title[80] = {};
    uint16_t formNameCode = 0;
    bool pageBegun = false;
    uint16_t reportTitle = 0;
};

// A job for alignment samples: the sample company lines of the print strings.
class FakeJob : public Job {
public:
    FakeJob();
};

// ---- The tables of forms and low-level printers
// ------------------------------------------------------------

// A form for a printer: owned by the printer, or the print manager's template form (shared).
struct FormChoice {
    std::unique_ptr<Form> owned;
    Form* shared = nullptr;
};
using FormMaker = std::function<FormChoice(Printer& printer, PRINT_TO_WHERE where)>;
using LowPrinterMaker = std::function<std::unique_ptr<LowPrinter>(Printer& printer)>;
// Any sub-document of a document.
inline constexpr int32_t kAnySubDoc = -1;
// Registers the form of a document and sub-document (kAnySubDoc for every other); replaces an entry.
void RegisterFormMaker(int32_t doc, int32_t subDoc, FormMaker maker);
void RegisterLowPrinterMaker(PRINT_TO_WHERE where, LowPrinterMaker maker);
bool HasLowPrinterMaker(PRINT_TO_WHERE where);
void ClearPrinterTablesForTesting();

// Opens a printer for a report written to a file when the print manager prints to a file: asks for the
// file and its kind, opens for the chosen target (OpenForSpool) and gives the file to the low-level
// printer; false when no file was chosen. Installed by the text-file printers; without one printing to a
// file fails.
using ReportFileOpener = std::function<bool(Printer& printer)>;
void SetReportFileOpener(ReportFileOpener opener);
ReportFileOpener InstalledReportFileOpener();
// Resets the print frame after a change of orientation (installed by the frame code).
void SetResetFrameHandler(std::function<void()> handler);
