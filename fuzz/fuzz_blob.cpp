// Feeds arbitrary bytes to the binary value's readers: the text form older stores kept it in, its keyed
// archive (read from CBOR as the store reads it) and its sequential archive. The first byte picks the
// reader. Whatever a reader accepts must come back the same through the matching writer.

#include "FuzzSupport.h"

#include "records/BLOB.h"

#include <QCborValue>
#include <QDataStream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const auto rest = in.rest();
    const auto* bytes = reinterpret_cast<const char*>(rest.data());
    const auto length = static_cast<qsizetype>(rest.size());

    switch (mode % 3) {
    case 0: {
        const BLOB blob = BLOB::blobWithEncodedBytes(bytes, length);
        // Every offset writes a form that reads back to the same value.
        const QByteArray encoded = blob.encodedBytes(static_cast<uint8_t>(mode >> 2));
        if (!(BLOB::blobWithEncodedBytes(encoded.constData(), encoded.size()).data() == blob.data()))
            __builtin_trap();
        break;
    }
    case 1: {
        QCborParserError error;
        const QCborValue archive = QCborValue::fromCbor(QByteArray::fromRawData(bytes, length), &error);
        // As the store does, what does not parse is refused before it is read: the value a failed parse
        // leaves can hold a map cut between a key and its value, which the CBOR classes cannot read.
        if (error.error != QCborError::NoError)
            break;
        BLOB blob;
        if (blob.fromArchive(archive)) {
            BLOB again;
            if (!again.fromArchive(blob.toArchive()) || !(again == blob))
                __builtin_trap();
        }
        break;
    }
    default: {
        QDataStream stream(QByteArray::fromRawData(bytes, length));
        stream.setVersion(mode & 4 ? QDataStream::Qt_5_15 : QDataStream::Qt_6_0);
        BLOB blob(kByteOrderBig, QByteArray("kept"));
        stream >> blob;
        if (stream.status() != QDataStream::Ok && !(blob == BLOB(kByteOrderBig, QByteArray("kept"))))
            __builtin_trap(); // a stream that runs short leaves the value as it was
        break;
    }
    }
    return 0;
}
