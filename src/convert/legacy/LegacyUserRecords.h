#pragma once

// The user records of the other edition's company files. Their format scrambles the stored record and the
// name and password with DES under a key made from the file's creation time: that is obfuscation of the
// format, not protection, and it is kept only so that such files can be read and written.

#include "convert/legacy/LegacyRecords.h"
#include "records/UserDiskType.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace convert {

// The creation time from the file's preference record, in the byte order given (1: as it is).
void SetCreateTime(uint32_t value, int byteOrder);
// Sets the cipher up: mode 0 enciphers, 1 deciphers. False when the cipher is not available.
bool PrepareToEncryptOrDecrypt(int mode);
// Every whole 8-byte block through the cipher as last set up; with complement, the bytes after the last
// block are complemented.
void Transform(uint8_t* data, size_t length, bool complement);

// On the user records (index 1, key 30): the stored record after its version byte. Both answer false only
// when the cipher cannot be set up, so that no user record is written or read unciphered.
class APrefUserCallback : public DBCallback {
public:
    static void Bias(uint8_t* data, size_t length);
    bool CallBeforeWrite(void* record, uint32_t length) override;
    bool CallAfterRead(void* record, uint32_t length) override;
};

// The field layer of a record of version 4 and later; the caller sets the cipher up first.
void DecryptUser(UserDiskType& user);
void DecryptUser(UserDiskType& user, bool newRules);
void EncryptUser(UserDiskType& user);
inline bool DeManglePermissions(UserDiskType&) {
    return true;
}

// The filler of a 30-byte text field and its check byte.
void MangleString(uint8_t* field);
void DeMangleString(uint8_t* field, bool withCheck);

// The marker 6 and the first 19 bytes of the SHA-1 digest of name and password (at most 59 bytes of them
// together), always made afresh. False when the digest cannot be made.
bool HashTallyfoldPassword(const QByteArray& name, const QByteArray& password, std::array<uint8_t, 20>* hash);

} // namespace convert
