#include "transactions/TransRecordConvert.h"

#include "core/DebugLog.h"
#include "core/StoredAmount.h"
#include "records/RecNumLookup.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"

#include <array>

namespace {

// recNum2MO's questions asked of a store context.
class ContextRecNums {
public:
    using ObjectPtr = store::ObjectPtr;
    explicit ContextRecNums(store::Context& context) : m_context(context) {}

    ObjectPtr cachedObjectForRecNum(const QString& entity, int32_t recNum) {
        const store::ObjectId id =
            store::TFManagedObject::objectIDForRecNum(m_context.store(), quint32(recNum), entity);
        return id.isNull() ? nullptr : m_context.objectWithId(id);
    }
    bool isPublishingEditConnection() {
        store::TFCoreDataAccess* c = m_context.connection();
        return c && c->isEditConnection() && c->shouldPublishConnectionSave();
    }
    ObjectPtr registeredObjectWithRecNum(const QString& entity, int32_t recNum) {
        return store::TFCoreDataAccessHelper::registeredManagedObjectForTableID(
            entity, store::Predicate::format(QStringLiteral("recNum == %d"), {recNum}), m_context);
    }
    RecNumFetchResult<ObjectPtr> fetchWithRecNum(const QString& entity, int32_t recNum, int limit) {
        store::FetchRequest request(entity,
                                    store::Predicate::format(QStringLiteral("recNum == %d"), {recNum}));
        request.limit = limit;
        store::Error error;
        RecNumFetchResult<ObjectPtr> result;
        result.objects = m_context.fetch(request, &error);
        if (error.isSet()) {
            result.error = error.description();
        }
        return result;
    }
    ObjectPtr insertObject(const QString& entity, int32_t recNum, int16_t type) {
        ObjectPtr object = m_context.insert(entity);
        if (object) {
            object->setValue(u"recNum", recNum);
            object->setValue(u"type", type);
        }
        return object;
    }
    void log(const QString& text) { DebugNSPrint(text); }

private:
    store::Context& m_context;
};

store::Context* contextOf(store::Object* object) {
    return object ? object->context() : nullptr;
}

void setRelation(store::Object& object, QStringView key, const QString& entity, int32_t recNum) {
    store::Context* context = object.context();
    if (!context) {
        return;
    }
    const QVariant current = object.value(key);
    if (recNum == 0) {
        if (current.isValid()) {
            object.setValue(key, QVariant());
        }
        return;
    }
    if (current.isValid()) {
        // Unchanged when the object named already has the record number.
        if (store::ObjectPtr named = context->objectWithId(current.value<store::ObjectId>())) {
            if (named->fireFault() && named->value(u"recNum").toInt() == recNum) {
                return;
            }
        }
    }
    store::ObjectPtr target = RecNumToObject(entity, *context, recNum);
    object.setValue(key, target ? QVariant::fromValue(target->objectId()) : QVariant());
}

QString text(const store::Object& object, QStringView key) {
    const QVariant v = object.value(key);
    return v.isValid() && !v.isNull() ? v.toString() : EmptyText();
}

int32_t intValue(const store::Object& object, QStringView key) {
    return object.value(key).toInt();
}

bool boolValue(const store::Object& object, QStringView key) {
    return object.value(key).toBool();
}

BalType decimalValue(const store::Object& object, QStringView key, BalKind kind) {
    const QVariant v = object.value(key);
    if (!v.isValid() || v.isNull()) {
        BalType empty;
        if (kind == kBalQty) {
            empty.SetEmptyQty();
        } else {
            empty.SetEmptyDollar();
        }
        return empty;
    }
    return DecimalToBal(v.value<store::Decimal>(), kind);
}

BalType textAmount(const store::Object& object, QStringView key) {
    BalType amount;
    cdStringToBalType(text(object, key), &amount);
    return amount;
}

void assignDecimal(store::Object& object, QStringView key, const BalType& amount) {
    const store::Decimal value = BalToDecimal(amount);
    const QVariant current = object.value(key);
    if (current.isValid() && !current.isNull()) {
        const store::Decimal was = current.value<store::Decimal>();
        // NaN equals only NaN; numbers by value.
        if (was.isNaN() == value.isNaN() && was == value) {
            return;
        }
    }
    object.setValue(key, QVariant::fromValue(value));
}

void assignDate(store::Object& object, QStringView key, DateType date) {
    if (DateFromStore(object.value(key)) == date && object.value(key).isValid()) {
        return;
    }
    object.setValue(key, DateToStore(date));
}

const std::array<QString, 5> kAddrKeys = {QStringLiteral("addr0"), QStringLiteral("addr1"),
                                          QStringLiteral("addr2"), QStringLiteral("addr3"),
                                          QStringLiteral("addr4")};
const std::array<QString, 5> kShipToKeys = {QStringLiteral("shipTo0"), QStringLiteral("shipTo1"),
                                            QStringLiteral("shipTo2"), QStringLiteral("shipTo3"),
                                            QStringLiteral("shipTo4")};

QString custFieldKey(int i) {
    return QStringLiteral("custFieldData%1").arg(i);
}

} // namespace

