/*
 * Looks through a store file for records whose stored values do not fit their attributes and turns
 * them into one error, with a short text for the user and a longer list for the log. The file is
 * opened read-only by path and store::findUnheldRows reads it inside a read transaction. False,
 * with `found` filled in, comes back only when such a record turned up; a file that could not be
 * opened or read through answers true, since nothing was shown to be wrong.
 */
#include "maintenance/VerifyValues.h"

#include "store/salvage/Salvage.h"
#include "store/salvage/SalvageValues.h"
#include "store/Store.h"
#include "store/StoreValues.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace maintenance {

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

constexpr size_t kRowsNamed = 1000; // in the debug log; the rest are counted
constexpr int kRowsSaid = 3;        // in the message

// "name 286" for the user; with the attributes that break their rules, "name 286 (name, email)", for the
// log, where the model's names may be read.
QString rowText(const store::UnheldRow& row, bool attributes) {
    const QString named = QStringLiteral("%1 %2").arg(store::rowsCalled(row.entity, 1)).arg(row.key);
    if (!attributes)
        return named;
    // Both parts go in through one call, so a percent sign and digit in the record's name is not
    // taken for a placeholder.
    return QStringLiteral("%1 (%2)").arg(
        named, QStringList(row.attributes.begin(), row.attributes.end()).join(QStringLiteral(", ")));
}

} // namespace

bool storedValuesHold(const QString& path, const store::Model& model, const QString& configuration,
                      const std::function<bool()>& stop, store::Error* found) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Takes the handle before the result is checked, because SQLite can hand one back even when
    // opening fails and it must still be closed.
    const std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        return true;
    sqlite3_busy_timeout(raw, 5000);
    // BEGIN alone takes no lock; the SELECT below is what starts the read transaction.
    sqlite3_exec(raw, "PRAGMA cache_size = -256; BEGIN", nullptr, nullptr, nullptr);
    std::vector<store::UnheldRow> rows;
    qint64 count = 0;
    // The read transaction holds the file as it is while its pages are read.
    sqlite3_exec(raw, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
    const bool read = store::findUnheldRows(path, raw, model, configuration, stop, kRowsNamed, &rows, &count);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    if (!read || count == 0)
        return true;
    QStringList said;
    // Capped by both numbers, as `rows` holds at most the named rows while `count` covers all of
    // them. A count of 5 names three and says "2 more".
    for (size_t i = 0; i < rows.size() && i < size_t(kRowsSaid); ++i)
        said << rowText(rows[i], false);
    QString description = QStringLiteral("Your data has lost integrity: ");
    if (count == 1)
        description += QStringLiteral("%1 holds values the damage wrote.").arg(said.front());
    else if (count <= kRowsSaid)
        description += QStringLiteral("%1 records hold values the damage wrote: %2.")
                           .arg(count)
                           .arg(said.join(QStringLiteral(", ")));
    else
        description += QStringLiteral("%1 records hold values the damage wrote: %2 and %3 more.")
                           .arg(count)
                           .arg(said.join(QStringLiteral(", ")))
                           .arg(count - kRowsSaid);
    QStringList all;
    for (const store::UnheldRow& row : rows)
        all << rowText(row, true);
    // With 1200 records found and 1000 named, the log list ends in "and 200 more".
    if (count > qint64(rows.size()))
        all << QStringLiteral("and %1 more").arg(count - qint64(rows.size()));
    // `found` is written without a null check, so the caller must pass a real one.
    store::Error e = store::Error::make(store::kCocoaErrorDomain, store::codes::FileDamaged, description);
    e.userInfo.insert(QStringLiteral("NSDebugDescription"),
                      QStringLiteral("Records holding values their attributes cannot hold: %1.")
                          .arg(all.join(QStringLiteral("; "))));
    *found = e;
    return false;
}

} // namespace maintenance
