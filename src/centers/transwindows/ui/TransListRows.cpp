/*
 * Supplies a list view with transaction rows and paints each one as a two-line card. The model
 * keeps no row contents: each request builds a row-info map from the store, so after a new fetch
 * reset has to run before the view asks again. The delegate turns that map into texts in textsFor,
 * which both paint and widthFor use, so a measured width matches what is drawn.
 */
#include "centers/transwindows/ui/TransListRows.h"

#include "centers/transwindows/TransWindowExtensions.h"
#include "centers/transwindows/TransWindowModel.h"
#include "core/base/AppServices.h"
#include "core/values/DateText.h"
#include "prefs/Prefs.h"
#include "store/Context.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace centers {

namespace {

// Where the bundle's pictures are.
QPixmap bundleImage(const QString& name) {
    QPixmap p(QStringLiteral(":/bundle/") + name);
    return p;
}

} // namespace

// ---- The item model ------------------------------------------------------------------------------------

TransListModel::TransListModel(TransWindowModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {}

int TransListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a row has no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : model_.rowCount();
}

// Display and accessible text give the same string; the delegate asks for RowInfoRole instead.
// Other roles are turned away first, which spares a store read for each font, colour or icon query
// of the view.
QVariant TransListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        (role != RowInfoRole && role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const std::optional<store::ObjectId> id = model_.rowId(index.row());
    if (!id)
        return {};
    QVariantMap info;
    // A null id marks the creation row, which has no record to read. Without a context the map
    // stays empty, and the text roles then yield an empty string.
    if (id->isNull()) {
        info = TransCreateRowInfo();
    } else if (store::Context* c = model_.context()) {
        // A row another connection removed since the fetch reads as empty until the next fetch.
        const store::ObjectPtr line = c->existingObject(*id);
        if (!line)
            return {};
        const Prefs* prefs = PrefGetPref();
        info = TransRowInfo(model_.kind().kind, *line, prefs && prefs->useANumbers());
    }
    if (role == RowInfoRole)
        return info;
    // The creation row's title comes from the kind, not from the map; textsFor makes the same
    // choice.
    if (info.value(RowKey::isNew).toBool())
        return QString::fromLatin1(model_.kind().newRowTitle);
    return info.value(QString::fromLatin1(model_.kind().nameKey)).toString();
}

void TransListModel::reset() {
    // Nothing happens between begin and end because the rows live in model_. The pair makes
    // attached views drop their indexes and selection and read everything anew.
    beginResetModel();
    endResetModel();
}

// ---- The card ------------------------------------------------------------------------------------------

TransCardDelegate::TransCardDelegate(const TransKindInfo& kind, QObject* parent)
    : QStyledItemDelegate(parent), kind_(kind), font_(QApplication::font()) {
    // kind_ is a reference, so the kind's record must outlive the delegate.
    font_.setPixelSize(12);
    boldFont_ = font_;
    boldFont_.setBold(true);
    // Copied from the bold font, so an italic name is bold as well.
    italicFont_ = boldFont_;
    italicFont_.setItalic(true);
    createImage_ = bundleImage(QStringLiteral("form_add_trans.png"));
}

QSize TransCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is fixed; 200 stands in while the view passes no width.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, kRowHeight);
}

// An invalid value or a NaN gives no text, for which paint reserves no width. Otherwise two
// decimals in the user's locale: 1234.5 reads "1,234.50" in US English.
QString TransCardDelegate::amountText(const QVariant& amount) {
    const store::Decimal d = amount.value<store::Decimal>();
    if (!amount.isValid() || d.isNaN())
        return QString();
    QLocale locale;
    return locale.toString(d.toDouble(), 'f', 2);
}

TransCardDelegate::Texts TransCardDelegate::textsFor(const QVariantMap& row) const {
    Texts t;
    t.isNew = row.value(RowKey::isNew).toBool();
    // The creation row carries only its title; all other texts stay empty.
    if (t.isNew) {
        t.name = QString::fromLatin1(kind_.newRowTitle);
        return t;
    }
    t.amount = amountText(row.value(RowKey::amount));
    const QString document = row.value(RowKey::document).toString();
    if (!document.isEmpty())
        t.document = QStringLiteral("#") + document;
    const QDateTime date = row.value(RowKey::date).toDateTime();
    // The day is taken in UTC. A date stored as midnight UTC would show as the day before in a
    // zone west of Greenwich if it were read in local time.
    if (date.isValid())
        t.date = DateToNSString(date.toUTC().date());
    t.name = row.value(QString::fromLatin1(kind_.nameKey)).toString();
    // Only sales receipts get a placeholder; for other kinds an empty name stays empty and paint
    // skips it.
    if (kind_.kind == TransKind::SalesReceipt && t.name.isEmpty()) {
        t.name = AppServices::localizedString(QStringLiteral("No Name"));
        t.nameItalic = true;
    }
    // Kinds that mark no overdue rows have a null key, and their number is never red.
    if (kind_.overdueKey)
        t.overdue = row.value(QString::fromLatin1(kind_.overdueKey)).toInt() != 0;
    return t;
}

