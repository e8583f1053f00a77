/*
 * Deletes budgets by account, class or name with one predicate, and hooks that deletion into the
 * three lists through a static initializer. Each hook passes its own record number and 0 for the
 * other two.
 */
#include "reports/kinds/RemoveBudget.h"

#include "lists/engine/EdListCompanyStore.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/ListKindHooks.h"
#include "lists/kinds/NameHooks.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <QStringList>

void ReportsRegisterNameHooks() {
    NameHooks().removeBudget = [](EdListConnection* c, int16_t name) {
        auto* company = dynamic_cast<EdListCompanyConnection*>(c);
        // Only a company file keeps budgets.
        return !company || RemoveBudget(company->access(), 0, 0, name);
    };
}

bool RemoveBudget(store::TFCoreDataAccess& connection, int16_t account, int16_t clas, int16_t name) {
    QStringList terms;
    QVariantList values;
    // Adds a term and its value together so the placeholders stay matched. Accounts 4 and class 7
    // give "account == %d || classRID == %d" with 4 and 7. Zeros are left out, since a zero term
    // would match every budget whose field is 0.
    auto add = [&](const char* term, int16_t value) {
        if (value != 0) {
            terms << QString::fromLatin1(term);
            values << qint64(value);
        }
    };
    add("account == %d", account);
    add("nameRID == %d", name);
    add("classRID == %d", clas);
    if (terms.isEmpty()) {
        return true;
    }
    const store::Predicate which = store::Predicate::format(terms.join(QStringLiteral(" || ")), values);
    return !DBDeleteRecords(connection, cBudgetsTableID, which).isSet();
}

namespace {

// The accounts, classes and names lists delete the budgets of a deleted account, class or name.
const bool registered = [] {
    ReportsRegisterNameHooks();
    AccntServices().removeBudget = [](EdListConnection* c, int16_t accnt) {
        auto* company = dynamic_cast<EdListCompanyConnection*>(c);
        // Unlike the names hook, a connection that is not a company file answers false here.
        return company && RemoveBudget(company->access(), accnt, 0, 0);
    };
    ListKindHooks().removeClassBudget = [](EdListConnection* c, int16_t clas) {
        auto* company = dynamic_cast<EdListCompanyConnection*>(c);
        return company && RemoveBudget(company->access(), 0, clas, 0);
    };
    return true;
}();

} // namespace
