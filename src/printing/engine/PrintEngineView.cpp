/*
 * Runs one print job at a time, from the stored printer setup to a preview PDF, an e-mail PDF or
 * the print panel. create registers the view with the global print manager, and leave gives that
 * place up again. The job's content comes from the work_ callback, which is called once to count
 * pages and then again to draw them, told apart by the manager's countPagesOnly flag. For a panel
 * job, didRun then saves or restores the setup, depending on how the job ended.
 */
#include "printing/engine/PrintEngineView.h"

#include "core/base/AlertService.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Modes 1-19 in order.
const std::array<PrintModeSettings, 19> kModes = {{
    {2, kKindInvoice, "prFormExpandedPrintPanel", "prFormExpandedPrintPanel", nullptr},
    {2, kKindInvoice, "prFormExpandedPrintPanel", "prListExpandedPrintPanel", nullptr},
    {5, kKindLabel, "prLabelExpandedPrintPanel", "prLabelExpandedPrintPanel", "prLabelAlignMode"},
    {3, kKindStatement, "prStatementExpandedPrintPanel", "prStatementExpandedPrintPanel", nullptr},
    {4, kKindReport, "prReportExpandedPrintPanel", "prReportExpandedPrintPanel", nullptr},
    {4, kKindReport, "prRegisterExpandedPrintPanel", "prRegisterExpandedPrintPanel", nullptr},
    {4, kKindReport, "prListExpandedPrintPanel", "prListExpandedPrintPanel", nullptr},
    {4, kKindReport, "prGraphExpandedPrintPanel", "prGraphExpandedPrintPanel", nullptr},
    {4, kKindReport, "prListExpandedPrintPanel", "prListExpandedPrintPanel", nullptr},
    {14, kKindCustomForm, "pr1099ExpandedPrintPanel", "prListExpandedPrintPanel", "prDepositAlignMode"},
    {4, kKindReport, "prListExpandedPrintPanel", "prListExpandedPrintPanel", nullptr},
    {4, kKindReport, "prListExpandedPrintPanel", "prListExpandedPrintPanel", nullptr},
    {4, kKindReport, nullptr, nullptr, nullptr},
    {1, kKindCheck, "prCheckExpandedPrintPanel", "prCheckExpandedPrintPanel", "prCheckAlignMode"},
    {1, kKindCheck, "prCheckExpandedPrintPanel", "prCheckExpandedPrintPanel", "prCheckAlignMode"},
    {2, kKindInvoice, "prFormExpandedPrintPanel", "prFormExpandedPrintPanel", nullptr},
    {10, kKindCustomForm, "pr1099ExpandedPrintPanel", "pr1099ExpandedPrintPanel", "pr1099AlignMode"},
    {10, kKindCustomForm, "prListExpandedPrintPanel", "pr1099ExpandedPrintPanel", nullptr},
    {3, kKindStatement, nullptr, nullptr, nullptr},
}};

// Returns a reference to a function-local static, so setter and getter share one variable that
// exists from its first use, whatever the order of static initialisation. The pointer is not
// owned: whoever installs a panel must keep it alive or set null before it goes.
PrintPanel*& panelSlot() {
    static PrintPanel* panel = nullptr;
    return panel;
}

PrintPreferenceStore*& preferenceSlot() {
    static PrintPreferenceStore* store = nullptr;
    return store;
}

// Stands in while no preference store is installed, and lasts as long as the program. Values put
// here are not carried over to a store installed later.
QHash<QString, bool>& memoryPreferences() {
    static QHash<QString, bool> values;
    return values;
}

std::function<bool()>& resetReader() {
    static std::function<bool()> reader = [] {
        // Asks for the keys held at this moment, not those of the last event handled. All three
        // modifiers have to be down together.
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        return held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier) &&
               held.testFlag(Qt::AltModifier);
    };
    return reader;
}

std::function<bool(const QString&)>& mailHandOff() {
    static std::function<bool(const QString&)> handOff;
    return handOff;
}

