#pragma once

// The objects the mapping library fills and writes: plain objects whose values are set and read by key,
// made by class name from a registry. A key the object does not have raises XKMException, which the
// reader's guarded section reports. KeyedObject gives a class its keys from one table of members.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class XKMException : public std::runtime_error {
public:
    explicit XKMException(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromStdString(what()); }
};

class XKMObject;
using XKMObjectPtr = std::shared_ptr<XKMObject>;

using XKMObjectList = std::vector<XKMObjectPtr>;

class XKMObject {
public:
    virtual ~XKMObject() = default;
    virtual QString className() const = 0;
    // Each throws XKMException for a key the class does not have or a value of the wrong kind.
    virtual void setText(const QString& key, const QString& value) { setScalar(key, value); }
    // A text, number, date or flag; a text key takes any value as its text.
    virtual void setScalar(const QString& key, const QVariant& value) = 0;
    virtual void setObject(const QString& key, const XKMObjectPtr& value) = 0;
    // A list key holds an empty list when it had none; appending adds one member (an object, or a
    // scalar for a list of texts).
    virtual void ensureList(const QString& key) = 0;
    virtual void appendToList(const QString& key, const XKMObjectPtr& value) = 0;
    virtual void appendScalarToList(const QString& key, const QVariant& value) = 0;

    // The writing side: an invalid value, a null object or no list stand for nil.
    virtual QVariant scalarForKey(const QString& key) const = 0;
    virtual XKMObjectPtr objectForKey(const QString& key) const = 0;
    // The members of a list key as objects, or as scalars for a list of texts; nullopt for a nil list.
    virtual std::optional<std::vector<QVariant>> listForKey(const QString& key) const = 0;
    // A debugging text: the label, a bar and the keys with values, then the members' texts.
    virtual QString description() const = 0;
};
Q_DECLARE_METATYPE(XKMObjectPtr)

// Class names to makers. Registering a name again replaces its maker.
void XKMRegisterClass(const QString& name, std::function<XKMObjectPtr()> maker);
// A new object of the class, or none when the name is not registered.
XKMObjectPtr XKMMakeObject(const QString& name);

// The members of class T bound to keys: a text or other scalar, one object of class V, or a list of
// objects of class V (or of texts).
template <class T>
struct KeyField {
    QString key;
    // A text key's setter; other scalars use `scalar`.
    std::function<void(T&, const QString&)> text;
    std::function<void(T&, const QVariant&)> scalar;
    std::function<void(T&, const XKMObjectPtr&)> object; // sets one, or appends to a list
    std::function<void(T&)> ensureList;
    std::function<QVariant(const T&)> getScalar;
    std::function<XKMObjectPtr(const T&)> getObject;
    std::function<std::optional<std::vector<QVariant>>(const T&)> getList;
    std::function<QString(const T&)> describe;
    std::function<void(T&, const QVariant&)> appendScalar;
};

template <class T>
KeyField<T> TextKey(const char* key, QString T::*member) {
    KeyField<T> f;
    f.key = QString::fromLatin1(key);
    f.text = [member](T& o, const QString& v) { o.*member = v; };
    f.getScalar = [member](const T& o) { return (o.*member).isNull() ? QVariant() : QVariant(o.*member); };
    f.describe = [member](const T& o) { return o.*member; };
    return f;
}

// A text key with its own setter (a setter that converts or copies what it is given).
template <class T>
KeyField<T> TextKey(const char* key, QString T::*member, void (T::*setter)(const QString&)) {
    KeyField<T> f = TextKey(key, member);
    f.text = [setter](T& o, const QString& v) { (o.*setter)(v); };
    return f;
}

// A number, date or flag held as a value.
template <class T>
KeyField<T> ValueKey(const char* key, QVariant T::*member) {
    KeyField<T> f;
    f.key = QString::fromLatin1(key);
    f.scalar = [member](T& o, const QVariant& v) { o.*member = v; };
    f.getScalar = [member](const T& o) { return o.*member; };
    f.describe = [member](const T& o) { return (o.*member).toString(); };
    return f;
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
    KeyField<T> f;
    f.key = QString::fromLatin1(key);
    const QString name = f.key;
    f.object = [member, name](T& o, const XKMObjectPtr& v) { o.*member = CastMember<T, V>(v, name); };
    f.getObject = [member](const T& o) { return XKMObjectPtr(o.*member); };
    f.describe = [member](const T& o) { return o.*member ? (o.*member)->description() : QString(); };
    return f;
}

template <class V>
std::vector<QVariant> ListVariants(const std::vector<std::shared_ptr<V>>& list) {
    std::vector<QVariant> out;
    out.reserve(list.size());
    for (const auto& m : list)
        out.push_back(QVariant::fromValue(XKMObjectPtr(m)));
    return out;
}

template <class V>
QString ListDescription(const std::vector<std::shared_ptr<V>>& list) {
    QStringList parts;
    for (const auto& m : list)
        parts << m->description();
    return parts.join(QLatin1Char(' '));
}

