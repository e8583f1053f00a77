/*
 * Builds the source list of a transaction center and fetches the rows of a chosen source.
 * BuildSourceListContent turns fixed tables of kinds, the user's rights and the company's accounts
 * into headings with sources, each holding a predicate, filters, columns and sum keys.
 * FetchSourceRows then tests each transaction line against the source, the filter and the date
 * range, sorts the matches and adds up the sum keys. Predicates, filters and sums all read a line
 * through TransLineValue, so a key used in a table or predicate must be answered there.
 */
#include "centers/sources/TransCenterSources.h"

#include "centers/sources/ArrangementControllers.h"
#include "core/base/AppServices.h"
#include "core/values/DateExt.h"
#include "objects/ObjectsMgr.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace centers {

namespace {

using objects::EdListItemPtr;
using objects::TransactionTargetProxy;
using store::Predicate;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// The view of a transaction line that a source names.
constexpr int kBankAccountType = 0;
constexpr int kCreditCardAccountType = 6;

// Ignores its argument; it exists so that its address fits the same slot of a DateFilter as
// DateExt::startOfToday.
QDateTime firstDay(const QDateTime&) {
    return DateExt::startOfFirstDay();
}

std::vector<Filter> showAll() {
    return {Filter{loc("Show All"), std::nullopt, std::nullopt, 0}};
}

std::vector<Filter> openOverdue() {
    std::vector<Filter> out = showAll();
    out.push_back(Filter{loc("Open"), Predicate::fmt(QStringLiteral("paid == NO")), std::nullopt, 0});
    // Overdue is held as a date filter on dueDate, running from the first day to the start of
    // today, with the unpaid test attached. The Filter made from it therefore has no predicate of
    // its own and carries the range instead.
    DateFilter overdue{loc("Overdue"), &firstDay, &DateExt::startOfToday, QStringLiteral("dueDate"),
                       Predicate::fmt(QStringLiteral("paid == NO"))};
    out.push_back(Filter{overdue.name, std::nullopt, overdue, 0});
    return out;
}

std::vector<Filter> openPO() {
    std::vector<Filter> out = showAll();
    out.push_back(Filter{loc("Open"), Predicate::fmt(QStringLiteral("received == NO")), std::nullopt, 0});
    return out;
}

QVariantList viewList(const std::vector<int>& views) {
    QVariantList out;
    for (int v : views)
        out << v;
    return out;
}

// One row of the fixed table.
struct SourceKind {
    // The untranslated title; makeSource translates it when the source is built.
    const char* title;
    // These numbers decide whether the user may open the source, while args repeats them to fill
    // the marks in predicateText. {3, 13} in args turns "type == %d || type == %d" into type 3 or
    // type 13, so a change to one list has to be made in the other as well.
    std::vector<int> views;
    QString predicateText;
    QVariantList args;
    enum Filters { ShowAll, OpenOverdue, OpenPO, Bank, CreditCard } filters;
    QStringList columns;
    QStringList sums;
};

QString typeIs() {
    return QStringLiteral("type == %d");
}

// Builds one source from a table row. An inactive source is still listed with its title and
// columns, but it gets a predicate that matches nothing and the single "Show All" filter, whatever
// its row says.
TransactionSource makeSource(const QString& heading, const SourceKind& kind, bool active,
                             const std::vector<AccountRef>& accounts) {
    TransactionSource s;
    s.heading = heading;
    s.title = loc(kind.title);
    s.visibleColumnIDs = kind.columns;
    s.sumKeys = kind.sums;
    s.activeForCurrentUser = active;
    s.predicate = active ? Predicate::format(kind.predicateText, kind.args) : Predicate::falsePredicate();
    // The same text every time for the same source and rights.
    s.predicateText = s.predicate.toString();
    switch (active ? kind.filters : SourceKind::ShowAll) {
    case SourceKind::ShowAll:
        s.secondaryFilters = showAll();
        break;
    case SourceKind::OpenOverdue:
        s.secondaryFilters = openOverdue();
        break;
    case SourceKind::OpenPO:
        s.secondaryFilters = openPO();
        break;
    case SourceKind::Bank:
        s.accountFilters = AccountFilterKind::Bank;
        s.secondaryFilters =
            CreateAccountFilters(AccountFiltersHeading(AccountFilterKind::Bank), kBankAccountType, accounts);
        break;
    case SourceKind::CreditCard:
        s.accountFilters = AccountFilterKind::CreditCard;
        s.secondaryFilters = CreateAccountFilters(AccountFiltersHeading(AccountFilterKind::CreditCard),
                                                  kCreditCardAccountType, accounts);
        break;
    }
    // An inactive bank or card source keeps its kind, so that account changes still reach it.
    if (!active && (kind.filters == SourceKind::Bank || kind.filters == SourceKind::CreditCard))
        s.accountFilters =
            kind.filters == SourceKind::Bank ? AccountFilterKind::Bank : AccountFilterKind::CreditCard;
    return s;
}

const QStringList kCheckColumns = {"name", "documentReference", "date", "accountName", "absAmount"};
const QStringList kAbsAmount = {"absAmount"};

std::vector<SourceKind> customerSpecs() {
    // Restricts invoices, sales receipts and credit memos to posted lines. The non-posting lines
    // of the same three types are collected by pendingSource, so a line shows in one place or the
    // other.
    const QString n = QStringLiteral("type == %d && nonPosting == NO");
    return {
        {"Checks",
         {3, 13},
         QStringLiteral("(type == %d || type == %d) && name.className == 'Customer'"),
         {3, 13},
         SourceKind::ShowAll,
         {"name", "documentReference", "date", "absAmount"},
         kAbsAmount},
        {"Credit Memos",
         {6},
         n,
         {6},
         SourceKind::ShowAll,
         {"name", "documentReference", "date", "remainingCredit", "absAmount"},
         {"absAmount", "absOpenBalance"}},
        {"Estimates",
         {24},
         typeIs(),
         {24},
         SourceKind::ShowAll,
         {"name", "documentReference", "date", "amount"},
         {"amount"}},
        {"Invoices",
         {4},
         n,
         {4},
         SourceKind::OpenOverdue,
         {"name", "documentReference", "refDoc", "date", "dueDate", "aging", "amount", "openBalance"},
         {"amount", "openBalance"}},
        {"Received Payments",
         {7},
         typeIs(),
         {7},
         SourceKind::ShowAll,
         {"name", "documentReference", "date", "payMethodName", "amount", "unappliedAmount"},
         {"amount", "openBalance"}},
        {"Sales Receipts",
         {5},
         n,
         {5},
         SourceKind::ShowAll,
         {"name", "date", "amount", "payMethodName"},
         {"amount"}},
        {"Statement Charges",
         {25},
         typeIs(),
         {25},
         SourceKind::OpenOverdue,
         {"name", "documentReference", "date", "dueDate", "aging", "amount", "openBalance"},
         {"amount", "openBalance"}},
    };
}

// Both the account and its sibling must be outside payroll. A vendor check that touches a payroll
// account on either side fails here and matches "Other Payroll" in employeeKinds instead, so the
// two conditions have to change together.
const QString kVendorChecks = QStringLiteral(
    "(type == %d || type == %d) && name.className == 'Vendor' && self.entity.accntMO.isPayrollAccount == NO "
    "&& self.entity.siblingAccntMO.isPayrollAccount == NO");

// Checks and the two credit card rows use account filters, so their secondary filters are built
// from the company's accounts and not from a fixed list.
std::vector<SourceKind> vendorSpecs() {
    return {
        {"Bill Credits", {12}, typeIs(), {12}, SourceKind::ShowAll, kCheckColumns, kAbsAmount},
        {"Bill Payments",
         {14, 15},
         QStringLiteral("type == %d || type == %d"),
         {14, 15},
         SourceKind::ShowAll,
         kCheckColumns,
         kAbsAmount},
        {"Bills",
         {9},
         typeIs(),
         {9},
         SourceKind::OpenOverdue,
         {"name", "documentReference", "date", "dueDate", "aging", "absAmount", "absOpenBalance"},
         {"absAmount", "absOpenBalance"}},
        {"Checks", {3, 13}, kVendorChecks, {3, 13}, SourceKind::Bank, kCheckColumns, kAbsAmount},
        {"Credit Card Charges", {1}, typeIs(), {1}, SourceKind::CreditCard, kCheckColumns, kAbsAmount},
        {"Credit Card Credits", {11}, typeIs(), {11}, SourceKind::CreditCard, kCheckColumns, kAbsAmount},
        {"Items Receipts",
         {19},
         typeIs(),
         {19},
         SourceKind::ShowAll,
         {"name", "date", "absAmount"},
         kAbsAmount},
        {"Purchase Orders",
         {17},
         typeIs(),
         {17},
         SourceKind::OpenPO,
         {"name", "documentReference", "date", "deliveryDate", "absAmount"},
         kAbsAmount},
        {"Sales Tax Payments", {16}, typeIs(), {16}, SourceKind::ShowAll, kCheckColumns, kAbsAmount},
    };
}

// kindActive recognizes the inventory adjustments by comparing the whole view list with {18};
// adding a view to that row would switch its exception off.
std::vector<SourceKind> otherSpecs() {
    return {
        {"Deposits",
         {2},
         typeIs(),
         {2},
         SourceKind::ShowAll,
         {"date", "accountName", "absAmount"},
         kAbsAmount},
        {"Inventory Adjustments",
         {18},
         typeIs(),
         {18},
         SourceKind::ShowAll,
         {"date", "accountName", "absAmount"},
         kAbsAmount},
        {"Journal Entries",
         {8},
         typeIs(),
         {8},
         SourceKind::ShowAll,
         {"date", "documentReference", "accountName", "memo", "absAmount"},
         kAbsAmount},
        {"Transfer Funds",
         {26},
         typeIs(),
         {26},
         SourceKind::ShowAll,
         {"date", "debitAccount", "creditAccount", "memo", "absAmount"},
         kAbsAmount},
    };
}

// Pending: the kinds of the three the user may open, each an entry of its own.
TransactionSource pendingSource(const QString& heading, const TransCenterAccess& access) {
    // The role decides whether the source is active at all, and the rights to the single views
    // then decide which of the three types it covers.
    const bool active = access.holdsOneOf({kAdminRoleType, kARUserRoleType});
    TransactionSource s;
    s.heading = heading;
    s.title = loc("Pending");
    s.visibleColumnIDs = {"name", "documentReference", "typeName", "date", "absAmount"};
    s.sumKeys = kAbsAmount;
    s.activeForCurrentUser = active;
    s.secondaryFilters = showAll();
    QVariantList views;
    if (active) {
        for (const auto& [view, title] :
             {std::pair{4, "Invoices"}, {5, "Sales Receipts"}, {6, "Credit Memos"}}) {
            // A type the user may not open is left out of both the filters and the predicate's
            // list. With rights to 4 and 6 only, the filters are Show All, Invoices and Credit
            // Memos, and the predicate asks for type IN {4, 6}.
            if (!access.mayOpenViews({view}))
                continue;
            s.secondaryFilters.push_back(Filter{loc(title), Predicate::fmt(typeIs(), view), std::nullopt, 0});
            views << view;
        }
    }
    // The list is wrapped in one QVariant so that it fills the single %@ as a whole, where
    // separate numbers would count as separate arguments.
    s.predicate =
        active ? Predicate::format(QStringLiteral("nonPosting == YES && type IN %@"), {QVariant(views)})
               : Predicate::falsePredicate();
    s.predicateText = s.predicate.toString();
    return s;
}

// The view lists are empty because these sources depend on the payroll role and not on view
// rights. BuildSourceListContent passes that role in directly; kindActive would find them open to
// everybody, since a check over no views succeeds.
std::vector<SourceKind> employeeKinds() {
    return {
        {"Checks & Paychecks",
         {},
         QStringLiteral("(type IN %@ ) && name.className != 'Customer' && name.className == 'TFEmployee'"),
         {QVariant(viewList({3, 13, 20}))},
         SourceKind::Bank,
         kCheckColumns,
         kAbsAmount},
        {"Other Payroll",
         {},
         QStringLiteral("(type IN %@ ) || ((type == %d || type == %d) && name.className == 'Vendor' && "
                        "(self.entity.accntMO.isPayrollAccount == YES || "
                        "self.entity.siblingAccntMO.isPayrollAccount == YES))"),
         {QVariant(viewList({21, 22, 23, 28, 30})), 3, 13},
         SourceKind::Bank,
         kCheckColumns,
         kAbsAmount},
    };
}

bool kindActive(const SourceKind& kind, const TransCenterAccess& access) {
    if (access.mayOpenViews(kind.views))
        return true;
    // A shared file refuses inventory adjustments to everyone but those whose roles allow them.
    return kind.views == std::vector<int>{18} && access.sharedFileRefusalOnly(18);
}

TransactionSource fromKind(const QString& heading, const SourceKind& kind, bool active,
                           const std::vector<AccountRef>& accounts) {
    return makeSource(heading, kind, active, accounts);
}

} // namespace

