#pragma once

// The three-pane split of a transaction window (list, form, detail) with the dividers' limits: the list
// widens only until the form reaches its minimum width, the detail pane never gets narrower than 150, and
// a divider next to a collapsed pane takes no drag. While a pane toggle resizes the window the limits are
// off and the form pane alone keeps its width.

#include "centers/transwindows/TransWindowPanes.h"

#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

namespace centers {

class TransSplitter : public QSplitter {
    Q_OBJECT
public:
    using GeometryFn = std::function<SplitGeometry()>;
    TransSplitter(GeometryFn geometry, QWidget* parent = nullptr);

    // What the limits look at now.
    SplitGeometry geometryNow() const;
    // Moves the divider (0 or 1) toward the position within its limits; answers where it is afterwards,
    // -1 when a collapsed pane beside it keeps it from moving.
    int dragDivider(int divider, int position);
    // The divider's position: the width of the panes left of it plus the dividers between them.
    int dividerPosition(int divider) const;
    // Whether the pane beside the divider is collapsed.
    bool dividerIsFixed(int divider) const;
    // Set while a pane toggle resizes the window.
    void setResizing(bool on) { resizing_ = on; }
    bool resizing() const { return resizing_; }

protected:
    QSplitterHandle* createHandle() override;

private:
    GeometryFn geometry_;
    bool resizing_ = false;
};

class TransSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    TransSplitterHandle(Qt::Orientation orientation, TransSplitter* parent)
        : QSplitterHandle(orientation, parent), splitter_(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int divider() const;
    TransSplitter* splitter_;
    int offset_ = 0;
    bool dragging_ = false;
};

} // namespace centers
