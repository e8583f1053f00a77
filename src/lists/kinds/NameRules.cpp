/*
 * Decides whether an entry of the names list may be deleted, merged, dragged or purged, by asking
 * the store, the items list and memorized transactions who still refers to its record number.
 * Merging and job creation also rewrite records, each inside one store transaction that is closed
 * on failure as well as on success. Work on transaction lines, reps and payroll items goes through
 * the NameHooks table, whose entries may be empty. A purge needs two passes in order: marking
 * fills the used bitmaps, then NamePurge deletes the flagged names left unmarked. Record number 0
 * stands for no reference.
 */
#include "lists/kinds/NameRules.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EmpList.h"
#include "lists/kinds/NameHooks.h"
#include "records/AccountRecords.h"
#include "records/RecordIO.h"

#include <QDebug>

namespace {

constexpr int16_t kSalesTaxItem = 10;
constexpr int16_t kSalesTaxGroup = 11;
constexpr int16_t kJobNames = 11200;

// Null for a missing list, a number below 1 or an entry that is not a Name, so callers test one
// pointer. Deleted entries are not filtered out here; a caller that minds them must test the flag
// itself.
const Name* nameAt(EdListType* list, int16_t recNum, EdListConnection* c = nullptr) {
    return list && recNum > 0 ? dynamic_cast<const Name*>(list->GetElement(recNum, c)) : nullptr;
}

// Without a connection the current store's utility connection is asked; with no store at all the
// answer is false.
bool hasRelated(EdListConnection* c, EdListType* list, int16_t recNum, const char* relationship) {
    if (!c) {
        EdListDocumentStore* current = EdListCurrentStore();
        c = current ? &current->utilityConnection() : nullptr;
    }
    return c && c->entryHasRelated(*list, recNum, QLatin1String(relationship));
}

bool hasEstimate(const Name& n) {
    return n.estimateRecNum != 0;
}

// An estimate counts as job information even while the job status is still 0.
bool hasJobInfo(const Name& n) {
    return n.jobStatus != 0 || hasEstimate(n);
}

// Items whose tax agency or preferred vendor is the vendor.
bool itemsUseVendor(int16_t vendor) {
    EdListType* items = EdListTypeToList(kItemsListID);
    if (!items) {
        return false;
    }
    // The counter is wider than a record number, so stepping past 32767 ends the loop instead of
    // wrapping.
    for (int32_t r = 1; r <= items->HighestUsedRecNum(); ++r) {
        const auto* item = dynamic_cast<const Item*>(items->PeekElement(int16_t(r)));
        if (item && !item->deleted && (item->taxAgency == vendor || item->prefVendor == vendor)) {
            return true;
        }
    }
    return false;
}

// True means that nothing failed, which includes a reference of 0 and a list that does not exist.
// The purges and the connection travel as integers, so the list's handler must cast them back to
// exactly these types.
bool markIn(EdListConnection* c, int16_t listId, int16_t recNum, std::vector<EdListPurge>& purges) {
    if (recNum <= 0) {
        return true;
    }
    EdListType* list = EdListTypeToList(listId);
    if (!list) {
        return true;
    }
    return list->proc(0, kEdProcMarkUsed, recNum, reinterpret_cast<intptr_t>(&purges),
                      reinterpret_cast<intptr_t>(c)) != 0;
}

// The purges are indexed by list id. A negative id turns into a huge size_t and fails the same
// bounds test as one past the end.
EdListPurge* purgeOf(EdListType* list, std::vector<EdListPurge>& purges) {
    return list && size_t(list->listId) < purges.size() ? &purges[size_t(list->listId)] : nullptr;
}

} // namespace

// ---- Shared questions -----------------------------------------------------------------------------------

bool NameHasJobs(EdListConnection* c, EdListType* list, int16_t recNum) {
    return list && recNum > 0 && EdListGetChildCount(c, list, recNum, false) > 0;
}

// Finds the top-level customer that is still its own single job: it carries the job information
// itself and has no entries below it. TEJAddJob splits such a customer in two.
bool NameHasJobInfoWithoutJobs(EdListConnection* c, EdListType* list, int16_t recNum) {
    const Name* n = nameAt(list, recNum, c);
    return n && n->type == kNameCustomer && n->parent == 0 && !NameHasJobs(c, list, recNum) && hasJobInfo(*n);
}

