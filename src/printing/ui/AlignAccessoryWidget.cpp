/*
 * Shows one pair of nudge values through a slider and two number fields while the model alone
 * holds them. Each change by the user goes to binding_.moved() as a full pair, and refresh() then
 * reads both values back, so a value the model refuses disappears from the controls again. The
 * mode box takes the same route through setAlignMode and decides whether the rest is visible.
 */
#include "printing/ui/AlignAccessoryWidget.h"

#include "printing/ui/SliderTextField.h"
#include "printing/ui/XYSlider.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

AlignmentControls::AlignmentControls(AlignmentBinding binding, QWidget* parent, QWidget* extra)
    : QWidget(parent), binding_(std::move(binding)), extra_(extra) {
    setObjectName(QStringLiteral("alignmentControls"));
    auto* grid = new QGridLayout(this);
    alignBox_ = new QCheckBox(QStringLiteral("Print alignment"), this);
    alignBox_->setObjectName(QStringLiteral("alignButton"));
    grid->addWidget(alignBox_, 0, 0, 1, 3);
    int row = 1;
    if (extra_) {
        extra_->setParent(this);
        grid->addWidget(extra_, row++, 0, 1, 3);
    }
    slider_ = new XYSlider(this);
    slider_->setRange(kNudgeMin, kNudgeMax, kNudgeMin, kNudgeMax);
    slider_->installEventFilter(this);
    grid->addWidget(slider_, row, 0, 2, 1);
    xText_ = new QLabel(QStringLiteral("X:"), this);
    yText_ = new QLabel(QStringLiteral("Y:"), this);
    xField_ = new SliderTextField(this);
    yField_ = new SliderTextField(this);
    xField_->setObjectName(QStringLiteral("xAlignEditField"));
    yField_->setObjectName(QStringLiteral("yAlignEditField"));
    xField_->setSlider(slider_);
    yField_->setSlider(slider_);
    xText_->setBuddy(xField_->lineEdit());
    yText_->setBuddy(yField_->lineEdit());
    grid->addWidget(xText_, row, 1);
    grid->addWidget(xField_, row, 2);
    grid->addWidget(yText_, row + 1, 1);
    grid->addWidget(yField_, row + 1, 2);
    // The empty row below the fields and the fourth column take the spare room, which keeps the
    // controls packed at the top left. With an extra widget in row 1 the slider covers rows 2 and
    // 3 and row 4 stretches; without one, each is a row higher.
    grid->setRowStretch(row + 2, 1);
    grid->setColumnStretch(3, 1);

    connect(alignBox_, &QCheckBox::toggled, this, [this](bool on) {
        help_.hide();
        if (binding_.setAlignMode)
            binding_.setAlignMode(on);
        showSlider(on);
    });
    connect(slider_, &XYSlider::moved, this, [this](double x, double y) {
        help_.hide();
        binding_.moved(x, y);
        refresh();
    });
    // The other axis comes from the model, not from its field, because the field shows whole
    // numbers only: a y of 4.5 shows as 4 but stays 4.5 when x is typed.
    connect(xField_, &SliderTextField::valueCommitted, this, [this](int x) {
        binding_.moved(x, binding_.y());
        refresh();
    });
    connect(yField_, &SliderTextField::valueCommitted, this, [this](int y) {
        binding_.moved(binding_.x(), y);
        refresh();
    });
    refresh(true);
}

bool AlignmentControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::Enter && binding_.alignMode && binding_.alignMode())
        help_.show(kPrintHelpAlignment, slider_);
    else if (watched == slider_ && event->type() == QEvent::Leave)
        help_.hide();
    return QWidget::eventFilter(watched, event);
}

// extra_ may be null and is then passed over.
void AlignmentControls::showSlider(bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(slider_), static_cast<QWidget*>(xField_), static_cast<QWidget*>(yField_),
          static_cast<QWidget*>(xText_), static_cast<QWidget*>(yText_), extra_})
        if (w)
            w->setVisible(on);
}

// A binding without alignMode counts as switched off, but x and y are called unconditionally and
// must be set.
void AlignmentControls::refresh(bool resetMarker) {
    const bool on = binding_.alignMode && binding_.alignMode();
    {
        // Without the blocker, setChecked() would raise toggled and write the mode back to the
        // model. That is also why showSlider() is called separately below.
        const QSignalBlocker block(alignBox_);
        alignBox_->setChecked(on);
    }
    showSlider(on);
    slider_->setX(binding_.x());
    slider_->setY(binding_.y());
    if (resetMarker)
        slider_->setOrigRect({});
    // The cast cuts toward zero: -2.7 shows as -2.
    xField_->setValue(int(binding_.x()));
    yField_->setValue(int(binding_.y()));
}

// The binding holds the model by reference, so the model must outlive this widget.
PrintAlignAccessoryWidget::PrintAlignAccessoryWidget(PrintAlignAccessoryModel& model, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("alignAccessory"));
    setWindowTitle(QStringLiteral("Alignment"));
    auto* box = new QVBoxLayout(this);
    AlignmentBinding binding;
    binding.alignMode = [&model] { return model.alignMode(); };
    binding.setAlignMode = [&model](bool on) { model.setAlignMode(on); };
    binding.x = [&model] { return model.sliderX(); };
    binding.y = [&model] { return model.sliderY(); };
    binding.moved = [&model](double x, double y) { model.sliderChanged(x, y); };
    controls_ = new AlignmentControls(std::move(binding), this);
    box->addWidget(controls_);
}
