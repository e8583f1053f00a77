#pragma once

// The bridge between plain records and store entities: the entity names, the one write path of every
// converter (AssignIfChanged), the stored forms of record fields and their reading back, the lookup of
// an entity object by record number, and the dispatch from an entity name to its converters.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "records/BLOB.h"
#include "records/RecNumLookup.h"
#include "records/RecordBase.h"
#include "records/RecordObjects.h"
#include "store/Context.h"
#include "store/Object.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

// ---- Entity names ----

inline const QString cAccountsTableID = QStringLiteral("accounts");
inline const QString cActivitiesTableID = QStringLiteral("activities");
inline const QString cAuditDictItemsTableID = QStringLiteral("auditDictItems");
inline const QString cAuditMastersTableID = QStringLiteral("auditMasters");
inline const QString cAuditTargetsTableID = QStringLiteral("auditTargets");
inline const QString cBlobsTableID = QStringLiteral("blobs");
inline const QString cBudgetsTableID = QStringLiteral("budgets");
inline const QString cClassesTableID = QStringLiteral("classes");
inline const QString cCompanySettingsTableID = QStringLiteral("companySettings");
inline const QString cCustomEdListFieldsTableID = QStringLiteral("customEdListFields");
inline const QString cCustomFieldsDictsTableID = QStringLiteral("customFieldsDicts");
inline const QString cCustomStylesTableID = QStringLiteral("customStyles");
inline const QString cCustomerTypesTableID = QStringLiteral("customerTypes");
inline const QString cDictItemsTableID = QStringLiteral("dictItems");
inline const QString cEmployeesTableID = QStringLiteral("employees");
inline const QString cFiAccountSettingsTableID = QStringLiteral("fiAccountSettings");
inline const QString cFileHistoryTableID = QStringLiteral("fileHistory");
inline const QString cFinancialInstitutionsTableID = QStringLiteral("financialInstitutions");
inline const QString cFormCustomizationsTableID = QStringLiteral("formCustomizations");
inline const QString cFormTemplateTableID = QStringLiteral("formTemplate");
inline const QString cICalSettingsTableID = QStringLiteral("iCalSettings");
inline const QString cItemHistoriesTableID = QStringLiteral("itemHistories");
inline const QString cItemToPayItemsTableID = QStringLiteral("itemToPayItems");
inline const QString cItemsTableID = QStringLiteral("items");
inline const QString cJobTypesTableID = QStringLiteral("jobTypes");
inline const QString cLinksTableID = QStringLiteral("links");
inline const QString cMastersTableID = QStringLiteral("masters");
inline const QString cMemRptHdrsTableID = QStringLiteral("memRptHdrs");
inline const QString cMemRptsTableID = QStringLiteral("memRpts");
inline const QString cMemTransTableID = QStringLiteral("memTrans");
inline const QString cMemTxnMastersTableID = QStringLiteral("memTxnMasters");
inline const QString cMemTxnTargsTableID = QStringLiteral("memTxnTargs");
inline const QString cMemorizedWindowsTableID = QStringLiteral("memorizedWindows");
inline const QString cMemosTableID = QStringLiteral("memos");
inline const QString cNamesTableID = QStringLiteral("names");
inline const QString cNotePadsTableID = QStringLiteral("notePads");
inline const QString cOlbStatementsTableID = QStringLiteral("olbStatements");
inline const QString cOlbTransactionsTableID = QStringLiteral("olbTransactions");
inline const QString cPayItemYTDBLOBsTableID = QStringLiteral("payItemYTDBLOBs");
inline const QString cPayItemsTableID = QStringLiteral("payItems");
inline const QString cPayMethodsTableID = QStringLiteral("payMethods");
inline const QString cPaymentTermsTableID = QStringLiteral("paymentTerms");
inline const QString cPrintInfoblobsTableID = QStringLiteral("printInfoblobs");
inline const QString cReconBLOBsTableID = QStringLiteral("reconBLOBs");
inline const QString cReconReportsTableID = QStringLiteral("reconReports");
inline const QString cReconRptAttributesTableID = QStringLiteral("reconRptAttributes");
inline const QString cSalesTaxCodesTableID = QStringLiteral("salesTaxCodes");
inline const QString cShipTypesTableID = QStringLiteral("shipTypes");
inline const QString cTargsTableID = QStringLiteral("targs");
inline const QString cToDosTableID = QStringLiteral("toDos");
inline const QString cToolbarSettingsTableID = QStringLiteral("toolbarSettings");
inline const QString cUserPrefsTableID = QStringLiteral("userPrefs");
inline const QString cVendorTypesTableID = QStringLiteral("vendorTypes");
inline const QString cW2AdjustBLOBsTableID = QStringLiteral("w2AdjustBLOBs");
inline const QString cVehiclesTableID = QStringLiteral("vehicles");
inline const QString cMileageRatesTableID = QStringLiteral("mileageRates");
inline const QString cVehicleTripsTableID = QStringLiteral("vehicleTrips");
inline const QString cUsersTableID = QStringLiteral("tfUser");

