/*
 * Holds an XML document as a tree of nodes that can be parsed, walked, changed through key paths
 * and written out again. Parents share ownership of their children and children point back weakly,
 * so whoever needs the whole tree must hold its top node. Nodes have to be owned by a shared
 * pointer, because attaching and path lookups derive pointers from the node itself. Output takes
 * two routes: data() uses Qt's stream writer, while printToStream lays out indented text for the
 * string and file forms.
 */
#include "banking/XMLKeyValueElement.h"

#include "core/base/DebugLog.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Builds the tree with a stack of the elements still open; the back of the stack is the parent of
// whatever is read next. The root is kept apart because the stack is empty again once the document
// ends. The error text is written only on failure, and a null error pointer is accepted.
XMLElementPtr XMLKeyValueElement::elementWithData(const QByteArray& data, QString* error) {
    QXmlStreamReader reader(data);
    // Prefixes are kept as written; the library compares tags, not namespaces.
    reader.setNamespaceProcessing(false);
    XMLElementPtr root;
    std::vector<XMLElementPtr> open;
    // Comments and processing instructions outside the root element have no parent to go to and
    // are dropped.
    auto addNode = [&](Kind kind, const QString& text) {
        if (!open.empty())
            open.back()->adopt(XMLElementPtr(new XMLKeyValueElement(kind, text)));
    };
    // An error raised inside the loop makes atEnd() true, so the depth limit and undeclared
    // entities end the reading in the same way as a syntax error and are reported in one place
    // below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            XMLElementPtr element(new XMLKeyValueElement(Kind::Element, reader.qualifiedName().toString()));
            for (const QXmlStreamAttribute& a : reader.attributes())
                element->setAttribute(a.qualifiedName().toString(), a.value().toString());
            if (open.empty())
                root = element;
            else
                open.back()->adopt(element);
            open.push_back(element);
            // The tree is walked and freed recursively: a document nested deeper than any real one is
            // refused.
            if (open.size() > kMaximumDepth)
                reader.raiseError(
                    QStringLiteral("The document is nested more than %1 levels deep.").arg(kMaximumDepth));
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
        case QXmlStreamReader::Comment:
            addNode(Kind::Comment, reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            // Target and data share one string, divided by the first space; writeNode relies on
            // this form to take them apart again.
            addNode(Kind::ProcessingInstruction, reader.processingInstructionTarget().toString() +
                                                     QLatin1Char(' ') +
                                                     reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            // Only an entity the document type declares outside the text comes here, and that is never
            // read: its value is unknown, so the document cannot be read as its writer meant it.
            reader.raiseError(QStringLiteral("The entity %1 is declared outside the document.")
                                  .arg(reader.name().toString()));
            break;
        default:
            break;
        }
    }
    // A partly built tree is never handed out: after an error the result is null even if the root
    // was already read.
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

XMLElementPtr XMLKeyValueElement::elementWithDataFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    return elementWithData(file.readAll(), error);
}

XMLElementPtr XMLKeyValueElement::elementWithName(const QString& name) {
    return XMLElementPtr(new XMLKeyValueElement(Kind::Element, name));
}

XMLElementPtr XMLKeyValueElement::nodeWithText(const QString& text) {
    return XMLElementPtr(new XMLKeyValueElement(Kind::Text, text));
}

XMLElementPtr XMLKeyValueElement::nodeWithCdata(const QString& text) {
    return XMLElementPtr(new XMLKeyValueElement(Kind::Cdata, text));
}

// For ns:item this gives item; a tag without a colon comes back whole.
QString XMLKeyValueElement::getUnqualifiedTag() const {
    const qsizetype colon = m_string.indexOf(QLatin1Char(':'));
    return colon < 0 ? m_string : m_string.mid(colon + 1);
}

QString XMLKeyValueElement::getNamespace() const {
    const qsizetype colon = m_string.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : m_string.left(colon);
}

// ---- Navigation and changes ----

qsizetype XMLKeyValueElement::indexInParent(const XMLKeyValueElement& up) const {
    // The hint is the place where this node was last known to be. Inserting or removing siblings
    // can make it stale, so it is trusted only if that place still holds this very node. Otherwise
    // a search finds the node and renews the hint: after something is prepended, a node with hint
    // 2 is found at 3. The result is -1 when the parent does not list the node.
    const auto& siblings = up.m_children;
    if (m_indexHint < qsizetype(siblings.size()) && siblings[size_t(m_indexHint)].get() == this)
        return m_indexHint;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return m_indexHint = qsizetype(i);
    return -1;
}

