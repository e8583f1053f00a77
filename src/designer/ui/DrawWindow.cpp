/*
 * Runs the template window: canvas, toolbar, grid strip, fields palette, zoom, cropping and status
 * stamp, plus the menu commands that act on the front window. Each window registers itself in one
 * list at construction and leaves it in its destructor; the lookups, front() and the menu handlers
 * rest on that list. A window whose document has closed stays listed with a null document until it
 * is deleted, so lookups test for that. Zoom and page changes pass through setUpForPrintInfo,
 * which lays out the canvas, the window's size limit and the stamp in turn.
 */
#include "designer/ui/DrawWindow.h"

#include "core/base/UserDefaults.h"
#include "designer/DesignerTypes.h"
#include "designer/DocumentCommands.h"
#include "designer/SKTShapes.h"
#include "designer/TemplateWindowRules.h"
#include "designer/ui/CanvasControls.h"
#include "designer/ui/DesignerControls.h"
#include "designer/ui/FieldsPalette.h"
#include "designer/ui/FormattingPalette.h"
#include "designer/ui/FormwrightStartUp.h"
#include "kit/TFToolbarPalette.h"

#include "app/base/LocalizedStrings.h"
#include "app/base/ToolbarSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolBar>
#include <QUndoCommand>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

constexpr int16_t kToolbarStringsGroup = 32102;

// The list does not own its windows. It keeps them in the order they were made, which front() uses
// as its last resort.
std::vector<SKTDrawWindowController*>& Windows() {
    static std::vector<SKTDrawWindowController*> windows;
    return windows;
}

// A QPointer turns null when its window is destroyed, so no destructor has to reset it.
QPointer<SKTDrawWindowController>& LastUsed() {
    static QPointer<SKTDrawWindowController> window;
    return window;
}

UserDefaults& Defaults() {
    return UserDefaults::standardUserDefaults();
}

// The table is loaded on the first call. A key it lacks is shown as it stands, so a missing
// translation gives the English text and not an empty label.
QString ToolbarString(const char* key) {
    static const QHash<QString, QString> table = LoadKeyedStrings(kToolbarStringsGroup);
    return table.value(QLatin1String(key), QLatin1String(key));
}

// The classes the tools create: 1 and 2 text (without and with sides), 3 a box, 4 a line.
const char* const kToolClasses[] = {"", "SKTTextArea", "SKTTextArea", "SKTRectangle", "SKTLine"};

// The identifier is both the name stored in the toolbar configuration and the action's object
// name. Label and toolTip are keys for ToolbarString, and image is a file name without its
// extension.
struct ToolbarItem {
    const char* identifier;
    const char* label;
    const char* toolTip;
    const char* image;
};

// An item added here also needs an entry under the same identifier in the actions table of
// setupToolbar. The order of this list does not decide the order in the toolbar; the configuration
// does.
const ToolbarItem kToolbarItems[] = {
    {"Fields", "Fields", "Select fields for this form", "Toolbar-Fields"},
    {"Format", "Format", "Change the color, font, style, and arrangement of fields", "Toolbar-Format"},
    {"Add Image", "Add Image", "Add an image", "Toolbar-AddImage"},
    {"Text Box", "Text", "Create a text box", "Toolbar-Text"},
    {"Text Box With Sides", "Text Box", "Create a text box with sides", "Toolbar-TextBox"},
    {"Box", "Box", "Create a box", "Toolbar-Box"},
    {"Line", "Line", "Create a line", "Toolbar-Line"},
    {"Preview", "Print", "Print your layout", "Toolbar-Preview"},
    {"Grid", "Grid", "Show the grid toolbar", "Toolbar-Grid"},
    {"Crop", "Crop", "Crop an image", "Toolbar-Crop"},
};

// The stamp the printed forms carry ("Paid_Large" and the like), from the stamps made for printing; its
// size in points is the stamp's page, drawn sharp at twice that.
QImage StatusStampPicture(const QString& name) {
    static QHash<QString, QImage> made;
    if (name.isEmpty())
        return {};
    if (const auto it = made.constFind(name); it != made.constEnd())
        return *it;
    QFile file(QStringLiteral(":/bundle/StatusStampPDFs/%1.pdf").arg(name));
    QImage image;
    if (file.open(QIODevice::ReadOnly))
        if (const ImagePtr stamp = DesignerImage::FromBytes(file.readAll())) {
            // The pixel ratio halves the logical size: a picture 400 pixels wide reports 200 from
            // deviceIndependentSize, and setupStampDrawing centres it by that figure.
            image = stamp->image;
            image.setDevicePixelRatio(2);
        }
    // A stamp that could not be read is stored as a null image, so the file is not tried again at
    // each redraw.
    made.insert(name, image);
    return image;
}

// The undo step of the stamp preview: each way flips the flag and redraws the document's window.
class ToggleStampPreview : public QUndoCommand {
public:
    explicit ToggleStampPreview(SKTDrawDocument& document)
        : QUndoCommand(UndoString(QStringLiteral("Toggle Status Stamp Preview"))), m_document(document) {}
    // QUndoStack::push calls redo at once, so pushing the step is what makes the first flip.
    void redo() override { flip(); }
    void undo() override { flip(); }

private:
    // Flipping twice restores the flag, so undo and redo can share this code. The window is looked
    // up each time rather than stored, because it may have gone since the step was made.
    void flip() {
        m_document.setStatusStampPreviewed(!m_document.statusStampPreviewed());
        if (SKTDrawWindowController* w = SKTDrawWindowController::windowForDocument(&m_document))
            w->setupStampDrawing();
    }
    SKTDrawDocument& m_document;
};

