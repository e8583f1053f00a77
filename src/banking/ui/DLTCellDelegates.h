#pragma once

// The cells of the downloaded-transactions table: the match image with its tool tip, and the payee and
// account cells edited with a combo box over the names and accounts lists.

#include <QStyledItemDelegate>

namespace entries {
class TFEdListComboBoxDataSource;
}

namespace banking {

class DLTWindowController;

class DLTMatchImageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

class DLTComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DLTComboDelegate(DLTWindowController& window, entries::TFEdListComboBoxDataSource& source, int maxLength,
                     QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    DLTWindowController& m_window;
    entries::TFEdListComboBoxDataSource& m_source;
    int m_maxLength;
};

} // namespace banking
