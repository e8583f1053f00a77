#include "convert/conversion/CoreDataBootstrapper.h"

#include "app/document/CompanyOpenClose.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/FileClassification.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "dict/PrefRecords.h"
#include "dict/gen/PrefsLayouts.h"
#include "prefs/PrefGroups.h"
#include "prefs/PrefRecords.h"
#include "records/DirectSQLite.h"
#include "store/Context.h"
#include "store/Predicate.h"
#include "store/StoreSql.h"
#include "store/StoreValues.h"

#include <QFile>
#include <QFileInfo>

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <optional>
#include <unordered_map>

#include <sqlite3.h>

namespace convert {

namespace {

const QString kRecNum = QStringLiteral("recNum");
const QString kCompanySettings = QStringLiteral("companySettings");
constexpr int kBuiltInItem = 32001;
constexpr int kBuiltInItemType = 12;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The steps' activities are only logged: the progress window keeps the step's own text.
void activity(const char* name, const char* phase) {
    ConsoleLog(
        QStringLiteral("Conversion: %1 %2").arg(QString::fromLatin1(phase), QString::fromLatin1(name)));
}

QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The four company passwords: their setting keys, in the records of the groups that held them as text.
const char* const kVerifierKeys[] = {kOwnerPswdKey, kDataEntryPswdKey, kDatePswdKey, kPayRollPswdKey};

bool isVerifierKey(const QString& key) {
    for (const char* k : kVerifierKeys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// The text of a password field (NUL-terminated within its bytes), which is then zeroed.
QString takePassword(void* field, size_t size) {
    const char* bytes = static_cast<const char*>(field);
    const void* end = std::memchr(bytes, 0, size);
    const size_t length = end ? size_t(static_cast<const char*>(end) - bytes) : size;
    const QString text = QString::fromUtf8(bytes, qsizetype(length));
    std::memset(field, 0, size);
    return text;
}

// One integer of a statement; none when the statement gives no row.
std::optional<qint64> firstInteger(SQLite& db, const QString& sql, const QVariant& bound = {}) {
    db.setQuery(sql);
    if (bound.isValid())
        db.bind(1, bound);
    if (!db.step())
        return std::nullopt;
    const qint64 value = db.columnNSInteger().toLongLong();
    while (db.step()) {
    }
    return value;
}

} // namespace

CoreDataBootstrapper::CoreDataBootstrapper(const QString& source, const QString& destination)
    : TFFileConverter(source, destination) {
    const int64_t memory = physicalMemory() ? physicalMemory()() : PhysicalMemoryBytes();
    setLargeFile(isLargeFile(
        QFileInfo(source).size(), memory,
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("forceUpgradeAsLargeFile"))));
}

CoreDataBootstrapper::~CoreDataBootstrapper() = default;

std::unique_ptr<TFFileConverter> CoreDataBootstrapper::converterWithDB(const QString& source,
                                                                       const QString& destination) {
    return std::make_unique<CoreDataBootstrapper>(source, destination);
}

void RegisterCoreDataBootstrapper() {
    ConverterRegistry::shared().registerConverter(kSchema199File, &CoreDataBootstrapper::converterWithDB);
}

QString CoreDataBootstrapper::colloquialVersionName() const {
    return loc("TF2009");
}

QString CoreDataBootstrapper::colloquialFileName() const {
    return loc("Tallyfold Mac 2009");
}

std::function<int64_t()>& CoreDataBootstrapper::physicalMemory() {
    static std::function<int64_t()> memory;
    return memory;
}

bool CoreDataBootstrapper::isLargeFile(qint64 sourceBytes, int64_t memoryBytes, const QString& forced) {
    if (forced == QLatin1String("1"))
        return true;
    if (forced == QLatin1String("2"))
        return false;
    constexpr int64_t kTwoGiB = 2147483648LL;
    constexpr int64_t kFourGiB = 4 * 1073741824LL;
    if (sourceBytes >= kFourGiB)
        return true;
    return sourceBytes > (memoryBytes >= kTwoGiB ? 220000000LL : 120000000LL);
}

void CoreDataBootstrapper::setDatabase(std::unique_ptr<SQLite> database) {
    if (m_database)
        m_database->close();
    m_database = std::move(database);
}

// ---- The steps

void CoreDataBootstrapper::convertContents() {
    Percent(0, QStringLiteral("Migrating"));
    struct CloseAtEnd {
        CoreDataBootstrapper* self;
        ~CloseAtEnd() {
            activity("connection close", "start");
            self->setDatabase(nullptr);
        }
    } closeAtEnd{this};
    try {
        activity("createDestinationFile", "start");
        createDestinationFile();
        activity("createDestinationFile", "end");
        if (isCancelled() || !openSource())
            return;
        Percent(0, QStringLiteral("Updating"));
        const auto step = [this](const char* name, void (CoreDataBootstrapper::*work)()) {
            return [this, name, work] {
                Percent(0, QStringLiteral("Migrating database to Core Data"));
                activity(name, "start");
                (this->*work)();
                activity(name, "end");
            };
        };
        performUpdateSteps({{1, step("MigrateCoreData1", &CoreDataBootstrapper::migrateCoreData1)},
                            {2, step("MigrateCoreData2", &CoreDataBootstrapper::migrateCoreData2)},
                            {3, step("MigrateCoreData3", &CoreDataBootstrapper::migrateCoreData3)}},
                           1, 100);
    } catch (const TFException& e) {
        TF_LOG_EXCEPTION(&e);
        cancel();
    }
}

void CoreDataBootstrapper::createDestinationFile() {
    if (!QFileInfo::exists(source())) {
        TF_CONVERT_ERROR(*this, QStringLiteral("Could not create the upgraded file."));
        return;
    }
    if (!TFFileConverter::createDestinationFile()) {
        ConsoleLog(QStringLiteral("Could not create the upgraded file %1").arg(destination()));
        return;
    }
    // The new file is the source's as far as access goes, and stays writable by its owner.
    QFile::setPermissions(destination(), QFile::permissions(source()) | QFile::ReadOwner | QFile::WriteOwner);
}

bool CoreDataBootstrapper::openSource() {
    // A large file is read without the big page cache, so that memory stays flat in the file's size. Only
    // this thread reads the source.
    std::unique_ptr<SQLite> db = SQLite::SQLiteWithFile(source(), true, largeFile(), true);
    if (!db) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The company file cannot be opened."));
        return false;
    }
    db->exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    const std::optional<qint64> hostile = firstInteger(
        *db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"));
    if (!hostile) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The file's schema cannot be read."));
        return false;
    }
    if (*hostile != 0) {
        TF_CONVERT_ERROR(*this,
                         QStringLiteral("The company file holds triggers or views, which company files "
                                        "of Tallyfold never have; it is not converted."));
        return false;
    }
    // One snapshot for the counts and the rows read after them.
    if (db->exec(QStringLiteral("BEGIN")) != 0) {
        TF_CONVERT_ERROR(*this, db->lastError());
        return false;
    }
    setDatabase(std::move(db));
    return true;
}

void CoreDataBootstrapper::migrateCoreData1() {
    store::Context& context = *document()->managedObjectContext();
    context.setMergePolicy(store::MergePolicy::Overwrite);
    context.setValidatesOnSave(false);
}

void CoreDataBootstrapper::migrateCoreData2() {
    const store::Model& model = *document()->managedObjectModel();
    WorkingScope working(true, qint64(model.entities().size()) + 1, kWorkingOrdinary | kWorkingShowAtOnce,
                         loc("Updating Company File"));
    try {
        if (!largeFile()) {
            pourAll();
            setDatabase(nullptr);
            return;
        }
        for (const store::EntityDesc& entity : model.entities()) {
            if (isCancelled() || !copyEntity(entity))
                break;
            malloc_trim(0);
        }
    } catch (const TFException&) {
        cancel();
        setDatabase(nullptr);
        throw;
    }
    if (!isCancelled()) {
        insertPasswordVerifiers();
        insertBuiltInItem();
    }
    setDatabase(nullptr);
}

void CoreDataBootstrapper::migrateCoreData3() {
    if (largeFile())
        connectLargishFile(destination());
    else
        connectSmallishFile();
}

// ---- The copy of one table

CoreDataBootstrapper::TableRead CoreDataBootstrapper::selectTable(const store::EntityDesc& entity,
                                                                  TFEntityInfo** infoOut, qint64* countOut,
                                                                  QString* activityOut, bool report) {
    SQLite& db = *m_database;
    const bool exists = firstInteger(db,
                                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                                    "AND name = ? COLLATE NOCASE"),
                                     entity.name)
                            .value_or(0) > 0;
    qint64 count = 0;
    if (exists) {
        const std::optional<qint64> counted =
            firstInteger(db, QStringLiteral("SELECT COUNT() FROM %1").arg(quoted(entity.name)));
        if (!counted) {
            TF_CONVERT_ERROR(*this, db.lastError());
            return TableRead::Failed;
        }
        count = *counted;
    }
    TFEntityInfo& info = entityInfo(entity.name, quint32(std::clamp<qint64>(count, 0, 0x7fffffff)));
    const QStringList columns = info.tf2009attributeNames() + info.tf2009relationshipNames();
    if (columns.isEmpty()) {
        perEntityInfo().erase(entity.name);
        return TableRead::Skipped;
    }
    const QString activity = QStringLiteral("Updating %1 %2").arg(count).arg(entity.name);
    if (report)
        setActivityMsg(activity);
    if (!exists) {
        if (!info.hasRecNumMap())
            perEntityInfo().erase(entity.name);
        return TableRead::Skipped;
    }

