#pragma once

// The downloaded transactions of an account that the user has not handled yet: not accepted, not deleted,
// of the account's institution, number and online type (upper case). Turning an account's downloading
// off deletes them, inside the account save's own store transaction.

#include <QString>

#include <optional>

namespace store {
class TFCoreDataAccess;
}

namespace banking {

// Whether any is stored; none when the store cannot be read.
std::optional<bool> HasPendingDownloads(store::TFCoreDataAccess& connection, const QString& bid,
                                        const QString& number, const QString& type);
// Marks every one deleted on the connection (the caller commits); false when they could not be read.
bool DropPendingDownloads(store::TFCoreDataAccess& connection, const QString& bid, const QString& number,
                          const QString& type);
// The accounts list's save calls this to delete them when the settings window switched downloading off.
void InstallPendingDownloadsHook();

} // namespace banking
