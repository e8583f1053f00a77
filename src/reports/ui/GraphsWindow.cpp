/*
 * Shows the graphs of an analysis in a window with one or two toolbars, paints them on screen or
 * on a printed page, and turns clicks, toolbar choices, notices and menu commands into changes of
 * the window's CAnalyzer. _DoGraphs builds the analyzer and CreateGraphsWindow gives it to the
 * controller, which owns it; the view and the window's ref con hold plain pointers that
 * dropAnalyzer clears. Window messages arrive at GraphsProc, and toolbar choices that change the
 * graphs end in Graphs_UI_Action with action 5, which parses again and repaints. The analyzer's
 * flags carry the state between these paths: ready allows painting and clicks, closing stops them
 * for good, and regionsStale tells the next screen paint to rebuild the hit regions.
 */
#include "reports/ui/GraphsWindow.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "controls/LegacyToolbar.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormObj.h"
#include "kit/CompanyWindowArea.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/ReportPrintCalls.h"
#include "reports/center/LayoutDialogSupport.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/center/ReportCommands.h"
#include "reports/engine/ReportManager.h"
#include "reports/graphs/GraphDraw.h"
#include "reports/graphs/GraphMemory.h"
#include "reports/graphs/GraphZoom.h"
#include "reports/kinds/StdReports.h"
#include "users/UsersMgr.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char kGraphsControllerClass[] = "TFGraphsWindowController";
constexpr char kGraphsNib[] = "FORMS_OrdinaryDocument";
constexpr int16_t kGraphHelpID = 25500;
constexpr int16_t kZoomHelpID = 25600;
constexpr int32_t kContentWidth = 630, kContentHeight = 450;
constexpr int16_t kTagReportPrintOnly = 16;
constexpr uint16_t kGraphPrinterNum = 4;

// The ref con is cast without a check, so the window must be null or one whose ref con is a
// CAnalyzer, as CreateGraphsWindow sets it.
CAnalyzer* analyzerOf(TFWindowRef window) {
    return window ? static_cast<CAnalyzer*>(WinGetRefCon(window)) : nullptr;
}

GraphsWindowController* controllerOf(const CAnalyzer* a) {
    return a ? GraphsWindowController::of(a->window) : nullptr;
}

// Does nothing for an analyzer without a graph window, as when a graph is only printed.
void repaint(CAnalyzer* a) {
    if (GraphsWindowController* c = controllerOf(a))
        c->view()->update();
}

bool patternsOnScreen() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->graphPatScr();
}

QFont graphScreenFont() {
    if (std::optional<QFont> f = CQ_fontWithPeloraID(PeloraFontPlain()))
        return *f;
    // Without a mapped plain font the drawing font is used at 11 pixels.
    QFont f = DrawingUserFont();
    f.setPixelSize(11);
    return f;
}

// The job's report font (font 65535, its size in points, which the printed page's units are); the screen's
// font when the job has none.
QFont graphPrintFont() {
    PRLOGFONT lf;
    const uint16_t id = NormalizeFont(0xFFFF);
    if (id == 0xFFFF || !PR_GetFont(id, &lf) || lf.lfHeight == 0)
        return graphScreenFont();
    QFont f(ResolvePrintFace(lf.faceName()));
    // The height may carry a minus sign, which setPixelSize does not take: -12 gives a font 12
    // units high.
    f.setPixelSize(std::abs(lf.lfHeight));
    f.setBold(lf.lfWeight != 0);
    f.setItalic(lf.lfItalic != 0);
    return f;
}

// ---- Painting ----

void PaintGraphs(CAnalyzer& a, const QRectF& area, const QRectF& update, bool printing, bool colour,
                 double lowerGap, const QFont& font) {
    GraphDraw dev(update, printing ? kGraphPrinter : kGraphScreen, colour ? kGraphColour : kGraphPatterns,
                  font);
    // Old hit regions go before the drawing starts, because the screen pass below collects a new
    // set. A printed pass may free them too, but it leaves regionsStale set, so the next screen
    // paint still rebuilds them.
    if (a.regionsStale)
        a.FreeAnalyzerRgns();
    // The metrics must be set from this device's font before charHeight is read below, or the gap
    // between the graphs would be measured in another font.
    SetGraphTextMetrics(dev.graphFont);
    if (printing)
        dev.SetBkMode(kTransparentBkMode);
    a.viewRect = area;
    const double ch = GraphTextMetrics().charHeight;
    std::array<QRectF, 2> rects = {area, area};
    // Two graphs share the area with one character height between them. An area from 0 to 400 with
    // a height of 12 gives the upper graph 0 to 194 and the lower one 206 to 400.
    if (a.graphCount == 2) {
        const double m = (area.top() + area.bottom()) / 2;
        rects[0].setBottom(m - ch / 2);
        rects[1].setTop(m + ch / 2);
        // Only the screen gets the lower graph's background. A lowerGap above 0 would extend it
        // upwards into the gap.
        if (!printing)
            if (DrawContext* c = CurrentDrawContext())
                c->painter->fillRect(rects[1].adjusted(0, -lowerGap, 0, 0), CQ_colorWithPeloraColor(6));
    }
    for (int32_t i = 0; i < a.graphCount; ++i) {
        const CGraph& source = *a.graphs[size_t(i)];
        // A printed pass draws on a copy, so the window's layout stays as it was.
        std::unique_ptr<CGraph> copy = printing ? std::make_unique<CGraph>(source) : nullptr;
        CGraph& g = copy ? *copy : *a.graphs[size_t(i)];
        // Hit regions belong to the window, so a printed pass collects none.
        g.collectRegions = a.regionsStale && !printing;
        if (g.collectRegions)
            g.FreeZoomRgns();
        // A screen pass with nothing to update still draws when regions are to be collected.
        // GraphsPrint passes an empty update rectangle, so a printed pass depends on
        // PrintingCurrentPage.
        if (!update.isEmpty() || g.collectRegions || (printing && PrintingCurrentPage()))
            DrawGraph(g, dev, rects[size_t(i)]);
    }
    // Left alone by a printed pass, which has built no regions for the window.
    if (!printing)
        a.regionsStale = false;
}

} // namespace

// ---- The view ----

