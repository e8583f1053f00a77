/*
 * Turns a request document into a tree of elements, runs that tree against the company writer and
 * writes elements back out as XML text. The importer picks a class for each tag by name, and the
 * default behaviour of an element is to pass execution and output on to its children in document
 * order. Each parent owns its children, while parent links and the importer's current element and
 * message are plain pointers into the tree under the root. They are valid only as long as that
 * root is kept, and parse replaces it on every call.
 */
#include "sdk/PayrollXML.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace payrollxml {

// ---- The list

TFXMLElement* TFXMLElementList::objectAtIndex(int i) const {
    return i >= 0 && i < count() ? items_[size_t(i)].get() : nullptr;
}

// The returned pointer stays valid as the list grows, since growth moves the owning pointers and
// not the elements.
TFXMLElement* TFXMLElementList::addObject(ElementPtr element) {
    items_.push_back(std::move(element));
    return items_.back().get();
}

int TFXMLElementList::countMatchingNames(const QString& name) const {
    return int(std::count_if(items_.begin(), items_.end(),
                             [&](const ElementPtr& e) { return e->elementName() == name; }));
}

TFXMLElement* TFXMLElementList::findWithName(const QString& name) const {
    return findNthWithName(0, name);
}

// A null start gives null, not the first match, so a walk begins with findWithName and continues
// from its result. An element that is not in this list gives null too.
TFXMLElement* TFXMLElementList::findWithNameAfter(const QString& name, const TFXMLElement* after) const {
    if (!after)
        return nullptr;
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const ElementPtr& e) { return e.get() == after; });
    if (it == items_.end())
        return nullptr;
    for (++it; it != items_.end(); ++it)
        if ((*it)->elementName() == name)
            return it->get();
    return nullptr;
}

TFXMLElement* TFXMLElementList::findNthWithName(int n, const QString& name) const {
    // The count goes down only on a name match, because the name is tested first. With n = 1 and
    // the names A, B, A, the first A lowers n to 0, B is passed over and the second A is returned.
    for (const ElementPtr& e : items_)
        if (e->elementName() == name && n-- == 0)
            return e.get();
    return nullptr;
}

void TFXMLElementList::executeWithAccountsInterfaceAndResponseParent(TFWageloopAccountsInterface& writer,
                                                                     TFXMLElement* responseParent) {
    // Executing a child must not add to this same list, as that could invalidate the loop's
    // iterators.
    for (const ElementPtr& e : items_)
        e->executeWithAccountsInterface(writer, responseParent);
}

void TFXMLElementList::makeExecutionOutput(QString& out) const {
    for (const ElementPtr& e : items_)
        e->makeExecutionOutput(out);
}

// ---- The element

TFXMLElement::TFXMLElement(const QString& name, const Attributes& attributes)
    : name_(name), attributes_(attributes) {}

TFXMLElement::~TFXMLElement() = default;

