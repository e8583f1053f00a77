/*
 * Turns property lists, in XML or binary form, into QVariant trees and back into XML, and packs
 * and unpacks the NSKeyedArchiver layout on top of those trees. Reading runs from bytes through
 * Reader or BinaryReader to a plain tree, which Unarchiver then follows from its root reference;
 * writing runs the other way, through Archiver and then WriteValue. Both readers and both archive
 * classes keep their first failure or stop at one, and hand back an invalid QVariant with the
 * reason. References have one shape in all stages, a map with the single key kUidKey, so the
 * archive code need not know which form the bytes had. KeyedArchiveReader keeps one Unarchiver
 * alive between calls, so its root must be read before keys are asked for.
 */
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Nesting deeper than this is refused rather than followed.
constexpr int kMaxDepth = 64;

// Pull parser for the XML form. value and its helpers share the stream position: value starts on a
// start element just read and returns once that element's end has been read. A new branch must
// keep to this, or the enclosing container would take the wrong end tag for its own.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml) {}

    QVariant read(QString* error) {
        QVariant top;
        bool seenPlist = false;
        while (!m_xml.atEnd() && m_failure.isEmpty()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD) {
                // A document type line alone is accepted, since WritePropertyList writes one; only
                // entities declared inside it are refused.
                if (!m_xml.entityDeclarations().isEmpty())
                    fail(QStringLiteral("entity declarations are not allowed"));
            } else if (token == QXmlStreamReader::StartElement) {
                if (!seenPlist) {
                    if (m_xml.name() != QLatin1String("plist")) {
                        fail(QStringLiteral("the top element is not a plist"));
                        break;
                    }
                    seenPlist = true;
                    // With `<plist/>` the next token is the end element, so nextElement gives
                    // false and the list is refused as empty.
                    if (!nextElement()) {
                        fail(QStringLiteral("the plist is empty"));
                        break;
                    }
                    // value has read up to the object's own end tag, so a further start element
                    // seen by this loop can only be a second object.
                    top = value(0);
                } else {
                    fail(QStringLiteral("the plist holds more than one object"));
                }
            }
        }
        // Malformed or cut-off XML ends the loop through atEnd without a call to fail, so the
        // stream's own error is picked up here.
        if (m_failure.isEmpty() && m_xml.hasError())
            fail(m_xml.errorString());
        if (m_failure.isEmpty() && !seenPlist)
            fail(QStringLiteral("no plist element"));
        if (!m_failure.isEmpty()) {
            if (error)
                *error = m_failure;
            return QVariant();
        }
        return top;
    }

private:
    // The first failure is kept, because later ones are mostly its consequences; callers may
    // therefore call fail again while unwinding.
    void fail(const QString& why) {
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(why);
    }

    // Moves to the next start element inside the current one; false at its end.
    bool nextElement() {
        // Children consume their own end tags, so an end element met here belongs to the
        // container. Whitespace and comments are passed over. False can also mean a failure or the
        // end of the input, which is why loops test m_failure as well.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace()) {
                fail(QStringLiteral("text outside a value"));
                return false;
            }
        }
        return false;
    }

    QString text() {
        // A child element inside a text value raises a stream error, which is turned into a
        // failure here. On success the position is at the element's end tag.
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return t;
    }

    // The value whose start element was just read.
    QVariant value(int depth) {
        // The outermost value has depth 0, so depths 0 to 64 are read and 65 fails. This bounds
        // the recursion, and with it the stack, whatever the input holds.
        if (depth > kMaxDepth) {
            fail(QStringLiteral("nested too deeply"));
            return QVariant();
        }
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            // m_failure is tested before the stream moves, so nothing more is read after a nested
            // value has failed.
            while (m_failure.isEmpty() && nextElement()) {
                if (m_xml.name() != QLatin1String("key")) {
                    fail(QStringLiteral("a dict entry without its key"));
                    break;
                }
                const QString key = text();
                // For `<key>a</key></dict>` the next token is the dict's end, so the key has no
                // value and the read fails.
                if (!nextElement()) {
                    fail(QStringLiteral("the key \"%1\" has no value").arg(key));
                    break;
                }
                // A repeated key replaces the earlier value. QVariantMap sorts by key, so the
                // order of entries in the document is not kept.
                map.insert(key, value(depth + 1));
            }
            return map;
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (m_failure.isEmpty() && nextElement())
                list.append(value(depth + 1));
            return list;
        }
        if (name == QLatin1String("string"))
            return text();
        if (name == QLatin1String("integer")) {
            bool ok = false;
            // Only decimal numbers in the signed 64-bit range pass; 9223372036854775808, one above
            // the largest, leaves ok false and fails.
            const qint64 n = text().trimmed().toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("not an integer"));
            return n;
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const double d = text().trimmed().toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("not a real number"));
            return d;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool on = name == QLatin1String("true");
            // Reading the text also consumes the end tag, which is needed even for `<true/>`,
            // where the text is empty.
            if (!text().isEmpty())
                fail(QStringLiteral("a boolean holds text"));
            return on;
        }
        if (name == QLatin1String("date")) {
            const QDateTime when = QDateTime::fromString(text().trimmed(), Qt::ISODate);
            if (!when.isValid())
                fail(QStringLiteral("not a date"));
            return when;
        }
        // Data is often wrapped and indented: simplified turns line breaks and tabs into single
        // spaces, then the spaces go. "AQID", a line break and "BAUG" become "AQIDBAUG", which
        // decodes to the six bytes 1 to 6.
        if (name == QLatin1String("data"))
            return QByteArray::fromBase64(text().simplified().remove(QLatin1Char(' ')).toLatin1());
        fail(QStringLiteral("unknown element <%1>").arg(name));
        return QVariant();
    }

    QXmlStreamReader m_xml;
    QString m_failure;
};

} // namespace