GraphView::GraphView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, which is all that
    // mouseMoveEvent needs.
    setMouseTracking(false);
    // Qt no longer clears the background for this widget, so paintEvent must cover the whole
    // rectangle, even when there is no graph to draw yet.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The view stays white until afterCreation has parsed the graphs, and again once the window is
    // closing.
    if (!analyzer_ || !analyzer_->ready || analyzer_->closing)
        return;
    DrawFocusScope focus(painter, this);
    // The graphs lie between the bands, 18 points clear of the bottom one.
    GraphsWindowController* c = controllerOf(analyzer_);
    const int32_t top = c ? c->topToolbarHeight() : 0, bottom = c ? c->bottomToolbarHeight() : 0;
    if (c && c->topToolbar())
        ToolbarPaint(c->topToolbar(), 1);
    if (c && c->bottomToolbar())
        ToolbarPaint(c->bottomToolbar(), 2);
    // A view 510 high with bands of 40 and 30 leaves 510 - 40 - 30 - 18 = 422 for the graphs,
    // starting at 40. A view too small for its bands gets a height of 0, not a negative one.
    const QRectF area(0, top, width(), std::max(0, height() - top - bottom - 18));
    PaintGraphs(*analyzer_, area, QRectF(event->rect()), false, !patternsOnScreen(), 0, graphScreenFont());
}

void GraphView::resizeEvent(QResizeEvent* event) {
    // The layout moves with the size: the hit regions are rebuilt by the next paint.
    if (analyzer_)
        analyzer_->regionsStale = true;
    // The bottom band is placed from the view's height, so it has to be laid out again after a
    // change of size.
    if (GraphsWindowController* c = controllerOf(analyzer_))
        if (c->bottomToolbar())
            ToolbarResize(c->bottomToolbar());
    QWidget::resizeEvent(event);
}

// Shows the text for a point and remembers it in tip_. A text in tip_ is also the sign that a drag
// should keep moving the tip.
void GraphView::showTip(const QPoint& at) {
    if (!analyzer_ || !analyzer_->ready)
        return;
    // StdBobText takes no point of its own and reads the position from the analyzer, so it is
    // stored first.
    analyzer_->mouseX = float(at.x());
    analyzer_->mouseY = float(at.y());
    const QString text = StdBobText(*analyzer_);
    // Over a spot without text the last tip and tip_ stay, so a drag that goes on to another part
    // of the graph still updates it.
    if (text.isEmpty())
        return;
    tip_ = text;
    QToolTip::showText(mapToGlobal(at), text, this);
}

void GraphView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !analyzer_)
        return;
    // The message carries the address of this local, so it has to be handled before the function
    // returns.
    GraphMouseDown down{event->position(), bool(event->modifiers() & Qt::ShiftModifier), false};
    if (TFWindowRef w = analyzer_->window)
        DeliverTFWindowsMessage(w, kWMMouseDown, reinterpret_cast<WinWord>(&down), 0);
}

void GraphView::mouseMoveEvent(QMouseEvent* event) {
    // A drag moves the tip only if the press brought one up, which leaves shift-clicks and presses
    // on empty spots out.
    if ((event->buttons() & Qt::LeftButton) && !tip_.isEmpty())
        showTip(event->position().toPoint());
}

void GraphView::mouseReleaseEvent(QMouseEvent*) {
    // Ends the drag as far as mouseMoveEvent is concerned.
    tip_.clear();
    QToolTip::hideText();
}

void GraphView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !analyzer_)
        return;
    // Qt sends an ordinary press before the double click, so a tip may already be showing;
    // Graphs_UI_Action hides it when the zoom starts.
    GraphMouseDown down{event->position(), bool(event->modifiers() & Qt::ShiftModifier), true};
    if (TFWindowRef w = analyzer_->window)
        DeliverTFWindowsMessage(w, kWMMouseDown, reinterpret_cast<WinWord>(&down), 0);
}

// ---- The controller ----

GraphsWindowController::GraphsWindowController(const QString& nibName) : TFWindowController(nibName) {
    QWidget* window = widget();
    ApplyWindowStyle(window, WindowStyleForNib(nibName));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new GraphView(window);
    view_->setObjectName(QStringLiteral("graphView"));
    layout->addWidget(view_, 1);
    setFormsBase(view_);
    window->resize(kContentWidth, kContentHeight);
}

GraphsWindowController::~GraphsWindowController() {
    // Does nothing when kWMDestroyed has already dropped the analyzer.
    dropAnalyzer();
}

// CreateGraphsWindow asks for its controller by this class name, so the registration must come
// before the first graph window.
void GraphsWindowController::registerClass() {
    RegisterWindowControllerClass(QString::fromLatin1(kGraphsControllerClass),
                                  [](const QString& nibName) -> std::unique_ptr<WindowControllerInfo> {
                                      return std::make_unique<GraphsWindowController>(nibName);
                                  });
}

// Gives null for a window with another kind of controller; callers test for that.
GraphsWindowController* GraphsWindowController::of(TFWindowRef window) {
    return dynamic_cast<GraphsWindowController*>(TFWindowController::controllerOf(window));
}

// The controller takes ownership and the view gets a plain pointer, which dropAnalyzer must clear
// before the analyzer goes.
void GraphsWindowController::setAnalyzer(std::unique_ptr<CAnalyzer> analyzer) {
    analyzer_ = std::move(analyzer);
    view_->setAnalyzer(analyzer_.get());
}

void GraphsWindowController::dropAnalyzer() {
    // Moving the analyzer out first makes a second call harmless, and code reached by the notices
    // below no longer finds it in the controller.
    std::unique_ptr<CAnalyzer> gone = std::move(analyzer_);
    if (view_)
        view_->setAnalyzer(nullptr);
    if (!gone)
        return;
    if (!gone->parent) {
        // This notice has to go out before the reports are detached: zoom windows opened from this
        // analyzer clear their own report pointers when they receive it.
        NotifyAll(true, QString::fromLatin1(kGraphNotifyClosing), NoticeValue::pointer(gone.get()));
        gone->DetachReports();
        NotifyAll(true, QString::fromLatin1(kGraphPerformClosing), NoticeValue::pointer(gone.get()));
    } else {
        // A zoom child reads its parent's reports; they are not its own to close.
        for (auto& g : gone->graphs)
            if (g)
                g->reportWindows.fill(nullptr);
    }
    // Until here the ref con still led the window's notices to the analyzer. It is cleared before
    // gone is destroyed at the end of the function, so later messages find nothing.
    if (window())
        WinSetRefCon(window(), nullptr);
}