// ---- The write path ----

// Sets the attribute or to-one only when the new value differs from the current one: numbers by value
// (true equals 1), strings by characters, dates by instant, binary values by bytes and byte order,
// decimals by value, related objects by identity (given as the object or its id). A nil value of a required
// attribute becomes its default. An unchanged field therefore never marks the object changed.
void AssignIfChanged(store::Object& mo, const QVariant& value, QStringView key);

// Keys a converter wrote that the object's entity does not have, or whose value it refused; tests use
// it to prove that the model holds every mapped attribute. Off (no hook) in normal use.
void SetUnmappedKeyHook(std::function<void(const QString& entity, const QString& key)> hook);

namespace RecordEntity {

// Images kept in binary attributes: PNG bytes; a null image is no bytes.
QByteArray PngBytes(const QImage& image);
// A stored picture read back under limits (at most 20 MB of bytes, 256 MB decoded); none when the bytes
// are not a picture or too large, logged.
QImage PngImage(const QByteArray& bytes);

// Typed text as a "like" pattern that matches only itself: every wildcard and escape character escaped.
QString LiteralLikePattern(const QString& text);

// ---- Stored forms ----

// Numbers and flags of record structs: the attribute is read and compared with the field first, so an
// unchanged field costs no value object and an absent attribute whose field is 0 stays absent.
void AssignInt(store::Object& mo, QStringView key, int64_t field);
void AssignBool(store::Object& mo, QStringView key, int64_t field);
// Straight to AssignIfChanged (class converters and the few fields that skip the comparison).
void AssignIntAlways(store::Object& mo, QStringView key, int64_t field);
void AssignBoolAlways(store::Object& mo, QStringView key, bool field);

// The property a field table resolved for the key its next row writes: the writes of this thread find
// that key (the same string, not only the same text) in that entity without a lookup by name. Scopes
// nest; each gives back the hint it found.
class WriteHint {
public:
    WriteHint();
    ~WriteHint();
    WriteHint(const WriteHint&) = delete;
    WriteHint& operator=(const WriteHint&) = delete;
    void expect(const store::EntityDesc& entity, const QString& key, int prop);