QVariant ReadPropertyList(const QByteArray& xml, QString* error) {
    return Reader(xml).read(error);
}

// An open failure is reported in the file's own words, without the line number that parse failures
// carry.
QVariant ReadPropertyListFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QVariant();
    }
    return ReadPropertyList(file.readAll(), error);
}

// ---- Binary property lists ----

namespace {

constexpr char kBinaryMagic[] = "bplist00";
// Seconds from 1970-01-01 to the binary form's epoch, 2001-01-01 UTC.
constexpr qint64 kEpoch2001 = 978307200;
// The binary reader turns UID objects into a map with this one key, the same shape a reference has
// in XML, so IsUid serves both.
const QString kUidKey = QStringLiteral("CF$UID");

// Decodes the binary form by random access: the trailer gives the offset table, the table gives
// positions, and containers refer to other objects by index. Offsets and lengths come from the
// data, so they are checked with inside before the bytes are read.
class BinaryReader {
public:
    explicit BinaryReader(const QByteArray& data) : m_data(data) {}

    QVariant read(QString* error) {
        QVariant top = parse();
        if (!m_failure.isEmpty()) {
            if (error)
                *error = m_failure;
            return QVariant();
        }
        return top;
    }

private:
    QVariant parse() {
        const qint64 size = m_data.size();
        // The smallest size is 40 bytes: the 8-byte magic and the 32-byte trailer. Without this
        // test the trailer pointer below could start before the data.
        if (size < 8 + 32 || !m_data.startsWith(kBinaryMagic))
            return fail(QStringLiteral("not a binary property list"));
        // The trailer is the last 32 bytes: byte 6 is the width of a table entry, byte 7 the width
        // of a reference, then come the object count, the top object's index and the table's
        // offset, all big-endian 64-bit numbers.
        const auto* t = reinterpret_cast<const uchar*>(m_data.constData()) + size - 32;
        m_offsetSize = t[6];
        m_refSize = t[7];
        const quint64 count = be(t + 8, 8);
        const quint64 top = be(t + 16, 8);
        const quint64 table = be(t + 24, 8);
        const quint64 tableEnd = size - 32;
        // This must come before the next test, which divides by m_offsetSize.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return fail(QStringLiteral("bad field sizes"));
        // Dividing the room left avoids the overflow that count * m_offsetSize could have. With
        // the table at 60, its end at 100 and 2-byte entries, at most 20 objects pass. table >
        // tableEnd is tested first so that the subtraction cannot wrap.
        if (count == 0 || top >= count || table < 8 || table > tableEnd ||
            count > (tableEnd - table) / m_offsetSize)
            return fail(QStringLiteral("bad offset table"));
        m_count = count;
        m_table = table;
        m_objectsEnd = table;
        // An entry takes at least one byte, so count is below the data's size by now and the
        // allocation is bounded by it.
        m_open.assign(count, false);
        return object(top, 0);
    }

    // Returns an invalid QVariant so that callers can fail and return in one statement.
    QVariant fail(const QString& why) {
        if (m_failure.isEmpty())
            m_failure = why;
        return QVariant();
    }

