/*
 * Turns a password into a self-describing text and checks passwords against such texts. Making
 * draws a fresh salt, derives the hash and joins scheme, iteration count, salt and hash; checking
 * parses the text and derives again with the salt and count found in it. Texts made with another
 * count therefore keep verifying when the default changes, as long as their count stays within the
 * bounds.
 */
#include "users/PasswordVerifier.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// The parser demands exactly these sizes, so changing either one makes existing stored texts
// malformed.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

struct Parsed {
    int iterations;
    QByteArray salt;
    QByteArray hash;
};

// Wipes the UTF-8 copy of a password when it goes out of scope.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on a buffer about to be
    // freed.
    ~SecretBytes() { OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    int size() const { return int(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

std::optional<QByteArray> derive(const QString& password, const QByteArray& salt, int iterations) {
    SecretBytes secret(password);
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.data(), secret.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        return std::nullopt;
    }
    return out;
}

// Without the abort option Qt skips illegal characters, and a damaged text could still decode to
// something.
std::optional<QByteArray> decodeBase64(const QString& text) {
    const auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

std::optional<Parsed> parse(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) {
        return std::nullopt;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Checked before any hashing, so a huge count in a stored text cannot keep a check busy for
    // long.
    if (!ok || iterations < PasswordVerifier::kMinIterations ||
        iterations > PasswordVerifier::kMaxIterations) {
        return std::nullopt;
    }
    const auto salt = decodeBase64(parts[2]);
    const auto hash = decodeBase64(parts[3]);
    if (!salt || !hash || salt->size() != kSaltBytes || hash->size() != kHashBytes) {
        return std::nullopt;
    }
    return Parsed{iterations, *salt, *hash};
}

} // namespace

QString PasswordVerifier::make(const QString& password, int iterations) {
    // A count outside the bounds would give a text that parse rejects.
    if (iterations < kMinIterations || iterations > kMaxIterations) {
        return {};
    }
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        return {};
    }
    const auto hash = derive(password, salt, iterations);
    if (!hash) {
        return {};
    }
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash->toBase64());
}

bool PasswordVerifier::verify(const QString& password, const QString& stored) {
    const auto parsed = parse(stored);
    if (!parsed) {
        return false;
    }
    const auto hash = derive(password, parsed->salt, parsed->iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ. Both buffers hold kHashBytes:
    // derive allocates that size and parse has checked it.
    return hash && CRYPTO_memcmp(hash->constData(), parsed->hash.constData(), kHashBytes) == 0;
}

bool PasswordVerifier::isWellFormed(const QString& stored) {
    return parse(stored).has_value();
}
