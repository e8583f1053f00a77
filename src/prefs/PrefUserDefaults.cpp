/*
 * Turns typed reads and writes into lookups in the shared user defaults. Callers either pass
 * section and name themselves, take both from a numbered string list, or give a program-group key
 * number, whose name is used without a section; all of them end in a key from IniMakeKey. The
 * program-group readers first consult a process-wide switch that makes them answer their defaults,
 * while the matching writers ignore it. The C-string functions add a bounded UTF-8 copy into the
 * caller's buffer.
 */
#include "prefs/PrefUserDefaults.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefText.h"

#include <QVariantMap>

#include <cstring>

namespace {
// Internal error locations of this library.
constexpr int16_t kErrBadArgument = 315;
constexpr int16_t kErrNoKeyName = 193;
constexpr int16_t kErrEmptyListName = 210;

bool gDefaultProgPrefs = false;

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

QString keyOf(const char* section, const char* name) {
    return IniMakeKey(section ? QString::fromUtf8(section) : QString(), QString::fromUtf8(name ? name : ""));
}

// Copies the text into the caller's buffer within its size; answers the bytes copied.
int32_t copyOut(const QString& text, char* buffer, int32_t size) {
    // One byte is kept back for the terminator: a size of 8 allows 7 bytes of text. The size must
    // be at least 1, which both callers check before they get here.
    const QByteArray bytes = PrefUtf8Cut(text, size - 1);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return int32_t(bytes.size());
}

// The name of a program-group key number; empty (after the internal error) when the list has none.
QString progKeyName(int16_t key) {
    // The name is looked up afresh on each call, and the error is raised here, so callers only
    // test for an empty name and fall back.
    const QString name = GetIndNSString(kProgPrefKeyNames, uint16_t(key));
    if (name.isEmpty())
        TF_ERROR(kErrNoKeyName, key, true);
    return name;
}

// Section and name of a string-list key; the name is empty (after the internal error) when missing.
QString listName(int16_t list, int16_t index) {
    const QString name = GetIndNSString(list, uint16_t(index));
    if (name.isEmpty())
        TF_ERROR(kErrEmptyListName, index, true);
    return name;
}
} // namespace

QString IniMakeKey(const QString& section, const QString& name) {
    // Only a null name is refused; one that is empty but not null passes and still forms a key.
    // Section "A" with name "b" gives "A:b", and without a section the key is "b".
    if (name.isNull()) {
        TF_ERROR(kErrBadArgument, 0, false);
        return QString();
    }
    return section.isEmpty() ? name : section + QLatin1Char(':') + name;
}

QString MakeKeyFromResSectionID(int16_t list, int16_t index) {
    return IniMakeKey(GetIndNSString(list, 1), GetIndNSString(list, uint16_t(index)));
}

bool ReadBool(const QString& section, const QString& name, bool defaultValue) {
    const QVariant v = defaults().objectForKey(IniMakeKey(section, name));
    // Validity tells a missing key from a stored false, so a stored false wins over a default of
    // true.
    return v.isValid() ? v.toBool() : defaultValue;
}

int32_t ReadInt(const QString& section, const QString& name, int32_t defaultValue) {
    const QVariant v = defaults().objectForKey(IniMakeKey(section, name));
    // The default answers only for a missing key. A stored text "12" reads as 12, while "abc"
    // reads as 0 even when the default is 5.
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const int n = v.toInt(&ok);
    // A text that is no number reads as 0, as the platform's conversion gives.
    return ok ? int32_t(n) : 0;
}

QString ReadNSString(const QString& section, const QString& name, const QString& defaultValue) {
    const QVariant v = defaults().objectForKey(IniMakeKey(section, name));
    if (v.isValid())
        return v.toString();
    return defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue;
}

void WriteBool(const QString& section, const QString& name, bool value) {
    defaults().setObject(IniMakeKey(section, name), value);
}

void WriteInt(const QString& section, const QString& name, int32_t value) {
    defaults().setObject(IniMakeKey(section, name), int(value));
}

void WriteNSString(const QString& section, const QString& name, const QString& text) {
    defaults().setObject(IniMakeKey(section, name), text.isNull() ? QString(QLatin1String("")) : text);
}

int32_t ReadString(const char* section, const char* key, const char* defaultText, char* buffer,
                   int32_t size) {
    if (!buffer || size <= 0)
        return 0;
    const QVariant v = defaults().objectForKey(keyOf(section, key));
    const QString text = v.isValid() ? v.toString() : QString::fromUtf8(defaultText ? defaultText : "");
    return copyOut(text, buffer, size);
}

void WriteString(const char* section, const char* key, const char* value) {
    // Null and empty text both remove the key, so clearing a text brings the reader's default
    // back.
    if (!value || !*value)
        defaults().removeObjectForKey(keyOf(section, key));
    else
        defaults().setObject(keyOf(section, key), QString::fromUtf8(value));
}