// The child must have no parent when it comes here, since nothing is detached: callers pass new
// nodes, or detach first as addChild does. Otherwise the node would stay listed under its old
// parent too.
void XMLKeyValueElement::adopt(const XMLElementPtr& child) {
    child->m_parent = weak_from_this();
    child->m_indexHint = qsizetype(m_children.size());
    m_children.push_back(child);
}

// An index out of range gives null, which nextSibling relies on to end a walk after the last
// child.
XMLElementPtr XMLKeyValueElement::childAtIndex(int index) const {
    return index >= 0 && index < childCount() ? m_children[size_t(index)] : nullptr;
}

// Returns nodes of every kind, text and comments included; nextTwin is the one that keeps to
// elements.
XMLElementPtr XMLKeyValueElement::nextSibling() const {
    const XMLElementPtr up = parent();
    if (!up)
        return nullptr;
    const qsizetype at = indexInParent(*up);
    return at < 0 ? nullptr : up->childAtIndex(int(at + 1));
}

// Moves the node: it leaves its present parent first, so adding a child that is already here puts
// it at the end.
void XMLKeyValueElement::addChild(const XMLElementPtr& child) {
    if (!child || child.get() == this)
        return;
    child->detachFromParent();
    adopt(child);
}

void XMLKeyValueElement::prependChild(const XMLElementPtr& child) {
    if (!child || child.get() == this)
        return;
    child->detachFromParent();
    child->m_parent = weak_from_this();
    m_children.insert(m_children.begin(), child);
}

void XMLKeyValueElement::insertSibling(const XMLElementPtr& sibling) {
    const XMLElementPtr up = parent();
    if (!up || !sibling || sibling.get() == this || sibling.get() == up.get())
        return;
    sibling->detachFromParent();
    // The place is taken only after the sibling has been detached, because removing an earlier
    // node of the same parent shifts this one. With A, B, C and A inserted after B, detaching
    // leaves B, C; B is then at 0 and A goes to 1, giving B, A, C.
    const qsizetype at = indexInParent(*up);
    sibling->m_parent = up;
    sibling->m_indexHint = at + 1;
    up->m_children.insert(up->m_children.begin() + (at + 1), sibling);
}

void XMLKeyValueElement::detachFromParent() {
    const XMLElementPtr up = parent();
    if (!up)
        return;
    // The parent's list may hold the last reference to this node. Without this one, erase() could
    // destroy the node before m_parent is reset below.
    const XMLElementPtr keep = shared_from_this();
    const qsizetype at = indexInParent(*up);
    if (at >= 0)
        up->m_children.erase(up->m_children.begin() + at);
    m_parent.reset();
}

// Children may be held elsewhere and outlive the removal, so their link to this parent is cleared
// before the list is dropped.
void XMLKeyValueElement::removeAllChildren() {
    for (const XMLElementPtr& child : m_children)
        child->m_parent.reset();
    m_children.clear();
}

XMLElementPtr XMLKeyValueElement::childWithTag(const QString& name, int index) const {
    // The index counts matching elements only, from 0, because it is lowered only after kind and
    // tag have matched. Looking for a with index 1 among a, b, a passes the first a, skips b and
    // returns the last. The name is compared with the tag after its prefix, so it must not carry a
    // prefix itself.
    for (const XMLElementPtr& child : m_children)
        if (child->m_kind == Kind::Element && child->getUnqualifiedTag() == name && index-- == 0)
            return child;
    return nullptr;
}

XMLElementPtr XMLKeyValueElement::nextTwin() const {
    const XMLElementPtr up = parent();
    if (!up)
        return nullptr;
    // From the receiver's own place on, so that a walk over a long list stays linear.
    const qsizetype at = indexInParent(*up);
    // Compares the whole tag, prefix included, unlike childWithTag. A receiver its parent does not
    // list has place -1, and the loop then never runs.
    for (size_t i = size_t(at + 1); at >= 0 && i < up->m_children.size(); ++i) {
        const XMLElementPtr& sibling = up->m_children[i];
        if (sibling->m_kind == Kind::Element && sibling->m_string == m_string)
            return sibling;
    }
    return nullptr;
}