    // Joins n bytes, highest first: 0x01 0x2C gives 300. It checks no range, so the caller must
    // have done so, and n must not exceed 8 or the high bytes are shifted out.
    quint64 be(const uchar* p, int n) const {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    const uchar* at(quint64 offset) const {
        return reinterpret_cast<const uchar*>(m_data.constData()) + offset;
    }
    // True when [offset, offset + n) lies among the objects.
    bool inside(quint64 offset, quint64 n) const {
        // Compares with the room left instead of adding, as offset + n could wrap around for a
        // huge n and seem to fit.
        return offset <= m_objectsEnd && n <= m_objectsEnd - offset;
    }

    // The length of an object whose marker's low nibble is low; a following integer when it is 15.
    bool length(quint64& pos, int low, quint64& out) {
        // Lengths 0 to 14 sit in the marker itself. For marker 0x5F followed by 0x11 0x01 0x2C,
        // the 0x11 says a two-byte integer follows, so out is 300 and pos moves on by 3 to the
        // first character.
        if (low != 0xF) {
            out = low;
            return true;
        }
        if (!inside(pos, 1))
            return false;
        const uchar marker = *at(pos);
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        const int n = 1 << (marker & 0x0F);
        if (!inside(pos + 1, n))
            return false;
        out = be(at(pos + 1), n);
        pos += 1 + n;
        // Capping the length at the data's size keeps the callers' products, up to n * 2 * 8, from
        // overflowing.
        return out <= quint64(m_data.size());
    }

    // Decodes one object by its index in the offset table; containers call it again for their
    // members. Once a failure is set it returns at once, so the recursion unwinds without further
    // work.
    QVariant object(quint64 index, int depth) {
        if (!m_failure.isEmpty())
            return QVariant();
        if (index >= m_count)
            return fail(QStringLiteral("reference out of range"));
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        // Only containers still being decoded are marked open, so meeting one again means a cycle.
        // Two containers may still share a finished object.
        if (m_open[index])
            return fail(QStringLiteral("an object contains itself"));
        // index is below m_count and parse checked that the table holds that many entries, so this
        // read needs no check of its own. Positions below 8 would point into the magic.
        quint64 pos = be(at(m_table + index * m_offsetSize), m_offsetSize);
        if (pos < 8 || !inside(pos, 1))
            return fail(QStringLiteral("object offset out of range"));
        const uchar marker = *at(pos++);
        const int high = marker >> 4, low = marker & 0x0F;
        switch (high) {
        case 0x0:
            // Only the two booleans are known in this group; other markers, such as 0x00, are
            // refused.
            if (marker == 0x08 || marker == 0x09)
                return marker == 0x09;
            return fail(QStringLiteral("unknown object"));
        case 0x1: {
            // The low nibble is a power of two: 0x10 to 0x13 mean 1, 2, 4 and 8 bytes, and wider
            // integers are refused. The byte FF after 0x10 is 255, while eight FF bytes after 0x13
            // are -1.
            if (low > 3 || !inside(pos, 1u << low))
                return fail(QStringLiteral("bad integer"));
            // One to four bytes are unsigned; eight bytes are signed.
            return qint64(be(at(pos), 1 << low));
        }
        case 0x2:
        case 0x3: {
            // A date has just one form, marker 0x33 with an eight-byte double, and shares the
            // decoding of reals below.
            if (high == 0x3 && marker != 0x33)
                return fail(QStringLiteral("bad date"));
            const int n = high == 0x3 ? 8 : (1 << low);
            if ((n != 4 && n != 8) || !inside(pos, n))
                return fail(QStringLiteral("bad real"));
            double d = 0;
            if (n == 4) {
                const quint32 bits = quint32(be(at(pos), 4));
                float f;
                // be has already put the bits in host order; copying them reinterprets the number
                // without breaking the aliasing rules.
                std::memcpy(&f, &bits, 4);
                d = f;
            } else {
                const quint64 bits = be(at(pos), 8);
                std::memcpy(&d, &bits, 8);
            }
            if (high == 0x2)
                return d;
            // Converting NaN or a value out of range to qint64 is undefined. With this bound the
            // milliseconds stay near 1e15, far inside the range. A stored 0 becomes 978307200000
            // ms, the start of 2001 in UTC.
            if (!std::isfinite(d) || std::abs(d) > 1e12)
                return fail(QStringLiteral("bad date"));
            return QDateTime::fromMSecsSinceEpoch(qint64((d + kEpoch2001) * 1000.0), QTimeZone::utc());
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            quint64 n = 0;
            if (!length(pos, low, n))
                return fail(QStringLiteral("bad length"));
            // For 0x6 the length counts UTF-16 units, not bytes, so three units take six bytes.
            const quint64 bytes = high == 0x6 ? n * 2 : n;
            if (n > quint64(m_data.size()) || !inside(pos, bytes))
                return fail(QStringLiteral("data runs past the objects"));
            const auto* p = reinterpret_cast<const char*>(at(pos));
            // The bytes are copied, so the result does not depend on m_data staying alive.
            if (high == 0x4)
                return QByteArray(p, qsizetype(n));
            if (high == 0x5)
                return QString::fromLatin1(p, qsizetype(n));
            // The loop below fills all n units, so the uninitialized string is never seen. The
            // units are stored big-endian, hence be rather than a plain copy.
            QString s(qsizetype(n), Qt::Uninitialized);
            for (quint64 i = 0; i < n; ++i)
                s[qsizetype(i)] = QChar(char16_t(be(at(pos + 2 * i), 2)));
            return s;
        }
        case 0x8: {
            // The low nibble is the byte count less one: 0x80 has a one-byte index and 0x87 an
            // eight-byte one.
            if (low > 7 || !inside(pos, low + 1))
                return fail(QStringLiteral("bad reference"));
            return QVariantMap{{kUidKey, qint64(be(at(pos), low + 1))}};
        }
        case 0xA:
        case 0xD: {
            quint64 n = 0;
            if (!length(pos, low, n))
                return fail(QStringLiteral("bad length"));
            // A dictionary stores its n key references first and then its n value references. For
            // 0xD2 with one-byte references the order is key 0, key 1, value 0, value 1, so the
            // value of entry 1 is at pos + 3.
            const quint64 refs = high == 0xD ? n * 2 : n;
            if (n > quint64(m_data.size()) || !inside(pos, refs * m_refSize))
                return fail(QStringLiteral("references run past the objects"));
            // Set before any member is decoded, so that a member referring back here is caught.
            // The early return for a bad key leaves the mark set, which does no harm because the
            // failure already stops all decoding.
            m_open[index] = true;
            QVariant result;
            if (high == 0xA) {
                QVariantList list;
                for (quint64 i = 0; i < n && m_failure.isEmpty(); ++i)
                    list.append(object(be(at(pos + i * m_refSize), m_refSize), depth + 1));
                result = list;
            } else {
                QVariantMap map;
                for (quint64 i = 0; i < n && m_failure.isEmpty(); ++i) {
                    const QVariant key = object(be(at(pos + i * m_refSize), m_refSize), depth + 1);
                    // This also stops when decoding the key itself failed; fail then keeps the
                    // earlier reason.
                    if (key.typeId() != QMetaType::QString)
                        return fail(QStringLiteral("a dictionary key is not a string"));
                    map.insert(key.toString(),
                               object(be(at(pos + (n + i) * m_refSize), m_refSize), depth + 1));
                }
                result = map;
            }
            // Cleared so that another container may refer to this object too.
            m_open[index] = false;
            return m_failure.isEmpty() ? result : QVariant();
        }
        default:
            return fail(QStringLiteral("unknown object"));
        }
    }

    // A reference, not a copy: the bytes must outlive the reader, as they do for the temporary in
    // ReadBinaryPropertyList.
    const QByteArray& m_data;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_table = 0;
    quint64 m_objectsEnd = 0;
    std::vector<bool> m_open;
    QString m_failure;
};

// ---- Writing XML ----

bool WriteValue(QXmlStreamWriter& w, const QVariant& v, int depth, QString* error) {
    // Writes one value and, by recursion, what it holds. The depth limit and its counting match
    // Reader's, so nesting accepted here is accepted there. When false is returned, started
    // elements remain open, so the caller must throw the output away.
    if (depth > kMaxDepth) {
        if (error)
            *error = QStringLiteral("nested too deeply");
        return false;
    }
    // The choice goes by the stored type, not by what the value could convert to: the string "12"
    // stays a string. An invalid QVariant has no case and fails, as the format has no null here.
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        w.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            w.writeTextElement(QStringLiteral("key"), it.key());
            if (!WriteValue(w, it.value(), depth + 1, error))
                return false;
        }
        w.writeEndElement();
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        w.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : v.toList())
            if (!WriteValue(w, item, depth + 1, error))
                return false;
        w.writeEndElement();
        return true;
    }
    case QMetaType::QString:
        w.writeTextElement(QStringLiteral("string"), v.toString());
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        w.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong()));
        return true;
    // Kept apart from the signed types because values above 9223372036854775807 do not fit
    // toLongLong.
    case QMetaType::ULongLong:
        w.writeTextElement(QStringLiteral("integer"), QString::number(v.toULongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough to get the same double back when read; 0.1 is
        // written as 0.10000000000000001.
        w.writeTextElement(QStringLiteral("real"), QString::number(v.toDouble(), 'g', 17));
        return true;
    case QMetaType::Bool:
        w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::QDateTime:
        // Converted to UTC so that the text ends in Z and does not depend on the local time zone.
        // Qt::ISODate has whole seconds, so milliseconds are dropped.
        w.writeTextElement(QStringLiteral("date"), v.toDateTime().toUTC().toString(Qt::ISODate));
        return true;
    case QMetaType::QByteArray:
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64()));
        return true;
    default:
        if (error)
            *error = QStringLiteral("a %1 has no property-list form").arg(QString::fromLatin1(v.typeName()));
        return false;
    }
}

