// The memorized transactions: record numbers without gaps, and memorized headers and lines that no
// memorized transaction uses.

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifyChanges.h"
#include "maintenance/VerifySql.h"
#include "records/SpecialAccounts.h"
#include "records/TransactionRecords.h"
#include "store/Context.h"
#include "store/Object.h"
#include "store/Store.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransServices.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

namespace maintenance {

namespace {

const QString kCorrected = QStringLiteral("** Corrected **\n");

// masterRec is the record number of the entry's header, not a store key, so it can be looked up
// directly in MemorizedChains. Changes to the entry go through pk, because recNum may be rewritten
// during the run.
struct MemorizedRow {
    qint64 pk = 0;
    uint32_t recNum = 0;
    uint32_t masterRec = 0;
    bool deleted = false;
    bool isGroup = false;
};

// Sorted by record number, because the gap check compares each row's number with its position in
// this list. An entity the store does not hold, or a statement that cannot be prepared, gives an
// empty list.
std::vector<MemorizedRow> memorizedRows(store::Store& st) {
    std::vector<MemorizedRow> rows;
    const TableSql t(st, QStringLiteral("memTrans"));
    if (!t.isValid())
        return rows;
    const QByteArray sql = "SELECT Z_PK, " + t.recNum() + ", " + t.column("masterRec") + ", " +
                           t.column("tfdeleted") + ", " + t.column("isGroup") + " FROM " + t.table() +
                           " ORDER BY 2";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s.get(), 0), uint32_t(sqlite3_column_int64(s.get(), 1)),
                        uint32_t(sqlite3_column_int64(s.get(), 2)), sqlite3_column_int(s.get(), 3) != 0,
                        sqlite3_column_int(s.get(), 4) != 0});
    return rows;
}

// (key, record number, record number of its header or 0) of every row of a memorized entity.
std::vector<std::array<qint64, 3>> rowsOf(store::Store& st, const char* entity, const char* header) {
    std::vector<std::array<qint64, 3>> rows;
    const TableSql t(st, QString::fromLatin1(entity));
    const TableSql m(st, QStringLiteral("memTxnMasters"));
    if (!t.isValid() || !m.isValid())
        return rows;
    // Without a header relationship the third value is the constant 0. Otherwise the stored key is
    // turned into the header's record number; a null reference and one to a missing row both come
    // out as 0, which the orphan check reads as having no header.
    const QByteArray h = header ? t.column(header) : QByteArray();
    const QByteArray headerRec = h.isEmpty() ? QByteArray("0")
                                             : "ifnull((SELECT x." + m.recNum() + " FROM " + m.table() +
                                                   " x WHERE x.Z_PK = t." + h + "), 0)";
    store::Error error;
    store::Store::Stmt s = st.prepare(
        "SELECT t.Z_PK, t." + t.recNum() + ", " + headerRec + " FROM " + t.table() + " t ORDER BY 2", &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1),
                        sqlite3_column_int64(s.get(), 2)});
    return rows;
}

} // namespace

// The memorized headers and lines by record number: a header's key and first line, a line's key, header
// and next line.
struct TFVerify::MemorizedChains {
    struct Header {
        qint64 pk = 0;
        uint32_t first = 0;
    };
    struct Line {
        qint64 pk = 0;
        uint32_t header = 0;
        uint32_t next = 0;
    };
    // Both maps are keyed by record number, the form in which entries and lines refer to each
    // other here. insert replaces, so of two rows with the same number the one read last stays.
    QHash<uint32_t, Header> headers;
    QHash<uint32_t, Line> lines;

    // Reads both tables once, so that walking a chain costs hash lookups and no queries. The
    // result is a snapshot: objects deleted or changed later in the run are still in it as they
    // were.
    void read(store::Store& st) {
        const TableSql m(st, QStringLiteral("memTxnMasters"));
        const TableSql t(st, QStringLiteral("memTxnTargs"));
        if (!m.isValid() || !t.isValid())
            return;
        store::Error error;
        // firstTargMO holds a store key, so the subquery translates it to the line's record
        // number. No first line, or a key without a row, becomes 0, which ends a chain before it
        // starts.
        store::Store::Stmt s = st.prepare("SELECT h.Z_PK, h." + m.recNum() + ", ifnull((SELECT x." +
                                              t.recNum() + " FROM " + t.table() + " x WHERE x.Z_PK = h." +
                                              m.column("firstTargMO") + "), 0) FROM " + m.table() + " h",
                                          &error);
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            headers.insert(uint32_t(sqlite3_column_int64(s.get(), 1)),
                           {sqlite3_column_int64(s.get(), 0), uint32_t(sqlite3_column_int64(s.get(), 2))});
        // masterMO is a key and needs the same translation, while nextTarg already holds a record
        // number and is taken as it is.
        s = st.prepare("SELECT l.Z_PK, l." + t.recNum() + ", ifnull((SELECT x." + m.recNum() + " FROM " +
                           m.table() + " x WHERE x.Z_PK = l." + t.column("masterMO") + "), 0), ifnull(l." +
                           t.column("nextTarg") + ", 0) FROM " + t.table() + " l",
                       &error);
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            lines.insert(uint32_t(sqlite3_column_int64(s.get(), 1)),
                         {sqlite3_column_int64(s.get(), 0), uint32_t(sqlite3_column_int64(s.get(), 2)),
                          uint32_t(sqlite3_column_int64(s.get(), 3))});
    }
};