QString companyName() {
    const Prefs* prefs = PrefGetPref();
    const QString name = prefs ? prefs->companyName().trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Tallyfold") : name;
}

// Pages of a device in points: the painter's origin at the paper's corner.
QPageLayout withoutMargins(QPageLayout layout) {
    // The minimum has to go first: in its standard mode QPageLayout refuses margins below the
    // minimum, so the zero margins would otherwise be turned down.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    return layout;
}

} // namespace

const PrintModeSettings* PrintModeSettingsFor(int32_t mode) {
    // Modes count from 1 and the table from 0, so mode 5 reads entry 4. Modes 0 and 20 give null.
    return mode >= 1 && mode <= int32_t(kModes.size()) ? &kModes[size_t(mode - 1)] : nullptr;
}

void SetPrintPanel(PrintPanel* panel) {
    panelSlot() = panel;
}

PrintPanel* InstalledPrintPanel() {
    return panelSlot();
}

void SetPrintPreferenceStore(PrintPreferenceStore* store) {
    preferenceSlot() = store;
}

bool PrintPreference(const QString& name) {
    if (PrintPreferenceStore* store = preferenceSlot())
        return store->value(name).value_or(false);
    return memoryPreferences().value(name, false);
}

void SetPrintPreference(const QString& name, bool on) {
    if (PrintPreferenceStore* store = preferenceSlot())
        store->setValue(name, on);
    else
        memoryPreferences().insert(name, on);
}

bool PrintResetRequested() {
    return resetReader() && resetReader()();
}

void SetPrintResetReader(std::function<bool()> reader) {
    resetReader() = std::move(reader);
}

void PrintEngineView::SetMailHandOff(std::function<bool(const QString&)> handOff) {
    mailHandOff() = std::move(handOff);
}

bool PrintEngineView::MailPdf(const QString& pdf) {
    // False when no hand-off is set, while printToPdfForEmail counts that same case as success.
    return mailHandOff() && mailHandOff()(pdf);
}

bool PrintEngineView::HasMailHandOff() {
    return bool(mailHandOff());
}

namespace {
QStringList& mailFolders() {
    static QStringList folders;
    return folders;
}
} // namespace

void PrintEngineView::KeepMailFolder(const QString& folder) {
    // Folders are listed here because their QTemporaryDir no longer removes them. The contains
    // test keeps a folder from being listed twice.
    if (!folder.isEmpty() && !mailFolders().contains(folder))
        mailFolders().push_back(folder);
}

void PrintEngineView::RemoveMailFolders() {
    // Call this only once the mail program has finished with the PDFs, since the folders go with
    // everything in them. The list is emptied afterwards, so a second call finds nothing to do.
    for (const QString& folder : mailFolders())
        QDir(folder).removeRecursively();
    mailFolders().clear();
}

QString CreateUniquePdf(const QString& folder, const QString& baseName, QString* why) {
    QString base = baseName;
    // These characters separate paths or are refused in file names on some platforms. A base of
    // "Invoice 12/3" becomes "Invoice 12-3", so it can't point into a subfolder.
    for (QChar c : {QChar(':'), QChar('/'), QChar('\\'), QChar('"')})
        base.replace(c, QLatin1Char('-'));
    if (folder.isEmpty() || !QDir(folder).exists()) {
        if (why)
            *why = QStringLiteral("There is no folder for the PDF file.");
        return {};
    }
    for (int i = 0; i < 300; ++i) {
        const QString name =
            i == 0 ? base + QStringLiteral(".pdf") : QStringLiteral("%1 #%2.pdf").arg(base).arg(i);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // NewOnly makes the test for a free name and the creation one step, so two jobs can't both
        // get the same path. The empty file left behind holds the name until writePdf writes over
        // it. Names run from "base.pdf" through "base #1.pdf" up to "base #299.pdf".
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return path;
        }
        // If the file could not be made although the name is free, the folder itself refuses it,
        // and trying more names would not help.
        if (!file.exists())
            break;
    }
    if (why)
        *why = QStringLiteral("The PDF file \"%1\" could not be made: every name is taken.").arg(base);
    return {};
}

