/*
 * Implements one entry of a company list: its own copy of the list's record, its place in the
 * tree, its sort position and the values it answers by key. An entry holds its list only as an id
 * and finds the list, the manager and the document anew when asked, so most answers fall back to
 * an empty or neutral value when one of them is absent. Reads by key go through valueForKey(),
 * where a reader registered for the entry's class comes before the answers given here.
 * ManualSortIndexer gives the sort positions of many entries in one pass, sharing the lookups that
 * manualSortIndex() makes for each entry. The current manager comes from a registered source
 * unless a scoped override is in force.
 */
#include "objects/EdListItem.h"

#include "core/base/DateType.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"
#include "objects/TFName.h"
#include "objects/TransactionTargetManager.h"
#include "records/AccountRecords.h"
#include "store/Context.h"

#include <QDebug>
#include <QScopeGuard>

#include <array>
#include <unordered_map>

namespace objects {

namespace {

// A null manager can be forced as well, so `set`, not the pointer, tells whether an override is in
// force.
struct CurrentOverride {
    ObjectsMgr* mgr = nullptr;
    bool set = false;
};
CurrentOverride& currentOverride() {
    static CurrentOverride o;
    return o;
}

// Being local to the function, the source is constructed on first use, so it can be set or asked
// for during the start-up of other static objects.
std::function<ObjectsMgr*()>& currentSource() {
    static std::function<ObjectsMgr*()> source;
    return source;
}

const QString kParentItemID = QStringLiteral("parentItemID");
const QString kParent = QStringLiteral("parent");
const QString kIsActive = QStringLiteral("isActive");
const QString kAncestors = QStringLiteral("ancestors");
const QString kDescendants = QStringLiteral("descendants");
const QString kChildrenz = QStringLiteral("childrenz");
const QString kNodeTargets = QStringLiteral("nodeTargets");
const QString kItemTargets = QStringLiteral("itemTargets");
const QString kName = QStringLiteral("name");
const QString kPathName = QStringLiteral("pathName");
const QString kManualSortIndex = QStringLiteral("manualSortIndex");
const QString kClassName = QStringLiteral("className");
const QString kIsANameItem = QStringLiteral("isANameItem");
const QString kDocument = QStringLiteral("document");
const QString kItemID = QStringLiteral("itemID");
const QString kManagedObjectID = QStringLiteral("managedObjectID");
const QString kDescendantCache = QStringLiteral("descendantCache");

// The entry's own copy of an element: it never names an owner, which would be the entry itself (a
// cycle) or another object the copy must not keep alive.
std::unique_ptr<EdListItemHdrType> ownCopy(const EdListType* list, const EdListItemHdrType* element) {
    if (!list || !element)
        return nullptr;
    auto copy = list->NewRecordCopy(*element);
    if (copy)
        copy->SetSelf(nullptr);
    return copy;
}

QVariant entries(const std::vector<EdListItemPtr>& list) {
    QVariantList out;
    out.reserve(qsizetype(list.size()));
    for (const auto& e : list)
        out << QVariant::fromValue(e);
    return out;
}

// "customFieldTitle3" -> ("customFieldTitle", 2).
std::optional<std::pair<QString, uint16_t>> customFieldKey(const QString& key) {
    static const QStringList stems = {QStringLiteral("customFieldData"), QStringLiteral("customFieldTitle"),
                                      QStringLiteral("customFieldHidden"),
                                      QStringLiteral("customFieldIndex")};
    for (const QString& stem : stems) {
        // The key has to be exactly one character longer than the stem, so "customFieldTitle12" is
        // no custom field key. Only the digits 1 to 7 pass, giving fields 0 to 6.
        if (key.size() == stem.size() + 1 && key.startsWith(stem)) {
            const QChar d = key.back();
            if (d >= u'1' && d <= u'7')
                return std::pair{stem, uint16_t(d.unicode() - u'1')};
        }
    }
    return std::nullopt;
}

} // namespace

// The five name classes share one list. 0 stands for no list, and getEdList() looks up only ids
// above 0.
int16_t listIdForClass(ProxyClass c) {
    switch (c) {
    case ProxyClass::TFAccount:
        return kAccntsListID;
    case ProxyClass::TFName:
    case ProxyClass::Customer:
    case ProxyClass::Vendor:
    case ProxyClass::TFEmployee:
    case ProxyClass::TFPayee:
        return kNamesListID;
    case ProxyClass::TFItem:
        return kItemsListID;
    case ProxyClass::TFClass:
        return kClassesListID;
    case ProxyClass::PaymentTerm:
        return kTermsListID;
    case ProxyClass::ShippingMethod:
        return kShipListID;
    case ProxyClass::CustomerType:
        return kCustomerTypesListID;
    case ProxyClass::VendorType:
        return kVendorTypesListID;
    case ProxyClass::CustomerMessage:
        return kMemosListID;
    case ProxyClass::TFPaymentMethod:
        return kPayMethodsListID;
    case ProxyClass::TFMemorizedTransaction:
        return kMemTransListID;
    case ProxyClass::TFMemorizedReport:
        return kMemRptsListID;
    case ProxyClass::TFTodo:
        return kToDoListID;
    case ProxyClass::JobType:
        return kJobTypesListID;
    case ProxyClass::TFVehicle:
        return kVehiclesListID;
    case ProxyClass::TFPayItem:
        return kPayItemsListID;
    case ProxyClass::EdListItem:
        return 0;
    }
    return 0;
}

// The enum's numeric value is the index into the table, so the names must stand in the order of
// ProxyClass. A value beyond the table gives a null string.
QString proxyClassName(ProxyClass c) {
    static const char* const names[] = {
        "EdListItem",
        "TFAccount",
        "TFName",
        "Customer",
        "Vendor",
        "TFEmployee",
        "TFPayee",
        "TFItem",
        "TFClass",
        "PaymentTerm",
        "ShippingMethod",
        "CustomerType",
        "VendorType",
        "CustomerMessage",
        "TFPaymentMethod",
        "TFMemorizedTransaction",
        "TFMemorizedReport",
        "TFTodo",
        "JobType",
        "TFVehicle",
        "TFPayItem",
    };
    const auto i = size_t(c);
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QString();
}

// An override wins even when its manager is null. Otherwise the source is called on every request,
// and without a source the answer is null; callers have to be ready for that.
ObjectsMgr* CurrentObjectsMgr() {
    if (currentOverride().set)
        return currentOverride().mgr;
    return currentSource() ? currentSource()() : nullptr;
}

void SetCurrentObjectsMgrSource(std::function<ObjectsMgr*()> source) {
    currentSource() = std::move(source);
}

// Both fields of the override in force are remembered before it is replaced, so nested scopes
// unwind to exactly the state they found, including "no override". Passing null hides the source
// for the length of the scope.
ScopedCurrentObjectsMgr::ScopedCurrentObjectsMgr(ObjectsMgr* mgr)
    : m_previous(currentOverride().mgr), m_previousSet(currentOverride().set) {
    currentOverride() = {mgr, true};
}

ScopedCurrentObjectsMgr::~ScopedCurrentObjectsMgr() {
    currentOverride() = {m_previous, m_previousSet};
}

EdListItem::~EdListItem() = default;

// ---- Makers -----------------------------------------------------------------------------------------------

EdListItemPtr EdListItem::initWithAnItemID(ProxyClass cls, qint16 itemID) {
    return std::make_shared<EdListItem>(cls, itemID);
}

// Makes a blank entry with id 0 and no element. Only the list's id is kept, and the entry counts
// as having been active.
EdListItemPtr EdListItem::initWithEdList(ProxyClass cls, const EdListType* list) {
    auto e = initWithAnItemID(cls, 0);
    if (list)
        e->m_listId = list->listId;
    e->m_wasActive = true;
    return e;
}

// Takes over the element instead of copying it, and setEdListItem() clears the owner it may name.
// The id -1, like 0, is one that managedObjectInContext() does not look up. Without an element the
// entry counts as not having been active.
EdListItemPtr EdListItem::initWithEdListWithItem(ProxyClass cls, const EdListType* list,
                                                 std::unique_ptr<EdListItemHdrType> element) {
    auto e = initWithAnItemID(cls, -1);
    if (list)
        e->m_listId = list->listId;
    e->setEdListItem(std::move(element));
    e->m_wasActive = e->m_element && !e->m_element->GetIsHidden();
    return e;
}

// The element is read from the list only for an id above 0, and the entry gets a copy, so edits to
// it leave the list's record alone. The activity is asked last, once list id and element are in
// place.
EdListItemPtr EdListItem::initWithEdListWithItemID(ProxyClass cls, EdListType* list, qint16 itemID) {
    auto e = initWithAnItemID(cls, itemID);
    if (list) {
        e->m_listId = list->listId;
        if (itemID > 0)
            e->m_element = ownCopy(list, list->GetElement(itemID));
    }
    e->m_wasActive = e->getIsActive();
    return e;
}

// Takes over the caller's element just as it is, with no copy made. The controller is held weakly:
// the entry does not keep it alive, and checkDirtiness() does nothing once it is gone.
EdListItemPtr
EdListItem::initWithEdListItemItemIDEditController(ProxyClass cls, const EdListType* list,
                                                   std::unique_ptr<EdListItemHdrType> element, qint16 itemID,
                                                   std::weak_ptr<EdListItemEditController> controller) {
    auto e = initWithAnItemID(cls, itemID);
    if (list)
        e->m_listId = list->listId;
    e->m_element = std::move(element);
    e->m_editController = std::move(controller);
    e->m_wasActive = e->getIsActive();
    return e;
}

// Ties the entry to a stored object by its object id, under which manualSortIndex() later finds
// it. The element stays the caller's and is copied, which takes the list: without a list the entry
// has no element.
EdListItemPtr EdListItem::initObjWithAnItemID(ProxyClass cls, qint16 itemID, const store::ObjectId& objectID,
                                              const EdListItemHdrType* element, const EdListType* list) {
    auto e = initWithAnItemID(cls, itemID);
    if (list)
        e->m_listId = list->listId;
    e->m_objectID = objectID;
    e->m_element = ownCopy(list, element);
    e->m_descendants.reserve(25);
    return e;
}

// ---- Identity and element ---------------------------------------------------------------------------------

store::ObjectPtr EdListItem::managedObjectInContext(store::Context& context) const {
    const EdListType* list = getEdList();
    if (m_itemID == 0 || m_itemID == -1 || !list)
        return nullptr;
    store::FetchRequest request(list->entityName,
                                store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(m_itemID)}));
    request.limit = 1;
    store::Error error;
    const auto found = context.fetch(request, &error);
    if (error.isSet() || found.empty())
        return nullptr;
    return found.back();
}

