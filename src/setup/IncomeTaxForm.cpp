/*
 * Runs the clearing of the accounts and the loading of a form as two steps, the second of which is
 * tried only when the first was written.
 */
#include "setup/IncomeTaxForm.h"

#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/txlist/IncomeTax.h"

using store::TFCoreDataAccessHelper;

std::function<bool()>& SetUpIncomeTaxFormFailForTesting() {
    static std::function<bool()> fail;
    return fail;
}

bool ClearAccountTaxLines(store::TFCoreDataAccess& connection) {
    TFCoreDataAccessHelper::beginTransactionWithConnection(connection);
    const std::vector<store::ObjectPtr> accounts =
        connection.managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("accounts")));
    const WorkingScope working(true, qint64(accounts.size()), 1,
                               AppServices::localizedString(QStringLiteral("WS_UPDATING")));
    for (const store::ObjectPtr& account : accounts) {
        Percent(1);
        // Accounts already at 0 are not touched, so only real changes are set.
        if (account->value(u"taxLineID").toInt() != 0) {
            account->setValue(u"taxLineID", 0);
        }
    }
    // The hook is tested before it is called, as it is normally empty. Its true answer becomes a
    // false here, which ends the transaction as not written and also makes the result false.
    const bool written = !(SetUpIncomeTaxFormFailForTesting() && SetUpIncomeTaxFormFailForTesting()());
    const store::Error error = TFCoreDataAccessHelper::endTransactionWithConnection(connection, written);
    return written && !error.isSet();
}

bool SetUpIncomeTaxForm(store::TFCoreDataAccess& connection, int16_t form) {
    return ClearAccountTaxLines(connection) && GetTaxIDPtr()->SetUp(form);
}
