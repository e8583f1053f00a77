/*
 * Turns a mapping document into a graph of shared bindings, and converts single values between XML
 * text and QVariant for the code that walks that graph. A Mapping element is first unmarshalled
 * into an XKMMappingFactory through a mapping built by hand in entryMapping, so mapping documents
 * are read by the same mechanism they describe. makeMapping then builds the binding, children
 * before parent, and registers its type in the XKMMappingList under its name and root name. A ref
 * to a name not yet registered is parked in the list and completed when that name arrives, which
 * works because bindings are held by shared pointer.
 */
#include "banking/XKMMapping.h"

#include "banking/OfxConvert.h"
#include "banking/XKMMarshaller.h"
#include "core/base/DebugLog.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace {

// The positions are the case numbers of the switch in makeMapping, so reordering the names or
// inserting one means changing those cases too.
const QStringList& typeNames() {
    static const QStringList names{QStringLiteral("string"), QStringLiteral("number"),
                                   QStringLiteral("date"),   QStringLiteral("constant"),
                                   QStringLiteral("object"), QStringLiteral("switch")};
    return names;
}

// The percent codes of the old calendar format as Qt date-time format pieces; other text is literal.
QString qtDateFormat(const QString& percent) {
    QString out;
    QString literal;
    // Literal text is collected and quoted as one run, because Qt would read bare letters such as
    // d or M as date fields. An apostrophe inside it is doubled to stay literal. "%Y-%m-%d"
    // becomes yyyy'-'MM'-'dd.
    auto flush = [&] {
        if (!literal.isEmpty())
            out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
        literal.clear();
    };
    for (qsizetype i = 0; i < percent.size(); ++i) {
        // A percent sign at the very end has no code after it and stays literal. The same test
        // keeps the ++i below inside the string.
        if (percent[i] != QLatin1Char('%') || i + 1 == percent.size()) {
            literal += percent[i];
            continue;
        }
        static const QHash<QChar, QString> codes{
            {QLatin1Char('Y'), QStringLiteral("yyyy")}, {QLatin1Char('y'), QStringLiteral("yy")},
            {QLatin1Char('m'), QStringLiteral("MM")},   {QLatin1Char('d'), QStringLiteral("dd")},
            {QLatin1Char('e'), QStringLiteral("d")},    {QLatin1Char('H'), QStringLiteral("HH")},
            {QLatin1Char('M'), QStringLiteral("mm")},   {QLatin1Char('S'), QStringLiteral("ss")},
            {QLatin1Char('b'), QStringLiteral("MMM")},  {QLatin1Char('B'), QStringLiteral("MMMM")},
            {QLatin1Char('F'), QStringLiteral("zzz")}};
        const QChar code = percent[++i];
        if (const auto found = codes.constFind(code); found != codes.constEnd()) {
            flush();
            out += *found;
        } else {
            // An unknown code leaves its character as literal text and drops the percent sign
            // before it, so "%%" gives one percent sign.
            literal += code;
        }
    }
    // Text after the last code is still pending here and would be lost without this call.
    flush();
    return out;
}

// Decimals a number format asks for: the zeros and hashes after its point.
int formatDecimals(const QString& format) {
    // "0.00" and "#,##0.0#" both give 2, while "0" has no point and gives 0. Counting stops at the
    // first other character, so text after the digits does not matter.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
        ++n;
    return n;
}

QVariant numberValue(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The integer reading comes first so that "12" stays an exact qlonglong, while "12.50" fails
    // here and becomes a double. Digits beyond the 64-bit range fall through to double as well,
    // with its lower precision. The C locale keeps the result independent of the user's settings.
    if (const qlonglong whole = QLocale::c().toLongLong(trimmed, &ok); ok)
        return whole;
    // qIsFinite turns away texts such as "nan", which can parse as a double but are not usable
    // numbers.
    if (const double value = QLocale::c().toDouble(trimmed, &ok); ok && qIsFinite(value))
        return value;
    DebugPrint(
        QStringLiteral("scalarValue err = %1\n").arg(QStringLiteral("\"%1\" is not a number").arg(text)));
    return QVariant();
}

