#pragma once

// recNum2MO: the store object that belongs to a record number, for the converters that turn a record's
// list references (record numbers) into relationships.
//
// Written against the few questions it asks of a store context, so that it works over any context that
// answers them (the company store's, or a test's):
//
//   using ObjectPtr = ...;                      // a store object, empty when there is none
//   ObjectPtr cachedObjectForRecNum(entity, n)  // the record-number cache's object identifier, brought in
//                                               // through the context; empty when there is none
//   bool isPublishingEditConnection()           // the context's connection is an edit connection whose
//                                               // saves are published
//   ObjectPtr registeredObjectWithRecNum(entity, n)   // among the objects the context holds already
//   RecNumFetchResult<ObjectPtr> fetchWithRecNum(entity, n, limit)  // "recNum == n", as faults
//   ObjectPtr insertObject(entity, n, type)     // a new object with recNum and type set
//   void log(text)

#include <QString>

#include <concepts>
#include <cstdint>
#include <vector>

template <class ObjectPtr>
struct RecNumFetchResult {
    std::vector<ObjectPtr> objects;
    QString error; // empty when the fetch succeeded
};

template <class C>
concept RecNumContext = requires(C& c, const QString& entity, int32_t recNum, int limit, int16_t type) {
    typename C::ObjectPtr;
    { c.cachedObjectForRecNum(entity, recNum) } -> std::convertible_to<typename C::ObjectPtr>;
    { c.isPublishingEditConnection() } -> std::convertible_to<bool>;
    { c.registeredObjectWithRecNum(entity, recNum) } -> std::convertible_to<typename C::ObjectPtr>;
    { c.fetchWithRecNum(entity, recNum, limit) } -> std::same_as<RecNumFetchResult<typename C::ObjectPtr>>;
    { c.insertObject(entity, recNum, type) } -> std::convertible_to<typename C::ObjectPtr>;
    c.log(entity);
};

// The built-in group item that every item list refers to and that is made on first use.
inline constexpr int32_t kBuiltInGroupItemRecNum = 32001;
inline constexpr int16_t kBuiltInGroupItemType = 12;

// The object of the entity with the record number, or empty: never for record number 0, nor when the store
// holds none (but for the built-in group item, made then), nor when it holds several.
template <RecNumContext C>
typename C::ObjectPtr recNum2MO(const QString& entityName, C& context, int32_t recNum) {
    using ObjectPtr = typename C::ObjectPtr;
    if (recNum == 0) {
        return ObjectPtr{};
    }
    if (ObjectPtr cached = context.cachedObjectForRecNum(entityName, recNum)) {
        return cached;
    }
    if (context.isPublishingEditConnection()) {
        if (ObjectPtr registered = context.registeredObjectWithRecNum(entityName, recNum)) {
            return registered;
        }
    }
    RecNumFetchResult<ObjectPtr> fetched = context.fetchWithRecNum(entityName, recNum, 1);
    ObjectPtr result{};
    if (fetched.objects.size() == 1 && fetched.error.isEmpty()) {
        result = fetched.objects.front();
    } else if (fetched.objects.size() > 1) {
        context.log(QStringLiteral("WARNING: Mutiple %1s found with recNum %2 !!!!  (%3 objects)")
                        .arg(entityName)
                        .arg(recNum)
                        .arg(fetched.objects.size()));
    } else if (fetched.objects.empty() && entityName == QLatin1String("items") &&
               recNum == kBuiltInGroupItemRecNum) {
        result = context.insertObject(entityName, recNum, kBuiltInGroupItemType);
    }
    if (!fetched.error.isEmpty()) {
        context.log(fetched.error);
    }
    return result;
}
