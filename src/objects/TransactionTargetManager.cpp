/*
 * Wraps each source line of a transaction in a proxy and keeps those proxies findable by object
 * id, by the name they belong to and as one set. A proxy holds no copy of the line's values: its
 * getters read the line or its header when asked, while the list entries for name, accounts, item
 * and payment method are looked up once and kept until the line is replaced. The manager fills
 * itself on the first read through a deferred loader. Later changes in the store arrive through
 * its update and delete methods, which tell observers before and after each change of a set and
 * then post a notice. The name key a proxy was filed under is remembered on the proxy and must
 * match the bucket that holds it.
 */
#include "objects/TransactionTargetManager.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/values/BalType.h"
#include "core/values/BalValue.h"
#include "core/values/DateExt.h"
#include "objects/ObjectsMgr.h"
#include "records/RecordEntity.h"
#include "store/Context.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace objects {

namespace {

// The first key is observed on the manager itself, the next two on the entries of names: a name's
// own lines, and the lines of a name together with those below it.
const QString kTargets = QStringLiteral("targets");
const QString kItemTargets = QStringLiteral("itemTargets");
const QString kNodeTargets = QStringLiteral("nodeTargets");
const QString kTargsEntity = QStringLiteral("targs");

// Values of an account's "type" that decide whether, and with which sign, a line's amount counts
// as receivable, payable or cost.
constexpr int kAccountsReceivable = 1;
constexpr int kAccountsPayable = 5;
constexpr int kCostOfGoodsSold = 11;

// The record number of a related object; 0 when there is none.
qint32 relatedRecNum(const store::Object& o, QStringView relationship) {
    const store::ObjectPtr related = o.toOne(relationship);
    return related ? related->value(u"recNum").toInt() : 0;
}

// The key a line is filed under in the manager. Lines without a name all share key 0, so they have
// a bucket too.
qint32 nameKeyOf(const store::ObjectPtr& line) {
    return line ? relatedRecNum(*line, u"nameMO") : 0;
}

// A value that does not convert reads as NaN rather than zero, so that callers such as openBalance
// can tell "nothing stored" from a stored zero.
store::Decimal decimalValue(const QVariant& v) {
    return v.canConvert<store::Decimal>() ? v.value<store::Decimal>() : store::Decimal::nan();
}

// An empty amount counts as nothing.
double absDouble(const store::Decimal& d) {
    return d.isNaN() ? 0.0 : std::fabs(d.toDouble());
}

// Dates left out: none, the distant past and the distant future.
bool isRealDate(const QDateTime& d) {
    return d.isValid() && !store::dates::isDistantPast(d) && d.date().year() < 4001;
}

// The store keeps "no date" as the distant past.
std::optional<QDateTime> optionalDate(const QVariant& v) {
    const QDateTime d = v.toDateTime();
    if (!d.isValid() || store::dates::isDistantPast(d))
        return std::nullopt;
    return d;
}

// None becomes an invalid QVariant, which is how readers by key see that a value does not apply.
template <class T>
QVariant optionalVariant(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

} // namespace

// ---- Proxy

TransactionTargetProxy::TransactionTargetProxy(store::ObjectPtr line, ObjectsMgr* objects)
    : m_entity(std::move(line)), m_objects(objects) {
    // A proxy may be made without a line: it then keeps a default id, and its getters answer empty
    // values.
    if (m_entity)
        m_entityID = m_entity->objectId();
    // Silent here, since nobody can observe an object that is still being constructed.
    lookUpReferences(false);
    // The reference number as seen now, so that a header save tells a change from none.
    if (const store::ObjectPtr h = header())
        m_refDoc = h->value(u"refDoc").toString();
}

void TransactionTargetProxy::updateWithTargetMO(store::ObjectPtr line) {
    // Told before the swap, while observers can still read the old line's values. Any property may
    // differ between the two lines, so all of them are announced.
    willChangeProperties();
    m_entity = std::move(line);
    m_entityID = m_entity ? m_entity->objectId() : store::ObjectId{};
    didChangeProperties();
    // Through the setters: observers of the references learn of the new ones.
    lookUpReferences(true);
}

// Finds the five list entries the line points at. The constructor stores them silently; a change
// of line passes each through setReference, because these keys are not among those
// willChangeProperties announces.
void TransactionTargetProxy::lookUpReferences(bool notify) {
    auto set = [this, notify](EdListItemPtr& field, EdListItemPtr p, const QString& key) {
        if (notify)
            setReference(field, std::move(p), key);
        else
            field = std::move(p);
    };
    set(m_name, lookup(ProxyClass::TFName, u"nameMO"), QStringLiteral("name"));
    set(m_account, lookup(ProxyClass::TFAccount, u"accntMO"), QStringLiteral("account"));
    set(m_siblingAccount, lookup(ProxyClass::TFAccount, u"siblingAccntMO"), QStringLiteral("siblingAccount"));
    set(m_tfItem, lookup(ProxyClass::TFItem, u"itemMO"), QStringLiteral("tfItem"));
    set(m_payMethod, lookup(ProxyClass::TFPaymentMethod, u"payMethMO"), QStringLiteral("payMethod"));
}

// Record number 0 stands for "no related object" and is not looked up. Without a manager or a line
// the reference is null as well, so every user of a reference has to expect null.
EdListItemPtr TransactionTargetProxy::lookup(ProxyClass c, QStringView relationship) const {
    if (!m_objects || !m_entity)
        return nullptr;
    const qint32 recNum = relatedRecNum(*m_entity, relationship);
    return recNum != 0 ? m_objects->lookupObjectOfClass(c, qint16(recNum)) : nullptr;
}

// Shared by the five public setters, so that no reference changes without its key being announced
// around the assignment.
void TransactionTargetProxy::setReference(EdListItemPtr& field, EdListItemPtr p, const QString& key) {
    willChangeValueForKey(key);
    field = std::move(p);
    didChangeValueForKey(key);
}

// Replaces just the line and announces just "entity". The remembered id and the list entries stay
// as they are; updateWithTargetMO is the one that renews those too.
void TransactionTargetProxy::setEntity(store::ObjectPtr line) {
    willChangeValueForKey(QStringLiteral("entity"));
    m_entity = std::move(line);
    didChangeValueForKey(QStringLiteral("entity"));
}

void TransactionTargetProxy::setName(EdListItemPtr p) {
    setReference(m_name, std::move(p), QStringLiteral("name"));
}
void TransactionTargetProxy::setAccount(EdListItemPtr p) {
    setReference(m_account, std::move(p), QStringLiteral("account"));
}
void TransactionTargetProxy::setSiblingAccount(EdListItemPtr p) {
    setReference(m_siblingAccount, std::move(p), QStringLiteral("siblingAccount"));
}
void TransactionTargetProxy::setTfItem(EdListItemPtr p) {
    setReference(m_tfItem, std::move(p), QStringLiteral("tfItem"));
}
void TransactionTargetProxy::setPayMethod(EdListItemPtr p) {
    setReference(m_payMethod, std::move(p), QStringLiteral("payMethod"));
}

// Read from the header each time, not from m_refDoc, which holds the value last seen.
QString TransactionTargetProxy::refDoc() const {
    const store::ObjectPtr h = header();
    return h ? h->value(u"refDoc").toString() : QString();
}

// Moves the last seen value forward and announces the key; the header itself is not written.
// updateProxyForChangedMasterWithObjectID calls this once the store already holds the new number.
void TransactionTargetProxy::setRefDoc(const QString& refDoc) {
    willChangeValueForKey(QStringLiteral("refDoc"));
    m_refDoc = refDoc;
    didChangeValueForKey(QStringLiteral("refDoc"));
}

// The table keeps the untranslated words and each call localizes its answer. 9 gives "Bill" and 0
// the known word "Unspecified", while a number with no row, such as 10, 22 or 23, is logged and
// gives "Unknown".
QString TransactionTargetProxy::typeNameForType(quint32 view) {
    static const QHash<quint32, QString> names = {
        {0, QStringLiteral("Unspecified")},      {1, QStringLiteral("Credit Card")},
        {2, QStringLiteral("Deposit")},          {3, QStringLiteral("Check")},
        {4, QStringLiteral("Invoice")},          {5, QStringLiteral("Sales Receipt")},
        {6, QStringLiteral("Credit Memo")},      {7, QStringLiteral("Payment")},
        {8, QStringLiteral("General Jrnl")},     {9, QStringLiteral("Bill")},
        {11, QStringLiteral("CC Refund")},       {12, QStringLiteral("Bill Refund")},
        {13, QStringLiteral("Cash Refund")},     {14, QStringLiteral("Bill Pmt-Check")},
        {15, QStringLiteral("Bill Pmt-CCard")},  {16, QStringLiteral("Sales Tax")},
        {17, QStringLiteral("Purchase Order")},  {18, QStringLiteral("Inventory Adjust")},
        {19, QStringLiteral("Receipt")},         {20, QStringLiteral("Pay Check")},
        {21, QStringLiteral("Liability Check")}, {24, QStringLiteral("Estimate")},
        {25, QStringLiteral("Stmt Charge")},     {26, QStringLiteral("Transfer")},
    };
    const auto it = names.constFind(view);
    if (it == names.cend()) {
        ConsoleLog(QStringLiteral("unknown = %1").arg(view));
        return AppServices::localizedString(QStringLiteral("Unknown"));
    }
    return AppServices::localizedString(*it);
}

namespace {
using Reader = QVariant (*)(const TransactionTargetProxy&);

// The readable keys in declared order, the list-entry references left out.
const std::vector<std::pair<QString, Reader>>& readers() {
    // One row per key serves both the announcements and valueForKey, so a property added here is
    // readable and announced at once. The lambdas capture nothing, which lets them be stored as
    // plain function pointers.
    static const std::vector<std::pair<QString, Reader>> table = {
        {"type", [](const TransactionTargetProxy& p) { return QVariant(p.type()); }},
        {"typeName", [](const TransactionTargetProxy& p) { return QVariant(p.typeName()); }},
        {"quantity", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.quantity()); }},
        {"masterTemplateName",
         [](const TransactionTargetProxy& p) { return QVariant(p.masterTemplateName()); }},
        {"documentReference",
         [](const TransactionTargetProxy& p) { return QVariant(p.documentReference()); }},
        {"recNum", [](const TransactionTargetProxy& p) { return QVariant(p.recNum()); }},
        {"masterRecNum", [](const TransactionTargetProxy& p) { return QVariant(p.masterRecNum()); }},
        {"amount", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.amount()); }},
        {"arAmount", [](const TransactionTargetProxy& p) { return optionalVariant(p.arAmount()); }},
        {"apAmount", [](const TransactionTargetProxy& p) { return optionalVariant(p.apAmount()); }},
        {"absAmount", [](const TransactionTargetProxy& p) { return QVariant(p.absAmount()); }},
        {"openBalance", [](const TransactionTargetProxy& p) { return QVariant(p.openBalance()); }},
        {"arOpenBalance", [](const TransactionTargetProxy& p) { return optionalVariant(p.arOpenBalance()); }},
        {"apOpenBalance", [](const TransactionTargetProxy& p) { return optionalVariant(p.apOpenBalance()); }},
        {"absOpenBalance", [](const TransactionTargetProxy& p) { return QVariant(p.absOpenBalance()); }},
        {"date", [](const TransactionTargetProxy& p) { return QVariant(p.date()); }},
        {"creationDate", [](const TransactionTargetProxy& p) { return QVariant(p.creationDate()); }},
        {"billedDate", [](const TransactionTargetProxy& p) { return QVariant(p.billedDate()); }},
        {"dueDate", [](const TransactionTargetProxy& p) { return optionalVariant(p.dueDate()); }},
        {"paid", [](const TransactionTargetProxy& p) { return QVariant(p.paid()); }},
        {"cleared", [](const TransactionTargetProxy& p) { return QVariant(p.cleared()); }},
        {"nonPosting", [](const TransactionTargetProxy& p) { return QVariant(p.nonPosting()); }},
        {"isSourceTarget", [](const TransactionTargetProxy& p) { return QVariant(p.isSourceTarget()); }},
        {"active", [](const TransactionTargetProxy& p) { return QVariant(p.active()); }},
        {"aging", [](const TransactionTargetProxy& p) { return optionalVariant(p.aging()); }},
        {"toPrint", [](const TransactionTargetProxy& p) { return QVariant(p.toPrint()); }},
        {"toEmail", [](const TransactionTargetProxy& p) { return QVariant(p.toEmail()); }},
        {"received", [](const TransactionTargetProxy& p) { return QVariant(p.received()); }},
        {"shipDate", [](const TransactionTargetProxy& p) { return optionalVariant(p.shipDate()); }},
        {"document",
         [](const TransactionTargetProxy& p) {
             // Carried as a bare address, so whoever reads this key has to cast it back to the
             // document type.
             return QVariant::fromValue(static_cast<void*>(p.document()));
         }},
        {"nonSourceTargets",
         [](const TransactionTargetProxy& p) { return QVariant(qsizetype(p.nonSourceTargets().size())); }},
        {"thisTarg", [](const TransactionTargetProxy& p) { return QVariant(p.thisTarg()); }},
        {"nextTarg", [](const TransactionTargetProxy& p) { return QVariant(p.nextTarg()); }},
        {"cogsAmount", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.cogsAmount()); }},
        {"absCogsAmount", [](const TransactionTargetProxy& p) { return QVariant(p.absCogsAmount()); }},
        {"isTax", [](const TransactionTargetProxy& p) { return QVariant(p.isTax()); }},
        {"view", [](const TransactionTargetProxy& p) { return QVariant(p.view()); }},
        {"refDoc", [](const TransactionTargetProxy& p) { return QVariant(p.refDoc()); }},
        {"entityID", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.entityID()); }},
        {"entity", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.entity()); }},
    };
    return table;
}
} // namespace

