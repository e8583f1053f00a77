#pragma once

// The one print manager: the shared state of the printing engine, the printer and job of the current job,
// and the loading of printers from the stored setups. The engine reads and writes stored print data
// through the PrintDataStore the manager holds: with none installed a read finds nothing and a write fails.

#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintRecords.h"
#include "records/BLOB.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class PrintViewEngine;
class Printer;
class Job;
class CustomForm;
class Form;
class FontManager;
struct PR_DISK_INFO_TYPE;

// Blob kinds of the stored print data; the code is 4096 x kind + printer number.
enum : int16_t {
    kPrintDataGeneral = 0,
    kPrintDataPrinter = 1,
    kPrintDataFont = 2,
    kPrintDataArtSize = 3,
    kPrintDataArt = 4,
    kPrintDataPageFormat = 5,
};

// Where stored print data lives. The print manager installs the real one; tests an in-memory one.
class PrintDataStore {
public:
    virtual ~PrintDataStore() = default;
    virtual std::optional<BLOB> read(int16_t kind, uint16_t code) = 0;
    virtual bool write(int16_t kind, uint16_t code, const BLOB& blob) = 0;
    virtual void remove(int16_t kind, uint16_t code) = 0;
};

// Print data held in memory, keyed by kind and code.
class InMemoryPrintDataStore : public PrintDataStore {
public:
    std::optional<BLOB> read(int16_t kind, uint16_t code) override;
    bool write(int16_t kind, uint16_t code, const BLOB& blob) override;
    void remove(int16_t kind, uint16_t code) override;
    bool contains(int16_t kind, uint16_t code) const;
    // When set, every write fails (to test the failure paths of savers).
    bool failWrites = false;

private:
    std::vector<std::pair<uint32_t, BLOB>> entries_;
};

struct COLUMN_RANGE {
    int32_t first = 0;
    int32_t last = 0; // excluded
};

// The drawing frame of a page: its rectangle and the current offset inside it.
struct PR_FRAME {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// A vertical-extent measurement of the report formatter.
struct VE_REPORT {
    int32_t veSize = 0;
    int32_t pgLeft = 0;
    int32_t pgStart = 0;
};

struct FORMAT_TAB_ENTRY {
    uint16_t index = 0xFFFF; // the key; 0xFFFF empty
    ROW_FORMAT_TYPE val;
};

class TFPrintMgr {
public:
    // A manager with the fonts' manager, the system's international formats and every job field at its
    // reset value.
    TFPrintMgr();
    ~TFPrintMgr();
    TFPrintMgr(const TFPrintMgr&) = delete;
    TFPrintMgr& operator=(const TFPrintMgr&) = delete;

    // ---- Operations ---------------------------------------------------------------------------------------
    // The system's number conventions.
    void getSysIntnlInfo();
    // Ends the job: printer and job destroyed, the custom form dropped, every per-job option reset.
    void jobReset();
    // Destroys the printer, drops the custom form and the fonts' manager.
    void close();
    void clearPrinter();
    // The next form of a batch prints its header fields again.
    void resetForNextUnregisteredJob();
    // Builds the printer of a kind into thePrinter (callers clear first); kind 9 makes none and answers
    // true; false for a kind without a maker.
    bool makeThePrinter(int32_t kind);
    static bool compatibleKinds(int32_t storedKind, int32_t requiredKind);
    // The stored setup of the code, converted; false when none is usable.
    bool fetchPrinterFromCFG(uint16_t code, PR_DISK_INFO_TYPE* where);
    // thePrinter from the stored setup of the code; kind 0 takes the stored kind.
    bool loadOrAdaptPrinter(uint16_t code, int32_t kind);
    // As loadOrAdaptPrinter; with no usable setup, a printer of the kind with its defaults, saved at once.
    bool getAnyPrinter(uint16_t code, int32_t kind);
    std::optional<BLOB> readCompanyPrintData(int16_t section, uint16_t code);
    bool writeCompanyPrintData(int16_t section, uint16_t code, const BLOB& blob);
    void deleteCompanyPrintData(int16_t section, uint16_t code);
    // Help topic 24000 + n.
    void help(int32_t n);
    // Stores without destroying a printer already held (callers clear first).
    void setThePrinter(std::unique_ptr<Printer> printer);
    void setTheJob(std::unique_ptr<Job> job);

