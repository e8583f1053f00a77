/*
 * Computes values from an object's stored attributes on demand and writes back the few that can be
 * set. Reading enters through derivedValue, which tries the full name, then a name's record-number
 * references, then the keys of the object's entity, handing transaction lines to targetValue and
 * transactions to masterValue. Writing enters through setDerivedValue, which covers the account
 * type, the job status and the same references. In both, an empty outer optional means that the
 * key is not handled here, which is different from a handled key whose value is null. Account
 * texts come from a table loaded on first use.
 */
#include "sdk/TFXMLDerived.h"

#include "platform/PropertyList.h"
#include "sdk/TFXMLLookups.h"
#include "sdk/TFXMLRequestProcessor.h"
#include "store/Context.h"
#include "store/StoreValues.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/txlist/IncomeTax.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <array>
#include <utility>
#include <vector>

namespace {

// One row of the account table: the property list's key as the text, and -1 for a number that the
// list does not give.
struct AccountTypeEntry {
    QString text;
    int type = -1;
    int special = -1;
};

// Read once from the bundle and kept for the life of the program.
const std::vector<AccountTypeEntry>& accountTypeTable() {
    static const std::vector<AccountTypeEntry> table = [] {
        std::vector<AccountTypeEntry> entries;
        QFile file(QStringLiteral(":/bundle/tfxml/AccountTypeProperties.plist"));
        // The initializer runs once, so a file that cannot be opened leaves the table empty for
        // good and the lookups find nothing.
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        const QVariantMap map = ReadPropertyList(file.readAll()).toMap();
        // QVariantMap iterates in key order, so the rows are sorted by text; that order decides
        // which row wins when several share a number.
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QVariantMap entry = it.value().toMap();
            entries.push_back({it.key(), entry.value(QStringLiteral("type"), -1).toInt(),
                               entry.value(QStringLiteral("special"), -1).toInt()});
        }
        return entries;
    }();
    return table;
}

bool isEntity(const store::Object& object, const char* name) {
    return object.entity().name == QLatin1String(name);
}

// A name's references kept as record numbers: the key, the entity named and the attribute holding it.
struct RecNumReference {
    const char* key;
    const char* entity;
    const char* attribute;
};
// Reading and writing both use this table, so a row added here makes its key readable and writable
// at once.
constexpr std::array<RecNumReference, 4> kNameReferences{{
    {"nameTypeMO", "customerTypes", "nameType"},
    {"termsMO", "paymentTerms", "terms"},
    {"taxItemMO", "items", "taxItem"},
    {"jobTypeMO", "jobTypes", "jobType"},
}};

// Null means that the object is not a name or that the key is not in the table; any other result
// points into the constant table and stays valid.
const RecNumReference* nameReference(const store::Object& object, const QString& key) {
    if (!isEntity(object, "names"))
        return nullptr;
    for (const RecNumReference& r : kNameReferences)
        if (key == QLatin1String(r.key))
            return &r;
    return nullptr;
}

store::ObjectPtr entryForRecNum(const store::Object& object, const char* entity, int recNum) {
    // Record number 0 stands for no reference, and without a context there is nowhere to look;
    // both give a null object.
    if (recNum == 0 || !object.context())
        return nullptr;
    return store::TFCoreDataAccessHelper::moForTableID(QString::fromLatin1(entity), recNum,
                                                       *object.context());
}

// Own ending balance and every descendant's.
store::Decimal totalBalance(const store::Object& object) {
    // A balance that reads as NaN counts as zero, here and below: an own balance of 100 with
    // descendants of 25 and NaN gives 125.
    store::Decimal total = object.value(u"endingBal").value<store::Decimal>();
    if (total.isNaN())
        total = store::Decimal::fromInt(0);
    std::vector<store::ObjectPtr> descendants;
    // shared_from_this requires that a shared pointer already owns the object, so totalBalance
    // cannot be used on one that lives on the stack.
    store::TFCoreDataAccessHelper::getDescendants(descendants,
                                                  const_cast<store::Object&>(object).shared_from_this());
    for (const store::ObjectPtr& d : descendants) {
        const store::Decimal own = d->value(u"endingBal").value<store::Decimal>();
        if (!own.isNaN())
            total = total.plus(own);
    }
    return total;
}

