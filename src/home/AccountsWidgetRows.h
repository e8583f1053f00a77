#pragma once

// The rows of the snapshot's accounts widget: the company's top-level balance-sheet accounts (types 0 bank
// to 9 equity, not the retained-earnings account, not deleted) in chart-of-accounts order, each with
// whether the user ticked it and the balance shown for the current user.

#include "store/Context.h"
#include "store/StoreValues.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace home {

// The widget info key of the ticked accounts: record number as decimal text -> shown.
inline const QString kAccountsSelectionInfoKey = QStringLiteral("AccountsSelectionInfo");

struct AccountRow {
    store::ObjectId id;
    int32_t recNum = 0;
    QString name;
    int sortIndex = 0;
    bool selected = true;
    // None when the current user may not see the account's amounts.
    std::optional<store::Decimal> balance;
};

// Every listable account, ticked as the selection info says (all ticked when there is no info; with info,
// an account missing from it is not ticked), ordered by its position in the chart of accounts.
std::vector<AccountRow> ArrangeAccountRows(store::Context& context, const QVariantMap& widgetInfo,
                                           store::Error* error = nullptr);

// The balance with its subaccounts in the sign the user reads it, or none when the user may not see it.
std::optional<store::Decimal> EndingBalanceForCurrentUser(const store::Object& account);

// The selection info for the rows as they are ticked now.
QVariantMap AccountsSelectionInfo(const std::vector<AccountRow>& rows);

} // namespace home