const QString kToolbarConfigurationKey = QStringLiteral("NSToolbar Configuration LayoutToolbar");

// The stored configuration is shared by the template windows; there is no copy for a single
// window.
LayoutToolbarConfiguration ToolbarConfiguration() {
    return ReadLayoutToolbarConfiguration(Defaults().objectForKey(kToolbarConfigurationKey).toMap());
}

void SaveToolbarConfiguration(const LayoutToolbarConfiguration& configuration) {
    Defaults().setObject(kToolbarConfigurationKey, WriteLayoutToolbarConfiguration(configuration));
}

} // namespace

// The steps depend on each other: the toolbar items must exist before the Crop item is used, and
// the last document size must be set before the first layout compares against it.
SKTDrawWindowController::SKTDrawWindowController(SKTDrawDocument& document)
    : m_document(&document), m_canvas(new SKTGraphicView(document)), m_scrollView(new SKTZoomingScrollView),
      m_slider(new AttachingSlider), m_gridToolbar(new TFGridToolbar) {
    setObjectName(QStringLiteral("templateWindow"));
    // Closing the window also deletes it, and the destructor then takes it off the list.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(document.windowTitle());
    setWindowFilePath(QString());
    if (FormwrightProgram* program = FormwrightProgram::current())
        setMenuBar(program->makeMenuBar(this));
    setupToolbar();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QHBoxLayout(m_gridToolbar);
    strip->setContentsMargins(8, 2, 8, 2);
    strip->addWidget(new QLabel(QStringLiteral("Grid spacing")));
    m_slider->setGraphicView(m_canvas);
    m_slider->setMinimumWidth(180);
    m_slider->setupSliderForUnits(Defaults().objectForKey(QStringLiteral("kGridUnitsPrefKey")).toInt());
    // Connected after the slider has been set up, so value changes during that setup do not reach
    // the canvas.
    connect(m_slider, &QSlider::valueChanged, this,
            [this] { m_canvas->gridSpacingSliderAction(m_slider->floatValue()); });
    strip->addWidget(m_slider);
    strip->addStretch();
    m_gridToolbar->setObjectName(QStringLiteral("gridToolbar"));
    // With a fixed height, height() gives the same figure while the strip is hidden, which the
    // size sums in showGridToolbar and finishGridAnimation rely on.
    m_gridToolbar->setFixedHeight(m_gridToolbar->sizeHint().height());
    layout->addWidget(m_gridToolbar);
    m_gridToolbar->setVisible(Defaults().boolForKey(QStringLiteral("kGridToolbarVisibleKey")));

    auto* background = new FWBackgroundView;
    background->setBackgroundColor(QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    auto* inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_scrollView);
    layout->addWidget(background, 1);
    setCentralWidget(central);

    m_canvas->setDrawWindowController(this);
    m_scrollView->setCanvas(m_canvas);
    m_scrollView->setRulersVisible(Defaults().boolForKey(QStringLiteral("RulersVisible")));
    m_canvas->updateRulers();
    m_canvas->setFocus();
    setCurrentTypeOfTool(0);
    // Handles a zoom that starts in the scroll view. When setZoomFactor starts it, m_zoomFactor
    // already holds the new value, so the signal stops at the comparison and the layout is not
    // done twice.
    connect(m_scrollView, &SKTZoomingScrollView::factorChanged, this, [this](double f) {
        if (f == m_zoomFactor)
            return;
        if (m_cropController)
            m_cropController->cancelAction();
        m_zoomFactor = f;
        setUpForPrintInfo(nullptr);
    });
    // The signal comes from the canvas, which belongs to this window, so the window is hidden and
    // deleted later; deleting it here would destroy the sender during its own signal. Clearing
    // m_document at once makes the lookups pass over it until then.
    connect(m_canvas, &SKTGraphicView::documentClosing, this, [this] {
        // The palette's rows let go of the fields while the document still holds them.
        delete m_fieldsPalette;
        m_document = nullptr;
        hide();
        deleteLater();
    });
    // The font panel follows a selection change in any template window, but the formatting palette
    // takes it only from the front one.
    connect(m_canvas, &SKTGraphicView::selectionDidChange, this, [this] {
        m_items.value(QStringLiteral("Crop"))->setEnabled(cropEnabled());
        FontPanelController::sharedInstance().handleSelectionChange(m_canvas);
        if (FormattingPaletteWindowController::exists() && front() == this)
            FormattingPaletteWindowController::sharedInstance().handleSelectionChange(m_canvas);
    });
    m_items.value(QStringLiteral("Crop"))->setEnabled(false);
    // The stamp state changes only through undo steps.
    connect(&document.undoManager(), &QUndoStack::indexChanged, this, [this] {
        setupStampDrawing();
        if (m_fieldsPalette)
            m_fieldsPalette->refreshRows();
    });
    // Set before setUpForPrintInfo below, so that the first setUpGraphicView sees no change of
    // size and leaves the graphics where the document has them.
    m_lastDocumentSize = document.documentSize();
    Windows().push_back(this);
    resize(windowExtra() + MaximumContentSize(document.documentSize(), 1.0, 0, 0).toSize());
    // Passing the print info, rather than null, makes the window take the full size of its page.
    setUpForPrintInfo(&document.printInfo());
}

