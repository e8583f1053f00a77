#pragma once

// The controls around the designer's canvas: the measurement label, the rulers, the zooming scroll view
// with its zoom and envelope pop-ups, the grid-spacing slider with its label, the grid strip and the plain
// background behind the scroll view.

#include <QColor>
#include <QComboBox>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace designer {

class SKTGraphicView;

// A small dark rounded label with white bold text.
class FWValueView : public QWidget {
    Q_OBJECT
public:
    FWValueView(const QRectF& frame, bool fixedWidth, QWidget* parent);
    static QSizeF sizeForString(const QString& text);
    // Shows the text; the label's size is the text's at that scale (the canvas maps it by its zoom).
    void setString(const QString& text, double scale);
    QString string() const { return m_text; }
    QRectF frame() const { return m_frame; }
    void setFrameOrigin(QPointF origin);
    void setTextAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool fixedWidth() const { return m_fixedWidth; }
    QSizeF textSize() const { return m_textSize; }
    // Places the widget at the frame mapped by a scale (the canvas's zoom).
    void place(double scale);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF m_frame;
    QSizeF m_textSize;
    QString m_text;
    bool m_fixedWidth;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    double m_scale = 1.0;
};

// A ruler along the top or the left of the canvas, in the units of "kGridUnitsPrefKey".
class FWRuler : public QWidget {
    Q_OBJECT
public:
    FWRuler(Qt::Orientation orientation, QWidget* parent);
    Qt::Orientation orientation() const { return m_orientation; }
    static constexpr int kThickness = 20;
    void setClient(SKTGraphicView* canvas) { m_canvas = canvas; }
    void setMeasurementUnits(const QString& units);
    QString measurementUnits() const { return m_units; }
    // Canvas points at the ruler's origin and the zoom.
    void setOrigin(double canvasOffset, double zoom);
    // The echo lines of a move or resize and the line of a dragged guide, in canvas points.
    void setEchoLines(std::vector<double> lines);
    const std::vector<double>& echoLines() const { return m_echo; }
    void setGuideLine(std::optional<double> location);
    std::optional<double> guideLine() const { return m_guideLine; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double toPixel(double canvasPoints) const { return (canvasPoints - m_offset) * m_zoom; }
    Qt::Orientation m_orientation;
    SKTGraphicView* m_canvas = nullptr;
    QString m_units = QStringLiteral("Points");
    double m_offset = 0, m_zoom = 1;
    std::vector<double> m_echo;
    std::optional<double> m_guideLine;
};

// The scroll view that zooms the canvas: factors 0.5 to 8, a zoom pop-up and an envelope-window pull-down
// beside the horizontal scroll bar, and the rulers.
class SKTZoomingScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit SKTZoomingScrollView(QWidget* parent = nullptr);
    static const std::vector<std::pair<QString, double>>& ZoomTable();
    void setCanvas(SKTGraphicView* canvas);
    SKTGraphicView* canvas() const { return m_canvas; }
    double factor() const { return m_factor; }
    // Zooming in scrolls the selection into view.
    void setFactor(double factor);
    QComboBox* factorPopUpButton() const { return m_factorPopUp; }
    QToolButton* envelopePopupButton() const { return m_envelopePopUp; }
    bool rulersVisible() const { return m_rulersVisible; }
    void setRulersVisible(bool visible);
    FWRuler* horizontalRuler() const { return m_hRuler; }
    FWRuler* verticalRuler() const { return m_vRuler; }
    void setDocumentCursor(const QCursor& cursor);
    QCursor documentCursor() const { return m_documentCursor; }
    // The rulers follow the scroll position and the zoom.
    void updateRulerOrigins();

Q_SIGNALS:
    void factorChanged(double factor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void tile();
    SKTGraphicView* m_canvas = nullptr;
    double m_factor = 1.0;
    QComboBox* m_factorPopUp = nullptr;
    QToolButton* m_envelopePopUp = nullptr;
    FWRuler* m_hRuler;
    FWRuler* m_vRuler;
    bool m_rulersVisible = false;
    QCursor m_documentCursor;
};

// The grid-spacing slider: ranges by units, a label over the knob while it is dragged.
class AttachingSlider : public QSlider {
    Q_OBJECT
public:
    explicit AttachingSlider(QWidget* parent = nullptr);
    void setupSliderForUnits(int units);
    double floatValue() const { return value() / 100.0; }
    void setFloatValue(double points);
    double minimumPoints() const { return minimum() / 100.0; }
    double maximumPoints() const { return maximum() / 100.0; }
    int numberOfTickMarks() const { return m_ticks; }
    void setGraphicView(SKTGraphicView* canvas) { m_canvas = canvas; }
    QString unitString() const;
    FWValueView* valueView() const { return m_valueView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startValueView();
    void stopValueView();
    void placeValueView();
    FWValueView* m_valueView = nullptr;
    SKTGraphicView* m_canvas = nullptr;
    int m_ticks = 0;
    int m_knobX = -100;
};

// The strip that holds the grid slider.
class TFGridToolbar : public QWidget {
    Q_OBJECT
public:
    explicit TFGridToolbar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The plain view behind the scroll view: its colour, white without one.
class FWBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit FWBackgroundView(QWidget* parent = nullptr);
    std::optional<QColor> backgroundColor() const { return m_colour; }
    void setBackgroundColor(std::optional<QColor> colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_colour;
};

// The title of the command that shows or hides the grid strip; empty for anything but a flag.
QString FWMenuTitleTransformer(const QVariant& visible);

} // namespace designer
