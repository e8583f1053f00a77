/*
 * Moves values between element trees and keyed objects, led by the bindings of an object mapping.
 * Reading runs from unmarshal, which makes an object, to unmarshalIntoObject, which visits the
 * bindings; a nested object leads back to unmarshal through valueForElement. Writing mirrors this:
 * marshalIntoElement visits the bindings, and marshalValue calls it again for nested objects. The
 * recursive work is static and gets all it needs as arguments; the marshaller's own mapping is
 * used only at the entry points.
 */
#include "banking/XKMMarshaller.h"

namespace {

// Compares the exact stored type, so a variant that holds a null XKMObjectPtr still counts as an
// object. Callers that need a real object must test the pointer as well.
bool holdsObject(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<XKMObjectPtr>();
}

} // namespace

// ---- Reading ----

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

QVariant XKMMarshaller::valueForElement(const XMLElementPtr& element, const QString& attribute,
                                        const XKMMapping& binding) {
    if (!element)
        return QVariant();
    if (binding.isScalar()) {
        const QString text =
            attribute.isEmpty() ? element->getText() : element->getAttributeForKey(attribute);
        // Null, not empty, marks a missing value: the attribute is absent, or the element's
        // content is not one single text or CDATA node. The invalid result makes the caller leave
        // the key unset.
        if (text.isNull())
            return QVariant();
        return binding.scalarValue(text);
    }
    std::shared_ptr<XKMObjectMapping> mapping = binding.objectMapping();
    if (const XKMSwitchMappingType* choice = binding.switchType()) {
        // Lists must not look ahead, because readList visits each sibling itself. With children a
        // and b, where only b has an alternative, looking ahead would append b twice: once from
        // a's turn and once from its own.
        mapping = choice->objectMappingForElement(*element);
        // A single switch takes the first following element that has an alternative.
        for (XMLElementPtr next = element->nextSibling(); !mapping && !binding.isList && next;
             next = next->nextSibling())
            if ((mapping = choice->objectMappingForElement(*next)))
                return QVariant::fromValue(unmarshal(next, mapping));
    }
    const XKMObjectPtr object = unmarshal(element, mapping);
    return object ? QVariant::fromValue(object) : QVariant();
}

void XKMMarshaller::readList(const XMLElementPtr& first, const QString& attribute, XKMObject& object,
                             const XKMMapping& binding) {
    // The alternatives of a switch may have different tags, so such a list steps through all
    // siblings and drops those that give no value. Any other list follows only elements with the
    // tag of the first.
    const bool byPlace = binding.isSwitch();
    for (XMLElementPtr source = first; source;
         source = byPlace ? source->nextSibling() : source->nextTwin()) {
        const QVariant value = valueForElement(source, attribute, binding);
        if (!value.isValid())
            continue;
        if (holdsObject(value))
            object.appendToList(binding.objectPath, value.value<XKMObjectPtr>());
        else
            object.appendScalarToList(binding.objectPath, value);
    }
}

void XKMMarshaller::unmarshalIntoObject(const XMLElementPtr& element, XKMObject& object,
                                        const XKMObjectMapping& mapping) {
    if (!element)
        return;
    for (const XKMMappingPtr& binding : mapping.mappings()) {
        // Constants belong to the writing side only; whatever the element holds at their path is
        // ignored.
        if (binding->isConstant())
            continue;
        QString attribute;
        XMLElementPtr source;
        if (!binding->isSwitch()) {
            source = element->elementForKeyPath(binding->xmlPath, &attribute);
        } else {
            // A switch reads the children of the element being read, or of the one its path names.
            const bool here = binding->xmlPath.isEmpty() || binding->xmlPath == QLatin1String(".");
            const XMLElementPtr holder = here ? element : element->elementForKeyPath(binding->xmlPath);
            source = holder ? holder->firstChild() : nullptr;
        }
        if (binding->isList) {
            // Appending would create the list too, but nothing is appended when no element
            // matches, so it has to be made here first.
            object.ensureList(binding->objectPath);
            readList(source, attribute, object, *binding);
        } else if (const QVariant value = valueForElement(source, attribute, *binding); value.isValid()) {
            binding->assignValue(value, object);
        }
    }
}

// ---- Writing ----

XMLElementPtr XKMMarshaller::marshal(const XKMObjectPtr& object,
                                     const std::shared_ptr<XKMObjectMapping>& mapping) const {
    // The marshaller's own mapping is needed besides the argument: it supplies the root name,
    // while the argument supplies the bindings.
    if (!object || !mapping || !m_mapping)
        return nullptr;
    XMLElementPtr element = XMLKeyValueElement::elementWithName(m_mapping->rootName());
    marshalIntoElement(*object, element, *mapping, false);
    return element;
}

