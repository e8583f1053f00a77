/*
 * Finds the downloaded transactions of one bank account that are neither accepted nor deleted, to
 * report whether there are any or to mark them as deleted. Both functions build their request with
 * pendingOf, so they agree on what counts as pending. InstallPendingDownloadsHook makes the
 * dropping available to account code through a function slot in AccntServices.
 */
#include "banking/PendingDownloads.h"

#include "lists/engine/EdListCompanyStore.h"
#include "lists/kinds/AccntServices.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

namespace banking {

namespace {

// A null number or type is compared as an empty text. The type is upper-cased before the
// comparison, so "checking" looks for "CHECKING"; bid and number are used as given.
store::FetchRequest pendingOf(const QString& bid, const QString& number, const QString& type) {
    return store::FetchRequest(
        cOlbTransactionsTableID,
        store::Predicate::format(QStringLiteral("fiBID == %@ AND accepted != YES AND deleted != YES AND "
                                                "fiAccountNumber == %@ AND fiAccountType == %@"),
                                 {bid, number.isNull() ? QStringLiteral("") : number,
                                  type.isNull() ? QStringLiteral("") : type.toUpper()}));
}

} // namespace

std::optional<bool> HasPendingDownloads(store::TFCoreDataAccess& connection, const QString& bid,
                                        const QString& number, const QString& type) {
    store::Context* context = connection.managedObjectContext();
    // No value means that the question could not be answered, which callers must keep apart from
    // false, the answer that nothing is pending.
    if (!context)
        return std::nullopt;
    store::FetchRequest request = pendingOf(bid, number, type);
    // Only existence matters, so the count may stop at one.
    request.limit = 1;
    store::Error error;
    const qint64 count = context->count(request, &error);
    if (count < 0 || error.isSet())
        return std::nullopt;
    return count > 0;
}

bool DropPendingDownloads(store::TFCoreDataAccess& connection, const QString& bid, const QString& number,
                          const QString& type) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return false;
    store::Error error;
    const auto pending = context->fetch(pendingOf(bid, number, type), &error);
    // Checked before any object is touched, so a failed fetch marks nothing.
    if (error.isSet())
        return false;
    // Sets a flag and leaves the objects in the store. The flag takes them out of pendingOf's
    // condition, so a second call finds nothing more and still returns true. Nothing is saved
    // here; the changes stay in the context.
    for (const store::ObjectPtr& download : pending)
        download->setValue(u"deleted", true);
    return true;
}

void InstallPendingDownloadsHook() {
    // The function captures nothing and finds the store from the connection at each call, so it is
    // not tied to one company file. A connection without store access gives false, the same answer
    // as a failed drop.
    AccntServices().dropPendingDownloads = [](EdListConnection* c, const QString& bid, const QString& number,
                                              const QString& type) {
        store::TFCoreDataAccess* access = EdListStoreAccess(c);
        return access && DropPendingDownloads(*access, bid, number, type);
    };
}

} // namespace banking
