#pragma once

#include <QPushButton>

// A button of an alert window: it always shows the arrow cursor, whatever the window around it asks for.
class AlertCB : public QPushButton {
public:
    explicit AlertCB(const QString& text = QString(), QWidget* parent = nullptr) : QPushButton(text, parent) {
        setCursor(Qt::ArrowCursor);
    }
};