    // A column the layout names but the file lacks would shift nothing (columns are named) but lose values.
    db.setQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    db.bind(1, entity.name);
    QSet<QString> present;
    while (db.step())
        present.insert(db.columnNSString().toLower());
    for (const QString& column : columns)
        if (!present.contains(column.toLower())) {
            TF_CONVERT_ERROR(
                *this,
                QStringLiteral("The company file's table %1 has no column %2.").arg(entity.name, column));
            return TableRead::Failed;
        }

    QStringList selected;
    for (const QString& column : columns)
        selected << quoted(column);
    db.setQuery(
        QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1Char(',')), quoted(entity.name)));
    *infoOut = &info;
    *countOut = count;
    *activityOut = activity;
    return TableRead::Rows;
}

bool CoreDataBootstrapper::copyEntity(const store::EntityDesc& entity) {
    SQLite& db = *m_database;
    TFEntityInfo* infoPtr = nullptr;
    qint64 count = 0;
    QString activity;
    const TableRead read = selectTable(entity, &infoPtr, &count, &activity);
    if (read != TableRead::Rows)
        return read == TableRead::Skipped;
    TFEntityInfo& info = *infoPtr;
    store::Context& context = *document()->managedObjectContext();
    const auto& attributes = info.tf2009attributes();
    const auto& relationships = info.tf2009relationships();
    const bool mapped = info.hasRecNumMap();
    const bool isSettings = entity.name == kCompanySettings;
    std::vector<quint32> targets(relationships.size());
    qint64 i = 0;
    for (; db.step(); ++i) {
        store::ObjectPtr mo = context.insert(entity.name);
        qint64 recNum = 0;
        for (const store::PropertyDesc* attribute : attributes) {
            const QVariant value = valueForAttributeDesc(*attribute, *mo);
            if (attribute->name == kRecNum)
                recNum = value.toLongLong();
            if (value.isValid())
                mo->setPrimitiveValue(attribute->name, value);
        }
        if (!info.moHasRecNum())
            recNum = 0;
        // The record holds the passwords; verifiers of its own text replace any a file brings.
        if (isSettings && isVerifierKey(mo->value(u"key").toString())) {
            context.deleteObject(mo);
            continue;
        }
        if (mapped) {
            if (info.moHasRecNum() && recNum < 1) {
                context.deleteObject(mo);
                continue;
            }
            if (info.moHasRecNum() && info.recNumMap().count(quint32(recNum))) {
                TF_CONVERT_ERROR(*this, QStringLiteral("The company file's table %1 holds record number %2 "
                                                       "twice.")
                                            .arg(entity.name)
                                            .arg(recNum));
                return false;
            }
            info.noteObject(quint32(recNum), mo);
            for (size_t r = 0; r < relationships.size(); ++r)
                targets[r] = quint32(db.columnInt());
            info.appendRecord(quint32(recNum), targets);
        }
        if (UserAborted())
            cancel();
        if (isCancelled())
            return false;
        if (largeFile() && i % chunking() == 0 && !processChunk(context))
            return false;
        setActivityMsg(activity, true, quint64(i + 1));
    }
    // Every row counted must have been read: a read that stops early is a damaged file, not a short table.
    if (i < count) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The company file's table %1 cannot be read whole: %2")
                                    .arg(entity.name, db.lastError()));
        return false;
    }
    if (largeFile() && !processChunk(context))
        return false;
    if (!mapped)
        perEntityInfo().erase(entity.name);
    return true;
}

// ---- The pour of a file that is not large

// The keys the pour gives: for each entity that maps record numbers, record number -> key, known for every
// table before its first row is written, so that each row goes in whole with its relationships.
struct PourKeys {
    store::Store* store = nullptr;
    std::map<QString, std::unordered_map<quint32, qint64>> byRecNum;
    std::map<int, std::pair<qint64, qint64>> keys; // entity number -> the last key before, the last given
    std::vector<std::pair<const store::EntityDesc*, store::Store::Stmt>> inserts;
    store::sql::RowBytes texts;
    qint64 written = 0; // rows written so far

