// Converters of settings and the other records: company settings, online banking, calendar and window
// states, form customizations, the custom-fields dictionary, binary records, reconciliation reports,
// payroll links, budgets, mileage, item histories, time activities and user preferences; and the
// registration of every record kind with the dispatch.

#include "records/RecordConverters.h"

#include <QStringDecoder>

#include <cstring>

using namespace RecordEntity;

namespace {

void assignString(store::Object& mo, QStringView key, const QString& s) {
    AssignIfChanged(mo, StringValue(s), key);
}

void assignObject(store::Object& mo, QStringView key, const QVariant& v) {
    AssignIfChanged(mo, v, key);
}

// Amounts of attributes that older models keep as decimals rather than text.
bool isDecimalAttribute(const store::Object& mo, QStringView key) {
    const store::PropertyDesc* p = mo.entity().property(key);
    return p && p->isAttribute() && p->type == store::AttrType::Decimal;
}

void assignAmount(store::Object& mo, QStringView key, const BalType& amount) {
    AssignIfChanged(mo, isDecimalAttribute(mo, key) ? DecimalValue(amount) : AmountText(amount), key);
}

BalType readAmount(store::Object& mo, QStringView key, BalKind decimalKind) {
    ObjectSource s(mo);
    return isDecimalAttribute(mo, key) ? ReadDecimal(s, key, decimalKind) : ReadAmountText(s, key);
}

QString charsString(const char* chars, size_t size) {
    return QString::fromUtf8(chars, qsizetype(strnlen(chars, size)));
}

// UTF-8 into a fixed buffer: at most size - 1 bytes, NUL-terminated.
void copyChars(const QString& text, char* out, size_t size) {
    const QByteArray bytes = text.toUtf8();
    const size_t n = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(out, bytes.constData(), n);
    out[n] = 0;
}

} // namespace

// ---- Company settings and financial institutions ----

void Object2Entity(const CompanySetting& r, store::Object& mo) {
    assignString(mo, u"key", r.key);
    assignString(mo, u"value", r.value);
}
void Entity2Object(store::Object& mo, CompanySetting& r) {
    ObjectSource s(mo);
    r.key = ReadString(s, u"key");
    r.value = ReadString(s, u"value");
}

void Object2Entity(const FinancialInstitution& r, store::Object& mo) {
    assignString(mo, u"fiBID", r.fiBID);
    assignString(mo, u"fiName", r.fiName);
}
void Entity2Object(store::Object& mo, FinancialInstitution& r) {
    ObjectSource s(mo);
    r.fiBID = ReadString(s, u"fiBID");
    r.fiName = ReadString(s, u"fiName");
}

// ---- Online-banking account settings (the password never reaches the store) ----

void Object2Entity(const FIAccountSettings& r, store::Object& mo) {
    assignString(mo, u"accountType", r.accountType);
    assignString(mo, u"accountUserID", r.accountUserID);
    assignString(mo, u"bankAccountInfoURL", r.bankAccountInfoURL);
    assignString(mo, u"bankAccountNum", r.bankAccountNum);
    assignString(mo, u"bankBID", r.bankBID);
    assignString(mo, u"bankDCURL", r.bankDCURL);
    assignString(mo, u"bankFID", r.bankFID);
    assignString(mo, u"bankOrg", r.bankOrg);
    assignString(mo, u"bankRouting", r.bankRouting);
    assignString(mo, u"clientUID", r.clientUID);
    assignObject(mo, u"myLastConnectDate", DateObjectValue(r.myLastConnectDate));
    assignString(mo, u"myLastUUID", r.myLastUUID);
    assignObject(mo, u"pinChangeAllowed",
                 r.pinChangeAllowed.isValid() ? QVariant(r.pinChangeAllowed.toBool()) : QVariant());
    AssignIntAlways(mo, u"recNum", r.recNum);
}
void Entity2Object(store::Object& mo, FIAccountSettings& r) {
    ObjectSource s(mo);
    auto str = [&](QStringView k) { return mo.value(k).isValid() ? mo.value(k).toString() : QString(); };
    r.accountType = str(u"accountType");
    r.accountUserID = str(u"accountUserID");
    r.bankAccountInfoURL = str(u"bankAccountInfoURL");
    r.bankAccountNum = str(u"bankAccountNum");
    r.bankBID = str(u"bankBID");
    r.bankDCURL = str(u"bankDCURL");
    r.bankFID = str(u"bankFID");
    r.bankOrg = str(u"bankOrg");
    r.bankRouting = str(u"bankRouting");
    r.clientUID = str(u"clientUID");
    r.myLastConnectDate = ReadDateObject(s, u"myLastConnectDate");
    r.myLastUUID = str(u"myLastUUID");
    r.pinChangeAllowed = mo.value(u"pinChangeAllowed");
    r.recNum = int32_t(ReadInt(s, u"recNum"));
}

// ---- Calendar settings ----

void Object2Entity(const ICalSetting& r, store::Object& mo) {
    AssignIntAlways(mo, u"eventRecNum", int32_t(r.eventRecNum));
    // The 16 bits of the type, kept in a signed attribute.
    AssignIntAlways(mo, u"eventType", int16_t(r.eventType));
    assignString(mo, u"eventUUID", r.eventUUID);
    AssignIntAlways(mo, u"eventUpdateCount", int32_t(r.eventUpdateCount));
    assignObject(mo, u"iCalLastUpdated", DateObjectValue(r.iCalLastUpdated));
    assignObject(mo, u"startDate", DateObjectValue(r.startDate));
    assignString(mo, u"userName", r.userName);
}
void Entity2Object(store::Object& mo, ICalSetting& r) {
    ObjectSource s(mo);
    r.eventRecNum = uint32_t(ReadInt(s, u"eventRecNum"));
    r.eventType = uint16_t(ReadInt(s, u"eventType"));
    r.eventUUID = mo.value(u"eventUUID").toString();
    r.eventUpdateCount = uint32_t(ReadInt(s, u"eventUpdateCount"));
    r.iCalLastUpdated = ReadDateObject(s, u"iCalLastUpdated");
    r.startDate = ReadDateObject(s, u"startDate");
    r.userName = mo.value(u"userName").toString();
}

