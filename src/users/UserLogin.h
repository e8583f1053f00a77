#pragma once

// The users a company file lists in its metadata ("kUsersMetaData"), each with the verifier of its
// password, and the login of one of them before the file opens. A listed user is a dictionary:
//   "userUUID" (text), "userID" (the user's name), "passwordVerifier" (PasswordVerifier's stored form),
//   "isAdmin" (boolean), "roles" (an array of {"roleType", "roleName"}).
// Entries without a UUID, a name or a well-formed verifier are left out: nobody logs in through them.

#include "core/base/Exceptions.h"
#include "users/PasswordVerifier.h"
#include "users/TFUserMO.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

struct LoginUser {
    TFUserMO user;
    QString verifier;
};

// The metadata entry of a user whose password is `password`; empty when no verifier could be made.
QVariantMap LoginUserEntry(const TFUserMO& user, const QString& password,
                           int iterations = PasswordVerifier::kDefaultIterations);

class UserLoginClient {
public:
    static constexpr int kMaxAttempts = 3;

    explicit UserLoginClient(const QVariantList& usersMetaData);

    const std::vector<LoginUser>& users() const { return m_users; }
    QStringList userNames() const;
    // True, with the user, when the name (in any case) and the password match a listed user. A wrong try
    // counts; the third ends the login with error().
    bool logIn(const QString& name, const QString& password);
    int attempts() const { return m_attempts; }
    bool failed() const { return m_error.has_value(); }
    std::shared_ptr<TFUserMO> user() const { return m_user; }
    // The login's error once it failed; none while tries are left or after a cancel.
    const std::optional<TFError>& error() const { return m_error; }

private:
    std::vector<LoginUser> m_users;
    std::shared_ptr<TFUserMO> m_user;
    std::optional<TFError> m_error;
    int m_attempts = 0;
};