// ---- Creation
// ----------------------------------------------------------------------------------------------

std::unique_ptr<PrintEngineView> PrintEngineView::create(int32_t mode, uint32_t destination) {
    InitTFPrintMgr();
    // A non-null printView is the lock that allows one job at a time. It stays set until leave
    // clears it, so a view kept alive after a preview still blocks the next job.
    if (gPrintMgr->printView) {
        PrintTellUser(QStringLiteral("There's a print job already in progress."),
                 QStringLiteral("The current job must finish before you start a new one."));
        return nullptr;
    }
    // Has to come before the constructor, which dereferences the mode's settings without a test.
    if (!PrintModeSettingsFor(mode))
        return nullptr;
    std::unique_ptr<PrintEngineView> view(new PrintEngineView(mode, destination));
    // The manager gets a plain pointer and the caller owns the view; leave clears the pointer when
    // the job ends or the view is destroyed.
    gPrintMgr->printView = view.get();
    gPrintMgr->printMode = mode;
    return view;
}

PrintEngineView::PrintEngineView(int32_t mode, uint32_t destination) : mPrintDestination(destination) {
    mMode = mode;
    // A zero page range together with the counting flag makes the first paginate run a count. The
    // rotation flag is cleared here too, so setRotateFirstPage only has effect when called after
    // create.
    gPrintMgr->countPagesOnly = true;
    gPrintMgr->rotateFirstPage = false;
    gPrintMgr->totalPageRange = 0;
    saveOrigPrDiskInfo();
}

PrintEngineView::~PrintEngineView() {
    leave();
}

void PrintEngineView::leave() {
    // The test against this matters because leave can run twice, at the end of the job and in the
    // destructor. By the second time another view may be registered, and its job must not be
    // dropped.
    if (gPrintMgr && gPrintMgr->printView == this) {
        gPrintMgr->printView = nullptr;
        gPrintMgr->nsPrintInfo.reset();
    }
    // Previews go with the view.
    runFolder_.reset();
}

void PrintEngineView::saveOrigPrDiskInfo() {
    const PrintModeSettings& s = *PrintModeSettingsFor(mMode);
    mTFPrinter = s.code;
    mPrinterKind = s.kind;
    const bool reset = PrintResetRequested();
    mOrigPrDiskInfo = PR_DISK_INFO_TYPE{};
    const bool read = gPrintMgr->fetchPrinterFromCFG(mTFPrinter, &mOrigPrDiskInfo);
    // When no usable record was read, or a reset was asked for, the default setup is saved and
    // then read back, so that mOrigPrDiskInfo holds what is now stored.
    if (!read || mOrigPrDiskInfo.printerInfo.doc == 0 || reset) {
        gPrintMgr->clearPrinter();
        if (gPrintMgr->makeThePrinter(mPrinterKind) && gPrintMgr->thePrinter) {
            gPrintMgr->thePrinter->DefaultSetup();
            gPrintMgr->thePrinter->SaveToCFG(mTFPrinter);
            mOrigPrDiskInfo = PR_DISK_INFO_TYPE{};
            gPrintMgr->fetchPrinterFromCFG(mTFPrinter, &mOrigPrDiskInfo);
        }
        // A reset also drops five stored font records for this printer. For code 4 the numbers are
        // 21 to 25, so the ranges of two codes don't overlap.
        if (reset)
            for (int k = 1; k <= 5; ++k)
                gPrintMgr->deleteCompanyPrintData(kPrintDataFont, uint16_t(5 * mTFPrinter + k));
        gPrintMgr->clearPrinter();
        gPrintMgr->nsPrintInfo.reset();
    }
    // Makes sure there is a format before the dereference below. The copy in mOrigFormPrintInfo
    // stays as it is when a template or the panel changes format_, which is what lets restoreSetup
    // go back to it.
    if (!gPrintMgr->nsPrintInfo)
        gPrintMgr->nsPrintInfo = PageFormat{};
    format_ = *gPrintMgr->nsPrintInfo;
    mOrigFormPrintInfo = gPrintMgr->nsPrintInfo;
}