    qint64& last(const store::EntityDesc& e) {
        auto it = keys.find(e.number);
        if (it != keys.end())
            return it->second.second;
        // As a save reads it: the greater of the key counter and the highest key in the table.
        qint64 before = 0;
        store::Error error;
        store::Store::Stmt s =
            store->prepare("SELECT max(coalesce((SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT = ?), 0), "
                           "coalesce((SELECT max(Z_PK) FROM " +
                               e.table + "), 0))",
                           &error);
        if (s) {
            sqlite3_bind_int(s.get(), 1, e.number);
            if (sqlite3_step(s.get()) == SQLITE_ROW)
                before = sqlite3_column_int64(s.get(), 0);
        }
        return keys.emplace(e.number, std::make_pair(before, before)).first->second.second;
    }
    sqlite3_stmt* insert(const store::EntityDesc& e, store::Error* error) {
        for (auto& [entity, stmt] : inserts)
            if (entity == &e)
                return stmt.get();
        store::Store::Stmt s = store->prepare(store->insertText(e), error);
        if (!s)
            return nullptr;
        s.forgetBindsAtRelease();
        inserts.emplace_back(&e, std::move(s));
        return inserts.back().second.get();
    }
    // One row as a save writes a new object: key, entity, version 1, then every stored column; refs holds
    // the target key of each to-one by property (0: none).
    // `bound` marks the properties whose columns the caller bound already, after it started the row's
    // texts.
    bool write(const store::EntityDesc& e, qint64 pk, const std::vector<QVariant>& values,
               const std::vector<qint64>& refs, QString* why, const std::vector<char>* bound = nullptr) {
        store::Error error;
        sqlite3_stmt* s = insert(e, &error);
        if (!s) {
            *why = error.description();
            return false;
        }
        if (!bound)
            texts.startRow();
        sqlite3_bind_int64(s, 1, pk);
        sqlite3_bind_int(s, 2, e.number);
        sqlite3_bind_int(s, 3, 1);
        int i = 4;
        for (int pi : e.storedProps) {
            const store::PropertyDesc& p = e.properties[size_t(pi)];
            if (bound && (*bound)[size_t(pi)])
                ++i;
            else if (!p.isToOne())
                store::sql::bindAttribute(s, i++, p.type, values[size_t(pi)], &texts);
            else if (refs[size_t(pi)] > 0)
                sqlite3_bind_int64(s, i++, refs[size_t(pi)]);
            else
                sqlite3_bind_null(s, i++);
        }
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            *why = QString::fromUtf8(sqlite3_errmsg(store->handle()));
            return false;
        }
        ++written;
        return true;
    }
};

namespace {

// Sets a converted value as a primitive value would: normalised for its type, left out when it is none.
// The forms the readers give that normalising keeps as they are go in at once; the rest are normalised.
void setValue(QVariant& into, const store::PropertyDesc& p, QVariant v) {
    if (!v.isValid())
        return;
    const int t = v.typeId();
    switch (p.type) {
    case store::AttrType::String:
        if (t == QMetaType::QString) {
            into = std::move(v);
            return;
        }
        break;
    case store::AttrType::Bool:
        if (t == QMetaType::Bool) {
            into = std::move(v);
            return;
        }
        break;
    case store::AttrType::Decimal:
        if (t == qMetaTypeId<store::Decimal>()) {
            into = std::move(v);
            return;
        }
        break;
    case store::AttrType::Int32:
        if (t == QMetaType::LongLong) {
            const qlonglong n = *static_cast<const qlonglong*>(v.constData());
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
                into = std::move(v);
            return;
        }
        break;
    default:
        break;
    }
    bool ok = false;
    QVariant normal = store::valuerules::normalize(p.type, v, &ok);
    if (ok)
        into = std::move(normal);
}

void setValue(std::vector<QVariant>& values, const store::PropertyDesc& p, QVariant v) {
    setValue(values[size_t(p.index)], p, std::move(v));
}

// How a column goes from the source's row to the insert without a QVariant: the forms whose stored value
// is plainly that of the reader and the normalising after it. Anything else takes that way.
enum class Direct : quint8 { No, Int16, Int32, Bool, Text, Date, Decimal };

Direct directFor(store::AttrType type) {
    switch (type) {
    case store::AttrType::Int16:
        return Direct::Int16;
    case store::AttrType::Int32:
        return Direct::Int32;
    case store::AttrType::Bool:
        return Direct::Bool;
    case store::AttrType::String:
        return Direct::Text;
    case store::AttrType::Date:
        return Direct::Date;
    case store::AttrType::Decimal:
        return Direct::Decimal;
    default:
        return Direct::No;
    }
}

// A date's stored seconds when its text is no date or a plain day; none for the text the reader parses.
std::optional<double> plainDateSeconds(const unsigned char* t, int n) {
    if (SQLite::noDate(t, n)) {
        static const double none = store::dates::toStoreSeconds(DistantPast());
        return none;
    }
    const std::optional<QDate> d = SQLite::plainDate(t, n);
    if (!d)
        return std::nullopt;
    // Midnight UTC of the day, counted from the day the calendar's day numbers start at.
    static const double dayZero =
        store::dates::toStoreSeconds(QDateTime(QDate::fromJulianDay(0), QTime(0, 0), QTimeZone::utc()));
    return dayZero + double(d->toJulianDay()) * 86400.0;
}

// Binds column `col` of the source's row as parameter `i` of the insert; false when its value needs the
// reader's way (text with other than ASCII, a date or amount in another form, an empty amount).
bool bindDirect(sqlite3_stmt* from, int col, Direct how, sqlite3_stmt* to, int i, const QVariant& initial,
                store::sql::RowBytes& texts) {
    switch (how) {
    case Direct::Int16: {
        // A number out of range leaves the attribute's default, as normalising refuses it.
        const int n = sqlite3_column_int(from, col);
        if (n >= -32768 && n <= 32767)
            sqlite3_bind_int64(to, i, n);
        else
            store::sql::bindAttribute(to, i, store::AttrType::Int16, initial, &texts);
        return true;
    }
    case Direct::Int32:
        sqlite3_bind_int64(to, i, sqlite3_column_int(from, col));
        return true;
    case Direct::Bool:
        sqlite3_bind_int(to, i, sqlite3_column_int(from, col) != 0 ? 1 : 0);
        return true;
    case Direct::Text: {
        const unsigned char* t = sqlite3_column_text(from, col);
        const int n = sqlite3_column_bytes(from, col);
        if (!t || n == 0) {
            sqlite3_bind_text(to, i, "", 0, SQLITE_STATIC);
            return true;
        }
        for (int k = 0; k < n; ++k)
            if (t[k] >= 0x80)
                return false;
        if (char* kept = texts.room(n)) {
            std::memcpy(kept, t, size_t(n));
            texts.keep(n);
            sqlite3_bind_text(to, i, kept, n, SQLITE_STATIC);
        } else {
            sqlite3_bind_text(to, i, reinterpret_cast<const char*>(t), n, SQLITE_TRANSIENT);
        }
        return true;
    }
    case Direct::Date: {
        const unsigned char* t = sqlite3_column_text(from, col);
        const std::optional<double> seconds = plainDateSeconds(t, sqlite3_column_bytes(from, col));
        if (!seconds)
            return false;
        sqlite3_bind_double(to, i, *seconds);
        return true;
    }
    case Direct::Decimal: {
        const unsigned char* t = sqlite3_column_text(from, col);
        const int n = sqlite3_column_bytes(from, col);
        if (!t || n == 0)
            return false;
        const std::optional<store::Decimal> d =
            store::Decimal::fromStoreText(QByteArrayView(reinterpret_cast<const char*>(t), n));
        if (!d)
            return false;
        constexpr qsizetype kMost = 48; // what toChars() may write
        if (char* kept = texts.room(kMost)) {
            const int written = d->toChars(kept);
            texts.keep(written);
            sqlite3_bind_text(to, i, kept, written, SQLITE_STATIC);
        } else {
            char buf[kMost];
            const int written = d->toChars(buf);
            sqlite3_bind_text(to, i, buf, written, SQLITE_TRANSIENT);
        }
        return true;
    }
    case Direct::No:
        break;
    }
    return false;
}

int propertyIndex(const store::EntityDesc& e, QStringView name) {
    return e.propertyIndex(name);
}

// The new store's indexes are dropped while the rows go in and made again over them before the commit: one
// sort per index rather than an insert into every index for each row. `made` gets their statements.
bool dropIndexes(store::Store& st, std::vector<QByteArray>* made, store::Error* error) {
    std::vector<QByteArray> names;
    {
        store::Store::Stmt s =
            st.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", error);
        if (!s)
            return false;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
            made->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
        }
    }
    for (QByteArray& name : names)
        if (!st.exec("DROP INDEX \"" + name.replace('"', "\"\"") + '"', error))
            return false;
    return true;
}

