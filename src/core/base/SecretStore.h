#pragma once

// Where the program keeps passwords: generic-password items named by a service and an account. The user's
// keyring (a Secret Service on the session bus) keeps them across runs; without one, an in-memory store
// keeps them for the session only and callers tell the user that the password cannot be remembered.
// Passwords are never written to a file by this layer and never logged.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Status codes of the keychain calls (0 success).
namespace KeychainStatus {
inline constexpr int32_t kOK = 0;
inline constexpr int32_t kIOError = -36;
inline constexpr int32_t kParam = -50;
inline constexpr int32_t kNotAvailable = -25291;
inline constexpr int32_t kDuplicateItem = -25299;
inline constexpr int32_t kItemNotFound = -25300;
} // namespace KeychainStatus

struct StoredSecret {
    QString service;
    QString account;
    QString password;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // True when what is kept here outlives the program.
    virtual bool remembersAcrossRuns() = 0;
    // Adds an item; kDuplicateItem when the service and account have one already.
    virtual int32_t add(const QString& service, const QString& account, const QString& password) = 0;
    // The first item of the service and the account (any account for an empty one).
    virtual int32_t find(const QString& service, const QString& account, StoredSecret* found) = 0;
    // Replaces the password of the item of exactly this service and account.
    virtual int32_t replace(const QString& service, const QString& account, const QString& password) = 0;
    // Removes the item of exactly this service and account.
    virtual int32_t remove(const QString& service, const QString& account) = 0;
};

// Keeps items in memory, in the order they were added.
class InMemorySecretStore : public SecretStore {
public:
    ~InMemorySecretStore() override;
    bool remembersAcrossRuns() override { return false; }
    int32_t add(const QString& service, const QString& account, const QString& password) override;
    int32_t find(const QString& service, const QString& account, StoredSecret* found) override;
    int32_t replace(const QString& service, const QString& account, const QString& password) override;
    int32_t remove(const QString& service, const QString& account) override;
    std::size_t count() const { return items_.size(); }

private:
    std::vector<StoredSecret> items_;
};

// The user's keyring through the Secret Service. Nothing is asked of the session bus until the first call;
// when no Secret Service answers, every call answers kNotAvailable at once.
class SecretServiceStore : public SecretStore {
public:
    SecretServiceStore();
    ~SecretServiceStore() override;
    // Whether a Secret Service answered (asks it on the first call).
    bool available();
    bool remembersAcrossRuns() override { return available(); }
    int32_t add(const QString& service, const QString& account, const QString& password) override;
    int32_t find(const QString& service, const QString& account, StoredSecret* found) override;
    int32_t replace(const QString& service, const QString& account, const QString& password) override;
    int32_t remove(const QString& service, const QString& account) override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    bool probed_ = false;
};

// The user's keyring when a Secret Service answers, otherwise a store for this session (the fallback is
// noted once in the debug log).
class SystemSecretStore : public SecretStore {
public:
    SystemSecretStore();
    ~SystemSecretStore() override;
    bool remembersAcrossRuns() override;
    int32_t add(const QString& service, const QString& account, const QString& password) override;
    int32_t find(const QString& service, const QString& account, StoredSecret* found) override;
    int32_t replace(const QString& service, const QString& account, const QString& password) override;
    int32_t remove(const QString& service, const QString& account) override;

private:
    SecretStore& backend();
    std::unique_ptr<SecretServiceStore> keyring_;
    std::unique_ptr<InMemorySecretStore> session_;
    SecretStore* chosen_ = nullptr;
};

// The store that a null keychain stands for: the system store unless another was installed.
SecretStore& DefaultSecretStore();
// Installs a store (tests install an in-memory one); nullptr brings back the system store.
void SetDefaultSecretStore(std::shared_ptr<SecretStore> store);
