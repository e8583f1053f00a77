/*
 * Keeps the transactions of the selected names in two stages: candidates the user may see, and the
 * rows left after the show, filter-by and date choices. setSelection fills the candidates without
 * touching the rows, so refresh must follow it, as it must follow a change of menu or sort.
 * lineChanged instead takes a single line through both stages. The totals are computed from the
 * rows, so both recompute them after altering the rows. Choices are held as indexes and clamped
 * when set, because the accessors do not check them.
 */
#include "centers/names/CenterTransactionPane.h"

#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"
#include "users/UsersMgr.h"

#include <algorithm>
#include <limits>

namespace centers {

namespace {

using objects::TransactionTargetProxy;
using objects::TransactionTargetProxyPtr;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

qint32 recNumOf(const objects::EdListItemPtr& e) {
    return e ? qint32(e->itemID()) : 0;
}

// An index out of range becomes 0, not the nearest end: with 5 items, 7 and -1 both give 0. An
// empty list gives 0 too, which is then no valid position.
int clamp(int index, size_t count) {
    return index >= 0 && size_t(index) < count ? index : 0;
}

} // namespace

QVariant CenterLineValue(const TransactionTargetProxy& line, const QString& keyPath) {
    if (keyPath == u"customerName" || keyPath == u"vendorName")
        return line.name() ? QVariant(line.name()->pathName()) : QVariant();
    if (keyPath == u"unappliedAmount" || keyPath == u"remainingCredit")
        return TransLineValue(line, QStringLiteral("absOpenBalance"));
    if (keyPath == u"arAmount") {
        const std::optional<store::Decimal> a = line.arAmount();
        return a ? QVariant::fromValue(*a) : QVariant();
    }
    if (keyPath == u"arOpenBalance") {
        const std::optional<double> a = line.arOpenBalance();
        return a ? QVariant::fromValue(store::Decimal::fromDouble(*a)) : QVariant();
    }
    if (keyPath == u"apAmount") {
        const std::optional<store::Decimal> a = line.apAmount();
        return a ? QVariant::fromValue(*a) : QVariant();
    }
    if (keyPath == u"apOpenBalance") {
        const std::optional<double> a = line.apOpenBalance();
        return a ? QVariant::fromValue(store::Decimal::fromDouble(*a)) : QVariant();
    }
    return TransLineValue(line, keyPath);
}

store::ValueForKeyPath CenterLineValues(const TransactionTargetProxy& line) {
    // Holds the line by reference, so the returned function must not outlive it.
    return [&line](const QString& keyPath) { return CenterLineValue(line, keyPath); };
}

CenterTransactionPane::LineAccess CenterTransactionPane::currentUserAccess() {
    return [](const TransactionTargetProxy& line) {
        TargetAccess a;
        a.view = line.type();
        a.accnt = recNumOf(line.account());
        a.siblingAccnt = recNumOf(line.siblingAccount());
        return UsersMgr::sharedInstance().targetIsValidForCurrentUser(a);
    };
}

CenterTransactionPane::CenterTransactionPane(QString settingsPrefix, std::vector<TransactionFilter> filters,
                                             LineAccess access)
    : m_prefix(std::move(settingsPrefix)), m_filters(std::move(filters)), m_access(std::move(access)) {
    // The menu holds pointers into the member m_filters, not into the moved-from parameter. They
    // stay valid only while m_filters is neither resized nor reassigned, so new filter-by items
    // are put into a kind in place.
    for (const TransactionFilter& f : m_filters)
        if (!f.hideFromDataEntryUser)
            m_showMenu.push_back(&f);
}

void CenterTransactionPane::store(const char* key, int value) const {
    UserDefaults::standardUserDefaults().setObject(m_prefix + QLatin1String(key), value);
}

int CenterTransactionPane::stored(const char* key) const {
    // A missing or non-numeric setting reads as 0, the first menu item. The range is checked
    // later, by the setters.
    bool ok = false;
    const int v = UserDefaults::standardUserDefaults().objectForKey(m_prefix + QLatin1String(key)).toInt(&ok);
    return ok ? v : 0;
}

// The filter-by index goes back to 0 because it belonged to the old kind's items. The date index
// is kept if the new kind has that many ranges: index 6 stays 6 with 10 ranges and becomes 0 with
// 4.
void CenterTransactionPane::setShowIndex(int index) {
    m_show = clamp(index, m_showMenu.size());
    m_filterBy = 0;
    m_date = clamp(m_date, show().dateFilters ? show().dateFilters->size() : 0);
    store("ShowFilterMenuSelection", m_show);
}

void CenterTransactionPane::setFilterByIndex(int index) {
    m_filterBy = clamp(index, show().secondaryFilters.size());
    store("FilterByFilterMenuSelection", m_filterBy);
}

void CenterTransactionPane::setDateIndex(int index) {
    m_date = clamp(index, show().dateFilters ? show().dateFilters->size() : 0);
    store("DateFilterMenuSelection", m_date);
}

void CenterTransactionPane::setSecondaryFilters(size_t kind, std::vector<Filter> filters) {
    if (kind >= m_filters.size())
        return;
    TransactionFilter& f = m_filters[kind];
    const bool shown = !m_showMenu.empty() && &show() == &f;
    // Read before the assignment below, which replaces the item filterBy() refers to.
    const qint16 chosen = shown ? filterBy().contextAccount : 0;
    f.secondaryFilters = std::move(filters);
    if (!shown)
        return;
    int at = 0;
    // Account 0 means there is nothing to look for, so the first item is taken. Otherwise the item
    // is found by account, not by position: if account 12 moves from index 2 to 4, the choice
    // follows it to 4. Should several items carry the account, the last one wins.
    for (size_t i = 0; chosen != 0 && i < f.secondaryFilters.size(); ++i)
        if (f.secondaryFilters[i].contextAccount == chosen)
            at = int(i);
    setFilterByIndex(at);
}

// The kind is set first: setShowIndex resets the filter-by index to 0 and decides which lists the
// other two indexes are clamped against.
void CenterTransactionPane::restoreSelection() {
    const int filterBy = stored("FilterByFilterMenuSelection");
    const int date = stored("DateFilterMenuSelection");
    setShowIndex(stored("ShowFilterMenuSelection"));
    setFilterByIndex(filterBy);
    setDateIndex(date);
}

QStringList CenterTransactionPane::drawnSumKeys() const {
    QStringList out;
    // Only the first two sum keys are considered, before visibility is checked. With keys A, B and
    // C and A hidden, the result is B alone; C does not move up.
    for (const QString& key : show().sumKeys.mid(0, 2))
        if (show().visibleColumnIDs.contains(key))
            out << key;
    return out;
}

QString CenterTransactionPane::emptyMessage() const {
    return loc("There are no transactions of type \"%{value1}@\", filtered by \"%{value2}@\", in date range "
               "\"%{value3}@\".")
        .replace(QLatin1String("%{value1}@"), show().name)
        .replace(QLatin1String("%{value2}@"), filterBy().name)
        .replace(QLatin1String("%{value3}@"), date().name);
}

void CenterTransactionPane::setSelection(const objects::TransactionTargetManager* manager,
                                         const std::vector<objects::EdListItemPtr>& names) {
    m_candidates.clear();
    m_selectionNames.clear();
    std::vector<const objects::EdListItem*> entries;
    for (const objects::EdListItemPtr& n : names) {
        if (!n)
            continue;
        entries.push_back(n.get());
        for (const objects::EdListItem* d : n->descendants())
            entries.push_back(d);
    }
    // The insert comes first in the condition below, so the names are recorded even without a
    // manager and lineChanged can still match lines to them.
    for (const objects::EdListItem* e : entries) {
        // A job selected with its customer is counted once.
        if (!m_selectionNames.insert(e->itemID()).second || !manager)
            continue;
        if (const objects::TransactionTargetSet* found = manager->itemTargetsForObject(*e))
            for (const TransactionTargetProxyPtr& line : *found)
                if (line && (!m_access || m_access(*line)))
                    m_candidates.push_back(line);
    }
}

bool CenterTransactionPane::shows(const TransactionTargetProxy& line, const QDateTime& today) const {
    const store::ValueForKeyPath values = CenterLineValues(line);
    const TransactionFilter& kind = show();
    if (kind.predicate && !store::evaluatePredicate(*kind.predicate, values))
        return false;
    return filterBy().matches(values, today) && date().matches(values, today);
}

void CenterTransactionPane::resum() {
    m_sums.setSource(SumSource{show().sumKeys, std::nullopt});
    m_sums.arrangeObjects(m_rows, [](const TransactionTargetProxyPtr& l) { return CenterLineValues(*l); });
}

void CenterTransactionPane::refresh(const QDateTime& today) {
    std::vector<TransactionTargetProxyPtr> passed;
    passed.reserve(m_candidates.size());
    for (const TransactionTargetProxyPtr& line : m_candidates)
        if (shows(*line, today))
            passed.push_back(line);
    m_rows.clear();
    m_rows.reserve(passed.size());
    if (m_sort.isEmpty()) {
        // The default order, newest first, then by record number: the keys are read once per line.
        struct Keyed {
            qint64 created;
            quint32 recNum;
            TransactionTargetProxyPtr line;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(passed.size());
        for (TransactionTargetProxyPtr& line : passed) {
            const QDateTime d = line->creationDate();
            // A line without a valid creation date gets the smallest key and so sorts last. Braced
            // initialisers are evaluated left to right, so recNum is read before the line is moved
            // away.
            keyed.push_back({d.isValid() ? d.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
                             line->recNum(), std::move(line)});
        }
        // Lines created at 2000, 1000 and 2000 with record numbers 9, 3 and 5 come out as 5, 9, 3.
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.created != b.created ? a.created > b.created : a.recNum < b.recNum;
        });
        for (Keyed& k : keyed)
            m_rows.push_back(std::move(k.line));
    } else {
        const auto arranged = DisplayController::arrangeObjects(
            passed, [](const TransactionTargetProxyPtr& l) { return CenterLineValues(*l); }, m_sort, nullptr);
        for (const auto& r : arranged)
            if (r.row)
                m_rows.push_back(*r.row);
    }
    resum();
}