QVariant dateValue(const QString& text, const QString& format) {
    // The text has to fit the whole format. With "%Y%m%d", "20240131" gives midnight UTC on 31
    // January 2024: setting the zone keeps the clock reading and does not convert it from local
    // time.
    QDateTime parsed = QDateTime::fromString(text, qtDateFormat(format));
    // A date without a zone is a UTC date.
    parsed.setTimeZone(QTimeZone::utc());
    if (parsed.isValid())
        return parsed;
    DebugPrint(
        QStringLiteral("scalarValue err = %1\n").arg(QStringLiteral("\"%1\" is not a date").arg(text)));
    return QVariant();
}

} // namespace

// ---- Scalar types ----

QVariant XKMScalarMappingType::scalarValue(const QString& text) const {
    switch (m_kind) {
    case Kind::String:
        return OfxConvert::restoreStandardXMLEntities(text);
    case Kind::Number:
        return numberValue(text);
    case Kind::Date:
        // Without a format there is nothing to parse by, so the text itself becomes the value.
        return m_format.isEmpty() ? QVariant(text) : dateValue(text, m_format);
    case Kind::Boolean:
        // The comparison is exact and case-sensitive, and any other text, even an empty one, gives
        // false and not an invalid value.
        return text == QLatin1String("YES") || text == QLatin1String("true");
    case Kind::Constant:
        // A constant has no value to read, so it leaves through the invalid QVariant below.
        break;
    }
    return QVariant();
}

// The default string is settled first, so the switch below sees valid values of the other kinds. A
// case that breaks falls back to QVariant's own text form.
QString XKMScalarMappingType::stringForValue(const QVariant& value) const {
    if (m_kind == Kind::Constant || !value.isValid())
        return m_defaultString;
    switch (m_kind) {
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case Kind::Number:
        // The format applies to doubles alone: with "0.00", 12.5 is written as 12.50, while an
        // integer 12 goes to toString and stays 12.
        if (!m_format.isEmpty() && value.typeId() == QMetaType::Double)
            return QLocale::c().toString(value.toDouble(), 'f', formatDecimals(m_format));
        break;
    case Kind::Date:
        // Converting to UTC before formatting mirrors dateValue, which reads the text as UTC, so a
        // date keeps its day on the way through.
        if (!m_format.isEmpty() && value.canConvert<QDateTime>())
            return value.toDateTime().toUTC().toString(qtDateFormat(m_format));
        break;
    default:
        break;
    }
    return value.toString();
}

// ---- Bindings ----

XKMMappingPtr XKMMapping::mappingWithXmlPath(const QString& xmlPath, const QString& objectPath,
                                             XKMScalarTypePtr scalarType) {
    auto mapping = std::make_shared<XKMMapping>();
    mapping->xmlPath = xmlPath;
    mapping->objectPath = objectPath;
    // Going through the setter, and not the member, keeps the rule that a binding holds at most
    // one of the two types.
    mapping->setScalarType(std::move(scalarType));
    return mapping;
}

XKMMappingPtr XKMMapping::stringMapping(const QString& xmlPath, const QString& objectPath) {
    return mappingWithXmlPath(xmlPath, objectPath,
                              std::make_shared<XKMScalarMappingType>(XKMScalarMappingType::Kind::String));
}

XKMMappingPtr XKMMapping::numberMapping(const QString& xmlPath, const QString& objectPath,
                                        const QString& format) {
    return mappingWithXmlPath(
        xmlPath, objectPath,
        std::make_shared<XKMScalarMappingType>(XKMScalarMappingType::Kind::Number, format));
}

XKMMappingPtr XKMMapping::dateMapping(const QString& xmlPath, const QString& objectPath,
                                      const QString& format) {
    return mappingWithXmlPath(
        xmlPath, objectPath,
        std::make_shared<XKMScalarMappingType>(XKMScalarMappingType::Kind::Date, format));
}

XKMMappingPtr XKMMapping::booleanMapping(const QString& xmlPath, const QString& objectPath) {
    return mappingWithXmlPath(xmlPath, objectPath,
                              std::make_shared<XKMScalarMappingType>(XKMScalarMappingType::Kind::Boolean));
}