// ---- Values

store::Decimal BalToDecimal(const BalType& amount) {
    const DecimalNumber n = amount.asNSDecimalNumber();
    if (n.IsNaN()) {
        return store::Decimal::nan();
    }
    qint64 mantissa = qint64(n.mantissa);
    int exponent = n.exponent;
    while (exponent > 0) {
        mantissa *= 10;
        --exponent;
    }
    return store::Decimal(n.negative ? -mantissa : mantissa, -exponent);
}

BalType DecimalToBal(const store::Decimal& value, BalKind kind) {
    if (value.isNaN()) {
        return NSDecimalNumber2Bal(DecimalNumber::NotANumber(), kind);
    }
    const qint64 m = value.mantissa();
    const DecimalNumber n =
        DecimalNumber::Make(uint64_t(m < 0 ? -m : m), static_cast<int16_t>(-value.scale()), m < 0);
    return NSDecimalNumber2Bal(n, kind);
}

QDateTime DateToStore(DateType date) {
    return date.ToNormalizedNSDate();
}

DateType DateFromStore(const QVariant& value) {
    DateType date;
    if (value.isValid() && !value.isNull()) {
        date.Set(value.toDateTime());
    }
    return date;
}

store::ObjectPtr RecNumToObject(const QString& entity, store::Context& context, int32_t recNum) {
    ContextRecNums adapter(context);
    return recNum2MO(entity, adapter, recNum);
}

int32_t RelatedRecNum(store::Object& object, QStringView toOne) {
    store::ObjectPtr related = object.toOne(toOne);
    if (!related || !related->fireFault()) {
        return 0;
    }
    return related->value(u"recNum").toInt();
}

void AssignIfChanged(store::Object& object, QStringView key, const QVariant& value) {
    const QVariant current = object.value(key);
    if (current.isValid() == value.isValid() && current == value) {
        return;
    }
    object.setValue(key, value);
}

// ---- Master

