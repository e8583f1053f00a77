#pragma once

// The lists of a company document: the per-document table of lists by list id, making and loading every
// list when a company opens and freeing them when it closes, the module start-up of the list engine, the
// count of all list records and the custom-field slots of a view.

#include "lists/engine/EdList.h"

#include <array>
#include <functional>
#include <memory>

// The document's lists by list id; slots 0, 5, 15 and 16 stay empty.
struct EdListTable {
    std::array<std::unique_ptr<EdListType>, kEdListTableSize> slots;
};

// The table of the open document; nullptr while no company is open.
EdListTable* EdListDocumentTable();

// Makes one list (not loaded). Each kind registers its maker under its list id.
using EdListMaker = std::function<std::unique_ptr<EdListType>()>;
void EdListRegisterMaker(int16_t listId, EdListMaker maker);
void EdListForgetMakers();
// The order in which the lists are made.
const std::array<int16_t, 18>& EdListMakeOrder();

// Makes and loads every list whose kind is registered from the store; answers the table, or nullptr when
// a list failed to load (the table then stays until it is freed).
EdListTable* MakeEdListsForDocument(EdListDocumentStore* store);
// Frees every list of the table and forgets the document's table.
void FreeEdlistsForDocument(EdListTable* table);

EdListType* EdListTypeToList(int16_t listId);

// Loads one list from the store; false when it could not be loaded.
bool EdListInit(EdListType* list, EdListDocumentStore* store);
// Builds the indexes after the elements were filled.
void EdListEndInit(EdListType* list, const EdListLoadData& data);
// Reads one stored entry into the list.
void EdListInitItemRecord(EdListType* list, const EdListStoredRecord& object, EdListConnection* connection);

// Number of stored objects of all list entities together.
int64_t CountAllEdListRecords(EdListDocumentStore* store);

// The custom-field slots of a view, kept as a blob keyed (view << 16) + list id.
inline const QString kCustomEdListFieldsEntity = QStringLiteral("customEdListFields");
bool ELReadCustFields(EdListDocumentStore* store, EdListType* list, int16_t view);
bool ELWriteCustFields(EdListDocumentStore* store, EdListType* list, int16_t view);
// Writes the given slots (the view's own are left as they are, for the caller to change after a commit).
bool ELWriteCustFields(EdListDocumentStore* store, EdListType* list, int16_t view,
                       const std::array<int16_t, kEdListCustomFieldSlots>& slots);
