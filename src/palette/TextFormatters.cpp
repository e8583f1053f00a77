/*
 * Checks proposed text against character, line and byte limits and turns the limits into archive
 * entries and back. Each check reads its limits from locked number properties, measures the text
 * and fills a PartialCheck with the verdict, any replacement, any message and the beeps. Limits go
 * through signedValue or unsignedValue, so an absent or non-numeric limit becomes 0 and switches
 * its check off. The address check stops at the first kind of refusal, while the length-limit
 * check runs both its tests and adds up their beeps.
 */
#include "palette/TextFormatters.h"

#include "palette/FormatterHost.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace palette {

namespace {

const QString kMaxLineLengthKey = QStringLiteral("MaxLineLength");
const QString kMaxLinesKey = QStringLiteral("MaxLines");
const QString kMaximumCharactersKey = QStringLiteral("MaximumCharacters");
const QString kMaximumLinesKey = QStringLiteral("MaximumLines");

// Goes by the stored type, not by whether the value could be converted: the string "12" is no
// number here, while a bool is one and counts as 0 or 1.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The number goes in after translation, so a translated text has to keep "%d" or the number is
// lost.
QString format(const QString& english, qint64 n) {
    QString text = hostLocalized(english);
    return text.replace(QLatin1String("%d"), QString::number(n));
}

QString joinedLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// ---- Archive and properties

void KeyedArchive::encodeObject(const QVariant& value, const QString& key) {
    // A key that is already there keeps its place and takes the new value, so a key appears at
    // most once and the writing order holds.
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

QVariant KeyedArchive::decodeObjectForKey(const QString& key) const {
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

bool KeyedArchive::containsValueForKey(const QString& key) const {
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

// get() releases the other property's lock before set() takes this one. The two are not held
// together, so two threads assigning a pair of properties to each other cannot deadlock.
NumberProperty& NumberProperty::operator=(const NumberProperty& other) {
    if (this != &other)
        set(other.get());
    return *this;
}

QVariant NumberProperty::get() const {
    const std::lock_guard lock(m_lock);
    return m_value;
}

void NumberProperty::set(const QVariant& value) {
    const std::lock_guard lock(m_lock);
    m_value = value;
}

// Fractions are cut toward zero: 12.7 gives 12 and -0.5 gives 0. Positive infinity gives the
// largest value; NaN and negative infinity give 0.
qint64 NumberProperty::signedValue() const {
    const QVariant v = get();
    if (!isNumber(v))
        return 0;
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return d > 0 ? std::numeric_limits<qint64>::max() : 0;
        // The bounds lie just inside the 64-bit range, which ends near 9.223e18, because casting a
        // double outside that range is undefined.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    return v.toLongLong();
}

quint64 NumberProperty::unsignedValue() const {
    // Read as the unsigned number it is stored as: a negative limit becomes one no text reaches.
    return quint64(signedValue());
}

std::optional<QString> stringForObjectValue(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    if (!isNumber(value))
        return std::nullopt;
    NumberProperty n;
    n.set(value);
    // The result below keeps the low 32 bits of this, read as signed: 4294967297 gives "1" and
    // 3000000000 gives "-1294967296".
    const qint64 whole = n.signedValue();
    // "%d" of the number's integer value.
    return QString::number(qint32(quint32(quint64(whole))));
}

// ---- Address formatter

TFAddressFormatter TFAddressFormatter::initWithMaxLength(const QVariant& maxLineLength) {
    TFAddressFormatter f;
    f.setMaxLineLength(maxLineLength);
    return f;
}

// A key missing from the archive decodes to an invalid value, which counts as 0, so that limit is
// simply off.
TFAddressFormatter TFAddressFormatter::initWithCoder(const KeyedArchive& coder) {
    TFAddressFormatter f;
    f.setMaxLineLength(coder.decodeObjectForKey(kMaxLineLengthKey));
    f.setMaxLines(coder.decodeObjectForKey(kMaxLinesKey));
    return f;
}

void TFAddressFormatter::encodeWithCoder(KeyedArchive& coder) const {
    coder.encodeObject(maxLineLength(), kMaxLineLengthKey);
    coder.encodeObject(maxLines(), kMaxLinesKey);
}

bool TFAddressFormatter::getObjectValue(QVariant* object, const QString& string, QString*) const {
    if (!object)
        return false;
    *object = string;
    return true;
}

// Both kinds of replacement are joined with line feeds, whatever separator the proposed text used.
PartialCheck TFAddressFormatter::isPartialStringValid(const QString& proposed) const {
    PartialCheck out;
    QStringList lines = componentsSeparatedByLineSeparators(proposed);
    const qint64 maxLinesAllowed = m_maxLines.signedValue();
    // With a limit of 3, a text of 5 lines is refused with its first 3 as the replacement and one
    // beep.
    if (maxLinesAllowed > 0 && lines.size() > maxLinesAllowed) {
        // The per-line check waits for the next call.
        lines.resize(qsizetype(maxLinesAllowed));
        out = {false, joinedLines(lines),
               format(QStringLiteral("The maximum number of lines is %d"), maxLinesAllowed), 1};
        return out;
    }
    const qint64 perLine = m_maxLineLength.signedValue();
    if (perLine <= 0)
        return out;
    // Lines are cut one by one, but the refusal is single: with a limit of 5, "abcdefg" and
    // "hijklmn" become "abcde" and "hijkl" with one message and one beep.
    bool cut = false;
    for (QString& line : lines) {
        // Only a line with more units than the limit can hold more characters.
        if (line.size() > perLine && characterCount(line) > perLine) {
            line = firstCharacters(line, qsizetype(perLine));
            cut = true;
        }
    }
    if (cut)
        out = {false, joinedLines(lines),
               format(QStringLiteral("The maximum number of characters per line is %d"), perLine), 1};
    return out;
}

// ---- Length-limit formatter

LengthLimitFormatter LengthLimitFormatter::initWithMaxLength(const QVariant& maximumCharacters) {
    LengthLimitFormatter f;
    f.setMaximumCharacters(maximumCharacters);
    return f;
}

LengthLimitFormatter LengthLimitFormatter::initWithCoder(const KeyedArchive& coder) {
    LengthLimitFormatter f;
    f.setMaximumCharacters(coder.decodeObjectForKey(kMaximumCharactersKey));
    f.setMaximumLines(coder.decodeObjectForKey(kMaximumLinesKey));
    return f;
}

void LengthLimitFormatter::encodeWithCoder(KeyedArchive& coder) const {
    coder.encodeObject(maximumCharacters(), kMaximumCharactersKey);
    coder.encodeObject(maximumLines(), kMaximumLinesKey);
}

// Cuts silently, without beep or message, and looks at the character limit alone. A null string
// becomes an empty one, so the object always holds a string.
bool LengthLimitFormatter::getObjectValue(QVariant* object, const QString& string, QString*) const {
    if (!object)
        return true;
    const quint64 m = m_maximumCharacters.unsignedValue();
    if (string.isNull())
        *object = QStringLiteral("");
    else if (m > 0 && quint64(string.size()) > m && quint64(characterCount(string)) > m)
        *object = firstCharacters(string, qsizetype(std::min<quint64>(m, quint64(string.size()))));
    else
        *object = string;
    return true;
}

// Expects `characters` to be the character count of `text`. With a byte limit of 5, "aéé€" keeps 3
// characters: 1 + 2 + 2 bytes fill the limit and the 3 of "€" no longer fit.
qsizetype LengthLimitFormatter::keptCharacters(const QString& text, qsizetype characters) const {
    const quint64 m = m_maximumCharacters.unsignedValue();
    qsizetype kept = m > 0 ? qsizetype(std::min<quint64>(m, quint64(characters))) : characters;
    if (m_maximumBytes <= 0)
        return kept;
    // The longest start within the byte limit, walked once.
    qint64 bytes = 0;
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size() && n < kept; ++n) {
        const bool pair =
            i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        const char16_t u = text.at(i).unicode();
        // A surrogate pair is one character of 4 bytes; a lone surrogate falls into the last case
        // and counts 3.
        const int size = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + size > m_maximumBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return n;
}

// Lines are line feeds plus one, so an empty text is one line and "a\n" is two.
bool LengthLimitFormatter::fits(const QString& text) const {
    const qsizetype characters = characterCount(text);
    if (keptCharacters(text, characters) < characters)
        return false;
    const quint64 lines = m_maximumLines.unsignedValue();
    return lines == 0 || quint64(text.count(QLatin1Char('\n'))) + 1 <= lines;
}

// With a limit of 10, a text of 11 characters is refused without a replacement, so the field keeps
// its text; one of 14 is replaced by its first 10 and the message reports 4. A text over both the
// character and the line limit beeps twice.
PartialCheck LengthLimitFormatter::isPartialStringValid(const QString& proposed) const {
    PartialCheck out;
    const quint64 lines = quint64(proposed.count(QLatin1Char('\n'))) + 1;
    const qsizetype characters = characterCount(proposed);
    const qsizetype kept = keptCharacters(proposed, characters);
    if (kept < characters) {
        out.accepted = false;
        ++out.beeps;
        const qsizetype excess = characters - kept;
        // More than one character too many is a paste rather than a keystroke.
        if (excess >= 2) {
            out.replacement = firstCharacters(proposed, kept);
            out.message = format(QStringLiteral("%d characters could not be pasted."), excess);
        }
    }
    const quint64 maxLinesAllowed = m_maximumLines.unsignedValue();
    if (maxLinesAllowed > 0 && lines > maxLinesAllowed) {
        out.accepted = false;
        ++out.beeps;
    }
    return out;
}

} // namespace palette