    // The stored print data (none until one is installed).
    PrintDataStore* printDataStore() const { return printDataStore_.get(); }
    void setPrintDataStore(std::unique_ptr<PrintDataStore> store) { printDataStore_ = std::move(store); }

    // ---- State, in declaration order --------------------------------------------------------------------
    std::unique_ptr<Printer> thePrinter;
    std::unique_ptr<Job> theJob;
    CustomForm* theCustomForm = nullptr; // owned by the job interface that registered it
    int32_t reportWidth = 0;
    int32_t printDestination = 0; // 0 printer, 1 e-mail as PDF, 2 text file
    std::optional<PageFormat> nsPrintInfo;
    QString emailPDFName;
    QString emailRecipientName;
    QString emailRecipientAddress;
    QString emailCcRecipientAddress;
    QString emailTextContent;
    bool addEmailText = false;
    bool saveEmailsAsDrafts = false;
    bool singleJobEmail = true;
    bool tearOffStripPresent = false;
    bool batchJob = false;
    bool lastJobInBatchIsCustom = false;
    bool printingTableData = false;
    bool templateBasedJob = false;
    bool lastTableItem = false;
    bool showPrintProgress = true;
    int32_t firstLineToPrint = 0;
    int32_t maxLinesToPrint = 9999;
    std::vector<COLUMN_RANGE> hColRanges;
    int32_t scaleNumerator = 1;
    int32_t scaleDenominator = 1;
    PrintViewEngine* printView = nullptr; // the view running the job; not owned
    int32_t printMode = 0;
    bool printCurrentPage = true;
    int32_t pageXOffset = 0;
    int32_t pageYOffset = 0;
    int32_t totalPageRange = 0;
    bool countPagesOnly = false;
    bool repaginate = false;
    bool alignMode = false;
    bool rotateFirstPage = false;
    int32_t printNthFormPage = 0;
    int32_t checkNoForConfirmation = 0;
    bool PR_ReportStarting = false;
    std::array<FORMAT_TAB_ENTRY, 40> FormatTab;
    std::array<std::unique_ptr<HEADER_FOOTER_INFO>, 10> HTab;
    std::array<int32_t, 10> HLox{};
    std::array<int32_t, 10> HHt{};
    std::array<std::unique_ptr<HEADER_FOOTER_INFO>, 10> FTab;
    std::array<int32_t, 10> FLox{};
    std::array<int32_t, 10> FHt{};
    std::array<std::unique_ptr<COMMON_FORM_HDR>, 10> RCTab; // lines (tag 8, 10) and blank lines (tag 14)
    char xlat_buf[200] = {};
    PR_FRAME currFrame;
    PR_FRAME oldFrame;
    PR_INTNL_FMT_TYPE PR_IFmts;
    VE_REPORT currReport;
    std::unique_ptr<FontManager> fontManager;
    int32_t statusStampKind = 0;
    int16_t statusStampSize = 0;

private:
    std::unique_ptr<PrintDataStore> printDataStore_;
};

// Makers of the printer classes by kind: the report printer registers kind 2, the other printer kinds theirs.
using PrinterKindMaker = std::function<std::unique_ptr<Printer>()>;
void RegisterPrinterKindMaker(int32_t kind, PrinterKindMaker maker);
bool HasPrinterKindMaker(int32_t kind);

// The one print manager; nullptr until InitTFPrintMgr.
extern TFPrintMgr* gPrintMgr;
// Creates gPrintMgr when there is none.
void InitTFPrintMgr();
// The template form registered for the document being printed (not owned; its registration fills and
// clears it).
Form*& RegisteredTemplateFormSlot();
// Destroys the manager (tests that need a fresh one).
void DestroyTFPrintMgrForTesting();

// The engine's three print-data calls, through the manager's store.
std::optional<BLOB> ReadPrintData(int16_t kind, uint16_t code);
bool WritePrintData(int16_t kind, uint16_t code, const BLOB& blob);
void DeletePrintData(int16_t kind, uint16_t code);

// Text n of the print string list (group 42), NUL-terminated and cut to fit; "Str#" and the number when the
// list has no such text; nothing for a size of 0. Answers the text as written.
QString LoadString(int16_t number, char* buffer, int32_t size);
// The text whole.
QString LoadString(int16_t number);