namespace {

// The report of each breakdown object (0: the analysis's own).
constexpr int16_t kBreakdownReports[10] = {0, 0, 33, 34, 0, 35, 36, 0, 37, 38};

// The top band's resource by analysis kind; the bottom band of kind 0.
constexpr int16_t kTopToolbars[kAnalyzerKinds] = {16500, 16800, 16600, 16700, 16900, 17100, 17000};
constexpr int16_t kBottomToolbar = 18500;

// The breakdown buttons of a kind, bound to the graph-type byte.
std::vector<int16_t> breakdownButtons(uint32_t kind) {
    // The numbers are both toolbar objects and indexes into kBreakdowns. The other kinds have no
    // breakdown to choose.
    switch (kind) {
    case 0:
        return {1, 2, 3};
    case 3:
        return {7, 8, 9};
    case 4:
        return {4, 5, 6};
    default:
        return {};
    }
}

int32_t bandHeight(const Toolbar* bar) {
    return bar ? ToolbarGetHeight(bar) : 0;
}

} // namespace

bool GraphsWindowController::buildToolbars() {
    CAnalyzer* a = analyzer_.get();
    // The kind indexes kTopToolbars below, so one outside the table is refused first.
    if (!a || a->kind >= kAnalyzerKinds)
        return false;
    const int16_t height = ToolbarInitMod().graphTextHeight;
    ToolbarOwner owner;
    owner.isGraph = true;
    std::vector<ToolbarBinding> bindings;
    const std::vector<int16_t> breakdowns = breakdownButtons(a->kind);
    // There is one binding for each button, but they share the graphType byte, so the buttons act
    // as one choice.
    for (size_t i = 0; i < breakdowns.size(); ++i)
        bindings.push_back(
            {30, FODataBinder::dataBinderWithData(&CAnalyzer::graphType, QStringLiteral("graphType")),
             nullptr});
    // A kind with breakdowns must start on one of them: kind 3 with graphType 0 opens on 7, while
    // a value already set is kept.
    if (!breakdowns.empty())
        a->graphType = uint8_t(a->graphType ? a->graphType : breakdowns.front());
    top_ = ToolbarCreate(window(), 0, height, kTopToolbars[a->kind], &GrToolbarProc, FormDataRef::of(a),
                         owner, std::move(bindings));
    if (!top_)
        return false;
    // A breakdown whose report cannot be made yet is off (choosing it would close the window).
    for (int16_t object : breakdowns) {
        // Object 8 stands for report 37; object 7 has 0 in the table and falls back to the report
        // of the analysis kind.
        const int16_t id =
            kBreakdownReports[object] ? kBreakdownReports[object] : AnalyzerDefinition(a->kind).reportID;
        if (!StdKindCanRun(id))
            ToolbarDisableObj(top_.get(), object);
    }
    // Only kind 0 has a bottom band, which chooses between income (1001) and expense (1002) for
    // the lower graph. The choice is set from the analyzer before the band is made.
    if (a->kind == 0) {
        bottomChoice = a->showIncome ? 1001 : 1002;
        std::vector<ToolbarBinding> choice;
        for (int i = 0; i < 2; ++i)
            choice.push_back({30,
                              FODataBinder::dataBinderWithData(&GraphsWindowController::bottomChoice,
                                                               QStringLiteral("choice")),
                              nullptr});
        // The band asks the view for its height through this pointer at each call, so it follows
        // the window's size.
        GraphView* v = view_;
        bottom_ = ToolbarCreate(window(), -1, height, kBottomToolbar, &GrBottomToolbarProc,
                                FormDataRef::of(this), owner, std::move(choice), ToolbarFormMeasure(),
                                [v] { return double(v->height()); });
    }
    return true;
}

// A window without the band reports 0, so layout sums need no special case.
int32_t GraphsWindowController::topToolbarHeight() const {
    return bandHeight(top_.get());
}

int32_t GraphsWindowController::bottomToolbarHeight() const {
    return bandHeight(bottom_.get());
}

// The top band is searched before the bottom one; null means that neither has the object.
FormObj* GraphsWindowController::toolbarObject(int32_t object) const {
    for (const Toolbar* bar : {top_.get(), bottom_.get()})
        if (bar && ToolbarValidObjID(bar, int16_t(object)))
            return ToolbarGetObj(bar, int16_t(object));
    return nullptr;
}

// Null also when the object exists but is not shown by a button.
QAbstractButton* GraphsWindowController::button(int32_t object) const {
    const FormObj* o = toolbarObject(object);
    return o ? qobject_cast<QAbstractButton*>(o->viewer()) : nullptr;
}

bool GraphsWindowController::canPrintContents() const {
    return analyzer_ && analyzer_->ready;
}

void GraphsWindowController::printContents() {
    if (analyzer_)
        GraphObeyCommand(*analyzer_, 9);
}

void GraphsWindowController::restartToolbar() {
    CAnalyzer* a = analyzer_.get();
    // Object 90 is the button that moves on to the next group; a band without it has nothing to
    // update.
    if (!a || !top_ || !ToolbarValidObjID(top_.get(), 90))
        return;
    const CGraph* judged = nullptr;
    // With two graphs the lower one decides for kinds 0, 3 and 4, otherwise the only graph does.
    // Kind 1 is judged by its first graph, and the remaining kinds leave the button as it is.
    if (a->kind == 0 || a->kind == 3 || a->kind == 4)
        judged = a->graph(a->graphCount > 1 ? 1 : 0);
    else if (a->kind == 1)
        judged = a->graph(0);
    if (!judged)
        return;
    bool enabled = false;
    uint16_t title = 45;
    // Cut items or groups mean there is more to show, so the button is on with title 45. When
    // nothing is cut but the view starts past the first item or group, it is on with title 46. A
    // graph that fits completely turns it off.
    if (judged->itemsCut || judged->groupsCut) {
        enabled = true;
    } else if (judged->firstItem || judged->firstGroup) {
        enabled = true;
        title = 46;
    }
    if (enabled)
        ToolbarEnableObj(top_.get(), 90);
    else
        ToolbarDisableObj(top_.get(), 90);
    ToolbarSetObjTitle(top_.get(), 90, GraphString(title));
}

// ---- Actions ----