// Makes the toolbar and one action for each item, then lets applyToolbarConfiguration fill it. The
// actions are children of the window, so one that the configuration leaves out still exists and
// can be enabled or shown later.
void SKTDrawWindowController::setupToolbar() {
    m_toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolbar->setObjectName(QStringLiteral("LayoutToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_toolbar, &QToolBar::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(ToolbarString("Customize Toolbar..."), this,
                       [this] { runToolbarCustomizationPalette(); });
        menu.exec(m_toolbar->mapToGlobal(at));
    });
    // value() gives an empty function for an identifier that is not listed here, and calling that
    // throws when the item is clicked.
    const QHash<QString, std::function<void()>> actions{
        {QStringLiteral("Fields"), [this] { toggleFieldsPalette(); }},
        {QStringLiteral("Format"),
         [] { FormattingPaletteWindowController::sharedInstance().toggleFormattingPalette(); }},
        {QStringLiteral("Add Image"), [this] { addImage(); }},
        {QStringLiteral("Text Box"), [this] { setCurrentTypeOfTool(1); }},
        {QStringLiteral("Text Box With Sides"), [this] { setCurrentTypeOfTool(2); }},
        {QStringLiteral("Box"), [this] { setCurrentTypeOfTool(3); }},
        {QStringLiteral("Line"), [this] { setCurrentTypeOfTool(4); }},
        {QStringLiteral("Preview"),
         [] {
             if (FormwrightProgram* program = FormwrightProgram::current())
                 program->perform(QStringLiteral("printDocument:"));
         }},
        {QStringLiteral("Grid"), [this] { toggleGridToolbar(); }},
        {QStringLiteral("Crop"), [this] { cropAction(); }},
    };
    // Every item is made once; the configuration chooses which the toolbar shows and in what order.
    for (const ToolbarItem& item : kToolbarItems) {
        const QString identifier = QLatin1String(item.identifier);
        auto* a =
            new QAction(QIcon(QStringLiteral(":/bundle/designer/%1.png").arg(QLatin1String(item.image))),
                        ToolbarString(item.label), this);
        // toolbarItem finds an action in the toolbar by this name.
        a->setObjectName(identifier);
        a->setToolTip(ToolbarString(item.toolTip));
        connect(a, &QAction::triggered, this, actions.value(identifier));
        m_items.insert(identifier, a);
    }
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    applyToolbarConfiguration(ToolbarConfiguration());
}

void SKTDrawWindowController::applyToolbarConfiguration(const LayoutToolbarConfiguration& configuration) {
    // Clearing only takes the actions out of the toolbar; the window still owns them, so the loop
    // below can add them again.
    m_toolbar->clear();
    for (const QString& identifier : configuration.identifiers) {
        if (identifier == ToolbarStandardItem::kSeparator) {
            m_toolbar->addSeparator();
        } else if (identifier == ToolbarStandardItem::kSpace ||
                   identifier == ToolbarStandardItem::kFlexibleSpace) {
            auto* gap = new QWidget;
            if (identifier == ToolbarStandardItem::kFlexibleSpace)
                gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                gap->setFixedWidth(16);
            m_toolbar->addWidget(gap);
        } else if (QAction* a = m_items.value(identifier)) {
            // An identifier that matches no item is passed over, so an unknown name in the stored
            // settings does no harm to the others.
            m_toolbar->addAction(a);
        }
    }
    static const Qt::ToolButtonStyle styles[] = {Qt::ToolButtonTextUnderIcon, Qt::ToolButtonIconOnly,
                                                 Qt::ToolButtonTextOnly};
    // The clamp keeps a stored mode inside the table: -1 becomes 0, text under the icon, and 7
    // becomes 2, text only.
    m_toolbar->setToolButtonStyle(styles[std::clamp(configuration.displayMode, 0, 2)]);
    m_toolbar->setIconSize(configuration.smallSize ? QSize(24, 24) : QSize(32, 32));
}

void SKTDrawWindowController::runToolbarCustomizationPalette() {
    const LayoutToolbarConfiguration now = ToolbarConfiguration();
    std::vector<ToolbarPaletteItem> allowed;
    for (const QString& identifier : LayoutToolbarAllowedIdentifiers()) {
        // An identifier without an action must be one of the separator and space items, which get
        // a fixed label and no icon.
        if (QAction* a = m_items.value(identifier)) {
            allowed.push_back({identifier, a->text(), a->icon(), false});
            continue;
        }
        const char* label = identifier == ToolbarStandardItem::kSeparator ? "Separator"
                            : identifier == ToolbarStandardItem::kSpace   ? "Space"
                                                                          : "Flexible Space";
        allowed.push_back({identifier, ToolbarString(label), QIcon(), true});
    }
    TFToolbarPalette palette(std::move(allowed), now.identifiers, LayoutToolbarDefaultIdentifiers(), this);
    palette.setDisplayMode(now.displayMode);
    palette.setSmallSize(now.smallSize);
    // Cancelling leaves both the stored configuration and the toolbars as they were.
    if (palette.exec() != QDialog::Accepted)
        return;
    const LayoutToolbarConfiguration chosen{palette.currentIdentifiers(), palette.displayMode(),
                                            palette.smallSize()};
    // Saved first, because the loop below reads the configuration back from the defaults for each
    // window.
    SaveToolbarConfiguration(chosen);
    // The configuration is the program's: every template window's toolbar takes it.
    for (SKTDrawWindowController* w : Windows())
        w->applyToolbarConfiguration(ToolbarConfiguration());
}

