/*
 * Looks up an account's balance for the current user, asking for access before the account is
 * read.
 */
#include "purchases/PayRows.h"

#include "records/AccountRecords.h"
#include "transactions/engine/TransLists.h"
#include "users/UsersMgr.h"

std::optional<BalType> PayFromAccountBalance(store::TFCoreDataAccess& connection, int16_t accnt) {
    if (accnt == 0 || !UsersMgr::sharedInstance().userHasAccess({AccessSubject::Kind::Account, accnt}))
        return std::nullopt;
    const Accnt* account = TransAccnt(connection, accnt);
    // An account that is not found also gives zero.
    return account && account->endingBal ? account->endingBal->bal() : DollarType(0, 0, true);
}
