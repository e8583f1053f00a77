#pragma once

// The alignment controls of the print panel's panes: the alignment-mode box, the two-axis slider and the
// two nudge fields with their labels, shown only while alignment mode is on. A pane binds them to its
// model through AlignmentBinding; the 1099 and deposit-slip pane (PrintAlignAccessoryWidget), the check
// options' Alignment tab and the labels' alignment tab all use them.

#include "printing/engine/AlignAccessory.h"
#include "printing/ui/PrintHelpPopup.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class SliderTextField;
class XYSlider;

// What the controls read and change. `moved` takes both values (the slider's, or a field's with the
// other axis kept); values outside -33 ... 33 are the model's to refuse.
struct AlignmentBinding {
    std::function<bool()> alignMode;
    std::function<void(bool)> setAlignMode;
    std::function<double()> x;
    std::function<double()> y;
    std::function<void(double x, double y)> moved;
};

class AlignmentControls : public QWidget {
    Q_OBJECT
public:
    // `extra` (the check options' layout choice) shows and hides with the slider.
    AlignmentControls(AlignmentBinding binding, QWidget* parent = nullptr, QWidget* extra = nullptr);

    QCheckBox* alignBox() const { return alignBox_; }
    XYSlider* slider() const { return slider_; }
    SliderTextField* xField() const { return xField_; }
    SliderTextField* yField() const { return yField_; }
    // Shows the model's values; `resetMarker` empties the starting-position marker (a new pair).
    void refresh(bool resetMarker = false);
    // How to align, shown while the pointer is over the slider in alignment mode.
    PrintHelpPopup& helpPopup() { return help_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSlider(bool on);

    AlignmentBinding binding_;
    QCheckBox* alignBox_ = nullptr;
    XYSlider* slider_ = nullptr;
    SliderTextField* xField_ = nullptr;
    SliderTextField* yField_ = nullptr;
    QLabel* xText_ = nullptr;
    QLabel* yText_ = nullptr;
    QWidget* extra_ = nullptr;
    PrintHelpPopup help_;
};

// The alignment pane of 1099 forms and deposit slips.
class PrintAlignAccessoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit PrintAlignAccessoryWidget(PrintAlignAccessoryModel& model, QWidget* parent = nullptr);
    AlignmentControls* controls() const { return controls_; }

private:
    AlignmentControls* controls_ = nullptr;
};
