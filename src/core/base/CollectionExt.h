#pragma once

// Small helpers over the containers the interface layer uses: predicate searches over lists,
// duplicate-free appends, typed map access, tables keyed by unsigned integers (record numbers and the
// like), scratch dictionaries attached to any QObject, a holder that carries a pointer through a QVariant,
// colours and images kept in user defaults, and the flag that tells whether a document error is shown.

#include "core/base/Exceptions.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

// ---- Lists ----------------------------------------------------------------------------------------------

// True when the very object is an element (identity, not equality). Elements are pointers or smart
// pointers.
template <class List, class T>
bool containsObjectIdenticalTo(const List& list, const T* object) {
    for (const auto& element : list)
        if (static_cast<const void*>(std::to_address(element)) == static_cast<const void*>(object))
            return true;
    return false;
}

// The first index after `afterIndex` (-1 starts at 0) whose element the predicate accepts; -1 when none.
template <class List, class Predicate>
int32_t findMatchingPredicate(const List& list, Predicate&& predicate, int32_t afterIndex) {
    int32_t index = 0;
    const int32_t start = afterIndex < 0 ? 0 : afterIndex + 1;
    for (const auto& element : list) {
        if (index >= start && predicate(element))
            return index;
        ++index;
    }
    return -1;
}

template <class List, class Predicate>
int32_t findFirstMatchingPredicate(const List& list, Predicate&& predicate) {
    return findMatchingPredicate(list, std::forward<Predicate>(predicate), -1);
}

template <class List, class Predicate>
int32_t countMatchingPredicate(const List& list, Predicate&& predicate) {
    int32_t count = 0;
    for (const auto& element : list)
        if (predicate(element))
            ++count;
    return count;
}

// Inserts the elements of `source` in their order, the first at `index`.
template <class List, class Source>
void insertObjectsFromArray(List& list, const Source& source, qsizetype index) {
    list.insert(std::next(list.begin(), index), std::begin(source), std::end(source));
}

namespace collectionext {
template <class T>
bool isNil(const T& value) {
    if constexpr (std::is_same_v<T, QVariant>)
        return !value.isValid() || value.isNull();
    else if constexpr (std::is_same_v<T, QString>)
        return value.isNull();
    else if constexpr (std::is_pointer_v<T> || requires { value == nullptr; })
        return value == nullptr;
    else
        return false;
}
} // namespace collectionext

// Appends the object and answers true, unless it is nil (a null pointer or an invalid QVariant) or an
// equal object is already present.
template <class List, class T>
bool addObjectIfUnique(List& list, const T& object) {
    if (collectionext::isNil(object) || std::find(list.begin(), list.end(), object) != list.end())
        return false;
    list.push_back(object);
    return true;
}

// Appends the string and answers true unless it is null or equal to some element that is a string (other
// elements are skipped).
bool addStringIfContentsAreUnique(QVariantList& list, const QString& string);

// ---- Maps -----------------------------------------------------------------------------------------------

// The value under the key as text (no type check: whatever is there, as a string).
QString stringForKey(const QVariantMap& map, const QString& key);
// The integer value under the key; 0 when absent.
int64_t integerForKey(const QVariantMap& map, const QString& key);
void setInteger(QVariantMap& map, int64_t value, const QString& key);

// A table keyed by unsigned integers. The key 0 is never stored.
template <class V>
class ScalarKeyMapTable {
public:
    explicit ScalarKeyMapTable(std::size_t capacity = 1) { table_.reserve(capacity); }

    // The value under the key, or a default-made value (nil) when absent.
    V objectForScalar(uint64_t key) const {
        const auto it = table_.find(key);
        return it == table_.end() ? V{} : it->second;
    }
    void setObjectForScalar(V value, uint64_t key) {
        if (key)
            table_.insert_or_assign(key, std::move(value));
    }
    void removeObjectForScalar(uint64_t key) { table_.erase(key); }

    // The pointer-valued spelling of the same operations.
    V pointerForScalar(uint64_t key) const { return objectForScalar(key); }
    void setPointerForScalar(V value, uint64_t key) { setObjectForScalar(std::move(value), key); }
    void removePointerForScalar(uint64_t key) { removeObjectForScalar(key); }

    std::size_t count() const { return table_.size(); }

private:
    std::unordered_map<uint64_t, V> table_;
};

// A table from objects (compared by equality and hash) to unsigned integers.
template <class K>
class ObjectKeyScalarMapTable {
public:
    explicit ObjectKeyScalarMapTable(qsizetype capacity = 1) { table_.reserve(capacity); }

    // The integer under the key; 0 when absent.
    uint64_t scalarForKey(const K& key) const { return table_.value(key, 0); }
    void setScalarForKey(uint64_t value, const K& key) { table_.insert(key, value); }
    void removeScalarForKey(const K& key) { table_.remove(key); }
    qsizetype count() const { return table_.size(); }

private:
    QHash<K, uint64_t> table_;
};

// A table from objects compared by identity to values; it keeps its keys alive.
template <class K, class V>
class IdentityKeyMapTable {
public:
    V objectForKey(const K* key) const {
        const auto it = table_.find(key);
        return it == table_.end() ? V{} : it->second.second;
    }
    void setObjectForKey(V value, std::shared_ptr<K> key) {
        if (!key)
            return;
        const K* raw = key.get();
        table_.insert_or_assign(raw, std::make_pair(std::move(key), std::move(value)));
    }
    void removeObjectForKey(const K* key) { table_.erase(key); }
    std::size_t count() const { return table_.size(); }

private:
    std::unordered_map<const K*, std::pair<std::shared_ptr<K>, V>> table_;
};

