/*
 * Builds the filter lists of the customer center: four filters for customers and a table of
 * transaction kinds, each with a predicate, secondary filters, visible columns and sum keys. The
 * kinds are written as rows of a local table and then copied one by one into the result, where
 * titles are translated and the common date filters attached. Nothing is evaluated here; the
 * predicates are handed over for the caller to apply.
 */
#include "centers/CustomerCenterFilters.h"

#include "core/AppServices.h"
#include "core/DateExt.h"

namespace centers {

namespace {

using store::Predicate;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Gives the type numbers in the form that the %@ of an "IN" predicate takes as its argument.
QVariantList views(std::initializer_list<int> list) {
    QVariantList out;
    for (int v : list)
        out << v;
    return out;
}

// A filter without a predicate, placed first among the secondary filters of every kind, so that a
// kind can be shown without further narrowing.
Filter showAll() {
    return Filter::withName(loc("Show All"));
}

QSet<QString> columns(std::initializer_list<const char*> ids) {
    QSet<QString> out;
    for (const char* id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

// One table row in the order title, predicate, secondary filters, column ids, sum keys, hidden.
// The rows are filled by position, so a field inserted in the middle shifts the values of all
// rows. The title stays untranslated until the final loop.
struct Kind {
    const char* title;
    Predicate predicate;
    std::vector<Filter> secondary;
    QSet<QString> visible;
    QStringList sums;
    // May be left out of a row, which is then visible; Balance Details is the one row that sets
    // it.
    bool hidden = false;
};

} // namespace

CustomerCenterFilterContent BuildCustomerCenterFilterContent() {
    CustomerCenterFilterContent out;
    // The first filter has no predicate and accepts every customer. The balance filter tests for
    // "not 0", so a customer with a negative balance, say -20, is listed as well as one with 20.
    out.customerFilterContent = {
        Filter::withName(loc("All Customers")),
        Filter::withName(loc("Active Customers"), Predicate::fmt(QStringLiteral("isActive == YES"))),
        Filter::withName(loc("Inactive Customers"), Predicate::fmt(QStringLiteral("isActive == NO"))),
        Filter::withName(loc("Customers with Open Balances"),
                         Predicate::fmt(QStringLiteral("endingHierarchicalBalanceAsNumber != 0"))),
    };

    // One constant list shared by all kinds: each result holds a pointer to it, and it lives as
    // long as the last of them.
    const auto dates = std::make_shared<const std::vector<DateFilter>>(StandardDateFilters());
    // The two types that can be open, overdue or paid in All Sales Transactions; 4 and 25 have
    // rows of their own below, Invoices and Statement Charges.
    const QVariantList invoicesAndCharges = views({4, 25});
    // The kinds overlap on purpose of their predicates, not by exclusion: an unpaid posting
    // transaction of type 4 matches All Sales Transactions and its open filter, and also Invoices
    // and its "Open" filter. Sum keys are property names like the column ids, and an empty list
    // means no sums, as in the first two rows. A type number added to one row has to be considered
    // for the combined rows too, such as {4, 5, 25} or {6, 7}.
    const std::vector<Kind> kinds = {
        {"All Transactions",
         Predicate::fmt(QStringLiteral("name != nil")),
         {showAll()},
         columns({"customerName", "typeName", "documentReference", "date", "accountName", "amount"}),
         {}},
        {"All Sales Transactions",
         Predicate::fmt(QStringLiteral("type IN %@"), views({4, 5, 25})),
         {showAll(),
          Filter::withName(loc("Open Invoices and Charges"),
                           Predicate::fmt(QStringLiteral("paid == NO && type IN %@"), invoicesAndCharges)),
          OverdueFilter(QStringLiteral("Overdue Invoices and Charges"),
                        Predicate::fmt(QStringLiteral("paid == NO && type in %@"), invoicesAndCharges)),
          Filter::withName(loc("Paid Invoices and Charges"),
                           Predicate::fmt(QStringLiteral("paid == YES && type in %@"), invoicesAndCharges))},
         columns({"customerName", "typeName", "documentReference", "date", "dueDate", "aging", "amount",
                  "openBalance"}),
         {}},
        {"Balance Details",
         Predicate::fmt(QStringLiteral("nonPosting == NO && (account.accountType == %d || "
                                       "siblingAccount.accountType == %d)"),
                        1, 1),
         {showAll(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("openBalance > 0")))},
         columns({"customerName", "typeName", "documentReference", "date", "dueDate", "aging", "arAmount",
                  "arOpenBalance"}),
         {QStringLiteral("arAmount"), QStringLiteral("arOpenBalance")},
         true},
        {"Payments and Credits",
         Predicate::fmt(QStringLiteral("nonPosting == NO && type IN %@"), views({6, 7})),
         {showAll(),
          Filter::withName(loc("Unapplied"), Predicate::fmt(QStringLiteral("absOpenBalance > 0")))},
         columns({"customerName", "typeName", "documentReference", "date", "absAmount", "absOpenBalance"}),
         {QStringLiteral("absAmount"), QStringLiteral("absOpenBalance")}},
        {"Estimates",
         Predicate::fmt(QStringLiteral("type == %d"), 24),
         {showAll()},
         columns({"customerName", "documentReference", "date", "amount"}),
         {QStringLiteral("amount")}},
        {"Invoices",
         Predicate::fmt(QStringLiteral("type == %d && nonPosting == NO"), 4),
         {showAll(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO"))),
          OverdueFilter(QStringLiteral("Overdue"), Predicate::fmt(QStringLiteral("paid == NO")))},
         columns({"customerName", "documentReference", "date", "dueDate", "aging", "amount", "openBalance"}),
         {QStringLiteral("amount"), QStringLiteral("openBalance")}},
        {"Statement Charges",
         Predicate::fmt(QStringLiteral("type == %d"), 25),
         {showAll(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO"))),
          OverdueFilter(QStringLiteral("Overdue"), Predicate::fmt(QStringLiteral("paid == NO")))},
         columns({"customerName", "documentReference", "date", "dueDate", "aging", "amount", "openBalance"}),
         {QStringLiteral("amount"), QStringLiteral("openBalance")}},
        {"Sales Receipts",
         Predicate::fmt(QStringLiteral("type == %d && nonPosting == NO"), 5),
         {showAll()},
         columns({"customerName", "date", "amount", "payMethodName"}),
         {QStringLiteral("amount")}},
        {"Received Payments",
         Predicate::fmt(QStringLiteral("type == %d"), 7),
         {showAll()},
         columns({"customerName", "documentReference", "date", "payMethodName", "amount", "unappliedAmount"}),
         {QStringLiteral("amount"), QStringLiteral("openBalance")}},
        {"Credit Memos",
         Predicate::fmt(QStringLiteral("type == %d && nonPosting == NO"), 6),
         {showAll()},
         columns({"customerName", "documentReference", "date", "remainingCredit", "absAmount"}),
         {QStringLiteral("absAmount"), QStringLiteral("absOpenBalance")}},
        {"Checks",
         Predicate::fmt(QStringLiteral("type IN %@"), views({3, 13})),
         {showAll()},
         columns({"customerName", "documentReference", "date", "absAmount"}),
         {QStringLiteral("absAmount")}},
    };
    // Sets aside capacity and adds no entries; the result has as many filters as the table has
    // rows.
    out.transactionFilterContent.reserve(15);
    // Keeps the table's order, so moving a row above moves the filter in the result.
    for (const Kind& k : kinds) {
        TransactionFilter f;
        // Translated at the time of the call, so a title keeps its language until the content is
        // built again.
        f.name = loc(k.title);
        f.predicate = k.predicate;
        f.secondaryFilters = k.secondary;
        // Copies the pointer, not the list of date filters.
        f.dateFilters = dates;
        f.visibleColumnIDs = k.visible;
        f.sumKeys = k.sums;
        f.hideFromDataEntryUser = k.hidden;
        out.transactionFilterContent.push_back(std::move(f));
    }
    return out;
}

} // namespace centers
