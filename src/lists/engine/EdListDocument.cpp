/*
 * Keeps the open document's lists in one table slotted by list id and fills it in two passes:
 * registered makers build the empty lists, then EdListInit loads them and EdListEndInit builds
 * their indexes. The table, the load observer and the makers are static and shared by the whole
 * process, so makers have to be registered before MakeEdListsForDocument runs. A list that fails
 * to load stops the pass. The custom-field functions stand apart and store a view's slots as a
 * blob of 16-bit numbers.
 */
#include "lists/engine/EdListDocument.h"

#include "core/base/AppServices.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListBatchCommand.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListLoadObserver.h"

#include <QDebug>

#include <map>

namespace {

std::unique_ptr<EdListTable>& documentTable() {
    // The lists' entity map is made first, so that it outlives a table the process's end destroys.
    static const auto& entities = EdListType::entityName2EdList();
    static std::unique_ptr<EdListTable> table;
    (void)entities;
    return table;
}

EdListLoadObserver*& loadObserver() {
    static EdListLoadObserver* observer = nullptr;
    return observer;
}

std::map<int16_t, EdListMaker>& makers() {
    static std::map<int16_t, EdListMaker> registered;
    return registered;
}

} // namespace

EdListLoadObserver::~EdListLoadObserver() = default;

EdListLoadObserver* EdListCurrentLoadObserver() {
    return loadObserver();
}

// Held as a bare pointer and not owned: the observer has to stay alive until another one, or
// nullptr, is set.
void EdListSetLoadObserver(EdListLoadObserver* observer) {
    loadObserver() = observer;
}

EdListTable* EdListDocumentTable() {
    return documentTable().get();
}

// Registering an id a second time replaces its earlier maker.
void EdListRegisterMaker(int16_t listId, EdListMaker maker) {
    makers()[listId] = std::move(maker);
}

void EdListForgetMakers() {
    makers().clear();
}

const std::array<int16_t, 18>& EdListMakeOrder() {
    static const std::array<int16_t, 18> order = {
        kPayItemsListID,   kAccntsListID,   kMemosListID,     kItemsListID,        kMemTransListID,
        kMemRptsListID,    kNamesListID,    kEmployeesListID, kVendorTypesListID,  kCustomerTypesListID,
        kPayMethodsListID, kClassesListID,  kShipListID,      kCustomStylesListID, kTermsListID,
        kToDoListID,       kJobTypesListID, kVehiclesListID};
    return order;
}

EdListTable* MakeEdListsForDocument(EdListDocumentStore* store) {
    auto table = std::make_unique<EdListTable>();
    for (int16_t id : EdListMakeOrder()) {
        const auto it = makers().find(id);
        if (it == makers().end() || !it->second) {
            continue; // the kind is not part of this program yet
        }
        std::unique_ptr<EdListType> list = it->second();
        // A list that reports another id than the one asked for is dropped, so a slot's position
        // always agrees with the id of the list made for it.
        if (list && list->listId == id) {
            table->slots[size_t(id)] = std::move(list);
        }
    }
    // The table becomes the document's before anything is loaded, so that EdListTypeToList already
    // finds the lists while they load one after another.
    documentTable() = std::move(table);
    EdListTable* made = documentTable().get();

    // The employees list goes first: the names it refers to are read through it.
    if (EdListType* employees = made->slots[size_t(kEmployeesListID)].get()) {
        if (!EdListInit(employees, store)) {
            return nullptr;
        }
    }
    const QString loading = AppServices::localizedString(QStringLiteral("WS_LOADING_LISTS"));
    for (auto& slot : made->slots) {
        if (!slot) {
            continue;
        }
        SetProgressText(loading);
        // The loaded flag keeps the employees list, read above, from being read a second time.
        if (!slot->loaded && !EdListInit(slot.get(), store)) {
            return nullptr;
        }
    }
    return made;
}

// Slots are emptied one by one, so a list freed later finds nullptr for those already gone. When
// this is the document's table it is destroyed at the end, and the caller's pointer is then no
// longer valid.
void FreeEdlistsForDocument(EdListTable* table) {
    if (!table) {
        return;
    }
    for (auto& slot : table->slots) {
        if (slot) {
            slot->EdListFree();
            slot.reset();
        }
    }
    if (documentTable().get() == table) {
        documentTable().reset();
    }
}

EdListType* EdListTypeToList(int16_t listId) {
    EdListTable* table = documentTable().get();
    if (!table || listId < 0 || listId >= kEdListTableSize) {
        return nullptr;
    }
    return table->slots[size_t(listId)].get();
}

