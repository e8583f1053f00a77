/*
 * Turns store values into the texts of a response and fills a response from its template.
 * buildMappedResponse copies the object template once per object, asks valueForTemplateKeyPath for
 * the value that each leaf's text names, and lets setValueOnElement replace that text in the form
 * the value's kind calls for. metaDataResponse works on the same template, which both take to be
 * the first element child of the response. fiveDecimalText and storedAmount give numbers, and
 * amounts kept as text, one common form.
 */
#include "sdk/TFXMLValues.h"

#include "core/values/DateExt.h"
#include "sdk/TFXMLRequestProcessor.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

bool hasYes(const xmlNode* element, const char* name) {
    xmlChar* v = xmlGetProp(element, X(name));
    const bool yes = v && xmlStrEqual(v, X("yes"));
    xmlFree(v);
    return yes;
}

void setText(xmlNode* element, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // xmlNodeSetContent reads its text as markup with entity references, so a bare ampersand in a
    // name would not come through as written; it is escaped first.
    xmlChar* escaped = xmlEncodeSpecialChars(element->doc, X(bytes.constData()));
    xmlNodeSetContent(element, escaped);
    xmlFree(escaped);
}

bool isSentinelDate(const QDateTime& d) {
    // No date is kept as the distant past; a day read back in another zone still falls in year 1.
    return !d.isValid() || store::dates::isDistantPast(d) || d.date().year() <= 1 || d.date().year() >= 4000;
}

// An element's text, on a leaf whose template text names a key path.
QString textOfDate(const xmlNode* element, const QDateTime& date) {
    // The template's type attribute decides whether the time of day is written after the day.
    xmlChar* type = xmlGetProp(element, X("type"));
    const bool withTime = type && xmlStrEqual(type, X("DATETIMETYPE"));
    xmlFree(type);
    return DateExt::tfxmlDateStringWithTime(date, withTime);
}

