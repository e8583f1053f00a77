#pragma once

// Mappings: which part of an XML document becomes which key of which object. A mapping file lists
// "Mapping" entries (type "string" or "object", xmlPath, objectPath, isList, class, rootName, name, ref);
// object entries hold their own entries. Root names find the object mapping a reader starts from; a
// "ref" entry takes the type that an entry with that "name" registers, before or after it in the file.

#include "banking/XKMObject.h"
#include "banking/XMLKeyValueElement.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class XKMObjectMapping;

// One binding of an XML path to an object key.
struct XKMMapping {
    enum class Kind { String, Object };
    QString xmlPath;
    QString objectPath;
    bool isList = false;
    Kind kind = Kind::String;
    // The object binding's type; none for a string, or for a reference whose name was never registered.
    std::shared_ptr<XKMObjectMapping> objectMapping;

    bool isScalar() const { return kind == Kind::String; }
};
using XKMMappingPtr = std::shared_ptr<XKMMapping>;

// How an element becomes an object of one class.
class XKMObjectMapping {
public:
    XKMObjectMapping(QString className, std::vector<XKMMappingPtr> mappings, QString rootName = {})
        : m_className(std::move(className)), m_mappings(std::move(mappings)),
          m_rootName(std::move(rootName)) {}
    const QString& className() const { return m_className; }
    const std::vector<XKMMappingPtr>& mappings() const { return m_mappings; }
    const QString& rootName() const { return m_rootName; }
    // A new object of the class; none when the class name is not registered.
    XKMObjectPtr objectValue() const { return XKMMakeObject(m_className); }

private:
    QString m_className;
    std::vector<XKMMappingPtr> m_mappings;
    QString m_rootName;
};

// The mappings of one mapping file.
class XKMMappingList {
public:
    // Reads a mapping file; throws XKMException when it is not well-formed XML or an entry cannot be made.
    static std::shared_ptr<XKMMappingList> mappingListWithData(const QByteArray& data);

    std::shared_ptr<XKMObjectMapping> mappingWithRootName(const QString& rootName) const {
        return m_rootNamed.value(rootName);
    }
    std::shared_ptr<XKMObjectMapping> mappingTypeWithName(const QString& name) const {
        return m_named.value(name);
    }
    void addMappingType(const std::shared_ptr<XKMObjectMapping>& type, const QString& name);
    void addMapping(const std::shared_ptr<XKMObjectMapping>& type, const QString& rootName);

private:
    // One entry (and its children); none for an entry of an unknown type.
    XKMMappingPtr makeMapping(const XMLKeyValueElement& entry);

    QHash<QString, std::shared_ptr<XKMObjectMapping>> m_named;
    QHash<QString, std::shared_ptr<XKMObjectMapping>> m_rootNamed;
    QHash<QString, std::vector<XKMMappingPtr>> m_waiting;
};
