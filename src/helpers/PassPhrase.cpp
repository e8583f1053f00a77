/*
 * Holds pass phrases in byte buffers that are overwritten before they are released, and moves them
 * between the callers, the keyring and the copy kept for the run. Keyring entries are found by an
 * account derived from the file name alone, so a full path and a bare name reach the same entry.
 * The keyring works with QString, so each call here makes a short-lived text and wipes it once the
 * call returns. The mutex guards only the run's pass phrase, which is handed out as a copy.
 */
#include "helpers/PassPhrase.h"

#include <QFileInfo>

#include <openssl/crypto.h>

namespace helpers {

namespace {

// Compared with QString::size(), so it counts UTF-16 units, not UTF-8 bytes.
constexpr qsizetype kMinPassPhrase = 6;

// A keyring that is not available counts as NotFound, so only a keyring that is there can refuse.
KeyringRead readStatus(int32_t status) {
    switch (status) {
    case KeychainStatus::kOK:
        return KeyringRead::Found;
    case KeychainStatus::kItemNotFound:
    case KeychainStatus::kNotAvailable:
        return KeyringRead::NotFound;
    default:
        // A locked keyring the user would not open, or access denied.
        return KeyringRead::Refused;
    }
}

} // namespace

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) {
        clear();
        m_bytes = other.m_bytes;
        // QByteArray shares its buffer on copy. Without its own buffer, the later wipe would
        // detach first and overwrite a fresh copy instead of the shared bytes.
        m_bytes.detach();
    }
    return *this;
}

void SecretBytes::assign(const QString& text) {
    clear();
    m_bytes = text.toUtf8();
}

void SecretBytes::clear() {
    if (!m_bytes.isEmpty())
        OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size()));
    // Drops the buffer only after the overwrite; the size is needed until then.
    m_bytes = QByteArray();
}

// Reaches the characters only while the text is their sole holder: data() detaches a shared text
// first.
void WipeText(QString& text) {
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
    text = QString();
}

bool IsEnteredPasswordValid(const QString& text) {
    return text.size() >= kMinPassPhrase;
}

bool IsEnteredPasswordValid(const QString& text, const QString& confirmation) {
    return text == confirmation && IsEnteredPasswordValid(text);
}

bool ShouldEnablePasswordConfirm(const QString& text) {
    return !text.isEmpty();
}

bool ShouldEnablePasswordConfirm(const QString& text, const QString& confirmation) {
    return !text.isEmpty() && !confirmation.isEmpty();
}

QString BackupPassPhrases::accountForFile(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    // The dot must not come first: "Home.old.zip" gives "Home.old", while ".hidden" stays whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool BackupPassPhrases::havePasswordForFile(const QString& fileName) {
    StoredSecret found;
    const bool have = keyring().find(QString::fromLatin1(kService), accountForFile(fileName), &found) ==
                      KeychainStatus::kOK;
    WipeText(found.password);
    return have;
}

KeyringRead BackupPassPhrases::passwordForFile(const QString& fileName, SecretBytes* out) {
    StoredSecret found;
    const KeyringRead read =
        readStatus(keyring().find(QString::fromLatin1(kService), accountForFile(fileName), &found));
    // On any other answer the caller's buffer is left as it was; a null out just asks for the
    // status.
    if (read == KeyringRead::Found && out)
        out->assign(found.password);
    WipeText(found.password);
    return read;
}

int32_t BackupPassPhrases::createPasswordForFile(const QString& fileName, const SecretBytes& passPhrase) {
    QString text = QString::fromUtf8(passPhrase.bytes());
    const int32_t status = keyring().add(QString::fromLatin1(kService), accountForFile(fileName), text);
    WipeText(text);
    return status;
}

int32_t BackupPassPhrases::modifyPasswordForFile(const QString& fileName, const SecretBytes& passPhrase) {
    QString text = QString::fromUtf8(passPhrase.bytes());
    const int32_t status = keyring().replace(QString::fromLatin1(kService), accountForFile(fileName), text);
    WipeText(text);
    return status;
}

int32_t BackupPassPhrases::deletePasswordForFile(const QString& fileName) {
    return keyring().remove(QString::fromLatin1(kService), accountForFile(fileName));
}

void BackupPassPhrases::setTempPassword(const SecretBytes& passPhrase) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temp = passPhrase;
}

KeyringRead BackupPassPhrases::createTempPasswordFromFile(const QString& fileName) {
    SecretBytes remembered;
    // Read before the lock is taken: setTempPassword() locks the same mutex, which is not
    // recursive.
    const KeyringRead read = passwordForFile(fileName, &remembered);
    if (read == KeyringRead::Found)
        setTempPassword(remembered);
    return read;
}

SecretBytes BackupPassPhrases::tempPassword() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_temp;
}

void BackupPassPhrases::deleteTempPassword() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temp.clear();
}

} // namespace helpers
