#include "convert/legacy/LegacyUserRecords.h"

#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace convert {

namespace {

constexpr size_t kField = 30;

struct CipherState {
    uint32_t createTime = 0;
    EVP_CIPHER* cipher = nullptr;
    EVP_CIPHER_CTX* context = nullptr;
    bool ready = false;
};

CipherState& state() {
    static CipherState s;
    return s;
}

// The old DES lives in the legacy provider; the default one stays loaded beside it.
EVP_CIPHER* desCipher() {
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        state().cipher = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
        state().context = EVP_CIPHER_CTX_new();
    });
    return state().cipher;
}

void exchange(UserDiskType& user, bool newRules) {
    for (int k = 0; k <= 14; ++k)
        std::swap(user.name[1 + 2 * k], user.password[newRules ? 2 * k : 28 - 2 * k]);
}

uint8_t fillerSum(const uint8_t* field, size_t from) {
    unsigned sum = 0;
    for (size_t p = from; p <= 28; ++p)
        sum += field[p] + p;
    return uint8_t(sum & 0xFF);
}

} // namespace

void SetCreateTime(uint32_t value, int byteOrder) {
    state().createTime = byteOrder == 1 ? value : qbswap(value);
}

bool PrepareToEncryptOrDecrypt(int mode) {
    CipherState& s = state();
    s.ready = false;
    EVP_CIPHER* cipher = desCipher();
    if (cipher == nullptr || s.context == nullptr)
        return false;
    // The key is made here from the file's creation time and never kept anywhere else.
    uint8_t key[8];
    std::memcpy(key, &s.createTime, 4);
    std::memcpy(key + 4, &s.createTime, 4);
    s.ready = EVP_CipherInit_ex2(s.context, cipher, key, nullptr, mode == 0 ? 1 : 0, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(s.context, 0) == 1;
    OPENSSL_cleanse(key, sizeof key);
    return s.ready;
}

void Transform(uint8_t* data, size_t length, bool complement) {
    CipherState& s = state();
    const size_t blocks = length / 8;
    for (size_t b = 0; b < blocks && s.ready; ++b) {
        uint8_t out[16];
        int n = 0;
        if (EVP_CipherUpdate(s.context, out, &n, data + 8 * b, 8) != 1 || n != 8)
            break;
        std::memcpy(data + 8 * b, out, 8);
    }
    if (complement) {
        for (size_t i = blocks * 8; i < length; ++i)
            data[i] = uint8_t(~data[i]);
    }
}

void APrefUserCallback::Bias(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i)
        data[i] ^= uint8_t(i & 0xFF);
}

bool APrefUserCallback::CallBeforeWrite(void* record, uint32_t length) {
    if (record == nullptr || length < 2)
        return true;
    uint8_t* body = static_cast<uint8_t*>(record) + 1;
    // Without the cipher the record would go out readable: it is not written.
    if (!PrepareToEncryptOrDecrypt(0))
        return false;
    Bias(body, length - 1);
    Transform(body, length - 1, true);
    return true;
}

bool APrefUserCallback::CallAfterRead(void* record, uint32_t length) {
    auto* bytes = static_cast<uint8_t*>(record);
    if (bytes == nullptr || length < 2 || bytes[0] < 5)
        return true;
    if (!PrepareToEncryptOrDecrypt(1))
        return false;
    Transform(bytes + 1, length - 1, true);
    Bias(bytes + 1, length - 1);
    return true;
}

void MangleString(uint8_t* field) {
    const size_t n = strnlen(reinterpret_cast<const char*>(field), kField);
    if (n + 1 <= 28) {
        if (RAND_bytes(field + n + 1, int(28 - n)) != 1) {
            for (size_t p = n + 1; p <= 28; ++p) // no randomness to be had: any filler will do
                field[p] = uint8_t(p * 37);
        }
        field[29] = fillerSum(field, n + 1);
    } else if (n == 28) {
        field[29] = 0;
    }
}

void DeMangleString(uint8_t* field, bool withCheck) {
    const size_t n = strnlen(reinterpret_cast<const char*>(field), kField);
    if (!withCheck) {
        for (size_t p = n + 1; p <= 29; ++p)
            field[p] = 0;
        return;
    }
    if (n >= 29)
        return;
    uint8_t check = 0;
    if (n + 1 <= 28) {
        check = fillerSum(field, n + 1);
        std::memset(field + n + 1, 0, 28 - n);
    }
    const bool ok = field[29] == check;
    field[29] = 0;
    if (!ok) {
        std::memset(field, 0, kField);
        field[0] = 1;
    }
}

void DecryptUser(UserDiskType& user) {
    DecryptUser(user, user.version > 3);
}

void DecryptUser(UserDiskType& user, bool newRules) {
    Transform(user.name, kField, newRules);
    Transform(user.password, kField, newRules);
    exchange(user, newRules);
    DeMangleString(user.name, false);
    DeMangleString(user.password, newRules);
}

void EncryptUser(UserDiskType& user) {
    MangleString(user.name);
    MangleString(user.password);
    exchange(user, true);
    Transform(user.name, kField, true);
    Transform(user.password, kField, true);
}

bool HashTallyfoldPassword(const QByteArray& name, const QByteArray& password,
                           std::array<uint8_t, 20>* hash) {
    if (hash == nullptr)
        return false;
    const QByteArray both = (name + password).left(59);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), both.constData(), size_t(both.size())) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length < 19)
        return false;
    (*hash)[0] = 6;
    std::memcpy(hash->data() + 1, digest, 19);
    return true;
}

} // namespace convert