bool TransCenterAccess::mayOpenViews(const std::vector<int>& views) const {
    const UsersMgr& users = UsersMgr::sharedInstance();
    // userHasAccessToView returns a value when it refuses, so an empty result means access. All
    // views must be open to the user: for {3, 13}, a refusal of 13 alone closes the source. An
    // empty list yields true.
    return std::all_of(views.begin(), views.end(),
                       [&](int v) { return !users.userHasAccessToView(v).has_value(); });
}

bool TransCenterAccess::sharedFileRefusalOnly(int view) const {
    // Only a shared file refuses a view for its own sake, and files are never shared here.
    const UsersMgr& users = UsersMgr::sharedInstance();
    return users.isSharedFile() && users.allowedViewsForCurrentUser().contains(view);
}

bool TransCenterAccess::holdsOneOf(const QStringList& roles) const {
    return UsersMgr::sharedInstance().checkCurrentUserForRoles(roles) > 0;
}

const std::vector<DateFilter>& TransCenterDateFilters() {
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<DateFilter> filters = StandardDateFilters();
    return filters;
}

QString AccountFiltersHeading(AccountFilterKind kind) {
    return kind == AccountFilterKind::CreditCard ? loc("Show All Credit Card Accounts")
                                                 : loc("Show All Bank Accounts");
}

