/*
 * Holds three separate services: passwords kept in a secret store, opening a document with the
 * desktop or a replacement handler, and finding or creating the preference files. The password
 * calls share one pattern: look the item up, pass any failing status straight back, then act on
 * the account the lookup reported. The handler and the preference folder override are process-wide
 * values that stay in force until set again.
 */
#include "core/base/Keychain.h"

#include "core/base/CarbonResourceMgr.h"

#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

// A null store means the default one, so callers can leave the choice open.
SecretStore& storeOf(SecretStore* keychain) {
    return keychain ? *keychain : DefaultSecretStore();
}

} // namespace

int32_t KeychainController::addPasswordToKeyChain(SecretStore* keychain, const QString& serviceName,
                                                  const QString& accountName, const QString& password) {
    return storeOf(keychain).add(serviceName, accountName, password);
}

int32_t KeychainController::changeExistingPassword(SecretStore* keychain, const QString& serviceName,
                                                   const QString& accountName, const QString& newPassword) {
    SecretStore& store = storeOf(keychain);
    StoredSecret item;
    const int32_t status = store.find(serviceName, accountName, &item);
    // A missing item is added instead, so the caller need not know whether a password was stored
    // before. Passing &store keeps the addition in the store that was searched.
    if (status == KeychainStatus::kItemNotFound)
        return addPasswordToKeyChain(&store, serviceName, accountName, newPassword);
    if (status != KeychainStatus::kOK)
        return status;
    return store.replace(serviceName, item.account, newPassword);
}

// Both pointers may be null. The account string is read as the search key first and may be filled
// in afterwards.
int32_t KeychainController::getPasswordFromKeyChain(SecretStore* keychain, const QString& serviceName,
                                                    QString* inOutAccountName, QString* password) {
    StoredSecret item;
    const QString account = inOutAccountName ? *inOutAccountName : QString();
    const int32_t status = storeOf(keychain).find(serviceName, account, &item);
    if (status != KeychainStatus::kOK)
        return status;
    // Only an empty string is filled. A caller that passes a string still holding "old" gets "old"
    // back together with kOK, so clear it before reusing it.
    if (password && password->isEmpty())
        *password = item.password;
    if (inOutAccountName && inOutAccountName->isEmpty())
        *inOutAccountName = item.account;
    return KeychainStatus::kOK;
}

// When the lookup fails, its status is returned and nothing is removed.
int32_t KeychainController::deleteExistingPassword(SecretStore* keychain, const QString& serviceName,
                                                   const QString& accountName) {
    SecretStore& store = storeOf(keychain);
    StoredSecret item;
    const int32_t status = store.find(serviceName, accountName, &item);
    if (status != KeychainStatus::kOK)
        return status;
    return store.remove(serviceName, item.account);
}

bool KeychainController::canRememberPasswords(SecretStore* keychain) {
    return storeOf(keychain).remembersAcrossRuns();
}

QString KeychainController::cannotRememberPasswordText() {
    return GetIndNSString(5100, 301);
}

// ---- Documents -------------------------------------------------------------------------------------------

namespace {
// A static inside a function is built on first use, so a handler can be set even while other
// globals are still being initialised.
std::function<bool(const QUrl&)>& documentOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
} // namespace

// An empty function removes the handler, and documents go to the desktop again.
void SetDocumentOpener(std::function<bool(const QUrl&)> opener) {
    documentOpener() = std::move(opener);
}

// The two type codes are ignored. A URL that is not a local file is refused before any handler
// sees it, with the same error as a failed open.
int16_t LaunchAppWithDoc(const QUrl& document, OSType, OSType) {
    if (!document.isValid() || !document.isLocalFile())
        return kLSApplicationNotFoundErr;
    const auto& opener = documentOpener();
    const bool opened = opener ? opener(document) : QDesktopServices::openUrl(document);
    return opened ? 0 : kLSApplicationNotFoundErr;
}

