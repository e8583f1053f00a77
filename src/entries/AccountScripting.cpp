/*
 * Offers accounts to scripts through a source with two callbacks, one listing record numbers and
 * one turning a number into named values. Neither keeps anything between calls, so scripts read
 * the accounts as they stand when asked.
 */
#include "entries/AccountScripting.h"

#include "app/document/Scripting.h"
#include "entries/TFAccount.h"

#include <QVariant>

#include <utility>

namespace {

QVariantMap propertiesOf(const entries::TFAccount& account) {
    if (account.isNull() || !account.accountItemPtr())
        return {};
    const DecimalNumber balance = account.displayableEndingNodeBalance();
    return {
        {QStringLiteral("name"), account.name()},
        {QStringLiteral("number"), account.number()},
        {QStringLiteral("full name"), account.pathNumberAndName()},
        {QStringLiteral("account type"), account.accountTypeName()},
        // The types that show no balance have none.
        {QStringLiteral("balance"), balance.IsNaN() ? QVariant() : QVariant(balance.ToString())},
        {QStringLiteral("active"), account.getIsActive()},
    };
}

} // namespace

void InstallAccountScripting() {
    ScriptElementSource source;
    source.className = QStringLiteral("account");
    source.keys = [] {
        std::vector<qint64> keys;
        for (const entries::TFAccount& account : entries::TFAccount::rootDescendentsAsFlatArrayOfNodes())
            keys.push_back(account.itemID());
        return keys;
    };
    source.properties = [](qint64 key) {
        // The key is 64 bits wide and a record number 16, so the range is tested before the
        // narrowing cast: 65537 would otherwise become 1 and answer with another account's
        // properties. Out-of-range keys get an empty map.
        if (key <= 0 || key > 0x7fff)
            return QVariantMap();
        return propertiesOf(entries::TFAccount::withItemID(qint16(key)));
    };
    SetScriptElementSource(QStringLiteral("accounts"), std::move(source));
}