EdListType* EdListItem::getEdList() const {
    return m_listId > 0 ? EdListTypeToList(m_listId) : nullptr;
}

// After the swap the parameter holds the former element, which passes to the caller. No owner is
// cleared on either element, unlike in setEdListItem().
std::unique_ptr<EdListItemHdrType> EdListItem::setFEdListItemPtr(std::unique_ptr<EdListItemHdrType> element) {
    std::swap(m_element, element);
    return element;
}

void EdListItem::setEdListItem(std::unique_ptr<EdListItemHdrType> element) {
    if (element)
        element->SetSelf(nullptr);
    m_element = std::move(element);
}

// Ties entry and list element together: the entry gets a copy without an owner, and the list's own
// element is told that this entry stands for it. When the element is missing or deleted, the entry
// keeps what it had.
void EdListItem::takeListElement(const EdListItemPtr& entry) {
    if (!entry || entry->m_itemID <= 0)
        return;
    EdListType* list = entry->getEdList();
    if (!list)
        return;
    EdListItemHdrType* element = list->GetElement(entry->m_itemID);
    if (!element || element->GetDeleted())
        return;
    entry->m_element = ownCopy(list, element);
    element->SetSelf(entry);
}

// Finds what would change if the candidate became the element, by reading each key once with
// either element in place. A key going from A to B is reported with A as "oldValue" and B as
// "newValue". On return both elements are back where they were, so the candidate is still the
// caller's.
QVariantMap EdListItem::changedKeysForNewItemElement(std::unique_ptr<EdListItemHdrType>& candidate) {
    QVariantMap changed;
    const QStringList& keys = declaredKeys();
    for (const QString& key : keys) {
        // Keys computed from other keys drop out here, among them parent, childrenz, nodeTargets
        // and pathName; their changes follow from the keys they depend on.
        if (key == kAncestors || key == kDescendants || !keyPathsForValuesAffectingValueForKey(key).isEmpty())
            continue;
        const QVariant before = valueForKey(key);
        QVariant after;
        {
            // The current element goes back in place whatever the read does.
            std::swap(m_element, candidate);
            const auto restore = qScopeGuard([&] { std::swap(m_element, candidate); });
            after = valueForKey(key);
        }
        // Two missing values count as equal, but a value that appears or disappears is a change.
        if ((!before.isValid() && !after.isValid()) ||
            (before.isValid() && after.isValid() && before == after))
            continue;
        changed.insert(key, QVariantMap{{QStringLiteral("oldValue"), before.isValid() ? before : QVariant()},
                                        {QStringLiteral("newValue"), after.isValid() ? after : QVariant()}});
    }
    return changed;
}

