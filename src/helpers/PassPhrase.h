#pragma once

// The backup pass phrases: the rules of the pass-phrase windows, the run's own pass phrase (in memory
// only, wiped after each use), and the remembered pass phrases in the user's keyring.

#include "core/base/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <mutex>

namespace helpers {

// Bytes that are wiped when replaced, cleared or destroyed.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(const QString& text) { assign(text); }
    ~SecretBytes() { clear(); }
    SecretBytes(const SecretBytes& other) : m_bytes(other.m_bytes) { m_bytes.detach(); }
    SecretBytes& operator=(const SecretBytes& other);
    void assign(const QString& text);
    void clear();
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Wipes a text that held a pass phrase (a field's copy).
void WipeText(QString& text);

// The rules every pass-phrase window applies.
bool IsEnteredPasswordValid(const QString& text);
bool IsEnteredPasswordValid(const QString& text, const QString& confirmation);
bool ShouldEnablePasswordConfirm(const QString& text);
bool ShouldEnablePasswordConfirm(const QString& text, const QString& confirmation);

// The keyring's answer to a read.
enum class KeyringRead { Found, NotFound, Refused };

// Remembered pass phrases: service "Tallyfold MobileMe Backup", account the file name less its last
// extension. The run's pass phrase is kept here in memory, never in the keyring. Safe from any thread.
class BackupPassPhrases {
public:
    static constexpr char kService[] = "Tallyfold MobileMe Backup";

    // The keyring; nullptr means the default store.
    explicit BackupPassPhrases(SecretStore* keyring = nullptr) : m_keyring(keyring) {}

    static QString accountForFile(const QString& fileName);

    bool havePasswordForFile(const QString& fileName);
    // Refused when the keyring is locked or denies access.
    KeyringRead passwordForFile(const QString& fileName, SecretBytes* out);
    int32_t createPasswordForFile(const QString& fileName, const SecretBytes& passPhrase);
    int32_t modifyPasswordForFile(const QString& fileName, const SecretBytes& passPhrase);
    int32_t deletePasswordForFile(const QString& fileName);

    // The run's pass phrase.
    void setTempPassword(const SecretBytes& passPhrase);
    // Copies the remembered pass phrase in; Refused or NotFound leave the run's as it was.
    KeyringRead createTempPasswordFromFile(const QString& fileName);
    SecretBytes tempPassword() const;
    void deleteTempPassword();

private:
    SecretStore& keyring() { return m_keyring ? *m_keyring : DefaultSecretStore(); }
    SecretStore* m_keyring;
    mutable std::mutex m_mutex;
    SecretBytes m_temp;
};

} // namespace helpers
