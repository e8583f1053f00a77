/*
 * Hands the copying of transaction records to the shared record converters and adds null checks
 * and the late tying of lines to their header. A line written first leaves its object id in the
 * context's userInfo, filed under its header's record number. When the header is written,
 * TieWaitingLinesToMaster takes that list out and sets masterMO on the lines. Both writes must
 * therefore go through the same context.
 */
#include "transactions/engine/TransRecordConvert.h"

#include "core/values/DateExt.h"
#include "records/RecordConverters.h"
#include "store/Context.h"

namespace {

const QString kPendingMasterTiesKey = QStringLiteral("TFLinesWaitingForTheirHeader");

// An object without a context counts as unwritable, so the Object2Entity wrappers skip it
// silently, as they do a null pointer.
bool writable(const store::Object* object) {
    return object && object->context();
}

} // namespace

// ---- Values

store::Decimal BalToDecimal(const BalType& amount) {
    return RecordEntity::ToStoreDecimal(amount.asNSDecimalNumber());
}

BalType DecimalToBal(const store::Decimal& value, BalKind kind) {
    return NSDecimalNumber2Bal(RecordEntity::FromStoreDecimal(value), kind);
}

QDateTime DateToStore(DateType date) {
    return DateExt::dateWithDateType(&date);
}

// An invalid or null value leaves the date as default-constructed instead of converting an empty
// QDateTime.
DateType DateFromStore(const QVariant& value) {
    DateType date;
    if (value.isValid() && !value.isNull()) {
        date.Set(value.toDateTime());
    }
    return date;
}

store::ObjectPtr RecNumToObject(const QString& entity, store::Context& context, int32_t recNum) {
    return RecordEntity::RecNumToMO(entity, context, recNum);
}

int32_t RelatedRecNum(store::Object& object, QStringView toOne) {
    return RecordEntity::ObjectSource(object).relRecNum(toOne);
}

// ---- Master

void Master_Object2Entity(const Master& r, store::Object* object) {
    if (writable(object)) {
        Object2Entity(r, *object);
    }
}

void Master_Entity2Object(store::Object& o, Master& r) {
    Entity2Object(o, r);
}

void TieWaitingLinesToMaster(store::Object& master, int32_t recNum) {
    store::Context* context = master.context();
    if (!context) {
        return;
    }
    QVariantMap& info = context->userInfo();
    QVariantMap ties = info.value(kPendingMasterTiesKey).toMap();
    const QVariantList lines = ties.take(QString::number(recNum)).toList();
    if (lines.isEmpty()) {
        return;
    }
    // take() changed a copy of the map; storing it back is what removes the entry, so the same
    // lines are not tied twice.
    info.insert(kPendingMasterTiesKey, ties);
    for (const QVariant& id : lines) {
        // Ids are kept instead of pointers, so a line may have gone by now. Deleted lines and
        // lines that already have a header are passed over.
        store::ObjectPtr line = context->registeredObject(context->resolveId(id.value<store::ObjectId>()));
        if (line && line->isValid() && !line->isDeleted() && !line->value(u"masterMO").isValid()) {
            line->setValue(u"masterMO", QVariant::fromValue(master.objectId()));
        }
    }
}

// ---- Target

void Target_Object2Entity(const Target& r, store::Object* object) {
    if (!writable(object)) {
        return;
    }
    store::Object& o = *object;
    Object2Entity(r, o);
    // Lines are appended per header: with lines A and B written for header 12, key "12" holds both
    // ids. A line written twice is listed twice, which is harmless because the second pass finds
    // masterMO set.
    if (r.master != 0 && !o.value(u"masterMO").isValid()) {
        // Recording writes the lines before their header: the header ties them to it when it is written.
        QVariantMap& info = o.context()->userInfo();
        QVariantMap ties = info.value(kPendingMasterTiesKey).toMap();
        QVariantList lines = ties.value(QString::number(r.master)).toList();
        lines.push_back(QVariant::fromValue(o.objectId()));
        ties.insert(QString::number(r.master), lines);
        info.insert(kPendingMasterTiesKey, ties);
    }
}

void Target_Entity2Object(store::Object& o, Target& r) {
    Entity2Object(o, r);
}

// ---- Link

void Link_Object2Entity(const Link& l, store::Object* object) {
    if (writable(object)) {
        Object2Entity(l, *object);
    }
}

void Link_Entity2Object(store::Object& o, Link& l) {
    Entity2Object(o, l);
}
