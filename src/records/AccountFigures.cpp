#include "records/AccountFigures.h"

#include "core/base/DebugLog.h"
#include "store/Store.h"
#include "store/StoreValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <tuple>

namespace {

// The figures' table and the triggers of this form; another form has other trigger names.
constexpr const char* kTable = "TFACCNTFIGS";
constexpr const char* kItemTable = "TFITEMCOSTS";
constexpr const char* kTriggers[] = {"TFACCNTFIGS_INS_4", "TFACCNTFIGS_DEL_4", "TFACCNTFIGS_UPD_5"};
// The update trigger of the form before this one: it kept the same figures, only testing every update.
constexpr const char* kEarlierUpdateTrigger = "TFACCNTFIGS_UPD_4";
// The triggers of earlier forms, dropped when the figures are made again.
constexpr const char* kOldTriggers[] = {"TFACCNTFIGS_INS_1",  "TFACCNTFIGS_DEL_1", "TFACCNTFIGS_UPD_1",
                                        "TFACCNTFIGS_INS_2",  "TFACCNTFIGS_DEL_2", "TFACCNTFIGS_UPD_2",
                                        "TFACCNTFIGS_INS_3",  "TFACCNTFIGS_DEL_3", "TFACCNTFIGS_UPD_3",
                                        kEarlierUpdateTrigger};

// A stored date is seconds from 2001 in UTC: its UTC day is the line's day.
QByteArray monthOf(const char* row) {
    const QByteArray d = QByteArray(row) + ".ZDATE + 978307200, 'unixepoch'";
    return "coalesce(CAST(strftime('%Y', " + d + ") AS INTEGER) * 12 + CAST(strftime('%m', " + d +
           ") AS INTEGER) - 1, -1)";
}

QByteArray postingOf(const char* row) {
    return "(coalesce(" + QByteArray(row) + ".ZNOPOST, 0) != 0)";
}

// A line that counts on cash basis as it stands, by its own flags: no line of an invoice or bill, no
// discount (its account's kind decides the rest, when the figures are read).
QByteArray plainCashOf(const char* row) {
    const QByteArray r(row);
    return "(coalesce(" + r + ".ZTRANSISARORAP, 0) = 0 AND coalesce(" + r +
           ".ZISDISCOUNT, 0) = 0 AND coalesce(" + r + ".ZISAPPLIEDDISCOUNT, 0) = 0)";
}

// An amount the lines' reader reads as a plain number of whole cents: decimal text as the store writes it
// ("-12.50") or a number, below 10^10 in size.
QByteArray oddOf(const char* row, const char* column = "ZAMOUNT") {
    const QByteArray a = QByteArray(row) + "." + column;
    const QByteArray real = "CAST(" + a + " AS REAL)";
    const QByteArray fraction =
        "(abs(" + real + ") >= 1e10 OR abs(" + real + " * 100 - round(" + real + " * 100)) > 0.0001)";
    return "(CASE WHEN typeof(" + a + ") = 'text' THEN ((" + a + " NOT GLOB '[0-9]*' AND " + a +
           " NOT GLOB '-[0-9]*') OR " + a + " GLOB '?*[^0-9.]*' OR " + a + " GLOB '*.*.*' OR " + a +
           " GLOB '*.' OR " + fraction + ") WHEN typeof(" + a + ") IN ('integer', 'real') THEN " + fraction +
           " ELSE 1 END)";
}

QByteArray centsOf(const char* row, const char* column = "ZAMOUNT") {
    const QByteArray real = "CAST(" + QByteArray(row) + "." + column + " AS REAL)";
    return "(CASE WHEN " + oddOf(row, column) + " THEN 0 ELSE CAST(round(" + real +
           " * 100) AS INTEGER) END)";
}

// A line of an item; such a line that posts and has a cost of goods brings cost lines when the item is an
// inventory part. Every line of an item is counted, so that the open checks the count by the item index.
QByteArray itemLineOf(const char* row) {
    return "(" + QByteArray(row) + ".ZITEMMO IS NOT NULL)";
}

QByteArray costedOf(const char* row, const QByteArray& value) {
    return "(CASE WHEN " + QByteArray(row) + ".ZCOGSAMOUNT IS NOT NULL AND NOT " + postingOf(row) + " THEN " +
           value + " ELSE 0 END)";
}

QByteArray costCentsOf(const char* row) {
    return costedOf(row, centsOf(row, "ZCOGSAMOUNT"));
}

QByteArray costLinesOf(const char* row) {
    return costedOf(row, "(" + centsOf(row, "ZCOGSAMOUNT") + " != 0)");
}

QByteArray costOddOf(const char* row) {
    return costedOf(row, oddOf(row, "ZCOGSAMOUNT"));
}

// The line's own account (-1 for none): on cash basis the lines of some accounts are read one by one.
QByteArray costAccntOf(const char* row) {
    return "coalesce(" + QByteArray(row) + ".ZACCNTMO, -1)";
}

// Adds a line's cost of goods to its item's figures.
QByteArray addCost(const char* row) {
    const QByteArray r(row);
    return "INSERT INTO TFITEMCOSTS (ITEM, ACC, YM, CASH, N, LINES, CENTS, ODD) SELECT " + r + ".ZITEMMO, " +
           costAccntOf(row) + ", " + monthOf(row) + ", " + plainCashOf(row) + ", 1, " + costLinesOf(row) +
           ", " + costCentsOf(row) + ", " + costOddOf(row) + " WHERE " + itemLineOf(row) +
           " ON CONFLICT (ITEM, ACC, YM, CASH) DO UPDATE SET N = N + 1, LINES = LINES + excluded.LINES, "
           "CENTS = CENTS + excluded.CENTS, ODD = ODD + excluded.ODD;";
}

// Takes a line's cost of goods away; an item's month left with no line goes.
QByteArray removeCost(const char* row) {
    const QByteArray key = "ITEM = " + QByteArray(row) + ".ZITEMMO AND ACC = " + costAccntOf(row) +
                           " AND YM = " + monthOf(row) + " AND CASH = " + plainCashOf(row);
    return "UPDATE TFITEMCOSTS SET N = N - 1, LINES = LINES - " + costLinesOf(row) + ", CENTS = CENTS - " +
           costCentsOf(row) + ", ODD = ODD - " + costOddOf(row) + " WHERE " + key +
           "; DELETE FROM TFITEMCOSTS WHERE " + key + " AND N <= 0;";
}

// Adds a line's figures to its account's month.
QByteArray addLine(const char* row) {
    return "INSERT INTO TFACCNTFIGS (ACC, YM, NOPOST, CASH, N, CENTS, ODD) SELECT " + QByteArray(row) +
           ".ZACCNTMO, " + monthOf(row) + ", " + postingOf(row) + ", " + plainCashOf(row) + ", 1, " +
           centsOf(row) + ", " + oddOf(row) + " WHERE " + row +
           ".ZACCNTMO IS NOT NULL ON CONFLICT (ACC, YM, NOPOST, CASH) DO UPDATE SET N = N + 1, CENTS = CENTS "
           "+ "
           "excluded.CENTS, ODD = ODD + excluded.ODD;";
}

// Takes a line's figures away; a month left with no line goes.
QByteArray removeLine(const char* row) {
    const QByteArray key = "ACC = " + QByteArray(row) + ".ZACCNTMO AND YM = " + monthOf(row) +
                           " AND NOPOST = " + postingOf(row) + " AND CASH = " + plainCashOf(row);
    return "UPDATE TFACCNTFIGS SET N = N - 1, CENTS = CENTS - " + centsOf(row) + ", ODD = ODD - " +
           oddOf(row) + " WHERE " + key + "; DELETE FROM TFACCNTFIGS WHERE " + key + " AND N <= 0;";
}

// The columns the figures are made of.
constexpr const char* kFigureColumns[] = {"ZACCNTMO",       "ZDATE",       "ZAMOUNT",
                                          "ZNOPOST",        "ZITEMMO",     "ZCOGSAMOUNT",
                                          "ZTRANSISARORAP", "ZISDISCOUNT", "ZISAPPLIEDDISCOUNT"};

// Only an update that writes one of the figures' columns runs the trigger (a save writes only the changed
// columns, and a mark none of these), and only a change of one moves the figures.
QByteArray updateTriggerSql() {
    QByteArray columns, changed;
    for (const char* c : kFigureColumns) {
        columns += QByteArray(columns.isEmpty() ? "" : ", ") + c;
        changed += QByteArray(changed.isEmpty() ? "" : " OR ") + "OLD." + c + " IS NOT NEW." + c;
    }
    return QByteArray("CREATE TRIGGER ") + kTriggers[2] + " AFTER UPDATE OF " + columns + " ON ZTARGS WHEN " +
           changed + " BEGIN " + removeLine("OLD") + " " + removeCost("OLD") + " " + addLine("NEW") + " " +
           addCost("NEW") + " END;";
}

QByteArray schemaSql() {
    QByteArray sql =
        "CREATE TABLE TFACCNTFIGS (ACC INTEGER NOT NULL, YM INTEGER NOT NULL, NOPOST INTEGER NOT "
        "NULL, CASH INTEGER NOT NULL, N INTEGER NOT NULL, CENTS INTEGER NOT NULL, ODD INTEGER NOT NULL, "
        "PRIMARY KEY (ACC, YM, NOPOST, CASH)) WITHOUT ROWID;";
    sql += "INSERT INTO TFACCNTFIGS (ACC, YM, NOPOST, CASH, N, CENTS, ODD) SELECT t.ZACCNTMO, " +
           monthOf("t") + ", " + postingOf("t") + ", " + plainCashOf("t") + ", count(*), sum(" +
           centsOf("t") + "), sum(" + oddOf("t") +
           ") FROM ZTARGS t WHERE t.ZACCNTMO IS NOT NULL GROUP BY 1, 2, 3, 4;";
    sql +=
        "CREATE TABLE TFITEMCOSTS (ITEM INTEGER NOT NULL, ACC INTEGER NOT NULL, YM INTEGER NOT NULL, CASH "
        "INTEGER NOT NULL, N INTEGER NOT NULL, LINES INTEGER NOT NULL, CENTS INTEGER NOT NULL, ODD INTEGER "
        "NOT NULL, PRIMARY KEY (ITEM, ACC, YM, CASH)) WITHOUT ROWID;";
    sql += "INSERT INTO TFITEMCOSTS (ITEM, ACC, YM, CASH, N, LINES, CENTS, ODD) SELECT t.ZITEMMO, " +
           costAccntOf("t") + ", " + monthOf("t") + ", " + plainCashOf("t") + ", count(*), sum(" +
           costLinesOf("t") + "), sum(" + costCentsOf("t") + "), sum(" + costOddOf("t") +
           ") FROM ZTARGS t WHERE " + itemLineOf("t") + " GROUP BY 1, 2, 3, 4;";
    sql += QByteArray("CREATE TRIGGER ") + kTriggers[0] + " AFTER INSERT ON ZTARGS BEGIN " + addLine("NEW") +
           " " + addCost("NEW") + " END;";
    sql += QByteArray("CREATE TRIGGER ") + kTriggers[1] + " AFTER DELETE ON ZTARGS BEGIN " +
           removeLine("OLD") + " " + removeCost("OLD") + " END;";
    return sql + updateTriggerSql();
}

// How many of the figures' tables and triggers of this form the file has (kParts when all).
constexpr int kParts = 5;
int partsInPlace(store::Store& store) {
    store::Error error;
    store::Store::Stmt s =
        store.prepare("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name IN (?1, ?5)) OR "
                      "(type = 'trigger' AND tbl_name = 'ZTARGS' AND name IN (?2, ?3, ?4))",
                      &error);
    if (!s)
        return 0;
    sqlite3_bind_text(s.get(), 1, kTable, -1, SQLITE_STATIC);
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(s.get(), i + 2, kTriggers[i], -1, SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 5, kItemTable, -1, SQLITE_STATIC);
    return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

bool hasTrigger(store::Store& store, const char* name) {
    store::Error error;
    store::Store::Stmt s = store.prepare(
        "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'ZTARGS' AND name = ?1", &error);
    if (!s)
        return false;
    sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Whether the figures count every line they stand for: the lines with an account, and the lines with an
// item. False too when it cannot be read.
bool countsAgree(store::Store& store) {
    store::Error error;
    store::Store::Stmt s =
        store.prepare("SELECT (SELECT count(*) FROM ZTARGS WHERE ZACCNTMO IS NOT NULL) - "
                      "(SELECT coalesce(sum(N), 0) FROM TFACCNTFIGS), (SELECT count(*) FROM "
                      "ZTARGS t WHERE " +
                          itemLineOf("t") + ") - (SELECT coalesce(sum(N), 0) FROM TFITEMCOSTS)",
                      &error);
    return s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int64(s.get(), 0) == 0 &&
           sqlite3_column_int64(s.get(), 1) == 0;
}

} // namespace

bool AccountFiguresKept(store::Store& store) {
    return store.isOpen() && partsInPlace(store) == kParts;
}

bool EnsureAccountFigures(store::Store& store, bool* rebuilt) {
    if (rebuilt)
        *rebuilt = false;
    if (!store.isOpen() || store.isReadOnly())
        return false;
    const int parts = partsInPlace(store);
    if (parts == kParts && countsAgree(store))
        return true;
    // A file whose update trigger is of the form before: the figures it kept stand, the trigger is
    // replaced alone.
    if (parts == kParts - 1 && !hasTrigger(store, kTriggers[2]) && hasTrigger(store, kEarlierUpdateTrigger) &&
        countsAgree(store)) {
        store::Error error;
        if (store.exec(QByteArray("SAVEPOINT tf_account_figures; DROP TRIGGER ") + kEarlierUpdateTrigger +
                           ";" + updateTriggerSql() + "RELEASE tf_account_figures;",
                       &error))
            return true;
        store::Error ignored;
        store.exec("ROLLBACK TO tf_account_figures; RELEASE tf_account_figures;", &ignored);
    }
    QByteArray sql = "SAVEPOINT tf_account_figures;";
    for (const char* t : kTriggers)
        sql += QByteArray("DROP TRIGGER IF EXISTS ") + t + ";";
    for (const char* t : kOldTriggers)
        sql += QByteArray("DROP TRIGGER IF EXISTS ") + t + ";";
    sql += QByteArray("DROP TABLE IF EXISTS ") + kTable + "; DROP TABLE IF EXISTS " + kItemTable + ";" +
           schemaSql() + "RELEASE tf_account_figures;";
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

namespace {

// The figures one query gives by key (account or item), line account and month, its flags bound from ?3
// on; rows of one figure may come apart (by posting state or cash flag), and are summed here, in order of
// key, line account and month: none when one holds an odd amount, a month outside the years 1000-9999 or a
// key that is no record number, or when a sum leaves 64 bits.
std::optional<std::vector<AccountFigure>> readFigures(store::Store& store, const char* sql,
                                                      std::optional<int32_t> first,
                                                      std::optional<int32_t> last,
                                                      std::initializer_list<bool> flags) {
    if (!AccountFiguresKept(store))
        return std::nullopt;
    store::Error error;
    store::Store::Stmt s = store.prepare(sql, &error);
    if (!s)
        return std::nullopt;
    sqlite3_bind_int64(s.get(), 1, first ? *first : std::numeric_limits<int64_t>::min());
    sqlite3_bind_int64(s.get(), 2, last ? *last : std::numeric_limits<int64_t>::max());
    int at = 3;
    for (bool flag : flags)
        sqlite3_bind_int(s.get(), at++, flag ? 1 : 0);
    constexpr int32_t kLow = AccountFigureMonth(1000, 1), kHigh = AccountFigureMonth(9999, 12);
    struct Sum {
        AccountFigure figure;
        int64_t lines = 0, odd = 0;
    };
    std::vector<Sum> sums;
    auto add = [](Sum& to, int64_t lines, int64_t cents, int64_t odd) {
        return !__builtin_add_overflow(to.lines, lines, &to.lines) &&
               !__builtin_add_overflow(to.figure.cents, cents, &to.figure.cents) &&
               !__builtin_add_overflow(to.odd, odd, &to.odd);
    };
    auto before = [](const AccountFigure& a, const AccountFigure& b) {
        return std::tie(a.accnt, a.lineAccnt, a.month) < std::tie(b.accnt, b.lineAccnt, b.month);
    };
    auto same = [&](const AccountFigure& a, const AccountFigure& b) {
        return !before(a, b) && !before(b, a);
    };
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const int64_t key = sqlite3_column_int64(s.get(), 0);
        const int64_t month = sqlite3_column_int64(s.get(), 1);
        if (month < kLow || month > kHigh || key <= 0 || key > std::numeric_limits<int16_t>::max())
            return std::nullopt;
        const int64_t lineAccnt = sqlite3_column_count(s.get()) > 5 ? sqlite3_column_int64(s.get(), 5) : 0;
        AccountFigure f{int16_t(key), int32_t(month), 0, 0,
                        lineAccnt > 0 && lineAccnt <= std::numeric_limits<int16_t>::max() ? int16_t(lineAccnt)
                                                                                          : int16_t(0)};
        if (sums.empty() || !same(sums.back().figure, f))
            sums.push_back({f});
        if (!add(sums.back(), sqlite3_column_int64(s.get(), 2), sqlite3_column_int64(s.get(), 3),
                 sqlite3_column_int64(s.get(), 4)))
            return std::nullopt;
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    // Rows come by the store's own key; two of them may stand for one record number.
    if (!std::is_sorted(sums.begin(), sums.end(),
                        [&](const Sum& a, const Sum& b) { return before(a.figure, b.figure); })) {
        std::stable_sort(sums.begin(), sums.end(),
                         [&](const Sum& a, const Sum& b) { return before(a.figure, b.figure); });
        std::vector<Sum> merged;
        for (const Sum& sum : sums) {
            if (merged.empty() || !same(merged.back().figure, sum.figure)) {
                merged.push_back({sum.figure});
                merged.back().figure.cents = 0;
            }
            if (!add(merged.back(), sum.lines, sum.figure.cents, sum.odd))
                return std::nullopt;
        }
        sums = std::move(merged);
    }
    std::vector<AccountFigure> figures;
    figures.reserve(sums.size());
    for (Sum& sum : sums) {
        if (sum.odd != 0)
            return std::nullopt;
        sum.figure.lines = uint32_t(sum.lines);
        figures.push_back(sum.figure);
    }
    return figures;
}

} // namespace

std::optional<std::vector<AccountFigure>> ReadAccountFigures(store::Store& store,
                                                             std::optional<int32_t> first,
                                                             std::optional<int32_t> last, bool postingOnly,
                                                             bool plainCashOnly) {
    return readFigures(
        store,
        // In the table's own order, summed above: SQL's GROUP BY costs several times the reading.
        "SELECT a.ZRECNUM, f.YM, f.N, f.CENTS, f.ODD FROM TFACCNTFIGS f JOIN ZACCOUNTS a ON a.Z_PK = "
        "f.ACC WHERE f.YM BETWEEN ?1 AND ?2 AND (?3 = 0 OR f.NOPOST = 0) AND (?4 = 0 OR f.CASH = 1) "
        "ORDER BY f.ACC, f.YM",
        first, last, {postingOnly, plainCashOnly});
}

std::optional<std::vector<AccountFigure>> ReadItemCostFigures(store::Store& store,
                                                              std::optional<int32_t> first,
                                                              std::optional<int32_t> last,
                                                              bool plainCashOnly) {
    return readFigures(
        store,
        "SELECT i.ZRECNUM, f.YM, sum(f.LINES), sum(f.CENTS), sum(f.ODD), coalesce(a.ZRECNUM, 0) FROM "
        "TFITEMCOSTS f JOIN ZITEMS i ON i.Z_PK = f.ITEM LEFT JOIN ZACCOUNTS a ON a.Z_PK = f.ACC WHERE f.YM "
        "BETWEEN ?1 AND ?2 AND (?3 = 0 OR f.CASH = 1) GROUP BY i.ZRECNUM, 6, f.YM",
        first, last, {plainCashOnly});
}
