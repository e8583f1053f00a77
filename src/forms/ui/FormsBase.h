#pragma once

// The form view: the flipped content view of a form window. It turns the toolkit's events into the
// window messages the form window's procedure takes (paint 3 inside the drawing focus, size 6, mouse down
// 16, scroll wheel 28, key down 8 or 9 for the accelerator codes) with Qt's keys mapped to the codes the
// form engine uses, and it keeps Tab for the form: the form manager, not Qt's focus chain, decides where
// the focus goes.

#include "core/AlertService.h"
#include "forms/FormTypes.h"

#include <QWidget>

#include <cstdint>

class QKeyEvent;

class FormsBase : public QWidget {
    Q_OBJECT
public:
    explicit FormsBase(QWidget* parent = nullptr);

    // The form engine's key code of a key press; 0 for a press that carries none (a lone modifier).
    static uint16_t remapKey(const QKeyEvent& event);
    // The window message a key code goes as: 9 for 1360..1395, else 8.
    static int16_t keyMessage(uint16_t code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    TFWindowRef glueWindow() const;
    void mouseDown(QMouseEvent* event, int clickCount);
};
