/*
 * Checks how an item's permission and multi-user flags decide whether a user may have it, and how
 * the outcome is written into its tooltip. The check both returns a verdict and edits the item, so
 * the tests compare the two together. Marks are suffixes after the item's own text, and a repeated
 * check has to leave the same text behind. One entry point takes a whole user with roles, the
 * other a single role type and a force flag.
 */
#include "users/PermissionItem.h"
#include "users/UserRights.h"

#include <gtest/gtest.h>

namespace {

// Holds its flags and tooltip in plain public fields, so a test can set them directly and read
// back what the check wrote through setToolTip.
class FakeItem final : public PermissionItem {
public:
    QVariantMap permissions;
    QVariantMap multiUser;
    QString tip = QStringLiteral("Pay Bills");

    QVariantMap tfPermissions() const override { return permissions; }
    QVariantMap tfMultiUser() const override { return multiUser; }
    QString toolTip() const override { return tip; }
    void setToolTip(const QString& toolTip) override { tip = toolTip; }
};

// Uses the type as both values of each role; an empty list gives a user with no roles.
TFUserMO userWithRoles(const QStringList& roleTypes) {
    TFUserMO user;
    for (const QString& type : roleTypes) {
        user.roles.append(TFRoleMO{type, type});
    }
    return user;
}

TEST(PermissionItem, RoleByRoleWithToolTipMarks) {
    const QString userSuffix = kNotAvailableForUserToolTipSuffix;
    const QString muSuffix = kNotAvailableInMultiUserToolTipSuffix;
    struct Case {
        const char* name;
        QVariantMap permissions;
        QVariantMap multiUser;
        QStringList roles;
        bool shared;
        bool passes;
        QString tip;
    };
    const QVariantMap arOnly{{kARUserRoleType, true}};
    const QVariantMap arAndAdmin{{kARUserRoleType, true}, {kAdminRoleType, true}};
    const QVariantMap muOff{{QStringLiteral("muDisabled"), true}};
    // An empty permission map admits the role, but a map that lacks it refuses. With only the AR
    // role granted, a user holding AP and AR passes, since one granted role is enough. When both
    // refusals apply, the user mark comes before the multi-user mark.
    const Case cases[] = {
        {"no permissions: every role", {}, {}, {kAdminRoleType}, false, true, "Pay Bills"},
        {"granted role", arAndAdmin, {}, {kAdminRoleType}, false, true, "Pay Bills"},
        {"role not granted", arOnly, {}, {kAdminRoleType}, false, false, "Pay Bills" + userSuffix},
        {"role granted false",
         QVariantMap{{kAdminRoleType, false}},
         {},
         {kAdminRoleType},
         false,
         false,
         "Pay Bills" + userSuffix},
        {"a later role grants", arOnly, {}, {kAPRoleType, kARUserRoleType}, false, true, "Pay Bills"},
        {"no roles are checked as none", arOnly, {}, {}, false, false, "Pay Bills" + userSuffix},
        {"multi-user flags ignored when not shared", {}, muOff, {kAdminRoleType}, false, true, "Pay Bills"},
        {"disabled when shared", {}, muOff, {kAdminRoleType}, true, false, "Pay Bills" + muSuffix},
        {"both refusals", arOnly, muOff, {kAdminRoleType}, true, false, "Pay Bills" + userSuffix + muSuffix},
    };
    for (const Case& c : cases) {
        // A new item for each case, because the check changes the tooltip and marks would
        // otherwise carry over.
        FakeItem item;
        item.permissions = c.permissions;
        item.multiUser = c.multiUser;
        const TFUserMO user = userWithRoles(c.roles);
        EXPECT_EQ(itemValidationCheckForUser(item, user, c.shared), c.passes) << c.name;
        EXPECT_EQ(item.tip, c.tip) << c.name;
        // Checking again neither repeats nor loses a mark.
        EXPECT_EQ(itemValidationCheckForUser(item, user, c.shared), c.passes) << c.name;
        EXPECT_EQ(item.tip, c.tip) << c.name;
    }
}

TEST(PermissionItem, MarksComeOffWhenTheItemPassesAgain) {
    FakeItem item;
    item.permissions = {{kAdminRoleType, true}};
    item.multiUser = {{QStringLiteral("muDisabled"), false}};
    // Starts with both marks already in place, as two earlier refusals would leave them.
    item.tip += kNotAvailableForUserToolTipSuffix + kNotAvailableInMultiUserToolTipSuffix;
    // The force flag is on here too, but the file is not shared, so it has no effect and both
    // marks are removed.
    EXPECT_TRUE(itemValidationCheckWithCurUserType(item, kAdminRoleType, false, true));
    EXPECT_EQ(item.tip, QStringLiteral("Pay Bills"));
    // The force flag refuses a shared-file item whatever its own flag says.
    EXPECT_FALSE(itemValidationCheckWithCurUserType(item, kAdminRoleType, true, true));
    // The role is still granted, so only the multi-user mark returns.
    EXPECT_EQ(item.tip, QStringLiteral("Pay Bills") + kNotAvailableInMultiUserToolTipSuffix);
}

} // namespace
