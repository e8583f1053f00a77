#pragma once

// What lies behind the forms of the transaction windows: the woven cloth of every form pane, on which the
// form's container sits as a white sheet with a soft shadow (and whose horizontal swipes move to the
// previous or next transaction), and the coloured paper of the check, bill and card forms: a shadowed
// panel in the account's colour, shaded by a radial gradient, with engraved borders.

#include "centers/transwindows/TransWindowPanes.h"

#include <QBrush>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace centers {

// The cloth, tiled from the window's top left corner.
QBrush FabricBrush();

class TransBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit TransBackgroundView(QWidget* parent = nullptr);
    QWidget* formsContainerView() const { return container_; }
    void setFormsContainerView(QWidget* container) { container_ = container; }
    // Where swipes go: -1 the previous transaction, 1 the next.
    void setSwipeHandler(std::function<void(int direction)> handler) { swipe_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool swipe(double delta);

    QPointer<QWidget> container_;
    std::function<void(int)> swipe_;
};

// The coloured paper of a form. The check draws its amount box and a double inner border; the bill and
// card papers two borders in shades of their colour.
class PanelBackgroundView : public QWidget {
    Q_OBJECT
public:
    enum class Style { Check, Bill, CreditCard };
    PanelBackgroundView(Style style, QWidget* parent = nullptr);
    Style style() const { return style_; }
    // The window's colour for the paper; the same colour again changes nothing. A brush that is not a
    // plain colour (a pattern) paints the panel flat.
    void setBackgroundColor(const QBrush& colour);
    const QBrush& backgroundColor() const { return background_; }
    const PanelColours& colours() const { return colours_; }
    // How many times the colours were derived (a repaint that derives nothing counts none).
    int derivations() const { return derivations_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Follows its parent's size, beneath the parent's other children.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Style style_;
    QBrush background_;
    PanelColours colours_;
    bool flat_ = true;
    int derivations_ = 0;
};

// The soft shadow of a panel: a few widening translucent rectangles, offset down and right.
void PaintPanelShadow(QPainter& painter, const QRectF& panel, const QPointF& offset, int blur);

} // namespace centers
