/*
 * Brings settings of earlier versions into the current UserDefaults from two kinds of source. The
 * older is a text file of [section] headings and key=value lines, where ClassifyKey decides which
 * keys are taken and as what type. The later is a property list, copied with its own value types
 * apart from a few filtered keys. Both imports write only keys without a stored value, so current
 * settings win, and since the text import runs first, its values win over the property list's.
 * Each import has its own flag in the defaults that stops it from running again.
 */
#include "prefs/PrefFileImporter.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "prefs/PrefUserDefaults.h"
#include "prefs/ProgPrefs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

namespace PrefFileImporter {

namespace {

const QString kConvertedPrefs = QStringLiteral("ConvertedPrefs");
const QString kConverted2005 = QStringLiteral("converted2005to2012");
const QString kUpdateCheckKey = QStringLiteral("TFLastUpdateCheckTime");

// An index without a string is left out, so the empty key never gets into a set.
QSet<QString> namesOf(std::initializer_list<int16_t> keys) {
    QSet<QString> out;
    for (int16_t key : keys)
        if (const QString name = GetIndNSString(kProgPrefKeyNames, uint16_t(key)); !name.isEmpty())
            out.insert(name);
    return out;
}

// The set is built at the first call and kept, so the key name strings must be available by then;
// names missing at that moment stay missing.
const QSet<QString>& booleanKeys() {
    static const QSet<QString> keys = namesOf({kPPHideTipcards,
                                               kPPShowToolbar,
                                               kPPFirstTime,
                                               kPPRemindOnStart,
                                               kPPCrIsTab,
                                               kPPWarnOnDel,
                                               kPPWarnOnEdit,
                                               kPPShowDropBtn,
                                               kPPAutoDecimal,
                                               kPPAutoRecall,
                                               kPPGraphIn2D,
                                               kPPGraphPrnClr,
                                               kPPGraphPatScr,
                                               kPPRptFullMonth,
                                               kPPAutoDiscount,
                                               kPPToolbarHorizontal,
                                               kPPToolbarSingle,
                                               kPPTimeFormat,
                                               kPPNoRebuildAfterUpdate,
                                               kPPAutoBackupOnClose,
                                               kPPAutoBackupPathChoosen,
                                               kPPRemindBackupOnClose,
                                               kPPAutoBackupDotMacOnClose});
    return keys;
}

const QSet<QString>& integerKeys() {
    static const QSet<QString> keys = [] {
        QSet<QString> k = namesOf({kPPToolbarStyle,          kPPRemindDispUF,
                                   kPPRemindDispBills,       kPPRemindBillDays,
                                   kPPRemindDispChecks,      kPPRemindCheckDays,
                                   kPPRemindDispMemTx,       kPPRemindMemTxDays,
                                   kPPSaveDesktop,           kPPRemindDispInvoice,
                                   kPPRemindDispCashSale,    kPPRemindInvoiceDays,
                                   kPPRemindCashSaleDays,    kPPRemindDispInvoiceDue,
                                   kPPRemindInvoiceDueDays,  kPPRemindDispReorder,
                                   kPPRemindDispPOs,         kPPRemindDispPaychecks,
                                   kPPRemindPaycheckDays,    kPPTimeUnit,
                                   kPPAutoBackupFreq,        kPPRemindDispToDo,
                                   kPPAutoBackupEveryNTimes, kPPAutoBackupSaveNFiles});
        // These two are spelled out with their section because ClassifyKey looks keys up in the
        // "section:name" form that the parser builds.
        k.insert(QStringLiteral("debugging:encode"));
        k.insert(QStringLiteral("debugging:cashhelp"));
        return k;
    }();
    return keys;
}

// A key of the support list: its section (string 1), a colon and the name, or the name alone when the
// section is none of its own.
QString supportKey(uint16_t index) {
    const QString name = GetIndNSString(kSupportPrefKeyNames, index);
    const QString section = GetIndNSString(kSupportPrefKeyNames, 1);
    if (name.isEmpty())
        return QString();
    // "PREFS" and "Misc" are the sections ParseOldPreferenceText also leaves off its keys. The two
    // places must agree, or a key built here would not match the one parsed from a file.
    return section.isEmpty() || section == u"PREFS" || section == u"Misc" ? name
                                                                          : section + QLatin1Char(':') + name;
}

const QSet<QString>& stringKeys() {
    static const QSet<QString> keys = [] {
        QSet<QString> k = namesOf(
            {kPPLastFileName, kPPErrorBeepName, kPPTinyBeepName, kPPDeleteBeepName, kPPAnnounceBeepName});
        // String 1 is the section name that supportKey puts in front, so the keys start at 2.
        for (uint16_t index = 2; index <= 6; ++index)
            if (const QString key = supportKey(index); !key.isEmpty())
                k.insert(key);
        return k;
    }();
    return keys;
}

// Keys taken whole, and sections all of whose keys are taken.
const QSet<QString>& wildcardKeys() {
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const char* entry :
             {"Nudge factors:*", "Invoice Nudge Factors:*", "Support:AllowEllipse", "Pelora:YTDFullMonth",
              "Support:Disable Page Numbers", "debugging:bypassbackup"}) {
            const QString text = QString::fromLatin1(entry);
            // An entry with a star is cut to its section, so "Nudge factors:*" is stored as "Nudge
            // factors", while "Support:AllowEllipse" stays whole. That is why ClassifyKey tests
            // both the full key and the part before its colon.
            out.insert(text.contains(QLatin1Char('*')) ? text.section(QLatin1Char(':'), 0, 0) : text);
        }
        return out;
    }();
    return keys;
}