// Searches the toolbar and not m_items, so an item the configuration leaves out gives null even
// though its action exists.
QAction* SKTDrawWindowController::toolbarItem(const QString& identifier) const {
    for (QAction* a : m_toolbar->actions())
        if (a->objectName() == identifier)
            return a;
    return nullptr;
}

SKTDrawWindowController::~SKTDrawWindowController() {
    std::erase(Windows(), this);
}

// A null document must find nothing: windows whose document has closed hold null as well and would
// otherwise match it.
SKTDrawWindowController* SKTDrawWindowController::windowForDocument(const SKTDrawDocument* document) {
    for (SKTDrawWindowController* w : Windows())
        if (w->m_document == document && document)
            return w;
    return nullptr;
}

namespace {

// A window other than a template window comes to the front as the one the user works in (the palettes,
// the font panel and dialogs never do): the template window resigns main and its palettes hide.
void WatchMainWindowChanges() {
    // The connection is made to the application object and would be added again with every window
    // shown, so the flag allows it once per run.
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // A null widget means that the focus left the program altogether; the palettes are then
        // left as they are.
        QWidget* top = now ? now->window() : nullptr;
        if (!top || qobject_cast<SKTDrawWindowController*>(top) || top->windowType() != Qt::Window ||
            top->isModal())
            return;
        // Each window has its own fields palette, so all of them are hidden, while the formatting
        // palette is shared.
        for (SKTDrawWindowController* w : Windows())
            if (DataFieldPaletteWindowController* palette = w->getFieldsPalette())
                palette->hideWindow();
        if (FormattingPaletteWindowController::exists())
            FormattingPaletteWindowController::sharedInstance().hidePalette();
    });
}

} // namespace

// Reuses the document's window if there is one, so a document does not get a second window here.
// The document is announced as front before the palettes are updated for it.
SKTDrawWindowController* SKTDrawWindowController::showForDocument(SKTDrawDocument& document) {
    WatchMainWindowChanges();
    SKTDrawWindowController* w = windowForDocument(&document);
    if (!w)
        w = new SKTDrawWindowController(document);
    w->show();
    w->raise();
    w->activateWindow();
    // Set by hand because activateWindow is a request that the window system may grant later;
    // commands run before then already reach this window.
    LastUsed() = w;
    if (FormwrightProgram* program = FormwrightProgram::current())
        program->delegate().documentBecameFront(&document);
    FormattingPaletteWindowController& palette = FormattingPaletteWindowController::sharedInstance();
    palette.restoreFormattingPalette();
    palette.handleSelectionChange(w->m_canvas);
    return w;
}

// Returns a window that has a document, or null. Callers in this code use document() without a
// test because of that. The order is the last used window, the active one, then the oldest still
// open.
SKTDrawWindowController* SKTDrawWindowController::front() {
    // The window shown or activated last; the window system may activate it later.
    if (LastUsed() && LastUsed()->m_document)
        return LastUsed();
    if (auto* w = qobject_cast<SKTDrawWindowController*>(QApplication::activeWindow()); w && w->m_document)
        return w;
    for (SKTDrawWindowController* w : Windows())
        if (w->m_document)
            return w;
    return nullptr;
}

std::vector<SKTDrawWindowController*> SKTDrawWindowController::windows() {
    std::vector<SKTDrawWindowController*> shown;
    for (SKTDrawWindowController* w : Windows())
        if (w->m_document)
            shown.push_back(w);
    return shown;
}

// The destructor removes the window from the list, which would upset a loop over the list itself,
// so a copy is walked. Deleting sends no close event, so closeEvent and its question about saving
// are not reached.
void SKTDrawWindowController::closeAll() {
    for (SKTDrawWindowController* w : std::vector<SKTDrawWindowController*>(Windows()))
        delete w;
}

void SKTDrawWindowController::setCurrentTypeOfTool(int tool) {
    // Stored first, because classOfObjectToCreate reads m_tool to decide which cursor to show.
    m_tool = tool;
    const bool creates = !classOfObjectToCreate().isEmpty();
    m_scrollView->setDocumentCursor(creates ? QCursor(Qt::CrossCursor) : QCursor(Qt::ArrowCursor));
}

QString SKTDrawWindowController::classOfObjectToCreate() const {
    // Tool 0 gives the empty first entry and a number outside the table gives an empty string, so
    // both mean that nothing is created and the arrow is shown.
    if (m_tool < 0 || m_tool >= int(std::size(kToolClasses)))
        return {};
    return QLatin1String(kToolClasses[m_tool]);
}

// ---- Zoom

void SKTDrawWindowController::setZoomFactor(double factor) {
    if (factor == m_zoomFactor)
        return;
    // The crop view is laid out for one zoom.
    if (m_cropController)
        m_cropController->cancelAction();
    // Set before setFactor, so that the factorChanged handler finds the value unchanged and
    // returns.
    m_zoomFactor = factor;
    m_scrollView->setFactor(factor);
    setUpForPrintInfo(nullptr);
}

void SKTDrawWindowController::zoomIn() {
    // NextZoomFactor gives no value when there is no further step, and the zoom then stays as it
    // is.
    if (const auto f = NextZoomFactor(m_zoomFactor, true))
        setZoomFactor(*f);
}

void SKTDrawWindowController::zoomOut() {
    if (const auto f = NextZoomFactor(m_zoomFactor, false))
        setZoomFactor(*f);
}

// ---- Window size