// The index is the number stored in jobStatus, so the order must not change: 3 reads as
// InProgress, and writing Awarded stores 2.
constexpr std::array<const char*, 6> kJobStatusTexts{"None",       "Pending", "Awarded",
                                                     "InProgress", "Closed",  "NotAwarded"};

// The line's place in its transaction: the master's lines in chain order.
std::optional<QVariant> targetValue(const store::Object& line, const QString& key) {
    // This key and the next are two halves of one reference and must agree: a taxable line answers
    // TAX with p2, another line NON with p1.
    if (key == QLatin1String("salesTaxRefFullName"))
        return line.value(u"isTaxable").toBool() ? QStringLiteral("TAX") : QStringLiteral("NON");
    if (key == QLatin1String("salesTaxRefListID"))
        return line.value(u"isTaxable").toBool() ? QStringLiteral("p2") : QStringLiteral("p1");
    if (key == QLatin1String("classMO"))
        return QVariant::fromValue(entryForRecNum(line, "classes", line.value(u"clas").toInt()));
    return std::nullopt;
}

// Gives the magnitude, with NaN as zero, so that masterValue can add and subtract whatever sign a
// line is stored with.
store::Decimal absolute(const QVariant& value) {
    store::Decimal d = value.value<store::Decimal>();
    if (d.isNaN())
        return store::Decimal::fromInt(0);
    return d.isNegative() ? d.negated() : d;
}

std::optional<QVariant> masterValue(const store::Object& master, const QString& key) {
    const store::ObjectPtr first = master.toOne(u"firstTargMO");
    const std::vector<store::ObjectPtr> lines = tfxml::orderedTargets(master);
    if (key == QLatin1String("salesTaxTotal") || key == QLatin1String("subTotal")) {
        // Source lines are left out of the tax, and each remaining tax line adds its magnitude.
        store::Decimal tax = store::Decimal::fromInt(0);
        for (const store::ObjectPtr& l : lines)
            if (!l->value(u"isSource").toBool() && l->value(u"isTransTax").toBool())
                tax = tax.plus(absolute(l->value(u"amount")));
        if (key == QLatin1String("salesTaxTotal"))
            return QVariant::fromValue(tax);
        // The first line's amount is taken as the total including tax: a first line of -108 with
        // one tax line of 8 gives a tax of 8 and a subtotal of 100.
        return QVariant::fromValue(first ? absolute(first->value(u"amount")).plus(tax.negated())
                                         : store::Decimal::fromInt(0));
    }
    if (key == QLatin1String("taxItemMO")) {
        for (const store::ObjectPtr& l : lines)
            if (l->value(u"isTransTax").toBool())
                return QVariant::fromValue(l->toOne(u"itemMO"));
        // A null object rather than nullopt: the key is a derived one, but the transaction has no
        // tax line.
        return QVariant::fromValue(store::ObjectPtr());
    }
    if (key == QLatin1String("openBalance") || key == QLatin1String("appliedAmount")) {
        if (!first)
            return QVariant::fromValue(store::Decimal::fromInt(0));
        const store::Decimal open = absolute(first->value(u"openBalance"));
        const store::Decimal amount = absolute(first->value(u"amount"));
        // An open balance of zero counts only when the line is marked paid; otherwise the whole
        // amount is still open. For an amount of 100: open 40 gives balance 40 and applied 60,
        // open 0 unpaid gives 100 and 0, open 0 paid gives 0 and 100.
        const store::Decimal balance = (!open.isZero() || first->value(u"paid").toBool()) ? open : amount;
        return QVariant::fromValue(key == QLatin1String("openBalance") ? balance
                                                                       : amount.plus(balance.negated()));
    }
    return std::nullopt;
}

} // namespace

