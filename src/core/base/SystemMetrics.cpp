/*
 * Holds the separators and currency symbol of the user's locale, and answers questions about the
 * screen, held modifier keys, accelerator numbers and repeated Home or End presses. The metrics
 * object fills itself from the system locale on first use, and readLocale goes through the setters
 * because they keep each text and its byte form in step. KeyTest and KeyboardOverride read the
 * modifiers through one function, which asks an installed source or else Qt. Without a
 * QGuiApplication the Qt route reports no key held, and ClientTop counts no top bar.
 */
#include "core/base/SystemMetrics.h"

#include "core/base/ErrorHandler.h"
#include "core/base/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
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
    // Any time of day will do, since its digits are trimmed off and just the separator is wanted.
    setTime(timeSeparatorFromText(locale.toString(QTime::currentTime(), QLocale::ShortFormat)));
}

namespace {

char asciiOr(const QString& s, char fallback) {
    // The caller stores a single byte, so a first character outside ASCII gives the fallback,
    // while a comma stays a comma.
    return !s.isEmpty() && s[0].unicode() > 0 && s[0].unicode() < 0x80 ? char(s[0].unicode()) : fallback;
}

// The first character's UTF-8 bytes (a separator is one character).
std::string firstCharacter(const QString& s) {
    if (s.isEmpty())
        return {};
    const qsizetype n = s[0].isHighSurrogate() && s.size() > 1 ? 2 : 1;
    return s.left(n).toStdString();
}

// Whole characters up to 5 bytes of UTF-8.
std::string upToFiveBytes(const QString& s) {
    std::string out;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const std::string ch = s.mid(i, n).toStdString();
        // Stops at the first character that does not fit instead of trying later ones, so the
        // result is a beginning of s: two euro signs would take 3 + 3 = 6 bytes, and one is kept.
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
    // "3:45 PM" loses "3" in front and "45 PM" behind, which leaves ":", and "15.30" leaves ".".
    // With seconds, "10:30:15" leaves ":30:", four characters, and the fallback is used.
    return end - begin == 1 ? shortTime.mid(begin, 1) : QStringLiteral(":");
}

// ---- Screen and keyboard -----------------------------------------------------------------------------

namespace {

bool hasGuiApplication() {
    // The cast gives null both with no application object and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The window system's modifiers. Qt does not tell the Caps Lock state, so it always reads as up.
ModifierState systemModifiers(bool live) {
    if (!hasGuiApplication())
        return {};
    // The live query asks the window system for the keys as they are now; the other takes the
    // state Qt keeps from the events it has received.
    const Qt::KeyboardModifiers m =
        live ? QGuiApplication::queryKeyboardModifiers() : QGuiApplication::keyboardModifiers();
    return ModifierState{m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier),
                         m.testFlag(Qt::ControlModifier), false};
}

std::function<ModifierState(bool)>& modifierSource() {
    static std::function<ModifierState(bool)> source;
    return source;
}

ModifierState modifiers(bool live) {
    const auto& source = modifierSource();
    return source ? source(live) : systemModifiers(live);
}

constexpr int16_t kBadKeyCounterKey = 298;

} // namespace

int32_t ClientTop() {
    const QScreen* screen = hasGuiApplication() ? QGuiApplication::primaryScreen() : nullptr;
    // Subtracting the screen's own top takes out its place on the virtual desktop: a screen at
    // 1080 whose usable area starts at 1110 gives 30, and the result is 32.
    const int top = screen ? screen->availableGeometry().top() - screen->geometry().top() : 0;
    return int32_t(top + 2);
}

void SetModifierSource(std::function<ModifierState(bool live)> source) {
    modifierSource() = std::move(source);
}

bool KeyTest::IsShiftKeyDown() {
    return modifiers(false).shift;
}
bool KeyTest::IsOptionKeyDown() {
    return modifiers(false).option;
}
bool KeyTest::IsCommandKeyDown() {
    return modifiers(false).command;
}

bool KeyboardOverride(uint16_t kind, bool live) {
    const ModifierState m = modifiers(live);
    switch (kind) {
    case 1:
    case 7:
        return m.command;
    case 2:
    case 11:
        return m.shift;
    case 9:
    case 13:
        return m.capsLock;
    case 0:
    case 6:
    case 8:
    case 10:
    case 12:
    case 14:
        return m.option;
    case 3:
    case 4: {
        if (m.option)
            return true;
        // A live query answers from the keyboard alone, so the stored preference is not read for
        // it.
        if (live)
            return false;
        const QString bypass =
            UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("debugging:bypassbackup"));
        return bypass.startsWith(u'Y') || bypass.startsWith(u'y');
    }
    default:
        return false; // kind 5, and every kind above 14
    }
}

// 'c' and 'C' both give 1360 + 2 = 1362, and '7' gives 1386 + 7 = 1393.
int16_t KeyToAccelerator(uint16_t character) {
    if (character >= 'a' && character <= 'z')
        return int16_t(1360 + (character - 'a'));
    if (character >= 'A' && character <= 'Z')
        return int16_t(1360 + (character - 'A'));
    if (character >= '0' && character <= '9')
        return int16_t(1386 + (character - '0'));
    return 0;
}

// Just the first UTF-16 unit counts, so "Copy" gives the same number as "C".
int16_t StringToAccelerator(const QString& text) {
    return text.isEmpty() ? 0 : KeyToAccelerator(text.at(0).unicode());
}

// Counting one key zeroes the other, which makes these presses in a row: End, End, Home leaves
// Home at 1 and End at 0. With countIt false the count is read and nothing changes.
int16_t KeyCounter::GetCount(uint16_t key, bool countIt) {
    if (key == kEndKey) {
        if (countIt) {
            ++end_;
            home_ = 0;
        }
        return end_;
    }
    if (key == kHomeKey) {
        if (countIt) {
            ++home_;
            end_ = 0;
        }
        return home_;
    }
    ErrorHandler(__FILE__, __LINE__, kBadKeyCounterKey, key, 1);
    return 0;
}

KeyCounter& GetKeyCounter() {
    static KeyCounter counter;
    return counter;
}
