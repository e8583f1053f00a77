#pragma once

// The user's online disk: an account, a session on its disk, and the transactions they start. The one
// backend speaks WebDAV over https (plain http only to a loopback host) with its own network manager per
// transaction, in the thread that starts it; an asynchronous transaction moves on while that thread runs
// its events (the wait for it pauses in an event loop), a synchronous one finishes before it returns.
// Every request gives up after 60 s without progress.

#include "helpers/PassPhrase.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace helpers {

enum DiskTransactionState {
    kDMTransactionActive = 1,
    kDMTransactionRunning = 2,
    kDMTransactionSuccessful = 3,
    kDMTransactionAborted = 4,
    kDMTransactionHadError = 5,
};
// The error type of a transaction that met no server (no connection, time-out, no such host).
inline constexpr int kDMNetworkError = 103;
// The answers of validateCredentials.
inline constexpr int kDMCredentialsValid = 1;
inline constexpr int kDMCredentialsRefused = 101;
// The service that an account with an online disk offers.
inline constexpr char kDMiDiskService[] = "OnlineDisk";
// Keys of the results: a listing's entries, and the quota.
inline constexpr char kDMDisplayName[] = "displayName";
inline constexpr char kDMLastModified[] = "lastModified";
inline constexpr char kDMiDiskQuotaInBytes[] = "quotaInBytes";
inline constexpr char kDMiDiskSpaceUsedInBytes[] = "spaceUsedInBytes";
// The longest reply of a listing or a quota query.
inline constexpr qint64 kMaxDavReplyBytes = 4 * 1024 * 1024;

class DiskTransaction {
public:
    virtual ~DiskTransaction() = default;
    virtual int transactionState() const = 0;
    virtual void abort() = 0;
    // A listing: a list of maps; a download: the data; a quota: a map; the services: a list of names.
    virtual QVariant result() const = 0;
    virtual int errorType() const = 0;
    virtual int httpStatusCode() const = 0;
    // The online path the transaction concerns.
    virtual QString uri() const = 0;
    bool isSuccessful() const { return transactionState() == kDMTransactionSuccessful; }
};
using Transaction = std::shared_ptr<DiskTransaction>;

class OnlineDiskSession {
public:
    virtual ~OnlineDiskSession() = default;
    virtual void setIsSynchronous(bool synchronous) = 0;
    virtual Transaction listCollectionAtPath(const QString& path) = 0;
    virtual Transaction getDataAtPath(const QString& path) = 0;
    virtual Transaction putLocalFileAtPath(const QString& localPath, const QString& path) = 0;
    // Replaces what is at the destination.
    virtual Transaction moveResourceAtPath(const QString& from, const QString& to) = 0;
    virtual Transaction deleteResourceAtPath(const QString& path) = 0;
    virtual Transaction createDirectoryAtPath(const QString& path) = 0;
    virtual Transaction quotaAttributes() = 0;
};

class OnlineAccount {
public:
    virtual ~OnlineAccount() = default;
    // Synchronous: kDMCredentialsValid, kDMCredentialsRefused, kDMNetworkError or another status.
    virtual int validateCredentials() = 0;
    virtual Transaction servicesAvailableForAccount() = 0;
    virtual void setIsSynchronous(bool synchronous) = 0;
    virtual std::unique_ptr<OnlineDiskSession> makeSession() = 0;
};

// The utility's settings of the online disk, and the keyring entry of its password.
inline constexpr char kOnlineDiskAddressKey[] = "OnlineDiskAddress";
inline constexpr char kOnlineDiskUserKey[] = "OnlineDiskUser";
inline constexpr char kOnlineDiskSignUpKey[] = "OnlineDiskSignUpAddress";
inline constexpr char kOnlineDiskKeyringService[] = "Tallyfold online disk";

// https, or http to a loopback host.
bool IsAllowedDiskAddress(const QUrl& address);
// The account of the utility's settings (main thread): none when the address or the user is not set, the
// address is not allowed, or the keyring holds no password for the user.
std::unique_ptr<OnlineAccount> AccountFromPreferences(SecretStore* keyring = nullptr);
std::unique_ptr<OnlineAccount> MakeWebDavAccount(const QUrl& address, const QString& user,
                                                 const SecretBytes& password);
// The time-out without progress of every request (tests shorten it).
int& OnlineDiskTimeoutMs();

// One response of a PROPFIND reply.
struct DavEntry {
    QString path;        // decoded path of the href
    QString displayName; // the displayname, else the path's last segment
    QDateTime lastModified;
    bool isCollection = false;
    std::optional<qint64> usedBytes, availableBytes;
};
// Reads a PROPFIND multistatus reply (no DTD, at most kMaxDavReplyBytes); nullopt when it is none.
std::optional<std::vector<DavEntry>> ReadDavListing(const QByteArray& xml);

} // namespace helpers
