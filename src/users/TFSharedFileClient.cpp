/*
 * Refuses to open shared company files, and forms the host name of this computer.
 */
#include "users/TFSharedFileClient.h"

#include "users/MultiUser.h"

#include <QSysInfo>

std::unique_ptr<TFSharedFileClient> TFSharedFileClient::shareFileAtRemoteURL(const QUrl&, const QString&,
                                                                             QUrl*, const QString&,
                                                                             UsersError* error) {
    // The error pointer may be null; the null client then is the only sign of refusal.
    if (error) {
        *error = UsersError{VeravorAvidaMultiUserErrorDomain,
                            kMultiUserUnavailableError,
                            {},
                            QStringLiteral("Company files shared by other users cannot be opened.")};
    }
    return nullptr;
}

QString TFNetworkMonitor::hostName() {
    return hostNameFrom(QSysInfo::machineHostName());
}

QString TFNetworkMonitor::hostNameFrom(const QString& rawName) {
    // Tested first, or an empty name would become just ".local". Otherwise "office" becomes
    // "office.local", while "office.lan" stays unchanged.
    if (rawName.isEmpty()) {
        return QStringLiteral("no computer name");
    }
    return rawName.contains(QLatin1Char('.')) ? rawName : rawName + QStringLiteral(".local");
}
