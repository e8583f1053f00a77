#pragma once

// The print preview a transaction window flips its form pane over to: the transaction's printed form as
// a PDF in a PDF view on the window's cloth, with a small panel that shows only while the pointer is over
// it (and flashes once after each flip in) to open the PDF in the desktop's viewer or save a copy. The PDF
// is written by the print engine into its own private run folder; a new preview removes the one it
// replaces, and the last one goes with the window.

#include "centers/transwindows/TransWindowKinds.h"

#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class FormWinType;
class PrintEngineView;
class QGraphicsOpacityEffect;
class QLabel;
class QPdfDocument;
class QVBoxLayout;
class QPropertyAnimation;
class QPushButton;
class TEditType;

namespace centers {

class TransWindowController;

// How a kind's form prints: the print mode and the engine work for the buffer.
struct PreviewFormPrinter {
    int32_t mode = 1;
    std::function<void(TEditType& edit)> work;
    // A kind without a printed form of its own previews its form as the window shows it.
    bool drawsShownForm = false;
    explicit operator bool() const { return bool(work) || drawsShownForm; }
};
void SetPreviewFormPrinter(TransKind kind, PreviewFormPrinter printer);
const PreviewFormPrinter& PreviewFormPrinterFor(TransKind kind);
// The invoice-like forms print through the sales forms' printing, checks on their check layout, bills
// and card charges as their forms show. Once, at start-up.
void InstallPreviewFormPrinters();

// Draws the form on the page being printed, its top left at the page's margins, shrunk to the page's
// width when wider; nothing while the pages are only counted (the form takes one page).
void DrawShownFormOnPage(QWidget* form);

// Prints a window's transaction to a temporary PDF.
class PreviewPrinting {
public:
    // The view that wrote the file (it keeps the file's folder until it goes); none while another print
    // job runs, for a window without a form or a kind without a printer, or when nothing was written.
    static std::unique_ptr<PrintEngineView> printAPreview(TransWindowController& window);
};

// The PDF's pages one under the other, as wide as the pane, on the cloth. (Qt's own PDF view keeps a
// render thread per view that it never frees, so the pages are drawn here from the document.)
class PreviewView : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    void setDocument(QPdfDocument* document);
    QPdfDocument* document() const { return document_; }
    int pageCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderPages();

    QPdfDocument* document_ = nullptr; // the controller's, which outlives the view
    QWidget* pages_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    int renderedWidth_ = -1;
};

// The floating panel: invisible until the pointer enters it.
class PreviewControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewControlPanel(QWidget* parent = nullptr);
    double alpha() const;
    void fadeTo(double alpha, int ms);
    // Fades in over half a second, then out over a second.
    void flash();
    QPushButton* openButton() const { return open_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QGraphicsOpacityEffect* effect_ = nullptr;
    QPointer<QPropertyAnimation> fade_;
    QPushButton* open_ = nullptr;
    QPushButton* save_ = nullptr;
};

class PreviewViewController : public QWidget {
    Q_OBJECT
public:
    explicit PreviewViewController(QWidget* parent = nullptr);
    ~PreviewViewController() override;

    // Renders the window's transaction again; without a new file the previous preview stays.
    void update(TransWindowController& window);
    // Shows the panel once: in over half a second, out over a second.
    void flashPanel();
    void openInPreview();
    // Asks for a name and saves a copy of the previewed PDF.
    void savePDF();
    // Saves the copy to the path; false with the reason shown when it could not be written.
    bool savePDFTo(const QString& path);

    const QUrl& fileURL() const { return fileURL_; }
    PreviewView* previewView() const { return view_; }
    QPdfDocument* document() const { return document_; }
    PreviewControlPanel* controlPanelView() const { return panel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewView* view_ = nullptr;
    QPdfDocument* document_ = nullptr;
    PreviewControlPanel* panel_ = nullptr;
    std::unique_ptr<PrintEngineView> printed_;
    QUrl fileURL_;
};

} // namespace centers