// Makes the unrestricted entry first, under the given name, then one filter for each account of
// the type in the user's order. An account at depth 2 is indented by 4 * 2 = 8 spaces to show its
// place in the tree. With no matching account, the first entry is the whole result.
std::vector<Filter> CreateAccountFilters(const QString& name, int accountType,
                                         const std::vector<AccountRef>& accounts) {
    std::vector<const AccountRef*> picked;
    for (const AccountRef& a : accounts)
        if (a.type == accountType)
            picked.push_back(&a);
    // Sorts pointers, so the account records are neither copied nor reordered. Accounts with the
    // same index keep the order of the input.
    std::stable_sort(picked.begin(), picked.end(), [](const AccountRef* a, const AccountRef* b) {
        return a->manualSortIndex < b->manualSortIndex;
    });
    std::vector<Filter> out;
    out.reserve(picked.size() + 1);
    out.push_back(Filter{name, std::nullopt, std::nullopt, 0});
    // The account's id goes both into the predicate, which narrows the lines, and into the filter
    // itself, so the account behind an entry can be told without parsing its text.
    for (const AccountRef* a : picked)
        out.push_back(Filter{QString(4 * a->depth, QLatin1Char(' ')) + a->numberAndName,
                             Predicate::fmt(QStringLiteral("account.itemID == %d"), int(a->itemID)),
                             std::nullopt, a->itemID});
    return out;
}

