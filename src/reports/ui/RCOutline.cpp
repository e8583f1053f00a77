/*
 * Presents the report groups and their entries as a two-level tree, split into a model, a view and
 * a row delegate. The model keeps its own list of group pointers, filled on construction and by
 * reload, but reads the members from the groups each time it is asked. The view turns keys and
 * mouse events into selection, expansion and signals. The delegate's static rectangles serve
 * painting, hit tests and the rename editor alike, so the three agree on where the icon and title
 * lie. A new name travels from the editor through setModelData and setData to the rename callback.
 */
#include "reports/ui/RCOutline.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

// ---- The outline's model ----

RCOutlineModel::RCOutlineModel(ReportCenterModel& model, QObject* parent)
    : QAbstractItemModel(parent), model_(model) {
    // These are plain pointers the model does not own, so reload has to follow a change in the
    // list of groups.
    groups_ = model_.groupsList();
}

// A reset makes the view drop its selection and its expanded rows; whoever calls this has to put
// both back afterwards.
void RCOutlineModel::reload() {
    beginResetModel();
    groups_ = model_.groupsList();
    endResetModel();
}

// Internal id 0 marks a group row, so an entry's index gives null here. The row is checked too,
// because an index can be older than a list that has since become shorter.
ReportGroupElement* RCOutlineModel::groupAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() != 0 || index.row() >= int(groups_.size()))
        return nullptr;
    return groups_[size_t(index.row())];
}

// An entry's internal id is its group's row plus one: id 3 with row 1 is the second member of
// groups_[2]. Group rows and rows past the end give null.
ReportInfoElement::Ptr RCOutlineModel::entryAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    const size_t g = size_t(index.internalId() - 1);
    if (g >= groups_.size())
        return nullptr;
    const auto& members = groups_[g]->groupMembers();
    return index.row() < int(members.size()) ? members[size_t(index.row())] : nullptr;
}

QModelIndex RCOutlineModel::indexOfGroup(const ReportGroupElement* group) const {
    for (size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g] == group)
            return createIndex(int(g), 0, quintptr(0));
    return {};
}

// Looks only in the entry's own group and compares addresses, so another object standing for the
// same report is not found. Callers holding an old entry must first look up the present one by its
// identifier.
QModelIndex RCOutlineModel::indexOfEntry(const ReportInfoElement* entry) const {
    if (!entry || !entry->group())
        return {};
    const QModelIndex group = indexOfGroup(entry->group());
    if (!group.isValid())
        return {};
    const auto& members = entry->group()->groupMembers();
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].get() == entry)
            return createIndex(int(i), 0, quintptr(group.row() + 1));
    return {};
}

// An entry passed as parent has no group in groupAt and so gets no children, which ends the tree
// at two levels.
QModelIndex RCOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(groups_.size()) ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    const ReportGroupElement* group = groupAt(parent);
    if (!group || row >= int(group->groupMembers().size()))
        return {};
    // The parent's row travels in the internal id, plus one because zero is taken by the groups:
    // children of group row 0 carry id 1.
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

// Reverses the encoding of index: internal id 3 leads back to group row 2, and id 0 has no parent.
QModelIndex RCOutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int RCOutlineModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(groups_.size());
    const ReportGroupElement* group = groupAt(parent);
    return group ? int(group->groupMembers().size()) : 0;
}

// Groups are answered first. They give nothing for MayRunRole, which a caller reading it with
// toBool sees as false.
QVariant RCOutlineModel::data(const QModelIndex& index, int role) const {
    if (const ReportGroupElement* group = groupAt(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return group->name();
        case Qt::ToolTipRole:
            return group->description();
        case IsGroupRole:
            return true;
        case IsSeparatorRole:
            return group->isSeparator();
        default:
            return {};
        }
    }
    const ReportInfoElement::Ptr entry = entryAt(index);
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return entry->name();
    case MayRunRole:
        return entry->isValidForCurrentUser();
    case IsGroupRole:
    case IsSeparatorRole:
        return false;
    default:
        return {};
    }
}

// The rename callback decides whether the name is taken. It is tested first because calling an
// empty std::function throws.
bool RCOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const ReportInfoElement::Ptr entry = entryAt(index);
    if (role != Qt::EditRole || !entry || !entry->isMemorized() || !rename)
        return false;
    return rename(entry, value.toString());
}

// Groups are enabled but not selectable, so the selection can hold entries only.
Qt::ItemFlags RCOutlineModel::flags(const QModelIndex& index) const {
    if (groupAt(index))
        return Qt::ItemIsEnabled;
    const ReportInfoElement::Ptr entry = entryAt(index);
    if (!entry)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only memorized reports take a new name, and only from a user who may run them.
    if (entry->isMemorized() && entry->isValidForCurrentUser())
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- The outline ----

ReportCenterSourceView::ReportCenterSourceView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    // With no indentation, and with drawBranches empty in the class, the open and closed arrows
    // come from the delegate's paintGroup.
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    // A press on a group row already toggles it in mousePressEvent; the tree's own double-click
    // expansion would toggle it once more.
    setExpandsOnDoubleClick(false);
    // Separator rows are lower than the others, see sizeHint, so the view may not assume one
    // height.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setMouseTracking(true);
    // Move events arrive through the viewport, and without tracking there they come only while a
    // button is held, so the icon would not glow under a passing pointer.
    viewport()->setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(221, 228, 237));
    setPalette(pal);
    setFrameShape(QFrame::NoFrame);
}