// ---- Keyed archives ----

QVariantMap Uid(qint64 index) {
    return QVariantMap{{kUidKey, index}};
}
// Exactly one key is required, so a dictionary that merely includes kUidKey among others is not
// taken for a reference. The index is not checked against a range; callers must do that before
// using it to look up an object.
bool IsUid(const QVariant& v, qint64* index) {
    if (v.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap m = v.toMap();
    if (m.size() != 1 || !m.contains(kUidKey))
        return false;
    bool ok = false;
    *index = m.value(kUidKey).toLongLong(&ok);
    return ok;
}

// Flattens a tree into one object list in which members are replaced by indexes into the list.
// Indexes are handed out in order of encoding, so an instance serves a single archive call.
class Archiver {
public:
    QVariant archive(const QVariant& root, QString* error) {
        // Must be the first object: index 0 stands for null, encode gives Uid(0) for an invalid
        // value and Unarchiver::decode turns index 0 back into one.
        m_objects.append(QStringLiteral("$null"));
        const QVariant ref = encode(root, 0);
        if (!m_failure.isEmpty()) {
            if (error)
                *error = m_failure;
            return QVariant();
        }
        return QVariantMap{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                           {QStringLiteral("$version"), qint64(100000)},
                           {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), ref}}},
                           {QStringLiteral("$objects"), m_objects}};
    }

