/*
 * Writes a company store out as a record file of the other edition, and on request wraps that file
 * in a backup archive. ExportCompanyToOtherEdition drives it: prepareSink creates and opens the
 * file, openSource opens the store read-only, run does the conversion and close releases both,
 * after which the result is renamed into place. The convert steps read entities, pass their values
 * through the Remap routines and write records by index, key and record number. They share the
 * open file handle, the store context and a few look-up tables filled just before the step that
 * needs them. To-one targets are read a page at a time and cached only while that page is being
 * walked.
 */
#include "convert/export/ExportToOtherEdition.h"

#include "convert/conversion/CIndexToDB.h"
#include "convert/export/ExportRecordWriting.h"
#include "convert/export/ExportRemap.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/FileGlue.h"
#include "core/base/Progress.h"
#include "dict/TagBuf.h"
#include "dict/gen/OthereditionLayouts.h"
#include "lists/engine/EdListCompanyStore.h"
#include "platform/PropertyList.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/estimates/EstimateInvoice.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int16_t kSingleRecordIndex = 6;
constexpr int16_t kNotePadIndex = 10;
constexpr int16_t kTripIndex = 33;
constexpr uint32_t kTypeTFW = 0x54465720;   // 'TFW '
constexpr uint32_t kTypeTFB = 0x54464220;   // 'TFB '
constexpr uint32_t kCreatorTF = 0x54463430; // 'TF40'
// The longest version history text in bytes. Its record is one byte longer, for the closing zero.
constexpr int kVersionHistoryBytes = 3000;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The line is the caller's own __LINE__, so the log points to the place that failed rather than to
// this helper.
void logLine(int line, const QString& text) {
    ConsoleLog(QStringLiteral("Code/Database/DBToCIndex:%1 %2").arg(line).arg(text));
}

store::FetchRequest sortedBy(const char* entity, const char* key, bool ascending = true) {
    store::FetchRequest r{QString::fromLatin1(entity)};
    r.sort.append(store::SortDescriptor{QString::fromLatin1(key), ascending, QString()});
    return r;
}

// Flushes a file or a folder to the disk. Syncing a folder is what makes a rename inside it last
// through a crash. A read-only descriptor is enough for fsync, and the result is false when the
// path cannot be opened or flushed.
bool syncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Hands out the one writer of the process by reference, so that another part of the program can
// install it by assignment. While it is empty an archive export ends with a reason, but a plain
// export does not need it.
TFWinBackupWriter& tfWinBackupWriter() {
    static TFWinBackupWriter writer;
    return writer;
}

DBToCIndex::DBToCIndex(QString storePath, QString legacyPath, EdListMetaDataMap metaData)
    : CIndexAndDB(std::move(storePath), std::move(legacyPath)), m_metaData(std::move(metaData)) {
    setProgressIncrement(50);
    setChunking(40000);
    setLargeFile(false);
}

// Closes the file if close() was not called. After close() the sink is marked shut and this does
// nothing.
DBToCIndex::~DBToCIndex() {
    doneWithSink();
}

// Collects, for every entity that carries a list type, the display order and the counts of deleted
// entries, keyed by entity name. The caller hands the result to the constructor.
EdListMetaDataMap DBToCIndex::gatherEdListMetaData(store::Context& context) {
    EdListMetaDataMap out;
    for (const store::EntityDesc& entity : context.model().entities()) {
        // An entity without the mark gives 0 here and is passed over as not being a list.
        const int listType = entity.userInfo.value(QStringLiteral("edlistType")).toInt();
        if (listType <= 0)
            continue;
        EdListMetaData meta;
        meta.listType = listType;
        int32_t highest = 0;
        // Only the record number is fetched, because the highest one is all that is wanted from
        // the entries.
        for (const QVariantMap& row : context.fetchDictionaries([&] {
                 store::FetchRequest r{entity.name};
                 r.propertiesToFetch = {QStringLiteral("recNum")};
                 return r;
             }()))
            highest = std::max<int32_t>(highest, int32_t(row.value(QStringLiteral("recNum")).toLongLong()));
        // The counts of numbers whose entries are gone are kept with the company.
        const std::vector<store::ObjectPtr> kept = context.fetch(store::FetchRequest(
            QStringLiteral("companySettings"),
            store::Predicate::format(QStringLiteral("key == %@"), {EdListDeleteCountsKey(entity.name)})));
        // The highest number ever known to be used: that of the living entries, raised below by
        // any higher number that only the delete counts still mention.
        int32_t counted = highest;
        if (!kept.empty()) {
            for (const auto& [recNum, count] :
                 EdListParseDeleteCounts(kept.back()->value(u"value").toString())) {
                meta.delCounts[recNum] = count;
                counted = std::max(counted, recNum);
            }
        }
        // The order the company keeps, grown by the numbers that only deleted entries used.
        const std::vector<store::ObjectPtr> order = context.fetch(store::FetchRequest(
            QStringLiteral("blobs"), store::Predicate::keyEquals(QStringLiteral("recNum"), 10 + listType)));
        if (!order.empty()) {
            const store::Blob blob = order.front()->value(u"blobData").value<store::Blob>();
            QByteArray bytes = blob.data();
            // Drops a last odd byte, so that the bytes are whole 16-bit numbers.
            bytes.truncate(bytes.size() & ~qsizetype(1));
            // Blobs marked 2 have each pair of bytes swapped. This has to come before the growing
            // below, which appends numbers in the machine's own order.
            if (blob.byteOrder() == 2) {
                for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                    std::swap(bytes[i], bytes[i + 1]);
            }
            // The number of entries already present is the next number to append. With 13 entries
            // (0 to 12), a highest living number of 12 and delete counts up to 15, the loop
            // appends 13, 14 and 15. Nothing is appended when no deleted number lies above the
            // living ones.
            for (int32_t n = int32_t(bytes.size() / 2); n <= counted && counted > highest; ++n) {
                const int16_t own = int16_t(n);
                bytes.append(reinterpret_cast<const char*>(&own), 2);
            }
            meta.displayIndex = bytes;
        }
        out.insert(entity.name, meta);
    }
    return out;
}

// ---- The legacy file