void EdListInitItemRecord(EdListType* list, const EdListStoredRecord& object, EdListConnection* connection) {
    if (!object.record || object.recNum <= 0 || object.recNum == kEdListRootRecNum) {
        return;
    }
    // Tested while the number is still wide, since the 16-bit cast below would turn a larger one
    // into a different record.
    if (object.recNum > kEdListMaxRecNum) {
        TF_ERROR_TEXT(kEdListErrRecNumRange, object.recNum, 1,
                      QStringLiteral("An entry of %1 has a record number beyond what a list reference holds.")
                          .arg(list->entityName));
        return;
    }
    const int16_t recNum = int16_t(object.recNum);
    list->EdListNewItem(recNum);
    list->FillListRecord(recNum, *object.record, connection);
    list->GetElement(recNum)->SetDeleted(false);
    // Told last, so that the observer sees the entry filled and no longer marked deleted.
    if (EdListLoadObserver* observer = loadObserver()) {
        observer->didLoadEntry(*list, object);
    }
    Percent(1);
}

bool EdListInit(EdListType* list, EdListDocumentStore* store) {
    if (!list) {
        return false;
    }
    list->count = 0;
    list->fileCount = 0;
    list->InvalidateTotCache();
    // Only missing views are added; views the list already has are kept.
    while (int16_t(list->views.size()) < list->viewCount) {
        list->views.push_back(std::make_unique<EdListView>());
    }
    list->firstInViewCache.assign(size_t(std::max<int16_t>(list->viewCount, 1)), 0);
    list->lastInViewCache.assign(size_t(std::max<int16_t>(list->viewCount, 1)), 0);
    list->proc(0, kEdProcInitViews, 0, 0, 0);
    list->EdListNewItem(1);
    // Entries arrive one by one, so sorting waits until EdListEndInit. Both ways out of the load
    // have to clear sortingDisabled again.
    EdListDisableSort(list);

    EdListLoadData data;
    // The employees list is not read through the store, and neither is a list loaded without one.
    // For these, data stays as constructed and no save follows.
    const bool throughStore = store && list->listId != kEmployeesListID;
    if (throughStore && !store->loadList(*list, data)) {
        list->views.clear();
        list->sortingDisabled = false;
        return false;
    }
    list->LoadFromDatabase(data.objects, nullptr);
    list->sortingDisabled = false;
    // A sort asked for during the load is dropped, because EdListEndInit builds the indexes from
    // scratch anyway.
    list->resortPending = false;
    EdListEndInit(list, data);

    bool ok = true;
    if (throughStore && data.entityExists) {
        QString error;
        // Fetched once, so that the calls before and after the save reach the same observer. The
        // second call comes even when the save failed.
        EdListLoadObserver* observer = loadObserver();
        if (observer) {
            observer->willSaveAfterLoad();
        }
        ok = store->saveAfterLoad(&error);
        if (observer) {
            observer->didSaveAfterLoad();
        }
        if (!ok) {
            qWarning().noquote() << "lists: saving after loading" << list->entityName << "failed:" << error;
        }
    }
    list->fullPathStale = true;
    // A failed save is reported by the result only: the entries and indexes are in place, so the
    // list still counts as loaded.
    list->loaded = true;
    return ok;
}

void EdListEndInit(EdListType* list, const EdListLoadData& data) {
    // Without a stored entity there are no saved number sets to take over, so fileCount stays as
    // the load left it and the count is worked out from the index at the end.
    const bool legacy = list->listId == kEmployeesListID || !data.entityExists;
    if (!legacy) {
        // Only numbers a list reference holds are kept; the root's number is never handed out.
        RecNumIndexSet used = data.used;
        used.removeFrom(kEdListMaxRecNum + 1);
        used.remove(kEdListRootRecNum);
        RecNumIndexSet free = data.free;
        free.removeFrom(kEdListMaxRecNum + 1);
        free.remove(kEdListRootRecNum);
        free.removeBelow(1);
        list->usedRecNums = used;
        list->freeRecNums = free;
        list->delCounts = data.delCounts;
        // This is the highest number in use, not the number of entries: with records 1, 2 and 7 in
        // use it is 7. Cutting the set above keeps it within 16 bits.
        list->fileCount = int16_t(used.last());
    }
    list->count = list->fileCount;
    list->InvalidateTotCache();
    list->EdListNewItem(list->fileCount);
    for (int i = 1; i <= 3; ++i) {
        if (!list->IndexKept(i)) {
            continue;
        }
        auto& idx = list->Index(i);
        // Starts from the identity order, so each record number stands in the index exactly once
        // before sorting. With a fileCount of 3 the index holds 0, 1, 2, 3.
        for (int16_t p = 0; p <= list->fileCount; ++p) {
            idx[size_t(p)] = p;
        }
        if (i != kEdListMainIndex) {
            EdListSortIndex(list, i);
        }
    }
    // Index 1: sorted, or for a tree list the factory tree order (siblings sorted, each followed by its
    // descendants).
    EdListBuildMainIndex(nullptr, list);
    // A list shown in the user's order takes index 1 from the saved order.
    if (!legacy && VIEW_HAS_SUBS(list, 0)) {
        if (EdListLoadObserver* observer = loadObserver()) {
            if (const std::optional<int16_t> live = observer->writeDisplayOrder(*list, data)) {
                list->count = *live;
                list->InvalidateTotCache();
            }
        }
    }
    // The views' indexes come after index 1 has its final order, whether that was sorted or taken
    // from the saved order.
    CopyIndex(list, 0);
    for (int16_t v = 1; v < list->viewCount; ++v) {
        CopyIndex(list, v);
    }
    if (legacy) {
        int16_t n = list->fileCount;
        if (list->compare[0]) {
            const auto& idx = list->Index(kEdListMainIndex);
            // Deleted entries are dropped from the end of the index only. If positions 1 to 5 hold
            // three live entries and then two deleted ones, the count becomes 3. The walk stops at
            // the first live entry it meets.
            while (n > 0 && list->GetElement(idx[size_t(n)])->GetDeleted()) {
                --n;
            }
        }
        list->count = n;
    }
    list->InvalidateTotCache();
    list->proc(0, kEdProcLoaded, 0, 0, 0);
}