// ---- Tree and lines ---------------------------------------------------------------------------------------

EdListItemPtr EdListItem::parent() const {
    // Parent id 0 means top level. The parent is looked up under the entry's own class, so a chain
    // of parents stays within that class.
    const qint16 p = parentItemID();
    ObjectsMgr* mgr = p ? CurrentObjectsMgr() : nullptr;
    return mgr ? mgr->lookupObjectOfClass(m_class, p) : nullptr;
}

std::vector<EdListItemPtr> EdListItem::childrenz() const {
    ObjectsMgr* mgr = CurrentObjectsMgr();
    return mgr ? mgr->childrenForObject(*this) : std::vector<EdListItemPtr>{};
}

std::vector<EdListItemPtr> EdListItem::ancestors() const {
    ObjectsMgr* mgr = CurrentObjectsMgr();
    return mgr ? mgr->ancestorsForObject(*this) : std::vector<EdListItemPtr>{};
}

std::vector<EdListItemPtr> EdListItem::descendantEntries() const {
    std::vector<EdListItemPtr> out;
    ObjectsMgr* mgr = CurrentObjectsMgr();
    if (!mgr)
        return out;
    out.reserve(size_t(m_descendants.size()));
    // The set holds plain pointers, which are read here before the manager is asked, so they must
    // still point to living entries. The lookup turns each into a shared pointer, and an entry the
    // manager does not find is left out.
    for (EdListItem* d : m_descendants)
        if (auto sp = mgr->lookupObjectOfClass(d->proxyClass(), d->itemID()))
            out.push_back(sp);
    return out;
}

