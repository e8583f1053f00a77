/*
 * Builds the two-level tree of company files that can be opened: fixed groups for recent, backup
 * and sample files, with the files below them. loadDataStore fills the tree from the disk and
 * keeps a snapshot of its sources, which hasDataChanged later compares to tell whether a reload is
 * due. A model index carries its place in its internal id: 0 for a group, the group's position
 * plus one for a file. The methods that make or read indexes all depend on this code, and sorting
 * moves files only within their group.
 */
#include "app/document/DispatchWindowModel.h"

#include "app/document/CompanyFiles.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/values/DateText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

DispatchItem fileItem(const QString& path) {
    const QFileInfo info(path);
    return {info.fileName(), info.lastModified(), info.absoluteFilePath(), {}};
}

// Groups get the distant past as their date, which data() shows as blank, and an empty path.
DispatchItem groupItem(const char* key, std::vector<DispatchItem> files) {
    return {loc(key), DispatchWindowModel::distantPast(), QString(), std::move(files)};
}

bool contains(const std::vector<DispatchItem>& items, const QString& path) {
    return std::any_of(items.begin(), items.end(), [&](const DispatchItem& i) { return i.filePath == path; });
}

// Only the last dot counts: "Acme.v2.bak" gives "Acme.v2". A name whose only dot comes first, such
// as ".hidden", is kept whole.
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The modification date of the sample's copy in the program's folder; invalid when there is none.
QDateTime sampleCopyDate(const QString& sample) {
    const QString copy = TFCompanyFiles::getSampleFileURLFromTallyfoldDirectory(sample, false);
    return copy.isEmpty() ? QDateTime() : QFileInfo(copy).lastModified();
}

// A sample without a copy keeps its place as an invalid date, so the list also differs when a copy
// appears or goes away.
std::vector<QDateTime> sampleCopyDates() {
    std::vector<QDateTime> dates;
    for (const QString& path : TFCompanyFiles::GetSampleFileURLs())
        dates.push_back(sampleCopyDate(path));
    return dates;
}

} // namespace

QDateTime DispatchWindowModel::distantPast() {
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    return past;
}

DispatchWindowModel::DispatchWindowModel(QObject* parent) : QAbstractItemModel(parent) {
    loadDataStore();
}

// Reads the lists anew inside a model reset, which makes the views drop the indexes they held.
void DispatchWindowModel::loadDataStore() {
    beginResetModel();
    m_copiedRecentURLs = TFCompanyFiles::GetRecentFileURLs();
    m_copiedSampleDates = sampleCopyDates();
    std::vector<DispatchItem> recent;
    std::vector<DispatchItem> backups;
    for (const QString& path : m_copiedRecentURLs) {
        if (!QFileInfo::exists(path))
            continue;
        // The copy of a sample in the program's folder is listed with the samples, not as a recent file.
        if (TFCompanyFiles::isInTallyfoldDirectory(path) &&
            TFCompanyFiles::isFileNameInApplicationPackageSamples(path))
            continue;
        if (TFCompanyFileDoc::isTallyfoldMacFile(path))
            recent.push_back(fileItem(path));
        else if (TFCompanyFileDoc::isBackupFile(path))
            backups.push_back(fileItem(path));
    }
    for (const QString& path : TFCompanyFiles::GetBackupFileURLs()) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // Items store absolute paths, so the check needs one too; otherwise a backup already taken
        // from the recent files could be listed twice.
        if (!contains(backups, absolute) && QFileInfo(path).isFile() && TFCompanyFileDoc::isBackupFile(path))
            backups.push_back(fileItem(path));
    }
    std::vector<DispatchItem> samples;
    for (const QString& path : TFCompanyFiles::GetSampleFileURLs())
        if (QFileInfo(path).isFile() && TFCompanyFileDoc::isTallyfoldMacFile(path)) {
            DispatchItem item = fileItem(path);
            // A sample once opened is its copy in the program's folder: the date is the copy's.
            if (const QDateTime copied = sampleCopyDate(path); copied.isValid())
                item.date = copied;
            samples.push_back(std::move(item));
        }
    // There is no server to share files from, so no shared group.
    m_dataStore.clear();
    m_dataStore.push_back(groupItem("Recent Files", std::move(recent)));
    m_dataStore.push_back(groupItem("Backup Files", std::move(backups)));
    m_dataStore.push_back(groupItem("Sample Files", std::move(samples)));
    endResetModel();
    // Sorting sends layout signals of its own, so it has to wait until the reset has ended. It
    // uses the column and direction chosen last.
    sortData(Column(m_sortColumn), m_sortAscending);
}

// Compares the current recent files and sample copy dates with the snapshot taken by
// loadDataStore; a changed order of the recent files counts as a change.
bool DispatchWindowModel::hasDataChanged() const {
    return TFCompanyFiles::GetRecentFileURLs() != m_copiedRecentURLs ||
           sampleCopyDates() != m_copiedSampleDates;
}

