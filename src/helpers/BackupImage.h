#pragma once

// The online backup's image files. A backup packs the handed-over archive into a packed image, then
// compresses and encrypts that into a sealed image, which is what goes online; a restore opens a sealed
// image into a private folder.
//
// Packed image (all integers big-endian):
//    0   4  "TFPK"
//    4   1  version, 1
//    5   1  0
//    6   2  name length n, 1 to 255
//    8   8  file length L
//   16   n  the file's name (UTF-8; no "/", no control characters, not "." or "..")
//   16+n L  the file's bytes
//
// Sealed image:
//    0   4  "TFOB"
//    4   1  version, 1
//    5   1  log2 of the scrypt cost N (15 written; at most 20 read)
//    6   1  scrypt block size r (8 written; 1 to 16 read)
//    7   1  scrypt parallelism p (1 written; 1 to 4 read)
//    8  16  salt (random)
//   24  12  nonce (random)
//   36  32  key check: HMAC-SHA-256 under the check key of the text "Tallyfold online backup key check"
//   68   8  inflated length: the packed image's length, at most 4 GiB
//   76   …  AES-256-GCM ciphertext of the zlib (RFC 1950) stream of the packed image
//  end  16  GCM tag; the 76 header bytes are the authenticated data
// scrypt(pass phrase as UTF-8, salt, N, r, p) gives 64 bytes: the encryption key is the first 32, the
// check key the last 32. A wrong pass phrase fails the key check; a failed tag, a short file or a stream
// that does not inflate to exactly the stated length is a damaged image.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace helpers {

inline constexpr int kSealedHeaderBytes = 76;
inline constexpr uint64_t kMaxInflatedBytes = 4ull * 1024 * 1024 * 1024;

// The scrypt cost written into new images (tests and benchmarks keep the default).
struct SealParameters {
    uint8_t logN = 15;
    uint8_t r = 8;
    uint8_t p = 1;
};

// Packs the file into a new packed image; false (and nothing left at packedPath) on any failure.
bool PackFile(const QString& filePath, const QString& packedPath, QString* error = nullptr);
// Compresses and encrypts a packed image; false (and nothing left at sealedPath) on any failure.
bool SealImage(const QString& packedPath, const QString& sealedPath, const QByteArray& passPhrase,
               SealParameters parameters = {}, QString* error = nullptr);

enum class OpenResult { Opened = 0, WrongPassPhrase = 1, Damaged = 2, Failed = 3 };
// Verifies and opens a sealed image, writing the file it holds into the folder under its own name
// (fileName); on any result but Opened nothing is left in the folder.
OpenResult OpenImage(const QString& sealedPath, const QByteArray& passPhrase, const QString& folder,
                     QString* fileName = nullptr);

// Whether a name read from an image or a server may name a file of ours.
bool IsPlainFileName(const QString& name);

} // namespace helpers