bool DBToCIndex::prepareSink() {
    // Each failure returns before m_sinkOpen is set, so doneWithSink leaves a half-prepared file
    // alone. The one failure after a successful open closes the handle itself.
    CFILE& file = PDataFile();
    file.Clear();
    cibufnum(500, file);
    if (cipspsize(kCFileSize) != 0) {
        TF_ERROR(kLegacyErrBuffer, 2628, 1);
        return false;
    }
    // The buffer must have its size before the open, which receives its address and length. It
    // must not be resized while the file is open, and doneWithSink frees it only after closing.
    sourceBuffer().assign(kStorePackChunk, 0);
    if (!CINewFile(destination(), 0, kExportDataVersion, 15, 7, 101)) {
        logLine(__LINE__, QStringLiteral("The file %1 could not be created.").arg(destination()));
        return false;
    }
    if (CIdbopen(file, destination(), sourceBuffer().data(), int(sourceBuffer().size()), 1, 2,
                 GetIndexList(kExportDataVersion)) != kCiFound) {
        logLine(__LINE__, QStringLiteral("The file %1 could not be opened.").arg(destination()));
        return false;
    }
    if (csetfile(file, 0) != kCiFound) {
        cidclose(file);
        return false;
    }
    file.afterOpen = 1;
    // The export writes and hardly reads back: little of what it wrote needs to stay in memory.
    m_handleLimits = {file.spillLimit, file.entryRunLimit};
    // These limits may be lowered only after the old ones were saved above, since doneWithSink
    // puts the saved pair back.
    file.spillLimit = kSinkDataInMemory;
    file.entryRunLimit = kSinkEntriesInMemory;
    setCfile(&file);
    // Set last: from here on doneWithSink has something to close and limits to restore.
    m_sinkOpen = true;
    return true;
}

// Can be called more than once: the flag makes a second call return at once. The order matters, as
// the handle's limits are restored and the pointer to it dropped only after the file is closed.
void DBToCIndex::doneWithSink() {
    if (!m_sinkOpen)
        return;
    CFILE& file = *cfile();
    // Closing can still fail after every record was written, so its result counts as part of the
    // conversion.
    if (file.isOpen() && cidclose(file) != kCiFound) {
        // The file is not whole: the export fails rather than leave it.
        TF_CONVERT_ERROR(*this, QStringLiteral("cidclose failed"));
    }
    endbcb(file);
    // The handle is the program's: others get its own limits back.
    file.spillLimit = m_handleLimits.first;
    file.entryRunLimit = m_handleLimits.second;
    setCfile(nullptr);
    sourceBuffer().clear();
    // Clearing alone keeps the capacity; this asks for the memory itself to be given back.
    sourceBuffer().shrink_to_fit();
    m_sinkOpen = false;
}

// Opens the company file without creating one when it is missing and without write access, so the
// export cannot change its source.
bool DBToCIndex::openSource() {
    store::StoreOptions options;
    options.create = false;
    options.readOnly = true;
    // One pass over the file: a small page cache keeps the memory flat whatever the file's size.
    options.cacheSize = 500;
    store::Error error;
    m_store = store::Store::open(source(), store::CoreDataSimpleDocument::currentModel(), options, &error);
    if (!m_store) {
        logLine(__LINE__, QStringLiteral("The company file could not be read: %1").arg(error.description()));
        return false;
    }
    m_context = std::make_unique<store::Context>(m_store);
    return true;
}

// Releases in the reverse order of use. Both the estimate reader and the context read through the
// store, so the store goes last.
void DBToCIndex::close() {
    doneWithSink();
    m_estimateReader.reset();
    m_context.reset();
    m_store.reset();
}

// Records an error with the file and line of the failed write, which the callers pass from their
// own __FILE__ and __LINE__.
void DBToCIndex::writeFailed(const char* what, const char* srcFile, int srcLine) {
    setErrorOut(QString::fromLatin1(what), srcFile, srcLine);
}

// ---- The run

void DBToCIndex::convertContents() {
    // Both prepareSink and openSource must have succeeded, because the steps use the handle and
    // the context without checking them again.
    if (!m_sinkOpen || !m_context) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The file for the other edition is not open."));
        return;
    }
    // Texts go out in Windows Latin 1, for this run only.
    const ScopedRecordEncodings encodings(DBBuf::gReadEncoding, kTextEncodingWindowsLatin1);
    const WorkingScope working(true, totalActivities(), 25, loc("WS_EXPORT"));
    setActivityMsg(loc("ConvertStartingConversion"));
    convertElements();
    setActivityMsg(loc(isCancelled() ? "ConvertCancelled" : "ConvertComplete"));
}

// Runs the base class's steps first and then adds the copy of the company file, which a cancelled
// run goes without.
void DBToCIndex::convertElements() {
    CIndexAndDB::convertElements();
    if (isCancelled())
        return;
    setActivityMsg(loc("ConvertPackingBag"));
    packupMacFile();
}

void DBToCIndex::packupMacFile() {
    // The company file goes whole, 30,000 bytes a record, read a chunk at a time.
    QFile in(source());
    // An empty source counts as a failure too: it would otherwise leave the file without any
    // packed record and without an error.
    if (!in.open(QIODevice::ReadOnly) || in.size() == 0) {
        TF_CONVERT_ERROR(*this, QStringLiteral("packupMacFile failed. Couldn't read sourceFile"));
        return;
    }
    std::vector<char> chunk(kStorePackChunk);
    // The packed records are numbered from 1 in file order. A company file of 70,000 bytes becomes
    // records 1 and 2 of 30,000 bytes and record 3 of 10,000.
    uint32_t n = 1;
    while (!in.atEnd()) {
        const qint64 got = in.read(chunk.data(), kStorePackChunk);
        // The loop only gets here before the end of the file, so reading nothing is an error and
        // not the end.
        if (got <= 0) {
            TF_CONVERT_ERROR(*this, QStringLiteral("packupMacFile failed. Couldn't read sourceFile"));
            return;
        }
        NoFlipRecordBuffer buffer(chunk.data(), uint16_t(got));
        DBRecord record(*cfile(), kListIndex, kStorePackKey, n);
        if (!record.Write(buffer)) {
            writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
            return;
        }
        setActivityMsg(QString(), true, n);
        if (isCancelled())
            return;
        ++n;
    }
}

// ---- Look-ups

int32_t DBToCIndex::targetRecNum(const store::Object& mo, int prop) {
    static const QString recNum = QStringLiteral("recNum");
    // 0 stands for every case without a number: no target, a target that was not found, or one
    // that has no such attribute.
    return int32_t(targetValue(mo, prop, recNum).value_or(0));
}

// Reads one attribute of the object a to-one points to, using only the key held by the source
// object. The answer comes from the page's cache, which readTargetValues fills on the first miss.
// No value is returned for an empty or temporary key, for an attribute the target entity lacks and
// for a key without a row.
std::optional<qint64> DBToCIndex::targetValue(const store::Object& mo, int prop, const QString& attribute) {
    store::ObjectId id;
    if (!mo.toOneId(prop, &id) || id.isNull() || id.isTemporary())
        return std::nullopt;
    const int dest = mo.entity().properties[size_t(prop)].destEntity;
    const store::EntityDesc& target = m_context->model().entities()[size_t(dest)];
    if (!target.hasProperty(attribute))
        return std::nullopt;
    // The cache is kept by target entity and attribute, so two different to-ones that lead to the
    // same entity share what was read.
    TargetValues& values = m_pageTargets[qMakePair(dest, attribute)];
    auto found = values.constFind(id.pk);
    if (found == values.cend()) {
        readTargetValues(mo, prop, target, attribute, values);
        // Looked up anew, since the earlier search ended without a hit and the call above has
        // since added entries.
        found = values.constFind(id.pk);
    }
    return found == values.cend() ? std::nullopt : *found;
}

