/*
 * Keeps the sales forms' state in the buffer's form reference: SalesState creates it when absent,
 * SalesStateIfAny only looks.
 */
#include "sales/salesforms/SalesEditState.h"

SalesEditState& SalesState(TEditType& edit) {
    if (!edit.formRef) {
        edit.formRef = std::make_shared<SalesEditState>();
    }
    return *static_cast<SalesEditState*>(edit.formRef.get());
}

const SalesEditState* SalesStateIfAny(const TEditType& edit) {
    return static_cast<const SalesEditState*>(edit.formRef.get());
}
