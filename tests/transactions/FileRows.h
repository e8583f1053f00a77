#pragma once
// For tests that run two paths on copies of one company file: every row of every table as text, and the
// changes the store's saves tell of.

#include "store/Context.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>

namespace txntest {

// Every row of every table of the file, as text, table by table in key order; SQLite's own tables (the
// planner's statistics) left out, and the columns `leaveOut` names.
inline std::map<QString, QStringList>
FileRows(const QString& file, const std::function<bool(QByteArrayView column)>& leaveOut = {}) {
    std::map<QString, QStringList> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    QStringList tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
    for (const QString& table : tables) {
        const QByteArray query = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY 1";
        sqlite3_prepare_v2(db, query.constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                if (leaveOut && leaveOut(QByteArrayView(sqlite3_column_name(s, c)))) {
                    continue;
                }
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            rows[table] << row.join(QLatin1Char('|'));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// The two files' rows are the same, table by table; a difference names its table and its first row.
inline void ExpectSameRows(const std::map<QString, QStringList>& a, const std::map<QString, QStringList>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [table, rows] : a) {
        const auto it = b.find(table);
        ASSERT_NE(it, b.end()) << table.toStdString();
        EXPECT_EQ(rows.size(), it->second.size()) << table.toStdString();
        for (qsizetype i = 0; i < std::min(rows.size(), it->second.size()); ++i) {
            if (rows[i] != it->second[i]) {
                ADD_FAILURE() << table.toStdString() << " row " << i << ":\n  " << rows[i].toStdString()
                              << "\n  " << it->second[i].toStdString();
                break;
            }
        }
    }
}

// While it lives, each object the saves insert, update or delete (its id, its changed keys and whether it
// was an update), sorted in told().
class SaveNotices {
public:
    SaveNotices() {
        hearing_ = QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave,
                                    [this](const store::SaveNotice& n) {
                                        for (const auto* kind : {&n.inserted, &n.updated, &n.deleted}) {
                                            for (const store::SavedObject& o : *kind) {
                                                QStringList keys = o.changedKeys;
                                                keys.sort();
                                                told_ << QStringLiteral("%1:%2 %3 %4")
                                                             .arg(o.id.entity)
                                                             .arg(o.id.pk)
                                                             .arg(keys.join(QLatin1Char(',')))
                                                             .arg(int(kind == &n.updated));
                                            }
                                        }
                                    });
    }
    ~SaveNotices() { QObject::disconnect(hearing_); }
    SaveNotices(const SaveNotices&) = delete;
    SaveNotices& operator=(const SaveNotices&) = delete;
    QStringList told() const {
        QStringList sorted = told_;
        sorted.sort();
        return sorted;
    }

private:
    QMetaObject::Connection hearing_;
    QStringList told_;
};

} // namespace txntest
