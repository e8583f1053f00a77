#pragma once

// XML property lists: dictionaries, arrays, strings, integers, reals, booleans, dates and data, read into
// QVariant (QVariantMap, QVariantList, QString, qint64, double, bool, QDateTime, QByteArray). The reader
// takes no external entities and refuses anything that is not a well-formed property list.

#include <QByteArray>
#include <QString>
#include <QVariant>

// The list's top object; invalid with the error (line and reason) when the text is not a property list.
QVariant ReadPropertyList(const QByteArray& xml, QString* error = nullptr);
// Reads a file; invalid with the error when it cannot be read or parsed.
QVariant ReadPropertyListFile(const QString& path, QString* error = nullptr);
