/*
 * Makes and compares the amount objects that records share, and gives records access to the
 * current user and to stored line amounts. The make functions allocate a new object on each call,
 * while the three shared getters hand out one lasting reference each. The lookup set by
 * setTargetAmountLookup lives in one process-wide slot that targetAmount consults.
 */
#include "records/RecordObjects.h"

#include "users/UsersMgr.h"

namespace RecordAmounts {

TFBalTypeRef make(const BalType& amount) {
    return std::make_shared<const TFBalType>(amount);
}

TFBalTypeRef make(const TFBalType& amount) {
    return std::make_shared<const TFBalType>(amount);
}

namespace {
// A reference that does not own the process-wide object it points to.
TFBalTypeRef unowned(const TFBalType& shared) {
    // Aliasing an empty shared_ptr gives a non-null pointer with no owner, so dropping the last
    // copy deletes nothing; an ordinary shared_ptr would try to free the shared object.
    return TFBalTypeRef(std::shared_ptr<const TFBalType>(), &shared);
}
} // namespace

const TFBalTypeRef& zeroDollar() {
    static const TFBalTypeRef shared = unowned(TFBalType::zeroDollar());
    return shared;
}

const TFBalTypeRef& emptyDollar() {
    static const TFBalTypeRef shared = unowned(TFBalType::emptyDollar());
    return shared;
}

const TFBalTypeRef& defaultAmount() {
    static const TFBalTypeRef shared = unowned(TFBalType::tfbalType());
    return shared;
}

bool isEqualTo(const TFBalTypeRef& a, const TFBalTypeRef& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return a->isEqualTo(*b);
}

} // namespace RecordAmounts

namespace RecordHooks {
namespace {
std::function<std::optional<BalType>(uint32_t)>& targetAmountHook() {
    static std::function<std::optional<BalType>(uint32_t)> hook;
    return hook;
}
} // namespace

TFUserRef currentEditUser() {
    TFUserRef user = UsersMgr::sharedInstance().currentUser();
    return user && user->userID.has_value() ? user : nullptr;
}

void setTargetAmountLookup(std::function<std::optional<BalType>(uint32_t)> hook) {
    targetAmountHook() = std::move(hook);
}

std::optional<BalType> targetAmount(uint32_t recNum) {
    // An empty slot must be caught first, as calling an empty std::function throws.
    return targetAmountHook() ? targetAmountHook()(recNum) : std::nullopt;
}

} // namespace RecordHooks
