// Converters of transactions: headers and lines (live and memorized), links, the audit trail and the
// online-banking downloads.

#include "records/RecordConverters.h"

#include "store/Predicate.h"

#include "users/TFUserMO.h"

#include <QHash>

#include <mutex>

using namespace RecordEntity;

namespace {

QString numbered(const char* base, int n) {
    return QLatin1String(base) + QString::number(n);
}

// A new object's text attributes hold a null text: read, it is the empty text like a missing one.
QString readString(const ValueSource& s, QStringView key) {
    const QString text = ReadString(s, key);
    return text.isNull() ? EmptyText() : text;
}

void assignString(store::Object& mo, QStringView key, const QString& s) {
    // Read back, a missing text and an empty one are both the empty text: writing either over the
    // other leaves the object clean.
    if (s.isEmpty()) {
        const QVariant current = mo.value(key);
        if (!current.isValid() || current.isNull() || current.toString().isEmpty())
            return;
    }
    AssignIfChanged(mo, StringValue(s), key);
}

// ---- Users of the last edit ----

// The "tfUser" object of the user in the context, found by the user's identifier (none when the store
// keeps no such user). The object id is remembered per context so that writing many lines asks once.
store::ObjectPtr userObjectFor(store::Context& ctx, const TFUserRef& user) {
    if (!user || user->userUUID.isEmpty() || !ctx.model().entity(cUsersTableID))
        return nullptr;
    const QString cacheKey = QStringLiteral("recordUserObject.") + user->userUUID;
    const QVariant cached = ctx.userInfo().value(cacheKey);
    if (cached.isValid()) {
        const store::ObjectId id = cached.value<store::ObjectId>();
        if (store::ObjectPtr o = ctx.existingObject(id))
            if (!o->isDeleted())
                return o;
    }
    store::FetchRequest r(cUsersTableID,
                          store::Predicate::format(QStringLiteral("userUUID == %@"), {user->userUUID}));
    r.limit = 1;
    const auto found = ctx.fetch(r);
    if (found.empty())
        return nullptr;
    ctx.userInfo().insert(cacheKey, QVariant::fromValue(found.front()->objectId()));
    return found.front();
}

// The user a stored "tfUser" object stands for: the logged-in user when it is that one, else a user
// made from the object's values.
TFUserRef userRefFor(const store::ObjectPtr& o) {
    if (!o)
        return nullptr;
    const QString uuid = o->value(u"userUUID").toString();
    TFUserRef current = RecordHooks::currentEditUser();
    if (current && current->userUUID == uuid)
        return current;
    // Records compare their users by identity: every read of the same stored user gives the same object,
    // so reading a line twice never makes it look edited. Records share that object, so a read never
    // changes it: when the stored values differ, the read makes a new one, which later reads share.
    const QVariant storedID = o->value(u"userID");
    const std::optional<QString> userID =
        storedID.isValid() ? std::optional<QString>(storedID.toString()) : std::nullopt;
    const QDateTime lastLogIn = o->value(u"lastLogIn").toDateTime();
    static std::mutex lock;
    static QHash<QString, std::weak_ptr<TFUserMO>> known;
    const std::lock_guard<std::mutex> guard(lock);
    TFUserRef user = known.value(uuid).lock();
    if (!user || user->userID != userID || user->lastLogIn != lastLogIn) {
        user = std::make_shared<TFUserMO>();
        user->userUUID = uuid;
        user->userID = userID;
        user->lastLogIn = lastLogIn;
        known.insert(uuid, user);
    }
    return user;
}

void assignUser(store::Object& mo, const TFUserRef& user) {
    store::ObjectPtr target = mo.context() ? userObjectFor(*mo.context(), user) : nullptr;
    AssignIfChanged(mo, target ? QVariant::fromValue(target) : QVariant(), u"lastEditByMO");
}

// Dates kept in a text attribute by older models are ISO text in UTC.
QVariant dateForAttribute(const store::Object& mo, QStringView key, const QDateTime& d) {
    const store::PropertyDesc* p = mo.entity().property(key);
    if (p && p->isAttribute() && p->type == store::AttrType::String)
        return d.isValid() ? QVariant(d.toUTC().toString(Qt::ISODate)) : QVariant();
    return DateObjectValue(d);
}

QDateTime dateFromAttribute(const ValueSource& s, QStringView key) {
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QString) {
        QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? d.toUTC() : QDateTime();
    }
    return ReadDateObject(s, key);
}

// ---- Committed values ----

class DictSource : public ValueSource {
public:
    DictSource(const QVariantMap& values, store::Context* ctx, const CommittedValuesMap* map,
               QStringList mapKeys)
        : m_values(values), m_ctx(ctx), m_map(map), m_mapKeys(std::move(mapKeys)) {}
    QVariant value(QStringView key) const override {
        const QVariant v = m_values.value(key.toString());
        if (v.typeId() == qMetaTypeId<store::ObjectId>())
            return {};
        return v;
    }
    int32_t relRecNum(QStringView key) const override {
        const store::ObjectId id = objectIdOf(m_values.value(key.toString()));
        if (id.isNull())
            return 0;
        store::Error e;
        if (store::ObjectPtr o = m_ctx ? m_ctx->existingObject(id, &e) : nullptr)
            if (!o->isDeleted())
                return int32_t(o->value(u"recNum").toLongLong());
        // Gone: the header or line deleted in the same save is found in the map.
        if (m_map && m_mapKeys.contains(key)) {
            auto it = m_map->constFind(id);
            if (it != m_map->constEnd())
                return int32_t(it->value(QStringLiteral("recNum")).toLongLong());
        }
        return 0;
    }
    QString entityName() const override { return {}; }