// Narrower than itemsUseVendor: only sales tax items and groups count, and only by their tax
// agency, so being the preferred vendor of an item does not make this true.
bool NameIsUsedInTaxItem(EdListConnection*, int16_t recNum) {
    EdListType* items = EdListTypeToList(kItemsListID);
    if (!items || recNum <= 0) {
        return false;
    }
    for (int32_t r = 1; r <= items->HighestUsedRecNum(); ++r) {
        const auto* item = dynamic_cast<const Item*>(items->PeekElement(int16_t(r)));
        if (item && !item->deleted && (item->type == kSalesTaxItem || item->type == kSalesTaxGroup) &&
            item->taxAgency == recNum) {
            return true;
        }
    }
    return false;
}

bool CustomerUsedInVehicleTrip(EdListConnection* c, int16_t recNum) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!access) {
        return false;
    }
    const int32_t n =
        CountRecords(*access, cVehicleTripsTableID,
                     store::Predicate::format(QStringLiteral("customer == %d"), {qint64(recNum)}));
    // A failed count reads as in use: deleting on a guess could orphan the trips.
    return n != 0;
}

// ---- Deletion -------------------------------------------------------------------------------------------

bool NameCanDelete(EdListConnection* c, EdListType* list, int16_t recNum, TFWindowRef window) {
    // A name that cannot be read is refused without a warning.
    const Name* n = nameAt(list, recNum, c);
    if (!n) {
        return false;
    }
    // The tests form one chain, so the first hit picks the only warning shown: a vendor that is a
    // tax agency and also has transactions is reported as a tax agency.
    int16_t warning = 0;
    if (n->type == kNameVendor && NameIsUsedInTaxItem(c, recNum)) {
        warning = kNameWarnTaxAgency;
    } else if (const auto& payItems = NameHooks().vendorUsedInPayItem;
               n->type == kNameVendor && payItems && payItems(c, recNum)) {
        warning = kNameWarnPayItemVendor;
    } else if (hasRelated(c, list, recNum, "targets") || hasRelated(c, list, recNum, "siblingTargets")) {
        warning = kNameWarnInUse;
    } else if (n->type == kNameEmployee && hasRelated(c, list, recNum, "masters")) {
        // Transaction headers are asked about for employees only, matching the rep step in
        // NameMergeInto.
        warning = kNameWarnInUse;
    } else if (list->MTransMasterUsesItem(c, recNum) || list->MTransTargUsesItem(c, recNum)) {
        // Memorized transactions are asked through the list itself, both their headers and their
        // lines, because the store relationships above have not covered them.
        warning = kNameWarnMemTrans;
    } else if (CustomerUsedInVehicleTrip(c, recNum)) {
        warning = kNameWarnInUse;
    }
    if (warning != 0) {
        TFWarnMsg(warning, window);
        return false;
    }
    return true;
}

// ---- Merging --------------------------------------------------------------------------------------------

bool NameMergeCheck(EdListType* list, int16_t from, int16_t to, TFWindowRef window) {
    const Name* a = nameAt(list, from);
    const Name* b = nameAt(list, to);
    // One entry can hold one estimate, and a customer with jobs keeps its estimates on the jobs.
    // So a source with an estimate may go into a target that has neither, while a source without
    // one may go anywhere. A missing entry passes here and is refused by NameMergeInto.
    if (a && b && hasEstimate(*a) && (hasEstimate(*b) || NameHasJobs(nullptr, list, to))) {
        TFWarnMsg(kNameWarnMergeEstimate, window);
        return false;
    }
    return true;
}

// Moves the references only; the source entry itself is not deleted here. Both entries must be
// readable through the given connection, which also carries the transaction.
bool NameMergeInto(EdListConnection* c, EdListType* list, int16_t from, int16_t to) {
    const Name* source = nameAt(list, from, c);
    if (!c || !source || !nameAt(list, to, c)) {
        return false;
    }
    // The kind is copied out now, so nothing after the notice and the writes depends on the source
    // record's pointer.
    const int16_t kind = source->type;
    // The notice goes out before the transaction starts, so listeners also hear of merges that
    // fail afterwards.
    NotifyAll(true, NOTIFY_EDLISTABOUTMERGE, NoticeValue(), EdListNoticeValue(from, list->listId),
              int32_t(to));
    DoWorking(1, 1, AppServices::localizedString(QStringLiteral("WS_MERGENAMES")));
    c->beginTransaction();
    const NameHookTable& hooks = NameHooks();
    bool ok = true;
    // Without a hook to move the lines, the merge can go on only when there are no lines to move.
    // The rep and item vendor steps below follow the same pattern.
    if (hooks.moveNameLines) {
        ok = hooks.moveNameLines(c, from, to);
    } else if (hasRelated(c, list, from, "targets") || hasRelated(c, list, from, "siblingTargets")) {
        ok = false; // nothing could move the lines
    }
    if (ok && kind == kNameEmployee) {
        if (hooks.moveRep) {
            ok = hooks.moveRep(c, from, to);
        } else if (hasRelated(c, list, from, "masters")) {
            ok = false;
        }
    }
    if (ok && kind == kNameVendor) {
        if (hooks.repointItemVendor) {
            ok = hooks.repointItemVendor(c, from, to);
        } else if (itemsUseVendor(from)) {
            ok = false; // the items would keep a vendor that no longer exists
        }
        if (ok && hooks.changeVendorInPayItem) {
            ok = hooks.changeVendorInPayItem(c, from, to);
        }
    }
    // Memorized transactions come last, so they stay untouched when an earlier step has failed.
    if (ok) {
        list->MTransUpdateItemInMasters(c, from, to);
        list->MTransUpdateItemInTargs(c, from, to);
    }
    // endTransaction has to stand on the left: with ok first, a failed step would skip the call
    // and leave the transaction open.
    ok = c->endTransaction(ok) && ok;
    EndWorking();
    return ok;
}

