/*
 * Keeps generic passwords in the desktop keyring through blocking libsecret calls. Add, find,
 * replace and remove each start with available(), which probes the session bus once and then holds
 * the service in a Connection. Connection::search is the lookup they share: add uses it to refuse
 * duplicates, while the other three act on the first item it returns. Errors from libsecret calls
 * are logged and freed by logFailure; an empty search result without an error means kItemNotFound.
 */
#include "core/base/SecretStore.h"

#include "core/base/DebugLog.h"

#include <cstring>

#include <libsecret/secret.h>

namespace {

constexpr const char* kSecretsBusName = "org.freedesktop.secrets";
// The limit applies to each of the two bus queries separately, so a daemon that answers neither
// costs about 4 seconds (2 x 2000 ms), not counting the connection to the bus.
constexpr int kProbeTimeoutMs = 2000;

const SecretSchema* passwordSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s;
        // Zeroing leaves the attribute slots after the first two with a null name, which is where
        // libsecret stops reading the list.
        std::memset(&s, 0, sizeof s);
        // With SECRET_SCHEMA_NONE the schema name takes part in matching, so changing it would
        // leave passwords saved earlier unfound.
        s.name = "org.tallyfold.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Logs a failure of the keyring without anything the call carried.
void logFailure(const char* what, GError* error) {
    // The two-argument form of arg fills both places in one pass, so a percent sequence inside the
    // message is not expanded again.
    DebugPrint(QStringLiteral("Keyring: %1 failed: %2\n")
                   .arg(QString::fromLatin1(what),
                        error ? QString::fromUtf8(error->message) : QStringLiteral("no answer")));
    // The error is owned from here on and freed, so a caller must not read or free it after this
    // call.
    if (error)
        g_error_free(error);
}

// Whether the session bus has a Secret Service running or one it can start, asked with a short timeout so
// that a machine without one never waits.
bool secretServiceOnBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error)
            g_error_free(error);
        return false;
    }
    bool found = false;
    // No GError is collected: a query that fails or times out returns null and simply counts as
    // "not running", which leads on to the second query.
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs,
        nullptr, nullptr);
    if (owned) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        found = has;
        g_variant_unref(owned);
    }
    // Listing the names does not start the service; it only shows that the bus could start it when
    // the first real call is made.
    if (!found) {
        GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                      kProbeTimeoutMs, nullptr, nullptr);
        if (names) {
            GVariantIter* iter = nullptr;
            const gchar* name = nullptr;
            // The iterator is allocated here and must be freed. The names are borrowed from the
            // reply ("&s"), so the reply has to outlive the loop, and stopping early on a match
            // leaves no string to free.
            g_variant_get(names, "(as)", &iter);
            while (!found && g_variant_iter_loop(iter, "&s", &name))
                found = std::strcmp(name, kSecretsBusName) == 0;
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    // Gives back only the reference obtained here; the session connection itself is shared within
    // the process.
    g_object_unref(bus);
    return found;
}

// The attributes of an item: the service, and the account unless it is left out (any account).
GHashTable* attributes(const QByteArray& service, const QByteArray* account) {
    // The table has no destroy functions and copies nothing: it points into the caller's byte
    // arrays, which must stay alive and unchanged until the table is released. The caller owns the
    // table.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.constData()));
    if (account)
        g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account->constData()));
    return table;
}

} // namespace

// Owns one reference to the libsecret service. Defining it here keeps the libsecret types out of
// the header.
struct SecretServiceStore::Connection {
    SecretService* service = nullptr;
    ~Connection() {
        if (service)
            g_object_unref(service);
    }

    // The items of the service (and account); the caller frees the list.
    GList* search(const QString& serviceName, const QString* account, bool loadSecrets, int32_t* status) {
        // Both byte arrays are named locals because the attribute table points into them during
        // the search. A null account matches any account, while a pointer to an empty string
        // matches only items whose account is empty.
        const QByteArray s = serviceName.toUtf8();
        const QByteArray a = account ? account->toUtf8() : QByteArray();
        GHashTable* attrs = attributes(s, account ? &a : nullptr);
        GError* error = nullptr;
        // Unlocking lets the search reach items in a locked collection, which may prompt the user.
        // Secrets are loaded only on request, so a check for existence does not fetch passwords.
        const int flags =
            SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
        GList* items = secret_service_search_sync(service, passwordSchema(), attrs, SecretSearchFlags(flags),
                                                  nullptr, &error);
        g_hash_table_unref(attrs);
        // The error is tested before the list, because a null list alone only means that nothing
        // matched.
        if (error) {
            logFailure("search", error);
            *status = KeychainStatus::kIOError;
            return nullptr;
        }
        *status = items ? KeychainStatus::kOK : KeychainStatus::kItemNotFound;
        return items;
    }
};

SecretServiceStore::SecretServiceStore() = default;
// Defined here rather than in the header, since unique_ptr can destroy a Connection only where
// that type is complete.
SecretServiceStore::~SecretServiceStore() = default;

