/*
 * Connects the print engine to Qt's print dialog. QtPrintPanel either runs PrintPanelDialog, which
 * prints and reports the outcome to the view, or, in chooseDevice(), hands a configured device or
 * a PDF path back to its caller. Option tabs edit an accessory model that the view points at while
 * the dialog is open; the model's changed callback redraws the preview and the summary.
 * InstallPrintPanel() registers the panel, the preference store and the opener for reports printed
 * to a file.
 */
#include "printing/ui/PrintPanelUI.h"

#include "app/base/FileTools.h"
#include "app/document/CompanyFiles.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateText.h"
#include "prefs/PrefGroups.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/listprint/ListPrinter.h"
#include "printing/listprint/RecordPrinters.h"
#include "printing/ui/AlignAccessoryWidget.h"
#include "printing/ui/BatchWindowParts.h"
#include "printing/ui/CheckAccessoryWidget.h"
#include "printing/ui/LabelsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The panel's expanded state is the user's, not the company's.
const QString kExpandedState = QStringLiteral("PMPrintingExpandedStateForPrint");

// Runs parallel to kSideLabels: entry i of one belongs to entry i of the other, so reorder them
// together.
constexpr MarginSide kSides[] = {MarginSide::Left, MarginSide::Top, MarginSide::Right, MarginSide::Bottom};
const char* const kSideLabels[] = {
    "Left margin (in):", "Top margin (in):", "Right margin (in):", "Bottom margin (in):"};

// A PDF chosen in the print dialog goes into the program's PDF folder unless the user picks another
// place: the dialog proposes a file there named after the job that no file takes yet. The printer keeps
// its kind, so that the dialog still opens on the printer it would have.
void proposePdfFile(QPrinter& printer, const QString& title) {
    const QString folder = TFCompanyFiles::tallyfoldPdfDir();
    if (folder.isEmpty())
        return;
    QString base = FileTools::cleanFileName(title);
    if (base.isEmpty())
        base = QStringLiteral("Print");
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    // With a base of "Checks" this tries "Checks.pdf", then "Checks #1.pdf", "Checks #2.pdf" and
    // so on, and stops searching at #299.
    for (int i = 1; i < 300 && QFileInfo::exists(path); ++i)
        path = dir.filePath(QStringLiteral("%1 #%2.pdf").arg(base).arg(i));
    // Setting a file name that ends in .pdf switches a QPrinter to PDF output, so the former
    // format is noted first and put back afterwards.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(path);
    if (printer.outputFormat() != format)
        printer.setOutputFormat(format);
}

// The register's lines as they would print with the dates and details chosen; every change draws again.
QWidget* registerPreviewPage(PrintEngineView& view, RegisterAccessoryModel& model, QPrinter& printer) {
    // The page has no parent yet; the dialog takes it over with the option tabs. The printer is
    // used by reference and must outlive the page.
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Preview"));
    auto* box = new QVBoxLayout(page);
    printer.setFullPage(true);
    printer.setPageLayout(view.pageFormat().layout);
    auto* preview = new QPrintPreviewWidget(&printer, page);
    preview->setObjectName(QStringLiteral("printPreview"));
    preview->setMinimumSize(320, 360);
    preview->fitInView();
    box->addWidget(preview);
    // The painter is looked up again at each repaint, so a redraw uses the one pending at that
    // moment; with none pending nothing is drawn.
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, preview, [](QPrinter* device) {
        if (const PListPreviewPainter& paint = PListPendingPreview())
            paint(*device);
    });
    // The model may call this after the dialog has destroyed the preview, hence the QPointer.
    // chooseDevice() later wraps this callback to refresh the summary too.
    model.changed = [preview = QPointer<QPrintPreviewWidget>(preview)](const QString&) {
        if (preview)
            preview->updatePreview();
    };
    return page;
}