void DBToCIndex::readTargetValues(const store::Object& mo, int prop, const store::EntityDesc& target,
                                  const QString& attribute, TargetValues& into) {
    // The targets of the whole page at once when the object is of the page being walked: a query per
    // page and to-one rather than per object, and nothing kept past the page.
    std::vector<store::ObjectId> wanted;
    // Collects a key only when it is real and not answered yet, so that a later to-one to the same
    // entity asks just for what is new.
    const auto want = [&](const store::Object& o) {
        store::ObjectId id;
        if (o.toOneId(prop, &id) && !id.isNull() && !id.isTemporary() && !into.contains(id.pk))
            wanted.push_back(id);
    };
    want(mo);
    // A property index has a meaning only within its own entity. The page is therefore used only
    // when its objects have the same entity as this one; otherwise this object's key alone is
    // read.
    if (m_page && !m_page->empty() && &m_page->front()->entity() == &mo.entity()) {
        for (const store::ObjectPtr& o : *m_page)
            want(*o);
    }
    // Sorting brings equal keys together for the unique below. Many lines of a page may share one
    // target, and each should take only one place in a batch.
    std::sort(wanted.begin(), wanted.end(),
              [](const store::ObjectId& a, const store::ObjectId& b) { return a.pk < b.pk; });
    wanted.erase(std::unique(wanted.begin(), wanted.end(),
                             [](const store::ObjectId& a, const store::ObjectId& b) { return a.pk == b.pk; }),
                 wanted.end());
    // A text answers whether it holds something.
    const store::PropertyDesc* column = target.property(attribute);
    // Texts are not kept themselves: a non-empty text is stored as 1 and an empty one as 0.
    const bool text = column && column->type == store::AttrType::String;
    // Batches of one size, the last padded with its own last key, so that one statement serves them all.
    constexpr size_t kBatch = 64;
    store::FetchRequest r{target.name};
    r.propertiesToFetch = {QStringLiteral("objectID"), attribute};
    // For example, 130 keys make three batches: the first 64, the next 64, and the last two
    // followed by 62 repeats of the last key. The repeats do not change which rows an IN test
    // finds. With no keys the loop does not run.
    for (size_t from = 0; from < wanted.size(); from += kBatch) {
        QVariantList keys;
        for (size_t i = 0; i < kBatch; ++i)
            keys.append(QVariant::fromValue(wanted[std::min(from + i, wanted.size() - 1)]));
        r.predicate = store::Predicate::format(QStringLiteral("self IN %@"), {QVariant(keys)});
        store::Error error;
        store::fetchRows(
            *m_context, r,
            [&](const store::FetchedRow& row) {
                // The columns follow propertiesToFetch: 0 is the object's key and 1 the attribute.
                into.insert(row.objectId(0).pk, text ? qint64(!row.text(1).isEmpty()) : row.integer(1));
            },
            &error);
        if (error.isSet())
            logLine(__LINE__, error.description());
    }
    // A key with no row answers none, without asking again.
    for (const store::ObjectId& id : wanted) {
        // This also covers the keys of a batch whose query failed: the error is logged above and
        // they answer none for the rest of the page.
        if (!into.contains(id.pk))
            into.insert(id.pk, std::nullopt);
    }
}

// Walks an entity in pages of 2,000 by ascending key and calls the routine for each object until
// it returns false. The objects belong to the page and the context is reset after it, so a routine
// must copy what it wants to keep.
void DBToCIndex::forEachObject(const QString& entity,
                               const std::function<bool(const store::ObjectPtr&)>& each) {
    constexpr int kPage = 2000;
    store::FetchRequest r{entity};
    r.limit = kPage;
    // The page that was current on entry is put back on leaving, so m_page does not point to this
    // walk's page afterwards. The cached targets are dropped at the same time and are read again
    // when needed.
    const std::vector<store::ObjectPtr>* const outer = m_page;
    const auto leavePage = [&] {
        m_page = outer;
        m_pageTargets.clear();
    };
    for (;;) {
        // Each request carries a key of at least 0, the first one included, so that every page
        // starts after a known key.
        r.afterKey = std::max<qint64>(r.afterKey, 0);
        std::vector<store::ObjectPtr> page = m_context->fetch(r);
        m_page = &page;
        m_pageTargets.clear();
        // Only a full page can have more behind it. With exactly 4,000 objects the third fetch
        // comes back empty and ends the walk; with 4,001 it brings the last one.
        bool more = page.size() == size_t(kPage);
        for (const store::ObjectPtr& mo : page) {
            // Moved forward before the routine is called and by maximum, so the next page starts
            // after the largest key seen whatever the order within this page.
            r.afterKey = std::max(r.afterKey, mo->objectId().pk);
            if (!each(mo)) {
                more = false;
                break;
            }
        }
        // m_page points to the local vector, so it has to be redirected before the vector is
        // cleared and goes out of scope. This runs for a stopped walk as well.
        leavePage();
        page.clear();
        setCurMO(nullptr);
        // The export only reads: what the contexts hold of the page can go, and the store's numbers of
        // the page's records (a cache that is read again from the store when wanted).
        m_context->reset();
        m_store->recNumMappings().clear();
        if (m_estimateReader)
            m_estimateReader->managedObjectContext()->reset();
        // Without a key above 0 the next request would be the same as this one, so the walk ends
        // instead of repeating it.
        if (!more || r.afterKey <= 0)
            return;
    }
}

// Counts the cached answers over all target entities and attributes, including the keys known to
// have no value.
qsizetype DBToCIndex::heldTargetValues() const {
    qsizetype n = 0;
    for (const TargetValues& values : m_pageTargets)
        n += values.size();
    return n;
}

// The view of the first line a header points to. No value comes back when the entity has no such
// to-one or when the line is not found, which keeps that case apart from a view of 0.
std::optional<int> DBToCIndex::firstLineView(const store::Object& header) {
    static const QString view = QStringLiteral("view");
    const int prop = header.entity().propertyIndex(u"firstTargMO");
    if (prop < 0)
        return std::nullopt;
    const std::optional<qint64> found = targetValue(header, prop, view);
    return found ? std::optional<int>(int(*found)) : std::nullopt;
}

