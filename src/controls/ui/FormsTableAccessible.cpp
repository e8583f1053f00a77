#include "controls/ui/FormsTableAccessible.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "forms/FormObj.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

namespace {

class GridAccessible;

// One cell of the grid: the text it shows, its row and its column among the visible columns.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(GridAccessible* grid, int row, int column) : grid_(grid), row_(row), column_(column) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    // QAccessibleTableCellInterface.
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    GridAccessible* grid_;
    int row_;
    int column_;
};

// One row; its text says nothing of the row (as the plain table's rows), its children are its cells.
class GridRowAccessible : public QAccessibleInterface {
public:
    GridRowAccessible(GridAccessible* grid, int row) : grid_(grid), row_(row) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("test") : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Row; }
    QAccessible::State state() const override { return {}; }

private:
    GridAccessible* grid_;
    int row_;
};

// The grid of a table object's view.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~GridAccessible() override {
        for (const auto& [key, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        for (const auto& [key, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }

    PeloraTable* grid() const {
        auto* object = dynamic_cast<FOTable*>(FormObjOf(widget()));
        return object ? object->peloraTable() : nullptr;
    }
    // The grid's visible columns, by their index among all columns.
    std::vector<size_t> visibleColumns() const {
        std::vector<size_t> out;
        if (PeloraTable* t = grid())
            for (size_t i = 0; i < t->fields().size(); ++i)
                if (t->fields()[i].colVisible())
                    out.push_back(i);
        return out;
    }
    QString cellText(int row, int column) const {
        PeloraTable* t = grid();
        const std::vector<size_t> columns = visibleColumns();
        if (!t || row < 0 || row >= t->rows() || column < 0 || size_t(column) >= columns.size())
            return QString();
        uint32_t blank = 0;
        TableRowBuffer* record = TableShownRecord(t, row, &blank);
        const size_t field = columns[size_t(column)];
        if (field < 32 && (blank & (1u << field)))
            return QString();
        return TableCellShownText(t, row, field, record).value_or(QString());
    }
    int checkState(int row, int column) const {
        PeloraTable* t = grid();
        const std::vector<size_t> columns = visibleColumns();
        if (!t || row < 0 || row >= t->rows() || column < 0 || size_t(column) >= columns.size())
            return 0;
        const PeloraTableField& f = t->fields()[columns[size_t(column)]];
        return f.isCheck() ? TableCellCheckState(f, TableShownRecord(t, row, nullptr)) : -1;
    }
    QString columnTitle(int column) const {
        PeloraTable* t = grid();
        const std::vector<size_t> columns = visibleColumns();
        if (!t || column < 0 || size_t(column) >= columns.size())
            return QString();
        return t->fields()[columns[size_t(column)]]
            .identifier.split(QLatin1Char('\n'))
            .join(QLatin1Char(' '));
    }
    bool rowIsOpen(int row) const {
        PeloraTable* t = grid();
        return t && t->curRowIsOpen && t->textRow == row;
    }
    // A cell's place on the screen: its column's share of its row.
    QRect cellRect(int row, int column) const {
        PeloraTable* t = grid();
        const std::vector<size_t> columns = visibleColumns();
        if (!t || row < 0 || column < 0 || size_t(column) >= columns.size())
            return QRect();
        QRectF line = ListItemToRect(*t, row, 1, true);
        double left = line.left();
        for (size_t i = 0; i < size_t(column); ++i)
            left += t->fields()[columns[i]].width;
        line.setLeft(left);
        line.setWidth(t->fields()[columns[size_t(column)]].width);
        return toScreen(line);
    }
    QRect rowRect(int row) const {
        PeloraTable* t = grid();
        return t ? toScreen(ListItemToRect(*t, row, 1, true)) : QRect();
    }

    QAccessibleInterface* rowInterface(int row) const {
        return cached(rows_, {row, 0}, [&] {
            return static_cast<QAccessibleInterface*>(
                new GridRowAccessible(const_cast<GridAccessible*>(this), row));
        });
    }
    QAccessibleInterface* cellInterface(int row, int column) const {
        return cached(cells_, {row, column}, [&] {
            return static_cast<QAccessibleInterface*>(
                new GridCellAccessible(const_cast<GridAccessible*>(this), row, column));
        });
    }

    // QAccessibleInterface.
    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < rowCount() ? rowInterface(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [key, id] : rows_)
            if (QAccessible::accessibleInterface(id) == child)
                return key.first < rowCount() ? key.first : -1;
        return -1;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString& action) const override {
        return action == pressAction() ? QStringLiteral("Press to select first cell of table") : QString();
    }
    // Press selects the first row's first field.
    void doAction(const QString& action) override {
        if (PeloraTable* t = grid(); t && action == pressAction())
            t->selectRow(0, true, -1);
    }

    // QAccessibleTableInterface.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return cellInterface(row, column);
    }
    int columnCount() const override { return int(visibleColumns().size()); }
    int rowCount() const override {
        PeloraTable* t = grid();
        return t ? int(t->rows()) : 0;
    }
    QString columnDescription(int column) const override { return columnTitle(column); }
    QString rowDescription(int) const override { return QString(); }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override {
        PeloraTable* t = grid();
        return t && t->curRowIsOpen && t->textRow >= 0 ? 1 : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        PeloraTable* t = grid();
        return selectedRowCount() == 1 ? QList<int>{int(t->textRow)} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return rowIsOpen(row); }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    using Key = std::pair<int, int>;
    template <class Make>
    static QAccessibleInterface* cached(std::map<Key, QAccessible::Id>& cache, Key key, Make make) {
        auto found = cache.find(key);
        if (found == cache.end())
            found = cache.emplace(key, QAccessible::registerAccessibleInterface(make())).first;
        return QAccessible::accessibleInterface(found->second);
    }
    // The grid draws in its view's form-view coordinates.
    QRect toScreen(const QRectF& r) const {
        auto* object = FormObjOf(widget());
        const QPointF origin = object ? object->rect().topLeft() : QPointF();
        return QRect(widget()->mapToGlobal((r.topLeft() - origin).toPoint()), r.size().toSize());
    }

    mutable std::map<Key, QAccessible::Id> rows_;
    mutable std::map<Key, QAccessible::Id> cells_;
};

