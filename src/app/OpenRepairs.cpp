#include "app/OpenRepairs.h"

#include "app/FormwrightServer.h"
#include "core/AppServices.h"
#include "core/DebugLog.h"
#include "core/Progress.h"
#include "prefs/PrefUserDefaults.h"
#include "records/OtherEntities.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Every object of an entity the model has; an entity the model lacks has none.
bool fetchAll(store::Context& context, const QString& entity, std::vector<store::ObjectPtr>* out,
              store::Error* error) {
    out->clear();
    if (!context.model().entity(entity))
        return true;
    store::Error e;
    *out = context.fetch(store::FetchRequest(entity), &e);
    if (e.isSet()) {
        store::setError(error, e);
        return false;
    }
    return true;
}

bool passesCheckDigit(const QString& digits) {
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits[i].digitValue();
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// Every card number in the text (13 to 19 digits, single spaces or dashes between them allowed, with a
// valid check digit) keeps only its last four digits; the others become "x". A record number never has
// that many digits, so no number the program reads here is touched.
QString maskCardNumbers(const QString& text) {
    static const QRegularExpression run(QStringLiteral("\\d(?:[ -]?\\d){12,18}"));
    QString out = text;
    auto it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString digits = m.captured();
        digits.remove(QRegularExpression(QStringLiteral("[ -]")));
        if (!passesCheckDigit(digits))
            continue;
        int keep = 4;
        for (qsizetype i = m.capturedEnd() - 1; i >= m.capturedStart(); --i) {
            if (!out[i].isDigit())
                continue;
            if (keep > 0)
                --keep;
            else
                out[i] = u'x';
        }
    }
    return out;
}

// The charged transaction's record number as plain decimal text; none when the text is no number.
std::optional<QString> canonicalRecNum(const QString& text) {
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{1,10}$"));
    const QString trimmed = text.trimmed();
    if (!digitsOnly.match(trimmed).hasMatch())
        return std::nullopt;
    const qint64 n = trimmed.toLongLong();
    if (n <= 0 || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return QString::number(n);
}

bool hasDate(const QVariant& v) {
    const QDateTime d = v.toDateTime();
    return d.isValid() && !store::dates::isDistantPast(d);
}

bool hasRef(const QVariant& v) {
    return v.isValid() && !v.value<store::ObjectId>().isNull();
}

// What a header (values by key from `header`) and its source line (from `source`) each take from the
// other to be in step.
template <class Header, class Source>
void pairChanges(const Header& header, const Source& source, QVariantMap* toHeader, QVariantMap* toLine) {
    const QVariant headerDate = header(QStringLiteral("date"));
    const QVariant lineDate = source(QStringLiteral("date"));
    if (hasDate(headerDate)) {
        if (!hasDate(lineDate) || lineDate.toDateTime() != headerDate.toDateTime())
            toLine->insert(QStringLiteral("date"), headerDate);
    } else if (hasDate(lineDate)) {
        toHeader->insert(QStringLiteral("date"), lineDate);
    }

    QVariant lineCreated = source(QStringLiteral("creationDate"));
    const QVariant headerCreated = header(QStringLiteral("creationDate"));
    if (!hasDate(lineCreated)) {
        const qint64 stamp = header(QStringLiteral("timeStamp")).toLongLong();
        if (hasDate(headerCreated))
            lineCreated = headerCreated;
        else if (stamp != 0)
            lineCreated = QDateTime::fromSecsSinceEpoch(stamp, QTimeZone::utc());
        if (hasDate(lineCreated))
            toLine->insert(QStringLiteral("creationDate"), lineCreated);
    }
    if (!hasDate(headerCreated) && hasDate(lineCreated))
        toHeader->insert(QStringLiteral("creationDate"), lineCreated);

    for (const QString& mark :
         {QStringLiteral("toPrint"), QStringLiteral("toEmail"), QStringLiteral("isActive")}) {
        const bool value = source(mark).toBool();
        if (header(mark).toBool() != value)
            toHeader->insert(mark, value);
    }

    const QVariant lineEditor = source(QStringLiteral("lastEditByMO"));
    const QVariant headerEditor = header(QStringLiteral("lastEditByMO"));
    if (hasRef(lineEditor) && !hasRef(headerEditor))
        toHeader->insert(QStringLiteral("lastEditByMO"), lineEditor);
    else if (hasRef(headerEditor) && !hasRef(lineEditor))
        toLine->insert(QStringLiteral("lastEditByMO"), headerEditor);
}

} // namespace

