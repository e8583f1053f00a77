/*
 * Builds the window around one document's canvas and routes menu commands to whichever canvas
 * window is in front. A file-wide list holds the windows from constructor to destructor, and a
 * separate weak pointer remembers the one used last; front() reads both. The document pointer
 * marks a window as live: it is cleared once the document closes, and the lookups then pass the
 * window over although it still exists. The command handlers look up the front window at each
 * call, so they can be registered before a window is open.
 */
#include "designer/ui/CanvasWindow.h"

#include "core/UserDefaults.h"
#include "designer/ui/CanvasControls.h"
#include "designer/ui/FormwrightStartUp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

namespace {

std::vector<TFCanvasWindow*>& Windows() {
    static std::vector<TFCanvasWindow*> windows;
    return windows;
}

// A QPointer turns null by itself when its window is destroyed, so front() never meets a dangling
// pointer here.
QPointer<TFCanvasWindow>& LastUsed() {
    static QPointer<TFCanvasWindow> window;
    return window;
}

// The index in this table is the tool number, so the order matters: 0 must stay the selection
// tool, with its empty class name. Tools 1 and 2 create the same class; only the number tells them
// apart.
const struct {
    const char* title;
    const char* className;
} kTools[] = {
    {"Select", ""},          {"Text", "SKTTextArea"}, {"Text Box", "SKTTextArea"},
    {"Box", "SKTRectangle"}, {"Oval", "SKTCircle"},   {"Line", "SKTLine"},
};

} // namespace

TFCanvasWindow::TFCanvasWindow(SKTDrawDocument& document)
    : m_document(&document), m_canvas(new SKTGraphicView(document)), m_scrollView(new SKTZoomingScrollView),
      m_slider(new AttachingSlider), m_tools(new QComboBox), m_gridToolbar(new TFGridToolbar) {
    setObjectName(QStringLiteral("canvasWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(document.windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AttachFormwrightMenuBar(this, layout);

    auto* strip = new QHBoxLayout(m_gridToolbar);
    strip->setContentsMargins(8, 2, 8, 2);
    m_tools->setObjectName(QStringLiteral("toolPopUp"));
    for (const auto& t : kTools)
        m_tools->addItem(QString::fromLatin1(t.title));
    connect(m_tools, &QComboBox::activated, this, [this](int i) { setCurrentTypeOfTool(i); });
    strip->addWidget(m_tools);
    strip->addSpacing(16);
    strip->addWidget(new QLabel(QStringLiteral("Grid spacing")));
    m_slider->setGraphicView(m_canvas);
    m_slider->setFloatValue(m_canvas->gridSpacing());
    m_slider->setMinimumWidth(180);
    // Connected after the slider has its starting value, so setting up the window doesn't run the
    // spacing action.
    connect(m_slider, &QSlider::valueChanged, this,
            [this] { m_canvas->gridSpacingSliderAction(m_slider->floatValue()); });
    strip->addWidget(m_slider);
    strip->addStretch();
    layout->addWidget(m_gridToolbar);
    m_gridToolbar->setVisible(
        UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("kGridToolbarVisibleKey")));

    auto* background = new FWBackgroundView;
    auto* inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_scrollView);
    layout->addWidget(background, 1);

    m_canvas->setDrawWindowController(this);
    m_scrollView->setCanvas(m_canvas);
    m_scrollView->setRulersVisible(
        UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("RulersVisible")));
    m_canvas->updateRulers();
    // The canvas that emits this signal belongs to the window, so deletion waits for the event
    // loop; deleting here would destroy the sender during its own signal. Until then the null
    // document keeps the window out of front().
    connect(m_canvas, &SKTGraphicView::documentClosing, this, [this] {
        m_document = nullptr;
        hide();
        deleteLater();
    });
    resize(940, 720);
    Windows().push_back(this);
}

TFCanvasWindow::~TFCanvasWindow() {
    std::erase(Windows(), this);
}

// The null check matters: windows whose document has closed hold nullptr too, and a null argument
// would otherwise match one of them.
TFCanvasWindow* TFCanvasWindow::windowForDocument(const SKTDrawDocument* document) {
    for (TFCanvasWindow* w : Windows())
        if (w->m_document == document && document)
            return w;
    return nullptr;
}

TFCanvasWindow* TFCanvasWindow::showForDocument(SKTDrawDocument& document) {
    TFCanvasWindow* w = windowForDocument(&document);
    if (!w)
        w = new TFCanvasWindow(document);
    w->show();
    w->raise();
    w->activateWindow();
    LastUsed() = w;
    return w;
}

