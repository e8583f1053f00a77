/*
 * Turns the records of a list load into entry objects held by the object manager, and writes the
 * order in which the list shows its entries. Entries are handed over one at a time as they are
 * read, and the manager's save observer can be detached around the save that follows a load. The
 * order comes from a display order map, loaded or built from an older saved form, and ends up in
 * the list's main index. The manager and the document's settings are the shared state, so the
 * order shown later depends on the map left in the manager here.
 */
#include "objects/EdListLoadObjects.h"

#include "core/base/NotificationBus.h"
#include "lists/engine/EdList.h"
#include "objects/EdListProxyUpdate.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"

#include <QDebug>

namespace objects {

namespace {

// A number a list reference holds; the built-in record is never one.
bool listedRecNum(int32_t recNum) {
    // The upper bound is tested on the 32-bit value, before callers narrow it to qint16.
    return recNum > 0 && recNum <= kEdListMaxRecNum && recNum != kSpecialRecNum;
}

// The old display order kept in the company file: the "blobs" record of the list's type plus 10.
std::optional<store::Blob> legacyDisplayBlob(store::Context& main, const store::EntityDesc& entity,
                                             int listId) {
    // A store model without this entity yields no blob instead of a fetch on an unknown entity.
    if (!main.model().entity(u"blobs"))
        return std::nullopt;
    // The list id serves as the type when the entity carries none. A type of 5, for example, looks
    // up record 15.
    const int type = entity.userInfo.value(QStringLiteral("edlistType"), listId).toInt();
    store::FetchRequest request(
        QStringLiteral("blobs"),
        store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(type + 10)}));
    request.limit = 1;
    store::Error error;
    const auto found = main.fetch(request, &error);
    if (error.isSet() || found.empty())
        return std::nullopt;
    const store::Blob blob = found.front()->value(u"blobData").value<store::Blob>();
    if (blob.isNull())
        return std::nullopt;
    return blob;
}

} // namespace

void EdListLoadObjects::didLoadEntry(EdListType& list, const EdListStoredRecord& entry) {
    // The lists the engine writes itself have no proxies: their numbers would meet the names'.
    if (!entry.object || EdListIsLegacyID(list.listId) || !listedRecNum(entry.recNum))
        return;
    const std::optional<ProxyClass> cls = proxyClassForEntry(*entry.object);
    if (!cls)
        return;
    m_mgr.loadObject(std::make_shared<EdListItem>(*cls, qint16(entry.recNum), entry.object->objectId(),
                                                  edListItemRecordOf(*entry.object)),
                     kNotificationSourceLocal.toString());
}

// Remembers whether the manager was observing before detaching it, so that didSaveAfterLoad
// restores only what was there. The two calls must come in pairs because one flag holds the state.
void EdListLoadObjects::willSaveAfterLoad() {
    m_wasObserving = m_mgr.observesSaves();
    m_mgr.removeObserverCoreDataContextNotifications();
}

void EdListLoadObjects::didSaveAfterLoad() {
    if (m_wasObserving)
        m_mgr.observeCoreDataContextNotifications();
    // Cleared so that a later call without its willSaveAfterLoad does not attach the observer.
    m_wasObserving = false;
}

