/*
 * Converts one older record file into a new store file. The constructor reads the version and size
 * that steer the run; convertContents then opens the source, or an upgraded copy, creates the
 * destination and goes through convertTables to convertElements, where records become store
 * objects. Objects are filled by matching store properties to old field names, and their record
 * numbers are noted so that relationships can be connected at the end. A small file is saved once,
 * a large one in chunks. The cancelled flag decides whether the destination is kept or deleted.
 */
#include "convert/conversion/CIndexToDB.h"

#include "app/document/CompanyOpenClose.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/conversion/FileClassification.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/FileGlue.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "records/DBBuf.h"
#include "records/DirectSQLite.h"
#include "store/Context.h"
#include "store/Store.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace convert {

namespace {

constexpr int32_t kWarnings = 2000;
constexpr int kSourceBufferSize = 30000;
// The activities convertElements announces after the shared steps: inactive item settings, form
// customizations, relationships and free record numbers.
constexpr int kClosingActivities = 4;
// Objects per chunk of a large file: a few megabytes of store objects, few enough saves to cost little.
constexpr quint32 kLargeFileChunk = 5000;
// The page cache of a large file's store while it is filled: the file is written once, in key order.
constexpr const char* kLargeFileCache = "PRAGMA cache_size=-16384";

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

void logLine(int line, const QString& text) {
    ConsoleLog(QStringLiteral("Code/Database/CIndexToDB:%1 %2").arg(line).arg(text));
}

// The copy of an old file, made new in the run's private folder (no link followed, this user only).
bool copyPrivately(const QString& from, const QString& to) {
    // O_EXCL below refuses a name that exists, so a copy left by an earlier run has to go first.
    QFile::remove(to);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile out;
    // Once this open succeeds, out owns the descriptor and closes it on every return; until then
    // it has to be closed by hand.
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(to);
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before the end is a read error and would otherwise loop forever. After
        // that or a short write the partial copy is deleted, so it cannot be taken for a whole
        // file.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.close();
            QFile::remove(to);
            return false;
        }
    }
    return out.flush();
}

// The destination is the source's as far as access goes, and stays writable by its owner.
void takeSourceAttributes(const QString& source, const QString& destination) {
    // A source with mode 0444 gives a destination with 0644: the owner's bits are added because
    // the store still has to be written. A failure is only logged, and the conversion goes on.
    if (!QFile::setPermissions(destination,
                               QFile::permissions(source) | QFile::ReadOwner | QFile::WriteOwner))
        logLine(__LINE__, QStringLiteral("The attributes of %1 could not be set.").arg(destination));
    const GlueFSSpec fileSpec(destination);
    fileSpec.SetFileHFSCreator(0);
    fileSpec.SetFileHFSType(0);
}

} // namespace

CIndexToDB::CIndexToDB(QString source, QString destination)
    : CIndexAndDB(std::move(source), std::move(destination)) {
    // this-> is needed in this body: the parameter of the same name hides the method and has
    // already been moved from.
    m_cfileVersion = versionIfCindex(this->source(), false);
    m_cfileFileType = fileTypeIfCIndex(this->source());
    m_isWinFile = isWindowsFile(m_cfileVersion);
    setTotalActivities(totalActivities() + kClosingActivities);
    const auto& memory = CoreDataBootstrapper::physicalMemory();
    // If physicalMemory holds a function, its answer replaces the measured memory. The size tested
    // is that of the source, as no destination exists yet.
    setLargeFile(CoreDataBootstrapper::isLargeFile(
        QFileInfo(this->source()).size(), memory ? memory() : PhysicalMemoryBytes(),
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("forceUpgradeAsLargeFile"))));
    if (largeFile())
        setChunking(kLargeFileChunk);
}

// Covers the ways out on which convertContents does not reach its own cleanup, such as an
// exception from a step.
CIndexToDB::~CIndexToDB() {
    if (!m_temporaryCopy.isEmpty())
        QFile::remove(m_temporaryCopy);
    removeUnpackedFiles();
}

