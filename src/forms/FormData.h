#pragma once

// The client record a form edits, as the form engine passes it around: an untyped pointer that remembers
// its type, so that a binder of one record type never reads another. An object (rather than a record)
// can also be passed: when it has key-value access (value(key) / setValue(key, value), as the preference
// object has), object bindings reach it by key.

#include <QString>
#include <QStringView>
#include <QVariant>

#include <typeinfo>

struct FormDataRef {
    void* ptr = nullptr;
    const std::type_info* type = nullptr;
    QVariant (*getKey)(const void* object, QStringView key) = nullptr;
    bool (*setKey)(void* object, QStringView key, const QVariant& value) = nullptr;

    template <class T>
    static FormDataRef of(T* record) {
        FormDataRef r;
        if (!record)
            return r;
        r.ptr = record;
        r.type = &typeid(T);
        if constexpr (requires(const T& t, T& m, QStringView k, const QVariant& v) {
                          { t.value(k) } -> std::convertible_to<QVariant>;
                          { m.setValue(k, v) } -> std::convertible_to<bool>;
                      }) {
            r.getKey = [](const void* o, QStringView k) -> QVariant {
                return static_cast<const T*>(o)->value(k);
            };
            r.setKey = [](void* o, QStringView k, const QVariant& v) -> bool {
                return static_cast<T*>(o)->setValue(k, v);
            };
        }
        return r;
    }

    template <class T>
    T* as() const {
        return ptr && type && *type == typeid(T) ? static_cast<T*>(ptr) : nullptr;
    }

    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const FormDataRef& other) const { return ptr == other.ptr; }
};