// Takes a plain copy of what the filters need from each account. The set is a QHash, whose
// iteration order is arbitrary, so the result has no useful order until CreateAccountFilters sorts
// it by manualSortIndex. Without an object manager or account set the result is empty.
std::vector<AccountRef> CompanyAccounts(objects::ObjectsMgr* objects) {
    std::vector<AccountRef> out;
    QHash<qint16, EdListItemPtr>* set =
        objects ? objects->setForClass(objects::ProxyClass::TFAccount) : nullptr;
    if (!set)
        return out;
    out.reserve(size_t(set->size()));
    for (const EdListItemPtr& a : *set) {
        if (!a)
            continue;
        AccountRef r;
        r.itemID = a->itemID();
        r.type = a->valueForKey(QStringLiteral("accountType")).toInt();
        // The number of ancestors is the depth: 0 for a top-level account, 1 for its direct
        // sub-account.
        r.depth = int(objects->ancestorsForObject(*a).size());
        r.numberAndName = a->valueForKey(QStringLiteral("numberAndName")).toString();
        r.manualSortIndex = a->manualSortIndex();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<SourceHeading> BuildSourceListContent(const TransCenterAccess& access,
                                                  const std::vector<AccountRef>& accounts) {
    std::vector<SourceHeading> out;
    // Returns a reference into out, which the next push_back may invalidate by moving the
    // elements; a caller must finish with it before another heading is added.
    auto heading = [&](const char* title, const std::vector<SourceKind>& kinds) -> SourceHeading& {
        SourceHeading h{loc(title), {}};
        for (const SourceKind& kind : kinds)
            h.sources.push_back(fromKind(h.title, kind, kindActive(kind, access), accounts));
        out.push_back(std::move(h));
        return out.back();
    };
    heading("CUSTOMERS", customerSpecs());
    heading("VENDORS", vendorSpecs());
    SourceHeading& other = heading("OTHER", otherSpecs());
    // Has to come before the employees heading is pushed, because other refers to an element of
    // out.
    other.sources.push_back(pendingSource(other.title, access));
    const bool payroll = access.holdsOneOf({kAdminRoleType, kPayrollRoleType});
    SourceHeading employees{loc("EMPLOYEES"), {}};
    for (const SourceKind& kind : employeeKinds())
        employees.sources.push_back(fromKind(employees.title, kind, payroll, accounts));
    out.push_back(std::move(employees));
    return out;
}

namespace {

QString entryText(const EdListItemPtr& e, const QString& key) {
    return e ? e->valueForKey(key).toString() : QString();
}

// Prefers the account entry the line already knows and falls back to the stored entity's relation.
// With neither, the answer is false, so such a line passes the "isPayrollAccount == NO" tests.
bool payrollAccount(const TransactionTargetProxy& line, bool sibling) {
    const EdListItemPtr& a = sibling ? line.siblingAccount() : line.account();
    if (a)
        return a->value(QStringLiteral("isPayrollAccount")).toBool();
    const store::ObjectPtr& e = line.entity();
    return e && e->valueForKeyPath(sibling ? u"siblingAccntMO.isPayrollAccount" : u"accntMO.isPayrollAccount")
                    .toBool();
}

// The open balance, exact: an unpaid line with nothing stored is open for its whole amount.
store::Decimal openExact(const TransactionTargetProxy& line) {
    const store::Decimal stored =
        line.entity() ? DecimalOf(line.entity()->value(u"openBalance")) : store::Decimal();
    // An unpaid line of 100 with a stored balance of 0 counts as 100 open, with 40 stored as 40. A
    // paid line with nothing stored gives 0, so the result is a number in that case too.
    if ((stored.isNaN() || stored.isZero()) && !line.paid())
        return line.amount();
    return stored.isNaN() ? store::Decimal::fromInt(0) : stored;
}

store::Decimal absOf(const store::Decimal& d) {
    return d.isNegative() ? d.negated() : d;
}

QVariant optionalDate(const std::optional<QDateTime>& d) {
    return d ? QVariant(*d) : QVariant();
}

QVariant entryValue(const EdListItemPtr& e, const QString& key) {
    if (!e)
        return QVariant();
    if (key == u"accountType")
        return e->valueForKey(key);
    // Taken from the accessor and widened to int, the same type CreateAccountFilters puts into its
    // "account.itemID == %d" predicate.
    if (key == u"itemID")
        return int(e->itemID());
    return e->valueForKey(key);
}

} // namespace

store::Decimal DecimalOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return store::Decimal();
    // Demands that the variant hold a Decimal itself and not merely something convertible to one,
    // so an exact value is taken over as it is. Everything else goes through double below, and
    // what cannot be read as a number gives a default Decimal.
    if (value.canConvert<store::Decimal>() && value.metaType() == QMetaType::fromType<store::Decimal>())
        return value.value<store::Decimal>();
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? store::Decimal::fromDouble(d) : store::Decimal();
}

QString AmountText(const store::Decimal& amount) {
    if (amount.isNaN())
        return QString();
    // Rounded half away from zero to the cent, then grouped by thousands.
    const double v = amount.toDouble();
    const QString fixed = QString::number(std::abs(v), 'f', 2);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString whole = fixed.left(dot);
    // Inserts commas from the right, so the positions still to come are not shifted: "1234567"
    // gets one at 4 and then at 1, giving "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    // The sign is judged together with the rounded text: -0.001 becomes "0.00" without a minus,
    // while -1234.5 becomes "-1,234.50".
    const bool negative = v < 0 && fixed != QLatin1String("0.00");
    return (negative ? QStringLiteral("-") : QString()) + whole + fixed.mid(dot);
}

// Answers a key path for one line: first the frequent plain keys, then dotted paths through
// related entries, then the computed keys, and last the line's own properties. An unknown key
// gives an invalid QVariant and not an error, so a misspelled column or predicate key shows up as
// a missing value.
QVariant TransLineValue(const TransactionTargetProxy& line, const QString& keyPath) {
    // The property keys are gathered once, at the first call, and serve as the gate for the
    // generic look-up at the end.
    static const QSet<QString> known = [] {
        QSet<QString> k;
        for (const QString& key : TransactionTargetProxy::propertyKeys())
            k.insert(key);
        return k;
    }();
    // The keys every predicate asks first, without the look-ups below.
    if (keyPath == u"type")
        return line.type();
    if (keyPath == u"paid")
        return line.paid();
    if (keyPath == u"nonPosting")
        return line.nonPosting();
    if (keyPath == u"toPrint")
        return line.toPrint();
    const qsizetype dot = keyPath.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString head = keyPath.left(dot);
        const QString rest = keyPath.mid(dot + 1);
        // Everything after the first dot is passed on as one key, so "name.className" asks the
        // name entry for "className". The two payroll paths are matched in full, and any other
        // dotted path has no value.
        if (head == u"name")
            return entryValue(line.name(), rest);
        if (head == u"account")
            return entryValue(line.account(), rest);
        if (head == u"siblingAccount")
            return entryValue(line.siblingAccount(), rest);
        if (keyPath == u"self.entity.accntMO.isPayrollAccount")
            return payrollAccount(line, false);
        if (keyPath == u"self.entity.siblingAccntMO.isPayrollAccount")
            return payrollAccount(line, true);
        return QVariant();
    }
    if (keyPath == u"name")
        return entryText(line.name(), QStringLiteral("pathName"));
    if (keyPath == u"accountName")
        return entryText(line.account(), QStringLiteral("numberAndName"));
    if (keyPath == u"debitAccount" || keyPath == u"creditAccount") {
        // The source line is the side its amount's sign says; the sibling account the other.
        const bool sourceDebits = !line.amount().isNegative();
        const bool wantDebit = keyPath == u"debitAccount";
        return entryText(sourceDebits == wantDebit ? line.account() : line.siblingAccount(),
                         QStringLiteral("numberAndName"));
    }
    if (keyPath == u"payMethodName")
        return entryText(line.payMethod(), QStringLiteral("name"));
    if (keyPath == u"memo")
        return line.entity() ? line.entity()->value(u"memo") : QVariant();
    if (keyPath == u"deliveryDate")
        return optionalDate(line.shipDate());
    if (keyPath == u"absAmount")
        return QVariant::fromValue(absOf(line.amount()));
    if (keyPath == u"openBalance")
        return QVariant::fromValue(openExact(line));
    if (keyPath == u"absOpenBalance" || keyPath == u"remainingCredit")
        return QVariant::fromValue(absOf(openExact(line)));
    if (keyPath == u"unappliedAmount")
        return QVariant::fromValue(openExact(line));
    if (keyPath == u"aging") {
        const std::optional<double> a = line.aging();
        // The conversion to int drops the fraction, so 3.9 is shown as 3.
        return a ? QVariant(int(*a)) : QVariant();
    }
    if (keyPath == u"dueDate")
        return optionalDate(line.dueDate());
    if (keyPath == u"self")
        return QVariant();
    // Names outside the property keys are stopped here and do not reach valueForKey.
    return known.contains(keyPath) ? line.valueForKey(keyPath) : QVariant();
}

