#pragma once

// What the batch lists of forms and checks share: the total of the selected rows and taking in the saves
// of other contexts while the list is open.

#include "core/values/AmountText.h"
#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace store {
class Context;
struct SaveNotice;
} // namespace store

// The count and total of the selected rows, filled into text ("%1" the count, "%2" the total); empty with
// fewer than two selected.
template <class Row>
QString BatchSelectedTotalText(const std::vector<Row>& rows, const QString& text) {
    BalType total = DollarType(0, 0, true);
    int32_t count = 0;
    for (const Row& r : rows) {
        if (!r.selected)
            continue;
        ++count;
        total = total + BalAbs(r.amount);
    }
    if (count < 2)
        return {};
    return text.arg(count).arg(Money2NSString(BalAbs(total), 0));
}

// Brings another company context's save into mine. False, and nothing taken in, without mine or for
// mine's own save, a context that is not the company's, or a commit that came from another user.
bool BatchMergeOtherSave(store::Context* mine, const store::SaveNotice& notice);
