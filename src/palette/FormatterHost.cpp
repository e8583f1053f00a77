/*
 * Keeps one process-wide set of host callbacks and sends beeps, translations and messages through
 * it, testing for an unset callback before each call. Setting a host replaces all three callbacks
 * together, so one left empty clears its predecessor. The text helpers share no state and walk
 * UTF-16 units.
 */
#include "palette/FormatterHost.h"

namespace palette {

namespace {

// Built on first use, so even a call during static initialisation finds a constructed host.
FormatterHost& host() {
    static FormatterHost h;
    return h;
}

bool isLineEnd(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool pairAt(const QString& text, qsizetype i) {
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

} // namespace

void setFormatterHost(FormatterHost h) {
    host() = std::move(h);
}

const FormatterHost& formatterHost() {
    return host();
}

void hostBeep() {
    if (host().beep)
        host().beep();
}

QString hostLocalized(const QString& english) {
    if (!host().localize)
        return english;
    const QString text = host().localize(english);
    // An empty translation counts as missing.
    return text.isEmpty() ? english : text;
}

void hostShowMessage(QObject* field, const QString& message) {
    if (host().showMessage)
        host().showMessage(field, message);
}

QStringList componentsSeparatedByLineSeparators(const QString& text) {
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineEnd(text.at(i)))
            continue;
        lines.append(text.mid(start, i - start));
        // Steps over the line feed of a pair: "a\r\nb" gives "a" and "b", with no empty line
        // between.
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

qsizetype characterCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n) {
        if (pairAt(text, i))
            ++i;
    }
    return n;
}

QString firstCharacters(const QString& text, qsizetype count) {
    qsizetype i = 0;
    // With count 2, "a", a surrogate pair and "b" move i to 1, then 3, keeping the pair whole.
    for (qsizetype n = 0; n < count && i < text.size(); ++n)
        i += pairAt(text, i) ? 2 : 1;
    return text.left(i);
}

} // namespace palette
