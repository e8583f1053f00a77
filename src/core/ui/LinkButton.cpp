#include "core/ui/LinkButton.h"

LinkButton::LinkButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    makeTextBlue();
}

void LinkButton::setTitle(const QString& title) {
    setText(title);
    makeTextBlue();
}

void LinkButton::makeTextBlue() {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            p.setColor(group, role, QColor(Qt::blue));
    setPalette(p);
}