XKMMappingPtr XKMMapping::constantMappingWithXmlPath(const QString& xmlPath, const QString& value) {
    return mappingWithXmlPath(
        xmlPath, QString(),
        std::make_shared<XKMScalarMappingType>(XKMScalarMappingType::Kind::Constant, QString(), value));
}

XKMMappingPtr XKMMapping::mappingWithXmlPath(const QString& xmlPath, const QString& objectPath,
                                             std::shared_ptr<XKMObjectMapping> objectMapping) {
    auto mapping = std::make_shared<XKMMapping>();
    mapping->xmlPath = xmlPath;
    mapping->objectPath = objectPath;
    mapping->setObjectMapping(std::move(objectMapping));
    return mapping;
}

XKMMappingPtr XKMMapping::listMapping(const QString& xmlPath, const QString& objectPath,
                                      std::shared_ptr<XKMObjectMapping> objectMapping) {
    XKMMappingPtr mapping = mappingWithXmlPath(xmlPath, objectPath, std::move(objectMapping));
    mapping->isList = true;
    return mapping;
}

// A null type clears the scalar type but leaves an object mapping in place, so passing null does
// not turn an object binding into an untyped one.
void XKMMapping::setScalarType(XKMScalarTypePtr type) {
    m_scalarType = std::move(type);
    if (m_scalarType)
        m_objectMapping.reset();
}

void XKMMapping::setObjectMapping(std::shared_ptr<XKMObjectMapping> mapping) {
    m_objectMapping = std::move(mapping);
    if (m_objectMapping)
        m_scalarType.reset();
}

// The pointer is borrowed from the object mapping and lasts no longer than that mapping does. It
// is null for scalar bindings and for plain object mappings.
XKMSwitchMappingType* XKMMapping::switchType() const {
    return dynamic_cast<XKMSwitchMappingType*>(m_objectMapping.get());
}

bool XKMMapping::isSwitch() const {
    return switchType() != nullptr;
}

// Objects and scalars go to different setters. The exact type test keeps values that are merely
// convertible to an object pointer on the scalar side; an invalid value goes there too.
void XKMMapping::assignValue(const QVariant& value, XKMObject& object) const {
    if (value.canConvert<XKMObjectPtr>() && value.metaType() == QMetaType::fromType<XKMObjectPtr>())
        object.setObject(objectPath, value.value<XKMObjectPtr>());
    else
        object.setScalar(objectPath, value);
}

// ---- Object mappings and switches ----

XKMMappingPtr XKMObjectMapping::mappingForXmlPath(const QString& xmlPath) const {
    // The index is built at the first lookup and not refreshed, so xmlPath values must be final by
    // then. It holds the bindings themselves, so a type set later is still seen. When two bindings
    // share a path, the later one wins.
    if (m_byXmlPath.isEmpty())
        for (const XKMMappingPtr& mapping : m_mappings)
            m_byXmlPath.insert(mapping->xmlPath, mapping);
    return m_byXmlPath.value(xmlPath);
}

std::shared_ptr<XKMObjectMapping>
XKMSwitchMappingType::objectMappingForElement(const XMLKeyValueElement& element) const {
    if (!element.isElement())
        return nullptr;
    // The lookup uses the tag without its namespace prefix, so the alternatives' xmlPath values
    // must be written without one.
    const XKMMappingPtr alternative = mappingForXmlPath(element.getUnqualifiedTag());
    return alternative ? alternative->objectMapping() : nullptr;
}

XKMMappingPtr XKMSwitchMappingType::alternativeForClass(const QString& className) const {
    // The search runs in list order and the first alternative of the class wins. The null check
    // passes over scalar alternatives and refs whose type has not been registered yet.
    for (const XKMMappingPtr& alternative : mappings())
        if (alternative->objectMapping() && alternative->objectMapping()->className() == className)
            return alternative;
    return nullptr;
}

std::shared_ptr<XKMObjectMapping>
XKMSwitchMappingType::objectMappingForObject(const XKMObject& object) const {
    const XKMMappingPtr alternative = alternativeForClass(object.className());
    return alternative ? alternative->objectMapping() : nullptr;
}

