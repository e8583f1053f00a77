#pragma once

// The transaction pane of a center as the user sees it: the show, filter-by and date menus and the
// new-transaction button over the table of the selection's lines, with the text shown when there are
// none. The menus' choices and each kind's table header are kept; recorded lines patch the rows. The
// customer and the vendor center each hold one.

#include "centers/names/ui/CenterPaneTable.h"
#include "core/base/NotificationBus.h"

#include <QObject>

#include <functional>

class QComboBox;
class QLabel;
class QTableView;
class QToolButton;
class QWidget;

namespace centers {

class CenterPaneView : public QObject {
    Q_OBJECT
public:
    // The names whose lines the pane shows (the center's selection).
    using Selection = std::function<std::vector<objects::EdListItemPtr>()>;
    // The new-transaction button's items: tag and title; enabled and performed through the center.
    struct NewItems {
        std::vector<std::pair<int, QString>> items;
        std::function<bool(int tag)> enabled;
        std::function<void(int tag)> perform;
    };

    CenterPaneView(CenterTransactionPane& pane, QStringList columnIDs, Selection selection,
                   QObject* parent = nullptr);
    ~CenterPaneView() override;

    // The pane's widget; once.
    QWidget* makeWidget(NewItems newItems);
    // The stored choices into the menus, then the menus follow the user.
    void fillMenus();
    // The lines of the selection anew.
    void refresh();
    // The shown kind's filter-by items were replaced: the menu lists them with the pane's choice.
    void filterItemsChanged();
    // Follows recorded lines while alive() answers true.
    void observeLines(std::function<bool()> alive);
    // Opens the row's transaction, as a double-click on the table does.
    void doubleClickTransaction(int row);

    CenterPaneTableModel* model() const { return m_model.get(); }
    QTableView* table() const { return m_table; }
    QComboBox* showMenu() const { return m_showMenu; }
    QComboBox* filterByMenu() const { return m_filterByMenu; }
    QComboBox* dateMenu() const { return m_dateMenu; }
    QToolButton* addButton() const { return m_addButton; }
    QLabel* noTransactionsText() const { return m_noTransactions; }

private:
    void showChanged();
    void fillFilterBy();
    void saveTableHeader();
    void restoreTableHeader();
    void rowsChanged();
    void fitColumns();
    void lineNotice(const TFNotice& notice, bool removed);

    CenterTransactionPane& m_pane;
    std::unique_ptr<CenterPaneTableModel> m_model;
    Selection m_selection;
    QTableView* m_table = nullptr;
    QComboBox* m_showMenu = nullptr;
    QComboBox* m_filterByMenu = nullptr;
    QComboBox* m_dateMenu = nullptr;
    QToolButton* m_addButton = nullptr;
    QLabel* m_noTransactions = nullptr;
    std::vector<NotificationCenter::Token> m_observers;
    std::function<bool()> m_alive;
    bool m_syncingMenus = false;
    bool m_restoringHeader = false;
};

} // namespace centers
