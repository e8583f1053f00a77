/*
 * Reads the user entries of a company file's metadata, builds such entries, and checks a typed
 * name and password against them. Both directions use the same dictionary keys, so a key changed
 * in one must change in the other. The constructor reads the entries once, and logIn then works on
 * those copies until a user is found or the tries run out.
 */
#include "users/UserLogin.h"

#include "core/base/AppServices.h"

#include <QUuid>

namespace {

// Sets userID only once the name has proved non-empty, which is what lets userNames and logIn
// dereference it unchecked.
std::optional<LoginUser> UserFromEntry(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    LoginUser u;
    u.user.userUUID = m.value(QStringLiteral("userUUID")).toString();
    const QString name = m.value(QStringLiteral("userID")).toString().trimmed();
    u.verifier = m.value(QStringLiteral("passwordVerifier")).toString();
    // QUuid::fromString gives a null UUID for malformed text, so one test covers missing and
    // unreadable values.
    if (QUuid::fromString(u.user.userUUID).isNull() || name.isEmpty() ||
        !PasswordVerifier::isWellFormed(u.verifier))
        return std::nullopt;
    u.user.userID = name;
    u.user.isAdmin = m.value(QStringLiteral("isAdmin")).toBool();
    for (const QVariant& r : m.value(QStringLiteral("roles")).toList()) {
        const QVariantMap role = r.toMap();
        const QString type = role.value(QStringLiteral("roleType")).toString();
        // A role without a type is dropped, but the user stays.
        if (!type.isEmpty())
            u.user.roles.append({type, role.value(QStringLiteral("roleName")).toString()});
    }
    return u;
}

} // namespace

QVariantMap LoginUserEntry(const TFUserMO& user, const QString& password, int iterations) {
    const QString verifier = PasswordVerifier::make(password, iterations);
    if (verifier.isEmpty())
        return {};
    QVariantList roles;
    for (const TFRoleMO& r : user.roles)
        roles.append(
            QVariantMap{{QStringLiteral("roleType"), r.roleType}, {QStringLiteral("roleName"), r.roleName}});
    return {{QStringLiteral("userUUID"), user.userUUID},
            {QStringLiteral("userID"), user.userID.value_or(QString())},
            {QStringLiteral("passwordVerifier"), verifier},
            {QStringLiteral("isAdmin"), user.isAdmin},
            {QStringLiteral("roles"), roles}};
}

UserLoginClient::UserLoginClient(const QVariantList& usersMetaData) {
    for (const QVariant& v : usersMetaData)
        if (std::optional<LoginUser> u = UserFromEntry(v))
            m_users.push_back(std::move(*u));
}

QStringList UserLoginClient::userNames() const {
    QStringList names;
    for (const LoginUser& u : m_users)
        names << *u.user.userID;
    return names;
}

bool UserLoginClient::logIn(const QString& name, const QString& password) {
    // Once decided, the outcome stands: later calls neither check the password nor count.
    if (m_user || m_error)
        return bool(m_user);
    const QString wanted = name.trimmed();
    // A wrong password does not end the search, so names differing only in case each get their
    // turn.
    for (const LoginUser& u : m_users)
        if (u.user.userID->compare(wanted, Qt::CaseInsensitive) == 0 &&
            PasswordVerifier::verify(password, u.verifier)) {
            m_user = std::make_shared<TFUserMO>(u.user);
            m_user->lastLogIn = AppServices::now().toUTC();
            return true;
        }
    // Counted once per call, however many names matched: two wrong tries give 1 and 2, the third
    // gives 3 and sets the error.
    if (++m_attempts >= kMaxAttempts)
        m_error = TFError::errorWithDescription(
            QStringLiteral(
                "The company file was not opened: the user name or password was not right %1 times.")
                .arg(kMaxAttempts),
            QStringLiteral(
                "Nothing in the company file was changed. Ask its administrator for your user name and "
                "password."));
    return false;
}
