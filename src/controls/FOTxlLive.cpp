/*
 * Wraps the transaction engine's TxList so that the transaction-list object can count, read and
 * mark its lines and hear of changes. MakeFOTxlLiveList unpacks the request and make builds the
 * wrapper, with callbacks that lead back into forward. An engine message then either refills the
 * list or becomes a notice for the object, while reads go to list_ after an index check. Marks are
 * kept inside the engine's own elements at flagsAt_, so that offset must be settled before the
 * list is created.
 */
#include "controls/FOTxlLive.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransType.h"

namespace {

// The full name of an entry of one of the open company's lists; empty for none.
QString fullName(int16_t listId, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListItemToNSString(list, recNum) : QString();
}

// any_cast matches the exact type held, so a pointer, a pointer to const and each shared pointer
// need their own try. The result points into the any or at what it refers to, so the any must
// outlive its use. A stored null pointer comes back as null, the same as no criteria.
const TCritType* criteriaIn(const std::any& value) {
    if (const auto* crit = std::any_cast<TCritType>(&value))
        return crit;
    if (const auto* crit = std::any_cast<const TCritType*>(&value))
        return *crit;
    if (const auto* crit = std::any_cast<TCritType*>(&value))
        return *crit;
    if (const auto* crit = std::any_cast<std::shared_ptr<TCritType>>(&value))
        return crit->get();
    if (const auto* crit = std::any_cast<std::shared_ptr<const TCritType>>(&value))
        return crit->get();
    return nullptr;
}

} // namespace

std::unique_ptr<FOTxlLiveList> FOTxlLiveList::make(TFConnection& connection, const TCritType& criteria,
                                                   FOTxlNoticeProc noticeProc, const void* refCon,
                                                   uint32_t options, const void* window, TxListProc filter) {
    std::unique_ptr<FOTxlLiveList> live(new FOTxlLiveList());
    live->noticeProc_ = std::move(noticeProc);
    live->flagsAt_ = (options & kTxListSearchItems) ? kFOTxlItemListFlagWordAt : kFOTxlFlagWordAt;
    // The callbacks keep this raw pointer. Moving the unique_ptr later does not move the object it
    // owns, so the pointer holds as long as the wrapper lives.
    FOTxlLiveList* self = live.get();
    // The list tells its filter instead of its notify procedure when it has one; the object hears the
    // changes of lines either way.
    TxListProc notify = [self](TxList&, int16_t message, TxUpdate* notice, int32_t) -> int32_t {
        self->forward(message, notice);
        return 0;
    };
    TxListProc filterProc;
    if (filter)
        filterProc = [self, filter](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
            // The filter runs before the object is told, and its answer is kept aside so that
            // forward cannot change what the engine receives.
            const int32_t answer = filter(list, message, notice, value);
            self->forward(message, notice);
            return answer;
        };
    // The offset passed is the end of the flag word: 28 plus 2 gives 30 for an ordinary list.
    // Until this call returns list_ is null, so forward ignores a regenerate message sent while
    // the list is being made.
    live->list_ = CreateTxList(connection, criteria, std::move(notify), std::move(filterProc), {}, refCon,
                               uint16_t(live->flagsAt_ + sizeof(uint16_t)), options, window, {});
    if (!live->list_)
        return nullptr;
    return live;
}

bool FOTxlLiveList::inList(int32_t index) const {
    return list_ && index >= 0 && uint32_t(index) < list_->count;
}

int32_t FOTxlLiveList::count() const {
    return list_ ? int32_t(list_->count) : 0;
}

int32_t FOTxlLiveList::recNum(int32_t index) const {
    return inList(index) ? int32_t(list_->item(uint32_t(index)).recNum()) : 0;
}

uint16_t FOTxlLiveList::itemFlags(int32_t index) const {
    // An index outside the list reads as 0, which looks the same as an unmarked line.
    return inList(index) ? list_->item(uint32_t(index)).get<uint16_t>(flagsAt_) : 0;
}

void FOTxlLiveList::setItemFlags(int32_t index, uint16_t flags) {
    if (inList(index))
        list_->item(uint32_t(index)).put<uint16_t>(flagsAt_, flags);
}

