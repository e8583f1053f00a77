#pragma once

// The designer's canvas: one page of a template with its grid, guides, printable-area corners, envelope
// windows and stamp preview; the graphics front to back with the selection; hit tests, nudges, mouse
// tracking (each operation a small state machine fed by press, move and release), the Arrange and Edit
// commands, the clipboard and drops. Coordinates are page points, y downward; the zoom scales them.

#include "designer/CanvasRules.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"
#include "designer/ui/CanvasControls.h"

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QMenu;
class QMimeData;
class QTextEdit;

namespace designer {

struct DesignerImage;

class FWRuler;

class SKTZoomingScrollView;

// What the template window gives its canvas.
class CanvasController {
public:
    virtual ~CanvasController() = default;
    // 0 is the selection tool; 1 draws text without a box.
    virtual int currentTypeOfTool() const = 0;
    virtual void setCurrentTypeOfTool(int tool) = 0;
    // The archive class name the current tool creates; empty for the selection tool.
    virtual QString classOfObjectToCreate() const = 0;
    virtual bool isCropping() const { return false; }
    // Not owned; nullptr for none.
    virtual QMenu* contextualMenuForCanvas() { return nullptr; }
    virtual QMenu* contextualMenuForGraphic() { return nullptr; }
    // The window fits itself to the page after the rulers came or went.
    virtual void setUpForPrintInfo() {}
    // The document took a new print info (page setup): the window resizes to it.
    virtual void printInfoDidChange(const PrintInfo&) {}
    virtual void documentReadComplete() {}
    // The document reloaded its fields: the fields palette shows them again.
    virtual void reloadFieldsPalette() {}
};

class SKTGraphicView : public QWidget, public DocumentObserver {
    Q_OBJECT
public:
    explicit SKTGraphicView(SKTDrawDocument& document, QWidget* parent = nullptr);
    ~SKTGraphicView() override;
    // The canvas's defaults, registered by the program's start-up.
    static void RegisterDefaults();

    SKTDrawDocument& drawDocument() const { return m_document; }
    const std::vector<GraphicPtr>& graphics() const { return m_document.graphics(); }
    void setDrawWindowController(CanvasController* controller) { m_controller = controller; }
    CanvasController* drawWindowController() const { return m_controller; }
    void setTheScrollView(SKTZoomingScrollView* scrollView) { m_scrollView = scrollView; }
    SKTZoomingScrollView* theScrollView() const { return m_scrollView; }

    // ---- Geometry
    // The canvas in page points: the page plus 60 points right and 36 below.
    QRectF canvasRect() const;
    QRectF pageRect() const { return PageRectOfCanvas(canvasRect()); }
    void setZoom(double zoom);
    QPointF canvasPoint(QPointF widgetPoint) const { return widgetPoint / m_zoom; }
    QRectF widgetRect(const QRectF& canvasRect) const;
    void invalidate(const QRectF& canvasArea);

    // ---- Selection
    const std::vector<SKTGraphic*>& selectedGraphics() const { return m_selection; }
    std::vector<SKTGraphic*> orderedSelectedGraphics() const;
    bool graphicIsSelected(const SKTGraphic* graphic) const;
    void selectGraphic(SKTGraphic* graphic);
    void deselectGraphic(SKTGraphic* graphic);
    void selectAll();
    QRectF rectOfSelectedGraphics() const;
    QRectF drawingRectOfSelectedGraphics() const;
    void invalidateGraphics(const std::vector<SKTGraphic*>& graphics);

    // ---- Hit tests
    SKTGraphic* graphicUnderPoint(QPointF canvasPoint) const;
    SKTGraphic* trackableGraphicUnderPoint(QPointF canvasPoint) const;
    std::optional<size_t> guideUnderPoint(QPointF canvasPoint) const;

    // ---- Defaults and grid
    bool snapsToGrid() const;
    bool showsGrid() const;
    double gridSpacing() const;
    void setGridSpacing(double spacing);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& colour);
    void gridSpacingSliderAction(double value);
    double prevGridSliderValue() const { return m_prevGridSliderValue; }
    void toggleRuler();
    void updateRulers();
    bool knobsHidden() const { return m_knobsHidden; }
    const SmartGuides& smartPaths() const { return m_smartPaths; }
    FWValueView* valueView() const { return m_valueView; }
    SKTGraphic* creatingGraphic() const { return m_creating.get(); }

    // ---- Keyboard and nudging
    void moveSelectedGraphicsByPoint(QPointF delta);
    void hideKnobsMomentarily();
    // The last undo action name a command set (it names no step when the command changed nothing).
    QString lastUndoActionName() const { return m_lastUndoName; }

    // ---- Text editing
    void startEditingGraphic(SKTGraphic* graphic);
    void endEditing();
    SKTGraphic* editingGraphic() const { return m_editingGraphic; }
    QTextEdit* editorView() const { return m_editor; }

    // ---- Font panel: each selected text area, printed field and table takes the converted font.
    using FontChange =
        std::function<std::pair<QString, double>(const std::optional<std::pair<QString, double>>&)>;
    void changeFont(const FontChange& convertFont);

    // ---- Stamp preview
    void setStatusStampImage(const QImage& image) { m_stampImage = image; }
    void setStatusStampFrame(const QRectF& frame);
    const QImage& statusStampImage() const { return m_stampImage; }
    QRectF statusStampFrame() const { return m_stampFrame; }