std::unique_ptr<TFFileConverter> CIndexToDB::converterWithCfile(const QString& source,
                                                                const QString& destination) {
    return std::make_unique<CIndexToDB>(source, destination);
}

// Until this has run, the registry has no entry from here for this kind of file.
void RegisterCIndexToDB() {
    ConverterRegistry::shared().registerConverter(kLegacyRecordFile, &CIndexToDB::converterWithCfile);
}

int CIndexToDB::versionIfCindex(const QString& path, bool silent) {
    // The qualifier matters: the bare name would find this method and call itself without end.
    return convert::versionIfCindex(path, silent);
}

uint32_t CIndexToDB::fileTypeIfCIndex(const QString& path) {
    return GlueFSSpec(path).GetFileHFSType();
}

// Looks at the low 16 bits only. Versions 34 to 43, 410 to 513 and 32001 pass; 33 gives warning
// 190, and 44, 409 or 514 give 191. With quiet set the answer is the same but no message is shown.
bool CIndexToDB::UpdatePossible(int version, bool quiet) {
    const int v = version & 0xFFFF;
    int warning = 0;
    if (v < 34)
        warning = 190;
    else if ((v > 43 && v < 410) || (v > 513 && v != 32001))
        warning = 191;
    if (warning != 0 && !quiet)
        WarnMsg(kWarnings, warning);
    return warning == 0;
}

// The version decides from 43 upward; below that the file type does. Version 38 with type 'VL50'
// gives the TF5 text, and an unlisted type the TFold text.
QString CIndexToDB::colloquialVersionName() const {
    if (m_cfileVersion == 43)
        return loc("TF2005");
    if (m_cfileVersion > 43)
        return loc("TFWin");
    switch (m_cfileFileType) {
    case 0x564C3430:
        return loc("TF4"); // 'VL40'
    case 0x564C3530:
        return loc("TF5"); // 'VL50'
    case 0x564C3630:
        return loc("TF6"); // 'VL60'
    default:
        return loc("TFold");
    }
}

QString CIndexToDB::colloquialFileName() const {
    if (m_cfileVersion == 43)
        return loc("Tallyfold Mac 2005");
    if (m_cfileVersion > 43)
        return loc("Tallyfold Windows");
    switch (m_cfileFileType) {
    case 0x564C3430:
        return loc("Tallyfold 4");
    case 0x564C3530:
        return loc("Tallyfold 5");
    case 0x564C3630:
        return loc("Tallyfold 6");
    default:
        return loc("Tallyfold Too Old");
    }
}

// ---- The run

QString CIndexToDB::getSourceFile(bool* isTemporary) {
    *isTemporary = false;
    if (!UpdatePossible(m_cfileVersion))
        return QString();
    // From 43 on the file is opened where it is. Of the accepted versions, 34 to 42 remain for the
    // copy. An empty path tells the caller that there is nothing to open.
    if (m_cfileVersion >= 43)
        return source();
    // The old file is upgraded on a copy in the run's own folder; the file itself is only read.
    const QString copy = QFileInfo(destination()).absolutePath() + QLatin1Char('/') +
                         QFileInfo(source()).fileName() + QStringLiteral(".temp");
    if (!copyPrivately(source(), copy)) {
        logLine(__LINE__, QStringLiteral("The copy %1 could not be made.").arg(copy));
        return QString();
    }
    m_temporaryCopy = copy;
    // m_temporaryCopy is set before the upgrade so that the destructor removes the copy if the
    // upgrade throws.
    if (!UpgradeLegacyFileCopy(copy, m_cfileVersion)) {
        QFile::remove(copy);
        m_temporaryCopy.clear();
        return QString();
    }
    *isTemporary = true;
    return copy;
}