// Follows the lines from the header's first one and returns true when the header is missing, a
// linked line is missing or a line names another header. A header without a first line has an
// empty chain and counts as whole. With fix set, a broken header goes together with the lines
// reached, and the caller removes the entry that names it. An abort during the walk gives false
// and deletes nothing.
bool TFVerify::VerifyMemTx(uint32_t header, bool fix, const MemorizedChains& chains) {
    const auto h = chains.headers.constFind(header);
    bool broken = false;
    std::vector<qint64> chain;
    if (h == chains.headers.cend()) {
        DebugRPrint(8000, 168, int32_t(header));
        broken = true;
    } else {
        // A chain never has more steps than there are lines: a loop ends there.
        size_t steps = 0;
        for (uint32_t r = h->first; r != 0 && steps++ <= size_t(chains.lines.size());) {
            if (UserAborted())
                return false;
            const auto l = chains.lines.constFind(r);
            if (l == chains.lines.cend()) {
                DebugRPrint(8000, 169, int32_t(header), int32_t(r));
                broken = true;
                break;
            }
            // Taken before the header is compared, so a line that names another header is also
            // among those deleted with a broken chain.
            chain.push_back(l->pk);
            if (l->header != header) {
                DebugRPrint(8000, 171, int32_t(header), int32_t(r), int32_t(l->header));
                broken = true;
            }
            // A line that names itself as the next one closes the chain, just as a next of 0 does.
            r = l->next == r ? 0 : l->next;
        }
    }
    if (broken && fix) {
        const store::EntityDesc* m = storeOf().model().entity(u"memTxnMasters");
        const store::EntityDesc* t = storeOf().model().entity(u"memTxnTargs");
        for (qint64 pk : chain)
            if (store::ObjectPtr o = t ? context().objectWithId(store::ObjectId{t->number, pk}) : nullptr)
                context().deleteObject(o);
        if (h != chains.headers.cend() && m)
            if (store::ObjectPtr o = context().objectWithId(store::ObjectId{m->number, h->pk}))
                context().deleteObject(o);
        DebugRPrint(8000, 170, int32_t(header));
    }
    return broken;
}

// The steps build on each other: the pass over the entries fills goodHeaders, lines of those
// headers then get lost accounts back, and whatever lies outside goodHeaders is orphaned. Gaps and
// broken chains make the result true only in a run without fix, orphans in both kinds of run.
bool TFVerify::VerifyMemorizedTransactions(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("WS_VerifyMemorizedTransactions")), false, 0);
    const store::EntityDesc* memTrans = storeOf().model().entity(u"memTrans");
    if (!memTrans || !storeOf().holdsEntity(memTrans->index))
        return false;
    bool found = false;
    QSet<uint32_t> goodHeaders;
    MemorizedChains chains;
    chains.read(storeOf());
    uint32_t p = 0;
    for (const MemorizedRow& row : memorizedRows(storeOf())) {
        if (UserAborted())
            return false;
        // p is the number this entry should have. With entries 1, 2 and 5 it is 3 at the last one:
        // a fixing run renumbers 5 to 3, a reporting run only logs the 5.
        ++p;
        setActivityMsg(QString(), true, row.recNum);
        uint32_t r = row.recNum;
        if (p < r) {
            DebugRPrint(8000, 89, int32_t(r));
            if (fix) {
                // Renumbered in place: the entry keeps its store row, so the group parents and the
                // memorized lines that name it still do.
                store::ObjectPtr o = context().objectWithId(store::ObjectId{memTrans->number, row.pk});
                if (o && o->setValue(u"recNum", qint64(p)))
                    DebugNSPrint(kCorrected);
                m_memorizedChanged = true;
                // Later messages about this entry then show its new number.
                r = p;
            } else {
                found = true;
                // Counting goes on from the number found, so one gap is reported once: after 1, 2,
                // 5 a following 6 is in order.
                p = r;
            }
        }
        // Deleted entries and groups take part in the numbering, but their chains are not walked
        // and their headers are not added to goodHeaders. A header that only such an entry names
        // is therefore treated as orphaned.
        if (!row.deleted && !row.isGroup) {
            if (!VerifyMemTx(row.masterRec, fix, chains)) {
                goodHeaders.insert(row.masterRec);
            } else if (fix) {
                if (store::ObjectPtr o = context().objectWithId(store::ObjectId{memTrans->number, row.pk}))
                    context().deleteObject(o);
                DebugRPrint(8000, 172, int32_t(r));
                m_memorizedChanged = true;
                --p; // the later ones close the gap
            } else {
                found = true;
            }
        }
        Percent(1);
    }
    if (fix)
        giveMemorizedLinesAccounts(goodHeaders, chains);
    // The orphan check stands first because || would skip it once found is true, and its removals
    // have to happen in any case.
    return VerifyOrphanedMemTxs(goodHeaders, fix) || found;
}