// Works out the next record number from the mark kept in the store's metadata without taking it: a
// mark of 250 gives 251. A missing mark reads as 0 and gives 1.
uint32_t DBToCIndex::peekNextRecNum() const {
    const QVariantMap marks = m_store->metadata().value(QStringLiteral("TFRecNumPoolMarks")).toMap();
    return uint32_t(marks.value(QStringLiteral("kGetNextRecNumClientsKey")).toLongLong()) + 1;
}

// The same reckoning for the separate mark of record IDs, brought down to 16 bits.
int16_t DBToCIndex::peekNewRecordID() const {
    const QVariantMap marks = m_store->metadata().value(QStringLiteral("TFRecNumPoolMarks")).toMap();
    return int16_t(marks.value(QStringLiteral("kGetRecordIDClientsKey")).toLongLong() + 1);
}

// Builds the sets of item and account record numbers by type. Both are emptied first, so a second
// call does not mix in numbers from an earlier one.
void DBToCIndex::fillFilters() {
    m_itemFilter.clear();
    m_accntFilter.clear();
    for (const store::ObjectPtr& item : m_context->fetch(store::FetchRequest(QStringLiteral("items")))) {
        // Types 0 to 5 and 8 are taken, while 6, 7 and everything above 8 are not. An item without
        // a type reads as 0 and is therefore taken.
        const int type = item->value(u"type").toInt();
        if ((type >= 0 && type <= 5) || type == 8)
            m_itemFilter.insert(int32_t(item->value(u"recNum").toLongLong()));
    }
    for (const store::ObjectPtr& account :
         m_context->fetch(store::FetchRequest(QStringLiteral("accounts")))) {
        if (account->value(u"special").toInt() != 6)
            m_accntFilter.insert(int32_t(account->value(u"recNum").toLongLong()));
    }
}

// Finds for each item the date and number of its latest line and gathers its history entries.
// convertItems calls it before writing the items and empties both tables afterwards.
void DBToCIndex::loadItemUse() {
    m_itemLastUse.clear();
    m_itemHistories.clear();
    // Every line with an item read as a row of three values, not as a whole line.
    store::FetchRequest lines{QStringLiteral("targs"),
                              store::Predicate::format(QStringLiteral("itemMO != nil"))};
    lines.propertiesToFetch = {QStringLiteral("itemMO.recNum"), QStringLiteral("date"),
                               QStringLiteral("recNum")};
    store::Error error;
    store::fetchRows(
        *m_context, lines,
        [&](const store::FetchedRow& row) {
            const auto item = int32_t(row.integer(0));
            // A record number of 0 identifies no item, and such lines would otherwise all gather
            // under one false entry.
            if (item == 0)
                return;
            const QDateTime date = row.value(1).toDateTime();
            const auto recNum = int32_t(row.integer(2));
            auto it = m_itemLastUse.find(item);
            if (it == m_itemLastUse.end() || date > it->first || (date == it->first && recNum > it->second))
                m_itemLastUse.insert(item, {date, recNum});
        },
        &error);
    if (error.isSet())
        logLine(__LINE__, error.description());
    loadItemHistories();
}

void DBToCIndex::loadItemHistories() {
    // Each entry is kept in the file's form (34 bytes) rather than as values: a company keeps many.
    const store::EntityDesc* entity = m_context->model().entity(u"itemHistories");
    if (!entity)
        return;
    // Sorted by date because the entries are appended as they arrive, which leaves each item's
    // block in date order.
    store::FetchRequest r = sortedBy("itemHistories", "date");
    QStringList keys;
    for (const store::PropertyDesc& p : entity->properties) {
        // Relationships and transient properties are left out. The two lists grow together, so
        // that keys[i] is the layout's name for fetched column i.
        if (!p.isAttribute() || p.transient)
            continue;
        r.propertiesToFetch.append(p.name);
        keys.append(CIndexToDB::attribToCindexKey(p.name));
    }
    // Without the record number an entry could not be assigned to its item, so nothing is loaded
    // then.
    const int recNumAt = int(r.propertiesToFetch.indexOf(QStringLiteral("recNum")));
    if (recNumAt < 0)
        return;
    const std::unique_ptr<DataDictInfo> dict = ItemHistType70_DD();
    const int order = CIndexFileByteOrder(*cfile());
    store::Error error;
    store::fetchRows(
        *m_context, r,
        [&](const store::FetchedRow& row) {
            QVariantMap values;
            for (qsizetype i = 0; i < keys.size(); ++i)
                values.insert(keys[i], row.value(int(i)));
            OtherItemHistType70 entry;
            FillLegacyRecord(*dict, &entry, values);
            // Converted to the file's byte order once, here. The block of an item with three
            // entries is thus 102 bytes that need no further conversion.
            const std::vector<uint8_t> disk = dict->MemToDiskBytes(kHostByteOrder, order, &entry);
            m_itemHistories[int32_t(row.integer(recNumAt))].append(reinterpret_cast<const char*>(disk.data()),
                                                                   qsizetype(disk.size()));
        },
        &error);
    if (error.isSet())
        logLine(__LINE__, error.description());
}

// ---- The steps

template <class Record>
void DBToCIndex::listStep(const char* entity, int32_t key, std::unique_ptr<DataListInfo> layout, int listId,
                          void (*remap)(DBToCIndex&, const store::Object&, QVariantMap&)) {
    // A null function pointer becomes an empty routine, for lists whose values need no rules of
    // their own.
    const RemapRoutine routine = remap ? RemapRoutine(remap) : RemapRoutine();
    if (!CompressedRecBufConvert<Record>(*this, QString::fromLatin1(entity), kListIndex, key,
                                         std::move(layout), kListScrambler, routine))
        return;
    // The display order follows only once all the list's records were written. A list number of 0
    // means there is no order to copy.
    if (listId > 0 && !isCancelled())
        CopyEdListDisplayIndexToCIndex(*this, listId);
}

// Writes two fixed codes instead of reading them from the store. Their numbers must stay 1 for
// taxable and 2 for not taxable, because TaxCode gives out the same numbers.
void DBToCIndex::convertSalesTaxCodes() {
    LegacyDataList list(SalesTaxCodeDataListInfo());
    CEDCallback scramble;
    const struct {
        uint32_t recNum;
        const char* code;
        const char* desc;
        bool taxable;
    } codes[] = {{1, "Tax", "Taxable Sales", true}, {2, "Non", "Non-Taxable Sales", false}};
    for (const auto& code : codes) {
        OtherSalesTaxCodeType record;
        FillLegacyRecord(list.dictInfo(), &record,
                         {{QStringLiteral("code"), QString::fromLatin1(code.code)},
                          {QStringLiteral("description"), QString::fromLatin1(code.desc)},
                          {QStringLiteral("isTaxable"), code.taxable}});
        CompressedRecordBuffer buffer(list, &record, *cfile());
        DBRecord out(*cfile(), kListIndex, 42, code.recNum);
        out.InstallCallbacks(&scramble);
        if (!out.Write(buffer)) {
            writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
            return;
        }
        if (isCancelled())
            return;
    }
    // Gives the display order of the two codes, and is reached only when both records were
    // written.
    WriteShortArray(*this, kSingleRecordIndex, 0, 34, {1, 2});
}