    struct State {
        const store::EntityDesc* entity = nullptr;
        const QChar* key = nullptr;
        qsizetype size = 0;
        int prop = -1;
    };

private:
    State m_saved;
};

QVariant StringValue(const QString& s);       // a null string is nil
QVariant DateObjectValue(const QDateTime& d); // a null date is nil
QVariant AmountText(const BalType& amount);
QVariant AmountObjectText(const TFBalTypeRef& amount);
QVariant DecimalValue(const BalType& amount);
QVariant DecimalValue(const TFBalTypeRef& amount); // none is not-a-number
QVariant DayValue(DateType date);                  // midnight UTC; no date is the distant past

// AssignIfChanged for the key's property, found by the caller.
void AssignIfChangedAt(store::Object& mo, int prop, const QVariant& value, QStringView key);
// A write the object refused, as AssignIfChanged reports it.
void ReportRefused(const store::Object& mo, QStringView key);

// A day as stored (DayValue) with its store seconds (valid: the value is a valid date).
struct StoredDay {
    QDateTime date;
    double seconds = 0;
    bool valid = false;
};
const StoredDay& StoredDayOf(DateType date);
// Whether a date attribute that holds `stored` store seconds compares equal to a date of `seconds`.
bool SameStoredSeconds(double stored, double seconds);

// The field tables read and write a live object through its typed reads and setters (on); off, through
// the stored forms' values one key at a time. Both give the same records and the same objects.
bool& TypedConversions();
// With the typed conversions on, the committed values of an object are read from its fetched row
// where it holds them (on), or through the object's typed reads and committedValue() (off). Both
// give the same records.
bool& CommittedRowReads();

// The stored forms over a live object's property, through its typed reads and setters. A read gives
// what the form's reader gives from a source over the object, and answers false where the typed read
// does not answer; a write does what the form's writer does and answers false where it leaves that to
// the writer (an attribute of another type, a value the typed setters do not take).
namespace typed {
bool WriteInt(store::Object& mo, int prop, int64_t field, QStringView key);       // AssignInt
bool WriteFlag(store::Object& mo, int prop, bool field, QStringView key);         // AssignBool
bool WriteString(store::Object& mo, int prop, const QString& s, QStringView key); // StringValue
bool WriteDecimal(store::Object& mo, int prop, const store::Decimal& d, QStringView key);
bool WriteDay(store::Object& mo, int prop, DateType date, QStringView key);       // DayValue
bool WriteDate(store::Object& mo, int prop, const QDateTime& d, QStringView key); // DateObjectValue
bool ReadInt(const store::Object& mo, int prop, int64_t* out);
bool ReadString(const store::Object& mo, int prop, QString* out);
bool ReadAmountText(const store::Object& mo, int prop, BalType* out);
bool ReadDecimal(const store::Object& mo, int prop, BalKind kind, BalType* out);
bool ReadDay(const store::Object& mo, int prop, DateType* out);
bool ReadDate(const store::Object& mo, int prop, QDateTime* out);
} // namespace typed
QVariant BlobValue(const BLOB& blob);
QVariant BlobValue(const std::optional<BLOB>& blob);

// A relationship to the object of `entity` with the record number (0 or not found clears it).
void AssignRel(store::Object& mo, QStringView key, const QString& entity, int32_t recNum);
// The same for the key's property, found by the caller.
void AssignRelAt(store::Object& mo, int prop, QStringView key, const QString& entity, int32_t recNum);

// ---- Reading back ----

// A source of stored values: a live object, or the committed values of one.
class ValueSource {
public:
    virtual ~ValueSource() = default;
    virtual QVariant value(QStringView key) const = 0;
    // The record number of the related object, 0 without one.
    virtual int32_t relRecNum(QStringView key) const = 0;
    virtual QString entityName() const = 0;
    // The live object read, none for committed values.
    virtual store::Object* object() const { return nullptr; }
    // Typed reads for a source that answers them without a QVariant; false: value() answers. They
    // give what the readers below make of value().
    virtual bool intValue(QStringView key, int64_t* out) const { return false; }
    virtual bool dateSeconds(QStringView key, double* out, bool* none) const { return false; }
    // Text as UTF-8 bytes valid while the source is unchanged.
    virtual bool textBytes(QStringView key, QByteArrayView* out, bool* none) const { return false; }
    virtual bool decimalValue(QStringView key, store::Decimal* out, bool* none) const { return false; }
};

// A source over a store object: the typed reads straight from the object, each key by its property.
class StoreObjectSource : public ValueSource {
public:
    explicit StoreObjectSource(store::Object& mo) : m_mo(mo) {}
    bool intValue(QStringView key, int64_t* out) const override {
        return m_mo.intValue(propertyOf(key), out);
    }
    bool dateSeconds(QStringView key, double* out, bool* none) const override {
        return m_mo.dateSeconds(propertyOf(key), out, none);
    }
    bool textBytes(QStringView key, QByteArrayView* out, bool* none) const override {
        return m_mo.textBytes(propertyOf(key), out, none);
    }
    bool decimalValue(QStringView key, store::Decimal* out, bool* none) const override {
        return m_mo.decimalValue(propertyOf(key), out, none);
    }

    // The next reads of `key` (the same string, not only the same text) go to the property without
    // a lookup by name: a field table resolves its keys once per entity.
    void expect(const QString& key, int prop) const {
        m_key = QStringView(key);
        m_prop = prop;
    }

protected:
    int propertyOf(QStringView key) const {
        return key.data() == m_key.data() && key.size() == m_key.size() && m_prop >= 0
                   ? m_prop
                   : m_mo.entity().propertyIndex(key);
    }

