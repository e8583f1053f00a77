#pragma once

// Applies object mappings to element trees. Reading: single bindings whose element is missing leave the
// key unset; list bindings always leave a list, possibly empty; a switch reads the alternative named by
// each element. Writing: an object tree into a new element or into a copy of a template, whose list
// prototypes are replaced by the list's members. A key the object lacks raises XKMException.

#include "banking/XKMMapping.h"

class XKMMarshaller {
public:
    explicit XKMMarshaller(std::shared_ptr<XKMObjectMapping> mapping) : m_mapping(std::move(mapping)) {}
    static XKMMarshaller marshallerWithObjectMapping(std::shared_ptr<XKMObjectMapping> mapping) {
        return XKMMarshaller(std::move(mapping));
    }

    // ---- Reading ----
    XKMObjectPtr unmarshal(const XMLElementPtr& element) const { return unmarshal(element, m_mapping); }
    // A new object filled from the element; none when either is missing or the class is unknown.
    static XKMObjectPtr unmarshal(const XMLElementPtr& element,
                                  const std::shared_ptr<XKMObjectMapping>& mapping);
    static void unmarshalIntoObject(const XMLElementPtr& element, XKMObject& object,
                                    const XKMObjectMapping& mapping);
    // One element's value for one binding: a scalar, an object (as XKMObjectPtr) or invalid.
    static QVariant valueForElement(const XMLElementPtr& element, const QString& attribute,
                                    const XKMMapping& binding);

    // ---- Writing ----
    // A new element named by the root name of the marshaller's mapping.
    XMLElementPtr marshal(const XKMObjectPtr& object) const { return marshal(object, m_mapping); }
    XMLElementPtr marshal(const XKMObjectPtr& object, const std::shared_ptr<XKMObjectMapping>& mapping) const;
    // A filled deep copy of the template.
    XMLElementPtr marshalIntoTemplate(const XKMObjectPtr& object, const XMLElementPtr& templ) const {
        return marshalIntoTemplate(object, m_mapping, templ);
    }
    static XMLElementPtr marshalIntoTemplate(const XKMObjectPtr& object,
                                             const std::shared_ptr<XKMObjectMapping>& mapping,
                                             const XMLElementPtr& templ);
    static void marshalIntoElement(const XKMObject& object, const XMLElementPtr& element,
                                   const XKMObjectMapping& mapping, bool isTemplate);

private:
    static XMLElementPtr marshalValue(const QVariant& value, const XMLElementPtr& element,
                                      const XKMMapping& binding, const XMLElementPtr& templ);
    static void readList(const XMLElementPtr& source, const QString& attribute, XKMObject& object,
                         const XKMMapping& binding);

    std::shared_ptr<XKMObjectMapping> m_mapping;
};