// ---- Memorized window states ----

void Object2Entity(const WinInfoSave& r, store::Object& mo) {
    AssignIntAlways(mo, u"command", r.command);
    assignObject(mo, u"commandBlob", BlobValue(r.commandBlob));
    AssignIntAlways(mo, u"dataVersion", r.dataVersion);
    AssignIntAlways(mo, u"deskVersion", r.deskVersion);
    AssignIntAlways(mo, u"memorizedType", r.memorizedType);
    AssignIntAlways(mo, u"recNum", int32_t(r.recNum));
    AssignIntAlways(mo, u"sWinNum", r.sWinNum);
    AssignIntAlways(mo, u"winState", r.winState);
    AssignIntAlways(mo, u"winType", r.winType);
}
void Entity2Object(store::Object& mo, WinInfoSave& r) {
    ObjectSource s(mo);
    r.moID = QVariant::fromValue(mo.objectId());
    r.command = int16_t(ReadInt(s, u"command"));
    r.commandBlob = ReadBlob(s, u"commandBlob");
    r.dataVersion = int16_t(ReadInt(s, u"dataVersion"));
    r.deskVersion = int16_t(ReadInt(s, u"deskVersion"));
    r.memorizedType = int16_t(ReadInt(s, u"memorizedType"));
    r.recNum = uint32_t(ReadInt(s, u"recNum"));
    r.sWinNum = int16_t(ReadInt(s, u"sWinNum"));
    r.winState = int16_t(ReadInt(s, u"winState"));
    r.winType = int16_t(ReadInt(s, u"winType"));
}

// ---- Form customizations ----

void Object2Entity(const FormCustomization& r, store::Object& mo) {
    assignString(mo, u"pdfURLString", r.pdfURLString);
    AssignBool(mo, u"printPDF", r.printPDF);
    AssignBool(mo, u"printStatusStamp", r.printStatusStamp);
    AssignInt(mo, u"recNum", r.recNum);
    AssignBool(mo, u"useLargeStatusStamp", r.useLargeStatusStamp);
}
void Entity2Object(store::Object& mo, FormCustomization& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.pdfURLString = ReadString(s, u"pdfURLString");
    r.printPDF = ReadBool(s, u"printPDF");
    r.printStatusStamp = ReadBool(s, u"printStatusStamp");
    r.useLargeStatusStamp = ReadBool(s, u"useLargeStatusStamp");
}

// ---- Custom-fields dictionary ----

namespace {
QString entryKey(int n, const char* field) {
    return QStringLiteral("entry%1_%2").arg(n, 2, 10, QLatin1Char('0')).arg(QLatin1String(field));
}
} // namespace

void Object2Entity(const CustomFieldsDict& r, store::Object& mo) {
    for (int n = 0; n < CustomFieldsDict::kEntries; ++n) {
        const FieldEntry& e = r.entry[size_t(n)];
        AssignInt(mo, entryKey(n, "dictClient"), e.dictClient);
        assignString(mo, entryKey(n, "label"), e.label);
        AssignInt(mo, entryKey(n, "offset"), e.offset);
    }
    AssignInt(mo, u"dictVersion", r.hdr.dictVersion);
    AssignInt(mo, u"numEntries", r.hdr.numEntries);
    AssignInt(mo, u"recNum", r.recNum);
}
void Entity2Object(store::Object& mo, CustomFieldsDict& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.hdr.dictVersion = int16_t(ReadInt(s, u"dictVersion"));
    r.hdr.numEntries = int16_t(ReadInt(s, u"numEntries"));
    for (int n = 0; n < CustomFieldsDict::kEntries; ++n) {
        FieldEntry& e = r.entry[size_t(n)];
        e.label = ReadString(s, entryKey(n, "label"));
        e.dictClient = int16_t(ReadInt(s, entryKey(n, "dictClient")));
        e.offset = uint16_t(ReadInt(s, entryKey(n, "offset")));
    }
}

// ---- Binary records ----

void Object2Entity(const RawBLOB& r, store::Object& mo) {
    assignObject(mo, u"blobData", BlobValue(r.blobData));
    AssignInt(mo, u"recNum", r.recNum);
}
void Entity2Object(store::Object& mo, RawBLOB& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.blobData = ReadBlob(s, u"blobData");
}

void Object2Entity(const PayItemYTDBLOB& r, store::Object& mo) {
    assignObject(mo, u"blobData", BlobValue(r.blobData));
    AssignInt(mo, u"recID", r.recID);
    AssignInt(mo, u"recNum", r.recNum);
}
void Entity2Object(store::Object& mo, PayItemYTDBLOB& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.recID = int32_t(ReadInt(s, u"recID"));
    if (auto b = ReadBlob(s, u"blobData"))
        r.blobData = *b;
}

void Object2Entity(const W2AdjustBLOB& r, store::Object& mo) {
    assignObject(mo, u"blobData", BlobValue(r.blobData));
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"year", r.year);
}
void Entity2Object(store::Object& mo, W2AdjustBLOB& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.year = int32_t(ReadInt(s, u"year"));
    if (auto b = ReadBlob(s, u"blobData"))
        r.blobData = *b;
}