bool SecretServiceStore::available() {
    if (!probed_) {
        // Set before the probe, so a failed attempt is remembered too: a keyring that appears
        // later is not noticed by this object.
        probed_ = true;
        if (secretServiceOnBus()) {
            GError* error = nullptr;
            // Opening the session now means that a service which is on the bus but cannot be used
            // is found here, and not in the middle of a later operation.
            SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
            if (service) {
                connection_ = std::make_unique<Connection>();
                connection_->service = service;
            } else {
                logFailure("connecting", error);
            }
        }
    }
    return connection_ != nullptr;
}

int32_t SecretServiceStore::add(const QString& service, const QString& account, const QString& password) {
    if (!available())
        return KeychainStatus::kNotAvailable;
    if (service.isEmpty())
        return KeychainStatus::kParam;
    int32_t status = 0;
    // Storing through libsecret overwrites an item with the same attributes, so the duplicate has
    // to be looked for first. The list and its items are freed before refusing.
    if (GList* existing = connection_->search(service, &account, false, &status)) {
        g_list_free_full(existing, g_object_unref);
        return KeychainStatus::kDuplicateItem;
    }
    // Anything but "not found" is a failed search. Going on could overwrite an item that the
    // search was unable to report.
    if (status != KeychainStatus::kItemNotFound)
        return status;
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    QByteArray secret = password.toUtf8();
    // The label is the text that keyring managers display, so it carries the service and account
    // but never the password. Service "Mail" with account "ann" gives a label ending in "Mail
    // (ann)".
    const QByteArray label = QStringLiteral("Tallyfold: %1 (%2)").arg(service, account).toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    // The SecretValue holds its own copy by now, so the temporary UTF-8 bytes can be cleared.
    // Clearing them any earlier would store zeros.
    secret.fill('\0');
    GHashTable* attrs = attributes(s, &a);
    GError* error = nullptr;
    const gboolean stored =
        secret_service_store_sync(connection_->service, passwordSchema(), attrs, SECRET_COLLECTION_DEFAULT,
                                  label.constData(), value, nullptr, &error);
    g_hash_table_unref(attrs);
    secret_value_unref(value);
    if (!stored) {
        logFailure("storing", error);
        return KeychainStatus::kIOError;
    }
    return KeychainStatus::kOK;
}

int32_t SecretServiceStore::find(const QString& service, const QString& account, StoredSecret* found) {
    if (!available())
        return KeychainStatus::kNotAvailable;
    int32_t status = 0;
    // An empty account becomes null and so matches any account of the service. This is the one
    // search that loads the secrets.
    GList* items = connection_->search(service, account.isEmpty() ? nullptr : &account, true, &status);
    if (!items)
        return status;
    auto* item = static_cast<SecretItem*>(items->data);
    // A null found turns the call into a test of existence; the status is the same either way.
    if (found) {
        found->service = service;
        found->account = account;
        // The account is read from the item itself, because a search with an empty account does
        // not say whose password was matched. The text is copied before the table that owns it is
        // released.
        if (GHashTable* attrs = secret_item_get_attributes(item)) {
            if (auto* a = static_cast<const char*>(g_hash_table_lookup(attrs, "account")))
                found->account = QString::fromUtf8(a);
            g_hash_table_unref(attrs);
        }
        // Cleared first, so that an item without a loaded secret gives an empty password and not
        // one left over from the caller's earlier use.
        found->password.clear();
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            // The bytes belong to the SecretValue and are converted before it is released. The
            // explicit length means no terminating NUL is relied on.
            const gchar* bytes = secret_value_get(value, &length);
            found->password = QString::fromUtf8(bytes, qsizetype(length));
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    return KeychainStatus::kOK;
}

int32_t SecretServiceStore::replace(const QString& service, const QString& account, const QString& password) {
    if (!available())
        return KeychainStatus::kNotAvailable;
    int32_t status = 0;
    // The account is passed even when empty, so unlike find this never falls back to another
    // account's item.
    GList* items = connection_->search(service, &account, false, &status);
    if (!items)
        return status;
    QByteArray secret = password.toUtf8();
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    secret.fill('\0');
    GError* error = nullptr;
    // Changes the secret of the existing item in place, which keeps its label and attributes. The
    // item is borrowed from the list, so the list is freed only afterwards.
    const gboolean done =
        secret_item_set_secret_sync(static_cast<SecretItem*>(items->data), value, nullptr, &error);
    secret_value_unref(value);
    g_list_free_full(items, g_object_unref);
    if (!done) {
        logFailure("changing", error);
        return KeychainStatus::kIOError;
    }
    return KeychainStatus::kOK;
}

int32_t SecretServiceStore::remove(const QString& service, const QString& account) {
    if (!available())
        return KeychainStatus::kNotAvailable;
    int32_t status = 0;
    GList* items = connection_->search(service, &account, false, &status);
    if (!items)
        return status;
    GError* error = nullptr;
    // Only the first match is deleted, and the list is kept until then because it owns the
    // reference to the item.
    const gboolean done = secret_item_delete_sync(static_cast<SecretItem*>(items->data), nullptr, &error);
    g_list_free_full(items, g_object_unref);
    if (!done) {
        logFailure("removing", error);
        return KeychainStatus::kIOError;
    }
    return KeychainStatus::kOK;
}
