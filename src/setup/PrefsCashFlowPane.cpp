/*
 * Keeps one row per eligible account with the name of its cash-flow section, and turns a change of
 * section back into numbers for the cash-flow manager. The constructor fills the rows from the
 * account list, pick() changes one row's text, and save() converts the text of each row with
 * sectionOfString() and writes the result in one transaction. The text is the rows' only record of
 * a section, so sectionString() and sectionOfString() must stay inverses of each other.
 */
#include "setup/PrefsCashFlowPane.h"

#include "core/base/AppServices.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/AccountRecords.h"
#include "reports/axes/CashFlowSections.h"
#include "store/TFCoreDataAccessHelper.h"

#include <algorithm>

namespace setup {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

constexpr int16_t kBankType = 0;
constexpr uint8_t kUndepositedFunds = 5;

// sortByColumn() flips this before it sorts, so the first click after the program starts sorts in
// descending order.
bool gSortReverse = false;

} // namespace

PrefsCashFlowPaneModel::PrefsCashFlowPaneModel() : m_manager(TCashFlowManagerType::GetManager()) {
    EdListType* accounts = gpAccntList();
    if (!m_manager || !accounts)
        return;
    const int16_t total = EdListViewSize(accounts, 0);
    // View positions count from 1; the index turns each into the record number that the manager
    // takes as the account.
    for (int16_t position = 1; position <= total; ++position) {
        const int16_t rec = EdListIndexToItem(accounts, position, kEdListMainIndex);
        const auto* a = rec > 0 ? dynamic_cast<const Accnt*>(accounts->PeekElement(rec)) : nullptr;
        if (!a || a->deleted || a->type == kBankType || a->special == kUndepositedFunds)
            continue;
        m_lines.push_back({EdListItemToNSString(accounts, rec),
                           sectionString(m_manager->m_GetSectionIDByAccnt(rec)),
                           TCashFlowManagerType::AccountDelCount(rec), rec});
    }
}

QString PrefsCashFlowPaneModel::sectionString(uint16_t section) {
    switch (section) {
    case kCashFlowOperating:
        return loc("Operating");
    case kCashFlowInvesting:
        return loc("Investing");
    case kCashFlowFinancing:
        return loc("Financing");
    default:
        return QString();
    }
}

uint16_t PrefsCashFlowPaneModel::sectionOfString(const QString& text) {
    for (uint16_t section : {kCashFlowOperating, kCashFlowInvesting, kCashFlowFinancing})
        if (!text.isEmpty() && text == sectionString(section))
            return section;
    // Empty text and text equal to none of the three names both give this id, so the localized
    // names have to differ from each other.
    return kCashFlowExcluded;
}

void PrefsCashFlowPaneModel::sortByColumn(int column) {
    gSortReverse = !gSortReverse;
    const auto key = [column](const CashFlowLine& l) -> const QString& {
        return column == 1 ? l.accountNameAndNum : l.categoryString;
    };
    std::stable_sort(m_lines.begin(), m_lines.end(), [&key](const CashFlowLine& a, const CashFlowLine& b) {
        // Descending order swaps the operands instead of negating the result: equal keys still
        // compare as false, which the sort requires, and rows of one section keep their earlier
        // order.
        return gSortReverse ? key(b) < key(a) : key(a) < key(b);
    });
}

bool PrefsCashFlowPaneModel::sortReverse() {
    return gSortReverse;
}

bool PrefsCashFlowPaneModel::pick(int row, uint16_t section, bool* firstTime, QString* error) {
    if (firstTime)
        *firstTime = false;
    if (!m_manager || row < 0 || size_t(row) >= m_lines.size())
        return true;
    CashFlowLine& line = m_lines[size_t(row)];
    const QString now = sectionString(section);
    // Picking 4 for a row without a section compares empty with empty and skips the write.
    if (now == line.categoryString)
        return true;
    if (firstTime)
        *firstTime = line.categoryString.isEmpty() && !now.isEmpty();
    line.categoryString = now;
    return save(error);
}

// Every section rebuilt from the rows and written whole.
bool PrefsCashFlowPaneModel::save(QString* error) {
    m_manager->m_CleanUpSectionArray(true);
    for (const CashFlowLine& line : m_lines)
        m_manager->m_AddAccountToSection(line.account, line.delCount, sectionOfString(line.categoryString));
    const auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    bool written = false;
    if (connection) {
        store::TFCoreDataAccessHelper::beginTransactionWithConnection(*connection);
        written = m_manager->m_WriteSectionList(*connection);
        // The end call stands left of && so that the transaction is closed even when the write
        // failed.
        written =
            !store::TFCoreDataAccessHelper::endTransactionWithConnection(*connection, written).isSet() &&
            written;
    }
    if (!written && error)
        *error = loc("The cash flow classification could not be saved in the company file.");
    return written;
}

} // namespace setup