void PrintEngineView::setFormTemplate(int32_t templateRecNum) {
    if (std::optional<PageFormat> format = PrintGeneric::TemplatePageSetup(templateRecNum)) {
        gPrintMgr->nsPrintInfo = format;
        format_ = *format;
    }
}

void PrintEngineView::postDelayedPrintAlert(int delayMs) {
    // The job counts as failed at once, and only the message waits. The lambda captures nothing of
    // the view, so the timer may fire after the view is gone.
    failed_ = true;
    QTimer::singleShot(delayMs, [] { DelayedPrintFailMsg(); });
}

void PrintEngineView::discardOutput() {
    // drawPage reports false from now on, which ends the page loop and makes writePdf delete its
    // file.
    discarded_ = true;
}

void PrintEngineView::setReport(double reportWidth, bool shrinkAllowed, bool offerShrink,
                                bool restoreShrinkOnCancel) {
    reportWidth_ = reportWidth;
    reportShrinkAllowed_ = shrinkAllowed;
    offerShrink_ = offerShrink;
    restoreShrinkOnCancel_ = restoreShrinkOnCancel;
}

void PrintEngineView::setRotateFirstPage(bool on) {
    gPrintMgr->rotateFirstPage = on;
}

// ---- Pagination and drawing
// --------------------------------------------------------------------------------

void PrintEngineView::panelSettingsChanged(const QPageLayout& layout, int32_t scalePercent) {
    const bool scaleChanged = scalePercent != format_.scalePercent;
    const bool changed = !layout.isEquivalentTo(format_.layout) ||
                         layout.orientation() != format_.layout.orientation() || scaleChanged;
    if (changed && !gPrintMgr->repaginate) {
        format_.layout = layout;
        format_.scalePercent = scalePercent;
        // For a report, a scale picked by hand turns shrink to fit off, since shrinkToFitScale
        // would otherwise replace that scale whenever the report is too wide.
        if (mMode == 5 && scaleChanged && accessory_ && accessory_->shrinkToFit())
            accessory_->setShrinkToFit(false);
    }
    if (changed)
        gPrintMgr->repaginate = true;
}

double PrintEngineView::shrinkToFitScale() const {
    double scale = format_.scalePercent > 0 ? format_.scalePercent / 100.0 : 1.0;
    if (mMode != 5 || !reportShrinkAllowed_ || !PrintPreference(QStringLiteral("prReportShrinkToFit")))
        return scale;
    const double paper = format_.layout.fullRectPoints().width();
    // Takes 72 points off the paper width. On paper 612 points wide, a report of 700 is over 540
    // and gets 540 / 714, about 0.756, which brings it to some 529 points; the 1.02 is the slack.
    // The result replaces the panel's scale and isn't multiplied with it. A report of 540 or less
    // keeps the panel's scale.
    if (reportWidth_ > paper - 72)
        scale = (paper - 72) / (reportWidth_ * 1.02);
    return scale;
}

int32_t PrintEngineView::paginate() {
    gPrintMgr->nsPrintInfo = format_;
    mScaleFactor = 1.0;
    // Counts when no count exists yet or the settings have changed since the last one; otherwise
    // the known total is used again. Mode 19 skips the count and so keeps the total it has, or
    // gets 1 below.
    const bool count = gPrintMgr->countPagesOnly || gPrintMgr->totalPageRange == 0 || gPrintMgr->repaginate;
    if (count && mMode != 19) {
        gPrintMgr->countPagesOnly = true;
        // work_ has to leave its page count in totalPageRange, so the field starts from zero. A
        // count that is still zero or less afterwards is posted as a failure.
        gPrintMgr->totalPageRange = 0;
        ++countingRuns_;
        PostPrintFailureOfCounting(false); // what an earlier run left
        if (work_)
            work_();
        PostPrintFailureOfCounting(gPrintMgr->totalPageRange <= 0);
    }
    gPrintMgr->repaginate = false;
    gPrintMgr->countPagesOnly = false;
    // printOnto clamps its pages between 1 and this total, and std::clamp needs the lower bound
    // not to exceed the upper one.
    if (gPrintMgr->totalPageRange <= 0)
        gPrintMgr->totalPageRange = 1;
    mScaleFactor =
        mMode == 5 ? shrinkToFitScale() : (format_.scalePercent > 0 ? format_.scalePercent / 100.0 : 1.0);
    return gPrintMgr->totalPageRange;
}

