/*
 * Finds a compiled resource by binary search over the sorted table, so an entry out of (type, id)
 * order could be missed.
 */
#include "platform/ResourceCatalogue.h"

#include <algorithm>

const ResourceRef* ResourceCatalogue::find(uint32_t type, int16_t id) {
    auto table = all();
    auto it =
        std::lower_bound(table.begin(), table.end(), std::pair{type, id}, [](const ResourceRef& r, auto key) {
            return r.type != key.first ? r.type < key.first : r.id < key.second;
        });
    // lower_bound gives the first entry not below the key, which may be the end or another
    // resource.
    if (it == table.end() || it->type != type || it->id != id)
        return nullptr;
    return &*it;
}