// Derived from the reader table once and then shared, so the announced keys cannot drift from the
// readable ones.
const QStringList& TransactionTargetProxy::propertyKeys() {
    static const QStringList keys = [] {
        QStringList out;
        for (const auto& [key, reader] : readers())
            out << key;
        return out;
    }();
    return keys;
}

// Must be paired with didChangeProperties around one change; both walk the same list, so each key
// gets its two calls.
void TransactionTargetProxy::willChangeProperties() {
    for (const QString& key : propertyKeys())
        willChangeValueForKey(key);
}

void TransactionTargetProxy::didChangeProperties() {
    for (const QString& key : propertyKeys())
        didChangeValueForKey(key);
}

// The lookup table is built on the first call from the readers plus the five references. An
// unknown key is logged and then thrown as a TFException, so a misspelt key fails loudly instead
// of reading as empty.
QVariant TransactionTargetProxy::valueForKey(const QString& key) const {
    static const QHash<QString, Reader> byKey = [] {
        QHash<QString, Reader> out;
        for (const auto& [k, reader] : readers())
            out.insert(k, reader);
        // The list-entry references are readable too, though not announced with the rest.
        out.insert("name", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.name()); });
        out.insert("account",
                   [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.account()); });
        out.insert("siblingAccount",
                   [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.siblingAccount()); });
        out.insert("tfItem", [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.tfItem()); });
        out.insert("payMethod",
                   [](const TransactionTargetProxy& p) { return QVariant::fromValue(p.payMethod()); });
        return out;
    }();
    const auto it = byKey.constFind(key);
    if (it == byKey.cend()) {
        ConsoleLog(QStringLiteral("tproxy undefined key = %1").arg(key));
        throw TFException(QString::fromLatin1(kNSInternalInconsistencyException),
                          QStringLiteral("undefined key"));
    }
    return (*it)(*this);
}

