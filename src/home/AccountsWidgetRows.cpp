/*
 * Builds the rows of an accounts widget and turns their ticks back into the form they are saved
 * in. ArrangeAccountRows joins each fetched account with its saved tick, its place in the chart
 * and its balance, the last only if the user has access. AccountsSelectionInfo writes the
 * record-number keys that readSelection parses; the caller stores that map under
 * kAccountsSelectionInfoKey.
 */
#include "home/AccountsWidgetRows.h"

#include "lists/kinds/EdListAccnt.h"
#include "records/ListEntities.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace home {

namespace {

// The saved ticks by record number; entries whose key is not a record number or whose value is not a
// flag are ignored.
std::optional<QHash<int32_t, bool>> readSelection(const QVariantMap& widgetInfo) {
    const QVariant v = widgetInfo.value(kAccountsSelectionInfoKey);
    // No map at all is told apart from an empty one: none leaves every account ticked, an empty
    // map leaves every account unticked.
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QHash<int32_t, bool> ticks;
    const QVariantMap map = v.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool ok = false;
        const int recNum = it.key().toInt(&ok);
        if (!ok || recNum <= 0 || it.value().typeId() != QMetaType::Bool)
            continue;
        ticks.insert(recNum, it.value().toBool());
    }
    return ticks;
}

} // namespace

std::optional<store::Decimal> EndingBalanceForCurrentUser(const store::Object& account) {
    const auto* accnt = dynamic_cast<const ListEntities::AccntMO*>(&account);
    if (!accnt)
        return std::nullopt;
    AccessSubject subject;
    subject.kind = AccessSubject::Kind::Account;
    subject.recNum = int32_t(account.value(u"recNum").toLongLong());
    // Access is checked before the balance is worked out, so a refused user gets no value instead
    // of a zero.
    if (!UsersMgr::sharedInstance().userHasAccess(subject))
        return std::nullopt;
    return accnt->displayableEndingNodeBalance();
}

std::vector<AccountRow> ArrangeAccountRows(store::Context& context, const QVariantMap& widgetInfo,
                                           store::Error* error) {
    store::FetchRequest request(
        QStringLiteral("accounts"),
        store::Predicate::fmt(
            QStringLiteral("type < %d && special != %d && parentMO == nil && tfdeleted == NO"), 10, 8));
    const std::vector<store::ObjectPtr> accounts = context.fetch(request, error);
    const std::optional<QHash<int32_t, bool>> ticks = readSelection(widgetInfo);
    AccntsEdList* list = gpAccntList();
    std::vector<AccountRow> rows;
    rows.reserve(accounts.size());
    for (const store::ObjectPtr& a : accounts) {
        AccountRow row;
        row.id = a->objectId();
        row.recNum = int32_t(a->value(u"recNum").toLongLong());
        row.name = a->value(u"name").toString();
        // Without a chart list the record number gives the order.
        row.sortIndex = list ? list->MainIndexPosition(int16_t(row.recNum)) : row.recNum;
        // With saved ticks of {"12": true}, account 12 is ticked and account 15, not being in the
        // map, is not.
        row.selected = !ticks || ticks->value(row.recNum, false);
        row.balance = EndingBalanceForCurrentUser(*a);
        rows.push_back(std::move(row));
    }
    // Stable, so accounts with equal positions stay in the order they were fetched.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AccountRow& x, const AccountRow& y) { return x.sortIndex < y.sortIndex; });
    return rows;
}

QVariantMap AccountsSelectionInfo(const std::vector<AccountRow>& rows) {
    QVariantMap info;
    for (const AccountRow& row : rows)
        info.insert(QString::number(row.recNum), row.selected);
    return info;
}

} // namespace home