// ---- Adding a job to a customer with job information ----------------------------------------------------

int16_t TEJAddJob(EdListType* list, int16_t, int16_t& recNum, TFWindowRef window) {
    // Customers that already have jobs, or have no job information, need no preparation: the
    // answer is 1 and recNum stays as it was. Otherwise the customer is split. If customer 12 is
    // split and the new entry gets number 40, then 40 becomes the customer, 12 becomes its job,
    // and recNum comes back as 40.
    if (!list || !NameHasJobInfoWithoutJobs(nullptr, list, recNum)) {
        return 1;
    }
    const auto& ask = NameHooks().askJobName;
    // No hook to ask with counts as a cancelled question, and adding the job stops.
    const std::optional<QString> answered = ask ? ask(window) : std::nullopt;
    if (!answered) {
        return 0;
    }
    QString jobName = answered->trimmed();
    // An answer of blanks only is still consent, so the job gets the default name from the string
    // list.
    if (jobName.isEmpty()) {
        jobName = GetIndNSString(kJobNames, 1);
    }
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    // The customer is read again through the edit connection, the same one that writes both
    // records below.
    const Name* customer = nameAt(list, recNum, c.get());
    if (!c || !customer) {
        return 0;
    }
    // The customer's number stays with its job information (and so with its transactions); the customer
    // itself moves to a new number.
    Name copy = *customer;
    // The new customer sheds what belongs to the old number: job information, balances, deletion
    // count, time stamp, first open date and its link to the stored object. The job below keeps
    // all of these.
    copy.ClearJobInfo();
    copy.extraBal = BalType();
    copy.endingBal = RecordAmounts::zeroDollar();
    copy.delCount = 0;
    copy.timeStamp = 0;
    copy.firstOpenDate = DateType();
    copy.SetSelf(nullptr);
    Name job = *customer;
    // Both writes share one transaction; otherwise a failed second write would leave two customers
    // with the same name.
    c->beginTransaction();
    // Record number 0 asks for a new entry. It has to be written first, because the job needs the
    // resulting number as its parent.
    const int32_t newCustomer = EdListWriteElement(c.get(), list, 1, 0, copy);
    bool ok = newCustomer > 0;
    if (ok) {
        job.name = jobName;
        job.subLevel = 1;
        job.parent = int16_t(newCustomer);
        // Writing under the old number turns the existing entry into the job, so references to
        // that number need no change.
        ok = EdListWriteElement(c.get(), list, 1, recNum, job) > 0;
    }
    const bool committed = c->endTransaction(ok);
    if (!ok || !committed) {
        qWarning().noquote() << "names: making a job from the customer's job information failed";
        WarnMsg(AppServices::localizedString(
                    QStringLiteral("The job could not be added: the change was not saved.")),
                window);
        return 0;
    }
    // The caller's number changes only after the commit, so every failing path above leaves it
    // alone.
    recNum = int16_t(newCustomer);
    return 1;
}

// ---- Moving in a list window ----------------------------------------------------------------------------