void Master_Object2Entity(const Master& r, store::Object* object) {
    if (!object || !contextOf(object)) {
        return;
    }
    store::Object& o = *object;
    AssignIfChanged(o, u"transNum", r.transNum);
    AssignIfChanged(o, u"timeStamp", r.timeStamp);
    AssignIfChanged(o, u"modTime", r.modTime);
    assignDate(o, u"date", r.date);
    AssignIfChanged(o, u"refDoc", r.refDoc);
    for (int i = 0; i < 5; ++i) {
        AssignIfChanged(o, kAddrKeys[size_t(i)], r.addr[size_t(i)]);
        AssignIfChanged(o, kShipToKeys[size_t(i)], r.shipTo[size_t(i)]);
    }
    AssignIfChanged(o, u"fob", r.fob);
    AssignIfChanged(o, u"invTitle", r.invTitle);
    setRelation(o, u"termsMO", QStringLiteral("paymentTerms"), r.terms);
    setRelation(o, u"repMO", QStringLiteral("names"), r.rep);
    setRelation(o, u"dunningMemoMO", QStringLiteral("memos"), r.dunningMemo);
    setRelation(o, u"viaMO", QStringLiteral("shipTypes"), r.via);
    setRelation(o, u"templateMO", QStringLiteral("formTemplate"), r.template_);
    const QString lineEntity = o.entityName() == QLatin1String("memTxnMasters")
                                   ? QStringLiteral("memTxnTargs")
                                   : QStringLiteral("targs");
    setRelation(o, u"firstTargMO", lineEntity, r.firstTarg);
    assignDate(o, u"shipDate", r.shipDate);
    AssignIfChanged(o, u"other1", r.other1);
    AssignIfChanged(o, u"progInvEstModTime", r.progInvEstModTime);
    AssignIfChanged(o, u"custPhone", r.custPhone);
    AssignIfChanged(o, u"custFax", r.custFax);
    AssignIfChanged(o, u"custAltPhone", r.custAltPhone);
    AssignIfChanged(o, u"custContact", r.custContact);
    AssignIfChanged(o, u"custAltContact", r.custAltContact);
    AssignIfChanged(o, u"custEmail", r.custEmail);
    AssignIfChanged(o, u"custCcEmail", r.custCcEmail);
    AssignIfChanged(o, u"sourceDoc", r.sourceDoc);
    AssignIfChanged(o, u"oneTimeMsg", r.oneTimeMsg);
    for (int i = 0; i < 15; ++i) {
        AssignIfChanged(o, custFieldKey(i), r.custFieldData[size_t(i)]);
    }
    AssignIfChanged(o, u"fiTID", r.fiTID);
    AssignIfChanged(o, u"fiAccountType", r.fiAccountType);
    AssignIfChanged(o, u"fiAccountNumber", r.fiAccountNumber);
    AssignIfChanged(o, u"fiBID", r.fiBID);
    AssignIfChanged(o, u"fiTID2", r.fiTID2);
    AssignIfChanged(o, u"fiAccountType2", r.fiAccountType2);
    AssignIfChanged(o, u"fiAccountNumber2", r.fiAccountNumber2);
    AssignIfChanged(o, u"fiBID2", r.fiBID2);
    AssignIfChanged(o, u"numItemTargets", int(r.numItemTargets));
    assignDate(o, u"payPeriodEnd", r.payPeriodEnd);
    assignDate(o, u"payPeriodBegin", r.payPeriodBegin);
    AssignIfChanged(o, u"sickAccrued", balTypeToCDString(&r.sickAccrued));
    AssignIfChanged(o, u"vacAccrued", balTypeToCDString(&r.vacAccrued));
    AssignIfChanged(o, u"noIncDoc", r.noIncDoc);
    AssignIfChanged(o, u"nameIsTaxable", r.nameIsTaxable);
    AssignIfChanged(o, u"isOldTaxTrans", r.isOldTaxTrans);
    AssignIfChanged(o, u"condensed", r.condensed);
    AssignIfChanged(o, u"isRefund", r.isRefund);
    AssignIfChanged(o, u"toPrint", r.toPrint);
    AssignIfChanged(o, u"toEmail", r.toEmail);
    AssignIfChanged(o, u"isActive", r.isActive);
    AssignIfChanged(o, u"doNotMatch", r.doNotMatch);
    AssignIfChanged(o, u"doNotMatch2", r.doNotMatch2);
}