// The base class comes first because it makes the document whose store the later lines use.
bool CIndexToDB::createDestinationFile() {
    if (!QFileInfo::exists(source()))
        return false;
    if (!TFFileConverter::createDestinationFile())
        return false;
    store::Error error;
    // SQLite reads a negative cache_size as KiB, so -16384 allows 16 MiB whatever the page size.
    if (largeFile() && !document()->store()->exec(kLargeFileCache, &error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return false;
    }
    takeSourceAttributes(source(), destination());
    return true;
}

// Prepares the shared record-file state and the zeroed buffer that TFdbopen works in. Pair it with
// endCindexUsage, and call it before a file is opened.
void CIndexToDB::beginCindexUsage() {
    CFILE& shared = PDataFile();
    cibufnum(500, shared);
    InstallKeyComparisons(shared);
    if (cipspsize(kCFileSize) != 0)
        ThrowRuntimeError(QStringLiteral("The record-file handle has the wrong size."));
    sourceBuffer().assign(kSourceBufferSize, 0);
}

// Frees the buffer an open file works in, so the handle has to be closed before this is called.
void CIndexToDB::endCindexUsage() {
    sourceBuffer().clear();
    sourceBuffer().shrink_to_fit();
    endbcb(PDataFile());
}

// The document is let go first, so that this converter no longer holds the store when its file is
// deleted.
void CIndexToDB::removeDestination() {
    setDocument(nullptr);
    if (QFileInfo::exists(destination()))
        QFile::remove(destination());
}

// Failures before and during the run are reported as conversion errors; exceptions from the tables
// are passed on after cleanup. A version of 0 is turned away before any shared state is set up.
void CIndexToDB::convertContents() {
    if (m_cfileVersion == 0) {
        TF_CONVERT_ERROR(*this, QStringLiteral("Error cfileVersion = 0"));
        return;
    }
    beginCindexUsage();
    bool temporary = false;
    const QString path = getSourceFile(&temporary);
    if (path.isEmpty()) {
        TF_CONVERT_ERROR(*this, QStringLiteral("Error cindexString is null"));
        endCindexUsage();
        return;
    }
    auto handle = std::make_unique<CFILE>();
    InstallKeyComparisons(*handle);
    // A file below 43 has been upgraded on its copy by now, so 38 is opened as 43, while 450 stays
    // 450. The index list is chosen by this number too.
    const int32_t version = std::max<int32_t>(m_cfileVersion, 43);
    handle->storedVersion = version;
    // Opened to read: the conversion never writes to the file, and its nodes are read as they are reached.
    if (TFdbopen(*handle, QFile::encodeName(path).constData(), sourceBuffer().data(), kSourceBufferSize, 'R',
                 2, GetIndexList(version)) != kCiFound) {
        ConsoleLog(QStringLiteral("CIndexToDB::ConvertContents:Failed opening cindex file to convert."));
        TF_CONVERT_ERROR(*this, QStringLiteral("The company file cannot be opened."));
    } else {
        // The error has to leave the converter cancelled, as the next test is all that keeps the
        // tables from being converted without a destination.
        if (!createDestinationFile())
            TF_CONVERT_ERROR(*this, QStringLiteral("Error InitializeDatabase failed"));
        if (!isCancelled()) {
            setCfile(handle.get());
            try {
                convertTables();
            } catch (...) {
                // The same order as on the normal way out: close the file, drop the pointer to it,
                // then release the buffer it worked in. The temporary copy is left to the
                // destructor.
                cidclose(*handle);
                setCfile(nullptr);
                removeDestination();
                endCindexUsage();
                throw;
            }
        }
        cidclose(*handle);
    }
    setCfile(nullptr);
    handle.reset();
    if (isCancelled())
        removeDestination();
    else
        analyzeDestination();
    endCindexUsage();
    if (temporary) {
        QFile::remove(m_temporaryCopy);
        m_temporaryCopy.clear();
    }
    removeUnpackedFiles();
}

void CIndexToDB::analyzeDestination() {
    setActivityMsg(loc("Saving File"));
    setActivityMsg(loc("Analyzing File"));
    // Connecting the relationships has closed the destination, so it is opened afresh. ANALYZE
    // only gathers statistics for SQLite's query planner; if the file cannot be opened for it, the
    // converted data stands and a line is logged.
    if (std::unique_ptr<SQLite> db = SQLite::SQLiteWithFile(destination(), false, false))
        db->exec(QStringLiteral("ANALYZE;"));
    else
        logLine(__LINE__, QStringLiteral("The new file could not be analysed."));
    setActivityMsg(loc("Setting File Name and attributes"));
    takeSourceAttributes(source(), destination());
}

void CIndexToDB::convertTables() {
    // Older text is Windows Latin 1 in files of the other edition and Mac Roman in Mac files, for this run.
    const ScopedRecordEncodings encodings(m_isWinFile ? kTextEncodingWindowsLatin1 : kTextEncodingMacRoman,
                                          DBBuf::gWriteEncoding);
    const WorkingScope working(true, totalActivities(), 25, loc("WS_CONVERTINGFILE"));
    setActivityMsg(loc("ConvertStartingConversion"));
    try {
        convertElements();
        if (!isCancelled())
            setActivityMsg(loc("ConvertComplete"));
    } catch (const TFException& e) {
        // A cancel that arrives as an exception becomes the ordinary cancelled state, so
        // convertContents deletes the destination without an error. Other exceptions go up to its
        // catch block.
        if (e.name() != QLatin1String("Cancelled"))
            throw;
        setActivityMsg(loc("ConvertCancelled"));
        cancel();
    }
}

// Wraps the shared sequence with what comes before and after it, testing for a cancel between the
// parts. The last parts depend on order: relationships need the objects of all steps, and
// connecting them ends the use of the open destination.
void CIndexToDB::convertElements() {
    // A small file is one store transaction: nothing reaches the file before the one save at the end.
    m_inTransaction = !largeFile();
    // The tables only this program keeps come back whole first, into the still empty store.
    if (prepareRoundTrip() && !transferRoundTrip(true))
        cancel();
    if (isCancelledAndEndTransaction())
        return;
    CIndexAndDB::convertElements();
    if (isCancelledAndEndTransaction())
        return;
    setActivityMsg(loc("ConvertInactiveItemSettings"));
    convertInactiveItemSettings();
    if (!isCancelled()) {
        setActivityMsg(loc("Form Customizations"));
        convertFormCustomizations();
    }
    if (isCancelledAndEndTransaction())
        return;
    // Both settings go in before the relationships are connected, while the context is still open
    // to take them.
    writeCompanySetting(QStringLiteral("cConvertedFromCIndex"), QString::number(m_cfileVersion));
    writeCompanySetting(QStringLiteral("cWasRoundTripped"),
                        hasCarriedStore() ? QStringLiteral("YES") : QStringLiteral("NO"));
    setActivityMsg(loc("Connecting Relationships"));
    connectRelationships();
    if (isCancelledAndEndTransaction())
        return;
    // The saved store takes back the marked columns and the users of the one the file carried.
    if (hasCarriedStore() && (!transferRoundTrip(false) || !transferRoundTripUsers())) {
        cancel();
        return;
    }
    setActivityMsg(loc("Creating Free Recnum sets"));
    m_inTransaction = false;
}

// Tells the caller to stop, after undoing what is still unsaved. A large file may already have
// chunks on disk, so rollback is not used for it; the deletion in convertContents removes those.
bool CIndexToDB::isCancelledAndEndTransaction() {
    if (!isCancelled())
        return false;
    // Without a commit nothing of the run stays: the context's changes go with the document.
    if (m_inTransaction && document() != nullptr && document()->managedObjectContext() != nullptr)
        document()->managedObjectContext()->rollback();
    m_inTransaction = false;
    return true;
}

void CIndexToDB::connectRelationships() {
    // Both ways save and close the destination.
    if (largeFile())
        connectLargishFile(destination());
    else
        connectSmallishFile();
}

// ---- Filling store objects from older records

store::Context& CIndexToDB::context() const {
    return *document()->managedObjectContext();
}

// Turns each record of one index under searchKey into a new object of entity. The walk gets no
// search key of its own, so it begins with the first record of key. A record read just as the run
// is cancelled is not converted. cfile must be set, which holds only while convertTables runs.
void CIndexToDB::convertToEntity(const QString& entity, LegacyDataList& dataList, int index,
                                 int32_t searchKey, CallBackType callback) {
    CompressedRecordBuffer buffer(dataList, nullptr, *cfile());
    DBKey key(*cfile(), int16_t(index), searchKey);
    CIndexDatabase walk(key, buffer, *this, callback);
    while (walk.Step() == kIORead && !isCancelled())
        dictionaryToEntity(entity, buffer.fieldMap(), {}, walk.GetRecNum());
}

// Fills a new object, or the one passed in. A property without a value is skipped, so a passed
// object keeps what it had there; dates are the exception, as valueForProperty gives them the
// distant past. Entries of overrideDict win over those of map.
store::ObjectPtr CIndexToDB::dictionaryToEntity(const QString& entity, const QVariantMap& map,
                                                const QVariantMap& overrideDict, uint32_t recNum,
                                                store::ObjectPtr mo) {
    if (!mo) {
        mo = context().insert(entity);
        ++m_unsavedInserts;
    }
    TFEntityInfo& info = entityInfo(entity);
    for (const store::PropertyDesc& attribute : info.entity().properties) {
        if (!attribute.isAttribute())
            continue;
        const QVariant value = valueForProperty(attribute, map, overrideDict, recNum);
        if (value.isValid())
            mo->setPrimitiveValue(attribute.name, value);
    }
    // Without a record number nothing can refer to the object, so it is not noted for connecting.
    if (recNum == 0)
        return mo;
    if (info.moHasRecNum() || info.moHasRelationships())
        info.noteObject(recNum, mo);
    if (info.moHasRelationships()) {
        std::vector<quint32> targets;
        targets.reserve(info.tf2009relationships().size());
        // One target for each relationship, in the order of tf2009relationships, with 0 where the
        // record has no such field. The gaps must stay, because a target is known by its place
        // only.
        for (const store::PropertyDesc* relationship : info.tf2009relationships())
            targets.push_back(
                quint32(valueForProperty(*relationship, map, overrideDict, recNum).toLongLong()));
        info.appendRecord(recNum, targets);
    }
    return mo;
}

// An invalid result means there is nothing to set. A relationship gives the raw value of its
// tf2009 field, and an override entry wins there even if invalid. An attribute is looked up as
// name, then old key, in overrideDict and then in map; an invalid override entry falls through to
// map.
QVariant CIndexToDB::valueForProperty(const store::PropertyDesc& property, const QVariantMap& map,
                                      const QVariantMap& overrideDict, uint32_t recNum) const {
    if (property.transient)
        return QVariant();
    if (property.isToOne()) {
        const QString field = property.userInfo.value(QStringLiteral("tf2009")).toString();
        const auto found = overrideDict.constFind(field);
        return found != overrideDict.constEnd() ? *found : map.value(field);
    }
    if (!property.isAttribute())
        return QVariant();
    const QString& name = property.name;
    const QString key = attribToCindexKey(name);
    QVariant value;
    for (const auto* source : {&overrideDict, &map}) {
        for (const QString* n : {&name, &key}) {
            if (const auto it = source->constFind(*n); it != source->constEnd()) {
                value = *it;
                break;
            }
        }
        if (value.isValid())
            break;
    }
    // The record number is part of the walk rather than a field, so it is filled in only if
    // neither map gave one.
    if (!value.isValid() && name == QLatin1String("recNum"))
        value = QVariant(qint64(recNum));
    const bool isText = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    switch (property.type) {
    case store::AttrType::Int16:
    case store::AttrType::Int32:
    case store::AttrType::Int64:
        // Text " 42 " becomes 42, and text that is no whole number, such as "12.5", becomes 0.
        // Other values pass unchanged.
        return isText ? QVariant(value.toString().trimmed().toLongLong()) : value;
    case store::AttrType::Decimal: {
        if (!isText)
            return value;
        // Amounts come as typed text: the kind's mark ends it ("12.50$", "2#").
        QString text = value.toString().trimmed();
        // One mark is cut and its meaning is not applied: "5%" gives 5, not 0.05.
        if (text.endsWith(u'$') || text.endsWith(u'#') || text.endsWith(u'%'))
            text.chop(1);
        return QVariant::fromValue(store::Decimal::fromString(text));
    }
    case store::AttrType::Date:
        return value.isValid() ? value : QVariant(store::dates::distantPast());
    default:
        return value;
    }
}

// Turns a store name into the old field name. The last run of digits becomes an index: in "line12"
// end is 6 and start is 4, giving "line[12]", and "a1b23c" gives "a1b[23]c". Only a name without
// digits has its underscores turned into dots, so "ship_to" gives "ship.to" but "ship_to2" gives
// "ship_to[2]".
QString CIndexToDB::attribToCindexKey(const QString& name) {
    if (name == QLatin1String("tfdeleted"))
        return QStringLiteral("deleted");
    if (name == QLatin1String("hidden"))
        return QStringLiteral("isHidden");
    qsizetype end = name.size();
    while (end > 0 && !name[end - 1].isDigit())
        --end;
    if (end == 0) {
        QString key = name;
        return key.replace(QLatin1Char('_'), QLatin1Char('.'));
    }
    qsizetype start = end;
    while (start > 0 && name[start - 1].isDigit())
        --start;
    return name.left(start) + QLatin1Char('[') + name.mid(start, end - start) + QLatin1Char(']') +
           name.mid(end);
}

// Counts the insert for saveChunkIfFull; an object inserted straight into the context would not
// bring the next save nearer.
store::ObjectPtr CIndexToDB::newObject(const QString& entity) {
    ++m_unsavedInserts;
    return context().insert(entity);
}

// Called by a walk before it reads on, so no half-filled object is saved. With a chunk of 5000,
// 4999 inserts wait and the next one makes the chunk full. The count restarts even if the save
// fails, and malloc_trim hands the freed memory back to the system.
void CIndexToDB::saveChunkIfFull() {
    if (!largeFile() || m_unsavedInserts < chunking() || isCancelled() || document() == nullptr ||
        document()->managedObjectContext() == nullptr)
        return;
    m_unsavedInserts = 0;
    if (processChunk(context()))
        malloc_trim(0);
}

// QByteArray copies the bytes, so the caller may reuse its buffer at once. byteOrder is cut to 8
// bits and kept with the data. The object is not noted in the entity info here.
store::ObjectPtr CIndexToDB::writeBLOB(const QString& entity, uint32_t recNum, const void* bytes,
                                       uint32_t length, int byteOrder) {
    store::ObjectPtr mo = newObject(entity);
    mo->setPrimitiveValue(QStringLiteral("recNum"), qint64(recNum));
    mo->setPrimitiveValue(
        QStringLiteral("blobData"),
        QVariant::fromValue(
            store::Blob(QByteArray(static_cast<const char*>(bytes), qsizetype(length)), quint8(byteOrder))));
    return mo;
}

// The same for an object found by user name instead of record number.
store::ObjectPtr CIndexToDB::writeBLOB(const QString& entity, const QString& userName, const void* bytes,
                                       uint32_t length, int byteOrder) {
    store::ObjectPtr mo = newObject(entity);
    mo->setPrimitiveValue(QStringLiteral("userName"), userName);
    mo->setPrimitiveValue(
        QStringLiteral("toolbarBlob"),
        QVariant::fromValue(
            store::Blob(QByteArray(static_cast<const char*>(bytes), qsizetype(length)), quint8(byteOrder))));
    return mo;
}

// Changes the setting if the key exists, the last one found if there are several, and inserts it
// otherwise. Record number 0 keeps it out of the relationship bookkeeping.
void CIndexToDB::writeCompanySetting(const QString& key, const QString& value) {
    const QString entity = QStringLiteral("companySettings");
    const std::vector<store::ObjectPtr> found = context().fetch(
        store::FetchRequest(entity, store::Predicate::format(QStringLiteral("key == %@"), {key})));
    store::ObjectPtr setting = found.empty() ? nullptr : found.back();
    dictionaryToEntity(entity, {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}}, {}, 0,
                       setting);
}

} // namespace convert
