/*
 * Turns a flat list of accounts into the vendor center's filter menus. CompanyAccountsForFilters
 * reads the accounts, CreateAccountFilters picks and orders those of one type, and
 * BuildVendorCenterFilterContent places the results in a table of transaction kinds that
 * MakeCenterKinds converts. The two Rebuilt functions make the account items alone, for when only
 * the chart has changed. Nothing is kept between calls, so each result reflects just the accounts
 * passed in. An empty account list is valid: the account menus then hold their title item and
 * nothing else.
 */
#include "centers/names/VendorCenterFilters.h"

#include "core/base/AppServices.h"
#include "entries/TFAccount.h"

#include <algorithm>

namespace centers {

namespace {

using store::Predicate;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Used with opposite senses below: "Balance Details" wants a line whose own or sibling account has
// this type, "All Payments Issued" wants lines whose own account has any other.
constexpr int16_t kAPAccountType = 5;

} // namespace

std::vector<AccountForFilter> CompanyAccountsForFilters() {
    std::vector<AccountForFilter> out;
    for (const entries::TFAccount& a : entries::TFAccount::rootDescendentsAsFlatArrayOfNodes()) {
        // Null nodes and IDs of 0 or below give no item, since an item's condition compares with a
        // real account ID.
        if (a.isNull() || a.itemID() <= 0)
            continue;
        AccountForFilter f;
        f.itemID = a.itemID();
        f.accountType = a.accountType();
        // Counts all ancestors, whatever their type, so an account keeps its full indent even
        // where its parent is not in the same menu.
        f.depth = int(a.entry()->ancestors().size());
        f.manualSortIndex = a.entry()->manualSortIndex();
        f.numberAndName = a.numberAndName();
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<Filter> CreateAccountFilters(const QString& title, int16_t accountType,
                                         const std::vector<AccountForFilter>& accounts) {
    // Pointers into the caller's vector avoid copying the accounts; they are used only within this
    // call, while that vector is unchanged.
    std::vector<const AccountForFilter*> ofType;
    for (const AccountForFilter& a : accounts)
        if (a.accountType == accountType)
            ofType.push_back(&a);
    // The stable sort keeps accounts with equal sort indexes in the order they were passed in.
    std::stable_sort(ofType.begin(), ofType.end(), [](const AccountForFilter* a, const AccountForFilter* b) {
        return a->manualSortIndex < b->manualSortIndex;
    });
    std::vector<Filter> out;
    out.reserve(ofType.size() + 1);
    // Comes first and carries no condition, so choosing it narrows nothing.
    out.push_back(Filter::withName(title));
    for (const AccountForFilter* a : ofType) {
        // An account with ID 37 at depth 2 gets eight blanks before its text and the condition
        // "account.itemID == 37".
        Filter f = Filter::withName(QString(4 * a->depth, u' ') + a->numberAndName,
                                    Predicate::fmt(QStringLiteral("account.itemID == %d"), int(a->itemID)));
        f.contextAccount = a->itemID;
        out.push_back(std::move(f));
    }
    return out;
}

// Differs from the bank items of the full build only in the title, which has no "Show" in front.
std::vector<Filter> RebuiltBankAccountFilters(const std::vector<AccountForFilter>& accounts) {
    return CreateAccountFilters(loc("All Bank Accounts"), kBankAccountType, accounts);
}

std::vector<Filter> RebuiltCreditCardFilters(const std::vector<AccountForFilter>& accounts) {
    return CreateAccountFilters(loc("All Credit Card Accounts"), kCreditCardAccountType, accounts);
}

VendorCenterFilterContent BuildVendorCenterFilterContent(const std::vector<AccountForFilter>& accounts) {
    VendorCenterFilterContent out;
    // The order is fixed: kVendorsWithOpenBalances is 3, the last item here, and
    // VendorCenterLogic::passesViewFilter recognizes that view by its index.
    out.vendorFilterContent = {
        Filter::withName(loc("All Vendors")),
        Filter::withName(loc("Active Vendors"), Predicate::fmt(QStringLiteral("isActive == YES"))),
        Filter::withName(loc("Inactive Vendors"), Predicate::fmt(QStringLiteral("isActive == NO"))),
        Filter::withName(loc("Vendors with Open Balances"), Predicate::fmt(QStringLiteral("balance != 0"))),
    };

    // Built once before the table; the card items below serve both the charges and the credits.
    const std::vector<Filter> banks =
        CreateAccountFilters(loc("Show All Bank Accounts"), kBankAccountType, accounts);
    const std::vector<Filter> cards =
        CreateAccountFilters(loc("Show All Credit Card Accounts"), kCreditCardAccountType, accounts);
    const QSet<QString> accountColumns =
        ColumnSet({"vendorName", "documentReference", "date", "accountName", "absAmount"});
    const QStringList absAmount = {QStringLiteral("absAmount")};
    // The row order is part of the contract: counting from 0, "Checks" is 8, "Credit Card Charges"
    // 9 and "Credit Card Credits" 10, the values of the kVendor...Kind constants. A row inserted
    // above them means changing those constants too. Each row gives a title, the condition of the
    // kind, its filter-by items, its columns and the keys that are totaled; "All Transactions"
    // totals none.
    const std::vector<CenterKindRow> kinds = {
        {"All Transactions",
         Predicate::fmt(QStringLiteral("name != nil")),
         {ShowAllFilter()},
         ColumnSet({"vendorName", "typeName", "documentReference", "date", "accountName", "amount"}),
         {}},
        {"Balance Details",
         Predicate::fmt(QStringLiteral("account.accountType == %d || siblingAccount.accountType == %d"),
                        kAPAccountType, kAPAccountType),
         {ShowAllFilter(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO")))},
         ColumnSet({"vendorName", "typeName", "documentReference", "date", "dueDate", "aging", "apAmount",
                    "apOpenBalance"}),
         {QStringLiteral("apAmount"), QStringLiteral("apOpenBalance")},
         true},
        {"All Payments Issued",
         Predicate::fmt(QStringLiteral("account.accountType != %d && nonPosting == NO"), kAPAccountType),
         {ShowAllFilter()},
         ColumnSet({"vendorName", "typeName", "documentReference", "date", "absAmount"}),
         absAmount},
        {"Purchase Orders",
         Predicate::fmt(QStringLiteral("type == %d"), 17),
         {ShowAllFilter(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("received == NO")))},
         ColumnSet({"vendorName", "documentReference", "date", "deliveryDate", "absAmount"}),
         absAmount},
        {"Item Receipts",
         Predicate::fmt(QStringLiteral("type == %d"), 19),
         {ShowAllFilter()},
         ColumnSet({"vendorName", "date", "absAmount"}),
         absAmount},
        {"Bills",
         Predicate::fmt(QStringLiteral("type == %d"), 9),
         {ShowAllFilter(), Filter::withName(loc("Open"), Predicate::fmt(QStringLiteral("paid == NO"))),
          OverdueFilter(loc("Overdue"), Predicate::fmt(QStringLiteral("paid == NO")))},
         ColumnSet(
             {"vendorName", "documentReference", "date", "dueDate", "aging", "absAmount", "absOpenBalance"}),
         {QStringLiteral("absAmount"), QStringLiteral("absOpenBalance")}},
        {"Bill Payments",
         Predicate::fmt(QStringLiteral("type IN %@"), ViewList({14, 15})),
         {ShowAllFilter()},
         ColumnSet({"vendorName", "typeName", "documentReference", "date", "absAmount"}),
         absAmount},
        {"Bill Credits",
         Predicate::fmt(QStringLiteral("type IN %@"), ViewList({12})),
         {ShowAllFilter()},
         ColumnSet({"vendorName", "typeName", "documentReference", "date", "absAmount"}),
         absAmount},
        {"Checks", Predicate::fmt(QStringLiteral("type == %d"), 3), banks, accountColumns, absAmount},
        {"Credit Card Charges", Predicate::fmt(QStringLiteral("type == %d"), 1), cards, accountColumns,
         absAmount},
        {"Credit Card Credits", Predicate::fmt(QStringLiteral("type == %d"), 11), cards, accountColumns,
         absAmount},
        {"Sales Tax Payments",
         Predicate::fmt(QStringLiteral("type == %d"), 16),
         {ShowAllFilter()},
         accountColumns,
         absAmount},
    };
    out.transactionFilterContent = MakeCenterKinds(kinds);
    return out;
}

} // namespace centers
