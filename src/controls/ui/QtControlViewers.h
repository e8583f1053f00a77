#pragma once

// The widgets of the simple controls behind the viewer seam: push and toggle buttons, check boxes and
// radio buttons whose clicks and Space reach their object's action, labels with the object's alignment,
// colours and font, icon image views, and list scroll bars whose parts report to their object. Keys a
// button does not use (arrows, Tab, accelerators) go on to the form view, so the form decides what
// they do. Radio buttons are not grouped by Qt: the form clears a group when one of its buttons acts.

#include "controls/FormControlViewer.h"
#include "controls/ui/QtFormViewer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

class FormsCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class FormsRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A click on a button that is on leaves it on.
    void nextCheckState() override;
};

class FormsPushButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class QtControlViewer : public QtFormViewer, public FormControlExtras {
public:
    QtControlViewer(QWidget* widget, int16_t controlType, bool adopted);

    double doubleValue() const override { return value_; }
    void setDoubleValue(double value) override;
    double knobProportion() const override { return knob_; }
    void setKnobProportion(double proportion) override;
    void setImage(const QImage& image) override;
    void setTextAlignment(Qt::Alignment alignment) override;
    void setTextColor(const QColor& color) override;
    void setBackgroundColor(const std::optional<QColor>& color) override;
    void setTextFont(const QFont& font) override;

    // The scroller's steps in Qt's integer range.
    static constexpr int kScrollerSteps = 10000;

private:
    QPointer<QWidget> widget_;
    double value_ = 0;
    double knob_ = 0;
};

// Registers a factory that makes the simple controls' widgets and hands every other request to the
// factory registered before it (call it after InstallQtFormViewers).
void InstallQtControlViewers();
