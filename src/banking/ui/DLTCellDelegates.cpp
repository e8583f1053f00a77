/*
 * Draws and edits the special cells of the download window's tables. One delegate shows a match
 * state as a picture with a tooltip. The other offers a combo box filled from a list source and
 * returns the entered text to the window controller, which does the storing.
 */
#include "banking/ui/DLTCellDelegates.h"

#include "banking/ui/DLTWindowController.h"
#include "core/base/AppServices.h"
#include "entries/TFEdListComboBoxDataSource.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

namespace banking {

void DLTMatchImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyledItemDelegate::paint(painter, plain, index);
    // The cell's text names the picture: "matching" loads :/bundle/matching.png. A text without a
    // picture leaves the cell with the standard painting.
    const QPixmap image(QStringLiteral(":/bundle/%1.png").arg(index.data(Qt::DisplayRole).toString()));
    if (image.isNull())
        return;
    // Leaves 2 pixels free on each side. In a cell of 60 by 24, a 40 by 40 image is scaled to 20
    // by 20.
    const QSize size = image.size().scaled(option.rect.size() - QSize(4, 4), Qt::KeepAspectRatio);
    QRect at(QPoint(0, 0), size);
    at.moveCenter(option.rect.center());
    painter->drawPixmap(at, image);
}

bool DLTMatchImageDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem&,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return false;
    const bool matched = index.data(Qt::DisplayRole).toString() == QLatin1String("matching");
    QToolTip::showText(
        event->globalPos(),
        AppServices::localizedString(matched ? QStringLiteral("Matched") : QStringLiteral("Unmatched")),
        view);
    return true;
}

DLTComboDelegate::DLTComboDelegate(DLTWindowController& window, entries::TFEdListComboBoxDataSource& source,
                                   int maxLength, QObject* parent)
    : QStyledItemDelegate(parent), m_window(window), m_source(source), m_maxLength(maxLength) {}

QWidget* DLTComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    // Reloaded for each edit, so entries added since the last one are offered.
    m_source.loadComboList();
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cellEditor"));
    // Must precede the completer and line edit calls, since both exist only in an editable combo.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(m_source.originalList());
    combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->lineEdit()->setMaxLength(m_maxLength);
    return combo;
}

void DLTComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // Clearing the index also clears the text, so it comes before setEditText(), which may hold a
    // name that is not in the list.
    combo->setCurrentIndex(-1);
    combo->setEditText(index.data(Qt::DisplayRole).toString());
    combo->lineEdit()->selectAll();
}

void DLTComboDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo)
        m_window.setCellText(index.row(), index.column(), combo->currentText().trimmed());
}

} // namespace banking
