#pragma once

// The objects the mapping library fills: plain objects whose values are set by key, made by class name
// from a registry. A key the object does not have raises XKMException, which the reader's guarded
// section reports. KeyedObject gives a class its keys from one table of members.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class XKMException : public std::runtime_error {
public:
    explicit XKMException(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromStdString(what()); }
};

class XKMObject;
using XKMObjectPtr = std::shared_ptr<XKMObject>;

class XKMObject {
public:
    virtual ~XKMObject() = default;
    virtual QString className() const = 0;
    // Each throws XKMException for a key the class does not have or a value of the wrong kind.
    virtual void setText(const QString& key, const QString& value) = 0;
    virtual void setObject(const QString& key, const XKMObjectPtr& value) = 0;
    // A list key holds an empty list when it had none; appending adds one member.
    virtual void ensureList(const QString& key) = 0;
    virtual void appendToList(const QString& key, const XKMObjectPtr& value) = 0;
    // A debugging text: the label, a bar and the keys with values, then the members' texts.
    virtual QString description() const = 0;
};

// Class names to makers. Registering a name again replaces its maker.
void XKMRegisterClass(const QString& name, std::function<XKMObjectPtr()> maker);
// A new object of the class, or none when the name is not registered.
XKMObjectPtr XKMMakeObject(const QString& name);

// The members of class T bound to keys: text, one object of class V, or a list of objects of class V.
template <class T>
struct KeyField {
    QString key;
    std::function<void(T&, const QString&)> text;
    std::function<void(T&, const XKMObjectPtr&)> object; // sets one, or appends to a list
    std::function<void(T&)> ensureList;
    std::function<QString(const T&)> describe;
};

template <class T>
KeyField<T> TextKey(const char* key, QString T::*member) {
    return {QString::fromLatin1(key),
            [member](T& o, const QString& v) { o.*member = v; },
            {},
            {},
            [member](const T& o) { return o.*member; }};
}

template <class T, class V>
std::shared_ptr<V> CastMember(const XKMObjectPtr& value, const QString& key) {
    auto typed = std::dynamic_pointer_cast<V>(value);
    if (value && !typed)
        throw XKMException(
            QStringLiteral("value of class %1 does not fit the key %2").arg(value->className(), key));
    return typed;
}

template <class T, class V>
KeyField<T> ObjectKey(const char* key, std::shared_ptr<V> T::*member) {
    const QString name = QString::fromLatin1(key);
    return {name,
            {},
            [member, name](T& o, const XKMObjectPtr& v) { o.*member = CastMember<T, V>(v, name); },
            {},
            [member](const T& o) { return o.*member ? (o.*member)->description() : QString(); }};
}

template <class T, class V>
KeyField<T> ListKey(const char* key, std::vector<std::shared_ptr<V>> T::*member) {
    const QString name = QString::fromLatin1(key);
    return {name,
            {},
            [member, name](T& o, const XKMObjectPtr& v) {
                if (auto typed = CastMember<T, V>(v, name))
                    (o.*member).push_back(typed);
            },
            [](T&) {},
            [member](const T& o) {
                QStringList parts;
                for (const auto& m : o.*member)
                    parts << m->description();
                return parts.join(QLatin1Char(' '));
            }};
}

// A class whose keys are its table: T defines `static const std::vector<KeyField<T>>& keyTable()`,
// `static QString label()` (the description's label) and `static QString name()` (its class name).
template <class T>
class KeyedObject : public XKMObject {
public:
    QString className() const override { return T::name(); }
    void setText(const QString& key, const QString& value) override {
        const KeyField<T>& f = field(key);
        if (!f.text)
            throw XKMException(QStringLiteral("%1: the key %2 holds no text").arg(className(), key));
        f.text(self(), value);
    }
    void setObject(const QString& key, const XKMObjectPtr& value) override {
        const KeyField<T>& f = field(key);
        if (!f.object || f.ensureList)
            throw XKMException(QStringLiteral("%1: the key %2 holds no object").arg(className(), key));
        f.object(self(), value);
    }
    void ensureList(const QString& key) override {
        if (!field(key).ensureList)
            throw XKMException(QStringLiteral("%1: the key %2 holds no list").arg(className(), key));
    }
    void appendToList(const QString& key, const XKMObjectPtr& value) override {
        ensureList(key);
        field(key).object(self(), value);
    }
    QString description() const override {
        QStringList scalars;
        QStringList members;
        for (const KeyField<T>& f : T::keyTable()) {
            if (f.text)
                scalars << f.key + QStringLiteral(": ") + f.describe(static_cast<const T&>(*this));
            else if (const QString text = f.describe(static_cast<const T&>(*this)); !text.isEmpty())
                members << text;
        }
        QString out = T::label() + QLatin1Char('|');
        if (!scalars.isEmpty())
            out += QLatin1Char(' ') + scalars.join(QLatin1Char(' '));
        if (!members.isEmpty())
            out += QLatin1Char(' ') + members.join(QLatin1Char(' '));
        return out;
    }

private:
    T& self() { return static_cast<T&>(*this); }
    const KeyField<T>& field(const QString& key) const {
        for (const KeyField<T>& f : T::keyTable())
            if (f.key == key)
                return f;
        throw XKMException(QStringLiteral("%1 has no key %2").arg(className(), key));
    }
};