QString XKMSwitchMappingType::xmlPathForObject(const XKMObject& object) const {
    const XKMMappingPtr alternative = alternativeForClass(object.className());
    return alternative ? alternative->xmlPath : QString();
}

// ---- Mapping files ----

std::shared_ptr<XKMMappingList> XKMMappingList::mappingListWithData(const QByteArray& data) {
    QString error;
    const XMLElementPtr root = XMLKeyValueElement::elementWithData(data, &error);
    if (!root)
        throw XKMException(QStringLiteral("The mapping document is not well-formed XML (%1).").arg(error));
    auto list = std::make_shared<XKMMappingList>();
    // Entries are handled in document order and their bindings are not kept here: an entry is
    // reachable from the list through its name or rootName, or by a waiting ref.
    for (const XMLElementPtr& entry : root->children())
        if (entry->isElement() && entry->getTag() == QLatin1String("Mapping"))
            XKMMappingFactory::mappingWithElement(entry, list.get());
    return list;
}

void XKMMappingList::addMappingType(const XKMMapping& type, const QString& name) {
    if (name.isEmpty())
        return;
    // A repeated name replaces the earlier type for refs made from now on; bindings already
    // resolved keep the type they got.
    m_named.insert(name, NamedType{type.scalarType(), type.objectMapping()});
    // take removes the waiting bindings as it returns them, so they are completed once and a later
    // entry of the same name does not touch them.
    for (const XKMMappingPtr& waiting : m_waiting.take(name)) {
        if (type.scalarType())
            waiting->setScalarType(type.scalarType());
        else
            waiting->setObjectMapping(type.objectMapping());
    }
}

void XKMMappingList::addMapping(const std::shared_ptr<XKMObjectMapping>& type, const QString& rootName) {
    // Scalar entries arrive here with a null type and are passed over, even if they carry a root
    // name.
    if (!rootName.isEmpty() && type)
        m_rootNamed.insert(rootName, type);
}

// These are the object-side keys that entryMapping's bindings assign to, so the spellings in both
// tables must agree. The key "name" is stored in entryName because name() is already the static
// class name.
const std::vector<KeyField<XKMMappingFactory>>& XKMMappingFactory::keyTable() {
    using F = XKMMappingFactory;
    static const std::vector<KeyField<F>> keys{TextKey("rootName", &F::rootName),
                                               TextKey("ref", &F::ref),
                                               TextKey("type", &F::type),
                                               TextKey("className", &F::className),
                                               TextKey("format", &F::format),
                                               TextKey("defaultValue", &F::defaultValue),
                                               ValueKey("isList", &F::isList),
                                               TextKey("xmlPath", &F::xmlPath),
                                               TextKey("objectPath", &F::objectPath),
                                               TextKey("name", &F::entryName),
                                               ListKey("childMappings", &F::childMappings)};
    return keys;
}

const std::shared_ptr<XKMObjectMapping>& XKMMappingFactory::entryMapping() {
    static const std::shared_ptr<XKMObjectMapping> mapping = [] {
        // The class must be registered before the mapping is used, because child entries are
        // created from the class name through XKMMakeObject.
        XKMRegisterClass(name(), [] { return std::make_shared<XKMMappingFactory>(); });
        const std::pair<const char*, const char*> strings[] = {
            {"@rootName", "rootName"}, {"@ref", "ref"},       {"@type", "type"},
            {"@class", "className"},   {"@format", "format"}, {"@default", "defaultValue"}};
        std::vector<XKMMappingPtr> entries;
        for (const auto& [path, key] : strings)
            entries.push_back(XKMMapping::stringMapping(QString::fromLatin1(path), QString::fromLatin1(key)));
        entries.push_back(XKMMapping::booleanMapping(QStringLiteral("@isList"), QStringLiteral("isList")));
        const std::pair<const char*, const char*> more[] = {
            {"@xmlPath", "xmlPath"}, {"@objectPath", "objectPath"}, {"@name", "name"}, {"@ref", "ref"}};
        for (const auto& [path, key] : more)
            entries.push_back(XKMMapping::stringMapping(QString::fromLatin1(path), QString::fromLatin1(key)));
        // The children are entries of this same mapping (kept for the life of the program).
        entries.push_back(
            XKMMapping::listMapping(QStringLiteral("Mapping"), QStringLiteral("childMappings"), nullptr));
        auto made = std::make_shared<XKMObjectMapping>(name(), std::move(entries));
        // The mapping has to exist before it can refer to itself, so the list binding starts with
        // a null mapping and gets it here. back() relies on that binding being the last one added.
        made->mappings().back()->setObjectMapping(made);
        return made;
    }();
    return mapping;
}

