/*
 * Checks password storage, the preference files and the opening of documents, each through a
 * replaceable back end or folder. The password tests pass an in-memory store to the controller
 * calls and then look into the same store to see what changed; one test swaps the default store
 * and another runs the system store with no session bus to reach. The default store, log folder,
 * preferences folder, document opener and bus address are shared by the whole process, so the
 * tests put them back when done.
 */
#include "core/base/Keychain.h"
#include "core/base/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr const char* kService = "Bank sign-on";

class KeychainTest : public ::testing::Test {
protected:
    // The order matters: alice is the first item of the shared service, so lookups without an
    // account must find her and not bob. The third item has another service and shows that changes
    // stay within one service.
    void SetUp() override {
        keychain.add(QString::fromUtf8(kService), QStringLiteral("alice"), QStringLiteral("first secret"));
        keychain.add(QString::fromUtf8(kService), QStringLiteral("bob"), QStringLiteral("second secret"));
        keychain.add(QStringLiteral("Merchant ticket"), QStringLiteral("shop"), QStringLiteral("ticket"));
    }
    static QString service() { return QString::fromUtf8(kService); }
    // Reads the store directly, past the controller. A failed lookup gives a null string, which
    // the delete test uses to tell a missing item from one with an empty password.
    QString passwordOf(const QString& svc, const QString& account) {
        StoredSecret item;
        return keychain.find(svc, account, &item) == KeychainStatus::kOK ? item.password : QString();
    }

    InMemorySecretStore keychain;
};

