/*
 * Creates, copies and numbers online-banking settings. A fresh or copied object carries no request
 * id of its own, and numbering asks the store for the highest number in use, so it depends on an
 * open managed object context.
 */
#include "banking/FIAccountSettingsStore.h"

#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

namespace banking {

FIAccountSettings NewFIAccountSettings() {
    FIAccountSettings settings;
    settings.accountUserID = QStringLiteral("");
    settings.accountUserPass = QStringLiteral("");
    settings.myLastUUID = QStringLiteral("");
    settings.clientUID = QStringLiteral("");
    return settings;
}

FIAccountSettings CopyFIAccountSettings(const FIAccountSettings* settings) {
    if (!settings)
        return NewFIAccountSettings();
    FIAccountSettings copy = *settings;
    copy.requestTRNUID = QString();
    return copy;
}

std::optional<int32_t> NextAvailFIAccountRecNum(store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    if (!context)
        return std::nullopt;
    // Sorting downwards with a limit of 1 fetches just the highest record. With 1, 2 and 7 stored
    // the result is 8: gaps are not refilled. Nothing is reserved, so a second call before a save
    // gives the same number.
    store::FetchRequest request(cFiAccountSettingsTableID);
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), false, QString()}};
    request.limit = 1;
    store::Error error;
    const auto highest = context->fetch(request, &error);
    if (error.isSet())
        return std::nullopt;
    if (highest.empty())
        return 1;
    return highest.front()->value(QStringLiteral("recNum")).toInt() + 1;
}

} // namespace banking
