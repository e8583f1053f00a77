/*
 * Decides whether master list entries may be inserted, changed or deleted, and works out the
 * names, balances and pictures shown for them. Inserts and updates go through the checks picked by
 * the bits in m_rules, which look for clashes among the stored entries and also among the other
 * entries of the same save. Deletes follow a separate path: a table keyed by entity name gives the
 * counting queries to run, and the first one that finds a user refuses the delete. Registration
 * when the program loads ties each entity class name to its C++ class and rule bits.
 */
#include "records/ListEntities.h"

#include "records/RecordEntity.h"
#include "records/RecordUserValues.h"
#include "records/SpecialAccounts.h"
#include "store/Context.h"
#include "store/Predicate.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UsersMgr.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <functional>

using store::Context;
using store::Error;
using store::FetchRequest;
using store::Object;
using store::ObjectPtr;
using store::Predicate;
namespace codes = store::entityerrors;

namespace ListEntities {

namespace {

// Wraps the entry as an object argument, for predicates that compare a relationship such as
// parentMO. The entry must already be held by a shared pointer, or shared_from_this fails.
QVariant self(Object& o) {
    return QVariant::fromValue(o.shared_from_this());
}

// Used in place of self where the compared column holds a record number, such as jobType or
// taxAgency. Which of the two a query needs depends on the column, not on the entity being
// deleted.
QVariant number(Object& o) {
    return QVariant(o.value(u"recNum").toLongLong());
}

// Another entry of the same save (inserted or changed, not deleted) that has the same value for the
// key, and the same parent for tree entities.
bool duplicateInSave(Object& o, QStringView key, bool caseInsensitive, bool sameParent) {
    Context* ctx = o.context();
    if (!ctx)
        return false;
    const QString mine = o.value(key).toString();
    // Two top-level entries both have a null parent here, so they count as siblings and can clash
    // with each other.
    const ObjectPtr myParent = sameParent ? o.toOne(u"parentMO") : nullptr;
    auto clash = [&](const ObjectPtr& other) {
        // The entry can be in the lists walked below, so it is skipped or it would clash with
        // itself. A deleted entry gives its value free, and the entity test keeps an item from
        // clashing with an account of the same name.
        if (other.get() == &o || other->isDeleted() || other->entity().index != o.entity().index)
            return false;
        if (sameParent && other->toOne(u"parentMO") != myParent)
            return false;
        return other->value(key).toString().compare(mine, caseInsensitive ? Qt::CaseInsensitive
                                                                          : Qt::CaseSensitive) == 0;
    };
    for (const ObjectPtr& other : ctx->insertedObjects())
        if (clash(other))
            return true;
    for (const ObjectPtr& other : ctx->updatedObjects())
        if (clash(other))
            return true;
    return false;
}

// Sets the error with the refused entry attached and returns false, so a rule can report and fail
// in one statement.
bool refuse(Object& o, int code, Error* error) {
    store::setError(error, store::entityError(code, o.shared_from_this()));
    return false;
}

bool nameRule(Object& o, Error* error) {
    if (!store::TFManagedObject::validateNameForManagedObject(o, error))
        return false;
    // The scope follows the entity. With a parentMO property only siblings clash, so Auto:Fuel and
    // Home:Fuel can be saved together; without one, the whole list is compared. Case is ignored,
    // so "Fuel" and "fuel" under one parent clash.
    if (duplicateInSave(o, u"name", true, o.hasProperty(u"parentMO")))
        return refuse(o, codes::DuplicateName, error);
    return true;
}

// Counts stored entries (pending changes left out) matching the predicate; a failed count refuses.
bool noStoredMatch(Object& o, const Predicate& p) {
    // The context is used without a null test, so this may run only after validating has returned
    // true. One match is enough to refuse, hence the limit of 1. Entries not yet stored are left
    // to the callers' second check.
    FetchRequest r(o.entityName(), p);
    r.includesPendingChanges = false;
    r.limit = 1;
    Error e;
    const qint64 n = o.context()->count(r, &e);
    return n == 0 && !e.isSet();
}

bool accountNumberRule(Object& o, Error* error) {
    const QString num = o.value(u"number").toString();
    // Numbers are optional: any number of accounts may go without one.
    if (num.isEmpty())
        return true;
    // Both halves ignore case, so a stored "a100" refuses a new "A100" just as an unsaved one
    // does. The pattern helper keeps wildcard characters in the number literal, and the self test
    // stops the entry from matching its own stored form. Parents play no part: a number must be
    // unique over all accounts.
    if (!noStoredMatch(o, Predicate::format(QStringLiteral("number like[c] %@ && self != %@"),
                                            {RecordEntity::LiteralLikePattern(num), self(o)})) ||
        duplicateInSave(o, u"number", true, false))
        return refuse(o, codes::DuplicateAccountNumber, error);
    return true;
}

bool initialsRule(Object& o, Error* error) {
    // Customers, vendors and other names share this class with employees, so every type but 2
    // passes untested.
    if (o.value(u"type").toLongLong() != 2)
        return true;
    const QString initials = o.value(u"initials").toString();
    if (initials.isEmpty())
        return true; // employees without initials do not clash
    if (!noStoredMatch(
            o, Predicate::format(QStringLiteral("self.type = %ld && initials like[c] %@ && self != %@"),
                                 {2, RecordEntity::LiteralLikePattern(initials), self(o)})))
        return refuse(o, codes::DuplicateInitials, error);
    // Initials of another employee of the same save.
    Context* ctx = o.context();
    // This is a loop of its own because duplicateInSave does not look at the type: a name of
    // another type with the same initials must not count as a clash.
    for (const auto& list : {ctx->insertedObjects(), ctx->updatedObjects()})
        for (const ObjectPtr& other : list)
            if (other.get() != &o && !other->isDeleted() && other->entity().index == o.entity().index &&
                other->value(u"type").toLongLong() == 2 &&
                other->value(u"initials").toString().compare(initials, Qt::CaseInsensitive) == 0)
                return refuse(o, codes::DuplicateInitials, error);
    return true;
}

bool vehicleNameRule(Object& o, Error* error) {
    // Vehicle names are matched exactly in both halves, so "Van" and "van" can stand side by side.
    // There is no early exit for an empty name, so two unnamed vehicles in one save clash.
    if (!noStoredMatch(o, Predicate::format(QStringLiteral("vehicleName == %@ && self != %@"),
                                            {o.value(u"vehicleName").toString(), self(o)})) ||
        duplicateInSave(o, u"vehicleName", false, false))
        return refuse(o, codes::DuplicateName, error);
    return true;
}

// An entry without a context counts as not validating, so its insert and update checks pass. The
// rules behind this test can therefore use the context freely.
bool validating(Object& o) {
    return o.context() && store::shouldValidateManagedObjects(*o.context());
}

// ---- Delete rules ----

struct InUseQuery {
    QString entity; // empty: the entry's own entity
    QString format;
    // Called at delete time, since the values come from the entry being deleted. The list must
    // hold one value for each placeholder in the format, in the same order.
    std::function<QVariantList(Object&)> args;
    // Reported when the query finds a match, so the user can be told of sub-entries apart from
    // other uses.
    int code;
    std::function<bool(Object&)> when; // none: always
};

QVariantList selfArgs(Object& o, int n) {
    QVariantList l;
    for (int i = 0; i < n; ++i)
        l << self(o);
    return l;
}

// Builds the argument maker for formats that compare the same entry n times. The number n has to
// match the placeholders: "accntMO == %@ || siblingAccntMO == %@" needs 2.
std::function<QVariantList(Object&)> selfTimes(int n) {
    return [n](Object& o) { return selfArgs(o, n); };
}
std::function<QVariantList(Object&)> numberTimes(int n) {
    return [n](Object& o) {
        QVariantList l;
        for (int i = 0; i < n; ++i)
            l << number(o);
        return l;
    };
}

// The table is built on the first call and only read afterwards. An entity with no key here can be
// deleted without any query, so a new list entity, or a new column that refers to an entry, needs
// a line in this table to be protected.
const QHash<QString, std::vector<InUseQuery>>& deleteRules() {
    static const QHash<QString, std::vector<InUseQuery>> rules = [] {
        QHash<QString, std::vector<InUseQuery>> r;
        // An empty entity name makes the query run on the entry's own table. The tree lists put
        // this rule first, so an entry that has children and is also in use reports HasSubEntries.
        const auto parent =
            InUseQuery{{}, QStringLiteral("parentMO == %@"), selfTimes(1), codes::HasSubEntries, {}};
        r[cAccountsTableID] = {
            parent,
            {cAccountsTableID, QStringLiteral("reimbAccnt == %@"), numberTimes(1), codes::InUse, {}},
            {cItemsTableID,
             QStringLiteral("cogsAccntMO == %@ || invAccntMO == %@ || postAccntMO == %@"),
             selfTimes(3),
             codes::InUse,
             {}},
            {cMemTxnTargsTableID, QStringLiteral("accntMO == %@"), selfTimes(1), codes::InUse, {}},
            {cTargsTableID,
             QStringLiteral("accntMO == %@ || siblingAccntMO == %@"),
             selfTimes(2),
             codes::InUse,
             {}},
            {cOlbTransactionsTableID,
             QStringLiteral("fiBID like %@ && fiAccountNumber like %@ && fiAccountType like[c] %@"),
             [](Object& o) {
                 // Downloaded transactions hold no link to the account, only its bank, number and
                 // type as text, so those three are compared. The order here is that of the
                 // format.
                 return QVariantList{RecordEntity::LiteralLikePattern(o.value(u"fiBID").toString()),
                                     RecordEntity::LiteralLikePattern(o.value(u"fiAccountNumber").toString()),
                                     RecordEntity::LiteralLikePattern(o.value(u"fiAccountType").toString())};
             },
             codes::InUse,
             // Only an account with an online-banking identity can be named by a download.
             [](Object& o) { return !o.value(u"fiAccountNumber").toString().isEmpty(); }},
            {cPayItemsTableID,
             QStringLiteral("liabilityAccount == %@ || expenseAccount == %@"),
             numberTimes(2),
             codes::InUse,
             {}},
        };
        std::vector<InUseQuery> items = {
            parent,
            {cMemTxnTargsTableID, QStringLiteral("itemMO == %@"), selfTimes(1), codes::InUse, {}},
            {cTargsTableID, QStringLiteral("itemMO == %@"), selfTimes(1), codes::InUse, {}},
        };
        QStringList components;
        // Each pass replaces only the %1 and leaves %@ for the predicate. The terms run from
        // "subItems0 == %@" to "subItems19 == %@", which is why 20 numbers are passed. The loop
        // bound and that 20 must change together.
        for (int i = 0; i < 20; ++i)
            components << QStringLiteral("subItems%1 == %@").arg(i);
        items.push_back(
            {cItemsTableID, components.join(QStringLiteral(" || ")), numberTimes(20), codes::InUse, {}});
        // Only items of type 10 or 11 are looked up as a name's taxItem; for the rest the query is
        // skipped.
        const auto salesTaxItem = [](Object& o) {
            const qint64 t = o.value(u"type").toLongLong();
            return t == 10 || t == 11;
        };
        items.push_back({cNamesTableID, QStringLiteral("type == %d && taxItem == %@"),
                         [](Object& o) {
                             return QVariantList{0, number(o)};
                         },
                         codes::InUse, salesTaxItem});
        items.push_back(
            {cVehicleTripsTableID, QStringLiteral("item == %@"), numberTimes(1), codes::InUse, {}});
        r[cItemsTableID] = items;
        r[cJobTypesTableID] = {
            parent, {cNamesTableID, QStringLiteral("jobType == %@"), numberTimes(1), codes::InUse, {}}};
        r[cMemTransTableID] = {parent};
        r[cMemosTableID] = {
            {cMastersTableID, QStringLiteral("dunningMemoMO == %@"), selfTimes(1), codes::InUse, {}},
            {cMemTxnMastersTableID, QStringLiteral("dunningMemoMO == %@"), selfTimes(1), codes::InUse, {}}};
        for (const QString& e : {cCustomerTypesTableID, cVendorTypesTableID}) {
            // Customer and vendor types are numbered in separate tables but share the nameType
            // column. The name's own type, 0 or 1, tells them apart, so a vendor with nameType 5
            // does not block the deletion of customer type 5.
            const int kind = e == cCustomerTypesTableID ? 0 : 1;
            r[e] = {parent,
                    {cNamesTableID,
                     QStringLiteral("type == %d && nameType == %@"),
                     [kind](Object& o) {
                         return QVariantList{kind, number(o)};
                     },
                     codes::InUse,
                     {}}};
        }
        // Makes a condition on the type of the name being deleted, so the tax queries run only for
        // type 1 and the vehicle trip query only for type 0.
        const auto isType = [](int t) {
            return [t](Object& o) { return o.value(u"type").toLongLong() == t; };
        };
        r[cNamesTableID] = {
            parent,
            {cMastersTableID, QStringLiteral("repMO == %@"), selfTimes(1), codes::InUse, {}},
            {cMemTxnMastersTableID, QStringLiteral("repMO == %@"), selfTimes(1), codes::InUse, {}},
            {cMemTxnTargsTableID, QStringLiteral("nameMO == %@"), selfTimes(1), codes::InUse, {}},
            {cTargsTableID,
             QStringLiteral("nameMO == %@ || siblingNameMO == %@"),
             selfTimes(2),
             codes::InUse,
             {}},
            {cItemsTableID, QStringLiteral("(type == %d || type == %d) && taxAgency == %@"),
             [](Object& o) {
                 return QVariantList{11, 10, number(o)};
             },
             codes::InUse, isType(1)},
            {cPayItemsTableID, QStringLiteral("taxAuthority == %@"), numberTimes(1), codes::InUse, isType(1)},
            {cVehicleTripsTableID, QStringLiteral("customer == %@"), numberTimes(1), codes::InUse, isType(0)},
            {cActivitiesTableID,
             QStringLiteral("job == %@ || employee == %@"),
             numberTimes(2),
             codes::InUse,
             {}},
        };
        r[cPayMethodsTableID] = {
            {cMemTxnTargsTableID, QStringLiteral("payMethMO == %@"), selfTimes(1), codes::InUse, {}},
            {cItemsTableID, QStringLiteral("paymentMethod == %@"), numberTimes(1), codes::InUse, {}},
            {cTargsTableID, QStringLiteral("payMethMO == %@"), selfTimes(1), codes::InUse, {}}};
        r[cClassesTableID] = {
            parent,
            {cTargsTableID, QStringLiteral("clas == %@"), numberTimes(1), codes::InUse, {}},
            {cMemTxnTargsTableID, QStringLiteral("clas == %@"), numberTimes(1), codes::InUse, {}},
            {cEmployeesTableID, QStringLiteral("clas == %@"), numberTimes(1), codes::InUse, {}},
            {cVehicleTripsTableID, QStringLiteral("clas == %@"), numberTimes(1), codes::InUse, {}}};
        r[cShipTypesTableID] = {
            {cMastersTableID, QStringLiteral("viaMO == %@"), selfTimes(1), codes::InUse, {}},
            {cMemTxnMastersTableID, QStringLiteral("viaMO == %@"), selfTimes(1), codes::InUse, {}}};
        r[cPaymentTermsTableID] = {
            {cMastersTableID, QStringLiteral("termsMO == %@"), selfTimes(1), codes::InUse, {}},
            {cMemTxnMastersTableID, QStringLiteral("termsMO == %@"), selfTimes(1), codes::InUse, {}},
            {cNamesTableID, QStringLiteral("terms == %@"), numberTimes(1), codes::InUse, {}}};
        r[cVehiclesTableID] = {
            {cVehicleTripsTableID, QStringLiteral("vehicle == %@"), numberTimes(1), codes::InUse, {}}};
        return r;
    }();
    return rules;
}

} // namespace

bool ListEntityMO::validateForInsert(Error* error) {
    if (!validating(*this))
        return true;
    // The rules run in this order and the first refusal ends the check, so one error is reported
    // even if several rules are broken.
    if ((m_rules & kParentRule) && !validateParentForManagedObject(*this, error))
        return false;
    if ((m_rules & kNameRule) && !nameRule(*this, error))
        return false;
    if ((m_rules & kAccountNumberRule) && !accountNumberRule(*this, error))
        return false;
    if ((m_rules & kInitialsRule) && !initialsRule(*this, error))
        return false;
    if ((m_rules & kVehicleNameRule) && !vehicleNameRule(*this, error))
        return false;
    return true;
}

bool ListEntityMO::validateForUpdate(Error* error) {
    if (!validating(*this))
        return true;
    // Only changed keys are looked at, so an edit that touches none of the ruled ones, such as a
    // new balance, passes without a query.
    const QStringList changed = changedKeys();
    // A move tests only the parent; the name is then not tested.
    if ((m_rules & kParentRule) && changed.contains(QStringLiteral("parentMO")))
        return validateParentForManagedObject(*this, error);
    if ((m_rules & kNameRule) && changed.contains(QStringLiteral("name")))
        return nameRule(*this, error);
    if ((m_rules & kInitialsRule) && changed.contains(QStringLiteral("initials")))
        return initialsRule(*this, error);
    if ((m_rules & kVehicleNameRule) && changed.contains(QStringLiteral("vehicleName")))
        return vehicleNameRule(*this, error);
    return true;
}

// Unlike the insert and update checks, this does not ask for the validation switch. The queries
// run in table order until one refuses.
bool ListEntityMO::tfValidateForDelete(Error* error) {
    Context* ctx = context();
    if (!ctx)
        return true;
    const auto& rules = deleteRules();
    auto it = rules.constFind(entityName());
    if (it == rules.constEnd())
        return true;
    for (const InUseQuery& q : *it) {
        if (q.when && !q.when(*this))
            continue;
        FetchRequest r(q.entity.isEmpty() ? entityName() : q.entity,
                       Predicate::format(q.format, q.args(*this)));
        r.limit = 1;
        Error e;
        const qint64 n = ctx->count(r, &e);
        // A count that cannot be made counts as a use.
        if (n != 0 || e.isSet())
            return refuse(*this, q.code, error);
    }
    // Clears whatever error the caller's variable held once all queries have passed. The earlier
    // returns of true leave it untouched.
    store::setError(error, Error());
    return true;
}

// Climbs by calling itself on the parent: "Fuel" under "Auto" gives "Auto:Fuel". If nothing comes
// from above, no colon is added.
QString ListEntityMO::pathName() const {
    const QString name = value(u"name").toString();
    const ObjectPtr parent = toOne(u"parentMO");
    auto* p = dynamic_cast<ListEntityMO*>(parent.get());
    const QString above = p ? p->pathName() : QString();
    return above.isEmpty() ? name : above + QStringLiteral(":") + name;
}

std::vector<ObjectPtr> ListEntityMO::descendants() const {
    std::vector<ObjectPtr> out;
    if (!hasProperty(u"children"))
        return out;
    std::vector<ObjectPtr> todo = toMany(u"children");
    // Walked with a list, not recursion: trees are shallow but a damaged store may hold a cycle.
    QSet<const Object*> seen{this};
    while (!todo.empty()) {
        // Taking from the back goes down one branch before the next, so the result is not in list
        // order. Callers that need an order must sort.
        ObjectPtr c = todo.back();
        todo.pop_back();
        if (!c || seen.contains(c.get()))
            continue;
        seen.insert(c.get());
        out.push_back(c);
        for (const ObjectPtr& g : c->toMany(u"children"))
            todo.push_back(g);
    }
    return out;
}

// ---- Accounts ----

namespace {
// An entry no line has touched holds an empty balance: it counts as nothing.
store::Decimal decimalOf(const Object& o) {
    const QVariant v = o.value(u"endingBal");
    const store::Decimal d = v.isValid() ? v.value<store::Decimal>() : store::Decimal::nan();
    // A missing or NaN balance is turned into zero, so one empty entry cannot spoil the sum of a
    // whole subtree.
    return d.isNaN() ? store::Decimal::fromInt(0) : d;
}
store::Decimal subtreeSum(const ListEntityMO& o) {
    store::Decimal sum = decimalOf(o);
    for (const ObjectPtr& d : o.descendants())
        sum = sum.plus(decimalOf(*d));
    return sum;
}
} // namespace

QString AccntMO::pathNameWithAccountNumbers(bool useAccountNumbers) const {
    if (!useAccountNumbers)
        return pathName();
    // All three values are filled in by one arg call, so a "%2" typed into a name stays as it is.
    // A child gives "4000 — Income:4010 — Sales".
    const QString part =
        QStringLiteral("%1 %2 %3")
            .arg(value(u"number").toString(), QStringLiteral("\u2014"), value(u"name").toString());
    auto* parent = dynamic_cast<AccntMO*>(toOne(u"parentMO").get());
    return parent ? parent->pathNameWithAccountNumbers(true) + QStringLiteral(":") + part : part;
}

store::Decimal AccntMO::endingNodeBal() const {
    return subtreeSum(*this);
}

store::Decimal AccntMO::displayableEndingNodeBalance() const {
    const store::Decimal bal = endingNodeBal();
    const int type = int(value(u"type").toLongLong());
    // Accounts of type 10 and up, and those with special 8, keep the stored sign. For the others
    // the sign of this account's type decides for the whole subtree: where it is -1, a sum of -250
    // is shown as 250.
    if (type >= 10 || value(u"special").toLongLong() == 8)
        return bal;
    return GetATypeSign(int16_t(type)) == -1 ? bal.negated() : bal;
}

namespace {
const QString kAccountIsOneLine = QStringLiteral("kAccountIsOneLine");
QString currentUserUUID() {
    auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}
} // namespace

bool AccntMO::isOneLine() const {
    const QString uuid = currentUserUUID();
    if (uuid.isEmpty() || !context())
        return false;
    // The value is a map of maps: user identifier, then account address, then true. A missing
    // level reads as an empty map, so the answer is false until the choice is made.
    const QVariantMap all = CurrentRecordUserValues().value(kAccountIsOneLine).toMap();
    return all.value(uuid).toMap().value(context()->uriForObject(*this)).toBool();
}

void AccntMO::setIsOneLine(bool on) {
    const QString uuid = currentUserUUID();
    if (uuid.isEmpty() || !context())
        return;
    RecordUserValues& values = CurrentRecordUserValues();
    QVariantMap all = values.value(kAccountIsOneLine).toMap();
    // These maps are copies, so the inner one must go back into the outer one and the outer one
    // into the values, or the change is lost. Other users' choices are carried along unchanged.
    QVariantMap mine = all.value(uuid).toMap();
    const QString uri = context()->uriForObject(*this);
    if (on)
        mine.insert(uri, true);
    else
        mine.remove(uri);
    // Switching off removes the address instead of storing false, so the map holds only accounts
    // that are switched on.
    all.insert(uuid, mine);
    values.setValue(kAccountIsOneLine, all);
}

// ---- Vehicles ----

QImage VehicleMO::vehicleImage() {
    if (!m_imageRead) {
        // Set whatever the decoding gives, so a vehicle without a picture is not decoded again on
        // each call. Later writes straight to vehicleImageData are not seen here; setVehicleImage
        // keeps both in step.
        m_imageRead = true;
        const QByteArray png = value(u"vehicleImageData").toByteArray();
        m_image = RecordEntity::PngImage(png);
    }
    return m_image;
}

void VehicleMO::setVehicleImage(const QImage& image) {
    m_image = image;
    m_imageRead = true;
    const QByteArray png = RecordEntity::PngBytes(image);
    // An image that gives no PNG bytes is stored as a null value, which clears the picture.
    setValue(u"vehicleImageData", png.isEmpty() ? QVariant() : QVariant(png));
}

// ---- Names ----

QString NameMO::fullName() const {
    QString s;
    s.reserve(150);
    s += value(u"first").toString();
    const QString mi = value(u"mi").toString(), last = value(u"last").toString();
    // The space is added only together with the part it precedes, so "Ann" and "Lee" without a
    // middle initial give "Ann Lee" with a single space.
    if (!mi.isEmpty())
        s += u' ' + mi;
    if (!last.isEmpty())
        s += u' ' + last;
    return s;
}

store::Decimal NameMO::totalBalance() const {
    return subtreeSum(*this);
}

// Reading can write: the first call on a name without an identifier changes the entry, so it is
// not a plain getter. Later calls return the stored value.
QString NameMO::masID() {
    const QString stored = value(u"masID").toString();
    if (!stored.isEmpty())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Set as a change so that the identifier is saved and stays the same in later sessions.
    setValue(u"masID", made);
    return made;
}

int ItemMO::type() const {
    // Record 32001 reports 12 whatever its type column holds. Code that reads value(u"type")
    // directly, as the delete rules above do, still gets the stored number.
    if (value(u"recNum").toLongLong() == 32001)
        return 12;
    return int(value(u"type").toLongLong());
}

void RegisterListEntityClasses() {
    // The static inside the function makes the registration run once, whether the first call comes
    // from kRegistered below or from elsewhere.
    static const bool done = [] {
        // The rule bits are captured by value because the returned maker outlives this call.
        auto plain = [](unsigned rules) { return [rules] { return std::make_shared<ListEntityMO>(rules); }; };
        store::registerObjectClass(QStringLiteral("AccntMO"), [] { return std::make_shared<AccntMO>(); });
        store::registerObjectClass(QStringLiteral("NameMO"), [] { return std::make_shared<NameMO>(); });
        store::registerObjectClass(QStringLiteral("ItemMO"), [] { return std::make_shared<ItemMO>(); });
        store::registerObjectClass(QStringLiteral("VehicleMO"), [] { return std::make_shared<VehicleMO>(); });
        for (const char* c : {"JobTypeMO", "NTypeMO", "ProjMO"})
            store::registerObjectClass(QLatin1String(c), plain(kParentRule | kNameRule));
        // Only the parent is checked here, so these rules let two siblings share a name.
        store::registerObjectClass(QStringLiteral("MTransMO"), plain(kParentRule));
        for (const char* c : {"MemRptMO", "MemoMO", "PayItemMO", "PayMethMO", "ShipMO", "TermMO"})
            store::registerObjectClass(QLatin1String(c), plain(kNameRule));
        return true;
    }();
    (void)done;
}

namespace {
// Initialised for its side effect: the classes are registered at load without an explicit call.
const bool kRegistered = [] {
    RegisterListEntityClasses();
    return true;
}();
} // namespace

} // namespace ListEntities
