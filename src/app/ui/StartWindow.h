#pragma once

// The start window, shown while no company is open: a welcome line, the company files in groups (recent,
// backup and sample files) sorted by any column, and buttons to open the selected file, choose another,
// make a new company or quit. While the window is key it looks for changed recent files every second.

#include "app/document/DispatchWindowModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <functional>

class TFAppDelegate;

class DispatchWindowController : public QWidget {
    Q_OBJECT
public:
    // The one controller, made on first use.
    static DispatchWindowController& sharedInstance();

    // The delegate that opens files and makes new companies (not owned).
    void setDelegate(TFAppDelegate* delegate) { m_delegate = delegate; }
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

    // Shows the window unless a company is open; a minimised window stays minimised.
    void showDispatcherOrOtherWindow();
    void closeTheDispatchWindow();
    // Reloads the groups keeping the selection and the open groups.
    void refresh();
    // Sorts by the column as a click on its header does.
    void clickColumnHeader(int column);

    DispatchWindowModel& model() { return m_model; }
    QTreeView* outline() const { return m_outline; }
    QLabel* welcomeField() const { return m_welcome; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* quitButton() const { return m_quit; }
    bool refreshTimerRuns() const { return m_timer.isActive(); }
    // The index of the file with the path (column 0); invalid when it is not listed.
    QModelIndex indexOfFile(const QString& path) const { return m_model.itemFromURL(path); }

    void openSelectedFile();
    void chooseFile();
    void createNewFile();
    void doQuitButton();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // With no company open this is the program's only window: closing it quits, as Quit does.
    void closeEvent(QCloseEvent* event) override;

private:
    DispatchWindowController();
    void updateOpenButton();
    void openIndex(const QModelIndex& index);

    DispatchWindowModel m_model;
    QLabel* m_welcome;
    QTreeView* m_outline;
    QPushButton* m_open;
    QPushButton* m_choose;
    QPushButton* m_new;
    QPushButton* m_quit;
    QTimer m_timer;
    int m_sortColumn = DispatchWindowModel::FileNameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    TFAppDelegate* m_delegate = nullptr;
    std::function<void()> m_quitHandler;
};
