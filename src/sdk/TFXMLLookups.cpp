/*
 * Finds store objects by ListID or by colon-separated name path, and copies the leaves of a parsed
 * request element into a store object. The write path runs from processListModRequest through
 * leafElements and updateWithValuesFromElements, which reads a leaf's key from the request
 * template and hands both to setValueFromElement. From there the leaf becomes the active flag, a
 * derived value, a relationship or a plain attribute. Failures come back as an optional
 * TFXMLError, where an empty optional means success. Nothing here undoes earlier writes, so a
 * failed update can leave an object partly changed.
 */
#include "sdk/TFXMLLookups.h"

#include "core/values/DateExt.h"
#include "sdk/TFXMLDerived.h"
#include "sdk/TFXMLRequestProcessor.h"
#include "sdk/TFXMLValues.h"
#include "store/Predicate.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The model can name another key in the entity's userInfo; without one the key is "name". Path
// building and name searches both ask here, so they agree on the key.
QString nameProperty(const store::EntityDesc& entity) {
    const QString name = entity.userInfo.value(QStringLiteral("nameProperty")).toString();
    return name.isEmpty() ? QStringLiteral("name") : name;
}

// Skips text and comment nodes, so whitespace between two elements does not hide the neighbour.
// Null when no element is left in that direction.
const xmlNode* sibling(const xmlNode* node, bool next) {
    for (const xmlNode* s = next ? node->next : node->prev; s; s = next ? s->next : s->prev)
        if (s->type == XML_ELEMENT_NODE)
            return s;
    return nullptr;
}