    store::Object& m_mo;

private:
    mutable QStringView m_key;
    mutable int m_prop = -1;
};

// The live object.
class ObjectSource : public StoreObjectSource {
public:
    explicit ObjectSource(store::Object& mo) : StoreObjectSource(mo) {}
    QVariant value(QStringView key) const override { return m_mo.value(propertyOf(key)); }
    int32_t relRecNum(QStringView key) const override;
    QString entityName() const override { return m_mo.entityName(); }
    store::Object* object() const override { return &m_mo; }
};

int64_t ReadInt(const ValueSource& s, QStringView key);
bool ReadBool(const ValueSource& s, QStringView key);
QString ReadString(const ValueSource& s, QStringView key); // missing gives the empty string
QDateTime ReadDateObject(const ValueSource& s, QStringView key);
DateType ReadDay(const ValueSource& s, QStringView key);
BalType ReadAmountText(const ValueSource& s, QStringView key);
TFBalTypeRef ReadAmountTextObject(const ValueSource& s, QStringView key);
// kind: kBalDollar or kBalQty; digits beyond the kind are cut.
BalType ReadDecimal(const ValueSource& s, QStringView key, BalKind kind);
// The day of a date kept in store seconds, as ReadDay gives it.
DateType DayFromStoreSeconds(double seconds);
std::optional<BLOB> ReadBlob(const ValueSource& s, QStringView key);

// Decimal numbers between the core and the store.
store::Decimal ToStoreDecimal(const DecimalNumber& n);
DecimalNumber FromStoreDecimal(const store::Decimal& d);

// ---- Objects by record number ----

// recNum2MO over a store context: the record-number cache, the objects the context holds (for an edit
// connection whose saves are published), then a fetch.
class StoreRecNumContext {
public:
    using ObjectPtr = store::ObjectPtr;
    explicit StoreRecNumContext(store::Context& ctx) : m_ctx(ctx) {}
    ObjectPtr cachedObjectForRecNum(const QString& entity, int32_t recNum);
    bool isPublishingEditConnection();
    ObjectPtr registeredObjectWithRecNum(const QString& entity, int32_t recNum);
    RecNumFetchResult<ObjectPtr> fetchWithRecNum(const QString& entity, int32_t recNum, int limit);
    ObjectPtr insertObject(const QString& entity, int32_t recNum, int16_t type);
    void log(const QString& text);

private:
    store::Context& m_ctx;
};

store::ObjectPtr RecNumToMO(const QString& entity, store::Context& ctx, int32_t recNum);

} // namespace RecordEntity

// ---- Dispatch by entity name ----

// The converters of the entity: record to entity and back. A name without converters (or a record of
// another kind) converts nothing and answers false.
bool DispatchObject2Entity(const QString& entity, store::Object& mo, const DBRecordInfo& record);
bool DispatchEntity2Object(const QString& entity, store::Object& mo, DBRecordInfo& record);

namespace RecordEntity {
using Object2EntityFn = std::function<bool(store::Object&, const DBRecordInfo&)>;
using Entity2ObjectFn = std::function<bool(store::Object&, DBRecordInfo&)>;
// `keys`: the attributes and relationships the converters carry (added to those of earlier kinds of
// the same entity).
void RegisterConverters(const QString& entity, Object2EntityFn toEntity, Entity2ObjectFn toObject,
                        const QStringList& keys);

// The keys of a kind whose objects are written and read through their own converters only.
inline void RegisterKeys(const QString& entity, const QStringList& keys) {
    RegisterConverters(entity, nullptr, nullptr, keys);
}

// Registers the converters of one record kind for the entity.
template <class R>
void RegisterKind(const QString& entity, const QStringList& keys) {
    RegisterConverters(
        entity,
        [](store::Object& mo, const DBRecordInfo& rec) {
            auto* r = dynamic_cast<const R*>(&rec);
            if (r)
                Object2Entity(*r, mo);
            return r != nullptr;
        },
        [](store::Object& mo, DBRecordInfo& rec) {
            auto* r = dynamic_cast<R*>(&rec);
            if (r)
                Entity2Object(mo, *r);
            return r != nullptr;
        },
        keys);
}
// Makes sure every converter of the core is registered (called by the dispatch itself).
void RegisterAllConverters();
void RegisterListConverters();
void RegisterTransactionConverters();
void RegisterSettingsConverters();

// The entities with converters, and the keys that those of one entity carry.
QStringList ConvertedEntities();
QStringList CarriedKeys(const QString& entity);
} // namespace RecordEntity