bool Graphs_UI_Action(CAnalyzer& a, int32_t action) {
    GraphsWindowController* c = controllerOf(&a);
    // Action 3 shows the tip; the other actions can change what lies under it, so they take it
    // away first.
    if (action != 3)
        QToolTip::hideText();
    switch (action) {
    case 0:
        return a.StdGraphParse();
    case 1:
        return StdZoomFunction(a);
    case 2:
        return StdHideFunction(a);
    case 3:
        if (c)
            c->view()->showTip(QPointF(a.mouseX, a.mouseY).toPoint());
        return true;
    case 4:
        a.StdNextGroup();
        return true;
    case 5:
        // Parsing again can move the graph's parts, so the old hit regions no longer match and the
        // repaint has to build new ones.
        a.StdGraphReParse();
        a.regionsStale = true;
        repaint(&a);
        return true;
    default:
        return false;
    }
}

namespace {

// The upper and lower graphs the toolbar works on.
CGraph* upperGraph(CAnalyzer& a) {
    // With two graphs the index decides, 0 for the upper and 1 for the lower. A single graph is
    // told apart by its lowerGraph field, so one of the two functions returns it and the other
    // returns null.
    if (a.graphCount == 2)
        return a.graph(0);
    CGraph* g = a.graph(0);
    return g && g->lowerGraph == 0 ? g : nullptr;
}

CGraph* lowerGraph(CAnalyzer& a) {
    if (a.graphCount == 2)
        return a.graph(1);
    CGraph* g = a.graph(0);
    return g && g->lowerGraph != 0 ? g : nullptr;
}

// What a breakdown button selects: the place in reportWindows, the report made for it, and the
// definition numbers of the upper and lower graphs.
struct Breakdown {
    int32_t slot;
    int16_t reportID; // 0: the kind's own
    uint32_t upper, lower;
};

// Indexed by toolbar object, with entry 0 as filler because objects start at 1. Object 5 uses slot
// 1, report 35 and definitions 15 and 16.
constexpr Breakdown kBreakdowns[10] = {{0, 0, 0, 0},    {0, 0, 0, 1},    {1, 33, 11, 12}, {2, 34, 13, 14},
                                       {0, 0, 5, 6},    {1, 35, 15, 16}, {2, 36, 17, 18}, {0, 0, 3, 4},
                                       {1, 37, 19, 20}, {2, 38, 21, 22}};

void refreshLowerIncExp(CAnalyzer& a, CGraph& lower) {
    // With income chosen (1) the graph reads subcolumn 0, with expense (0) subcolumn 1. The node
    // kind follows only while the graph shows the report in slot 0.
    lower.subColumn = 1 - a.showIncome;
    if (lower.currentReport == 0)
        lower.itemKey.nodeKind = int16_t(a.showIncome ? 20 : 21);
}

} // namespace

void GrToolbarCommand(CAnalyzer& a, int32_t object) {
    if (object >= 1 && object <= 9) {
        const Breakdown& b = kBreakdowns[object];
        CGraph* up = upperGraph(a);
        CGraph* low = lowerGraph(a);
        // The graphs of a window hold the same report pointers, so the first one's slots answer
        // for both.
        CGraph* owner = a.graph(0);
        if (!owner)
            return;
        // A breakdown's report is made when it is first chosen and then stays in its slot, so
        // switching back does not make it again. Each graph gets the same pointer.
        if (!owner->reportWindows[size_t(b.slot)]) {
            ReportDefType* r = CreateGrRep(b.reportID, &a);
            if (!r) {
                // Without the report there is nothing to switch to, so the window is told to close
                // and the earlier choice stays unchanged.
                SendTFWindowsMessage(false, a.window, kWMClose, 0, 0);
                return;
            }
            for (int32_t i = 0; i < a.graphCount; ++i)
                a.graphs[size_t(i)]->reportWindows[size_t(b.slot)] = r;
        }
        a.graphType = uint8_t(object);
        for (CGraph* g : {up, low})
            if (g) {
                g->currentReport = b.slot;
                g->definition = g == up ? b.upper : b.lower;
            }
        // The definition numbers have to be in place before they are looked up here.
        a.GetGraphDefinitions();
        for (int32_t i = 0; i < a.graphCount; ++i) {
            CGraph& g = *a.graphs[size_t(i)];
            // Positions and the parent total belong to the breakdown shown before, so the new one
            // starts from its first group and item.
            g.firstGroup = g.firstItem = 0;
            g.parentTotal = BalType();
        }
        // Objects 1 to 3 belong to kind 0, whose lower graph must keep to the income or expense
        // choice. Only object 1 uses slot 0, and so only it sets the node kind.
        if (low && object >= 1 && object <= 3) {
            low->subColumn = 1 - a.showIncome;
            if (object == 1)
                low->itemKey.nodeKind = int16_t(a.showIncome ? 20 : 21);
        }
        Graphs_UI_Action(a, 5);
        return;
    }
    switch (object) {
    case 90:
        Graphs_UI_Action(a, 4);
        break;
    case 91:
        GraphObeyCommand(a, 9);
        break;
    case 92:
        GraphCustomize(a, 1);
        break;
    case 93:
        GraphCustomize(a, 0);
        break;
    case 94:
        GraphCustomize(a, 2);
        break;
    default:
        break;
    }
}

void GrBottomToolbarCommand(CAnalyzer& a, int32_t object) {
    // 1001 becomes 1, 1002 becomes 0, and another object gives -1, which is ignored. Choosing the
    // side already shown is ignored too and saves a parse.
    const int32_t wanted = object == 1001 ? 1 : object == 1002 ? 0 : -1;
    if (wanted < 0 || wanted == a.showIncome)
        return;
    a.showIncome = wanted;
    CGraph* lower = lowerGraph(a);
    if (!lower)
        return;
    refreshLowerIncExp(a, *lower);
    // The other side has its own items, so the graph goes back to the first one, without a parent
    // total and with its legend showing.
    lower->firstItem = 0;
    lower->parentTotal = BalType();
    lower->showLegend = true;
    Graphs_UI_Action(a, 5);
}

namespace {

CAnalyzer* analyzerOfBand(Toolbar* bar) {
    // The way from band to analyzer goes through the band's form and that form's window. A band
    // without a form gives null, and the message is then ignored.
    if (!bar || !bar->hFormMgr)
        return nullptr;
    return analyzerOf(FormMgrGetWindow(bar->hFormMgr.get()));
}

} // namespace

FormWord GrToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord, FormWord, FormWord) {
    CAnalyzer* a = analyzerOfBand(bar);
    if (!a)
        return 0;
    if (message == kFMObjCommand)
        GrToolbarCommand(*a, id);
    else if (message == kFMRestart && id == 90)
        if (GraphsWindowController* c = controllerOf(a))
            c->restartToolbar();
    return 0;
}

