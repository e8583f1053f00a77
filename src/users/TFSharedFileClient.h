#pragma once

#include "users/UsersError.h"

#include <QString>
#include <QUrl>

#include <memory>

// The client side of a company file served to several users. This build serves no files: there is never a
// client, and a company document without one works single-user.
class TFSharedFileClient {
public:
    virtual ~TFSharedFileClient() = default;

    // A connection to the served file; always none here, with the error to present.
    static std::unique_ptr<TFSharedFileClient> shareFileAtRemoteURL(const QUrl& remoteURL,
                                                                    const QString& service, QUrl* localURL,
                                                                    const QString& loginUserID,
                                                                    UsersError* error);
};

// This computer as the multi-user protocol names it.
class TFNetworkMonitor {
public:
    static QString hostName();
    // The protocol's form of a raw host name: ".local" added to a name without a dot.
    static QString hostNameFrom(const QString& rawName);
};
