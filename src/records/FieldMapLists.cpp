// Converters of the list entries: accounts, names, items and the smaller lists.

#include "records/RecordConverters.h"

#include <QImage>

using namespace RecordEntity;

namespace {

const QString kRecNum = QStringLiteral("recNum");

// The header of a list entry: hidden flag (when the entity has one), deleted flag, delete count and
// record number; tree kinds add the sub-level and the parent, resolved in `parentEntity`.
template <class R>
void writeHeader(const R& r, store::Object& mo, bool hidden = true) {
    if (hidden)
        AssignBool(mo, u"hidden", r.GetIsHidden());
    AssignBool(mo, u"tfdeleted", r.deleted);
    AssignInt(mo, u"delCount", r.delCount);
    AssignInt(mo, u"recNum", r.recNum);
}

template <class R>
void writeTree(const R& r, store::Object& mo, const QString& parentEntity) {
    AssignInt(mo, u"subLevel", r.subLevel);
    AssignRel(mo, u"parentMO", parentEntity, r.parent);
}

template <class R>
void readHeader(const ValueSource& s, R& r, bool hidden = true) {
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    if (hidden)
        r.SetIsHidden(ReadBool(s, u"hidden"));
    r.deleted = ReadBool(s, u"tfdeleted");
    r.delCount = int16_t(ReadInt(s, u"delCount"));
}

template <class R>
void readTree(const ValueSource& s, R& r) {
    r.parent = int16_t(s.relRecNum(u"parentMO"));
    r.subLevel = uint8_t(ReadInt(s, u"subLevel"));
}

void assignString(store::Object& mo, QStringView key, const QString& s) {
    AssignIfChanged(mo, StringValue(s), key);
}

QString numbered(const char* base, int n) {
    return QLatin1String(base) + QString::number(n);
}

} // namespace

// ---- Accounts ----

void Object2Entity(const Accnt& r, store::Object& mo) {
    assignString(mo, u"bankNum", r.bankNum);
    AssignInt(mo, u"ccPayee", r.ccPayee);
    AssignInt(mo, u"ccPmtAccnt", r.ccPmtAccnt);
    AssignInt(mo, u"color_blue", r.color.blue);
    AssignInt(mo, u"color_green", r.color.green);
    AssignInt(mo, u"color_red", r.color.red);
    AssignInt(mo, u"delCount", r.delCount);
    AssignBool(mo, u"tfdeleted", r.deleted);
    assignString(mo, u"desc", r.desc);
    AssignIfChanged(mo, DecimalValue(r.endingBal), u"endingBal");
    assignString(mo, u"fiAccountNumber", r.fiAccountNumber);
    assignString(mo, u"fiAccountType", r.fiAccountType);
    assignString(mo, u"fiBID", r.fiBID);
    AssignInt(mo, u"fiDownloadMethod", r.fiDownloadMethod);
    assignString(mo, u"fiRoutingNumber", r.fiRoutingNumber);
    AssignInt(mo, u"fiSettingsRecNum", r.fiSettingsRecNum);
    AssignIfChanged(mo, DateObjectValue(r.firstOpenDate), u"firstOpenDate");
    AssignBool(mo, u"hidden", r.GetIsHidden());
    AssignInt(mo, u"interestAccnt", r.interestAccnt);
    AssignIfChanged(mo, DateObjectValue(r.interestDate), u"interestDate");
    AssignBool(mo, u"isOneLine", r.isOneLine);
    AssignBool(mo, u"isReimb", r.isReimb);
    AssignBool(mo, u"isPayrollAccount", r.isPayrollAccount);
    assignString(mo, u"lastHandDoc", r.lastHandDoc);
    assignString(mo, u"lastPrintDoc", r.lastPrintDoc);
    AssignIfChanged(mo, DateObjectValue(r.lastStmtDate), u"lastStmtDate");
    assignString(mo, u"name", r.name);
    assignString(mo, u"number", r.number);
    AssignRel(mo, u"parentMO", cAccountsTableID, r.parent);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"reimbAccnt", r.reimbAccnt);
    AssignInt(mo, u"serviceChargeAccnt", r.serviceChargeAccnt);
    AssignIfChanged(mo, DateObjectValue(r.serviceChargeDate), u"serviceChargeDate");
    AssignInt(mo, u"special", r.special);
    AssignInt(mo, u"subLevel", r.subLevel);
    AssignInt(mo, u"taxLineID", r.taxLineID);
    AssignInt(mo, u"type", r.type);
    AssignInt(mo, u"usualVatCode", r.usualVatCode);
}