XMLElementPtr XMLKeyValueElement::root() {
    if (m_kind == Kind::Element)
        return shared_from_this();
    for (const XMLElementPtr& child : m_children)
        if (child->m_kind == Kind::Element)
            return child;
    return nullptr;
}

// The copy has no parent, whatever the original had, so the caller decides where to attach it.
// Changes to either tree leave the other alone.
XMLElementPtr XMLKeyValueElement::copyTree() const {
    XMLElementPtr copy(new XMLKeyValueElement(m_kind, m_string));
    copy->m_attributes = m_attributes;
    for (const XMLElementPtr& child : m_children)
        copy->adopt(child->copyTree());
    return copy;
}

// ---- Content ----

bool XMLKeyValueElement::isText() const {
    return m_children.size() == 1 && m_children.front()->m_kind == Kind::Text;
}

bool XMLKeyValueElement::isCdata() const {
    return m_children.size() == 1 && m_children.front()->m_kind == Kind::Cdata;
}

bool XMLKeyValueElement::hasText() const {
    for (const XMLElementPtr& child : m_children)
        if (child->m_kind == Kind::Text)
            return true;
    return false;
}

// An element has a text only if a single text or CDATA node is its whole content. An empty element
// gives null, and so does one where a comment splits the text, since it has three children.
QString XMLKeyValueElement::getText() const {
    if (m_kind == Kind::Text || m_kind == Kind::Cdata)
        return m_string;
    if (m_kind == Kind::Element && (isText() || isCdata()))
        return m_children.front()->m_string;
    return QString();
}

// Replaces the whole content, child elements included; attributes stay. Even an empty text leaves
// one node behind, so the element then counts as having children and is written with a start and
// an end tag.
void XMLKeyValueElement::setText(const QString& text, bool isCdata) {
    if (m_kind != Kind::Element)
        return;
    removeAllChildren();
    adopt(isCdata ? nodeWithCdata(text) : nodeWithText(text));
}

QString XMLKeyValueElement::getAttributeForKey(const QString& name) const {
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value;
    return QString();
}

// A null value removes the attribute, while an empty one keeps it with empty content. An existing
// attribute is changed in place, so the order in which attributes are written stays the same.
void XMLKeyValueElement::setAttribute(const QString& name, const QString& value) {
    if (m_kind != Kind::Element)
        return;
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it)
        if (it->first == name) {
            if (value.isNull())
                m_attributes.erase(it);
            else
                it->second = value;
            // Leaving at once is required, not just quicker: erase() has made the iterator
            // invalid.
            return;
        }
    if (!value.isNull())
        m_attributes.emplace_back(name, value);
}

// ---- Key paths ----

XMLElementPtr XMLKeyValueElement::stepForKeyPath(const QString& component, bool last, PathMode mode) {
    // A component is a tag with an optional index from 0. For item[12] the bracket is at 4 and its
    // end at 7, so two characters from 5 on give 12 and the name is item. An index that is no
    // number counts as 0.
    QString name = component;
    int index = 0;
    const qsizetype open = component.indexOf(QLatin1Char('['));
    if (open >= 0) {
        const qsizetype close = component.indexOf(QLatin1Char(']'), open);
        index = component.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt();
        name = component.left(open);
    }
    // Add does no lookup and ignores the index: the new element always goes to the end of the
    // children.
    if (last && mode == PathMode::Add) {
        XMLElementPtr made = elementWithName(name);
        adopt(made);
        return made;
    }
    // The copy goes to the end of the children, not next to its original. Without an original
    // there is nothing to copy, and the result is null.
    if (last && mode == PathMode::Duplicate) {
        const XMLElementPtr original = childWithTag(name, index);
        if (!original)
            return nullptr;
        XMLElementPtr copy = original->copyTree();
        adopt(copy);
        return copy;
    }
    if (XMLElementPtr found = childWithTag(name, index))
        return found;
    // Only Find stops at a missing step. Add and Duplicate act on the last component alone, so
    // their earlier steps come here too and are created when absent.
    if (mode == PathMode::Find)
        return nullptr;
    XMLElementPtr made = elementWithName(name);
    adopt(made);
    return made;
}

