#pragma once

// The base of every company snapshot widget: a two-faced controller that turns between its front (content)
// and back (settings) faces with a three-dimensional flip drawn by the scene kit; the widget proper with
// its info dictionary ("ID", "FRAME", "TYPE" and the keys of its kind); a widget with a menu of named
// date ranges and a custom range set on the back face; the faces, header and link controls of widget
// layouts; and the frame view each widget sits in on the canvas, with its resize handle and close box.
//
// A widget's view is its frame view (CSWidgetView). Its frame is kept y-up in canvas points, as the
// saved layout has it; the view converts with the canvas's height.

#include "core/ui/LinkButton.h"
#include "home/Layer.h"
#include "home/SnapshotDateRange.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QDateEdit;
class QGraphicsOpacityEffect;
class TFCompanyFileDoc;

namespace store {
class Context;
}

namespace home::ui {

class CSWidget;
class CSWidgetView;
class DSCSMainView;
class LayerHostView;

// The two face backgrounds: white and 222/255 grey, each with a light grey border on the left, right and
// bottom edges.
class TFCSCustomBox : public QWidget {
public:
    explicit TFCSCustomBox(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual QColor fill() const { return Qt::white; }
};
class TFCSCustomBoxFrontView : public TFCSCustomBox {
public:
    using TFCSCustomBox::TFCSCustomBox;
};
class TFCSCustomBoxBackView : public TFCSCustomBox {
public:
    using TFCSCustomBox::TFCSCustomBox;

protected:
    QColor fill() const override { return QColor::fromRgbF(0.8705882, 0.8705882, 0.8705882); }
};

// The widget's header: tells when the mouse is over it (the close box shows then).
class TFCSCustomHeader : public QWidget {
    Q_OBJECT
public:
    explicit TFCSCustomHeader(QWidget* parent = nullptr);

Q_SIGNALS:
    void mouseEnteredHeader();
    void mouseExitedHeader();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The header's picture: presses and releases go on to the header and the frame view behind it.
class HeaderImageView : public QLabel {
public:
    explicit HeaderImageView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
};

// The "i" button that flips a widget to its settings; hidden when it has nothing to do.
class TFCSInfoButton : public QPushButton {
public:
    explicit TFCSInfoButton(QWidget* parent = nullptr);
    void hideSelf() { setVisible(false); }
    void showSelf() { setVisible(true); }
};

// A text that acts as a link: blue, underlined while the mouse is over it; disabled it takes the disabled
// text colour, does not track the mouse and ignores clicks.
class TFCSLinkButton : public LinkButton {
    Q_OBJECT
public:
    explicit TFCSLinkButton(const QString& title = QString(), QWidget* parent = nullptr);
    void setLinkEnabled(bool on);
    bool tracksMouse() const { return m_tracking; }
    bool underlined() const { return font().underline(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool m_tracking = true;
};
// The same, reacting also while the program is not the active one.
class TFCSEmailLinkButton : public TFCSLinkButton {
public:
    using TFCSLinkButton::TFCSLinkButton;
};

// The two-faced controller and its flip. The flip runs on the scene clock: a layer host laid over the
// faces shows the face turning away, then the face turning in, about the vertical axis with a perspective
// of 2500 points, shrinking to 0.7 and back; 0.9 s, or 4.5 s with Shift held.
class FlipViewController : public QObject {
    Q_OBJECT
public:
    explicit FlipViewController(QObject* parent = nullptr);
    ~FlipViewController() override;

    QWidget* view() const;
    QWidget* frontView() const { return m_front; }
    QWidget* backView() const { return m_back; }
    bool flipped() const { return m_flipped; }
    void setFlipped(bool on) { m_flipped = on; }
    bool didFlip() const { return m_didFlip; }
    bool isFlipping() const;
    double flipDuration() const { return m_flipDuration; }
    // The layer host laid over the faces while a flip runs (tests look at it).
    LayerHostView* layerHostingView() const { return m_host; }
    Layer* layerA() const { return m_layerA; }
    Layer* layerB() const { return m_layerB; }

    void flip();
    // Stops observing; an unfinished flip is stopped and the face that was showing comes back.
    virtual void removeObservers();

Q_SIGNALS:
    void willFlip();
    void didFlipSignal();

protected:
    // Builds the faces into the view (called once the view exists).
    void setUpFaces(QWidget* view);
    virtual void viewResized();

private:
    friend class CSWidgetView;
    std::unique_ptr<Animation> halfFlip(double from, double to, const QString& id);
    void firstHalfEnded();
    void secondHalfEnded();
    void hideHostingView();
    void stopFlip();

    QPointer<QWidget> m_viewRef;
    TFCSCustomBoxFrontView* m_front = nullptr;
    TFCSCustomBoxBackView* m_back = nullptr;
    LayerHostView* m_host = nullptr;
    Layer* m_layerA = nullptr;
    Layer* m_layerB = nullptr;
    double m_flipDuration = 0.9;
    double m_firstHalfStart = 0, m_firstHalfStop = 0, m_secondHalfStart = 0, m_secondHalfStop = 0;
    bool m_flipped = false;
    bool m_didFlip = false;
    bool m_flipping = false;
};

// A snapshot widget. Concrete kinds build their faces' content in buildFront and buildBack, answer their
// type, and add their own keys in saveInfo.
class CSWidget : public FlipViewController {
    Q_OBJECT
public:
    // The info given (none for a widget made from the picker) is copied; a missing "ID" gets a new one,
    // written into the given info as well.
    CSWidget(int type, QVariantMap* info, const QString& title = QString());
    ~CSWidget() override;

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& id) { m_uuid = id; }
    QString typeAsString() const;
    // The info brought up to date: "FRAME" (y-up, canvas points), "TYPE" and "ID" over the given keys.
    virtual QVariantMap saveInfo();
    const QVariantMap& info() const { return m_saveInfo; }
    void setSaveInfo(const QVariantMap& info) { m_saveInfo = info; }

    // The frame view, made (with the faces) on first request.
    CSWidgetView* widgetView();
    // Takes the saved "FRAME" when it reads as a usable frame (else the layout's frame stays). Called once
    // the view is on the canvas.
    void awakeFromNib();
    // Asks the snapshot window to remove this widget.
    void close();
    // The refresh hook: data widgets recompute here.
    virtual void update(bool) {}
    void setRepresentedObject(TFCompanyFileDoc* doc) { m_doc = doc; }
    TFCompanyFileDoc* representedObject() const { return m_doc; }
    store::Context* managedObjectContext() const;

    TFCSCustomHeader* header() const { return m_header; }
    TFCSInfoButton* infoButton() const { return m_info; }
    QWidget* frontContent() const { return m_frontContent; }
    QWidget* backContent() const { return m_backContent; }

Q_SIGNALS:
    void closeRequested(CSWidget* widget);

protected:
    // The size the layout loads at (the minimum size of the widget).
    virtual QSize layoutSize() const { return QSize(280, 220); }
    virtual void buildFront(QWidget* content);
    virtual void buildBack(QWidget* content);
    virtual void buildHeaderControls(QWidget* header);

private:
    void buildView();

    int m_type = 0;
    QString m_uuid;
    QVariantMap m_saveInfo;
    QString m_title;
    TFCompanyFileDoc* m_doc = nullptr;
    QPointer<CSWidgetView> m_view;
    TFCSCustomHeader* m_header = nullptr;
    TFCSInfoButton* m_info = nullptr;
    QWidget* m_frontContent = nullptr;
    QWidget* m_backContent = nullptr;
};

// A widget with a menu of named date ranges; the custom entry is set on the back face.
class CSDateRangeBasedWidget : public CSWidget {
    Q_OBJECT
public:
    CSDateRangeBasedWidget(int type, QVariantMap* info, const QString& title = QString());
    ~CSDateRangeBasedWidget() override;

