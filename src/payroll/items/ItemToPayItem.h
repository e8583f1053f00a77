#pragma once

// The payroll item last chosen for timecard time of each service item, for the open company file: kept
// in memory in service-item order and stored as one small record a mapping ("itemToPayItems"), each with
// the delete counts its two list entries had when it was written, so that a mapping whose service item or
// payroll item was deleted (and its number used again) is not read back.

#include "core/base/NotificationBus.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

struct ItemToPayItem {
    int16_t item = -1;     // the service item; -1 in an empty entry
    int16_t payItem = -1;  // -1: none
    int16_t readBack = -1; // the payroll item as the store held it
};

class CItemToPayItem {
public:
    // Reads the stored mappings and listens for deleted list entries.
    explicit CItemToPayItem(store::TFCoreDataAccess& connection);
    ~CItemToPayItem();
    CItemToPayItem(const CItemToPayItem&) = delete;
    CItemToPayItem& operator=(const CItemToPayItem&) = delete;

    // Maps the service item to the payroll item; false for item 0 (or when memory is short).
    bool SetPayItemForItem(int16_t item, int16_t payItem);
    // The payroll item mapped to the service item; -1 for none.
    int16_t PayItemForItem(int16_t item) const;
    void PayrollItemDeleted(int16_t payItem);
    void ServiceItemDeleted(int16_t item);
    // Whether the map differs from what the store holds.
    bool IsDirty() const;
    bool Read();
    // Replaces the stored records by the map in one store transaction; false, and still dirty, when the
    // transaction is refused or does not commit.
    bool Write();
    // Stops listening, writes when dirty and empties the map.
    void Close();

    const std::vector<ItemToPayItem>& entries() const { return entries_; }
    int16_t storedCount() const { return storedCount_; }

private:
    // Where the item is or belongs, and whether it is there.
    std::pair<size_t, bool> FindItem(int16_t item) const;
    void listDeleted(const TFNotice& notice);

    store::TFCoreDataAccess& connection_;
    std::vector<ItemToPayItem> entries_;
    int16_t storedCount_ = 0;
    std::unique_ptr<NotificationForwarder> forwarder_;
};

// The shared map of the open company, made (and read) on first use.
CItemToPayItem* ItemToPayItemSingleton(store::TFCoreDataAccess& connection);
// Writes the shared map when it differs from the store (a backup of the open company takes it along);
// true when nothing was left unwritten.
bool ItemToPayItemWritePending();
// Closes the shared map and drops it: the company file is closing.
void ItemToPayItemTermMod();
// Connects the map to time entry (a payroll item chosen for a timecard line is remembered) and to the
// company's close.
void InstallItemToPayItemHooks();
