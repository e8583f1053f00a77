/*
 * Gives the document interface its default list lookup and record filling, each forwarding its
 * arguments to the record layer and returning that result unchanged.
 */
#include "objects/ObjectsMgrDocument.h"

#include "lists/engine/EdList.h"
#include "records/RecordEntity.h"

namespace objects {

EdListType* ObjectsMgrDocument::edListForEntity(const QString& entityName) {
    return EdListType::ListForEntity(entityName);
}

bool ObjectsMgrDocument::entity2Object(const QString& entityName, store::Object& object,
                                       DBRecordInfo& record) {
    return DispatchEntity2Object(entityName, object, record);
}

} // namespace objects