    // The menu's ranges: the 26 standard ones; kinds with "All Dates" and a custom entry override it.
    virtual DateRangeList dateRanges() const;
    const DateRangeList& ranges() const { return m_ranges; }
    TFCSDateRange* selectedRange() const;
    int selectedIndex() const;
    QComboBox* dateRangeMenu() const { return m_menu; }
    QDateEdit* customStartField() const { return m_start; }
    QDateEdit* customEndField() const { return m_end; }
    QPushButton* doneButton() const { return m_done; }

    void select(int index);
    void handleCustomDateSelect();
    void handleDone();
    QVariantMap saveInfo() override;
    void removeObservers() override;

protected:
    void buildBack(QWidget* content) override;
    void buildHeaderControls(QWidget* header) override;

private:
    void selectionChanged(int index);

    DateRangeList m_ranges;
    QVariantMap m_customDateSaveInfo;
    QVariant m_savedSelectedIndex;
    QComboBox* m_menu = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QPushButton* m_done = nullptr;
    bool m_loading = false;
};

// The close box: shown while the mouse is over its widget's header, hidden when the mouse leaves it or
// the widget starts to flip.
class CSWidgetCloser : public QPushButton {
public:
    CSWidgetCloser(CSWidget* widget, QWidget* parent);
    void showSelf() { setVisible(true); }
    void hideSelf() { setVisible(false); }
};

class CSWidgetResizer : public QLabel {
public:
    explicit CSWidgetResizer(CSWidgetView* target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSWidgetView* m_target;
};

// The frame view of a widget on the canvas: a press brings it to the front, a drag of 3 points or more
// moves it (the canvas swaps and lands it), the handle in its bottom-right corner resizes it from its
// top-left corner; it never becomes smaller than the size its layout loaded at.
class CSWidgetView : public QWidget {
    Q_OBJECT
public:
    explicit CSWidgetView(CSWidget* widget);

