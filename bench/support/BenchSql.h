// A plain SQL query timed on its own connection, the floor the benchmarks compare against.
#pragma once

#include <QElapsedTimer>

#include <sqlite3.h>

namespace benchsupport {

// Steps through every row of the query; the time in milliseconds, the row count in `rows`.
inline double TimedQuery(sqlite3* db, const char* query, int* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, query, -1, &s, nullptr);
    *rows = 0;
    while (s && sqlite3_step(s) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(s);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace benchsupport