void Entity2Object(store::Object& mo, Accnt& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    readTree(s, r);
    r.number = ReadString(s, u"number");
    r.name = ReadString(s, u"name");
    r.bankNum = ReadString(s, u"bankNum");
    r.lastHandDoc = ReadString(s, u"lastHandDoc");
    r.lastPrintDoc = ReadString(s, u"lastPrintDoc");
    r.desc = ReadString(s, u"desc");
    if (r.desc.size() >= 30)
        r.desc = r.desc.left(29);
    r.endingBal = RecordAmounts::make(ReadDecimal(s, u"endingBal", kBalDollar));
    r.color.red = uint16_t(ReadInt(s, u"color_red"));
    r.color.green = uint16_t(ReadInt(s, u"color_green"));
    r.color.blue = uint16_t(ReadInt(s, u"color_blue"));
    r.type = int16_t(ReadInt(s, u"type"));
    r.special = uint8_t(ReadInt(s, u"special"));
    r.usualVatCode = int16_t(ReadInt(s, u"usualVatCode"));
    r.taxLineID = int16_t(ReadInt(s, u"taxLineID"));
    r.reimbAccnt = int16_t(ReadInt(s, u"reimbAccnt"));
    r.serviceChargeAccnt = int16_t(ReadInt(s, u"serviceChargeAccnt"));
    r.interestAccnt = int16_t(ReadInt(s, u"interestAccnt"));
    r.ccPmtAccnt = int16_t(ReadInt(s, u"ccPmtAccnt"));
    r.ccPayee = int16_t(ReadInt(s, u"ccPayee"));
    r.isReimb = ReadBool(s, u"isReimb");
    r.isOneLine = ReadBool(s, u"isOneLine");
    r.isPayrollAccount = ReadBool(s, u"isPayrollAccount");
    r.firstOpenDate = ReadDateObject(s, u"firstOpenDate");
    r.serviceChargeDate = ReadDateObject(s, u"serviceChargeDate");
    r.interestDate = ReadDateObject(s, u"interestDate");
    r.lastStmtDate = ReadDateObject(s, u"lastStmtDate");
    r.fiAccountNumber = ReadString(s, u"fiAccountNumber");
    r.fiAccountType = ReadString(s, u"fiAccountType");
    r.fiBID = ReadString(s, u"fiBID");
    r.fiRoutingNumber = ReadString(s, u"fiRoutingNumber");
    r.fiDownloadMethod = int32_t(ReadInt(s, u"fiDownloadMethod"));
    r.fiSettingsRecNum = int32_t(ReadInt(s, u"fiSettingsRecNum"));
}

// ---- Names ----