// The selected row comes first, and the current row stands in when nothing is selected. A group
// row gives an empty rectangle, which contains no point, so callers can test it directly.
QRect ReportCenterSourceView::selectedIconRect() const {
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    const QModelIndex row = selected.isEmpty() ? current : selected.first();
    if (!row.isValid() || !outlineModel() || !outlineModel()->entryAt(row))
        return {};
    return RCSourceListDelegate::iconRect(visualRect(row));
}

// Walks the visible rows from the selection. Going down from the last entry of one group to a
// closed group with three members opens that group and returns it. Meeting an entry first returns
// an invalid index, and the ordinary cursor move does the rest.
QModelIndex ReportCenterSourceView::expandTowards(int direction) {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return {};
    const QModelIndex start = selected.first();
    const QModelIndex ownGroup = start.parent();
    for (QModelIndex at = direction < 0 ? indexAbove(start) : indexBelow(start); at.isValid();
         at = direction < 0 ? indexAbove(at) : indexBelow(at)) {
        if (outlineModel()->entryAt(at))
            return {};
        // Going up, the selection's own title row comes first and is passed over; groups without
        // members have nothing to open.
        if (at == ownGroup || model()->rowCount(at) == 0)
            continue;
        // A group that is already open is walked into: the next row below it is its first entry,
        // which ends the walk.
        if (!isExpanded(at)) {
            expand(at);
            return at;
        }
    }
    return {};
}

void ReportCenterSourceView::keyPressEvent(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::AltModifier)) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The selection moves into the group just opened: its last entry going up, its first going down.
            const bool up = event->key() == Qt::Key_Up;
            const QModelIndex opened = expandTowards(up ? -1 : 1);
            if (opened.isValid()) {
                // With four members, going up lands on row 3 and going down on row 0. The row
                // cannot be -1, because expandTowards passes over empty groups.
                setCurrentIndex(model()->index(up ? model()->rowCount(opened) - 1 : 0, 0, opened));
                event->accept();
                return;
            }
            break;
        }
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // While a name is being edited, the key must not delete the report.
            if (state() != QAbstractItemView::EditingState) {
                Q_EMIT deleteRequested();
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

QModelIndex ReportCenterSourceView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Group rows are passed over: the arrows go from entry to entry.
    QModelIndex at = QTreeView::moveCursor(action, modifiers);
    const QModelIndex from = currentIndex();
    // The bound of 1000 steps ends the loop even if the cursor moves never leave the group rows.
    for (int guard = 0; at.isValid() && outlineModel()->groupAt(at) && guard < 1000; ++guard) {
        const QModelIndex save = currentIndex();
        // The base class moves from the current index, so the group row is made current just long
        // enough to ask for the row after it. NoUpdate leaves the selection alone, and the old
        // current index is put back at once.
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        const QModelIndex next = QTreeView::moveCursor(action, modifiers);
        selectionModel()->setCurrentIndex(save, QItemSelectionModel::NoUpdate);
        // The same index again means the end of the tree was reached on a group row, so the cursor
        // stays on the entry it came from.
        if (next == at)
            return from;
        at = next;
    }
    return at;
}