template <class V>
ScalarKeyMapTable<V> mapTableWithUnsignedIntegerKeyAndObjectValuesWithCapacity(std::size_t capacity) {
    return ScalarKeyMapTable<V>(capacity);
}
template <class V>
ScalarKeyMapTable<V> mapTableWithUnsignedIntegerKeyAndObjectValues() {
    return ScalarKeyMapTable<V>(1);
}
template <class V>
ScalarKeyMapTable<V> mapTableWithUnsignedIntegerKeyAndStrongPointerValuesWithCapacity(std::size_t capacity) {
    return ScalarKeyMapTable<V>(capacity);
}
template <class K>
ObjectKeyScalarMapTable<K> mapTableWithObjectKeyAndUnsignedIntegerValuesWithCapacity(qsizetype capacity) {
    return ObjectKeyScalarMapTable<K>(capacity);
}
template <class K, class V>
IdentityKeyMapTable<K, V> mapTableWithStongObjectPointersToStrongObjects() {
    return IdentityKeyMapTable<K, V>();
}

// ---- Values attached to an object -----------------------------------------------------------------------

// Scratch state attached to any QObject; it lives as long as the object. The dictionary getters make an
// empty dictionary on first use and answer the same one afterwards.
QVariantMap& tfUserInfo(QObject* object);
void setTfUserInfo(QObject* object, const QVariantMap& value);
QVariantMap& tfPermissions(QObject* object);
void setTfPermissions(QObject* object, const QVariantMap& value);
QVariantMap& tfMultiUser(QObject* object);
void setTfMultiUser(QObject* object, const QVariantMap& value);
QVariantMap& tfFeatureLock(QObject* object);
void setTfFeatureLock(QObject* object, const QVariantMap& value);
// The form-engine object bound to this object (kept alive by it); null when none is set.
std::shared_ptr<void> formObj(const QObject* object);
void setFormObj(QObject* object, std::shared_ptr<void> value);
// A text view bound to this object. Widgets belong to their windows, so this does not keep it alive: it
// reads as null once the view is gone.
QObject* tfTextView(const QObject* object);
void setTfTextView(QObject* object, QObject* textView);

// ---- A pointer in a QVariant ----------------------------------------------------------------------------

// Carries a pointer to a core structure (the preference block, say) through a notification payload. Made
// from a shared pointer it keeps the structure alive as long as the holder or a copy lives; made from a
// plain pointer it only carries it, and the structure's owner keeps it alive.
class StrongReferenceHolder {
public:
    StrongReferenceHolder() = default;

    static StrongReferenceHolder strongReferenceHolderWithPointerVal(void* pointer) {
        StrongReferenceHolder h;
        h.setPointerValue(pointer);
        return h;
    }
    template <class T>
    static StrongReferenceHolder strongReferenceHolderWithPointerVal(std::shared_ptr<T> pointer) {
        StrongReferenceHolder h;
        h.owner_ = std::move(pointer);
        h.pointer_ = h.owner_.get();
        return h;
    }

    void* pointerValue() const { return pointer_; }
    void setPointerValue(void* pointer) {
        owner_.reset();
        pointer_ = pointer;
    }

private:
    std::shared_ptr<void> owner_;
    void* pointer_ = nullptr;
};

Q_DECLARE_METATYPE(StrongReferenceHolder)

// ---- Colours and images in user defaults ----------------------------------------------------------------

// The archived form of a colour or an image; an invalid colour or a null image for data that is empty or
// not an archive.
QByteArray archivedColorData(const QColor& color);
QColor colorFromArchivedData(const QByteArray& data);
QByteArray archivedImageData(const QImage& image);
QImage imageFromArchivedData(const QByteArray& data);

// Over any defaults object with objectForKey(key) and setObject(key, value).
template <class Defaults>
void setColor(Defaults& defaults, const QColor& color, const QString& key) {
    defaults.setObject(key, archivedColorData(color));
}
template <class Defaults>
QColor colorForKey(const Defaults& defaults, const QString& key) {
    return colorFromArchivedData(defaults.objectForKey(key).toByteArray());
}
template <class Defaults>
void setImage(Defaults& defaults, const QImage& image, const QString& key) {
    defaults.setObject(key, archivedImageData(image));
}
template <class Defaults>
QImage imageForKey(const Defaults& defaults, const QString& key) {
    return imageFromArchivedData(defaults.objectForKey(key).toByteArray());
}
template <class Defaults>
void setString(Defaults& defaults, const QString& string, const QString& key) {
    defaults.setObject(key, string);
}

// ---- Document errors ------------------------------------------------------------------------------------

// Set each time the document controller is about to present an error, until cleared; the scripting
// interface reads and clears it.
extern bool gErrorIsPresented;

namespace TFDocumentController {
// The hook run before an error is shown: sets the flag and answers the error unchanged.
TFError willPresentError(const TFError& error);
bool errorIsPresented();
void clearErrorIsPresented();
// Shows an error through the program's error presentation (registered by the shell; without one the
// error is only logged). True when the error was recovered from.
bool presentError(const TFError& error);
void setErrorPresenter(std::function<bool(const TFError&)> presenter);
} // namespace TFDocumentController
