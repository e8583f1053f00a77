/*
 * Decides whether a role may use an item and keeps the tool tip in step with the answer. For a
 * user the roles are tried in order: a refusing role adds the suffix, and a later granting role
 * takes it off again.
 */
#include "users/PermissionItem.h"

namespace {

void markToolTip(PermissionItem& item, const QString& suffix, bool refused) {
    QString tip = item.toolTip();
    const QString before = tip;
    // Removing first keeps the suffix from piling up over repeated checks.
    tip.remove(suffix);
    if (refused) {
        tip.append(suffix);
    }
    if (tip != before) {
        item.setToolTip(tip);
    }
}

} // namespace

bool itemValidationCheckWithCurUserType(PermissionItem& item, const QString& roleType, bool forceMUDisabled,
                                        bool sharedFile) {
    bool passes = true;
    const QVariantMap permissions = item.tfPermissions();
    if (!permissions.isEmpty()) {
        // A role missing from the map yields an invalid variant, which reads as false, so it is
        // refused.
        passes = permissions.value(roleType).toBool();
        markToolTip(item, kNotAvailableForUserToolTipSuffix, !passes);
    }
    const QVariantMap multiUser = item.tfMultiUser();
    if (sharedFile && !multiUser.isEmpty()) {
        const bool disabled = forceMUDisabled || multiUser.value(QStringLiteral("muDisabled")).toBool();
        markToolTip(item, kNotAvailableInMultiUserToolTipSuffix, disabled);
        passes = passes && !disabled;
    }
    return passes;
}

bool itemValidationCheckForUser(PermissionItem& item, const TFUserMO& user, bool sharedFile) {
    // The empty role type still passes items without permission entries.
    if (user.roles.isEmpty()) {
        return itemValidationCheckWithCurUserType(item, QString(), false, sharedFile);
    }
    for (const TFRoleMO& role : user.roles) {
        if (itemValidationCheckWithCurUserType(item, role.roleType, false, sharedFile)) {
            return true;
        }
    }
    return false;
}