int TransCardDelegate::widthFor(const QVariantMap& row) const {
    const Texts t = textsFor(row);
    const QFontMetricsF plain(font_);
    const QFontMetricsF name(t.nameItalic ? italicFont_ : boldFont_);
    if (t.isNew)
        return int(std::ceil(name.horizontalAdvance(t.name) + createImage_.width() + 30));
    // The margins paint leaves: 10 at each side and 10 between the texts of a line.
    const double first = name.horizontalAdvance(t.name) + plain.horizontalAdvance(t.amount) + 30;
    const double second = plain.horizontalAdvance(t.date) + plain.horizontalAdvance(t.document) + 30;
    // The wider line decides, rounded up so that no fraction is cut. With a name of 120 and an
    // amount of 50 the first line needs 200; a date of 60 and a number of 40 need 130, so the card
    // needs 200.
    return int(std::ceil(std::max(first, second)));
}

void TransCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The style paints just the panel, including the selection; the texts are placed by hand
    // below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, option.widget);

    const QRectF r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.widget && option.widget->hasFocus();
    // White ink needs both selection and focus; a selected row in an unfocused list keeps black.
    const QColor ink = selected && focused ? Qt::white : Qt::black;
    const Texts t = textsFor(index.data(TransListModel::RowInfoRole).toMap());
    painter->save();
    painter->setPen(ink);
    if (t.isNew) {
        const QSizeF image = createImage_.isNull() ? QSizeF(0, 0) : QSizeF(createImage_.size());
        if (!createImage_.isNull())
            painter->drawPixmap(QPointF(r.x() + 10, r.y() + r.height() / 2 - image.height() / 2),
                                createImage_);
        painter->setFont(boldFont_);
        const QFontMetricsF m(boldFont_);
        const double width = r.width() - image.width() - 30;
        const QRectF title(r.x() + 10 + image.width() + 10, r.y() + r.height() / 2 - m.height() / 2 - 1,
                           width, m.height());
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                          m.elidedText(t.name, Qt::ElideRight, width));
        // This branch leaves early and so has to balance the save itself.
        painter->restore();
        return;
    }
    const double right = r.x() + r.width() - 10;
    const QFontMetricsF plainMetrics(font_);
    painter->setFont(font_);
    const double aw = t.amount.isEmpty() ? 0 : plainMetrics.horizontalAdvance(t.amount);
    if (!t.amount.isEmpty())
        painter->drawText(QRectF(right - aw, r.y() + 6, aw, plainMetrics.height()), Qt::AlignRight, t.amount);
    // Drawing at a point sets the baseline, while drawing in a rectangle sets the top. In a row of
    // 44 the lower line's baseline lies at 34.
    const double baseline = r.y() + r.height() - 10;
    if (!t.document.isEmpty()) {
        // Selection overrides the red. The pen goes back to ink afterwards, as the date and name
        // follow.
        painter->setPen(t.overdue && !selected ? QColor(Qt::red) : ink);
        painter->drawText(QPointF(right - plainMetrics.horizontalAdvance(t.document), baseline), t.document);
        painter->setPen(ink);
    }
    if (!t.date.isEmpty())
        painter->drawText(QPointF(r.x() + 10, baseline), t.date);
    if (!t.name.isEmpty()) {
        const QFont& nameFont = t.nameItalic ? italicFont_ : boldFont_;
        painter->setFont(nameFont);
        const QFontMetricsF m(nameFont);
        // The name gets what the amount leaves: in a row 200 wide with an amount of 50 that is
        // 120, the sum widthFor works with. A longer name is elided, and the floor of 0 covers
        // rows too narrow for both.
        const double width = std::max(0.0, r.width() - aw - 30);
        painter->drawText(QRectF(r.x() + 10, r.y() + 6, width, m.height()), Qt::AlignLeft,
                          m.elidedText(t.name, Qt::ElideRight, width));
    }
    painter->restore();
}

} // namespace centers