XMLElementPtr XKMMarshaller::marshalIntoTemplate(const XKMObjectPtr& object,
                                                 const std::shared_ptr<XKMObjectMapping>& mapping,
                                                 const XMLElementPtr& templ) {
    if (!object || !mapping || !templ)
        return nullptr;
    // Filling detaches list prototypes, so working on the template itself would use it up after
    // one object.
    XMLElementPtr element = templ->copyTree();
    marshalIntoElement(*object, element, *mapping, true);
    return element;
}

void XKMMarshaller::marshalIntoElement(const XKMObject& object, const XMLElementPtr& element,
                                       const XKMObjectMapping& mapping, bool isTemplate) {
    for (const XKMMappingPtr& binding : mapping.mappings()) {
        const XMLElementPtr templ = isTemplate ? element->elementForKeyPath(binding->xmlPath) : nullptr;
        if (binding->isConstant()) {
            element->setValueForKeyPath(binding->defaultString(), binding->xmlPath);
            continue;
        }
        if (binding->isList) {
            // No list and an empty list differ in a template: without a list the prototype stays
            // where it is, while an empty list runs no loop turn and the prototype is then
            // removed.
            const std::optional<std::vector<QVariant>> items = object.listForKey(binding->objectPath);
            if (!items)
                continue;
            XMLElementPtr previous = templ;
            for (const QVariant& item : *items) {
                const XMLElementPtr written = marshalValue(item, element, *binding, templ);
                // A copy of the prototype comes back unattached, so it is placed here. Moving
                // previous along keeps the order: items 1 and 2 end up as prototype, 1, 2 before
                // the prototype goes. Without a template the element is already attached.
                if (templ && written) {
                    previous->insertSibling(written);
                    previous = written;
                }
            }
            if (templ)
                templ->detachFromParent();
            continue;
        }
        const QVariant value = binding->isScalar()
                                   ? object.scalarForKey(binding->objectPath)
                                   : QVariant::fromValue(object.objectForKey(binding->objectPath));
        // A null object wrapped in a variant is still a valid variant, hence the second test.
        // Skipped values create no element and leave a template's content as it was.
        if (!value.isValid() || (holdsObject(value) && !value.value<XKMObjectPtr>()))
            continue;
        marshalValue(value, element, *binding, templ);
    }
}

// Returns the element that was written, which the list loop needs for placing it, or null for a
// single scalar, which goes straight to its key path.
XMLElementPtr XKMMarshaller::marshalValue(const QVariant& value, const XMLElementPtr& element,
                                          const XKMMapping& binding, const XMLElementPtr& templ) {
    if (binding.isScalar() && !binding.isList) {
        element->setValueForKeyPath(binding.stringForValue(value), binding.xmlPath);
        return nullptr;
    }
    const XKMObjectPtr object = holdsObject(value) ? value.value<XKMObjectPtr>() : nullptr;
    std::shared_ptr<XKMObjectMapping> mapping = binding.objectMapping();
    QString path = binding.xmlPath;
    XMLElementPtr base = element;
    if (const XKMSwitchMappingType* choice = binding.switchType(); choice && object) {
        // Alternatives are written where they are read: under the element the switch's path names.
        if (!path.isEmpty() && path != QLatin1String("."))
            base = element->elementForKeyPath(path, nullptr, XMLKeyValueElement::PathMode::Create);
        path = choice->xmlPathForObject(*object);
        mapping = choice->objectMappingForObject(*object);
    }
    QString attribute;
    XMLElementPtr target;
    // Each member needs an element of its own, so lists use Add. With Create, the second member
    // would find the first one's element and overwrite it. For a path such as order/item, only the
    // last step is added anew; order is shared by the members.
    if (binding.isList)
        target = templ ? templ->copyTree()
                       : base->elementForKeyPath(path, &attribute, XMLKeyValueElement::PathMode::Add);
    else
        target = base->elementForKeyPath(path, &attribute, XMLKeyValueElement::PathMode::Create);
    if (!target)
        return nullptr;
    if (binding.isScalar()) {
        if (!attribute.isEmpty())
            target->setAttribute(attribute, binding.stringForValue(value));
        else
            target->setText(binding.stringForValue(value));
    } else if (object && mapping) {
        // Prototypes are looked for further down only if this binding had an element in the
        // template.
        marshalIntoElement(*object, target, *mapping, bool(templ));
    }
    return target;
}