    // The user a committed "lastEditByMO" names; none without a context or when the user is gone.
    TFUserRef user() const {
        const store::ObjectId id = objectIdOf(m_values.value(QStringLiteral("lastEditByMO")));
        return id.isNull() || !m_ctx ? nullptr : userRefFor(m_ctx->existingObject(id));
    }

private:
    static store::ObjectId objectIdOf(const QVariant& v) {
        if (v.typeId() == qMetaTypeId<store::ObjectId>())
            return v.value<store::ObjectId>();
        if (v.canConvert<store::ObjectPtr>())
            if (const store::ObjectPtr o = v.value<store::ObjectPtr>())
                return o->objectId();
        return {};
    }

    const QVariantMap& m_values;
    store::Context* m_ctx;
    const CommittedValuesMap* m_map;
    QStringList m_mapKeys;
};

// A relationship whose object already has the record number is left alone without a lookup, so that
// rewriting an unchanged line costs no fetch per list reference.
void assignRel(store::Object& mo, QStringView key, const QString& entity, int32_t recNum) {
    if (recNum != 0)
        if (const store::ObjectPtr current = mo.toOne(key))
            if (!current->isDeleted() && current->value(u"recNum").toLongLong() == recNum)
                return;
    AssignRel(mo, key, entity, recNum);
}

// ---- Headers ----

void readMaster(const ValueSource& s, Master& r, bool memorized, const store::ObjectPtr& user, bool live) {
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.transNum = int32_t(ReadInt(s, u"transNum"));
    r.timeStamp = int32_t(ReadInt(s, u"timeStamp"));
    r.modTime = int32_t(ReadInt(s, u"modTime"));
    r.date = ReadDay(s, u"date");
    r.shipDate = ReadDay(s, u"shipDate");
    r.payPeriodBegin = ReadDay(s, u"payPeriodBegin");
    r.payPeriodEnd = ReadDay(s, u"payPeriodEnd");
    r.refDoc = readString(s, u"refDoc");
    r.sourceDoc = readString(s, u"sourceDoc");
    r.fob = readString(s, u"fob");
    r.invTitle = readString(s, u"invTitle");
    r.oneTimeMsg = readString(s, u"oneTimeMsg");
    r.other1 = readString(s, u"other1");
    for (int i = 0; i < 5; ++i) {
        r.addr[size_t(i)] = readString(s, numbered("addr", i));
        r.shipTo[size_t(i)] = readString(s, numbered("shipTo", i));
    }
    for (int i = 0; i < 15; ++i)
        r.custFieldData[size_t(i)] = readString(s, numbered("custFieldData", i));
    r.terms = int16_t(s.relRecNum(u"termsMO"));
    r.rep = int16_t(s.relRecNum(u"repMO"));
    r.dunningMemo = int16_t(s.relRecNum(u"dunningMemoMO"));
    r.via = int16_t(s.relRecNum(u"viaMO"));
    r.firstTarg = s.relRecNum(u"firstTargMO");
    r.template_ = s.relRecNum(u"templateMO");
    r.progInvEstModTime = int32_t(ReadInt(s, u"progInvEstModTime"));
    r.numItemTargets = uint16_t(ReadInt(s, u"numItemTargets"));
    r.sickAccrued = ReadAmountText(s, u"sickAccrued");
    r.vacAccrued = ReadAmountText(s, u"vacAccrued");
    r.condensed = ReadBool(s, u"condensed");
    r.isOldTaxTrans = ReadBool(s, u"isOldTaxTrans");
    r.isRefund = ReadBool(s, u"isRefund");
    r.nameIsTaxable = ReadBool(s, u"nameIsTaxable");
    r.noIncDoc = ReadBool(s, u"noIncDoc");
    r.toPrint = ReadBool(s, u"toPrint");
    r.toEmail = ReadBool(s, u"toEmail");
    r.isActive = ReadBool(s, u"isActive");
    r.fiTID = readString(s, u"fiTID");
    if (memorized)
        return;
    r.fiTID2 = readString(s, u"fiTID2");
    r.fiBID = readString(s, u"fiBID");
    r.fiBID2 = readString(s, u"fiBID2");
    r.fiAccountNumber = readString(s, u"fiAccountNumber");
    r.fiAccountNumber2 = readString(s, u"fiAccountNumber2");
    r.fiAccountType = readString(s, u"fiAccountType");
    r.fiAccountType2 = readString(s, u"fiAccountType2");
    r.doNotMatch = ReadBool(s, u"doNotMatch");
    r.doNotMatch2 = ReadBool(s, u"doNotMatch2");
    r.custPhone = readString(s, u"custPhone");
    r.custFax = readString(s, u"custFax");
    r.custAltPhone = readString(s, u"custAltPhone");
    r.custContact = readString(s, u"custContact");
    r.custAltContact = readString(s, u"custAltContact");
    r.custEmail = readString(s, u"custEmail");
    r.custCcEmail = readString(s, u"custCcEmail");
    if (live)
        r.lastEditByMO = userRefFor(user);
}

