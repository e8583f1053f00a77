#pragma once

// Shared types of the list engine: list identifiers, the numbered list-procedure messages, search modes,
// the per-view descriptor, edit buffers, pre-fill objects and the change record of the list notices.

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class EdListType;

// ---- List identifiers (slots of the document's list table) ----------------------------------------------

inline constexpr int16_t kAccntsListID = 1;
inline constexpr int16_t kNamesListID = 2;
inline constexpr int16_t kItemsListID = 3;
inline constexpr int16_t kClassesListID = 4;
inline constexpr int16_t kTermsListID = 6;
inline constexpr int16_t kShipListID = 7;
inline constexpr int16_t kCustomerTypesListID = 8;
inline constexpr int16_t kVendorTypesListID = 9;
inline constexpr int16_t kMemosListID = 10;
inline constexpr int16_t kPayMethodsListID = 11;
inline constexpr int16_t kEmployeesListID = 12;
inline constexpr int16_t kMemTransListID = 13;
inline constexpr int16_t kMemRptsListID = 14;
inline constexpr int16_t kCustomStylesListID = 17;
inline constexpr int16_t kPayItemsListID = 18;
inline constexpr int16_t kToDoListID = 19;
inline constexpr int16_t kJobTypesListID = 20;
inline constexpr int16_t kVehiclesListID = 21;

// Slots of the document's list table (ids 1..21; 0 stays empty).
inline constexpr int kEdListTableSize = 22;

// Sub-levels run 0..4: five levels of entries at most.
inline constexpr int kMaxSubLevel = 4;

// The record number that stands for the built-in entry above every list's top level; parent walks stop here.
inline constexpr int16_t kEdListRootRecNum = 32001;

// The highest record number a list reference can hold.
inline constexpr int32_t kEdListMaxRecNum = 32767;

// The two lists whose entries the engine writes itself rather than through the store's change notices.
inline bool EdListIsLegacyID(int16_t listId) {
    return listId == kEmployeesListID || listId == kCustomStylesListID;
}

// ---- List-procedure messages ----------------------------------------------------------------------------

enum EdProcMsgType : int16_t {
    kEdProcPreFillEdit = 0,
    kEdProcOpenEditForm = 1,
    kEdProcValidateEdit = 2,
    kEdProcEditToRecord = 3,
    kEdProcPopupRow = 4,
    kEdProcSetKeyName = 5, // p2: a const QString* (or -1 for gMaxName); p3: view - 1
    kEdProcClearKeyName = 6,
    kEdProcGetName = 7, // p1 record number, p2 a QString* to fill, p3 kind flag
    kEdProcCanDelete = 8,
    kEdProcWillDelete = 9,
    kEdProcDidDelete = 10,
    kEdProcGetListName = 11, // p1 a QString* to fill, p2 non-zero: plural
    kEdProcFormObjectChanged = 12,
    kEdProcSetNewItemName = 13, // p1 edit buffer, p2 a const QString*
    kEdProcFormCommand = 14,
    kEdProcReserved15 = 15,
    kEdProcGetParent = 16,
    kEdProcSetParent = 17,
    kEdProcGetEditName = 18,
    kEdProcFieldExit = 19,
    kEdProcFormCreated = 20,
    kEdProcMerge = 21,
    kEdProcInitViews = 22,
    kEdProcCritChoiceCount = 23,
    kEdProcCritChoiceName = 24,
    kEdProcValidatePopupItem = 25,
    kEdProcValidateMenuItem = 26,
    kEdProcFormAction = 27,
    kEdProcSetEditType = 28,
    kEdProcSetEditParent = 29,
    kEdProcSetEditName = 30,
    kEdProcSetNewFlag = 31,
    kEdProcChooseNewItemView = 32,
    kEdProcSaved = 33,
    kEdProcFormClosing = 34,
    kEdProcReleaseEditData = 35,
    kEdProcUseItem = 36,
    kEdProcGetBalance = 37,
    kEdProcUndoCapture = 38,
    kEdProcUndoFree = 39,
    kEdProcUndoPerform = 40,
    kEdProcFormMsg20 = 41,
    kEdProcFormKey = 42,
    kEdProcListMenuId = 43,
    kEdProcRowAttributes = 44,
    kEdProcFormExtraButtons = 45,
    kEdProcGetDropString = 46,
    kEdProcSetTimeStamp = 47,
    kEdProcFormNotice = 48,
    kEdProcIsEditDirty = 49,
    kEdProcCanHaveSubs = 50,
    kEdProcFormReset = 51,
    kEdProcGetItemView = 52,
    kEdProcUndoText = 53,
    kEdProcListChanged = 54,
    kEdProcCritAnd = 55,
    kEdProcCritToBits = 56,
    kEdProcFieldCheck = 57,
    kEdProcGetNumberText = 58,
    kEdProcNameInUseElsewhere = 59,
    kEdProcNewSubTooDeep = 60,
    kEdProcGetItemType = 61,
    kEdProcItemNotInView = 62,
    kEdProcMarkUsed = 63,
    kEdProcShowListWindow = 64,
    kEdProcMarkUses = 65,
    kEdProcTypeAllowsSubs = 66,
    kEdProcFormMsg6 = 67,
    kEdProcPrepareInlineadd = 68,
    kEdProcAfterSave = 69,
    kEdProcWriteExtra = 70,
    kEdProcBeforeSave = 71,
    kEdProcLoaded = 72,
    kEdProcFillReportCrit = 73,
    kEdProcMergeCheck = 74,
    kEdProcSetRecordDeleted = 75,
    kEdProcGetDescription = 76,
    kEdProcCritResourceId = 77,
    kEdProcEditIsActive = 78,
    kEdProcTakeEditExtra = 79,
    kEdProcRestoreEditExtra = 80,
};