// The mask keeps the set-id and sticky bits too, so a match with 0700 or 0600 also shows that none
// of those are set. A missing path gives 0.
mode_t modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST_F(KeychainTest, GetFillsOnlyTheEmptyStrings) {
    // An empty account finds the service's first item and receives its account.
    QString account, password;
    // Both strings serve as input and output: what is empty on entry is filled in, and what holds
    // text is left alone.
    ASSERT_EQ(KeychainController::getPasswordFromKeyChain(&keychain, service(), &account, &password),
              KeychainStatus::kOK);
    EXPECT_EQ(account, QStringLiteral("alice"));
    EXPECT_EQ(password, QStringLiteral("first secret"));

    // A password string that already holds text is kept; the account is still filled in.
    QString account2, kept = QStringLiteral("typed by the user");
    ASSERT_EQ(KeychainController::getPasswordFromKeyChain(&keychain, service(), &account2, &kept),
              KeychainStatus::kOK);
    EXPECT_EQ(kept, QStringLiteral("typed by the user"));
    EXPECT_EQ(account2, QStringLiteral("alice"));

    // A given account picks its own item and stays as it is; no account pointer means any account.
    QString bob = QStringLiteral("bob"), bobsPassword;
    ASSERT_EQ(KeychainController::getPasswordFromKeyChain(&keychain, service(), &bob, &bobsPassword),
              KeychainStatus::kOK);
    EXPECT_EQ(bobsPassword, QStringLiteral("second secret"));
    QString anyPassword;
    // With a null account pointer there is nowhere to return the name, but the password of the
    // first item still arrives.
    EXPECT_EQ(KeychainController::getPasswordFromKeyChain(&keychain, service(), nullptr, &anyPassword),
              KeychainStatus::kOK);
    EXPECT_EQ(anyPassword, QStringLiteral("first secret"));

    // An account that was given must match. The search doesn't fall back to the service's first
    // item, and the password string stays empty.
    QString nobody = QStringLiteral("carol"), none;
    EXPECT_EQ(KeychainController::getPasswordFromKeyChain(&keychain, service(), &nobody, &none),
              KeychainStatus::kItemNotFound);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(KeychainTest, AddChangeAndDelete) {
    // Adding never overwrites: the second add for the same service and account is refused and the
    // first password stays.
    EXPECT_EQ(KeychainController::addPasswordToKeyChain(&keychain, service(), QStringLiteral("alice"),
                                                        QStringLiteral("again")),
              KeychainStatus::kDuplicateItem);
    EXPECT_EQ(passwordOf(service(), QStringLiteral("alice")), QStringLiteral("first secret"));

    // Changing a service that has no item makes one.
    EXPECT_EQ(KeychainController::changeExistingPassword(&keychain, QStringLiteral("Data sync"),
                                                         QStringLiteral("key"), QStringLiteral("k1")),
              KeychainStatus::kOK);
    EXPECT_EQ(passwordOf(QStringLiteral("Data sync"), QStringLiteral("key")), QStringLiteral("k1"));
    // Changing with no account replaces the first item of the service, and only that one.
    EXPECT_EQ(
        KeychainController::changeExistingPassword(&keychain, service(), QString(), QStringLiteral("new")),
        KeychainStatus::kOK);
    EXPECT_EQ(passwordOf(service(), QStringLiteral("alice")), QStringLiteral("new"));
    EXPECT_EQ(passwordOf(service(), QStringLiteral("bob")), QStringLiteral("second secret"));
    // Three items from SetUp plus the new "Data sync" make four, so the change without an account
    // replaced alice's item and didn't add one.
    EXPECT_EQ(keychain.count(), 4u);

    // Deleting a missing item answers not found and leaves everything else.
    EXPECT_EQ(KeychainController::deleteExistingPassword(&keychain, service(), QStringLiteral("carol")),
              KeychainStatus::kItemNotFound);
    EXPECT_EQ(KeychainController::deleteExistingPassword(&keychain, QStringLiteral("Nothing"), QString()),
              KeychainStatus::kItemNotFound);
    EXPECT_EQ(keychain.count(), 4u);
    EXPECT_EQ(KeychainController::deleteExistingPassword(&keychain, service(), QStringLiteral("bob")),
              KeychainStatus::kOK);
    // Null and not merely empty, so the item itself is gone.
    EXPECT_TRUE(passwordOf(service(), QStringLiteral("bob")).isNull());
    EXPECT_EQ(passwordOf(service(), QStringLiteral("alice")), QStringLiteral("new"));
}

TEST_F(KeychainTest, NullKeychainIsTheDefaultStore) {
    // The test keeps its own shared pointer, so it can still count the items after handing the
    // store over.
    auto installed = std::make_shared<InMemorySecretStore>();
    SetDefaultSecretStore(installed);
    // The null keychain sends the item to the installed store, whose count goes from 0 to 1. The
    // fixture's own store isn't involved.
    EXPECT_EQ(KeychainController::addPasswordToKeyChain(nullptr, service(), QStringLiteral("u"),
                                                        QStringLiteral("p")),
              KeychainStatus::kOK);
    EXPECT_EQ(installed->count(), 1u);
    // The installed store lives in memory only, so passwords can't outlast the run, and there must
    // be a text to tell the user so.
    EXPECT_FALSE(KeychainController::canRememberPasswords());
    EXPECT_FALSE(KeychainController::cannotRememberPasswordText().isEmpty());
    // The default store is process-wide; without this reset, later tests would go on using the one
    // installed here.
    SetDefaultSecretStore(nullptr);
}

TEST(SystemSecretStoreTest, WithoutAKeyringServiceKeepsPasswordsForTheSessionOnly) {
    QTemporaryDir dir;
    DebugSetLogsFolder(dir.path());
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The isNull test further down relies on that to restore either case exactly.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The address names a socket that doesn't exist in the scratch folder, so connecting fails
    // even on a machine with a running keyring service.
    const QByteArray nowhere = "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus")));
    qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
    {
        // The inner block limits the store's life to the time the false address is set, so it is
        // destroyed before the real address returns.
        SystemSecretStore store;
        EXPECT_FALSE(store.remembersAcrossRuns());
        EXPECT_EQ(store.add(QStringLiteral("svc"), QStringLiteral("acct"), QStringLiteral("hunter2-secret")),
                  KeychainStatus::kOK);
        StoredSecret item;
        // An empty account matches any item here too, as it does with the in-memory store.
        ASSERT_EQ(store.find(QStringLiteral("svc"), QString(), &item), KeychainStatus::kOK);
        EXPECT_EQ(item.password, QStringLiteral("hunter2-secret"));
    }
    if (previous.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);

    QFile log(dir.filePath(QStringLiteral("Tallyfold.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("session only"));
    // Searches for the start of the password only, so even a shortened copy in the log would be
    // caught.
    EXPECT_FALSE(text.contains("hunter2"));
    // Nothing was written beside the log.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"Tallyfold.log"});
    DebugSetLogsFolder(QString());
}

TEST(PrefsFilesTest, FolderAndFilesAreTheUsersOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config/Tallyfold"));
    TFSetPrefsFolderPath(folder);

    // The flag works both ways: on entry it says whether a missing file may be made, and on return
    // whether this call made it.
    QUrl url;
    bool create = false;
    // With the flag false, a missing file gives fnfErr and isn't made. The URL is filled in all
    // the same, and the folder now exists with mode 0700.
    EXPECT_EQ(TFGetPrefsFileFSSpec(kPrintSettingsFile, &url, &create), GlueErr::fnfErr);
    EXPECT_EQ(url.toLocalFile(), folder + QStringLiteral("/Tallyfold 13 Print Settings"));
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile()));
    EXPECT_EQ(modeOf(folder), 0700);

    create = true;
    // The same folder is used again, now with permission to create: the flag stays true because
    // the file is new, and the file is readable and writable by its owner only.
    EXPECT_EQ(TFGetPrefsFileFSSpec(kPrefsFile, &url, &create), GlueErr::noErr);
    EXPECT_TRUE(create);
    EXPECT_EQ(url.toLocalFile(), folder + QStringLiteral("/Tallyfold 13 Preferences"));
    EXPECT_EQ(modeOf(url.toLocalFile()), 0600);
    // Asked again with the flag set, the existing file is found and the flag is cleared.
    EXPECT_EQ(TFGetPrefsFileFSSpec(kPrefsFile, &url, &create), GlueErr::noErr);
    EXPECT_FALSE(create);

    create = true;
    ASSERT_EQ(TFGetPrefsFileFSSpec(kE2EFile, &url, &create), GlueErr::noErr);
    const GlueFSSpec e2e(url);
    // Creator and type are compared only where the creator reads back as something other than 0,
    // so the test also passes where the codes aren't available.
    if (e2e.GetFileHFSCreator() != 0) {
        EXPECT_EQ(e2e.GetFileHFSCreator(), GlueFourCC("XCEL"));
        EXPECT_EQ(e2e.GetFileHFSType(), GlueFourCC("TEXT"));
    }
    // Asking for the folder gives its own path with no file name added, and a null flag pointer is
    // accepted.
    EXPECT_EQ(TFGetPrefsFileFSSpec(kPrefsFolder, &url, nullptr), GlueErr::noErr);
    EXPECT_EQ(url.toLocalFile(), folder);

    EXPECT_EQ(SetAccessPermissions(QUrl::fromLocalFile(dir.filePath(QStringLiteral("none"))), 0600, 0, 0), 0);
    // The folder path is process-wide and must not go on naming a folder that dir is about to
    // delete.
    TFSetPrefsFolderPath(QString());
}

TEST(LaunchTest, OpensLocalDocumentsThroughTheDesktop) {
    QList<QUrl> opened;
    // Stands in for the desktop: it records each URL and reports failure for "broken.txt" only, so
    // nothing is really opened.
    SetDocumentOpener([&](const QUrl& u) {
        opened << u;
        return u.fileName() != QLatin1String("broken.txt");
    });
    const QUrl doc = QUrl::fromLocalFile(QStringLiteral("/tmp/forms.txt"));
    EXPECT_EQ(LaunchAppWithDoc(doc, GlueFourCC("XCEL"), GlueFourCC("TEXT")), 0);
    EXPECT_EQ(LaunchAppWithDoc(QUrl::fromLocalFile(QStringLiteral("/tmp/broken.txt")), 0, 0),
              kLSApplicationNotFoundErr);
    // The web address must be turned down before the opener is asked. It gives the same error as a
    // failed opening, so the count of 2 below is what tells the two apart.
    EXPECT_EQ(LaunchAppWithDoc(QUrl(QStringLiteral("https://example.com/x")), 0, 0),
              kLSApplicationNotFoundErr);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.first(), doc);
    // The opener writes to a local list, so it must be removed before this test returns.
    SetDocumentOpener({});
}
