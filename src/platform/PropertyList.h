#pragma once

// Property lists: dictionaries, arrays, strings, integers, reals, booleans, dates and data, read into
// QVariant (QVariantMap, QVariantList, QString, qint64, double, bool, QDateTime, QByteArray). The reader
// takes no external entities and refuses anything that is not a well-formed property list.

#include <QByteArray>
#include <QString>
#include <QVariant>

// The list's top object; invalid with the error (line and reason) when the text is not a property list.
QVariant ReadPropertyList(const QByteArray& xml, QString* error = nullptr);
// Reads a file; invalid with the error when it cannot be read or parsed.
QVariant ReadPropertyListFile(const QString& path, QString* error = nullptr);

// Binary property lists ("bplist00"), read into the same values. A reference of the keyed-archive kind
// (UID) reads as a dictionary of one key "CF$UID" holding the index, as the XML form writes it. Offsets,
// sizes, reference indexes and nesting are checked; a cycle or anything out of range gives no value.
QVariant ReadBinaryPropertyList(const QByteArray& data, QString* error = nullptr);
// Either form, told apart by the binary form's magic.
QVariant ReadAnyPropertyList(const QByteArray& data, QString* error = nullptr);

// The XML text of a value built of the types above (QVariantMap keys are written sorted); an empty
// array when the value holds a type a property list cannot carry, with the error.
QByteArray WritePropertyList(const QVariant& value, QString* error = nullptr);

// Keyed archives: a dictionary {"$archiver", "$version", "$top": {"root": ref}, "$objects": [...]} whose
// objects refer to each other by index. Archiving takes dictionaries, arrays, texts, numbers, booleans,
// data and dates; unarchiving gives them back and refuses bad references, cycles and deep nesting.
QVariant KeyedArchive(const QVariant& root, QString* error = nullptr);
QVariant KeyedUnarchive(const QVariant& archive, QString* error = nullptr);
// The same through the XML text (writing) or either property-list form (reading).
QByteArray ArchivedData(const QVariant& root, QString* error = nullptr);
QVariant UnarchivedObject(const QByteArray& data, QString* error = nullptr);