void ReportCenterSourceView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Worked out before the base class can change the selection, so the press that selects a row
    // never counts as a press on its icon.
    pressedInIcon_ = selectedIconRect().contains(event->position().toPoint());
    if (pressedInIcon_) {
        event->accept();
        return;
    }
    if (at.isValid() && outlineModel()->groupAt(at)) {
        // Group rows cannot be selected; a click opens or closes them.
        setExpanded(at, !isExpanded(at));
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ReportCenterSourceView::mouseMoveEvent(QMouseEvent* event) {
    setOverIcon(selectedIconRect().contains(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

// The click counts only if the button is also released inside the icon; sliding off it cancels.
void ReportCenterSourceView::mouseReleaseEvent(QMouseEvent* event) {
    if (pressedInIcon_) {
        // Cleared before the signal goes out, since a receiver may delete the row and have the
        // tree rebuilt.
        pressedInIcon_ = false;
        const QModelIndexList selected = selectionModel()->selectedRows();
        if (!selected.isEmpty() && selectedIconRect().contains(event->position().toPoint()))
            Q_EMIT iconClicked(selected.first());
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

// No further move event tells that the pointer has gone, so the glow is ended here.
void ReportCenterSourceView::leaveEvent(QEvent* event) {
    setOverIcon(false);
    QTreeView::leaveEvent(event);
}

QString ReportCenterSourceView::toolTipAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    const ReportInfoElement::Ptr entry = outlineModel() ? outlineModel()->entryAt(index) : nullptr;
    if (!entry)
        return QString();
    if (!entry->isValidForCurrentUser())
        return tr("Not available with your user settings");
    if (!selectedIconRect().contains(point)) {
        // A title cut short shows whole.
        const QRect title = RCSourceListDelegate::titleRect(visualRect(index));
        // In a cell 240 pixels wide the title has 217, so a name 250 pixels long is shown in full
        // as the tooltip.
        const bool cut = fontMetrics().horizontalAdvance(entry->name()) > title.width();
        return cut ? entry->name() : QString();
    }
    if (entry->isMemorized())
        return tr("Delete Memorized Report");
    return isFavorite && isFavorite(entry) ? tr("Remove from Favorites") : tr("Add to Favorites");
}

bool ReportCenterSourceView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTreeView::viewportEvent(event);
}

// Mouse moves arrive in quick succession, so the viewport is repainted only when the state
// changes; paint reads it back through mouseOverIcon.
void ReportCenterSourceView::setOverIcon(bool over) {
    if (over == overIcon_)
        return;
    overIcon_ = over;
    viewport()->update();
}

// ---- The rows ----

RCSourceListDelegate::RCSourceListDelegate(ReportCenterSourceView* view)
    : QStyledItemDelegate(view), view_(view) {}

// In a cell 22 pixels high the icon starts (22 - 16 + 1) / 2 = 3 pixels down, and 3 pixels in from
// the left.
QRect RCSourceListDelegate::iconRect(const QRect& cell) {
    return QRect(cell.x() + 3, cell.y() + (cell.height() - kIconSize + 1) / 2, kIconSize, kIconSize);
}

// Starts 23 pixels in: 3 before the icon, 16 for the icon and 4 between it and the title.
QRect RCSourceListDelegate::titleRect(const QRect& cell) {
    return cell.adjusted(kIconSize + 4 + 3, 0, 0, 0);
}

void RCSourceListDelegate::paintGroup(QPainter* p, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const QRect r = option.rect;
    if (index.data(RCOutlineModel::IsSeparatorRole).toBool()) {
        p->setPen(QColor(150, 158, 170));
        p->drawLine(r.left() + 4, r.center().y(), r.right() - 7, r.center().y());
        return;
    }
    const bool expandable = index.model()->rowCount(index) > 0;
    if (expandable) {
        const bool open = view_->isExpanded(index);
        QPolygonF arrow;
        // The arrow's corners are offsets from this centre: pointing down for an open group, right
        // for a closed one.
        const QPointF c(r.left() + 9, r.center().y());
        if (open)
            arrow << c + QPointF(-4, -2) << c + QPointF(4, -2) << c + QPointF(0, 3);
        else
            arrow << c + QPointF(-2, -4) << c + QPointF(3, 0) << c + QPointF(-2, 4);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(110, 118, 130));
        p->drawPolygon(arrow);
    }
    QFont font = option.font;
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    p->setFont(font);
    p->setPen(QColor(96, 108, 124));
    p->drawText(r.adjusted(19, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
}

// The painter is shared by the rows, so its pen, font and brush are saved first and restored on
// both ways out.
void RCSourceListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    p->save();
    if (index.data(RCOutlineModel::IsGroupRole).toBool()) {
        paintGroup(p, option, index);
        p->restore();
        return;
    }
    // Entries line up with their group's title.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        p->fillRect(option.rect, QColor(64, 116, 200));
    const ReportInfoElement::Ptr entry = view_->outlineModel()->entryAt(index);
    // Only the selected row carries an icon, and iconFor may be unset or return a null image; the
    // title keeps its place either way.
    if (selected && entry && iconFor) {
        const QImage icon = iconFor(entry, view_->mouseOverIcon());
        if (!icon.isNull())
            p->drawImage(iconRect(option.rect), icon);
    }
    const bool mayRun = index.data(RCOutlineModel::MayRunRole).toBool();
    p->setPen(selected ? QColor(Qt::white) : mayRun ? QColor(Qt::black) : QColor(Qt::lightGray));
    p->setFont(option.font);
    const QRect title = titleRect(option.rect).adjusted(0, 2, 0, -2);
    p->drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, title.width()));
    p->restore();
}

// An entry row is at least 16 + 6 = 22 pixels high, leaving room around the icon; a separator row
// is 10 pixels lower.
QSize RCSourceListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kIconSize + 6));
    if (index.data(RCOutlineModel::IsSeparatorRole).toBool())
        size.setHeight(size.height() - 10);
    return size;
}

// The limit of 79 characters matches the one renameMemorizedReport applies before it stores the
// name.
QWidget* RCSourceListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("renameField"));
    editor->setMaxLength(79);
    return editor;
}

void RCSourceListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
}

// An unchanged name stops here, so closing the editor without a change writes no record.
void RCSourceListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    if (line->text() == index.data(Qt::EditRole).toString())
        return;
    model->setData(index, line->text(), Qt::EditRole);
}

void RCSourceListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const {
    editor->setGeometry(titleRect(option.rect));
}
