// How one name entry becomes contacts records and back: the slow-sync records, the add and modify
// changes the program queues, the queueing at each list edit, and the rules for incoming changes.
//
// The entry is read through its value keys (firstName, street, telephone1 ...), which map onto the
// name record's stored attributes below. A street is the record's four street lines joined by new
// lines.

#include "objects/AddressParser.h"
#include "objects/ContactsSync.h"
#include "objects/ObjectsMgr.h"
#include "objects/TFName.h"

#include <QCoreApplication>

namespace objects {

namespace {

using Action = SyncPropertyChange::Action;
using Type = SyncChange::Type;

// The constants up to kTelephone1 are value keys. They reach the stored record only through
// storedKey, so a new key needs an entry in its map as well.
const QString kShouldSync = QStringLiteral("shouldSync");
const QString kNameKey = QStringLiteral("name");
const QString kNameUUID = QStringLiteral("nameUUID");
const QString kGroupUUID = QStringLiteral("groupUUID");
const QString kEmailUUID = QStringLiteral("emailUUID");
const QString kPhoneUUID = QStringLiteral("telephone1UUID");
const QString kAddress1UUID = QStringLiteral("address1UUID");
const QString kAddress2UUID = QStringLiteral("address2UUID");
const QString kEmailAddress = QStringLiteral("emailAddress");
const QString kTelephone1 = QStringLiteral("telephone1");
const QString kProductLabel = QStringLiteral("Tallyfold");

// Property names on the contacts side, compared as exact text in both directions. They differ from
// the value keys even where the meaning is the same: the entry's "zip" travels as "postal code",
// "firstName" as "first name".
const QString pType = QStringLiteral("type");
const QString pLabel = QStringLiteral("label");
const QString pValue = QStringLiteral("value");
const QString pContact = QStringLiteral("contact");
const QString pCompanyName = QStringLiteral("company name");
const QString pDisplayAsCompany = QStringLiteral("display as company");
const QString pParentGroups = QStringLiteral("parent groups");
const QString pRelatedNames = QStringLiteral("related names");

// Value key -> stored attribute, for the keys that are one attribute.
QString storedKey(const QString& key) {
    // An attribute ending in 0 belongs to the main address and one ending in 1 to the ship-to
    // address, so "zip" reads postalCode0 and "shipToZip" reads postalCode1. The two street keys
    // are absent because each spans four attributes; streetAddress has to catch them before this
    // map is asked.
    static const QHash<QString, QString> map = {{"name", "name"},
                                                {"salutation", "salutation"},
                                                {"firstName", "first"},
                                                {"middleInitial", "mi"},
                                                {"lastName", "last"},
                                                {"companyName", "companyName"},
                                                {"city", "city0"},
                                                {"state", "region0"},
                                                {"zip", "postalCode0"},
                                                {"country", "country0"},
                                                {"shipToCity", "city1"},
                                                {"shipToState", "region1"},
                                                {"shipToZip", "postalCode1"},
                                                {"shipToCountry", "country1"},
                                                {"emailAddress", "email"},
                                                {"telephone1", "tel1"},
                                                {"nameUUID", "nameUUID"},
                                                {"groupUUID", "groupUUID"},
                                                {"emailUUID", "emailUUID"},
                                                {"telephone1UUID", "mainPhoneUUID"},
                                                {"address1UUID", "addressUUID0"},
                                                {"address2UUID", "addressUUID1"},
                                                {"shouldSync", "shouldSync"}};
    // A key missing from the map gives an empty string, not an error, so a misspelt key reads as
    // blank and writes under an empty attribute name.
    return map.value(key);
}

// The result is the address number used throughout: 0 for the main or bill-to address, 1 for
// ship-to, and -1 for a key that is no street. The same number indexes AddressField::key.
int streetAddress(const QString& key) {
    if (key == QLatin1String("street"))
        return 0;
    if (key == QLatin1String("shipToStreet"))
        return 1;
    return -1;
}

QString streetLineKey(int line, int address) {
    return QStringLiteral("street%1%2").arg(line + 1).arg(address);
}

QString readKey(const QVariantMap& values, const QString& key) {
    if (const int a = streetAddress(key); a >= 0) {
        QStringList lines;
        for (int i = 0; i < 4; ++i)
            lines << values.value(streetLineKey(i, a)).toString();
        // Blank lines are dropped from the end only, so a gap in the middle keeps its place. The
        // lines "12 Elm", "", "Unit 4", "" read as "12 Elm", an empty line, then "Unit 4"; four
        // blank lines read as an empty string.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines.join(QLatin1Char('\n'));
    }
    return values.value(storedKey(key)).toString();
}

void writeKey(QVariantMap& values, const QString& key, const QString& value) {
    if (const int a = streetAddress(key); a >= 0) {
        // Splitting an empty string gives one empty line, so clearing a street passes through the
        // same path. Six lines A to F are stored as A, B, C and "D E F", which means a long street
        // reads back different from what was written.
        QStringList lines = value.split(QLatin1Char('\n'));
        // A street of more than four lines keeps the rest on the last one.
        while (lines.size() > 4)
            lines[3] += QLatin1Char(' ') + lines.takeAt(4);
        // All four attributes are written each time, so a shorter street leaves no line of the
        // former one behind.
        for (int i = 0; i < 4; ++i)
            values.insert(streetLineKey(i, a), i < lines.size() ? lines[i] : QString());
        return;
    }
    values.insert(storedKey(key), value);
}

QString get(const EdListItem& e, const QString& key) {
    // An entry without a record reads as blank, so callers cannot tell a missing record, a missing
    // attribute and an empty value apart.
    return e.hasRecord() ? readKey(e.record()->values, key) : QString();
}

void put(const EdListItemPtr& e, const QString& key, const QVariant& value) {
    // The record is copied, changed and handed back whole, and an entry without one gets a new
    // one. Each call replaces the record, so a reference into its values must not be kept across a
    // call.
    EdListItemRecord r = e->record().value_or(EdListItemRecord{});
    // The shouldSync flag has to stay a bool in the record; writeKey would store it as text.
    if (value.typeId() == QMetaType::Bool)
        r.values.insert(storedKey(key), value);
    else
        writeKey(r.values, key, value.toString());
    e->setFEdListItemPtr(std::move(r));
}

bool shouldSyncOf(const EdListItem& e) {
    return e.value(kShouldSync).toBool();
}

bool isEmployee(const EdListItem& e) {
    return e.proxyClass() == ProxyClass::TFEmployee;
}

bool isCustomer(const EdListItem& e) {
    return e.proxyClass() == ProxyClass::Customer;
}

// The contact's person-or-company properties, in the order the add change sends them.
struct ContactField {
    QString key;
    QString property;
};
const std::vector<ContactField>& contactFields() {
    // The order matters for outgoing add changes, and the list also decides which incoming
    // properties applyContactChange looks at. A property that is not listed here is neither sent
    // as a field nor applied.
    static const std::vector<ContactField> f = {{"salutation", "title"},
                                                {"firstName", "first name"},
                                                {"middleInitial", "middle name"},
                                                {"lastName", "last name"},
                                                {"companyName", "company name"}};
    return f;
}

bool isNamePart(const QString& property) {
    // The three properties that go into an employee's composed name. Title and company name are
    // left out, so applyContactChange takes those for an employee without the name check.
    return property == QLatin1String("first name") || property == QLatin1String("middle name") ||
           property == QLatin1String("last name");
}

// Address properties, in the order the add change sends them, with the keys of address 1 and 2.
struct AddressField {
    QString property;
    // Indexed by address number: key[0] is the main or bill-to key, key[1] the ship-to key.
    QString key[2];
};
const std::vector<AddressField>& addressFields() {
    static const std::vector<AddressField> f = {{"street", {"street", "shipToStreet"}},
                                                {"city", {"city", "shipToCity"}},
                                                {"state", {"state", "shipToState"}},
                                                {"country", {"country", "shipToCountry"}},
                                                {"postal code", {"zip", "shipToZip"}}};
    return f;
}

const AddressField* addressFieldForProperty(const QString& property) {
    for (const auto& f : addressFields())
        if (f.property == property)
            return &f;
    // Null for properties such as type, label and contact, which is how applyAddressChange passes
    // over them in a list of changes.
    return nullptr;
}

bool hasPersonName(const EdListItem& e) {
    // A salutation alone does not count: an entry with just "Dr." still goes out from
    // slowSyncRecords under its list name as the company name.
    for (const char* k : {"firstName", "middleInitial", "lastName", "companyName"})
        if (!get(e, QString::fromLatin1(k)).isEmpty())
            return true;
    return false;
}

bool displayedAsCompany(const EdListItem& e) {
    if (isEmployee(e))
        return false;
    const QString company = get(e, QStringLiteral("companyName"));
    // The company must be the beginning of the list name, whatever the case: company "Acme" with
    // the name "ACME Ltd" shows as a company, while the same company with the name "Jones, Ann"
    // shows as a person. The empty check is needed because every name starts with the empty
    // string.
    return !company.isEmpty() && get(e, kNameKey).startsWith(company, Qt::CaseInsensitive);
}

QString displayAs(const EdListItem& e) {
    return displayedAsCompany(e) ? QStringLiteral("company") : QStringLiteral("person");
}

bool hasAddress(const EdListItem& e, int address) {
    // One filled field is enough, so an entry with nothing but a country has an address, and
    // thereby an address record.
    for (const auto& f : addressFields())
        if (!get(e, f.key[address]).isEmpty())
            return true;
    return false;
}

QString addressIdKey(int address) {
    return address == 0 ? kAddress1UUID : kAddress2UUID;
}

// The labelling the program keeps on an address record: type, and label (empty: none).
std::pair<QString, QString> addressLabelling(const EdListItem& e, int address) {
    // Ship-to is decided before the kind of entry, so it is labelled alike for customers and for
    // other names. applyAddressChange tests incoming records against these same texts, so both
    // places have to change together.
    if (address == 1)
        return {QStringLiteral("other"), QStringLiteral("Ship To")};
    if (isCustomer(e))
        return {QStringLiteral("other"), QStringLiteral("Bill To")};
    return {QStringLiteral("work"), QString()};
}

SyncPropertyChange set(const QString& name, const QVariant& value) {
    return {Action::Set, name, value};
}

SyncPropertyChange clear(const QString& name) {
    return {Action::Clear, name, {}};
}

// The entity's value key and identifier key (phone, e-mail and the link record).
QString valueKeyOf(const QString& entity) {
    if (entity == ContactsSyncClient::kEmailEntity)
        return kEmailAddress;
    if (entity == ContactsSyncClient::kPhoneEntity)
        return kTelephone1;
    return kNameKey;
}

QString idKeyOf(const QString& entity, int address = 0) {
    // The address number matters for the address entity alone. An entity without a case of its
    // own, the contact among them, falls through to the name identifier.
    if (entity == ContactsSyncClient::kEmailEntity)
        return kEmailUUID;
    if (entity == ContactsSyncClient::kPhoneEntity)
        return kPhoneUUID;
    if (entity == ContactsSyncClient::kRelatedNameEntity)
        return kGroupUUID;
    if (entity == ContactsSyncClient::kAddressEntity)
        return addressIdKey(address);
    return kNameUUID;
}

// Composes the address block of the set (0 main or bill-to, 1 ship-to) from the entry's fields, as the
// name entry does.
void recomposeAddress(const EdListItemPtr& e, int address) {
    EdListItemRecord r = e->record().value_or(EdListItemRecord{});
    // The block is built from the attributes as they stand, so the address fields must have been
    // put before this runs. Its five lines land in addr0 to addr4, or in shipTo0 to shipTo4 for
    // address 1.
    const std::array<QString, 5> block = TFName::composedAddressBlobOf(r.values, address == 0);
    const QString stem = address == 0 ? QStringLiteral("addr") : QStringLiteral("shipTo");
    for (int i = 0; i < 5; ++i)
        r.values.insert(stem + QString::number(i), block[size_t(i)]);
    e->setFEdListItemPtr(std::move(r));
}

QStringList identifiersOf(const QVariant& v) {
    // A relationship may arrive as one string or as a list, and both come out as a list. A missing
    // value gives an empty list, which callers must check before taking the first identifier.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return v.toStringList();
}

} // namespace

// ---- Whom synchronisation touches

bool ContactsSyncClient::syncs(const EdListItem& entry) const {
    // Decides by kind and place only. Whether the user wants the entry synchronised is the
    // separate shouldSync flag, which callers test themselves because turning it off has work of
    // its own.
    if (!entry.isANameItem() || !entry.hasRecord())
        return false;
    // Jobs (customers below a customer) are never synchronised.
    return !(isCustomer(entry) && entry.parentItemID() != 0);
}

void ContactsSyncClient::updateUUIDMapForName(const EdListItemPtr& entry) {
    if (!entry || !entry->isANameItem())
        return;
    // Contact identifiers have a map to themselves.
    if (const QString id = get(*entry, kNameUUID); !id.isEmpty())
        m_namesForNameUUIDs.insert(id, entry);
    // These five kinds share one map, so a hit there tells which entry owns the identifier but not
    // which of its records it names. Callers that need to know compare it with the entry's own
    // key, as applyContactChange does with groupUUID and applyAddressChange with address2UUID.
    for (const QString& k : {kGroupUUID, kEmailUUID, kPhoneUUID, kAddress1UUID, kAddress2UUID})
        if (const QString id = get(*entry, k); !id.isEmpty())
            m_namesForUUIDs.insert(id, entry);
}

void ContactsSyncClient::cleanUUIDMapForName(const EdListItemPtr& entry) {
    if (!entry || !entry->hasRecord())
        return;
    // The identifiers to remove are read from the entry itself, so this has to run before they are
    // blanked; afterwards it would find nothing and leave stale map entries.
    if (const QString id = get(*entry, kNameUUID); !id.isEmpty())
        m_namesForNameUUIDs.remove(id);
    for (const QString& k : {kGroupUUID, kEmailUUID, kPhoneUUID, kAddress1UUID, kAddress2UUID})
        if (const QString id = get(*entry, k); !id.isEmpty())
            m_namesForUUIDs.remove(id);
}

void ContactsSyncClient::dropAllIdentifiers(const EdListItemPtr& entry) {
    if (!entry->hasRecord())
        return;
    // Only the entry's record changes here. The maps are not touched and nothing is written, so
    // both are left to the caller.
    for (const QString& k : {kNameUUID, kGroupUUID, kEmailUUID, kPhoneUUID, kAddress1UUID, kAddress2UUID})
        put(entry, k, QString());
}

// ---- Records and changes

SyncRecords ContactsSyncClient::slowSyncRecords(const QString& entity) {
    SyncRecords out;
    const QString companyUUID = m_host->companyUUID();
    if (entity == kGroupEntity) {
        const QString product = QCoreApplication::translate("ContactsSync", "Tallyfold");
        // The group is a single record under the company's identifier, with a name such as
        // "Tallyfold:Smith Co" when the product name is untranslated. Both parts go into one arg
        // call, so a company name that itself contains %1 is not expanded again.
        out[companyUUID] =
            SyncRecord{{kRecordEntityNameKey, entity},
                       {kNameKey, QStringLiteral("%1:%2").arg(product, m_host->companyName())}};
        return out;
    }
    const auto names = m_mgr.names().values();
    for (const auto& e : names) {
        if (!syncs(*e) || !shouldSyncOf(*e))
            continue;
        // The identifier of a record the entry has, made and stored when it has none yet.
        auto idFor = [&](const QString& idKey, QHash<QString, EdListItemPtr>& map) {
            // An identifier the entry holds is reused, so repeated slow syncs name the same record
            // the same way.
            QString id = get(*e, idKey);
            if (id.isEmpty()) {
                id = newUUID();
                put(e, idKey, id);
                map.insert(id, e);
                // The new identifier has to be written, or the next run would make another one for
                // the same record. False is passed where just identifiers changed; the calls that
                // apply incoming values pass true.
                writeName(e, false);
            }
            return id;
        };
        if (entity == kContactEntity) {
            SyncRecord r{{kRecordEntityNameKey, entity}};
            if (hasPersonName(*e)) {
                for (const auto& f : contactFields())
                    if (const QString v = get(*e, f.key); !v.isEmpty())
                        r.insert(f.property, v);
            } else {
                // A contact needs some name to show, so an entry with no name parts and no company
                // sends its list name as the company name.
                r.insert(pCompanyName, get(*e, kNameKey));
            }
            r.insert(pDisplayAsCompany, displayAs(*e));
            r.insert(pParentGroups, QStringList{companyUUID});
            // Asking for the contact entity gives the entry its name identifier. The other records
            // read that identifier for their contact property and do not make it, so it has to
            // exist before they are built.
            out[idFor(kNameUUID, m_namesForNameUUIDs)] = r;
        } else if (entity == kRelatedNameEntity) {
            const QString id = idFor(kGroupUUID, m_namesForUUIDs);
            out[id] = SyncRecord{{kRecordEntityNameKey, entity},
                                 {pType, QStringLiteral("other")},
                                 {pLabel, kProductLabel},
                                 {pValue, get(*e, kNameKey)},
                                 {pContact, QStringList{get(*e, kNameUUID)}}};
        } else {
            const bool address = entity == kAddressEntity;
            if (!address && entity != kPhoneEntity && entity != kEmailEntity)
                return out;
            // An address entity can give two records per entry, main and ship-to, each with its
            // own identifier; phone and e-mail give one at most.
            for (int a = 0; a < (address ? 2 : 1); ++a) {
                const QString idKey = idKeyOf(entity, a);
                const bool present = address ? hasAddress(*e, a) : !get(*e, valueKeyOf(entity)).isEmpty();
                QString id = get(*e, idKey);
                if (!present) {
                    // The value was emptied: the record is gone.
                    if (!id.isEmpty()) {
                        m_namesForUUIDs.remove(id);
                        // Blanking the identifier means that a value entered later gets a fresh
                        // one from idFor and so becomes a new record.
                        put(e, idKey, QString());
                        writeName(e, false);
                    }
                    continue;
                }
                id = idFor(idKey, m_namesForUUIDs);
                SyncRecord r{{kRecordEntityNameKey, entity}, {pContact, QStringList{get(*e, kNameUUID)}}};
                if (address) {
                    // Blank fields are left out of the record instead of being sent as empty
                    // strings.
                    for (const auto& f : addressFields())
                        if (const QString v = get(*e, f.key[a]); !v.isEmpty())
                            r.insert(f.property, v);
                    const auto [type, label] = addressLabelling(*e, a);
                    r.insert(pType, type);
                    if (!label.isEmpty())
                        r.insert(pLabel, label);
                } else {
                    r.insert(pType, QStringLiteral("work"));
                    r.insert(pValue, get(*e, valueKeyOf(entity)));
                }
                out[id] = r;
            }
        }
    }
    return out;
}

std::optional<SyncChange> ContactsSyncClient::addChange(const EdListItem& e, const QString& entity,
                                                        const QString& identifier, int address) const {
    SyncChange c{Type::Add, identifier, {}, {}};
    const SyncPropertyChange entityName = set(kRecordEntityNameKey, entity);
    // Taken from the entry, so the name identifier must have been put there before a related,
    // phone, e-mail or address change is built.
    const QStringList contact{get(e, kNameUUID)};
    if (entity == kContactEntity) {
        // Only filled fields are sent. If none is, the list name stands in as the company name, so
        // a contact add always has a change to send and pushNewName can use the result unchecked.
        for (const auto& f : contactFields())
            if (const QString v = get(e, f.key); !v.isEmpty())
                c.changes.push_back(set(f.property, v));
        if (c.changes.empty())
            c.changes.push_back(set(pCompanyName, get(e, kNameKey)));
        c.changes.push_back(entityName);
        c.changes.push_back(set(pParentGroups, QStringList{m_host->companyUUID()}));
        c.changes.push_back(set(pDisplayAsCompany, displayAs(e)));
    } else if (entity == kRelatedNameEntity) {
        c.changes = {set(pValue, get(e, kNameKey)), set(pType, QStringLiteral("other")),
                     set(pLabel, kProductLabel), set(pContact, contact), entityName};
    } else if (entity == kEmailEntity || entity == kPhoneEntity) {
        // No value means no record, and the empty result tells pushNewName not to keep the
        // identifier it had made.
        const QString v = get(e, valueKeyOf(entity));
        if (v.isEmpty())
            return std::nullopt;
        c.changes = {set(pValue, v), set(pType, QStringLiteral("work")), set(pContact, contact), entityName};
    } else if (entity == kAddressEntity) {
        // The check for an empty list has to come before entity name, type and contact are added;
        // after them the list would never be empty and blank addresses would be sent.
        for (const auto& f : addressFields())
            if (const QString v = get(e, f.key[address]); !v.isEmpty())
                c.changes.push_back(set(f.property, v));
        if (c.changes.empty())
            return std::nullopt;
        const auto [type, label] = addressLabelling(e, address);
        c.changes.push_back(entityName);
        c.changes.push_back(set(pType, type));
        if (!label.isEmpty())
            c.changes.push_back(set(pLabel, label));
        c.changes.push_back(set(pContact, contact));
    } else {
        return std::nullopt;
    }
    return c;
}

std::optional<SyncChange> ContactsSyncClient::modifyChange(const EdListItem& e, const QString& entity,
                                                           const QString& identifier,
                                                           const ChangedValues* given, int address) const {
    // Holds the made-up edit when none is given, and has to live as long as the pointer to it.
    ChangedValues all;
    if (!given) {
        // Called without the edit: every key of the record counts as changed, old = new = current.
        QStringList keys{kNameKey, kEmailAddress, kTelephone1};
        for (const auto& f : contactFields())
            keys << f.key;
        for (const auto& f : addressFields())
            keys << f.key[address];
        // With old and new both set to the current value, a phone or e-mail that has a value comes
        // out below as a modify and an empty one as a delete.
        for (const QString& k : keys)
            all[k] = {get(e, k), get(e, k)};
        given = &all;
    }
    const ChangedValues& changed = *given;
    SyncChange c{Type::Modify, identifier, {}, {}};
    if (entity == kContactEntity) {
        for (const auto& [key, values] : changed) {
            if (key == kNameKey) {
                // The list name is not itself a property of the contact. It only bears on whether
                // the contact shows as a company, since displayedAsCompany compares it with the
                // company name.
                c.changes.push_back(set(pDisplayAsCompany, displayAs(e)));
                continue;
            }
            for (const auto& f : contactFields())
                if (f.key == key) {
                    // The value comes from the entry and not from the edit, so the entry must
                    // already hold the new values. An emptied field is sent as a clear, because
                    // leaving it out would say that it did not change.
                    const QString v = get(e, key);
                    c.changes.push_back(v.isEmpty() ? clear(f.property) : set(f.property, v));
                }
        }
        bool allEmpty = true;
        // This looks at all five fields as they now stand, not just the changed ones. When the
        // last one is emptied, the list name takes over as the company name so the contact keeps a
        // name.
        for (const auto& f : contactFields())
            allEmpty = allEmpty && get(e, f.key).isEmpty();
        if (allEmpty)
            c.changes.push_back(set(pCompanyName, get(e, kNameKey)));
        if (c.changes.empty())
            return std::nullopt;
        return c;
    }
    if (entity == kRelatedNameEntity) {
        const auto it = changed.find(kNameKey);
        if (it == changed.end())
            return std::nullopt;
        // Unlike the contact fields this takes the new name from the edit, the second of the pair;
        // the first is the old one.
        c.changes.push_back(set(pValue, it->second.second));
        return c;
    }
    if (entity == kEmailEntity || entity == kPhoneEntity) {
        const auto it = changed.find(valueKeyOf(entity));
        if (it == changed.end())
            return std::nullopt;
        // For a phone number, nothing to "555" is an add, "555" to "556" a modify and "555" to
        // nothing a delete. The new value is tested first, so a pair with both sides empty counts
        // as a delete.
        const auto& [oldValue, newValue] = it->second;
        if (newValue.isEmpty())
            return SyncChange{Type::Delete, identifier, {}, {}};
        if (oldValue.isEmpty())
            return addChange(e, entity, identifier);
        c.changes.push_back(set(pValue, newValue));
        return c;
    }
    if (entity != kAddressEntity)
        return std::nullopt;
    bool anyOld = false, anyNew = false, anyMapped = false;
    for (const auto& f : addressFields()) {
        const auto it = changed.find(f.key[address]);
        if (it == changed.end())
            continue;
        anyMapped = true;
        const auto& [oldValue, newValue] = it->second;
        anyOld = anyOld || !oldValue.isEmpty();
        anyNew = anyNew || !newValue.isEmpty();
        c.changes.push_back(newValue.isEmpty() ? clear(f.property) : set(f.property, newValue));
    }
    if (!anyMapped)
        return std::nullopt;
    if (!anyOld) {
        const auto [type, label] = addressLabelling(e, address);
        c.changes.push_back(set(kRecordEntityNameKey, entity));
        c.changes.push_back(set(pContact, QStringList{get(e, kNameUUID)}));
        c.changes.push_back(set(pType, type));
        if (!label.isEmpty())
            c.changes.push_back(set(pLabel, label));
        c.type = Type::Add;
        return c;
    }
    if (!anyNew)
        return SyncChange{Type::Delete, identifier, {}, {}};
    return c;
}

// ---- Queueing at the list edits

void ContactsSyncClient::pushNewName(const EdListItemPtr& e) {
    const QString nameId = newUUID();
    // The name identifier goes in first because each of the later records reads it for its contact
    // property.
    put(e, kNameUUID, nameId);
    m_namesForNameUUIDs.insert(nameId, e);
    enqueueChange(*addChange(*e, kContactEntity, nameId), kContactEntity);
    const QString groupId = newUUID();
    put(e, kGroupUUID, groupId);
    m_namesForUUIDs.insert(groupId, e);
    enqueueChange(*addChange(*e, kRelatedNameEntity, groupId), kRelatedNameEntity);
    const struct {
        QString entity;
        int address;
    } rest[] = {{kEmailEntity, 0}, {kPhoneEntity, 0}, {kAddressEntity, 0}, {kAddressEntity, 1}};
    for (const auto& r : rest) {
        const QString id = newUUID();
        // The identifier is made before it is known whether there is a value, since the change has
        // to carry it. It is stored and mapped only if addChange returns a change, so an entry
        // without an e-mail gets no e-mail identifier.
        if (const auto change = addChange(*e, r.entity, id, r.address)) {
            put(e, idKeyOf(r.entity, r.address), id);
            m_namesForUUIDs.insert(id, e);
            enqueueChange(*change, r.entity);
        }
    }
    // One write at the end covers all the identifiers put above.
    writeName(e, false);
}

void ContactsSyncClient::nameAdded(const EdListItemPtr& e) {
    if (isOff() || !e || !syncs(*e) || !shouldSyncOf(*e))
        return;
    pushNewName(e);
    syncIfUnsyncedChanges();
}

void ContactsSyncClient::nameRemoved(const EdListItemPtr& e) {
    if (!e || !syncs(*e))
        return;
    // This comes before the tests on the flag and on synchronisation being off, so a removed entry
    // leaves the maps in those cases too and no incoming change can find it there.
    cleanUUIDMapForName(e);
    if (!shouldSyncOf(*e) || isOff())
        return;
    // Only the contact itself is reported as deleted; its phone, e-mail, address and link records
    // get no delete of their own.
    const QString nameId = get(*e, kNameUUID);
    if (!nameId.isEmpty())
        enqueueChange(SyncChange{Type::Delete, nameId, {}, {}}, kContactEntity);
    syncIfUnsyncedChanges();
    put(e, kNameUUID, QString());
}

void ContactsSyncClient::nameMutated(const EdListItemPtr& e, const QVariantMap& oldValues) {
    if (isOff() || !e || !syncs(*e))
        return;
    // The flag is compared before and after the edit, which gives three cases: switched on pushes
    // the whole entry as new, switched off lets its records go, and left on sends the differences.
    // Left off does nothing but the closing call.
    const bool was = oldValues.value(kShouldSync).toBool();
    const bool now = shouldSyncOf(*e);
    if (!was && now) {
        pushNewName(e);
    } else if (was && !now) {
        // No delete: the records are reported lost at the next push and stay in the contacts store.
        cleanUUIDMapForName(e);
        for (const QString& k : {kNameUUID, kGroupUUID, kEmailUUID, kPhoneUUID, kAddress1UUID, kAddress2UUID})
            if (const QString id = get(*e, k); !id.isEmpty()) {
                // Each identifier is noted before it is blanked, as the entry is the only place it
                // is read from. The map cleaning above has to come earlier for the same reason.
                m_lostRecords << id;
                put(e, k, QString());
            }
        writeName(e, false);
    } else if (now) {
        ChangedValues changed;
        QStringList keys{kNameKey, kEmailAddress, kTelephone1};
        for (const auto& f : contactFields())
            keys << f.key;
        for (const auto& f : addressFields())
            keys << f.key[0] << f.key[1];
        for (const QString& k : keys) {
            // The old values are a record's stored attributes, so both sides go through the same
            // reading. A street is compared as one joined text, and a change to its third line
            // alone marks the whole street as changed.
            const QString before = readKey(oldValues, k), after = get(*e, k);
            if (before != after)
                changed[k] = {before, after};
        }
        if (auto c = modifyChange(*e, kContactEntity, get(*e, kNameUUID), &changed))
            enqueueChange(*c, kContactEntity);
        if (auto c = modifyChange(*e, kRelatedNameEntity, get(*e, kGroupUUID), &changed))
            enqueueChange(*c, kRelatedNameEntity);
        bool stored = false;
        const struct {
            QString entity;
            int address;
        } rest[] = {{kEmailEntity, 0}, {kPhoneEntity, 0}, {kAddressEntity, 0}, {kAddressEntity, 1}};
        for (const auto& r : rest) {
            const QString idKey = idKeyOf(r.entity, r.address);
            const QString held = get(*e, idKey);
            // A fresh identifier is made on the chance that the change turns out to be an add; in
            // the other cases it is dropped unused.
            const QString id = held.isEmpty() ? newUUID() : held;
            const auto c = modifyChange(*e, r.entity, id, &changed, r.address);
            if (!c)
                continue;
            // A value that was empty before gets an add even if the entry still holds an
            // identifier, and then that identifier is used again.
            if (c->type == Type::Add) {
                put(e, idKey, id);
                m_namesForUUIDs.insert(id, e);
                stored = true;
            } else if (c->type == Type::Delete) {
                m_namesForUUIDs.remove(id);
                if (!held.isEmpty()) {
                    put(e, idKey, QString());
                    stored = true;
                }
            }
            // A delete of a record the contacts store never had is nothing to send.
            if (c->type != Type::Delete || !held.isEmpty())
                enqueueChange(*c, r.entity);
        }
        // The entry is written again only if an identifier was stored or blanked here; a plain
        // modify leaves the entry as it was.
        if (stored)
            writeName(e, false);
    }
    syncIfUnsyncedChanges();
}

void ContactsSyncClient::nameTypeChangeQueued(const EdListItemPtr& e, const QString& source) {
    if (isOff() || !e || source != QLatin1String("local") || !isCustomer(*e) || !syncs(*e) ||
        !shouldSyncOf(*e))
        return;
    // Only a main address that already has a record can be given another label. Without an
    // identifier there is nothing to change, and a later add takes its label from
    // addressLabelling.
    const QString id = get(*e, kAddress1UUID);
    if (id.isEmpty())
        return;
    enqueueChange(SyncChange{Type::Modify,
                             id,
                             {set(pType, QStringLiteral("other")), set(pLabel, QStringLiteral("Bill To"))},
                             {}},
                  kAddressEntity);
}

// ---- Incoming changes

EdListItemPtr ContactsSyncClient::contactEntryOf(const SyncRecord& record) const {
    const QStringList ids = identifiersOf(record.value(pContact));
    // A record that names several contacts is judged by its first one. Null means that it names
    // none or that no entry here holds that identifier.
    return ids.isEmpty() ? nullptr : m_namesForNameUUIDs.value(ids.first());
}

SyncApplyResult ContactsSyncClient::applyChangeOnMain(const SyncChange& change, const QString& entity) {
    // Once this flag is set every incoming change is refused, whatever its entity, since an empty
    // result has accepted set to false.
    if (m_deletedAllRecords)
        return {};
    if (entity == kPhoneEntity || entity == kEmailEntity)
        return applyValueChange(change, entity);
    if (entity == kAddressEntity)
        return applyAddressChange(change);
    if (entity == kRelatedNameEntity)
        return applyRelatedNameChange(change);
    if (entity == kContactEntity)
        return applyContactChange(change);
    return {};
}

SyncApplyResult ContactsSyncClient::applyValueChange(const SyncChange& change, const QString& entity) {
    const QString idKey = idKeyOf(entity), valueKey = valueKeyOf(entity);
    const QString id = change.recordIdentifier;
    const EdListItemPtr owner = m_namesForUUIDs.value(id);
    // Shared by a real add and by a modify that amounts to one. It takes the record only if its
    // contact is known here, that entry has no value yet and the type is "work"; a second number
    // for the same contact is thus refused instead of replacing the first.
    auto add = [&]() -> SyncApplyResult {
        const EdListItemPtr contact = contactEntryOf(change.record);
        if (!contact || !get(*contact, valueKey).isEmpty() ||
            change.record.value(pType).toString() != QLatin1String("work"))
            return {};
        put(contact, idKey, id);
        m_namesForUUIDs.insert(id, contact);
        put(contact, valueKey, change.record.value(pValue).toString());
        writeName(contact, true);
        return {true, std::nullopt};
    };
    switch (change.type) {
    case Type::Add:
        return add();
    case Type::Modify: {
        if (!owner || owner != contactEntryOf(change.record)) {
            // The record moved to another contact, or is not known here.
            if (owner) {
                m_namesForUUIDs.remove(id);
                // The former owner loses the identifier but keeps its value; the record is then
                // offered to the other contact under the rules of an add.
                put(owner, idKey, QString());
                writeName(owner, false);
            }
            return add();
        }
        SyncApplyResult result{true, std::nullopt};
        // The entry has no place for another type, so the change is accepted and a corrected
        // record goes back with "work" in it. An add with another type is refused instead.
        if (change.record.value(pType).toString() != QLatin1String("work")) {
            SyncRecord formatted = change.record;
            formatted.insert(pType, QStringLiteral("work"));
            result.formattedRecord = formatted;
        }
        const QString value = change.record.value(pValue).toString();
        // An unchanged value is not written, so a modify that touched only the type or another
        // property leaves the entry alone.
        if (value != get(*owner, valueKey)) {
            put(owner, valueKey, value);
            writeName(owner, true);
        }
        return result;
    }
    case Type::Delete:
        if (!owner)
            return {true, std::nullopt};
        m_namesForUUIDs.remove(id);
        put(owner, idKey, QString());
        // The value goes only while the entry is synchronised. With the flag off, the link to the
        // record is cut and the entry keeps its phone number or e-mail.
        if (shouldSyncOf(*owner))
            put(owner, valueKey, QString());
        writeName(owner, shouldSyncOf(*owner));
        return {true, std::nullopt};
    }
    return {};
}

SyncApplyResult ContactsSyncClient::applyAddressChange(const SyncChange& change) {
    const QString id = change.recordIdentifier;
    const EdListItemPtr owner = m_namesForUUIDs.value(id);
    int address = 0;
    if (change.type == Type::Add) {
        // An add has no owner yet, so type and label say which address is meant. For the other
        // changes it is the identifier that the owner holds that decides.
        if (change.record.value(pType).toString() == QLatin1String("other") &&
            change.record.value(pLabel).toString() == QLatin1String("Ship To"))
            address = 1;
    } else if (owner && get(*owner, kAddress2UUID) == id) {
        address = 1;
    }
    const QString idKey = addressIdKey(address);
    auto add = [&]() -> SyncApplyResult {
        const EdListItemPtr contact = contactEntryOf(change.record);
        // An address that has any field filled is never merged with an incoming one; the add is
        // refused.
        if (!contact || hasAddress(*contact, address))
            return {};
        const QString type = change.record.value(pType).toString();
        const QString label = change.record.value(pLabel).toString();
        const bool fits = address == 1
                              ? (type == QLatin1String("other") && label == QLatin1String("Ship To"))
                              : (type == QLatin1String("work") ||
                                 (type == QLatin1String("other") && label == QLatin1String("Bill To")));
        if (!fits)
            return {};
        put(contact, idKey, id);
        m_namesForUUIDs.insert(id, contact);
        // Just the properties the record carries are put. The rest are blank already, because
        // hasAddress found this address empty.
        for (const auto& f : addressFields())
            if (change.record.contains(f.property))
                put(contact, f.key[address], change.record.value(f.property).toString());
        // The address block is kept apart from the fields and does not follow them by itself, so
        // it is rebuilt after the last put and before the write.
        recomposeAddress(contact, address);
        writeName(contact, true);
        return {true, std::nullopt};
    };
    switch (change.type) {
    case Type::Add:
        return add();
    case Type::Modify: {
        if (!owner || owner != contactEntryOf(change.record)) {
            if (owner) {
                m_namesForUUIDs.remove(id);
                // The owner may hold both addresses, so only the key that holds this very
                // identifier is blanked.
                put(owner, get(*owner, kAddress2UUID) == id ? kAddress2UUID : kAddress1UUID, QString());
                writeName(owner, false);
            }
            return add();
        }
        SyncApplyResult result{true, std::nullopt};
        const auto [type, label] = addressLabelling(*owner, address);
        const bool typeDiffers = change.record.value(pType).toString() != type;
        // A label matters only where the program sets one. For a vendor's main address, type
        // "work", any label the contacts store uses is left alone; for a customer anything but
        // "Bill To" is corrected.
        const bool labelDiffers = !label.isEmpty() && change.record.value(pLabel).toString() != label;
        if (typeDiffers || labelDiffers) {
            SyncRecord formatted = change.record;
            formatted.insert(pType, type);
            if (!label.isEmpty())
                formatted.insert(pLabel, label);
            result.formattedRecord = formatted;
        }
        bool applied = false;
        // Works from the list of changes and not from the whole record, so fields the change does
        // not mention keep what the entry has. A clear is put as an empty value.
        for (const auto& pc : change.changes)
            if (const AddressField* f = addressFieldForProperty(pc.name)) {
                put(owner, f->key[address], pc.action == Action::Set ? pc.value.toString() : QString());
                applied = true;
            }
        if (applied) {
            recomposeAddress(owner, address);
            writeName(owner, true);
        }
        return result;
    }
    case Type::Delete:
        if (!owner)
            return {true, std::nullopt};
        m_namesForUUIDs.remove(id);
        // The identifier goes in either case, so a later change to this record finds no owner.
        // Whether the fields go with it depends on the flag below.
        put(owner, idKey, QString());
        if (shouldSyncOf(*owner)) {
            for (const auto& f : addressFields())
                put(owner, f.key[address], QString());
            recomposeAddress(owner, address);
            writeName(owner, true);
        } else {
            writeName(owner, false);
        }
        return {true, std::nullopt};
    }
    return {};
}

SyncApplyResult ContactsSyncClient::applyRelatedNameChange(const SyncChange& change) {
    const QString id = change.recordIdentifier;
    const EdListItemPtr owner = m_namesForUUIDs.value(id);
    switch (change.type) {
    case Type::Add:
        // Link records are made by this side alone, so one that comes in as new is refused.
        return {};
    case Type::Modify: {
        // A link record no entry owns changes nothing.
        if (!owner || get(*owner, kGroupUUID) != id)
            return {true, std::nullopt};
        SyncApplyResult result{true, std::nullopt};
        if (change.record.value(pType).toString() != QLatin1String("other") ||
            change.record.value(pLabel).toString() != kProductLabel) {
            SyncRecord formatted = change.record;
            formatted.insert(pType, QStringLiteral("other"));
            formatted.insert(pLabel, kProductLabel);
            result.formattedRecord = formatted;
        }
        const QString newName = change.record.value(pValue).toString();
        const QString oldName = get(*owner, kNameKey);
        if (newName == oldName)
            return result;
        // The new name is looked up among all names. It is turned down if another entry bears it,
        // if it is empty or if the owner is an employee; finding the owner itself is no conflict.
        const EdListItemPtr bearer = m_mgr.lookupObjectOfClass(ProxyClass::TFName, newName, kNameKey);
        if (isEmployee(*owner) || (bearer && bearer != owner) || newName.isEmpty()) {
            // The program's name wins: the contacts store gets it back at the next session.
            enqueueChange(SyncChange{Type::Modify, id, {set(pValue, oldName)}, {}}, kRelatedNameEntity);
            return result;
        }
        const bool wasCompany = displayedAsCompany(*owner);
        // The list is taken once, so that the calls before and after the change reach the same
        // entries. Their pathName depends on this name, so each must be told both before the put
        // and after it.
        std::vector<EdListItem*> below(owner->descendants().cbegin(), owner->descendants().cend());
        const QString pathName = QStringLiteral("pathName");
        for (EdListItem* d : below)
            d->willChangeValueForKey(pathName);
        put(owner, kNameKey, newName);
        for (EdListItem* d : below)
            d->didChangeValueForKey(pathName);
        writeName(owner, true);
        if (displayedAsCompany(*owner) != wasCompany) {
            // The two readings can differ only if the company name is filled, so modifyChange
            // produces just the "display as company" property here. With company "Acme", a rename
            // from "Acme Ltd" to "Ann Jones" turns the contact from company to person.
            const ChangedValues changed{{kNameKey, {oldName, newName}}};
            if (auto c = modifyChange(*owner, kContactEntity, get(*owner, kNameUUID), &changed))
                enqueueChange(*c, kContactEntity);
        }
        return result;
    }
    case Type::Delete: {
        if (!owner)
            return {true, std::nullopt};
        m_namesForUUIDs.remove(id);
        put(owner, kGroupUUID, QString());
        if (shouldSyncOf(*owner)) {
            // The link is made again at the next session.
            const QString fresh = newUUID();
            // A new identifier is used instead of the deleted one, and it has to be on the entry
            // and in the map before later changes can find their owner by it.
            put(owner, kGroupUUID, fresh);
            m_namesForUUIDs.insert(fresh, owner);
            enqueueChange(*addChange(*owner, kRelatedNameEntity, fresh), kRelatedNameEntity);
        }
        writeName(owner, false);
        return {true, std::nullopt};
    }
    }
    return {};
}

SyncApplyResult ContactsSyncClient::applyContactChange(const SyncChange& change) {
    const QString id = change.recordIdentifier;
    EdListItemPtr owner = m_namesForNameUUIDs.value(id);
    if (change.type == Type::Delete) {
        if (owner) {
            m_namesForNameUUIDs.remove(id);
            // Deleting the contact does not delete the entry: it stays in the list with
            // synchronisation turned off and without its name identifier.
            put(owner, kShouldSync, false);
            put(owner, kNameUUID, QString());
            writeName(owner, true);
        }
        return {true, std::nullopt};
    }
    if (change.type == Type::Add) {
        // A contact made in the contacts store joins an entry only through the entry's link record.
        const auto it = m_syncSnapShot.find(id);
        // The related names come from the snapshot and not from the change. A contact that is not
        // in the snapshot has none and is refused below.
        const QStringList related =
            it == m_syncSnapShot.end() ? QStringList() : identifiersOf(it->second.value(pRelatedNames));
        owner = nullptr;
        // The map also holds phone, e-mail and address identifiers, so a hit counts only if it is
        // the entry's link identifier. The first match wins.
        for (const QString& rid : related)
            if (const EdListItemPtr e = m_namesForUUIDs.value(rid); e && get(*e, kGroupUUID) == rid) {
                owner = e;
                break;
            }
        if (!owner)
            return {};
        // The entry may still be mapped under an earlier contact. That key has to go, or changes
        // to the old contact would keep reaching this entry.
        if (const QString former = get(*owner, kNameUUID); !former.isEmpty())
            m_namesForNameUUIDs.remove(former);
        put(owner, kNameUUID, id);
        m_namesForNameUUIDs.insert(id, owner);
        put(owner, kShouldSync, true);
        writeName(owner, true);
    }
    // A contact no entry owns writes nothing.
    if (!owner)
        return {true, std::nullopt};

    SyncApplyResult result{true, std::nullopt};
    SyncRecord formatted = change.record;
    bool reformatted = false;
    // The parent groups must be exactly this one identifier. A contact that is also in a second
    // group differs from the list and gets a corrected record with the company's group alone.
    const QStringList company{m_host->companyUUID()};
    if (identifiersOf(change.record.value(pParentGroups)) != company) {
        formatted.insert(pParentGroups, company);
        reformatted = true;
    }
    const bool recordCompany = change.record.value(pDisplayAsCompany).toString() == QLatin1String("company");
    if (recordCompany != displayedAsCompany(*owner)) {
        formatted.insert(pDisplayAsCompany, displayAs(*owner));
        reformatted = true;
    }
    if (reformatted)
        result.formattedRecord = formatted;

    bool applied = false;
    // All three name parts form one name, so the lookup runs once, at the first part met, and its
    // answer holds for the rest. namePartsTaken means that the entry accepts the incoming parts,
    // not that the name is in use.
    bool namePartsChecked = false, namePartsTaken = true;
    std::vector<SyncPropertyChange> restore;
    for (const auto& pc : change.changes) {
        const ContactField* field = nullptr;
        for (const auto& f : contactFields())
            if (f.property == pc.name)
                field = &f;
        if (!field)
            continue;
        if (isEmployee(*owner) && isNamePart(pc.name)) {
            if (!namePartsChecked) {
                namePartsChecked = true;
                // The parts are read from the whole record because the change may list only one of
                // them. If just the last name changed, the first and middle names are still needed
                // to compose the full name.
                const QString composed = m_host->composedEmployeeName(
                    change.record.value(QStringLiteral("first name")).toString(),
                    change.record.value(QStringLiteral("middle name")).toString(),
                    change.record.value(QStringLiteral("last name")).toString());
                // Any employee bearing the name, this one included, keeps the program's name parts.
                namePartsTaken = !m_mgr.lookupObjectOfClass(ProxyClass::TFEmployee, composed, kNameKey);
            }
            if (!namePartsTaken) {
                // The entry keeps its own part and sends it back. A part that is blank here goes
                // back as a clear, so that the contacts store does not keep the refused text.
                const QString current = get(*owner, field->key);
                restore.push_back(current.isEmpty() ? clear(pc.name) : set(pc.name, current));
                continue;
            }
        }
        // Parts of the same change are judged one by one: an employee's refused last name does not
        // stop the title or company name from being put.
        put(owner, field->key, pc.action == Action::Set ? pc.value.toString() : QString());
        applied = true;
    }
    // The refused parts go back together as one modify of the contact, built from what the entry
    // held, while the change itself is still answered as accepted.
    if (!restore.empty())
        enqueueChange(SyncChange{Type::Modify, get(*owner, kNameUUID), restore, {}}, kContactEntity);
    if (applied)
        writeName(owner, true);
    return result;
}

} // namespace objects
