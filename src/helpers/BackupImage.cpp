/*
 * Packs one file with its name into an image, compresses and encrypts that image under a pass
 * phrase, and restores the file from it. PackFile writes the plain image, and SealImage deflates
 * it, encrypts it with AES-256-GCM and appends the tag. OpenImage checks the header and pass
 * phrase, then passes each chunk through decryption, inflateInto and Unpacker. The tag can be
 * checked only after the last chunk, so the restored file is already on disk by then and is
 * removed again on failure.
 */
#include "helpers/BackupImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <array>
#include <memory>

namespace helpers {

namespace {

constexpr char kPackMagic[] = "TFPK";
constexpr char kSealMagic[] = "TFOB";
// Magic, version, a zero byte, name length and file length: 4 + 1 + 1 + 2 + 8 = 16.
constexpr int kPackHeaderBytes = 16;
constexpr int kSaltBytes = 16;
constexpr int kNonceBytes = 12;
constexpr int kCheckBytes = 32;
constexpr int kTagBytes = 16;
constexpr qint64 kChunk = 1 << 20;
// Changing this text changes every key check, so images sealed earlier would be answered with
// WrongPassPhrase.
constexpr char kCheckText[] = "Tallyfold online backup key check";

// Most significant byte first: 300 in two bytes gives 0x01 0x2C, which getBig reads back as 1 *
// 256 + 44.
void putBig(QByteArray& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Where char is signed, a byte of 0xFF would widen to all ones and spoil the higher bytes without
// the cast to uint8_t.
uint64_t getBig(const char* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | uint8_t(in[i]);
    return value;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Both keys from one scrypt run; wiped when it goes.
struct Keys {
    // Bytes 0 to 31 encrypt and bytes 32 to 63 key the HMAC, so the check value in the header is
    // not made with the encryption key.
    std::array<unsigned char, 64> bytes{};
    ~Keys() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    const unsigned char* encryption() const { return bytes.data(); }
    const unsigned char* check() const { return bytes.data() + 32; }
    bool derive(const QByteArray& passPhrase, const QByteArray& salt, SealParameters p) {
        const uint64_t n = uint64_t(1) << p.logN;
        // OpenSSL refuses to run scrypt above this limit. With logN 15, r 8 and p 1, n is 32768
        // and the limit is 64 MiB plus 1 MiB of slack.
        const uint64_t maxMem = n * p.r * 128 * (p.p + 1) + (uint64_t(1) << 20);
        return EVP_PBE_scrypt(passPhrase.constData(), size_t(passPhrase.size()),
                              reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()),
                              n, p.r, p.p, maxMem, bytes.data(), bytes.size()) == 1;
    }
    QByteArray keyCheck() const {
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(EVP_sha256(), check(), 32, reinterpret_cast<const unsigned char*>(kCheckText),
             sizeof kCheckText - 1, mac, &length);
        return QByteArray(reinterpret_cast<const char*>(mac), int(length));
    }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newCipher() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// zlib's state points back at z, so the object must stay where it was initialised and is passed by
// reference. The ready flag keeps deflateEnd away from a stream that never started.
struct Deflater {
    z_stream z{};
    bool ready = false;
    Deflater() { ready = deflateInit(&z, 6) == Z_OK; }
    ~Deflater() {
        if (ready)
            deflateEnd(&z);
    }
};

struct Inflater {
    z_stream z{};
    bool ready = false;
    Inflater() { ready = inflateInit(&z) == Z_OK; }
    ~Inflater() {
        if (ready)
            inflateEnd(&z);
    }
};

// Encrypts and writes what the deflater made.
class SealWriter {
public:
    // Holds a pointer and a reference, so the cipher context and the file must outlive the writer.
    SealWriter(EVP_CIPHER_CTX* cipher, QSaveFile& out) : m_cipher(cipher), m_out(out) {}
    bool write(const unsigned char* data, int length) {
        m_buffer.resize(length + 16);
        int made = 0;
        if (EVP_EncryptUpdate(m_cipher, reinterpret_cast<unsigned char*>(m_buffer.data()), &made, data,
                              length) != 1)
            return false;
        return m_out.write(m_buffer.constData(), made) == made;
    }

private:
    EVP_CIPHER_CTX* m_cipher;
    QSaveFile& m_out;
    QByteArray m_buffer;
};

// Loops while the output buffer comes back full, since more may then be waiting: 150000 bytes of
// output take rounds of 65536, 65536 and 18928. With Z_NO_FLUSH a chunk may write nothing yet; the
// final call with Z_FINISH and no input drives out what zlib still holds.
bool deflateChunk(Deflater& d, SealWriter& writer, const QByteArray& in, int flush) {
    std::array<unsigned char, 1 << 16> out;
    d.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    d.z.avail_in = uInt(in.size());
    do {
        d.z.next_out = out.data();
        d.z.avail_out = uInt(out.size());
        const int rc = deflate(&d.z, flush);
        if (rc == Z_STREAM_ERROR)
            return false;
        const int made = int(out.size() - d.z.avail_out);
        if (made > 0 && !writer.write(out.data(), made))
            return false;
    } while (d.z.avail_out == 0);
    return true;
}

} // namespace

// Applied both when packing and to the name found in an image, since that name is joined to the
// target folder. The limit of 255 counts UTF-16 units, not bytes.
bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool PackFile(const QString& filePath, const QString& packedPath, QString* error) {
    QFile in(filePath);
    const QByteArray name = QFileInfo(filePath).fileName().toUtf8();
    // The second test counts UTF-8 bytes: a name of 200 "é" passes IsPlainFileName but takes 400
    // bytes.
    if (!IsPlainFileName(QFileInfo(filePath).fileName()) || name.size() > 255) {
        setError(error, QStringLiteral("The file's name cannot be packed."));
        return false;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    // QSaveFile replaces packedPath only in commit(), so a failed run leaves an existing file
    // there as it was.
    QSaveFile out(packedPath);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, out.errorString());
        return false;
    }
    QByteArray header(kPackMagic, 4);
    header.append(char(1));
    header.append(char(0));
    putBig(header, uint64_t(name.size()), 2);
    putBig(header, uint64_t(in.size()), 8);
    header.append(name);
    bool ok = out.write(header) == header.size();
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty chunk before the end means the read failed; without this test the loop would
        // never finish. An empty file skips the loop and packs as header and name alone.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    if (!ok || !out.commit()) {
        out.cancelWriting();
        setError(error, QStringLiteral("The packed image could not be written."));
        return false;
    }
    return true;
}

// The parameters are stored as one byte each and must lie within the ranges readHeader accepts, or
// OpenImage will refuse the image.
bool SealImage(const QString& packedPath, const QString& sealedPath, const QByteArray& passPhrase,
               SealParameters parameters, QString* error) {
    QFile in(packedPath);
    if (!in.open(QIODevice::ReadOnly) || uint64_t(in.size()) > kMaxInflatedBytes) {
        setError(error, QStringLiteral("The packed image cannot be read."));
        return false;
    }
    QByteArray salt(kSaltBytes, 0), nonce(kNonceBytes, 0);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1 ||
        RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        return false;
    Keys keys;
    if (!keys.derive(passPhrase, salt, parameters))
        return false;
    // Offsets are magic 0, version 4, logN, r and p 5 to 7, salt 8, nonce 24, key check 36 and
    // packed size 68, 76 bytes in all. readHeader and OpenImage use these numbers directly, so the
    // layout must change in all three places together.
    QByteArray header(kSealMagic, 4);
    header.append(char(1));
    header.append(char(parameters.logN));
    header.append(char(parameters.r));
    header.append(char(parameters.p));
    header += salt + nonce + keys.keyCheck();
    putBig(header, uint64_t(in.size()), 8);

    CipherContext cipher = newCipher();
    int unused = 0;
    // The nonce length has to be set before the key and nonce are given. The update with no output
    // buffer feeds the header in as authenticated data, so a change to any header byte makes the
    // tag fail on opening; it must come before the first encrypted byte.
    const bool started =
        cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, keys.encryption(),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(cipher.get(), nullptr, &unused,
                          reinterpret_cast<const unsigned char*>(header.constData()),
                          int(header.size())) == 1;
    QSaveFile out(sealedPath);
    Deflater deflater;
    if (!started || !deflater.ready || !out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("The sealed image could not be started."));
        return false;
    }
    bool ok = out.write(header) == header.size();
    SealWriter writer(cipher.get(), out);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        ok = !chunk.isEmpty() && deflateChunk(deflater, writer, chunk, Z_NO_FLUSH);
    }
    // The deflater must be emptied before the cipher is finished, because the tag covers all the
    // ciphertext and exists only after the final call.
    ok = ok && deflateChunk(deflater, writer, QByteArray(), Z_FINISH);
    unsigned char tail[32];
    int made = 0;
    ok = ok && EVP_EncryptFinal_ex(cipher.get(), tail, &made) == 1 &&
         (made == 0 || out.write(reinterpret_cast<const char*>(tail), made) == made);
    unsigned char tag[kTagBytes];
    ok = ok && EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1 &&
         out.write(reinterpret_cast<const char*>(tag), kTagBytes) == kTagBytes;
    if (!ok || !out.commit()) {
        out.cancelWriting();
        setError(error, QStringLiteral("The sealed image could not be written."));
        return false;
    }
    return true;
}

