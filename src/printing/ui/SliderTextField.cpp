/*
 * Wraps a line edit as a whole-number field that reports its value through a signal and steps with
 * the arrow keys. An event filter sees the keys before the edit does, consuming Up and Down and
 * letting the others through. The step limits come from the attached slider, or from fixed
 * defaults without one.
 */
#include "printing/ui/SliderTextField.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>

// ---- The number field
// ----------------------------------------------------------------------------------------

SliderTextField::SliderTextField(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(edit_);
    edit_->setMaximumWidth(56);
    edit_->setValidator(new QIntValidator(-9999, 9999, edit_));
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    setValue(1);
    connect(edit_, &QLineEdit::editingFinished, this, [this] { Q_EMIT valueCommitted(value()); });
}

int SliderTextField::value() const {
    // Text that is not a number, such as an empty field or a lone minus sign, reads as 0.
    return edit_->text().trimmed().toInt();
}

void SliderTextField::setValue(int value) {
    edit_->setText(QString::number(value));
}

bool SliderTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The command reports the value shown; the step itself waits for the next report.
            Q_EMIT valueCommitted(value());
            const double minX = slider_ ? slider_->minXValue() : kNudgeMin;
            const double maxX = slider_ ? slider_->maxXValue() : kNudgeMax;
            // The value is read again after the signal, so a receiver that changed the field has
            // its change stepped. With 5 shown, Up reports 5 first and only then replaces it.
            setValue(NudgeFieldStep(value(), key->key() == Qt::Key_Up, int(minX), int(maxX)));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            Q_EMIT valueCommitted(value());
            // The key still reaches the edit, which may finish editing and report the same value
            // again, so receivers must accept repeats.
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
