#pragma once

// A live transaction list: the lines a set of criteria chooses, one fixed-size element per line, kept in
// the criteria's sort order. Registers, pick lists, reports and centres make one with CreateTxList, read
// its elements and hear of its life through the procedures they pass in. The elements keep a byte
// layout of their own because owners read them directly and keep bytes of their own past byte 27:
//
//   0-3 line record number, 4-9 amount, 12-15 sort key, 16 line type, 17 flags (0x02 purchase-order line,
//   0x40 stored for a list with a filter procedure), 18-23 cash amount, 24-25 cash date (DayKey16), 26-27
//   cash account; a list searched item by item also writes the item and its figures at bytes 18-43.
//
// Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/TransactionRecords.h"
#include "store/Object.h"
#include "transactions/engine/LineFields.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxListItems.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

class TxList;

// The notice handed to a list's procedures.
struct TxUpdate {
    int32_t targRecNum = 0;
    int32_t oldIndex = 0;
    int32_t newIndex = 0;
    const Target* oldTarg = nullptr;
    const Target* newTarg = nullptr;
    const Master* master = nullptr;
    BalType linkAmount;
    int16_t linkType = 0;
};

// Messages of the list procedures (the lists' own numbers; the bus names the same events).
enum TxListMessage : int16_t {
    kTxListMsgInit = 38,
    kTxListMsgFiltered = 40,
    kTxListMsgRegen = 41,
    kTxListMsgAdd = 42,
    kTxListMsgRemove = 43,
    kTxListMsgUpdate = 44,
    kTxListMsgTargRead = 45,
    kTxListMsgLinkRead = 47,
};

// (list, message, notice or none, value) -> result. Accept and veto procedures answer 0 to leave a line
// out; a filter procedure answers 0 to go on.
using TxListProc = std::function<int32_t(TxList& list, int16_t message, TxUpdate* notice, int32_t value)>;

// What a filter procedure is, for the search's cash-basis steps.
enum class TxListFilterKind : uint8_t { Plain, CashBasis, CashFlow };

// CreateTxList options.
enum : uint32_t {
    kTxListNoStorage = 1u << 0,
    kTxListLocked = 1u << 4,
    kTxListSearchItems = 1u << 6,
    kTxListOptionBit7 = 1u << 7,
    // The procedures use only the lines' values: the search reads them without making store objects,
    // so nothing of them stays loaded for later reads.
    kTxListValuesOnly = 1u << 8,
    // As values only, and the procedures read no line texts but those the criteria test and depend on no
    // order of the lines: the search fetches the lines' keys, figures, dates and flags alone, in the
    // store's order.
    kTxListNarrowRead = 1u << 9,
    // With a narrow read: the memo and the document number are read too.
    kTxListNarrowKeepsNotes = 1u << 10,
    // With no storage: the list is not searched when made (its maker delivers what the search would),
    // and follows later notices as any list does.
    kTxListNoSearch = 1u << 11,
    // A cash-basis or cash-flow list whose search by date reads only the lines that do not count as they
    // stand (CashPortionAccnts, CashFlowNettedAccnts): its maker delivers the others (as the accounts'
    // figures). Other searches, and any later search, read every line.
    kTxListCashPortionsOnly = 1u << 12,
};

// Element flags.
inline constexpr uint8_t kTxItemPurchOrd = 0x02;
inline constexpr uint8_t kTxItemFiltered = 0x40;

inline constexpr uint32_t kTxListInitialCapacity = 512;
inline constexpr uint16_t kTxListMaxItemSize = 8192;
// Smallest element: the fixed fields through byte 27.
inline constexpr uint16_t kTxListMinItemSize = 32;
// Lists searched item by item keep the item's figures through byte 43.
inline constexpr uint16_t kTxListItemFiguresSize = 44;

// Typed reads and writes of one element's fields; a view of itemSize bytes that never reaches past them.
class TxItem {
public:
    TxItem(uint8_t* bytes, uint16_t size) : b_(bytes), size_(size) {}
    uint8_t* bytes() const { return b_; }
    uint16_t size() const { return size_; }

    uint32_t recNum() const { return get<uint32_t>(0); }
    void setRecNum(uint32_t v) { put(0, v); }
    BalType amount() const;
    void setAmount(BalType v);
    uint32_t sortKey() const { return get<uint32_t>(12); }
    void setSortKey(uint32_t v) { put(12, v); }
    uint8_t lineType() const { return get<uint8_t>(16); }
    void setLineType(uint8_t v) { put(16, v); }
    uint8_t flags() const { return get<uint8_t>(17); }
    void setFlags(uint8_t v) { put(17, v); }
    BalType cashAmount() const;
    void setCashAmount(BalType v);
    // Two bytes hold every date as its day key.
    DateType cashDate() const { return DateOfDayKey16(get<uint16_t>(24)); }
    void setCashDate(DateType d) { put(24, DayKey16(d)); }
    int16_t cashAccnt() const { return get<int16_t>(26); }
    void setCashAccnt(int16_t v) { put(26, v); }

