#pragma once

// Carries the user's program preferences over from earlier versions, once, at the first launch: the
// text file of sections and key=value lines of the oldest versions (in the "Tallyfold" folder of the
// user's configuration folder), then the property-list domain of the newest later version found there.
// Values the current version already holds win over imported ones.

#include <QString>
#include <QVariantMap>

#include <vector>

namespace PrefFileImporter {

enum class EntryKind { NotImported = 0, String = 1, Boolean = 2, Integer = 3 };

struct Entry {
    QString key;
    QString value;
    EntryKind kind = EntryKind::NotImported;
};

// The user's configuration folder (XDG_CONFIG_HOME or its default).
QString ConfigFolder();

// The entries of an old text file (lines separated by carriage returns), classified; entries that are not
// imported are left out.
std::vector<Entry> ParseOldPreferenceText(const QString& text);
EntryKind ClassifyKey(const QString& key);
// The candidate with the highest version among the files of the folder (searched recursively); empty
// when there is none.
QString NewestOldPreferenceFile(const QString& folder);

// Both imports run at most once each; false when an earlier file could not be read.
bool ConvertOldPre2004Prefs(const QString& configFolder);
bool Convert2005PrefsToCurrentPrefs(const QString& configFolder);
// The domain without the keys that must not be carried over (stored printer records, the update check).
QVariantMap FilterPreferenceDictionary(const QVariantMap& domain);

// The first-launch call: both imports from ConfigFolder().
void ImportEarlierPreferences();

} // namespace PrefFileImporter