// ---- Memorized-report headers ----

void Object2Entity(const MemRptDiskHeaderType& r, store::Object& mo) {
    assignObject(mo, u"blobData", BlobValue(r.data));
    AssignInt(mo, u"listRec", r.listRec);
    assignString(mo, u"name", charsString(r.name, sizeof r.name));
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"reportDefType", r.reportDefType);
    AssignInt(mo, u"size", uint16_t(r.size));
    AssignInt(mo, u"unused3", int32_t(r.unused3));
    AssignInt(mo, u"version", r.version);
    AssignInt(mo, u"wasAccountCritModified", int32_t(r.wasAccountCritModified));
}
void Entity2Object(store::Object& mo, MemRptDiskHeaderType& r) {
    ObjectSource s(mo);
    r.version = int16_t(ReadInt(s, u"version"));
    r.size = int16_t(ReadInt(s, u"size"));
    r.reportDefType = int16_t(ReadInt(s, u"reportDefType"));
    r.listRec = int16_t(ReadInt(s, u"listRec"));
    r.wasAccountCritModified = uint32_t(ReadInt(s, u"wasAccountCritModified"));
    r.unused3 = uint32_t(ReadInt(s, u"unused3"));
    const QVariant name = mo.value(u"name");
    if (name.typeId() == QMetaType::QString)
        copyChars(name.toString(), r.name, sizeof r.name);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    if (auto b = ReadBlob(s, u"blobData"))
        r.data = *b;
}

// ---- Reconciliation reports ----

void Object2Entity(const ReconRptData& r, store::Object& mo) {
    AssignIfChanged(mo, DayValue(r.closeDate), u"closeDate");
    AssignInt(mo, u"closingLines", r.closingLines);
    AssignInt(mo, u"curRecNum", int32_t(r.curRecNum));
    AssignInt(mo, u"curTarg", int32_t(r.curTarg));
    AssignInt(mo, u"delCount", r.delCount);
    AssignInt(mo, u"firstRecentCredit", int32_t(r.firstRecentCredit));
    AssignInt(mo, u"firstRecentDebit", int32_t(r.firstRecentDebit));
    AssignInt(mo, u"introLines", r.introLines);
    AssignInt(mo, u"numTxItems", int32_t(r.numTxItems));
    AssignIfChanged(mo, AmountText(r.postCloseBal), u"postCloseBal");
    AssignIfChanged(mo, AmountText(r.postCloseCreditBal), u"postCloseCreditBal");
    AssignInt(mo, u"postCloseCreditCnt", r.postCloseCreditCnt);
    AssignIfChanged(mo, AmountText(r.postCloseDebitBal), u"postCloseDebitBal");
    AssignInt(mo, u"postCloseDebitCnt", r.postCloseDebitCnt);
    AssignIfChanged(mo, AmountText(r.preCloseBal), u"preCloseBal");
    AssignIfChanged(mo, AmountText(r.preCloseCreditBal), u"preCloseCreditBal");
    AssignInt(mo, u"preCloseCreditCnt", r.preCloseCreditCnt);
    AssignIfChanged(mo, AmountText(r.preCloseDebitBal), u"preCloseDebitBal");
    AssignInt(mo, u"preCloseDebitCnt", r.preCloseDebitCnt);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"rptType", r.rptType);
    AssignInt(mo, u"section", r.section);
    AssignInt(mo, u"sectionCntr", r.sectionCntr);
    AssignInt(mo, u"sectionIndStrKey", r.sectionIndStrKey);
    AssignIfChanged(mo, AmountText(r.sectionTotal), u"sectionTotal");
    AssignInt(mo, u"subSection", r.subSection);
    AssignInt(mo, u"subSectionCntr", r.subSectionCntr);
    AssignBool(mo, u"summaryPage", r.summaryPage);
    AssignInt(mo, u"superSection", r.superSection);
    AssignInt(mo, u"superSectionCntr", r.superSectionCntr);
    AssignInt(mo, u"superSectionIndStrKey", r.superSectionIndStrKey);
    AssignIfChanged(mo, AmountText(r.superSectionTotal), u"superSectionTotal");
}
void Entity2Object(store::Object& mo, ReconRptData& r) {
    ObjectSource s(mo);
    r.closeDate = ReadDay(s, u"closeDate");
    r.closingLines = int16_t(ReadInt(s, u"closingLines"));
    r.curRecNum = uint32_t(ReadInt(s, u"curRecNum"));
    r.curTarg = uint32_t(ReadInt(s, u"curTarg"));
    r.delCount = int16_t(ReadInt(s, u"delCount"));
    r.firstRecentCredit = uint32_t(ReadInt(s, u"firstRecentCredit"));
    r.firstRecentDebit = uint32_t(ReadInt(s, u"firstRecentDebit"));
    r.introLines = int16_t(ReadInt(s, u"introLines"));
    r.numTxItems = uint32_t(ReadInt(s, u"numTxItems"));
    r.postCloseBal = ReadAmountText(s, u"postCloseBal");
    r.postCloseCreditBal = ReadAmountText(s, u"postCloseCreditBal");
    r.postCloseCreditCnt = int16_t(ReadInt(s, u"postCloseCreditCnt"));
    r.postCloseDebitBal = ReadAmountText(s, u"postCloseDebitBal");
    r.postCloseDebitCnt = int16_t(ReadInt(s, u"postCloseDebitCnt"));
    r.preCloseBal = ReadAmountText(s, u"preCloseBal");
    r.preCloseCreditBal = ReadAmountText(s, u"preCloseCreditBal");
    r.preCloseCreditCnt = int16_t(ReadInt(s, u"preCloseCreditCnt"));
    r.preCloseDebitBal = ReadAmountText(s, u"preCloseDebitBal");
    r.preCloseDebitCnt = int16_t(ReadInt(s, u"preCloseDebitCnt"));
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.rptType = int16_t(ReadInt(s, u"rptType"));
    r.section = int16_t(ReadInt(s, u"section"));
    r.sectionCntr = int16_t(ReadInt(s, u"sectionCntr"));
    r.sectionIndStrKey = int16_t(ReadInt(s, u"sectionIndStrKey"));
    r.sectionTotal = ReadAmountText(s, u"sectionTotal");
    r.subSection = int16_t(ReadInt(s, u"subSection"));
    r.subSectionCntr = int16_t(ReadInt(s, u"subSectionCntr"));
    r.summaryPage = ReadBool(s, u"summaryPage") ? 1 : 0;
    r.superSection = int16_t(ReadInt(s, u"superSection"));
    r.superSectionCntr = int16_t(ReadInt(s, u"superSectionCntr"));
    r.superSectionIndStrKey = int16_t(ReadInt(s, u"superSectionIndStrKey"));
    r.superSectionTotal = ReadAmountText(s, u"superSectionTotal");
}

