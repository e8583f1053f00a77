#pragma once

// The transaction center: the company's transactions by kind. The source list on the left offers the
// kinds under four headings; the table on the right shows the chosen kind's lines narrowed by the
// filter-by menu, the date range and the search, with a bold sum row at the bottom. A double-click opens
// the transaction. One window per company; it follows the target manager's notices and rebuilds the
// account filters when bank or credit-card accounts come or go.

#include "app/document/ToolbarActions.h"
#include "centers/sources/TransCenterSources.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QTreeView;
class TFCompanyFileDoc;

class WindowZoomer;

namespace centers {

// The columns of the transactions table, by identifier.
const QStringList& TransCenterColumnIDs();

class TransCenterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(SourceRows rows, QStringList sumKeys, QStringList visibleColumns);
    // The line of a row; none for the sum row.
    objects::TransactionTargetProxyPtr lineAt(int row) const;
    // The line is one of the rows shown.
    bool shows(const objects::TransactionTargetProxy& line) const;
    int lineCount() const { return int(m_rows.lines.size()); }
    bool isSumRow(int row) const { return row == lineCount() && !m_sumKeys.isEmpty(); }
    // The text a cell shows (also what the search looks at).
    QString cellText(int row, const QString& columnID) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    SourceRows m_rows;
    QStringList m_sumKeys;
    QStringList m_visible;
};

class TransactionCenterWindowController : public TFRegisteredWindowController,
                                          public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The open company's center, made when there is none, and shown.
    static TransactionCenterWindowController* showTransactionCenter();
    // Company > Transaction Center, the toolbar's and the saved desktop's stored command.
    static void install();

    explicit TransactionCenterWindowController(TFCompanyFileDoc* doc);
    ~TransactionCenterWindowController() override;

    // The localised "no access" title and text.
    static QString noUserAccessString();
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    const std::vector<SourceHeading>& sourceList() const { return m_headings; }
    // The selected source; none while a heading or nothing is selected.
    const TransactionSource* selectedSource() const;
    // [heading, source]
    std::pair<int, int> selectedPath() const { return m_path; }
    void selectSource(int heading, int source);

    QTreeView* sourceListView() const { return m_sourceView; }
    QTableView* transactionsView() const { return m_table; }
    TransCenterTableModel* transactionsModel() const { return m_model.get(); }
    QComboBox* filterByMenu() const { return m_filterBy; }
    QComboBox* dateMenu() const { return m_dates; }
    QLineEdit* searchField() const { return m_search; }
    QMenu* searchMenu() const { return m_searchMenu; }
    QLabel* searchCaption() const { return m_searchCaption; }
    QLabel* noAccessLabel() const { return m_noAccess; }
    QToolButton* addButton() const { return m_addButton; }
    QSplitter* splitView() const { return m_split; }
    // Zooms to the room the docked company toolbar leaves, or back.
    WindowZoomer* zoomer() const { return m_zoomer; }
    // The search column's caption suffix (" Name"); empty for all columns.
    const QString& searchCategory() const { return m_searchCategory; }
    void setSearchColumn(const QString& columnID); // empty: all columns

    // Opens the transaction of the row, as a double-click does.
    void doubleClickRow(int row);
    void creditCardCredit();
    void billCredit();

    // The account filters are built again from the company's accounts (notices of accounts).
    void updateChecksFilter();
    void updateCreditCardFilter();

private:
    void build();
    void buildSourceList();
    void applyDividerLimits();
    void observe();
    void sourceChanged();
    void updateSearchMenu();
    void reloadRows();
    void scheduleReload();
    void fillFilterBy();
    void updateAccountFilters(AccountFilterKind kind);
    TransactionSource* mutableSelected();

    TFCompanyFileDoc* m_doc;
    std::vector<SourceHeading> m_headings;
    std::pair<int, int> m_path{-1, -1};
    std::unique_ptr<QStandardItemModel> m_sourceModel;
    std::unique_ptr<TransCenterTableModel> m_model;
    QTreeView* m_sourceView = nullptr;
    QTableView* m_table = nullptr;
    QComboBox* m_filterBy = nullptr;
    QComboBox* m_dates = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_searchButton = nullptr;
    QMenu* m_searchMenu = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_searchCaption = nullptr;
    QLabel* m_noAccess = nullptr;
    QToolButton* m_addButton = nullptr;
    QSplitter* m_split = nullptr;
    QString m_searchColumn;
    QString m_searchCategory;
    bool m_reloadPending = false;
    bool m_syncing = false;
    std::vector<NotificationCenter::Token> m_observers;
    WindowZoomer* m_zoomer = nullptr;
};

} // namespace centers