// ---- Preference files --------------------------------------------------------------------------------

namespace {
QString& prefsFolderOverride() {
    static QString path;
    return path;
}

// The preference folder and files are the user's only: a shared folder would let others change settings.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
} // namespace

// The override is looked up on every call, so a change counts from the next call on, and setting
// an empty path brings the default folder back.
QString TFPrefsFolderPath() {
    if (!prefsFolderOverride().isEmpty())
        return prefsFolderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tallyfold");
}

void TFSetPrefsFolderPath(const QString& path) {
    prefsFolderOverride() = path;
}

// On entry *create says whether a missing file may be made; on return it says whether this call
// made one. The URL is filled in even when the file does not exist.
OSErr TFGetPrefsFileFSSpec(int16_t kind, QUrl* url, bool* create) {
    const QString folder = TFPrefsFolderPath();
    OSErr result = GlueErr::noErr;
    GlueFSSpec folderSpec(folder);
    if (!folderSpec.Exists()) {
        result = folderSpec.CreateDirectory(kFolderMode);
        if (result == GlueErr::fnfErr) {
            // The configuration folder itself may be missing on a fresh account.
            const QString parent = folderSpec.parentPath();
            // Makes one missing level only. EEXIST is accepted because another process may have
            // made the folder in the meantime, and then the second attempt can go ahead.
            if (::mkdir(QFile::encodeName(parent).constData(), kFolderMode) == 0 || errno == EEXIST)
                result = folderSpec.CreateDirectory(kFolderMode);
        }
        if (result == GlueErr::noErr)
            result = SetAccessPermissions(folderSpec.url(), kFolderMode, 0, 0);
    }

    const char* name = kind == kPrefsFile           ? "Tallyfold 13 Preferences"
                       : kind == kPrintSettingsFile ? "Tallyfold 13 Print Settings"
                       : kind == kE2EFile           ? "Tallyfold E2E.slk"
                                                    : nullptr;
    // With an unknown kind no name is appended, so the URL and the existence test refer to the
    // folder itself.
    GlueFSSpec fileSpec(folderSpec);
    if (name)
        fileSpec.AppendName(QString::fromUtf8(name));
    if (url)
        *url = fileSpec.url();
    // This replaces the result of the folder steps, so a missing file always reads as -43, the
    // value the creation branch tests for.
    if (!fileSpec.Exists())
        result = GlueErr::fnfErr;

    if (create && *create && result == GlueErr::fnfErr) {
        const OSErr made = kind == kE2EFile
                               ? fileSpec.CreateDF(GlueFourCC("XCEL"), GlueFourCC("TEXT"), kFileMode)
                               : fileSpec.CreateDF(GlueFourCC("TF40"), 0, kFileMode);
        *create = made == GlueErr::noErr;
        // *create is already set here, so it can be true while the result reports an error from
        // the permission step.
        result = made == GlueErr::noErr ? SetAccessPermissions(fileSpec.url(), kFileMode, 0, 0) : made;
    } else if (create) {
        *create = false;
    }
    return result;
}

// Bits are only added, never taken away: 0400 with owner bits 0600 becomes 0600, but 0644 stays
// 0644. The three arguments are simply joined, so group and other bits must already stand in their
// own octal place, such as 0040. A URL that is not local or an item that cannot be examined also
// gives 0, so 0 does not prove that the bits are set.
OSErr SetAccessPermissions(const QUrl& url, uint16_t ownerBits, uint16_t groupBits, uint16_t otherBits) {
    if (!url.isLocalFile())
        return GlueErr::noErr;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return GlueErr::noErr;
    const mode_t added = mode_t(ownerBits | groupBits | otherBits) & 07777;
    // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    if (::chmod(path.constData(), (st.st_mode & 07777) | added) != 0)
        return GlueErrFromErrno(errno);
    return GlueErr::noErr;
}