FormWord GrBottomToolbarProc(Toolbar* bar, int16_t message, FormObj*, int16_t id, FormWord, FormWord,
                             FormWord) {
    CAnalyzer* a = analyzerOfBand(bar);
    if (a && message == kFMObjCommand)
        GrBottomToolbarCommand(*a, id);
    return 0;
}

// ---- The date dialog ----

DateCritType GraphClampDates(DateCritType c, int32_t mode) {
    // Mode 0 works with one date, the later end, so both ends become that date. In the other modes
    // dates given in the wrong order are swapped.
    if (mode == 0) {
        c.from = c.to;
    } else if (c.from.Get() > c.to.Get()) {
        std::swap(c.from, c.to);
    }
    // The years may differ by 25 at most: 1990 to 2020 becomes 1990 to 2015. The order was settled
    // above, so the difference is not negative; a range with an empty date is left alone.
    if (!c.from.IsZero() && !c.to.IsZero() && c.to.GetYear() - c.from.GetYear() > 25)
        c.to.SetYear(c.from.GetYear() + 25);
    return c;
}

void GraphApplyDates(CAnalyzer& a, int32_t mode, DateCritType chosen) {
    a.dateCrit = GraphClampDates(chosen, mode);
    // Zoom windows read this analyzer's reports, so they are told to close before those reports
    // are made again.
    NotifyAll(true, QString::fromLatin1(kGraphCloseChildren), NoticeValue::pointer(&a));
    std::vector<ReportDefType*> reports;
    // Graphs share report pointers, so the reports are gathered without duplicates and each is
    // made again once.
    for (int32_t i = 0; i < a.graphCount; ++i)
        for (ReportDefType* r : a.graphs[size_t(i)]->reportWindows)
            if (r && std::find(reports.begin(), reports.end(), r) == reports.end())
                reports.push_back(r);
    for (ReportDefType* r : reports) {
        const DateCritType& d = r->dateCrit;
        // A report that already has these dates is not made again.
        if (d.code == a.dateCrit.code && d.kind == a.dateCrit.kind && d.from == a.dateCrit.from &&
            d.to == a.dateCrit.to)
            continue;
        r->dateCrit = a.dateCrit;
        // After a failure the reports further down the list keep their old dates.
        if (!RptReGen(r))
            break;
    }
}

namespace {

constexpr int16_t kMacroObj = 8001, kFromObj = 8002, kToObj = 8003;
constexpr int16_t kBudgetDatePick = 1542;

// What the date dialog edits: a copy of the window's date criteria.
struct GraphDatesEdit {
    DateCritType dateCrit;
};

} // namespace

FormWord GraphCustFormProc(FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord, FormWord d2,
                           FormWord) {
    using namespace layoutdialog;
    auto* edit = EditOf<GraphDatesEdit>(form);
    if (!edit)
        return 0;
    switch (message) {
    case kFWInit:
        FormatDateFields(form, kFromObj, kToObj);
        return 0;
    // The named range and the two dates follow each other: typing a date passes through DatesTyped
    // with the range field, and choosing a range fills in both dates. A custom range has no dates
    // of its own to fill in.
    case kFMObjChanged:
        if (id == kFromObj || id == kToObj)
            DatesTyped(form, edit->dateCrit, kMacroObj);
        else if (id == kMacroObj && edit->dateCrit.code != kCustomRange)
            ExpandDates(form, edit->dateCrit, kFromObj, kToObj);
        return 0;
    case kFMIsDirty:
        return 1;
    case kFMAskSave:
        return d2 == 0 ? 1 : 0;
    default:
        return 0;
    }
}

void GraphCustomize(CAnalyzer& a, int32_t mode) {
    using namespace layoutdialog;
    // The dialog works on this copy, so leaving it by another button than OK changes nothing in
    // the window.
    GraphDatesEdit edit{a.dateCrit};
    FormBuildArgs args;
    const int16_t form = mode == 0 ? 8100 : mode == 2 ? 10900 : 8000;
    if (mode == 0) {
        // Mode 0 shows the later date alone; GraphClampDates copies it to the other end
        // afterwards.
        args.tag(7).binder(
            BindAt<GraphDatesEdit, DateType>([](GraphDatesEdit& e) { return &e.dateCrit.to; }, "highDate"));
    } else {
        std::shared_ptr<PickList> dates =
            DatePick(mode == 2 ? kBudgetDatePick : kDatePickID, a.dateCrit.kind);
        if (!dates)
            return;
        BindDates<GraphDatesEdit>(args, std::move(dates), true);
    }
    const int32_t button =
        RunDialog(form, 0, &GraphCustFormProc, FormDataRef::of(&edit), &a, a.window, std::move(args));
    if (button != kOKButtonID)
        return;
    GraphApplyDates(a, mode, edit.dateCrit);
}

// ---- Commands and printing ----

int32_t GraphsPrint(CAnalyzer& a) {
    REPORT_INFO header;
    header.tag = kTagReportPrintOnly;
    PR_INFO_TYPE_REV2 info;
    PR_SetPrinter(kGraphPrinterNum, 2, nullptr, &info, kSetPrinterRead);
    const uint16_t start = PR_StartPrintJob(kGraphPrinterNum, &header, true);
    if (start >= 65533)
        return start;
    PR_PAGEMETRIC m;
    // This area is used when the page metrics cannot be read.
    QRectF area(0, 0, 540, 720);
    if (PR_PageMetrics(&m)) {
        // Metrics are scaled by 72 / 36000, so a width of 270000 becomes 540. A size of -1 counts
        // as 720000, which gives 1440.
        const double res = 36000.0;
        const double w = m.wh1.x == -1 ? 720000 : m.wh1.x, h = m.wh1.y == -1 ? 720000 : m.wh1.y;
        area = QRectF(m.lmtm.x * 72 / res, m.lmtm.y * 72 / res, w * 72 / res, h * 72 / res);
    }
    // The empty update rectangle is fine here, as PaintGraphs then asks whether the current page
    // is being printed. Paper is printed in colour whatever the screen's pattern preference says.
    if (CurrentDrawContext())
        PaintGraphs(a, area, QRectF(), true, true, 0, graphPrintFont());
    return PR_EndPrintJob(true, nullptr) ? 0 : 1;
}

