/*
 * Moves the recorded lines of one class to another by collecting their record numbers, then
 * changing and saving them one at a time. At program start it registers this walk, together with
 * the count of lines, in the hook table of the lists.
 */
#include "transactions/actions/ClassTrans.h"

#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/RecordIO.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRipple.h"

#include <vector>

bool ClassMoveLines(store::TFCoreDataAccess& connection, int16_t from, int16_t to) {
    // The record numbers first: the walk changes the very attribute the query selects on.
    DatabaseDBKeyWithRecNum cursor(connection, QStringLiteral("targs"));
    cursor.predicates << store::Predicate::format(QStringLiteral("clas == %d"), {qint64(from)});
    std::vector<uint32_t> lines;
    while (cursor.Step() == 0) {
        lines.push_back(cursor.GetRecNum());
    }
    for (uint32_t recNum : lines) {
        Percent(1);
        TargChange change(connection, recNum);
        // Checked again on the freshly read line, so one that no longer carries the old class is
        // left alone.
        if (change.before.clas != from) {
            continue;
        }
        change.after.clas = to;
        // Stops at the first failure; lines saved before it stay changed until the caller's store
        // transaction is undone.
        if (!change.Save(connection)) {
            return false;
        }
    }
    return true;
}

void TransRegisterClassHooks() {
    ListKindHookTable& hooks = ListKindHooks();
    hooks.moveClassLines = [](EdListConnection* c, int16_t from, int16_t to) {
        // A connection without a company store gives null here, and the hook answers false.
        auto* company = dynamic_cast<EdListCompanyConnection*>(c);
        return company && ClassMoveLines(company->access(), from, to);
    };
    hooks.totalLines = [](EdListConnection*) { return GetTotalTargets(); };
}

namespace {
const bool registered = [] {
    TransRegisterClassHooks();
    return true;
}();
} // namespace