void DBToCIndex::convertAccounts() {
    setCreatingTable(QStringLiteral("accounts"));
    listStep<OtherAccntType>("accounts", 2, AccntDataListInfo(), 1, &RemapAccnt);
}
// Works out the estimate and prior invoice figures linked to one transaction line, given as a
// store object. The reader is made on the first call and kept for later lines; forEachObject
// empties its context after each page.
DBToCIndex::EstimateFigures DBToCIndex::linkedEstimateFigures(const store::Object& lineObject) {
    // The estimate queries read through a connection of their own on the same read-only store.
    if (!m_estimateReader)
        m_estimateReader = std::make_unique<store::TFCoreDataAccessHelper>(
            std::make_unique<store::Context>(m_store), false, false);
    Target line;
    // The conversion takes a non-const object, hence the cast. The line's own record number is
    // filled in afterwards, because it is taken from the converted line.
    Target_Entity2Object(const_cast<store::Object&>(lineObject), line);
    TargOwnRecNum(line) = line.recNum;
    EstimateFigures f;
    BalType rate;
    // The rate is an output that both queries require but the caller does not get, so one variable
    // serves for both.
    GetLinkedEstimateData(*m_estimateReader, line, &f.quantity, &rate, &f.amount);
    GetLinkedPriorInvoiceData(*m_estimateReader, line, &f.priorQuantity, &rate, &f.priorAmount);
    return f;
}

// The payroll values must be gathered before the names are written, as each employee's block goes
// out together with the name's record. The table is emptied before and after, also when writing
// failed.
void DBToCIndex::convertNames() {
    // The employees' payroll records, filed under their names' record numbers.
    m_employees.clear();
    forEachObject(QStringLiteral("employees"), [&](const store::ObjectPtr& emp) {
        QVariantMap values;
        // Only attributes are copied, as plain values: the employee objects themselves are gone
        // once their page has been walked.
        for (const store::PropertyDesc& p : emp->entity().properties) {
            if (p.isAttribute())
                values.insert(p.name, emp->value(p.index));
        }
        m_employees.insert(int32_t(emp->value(u"recNum").toLongLong()), values);
        return true;
    });
    // Names do not go through listStep because they need a record area that can carry the payroll
    // block. The copying of the display order is therefore repeated here under the same
    // conditions.
    if (CompressedRecBufConvertWith(*this, QStringLiteral("names"), kListIndex, 1, NameDataListInfo(),
                                    kListScrambler, &RemapName, &MakeNameRecordArea) &&
        !isCancelled())
        CopyEdListDisplayIndexToCIndex(*this, 2);
    m_employees.clear();
}
// The use and history tables have to be filled before the first item is converted, and are freed
// right after the last because they can be large.
void DBToCIndex::convertItems() {
    loadItemUse();
    listStep<OtherItemType>("items", 3, ItemDataListInfo(), 3, &RemapItem);
    m_itemLastUse.clear();
    m_itemHistories.clear();
}
void DBToCIndex::convertClasses() {
    listStep<OtherClassType41>("classes", 4, ProjDataListInfo41(), 4, nullptr);
}
void DBToCIndex::convertSalesTerms() {
    listStep<OtherTermType75>("paymentTerms", 5, TermDataListInfo75(), 6, &RemapTerm);
}
void DBToCIndex::convertShipVias() {
    listStep<OtherShipType41>("shipTypes", 6, ShipDataListInfo41(), 7, &RemapListHeaderOnly);
}
// Customer and vendor types share one record layout. Only the record key (7 and 10) and the list
// number (8 and 9) keep them apart in the file.
void DBToCIndex::convertCustomerTypes() {
    listStep<OtherCTypeType>("customerTypes", 7, NTypeDataListInfo(), 8, nullptr);
}
void DBToCIndex::convertVendorTypes() {
    listStep<OtherCTypeType>("vendorTypes", 10, NTypeDataListInfo(), 9, nullptr);
}
void DBToCIndex::convertMemos() {
    listStep<OtherMemoDataDict41>("memos", 8, MemoDataListInfo41(), 10, &RemapListHeaderOnly);
}
void DBToCIndex::convertPayMethods() {
    listStep<OtherPayMethType>("payMethods", 9, PayMethDataListInfo(), 11, &RemapListHeaderOnly);
}
void DBToCIndex::convertVehicles() {
    listStep<OtherVehicleType>("vehicles", 54, VehicleDataListInfo(), 21, &RemapListHeaderOnly);
}
void DBToCIndex::convertMemorizedTransactions() {
    listStep<OtherMTransType1>("memTrans", 11, MTransDataListInfo(), 13, nullptr);
}
void DBToCIndex::convertPayItems() {
    listStep<OtherPayItemType150>("payItems", 16, PayItemDataListInfo150(), 18, nullptr);
}
void DBToCIndex::convertTodos() {
    listStep<OtherToDoType100>("toDos", 21, ToDoDataListInfo100(), 19, &RemapListHeaderOnly);
}
void DBToCIndex::convertJobTypes() {
    listStep<OtherJobTypeType>("jobTypes", 18, JobTypeDataListInfo41(), 20, nullptr);
}

// Writes each note as a text record filed under the record number of the name it belongs to, not
// under a number of its own.
void DBToCIndex::convertNotePads() {
    quint64 count = 0;
    const store::EntityDesc* pads = m_context->model().entity(u"notePads");
    // Looked up once for the whole walk. If the entity or its to-one is missing this is -1, and
    // the notes are filed under 0.
    const int nameProp = pads ? pads->propertyIndex(u"nameMO") : -1;
    // A page at a time, so that the names' numbers are read for a page at once.
    forEachObject(QStringLiteral("notePads"), [&](const store::ObjectPtr& pad) {
        if (isCancelled())
            return false;
        const int32_t recNum = nameProp >= 0 ? targetRecNum(*pad, nameProp) : 0;
        QByteArray text = pad->value(u"note").toString().toUtf8();
        // The closing zero is part of the record and is counted in its length.
        text.append('\0');
        // The capacity is the text's own: its line ends stay as they are.
        StringRecordBuffer buffer(text.data(), uint16_t(std::min<qsizetype>(text.size(), 0xFFFF)),
                                  kStringFlipToCRLF);
        DBRecord record(*cfile(), kNotePadIndex, 0, uint32_t(recNum));
        if (!record.Write(buffer)) {
            writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
            return false;
        }
        setActivityMsg(QString(), true, ++count);
        return true;
    });
}