void Object2Entity(const Name& r, store::Object& mo) {
    for (int i = 0; i < 5; ++i)
        assignString(mo, numbered("addr", i), r.addr[size_t(i)]);
    assignString(mo, u"addressUUID0", r.addressUUID[0]);
    assignString(mo, u"addressUUID1", r.addressUUID[1]);
    assignString(mo, u"city0", r.city[0]);
    assignString(mo, u"city1", r.city[1]);
    assignString(mo, u"companyName", r.companyName);
    assignString(mo, u"contact1", r.contact1);
    assignString(mo, u"contact2", r.contact2);
    assignString(mo, u"country0", r.country[0]);
    assignString(mo, u"country1", r.country[1]);
    AssignIfChanged(mo, AmountObjectText(r.creditLimit), u"creditLimit");
    for (int i = 0; i < 15; ++i)
        assignString(mo, numbered("customField", i), r.customField[size_t(i)]);
    AssignInt(mo, u"delCount", r.delCount);
    AssignBool(mo, u"tfdeleted", r.deleted);
    assignString(mo, u"email", r.email);
    assignString(mo, u"emailUUID", r.emailUUID);
    assignString(mo, u"ccEmail", r.ccEmail);
    assignString(mo, u"ccEmailUUID", r.ccEmailUUID);
    AssignIfChanged(mo, DecimalValue(r.endingBal), u"endingBal");
    AssignInt(mo, u"estimateRecNum", int32_t(r.estimateRecNum));
    AssignIfChanged(mo, AmountObjectText(r.estimateTotal), u"estimateTotal");
    assignString(mo, u"faxNum", r.faxNum);
    assignString(mo, u"first", r.first);
    AssignIfChanged(mo, DayValue(r.firstOpenDate), u"firstOpenDate");
    assignString(mo, u"groupUUID", r.groupUUID);
    AssignBool(mo, u"hidden", r.GetIsHidden());
    assignString(mo, u"initials", r.initials);
    AssignBool(mo, u"is1099Vendor", r.is1099Vendor);
    assignString(mo, u"jobDescription", r.jobDescription);
    AssignIfChanged(mo, DayValue(r.jobEnd), u"jobEnd");
    AssignIfChanged(mo, DayValue(r.jobProjectedEnd), u"jobProjectedEnd");
    AssignIfChanged(mo, DayValue(r.jobStart), u"jobStart");
    AssignInt(mo, u"jobStatus", r.jobStatus);
    AssignInt(mo, u"jobType", r.jobType);
    assignString(mo, u"last", r.last);
    assignString(mo, u"mainPhoneUUID", r.mainPhoneUUID);
    assignString(mo, u"mi", r.mi);
    assignString(mo, u"name", r.name);
    assignString(mo, u"nameOnCheck", r.nameOnCheck);
    AssignInt(mo, u"nameType", r.nameType);
    assignString(mo, u"nameUUID", r.nameUUID);
    assignString(mo, u"note", r.note);
    // The note pad lives in an object of its own, made and dropped with its text.
    if (store::Context* ctx = mo.context()) {
        store::ObjectPtr pad = mo.toOne(u"notePad");
        if (!r.notes.isEmpty()) {
            if (!pad) {
                pad = ctx->insert(cNotePadsTableID);
                mo.setToOne(u"notePad", pad);
                pad->setValue(u"note", r.notes);
            } else if (pad->value(u"note").toString() != r.notes) {
                pad->setValue(u"note", r.notes);
            }
        } else if (pad) {
            ctx->deleteObject(pad);
        }
    }
    assignString(mo, u"noteOrAccNum", r.noteOrAccNum);
    AssignRel(mo, u"parentMO", cNamesTableID, r.parent);
    assignString(mo, u"postalCode0", r.postalCode[0]);
    assignString(mo, u"postalCode1", r.postalCode[1]);
    AssignInt(mo, u"recNum", r.recNum);
    assignString(mo, u"region0", r.region[0]);
    assignString(mo, u"region1", r.region[1]);
    AssignRel(mo, u"repMO", cNamesTableID, r.rep);
    assignString(mo, u"resaleNum", r.resaleNum);
    assignString(mo, u"salutation", r.salutation);
    for (int i = 0; i < 5; ++i)
        assignString(mo, numbered("shipTo", i), r.shipTo[size_t(i)]);
    assignString(mo, u"shipToNote", r.shipToNote);
    AssignBool(mo, u"shouldSync", r.shouldSync);
    const std::array<const std::array<QString, 2>*, 4> streets{&r.street1, &r.street2, &r.street3,
                                                               &r.street4};
    for (int line = 0; line < 4; ++line)
        for (int k = 0; k < 2; ++k)
            assignString(mo, QStringLiteral("street%1%2").arg(line + 1).arg(k),
                         (*streets[size_t(line)])[size_t(k)]);
    AssignInt(mo, u"subLevel", r.subLevel);
    assignString(mo, u"taxID", r.taxID);
    AssignInt(mo, u"taxItem", r.taxItem);
    AssignBool(mo, u"taxable", r.taxable);
    assignString(mo, u"tel1", r.tel1);
    assignString(mo, u"tel2", r.tel2);
    AssignInt(mo, u"terms", r.terms);
    AssignInt(mo, u"type", r.type);
}

