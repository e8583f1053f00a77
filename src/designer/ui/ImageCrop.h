#pragma once

// Crop mode: a view laid over a picture on the canvas that darkens what lies outside the crop rectangle
// and lets the user drag its edges, corners or the whole of it; Apply cuts the picture (a bitmap to
// exactly the cropped pixels, a PDF picture by a crop of its drawing), Cancel leaves it. Both end crop
// mode and give the canvas its selection back.

#include "designer/SKTShapes.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace designer {

class SKTGraphicView;

class FWCropView : public QWidget {
    Q_OBJECT
public:
    explicit FWCropView(SKTGraphicView* canvas);
    void setOrigImage(const QImage& image) { m_origImage = image; }
    QImage origImage() const { return m_origImage; }
    bool isSmallImage() const { return m_smallImage; }
    void setSmallImage(bool on) { m_smallImage = on; }
    // The picture in the view (points, y upward); a view without a crop starts with the inner 80 %.
    void setImageRect(const QRectF& rect);
    QRectF imageRect() const { return m_imageRect; }
    QRectF cropRect() const { return m_cropRect; }
    // The frame in canvas points; the view follows the canvas's zoom.
    void setCanvasFrame(const QRectF& frame);
    QRectF canvasFrame() const { return m_frame; }
    // A widget point as a point of the view (points, y upward).
    QPointF viewPoint(QPointF widgetPoint) const;
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF drawn(const QRectF& upward) const;
    void placeButtons();
    SKTGraphicView* m_canvas;
    QImage m_origImage;
    bool m_smallImage = false;
    QRectF m_imageRect, m_cropRect, m_frame;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    int m_part = 0;
    QPointF m_last;
};

class FWCropController : public QObject {
    Q_OBJECT
public:
    // done: the crop ended (applied or not) with the selection to give back.
    explicit FWCropController(std::function<void(const std::vector<SKTGraphic*>&)> done);
    ~FWCropController() override;
    void showCropUIForSKTImage(SKTImage& image, SKTGraphicView& canvas);
    void hideCropUI();
    // The cut picture; a PDF picture's own (its crop recorded instead); null when nothing is left.
    ImagePtr croppedImage();
    void applyAction();
    void cancelAction();
    FWCropView* cropView() const { return m_cropView; }
    void setSelection(const std::vector<SKTGraphic*>& selection);
    bool drawsCropped() const { return m_drawsCropped; }
    QRectF croppedRect() const { return m_croppedRect; }

private:
    void finish();
    QPointer<FWCropView> m_cropView;
    std::weak_ptr<SKTGraphic> m_sktImage;
    bool m_isSmallImage = false;
    std::vector<std::weak_ptr<SKTGraphic>> m_selection;
    QRectF m_croppedRect;
    bool m_drawsCropped = false;
    std::function<void(const std::vector<SKTGraphic*>&)> m_done;
};

} // namespace designer
