#!/usr/bin/env python3
"""Opens a sealed online-backup image from its documented format alone (src/helpers/BackupImage.h):
reads the pass phrase from standard input, checks the key, decrypts, inflates and unpacks the file into
the output folder. Exit 0 when the file was written, 1 for a wrong pass phrase, 2 for a damaged image."""

import hashlib
import hmac
import os
import struct
import sys
import zlib

from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def main():
    image, folder = sys.argv[1], sys.argv[2]
    phrase = sys.stdin.readline().rstrip("\n").encode("utf-8")
    data = open(image, "rb").read()
    header = data[:76]
    if len(data) < 92 or header[:4] != b"TFOB" or header[4] != 1:
        return 2
    log_n, r, p = header[5], header[6], header[7]
    salt, nonce, check = header[8:24], header[24:36], header[36:68]
    (inflated_length,) = struct.unpack(">Q", header[68:76])
    keys = hashlib.scrypt(phrase, salt=salt, n=1 << log_n, r=r, p=p, maxmem=2 ** 31 - 1, dklen=64)
    expected = hmac.new(keys[32:], b"Tallyfold online backup key check", hashlib.sha256).digest()
    if not hmac.compare_digest(expected, check):
        return 1
    try:
        stream = AESGCM(keys[:32]).decrypt(nonce, data[76:], header)
    except Exception:
        return 2
    packed = zlib.decompress(stream)
    if len(packed) != inflated_length or packed[:4] != b"TFPK" or packed[4] != 1:
        return 2
    (name_length,) = struct.unpack(">H", packed[6:8])
    (file_length,) = struct.unpack(">Q", packed[8:16])
    name = packed[16:16 + name_length].decode("utf-8")
    if "/" in name or name in (".", ".."):
        return 2
    body = packed[16 + name_length:]
    if len(body) != file_length:
        return 2
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
