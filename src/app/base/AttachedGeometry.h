#pragma once

// The geometry of a panel attached to a point: its look, the side it takes, its frame and the place of
// its view. The shape is laid out with y upward (as drawn); frames are given in the window system's
// top-left screen terms, translated, not copied.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Side codes: where the panel lies relative to the point, and where its arrow sits.
enum AttachedSide : int {
    kSideLeft = 0,
    kSideBelow = 1,
    kSideRight = 2,
    kSideAbove = 3,
    kSideLeftUp = 4,
    kSideLeftDown = 5,
    kSideRightUp = 6,
    kSideRightDown = 7,
    kSideAboveLeft = 8,
    kSideAboveRight = 9,
    kSideBelowLeft = 10,
    kSideBelowRight = 11,
    kSideAutomatic = 12,
};
enum class SideGroup { Left, Below, Right, Above };
SideGroup GroupOfSide(int side);

// The lengths of the look (points). The setters clamp as the panel's own setters do; the look's values
// are stored directly, without the clamps.
struct AttachedLook {
    double borderWidth = 2;
    double viewMargin = 14;
    double yViewMargin = 5.6;
    double arrowBaseWidth = 12;
    double arrowHeight = 6;
    double cornerRadius = 4;
    bool hasArrow = true;
    bool drawsRoundCornerBesideArrow = true;
    bool outline = false;

    static AttachedLook plain();
    static AttachedLook outlined();

    // The view's size at the last geometry update, used by the clamps.
    QSizeF viewSize;

    void setBorderWidth(double w);
    void setViewMargin(double m);
    void setArrowBaseWidth(double w);
    void setCornerRadius(double r);
    // From a corner-side edge end to the arrow's centre line.
    double arrowInset(double scale) const;
};

struct AttachedPlacement {
    QRectF frame;     // the panel, in top-left screen terms
    QRectF viewFrame; // the view inside the panel, top-left terms
};

// The side for automatic placement. point and the frames are in top-left screen terms; window is the
// attached-to window's frame (empty for a point on the screen), screen the visible frame of its screen.
int BestAttachedSide(const AttachedLook& look, QSizeF viewSize, QPointF point, double distance,
                     const QRectF& window, const QRectF& screen, double scale = 1);

AttachedPlacement PlaceAttached(const AttachedLook& look, QSizeF viewSize, QPointF point, int side,
                                double distance, double scale = 1);
