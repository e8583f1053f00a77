#pragma once

// The home page's figures: the five badge sets of open work (unpaid invoices, bills to pay, sales tax due,
// payments waiting for deposit, active estimates), the bank accounts of the check-register placard, the
// reports behind the badge totals, the sets a changed transaction rearranges, and whether an icon's tag
// can do its work now. A badge set is fetched from the store by the conditions its predicate tests, so
// that proxies are made only for the lines that can belong to it, then filtered by the predicate itself.

#include "objects/TransactionTargetManager.h"
#include "store/Object.h"
#include "store/Predicate.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct DateCritType;
struct TCritEditType;
class QObject;
using TFWindowRef = QObject*;

namespace store {
class Context;
}

namespace objects {
class ObjectsMgr;
}

namespace home {

enum class BadgeSet { Invoices, PayBills, SalesTax, Deposits, Estimates };
inline constexpr std::array<BadgeSet, 5> kBadgeSets = {
    BadgeSet::Invoices, BadgeSet::PayBills, BadgeSet::SalesTax, BadgeSet::Deposits, BadgeSet::Estimates};

// The name a set goes by in the scene's bindings ("invoices", "payBills", "salesTax", "deposits",
// "estimates"); none for another name.
QString BadgeSetName(BadgeSet set);
std::optional<BadgeSet> BadgeSetNamed(const QString& name);

// The set's predicate over transaction-line proxies, made once.
const store::Predicate& BadgeSetPredicate(BadgeSet set);
// The bank accounts: "(accountType == 0)" over account entries.
const store::Predicate& AccountsPredicate();
// The store conditions of the set over the lines ("targs"): source lines of the set's types and flags.
store::Predicate BadgeSetStoreConditions(BadgeSet set);
// The value of a proxy's key path as the predicates read it ("account.accountType", "account.special"
// through the line's account).
QVariant BadgeProxyValue(const objects::TransactionTargetProxy& proxy, const QString& keyPath);

// The set's lines of the company, as proxies, in no particular order.
std::vector<objects::TransactionTargetProxyPtr> FetchBadgeSet(store::Context& context,
                                                              objects::ObjectsMgr* objects, BadgeSet set);
// What a placard shows of its set: the open balances for invoices, bills and sales tax, the amounts
// waiting for deposit and of active estimates.
double BadgeSetTotal(BadgeSet set, const std::vector<objects::TransactionTargetProxyPtr>& lines);

// The sets a change of a line of this transaction type rearranges: a change rearranges invoices (4), bills
// (9), deposits (7, 5) and estimates (24); a line added or removed also bills (12) and sales tax (16).
std::vector<BadgeSet> BadgeSetsForChangedType(int type, bool addedOrRemoved);

// The bank accounts (type 0) not deleted, sorted by name.
std::vector<store::ObjectPtr> FetchCheckRegisterAccounts(store::Context& context);
// The stored selection of the check-register list read against the number of accounts: a number in range,
// else 0.
int CheckRegisterSelection(const QVariant& stored, int count);

// The reports behind the badge totals.
enum class BadgeTotal { Estimates, Deposits, Bills, Invoices };
struct BadgeTotalReport {
    int16_t reportID = 0;
    std::unique_ptr<TCritEditType> criteria;
};
BadgeTotalReport BadgeTotalReportFor(BadgeTotal total);
// Creates and shows the report; the report's window, or none.
using BadgeReportCreator =
    std::function<TFWindowRef(int16_t reportID, const DateCritType* dates, const TCritEditType* criteria)>;
BadgeReportCreator& badgeReportCreator();
TFWindowRef OpenBadgeTotalReport(BadgeTotal total);

// Whether the element's tag can do its work now: its command or action is built and can run, its web
// page is set. A tag that no row names goes to the document, which decides.
bool SuperNavTagIsAvailable(int32_t tag);

} // namespace home
