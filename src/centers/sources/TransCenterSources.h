#pragma once

// What the transaction center lists: four headings of transaction kinds (sources), each with the
// predicate that picks its lines, the filter-by entries, the date ranges, the columns and the totals, as
// the current user's rights shape them; the value reader of a transaction line that the predicates and
// columns use; and narrowing, searching and totalling the lines of one source in one pass over the lines
// the target manager holds.

#include "centers/sources/CenterFilters.h"
#include "objects/TransactionTargetManager.h"
#include "store/KeyValuePredicate.h"
#include "store/Predicate.h"
#include "store/StoreValues.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace objects {
class ObjectsMgr;
}

namespace centers {

enum class AccountFilterKind { None, Bank, CreditCard };

struct TransactionSource {
    QString heading;
    QString title;
    QString predicateText;
    store::Predicate predicate;
    std::vector<Filter> secondaryFilters;
    QStringList visibleColumnIDs;
    QStringList sumKeys;
    bool activeForCurrentUser = true;
    // The source's filter-by entries are account filters of this kind, rebuilt when accounts change.
    AccountFilterKind accountFilters = AccountFilterKind::None;
};

struct SourceHeading {
    QString title;
    std::vector<TransactionSource> sources;
};

// The account as the account filters see it.
struct AccountRef {
    qint16 itemID = 0;
    int type = 0;
    int depth = 0; // ancestors
    QString numberAndName;
    int32_t manualSortIndex = 0;
};

// The rights that shape the sources; the default asks the users manager.
class TransCenterAccess {
public:
    virtual ~TransCenterAccess() = default;
    virtual bool mayOpenViews(const std::vector<int>& views) const;
    // The only refusal for the view is the shared file's, and the user's roles allow it.
    virtual bool sharedFileRefusalOnly(int view) const;
    virtual bool holdsOneOf(const QStringList& roles) const;
};

// The date ranges of every source, in menu order.
const std::vector<DateFilter>& TransCenterDateFilters();

// The heading entry and one entry per account of the type, indented four spaces per ancestor, in the
// user's list order.
std::vector<Filter> CreateAccountFilters(const QString& name, int accountType,
                                         const std::vector<AccountRef>& accounts);
// The heading entries of the account filters, the same at opening and after a rebuild.
QString AccountFiltersHeading(AccountFilterKind kind);
// Every account of the open company's object manager.
std::vector<AccountRef> CompanyAccounts(objects::ObjectsMgr* objects);

// The four headings, CUSTOMERS, VENDORS, OTHER and EMPLOYEES.
std::vector<SourceHeading> BuildSourceListContent(const TransCenterAccess& access,
                                                  const std::vector<AccountRef>& accounts);

// The value of a key path of a transaction line, as the predicates and columns name them.
QVariant TransLineValue(const objects::TransactionTargetProxy& line, const QString& keyPath);
store::ValueForKeyPath TransLineValues(const objects::TransactionTargetProxy& line);

// A value as an exact amount (NaN when it is none).
store::Decimal DecimalOf(const QVariant& value);
// "1,234.56", "-120.00"; empty for none.
QString AmountText(const store::Decimal& amount);

// The lines of a source narrowed by the filter-by entry and the date range, newest first (then by record
// number), and their totals of the source's sum keys.
struct SourceRows {
    std::vector<objects::TransactionTargetProxyPtr> lines;
    // By sum key, exact.
    QHash<QString, store::Decimal> totals;
};
// Whether a line with these values is listed for the source, entry and range (none: no restriction).
bool SourceShows(const TransactionSource& source, const Filter* filter, const DateFilter* range,
                 const store::ValueForKeyPath& values, const QDateTime& today);
SourceRows FetchSourceRows(const objects::TransactionTargetSet& targets, const TransactionSource& source,
                           const Filter* filter, const DateFilter* range, const QDateTime& today);
// The totals of the lines for the keys.
QHash<QString, store::Decimal> SumRows(const std::vector<objects::TransactionTargetProxyPtr>& lines,
                                       const QStringList& keys);

// ---- The window's divider
// How far the divider between the source list and the transactions may move, within the split view's own
// range: at least 170 right of its least position, and never so far right that the transactions pane is
// narrower than the source list's visible columns at their widest plus one scroller.
struct DividerRange {
    int least = 0;
    int most = 0;
};
inline constexpr int kSourcePaneLeast = 170;
DividerRange TransCenterDividerRange(int proposedLeast, int proposedMost,
                                     const std::vector<int>& columnWidths, int scrollerWidth);

} // namespace centers