void Master_Entity2Object(store::Object& o, Master& r) {
    r.recNum = intValue(o, u"recNum");
    r.transNum = intValue(o, u"transNum");
    r.timeStamp = intValue(o, u"timeStamp");
    r.modTime = intValue(o, u"modTime");
    r.date = DateFromStore(o.value(u"date"));
    r.refDoc = text(o, u"refDoc");
    for (int i = 0; i < 5; ++i) {
        r.addr[size_t(i)] = text(o, kAddrKeys[size_t(i)]);
        r.shipTo[size_t(i)] = text(o, kShipToKeys[size_t(i)]);
    }
    r.fob = text(o, u"fob");
    r.invTitle = text(o, u"invTitle");
    r.terms = int16_t(RelatedRecNum(o, u"termsMO"));
    r.rep = int16_t(RelatedRecNum(o, u"repMO"));
    r.dunningMemo = int16_t(RelatedRecNum(o, u"dunningMemoMO"));
    r.via = int16_t(RelatedRecNum(o, u"viaMO"));
    r.template_ = RelatedRecNum(o, u"templateMO");
    r.firstTarg = RelatedRecNum(o, u"firstTargMO");
    r.shipDate = DateFromStore(o.value(u"shipDate"));
    r.other1 = text(o, u"other1");
    r.progInvEstModTime = intValue(o, u"progInvEstModTime");
    r.custPhone = text(o, u"custPhone");
    r.custFax = text(o, u"custFax");
    r.custAltPhone = text(o, u"custAltPhone");
    r.custContact = text(o, u"custContact");
    r.custAltContact = text(o, u"custAltContact");
    r.custEmail = text(o, u"custEmail");
    r.custCcEmail = text(o, u"custCcEmail");
    r.sourceDoc = text(o, u"sourceDoc");
    r.oneTimeMsg = text(o, u"oneTimeMsg");
    for (int i = 0; i < 15; ++i) {
        r.custFieldData[size_t(i)] = text(o, custFieldKey(i));
    }
    r.fiTID = text(o, u"fiTID");
    r.fiAccountType = text(o, u"fiAccountType");
    r.fiAccountNumber = text(o, u"fiAccountNumber");
    r.fiBID = text(o, u"fiBID");
    r.fiTID2 = text(o, u"fiTID2");
    r.fiAccountType2 = text(o, u"fiAccountType2");
    r.fiAccountNumber2 = text(o, u"fiAccountNumber2");
    r.fiBID2 = text(o, u"fiBID2");
    r.numItemTargets = uint16_t(intValue(o, u"numItemTargets"));
    r.payPeriodEnd = DateFromStore(o.value(u"payPeriodEnd"));
    r.payPeriodBegin = DateFromStore(o.value(u"payPeriodBegin"));
    r.sickAccrued = textAmount(o, u"sickAccrued");
    r.vacAccrued = textAmount(o, u"vacAccrued");
    r.noIncDoc = boolValue(o, u"noIncDoc");
    r.nameIsTaxable = boolValue(o, u"nameIsTaxable");
    r.isOldTaxTrans = boolValue(o, u"isOldTaxTrans");
    r.condensed = boolValue(o, u"condensed");
    r.isRefund = boolValue(o, u"isRefund");
    r.toPrint = boolValue(o, u"toPrint");
    r.toEmail = boolValue(o, u"toEmail");
    r.isActive = boolValue(o, u"isActive");
    r.doNotMatch = boolValue(o, u"doNotMatch");
    r.doNotMatch2 = boolValue(o, u"doNotMatch2");
}

// ---- Target

