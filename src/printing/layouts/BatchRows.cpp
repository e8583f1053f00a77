/*
 * Filters the save notices of other contexts and merges those that qualify into the list's own
 * context.
 */
#include "printing/layouts/BatchRows.h"

#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QVariant>

bool BatchMergeOtherSave(store::Context* mine, const store::SaveNotice& notice) {
    if (!mine || !notice.context || notice.context == mine ||
        !store::TFCoreDataAccessHelper::isTFContext(notice.context))
        return false;
    // A missing tfMultiUser map or key reads as false, so a save without the mark counts as local.
    const QVariant remote = notice.context->userInfo()
                                .value(QStringLiteral("tfMultiUser"))
                                .toMap()
                                .value(store::kRemoteCommitContextKey);
    if (remote.toBool())
        return false;
    store::updateManagedObjectContextFromContextDidSaveNotification(*mine, notice);
    return true;
}
