/*
 * Connects the rows of the account combos and the threshold fields with the categories of the 1099
 * manager. Every edit takes the same path: fetch the category, change a copy, hand it back to the
 * manager and write the whole list. Rows below the fixed count are the choices of the criteria
 * list; later rows are accounts, translated to and from record numbers through that list.
 */
#include "setup/Prefs1099Pane.h"

#include "core/base/AppServices.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListCrit.h"
#include "purchases/T1099.h"

#include <algorithm>
#include <limits>

namespace setup {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

constexpr uint32_t kMoneyTextFlags = 0x10009;

} // namespace

Prefs1099PaneModel::Prefs1099PaneModel()
    : m_manager(Ensure1099Manager()), m_crit(std::make_unique<EdListResCritType>()) {
    if (m_manager)
        m_manager->m_ReadCategoryList(false);
    m_critLoaded = m_crit->loadCritResource(k1099AccountsCritResource, kEdListCritLoadDefault);
}

// Defined here because the header only forward-declares EdListResCritType, and the unique_ptr
// needs the complete type to delete it.
Prefs1099PaneModel::~Prefs1099PaneModel() = default;

bool Prefs1099PaneModel::loaded() const {
    return m_manager && m_critLoaded && categoryCount() > 0;
}

int Prefs1099PaneModel::categoryCount() const {
    // Without a manager the count is zero, which also makes loaded() false.
    return m_manager ? m_manager->m_GetNumCategories(false) : 0;
}

QString Prefs1099PaneModel::categoryName(int category) const {
    const T1099Category* c = m_manager ? m_manager->m_GetCategory(category) : nullptr;
    return c ? c->name : QString();
}

const EdListResCritType& Prefs1099PaneModel::criteria() const {
    return *m_crit;
}

int Prefs1099PaneModel::fixedCount() const {
    return m_crit->numberOfCrits();
}

int Prefs1099PaneModel::rowCount() const {
    return int(m_crit->howMany(true, true));
}

QString Prefs1099PaneModel::rowText(int row) const {
    return row < fixedCount() ? m_crit->getCritName(row)->name : m_crit->indexString(row, 1, true);
}

QString Prefs1099PaneModel::thresholdText(int category) const {
    const T1099Category* c = m_manager ? m_manager->m_GetCategory(category) : nullptr;
    return c ? Money2NSString(c->threshold, kMoneyTextFlags) : QString();
}

bool Prefs1099PaneModel::setThreshold(int category, const QString& text, QString* error) {
    const T1099Category* c = m_manager ? m_manager->m_GetCategory(category) : nullptr;
    if (!c)
        return false;
    // The whole dollars of the text: "600", "$600", "1,200" or "600.00"; anything else is refused.
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0)
        digits.truncate(dot);
    bool ok = false;
    const qulonglong dollars = digits.toULongLong(&ok);
    // Empty text fails the conversion; the upper bound keeps the cast to 32 bits below from losing
    // digits.
    if (!ok || dollars > std::numeric_limits<uint32_t>::max()) {
        if (error)
            *error = loc("Please enter the threshold as a whole number of dollars.");
        return false;
    }
    T1099Category changed = *c; // a copy starts without the threshold
    // Must precede SetDollars, which replaces only the dollars: 600.50 with 700 entered becomes
    // 700.50.
    changed.threshold = c->threshold;
    changed.threshold.SetDollars(uint32_t(dollars));
    m_manager->m_SetCategory(changed, category);
    return write(error);
}

int Prefs1099PaneModel::shownRow(int category) const {
    const std::vector<int16_t> chosen = accounts(category);
    if (chosen.empty())
        return 0;
    if (chosen.size() > 1)
        return kEdListCritSeveral;
    // Record number to list item, then item to row, the reverse of the lookup in chooseRow().
    const int32_t row = m_crit->itemToIndex(m_crit->recNumToItem(chosen.front()), true);
    // An account whose lookup gives no account row shows as "several", so it is not mistaken for
    // no account.
    return row >= fixedCount() ? int(row) : kEdListCritSeveral;
}

std::vector<int16_t> Prefs1099PaneModel::accounts(int category) const {
    const T1099Category* c = m_manager ? m_manager->m_GetCategory(category) : nullptr;
    return c ? c->accounts() : std::vector<int16_t>();
}

bool Prefs1099PaneModel::chooseRow(int category, int row, QString* error) {
    // True here means that nothing had to be saved, not that something was stored.
    if (row < 0 || isSeparator(row) || row == kEdListCritSeveral)
        return true;
    // Tested before the other fixed rows, which have no effect, because this choice empties the
    // set.
    if (row == kEdListCritAll)
        return store(category, {}, error);
    if (row < fixedCount())
        return true;
    const int16_t rec = m_crit->recNum(row, nullptr, true);
    // A row without a positive record number leaves the category as it is.
    return rec > 0 ? store(category, {rec}, error) : true;
}

bool Prefs1099PaneModel::chooseSeveral(int category, std::vector<int16_t> accounts, QString* error) {
    return store(category, std::move(accounts), error);
}

bool Prefs1099PaneModel::store(int category, std::vector<int16_t> accounts, QString* error) {
    const T1099Category* c = m_manager ? m_manager->m_GetCategory(category) : nullptr;
    if (!c)
        return false;
    // unique() drops only neighbouring duplicates, so the sort comes first: {7, 3, 7} becomes {3,
    // 7}.
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    // An unchanged set counts as success without writing the company file.
    if (accounts == c->accounts())
        return true;
    T1099Category changed = *c;
    // The copy doesn't carry the threshold, so without this line choosing accounts would lose it.
    changed.threshold = c->threshold;
    changed.setAccounts(std::move(accounts));
    m_manager->m_SetCategory(changed, category);
    return write(error);
}

bool Prefs1099PaneModel::write(QString* error) {
    // The manager needs no null test here: both callers return early unless it gave them a
    // category.
    if (m_manager->m_WriteCategoryList())
        return true;
    if (error)
        *error = loc("The 1099 settings could not be saved in the company file.");
    return false;
}

} // namespace setup
