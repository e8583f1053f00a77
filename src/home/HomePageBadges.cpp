/*
 * Turns the badge sets into store queries and in-memory filters, adds up what their placards show,
 * and builds the report criteria behind the totals. FetchBadgeSet fetches lines by
 * BadgeSetStoreConditions, wraps each in a proxy and keeps those that BadgeSetPredicate accepts,
 * reading their keys through BadgeProxyValue. A line that the store conditions drop never reaches
 * the second test, so the two descriptions of a set must be changed together.
 * SuperNavTagIsAvailable stands apart: it decides from a tag's route whether the icon can act.
 */
#include "home/HomePageBadges.h"

#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/BitWords.h"
#include "core/base/DebugLog.h"
#include "prefs/Prefs.h"
#include "reports/engine/ReportManager.h"
#include "store/Context.h"
#include "store/KeyValuePredicate.h"
#include "transactions/txlist/TCrit.h"

#include <cmath>

namespace home {

namespace {

using store::Predicate;

// The transaction and account types the sets test.
enum : int {
    // Separate numberings share this enum: the first seven are transaction types, the others
    // account types and one value of an account's special field. That is why 5 appears three
    // times; each constant fits only the key it is compared with.
    kInvoice = 4,
    kSalesReceipt = 5,
    kPayment = 7,
    kBill = 9,
    kBillRefund = 12,
    kSalesTax = 16,
    kEstimate = 24,
    kBank = 0,
    kOtherCurrentAsset = 2,
    kAccountsPayable = 5,
    kUndepositedFunds = 5,
};

const QString kLines = QStringLiteral("targs");

Predicate make(BadgeSet set) {
    switch (set) {
    case BadgeSet::Invoices:
        return Predicate::fmt(QStringLiteral("(type == %d)  AND (paid == NO) AND (nonPosting == NO)"),
                              kInvoice);
    case BadgeSet::PayBills:
        return Predicate::fmt(
            QStringLiteral("(type == %d || type == %d) AND (account.accountType == %d) AND (paid == NO)"),
            kBill, kBillRefund, kAccountsPayable);
    case BadgeSet::SalesTax:
        return Predicate::fmt(QStringLiteral("(type == %d) AND (openBalance != 0)"), kSalesTax);
    case BadgeSet::Deposits:
        // A payment qualifies in an uncleared line on any account of type 2, while a sales receipt
        // also needs that account's special value to be 5.
        return Predicate::orOf(
            {Predicate::fmt(QStringLiteral("type == %d AND account.accountType == %d AND cleared == NO"),
                            kPayment, kOtherCurrentAsset),
             Predicate::fmt(QStringLiteral("type == %d AND account.accountType == %d AND cleared == NO AND "
                                           "account.special == %d"),
                            kSalesReceipt, kOtherCurrentAsset, kUndepositedFunds)});
    case BadgeSet::Estimates:
        return Predicate::fmt(QStringLiteral("(type == %d) AND (active == YES)"), kEstimate);
    }
    return Predicate::falsePredicate();
}

} // namespace

QString BadgeSetName(BadgeSet set) {
    switch (set) {
    case BadgeSet::Invoices:
        return QStringLiteral("invoices");
    case BadgeSet::PayBills:
        return QStringLiteral("payBills");
    case BadgeSet::SalesTax:
        return QStringLiteral("salesTax");
    case BadgeSet::Deposits:
        return QStringLiteral("deposits");
    case BadgeSet::Estimates:
        return QStringLiteral("estimates");
    }
    return QString();
}

std::optional<BadgeSet> BadgeSetNamed(const QString& name) {
    // Searching through BadgeSetName keeps the two directions in step, so a renamed set needs a
    // change in one place only.
    for (BadgeSet set : kBadgeSets)
        if (BadgeSetName(set) == name)
            return set;
    return std::nullopt;
}

const store::Predicate& BadgeSetPredicate(BadgeSet set) {
    // The set's enum value is the index into this array, so the entries must stand in the order of
    // the enum.
    static const std::array<Predicate, 5> made = {make(BadgeSet::Invoices), make(BadgeSet::PayBills),
                                                  make(BadgeSet::SalesTax), make(BadgeSet::Deposits),
                                                  make(BadgeSet::Estimates)};
    return made[size_t(set)];
}

const store::Predicate& AccountsPredicate() {
    static const Predicate made = Predicate::fmt(QStringLiteral("(accountType == %d)"), kBank);
    return made;
}

// The store's form of the set, in the names of the stored fields: view for type, noPost for
// nonPosting, isActive for active and accntMO.type for account.accountType. It may accept more
// lines than the proxy predicate but must not accept fewer.
store::Predicate BadgeSetStoreConditions(BadgeSet set) {
    // The proxies stand for source lines only; the flags the predicates test are the lines' own.
    switch (set) {
    case BadgeSet::Invoices:
        return Predicate::fmt(
            QStringLiteral("isSource == YES AND view == %d AND paid == NO AND noPost == NO"), kInvoice);
    case BadgeSet::PayBills:
        return Predicate::fmt(
            QStringLiteral(
                "isSource == YES AND (view == %d OR view == %d) AND paid == NO AND accntMO.type == %d"),
            kBill, kBillRefund, kAccountsPayable);
    case BadgeSet::SalesTax:
        return Predicate::fmt(QStringLiteral("isSource == YES AND view == %d AND openBalance != 0"),
                              kSalesTax);
    // Wider than the proxy predicate, because the account's special value is not tested here. A
    // sales receipt on another account of type 2 is fetched and then dropped by the filter in
    // FetchBadgeSet.
    case BadgeSet::Deposits:
        return Predicate::fmt(
            QStringLiteral("isSource == YES AND (view == %d OR view == %d) AND cleared == 0 AND "
                           "accntMO.type == %d"),
            kPayment, kSalesReceipt, kOtherCurrentAsset);
    case BadgeSet::Estimates:
        return Predicate::fmt(QStringLiteral("isSource == YES AND view == %d AND isActive == YES"),
                              kEstimate);
    }
    return Predicate::falsePredicate();
}

// Paths through the account are read from the line's stored account object, and other keys go to
// the proxy. A line without an account, or an account key not listed here, gives an invalid value.
QVariant BadgeProxyValue(const objects::TransactionTargetProxy& proxy, const QString& keyPath) {
    if (keyPath.startsWith(QLatin1String("account."))) {
        const store::ObjectPtr& line = proxy.entity();
        const store::ObjectPtr account = line ? line->toOne(u"accntMO") : nullptr;
        if (!account)
            return QVariant();
        if (keyPath == QLatin1String("account.accountType"))
            return account->value(u"type");
        if (keyPath == QLatin1String("account.special"))
            return account->value(u"special");
        return QVariant();
    }
    return proxy.valueForKey(keyPath);
}

std::vector<objects::TransactionTargetProxyPtr> FetchBadgeSet(store::Context& context,
                                                              objects::ObjectsMgr* objects, BadgeSet set) {
    store::FetchRequest request(kLines, BadgeSetStoreConditions(set));
    store::Error error;
    const std::vector<store::ObjectPtr> lines = context.fetch(request, &error);
    // A failed fetch is logged but does not stop the work: the lines that did come back, if any,
    // are still filtered and returned.
    if (error.isSet())
        ConsoleLog(QStringLiteral("The home page's %1 could not be read: %2")
                       .arg(BadgeSetName(set), error.description()));
    std::vector<objects::TransactionTargetProxyPtr> out;
    out.reserve(lines.size());
    const Predicate& predicate = BadgeSetPredicate(set);
    for (const store::ObjectPtr& line : lines) {
        auto proxy = std::make_shared<objects::TransactionTargetProxy>(line, objects);
        const objects::TransactionTargetProxy& p = *proxy;
        if (store::evaluatePredicate(predicate, [&p](const QString& key) { return BadgeProxyValue(p, key); }))
            out.push_back(std::move(proxy));
    }
    return out;
}

double BadgeSetTotal(BadgeSet set, const std::vector<objects::TransactionTargetProxyPtr>& lines) {
    double total = 0;
    // Deposits and estimates add up absAmount, the other sets absOpenBalance. An invoice of 100
    // with 60 still open therefore adds 60, while an estimate of 100 adds 100.
    const bool amounts = set == BadgeSet::Deposits || set == BadgeSet::Estimates;
    for (const objects::TransactionTargetProxyPtr& p : lines)
        total += amounts ? p->absAmount() : p->absOpenBalance();
    return total;
}

// An empty result means that no set needs rearranging: type 12 gives PayBills when a line was
// added or removed, and nothing when it was merely changed.
std::vector<BadgeSet> BadgeSetsForChangedType(int type, bool addedOrRemoved) {
    switch (type) {
    case kInvoice:
        return {BadgeSet::Invoices};
    case kBill:
        return {BadgeSet::PayBills};
    case kPayment:
    case kSalesReceipt:
        return {BadgeSet::Deposits};
    case kEstimate:
        return {BadgeSet::Estimates};
    case kBillRefund:
        return addedOrRemoved ? std::vector<BadgeSet>{BadgeSet::PayBills} : std::vector<BadgeSet>{};
    case kSalesTax:
        return addedOrRemoved ? std::vector<BadgeSet>{BadgeSet::SalesTax} : std::vector<BadgeSet>{};
    default:
        return {};
    }
}

std::vector<store::ObjectPtr> FetchCheckRegisterAccounts(store::Context& context) {
    store::FetchRequest request(QStringLiteral("accounts"),
                                Predicate::fmt(QStringLiteral("type == %d AND tfdeleted == NO"), kBank));
    request.sort = {
        store::SortDescriptor{QStringLiteral("name"), true, QStringLiteral("localizedCaseInsensitive")}};
    store::Error error;
    std::vector<store::ObjectPtr> accounts = context.fetch(request, &error);
    if (error.isSet())
        ConsoleLog(QStringLiteral("The home page's bank accounts could not be read: ") + error.description());
    return accounts;
}

int CheckRegisterSelection(const QVariant& stored, int count) {
    bool ok = false;
    const qlonglong index = stored.toLongLong(&ok);
    const int t = stored.typeId();
    // The type is tested too, because a bool also converts to a number without being a selection.
    // Text is accepted: "2" with a count of 3 gives 2, while 3 or -1 gives 0. With a count of 0
    // the result is still 0, which then names no account.
    const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
                        t == QMetaType::ULongLong || t == QMetaType::Double || t == QMetaType::QString;
    if (!number || !ok || index < 0 || index >= count)
        return 0;
    return int(index);
}

BadgeTotalReport BadgeTotalReportFor(BadgeTotal total) {
    BadgeTotalReport r;
    r.criteria = TCritEditNew();
    // Without a criteria record the report ID stays 0, and OpenBadgeTotalReport takes the null
    // criteria as nothing to open.
    if (!r.criteria)
        return r;
    TCritEditType& c = *r.criteria;
    // Sets one bit for each number given: {3, 4} gives 8 + 16 = 24. The numbers are bit positions
    // in the view mask, not the transaction types of the enum above; the invoice total uses bit 2,
    // although an invoice has type 4.
    auto types = [&c](std::initializer_list<int> bits) {
        uint32_t mask = 0;
        for (int bit : bits)
            mask |= 1u << bit;
        c.viewMask = int32_t(mask);
        c.viewChoice = GetLongBitPos(mask);
    };
    // Source lines only.
    c.srcFilter = 1;
    // Each case sets only the fields it needs; the rest keep what TCritEditNew gave them.
    switch (total) {
    case BadgeTotal::Estimates:
        r.reportID = 118;
        types({22});
        c.activeFilter = 1;
        c.postingFilter = 0;
        break;
    case BadgeTotal::Deposits:
        r.reportID = 118;
        c.accntCrit.crit = 8;
        types({3, 4});
        c.clearedFilter = 1;
        c.postingFilter = 2;
        break;
    case BadgeTotal::Bills:
        r.reportID = 46;
        c.accntCrit.crit = 14;
        c.nameCrit.crit = 4;
        types({8, 10});
        c.paidFilter = 2;
        c.postingFilter = 2;
        break;
    case BadgeTotal::Invoices:
        r.reportID = 45;
        c.accntCrit.crit = 7;
        c.nameCrit.crit = 3;
        types({2});
        c.paidFilter = 2;
        c.postingFilter = 2;
        break;
    }
    return r;
}

// The reference lets a caller install its own creator, which OpenBadgeTotalReport then uses in
// place of CreateStdReport. Until one is assigned the function is empty.
BadgeReportCreator& badgeReportCreator() {
    static BadgeReportCreator creator;
    return creator;
}

TFWindowRef OpenBadgeTotalReport(BadgeTotal total) {
    // This local owns the criteria and frees them on return, so the pointer handed on below is
    // valid only during the call.
    const BadgeTotalReport r = BadgeTotalReportFor(total);
    if (!r.criteria)
        return nullptr;
    if (const BadgeReportCreator& creator = badgeReportCreator())
        return creator(r.reportID, nullptr, r.criteria.get());
    return CreateStdReport(r.reportID, nullptr, r.criteria.get(), false, nullptr, false);
}

bool SuperNavTagIsAvailable(int32_t tag) {
    const SuperNavRoute route = SuperNavRouteFor(tag);
    switch (route.kind) {
    case SuperNavRoute::Kind::Nothing:
        return false;
    case SuperNavRoute::Kind::WebAddress:
        return route.url.isValid();
    case SuperNavRoute::Kind::Action:
        break;
    }
    // Menu tags may carry either sign, so the command is the absolute value: -521 and 521 both ask
    // for command 521. A command without a handler name counts as available with no further test.
    if (route.action == QLatin1String(kHandleMenuCommandAction)) {
        const int32_t command = tag < 0 ? -tag : tag;
        return DocCommandHandlerName(command) ? DocCommandIsAvailable(command) : true;
    }
    if (route.senderIsHitLayer)
        return true;
    if (route.action == QLatin1String("handlePayrollFromNav:")) {
        const Prefs* prefs = TFCompanyFileDoc::prefs();
        // For this tag the menu command decides when preferences exist and the payroll setting is
        // not 2. In the other cases a payroll icon is available when its page has a valid address.
        if (tag == 111222 && prefs && prefs->payrollSetting() != 2)
            return DocCommandIsAvailable(521);
        return PayrollPageURL(tag).isValid();
    }
    return DocumentActionIsAvailable(route.action);
}

} // namespace home
