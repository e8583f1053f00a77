#pragma once

#include "users/PermissionItem.h"
#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersCompanyStore.h"
#include "users/UsersError.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Transaction views that the rights checks know by number.
enum : int {
    kFirstTransView = 0,
    kLastTransView = 30,
    kUnusedTransView = 11,    // no transactions of this view exist
    kItemAdjustmentView = 18, // refused in a shared company file
};

// The action of using a list entry.
inline constexpr const char* kUseItem = "kUseItem";

// A store object as the rights checks see it: its kind and record number.
struct AccessSubject {
    enum class Kind { Account, MemorizedTransaction, Other };
    Kind kind = Kind::Other;
    int32_t recNum = 0;
};

// A transaction line as the rights checks see it.
struct TargetAccess {
    int view = 0;
    int32_t accnt = 0;        // 0 when none
    int32_t siblingAccnt = 0; // 0 when none
};

// What the closing-date password prompt is told.
struct ClosingDatePasswordRequest {
    int action = 0;       // kTransActionEdit, ...
    int recordOrFlag = 0; // the transaction's header record number, or the caller's flag
    QDate closingDate;
};

// Asks the user for the closing-date password. Registered by the application; tests register their own.
class ClosingDatePasswordPrompter {
public:
    virtual ~ClosingDatePasswordPrompter() = default;
    // Shows the prompt; `accept` tells whether an entry is the password. True once an entry was accepted,
    // false when the user gave up.
    virtual bool askClosingDatePassword(const ClosingDatePasswordRequest& request,
                                        const std::function<bool(const QString&)>& accept) = 0;
};

// The users and access rights of the open company. A company without user accounts has one user, the
// administrator that the manager makes itself (phantomUser), with a UUID kept with the company file.
// Every check looks the current user's roles up in the rights table; without a current user it refuses.
//
// The company document attaches its store on open, then logs the user in:
//     mgr.attachCompany(&store);
//     auto user = mgr.migrateExistingData();
//     mgr.setCurrentUser(user ? user : mgr.phantomUser());
// and detaches on close. Main thread only.
class UsersMgr {
public:
    UsersMgr();
    ~UsersMgr();
    UsersMgr(const UsersMgr&) = delete;
    UsersMgr& operator=(const UsersMgr&) = delete;

    static UsersMgr& sharedInstance();

    // Company file. The store is not owned and must outlive the attachment. Attaching logs the current user
    // out and makes sure the administrator has a UUID kept with the file; false (with the error) when a new
    // UUID could not be kept, in which case the new UUID still serves this session.
    bool attachCompany(UsersCompanyStore* store, UsersError* error = nullptr);
    void detachCompany();
    // Whether the last attach made the administrator's UUID (the file had none).
    bool madeAdministratorUUID() const { return m_madeAdministratorUUID; }
    // True when the open company file is shared by several users.
    bool isSharedFile() const;

    // Users.
    std::shared_ptr<TFUserMO> currentUser() const { return m_currentUser; }
    void setCurrentUser(std::shared_ptr<TFUserMO> user) { m_currentUser = std::move(user); }
    // True when the company file holds user accounts of its own.
    bool hasUsers() const;
    // The administrator of a company without users; the same object until the company changes.
    std::shared_ptr<TFUserMO> phantomUser();
    // The user who logged in to the company file about to open (the login window); the open makes that
    // user the current one. Taken once.
    void setLoggedInUser(std::shared_ptr<TFUserMO> user) { m_loggedIn = std::move(user); }
    std::shared_ptr<TFUserMO> takeLoggedInUser() { return std::exchange(m_loggedIn, nullptr); }
    bool hasLoggedInUser() const { return bool(m_loggedIn); }
    // The user that the passwords of an older file turn into; none, as older passwords make no users here.
    std::shared_ptr<TFUserMO> migrateExistingData() { return nullptr; }
    // Finishes the migration after the open; nothing to finish without migrated users.
    void processMigrationDict() {}
    // The administrator that sharing the file needs; sharing is not available, so always none with the error.
    std::shared_ptr<TFUserMO> autoCreateAdminForMUWithError(UsersError* error) const;

    // Roles of the current user.
    bool checkCurrentUserForRole(const QString& roleType) const;
    // How many of the role types the current user holds; 0 when none.
    int checkCurrentUserForRoles(const QStringList& roleTypes) const;