int64_t CountAllEdListRecords(EdListDocumentStore* store) {
    EdListTable* table = documentTable().get();
    if (!table || !store) {
        return 0;
    }
    int64_t total = 0;
    for (const auto& slot : table->slots) {
        if (slot) {
            // A list whose count the store cannot give adds 0 rather than failing the total.
            total += store->countObjects(slot->entityName).value_or(0);
        }
    }
    return total;
}

namespace {
int32_t custFieldsKey(const EdListType* list, int16_t view) {
    // Both halves pass through uint16_t so that a negative number cannot spread its sign bits into
    // the other half. View 2 of list 7 gives 131072 + 7 = 131079.
    return int32_t((uint32_t(uint16_t(view)) << 16) + uint16_t(list->listId));
}
} // namespace

bool ELReadCustFields(EdListDocumentStore* store, EdListType* list, int16_t view) {
    EdListView* v = list ? list->View(view) : nullptr;
    if (!v) {
        return true;
    }
    // Set before the blob is looked for: a view without one, or with a short one, keeps -1 in the
    // slots that were not read. Having no blob counts as success.
    v->customFields.fill(-1);
    const std::optional<BLOB> blob =
        store ? store->readBlob(kCustomEdListFieldsEntity, custFieldsKey(list, view)) : std::nullopt;
    if (!blob) {
        return true;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(blob->bytes());
    // Counts whole 16-bit values, at most one per slot. A blob of 7 bytes fills 3 slots and its
    // last byte is ignored.
    const qsizetype n = std::min<qsizetype>(blob->length(), 2 * kEdListCustomFieldSlots) / 2;
    const bool little = blob->byteOrder() == kByteOrderLittle;
    for (qsizetype i = 0; i < n; ++i) {
        // The blob says which byte comes first. The bytes 01 02 read as 513 in little-endian order
        // and as 258 otherwise.
        const uint8_t lo = little ? bytes[2 * i] : bytes[2 * i + 1];
        const uint8_t hi = little ? bytes[2 * i + 1] : bytes[2 * i];
        v->customFields[size_t(i)] = int16_t(uint16_t(lo) | (uint16_t(hi) << 8));
    }
    return true;
}

bool ELWriteCustFields(EdListDocumentStore* store, EdListType* list, int16_t view) {
    EdListView* v = list ? list->View(view) : nullptr;
    return !v || ELWriteCustFields(store, list, view, v->customFields);
}

bool ELWriteCustFields(EdListDocumentStore* store, EdListType* list, int16_t view,
                       const std::array<int16_t, kEdListCustomFieldSlots>& slots) {
    // Nothing to write to counts as success, so false is left to mean that the store refused the
    // blob.
    if (!list || !store) {
        return true;
    }
    QByteArray bytes(2 * kEdListCustomFieldSlots, '\0');
    for (int i = 0; i < kEdListCustomFieldSlots; ++i) {
        const uint16_t value = uint16_t(slots[size_t(i)]);
        // Written low byte first whatever the machine, matching the order given to the blob. An
        // empty slot, -1, becomes the bytes FF FF and reads back as -1.
        bytes[2 * i] = char(value & 0xFF);
        bytes[2 * i + 1] = char(value >> 8);
    }
    return store->writeBlob(kCustomEdListFieldsEntity, custFieldsKey(list, view),
                            BLOB(kByteOrderLittle, bytes));
}
