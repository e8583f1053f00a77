#pragma once

// File ▸ Export for Other Edition…: the save panel, the round-trip password sheet, the export of the closed
// company, the instructions document beside the file, and the result alert; the company is open again
// afterwards whatever happened.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace convert {

// The sheet that asks for the password the company's Admin user gets in the exported file, typed twice.
// OK stays refused while the two differ (two empty fields match).
class RoundTripPasswordWindowController : public QDialog {
    Q_OBJECT
public:
    explicit RoundTripPasswordWindowController(QWidget* parent = nullptr);
    QString password() const;

private:
    void update();

    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QPushButton* m_ok;
};

// The whole command; true when the file (and the archive, where asked for) was written.
bool ExportToTFWin(bool silent, bool restoreDesktop, bool accountantsCopy);

// Writes the instructions document beside the chosen file unless a file of its name is there; answers its
// path, or empty when none was written (best effort: a failure is only logged).
QString WriteExportInstructions(const QString& chosenFile);

// Registers the menu command's handler and the archive writer's place.
void InstallExportToOtherEdition();

} // namespace convert