void Object2Entity(const PListItemAttr& r, store::Object& mo) {
    AssignInt(mo, u"formatRef", r.formatRef);
    AssignInt(mo, u"indent", r.indent);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"special", r.special);
    AssignInt(mo, u"style", r.style);
}
void Entity2Object(store::Object& mo, PListItemAttr& r) {
    ObjectSource s(mo);
    r.formatRef = int16_t(ReadInt(s, u"formatRef"));
    r.indent = int16_t(ReadInt(s, u"indent"));
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.special = int16_t(ReadInt(s, u"special"));
    r.style = int16_t(ReadInt(s, u"style"));
}

void Object2Entity(const ItemToPayItemDiskType40& r, store::Object& mo) {
    AssignInt(mo, u"payItemDelCount", r.payItemDelCount);
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"relatedPayItem", r.relatedPayItem);
    AssignInt(mo, u"serviceItemDelCount", r.serviceItemDelCount);
    AssignInt(mo, u"serviceItemRecNum", r.serviceItemRecNum);
}
void Entity2Object(store::Object& mo, ItemToPayItemDiskType40& r) {
    ObjectSource s(mo);
    r.payItemDelCount = int16_t(ReadInt(s, u"payItemDelCount"));
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.relatedPayItem = int16_t(ReadInt(s, u"relatedPayItem"));
    r.serviceItemDelCount = int16_t(ReadInt(s, u"serviceItemDelCount"));
    r.serviceItemRecNum = int16_t(ReadInt(s, u"serviceItemRecNum"));
}

// ---- Budgets ----

namespace {
struct Month {
    const char16_t* key;
    BalType BudAmountsType40::*field;
};
const Month kMonths[] = {
    {u"Apr", &BudAmountsType40::Apr}, {u"Aug", &BudAmountsType40::Aug}, {u"Dec", &BudAmountsType40::Dec},
    {u"Feb", &BudAmountsType40::Feb}, {u"Jan", &BudAmountsType40::Jan}, {u"Jul", &BudAmountsType40::Jul},
    {u"Jun", &BudAmountsType40::Jun}, {u"Mar", &BudAmountsType40::Mar}, {u"May", &BudAmountsType40::May},
    {u"Nov", &BudAmountsType40::Nov}, {u"Oct", &BudAmountsType40::Oct}, {u"Sep", &BudAmountsType40::Sep},
};
} // namespace

void Object2Entity(const BudAmountsType40& r, store::Object& mo) {
    for (const Month& m : kMonths)
        AssignIfChanged(mo, AmountText(r.*(m.field)), m.key);
    AssignInt(mo, u"account", r.account);
    AssignInt(mo, u"classRID", r.classRID);
    AssignInt(mo, u"nameRID", r.nameRID);
    AssignInt(mo, u"year", r.year);
}
void Entity2Object(store::Object& mo, BudAmountsType40& r) {
    ObjectSource s(mo);
    r.account = int16_t(ReadInt(s, u"account"));
    // Every month from its own attribute.
    for (const Month& m : kMonths)
        r.*(m.field) = ReadAmountText(s, m.key);
    r.classRID = int16_t(ReadInt(s, u"classRID"));
    r.nameRID = int16_t(ReadInt(s, u"nameRID"));
    r.year = int16_t(ReadInt(s, u"year"));
}

// ---- Vehicle trips and mileage rates ----

