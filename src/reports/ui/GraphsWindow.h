#pragma once

// The graphs window: a glue window of kind 14 whose procedure is GraphsProc, with its toolbars over a
// view that paints the analysis's graphs through the drawing layer; the value tip, zoom and hiding from
// the mouse, the date dialog, printing, the program notices a graphs window answers and the menu commands
// that open one. Main thread only.

#include "app/document/PrintHooks.h"
#include "app/document/WinGlue.h"
#include "forms/FormTypes.h"
#include "kit/TFWindowController.h"
#include "reports/graphs/GraphModel.h"

#include <QWidget>

#include <memory>

class FormObj;
class FormWinType;
class QAbstractButton;
class TFMenuItem;
struct Toolbar;

class GraphView : public QWidget {
    Q_OBJECT
public:
    explicit GraphView(QWidget* parent);
    void setAnalyzer(CAnalyzer* analyzer) { analyzer_ = analyzer; }
    // The tip shown while the button is held; empty when none.
    const QString& tipText() const { return tip_; }
    // Shows the value of the element under the point as a tip at the mouse (nothing over empty space).
    void showTip(const QPoint& at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CAnalyzer* analyzer_ = nullptr;
    QString tip_;
};

class GraphsWindowController : public TFWindowController, public WindowContentsPrinter {
    Q_OBJECT
public:
    explicit GraphsWindowController(const QString& nibName = QString());
    ~GraphsWindowController() override;

    static void registerClass();
    static GraphsWindowController* of(TFWindowRef window);

    GraphView* view() const { return view_; }
    CAnalyzer* analyzer() const { return analyzer_.get(); }
    void setAnalyzer(std::unique_ptr<CAnalyzer> analyzer);
    // Destroys the analysis (its reports close); runs once.
    void dropAnalyzer();
    // Builds the top (and for kind 0 the bottom) toolbar of the analysis's kind from its 'TBAR' resource.
    bool buildToolbars();
    // Recomputes the next-group button.
    void restartToolbar();
    Toolbar* topToolbar() const { return top_.get(); }
    Toolbar* bottomToolbar() const { return bottom_.get(); }
    // The heights of the two bands (0 for a band the window does not have).
    int32_t topToolbarHeight() const;
    int32_t bottomToolbarHeight() const;
    // The toolbar object of an object number and its button; nullptr when the kind has none.
    FormObj* toolbarObject(int32_t object) const;
    QAbstractButton* button(int32_t object) const;
    // The bottom band's choice: 1001 income, 1002 expense.
    int16_t bottomChoice = 1001;

    // ---- WindowContentsPrinter: File > Print… prints the graphs (command 9).
    bool canPrintContents() const override;
    void printContents() override;

private:
    GraphView* view_ = nullptr;
    std::shared_ptr<Toolbar> top_;
    std::shared_ptr<Toolbar> bottom_;
    std::unique_ptr<CAnalyzer> analyzer_;
};

WinWord GraphsProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                   TFDefWindowProc defProc);

// What message 16 passes: where the mouse went down and how.
struct GraphMouseDown {
    QPointF point;
    bool shift = false;
    bool doubleClick = false;
};

// Opens the graphs of a kind: the window, or (print only) the graphs printed without one.
TFWindowRef _DoGraphs(uint32_t kind, const DateCritType* crit, int32_t lowerGraph, bool printOnly);
TFWindowRef CreateGraphsWindow(const QString& title, std::unique_ptr<CAnalyzer> analyzer, int16_t lowerGraph,
                               int32_t toolbarCount, bool show);
bool GraphDoCommand(int32_t command);
// The report center's graph entries, by report id (29, 30, 31, 32, 35-38, 243, 244); printed without a
// window when asked. False for another id.
bool DoGraphsForReport(int16_t reportID, bool print);
int8_t GraphMgrValidate(TFMenuItem& item);
bool Graphs_UI_Action(CAnalyzer& analyzer, int32_t action);
bool GraphObeyCommand(CAnalyzer& analyzer, int32_t command);
// The toolbars' procedures and their object commands.
FormWord GrToolbarProc(Toolbar* toolbar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                       FormWord d2, FormWord d3);
FormWord GrBottomToolbarProc(Toolbar* toolbar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3);
void GrToolbarCommand(CAnalyzer& analyzer, int32_t object);
void GrBottomToolbarCommand(CAnalyzer& analyzer, int32_t object);
// The date dialog: mode 1 a range (form 8000), 0 an as-of date (8100), 2 a range (10900).
void GraphCustomize(CAnalyzer& analyzer, int32_t mode);
FormWord GraphCustFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3);
// Applies dates chosen in the date dialog (OK): swap a reversed range, an as-of date for both ends, at
// most 25 years; zoom children close and the reports regenerate.
void GraphApplyDates(CAnalyzer& analyzer, int32_t mode, DateCritType chosen);
DateCritType GraphClampDates(DateCritType chosen, int32_t mode);
// Prints the graphs through the print-job interface; 0 when printed, else the failure code.
int32_t GraphsPrint(CAnalyzer& analyzer);
// The window's content size for a screen (630 x 450 reduced to fit).
QSize GraphsWindowSize(const QRect& screen, int32_t titleBar, int32_t toolbarHeight);

// Registers the window class, the menu commands, the colour tables and the notices (start-up).
void InstallGraphs();