QString TransactionTargetProxy::description() const {
    // An invalid value, such as a due date for a kind that has none, prints as "(null)", as a
    // missing list entry does below.
    auto text = [](const QVariant& v) { return v.isValid() ? v.toString() : QStringLiteral("(null)"); };
    auto entryValue = [](const EdListItemPtr& p, const char* key) {
        return p ? p->value(QString::fromLatin1(key)).toString() : QStringLiteral("(null)");
    };
    const QString tfItem = m_tfItem ? entryValue(m_tfItem, "name") : QStringLiteral("(null)");
    // Filled in two steps: the first call takes the nine lowest places, %1 to %9, and the second
    // takes %10 to %14. A new place has to keep the arguments in this order.
    return QStringLiteral(
               "type = %1, date = %2, due date= %3, name = %4,  pathName = %5, account = %6,  "
               "siblingAccount = %7, documentRef = %8, amount = %9 openBal = %10  cogsAmount = %11 "
               "isSourceTarget = %12 recNum = %13 tfItem = %14")
        .arg(typeName(), text(date()), text(optionalVariant(dueDate())), entryValue(m_name, "name"),
             entryValue(m_name, "pathName"), entryValue(m_account, "name"),
             entryValue(m_siblingAccount, "name"), documentReference(), amount().toString())
        .arg(QString::number(openBalance()), cogsAmount().toString(),
             isSourceTarget() ? QStringLiteral("YES") : QStringLiteral("NO"), QString::number(recNum()),
             tfItem);
}