void Entity2Object(store::Object& mo, Name& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    readTree(s, r);
    r.name = ReadString(s, u"name");
    r.companyName = ReadString(s, u"companyName");
    r.first = ReadString(s, u"first");
    r.mi = ReadString(s, u"mi");
    r.last = ReadString(s, u"last");
    r.salutation = ReadString(s, u"salutation");
    r.initials = ReadString(s, u"initials");
    r.nameOnCheck = ReadString(s, u"nameOnCheck");
    r.noteOrAccNum = ReadString(s, u"noteOrAccNum");
    r.taxID = ReadString(s, u"taxID");
    r.resaleNum = ReadString(s, u"resaleNum");
    r.jobDescription = ReadString(s, u"jobDescription");
    r.note = ReadString(s, u"note");
    r.shipToNote = ReadString(s, u"shipToNote");
    for (int i = 0; i < 5; ++i) {
        r.addr[size_t(i)] = ReadString(s, numbered("addr", i));
        r.shipTo[size_t(i)] = ReadString(s, numbered("shipTo", i));
    }
    const std::array<std::array<QString, 2>*, 4> streets{&r.street1, &r.street2, &r.street3, &r.street4};
    for (int line = 0; line < 4; ++line)
        for (int k = 0; k < 2; ++k)
            (*streets[size_t(line)])[size_t(k)] =
                ReadString(s, QStringLiteral("street%1%2").arg(line + 1).arg(k));
    for (int k = 0; k < 2; ++k) {
        const size_t i = size_t(k);
        r.city[i] = ReadString(s, numbered("city", k));
        r.region[i] = ReadString(s, numbered("region", k));
        r.postalCode[i] = ReadString(s, numbered("postalCode", k));
        r.country[i] = ReadString(s, numbered("country", k));
        r.addressUUID[i] = ReadString(s, numbered("addressUUID", k));
    }
    r.tel1 = ReadString(s, u"tel1");
    r.tel2 = ReadString(s, u"tel2");
    r.faxNum = ReadString(s, u"faxNum");
    r.contact1 = ReadString(s, u"contact1");
    r.contact2 = ReadString(s, u"contact2");
    r.email = ReadString(s, u"email");
    r.ccEmail = ReadString(s, u"ccEmail");
    r.nameUUID = ReadString(s, u"nameUUID");
    r.emailUUID = ReadString(s, u"emailUUID");
    r.ccEmailUUID = ReadString(s, u"ccEmailUUID");
    r.mainPhoneUUID = ReadString(s, u"mainPhoneUUID");
    r.groupUUID = ReadString(s, u"groupUUID");
    for (int i = 0; i < 15; ++i)
        r.customField[size_t(i)] = ReadString(s, numbered("customField", i));
    r.creditLimit = ReadAmountTextObject(s, u"creditLimit");
    r.estimateTotal = ReadAmountTextObject(s, u"estimateTotal");
    r.endingBal = RecordAmounts::make(ReadDecimal(s, u"endingBal", kBalDollar));
    r.estimateRecNum = uint32_t(ReadInt(s, u"estimateRecNum"));
    r.firstOpenDate = ReadDay(s, u"firstOpenDate");
    r.jobStart = ReadDay(s, u"jobStart");
    r.jobProjectedEnd = ReadDay(s, u"jobProjectedEnd");
    r.jobEnd = ReadDay(s, u"jobEnd");
    r.jobStatus = int16_t(ReadInt(s, u"jobStatus"));
    r.nameType = int16_t(ReadInt(s, u"nameType"));
    r.type = int16_t(ReadInt(s, u"type"));
    r.jobType = int16_t(ReadInt(s, u"jobType"));
    r.terms = int16_t(ReadInt(s, u"terms"));
    r.taxItem = int16_t(ReadInt(s, u"taxItem"));
    r.rep = int16_t(s.relRecNum(u"repMO"));
    r.is1099Vendor = ReadBool(s, u"is1099Vendor");
    r.taxable = ReadBool(s, u"taxable");
    r.shouldSync = ReadBool(s, u"shouldSync");
    store::ObjectPtr pad = mo.toOne(u"notePad");
    r.notes = pad ? ReadString(ObjectSource(*pad), u"note") : EmptyText();
}

// ---- Items ----