// The returned function holds a reference to the line, not a copy, so it must not outlive the
// line. The callers here use it while the line's owner is still in scope.
store::ValueForKeyPath TransLineValues(const TransactionTargetProxy& line) {
    return [&line](const QString& keyPath) { return TransLineValue(line, keyPath); };
}

// A line must pass all three tests: the source's own predicate, the chosen filter and the date
// range. A null filter or range sets no limit. The same today is given to both, so relative dates
// are measured from one moment.
bool SourceShows(const TransactionSource& source, const Filter* filter, const DateFilter* range,
                 const store::ValueForKeyPath& values, const QDateTime& today) {
    if (!store::evaluatePredicate(source.predicate, values))
        return false;
    if (filter && !filter->matches(values, today))
        return false;
    return !range || range->matches(values, today);
}

QHash<QString, store::Decimal> SumRows(const std::vector<objects::TransactionTargetProxyPtr>& lines,
                                       const QStringList& keys) {
    // The sums of the centers' rows: exact, a missing value as 0, rounded to cents.
    SumController sums;
    sums.setSource(SumSource{keys, std::nullopt});
    sums.arrangeObjects(
        lines, [](const objects::TransactionTargetProxyPtr& line) { return TransLineValues(*line); });
    QHash<QString, store::Decimal> totals;
    for (const QString& key : keys) {
        // Without a sum item or a value for the key the total becomes 0, so each requested key has
        // an entry even when there are no lines.
        const QVariant total = sums.sumItem() ? sums.sumItem()->value(key) : QVariant();
        totals.insert(key, total.isValid() ? total.value<store::Decimal>() : store::Decimal::fromInt(0));
    }
    return totals;
}