namespace {
// A line attribute's index in the lines' entity, found once: every line of a company shares the entity.
// The index kept is checked by its name, so a description made anew at the same address is looked up again.
class LineProp {
public:
    // Keeps a view and not a copy of the key, so the text must outlive the object; the string
    // literals used below do.
    explicit LineProp(QStringView key) : m_key(key) {}
    int of(const store::Object& line) {
        const store::EntityDesc& entity = line.entity();
        // The order of the tests matters: the index is checked against both ends of the list
        // before the name at that index is read. A different entity, an index not yet found or
        // another name leads to a new search.
        if (&entity != m_entity || m_prop < 0 || size_t(m_prop) >= entity.properties.size() ||
            entity.properties[size_t(m_prop)].name != m_key) {
            m_entity = &entity;
            m_prop = entity.propertyIndex(m_key);
        }
        return m_prop;
    }

private:
    QStringView m_key;
    const store::EntityDesc* m_entity = nullptr;
    int m_prop = -1;
};
} // namespace

// Without a line this gives an invalid QVariant, which the getters turn into 0, false, an empty
// text or NaN according to their type.
QVariant TransactionTargetProxy::lineValue(QStringView key) const {
    return m_entity ? m_entity->value(key) : QVariant();
}

// The header is fetched through the line at every call, so header values follow the store without
// any update of the proxy.
store::ObjectPtr TransactionTargetProxy::header() const {
    return m_entity ? m_entity->toOne(u"masterMO") : nullptr;
}

// The list entry is asked first, and the account object in the store only when there is no entry
// or it has no type. With no account at all the answer is none, which equals none of the account
// constants, so the callers' comparisons simply fail.
std::optional<int> TransactionTargetProxy::accountType(const EdListItemPtr& proxy,
                                                       QStringView relationship) const {
    if (proxy) {
        const QVariant t = proxy->value(QStringLiteral("type"));
        if (t.isValid())
            return t.toInt();
    }
    // Without an entry proxy the account object itself tells.
    const store::ObjectPtr account = m_entity ? m_entity->toOne(relationship) : nullptr;
    if (!account)
        return std::nullopt;
    return account->value(u"type").toInt();
}

store::Decimal TransactionTargetProxy::quantity() const {
    return decimalValue(lineValue(u"quantity"));
}

// Goes from line to header to template; a missing link on the way gives an empty text.
QString TransactionTargetProxy::masterTemplateName() const {
    const store::ObjectPtr h = header();
    const store::ObjectPtr t = h ? h->toOne(u"templateMO") : nullptr;
    return t ? t->value(u"templateName").toString() : QString();
}

// The line's "document" attribute is the reference text. It has nothing to do with document(),
// which answers the open company document.
QString TransactionTargetProxy::documentReference() const {
    return lineValue(u"document").toString();
}

quint32 TransactionTargetProxy::recNum() const {
    return lineValue(u"recNum").toUInt();
}

quint32 TransactionTargetProxy::masterRecNum() const {
    const store::ObjectPtr h = header();
    return h ? h->value(u"recNum").toUInt() : 0;
}

store::Decimal TransactionTargetProxy::amount() const {
    return decimalValue(lineValue(u"amount"));
}