// Returns whether the command belongs to graphs, not whether the printing worked: 9 prints, 852
// makes a PDF for e-mail and 853 prints with destination 2.
bool GraphObeyCommand(CAnalyzer& a, int32_t command) {
    if (command == 9 || command == 852) {
        InitTFPrintMgr();
        gPrintMgr->printDestination = command == 852 ? 1 : 0;
        gPrintMgr->printMode = 8;
        std::unique_ptr<PrintEngineView> view =
            PrintEngineView::create(8, command == 852 ? kPrintDestEmailPdf : kPrintDestPrinter);
        if (!view)
            return true;
        PrintJobNames names;
        if (auto* w = qobject_cast<QWidget*>(a.window))
            names.windowTitle = w->windowTitle();
        view->setNames(names);
        CAnalyzer* analyzer = &a;
        // The work holds a plain pointer to the analyzer, so the analyzer must live until the work
        // has been done.
        view->setWork([analyzer] { GraphsPrint(*analyzer); });
        view->run(a.window);
        gPrintMgr->printDestination = 0;
        return true;
    }
    if (command == 853) {
        InitTFPrintMgr();
        // This command calls GraphsPrint directly, without an engine view. The destination is
        // shared by the whole program and goes back to 0 afterwards, so the next job does not
        // inherit it.
        gPrintMgr->printDestination = 2;
        GraphsPrint(a);
        gPrintMgr->printDestination = 0;
        return true;
    }
    return false;
}

namespace {

bool modalUp() {
    const MenuCommandServices& s = menuCommandServices();
    // When no service has been installed, no modal window is assumed.
    return s.modalWindowIsUp && s.modalWindowIsUp();
}

// Answers -1 to turn the item off while a modal window is up, 1 to turn on the two print commands,
// and 0 for an item that is not handled here.
int8_t validateInWindow(TFMenuItem& item) {
    if (modalUp())
        return -1;
    const int32_t tag = item.tag();
    if (tag != 852 && tag != 9)
        return 0;
    if (item.canTakeTitle())
        item.setTitle(MenuItemNSStringWithIndex(400, 122, int16_t(tag == 852 ? 236 : 200)));
    return 1;
}

void closeQueued(CAnalyzer& a) {
    if (a.closing)
        return;
    // The flags are set before the close message is sent, so no paint or click uses the analyzer
    // in between. closing also stops a second request.
    a.ready = false;
    a.closing = true;
    SendTFWindowsMessage(false, a.window, kWMClose, 0, 0);
}

// Runs in each graph window for each notice it subscribed to, so the payload must be compared to
// find out whether this window's analyzer, its parent or one of its reports is meant.
void GraphsNotifyProc(const TFNotice& notice, TFWindowRef window) {
    CAnalyzer* a = analyzerOf(window);
    if (!a)
        return;
    void* payload = notice.object.pointerValue();
    const QString& name = notice.name;
    if (name == QLatin1String(kGraphNotifyClosing)) {
        if (payload == a || (a->parent && payload == a->parent)) {
            a->ready = false;
            a->closing = true;
            // The parent is about to give up its reports, so a zoom window forgets its pointers to
            // them.
            if (payload == a->parent)
                for (auto& g : a->graphs)
                    if (g)
                        g->reportWindows.fill(nullptr);
        }
    } else if (name == QLatin1String(kGraphNoPaint)) {
        // A graph whose report is named here is not painted again until a reparse notice sets
        // ready.
        for (int32_t i = 0; i < a->graphCount; ++i)
            if (a->graphs[size_t(i)]->report() == payload)
                a->ready = false;
    } else if (name == QLatin1String(kGraphReparse)) {
        // Zoom windows are not parsed again; they close on a reparse notice, whichever report it
        // names.
        if (a->parent) {
            closeQueued(*a);
            return;
        }
        // One parse covers all graphs of the window, so the first match ends the search. A window
        // that is closing stays not ready.
        for (int32_t i = 0; i < a->graphCount; ++i)
            if (a->graphs[size_t(i)]->report() == payload && !a->closing) {
                Graphs_UI_Action(*a, 5);
                a->ready = true;
                return;
            }
    } else if (name == QLatin1String(kGraphCloseChildren)) {
        if (a->parent && payload == a->parent)
            closeQueued(*a);
    } else if (name == NOTIFY_SAVEDESKTOP) {
        // Kind 1, the zoom windows, is left out of the saved desktop.
        if (a->kind != 1) {
            GraphBatchCommand command(a);
            SaveWindowRestoreInfo(window, kGraphBatchKind, &command);
        }
    } else if (name == NOTIFY_PREFSCHANGED) {
        const auto* before = notice.dat1().pointerAs<const Prefs>();
        const auto* after = notice.dat2().pointerAs<const Prefs>();
        // Of the preferences only the 2D and pattern settings change the drawing. If either set is
        // missing they cannot be compared, and the window is repainted.
        if (!before || !after || before->graphIn2D() != after->graphIn2D() ||
            before->graphPatScr() != after->graphPatScr())
            repaint(a);
    }
}

WinWord mouseDown(CAnalyzer& a, const GraphMouseDown* down) {
    if (!down || !a.ready)
        return 0;
    // The position is stored before the action, because the zoom, hide and tip functions receive
    // only the analyzer.
    a.mouseX = float(down->point.x());
    a.mouseY = float(down->point.y());
    if (down->doubleClick) {
        // A double click zooms. With shift it does nothing more, as the press before it has
        // already asked to hide the part.
        if (!down->shift)
            Graphs_UI_Action(a, 1);
        return 0;
    }
    if (down->shift) {
        Graphs_UI_Action(a, 2);
        return 0;
    }
    Graphs_UI_Action(a, 3);
    return 0;
}

WinWord afterCreation(TFWindowRef window, CAnalyzer& a, WinWord kind, WinWord flag) {
    // The first parse takes place here, once the window and its bands exist. If it fails, the
    // window is told to close.
    if (!Graphs_UI_Action(a, 0)) {
        SendTFWindowsMessage(false, window, kWMClose, 0, 0);
        return 0;
    }
    // ready must be set before the repaint, since paintEvent draws no graph without it.
    a.ready = true;
    a.regionsStale = true;
    // CreateGraphsWindow sends kind 11, with flag 12 when the window is to stay in the background.
    if (kind == 11 && flag != 12)
        SelectReferencedWindow(window);
    repaint(&a);
    return 1;
}

} // namespace

