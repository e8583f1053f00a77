/*
 * Builds live transaction lists, keeps them current and reads their lines back. CreateTxList
 * copies the criteria, registers the list, announces it, verifies the criteria and runs the
 * search; SendTargToList then gives a line to the filter procedure or, with none, to AddToList.
 * Later changes enter through AddTargToTxList, RemoveTargFromTxList and UpdateTargInTxList, which
 * move elements and then tell the owner. In keyed orders an element's sort key is a slot number in
 * the key table, so elements, slots and capacity must change together. Reading loads the line from
 * the store by record number and then reshapes it to the element's line type. Open lists sit as
 * plain pointers in a registry that exists between TxListInit and TxListFini.
 */
#include "transactions/txlist/TxList.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Memory.h"
#include "core/base/NotificationBus.h"
#include "core/base/Progress.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TxListSort.h"

#include <QUuid>

#include <algorithm>
#include <new>
#include <optional>

namespace {

// Holds no value before TxListInit and after TxListFini; registering and unregistering then do
// nothing. The holders do not own their lists.
std::optional<std::vector<TxListHolder>> gRegistry;
// The last number handed out. CreateTxList increments before use, so the first list after
// TxListInit gets 1.
uint16_t gNextListRef = 0;

// The special account looked up for lines of virtual types 5 and 6.
inline constexpr int16_t kSpecialTaxAccount = 9;

// Adding a holder can move the vector's storage, so a reference or iterator into the registry must
// not be held across the making of a list.
void registerList(TxList* list) {
    if (gRegistry) {
        gRegistry->push_back(TxListHolder::txListHolderWithTxList(list));
    }
}

void unregisterList(TxList* list) {
    if (!gRegistry) {
        return;
    }
    // Matches by address, so destroying a list that was not registered, such as a copy, leaves the
    // registry as it was.
    auto at = std::find_if(gRegistry->begin(), gRegistry->end(),
                           [list](const TxListHolder& h) { return h.hTxList == list; });
    if (at != gRegistry->end()) {
        gRegistry->erase(at);
    }
}

// Bytes grown without throwing; false when memory ran out.
bool resizeBytes(std::vector<uint8_t>& bytes, size_t size) {
    // A failed resize leaves the vector with its old size and contents, so the caller can report
    // the failure and go on with what it had.
    try {
        bytes.resize(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A missing line while a list is walked: logged, reported, and the walk ends so the owner rebuilds.
void reportUnreadable(uint32_t recNum) {
    ConsoleLog(QStringLiteral("transaction list: line %1 could not be read (%2)").arg(recNum).arg(42));
    TF_ERROR(kTxListErrRead, 42, 1);
}

// The name rule of reading: a split line without a name takes its source's, a name the criteria refuse
// gives way to the source line's.
void fixName(const TCritType* crit, Target& line) {
    // This runs before the criteria are tested, so that a split line is judged by the name it
    // borrowed and not by 0.
    if (line.name == 0 && !line.isSource) {
        line.name = line.siblingName;
    }
    if (crit && !NameInCrit(*crit, line.name)) {
        DupSourceName(*crit, line);
    }
}

// Shared by the three readers. The order of the steps matters: the stored figures are saved first,
// the name rule runs next, and the virtual-line change comes last because it overwrites account,
// amount and, in some forms, date and item. False means no connection, an index past the end or a
// line the store no longer gives.
bool readElementLine(TxList& list, uint32_t index, Target& out, TargExtra* extra, bool applyName) {
    if (!list.connection || index >= list.count) {
        return false;
    }
    const uint32_t recNum = list.item(index).recNum();
    if (!TargetForRecNum(*list.connection, recNum, out, true)) {
        return false;
    }
    // Taken before the line is reshaped: for a type 5 element the extra keeps the line's own
    // amount while the target ends up with its tax amount.
    if (extra) {
        extra->date = out.date;
        extra->accnt = out.accnt;
        extra->amount = out.amount;
    }
    if (applyName) {
        fixName(list.tcrit.get(), out);
    }
    TxListTargReadVTargs(out, list, index);
    return true;
}

} // namespace

// ---- Elements

BalType TxItem::balAt(size_t at) const {
    // A balance takes six bytes, so the last offset that fits in a 32-byte element is 26; past
    // that the read gives a default balance.
    if (!b_ || at + 6 > size_) {
        return BalType();
    }
    return TxReadBal(b_ + at);
}

// A write that would cross the element's end is dropped whole, so it cannot spill into the next
// element.
void TxItem::setBalAt(size_t at, BalType v) {
    if (b_ && at + 6 <= size_) {
        TxWriteBal(b_ + at, v);
    }
}

BalType TxItem::amount() const {
    return balAt(4);
}
void TxItem::setAmount(BalType v) {
    setBalAt(4, v);
}
BalType TxItem::cashAmount() const {
    return balAt(18);
}
void TxItem::setCashAmount(BalType v) {
    setBalAt(18, v);
}

// Raises the size asked to at least 32 and then doubles from 1 until it is reached. Asked 0
// becomes 20, then 32; 33 and 44 both give 64; 9000 is cut to 8192.
uint16_t TxListItemSize(uint16_t asked) {
    uint32_t want = asked == 0 ? 20u : asked;
    want = std::clamp<uint32_t>(want, kTxListMinItemSize, kTxListMaxItemSize);
    uint32_t size = 1;
    while (size < want) {
        size <<= 1;
    }
    return uint16_t(std::min<uint32_t>(size, kTxListMaxItemSize));
}

// ---- The list

TxList::~TxList() {
    // The notice goes out first, while the list is still registered and its fields are intact, so
    // a receiver can still look it up and read it.
    NotifyAll(true, u"NOTIFY_TXLIST_DESTROY", {}, NoticeValue::pointer(this));
    unregisterList(this);
}

// Virtual, so a derived list can supply its own kind of copy; the edit buffer hook below calls it.
std::unique_ptr<TxList> TxList::Copy() const {
    return TxListAllocAndCopy(*this);
}

namespace {

// A copied edit buffer gets its own copy of the list.
const bool installedEditListCopy = [] {
    // Runs while static objects are initialised, putting the copy function in place without a call
    // from elsewhere. A list whose refCon is the source buffer is pointed at the new buffer, as it
    // would otherwise still refer to the old one; any other refCon is kept. When the copy cannot
    // be made the result is an empty pointer.
    TEditListCopy() = [](const TxList& list, const void* src, const void* dst) -> std::shared_ptr<TxList> {
        std::unique_ptr<TxList> copy = list.Copy();
        if (copy && list.refCon == src)
            copy->refCon = dst;
        return copy;
    };
    return true;
}();

} // namespace

// Just one procedure hears the message: the filter procedure takes precedence, and the notify
// procedure is called when there is none. With neither, the answer is 0.
int32_t TxList::tell(int16_t message, TxUpdate* notice, int32_t value) {
    if (filterProc) {
        return filterProc(*this, message, notice, value);
    }
    if (notifyProc) {
        return notifyProc(*this, message, notice, value);
    }
    return 0;
}

// Decides what an element's sort key means: a slot number in the key table when true, the key
// value itself when false. All code that places or takes out elements must branch on it the same
// way.
bool TxList::keyed() const {
    return tcrit && TxListOrderHasKeys(tcrit->sortBy) && keySize != 0;
}

// Reuses the slot freed last before opening a new one. Callers make sure there is room first,
// because slot number capacity is the probe slot and must not go to an element.
uint32_t TxList::takeKeySlot() {
    if (!freeKeySlots.empty()) {
        const uint32_t slot = freeKeySlots.back();
        freeKeySlots.pop_back();
        return slot;
    }
    return keySlotsUsed++;
}

void TxList::freeKeySlot(uint32_t slot) {
    // A number that was not handed out since the last clearing is ignored, so it cannot enter the
    // free list.
    if (slot < keySlotsUsed) {
        try {
            freeKeySlots.push_back(slot);
        } catch (const std::bad_alloc&) {
            // The slot stays unused; the table has room for every element still.
        }
    }
}

// Free slots and the used counter are reset together with the elements. A slot number left in the
// free list would otherwise be given out a second time once the counter reached it.
void TxList::clearItems() {
    items.clear();
    freeKeySlots.clear();
    keySlotsUsed = 0;
    count = 0;
}

// Doubles the capacity. In a keyed order the table holds capacity + 1 records, so going from 512
// to 1024 grows it from 513 to 1025 records and moves the probe record from slot 512 to slot 1024,
// which frees slot 512 for an element. In other orders capacity is a mere count, as the elements
// find their own memory.
bool TxList::GrowTxList() {
    const uint32_t old = capacity;
    const uint32_t grown = capacity * 2;
    if (keyed()) {
        // The probe slot stays the last one.
        std::vector<uint8_t> probe(keySize);
        // Saved before the resize, which can move the table and leave this pointer dangling.
        if (const uint8_t* at = keyRecord(old)) {
            std::memcpy(probe.data(), at, keySize);
        }
        if (!resizeBytes(keys, size_t(grown + 1) * keySize)) {
            MemFailContinue();
            return false;
        }
        // Set only after the table has grown, so a failure leaves capacity and table in agreement.
        capacity = grown;
        std::memcpy(keyRecord(grown), probe.data(), keySize);
        return true;
    }
    capacity = grown;
    return true;
}

// A true result means that the list is still sound, not that the line was stored: a veto or a
// refusal also returns true. False comes with failed set, on which CreateTxList gives up the list.
bool TxList::AddToList(const Target& line, uint32_t recNum, int16_t message) {
    TxUpdate notice;
    // While the line is being judged this is the index of the last element so far, -1 for an empty
    // list. After storing, the notify procedure gets the new element's own index.
    notice.newIndex = int32_t(count) - 1;
    notice.newTarg = &line;
    if (vetoProc && vetoProc(*this, message, &notice, int32_t(recNum)) == 0) {
        return true;
    }
    if (acceptProc && acceptProc(*this, message, &notice, int32_t(recNum)) == 0) {
        return true;
    }
    if (!noStorage) {
        uint8_t* bytes = items.insert(count);
        if (!bytes) {
            MemFailContinue();
            failed = true;
            return false;
        }
        lastAdded = count;
        TxItem e(bytes, itemSize);
        e.setRecNum(recNum);
        e.setLineType(line.vTargKind);
        // The filtered flag tells TxListTargReadVTargs to take amount, date and account from the
        // element's cash fields and not from the stored line.
        e.setFlags(uint8_t((line.isPurchOrd ? kTxItemPurchOrd : 0) | (filterProc ? kTxItemFiltered : 0)));
        e.setAmount(line.amount);
        uint32_t key = 0;
        // A keyed order passes a slot for the key record, any other order the element's index. The
        // count goes up afterwards, so here it is still the index of the new element.
        if (BuildTSortKey(key, line, nullptr, *this, keyed() ? int32_t(takeKeySlot()) : int32_t(count))) {
            e.setSortKey(key);
        }
        ++count;
        // Grows as soon as the list is full and not at the next line: the 512th line brings count
        // to 512 and capacity to 1024. The next slot taken is then an ordinary one, not the probe
        // slot.
        if (count >= capacity && !GrowTxList()) {
            failed = true;
            return false;
        }
    }
    // Called directly and not through tell, so the notify procedure hears of a line put into a
    // list that has a filter procedure too.
    if (notifyProc) {
        notice.newIndex = int32_t(count) - 1;
        notifyProc(*this, message, &notice, int32_t(recNum));
    }
    return true;
}

// With a filter procedure nothing is stored here: the procedure decides what to do with the line,
// and its 0 means go on, hence the comparison. Without one, AddToList stores the line.
bool TxList::SendTargToList(SearchState& state, const Target& line, uint32_t recNum) {
    if (filterProc) {
        TxUpdate notice;
        notice.newIndex = int32_t(count) - 1;
        notice.newTarg = &line;
        return filterProc(*this, state.message, &notice, int32_t(recNum)) == 0;
    }
    return AddToList(line, recNum, state.message);
}

// Appends each linked line that is not yet listed, refreshes those that are, and tells the owner
// of both. A line record number of 0 asks for the links of the whole transaction, any other for
// the links of that line.
void TxList::AddLinkedTargs(uint32_t master, uint32_t lineRecNum, uint32_t linkTypes) {
    if (!connection) {
        return;
    }
    std::shared_ptr<LinkList> links;
    if (lineRecNum != 0) {
        ReadLinksTrans2Targ(*connection, master, lineRecNum, links, linkTypes);
    } else {
        ReadLinksTrans2Trans(*connection, master, links, 0, linkTypes);
    }
    if (!links) {
        return;
    }
    for (const std::shared_ptr<Link>& link : *links) {
        Target line;
        uint32_t recNum = 0;
        // A direct link names the other line itself in tTwo; for the rest the source line of
        // transaction mOne is read.
        if (link->direct) {
            recNum = link->tTwo;
            if (!TargetForRecNum(*connection, recNum, line, true)) {
                return;
            }
        } else {
            recNum = SrcTargRead(*connection, link->mOne, 0, &line);
            if (recNum == 0) {
                return;
            }
        }
        TargOwnRecNum(line) = int32_t(recNum);
        int32_t index = FindTargIDInTxList(this, recNum);
        int16_t message = kTxListMsgLinkRead;
        if (index < 0) {
            // A list without storage has no elements to point to, so the notice carries index 0.
            if (noStorage) {
                index = 0;
            } else {
                if (count + 1 >= capacity && !GrowTxList()) {
                    return;
                }
                uint8_t* bytes = items.insert(count);
                if (!bytes) {
                    MemFailContinue();
                    return;
                }
                // The element goes to the end whatever its key, so the order no longer holds and
                // the in-place updates, which require a sorted list, stay off.
                isSorted = false;
                index = int32_t(count);
                TxItem e(bytes, itemSize);
                e.setRecNum(recNum);
                e.setLineType(line.vTargKind);
                uint32_t key = 0;
                if (BuildTSortKey(key, line, nullptr, *this, keyed() ? int32_t(takeKeySlot()) : index)) {
                    e.setSortKey(key);
                }
                ++count;
            }
            // The owner can tell the cases apart by the message: a newly listed line comes as a
            // line read, one already listed as a link read.
            message = kTxListMsgTargRead;
        }
        if (!noStorage) {
            // Done for new and already listed elements alike. Only the purchase-order bit is
            // replaced; the other flags stay.
            TxItem e = item(uint32_t(index));
            e.setFlags(uint8_t((e.flags() & ~kTxItemPurchOrd) | (line.isPurchOrd ? kTxItemPurchOrd : 0)));
            e.setAmount(line.amount);
        }
        TxUpdate notice;
        notice.newIndex = index;
        notice.newTarg = &line;
        notice.linkAmount = link->amount ? link->amount->bal() : BalType();
        notice.linkType = link->type;
        tell(message, &notice, int32_t(recNum));
    }
}

// Needs a connection that outlives the list, since the list keeps its address. The list is
// registered and told of its start before the search, so the procedures can be called before this
// function has returned.
std::unique_ptr<TxList> CreateTxList(TFConnection& connection, const TCritType& criteria,
                                     TxListProc notifyProc, TxListProc filterProc, TxListProc acceptProc,
                                     const void* refCon, uint16_t elementSize, uint32_t options,
                                     const void* window, TxListProc vetoProc, TxListFilterKind filterKind,
                                     std::shared_ptr<const LineFields> readFields) {
    std::unique_ptr<TxList> list;
    try {
        list = std::make_unique<TxList>();
        list->tcrit = GetTCrit();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!list->tcrit) {
        return nullptr;
    }
    list->connection = &connection;
    list->window = window;
    list->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    list->capacity = kTxListInitialCapacity;
    list->searchItems = (options & kTxListSearchItems) != 0;
    // Lists searched item by item write the item's figures through byte 43.
    list->itemSize =
        TxListItemSize(list->searchItems ? std::max(elementSize, kTxListItemFiguresSize) : elementSize);
    list->notifyProc = std::move(notifyProc);
    list->filterProc = std::move(filterProc);
    list->acceptProc = std::move(acceptProc);
    list->vetoProc = std::move(vetoProc);
    // A filter kind given without a filter procedure is dropped, so a list with any kind but Plain
    // does have a filter.
    list->filterKind = list->filterProc ? filterKind : TxListFilterKind::Plain;
    list->refCon = refCon;
    list->noStorage = (options & kTxListNoStorage) != 0;
    // A narrow read implies reading values only, even when the caller did not set that option.
    list->valuesOnly = (options & (kTxListValuesOnly | kTxListNarrowRead)) != 0;
    list->narrowRead = (options & kTxListNarrowRead) != 0;
    list->narrowKeepsNotes = (options & kTxListNarrowKeepsNotes) != 0;
    if (list->narrowRead && readFields && !readFields->isEvery()) {
        list->readFields = std::move(readFields);
    }
    list->cashPortionsOnly = (options & kTxListCashPortionsOnly) != 0;
    list->isLocked = (options & kTxListLocked) != 0;
    // A list made locked starts with one lock, which one TxListUnlock releases.
    list->lockCount = list->isLocked ? 1 : 0;
    list->optionBit7 = (options & kTxListOptionBit7) != 0;
    list->items.reset(list->itemSize);
    list->listRef = ++gNextListRef;
    registerList(list.get());
    // Copied before the first message, so that procedures hearing it find the list's own criteria
    // in place; they are verified after it.
    TCritCopy(*list->tcrit, criteria);

    list->tell(kTxListMsgInit, nullptr, 0);
    // Criteria that fail here are reported, and the search is left out. That alone does not set
    // failed, so the caller still gets a list, an empty one.
    if (!VerifyTCrit(*list->tcrit)) {
        TF_ERROR(kTxListErrVerify, 0, 1);
    } else if (list->noStorage && (options & kTxListNoSearch) != 0) {
        list->registerMode = list->tcrit->registerMode;
    } else if (!list->tcrit->noMatch) {
        list->SearchTrans();
    }
    // Returning none destroys the list, which posts the destroy notice and takes it out of the
    // registry again.
    if (list->failed) {
        return nullptr;
    }
    if (connection.isEditConnection() && list->count > 0) {
        // Later edits through the connection find the lines' transactions already loaded.
        if (store::Context* context = connection.managedObjectContext()) {
            QVariantList numbers;
            numbers.reserve(qsizetype(list->count));
            for (uint32_t i = 0; i < list->count; ++i) {
                numbers.push_back(qint64(list->item(i).recNum()));
            }
            store::Error error;
            // Two fetches: the first loads the listed lines and gives their headers, the second
            // loads every line of those headers, including lines the criteria did not choose. The
            // fetched objects are otherwise unused here.
            std::vector<store::ObjectPtr> lines =
                context->fetch(store::FetchRequest(QStringLiteral("targs"),
                                                   store::Predicate::format(QStringLiteral("recNum IN %@"),
                                                                            {QVariant(numbers)})),
                               &error);
            QVariantList headers;
            for (const store::ObjectPtr& l : lines) {
                if (store::ObjectPtr m = l->toOne(u"masterMO")) {
                    headers.push_back(QVariant::fromValue(m->objectId()));
                }
            }
            if (!headers.isEmpty()) {
                context->fetch(store::FetchRequest(QStringLiteral("targs"),
                                                   store::Predicate::format(QStringLiteral("masterMO IN %@"),
                                                                            {QVariant(headers)})),
                               &error);
            }
        }
    }
    return list;
}

// ---- Entries

int32_t TxList::TakeTargFromTxList(const Target& line, uint8_t* saveArea, const Master* header) {
    const int32_t index = SearchTxListForTarg(*this, line, header, kSearchExact);
    if (index < 0) {
        return -1;
    }
    TxItem e = item(uint32_t(index));
    BalType own = e.amount();
    // With a running balance an element stores the balance so far, so the line's own amount is the
    // difference from the element before. With balances 100, 150 and 130, taking out the second
    // gives 150 - 100 = 50.
    if (index > 0 && hasRunningBal) {
        own = BalSubtract(own, item(uint32_t(index - 1)).amount());
    }
    // Slot and bytes are read before the erase, since the view points into the storage that the
    // erase changes.
    const uint32_t slot = e.sortKey();
    if (saveArea) {
        std::memcpy(saveArea, e.bytes(), itemSize);
    }
    items.erase(uint32_t(index));
    --count;
    if (keyed()) {
        freeKeySlot(slot);
    }
    if (hasRunningBal) {
        // The elements from the gap on lose the line's amount: in the example the 130 becomes 80,
        // leaving 100 and 80.
        items.shiftBalances(uint32_t(index), own, true);
    }
    return index;
}

// Finds the place by the sort order, inserts an element there and fills it. The line must already
// carry its own record number, as the search and the element both take it from there.
int32_t TxList::PutTargInTxList(const Target& line, const uint8_t* model) {
    int32_t index = SearchTxListForTarg(*this, line, nullptr, kSearchNearest);
    if (index < 0) {
        index = 0;
    }
    // Checked before a slot is taken: at 512 elements of 512 the table has to grow first, or the
    // new slot would be the probe slot.
    if (count + 1 > capacity && !GrowTxList()) {
        return 0;
    }
    uint8_t* bytes = items.insert(uint32_t(index));
    if (!bytes) {
        MemFailContinue();
        return 0;
    }
    ++count;
    TxItem e(bytes, itemSize);
    if (model) {
        // Copied first, so that the fields set below replace the model's old record number, type,
        // key and amount, while the owner's bytes and the cash fields remain.
        std::memcpy(bytes, model, itemSize);
    }
    e.setRecNum(uint32_t(TargOwnRecNum(line)));
    e.setLineType(line.vTargKind);
    e.setFlags(uint8_t((e.flags() & ~kTxItemPurchOrd) | (line.isPurchOrd ? kTxItemPurchOrd : 0)));
    uint32_t key = 0;
    if (BuildTSortKey(key, line, nullptr, *this, keyed() ? int32_t(takeKeySlot()) : index)) {
        e.setSortKey(key);
    }
    // The new element continues the balance before it, and the later ones rise by the line's
    // amount. Putting 50 between 100 and 80 gives 100, 150 and 130, the reverse of what taking it
    // out did.
    if (hasRunningBal && index > 0) {
        e.setAmount(BalAdd(item(uint32_t(index - 1)).amount(), line.amount));
    } else {
        e.setAmount(line.amount);
    }
    if (hasRunningBal) {
        items.shiftBalances(uint32_t(index) + 1, line.amount, false);
    }
    lastAdded = uint32_t(index);
    return index;
}

// The record number is set on a copy, so the caller's line stays untouched; the notice carries the
// caller's line and gives the number separately. Without storage the owner is told all the same,
// with index 0.
int32_t TxList::AddTargToTxList(const Target& line, uint32_t recNum) {
    Target placed = line;
    TargOwnRecNum(placed) = int32_t(recNum);
    const int32_t index = noStorage ? 0 : PutTargInTxList(placed, nullptr);
    TxUpdate notice;
    notice.targRecNum = int32_t(recNum);
    notice.newIndex = index;
    notice.newTarg = &line;
    return tell(kTxListMsgAdd, &notice, 0);
}

int32_t TxList::RemoveTargFromTxList(const Target& line, uint32_t recNum, const Master* header) {
    int32_t index = 0;
    if (!noStorage) {
        Target probe = line;
        TargOwnRecNum(probe) = int32_t(recNum);
        index = TakeTargFromTxList(probe, nullptr, header);
        // A line that is not listed sends no notice. A list without storage cannot know this and
        // passes every removal on.
        if (index < 0) {
            return -1;
        }
    }
    TxUpdate notice;
    notice.targRecNum = int32_t(recNum);
    notice.oldIndex = index;
    notice.oldTarg = &line;
    notice.master = header;
    return tell(kTxListMsgRemove, &notice, 0);
}

// Returns a reference, so the setting is changed by assigning to the result. It holds for all
// lists at once.
bool& TxListUpdatesInPlace() {
    static bool inPlace = true;
    return inPlace;
}

// Whether the changed line's element stays where it is: the list's order is decided by the elements'
// sort keys, record numbers and types alone, each key made from its line alone (no header, entry or key
// record), and the line keeps its key, type and flags. Taking it out and placing it again would put it
// back at the same index.
bool TxList::keepsPlace(const Target& oldLine, const Target& newLine, const Master* header) {
    // A running balance rules this out because a changed amount would also shift every later
    // element.
    if (!TxListUpdatesInPlace() || !tcrit || !isSorted || keyed() || hasRunningBal ||
        oldLine.vTargKind != newLine.vTargKind || oldLine.isPurchOrd != newLine.isPurchOrd) {
        return false;
    }
    // The orders accepted here are those with a key that depends on the line alone; any other
    // order goes the long way of taking out and placing again.
    switch (tcrit->sortBy) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 11:
    case 16:
    case 20:
        break;
    default:
        return false;
    }
    uint32_t was = 0;
    uint32_t now = 0;
    // The old line is keyed with the header given and the new one without, as the search and the
    // placing would do it. Keys of 812 and 812 keep the place; 812 and 813 do not.
    return BuildTSortKey(was, oldLine, header, *this, -1) &&
           BuildTSortKey(now, newLine, nullptr, *this, -1) && was == now;
}

// The same for an order kept in key records: the new line's element, its key record in the probe slot,
// compares equal with the old one, so that it sits where the old one sits against every other element.
// The key record is then rewritten in the slot that placing it again would take back (the one freed).
int32_t TxList::keptInKeyRecord(const Target& oldLine, const Target& newLine, const Master* header) {
    // The answer is the element's index, or -1 when the line has to be taken out and placed again.
    if (!TxListUpdatesInPlace() || !tcrit || !isSorted || !keyed() || hasRunningBal ||
        oldLine.vTargKind != newLine.vTargKind || oldLine.isPurchOrd != newLine.isPurchOrd) {
        return -1;
    }
    const uint8_t order = tcrit->sortBy;
    if (order != 4 && order != 10 && order != 23 && order != 26) {
        return -1;
    }
    const int32_t at = SearchTxListForTarg(*this, oldLine, header, kSearchExact);
    uint32_t key = 0;
    // The index -1 puts the record in the probe slot and claims no slot for an element. That
    // record must still be there for the comparison and the copy below, so no other key may be
    // built in between.
    if (at < 0 || !BuildTSortKey(key, newLine, nullptr, *this, -1)) {
        return -1;
    }
    // A stand-alone element outside the list, complete enough for TxListCompare to weigh it
    // against the stored one.
    std::vector<uint8_t> probe(itemSize, 0);
    TxItem p(probe.data(), itemSize);
    p.setRecNum(uint32_t(TargOwnRecNum(newLine)));
    p.setLineType(newLine.vTargKind);
    p.setFlags(newLine.isPurchOrd ? kTxItemPurchOrd : 0);
    p.setSortKey(key);
    p.setAmount(newLine.amount);
    uint8_t* own = keyRecord(item(uint32_t(at)).sortKey());
    if (!own || TxListCompare(*this, itemBytes(uint32_t(at)), probe.data(), false) != 0) {
        return -1;
    }
    // The element keeps its slot number, so just the record behind it changes.
    std::memcpy(own, keyRecord(key), keySize);
    return at;
}

// Tries to rewrite the element in place and falls back to taking it out and placing it again. Both
// lines get the record number on copies, since the searches identify the element by it.
int32_t TxList::UpdateTargInTxList(const Target& oldLine, const Target& newLine, uint32_t recNum,
                                   const Master* header) {
    int32_t oldIndex = 0;
    int32_t newIndex = 0;
    Target placed = newLine;
    TargOwnRecNum(placed) = int32_t(recNum);
    Target oldProbe = oldLine;
    TargOwnRecNum(oldProbe) = int32_t(recNum);
    int32_t kept = -1;
    if (!noStorage) {
        kept = keyed() ? keptInKeyRecord(oldProbe, placed, header)
               : keepsPlace(oldProbe, placed, header)
                   ? SearchTxListForTarg(*this, oldProbe, header, kSearchExact)
                   : -1;
    }
    // When kept, old and new index are the same, which tells the owner that nothing moved.
    if (kept >= 0) {
        // What placing it again would write over its bytes.
        TxItem e = item(uint32_t(kept));
        e.setLineType(placed.vTargKind);
        e.setFlags(uint8_t((e.flags() & ~kTxItemPurchOrd) | (placed.isPurchOrd ? kTxItemPurchOrd : 0)));
        e.setAmount(placed.amount);
        lastAdded = uint32_t(kept);
        oldIndex = newIndex = kept;
    } else if (!noStorage) {
        std::vector<uint8_t> scratch;
        // The scratch bytes are obtained before the element is taken out, so running out of memory
        // here leaves the list as it was.
        if (!resizeBytes(scratch, itemSize)) {
            return 0;
        }
        oldIndex = TakeTargFromTxList(oldProbe, scratch.data(), header);
        // The owner's bytes and the cash fields travel with the line.
        newIndex = PutTargInTxList(placed, oldIndex >= 0 ? scratch.data() : nullptr);
    }
    // Sent even when the old line was not listed; oldIndex is then -1 and the new line was placed
    // without a model.
    TxUpdate notice;
    notice.targRecNum = int32_t(recNum);
    notice.oldIndex = oldIndex;
    notice.newIndex = newIndex;
    notice.oldTarg = &oldLine;
    notice.newTarg = &newLine;
    notice.master = header;
    return tell(kTxListMsgUpdate, &notice, 0);
}

// ---- Virtual lines

bool TxlMakeVTarg(const TxList* list, const Target& line, int16_t type, uint32_t recNum, Target& out) {
    // Starts from a full copy, so fields that the chosen form does not change keep the line's
    // values. Without a list there are no criteria, and the tests on item, account and amount fall
    // away.
    out = line;
    TargOwnRecNum(out) = int32_t(recNum);
    const TCritType* crit = list ? list->tcrit.get() : nullptr;
    bool present = false;
    switch (type) {
    case 0:
        present = !crit || TxlItemInCrit(*crit, line.item);
        break;
    case 2:
    case 3: {
        present = InvCostTarg(line.item != 0 ? ListItem(line.item) : nullptr, line, type, recNum, out);
        if (present && crit) {
            // With a filter procedure the account test is skipped and the item test alone decides.
            present =
                TxlItemInCrit(*crit, line.item) && (list->filterProc || TxlInvAccntsInCrit(*crit, line.item));
        }
        if (present && crit && !crit->amount.IsEmpty()) {
            // Tests the amount of the virtual form, which can differ from that of the line it was
            // made from.
            present = CheckAmount(out.amount, crit->amountRule, crit->amount);
        }
        break;
    }
    default:
        TF_ERROR(kTxListErrVirtualType, type, 1);
        present = !(type == 6 && !list);
        break;
    }
    out.vTargKind = uint8_t(present ? type : 1);
    return present;
}

// Changes a line just read from the store into what its element stands for. It works on the stored
// figures, so it must run once per read: a second pass over a type 6 line would add the tax again.
void TxListTargReadVTargs(Target& line, TxList& list, uint32_t index) {
    const TxItem e = list.item(index);
    line.vTargKind = e.lineType();
    // Comes before the line types, since the element already holds the final figures. When the
    // accounts differ, the line's own account moves to siblingAccnt so that it is not lost.
    if (e.flags() & kTxItemFiltered) {
        line.amount = e.cashAmount();
        line.date = e.cashDate();
        if (e.cashAccnt() != line.accnt) {
            line.siblingAccnt = line.accnt;
            line.accnt = e.cashAccnt();
        }
        return;
    }
    switch (line.vTargKind) {
    case 6:
        // The whole amount with tax: 100 and a tax of 20 read back as 120.
        line.amount = BalAdd(line.amount, line.vatAmount);
        if (line.accnt == 0 && list.connection) {
            line.accnt = int16_t(SpecialAccntExists(*list.connection, kSpecialTaxAccount));
        }
        break;
    case 5:
        if (list.connection) {
            line.accnt = int16_t(SpecialAccntExists(*list.connection, kSpecialTaxAccount));
        }
        // The tax alone: with the same line the amount becomes 20. The tax field is cleared after
        // it has been copied, and quantity and item go too, since they belong to the line and not
        // to its tax.
        line.amount = line.vatAmount;
        line.vatAmount = DollarType();
        line.quantity = QuantityType();
        line.item = 0;
        break;
    case 2:
    case 3: {
        int16_t accnt = 0;
        BalType amount;
        // When no such figures come back, the line keeps its stored account and amount.
        if (InvCostLine(line, line.vTargKind, accnt, amount)) {
            line.accnt = accnt;
            line.amount = amount;
            line.vatCode = 0;
            line.vatAmount = DollarType();
        }
        break;
    }
    default:
        break;
    }
}

bool TxListTargReadExtra(TxList* list, uint32_t index, Target& out, TargExtra* extra) {
    if (!list) {
        return false;
    }
    if (list->noStorage) {
        TF_ERROR(kTxListErrNoStorageReadExtra, 0, 1);
        return false;
    }
    if (!readElementLine(*list, index, out, extra, true)) {
        return false;
    }
    // Set last, so that the line carries the record number of its element whatever the steps
    // before left there.
    TargOwnRecNum(out) = int32_t(list->item(index).recNum());
    return true;
}

bool TxListTargRead(TxList* list, uint32_t index, Target& out) {
    return TxListTargReadExtra(list, index, out, nullptr);
}

bool DBTxListTargRead::SetTo(uint32_t index) {
    // An index past the end is an ordinary false without a report, so a loop can end on it; a
    // listed line that cannot be read is reported.
    if (list_.noStorage || index >= list_.count) {
        return false;
    }
    if (!readElementLine(list_, index, target, extra_, true)) {
        reportUnreadable(list_.item(index).recNum());
        return false;
    }
    return true;
}

// Passes each line with its element's bytes to the procedure, in list order. A missing list counts
// as read through, while one without storage is an error.
bool TxListRead(TxList* list, const TxListReadProc& proc, void* value1, void* value2,
                const QString& titleKey) {
    if (!list) {
        return true;
    }
    if (list->noStorage) {
        TF_ERROR(kTxListErrNoStorageRead, 0, 1);
        return false;
    }
    DoWorking(qint64(list->count), 1,
              AppServices::localizedString(titleKey.isEmpty() ? QStringLiteral("WS_TXLISTREAD") : titleKey));
    bool through = true;
    // The name rule is applied only when the criteria have sortNeeded set, unlike in the
    // single-line readers, which apply it each time.
    const bool applyName = list->tcrit && list->tcrit->sortNeeded;
    for (uint32_t i = 0; i < list->count; ++i) {
        Target line;
        if (!readElementLine(*list, i, line, nullptr, applyName)) {
            reportUnreadable(list->item(i).recNum());
            through = false;
            break;
        }
        // The procedure runs before the progress step, so the line at which the user cancels has
        // already been delivered.
        if (!proc(line, i, list->itemBytes(i), value1, value2) || !Percent(1)) {
            through = false;
            break;
        }
    }
    // Each way out of the loop is a break, so the progress display opened above is closed in every
    // case.
    EndWorking();
    return through;
}

// ---- Accessors

uint8_t* TxListGetItem(TxList* list, uint32_t index) {
    return list ? list->item(index).bytes() : nullptr;
}

uint8_t* TxListGetNextItem(TxList* list, const uint8_t* element) {
    return list ? list->items.next(element) : nullptr;
}

// The sign is tested before the conversion to unsigned, and a record number of 0 marks an element
// without a line.
bool TxListItemIsValid(TxList* list, int32_t index) {
    return list && index != -1 && index >= 0 && uint32_t(index) < list->count &&
           list->item(uint32_t(index)).recNum() != 0;
}

const void* TxListGetRefCon(const TxList* list) {
    return list ? list->refCon : nullptr;
}

void TxListSetRefCon(TxList* list, const void* value) {
    if (list) {
        list->refCon = value;
    }
}

// Makes an independent copy with the same uuid and listRef as the source, so neither tells the two
// apart. It is not registered, and its elements and criteria are its own, while connection and
// window are shared pointers to the same objects.
std::unique_ptr<TxList> TxListAllocAndCopy(const TxList& src) {
    try {
        auto copy = std::make_unique<TxList>();
        copy->uuid = src.uuid;
        copy->listRef = src.listRef;
        copy->capacity = src.capacity;
        copy->count = src.count;
        copy->tcrit = GetTCrit();
        if (!copy->tcrit) {
            return nullptr;
        }
        if (src.tcrit) {
            TCritCopy(*copy->tcrit, *src.tcrit);
        }
        copy->notifyProc = src.notifyProc;
        copy->filterProc = src.filterProc;
        copy->acceptProc = src.acceptProc;
        copy->vetoProc = src.vetoProc;
        copy->filterKind = src.filterKind;
        copy->refCon = src.refCon;
        copy->registerMode = src.registerMode;
        copy->hasRunningBal = src.hasRunningBal;
        copy->isSorted = src.isSorted;
        copy->noStorage = src.noStorage;
        copy->searchItems = src.searchItems;
        copy->keySize = src.keySize;
        copy->connection = src.connection;
        copy->window = src.window;
        copy->itemSize = src.itemSize;
        // The copy carries the elements and key records too, so that its count describes real elements.
        copy->items = src.items;
        // Sort keys in the copied elements are slot numbers, so table, free slots and used counter
        // must come along unchanged or the keys would point to wrong records.
        copy->keys = src.keys;
        copy->freeKeySlots = src.freeKeySlots;
        copy->keySlotsUsed = src.keySlotsUsed;
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ---- The registry

QString TxListHolder::description() const {
    return QStringLiteral("hTxList:%1, updateInfo:%2, linkRegenMsgCount:%3")
        .arg(quintptr(hTxList), 0, 16)
        .arg(updateInfo)
        .arg(linkRegenMsgCount);
}

// Starts an empty registry, dropping any holders left from before, and begins the list numbers
// anew.
void TxListInit() {
    gRegistry.emplace();
    gRegistry->reserve(32);
    gNextListRef = 0;
}

void TxListFini() {
    gRegistry.reset();
}

// Gives a shared empty vector when there is no registry, so callers can loop without a test.
const std::vector<TxListHolder>& TxListRegistry() {
    static const std::vector<TxListHolder> kNone;
    return gRegistry ? *gRegistry : kNone;
}

std::vector<TxListHolder>* TxListMutableRegistry() {
    return gRegistry ? &*gRegistry : nullptr;
}

// Locks are counted: after two locks a single unlock leaves the list locked, and the second
// releases it.
TxList* TxListLock(TxList* list) {
    if (list) {
        list->isLocked = true;
        ++list->lockCount;
    }
    return list;
}

TxList* TxListUnlock(TxList* list) {
    if (list) {
        if (--list->lockCount <= 0) {
            // One unlock too many is absorbed: the count returns to 0 instead of staying at -1,
            // where the next lock would bring it only to 0.
            list->lockCount = 0;
            list->isLocked = false;
        }
    }
    return list;
}
