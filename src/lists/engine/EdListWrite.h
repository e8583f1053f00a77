#pragma once

// Writing entries and following the store. An entry is written on a connection inside a store
// transaction; when the outermost transaction commits, the store hooks (EdListFollowStoreSave) bring the
// list's elements and indexes up to date and post the list notices. The two lists the engine writes
// itself (employees, custom styles) change their indexes at once.

#include "lists/engine/EdList.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// Writes a record; recNum 0 or less makes a new entry. Answers the record number written (0 or less when
// nothing was written).
int32_t EdListWriteElement(EdListConnection* connection, EdListType* list, int16_t view, int32_t recNum,
                           const EdListItemHdrType& record);
int32_t EdListWriteElementViewChanged(EdListConnection* connection, EdListType* list, int16_t newView,
                                      int16_t oldView, int32_t recNum, const EdListItemHdrType& record,
                                      intptr_t extra = 0);
int32_t EdListWriteElementViewChangedLegacy(EdListType* list, int16_t newView, int16_t oldView,
                                            int32_t recNum, const EdListItemHdrType& record,
                                            intptr_t extra = 0);
// Assigns a record number to a new entry and writes it; answers the record number or 0.
int32_t EdListSimpleWrite(EdListConnection* connection, EdListType* list, int32_t recNum,
                          const EdListItemHdrType& record);
int32_t EdListSimpleWriteLegacy(EdListType* list, int32_t recNum, const EdListItemHdrType& record);
// A record number for a new entry of a list written without the store; 0 when the list is full.
int16_t EdListGetEmptyRecordLegacy(EdListType* list);
// The number of entries a list written without the store holds at most.
int16_t EdListLegacyLimit(const EdListType* list);

// The base behaviour of SetItemActive: an inactive entry takes its sub-entries along, an active one its
// parents.
void EdListSetItemActiveBase(EdListConnection* connection, EdListType* list, int16_t recNum, bool active);

// Deletes an entry (through the store; the list follows when the store reports the delete). False when
// the delete could not be committed.
bool EdListDeleteElement(EdListConnection* connection, EdListType* list, int16_t view, int16_t recNum);
void EdListDeleteElementLegacy(EdListType* list, int16_t view, int16_t recNum, bool notify);

// The store hooks for one saved object. Before a delete the caller has put the number back into the free
// set, taken it out of the used set and raised its delete count.
void ObjMgrUpdateEdListAfterInsert(EdListType* list, int16_t recNum, const EdListItemHdrType& record,
                                   bool userOrder, QStringView source);
void ObjMgrUpdateEdListAfterMutate(EdListType* list, int16_t recNum, int16_t oldView, int16_t newView,
                                   const EdListItemHdrType& record, bool userOrder, QStringView source);
void ObjMgrUpdateEdListAfterDelete(EdListType* list, int16_t recNum, int16_t view, QStringView source);

// Adding an entry from typed text. The quick-add flow of the edit forms (name, parent or value, sheet
// parent, and for the names list the kind of name a new entry gets) answers the new record number or -1;
// it is registered by the editing code.
using EdListInlineaddFn = std::function<int16_t(EdListType* list, int16_t view, const QString& name,
                                                int32_t parent, QObject* window, int16_t nameType)>;
void EdListSetInlineaddHandler(EdListInlineaddFn handler);
// Asks the user whether and how to add a typed name that is not in the list (names list: of the name
// type), and adds it. Answers the new record number, or 0 or less when nothing was added (also while no
// quick-add flow is registered).
int16_t EdListAddTypedName(EdListType* list, int16_t view, int16_t nameType, QObject* window, int16_t kind,
                           const QString& name, int16_t flags);
int16_t EdListTryAddingItemBase(EdListType* list, int16_t view, int16_t flag, const QString& text,
                                QObject* window);
int16_t EdListSetUpItemBase(EdListType* list, const QString& text, QObject* window, int16_t view,
                            int32_t value);

// The interchange importer as the engine drives it to add one new entry: it is told where new entries
// go (nullptr: nowhere again) and imports its current record on a connection (false: nothing imported).
struct EdListImportInfo {
    EdListType* list = nullptr;
    int16_t view = 0;
    int32_t value = 0;
};
class EdListImporter {
public:
    virtual ~EdListImporter() = default;
    virtual void SetEdListInfo(const EdListImportInfo* info) = 0;
    virtual bool Import(EdListConnection* connection) = 0;
};
// Lets the importer save one new entry with the view's edit state set aside; answers the record number
// the view saved, or 0 when the import saved nothing or failed.
int16_t EdListImportNewItem(EdListConnection* connection, EdListType* list, int16_t view, int32_t value,
                            EdListImporter& importer);

// String numbers of the engine's warnings (group 2000).
inline constexpr int16_t kEdListWarnNoRecNum = 52;
inline constexpr int16_t kEdListWarnParentMissing1 = 163;
inline constexpr int16_t kEdListWarnParentMissing2 = 164;
inline constexpr int16_t kEdListWarnNoSubs1 = 169;
inline constexpr int16_t kEdListWarnNoSubs2 = 170;
