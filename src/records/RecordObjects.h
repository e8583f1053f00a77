#pragma once

// The shared objects that records hold besides plain values, and the hooks through which records reach
// parts of the program that sit above them (users, the store). Each hook has a harmless default so that
// records can be made and compared anywhere, tests included.

#include "core/values/BalType.h"
#include "core/values/BalValue.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// ---- Amount objects ----

// An amount held as a shared immutable object: copies of a record share it, and a few comparisons ask
// whether two records hold the very same object. Null stands for no amount.
using TFBalTypeRef = std::shared_ptr<const TFBalType>;

namespace RecordAmounts {
// A new object holding the amount.
TFBalTypeRef make(const BalType& amount);
TFBalTypeRef make(const TFBalType& amount);
// The process-wide shared objects of TFBalType (zeroDollar, emptyDollar, and tfbalType, the default amount
// of new records); they are never freed.
const TFBalTypeRef& zeroDollar();
const TFBalTypeRef& emptyDollar();
const TFBalTypeRef& defaultAmount();
// Equal amounts (empty equals zero, kinds by value); two absent amounts are equal, one absent is not.
bool isEqualTo(const TFBalTypeRef& a, const TFBalTypeRef& b);
} // namespace RecordAmounts

// ---- Date objects ----

// Dates held as objects are instants in UTC; a null QDateTime stands for no date. Two absent dates are
// equal, an absent one equals no date.
inline bool isEqualToDate(const QDateTime& a, const QDateTime& b) {
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

// ---- Users ----

struct TFUserMO;
// The user object a record names as its last editor; compared by identity.
using TFUserRef = std::shared_ptr<TFUserMO>;

namespace RecordHooks {
// The user that new transaction records name as their last editor: the logged-in user when it has a
// user identifier, else none.
TFUserRef currentEditUser();

// The stored amount of the transaction line with the record number, from the open company; none when the
// line cannot be read. Installed by the record I/O layer; by default no line can be read.
void setTargetAmountLookup(std::function<std::optional<BalType>(uint32_t recNum)> hook);
std::optional<BalType> targetAmount(uint32_t recNum);
} // namespace RecordHooks