void Target_Object2Entity(const Target& r, store::Object* object) {
    if (!object || !contextOf(object)) {
        return;
    }
    store::Object& o = *object;
    const bool memorized = o.entityName() == QLatin1String("memTxnTargs");
    assignDate(o, u"date", r.date);
    assignDate(o, u"dueDate", r.dueDate);
    AssignIfChanged(o, u"unitPrice", balTypeToCDString(&r.unitPrice));
    assignDecimal(o, u"amount", r.amount);
    assignDecimal(o, u"quantity", r.quantity);
    assignDecimal(o, u"openBalance", r.openBalance);
    assignDecimal(o, u"openQty", r.openQty);
    AssignIfChanged(o, u"vatAmount", balTypeToCDString(&r.vatAmount));
    AssignIfChanged(o, u"markup", balTypeToCDString(&r.markup));
    AssignIfChanged(o, u"nomTotal", balTypeToCDString(&r.nomTotal));
    AssignIfChanged(o, u"yearToDate", balTypeToCDString(&r.yearToDate));
    AssignIfChanged(o, u"wageBase", balTypeToCDString(&r.wageBase));
    assignDecimal(o, u"cogsAmount", r.cogsAmount);
    AssignIfChanged(o, u"documentNum", r.documentNum);
    AssignIfChanged(o, u"document", r.document);
    AssignIfChanged(o, u"memo", r.memo);
    AssignIfChanged(o, u"uom", r.uom);
    AssignIfChanged(o, u"other2", r.other2);
    AssignIfChanged(o, u"other3", r.other3);
    for (int i = 0; i < 5; ++i) {
        AssignIfChanged(o, custFieldKey(i), r.custFieldData[size_t(i)]);
    }
    setRelation(o, u"accntMO", QStringLiteral("accounts"), r.accnt);
    setRelation(o, u"masterMO", memorized ? QStringLiteral("memTxnMasters") : QStringLiteral("masters"),
                r.master);
    AssignIfChanged(o, u"clas", int(r.clas));
    setRelation(o, u"nameMO", QStringLiteral("names"), r.name);
    setRelation(o, u"itemMO", QStringLiteral("items"), r.item);
    setRelation(o, u"payMethMO", QStringLiteral("payMethods"), r.payMeth);
    AssignIfChanged(o, u"thisTarg", r.thisTarg);
    AssignIfChanged(o, u"nextTarg", r.nextTarg);
    setRelation(o, u"siblingAccntMO", QStringLiteral("accounts"), r.siblingAccnt);
    setRelation(o, u"siblingNameMO", QStringLiteral("names"), r.siblingName);
    AssignIfChanged(o, u"view", int(r.view));
    AssignIfChanged(o, u"vatCode", int(r.vatCode));
    assignDate(o, u"latestLinkDate", r.latestLinkDate);
    assignDate(o, u"serviceDate", r.serviceDate);
    assignDate(o, u"billedDate", r.billedDate);
    assignDate(o, u"thruDate", r.thruDate);
    if (!memorized) {
        AssignIfChanged(o, u"reconcileDate", r.reconcileDate.isNull() ? DistantPast() : r.reconcileDate);
        AssignIfChanged(o, u"itemFromEst", r.itemFromEst);
    }
    AssignIfChanged(o, u"payItem", int(r.payItem));
    AssignIfChanged(o, u"isReimb", int(r.isReimb));
    AssignIfChanged(o, u"cleared", int(r.cleared));
    AssignIfChanged(o, u"isAppliedDiscount", r.isAppliedDiscount);
    AssignIfChanged(o, u"manualVat", r.manualVat);
    AssignIfChanged(o, u"isEstimate", r.isEstimate);
    AssignIfChanged(o, u"isVatPurchase", r.isVatPurchase);
    AssignIfChanged(o, u"isBeginBal", r.isBeginBal);
    AssignIfChanged(o, u"hasPayItem", r.hasPayItem);
    AssignIfChanged(o, u"isFinChrg", r.isFinChrg);
    AssignIfChanged(o, u"isItemRcpt", r.isItemRcpt);
    AssignIfChanged(o, u"received", r.received);
    AssignIfChanged(o, u"isValAdj", r.isValAdj);
    AssignIfChanged(o, u"isReceipt", r.isReceipt);
    AssignIfChanged(o, u"isPurchOrd", r.isPurchOrd);
    AssignIfChanged(o, u"isSale", r.isSale);
    AssignIfChanged(o, u"isVat", r.isVat);
    AssignIfChanged(o, u"transIsArOrAp", r.transIsArOrAp);
    AssignIfChanged(o, u"isPurchase", r.isPurchase);
    AssignIfChanged(o, u"isTaxable", r.isTaxable);
    AssignIfChanged(o, u"noPost", r.noPost);
    AssignIfChanged(o, u"toPrint", r.toPrint);
    AssignIfChanged(o, u"isDeposited", r.isDeposited);
    AssignIfChanged(o, u"isDiscount", r.isDiscount);
    AssignIfChanged(o, u"isTransTax", r.isTransTax);
    AssignIfChanged(o, u"isSplit", r.isSplit);
    AssignIfChanged(o, u"isSource", r.isSource);
    AssignIfChanged(o, u"paid", r.paid);
    AssignIfChanged(o, u"usesBilledDate", r.usesBilledDate);
    AssignIfChanged(o, u"overridden", r.overridden);
    AssignIfChanged(o, u"liabCarryover", r.liabCarryover);
    AssignIfChanged(o, u"majorPayItem", r.majorPayItem);
    AssignIfChanged(o, u"unrecordedLiab", r.unrecordedLiab);
    AssignIfChanged(o, u"minorPayItem", r.minorPayItem);
    AssignIfChanged(o, u"manuallyClosed", r.manuallyClosed);
    AssignIfChanged(o, u"dontPrintTarg", r.dontPrintTarg);
    AssignIfChanged(o, u"toEmail", r.toEmail);
    AssignIfChanged(o, u"isActive", r.isActive);
    AssignIfChanged(o, u"isLCB", r.isLCB);
    AssignIfChanged(o, u"isCCFee", r.isCCFee);
}

