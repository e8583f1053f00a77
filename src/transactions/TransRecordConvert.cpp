/*
 * Copies transaction headers, lines and links between their records in memory and the objects of
 * the store. Tables pair each attribute key with a record member, and the same tables drive
 * writing and reading. Writing skips values that have not changed and turns record numbers into
 * to-one relations; reading turns the relations back into numbers. The reading templates serve
 * live objects as well as committed-values dictionaries, which DictSource dresses up as objects. A
 * line written before its header exists is noted in the context, and TieWaitingLinesToMaster
 * connects it once the header is there.
 */
#include "transactions/TransRecordConvert.h"

#include "core/DebugLog.h"
#include "core/StoredAmount.h"
#include "records/RecNumLookup.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"

#include <array>

namespace {

// Key in the context's userInfo for a map from a header's record number, as text, to the object
// IDs of the lines waiting for it. Target_Object2Entity fills it and TieWaitingLinesToMaster
// empties it.
const QString kPendingMasterTiesKey = QStringLiteral("TFLinesWaitingForTheirHeader");

// recNum2MO's questions asked of a store context.
class ContextRecNums {
public:
    using ObjectPtr = store::ObjectPtr;
    explicit ContextRecNums(store::Context& context) : m_context(context) {}

    ObjectPtr cachedObjectForRecNum(const QString& entity, int32_t recNum) {
        // Goes through the store's own map from record number to object ID, so no fetch request is
        // made here; a null ID means the number is not known there.
        const store::ObjectId id =
            store::TFManagedObject::objectIDForRecNum(m_context.store(), quint32(recNum), entity);
        return id.isNull() ? nullptr : m_context.objectWithId(id);
    }
    bool isPublishingEditConnection() {
        store::TFCoreDataAccess* c = m_context.connection();
        // A context without a connection answers false.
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
        // A failed fetch hands its description on in the result, so the caller can tell it from a
        // fetch that found nothing.
        if (error.isSet()) {
            result.error = error.description();
        }
        return result;
    }
    ObjectPtr insertObject(const QString& entity, int32_t recNum, int16_t type) {
        ObjectPtr object = m_context.insert(entity);
        // Number and type are set straight after the insert, so the new object can be found by its
        // record number. A failed insert is returned as null.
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

// Points a to-one relation at the object with the given record number. 0 clears the relation, and
// so does a number for which no object is found; Target_Object2Entity relies on the latter to
// notice a header that is not there yet.
void setRelation(store::Object& object, QStringView key, const QString& entity, int32_t recNum) {
    store::Context* context = object.context();
    if (!context) {
        return;
    }
    const QVariant current = object.value(key);
    if (recNum == 0) {
        // Clears only what is set, so an object without the relation is not written to.
        if (current.isValid()) {
            object.setValue(key, QVariant());
        }
        return;
    }
    if (current.isValid()) {
        // Unchanged when the object named already has the record number.
        if (store::ObjectPtr named = context->objectWithId(current.value<store::ObjectId>())) {
            // An object that cannot be loaded any more counts as a different one, and the lookup
            // below runs again.
            if (named->fireFault() && named->value(u"recNum").toInt() == recNum) {
                return;
            }
        }
    }
    store::ObjectPtr target = RecNumToObject(entity, *context, recNum);
    object.setValue(key, target ? QVariant::fromValue(target->objectId()) : QVariant());
}

// A committed-values dictionary read as its object would be: to-ones hold object IDs, whose record
// numbers come from the committed values when the map has them (the object may be gone after the
// save), else from the context's object.
class DictSource {
public:
    // Holds a reference to the values, not a copy, so the dictionary must outlive this object. The
    // committed map and the context may both be null.
    DictSource(const QVariantMap& values, const CommittedValuesMap* committed, store::Context* context,
               QString entity)
        : m_values(values), m_committed(committed), m_context(context), m_entity(std::move(entity)) {}

    QVariant value(QStringView key) const { return m_values.value(key.toString()); }
    const QString& entityName() const { return m_entity; }
    // Gives 0 for a missing relation, a value that is not an object ID, a null ID, or an object
    // that neither the committed map nor the context can supply.
    int32_t related(QStringView key) const {
        const QVariant v = value(key);
        if (!v.isValid() || !v.canConvert<store::ObjectId>()) {
            return 0;
        }
        const store::ObjectId id = v.value<store::ObjectId>();
        if (id.isNull()) {
            return 0;
        }
        if (m_committed) {
            const auto it = m_committed->constFind(id);
            if (it != m_committed->constEnd()) {
                return it->value(QStringLiteral("recNum")).toInt();
            }
        }
        if (!m_context) {
            return 0;
        }
        store::ObjectPtr o = m_context->objectWithId(id);
        return o && o->fireFault() ? o->value(u"recNum").toInt() : 0;
    }

private:
    const QVariantMap& m_values;
    const CommittedValuesMap* m_committed;
    store::Context* m_context;
    QString m_entity;
};

// The two overloads let one template read relations from an object and from a dictionary alike.
int32_t relatedOf(store::Object& object, QStringView key) {
    return RelatedRecNum(object, key);
}
int32_t relatedOf(const DictSource& source, QStringView key) {
    return source.related(key);
}

// A missing attribute and a null one both read as EmptyText(), so callers need not tell them
// apart.
template <class Src>
QString text(const Src& object, QStringView key) {
    const QVariant v = object.value(key);
    return v.isValid() && !v.isNull() ? v.toString() : EmptyText();
}

template <class Src>
int32_t intValue(const Src& object, QStringView key) {
    return object.value(key).toInt();
}

template <class Src>
bool boolValue(const Src& object, QStringView key) {
    return object.value(key).toBool();
}

// A missing value becomes an empty amount of the requested kind instead of a zero. The kind comes
// from the caller, as the stored number does not say whether it is money or a quantity.
template <class Src>
BalType decimalValue(const Src& object, QStringView key, BalKind kind) {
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

template <class Src>
BalType textAmount(const Src& object, QStringView key) {
    BalType amount;
    cdStringToBalType(text(object, key), &amount);
    return amount;
}

// Writes when the attribute is missing or differs in value. An attribute that is not set yet is
// written even if the amount is empty.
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
    // Compares as DateType, so a stored value that gives the same date is left alone. The second
    // test is needed because a missing value reads as the default date and would otherwise pass
    // for an equal one.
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
    // NaN has no mantissa to carry over, so it is passed on as the store's own NaN before the
    // digits are touched.
    const DecimalNumber n = amount.asNSDecimalNumber();
    if (n.IsNaN()) {
        return store::Decimal::nan();
    }
    qint64 mantissa = qint64(n.mantissa);
    int exponent = n.exponent;
    // The store's number takes a scale, the count of decimal places, which is the negated
    // exponent. A positive exponent is therefore multiplied out first: 5 with exponent 2 becomes
    // 500 with scale 0, while 125 with exponent -1 becomes 125 with scale 1, which is 12.5.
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
    // Splits the sign off, since the target keeps it apart from the mantissa: -1250 with scale 2
    // becomes 1250, exponent -2, negative, which is -12.50.
    const qint64 m = value.mantissa();
    const DecimalNumber n =
        DecimalNumber::Make(uint64_t(m < 0 ? -m : m), static_cast<int16_t>(-value.scale()), m < 0);
    return NSDecimalNumber2Bal(n, kind);
}

QDateTime DateToStore(DateType date) {
    return date.ToNormalizedNSDate();
}

DateType DateFromStore(const QVariant& value) {
    // A missing or null value leaves the date as it is constructed.
    DateType date;
    if (value.isValid() && !value.isNull()) {
        date.Set(value.toDateTime());
    }
    return date;
}

store::ObjectPtr RecNumToObject(const QString& entity, store::Context& context, int32_t recNum) {
    // The adapter lives for this one call; it keeps a reference to the context and nothing else.
    ContextRecNums adapter(context);
    return recNum2MO(entity, adapter, recNum);
}

// Gives 0 both when the relation is not set and when the related object cannot be loaded, so 0 in
// a record means "no entry".
int32_t RelatedRecNum(store::Object& object, QStringView toOne) {
    store::ObjectPtr related = object.toOne(toOne);
    if (!related || !related->fireFault()) {
        return 0;
    }
    return related->value(u"recNum").toInt();
}

void AssignIfChanged(store::Object& object, QStringView key, const QVariant& value) {
    const QVariant current = object.value(key);
    // Validity is compared as well, so an attribute that was never set is still written when its
    // new value would compare equal to an unset one. Skipping equal values keeps unchanged objects
    // from being written to.
    if (current.isValid() == value.isValid() && current == value) {
        return;
    }
    object.setValue(key, value);
}

// ---- Field tables: the attributes that copy one to one, by kind

namespace {

// One row serves both directions: the writing and the reading code loop over the same table, so
// adding a row makes a field stored and loaded together. The key must be the attribute's name in
// the store, and the member's type decides which table a row belongs in.
template <class Record, class Value>
struct Field {
    const char16_t* key;
    Value Record::*member;
};

const Field<Master, QString> kMasterTexts[] = {
    {u"refDoc", &Master::refDoc},
    {u"fob", &Master::fob},
    {u"invTitle", &Master::invTitle},
    {u"other1", &Master::other1},
    {u"custPhone", &Master::custPhone},
    {u"custFax", &Master::custFax},
    {u"custAltPhone", &Master::custAltPhone},
    {u"custContact", &Master::custContact},
    {u"custAltContact", &Master::custAltContact},
    {u"custEmail", &Master::custEmail},
    {u"custCcEmail", &Master::custCcEmail},
    {u"sourceDoc", &Master::sourceDoc},
    {u"oneTimeMsg", &Master::oneTimeMsg},
    {u"fiTID", &Master::fiTID},
    {u"fiAccountType", &Master::fiAccountType},
    {u"fiAccountNumber", &Master::fiAccountNumber},
    {u"fiBID", &Master::fiBID},
    {u"fiTID2", &Master::fiTID2},
    {u"fiAccountType2", &Master::fiAccountType2},
    {u"fiAccountNumber2", &Master::fiAccountNumber2},
    {u"fiBID2", &Master::fiBID2},
};
const Field<Master, bool> kMasterFlags[] = {
    {u"noIncDoc", &Master::noIncDoc},
    {u"nameIsTaxable", &Master::nameIsTaxable},
    {u"isOldTaxTrans", &Master::isOldTaxTrans},
    {u"condensed", &Master::condensed},
    {u"isRefund", &Master::isRefund},
    {u"toPrint", &Master::toPrint},
    {u"toEmail", &Master::toEmail},
    {u"isActive", &Master::isActive},
    {u"doNotMatch", &Master::doNotMatch},
    {u"doNotMatch2", &Master::doNotMatch2},
};
const Field<Master, int32_t> kMasterNumbers[] = {
    {u"transNum", &Master::transNum},
    {u"timeStamp", &Master::timeStamp},
    {u"modTime", &Master::modTime},
    {u"progInvEstModTime", &Master::progInvEstModTime},
};
const Field<Master, DateType> kMasterDates[] = {
    {u"date", &Master::date},
    {u"shipDate", &Master::shipDate},
    {u"payPeriodEnd", &Master::payPeriodEnd},
    {u"payPeriodBegin", &Master::payPeriodBegin},
};
// These amounts are stored as text: balTypeToCDString writes them and cdStringToBalType reads them
// back.
const Field<Master, BalType> kMasterTextAmounts[] = {
    {u"sickAccrued", &Master::sickAccrued},
    {u"vacAccrued", &Master::vacAccrued},
};

// The members belong to TargetFields, the part that Target shares; a Target can be passed wherever
// these tables are used.
const Field<TargetFields, QString> kTargetTexts[] = {
    {u"document", &TargetFields::document}, {u"memo", &TargetFields::memo},     {u"uom", &TargetFields::uom},
    {u"other2", &TargetFields::other2},     {u"other3", &TargetFields::other3},
};
const Field<TargetFields, DateType> kTargetDates[] = {
    {u"date", &TargetFields::date},
    {u"dueDate", &TargetFields::dueDate},
    {u"latestLinkDate", &TargetFields::latestLinkDate},
    {u"serviceDate", &TargetFields::serviceDate},
    {u"billedDate", &TargetFields::billedDate},
    {u"thruDate", &TargetFields::thruDate},
};
const Field<TargetFields, BalType> kTargetTextAmounts[] = {
    {u"unitPrice", &TargetFields::unitPrice},   {u"vatAmount", &TargetFields::vatAmount},
    {u"markup", &TargetFields::markup},         {u"nomTotal", &TargetFields::nomTotal},
    {u"yearToDate", &TargetFields::yearToDate}, {u"wageBase", &TargetFields::wageBase},
};
// Amounts stored as numbers need their kind in the row, because reading has to rebuild money or a
// quantity from a bare number.
struct DecimalField {
    const char16_t* key;
    BalType TargetFields::*member;
    BalKind kind;
};
const DecimalField kTargetDecimals[] = {
    {u"amount", &TargetFields::amount, kBalDollar},           {u"quantity", &TargetFields::quantity, kBalQty},
    {u"openBalance", &TargetFields::openBalance, kBalDollar}, {u"openQty", &TargetFields::openQty, kBalQty},
    {u"cogsAmount", &TargetFields::cogsAmount, kBalDollar},
};
// 16-bit members are widened to int for the store and cast back on reading, so they are written
// with numbers() and not with values().
const Field<TargetFields, int16_t> kTargetShorts[] = {
    {u"clas", &TargetFields::clas},       {u"view", &TargetFields::view},
    {u"vatCode", &TargetFields::vatCode}, {u"payItem", &TargetFields::payItem},
    {u"isReimb", &TargetFields::isReimb},
};
// Includes nextTarg, the chain that ReadTrans follows from line to line. It is a plain number, not
// a relation, so a line can name a successor that is not written yet.
const Field<TargetFields, int32_t> kTargetNumbers[] = {
    {u"documentNum", &TargetFields::documentNum},
    {u"thisTarg", &TargetFields::thisTarg},
    {u"nextTarg", &TargetFields::nextTarg},
};
const Field<TargetFields, bool> kTargetFlags[] = {
    {u"isAppliedDiscount", &TargetFields::isAppliedDiscount},
    {u"manualVat", &TargetFields::manualVat},
    {u"isEstimate", &TargetFields::isEstimate},
    {u"isVatPurchase", &TargetFields::isVatPurchase},
    {u"isBeginBal", &TargetFields::isBeginBal},
    {u"hasPayItem", &TargetFields::hasPayItem},
    {u"isFinChrg", &TargetFields::isFinChrg},
    {u"isItemRcpt", &TargetFields::isItemRcpt},
    {u"received", &TargetFields::received},
    {u"isValAdj", &TargetFields::isValAdj},
    {u"isReceipt", &TargetFields::isReceipt},
    {u"isPurchOrd", &TargetFields::isPurchOrd},
    {u"isSale", &TargetFields::isSale},
    {u"isVat", &TargetFields::isVat},
    {u"transIsArOrAp", &TargetFields::transIsArOrAp},
    {u"isPurchase", &TargetFields::isPurchase},
    {u"isTaxable", &TargetFields::isTaxable},
    {u"noPost", &TargetFields::noPost},
    {u"toPrint", &TargetFields::toPrint},
    {u"isDeposited", &TargetFields::isDeposited},
    {u"isDiscount", &TargetFields::isDiscount},
    {u"isTransTax", &TargetFields::isTransTax},
    {u"isSplit", &TargetFields::isSplit},
    {u"isSource", &TargetFields::isSource},
    {u"paid", &TargetFields::paid},
    {u"usesBilledDate", &TargetFields::usesBilledDate},
    {u"overridden", &TargetFields::overridden},
    {u"liabCarryover", &TargetFields::liabCarryover},
    {u"majorPayItem", &TargetFields::majorPayItem},
    {u"unrecordedLiab", &TargetFields::unrecordedLiab},
    {u"minorPayItem", &TargetFields::minorPayItem},
    {u"manuallyClosed", &TargetFields::manuallyClosed},
    {u"dontPrintTarg", &TargetFields::dontPrintTarg},
    {u"toEmail", &TargetFields::toEmail},
    {u"isActive", &TargetFields::isActive},
    {u"isLCB", &TargetFields::isLCB},
    {u"isCCFee", &TargetFields::isCCFee},
};

// The list references of a line: to-one, entity of the entry (lines of memorized transactions name
// memorized headers), and the record number's member.
struct RelationField {
    const char16_t* key;
    const char* entity;
    int16_t TargetFields::*member;
};
// In memory a reference is the entry's record number; in the store it is a relation to the entry's
// object. setRelation and relatedOf translate between the two.
const RelationField kTargetRelations[] = {
    {u"accntMO", "accounts", &TargetFields::accnt},
    {u"siblingAccntMO", "accounts", &TargetFields::siblingAccnt},
    {u"nameMO", "names", &TargetFields::name},
    {u"siblingNameMO", "names", &TargetFields::siblingName},
    {u"itemMO", "items", &TargetFields::item},
    {u"payMethMO", "payMethods", &TargetFields::payMeth},
};
struct MasterRelationField {
    const char16_t* key;
    const char* entity;
    int16_t Master::*member;
};
const MasterRelationField kMasterRelations[] = {
    {u"termsMO", "paymentTerms", &Master::terms},
    {u"repMO", "names", &Master::rep},
    {u"dunningMemoMO", "memos", &Master::dunningMemo},
    {u"viaMO", "shipTypes", &Master::via},
};

// Copies the fields of the tables into the object, or back.
template <class Record>
struct Copier {
    // The object is held by reference and written directly; nothing is saved here, so the caller
    // decides when the changes are committed.
    store::Object& o;

    template <class Table>
    void values(const Record& r, const Table& table) {
        for (const auto& f : table) {
            AssignIfChanged(o, QStringView(f.key), r.*f.member);
        }
    }
    template <class Table>
    void numbers(const Record& r, const Table& table) {
        for (const auto& f : table) {
            // Widened to int, so the variant has the same type whatever the width of the member,
            // and the comparison with the stored value works.
            AssignIfChanged(o, QStringView(f.key), int(r.*f.member));
        }
    }
    template <class Table>
    void dates(const Record& r, const Table& table) {
        for (const auto& f : table) {
            assignDate(o, QStringView(f.key), r.*f.member);
        }
    }
    template <class Table>
    void textAmounts(const Record& r, const Table& table) {
        for (const auto& f : table) {
            AssignIfChanged(o, QStringView(f.key), balTypeToCDString(&(r.*f.member)));
        }
    }
};

// Reads the fields of the tables from an object or a committed-values dictionary.
template <class Record, class Src>
struct Reader {
    // Either a store object or a DictSource; both offer value(), entityName() and a matching
    // relatedOf.
    Src& o;

    template <class Table>
    void readTexts(Record& r, const Table& table) {
        for (const auto& f : table) {
            r.*f.member = text(o, QStringView(f.key));
        }
    }
    template <class Table>
    void readNumbers(Record& r, const Table& table) {
        for (const auto& f : table) {
            using V = std::remove_reference_t<decltype(r.*f.member)>;
            // The member's own type is worked out from the row, so 16-bit and 32-bit tables share
            // this function.
            r.*f.member = V(intValue(o, QStringView(f.key)));
        }
    }
    template <class Table>
    void readFlags(Record& r, const Table& table) {
        for (const auto& f : table) {
            r.*f.member = boolValue(o, QStringView(f.key));
        }
    }
    template <class Table>
    void readDates(Record& r, const Table& table) {
        for (const auto& f : table) {
            r.*f.member = DateFromStore(o.value(QStringView(f.key)));
        }
    }
    template <class Table>
    void readTextAmounts(Record& r, const Table& table) {
        for (const auto& f : table) {
            r.*f.member = textAmount(o, QStringView(f.key));
        }
    }
};

} // namespace

// ---- Master

void Master_Object2Entity(const Master& r, store::Object* object) {
    // Does nothing without an object or a context, since relations are looked up through the
    // context. The record number is not among the fields written; whoever inserts the object sets
    // it.
    if (!object || !contextOf(object)) {
        return;
    }
    store::Object& o = *object;
    Copier<Master> copy{o};
    copy.numbers(r, kMasterNumbers);
    copy.dates(r, kMasterDates);
    copy.values(r, kMasterTexts);
    copy.values(r, kMasterFlags);
    copy.textAmounts(r, kMasterTextAmounts);
    for (int i = 0; i < 5; ++i) {
        AssignIfChanged(o, kAddrKeys[size_t(i)], r.addr[size_t(i)]);
        AssignIfChanged(o, kShipToKeys[size_t(i)], r.shipTo[size_t(i)]);
    }
    for (int i = 0; i < 15; ++i) {
        AssignIfChanged(o, custFieldKey(i), r.custFieldData[size_t(i)]);
    }
    AssignIfChanged(o, u"numItemTargets", int(r.numItemTargets));
    for (const MasterRelationField& f : kMasterRelations) {
        setRelation(o, QStringView(f.key), QString::fromLatin1(f.entity), r.*f.member);
    }
    setRelation(o, u"templateMO", QStringLiteral("formTemplate"), r.template_);
    // A memorized header has its lines in an entity of their own, so the first line must be looked
    // up there.
    const QString lineEntity = o.entityName() == QLatin1String("memTxnMasters")
                                   ? QStringLiteral("memTxnTargs")
                                   : QStringLiteral("targs");
    // Works only when the first line is already in the context, which is one reason why lines are
    // written before their header; otherwise the relation is cleared.
    setRelation(o, u"firstTargMO", lineEntity, r.firstTarg);
}

// To be called once the header object exists. It connects the lines that were written earlier with
// this record number as their master.
void TieWaitingLinesToMaster(store::Object& master, int32_t recNum) {
    store::Context* context = master.context();
    if (!context) {
        return;
    }
    QVariantMap& info = context->userInfo();
    QVariantMap ties = info.value(kPendingMasterTiesKey).toMap();
    // Takes the entry out of the map, so each waiting list is worked off once. If nothing waits
    // for this number, the stored map is left as it is.
    const QVariantList lines = ties.take(QString::number(recNum)).toList();
    if (lines.isEmpty()) {
        return;
    }
    info.insert(kPendingMasterTiesKey, ties);
    for (const QVariant& id : lines) {
        store::ObjectPtr line = context->registeredObject(context->resolveId(id.value<store::ObjectId>()));
        // A line may have been deleted since it was noted, or have got its header in another way;
        // both are passed over. This also makes a line that was noted twice harmless.
        if (line && line->isValid() && !line->isDeleted() && !line->value(u"masterMO").isValid()) {
            line->setValue(u"masterMO", QVariant::fromValue(master.objectId()));
        }
    }
}

namespace {
// Overwrites each field it reads, with an empty or zero value where the attribute is missing, so a
// record that is used again keeps nothing of its former content in these fields.
template <class Src>
void readMaster(Src& o, Master& r) {
    Reader<Master, Src> copy{o};
    r.recNum = intValue(o, u"recNum");
    copy.readNumbers(r, kMasterNumbers);
    copy.readDates(r, kMasterDates);
    copy.readTexts(r, kMasterTexts);
    copy.readFlags(r, kMasterFlags);
    copy.readTextAmounts(r, kMasterTextAmounts);
    for (int i = 0; i < 5; ++i) {
        r.addr[size_t(i)] = text(o, kAddrKeys[size_t(i)]);
        r.shipTo[size_t(i)] = text(o, kShipToKeys[size_t(i)]);
    }
    for (int i = 0; i < 15; ++i) {
        r.custFieldData[size_t(i)] = text(o, custFieldKey(i));
    }
    r.numItemTargets = uint16_t(intValue(o, u"numItemTargets"));
    for (const MasterRelationField& f : kMasterRelations) {
        // An entry that is gone reads as 0, the same as no entry.
        r.*f.member = int16_t(relatedOf(o, QStringView(f.key)));
    }
    r.template_ = relatedOf(o, u"templateMO");
    r.firstTarg = relatedOf(o, u"firstTargMO");
}
} // namespace

void Master_Entity2Object(store::Object& o, Master& r) {
    readMaster(o, r);
}

void Master_EntityDict2Object(const QVariantMap& values, Master& record, const CommittedValuesMap* committed,
                              store::Context* context) {
    // The dictionary may describe a state whose related objects no longer exist, so related record
    // numbers are looked up in the committed values first.
    DictSource source(values, committed, context, QStringLiteral("masters"));
    readMaster(source, record);
}

// ---- Target

void Target_Object2Entity(const Target& r, store::Object* object) {
    if (!object || !contextOf(object)) {
        return;
    }
    store::Object& o = *object;
    // Memorized lines belong to memorized headers and are written without the reconcile date and
    // the itemFromEst flag.
    const bool memorized = o.entityName() == QLatin1String("memTxnTargs");
    Copier<TargetFields> copy{o};
    copy.dates(r, kTargetDates);
    copy.textAmounts(r, kTargetTextAmounts);
    for (const DecimalField& f : kTargetDecimals) {
        assignDecimal(o, QStringView(f.key), r.*f.member);
    }
    copy.values(r, kTargetTexts);
    copy.numbers(r, kTargetShorts);
    copy.values(r, kTargetNumbers);
    copy.values(r, kTargetFlags);
    for (int i = 0; i < 5; ++i) {
        AssignIfChanged(o, custFieldKey(i), r.custFieldData[size_t(i)]);
    }
    for (const RelationField& f : kTargetRelations) {
        setRelation(o, QStringView(f.key), QString::fromLatin1(f.entity), r.*f.member);
    }
    setRelation(o, u"masterMO", memorized ? QStringLiteral("memTxnMasters") : QStringLiteral("masters"),
                r.master);
    // The relation is still unset here when setRelation found no header with this number.
    if (r.master != 0 && !o.value(u"masterMO").isValid()) {
        // Recording writes the lines before their header: the header ties them to it when it is written.
        QVariantMap& info = o.context()->userInfo();
        QVariantMap ties = info.value(kPendingMasterTiesKey).toMap();
        QVariantList lines = ties.value(QString::number(r.master)).toList();
        // The object ID is kept, not the object. After two lines of header 500 the map holds "500"
        // with two IDs.
        lines.push_back(QVariant::fromValue(o.objectId()));
        ties.insert(QString::number(r.master), lines);
        info.insert(kPendingMasterTiesKey, ties);
    }
    if (!memorized) {
        // A null date is stored as the distant past, so the attribute always has a value. Reading
        // does not turn it back into null, unlike the date of a link.
        AssignIfChanged(o, u"reconcileDate", r.reconcileDate.isNull() ? DistantPast() : r.reconcileDate);
        AssignIfChanged(o, u"itemFromEst", r.itemFromEst);
    }
    AssignIfChanged(o, u"cleared", int(r.cleared));
}

namespace {
template <class Src>
void readTarget(Src& o, Target& r) {
    // Must be asked of the source and not of the record: a memorized line leaves reconcileDate and
    // itemFromEst in the record as they were.
    const bool memorized = o.entityName() == QLatin1String("memTxnTargs");
    Reader<TargetFields, Src> copy{o};
    r.recNum = intValue(o, u"recNum");
    copy.readDates(r, kTargetDates);
    copy.readTextAmounts(r, kTargetTextAmounts);
    for (const DecimalField& f : kTargetDecimals) {
        r.*f.member = decimalValue(o, QStringView(f.key), f.kind);
    }
    copy.readTexts(r, kTargetTexts);
    copy.readNumbers(r, kTargetShorts);
    copy.readNumbers(r, kTargetNumbers);
    copy.readFlags(r, kTargetFlags);
    for (int i = 0; i < 5; ++i) {
        r.custFieldData[size_t(i)] = text(o, custFieldKey(i));
    }
    for (const RelationField& f : kTargetRelations) {
        r.*f.member = int16_t(relatedOf(o, QStringView(f.key)));
    }
    r.master = relatedOf(o, u"masterMO");
    if (!memorized) {
        const QVariant reconciled = o.value(u"reconcileDate");
        // A missing date reads as the distant past, the same value that a null date is stored as,
        // so both look alike in memory.
        r.reconcileDate =
            reconciled.isValid() && !reconciled.isNull() ? reconciled.toDateTime() : DistantPast();
        r.itemFromEst = boolValue(o, u"itemFromEst");
    }
    r.cleared = uint8_t(intValue(o, u"cleared"));
}
} // namespace

void Target_Entity2Object(store::Object& o, Target& r) {
    readTarget(o, r);
}

void Target_EntityDict2Object(const QVariantMap& values, Target& record, const CommittedValuesMap* committed,
                              store::Context* context) {
    // The entity name matters here: with "targs" readTarget also reads the reconcile date and
    // itemFromEst.
    DictSource source(values, committed, context, QStringLiteral("targs"));
    readTarget(source, record);
}

// ---- Link

namespace {
// For these two link types the amount is a quantity, for the others it is money. The stored number
// is the same in both cases, so the type alone tells how to read it.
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
    // A link without an amount is stored with a default-constructed one, so the attribute is still
    // written.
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
    // The two lines are relations and are looked up among "targs", so they must be in the context
    // first. mOne, mTwo and sibling are stored as plain numbers and need no such order.
    setRelation(o, u"tOneMO", QStringLiteral("targs"), int32_t(l.tOne));
    setRelation(o, u"tTwoMO", QStringLiteral("targs"), int32_t(l.tTwo));
}

namespace {
template <class Src>
void readLink(Src& o, Link& l) {
    l.recNum = intValue(o, u"recNum");
    // Has to be read before the amount, whose kind depends on it.
    l.type = int16_t(intValue(o, u"type"));
    l.amount =
        RecordAmounts::make(decimalValue(o, u"amount", linkAmountIsQuantity(l.type) ? kBalQty : kBalDollar));
    const QVariant date = o.value(u"date");
    // The distant past stands for "no date" in the store and becomes null again here, so a link
    // without a date comes back without one.
    l.date = date.isValid() && !date.isNull() && date.toDateTime() != DistantPast() ? date.toDateTime()
                                                                                    : QDateTime();
    l.mOne = uint32_t(intValue(o, u"mOne"));
    l.mTwo = uint32_t(intValue(o, u"mTwo"));
    l.sibling = uint32_t(intValue(o, u"sibling"));
    l.secondary = boolValue(o, u"secondary");
    l.direct = boolValue(o, u"direct");
    l.tOneIsSource = boolValue(o, u"tOneIsSource");
    l.billCredPrinted = boolValue(o, u"billCredPrinted");
    l.tOne = uint32_t(relatedOf(o, u"tOneMO"));
    l.tTwo = uint32_t(relatedOf(o, u"tTwoMO"));
}
} // namespace

void Link_Entity2Object(store::Object& o, Link& l) {
    readLink(o, l);
}

void Link_EntityDict2Object(const QVariantMap& values, Link& link, const CommittedValuesMap* committed,
                            store::Context* context) {
    // Line numbers come from the committed values where these hold the lines, so a link can still
    // be read after its lines are gone.
    DictSource source(values, committed, context, QStringLiteral("links"));
    readLink(source, link);
}
