#include "banking/XMLKeyValueElement.h"

#include <QXmlStreamReader>

XMLElementPtr XMLKeyValueElement::elementWithData(const QByteArray& data, QString* error) {
    QXmlStreamReader reader(data);
    // Prefixes are kept as written; the library compares tags, not namespaces.
    reader.setNamespaceProcessing(false);
    XMLElementPtr root;
    std::vector<XMLElementPtr> open;
    auto addNode = [&](Kind kind, const QString& text) {
        if (!open.empty())
            open.back()->addChild(XMLElementPtr(new XMLKeyValueElement(kind, text)));
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            XMLElementPtr element(new XMLKeyValueElement(Kind::Element, reader.qualifiedName().toString()));
            for (const QXmlStreamAttribute& a : reader.attributes())
                element->setAttribute(a.qualifiedName().toString(), a.value().toString());
            if (open.empty())
                root = element;
            else
                open.back()->addChild(element);
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements is skipped, as the parser's skip-whitespace option does.
            if (reader.isCDATA())
                addNode(Kind::Cdata, reader.text().toString());
            else if (!reader.isWhitespace())
                addNode(Kind::Text, reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            addNode(Kind::Text, QLatin1Char('&') + reader.name().toString() + QLatin1Char(';'));
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
        return nullptr;
    }
    if (!root && error)
        *error = QStringLiteral("the document has no element");
    return root;
}

XMLElementPtr XMLKeyValueElement::elementWithName(const QString& name) {
    return XMLElementPtr(new XMLKeyValueElement(Kind::Element, name));
}

QString XMLKeyValueElement::getUnqualifiedTag() const {
    const qsizetype colon = m_string.indexOf(QLatin1Char(':'));
    return colon < 0 ? m_string : m_string.mid(colon + 1);
}

void XMLKeyValueElement::addChild(const XMLElementPtr& child) {
    if (!child)
        return;
    child->m_parent = weak_from_this();
    m_children.push_back(child);
}

XMLElementPtr XMLKeyValueElement::childWithTag(const QString& name, int index) const {
    for (const XMLElementPtr& child : m_children)
        if (child->m_kind == Kind::Element && child->getUnqualifiedTag() == name && index-- == 0)
            return child;
    return nullptr;
}

XMLElementPtr XMLKeyValueElement::nextTwin() const {
    const XMLElementPtr up = parent();
    if (!up)
        return nullptr;
    bool past = false;
    for (const XMLElementPtr& sibling : up->m_children) {
        if (past && sibling->m_kind == Kind::Element && sibling->m_string == m_string)
            return sibling;
        if (sibling.get() == this)
            past = true;
    }
    return nullptr;
}

QString XMLKeyValueElement::getText() const {
    if (m_kind != Kind::Element)
        return m_string;
    if (m_children.size() == 1 && m_children.front()->m_kind != Kind::Element)
        return m_children.front()->m_string;
    return QString();
}

QString XMLKeyValueElement::getAttributeForKey(const QString& name) const {
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value;
    return QString();
}

void XMLKeyValueElement::setAttribute(const QString& name, const QString& value) {
    if (m_kind != Kind::Element)
        return;
    for (auto& [key, held] : m_attributes)
        if (key == name) {
            held = value;
            return;
        }
    m_attributes.emplace_back(name, value);
}

XMLElementPtr XMLKeyValueElement::elementForKeyPath(const QString& path, QString* attribute) {
    if (attribute)
        *attribute = QString();
    if (path == QLatin1String("."))
        return shared_from_this();
    if (path == QLatin1String(".."))
        return parent();
    QStringList components = path.split(QLatin1Char('/'));
    QString& last = components.last();
    const qsizetype at = last.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        if (attribute)
            *attribute = last.mid(at + 1);
        last.truncate(at);
        if (components.size() == 1 && last.isEmpty())
            return shared_from_this();
    }
    XMLElementPtr here = shared_from_this();
    for (const QString& component : components) {
        QString name = component;
        int index = 0;
        const qsizetype open = component.indexOf(QLatin1Char('['));
        if (open >= 0) {
            const qsizetype close = component.indexOf(QLatin1Char(']'), open);
            index = component.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt();
            name = component.left(open);
        }
        here = here->childWithTag(name, index);
        if (!here)
            return nullptr;
    }
    return here;
}

QString XMLKeyValueElement::valueForKeyPath(const QString& path) {
    if (path.isNull())
        return QString();
    QString attribute;
    const XMLElementPtr element = elementForKeyPath(path, &attribute);
    if (!element)
        return QString();
    return attribute.isEmpty() ? element->getText() : element->getAttributeForKey(attribute);
}
