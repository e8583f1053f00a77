#pragma once

// The two text formatters that text fields carry. The address formatter keeps a multi-line text within a
// number of lines and of characters per line; the length-limit formatter keeps a text within a number of
// characters (and, for a fixed-size buffer, of UTF-8 bytes) and of lines. Each checks a proposed text and
// says whether to take it, what to show instead, what to tell the user and how often to beep; the
// validators in FormatterValidators.h apply that to a field.

#include <QList>
#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>
#include <utility>

namespace palette {

// The outcome of checking a text being typed or pasted.
struct PartialCheck {
    bool accepted = true;
    // Refused with a replacement: the field shows it. Refused without one: the field keeps its text.
    std::optional<QString> replacement;
    std::optional<QString> message;
    int beeps = 0;
};

// A keyed archive: the values in the order they were written, each under its key.
class KeyedArchive {
public:
    void encodeObject(const QVariant& value, const QString& key);
    // Invalid when the key is absent.
    QVariant decodeObjectForKey(const QString& key) const;
    bool containsValueForKey(const QString& key) const;
    const QList<std::pair<QString, QVariant>>& entries() const { return m_entries; }

private:
    QList<std::pair<QString, QVariant>> m_entries;
};

// A number property, copied on set and read and written whole; an absent number counts as 0.
class NumberProperty {
public:
    NumberProperty() = default;
    NumberProperty(const NumberProperty& other) : m_value(other.get()) {}
    NumberProperty& operator=(const NumberProperty& other);

    QVariant get() const;
    void set(const QVariant& value);
    qint64 signedValue() const;
    quint64 unsignedValue() const;

private:
    mutable std::mutex m_lock;
    QVariant m_value;
};

// Shared by both formatters: a text unchanged, a number as its integer ("12.7" gives "12"), else none.
std::optional<QString> stringForObjectValue(const QVariant& value);

class TFAddressFormatter {
public:
    TFAddressFormatter() = default;
    static TFAddressFormatter initWithMaxLength(const QVariant& maxLineLength);

    // Characters allowed per line; 0 or less: no limit.
    QVariant maxLineLength() const { return m_maxLineLength.get(); }
    void setMaxLineLength(const QVariant& n) { m_maxLineLength.set(n); }
    // Lines allowed; 0 or less: no limit.
    QVariant maxLines() const { return m_maxLines.get(); }
    void setMaxLines(const QVariant& n) { m_maxLines.set(n); }

    static TFAddressFormatter initWithCoder(const KeyedArchive& coder);
    void encodeWithCoder(KeyedArchive& coder) const;
    static QString inspectorClassName() { return QStringLiteral("TFAddressFormatterInspector"); }

    std::optional<QString> stringForObjectValue(const QVariant& value) const {
        return palette::stringForObjectValue(value);
    }
    // Without a place for the object it fails; otherwise the object is the text.
    bool getObjectValue(QVariant* object, const QString& string, QString* errorDescription) const;
    PartialCheck isPartialStringValid(const QString& proposed) const;

private:
    NumberProperty m_maxLineLength;
    NumberProperty m_maxLines;
};

class LengthLimitFormatter {
public:
    LengthLimitFormatter() = default;
    static LengthLimitFormatter initWithMaxLength(const QVariant& maximumCharacters);

    // Characters allowed in the whole text; 0: no limit.
    QVariant maximumCharacters() const { return m_maximumCharacters.get(); }
    void setMaximumCharacters(const QVariant& n) { m_maximumCharacters.set(n); }
    // Lines allowed, counted between line feeds; 0: no limit.
    QVariant maximumLines() const { return m_maximumLines.get(); }
    void setMaximumLines(const QVariant& n) { m_maximumLines.set(n); }
    // UTF-8 bytes allowed, for a text kept in a fixed-size buffer; 0: no limit. Not archived.
    qint64 maximumBytes() const { return m_maximumBytes; }
    void setMaximumBytes(qint64 n) { m_maximumBytes = n; }

    static LengthLimitFormatter initWithCoder(const KeyedArchive& coder);
    void encodeWithCoder(KeyedArchive& coder) const;
    static QString inspectorClassName() { return QStringLiteral("LengthLimitFormatterInspector"); }

    std::optional<QString> stringForObjectValue(const QVariant& value) const {
        return palette::stringForObjectValue(value);
    }
    // Without a place for the object it does nothing; otherwise the object is the text within the
    // character limit, the empty text for none.
    bool getObjectValue(QVariant* object, const QString& string, QString* errorDescription) const;
    PartialCheck isPartialStringValid(const QString& proposed) const;
    // Whether the text is within every limit.
    bool fits(const QString& text) const;

private:
    // How many of the text's first characters stay within the character and byte limits.
    qsizetype keptCharacters(const QString& text, qsizetype characters) const;

    NumberProperty m_maximumCharacters;
    NumberProperty m_maximumLines;
    qint64 m_maximumBytes = 0;
};

} // namespace palette
