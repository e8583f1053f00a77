#pragma once

// The windows of opening and closing a company: the start window (recent company files, Open, Choose
// File…, New Company…, Quit), the File menu of the main window with the company's name in its title,
// the owner login and the file panels the open asks for.

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QMainWindow;
class TFAppDelegate;

class StartWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartWindow(QWidget* parent = nullptr);

    // Lists the recent company files that still exist.
    void refresh();
    QListWidget* recentList() const { return recent_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* quitButton() const { return quit_; }
    void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

    // Opens a company file, showing why when it cannot be opened.
    static bool openCompanyFile(const QString& path);

private:
    QListWidget* recent_;
    QPushButton* open_;
    QPushButton* choose_;
    QPushButton* new_;
    QPushButton* quit_;
    std::function<void()> quitHandler_;
};

// The one start window of the program (made on first use).
StartWindow& TheStartWindow();

// Registers the windows with the delegate and the open, and gives the main window its File menu and
// its title.
void InstallCompanyUI(TFAppDelegate& delegate, QMainWindow& mainWindow);