void readTarget(const ValueSource& s, Target& r, bool memorized, const store::ObjectPtr& user, bool live) {
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.master = s.relRecNum(u"masterMO");
    r.accnt = int16_t(s.relRecNum(u"accntMO"));
    r.siblingAccnt = int16_t(s.relRecNum(u"siblingAccntMO"));
    r.name = int16_t(s.relRecNum(u"nameMO"));
    r.siblingName = int16_t(s.relRecNum(u"siblingNameMO"));
    r.item = int16_t(s.relRecNum(u"itemMO"));
    r.payMeth = int16_t(s.relRecNum(u"payMethMO"));
    r.clas = int16_t(ReadInt(s, u"clas"));
    r.payItem = int16_t(ReadInt(s, u"payItem"));
    r.vatCode = int16_t(ReadInt(s, u"vatCode"));
    r.thisTarg = int32_t(ReadInt(s, u"thisTarg"));
    r.nextTarg = int32_t(ReadInt(s, u"nextTarg"));
    r.documentNum = int32_t(ReadInt(s, u"documentNum"));
    r.view = int16_t(ReadInt(s, u"view"));
    r.cleared = uint8_t(ReadInt(s, u"cleared") & 3);
    r.isReimb = int16_t(ReadInt(s, u"isReimb") & 3);
    r.date = ReadDay(s, u"date");
    r.dueDate = ReadDay(s, u"dueDate");
    r.latestLinkDate = ReadDay(s, u"latestLinkDate");
    r.serviceDate = ReadDay(s, u"serviceDate");
    r.billedDate = ReadDay(s, u"billedDate");
    r.thruDate = ReadDay(s, u"thruDate");
    r.amount = ReadDecimal(s, u"amount", kBalDollar);
    r.openBalance = ReadDecimal(s, u"openBalance", kBalDollar);
    r.cogsAmount = ReadDecimal(s, u"cogsAmount", kBalDollar);
    r.quantity = ReadDecimal(s, u"quantity", kBalQty);
    r.openQty = ReadDecimal(s, u"openQty", kBalQty);
    r.unitPrice = ReadAmountText(s, u"unitPrice");
    r.vatAmount = ReadAmountText(s, u"vatAmount");
    r.markup = ReadAmountText(s, u"markup");
    r.nomTotal = ReadAmountText(s, u"nomTotal");
    r.yearToDate = ReadAmountText(s, u"yearToDate");
    r.wageBase = ReadAmountText(s, u"wageBase");
    r.document = readString(s, u"document");
    r.memo = readString(s, u"memo");
    r.uom = readString(s, u"uom");
    r.other2 = readString(s, u"other2");
    r.other3 = readString(s, u"other3");
    for (int i = 0; i < 5; ++i)
        r.custFieldData[size_t(i)] = readString(s, numbered("custFieldData", i));
    struct Flag {
        const char16_t* key;
        bool TargetFields::*field;
    };
    static const Flag flags[] = {
        {u"paid", &TargetFields::paid},
        {u"isSource", &TargetFields::isSource},
        {u"isSplit", &TargetFields::isSplit},
        {u"isTransTax", &TargetFields::isTransTax},
        {u"isDiscount", &TargetFields::isDiscount},
        {u"isDeposited", &TargetFields::isDeposited},
        {u"toPrint", &TargetFields::toPrint},
        {u"toEmail", &TargetFields::toEmail},
        {u"noPost", &TargetFields::noPost},
        {u"isTaxable", &TargetFields::isTaxable},
        {u"isPurchase", &TargetFields::isPurchase},
        {u"transIsArOrAp", &TargetFields::transIsArOrAp},
        {u"isVat", &TargetFields::isVat},
        {u"isSale", &TargetFields::isSale},
        {u"isPurchOrd", &TargetFields::isPurchOrd},
        {u"isReceipt", &TargetFields::isReceipt},
        {u"isValAdj", &TargetFields::isValAdj},
        {u"received", &TargetFields::received},
        {u"isItemRcpt", &TargetFields::isItemRcpt},
        {u"isFinChrg", &TargetFields::isFinChrg},
        {u"hasPayItem", &TargetFields::hasPayItem},
        {u"isBeginBal", &TargetFields::isBeginBal},
        {u"isVatPurchase", &TargetFields::isVatPurchase},
        {u"isEstimate", &TargetFields::isEstimate},
        {u"manualVat", &TargetFields::manualVat},
        {u"isAppliedDiscount", &TargetFields::isAppliedDiscount},
        {u"dontPrintTarg", &TargetFields::dontPrintTarg},
        {u"manuallyClosed", &TargetFields::manuallyClosed},
        {u"minorPayItem", &TargetFields::minorPayItem},
        {u"unrecordedLiab", &TargetFields::unrecordedLiab},
        {u"majorPayItem", &TargetFields::majorPayItem},
        {u"liabCarryover", &TargetFields::liabCarryover},
        {u"overridden", &TargetFields::overridden},
        {u"usesBilledDate", &TargetFields::usesBilledDate},
        {u"isActive", &TargetFields::isActive},
        {u"isLCB", &TargetFields::isLCB},
        {u"isCCFee", &TargetFields::isCCFee},
    };
    for (const Flag& f : flags)
        r.*(f.field) = ReadBool(s, f.key);
    if (memorized)
        return;
    r.itemFromEst = ReadBool(s, u"itemFromEst");
    r.reconcileDate = ReadDateObject(s, u"reconcileDate");
    if (live)
        r.lastEditByMO = userRefFor(user);
}

} // namespace

