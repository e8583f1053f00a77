// The time activities: references into the lists, a valid duration, a legal date, and no billable time of
// a worker the names list keeps among the vendors.

#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/values/BalType.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "store/Store.h"
#include "timejobs/time/TimeActivityRecords.h"

#include <sqlite3.h>

#include <QSet>

namespace maintenance {

namespace {

constexpr int16_t kWorkerView = 2;

// Record numbers of the rows whose tfdeleted is 0, so a reference to a deleted entry fails just as
// one to a missing entry does. The set is empty when the store holds no such entity.
QSet<int32_t> liveEntries(store::Store& st, const char* entity) {
    QSet<int32_t> set;
    const TableSql t(st, QString::fromLatin1(entity));
    if (!t.isValid())
        return set;
    // Without a tfdeleted column the WHERE clause is left out and each row counts as live.
    const QByteArray deleted = t.column("tfdeleted");
    store::Error error;
    store::Store::Stmt s = st.prepare("SELECT " + t.recNum() + " FROM " + t.table() +
                                          (deleted.isEmpty() ? "" : " WHERE " + deleted + " = 0"),
                                      &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        set.insert(sqlite3_column_int(s.get(), 0));
    return set;
}

} // namespace

// Handed through TimeRecordTraverse as its untyped data pointer. The four sets are filled before
// the traversal and only read during it; `found` carries the result back out.
struct TFVerify::TimeVisit {
    bool fix = false;
    bool found = false;
    QSet<int32_t> names, items, payItems, classes;
};

int TFVerify::TimeRecVisitVerify(store::TFCoreDataAccess& c, int32_t recNum, FTimeActivityFType& a,
                                 TimeVisit& v) {
    bool problem = false;
    // Reports a failed check under message 2501 and goes on, so one activity can give several
    // lines. These findings are reported, not corrected.
    auto check = [&](bool ok, int16_t line) {
        if (!ok) {
            DebugRPrint(2501, line, recNum);
            problem = true;
        }
    };
    // 0 means no reference and passes.
    auto valid = [](const QSet<int32_t>& set, int32_t rec) { return rec == 0 || set.contains(rec); };
    check(valid(v.names, a.employee), 1);
    check(valid(v.names, a.job), 2);
    check(valid(v.items, a.item), 3);
    check(valid(v.payItems, a.pItem), 4);
    check(valid(v.classes, a.proj), 5);
    // A copy, because ValidateAmount takes a pointer: the record may be written below and must
    // keep the duration as read.
    BalType duration = a.duration;
    check(ValidateAmount(&duration), 7);
    check(LegalDate(a.date, true), 8);
    EdListType* names = EdListTypeToList(kNamesListID);
    EdListDocumentStore* lists = EdListCurrentStore();
    if (TActStatus(a.bits) == kTActBillable && names && lists && a.employee > 0) {
        const uint8_t delCount = EdListGetDelCount(&lists->utilityConnection(), names, a.employee);
        // Reported outside `check`, so this case alone does not set `v.found`. With fix on, the
        // status is changed in `a` first and the whole activity is then written.
        if (EdListItemInView(names, kWorkerView, a.employee, delCount)) {
            DebugRPrint(2501, 9, recNum);
            if (v.fix) {
                TActSetStatus(a.bits, kTActNotBillable);
                DebugRPrint(2501, 10, recNum);
                FTimeActWrite(c, recNum, a);
            }
        }
    }
    if (problem)
        v.found = true;
    return kTimeVisitGoOn;
}

bool TFVerify::VerifyTimeRecords(bool fix) {
    TimeVisit v;
    v.fix = fix;
    v.names = liveEntries(storeOf(), "names");
    v.items = liveEntries(storeOf(), "items");
    v.payItems = liveEntries(storeOf(), "payItems");
    v.classes = liveEntries(storeOf(), "classes");
    TimeRecordTraverse(
        connection(),
        [this](store::TFCoreDataAccess& c, int32_t rec, FTimeActivityFType& a, void* data) {
            return TimeRecVisitVerify(c, rec, a, *static_cast<TimeVisit*>(data));
        },
        &v, true);
    return v.found;
}

} // namespace maintenance
