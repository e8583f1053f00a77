#pragma once

// The report center's outline: the shown groups as top-level rows (not selectable; the separator group a
// line) with their members under them, entries lined up with their group's title rather than indented.
// The selected entry row shows an icon (the favourite star, or the delete mark of a memorized report)
// that acts on a click released inside it and glows while the pointer is over it. Memorized reports can
// be renamed in place; the editor never covers the icon.

#include "reports/center/ReportCenterModel.h"

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

class RCOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { IsGroupRole = Qt::UserRole + 1, IsSeparatorRole, MayRunRole };

    explicit RCOutlineModel(ReportCenterModel& model, QObject* parent = nullptr);

    // Takes the groups and their members again.
    void reload();
    ReportGroupElement* groupAt(const QModelIndex& index) const;
    ReportInfoElement::Ptr entryAt(const QModelIndex& index) const;
    QModelIndex indexOfGroup(const ReportGroupElement* group) const;
    // The entry's row under its group; invalid when the group does not show it.
    QModelIndex indexOfEntry(const ReportInfoElement* entry) const;

    // The rename of a memorized report's row; false keeps the old name.
    std::function<bool(const ReportInfoElement::Ptr& entry, const QString& name)> rename;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ReportCenterModel& model_;
    std::vector<ReportGroupElement*> groups_;
};

class ReportCenterSourceView : public QTreeView {
    Q_OBJECT
public:
    // The tooltip at a point of the viewport: the refusal for an entry the user may not run, over the
    // selected row's icon what a click on it does, else a title cut short in full; empty for none.
    QString toolTipAt(const QPoint& point) const;
    // Whether an entry is a favourite (for the icon's tooltip).
    std::function<bool(const ReportInfoElement::Ptr& entry)> isFavorite;
    explicit ReportCenterSourceView(QWidget* parent = nullptr);
    RCOutlineModel* outlineModel() const { return static_cast<RCOutlineModel*>(model()); }
    // Whether the pointer is over the selected row's icon.
    bool mouseOverIcon() const { return overIcon_; }
    // The icon's rectangle in the selected row; empty without a selected entry.
    QRect selectedIconRect() const;

Q_SIGNALS:
    void deleteRequested();
    // A click released inside the selected row's icon.
    void iconClicked(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    // Expands the first collapsed group met walking from the selection before an entry; that group.
    QModelIndex expandTowards(int direction);
    void setOverIcon(bool over);

    bool overIcon_ = false;
    bool pressedInIcon_ = false;
};

class RCSourceListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RCSourceListDelegate(ReportCenterSourceView* view);

    // The icon of a selected entry row (halo or not); a null image for none.
    std::function<QImage(const ReportInfoElement::Ptr& entry, bool halo)> iconFor;

    static constexpr int kIconSize = 16;
    // The icon's rectangle in an entry row's frame; the title's rectangle beside it.
    static QRect iconRect(const QRect& cell);
    static QRect titleRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void paintGroup(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    ReportCenterSourceView* view_;
};
