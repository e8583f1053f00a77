/*
 * Moves time activities between memory and the activities table, one record at a time or as an
 * ordered walk. The read, write and delete functions work on the connection they are given, while
 * a new record number comes from the current company document. The walk hands one reused record to
 * a visitor, whose return value decides whether it goes on.
 */
#include "timejobs/time/TimeActivityRecords.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Progress.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "users/TFVeravorAvida.h"

bool FTimeActRead(store::TFCoreDataAccess& connection, DateType date, int32_t recNum,
                  FTimeActivityFType& record) {
    if (recNum == 0) {
        return false;
    }
    // Read into a local record, so that a failed read can't leave half-filled fields in the
    // caller's.
    FTimeActivityFType read;
    int found = kReadNotFound;
    if (connection.isEditConnection()) {
        found =
            DBReadRecord(connection, cActivitiesTableID, uint32_t(recNum), &read, QStringLiteral("recNum"));
    } else {
        found = DBReadRecord(connection, cActivitiesTableID, &read,
                             store::Predicate::format(QStringLiteral("date == %@ AND recNum == %d"),
                                                      {RecordEntity::DayValue(date), qint64(recNum)}));
    }
    if (found != kReadFound) {
        return false;
    }
    read.recNum = recNum;
    record = read;
    return true;
}

int32_t FTimeActWrite(store::TFCoreDataAccess& connection, int32_t recNum, FTimeActivityFType& record) {
    if (recNum == 0) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        // Without an open company document there is no pool; the 0 then ends the write before the
        // table is touched.
        recNum = doc ? doc->nextFreeRecNumInPoolWithKey(kBillableRecordsKey) : 0;
        if (recNum == 0) {
            return 0;
        }
    }
    record.recNum = recNum;
    return DBWriteRecord(connection, cActivitiesTableID, uint32_t(recNum), record,
                         QStringLiteral("recNum")) == 1
               ? recNum
               : 0;
}

bool FTimeActDelete(store::TFCoreDataAccess& connection, DateType, int32_t recNum) {
    store::BeginTransaction(connection);
    store::Error error = DBDeleteRecord(connection, cActivitiesTableID, recNum);
    // Closes the transaction on both paths, asking for a commit only when the deletion gave no
    // error.
    const store::Error closed = store::EndTransaction(connection, !error.isSet());
    return !error.isSet() && !closed.isSet();
}

int TimeRecordTraverse(store::TFCoreDataAccess& connection, const TimeRecordVisitor& visitor, void* userData,
                       bool showProgress) {
    // The cursor refills this one record at each step, so a visitor that needs an activity later
    // must copy it.
    FTimeActivityFType activity;
    DatabaseDBKeyWithPointer cursor(connection, cActivitiesTableID, &activity);
    cursor.AddOrderBy(QStringLiteral("date"));
    cursor.AddOrderBy(QStringLiteral("recNum"));
    while (cursor.Step() == 0) {
        const int32_t recNum = int32_t(cursor.GetRecNum());
        activity.recNum = recNum;
        const int result = visitor(connection, recNum, activity, userData);
        if (result != kTimeVisitGoOn) {
            return result;
        }
        if (showProgress) {
            Percent(1);
        }
    }
    return kTimeVisitAllVisited;
}
