/*
 * Presents a transaction pane to a QTableView as a read-only table: one row per line and, if the
 * pane has totals, one more row below them. The pane owns the data and the model reads it through
 * a reference, keeping only the column IDs and the row count last announced to the view. After the
 * pane's rows change, reset() must be called to bring that count and the cells up to date.
 */
#include "centers/names/ui/CenterPaneTable.h"

#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/values/DateText.h"
#include "kit/RowTables.h"

#include <QFont>
#include <QLocale>
#include <QTableView>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

QString title(const QString& id) {
    static const QHash<QString, const char*> titles = {
        {"customerName", "Customer"},
        {"vendorName", "Vendor"},
        {"typeName", "Type"},
        {"documentReference", "Num"},
        {"date", "Date"},
        {"dueDate", "Due Date"},
        {"aging", "Aging"},
        {"accountName", "Account"},
        {"payMethodName", "Payment Method"},
        {"amount", "Amount"},
        {"absAmount", "Amount"},
        {"arAmount", "Amount"},
        {"openBalance", "Open Balance"},
        {"arOpenBalance", "Open Balance"},
        {"absOpenBalance", "Open Balance"},
        {"unappliedAmount", "Unapplied"},
        {"remainingCredit", "Remaining Credit"},
    };
    // A key not in the table yields a null pointer, and the column is then headed by its ID.
    const char* t = titles.value(id);
    return t ? loc(t) : id;
}

bool isDate(const QString& id) {
    return id == u"date" || id == u"dueDate";
}

bool isNumber(const QString& id) {
    // "mount" without its first letter matches both "amount" and "absAmount"; remainingCredit
    // contains neither fragment and is named on its own.
    return id == u"aging" || id.contains(QLatin1String("mount")) || id.contains(QLatin1String("Balance")) ||
           id == u"remainingCredit";
}

} // namespace

CenterPaneTableModel::CenterPaneTableModel(CenterTransactionPane& pane, QStringList columnIDs,
                                           QObject* parent)
    : QAbstractTableModel(parent), m_pane(pane), m_ids(std::move(columnIDs)), m_rows(paneRowCount()) {}

int CenterPaneTableModel::paneRowCount() const {
    return int(m_pane.rows().size()) + (m_pane.hasTotalRow() ? 1 : 0);
}

void CenterPaneTableModel::reset() {
    // Only the rows change: a model reset would also drop the header's measures, each one taken again
    // from its title at every new selection.
    const int now = paneRowCount();
    // Going from 10 rows to 7 removes rows 7 to 9. Qt wants the count to change between the begin
    // and end calls, which is why rowCount() answers m_rows and not the pane's current size.
    if (now < m_rows) {
        beginRemoveRows({}, now, m_rows - 1);
        m_rows = now;
        endRemoveRows();
    } else if (now > m_rows) {
        beginInsertRows({}, m_rows, now - 1);
        m_rows = now;
        endInsertRows();
    }
    // The rows that stay may now hold other lines, so all cells are announced as changed. With no
    // rows there is no valid index to send.
    if (now > 0)
        Q_EMIT dataChanged(index(0, 0), index(now - 1, columnCount() - 1));
}

objects::TransactionTargetProxyPtr CenterPaneTableModel::lineAt(int row) const {
    // Null for the total row and for any row outside the lines, so callers must test the result.
    return row >= 0 && size_t(row) < m_pane.rows().size() ? m_pane.rows()[size_t(row)] : nullptr;
}

bool CenterPaneTableModel::isSumRow(int row) const {
    // The total row comes right after the lines: with 12 lines, numbered 0 to 11, it is row 12.
    return m_pane.hasTotalRow() && size_t(row) == m_pane.rows().size();
}

QString CenterPaneTableModel::cellText(int row, const QString& id) const {
    if (isSumRow(row)) {
        const auto& sums = m_pane.sumItem();
        // A summed column is tested first, so "Total" appears in the first column only if that
        // column shows no sum.
        if (sums && m_pane.drawnSumKeys().contains(id)) {
            const QVariant v = sums->value(id);
            return v.isValid() ? AmountText(v.value<store::Decimal>()) : QString();
        }
        return id == m_ids.front() ? loc("Total") : QString();
    }
    const auto line = lineAt(row);
    if (!line)
        return QString();
    const QVariant v = CenterLineValue(*line, id);
    if (isDate(id)) {
        const QDateTime d = v.toDateTime();
        // Years outside 1928 to 2100, both included, show as blank, as does a missing or invalid
        // date.
        if (!v.isValid() || !d.isValid() || d.date().year() < 1928 || d.date().year() > 2100)
            return QString();
        return DateToNSString(d.toUTC().date());
    }
    // Tested by type and not by column ID, so any decimal is formatted as an amount; other values
    // use their plain text.
    if (v.metaType() == QMetaType::fromType<store::Decimal>())
        return AmountText(v.value<store::Decimal>());
    return v.toString();
}

void CenterPaneTableModel::showKindColumns(QTableView* table) const {
    // The model keeps all its columns and the table hides those the current kind does not use.
    // Column c of the table must therefore be m_ids[c].
    for (int c = 0; c < m_ids.size(); ++c)
        table->setColumnHidden(c, !m_pane.show().visibleColumnIDs.contains(m_ids[c]));
}

int CenterPaneTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int CenterPaneTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant CenterPaneTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const QString& id = m_ids[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), id);
    case Qt::FontRole:
        return SumRowFont(isSumRow(index.row()));
    case Qt::TextAlignmentRole:
        return int((isNumber(id) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant CenterPaneTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_ids.size())
        return QVariant();
    return title(m_ids[section]);
}

} // namespace centers