// ---- Headers ----

void Object2Entity(const Master& r, store::Object& mo) {
    const bool memorized = mo.entityName() == cMemTxnMastersTableID;
    assignRel(mo, u"firstTargMO", memorized ? cMemTxnTargsTableID : cTargsTableID, r.firstTarg);
    assignRel(mo, u"dunningMemoMO", cMemosTableID, r.dunningMemo);
    assignRel(mo, u"repMO", cNamesTableID, r.rep);
    assignRel(mo, u"templateMO", cFormTemplateTableID, r.template_);
    assignRel(mo, u"termsMO", cPaymentTermsTableID, r.terms);
    assignRel(mo, u"viaMO", cShipTypesTableID, r.via);
    AssignIntAlways(mo, u"progInvEstModTime", r.progInvEstModTime);
    if (!memorized) {
        assignString(mo, u"custPhone", r.custPhone);
        assignString(mo, u"custFax", r.custFax);
        assignString(mo, u"custAltPhone", r.custAltPhone);
        assignString(mo, u"custContact", r.custContact);
        assignString(mo, u"custAltContact", r.custAltContact);
        assignString(mo, u"custEmail", r.custEmail);
        assignString(mo, u"custCcEmail", r.custCcEmail);
    }
    for (int i = 0; i < 5; ++i)
        assignString(mo, numbered("addr", i), r.addr[size_t(i)]);
    AssignBool(mo, u"condensed", r.condensed);
    for (int i = 0; i < 15; ++i)
        assignString(mo, numbered("custFieldData", i), r.custFieldData[size_t(i)]);
    AssignIfChanged(mo, DayValue(r.date), u"date");
    assignString(mo, u"fiTID", r.fiTID);
    if (!memorized) {
        assignString(mo, u"fiBID", r.fiBID);
        assignString(mo, u"fiTID2", r.fiTID2);
        assignString(mo, u"fiBID2", r.fiBID2);
        assignString(mo, u"fiAccountNumber", r.fiAccountNumber);
        assignString(mo, u"fiAccountNumber2", r.fiAccountNumber2);
        assignString(mo, u"fiAccountType", r.fiAccountType);
        assignString(mo, u"fiAccountType2", r.fiAccountType2);
        AssignBool(mo, u"doNotMatch", r.doNotMatch);
        AssignBool(mo, u"doNotMatch2", r.doNotMatch2);
    }
    assignString(mo, u"fob", r.fob);
    assignString(mo, u"invTitle", r.invTitle);
    AssignBool(mo, u"isActive", r.isActive);
    AssignBool(mo, u"isOldTaxTrans", r.isOldTaxTrans);
    AssignBool(mo, u"isRefund", r.isRefund);
    AssignInt(mo, u"modTime", r.modTime);
    AssignBool(mo, u"nameIsTaxable", r.nameIsTaxable);
    AssignBool(mo, u"noIncDoc", r.noIncDoc);
    AssignInt(mo, u"numItemTargets", r.numItemTargets);
    assignString(mo, u"oneTimeMsg", r.oneTimeMsg);
    assignString(mo, u"other1", r.other1);
    AssignIfChanged(mo, DayValue(r.payPeriodBegin), u"payPeriodBegin");
    AssignIfChanged(mo, DayValue(r.payPeriodEnd), u"payPeriodEnd");
    AssignInt(mo, u"recNum", r.recNum);
    assignString(mo, u"refDoc", r.refDoc);
    AssignIfChanged(mo, DayValue(r.shipDate), u"shipDate");
    for (int i = 0; i < 5; ++i)
        assignString(mo, numbered("shipTo", i), r.shipTo[size_t(i)]);
    AssignIfChanged(mo, AmountText(r.sickAccrued), u"sickAccrued");
    assignString(mo, u"sourceDoc", r.sourceDoc);
    AssignInt(mo, u"timeStamp", r.timeStamp);
    AssignBool(mo, u"toEmail", r.toEmail);
    AssignBool(mo, u"toPrint", r.toPrint);
    AssignInt(mo, u"transNum", r.transNum);
    AssignIfChanged(mo, AmountText(r.vacAccrued), u"vacAccrued");
    if (!memorized)
        assignUser(mo, r.lastEditByMO);
}

