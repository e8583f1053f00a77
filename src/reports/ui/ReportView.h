#pragma once

// The view of a report window: paints the report through the screen destination and turns Qt's events
// into the report view's keys, pointer states and scrolling. The report window hosts it; until a report is
// set it paints nothing.

#include "forms/ui/FormsBase.h"
#include "reports/ReportView.h"

#include <functional>
#include <memory>

class QScrollBar;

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOut();
    void showCursor(ReportPointer::Cursor cursor);
    // The bars show the report's visible window: range to the last first row or column that can scroll.
    void syncScrollBars();
    void changed();

    Report* report_ = nullptr;
    std::unique_ptr<ReportPointer> pointer_;
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
};