QSize SKTDrawWindowController::windowExtra() const {
    // What the window holds above its content: the menu bar and the toolbar.
    int h = m_toolbar ? m_toolbar->sizeHint().height() : 0;
    if (menuBar())
        h += menuBar()->sizeHint().height();
    return {0, h};
}

// Moves the graphics in only when the page size differs from the last one seen; the old size is
// handed over before it is replaced. A plain zoom change therefore leaves their positions alone.
void SKTDrawWindowController::setUpGraphicView() {
    if (!m_document)
        return;
    const QSizeF size = m_document->documentSize();
    if (size != m_lastDocumentSize) {
        m_canvas->moveGraphicsIntoViewOldSize(m_lastDocumentSize);
        m_lastDocumentSize = size;
    }
    m_canvas->setZoom(m_zoomFactor);
    m_canvas->update();
    m_slider->setFloatValue(m_canvas->gridSpacing());
}

// Fits the window's size limit, and often its size, to the page at the present zoom. Null means
// that only the view changed, so the document's own print info is used; a given info always
// resizes the window to the page.
void SKTDrawWindowController::setUpForPrintInfo(const PrintInfo* info) {
    if (!m_document)
        return;
    // The stamp is taken away while the canvas is laid out, and setupStampDrawing puts it back at
    // the end, placed for the new page.
    m_canvas->setStatusStampImage({});
    m_canvas->setStatusStampFrame({});
    setUpGraphicView();
    const QSize extra = windowExtra();
    const QSizeF content = size() - extra;
    // Read before setMaximumSize replaces it below.
    const QSizeF oldMax = maximumSize() - extra;
    // A window at 90 percent or more of its limit in both directions counts as full size and
    // follows the new limit. With an old limit of 600 by 800, a content of 560 by 740 follows,
    // while 500 by 740 keeps its size as long as the new limit allows it.
    const bool resize =
        info || (content.width() >= 0.9 * oldMax.width() && content.height() >= 0.9 * oldMax.height());
    const double ruler = m_scrollView->rulersVisible() ? FWRuler::kThickness : 0;
    const double strip = m_gridToolbar->isVisible() ? m_gridToolbar->height() : 0;
    const QSizeF paper = (info ? *info : m_document->printInfo()).documentSize();
    const QSize newMax = MaximumContentSize(paper, m_zoomFactor, ruler, strip).toSize();
    setMaximumSize(newMax + extra);
    if (resize || content.width() > newMax.width() || content.height() > newMax.height()) {
        // The local flag named resize hides the widget's method, hence this->.
        this->resize(newMax + extra);
        keepInsideScreen();
    }
    setupStampDrawing();
}

void SKTDrawWindowController::keepInsideScreen() {
    KeepInsideScreen(*this);
}

void SKTDrawWindowController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepInsideScreen();
}