// The amount is stated from the view of the line's own account. 100 on a receivable account gives
// 100; with the receivable account on the sibling side the same line gives -100. None means the
// line does not touch receivables, which differs from an amount of zero.
std::optional<store::Decimal> TransactionTargetProxy::arAmount() const {
    if (accountType(m_account, u"accntMO") == kAccountsReceivable)
        return amount();
    if (accountType(m_siblingAccount, u"siblingAccntMO") == kAccountsReceivable)
        return amount().negated();
    return std::nullopt;
}

// The signs are the reverse of arAmount: a payable sibling account takes the amount as it is and a
// payable own account negates it, so 100 booked on a payable account itself reads -100.
std::optional<store::Decimal> TransactionTargetProxy::apAmount() const {
    if (accountType(m_siblingAccount, u"siblingAccntMO") == kAccountsPayable)
        return amount();
    if (accountType(m_account, u"accntMO") == kAccountsPayable)
        return amount().negated();
    return std::nullopt;
}

double TransactionTargetProxy::absAmount() const {
    return absDouble(amount());
}

// For an amount of 250, a stored balance of 100 gives 100. With nothing stored, or a stored zero,
// the answer is 250 while the line is unpaid and 0 once it is paid.
double TransactionTargetProxy::openBalance() const {
    BalType open;
    const store::Decimal stored = decimalValue(lineValue(u"openBalance"));
    if (!stored.isNaN())
        open = NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(stored), kBalDollar);
    // An unpaid line with nothing stored is open for its whole amount.
    if (IsZero(open) && !paid())
        open = Double2Bal(amount().toDouble(), kBalDollar, false);
    return NumberExt::numberWithBalType(&open);
}

// Follows the sides and signs of arAmount, so that open balance and amount of one line can be
// compared directly.
std::optional<double> TransactionTargetProxy::arOpenBalance() const {
    if (accountType(m_account, u"accntMO") == kAccountsReceivable)
        return openBalance();
    if (accountType(m_siblingAccount, u"siblingAccntMO") == kAccountsReceivable)
        return -openBalance();
    return std::nullopt;
}

// Follows apAmount in the same way: the sibling side is tested first and keeps the sign, the
// line's own side turns it.
std::optional<double> TransactionTargetProxy::apOpenBalance() const {
    if (accountType(m_siblingAccount, u"siblingAccntMO") == kAccountsPayable)
        return openBalance();
    if (accountType(m_account, u"accntMO") == kAccountsPayable)
        return -openBalance();
    return std::nullopt;
}

double TransactionTargetProxy::absOpenBalance() const {
    return std::fabs(openBalance());
}

QDateTime TransactionTargetProxy::date() const {
    return lineValue(u"date").toDateTime();
}
QDateTime TransactionTargetProxy::creationDate() const {
    // The order of the lists that show lines: read without a lookup by name or a QVariant where it can.
    thread_local LineProp creation(u"creationDate");
    double seconds = 0;
    bool none = false;
    // Three outcomes: a stored date is converted from its seconds, a stored "none" gives an
    // invalid date, and a line that cannot be read this way falls through to the ordinary read by
    // name below.
    if (m_entity && m_entity->dateSeconds(creation.of(*m_entity), &seconds, &none))
        return none ? QDateTime() : store::dates::fromStoreSeconds(seconds);
    return lineValue(u"creationDate").toDateTime();
}
QDateTime TransactionTargetProxy::billedDate() const {
    return lineValue(u"billedDate").toDateTime();
}

std::optional<QDateTime> TransactionTargetProxy::dueDate() const {
    // Only the kinds that fall due have a due date.
    static const QSet<int> dueViews = {4, 5, 6, 9, 17, 24, 25};
    if (!dueViews.contains(view()))
        return std::nullopt;
    return optionalDate(lineValue(u"dueDate"));
}

bool TransactionTargetProxy::paid() const {
    return lineValue(u"paid").toBool();
}
// Stored as a number, not a yes or no: every value other than 0 counts as cleared.
bool TransactionTargetProxy::cleared() const {
    return lineValue(u"cleared").toInt() != 0;
}
bool TransactionTargetProxy::nonPosting() const {
    return lineValue(u"noPost").toBool();
}
bool TransactionTargetProxy::isSourceTarget() const {
    return lineValue(u"isSource").toBool();
}
bool TransactionTargetProxy::active() const {
    return lineValue(u"isActive").toBool();
}

// Whole days overdue. None for a line that is paid, has no due date or is not yet past it. 36
// hours late is 129600 seconds, or 1.5 days, and gives 1; less than a day late gives 0, which is
// not the same as none.
std::optional<double> TransactionTargetProxy::aging() const {
    const std::optional<QDateTime> due = dueDate();
    // isRealDate is needed on top of dueDate, which drops the distant past but lets the distant
    // future through.
    if (!due || !isRealDate(*due) || paid())
        return std::nullopt;
    const qint64 interval = DateExt::systemDate().secsTo(*due);
    if (interval >= 0)
        return std::nullopt;
    return std::floor(double(-interval) / 86400.0);
}

bool TransactionTargetProxy::toPrint() const {
    return lineValue(u"toPrint").toBool();
}
bool TransactionTargetProxy::toEmail() const {
    return lineValue(u"toEmail").toBool();
}
bool TransactionTargetProxy::received() const {
    return lineValue(u"received").toBool();
}

