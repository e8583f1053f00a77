#pragma once

#include <QMainWindow>

#include <functional>

// The program's main window. It starts empty; areas add their menus and views to it.
class TFMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMainWindow(QWidget* parent = nullptr);

    // Asked when the user closes the window: true lets the program quit, false keeps it running.
    void setQuitHandler(std::function<bool()> handler) { quitHandler_ = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> quitHandler_;
};