QMenu* SKTDrawWindowController::contextualMenu(bool forGraphic) {
    FormwrightProgram* program = FormwrightProgram::current();
    if (!program)
        return nullptr;
    QMenu* menu = program->makeMenu(FormwrightProgram::contextualMenuTable(forGraphic), this);
    menu->setObjectName(forGraphic ? QStringLiteral("contextualMenuForGraphic")
                                   : QStringLiteral("contextualMenuForCanvas"));
    // The menu deletes itself on closing, so a caller must not keep the pointer beyond that.
    // Without a running program the result is null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// ---- Fields palette

void SKTDrawWindowController::toggleFieldsPalette() {
    if (m_fieldsPalette) {
        m_fieldsPalette->close();
        m_fieldsPalette = nullptr;
    } else if (m_document) {
        m_fieldsPalette = new DataFieldPaletteWindowController(this);
        m_fieldsPalette->setWindowTitle(m_document->getPalleteTitle());
        m_fieldsPalette->setCurrentDocument(m_document);
        m_fieldsPalette->show();
    }
    Defaults().setObject(QStringLiteral("fields_palette_closed"), !m_fieldsPalette);
}

void SKTDrawWindowController::reloadFieldsPalette() {
    if (m_fieldsPalette)
        m_fieldsPalette->setCurrentDocument(m_document);
}

void SKTDrawWindowController::becomeMain() {
    // Another template window's palette goes while this one is in front.
    for (SKTDrawWindowController* w : Windows())
        if (w != this && w->m_fieldsPalette)
            w->m_fieldsPalette->hideWindow();
    const bool closed = Defaults().boolForKey(QStringLiteral("fields_palette_closed"));
    // Equal values mean a mismatch: closed is true while a palette exists, or false while there is
    // none. The toggle then brings this window into line with the stored choice.
    if (closed == bool(m_fieldsPalette))
        toggleFieldsPalette();
    // The palette may exist but have been hidden while another window was in front, so it is shown
    // again without being rebuilt.
    if (m_fieldsPalette && !m_fieldsPalette->isVisible())
        m_fieldsPalette->show();
}

// ---- Grid strip

void SKTDrawWindowController::toggleGridToolbar() {
    // A click during the animation must not change the stored value, because finishGridAnimation
    // reads it to learn whether the strip was opening or closing.
    if (m_gridToolbarIsAnimating)
        return;
    const QString key = QStringLiteral("kGridToolbarVisibleKey");
    Defaults().setObject(key, !Defaults().boolForKey(key));
    showGridToolbar(Defaults().boolForKey(key), true);
}

// Shows or hides the strip and adjusts the window's height and limit by the strip's height.
// Nothing happens when the strip is already in the wanted state, so the limit is not raised or
// lowered twice.
void SKTDrawWindowController::showGridToolbar(bool show, bool animate) {
    if (m_gridToolbarIsAnimating || m_gridToolbar->isVisible() == show)
        return;
    const int h = m_gridToolbar->height();
    QRect target = geometry();
    const QRect avail = screen() ? screen()->availableGeometry() : QRect();
    if (show) {
        // The window grows at its bottom when the screen has room, else the canvas gives up the strip's
        // height.
        const bool room = avail.isNull() || target.bottom() + h <= avail.bottom();
        // The limit goes up before the geometry changes; a window already at its maximum height
        // could not grow otherwise.
        setMaximumSize(maximumSize() + QSize(0, h));
        m_gridToolbar->show();
        if (room)
            target.setHeight(target.height() + h);
    } else {
        target.setHeight(target.height() - h - 1);
    }
    if (!animate) {
        // When hiding, the window shrinks first, then the strip goes, and the limit comes down
        // last to undo what showing added.
        setGeometry(target);
        if (!show)
            m_gridToolbar->hide();
        if (!show)
            setMaximumSize(maximumSize() - QSize(0, h));
        return;
    }
    // Blocks both entry points until finishGridAnimation clears it.
    m_gridToolbarIsAnimating = true;
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(200);
    animation->setStartValue(geometry());
    animation->setEndValue(target);
    connect(animation, &QPropertyAnimation::finished, this, [this] { finishGridAnimation(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// After opening, this only ends the blocked state. After closing, it hides the strip, which stays
// visible while the window shrinks, and takes its height off the limit.
void SKTDrawWindowController::finishGridAnimation() {
    m_gridToolbarIsAnimating = false;
    if (!Defaults().boolForKey(QStringLiteral("kGridToolbarVisibleKey")) && m_gridToolbar->isVisible()) {
        m_gridToolbar->hide();
        setMaximumSize(maximumSize() - QSize(0, m_gridToolbar->height()));
    }
}

// ---- Guides and stamp

void SKTDrawWindowController::createNonCollidingGuide(bool horizontal) {
    if (!m_document)
        return;
    const QSizeF page = m_document->documentSize();
    // A horizontal guide is placed along the page's height and a vertical one along its width. No
    // free place gives a beep and leaves the guides unchanged.
    const auto at = NonCollidingGuideLocation(m_document->guides(), horizontal,
                                              horizontal ? page.height() : page.width());
    if (!at) {
        DesignerBeep();
        return;
    }
    // The first value of the guide is the opposite of the argument: true for a vertical guide.
    m_document->guides().push_back(FWGuide{!horizontal, *at});
    // Guides keep no undo, so the change must still count as unsaved.
    m_document->markEdited();
    m_canvas->update();
}

// False without a document, so the menu checks can call it on any window. Form types 2 and 6 are
// left out.
bool SKTDrawWindowController::stampPreviewApplies() const {
    return m_document && m_document->formType() != 2 && m_document->formType() != 6;
}

void SKTDrawWindowController::toggleStatusStampPreview() {
    if (m_document)
        m_document->undoManager().push(new ToggleStampPreview(*m_document));
}

// Runs after every step on the undo stack and after each layout, so it can be repeated freely. The
// old picture and frame are cleared first; a state without a stamp then leaves nothing behind.
void SKTDrawWindowController::setupStampDrawing() {
    if (!m_document)
        return;
    m_canvas->setStatusStampImage({});
    m_canvas->setStatusStampFrame({});
    const QImage image =
        StatusStampPicture(StatusStampImageName(m_document->formType(), m_document->statusStampState()));
    m_canvas->setStatusStampImage(image);
    if (image.isNull())
        return;
    const QSizeF page = m_document->documentSize();
    const QSizeF own = image.deviceIndependentSize();
    // Centres the stamp on the page: on a page of 612 by 792, a stamp of 200 by 100 starts at
    // (206, 346).
    m_canvas->setStatusStampFrame(
        QRectF(QPointF((page.width() - own.width()) / 2, (page.height() - own.height()) / 2), own));
}

// ---- Pictures

void SKTDrawWindowController::addImage() {
    QStringList patterns;
    // The filter lists what the installed image plugins can read, with each format such as png
    // turned into *.png.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(format));
    QFileDialog panel(this, QStringLiteral("Add Image"), QString(),
                      QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    panel.setObjectName(QStringLiteral("addImagePanel"));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setWindowModality(Qt::WindowModal);
    if (panel.exec() != QDialog::Accepted)
        return;
    // Each file stands on its own: one that cannot be added brings up its message, and the loop
    // goes on with the next.
    for (const QString& path : panel.selectedFiles())
        if (!m_canvas->makeNewImageFromContentsOfFile(path, QPointF(0, 0))) {
            QMessageBox box(
                QMessageBox::Warning, QStringLiteral("Formwright"),
                QStringLiteral("\"%1\" is not an image that can be added.").arg(QFileInfo(path).fileName()),
                QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("notAnImage"));
            box.exec();
        }
}

bool SKTDrawWindowController::handleFormatChange(const QString& name, const QVariant& value) {
    FormwrightProgram* program = FormwrightProgram::current();
    if (!m_document || !program)
        return false;
    // Editing ends before the change is applied, so the delegate does not work on a text that is
    // still open in the canvas.
    m_canvas->endEditing();
    const bool known = program->delegate().handleFormatChangeWithSelector(name, value);
    m_canvas->update();
    return known;
}

// Stays true during a crop, because the same item is then used to cancel it. Otherwise the first
// selected graphic decides, and any others selected with it do not matter.
bool SKTDrawWindowController::cropEnabled() const {
    if (isCropping())
        return true;
    const auto& selection = m_canvas->selectedGraphics();
    return !selection.empty() && dynamic_cast<const SKTImage*>(selection.front()) != nullptr;
}

// Starts a crop, or cancels the one in progress. The result is true only when a crop has started,
// so cancelling, a wrong selection and an image too near the page's edges all give false.
bool SKTDrawWindowController::cropAction() {
    if (m_cropController) {
        m_cropController->cancelAction();
        return false;
    }
    if (!cropEnabled())
        return false;
    // cropEnabled has just confirmed that the selection is not empty and that its first graphic is
    // an SKTImage, so the cast holds.
    auto* image = static_cast<SKTImage*>(m_canvas->selectedGraphics().front());
    if (CropTooNearEdges(image->bounds(), m_canvas->canvasRect().size())) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Formwright"), ToolbarString("CropOffPage"),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("cropOffPage"));
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return false;
    }
    m_cropController = std::make_unique<FWCropController>(
        [this](const std::vector<SKTGraphic*>& selection) { cropDoneWithSelection(selection); });
    m_cropController->showCropUIForSKTImage(*image, *m_canvas);
    // The controller must get the selection before the canvas drops it in the next step;
    // cropDoneWithSelection receives a selection to restore at the end.
    m_cropController->setSelection(m_canvas->selectedGraphics());
    m_canvas->clearSelection();
    // Clearing the selection can switch the item off through selectionDidChange, and the user
    // needs it to cancel the crop.
    m_items.value(QStringLiteral("Crop"))->setEnabled(true);
    return true;
}

void SKTDrawWindowController::cropDoneWithSelection(const std::vector<SKTGraphic*>& selection) {
    // The controller is in the middle of its own call: it goes once that returns.
    m_cropController.release()->deleteLater();
    // release() has already emptied m_cropController, so the window counts as no longer cropping
    // while the selection comes back and the Crop item is judged by it.
    for (SKTGraphic* g : selection)
        m_canvas->selectGraphic(g);
    m_items.value(QStringLiteral("Crop"))->setEnabled(cropEnabled());
    m_canvas->update();
}

void SKTDrawWindowController::closeEvent(QCloseEvent* event) {
    FormwrightProgram* program = FormwrightProgram::current();
    // Noted before the document closes, because the documentClosing handler deletes the palette
    // and the answer would then be lost.
    const bool paletteOpen = m_fieldsPalette;
    if (m_document && program) {
        m_canvas->endEditing();
        // A false result keeps the window, its document and its palette open.
        if (!program->delegate().saveDocumentModally(*m_document)) {
            event->ignore();
            return;
        }
        SKTDrawDocument* doc = m_document;
        // Cleared before closeDocument, so that front() and windowForDocument no longer offer this
        // window while the document is being taken down.
        m_document = nullptr;
        program->delegate().closeDocument(doc);
    }
    event->accept();
    // Keeps the user's choice: a palette that goes only because its window closes is still stored
    // as open, and the next template window opens its own.
    Defaults().setObject(QStringLiteral("fields_palette_closed"), !paletteOpen);
    delete m_fieldsPalette;
    // The palette falls back to no selection, and goes while no template window is left.
    if (FormattingPaletteWindowController::exists()) {
        FormattingPaletteWindowController::sharedInstance().handleSelectionChange(nullptr);
        // This window is still in the list here, so it is left out of the count by its pointer.
        if (std::none_of(Windows().begin(), Windows().end(),
                         [this](SKTDrawWindowController* w) { return w != this && w->m_document; }))
            FormattingPaletteWindowController::sharedInstance().hidePalette();
    }
}

void SKTDrawWindowController::changeEvent(QEvent* event) {
    // The event comes for losing activation as well as gaining it, so isActiveWindow is needed to
    // tell the two apart.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_document) {
        // A window manager frames the window by the time it activates it: the title bar counts now.
        if (!m_fittedFramed) {
            // Done once per window, so later activations do not shift it from where the user has
            // put it.
            m_fittedFramed = true;
            keepInsideScreen();
        }
        LastUsed() = this;
        if (FormwrightProgram* program = FormwrightProgram::current())
            program->delegate().documentBecameFront(m_document);
        becomeMain();
        FormattingPaletteWindowController& palette = FormattingPaletteWindowController::sharedInstance();
        palette.restoreFormattingPalette();
        palette.handleSelectionChange(m_canvas);
    }
    QWidget::changeEvent(event);
}

namespace {

// The window's own View and Format commands with their menu states.
void InstallWindowCommands(FormwrightProgram& program) {
    using Check = std::function<SKTDrawAppDelegate::MenuState(const SKTDrawWindowController&)>;
    // Registers a command's handler and validator under one name. Both look up the front window
    // each time they run rather than holding a pointer, so they outlast any single window; without
    // a front window the command is disabled and does nothing.
    const auto add = [&program](const char* action, std::function<void(SKTDrawWindowController&)> run,
                                Check check) {
        program.registerHandler(QLatin1String(action), [run] {
            if (SKTDrawWindowController* w = SKTDrawWindowController::front())
                run(*w);
        });
        program.registerValidator(QLatin1String(action), [check](int) {
            SKTDrawAppDelegate::MenuState s;
            const SKTDrawWindowController* w = SKTDrawWindowController::front();
            if (!w) {
                s.enabled = false;
                return s;
            }
            // An empty check leaves the default menu state.
            return check ? check(*w) : s;
        });
    };
    // Turns a plain yes or no test into a check that sets only the enabled flag.
    const auto enabledWhen = [](std::function<bool(const SKTDrawWindowController&)> test) {
        return [test](const SKTDrawWindowController& w) {
            SKTDrawAppDelegate::MenuState s;
            s.enabled = test(w);
            return s;
        };
    };
    add(
        "zoomIn:", [](auto& w) { w.zoomIn(); }, enabledWhen([](auto& w) { return w.zoomFactor() < 8.0; }));
    add(
        "zoomOut:", [](auto& w) { w.zoomOut(); }, enabledWhen([](auto& w) { return w.zoomFactor() > 0.5; }));
    add(
        "zoomActualSize:", [](auto& w) { w.zoomActualSize(); },
        enabledWhen([](auto& w) { return w.zoomFactor() != 1.0; }));
    add("orderFrontFontPanel:",
        [](auto& w) {
            // The panel is created by this call, so the selection is passed on afterwards; in the
            // other order a new panel would miss the selected font.
            FontPanelController::sharedInstance().orderFrontFontPanel();
            FontPanelController::sharedInstance().handleSelectionChange(w.canvas());
        },
        {});
    for (const char* align : {"alignLeft:", "alignCenter:", "alignRight:"})
        add(align, [name = QString::fromLatin1(align)](auto& w) { w.handleFormatChange(name, {}); }, {});
    const char* const stamps[] = {"statusStampNone:", "statusStampSmall:", "statusStampLarge:"};
    // The state is also the index of its command name. The three act as a group: with state 1,
    // statusStampSmall: is ticked and the other two are not.
    for (int state = 0; state <= 2; ++state)
        add(
            stamps[state], [state](auto& w) { SetStatusStampStatus(*w.document(), state); },
            [state](const SKTDrawWindowController& w) {
                SKTDrawAppDelegate::MenuState s;
                s.enabled = w.stampPreviewApplies();
                s.checked = w.document() && w.document()->statusStampState() == state;
                return s;
            });
    add(
        "togglePrintLabelState:", [](auto& w) { TogglePrintLabelState(*w.document()); },
        [](const SKTDrawWindowController& w) {
            SKTDrawAppDelegate::MenuState s;
            // The tick is the reverse of the stored state: it shows while printLabelState is
            // false.
            s.checked = w.document() && !w.document()->printLabelState();
            return s;
        });
    add("runToolbarCustomizationPalette:", [](auto& w) { w.runToolbarCustomizationPalette(); }, {});
    add("addGuideHorizontal:", [](auto& w) { w.createNonCollidingGuide(true); }, {});
    add("addGuideVertical:", [](auto& w) { w.createNonCollidingGuide(false); }, {});
    add(
        "toggleStatusStampPreview:", [](auto& w) { w.toggleStatusStampPreview(); },
        [](const SKTDrawWindowController& w) {
            SKTDrawAppDelegate::MenuState s;
            s.enabled = w.stampPreviewApplies();
            s.checked = w.document() && w.document()->statusStampPreviewed();
            return s;
        });
}

} // namespace

// Registers the canvas actions, the window commands, then undo and redo, all aimed at whichever
// window is in front when the command runs. They take effect without a window being open yet.
void InstallCanvasCommands(FormwrightProgram& program) {
    for (const QString& action : SKTGraphicView::CanvasActions()) {
        program.registerHandler(action, [action] {
            if (SKTDrawWindowController* w = SKTDrawWindowController::front())
                w->canvas()->perform(action);
        });
        program.registerValidator(action, [action](int) {
            SKTDrawAppDelegate::MenuState s;
            SKTDrawWindowController* w = SKTDrawWindowController::front();
            if (!w) {
                s.enabled = false;
                return s;
            }
            return w->canvas()->validate(action);
        });
    }
    InstallWindowCommands(program);
    for (const bool undo : {true, false}) {
        const QString action = undo ? QStringLiteral("undo:") : QStringLiteral("redo:");
        program.registerHandler(action, [undo] {
            if (SKTDrawWindowController* w = SKTDrawWindowController::front()) {
                // Open text editing is ended first, so that the stack is not changed underneath
                // it.
                w->canvas()->endEditing();
                QUndoStack& stack = w->document()->undoManager();
                undo ? stack.undo() : stack.redo();
                w->canvas()->update();
            }
        });
        program.registerValidator(action, [undo](int) {
            SKTDrawAppDelegate::MenuState s;
            SKTDrawWindowController* w = SKTDrawWindowController::front();
            QUndoStack* stack = w ? &w->document()->undoManager() : nullptr;
            // Without a window the stack is null, and the command is disabled with its title left
            // unset.
            s.enabled = stack && (undo ? stack->canUndo() : stack->canRedo());
            // The title names the step that would run: an undo text of Move gives "Undo Move", and
            // a stack with nothing to undo gives plain "Undo".
            if (stack)
                s.title = undo ? (stack->canUndo() ? QStringLiteral("Undo %1").arg(stack->undoText())
                                                   : QStringLiteral("Undo"))
                               : (stack->canRedo() ? QStringLiteral("Redo %1").arg(stack->redoText())
                                                   : QStringLiteral("Redo"));
            return s;
        });
    }
}

} // namespace designer
