#pragma once

// The customer center: the customer list (customers and jobs) beside the selected entry's details and
// its transactions, narrowed by the show, filter-by and date menus, with a total row; the same window
// toggles to the list alone. One per company; Customers > Customer Center, the toolbar, the saved desktop
// and the names list's Show List for customers open it.

#include "centers/names/CustomerCenterLogic.h"
#include "centers/names/ui/NameCenterWindow.h"

#include <QPointer>

class QComboBox;
class QDialog;
class QPushButton;
class QTableView;
class QToolButton;

namespace centers {

class CustomerCenterWindowController : public NameCenterWindowController {
    Q_OBJECT
public:
    // The company's center, made when there is none, in the mode asked, with the entry selected (0: keep
    // the selection); none when no company is open or the user may not open the names list.
    static CustomerCenterWindowController* showCustomerCenterWithSelection(qint16 itemID, bool listOnly);
    static CustomerCenterWindowController* showCustomerCenter();
    static CustomerCenterWindowController* showCustomerList();
    // The center with the help of the first address-book synchronisation over it.
    static CustomerCenterWindowController* showCustomerCenterWithSyncHelp();
    // Customers > Customer Center, the stored command, the names list's opener for customers. Once.
    static void install();

    explicit CustomerCenterWindowController(bool listOnly);

    CustomerCenterLogic& customerLogic() const { return static_cast<CustomerCenterLogic&>(logic()); }
    CenterPaneTableModel* paneModel() const { return m_paneView->model(); }
    QTableView* transactionTable() const { return m_paneView->table(); }
    QComboBox* showMenu() const { return m_paneView->showMenu(); }
    QComboBox* filterByMenu() const { return m_paneView->filterByMenu(); }
    QComboBox* dateMenu() const { return m_paneView->dateMenu(); }
    QToolButton* addTransactionButton() const { return m_paneView->addButton(); }
    QLabel* noTransactionsText() const { return m_paneView->noTransactionsText(); }

    // Opens the line's transaction, as a double-click on the table does.
    void doubleClickTransaction(int row);
    QDialog* syncHelpSheet() const { return m_syncHelp; }

protected:
    QUrl mapUrl(const MapRequest& request) const override { return CustomerMapUrl(request); }
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    std::vector<std::pair<int, QString>> ownCommands() const override;
    void hideSecondaryListColumns(bool hide) override;
    void observe() override;
    void refreshDetail() override;

private:
    QPointer<QDialog> m_syncHelp;
};

} // namespace centers
