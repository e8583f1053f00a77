/*
 * Shows a transaction as its printed page. PreviewViewController::update has PreviewPrinting run a
 * print job into a temporary PDF, with the drawing chosen by transaction kind from a table that
 * InstallPreviewFormPrinters fills. It then loads the file into a PDF document, whose status
 * changes make PreviewView render the pages as pictures. The job goes through the global print
 * manager, so a preview gives way to a running job and releases the print state when done. The
 * view that wrote the file is kept for as long as that file is shown, opened or copied.
 */
#include "centers/transwindows/ui/TransPreview.h"

#include "app/ui/SavePanel.h"
#include "centers/transwindows/ui/TransBackgrounds.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "forms/TEditForms.h"
#include "printing/checks/CheckPrinting.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "sales/salesforms/InvoicePrint.h"
#include "transactions/engine/TransEdit.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <array>

namespace centers {

namespace {

// Built on first use, so it can be filled during start-up regardless of the order of static
// initialisation. The transaction kind's value is the index.
std::array<PreviewFormPrinter, kTransKindCount>& printers() {
    static std::array<PreviewFormPrinter, kTransKindCount> table;
    return table;
}

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Shown as a sheet on the given window; an empty detail leaves out the informative text.
void tellUser(const QString& message, const QString& detail, QWidget* window) {
    AlertRequest request;
    request.kind = 2;
    request.message = message;
    request.informativeText = detail;
    request.hasInformativeText = !detail.isEmpty();
    request.buttons = {loc("OK")};
    request.sheetParent = window;
    TFAlertPresenter().present(request);
}

} // namespace

void SetPreviewFormPrinter(TransKind kind, PreviewFormPrinter printer) {
    // A second call for the same kind replaces the first.
    printers()[size_t(kind)] = std::move(printer);
}

// The reference points into the static table and stays valid, but a later SetPreviewFormPrinter
// for the kind changes what it refers to.
const PreviewFormPrinter& PreviewFormPrinterFor(TransKind kind) {
    return printers()[size_t(kind)];
}

// Has to run before the first preview, since until then the table holds default-constructed
// entries.
void InstallPreviewFormPrinters() {
    constexpr int32_t kOneFormMode = 1;
    const PreviewFormPrinter invoiceLike{kOneFormMode,
                                         [](TEditType& edit) { PrintOneInvoiceLikeForm(edit); }};
    for (TransKind kind : {TransKind::Invoice, TransKind::SalesReceipt, TransKind::CreditMemo})
        SetPreviewFormPrinter(kind, invoiceLike);
    // A check previews on its check layout; the preview leaves its number and its mark to print alone.
    constexpr int32_t kCheckMode = 14;
    SetPreviewFormPrinter(TransKind::Check, PreviewFormPrinter{kCheckMode, [](TEditType& edit) {
                                                                   if (edit.connection)
                                                                       PrintOneCheck(*edit.connection, edit);
                                                               }});
    // Bills and card charges print no form of their own: the preview is the form as entered.
    constexpr int32_t kFormWithoutStyleMode = 2;
    PreviewFormPrinter shown;
    shown.mode = kFormWithoutStyleMode;
    // No work function is set for these kinds, so drawsShownForm must be tested before work is
    // called, as printAPreview does.
    shown.drawsShownForm = true;
    for (TransKind kind : {TransKind::Bill, TransKind::CreditCard})
        SetPreviewFormPrinter(kind, shown);
}

// Draws only while a page is really being painted: a page-counting pass, a missing painter or a
// form that has gone makes it do nothing.
void DrawShownFormOnPage(QWidget* form) {
    DrawContext* context = CurrentDrawContext();
    if (!form || !gPrintMgr || gPrintMgr->countPagesOnly || !context || !context->painter)
        return;
    const QPageLayout layout = gPrintMgr->nsPrintInfo ? gPrintMgr->nsPrintInfo->layout : PageFormat().layout;
    const QRectF page = layout.fullRectPoints();
    constexpr double kMargin = 36;
    const double room = page.width() - 2 * kMargin;
    // Shrinks a wide form to the room between the margins and never enlarges. On a page 612 points
    // wide the room is 540, so a form 720 wide is scaled by 0.75 and one 400 wide keeps 1.0. The
    // width alone decides.
    const double scale = form->width() > room ? room / form->width() : 1.0;
    QPainter& painter = *context->painter;
    painter.save();
    painter.translate(kMargin, kMargin);
    painter.scale(scale, scale);
    // DrawWindowBackground is left out, so the window's background is not forced onto the paper.
    form->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.restore();
}

// ---- Printing ------------------------------------------------------------------------------------------

std::unique_ptr<PrintEngineView> PreviewPrinting::printAPreview(TransWindowController& window) {
    // Another job running: nothing, and the pane keeps what it shows.
    if (!gPrintMgr || gPrintMgr->printView)
        return nullptr;
    // The work function below holds this by reference, which is sound because the table outlives
    // the run.
    const PreviewFormPrinter& printer = PreviewFormPrinterFor(window.kind().kind);
    FormWinType* form = window.formWin();
    // The window's buffer: the purchase forms keep their own record as the form's reference.
    TEditType* edit = form ? window.model().edit().get() : nullptr;
    // A negative lastTarg means the transaction has no lines, and targs[0] is read below.
    if (!printer || !edit || !edit->newT || edit->newT->lastTarg < 0)
        return nullptr;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(printer.mode, kPrintDestTempPdf);
    if (!view)
        return nullptr;
    PrintJobNames names;
    names.windowTitle = window.widget()->windowTitle();
    names.docNumber = edit->newT->targs[0].document;
    view->setNames(names);
    // A preview is no print: the marks to print and e-mail stay as they were.
    const Target& before = edit->newT->targs[0];
    // Copies, not references: the run may replace the transaction that before points into.
    const bool toPrint = before.toPrint, toEmail = before.toEmail;
    const QString document = before.document;
    // If the form's widget is destroyed before the work runs, this turns null and
    // DrawShownFormOnPage draws nothing.
    QPointer<QWidget> shownForm = window.formsBase();
    view->setWork([&printer, edit, shownForm] {
        if (printer.drawsShownForm)
            DrawShownFormOnPage(shownForm);
        else
            printer.work(*edit);
    });
    // The marks are put back before the result is looked at, so a cancelled or failed run restores
    // them too.
    const PrintDisposition done = view->run(window.widget());
    // Printing may give the buffer a new transaction: the source line is looked up again.
    if (edit->newT && edit->newT->lastTarg >= 0) {
        Target& source = edit->newT->targs[0];
        source.toPrint = toPrint;
        source.toEmail = toEmail;
        source.document = document;
    }
    // The view keeps the file's folder; the print state is free for the next job.
    if (gPrintMgr->printView == view.get()) {
        // A printView left set would make each later preview return at the check on top. The
        // comparison with this view keeps the state of any other job untouched.
        gPrintMgr->printView = nullptr;
        gPrintMgr->nsPrintInfo.reset();
    }
    // Without a finished file the view is destroyed here, and null tells the caller to keep the
    // old preview.
    if (done != PrintDisposition::SavedPdf || view->pdfPath().isEmpty())
        return nullptr;
    return view;
}

// ---- The pages ----------------------------------------------------------------------------------------

PreviewView::PreviewView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The pages follow the viewport's width and renderPages fits the sheets to it, so no
    // horizontal scroll bar is needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages_ = new QWidget;
    pages_->setAutoFillBackground(true);
    QPalette cloth = pages_->palette();
    cloth.setBrush(QPalette::Window, FabricBrush());
    pages_->setPalette(cloth);
    column_ = new QVBoxLayout(pages_);
    // The 20 on the left and right make up the 40 that renderPages subtracts; change them
    // together.
    column_->setContentsMargins(20, 20, 20, 60);
    column_->setSpacing(16);
    setWidget(pages_);
}