bool PrintEngineView::drawPage(QPainter& painter, double dotsPerPoint, int32_t index) {
    // The index counts from 0, while printOnto's page numbers count from 1. The page offsets start
    // at zero for each call, so nothing left from an earlier page moves this one.
    mPageNumber = index;
    gPrintMgr->printNthFormPage = index;
    gPrintMgr->pageXOffset = 0;
    gPrintMgr->pageYOffset = 0;
    painter.save();
    QTransform transform;
    transform.scale(dotsPerPoint * mScaleFactor, dotsPerPoint * mScaleFactor);
    painter.setTransform(transform);
    {
        DrawFocusScope scope(painter);
        if (work_)
            work_();
    }
    painter.restore();
    // work_ reports no result itself: a failure or a discard during drawing shows up through these
    // two flags, and false stops the caller's loop.
    return !failed_ && !discarded_;
}

bool PrintEngineView::nextDevicePage() {
    // device_ is set only while drawAllPages draws, so in counting and in page by page runs this
    // returns false and starts no page.
    return device_ && device_->newPage();
}

bool PrintEngineView::drawAllPages(QPagedPaintDevice& device) {
    gPrintMgr->nsPrintInfo = format_;
    gPrintMgr->countPagesOnly = false;
    gPrintMgr->repaginate = false;
    // There is no count before this run, so the range is set to the largest value to leave the
    // number of pages open. work_ is called once and has to go through all pages itself, with
    // nextDevicePage between them.
    gPrintMgr->totalPageRange = std::numeric_limits<int32_t>::max();
    mScaleFactor = format_.scalePercent > 0 ? format_.scalePercent / 100.0 : 1.0;
    device.setPageLayout(withoutMargins(format_.layout));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Set only around the drawing call, so that nextDevicePage can't reach a device whose painter
    // has ended.
    device_ = &device;
    const bool ok = drawPage(painter, device.logicalDpiX() / 72.0, 0);
    device_ = nullptr;
    painter.end();
    return ok;
}

