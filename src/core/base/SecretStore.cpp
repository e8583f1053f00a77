/*
 * Provides the session-only password store, the choice between it and the keyring, and the
 * process-wide default store. SystemSecretStore passes its calls through backend(), which decides
 * on first use and keeps that decision for the life of the object. DefaultSecretStore creates a
 * SystemSecretStore lazily when none is installed, so the bus is not asked until a password
 * operation needs it.
 */
#include "core/base/SecretStore.h"

#include "core/base/DebugLog.h"

#include <algorithm>

namespace {

// Overwrites a password's characters before its memory is given back.
void wipe(QString& s) {
    // QString shares its characters between copies. Detaching gives this string a buffer of its
    // own, so the zeros do not show up in other strings that hold the same text.
    s.detach();
    std::fill(s.begin(), s.end(), QChar(u'\0'));
    s.clear();
}

} // namespace

// ---- In memory -------------------------------------------------------------------------------------------

InMemorySecretStore::~InMemorySecretStore() {
    for (StoredSecret& item : items_)
        wipe(item.password);
}

int32_t InMemorySecretStore::add(const QString& service, const QString& account, const QString& password) {
    if (service.isEmpty())
        return KeychainStatus::kParam;
    // The comparison is exact and an empty account is a key like any other: ("Mail", "") and
    // ("Mail", "ann") can both be added.
    const auto same = [&](const StoredSecret& i) { return i.service == service && i.account == account; };
    if (std::any_of(items_.begin(), items_.end(), same))
        return KeychainStatus::kDuplicateItem;
    items_.push_back({service, account, password});
    return KeychainStatus::kOK;
}

int32_t InMemorySecretStore::find(const QString& service, const QString& account, StoredSecret* found) {
    const auto match = [&](const StoredSecret& i) {
        // With "ann" and then "bob" stored for "Mail", an empty account finds "ann", the item
        // added first, and the copy handed out names that account.
        return i.service == service && (account.isEmpty() || i.account == account);
    };
    const auto it = std::find_if(items_.begin(), items_.end(), match);
    if (it == items_.end())
        return KeychainStatus::kItemNotFound;
    if (found)
        *found = *it;
    return KeychainStatus::kOK;
}

int32_t InMemorySecretStore::replace(const QString& service, const QString& account,
                                     const QString& password) {
    for (StoredSecret& item : items_) {
        if (item.service == service && item.account == account) {
            // Wiped before the assignment, which would otherwise release the old characters
            // unchanged.
            wipe(item.password);
            item.password = password;
            return KeychainStatus::kOK;
        }
    }
    return KeychainStatus::kItemNotFound;
}

int32_t InMemorySecretStore::remove(const QString& service, const QString& account) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const StoredSecret& i) {
        return i.service == service && i.account == account;
    });
    if (it == items_.end())
        return KeychainStatus::kItemNotFound;
    // Must come before erase, which moves later items down over this one and leaves nothing to
    // wipe.
    wipe(it->password);
    items_.erase(it);
    return KeychainStatus::kOK;
}

// ---- The system's choice -----------------------------------------------------------------------------

SystemSecretStore::SystemSecretStore() = default;
SystemSecretStore::~SystemSecretStore() = default;

SecretStore& SystemSecretStore::backend() {
    // chosen_ points into one of the two owning members and never changes once set. Switching
    // later would hide passwords already saved in the other store.
    if (!chosen_) {
        keyring_ = std::make_unique<SecretServiceStore>();
        if (keyring_->available()) {
            chosen_ = keyring_.get();
        } else {
            // The keyring object has remembered its failed probe and would only answer
            // kNotAvailable, so it is dropped.
            keyring_.reset();
            session_ = std::make_unique<InMemorySecretStore>();
            chosen_ = session_.get();
            DebugPrint(
                QStringLiteral("No keyring service answered: passwords are kept for this session only.\n"));
        }
    }
    return *chosen_;
}

bool SystemSecretStore::remembersAcrossRuns() {
    return backend().remembersAcrossRuns();
}
int32_t SystemSecretStore::add(const QString& service, const QString& account, const QString& password) {
    return backend().add(service, account, password);
}
int32_t SystemSecretStore::find(const QString& service, const QString& account, StoredSecret* found) {
    return backend().find(service, account, found);
}
int32_t SystemSecretStore::replace(const QString& service, const QString& account, const QString& password) {
    return backend().replace(service, account, password);
}
int32_t SystemSecretStore::remove(const QString& service, const QString& account) {
    return backend().remove(service, account);
}

namespace {
std::shared_ptr<SecretStore>& installedStore() {
    // A function-local static is built on first use, so the store can be reached even while other
    // globals are being initialised.
    static std::shared_ptr<SecretStore> store;
    return store;
}
} // namespace

SecretStore& DefaultSecretStore() {
    // Held by reference, so the store created below is the one installed for later calls.
    std::shared_ptr<SecretStore>& store = installedStore();
    if (!store)
        store = std::make_shared<SystemSecretStore>();
    return *store;
}

void SetDefaultSecretStore(std::shared_ptr<SecretStore> store) {
    // Drops this holder's share of the previous store, so references from DefaultSecretStore may
    // dangle afterwards. After nullptr the next use builds a new system store, which probes the
    // keyring again.
    installedStore() = std::move(store);
}