void Entity2Object(store::Object& mo, Master& r) {
    const bool memorized = mo.entityName() == cMemTxnMastersTableID;
    readMaster(ObjectSource(mo), r, memorized, memorized ? nullptr : mo.toOne(u"lastEditByMO"), true);
}

void EntityDict2Object(const QVariantMap& values, Master& r, store::Context* ctx,
                       const CommittedValuesMap* map) {
    const DictSource source(values, ctx, map, {QStringLiteral("firstTargMO")});
    readMaster(source, r, false, nullptr, false);
    r.lastEditByMO = source.user();
}

// ---- Lines ----

void Object2Entity(const Target& r, store::Object& mo) {
    const bool memorized = mo.entityName() == cMemTxnTargsTableID;
    assignRel(mo, u"masterMO", memorized ? cMemTxnMastersTableID : cMastersTableID, r.master);
    assignRel(mo, u"accntMO", cAccountsTableID, r.accnt);
    assignRel(mo, u"siblingAccntMO", cAccountsTableID, r.siblingAccnt);
    assignRel(mo, u"nameMO", cNamesTableID, r.name);
    assignRel(mo, u"siblingNameMO", cNamesTableID, r.siblingName);
    assignRel(mo, u"itemMO", cItemsTableID, r.item);
    assignRel(mo, u"payMethMO", cPayMethodsTableID, r.payMeth);
    AssignIfChanged(mo, DecimalValue(r.amount), u"amount");
    AssignIfChanged(mo, DayValue(r.billedDate), u"billedDate");
    AssignInt(mo, u"clas", r.clas);
    AssignInt(mo, u"cleared", r.cleared);
    AssignIfChanged(mo, DecimalValue(r.cogsAmount), u"cogsAmount");
    for (int i = 0; i < 5; ++i)
        assignString(mo, numbered("custFieldData", i), r.custFieldData[size_t(i)]);
    AssignIfChanged(mo, DayValue(r.date), u"date");
    assignString(mo, u"document", r.document);
    AssignInt(mo, u"documentNum", r.documentNum);
    AssignBool(mo, u"dontPrintTarg", r.dontPrintTarg);
    AssignIfChanged(mo, DayValue(r.dueDate), u"dueDate");
    AssignBool(mo, u"hasPayItem", r.hasPayItem);
    AssignBool(mo, u"isActive", r.isActive);
    AssignBool(mo, u"isAppliedDiscount", r.isAppliedDiscount);
    AssignBool(mo, u"isBeginBal", r.isBeginBal);
    AssignBool(mo, u"isDeposited", r.isDeposited);
    AssignBool(mo, u"isDiscount", r.isDiscount);
    AssignBool(mo, u"isEstimate", r.isEstimate);
    AssignBool(mo, u"isFinChrg", r.isFinChrg);
    AssignBool(mo, u"isItemRcpt", r.isItemRcpt);
    AssignBool(mo, u"isLCB", r.isLCB);
    AssignBool(mo, u"isCCFee", r.isCCFee);
    if (!memorized)
        AssignBool(mo, u"itemFromEst", r.itemFromEst);
    AssignBool(mo, u"isPurchOrd", r.isPurchOrd);
    AssignBool(mo, u"isPurchase", r.isPurchase);
    AssignBool(mo, u"isReceipt", r.isReceipt);
    AssignInt(mo, u"isReimb", r.isReimb);
    AssignBool(mo, u"isSale", r.isSale);
    AssignBool(mo, u"isSource", r.isSource);
    AssignBool(mo, u"isSplit", r.isSplit);
    AssignBool(mo, u"isTaxable", r.isTaxable);
    AssignBool(mo, u"isTransTax", r.isTransTax);
    AssignBool(mo, u"isValAdj", r.isValAdj);
    AssignBool(mo, u"isVat", r.isVat);
    AssignBool(mo, u"isVatPurchase", r.isVatPurchase);
    AssignIfChanged(mo, DayValue(r.latestLinkDate), u"latestLinkDate");
    AssignBool(mo, u"liabCarryover", r.liabCarryover);
    AssignBool(mo, u"majorPayItem", r.majorPayItem);
    AssignBool(mo, u"manualVat", r.manualVat);
    AssignBool(mo, u"manuallyClosed", r.manuallyClosed);
    AssignIfChanged(mo, AmountText(r.markup), u"markup");
    assignString(mo, u"memo", r.memo);
    AssignBool(mo, u"minorPayItem", r.minorPayItem);
    AssignInt(mo, u"nextTarg", r.nextTarg);
    AssignBool(mo, u"noPost", r.noPost);
    AssignIfChanged(mo, AmountText(r.nomTotal), u"nomTotal");
    AssignIfChanged(mo, DecimalValue(r.openBalance), u"openBalance");
    AssignIfChanged(mo, DecimalValue(r.openQty), u"openQty");
    assignString(mo, u"other2", r.other2);
    assignString(mo, u"other3", r.other3);
    AssignBool(mo, u"overridden", r.overridden);
    AssignBool(mo, u"paid", r.paid);
    AssignInt(mo, u"payItem", r.payItem);
    AssignIfChanged(mo, DecimalValue(r.quantity), u"quantity");
    AssignInt(mo, u"recNum", r.recNum);
    AssignBool(mo, u"received", r.received);
    AssignIfChanged(mo, DayValue(r.serviceDate), u"serviceDate");
    AssignInt(mo, u"thisTarg", r.thisTarg);
    AssignIfChanged(mo, DayValue(r.thruDate), u"thruDate");
    if (!memorized)
        AssignIfChanged(mo, DateObjectValue(r.reconcileDate), u"reconcileDate");
    AssignBool(mo, u"toEmail", r.toEmail);
    AssignBool(mo, u"toPrint", r.toPrint);
    AssignBool(mo, u"transIsArOrAp", r.transIsArOrAp);
    AssignIfChanged(mo, AmountText(r.unitPrice), u"unitPrice");
    AssignBool(mo, u"unrecordedLiab", r.unrecordedLiab);
    assignString(mo, u"uom", r.uom);
    AssignBool(mo, u"usesBilledDate", r.usesBilledDate);
    AssignIfChanged(mo, AmountText(r.vatAmount), u"vatAmount");
    AssignInt(mo, u"vatCode", r.vatCode);
    AssignInt(mo, u"view", r.view);
    AssignIfChanged(mo, AmountText(r.wageBase), u"wageBase");
    AssignIfChanged(mo, AmountText(r.yearToDate), u"yearToDate");
    if (!memorized)
        assignUser(mo, r.lastEditByMO);
}