// Packs all rates into a single record: a head of 8 bytes followed by 8 bytes for each rate, its
// date and then its value. Three rates make 8 + 24 = 32 bytes. Without rates no record is written.
void DBToCIndex::convertMileageRates() {
    const std::vector<store::ObjectPtr> rates = m_context->fetch(sortedBy("mileageRates", "recNum"));
    if (rates.empty())
        return;
    const int order = CIndexFileByteOrder(*cfile());
    QByteArray bytes(8, '\0');
    // Valid only until the first append below, which may move the bytes. The head must therefore
    // be complete before the loop starts.
    auto* head = reinterpret_cast<uint8_t*>(bytes.data());
    LegacyStore16(head, 1, order);
    LegacyStore32(head + 2, uint32_t(QDateTime::currentSecsSinceEpoch()), order);
    LegacyStore16(head + 6, uint16_t(rates.size()), order);
    quint64 count = 0;
    for (const store::ObjectPtr& rate : rates) {
        if (isCancelled())
            break;
        uint8_t entry[8];
        DateType date;
        // A rate without a proper date keeps the default date of a new DateType.
        if (rate->value(u"date").typeId() == QMetaType::QDateTime)
            date.Set(rate->value(u"date").toDateTime());
        LegacyStore32(entry, GetDate(date), order);
        const float value = float(rate->value(u"rate").toDouble());
        uint32_t bits;
        // Takes over the bits of the 32-bit float unchanged, so that they can be stored in the
        // file's byte order like an integer. Copying avoids reading a float through an integer
        // pointer, which the language does not allow.
        std::memcpy(&bits, &value, 4);
        LegacyStore32(entry + 4, bits, order);
        bytes.append(reinterpret_cast<const char*>(entry), 8);
        setActivityMsg(QString(), true, ++count);
    }
    WriteRawRecord(*this, kListIndex, 344, 1, bytes);
}

void DBToCIndex::convertVehicleTrips() {
    setCreatingTable(QStringLiteral("vehicleTrips"));
    LegacyDataList list(VehicleTripDataListInfo_DD());
    quint64 count = 0;
    forEachObject(QStringLiteral("vehicleTrips"), [&](const store::ObjectPtr& trip) {
        if (isCancelled())
            return false;
        OtherTripDiskRecord record;
        // Has to run before the record is addressed, because it fills in the vehicle that serves
        // as the key below.
        RemapTripDiskRecord(*this, *trip, &record);
        CompressedRecordBuffer buffer(list, &record, *cfile());
        // A vehicle's trips are found under its record number.
        DBRecord out(*cfile(), kTripIndex, record.vehicle, uint32_t(trip->value(u"recNum").toLongLong()));
        if (!out.Write(buffer)) {
            writeFailed("DBRecord.Write failed", __FILE__, __LINE__);
            return false;
        }
        setActivityMsg(QString(), true, ++count);
        return true;
    });
}

// A sales rep has no entity of its own here. A record is made for every name that at least one
// object refers to through repFor, and it is filed under the name's own number.
void DBToCIndex::convertSalesReps() {
    LegacyDataList list(SalesRepDataListInfo());
    CEDCallback scramble;
    for (const store::ObjectPtr& name : m_context->fetch(store::FetchRequest(QStringLiteral("names")))) {
        if (isCancelled())
            return;
        if (!name->hasProperty(u"repFor") || name->toManyIds(u"repFor").isEmpty())
            continue;
        const auto recNum = uint32_t(name->value(u"recNum").toLongLong());
        OtherSalesRepType record;
        // The left names are the layout's and the right ones the store's, which differ for the
        // deleted and hidden flags.
        FillLegacyRecord(list.dictInfo(), &record,
                         {{QStringLiteral("initials"), name->value(u"initials")},
                          {QStringLiteral("deleted"), name->value(u"tfdeleted")},
                          {QStringLiteral("isHidden"), name->value(u"hidden")},
                          {QStringLiteral("recNum"), recNum}});
        CompressedRecordBuffer buffer(list, &record, *cfile());
        DBRecord out(*cfile(), kListIndex, 35, recNum);
        out.InstallCallbacks(&scramble);
        if (!out.Write(buffer)) {
            writeFailed("DBRecord.Write failed", __FILE__, __LINE__);
            return;
        }
    }
}

// Each entry becomes a record of a 16-bit 65535, then the text, then a zero byte. The text is
// converted to the write encoding that convertContents sets for the run.
void DBToCIndex::convertDictionaries() {
    const int order = CIndexFileByteOrder(*cfile());
    quint64 count = 0;
    for (const store::ObjectPtr& item :
         m_context->fetch(store::FetchRequest(QStringLiteral("auditDictItems")))) {
        if (isCancelled())
            return;
        QByteArray bytes(2, '\0');
        LegacyStore16(reinterpret_cast<uint8_t*>(bytes.data()), 65535, order);
        bytes.append(DBBuf::TranscodeCString(item->value(u"dictString").toString().toUtf8().constData(),
                                             kTextEncodingUTF8, DBBuf::gWriteEncoding));
        bytes.append('\0');
        if (!WriteRawRecord(*this, kListIndex, 14, uint32_t(item->value(u"recNum").toLongLong()), bytes))
            return;
        setActivityMsg(QString(), true, ++count);
    }
}

// Writes the form templates bundled with the program, not styles from the company file. If they
// cannot be read the failure is logged and the step writes nothing.
void DBToCIndex::convertCustomStyles() {
    QString error;
    const QVariant plist =
        ReadPropertyListFile(QStringLiteral(":/bundle/TFWin CustomForms Templates.plist"), &error);
    if (!plist.isValid())
        logLine(__LINE__, QStringLiteral("The form templates could not be read: %1").arg(error));
    const QVariantList templates = plist.toMap().value(QStringLiteral("Templates")).toList();
    LegacyDataList styles(std::make_unique<DataListInfo>(CustomStyle_DD()));
    CEDCallback scramble;
    // The display order starts with a 0 entry before the style numbers: three templates give 0, 1,
    // 2, 3.
    std::vector<int16_t> order{0};
    uint32_t i = 0;
    for (const QVariant& entry : templates) {
        // At most ten templates are taken. The counter is raised after this test, so the first
        // style is number 1 and the last possible one 10.
        if (isCancelled() || i == 10)
            break;
        ++i;
        const QVariantMap t = entry.toMap();
        UTagBufWriter writer(CIndexFileByteOrder(*cfile()));
        const QByteArray records = t.value(QStringLiteral("data")).toByteArray();
        // A template makes two records that belong together by their shared number: its tagged
        // data under key 31 and its description under key 15.
        DBRecord data(*cfile(), kListIndex, 31, i);
        if (!writer.Alloc() || !writer.AddBytes(records.constData(), size_t(records.size())) ||
            !data.Write(writer)) {
            writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
            return;
        }
        OtherCustomStyleType style;
        FillLegacyRecord(styles.dictInfo(), &style,
                         {{QStringLiteral("name"), t.value(QStringLiteral("name"))},
                          {QStringLiteral("styleView"), t.value(QStringLiteral("formKind"))},
                          {QStringLiteral("isPreDefined"), t.value(QStringLiteral("standard"))},
                          {QStringLiteral("styleRecNum"), i}});
        CompressedRecordBuffer buffer(styles, &style, *cfile());
        DBRecord out(*cfile(), kListIndex, 15, i);
        out.InstallCallbacks(&scramble);
        if (!out.Write(buffer)) {
            writeFailed("writeRecord.Write failed", __FILE__, __LINE__);
            return;
        }
        order.push_back(int16_t(i));
    }
    // Left out after a cancel, when the order would list only part of the styles.
    if (!isCancelled() && !templates.isEmpty())
        WriteShortArray(*this, kSingleRecordIndex, 0, 27, order);
}

