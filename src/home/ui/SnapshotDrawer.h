#pragma once

// The company snapshot's drawer and its widget picker: a frameless window below the snapshot that shows an
// icon for each widget kind in one row of pages, scrolled with two buttons. Dragging an icon onto the
// canvas adds that widget; an icon the user's rights do not allow stays shown but cannot be dragged.

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <vector>

class QToolButton;

namespace home::ui {

class DSCSMainView;

class WidgetIconView : public QWidget {
public:
    WidgetIconView(int type, QWidget* parent);
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 100;

    int type() const { return m_type; }
    bool ignoreMouseEvent() const { return m_ignore; }
    void setIgnoreMouseEvent(bool on);
    QLabel* theImageView() const { return m_picture; }
    // The canvas the icon's drags go to.
    void setCanvas(DSCSMainView* canvas) { m_canvas = canvas; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_type;
    QLabel* m_picture = nullptr;
    bool m_ignore = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressWindowPos;
    QPixmap m_dragImage;
    QPointer<DSCSMainView> m_canvas;
};

// The row of icons; wider than its clip view when there are several pages.
class WidgetCollectionView : public QWidget {
public:
    explicit WidgetCollectionView(QWidget* parent);
    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    std::vector<WidgetIconView*> filteredViews() const;
    int iconsPerPage() const;
    int totalPages() const;
    // Spaces the icons evenly over the pages and shows the first page.
    void handleResize();

private:
    int m_page = 0;
};

class WidgetClipView : public QWidget {
public:
    explicit WidgetClipView(QWidget* parent);
    WidgetCollectionView* theCollectionView() const { return m_row; }
    void scrollToRight();
    void scrollToLeft();

private:
    WidgetCollectionView* m_row;
};

// The drawer window: borderless, its background tiled with the drawer picture.
class DSCSDrawerWindow : public QWidget {
public:
    // A child of the company area's viewport (embedded), or a tool window of the snapshot's own.
    DSCSDrawerWindow(QWidget* parent, bool embedded);
    static constexpr int kHeight = 124;
    WidgetClipView* clipView() const { return m_clip; }
    WidgetCollectionView* widgetCollection() const { return m_clip->theCollectionView(); }
    std::vector<WidgetIconView*> icons() const;
    void setCanvas(DSCSMainView* canvas);
    // Each icon the user may not use ignores the mouse.
    void validateIcons();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_fill;
    QToolButton* m_left;
    QToolButton* m_right;
    WidgetClipView* m_clip;
};

// The picker's caption of a widget kind.
QString WidgetKindCaption(int type);

} // namespace home::ui