private:
    qint64 add(const QVariant& v) {
        m_objects.append(v);
        return m_objects.size() - 1;
    }
    QVariant classRef(const QString& name) { return classRef(QStringList{name, QStringLiteral("NSObject")}); }
    // A class record is written once and then shared: two arrays refer to the same NSArray record.
    // Lookup is by the first name only, so the chain met first for a name is used for the later
    // ones. The chain must not be empty.
    QVariant classRef(const QStringList& chain) {
        auto it = m_classes.find(chain.first());
        if (it == m_classes.end())
            it =
                m_classes.insert(chain.first(), add(QVariantMap{{QStringLiteral("$classname"), chain.first()},
                                                                {QStringLiteral("$classes"), chain}}));
        return Uid(*it);
    }
    QVariant encodeObject(const ArchiveObjectRef& object, int depth) {
        if (!object || object->classes.isEmpty()) {
            m_failure = QStringLiteral("an object without a class cannot be archived");
            return QVariant();
        }
        // An object reached by several paths is written once and referred to by the same index, so
        // sharing survives the archive.
        if (const auto done = m_written.find(object.get()); done != m_written.end())
            return Uid(done->second);
        // The slot is reserved and noted before the members are encoded. If the object gets index
        // 1 and a child refers back to it, the child finds index 1 here instead of recursing
        // without end.
        const qint64 self = add(QVariant());
        m_written.emplace(object.get(), self);
        QVariantMap record;
        for (auto it = object->values.cbegin(); it != object->values.cend(); ++it) {
            const QVariant& v = it.value();
            const int type = v.typeId();
            if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Long ||
                type == QMetaType::LongLong) {
                // Values stay in the record itself, unlike the entries of objects below, which are
                // stored separately and referred to. Integers are widened to one type.
                record.insert(it.key(), v.toLongLong());
            } else if (type == QMetaType::QVariantList) {
                // An array coded into the record itself: its elements as references.
                QVariantList refs;
                for (const QVariant& element : v.toList())
                    refs.append(encode(element, depth + 1));
                record.insert(it.key(), refs);
            } else {
                record.insert(it.key(), v);
            }
        }
        // This runs after the values, so a key present in both maps ends up with the reference.
        // The class is inserted last and likewise wins over an entry of that name.
        for (auto it = object->objects.cbegin(); it != object->objects.cend() && m_failure.isEmpty(); ++it)
            record.insert(it.key(), encode(it.value(), depth + 1));
        record.insert(QStringLiteral("$class"), classRef(object->classes));
        // Looked up again by index, because encoding the members appends to m_objects and may move
        // its elements.
        m_objects[self] = record;
        return Uid(self);
    }
    // Adds a value to the object list and returns the reference to it. Containers reserve their
    // slot first and fill it once their members have indexes.
    QVariant encode(const QVariant& v, int depth) {
        if (depth > kMaxDepth) {
            m_failure = QStringLiteral("nested too deeply");
            return QVariant();
        }
        if (!v.isValid())
            return Uid(0);
        if (v.userType() == qMetaTypeId<ArchiveObjectRef>())
            return encodeObject(v.value<ArchiveObjectRef>(), depth);
        switch (v.typeId()) {
        case QMetaType::QVariantMap: {
            const qint64 self = add(QVariant());
            const QVariantMap map = v.toMap();
            QVariantList keys, values;
            for (auto it = map.cbegin(); it != map.cend() && m_failure.isEmpty(); ++it) {
                // Keys and values are parallel lists matched by position. For a root of {a: 1, b:
                // 2} the dictionary is object 1, "a" 2, 1 is 3, "b" 4 and 2 is 5, so the keys are
                // [2, 4], the values [3, 5] and the class record is 6.
                keys.append(encode(it.key(), depth + 1));
                values.append(encode(it.value(), depth + 1));
            }
            // classRef may append to m_objects; since C++17 the right side of an assignment is
            // evaluated first, so the element is looked up only after that.
            m_objects[self] =
                QVariantMap{{QStringLiteral("NS.keys"), keys},
                            {QStringLiteral("NS.objects"), values},
                            {QStringLiteral("$class"), classRef(QStringLiteral("NSDictionary"))}};
            return Uid(self);
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const qint64 self = add(QVariant());
            QVariantList values;
            for (const QVariant& item : v.toList())
                values.append(encode(item, depth + 1));
            m_objects[self] = QVariantMap{{QStringLiteral("NS.objects"), values},
                                          {QStringLiteral("$class"), classRef(QStringLiteral("NSArray"))}};
            return Uid(self);
        }
        case QMetaType::QDateTime: {
            // Seconds since the start of 2001 with the milliseconds as a fraction: 1.5 seconds
            // after that moment is stored as 1.5, and earlier dates are negative.
            const double t = v.toDateTime().toMSecsSinceEpoch() / 1000.0 - kEpoch2001;
            return Uid(add(QVariantMap{{QStringLiteral("NS.time"), t},
                                       {QStringLiteral("$class"), classRef(QStringLiteral("NSDate"))}}));
        }
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Bool:
        case QMetaType::Double:
            // These are stored as bare objects without a class record, which decode returns as
            // they stand. Equal strings are not merged; each gets its own index.
            return Uid(add(v));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
            return Uid(add(v.toLongLong()));
        default:
            m_failure = QStringLiteral("a %1 cannot be archived").arg(QString::fromLatin1(v.typeName()));
            return QVariant();
        }
    }

    QVariantList m_objects;
    QMap<QString, qint64> m_classes;
    // Keyed by address. The root passed to archive holds the objects alive for the whole call, so
    // an address cannot be reused for another one.
    std::map<const ArchiveObject*, qint64> m_written;
    QString m_failure;
};