namespace tfxml {

// Rows without a type number are passed over. The text of a fixed role also matches, and yields
// only its type, not the role.
std::optional<int> accountTypeForTFXMLTypeString(const QString& text) {
    for (const AccountTypeEntry& e : accountTypeTable())
        if (e.text == text && e.type >= 0)
            return e.type;
    return std::nullopt;
}

QString tfxmlTypeString(int type) {
    // The plain type's text before that of an account of a fixed role of the type.
    const AccountTypeEntry* found = nullptr;
    // The first match stands unless it has a role and a later one has none: with rows (type 3,
    // special 5) and then (type 3, special -1), the second wins, and no further row replaces it.
    for (const AccountTypeEntry& e : accountTypeTable())
        if (e.type == type && (!found || (found->special >= 0 && e.special < 0)))
            found = &e;
    return found ? found->text : QString();
}

QString tfxmlSpecialString(int special) {
    // Zero and below mean that the account has no special role, so the -1 of plain rows is never
    // matched.
    if (special <= 0)
        return QString();
    for (const AccountTypeEntry& e : accountTypeTable())
        if (e.special == special)
            return e.text;
    return QString();
}

QString tfxmlTaxLineName(const store::Object& account) {
    const int id = account.value(u"taxLineID").toInt();
    // No line: the company's tax-line list need not be read for it.
    if (id == 0)
        return QString();
    const QString text = GetTaxIDPtr()->GetTaxString(int16_t(id));
    // A text that begins with '<' is treated as no name.
    return text.startsWith(u'<') ? QString() : text;
}

std::vector<store::ObjectPtr> orderedTargets(const store::Object& master) {
    std::vector<store::ObjectPtr> lines;
    if (!master.hasProperty(u"firstTargMO"))
        return lines;
    std::vector<store::ObjectPtr> all = master.toMany(u"targets");
    // nextTarg holds a record number, not an object, so the lines are indexed first and each step
    // of the chain is one lookup.
    QHash<qint64, store::ObjectPtr> byRecNum;
    for (const store::ObjectPtr& l : all)
        byRecNum.insert(l->value(u"recNum").toLongLong(), l);
    QSet<const store::Object*> seen;
    // The seen set ends the walk if the chain leads back to an earlier line, which would otherwise
    // loop forever.
    for (store::ObjectPtr l = master.toOne(u"firstTargMO"); l && !seen.contains(l.get());) {
        seen.insert(l.get());
        lines.push_back(l);
        const qint64 next = l->value(u"nextTarg").toLongLong();
        // The chain ends at 0 or at a number that is not among the targets. Records 11, 14, 12
        // linked in that order come out so, whatever the order of targets; a line that the chain
        // does not reach is left out.
        l = next ? byRecNum.value(next) : nullptr;
    }
    return lines;
}

std::optional<QVariant> derivedValue(const store::Object& object, const QString& key) {
    // Tested before the entity checks, so it serves any entity that has a parent.
    if (key == QLatin1String("fullName") && object.hasProperty(u"parentMO"))
        return pathName(object);
    if (const RecNumReference* r = nameReference(object, key))
        return QVariant::fromValue(
            entryForRecNum(object, r->entity, object.value(QString::fromLatin1(r->attribute)).toInt()));
    if (isEntity(object, "names") && key == QLatin1String("jobStatusTFXMLValue")) {
        const int status = object.value(u"jobStatus").toInt();
        // A number outside the table gives an invalid QVariant, so the key still counts as
        // handled.
        return status >= 0 && status < int(kJobStatusTexts.size())
                   ? QVariant(QString::fromLatin1(kJobStatusTexts[size_t(status)]))
                   : QVariant();
    }
    if ((isEntity(object, "accounts") || isEntity(object, "names")) && key == QLatin1String("totalBalance"))
        return QVariant::fromValue(totalBalance(object));
    if (isEntity(object, "accounts")) {
        if (key == QLatin1String("tfxmlTypeString"))
            return tfxmlTypeString(object.value(u"type").toInt());
        if (key == QLatin1String("tfxmlSpecialString"))
            return tfxmlSpecialString(object.value(u"special").toInt());
        if (key == QLatin1String("tfxmlTaxLineName"))
            return tfxmlTaxLineName(object);
    }
    if (isEntity(object, "targs"))
        return targetValue(object, key);
    if (isEntity(object, "masters"))
        return masterValue(object, key);
    return std::nullopt;
}

// The outer optional tells whether the key is handled, the inner one whether there was an error.
std::optional<std::optional<TFXMLError>> setDerivedValue(store::Object& object, const xmlNode* leaf,
                                                         const QString& key) {
    const QString text = nodeText(leaf);
    const TFXMLError refused = TFXMLError::make(kTFXMLBadFieldRef, nodeName(leaf), text);
    if (isEntity(object, "accounts") && key == QLatin1String("tfxmlTypeString")) {
        const std::optional<int> type = accountTypeForTFXMLTypeString(text.trimmed());
        if (!type)
            return TFXMLError::make(kTFXMLUnknownEnum, nodeName(leaf), text);
        object.setValue(u"type", *type);
        // An engaged outer optional around an empty inner one, meaning success; returning
        // std::nullopt here would say that the key is not handled.
        return std::optional<TFXMLError>();
    }
    if (isEntity(object, "names") && key == QLatin1String("jobStatusTFXMLValue")) {
        for (size_t i = 0; i < kJobStatusTexts.size(); ++i)
            if (text.trimmed() == QLatin1String(kJobStatusTexts[i]))
                object.setValue(u"jobStatus", int(i));
        return std::optional<TFXMLError>();
    }
    const RecNumReference* r = nameReference(object, key);
    if (!r)
        return std::nullopt;
    const xmlNode* ref = leaf->parent;
    // A reference leaf is accepted only inside an element whose name ends in Ref, because its
    // sibling ListID or FullName is looked up there.
    if (!ref || ref->type != XML_ELEMENT_NODE || !nodeName(ref).endsWith(QLatin1String("Ref")))
        return refused;
    // A FullName beside a ListID that named the entry has nothing left to set.
    if (nodeName(leaf) == QLatin1String("FullName") && !childElements(ref, "ListID").empty()) {
        const QString id = nodeText(childElements(ref, "ListID").front());
        if (!objectsForListIDs(*object.context(), QString::fromLatin1(r->entity), {id}).empty())
            return std::optional<TFXMLError>();
    }
    // The object must belong to a context here, since it is dereferenced without a test.
    const std::vector<store::ObjectPtr> found =
        nodeName(leaf) == QLatin1String("ListID")
            ? objectsForListIDs(*object.context(), QString::fromLatin1(r->entity), {text})
            : objectsForFullNames(*object.context(), QString::fromLatin1(r->entity), {text});
    // With an unknown ListID and a FullName beside it, this call sets nothing and reports success;
    // the call for the FullName leaf then sets the reference or reports the error.
    if (found.empty()) {
        // A ListID that names nothing may still be followed by a FullName that does.
        if (nodeName(leaf) == QLatin1String("ListID") && !childElements(ref, "FullName").empty())
            return std::optional<TFXMLError>();
        return TFXMLError::make(kTFXMLObjectNotFound, std::nullopt, text);
    }
    // When several entries match, the last one is taken. Only its record number is stored, which
    // nameReference and entryForRecNum turn back into the object on reading.
    object.setValue(QString::fromLatin1(r->attribute), found.back()->value(u"recNum").toInt());
    return std::optional<TFXMLError>();
}

} // namespace tfxml
