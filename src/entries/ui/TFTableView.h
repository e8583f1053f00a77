#pragma once

// Tables whose cells pick list entries: the item delegate edits a cell with a list-entry picker, and the
// table asks that picker before it lets the editor go, so a cell keeps its editor while its text names
// nothing. TFTableDelegate is a table of strings, one per row, shown in every column.

#include "entries/TFComboBoxDelegate.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>

namespace entries {

class TFComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Makes the picker of a cell's editor; the editor owns it.
    using SourceMaker = std::function<std::unique_ptr<TFComboBoxDelegate>()>;
    explicit TFComboBoxItemDelegate(SourceMaker maker, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    SourceMaker m_maker;
};

class TFTableView : public QTableView {
    Q_OBJECT
public:
    explicit TFTableView(QWidget* parent = nullptr);

protected:
    // A picker cell whose text names nothing keeps its editor.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
};

class TFTableDelegate : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFTableDelegate(QStringList data = {}, int columns = 1, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const QStringList& rows() const { return m_data; }

private:
    QStringList m_data;
    int m_columns;
};

} // namespace entries