bool MASManager::fixUpTFCCTransInfoData(store::Context& context, store::Error* error) {
    std::vector<store::ObjectPtr> found;
    if (!fetchAll(context, QStringLiteral("TFCCTransInfo"), &found, error))
        return false;
    for (const store::ObjectPtr& charge : found) {
        const QVariant amount = charge->value(u"chargeAmount");
        if (amount.isValid() && !amount.isNull()) {
            const double value = amount.toDouble();
            const double cents = std::round(value * 100.0) / 100.0;
            if (std::isfinite(value) && cents != value)
                charge->setValue(u"chargeAmount", cents);
        }
        const QString request = charge->value(u"requestData").toString();
        if (request.isEmpty())
            continue;
        const std::optional<QString> number = canonicalRecNum(request);
        const QString repaired = number ? *number : maskCardNumbers(request);
        if (repaired != request)
            charge->setValue(u"requestData", repaired);
    }
    if (!fetchAll(context, QStringLiteral("TFCCInfo"), &found, error))
        return false;
    for (const store::ObjectPtr& card : found) {
        QString digits = card->value(u"lastFour").toString();
        digits.remove(QRegularExpression(QStringLiteral("\\D")));
        if (digits.size() <= 4)
            continue;
        // More than four digits is a full number that an older writer kept: its type is taken while
        // it is at hand, and only its last four digits stay.
        if (card->value(u"cardType").toString().isEmpty())
            card->setValue(u"cardType", QString::number(OtherEntities::TypeOfCreditCard(digits)));
        card->setValue(u"lastFour", digits.right(4));
    }
    return true;
}

