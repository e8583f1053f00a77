#pragma once
// Texts a window does not show whole, as a user would see them cut: measured with the widgets' own font
// metrics against the room their widgets leave.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>

namespace testsupport {

// The part of a widget its window shows: its rectangle clipped by each parent on the way up.
inline QRect shownPart(const QWidget* w, const QWidget* window) {
    QRect part = w->rect().translated(w->mapTo(window, QPoint(0, 0)));
    for (const QWidget* p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget())
        part &= p->rect().translated(p->mapTo(window, QPoint(0, 0)));
    return part;
}

// The visible buttons, menus and plain labels of a window whose text is cut: by their own width or at
// the side by a parent (a scrolled pane).
inline QStringList cutTexts(QWidget* window) {
    // Layouts asked for run before the next paint: a user never sees the geometry they replace.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 1)
            continue;
        QString text;
        int room = w->width(), needed = 0;
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
            needed = button->sizeHint().width();
        } else if (auto* box = qobject_cast<QComboBox*>(w); box && !box->isEditable()) {
            text = box->currentText();
            QStyleOptionComboBox option;
            option.initFrom(box);
            room = box->style()
                       ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                       .width();
            needed = box->fontMetrics().horizontalAdvance(text);
        } else if (auto* label = qobject_cast<QLabel*>(w);
                   label && label->textFormat() != Qt::RichText && !label->text().contains(u'<')) {
            text = label->text();
            room = label->contentsRect().width();
            const QStringList words = label->wordWrap() ? text.split(u' ') : QStringList{text};
            for (const QString& word : words)
                needed = std::max(needed, label->fontMetrics().horizontalAdvance(word));
            if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
                needed = room + 1;
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        // A pane that scrolls down may hide whole rows; a text cut at its side is a fault.
        const QRect whole = w->rect().translated(w->mapTo(window, QPoint(0, 0)));
        const QRect shown = shownPart(w, window);
        if (needed > room ||
            (!shown.isEmpty() && (shown.left() != whole.left() || shown.right() != whole.right())))
            cut << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
    }
    return cut;
}

// The cells of a table or an outline whose text is cut or elided: wider than its column (each word,
// where the view wraps), or taller than its row once wrapped.
template <class View>
QStringList cutCells(const View* table) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cut;
    const QAbstractItemModel* model = table->model();
    const QFontMetrics metrics(table->font());
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data().toString();
            const QRect cell = table->visualRect(index);
            if (text.isEmpty() || table->isColumnHidden(c))
                continue;
            const int room = cell.width() - 2 * margin;
            int needed = 0;
            for (const QString& word : table->wordWrap() ? text.split(u' ') : QStringList{text})
                needed = std::max(needed, metrics.horizontalAdvance(word));
            const int height =
                table->wordWrap()
                    ? metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text).height()
                    : metrics.height();
            if (needed > room || height > cell.height())
                cut << QStringLiteral("%1 (%2x%3 in %4x%5)")
                           .arg(text)
                           .arg(needed)
                           .arg(height)
                           .arg(room)
                           .arg(cell.height());
        }
    return cut;
}

} // namespace testsupport
