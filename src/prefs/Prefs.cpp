#include "prefs/Prefs.h"

#include <QHash>
#include <QString>

#include <cstring>

namespace {
std::shared_ptr<Prefs>& installedPrefs() {
    static std::shared_ptr<Prefs> prefs;
    return prefs;
}

Prefs& defaultPrefs() {
    static Prefs prefs;
    return prefs;
}

// Per-user preference texts. The user-preference file loads into this once it exists.
QHash<QString, QByteArray>& userStrings() {
    static QHash<QString, QByteArray> strings;
    return strings;
}

QString userKey(const char* section, const char* key) {
    return QString::fromUtf8(section ? section : "") + QLatin1Char(':') + QString::fromUtf8(key ? key : "");
}
} // namespace

void Prefs::setPrWage(int index, int16_t account) {
    if (index >= 0 && index < kPayrollWageAccounts)
        prWage_[index] = account;
}

Prefs* PrefGetPref() {
    auto& prefs = installedPrefs();
    return prefs ? prefs.get() : &defaultPrefs();
}

void PrefSetPref(std::shared_ptr<Prefs> prefs) {
    installedPrefs() = std::move(prefs);
    if (!installedPrefs())
        defaultPrefs() = Prefs();
}

int32_t ReadString(const char* section, const char* key, const char* defaultText, char* buffer,
                   int32_t size) {
    if (!buffer || size <= 0)
        return 0;
    auto it = userStrings().constFind(userKey(section, key));
    const char* text = it != userStrings().constEnd() ? it->constData() : (defaultText ? defaultText : "");
    std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

void WriteString(const char* section, const char* key, const char* value) {
    if (!value || !*value)
        userStrings().remove(userKey(section, key));
    else
        userStrings().insert(userKey(section, key), QByteArray(value));
}
