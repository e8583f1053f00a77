#include "records/AccountFigures.h"

#include "core/DebugLog.h"
#include "store/Store.h"
#include "store/StoreValues.h"

#include <sqlite3.h>

#include <limits>

namespace {

// The figures' table and the triggers of this form; another form has other trigger names.
constexpr const char* kTable = "TFACCNTFIGS";
constexpr const char* kTriggers[] = {"TFACCNTFIGS_INS_1", "TFACCNTFIGS_DEL_1", "TFACCNTFIGS_UPD_1"};

// A stored date is seconds from 2001 in UTC: its UTC day is the line's day.
QByteArray monthOf(const char* row) {
    const QByteArray d = QByteArray(row) + ".ZDATE + 978307200, 'unixepoch'";
    return "coalesce(CAST(strftime('%Y', " + d + ") AS INTEGER) * 12 + CAST(strftime('%m', " + d +
           ") AS INTEGER) - 1, -1)";
}

QByteArray postingOf(const char* row) {
    return "(coalesce(" + QByteArray(row) + ".ZNOPOST, 0) != 0)";
}

// An amount the lines' reader reads as a plain number of whole cents: decimal text as the store writes it
// ("-12.50") or a number, below 10^10 in size.
QByteArray oddOf(const char* row) {
    const QByteArray a = QByteArray(row) + ".ZAMOUNT";
    const QByteArray real = "CAST(" + a + " AS REAL)";
    const QByteArray fraction =
        "(abs(" + real + ") >= 1e10 OR abs(" + real + " * 100 - round(" + real + " * 100)) > 0.0001)";
    return "(CASE WHEN typeof(" + a + ") = 'text' THEN ((" + a + " NOT GLOB '[0-9]*' AND " + a +
           " NOT GLOB '-[0-9]*') OR " + a + " GLOB '?*[^0-9.]*' OR " + a + " GLOB '*.*.*' OR " + a +
           " GLOB '*.' OR " + fraction + ") WHEN typeof(" + a + ") IN ('integer', 'real') THEN " + fraction +
           " ELSE 1 END)";
}

QByteArray centsOf(const char* row) {
    const QByteArray real = "CAST(" + QByteArray(row) + ".ZAMOUNT AS REAL)";
    return "(CASE WHEN " + oddOf(row) + " THEN 0 ELSE CAST(round(" + real + " * 100) AS INTEGER) END)";
}

// Adds a line's figures (sign "+") or takes them away ("-").
QByteArray addLine(const char* row) {
    return "INSERT INTO TFACCNTFIGS (ACC, YM, NOPOST, N, CENTS, ODD) SELECT " + QByteArray(row) +
           ".ZACCNTMO, " + monthOf(row) + ", " + postingOf(row) + ", 1, " + centsOf(row) + ", " + oddOf(row) +
           " WHERE " + row +
           ".ZACCNTMO IS NOT NULL ON CONFLICT (ACC, YM, NOPOST) DO UPDATE SET N = N + 1, CENTS = CENTS + "
           "excluded.CENTS, ODD = ODD + excluded.ODD;";
}

QByteArray removeLine(const char* row) {
    const QByteArray key =
        "ACC = " + QByteArray(row) + ".ZACCNTMO AND YM = " + monthOf(row) + " AND NOPOST = " + postingOf(row);
    return "UPDATE TFACCNTFIGS SET N = N - 1, CENTS = CENTS - " + centsOf(row) + ", ODD = ODD - " +
           oddOf(row) + " WHERE " + key + "; DELETE FROM TFACCNTFIGS WHERE " + key + " AND N <= 0;";
}

QByteArray schemaSql() {
    QByteArray sql =
        "CREATE TABLE TFACCNTFIGS (ACC INTEGER NOT NULL, YM INTEGER NOT NULL, NOPOST INTEGER NOT "
        "NULL, N INTEGER NOT NULL, CENTS INTEGER NOT NULL, ODD INTEGER NOT NULL, PRIMARY KEY "
        "(ACC, YM, NOPOST)) WITHOUT ROWID;";
    sql += "INSERT INTO TFACCNTFIGS (ACC, YM, NOPOST, N, CENTS, ODD) SELECT t.ZACCNTMO, " + monthOf("t") +
           ", " + postingOf("t") + ", count(*), sum(" + centsOf("t") + "), sum(" + oddOf("t") +
           ") FROM ZTARGS t WHERE t.ZACCNTMO IS NOT NULL GROUP BY 1, 2, 3;";
    sql += QByteArray("CREATE TRIGGER ") + kTriggers[0] + " AFTER INSERT ON ZTARGS BEGIN " + addLine("NEW") +
           " END;";
    sql += QByteArray("CREATE TRIGGER ") + kTriggers[1] + " AFTER DELETE ON ZTARGS BEGIN " +
           removeLine("OLD") + " END;";
    // A save rewrites a changed row whole: only a change of what the figures hold moves them.
    sql += QByteArray("CREATE TRIGGER ") + kTriggers[2] +
           " AFTER UPDATE ON ZTARGS WHEN OLD.ZACCNTMO IS NOT NEW.ZACCNTMO OR OLD.ZDATE IS NOT NEW.ZDATE OR "
           "OLD.ZAMOUNT IS NOT NEW.ZAMOUNT OR OLD.ZNOPOST IS NOT NEW.ZNOPOST BEGIN " +
           removeLine("OLD") + " " + addLine("NEW") + " END;";
    return sql;
}

// How many of the figures' table and triggers of this form the file has (4 when all).
int partsInPlace(store::Store& store) {
    store::Error error;
    store::Store::Stmt s =
        store.prepare("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = "
                      "?1) OR (type = 'trigger' AND tbl_name = 'ZTARGS' AND name IN (?2, ?3, ?4))",
                      &error);
    if (!s)
        return 0;
    sqlite3_bind_text(s.get(), 1, kTable, -1, SQLITE_STATIC);
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(s.get(), i + 2, kTriggers[i], -1, SQLITE_STATIC);
    return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

// Lines with an account less the lines the figures count; none when it cannot be read.
std::optional<int64_t> countDifference(store::Store& store) {
    store::Error error;
    store::Store::Stmt s = store.prepare("SELECT (SELECT count(*) FROM ZTARGS WHERE ZACCNTMO IS NOT NULL) - "
                                         "(SELECT coalesce(sum(N), 0) FROM TFACCNTFIGS)",
                                         &error);
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

} // namespace

bool AccountFiguresKept(store::Store& store) {
    return store.isOpen() && partsInPlace(store) == 4;
}

bool EnsureAccountFigures(store::Store& store, bool* rebuilt) {
    if (rebuilt)
        *rebuilt = false;
    if (!store.isOpen() || store.isReadOnly())
        return false;
    if (partsInPlace(store) == 4 && countDifference(store) == std::optional<int64_t>(0))
        return true;
    QByteArray sql = "SAVEPOINT tf_account_figures;";
    for (const char* t : kTriggers)
        sql += QByteArray("DROP TRIGGER IF EXISTS ") + t + ";";
    sql += QByteArray("DROP TABLE IF EXISTS ") + kTable + ";" + schemaSql() + "RELEASE tf_account_figures;";
    store::Error error;
    if (!store.exec(sql, &error)) {
        store::Error ignored;
        store.exec("ROLLBACK TO tf_account_figures; RELEASE tf_account_figures;", &ignored);
        ConsoleLog(QStringLiteral("The accounts' monthly figures could not be made: ") + error.description());
        return false;
    }
    if (rebuilt)
        *rebuilt = true;
    return true;
}

std::optional<std::vector<AccountFigure>> ReadAccountFigures(store::Store& store,
                                                             std::optional<int32_t> first,
                                                             std::optional<int32_t> last, bool postingOnly) {
    if (!AccountFiguresKept(store))
        return std::nullopt;
    store::Error error;
    store::Store::Stmt s = store.prepare(
        "SELECT a.ZRECNUM, f.YM, sum(f.N), sum(f.CENTS), sum(f.ODD) FROM TFACCNTFIGS f JOIN ZACCOUNTS a ON "
        "a.Z_PK = f.ACC WHERE f.YM BETWEEN ?1 AND ?2 AND (?3 = 0 OR f.NOPOST = 0) GROUP BY a.ZRECNUM, f.YM",
        &error);
    if (!s)
        return std::nullopt;
    sqlite3_bind_int64(s.get(), 1, first ? *first : std::numeric_limits<int64_t>::min());
    sqlite3_bind_int64(s.get(), 2, last ? *last : std::numeric_limits<int64_t>::max());
    sqlite3_bind_int(s.get(), 3, postingOnly ? 1 : 0);
    constexpr int32_t kLow = AccountFigureMonth(1000, 1), kHigh = AccountFigureMonth(9999, 12);
    std::vector<AccountFigure> figures;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const int64_t accnt = sqlite3_column_int64(s.get(), 0);
        const int64_t month = sqlite3_column_int64(s.get(), 1);
        if (sqlite3_column_int64(s.get(), 4) != 0 || month < kLow || month > kHigh || accnt <= 0 ||
            accnt > std::numeric_limits<int16_t>::max())
            return std::nullopt;
        figures.push_back({int16_t(accnt), int32_t(month), uint32_t(sqlite3_column_int64(s.get(), 2)),
                           sqlite3_column_int64(s.get(), 3)});
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return figures;
}
