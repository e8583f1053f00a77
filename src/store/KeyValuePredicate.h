#pragma once
// Predicates and sort descriptors over key-value objects (list entries, tree nodes) rather than stored
// objects: values take their type from what they hold, under the store's value rules.

#include "store/Predicate.h"

#include <QList>
#include <QVariantMap>

#include <functional>

namespace store {

// Answers a value for a key path; none when the object has none.
using ValueForKeyPath = std::function<QVariant(const QString& keyPath)>;

// An ordering or text comparison with no value is false, two values that cannot be of one type are
// unequal, an unsubstituted variable has no value and an invalid predicate matches nothing.
bool evaluatePredicate(const Predicate& predicate, const ValueForKeyPath& valueForKeyPath);
bool evaluatePredicate(const Predicate& predicate, const QVariantMap& object);

// Orders two objects by the descriptors in turn: <0, 0, >0; none sorts first, and values of different
// types order by their type so that the order stays total.
int compareByDescriptors(const QList<SortDescriptor>& sort, const ValueForKeyPath& a,
                         const ValueForKeyPath& b);

} // namespace store