namespace {

// Takes the inflated packed image as it comes: its header, then the file's bytes into the folder.
class Unpacker {
public:
    Unpacker(QString folder, uint64_t stated) : m_folder(std::move(folder)), m_stated(stated) {}
    // Removes a partly written file on each way out that reached neither a successful finish() nor
    // discard(), such as the early returns in OpenImage's loop.
    ~Unpacker() {
        if (!m_done && m_out) {
            m_out->close();
            m_out->remove();
        }
    }
    bool take(const char* data, qint64 length) {
        m_total += uint64_t(length);
        // The total counts the packed header and name too. Checking it first stops a stream that
        // inflates past its stated size before the excess is stored.
        if (m_total > m_stated)
            return false;
        if (!m_out) {
            // Header and name may arrive split over several calls, so bytes gather here until
            // startFile has enough; until then it returns true without opening a file.
            m_header.append(data, length);
            return startFile();
        }
        return writeBody(data, length);
    }
    bool finish() {
        if (!m_out || m_total != m_stated || m_written != m_fileLength)
            return false;
        m_out->close();
        m_done = m_out->error() == QFileDevice::NoError;
        return m_done;
    }
    void discard() {
        if (m_out) {
            m_out->close();
            m_out->remove();
        }
        m_done = true;
    }
    QString name() const { return m_name; }
    bool fileFailed() const { return m_fileFailed; }

private:
    bool startFile() {
        if (m_header.size() < kPackHeaderBytes)
            return true;
        if (!m_header.startsWith(kPackMagic) || m_header[4] != 1)
            return false;
        const int nameLength = int(getBig(m_header.constData() + 6, 2));
        if (nameLength < 1 || nameLength > 255)
            return false;
        if (m_header.size() < kPackHeaderBytes + nameLength)
            return true;
        m_fileLength = getBig(m_header.constData() + 8, 8);
        m_name = QString::fromUtf8(m_header.constData() + kPackHeaderBytes, nameLength);
        // Bytes that are not valid UTF-8 decode to replacement characters and change the length,
        // so the round trip catches them. The sizes must agree exactly: a 100-byte file named
        // "a.txt" needs a stated size of 100 + 16 + 5 = 121.
        if (!IsPlainFileName(m_name) || m_name.toUtf8().size() != nameLength ||
            m_fileLength + kPackHeaderBytes + uint64_t(nameLength) != m_stated)
            return false;
        m_out = std::make_unique<QFile>(QDir(m_folder).filePath(m_name));
        if (!m_out->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_fileFailed = true;
            // NewOnly makes open fail when the file already exists. Dropping m_out here keeps
            // discard() and the destructor from deleting that existing file.
            m_out.reset();
            return false;
        }
        const QByteArray rest = m_header.mid(kPackHeaderBytes + nameLength);
        m_header.clear();
        return rest.isEmpty() || writeBody(rest.constData(), rest.size());
    }
    bool writeBody(const char* data, qint64 length) {
        m_written += uint64_t(length);
        if (m_written > m_fileLength)
            return false;
        if (m_out->write(data, length) != length) {
            m_fileFailed = true;
            return false;
        }
        return true;
    }