bool CheckAndSyncMasterSourcTargAttributes(store::Context& context, store::Error* error,
                                           const std::function<bool(qsizetype, qsizetype)>& groupDone,
                                           qsizetype groupSize, const std::vector<qint64>* onlyHeaders) {
    // Within a statement's parameter limit: a group fetches at most that many objects per entity.
    groupSize = std::clamp<qsizetype>(groupSize, 1, 500);
    const QString kMasters = QStringLiteral("masters");
    if (!context.model().entity(QStringLiteral("targs")) || !context.model().entity(kMasters))
        return true;
    static const QStringList kShared = {QStringLiteral("date"),     QStringLiteral("creationDate"),
                                        QStringLiteral("toPrint"),  QStringLiteral("toEmail"),
                                        QStringLiteral("isActive"), QStringLiteral("lastEditByMO")};
    // The headers whose source line (their first line) is out of step in a way written below, chosen
    // by the store; a header in step is not even read. %@ is the distant past, which means no date.
    const QString line = QStringLiteral("firstTargMO.");
    static const QString kOutOfStep = QStringLiteral(
        "firstTargMO != nil AND firstTargMO.isSource == YES AND ("
        "date != firstTargMO.date OR toPrint != firstTargMO.toPrint OR toEmail != firstTargMO.toEmail OR "
        "isActive != firstTargMO.isActive OR "
        "((firstTargMO.creationDate == nil OR firstTargMO.creationDate == %@) AND "
        "((creationDate != nil AND creationDate != %@) OR timeStamp != 0)) OR "
        "((creationDate == nil OR creationDate == %@) AND "
        "((firstTargMO.creationDate != nil AND firstTargMO.creationDate != %@) OR timeStamp != 0)) OR "
        "(lastEditByMO == nil AND firstTargMO.lastEditByMO != nil) OR "
        "(lastEditByMO != nil AND firstTargMO.lastEditByMO == nil))");
    const QVariant none = store::dates::distantPast();
    store::FetchRequest request(kMasters, store::Predicate::format(kOutOfStep, {none, none, none, none}));
    request.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("firstTargMO"),
                                 QStringLiteral("timeStamp")};
    for (const QString& key : kShared) {
        request.propertiesToFetch << key;
        request.propertiesToFetch << line + key;
    }
    // The changes of each pair out of step, read row by row: only the changes are kept.
    struct Pair {
        store::ObjectId header, line;
        QVariantMap toHeader, toLine;
    };
    std::vector<Pair> pairs;
    QHash<QString, int> column;
    for (int i = 0; i < request.propertiesToFetch.size(); ++i)
        column.insert(request.propertiesToFetch[i], i);
    store::Error e;
    const auto onRow = [&](const store::FetchedRow& row) {
        QVariantMap toLine, toHeader;
        pairChanges([&](const QString& key) { return row.value(column.value(key)); },
                    [&](const QString& key) { return row.value(column.value(line + key)); }, &toHeader,
                    &toLine);
        if (!toLine.isEmpty() || !toHeader.isEmpty())
            pairs.push_back({row.objectId(0), row.objectId(1), std::move(toHeader), std::move(toLine)});
    };
    bool read = true;
    if (!onlyHeaders) {
        read = store::fetchRows(context, request, onRow, &e);
    } else {
        // The marked headers in groups within a statement's parameter limit, in the order of their keys
        // as one read of every pair gives them.
        const int masters = context.model().entity(kMasters)->number;
        const QString marked = QStringLiteral("self IN %@ AND (") + kOutOfStep + u')';
        for (size_t at = 0; read && !e.isSet() && at < onlyHeaders->size(); at += 500) {
            QVariantList ids;
            for (size_t i = at; i < std::min(onlyHeaders->size(), at + 500); ++i)
                ids.push_back(QVariant::fromValue(store::ObjectId{masters, (*onlyHeaders)[i]}));
            request.predicate = store::Predicate::format(marked, {QVariant(ids), none, none, none, none});
            read = store::fetchRows(context, request, onRow, &e);
        }
    }
    if (!read || e.isSet()) {
        store::setError(error, e);
        return false;
    }

    // The pairs in groups, a pair's header and line changed in the same group, so that a commit between
    // groups leaves no pair half in step. A group's objects are fetched per entity, within a statement's
    // parameter limit.
    const qsizetype total = qsizetype(pairs.size());
    for (qsizetype at = 0; at < total; at += groupSize) {
        const qsizetype end = std::min(total, at + groupSize);
        QHash<store::ObjectId, const QVariantMap*> changes;
        QHash<int, QVariantList> byEntity;
        for (qsizetype i = at; i < end; ++i) {
            const Pair& pair = pairs[size_t(i)];
            const std::pair<store::ObjectId, const QVariantMap*> both[] = {{pair.line, &pair.toLine},
                                                                           {pair.header, &pair.toHeader}};
            for (const auto& [id, values] : both) {
                if (values->isEmpty())
                    continue;
                if (!changes.contains(id))
                    byEntity[id.entity].push_back(QVariant::fromValue(id));
                changes.insert(id, values); // as in one pass over the rows: a later pair's change holds
            }
        }
        for (auto it = byEntity.cbegin(); it != byEntity.cend(); ++it) {
            const store::EntityDesc* entity = context.model().entityByNumber(it.key());
            if (!entity)
                continue;
            store::FetchRequest group(
                entity->name, store::Predicate::format(QStringLiteral("self IN %@"), {QVariant(it.value())}));
            // The groups are disjoint and none is changed before it is fetched: the store answers
            // alone, without testing every change made so far.
            group.includesPendingChanges = false;
            const std::vector<store::ObjectPtr> objects = context.fetch(group, &e);
            if (e.isSet()) {
                store::setError(error, e);
                return false;
            }
            for (const store::ObjectPtr& o : objects) {
                const QVariantMap* values = changes.value(o->objectId());
                if (!values)
                    continue;
                for (auto v = values->cbegin(); v != values->cend(); ++v) {
                    if (v.key() == u"lastEditByMO")
                        o->setToOne(v.key(), context.objectWithId(v.value().value<store::ObjectId>()));
                    else
                        o->setValue(v.key(), v.value());
                }
            }
        }
        if (groupDone && !groupDone(end, total))
            return false;
    }
    return true;
}