// As a transaction's line that lost its account: the account its role names, else where a balancing line
// of its amount would go.
void TFVerify::giveMemorizedLinesAccounts(const QSet<uint32_t>& goodHeaders, const MemorizedChains& chains) {
    if (!m_changes)
        return;
    // FindBrokenRelationships files its cuts under entity and relationship name joined by a dot,
    // and this key must match that form. The set holds store keys, not record numbers.
    const QSet<qint64> lost = m_changes->cut.value(QStringLiteral("memTxnTargs.accntMO"));
    if (lost.isEmpty())
        return;
    int32_t special[kSpecialAccntKinds] = {}; // by kind, found once they are needed
    for (auto l = chains.lines.cbegin(); l != chains.lines.cend(); ++l) {
        if (!lost.contains(l->pk) || !goodHeaders.contains(l->header))
            continue;
        Target line;
        // The snapshot has only the links, so the full line is read here. A line that has an
        // account by now keeps it.
        if (!MTxTargRead(connection(), l.key(), line) || line.accnt != 0)
            continue;
        uint8_t kind = RoleAccountKind({line.view, line.isSource, line.isDiscount, line.isTransTax, false});
        // No account belongs to the role, so the sign decides: an amount of -20 goes to
        // uncategorized income, 20 or 0 to uncategorized expense.
        if (kind == 0)
            kind = line.amount.IsNegative() ? kSpecialUncategorizedIncome : kSpecialUncategorizedExpense;
        // A reference into the array, so an account found for one line serves all later lines of
        // the same kind. A failed search leaves a value of 0 or less, and the next line of that
        // kind searches again.
        int32_t& a = special[kind];
        if (a <= 0)
            a = FindSpecialAccnt(connection(), kind, true);
        if (a <= 0)
            continue;
        line.accnt = int16_t(a);
        // Only a line that was really written is counted, under the account it received.
        if (MTxTargWrite(connection(), l.key(), line) != 0) {
            DebugNSPrint(kCorrected);
            ++m_changes->memorizedMoved[a];
        }
    }
}

// Removes or reports headers outside goodHeaders, then lines whose header is outside it. Lines are
// judged by that set and not by whether the header row still exists, so deleting the headers first
// does not change which lines are found. With goodHeaders holding only 3, a line of header 7 goes
// and a line of header 3 stays.
bool TFVerify::VerifyOrphanedMemTxs(const QSet<uint32_t>& goodHeaders, bool fix) {
    bool found = false;
    // The store key row[0] finds the object, while the record number row[1] is what the log shows.
    // An object the context cannot supply is passed over without a message.
    auto remove = [&](const char* entity, const std::array<qint64, 3>& row) {
        const store::EntityDesc* e = storeOf().model().entity(QString::fromLatin1(entity));
        store::ObjectPtr o = e ? context().objectWithId(store::ObjectId{e->number, row[0]}) : nullptr;
        if (!o)
            return;
        context().deleteObject(o);
        DebugRPrint(8000, 155, int32_t(row[1]));
    };
    for (const auto& header : rowsOf(storeOf(), "memTxnMasters", nullptr)) {
        if (UserAborted())
            return found;
        if (goodHeaders.contains(uint32_t(header[1])))
            continue;
        DebugRPrint(8000, 173, int32_t(header[1]));
        found = true;
        if (fix)
            remove("memTxnMasters", header);
    }
    for (const auto& line : rowsOf(storeOf(), "memTxnTargs", "masterMO")) {
        if (UserAborted())
            return found;
        if (line[2] != 0 && goodHeaders.contains(uint32_t(line[2])))
            continue;
        DebugRPrint(8000, 174, int32_t(line[1]));
        found = true;
        if (fix)
            remove("memTxnTargs", line);
    }
    return found;
}

} // namespace maintenance