bool isInteger(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace tfxml {

QString fiveDecimalText(const store::Decimal& value) {
    if (value.isNaN())
        return QString();
    qint64 mant = value.mantissa();
    int scale = value.scale();
    const bool negative = mant < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart and a signed
    // negation of it would overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(mant) : quint64(mant);
    // Only the sixth decimal decides the rounding; the digits after it are cut. 1.2345678 goes
    // from 12345678 to 1234567 at scale 6, then drops the 7 and becomes 123457, written "1.23457".
    while (scale > 5) {
        const quint64 rest = magnitude % 10;
        magnitude /= 10;
        if (scale == 6 && rest >= 5)
            ++magnitude;
        --scale;
    }
    // Up to five places fit: the store's decimals carry at most 18 digits.
    QString digits = QString::number(magnitude);
    // Zeros fill up to five decimals: 12.5 is 125 at scale 1, becomes "1250000" and is split into
    // "12.50000".
    digits += QString(5 - scale, u'0');
    // At least one digit must stand before the point: 0.05 gives "5000", is padded to "005000" and
    // reads "0.05000".
    if (digits.size() < 6)
        digits = QString(6 - digits.size(), u'0') + digits;
    const QString text = digits.left(digits.size() - 5) + u'.' + digits.right(5);
    // The sign is dropped when the rounded value is zero, so -0.000004 gives "0.00000".
    return negative && magnitude != 0 ? u'-' + text : text;
}

std::optional<store::Decimal> storedAmount(const QString& text, QChar* unit) {
    // A unit sign alone holds no number, and an empty text has no last character to look at.
    if (text.size() < 2)
        return std::nullopt;
    const QChar last = text.back();
    if (last != u'$' && last != u'%' && last != u'#')
        return std::nullopt;
    bool ok = false;
    const store::Decimal value = store::Decimal::fromString(QStringView(text).chopped(1), &ok);
    if (!ok || value.isNaN())
        return std::nullopt;
    if (unit)
        *unit = last;
    return value;
}

QString listID(const store::ObjectId& id) {
    return QStringLiteral("p%1").arg(id.pk);
}

// Up to 18 digits fit a qint64. Leading zeros pass, so "p007" gives 7, while "p0" gives none
// because a key must be above zero.
std::optional<qint64> listIDKey(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\Ap([0-9]{1,18})\\z"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 key = m.captured(1).toLongLong(&ok);
    return ok && key > 0 ? std::optional<qint64>(key) : std::nullopt;
}

qint64 modifiedTimeStamp(const store::Object& object) {
    const QDateTime modified = object.value(u"tfModDate").toDateTime();
    if (!modified.isValid() || store::dates::isDistantPast(modified))
        return 0;
    // Rounds down, also before the reference date: -0.5 becomes -1. An object without a
    // modification time answers 0 above.
    return qint64(std::floor(store::dates::toStoreSeconds(modified)));
}

void setValueOnElement(xmlNode* element, const QVariant& value) {
    QString text;
    if (!value.isValid() || value.isNull()) {
        text.clear();
    } else if (value.metaType() == QMetaType::fromType<store::Decimal>()) {
        store::Decimal d = value.value<store::Decimal>();
        // With abs="yes" the sign is dropped before formatting, so -3 is written "3.00000".
        if (!d.isNaN() && hasYes(element, "abs") && d.isNegative())
            d = d.negated();
        text = fiveDecimalText(d);
    } else if (value.metaType().id() == QMetaType::QString) {
        text = value.toString();
        QChar unit;
        // Text that reads as a number followed by a unit sign is rewritten as a number: "7.50%"
        // becomes "7.50000" with percent="yes". The signs $ and # leave no mark on the element,
        // and other text is written unchanged.
        if (const std::optional<store::Decimal> amount = storedAmount(text, &unit)) {
            text = fiveDecimalText(*amount);
            if (unit == u'%')
                xmlSetProp(element, X("percent"), X("yes"));
        }
    } else if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        text = isSentinelDate(d) ? QString() : textOfDate(element, d);
    } else if (value.metaType().id() == QMetaType::Bool) {
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double v = value.toDouble();
        // A template leaf marked nonzero="yes" shows an empty text in place of a zero.
        text = (v == 0 && hasYes(element, "nonzero")) ? QString() : QString::number(v, 'g', 15);
    } else if (isInteger(value)) {
        const qlonglong v = value.toLongLong();
        text = (v == 0 && hasYes(element, "nonzero")) ? QString() : QString::number(v);
    } else {
        return; // any other kind leaves the key path as it stands
    }
    setText(element, text);
}

QVariant valueForTemplateKeyPath(const store::Object& object, const QString& keyPath,
                                 const DerivedValues& derived) {
    if (keyPath == QLatin1String("listID"))
        return listID(object.objectId());
    if (keyPath == QLatin1String("modifiedTimeStamp"))
        return modifiedTimeStamp(object);
    // An object whose entity has no "hidden" property counts as active.
    if (keyPath == QLatin1String("isActive_tfxml"))
        return object.hasProperty(u"hidden") ? !object.value(u"hidden").toBool() : true;
    // A path runs through the references first: each one a derived or a stored to-one.
    if (const qsizetype dot = keyPath.indexOf(u'.'); dot > 0) {
        // The rest of the path is resolved on the referenced object, so a path ending in ".listID"
        // answers that object's key. A missing reference gives an invalid value, which
        // setValueOnElement writes as empty text.
        const QString head = keyPath.left(dot);
        store::ObjectPtr next;
        if (std::optional<QVariant> v = derived ? derived(object, head) : std::nullopt)
            next = v->value<store::ObjectPtr>();
        else if (const store::PropertyDesc* p = object.entity().property(head); p && p->isToOne())
            next = object.toOne(head);
        return next ? valueForTemplateKeyPath(*next, keyPath.mid(dot + 1), derived) : QVariant();
    }
    // An engaged optional ends the search even when it holds an invalid value; only nullopt passes
    // the key path on to the store.
    if (derived)
        if (std::optional<QVariant> v = derived(object, keyPath))
            return *v;
    return object.valueForKeyPath(keyPath);
}

void buildMappedResponse(xmlNode* request, xmlNode* response, const std::vector<store::ObjectPtr>& objects,
                         const DerivedValues& derived) {
    const std::vector<xmlNode*> templates = childElements(response);
    if (templates.empty())
        return;
    xmlNode* objectTemplate = templates.front();
    // Element names are compared here, never put into a query.
    QSet<QString> included;
    for (const xmlNode* e : childElements(request, "IncludeRetElement"))
        included.insert(nodeText(e).trimmed());
    if (!included.isEmpty()) {
        for (xmlNode* child : childElements(objectTemplate)) {
            // Only direct children of the object template are weighed; a kept child keeps its
            // whole subtree. Without any IncludeRetElement the template stays complete.
            if (!included.contains(nodeName(child)) && !xmlHasProp(child, X("required"))) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
        }
    }
    // The template leaves the response before the copies go in, otherwise its raw key paths would
    // be part of the answer. With no objects the response ends up without it.
    xmlUnlinkNode(objectTemplate);
    const NodePtr owned(objectTemplate);
    for (const store::ObjectPtr& object : objects) {
        xmlNode* copy = xmlDocCopyNode(objectTemplate, response->doc, 1);
        std::vector<xmlNode*> leaves;
        std::vector<xmlNode*> stack{copy};
        while (!stack.empty()) {
            xmlNode* node = stack.back();
            stack.pop_back();
            const std::vector<xmlNode*> children = childElements(node);
            // The copy's root is not taken as a leaf, so a template without children is added as
            // it stands. Leaves are collected first and written afterwards.
            if (children.empty() && node != copy)
                leaves.push_back(node);
            stack.insert(stack.end(), children.begin(), children.end());
        }
        for (xmlNode* leaf : leaves) {
            const QString keyPath = nodeText(leaf).trimmed();
            if (!keyPath.isEmpty())
                setValueOnElement(leaf, valueForTemplateKeyPath(*object, keyPath, derived));
        }
        xmlAddChild(response, copy);
    }
}

bool metaDataResponse(xmlNode* request, xmlNode* response, qsizetype count) {
    xmlChar* metaData = xmlGetProp(request, X("metaData"));
    const bool only = metaData && xmlStrEqual(metaData, X("MetaDataOnly"));
    const bool both = metaData && xmlStrEqual(metaData, X("MetaDataAndResponseData"));
    xmlFree(metaData);
    // Both modes write the count, but only "MetaDataOnly" answers true; for
    // "MetaDataAndResponseData" the caller still has objects to fill in.
    if (only || both)
        xmlSetProp(response, X("retCount"), X(QByteArray::number(count).constData()));
    if (!only)
        return false;
    if (const std::vector<xmlNode*> templates = childElements(response); !templates.empty()) {
        xmlUnlinkNode(templates.front());
        xmlFreeNode(templates.front());
    }
    return true;
}

} // namespace tfxml