void Entity2Object(store::Object& mo, Target& r) {
    const bool memorized = mo.entityName() == cMemTxnTargsTableID;
    readTarget(ObjectSource(mo), r, memorized, memorized ? nullptr : mo.toOne(u"lastEditByMO"), true);
}

void EntityDict2Object(const QVariantMap& values, Target& r, store::Context* ctx,
                       const CommittedValuesMap* map) {
    const DictSource source(values, ctx, map, {QStringLiteral("masterMO")});
    readTarget(source, r, false, nullptr, false);
    r.lastEditByMO = source.user();
}

// ---- Links ----

void Object2Entity(const Link& r, store::Object& mo) {
    AssignIfChanged(mo, DecimalValue(r.amount), u"amount");
    AssignBoolAlways(mo, u"billCredPrinted", r.billCredPrinted);
    AssignIfChanged(mo, DateObjectValue(r.date), u"date");
    AssignBoolAlways(mo, u"direct", r.direct);
    AssignIntAlways(mo, u"mOne", int32_t(r.mOne));
    AssignIntAlways(mo, u"mTwo", int32_t(r.mTwo));
    AssignIntAlways(mo, u"recNum", r.recNum);
    AssignBoolAlways(mo, u"secondary", r.secondary);
    AssignIntAlways(mo, u"sibling", int32_t(r.sibling));
    assignRel(mo, u"tOneMO", cTargsTableID, int32_t(r.tOne));
    AssignBoolAlways(mo, u"tOneIsSource", r.tOneIsSource);
    assignRel(mo, u"tTwoMO", cTargsTableID, int32_t(r.tTwo));
    AssignIntAlways(mo, u"type", r.type);
}

namespace {
void readLink(const ValueSource& s, Link& r) {
    r.billCredPrinted = ReadBool(s, u"billCredPrinted");
    r.date = ReadDateObject(s, u"date");
    r.direct = ReadBool(s, u"direct");
    r.mOne = uint32_t(ReadInt(s, u"mOne"));
    r.mTwo = uint32_t(ReadInt(s, u"mTwo"));
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.secondary = ReadBool(s, u"secondary");
    r.sibling = uint32_t(ReadInt(s, u"sibling"));
    r.tOneIsSource = ReadBool(s, u"tOneIsSource");
    r.tOne = uint32_t(s.relRecNum(u"tOneMO"));
    r.tTwo = uint32_t(s.relRecNum(u"tTwoMO"));
    r.type = int16_t(ReadInt(s, u"type"));
    // Quantity links carry quantities; every other type money.
    const BalKind kind = (r.type == 15 || r.type == 18) ? kBalQty : kBalDollar;
    r.amount = RecordAmounts::make(ReadDecimal(s, u"amount", kind));
}

} // namespace

void Entity2Object(store::Object& mo, Link& r) {
    readLink(ObjectSource(mo), r);
}

void EntityDict2Object(const QVariantMap& values, Link& r, store::Context* ctx,
                       const CommittedValuesMap* map) {
    // Both lines may have gone in the same save: each is found through the map.
    readLink(DictSource(values, ctx, map, {QStringLiteral("tOneMO"), QStringLiteral("tTwoMO")}), r);
}

// ---- Audit trail ----