// Null is allowed and empties the column. The old document is disconnected first, or its status
// changes would go on triggering renders here.
void PreviewView::setDocument(QPdfDocument* document) {
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    if (document_)
        connect(document_, &QPdfDocument::statusChanged, this, [this] {
            // The width has not changed, so renderPages would return at once without this. Closing
            // a document thereby clears the sheets, and reaching Ready draws the new ones.
            renderedWidth_ = -1;
            renderPages();
        });
    renderedWidth_ = -1;
    renderPages();
}

int PreviewView::pageCount() const {
    return column_->count();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    renderPages();
}

// Rebuilds all sheets for the current width. The remembered width makes a resize in height alone
// cost nothing; callers that need a redraw at the same width set it to -1 first, a value the
// minimum of 100 can never equal.
void PreviewView::renderPages() {
    const int width = std::max(100, viewport()->width() - 40);
    if (width == renderedWidth_)
        return;
    // Noted before the document is checked, so an unready document also counts as rendered until
    // its status changes.
    renderedWidth_ = width;
    // takeAt hands over the layout item but not its widget, so both are deleted. For the stretch
    // at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!document_ || document_->status() != QPdfDocument::Status::Ready)
        return;
    for (int page = 0; page < document_->pageCount(); ++page) {
        const QSizeF points = document_->pagePointSize(page);
        // Skipping an empty page size also avoids dividing by a zero width.
        if (points.isEmpty())
            continue;
        // Keeps the page's proportions: 612 by 792 points at a width of 500 gives a height of 647.
        const QSize size(width, int(points.height() * width / points.width()));
        auto* sheet = new QLabel(pages_);
        // The page is drawn on white paper: the PDF leaves what it does not paint transparent.
        const QImage ink = document_->render(page, size * devicePixelRatioF());
        QImage paper(ink.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The temporary painter ends with this statement, so the image is complete before it
        // becomes a pixmap.
        QPainter(&paper).drawImage(0, 0, ink);
        QPixmap picture = QPixmap::fromImage(paper);
        // The page was rendered in device pixels. At a ratio of 2 a sheet of 500 by 647 has a
        // picture of 1000 by 1294, and this makes it show at the sheet's size, sharp.
        picture.setDevicePixelRatio(devicePixelRatioF());
        sheet->setPixmap(picture);
        // The sheet is as large as its page: a layout run while the scroll bar comes or goes must not
        // squeeze it to the height shown, which leaves only the page's middle in sight.
        sheet->setFixedSize(size);
        column_->addWidget(sheet, 0, Qt::AlignHCenter);
    }
    // Keeps the sheets at the top when they are shorter than the viewport.
    column_->addStretch(1);
}

// ---- The control panel ---------------------------------------------------------------------------------

PreviewControlPanel::PreviewControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("controlPanelView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    open_ = new QPushButton(loc("Open in Viewer"), this);
    open_->setObjectName(QStringLiteral("openInPreview"));
    save_ = new QPushButton(loc("Save PDF…"), this);
    save_->setObjectName(QStringLiteral("savePDF"));
    row->addWidget(open_);
    row->addWidget(save_);
    effect_ = new QGraphicsOpacityEffect(this);
    // The panel starts transparent rather than hidden, so it still receives the pointer's enter
    // event that fades it in.
    effect_->setOpacity(0);
    setGraphicsEffect(effect_);
    setAttribute(Qt::WA_Hover);
}

double PreviewControlPanel::alpha() const {
    return effect_->opacity();
}

// Stops the running fade so that two animations never drive the opacity at once. No start value is
// set, so the new fade goes on from the present opacity: one interrupted at 0.4 continues from
// 0.4.
void PreviewControlPanel::fadeTo(double alpha, int ms) {
    if (fade_)
        fade_->stop();
    auto* fade = new QPropertyAnimation(effect_, "opacity", this);
    fade->setDuration(ms);
    fade->setEndValue(alpha);
    fade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PreviewControlPanel::flash() {
    // Comes before the connect because fadeTo puts a new animation in fade_, and the fade-out must
    // hang on that one.
    fadeTo(1.0, 500);
    // The fade-out is the fade-in's completion, so a busy event loop still shows the panel whole; a pointer
    // entering meanwhile stops the fade-in and keeps the panel shown.
    connect(fade_, &QAbstractAnimation::finished, this, [this] { fadeTo(0.0, 1000); });
}

void PreviewControlPanel::enterEvent(QEnterEvent* event) {
    // A pointer passing over an inactive window does not bring the panel up; leaving fades it out
    // in either case.
    if (window()->isActiveWindow())
        fadeTo(1.0, 250);
    QWidget::enterEvent(event);
}

void PreviewControlPanel::leaveEvent(QEvent* event) {
    fadeTo(0.0, 250);
    QWidget::leaveEvent(event);
}

void PreviewControlPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The ground is itself translucent, and the opacity effect applies on top of that.
    p.setBrush(QColor(40, 40, 40, 200));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ---- The preview pane ----------------------------------------------------------------------------------

PreviewViewController::PreviewViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    document_ = new QPdfDocument(this);
    view_ = new PreviewView(this);
    view_->setObjectName(QStringLiteral("previewView"));
    view_->setDocument(document_);
    layout->addWidget(view_);
    // Left out of the layout so that it floats over the pages; resizeEvent gives it its place.
    panel_ = new PreviewControlPanel(this);
    panel_->adjustSize();
    panel_->raise();
    connect(panel_->openButton(), &QPushButton::clicked, this, &PreviewViewController::openInPreview);
    connect(panel_->saveButton(), &QPushButton::clicked, this, &PreviewViewController::savePDF);
}

PreviewViewController::~PreviewViewController() {
    // The document is a child widget's object and is deleted only after the members, printed_
    // among them. Closing it here releases the file before the view that owns it goes.
    document_->close();
}

void PreviewViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    panel_->adjustSize();
    // Centred, 24 above the lower edge: a panel of 240 by 40 in a pane of 600 by 800 lands at 180,
    // 736.
    panel_->move((width() - panel_->width()) / 2, height() - panel_->height() - 24);
    panel_->raise();
}