// Returns how many numbers were placed ahead of the gaps, or no value when the entity or map is
// absent or the order does not fit; in those cases the index is left untouched.
std::optional<int16_t> EdListLoadObjects::writeDisplayOrder(EdListType& list, const EdListLoadData& data) {
    store::Context& main = m_doc.mainContext();
    const store::EntityDesc* entity = main.model().entity(list.entityName);
    if (!entity)
        return std::nullopt;
    DisplayOrderSettings& settings = m_doc.displayOrderSettings();

    std::vector<store::ObjectPtr> objects;
    objects.reserve(data.objects.size());
    RecNumMap recNums;
    recNums.reserve(qsizetype(data.objects.size()));
    for (const EdListStoredRecord& e : data.objects) {
        if (!e.object || !listedRecNum(e.recNum))
            continue;
        const auto rec = qint16(e.recNum);
        const EdListItemHdrType* element = list.PeekElement(rec);
        if (!element || element->GetDeleted())
            continue;
        objects.push_back(e.object);
        recNums.insert(rec, e.object);
    }

    DisplayOrderMap* map = nullptr;
    // The older blob is consulted only when there are entries and no ordering is stored for the
    // entity.
    if (objects.empty() || !DisplayOrder::uriOrderingForEntity(*entity, main, settings).isEmpty()) {
        map = &m_mgr.loadDisplayOrderMap(*entity, objects);
    } else {
        const bool factory = DisplayOrder::inFactorySortOrderModeForEntity(*entity, settings);
        const std::optional<store::Blob> blob = legacyDisplayBlob(main, *entity, list.listId);
        // Without any saved order the entries stand in alphabetical order, not in the order read.
        m_mgr.setDisplayOrderMap(
            entity->name, blob ? DisplayOrder::displayOrderForObjectsFromLegacyBlob(objects, *blob, recNums,
                                                                                    factory, settings)
                               : DisplayOrder::displayOrderForObjects(objects, {}, true, settings));
        map = m_mgr.GetDisplayOrderMapForEdlistEntity(entity->name);
    }
    if (!map)
        return std::nullopt;
    // Only customers and jobs are shown in the user's order; the other kinds of names stay sorted.
    if (list.listId == kNamesListID)
        for (int type : {1, 2, 3})
            DisplayOrder::sortDisplayOrderMap(*map, DisplayOrderKey::group(type), *entity, settings);

    // A negative count would turn into a huge size in the allocations below.
    const int16_t fileCount = std::max<int16_t>(list.fileCount, 0);
    // Gaps are free numbers below the highest used one. With 1, 2 and 5 used, 3 and 4 free and a
    // file count of 6, the gaps are 3 and 4, while 6 is left to the last loop.
    const int32_t highest = list.usedRecNums.last();
    std::vector<qint16> gaps;
    for (int32_t r = 1; r < highest && r <= fileCount; ++r)
        if (list.freeRecNums.contains(r))
            gaps.push_back(qint16(r));
    std::vector<qint16> written(1 + objects.size() + gaps.size(), 0);
    const int n = DisplayOrder::updateLegacyDisplayIndex(written, *map, gaps);
    if (n < 0) {
        qWarning().noquote() << "objects: the display order of" << entity->name << "does not fit its list";
        return std::nullopt;
    }

    // Index 1 stays a permutation of 0..file count: the entries in the saved order, live entries the
    // order could not reach (their parent is not in the list), the gaps, then every other number.
    std::vector<int16_t> order;
    order.reserve(size_t(fileCount) + 1);
    order.push_back(0);
    std::vector<bool> placed(size_t(fileCount) + 1, false);
    // Ignores numbers out of range or already placed, which lets the later passes sweep whole
    // ranges without creating duplicates.
    auto place = [&](int16_t r) {
        if (r > 0 && r <= fileCount && !placed[size_t(r)]) {
            placed[size_t(r)] = true;
            order.push_back(r);
        }
    };
    // The count n includes the leading 0 and the gaps. With n = 6 and two gaps, positions 1 to 3
    // hold entries.
    const size_t fromMap = size_t(n) - 1 - gaps.size();
    for (size_t p = 1; p <= fromMap; ++p)
        place(written[p]);
    for (int16_t r = 1; r <= fileCount; ++r)
        if (!list.GetElement(r)->GetDeleted())
            place(r);
    // Taken before the gaps are added, without the leading 0. If the saved order is 5, 1, 2 in the
    // example above, the index becomes 0, 5, 1, 2, 3, 4, 6 and this is 3.
    const auto live = int16_t(order.size() - 1);
    for (qint16 g : gaps)
        place(g);
    for (int16_t r = 1; r <= fileCount; ++r)
        place(r);

    auto& index = list.Index(kEdListMainIndex);
    if (index.size() < order.size())
        index.resize(order.size(), 0);
    index.overwrite(0, order);

    // A failed save is only logged; the index is already written, so the count is still returned.
    if (!DisplayOrder::saveDisplayOrderMap(*map, *entity, settings))
        qWarning().noquote() << "objects: the display order of" << entity->name << "could not be saved";
    return live;
}

// True only once the manager holds a map for the entity and the settings are not in factory sort
// order.
bool EdListLoadObjects::showsUserOrder(const EdListType& list) const {
    if (EdListIsLegacyID(list.listId))
        return false;
    const store::EntityDesc* entity = m_doc.mainContext().model().entity(list.entityName);
    return entity && m_mgr.GetDisplayOrderMapForEdlistEntity(entity->name) &&
           !DisplayOrder::inFactorySortOrderModeForEntity(*entity, m_doc.displayOrderSettings());
}

} // namespace objects