SourceRows FetchSourceRows(const objects::TransactionTargetSet& targets, const TransactionSource& source,
                           const Filter* filter, const DateFilter* range, const QDateTime& today) {
    SourceRows out;
    // An inactive source returns before its lines are read, and its totals stay empty, without
    // even the zero entries SumRows would give.
    if (!source.activeForCurrentUser)
        return out;
    for (const objects::TransactionTargetProxyPtr& line : targets) {
        if (line && SourceShows(source, filter, range, TransLineValues(*line), today))
            out.lines.push_back(line);
    }
    // Newest first; lines of one day by record number. The keys are read once, not at every comparison.
    struct Keyed {
        qint64 date;
        quint32 recNum;
        objects::TransactionTargetProxyPtr line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(out.lines.size());
    for (auto& line : out.lines) {
        const QDateTime d = line->date();
        // A line without a valid date gets the smallest possible key and so ends up last in the
        // newest-first order. The members of a braced list are evaluated from left to right, so
        // the record number is read before the line is moved away; that order must stay.
        keyed.push_back({d.isValid() ? d.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
                         line->recNum(), std::move(line)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Dates run downward but record numbers upward: of two lines with the same date, number 12
        // comes before number 15.
        return a.date != b.date ? a.date > b.date : a.recNum < b.recNum;
    });
    // The entries of out.lines were emptied by the moves above; each slot is filled again in
    // sorted order, and the sizes match because every line got one key.
    for (size_t i = 0; i < keyed.size(); ++i)
        out.lines[i] = std::move(keyed[i].line);
    out.totals = SumRows(out.lines, source.sumKeys);
    return out;
}

// Limits how far the divider between the source pane and the rows can move. With a proposed most
// of 1000, columns of 100 and 200 and a scroller of 15, the upper limit is 685, unless the pane's
// least width is larger. The result never has most below least.
DividerRange TransCenterDividerRange(int proposedLeast, int proposedMost,
                                     const std::vector<int>& columnWidths, int scrollerWidth) {
    int columns = 0;
    for (int w : columnWidths)
        columns += w;
    DividerRange r;
    r.least = proposedLeast + kSourcePaneLeast;
    // A window too narrow for both keeps the source pane's least width.
    r.most = std::max(r.least, proposedMost - columns - scrollerWidth);
    return r;
}

} // namespace centers