    // Rights.
    const RightsTable& rightsTable() const { return m_rights; }
    void setRightsTable(RightsTable rights) { m_rights = std::move(rights); }
    // The one check every other check goes through.
    bool currentUserMay(RightArea area, int64_t id) const;
    // None when the current user may open transactions of the view, else the refusal to present.
    std::optional<UsersError> userHasAccessToView(int view) const;
    // The views (0 to 30 but 11) that userHasAccessToView allows.
    QSet<int> allowedViewsForCurrentUser() const;
    // Whether the current user may open the entries of the list of this type.
    bool userHasAccessToEdlist(int edlistType) const;
    // Whether the current user may see the object's amounts; true for objects that are neither accounts nor
    // memorized transactions.
    bool userHasAccess(const AccessSubject& subject) const;
    // Whether the current user may perform the action on the object: kUseItem (using an entry, as a list
    // window's Use and a register's opening do) asks the account or memorized-transaction rights; an
    // action without checks of its own is refused for those kinds. Other kinds allow every action.
    bool userCanPerformAction(const QString& action, const AccessSubject& subject) const;
    // Whether the current user may see the line: its view and its accounts.
    bool targetIsValidForCurrentUser(const TargetAccess& line) const;
    // Whether the current user may run the standard report.
    bool checkUserTypeForReport(int reportNumber) const;
    // The final enable or disable of a menu item, toolbar item or control for the current user.
    bool userValidationForItem(PermissionItem& item) const;
    // Whether the current user may see a snapshot widget of the type (0-13): administrators all of them,
    // everyone reminders, to-dos and notes, the others by role; no type outside 0-13.
    bool userHasAccessToWidget(int type) const;

    // Closing date. The password is kept only as a salted hash and never logged.
    QDate closingDate() const;
    bool hasClosingDatePassword() const;
    bool matchesClosingDatePassword(const QString& password) const;
    // Keeps the closing date with its password (an empty password sets none); false with the error when it
    // could not be kept, and the previous date and password stay.
    bool setClosingDate(const QDate& date, const QString& password, UsersError* error = nullptr);
    // The rights and closing-date checks of an action on a transaction with these dates (null dates are
    // ignored). Asks for the closing-date password when a date is on or before the closing date.
    bool passwordTransAvailable(int action, int recordOrFlag, const QDate& oldDate,
                                const QDate& newDate) const;
    // The closing-date check alone.
    bool passwordDateTransAvailable(int action, int recordOrFlag, const QDate& oldDate,
                                    const QDate& newDate) const;
    // Password prompts are suppressed while the counter is above 0; a check that needs one then refuses.
    void passwordDisable() { ++m_promptsOff; }
    void passwordEnable();
    bool passwordPromptsSuppressed() const { return m_promptsOff > 0; }
    // Not owned; nullptr removes it. Without a prompter a check that needs the password refuses.
    void setPasswordPrompter(ClosingDatePasswordPrompter* prompter) { m_prompter = prompter; }

    // The splash window of a multi-user start; kept here so that the open can close it.
    QObject* muSplashWindowController() const { return m_muSplash.data(); }
    void setMuSplashWindowController(QObject* controller) { m_muSplash = controller; }

private:
    UsersCompanyStore& store() const;
    bool makePhantom(UsersError* error);

    mutable MemoryUsersCompanyStore m_memoryStore;
    UsersCompanyStore* m_store = nullptr;
    std::shared_ptr<TFUserMO> m_phantom;
    bool m_madeAdministratorUUID = false;
    std::shared_ptr<TFUserMO> m_currentUser;
    std::shared_ptr<TFUserMO> m_loggedIn;
    RightsTable m_rights = RightsTable::standard();
    ClosingDatePasswordPrompter* m_prompter = nullptr;
    int m_promptsOff = 0;
    QPointer<QObject> m_muSplash;
};

// The checks as the transaction code calls them, on the shared manager.
bool PasswordTransAvailable(int action, int recordOrFlag, const QDate& oldDate, const QDate& newDate);
bool PasswordDateTransAvailable(int action, int recordOrFlag, const QDate& oldDate, const QDate& newDate);
void PasswordDisable();
void PasswordEnable();