WinWord GraphsProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                   TFDefWindowProc defProc) {
    if (message == kWMDestroyed) {
        // The analyzer goes before the default procedure finishes the destruction, so its closing
        // notices are sent while the controller can still be found.
        if (GraphsWindowController* c = GraphsWindowController::of(window))
            c->dropAnalyzer();
        WinSetRefCon(window, nullptr);
        return defProc(window, message, wParam, lParam);
    }
    CAnalyzer* a = analyzerOf(window);
    if (!a)
        return defProc(window, message, wParam, lParam);
    switch (message) {
    case kWMActivate:
        // A window loses its hit regions when it is deactivated, so on activation a repaint is
        // needed to collect them again.
        if (wParam && a->ready && a->regions.empty()) {
            a->regionsStale = true;
            repaint(a);
        } else if (!wParam && a->ready && !a->regions.empty()) {
            // An inactive window keeps no hit regions; the next paint makes them again.
            a->FreeAnalyzerRgns();
            for (int32_t i = 0; i < a->graphCount; ++i)
                a->graphs[size_t(i)]->FreeZoomRgns();
            a->regionsStale = true;
        }
        return 0;
    case kWMCommand:
        return GraphObeyCommand(*a, int32_t(lParam)) ? 1 : 0;
    // The drawing is done by GraphView::paintEvent.
    case kWMPaint:
        return 0;
    case kWMSize:
        a->regionsStale = true;
        repaint(a);
        return defProc(window, message, wParam, lParam);
    case kWMValidateMenu:
        // The message can carry other kinds of validated item; only menu items are answered here.
        if (auto* item = dynamic_cast<TFMenuItem*>(reinterpret_cast<TFValidatedItem*>(lParam)))
            return validateInWindow(*item);
        return 0;
    case kWMSizeLimits:
        QToolTip::hideText();
        // Two graphs need more height than one.
        if (auto* size = reinterpret_cast<QSizeF*>(wParam))
            *size = a->graphCount == 2 ? QSizeF(630, 345) : QSizeF(630, 200.1);
        return 1;
    case kWMSetCursor:
    case kWMCursorRegion:
        return 1;
    case kWMMouseDown:
        return mouseDown(*a, reinterpret_cast<const GraphMouseDown*>(wParam));
    case kWMHelpID:
        return a->kind == 1 ? kZoomHelpID : kGraphHelpID;
    case kWMBuildGraph:
        return afterCreation(window, *a, wParam, lParam);
    case kWMBatchCommand: {
        if (a->kind == 1)
            return 0;
        // Kept in a static so that the returned pointer outlives the call. It stays good until the
        // next such message to a graph window replaces it.
        static std::unique_ptr<GraphBatchCommand> last;
        last = std::make_unique<GraphBatchCommand>(a);
        // The pointer is turned into its base class before it becomes a number, so the receiver
        // can turn it back into a BatchCommand.
        return reinterpret_cast<WinWord>(static_cast<BatchCommand*>(last.get()));
    }
    default:
        return defProc(window, message, wParam, lParam);
    }
}

// ---- Windows ----

QSize GraphsWindowSize(const QRect& screen, int32_t t, int32_t toolbar) {
    // The usual size is kept where it fits. With t 22 and a toolbar of 40, a screen of 640 x 480
    // gives a width of 640 - 36 - 22 = 582 and, as 402 is not above 450, a height of 480 - 44 - 16
    // - 20 = 400.
    int32_t w = kContentWidth, h = kContentHeight;
    if (!(screen.width() - 36 - t > kContentWidth))
        w = screen.width() - 36 - t;
    if (!(screen.height() - 16 - t - toolbar > kContentHeight))
        h = screen.height() - 2 * t - 16 - toolbar / 2;
    return QSize(w, h);
}

TFWindowRef CreateGraphsWindow(const QString& title, std::unique_ptr<CAnalyzer> analyzer, int16_t lowerGraph,
                               int32_t, bool show) {
    if (!analyzer)
        return nullptr;
    GlueWindowRecord record;
    record.proc = &GraphsProc;
    record.title = title;
    record.windowType = kWinTypeGraph;
    record.windowNum = 1;
    record.nibName = QString::fromLatin1(kGraphsNib);
    record.controllerClass = QString::fromLatin1(kGraphsControllerClass);
    TFWindowRef window = GlueLowGetNSWindow(record);
    GraphsWindowController* c = GraphsWindowController::of(window);
    if (!c)
        return nullptr;
    CAnalyzer* a = analyzer.get();
    // The window, the ref con and the controller's analyzer must be in place before buildToolbars,
    // which reads the analyzer from the controller and whose callbacks find it through the window.
    a->window = window;
    WinSetRefCon(window, a);
    c->setAnalyzer(std::move(analyzer));
    (void)lowerGraph;
    if (!c->buildToolbars()) {
        // The controller owns the analyzer by now, so the caller has nothing left to free.
        GlueDisposeWindow(window);
        return nullptr;
    }
    // One forwarder serves seven notice names, and GraphsNotifyProc tells them apart.
    std::unique_ptr<NotificationForwarder> notify = NotificationForwarder::newWithParms(
        [window](const TFNotice& n, void*) { GraphsNotifyProc(n, window); },
        QString::fromLatin1(kGraphNotifyClosing));
    for (const char* name : {kGraphPerformClosing, kGraphNoPaint, kGraphReparse, kGraphCloseChildren})
        notify->addNotification(QString::fromLatin1(name));
    notify->addNotification(NOTIFY_PREFSCHANGED);
    notify->addNotification(NOTIFY_SAVEDESKTOP);
    SetNotifyID(window, std::move(notify));
    // The content is 630 x 450, reduced to fit the largest screen and kept clear of the company toolbar.
    QWidget* w = c->widget();
    const QRect screen = LargestScreen(true);
    const QSize content = GraphsWindowSize(screen.isValid() ? screen : QRect(0, 0, 1024, 768), 22,
                                           ToolbarInitMod().graphTextIconHeight);
    const int32_t bars = c->topToolbarHeight() + c->bottomToolbarHeight();
    // The bands lie inside the view, so their heights are added to leave the graphs the full
    // content size.
    w->resize(content.width(), content.height() + bars);
    if (show)
        SelectReferencedWindow(window);
    // Building can fail and close the window, so neither the controller nor the analyzer is used
    // after this, and the window is returned only if it still exists.
    SendTFWindowsMessage(true, window, kWMBuildGraph, 11, show ? 0 : 12);
    return IsWindow(window) ? window : nullptr;
}