// The text of the file in the encoding it was written in (UTF-8 when it decodes cleanly, else Latin-1).
QString readText(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // Latin-1 has a character for every byte, so this second reading cannot fail.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Gives the entry's text the type its key was classified as. The caller checks first that the key
// has no stored value, since this overwrites.
void writeEntry(UserDefaults& defaults, const Entry& e) {
    switch (e.kind) {
    case EntryKind::Integer:
        // Text that is not a number is stored as 0.
        defaults.setObject(e.key, e.value.trimmed().toInt());
        break;
    case EntryKind::Boolean:
        // Only an exact "Y" or "N" counts; with other text nothing is written and the key keeps
        // its default.
        if (e.value == u"Y")
            defaults.setObject(e.key, true);
        else if (e.value == u"N")
            defaults.setObject(e.key, false);
        break;
    case EntryKind::String:
        defaults.setObject(e.key, e.value);
        break;
    case EntryKind::NotImported:
        break;
    }
}

} // namespace

QString ConfigFolder() {
    // This is the configuration folder shared by the user's programs, not one belonging to this
    // program, so the importers look for their own folder or file names below it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// The order matters if a name is in more than one set: boolean goes before integer, and both
// before string.
EntryKind ClassifyKey(const QString& key) {
    if (booleanKeys().contains(key))
        return EntryKind::Boolean;
    if (integerKeys().contains(key))
        return EntryKind::Integer;
    if (stringKeys().contains(key) || wildcardKeys().contains(key) ||
        wildcardKeys().contains(key.section(QLatin1Char(':'), 0, 0)))
        return EntryKind::String;
    return EntryKind::NotImported;
}

// For example, "[Invoice Nudge Factors]" followed by "Left=3" gives the key "Invoice Nudge
// Factors:Left" with the value "3". Keys that ClassifyKey does not know are dropped here, so
// callers see only entries to be written.
std::vector<Entry> ParseOldPreferenceText(const QString& text) {
    std::vector<Entry> entries;
    QString section;
    for (const QString& raw : text.split(QLatin1Char('\r'))) {
        // Splitting at carriage returns and then removing line feeds reads both CR and CRLF line
        // ends.
        const QString line = raw.trimmed().isEmpty() ? QString() : QString(raw).remove(QLatin1Char('\n'));
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Takes off the first and last character, so "[Misc]" gives "Misc"; a lone "[" gives
            // no section.
            section = line.size() >= 2 ? line.mid(1, line.size() - 2) : QString();
            if (section == u"PREFS" || section == u"Misc")
                section.clear();
            continue;
        }
        // The first equals sign splits the line, so a value may contain more of them. Blanks
        // around it are kept in both key and value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        Entry e;
        e.key = section.isEmpty() ? line.left(eq) : section + QLatin1Char(':') + line.left(eq);
        e.value = line.mid(eq + 1);
        e.kind = ClassifyKey(e.key);
        if (e.kind != EntryKind::NotImported)
            entries.push_back(std::move(e));
    }
    return entries;
}