bool SyncHeadersInCommittedGroups(store::TFCoreDataAccessHelper& own, store::Error* error,
                                  qsizetype pairsPerCommit, const std::vector<qint64>* onlyHeaders) {
    qsizetype committed = 0;
    return CheckAndSyncMasterSourcTargAttributes(
        *own.managedObjectContext(), error,
        [&](qsizetype done, qsizetype total) {
            Percent(0, AppServices::localizedString(QStringLiteral("Updating transactions (%1 of %2)"))
                           .arg(done)
                           .arg(total));
            // The last group commits with the repair.
            if (done == total || done - committed < pairsPerCommit)
                return true;
            if (OpenRepairCommitCheck() && !OpenRepairCommitCheck()(kHeaderSyncRepairName))
                return false;
            const store::Error ended = store::EndTransaction(own, true);
            store::BeginTransaction(own);
            if (ended.isSet()) {
                store::setError(error, ended);
                return false;
            }
            committed = done;
            return true;
        },
        pairsPerCommit, onlyHeaders);
}

namespace {

constexpr char kSyncMarks[] = "TFHEADERSYNC";
constexpr const char* kSyncTriggers[] = {"TFHEADERSYNC_HEADER_INS", "TFHEADERSYNC_HEADER_UPD_2",
                                         "TFHEADERSYNC_LINE_INS", "TFHEADERSYNC_LINE_UPD_2"};
// The update triggers of the form before, which ran at every update whatever it changed.
constexpr const char* kEarlierSyncUpdates[] = {"TFHEADERSYNC_HEADER_UPD", "TFHEADERSYNC_LINE_UPD"};

// The columns the check compares, of headers and of source lines.
constexpr const char* kHeaderSyncColumns[] = {"Z_PK",          "ZFIRSTTARGMO", "ZDATE",
                                              "ZCREATIONDATE", "ZTIMESTAMP",   "ZTOPRINT",
                                              "ZTOEMAIL",      "ZISACTIVE",    "ZLASTEDITBYMO"};
constexpr const char* kLineSyncColumns[] = {"Z_PK",     "ZISSOURCE", "ZDATE",     "ZCREATIONDATE",
                                            "ZTOPRINT", "ZTOEMAIL",  "ZISACTIVE", "ZLASTEDITBYMO"};

const QByteArray kMarkHeader =
    QByteArray(" BEGIN INSERT OR IGNORE INTO ") + kSyncMarks + " (PK) VALUES (NEW.Z_PK); END;";
const QByteArray kMarkHeaders = QByteArray(" BEGIN INSERT OR IGNORE INTO ") + kSyncMarks +
                                " (PK) SELECT Z_PK FROM ZMASTERS WHERE ZFIRSTTARGMO = NEW.Z_PK; END;";

// An update trigger that runs only when the update writes one of `columns` and changes one of them. The
// store writes only the columns a save changed, so most saves pass it by without running it.
template <size_t N>
QByteArray updateTrigger(const char* name, const char* table, const char* when,
                         const char* const (&columns)[N], const QByteArray& body) {
    QByteArray of, changed;
    for (const char* c : columns) {
        of += QByteArray(of.isEmpty() ? "" : ", ") + c;
        changed += QByteArray(changed.isEmpty() ? "" : " OR ") + "OLD." + c + " IS NOT NEW." + c;
    }
    return QByteArray("CREATE TRIGGER ") + name + " AFTER UPDATE OF " + of + " ON " + table + " WHEN " +
           when + " AND (" + changed + ")" + body;
}

QByteArray syncUpdateTriggersSql() {
    return updateTrigger(kSyncTriggers[1], "ZMASTERS", "NEW.ZFIRSTTARGMO IS NOT NULL", kHeaderSyncColumns,
                         kMarkHeader) +
           updateTrigger(kSyncTriggers[3], "ZTARGS", "NEW.ZISSOURCE = 1", kLineSyncColumns, kMarkHeaders);
}

// The marks' table and triggers. A header is marked when it comes with a first line or changes one of
// the attributes the check compares; a source line, when it comes or changes one of them, marks the
// headers it is the first line of.
QByteArray syncMarksSql() {
    QByteArray sql = QByteArray("CREATE TABLE IF NOT EXISTS ") + kSyncMarks + " (PK INTEGER PRIMARY KEY);";
    sql += QByteArray("CREATE TRIGGER ") + kSyncTriggers[0] +
           " AFTER INSERT ON ZMASTERS WHEN NEW.ZFIRSTTARGMO IS NOT NULL" + kMarkHeader;
    sql += QByteArray("CREATE TRIGGER ") + kSyncTriggers[2] +
           " AFTER INSERT ON ZTARGS WHEN NEW.ZISSOURCE = 1" + kMarkHeaders;
    return sql + syncUpdateTriggersSql();
}

// The newest cash sale's and finance charge's source lines, by creation date and record number. Their
// conditions are written with IS, which the store's own statements never compare with a bound value, so
// that they never make the planner re-prepare those statements for each binding.
const char* const kNewestIndexes =
    "CREATE INDEX IF NOT EXISTS TFNEWEST_CASHSALE_INDEX ON ZTARGS (ZCREATIONDATE, ZRECNUM) WHERE "
    "ZISSOURCE IS 1 AND ZVIEW IS 5;"
    "CREATE INDEX IF NOT EXISTS TFNEWEST_FINCHRG_INDEX ON ZTARGS (ZCREATIONDATE, ZRECNUM) WHERE "
    "ZISSOURCE IS 1 AND ZISFINCHRG IS 1;";

bool hasHeadersAndLines(store::Store& store) {
    return store.model().entity(QStringLiteral("masters")) && store.model().entity(QStringLiteral("targs"));
}

// Which of the marks' table and triggers the file has.
struct SyncParts {
    int current = 0; // of the table and the four triggers
    int updates = 0; // of the two update triggers among them
    int earlier = 0; // update triggers of the form before
};

SyncParts syncMarkParts(store::Store& store) {
    store::Error error;
    store::Store::Stmt s = store.prepare(
        "SELECT coalesce(sum(name IN (?1, ?2, ?3, ?4, ?5)), 0), coalesce(sum(name IN (?3, ?5)), 0), "
        "coalesce(sum(name IN (?6, ?7)), 0) FROM sqlite_master WHERE (type = 'table' AND name = ?1) OR "
        "(type = 'trigger' AND name IN (?2, ?3, ?4, ?5, ?6, ?7))",
        &error);
    if (!s)
        return {};
    sqlite3_bind_text(s.get(), 1, kSyncMarks, -1, SQLITE_STATIC);
    for (int i = 0; i < 4; ++i)
        sqlite3_bind_text(s.get(), i + 2, kSyncTriggers[i], -1, SQLITE_STATIC);
    for (int i = 0; i < 2; ++i)
        sqlite3_bind_text(s.get(), i + 6, kEarlierSyncUpdates[i], -1, SQLITE_STATIC);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return {};
    return {sqlite3_column_int(s.get(), 0), sqlite3_column_int(s.get(), 1), sqlite3_column_int(s.get(), 2)};
}

constexpr int kSyncMarkParts = 5;

// The table, the insert triggers and both update triggers of the form before: those kept the same marks
// the new ones keep, so the update triggers are replaced alone.
bool earlierSyncForm(const SyncParts& parts) {
    return parts.current == kSyncMarkParts - 2 && parts.updates == 0 && parts.earlier == 2;
}

} // namespace

