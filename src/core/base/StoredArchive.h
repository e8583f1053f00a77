#pragma once

// Archives the program keeps in stored bytes (saved desktops, stored commands) come back from files a
// user can edit or damage: they are read whole or refused, never half-read.

#include <QByteArray>
#include <QCborMap>
#include <QString>

#include <optional>

// The archive as one CBOR map; none for bytes that do not parse whole (cut short, damaged) or hold
// anything else. A refused archive is logged with `what`, naming what it was to be.
std::optional<QCborMap> DecodeStoredCborMap(const QByteArray& bytes, const char* what);
// The "$class" a stored command's archive names; empty when the archive is refused or names none.
QString StoredArchiveClass(const QByteArray& bytes);