// The answer with which a kind refuses the save of an edit buffer (messages 3 and 33): nothing of the save
// is kept.
inline constexpr intptr_t kEdProcRefused = -1;

// ---- Searching ------------------------------------------------------------------------------------------

enum SearchModeType : int16_t {
    kSearchExact = 0,   // whole names, case-insensitive, localised
    kSearchPrefix = 1,  // the typed text begins the name
    kSearchNearest = 2, // as exact; without an equal entry, the insertion position
};

// ---- Edit buffers and pre-fill --------------------------------------------------------------------------

// The base of every edit buffer: a flat record that an edit form binds to.
class EdListViewEditBase {
public:
    EdListViewEditBase() = default;
    EdListViewEditBase(const EdListViewEditBase&) = default;
    EdListViewEditBase& operator=(const EdListViewEditBase&) = default;
    virtual ~EdListViewEditBase() = default;
};

// Seeds a new entry's edit buffer.
class CEdListPreFill {
public:
    explicit CEdListPreFill(int32_t rec = 0) : rec_(rec) {}
    virtual ~CEdListPreFill() = default;
    int32_t GetPreFillRec() const { return rec_; }
    virtual bool ClientPreFill(EdListViewEditBase* edit) { return true; }

private:
    int32_t rec_;
};

// ---- Views ----------------------------------------------------------------------------------------------

inline constexpr int kEdListCustomFieldSlots = 7;

// One view of a list: its windows, forms and edit state.
struct EdListView {
    int16_t windowId = 0;
    int16_t formId = 0;
    int16_t popupListId = 0;
    int16_t critResId = 0;
    bool hasSubs = false;
    bool allowsSetUp = false;
    bool inlineaddActive = false;
    bool editItemFilled = false;
    bool saving = false;
    // Set while the view's list window or pop-up shows active entries only.
    bool hidesInactive = false;
    std::array<int16_t, kEdListCustomFieldSlots> customFields{};
    QObject* listWindow = nullptr;
    QObject* editWindow = nullptr;
    int16_t lastSavedRecNum = 0;
    int16_t editRecNum = 0;                       // 0: a new entry; -1: none
    EdListViewEditBase* editItem = nullptr;       // owned by whoever filled it (the edit form)
    EdListViewEditBase* editItemAsRead = nullptr; // the same
};

// ---- Change record of the list notices ------------------------------------------------------------------

struct EdListChangeNotify {
    uint8_t kind = 0; // 1: inserted; 0: changed or deleted
    uint8_t oldView = 0;
    uint8_t newView = 0;
    int32_t reserved = -1;
    int16_t oldParent = 0;
    int16_t newParent = 0;
};

// The first value of a list notice: (record number << 16) | list id.
inline int32_t EdListNoticeValue(int16_t recNum, int16_t listId) {
    return int32_t((uint32_t(uint16_t(recNum)) << 16) | uint16_t(listId));
}
