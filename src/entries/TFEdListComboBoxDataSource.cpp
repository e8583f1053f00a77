/*
 * Feeds the picker from one of two sources: a list, kept as an id and a view, or a criteria
 * result. Choosing one clears the other, and every change of source or type filter drops the
 * strings, so the next load rebuilds them. On loading, the active entries are collected, filtered
 * by type for accounts and items, and passed to the base class, which derives levels and widths.
 * The same source decides how typed names are added, how the chosen name is turned into a record
 * number and which list window opens.
 */
#include "entries/TFEdListComboBoxDataSource.h"

#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCritResult.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "objects/EdListItem.h"
#include "objects/ObjectsMgr.h"
#include "transactions/engine/AccntTypeGroups.h"

namespace entries {

namespace {

// The criterion every account (every item) meets.
constexpr int16_t kEveryType = 16;
// The warning shown when a name is typed into a picker of a criteria result.
constexpr int32_t kWarnCannotAddToCriteria = 9;
// Kind of question the names list asks when adding a typed name.
constexpr int16_t kAddNameKind = 3;

} // namespace

// Both filters start with the criterion that every type meets, so nothing is left out until a host
// narrows them.
TFEdListComboBoxDataSource::TFEdListComboBoxDataSource()
    : m_accountTypes{kEveryType}, m_itemTypes{kEveryType} {}

void TFEdListComboBoxDataSource::setEdList(const EdListType* list, int8_t view) {
    // A null list gives the id 0, for which edList() returns null and no strings are loaded.
    m_listId = list ? list->listId : 0;
    m_critRes.reset();
    m_edListView = view;
    setEdListType(m_listId);
    dropLists();
}

void TFEdListComboBoxDataSource::setEdList(const EdListType* list, int8_t view,
                                           int8_t defaultCreationViewType) {
    // The extra view type is used only when tryAddingNewItem() creates an entry; the shown rows
    // depend on the first view alone.
    setEdList(list, view);
    m_defaultCreationViewType = defaultCreationViewType;
}

void TFEdListComboBoxDataSource::setEdListCritRes(std::shared_ptr<EdListCritResult> critRes) {
    // With the id at 0, edList() returns null and the strings come from the criteria result.
    m_listId = 0;
    m_critRes = std::move(critRes);
    m_edListView = 0;
    const EdListType* over = m_critRes ? m_critRes->critList() : nullptr;
    // The type of the underlying list is still recorded, as change notices and the type filters go
    // by it.
    setEdListType(over ? over->listId : 0);
    dropLists();
}

// The filter is applied while the strings are built, hence the drop. An empty list of types turns
// filtering off.
void TFEdListComboBoxDataSource::setAccountTypes(QList<int16_t> types) {
    m_accountTypes = std::move(types);
    dropLists();
}

void TFEdListComboBoxDataSource::setItemTypes(QList<int16_t> types) {
    m_itemTypes = std::move(types);
    dropLists();
}

// The list is looked up by its id at each call; no pointer to it is stored.
EdListType* TFEdListComboBoxDataSource::edList() const {
    return m_listId > 0 ? EdListTypeToList(m_listId) : nullptr;
}

// ---- Strings ----------------------------------------------------------------------------------------------

QStringList TFEdListComboBoxDataSource::edlistStrings(QHash<QString, QString>& column2, int8_t view) const {
    QStringList names;
    QHash<QString, QString> kinds;
    // An entry with empty pop-up text is skipped. The second column is keyed by full name, so it
    // does not depend on row order.
    auto take = [&](const QString& popupText, const QString& fullName) {
        if (popupText.isEmpty())
            return;
        names << fullName;
        const qsizetype tab = popupText.indexOf(u'\t');
        if (tab >= 0) {
            const qsizetype next = popupText.indexOf(u'\t', tab + 1);
            // Takes the text between the first and second tab, or up to the end if there is only
            // one: "Fuel\tExpense\t12" gives "Expense".
            kinds.insert(fullName, popupText.mid(tab + 1, next < 0 ? -1 : next - tab - 1));
        }
    };
    if (EdListType* list = edList()) {
        const int16_t count = EdListViewSize(list, view);
        names.reserve(count);
        // Rows of a view count from 1. Each is first turned into an index position, as the active
        // check works on positions while the texts are read by view row.
        for (int16_t n = 1; n <= count; ++n) {
            const int16_t position = EdListViewToIndex(list, n, view, false);
            if (!EdListIsIndexActive(list, position, kEdListDisplayIndex))
                continue;
            take(EdListIndexToNSString(list, view, n, 2, false),
                 EdListIndexToNSString(list, view, n, 1, false));
        }
    } else if (m_critRes) {
        EdListType* over = m_critRes->critList();
        const int32_t count = m_critRes->critRowCount(true, false);
        const int32_t crits = m_critRes->critRowCount(false, false);
        for (int32_t row = 0; row < count; ++row) {
            // The rows before this point are the criteria themselves and are always taken; only
            // the entries after them are checked for being active.
            if (row >= crits) {
                const int32_t rec = m_critRes->critItemToRecNum(m_critRes->critRowToItem(row, false));
                if (!EdListIsItemActive(nullptr, over, int16_t(rec)))
                    continue;
            }
            take(m_critRes->critRowText(row, 2, false), m_critRes->critRowText(row, 1, false));
        }
    }
    column2 = std::move(kinds);
    return names;
}

// Collects the names, filters them by type and only then lets the base class derive its data. Only
// the accounts list and the items list are filtered.
void TFEdListComboBoxDataSource::initOriginalList() {
    QHash<QString, QString> column2;
    QStringList names = edlistStrings(column2, m_edListView);
    EdListType* list = edList() ? edList() : (m_critRes ? m_critRes->critList() : nullptr);
    const int16_t listId = edListType();
    if (list && listId == kAccntsListID && !m_accountTypes.isEmpty()) {
        QStringList kept;
        kept.reserve(names.size());
        for (const QString& name : names) {
            const int16_t rec = EdListStringToItem(list, m_edListView, name, kSearchExact);
            // A name that cannot be traced to a record has no type to test, so it stays in the
            // list.
            if (rec < 1) {
                kept << name;
                continue;
            }
            const auto type = int16_t(list->proc(0, kEdProcGetItemType, rec, 0, 0));
            // Meeting one of the wanted types is enough.
            if (std::any_of(m_accountTypes.cbegin(), m_accountTypes.cend(),
                            [type](int16_t crit) { return DoAccntTypesMatch(type, crit); }))
                kept << name;
        }
        names = std::move(kept);
    } else if (list && listId == kItemsListID && !m_itemTypes.isEmpty()) {
        QStringList kept;
        kept.reserve(names.size());
        for (const QString& name : names) {
            const int16_t rec = EdListFullPath2ItemID(list, name, m_edListView);
            // The same rule as for accounts: a name without a record is kept.
            if (rec < 1) {
                kept << name;
                continue;
            }
            const auto type = int16_t(list->proc(0, kEdProcGetItemType, rec, 0, 0));
            if (std::any_of(m_itemTypes.cbegin(), m_itemTypes.cend(),
                            [type](int16_t crit) { return DoItemTypesMatch(type, crit); }))
                kept << name;
        }
        names = std::move(kept);
    }
    // The strings must be in place before the base method runs, because it splits and measures
    // them. The second column may still hold filtered names; it is looked up by name, so they do
    // not shift any row.
    setOriginalList(std::move(names), std::move(column2));
    TFComboBoxDelegate::initOriginalList();
}

// ---- Adding -----------------------------------------------------------------------------------------------

int32_t TFEdListComboBoxDataSource::tryAddingNewItem(const QString& name) {
    QObject* window = comboBox() ? comboBox()->window() : nullptr;
    int32_t added = -1;
    // A criteria result is a selection from a list and takes no new entries, so the user is warned
    // instead.
    if (m_critRes) {
        TFWarnMsg(kWarnCannotAddToCriteria, window);
        return -1;
    }
    EdListType* list = edList();
    if (!list) {
        // A host that set no list: report it and go on without adding.
        TF_ERROR(kEdListErrZeroListID, 0, 1);
        return -1;
    }
    // The names list has its own way of adding, which takes a default name type; other lists add
    // through their own method with the view and the creation type.
    if (list->listId == kNamesListID)
        added = EdListAddTypedName(list, 0, int16_t(m_defaultNewNameType), window, kAddNameKind, name, 0);
    else
        added = list->TryAddingItem(m_edListView, m_defaultCreationViewType, name, window);
    // Makes the new entry part of the strings at once, if they were loaded.
    if (added > 0)
        unconditionalReloadComboList();
    return added;
}

QString TFEdListComboBoxDataSource::pathNameOfAddedItem(int32_t recNum) const {
    const auto cls = objects::ObjectsMgr::objectClassForEdlistType(edListType());
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    // A list type without an object class, a missing manager or an unknown record all lead to an
    // empty path, and the caller then leaves the typed text in the field.
    const objects::EdListItemPtr entry =
        cls && mgr ? mgr->lookupObjectOfClass(*cls, qint16(recNum)) : nullptr;
    return entry ? entry->pathName() : QString();
}

// ---- The chosen record ------------------------------------------------------------------------------------

int32_t TFEdListComboBoxDataSource::lastSelectedEdListItemIndex() const {
    const ComboControl* control = comboBox();
    const int row = control ? control->selectedRow() : -1;
    QString text;
    // While the pop-up is open the highlighted row counts, as the field still holds the earlier
    // text; once it is closed the field's text counts.
    if (popUpIsDisplayed() && row >= 0)
        text = objectValueForItemAtIndex(row);
    else if (control)
        text = control->text();
    // A criteria result is resolved by row only, never by text, so without a selected row there is
    // no record.
    if (m_critRes) {
        if (row < 0)
            return 0;
        const int32_t rec = m_critRes->critItemToRecNum(m_critRes->critRowToItem(row, true));
        return rec < 0 ? 0 : rec;
    }
    if (text.isEmpty())
        return 0;
    const int16_t rec = EdListStringToItem(edList(), m_edListView, text, kSearchExact);
    return rec > 0 ? rec : 0;
}

std::pair<int16_t, int16_t> TFEdListComboBoxDataSource::listWindowTarget() const {
    // Employees are shown in the window of the names list, so both the list and the view are
    // replaced.
    if (m_listId == kEmployeesListID)
        return {kNamesListID, 3};
    return {m_listId, m_edListView};
}

void TFEdListComboBoxDataSource::openListWindow() {
    const auto [listId, view] = listWindowTarget();
    // Nothing opens when the id is 0, as it is for a criteria result.
    if (EdListType* list = listId > 0 ? EdListTypeToList(listId) : nullptr)
        list->proc(view, kEdProcShowListWindow, 0, 0, 0);
}

} // namespace entries
