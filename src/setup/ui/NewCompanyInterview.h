#pragma once

// The new-company interview: one application-modal window of five pages ("0" to "4") over the set-up
// controller. Leaving page "1" makes and opens the company file, leaving page "2" builds it; a failure
// keeps the page with the reason shown. Cancel, or closing before the last page, removes what the
// interview made.

#include "setup/NewCompanySetup.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TFAppDelegate;

namespace setup {

class StarterAccountsModel;
class SalesTaxItemsModel;

class NewCompanyInterview : public QDialog {
    Q_OBJECT
public:
    explicit NewCompanyInterview(NewCompanySetupController& controller, QWidget* parent = nullptr);
    ~NewCompanyInterview() override;

    int currentTabNumber() const { return m_page; }
    bool canCreateCompany() const;
    QTableView* accountsTable() const { return m_accounts; }
    QTableView* salesTaxTable() const { return m_salesTax; }
    NewCompanySetupController& controller() { return m_controller; }

    void nextTab();
    void previousTab();
    void expertTab();
    void addSalesTaxItem();
    void editSelectedTaxItem();
    void deleteSelectedTaxItem();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePage0();
    QWidget* makePage1();
    QWidget* makePage2();
    QWidget* makePage3();
    QWidget* makePage4();
    void showPage(int page);
    void populateTab3();
    void openItemEditWindow(int16_t recNum);
    void releaseSheets();
    bool runSaveHandler();
    bool checkFederalID();
    void updateControls();
    void showError(const QString& text);
    bool nameIsFreeOrAccepted();
    void takeSalesTaxItems();
    void finishClose(bool cancelled);

    NewCompanySetupController& m_controller;
    int m_page = 1;
    bool m_closed = false;
    bool m_checkingID = false;
    // The sales-tax page was asked for from the identity page: it follows the industry page.
    bool m_taxPageAsked = false;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_legalName = nullptr;
    QLineEdit* m_taxID = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QComboBox* m_taxForm = nullptr;
    QComboBox* m_country = nullptr;
    QComboBox* m_fiscalStart = nullptr;
    QComboBox* m_taxStart = nullptr;
    QDateEdit* m_startDate = nullptr;
    QComboBox* m_industry = nullptr;
    QTableView* m_accounts = nullptr;
    QTableView* m_salesTax = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_path = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_expert = nullptr;
    QPushButton* m_next = nullptr;
    std::unique_ptr<StarterAccountsModel> m_accountsModel;
    std::unique_ptr<SalesTaxItemsModel> m_salesTaxModel;
};

// Runs the interview to its end; with closeFirst the open company is closed before.
void StartupInterview(bool closeFirst);
// Fills the delegate's interview hooks.
void InstallNewCompanyInterview(TFAppDelegate& delegate);

} // namespace setup