bool makeIndexes(store::Store& st, const std::vector<QByteArray>& made, store::Error* error) {
    for (const QByteArray& statement : made)
        if (!st.exec(statement, error))
            return false;
    return true;
}

// ---- The pour by SQL: a table whose every column converts inside SQL goes in with one INSERT ... SELECT
// from the source attached to the store's connection. Its functions convert each value as pourEntity
// does, with the same maps and readers; the rest of the tables keep the row-by-row way.

constexpr const char* kPourSource = "tf_pour_source";

} // namespace

// What the pour's functions read, by the tags the statements bind: the key maps, the key counters of the
// entities whose rows have no record number, and the attributes with their way and a new object's value.
struct SqlPourState {
    struct Attribute {
        const store::PropertyDesc* property = nullptr;
        Direct how = Direct::No;
        QVariant initial;
    };
    std::vector<const std::unordered_map<quint32, qint64>*> maps;
    std::vector<qint64*> counters;
    std::vector<Attribute> attributes;
    sqlite3_stmt* scratch = nullptr; // "SELECT ?": a value as the insert's binding stores it
    // "SELECT tf_pour_value(?, NULL)" and "SELECT tf_pour_ref(?, NULL)": what a column without a value gives.
    sqlite3_stmt* valueOfNull = nullptr;
    sqlite3_stmt* refOfNull = nullptr;
    QByteArray nanText;
};

namespace {

SqlPourState& pourState(sqlite3_context* c) {
    return *static_cast<SqlPourState*>(sqlite3_user_data(c));
}

template <class T>
const T* tagged(const std::vector<T>& list, sqlite3_value* tag) {
    const sqlite3_int64 i = sqlite3_value_int64(tag);
    return i >= 0 && quint64(i) < list.size() ? &list[size_t(i)] : nullptr;
}

// tf_pour_key(map, recNum): the key keyEntity gave the record number.
void pourKey(sqlite3_context* c, int, sqlite3_value** v) {
    const auto* const* map = tagged(pourState(c).maps, v[0]);
    if (!map) {
        sqlite3_result_error(c, "no such key map", -1);
        return;
    }
    const auto found = (*map)->find(quint32(sqlite3_value_int(v[1])));
    if (found == (*map)->end()) {
        sqlite3_result_error(c, "a record number without a key", -1);
        return;
    }
    sqlite3_result_int64(c, found->second);
}

// tf_pour_next(counter): the next key of an entity whose rows have no record number, in the rows' order.
void pourNext(sqlite3_context* c, int, sqlite3_value** v) {
    qint64* const* counter = tagged(pourState(c).counters, v[0]);
    if (!counter) {
        sqlite3_result_error(c, "no such key counter", -1);
        return;
    }
    sqlite3_result_int64(c, ++**counter);
}

// tf_pour_ref(map, recNum): the key of a to-one's target, none for a number the target does not hold.
void pourRef(sqlite3_context* c, int, sqlite3_value** v) {
    const auto* const* map = tagged(pourState(c).maps, v[0]);
    const quint32 target = quint32(sqlite3_value_int(v[1]));
    if (map && target != 0)
        if (const auto found = (*map)->find(target); found != (*map)->end()) {
            sqlite3_result_int64(c, found->second);
            return;
        }
    sqlite3_result_null(c);
}

// A value of the reader's way, set on a new object's value and stored as the insert's binding stores it.
void resultAsBound(sqlite3_context* c, SqlPourState& s, const SqlPourState::Attribute& a, QVariant read) {
    QVariant value = a.initial;
    setValue(value, *a.property, std::move(read));
    store::sql::bindAttribute(s.scratch, 1, a.property->type, value, nullptr);
    if (sqlite3_step(s.scratch) == SQLITE_ROW)
        sqlite3_result_value(c, sqlite3_column_value(s.scratch, 0));
    else
        sqlite3_result_error(c, "a value could not be converted", -1);
    sqlite3_reset(s.scratch);
}

// tf_pour_value(attribute, column): the column's value as pourEntity stores it, bindDirect's forms first
// and the reader's way for the rest.
void pourValue(sqlite3_context* c, int, sqlite3_value** v) {
    SqlPourState& s = pourState(c);
    const SqlPourState::Attribute* a = tagged(s.attributes, v[0]);
    if (!a) {
        sqlite3_result_error(c, "no such attribute", -1);
        return;
    }
    sqlite3_value* x = v[1];
    switch (a->how) {
    case Direct::Int16: {
        const int n = sqlite3_value_int(x);
        if (n >= -32768 && n <= 32767)
            sqlite3_result_int64(c, n);
        else
            resultAsBound(c, s, *a, QVariant());
        return;
    }
    case Direct::Int32:
        sqlite3_result_int64(c, sqlite3_value_int(x));
        return;
    case Direct::Bool:
        sqlite3_result_int(c, sqlite3_value_int(x) != 0 ? 1 : 0);
        return;
    case Direct::Text: {
        const unsigned char* t = sqlite3_value_text(x);
        const int n = sqlite3_value_bytes(x);
        if (!t || n == 0) {
            sqlite3_result_text(c, "", 0, SQLITE_STATIC);
            return;
        }
        for (int k = 0; k < n; ++k)
            if (t[k] >= 0x80) {
                resultAsBound(c, s, *a, QString::fromUtf8(reinterpret_cast<const char*>(t), n));
                return;
            }
        sqlite3_result_text(c, reinterpret_cast<const char*>(t), n, SQLITE_TRANSIENT);
        return;
    }
    case Direct::Date: {
        const unsigned char* t = sqlite3_value_text(x);
        const int n = sqlite3_value_bytes(x);
        if (const std::optional<double> seconds = plainDateSeconds(t, n))
            sqlite3_result_double(c, *seconds);
        else
            resultAsBound(c, s, *a, SQLite::dateOfText(t, n));
        return;
    }
    case Direct::Decimal: {
        const unsigned char* t = sqlite3_value_text(x);
        const int n = sqlite3_value_bytes(x);
        std::optional<store::Decimal> d;
        if (t && n > 0)
            d = store::Decimal::fromStoreText(QByteArrayView(reinterpret_cast<const char*>(t), n));
        if (!d) {
            // The reader's way: the column's text trimmed, no text being not a number.
            const QString text =
                t && n > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(t), n).trimmed() : QString();
            if (text.isEmpty()) {
                sqlite3_result_text(c, s.nanText.constData(), int(s.nanText.size()), SQLITE_STATIC);
                return;
            }
            d = store::Decimal::fromString(text);
        }
        char buf[48]; // what toChars() may write
        sqlite3_result_text(c, buf, d->toChars(buf), SQLITE_TRANSIENT);
        return;
    }
    case Direct::No:
        break;
    }
    sqlite3_result_error(c, "an attribute SQL does not convert", -1);
}

using StatementPtr = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

StatementPtr prepared(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    return StatementPtr(s, &sqlite3_finalize);
}

