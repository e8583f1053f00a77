#pragma once

// The custom-fields dictionary of the open company: 15 labels shared by the name lists and 5 of the
// item list, kept in record 1 of "customFieldsDicts". Labels are stored with every "&" doubled.

#include "records/StoreRecordKinds.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

inline constexpr int16_t kItemListID = 3;
inline constexpr int kItemEntryBase = 15;

// What the dictionary asks of the lists and form styles: which dictionary entry each column shows, and
// whether form styles use a field. The list engine and the form styles register one; without one no
// column shows a custom field and no style uses one.
class CustomFieldUsers {
public:
    virtual ~CustomFieldUsers() = default;
    // Name kinds 1 to 3, columns 0 to 6: the entry shown (0 to 14), negative when unused.
    virtual int16_t nameColumnSlot(int kind, int column) = 0;
    // Item columns 0 to 4: the item entry minus 15, negative when unused.
    virtual int16_t itemColumnSlot(int column) = 0;
    // Whether a custom form style of the name kind (-1: any) uses the entry; a new label, when given,
    // is taken by the styles that use it.
    virtual bool fieldOnForm(store::TFCoreDataAccess& connection, int16_t listId, int entry, int kind,
                             const QString& newLabel) = 0;
    // Whether the form style (600 invoice, 700 sales receipt) uses the item entry.
    virtual bool styleUsesItemField(int styleId, int slot) = 0;
};
void SetCustomFieldUsers(CustomFieldUsers* users);

// The dictionary of the open company, or none.
CustomFieldsDict* CustomFieldsDictionary();

// Loads the dictionary, making and storing the default one when the company has none.
bool CustomDictInitMod(store::TFCoreDataAccess& connection);
void CustomDictTermMod();
bool CustomDictCreateDict(store::TFCoreDataAccess& connection, CustomFieldsDict& dict);

// The label of entry n of the list (n + 15 for the item list), with "&&" read as "&".
QString CustomDictGetLabel(int16_t listId, int n, bool unused = false);
// The stored label itself; empty for an entry outside 0 to 19.
QString CustomDictGetLabelDirectIndex(int entry);
// Its UTF-8 text into the buffer, at most size - 1 bytes and a NUL.
void CustomDictGetLabelDirectIndex(char* buffer, size_t size, int entry);
// The column in which the entry shows for the name kind (0: any kind), or -1.
int CustomDictIndexInUse(int entry, int kind);
// Renames entry n of the list; false when the rename could not be stored.
bool CustomDictChangeLabel(store::TFCoreDataAccess& connection, int16_t listId, const QString& newLabel,
                           int n);
bool CustomDictFieldOnForm(store::TFCoreDataAccess& connection, int16_t listId, int entry, int kind,
                           const QString& label);
// For each column of a name kind: 140 + 4 x slot for a used column, 264 for an unused one.
void CustomFieldsSetOffsets(int kind, std::array<int64_t, 7>& out);
// Copies the item's custom values that the invoice or sales-receipt style uses into the line.
class Target;
class Item;
void CustomFieldsAddDefaultsToTarget(store::TFCoreDataAccess& connection, Target& line, const Item& item,
                                     int styleId);
