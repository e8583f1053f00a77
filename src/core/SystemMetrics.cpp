/*
 * Keeps the locale's separators and currency symbol in two forms, the text as given and a narrow
 * form derived from it. Each setter updates both together, so the narrow form must not be changed
 * on its own. readLocale runs once from the constructor and can be run again to refresh all four
 * values.
 */
#include "core/SystemMetrics.h"

#include <QTime>

SystemMetrics::SystemMetrics() {
    readLocale(QLocale::system());
}

SystemMetrics* SystemMetrics::sharedInstance() {
    static SystemMetrics metrics;
    return &metrics;
}

SystemMetrics* TFGetSystemMets() {
    return SystemMetrics::sharedInstance();
}

void SystemMetrics::readLocale(const QLocale& locale) {
    setThouSep(locale.groupSeparator());
    setDecimal(locale.decimalPoint());
    setCurrency(locale.currencySymbol());
    // The time separator is recovered from the current time as the locale writes it in short
    // style.
    setTime(timeSeparatorFromText(locale.toString(QTime::currentTime(), QLocale::ShortFormat)));
}

namespace {

char asciiOr(const QString& s, char fallback) {
    return !s.isEmpty() && s[0].unicode() > 0 && s[0].unicode() < 0x80 ? char(s[0].unicode()) : fallback;
}

// The first character's UTF-8 bytes (a separator is one character).
std::string firstCharacter(const QString& s) {
    if (s.isEmpty())
        return {};
    // A character outside the basic plane takes two UTF-16 units; cutting between them would leave
    // half a pair that has no valid UTF-8.
    const qsizetype n = s[0].isHighSurrogate() && s.size() > 1 ? 2 : 1;
    return s.left(n).toStdString();
}

// Whole characters up to 5 bytes of UTF-8.
std::string upToFiveBytes(const QString& s) {
    std::string out;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const std::string ch = s.mid(i, n).toStdString();
        // Stops at the first character that does not fit, so the result is a prefix: "€€" needs 6
        // bytes and gives one "€".
        if (out.size() + ch.size() > 5)
            break;
        out += ch;
        i += n;
    }
    return out;
}

} // namespace

void SystemMetrics::setThouSep(const QString& s) {
    mThouSep = s;
    mThouSepUtf8 = firstCharacter(s);
}

void SystemMetrics::setDecimal(const QString& s) {
    mDecimal = s;
    mDecimalChar = asciiOr(s, '.');
}

void SystemMetrics::setCurrency(const QString& s) {
    mCurrency = s;
    mCurrencyUtf8 = upToFiveBytes(s);
}

void SystemMetrics::setTime(const QString& s) {
    mTime = s;
    mTimeChar = asciiOr(s, ':');
}

QString SystemMetrics::timeSeparatorFromText(const QString& shortTime) {
    auto trimmed = [](QChar c) { return c.isSpace() || c.isLetterOrNumber(); };
    qsizetype begin = 0, end = shortTime.size();
    while (begin < end && trimmed(shortTime[begin]))
        ++begin;
    while (end > begin && trimmed(shortTime[end - 1]))
        --end;
    // "14.30" leaves "."; "14:30:05" leaves ":30:", four characters, and so takes the fallback.
    return end - begin == 1 ? shortTime.mid(begin, 1) : QStringLiteral(":");
}