void Target_Entity2Object(store::Object& o, Target& r) {
    const bool memorized = o.entityName() == QLatin1String("memTxnTargs");
    r.recNum = intValue(o, u"recNum");
    r.date = DateFromStore(o.value(u"date"));
    r.dueDate = DateFromStore(o.value(u"dueDate"));
    r.unitPrice = textAmount(o, u"unitPrice");
    r.amount = decimalValue(o, u"amount", kBalDollar);
    r.quantity = decimalValue(o, u"quantity", kBalQty);
    r.openBalance = decimalValue(o, u"openBalance", kBalDollar);
    r.openQty = decimalValue(o, u"openQty", kBalQty);
    r.vatAmount = textAmount(o, u"vatAmount");
    r.markup = textAmount(o, u"markup");
    r.nomTotal = textAmount(o, u"nomTotal");
    r.yearToDate = textAmount(o, u"yearToDate");
    r.wageBase = textAmount(o, u"wageBase");
    r.cogsAmount = decimalValue(o, u"cogsAmount", kBalDollar);
    r.documentNum = intValue(o, u"documentNum");
    r.document = text(o, u"document");
    r.memo = text(o, u"memo");
    r.uom = text(o, u"uom");
    r.other2 = text(o, u"other2");
    r.other3 = text(o, u"other3");
    for (int i = 0; i < 5; ++i) {
        r.custFieldData[size_t(i)] = text(o, custFieldKey(i));
    }
    r.accnt = int16_t(RelatedRecNum(o, u"accntMO"));
    r.master = RelatedRecNum(o, u"masterMO");
    r.clas = int16_t(intValue(o, u"clas"));
    r.name = int16_t(RelatedRecNum(o, u"nameMO"));
    r.item = int16_t(RelatedRecNum(o, u"itemMO"));
    r.payMeth = int16_t(RelatedRecNum(o, u"payMethMO"));
    r.thisTarg = intValue(o, u"thisTarg");
    r.nextTarg = intValue(o, u"nextTarg");
    r.siblingAccnt = int16_t(RelatedRecNum(o, u"siblingAccntMO"));
    r.siblingName = int16_t(RelatedRecNum(o, u"siblingNameMO"));
    r.view = int16_t(intValue(o, u"view"));
    r.vatCode = int16_t(intValue(o, u"vatCode"));
    r.latestLinkDate = DateFromStore(o.value(u"latestLinkDate"));
    r.serviceDate = DateFromStore(o.value(u"serviceDate"));
    r.billedDate = DateFromStore(o.value(u"billedDate"));
    r.thruDate = DateFromStore(o.value(u"thruDate"));
    if (!memorized) {
        const QVariant reconciled = o.value(u"reconcileDate");
        r.reconcileDate =
            reconciled.isValid() && !reconciled.isNull() ? reconciled.toDateTime() : DistantPast();
        r.itemFromEst = boolValue(o, u"itemFromEst");
    }
    r.payItem = int16_t(intValue(o, u"payItem"));
    r.isReimb = int16_t(intValue(o, u"isReimb"));
    r.cleared = uint8_t(intValue(o, u"cleared"));
    r.isAppliedDiscount = boolValue(o, u"isAppliedDiscount");
    r.manualVat = boolValue(o, u"manualVat");
    r.isEstimate = boolValue(o, u"isEstimate");
    r.isVatPurchase = boolValue(o, u"isVatPurchase");
    r.isBeginBal = boolValue(o, u"isBeginBal");
    r.hasPayItem = boolValue(o, u"hasPayItem");
    r.isFinChrg = boolValue(o, u"isFinChrg");
    r.isItemRcpt = boolValue(o, u"isItemRcpt");
    r.received = boolValue(o, u"received");
    r.isValAdj = boolValue(o, u"isValAdj");
    r.isReceipt = boolValue(o, u"isReceipt");
    r.isPurchOrd = boolValue(o, u"isPurchOrd");
    r.isSale = boolValue(o, u"isSale");
    r.isVat = boolValue(o, u"isVat");
    r.transIsArOrAp = boolValue(o, u"transIsArOrAp");
    r.isPurchase = boolValue(o, u"isPurchase");
    r.isTaxable = boolValue(o, u"isTaxable");
    r.noPost = boolValue(o, u"noPost");
    r.toPrint = boolValue(o, u"toPrint");
    r.isDeposited = boolValue(o, u"isDeposited");
    r.isDiscount = boolValue(o, u"isDiscount");
    r.isTransTax = boolValue(o, u"isTransTax");
    r.isSplit = boolValue(o, u"isSplit");
    r.isSource = boolValue(o, u"isSource");
    r.paid = boolValue(o, u"paid");
    r.usesBilledDate = boolValue(o, u"usesBilledDate");
    r.overridden = boolValue(o, u"overridden");
    r.liabCarryover = boolValue(o, u"liabCarryover");
    r.majorPayItem = boolValue(o, u"majorPayItem");
    r.unrecordedLiab = boolValue(o, u"unrecordedLiab");
    r.minorPayItem = boolValue(o, u"minorPayItem");
    r.manuallyClosed = boolValue(o, u"manuallyClosed");
    r.dontPrintTarg = boolValue(o, u"dontPrintTarg");
    r.toEmail = boolValue(o, u"toEmail");
    r.isActive = boolValue(o, u"isActive");
    r.isLCB = boolValue(o, u"isLCB");
    r.isCCFee = boolValue(o, u"isCCFee");
}