// Walks the path one component at a time and returns the element reached, or null. An attribute
// name after the last @ is not looked up but handed back: order/item@id gives the element item and
// the attribute id. The single and double dot are understood only as the whole path, not as a step
// within one.
XMLElementPtr XMLKeyValueElement::elementForKeyPath(const QString& path, QString* attribute, PathMode mode) {
    if (attribute)
        *attribute = QString();
    if (path == QLatin1String("."))
        return shared_from_this();
    if (path == QLatin1String(".."))
        return parent();
    QStringList components = path.split(QLatin1Char('/'));
    QString& lastComponent = components.last();
    const qsizetype at = lastComponent.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        if (attribute)
            *attribute = lastComponent.mid(at + 1);
        lastComponent.truncate(at);
        // A path such as @id names an attribute of this very element. With its only component
        // removed, the loop has no step to take and the receiver is returned.
        if (lastComponent.isEmpty())
            components.removeLast();
    }
    XMLElementPtr here = shared_from_this();
    for (qsizetype i = 0; i < components.size() && here; ++i) {
        const bool last = i + 1 == components.size();
        if (last && components[i] == QLatin1String("cdata()")) {
            if (!here->isCdata())
                here->setText(QString(), true);
            return here;
        }
        here = here->stepForKeyPath(components[i], last, mode);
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

// Elements missing along the path are created first, even if the value is null. A null value then
// removes the attribute when the path names one.
void XMLKeyValueElement::setValueForKeyPath(const QString& value, const QString& path) {
    if (path.isNull())
        return;
    QString attribute;
    const XMLElementPtr element = elementForKeyPath(path, &attribute, PathMode::Create);
    if (!element)
        return;
    if (!attribute.isEmpty())
        element->setAttribute(attribute, value);
    else
        element->setText(value);
}

// ---- Writing ----

namespace {

void writeNode(QXmlStreamWriter& writer, const XMLKeyValueElement& node) {
    switch (node.kind()) {
    case XMLKeyValueElement::Kind::Text:
        writer.writeCharacters(node.getString());
        return;
    case XMLKeyValueElement::Kind::Cdata:
        writer.writeCDATA(node.getString());
        return;
    case XMLKeyValueElement::Kind::Comment:
        writer.writeComment(node.getString());
        return;
    case XMLKeyValueElement::Kind::ProcessingInstruction: {
        const QString text = node.getString();
        // Splits at the first space only, so further spaces stay part of the data.
        writer.writeProcessingInstruction(text.section(QLatin1Char(' '), 0, 0),
                                          text.section(QLatin1Char(' '), 1));
        return;
    }
    case XMLKeyValueElement::Kind::Element:
        break;
    }
    // An empty element is closed by the writer itself, which is why the function returns before
    // writeEndElement for it. Attributes must follow directly in both cases, before any child is
    // written.
    if (!node.hasChildren())
        writer.writeEmptyElement(node.getTag());
    else
        writer.writeStartElement(node.getTag());
    for (const auto& [name, value] : node.attributes())
        writer.writeAttribute(name, value);
    if (!node.hasChildren())
        return;
    for (const XMLElementPtr& child : node.children())
        writeNode(writer, *child);
    writer.writeEndElement();
}

QString escapedAttribute(QString value) {
    // The ampersand has to be replaced first. Done later, it would also hit the ampersands of the
    // entities just put in for the other characters and escape them twice.
    return value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

} // namespace

// Adds no XML declaration and no layout of its own, so the bytes hold just this node and what is
// below it.
QByteArray XMLKeyValueElement::data() const {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writeNode(writer, *this);
    return out;
}

void XMLKeyValueElement::printToStream(XKMOutputStream& stream, const QString& indent) const {
    if (m_kind != Kind::Element) {
        if (m_kind != Kind::Text)
            stream.writeString(indent);
        stream.writeString(description());
        return;
    }
    QString start = indent + QLatin1Char('<') + m_string;
    for (const auto& [name, value] : m_attributes)
        start += QLatin1Char(' ') + name + QStringLiteral("=\"") + escapedAttribute(value) + QLatin1Char('"');
    if (m_children.empty()) {
        stream.writeString(start + QStringLiteral("/>"));
        return;
    }
    stream.writeString(start + QLatin1Char('>'));
    // Once there is text among the children, line breaks and indents would become part of the
    // content, so all children are written in one run.
    if (hasText()) {
        for (const XMLElementPtr& child : m_children)
            stream.writeString(child->description());
    } else {
        // The indent carries its own line break. The top element starts with an empty one, so no
        // blank line comes first; its children get a line break and four spaces, theirs a line
        // break and eight, and each end tag returns to the level of its start tag.
        const QString outer = indent.isEmpty() ? QStringLiteral("\n") : indent;
        const QString inner = outer + QStringLiteral("    ");
        for (const XMLElementPtr& child : m_children)
            child->printToStream(stream, inner);
        stream.writeString(outer);
    }
    stream.writeString(QStringLiteral("</%1>").arg(m_string));
}

QString XMLKeyValueElement::formattedString() const {
    const auto stream = XKMOutputStream::outputStreamToMemory();
    printToStream(*stream);
    return stream->stringValue();
}

// Opening the stream already empties an existing file, before any node is printed.
bool XMLKeyValueElement::writeToFile(const QString& path) const {
    const auto stream = XKMOutputStream::outputStreamToFileAtPath(path);
    if (!stream->isOpen())
        return false;
    printToStream(*stream);
    return true;
}

void XMLKeyValueElement::print(const QString& indent) const {
    switch (m_kind) {
    case Kind::Comment:
        DebugPrint(QStringLiteral("%1<!-- %2 -->\n").arg(indent, m_string));
        return;
    case Kind::ProcessingInstruction:
        DebugPrint(QStringLiteral("%1<? %2 ?>\n").arg(indent, m_string));
        return;
    case Kind::Text:
    case Kind::Cdata:
        DebugPrint(indent + m_string + QLatin1Char('\n'));
        return;
    case Kind::Element:
        break;
    }
    if (isText() || isCdata()) {
        // One arg() call fills all places in a single pass, so a percent sign with a digit inside
        // the text is not mistaken for a place to fill.
        DebugPrint(QStringLiteral("%1<%2>%3</%2>\n").arg(indent, m_string, getText()));
        return;
    }
    DebugPrint(QStringLiteral("%1<%2>\n").arg(indent, m_string));
    for (const XMLElementPtr& child : m_children)
        child->print(indent + QLatin1Char('\t'));
    DebugPrint(QStringLiteral("%1</%2>\n").arg(indent, m_string));
}

XKMOutputStream::XKMOutputStream(std::unique_ptr<QIODevice> device, bool memory)
    : m_device(std::move(device)), m_memory(memory) {}

XKMOutputStream::~XKMOutputStream() = default;

std::unique_ptr<XKMOutputStream> XKMOutputStream::outputStreamToFileAtPath(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    // The result is not checked here; a caller learns of a failure through isOpen(), and
    // writeString does nothing on a closed stream.
    file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    return std::unique_ptr<XKMOutputStream>(new XKMOutputStream(std::move(file), false));
}

std::unique_ptr<XKMOutputStream> XKMOutputStream::outputStreamToMemory() {
    auto buffer = std::make_unique<QBuffer>();
    // Without opening the buffer, writeString would drop everything and the string would stay
    // empty.
    buffer->open(QIODevice::WriteOnly);
    return std::unique_ptr<XKMOutputStream>(new XKMOutputStream(std::move(buffer), true));
}

bool XKMOutputStream::isOpen() const {
    return m_device->isOpen();
}

void XKMOutputStream::writeString(const QString& text) {
    // Text is stored as UTF-8, which stringValue relies on when it turns the buffer back into a
    // string.
    if (!text.isEmpty() && m_device->isOpen())
        m_device->write(text.toUtf8());
}

void XKMOutputStream::writeLine(const QString& text) {
    writeString(text + QLatin1Char('\n'));
}

QString XKMOutputStream::stringValue() const {
    // The flag guards the cast below: outputStreamToMemory sets it together with a QBuffer, while
    // a file stream holds a QFile and gives null here.
    if (!m_memory)
        return QString();
    return QString::fromUtf8(static_cast<QBuffer&>(*m_device).data());
}
