#pragma once

// The view of a report window: paints the report through the screen destination and turns Qt's events
// into the report view's keys, pointer states and scrolling. The report window hosts it; until a report is
// set it paints nothing.

#include "forms/FormObj.h"
#include "forms/ui/FormsBase.h"
#include "reports/output/ReportView.h"

#include <climits>
#include <functional>
#include <memory>

class QDrag;
class QMouseEvent;
class QPainter;
class QScrollBar;
struct Toolbar;

// The report's filter bar and its height (0 without one): it lies across the top of the view.
Toolbar* ReportViewBand(const Report* r);
int32_t ReportViewBandHeight(const Report* r);

class ReportView : public FormsBase {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);
    ~ReportView() override;

    // The report shown (not owned); its view rectangle follows the widget's size.
    void setReport(Report* report);
    Report* report() const { return report_; }
    ReportPointer* pointer() const { return pointer_.get(); }
    QScrollBar* verticalBar() const { return vbar_; }
    QScrollBar* horizontalBar() const { return hbar_; }
    // Called when a refresh during sizing failed and the report was destroyed.
    std::function<void(Report*)> onReportDestroyed;
    // Runs a column drag to its end; the drop's action. Tests replace it to drive the drop themselves.
    std::function<Qt::DropAction(QDrag&)> runDrag;
    // The pasteboard type of a column drag; its data is the column index in decimal.
    static QString columnMimeType();
    // A press or double click (location in the view) on the filter bar's own area goes to the bar; true
    // when it took it, the bar then having the viewer focus.
    bool offerToBand(const FormEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab leaves the report for the fields of its window (the filter bar), as in any other window.
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layOut();
    void showCursor(ReportPointer::Cursor cursor);
    // The bars show the report's visible window: range to the last first row or column that can scroll.
    void syncScrollBars();
    void changed();
    // The drag of a column whose title the pointer left; true when it ended with a move.
    bool dragColumn(int32_t column);
    bool acceptsDrag(const QDropEvent* event) const;
    // A refresh failed: the report goes and the view shows nothing.
    void reportFailed();
    void paintColumnMarks(QPainter& painter);
    bool offerToBand(const QMouseEvent& event, int clicks);

    Report* report_ = nullptr;
    std::unique_ptr<ReportPointer> pointer_;
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    // The column being dragged, the column marked as drop place (none: kNoDropColumn) and the drop point.
    static constexpr int32_t kNoDropColumn = INT32_MAX;
    int32_t dragSource_ = -1;
    int32_t proposedColumn_ = kNoDropColumn;
    bool dropped_ = false;
    QPointF dropPoint_;
};