void Object2Entity(const VehicleTrip& r, store::Object& mo) {
    AssignInt(mo, u"recNum", r.recNum);
    AssignInt(mo, u"vehicle", r.vehicle);
    assignObject(mo, u"startDate", DateObjectValue(r.startDate));
    assignObject(mo, u"endDate", DateObjectValue(r.endDate));
    AssignIfChanged(mo, AmountText(r.odomStart), u"odomStart");
    AssignIfChanged(mo, AmountText(r.odomEnd), u"odomEnd");
    AssignIfChanged(mo, AmountText(r.totalMiles), u"totalMiles");
    AssignInt(mo, u"billingStatus", r.billingStatus);
    AssignInt(mo, u"customer", r.customer);
    AssignInt(mo, u"item", r.item);
    AssignInt(mo, u"clas", r.clas);
    assignString(mo, u"notes", r.notes);
    AssignInt(mo, u"timeStamp", int32_t(r.timeStamp));
    assignObject(mo, u"createDate", DateObjectValue(r.createDate));
    assignObject(mo, u"modDate", DateObjectValue(r.modDate));
}
void Entity2Object(store::Object& mo, VehicleTrip& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.vehicle = int16_t(ReadInt(s, u"vehicle"));
    r.customer = int16_t(ReadInt(s, u"customer"));
    r.item = int16_t(ReadInt(s, u"item"));
    r.clas = int16_t(ReadInt(s, u"clas"));
    r.startDate = ReadDateObject(s, u"startDate");
    r.endDate = ReadDateObject(s, u"endDate");
    r.createDate = ReadDateObject(s, u"createDate");
    r.modDate = ReadDateObject(s, u"modDate");
    r.odomStart = ReadAmountText(s, u"odomStart");
    r.odomEnd = ReadAmountText(s, u"odomEnd");
    r.totalMiles = ReadAmountText(s, u"totalMiles");
    r.billingStatus = int32_t(ReadInt(s, u"billingStatus"));
    r.timeStamp = uint32_t(ReadInt(s, u"timeStamp"));
    const QVariant notes = mo.value(u"notes");
    r.notes = notes.isValid() ? notes.toString() : QString();
}

void Object2Entity(const MileageRate& r, store::Object& mo) {
    AssignInt(mo, u"recNum", r.recNum);
    assignObject(mo, u"date", DateObjectValue(r.date));
    AssignIfChanged(mo, DecimalValue(r.rate), u"rate");
}
void Entity2Object(store::Object& mo, MileageRate& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.rate = ReadDecimal(s, u"rate", kBalQty);
    r.date = ReadDateObject(s, u"date");
}

// ---- Item histories ----

void Object2Entity(const ItemHist& r, store::Object& mo) {
    AssignIfChanged(mo, DecimalValue(r.avgCost), u"avgCost");
    AssignIfChanged(mo, DayValue(r.date), u"date");
    AssignIfChanged(mo, DecimalValue(r.qtyOnHand), u"qtyOnHand");
    AssignIfChanged(mo, DecimalValue(r.qtyOnOrder), u"qtyOnOrder");
    AssignInt(mo, u"recNum", r.recNum);
    AssignIfChanged(mo, DecimalValue(r.valOnHand), u"valOnHand");
}
void Entity2Object(store::Object& mo, ItemHist& r) {
    ObjectSource s(mo);
    r.avgCost = ReadDecimal(s, u"avgCost", kBalQty);
    r.date = ReadDay(s, u"date");
    r.qtyOnHand = ReadDecimal(s, u"qtyOnHand", kBalQty);
    r.qtyOnOrder = ReadDecimal(s, u"qtyOnOrder", kBalQty);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.valOnHand = ReadDecimal(s, u"valOnHand", kBalDollar);
}

// ---- Time activities ----

void Object2Entity(const FTimeActivityFType& r, store::Object& mo) {
    AssignInt(mo, u"recNum", r.recNum);
    AssignIntAlways(mo, u"bits", int32_t(r.bits));
    AssignIfChanged(mo, DayValue(r.date), u"date");
    assignAmount(mo, u"duration", r.duration);
    AssignInt(mo, u"job", r.job);
    AssignInt(mo, u"employee", r.employee);
    AssignInt(mo, u"item", r.item);
    AssignInt(mo, u"pItem", r.pItem);
    AssignInt(mo, u"proj", r.proj);
    assignString(mo, u"actNote", r.actNote);
}
void Entity2Object(store::Object& mo, FTimeActivityFType& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.bits = uint32_t(ReadInt(s, u"bits"));
    r.date = ReadDay(s, u"date");
    r.duration = readAmount(mo, u"duration", kBalQty);
    r.job = int16_t(ReadInt(s, u"job"));
    r.employee = int16_t(ReadInt(s, u"employee"));
    r.item = int16_t(ReadInt(s, u"item"));
    r.pItem = int16_t(ReadInt(s, u"pItem"));
    r.proj = int16_t(ReadInt(s, u"proj"));
    const QVariant note = mo.value(u"actNote");
    if (note.isValid())
        r.actNote = note.toString();
}

// ---- User preferences ----

