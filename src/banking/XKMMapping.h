#pragma once

// Mappings: which part of an XML document becomes which key of which object. A binding joins an XML key
// path to an object key through a scalar type (string, number, date, boolean, constant) or an object
// mapping (a class and its bindings, or a switch over element names). A mapping file lists "Mapping"
// entries (type, xmlPath, objectPath, isList, format, class, rootName, name, ref, default); object and
// switch entries hold their own entries. Root names find the object mapping a reader starts from; a "ref"
// entry takes the type that an entry with that "name" registers, before or after it in the file.

#include "banking/XKMObject.h"
#include "banking/XMLKeyValueElement.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class XKMObjectMapping;
class XKMSwitchMappingType;

// How a text becomes a value and back.
class XKMScalarMappingType {
public:
    enum class Kind { String, Number, Date, Boolean, Constant };
    explicit XKMScalarMappingType(Kind kind, QString format = {}, QString defaultString = {})
        : m_kind(kind), m_format(std::move(format)), m_defaultString(std::move(defaultString)) {}

    Kind kind() const { return m_kind; }
    bool isConstant() const { return m_kind == Kind::Constant; }
    // A number's format ("0.00" gives two decimals) or a date's percent codes ("%Y%m%d").
    const QString& format() const { return m_format; }
    void setFormat(const QString& format) { m_format = format; }
    const QString& defaultString() const { return m_defaultString; }
    void setDefaultString(const QString& text) { m_defaultString = text; }

    // Strings come back with the entity placeholders restored; a number or date that does not parse is
    // logged and gives an invalid value.
    QVariant scalarValue(const QString& text) const;
    // An invalid value gives the default string; a constant is always its default string.
    QString stringForValue(const QVariant& value) const;

private:
    Kind m_kind;
    QString m_format;
    QString m_defaultString;
};
using XKMScalarTypePtr = std::shared_ptr<XKMScalarMappingType>;

// One binding of an XML path to an object key.
class XKMMapping {
public:
    QString xmlPath;
    QString objectPath;
    bool isList = false;

    static std::shared_ptr<XKMMapping> mappingWithXmlPath(const QString& xmlPath, const QString& objectPath,
                                                          XKMScalarTypePtr scalarType = nullptr);
    static std::shared_ptr<XKMMapping> stringMapping(const QString& xmlPath, const QString& objectPath);
    static std::shared_ptr<XKMMapping> numberMapping(const QString& xmlPath, const QString& objectPath,
                                                     const QString& format);
    static std::shared_ptr<XKMMapping> dateMapping(const QString& xmlPath, const QString& objectPath,
                                                   const QString& format);
    static std::shared_ptr<XKMMapping> booleanMapping(const QString& xmlPath, const QString& objectPath);
    static std::shared_ptr<XKMMapping> constantMappingWithXmlPath(const QString& xmlPath,
                                                                  const QString& value);
    static std::shared_ptr<XKMMapping> mappingWithXmlPath(const QString& xmlPath, const QString& objectPath,
                                                          std::shared_ptr<XKMObjectMapping> objectMapping);
    static std::shared_ptr<XKMMapping> listMapping(const QString& xmlPath, const QString& objectPath,
                                                   std::shared_ptr<XKMObjectMapping> objectMapping);

    // Setting one kind of type clears the other.
    const XKMScalarTypePtr& scalarType() const { return m_scalarType; }
    void setScalarType(XKMScalarTypePtr type);
    const std::shared_ptr<XKMObjectMapping>& objectMapping() const { return m_objectMapping; }
    void setObjectMapping(std::shared_ptr<XKMObjectMapping> mapping);

    bool isScalar() const { return bool(m_scalarType); }
    bool isConstant() const { return m_scalarType && m_scalarType->isConstant(); }
    bool isSwitch() const;
    bool isObject() const { return !isScalar() && !isSwitch(); }
    XKMSwitchMappingType* switchType() const;
    QString defaultString() const { return m_scalarType ? m_scalarType->defaultString() : QString(); }