// A missing manager, document, target manager or target set all count as no targets.
size_t EdListItem::itemTargetCount() const {
    ObjectsMgr* mgr = CurrentObjectsMgr();
    TransactionTargetManager* targets = mgr && mgr->document() ? mgr->document()->targetManager() : nullptr;
    const TransactionTargetSet* set = targets ? targets->itemTargetsForObject(*this) : nullptr;
    return set ? set->size() : 0;
}

// Adds the own counts of the descendants to the entry's own: 3 here and 2 and 5 on two descendants
// make 10.
size_t EdListItem::nodeTargetCount() const {
    size_t n = itemTargetCount();
    for (const auto& d : descendantEntries())
        n += d->itemTargetCount();
    return n;
}

namespace {
// The short lists whose entries have a name and nothing else to fall back on.
bool isShortListClass(ProxyClass c) {
    switch (c) {
    case ProxyClass::TFClass:
    case ProxyClass::PaymentTerm:
    case ProxyClass::ShippingMethod:
    case ProxyClass::CustomerType:
    case ProxyClass::VendorType:
    case ProxyClass::CustomerMessage:
    case ProxyClass::TFPaymentMethod:
    case ProxyClass::JobType:
        return true;
    default:
        return false;
    }
}

// The keys whose values a change of the entry's activity shows differently: the name (greyed) and, for
// terms, the columns of the terms list.
QStringList keysShownByActivity(ProxyClass c) {
    switch (c) {
    case ProxyClass::JobType:
    case ProxyClass::ShippingMethod:
    case ProxyClass::TFClass:
    case ProxyClass::TFPaymentMethod:
        return {QStringLiteral("name")};
    case ProxyClass::PaymentTerm:
        return {
            QStringLiteral("name"),         QStringLiteral("dueDays"),   QStringLiteral("discountPercent"),
            QStringLiteral("discountDays"), QStringLiteral("termsType"), QStringLiteral("minDays")};
    default:
        return {};
    }
}
} // namespace

// Tries the record's name, then the stored "name" value, then a fixed text. Only a null name moves
// on to the next source; an empty one is a valid answer. For the short lists a record without a
// name ends the search with an empty string, while other classes end with "Item" when nothing is
// stored.
QString EdListItem::name() const {
    if (m_element) {
        if (const EdListType* list = getEdList()) {
            const QString own = list->RecordName(*m_element);
            if (!own.isNull() || isShortListClass(m_class))
                return own.isNull() ? QStringLiteral("") : own;
        }
    }
    const QVariant stored = value(kName);
    if (stored.isValid())
        return stored.toString();
    return isShortListClass(m_class) ? QStringLiteral("") : QStringLiteral("Item");
}

// Builds the path from the entry upwards, putting each parent in front: "Repairs" becomes
// "House:Repairs" and then "Expenses:House:Repairs". The entry's own id is in the set from the
// start, so an entry that is its own parent yields just its name. A parent without a name also
// ends the path.
QString EdListItem::pathName() const {
    QString text = name();
    QSet<qint16> seen{m_itemID};
    EdListItemPtr p = parent();
    // A parent chain that loops back ends where it repeats.
    while (p && !seen.contains(p->itemID())) {
        const QString parentName = p->name();
        if (parentName.isEmpty())
            break;
        seen.insert(p->itemID());
        // arg() works on the literal alone, so a "%1" inside a parent's name is left as it is.
        text = parentName + QStringLiteral(":%1").arg(text);
        p = p->parent();
    }
    return text;
}

// ---- Order ------------------------------------------------------------------------------------------------

int32_t EdListItem::edListDisplayIndex() const {
    // The position in the list engine's main index, used for sorting where no display order can be
    // consulted. Without a list it is 0.
    const EdListType* list = getEdList();
    return list ? int32_t(EdListItemToIndex(list, m_itemID, kEdListMainIndex)) : 0;
}