bool CenterTransactionPane::belongsToSelection(const TransactionTargetProxy& line) const {
    if (line.name())
        return m_selectionNames.count(line.name()->itemID()) > 0;
    // A line whose name entry is not looked up yet: the stored name's record number.
    const store::ObjectPtr name = line.entity() ? line.entity()->toOne(u"nameMO") : nullptr;
    return name && m_selectionNames.count(name->value(u"recNum").toInt()) > 0;
}

bool CenterTransactionPane::lineChanged(const TransactionTargetProxyPtr& line, bool removed,
                                        const QDateTime& today) {
    if (!line)
        return false;
    // The line leaves both lists first and is added back only if it still qualifies. Its changed
    // values may no longer fit its old place, and upper_bound below needs the remaining rows in
    // order.
    const auto inRows = std::find(m_rows.begin(), m_rows.end(), line);
    const bool wasShown = inRows != m_rows.end();
    if (wasShown)
        m_rows.erase(inRows);
    const auto inCandidates = std::find(m_candidates.begin(), m_candidates.end(), line);
    if (inCandidates != m_candidates.end())
        m_candidates.erase(inCandidates);
    // A change can also move the line to another name or to an account the user may not see, so
    // selection and access are tested again.
    const bool keep = !removed && belongsToSelection(*line) && (!m_access || m_access(*line));
    if (keep)
        m_candidates.push_back(line);
    const bool nowShown = keep && shows(*line, today);
    if (nowShown) {
        // Into its place in the display order.
        const QList<store::SortDescriptor> sort = DisplayController::sortDescriptors(m_sort);
        const store::ValueForKeyPath values = CenterLineValues(*line);
        const qlonglong recNum = values(QStringLiteral("recNum")).toLongLong();
        // The display order's own rule: the sort, then the record number.
        const auto at =
            std::upper_bound(m_rows.begin(), m_rows.end(), line, [&](const auto&, const auto& other) {
                const store::ValueForKeyPath theirs = CenterLineValues(*other);
                const int c = store::compareByDescriptors(sort, values, theirs);
                return c != 0 ? c < 0 : recNum < theirs(QStringLiteral("recNum")).toLongLong();
            });
        m_rows.insert(at, line);
    }
    // Only the rows count for the answer: a candidate hidden by the menus before and after gives
    // false, with no new sums. A line shown before or after gives true even if it lands in the
    // same place.
    if (!wasShown && !nowShown)
        return false;
    resum();
    return true;
}

} // namespace centers