// Follows references back into values. Built-in collections, dates, strings and data are decoded
// whole; classes in m_objectClasses become ArchiveObjects whose keys are decoded on request; those
// in m_valueClasses become maps. Any other class fails. m_made, m_depths and m_failure are not
// reset by unarchive, so an instance serves one archive.
class Unarchiver {
public:
    Unarchiver() = default;
    Unarchiver(QStringList objectClasses, QStringList valueClasses)
        : m_objectClasses(std::move(objectClasses)), m_valueClasses(std::move(valueClasses)) {}

    QVariant unarchive(const QVariant& archive, QString* error) {
        const QVariantMap top = archive.toMap();
        QVariant result;
        qint64 root = 0;
        if (top.value(QStringLiteral("$archiver")).toString() != QLatin1String("NSKeyedArchiver") ||
            top.value(QStringLiteral("$objects")).typeId() != QMetaType::QVariantList ||
            !IsUid(top.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")), &root)) {
            fail(QStringLiteral("not a keyed archive"));
        } else {
            m_objects = top.value(QStringLiteral("$objects")).toList();
            m_open.assign(m_objects.size(), false);
            m_decoding.assign(m_objects.size(), false);
            // An object class comes back with its references still undecoded, so m_objects and the
            // marks must stay in place for later keyOf calls.
            result = decode(root, 0);
        }
        if (!m_failure.isEmpty()) {
            if (error)
                *error = m_failure;
            return QVariant();
        }
        return result;
    }

    // A key of an object given out by decode: in place, or a reference decoded at the object's depth.
    QVariant keyOf(const ArchiveObjectRef& object, const QString& key, bool owning) {
        // An absent key, a null reference and a failure all give an invalid QVariant; only failed
        // tells the last one apart.
        if (!m_failure.isEmpty() || !object)
            return QVariant();
        const auto it = object->record.constFind(key);
        if (it == object->record.cend())
            return QVariant();
        qint64 ref = 0;
        if (it.value().typeId() == QMetaType::QVariantList) {
            // An array coded into the record: references are decoded, anything else fails.
            QVariantList out;
            for (const QVariant& element : it.value().toList()) {
                if (!IsUid(element, &ref))
                    return fail(QStringLiteral("an array in a record holds a value that is not a reference"));
                out.append(refOf(ref, object, owning));
                if (!m_failure.isEmpty())
                    return QVariant();
            }
            return out;
        }
        if (!IsUid(it.value(), &ref))
            return it.value();
        return refOf(ref, object, owning);
    }
    QVariant refOf(qint64 ref, const ArchiveObjectRef& object, bool owning) {
        // The open marks of decode are already cleared when keys are asked for, so m_decoding is
        // what shows that an owner is unfinished. A child whose owning key leads to a parent still
        // being decoded fails here, while a non-owning back reference gets the parent's existing
        // object.
        if (owning && ref > 0 && ref < qint64(m_decoding.size()) && m_decoding[size_t(ref)])
            return fail(QStringLiteral("an object owns an object that contains it"));
        return decode(ref, depthOf(object) + 1);
    }
    void setDecoding(const ArchiveObjectRef& object, bool on) {
        // Index 0 is null and is never marked; objects whose index lies outside the archive are
        // ignored.
        if (object && object->archiveIndex > 0 && object->archiveIndex < qint64(m_decoding.size()))
            m_decoding[size_t(object->archiveIndex)] = on;
    }
    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }
    QVariant fail(const QString& why) {
        if (m_failure.isEmpty())
            m_failure = why;
        return QVariant();
    }

private:
    // An object this instance did not make counts as depth 0.
    int depthOf(const ArchiveObjectRef& object) const {
        const auto it = m_depths.find(object.get());
        return it == m_depths.end() ? 0 : it->second;
    }
    // A class of the caller's object list: one object per index, its keys left for keyOf.
    QVariant objectOf(qint64 index, const QVariantMap& record, const QString& cls, int depth) {
        // The same index gives the same shared object, so callers can compare pointers and back
        // references lead to the original. Its depth stays that of the first meeting.
        if (const auto it = m_made.find(index); it != m_made.end())
            return ArchiveValue(it->second);
        auto object = std::make_shared<ArchiveObject>();
        qint64 c = 0;
        // The result can be ignored: cls was found by className through this same reference, which
        // checked its range.
        IsUid(record.value(QStringLiteral("$class")), &c);
        const QStringList chain = m_objects[c].toMap().value(QStringLiteral("$classes")).toStringList();
        object->classes = chain.isEmpty() ? QStringList{cls} : chain;
        // Ensures that the first name is the object's own class: "Foo" with a chain of only
        // "NSObject" becomes "Foo", "NSObject". encodeObject relies on the same order.
        if (object->classes.first() != cls)
            object->classes.prepend(cls);
        object->archiveIndex = index;
        object->record = record;
        object->record.remove(QStringLiteral("$class"));
        m_made.emplace(index, object);
        m_depths.emplace(object.get(), depth);
        return ArchiveValue(object);
    }
    // A class of the caller's value list: every key, references decoded.
    QVariant valueMapOf(const QVariantMap& record, int depth) {
        QVariantMap map;
        for (auto it = record.cbegin(); it != record.cend() && m_failure.isEmpty(); ++it) {
            if (it.key() == QLatin1String("$class"))
                continue;
            qint64 ref = 0;
            map.insert(it.key(), IsUid(it.value(), &ref) ? decode(ref, depth + 1) : it.value());
        }
        return map;
    }
    // An empty name covers a missing, null or out-of-range class reference; decode then ends in
    // its failure for an unknown class.
    QString className(const QVariantMap& object) {
        qint64 c = 0;
        if (!IsUid(object.value(QStringLiteral("$class")), &c) || c <= 0 || c >= m_objects.size())
            return QString();
        return m_objects[c].toMap().value(QStringLiteral("$classname")).toString();
    }
    QVariantList refs(const QVariant& list, int depth) {
        QVariantList out;
        // A missing list arrives as an invalid QVariant and fails here, whereas a list that is
        // present but empty is fine.
        if (list.typeId() != QMetaType::QVariantList) {
            fail(QStringLiteral("a collection without its references"));
            return out;
        }
        for (const QVariant& r : list.toList()) {
            qint64 i = 0;
            if (!IsUid(r, &i)) {
                fail(QStringLiteral("a collection entry is not a reference"));
                break;
            }
            out.append(decode(i, depth + 1));
            if (!m_failure.isEmpty())
                break;
        }
        return out;
    }
    // Resolves one reference. The index and depth are checked before anything is looked up, and
    // index 0 gives null without touching the "$null" entry.
    QVariant decode(qint64 index, int depth) {
        if (!m_failure.isEmpty())
            return QVariant();
        if (index < 0 || index >= m_objects.size())
            return fail(QStringLiteral("reference %1 out of range").arg(index));
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        if (index == 0)
            return QVariant();
        if (m_open[index])
            return fail(QStringLiteral("an object contains itself"));
        const QVariant& v = m_objects[index];
        // Bare strings, numbers, booleans and data have no class record and are returned directly.
        if (v.typeId() != QMetaType::QVariantMap)
            return v;
        const QVariantMap object = v.toMap();
        const QString cls = className(object);
        m_open[index] = true;
        QVariant result;
        if (cls == QLatin1String("NSDictionary") || cls == QLatin1String("NSMutableDictionary")) {
            const QVariantList keys = refs(object.value(QStringLiteral("NS.keys")), depth);
            const QVariantList values = refs(object.value(QStringLiteral("NS.objects")), depth);
            // Pairs are matched by position, so lists of different length would leave a key or
            // value without its partner and read past the shorter list.
            if (m_failure.isEmpty() && keys.size() != values.size())
                fail(QStringLiteral("a dictionary's keys and values differ in number"));
            QVariantMap map;
            for (qsizetype i = 0; i < keys.size() && m_failure.isEmpty(); ++i) {
                if (keys[i].typeId() != QMetaType::QString)
                    fail(QStringLiteral("a dictionary key is not a string"));
                map.insert(keys[i].toString(), values[i]);
            }
            result = map;
        } else if (cls == QLatin1String("NSArray") || cls == QLatin1String("NSMutableArray") ||
                   cls == QLatin1String("NSSet") || cls == QLatin1String("NSMutableSet")) {
            // Sets come back as plain lists in stored order, so archiving the result again gives
            // an NSArray.
            result = refs(object.value(QStringLiteral("NS.objects")), depth);
        } else if (cls == QLatin1String("NSDate")) {
            bool ok = false;
            const double t = object.value(QStringLiteral("NS.time")).toDouble(&ok);
            // The same limit as for binary dates, for the same reason: the conversion to qint64
            // needs a finite value in range.
            if (!ok || !std::isfinite(t) || std::abs(t) > 1e12)
                fail(QStringLiteral("bad date"));
            else
                result = QDateTime::fromMSecsSinceEpoch(qint64((t + kEpoch2001) * 1000.0), QTimeZone::utc());
        } else if (cls == QLatin1String("NSString") || cls == QLatin1String("NSMutableString")) {
            result = object.value(QStringLiteral("NS.string")).toString();
        } else if (cls == QLatin1String("NSData") || cls == QLatin1String("NSMutableData")) {
            result = object.value(QStringLiteral("NS.data")).toByteArray();
        } else if (m_objectClasses.contains(cls)) {
            result = objectOf(index, object, cls, depth);
        } else if (m_valueClasses.contains(cls)) {
            result = valueMapOf(object, depth);
        } else {
            fail(QStringLiteral("an object of class \"%1\" cannot be read").arg(cls));
        }
        m_open[index] = false;
        return m_failure.isEmpty() ? result : QVariant();
    }

