#pragma once

// Copies between the transaction records (Master, Target, Link) and their store objects ("masters" and
// "memTxnMasters", "targs" and "memTxnTargs", "links"). The copy into a store object assigns only the
// attributes whose value changes, so that writing an unchanged record causes no store traffic. List
// references (record numbers) become relationships to the list entries and back.
//
// The transaction engine's names for the record layer's converters (records/RecordConverters.h), which
// hold the one mapping; what is added here is the engine's own: a nil object is tolerated, and lines
// written before their header are tied to it when it is written.

#include "records/TransactionRecords.h"
#include "store/Object.h"
#include "store/StoreValues.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <QVariantMap>

void Master_Object2Entity(const Master& record, store::Object* object);
void Master_Entity2Object(store::Object& object, Master& record);
void Target_Object2Entity(const Target& record, store::Object* object);
void Target_Entity2Object(store::Object& object, Target& record);
// Lines written before their header (as recording writes them) name it once it is written: the header's
// write calls this with its record number.
void TieWaitingLinesToMaster(store::Object& master, int32_t recNum);
void Link_Object2Entity(const Link& link, store::Object* object);
void Link_Entity2Object(store::Object& object, Link& link);

// Store object ID -> the object's values as last read from the store (Object::committedValues).
using CommittedValuesMap = QHash<store::ObjectId, QVariantMap>;
// The same records from a committed-values dictionary, for objects a save has changed or removed. A
// relationship's record number comes from the committed values of the object it names when the map
// has them, else from that object in the context (either may be none).
void Master_EntityDict2Object(const QVariantMap& values, Master& record, const CommittedValuesMap* committed,
                              store::Context* context);
void Target_EntityDict2Object(const QVariantMap& values, Target& record, const CommittedValuesMap* committed,
                              store::Context* context);
void Link_EntityDict2Object(const QVariantMap& values, Link& link, const CommittedValuesMap* committed,
                            store::Context* context);

// Amount values of decimal attributes: an empty amount is not-a-number.
store::Decimal BalToDecimal(const BalType& amount);
BalType DecimalToBal(const store::Decimal& value, BalKind kind);
// Date values: no date is the distant past.
QDateTime DateToStore(DateType date);
DateType DateFromStore(const QVariant& value);

// The store object of a list entry or line by record number (the built-in group item is made when
// missing); nullptr for record number 0 or none.
store::ObjectPtr RecNumToObject(const QString& entity, store::Context& context, int32_t recNum);
// The record number of the object a to-one names; 0 for none.
int32_t RelatedRecNum(store::Object& object, QStringView toOne);
// Sets the attribute or to-one only when its value changes.
void AssignIfChanged(store::Object& object, QStringView key, const QVariant& value);