void Object2Entity(const AuditMaster& r, store::Object& mo) {
    for (int i = 0; i < 5; ++i)
        AssignInt(mo, numbered("addr", i), r.addr[size_t(i)]);
    for (int i = 0; i < 5; ++i)
        AssignInt(mo, numbered("custFieldData", i), r.custFieldData[size_t(i)]);
    AssignIfChanged(mo, DayValue(r.date), u"date");
    AssignInt(mo, u"deleteTime", r.deleteTime);
    AssignInt(mo, u"dunningMemo", r.dunningMemo);
    AssignInt(mo, u"firstTarg", r.firstTarg);
    AssignInt(mo, u"fob", r.fob);
    AssignInt(mo, u"invTitle", r.invTitle);
    AssignInt(mo, u"key", r.key);
    AssignInt(mo, u"modTime", r.modTime);
    AssignInt(mo, u"numTargets", r.numTargets);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"refDoc", r.refDoc);
    AssignInt(mo, u"rep", r.rep);
    AssignIfChanged(mo, DayValue(r.shipDate), u"shipDate");
    for (int i = 0; i < 5; ++i)
        AssignInt(mo, numbered("shipTo", i), r.shipTo[size_t(i)]);
    AssignInt(mo, u"sourceDoc", r.sourceDoc);
    AssignInt(mo, u"terms", r.terms);
    AssignInt(mo, u"transNum", r.transNum);
    AssignInt(mo, u"via", r.via);
    AssignInt(mo, u"userName", r.userName);
    AssignInt(mo, u"deletedBy", r.deletedBy);
}

void Entity2Object(store::Object& mo, AuditMaster& r) {
    ObjectSource s(mo);
    for (int i = 0; i < 5; ++i)
        r.addr[size_t(i)] = int32_t(ReadInt(s, numbered("addr", i)));
    for (int i = 0; i < 5; ++i)
        r.custFieldData[size_t(i)] = int32_t(ReadInt(s, numbered("custFieldData", i)));
    r.date = ReadDay(s, u"date");
    r.deleteTime = int32_t(ReadInt(s, u"deleteTime"));
    r.dunningMemo = int32_t(ReadInt(s, u"dunningMemo"));
    r.firstTarg = int32_t(ReadInt(s, u"firstTarg"));
    r.fob = int32_t(ReadInt(s, u"fob"));
    r.invTitle = int32_t(ReadInt(s, u"invTitle"));
    r.key = int32_t(ReadInt(s, u"key"));
    r.modTime = int32_t(ReadInt(s, u"modTime"));
    r.numTargets = int16_t(ReadInt(s, u"numTargets"));
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.refDoc = int32_t(ReadInt(s, u"refDoc"));
    r.rep = int32_t(ReadInt(s, u"rep"));
    r.shipDate = ReadDay(s, u"shipDate");
    for (int i = 0; i < 5; ++i)
        r.shipTo[size_t(i)] = int32_t(ReadInt(s, numbered("shipTo", i)));
    r.sourceDoc = int32_t(ReadInt(s, u"sourceDoc"));
    r.terms = int32_t(ReadInt(s, u"terms"));
    r.transNum = int32_t(ReadInt(s, u"transNum"));
    r.via = int32_t(ReadInt(s, u"via"));
    r.userName = int32_t(ReadInt(s, u"userName"));
    r.deletedBy = int32_t(ReadInt(s, u"deletedBy"));
}

void Object2Entity(const AuditTarget& r, store::Object& mo) {
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"master_key", r.master.key);
    AssignInt(mo, u"master_record", r.master.value);
    AssignInt(mo, u"accnt", r.accnt);
    AssignInt(mo, u"clas", r.clas);
    AssignInt(mo, u"name", r.name);
    AssignInt(mo, u"item", r.item);
    AssignInt(mo, u"payMeth", r.payMeth);
    AssignInt(mo, u"siblingAccnt", r.siblingAccnt);
    AssignInt(mo, u"siblingName", r.siblingName);
    AssignInt(mo, u"vatCode", r.vatCode);
    AssignInt(mo, u"document", r.document);
    AssignInt(mo, u"memo", r.memo);
    for (int i = 0; i < 5; ++i)
        AssignInt(mo, numbered("custFieldData", i), r.custFieldData[size_t(i)]);
    AssignInt(mo, u"view", r.view);
    AssignIntAlways(mo, u"bits", int32_t(r.bits));
    AssignIntAlways(mo, u"bits2", r.bits2);
    AssignIfChanged(mo, DecimalValue(r.amount), u"amount");
    AssignIfChanged(mo, DecimalValue(r.quantity), u"quantity");
    AssignIfChanged(mo, AmountText(r.unitPrice), u"unitPrice");
    AssignIfChanged(mo, AmountText(r.openBalance), u"openBalance");
    AssignIfChanged(mo, AmountText(r.openQty), u"openQty");
    AssignIfChanged(mo, AmountText(r.vatAmount), u"vatAmount");
    AssignIfChanged(mo, AmountText(r.cogsAmount), u"cogsAmount");
    AssignIfChanged(mo, DayValue(r.dueDate), u"dueDate");
    AssignIfChanged(mo, DayValue(r.billedDate), u"billedDate");
}

