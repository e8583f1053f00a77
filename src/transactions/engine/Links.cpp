/*
 * Classifies link types, orders and copies link lists, and reads, writes and deletes single link
 * records in the store. Records are found by record number, and 0 means no record throughout.
 * Reads hand out fresh Link objects filled from the stored entity, while writes go through one
 * helper that either replaces a record or insists on a new one. Each write or delete commits the
 * pending changes of the connection before it answers. The type predicates build on one another,
 * from line balances to source balances to the view-dependent case.
 */
#include "transactions/engine/Links.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFManagedObject.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransView.h"

#include <algorithm>

namespace {

const QString kLinks = QStringLiteral("links");

store::Predicate recNumIs(uint32_t recNum) {
    return store::Predicate::keyEquals(QStringLiteral("recNum"), recNum);
}

// Tries the object identifier first and falls back to a fetch by number when that yields no
// object. An object already marked deleted counts as missing, so a link removed in this context is
// not found again before the commit.
store::ObjectPtr linkObject(store::TFCoreDataAccess& connection, uint32_t recNum) {
    store::Context* context = connection.managedObjectContext();
    if (!context || recNum == 0) {
        return nullptr;
    }
    const store::ObjectId id = store::TFManagedObject::objectIDForRecNum(context->store(), recNum, kLinks);
    if (!id.isNull()) {
        if (store::ObjectPtr object = context->existingObject(id)) {
            return object->isDeleted() ? nullptr : object;
        }
    }
    store::FetchRequest request(kLinks, recNumIs(recNum));
    request.limit = 1;
    store::Error error;
    const std::vector<store::ObjectPtr> found = context->fetch(request, &error);
    if (error.isSet()) {
        ConsoleLog(error.description());
    }
    return found.empty() || found.front()->isDeleted() ? nullptr : found.front();
}

} // namespace

// ---- Types

bool IsValidLinkType(int16_t type) {
    return type >= 2 && type <= 19;
}

bool IsInternalLink(int16_t type) {
    return IsInternalLinkType(type);
}

bool IsCreditLineLink(int16_t type) {
    return IsCreditLineLinkType(type);
}

bool LinkTypeIsQuantity(int16_t type) {
    return type == kLinkPOReceipt || type == kLinkEstimateQuantity;
}

// Deposits, receipts and both estimate types leave the open balances of lines alone; the
// predicates below narrow this answer further.
bool LinkTypeAffectsDistOpenBal(int16_t type) {
    return type != kLinkDeposit && type != kLinkPOReceipt && type != kLinkEstimateQuantity &&
           type != kLinkEstimateAmount;
}

// An internal link has both ends in one transaction, so it shifts balance between lines without
// changing what the transaction as a whole has open.
bool LinkTypeAffectsSrcOpenBal(int16_t type) {
    return LinkTypeAffectsDistOpenBal(type) && !IsInternalLink(type);
}

// The same internal link does count for a detail line, but not for the source line.
bool LinkTypeAffectsTargOpenBal(const Target& line, int16_t type) {
    if (IsInternalLink(type) && line.isSource) {
        return false;
    }
    return LinkTypeAffectsDistOpenBal(type);
}

// A discount link counts only on the side being discounted: invoice discounts for invoice-like
// views, bill discounts for bill-like ones. This agrees with LinkTransToDiscount, which adjusts
// the discounted transaction and not the payment.
bool LinkTypeAffectsCalcOpenBalSrcOpenBal(int16_t view, int16_t type) {
    if (!LinkTypeAffectsSrcOpenBal(type)) {
        return false;
    }
    if (type == kLinkInvoiceDiscount && !TEditViewIsInvoiceLike(view)) {
        return false;
    }
    if (type == kLinkBillDiscount && !TEditIsBillLike(view)) {
        return false;
    }
    return true;
}

// Internal links and deposits do not make a transaction linked, and null entries are skipped. An
// empty list answers false.
bool TransactionIsLinked(const LinkList& links) {
    return std::any_of(links.begin(), links.end(), [](const std::shared_ptr<Link>& link) {
        return link && !IsInternalLink(link->type) && link->type != kLinkDeposit;
    });
}

// ---- Lists and orders

std::shared_ptr<LinkList> NewLinkList() {
    auto list = std::make_shared<LinkList>();
    list->reserve(32);
    return list;
}

// Copies the list but not the links: both lists point to the same Link objects, so a change to a
// link shows in both.
std::shared_ptr<LinkList> LinkListWithLinkList(const LinkList& links) {
    return std::make_shared<LinkList>(links);
}

// Undated links come first, then earlier dates; equal or missing dates are settled by mOne so the
// order does not depend on the input. Entries must not be null.
bool LinkDateCompare(const std::shared_ptr<Link>& a, const std::shared_ptr<Link>& b) {
    const QDateTime da = a->date.isNull() ? QDateTime() : a->date;
    const QDateTime db = b->date.isNull() ? QDateTime() : b->date;
    if (da.isNull() != db.isNull()) {
        return da.isNull();
    }
    if (!da.isNull() && da != db) {
        return da < db;
    }
    return a->mOne < b->mOne;
}