    QVariant scalarValue(const QString& text) const {
        return m_scalarType ? m_scalarType->scalarValue(text) : QVariant();
    }
    QString stringForValue(const QVariant& value) const {
        return m_scalarType ? m_scalarType->stringForValue(value) : QString();
    }
    // Sets the object's key at objectPath.
    void assignValue(const QVariant& value, XKMObject& object) const;

private:
    XKMScalarTypePtr m_scalarType;
    std::shared_ptr<XKMObjectMapping> m_objectMapping;
};
using XKMMappingPtr = std::shared_ptr<XKMMapping>;

// How an element becomes an object of one class.
class XKMObjectMapping {
public:
    XKMObjectMapping(QString className, std::vector<XKMMappingPtr> mappings, QString rootName = {})
        : m_className(std::move(className)), m_mappings(std::move(mappings)),
          m_rootName(std::move(rootName)) {}
    virtual ~XKMObjectMapping() = default;
    static std::shared_ptr<XKMObjectMapping> mappingWithClass(const QString& className,
                                                              std::vector<XKMMappingPtr> mappings,
                                                              const QString& rootName = {}) {
        return std::make_shared<XKMObjectMapping>(className, std::move(mappings), rootName);
    }
    const QString& className() const { return m_className; }
    const std::vector<XKMMappingPtr>& mappings() const { return m_mappings; }
    const QString& rootName() const { return m_rootName; }
    // The binding of an XML path; none when the mapping has none.
    XKMMappingPtr mappingForXmlPath(const QString& xmlPath) const;
    // A new object of the class; none when the class name is not registered.
    XKMObjectPtr objectValue() const { return XKMMakeObject(m_className); }

private:
    QString m_className;
    std::vector<XKMMappingPtr> m_mappings;
    QString m_rootName;
    mutable QHash<QString, XKMMappingPtr> m_byXmlPath;
};

// Alternatives by element name: each mapping's xmlPath is an element name and its object mapping the
// way to read that element.
class XKMSwitchMappingType : public XKMObjectMapping {
public:
    explicit XKMSwitchMappingType(std::vector<XKMMappingPtr> alternatives)
        : XKMObjectMapping(QString(), std::move(alternatives)) {}
    static std::shared_ptr<XKMSwitchMappingType>
    mappingWithMappings(std::vector<XKMMappingPtr> alternatives) {
        return std::make_shared<XKMSwitchMappingType>(std::move(alternatives));
    }
    std::shared_ptr<XKMObjectMapping> objectMappingForElement(const XMLKeyValueElement& element) const;
    std::shared_ptr<XKMObjectMapping> objectMappingForObject(const XKMObject& object) const;
    QString xmlPathForObject(const XKMObject& object) const;

private:
    XKMMappingPtr alternativeForClass(const QString& className) const;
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
        return m_named.value(name).objectMapping;
    }
    // Registers the type and hands it to every binding that waits for the name.
    void addMappingType(const XKMMapping& type, const QString& name);
    void addMapping(const std::shared_ptr<XKMObjectMapping>& type, const QString& rootName);

private:
    struct NamedType {
        XKMScalarTypePtr scalarType;
        std::shared_ptr<XKMObjectMapping> objectMapping;
    };
    friend class XKMMappingFactory;

    QHash<QString, NamedType> m_named;
    QHash<QString, std::shared_ptr<XKMObjectMapping>> m_rootNamed;
    QHash<QString, std::vector<XKMMappingPtr>> m_waiting;
};

// One entry of a mapping file, as the marshaller reads it.
class XKMMappingFactory : public KeyedObject<XKMMappingFactory> {
public:
    static QString name() { return QStringLiteral("XKMMappingFactory"); }
    static QString label() { return QStringLiteral("Mapping"); }
    static const std::vector<KeyField<XKMMappingFactory>>& keyTable();
    // The fixed mapping of entries, made once.
    static const std::shared_ptr<XKMObjectMapping>& entryMapping();
    // Reads one "Mapping" element and makes its binding; none for an entry of an unknown type.
    static XKMMappingPtr mappingWithElement(const XMLElementPtr& element, XKMMappingList* list);

    // Position in "string", "number", "date", "constant", "object", "switch"; -1 for any other.
    int typeIndex() const;
    XKMMappingPtr makeMapping(XKMMappingList* list) const;

    QString type, ref, entryName, format, className, rootName, defaultValue, xmlPath, objectPath;
    QVariant isList;
    std::vector<std::shared_ptr<XKMMappingFactory>> childMappings;
};
