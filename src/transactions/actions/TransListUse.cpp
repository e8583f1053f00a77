/*
 * Marks the list entries that transactions, memorized transactions and preferences refer to, so
 * that a purge of the lists can tell which are in use. TransRegisterListHooks installs three
 * markers; the first two walk a pair of tables through markTables, which passes each line and
 * header to the TEditMark functions, and the third goes through the preferences. All of them end
 * in markUsed and share the caller's purges vector. A false answer at any level stops the marking
 * and travels up to the caller.
 */
#include "transactions/actions/TransListUse.h"

#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/PrefUpkeep.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/TransactionRecords.h"
#include "transactions/engine/TransQueries.h"

#include <initializer_list>
#include <utility>

namespace {

// An unknown list or a record number of 0 or less counts as success, because an empty field has
// nothing to mark and must not end the walk. The vector's address travels to the list's procedure
// as an integer argument.
bool markUsed(int16_t listId, int32_t recNum, std::vector<EdListPurge>& purges) {
    EdListType* list = EdListTypeToList(listId);
    if (!list || recNum <= 0) {
        return true;
    }
    return list->proc(0, kEdProcMarkUsed, recNum, reinterpret_cast<intptr_t>(&purges), 0) != 0;
}

// Stops at the first use that fails; the uses before it stay marked.
bool markAll(std::initializer_list<std::pair<int16_t, int32_t>> uses, std::vector<EdListPurge>& purges) {
    for (const auto& [listId, recNum] : uses) {
        if (!markUsed(listId, recNum, purges)) {
            return false;
        }
    }
    return true;
}

// Walks the lines, then the headers, of one pair of tables, one progress step per record.
bool markTables(store::TFCoreDataAccess& access, const QString& lines, const QString& headers,
                std::vector<EdListPurge>& purges) {
    // Both tables are counted up front, so the total matches one step per line plus one per
    // header: 200 lines and 50 headers make 250 steps.
    DoWorking(CountRecords(access, lines, store::Predicate()) +
                  CountRecords(access, headers, store::Predicate()),
              kWorkingOrdinary);
    bool ok = true;
    {
        // The cursor fills this record on each step, so the record is declared first and outlives
        // it. The block closes the line cursor before the one for headers is opened.
        Target line;
        DatabaseDBKeyWithPointer cursor(access, lines, &line);
        SetTargOrder(cursor, kTargOrderAccnt, true);
        while (ok && cursor.Step() == 0) {
            ok = TEditMarkTargetPartsUsed(access, line, purges);
            Percent(1);
        }
    }
    if (ok) {
        Master header;
        DatabaseDBKeyWithPointer cursor(access, headers, &header);
        cursor.AddOrderBy(QStringLiteral("recNum"));
        while (ok && cursor.Step() == 0) {
            ok = TEditMarkMasterPartsUsed(access, header, purges);
            Percent(1);
        }
    }
    // Reached after a failed mark too, so the progress display is ended in either case.
    EndWorking();
    return ok;
}

} // namespace

// Accounts and names are marked twice, once for the line itself and once for its sibling fields;
// empty fields pass through markUsed as success.
bool TEditMarkTargetPartsUsed(store::TFCoreDataAccess&, const Target& line,
                              std::vector<EdListPurge>& purges) {
    return markAll({{kAccntsListID, line.accnt},
                    {kClassesListID, line.clas},
                    {kNamesListID, line.name},
                    {kItemsListID, line.item},
                    {kPayMethodsListID, line.payMeth},
                    {kAccntsListID, line.siblingAccnt},
                    {kNamesListID, line.siblingName},
                    {kPayItemsListID, line.payItem}},
                   purges);
}

bool TEditMarkMasterPartsUsed(store::TFCoreDataAccess&, const Master& header,
                              std::vector<EdListPurge>& purges) {
    return markAll({{kTermsListID, header.terms},
                    {kNamesListID, header.rep},
                    {kMemosListID, header.dunningMemo},
                    {kShipListID, header.via}},
                   purges);
}

// Without store access there is nothing to walk, and that counts as success.
bool TEditMarkUsedListItems(EdListConnection* connection, std::vector<EdListPurge>& purges) {
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    return !access || markTables(*access, cTargsTableID, cMastersTableID, purges);
}

bool MTransMarkUsedListItems(EdListConnection* connection, std::vector<EdListPurge>& purges) {
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    return !access || markTables(*access, cMemTxnTargsTableID, cMemTxnMastersTableID, purges);
}

void TransRegisterListHooks() {
    EdListRegisterPurgeMarker(10, TEditMarkUsedListItems);
    EdListRegisterPurgeMarker(20, MTransMarkUsedListItems);
    // Adapts the preference walk, which reports a list kind and expects 1 or 0, to markUsed. A
    // kind other than accounts or items is taken as the ship list.
    EdListRegisterPurgeMarker(30, [](EdListConnection*, std::vector<EdListPurge>& purges) {
        return PrefMarkUsedListItems([&purges](PrefListKind kind, int16_t recNum) {
                   const int16_t listId = kind == PrefListKind::Accounts ? kAccntsListID
                                          : kind == PrefListKind::Items  ? kItemsListID
                                                                         : kShipListID;
                   return markUsed(listId, recNum, purges) ? 1 : 0;
               }) != 0;
    });
}
