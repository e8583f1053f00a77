/*
 * Turns a downloaded row into a register transaction. DLTPayeeForRecording settles the payee from
 * the row's renaming rule or its manual name, DLTRecordsDirectly uses that answer to tell whether
 * a row can be recorded as it is, and DLTAddNewTransaction works it out again before writing. A
 * payee of -1 stops the recording, while 0 stands for no payee and lets it go on.
 */
#include "banking/DLTAdding.h"

#include "banking/TFDownloadSession.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/TextSubst.h"
#include "core/values/BalType.h"
#include "core/values/DateText.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/EdListName.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "transactions/engine/TransRecord.h"

#include <QLocale>

namespace banking {

namespace {

store::ObjectPtr existing(const store::ObjectId& id, store::TFCoreDataAccess& connection) {
    return id.isNull() ? nullptr : connection.managedObjectContext()->existingObject(id);
}

int32_t lookUp(const QString& name) {
    return EdListStringToItem(gpNameList(), 0, name, kSearchExact);
}

// The rule's result when it renames, else none (never-rename rules and rules without a result).
std::optional<int32_t> ruleResult(const store::ObjectPtr& rule) {
    if (!rule || rule->value(u"neverRename").toBool())
        return std::nullopt;
    const store::ObjectPtr result = rule->toOne(u"result");
    if (!result)
        return std::nullopt;
    return result->value(u"recNum").toInt();
}

} // namespace

int32_t DLTPayeeForRecording(const DLTTransaction& row, store::TFCoreDataAccess& connection) {
    if (!row.payeeAliasID.isNull()) {
        const store::ObjectPtr rule = existing(row.payeeAliasID, connection);
        if (const auto result = ruleResult(rule))
            return *result;
        // A rule that never renames keeps the payee as downloaded: the name of the list it is, else none.
        if (rule && rule->value(u"neverRename").toBool()) {
            // The manual name goes before the downloaded one. A name not in the list becomes 0
            // here rather than -1, so such a row can still be recorded.
            const QString kept = row.manualPayeeName.isEmpty() ? row.name : row.manualPayeeName;
            const int32_t found = kept.isEmpty() ? -1 : lookUp(kept);
            return found > 0 ? found : 0;
        }
        // Reached when the rule no longer exists or has no result. A failed lookup is not turned
        // into 0 here, so -1 can reach the callers.
        return lookUp(row.manualPayeeName);
    }
    return row.manualPayeeName.isEmpty() ? 0 : lookUp(row.manualPayeeName);
}

bool DLTRecordsDirectly(const DLTTransaction& row, store::TFCoreDataAccess& connection) {
    // A row with no rule or no other account is refused before any payee is looked up.
    if (row.payeeAliasID.isNull() || row.accountID.isNull())
        return false;
    return DLTPayeeForRecording(row, connection) != -1;
}

uint32_t DLTAddNewTransaction(const DLTTransaction& row, int16_t account) {
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return 0;
    const int32_t payee = DLTPayeeForRecording(row, *connection);
    if (payee == -1)
        return 0;
    const store::ObjectPtr other = existing(row.accountID, *connection);
    const int16_t otherAccount = other ? int16_t(other->value(u"recNum").toInt()) : int16_t(0);
    const BalType amount = NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(row.amount), 0);
    // A second connection does the writing; the first has served only for reading the payee and
    // the other account.
    const auto recording = DLTConnection::newDLTConnection();
    if (!recording)
        return 0;
    const int32_t master = CreateSimpleTrans(*recording, 0, DateFromQDate(row.datePosted.date()), account,
                                             otherAccount, amount, int16_t(payee), row.memo, 1, 0);
    if (master <= 0) {
        DebugPrint(QStringLiteral("Downloaded transactions: %1 was not recorded.\n").arg(row.description()));
        return 0;
    }
    // The new number is reported only if the master can be found in the recording connection's
    // context; otherwise the result is 0, as for the failures above.
    return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("masters"), master,
                                                       *recording->managedObjectContext())
               ? uint32_t(master)
               : 0;
}

QString DLTCouldNotAddText(const DLTTransaction& row) {
    return FillAtPlaceholders(AppServices::localizedString(QStringLiteral(
                                  "The transaction for %@ on %@ could not be added to the register")),
                              {row.amount.toString(), DateToNSString(row.datePosted.date())});
}

} // namespace banking