void Entity2Object(store::Object& mo, AuditTarget& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.master.key = int32_t(ReadInt(s, u"master_key"));
    r.master.value = int16_t(ReadInt(s, u"master_record"));
    r.accnt = int32_t(ReadInt(s, u"accnt"));
    r.clas = int32_t(ReadInt(s, u"clas"));
    r.name = int32_t(ReadInt(s, u"name"));
    r.item = int32_t(ReadInt(s, u"item"));
    r.payMeth = int32_t(ReadInt(s, u"payMeth"));
    r.siblingAccnt = int32_t(ReadInt(s, u"siblingAccnt"));
    r.siblingName = int32_t(ReadInt(s, u"siblingName"));
    r.vatCode = int32_t(ReadInt(s, u"vatCode"));
    r.document = int32_t(ReadInt(s, u"document"));
    r.memo = int32_t(ReadInt(s, u"memo"));
    for (int i = 0; i < 5; ++i)
        r.custFieldData[size_t(i)] = int32_t(ReadInt(s, numbered("custFieldData", i)));
    r.view = int16_t(ReadInt(s, u"view"));
    r.bits = TBitsType40(uint32_t(ReadInt(s, u"bits")));
    r.bits2 = int32_t(ReadInt(s, u"bits2"));
    r.amount = ReadDecimal(s, u"amount", kBalDollar);
    r.quantity = ReadDecimal(s, u"quantity", kBalQty);
    r.unitPrice = ReadAmountText(s, u"unitPrice");
    r.openBalance = ReadAmountText(s, u"openBalance");
    r.openQty = ReadAmountText(s, u"openQty");
    r.vatAmount = ReadAmountText(s, u"vatAmount");
    r.cogsAmount = ReadAmountText(s, u"cogsAmount");
    r.dueDate = ReadDay(s, u"dueDate");
    r.billedDate = ReadDay(s, u"billedDate");
    r.userName = int32_t(ReadInt(s, u"userName"));
}

// ---- Online banking ----

void Object2Entity(const OLBTransaction& r, store::Object& mo) {
    AssignBool(mo, u"accepted", r.accepted);
    AssignIfChanged(mo, AmountText(r.amount), u"amount");
    AssignInt(mo, u"badMatchRecNum", r.badMatchRecNum);
    AssignIfChanged(mo, AmountText(r.balance), u"balance");
    assignString(mo, u"checkNum", r.checkNum);
    AssignIfChanged(mo, dateForAttribute(mo, u"datePosted", r.datePosted), u"datePosted");
    assignString(mo, u"fiAccountNumber", r.fiAccountNumber);
    assignString(mo, u"fiAccountType", r.fiAccountType);
    assignString(mo, u"fiBID", r.fiBID);
    assignString(mo, u"fiTID", r.fiTID);
    AssignInt(mo, u"matchStatus", r.matchStatus);
    assignString(mo, u"memo", r.memo);
    assignString(mo, u"originalPayee", r.originalPayee);
    assignString(mo, u"payee", r.payee);
    assignString(mo, u"transNum", r.transNum);
    assignString(mo, u"type", r.type);
    assignString(mo, u"payeeAlias", r.payeeAlias);
    assignString(mo, u"account", r.account);
}

void Entity2Object(store::Object& mo, OLBTransaction& r) {
    ObjectSource s(mo);
    r.matchStatus = int32_t(ReadInt(s, u"matchStatus"));
    r.badMatchRecNum = int32_t(ReadInt(s, u"badMatchRecNum"));
    r.accepted = ReadBool(s, u"accepted");
    r.amount = ReadAmountText(s, u"amount");
    r.balance = ReadAmountText(s, u"balance");
    r.datePosted = dateFromAttribute(s, u"datePosted");
    r.payee = readString(s, u"payee");
    r.originalPayee = readString(s, u"originalPayee");
    r.memo = readString(s, u"memo");
    r.checkNum = readString(s, u"checkNum");
    r.transNum = readString(s, u"transNum");
    r.type = readString(s, u"type");
    r.fiBID = readString(s, u"fiBID");
    r.fiTID = readString(s, u"fiTID");
    r.fiAccountNumber = readString(s, u"fiAccountNumber");
    r.fiAccountType = readString(s, u"fiAccountType");
    r.payeeAlias = readString(s, u"payeeAlias");
    r.account = readString(s, u"account");
}

void Object2Entity(const OLBStatement& r, store::Object& mo) {
    assignString(mo, u"accountType", r.accountType);
    assignString(mo, u"fiAccountNumber", r.fiAccountNumber);
    assignString(mo, u"fiBID", r.fiBID);
    assignString(mo, u"fiFID", r.fiFID);
    assignString(mo, u"fiName", r.fiName);
    AssignIfChanged(mo, AmountText(r.ledgerBalance), u"ledgerBalance");
    AssignIfChanged(mo, DateObjectValue(r.ledgerDate), u"ledgerDate");
}

void Entity2Object(store::Object& mo, OLBStatement& r) {
    ObjectSource s(mo);
    r.ledgerBalance = ReadAmountText(s, u"ledgerBalance");
    r.ledgerDate = ReadDateObject(s, u"ledgerDate");
    r.accountType = readString(s, u"accountType");
    r.fiAccountNumber = readString(s, u"fiAccountNumber");
    r.fiBID = readString(s, u"fiBID");
    r.fiFID = readString(s, u"fiFID");
    r.fiName = readString(s, u"fiName");
}
