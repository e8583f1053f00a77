#pragma once

#include <QPushButton>

// A push button that looks and behaves like a hyperlink: blue underlined text and the pointing hand.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title = QString(), QWidget* parent = nullptr);

    // Sets the title and keeps the link look.
    void setTitle(const QString& title);
    void makeTextBlue();
};
