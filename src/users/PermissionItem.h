#pragma once

#include "users/TFUserMO.h"

#include <QString>
#include <QVariantMap>

// A menu item, toolbar item or control as the rights checks see it. The window layer adapts its items.
class PermissionItem {
public:
    virtual ~PermissionItem() = default;
    // Role type -> true for the roles that grant the item; no entries means every role may use it.
    virtual QVariantMap tfPermissions() const = 0;
    // Multi-user state: "muDisabled" -> true when the item is unavailable in a shared company file.
    virtual QVariantMap tfMultiUser() const = 0;
    virtual QString toolTip() const = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
};

inline const QString kNotAvailableForUserToolTipSuffix =
    QStringLiteral(" (Not available with your user settings) ");
inline const QString kNotAvailableInMultiUserToolTipSuffix =
    QStringLiteral(" (Not available in multiuser mode) ");

// Whether the item may be used by a holder of the role type; marks the item's tool tip while it may not.
bool itemValidationCheckWithCurUserType(PermissionItem& item, const QString& roleType, bool forceMUDisabled,
                                        bool sharedFile);
// Whether one of the user's roles may use the item (a user without roles is checked as no role).
bool itemValidationCheckForUser(PermissionItem& item, const TFUserMO& user, bool sharedFile);
