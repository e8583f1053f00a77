// The relationship check, run before every other check, and the dating of undated item-adjustment lines.

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifyChanges.h"
#include "maintenance/VerifySql.h"
#include "store/Context.h"
#include "store/Model.h"
#include "store/Store.h"
#include "transactions/engine/TransIO.h"

#include <sqlite3.h>

#include <vector>

namespace maintenance {

namespace {

// Undated lines are picked for dating only if their view has this value; other undated lines stay
// as they are.
constexpr int16_t kItemAdjustmentView = 18;

// A row without a record number is named by entity and store key, so key 12 of memTxnTargs reads
// memTxnTargs/p12. The four texts go into one arg call, which fills all places at once and does
// not search inserted text for further place marks.
QString brokenLine(const BrokenReference& r) {
    const QString who =
        r.hasRecNum ? QString::number(r.recNum) : QStringLiteral("%1/p%2").arg(r.entity->name).arg(r.pk);
    return QStringLiteral("broken relationship from %1 = %2 to %3 for %4\n")
        .arg(r.entity->name, who, r.relationship->destination, r.relationship->name);
}

// The numbers are collected completely before the caller writes anything, so the statement is
// finished by the time its rows change. Only a NULL date counts as undated. Without a record
// number property the list is empty, since the lines are later read and written by that number.
std::vector<uint32_t> undatedAdjustmentLines(store::Store& st) {
    std::vector<uint32_t> lines;
    const store::EntityDesc* e = st.model().entity(u"targs");
    if (!e || !st.holdsEntity(e->index) || e->recNumProp < 0)
        return lines;
    const store::PropertyDesc* date = e->property(u"date");
    const store::PropertyDesc* view = e->property(u"view");
    if (!date || !view)
        return lines;
    const QByteArray sql = "SELECT " + e->properties[size_t(e->recNumProp)].column + " FROM " + e->table +
                           " WHERE " + date->column + " IS NULL AND " + view->column + " = ? ORDER BY 1";
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    if (!s)
        return lines;
    sqlite3_bind_int(s.get(), 1, kItemAdjustmentView);
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        lines.push_back(uint32_t(sqlite3_column_int64(s.get(), 0)));
    return lines;
}

} // namespace

bool TFVerify::FindBrokenRelationships(bool fix) {
    setActivityMsg(AppServices::localizedString(QStringLiteral("Checking relationships")), false, 0);
    bool found = false;
    uint32_t count = 0;
    std::vector<BrokenReference> cuts;
    // Cuts are gathered first and made after the scan, so no object is changed while tables are
    // still being searched. An abort in between leaves everything uncut.
    ForEachBrokenReference(storeOf(), [&](const BrokenReference& r) {
        if (UserAborted())
            return false;
        setActivityMsg(QString(), true, ++count);
        found = true;
        const QString line = brokenLine(r);
        ConsoleLog(line.trimmed());
        DebugNSPrint(line);
        if (fix)
            cuts.push_back(r);
        // A verify stops at the first.
        return fix;
    });
    if (UserAborted())
        return false;
    for (const BrokenReference& r : cuts) {
        // The object is looked up by its store key, which works for entities without record
        // numbers too.
        store::ObjectPtr object = context().objectWithId(store::ObjectId{r.entity->number, r.pk});
        if (!object)
            continue;
        // What the context holds may be older than the damage: the cut is made on the stored row.
        if (!object->hasChanges())
            context().refreshObject(object, false);
        // Cut without inverse maintenance: the other side does not exist.
        if (object->fireFault() && object->setPrimitiveValue(r.relationship->name, QVariant())) {
            DebugNSPrint(QStringLiteral("** Corrected **\n"));
            // The later checks give what lost its account another, and the message says what was cut.
            if (m_changes)
                m_changes->cut[r.entity->name + u'.' + r.relationship->name].insert(r.pk);
        }
    }
    return found;
}

// Does nothing in a reporting run. In a fixing run the result says whether at least one undated
// line was read, and an abort keeps the lines already dated and counted.
bool TFVerify::RepairTargetsBeforeItems(bool fix) {
    if (!fix)
        return false;
    setActivityMsg(AppServices::localizedString(QStringLiteral("RepairTargetsBeforeItems")), false, 0);
    // Read once, so all lines and headers of this run get the same day even when it passes
    // midnight.
    const DateType today = GetSystemDate();
    uint32_t c = 0;
    for (uint32_t recNum : undatedAdjustmentLines(storeOf())) {
        if (UserAborted())
            break;
        Target line;
        if (!TargetForRecNum(connection(), recNum, line, true))
            continue;
        setActivityMsg(QString(), true, ++c);
        Master header;
        // The header takes the same day as its line, whatever date it had, so that the two agree.
        // A line with master 0, or one whose header cannot be read, is still dated on its own.
        if (line.master != 0 && MasterForRecNum(connection(), uint32_t(line.master), header, true)) {
            header.date = today;
            MasterWrite(connection(), uint32_t(line.master), header);
        }
        DebugRPrint(8000, 187, int32_t(recNum));
        line.date = today;
        TargWrite(connection(), recNum, line);
        DebugNSPrint(QStringLiteral("** Corrected **\n"));
        Percent(1);
    }
    return c > 0;
}

} // namespace maintenance
