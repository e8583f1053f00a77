/*
 * Answers the sales forms' lookups through two replaceable readers, each with a built-in fallback
 * object used while nothing is installed. The helpers below go through SalesLists() instead of the
 * lists themselves, so an installed reader changes their answers too. Record numbers of zero or
 * less give no item or name.
 */
#include "sales/salesforms/SalesLists.h"

#include "lists/kinds/EdListItems.h"
#include "records/AccountRecords.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {
SalesListReader* gReader = nullptr;
// Deeper than any job tree the names list allows; a loop in bad data stops here.
constexpr int kMaxNameDepth = 16;
} // namespace

const Item* SalesListReader::item(int16_t recNum) const {
    return recNum > 0 ? ItemRecToItemPTR(recNum) : nullptr;
}

const Name* SalesListReader::name(int16_t recNum) const {
    return recNum > 0 ? ListName(recNum) : nullptr;
}

const Term* SalesListReader::term(int16_t recNum) const {
    return PurchTermsEntry(recNum);
}

BalType SalesListReader::endingBalance(int16_t recNum) const {
    const Name* n = name(recNum);
    BalType balance = n && n->endingBal ? n->endingBal->bal() : BalType();
    // An empty balance is not the same as zero; callers get a real zero they can add and compare.
    if (balance.IsEmpty()) {
        balance.SetZeroDollar();
    }
    return balance;
}

QString SalesListReader::companySetting(store::TFCoreDataAccess* connection, const QString& key) const {
    store::Context* context = connection ? connection->managedObjectContext() : nullptr;
    if (!context) {
        return QString();
    }
    store::FetchRequest request(QStringLiteral("Preferences"));
    request.limit = 1;
    const auto found = context->fetch(request);
    return found.empty() ? QString() : found.front()->value(key).toString();
}

namespace {
SalesEstimateReader* gEstimates = nullptr;
} // namespace

SalesEstimateReader& SalesEstimates() {
    static SalesEstimateReader none;
    return gEstimates ? *gEstimates : none;
}

void SetSalesEstimates(SalesEstimateReader* reader) {
    gEstimates = reader;
}

SalesListReader& SalesLists() {
    static SalesListReader defaults;
    return gReader ? *gReader : defaults;
}

void SetSalesLists(SalesListReader* reader) {
    gReader = reader;
}

// Climbs parent by parent: job 12 under 7, where 7 has no parent, gives 7. A parent that cannot be
// read is still returned, so callers must check the name they look up with the result.
int16_t SalesRootName(int16_t recNum) {
    int16_t top = recNum;
    for (int depth = 0; depth < kMaxNameDepth; ++depth) {
        const Name* n = SalesLists().name(top);
        if (!n || n->parent <= 0 || n->parent == top) {
            break;
        }
        top = n->parent;
    }
    return top;
}

int16_t SalesItemType(int16_t recNum) {
    const Item* i = SalesLists().item(recNum);
    return i ? i->type : int16_t(kItemTypeNonInventory);
}

// Line `at` must already exist and i must be a valid index into the group's subItems; the line's
// other fields are left for the caller to fill.
const Item* SalesStartGroupMember(TransType& trans, int16_t at, const Item& group, int i) {
    Target& t = trans.targs[size_t(at)];
    t.item = group.subItems[size_t(i)];
    t.clas = trans.targs[0].clas;
    t.dontPrintTarg = !group.printSubs;
    return SalesLists().item(t.item);
}