// A property of the whole transaction, hence read from the header; a line without one has no ship
// date.
std::optional<QDateTime> TransactionTargetProxy::shipDate() const {
    const store::ObjectPtr h = header();
    return h ? optionalDate(h->value(u"shipDate")) : std::nullopt;
}

// The document current at the time of the call, whichever line the proxy wraps.
CompanyDocInfo* TransactionTargetProxy::document() const {
    return AppServices::currentDocument();
}

std::vector<TransactionTargetProxyPtr> TransactionTargetProxy::nonSourceTargets() const {
    std::vector<TransactionTargetProxyPtr> out;
    store::Context* context = m_entity ? m_entity->context() : nullptr;
    if (!context)
        return out;
    // A damaged chain that comes back to a line already walked ends there.
    QSet<qint32> seen{qint32(recNum())};
    for (qint32 next = nextTarg(); next != 0 && !seen.contains(next);) {
        seen.insert(next);
        store::ObjectPtr line = store::TFCoreDataAccessHelper::moForTableID(kTargsEntity, next, *context);
        // A number that leads to no line ends the walk; the lines found so far are still answered.
        if (!line)
            break;
        auto p = std::make_shared<TransactionTargetProxy>(std::move(line), m_objects);
        // Read before the proxy is moved into the result, after which p is null.
        next = p->nextTarg();
        out.push_back(std::move(p));
    }
    return out;
}

qint32 TransactionTargetProxy::thisTarg() const {
    return lineValue(u"thisTarg").toInt();
}
qint32 TransactionTargetProxy::nextTarg() const {
    return lineValue(u"nextTarg").toInt();
}

// On a cost of goods sold account the line's amount is itself the cost; on other accounts the cost
// is a separate attribute, NaN when nothing is stored.
store::Decimal TransactionTargetProxy::cogsAmount() const {
    if (accountType(m_account, u"accntMO") == kCostOfGoodsSold)
        return amount();
    return decimalValue(lineValue(u"cogsAmount"));
}

// Chooses its source as cogsAmount does, but a missing cost becomes 0 here instead of NaN.
double TransactionTargetProxy::absCogsAmount() const {
    if (accountType(m_account, u"accntMO") == kCostOfGoodsSold)
        return absAmount();
    return absDouble(decimalValue(lineValue(u"cogsAmount")));
}

bool TransactionTargetProxy::isTax() const {
    return lineValue(u"isTaxable").toBool();
}

int TransactionTargetProxy::view() const {
    // Asked of every line a list filters: read as the creation date is.
    thread_local LineProp view(u"view");
    int64_t value = 0;
    if (m_entity && m_entity->intValue(view.of(*m_entity), &value))
        return int(value);
    return lineValue(u"view").toInt();
}

// Depends on the object id alone, so two proxies of the same line hash alike, and changes to the
// line's amounts or references leave the hash as it was.
size_t qHash(const TransactionTargetProxy& p, size_t seed) {
    return store::qHash(p.entityID(), seed);
}

// ---- Manager

TransactionTargetManager::TransactionTargetManager(ObjectsMgr* objects, store::Context& mainContext,
                                                   NoticePoster poster)
    : m_objects(objects), m_context(&mainContext), m_poster(std::move(poster)) {}

// The poster for normal use: it puts the proxy in the notice as its object and the origin of the
// change under "source". The manager takes any function of this shape, so it is not tied to the
// notification center.
TransactionTargetManager::NoticePoster TransactionTargetManager::notificationCenterPoster() {
    return [](const QString& name, const TransactionTargetProxyPtr& proxy, const QString& source) {
        TFNotice notice;
        notice.name = name;
        notice.object = NoticeValue::holding(proxy);
        notice.userInfo.insert(QStringLiteral("source"), NoticeValue(source));
        NotificationCenter::defaultCenter().post(notice);
    };
}

// Creates the set on first use, so callers can insert without checking. Readers use
// itemTargetsForObject instead, which leaves no empty sets behind for names without lines.
TransactionTargetSet& TransactionTargetManager::bucket(qint32 nameKey) {
    auto it = m_byName.find(nameKey);
    if (it == m_byName.end()) {
        it = m_byName.insert(nameKey, TransactionTargetSet());
        it->reserve(500);
    }
    return *it;
}

// Uses the key the proxy was filed under, not the name its line has now: by the time a change is
// reported the line may already point to another name, and a search there would miss the proxy.
void TransactionTargetManager::removeFromBucket(const TransactionTargetProxyPtr& p) {
    auto it = m_byName.find(p->m_filedNameKey);
    if (it != m_byName.end())
        it->erase(p);
}

// Callers gather this list once per change and pass it to both tellName calls, so that the entries
// told "will" are the same ones told "did".
std::vector<EdListItemPtr> TransactionTargetManager::ancestorsOf(const EdListItemPtr& name) const {
    return name && m_objects ? m_objects->ancestorsForObject(*name) : std::vector<EdListItemPtr>();
}

