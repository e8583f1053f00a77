#pragma once

// The report window's Memorize command: the replace question for a report that came from a memorized
// report, the name dialog for a new one, and the program's installation of memorized reports.

#include <QDialog>

class QLineEdit;
class ReportDefType;

// The name a new memorized report gets; the list itself deals with names already taken.
class MemRptNameDialog : public QDialog {
    Q_OBJECT
public:
    MemRptNameDialog(const QString& proposed, QWidget* parent);
    QString name() const;
    QLineEdit* nameField() const { return name_; }

private:
    QLineEdit* name_ = nullptr;
};

// Memorizes the report: replaces the memorized report it came from, or adds a new one under a name.
void RptMemorize(ReportDefType* report);

// The list's store hooks, the replay of memorized entries and the Memorize command.
void InstallMemorizedReports();