XKMMappingPtr XKMMappingFactory::mappingWithElement(const XMLElementPtr& element, XKMMappingList* list) {
    XKMMappingFactory entry;
    // The element and its nested entries are read completely before any binding is made, so
    // makeMapping works on plain data and does not touch the XML.
    XKMMarshaller::unmarshalIntoObject(element, entry, *entryMapping());
    return entry.makeMapping(list);
}

int XKMMappingFactory::typeIndex() const {
    return type.isEmpty() ? -1 : int(typeNames().indexOf(type));
}

XKMMappingPtr XKMMappingFactory::makeMapping(XKMMappingList* list) const {
    XKMMappingPtr mapping;
    std::shared_ptr<XKMObjectMapping> objectMapping;
    // A ref takes its type from elsewhere, so this branch returns before the default string is set
    // below. The type object is shared, and a default set through one ref would change it for
    // every binding that uses it.
    if (!ref.isEmpty() && list) {
        // The typed null pointer selects the scalar overload; a bare nullptr would fit both
        // overloads and not compile.
        mapping = XKMMapping::mappingWithXmlPath(xmlPath, objectPath, XKMScalarTypePtr());
        mapping->isList = isList.toBool();
        const auto named = list->m_named.constFind(ref);
        // Until the name is registered the binding has no type at all, so isObject() is true for
        // it while objectMapping() is null.
        if (named == list->m_named.constEnd())
            list->m_waiting[ref].push_back(mapping);
        else if (named->scalarType)
            mapping->setScalarType(named->scalarType);
        else
            mapping->setObjectMapping(named->objectMapping);
        return mapping;
    }
    switch (typeIndex()) {
    case 0:
        mapping = XKMMapping::stringMapping(xmlPath, objectPath);
        break;
    case 1:
        mapping = XKMMapping::numberMapping(xmlPath, objectPath, format);
        break;
    case 2:
        mapping = XKMMapping::dateMapping(xmlPath, objectPath, format);
        break;
    case 3:
        mapping = XKMMapping::constantMappingWithXmlPath(xmlPath, defaultValue);
        break;
    case 4:
    case 5: {
        std::vector<XKMMappingPtr> children;
        for (const auto& child : childMappings) {
            // Children are made first, so their names are registered before the parent's. A child
            // whose ref names its own parent therefore waits, and is completed when the parent
            // registers; this is how a mapping can contain itself.
            XKMMappingPtr made = child->makeMapping(list);
            if (!made)
                throw XKMException(
                    QStringLiteral("The mapping of %1 holds an entry of an unknown type.").arg(className));
            children.push_back(std::move(made));
        }
        if (typeIndex() == 4)
            objectMapping = XKMObjectMapping::mappingWithClass(className, std::move(children), rootName);
        else
            objectMapping = XKMSwitchMappingType::mappingWithMappings(std::move(children));
        mapping = XKMMapping::mappingWithXmlPath(xmlPath, objectPath, objectMapping);
        break;
    }
    default:
        DebugPrint(QStringLiteral("Invalid type: %1\n").arg(typeIndex()));
        return nullptr;
    }
    // A constant already received its default as its value when it was made, and object and switch
    // bindings have no scalar type to hold one.
    if (mapping->isScalar() && !mapping->isConstant())
        mapping->scalarType()->setDefaultString(defaultValue);
    // A missing isList attribute leaves an invalid QVariant, which toBool turns into false.
    mapping->isList = isList.toBool();
    if (list) {
        list->addMappingType(*mapping, entryName);
        // objectMapping was set for object and switch entries alone and is null for the scalar
        // types, which addMapping ignores.
        list->addMapping(objectMapping, rootName);
    }
    return mapping;
}
