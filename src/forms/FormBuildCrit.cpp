#include "forms/FormBuild.h"

#include "lists/engine/EdListCrit.h"

// The criteria a form item names, read from their resources.
std::any FormBuildLoadCriteria(int16_t itemKind, int16_t id, int16_t viewOrType) {
    auto crit = std::make_shared<EdListResCritType>();
    const bool loaded = itemKind == 21 ? crit->loadDefaultCritResource(id, viewOrType)
                                       : crit->loadCritResource(id, viewOrType);
    if (!loaded)
        return {};
    return std::shared_ptr<EdListResCritType>(std::move(crit));
}