    QStringList m_objectClasses, m_valueClasses;
    QVariantList m_objects;
    // m_open covers containers within one descent of decode; m_decoding covers objects between
    // beginDecoding and endDecoding, over many calls.
    std::vector<bool> m_open, m_decoding;
    // Holds the objects for as long as the reader lives, which also keeps the addresses used as
    // keys in m_depths from being reused.
    std::map<qint64, ArchiveObjectRef> m_made;
    std::map<const ArchiveObject*, int> m_depths;
    QString m_failure;
};

} // namespace

QVariant ReadBinaryPropertyList(const QByteArray& data, QString* error) {
    return BinaryReader(data).read(error);
}

// The first eight bytes decide; whatever does not begin with the binary magic goes to the XML
// parser, which reports it if it is not XML either.
QVariant ReadAnyPropertyList(const QByteArray& data, QString* error) {
    return data.startsWith(kBinaryMagic) ? ReadBinaryPropertyList(data, error)
                                         : ReadPropertyList(data, error);
}

QByteArray WritePropertyList(const QVariant& value, QString* error) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // The partly written text is dropped, so an empty result always means failure: even the
    // smallest list has its header.
    if (!WriteValue(w, value, 0, error))
        return QByteArray();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QVariant KeyedArchive(const QVariant& root, QString* error) {
    return Archiver().archive(root, error);
}