void Object2Entity(const Item& r, store::Object& mo) {
    AssignIfChanged(mo, DecimalValue(r.avgCost), u"avgCost");
    AssignRel(mo, u"cogsAccntMO", cAccountsTableID, r.cogsAccnt);
    AssignRel(mo, u"invAccntMO", cAccountsTableID, r.invAccnt);
    AssignRel(mo, u"postAccntMO", cAccountsTableID, r.postAccnt);
    for (int i = 0; i < 5; ++i)
        assignString(mo, numbered("custFieldData", i), r.custFieldData[size_t(i)]);
    AssignInt(mo, u"delCount", r.delCount);
    AssignBool(mo, u"tfdeleted", r.deleted);
    AssignInt(mo, u"depositType", r.depositType);
    assignString(mo, u"desc", r.desc);
    for (int i = 0; i < 20; ++i)
        AssignIfChanged(mo, AmountText(r.groupQty[size_t(i)]), numbered("groupQty", i));
    AssignBool(mo, u"hidden", r.GetIsHidden());
    AssignBool(mo, u"isGroup", r.isGroup);
    AssignBool(mo, u"isPassedThru", r.isPassedThru);
    assignString(mo, u"name", r.name);
    AssignRel(mo, u"parentMO", cItemsTableID, r.parent);
    AssignInt(mo, u"paymentMethod", r.paymentMethod);
    AssignInt(mo, u"prefVendor", r.prefVendor);
    AssignBool(mo, u"printSubs", r.printSubs);
    assignString(mo, u"purchaseDesc", r.purchaseDesc);
    AssignIfChanged(mo, DecimalValue(r.qtyOnHand), u"qtyOnHand");
    AssignIfChanged(mo, DecimalValue(r.qtyOnOrder), u"qtyOnOrder");
    AssignInt(mo, u"recNum", r.recNum);
    AssignIfChanged(mo, AmountText(r.reorderPoint), u"reorderPoint");
    AssignIfChanged(mo, AmountObjectText(r.salesPrice), u"salesPrice");
    AssignInt(mo, u"special", r.special);
    AssignInt(mo, u"subCount", r.subCount);
    for (int i = 0; i < 20; ++i)
        AssignInt(mo, numbered("subItems", i), r.subItems[size_t(i)]);
    AssignInt(mo, u"subLevel", r.subLevel);
    AssignInt(mo, u"taxAgency", r.taxAgency);
    assignString(mo, u"taxDistrict", r.taxDistrict);
    AssignBool(mo, u"taxable", r.taxable);
    AssignInt(mo, u"type", r.type);
    AssignIfChanged(mo, DecimalValue(r.unitCost), u"unitCost");
    AssignInt(mo, u"usualPurchVatCode", r.usualPurchVatCode);
    AssignInt(mo, u"usualVatCode", r.usualVatCode);
    AssignIfChanged(mo, DecimalValue(r.valOnHand), u"valOnHand");
}

void Entity2Object(store::Object& mo, Item& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    readTree(s, r);
    r.name = ReadString(s, u"name");
    r.desc = ReadString(s, u"desc");
    r.purchaseDesc = ReadString(s, u"purchaseDesc");
    r.taxDistrict = ReadString(s, u"taxDistrict");
    for (int i = 0; i < 5; ++i)
        r.custFieldData[size_t(i)] = ReadString(s, numbered("custFieldData", i));
    r.type = int16_t(ReadInt(s, u"type"));
    r.special = int16_t(ReadInt(s, u"special"));
    r.depositType = int16_t(ReadInt(s, u"depositType"));
    r.subCount = int16_t(ReadInt(s, u"subCount"));
    r.usualVatCode = int16_t(ReadInt(s, u"usualVatCode"));
    r.usualPurchVatCode = int16_t(ReadInt(s, u"usualPurchVatCode"));
    for (int i = 0; i < 20; ++i) {
        r.subItems[size_t(i)] = int16_t(ReadInt(s, numbered("subItems", i)));
        r.groupQty[size_t(i)] = ReadAmountText(s, numbered("groupQty", i));
    }
    r.reorderPoint = ReadAmountText(s, u"reorderPoint");
    r.salesPrice = ReadAmountTextObject(s, u"salesPrice");
    r.unitCost = RecordAmounts::make(ReadDecimal(s, u"unitCost", kBalQty));
    r.avgCost = ReadDecimal(s, u"avgCost", kBalQty);
    r.qtyOnHand = ReadDecimal(s, u"qtyOnHand", kBalQty);
    r.qtyOnOrder = ReadDecimal(s, u"qtyOnOrder", kBalQty);
    r.valOnHand = ReadDecimal(s, u"valOnHand", kBalDollar);
    r.postAccnt = int16_t(s.relRecNum(u"postAccntMO"));
    r.cogsAccnt = int16_t(s.relRecNum(u"cogsAccntMO"));
    if (mo.toOne(u"invAccntMO"))
        r.invAccnt = int16_t(s.relRecNum(u"invAccntMO"));
    r.paymentMethod = int16_t(ReadInt(s, u"paymentMethod"));
    r.prefVendor = int16_t(ReadInt(s, u"prefVendor"));
    r.taxAgency = int16_t(ReadInt(s, u"taxAgency"));
    r.isGroup = ReadBool(s, u"isGroup");
    r.isPassedThru = ReadBool(s, u"isPassedThru");
    r.printSubs = ReadBool(s, u"printSubs");
    r.taxable = ReadBool(s, u"taxable");
}

// ---- Classes, customer and vendor types, job types ----

void Object2Entity(const Proj& r, store::Object& mo) {
    writeHeader(r, mo);
    assignString(mo, u"name", r.name);
    writeTree(r, mo, cClassesTableID);
}
void Entity2Object(store::Object& mo, Proj& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    readTree(s, r);
    r.name = ReadString(s, u"name");
}