// The name is told about both its own lines and its subtree, the names above it about their
// subtree only. When a job gains a line, the job hears both keys and its customer only
// "nodeTargets". A line without a name tells nobody.
void TransactionTargetManager::tellName(const EdListItemPtr& name,
                                        const std::vector<EdListItemPtr>& ancestors, const SetMutation& m,
                                        bool will) {
    if (!name)
        return;
    auto tell = [&](Observable& o, const QString& key) {
        if (will)
            o.willChangeValueForKey(key, m);
        else
            o.didChangeValueForKey(key, m);
    };
    tell(*name, kItemTargets);
    tell(*name, kNodeTargets);
    for (const EdListItemPtr& a : ancestors)
        tell(*a, kNodeTargets);
}

// Delivered later from the application's event loop, after the current change has been finished.
// The queued call holds its own copies: the shared pointer keeps the proxy alive until then, and
// the source is copied because the view may not last that long. Without an application or a poster
// nothing is sent.
void TransactionTargetManager::postQueued(const QString& notice, const TransactionTargetProxyPtr& p,
                                          QStringView source) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !m_poster)
        return;
    QMetaObject::invokeMethod(
        app, [poster = m_poster, notice, p, source = source.toString()] { poster(notice, p, source); },
        Qt::QueuedConnection);
}

// Files a line in all three collections without telling observers or posting. The filed key has to
// be set before bucket() is asked with it. Changes that observers should see go through
// updateProxyForChangedTargetWithObjectdID.
TransactionTargetProxyPtr TransactionTargetManager::enter(const store::ObjectPtr& line) {
    auto p = std::make_shared<TransactionTargetProxy>(line, m_objects);
    p->m_filedNameKey = nameKeyOf(line);
    m_byObjID.insert(p->entityID(), p);
    bucket(p->m_filedNameKey).insert(p);
    m_targets.insert(p);
    return p;
}

void TransactionTargetManager::initProxiesList(const std::vector<store::ObjectPtr>& sourceLines) {
    // An upper limit, since lines already entered are skipped below; it spares the tables from
    // growing step by step during a large load.
    const qsizetype room = m_byObjID.size() + qsizetype(sourceLines.size());
    m_byObjID.reserve(room);
    m_byName.reserve(room);
    m_targets.reserve(size_t(room));
    for (const store::ObjectPtr& line : sourceLines) {
        // A line a change entered before the deferred load keeps its proxy.
        if (line && !m_byObjID.contains(line->objectId()))
            enter(line);
    }
}

// Only stores the loader; it runs when targets(), proxyForObjectID() or itemTargetsForObject() is
// first asked.
void TransactionTargetManager::deferInitialLoad(SourceLineLoader loader) {
    m_loader = std::move(loader);
}

// Every public reader of the collections calls this first. Once the loader has been taken the test
// fails and the call costs next to nothing.
void TransactionTargetManager::load() const {
    if (m_loader)
        // The proxies are the manager's answer, filled once before any of them is read.
        const_cast<TransactionTargetManager*>(this)->runDeferredLoad();
}

void TransactionTargetManager::runDeferredLoad() {
    // Taken first, so that a reader reached from the loader itself does not load again.
    const SourceLineLoader loader = std::move(m_loader);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // load() relies on that test.
    m_loader = nullptr;
    loader(*this);
}

const TransactionTargetSet& TransactionTargetManager::targets() const {
    load();
    return m_targets;
}

TransactionTargetProxyPtr TransactionTargetManager::proxyForObjectID(const store::ObjectId& id) const {
    load();
    return m_byObjID.value(id);
}