template <class T, class V>
KeyField<T> ListKey(const char* key, std::vector<std::shared_ptr<V>> T::*member) {
    KeyField<T> f;
    f.key = QString::fromLatin1(key);
    const QString name = f.key;
    f.object = [member, name](T& o, const XKMObjectPtr& v) {
        if (auto typed = CastMember<T, V>(v, name))
            (o.*member).push_back(typed);
    };
    f.ensureList = [](T&) {};
    f.getList = [member](const T& o) {
        return std::optional<std::vector<QVariant>>(ListVariants(o.*member));
    };
    f.describe = [member](const T& o) { return ListDescription(o.*member); };
    return f;
}

// A list that can be nil: no list at all differs from an empty one.
template <class T, class V>
KeyField<T> ListKey(const char* key, std::optional<std::vector<std::shared_ptr<V>>> T::*member) {
    KeyField<T> f;
    f.key = QString::fromLatin1(key);
    const QString name = f.key;
    f.object = [member, name](T& o, const XKMObjectPtr& v) {
        if (auto typed = CastMember<T, V>(v, name))
            (o.*member).value().push_back(typed);
    };
    f.ensureList = [member](T& o) {
        if (!(o.*member))
            (o.*member).emplace();
    };
    f.getList = [member](const T& o) -> std::optional<std::vector<QVariant>> {
        if (!(o.*member))
            return std::nullopt;
        return ListVariants(*(o.*member));
    };
    f.describe = [member](const T& o) { return o.*member ? ListDescription(*(o.*member)) : QString(); };
    return f;
}

// A list of texts.
template <class T>
KeyField<T> TextListKey(const char* key, QStringList T::*member) {
    KeyField<T> f;
    f.key = QString::fromLatin1(key);
    f.ensureList = [](T&) {};
    f.appendScalar = [member](T& o, const QVariant& v) { (o.*member).append(v.toString()); };
    f.getList = [member](const T& o) {
        std::vector<QVariant> out;
        for (const QString& text : o.*member)
            out.emplace_back(text);
        return std::optional<std::vector<QVariant>>(std::move(out));
    };
    f.describe = [member](const T& o) { return (o.*member).join(QLatin1Char(' ')); };
    return f;
}

// A class whose keys are its table: T defines `static const std::vector<KeyField<T>>& keyTable()`,
// `static QString label()` (the description's label) and `static QString name()` (its class name). Base
// is XKMObject or a class of shared fields that derives from it.
template <class T, class Base = XKMObject>
class KeyedObject : public Base {
public:
    QString className() const override { return T::name(); }
    void setScalar(const QString& key, const QVariant& value) override {
        const KeyField<T>& f = field(key);
        if (f.text)
            f.text(self(), value.toString());
        else if (f.scalar)
            f.scalar(self(), value);
        else
            throw XKMException(QStringLiteral("%1: the key %2 holds no text").arg(className(), key));
    }
    void setObject(const QString& key, const XKMObjectPtr& value) override {
        const KeyField<T>& f = field(key);
        if (!f.object || f.ensureList)
            throw XKMException(QStringLiteral("%1: the key %2 holds no object").arg(className(), key));
        f.object(self(), value);
    }
    void ensureList(const QString& key) override {
        const KeyField<T>& f = field(key);
        if (!f.ensureList)
            throw XKMException(QStringLiteral("%1: the key %2 holds no list").arg(className(), key));
        f.ensureList(self());
    }
    void appendToList(const QString& key, const XKMObjectPtr& value) override {
        ensureList(key);
        const KeyField<T>& f = field(key);
        if (!f.object)
            throw XKMException(QStringLiteral("%1: the key %2 holds no objects").arg(className(), key));
        f.object(self(), value);
    }
    void appendScalarToList(const QString& key, const QVariant& value) override {
        ensureList(key);
        const KeyField<T>& f = field(key);
        if (!f.appendScalar)
            throw XKMException(QStringLiteral("a list of texts cannot be read into %1").arg(key));
        f.appendScalar(self(), value);
    }
    QVariant scalarForKey(const QString& key) const override {
        const KeyField<T>& f = field(key);
        if (!f.getScalar)
            throw XKMException(QStringLiteral("%1: the key %2 holds no text").arg(className(), key));
        return f.getScalar(me());
    }
    XKMObjectPtr objectForKey(const QString& key) const override {
        const KeyField<T>& f = field(key);
        if (!f.getObject)
            throw XKMException(QStringLiteral("%1: the key %2 holds no object").arg(className(), key));
        return f.getObject(me());
    }
    std::optional<std::vector<QVariant>> listForKey(const QString& key) const override {
        const KeyField<T>& f = field(key);
        if (!f.getList)
            throw XKMException(QStringLiteral("%1: the key %2 holds no list").arg(className(), key));
        return f.getList(me());
    }
    QString description() const override {
        QStringList scalars;
        QStringList members;
        for (const KeyField<T>& f : T::keyTable()) {
            if (f.text || f.scalar)
                scalars << f.key + QStringLiteral(": ") + f.describe(me());
            else if (const QString text = f.describe(me()); !text.isEmpty())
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
    const T& me() const { return static_cast<const T&>(*this); }
    const KeyField<T>& field(const QString& key) const {
        for (const KeyField<T>& f : T::keyTable())
            if (f.key == key)
                return f;
        throw XKMException(QStringLiteral("%1 has no key %2").arg(className(), key));
    }
};