    // ---- Commands (menu actions by their names)
    bool perform(const QString& action);
    SKTDrawAppDelegate::MenuState validate(const QString& action) const;
    static const QStringList& CanvasActions();
    void copy();
    void paste();
    void deleteSelection();
    bool makeNewImageFromContentsOfFile(const QString& path, QPointF point);
    bool makeNewImageFromMimeData(const QMimeData& data, QPointF point);
    bool moveGraphicsIntoViewOldSize(QSizeF oldSize);

    // ---- Ruler guides pulled out of a ruler (the rulers forward their mouse)
    void rulerMousePress(FWRuler* ruler, QPointF globalPoint);
    void rulerMouseMove(QPointF globalPoint);
    void rulerMouseRelease(QPointF globalPoint);
    std::optional<double> rulerGuideLocation() const { return m_rulerGuideLocation; }

    // ---- DocumentObserver
    void invalidateGraphic(const SKTGraphic& graphic) override;
    double zoomFactor() const override { return m_zoom; }
    void documentReadComplete() override;
    void reloadFieldsPalette() override {
        if (m_controller)
            m_controller->reloadFieldsPalette();
    }
    void setUpForPrintInfo(const PrintInfo& info) override;
    void clearSelection() override;
    void selectGraphic(SKTGraphic& graphic) override { selectGraphic(&graphic); }
    std::vector<SKTGraphic*> selectedObjects() const override { return m_selection; }
    std::optional<QRectF> canvasBounds() const override { return canvasRect(); }
    double snapGridSpacing() const override { return snapsToGrid() ? gridSpacing() : 0; }
    bool isSelected(const SKTGraphic& graphic) const override { return graphicIsSelected(&graphic); }
    void documentWillClose() override;
    bool documentClosed() const { return m_documentClosed; }

Q_SIGNALS:
    void selectionDidChange();
    // The document closed: the window that holds the canvas goes.
    void documentClosing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Tracking;
    // Drawing steps.
    void drawPageAndAids(QPainter& p, const QRectF& dirty) const;
    void drawGraphics(QPainter& p, const QRectF& dirty) const;
    void drawGrid(QPainter& p, const QRectF& dirty) const;
    void drawGuides(QPainter& p, const QRectF& dirty) const;
    void drawMarginCorners(QPainter& p, const QRectF& dirty) const;
    bool drawnSelected(const SKTGraphic* graphic) const;
    // Tracking steps.
    void selectAndTrack(QPointF point, Qt::KeyboardModifiers modifiers);
    void beginMove(QPointF point, SKTGraphic* clicked, bool shift);
    void continueMove(QPointF point, bool shift);
    bool endMove();
    void beginKnob(int knob, SKTGraphic* graphic);
    void continueKnob(QPointF point, bool shift, bool option);
    void endKnob();
    void resizeGraphic(SKTGraphic* graphic, const QRectF& before, int knob, QPointF point, bool constrained);
    void beginRubberband(QPointF point, bool shift, bool option);
    void continueRubberband(QPointF point);
    void endRubberband();
    void beginCreate(const QString& className, QPointF point);
    void continueCreate(QPointF point, bool shift);
    void endCreate();
    void beginGuide(size_t guide, QPointF point);
    void continueGuide(QPointF point);
    void endGuide();
    void setSmartPaths(SmartGuides guides);
    void beginEcho(const QRectF& rect);
    void continueEcho(const QRectF& rect);
    void stopEcho();
    void measureFrom(QPointF a, QPointF b);
    void measureDone();
    void finishTracking(QPointF point);
    // Commands.
    void nameUndo(const QString& key) { m_lastUndoName = key; }
    // Adds a new image graphic over the bounds as one undoable step, then selects it alone.
    void insertImage(std::shared_ptr<const DesignerImage> image, const QRectF& bounds);
    void stacking(const QString& action);
    void group();
    void unGroup();
    void cut();
    void dropColour(const QColor& colour, QPointF point);
    void unhideKnobs();
    bool canCopySelection() const;

    SKTDrawDocument& m_document;
    CanvasController* m_controller = nullptr;
    SKTZoomingScrollView* m_scrollView = nullptr;
    std::vector<SKTGraphic*> m_selection;
    GraphicPtr m_creating;
    int m_creatingKnob = 0;
    QRectF m_rubberbandRect;
    std::set<SKTGraphic*> m_rubberbandGraphics;
    bool m_rubberbandIsDeselecting = false;
    SKTGraphic* m_editingGraphic = nullptr;
    QPointer<QTextEdit> m_editor;
    QColor m_gridColor = QColor(211, 211, 211);
    QTimer m_unhideKnobsTimer;
    bool m_knobsHidden = false;
    QRectF m_verticalRulerLineRect, m_horizontalRulerLineRect;
    std::optional<double> m_rulerGuideLocation;
    double m_prevGridSliderValue = 0;
    QPointer<FWValueView> m_valueView;
    SmartGuides m_smartPaths;
    QImage m_stampImage;
    QRectF m_stampFrame;
    double m_zoom = 1.0;
    QString m_lastUndoName;
    std::unique_ptr<Tracking> m_tracking;
    bool m_documentClosed = false;
};

} // namespace designer