// A preview that could not be made leaves the former pages, file and address in place.
void PreviewViewController::update(TransWindowController& window) {
    std::unique_ptr<PrintEngineView> printed = PreviewPrinting::printAPreview(window);
    if (!printed)
        return;
    // The order matters: the document lets go of the old file, then replacing printed_ removes it,
    // then the new file is loaded.
    document_->close();
    // The previous file goes with the view that wrote it.
    printed_ = std::move(printed);
    fileURL_ = QUrl::fromLocalFile(printed_->pdfPath());
    document_->load(printed_->pdfPath());
}

void PreviewViewController::flashPanel() {
    if (isHidden())
        return;
    // Showing comes first, as the flash only changes the opacity and would not reveal a hidden
    // panel.
    panel_->show();
    panel_->raise();
    panel_->flash();
}

void PreviewViewController::openInPreview() {
    // Until a first preview succeeds the address is invalid and the button does nothing.
    if (fileURL_.isValid())
        QDesktopServices::openUrl(fileURL_);
}

void PreviewViewController::savePDF() {
    if (!fileURL_.isValid())
        return;
    std::unique_ptr<TFSavePanelHelper> panel =
        TFSavePanelHelper::savePanel(loc("Save PDF"), QString(), QFileInfo(fileURL_.toLocalFile()).fileName(),
                                     0, QStringLiteral("pdf"), false);
    if (!panel)
        return;
    // An empty path means no file was chosen, and nothing is written.
    const QString path = panel->doOnceAndReturnURL();
    if (!path.isEmpty())
        savePDFTo(path);
}

// Copies the file already on show instead of printing again, so the saved PDF is the one seen.
// QSaveFile writes beside the target and replaces it only on commit, so a file already at that
// path survives a failed save.
bool PreviewViewController::savePDFTo(const QString& path) {
    QFile source(fileURL_.toLocalFile());
    QSaveFile target(path);
    // Doubles as the result: it stays empty only if opening, writing and committing all succeed.
    QString why;
    if (!source.open(QIODevice::ReadOnly))
        why = source.errorString();
    else if (!target.open(QIODevice::WriteOnly))
        why = target.errorString();
    else if (target.write(source.readAll()) < 0 || !target.commit())
        why = target.errorString();
    if (why.isEmpty())
        return true;
    // A save that did not finish leaves nothing behind.
    target.cancelWriting();
    tellUser(loc("The PDF could not be saved."), why, window());
    return false;
}

} // namespace centers
