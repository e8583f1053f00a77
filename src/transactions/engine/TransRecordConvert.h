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
#include <QVariant>

void Master_Object2Entity(const Master& record, store::Object* object);
void Master_Entity2Object(store::Object& object, Master& record);
void Target_Object2Entity(const Target& record, store::Object* object);
void Target_Entity2Object(store::Object& object, Target& record);
// Lines written before their header (as recording writes them) name it once it is written: the header's
// write calls this with its record number.
void TieWaitingLinesToMaster(store::Object& master, int32_t recNum);
void Link_Object2Entity(const Link& link, store::Object* object);
void Link_Entity2Object(store::Object& object, Link& link);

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
