#pragma once

#include <QMainWindow>

// The program's main window. It starts empty; areas add their menus and views to it.
class TFMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMainWindow(QWidget* parent = nullptr);
};