class QtPrintPanel : public PrintPanel {
public:
    // Covers the whole job: the dialog prints and calls didRun() itself. A window that is null or
    // not a widget falls back to the active window as parent.
    PrintDisposition run(PrintEngineView& view, QObject* window) override {
        QWidget* parent = qobject_cast<QWidget*>(window);
        PrintPanelDialog panel(view, parent ? parent : QApplication::activeWindow());
        return panel.exec();
    }
    // Only asks: nothing is printed here and didRun() is not called. The caller gets either a
    // device it then owns or the path of a PDF.
    PrintPanelChoice chooseDevice(PrintEngineView& view, QObject* window) override {
        QWidget* parent = qobject_cast<QWidget*>(window);
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Outlives the dialog, whose preview draws on it.
        QPrinter previewPrinter(QPrinter::ScreenResolution);
        printer->setPageLayout(view.pageFormat().layout);
        printer->setDocName(view.printJobTitle());
        proposePdfFile(*printer, view.printJobTitle());
        QPrintDialog dialog(printer.get(), parent ? parent : QApplication::activeWindow());
        dialog.setWindowTitle(view.printJobTitle());
        std::unique_ptr<RegisterAccessoryModel> registerModel;
        // The register tabs need both a pending range and a view in mode 6; otherwise the dialog
        // opens without extra tabs.
        if (RegisterPrintRange* range = PendingRegisterPrint(); range && view.mode() == 6) {
            registerModel = std::make_unique<RegisterAccessoryModel>(*range);
            view.setAccessory(registerModel.get());
            QWidget* previewPage = registerPreviewPage(view, *registerModel, previewPrinter);
            auto* summary = new PrintSummaryWidget(*registerModel);
            // The capture copies the preview's callback before the assignment replaces it, so one
            // change redraws the preview first and then the summary.
            registerModel->changed = [redraw = registerModel->changed,
                                      summary = QPointer<PrintSummaryWidget>(summary)](const QString& key) {
                redraw(key);
                if (summary)
                    summary->refresh();
            };
            dialog.setOptionTabs({new RegisterAccessoryWidget(*registerModel), previewPage, summary});
        }
        PrintPanelChoice choice;
        const int answer = dialog.exec();
        // The dialog is finished, so the callback is dropped and the view lets go of the model,
        // which dies with this function. Doing it before the answer is checked covers Cancel as
        // well.
        if (registerModel)
            registerModel->changed = nullptr;
        view.setAccessory(nullptr);
        if (answer != QDialog::Accepted)
            return choice;
        // Passes the page layout picked in the dialog back to the view; the scale is the view's
        // own value, unchanged.
        view.panelSettingsChanged(printer->pageLayout(), view.pageFormat().scalePercent);
        if (printer->outputFormat() == QPrinter::PdfFormat) {
            choice.disposition = PrintDisposition::SavedPdf;
            choice.pdfPath = printer->outputFileName();
        } else {
            choice.disposition = PrintDisposition::Spooled;
            // Moving the pointer keeps the QPrinter at the same address, so the dialog, which
            // still refers to it, can be destroyed normally on return. For a PDF the printer is
            // dropped and the path alone goes back.
            choice.device = std::move(printer);
        }
        return choice;
    }
};

// The per-user print preferences in the company's preferences entity; in memory without a company.
class CompanyPrintPreferences : public PrintPreferenceStore {
public:
    // The expanded state is answered from the user defaults before the company is looked at, so it
    // works with no company open. With a company open, a name it has no value for gives nullopt,
    // even if memory_ holds one; memory_ is read when there is no connection.
    std::optional<bool> value(const QString& name) override {
        if (name == kExpandedState)
            return UserDefaults::standardUserDefaults().boolForKey(name);
        if (PrefsCompanyConnection* c = PrefsCurrentConnection()) {
            const QVariant v = c->preferencesValue(name);
            return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
        }
        return memory_.contains(name) ? std::optional<bool>(memory_.value(name)) : std::nullopt;
    }
    void setValue(const QString& name, bool on) override {
        if (name == kExpandedState) {
            UserDefaults::standardUserDefaults().setObject(name, on);
            return;
        }
        // Kept in memory even when a company is open, so the last choice can still be read after
        // the company is closed.
        memory_.insert(name, on);
        PrefsCompanyConnection* c = PrefsCurrentConnection();
        if (!c)
            return;
        c->beginTransaction();
        c->setPreferencesValue(name, on);
        c->endTransaction(true);
    }

private:
    QHash<QString, bool> memory_;
};

} // namespace

