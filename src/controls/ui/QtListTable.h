#pragma once

// The table a list hosts in table mode: a table view inside the list's view, over the list as its data
// source, with scroll bars that show only when needed. A row chosen in it (click or arrow key) becomes the
// list's selection; a double click is the list's double click.

#include "forms/ListObj.h"

#include <QPointer>
#include <QTableView>

class QWidget;

class QtListTable : public QObject, public ListTableView {
    Q_OBJECT
public:
    QtListTable(ListObj& list, QWidget& host, const ListTableSetup& setup);
    ~QtListTable() override;
    QtListTable(const QtListTable&) = delete;
    QtListTable& operator=(const QtListTable&) = delete;

    void reload() override;
    void setFrame(const QRectF& frame) override;
    int32_t rowAt(const QPointF& point) const override;
    void selectRow(int32_t row) override;
    void scrollToRow(int32_t row) override;

    QTableView* table() const { return table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeRow(int row);

    ListObj& list_;
    QPointer<QWidget> host_;
    ListObjTableModel model_;
    QPointer<QTableView> table_;
    bool syncing_ = false;
};

// Makes the tables of table-mode lists in the lists' views.
void InstallQtListTables();