// The source attached to the store's connection with the pour's functions, for the pour's length. The
// attached schema is not trusted; the functions are for direct use only. The source is detached when the
// session ends, after the transaction.
class SqlPourSession {
public:
    SqlPourSession(store::Store& st, const QString& source, SqlPourState& state)
        : m_db(st.handle()), m_scratch(nullptr, &sqlite3_finalize), m_valueOfNull(nullptr, &sqlite3_finalize),
          m_refOfNull(nullptr, &sqlite3_finalize) {
        if (StatementPtr trusted = prepared(m_db, "PRAGMA trusted_schema");
            trusted && sqlite3_step(trusted.get()) == SQLITE_ROW)
            m_trusted = sqlite3_column_int(trusted.get(), 0) != 0;
        sqlite3_exec(m_db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
        const QByteArray path = QFile::encodeName(source);
        StatementPtr attach = prepared(m_db, QByteArray("ATTACH DATABASE ? AS ") + kPourSource);
        if (!attach)
            return;
        sqlite3_bind_text(attach.get(), 1, path.constData(), int(path.size()), SQLITE_STATIC);
        m_attached = sqlite3_step(attach.get()) == SQLITE_DONE;
        if (!m_attached) {
            ConsoleLog(QStringLiteral("The pour by SQL cannot attach the source: %1")
                           .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
            return;
        }
        m_scratch = prepared(m_db, "SELECT ?");
        state.scratch = m_scratch.get();
        char nan[48];
        state.nanText = QByteArray(nan, store::Decimal::nan().toChars(nan));
        m_ready = state.scratch != nullptr;
        for (const Function& f : kFunctions)
            m_ready =
                m_ready && sqlite3_create_function(m_db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                   &state, f.function, nullptr, nullptr) == SQLITE_OK;
        if (!m_ready)
            return;
        m_valueOfNull = prepared(m_db, "SELECT tf_pour_value(?, NULL)");
        m_refOfNull = prepared(m_db, "SELECT tf_pour_ref(?, NULL)");
        state.valueOfNull = m_valueOfNull.get();
        state.refOfNull = m_refOfNull.get();
        m_ready = state.valueOfNull && state.refOfNull;
    }
    ~SqlPourSession() {
        m_scratch.reset();
        m_valueOfNull.reset();
        m_refOfNull.reset();
        for (const Function& f : kFunctions)
            sqlite3_create_function(m_db, f.name, f.arguments, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                    nullptr);
        if (m_attached)
            sqlite3_exec(m_db, (QByteArray("DETACH DATABASE ") + kPourSource).constData(), nullptr, nullptr,
                         nullptr);
        if (m_trusted)
            sqlite3_exec(m_db, "PRAGMA trusted_schema=ON", nullptr, nullptr, nullptr);
    }
    SqlPourSession(const SqlPourSession&) = delete;
    SqlPourSession& operator=(const SqlPourSession&) = delete;
    bool ready() const { return m_ready; }

private:
    struct Function {
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
    };
    static constexpr Function kFunctions[] = {{"tf_pour_key", 2, pourKey},
                                              {"tf_pour_next", 1, pourNext},
                                              {"tf_pour_ref", 2, pourRef},
                                              {"tf_pour_value", 2, pourValue}};

    sqlite3* m_db;
    StatementPtr m_scratch;
    StatementPtr m_valueOfNull;
    StatementPtr m_refOfNull;
    bool m_trusted = false;
    bool m_attached = false;
    bool m_ready = false;
};

// Where each stored property of an entity is read in the old layout, when SQL converts every column: its
// attribute's or relationship's place there (-1: not read), and the record number's attribute.
struct SqlColumns {
    std::vector<int> attributeOf, relationshipOf;
    int recNum = -1;
};

std::optional<SqlColumns> columnsForSql(const store::EntityDesc& entity, const TFEntityInfo& layout) {
    const auto& attributes = layout.tf2009attributes();
    const auto& relationships = layout.tf2009relationships();
    std::vector<char> stored(entity.properties.size(), 0);
    for (int pi : entity.storedProps)
        stored[size_t(pi)] = 1;
    SqlColumns out{std::vector<int>(entity.properties.size(), -1),
                   std::vector<int>(entity.properties.size(), -1)};
    for (size_t a = 0; a < attributes.size(); ++a) {
        const store::PropertyDesc& p = *attributes[a];
        if (out.attributeOf[size_t(p.index)] >= 0 || !stored[size_t(p.index)] ||
            directFor(p.type) == Direct::No)
            return std::nullopt;
        // The record number is read as a plain integer, which only a 32-bit attribute stores as it is.
        if (p.name == kRecNum) {
            if (p.type != store::AttrType::Int32)
                return std::nullopt;
            out.recNum = int(a);
        }
        out.attributeOf[size_t(p.index)] = int(a);
    }
    for (size_t r = 0; r < relationships.size(); ++r)
        out.relationshipOf[size_t(relationships[r]->index)] = int(r);
    if (layout.moHasRecNum() && out.recNum < 0)
        return std::nullopt;
    return out;
}

} // namespace

bool CoreDataBootstrapper::pourAll() {
    const store::Model& model = *document()->managedObjectModel();
    PourKeys keys;
    keys.store = document()->store().get();
    store::Store& st = *keys.store;
    store::Error error;
    if (!st.exec("BEGIN IMMEDIATE", &error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return false;
    }
    // All or nothing: the store keeps no row of a pour that stops, also when it throws. The source is
    // attached for the pour by SQL until the transaction has ended.
    SqlPourState sqlState;
    std::optional<SqlPourSession> bySql;
    if (!pourRowByRow())
        bySql.emplace(st, source(), sqlState);
    bool ok = true;
    struct Rollback {
        store::Store& st;
        bool& ok;
        ~Rollback() {
            if (!ok)
                st.exec("ROLLBACK", nullptr);
        }
    } rollback{st, ok};
    std::vector<QByteArray> indexes;
    if (!dropIndexes(st, &indexes, &error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return ok = false;
    }
    for (const store::EntityDesc& entity : model.entities())
        if (!(ok = !isCancelled() && keyEntity(entity, keys)))
            break;
    // Relationships that name item 32001 reach the built-in item, which comes after the file's own items.
    if (ok)
        if (const store::EntityDesc* items = model.entity(u"items"))
            if (auto it = keys.byRecNum.find(items->name); it != keys.byRecNum.end())
                it->second[kBuiltInItem] = keys.last(*items) + 1;
    constexpr qint64 kRowsBetweenTrims = 20000;
    qint64 trimmedAt = 0;
    for (const store::EntityDesc& entity : model.entities()) {
        if (!ok)
            break;
        bool poured = false;
        ok = !isCancelled() &&
             (!bySql || !bySql->ready() || pourEntityBySql(entity, keys, sqlState, &poured)) &&
             (poured || pourEntity(entity, keys));
        // Memory goes back after a large table, not after each of the many small ones.
        if (keys.written - trimmedAt >= kRowsBetweenTrims) {
            malloc_trim(0);
            trimmedAt = keys.written;
        }
    }
    ok = ok && !isCancelled() && pourExtras(keys);
    keys.inserts.clear();
    if (ok &&
        !(makeIndexes(st, indexes, &error) && st.writeMetadataForSave(&error) && st.exec("COMMIT", &error))) {
        TF_CONVERT_ERROR(*this,
                         QStringLiteral("The new file could not be saved: %1").arg(error.description()));
        ok = false;
    }
    if (!ok) {
        cancel();
        return false;
    }
    st.savedMetadata();
    perEntityInfo().clear();
    return true;
}

bool& CoreDataBootstrapper::pourRowByRow() {
    static bool rowByRow = false;
    return rowByRow;
}

bool CoreDataBootstrapper::pourEntityBySql(const store::EntityDesc& entity, PourKeys& keys,
                                           SqlPourState& state, bool* poured) {
    *poured = false;
    // The settings' passwords and the preference records take the reader's way.
    if (entity.name == kCompanySettings)
        return true;
    const TFEntityInfo layout(entity, 1);
    const std::optional<SqlColumns> sqlColumns = columnsForSql(entity, layout);
    if (!sqlColumns)
        return true;
    const std::vector<int>& attributeOf = sqlColumns->attributeOf;
    const std::vector<int>& relationshipOf = sqlColumns->relationshipOf;
    const int recNum = sqlColumns->recNum;
    const auto& attributes = layout.tf2009attributes();

    TFEntityInfo* info = nullptr;
    qint64 count = 0;
    QString activity;
    const TableRead read = selectTable(entity, &info, &count, &activity);
    if (read != TableRead::Rows) {
        *poured = read == TableRead::Skipped;
        return read == TableRead::Skipped;
    }
    state.maps.clear();
    state.counters.clear();
    state.attributes.clear();
    // Every value the statement needs is bound: the tags, the entity's number and the defaults of the
    // attributes the file does not hold. Names are the model's own.
    struct Bound {
        store::AttrType type;
        QVariant value;
        sqlite3_value* made = nullptr; // a conversion's own result, bound as it is
    };
    std::vector<Bound> bound;
    std::vector<std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)>> made;
    const auto parameter = [&bound](store::AttrType type, QVariant value) {
        bound.push_back({type, std::move(value)});
        return QStringLiteral("?%1").arg(bound.size());
    };
    const auto number = [&parameter](qint64 n) {
        return parameter(store::AttrType::Int64, QVariant(qlonglong(n)));
    };
    // Most columns hold no value: what the conversion gives for none is found once and bound, so that
    // only the values are converted row by row.
    const auto converted = [&](sqlite3_stmt* ofNull, const char* function, qint64 tag,
                               const QString& column) {
        const QString call = QStringLiteral("%1(%2, %3)").arg(QLatin1String(function), number(tag), column);
        sqlite3_value* none = nullptr;
        sqlite3_bind_int64(ofNull, 1, tag);
        if (sqlite3_step(ofNull) == SQLITE_ROW)
            none = sqlite3_value_dup(sqlite3_column_value(ofNull, 0));
        sqlite3_reset(ofNull);
        if (!none)
            return call;
        made.emplace_back(none, &sqlite3_value_free);
        bound.push_back({store::AttrType::Int64, QVariant(), none});
        return QStringLiteral("CASE WHEN %1 IS NULL THEN ?%2 ELSE %3 END")
            .arg(column, QString::number(bound.size()), call);
    };
    const auto valueOf = [&](int a) {
        const store::PropertyDesc* p = attributes[size_t(a)];
        state.attributes.push_back({p, directFor(p->type), entity.insertValues[size_t(p->index)]});
        return converted(state.valueOfNull, "tf_pour_value", qint64(state.attributes.size()) - 1,
                         quoted(layout.tf2009attributeNames()[a]));
    };
    QString key, where;
    if (layout.moHasRecNum()) {
        state.maps.push_back(&keys.byRecNum[entity.name]);
        key = QStringLiteral("tf_pour_key(%1, %2)")
                  .arg(number(0), quoted(layout.tf2009attributeNames()[recNum]));
        where = QStringLiteral(" WHERE %1 >= 1").arg(valueOf(recNum));
    } else {
        state.counters.push_back(&keys.last(entity));
        key = QStringLiteral("tf_pour_next(%1)").arg(number(0));
    }
    QString columns = QStringLiteral("Z_PK, Z_ENT, Z_OPT");
    QString values = key + QStringLiteral(", ") + number(entity.number) + QStringLiteral(", 1");
    for (int pi : entity.storedProps) {
        const store::PropertyDesc& p = entity.properties[size_t(pi)];
        columns += QStringLiteral(", ") + QString::fromLatin1(p.column);
        values += QStringLiteral(", ");
        if (p.isToOne()) {
            const int r = relationshipOf[size_t(pi)];
            const auto target = r < 0 ? keys.byRecNum.end() : keys.byRecNum.find(p.destination);
            if (target == keys.byRecNum.end()) {
                values += QStringLiteral("NULL");
                continue;
            }
            state.maps.push_back(&target->second);
            values += converted(state.refOfNull, "tf_pour_ref", qint64(state.maps.size()) - 1,
                                quoted(layout.tf2009relationshipNames()[r]));
        } else if (attributeOf[size_t(pi)] >= 0) {
            values += valueOf(attributeOf[size_t(pi)]);
        } else {
            values += parameter(p.type, entity.insertValues[size_t(pi)]);
        }
    }
    const QString sql = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%5%6")
                            .arg(QString::fromLatin1(entity.table), columns, values,
                                 QString::fromLatin1(kPourSource), quoted(entity.name), where);
    store::Store& st = *keys.store;
    const StatementPtr insert = prepared(st.handle(), sql.toUtf8());
    if (!insert) {
        ConsoleLog(QStringLiteral("The pour by SQL takes %1 row by row: %2")
                       .arg(entity.name, QString::fromUtf8(sqlite3_errmsg(st.handle()))));
        return true;
    }
    for (size_t i = 0; i < bound.size(); ++i)
        if (bound[i].made)
            sqlite3_bind_value(insert.get(), int(i) + 1, bound[i].made);
        else
            store::sql::bindAttribute(insert.get(), int(i) + 1, bound[i].type, bound[i].value, nullptr);
    // The user can stop inside the statement as between the rows of the row-by-row way.
    sqlite3_progress_handler(
        st.handle(), 100000, [](void*) { return UserAborted() ? 1 : 0; }, nullptr);
    const int rc = sqlite3_step(insert.get());
    sqlite3_progress_handler(st.handle(), 0, nullptr, nullptr);
    if (rc == SQLITE_INTERRUPT) {
        cancel();
        return false;
    }
    if (rc != SQLITE_DONE) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The new file could not be saved: %1")
                                    .arg(QString::fromUtf8(sqlite3_errmsg(st.handle()))));
        return false;
    }
    const int written = sqlite3_changes(st.handle());
    keys.written += written;
    m_pouredBySql << entity.name;
    setActivityMsg(activity, true, quint64(written));
    *poured = true;
    return true;
}

