#pragma once

// The print engine view: runs one job of the printing engine at a time. The caller names a print mode and
// hands over the engine work of the job as a callable; the view records the stored printer setup of the
// mode's kind, runs the print panel (or writes a PDF without one), counts the pages with one run of the
// work and draws each page with one more run onto any paged device, and afterwards stores or restores the
// setup. Main thread only.

#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/StoredSetup.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;
class QPagedPaintDevice;
class QPainter;
class QTemporaryDir;

// Where a job goes.
enum : uint32_t { kPrintDestPrinter = 0, kPrintDestEmailPdf = 1, kPrintDestTempPdf = 3 };

// The stored setup, printer kind and panel-state preferences of a print mode (1-19).
struct PrintModeSettings {
    uint16_t code = 0;
    int32_t kind = 0;
    const char* panelRead = nullptr;    // nullptr: the mode shows no panel state
    const char* panelWritten = nullptr; // after a real print
    const char* alignPreference = nullptr;
};
const PrintModeSettings* PrintModeSettingsFor(int32_t mode);

// What became of a panel run: printed to a printer, saved as a PDF, previewed, cancelled or failed.
enum class PrintDisposition { Spooled, SavedPdf, Preview, Cancelled, Failed };

// The panel's accessory of a mode: it stores its settings after a real print and puts back those read
// when it appeared after a cancelled or failed one.
class PrintAccessory {
public:
    virtual ~PrintAccessory() = default;
    virtual void savePrintOptions() = 0;
    virtual void restorePrintOptions() = 0;
    virtual bool shrinkToFit() const { return false; }
    virtual void setShrinkToFit(bool) {}
    // The panel's summary of the accessory's settings (name, description; "-" for one that does not apply).
    virtual std::vector<std::pair<QString, QString>> localizedSummaryItems() const { return {}; }
};

class PrintEngineView;

// The print panel: shows the job with its accessory and a preview, lets the user choose where it goes and
// prints through the view (printOnto or writePdf). The program installs the print dialog; tests a fake.
// For a job that draws all its pages in one run (the list printer's) the panel only chooses where the job
// goes: a printer device, or the path of a PDF the job writes itself.
struct PrintPanelChoice {
    PrintDisposition disposition = PrintDisposition::Cancelled;
    QString pdfPath;
    std::unique_ptr<QPagedPaintDevice> device;
};

class PrintPanel {
public:
    virtual ~PrintPanel() = default;
    virtual PrintDisposition run(PrintEngineView& view, QObject* window) = 0;
    // Without a device chooser a one-run job is cancelled.
    virtual PrintPanelChoice chooseDevice(PrintEngineView&, QObject*) { return {}; }
};
void SetPrintPanel(PrintPanel* panel);
PrintPanel* InstalledPrintPanel();

// The per-user Boolean print preferences of the company (panel states, report shrink to fit). Without a
// store installed they live in memory for the program's run.
class PrintPreferenceStore {
public:
    virtual ~PrintPreferenceStore() = default;
    virtual std::optional<bool> value(const QString& name) = 0;
    virtual void setValue(const QString& name, bool on) = 0;
};
void SetPrintPreferenceStore(PrintPreferenceStore* store);
bool PrintPreference(const QString& name);
void SetPrintPreference(const QString& name, bool on);

// Whether the reset request (Shift, Control and Alt held) is made now. Tests replace the reading.
bool PrintResetRequested();
void SetPrintResetReader(std::function<bool()> reader);

// What the job title is made of.
struct PrintJobNames {
    QString windowTitle; // the caller's window
    QString reportName;  // mode 5 from the report center
    QString formKind;    // modes 1, 2: "Invoice" ...; 17, 18: a tax form other than the 1099s and the 1096
    QString docNumber;   // modes 1, 2, 13
    QString accountName; // modes 11, 12
    bool summaryReport = false;
};

// A PDF file made new in the folder under the base name ("/", ":", "\" and '"' become "-"), with " #n"
// added (1 to 299) while the name is taken; mode 0600. Empty with `why` set when none could be made.
QString CreateUniquePdf(const QString& folder, const QString& baseName, QString* why = nullptr);

class PrintEngineView : public PrintViewEngine {
public:
    using EngineWork = std::function<void()>;

    // A view for the mode, registered as the job of the print manager; nullptr after the alert "There's a
    // print job already in progress." when a job runs. Records the stored setup of the mode's kind.
    static std::unique_ptr<PrintEngineView> create(int32_t mode, uint32_t destination = kPrintDestPrinter);
    ~PrintEngineView() override;
    PrintEngineView(const PrintEngineView&) = delete;
    PrintEngineView& operator=(const PrintEngineView&) = delete;

    void postDelayedPrintAlert(int delayMs) override;
    void discardOutput() override;
    bool deviceFailed() const override { return failed_; }
    bool nextDevicePage() override;