// Splits each dictionary into one definition record per field and a dictionary record that lists
// the definitions by number.
void DBToCIndex::convertCustomFieldsDictionaries() {
    const int order = CIndexFileByteOrder(*cfile());
    LegacyDataList definitions(AttributeDefDataListInfo());
    CEDCallback scramble;
    const std::unique_ptr<DataDictInfo> layout = CustomFieldsDictType398_DD();
    for (const store::ObjectPtr& dict : m_context->fetch(sortedBy("customFieldsDicts", "recNum"))) {
        if (isCancelled())
            return;
        OtherCustomFieldsDictType398 record;
        record.hdr.dictVersion = 2;
        // The other edition keeps at most 20 fields a dictionary; their definitions are numbered across
        // every dictionary of the file.
        const int entries = std::clamp(dict->value(u"numEntries").toInt(), 0, 20);
        for (int e = 0; e < entries && !isCancelled(); ++e) {
            // The field number is padded to two digits, so field 3 is read from entry03_label.
            const QString label =
                dict->value(QStringLiteral("entry%1_label").arg(e, 2, 10, QLatin1Char('0'))).toString();
            OtherAttributeDefType definition;
            FillLegacyRecord(definitions.dictInfo(), &definition, {{QStringLiteral("name"), label}});
            // The counter is a member and is not reset between dictionaries. If a dictionary with
            // three fields ends at number 3, the next one begins at 4.
            const int32_t recNum = ++m_newRecNumAttributeDef;
            record.entry[e].recNum = int16_t(recNum);
            record.hdr.numEntries = int16_t(e + 1);
            CompressedRecordBuffer buffer(definitions, &definition, *cfile());
            DBRecord out(*cfile(), kListIndex, 49, uint32_t(recNum));
            out.InstallCallbacks(&scramble);
            if (!out.Write(buffer)) {
                writeFailed("rec.Write failed", __FILE__, __LINE__);
                return;
            }
        }
        // Turned into file bytes only now, since the loop above fills in the definition numbers
        // and the entry count.
        const std::vector<uint8_t> disk = layout->MemToDiskBytes(kHostByteOrder, order, &record);
        // The dictionary itself is filed one below its store number.
        if (!WriteRawRecord(*this, kListIndex, 25, uint32_t(dict->value(u"recNum").toLongLong() - 1),
                            QByteArray(reinterpret_cast<const char*>(disk.data()), qsizetype(disk.size()))))
            return;
    }
}

void DBToCIndex::convertEdListCustFields() {
    for (const store::ObjectPtr& fields :
         m_context->fetch(store::FetchRequest(QStringLiteral("customEdListFields")))) {
        if (isCancelled())
            return;
        const store::Blob blob = fields->value(u"blobData").value<store::Blob>();
        const QByteArray bytes = blob.data();
        // Fewer than two bytes hold no number, so no record is made for them.
        if (bytes.size() < 2)
            continue;
        // Every mark other than 2 is read as order 1, so an unmarked blob is still converted.
        const int blobOrder = blob.byteOrder() == 2 ? 2 : 1;
        // The division drops an odd last byte: five bytes give two numbers.
        std::vector<int16_t> values(size_t(bytes.size() / 2));
        for (size_t k = 0; k < values.size(); ++k)
            values[k] =
                int16_t(LegacyLoad16(reinterpret_cast<const uint8_t*>(bytes.constData()) + 2 * k, blobOrder));
        if (!WriteShortArray(*this, kListIndex, 26, uint32_t(fields->value(u"recNum").toLongLong()), values))
            return;
    }
}

void DBToCIndex::convertItemToPayItemMappings() {
    DataDictRecBufConvert<OtherItemToPayItemDiskType>(*this, QStringLiteral("itemToPayItems"), kListIndex, 19,
                                                      ItemToPayItemDiskDictInfo(), kListScrambler,
                                                      &RemapItemToPayItemDiskType40);
}

// The filter sets are built first, from all items and accounts, so that they are complete before
// the first line is remapped.
void DBToCIndex::convertTransactionsTargets() {
    fillFilters();
    CompressedRecBufConvert<OtherTargType>(*this, QStringLiteral("targs"), 49, 0, TargDataListInfo(),
                                           kTxnScrambler, &RemapTarget);
}

void DBToCIndex::convertTransactionsMasters() {
    CompressedRecBufConvert<OtherMasterType>(*this, QStringLiteral("masters"), 8, 0, MasterDataListInfo(),
                                             kTxnScrambler, &RemapMaster);
}

void DBToCIndex::convertTransactionsLinks() {
    DataDictRecBufConvert<OtherLinkFType>(*this, QStringLiteral("links"), 7, 0, LinkFType_DD(), kNoScrambler,
                                          &RemapLink);
}

// Memorized lines use the same layout and rules as ordinary ones. They share index 12 with their
// masters, where key 1 marks the lines and key 0 the masters.
void DBToCIndex::convertMemorizedTransactionsTargets() {
    CompressedRecBufConvert<OtherTargType>(*this, QStringLiteral("memTxnTargs"), 12, 1, TargDataListInfo(),
                                           kTxnScrambler, &RemapTarget);
}

void DBToCIndex::convertMemorizedTransactionsMasters() {
    CompressedRecBufConvert<OtherMasterType>(*this, QStringLiteral("memTxnMasters"), 12, 0,
                                             MasterDataListInfo(), kTxnScrambler, &RemapMaster);
}