    // Any field at a byte offset; reads and writes past the element do nothing (a read gives 0).
    template <class T>
    T get(size_t at) const {
        T v{};
        if (b_ && at + sizeof(T) <= size_) {
            std::memcpy(&v, b_ + at, sizeof(T));
        }
        return v;
    }
    template <class T>
    void put(size_t at, T v) {
        if (b_ && at + sizeof(T) <= size_) {
            std::memcpy(b_ + at, &v, sizeof(T));
        }
    }
    BalType balAt(size_t at) const;
    void setBalAt(size_t at, BalType v);

private:
    uint8_t* b_;
    uint16_t size_;
};

class TxList {
public:
    TxList() = default;
    TxList(const TxList&) = delete;
    TxList& operator=(const TxList&) = delete;
    // Posts "NOTIFY_TXLIST_DESTROY" at once and leaves the registry of open lists.
    virtual ~TxList();
    // A copy for a copied edit buffer (TxListAllocAndCopy); not registered.
    virtual std::unique_ptr<TxList> Copy() const;

    QString uuid;
    uint16_t listRef = 0;
    uint32_t capacity = 0;
    uint32_t count = 0;
    std::unique_ptr<TCritType> tcrit;
    int16_t spareShort = 0;
    TxListProc notifyProc;
    TxListProc filterProc;
    TxListProc acceptProc;
    TxListProc vetoProc;
    TxListFilterKind filterKind = TxListFilterKind::Plain;
    // The owner's value (an edit buffer, a window, a report).
    const void* refCon = nullptr;
    bool needsRegen = false;
    bool inLinkChange = false;
    bool inFetchOrder = false;
    bool isSorted = false;
    bool registerMode = false;
    bool hasRunningBal = false;
    bool spareFlagB = false;
    bool noStorage = false;
    bool valuesOnly = false;
    bool narrowRead = false;
    bool narrowKeepsNotes = false;
    // With a narrow read: the fields the procedures read; none, those of a narrow read.
    std::shared_ptr<const LineFields> readFields;
    bool cashPortionsOnly = false;
    bool isLocked = false;
    // Changed lines rebuild the list (41) instead of moving in it.
    bool rebuildOnLineChange = false;
    bool failed = false;
    bool usesLinks = false;
    // Set while a cash-basis portion of a line is handed on; the reader that cares clears it.
    bool cashPortion = false;
    bool searchItems = false;
    bool optionBit7 = false;
    int32_t itemKindChanged = 0;
    uint16_t keySize = 0;
    // capacity + 1 key records of keySize bytes (the last one the probe slot); empty for other orders.
    // Slots are handed out from keySlotsUsed and reused from freeKeySlots once their element is taken.
    std::vector<uint8_t> keys;
    std::vector<uint32_t> freeKeySlots;
    uint32_t keySlotsUsed = 0;
    int16_t spareShortB = 0;
    int32_t lockCount = 0;
    const void* window = nullptr;
    TFConnection* connection = nullptr;
    QString changeText;
    store::ObjectId changeObjectID;
    uint16_t itemSize = 0;
    // count elements of itemSize bytes; empty with noStorage. Capacity is a count the key table follows:
    // the elements take memory as they come.
    TxListItems items;
    uint32_t lastAdded = 0;

    // ---- Elements
    // An element past count reads as zeros and takes no writes.
    TxItem item(uint32_t index) { return TxItem(items.at(index), itemSize); }
    const uint8_t* itemBytes(uint32_t index) const { return items.at(index); }
    // The key record of a slot (slot capacity is the probe slot); nullptr without a key table.
    uint8_t* keyRecord(uint32_t slot) {
        return keySize && size_t(slot + 1) * keySize <= keys.size() ? keys.data() + size_t(slot) * keySize
                                                                    : nullptr;
    }
    const uint8_t* keyRecord(uint32_t slot) const {
        return keySize && size_t(slot + 1) * keySize <= keys.size() ? keys.data() + size_t(slot) * keySize
                                                                    : nullptr;
    }

    // A free key slot for a new element (its number is the element's key); then the slot given back.
    // Whether the order keeps its keys in the key table.
    bool keyed() const;
    uint32_t takeKeySlot();
    void freeKeySlot(uint32_t slot);
    // Empties the elements and the key slots (the key table keeps its size).
    void clearItems();

