/*
 * Turns stored bytes into a CBOR map or into nothing, and reads a command's class name through
 * that same check, so a damaged command gives an empty name.
 */
#include "core/base/StoredArchive.h"

#include <QCborParserError>
#include <QCborValue>
#include <QDebug>

std::optional<QCborMap> DecodeStoredCborMap(const QByteArray& bytes, const char* what) {
    // Empty bytes give none without a log line; the two refusals below do warn.
    if (bytes.isEmpty())
        return std::nullopt;
    // The map of a damaged archive is never looked into: only a clean parse is.
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError) {
        qWarning().noquote() << "skipped a stored" << what << "that does not decode:" << error.errorString()
                             << "at byte" << error.offset << "of" << bytes.size();
        return std::nullopt;
    }
    // toMap() on another type would give an empty map, which a caller could not tell from a stored
    // empty one.
    if (!value.isMap()) {
        qWarning().noquote() << "skipped a stored" << what << "that holds no archive";
        return std::nullopt;
    }
    return value.toMap();
}

QString StoredArchiveClass(const QByteArray& bytes) {
    const std::optional<QCborMap> map = DecodeStoredCborMap(bytes, "command");
    if (!map)
        return QString();
    const QCborValue cls = map->value(QStringLiteral("$class"));
    return cls.isString() ? cls.toString() : QString();
}