bool LinkTypeCompare(const std::shared_ptr<Link>& a, const std::shared_ptr<Link>& b) {
    if (a->type != b->type) {
        return a->type < b->type;
    }
    return a->mOne < b->mOne;
}

// ---- Store I/O

std::shared_ptr<Link> LinkRead(store::TFCoreDataAccess& connection, uint32_t recNum) {
    store::ObjectPtr object = linkObject(connection, recNum);
    if (!object || !object->fireFault()) {
        return nullptr;
    }
    auto link = Link::link();
    Link_Entity2Object(*object, *link);
    return link;
}

namespace {

// Location code of a new link whose number a stored link already has.
constexpr int16_t kErrLinkNumberTaken = 267;

// Updates the record with this number or inserts one when there is none; with mustBeNew an
// existing record is an error and stays untouched.
bool writeLink(store::TFCoreDataAccess& connection, uint32_t recNum, const Link& link, bool mustBeNew) {
    store::Context* context = connection.managedObjectContext();
    if (!context || recNum == 0) {
        return false;
    }
    store::FetchRequest request(kLinks, recNumIs(recNum));
    request.limit = 1;
    std::vector<store::ObjectPtr> found = context->fetch(request);
    if (mustBeNew && !found.empty()) {
        // A number just taken from the pool that a stored link already has: the pool is behind the file,
        // and writing would replace that link.
        TF_ERROR(kErrLinkNumberTaken, int32_t(recNum), 1);
        return false;
    }
    store::ObjectPtr object = found.empty() ? context->insert(kLinks) : found.front();
    if (!object) {
        return false;
    }
    Link_Object2Entity(link, object.get());
    // Set after the conversion, so the stored number is the one passed in, whatever recNum the
    // link itself holds.
    AssignIfChanged(*object, qint64(recNum), u"recNum");
    const store::Error error = store::CommitPendingChanges(connection);
    if (error.isSet()) {
        ConsoleLog(error.description());
        return false;
    }
    return true;
}

} // namespace

bool LinkWrite(store::TFCoreDataAccess& connection, uint32_t recNum, const Link& link) {
    return writeLink(connection, recNum, link, false);
}

bool LinkWriteNew(store::TFCoreDataAccess& connection, uint32_t recNum, const Link& link) {
    return writeLink(connection, recNum, link, true);
}

// A link that is already gone is not a failure: the answer is false only when the commit fails.
// The commit runs even when nothing was deleted.
bool LinkDelete(store::TFCoreDataAccess& connection, uint32_t recNum) {
    store::ObjectPtr object = linkObject(connection, recNum);
    if (object) {
        connection.managedObjectContext()->deleteObject(object);
    }
    return !store::CommitPendingChanges(connection).isSet();
}

// A logical link is two records, so its sibling must go too, or the other transaction would still
// show the link. The object in memory remains, marked deleted and no longer dirty.
void RemoveLink(store::TFCoreDataAccess& connection, Link& link) {
    if (link.recNum != 0) {
        LinkDelete(connection, uint32_t(link.recNum));
    }
    if (link.sibling != 0) {
        LinkDelete(connection, link.sibling);
    }
    link.isDirty = false;
    link.deleted = true;
}

// Returns nothing; its effect is to load the data of the payment and bill-check links whose first
// end is a source line into the context.
void CreateLinkCache(store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    if (!context) {
        return;
    }
    ProgressIndicator progress(5000);
    progress.setActivityMsg(AppServices::localizedString(QStringLiteral("Loading Links")));
    store::FetchRequest request(
        kLinks, store::Predicate::format(QStringLiteral("(type == %d || type == %d) && tOneIsSource == YES"),
                                         {int(kLinkInvoiceToPayment), int(kLinkBillToCheck)}));
    store::Error error;
    const std::vector<store::ObjectPtr> links = context->fetch(request, &error);
    if (error.isSet()) {
        ConsoleLog(QStringLiteral("%1:%2 %3")
                       .arg(QString::fromUtf8(__FILE__))
                       .arg(__LINE__)
                       .arg(error.description()));
    }
    uint32_t n = 0;
    for (const store::ObjectPtr& link : links) {
        link->fireFault();
        progress.setActivityMsg(QString(), false, ++n);
    }
}

// Answers -1 when no document is open or it has no context, which keeps that case apart from a
// count of 0.
int64_t GetTotalLinks() {
    TransDocument* doc = CurrentTransDocument();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    if (!context) {
        return -1;
    }
    store::Error error;
    const qint64 count = context->count(store::FetchRequest(kLinks), &error);
    if (error.isSet()) {
        ConsoleLog(error.description());
    }
    return count;
}

void InstallLinkAmountLookup() {
    // The document is looked up at each call instead of being captured, so the hook follows
    // whichever document is current. No document or no such line gives an empty result, distinct
    // from a zero amount.
    RecordHooks::setTargetAmountLookup([](uint32_t recNum) -> std::optional<BalType> {
        TransDocument* doc = CurrentTransDocument();
        if (!doc || !doc->managedObjectContext()) {
            return std::nullopt;
        }
        Target line;
        if (!TargetForRecNum(doc->connection(), recNum, line, true)) {
            return std::nullopt;
        }
        return line.amount;
    });
}