bool EnsureHeaderSyncMarks(store::Store& store) {
    if (!store.isOpen() || store.isReadOnly() || !hasHeadersAndLines(store))
        return false;
    QByteArray sql = "SAVEPOINT tf_header_sync;";
    sql += kNewestIndexes;
    const SyncParts parts = syncMarkParts(store);
    if (earlierSyncForm(parts)) {
        for (const char* t : kEarlierSyncUpdates)
            sql += QByteArray("DROP TRIGGER ") + t + ";";
        sql += syncUpdateTriggersSql();
    } else if (parts.current != kSyncMarkParts) {
        // Whatever was written while a trigger was missing may be out of step: every header is marked.
        for (const char* t : kSyncTriggers)
            sql += QByteArray("DROP TRIGGER IF EXISTS ") + t + ";";
        for (const char* t : kEarlierSyncUpdates)
            sql += QByteArray("DROP TRIGGER IF EXISTS ") + t + ";";
        sql += syncMarksSql();
        sql += QByteArray("INSERT OR IGNORE INTO ") + kSyncMarks +
               " (PK) SELECT Z_PK FROM ZMASTERS WHERE ZFIRSTTARGMO IS NOT NULL;";
    }
    sql += "RELEASE tf_header_sync;";
    store::Error error;
    if (!store.exec(sql, &error)) {
        store::Error ignored;
        store.exec("ROLLBACK TO tf_header_sync; RELEASE tf_header_sync;", &ignored);
        ConsoleLog(QStringLiteral("The marks of headers to check could not be made: ") + error.description());
        return false;
    }
    return true;
}

