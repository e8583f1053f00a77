#pragma once

// What the simple controls ask of their viewer beyond the common seam: the scroller's position and
// knob, the image view's picture, and the static text's alignment, colours and font. A viewer that
// shows one of these controls implements it beside FormViewer; the objects reach it by cross-cast, so a
// viewer without it simply ignores the requests.

#include "forms/FormViewer.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <optional>

class FormControlExtras {
public:
    virtual ~FormControlExtras() = default;

    // Scrollers: the position from 0 to 1 and the knob's share of the track.
    virtual double doubleValue() const = 0;
    virtual void setDoubleValue(double value) = 0;
    virtual double knobProportion() const = 0;
    virtual void setKnobProportion(double proportion) = 0;

    // Image views.
    virtual void setImage(const QImage& image) = 0;

    // Static text. No background colour: the text is drawn over what is behind it.
    virtual void setTextAlignment(Qt::Alignment alignment) = 0;
    virtual void setTextColor(const QColor& color) = 0;
    virtual void setBackgroundColor(const std::optional<QColor>& color) = 0;
    virtual void setTextFont(const QFont& font) = 0;
};

// The extras of a viewer; nullptr when it has none.
inline FormControlExtras* ControlExtrasOf(FormViewer* viewer) {
    return dynamic_cast<FormControlExtras*>(viewer);
}
