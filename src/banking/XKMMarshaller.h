#pragma once

// Reads an element tree into a new object tree under an object mapping. Single bindings whose element
// is missing leave the key unset; list bindings always leave a list, possibly empty. A key the object
// lacks raises XKMException.

#include "banking/XKMMapping.h"

class XKMMarshaller {
public:
    explicit XKMMarshaller(std::shared_ptr<XKMObjectMapping> mapping) : m_mapping(std::move(mapping)) {}
    static XKMMarshaller marshallerWithObjectMapping(std::shared_ptr<XKMObjectMapping> mapping) {
        return XKMMarshaller(std::move(mapping));
    }

    XKMObjectPtr unmarshal(const XMLElementPtr& element) const { return unmarshal(element, m_mapping); }
    // A new object filled from the element; none when either is missing or the class is unknown.
    static XKMObjectPtr unmarshal(const XMLElementPtr& element,
                                  const std::shared_ptr<XKMObjectMapping>& mapping);
    static void unmarshalIntoObject(const XMLElementPtr& element, XKMObject& object,
                                    const XKMObjectMapping& mapping);

private:
    std::shared_ptr<XKMObjectMapping> m_mapping;
};
