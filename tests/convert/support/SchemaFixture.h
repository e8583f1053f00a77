#pragma once

// SQLite company files of any schema the upgrade knows, written by the tests themselves: schema 60 from the
// authored baseline (tests/convert/data/schema-60.sql), every later version by that version's changes
// written out here by hand as table layouts (never by running the upgrade), with a schema history and rows
// that exercise the steps: packed account bits, three description lines, record numbers above the limit
// with a link to them, memorized windows 1-3, document texts, preference records in either byte order.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

namespace schemafixture {

// 0 stands for a file without a schema history.
inline constexpr int kNoHistory = 0;
// The versions a fixture can be written at: none, 60, 61 to 92 and 199.
QList<int> versions();

struct Column {
    QString name;
    QString traits;
    friend bool operator==(const Column&, const Column&) = default;
};

// The tables of a version, in the order they are made.
struct Layout {
    QStringList order;
    std::map<QString, std::vector<Column>> tables;
    bool has(const QString& table, const QString& column) const;
};

// The layout of the version (schema 60's for a file without history).
Layout layoutAt(int version);

struct Options {
    int version = 84;
    // Rows added on top of the fixed ones, for benchmarks: names, and two-line transactions on them.
    int extraNames = 0;
    int extraTransactions = 0;
    // The preference records 3, 4, 7 and 9 little-endian instead of big-endian (from schema 64 on, when
    // binary values carry their order).
    bool littleEndianPreferences = false;
    // Record 4 in its older, shorter layout.
    bool olderReportPreferences = false;
    // The owner's and the payroll password in the preference records, as older files kept them.
    QString ownerPassword = QStringLiteral("sesame");
    QString payrollPassword = QStringLiteral("wages");
};

// Writes the file (replacing one at the path); false with the reason.
bool write(const QString& path, const Options& options, QString* error = nullptr);

// The values the fixture's preference records hold, to compare a converted record with.
inline constexpr int kGeneralFiscalBegin = 4;
inline constexpr int kReportsNumFormat = 3;
inline constexpr int kPayrollAccnt = 17;
inline constexpr int kTimeFirstDayOfWeek = 2;

// The record numbers of the fixture's fixed accounts, with their names.
std::vector<std::pair<int, QString>> accounts();

} // namespace schemafixture