// The model is held by reference and must outlive the widget's use. Whether shrinking is offered
// is read once here; refresh() updates the tick and the margins but not that.
ReportAccessoryWidget::ReportAccessoryWidget(ReportAccessoryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("reportAccessory"));
    setWindowTitle(QStringLiteral("Report"));
    auto* form = new QFormLayout(this);
    shrink_ = new QCheckBox(QStringLiteral("Shrink to fit page width"), this);
    shrink_->setEnabled(model.shrinkEnabled());
    form->addRow(shrink_);
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QLineEdit(this);
        // The object name comes from the label's first word: "Left margin (in):" gives "left" and
        // then "leftMargin". Rewording a label therefore renames its field.
        fields_[i]->setObjectName(
            QString::fromLatin1(kSideLabels[i]).section(QLatin1Char(' '), 0, 0).toLower() +
            QStringLiteral("Margin"));
        fields_[i]->setMaximumWidth(80);
        form->addRow(QString::fromLatin1(kSideLabels[i]), fields_[i]);
        const MarginSide side = kSides[i];
        // The typed text goes to the model and is read back at once, so the field ends up showing
        // what the model holds, in its format. setText() does not emit editingFinished, so this
        // does not call itself.
        connect(fields_[i], &QLineEdit::editingFinished, this, [this, side] {
            model_.setMarginText(side, marginField(side)->text());
            marginField(side)->setText(model_.marginText(side));
        });
    }
    connect(shrink_, &QCheckBox::toggled, this, [this](bool on) { model_.changeShrinkToFit(on); });
    refresh();
}

void ReportAccessoryWidget::refresh() {
    // Without the blocker, setChecked() would emit toggled and send the model's own value back
    // through changeShrinkToFit(). The margin fields need no blocker, as their handler listens to
    // editingFinished.
    const QSignalBlocker block(shrink_);
    shrink_->setChecked(model_.shrinkToFit());
    for (MarginSide side : kSides)
        marginField(side)->setText(model_.marginText(side));
}

namespace {

// DateType counts years from 1900, so a year of 124 becomes 2024. A date that LegalDate() rejects
// becomes a null QDate.
QDate calendarDate(DateType d) {
    return LegalDate(d, false) ? QDate(d.GetYear() + 1900, d.GetMonth(), d.GetDay()) : QDate();
}

// The inverse of calendarDate(): 15 March 2024 is packed as day 15, month 3, year 124. An invalid
// QDate gives a default DateType.
DateType packed(const QDate& d) {
    return d.isValid() ? DateType(d.day(), d.month(), d.year() - 1900) : DateType();
}

} // namespace

RegisterAccessoryWidget::RegisterAccessoryWidget(RegisterAccessoryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("registerAccessory"));
    setWindowTitle(QStringLiteral("Register"));
    auto* form = new QFormLayout(this);
    const auto [from, to] = batchwindow::makeDateRangeEdits(this);
    from_ = from;
    to_ = to;
    // QDateEdit ignores an invalid date, so a range end without a legal date leaves the edit as
    // makeDateRangeEdits() set it up. The signals are connected further down, after the fields are
    // filled, so that opening the tab does not write to the model.
    from_->setDate(calendarDate(model.fromDate()));
    to_->setDate(calendarDate(model.toDate()));
    form->addRow(QStringLiteral("From:"), from_);
    form->addRow(QStringLiteral("To:"), to_);
    details_ = new QCheckBox(QStringLiteral("Print transaction details"), this);
    details_->setObjectName(QStringLiteral("printTransDetails"));
    details_->setChecked(model.printTransDetails());
    form->addRow(details_);
    connect(from_, &QDateEdit::dateChanged, this, [this](const QDate& d) { model_.setFromDate(packed(d)); });
    connect(to_, &QDateEdit::dateChanged, this, [this](const QDate& d) { model_.setToDate(packed(d)); });
    connect(details_, &QCheckBox::toggled, this, [this](bool on) { model_.setPrintTransDetails(on); });
}

// Keeps a reference to the accessory and reads it again on each refresh, so the accessory must be
// alive whenever this can be shown or refreshed.
PrintSummaryWidget::PrintSummaryWidget(const PrintAccessory& accessory, QWidget* parent)
    : QWidget(parent), accessory_(accessory) {
    setObjectName(QStringLiteral("printSummary"));
    setWindowTitle(QStringLiteral("Summary"));
    auto* box = new QVBoxLayout(this);
    items_ = new QTreeWidget(this);
    items_->setObjectName(QStringLiteral("summaryItems"));
    items_->setColumnCount(2);
    items_->setHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Value")});
    items_->setRootIsDecorated(false);
    items_->setSelectionMode(QAbstractItemView::NoSelection);
    items_->setFocusPolicy(Qt::NoFocus);
    items_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    box->addWidget(items_);
    refresh();
}

void PrintSummaryWidget::refresh() {
    items_->clear();
    // The tree given as parent owns the new rows, and clear() deletes them on the next refresh.
    for (const auto& [name, description] : accessory_.localizedSummaryItems())
        new QTreeWidgetItem(items_, {name, description});
}

// Rereads the settings when the tab appears. The label model gets no callback from
// PrintPanelDialog, so this is how its choices reach an open dialog's summary.
void PrintSummaryWidget::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