// Brings one inserted or updated line into the collections. There are three ways through: a new
// proxy, a proxy that stays with its name, and a proxy that moves to another name. Other kinds of
// change are ignored here, and deletions have their own method.
void TransactionTargetManager::updateProxyForChangedTargetWithObjectdID(const store::ObjectId& id,
                                                                        store::ChangeKind kind,
                                                                        QStringView source) {
    if (kind != store::ChangeKind::Inserted && kind != store::ChangeKind::Updated)
        return;
    // Only source lines have a filed proxy; the other lines of a transaction are reached through
    // nonSourceTargets.
    const store::ObjectPtr line = m_context->existingObject(id);
    if (!line || !line->value(u"isSource").toBool())
        return;
    // Read straight from the table and not through proxyForObjectID, so that a change in the store
    // does not set off the deferred load.
    TransactionTargetProxyPtr p = m_byObjID.value(id);
    // Before the deferred load the line has no proxy yet: it gets the one the load would have made.
    if (!p && kind == store::ChangeKind::Updated && !isLoaded())
        p = enter(line);
    const qint32 newKey = nameKeyOf(line);

    if (kind == store::ChangeKind::Inserted && !p) {
        p = std::make_shared<TransactionTargetProxy>(line, m_objects);
        p->m_filedNameKey = newKey;
        m_byObjID.insert(id, p);
        TransactionTargetSet& set = bucket(newKey);
        // Names the proxy by its bare pointer, which stays valid because p holds the proxy through
        // all the calls below.
        const SetMutation one{SetMutation::Union, {p.get()}};
        const auto ancestors = ancestorsOf(p->name());
        // Both "will" calls come before either set is touched and both "did" calls after the two
        // inserts, so no observer is told of the change while just one of the sets has the line.
        willChangeValueForKey(kTargets, one);
        tellName(p->name(), ancestors, one, true);
        set.insert(p);
        m_targets.insert(p);
        didChangeValueForKey(kTargets, one);
        tellName(p->name(), ancestors, one, false);
        postQueued(QStringLiteral("NOTIFY_TARGETMGRITEMADDED"), p, source);
        return;
    }
    // An update, or an insert reported twice: the proxy there takes the line.
    if (!p)
        return;
    // Same name as before: the sets keep their members, so only the proxy's own properties are
    // announced.
    if (newKey == p->m_filedNameKey) {
        p->updateWithTargetMO(line);
    } else {
        // A move is told as a removal from the old name and an addition to the new one. "targets"
        // is not announced, because the manager still holds the same proxies.
        const SetMutation minus{SetMutation::Minus, {p.get()}};
        // Kept before the update, which replaces the proxy's name; the closing "did" call must
        // reach the entry that got the "will".
        const EdListItemPtr oldName = p->name();
        const auto oldAncestors = ancestorsOf(oldName);
        tellName(oldName, oldAncestors, minus, true);
        removeFromBucket(p);
        p->updateWithTargetMO(line);
        tellName(oldName, oldAncestors, minus, false);

        // Changed only after the removal above, which still needs the old key to find the bucket.
        p->m_filedNameKey = newKey;
        TransactionTargetSet& set = bucket(newKey);
        const SetMutation one{SetMutation::Union, {p.get()}};
        // Read after updateWithTargetMO, so this is the entry of the new name.
        const EdListItemPtr newName = p->name();
        const auto newAncestors = ancestorsOf(newName);
        tellName(newName, newAncestors, one, true);
        set.insert(p);
        tellName(newName, newAncestors, one, false);
    }
    postQueued(QStringLiteral("NOTIFY_TARGETMGRITEMMUTATED"), p, source);
}

void TransactionTargetManager::updateProxyForChangedMasterWithObjectID(const store::ObjectId& id,
                                                                       QStringView source) {
    const store::ObjectPtr header = m_context->existingObject(id);
    // The header's first line stands for the transaction here: its proxy alone is compared and
    // told. If that line has no proxy, nothing happens.
    const store::ObjectPtr first = header ? header->toOne(u"firstTargMO") : nullptr;
    const TransactionTargetProxyPtr p = first ? m_byObjID.value(first->objectId()) : nullptr;
    if (!p)
        return;
    // The proxy reads the header live, so the change shows against the value it last saw.
    const QString refDoc = header->value(u"refDoc").toString();
    // Other changes to a header also arrive here; with an unchanged reference number they cause no
    // notice.
    if (p->knownRefDoc() == refDoc)
        return;
    p->setRefDoc(refDoc);
    postQueued(QStringLiteral("NOTIFY_TARGETMGRITEMMUTATED"), p, source);
}

// Takes a line out of the collections. A caller can pass the deleted line, since the store may no
// longer be able to supply it.
void TransactionTargetManager::deleteProxyWithManagedObjectID(const store::ObjectId& id, QStringView source,
                                                              const store::ObjectPtr& line) {
    TransactionTargetProxyPtr p = m_byObjID.value(id);
    if (!p && !isLoaded()) {
        // Before the deferred load: the proxy the load would have made, from the line as last read.
        const store::ObjectPtr last = line ? line : m_context->registeredObject(id);
        // A fault has no values loaded, so neither its kind nor its name could be read from it;
        // such a line is passed over.
        if (!last || last->isFault() || !last->value(u"isSource").toBool())
            return;
        // Serves only to tell observers and carry the notice. It was never entered, so the
        // removals below have nothing of it to take out.
        p = std::make_shared<TransactionTargetProxy>(last, m_objects);
        // The notice must carry the id the caller reported, whichever object the line was read
        // from.
        p->m_entityID = id;
    }
    if (!p)
        return;
    // Name and ancestors are taken before the removal, so the same entries hear both calls. The
    // local p keeps the proxy alive after the collections have let go of it.
    const EdListItemPtr name = p->name();
    const auto ancestors = ancestorsOf(name);
    const SetMutation one{SetMutation::Minus, {p.get()}};
    willChangeValueForKey(kTargets, one);
    tellName(name, ancestors, one, true);
    removeFromBucket(p);
    m_targets.erase(p);
    m_byObjID.remove(id);
    didChangeValueForKey(kTargets, one);
    tellName(name, ancestors, one, false);
    // Posted at once and not queued like the other two notices, and only when a source is given;
    // an empty source removes the line without a notice, though observers are still told.
    if (!source.isEmpty() && m_poster)
        m_poster(QStringLiteral("NOTIFY_TARGETMGRITEMDELETED"), p, source.toString());
}

// Null when no line was ever filed under the name; a name whose lines have all been removed
// answers an empty set instead, so callers must handle both. The pointer leads into the manager's
// own table and is meant for reading at once, not for keeping.
const TransactionTargetSet* TransactionTargetManager::itemTargetsForObject(const EdListItem& entry) const {
    load();
    const auto it = m_byName.constFind(qint32(entry.itemID()));
    return it == m_byName.cend() ? nullptr : &*it;
}

} // namespace objects