int32_t ReadStringID(int16_t list, int16_t index, char* buffer, int32_t size, const char* defaultText) {
    // The buffer is checked before the name is looked up, so a call that cannot copy anything
    // raises no internal error either.
    if (!buffer || size <= 0)
        return 0;
    const QString name = listName(list, index);
    // Without a name the defaults are not consulted at all; the key would be no more than the
    // section and its colon.
    if (name.isEmpty())
        return copyOut(QString::fromUtf8(defaultText ? defaultText : ""), buffer, size);
    const QVariant v = defaults().objectForKey(IniMakeKey(GetIndNSString(list, 1), name));
    const QString text = v.isValid() ? v.toString() : QString::fromUtf8(defaultText ? defaultText : "");
    return copyOut(text, buffer, size);
}

void WriteStringID(int16_t list, int16_t index, const char* text) {
    const QString name = listName(list, index);
    if (name.isEmpty())
        return;
    // Unlike WriteString, this never removes the key, so a later ReadStringID finds a stored value
    // and its default does not come back.
    defaults().setObject(IniMakeKey(GetIndNSString(list, 1), name), QString::fromUtf8(text ? text : ""));
}

void WriteBLOB(const QString& section, const QString& name, const BLOB& blob) {
    // The order code goes in front of the data: a code "L" with two data bytes is stored as three
    // bytes, which ReadBLOB splits again after the first. An empty buffer still stores its code
    // and so stays distinct from an absent key.
    QByteArray value(1, blob.byteOrderAsCode());
    value.append(blob.data());
    defaults().setObject(IniMakeKey(section, name), value);
}

std::optional<BLOB> ReadBLOB(const QString& section, const QString& name) {
    const QVariant v = defaults().objectForKey(IniMakeKey(section, name));
    if (!v.isValid())
        return std::nullopt;
    const QByteArray value = v.toByteArray();
    // at(0) below needs at least one byte, so a value with none reads as an empty buffer; nullopt
    // is kept for a missing key.
    if (value.isEmpty())
        return BLOB(int32_t(0), QByteArray());
    return BLOB(BLOB::codeToByteOrder(value.at(0)), value.mid(1));
}

bool DefaultProgPrefs() {
    return gDefaultProgPrefs;
}

void SetDefaultProgPrefs(bool on) {
    gDefaultProgPrefs = on;
}

bool ReadINIPrefBool(int16_t key, bool defaultValue) {
    // Tested before the name lookup, so a key number without a name raises no error while defaults
    // are being applied.
    if (gDefaultProgPrefs)
        return defaultValue;
    const QString name = progKeyName(key);
    return name.isEmpty() ? defaultValue : ReadBool(QString(), name, defaultValue);
}

int32_t ReadINIPrefInt(int16_t key, int32_t defaultValue) {
    if (gDefaultProgPrefs)
        return defaultValue;
    const QString name = progKeyName(key);
    return name.isEmpty() ? defaultValue : ReadInt(QString(), name, defaultValue);
}

QString ReadINIPrefString(int16_t key, int32_t size) {
    // The size counts a terminator as a C buffer would, so a size of 1 leaves no room for text and
    // a size of 10 allows 9 bytes of UTF-8.
    if (gDefaultProgPrefs || size <= 1)
        return QString(QLatin1String(""));
    const QString name = progKeyName(key);
    if (name.isEmpty())
        return QString(QLatin1String(""));
    return QString::fromUtf8(PrefUtf8Cut(ReadNSString(QString(), name, QString()), size - 1));
}

void WriteINIPrefBool(int16_t key, bool value) {
    // The defaulting switch is not tested here or in the other two writers: a value written while
    // it is on is stored, but the readers show it only once the switch is off.
    const QString name = progKeyName(key);
    if (!name.isEmpty())
        WriteBool(QString(), name, value);
}

void WriteINIPrefInt(int16_t key, int32_t value) {
    const QString name = progKeyName(key);
    if (!name.isEmpty())
        WriteInt(QString(), name, value);
}

void WriteINIPrefString(int16_t key, const QString& text) {
    const QString name = progKeyName(key);
    if (!name.isEmpty())
        WriteNSString(QString(), name, text);
}

void RegisterDefaultTemplates(const BuiltInTemplateLookup& server, bool findLegacy) {
    if (!server)
        return;
    // The templates are gathered first and handed over in one call, as registered defaults and not
    // as stored values. The lookup runs once for each row of kTemplateDefaultKeys.
    QVariantMap templates;
    for (const auto& entry : kTemplateDefaultKeys)
        templates.insert(QString::fromLatin1(entry.key), int(server(entry.formType, findLegacy)));
    defaults().registerDefaults(templates);
}