// The keys of an entity's rows by record number, given in the order a save would give them.
bool CoreDataBootstrapper::keyEntity(const store::EntityDesc& entity, PourKeys& keys) {
    SQLite& db = *m_database;
    TFEntityInfo* info = nullptr;
    qint64 count = 0;
    QString activity;
    const TableRead read = selectTable(entity, &info, &count, &activity, false);
    if (read != TableRead::Rows)
        return read == TableRead::Skipped;
    if (!info->hasRecNumMap())
        return true;
    auto& byRecNum = keys.byRecNum[entity.name];
    if (!info->moHasRecNum())
        return true;
    // Only the record number (and the settings' key) is needed here, read as the pour reads them.
    QString recNumColumn, keyColumn;
    for (size_t a = 0; a < info->tf2009attributes().size(); ++a) {
        const QString& name = info->tf2009attributes()[a]->name;
        if (name == kRecNum)
            recNumColumn = info->tf2009attributeNames()[qsizetype(a)];
        else if (name == QLatin1String("key"))
            keyColumn = info->tf2009attributeNames()[qsizetype(a)];
    }
    const bool isSettings = entity.name == kCompanySettings;
    const int keyProp = propertyIndex(entity, u"key");
    // A key the file does not hold is the attribute's default in every row.
    const bool defaultIsVerifier =
        isSettings && keyColumn.isEmpty() &&
        isVerifierKey(keyProp < 0 ? QString() : entity.insertValues[size_t(keyProp)].toString());
    if (recNumColumn.isEmpty() || defaultIsVerifier)
        return true;
    db.setQuery(
        QStringLiteral("SELECT %1%2 FROM %3")
            .arg(quoted(recNumColumn),
                 isSettings && !keyColumn.isEmpty() ? QLatin1Char(',') + quoted(keyColumn) : QString(),
                 quoted(entity.name)));
    byRecNum.reserve(size_t(count));
    qint64& last = keys.last(entity);
    while (db.step()) {
        const qint64 recNum = db.columnNSInteger().toLongLong();
        if (isSettings && !keyColumn.isEmpty() && isVerifierKey(db.columnNSString()))
            continue;
        if (recNum < 1)
            continue;
        if (!byRecNum.emplace(quint32(recNum), last + 1).second) {
            TF_CONVERT_ERROR(*this,
                             QStringLiteral("The company file's table %1 holds record number %2 twice.")
                                 .arg(entity.name)
                                 .arg(recNum));
            return false;
        }
        ++last;
    }
    return true;
}

