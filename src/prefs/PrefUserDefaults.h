#pragma once

// Reading and writing the user's program preferences in the user defaults. A key joins a section and a
// name with a colon; without a section the key is the name alone. A value absent from the defaults reads
// as the caller's default. Main thread only.

#include "records/BLOB.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The key of a section and a name. A null name is a fatal internal error.
QString IniMakeKey(const QString& section, const QString& name);
// The key made of string 1 of the string list (the section) and string `index` of it (the name).
QString MakeKeyFromResSectionID(int16_t list, int16_t index);

bool ReadBool(const QString& section, const QString& name, bool defaultValue);
int32_t ReadInt(const QString& section, const QString& name, int32_t defaultValue);
// The stored text, else the default; a null default reads as the empty text.
QString ReadNSString(const QString& section, const QString& name, const QString& defaultValue);
void WriteBool(const QString& section, const QString& name, bool value);
void WriteInt(const QString& section, const QString& name, int32_t value);
void WriteNSString(const QString& section, const QString& name, const QString& text);

// Copies the text stored under section + ":" + key, or the default text when there is none, into the
// buffer as UTF-8: at most size - 1 bytes (never half a character) and a NUL. Answers the length copied;
// 0 and nothing copied for a missing buffer or a size below 1.
int32_t ReadString(const char* section, const char* key, const char* defaultText, char* buffer, int32_t size);
// Stores the text; an empty text removes the stored value, so the reader's default answers again.
void WriteString(const char* section, const char* key, const char* value);

// Section from string 1 of the list, name from string `index`. An empty name string is an internal
// error (continuable): the reader copies the default, the writer stores nothing.
int32_t ReadStringID(int16_t list, int16_t index, char* buffer, int32_t size, const char* defaultText);
void WriteStringID(int16_t list, int16_t index, const char* text);

// A byte buffer kept as one value: the byte-order code ("L", "B" or "U") and then the bytes. Reading
// answers none when the key is absent.
void WriteBLOB(const QString& section, const QString& name, const BLOB& blob);
std::optional<BLOB> ReadBLOB(const QString& section, const QString& name);

// The program group's access by key number: the name is string (key number) of string list 5800, used
// without a section. While the program group is being defaulted the readers answer their defaults without
// looking at the user defaults. A key number without a name is an internal error (continuable): readers
// answer the default and writers store nothing.
inline constexpr int16_t kProgPrefKeyNames = 5800;
// The support preferences' section (string 1) and names; string 27 names the version key.
inline constexpr int16_t kSupportPrefKeyNames = 6750;
inline constexpr uint16_t kSupportVersionKey = 27;
bool ReadINIPrefBool(int16_t key, bool defaultValue);
int32_t ReadINIPrefInt(int16_t key, int32_t defaultValue);
QString ReadINIPrefString(int16_t key, int32_t size);
void WriteINIPrefBool(int16_t key, bool value);
void WriteINIPrefInt(int16_t key, int32_t value);
void WriteINIPrefString(int16_t key, const QString& text);
// True while a group's default record is being applied (the program group then reads its defaults).
bool DefaultProgPrefs();
void SetDefaultProgPrefs(bool on);

// The form kinds whose most recently used template the user defaults keep, in registration order, and
// the keys that keep them.
struct TemplateDefaultKey {
    int16_t formType;
    const char* key;
};
inline constexpr TemplateDefaultKey kTemplateDefaultKeys[] = {
    {1, "TFMostRecentlyUsedInvoiceTemplate"},  {4, "TFMostRecentlyUsedCreditMemoTemplate"},
    {3, "TFMostRecentlyUsedCashSaleTemplate"}, {5, "TFMostRecentlyUsedPurchaseOrderTemplate"},
    {2, "TFMostRecentlyUsedEstimateTemplate"}, {6, "TFMostRecentlyUsedStatementTemplate"},
};
// Registers, for each form kind, the record number of its built-in template (asked of the designer) as the
// default of its key.
using BuiltInTemplateLookup = std::function<int32_t(int16_t formType, bool findLegacy)>;
void RegisterDefaultTemplates(const BuiltInTemplateLookup& server, bool findLegacy);
