#pragma once

// Property lists: dictionaries, arrays, strings, integers, reals, booleans, dates and data, read into
// QVariant (QVariantMap, QVariantList, QString, qint64, double, bool, QDateTime, QByteArray). The reader
// takes no external entities and refuses anything that is not a well-formed property list.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

// The list's top object; invalid with the error (line and reason) when the text is not a property list.
QVariant ReadPropertyList(const QByteArray& xml, QString* error = nullptr);
// Reads a file; invalid with the error when it cannot be read or parsed.
QVariant ReadPropertyListFile(const QString& path, QString* error = nullptr);

// Binary property lists ("bplist00"), read into the same values. A reference of the keyed-archive kind
// (UID) reads as a dictionary of one key "CF$UID" holding the index, as the XML form writes it. Offsets,
// sizes, reference indexes and nesting are checked; a cycle or anything out of range gives no value.
QVariant ReadBinaryPropertyList(const QByteArray& data, QString* error = nullptr);
// The binary form of a value built of the types below; a dictionary of the one key "CF$UID" is written as
// a reference. Empty, with the error, when the value holds a type a property list cannot carry.
QByteArray WriteBinaryPropertyList(const QVariant& value, QString* error = nullptr);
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
// The classes of a template's texts, fonts, colours and paragraph styles, which read as key maps.
QStringList CocoaValueClasses();
// The same where objects of the value classes (an attributed text, a font, a colour ...) read as
// dictionaries of their keys instead of failing the archive.
QVariant UnarchivedObjectWith(const QByteArray& data, const QStringList& valueClasses,
                              QString* error = nullptr);

// ---- Keyed archives with classed objects

// An object of a class of its own in a keyed archive, as a writer builds it: its class chain (its own class
// first) and its keys. `values` are stored in the object's own record (numbers, booleans, and texts or data
// that a coder writes in place, such as a rectangle's "{{x, y}, {w, h}}"; an array there is written in
// place as an array of references to its elements); `objects` are stored as
// references (texts, data, collections, other objects; an invalid value is the null object). An object is
// written once however often it is referred to, so back references keep their identity.
struct ArchiveObject {
    QStringList classes;
    QVariantMap values;
    QVariantMap objects;
    // Set by the reader: the object's index in the archive and its stored record.
    qint64 archiveIndex = -1;
    QVariantMap record;
};
using ArchiveObjectRef = std::shared_ptr<ArchiveObject>;
Q_DECLARE_METATYPE(ArchiveObjectRef)

inline QVariant ArchiveValue(ArchiveObjectRef object) {
    return QVariant::fromValue(std::move(object));
}
inline ArchiveObjectRef ArchiveObjectOf(const QVariant& v) {
    return v.canConvert<ArchiveObjectRef>() && v.userType() == qMetaTypeId<ArchiveObjectRef>()
               ? v.value<ArchiveObjectRef>()
               : nullptr;
}

// Reads a keyed archive whose objects may be of classes of their own. Classes on the object list come back
// as ArchiveObjectRef (one per archived object, so back references resolve to the same one) whose keys are
// decoded only when asked for, so keys nobody reads are never decoded; classes on the value list come back
// as dictionaries of their keys; dictionaries, arrays, texts, data and dates as KeyedUnarchive gives them.
// Any other class, a bad reference, too deep a nesting or an owning key that leads back to an object being
// decoded fails the archive: the reader keeps the first failure.
class KeyedArchiveReader {
public:
    KeyedArchiveReader(QStringList objectClasses, QStringList valueClasses);
    ~KeyedArchiveReader();
    KeyedArchiveReader(const KeyedArchiveReader&) = delete;
    KeyedArchiveReader& operator=(const KeyedArchiveReader&) = delete;

    // The archive's root; invalid on failure. data is either property-list form.
    QVariant readRoot(const QByteArray& data);
    QVariant readRootOf(const QVariant& archive);

    enum class Key { Owning, BackReference };
    // A key of an object this reader gave: a value stored in the record as it is, a reference decoded.
    // A missing key is invalid. An owning key that leads to an object between beginDecoding and
    // endDecoding fails the archive; a back reference gives that object.
    QVariant value(const ArchiveObjectRef& object, const QString& key, Key kind = Key::Owning);
    void beginDecoding(const ArchiveObjectRef& object);
    void endDecoding(const ArchiveObjectRef& object);

    bool failed() const;
    QString error() const;
    void fail(const QString& why);

private:
    struct State;
    std::unique_ptr<State> d;
};