bool FOTxlLiveList::readLine(int32_t index, FOTxlLine* line) const {
    if (!line || !inList(index))
        return false;
    // The engine's record is read into a local first, so a failed read leaves the caller's line
    // untouched.
    Target target;
    if (!TxListTargRead(list_.get(), uint32_t(index), target))
        return false;
    // A split line shows its transaction's number and payment method unless it has its own.
    QString document = target.document;
    int16_t payMeth = target.payMeth;
    // The source is read only when something is missing, and each value is filled separately. A
    // split with no number and payment method 3, under a source with number 105 and method 7,
    // shows 105 and keeps 3. If the source cannot be read, the split's own values stand.
    if (!target.isSource && (document.isEmpty() || payMeth == 0) && target.master != 0 && list_->connection) {
        Target source;
        if (SrcTargRead(*list_->connection, uint32_t(target.master), 0, &source) != 0) {
            if (document.isEmpty())
                document = source.document;
            if (payMeth == 0)
                payMeth = source.payMeth;
        }
    }
    *line = FOTxlLine();
    line->recNum = TargOwnRecNum(target);
    line->date = target.date;
    line->view = target.view;
    line->isDiscount = target.isDiscount;
    line->isSource = target.isSource;
    line->cleared = int16_t(target.cleared);
    line->docNum = document;
    line->payMethodRec = payMeth;
    line->payMethodName = fullName(kPayMethodsListID, payMeth);
    line->nameRec = target.name;
    line->nameFullName = fullName(kNamesListID, target.name);
    line->accountRec = target.accnt;
    line->accountFullName = fullName(kAccntsListID, target.accnt);
    if (EdListType* accounts = target.accnt > 0 ? EdListTypeToList(kAccntsListID) : nullptr)
        line->accountOwnName = EdListOwnName(accounts, target.accnt);
    line->memo = target.memo;
    line->amount = target.amount;
    return true;
}

void FOTxlLiveList::forward(int16_t message, const TxUpdate* notice) {
    if (message == kTxListMsgRegen) {
        // The engine could not follow a change line by line (a filtered list always): the list is
        // filled again by its criteria and filter, and the object shows it afresh.
        if (!list_ || refilling_)
            return;
        // The flag drops any regenerate message that arrives during the search, which would
        // otherwise start another search inside this one. The object is told only after the
        // refill, so the count it gets is the new one.
        refilling_ = true;
        list_->SearchTrans();
        refilling_ = false;
        if (noticeProc_)
            noticeProc_(this, kTxListRegenerated, 0, 0, count());
        return;
    }
    if (!noticeProc_ || !notice)
        return;
    switch (message) {
    case kTxListMsgAdd:
        noticeProc_(this, kTxListLineAdded, notice->targRecNum, notice->newIndex, notice->newIndex);
        break;
    case kTxListMsgRemove:
        noticeProc_(this, kTxListLineRemoved, notice->targRecNum, notice->oldIndex, notice->oldIndex);
        break;
    case kTxListMsgUpdate:
        // Both positions are passed on, so a line that an edit moved from 4 to 9 arrives with both
        // numbers; added and removed lines repeat their single position.
        noticeProc_(this, kTxListLineChanged, notice->targRecNum, notice->oldIndex, notice->newIndex);
        break;
    default:
        break;
    }
}

std::unique_ptr<FOTxlTxList> MakeFOTxlLiveList(FOTxlListRequest request) {
    const TCritType* criteria = criteriaIn(request.criteria);
    if (!criteria)
        return nullptr;
    TFConnection* connection = request.connection;
    // The request's own connection wins; the current document is asked only when there is none,
    // and must have a managed object context.
    if (!connection) {
        TransDocument* doc = CurrentTransDocument();
        if (!doc || !doc->managedObjectContext())
            return nullptr;
        connection = &doc->connection();
    }
    TxListProc filter;
    // A filter of another type, or none, leaves this empty, and the list is then made unfiltered
    // with the plain notify callback.
    if (const auto* proc = std::any_cast<TxListProc>(&request.filter))
        filter = *proc;
    // criteria may point into request, which lives until this call returns; only its notice
    // procedure is moved out, so the criteria stay intact.
    return FOTxlLiveList::make(*connection, *criteria, std::move(request.noticeProc), request.refCon,
                               uint32_t(request.options), request.formWin, std::move(filter));
}

void InstallFOTxlLiveList() {
    SetFOTxlListMaker(&MakeFOTxlLiveList);
}