namespace {
// The entry's kind in the high half of its place; `prop` is the entity's "type" (-1 when it has none).
int32_t typeBits(const store::Object& object, int prop) {
    // The type fills the upper 16 bits and leaves the lower 16 for the position, so entries sort
    // by type first. Type 2 gives 0x00020000, and with position 5 that makes 0x00020005. Going
    // through unsigned types keeps a negative type from being shifted as a signed number.
    if (prop < 0)
        return 0;
    int64_t type = 0;
    if (!object.intValue(prop, &type))
        type = object.value(prop).toInt();
    return int32_t(uint32_t(uint16_t(type)) << 16);
}

int32_t typeBits(const store::Object& object) {
    return typeBits(object, object.entity().propertyIndex(u"type"));
}
} // namespace

// Gives the entry's place among its siblings in the user's order, with its type above it. That
// takes the list, the manager, its document, an order map and the stored object; if one is
// missing, the main index answers instead.
int32_t EdListItem::manualSortIndex() const {
    const EdListType* list = getEdList();
    ObjectsMgr* mgr = CurrentObjectsMgr();
    const DisplayOrderMap* map =
        list && mgr ? mgr->GetDisplayOrderMapForEdlistEntity(list->entityName) : nullptr;
    if (!map || !mgr->document())
        return edListDisplayIndex();
    const store::ObjectPtr object = mgr->document()->mainContext().existingObject(m_objectID);
    if (!object)
        return edListDisplayIndex();
    const auto it = map->find(DisplayOrder::parentKey(*object));
    int32_t position = 0;
    // A parent unknown to the map leaves position 0, so the result is the type alone. An object
    // missing from its parent's list gets -1, whose bits are all set, so the whole result is -1
    // whatever the type.
    if (it != map->end()) {
        const auto at = std::find(it->second.begin(), it->second.end(), object);
        position = at == it->second.end() ? -1 : int32_t(at - it->second.begin());
    }
    return typeBits(*object) | position;
}

// The caches are keyed by the addresses of order maps and sibling lists and are not refreshed. An
// indexer therefore serves one pass, during which the maps must neither change nor go away.
struct ManualSortIndexer::Rows {
    size_t entries = 0;
    // Per order map: every placed object's index, by object id, made on first use.
    std::unordered_map<const DisplayOrderMap*, QHash<store::ObjectId, int32_t>> byMap;
    // Per order map: whether only the sibling lists asked about are indexed.
    std::unordered_map<const DisplayOrderMap*, bool> listwise;
    // Per sibling list: the places of its objects.
    std::unordered_map<const DisplayOrderList*, QHash<const store::Object*, int32_t>> byList;
    // The manager and the order map of the list last asked about: the entries of one list share them.
    ObjectsMgr* mgr = nullptr;
    int16_t listId = 0;
    const DisplayOrderMap* map = nullptr;
    // Tells a list that was looked up and has no map from one not looked up yet; `map` is null in
    // both cases.
    bool known = false;
    // That map's index of every placed object, once made (not in the listwise mode).
    const QHash<store::ObjectId, int32_t>* indexes = nullptr;
};

// The number of entries the caller expects to ask about. It only steers how much is indexed; 0
// means unknown and leads to the full index.
ManualSortIndexer::ManualSortIndexer(size_t entries) : m_rows(std::make_unique<Rows>()) {
    m_rows->entries = entries;
}
ManualSortIndexer::~ManualSortIndexer() = default;

