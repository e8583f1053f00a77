/*
 * Keeps the purchase forms' extra state in an edit buffer's form reference, and answers what those
 * forms ask of the item and name lists. The state is made on first use, while the read-only access
 * may give null. A set of addresses records which states listed their bills, so another form's
 * state is told apart without being read. List reads go through a reader that can be replaced.
 */
#include "purchases/PurchEditState.h"

#include <unordered_set>

#include "lists/kinds/EdListItems.h"
#include "records/AccountRecords.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TxList.h"

namespace {
PurchListReader* gReader = nullptr;
// Deeper than any job tree the names list allows; a loop in bad data stops here.
constexpr int kMaxNameDepth = 16;
} // namespace

namespace {

// The states whose bill-payment table was listed, told apart by address only: a buffer's form reference
// may belong to another form, and is never read unless it is one of these.
std::unordered_set<const PurchEditState*>& listedTables() {
    static std::unordered_set<const PurchEditState*> listed;
    return listed;
}

} // namespace

PurchSideList::PurchSideList() = default;
PurchSideList::PurchSideList(const PurchSideList&) {}
PurchSideList& PurchSideList::operator=(const PurchSideList&) {
    return *this;
}
PurchSideList::~PurchSideList() = default;

PurchEditState::~PurchEditState() {
    // A later state could be built at the same address and would pass for listed if this one
    // stayed in the set.
    listedTables().erase(this);
}

std::vector<PayBillRow>* PurchBillPmtRows(TEditType& edit) {
    auto* state = static_cast<PurchEditState*>(edit.formRef.get());
    // The membership test comes before any member access, since the cast alone proves nothing
    // about what the reference holds.
    return state && listedTables().count(state) != 0 ? &state->billPmt.rows : nullptr;
}

void PurchBillPmtListed(TEditType& edit) {
    listedTables().insert(&PurchState(edit));
}

PurchEditState& PurchState(TEditType& edit) {
    if (!edit.formRef)
        edit.formRef = std::make_shared<PurchEditState>();
    return *static_cast<PurchEditState*>(edit.formRef.get());
}

const PurchEditState* PurchStateIfAny(const TEditType& edit) {
    return static_cast<const PurchEditState*>(edit.formRef.get());
}

bool PurchIsCredit(const TEditType& edit) {
    if (edit.view == 2)
        return true;
    const PurchEditState* state = PurchStateIfAny(edit);
    return state && state->credit;
}

const Item* PurchListReader::item(int16_t recNum) const {
    return recNum > 0 ? ItemRecToItemPTR(recNum) : nullptr;
}

const Name* PurchListReader::name(int16_t recNum) const {
    return recNum > 0 ? ListName(recNum) : nullptr;
}

BalType PurchListReader::endingBalance(int16_t recNum) const {
    const Name* n = name(recNum);
    BalType balance = n && n->endingBal ? n->endingBal->bal() : BalType();
    // A missing name or balance leaves the value empty, and it is turned into zero dollars here.
    if (balance.IsEmpty())
        balance.SetZeroDollar();
    return balance;
}

PurchListReader& PurchLists() {
    static PurchListReader defaults;
    return gReader ? *gReader : defaults;
}

void SetPurchLists(PurchListReader* reader) {
    gReader = reader;
}

int16_t PurchRootName(int16_t recNum) {
    int16_t top = recNum;
    for (int depth = 0; depth < kMaxNameDepth; ++depth) {
        const Name* n = PurchLists().name(top);
        // Job 12 under name 5, which has no parent, ends at 5. If 5 cannot be read, its number is
        // still the answer.
        if (!n || n->parent <= 0 || n->parent == top)
            break;
        top = n->parent;
    }
    return top;
}
