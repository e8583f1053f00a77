#pragma once

// The online-banking settings of one account being edited: its institution, numbers and download method,
// where the user can only keep the method or switch downloading off. The window changes the edit buffer
// only; the account and its pending downloads change when the account's own edit window is saved.

#include <QDialog>

#include <memory>

struct AEdit;
class DLTConnection;
class QComboBox;
class QLabel;
class QPushButton;

namespace banking {

class EditOnlineAccountInfoWindowController : public QDialog {
    Q_OBJECT
public:
    EditOnlineAccountInfoWindowController(AEdit& edit, QWidget* parent);
    ~EditOnlineAccountInfoWindowController() override;

    // Runs the window modally; the buffer holds the outcome when it returns.
    void editOnlineAccountInfo();

    // Whether the window only tells how to enable online banking (the account is not set up).
    bool informsOnly() const { return m_informsOnly; }
    QComboBox* methodPopUp() const { return m_method; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void build();
    void save();
    void cancel();

    AEdit& m_edit;
    std::shared_ptr<DLTConnection> m_connection;
    bool m_informsOnly = false;
    QLabel* m_help = nullptr;
    QLabel* m_institution = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_routing = nullptr;
    QLabel* m_type = nullptr;
    QComboBox* m_method = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace banking