// Opens a window for an analysis, or prints it without one. Null can mean a refusal, a failure or
// a print-only call, so it does not by itself signal an error.
TFWindowRef _DoGraphs(uint32_t kind, const DateCritType* crit, int32_t lowerGraph, bool printOnly) {
    if (lowerGraph > 0 || kind >= kAnalyzerKinds)
        return nullptr;
    const int16_t lower = 0;
    // The user must have the right to the underlying report; without it nothing is built.
    if (!UsersMgr::sharedInstance().checkUserTypeForReport(AnalyzerDefinition(kind).reportID))
        return nullptr;
    std::unique_ptr<CAnalyzer> a = CAnalyzer::NewAnalyzer(kind, crit);
    if (!a || !a->StdGraphBuildReport(lower))
        return nullptr;
    if (printOnly) {
        // The analyzer is destroyed when this branch returns, so the printing has to be complete
        // by then.
        if (Graphs_UI_Action(*a, 0)) {
            a->ready = true;
            GraphObeyCommand(*a, 9);
        }
        return nullptr;
    }
    return CreateGraphsWindow(GraphString(AnalyzerDefinition(kind).title), std::move(a), lower, 1, true);
}

// Translates a menu command into an analysis kind. True means that the command is a graph command,
// even if no window came of it.
bool GraphDoCommand(int32_t command) {
    uint32_t kind = 0;
    switch (command) {
    case 200:
        kind = 0;
        break;
    case 905:
        kind = 4;
        break;
    case 906:
        kind = 5;
        break;
    case 907:
        kind = 6;
        break;
    case 908:
        kind = 2;
        break;
    case 909:
        kind = 3;
        break;
    default:
        return false;
    }
    _DoGraphs(kind, nullptr, -1, false);
    return true;
}

bool DoGraphsForReport(int16_t reportID, bool print) {
    // Breakdown reports lead to the kind they belong to: 37 and 38 open kind 3, and 35 and 36 open
    // kind 4.
    uint32_t kind = 0;
    switch (reportID) {
    case 29:
        kind = 0;
        break;
    case 30:
        kind = 2;
        break;
    case 31:
    case 37:
    case 38:
        kind = 3;
        break;
    case 32:
    case 35:
    case 36:
        kind = 4;
        break;
    case 243:
        kind = 5;
        break;
    case 244:
        kind = 6;
        break;
    default:
        return false;
    }
    _DoGraphs(kind, nullptr, -1, print);
    return true;
}

int8_t GraphMgrValidate(TFMenuItem& item) {
    const int32_t tag = item.tag();
    // Other items get 0, which leaves them to other validators.
    const bool mine = tag == 8 || tag == 200 || tag == 206 || (tag >= 905 && tag <= 909);
    if (!mine)
        return 0;
    if (modalUp())
        return -1;
    // A graph whose report cannot be made yet stays off rather than warning.
    const int32_t kinds[] = {0, 4, 5, 6, 2, 3};
    // The two lists go together by position and must agree with GraphDoCommand, so a new graph
    // command needs an entry in each.
    const int32_t commands[] = {200, 905, 906, 907, 908, 909};
    for (size_t i = 0; i < 6; ++i)
        if (commands[i] == tag)
            return StdKindCanRun(AnalyzerDefinition(uint32_t(kinds[i])).reportID) ? 1 : -1;
    // Commands 8 and 206 are not in the list and depend on no report here.
    return 1;
}

namespace {

// Reopens a saved window: its kind and dates, then its breakdown and the income or expense choice.
void GraphMemGenBuff(const GraphMem40& record) {
    // A record of another version is ignored, as its fields may not mean the same.
    if (record.graphMemVersion != 1)
        return;
    const DateCritType dates = GraphMemDates(record);
    TFWindowRef window = _DoGraphs(uint32_t(record.whichAnalyzer), &dates, record.winIndex, false);
    CAnalyzer* a = analyzerOf(window);
    GraphsWindowController* c = GraphsWindowController::of(window);
    if (!a || !c)
        return;
    // The low byte holds the breakdown. It is applied only if it is from 1 to 9, differs from the
    // one the window opened with and has an object in this window's bands.
    const auto wanted = int32_t(record.graph1Info & 0xFF);
    if (wanted >= 1 && wanted <= 9 && wanted != a->graphType && c->toolbarObject(wanted)) {
        GrToolbarCommand(*a, wanted);
        // The choice did not come from a click, so the band has to read graphType again.
        ToolbarRefresh(c->topToolbar());
    }
    if (a->kind == 0) {
        // A stored 0 means income. The band is set first; the command then changes the graph, or
        // does nothing if that side is already shown.
        const int32_t income = record.graph2Info == 0 ? 1 : 0;
        c->bottomChoice = int16_t(income ? 1001 : 1002);
        if (c->bottomToolbar())
            ToolbarRefresh(c->bottomToolbar());
        GrBottomToolbarCommand(*a, income ? 1001 : 1002);
    }
    repaint(a);
}

} // namespace

// Connects the graph windows to the rest of the program and has to run before a graph is opened,
// since it registers the controller class and the openers.
void InstallGraphs() {
    GraphColourTablesInit();
    GraphInstallBatchHandler();
    SetGraphMemOpener(&GraphMemGenBuff);
    GraphsWindowController::registerClass();
    // Through these hooks other graph code can repaint a window or update its toolbar while
    // holding only the analyzer.
    GraphHooks().repaint = &repaint;
    GraphHooks().restartToolbar = [](CAnalyzer* a) {
        if (GraphsWindowController* c = controllerOf(a))
            c->restartToolbar();
    };
    // A zoom window is made the same way as other graph windows, and the opener tells whether it
    // survived its first parse.
    SetGraphZoomOpener([](std::unique_ptr<CAnalyzer> child) {
        return CreateGraphsWindow(GraphString(52), std::move(child), 0, 1, true) != nullptr;
    });
    // The report center's graph entries open here too.
    ReportCenterRunning().graph = [](int16_t kind, const DateCritType* dates, bool print) {
        _DoGraphs(uint32_t(kind), dates, -1, print);
    };
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.graphDoCommand = [](int32_t command, TFWindowRef) { return GraphDoCommand(command); };
    handlers.graphMgrValidate = &GraphMgrValidate;
}
