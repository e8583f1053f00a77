#pragma once

// Small services over all the lines and headers of the open company: the four orders in which lines are
// walked, queries (first line of an account, first and last dates, counts, last header number), the
// aging date of a line, the cached calendar answer of a header, and the caches filled when a company
// opens, with their progress reports.

#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransType.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

enum WhichTargOrder : int16_t {
    kTargOrderDate = 0,
    kTargOrderAccnt = 1,
    kTargOrderName = 2,
    kTargOrderItem = 3,
};

// The keys of an order, most significant first; empty for any other value. The cursor form uses the
// record-number key paths of the related entries ("accntMO.recNum"); the relationship form (pk) the
// relationships themselves. The sort-descriptor forms use "recNum" where the cursor form uses "thisTarg".
QStringList TargOrderKeys(int16_t order, bool pk, bool forDescriptors);

// Adds the keys of the order to a line cursor (anything with AddOrderBy(key, ascending)).
template <class Cursor>
void SetTargOrder(Cursor& cursor, int16_t order, bool ascending) {
    for (const QString& key : TargOrderKeys(order, false, false)) {
        cursor.AddOrderBy(key, ascending);
    }
}
template <class Cursor>
void SetTargOrderPK(Cursor& cursor, int16_t order, bool ascending) {
    for (const QString& key : TargOrderKeys(order, true, false)) {
        cursor.AddOrderBy(key, ascending);
    }
}
QList<store::SortDescriptor> GetTargOrderDescriptors(int16_t order, bool ascending);
QList<store::SortDescriptor> GetTargOrderDescriptorsPK(int16_t order, bool ascending);

// ---- Queries
// The record number of the account's first line in account order; -1 when the account has no line.
int64_t FindFirstTargForAccnt(store::TFCoreDataAccess& connection, int16_t accnt);
// The highest header record number of the open company; 0 when there is none.
uint32_t LastMasterRec();
// The latest or earliest line date of the open company; false (date unchanged) when there are no lines.
bool GetLatestTransDate(DateType& date);
bool GetEarliestTransDate(DateType& date);
int64_t GetTotalTargets();
int64_t GetTotalTransactions();
// The date the line is aged from: its legal due date unless fromTxDate; else, for a line that uses its
// billed date, that date (the highest date when it has none); else its date.
DateType GetAgingDate(const Target& line, bool fromTxDate);
// Whether the header already has a calendar event of the current user; asked of the store once per
// header, then cached in the header.
bool MasterGetIsAlreadyIniCal(Master& master);

// ---- Progress of the load-time caches
class ProgressIndicator {
public:
    explicit ProgressIndicator(uint32_t increment);

    // A new activity text starts the numbering again; otherwise a report is due only when count reaches
    // progressCount. Each report sets the progress window's text ("activity (count)") and advances it by
    // one unless noProgress.
    void setActivityMsg(const QString& text, bool noProgress = false, uint32_t count = 0);

    const QString& currentActivity() const { return m_currentActivity; }
    uint32_t progressIncrement() const { return m_progressIncrement; }
    uint32_t progressCount() const { return m_progressCount; }
    // The last text reported.
    const QString& lastTitle() const { return m_lastTitle; }

private:
    QString m_currentActivity;
    QLocale m_formatter;
    uint32_t m_progressIncrement = 0;
    uint32_t m_progressCount = 0;
    QString m_lastTitle;
};

// Fill the context with every header, and with every source line (then giving the current document its
// target manager). Answers the number of objects loaded.
std::size_t CreateMasterCache(store::TFCoreDataAccess& connection);
std::size_t CreateTargetCacheAndTargetProxies(store::TFCoreDataAccess& connection);
// Every source line as last saved, and with `headers` every header, read quietly (no progress): the
// deferred form of the two loads above, for the target manager's first reader.
std::vector<store::ObjectPtr> LoadStoredHeadersAndSourceLines(store::TFCoreDataAccess& connection,
                                                              std::vector<store::ObjectPtr>* headers);