void Object2Entity(const NType& r, store::Object& mo) {
    writeHeader(r, mo);
    assignString(mo, u"name", r.name);
    // A customer type's parent is a customer type, a vendor type's a vendor type.
    writeTree(r, mo, mo.entityName());
}
void Entity2Object(store::Object& mo, NType& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    readTree(s, r);
    r.name = ReadString(s, u"name");
}

void Object2Entity(const JobTypeDisk& r, store::Object& mo) {
    writeHeader(r, mo);
    assignString(mo, u"name", r.name);
    writeTree(r, mo, cJobTypesTableID);
}
void Entity2Object(store::Object& mo, JobTypeDisk& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    readTree(s, r);
    r.name = ReadString(s, u"name");
}

// ---- Terms, ship methods, customer messages, payment methods ----

void Object2Entity(const Term& r, store::Object& mo) {
    AssignInt(mo, u"termsType", r.termsType);
    writeHeader(r, mo);
    AssignInt(mo, u"discDays", r.discDays);
    AssignInt(mo, u"discPerc", r.discPerc);
    AssignInt(mo, u"dueDays", r.dueDays);
    AssignInt(mo, u"minDays", r.minDays);
    assignString(mo, u"name", r.name);
}
void Entity2Object(store::Object& mo, Term& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    r.name = ReadString(s, u"name");
    r.termsType = int16_t(ReadInt(s, u"termsType"));
    r.dueDays = int16_t(ReadInt(s, u"dueDays"));
    r.discDays = int16_t(ReadInt(s, u"discDays"));
    r.minDays = int16_t(ReadInt(s, u"minDays"));
    r.discPerc = int16_t(ReadInt(s, u"discPerc"));
}

void Object2Entity(const Ship& r, store::Object& mo) {
    writeHeader(r, mo);
    assignString(mo, u"name", r.name);
}
void Entity2Object(store::Object& mo, Ship& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    r.name = ReadString(s, u"name");
}

void Object2Entity(const Memo& r, store::Object& mo) {
    writeHeader(r, mo);
    assignString(mo, u"name", r.name);
}
void Entity2Object(store::Object& mo, Memo& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    r.name = ReadString(s, u"name");
}

void Object2Entity(const PayMeth& r, store::Object& mo) {
    AssignBoolAlways(mo, u"tfdeleted", r.deleted);
    AssignInt(mo, u"delCount", r.delCount);
    AssignBool(mo, u"hidden", r.GetIsHidden());
    assignString(mo, u"name", r.name);
    AssignInt(mo, u"recNum", r.recNum);
    AssignBool(mo, u"masEnabled", r.masEnabled);
}
void Entity2Object(store::Object& mo, PayMeth& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    r.name = ReadString(s, u"name");
    r.masEnabled = ReadBool(s, u"masEnabled");
}

// ---- To-dos, vehicles ----

void Object2Entity(const ToDo& r, store::Object& mo) {
    AssignBool(mo, u"isDone", r.isDone);
    writeHeader(r, mo);
    AssignIfChanged(mo, DateObjectValue(r.remindDate), u"remindDate");
    assignString(mo, u"toDoText", r.toDoText);
}
void Entity2Object(store::Object& mo, ToDo& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    r.toDoText = ReadString(s, u"toDoText");
    r.remindDate = ReadDateObject(s, u"remindDate");
    r.isDone = ReadBool(s, u"isDone");
}

void Object2Entity(const Vehicle& r, store::Object& mo) {
    writeHeader(r, mo);
    assignString(mo, u"vehicleName", r.vehicleName);
    assignString(mo, u"vehicleDesc", r.vehicleDesc);
    const QByteArray png = PngBytes(r.vehicleImage);
    AssignIfChanged(mo, png.isEmpty() ? QVariant() : QVariant(png), u"vehicleImageData");
}
void Entity2Object(store::Object& mo, Vehicle& r) {
    ObjectSource s(mo);
    readHeader(s, r);
    r.vehicleName = ReadString(s, u"vehicleName");
    r.vehicleDesc = ReadString(s, u"vehicleDesc");
    const QByteArray png = mo.value(u"vehicleImageData").toByteArray();
    r.vehicleImage = png.isEmpty() ? QImage() : QImage::fromData(png, "PNG");
}

// ---- Memorized transactions and reports ----

