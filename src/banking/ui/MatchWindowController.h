#pragma once

// The account association window: the accounts of a statement file that no company account is paired
// with yet, each with a pick of the free company accounts of a fitting type (or a new one). Continue
// pairs the picked ones and stores the file; Cancel abandons it.

#include "core/base/NotificationBus.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class OFXRootController;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace banking {

class DLTWindowController;

class MatchWindowController : public QDialog {
    Q_OBJECT
public:
    explicit MatchWindowController(DLTWindowController& window);
    ~MatchWindowController() override;

    void setTFOImporter(OFXRootController* reader) { m_reader = reader; }
    // The rows of the file's unpaired accounts; with none the file is stored at once.
    void doAssociation();
    void refresh();
    void updateUI();
    void doContinueButton();
    void doCancelButton();
    // A new account becomes the row's pick when its type fits and it is free.
    void selectAccount(int16_t account, int row);

    struct Row {
        QString accountNumber;
        QString accountType; // capitalized
        QString accountGroup;
        QString pick; // empty: none
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QTableWidget* tableView() const { return m_table; }
    QComboBox* popupForRow(int row) const;
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* accountInstructions() const { return m_instructions; }

protected:
    void reject() override { doCancelButton(); }

private:
    void loadPopupMenu(int row);
    void picked(int row, int index);
    void emptyTable();

    DLTWindowController& m_window;
    OFXRootController* m_reader = nullptr;
    std::vector<Row> m_rows;
    int m_activeEditRow = -1;
    bool m_filling = false;
    NotificationCenter::Token m_newAccount = 0;
    QLabel* m_instructions = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace banking
