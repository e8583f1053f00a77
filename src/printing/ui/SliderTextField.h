#pragma once

// The nudge number field of the alignment panes.

#include "printing/ui/XYSlider.h"

#include <QWidget>

class QLineEdit;

// The number field beside the slider: Up and Down step its integer within the slider's horizontal range
// (without reporting); Return, Tab, the arrows and the end of editing report the value first.
class SliderTextField : public QWidget {
    Q_OBJECT
public:
    explicit SliderTextField(QWidget* parent = nullptr);
    void setSlider(XYSlider* slider) { slider_ = slider; }
    XYSlider* slider() const { return slider_; }
    int value() const;
    void setValue(int value);
    QLineEdit* lineEdit() const { return edit_; }

Q_SIGNALS:
    void valueCommitted(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
    XYSlider* slider_ = nullptr;
};
