#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace {

// Nesting deeper than this is refused rather than followed.
constexpr int kMaxDepth = 64;

class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml) {}

    QVariant read(QString* error) {
        QVariant top;
        bool seenPlist = false;
        while (!m_xml.atEnd() && m_failure.isEmpty()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD) {
                if (!m_xml.entityDeclarations().isEmpty())
                    fail(QStringLiteral("entity declarations are not allowed"));
            } else if (token == QXmlStreamReader::StartElement) {
                if (!seenPlist) {
                    if (m_xml.name() != QLatin1String("plist")) {
                        fail(QStringLiteral("the top element is not a plist"));
                        break;
                    }
                    seenPlist = true;
                    if (!nextElement()) {
                        fail(QStringLiteral("the plist is empty"));
                        break;
                    }
                    top = value(0);
                } else {
                    fail(QStringLiteral("the plist holds more than one object"));
                }
            }
        }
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
    void fail(const QString& why) {
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(why);
    }

    // Moves to the next start element inside the current one; false at its end.
    bool nextElement() {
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
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return t;
    }

    // The value whose start element was just read.
    QVariant value(int depth) {
        if (depth > kMaxDepth) {
            fail(QStringLiteral("nested too deeply"));
            return QVariant();
        }
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (m_failure.isEmpty() && nextElement()) {
                if (m_xml.name() != QLatin1String("key")) {
                    fail(QStringLiteral("a dict entry without its key"));
                    break;
                }
                const QString key = text();
                if (!nextElement()) {
                    fail(QStringLiteral("the key \"%1\" has no value").arg(key));
                    break;
                }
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

QVariant ReadPropertyListFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QVariant();
    }
    return ReadPropertyList(file.readAll(), error);
}
