#pragma once

// The automatic import's list window: each manifest with its title, creation date, files and state (its
// error, or the processed mark), and the Import button that imports the chosen ones (all waiting ones
// when none is chosen).

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace exchange {

class AutoImportController;

class ImportListWindow : public QWidget {
    Q_OBJECT
public:
    explicit ImportListWindow(AutoImportController& controller, QWidget* parent = nullptr);
    void refresh();
    void importChosen();
    QTreeWidget* list() const { return list_; }
    QPushButton* importButton() const { return import_; }

private:
    AutoImportController& controller_;
    QTreeWidget* list_;
    QPushButton* import_;
};

// The window of the running controller; null until the first announcement.
ImportListWindow* CurrentImportListWindow();
void InstallAutoImportWindow();

} // namespace exchange
