#pragma once

// A parsed XML document as a tree of elements, text and character-data nodes, with elements found by
// slash-separated key paths ("A/B[2]/C@attr"). Only what the mapping library reads is here: parsing,
// navigation by tag, text and attributes.

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class XMLKeyValueElement;
using XMLElementPtr = std::shared_ptr<XMLKeyValueElement>;

class XMLKeyValueElement : public std::enable_shared_from_this<XMLKeyValueElement> {
public:
    enum class Kind { Element, Text, Cdata };

    // The document's root element; none (with the parser's message in error) when the bytes are not
    // well-formed XML.
    static XMLElementPtr elementWithData(const QByteArray& data, QString* error = nullptr);
    static XMLElementPtr elementWithName(const QString& name);

    Kind kind() const { return m_kind; }
    // The tag of an element; the content of a text or character-data node.
    const QString& getString() const { return m_string; }
    const QString& getTag() const { return m_string; }
    // The tag after its namespace prefix ("ns:NAME" gives "NAME").
    QString getUnqualifiedTag() const;

    XMLElementPtr parent() const { return m_parent.lock(); }
    const std::vector<XMLElementPtr>& children() const { return m_children; }
    void addChild(const XMLElementPtr& child);
    // The n-th child element whose unqualified tag is the name.
    XMLElementPtr childWithTag(const QString& name, int index = 0) const;
    // The next following sibling with the same full tag.
    XMLElementPtr nextTwin() const;

    // The text of the receiver's single text or character-data child (or its own, for such a node);
    // a null string otherwise (mixed content included).
    QString getText() const;
    // A null string when absent or when the receiver is not an element.
    QString getAttributeForKey(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    const std::vector<std::pair<QString, QString>>& attributes() const { return m_attributes; }

    // Finds the element at the path (no element is made); attribute gets the name after "@", or a null
    // string when the path names none.
    XMLElementPtr elementForKeyPath(const QString& path, QString* attribute = nullptr);
    // The attribute's value or the element's text at the path; a null string when nothing is there.
    QString valueForKeyPath(const QString& path);

private:
    XMLKeyValueElement(Kind kind, QString string) : m_kind(kind), m_string(std::move(string)) {}

    Kind m_kind;
    QString m_string;
    std::weak_ptr<XMLKeyValueElement> m_parent;
    std::vector<XMLElementPtr> m_children;
    std::vector<std::pair<QString, QString>> m_attributes;
};
