/*
 * Builds the fixed menu data of the customer list and its transaction pane: named filters, most of
 * them pairing a localized title with a predicate over record fields. The list views go straight
 * into the result, while the transaction kinds are first laid out as a table of rows that
 * MakeCenterKinds turns into filters. The order of the list views is part of the contract, because
 * the list logic picks some of them by index. The predicates name fields as text, so a renamed
 * field has to be changed here as well.
 */
#include "centers/names/CustomerCenterFilters.h"

#include "core/base/AppServices.h"
#include "core/values/DateExt.h"

namespace centers {

namespace {

using store::Predicate;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

CustomerCenterFilterContent BuildCustomerCenterFilterContent() {
    CustomerCenterFilterContent out;
    // Positions are used as indexes: 0 and 1 are what NameCenterLogic::defaultViewSelection
    // answers, and 3 must stay equal to kCustomersWithOpenBalances, for which CustomerCenterLogic
    // adds up the balance itself. A view inserted before the last one without changing that
    // constant would put the balance test on the wrong view. The first filter has no predicate, so
    // it narrows nothing.
    out.customerFilterContent = {
        Filter::withName(loc("All Customers")),
        Filter::withName(loc("Active Customers"), Predicate::fmt(QStringLiteral("isActive == YES"))),
        Filter::withName(loc("Inactive Customers"), Predicate::fmt(QStringLiteral("isActive == NO"))),
        Filter::withName(loc("Customers with Open Balances"),
                         Predicate::fmt(QStringLiteral("endingHierarchicalBalanceAsNumber != 0"))),
    };

    // The types that the Invoices (4) and Statement Charges (25) rows select. One list keeps the
    // open, overdue and paid filters of "All Sales Transactions" in step; type 5 belongs to that
    // kind but to none of those three filters.
    const QVariantList invoicesAndCharges = ViewList({4, 25});
    // Fields go by position: title, the predicate that selects the kind, its filter-by items, its
    // columns, its totalled keys and, on "Balance Details" only, a flag. A filter-by item narrows
    // what the kind's predicate already let through: an unpaid posting transaction of type 4 shows
    // under Invoices and stays under "Open", while a paid one shows only with the show-all item.
    // Kinds may overlap, so the same transaction can appear under several of them.
    const std::vector<CenterKindRow> kinds = {
        {"All Transactions",
         Predicate::fmt(QStringLiteral("name != nil")),
         {ShowAllFilter()},
         ColumnSet({"customerName", "typeName", "documentReference", "date", "accountName", "amount"}),
         {}},
        {"All Sales Transactions",
         Predicate::fmt(QStringLiteral("type IN %@"), ViewList({4, 5, 25})),
         {ShowAllFilter(),
          Filter::withName(loc("Open Invoices and Charges"),
                           Predicate::fmt(QStringLiteral("paid == NO && type IN %@"), invoicesAndCharges)),
          OverdueFilter(QStringLiteral("Overdue Invoices and Charges"),
                        Predicate::fmt(QStringLiteral("paid == NO && type in %@"), invoicesAndCharges)),
          Filter::withName(loc("Paid Invoices and Charges"),
                           Predicate::fmt(QStringLiteral("paid == YES && type in %@"), invoicesAndCharges))},
         ColumnSet({"customerName", "typeName", "documentReference", "date", "dueDate", "aging", "amount",
                    "openBalance"}),
         {}},
        {"Balance Details",
         Predicate::fmt(QStringLiteral("nonPosting == NO && (account.accountType == %d || "
                                       "siblingAccount.accountType == %d)"),
                        1, 1),
         {ShowAllFilter(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("openBalance > 0")))},
         ColumnSet({"customerName", "typeName", "documentReference", "date", "dueDate", "aging", "arAmount",
                    "arOpenBalance"}),
         {QStringLiteral("arAmount"), QStringLiteral("arOpenBalance")},
         true},
        {"Payments and Credits",
         Predicate::fmt(QStringLiteral("nonPosting == NO && type IN %@"), ViewList({6, 7})),
         {ShowAllFilter(),
          Filter::withName(loc("Unapplied"), Predicate::fmt(QStringLiteral("absOpenBalance > 0")))},
         ColumnSet({"customerName", "typeName", "documentReference", "date", "absAmount", "absOpenBalance"}),
         {QStringLiteral("absAmount"), QStringLiteral("absOpenBalance")}},
        {"Estimates",
         Predicate::fmt(QStringLiteral("type == %d"), 24),
         {ShowAllFilter()},
         ColumnSet({"customerName", "documentReference", "date", "amount"}),
         {QStringLiteral("amount")}},
        {"Invoices",
         Predicate::fmt(QStringLiteral("type == %d && nonPosting == NO"), 4),
         {ShowAllFilter(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO"))),
          OverdueFilter(QStringLiteral("Overdue"), Predicate::fmt(QStringLiteral("paid == NO")))},
         ColumnSet(
             {"customerName", "documentReference", "date", "dueDate", "aging", "amount", "openBalance"}),
         {QStringLiteral("amount"), QStringLiteral("openBalance")}},
        {"Statement Charges",
         Predicate::fmt(QStringLiteral("type == %d"), 25),
         {ShowAllFilter(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO"))),
          OverdueFilter(QStringLiteral("Overdue"), Predicate::fmt(QStringLiteral("paid == NO")))},
         ColumnSet(
             {"customerName", "documentReference", "date", "dueDate", "aging", "amount", "openBalance"}),
         {QStringLiteral("amount"), QStringLiteral("openBalance")}},
        {"Sales Receipts",
         Predicate::fmt(QStringLiteral("type == %d && nonPosting == NO"), 5),
         {ShowAllFilter()},
         ColumnSet({"customerName", "date", "amount", "payMethodName"}),
         {QStringLiteral("amount")}},
        {"Received Payments",
         Predicate::fmt(QStringLiteral("type == %d"), 7),
         {ShowAllFilter()},
         ColumnSet(
             {"customerName", "documentReference", "date", "payMethodName", "amount", "unappliedAmount"}),
         {QStringLiteral("amount"), QStringLiteral("openBalance")}},
        {"Credit Memos",
         Predicate::fmt(QStringLiteral("type == %d && nonPosting == NO"), 6),
         {ShowAllFilter()},
         ColumnSet({"customerName", "documentReference", "date", "remainingCredit", "absAmount"}),
         {QStringLiteral("absAmount"), QStringLiteral("absOpenBalance")}},
        {"Checks",
         Predicate::fmt(QStringLiteral("type IN %@"), ViewList({3, 13})),
         {ShowAllFilter()},
         ColumnSet({"customerName", "documentReference", "date", "absAmount"}),
         {QStringLiteral("absAmount")}},
    };
    // Only the transaction kinds need this conversion; the list views above are already finished
    // filters.
    out.transactionFilterContent = MakeCenterKinds(kinds);
    return out;
}

} // namespace centers