    // ---- The entry: what to print -------------------------------------------------------------------------
    void setWork(EngineWork work) { work_ = std::move(work); }
    // The work draws all its pages in one run (no counting run): a list's job.
    void setAllPagesInOneRun(bool on) { mAllPagesInOneRun = on; }
    void setNames(PrintJobNames names) { names_ = std::move(names); }
    // A form printed from a template (record number above 0) takes the page setup the template carries.
    void setFormTemplate(int32_t templateRecNum);
    // A report of mode 5: its width in points; `shrinkAllowed` is the report's own shrink flag; whether
    // the panel offers the shrink choice and whether this print turned the company's choice off.
    void setReport(double reportWidth, bool shrinkAllowed, bool offerShrink = true,
                   bool restoreShrinkOnCancel = false);
    bool offersShrink() const { return offerShrink_; }
    bool restoresShrinkOnCancel() const { return restoreShrinkOnCancel_; }
    void setAccessory(PrintAccessory* accessory) { accessory_ = accessory; }
    PrintAccessory* accessory() const { return accessory_; }
    // Turns page 1 of checks (modes 14, 15) landscape.
    void setRotateFirstPage(bool on);

    // Runs the job by its destination: the panel for a printer, a PDF for e-mail or a preview. Afterwards
    // the setup is stored (a real print) or restored (cancel, failure), the end of the run is posted and the
    // view leaves the print manager.
    PrintDisposition run(QObject* window = nullptr);

    // ---- What the panel uses ------------------------------------------------------------------------------
    int32_t mode() const { return mMode; }
    uint32_t destination() const { return mPrintDestination; }
    const PageFormat& pageFormat() const { return format_; }
    // The panel's paper, orientation or scale changed: taken over, and the pages counted again. A changed
    // scale of a report turns shrink to fit off.
    void panelSettingsChanged(const QPageLayout& layout, int32_t scalePercent);
    // The page count (counting run when needed); at least 1.
    int32_t paginate();
    // Draws pages from..to (1-based, 0: the last) onto the device, one run of the work per page.
    bool printOnto(QPagedPaintDevice& device, int32_t fromPage = 1, int32_t toPage = 0);
    // The whole job as a PDF at the path, titled with the job title.
    bool writePdf(const QString& path);
    QString printJobTitle() const;
    double shrinkToFitScale() const;
    double scaleFactor() const { return mScaleFactor; }
    int32_t countingRuns() const { return countingRuns_; }
    // The preview file of destination 3 or the e-mail PDF (empty until written).
    QString pdfPath() const { return mPDFURL; }
    // Writes the temporary PDF of destination 3 or the e-mail PDF; false with the reason shown when no file
    // could be made.
    bool printToTmp();
    bool printToPdfForEmail();
    // The setup of the mode's kind as it was when the job began.
    const PR_DISK_INFO_TYPE& originalSetup() const { return mOrigPrDiskInfo; }
    // Stores or restores after a panel run; posts the end of the run.
    void didRun(PrintDisposition disposition);

    // Hands an e-mail PDF to the mail program; false when it was not handed on (nothing installed: the
    // file stays and the run counts as saved).
    static void SetMailHandOff(std::function<bool(const QString& pdf)> handOff);
    // Hands a PDF written elsewhere (a list's) to the mail program; false without a hand-off.
    static bool MailPdf(const QString& pdf);
    static bool HasMailHandOff();
    // The private folders of e-mailed PDFs: the mail program reads them after the hand-off, so they go
    // when the program ends.
    static void KeepMailFolder(const QString& folder);
    static void RemoveMailFolders();

private:
    PrintEngineView(int32_t mode, uint32_t destination);
    void saveOrigPrDiskInfo();
    void storeSetup(PR_DISK_INFO_TYPE record, const std::optional<PageFormat>& format);
    void restoreSetup();
    void storePanelState();
    bool drawPage(QPainter& painter, double dotsPerPoint, int32_t index);
    bool drawAllPages(QPagedPaintDevice& device);
    void leave();

    uint16_t mTFPrinter = 0;
    int32_t mPrinterKind = 0;
    uint32_t mPrintDestination = 0;
    PR_DISK_INFO_TYPE mOrigPrDiskInfo;
    std::optional<PageFormat> mOrigFormPrintInfo;
    PageFormat format_;
    double mScaleFactor = 1.0;
    double reportWidth_ = 0;
    bool reportShrinkAllowed_ = false;
    bool offerShrink_ = true;
    bool restoreShrinkOnCancel_ = false;
    EngineWork work_;
    PrintJobNames names_;
    PrintAccessory* accessory_ = nullptr;
    QString mPDFURL;
    std::unique_ptr<QTemporaryDir> runFolder_;
    bool failed_ = false;
    bool discarded_ = false;
    bool ended_ = false;
    int32_t countingRuns_ = 0;
    QPagedPaintDevice* device_ = nullptr; // while all pages are drawn in one run
};
