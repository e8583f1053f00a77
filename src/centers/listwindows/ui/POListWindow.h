#pragma once

// The purchase-order list window (Vendors > Open Purchase Orders): the company's purchase orders with
// a search field and the All / Open view, New, Edit (or a double-click) and Delete through the
// transaction engine. One per company; the saved desktop and the toolbar reopen it.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/POList.h"
#include "core/base/NotificationBus.h"
#include "dict/BatchCommand.h"
#include "kit/TFWindowController.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTableView;
class TFMenuItem;

namespace centers {

class PurchaseOrderListWindowController : public TFRegisteredWindowController,
                                          public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    PurchaseOrderListWindowController();
    ~PurchaseOrderListWindowController() override;

    // The company's window brought forward, or a new one; none without an open company.
    static PurchaseOrderListWindowController* showPurchaseOrderList();
    // Vendors > Open Purchase Orders and the purchase-order list's batch command open it; its stored
    // command reopens it. Once.
    static void install();

    QTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* viewMenu() const { return m_view; }
    QMenu* actionMenu() const { return m_actions; }
    const std::vector<PurchaseOrderRow>& rows() const { return m_rows; }
    std::vector<PurchaseOrderRow> selectedRows() const;

    PurchaseOrderValidation validate(int tag) const;
    // True when the command was the window's.
    bool handleMenuCommand(int tag);
    // The rows again from the record's list, narrowed by the search.
    void refetch();
    // The record's list made again for the view chosen, then the rows.
    void rebuildList();
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;
    // A message to the list's pop-up procedure, its record holding the rows and the selected row.
    intptr_t popupMessage(int16_t message, intptr_t a = 0, intptr_t b = 0);

    // ---- The main menu's items while the window is key
    bool respondsToAction(const QString& action) const;
    bool performAction(const QString& action, TFMenuItem* sender);
    int8_t validateItem(TFMenuItem& item);

private:
    void build();
    void fillActionMenu();
    void validateActionMenu(bool menuOpen);
    void retitleMainMenus();
    void viewChosen(int index);
    // Print, e-mail as PDF or save as text: the rows shown, through the program's list outputs.
    void output(int tag);
    void selectionChanged();
    // The rows (or the list) again once the current event is done; one pending reload at a time.
    void queueReload();
    // Typed letters select the first row whose vendor starts with them; Return opens the selected
    // purchase order, or a new one when none is selected.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_search = nullptr;
    QComboBox* m_view = nullptr;
    QTableView* m_table = nullptr;
    QMenu* m_actions = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::vector<Filter> m_filters;
    std::vector<PurchaseOrderRow> m_rows;
    PoInfo m_info;
    PopUpList m_popup;
    // The rows selected last, by line; an empty choice is kept only while no search is typed.
    std::vector<int32_t> m_lastSelected;
    std::vector<NotificationCenter::Token> m_observers;
    int m_syncing = 0;
    bool m_reloadQueued = false;
    bool m_rebuildQueued = false;
};

class PurchaseOrderListDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override { m_window = PurchaseOrderListWindowController::showPurchaseOrderList(); }
    QByteArray encodeWithCoder() const override;
    PurchaseOrderListWindowController* window() const { return m_window; }

private:
    PurchaseOrderListWindowController* m_window = nullptr;
};

} // namespace centers
