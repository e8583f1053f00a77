// The pass-phrase rules and the remembered pass phrases in the keyring.

#include "helpers/PassPhrase.h"

#include <gtest/gtest.h>

using namespace helpers;

namespace {

TEST(BackupPassPhrase, TheWindowsRules) {
    // Six characters are the least that is accepted: "five5" has five and fails. With a second
    // argument the two must agree in case as well, so a single capital X makes them differ.
    EXPECT_FALSE(IsEnteredPasswordValid(QStringLiteral("five5")));
    EXPECT_TRUE(IsEnteredPasswordValid(QStringLiteral("sixsix")));
    EXPECT_FALSE(IsEnteredPasswordValid(QStringLiteral("sixsix"), QStringLiteral("sixsiX")));
    EXPECT_TRUE(IsEnteredPasswordValid(QStringLiteral("sixsix"), QStringLiteral("sixsix")));
    // The confirm field depends on the first field having text. What is in the confirm field does
    // not have to match yet.
    EXPECT_FALSE(ShouldEnablePasswordConfirm(QString(), QStringLiteral("a")));
    EXPECT_TRUE(ShouldEnablePasswordConfirm(QStringLiteral("a"), QStringLiteral("b")));
}

TEST(BackupPassPhrase, TheAccountIsTheFileNameLessItsLastExtension) {
    // Just the last extension goes, so a name with dots keeps the rest, and a name without a dot
    // is its own account.
    const std::pair<const char*, const char*> cases[] = {{"Acme.tfmb", "Acme"},
                                                         {"Smith.Jones.tfmb", "Smith.Jones"},
                                                         {"Acme.old.tfmb", "Acme.old"},
                                                         {"Acme", "Acme"}};
    for (const auto& [file, account] : cases)
        EXPECT_EQ(BackupPassPhrases::accountForFile(QString::fromLatin1(file)), QString::fromLatin1(account))
            << file;
}

TEST(BackupPassPhrase, AddingKeepsAnOldEntryAndTheRunsPassPhraseStaysInMemory) {
    InMemorySecretStore keyring;
    BackupPassPhrases phrases(&keyring);
    phrases.createPasswordForFile(QStringLiteral("Smith.Jones.tfmb"),
                                  SecretBytes(QStringLiteral("first one")));
    // Creating does not overwrite. The second call leaves "first one" in place, and a new pass
    // phrase has to go through modifyPasswordForFile.
    phrases.createPasswordForFile(QStringLiteral("Smith.Jones.tfmb"),
                                  SecretBytes(QStringLiteral("second one")));
    StoredSecret found;
    // The keyring is read directly here, by service and account, so the check does not rest on the
    // class under test.
    ASSERT_EQ(
        keyring.find(QString::fromLatin1(BackupPassPhrases::kService), QStringLiteral("Smith.Jones"), &found),
        0);
    EXPECT_EQ(found.password, QStringLiteral("first one"));
    phrases.modifyPasswordForFile(QStringLiteral("Smith.Jones.tfmb"),
                                  SecretBytes(QStringLiteral("second one")));
    SecretBytes read;
    EXPECT_EQ(phrases.passwordForFile(QStringLiteral("Smith.Jones.tfmb"), &read), KeyringRead::Found);
    EXPECT_EQ(read.bytes(), QByteArray("second one"));
    // This copies the keyring entry into the run's own pass phrase, which can then be deleted
    // without touching the entry.
    EXPECT_EQ(phrases.createTempPasswordFromFile(QStringLiteral("Smith.Jones.tfmb")), KeyringRead::Found);
    EXPECT_EQ(phrases.tempPassword().bytes(), QByteArray("second one"));
    // The run's pass phrase is no keyring entry.
    EXPECT_EQ(keyring.count(), 1u);
    phrases.deleteTempPassword();
    EXPECT_TRUE(phrases.tempPassword().isEmpty());
}

// A keyring that is locked and will not open.
struct RefusingKeyring : InMemorySecretStore {
    // The error replaces the lookup altogether, so no entry could be found even if one had been
    // added.
    int32_t find(const QString&, const QString&, StoredSecret*) override { return KeychainStatus::kIOError; }
};

TEST(BackupPassPhrase, ALockedKeyringIsARefusalNotAMissingEntry) {
    RefusingKeyring keyring;
    BackupPassPhrases phrases(&keyring);
    SecretBytes read;
    // The two answers must stay apart: a caller that took a refusal for a missing entry would
    // treat a locked keyring as one with nothing remembered.
    EXPECT_EQ(phrases.passwordForFile(QStringLiteral("Acme.tfmb"), &read), KeyringRead::Refused);
    InMemorySecretStore empty;
    EXPECT_EQ(BackupPassPhrases(&empty).passwordForFile(QStringLiteral("Acme.tfmb"), &read),
              KeyringRead::NotFound);
}

} // namespace