int16_t NameValidateMove(EdListConnection* c, EdListType* list, int16_t view, int16_t position,
                         int16_t target, int32_t, TFWindowRef window) {
    if (!list) {
        return 0;
    }
    // The window speaks in display positions, which are turned into record numbers at once; the
    // main index positions are looked up further down.
    const int16_t moved = EdListIndexToItem(list, position, kEdListDisplayIndex);
    const Name* m = nameAt(list, moved, c);
    if (!m) {
        return 0;
    }
    // With bit 15 set there is no entry at the target, so atTarget is 0 and the neighbour above is
    // the last entry of the display index. A drop at position 1 has no neighbour above.
    const bool afterLast = (target & 0x8000) != 0;
    const int16_t atTarget = afterLast ? int16_t(0) : EdListIndexToItem(list, target, kEdListDisplayIndex);
    const int16_t prevRec =
        afterLast
            ? EdListIndexToItem(list, list->count, kEdListDisplayIndex)
            : (target > 1 ? EdListIndexToItem(list, int16_t(target - 1), kEdListDisplayIndex) : int16_t(0));
    const Name* t = nameAt(list, atTarget, c);
    const Name* p = nameAt(list, prevRec, c);
    // One live neighbour of the same kind is enough, on either side. On the border between
    // customers and vendors both a customer and a vendor may therefore be dropped.
    const bool neighbourOfKind =
        (t && !t->deleted && t->type == m->type) || (p && !p->deleted && p->type == m->type);
    if (!neighbourOfKind) {
        // The message names the kind of the entry at the target, or of the one above it when the
        // drop is after the end.
        const Name* shown = t ? t : p;
        const QString movedKind = GetIndNSString(1300, uint16_t(m->type)).toLower();
        const QString targetKind = shown ? GetIndNSString(1310, uint16_t(shown->type)).toLower() : QString();
        TFStandardNoteAlert alert(StringExt::stringFromParamString(
            GetIndNSString(2000, uint16_t(kNameWarnMoveKind)), {movedKind, targetKind}));
        alert.SetSheetParent(window);
        alert.DoDialog();
        return 0;
    }
    // The parent is worked out from main index positions. After the end means one past the count,
    // so 21 in a list of 20; -1 means that no entry was found at the target.
    const int16_t movedMain = EdListItemToIndex(list, moved, kEdListMainIndex);
    const int16_t targetMain =
        afterLast ? int16_t(list->count + 1)
                  : (atTarget > 0 ? EdListItemToIndex(list, atTarget, kEdListMainIndex) : int16_t(-1));
    const int16_t parent = EdListFindParent(list, movedMain, targetMain, -1, true);
    // A different entry with the same name under the new parent turns the drag into a merge. The
    // move is refused whatever comes of that, since the merge takes its place.
    if (const int16_t dup = EdListFindDuplicate(list, 0, m->name, parent, moved); dup > 0) {
        EdListDoMerge(c, list, view, moved, dup, 21, window);
        return 0;
    }
    if (parent <= 0) {
        return 1;
    }
    const Name* np = nameAt(list, parent, c);
    // Only the first job of a top-level customer needs the test below. A parent that is a job
    // itself, or already has jobs, passes.
    if (np && (np->parent != 0 || NameHasJobs(c, list, parent))) {
        return 1;
    }
    // Taking a first job by dragging would leave the customer with job information of its own
    // beside a job. Unlike TEJAddJob, a drag does not split the customer, so it is refused.
    if (np && np->type == kNameCustomer && hasJobInfo(*np)) {
        TFWarnMsg(kNameWarnMoveJobInfo, window);
        return 0;
    }
    return 1;
}

// ---- Purging --------------------------------------------------------------------------------------------

bool NamePurge(EdListConnection* c, EdListType* list, std::vector<EdListPurge>& purges) {
    EdListPurge* purge = purgeOf(list, purges);
    // A list that is not to be purged counts as done, not as failed.
    if (!purge || !purge->purgeList()) {
        return true;
    }
    const int32_t flags = purge->miscLong();
    // Each kind has its own bit, from 15 for customers down to 12 for other names: flags of 0xC000
    // purge customers and vendors and keep the rest. An unknown kind is kept.
    const auto flagged = [flags](int16_t kind) {
        switch (kind) {
        case kNameCustomer:
            return (flags & (1 << 15)) != 0;
        case kNameVendor:
            return (flags & (1 << 14)) != 0;
        case kNameEmployee:
            return (flags & (1 << 13)) != 0;
        case kNameOther:
            return (flags & (1 << 12)) != 0;
        default:
            return false;
        }
    };
    const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
    // The whole list is walked once per level, so the total is the record count times the number
    // of levels. Percent is called before the skips to keep in step with it.
    DoWorking(int64_t(highest) * (kMaxSubLevel + 1), 1);
    bool ok = true;
    // Deepest first: jobs go before their customers.
    for (int level = kMaxSubLevel; ok && level >= 0; --level) {
        for (int32_t r = 1; ok && r <= highest; ++r) {
            Percent(1);
            const int16_t rec = int16_t(r);
            const Name* n = nameAt(list, rec);
            // The used marks must be complete by now, since an unmarked name reads as unused.
            // Entries without a place in the main index are passed over as well.
            if (!n || n->deleted || n->subLevel != level ||
                EdListItemToIndex(list, rec, kEdListMainIndex) <= 0 ||
                EdListIsMarkedUsed(list, rec, purges) || !flagged(n->type)) {
                continue;
            }
            if (n->type == kNameEmployee && !NameEmpReleased(c, rec)) {
                continue;
            }
            // The first failure ends both loops. No transaction is opened here, so this function
            // does not take back deletions already made.
            ok = EdListDeleteElement(c, list, 0, rec);
        }
    }
    EndWorking();
    return ok;
}