// Picks by the version number in the file name, not by the file's date. On equal versions the
// first one met is kept, and a number of 0 or less is never chosen.
QString NewestOldPreferenceFile(const QString& folder) {
    QString best;
    int bestVersion = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        const qsizetype at = name.indexOf(u"Tallyfold ");
        if (at < 0 || !name.contains(u" Preference"))
            continue;
        // The matched text is 10 characters long, so the number starts at `at` + 10. Two
        // characters are tried first and then one: "12" reads as 12, while "9." fails and falls
        // back to 9.
        const QString digits = name.mid(at + 10, 2);
        bool ok = false;
        int version = digits.toInt(&ok);
        if (!ok)
            version = digits.left(1).toInt(&ok);
        if (ok && version > bestVersion) {
            bestVersion = version;
            best = path;
        }
    }
    return best;
}

// Gives false only when the chosen file could not be read; having nothing to import counts as
// success.
bool ConvertOldPre2004Prefs(const QString& configFolder) {
    const QString folder = QDir(configFolder).filePath(QStringLiteral("Tallyfold"));
    if (UserDefaults::standardUserDefaults().boolForKey(kConvertedPrefs))
        return true;
    // An empty path would make QDir mean the current folder, so it is ruled out along with a
    // missing folder.
    if (configFolder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    const QString path = NewestOldPreferenceFile(folder);
    // Returning here leaves the flag unset, so a file that turns up later is still imported at a
    // following launch.
    if (path.isEmpty())
        return true;
    bool read = false;
    const std::vector<Entry> entries = ParseOldPreferenceText(readText(path, &read));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // From here on the import counts as done, whether or not the file could be read.
    defaults.setObject(kConvertedPrefs, true);
    for (const Entry& e : entries)
        if (!defaults.hasStoredValue(e.key))
            writeEntry(defaults, e);
    // Comes after the entries so that a version taken from the file stands; the fixed text is
    // written only if the key is still without a value.
    if (const QString version = supportKey(kSupportVersionKey);
        !version.isEmpty() && !defaults.hasStoredValue(version))
        defaults.setObject(version, QStringLiteral("Version"));
    defaults.synchronize();
    return read;
}

QVariantMap FilterPreferenceDictionary(const QVariantMap& domain) {
    QVariantMap out = domain;
    for (auto it = out.begin(); it != out.end();) {
        // erase returns the iterator after the removed entry, so only the other branch steps
        // forward.
        if (it.key().startsWith(u"WPR_") || it.key() == kUpdateCheckKey)
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

// Gives false only when a property list was found but could not be read or parsed.
bool Convert2005PrefsToCurrentPrefs(const QString& configFolder) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kConverted2005))
        return true;
    // Marked as not done first: an import cut short is tried again at the next launch.
    defaults.setObject(kConverted2005, false);
    defaults.synchronize();
    bool ok = true;
    // Ordered from newest to oldest, as the loop below takes the first that exists.
    static const char* const earlier[] = {
        "com.tallyfold.Tallyfold2011.plist", "com.tallyfold.Tallyfold2010.plist",
        "com.tallyfold.Tallyfold2009.plist", "com.tallyfold.Tallyfold2008.plist",
        "com.tallyfold.Tallyfold2007.plist", "com.tallyfold.Tallyfold.plist"};
    for (const char* name : earlier) {
        const QString path = QDir(configFolder).filePath(QString::fromLatin1(name));
        if (configFolder.isEmpty() || !QFileInfo::exists(path))
            continue;
        QString error;
        // A failed read gives an invalid variant, which becomes an empty map, so nothing is copied
        // and only `error` tells it from an empty list.
        const QVariantMap domain = FilterPreferenceDictionary(ReadPropertyListFile(path, &error).toMap());
        ok = error.isEmpty();
        // What the current version holds already wins.
        for (auto it = domain.begin(); it != domain.end(); ++it)
            if (!defaults.hasStoredValue(it.key()))
                defaults.setObject(it.key(), it.value());
        // Only one file is used; older ones are not merged in, nor tried when this one fails to
        // read.
        break;
    }
    // Set even when no file was found or the read failed, so unlike the text import this one does
    // not look again.
    defaults.setObject(kConverted2005, true);
    defaults.synchronize();
    return ok;
}

// Neither result is passed on, and a failure of the first import does not keep the second from
// running.
void ImportEarlierPreferences() {
    const QString config = ConfigFolder();
    ConvertOldPre2004Prefs(config);
    Convert2005PrefsToCurrentPrefs(config);
}

} // namespace PrefFileImporter