// ---- Link

namespace {
bool linkAmountIsQuantity(int16_t type) {
    return type == 15 || type == 18;
}
} // namespace

void Link_Object2Entity(const Link& l, store::Object* object) {
    if (!object || !contextOf(object)) {
        return;
    }
    store::Object& o = *object;
    AssignIfChanged(o, u"type", int(l.type));
    const BalType amount = l.amount ? l.amount->bal() : BalType();
    assignDecimal(o, u"amount", amount);
    AssignIfChanged(o, u"date", l.date.isNull() ? DistantPast() : l.date);
    AssignIfChanged(o, u"mOne", int(l.mOne));
    AssignIfChanged(o, u"mTwo", int(l.mTwo));
    AssignIfChanged(o, u"sibling", int(l.sibling));
    AssignIfChanged(o, u"secondary", l.secondary);
    AssignIfChanged(o, u"direct", l.direct);
    AssignIfChanged(o, u"tOneIsSource", l.tOneIsSource);
    AssignIfChanged(o, u"billCredPrinted", l.billCredPrinted);
    setRelation(o, u"tOneMO", QStringLiteral("targs"), int32_t(l.tOne));
    setRelation(o, u"tTwoMO", QStringLiteral("targs"), int32_t(l.tTwo));
}

void Link_Entity2Object(store::Object& o, Link& l) {
    l.recNum = intValue(o, u"recNum");
    l.type = int16_t(intValue(o, u"type"));
    l.amount =
        RecordAmounts::make(decimalValue(o, u"amount", linkAmountIsQuantity(l.type) ? kBalQty : kBalDollar));
    const QVariant date = o.value(u"date");
    l.date = date.isValid() && !date.isNull() && date.toDateTime() != DistantPast() ? date.toDateTime()
                                                                                    : QDateTime();
    l.mOne = uint32_t(intValue(o, u"mOne"));
    l.mTwo = uint32_t(intValue(o, u"mTwo"));
    l.sibling = uint32_t(intValue(o, u"sibling"));
    l.secondary = boolValue(o, u"secondary");
    l.direct = boolValue(o, u"direct");
    l.tOneIsSource = boolValue(o, u"tOneIsSource");
    l.billCredPrinted = boolValue(o, u"billCredPrinted");
    l.tOne = uint32_t(RelatedRecNum(o, u"tOneMO"));
    l.tTwo = uint32_t(RelatedRecNum(o, u"tTwoMO"));
}