// Accepts null, so the result of sibling can be passed in unchecked.
bool isNamed(const xmlNode* node, const char* name) {
    return node && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// The leading integer of a text (0 when there is none).
qlonglong leadingInteger(const QString& text) {
    // The cap of 18 digits keeps the number within 64 bits, so toLongLong cannot overflow. Text
    // after the digits is ignored: "42 pcs" gives 42.
    static const QRegularExpression pattern(QStringLiteral("\\A\\s*([-+]?[0-9]{1,18})"));
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

double leadingDouble(const QString& text) {
    // Text after the number is ignored here too: "1.5e3 kg" gives 1500, ".5" gives 0.5 and "5."
    // gives 5.
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\s*([-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?)"));
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// The first character after leading blanks decides alone: "true", "Yes" and "1" are true, "false",
// "0" and "01" are not.
bool truthOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// The text form of an amount kept as text, with its unit sign.
std::optional<QString> balKindText(const QString& kind, const store::Decimal& value) {
    // Cuts unwanted places off the end of the five-place text, so they are dropped and not rounded
    // at this step: for two places 5 - 2 = 3 characters go, and "12.34567" becomes "12.34". This
    // holds only while fiveDecimalText ends in exactly five decimals.
    const auto fixed = [&](int places) {
        const QString five = tfxml::fiveDecimalText(value);
        return five.left(five.size() - (5 - places));
    };
    if (kind == QLatin1String("dollar"))
        return fixed(2) + u'$';
    if (kind == QLatin1String("quantity"))
        return fixed(5) + u'#';
    if (kind == QLatin1String("percent"))
        return fixed(2) + u'%';
    // An unknown kind has no text form; setAttribute answers it with kTFXMLBadFieldRef.
    return std::nullopt;
}

std::optional<TFXMLError> setRelationship(store::Object& object, const store::PropertyDesc& prop,
                                          const xmlNode* leaf, const QString& key) {
    const QString name = tfxml::nodeName(leaf);
    const QString text = tfxml::nodeText(leaf);
    // Built before the checks because several exits return it. The code separates a bad parent
    // from a bad reference of another kind.
    const TFXMLError refError = TFXMLError::make(
        key == QLatin1String("parentMO") ? kTFXMLBadParentRef : kTFXMLBadFieldRef, name, text);
    // A reference arrives as a leaf inside an element whose name ends in Ref, and only a to-one
    // relationship can take it. Anything else is refused before a lookup is made.
    if (!prop.isToOne() || !leaf->parent || !tfxml::nodeName(leaf->parent).endsWith(QLatin1String("Ref")))
        return refError;
    store::Context& context = *object.context();
    const QString destination = context.model().entities()[size_t(prop.destEntity)].name;
    std::vector<store::ObjectPtr> found;
    if (name == QLatin1String("ListID")) {
        found = tfxml::objectsForListIDs(context, destination, {text});
    } else if (name == QLatin1String("FullName")) {
        // The ListID beside it has set the relationship already.
        if (isNamed(sibling(leaf, false), "ListID") || isNamed(sibling(leaf, true), "ListID"))
            return std::nullopt;
        found = tfxml::objectsForFullNames(context, destination, {text});
    }
    // A leaf that is neither ListID nor FullName also ends here, because no lookup ran for it.
    if (found.empty())
        return refError;
    if (key == QLatin1String("parentMO")) {
        // Climbs from the new parent and refuses if it meets the object, which would become its
        // own ancestor. With B under A, giving A the parent B visits B, then A, and fails. An
        // object named as its own parent fails at the first step. This has to run before the
        // relationship is set.
        for (const store::Object* up = found.back().get(); up; up = up->toOne(u"parentMO").get())
            if (up == &object)
                return refError;
    }
    // When several objects match, the last one is used, the same one the parent check climbed
    // from.
    object.setToOne(key, found.back());
    return std::nullopt;
}

std::optional<TFXMLError> setAttribute(store::Object& object, const store::PropertyDesc& prop,
                                       const xmlNode* leaf, const QString& key) {
    const QString name = tfxml::nodeName(leaf);
    const QString text = tfxml::nodeText(leaf);
    // The declared type of the property picks the conversion. The object is written only after the
    // switch, so text that does not convert leaves the attribute as it was.
    QVariant value;
    switch (prop.type) {
    case store::AttrType::Int32:
    case store::AttrType::Int64:
        // Number text never fails here: without leading digits the value is 0, while a decimal
        // attribute reports kTFXMLBadAmount for text it cannot read.
        value = leadingInteger(text);
        break;
    case store::AttrType::Decimal: {
        bool ok = false;
        const store::Decimal d = store::Decimal::fromString(text.trimmed(), &ok);
        // NaN is refused separately, so a successful parse alone is not enough.
        if (!ok || d.isNaN())
            return TFXMLError::make(kTFXMLBadAmount, name, text);
        value = QVariant::fromValue(d);
        break;
    }
    case store::AttrType::Double:
    case store::AttrType::Float:
        value = leadingDouble(text);
        break;
    case store::AttrType::String:
        // A string attribute marked with balKind holds an amount. Its text must parse as a decimal
        // and is stored in the form balKindText gives it, not as it arrived.
        if (prop.userInfo.contains(QStringLiteral("balKind"))) {
            bool ok = false;
            const store::Decimal d = store::Decimal::fromString(text.trimmed(), &ok);
            if (!ok || d.isNaN())
                return TFXMLError::make(kTFXMLBadAmount, name, text);
            const std::optional<QString> stored =
                balKindText(prop.userInfo.value(QStringLiteral("balKind")).toString(), d);
            if (!stored)
                return TFXMLError::make(kTFXMLBadFieldRef, name, text);
            value = *stored;
        } else {
            value = text;
        }
        break;
    case store::AttrType::Bool:
        value = truthOf(text);
        break;
    case store::AttrType::Date: {
        const QDateTime d = DateExt::dateFromTFXMLDate(text);
        if (!d.isValid())
            return TFXMLError::make(kTFXMLBadDate, name, text);
        value = d;
        break;
    }
    default:
        // A 16-bit or binary attribute is not written from outside.
        return TFXMLError::make(kTFXMLBadFieldRef, name, text);
    }
    // The object can still refuse the value; that is reported so that the write is not lost
    // silently.
    if (!object.setValue(key, value))
        return TFXMLError::make(kTFXMLBadFieldRef, name, text);
    return std::nullopt;
}

// The element of the template at the leaf's place: the same names and positions from the request down.
const xmlNode* templateElementFor(const xmlNode* leaf, xmlDoc* requestTemplate) {
    // Collects steps from the leaf upwards, each with the number of same-named elements before it.
    // For City in the second Address directly under the request this gives (City, 0), then
    // (Address, 1).
    std::vector<std::pair<QString, int>> path;
    const xmlNode* node = leaf;
    // Ends at the element that has no element above it. TFXMLRequestProcessor::create unlinks the
    // requests from their set, so for those this is the request itself, and its name can be
    // compared with the template's root.
    for (; node->parent && node->parent->type == XML_ELEMENT_NODE; node = node->parent) {
        int position = 0;
        for (const xmlNode* s = node->prev; s; s = s->prev)
            if (s->type == XML_ELEMENT_NODE && xmlStrEqual(s->name, node->name))
                ++position;
        path.emplace_back(tfxml::nodeName(node), position);
    }
    const xmlNode* at = xmlDocGetRootElement(requestTemplate);
    if (!at || tfxml::nodeName(at) != tfxml::nodeName(node))
        return nullptr;
    // Replays the steps from the top down: Address at index 1, then City at index 0. A template
    // with a single Address has no index 1, so the result is null and the caller treats the leaf
    // as unmapped.
    for (auto step = path.rbegin(); step != path.rend() && at; ++step) {
        const QByteArray stepName = step->first.toUtf8();
        const std::vector<xmlNode*> same = tfxml::childElements(at, stepName.constData());
        at = step->second < int(same.size()) ? same[size_t(step->second)] : nullptr;
    }
    return at;
}

// Adds one difference to the levels below the object, which keeps their depth relative to each
// other. The caller writes the object's own level afterwards.
void shiftDescendants(const store::ObjectPtr& object, int difference) {
    std::vector<store::ObjectPtr> descendants;
    descendants.reserve(100);
    store::TFCoreDataAccessHelper::getDescendants(descendants, object);
    for (const store::ObjectPtr& d : descendants)
        d->setValue(u"subLevel", d->value(u"subLevel").toInt() + difference);
}

// Only entries of a list (a hidden flag and a parent) can be made inactive from outside.
std::optional<TFXMLError> setActive(store::Object& object, const xmlNode* leaf) {
    if (!object.hasProperty(u"hidden") || !object.hasProperty(u"parentMO"))
        return TFXMLError::make(kTFXMLBadFieldRef, tfxml::nodeName(leaf), tfxml::nodeText(leaf));
    // The leaf says active while the store keeps hidden, so the truth value is turned round:
    // "true" gives hidden = false, and an empty leaf gives hidden = true.
    const bool hidden = !truthOf(tfxml::nodeText(leaf));
    // An unchanged flag ends the work here, so the family's state is not recalculated.
    if (object.value(u"hidden").toBool() == hidden)
        return std::nullopt;
    object.setValue(u"hidden", hidden);
    // A missing environment is treated like a single-user session. In a multi-user session only
    // this object's flag is changed here.
    store::StoreEnvironment* environment = store::storeEnvironment();
    if (!environment || !environment->isMultiUserSession())
        store::updateFamilyHiddenState(object, hidden);
    return std::nullopt;
}

} // namespace

namespace tfxml {

std::vector<store::ObjectPtr> objectsForListIDs(store::Context& context, const QString& entityName,
                                                const QStringList& listIDs) {
    // The result follows the order of the list but may be shorter, so positions do not correspond.
    // An ID given twice yields its object twice.
    std::vector<store::ObjectPtr> found;
    const store::EntityDesc* entity = context.model().entity(entityName);
    if (!entity)
        return found;
    for (const QString& id : listIDs) {
        const std::optional<qint64> key = listIDKey(id);
        if (!key)
            continue;
        if (store::ObjectPtr object = context.existingObject(store::ObjectId{entity->number, *key}))
            found.push_back(std::move(object));
    }
    return found;
}

QString pathName(const store::Object& object) {
    const QString key = nameProperty(object.entity());
    QStringList parts{object.value(key).toString()};
    // Remembers the visited entries, so a loop of parents ends the climb instead of running
    // forever.
    QSet<const store::Object*> seen{&object};
    for (store::ObjectPtr up = object.hasProperty(u"parentMO") ? object.toOne(u"parentMO") : nullptr;
         up && !seen.contains(up.get()); up = up->toOne(u"parentMO")) {
        seen.insert(up.get());
        // Parents go in front because the climb runs upwards: C under B under A gives "A:B:C". The
        // name key of the starting entity is used for the ancestors too.
        parts.prepend(up->value(key).toString());
    }
    return parts.join(u':');
}

std::vector<store::ObjectPtr> objectsForFullNames(store::Context& context, const QString& entityName,
                                                  const QStringList& fullNames) {
    const store::EntityDesc* entity = context.model().entity(entityName);
    // Only the last part of a path is searched for in the store, so "Parent:Child" looks for
    // "Child"; the whole path is compared in memory afterwards.
    QVariantList lastNames;
    for (const QString& full : fullNames)
        if (!full.isEmpty())
            lastNames << full.section(u':', -1);
    if (!entity || lastNames.isEmpty())
        return {};
    // The names reach the store as bound values.
    std::vector<store::ObjectPtr> found = context.fetch(
        store::FetchRequest(entityName, store::Predicate::format(QStringLiteral("%K IN %@"),
                                                                 {nameProperty(*entity), lastNames})));
    // A single hit is taken without comparing its path. An entity without parentMO has no paths to
    // compare, so its hits are returned as fetched.
    if (found.size() <= 1 || !entity->property(u"parentMO"))
        return found;
    // The whole path must match exactly. With a Child under A and another under B, "B:Child" keeps
    // only the second.
    const QSet<QString> wanted(fullNames.begin(), fullNames.end());
    std::erase_if(found, [&](const store::ObjectPtr& o) { return !wanted.contains(pathName(*o)); });
    return found;
}

std::optional<store::ObjectPtr> objectForRefElement(const xmlNode* ref, store::Context& context,
                                                    const QString& entityName, TFXMLError& error) {
    std::optional<QString> listIDText, fullNameText;
    if (ref) {
        // ListID goes first, and FullName is a second chance when it finds nothing. This differs
        // from setRelationship, where a ListID beside the FullName settles the reference alone.
        if (const std::vector<xmlNode*> ids = childElements(ref, "ListID"); !ids.empty()) {
            listIDText = nodeText(ids.front());
            const std::vector<store::ObjectPtr> found = objectsForListIDs(context, entityName, {*listIDText});
            if (!found.empty())
                return found.back();
        }
        if (const std::vector<xmlNode*> names = childElements(ref, "FullName"); !names.empty()) {
            fullNameText = nodeText(names.front());
            const std::vector<store::ObjectPtr> found =
                objectsForFullNames(context, entityName, {*fullNameText});
            if (!found.empty())
                return found.back();
        }
    }
    // The error is written only on failure, so after a success the caller's variable is as it was.
    // A null ref ends here with neither text to report.
    error = TFXMLError::make(kTFXMLObjectNotFound, std::nullopt, fullNameText ? fullNameText : listIDText);
    return std::nullopt;
}

std::optional<TFXMLError> setValueFromElement(store::Object& object, const xmlNode* leaf,
                                              const QString& key) {
    // Tested first, because this key stands for the inverse of hidden and is not looked up as a
    // property.
    if (key == QLatin1String("isActive_tfxml"))
        return setActive(object, leaf);
    // Two layers of optional: an empty outer one means the key is not a derived one and the search
    // goes on, while the inner one is the outcome for a derived key and is empty on success.
    if (std::optional<std::optional<TFXMLError>> derived = setDerivedValue(object, leaf, key))
        return *derived;
    const store::PropertyDesc* prop = object.entity().property(key);
    if (!prop)
        return TFXMLError::make(kTFXMLBadFieldRef, nodeName(leaf), nodeText(leaf));
    if (!prop->isAttribute())
        return setRelationship(object, *prop, leaf, key);
    return setAttribute(object, *prop, leaf, key);
}

std::optional<TFXMLError> updateWithValuesFromElements(store::Object& object,
                                                       const std::vector<xmlNode*>& leaves,
                                                       xmlDoc* requestTemplate) {
    // Without a template no leaf has a key, so nothing is written and the call succeeds.
    if (!requestTemplate)
        return std::nullopt;
    for (const xmlNode* leaf : leaves) {
        const xmlNode* mapped = templateElementFor(leaf, requestTemplate);
        // The text of the matching template element is the key path. A leaf with no counterpart,
        // or a blank one, is passed over without an error.
        const QString keyPath = mapped ? nodeText(mapped).trimmed() : QString();
        if (keyPath.isEmpty())
            continue;
        const QStringList keys = keyPath.split(u'.');
        if (keys.size() == 1) {
            if (std::optional<TFXMLError> error = setValueFromElement(object, leaf, keys[0]))
                return error;
            // Keeps subLevel in step with the new parent: 0 without one, else the parent's level
            // plus 1. An entry moved from level 2 to under a parent at level 0 gets level 1, and
            // its descendants shift by 1 - 2 = -1, so a child goes from 3 to 2.
            if (keys[0] == QLatin1String("parentMO") && object.hasProperty(u"subLevel")) {
                const store::ObjectPtr parent = object.toOne(u"parentMO");
                const int oldLevel = object.value(u"subLevel").toInt();
                const int newLevel = parent ? parent->value(u"subLevel").toInt() + 1 : 0;
                if (newLevel != oldLevel) {
                    shiftDescendants(object.shared_from_this(), newLevel - oldLevel);
                    object.setValue(u"subLevel", newLevel);
                }
            }
            continue;
        }
        // In a path with a dot the first key must be a to-one relationship of this object; the
        // second is a key of the object it leads to.
        const store::PropertyDesc* first = object.entity().property(keys[0]);
        if (!first || !first->isToOne())
            return TFXMLError::make(kTFXMLBadFieldRef, nodeName(leaf), nodeText(leaf));
        store::ObjectPtr target = object.toOne(keys[0]);
        // The related object is created when the first leaf needs it. Later leaves with the same
        // first key find it through the relationship and fill the same object.
        if (!target) {
            target = object.context()->insert(
                object.context()->model().entities()[size_t(first->destEntity)].name);
            object.setToOne(keys[0], target);
        }
        if (std::optional<TFXMLError> error = setValueFromElement(*target, leaf, keys[1]))
            return error;
    }
    return std::nullopt;
}

std::optional<TFXMLError> processListModRequest(xmlNode* request, xmlDoc* requestTemplate,
                                                const QString& entityName, store::Context& context,
                                                store::ObjectPtr& object) {
    const std::vector<xmlNode*> mods = childElements(request);
    // The first child element is taken as the Mod element, whatever its name.
    xmlNode* mod = mods.empty() ? nullptr : mods.front();
    const std::vector<xmlNode*> ids = mod ? childElements(mod, "ListID") : std::vector<xmlNode*>();
    const QString listIDText = ids.empty() ? QString() : nodeText(ids.front());
    if (listIDText.isEmpty())
        return TFXMLError::make(kTFXMLMissingElement, QStringLiteral("ListID"));
    const std::vector<store::ObjectPtr> found = objectsForListIDs(context, entityName, {listIDText});
    if (found.empty())
        return TFXMLError::make(kTFXMLObjectNotFound, std::nullopt, listIDText);
    const std::vector<xmlNode*> sequences = childElements(mod, "EditSequence");
    if (sequences.empty())
        return TFXMLError::make(kTFXMLMissingElement, QStringLiteral("EditSequence"));
    const QString sequenceText = nodeText(sequences.front()).trimmed();
    bool ok = false;
    // The whole trimmed text must be a number: "12x" is refused, where leadingInteger would read
    // 12. It must equal the entry's current modification stamp, so a client that read stamp 100 is
    // refused once the entry stands at 105.
    const qlonglong sequence = sequenceText.toLongLong(&ok);
    if (!ok || sequence != modifiedTimeStamp(*found.front()))
        return TFXMLError::make(kTFXMLStaleEditSequence, std::nullopt, sequenceText);
    // Set once the checks have passed and before the writing starts, so the caller holds the entry
    // even if a leaf fails.
    object = found.front();
    // ListID and EditSequence are leaves as well; they are written only if the template gives them
    // a key.
    return updateWithValuesFromElements(*object, leafElements(mod), requestTemplate);
}

std::optional<TFXMLError> processListQueryRequest(xmlNode* request, const QString& entityName,
                                                  store::Context& context, ListQuery& query) {
    // ListIDs win over FullNames, and both win over the filter elements. The first kind present
    // settles the query and the rest is ignored.
    QStringList texts;
    for (const xmlNode* e : childElements(request, "ListID"))
        texts << nodeText(e);
    if (!texts.isEmpty()) {
        // Set even when no object is found, so the caller can tell names without a match from a
        // query that gave no names.
        query.named = true;
        query.objects = objectsForListIDs(context, entityName, texts);
        return std::nullopt;
    }
    for (const xmlNode* e : childElements(request, "FullName"))
        texts << nodeText(e);
    if (!texts.isEmpty()) {
        query.named = true;
        query.objects = objectsForFullNames(context, entityName, texts);
        return std::nullopt;
    }
    const store::EntityDesc* entity = context.model().entity(entityName);
    if (!entity)
        return TFXMLError::make(kTFXMLInternalError);
    // Placeholders in terms and values in args must stay in the same order. A start date with a
    // StartsWith filter gives "hidden == NO AND tfModDate >= %@ AND %K BEGINSWITH %@" with the
    // date, the name key and the text.
    QStringList terms;
    QVariantList args;
    const auto first = [&](const char* name) -> const xmlNode* {
        const std::vector<xmlNode*> found = childElements(request, name);
        return found.empty() ? nullptr : found.front();
    };
    const QString active = first("ActiveStatus") ? nodeText(first("ActiveStatus")) : QString();
    // A missing status means active entries only. Text other than the two known values adds no
    // term, so hidden and visible entries both match.
    if (entity->property(u"hidden")) {
        if (active == QLatin1String("InactiveOnly"))
            terms << QStringLiteral("hidden == YES");
        else if (active.isEmpty() || active == QLatin1String("ActiveOnly"))
            terms << QStringLiteral("hidden == NO");
    }
    for (const auto& [name, op] : {std::pair{"FromModifiedDate", ">="}, std::pair{"ToModifiedDate", "<="}}) {
        if (const xmlNode* e = first(name)) {
            const QDateTime date = DateExt::dateFromTFXMLDate(nodeText(e));
            if (!date.isValid())
                return TFXMLError::make(kTFXMLBadDate, QString::fromLatin1(name), nodeText(e));
            // arg fills only %1; the %@ stays for Predicate::format. Both date limits include the
            // given moment.
            terms << QStringLiteral("tfModDate %1 %@").arg(QLatin1String(op));
            args << date;
        }
    }
    if (const xmlNode* filter = first("NameFilter")) {
        const std::vector<xmlNode*> criterion = childElements(filter, "MatchCriterion");
        const std::vector<xmlNode*> names = childElements(filter, "Name");
        const QString how = criterion.empty() ? QString() : nodeText(criterion.front());
        // Anything but StartsWith or Contains, a missing criterion included, compares the end of
        // the name.
        const char* op = how == QLatin1String("StartsWith") ? "BEGINSWITH"
                         : how == QLatin1String("Contains") ? "CONTAINS"
                                                            : "ENDSWITH";
        // A bound value: the store compares it as literal text.
        terms << QStringLiteral("%K %1 %@").arg(QLatin1String(op));
        args << nameProperty(*entity) << (names.empty() ? QString() : nodeText(names.front()));
    }
    if (!terms.isEmpty())
        query.predicate = store::Predicate::format(terms.join(QStringLiteral(" AND ")), args);
    return std::nullopt;
}

std::vector<xmlNode*> leafElements(xmlNode* element) {
    // Depth first, so leaves come in document order. The element passed in is not listed itself:
    // without element children it gives an empty list.
    std::vector<xmlNode*> leaves;
    for (xmlNode* c : childElements(element)) {
        if (childElements(c).empty()) {
            leaves.push_back(c);
        } else {
            const std::vector<xmlNode*> below = leafElements(c);
            leaves.insert(leaves.end(), below.begin(), below.end());
        }
    }
    return leaves;
}

} // namespace tfxml