// Answers as manualSortIndex() does for an entry placed once, under its own parent, but without
// searching the sibling list each time. Asking for the entries list by list pays off, since a
// change of list means looking up the manager and the map again.
int32_t ManualSortIndexer::operator()(const EdListItem& entry) {
    // The usual case: another entry of the list just indexed.
    if (m_rows->indexes && m_rows->listId == entry.edListType()) {
        const auto found = m_rows->indexes->constFind(entry.managedObjectID());
        return found != m_rows->indexes->cend() ? *found : entry.manualSortIndex();
    }
    if (!m_rows->known || m_rows->listId != entry.edListType()) {
        // Must be cleared when the list changes. The new list may have no map or be indexed list
        // by list, and the shortcut above would then answer from the former list's indexes.
        m_rows->indexes = nullptr;
        const EdListType* list = entry.getEdList();
        m_rows->mgr = CurrentObjectsMgr();
        m_rows->listId = entry.edListType();
        m_rows->map = list && m_rows->mgr && m_rows->mgr->document()
                          ? m_rows->mgr->GetDisplayOrderMapForEdlistEntity(list->entityName)
                          : nullptr;
        m_rows->known = true;
    }
    ObjectsMgr* mgr = m_rows->mgr;
    const DisplayOrderMap* map = m_rows->map;
    if (!map)
        return entry.edListDisplayIndex();
    // The mode is chosen once per map, on its first use, and then kept even if more entries are
    // asked about than announced.
    auto [mode, first] = m_rows->listwise.try_emplace(map, false);
    if (first) {
        size_t placed = 0;
        for (const auto& [key, siblings] : *map)
            placed += siblings.size();
        // Fewer than an eighth of the placed objects makes the full index not worth building. With
        // 100 placed, 12 entries (96) go list by list, while 13 (104) get the full index.
        mode->second = m_rows->entries > 0 && m_rows->entries * 8 < placed;
    }
    if (mode->second) {
        // A few entries (a search): each one's own sibling list, indexed once.
        const store::ObjectPtr object =
            mgr->document()->mainContext().existingObject(entry.managedObjectID());
        if (!object)
            return entry.edListDisplayIndex();
        const auto it = map->find(DisplayOrder::parentKey(*object));
        if (it == map->end())
            return typeBits(*object);
        auto [rows, made] = m_rows->byList.try_emplace(&it->second);
        // insert() replaces an earlier value, so the walk runs from the end: an object at places 2
        // and 7 is left with 2, the one std::find gives in manualSortIndex().
        if (made)
            for (size_t i = it->second.size(); i-- > 0;)
                rows->second.insert(it->second[i].get(), int32_t(i)); // the first place wins
        // An object not in its parent's list gets -1, which makes the whole result -1, as in
        // manualSortIndex().
        return typeBits(*object) | rows->second.value(object.get(), -1);
    }
    auto [at, made] = m_rows->byMap.try_emplace(map);
    QHash<store::ObjectId, int32_t>& indexes = at->second;
    if (made) {
        size_t placed = 0;
        for (const auto& [key, siblings] : *map)
            placed += siblings.size();
        indexes.reserve(qsizetype(placed));
        // The objects of one map are mostly of one entity: its "type" looked up once.
        const store::EntityDesc* entity = nullptr;
        int typeProp = -1;
        for (const auto& [key, siblings] : *map)
            for (size_t i = 0; i < siblings.size(); ++i) {
                const store::ObjectPtr& o = siblings[i];
                // An empty place gets no index but still counts: in the list A, null, B the object
                // B has position 2.
                if (!o)
                    continue;
                if (&o->entity() != entity) {
                    entity = &o->entity();
                    typeProp = entity->propertyIndex(u"type");
                }
                // The first place wins: one lookup finds or adds the object's slot.
                const qsizetype before = indexes.size();
                int32_t& slot = indexes[o->objectId()];
                if (indexes.size() != before)
                    slot = typeBits(*o, typeProp) | int32_t(i);
            }
    }
    // Turns on the shortcut at the top for further entries of this list. The pointer stays good
    // when other maps are added, because an unordered_map does not move its values as it grows.
    m_rows->indexes = &indexes;
    // An entry whose object is not placed (or known by another id) answers as alone.
    const auto found = indexes.constFind(entry.managedObjectID());
    return found != indexes.cend() ? *found : entry.manualSortIndex();
}

// ---- Activity ---------------------------------------------------------------------------------------------

void EdListItem::setIsActive(bool active) {
    // The notices are nested: the shown keys are announced in order, the change is made, and they
    // are closed in reverse. Only the entry's own element is altered here, and without one just
    // the notices and the dirtiness check remain. The list itself is changed through
    // updateIsActive().
    const QStringList shown = keysShownByActivity(m_class);
    for (const QString& key : shown)
        willChangeValueForKey(key);
    if (m_element)
        changeValueForKey(kIsActive, [&] { m_element->SetIsHidden(!active); });
    // Runs before the closing notices, so whoever hears them finds the dirty flag already brought
    // up to date.
    checkDirtiness();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        didChangeValueForKey(*it);
}

QColor EdListItem::getActiveColor() const {
    // The list is asked by id, not the entry's own element. An entry without a list is shown grey.
    EdListType* list = getEdList();
    return list && EdListIsItemActive(nullptr, list, m_itemID) ? QColor(Qt::black) : QColor(Qt::lightGray);
}

void EdListItem::updateIsActive(bool active, EdListConnection* connection) {
    if (EdListType* list = getEdList())
        list->SetItemActive(connection, m_itemID, active);
}

// A view of 0 or less means no restriction and is answered before the list is needed. The list is
// asked whether the item is not in the view, so 0 from proc() means that it is. For a real view,
// an entry without a list is outside.
bool EdListItem::inView(int8_t view) const {
    if (view <= 0)
        return true;
    EdListType* list = getEdList();
    return list && list->proc(view, kEdProcItemNotInView, m_itemID, 0, 0) == 0;
}

// ---- Edit window and dirtiness
// ------------------------------------------------------------------------------

void EdListItem::checkDirtiness() {
    // The controller does the comparing and the entry keeps its answer. With the controller gone,
    // the flag stays at its last value.
    if (auto c = m_editController.lock()) {
        c->checkDirtiness();
        m_isDirty = c->getIsDirty();
    }
}

