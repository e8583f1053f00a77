#include "banking/XKMMarshaller.h"

XKMObjectPtr XKMMarshaller::unmarshal(const XMLElementPtr& element,
                                      const std::shared_ptr<XKMObjectMapping>& mapping) {
    if (!element || !mapping)
        return nullptr;
    XKMObjectPtr object = mapping->objectValue();
    if (!object)
        return nullptr;
    unmarshalIntoObject(element, *object, *mapping);
    return object;
}

void XKMMarshaller::unmarshalIntoObject(const XMLElementPtr& element, XKMObject& object,
                                        const XKMObjectMapping& mapping) {
    for (const XKMMappingPtr& binding : mapping.mappings()) {
        QString attribute;
        XMLElementPtr source = element->elementForKeyPath(binding->xmlPath, &attribute);
        if (binding->isList)
            object.ensureList(binding->objectPath);
        for (; source; source = binding->isList ? source->nextTwin() : nullptr) {
            if (binding->isScalar()) {
                const QString text =
                    attribute.isEmpty() ? source->getText() : source->getAttributeForKey(attribute);
                if (text.isNull())
                    continue;
                if (binding->isList)
                    throw XKMException(
                        QStringLiteral("a list of texts cannot be read into %1").arg(binding->objectPath));
                object.setText(binding->objectPath, text);
            } else if (XKMObjectPtr value = unmarshal(source, binding->objectMapping)) {
                if (binding->isList)
                    object.appendToList(binding->objectPath, value);
                else
                    object.setObject(binding->objectPath, value);
            }
        }
    }
}