bool CoreDataBootstrapper::pourEntity(const store::EntityDesc& entity, PourKeys& keys) {
    SQLite& db = *m_database;
    TFEntityInfo* infoPtr = nullptr;
    qint64 count = 0;
    QString activity;
    const TableRead read = selectTable(entity, &infoPtr, &count, &activity);
    if (read != TableRead::Rows)
        return read == TableRead::Skipped;
    const TFEntityInfo& info = *infoPtr;
    const auto& attributes = info.tf2009attributes();
    const auto& relationships = info.tf2009relationships();
    const bool mapped = info.hasRecNumMap();
    const bool isSettings = entity.name == kCompanySettings;
    const int recNumProp = propertyIndex(entity, kRecNum);
    const int keyProp = isSettings ? propertyIndex(entity, u"key") : -1;
    const auto* own = mapped ? &keys.byRecNum[entity.name] : nullptr;
    std::vector<const std::unordered_map<quint32, qint64>*> targets;
    for (const store::PropertyDesc* r : relationships) {
        auto it = keys.byRecNum.find(r->destination);
        targets.push_back(it == keys.byRecNum.end() ? nullptr : &it->second);
    }
    qint64& last = keys.last(entity);
    store::Error error;
    sqlite3_stmt* insert = keys.insert(entity, &error);
    if (!insert) {
        TF_CONVERT_ERROR(*this,
                         QStringLiteral("The new file could not be saved: %1").arg(error.description()));
        return false;
    }
    // The columns bound straight from the source, with their parameters in the insert: each attribute
    // read by one column only, other than the record number and the settings' key the rows are keyed by.
    std::vector<int> parameter(entity.properties.size(), 0);
    for (int i = 4; int pi : entity.storedProps)
        parameter[size_t(pi)] = i++;
    std::vector<int> columnsOf(entity.properties.size(), 0);
    for (const store::PropertyDesc* attribute : attributes)
        ++columnsOf[size_t(attribute->index)];
    std::vector<Direct> direct(attributes.size(), Direct::No);
    std::vector<char> bound(entity.properties.size(), 0);
    for (size_t a = 0; a < attributes.size(); ++a) {
        const store::PropertyDesc& p = *attributes[a];
        if (p.name == kRecNum || int(p.index) == keyProp || columnsOf[size_t(p.index)] != 1 ||
            parameter[size_t(p.index)] == 0)
            continue;
        direct[a] = directFor(p.type);
        bound[size_t(p.index)] = direct[a] != Direct::No;
    }
    std::vector<QVariant> values;
    std::vector<qint64> refs(entity.properties.size(), 0);
    QString why;
    qint64 i = 0;
    for (; db.step(); ++i) {
        // Back to a new object's values: only the attributes the last row set differ from them.
        if (values.empty())
            values = entity.insertValues;
        else
            for (size_t a = 0; a < attributes.size(); ++a)
                if (direct[a] == Direct::No)
                    values[size_t(attributes[a]->index)] = entity.insertValues[size_t(attributes[a]->index)];
        keys.texts.startRow();
        qint64 recNum = 0;
        for (size_t a = 0; a < attributes.size(); ++a) {
            const store::PropertyDesc* attribute = attributes[a];
            if (direct[a] != Direct::No) {
                const size_t pi = size_t(attribute->index);
                if (bindDirect(db.statement(), int(a), direct[a], insert, parameter[pi],
                               entity.insertValues[pi], keys.texts)) {
                    db.skipColumn();
                    continue;
                }
                // The reader's way for this value, bound as the write would bind it.
                QVariant value = entity.insertValues[pi];
                setValue(value, *attribute, readValue(*attribute, entity.name, 0));
                store::sql::bindAttribute(insert, parameter[pi], attribute->type, value, &keys.texts);
                continue;
            }
            // A binary value of the preferences reads the record number filled before it.
            const int soFar = attribute->type != store::AttrType::Value || recNumProp < 0
                                  ? 0
                                  : values[size_t(recNumProp)].toInt();
            const QVariant value = readValue(*attribute, entity.name, soFar);
            if (attribute->name == kRecNum)
                recNum = value.toLongLong();
            setValue(values, *attribute, value);
        }
        if (!info.moHasRecNum())
            recNum = 0;
        // The record holds the passwords; verifiers of its own text replace any a file brings.
        if (isSettings && isVerifierKey(keyProp < 0 ? QString() : values[size_t(keyProp)].toString()))
            continue;
        if (mapped && info.moHasRecNum() && recNum < 1)
            continue;
        qint64 pk = 0;
        if (info.moHasRecNum()) {
            auto found = own->find(quint32(recNum));
            pk = found == own->end() ? 0 : found->second;
        } else {
            pk = ++last;
        }
        for (size_t r = 0; r < relationships.size(); ++r) {
            const quint32 target = quint32(db.columnInt());
            qint64 key = 0;
            if (target != 0 && targets[r])
                if (auto found = targets[r]->find(target); found != targets[r]->end())
                    key = found->second;
            refs[size_t(relationships[r]->index)] = key;
        }
        if (pk <= 0 || !keys.write(entity, pk, values, refs, &why, &bound)) {
            TF_CONVERT_ERROR(*this, QStringLiteral("The new file could not be saved: %1").arg(why));
            return false;
        }
        if (UserAborted())
            cancel();
        if (isCancelled())
            return false;
        setActivityMsg(activity, true, quint64(i + 1));
    }
    // Every row counted must have been read: a read that stops early is a damaged file, not a short table.
    if (i < count) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The company file's table %1 cannot be read whole: %2")
                                    .arg(entity.name, db.lastError()));
        return false;
    }
    return true;
}

