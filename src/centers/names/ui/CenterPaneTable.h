#pragma once

// The table of a center's transaction pane: the pane's rows under the columns of every kind (the kind's
// own shown, the others hidden), with a bold total row of the kind's sums when their columns show.

#include "centers/names/CenterTransactionPane.h"

#include <QAbstractTableModel>

class QTableView;

namespace centers {

class CenterPaneTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column identifiers in table order; nameColumn is "customerName" or "vendorName".
    CenterPaneTableModel(CenterTransactionPane& pane, QStringList columnIDs, QObject* parent = nullptr);

    const QStringList& columnIDs() const { return m_ids; }
    // The pane's rows changed (the columns stay).
    void reset();
    objects::TransactionTargetProxyPtr lineAt(int row) const;
    bool isSumRow(int row) const;
    QString cellText(int row, const QString& columnID) const;
    // Shows exactly the kind's columns on the table.
    void showKindColumns(QTableView* table) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int paneRowCount() const;

    CenterTransactionPane& m_pane;
    QStringList m_ids;
    // The rows as the views last heard of them.
    int m_rows = 0;
};

} // namespace centers
