#pragma once

// The window that asks, when a company opens, which of the due memorized transactions to enter now:
// one ticked row per transaction (a group's members each with the group's date and frequency), sortable
// by its columns. OK answers the ticked rows' record numbers in the order shown; Cancel or closing the
// window answers none.

#include "centers/sources/MemTxSelectRows.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class QTableView;

namespace centers {

class MemTxSelectModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTxSelectModel(std::vector<MemTxSelectRow> rows, QObject* parent = nullptr);
    const std::vector<MemTxSelectRow>& rows() const { return m_rows; }
    void setAll(bool mark);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<MemTxSelectRow> m_rows;
};

class MemTransSelectionWindowController : public QDialog {
    Q_OBJECT
public:
    MemTransSelectionWindowController(std::vector<MemTxSelectRow> rows, QWidget* parent = nullptr);
    ~MemTransSelectionWindowController() override;

    // Runs the window modally; the chosen record numbers.
    std::vector<int32_t> selectedMemTrans();

    QTableView* table() const { return m_table; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    MemTxSelectModel* model() const { return m_model.get(); }

    // Fills the entering services' selection window (done at start-up).
    static void install();

private:
    std::unique_ptr<MemTxSelectModel> m_model;
    QTableView* m_table = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<int32_t> m_result;
};

} // namespace centers