// The password verifiers and the built-in item, after every table, as the object pour adds them.
bool CoreDataBootstrapper::pourExtras(PourKeys& keys) {
    const store::Model& model = *document()->managedObjectModel();
    QString why;
    const auto add = [&](const store::EntityDesc& e,
                         std::initializer_list<std::pair<QStringView, QVariant>> fields) {
        std::vector<QVariant> values = e.insertValues;
        for (const auto& [name, value] : fields)
            if (const int pi = propertyIndex(e, name); pi >= 0)
                setValue(values, e.properties[size_t(pi)], value);
        const std::vector<qint64> refs(e.properties.size(), 0);
        return keys.write(e, ++keys.last(e), values, refs, &why);
    };
    bool ok = true;
    if (const store::EntityDesc* settings = model.entity(kCompanySettings))
        for (auto& [key, made] : m_verifiers)
            if (const QString verifier = made.get(); !verifier.isEmpty())
                ok = ok && add(*settings, {{u"key", key}, {u"value", verifier}});
    m_verifiers.clear();
    if (const store::EntityDesc* items = model.entity(u"items"))
        ok = ok && add(*items, {{kRecNum, kBuiltInItem}, {u"type", kBuiltInItemType}});
    if (!ok) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The new file could not be saved: %1").arg(why));
        return false;
    }
    // The key counters, as a save leaves them.
    store::Store& st = *keys.store;
    store::Error error;
    for (const auto& [number, range] : keys.keys) {
        if (range.second == range.first)
            continue;
        store::Store::Stmt update = st.prepare("UPDATE Z_PRIMARYKEY SET Z_MAX = ? WHERE Z_ENT = ?", &error);
        if (!update)
            break;
        sqlite3_bind_int64(update.get(), 1, range.second);
        sqlite3_bind_int(update.get(), 2, number);
        if (sqlite3_step(update.get()) != SQLITE_DONE) {
            error = st.sqliteError(sqlite3_errcode(st.handle()), QStringLiteral("Writing keys"));
            break;
        }
        if (sqlite3_changes(st.handle()) != 0)
            continue;
        store::Store::Stmt insert = st.prepare(
            "INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?, ?, 0, ?)", &error);
        if (!insert)
            break;
        const store::EntityDesc* e = model.entityByNumber(number);
        const QByteArray name = e ? e->name.toUtf8() : QByteArray();
        sqlite3_bind_int(insert.get(), 1, number);
        sqlite3_bind_text(insert.get(), 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 3, range.second);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            error = st.sqliteError(sqlite3_errcode(st.handle()), QStringLiteral("Writing keys"));
            break;
        }
    }
    if (error.isSet()) {
        TF_CONVERT_ERROR(*this,
                         QStringLiteral("The new file could not be saved: %1").arg(error.description()));
        return false;
    }
    return true;
}

QVariant CoreDataBootstrapper::valueForAttributeDesc(const store::PropertyDesc& attribute,
                                                     const store::Object& object) {
    return readValue(attribute, object.entityName(),
                     attribute.type == store::AttrType::Value ? object.value(kRecNum).toInt() : 0);
}

QVariant CoreDataBootstrapper::readValue(const store::PropertyDesc& attribute, const QString& entity,
                                         int recNum) {
    SQLite& db = *m_database;
    switch (attribute.type) {
    case store::AttrType::Int16:
    case store::AttrType::Int32:
        return db.columnNSInteger();
    case store::AttrType::Decimal: {
        // Read through the column's text: a text that is no number is not a number, never zero.
        const QString text = db.columnNSString().trimmed();
        return QVariant::fromValue(text.isEmpty() ? store::Decimal::nan() : store::Decimal::fromString(text));
    }
    case store::AttrType::String:
        return db.columnNSString();
    case store::AttrType::Bool:
        return db.columnBool();
    case store::AttrType::Date:
        return db.columnNSDate();
    case store::AttrType::Value: {
        const BLOB blob = db.columnBLOB();
        if (blob.length() == 0 && blob.byteOrder() == kByteOrderLittle)
            return entity == QLatin1String("memorizedWindows")
                       ? QVariant::fromValue(store::Blob(QByteArray(""), quint8(kByteOrderLittle)))
                       : QVariant();
        const QVariant stored = QVariant::fromValue(store::Blob(blob.data(), quint8(blob.byteOrder())));
        if (entity == QLatin1String("blobs"))
            return convertedPreferences(recNum, stored);
        return stored;
    }
    default:
        // Not read, but its column is passed over so the next attribute reads its own.
        db.columnInt();
        return QVariant();
    }
}

// ---- Preferences, the built-in item

QVariant CoreDataBootstrapper::convertedPreferences(int recNum, const QVariant& stored) {
    if (recNum != kPrefRecordGeneral && recNum != kPrefRecordReports && recNum != kPrefRecordPayroll &&
        recNum != kPrefRecordTimeTracking)
        return stored;
    const store::Blob value = stored.value<store::Blob>();
    const BLOB blob(int32_t(value.byteOrder()), value.data());
    const auto convert = [&](auto& record, const std::initializer_list<std::pair<const char*, void*>>& pswds,
                             size_t pswdSize) {
        if (!PrefRecordFromBLOB(int16_t(recNum), blob, &record))
            return stored;
        for (const auto& [key, field] : pswds) {
            const QString password = takePassword(field, pswdSize);
            // Slow by design: made beside the pour of the other tables.
            if (!password.isEmpty())
                m_verifiers.emplace_back(QString::fromLatin1(key), std::async(std::launch::async, [password] {
                                             return PrefMakePasswordVerifier(password);
                                         }));
        }
        const BLOB current = PrefRecordToBLOB(int16_t(recNum), &record);
        if (current.length() == 0)
            return stored;
        return QVariant::fromValue(store::Blob(current.data(), quint8(current.byteOrder())));
    };
    switch (recNum) {
    case kPrefRecordGeneral: {
        Pref1DiskType40 record{};
        return convert(record,
                       {{kOwnerPswdKey, record.ownerPswd},
                        {kDataEntryPswdKey, record.dataEntryPswd},
                        {kDatePswdKey, record.datePswd}},
                       sizeof record.ownerPswd);
    }
    case kPrefRecordReports: {
        Pref2DiskType40 record{};
        return convert(record, {}, 0);
    }
    case kPrefRecordPayroll: {
        Pref3DiskType40 record{};
        return convert(record, {{kPayRollPswdKey, record.payRollPswd}}, sizeof record.payRollPswd);
    }
    case kPrefRecordTimeTracking: {
        TEJDiskType40 record{};
        return convert(record, {}, 0);
    }
    default:
        return stored;
    }
}

void CoreDataBootstrapper::insertPasswordVerifiers() {
    store::Context& context = *document()->managedObjectContext();
    for (auto& [key, made] : m_verifiers) {
        const QString verifier = made.get();
        if (verifier.isEmpty())
            continue;
        store::ObjectPtr setting = context.insert(kCompanySettings);
        setting->setPrimitiveValue(u"key", key);
        setting->setPrimitiveValue(u"value", verifier);
    }
    m_verifiers.clear();
}

void CoreDataBootstrapper::insertBuiltInItem() {
    store::Context& context = *document()->managedObjectContext();
    store::ObjectPtr item = context.insert(QStringLiteral("items"));
    item->setPrimitiveValue(kRecNum, kBuiltInItem);
    item->setPrimitiveValue(u"type", kBuiltInItemType);
    TFEntityInfo& items = entityInfo(QStringLiteral("items"));
    if (largeFile()) {
        store::Error error;
        if (!saveContext(context, &error))
            ConsoleLog(QStringLiteral("The built-in item was not saved: %1").arg(error.description()));
        items.noteKey(kBuiltInItem, item->objectId().pk);
    } else {
        items.noteObject(kBuiltInItem, item);
    }
}

} // namespace convert
