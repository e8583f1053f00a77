#pragma once

// Preference groups: sets of fields of the preference object stored together, either as one byte record
// of the company file or as the program preferences in the user defaults. A registry lists them; the bulk
// operations default, read and write every group, limited by a mode to the company groups or the program
// group. Reading and writing the company groups also carries the newer company preferences kept as
// company settings and in the company preferences entity. Main thread only.

#include "records/BLOB.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Prefs;

// What the groups need of the open company file's store (one preference connection).
class PrefsCompanyConnection {
public:
    virtual ~PrefsCompanyConnection() = default;

    // The bytes of the "blobs" row with that record number; none when there is no such row.
    virtual std::optional<BLOB> readBlob(int16_t recNum) = 0;
    // Stores the bytes with their byte order, replacing the row's earlier bytes or creating the row.
    // The writers answer false when the value was not saved; inside a transaction a failed write also
    // makes the transaction's end fail, so that it commits whole or not at all.
    virtual bool writeBlob(int16_t recNum, const BLOB& blob) = 0;

    // A company setting's text; none when the key is not set.
    virtual std::optional<QString> readSetting(const QString& key) = 0;
    virtual bool writeSetting(const QString& key, const QString& value) = 0;

    // One transaction level; the outermost commit makes the writes durable. False when the commit failed.
    virtual void beginTransaction() = 0;
    virtual bool endTransaction(bool commit) = 0;

    // The company preferences entity, read and written through its accessors (so a user's own value of a
    // per-user property wins, and setting one keeps it as the user's own). Makes sure the one object
    // exists: fetched when the document has none yet, inserted when the file has none.
    virtual void ensurePreferences() = 0;
    virtual QVariant preferencesValue(const QString& attribute) = 0;
    virtual void setPreferencesValue(const QString& attribute, const QVariant& value) = 0;
};

// The open company's preference connection, or none when no company is open. The company document
// installs the provider while it is open.
void PrefsSetConnectionProvider(std::function<PrefsCompanyConnection*()> provider);
PrefsCompanyConnection* PrefsCurrentConnection();

// Group kinds.
inline constexpr int16_t kPrefGroupProgram = 0;
inline constexpr int16_t kPrefGroupCompany = 1;

// Modes of the bulk operations.
inline constexpr int kPrefReadAll = 0;
inline constexpr int kPrefReadCompany = 1;
inline constexpr int kPrefReadProgram = 2;

// One entry of the registry.
struct DiskPrefsList {
    int16_t kind = kPrefGroupCompany;
    int16_t recNum = 0; // the company group's record number in "blobs"; 0 for the program group
    // The group's default record; none for the program group.
    std::function<std::optional<BLOB>()> defaultProc;
    // Fills the group's fields from the record (the program group ignores it and reads the user defaults).
    std::function<void(Prefs& prefs, const BLOB* record)> readProc;
    // The group's record made from the object (the program group writes the user defaults instead and
    // answers nothing).
    std::function<BLOB(PrefsCompanyConnection* connection, const Prefs& prefs)> writeProc;
};

struct DiskPrefClientInfo {
    int16_t count = 0; // the index the group was registered under
};

// Appends the group to the registry and tells its index. Always true.
bool PrefRegisterDiskGroup(DiskPrefsList group, DiskPrefClientInfo* info);
std::size_t PrefRegisteredGroupCount();

// Creates the live object, registers the built-in groups, applies every default and loads the program
// group. True when the live object exists afterwards. Running it again keeps the registry and the object.
bool PrefsInit();

// Answers the group's default record; applies it (mode 0 always, 1 for a company group, 2 for the
// program group).
std::optional<BLOB> DefaultOnePref(int mode, int index);
// Every registered group to its defaults.
void PrefsDefaultAll();
// Reads the groups the mode selects (the others get their defaults) and, in modes 0 and 1, the company
// settings and the company preferences entity.
void PrefsReadAll(int mode);
// Reads the company preferences entity again: its per-user values are the current user's, known only after
// the company's read, at login.
void PrefsReadUserValues();
// Writes the groups the mode selects and, with an open company, the company settings and the entity, in
// one transaction. False when the company's commit failed.
bool PrefsWriteAll(int mode);
// Writes the company groups, settings and entity of `prefs` (not the live object) in one transaction of
// the connection, nested in one the caller holds open. False when a write failed.
bool PrefsWriteCompanyTo(PrefsCompanyConnection& connection, const Prefs& prefs);

// Company setting keys.
inline constexpr const char* kPayrollChoiceKey = "cPayrollChoiceKey";
inline constexpr const char* kAutoCalculatePaymentsKey = "cAutoCalculatePayments";
inline constexpr const char* kAutoIncrGenJrlKey = "cCompanyAutoIncrGenJrlKey";
inline constexpr const char* kCompanyNameKey = "companyName";
// The verifiers of the company passwords (the records never hold a password).
inline constexpr const char* kOwnerPswdKey = "cOwnerPswdVerifier";
inline constexpr const char* kDataEntryPswdKey = "cDataEntryPswdVerifier";
inline constexpr const char* kDatePswdKey = "cDatePswdVerifier";
inline constexpr const char* kPayRollPswdKey = "cPayRollPswdVerifier";

// The built-in company record groups (records 3, 4 and 7) and the time-tracking group (record 9).
std::vector<DiskPrefsList> PrefCompanyRecordGroups();
DiskPrefsList PrefTimeTrackingGroup();
// Registers the time-tracking group once (the time and expense module's start-up).
void TEJInitPrefs();
