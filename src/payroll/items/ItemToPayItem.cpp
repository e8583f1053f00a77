/*
 * Keeps the company's map from service items to payroll items in memory, as a list in service-item
 * order, and saves it to the store. One shared map is created on first use and reads its rows
 * then; later changes stay in memory until a pending write or the close at the end of the company.
 * Each entry also holds the payroll item last read or written, which together with the stored row
 * count tells whether a write is due. Deletions in the two lists reach the map through a
 * notification and empty the entries concerned.
 */
#include "payroll/items/ItemToPayItem.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListTypes.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/StoreRecordKinds.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "users/TFVeravorAvida.h"

#include <algorithm>

namespace {

// Holds the one map, empty until first asked for and again after the company is closed.
std::unique_ptr<CItemToPayItem>& itemToPayItemSingleton() {
    static std::unique_ptr<CItemToPayItem> map;
    return map;
}

void logError(const store::Error& e, int line) {
    if (e.isSet()) {
        DebugPrint(QStringLiteral("%1:%2: %3").arg(QLatin1String(__FILE__)).arg(line).arg(e.description()));
    }
}

} // namespace

CItemToPayItem::CItemToPayItem(store::TFCoreDataAccess& connection) : connection_(connection) {
    // The stored rows are loaded before the map starts listening for deletions.
    Read();
    forwarder_ = NotificationForwarder::newWithParms(
        [this](const TFNotice& notice, void*) { listDeleted(notice); }, NOTIFY_EDLISTDELETE);
}

CItemToPayItem::~CItemToPayItem() {
    // The callback holds a pointer to this object, so it must be closed before the object goes.
    // Unsaved changes are not written here; that is done in Close.
    if (forwarder_) {
        forwarder_->close();
    }
}

// Returns the entry's position and true, or the place where it would have to be inserted and
// false. With items 3 and 8 held, asking for 5 gives position 1 and false. Item 0 is never found.
std::pair<size_t, bool> CItemToPayItem::FindItem(int16_t item) const {
    if (item == 0 || entries_.empty()) {
        return {0, false};
    }
    size_t at = 0;
    while (at < entries_.size() && entries_[at].item < item) {
        ++at;
    }
    return {at, at < entries_.size() && entries_[at].item == item};
}

bool CItemToPayItem::SetPayItemForItem(int16_t item, int16_t payItem) {
    if (item == 0) {
        return false;
    }
    // Inserting at the position returned by the search keeps the list in item order, on which the
    // search relies.
    auto [at, found] = FindItem(item);
    if (!found) {
        try {
            // A new entry's read-back value stays empty: it always counts as changed.
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), ItemToPayItem{item, -1, -1});
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // A payroll item of -1 takes the mapping away: the next write leaves the entry out of the
    // store and then drops it from memory.
    entries_[at].payItem = payItem;
    return true;
}

int16_t CItemToPayItem::PayItemForItem(int16_t item) const {
    const auto [at, found] = FindItem(item);
    // The answer -1 covers both an item without an entry and an entry that has been set to no
    // payroll item.
    return found ? entries_[at].payItem : int16_t(-1);
}

void CItemToPayItem::PayrollItemDeleted(int16_t payItem) {
    // Goes through the whole list, because several service items may share one payroll item.
    // Entries are emptied in place, not erased.
    for (ItemToPayItem& e : entries_) {
        if (e.payItem == payItem) {
            e = ItemToPayItem{};
        }
    }
}

void CItemToPayItem::ServiceItemDeleted(int16_t item) {
    const auto [at, found] = FindItem(item);
    if (found) {
        entries_[at] = ItemToPayItem{};
    }
}

bool CItemToPayItem::IsDirty() const {
    // The count catches rows that were dropped while reading, even when all remaining entries are
    // unchanged.
    if (static_cast<int16_t>(entries_.size()) != storedCount_) {
        return true;
    }
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const ItemToPayItem& e) { return e.payItem != e.readBack; });
}

bool CItemToPayItem::Read() {
    entries_.clear();
    storedCount_ = 0;
    store::Context* context = connection_.managedObjectContext();
    if (!context) {
        return false;
    }
    store::Error error;
    const auto found = context->fetch(
        store::FetchRequest(cItemToPayItemsTableID, store::Predicate::truePredicate()), &error);
    logError(error, __LINE__);
    for (const store::ObjectPtr& object : found) {
        if (!object) {
            continue;
        }
        ItemToPayItemDiskType40 record;
        Entity2Object(*object, record);
        // Counts each stored row before it is checked. If 5 rows are read and 1 is stale, 4
        // entries stand against a count of 5, so the map is dirty and the next write clears the
        // stale row out.
        ++storedCount_;
        // A list entry deleted since (its delete count moved on) takes its mapping with it.
        const bool itemSame = EdListGetDelCountForRecNum(record.serviceItemRecNum, cItemsTableID) ==
                              uint8_t(record.serviceItemDelCount);
        const bool payItemSame = EdListGetDelCountForRecNum(record.relatedPayItem, cPayItemsTableID) ==
                                 uint8_t(record.payItemDelCount);
        if (itemSame && payItemSame && record.serviceItemRecNum != 0) {
            entries_.push_back({record.serviceItemRecNum, record.relatedPayItem, record.relatedPayItem});
        }
    }
    // Kept in service-item order whatever order the store gives them in.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ItemToPayItem& a, const ItemToPayItem& b) { return a.item < b.item; });
    return !error.isSet();
}

