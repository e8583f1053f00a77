#include "banking/XKMMapping.h"

#include "core/DebugLog.h"

namespace {

const QStringList& typeNames() {
    static const QStringList names{QStringLiteral("string"), QStringLiteral("number"),
                                   QStringLiteral("date"),   QStringLiteral("constant"),
                                   QStringLiteral("object"), QStringLiteral("switch")};
    return names;
}

bool isListText(const QString& text) {
    return text == QLatin1String("YES") || text == QLatin1String("true");
}

} // namespace

std::shared_ptr<XKMMappingList> XKMMappingList::mappingListWithData(const QByteArray& data) {
    QString error;
    const XMLElementPtr root = XMLKeyValueElement::elementWithData(data, &error);
    if (!root)
        throw XKMException(QStringLiteral("The mapping document is not well-formed XML (%1).").arg(error));
    auto list = std::make_shared<XKMMappingList>();
    for (const XMLElementPtr& entry : root->children())
        if (entry->kind() == XMLKeyValueElement::Kind::Element && entry->getTag() == QLatin1String("Mapping"))
            list->makeMapping(*entry);
    return list;
}

void XKMMappingList::addMappingType(const std::shared_ptr<XKMObjectMapping>& type, const QString& name) {
    if (name.isEmpty())
        return;
    m_named.insert(name, type);
    for (const XKMMappingPtr& waiting : m_waiting.take(name))
        waiting->objectMapping = type;
}

void XKMMappingList::addMapping(const std::shared_ptr<XKMObjectMapping>& type, const QString& rootName) {
    if (!rootName.isEmpty())
        m_rootNamed.insert(rootName, type);
}

XKMMappingPtr XKMMappingList::makeMapping(const XMLKeyValueElement& entry) {
    auto mapping = std::make_shared<XKMMapping>();
    mapping->xmlPath = entry.getAttributeForKey(QStringLiteral("xmlPath"));
    mapping->objectPath = entry.getAttributeForKey(QStringLiteral("objectPath"));
    mapping->isList = isListText(entry.getAttributeForKey(QStringLiteral("isList")));
    const QString ref = entry.getAttributeForKey(QStringLiteral("ref"));
    if (!ref.isEmpty()) {
        mapping->kind = XKMMapping::Kind::Object;
        mapping->objectMapping = m_named.value(ref);
        if (!mapping->objectMapping)
            m_waiting[ref].push_back(mapping);
        return mapping;
    }
    const QString type = entry.getAttributeForKey(QStringLiteral("type"));
    if (type == QLatin1String("string"))
        return mapping;
    if (type != QLatin1String("object")) {
        // Numbers, dates, constants and switches are not read by this library's users.
        DebugPrint(QStringLiteral("Invalid type: %1").arg(typeNames().indexOf(type)));
        return nullptr;
    }
    std::vector<XKMMappingPtr> children;
    for (const XMLElementPtr& child : entry.children()) {
        if (child->kind() != XMLKeyValueElement::Kind::Element || child->getTag() != QLatin1String("Mapping"))
            continue;
        XKMMappingPtr made = makeMapping(*child);
        if (!made)
            throw XKMException(QStringLiteral("The mapping of %1 holds an entry of an unknown type.")
                                   .arg(entry.getAttributeForKey(QStringLiteral("class"))));
        children.push_back(std::move(made));
    }
    const QString rootName = entry.getAttributeForKey(QStringLiteral("rootName"));
    auto objectMapping = std::make_shared<XKMObjectMapping>(entry.getAttributeForKey(QStringLiteral("class")),
                                                            std::move(children), rootName);
    mapping->kind = XKMMapping::Kind::Object;
    mapping->objectMapping = objectMapping;
    addMappingType(objectMapping, entry.getAttributeForKey(QStringLiteral("name")));
    addMapping(objectMapping, rootName);
    return mapping;
}
