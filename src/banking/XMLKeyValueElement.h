#pragma once

// A parsed XML document as a tree of elements, text and character-data nodes, with elements found and made
// by slash-separated key paths ("A/B[2]/C@attr", "A/cdata()"), element text and attributes read and written,
// a writer of the subtree as XML and a small indenting printer.

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QIODevice;
class XKMOutputStream;
class XMLKeyValueElement;
using XMLElementPtr = std::shared_ptr<XMLKeyValueElement>;

class XMLKeyValueElement : public std::enable_shared_from_this<XMLKeyValueElement> {
public:
    enum class Kind { Element, Text, Cdata, Comment, ProcessingInstruction };
    // Documents nested deeper than this are refused.
    static constexpr size_t kMaximumDepth = 512;
    // How a key path is walked: find only; make what is missing; append a new last element; append a deep
    // copy of the last element found.
    enum class PathMode { Find, Create, Add, Duplicate };

    // The document's root element; none (with the parser's message in error) when the bytes are not
    // well-formed XML. No document type or external entity is ever read, so a reference to an entity
    // declared only there is an error too.
    static XMLElementPtr elementWithData(const QByteArray& data, QString* error = nullptr);
    // The same for a file; none when it cannot be read.
    static XMLElementPtr elementWithDataFromFile(const QString& path, QString* error = nullptr);
    static XMLElementPtr elementWithName(const QString& name);
    static XMLElementPtr nodeWithText(const QString& text);
    static XMLElementPtr nodeWithCdata(const QString& text);

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }
    bool textNode() const { return m_kind == Kind::Text; }
    bool cdataNode() const { return m_kind == Kind::Cdata; }
    bool isComment() const { return m_kind == Kind::Comment; }
    bool isProcessingInstruction() const { return m_kind == Kind::ProcessingInstruction; }
    // The tag of an element; the content of a text or character-data node.
    const QString& getString() const { return m_string; }
    const QString& getTag() const { return m_string; }
    // The tag after its namespace prefix ("ns:NAME" gives "NAME").
    QString getUnqualifiedTag() const;
    // The part before the first ":", or a null string.
    QString getNamespace() const;

    // ---- Navigation and changes of the tree ----
    XMLElementPtr parent() const { return m_parent.lock(); }
    const std::vector<XMLElementPtr>& children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    XMLElementPtr childAtIndex(int index) const;
    XMLElementPtr firstChild() const { return childAtIndex(0); }
    XMLElementPtr nextSibling() const;
    // Each takes the child from a parent it had.
    void addChild(const XMLElementPtr& child);
    void prependChild(const XMLElementPtr& child);
    // Puts the sibling right after the receiver under the same parent (nothing without a parent).
    void insertSibling(const XMLElementPtr& sibling);
    // Puts the child right after the existing child.
    void addChildAfterChild(const XMLElementPtr& child, const XMLElementPtr& after) {
        if (after && after->parent().get() == this)
            after->insertSibling(child);
    }
    void detachFromParent();
    void removeAllChildren();
    // The n-th child element whose unqualified tag is the name.
    XMLElementPtr childWithTag(const QString& name, int index = 0) const;
    // The next following sibling with the same full tag.
    XMLElementPtr nextTwin() const;
    // The receiver if it is an element, else its first element child.
    XMLElementPtr root();
    // A deep copy without parent.
    XMLElementPtr copyTree() const;

    // ---- Content ----
    // Exactly one child, a text (isText) or character-data (isCdata) node.
    bool isText() const;
    bool isCdata() const;
    bool hasText() const;
    bool hasChildren() const { return !m_children.empty(); }
    // The text of the receiver's single text or character-data child (or its own, for such a node);
    // a null string otherwise (mixed content included).
    QString getText() const;
    // Replaces the children by one text or character-data node.
    void setText(const QString& text, bool isCdata);
    // Keeps character data when the element holds a single character-data section.
    void setText(const QString& text) { setText(text, isCdata()); }
    void setCdata(const QString& text) { setText(text, true); }
    // A null string when absent or when the receiver is not an element.
    QString getAttributeForKey(const QString& name) const;
    // A null value removes the attribute; a new name goes last in the attribute order.
    void setAttribute(const QString& name, const QString& value);
    const std::vector<std::pair<QString, QString>>& attributes() const { return m_attributes; }

    // ---- Key paths ----
    // The element at the path in the mode; attribute gets the name after "@", or a null string when the
    // path names none.
    XMLElementPtr elementForKeyPath(const QString& path, QString* attribute = nullptr,
                                    PathMode mode = PathMode::Find);
    XMLElementPtr addElementForKeyPath(const QString& path, QString* attribute = nullptr) {
        return elementForKeyPath(path, attribute, PathMode::Add);
    }
    XMLElementPtr duplicateElementForKeyPath(const QString& path) {
        return elementForKeyPath(path, nullptr, PathMode::Duplicate);
    }
    // The attribute's value or the element's text at the path; a null string when nothing is there.
    QString valueForKeyPath(const QString& path);
    // Makes the path and sets the attribute it names, or else the element's text.
    void setValueForKeyPath(const QString& value, const QString& path);

    // ---- Writing ----
    // The subtree as XML (UTF-8).
    QByteArray data() const;
    QString description() const { return QString::fromUtf8(data()); }
    // The indenting printer.
    void printToStream(XKMOutputStream& stream, const QString& indent = QString()) const;
    QString formattedString() const;
    bool writeToFile(const QString& path) const;
    // The structure to the debug log, a TAB per level.
    void print(const QString& indent = QString()) const;

private:
    XMLKeyValueElement(Kind kind, QString string) : m_kind(kind), m_string(std::move(string)) {}
    void adopt(const XMLElementPtr& child);
    qsizetype indexInParent(const XMLKeyValueElement& parent) const;
    XMLElementPtr stepForKeyPath(const QString& component, bool last, PathMode mode);

    Kind m_kind;
    QString m_string;
    std::weak_ptr<XMLKeyValueElement> m_parent;
    // Where the receiver stood in its parent when last placed; checked before use.
    mutable qsizetype m_indexHint = 0;
    std::vector<XMLElementPtr> m_children;
    std::vector<std::pair<QString, QString>> m_attributes;
};

// Where the printer writes: a file (not appended to) or memory. Text is written as UTF-8.
class XKMOutputStream {
public:
    static std::unique_ptr<XKMOutputStream> outputStreamToFileAtPath(const QString& path);
    static std::unique_ptr<XKMOutputStream> outputStreamToMemory();
    ~XKMOutputStream();
    bool isOpen() const;
    void writeString(const QString& text);
    void writeLine(const QString& text);
    // What a memory stream holds; a null string for a file stream.
    QString stringValue() const;

private:
    explicit XKMOutputStream(std::unique_ptr<QIODevice> device, bool memory);
    std::unique_ptr<QIODevice> m_device;
    bool m_memory;
};