// The result runs opposite to the bool functions around it: 0 is success and 1 is failure.
intptr_t NameMarkUses(EdListConnection* c, EdListType* list, std::vector<EdListPurge>& purges) {
    EdListPurge* purge = purgeOf(list, purges);
    if (!purge) {
        return 0;
    }
    const int32_t flags = purge->miscLong();
    const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
    for (int32_t r = 1; r <= highest; ++r) {
        const int16_t rec = int16_t(r);
        const Name* n = nameAt(list, rec);
        if (!n || n->deleted || EdListItemToIndex(list, rec, kEdListMainIndex) <= 0) {
            continue;
        }
        bool ok = true;
        // While names themselves are purged, only employees not yet released are sure to stay, so
        // only they mark what they use from here. Other names have to be marked by whatever refers
        // to them.
        if (purge->purgeList()) {
            if (n->type == kNameEmployee && !NameEmpReleased(c, rec)) {
                ok = TFPNameMarkWhatItemUses(c, rec, purges);
            }
        } else if ((n->type == kNameCustomer && !(flags & (1 << 15))) ||
                   (n->type == kNameVendor && !(flags & (1 << 14)))) {
            // When the names list is not purged, customers and vendors mark what they use unless
            // their kind's flag is set, and employees do so regardless. Other names have nothing
            // to mark.
            ok = NameMarkWhatItemUses(c, list, rec, purges);
        } else if (n->type == kNameEmployee) {
            ok = TFPNameMarkWhatItemUses(c, rec, purges);
        }
        if (!ok) {
            return 1;
        }
    }
    return 0;
}

// Marks a name together with everything it keeps alive. A missing bitmap, a number outside it or a
// bit already set leaves nothing to do and counts as success.
bool NameMarkNameUsed(EdListConnection* c, EdListType* list, int16_t recNum,
                      std::vector<EdListPurge>& purges) {
    EdListPurge* purge = purgeOf(list, purges);
    TFBitMap* used = purge ? purge->usedBitmap() : nullptr;
    if (!used || recNum <= 0 || recNum >= used->size() || used->GetBit(recNum)) {
        return true;
    }
    // The bit is set before the calls below. Two names that are each other's rep would otherwise
    // call each other without end.
    used->SetBit(recNum);
    const Name* n = nameAt(list, recNum);
    // A job that stays keeps its customer: marking job 12 under customer 40 marks 40 too, along
    // with what 40 uses.
    if (n && n->parent > 0 && !NameMarkNameUsed(c, list, n->parent, purges)) {
        return false;
    }
    return NameMarkWhatItemUses(c, list, recNum, purges);
}

bool NameMarkWhatItemUses(EdListConnection* c, EdListType* list, int16_t recNum,
                          std::vector<EdListPurge>& purges) {
    const Name* n = nameAt(list, recNum);
    if (!n) {
        return false;
    }
    if (n->type == kNameCustomer || n->type == kNameVendor) {
        // Marking reads further names through the same list, so the fields are taken from a copy
        // and not through the pointer.
        const Name copy = *n;
        // The rep is an entry of this same list, hence the recursive call; terms and types live in
        // other lists and go through their handlers. A reference of 0 passes in both.
        if (!NameMarkNameUsed(c, list, copy.rep, purges) || !markIn(c, kTermsListID, copy.terms, purges)) {
            return false;
        }
        const int16_t typeList = copy.type == kNameCustomer ? kCustomerTypesListID : kVendorTypesListID;
        if (!markIn(c, typeList, copy.nameType, purges)) {
            return false;
        }
        // Vendors have no job type to mark and are finished here.
        return copy.type != kNameCustomer || markIn(c, kJobTypesListID, copy.jobType, purges);
    }
    if (n->type == kNameEmployee) {
        return TFPNameMarkWhatItemUses(c, recNum, purges);
    }
    return true;
}
