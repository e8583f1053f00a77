/*
 * Cells are edited through a picker field, and the table asks that field in both commitData() and
 * closeEditor() whether its text may stand. A refusal leaves the model unchanged and the editor
 * open. The delegate makes a new picker for each editor, fills the field from the model and writes
 * its text back.
 */
#include "entries/ui/TFTableView.h"

#include "entries/ui/TFComboBox.h"

#include <QKeyEvent>

namespace entries {

namespace {

// The editor's picker lives as long as the editor.
class CellComboBox : public TFComboBox {
public:
    CellComboBox(std::unique_ptr<TFComboBoxDelegate> source, QWidget* parent)
        : TFComboBox(parent), m_source(std::move(source)) {
        setDataSource(m_source.get());
        if (m_source)
            m_source->registerForNotifications();
    }
    // The picker member is destroyed before the base class part, whose destructor would still call
    // it; detaching it here prevents that.
    ~CellComboBox() override { setDataSource(nullptr); }

private:
    std::unique_ptr<TFComboBoxDelegate> m_source;
};

} // namespace

TFComboBoxItemDelegate::TFComboBoxItemDelegate(SourceMaker maker, QObject* parent)
    : QStyledItemDelegate(parent), m_maker(std::move(maker)) {}

QWidget* TFComboBoxItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex&) const {
    auto* box = new CellComboBox(m_maker ? m_maker() : nullptr, parent);
    box->setFrame(false);
    return box;
}

void TFComboBoxItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<TFComboBox*>(editor)) {
        if (box->dataSource())
            box->dataSource()->loadComboList();
        box->setText(index.data(Qt::EditRole).toString());
        // With the whole text selected, the first character typed replaces the old entry.
        box->selectAll();
    }
}

void TFComboBoxItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const {
    if (auto* box = qobject_cast<TFComboBox*>(editor))
        model->setData(index, box->text(), Qt::EditRole);
}

bool TFComboBoxItemDelegate::eventFilter(QObject* editor, QEvent* event) {
    // While the pop-up is open its keys belong to the picker.
    auto* box = qobject_cast<TFComboBox*>(editor);
    // False passes the key on to the field's own filter, where Return takes the highlighted row.
    // The base class would instead end the edit on Return, Tab or Escape.
    if (box && event->type() == QEvent::KeyPress && box->isExpanded())
        return false;
    return QStyledItemDelegate::eventFilter(editor, event);
}

TFTableView::TFTableView(QWidget* parent) : QTableView(parent) {
    // CurrentChanged opens an editor as soon as the current cell moves, so the user can go from
    // cell to cell without starting each edit.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

// A commit is normally followed by closeEditor(), which asks again; the field remembers an
// accepted text, so the picker is asked once.
void TFTableView::commitData(QWidget* editor) {
    auto* box = qobject_cast<TFComboBox*>(editor);
    if (box && !box->endEditing())
        return;
    QTableView::commitData(editor);
}

void TFTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    auto* box = qobject_cast<TFComboBox*>(editor);
    if (box && !box->endEditing()) {
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

TFTableDelegate::TFTableDelegate(QStringList data, int columns, QObject* parent)
    : QAbstractTableModel(parent), m_data(std::move(data)), m_columns(columns) {}

int TFTableDelegate::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_data.size());
}

int TFTableDelegate::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant TFTableDelegate::data(const QModelIndex& index, int role) const {
    // The column is not looked at, so a row shows its one string in each column.
    if (!index.isValid() || index.row() >= m_data.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_data[index.row()];
}

bool TFTableDelegate::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_data.size() || role != Qt::EditRole)
        return false;
    m_data[index.row()] = value.toString();
    Q_EMIT dataChanged(index, index);
    return true;
}

// Without the editable flag the view would open no editor for the cell.
Qt::ItemFlags TFTableDelegate::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

} // namespace entries