// Tries the last used window, then the application's active window, then the earliest created one
// still in the list. Each must still have its document; with none left the result is nullptr,
// which callers must check.
TFCanvasWindow* TFCanvasWindow::front() {
    // The window shown or activated last; the window system may activate it later.
    if (LastUsed() && LastUsed()->m_document)
        return LastUsed();
    if (auto* w = qobject_cast<TFCanvasWindow*>(QApplication::activeWindow()); w && w->m_document)
        return w;
    for (TFCanvasWindow* w : Windows())
        if (w->m_document)
            return w;
    return nullptr;
}

void TFCanvasWindow::closeAll() {
    // Loops over a copy, because each destructor erases its window from the list and would
    // invalidate the iteration.
    for (TFCanvasWindow* w : std::vector<TFCanvasWindow*>(Windows()))
        delete w;
}

void TFCanvasWindow::setCurrentTypeOfTool(int tool) {
    // Keeps the number a valid index into the tool table, on which classOfObjectToCreate() relies.
    // With six tools, 9 becomes 5 and -1 becomes 0.
    m_tool = std::clamp(tool, 0, int(std::size(kTools)) - 1);
    // This doesn't call back into the method: QComboBox emits activated only when the user picks
    // an item.
    m_tools->setCurrentIndex(m_tool);
    m_scrollView->setDocumentCursor(m_tool == 0 ? QCursor(Qt::ArrowCursor) : QCursor(Qt::CrossCursor));
}

QString TFCanvasWindow::classOfObjectToCreate() const {
    return QString::fromLatin1(kTools[m_tool].className);
}

// Moves to the nearest table entry beyond the current factor, which relies on the table running
// from small to large. With entries 1.0, 1.5 and 2.0 and a factor of 1.2, zooming in gives 1.5 and
// zooming out 1.0. Past either end nothing changes.
void TFCanvasWindow::zoom(bool in) {
    const auto& table = SKTZoomingScrollView::ZoomTable();
    const double now = m_scrollView->factor();
    if (in) {
        for (const auto& [label, f] : table)
            if (f > now) {
                m_scrollView->setFactor(f);
                return;
            }
    } else {
        for (auto it = table.rbegin(); it != table.rend(); ++it)
            if (it->second < now) {
                m_scrollView->setFactor(it->second);
                return;
            }
    }
}

void TFCanvasWindow::closeEvent(QCloseEvent* event) {
    FormwrightProgram* program = FormwrightProgram::current();
    if (m_document && program) {
        m_canvas->endEditing();
        // A false result keeps both window and document open. Text editing has ended before this,
        // so the save doesn't run with an editor still open.
        if (!program->delegate().saveDocumentModally(*m_document)) {
            event->ignore();
            return;
        }
        SKTDrawDocument* doc = m_document;
        // Cleared before the document is closed, so the lookups no longer offer this window while
        // its document goes away.
        m_document = nullptr;
        program->delegate().closeDocument(doc);
    }
    event->accept();
}

void TFCanvasWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        LastUsed() = this;
    QWidget::changeEvent(event);
}

void InstallCanvasCommands(FormwrightProgram& program) {
    for (const QString& action : SKTGraphicView::CanvasActions()) {
        program.registerHandler(action, [action] {
            if (TFCanvasWindow* w = TFCanvasWindow::front())
                w->canvas()->perform(action);
        });
        program.registerValidator(action, [action](int) {
            SKTDrawAppDelegate::MenuState s;
            TFCanvasWindow* w = TFCanvasWindow::front();
            if (!w) {
                s.enabled = false;
                return s;
            }
            return w->canvas()->validate(action);
        });
    }
    const auto withWindow = [](int) {
        SKTDrawAppDelegate::MenuState s;
        s.enabled = TFCanvasWindow::front() != nullptr;
        return s;
    };
    for (const bool in : {true, false}) {
        const QString action = in ? QStringLiteral("zoomIn:") : QStringLiteral("zoomOut:");
        program.registerHandler(action, [in] {
            if (TFCanvasWindow* w = TFCanvasWindow::front())
                w->zoom(in);
        });
        program.registerValidator(action, withWindow);
    }
    for (const bool undo : {true, false}) {
        const QString action = undo ? QStringLiteral("undo:") : QStringLiteral("redo:");
        program.registerHandler(action, [undo] {
            if (TFCanvasWindow* w = TFCanvasWindow::front()) {
                // An open text edit is ended before the stack moves.
                w->canvas()->endEditing();
                QUndoStack& stack = w->document()->undoManager();
                undo ? stack.undo() : stack.redo();
                w->canvas()->update();
            }
        });
        program.registerValidator(action, [undo](int) {
            SKTDrawAppDelegate::MenuState s;
            TFCanvasWindow* w = TFCanvasWindow::front();
            QUndoStack* stack = w ? &w->document()->undoManager() : nullptr;
            s.enabled = stack && (undo ? stack->canUndo() : stack->canRedo());
            // Without a window the title keeps its default. With one, the step's name is added
            // only if there is a step to take: an undo text of "Move" gives "Undo Move", an empty
            // stack plain "Undo".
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
