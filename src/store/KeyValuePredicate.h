#pragma once
// Predicates and sort descriptors over key-value objects (list entries, tree nodes) rather than stored
// objects: values take their type from what they hold, under the store's value rules.

#include "store/Predicate.h"

#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace store {

// Answers a value for a key path; none when the object has none.
using ValueForKeyPath = std::function<QVariant(const QString& keyPath)>;

// An ordering or text comparison with no value is false, two values that cannot be of one type are
// unequal, an unsubstituted variable has no value and an invalid predicate matches nothing.
bool evaluatePredicate(const Predicate& predicate, const ValueForKeyPath& valueForKeyPath);
bool evaluatePredicate(const Predicate& predicate, const QVariantMap& object);

// A predicate that is one text comparison of a key path with a constant text ("%K contains[c] %@", also
// like, beginswith, endswith): the constant folded once, so that a filter over many objects can fold each
// object's value once and keep it. The answers are evaluatePredicate's.
class KeyTextMatch {
public:
    // None unless the predicate has that form.
    static std::optional<KeyTextMatch> of(const Predicate& predicate);

    const QString& keyPath() const { return m_keyPath; }
    // CaseInsensitive, DiacriticInsensitive: two matches with the same fold the same way.
    int options() const { return m_options; }
    // The value as the comparison sees it ([c] and [d] folded); compare with the same match's options.
    QString fold(const QString& value) const;
    bool matchesFolded(const QString& folded) const;
    // For any value: none, or one that is not text, does not match.
    bool matches(const QVariant& value) const;

private:
    KeyTextMatch(QString keyPath, CmpOp op, int options, QString pattern)
        : m_keyPath(std::move(keyPath)), m_op(op), m_options(options), m_pattern(std::move(pattern)) {}
    QString m_keyPath;
    CmpOp m_op;
    int m_options;
    QString m_pattern; // folded
};

// Orders two objects by the descriptors in turn: <0, 0, >0; none sorts first, and values of different
// types order by their type so that the order stays total.
int compareByDescriptors(const QList<SortDescriptor>& sort, const ValueForKeyPath& a,
                         const ValueForKeyPath& b);

} // namespace store