std::optional<std::vector<qint64>> HeaderSyncMarks(store::Store& store) {
    if (!store.isOpen() || !hasHeadersAndLines(store) || syncMarkParts(store).current != kSyncMarkParts)
        return std::nullopt;
    store::Error error;
    store::Store::Stmt s = store.prepare(QByteArray("SELECT PK FROM ") + kSyncMarks + " ORDER BY PK", &error);
    if (!s)
        return std::nullopt;
    std::vector<qint64> marks;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        marks.push_back(sqlite3_column_int64(s.get(), 0));
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return marks;
}

bool ClearHeaderSyncMarks(store::Store& store, const std::vector<qint64>& marks) {
    if (marks.empty())
        return true;
    store::Error error;
    if (!store.exec("SAVEPOINT tf_header_sync_clear;", &error))
        return false;
    bool ok = true;
    {
        store::Store::Stmt s =
            store.prepare(QByteArray("DELETE FROM ") + kSyncMarks + " WHERE PK = ?", &error);
        ok = bool(s);
        for (size_t i = 0; ok && i < marks.size(); ++i) {
            sqlite3_bind_int64(s.get(), 1, marks[i]);
            ok = sqlite3_step(s.get()) == SQLITE_DONE;
            sqlite3_reset(s.get());
        }
    }
    store::Error ended;
    if (ok && store.exec("RELEASE tf_header_sync_clear;", &ended))
        return true;
    store.exec("ROLLBACK TO tf_header_sync_clear; RELEASE tf_header_sync_clear;", &ended);
    ConsoleLog(QStringLiteral("The marks of checked headers could not be removed."));
    return false;
}

void RegisterBuiltInTemplateDefaults(bool findLegacy) {
    RegisterDefaultTemplates(
        [](int16_t formType, bool legacy) {
            return TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(formType, legacy);
        },
        findLegacy);
}

std::function<bool(const QString& name)>& OpenRepairCommitCheck() {
    static std::function<bool(const QString&)> check;
    return check;
}

bool RunRepairOnItsOwn(const std::shared_ptr<store::Store>& store, store::TFCoreDataAccess* open,
                       const QString& name, const QString& settingKey,
                       const std::function<bool(store::TFCoreDataAccessHelper&, store::Error*)>& repair) {
    if (!store)
        return false;
    auto context = std::make_unique<store::Context>(store);
    context->setMergePolicy(store::MergePolicy::Overwrite);
    store::Context* mine = context.get();
    store::TFCoreDataAccessHelper c(std::move(context), true, false);
    store::Context* into = open ? open->managedObjectContext() : nullptr;
    QObject::connect(mine, &store::Context::didSave, mine, [into](const store::SaveNotice& notice) {
        if (into)
            into->mergeChangesFromSave(notice);
    });

    store::BeginTransaction(c);
    store::Error error;
    bool ok = false;
    try {
        ok = repair(c, &error);
    } catch (const std::exception&) {
        // The text of an exception may quote the data: only the repair's name is logged.
        ok = false;
    }
    if (ok && !settingKey.isEmpty())
        ok = DBWriteBOOL(c, cCompanySettingsTableID, settingKey, true) != 0;
    if (ok && OpenRepairCommitCheck())
        ok = OpenRepairCommitCheck()(name);
    const store::Error ended = store::EndTransaction(c, ok);
    if (ok && !ended.isSet())
        return true;
    ConsoleLog(QStringLiteral("The repair of %1 was not saved%2")
                   .arg(name, error.isSet()         ? QStringLiteral(": ") + error.description()
                              : ended.isSet() && ok ? QStringLiteral(": ") + ended.description()
                                                    : QStringLiteral(".")));
    return false;
}
