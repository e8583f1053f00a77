#include "purchases/PurchEditState.h"

#include "lists/EdListItems.h"
#include "records/AccountRecords.h"
#include "transactions/AccntTypeGroups.h"
#include "transactions/TransType.h"

namespace {
PurchListReader* gReader = nullptr;
// Deeper than any job tree the names list allows; a loop in bad data stops here.
constexpr int kMaxNameDepth = 16;
} // namespace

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
        if (!n || n->parent <= 0 || n->parent == top)
            break;
        top = n->parent;
    }
    return top;
}
