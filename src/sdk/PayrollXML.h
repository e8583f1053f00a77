#pragma once

// The small XML object model of the payroll service bridge: request text read into a tree of element
// objects whose class follows the element's name, execution carried down the tree, and response trees
// written back as text in a fixed layout. Separate from the developer interface's request processor.
//
// Outside text is untrusted: a document type is refused, and so is a text over 16 MiB or nesting deeper
// than 64. After any parse error the importer reports no message, so a truncated request executes
// nothing.

#include "core/values/BalType.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace payrollxml {

inline constexpr qsizetype kMaxRequestBytes = 16 * 1024 * 1024;
inline constexpr int kMaxDepth = 64;

class TFWageloopAccountsInterface;
class TFXMLElement;
using ElementPtr = std::unique_ptr<TFXMLElement>;
using Attributes = QMap<QString, QString>;

class TFXMLElementList {
public:
    int count() const { return int(items_.size()); }
    TFXMLElement* objectAtIndex(int i) const;
    TFXMLElement* addObject(ElementPtr element);
    int countMatchingNames(const QString& name) const;
    TFXMLElement* findWithName(const QString& name) const;
    // The first of that name after `after`; none when `after` is none or not in the list.
    TFXMLElement* findWithNameAfter(const QString& name, const TFXMLElement* after) const;
    // Zero-based rank among the elements of that name.
    TFXMLElement* findNthWithName(int n, const QString& name) const;
    void executeWithAccountsInterfaceAndResponseParent(TFWageloopAccountsInterface& writer,
                                                       TFXMLElement* responseParent);
    void makeExecutionOutput(QString& out) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<ElementPtr> items_;
};

class TFXMLElement {
public:
    explicit TFXMLElement(const QString& name, const Attributes& attributes = {});
    virtual ~TFXMLElement();
    TFXMLElement(const TFXMLElement&) = delete;
    TFXMLElement& operator=(const TFXMLElement&) = delete;

    const QString& elementName() const { return name_; }
    const Attributes& attributes() const { return attributes_; }
    std::optional<QString> attribute(const QString& name) const;

    // The character data; empty when there is none.
    QString value() const { return value_.value_or(QString()); }
    bool hasValue() const { return value_.has_value(); }
    void appendValue(QStringView text);
    void setValue(std::optional<QString> text) { value_ = std::move(text); }

    TFXMLElement* parentElement() const { return parent_; }
    TFXMLElementList& childElements() { return children_; }
    const TFXMLElementList& childElements() const { return children_; }
    TFXMLElement* addChildElement(ElementPtr child);
    TFXMLElement* childElementNamed(const QString& name) const;
    // The first child of that name after `after`; none when `after` is none or not a child.
    TFXMLElement* childElementNamed(const QString& name, const TFXMLElement* after) const;
    // The named child's character data; none when the child is missing.
    std::optional<QString> childValue(const QString& name) const;
    // The child named by a path of names ("ParentRef", "FullName").
    std::optional<QString> childPathValue(std::initializer_list<const char*> path) const;
    // The named child's text read as a decimal amount (line feeds removed): none when the child is
    // missing or empty, the error value when the text is not a number or beyond the amounts we keep.
    std::optional<BalType> childValueAsAmount(const QString& name) const;

    static QString stringToParsedXmlCharacters(const QString& text);

    int statusCode() const { return statusCode_; }
    void setStatusCode(int code) { statusCode_ = code; }
    static QString statusString() { return QStringLiteral("Status OK"); }
    static QString severityForStatusCode(int) { return QStringLiteral("Info"); }

    virtual bool isMessage() const { return false; }
    // By default every child executes, so an element of an unknown name passes execution through.
    virtual void executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                              TFXMLElement* responseParent);
    virtual QString processRequest();
    void makeExecutionOutput(QString& out) const;
    virtual void makeExecutionContentOutput(QString& out) const;
    virtual QString responseStart() const;
    virtual QString responseEnd() const;

private:
    QString name_;
    Attributes attributes_;
    std::optional<QString> value_;
    TFXMLElement* parent_ = nullptr;
    TFXMLElementList children_;
    int statusCode_ = 0;
};

// Reads a decimal amount: optional sign, digits, a point and digits (a third decimal rounds half up).
// Line feeds are removed first; the error value for anything else.
BalType ParseDecimalAmount(QString text);

class TFXMLImporter {
public:
    using Factory = std::function<ElementPtr(const QString& name, const Attributes& attributes)>;

    explicit TFXMLImporter(QByteArray data);
    ~TFXMLImporter();

    // Builds the tree; false on any parse error or refusal (the tree is then dropped).
    bool parse();
    // The latest started message element; none after a parse error.
    TFXMLElement* currentMessage() const { return !parseError_.isEmpty() ? nullptr : currentMessage_; }
    TFXMLElement* rootElement() const { return root_.get(); }
    const QString& parseErrorHappened() const { return parseError_; }

    ElementPtr makeElement(const QString& name, const Attributes& attributes) const;
    // The class table: element name to the maker of its class.
    static const QMap<QString, Factory>& classTable();

private:
    QByteArray data_;
    ElementPtr root_;
    TFXMLElement* currentMessage_ = nullptr;
    TFXMLElement* currentElement_ = nullptr;
    QString parseError_;
};

} // namespace payrollxml
