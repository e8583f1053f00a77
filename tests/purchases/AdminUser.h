#pragma once
// An administrator as the current user for the life of the object; the user before comes back.

#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <memory>

class AdminUser {
public:
    AdminUser() : before_(UsersMgr::sharedInstance().currentUser()) {
        auto admin = std::make_shared<TFUserMO>();
        admin->isAdmin = true;
        admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
        UsersMgr::sharedInstance().setCurrentUser(admin);
    }
    ~AdminUser() { UsersMgr::sharedInstance().setCurrentUser(before_); }
    AdminUser(const AdminUser&) = delete;
    AdminUser& operator=(const AdminUser&) = delete;

private:
    std::shared_ptr<TFUserMO> before_;
};