namespace {
struct PrefField {
    const char16_t* key;
    int16_t Pref1UserDiskType::*field;
};
const PrefField kPrefFields[] = {
    {u"layoutGridSet", &Pref1UserDiskType::layoutGridSet},
    {u"sdiMode", &Pref1UserDiskType::sdiMode},
    {u"depositPrintType", &Pref1UserDiskType::depositPrintType},
    {u"desktopScheme", &Pref1UserDiskType::desktopScheme},
    {u"autoCheck", &Pref1UserDiskType::autoCheck},
    {u"igInternet", &Pref1UserDiskType::igInternet},
    {u"igNumbers", &Pref1UserDiskType::igNumbers},
    {u"igCaps", &Pref1UserDiskType::igCaps},
    {u"igUpper", &Pref1UserDiskType::igUpper},
    {u"igMixed", &Pref1UserDiskType::igMixed},
    {u"dupDocWarnCount", &Pref1UserDiskType::dupDocWarnCount},
    {u"invoiceAccnt", &Pref1UserDiskType::invoiceAccnt},
    {u"checkingAccnt", &Pref1UserDiskType::checkingAccnt},
    {u"ccardAccnt", &Pref1UserDiskType::ccardAccnt},
    {u"genJrnlAccnt", &Pref1UserDiskType::genJrnlAccnt},
    {u"enterBillAccnt", &Pref1UserDiskType::enterBillAccnt},
    {u"creditMemoAccnt", &Pref1UserDiskType::creditMemoAccnt},
    {u"reconAccnt", &Pref1UserDiskType::reconAccnt},
    {u"ARdiscountAccnt", &Pref1UserDiskType::ARdiscountAccnt},
    {u"APdiscountAccnt", &Pref1UserDiskType::APdiscountAccnt},
    {u"inventoryAssetAccnt", &Pref1UserDiskType::inventoryAssetAccnt},
    {u"inventoryAdjustAccnt", &Pref1UserDiskType::inventoryAdjustAccnt},
    {u"defaultMarkupAccnt", &Pref1UserDiskType::defaultMarkupAccnt},
    {u"defaultDepositAccnt", &Pref1UserDiskType::defaultDepositAccnt},
    {u"defaultTransferAccnt", &Pref1UserDiskType::defaultTransferAccnt},
    {u"billCheckAccnt", &Pref1UserDiskType::billCheckAccnt},
    {u"billCCardAccnt", &Pref1UserDiskType::billCCardAccnt},
    {u"depositLCBAccnt", &Pref1UserDiskType::depositLCBAccnt},
    {u"paySalesTaxAccnt", &Pref1UserDiskType::paySalesTaxAccnt},
    {u"invoiceStyle", &Pref1UserDiskType::invoiceStyle},
    {u"creditMemoStyle", &Pref1UserDiskType::creditMemoStyle},
    {u"cashSaleStyle", &Pref1UserDiskType::cashSaleStyle},
    {u"purchaseOrderStyle", &Pref1UserDiskType::purchaseOrderStyle},
    {u"statementStyle", &Pref1UserDiskType::statementStyle},
    {u"estimateStyle", &Pref1UserDiskType::estimateStyle},
    {u"financeChargeStyle", &Pref1UserDiskType::financeChargeStyle},
    {u"progressInvoiceStyle", &Pref1UserDiskType::progressInvoiceStyle},
};
} // namespace

void Object2Entity(const Pref1UserDiskType& r, store::Object& mo) {
    AssignInt(mo, u"recNum", r.recNum);
    AssignIntAlways(mo, u"bits1", int32_t(r.bits1));
    AssignIntAlways(mo, u"bits2", int32_t(r.bits2));
    AssignIntAlways(mo, u"bits3", int32_t(r.bits3));
    // Compared by bytes, so an unchanged record adds nothing to the next save.
    assignObject(mo, u"oneTimeMsgs",
                 BlobValue(BLOB(r.oneTimeMsgs.data(), qsizetype(r.oneTimeMsgs.size()), kByteOrderLittle)));
    for (const PrefField& f : kPrefFields)
        AssignInt(mo, f.key, r.*(f.field));
    AssignInt(mo, u"lastNavigatorViewed", r.lastNavigatorViewed);
}
void Entity2Object(store::Object& mo, Pref1UserDiskType& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.bits1 = uint32_t(ReadInt(s, u"bits1"));
    r.bits2 = uint32_t(ReadInt(s, u"bits2"));
    r.bits3 = uint32_t(ReadInt(s, u"bits3"));
    if (auto b = ReadBlob(s, u"oneTimeMsgs")) {
        const size_t n = std::min(r.oneTimeMsgs.size(), size_t(b->length()));
        std::memcpy(r.oneTimeMsgs.data(), b->bytes(), n);
    }
    for (const PrefField& f : kPrefFields)
        r.*(f.field) = int16_t(ReadInt(s, f.key));
    r.lastNavigatorViewed = int32_t(ReadInt(s, u"lastNavigatorViewed"));
}

// ---- Registration ----

void RecordEntity::RegisterAllConverters() {
    static const bool done = [] {
        RegisterKind<Accnt>(cAccountsTableID);
        RegisterKind<Name>(cNamesTableID);
        RegisterKind<Item>(cItemsTableID);
        RegisterKind<Proj>(cClassesTableID);
        RegisterKind<NType>(cCustomerTypesTableID);
        RegisterKind<NType>(cVendorTypesTableID);
        RegisterKind<JobTypeDisk>(cJobTypesTableID);
        RegisterKind<Term>(cPaymentTermsTableID);
        RegisterKind<Ship>(cShipTypesTableID);
        RegisterKind<Memo>(cMemosTableID);
        RegisterKind<PayMeth>(cPayMethodsTableID);
        RegisterKind<ToDo>(cToDosTableID);
        RegisterKind<Vehicle>(cVehiclesTableID);
        RegisterKind<MTrans>(cMemTransTableID);
        RegisterKind<MemRptDisk>(cMemRptsTableID);
        RegisterKind<PayItemType>(cPayItemsTableID);
        RegisterKind<SalesTaxCodeType>(cSalesTaxCodesTableID);
        RegisterKind<Master>(cMastersTableID);
        RegisterKind<Master>(cMemTxnMastersTableID);
        RegisterKind<Target>(cTargsTableID);
        RegisterKind<Target>(cMemTxnTargsTableID);
        RegisterKind<AuditMaster>(cAuditMastersTableID);
        RegisterKind<AuditTarget>(cAuditTargetsTableID);
        RegisterKind<OLBTransaction>(cOlbTransactionsTableID);
        RegisterKind<OLBStatement>(cOlbStatementsTableID);
        RegisterKind<CompanySetting>(cCompanySettingsTableID);
        RegisterKind<FinancialInstitution>(cFinancialInstitutionsTableID);
        RegisterKind<FormCustomization>(cFormCustomizationsTableID);
        RegisterKind<CustomFieldsDict>(cCustomFieldsDictsTableID);
        for (const QString& e :
             {cBlobsTableID, cCustomEdListFieldsTableID, cPrintInfoblobsTableID, cReconBLOBsTableID})
            RegisterKind<RawBLOB>(e);
        RegisterKind<PayItemYTDBLOB>(cPayItemYTDBLOBsTableID);
        RegisterKind<W2AdjustBLOB>(cW2AdjustBLOBsTableID);
        RegisterKind<MemRptDiskHeaderType>(cMemRptHdrsTableID);
        RegisterKind<ReconRptData>(cReconReportsTableID);
        RegisterKind<PListItemAttr>(cReconRptAttributesTableID);
        RegisterKind<ItemToPayItemDiskType40>(cItemToPayItemsTableID);
        RegisterKind<BudAmountsType40>(cBudgetsTableID);
        RegisterKind<VehicleTrip>(cVehicleTripsTableID);
        RegisterKind<MileageRate>(cMileageRatesTableID);
        RegisterKind<ItemHist>(cItemHistoriesTableID);
        RegisterKind<FTimeActivityFType>(cActivitiesTableID);
        RegisterKind<Pref1UserDiskType>(cUserPrefsTableID);
        RegisterEmployeeConverters();
        return true;
    }();
    (void)done;
}