    CSWidget* theWidget() const { return m_widget; }
    DSCSMainView* canvas() const;
    bool resizing() const { return m_resizing; }
    void setResizing(bool on) { m_resizing = on; }
    bool selected() const { return m_selected; }
    void setSelected(bool on);
    QSizeF minSize() const { return m_minSize; }
    QRectF startFrame() const { return m_startFrame; }
    void setStartFrame(const QRectF& frame) { m_startFrame = frame; }
    QPointF anchorPoint() const { return m_anchor; }
    CSWidgetCloser* closeButton() const { return m_closer; }
    CSWidgetResizer* resizeHandle() const { return m_resizer; }

    // The frame y-up in canvas points, and setting it (through the minimum size).
    QRectF frameUp() const;
    void setFrameUp(const QRectF& frame);
    // Every frame change goes through the minimum size.
    void setFrame(const QRect& frame);
    // The minimum size is the size now; the close box goes to the top-left corner, hidden.
    void awakeFromNib();
    std::vector<CSWidgetView*> siblings() const;
    std::vector<CSWidgetView*> neighbors() const;
    // Resizes from the anchor to the pointer (window coordinates).
    void handleDragResize(const QPoint& windowPos);
    void pressAt(const QPoint& windowPos);
    // While moved, the view stays in place for the mouse but shows nothing; the drag image stands in.
    void setGhosted(bool on);
    bool ghosted() const { return m_ghost != nullptr; }

Q_SIGNALS:
    void selectedChanged(CSWidgetView* view, bool selected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool inMainWindow() const;

    CSWidget* m_widget;
    CSWidgetCloser* m_closer = nullptr;
    CSWidgetResizer* m_resizer = nullptr;
    QGraphicsOpacityEffect* m_ghost = nullptr;
    bool m_resizing = false;
    bool m_selected = false;
    bool m_moving = false;
    QSizeF m_minSize;
    QRectF m_startFrame;
    QPointF m_anchor;
    QPoint m_pressWindowPos;
    QPoint m_pressInView;
};

} // namespace home::ui