QVariant KeyedUnarchive(const QVariant& archive, QString* error) {
    return Unarchiver().unarchive(archive, error);
}

// Two stages can fail, archiving or writing, and both report through the same error.
QByteArray ArchivedData(const QVariant& root, QString* error) {
    const QVariant archive = KeyedArchive(root, error);
    return archive.isValid() ? WritePropertyList(archive, error) : QByteArray();
}

// An archive whose root is null also gives an invalid QVariant, but leaves error untouched; that
// is how a caller can tell it from a failure.
QVariant UnarchivedObject(const QByteArray& data, QString* error) {
    const QVariant plist = ReadAnyPropertyList(data, error);
    return plist.isValid() ? KeyedUnarchive(plist, error) : QVariant();
}

QStringList CocoaValueClasses() {
    return {QStringLiteral("NSAttributedString"),
            QStringLiteral("NSMutableAttributedString"),
            QStringLiteral("NSConcreteAttributedString"),
            QStringLiteral("NSFont"),
            QStringLiteral("NSColor"),
            QStringLiteral("NSParagraphStyle"),
            QStringLiteral("NSMutableParagraphStyle")};
}

// Objects of the listed classes come back as maps of their keys. No object classes are passed,
// because the Unarchiver ends with this call and could not decode keys later.
QVariant UnarchivedObjectWith(const QByteArray& data, const QStringList& valueClasses, QString* error) {
    const QVariant plist = ReadAnyPropertyList(data, error);
    return plist.isValid() ? Unarchiver({}, valueClasses).unarchive(plist, error) : QVariant();
}

// Wraps the Unarchiver, which is local to this source, so that the class can hold it by pointer
// without declaring it.
struct KeyedArchiveReader::State {
    Unarchiver unarchiver;
};

KeyedArchiveReader::KeyedArchiveReader(QStringList objectClasses, QStringList valueClasses)
    : d(std::make_unique<State>(State{Unarchiver(std::move(objectClasses), std::move(valueClasses))})) {}
// Defined here because destroying the unique_ptr needs the complete State.
KeyedArchiveReader::~KeyedArchiveReader() = default;

QVariant KeyedArchiveReader::readRoot(const QByteArray& data) {
    QString error;
    const QVariant plist = ReadAnyPropertyList(data, &error);
    if (!plist.isValid()) {
        // Parse failures are put into the unarchiver, so failed and error cover both the parsing
        // and the decoding.
        fail(error);
        return QVariant();
    }
    return readRootOf(plist);
}

QVariant KeyedArchiveReader::readRootOf(const QVariant& archive) {
    // No error pointer is needed, since the reason stays in the unarchiver for error to return.
    return d->unarchiver.unarchive(archive, nullptr);
}

QVariant KeyedArchiveReader::value(const ArchiveObjectRef& object, const QString& key, Key kind) {
    return d->unarchiver.keyOf(object, key, kind == Key::Owning);
}

// Pair this with endDecoding around the reading of an object's owned keys. Without the mark, an
// ownership cycle is not noticed by value; without the end, later owning references to the
// finished object are refused.
void KeyedArchiveReader::beginDecoding(const ArchiveObjectRef& object) {
    d->unarchiver.setDecoding(object, true);
}

void KeyedArchiveReader::endDecoding(const ArchiveObjectRef& object) {
    d->unarchiver.setDecoding(object, false);
}

bool KeyedArchiveReader::failed() const {
    return d->unarchiver.failed();
}

QString KeyedArchiveReader::error() const {
    return d->unarchiver.failure();
}

// Lets the caller report its own failure. From then on value returns nothing more, and an earlier
// reason is kept.
void KeyedArchiveReader::fail(const QString& why) {
    d->unarchiver.fail(why);
}