// ---- Employees: the list entry and the payroll data share the entity ----

namespace {

// Fixed-size texts: UTF-8 when the bytes are UTF-8, else Latin-1, up to the first NUL.
QString fixedText(const char* chars, size_t size) {
    const QByteArray bytes(chars, qsizetype(strnlen(chars, size)));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

void readFixedText(const ValueSource& s, QStringView key, char* out, size_t size) {
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QString)
        copyChars(v.toString(), out, size);
}

} // namespace

void Object2Entity(const TFPEmpDiskType40& r, store::Object& mo) {
    AssignInt(mo, u"recNum", r.recNum);
    AssignIfChanged(mo, AmountText(r.salary), u"salary");
    AssignInt(mo, u"payPeriod", r.payPeriod);
    AssignInt(mo, u"clas", r.clas);
    AssignInt(mo, u"numCustomPayItems", r.numCustomPayItems);
    AssignInt(mo, u"numHourlyPayItems", r.numHourlyPayItems);
    auto items = [&](const char* base, const TFEmpPayItem* list, int n) {
        for (int i = 0; i < n; ++i) {
            const QString k = QLatin1String(base) + QString::number(i) + u'_';
            AssignInt(mo, k + QStringLiteral("payItem"), list[i].payItem);
            AssignIfChanged(mo, AmountText(list[i].amount), k + QStringLiteral("amount"));
            AssignIfChanged(mo, AmountText(list[i].limit), k + QStringLiteral("limit"));
        }
    };
    items("customPayItems", r.customPayItems, 10);
    items("hourlyPayItems", r.hourlyPayItems, 8);
    for (int i = 0; i < 2; ++i) {
        const TFEmpPayLocalItem& e = r.localTaxPayItems[i];
        const QString k = QStringLiteral("localTaxPayItems%1_").arg(i);
        AssignInt(mo, k + QStringLiteral("payItem"), e.payItem);
        AssignIfChanged(mo, AmountText(e.amount), k + QStringLiteral("amount"));
        AssignIfChanged(mo, AmountText(e.limit), k + QStringLiteral("limit"));
        AssignInt(mo, k + QStringLiteral("locality"), e.locality);
        assignString(mo, k + QStringLiteral("w2LocName"), fixedText(e.w2LocName, sizeof e.w2LocName));
    }
    const std::pair<const char16_t*, const BalType*> amounts[] = {{u"sickHrsRate", &r.sickHrsRate},
                                                                  {u"sickAccrued", &r.sickAccrued},
                                                                  {u"sickLimit", &r.sickLimit},
                                                                  {u"sickUsed", &r.sickUsed},
                                                                  {u"vacationHrsRate", &r.vacationHrsRate},
                                                                  {u"vacationAccrued", &r.vacationAccrued},
                                                                  {u"vacationLimit", &r.vacationLimit},
                                                                  {u"vacationUsed", &r.vacationUsed},
                                                                  {u"lastCheckHours", &r.lastCheckHours},
                                                                  {u"fedExtra", &r.fedExtra},
                                                                  {u"stateExtra", &r.stateExtra}};
    for (const auto& [key, amount] : amounts)
        AssignIfChanged(mo, AmountText(*amount), key);
    AssignInt(mo, u"lastCheckMaster", int32_t(r.lastCheckMaster));
    AssignIfChanged(mo, DayValue(r.hireDate), u"hireDate");
    AssignIfChanged(mo, DayValue(r.releaseDate), u"releaseDate");
    AssignIfChanged(mo, DayValue(r.lastCheckDate), u"lastCheckDate");
    const std::pair<const char16_t*, int16_t> ints[] = {{u"fedFilingStatus", r.fedFilingStatus},
                                                        {u"fedAllowances", r.fedAllowances},
                                                        {u"stateSWH", r.stateSWH},
                                                        {u"stateSDI", r.stateSDI},
                                                        {u"stateSUI", r.stateSUI},
                                                        {u"payItemSWH", r.payItemSWH},
                                                        {u"payItemSDI", r.payItemSDI},
                                                        {u"payItemSUI", r.payItemSUI},
                                                        {u"stateFilingStatus", r.stateFilingStatus},
                                                        {u"stateAllowances", r.stateAllowances}};
    for (const auto& [key, v] : ints)
        AssignInt(mo, key, v);
    assignString(mo, u"stateMisc", fixedText(r.stateMisc, sizeof r.stateMisc));
    AssignIntAlways(mo, u"taxes", int32_t(r.taxes));
}

