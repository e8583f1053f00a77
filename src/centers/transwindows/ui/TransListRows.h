#pragma once

// The rows of a transaction window's list: an item model over the window's rows (row 0 the creation
// row) whose rows are read from the store as they are shown, and the card that draws one row: name and
// amount on the first line, date and document number on the second, the number in red on an overdue
// row of the kinds that mark it; the creation row shows the icon and the kind's title.

#include "centers/transwindows/TransWindowKinds.h"

#include <QAbstractListModel>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace centers {

class TransWindowModel;

class TransListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The row's row-info map (QVariantMap).
    static constexpr int RowInfoRole = Qt::UserRole + 1;

    explicit TransListModel(TransWindowModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The rows were fetched again.
    void reset();

private:
    TransWindowModel& model_;
};

class TransCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit TransCardDelegate(const TransKindInfo& kind, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The texts a row shows, for the tests: the name, amount, date and "#"-prefixed number.
    struct Texts {
        QString name, amount, date, document;
        bool nameItalic = false;
        bool overdue = false;
        bool isNew = false;
    };
    Texts textsFor(const QVariantMap& row) const;
    // The width a card needs to show the row's texts whole: the name beside the amount, the date beside
    // the number.
    int widthFor(const QVariantMap& row) const;
    static QString amountText(const QVariant& amount);

private:
    const TransKindInfo& kind_;
    QFont font_;
    QFont boldFont_;
    QFont italicFont_;
    QPixmap createImage_;
};

} // namespace centers