    QString m_folder;
    uint64_t m_stated;
    uint64_t m_total = 0;
    uint64_t m_fileLength = 0;
    uint64_t m_written = 0;
    QByteArray m_header;
    QString m_name;
    std::unique_ptr<QFile> m_out;
    bool m_done = false;
    bool m_fileFailed = false;
};

enum class Step { Going, Ended, Bad };

// Going asks for the next chunk, Ended means the zlib stream closed exactly at the end of this
// input, and Bad covers corrupt data, bytes after the stream's end and a refusal by the unpacker.
Step inflateInto(Inflater& inflater, const unsigned char* data, int length, Unpacker& unpacker) {
    std::array<char, 1 << 16> out;
    inflater.z.next_in = const_cast<unsigned char*>(data);
    inflater.z.avail_in = uInt(length);
    while (inflater.z.avail_in > 0) {
        inflater.z.next_out = reinterpret_cast<Bytef*>(out.data());
        inflater.z.avail_out = uInt(out.size());
        const int rc = inflate(&inflater.z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return Step::Bad;
        const qint64 made = qint64(out.size() - inflater.z.avail_out);
        if (made > 0 && !unpacker.take(out.data(), made))
            return Step::Bad;
        if (rc == Z_STREAM_END)
            return inflater.z.avail_in == 0 ? Step::Ended : Step::Bad;
        if (rc == Z_BUF_ERROR && made == 0)
            return Step::Bad;
    }
    // Output may still be pending with no input left.
    for (;;) {
        inflater.z.next_out = reinterpret_cast<Bytef*>(out.data());
        inflater.z.avail_out = uInt(out.size());
        const int rc = inflate(&inflater.z, Z_NO_FLUSH);
        const qint64 made = qint64(out.size() - inflater.z.avail_out);
        if (made > 0 && !unpacker.take(out.data(), made))
            return Step::Bad;
        if (rc == Z_STREAM_END)
            return Step::Ended;
        // Z_BUF_ERROR is normal here: it says that nothing is pending and more input is needed.
        if (rc != Z_OK || made == 0)
            return rc == Z_BUF_ERROR || rc == Z_OK ? Step::Going : Step::Bad;
    }
}

struct SealedHeader {
    QByteArray bytes;
    SealParameters parameters;
    uint64_t inflated = 0;
};

bool readHeader(QFile& in, SealedHeader* header) {
    header->bytes = in.read(kSealedHeaderBytes);
    const QByteArray& h = header->bytes;
    if (h.size() != kSealedHeaderBytes || !h.startsWith(kSealMagic) || h[4] != 1)
        return false;
    header->parameters = {uint8_t(h[5]), uint8_t(h[6]), uint8_t(h[7])};
    const SealParameters& p = header->parameters;
    header->inflated = getBig(h.constData() + 68, 8);
    // The ranges are checked before any key is derived, as they set the time and memory scrypt
    // takes. The smallest packed image is 17 bytes: the 16-byte header, a one-byte name and an
    // empty file.
    return p.logN >= 1 && p.logN <= 20 && p.r >= 1 && p.r <= 16 && p.p >= 1 && p.p <= 4 &&
           header->inflated >= uint64_t(kPackHeaderBytes) + 1 && header->inflated <= kMaxInflatedBytes &&
           in.size() >= kSealedHeaderBytes + kTagBytes;
}

} // namespace

OpenResult OpenImage(const QString& sealedPath, const QByteArray& passPhrase, const QString& folder,
                     QString* fileName) {
    QFile in(sealedPath);
    if (!in.open(QIODevice::ReadOnly))
        return OpenResult::Failed;
    SealedHeader header;
    if (!readHeader(in, &header))
        return OpenResult::Damaged;
    Keys keys;
    if (!keys.derive(passPhrase, header.bytes.mid(8, kSaltBytes), header.parameters))
        return OpenResult::Failed;
    const QByteArray check = keys.keyCheck();
    // Tells a wrong pass phrase from a damaged image before any data is decrypted or a file
    // created. The comparison takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(check.constData(), header.bytes.constData() + 36, kCheckBytes) != 0)
        return OpenResult::WrongPassPhrase;
    CipherContext cipher = newCipher();
    int unused = 0;
    Inflater inflater;
    if (!cipher || !inflater.ready ||
        EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, keys.encryption(),
                           reinterpret_cast<const unsigned char*>(header.bytes.constData() + 24)) != 1 ||
        EVP_DecryptUpdate(cipher.get(), nullptr, &unused,
                          reinterpret_cast<const unsigned char*>(header.bytes.constData()),
                          kSealedHeaderBytes) != 1)
        return OpenResult::Failed;
    Unpacker unpacker(folder, header.inflated);
    // What lies between header and tag: a 1000-byte image leaves 1000 - 76 - 16 = 908. readHeader
    // has already made sure this is not negative.
    qint64 left = in.size() - kSealedHeaderBytes - kTagBytes;
    QByteArray plain;
    Step step = Step::Going;
    while (left > 0 && step == Step::Going) {
        const QByteArray chunk = in.read(std::min(left, kChunk));
        if (chunk.isEmpty())
            return OpenResult::Failed;
        left -= chunk.size();
        plain.resize(chunk.size() + 16);
        int made = 0;
        if (EVP_DecryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(plain.data()), &made,
                              reinterpret_cast<const unsigned char*>(chunk.constData()),
                              int(chunk.size())) != 1)
            return OpenResult::Damaged;
        step =
            inflateInto(inflater, reinterpret_cast<const unsigned char*>(plain.constData()), made, unpacker);
    }
    // The zlib stream must end exactly where the ciphertext does. fileFailed() separates trouble
    // writing the file from bad data and still holds its answer after discard().
    if (step != Step::Ended || left != 0) {
        unpacker.discard();
        return unpacker.fileFailed() ? OpenResult::Failed : OpenResult::Damaged;
    }
    QByteArray tag = in.read(kTagBytes);
    unsigned char tail[32];
    int made = 0;
    // The expected tag must be set before the final call, which compares it. Only after that match
    // does finish() check the lengths and keep the file.
    if (tag.size() != kTagBytes ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(cipher.get(), tail, &made) != 1 || !unpacker.finish()) {
        unpacker.discard();
        return OpenResult::Damaged;
    }
    if (fileName)
        *fileName = unpacker.name();
    return OpenResult::Opened;
}

} // namespace helpers