void Entity2Object(store::Object& mo, TFPEmpDiskType40& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.salary = ReadAmountText(s, u"salary");
    r.payPeriod = int16_t(ReadInt(s, u"payPeriod"));
    r.clas = int16_t(ReadInt(s, u"clas"));
    r.numCustomPayItems = int16_t(ReadInt(s, u"numCustomPayItems"));
    r.numHourlyPayItems = int16_t(ReadInt(s, u"numHourlyPayItems"));
    auto items = [&](const char* base, TFEmpPayItem* list, int n) {
        for (int i = 0; i < n; ++i) {
            const QString k = QLatin1String(base) + QString::number(i) + u'_';
            list[i].payItem = int16_t(ReadInt(s, k + QStringLiteral("payItem")));
            list[i].amount = ReadAmountText(s, k + QStringLiteral("amount"));
            list[i].limit = ReadAmountText(s, k + QStringLiteral("limit"));
        }
    };
    items("customPayItems", r.customPayItems, 10);
    items("hourlyPayItems", r.hourlyPayItems, 8);
    for (int i = 0; i < 2; ++i) {
        TFEmpPayLocalItem& e = r.localTaxPayItems[i];
        const QString k = QStringLiteral("localTaxPayItems%1_").arg(i);
        e.payItem = int16_t(ReadInt(s, k + QStringLiteral("payItem")));
        e.amount = ReadAmountText(s, k + QStringLiteral("amount"));
        e.limit = ReadAmountText(s, k + QStringLiteral("limit"));
        e.locality = int16_t(ReadInt(s, k + QStringLiteral("locality")));
        readFixedText(s, k + QStringLiteral("w2LocName"), e.w2LocName, sizeof e.w2LocName);
    }
    const std::pair<const char16_t*, BalType*> amounts[] = {{u"sickHrsRate", &r.sickHrsRate},
                                                            {u"sickAccrued", &r.sickAccrued},
                                                            {u"sickLimit", &r.sickLimit},
                                                            {u"sickUsed", &r.sickUsed},
                                                            {u"vacationHrsRate", &r.vacationHrsRate},
                                                            {u"vacationAccrued", &r.vacationAccrued},
                                                            {u"vacationLimit", &r.vacationLimit},
                                                            {u"vacationUsed", &r.vacationUsed},
                                                            {u"lastCheckHours", &r.lastCheckHours},
                                                            {u"fedExtra", &r.fedExtra},
                                                            {u"stateExtra", &r.stateExtra}};
    for (const auto& [key, amount] : amounts)
        *amount = ReadAmountText(s, key);
    r.lastCheckMaster = uint32_t(ReadInt(s, u"lastCheckMaster"));
    r.hireDate = ReadDay(s, u"hireDate");
    r.releaseDate = ReadDay(s, u"releaseDate");
    r.lastCheckDate = ReadDay(s, u"lastCheckDate");
    const std::pair<const char16_t*, int16_t*> ints[] = {{u"fedFilingStatus", &r.fedFilingStatus},
                                                         {u"fedAllowances", &r.fedAllowances},
                                                         {u"stateSWH", &r.stateSWH},
                                                         {u"stateSDI", &r.stateSDI},
                                                         {u"stateSUI", &r.stateSUI},
                                                         {u"payItemSWH", &r.payItemSWH},
                                                         {u"payItemSDI", &r.payItemSDI},
                                                         {u"payItemSUI", &r.payItemSUI},
                                                         {u"stateFilingStatus", &r.stateFilingStatus},
                                                         {u"stateAllowances", &r.stateAllowances}};
    for (const auto& [key, field] : ints)
        *field = int16_t(ReadInt(s, key));
    readFixedText(s, u"stateMisc", r.stateMisc, sizeof r.stateMisc);
    r.taxes = uint32_t(ReadInt(s, u"taxes"));
}

void Object2Entity(const EmpList& r, store::Object& mo) {
    AssignBool(mo, u"hidden", r.GetIsHidden());
    AssignBool(mo, u"tfdeleted", r.GetDeleted());
    AssignInt(mo, u"delCount", r.GetDelCount());
    assignString(mo, u"initials", r.initials);
    AssignInt(mo, u"nameRecNum", r.name);
    AssignInt(mo, u"recNum", r.recNum);
}

void Entity2Object(store::Object& mo, EmpList& r) {
    ObjectSource s(mo);
    r.recNum = int32_t(ReadInt(s, u"recNum"));
    r.SetIsHidden(ReadBool(s, u"hidden"));
    r.SetDeleted(ReadBool(s, u"tfdeleted"));
    r.SetDelCount(uint8_t(ReadInt(s, u"delCount")));
    r.initials = ReadString(s, u"initials");
    r.name = int16_t(ReadInt(s, u"nameRecNum"));
}

void RecordEntity::RegisterEmployeeConverters() {
    // One entity, two record kinds: the payroll data and the list entry.
    RegisterConverters(
        cEmployeesTableID,
        [](store::Object& mo, const DBRecordInfo& rec) {
            if (auto* p = dynamic_cast<const TFPEmpDiskType40*>(&rec)) {
                Object2Entity(*p, mo);
                return true;
            }
            if (auto* e = dynamic_cast<const EmpList*>(&rec)) {
                Object2Entity(*e, mo);
                return true;
            }
            return false;
        },
        [](store::Object& mo, DBRecordInfo& rec) {
            if (auto* p = dynamic_cast<TFPEmpDiskType40*>(&rec)) {
                Entity2Object(mo, *p);
                return true;
            }
            if (auto* e = dynamic_cast<EmpList*>(&rec)) {
                Entity2Object(mo, *e);
                return true;
            }
            return false;
        });
}