QString EdListItem::getEditWindowTitle() const {
    return QStringLiteral("Edit %1").arg(name());
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool EdListItem::save(EdListConnection*) {
    // Only a new entry with an element has something to do here: the list is asked to put the
    // current time on that element. The element is passed as an integer because proc() takes plain
    // numbers. The answer of proc() is not looked at, so the result is true in every case.
    if (!getIsNew() || !m_element)
        return true;
    if (EdListType* list = getEdList())
        list->proc(0, kEdProcSetTimeStamp, reinterpret_cast<intptr_t>(m_element.get()),
                   intptr_t(GetTFSystemTime()), 0);
    return true;
}

// ---- Custom fields ----------------------------------------------------------------------------------------

int16_t EdListItem::customFieldKind() const {
    // This number goes to the list with each custom field question, so that the same field can be
    // answered differently for customers, vendors and employees.
    switch (m_class) {
    case ProxyClass::TFEmployee:
        return 3;
    case ProxyClass::Vendor:
        return 2;
    case ProxyClass::Customer:
        return 1;
    default:
        return 0;
    }
}

// Turns a field number counted from 0 into the list's slot for this kind of name. For
// "customFieldData3" the field is 2; if the list answers 5, the text is in customField[5]. Without
// a list the result is -1, which the callers treat as no slot.
int EdListItem::getCustomFieldIndex(uint16_t field) const {
    const EdListType* list = getEdList();
    return list ? list->GetCustomFieldTrueIndex(int16_t(field), customFieldKind()) : -1;
}

// A null string means there is no such field: the element is no name record, or the slot is
// outside its array. valueForKey() turns that into an invalid value, while an empty text stays a
// valid one.
QString EdListItem::getCustomFieldData(uint16_t field) const {
    const int slot = getCustomFieldIndex(field);
    const auto* n = dynamic_cast<const Name*>(m_element.get());
    if (!n || slot < 0 || size_t(slot) >= n->customField.size())
        return QString();
    return n->customField[size_t(slot)];
}

// A null text is stored as an empty one, so a cleared field still reads as present. The dirtiness
// check runs even when there was no slot to write to.
void EdListItem::setCustomFieldData(const QString& text, uint16_t field) {
    const int slot = getCustomFieldIndex(field);
    auto* n = dynamic_cast<Name*>(m_element.get());
    if (n && slot >= 0 && size_t(slot) < n->customField.size())
        n->customField[size_t(slot)] = text.isNull() ? QStringLiteral("") : text;
    checkDirtiness();
}

QString EdListItem::getCustomFieldTitle(uint16_t field) const {
    const EdListType* list = getEdList();
    return list ? list->GetCustomFieldTitle(int16_t(field), customFieldKind()) : QString();
}

bool EdListItem::getCustomFieldHidden(uint16_t field) const {
    const EdListType* list = getEdList();
    // Without a list a field counts as hidden.
    return !list || list->GetCustomFieldHidden(int16_t(field), customFieldKind());
}

// ---- What the kinds override
// --------------------------------------------------------------------------------

bool EdListItem::isNameMergeable() const {
    qWarning().noquote() << "Q(EdListItem/isDuplicateOfSaveType) Some derivative struct is not implementing "
                            "'isDuplicateOfSaveType'.";
    return false;
}

bool EdListItem::mergeWithItem(qint16, EdListConnection*) {
    qWarning().noquote()
        << "Q(EdListItem/mergeWithItem) Some derivative struct is not implementing 'mergeWithItem'.";
    return false;
}

namespace {

// One hook of a kind per proxy class, registered by the class's area at start-up.
template <class Hook>
class ClassHooks {
public:
    // Each hook type has a table of its own, so editors and key readers for the same class do not
    // get in each other's way.
    static ClassHooks& instance() {
        static ClassHooks hooks;
        return hooks;
    }
    // A second hook for a class replaces the first, and a class outside the table is ignored.
    void set(ProxyClass cls, Hook hook) {
        if (size_t(cls) < kCount)
            m_hooks[size_t(cls)] = std::move(hook);
    }
    // None for a class without a hook (or outside the table).
    const Hook* find(ProxyClass cls) const {
        // An empty hook counts as none, so setting one takes the class back to the default
        // behaviour.
        return size_t(cls) < kCount && m_hooks[size_t(cls)] ? &m_hooks[size_t(cls)] : nullptr;
    }

private:
    // Relies on TFPayItem being the last enumerator. A class added after it would lie outside the
    // table, and its hook would be dropped without notice.
    static constexpr size_t kCount = size_t(ProxyClass::TFPayItem) + 1;
    std::array<Hook, kCount> m_hooks;
};

} // namespace

void SetKindEditor(ProxyClass cls, KindEditor editor) {
    ClassHooks<KindEditor>::instance().set(cls, std::move(editor));
}

void EdListItem::edit() {
    if (const KindEditor* editor = ClassHooks<KindEditor>::instance().find(m_class)) {
        (*editor)(*this);
        return;
    }
    qWarning().noquote() << "Q(EdListItem/edit) Some derivative struct is not implementing 'edit'.";
}

// ---- Keys -------------------------------------------------------------------------------------------------

const QStringList& EdListItem::declaredKeys() {
    // These are the keys changedKeysForNewItemElement() compares. The custom field keys are
    // answered by valueForKey() but are not listed here.
    static const QStringList keys = {
        kParentItemID, kParent,      kIsActive, kAncestors,       kDescendants,     kChildrenz,
        kNodeTargets,  kItemTargets, kName,     kPathName,        kManualSortIndex, kClassName,
        kIsANameItem,  kDocument,    kItemID,   kManagedObjectID, kDescendantCache};
    return keys;
}

QStringList EdListItem::keyPathsForValuesAffectingValueForKey(const QString& key) {
    if (key == kParent)
        return {kParentItemID};
    if (key == kChildrenz || key == kNodeTargets)
        return {kDescendants};
    if (key == kPathName)
        return {kName};
    return TFName::keyPathsForValuesAffectingValueForKey(key);
}

void SetKindKeyReader(ProxyClass cls, KindKeyReader reader) {
    ClassHooks<KindKeyReader>::instance().set(cls, std::move(reader));
}

// The order of the steps decides who answers: the class's own reader, the keys below, the custom
// fields, and last the name keys. The reader can thus replace a built-in answer. No value from it
// passes the key on, whereas an invalid QVariant is a final answer and ends the search.
QVariant EdListItem::valueForKey(const QString& key) const {
    if (const KindKeyReader* reader = ClassHooks<KindKeyReader>::instance().find(m_class))
        if (std::optional<QVariant> v = (*reader)(*this, key))
            return *v;
    if (key == kParentItemID)
        return int(parentItemID());
    if (key == kParent) {
        const EdListItemPtr p = parent();
        return p ? QVariant::fromValue(p) : QVariant();
    }
    if (key == kIsActive)
        return getIsActive();
    if (key == kAncestors)
        return entries(ancestors());
    if (key == kDescendants || key == kDescendantCache)
        return entries(descendantEntries());
    if (key == kChildrenz)
        return entries(childrenz());
    if (key == kItemTargets)
        return qulonglong(itemTargetCount());
    if (key == kNodeTargets)
        return qulonglong(nodeTargetCount());
    if (key == kName)
        return name();
    if (key == kPathName)
        return pathName();
    if (key == kManualSortIndex)
        return manualSortIndex();
    if (key == kClassName)
        return className();
    if (key == kIsANameItem)
        return isANameItem();
    if (key == kDocument) {
        ObjectsMgr* mgr = CurrentObjectsMgr();
        // The document is given as the plain address of its notice sender, which identifies it but
        // does not keep it alive.
        return mgr && mgr->document()
                   ? QVariant::fromValue(static_cast<const void*>(mgr->document()->noticeSender()))
                   : QVariant();
    }
    if (key == kItemID)
        return int(m_itemID);
    if (key == kManagedObjectID)
        return m_objectID.isNull()
                   ? QVariant()
                   : QVariant(QStringLiteral("%1/%2").arg(m_objectID.entity).arg(m_objectID.pk));
    if (const auto cf = customFieldKey(key)) {
        const auto& [stem, field] = *cf;
        if (stem == u"customFieldData") {
            const QString data = getCustomFieldData(field);
            return data.isNull() ? QVariant() : QVariant(data);
        }
        if (stem == u"customFieldTitle")
            return getCustomFieldTitle(field);
        if (stem == u"customFieldHidden")
            return getCustomFieldHidden(field);
        // Only "customFieldIndex" is left at this point, as customFieldKey() knows just four
        // stems. The field it gives is already counted from 0.
        return getCustomFieldIndex(field);
    }
    if (isANameItem()) {
        // The name keys of the record (or of the stored values the manager keeps without one).
        std::optional<QVariant> v;
        // An element that is a name record takes precedence over the stored values, which are read
        // only when the cast fails.
        if (const auto* n = dynamic_cast<const Name*>(m_element.get()))
            v = TFName::keyValue(*n, key);
        else if (m_record)
            v = TFName::keyValue(m_record->values, key);
        if (v)
            return *v;
    }
    // An unknown key is logged and gives an invalid value, the same as a known key without a
    // value, so the log is what tells the two apart.
    qWarning().noquote() << QStringLiteral("in edlistitem - value for undefined key = %1").arg(key);
    return QVariant();
}

} // namespace objects
