/*
 * Builds the filter lists of the vendor center: one for vendors and one for transactions, where a
 * transaction filter also carries secondary filters, date filters, visible columns and the keys to
 * total. Company accounts are first flattened into simple records, which are then turned into one
 * filter per bank or credit card account. The builders work from the account list passed to them
 * and keep no state, so after accounts change the caller has to collect them and build again.
 */
#include "centers/VendorCenterFilters.h"

#include "core/AppServices.h"
#include "entries/TFAccount.h"

#include <algorithm>

namespace centers {

namespace {

using store::Predicate;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Wraps the numbers as variants, the form in which the IN predicates take their list.
QVariantList views(std::initializer_list<int> list) {
    QVariantList out;
    for (int v : list)
        out << v;
    return out;
}

Filter showAll() {
    return Filter::withName(loc("Show All"));
}

// Collects column identifiers; being a set, it says which columns are visible but nothing about
// their order.
QSet<QString> columns(std::initializer_list<const char*> ids) {
    QSet<QString> out;
    for (const char* id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

// One row of the table in BuildVendorCenterFilterContent. The title is kept as a plain key and
// localized when the row is copied out, and hidden is false unless the row sets it.
struct Kind {
    const char* title;
    Predicate predicate;
    std::vector<Filter> secondary;
    QSet<QString> visible;
    QStringList sums;
    bool hidden = false;
};

constexpr int16_t kAPAccountType = 5;

} // namespace

std::vector<AccountForFilter> CompanyAccountsForFilters() {
    std::vector<AccountForFilter> out;
    for (const entries::TFAccount& a : entries::TFAccount::rootDescendentsAsFlatArrayOfNodes()) {
        // Null accounts and those without a positive ID are left out, since the account filters
        // compare against this ID.
        if (a.isNull() || a.itemID() <= 0)
            continue;
        AccountForFilter f;
        f.itemID = a.itemID();
        f.accountType = a.accountType();
        // The number of ancestors is the nesting level, which CreateAccountFilters turns into
        // indentation.
        f.depth = int(a.entry()->ancestors().size());
        f.manualSortIndex = a.entry()->manualSortIndex();
        f.numberAndName = a.numberAndName();
        out.push_back(std::move(f));
    }
    return out;
}

// Produces the title filter first, which has no predicate and so covers all accounts, then one
// filter per account of the given type. With no matching account the result still holds that first
// entry, so it is not empty.
std::vector<Filter> CreateAccountFilters(const QString& title, int16_t accountType,
                                         const std::vector<AccountForFilter>& accounts) {
    // Points into the caller's vector to sort without copying; the pointers are used just within
    // this call, while accounts stays unchanged.
    std::vector<const AccountForFilter*> ofType;
    for (const AccountForFilter& a : accounts)
        if (a.accountType == accountType)
            ofType.push_back(&a);
    // The stable sort keeps accounts with equal manual indexes in the order in which they were
    // passed in.
    std::stable_sort(ofType.begin(), ofType.end(), [](const AccountForFilter* a, const AccountForFilter* b) {
        return a->manualSortIndex < b->manualSortIndex;
    });
    std::vector<Filter> out;
    out.reserve(ofType.size() + 1);
    out.push_back(Filter::withName(title));
    for (const AccountForFilter* a : ofType) {
        // Indents by four spaces per level, so an account at depth 2 starts after eight spaces.
        // The indentation is part of the filter's name, so code comparing names has to allow for
        // it.
        Filter f = Filter::withName(QString(4 * a->depth, u' ') + a->numberAndName,
                                    Predicate::fmt(QStringLiteral("account.itemID == %d"), int(a->itemID)));
        // Records the account on the filter itself, so it can be read without taking the predicate
        // apart. The title filter does not set it.
        f.contextAccount = a->itemID;
        out.push_back(std::move(f));
    }
    return out;
}

// Uses the same accounts and order as the bank list in BuildVendorCenterFilterContent; just the
// first entry's wording differs.
std::vector<Filter> RebuiltBankAccountFilters(const std::vector<AccountForFilter>& accounts) {
    return CreateAccountFilters(loc("All Bank Accounts"), kBankAccountType, accounts);
}

std::vector<Filter> RebuiltCreditCardFilters(const std::vector<AccountForFilter>& accounts) {
    return CreateAccountFilters(loc("All Credit Card Accounts"), kCreditCardAccountType, accounts);
}

VendorCenterFilterContent BuildVendorCenterFilterContent(const std::vector<AccountForFilter>& accounts) {
    VendorCenterFilterContent out;
    // The first entry has no predicate and shows all vendors; the others narrow by activity or by
    // a balance other than zero, which includes negative balances.
    out.vendorFilterContent = {
        Filter::withName(loc("All Vendors")),
        Filter::withName(loc("Active Vendors"), Predicate::fmt(QStringLiteral("isActive == YES"))),
        Filter::withName(loc("Inactive Vendors"), Predicate::fmt(QStringLiteral("isActive == NO"))),
        Filter::withName(loc("Vendors with Open Balances"), Predicate::fmt(QStringLiteral("balance != 0"))),
    };

    // The transaction filters share this one list instead of copying it. It is const because a
    // change made through one filter would show up in the others.
    const auto dates = std::make_shared<const std::vector<DateFilter>>(StandardDateFilters());
    // Serves as the secondary filters of Checks, while the credit card list below serves both
    // charges and credits.
    const std::vector<Filter> banks =
        CreateAccountFilters(loc("Show All Bank Accounts"), kBankAccountType, accounts);
    const std::vector<Filter> cards =
        CreateAccountFilters(loc("Show All Credit Card Accounts"), kCreditCardAccountType, accounts);
    const QSet<QString> accountColumns =
        columns({"vendorName", "documentReference", "date", "accountName", "absAmount"});
    const QStringList absAmount = {QStringLiteral("absAmount")};
    // Each row gives title, predicate, secondary filters, visible columns, sum keys and, where
    // needed, the hidden flag; the row order is the order of the resulting filters. Keep each sum
    // key among its row's visible columns, as all rows do now. Balance Details is the one row
    // hidden from data entry users, and it matches a line when either its own or its sibling
    // account has the payable type. All Transactions has no sum keys. Open and Overdue for bills
    // both build on unpaid lines.
    const std::vector<Kind> kinds = {
        {"All Transactions",
         Predicate::fmt(QStringLiteral("name != nil")),
         {showAll()},
         columns({"vendorName", "typeName", "documentReference", "date", "accountName", "amount"}),
         {}},
        {"Balance Details",
         Predicate::fmt(QStringLiteral("account.accountType == %d || siblingAccount.accountType == %d"),
                        kAPAccountType, kAPAccountType),
         {showAll(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO")))},
         columns({"vendorName", "typeName", "documentReference", "date", "dueDate", "aging", "apAmount",
                  "apOpenBalance"}),
         {QStringLiteral("apAmount"), QStringLiteral("apOpenBalance")},
         true},
        {"All Payments Issued",
         Predicate::fmt(QStringLiteral("account.accountType != %d && nonPosting == NO"), kAPAccountType),
         {showAll()},
         columns({"vendorName", "typeName", "documentReference", "date", "absAmount"}),
         absAmount},
        {"Purchase Orders",
         Predicate::fmt(QStringLiteral("type == %d"), 17),
         {showAll(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("received == NO")))},
         columns({"vendorName", "documentReference", "date", "deliveryDate", "absAmount"}),
         absAmount},
        {"Item Receipts",
         Predicate::fmt(QStringLiteral("type == %d"), 19),
         {showAll()},
         columns({"vendorName", "date", "absAmount"}),
         absAmount},
        {"Bills",
         Predicate::fmt(QStringLiteral("type == %d"), 9),
         {showAll(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO"))),
          OverdueFilter(loc("Overdue"), Predicate::fmt(QStringLiteral("paid == NO")))},
         columns(
             {"vendorName", "documentReference", "date", "dueDate", "aging", "absAmount", "absOpenBalance"}),
         {QStringLiteral("absAmount"), QStringLiteral("absOpenBalance")}},
        {"Bill Payments",
         Predicate::fmt(QStringLiteral("type IN %@"), views({14, 15})),
         {showAll()},
         columns({"vendorName", "typeName", "documentReference", "date", "absAmount"}),
         absAmount},
        {"Bill Credits",
         Predicate::fmt(QStringLiteral("type IN %@"), views({12})),
         {showAll()},
         columns({"vendorName", "typeName", "documentReference", "date", "absAmount"}),
         absAmount},
        {"Checks", Predicate::fmt(QStringLiteral("type == %d"), 3), banks, accountColumns, absAmount},
        {"Credit Card Charges", Predicate::fmt(QStringLiteral("type == %d"), 1), cards, accountColumns,
         absAmount},
        {"Credit Card Credits", Predicate::fmt(QStringLiteral("type == %d"), 11), cards, accountColumns,
         absAmount},
        {"Sales Tax Payments",
         Predicate::fmt(QStringLiteral("type == %d"), 16),
         {showAll()},
         accountColumns,
         absAmount},
    };
    // Sets capacity alone; the number of filters follows from the table's rows.
    out.transactionFilterContent.reserve(15);
    for (const Kind& k : kinds) {
        TransactionFilter f;
        f.name = loc(k.title);
        f.predicate = k.predicate;
        f.secondaryFilters = k.secondary;
        // Copies the shared pointer, not the date filters behind it.
        f.dateFilters = dates;
        f.visibleColumnIDs = k.visible;
        f.sumKeys = k.sums;
        f.hideFromDataEntryUser = k.hidden;
        out.transactionFilterContent.push_back(std::move(f));
    }
    return out;
}

} // namespace centers
