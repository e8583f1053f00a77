#pragma once

// Store objects named by a request (ListID, FullName, ...Ref elements) and the writing of a request's
// leaves into a store object through its request template.

#include "sdk/TFXMLError.h"

#include "store/Context.h"
#include "store/Object.h"
#include "store/Predicate.h"

#include <QStringList>

#include <optional>
#include <vector>

#include <libxml/tree.h>

namespace tfxml {

// The objects of the entity that those ListIDs name; a ListID of another form, or of another entity's
// object, names nothing.
std::vector<store::ObjectPtr> objectsForListIDs(store::Context& context, const QString& entityName,
                                                const QStringList& listIDs);
// The entries those colon-separated paths name: one entry of that last name whatever its path, else
// those whose path is one of the names.
std::vector<store::ObjectPtr> objectsForFullNames(store::Context& context, const QString& entityName,
                                                  const QStringList& fullNames);
// "Parent:Child" of an entry.
QString pathName(const store::Object& object);

// The object a ...Ref element names, or 3120 naming the FullName (else the ListID) it was given.
std::optional<store::ObjectPtr> objectForRefElement(const xmlNode* ref, store::Context& context,
                                                    const QString& entityName, TFXMLError& error);

// Converts one request leaf and sets it under the key; the error when it does not convert, names
// nothing or the key cannot be written (a derived value, a 16-bit or binary attribute: 3140).
std::optional<TFXMLError> setValueFromElement(store::Object& object, const xmlNode* leaf, const QString& key);

// Writes every leaf that the template maps; stops at the first failure.
std::optional<TFXMLError> updateWithValuesFromElements(store::Object& object,
                                                       const std::vector<xmlNode*>& leaves,
                                                       xmlDoc* requestTemplate);

// A Mod request's entry: its ListID and EditSequence checked (3150, 3120, 3200), then every leaf of the
// ...Mod element written through the template. The object is set also when a later step fails.
std::optional<TFXMLError> processListModRequest(xmlNode* request, xmlDoc* requestTemplate,
                                                const QString& entityName, store::Context& context,
                                                store::ObjectPtr& object);

// A list query's answer: the objects its ListIDs or FullNames name, or else the filter to fetch with.
struct ListQuery {
    bool named = false;
    std::vector<store::ObjectPtr> objects;
    store::Predicate predicate;
};
std::optional<TFXMLError> processListQueryRequest(xmlNode* request, const QString& entityName,
                                                  store::Context& context, ListQuery& query);

// The leaves (elements without element children) below an element.
std::vector<xmlNode*> leafElements(xmlNode* element);

} // namespace tfxml