std::optional<QString> TFXMLElement::attribute(const QString& name) const {
    const auto it = attributes_.constFind(name);
    return it == attributes_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Text can arrive in several pieces, also between child elements, so it is appended rather than
// set. The value stays unset until the first piece comes.
void TFXMLElement::appendValue(QStringView text) {
    if (!value_)
        value_ = QString();
    value_->append(text);
}

TFXMLElement* TFXMLElement::addChildElement(ElementPtr child) {
    // The link is set before ownership moves into the list. The importer climbs back through it at
    // each end tag.
    child->parent_ = this;
    return children_.addObject(std::move(child));
}

TFXMLElement* TFXMLElement::childElementNamed(const QString& name) const {
    return children_.findWithName(name);
}

TFXMLElement* TFXMLElement::childElementNamed(const QString& name, const TFXMLElement* after) const {
    return children_.findWithNameAfter(name, after);
}

std::optional<QString> TFXMLElement::childValue(const QString& name) const {
    const TFXMLElement* child = childElementNamed(name);
    return child ? std::optional<QString>(child->value()) : std::nullopt;
}

// Follows the first child of each name and does not go back: if the first ParentRef has no
// FullName, a second ParentRef is not tried. An empty path gives the element's own value.
std::optional<QString> TFXMLElement::childPathValue(std::initializer_list<const char*> path) const {
    const TFXMLElement* at = this;
    for (const char* step : path) {
        at = at->childElementNamed(QString::fromLatin1(step));
        if (!at)
            return std::nullopt;
    }
    return at->value();
}

std::optional<BalType> TFXMLElement::childValueAsAmount(const QString& name) const {
    const std::optional<QString> text = childValue(name);
    // Blank text counts as missing, while text that is not a number goes on and comes back as the
    // error value. Callers can tell the two apart.
    if (!text || QString(*text).remove(QLatin1Char('\n')).trimmed().isEmpty())
        return std::nullopt;
    return ParseDecimalAmount(*text);
}

QString TFXMLElement::stringToParsedXmlCharacters(const QString& text) {
    QString out = text;
    // The ampersand has to be replaced first, or the ampersands written by the later replacements
    // would be escaped again.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

// An element without behaviour of its own is transparent: requests nested inside it still run,
// with the same response parent.
void TFXMLElement::executeWithAccountsInterface(TFWageloopAccountsInterface& writer,
                                                TFXMLElement* responseParent) {
    children_.executeWithAccountsInterfaceAndResponseParent(writer, responseParent);
}

QString TFXMLElement::processRequest() {
    return QStringLiteral("subclass should implement\n");
}

void TFXMLElement::makeExecutionOutput(QString& out) const {
    out += responseStart();
    makeExecutionContentOutput(out);
    out += responseEnd();
}

// By default only the children are written, not the element's own text. A class with lines of its
// own overrides this and keeps the surrounding tags.
void TFXMLElement::makeExecutionContentOutput(QString& out) const {
    children_.makeExecutionOutput(out);
}

QString TFXMLElement::responseStart() const {
    // An element without a name writes no tags, only its content; responseEnd makes the same test
    // so that the tags stay paired.
    if (name_.isEmpty())
        return {};
    if (attributes_.isEmpty())
        return QStringLiteral("<%1>\n").arg(name_);
    QStringList names = attributes_.keys();
    // Sorting without case makes the output order independent of how the attributes are stored.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString out = QLatin1Char('<') + name_ + QLatin1Char(' ');
    for (const QString& n : names)
        out += QLatin1Char(' ') + n + QLatin1String("=\"") +
               stringToParsedXmlCharacters(attributes_.value(n)) + QLatin1String("\" ");
    return out + QLatin1String(">\n");
}

QString TFXMLElement::responseEnd() const {
    return name_.isEmpty() ? QString() : QStringLiteral("</%1>\n").arg(name_);
}

// ---- Amounts

BalType ParseDecimalAmount(QString text) {
    // Every failure below returns this one value, so callers test for the error and not for zero.
    BalType error = BalCreate(kBalPositive, 0, 0);
    error.SetError();
    text.remove(QLatin1Char('\n'));
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    uint64_t units = 0;
    int digits = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense,
    // hence the ASCII limit.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i, ++digits) {
        units = units * 10 + uint64_t(text[i].unicode() - '0');
        // Tested after each digit, so the number cannot overflow however long the text is. The
        // largest whole part accepted is 999999999.
        if (units >= 1000000000ull)
            return error;
    }
    unsigned cents = 0;
    int decimals = 0;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i, ++decimals) {
            const unsigned d = unsigned(text[i].unicode() - '0');
            // The third decimal rounds the size of the amount and later ones are only checked to
            // be digits: 1.005 gives 1.01, -1.005 gives -1.01 and 1.0049 gives 1.00.
            if (decimals < 2)
                cents = cents * 10 + d;
            else if (decimals == 2 && d >= 5)
                cents += 1;
        }
    }
    // Anything left over is an error, such as the comma in 1,000, and so is a sign or point
    // without digits. Both .5 and 5. are accepted.
    if (i != text.size() || digits + decimals == 0)
        return error;
    // A single decimal means tenths: 1.5 has read 5 so far and needs 50 cents.
    if (decimals == 1)
        cents *= 10;
    // Rounding can fill the cents: 1.999 reaches 100 and becomes 2.00. The carry can lift the
    // units to 1000000000, which still fits 32 bits.
    if (cents >= 100) {
        units += cents / 100;
        cents %= 100;
    }
    return BalCreate(negative ? kBalNegative : kBalPositive, uint32_t(units), cents);
}

// ---- The importer

TFXMLImporter::TFXMLImporter(QByteArray data) : data_(std::move(data)) {}

TFXMLImporter::~TFXMLImporter() = default;

ElementPtr TFXMLImporter::makeElement(const QString& name, const Attributes& attributes) const {
    const QMap<QString, Factory>& table = classTable();
    const auto it = table.constFind(name);
    if (it != table.constEnd())
        return (*it)(name, attributes);
    // An unknown tag becomes a plain element instead of an error, so its children stay in the
    // tree.
    return std::make_unique<TFXMLElement>(name, attributes);
}

bool TFXMLImporter::parse() {
    root_.reset();
    currentMessage_ = currentElement_ = nullptr;
    parseError_.clear();
    if (data_.size() > kMaxRequestBytes) {
        parseError_ = QStringLiteral("The request is larger than 16 MiB.");
        return false;
    }
    QXmlStreamReader reader(data_);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Refusing the document type also rules out entities declared in it. Raising an error
            // makes atEnd true, which ends the loop.
            reader.raiseError(QStringLiteral("A document type is not accepted."));
            break;
        case QXmlStreamReader::StartElement: {
            // Execution, output and destruction all recurse through the tree, so this limit also
            // bounds their stack use.
            if (++depth > kMaxDepth) {
                reader.raiseError(QStringLiteral("The request is nested too deeply."));
                break;
            }
            Attributes attributes;
            // The reader's views last only until the next readNext, so names and values are copied
            // into strings.
            for (const QXmlStreamAttribute& a : reader.attributes())
                attributes.insert(a.qualifiedName().toString(), a.value().toString());
            ElementPtr made = makeElement(reader.qualifiedName().toString(), attributes);
            // Taken before ownership moves into the root or the parent, because the pointer is
            // needed afterwards.
            TFXMLElement* element = made.get();
            if (!root_)
                root_ = std::move(made);
            else if (currentElement_)
                currentElement_->addChildElement(std::move(made));
            if (element->isMessage())
                currentMessage_ = element;
            currentElement_ = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            // At the root's end tag the parent is null, so text after the root is dropped.
            if (currentElement_)
                currentElement_ = currentElement_->parentElement();
            break;
        case QXmlStreamReader::Characters:
            if (currentElement_)
                currentElement_->appendValue(reader.text());
            break;
        default:
            break;
        }
    }
    // A failed parse leaves no half-built tree behind that could be executed. Empty input ends
    // here too, since the reader reports a premature end.
    if (reader.hasError()) {
        parseError_ = reader.errorString().isEmpty() ? QStringLiteral("The request is not well formed.")
                                                     : reader.errorString();
        currentMessage_ = currentElement_ = nullptr;
        root_.reset();
        return false;
    }
    return true;
}

} // namespace payrollxml
