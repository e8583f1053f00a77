// What the chart of accounts asks of the transaction engine: the opening-balance transaction of a new
// account, and moving an account's lines with their balances when the account is merged into another.
// Both run inside the store transaction of the list connection that asks.

#include "lists/engine/EdListCompanyStore.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/RecordIO.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransRipple.h"

#include <set>
#include <vector>

namespace {

TFConnection* storeOf(EdListConnection* c) {
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    return company ? &company->access() : nullptr;
}

// The record numbers of the lines that match, taken before any of them changes.
std::vector<uint32_t> lineNumbers(TFConnection& connection, const QList<store::Predicate>& predicates) {
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << predicates;
    SetTargOrder(cursor, kTargOrderAccnt, true);
    std::vector<uint32_t> numbers;
    while (cursor.Step() == 0) {
        numbers.push_back(cursor.GetRecNum());
    }
    return numbers;
}

// The sibling account of the transaction's lines follows the moved line: every further line of a source
// line, or the source line of a line of a two-line transaction.
bool moveSiblings(TFConnection& connection, const LoadedLines& loaded, const Target& line, uint32_t recNum,
                  int16_t to) {
    if (!line.isSource && line.isSplit) {
        return true;
    }
    const store::ObjectPtr header = MasterMOForRecNum(connection, uint32_t(line.master));
    const int32_t first = header ? RelatedRecNum(*header, u"firstTargMO") : 0;
    if (first <= 0) {
        return true;
    }
    const uint32_t sourceNum = uint32_t(first);
    if (!line.isSource) {
        if (sourceNum == recNum) {
            return true;
        }
        TargChange source(connection, sourceNum);
        source.after.siblingAccnt = to;
        return loaded.save(connection, source);
    }
    TargChange source(connection, sourceNum);
    std::set<uint32_t> seen{sourceNum};
    // The stored chain; a chain that runs back on itself ends the walk.
    for (uint32_t next = uint32_t(source.before.nextTarg); next != 0 && seen.insert(next).second;) {
        TargChange further(connection, next);
        further.after.siblingAccnt = to;
        const uint32_t after = uint32_t(further.before.nextTarg);
        if (!loaded.save(connection, further)) {
            return false;
        }
        next = after;
    }
    return true;
}

bool moveLines(EdListConnection* c, int16_t from, int16_t to, bool reimbOnly) {
    TFConnection* connection = storeOf(c);
    if (!connection) {
        // A store without transaction lines: only an account that nothing uses has nothing to move.
        return !AccntHasTargets(c, from);
    }
    QList<store::Predicate> which{
        store::Predicate::format(QStringLiteral("accntMO.recNum == %d"), {qint64(from)})};
    if (reimbOnly) {
        which << store::Predicate::format(QStringLiteral("isReimb == %d"), {qint64(2)})
              << store::Predicate::format(QStringLiteral("itemMO == nil"));
    }
    store::BeginTransaction(*connection);
    bool ok = ForEachLoadedLine(*connection, lineNumbers(*connection, which), true,
                                [&](const LoadedLines& loaded, uint32_t recNum) {
                                    TargChange change(*connection, recNum);
                                    if (change.before.accnt != from) {
                                        return true;
                                    }
                                    // The siblings saved here are the transaction's other lines, never
                                    // this one.
                                    if (!moveSiblings(*connection, loaded, change.before, recNum, to)) {
                                        return false;
                                    }
                                    RippleOut(*connection, change.after);
                                    change.after.accnt = to;
                                    RippleIn(*connection, change.after);
                                    return loaded.save(*connection, change);
                                });
    if (ok) {
        const QList<store::Predicate> stale{store::Predicate::format(
            QStringLiteral("isSource == YES && accntMO.recNum != %d && siblingAccntMO.recNum == %d"),
            {qint64(from), qint64(from)})};
        ok = ForEachLoadedLine(*connection, lineNumbers(*connection, stale), false,
                               [&](const LoadedLines& loaded, uint32_t recNum) {
                                   TargChange source(*connection, recNum);
                                   source.after.siblingAccnt = source.after.accnt;
                                   return loaded.save(*connection, source);
                               });
    }
    const bool ended = TransEndStoreTransaction(*connection, ok);
    // What moved is written; later reads of the accounts go to the store again.
    TransDropListCopies(*connection);
    return ended && ok;
}

bool recordOpeningBalance(EdListConnection* c, const AccntOpeningBalance& ob) {
    TFConnection* connection = storeOf(c);
    if (!connection) {
        return false;
    }
    const bool recorded = CreateSimpleTrans(*connection, ob.view, ob.date, ob.accnt, ob.balancingAccnt,
                                            ob.amount, 0, ob.memo, ob.cleared, 0) > 0;
    TransDropListCopies(*connection);
    c->clearElementCache();
    return recorded;
}

const bool registered = [] {
    AccntServices().recordOpeningBalance = recordOpeningBalance;
    AccntServices().moveAccntLines = moveLines;
    return true;
}();

} // namespace