void Object2Entity(const MTrans& r, store::Object& mo) {
    AssignIfChanged(mo, AmountObjectText(r.amount), u"amount");
    AssignInt(mo, u"subLevel", r.subLevel);
    AssignBool(mo, u"isGroup", r.isGroup);
    AssignInt(mo, u"enterType", r.enterType);
    AssignBool(mo, u"tfdeleted", r.deleted);
    AssignInt(mo, u"daysInAdvance", r.daysInAdvance);
    AssignInt(mo, u"delCount", r.delCount);
    AssignInt(mo, u"freq", r.freq);
    AssignInt(mo, u"masterRec", int32_t(r.masterRec));
    assignString(mo, u"name", r.name);
    AssignIfChanged(mo, DateObjectValue(r.nextDate), u"nextDate");
    AssignInt(mo, u"numLeft", r.numLeft);
    AssignInt(mo, u"origDay", int8_t(r.origDay));
    AssignRel(mo, u"parentMO", cMemTransTableID, r.parent);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"sourceAccnt", r.sourceAccnt);
    AssignIfChanged(mo, DateObjectValue(r.subseqDate), u"subseqDate");
    AssignInt(mo, u"subseqOrigDay", int8_t(r.subseqOrigDay));
    AssignInt(mo, u"tView", r.tView);
    AssignInt(mo, u"timeStamp", int32_t(r.timeStamp));
}
void Entity2Object(store::Object& mo, MTrans& r) {
    ObjectSource s(mo);
    readHeader(s, r, false);
    readTree(s, r);
    r.name = ReadString(s, u"name");
    r.amount = ReadAmountTextObject(s, u"amount");
    r.tView = int16_t(ReadInt(s, u"tView"));
    r.freq = int16_t(ReadInt(s, u"freq"));
    r.enterType = int16_t(ReadInt(s, u"enterType"));
    r.numLeft = int16_t(ReadInt(s, u"numLeft"));
    r.daysInAdvance = int16_t(ReadInt(s, u"daysInAdvance"));
    r.origDay = uint8_t(ReadInt(s, u"origDay"));
    r.subseqOrigDay = uint8_t(ReadInt(s, u"subseqOrigDay"));
    r.nextDate = ReadDateObject(s, u"nextDate");
    r.subseqDate = ReadDateObject(s, u"subseqDate");
    r.masterRec = uint32_t(ReadInt(s, u"masterRec"));
    r.sourceAccnt = int16_t(ReadInt(s, u"sourceAccnt"));
    r.timeStamp = uint32_t(ReadInt(s, u"timeStamp"));
    r.isGroup = ReadBool(s, u"isGroup");
}

void Object2Entity(const MemRptDisk& r, store::Object& mo) {
    AssignInt(mo, u"delCount", r.delCount);
    AssignBool(mo, u"tfdeleted", r.deleted);
    AssignBool(mo, u"isGroup", r.isGroup);
    AssignInt(mo, u"memRptRecNum", int32_t(r.memRptRecNum));
    AssignInt(mo, u"modTimeStamp", int32_t(r.modTimeStamp));
    assignString(mo, u"name", r.name);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"subLevel", r.subLevel);
    AssignInt(mo, u"timeStamp", int32_t(r.timeStamp));
}
void Entity2Object(store::Object& mo, MemRptDisk& r) {
    ObjectSource s(mo);
    readHeader(s, r, false);
    r.subLevel = int16_t(ReadInt(s, u"subLevel"));
    r.name = ReadString(s, u"name");
    r.memRptRecNum = uint32_t(ReadInt(s, u"memRptRecNum"));
    r.timeStamp = uint32_t(ReadInt(s, u"timeStamp"));
    r.modTimeStamp = uint32_t(ReadInt(s, u"modTimeStamp"));
    r.isGroup = ReadBool(s, u"isGroup");
}

// ---- Payroll items ----