// Two printers share the layout and job title: the high resolution one receives the real output,
// the screen resolution one feeds the preview. Both use the full page, so coordinates start at the
// paper's corner, and the preview is laid out like the print.
PrintPanelDialog::PrintPanelDialog(PrintEngineView& view, QWidget* parent)
    : view_(view), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      previewPrinter_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    const QString title = view.printJobTitle();
    for (QPrinter* p : {printer_.get(), previewPrinter_.get()}) {
        p->setFullPage(true);
        p->setPageLayout(view.pageFormat().layout);
        p->setDocName(title);
    }
    // Done before the dialog is built, so that it opens with the proposed file. The preview
    // printer needs none.
    proposePdfFile(*printer_, title);
    dialog_ = std::make_unique<QPrintDialog>(printer_.get(), parent);
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QList<QWidget*> tabs;
    // At most one branch runs, so the dialog gives the view at most one accessory, and its tab
    // comes before the preview.
    if (view.mode() == 5) {
        reportModel_ =
            std::make_unique<ReportAccessoryModel>(view.offersShrink(), view.restoresShrinkOnCancel());
        view.setAccessory(reportModel_.get());
        accessoryWidget_ = new ReportAccessoryWidget(*reportModel_);
        tabs << accessoryWidget_;
    } else if (view.mode() == 14 || view.mode() == 15) {
        checkModel_ = std::make_unique<CheckAccessoryModel>();
        view.setAccessory(checkModel_.get());
        checkWidget_ = new CheckAccessoryWidget(*checkModel_);
        tabs << checkWidget_;
    } else if (view.mode() == 3) {
        labelModel_ = std::make_unique<LabelAccessoryModel>(PendingLabelEdit());
        view.setAccessory(labelModel_.get());
        tabs << new LabelAccessoryWidget(*labelModel_);
    } else if (AlignSettingsForMode(view.mode()).code != 0) {
        // Reached last: a mode handled above gets no alignment tab, even if it has alignment
        // settings.
        alignModel_ = std::make_unique<PrintAlignAccessoryModel>(view.mode());
        view.setAccessory(alignModel_.get());
        alignWidget_ = new PrintAlignAccessoryWidget(*alignModel_);
        tabs << alignWidget_;
    }
    auto* previewPage = new QWidget;
    previewPage->setWindowTitle(QStringLiteral("Preview"));
    auto* box = new QVBoxLayout(previewPage);
    preview_ = new QPrintPreviewWidget(previewPrinter_.get(), previewPage);
    preview_->setObjectName(QStringLiteral("printPreview"));
    preview_->setMinimumSize(320, 360);
    preview_->fitInView();
    box->addWidget(preview_);
    tabs << previewPage;
    // Decided once, from the items present now; an accessory that lists nothing gets no summary
    // tab.
    if (view.accessory() && !view.accessory()->localizedSummaryItems().empty()) {
        summary_ = new PrintSummaryWidget(*view.accessory());
        tabs << summary_;
    }
    // The preview draws through the same printOnto() as the real print, so both follow the same
    // code.
    QObject::connect(preview_, &QPrintPreviewWidget::paintRequested, preview_,
                     [this](QPrinter* printer) { view_.printOnto(*printer); });
    // The callbacks are set after the preview and the tabs exist, since they use them. The
    // settings tab is refreshed too, because changing one setting can alter what the model reports
    // for another.
    if (reportModel_)
        reportModel_->changed = [this](const QString&) {
            preview_->updatePreview();
            if (accessoryWidget_)
                accessoryWidget_->refresh();
            if (summary_)
                summary_->refresh();
        };
    if (checkModel_)
        checkModel_->changed = [this](const QString&) {
            preview_->updatePreview();
            if (checkWidget_)
                checkWidget_->refresh();
            if (summary_)
                summary_->refresh();
        };
    // The alignment tab itself is not refreshed from here, unlike the report and check tabs.
    if (alignModel_)
        alignModel_->changed = [this](const QString&) {
            preview_->updatePreview();
            if (summary_)
                summary_->refresh();
        };
    // The print dialog takes ownership of the tabs.
    dialog_->setOptionTabs(tabs);
}

// Runs before the members are destroyed. The view outlives the dialog and must not keep a pointer
// to a model about to go, and the callbacks capture this and use widgets that go with the dialog.
PrintPanelDialog::~PrintPanelDialog() {
    view_.setAccessory(nullptr);
    if (reportModel_)
        reportModel_->changed = nullptr;
    if (checkModel_)
        checkModel_->changed = nullptr;
    if (alignModel_)
        alignModel_->changed = nullptr;
}

