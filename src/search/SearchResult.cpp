/*
 * Answers requests for single values of one found row, reading the fields in m_data in the light
 * of the entity named by m_type. value() is the entry by key: it sends computed keys to their own
 * methods and hands any other key's field back as stored. Some answers need only the row, while
 * others follow an object id or a record number through the context passed with the call. A null
 * context or an object that isn't found gives an empty or false answer, not an error. Looked-up
 * objects are not kept in the result, so each call looks them up again.
 */
#include "search/SearchResult.h"

#include "records/ListEntities.h"
#include "records/OtherEntities.h"
#include "records/RecordEntity.h"
#include "store/Context.h"

namespace search {

namespace {

// Text that is present but empty counts as no value, just like a missing field, so callers can
// fall back to another field with one test.
bool hasValue(const QVariant& v) {
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

QString text(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return hasValue(v) ? v.toString() : QString();
}

// The type check comes first because a row without the field yields an invalid variant, which
// holds no id to look up.
store::ObjectPtr byId(store::Context* context, const QVariant& id) {
    if (!context || !id.canConvert<store::ObjectId>())
        return nullptr;
    const store::ObjectId oid = id.value<store::ObjectId>();
    if (oid.isNull())
        return nullptr;
    // A failed lookup is reported only as a null object; the error's details are dropped.
    store::Error ignored;
    return context->existingObject(oid, &ignored);
}

// Record numbers are positive, so 0, a negative number or text that doesn't read as a number
// (which converts to 0) means no reference and costs no lookup.
store::ObjectPtr byRecNum(store::Context* context, const QString& entity, const QVariant& recNum) {
    if (!context || !recNum.isValid())
        return nullptr;
    const int32_t n = int32_t(recNum.toLongLong());
    // The built-in group item is made on first use; a search only reads.
    if (n <= 0 || (entity == QLatin1String("items") && n == kBuiltInGroupItemRecNum))
        return nullptr;
    RecordEntity::StoreRecNumContext lookup(*context);
    return recNum2MO(entity, lookup, n);
}

// The cast of a null object is null too, so callers can pass a lookup's result without testing it;
// the answer is then an invalid variant.
QVariant pathNameOf(const store::ObjectPtr& o) {
    if (auto* entry = dynamic_cast<ListEntities::ListEntityMO*>(o.get()))
        return entry->pathName();
    return {};
}

} // namespace

// NaN stands for "no number" here, which keeps a blank field distinct from a real zero.
store::Decimal DecimalOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return store::Decimal::nan();
    // Only a variant that actually holds a Decimal is unwrapped; any other type goes through its
    // text, so a double 0.1 is read as "0.1" and not as its binary expansion.
    if (v.canConvert<store::Decimal>() && v.metaType() == QMetaType::fromType<store::Decimal>())
        return v.value<store::Decimal>();
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return store::Decimal::nan();
    bool ok = false;
    const store::Decimal d = store::Decimal::fromString(s, &ok);
    return ok ? d : store::Decimal::nan();
}

store::ObjectId SearchResult::objectId() const {
    return m_data.value(QStringLiteral("objectID")).value<store::ObjectId>();
}

QString SearchResult::strID(const store::Store& store) const {
    return store.uriForId(objectId());
}

// Which field leads to the name depends on the entity: a transaction row carries an object id, an
// item or account is itself the named object, and trips and activities carry record numbers of
// names.
QVariant SearchResult::name(store::Context* context) const {
    if (m_type == QLatin1String("targs")) {
        const QVariant nameMO = m_data.value(QStringLiteral("nameMO"));
        if (!nameMO.isValid() || nameMO.value<store::ObjectId>().isNull())
            return QString();
        return pathNameOf(byId(context, nameMO));
    }
    if (m_type == QLatin1String("items") || m_type == QLatin1String("accounts"))
        return pathNameOf(byId(context, m_data.value(QStringLiteral("objectID"))));
    if (m_type == QLatin1String("names")) {
        const QString plain = text(m_data, "name");
        if (!plain.isEmpty()) {
            const int type = m_data.value(QStringLiteral("type")).toInt();
            if (type != 0 && type != 4)
                return plain;
            // Customers and the names counted with them show their full path.
            return pathNameOf(
                byRecNum(context, QStringLiteral("names"), m_data.value(QStringLiteral("recNum"))));
        }
        const QString company = text(m_data, "companyName");
        if (!company.isEmpty())
            return company;
        // All three texts go into one arg() call, so a "%2" inside a name is not taken for a
        // placeholder. The spaces are fixed: "Ann", no middle part and "Lee" give two spaces
        // between the names.
        return QStringLiteral("%1 %2 %3")
            .arg(text(m_data, "first"), text(m_data, "mi"), text(m_data, "last"));
    }
    if (m_type == QLatin1String("vehicleTrips"))
        return pathNameOf(
            byRecNum(context, QStringLiteral("names"), m_data.value(QStringLiteral("customer"))));
    if (m_type == QLatin1String("activities"))
        return pathNameOf(byRecNum(context, QStringLiteral("names"), m_data.value(QStringLiteral("job"))));
    return QStringLiteral("Undefined");
}

QString SearchResult::phoneNumber() const {
    const QString tel1 = text(m_data, "tel1");
    return !tel1.isEmpty() ? tel1 : text(m_data, "tel2");
}

// Blank lines are skipped along with their separator: "A" in addr0 and "B" in addr2 give "A B".
QString SearchResult::fullAddress() const {
    QString out = text(m_data, "addr0");
    for (const char* key : {"addr1", "addr2", "addr3", "addr4"}) {
        const QString line = text(m_data, key);
        if (!line.isEmpty())
            out += QLatin1Char(' ') + line;
    }
    return out;
}

QString SearchResult::emailAddress() const {
    return m_data.value(QStringLiteral("email")).toString();
}

// Trips are decided from the row alone, activities by their stored object, with false when it
// can't be found. Other entities get an invalid variant, meaning the question doesn't apply.
QVariant SearchResult::billable(store::Context* context) const {
    if (m_type == QLatin1String("vehicleTrips")) {
        const int status = m_data.value(QStringLiteral("billingStatus")).toInt();
        return status == 2 || status == 3;
    }
    if (m_type == QLatin1String("activities")) {
        const store::ObjectPtr o = byId(context, m_data.value(QStringLiteral("objectID")));
        auto* activity = dynamic_cast<OtherEntities::ActivityMO*>(o.get());
        return activity ? activity->billable() : false;
    }
    return {};
}

// The sign is dropped, so -25.50 and 25.50 both give 25.50; a missing or unreadable amount gives
// an invalid variant, not zero.
QVariant SearchResult::amount() const {
    const store::Decimal d = DecimalOf(m_data.value(QStringLiteral("amount")));
    if (d.isNaN())
        return {};
    return QVariant::fromValue(d.isNegative() ? d.negated() : d);
}

QVariant SearchResult::first(store::Context* context) const {
    // Once the row has a nameMO field, the linked name decides: if it can't be found the answer is
    // empty, and the row's own "first" is not consulted.
    if (m_type == QLatin1String("targs") && m_data.contains(QStringLiteral("nameMO"))) {
        const store::ObjectPtr o = byId(context, m_data.value(QStringLiteral("nameMO")));
        return o ? o->value(u"first") : QVariant();
    }
    return m_data.value(QStringLiteral("first"));
}

QVariant SearchResult::last(store::Context* context) const {
    if (m_type == QLatin1String("targs") && m_data.contains(QStringLiteral("nameMO"))) {
        const store::ObjectPtr o = byId(context, m_data.value(QStringLiteral("nameMO")));
        return o ? o->value(u"last") : QVariant();
    }
    return m_data.value(QStringLiteral("last"));
}

// Turns NaN into an invalid variant, so callers never receive NaN as a number.
QVariant SearchResult::decimalValue(const QString& key) const {
    const store::Decimal d = DecimalOf(m_data.value(key));
    return d.isNaN() ? QVariant() : QVariant::fromValue(d);
}

QVariant SearchResult::date() const {
    return m_data.value(m_type == QLatin1String("vehicleTrips") ? QStringLiteral("startDate")
                                                                : QStringLiteral("date"));
}

QVariant SearchResult::itemName(store::Context* context) const {
    return pathNameOf(byRecNum(context, QStringLiteral("items"), m_data.value(QStringLiteral("item"))));
}

QVariant SearchResult::employeeName(store::Context* context) const {
    return pathNameOf(byRecNum(context, QStringLiteral("names"), m_data.value(QStringLiteral("employee"))));
}

QVariant SearchResult::vehicleName(store::Context* context) const {
    // Vehicles are read by their "vehicleName" field, not by a path name as items and employees
    // are.
    const store::ObjectPtr o =
        byRecNum(context, QStringLiteral("vehicles"), m_data.value(QStringLiteral("vehicle")));
    return o ? o->value(u"vehicleName") : QVariant();
}

// The computed keys must be tested before the plain read at the end: "amount" and "first", for
// example, can also be fields of the row, and the raw value would then bypass the rules above.
QVariant SearchResult::value(const QString& key, store::Context* context) const {
    if (key == QLatin1String("name"))
        return name(context);
    if (key == QLatin1String("phoneNumber"))
        return phoneNumber();
    if (key == QLatin1String("fullAddress"))
        return fullAddress();
    if (key == QLatin1String("emailAddress"))
        return emailAddress();
    if (key == QLatin1String("billable"))
        return billable(context);
    if (key == QLatin1String("amount"))
        return amount();
    if (key == QLatin1String("first"))
        return first(context);
    if (key == QLatin1String("last"))
        return last(context);
    if (key == QLatin1String("salesPrice") || key == QLatin1String("duration") ||
        key == QLatin1String("odomStart") || key == QLatin1String("odomEnd") ||
        key == QLatin1String("totalMiles"))
        return decimalValue(key);
    if (key == QLatin1String("date"))
        return date();
    if (key == QLatin1String("itemName"))
        return itemName(context);
    if (key == QLatin1String("employeeName"))
        return employeeName(context);
    if (key == QLatin1String("vehicleName"))
        return vehicleName(context);
    // The rules' "type" is the account type: the names' own type (customer, vendor ...) is not one.
    if (key == QLatin1String("type") && m_type != QLatin1String("accounts"))
        return {};
    return m_data.value(key);
}

} // namespace search
