#pragma once

// The converters of every record kind kept in the store: Object2Entity(record, object) writes the
// record into its entity object through AssignIfChanged, so that an unchanged record leaves the object
// clean; Entity2Object(object, record) fills the record from the object. Fields a reader does not know
// keep the values of the record it is given. Neither fetches, creates the object, nor saves.

#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"
#include "records/RecordEntity.h"
#include "records/SettingsRecords.h"
#include "records/StoreRecordKinds.h"
#include "records/TransactionRecords.h"

#include <QHash>

// ---- List entries ----
void Object2Entity(const Accnt& r, store::Object& mo);
void Entity2Object(store::Object& mo, Accnt& r);
void Object2Entity(const Name& r, store::Object& mo);
void Entity2Object(store::Object& mo, Name& r);
void Object2Entity(const Item& r, store::Object& mo);
void Entity2Object(store::Object& mo, Item& r);
void Object2Entity(const Proj& r, store::Object& mo);
void Entity2Object(store::Object& mo, Proj& r);
void Object2Entity(const NType& r, store::Object& mo);
void Entity2Object(store::Object& mo, NType& r);
void Object2Entity(const JobTypeDisk& r, store::Object& mo);
void Entity2Object(store::Object& mo, JobTypeDisk& r);
void Object2Entity(const Term& r, store::Object& mo);
void Entity2Object(store::Object& mo, Term& r);
void Object2Entity(const Ship& r, store::Object& mo);
void Entity2Object(store::Object& mo, Ship& r);
void Object2Entity(const Memo& r, store::Object& mo);
void Entity2Object(store::Object& mo, Memo& r);
void Object2Entity(const PayMeth& r, store::Object& mo);
void Entity2Object(store::Object& mo, PayMeth& r);
void Object2Entity(const ToDo& r, store::Object& mo);
void Entity2Object(store::Object& mo, ToDo& r);
void Object2Entity(const Vehicle& r, store::Object& mo);
void Entity2Object(store::Object& mo, Vehicle& r);
void Object2Entity(const MTrans& r, store::Object& mo);
void Entity2Object(store::Object& mo, MTrans& r);
void Object2Entity(const MemRptDisk& r, store::Object& mo);
void Entity2Object(store::Object& mo, MemRptDisk& r);
void Object2Entity(const PayItemType& r, store::Object& mo);
void Entity2Object(store::Object& mo, PayItemType& r);
void Object2Entity(const SalesTaxCodeType& r, store::Object& mo);
void Entity2Object(store::Object& mo, SalesTaxCodeType& r);

// ---- Transactions ----
void Object2Entity(const Master& r, store::Object& mo);
void Entity2Object(store::Object& mo, Master& r);
void Object2Entity(const Target& r, store::Object& mo);
void Entity2Object(store::Object& mo, Target& r);
void Object2Entity(const Link& r, store::Object& mo);
void Entity2Object(store::Object& mo, Link& r);
void Object2Entity(const AuditMaster& r, store::Object& mo);
void Entity2Object(store::Object& mo, AuditMaster& r);
void Object2Entity(const AuditTarget& r, store::Object& mo);
void Entity2Object(store::Object& mo, AuditTarget& r);
void Object2Entity(const OLBTransaction& r, store::Object& mo);
void Entity2Object(store::Object& mo, OLBTransaction& r);
void Object2Entity(const OLBStatement& r, store::Object& mo);
void Entity2Object(store::Object& mo, OLBStatement& r);

// Committed values of an object (key -> value; a to-one as its ObjectId, none when empty) and the map
// of such dictionaries of the objects a save deleted, by object id.
using CommittedValuesMap = QHash<store::ObjectId, QVariantMap>;
// Related objects are looked up in `ctx` (the document's main context; none finds them through the map
// only); a header or line that the same save deleted is found through the map.
void EntityDict2Object(const QVariantMap& values, Master& r, store::Context* ctx,
                       const CommittedValuesMap* map = nullptr);
void EntityDict2Object(const QVariantMap& values, Target& r, store::Context* ctx,
                       const CommittedValuesMap* map = nullptr);
void EntityDict2Object(const QVariantMap& values, Link& r, store::Context* ctx,
                       const CommittedValuesMap* map = nullptr);
// The committed values of a stored header or line read into the record straight from the object, as
// EntityDict2Object reads the object's committedValues() with its own context: no map is made. A related
// object that the same save deletes gives its number as it was.
void CommittedEntity2Object(store::Object& mo, Master& r);
void CommittedEntity2Object(store::Object& mo, Target& r);

// ---- Settings and other records ----
void Object2Entity(const CompanySetting& r, store::Object& mo);
void Entity2Object(store::Object& mo, CompanySetting& r);
void Object2Entity(const FinancialInstitution& r, store::Object& mo);
void Entity2Object(store::Object& mo, FinancialInstitution& r);
void Object2Entity(const FIAccountSettings& r, store::Object& mo);
void Entity2Object(store::Object& mo, FIAccountSettings& r);
void Object2Entity(const ICalSetting& r, store::Object& mo);
void Entity2Object(store::Object& mo, ICalSetting& r);
void Object2Entity(const WinInfoSave& r, store::Object& mo);
void Entity2Object(store::Object& mo, WinInfoSave& r);
void Object2Entity(const FormCustomization& r, store::Object& mo);
void Entity2Object(store::Object& mo, FormCustomization& r);
void Object2Entity(const CustomFieldsDict& r, store::Object& mo);
void Entity2Object(store::Object& mo, CustomFieldsDict& r);
void Object2Entity(const RawBLOB& r, store::Object& mo);
void Entity2Object(store::Object& mo, RawBLOB& r);
void Object2Entity(const PayItemYTDBLOB& r, store::Object& mo);
void Entity2Object(store::Object& mo, PayItemYTDBLOB& r);
void Object2Entity(const W2AdjustBLOB& r, store::Object& mo);
void Entity2Object(store::Object& mo, W2AdjustBLOB& r);
void Object2Entity(const MemRptDiskHeaderType& r, store::Object& mo);
void Entity2Object(store::Object& mo, MemRptDiskHeaderType& r);
void Object2Entity(const ReconRptData& r, store::Object& mo);
void Entity2Object(store::Object& mo, ReconRptData& r);
void Object2Entity(const PListItemAttr& r, store::Object& mo);
void Entity2Object(store::Object& mo, PListItemAttr& r);
void Object2Entity(const ItemToPayItemDiskType40& r, store::Object& mo);
void Entity2Object(store::Object& mo, ItemToPayItemDiskType40& r);
void Object2Entity(const BudAmountsType40& r, store::Object& mo);
void Entity2Object(store::Object& mo, BudAmountsType40& r);
void Object2Entity(const VehicleTrip& r, store::Object& mo);
void Entity2Object(store::Object& mo, VehicleTrip& r);
void Object2Entity(const MileageRate& r, store::Object& mo);
void Entity2Object(store::Object& mo, MileageRate& r);
void Object2Entity(const ItemHist& r, store::Object& mo);
void Entity2Object(store::Object& mo, ItemHist& r);
void Object2Entity(const FTimeActivityFType& r, store::Object& mo);
void Entity2Object(store::Object& mo, FTimeActivityFType& r);
void Object2Entity(const Pref1UserDiskType& r, store::Object& mo);
void Entity2Object(store::Object& mo, Pref1UserDiskType& r);
void Object2Entity(const TFPEmpDiskType40& r, store::Object& mo);
void Entity2Object(store::Object& mo, TFPEmpDiskType40& r);
void Object2Entity(const EmpList& r, store::Object& mo);
void Entity2Object(store::Object& mo, EmpList& r);