void DBToCIndex::convertVersionHistory() {
    // A fixed locale and UTC make the date text the same on every machine, whatever its language
    // and time zone.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QStringList lines;
    for (const store::ObjectPtr& use : m_context->fetch(sortedBy("fileHistory", "lastDateUsed"))) {
        // An entry without a valid date still gets its line, with nothing before the space and the
        // version.
        const QDateTime when = use->value(u"lastDateUsed").toDateTime();
        lines.append(QStringLiteral("%1 %2").arg(
            when.isValid() ? english.toString(when.toUTC().date(), QStringLiteral("M/d/yyyy")) : QString(),
            use->value(u"version").toString()));
    }
    if (lines.isEmpty())
        return;
    QByteArray text = CutUtf8(lines.join(QLatin1Char('\r')), kVersionHistoryBytes);
    // The record always has the full 3,001 bytes, filled up with zeros. The text therefore ends
    // with a zero even when it was cut at 3,000 bytes, and a shorter one leaves free space behind
    // it.
    text.resize(kVersionHistoryBytes + 1, '\0');
    StringRecordBuffer buffer(text.data(), uint16_t(text.size()), kStringFlipToCRLF);
    DBRecord record(*cfile(), kSingleRecordIndex, 0, 6);
    if (!record.Write(buffer))
        writeFailed("DBRecord.Write failed", __FILE__, __LINE__);
}

// Stores the next record ID as a 4-byte number. It is widened as a signed value first, so the 32
// bits keep the sign of the 16.
void DBToCIndex::convertGIKeyDict() {
    const int order = CIndexFileByteOrder(*cfile());
    QByteArray bytes(4, '\0');
    LegacyStore32(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(int32_t(peekNewRecordID())), order);
    WriteRawRecord(*this, kSingleRecordIndex, 0, 8, bytes);
}

void DBToCIndex::convert1099Categories() {
    TagBufRecordConvert(*this, 52);
}

void DBToCIndex::convertCashflowSections() {
    TagBufRecordConvert(*this, 75);
}

void DBToCIndex::convertTimeType() {
    CompressedRecBufConvert<OtherFTimeActivityDataDict41>(*this, QStringLiteral("activities"), 25, 0,
                                                          FTimeActivityDataListInfo41(), kNoScrambler,
                                                          &RemapFTimeActivityFType);
}

// Lines are written before their masters, and the masters are not attempted when the lines failed.
void DBToCIndex::convertAuditTrail() {
    if (!CompressedRecBufConvert<OtherAuditTargetType>(*this, QStringLiteral("auditTargets"), 14, 0,
                                                       AuditTargDataListInfo(), kNoScrambler, nullptr))
        return;
    CompressedRecBufConvert<OtherAuditMasterType>(*this, QStringLiteral("auditMasters"), 14, 0,
                                                  AuditMasterDataListInfo(), kNoScrambler, &RemapAuditMaster);
}

// Sets the number on the open handle itself, so it must run while the file is still open.
void DBToCIndex::convertNextRec() {
    cfile()->nextRecord = peekNextRecNum();
}

// ---- The whole export

ExportOutcome ExportCompanyToOtherEdition(const ExportRequest& request) {
    ExportOutcome outcome;
    const QFileInfo chosen(request.chosenPath);
    // The ending of the chosen name decides the kind of export. Its case does not matter, so TFB
    // asks for an archive as well as tfb.
    outcome.archive = chosen.suffix().compare(QLatin1String("tfb"), Qt::CaseInsensitive) == 0;
    // Checked before anything is created, because the final rename would otherwise replace the
    // source.
    if (chosen.absoluteFilePath() == QFileInfo(request.storePath).absoluteFilePath()) {
        outcome.reason = QStringLiteral("The company file cannot be replaced by its export.");
        return outcome;
    }
    // Everything is written in a private folder beside the chosen place and renamed into place at the end.
    QTemporaryDir run(chosen.absolutePath() + QStringLiteral("/.tfexport-XXXXXX"));
    // Being beside the target keeps the folder on the same file system in the usual case, which
    // rename requires. QTemporaryDir removes the folder and what is left in it on every return
    // below.
    if (!run.isValid()) {
        outcome.reason =
            QStringLiteral("No private folder could be made beside %1.").arg(chosen.absolutePath());
        return outcome;
    }
    // Only the last ending is replaced, so My.Books.tfb is built as My.Books.tfw.
    const QString legacy = QDir(run.path()).filePath(chosen.completeBaseName() + QStringLiteral(".tfw"));
    QStringList leftOut;
    {
        // The converter lives only in this block. The record file is closed and the store released
        // before the file is archived or moved.
        DBToCIndex converter(request.storePath, legacy, request.metaData);
        // The store is opened only when the sink is ready. If either fails, close() releases
        // whatever was opened.
        if (!converter.prepareSink() || !converter.openSource()) {
            converter.close();
            outcome.reason = QStringLiteral("The file for the other edition could not be made.");
            return outcome;
        }
        converter.setRtPass(request.rtPass);
        converter.setIsAccntsCopy(request.accountantsCopy);
        // The caller's hook runs after the settings above and before the run, so it can still
        // change them.
        if (request.prepare)
            request.prepare(converter);
        converter.run();
        // Closed before the outcome is examined, because an error in closing the file must also be
        // able to stop the export.
        converter.close();
        leftOut = converter.leftOutMemRpts();
        if (converter.isCancelled()) {
            // Counts as a cancel only when no error was recorded. A run that stopped through an
            // error gives its reason with cancelled left false.
            outcome.cancelled = !converter.hasError();
            outcome.reason = converter.getErrorOut().localizedFailureReason();
            return outcome;
        }
    }
    GlueFSSpec(legacy).SetFileHFSType(kTypeTFW);
    GlueFSSpec(legacy).SetFileHFSCreator(kCreatorTF);
    QString publish = legacy;
    if (outcome.archive) {
        // The archive takes the chosen name inside the private folder. Its ending differs from
        // that of the record file, so the two do not collide.
        publish = QDir(run.path()).filePath(chosen.fileName());
        const TFWinBackupWriter& writer = tfWinBackupWriter();
        if (!writer || !writer(legacy, publish)) {
            outcome.reason = QStringLiteral("The backup archive could not be written.");
            return outcome;
        }
        GlueFSSpec(publish).SetFileHFSType(kTypeTFB);
        GlueFSSpec(publish).SetFileHFSCreator(kCreatorTF);
    }
    // The contents are flushed before the rename, so that a crash cannot leave the chosen name on
    // a file whose data never reached the disk. The rename replaces an existing file in one step;
    // until then the old one stays untouched.
    if (!syncPath(publish, false) ||
        ::rename(QFile::encodeName(publish).constData(),
                 QFile::encodeName(chosen.absoluteFilePath()).constData()) != 0) {
        outcome.reason = QStringLiteral("The file could not be put in place: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return outcome;
    }
    // The result is not used: the file is already in place, and only the lasting of its new name
    // is at stake.
    syncPath(chosen.absolutePath(), true);
    outcome.ok = true;
    // The reports left out are passed on only with a successful export.
    outcome.leftOut = leftOut;
    return outcome;
}

} // namespace convert