    // ---- Filling
    // Doubles the arrays; false when memory ran out (the old capacity kept).
    bool GrowTxList();
    // Stores the line (unless vetoed or refused); false when the list failed.
    bool AddToList(const Target& line, uint32_t recNum, int16_t message);
    struct SearchState;
    bool SendTargToList(SearchState& state, const Target& line, uint32_t recNum);
    // The link pass: lines linked to the criteria's transaction or line are listed whatever the criteria.
    void AddLinkedTargs(uint32_t master, uint32_t line, uint32_t linkTypes);
    // Empties and refills the list from the store.
    void SearchTrans();

    // ---- Entries
    // The index of the element taken out, -1 when the line is not listed; the bytes go to saveArea.
    int32_t TakeTargFromTxList(const Target& line, uint8_t* saveArea, const Master* header);
    // The index of the new element (0 when the list could not grow); model supplies its first bytes.
    int32_t PutTargInTxList(const Target& line, const uint8_t* model);
    int32_t AddTargToTxList(const Target& line, uint32_t recNum);
    int32_t RemoveTargFromTxList(const Target& line, uint32_t recNum, const Master* header);
    // A changed line that keeps its place is rewritten where it is; one that moves is taken out and
    // placed again.
    int32_t UpdateTargInTxList(const Target& oldLine, const Target& newLine, uint32_t recNum,
                               const Master* header);
    bool keepsPlace(const Target& oldLine, const Target& newLine, const Master* header);
    int32_t keptInKeyRecord(const Target& oldLine, const Target& newLine, const Master* header);

    // The state of one search, handed to every per-line step.
    struct SearchState {
        int16_t accntKey = 0;
        int16_t itemKey = 0;
        int16_t nameKey = 0;
        DateType dateLow, dateHigh;
        int16_t altAccnt = 0;
        int16_t message = kTxListMsgTargRead;
        QString docLow, docHigh;
        bool wantCostLines = false;
        bool costLinesOnly = false;
        bool vatAlt = false;
        bool filterMode = false;
        bool checkTaxLine = false;
        bool checkDate = false;
        bool checkDocNum = false;
        bool checkAmount = false;
        bool checkAccnt = false;
        bool checkAccntType = false;
        bool checkName = false;
        bool checkNameKind = false;
        bool checkItem = false;
        bool checkItemKind = false;
        bool docDigits = false;
        bool dupName = false;
    };

    // ---- The search strategies and their per-line steps
    void SearchTxListByMaster(SearchState& state);
    void SearchTxListByName(SearchState& state);
    void SearchTxListByItem(SearchState& state, bool costLinesOnly);
    void SearchTxListByAccnt(SearchState& state);
    void SearchTxListByDate(SearchState& state);
    bool DoTheThing(const Master& header, uint32_t headerRecNum, uint8_t srcFilter, SearchState& state);
    bool MaybeNameFillTxList(uint32_t recNum, Target& line, SearchState& state);
    bool MaybeAccntFillTxList(uint32_t recNum, Target& line, SearchState& state);
    bool MaybeDateFillTxList(uint32_t recNum, Target& line, SearchState& state);
    bool MaybeItemFillTxList(uint32_t recNum, Target& line, SearchState& state);
    bool TxlAddInvVTargs(SearchState& state, const Target& line, uint32_t recNum);
    bool finishLine(uint32_t recNum, Target& line, SearchState& state, bool send, bool costLines);
    bool TxlMaybeAddVTarg(SearchState& state, const Target& line, uint32_t recNum, int16_t type,
                          int16_t accnt, BalType amount);

    // ---- Cash portions (CashBasis.cpp). The procedure is the owner's notify procedure; with none the
    // portions are only measured (whether any would be sent). The line is put back as it was given.
    bool CashBasisTargAmount(Target& line, uint32_t recNum, const Link* skip, const TxListProc* proc,
                             int16_t message, TxUpdate* notice, int32_t value);
    bool CashSendLinks(Target& line, uint32_t recNum, const Link* skip, int16_t accnt, BalType amount,
                       int16_t linkAccnt, bool balFlag, bool signFlag, bool srcFlag, const TxListProc* proc,
                       int16_t message, TxUpdate* notice, int32_t value);
    bool CashSendTarg(Target& line, uint32_t recNum, int16_t accnt, const TxListProc* proc, int16_t message,
                      TxUpdate* notice, int32_t value);
    // 1 when handled, 0 when the line's transaction cannot be read.
    int32_t CashFlowTargAmount(Target& line, uint32_t recNum, int32_t ignored, const TxListProc* proc,
                               int16_t message, TxUpdate* notice, int32_t value);
    int32_t CashFlowSendTarg(Target& line, uint32_t recNum, const TxListProc* proc, int16_t message,
                             TxUpdate* notice, int32_t value);

