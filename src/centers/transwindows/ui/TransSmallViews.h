#pragma once

// Two small views of the transaction windows' panes: a text view that tabbing never enters (it takes the
// focus only from a click), and a scroll area that draws a focus frame around itself while one of its
// children has the focus in the active window.

#include <QScrollArea>
#include <QTextEdit>

namespace centers {

class KeyViewLoopAbsentTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit KeyViewLoopAbsentTextView(QWidget* parent = nullptr);
};

class TFFocusRingScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit TFFocusRingScrollView(QWidget* parent = nullptr);
    bool shouldDrawFocusRing() const { return shouldDrawFocusRing_; }

protected:
    bool event(QEvent* event) override;

private:
    void focusMoved(QWidget* now);
    bool shouldDrawFocusRing_ = false;
};

} // namespace centers
