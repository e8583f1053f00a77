// The lists that a run only reports on: accounts, classes and customer types (lengths, types, parents).

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "records/ListTextLimits.h"
#include "store/Store.h"

#include <sqlite3.h>

namespace maintenance {

namespace {

// limit is the greatest length that still passes, and line is the number of the message logged
// when a text is longer.
struct LengthRule {
    const char* property;
    int limit;
    int16_t line;
};

// One read of the list: per entry its record number, the lengths of the texts and whether its parent is
// marked deleted; each failed rule logs its line with the record number.
bool reportList(store::Store& st, const char* entity, const std::vector<LengthRule>& rules,
                int16_t parentLine, const std::function<bool(sqlite3_stmt*, int32_t recNum)>& more = {},
                const char* extra = nullptr) {
    const TableSql t(st, QString::fromLatin1(entity));
    if (!t.isValid())
        return false;
    // The order of the columns is a contract with the reading loop: record number at 0, one length
    // per rule from 1, then the parent's mark, then extra if given. SQLite's length counts
    // characters of a text, not bytes, and a NULL text counts as 0.
    QByteArray sql = "SELECT t." + t.recNum();
    for (const LengthRule& r : rules) {
        const QByteArray c = t.column(r.property);
        // A property without a column still takes its place as a constant 0, so the positions
        // after it do not shift and its rule cannot fail.
        sql += c.isEmpty() ? QByteArray(", 0") : ", ifnull(length(t." + c + "), 0)";
    }
    const QByteArray parent = t.column("parentMO");
    const QByteArray deleted = t.column("tfdeleted");
    // The parent is a row of the same table, hence the second alias. An entry without a parent, or
    // whose parent row is missing, gives 0 and passes.
    sql += parent.isEmpty() || deleted.isEmpty() ? QByteArray(", 0")
                                                 : ", ifnull((SELECT p." + deleted + " FROM " + t.table() +
                                                       " p WHERE p.Z_PK = t." + parent + "), 0)";
    if (extra)
        sql += ", t." + t.column(extra);
    sql += " FROM " + t.table() + " t ORDER BY 1";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    bool found = false;
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        // An abort answers false even if failures were already logged.
        if (UserAborted())
            return false;
        const int32_t rec = sqlite3_column_int(s.get(), 0);
        for (size_t i = 0; i < rules.size(); ++i) {
            // Rule i is read from column i + 1, because column 0 is the record number. A text
            // exactly as long as the limit passes.
            if (sqlite3_column_int(s.get(), int(i) + 1) > rules[i].limit) {
                DebugRPrint(8000, rules[i].line, rec);
                found = true;
            }
        }
        if (sqlite3_column_int(s.get(), int(rules.size()) + 1) != 0) {
            DebugRPrint(8000, parentLine, rec);
            found = true;
        }
        // The callback gets the statement on its current row and may only read from it; stepping
        // it would make this loop miss entries.
        if (more && more(s.get(), rec))
            found = true;
        Percent(1);
    }
    return found;
}

} // namespace

// The unnamed argument is the fix flag of the other checks; it has no effect here, as nothing is
// written.
bool TFVerify::VerifyAccnts(bool) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyAccnts")), false, 0);
    using namespace listlimits;
    const std::vector<LengthRule> rules = {{"number", kAccountNumber, 41},
                                           {"name", kAccountName, 42},
                                           {"bankNum", kAccountBankNumber, 43},
                                           {"desc", kAccountDesc, 44}};
    return reportList(
        storeOf(), "accounts", rules, 45,
        [](sqlite3_stmt* s, int32_t rec) {
            // Column 6 follows from the rules above: record number at 0, four lengths at 1 to 4,
            // the parent's mark at 5, then type. Adding or removing a rule moves it. Types 0 to 15
            // pass, and a NULL type reads as 0.
            const int type = sqlite3_column_int(s, 6);
            if (type >= 0 && type <= 15)
                return false;
            DebugRPrint(8000, 40, rec);
            return true;
        },
        "type");
}

bool TFVerify::VerifyProjs(bool) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyProjs")), false, 0);
    return reportList(storeOf(), "classes", {{"name", listlimits::kTreeName, 57}}, 58);
}

bool TFVerify::VerifyNTypes(bool) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyNTypes")), false, 0);
    return reportList(storeOf(), "customerTypes", {{"name", listlimits::kTreeName, 59}}, 60);
}

} // namespace maintenance
