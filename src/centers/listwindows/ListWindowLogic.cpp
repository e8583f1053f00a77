/*
 * Runs a list window apart from its widgets: it filters the context's entries, arranges them as a
 * node tree, tracks expansion and selection, and carries out commands and drags through the
 * engine. awake() comes first, since it loads the settings and makes the first arrangement. Most
 * changes then end in rearrange(), which leads through arrange() and arrangedObjectsChanged() to
 * updateSelection(), where the view is told. Selection and undo steps hold entries, and expansion
 * holds item IDs, rather than nodes, so they carry over from one arrangement to the next.
 */
#include "centers/listwindows/ListWindowLogic.h"

#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListPopup.h"
#include "records/AccountRecords.h"
#include "store/KeyValuePredicate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>

namespace centers {

namespace {

QString tr(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}
QString format(const char* text, const QString& name) {
    return tr(text).arg(name);
}

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// A dictionary of the user defaults; anything else under the key counts as an empty one.
QVariantMap dictionaryForKey(const QString& key) {
    const QVariant v = defaults().objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

} // namespace

// ---- Settings ------------------------------------------------------------------------------------------

namespace ListWindowSettings {

// For the prefix "Item" the keys are "ItemListViewSelection", "ItemListSortDescriptorsKey",
// "ItemListFlatMode" and "ItemList:", the last being completed with the company's UUID. These are
// the names under which settings are stored, so changing one leaves the users' saved choices
// unread.
Keys keysForPrefix(const QString& prefix) {
    return {prefix + QStringLiteral("ListViewSelection"), prefix + QStringLiteral("ListSortDescriptorsKey"),
            prefix + QStringLiteral("ListFlatMode"), prefix + QStringLiteral("List:")};
}
QString autoSaveName(const Keys& keys, const QString& companyUUID) {
    return keys.autoSavePrefix + companyUUID;
}
QString autoSaveName(const QString& prefix, const QString& companyUUID) {
    return autoSaveName(keysForPrefix(prefix), companyUUID);
}

// The limit of 3 matches the three standard filters (all, active, inactive); anything missing or
// out of range reads as 0, all entries.
unsigned viewSelection(const Keys& keys, const QString& companyUUID) {
    return storedViewSelection(keys, companyUUID, 3).value_or(0u);
}

// The choices of all companies sit in one dictionary, keyed by UUID. The value is read as a wide
// integer and checked before it is narrowed, so an oversized number cannot wrap into a valid
// index. With a count of 3 a stored 2 is returned, while 3, -1 or a text that is no number gives
// no value.
std::optional<unsigned> storedViewSelection(const Keys& keys, const QString& companyUUID, unsigned count) {
    bool ok = false;
    const qlonglong v = dictionaryForKey(keys.viewSelection).value(companyUUID).toLongLong(&ok);
    return ok && v >= 0 && v < qlonglong(count) ? std::optional<unsigned>(unsigned(v)) : std::nullopt;
}

void setViewSelection(const Keys& keys, const QString& companyUUID, unsigned index) {
    // The other companies' choices stay as they are.
    QVariantMap all = dictionaryForKey(keys.viewSelection);
    all.insert(companyUUID, index);
    defaults().setObject(keys.viewSelection, all);
}

// Reads the saved order whole or not at all: one element with an unknown key, a wrong type or an
// unregistered comparison rejects the entire list. An empty list gives no value either, and that
// is how manual order is stored, so awake() falls back to manual order in both cases.
std::optional<QList<store::SortDescriptor>> sortDescriptors(const Keys& keys, const QString& companyUUID,
                                                            const QStringList& allowedKeys) {
    const QVariant saved = dictionaryForKey(keys.sortDescriptors).value(companyUUID);
    if (saved.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(saved.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<store::SortDescriptor> sort;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonValue key = o.value(QLatin1String("key"));
        const QJsonValue ascending = o.value(QLatin1String("ascending"));
        const QJsonValue comparison = o.value(QLatin1String("comparison"));
        if (!v.isObject() || !key.isString() || !allowedKeys.contains(key.toString()) ||
            !ascending.isBool() ||
            !(comparison.isString() || comparison.isUndefined() || comparison.isNull()))
            return std::nullopt;
        const QString cmp = comparison.toString();
        if (!cmp.isEmpty() && !store::collation(cmp))
            return std::nullopt;
        sort.push_back({key.toString(), ascending.toBool(), cmp});
    }
    if (sort.isEmpty())
        return std::nullopt;
    return sort;
}

// The order is kept as a compact JSON text inside the dictionary of companies, the form
// sortDescriptors() expects. The three member names must stay the same in both methods.
void setSortDescriptors(const Keys& keys, const QString& companyUUID,
                        const QList<store::SortDescriptor>& sort) {
    QJsonArray array;
    for (const store::SortDescriptor& d : sort)
        array.append(QJsonObject{{QStringLiteral("key"), d.keyPath},
                                 {QStringLiteral("ascending"), d.ascending},
                                 {QStringLiteral("comparison"), d.comparison}});
    QVariantMap all = dictionaryForKey(keys.sortDescriptors);
    all.insert(companyUUID, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    defaults().setObject(keys.sortDescriptors, all);
}

// Flat mode is one setting for all companies, unlike the view filter and the sort order, which are
// kept for each company.
bool flatMode(const Keys& keys) {
    return defaults().boolForKey(keys.flatMode);
}
void setFlatMode(const Keys& keys, bool flat) {
    defaults().setObject(keys.flatMode, flat);
}
void saveOutlineState(const QString& name, const QByteArray& headerState, const QList<qint16>& expanded) {
    QVariantList ids;
    for (qint16 id : expanded)
        ids << int(id);
    // The header state is raw bytes and is stored as Base64 text; outlineState() looks for exactly
    // these two names and value types.
    defaults().setObject(name,
                         QVariantMap{{QStringLiteral("header"), QString::fromLatin1(headerState.toBase64())},
                                     {QStringLiteral("expanded"), ids}});
}

// Both results are cleared first, so a false return leaves them empty. A damaged header or a wrong
// type fails the whole read, while a bad ID is merely skipped.
bool outlineState(const QString& name, QByteArray& headerState, QList<qint16>& expanded) {
    headerState.clear();
    expanded.clear();
    const QVariant v = defaults().objectForKey(name);
    if (v.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap m = v.toMap();
    const QVariant header = m.value(QStringLiteral("header"));
    const QVariant ids = m.value(QStringLiteral("expanded"));
    if (header.typeId() != QMetaType::QString || ids.typeId() != QMetaType::QVariantList)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(header.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    headerState = *decoded;
    for (const QVariant& id : ids.toList()) {
        bool ok = false;
        const int n = id.toInt(&ok);
        // The range is tested before the cast to 16 bits: 65537 would otherwise turn into ID 1.
        // IDs of 0 or below are dropped as well, as they name no listed entry.
        if (ok && n > 0 && n <= 32767)
            expanded << qint16(n);
    }
    return true;
}

void registerDefaults(const Keys& keys) {
    defaults().registerDefaults({{keys.flatMode, false}});
}

} // namespace ListWindowSettings

// ---- Life ----------------------------------------------------------------------------------------------

ListWindowLogic::ListWindowLogic(ListWindowContext context, ListWindowView& view)
    : m_context(std::move(context)), m_view(view), m_proxies(m_context.parentOf),
      m_sorting(QStringLiteral("name"), QStringLiteral("pathName")) {}

ListWindowLogic::~ListWindowLogic() = default;

// "ItemList" becomes "Item", because keysForPrefix() adds "List" to the keys again. A layout name
// without that ending is used as it is.
QString ListWindowLogic::settingsPrefix() const {
    QString name = layoutName();
    if (name.endsWith(QLatin1String("List")))
        name.chop(4);
    return name;
}

ListWindowSettings::Keys ListWindowLogic::settingsKeys() const {
    return ListWindowSettings::keysForPrefix(settingsPrefix());
}

// This work cannot be done in the constructor, because the layout name and list ID come from
// overrides that a base constructor does not reach. A second call does nothing.
void ListWindowLogic::awake() {
    if (m_awake)
        return;
    m_awake = true;
    m_sorting = TreeArrangementController(hierarchicalNameKey(), flatNameKey());
    // The titles must be in place before the stored filter is read, since their number is the
    // limit for a valid index.
    m_filterNames = viewFilterTitles();
    const ListWindowSettings::Keys keys = settingsKeys();
    ListWindowSettings::registerDefaults(keys);
    m_viewSelection =
        ListWindowSettings::storedViewSelection(keys, m_context.companyUUID, unsigned(m_filterNames.size()))
            .value_or(defaultViewSelection());
    // Only keys the window can sort by are accepted from the settings; without a usable saved
    // order the window starts in manual order.
    if (auto sort = ListWindowSettings::sortDescriptors(keys, m_context.companyUUID, sortableKeys()))
        m_sorting.setSortDescriptors(*sort);
    else
        m_sorting.setManualSortModeSelected(true, {});
    const bool flat = ListWindowSettings::flatMode(keys);
    m_proxies.setFlatMode(flat);
    m_autosaveExpanded = !flat;
    // The list's own flag is kept equal to the window's mode, here and in setFlatMode().
    if (EdListType* list = EdListTypeToList(displayedObjectListId()))
        list->flatDisplay = flat;
    arrange();
    // The first visible row starts out selected. The rows exist only after arrange(), and an empty
    // list leaves the selection empty.
    const std::vector<ObjectFilterProxy*> rows = visibleRows();
    m_selected.clear();
    if (!rows.empty())
        m_selected.push_back(rows.front()->representedObject());
    updateSelection();
}

// The recorded undo steps call back into this object, so they must not outlive the window's work;
// a drag still pending is forgotten too.
void ListWindowLogic::windowWillClose() {
    m_undo.removeAllActions();
    m_dragged.reset();
}

// ---- Arrangement ---------------------------------------------------------------------------------------

void ListWindowLogic::arrange(bool searchOnly) {
    // Every arrangement starts from the full set of entries and filters it anew. The search
    // predicate is built once for the pass, and where KeyTextMatch can express it, passesSearch()
    // takes that quicker way.
    willArrange();
    std::vector<EdListItemPtr> all = m_context.entries ? m_context.entries() : std::vector<EdListItemPtr>{};
    const std::optional<store::Predicate> search = searchFilterPredicate();
    const std::optional<store::KeyTextMatch> match = search ? store::KeyTextMatch::of(*search) : std::nullopt;
    // The folded texts kept in m_searchKeys are good for one key and one set of options. Switching
    // between flat and hierarchical mode can change the key searched, and texts folded for the old
    // key must then go.
    if (match && (match->keyPath() != m_searchKeyPath || match->options() != m_searchKeyOptions)) {
        m_searchKeys.clear();
        m_searchKeyPath = match->keyPath();
        m_searchKeyOptions = match->options();
    }
    m_arrangedUnderSearch = search.has_value();
    std::vector<EdListItemPtr> shown;
    shown.reserve(all.size());
    for (EdListItemPtr& e : all) {
        if (e && passesFilters(*e, search, match))
            shown.push_back(std::move(e));
    }
    // Nothing else changed since the last arrangement (every other change arranges in full): its nodes
    // stand.
    if (!searchOnly || shown != m_arrangedFrom) {
        // The view is warned before the nodes are touched, since it may hold pointers to them.
        // Sorting reorders the nodes, so it belongs inside the same pair of calls.
        m_view.beginRearrange();
        m_proxies.arrangeObjects(shown);
        m_sorting.arrangeObjects(m_proxies);
        m_view.endRearrange();
        m_arrangedFrom = std::move(shown);
    }
    // This runs even when the nodes were left as they are, because a change of search text still
    // has to update the expansion and selection.
    arrangedObjectsChanged();
}

// The view filter comes first; the search is tried only on entries it lets through, and without a
// search that filter alone decides.
bool ListWindowLogic::passesFilters(const EdListItem& entry, const std::optional<store::Predicate>& search,
                                    const std::optional<store::KeyTextMatch>& match) {
    return passesViewFilter(entry, m_viewSelection) && (!search || passesSearch(entry, *search, match));
}

bool ListWindowLogic::passesFilters(const EdListItem& entry) {
    const std::optional<store::Predicate> search = searchFilterPredicate();
    const std::optional<store::KeyTextMatch> match = search ? store::KeyTextMatch::of(*search) : std::nullopt;
    if (passesFilters(entry, search, match))
        return true;
    // Only flat mode needs the further look. Take an inactive parent renamed to "Tools" under the
    // Active filter: the parent stays hidden, yet its active child may now match a search for
    // "Tools" through its full name.
    if (!search || !flatMode() || !m_context.entries || !m_context.parentOf)
        return false;
    // A full name holds the names above it: a rename can let an entry below in.
    const auto under = [&](const EdListItem& e) {
        // The walk starts at the candidate's parent, so the renamed entry does not count as lying
        // under itself.
        for (EdListItemPtr up = m_context.parentOf(e); up; up = m_context.parentOf(*up))
            if (up.get() == &entry)
                return true;
        return false;
    };
    const std::vector<EdListItemPtr> all = m_context.entries();
    return std::any_of(all.begin(), all.end(), [&](const EdListItemPtr& e) {
        return e && under(*e) && passesFilters(*e, search, match);
    });
}

bool ListWindowLogic::passesSearch(const EdListItem& entry, const store::Predicate& search,
                                   const std::optional<store::KeyTextMatch>& match) {
    // A predicate that KeyTextMatch cannot express is evaluated in full, with the entry's values
    // read key by key as the predicate asks for them.
    if (!match)
        return store::evaluatePredicate(search,
                                        [&entry](const QString& key) { return entry.valueForKey(key); });
    const QVariant value = entry.valueForKey(match->keyPath());
    // Values that are null or no text go straight to the matcher and are not kept, since there is
    // nothing to fold.
    if (value.typeId() != QMetaType::QString || value.isNull())
        return match->matches(value);
    const QString text = value.toString();
    // The entry's address is the key, and the text it was folded from is kept beside it. Comparing
    // that text catches a rename: the old folded form is then replaced instead of being matched.
    const auto kept = m_searchKeys.find(&entry);
    if (kept != m_searchKeys.end() && kept->text == text)
        return match->matchesFolded(kept->folded);
    const QString folded = match->fold(text);
    m_searchKeys.insert(&entry, {text, folded});
    return match->matchesFolded(folded);
}

void ListWindowLogic::rearrange() {
    arrange();
}

// Acts on the search state set by predicateChanged() and sets it back to 0. When a search has
// begun (1) or changed (2), everything is expanded so that matches deep in the tree show, and the
// selection is emptied while m_lastSelected keeps the earlier one.
void ListWindowLogic::arrangedObjectsChanged() {
    if (m_searchState == 1 || m_searchState == 2) {
        expandAll();
        m_selected.clear();
        m_searchState = 0;
    } else {
        // A search can still stand although its text did not change, as when an entry was edited.
        // Entries may have become parents in the meantime, so all are expanded again.
        if (searchFilterPredicate()) {
            expandAll();
        } else {
            // After a search ends (3) the tree folds up again. This comes before the selection is
            // put back, because updateSelection() then opens just the branches leading to it.
            if (m_searchState == 3)
                collapseAll();
            m_autosaveExpanded = !flatMode();
        }
        m_searchState = 0;
        // Remembered entries that are no longer listed are left out. If none remains, m_selected
        // is not touched here, and updateSelection() removes whatever has no row.
        if (!m_lastSelected.empty()) {
            std::vector<EdListItemPtr> still;
            for (const EdListItemPtr& e : m_lastSelected)
                if (nodeFor(e.get()))
                    still.push_back(e);
            if (!still.empty())
                m_selected = std::move(still);
        }
    }
    updateSelection();
}

// Lists the nodes in the order the rows appear. With A expanded and holding A1, followed by B, the
// result is A, A1, B; with A collapsed it is A, B.
std::vector<ObjectFilterProxy*> ListWindowLogic::visibleRows() const {
    std::vector<ObjectFilterProxy*> rows;
    rows.reserve(size_t(m_proxies.representedObjectMap().size()));
    // Depth first without recursion: a deep list cannot exhaust the stack.
    std::vector<std::pair<const std::vector<ObjectFilterProxy*>*, size_t>> stack{{&root()->childNodes(), 0}};
    while (!stack.empty()) {
        auto& [level, i] = stack.back();
        if (i >= level->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before anything is pushed: level and i refer to the stack's last
        // element, and a push may move the stack's storage and leave them dangling.
        ObjectFilterProxy* node = (*level)[i++];
        rows.push_back(node);
        if (!node->isLeaf() && isExpanded(node))
            stack.push_back({&node->childNodes(), 0});
    }
    return rows;
}

// Walks the visible rows, so an entry under a collapsed parent gives -1 just like one that is not
// listed.
int ListWindowLogic::rowOf(const ObjectFilterProxy* node) const {
    const std::vector<ObjectFilterProxy*> rows = visibleRows();
    const auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

EdListItemPtr ListWindowLogic::itemForRow(int row) const {
    const std::vector<ObjectFilterProxy*> rows = visibleRows();
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)]->representedObject() : nullptr;
}

bool ListWindowLogic::isExpanded(const ObjectFilterProxy* node) const {
    return node && node->representedObject() && m_expanded.contains(node->representedObject()->itemID());
}

// With a lookup the walk goes over the expanded IDs, without one over every node. IDs whose
// entries are filtered out or have no children are skipped but stay in m_expanded, so they open
// again when they return. The order of the result is not defined.
std::vector<ObjectFilterProxy*> ListWindowLogic::expandedNodes() const {
    std::vector<ObjectFilterProxy*> out;
    if (!m_context.lookup) {
        for (auto it = m_proxies.representedObjectMap().cbegin();
             it != m_proxies.representedObjectMap().cend(); ++it)
            if (!it.value()->isLeaf() && isExpanded(it.value()))
                out.push_back(it.value());
        return out;
    }
    out.reserve(size_t(m_expanded.size()));
    for (qint16 id : m_expanded) {
        const EdListItemPtr entry = m_context.lookup(id);
        ObjectFilterProxy* node = entry ? nodeFor(entry.get()) : nullptr;
        if (node && !node->isLeaf())
            out.push_back(node);
    }
    return out;
}

// Records the state without telling the view, unlike expandAll() and collapseAll(). A node without
// an entry, such as the root, is ignored.
void ListWindowLogic::setExpanded(const ObjectFilterProxy* node, bool expanded) {
    if (!node || !node->representedObject())
        return;
    if (expanded)
        m_expanded.insert(node->representedObject()->itemID());
    else
        m_expanded.remove(node->representedObject()->itemID());
}

// IDs are added to those already kept, so entries hidden by a filter keep their state. Leaves are
// left out, having nothing to open.
void ListWindowLogic::expandAll() {
    for (auto it = m_proxies.representedObjectMap().cbegin(); it != m_proxies.representedObjectMap().cend();
         ++it)
        if (!it.value()->isLeaf())
            m_expanded.insert(it.key()->itemID());
    m_view.expansionChanged();
}

void ListWindowLogic::collapseAll() {
    m_expanded.clear();
    m_view.expansionChanged();
}

// Begins at the parent, so the node itself does not open, and stops at the root, which has no
// entry. A null node is allowed and does nothing. The caller has to tell the view, as
// updateSelection() does.
void ListWindowLogic::expandAncestorProxiesForChild(const ObjectFilterProxy* node) {
    for (const ObjectFilterProxy* up = node ? node->parentNode() : nullptr; up && up->representedObject();
         up = up->parentNode())
        m_expanded.insert(up->representedObject()->itemID());
}

// The set has no fixed order; sorting makes the same expansion always give the same list.
QList<qint16> ListWindowLogic::expandedItemIDs() const {
    QList<qint16> ids(m_expanded.begin(), m_expanded.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Adds to what is already expanded instead of replacing it. IDs without a listed entry do no harm,
// since expansion is looked up by the ID of an existing node.
void ListWindowLogic::restoreExpandedItemIDs(const QList<qint16>& ids) {
    for (qint16 id : ids)
        if (id > 0)
            m_expanded.insert(id);
    m_view.expansionChanged();
}

// ---- Filters, search and modes -------------------------------------------------------------------------

QStringList ListWindowLogic::viewFilterTitles() const {
    const QString plural = displayedObjectMenuNamePlural();
    return {format("All %1", plural), format("Active %1", plural), format("Inactive %1", plural)};
}

// The index is a position in viewFilterTitles(): 1 wants active entries and 2 inactive ones, while
// 0 and any higher index let the entry pass. The order of the titles and this test must therefore
// change together.
bool ListWindowLogic::passesViewFilter(const EdListItem& entry, unsigned index) const {
    return !((index == 1 && !entry.getIsActive()) || (index == 2 && entry.getIsActive()));
}

// An index past the titles is ignored, so no value is saved that awake() would reject against the
// same number of titles.
void ListWindowLogic::setViewSelection(unsigned index) {
    if (index >= unsigned(m_filterNames.size()))
        return;
    m_viewSelection = index;
    ListWindowSettings::setViewSelection(settingsKeys(), m_context.companyUUID, index);
    rearrange();
}

void ListWindowLogic::setSearchString(const QString& text) {
    // The old predicate has to be taken before the text changes, as predicateChanged() compares
    // the two to tell whether a search began, changed or ended. The arrangement that follows then
    // acts on that state.
    const std::optional<store::Predicate> before = searchFilterPredicate();
    m_searchString = text;
    predicateChanged(before);
    arrange(true);
}

// Example: with Bolt selected the user types "bo". The state becomes 1, Bolt is remembered and the
// selection emptied by the arrangement. Clearing the text gives state 3; nothing is selected then,
// so the first test leaves Bolt remembered, and the arrangement selects it again.
void ListWindowLogic::predicateChanged(const std::optional<store::Predicate>& before) {
    if (!m_selected.empty())
        m_lastSelected = m_selected;
    const bool had = before.has_value();
    const bool has = searchFilterPredicate().has_value();
    if (!had && has) {
        m_searchState = 1;
        m_autosaveExpanded = false;
        // A move cannot be made by dragging under a search, and the recorded ones hold child
        // indexes that count the unfiltered siblings, so they are dropped.
        removeMoveActions();
    } else if (had && has) {
        m_searchState = 2;
    } else if (had && !has) {
        m_searchState = 3;
    }
}

void ListWindowLogic::setFlatMode(bool flat) {
    if (flat == flatMode())
        return;
    ListWindowSettings::setFlatMode(settingsKeys(), flat);
    // Recorded moves hold a parent and a child index, which have no place in a flat arrangement.
    removeMoveActions();
    const std::optional<store::Predicate> before = searchFilterPredicate();
    if (flat) {
        m_autosaveExpanded = false;
        m_proxies.setFlatMode(true);
    } else {
        m_proxies.setFlatMode(false);
        m_autosaveExpanded = true;
    }
    // With a search standing, the switch counts as a changed search and the rows are expanded
    // anew. Without one this call just remembers the selection, so that the arrangement can select
    // the same entries again in the other mode.
    predicateChanged(before);
    if (EdListType* list = EdListTypeToList(displayedObjectListId()))
        list->flatDisplay = flat;
    rearrange();
}

void ListWindowLogic::setManualSortModeSelected(bool manual, const store::SortDescriptor& columnPrototype) {
    m_sorting.setManualSortModeSelected(manual, columnPrototype);
    removeMoveActions();
    // Manual order is saved as an empty list, which sortDescriptors() reports as no saved order,
    // and awake() then chooses manual order again.
    ListWindowSettings::setSortDescriptors(settingsKeys(), m_context.companyUUID,
                                           manual ? QList<store::SortDescriptor>{}
                                                  : m_sorting.sortDescriptors());
    rearrange();
}

void ListWindowLogic::setSortDescriptors(const QList<store::SortDescriptor>& sort) {
    // The mode is asked before and after, because the descriptors given can switch the window
    // between manual and sorted order. The recorded moves are dropped only when that happens.
    const bool wasManual = manualSortModeSelected();
    m_sorting.setSortDescriptors(sort);
    if (wasManual != manualSortModeSelected())
        removeMoveActions();
    ListWindowSettings::setSortDescriptors(settingsKeys(), m_context.companyUUID,
                                           manualSortModeSelected() ? QList<store::SortDescriptor>{} : sort);
    rearrange();
}

// ---- Selection -----------------------------------------------------------------------------------------

void ListWindowLogic::selectionProposed(const std::vector<ObjectFilterProxy*>& nodes) {
    m_selected.clear();
    for (ObjectFilterProxy* n : nodes)
        if (n && n->representedObject())
            m_selected.push_back(n->representedObject());
    // The user has chosen anew, so the remembered selection goes; otherwise the next rearrangement
    // would bring the older entries back.
    m_lastSelected.clear();
}

// Changes the list alone: the view is not told and m_lastSelected stays, so a later rearrangement
// may still replace the entries. replaceSelection() does both.
void ListWindowLogic::setSelectedItems(std::vector<EdListItemPtr> entries) {
    m_selected = std::move(entries);
}

void ListWindowLogic::replaceSelection(std::vector<EdListItemPtr> entries) {
    m_selected = std::move(entries);
    m_lastSelected.clear();
    updateSelection();
}

// Opens every branch that leads to a selected entry, then drops from m_selected the entries
// without a node, such as those a filter hides. Commands therefore act on entries that have a row.
void ListWindowLogic::updateSelection() {
    for (const EdListItemPtr& e : m_selected)
        expandAncestorProxiesForChild(nodeFor(e.get()));
    // A row shows when every node above it is expanded: a walk up, not over the whole tree.
    const auto shown = [this](const ObjectFilterProxy* node) {
        const ObjectFilterProxy* up = node->parentNode();
        for (; up && up->representedObject(); up = up->parentNode())
            if (!isExpanded(up))
                return false;
        return up == root();
    };
    std::vector<EdListItemPtr> kept;
    std::vector<ObjectFilterProxy*> nodes;
    for (const EdListItemPtr& e : m_selected) {
        ObjectFilterProxy* node = nodeFor(e.get());
        if (!node || !shown(node))
            continue;
        kept.push_back(e);
        nodes.push_back(node);
    }
    m_selected = std::move(kept);
    // The view hears of the expansion first: the rows to be highlighted must be open before
    // showSelection() names them.
    m_view.expansionChanged();
    m_view.showSelection(nodes);
}

void ListWindowLogic::contextMenuOpenedOnRow(const ObjectFilterProxy* node) {
    if (!node || !node->representedObject())
        return;
    // Opening the menu on a row that is already selected keeps a selection of several entries, so
    // the command applies to them all. On any other row the selection becomes that row alone.
    const EdListItemPtr& entry = node->representedObject();
    if (std::find(m_selected.begin(), m_selected.end(), entry) != m_selected.end())
        return;
    m_selected = {entry};
    updateSelection();
}

// Without a rights check everything is allowed. An empty selection passes as well, so commands
// that need an entry must test the count themselves, while printing works with nothing selected.
bool ListWindowLogic::selectionValidForCurrentUser() const {
    if (!m_context.mayUse)
        return true;
    return std::all_of(m_selected.begin(), m_selected.end(),
                       [this](const EdListItemPtr& e) { return m_context.mayUse(*e); });
}

// ---- Template defaults ---------------------------------------------------------------------------------

bool ListWindowLogic::canDragAndDrop() const {
    // Asked for every row drawn: whether the rows were arranged under a search is kept, not rebuilt.
    return !isFlatList() && manualSortModeSelected() && !flatMode() && !m_arrangedUnderSearch;
}

QString ListWindowLogic::rowText(const EdListItem& entry) const {
    return flatMode() ? entry.pathName() : entry.name();
}

QString ListWindowLogic::rowToolTip(const EdListItem&) const {
    return QString();
}

// ---- Menus ---------------------------------------------------------------------------------------------

ListItemValidation ListWindowLogic::validateAction(ListAction action) const {
    const size_t n = m_selected.size();
    const bool valid = selectionValidForCurrentUser();
    const QString singular = displayedObjectMenuName();
    const QString plural = displayedObjectMenuNamePlural();
    ListItemValidation v;
    switch (action) {
    case ListAction::NewObject:
    case ListAction::ShowAllActiveObjects:
        v.enabled = true;
        break;
    // The outputs run through the menu commands' checks, so they are enabled by the same rights.
    case ListAction::SaveAsText:
        v.enabled = valid && m_context.services.output != nullptr;
        break;
    case ListAction::EmailAsPDF:
        v.enabled = valid && m_context.services.output && m_context.services.output->offersEmail();
        break;
    case ListAction::Copy:
        v.enabled = n == 1 && valid;
        v.title = format("Copy %1", singular);
        break;
    case ListAction::Use:
        v.enabled = n == 1 && valid && m_context.services.use;
        break;
    case ListAction::EditSelection:
        v.enabled = n == 1 && valid;
        break;
    case ListAction::Print:
        v.enabled = valid && m_context.services.print;
        v.title = format("Print %1 List...", plural);
        break;
    case ListAction::QuickReport:
        v.enabled = n >= 1 && valid && m_context.services.report;
        break;
    case ListAction::CollapseAll:
    case ListAction::ExpandAll:
        v.enabled = !flatMode();
        break;
    }
    // A title is given only while a menu is open; at other times the answer carries the enabled
    // state alone.
    if (!m_menuOpen)
        v.title.reset();
    return v;
}

ListItemValidation ListWindowLogic::validateCommand(int tag) const {
    const size_t n = m_selected.size();
    const QString singular = displayedObjectMenuName();
    const QString plural = displayedObjectMenuNamePlural();
    ListItemValidation v;
    switch (tag) {
    case ListCmd::Edit:
        v.enabled = n == 1 && selectionValidForCurrentUser();
        v.title = format("Edit %1", singular);
        break;
    case ListCmd::New:
        v.enabled = true;
        v.title = format("New %1", singular);
        break;
    case ListCmd::Delete:
        // Delete also needs the outline to have the keyboard focus, so it is disabled while the
        // focus is elsewhere in the window.
        v.enabled = n == 1 && m_view.outlineIsFirstResponder() && selectionValidForCurrentUser();
        v.title = format("Delete %1", singular);
        break;
    case ListCmd::Resort:
        v.enabled = !isFlatList();
        break;
    case ListCmd::QuickReport:
        v.enabled = n >= 1 && selectionValidForCurrentUser() && m_context.services.report;
        break;
    case ListCmd::MakeActiveInactive:
        v.enabled = n >= 1 && selectionValidForCurrentUser();
        v.title = activeInactiveTitle();
        break;
    case ListCmd::EmailAsPDF:
        v.enabled = selectionValidForCurrentUser() && m_context.services.output &&
                    m_context.services.output->offersEmail();
        v.title = format("Email %1 List as PDF...", plural);
        break;
    case ListCmd::SaveAsText:
        v.enabled = selectionValidForCurrentUser() && m_context.services.output;
        v.title = format("Save %1 List as Text...", plural);
        break;
    default:
        // A tag not known here is marked as passed on instead of disabled, leaving the answer to
        // someone else. A derived window answers its own tags before calling this method.
        v.passedOn = true;
        return v;
    }
    if (!m_menuOpen)
        v.title.reset();
    return v;
}

// A known command that is not allowed at the moment still returns true: it counts as dealt with.
// False means that the tag is not one of those listed here.
bool ListWindowLogic::handleMenuCommand(int tag) {
    if (!commandAllowed(tag))
        return true;
    switch (tag) {
    case ListCmd::Edit:
        editSelection();
        return true;
    case ListCmd::New:
        newObject();
        return true;
    case ListCmd::Delete:
        deleteObject();
        return true;
    case ListCmd::Resort:
        resortList();
        return true;
    case ListCmd::QuickReport:
        quickReport();
        return true;
    case ListCmd::MakeActiveInactive:
        makeSelectionActiveOrInactive();
        return true;
    case ListCmd::EmailAsPDF:
        emailAsPDF();
        return true;
    case ListCmd::SaveAsText:
        saveAsText();
        return true;
    default:
        return false;
    }
}

void ListWindowLogic::performAction(ListAction action) {
    if (!validateAction(action).enabled)
        return;
    switch (action) {
    case ListAction::NewObject:
        // New and Edit exist as menu commands too, so the command's own check applies in addition
        // to the action's.
        if (commandAllowed(ListCmd::New))
            newObject();
        break;
    case ListAction::SaveAsText:
        saveAsText();
        break;
    case ListAction::EmailAsPDF:
        emailAsPDF();
        break;
    case ListAction::ShowAllActiveObjects:
        break;
    case ListAction::Copy:
        copy();
        // copy() does not report whether it did anything, so its two conditions are repeated here;
        // didCopy() must not run when nothing was copied.
        if (!m_selected.empty() && selectionValidForCurrentUser())
            didCopy(*m_selected.front());
        break;
    case ListAction::Use:
        use();
        break;
    case ListAction::EditSelection:
        if (commandAllowed(ListCmd::Edit))
            editSelection();
        break;
    case ListAction::Print:
        printList();
        break;
    case ListAction::QuickReport:
        quickReport();
        break;
    case ListAction::CollapseAll:
        collapseAll();
        break;
    case ListAction::ExpandAll:
        expandAll();
        break;
    }
}

// One active entry is enough for the title to say Inactive. The rule must agree with
// makeSelectionActiveOrInactive(), or the menu would promise the opposite of what happens.
QString ListWindowLogic::activeInactiveTitle() const {
    const bool anyActive = std::any_of(m_selected.begin(), m_selected.end(),
                                       [](const EdListItemPtr& e) { return e->getIsActive(); });
    return format(anyActive ? "Make %1(s) Inactive" : "Make %1(s) Active", displayedObjectMenuName());
}

// ---- Commands ------------------------------------------------------------------------------------------

void ListWindowLogic::newObject() {
    if (m_context.engine)
        m_context.engine->newEntry(displayedObjectPopUpView(), m_view.windowObject());
}

void ListWindowLogic::editSelection() {
    // With several entries selected the first one is opened; the menu and the button offer Edit
    // for a single entry.
    if (!selectionValidForCurrentUser() || m_selected.empty() || !m_context.engine)
        return;
    m_context.engine->editEntry(m_selected.front()->itemID(), m_view.windowObject());
}

void ListWindowLogic::deleteObject() {
    if (m_selected.empty())
        return;
    const EdListItemPtr entry = m_selected.front();
    // The neighbour takes the selection once the entry is gone; while the question names the entry the
    // highlight stays on it.
    EdListItemPtr neighbour;
    // The neighbour is worked out before the delete, while the entry still has a row: the row
    // above, or for the first row the one below. With rows A, B, C, deleting B selects A and
    // deleting A selects B. A lone row has no neighbour.
    if (ObjectFilterProxy* node = nodeFor(entry.get())) {
        const std::vector<ObjectFilterProxy*> rows = visibleRows();
        const auto it = std::find(rows.begin(), rows.end(), node);
        if (rows.size() >= 2 && it != rows.end()) {
            const size_t row = size_t(it - rows.begin());
            neighbour = rows[row == 0 ? 1 : row - 1]->representedObject();
        }
    }
    const std::optional<QString> error = doDelete(entry);
    if (!error) {
        // Checked again after the delete, since the rearrangement may have left the neighbour
        // without a node.
        if (neighbour && nodeFor(neighbour.get())) {
            m_selected = {neighbour};
            updateSelection();
        }
        return;
    }
    if (error->isEmpty()) {
        // Nothing was deleted: the entry stays the selection.
        m_selected = {entry};
        updateSelection();
    } else {
        m_view.showError(*error);
    }
}

// Three answers are possible: no value when the entry was deleted, an empty text when nothing
// happened and there is nothing to say, and a text to show when the delete failed. The caller
// shows the message, and an engine that gives none is covered by the general commit text.
std::optional<QString> ListWindowLogic::doDelete(const EdListItemPtr& entry) {
    if (!entry || !m_context.engine)
        return QString();
    const ListWindowEngine::DeleteResult result =
        m_context.engine->deleteEntry(entry->itemID(), m_view.windowObject());
    if (result.outcome == ListWindowEngine::DeleteResult::Refused)
        return QString();
    if (result.outcome == ListWindowEngine::DeleteResult::Failed)
        return result.error.isEmpty() ? ListCommitErrorText() : result.error;
    // Positions recorded before the delete may no longer exist.
    removeMoveActions();
    // The delete can be undone only if the engine returned a record of it. The lambda holds the
    // shared record, so it lives as long as the undo step does.
    if (result.record) {
        const UndoHolderPtr record = result.record;
        m_undo.registerUndo(undoDeleteProxy(), [this, record] { undoDelete(record); });
        // The action keeps its name while an undo is running; a new name is set only for a delete
        // made directly or redone.
        if (!m_undo.isUndoing())
            m_undo.setActionName(format("Delete %1", undoEntryName(*entry)).trimmed());
    }
    rearrange();
    return std::nullopt;
}

void ListWindowLogic::undoDelete(const UndoHolderPtr& record) {
    if (!m_context.engine)
        return;
    // undoDelete() and doDelete() each register the other, which is what makes undo and redo
    // alternate. If the engine could not commit, no further step is registered.
    const ListWindowEngine::UndeleteResult result = m_context.engine->undoDelete(record);
    if (!result.committed) {
        if (!result.error.isEmpty())
            m_view.showError(result.error);
        return;
    }
    // The entry is fetched again by the ID the engine reports, and the next step refers to that
    // object instead of the one deleted before.
    const EdListItemPtr entry =
        result.itemID > 0 && m_context.lookup ? m_context.lookup(result.itemID) : EdListItemPtr();
    if (!entry)
        return; // nothing to delete again
    m_undo.registerUndo(undoDeleteProxy(), [this, entry] {
        const std::optional<QString> error = doDelete(entry);
        if (error && !error->isEmpty())
            m_view.showError(*error);
    });
    rearrange();
}

void ListWindowLogic::makeSelectionActiveOrInactive() {
    if (m_selected.empty() || !m_context.engine || !selectionValidForCurrentUser())
        return;
    // Entries are made active only if none of them is active. With one active and two inactive
    // entries selected, all three IDs are sent to be made inactive. An error is shown and the
    // arrangement left as it is.
    const bool makeActive = std::none_of(m_selected.begin(), m_selected.end(),
                                         [](const EdListItemPtr& e) { return e->getIsActive(); });
    std::vector<qint16> ids;
    for (const EdListItemPtr& e : m_selected)
        ids.push_back(e->itemID());
    const QString error = m_context.engine->setActive(ids, makeActive);
    if (!error.isEmpty()) {
        m_view.showError(error);
        return;
    }
    rearrange();
}

void ListWindowLogic::resortList() {
    if (isFlatList() || !m_context.engine)
        return;
    const ListWindowEngine::ResortResult result = m_context.engine->resort(m_view.windowObject());
    switch (result.outcome) {
    case ListWindowEngine::ResortResult::Cancelled:
        return;
    case ListWindowEngine::ResortResult::CommitFailed:
        m_view.showError(result.error.isEmpty() ? ListCommitErrorText() : result.error);
        return;
    case ListWindowEngine::ResortResult::Resorted:
        // Going back to manual order also saves that choice, drops the recorded moves and
        // rearranges, so nothing more is needed to show the new order.
        setManualSortModeSelected(true);
        return;
    }
}

// Puts a reference on the clipboard, not the entry's contents: list, view and the record number of
// the first selected entry. An empty selection or a missing right leaves the earlier clipboard in
// place.
void ListWindowLogic::copy() {
    if (m_selected.empty() || !selectionValidForCurrentUser())
        return;
    EdListScrap& scrap = ihaScrap();
    scrap.listId = displayedObjectListId();
    scrap.view = clipboardView();
    scrap.recNum = m_selected.front()->itemID();
}

void ListWindowLogic::use() {
    pasteSelectionToWindow(nullptr);
}

void ListWindowLogic::pasteSelectionToWindow(QObject* window) {
    ListUseService* service = m_context.services.use;
    if (!service || m_selected.empty() || !selectionValidForCurrentUser())
        return;
    // With no window given, the one behind this list window receives the entry; if there is none,
    // the clipboard has not been touched yet.
    if (!window)
        window = service->windowBehind(m_view.windowObject());
    if (!window)
        return;
    // The user's clipboard survives the hand-off.
    const EdListScrap saved = ihaScrap();
    // The entry travels by way of the clipboard, so copy() has to come before the paste.
    // pasteInto() must read the clipboard before it returns, because the user's own content is put
    // back right after.
    copy();
    service->pasteInto(window);
    ihaScrap() = saved;
}

namespace {

// The entries a quick report covers: each selected entry once and, when asked, its descendants.
std::vector<qint16> reportedItemIDs(const std::vector<EdListItemPtr>& selected, bool descendants) {
    std::vector<qint16> ids;
    QSet<qint16> seen;
    const auto add = [&](qint16 id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    };
    for (const EdListItemPtr& e : selected) {
        add(e->itemID());
        // Descendants are added only when several entries are selected; for one, the report is
        // asked by its ID alone. With entry 4, its child 7 and entry 9 selected, the result is 4,
        // 7, 9: the child appears once, and the first selected entry stays in front.
        if (descendants && selected.size() > 1)
            for (const EdListItem* d : e->descendants())
                add(d->itemID());
    }
    return ids;
}

} // namespace

void ListWindowLogic::quickReport() {
    ListQuickReportService* service = m_context.services.report;
    if (!service || m_selected.empty() || !selectionValidForCurrentUser())
        return;
    // In flat mode descendants are left out, as the rows then stand for themselves. With just
    // entry 4 selected the service receives ID 4, criterion 0 and an empty list; with 4 and 9 it
    // receives ID 4, criterion 1 and both IDs.
    const std::vector<qint16> ids =
        reportedItemIDs(m_selected, quickReportCoversDescendants() && !flatMode());
    const bool several = m_selected.size() > 1;
    service->quickReport(23, displayedObjectListId(), ids.front(), several ? 1 : 0,
                         several ? ids : std::vector<qint16>{});
}

// Works as quickReport() does, with the same IDs and criterion, but the service must also say that
// it offers this report.
void ListWindowLogic::quickOpenBalanceReport() {
    ListQuickReportService* service = m_context.services.report;
    if (!service || !service->offersOpenBalanceReport() || m_selected.empty() ||
        !selectionValidForCurrentUser())
        return;
    const std::vector<qint16> ids =
        reportedItemIDs(m_selected, quickReportCoversDescendants() && !flatMode());
    const bool several = m_selected.size() > 1;
    service->quickOpenBalanceReport(23, displayedObjectListId(), ids.front(), several ? 1 : 0,
                                    several ? ids : std::vector<qint16>{});
}

void ListWindowLogic::preparePrintedPopUp(PopUpList& popup) const {
    // This must run first, because it sets the popupId by which the columns are loaded. A resource
    // without columns gets a single one titled with the object's name, so that there is something
    // to print.
    preparePopUpList(popup);
    popup.columns = LoadPopUpResource(popup.popupId).columns;
    if (popup.columns.empty()) {
        PopUpColumn column;
        column.maxSize = 255;
        column.title = displayedObjectMenuName();
        popup.columns = {column};
    }
}

// Describes the visible rows for printing as they are now: collapsed and filtered entries are left
// out. The indent is the number of entries above a row, so a child of a top-level entry gets 1,
// and in flat mode every row gets 0.
void ListWindowLogic::preparePopUpList(PopUpList& popup) const {
    popup.proc = EdListPopupProc;
    popup.list = EdListTypeToList(displayedObjectListId());
    popup.view = displayedObjectPopUpView();
    popup.popupId = displayedObjectPopUpResID();
    popup.hideInactive = hidesInactive();
    std::vector<qint16> records;
    std::vector<int> indents;
    for (const ObjectFilterProxy* node : visibleRows()) {
        records.push_back(node->representedObject()->itemID());
        int depth = 0;
        if (!flatMode())
            for (const ObjectFilterProxy* up = node->parentNode(); up && up->representedObject();
                 up = up->parentNode())
                ++depth;
        indents.push_back(depth);
    }
    // The functions hold copies of the rows, so a later rearrangement does not shift what is
    // printed. A row outside the range gives record 0 and indent 0.
    popup.windowRowRecord = [records](int32_t row) {
        return row >= 0 && size_t(row) < records.size() ? records[size_t(row)] : qint16(0);
    };
    popup.windowRowIndent = [indents](int32_t row) {
        return row >= 0 && size_t(row) < indents.size() ? indents[size_t(row)] : 0;
    };
}

void ListWindowLogic::printList() {
    if (!m_context.services.print || !selectionValidForCurrentUser())
        return;
    PopUpList popup;
    preparePrintedPopUp(popup);
    // The row count is taken from the same arrangement as the rows in the popup; rearranging
    // between the two would make them disagree.
    m_context.services.print->printList(popup, int32_t(visibleRows().size()), printedListTitle(),
                                        displayedObjectMenuNamePlural() + tr(" List"));
}

void ListWindowLogic::emailAsPDF() {
    if (!m_context.services.output || !m_context.services.output->offersEmail() ||
        !selectionValidForCurrentUser())
        return;
    PopUpList popup;
    preparePrintedPopUp(popup);
    // The first argument tells outputList() which output is wanted: 1 here and 2 in saveAsText().
    // The rest matches what printList() sends.
    m_context.services.output->outputList(1, popup, int32_t(visibleRows().size()), printedListTitle(),
                                          displayedObjectMenuNamePlural() + tr(" List"));
}

void ListWindowLogic::saveAsText() {
    if (!m_context.services.output || !selectionValidForCurrentUser())
        return;
    PopUpList popup;
    preparePrintedPopUp(popup);
    m_context.services.output->outputList(2, popup, int32_t(visibleRows().size()), printedListTitle(),
                                          displayedObjectMenuNamePlural() + tr(" List"));
}

// ---- Drag and drop -------------------------------------------------------------------------------------

bool ListWindowLogic::beginDrag(const std::vector<ObjectFilterProxy*>& nodes) {
    // An earlier drag is forgotten first, so a refused one cannot leave its entry behind for the
    // next drop. Only a single row can be dragged.
    m_dragged.reset();
    if (!canDragAndDrop() || nodes.size() != 1 || !nodes.front() || !nodes.front()->representedObject())
        return false;
    m_dragged = nodes.front()->representedObject();
    return true;
}

// Gives the child indexes from the top down: the second child of the first top-level entry is {0,
// 1}. The root has an empty path, so a path's length is also the node's level, counted from 1.
std::vector<int> ListWindowLogic::indexPathOf(const ObjectFilterProxy* node) const {
    std::vector<int> path;
    for (const ObjectFilterProxy* n = node; n && n->parentNode(); n = n->parentNode())
        path.push_back(n->indexInParent());
    std::reverse(path.begin(), path.end());
    return path;
}

// The reverse of indexPathOf(): an empty path gives the root, and an index out of range gives
// null. moveItem() uses that null to tell a place past the last child from an occupied one.
ObjectFilterProxy* ListWindowLogic::nodeAtPath(const std::vector<int>& path) const {
    ObjectFilterProxy* n = root();
    for (int i : path) {
        if (i < 0 || size_t(i) >= n->childNodes().size())
            return nullptr;
        n = n->childNodes()[size_t(i)];
    }
    return n;
}

// Both arguments may be changed: a parent that is the root becomes null, and a negative index
// becomes a real place. Callers go on with the changed values.
bool ListWindowLogic::validateDrop(ObjectFilterProxy*& parent, int& childIndex) const {
    if (!m_dragged || !canDragAndDrop() || !m_context.engine)
        return false;
    ObjectFilterProxy* node = nodeFor(m_dragged.get());
    if (!node)
        return false;
    if (parent == root())
        parent = nullptr;
    // The parent's path length is the sub-level the entry would get, 0 at the top. With a parent
    // of path length 2 and an entry with two levels below it the sum is 4, which is allowed; a
    // third level below would make 5 and is refused.
    const int depth = parent ? int(indexPathOf(parent).size()) : 0;
    // Every level below the entry counts, inactive entries hidden by the filter too.
    if (depth + m_context.engine->levelsBelow(m_dragged->itemID()) >= 5)
        return false;
    // An entry cannot be dropped on itself or on anything below it, as it would then become its
    // own ancestor.
    for (const ObjectFilterProxy* up = parent; up && up->representedObject(); up = up->parentNode())
        if (up == node)
            return false;
    if (childIndex >= 0 && (parent ? parent : root()) == node->parentNode() &&
        childIndex == node->indexInParent())
        return false;
    if (!dropAllowedUnder(parent))
        return false;
    // A drop on a row makes the entry its first child; a drop on the empty area puts it at the end
    // of the top level.
    if (childIndex < 0)
        childIndex = parent ? 0 : int(root()->childNodes().size());
    return true;
}

bool ListWindowLogic::acceptDrop(ObjectFilterProxy* parent, int childIndex) {
    if (!validateDrop(parent, childIndex))
        return false;
    // The dragged entry is taken out before the move, so one drag leads to one move at most.
    // validateDrop() has already made sure that the entry has a node.
    const EdListItemPtr entry = std::exchange(m_dragged, nullptr);
    ObjectFilterProxy* node = nodeFor(entry.get());
    ObjectFilterProxy* from = node->parentNode();
    return moveItem(entry, from && from->representedObject() ? from->representedObject() : nullptr,
                    node->indexInParent(), parent ? parent->representedObject() : nullptr, childIndex);
}

// Gives the display index of the entry that would stand just before the place. Take A (1) with
// children A1 (2) and A2 (3), then B (4). Place {1} is taken by B and gives 3; {2} lies past B and
// gives 4; {0, 2} lies past A2 and gives 3.
int16_t ListWindowLogic::displayIndexFromIndexPath(const std::vector<int>& path) const {
    ListWindowEngine* engine = m_context.engine;
    if (!engine || path.empty())
        return 0;
    if (ObjectFilterProxy* n = nodeAtPath(path))
        return int16_t(engine->displayIndex(n->representedObject()->itemID()) - 1);
    std::vector<int> p = path;
    if (p.back() > 0) {
        --p.back();
        const ObjectFilterProxy* sibling = nodeAtPath(p);
        if (!sibling)
            return 0;
        const qint16 id = sibling->representedObject()->itemID();
        // The sibling's descendants are counted in the engine, so those hidden by a filter are
        // passed over too and the block is not split.
        return int16_t(engine->displayIndex(id) + engine->descendantCount(id));
    }
    p.pop_back();
    const ObjectFilterProxy* parent = nodeAtPath(p);
    if (!parent || !parent->representedObject())
        return 0;
    // The parent shows no children here, though the engine may know hidden ones; counting them
    // puts the entry after the parent's whole block.
    const qint16 id = parent->representedObject()->itemID();
    return int16_t(engine->displayIndex(id) + engine->descendantCount(id));
}

bool ListWindowLogic::moveItem(const EdListItemPtr& entry, const EdListItemPtr& fromParent,
                               int fromChildIndex, const EdListItemPtr& toParent, int childIndex) {
    ListWindowEngine* engine = m_context.engine;
    ObjectFilterProxy* node = entry ? nodeFor(entry.get()) : nullptr;
    ObjectFilterProxy* toNode = toParent ? nodeFor(toParent.get()) : root();
    // Entries no longer listed: the recorded move cannot be made.
    if (!engine || !node || !toNode || (fromParent && !nodeFor(fromParent.get())))
        return false;
    std::vector<int> path = indexPathOf(toNode);
    path.push_back(childIndex);
    const int16_t from = int16_t(engine->displayIndex(entry->itemID()));
    // The list engine places the entry's block after the entry before the destination when moving up,
    // and after the destination itself when moving down.
    const int16_t after = displayIndexFromIndexPath(path);
    // An answer of 0 is right for the very first place. With a child index above 0 and no node at
    // the place it means that the sibling before it was not found, so the move is given up.
    if (from <= 0 || (after == 0 && !nodeAtPath(path) && childIndex > 0))
        return false;
    ListWindowEngine::Move move;
    move.itemID = entry->itemID();
    move.from = from;
    // Moving up, B at 4 to the very front: after is 0, less than 4, so the target is 1. Moving
    // down, A at 1 to the end behind index 4: after is 4, so the target is 4 itself. The lower
    // limit keeps the target at 1 or more.
    move.to = std::max<int16_t>(after >= from ? after : int16_t(after + 1), 1);
    // The path includes the place itself, so one less is the sub-level: {1} is level 0, the top,
    // and {0, 2} is level 1.
    move.newSubLevel = int16_t(path.size() - 1);
    move.subLevelCount = toParent ? int16_t(indexPathOf(toNode).size()) : int16_t(0);
    move.oldParent = fromParent ? fromParent->itemID() : qint16(0);
    move.newParent = toParent ? toParent->itemID() : qint16(0);
    move.oldChildIndex = fromChildIndex;
    // The drop place counts the entry itself among its old siblings: moving down, it ends one before.
    move.newChildIndex = fromParent == toParent && childIndex > fromChildIndex ? childIndex - 1 : childIndex;
    const int16_t to = move.to, newSubLevel = move.newSubLevel;
    // The window's own rules run inside the engine's move, on the connection it passes in.
    // ItemListLogic, for one, checks the item rules there.
    const ListWindowEngine::MoveResult result =
        engine->moveEntry(move, [this, from, to, newSubLevel](EdListConnection* c) {
            return validateObjectMove(from, to, newSubLevel, c);
        });
    // After a failed commit the rows are arranged again to show the entries as they now stand, and
    // the move counts as dealt with. A refusal leaves the rows alone and returns false, with a
    // message only if the engine gave one.
    if (result.outcome == ListWindowEngine::MoveResult::CommitFailed) {
        m_view.showError(result.error.isEmpty() ? ListCommitErrorText() : result.error);
        rearrange();
        return true;
    }
    if (result.outcome == ListWindowEngine::MoveResult::Refused) {
        if (!result.error.isEmpty())
            m_view.showError(result.error);
        return false;
    }
    // The arrangement below takes its selection from here, so the moved entry ends up selected and
    // its new parents open.
    m_lastSelected = {entry};
    const int newIndex = move.newChildIndex;
    // The undo step swaps the two places and keeps the index where the entry ended, not the drop
    // place; moveItemToIndex() works out the drop place again.
    m_undo.registerUndo(undoMoveProxy(), [this, entry, toParent, newIndex, fromParent, fromChildIndex] {
        moveItemToIndex(entry, toParent, newIndex, fromParent, fromChildIndex);
    });
    if (!m_undo.isUndoing())
        m_undo.setActionName(format("Move %1", undoEntryName(*entry)).trimmed());
    rearrange();
    return true;
}

// Example: an entry dropped at 3 from index 1 ended at 2. Undo goes from 2 to 1, which is upwards,
// so the drop place is 1. Redo goes from 1 to 2 below the same parent, so the drop place has to be
// 3 again.
bool ListWindowLogic::moveItemToIndex(const EdListItemPtr& entry, const EdListItemPtr& fromParent,
                                      int fromIndex, const EdListItemPtr& toParent, int index) {
    // The place is the index the entry ends at; as a drop place below the same parent further down it
    // lies one further, past the entry itself.
    const bool down = fromParent == toParent && index > fromIndex;
    return moveItem(entry, fromParent, fromIndex, toParent, down ? index + 1 : index);
}

// ---- Notices -------------------------------------------------------------------------------------------

void ListWindowLogic::handleAddObject(const EdListItemPtr& entry, bool local) {
    if (!entry || !showsClass(entry->proxyClass()))
        return;
    rearrange();
    // A local entry takes over the selection, provided that the filters let it show. This comes
    // after rearrange(), because the entry has no node before that and the arrangement may bring
    // back the older selection.
    if (local && nodeFor(entry.get())) {
        m_selected = {entry};
        m_lastSelected.clear();
        updateSelection();
    }
}

void ListWindowLogic::handleMutateObject(const EdListItemPtr& entry) {
    if (!entry || !showsClass(entry->proxyClass()))
        return;
    ObjectFilterProxy* node = nodeFor(entry.get());
    if (!node) {
        // Not shown under the search or the view filter: the change may have let it in (new entries and
        // probes are never listed).
        if (entry->itemID() > 0 && passesFilters(*entry))
            rearrange();
        return;
    }
    // Names or totals shown on the parents' rows follow the entry.
    for (ObjectFilterProxy* n = node; n && n->representedObject(); n = n->parentNode())
        m_view.reloadNode(n);
    rearrange();
}

void ListWindowLogic::handleDeleteObject(const EdListItemPtr& entry, bool local) {
    if (!entry || !showsClass(entry->proxyClass()))
        return;
    // The folded texts are filed under the entry's address, which must not stay in use once the
    // entry is gone.
    m_searchKeys.remove(entry.get());
    // Recorded moves rely on positions that such a delete may have shifted. For a local delete
    // made in this window, doDelete() drops them itself.
    if (!local)
        removeMoveActions();
    rearrange();
}

void ListWindowLogic::handleListResort(int32_t listId) {
    if (int16_t(listId) == displayedObjectListId())
        rearrange();
}

void ListWindowLogic::passwordLevelDidChange() {
    rearrange();
}

// Makes one line of a text with several: each line is trimmed and the lines are joined by two
// spaces. The pair of carriage return and line feed is tried first, so it counts as one break. A
// blank line in between is kept as an empty part, which leaves four spaces.
QString OneLineRowText(const QString& text) {
    static const QRegularExpression lineEnd(
        QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\v\\f]"));
    QStringList lines = text.split(lineEnd);
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(QStringLiteral("  "));
}

// Gives null when the entry's record is not a Name. The pointer refers to the entry's own record,
// so it must not be kept longer than the entry.
const Name* ListEntryName(const EdListItem& entry) {
    return dynamic_cast<const Name*>(entry.getEdListItemPtr());
}

} // namespace centers
