#pragma once

// The form view: the flipped content view of a form window. It turns the toolkit's events into the
// window messages the form window's procedure takes (paint 3 inside the drawing focus, size 6, mouse down
// 16, scroll wheel 28, key down 8 or 9 for the accelerator codes) with Qt's keys mapped to the codes the
// form engine uses, and it keeps Tab for the form: the form manager, not Qt's focus chain, decides where
// the focus goes. A click moves the focus only through the form either: the object being left ends its
// editing first (and may refuse, keeping the focus), so no typed text is lost to the mouse.

#include "core/base/AlertService.h"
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

    // A control the form engine shows takes no focus from a click of its own: a button's action asks the
    // form first, and a self-drawing view's click reaches the form through this view.
    static void keepClickFocusForForm(QWidget* control);
    // How a control's press reaches the form before the control. FormClick (text controls): the press
    // is the form's click, and goes on to the control only when the form gave it the focus. FocusRequest
    // (check boxes, radio buttons): the object asks for the focus, and takes it before it acts. A refusal
    // leaves the focus where it was and eats the press.
    enum class ClickRoute : int { FormClick = 1, FocusRequest = 2 };
    static void routeClicksThroughForm(QWidget* control, ClickRoute route = ClickRoute::FormClick);
    // Puts a form object's control under the rule that fits it: text controls (a combo box's text
    // field too) by FormClick, check boxes and radio buttons by FocusRequest, the rest no click focus.
    static void applyClickRule(QWidget* control);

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