// QPrintDialog has no accessor for its options button, so it is found by its caption. With a
// translated caption the result can be null, and exec() then leaves the options as they are.
QPushButton* PrintPanelDialog::detailsButton() const {
    for (QPushButton* b : dialog_->findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Options")))
            return b;
    return nullptr;
}

bool PrintPanelDialog::expanded() const {
    // isVisibleTo() tells whether the tabs are unhidden relative to the dialog, not whether they
    // are on screen. exec() depends on this, because it asks again after the dialog has closed,
    // when isVisible() would be false.
    for (QTabWidget* tabs : dialog_->findChildren<QTabWidget*>())
        if (tabs->isVisibleTo(dialog_.get()))
            return true;
    return false;
}

PrintDisposition PrintPanelDialog::exec() {
    // The stored state opens the panel with its options shown or hidden; the state the user leaves is kept.
    const bool wanted = PrintPreference(kExpandedState);
    // dialog_->exec() blocks, so the click is queued and runs once its event loop starts. It is
    // skipped if the options already stand as wanted, since the button toggles them.
    QTimer::singleShot(0, dialog_.get(), [this, wanted] {
        if (QPushButton* details = detailsButton(); details && expanded() != wanted)
            details->click();
    });
    const int answer = dialog_->exec();
    // Stored before the answer is looked at, so cancelling keeps the new state as well.
    SetPrintPreference(kExpandedState, expanded());
    if (answer != QDialog::Accepted) {
        // The accessory goes with the panel: restore now, while it lives.
        view_.didRun(PrintDisposition::Cancelled);
        return PrintDisposition::Cancelled;
    }
    // The view must take over the chosen page layout before printOnto(), which prints from the
    // view. From here, as on Cancel, didRun() is called once with the same value that is returned.
    view_.panelSettingsChanged(printer_->pageLayout(), view_.pageFormat().scalePercent);
    const bool pdf = printer_->outputFormat() == QPrinter::PdfFormat;
    if (!view_.printOnto(*printer_)) {
        view_.didRun(PrintDisposition::Failed);
        return PrintDisposition::Failed;
    }
    const PrintDisposition result = pdf ? PrintDisposition::SavedPdf : PrintDisposition::Spooled;
    view_.didRun(result);
    return result;
}

namespace {

// Holds the one chooser in a local static and returns it by reference, so SetPrintFileChooser()
// can replace it. The default asks with a save dialog.
PrintFileChooser& fileChooser() {
    static PrintFileChooser chooser = [](const QString& title) -> std::optional<PrintFileChoice> {
        const QString tab = QStringLiteral("Tab-delimited text (*.txt)");
        const QString comma = QStringLiteral("Comma-separated values (*.csv)");
        QString filter = tab;
        const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, title,
                                                          tab + QStringLiteral(";;") + comma, &filter);
        if (path.isEmpty())
            return std::nullopt;
        // The chosen filter decides the format, not the file's extension: "list.csv" saved under
        // the text filter is still tab-delimited. Anything but the comma filter counts as
        // tab-delimited.
        return PrintFileChoice{path, filter == comma ? int32_t(kToCommaSeparated) : int32_t(kToTabDelimited)};
    };
    return chooser;
}

// Asks for the file of a report printed to a file and hands it to the record printer.
bool openReportFile(Printer& printer) {
    const std::optional<PrintFileChoice> choice =
        fileChooser() ? fileChooser()(QStringLiteral("Print to File")) : std::nullopt;
    // An empty chooser, a cancelled dialog, an empty path or a spool that won't open all end here
    // with false.
    if (!choice || choice->path.isEmpty() || !printer.OpenForSpool(choice->where))
        return false;
    // The file name belongs to the record printer, which is looked up after the spool is open. The
    // cast also gives null when there is no low printer.
    auto* records = dynamic_cast<RecordPrinter*>(printer.lowPrinter.get());
    if (!records)
        return false;
    records->setFileName(choice->path);
    return true;
}

} // namespace

// An empty chooser is accepted; openReportFile() then returns false without asking.
void SetPrintFileChooser(PrintFileChooser chooser) {
    fileChooser() = std::move(chooser);
}

// The engine is given plain pointers, so the panel and the store are statics that last until the
// program ends. Calling this again installs the same objects, and preferences held in memory
// survive.
void InstallPrintPanel() {
    static QtPrintPanel panel;
    static CompanyPrintPreferences preferences;
    SetPrintPanel(&panel);
    SetPrintPreferenceStore(&preferences);
    SetReportFileOpener(openReportFile);
}
