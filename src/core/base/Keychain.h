#pragma once

// Passwords in the user's keyring, opening a document with the program that handles it, and the program's
// own preference files.

#include "core/base/FileGlue.h"
#include "core/base/SecretStore.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

// Every part of the program that remembers a password goes through here. A null keychain stands for the
// default store. Each call answers a KeychainStatus code, and nothing is shown to the user.
class KeychainController {
public:
    static int32_t addPasswordToKeyChain(SecretStore* keychain, const QString& serviceName,
                                         const QString& accountName, const QString& password);
    // Replaces the password of the service's item (of that account, or the first of any account for a null
    // or empty one); adds an item when there is none.
    static int32_t changeExistingPassword(SecretStore* keychain, const QString& serviceName,
                                          const QString& accountName, const QString& newPassword);
    // Finds the item of the service (and of the account, unless it is null or empty). An empty password
    // string receives the password, an empty account string the item's account; strings that already hold
    // text are left as they are.
    static int32_t getPasswordFromKeyChain(SecretStore* keychain, const QString& serviceName,
                                           QString* inOutAccountName, QString* password);
    // Deletes the item; the find status when there is none.
    static int32_t deleteExistingPassword(SecretStore* keychain, const QString& serviceName,
                                          const QString& accountName);

    // False when passwords are kept for this session only; callers then say so (5100/301) and ask each
    // time the program runs.
    static bool canRememberPasswords(SecretStore* keychain = nullptr);
    static QString cannotRememberPasswordText();
};

// Status of a document that no program could open.
inline constexpr int16_t kLSApplicationNotFoundErr = -10814;

// Opens the document with the desktop's program for its kind (the type and creator codes name no program
// here). 0, or kLSApplicationNotFoundErr when nothing opened it.
int16_t LaunchAppWithDoc(const QUrl& document, OSType creator, OSType type);
// The opener of documents: the desktop's by default; tests install their own. An empty function restores
// the default.
void SetDocumentOpener(std::function<bool(const QUrl&)> opener);

// Kinds of TFGetPrefsFileFSSpec.
enum PrefsFileKind : int16_t {
    kPrefsFolder = 0,
    kPrefsFile = 2,
    kPrintSettingsFile = 3,
    kE2EFile = 4,
};

// The program's preference folder: "Tallyfold" in the user's configuration folder.
QString TFPrefsFolderPath();
// Puts the preference folder elsewhere (tests); an empty path restores the default.
void TFSetPrefsFolderPath(const QString& path);

// Locates a preference file (or, for any other kind, the folder), making the folder when it is missing.
// Answers -43 when nothing exists there. With a create flag that is set, a missing file is made and the flag
// tells whether that worked; otherwise the flag is cleared. The folder and the files are the user's only.
OSErr TFGetPrefsFileFSSpec(int16_t kind, QUrl* url, bool* create);
// Adds the permission bits to the item's mode; 0 when there is no item.
OSErr SetAccessPermissions(const QUrl& url, uint16_t ownerBits, uint16_t groupBits, uint16_t otherBits);