bool PrintEngineView::printOnto(QPagedPaintDevice& device, int32_t fromPage, int32_t toPage) {
    const bool turned = (mMode == 14 || mMode == 15) && gPrintMgr->rotateFirstPage;
    // When the flag is already set, the page range is ignored and the whole job is drawn, whatever
    // the mode.
    if (mAllPagesInOneRun)
        return drawAllPages(device);
    if (mMode == 15 && !turned && fromPage <= 1 && toPage <= 0) {
        // A check list draws every sheet in one run of the job: a run per sheet would read every check
        // again for each one. A turned first sheet needs the page by page run.
        mAllPagesInOneRun = true;
        const bool ok = drawAllPages(device);
        mAllPagesInOneRun = false;
        return ok;
    }
    const int32_t total = paginate();
    // A toPage of 0 or less means up to the end. With 5 pages, a range of 0 to 0 prints 1 to 5, a
    // range of 4 to 2 prints page 4 alone, and a start of 9 prints page 5.
    const int32_t first = std::clamp(fromPage, 1, total);
    const int32_t last = toPage <= 0 ? total : std::clamp(toPage, first, total);
    // A PDF takes a page layout of its own per page; a printer gets page 1 drawn turned on its paper.
    const bool pdf = dynamic_cast<QPdfWriter*>(&device) != nullptr;
    const QPageLayout portrait = withoutMargins(format_.layout);
    QPageLayout landscape = portrait;
    landscape.setOrientation(QPageLayout::Landscape);
    // The layout has to be set before the painter begins, as that is when the first page opens.
    // Later pages get theirs just before newPage for the same reason.
    device.setPageLayout(turned && pdf && first == 1 ? landscape : portrait);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Page content is measured in points, 72 to the inch. At the 300 dpi writePdf sets, one point
    // is about 4.17 dots, and paper 612 points wide is 2550 dots.
    const double dotsPerPoint = device.logicalDpiX() / 72.0;
    bool ok = true;
    for (int32_t page = first; page <= last && ok; ++page) {
        if (page > first) {
            if (turned && pdf)
                device.setPageLayout(page == 1 ? landscape : portrait);
            device.newPage();
        }
        if (turned && !pdf && page == 1) {
            const double height = portrait.fullRectPoints().height() * dotsPerPoint;
            painter.save();
            painter.translate(0, height);
            painter.rotate(-90);
            ok = drawPage(painter, dotsPerPoint, page - 1);
            painter.restore();
        } else {
            ok = drawPage(painter, dotsPerPoint, page - 1);
        }
    }
    painter.end();
    return ok;
}

