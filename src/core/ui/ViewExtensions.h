#pragma once

// What every window of the program uses of its views, windows and menus: the animated flip and slide with
// which a window swaps one view for another, the search for subviews of a class, window geometry, the form
// view of a window, menu items that carry a command number, and geometry written to the log.

#include <QLinearGradient>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QMatrix4x4;
class QPainter;
class QMenu;
class QAction;
class QVariantAnimation;

// Every descendant widget that is of the class, depth first: each child in order, then its own matches.
// Windows of their own are not part of a view.
template <class T>
QList<T*> subViewsThatAreKindOfClass(const QWidget* view) {
    QList<T*> found;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (auto* match = qobject_cast<T*>(widget))
            found << match;
        found << subViewsThatAreKindOfClass<T>(widget);
    }
    return found;
}

// The name of the notice posted when a flip has ended.
inline constexpr const char* kFlipDoneNotice = "FlipDone";
// Length of one flip half and of a slide, in milliseconds.
inline constexpr int kFlipHalfDurationMs = 500;
inline constexpr int kSlideDurationMs = 500;

// Shows `to` in place of `from` with a flip around the vertical axis. `to` takes from's place (it is put
// beside `from` when it has no parent); at the end `to` is shown, `from` stays hidden and "FlipDone" is
// posted. Answers the running animation (owned by the flip view).
QVariantAnimation* flipToView(QWidget* from, QWidget* to);
// Animates from a picture of the old content to the view's current content; "Left" moves the old picture
// out to the right, anything else to the left. Answers the running animation.
QVariantAnimation* slideFromSnapshot(QWidget* view, const QPixmap& snapshot, const QString& direction);
// Draws the picture centred in the area, turned by the angle (radians) about the vertical axis in the
// flips' perspective and scaled.
void paintTurnedPicture(QPainter& painter, const QRectF& area, const QPixmap& picture, double angle,
                        double scale);
// The backdrop of a flip: grey 0.7 at the bottom, 0.9 at 30 % of the height, 0.8 at the top.
QLinearGradient flipBackgroundGradient(const QRectF& rect);

// ---- Windows -------------------------------------------------------------------------------------------

// A window controller whose window shows a form answers its form view.
class FormsBaseOwner {
public:
    virtual ~FormsBaseOwner() = default;
    virtual QWidget* formsBase() const = 0;
};

// Set on a company window while it is framed by a sub-window of the main window.
inline constexpr const char* kHostedWindowProperty = "tfHostedWindow";
// The window a view belongs to: the company window holding it when that window is framed inside the
// main window, else its top-level window.
QWidget* OwnWindowOf(const QWidget* view);
// Lays out a window from the top down to `view`, so the view has the size it is (or will be) shown at: a
// hidden window's layouts and splitters wait for their show, and its views keep default sizes.
void LayOutWindowDownTo(QWidget* window, QWidget* view);

// Gives the view the keyboard focus of its window.
void FORMS_makeFirstResponder(QWidget* window, QWidget* view);
// The window's form view when the window (or its controller, the property "windowController") has one.
QWidget* formsBase(const QWidget* window);
// The form view of a window object: its forms base, else the window itself; nullptr for no widget.
QWidget* formViewOf(QObject* window);
// The rectangle's origin moved from window to screen coordinates or back; the size stays.
QRectF convertBaseRectToScreen(const QWidget* window, const QRectF& rect);
QRectF convertScreenRectToBase(const QWidget* window, const QRectF& rect);
// The mouse position in the window's form view (in the window when it has none).
QPointF GlueGetMousePos(const QWidget* window);

// ---- Menus ---------------------------------------------------------------------------------------------

// Appends an item that runs the command numbered by its tag.
QAction* addItemWithTitle(QMenu* menu, const QString& title, int tag);
int menuItemTag(const QAction* item);
void setMenuItemTag(QAction* item, int tag);
// The index of the first item without a title (separators have none); -1 when there is none.
int indexOfFirstSeparator(const QMenu* menu);
// Depth first: each item in order, then its submenu; nullptr when nothing has the tag.
QAction* findItemWithTag(const QMenu* menu, int tag);
// Where the items made by addItemWithTitle send their command (the open company document).
void SetMenuCommandHandler(std::function<void(int tag)> handler);

// ---- Geometry in the log -----------------------------------------------------------------------------

void printNSPoint(const QPointF& point);
void printNSRect(const QRectF& rect);
void print3DTransform(const QMatrix4x4& transform);
void printLayerInfo(const QWidget* view);