bool GridCellAccessible::isValid() const {
    return grid_ && grid_->isValid() && row_ < grid_->rowCount() && column_ < grid_->columnCount();
}
QWindow* GridCellAccessible::window() const {
    return grid_ ? grid_->window() : nullptr;
}
QAccessibleInterface* GridCellAccessible::parent() const {
    return grid_ ? grid_->rowInterface(row_) : nullptr;
}
QString GridCellAccessible::text(QAccessible::Text t) const {
    if (!grid_)
        return QString();
    switch (t) {
    case QAccessible::Name:
    case QAccessible::Value:
        return grid_->cellText(row_, column_);
    case QAccessible::Description:
        return grid_->columnTitle(column_);
    default:
        return QString();
    }
}
QRect GridCellAccessible::rect() const {
    return grid_ ? grid_->cellRect(row_, column_) : QRect();
}
QAccessible::State GridCellAccessible::state() const {
    QAccessible::State s;
    if (!grid_)
        return s;
    const int check = grid_->checkState(row_, column_);
    if (check >= 0) {
        s.checkable = true;
        s.checked = check != 0;
    }
    s.selected = grid_->rowIsOpen(row_);
    return s;
}
bool GridCellAccessible::isSelected() const {
    return grid_ && grid_->rowIsOpen(row_);
}
QAccessibleInterface* GridCellAccessible::table() const {
    return grid_;
}

bool GridRowAccessible::isValid() const {
    return grid_ && grid_->isValid() && row_ < grid_->rowCount();
}
QWindow* GridRowAccessible::window() const {
    return grid_ ? grid_->window() : nullptr;
}
QAccessibleInterface* GridRowAccessible::parent() const {
    return grid_;
}
QAccessibleInterface* GridRowAccessible::child(int index) const {
    return grid_ ? grid_->cellAt(row_, index) : nullptr;
}
int GridRowAccessible::childCount() const {
    return grid_ ? grid_->columnCount() : 0;
}
int GridRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    return cell && cell->rowIndex() == row_ ? cell->columnIndex() : -1;
}
QRect GridRowAccessible::rect() const {
    return grid_ ? grid_->rowRect(row_) : QRect();
}

QAccessibleInterface* gridAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("FormsView") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!dynamic_cast<FOTable*>(FormObjOf(widget)))
        return nullptr;
    return new GridAccessible(widget);
}

} // namespace

void InstallFormsTableAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    (void)installed;
}
