#pragma once

// The data of the start window: company files in groups (recent, backup, sample), each file with its
// display name, modification date and path. A Qt item model, so that views and tool tips read it through
// the standard roles. Main thread only.

#include <QAbstractItemModel>
#include <QDateTime>
#include <QStringList>

#include <vector>

struct DispatchItem {
    QString fileName; // group: its localized name; file: the display name
    QDateTime date;   // group: the distant past; file: its modification date
    QString filePath; // empty for a group
    std::vector<DispatchItem> children;
};

class DispatchWindowModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { FileNameColumn = 0, DateColumn = 1, ColumnCount = 2 };
    // The date that marks a group.
    static QDateTime distantPast();

    explicit DispatchWindowModel(QObject* parent = nullptr);

    // Rebuilds the groups from the recent list, the backup folder and the sample folder, in source order;
    // a sort chosen earlier is applied again.
    void loadDataStore();
    // Whether the recent list, or the date of a sample's copy, differs from the one of the last load.
    bool hasDataChanged() const;
    // Sorts the files of every group by the column's key.
    void sortData(Column column, bool ascending);
    const std::vector<DispatchItem>& dataStore() const { return m_dataStore; }

    static bool isItemAFile(const DispatchItem& item) { return item.date != distantPast(); }
    const DispatchItem* itemAt(const QModelIndex& index) const;
    QString urlForItem(const QModelIndex& index) const;
    QString nameForItem(const QModelIndex& index) const;
    // The top-level row of the group with the name; -1 when none.
    int topLevelItemMatchingName(const QString& name) const;
    // The index of the file with the path; invalid when none.
    QModelIndex itemFromURL(const QString& path) const;
    // Whether the name is the name of a group (such an item is expandable).
    bool isGroupName(const QString& name) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    std::vector<DispatchItem> m_dataStore;
    QStringList m_copiedRecentURLs;
    std::vector<QDateTime> m_copiedSampleDates;
    int m_sortColumn = FileNameColumn;
    bool m_sortAscending = true;
};