    // Which strategy a search chose last (for tests and the benchmark's report).
    enum class Strategy : uint8_t { None, Master, Name, Item, Accnt, Date };
    Strategy lastStrategy = Strategy::None;

    // Whether the store must deliver lines in the strategy's order (lists that keep no elements or hand
    // them to a filter see them in that order).
    bool fetchInOrder() const { return noStorage || bool(filterProc); }
    // Sends the message to the filter procedure, or else the notify procedure.
    int32_t tell(int16_t message, TxUpdate* notice, int32_t value);
};

// Makes a list, fills it and answers it; none when it could not be made or its search failed. The
// connection must outlive the list. A narrow read with readFields fetches those fields and what the
// search itself tests.
std::unique_ptr<TxList> CreateTxList(TFConnection& connection, const TCritType& criteria,
                                     TxListProc notifyProc, TxListProc filterProc, TxListProc acceptProc,
                                     const void* refCon, uint16_t elementSize, uint32_t options,
                                     const void* window, TxListProc vetoProc,
                                     TxListFilterKind filterKind = TxListFilterKind::Plain,
                                     std::shared_ptr<const LineFields> readFields = nullptr);
// The element size a list uses for the size asked: the smallest power of two not below it (20 for 0), at
// least 32 and at most 8192.
uint16_t TxListItemSize(uint16_t asked);

// ---- Virtual lines and reading elements back
// The line in form `type` (0 itself, 2 inventory-asset side, 3 cost side) when that form exists and
// passes the list's criteria; `out` is then of that type, else of type 1.
// Whether a changed line that keeps its place is rewritten there (on by default) rather than taken out
// and placed again; both leave the same elements.
bool& TxListUpdatesInPlace();
bool TxlMakeVTarg(const TxList* list, const Target& line, int16_t type, uint32_t recNum, Target& out);
void TxListTargReadVTargs(Target& line, TxList& list, uint32_t index);

// The line's figures as stored, before any virtual-line change.
struct TargExtra {
    DateType date;
    int16_t accnt = 0;
    BalType amount;
};
bool TxListTargReadExtra(TxList* list, uint32_t index, Target& out, TargExtra* extra);
bool TxListTargRead(TxList* list, uint32_t index, Target& out);

// A reader positioned element by element. A line that can no longer be read is a continuable error:
// SetTo answers false and the owner rebuilds the list.
class DBTxListTargRead {
public:
    DBTxListTargRead(TxList& list, TargExtra* extra) : list_(list), extra_(extra) {}
    bool SetTo(uint32_t index);
    Target target;

private:
    TxList& list_;
    TargExtra* extra_;
};

using TxListReadProc =
    std::function<bool(Target& line, uint32_t index, const uint8_t* element, void* value1, void* value2)>;
// Reads every element; false when the procedure stopped it, the user cancelled or a line could no longer
// be read (then a continuable error, and the owner rebuilds). True for no list.
bool TxListRead(TxList* list, const TxListReadProc& proc, void* value1, void* value2,
                const QString& titleKey = QString());

// ---- Accessors
uint8_t* TxListGetItem(TxList* list, uint32_t index);
uint8_t* TxListGetNextItem(TxList* list, const uint8_t* element);
bool TxListItemIsValid(TxList* list, int32_t index);
const void* TxListGetRefCon(const TxList* list);
void TxListSetRefCon(TxList* list, const void* value);
std::unique_ptr<TxList> TxListAllocAndCopy(const TxList& list);

// ---- The registry of open lists
struct TxListHolder {
    TxList* hTxList = nullptr;
    uint16_t updateInfo = 0;
    int16_t linkRegenMsgCount = 0;
    static TxListHolder txListHolderWithTxList(TxList* list) { return TxListHolder{list, 0, 0}; }
    QString description() const;
};
// Company open and close. The owners destroy their own lists; Fini forgets any list still registered,
// so that a list destroyed later finds no registry to leave.
void TxListInit();
void TxListFini();
// The registry in order of creation; empty before TxListInit.
const std::vector<TxListHolder>& TxListRegistry();
// The same for the upkeep, which marks holders while it spreads a change; nullptr before TxListInit.
std::vector<TxListHolder>* TxListMutableRegistry();
TxList* TxListLock(TxList* list);
TxList* TxListUnlock(TxList* list);

// Location codes of the lists' internal errors.
inline constexpr int16_t kTxListErrVerify = 25;
inline constexpr int16_t kTxListErrVirtualType = 33;
inline constexpr int16_t kTxListErrRead = 43;
inline constexpr int16_t kTxListErrRegisterOrder = 173;
inline constexpr int16_t kTxListErrNoStorageRead = 182;
inline constexpr int16_t kTxListErrNoStorageReadExtra = 183;
