#include "objects/ObjectsMgrDocument.h"

#include "lists/EdList.h"

namespace objects {

EdListType* ObjectsMgrDocument::edListForEntity(const QString& entityName) {
    return EdListType::ListForEntity(entityName);
}

} // namespace objects