void DispatchWindowModel::sortData(Column column, bool ascending) {
    m_sortColumn = column;
    m_sortAscending = ascending;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // An index knows only a row number, so the path behind each persistent index is noted before
    // the rows move. Selections and open branches in a view depend on these indexes.
    std::vector<QString> paths;
    for (const QModelIndex& i : before)
        paths.push_back(urlForItem(i));
    auto less = [column](const DispatchItem& a, const DispatchItem& b) {
        if (column == DateColumn) {
            // Items without a date go after the dated ones.
            if (a.date.isValid() != b.date.isValid())
                return a.date.isValid();
            return a.date < b.date;
        }
        return withoutExtension(a.fileName).localeAwareCompare(withoutExtension(b.fileName)) < 0;
    };
    for (DispatchItem& group : m_dataStore)
        std::stable_sort(group.children.begin(), group.children.end(),
                         [&](const DispatchItem& a, const DispatchItem& b) {
                             // Descending order swaps the arguments. Negating the result would
                             // make equal items count as less than each other, which
                             // std::stable_sort does not allow.
                             return ascending ? less(a, b) : less(b, a);
                         });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QModelIndex& old = before[i];
        // Groups are not sorted, so their indexes stay valid as they are.
        if (!old.parent().isValid()) {
            after << old;
            continue;
        }
        // The search returns an index in column 0; the sibling restores the column the old index
        // had.
        const QModelIndex moved = itemFromURL(paths[std::size_t(i)]);
        after << (moved.isValid() ? moved.siblingAtColumn(old.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

// Turns an index back into its item. Row 2 with id 2 is the third file of the second group, since
// id 2 means position 1 in m_dataStore.
const DispatchItem* DispatchWindowModel::itemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const quintptr group = index.internalId();
    if (group == 0)
        return index.row() < int(m_dataStore.size()) ? &m_dataStore[std::size_t(index.row())] : nullptr;
    const auto& children = m_dataStore[std::size_t(group - 1)].children;
    return index.row() < int(children.size()) ? &children[std::size_t(index.row())] : nullptr;
}

QString DispatchWindowModel::urlForItem(const QModelIndex& index) const {
    const DispatchItem* item = itemAt(index);
    return item ? item->filePath : QString();
}

QString DispatchWindowModel::nameForItem(const QModelIndex& index) const {
    const DispatchItem* item = itemAt(index);
    return item ? item->fileName : QString();
}

int DispatchWindowModel::topLevelItemMatchingName(const QString& name) const {
    for (std::size_t i = 0; i < m_dataStore.size(); ++i)
        if (m_dataStore[i].fileName == name)
            return int(i);
    return -1;
}

// Searches the files only, in group order, so a path listed in two groups yields the first. Groups
// have an empty path and cannot be found this way.
QModelIndex DispatchWindowModel::itemFromURL(const QString& path) const {
    if (path.isEmpty())
        return {};
    for (std::size_t g = 0; g < m_dataStore.size(); ++g) {
        const auto& children = m_dataStore[g].children;
        for (std::size_t r = 0; r < children.size(); ++r)
            if (children[r].filePath == path)
                return createIndex(int(r), 0, quintptr(g + 1));
    }
    return {};
}

bool DispatchWindowModel::isGroupName(const QString& name) const {
    return topLevelItemMatchingName(name) >= 0;
}

QModelIndex DispatchWindowModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < int(m_dataStore.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // A parent with an id other than 0 is a file, and files have no children.
    if (parent.internalId() != 0 || parent.row() >= int(m_dataStore.size()))
        return {};
    if (row >= int(m_dataStore[std::size_t(parent.row())].children.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

// The id alone is enough to find the parent: 2 leads to row 1 at the top level. The parent is
// given in column 0, the column that carries the children.
QModelIndex DispatchWindowModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

// For a valid parent, only a group in column 0 has rows, which matches what index() and parent()
// hand out.
int DispatchWindowModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_dataStore.size());
    if (parent.column() != 0 || parent.internalId() != 0)
        return 0;
    return int(m_dataStore[std::size_t(parent.row())].children.size());
}

int DispatchWindowModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

// The list of files is not consulted, so a group without files is treated the same as a full one,
// while rowCount gives 0 for it.
bool DispatchWindowModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !m_dataStore.empty();
    const DispatchItem* item = itemAt(parent);
    return parent.column() == 0 && item && isGroupName(item->fileName) && !isItemAFile(*item);
}

QVariant DispatchWindowModel::data(const QModelIndex& index, int role) const {
    const DispatchItem* item = itemAt(index);
    if (!item)
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == FileNameColumn)
            return isItemAFile(*item) ? withoutExtension(item->fileName) : item->fileName;
        // Groups carry the distant past and some files may have no valid date; both show an empty
        // cell.
        if (!item->date.isValid() || item->date == distantPast())
            return QString();
        // The date is converted first, so that day and time both come from the local zone; near
        // midnight the UTC day could be a different one.
        const QDateTime local = item->date.toTimeZone(QTimeZone::systemTimeZone());
        return DateToNSString(local.date()) + QLatin1Char(' ') +
               QLocale::system().toString(local.time(), QLocale::ShortFormat);
    }
    // Files in the package's sample folder show an explanation in place of their path, and groups
    // show no text.
    if (role == Qt::ToolTipRole) {
        if (!isItemAFile(*item))
            return QString();
        if (TFCompanyFiles::fileIsInInAppPackageSampleDir(item->filePath))
            return loc("SampleCoToolTipMsg");
        return item->filePath;
    }
    return {};
}

QVariant DispatchWindowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Every section other than the name column gets the date title, so a third column would need a
    // case of its own here.
    return section == FileNameColumn ? loc("StartWindowNameColumn") : loc("StartWindowDateColumn");
}