void Object2Entity(const PayItemType& r, store::Object& mo) {
    AssignBool(mo, u"adjustGross", r.adjustGross);
    AssignIfChanged(mo, AmountText(r.balance), u"balance");
    AssignBool(mo, u"basedOnQuantity", r.basedOnQuantity);
    AssignIfChanged(mo, AmountText(r.defaultAmount), u"defaultAmount");
    AssignInt(mo, u"delCount", r.delCount);
    AssignInt(mo, u"expenseAccount", r.expenseAccount);
    AssignBool(mo, u"FUTA_credit", r.FUTA_credit);
    AssignBool(mo, u"isEmployeeRec", r.isEmployeeRec);
    AssignBool(mo, u"isLocalTax", r.isLocalTax);
    AssignBool(mo, u"isStateRec", r.isStateRec);
    AssignInt(mo, u"liabilityAccount", r.liabilityAccount);
    AssignBool(mo, u"limitIsAnnual", r.limitIsAnnual);
    AssignInt(mo, u"locality", r.locality);
    assignString(mo, u"name", r.name);
    AssignBool(mo, u"paidByCompany", r.paidByCompany);
    AssignBool(mo, u"paidByEmployee", r.paidByEmployee);
    AssignInt(mo, u"payItemType", r.payItemType);
    AssignIfChanged(mo, AmountText(r.payLimit), u"payLimit");
    AssignBool(mo, u"tfdeleted", r.deleted);
    AssignInt(mo, u"recNum", r.recNum);
    for (int i = 0; i < 7; ++i)
        AssignIfChanged(mo, AmountText(r.sdiLimit[size_t(i)]), numbered("sdiLimit", i));
    AssignInt(mo, u"special", uint16_t(r.special));
    AssignInt(mo, u"state", r.state);
    AssignInt(mo, u"taxAuthority", r.taxAuthority);
    AssignInt(mo, u"taxEffects", uint16_t(r.taxEffects));
    AssignInt(mo, u"typeStrId", r.typeStrId);
    AssignInt(mo, u"w2Tracking", r.w2Tracking);
}
void Entity2Object(store::Object& mo, PayItemType& r) {
    ObjectSource s(mo);
    readHeader(s, r, false);
    r.name = ReadString(s, u"name");
    r.payItemType = int16_t(ReadInt(s, u"payItemType"));
    r.state = int16_t(ReadInt(s, u"state"));
    r.typeStrId = int16_t(ReadInt(s, u"typeStrId"));
    r.w2Tracking = int16_t(ReadInt(s, u"w2Tracking"));
    r.special = int16_t(uint16_t(ReadInt(s, u"special")));
    r.taxEffects = int16_t(uint16_t(ReadInt(s, u"taxEffects")));
    r.defaultAmount = ReadAmountText(s, u"defaultAmount");
    r.payLimit = ReadAmountText(s, u"payLimit");
    r.balance = ReadAmountText(s, u"balance");
    for (int i = 0; i < 7; ++i)
        r.sdiLimit[size_t(i)] = ReadAmountText(s, numbered("sdiLimit", i));
    r.expenseAccount = int16_t(ReadInt(s, u"expenseAccount"));
    r.liabilityAccount = int16_t(ReadInt(s, u"liabilityAccount"));
    r.locality = int16_t(ReadInt(s, u"locality"));
    r.taxAuthority = int16_t(ReadInt(s, u"taxAuthority"));
    r.adjustGross = ReadBool(s, u"adjustGross");
    r.basedOnQuantity = ReadBool(s, u"basedOnQuantity");
    r.FUTA_credit = ReadBool(s, u"FUTA_credit");
    r.limitIsAnnual = ReadBool(s, u"limitIsAnnual");
    r.isEmployeeRec = ReadBool(s, u"isEmployeeRec");
    r.isStateRec = ReadBool(s, u"isStateRec");
    r.paidByCompany = ReadBool(s, u"paidByCompany");
    r.paidByEmployee = ReadBool(s, u"paidByEmployee");
    r.isLocalTax = ReadBool(s, u"isLocalTax");
}

// ---- Sales tax codes ----

void Object2Entity(const SalesTaxCodeType& r, store::Object& mo) {
    assignString(mo, u"code", r.code);
    AssignInt(mo, u"delCount", r.delCount);
    AssignBool(mo, u"tfdeleted", r.deleted);
    assignString(mo, u"tfdescription", r.description);
    AssignBool(mo, u"hidden", r.hidden);
    AssignBool(mo, u"isTaxable", r.isTaxable);
    AssignInt(mo, u"modTimeStamp", int32_t(r.modTimeStamp));
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"timeStamp", int32_t(r.timeStamp));
}
void Entity2Object(store::Object& mo, SalesTaxCodeType& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.code = ReadString(s, u"code");
    r.description = ReadString(s, u"tfdescription");
    r.isTaxable = ReadBool(s, u"isTaxable");
    r.hidden = ReadBool(s, u"hidden");
    r.deleted = ReadBool(s, u"tfdeleted");
    r.delCount = int16_t(ReadInt(s, u"delCount"));
    r.timeStamp = uint32_t(ReadInt(s, u"timeStamp"));
    r.modTimeStamp = uint32_t(ReadInt(s, u"modTimeStamp"));
}