bool PrintEngineView::writePdf(const QString& path) {
    // The inner block ends the writer before the result is used, so the PDF is complete for the
    // reader, or closed when it has to be removed. Removing it also clears away the empty file
    // that held the name.
    bool ok = false;
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setTitle(printJobTitle());
        writer.setCreator(QStringLiteral("Tallyfold"));
        ok = printOnto(writer);
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

// ---- Title
// -------------------------------------------------------------------------------------------------

QString PrintEngineView::printJobTitle() const {
    if (mPrintDestination == kPrintDestEmailPdf && !gPrintMgr->emailPDFName.isEmpty())
        return gPrintMgr->emailPDFName;
    const QString c = companyName();
    const QString& t = names_.windowTitle;
    switch (mMode) {
    case 1:
    case 2:
        // Passing all names in one arg call fills the markers in a single pass, so a percent sign
        // inside a name isn't taken for another marker.
        return QStringLiteral("%1 - %2 %3").arg(c, names_.formKind, names_.docNumber);
    case 3:
        return c + QStringLiteral(" - Labels");
    case 4:
        return c + QStringLiteral(" - Statements");
    case 5:
        return QStringLiteral("%1 - %2 Report")
            .arg(c, t.startsWith(QLatin1String("Report Center")) ? names_.reportName : t);
    case 6:
        return QStringLiteral("%1 - %2 Account Register").arg(c, t);
    case 7:
        // A title that already starts with the company name is not given it twice. Otherwise
        // "Customer Center" becomes "Customer List" behind the company name.
        return t.startsWith(c) ? t
                               : QStringLiteral("%1 - %2").arg(
                                     c, QString(t).replace(QStringLiteral("Center"), QStringLiteral("List")));
    case 8:
        return QStringLiteral("%1 - %2").arg(c,
                                             QString(t).replace(QStringLiteral(":"), QStringLiteral(" -")));
    case 9:
        return c + QStringLiteral(" - Deposit Summary");
    case 10:
        return c + QStringLiteral(" - Deposit Slip and Summary");
    case 11:
    case 12:
        return QStringLiteral("%1 - Reconcile %2 Account %3 %4Report")
            .arg(c, names_.accountName,
                 names_.summaryReport ? QStringLiteral("Summary") : QStringLiteral("Full"),
                 mMode == 12 ? QStringLiteral("Last ") : QString());
    case 13:
        return QStringLiteral("%1 - %2 %3").arg(c, t, names_.docNumber);
    case 14:
        return QStringLiteral("%1 - Check %2").arg(c).arg(gPrintMgr->checkNoForConfirmation);
    case 15:
        return c + QStringLiteral(" - Checks");
    case 16:
        return c + QStringLiteral(" - Multiple Form Types");
    case 17:
    case 18:
        // The tax forms: the 1099s and the 1096 unless the job names its form (the W-2s, the W-3).
        if (!names_.formKind.isEmpty())
            return QStringLiteral("%1 - %2").arg(c, names_.formKind);
        return c + (mMode == 17 ? QStringLiteral(" - 1099 Forms") : QStringLiteral(" - 1096 Form"));
    default:
        return QStringLiteral("Tallyfold");
    }
}

// ---- Runs
// --------------------------------------------------------------------------------------------------

PrintDisposition PrintEngineView::run(QObject* window) {
    PrintDisposition result = PrintDisposition::Failed;
    switch (mPrintDestination) {
    case kPrintDestTempPdf:
        // The caller reads the file and lets the view go.
        return printToTmp() ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    case kPrintDestEmailPdf:
        result = printToPdfForEmail() ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
        leave();
        return result;
    case kPrintDestPrinter: {
        // The panel state saved for this mode is copied to the shared preference before the panel
        // opens. storePanelState copies it back to a key of the mode once the job has spooled.
        if (const PrintModeSettings* s = PrintModeSettingsFor(mMode); s && s->panelRead)
            SetPrintPreference(QStringLiteral("PMPrintingExpandedStateForPrint"),
                               PrintPreference(QString::fromLatin1(s->panelRead)));
        PrintPanel* panel = InstalledPrintPanel();
        result = panel ? panel->run(*this, window) : PrintDisposition::Failed;
        // The panel may report a spooled job although drawing failed on the way. Turning that into
        // a failure makes didRun restore the old setup instead of saving the new one.
        if (failed_ && result == PrintDisposition::Spooled)
            result = PrintDisposition::Failed;
        didRun(result);
        return result;
    }
    default:
        leave();
        return PrintDisposition::Failed;
    }
}

bool PrintEngineView::printToTmp() {
    runFolder_ = std::make_unique<QTemporaryDir>();
    if (!runFolder_->isValid()) {
        PrintTellUser(QStringLiteral("The preview could not be made."),
                 QStringLiteral("There is no temporary folder."));
        return false;
    }
    // Keeps the folder, and so the preview in it, open to the owner alone.
    QFile::setPermissions(runFolder_->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString why;
    mPDFURL = CreateUniquePdf(runFolder_->path(), QStringLiteral("preview"), &why);
    if (mPDFURL.isEmpty()) {
        PrintTellUser(QStringLiteral("The preview could not be made."), why);
        return false;
    }
    return writePdf(mPDFURL);
}

bool PrintEngineView::printToPdfForEmail() {
    gPrintMgr->printDestination = 1;
    // E-mail PDFs stay for the mail program: a folder of their own, not removed with the view.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tallyfold-mail-XXXXXX"));
    folder.setAutoRemove(false);
    // Registered before anything below can fail, so the folder of a failed e-mail job is removed
    // later as well.
    if (folder.isValid())
        KeepMailFolder(folder.path());
    const QString base = gPrintMgr->emailPDFName.isEmpty() ? names_.windowTitle : gPrintMgr->emailPDFName;
    QString why;
    mPDFURL = folder.isValid() ? CreateUniquePdf(folder.path(), base, &why) : QString();
    if (mPDFURL.isEmpty()) {
        PrintTellUser(QStringLiteral("The form could not be e-mailed."),
                 why.isEmpty() ? QStringLiteral("There is no temporary folder.") : why);
        return false;
    }
    // Each job's end resets the print manager: the mail step gets the fields the job started with.
    TFPrintMgr& m = *gPrintMgr;
    // These are copies, not references, because writePdf runs the job that clears the fields. They
    // have to be back in place before the hand-off is called.
    const QStringList texts{m.emailPDFName, m.emailRecipientName, m.emailRecipientAddress,
                            m.emailCcRecipientAddress, m.emailTextContent};
    const bool addText = m.addEmailText, drafts = m.saveEmailsAsDrafts, single = m.singleJobEmail;
    // One form e-mailed alone shows its progress.
    WorkingScope working(single, 1, 89, QStringLiteral("Emailing Form"));
    if (single)
        Percent(0, QStringLiteral("Preparing form for email..."));
    if (!writePdf(mPDFURL))
        return false;
    m.emailPDFName = texts[0];
    m.emailRecipientName = texts[1];
    m.emailRecipientAddress = texts[2];
    m.emailCcRecipientAddress = texts[3];
    m.emailTextContent = texts[4];
    m.addEmailText = addText;
    m.saveEmailsAsDrafts = drafts;
    m.singleJobEmail = single;
    if (single)
        Percent(1, QStringLiteral("Emailing form..."));
    // Without a hand-off the finished PDF counts as success and stays in its folder, where mPDFURL
    // still points to it.
    return !mailHandOff() || mailHandOff()(mPDFURL);
}

// ---- After the panel
// ---------------------------------------------------------------------------------------

void PrintEngineView::storeSetup(PR_DISK_INFO_TYPE record, const std::optional<PageFormat>& format) {
    gPrintMgr->clearPrinter();
    if (!gPrintMgr->makeThePrinter(mPrinterKind) || !gPrintMgr->thePrinter)
        return;
    // InitPrinter gets a pointer to the by-value copy, so mOrigPrDiskInfo can't be changed through
    // it. The page format is put in place before the save, and the manager's printer is cleared on
    // both sides, so none is left over from this step.
    if (gPrintMgr->thePrinter->InitPrinter(mTFPrinter, &record)) {
        gPrintMgr->nsPrintInfo = format;
        gPrintMgr->thePrinter->SaveToCFG(mTFPrinter);
    }
    gPrintMgr->clearPrinter();
}

void PrintEngineView::restoreSetup() {
    // An accessory looks after its own options, so the stored record is written back only when
    // there is none. Zero in doc or num means no usable record was read, and then nothing is
    // written.
    if (accessory_) {
        accessory_->restorePrintOptions();
        return;
    }
    if (mOrigPrDiskInfo.printerInfo.doc != 0 && mOrigPrDiskInfo.printerInfo.num != 0)
        storeSetup(mOrigPrDiskInfo, mOrigFormPrintInfo);
}

void PrintEngineView::storePanelState() {
    const PrintModeSettings* s = PrintModeSettingsFor(mMode);
    if (!s || !s->panelWritten)
        return;
    const bool expanded = PrintPreference(QStringLiteral("PMPrintingExpandedStateForPrint"));
    // Modes without an alignment preference have a null name here, and the test keeps it from
    // being looked up.
    const bool alignOn = s->alignPreference && PrintPreference(QString::fromLatin1(s->alignPreference));
    const char* name = s->panelWritten;
    // Checks and labels printed in alignment mode keep their own state.
    if (alignOn && (mMode == 3 || mMode == 14 || mMode == 15))
        name = mMode == 8 ? "prGraphExpandedPrintPanel" : "prListExpandedPrintPanel";
    SetPrintPreference(QString::fromLatin1(name), expanded);
}

void PrintEngineView::didRun(PrintDisposition disposition) {
    // The end of a job is handled once; a second call must not save, restore or notify again.
    if (ended_)
        return;
    ended_ = true;
    if (disposition == PrintDisposition::Spooled) {
        if (accessory_)
            accessory_->savePrintOptions();
        else
            storeSetup(mOrigPrDiskInfo, PageFormat(format_));
        storePanelState();
    } else if (disposition == PrintDisposition::Cancelled || disposition == PrintDisposition::Failed) {
        restoreSetup();
    }
    // Sent before leave, so a listener called from here still finds this view registered and can't
    // start a new job yet.
    NotifyAll(true, NOTIFY_PRINTING_DID_COMPLETE_OR_CANCEL);
    leave();
}