bool CItemToPayItem::Write() {
    if (!store::BeginTransaction(connection_)) {
        return false;
    }
    // The table is emptied and written anew inside one transaction, so rows for removed mappings
    // need no separate deletion.
    store::Error e = DBDeleteRecords(connection_, cItemToPayItemsTableID, store::Predicate::truePredicate());
    logError(e, __LINE__);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    int16_t written = 0;
    // An open company document is required, since it supplies the record numbers for the new rows.
    bool ok = !e.isSet() && doc;
    for (const ItemToPayItem& entry : entries_) {
        // After a failed row, the rest are skipped and the transaction is ended as failed.
        if (!ok || entry.payItem == -1) {
            continue;
        }
        ItemToPayItemDiskType40 record;
        record.recNum = doc->nextFreeRecNumInPoolWithKey(kGeneralRecNumPoolKey);
        record.serviceItemRecNum = entry.item;
        record.relatedPayItem = entry.payItem;
        // The current delete counts are stored with the row, so a later read can tell whether
        // either list entry has been deleted since.
        record.serviceItemDelCount = EdListGetDelCountForRecNum(entry.item, cItemsTableID);
        record.payItemDelCount = EdListGetDelCountForRecNum(entry.payItem, cPayItemsTableID);
        ok = DBWriteRecord(connection_, cItemToPayItemsTableID, uint32_t(record.recNum), record,
                           QStringLiteral("recNum")) == 1;
        written = int16_t(written + (ok ? 1 : 0));
    }
    e = store::EndTransaction(connection_, ok);
    logError(e, __LINE__);
    // On failure the entries and their read-back values stay untouched, so the changes still count
    // as unsaved and can be written again.
    if (!ok || e.isSet()) {
        return false;
    }
    // What the store now holds: the empty entries are gone and every entry reads back as it is.
    std::erase_if(entries_, [](const ItemToPayItem& x) { return x.payItem == -1; });
    for (ItemToPayItem& entry : entries_) {
        entry.readBack = entry.payItem;
    }
    storedCount_ = written;
    return true;
}

void CItemToPayItem::Close() {
    // Listening stops first, so no deletion notice can alter the entries while they are being
    // written and cleared.
    if (forwarder_) {
        forwarder_->close();
    }
    if (IsDirty()) {
        Write();
    }
    // With the list empty and the count 0 the map is no longer dirty, so a second close writes
    // nothing.
    entries_.clear();
    storedCount_ = 0;
}

void CItemToPayItem::listDeleted(const TFNotice& notice) {
    intptr_t dat1 = 0, dat2 = 0;
    GetNotifyParms(notice, &dat1, &dat2);
    // The first parameter carries two numbers: the list in the low 16 bits and the record in the
    // next 16. For example, 0x00070004 means record 7 of list 4.
    const auto listId = int16_t(dat1 & 0xFFFF);
    const auto recNum = int16_t((dat1 >> 16) & 0xFFFF);
    // An entry exists only for a service item, so a deleted item of another kind finds none.
    if (listId == kItemsListID) {
        ServiceItemDeleted(recNum);
    } else if (listId == kPayItemsListID) {
        PayrollItemDeleted(recNum);
    }
}

CItemToPayItem* ItemToPayItemSingleton(store::TFCoreDataAccess& connection) {
    auto& map = itemToPayItemSingleton();
    if (!map) {
        // The connection matters only on the call that creates the map; later calls get the
        // existing map with the connection it already has. It must outlive the map, which keeps a
        // reference.
        map = std::make_unique<CItemToPayItem>(connection);
    }
    return map.get();
}

bool ItemToPayItemWritePending() {
    const auto& map = itemToPayItemSingleton();
    // True when there is no map or nothing has changed; false only when a needed write fails.
    return !map || !map->IsDirty() || map->Write();
}

void ItemToPayItemTermMod() {
    auto& map = itemToPayItemSingleton();
    if (map) {
        // Pending changes are written by the close, so it has to come before the map is destroyed.
        // The next request then builds a new map from the store.
        map->Close();
        map.reset();
    }
}

void InstallItemToPayItemHooks() {
    SetTimePayItemForItemHook([](store::TFCoreDataAccess&, int16_t item, int16_t payItem) {
        // The map lives as long as the company: it keeps the document's own connection.
        if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc()) {
            ItemToPayItemSingleton(doc->connection())->SetPayItemForItem(item, payItem);
        }
    });
    companyShellHooks().itemToPayItemTerm = ItemToPayItemTermMod;
}
