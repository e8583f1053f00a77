#pragma once

// The renaming rules' windows: the list of every rule of the company file with its search field and New,
// Edit and Delete (one at a time, a sub-window of the company, behind the user's access and the "Renaming
// Rules" feature lock), and the sheet that creates or edits one rule on its own store connection, so that
// Cancel leaves the file as it was.

#include "banking/PayeeAliasRules.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class TFCompanyFileDoc;
class DLTConnection;

namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries

namespace banking {

// The user may use online banking; otherwise the no-access alert is shown.
bool BankingAccessAllowed();

class PayeeAliasEdit : public QDialog {
    Q_OBJECT
public:
    // Edits the rule (none: a new one of kind Contains) on a connection of its own; shown on the parent.
    PayeeAliasEdit(const store::ObjectPtr& rule, QWidget* parent);
    ~PayeeAliasEdit() override;

    // Runs the sheet until OK saved the rule or Cancel; true when saved.
    bool runSheet();
    void setPayee(const QString& text);
    // OK: the checks, then the rule saved; false when a check failed (the sheet stays).
    bool save();

    QLineEdit* payeeField() const { return m_payee; }
    QComboBox* kindPopup() const { return m_kind; }
    QRadioButton* renameButton() const { return m_rename; }
    QRadioButton* neverRenameButton() const { return m_never; }
    entries::TFComboBox* nameBox() const { return m_names; }
    QPushButton* okButton() const { return m_ok; }
    const store::ObjectPtr& rule() const { return m_rule; }

private:
    void build();
    void customerSelected();
    void renameChanged();
    void namesChanged();
    int32_t boxNameNumber() const;
    void updateOK();

    std::shared_ptr<DLTConnection> m_connection;
    store::ObjectPtr m_rule;
    int32_t m_remembered = 0;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> m_source;
    std::vector<NotificationCenter::Token> m_observers;

    QLineEdit* m_payee = nullptr;
    QComboBox* m_kind = nullptr;
    QRadioButton* m_rename = nullptr;
    QRadioButton* m_never = nullptr;
    entries::TFComboBox* m_names = nullptr;
    QPushButton* m_ok = nullptr;
};

class PayeeAliasListController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The window, made when there is none and the user may have it (role and feature lock); none else.
    static PayeeAliasListController* sharedInstance();
    static PayeeAliasListController* existingInstance();
    // Opens the window for the user (the menu command, the downloaded-transactions window).
    static PayeeAliasListController* showPayeeAliases();
    // The document action and the downloaded-transactions window's hooks.
    static void install();

    PayeeAliasListController(TFCompanyFileDoc* doc, const QString& lock);
    ~PayeeAliasListController() override;

    void reload();
    // The rules shown, after the search.
    const std::vector<PayeeAliasRow>& shownRows() const { return m_shown; }
    // The commands (also the menu items 114 edit, 116 new and 117 delete).
    void newPayee();
    void editSelected();
    void deleteSelected();
    bool handleMenuCommand(int32_t tag);
    bool validatesMenuCommand(int32_t tag) const;

    QLineEdit* searchField() const { return m_search; }
    QTableView* tableView() const { return m_table; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    void build();
    void refilter();
    void updateButtons();
    int selectedRow() const;
    void confirmDelete();
    void retitleMenus();

    TFCompanyFileDoc* m_doc = nullptr;
    std::vector<PayeeAliasRow> m_rows;
    std::vector<PayeeAliasRow> m_shown;
    QStandardItemModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_reloadPending = false;
};

} // namespace banking
