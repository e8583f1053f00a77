/*
 * Holds the records of a profile or branding reply as texts and nested records in hashes keyed by
 * field name. OFXRegisterProfileClasses hands the mapping library one factory per class name, and
 * a record made that way is filled through setScalar and setObject. Those setters and the matching
 * key getters check the key against the name lists given at construction and throw XKMException
 * for an unknown one, while text and record look up without a check. The name tables here
 * therefore decide which keys a reply may fill.
 */
#include "banking/FIProfile.h"

#include "banking/OFXModel.h"
#include "banking/OfxConvert.h"

#include <mutex>

namespace {

// Splits at blanks and drops empty parts. Long lists are written as adjacent literals, which the
// language joins with nothing between them, so each piece but the last must end in a blank or two
// field names become one.
QStringList words(const char* list) {
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const char* const kCoreFields = "ofxSec version url transpSec realm language syncMode respfileer spName";

struct RecordKind {
    const char* name;
    QStringList fields;
    QStringList objects;
};

// Built once, on the first call. The names are matched with regard to case, so changing one letter
// of a field here makes setScalar throw for the old spelling.
const std::vector<RecordKind>& recordKinds() {
    static const std::vector<RecordKind> kinds{
        {"signOnProfile", words(kCoreFields) + words("timeOut"), {}},
        {"signUpProfile", words(kCoreFields) + words("timeOut"), {}},
        {"bankCoreProfile", words(kCoreFields), {}},
        {"ccCoreProfile", words(kCoreFields), {}},
        {"billPayCore", words(kCoreFields), {}},
        {"eMailProfile", words(kCoreFields) + words("mailSup getMimeSup"), {}},
        {"investmentProfile",
         words("ofxSec version url transpSec realm language syncMode respfileer timeout transDownload "
               "orderDownload positionDownload balanceDownload canEMail fourOhOnekDownload brokerID"),
         {}},
        {"securitiesProfile",
         words("ofxSec version url transpSec realm language syncMode respfileer timeout secListDownload"),
         {}},
        {"bankXFerProfile",
         words("daysOff procEndTime canSchedule canRecur canModXFers canModDownloads modelWnd daysWith "
               "defaultDaysToPay"),
         {}},
        {"bankStopCheckProfile", words("daysOff procEndTime canUseRange canUseDesc stopCheckFee"), {}},
        {"bankEMailProfile", words("canEmail canNofity"), {}},
        {"billPayProfile",
         words("daysWith defaultDaysToPay xFerDaysWith xFerDefaultDaysToStop daysOff postProcWnd procEndTime "
               "modelWind stsViaMods pmtByAddr pmtByXfer pmtByPayeeID canAddPayee hasExtdPmt canModPmts "
               "canModDls diffFirstPmt diffLastPmt"),
         {}},
        {"signOnInfoProfile",
         words("realm min max charType caseSensitive special spaces pinCh changePinFirst clientUIDReq"),
         {}},
        {"BidInfo", words("PID dtUpdate dataID masterID"), {}},
        {"BrandDetails",
         words(
             "brandName shortName status NPCFlag marketTierType marketTierCD marketDistMethod streetAddress "
             "city state zipCode country custSupportPhone url FIProfileURL FIWebConnectLoginURL "
             "specialFIProfileURL FIMarketIndexFileURL NRVN401KDNLDOPT FIServiceslist SPURLList"),
         words("fi")},
        {"FI", words("FIOrg FID"), {}},
    };
    return kinds;
}

const QStringList& profileObjects() {
    static const QStringList fields =
        words("mySignOnProfile mySignUpProfile myBankCoreProfile myBankXFerProfile myInvestmentProfile "
              "mySecuritiesProfile myBankStopCheckProfile myBankEMailProfile myCreditCardCoreProfile "
              "myBillPayCore myBillPayProfile myEMailProfile mySignOnInfoProfile");
    return fields;
}

} // namespace

OFXPlainRecord::OFXPlainRecord(QString className, const QStringList& fields, const QStringList& objectFields)
    : m_className(std::move(className)), m_fields(fields), m_objectFields(objectFields) {}

// Texts and records have separate name lists, so a key known as one kind still fails as the other:
// setting "mySignOnProfile" as a text of FIProfile throws "FIProfile has no text mySignOnProfile".
void OFXPlainRecord::checkField(const QString& key, bool object) const {
    if (!(object ? m_objectFields : m_fields).contains(key))
        throw XKMException(
            QStringLiteral("%1 has no %2 %3")
                .arg(m_className, object ? QStringLiteral("record") : QStringLiteral("text"), key));
}

void OFXPlainRecord::setScalar(const QString& key, const QVariant& value) {
    checkField(key, false);
    // An invalid variant becomes an empty text and is still stored, so scalarForKey then returns
    // an empty text instead of the invalid variant of a field that was never set.
    QString text = value.toString();
    // The institution's names keep the characters the conversion replaced.
    if (m_className == QLatin1String("FI"))
        text = OfxConvert::restoreStandardXMLEntities(text);
    m_texts.insert(key, text);
}

void OFXPlainRecord::setObject(const QString& key, const XKMObjectPtr& value) {
    checkField(key, true);
    auto record = std::dynamic_pointer_cast<OFXPlainRecord>(value);
    // The cast gives null both for a null value and for an object of another class. Only the
    // second is an error; a null value is stored and reads back as null.
    if (value && !record)
        throw XKMException(
            QStringLiteral("value of class %1 does not fit the key %2").arg(value->className(), key));
    m_objects.insert(key, record);
}

// None of these records has a list field, so this throws for any key, and the append calls and
// listForKey rely on it to refuse.
void OFXPlainRecord::ensureList(const QString& key) {
    throw XKMException(QStringLiteral("%1: the key %2 holds no list").arg(m_className, key));
}

void OFXPlainRecord::appendToList(const QString& key, const XKMObjectPtr&) {
    ensureList(key);
}

void OFXPlainRecord::appendScalarToList(const QString& key, const QVariant&) {
    ensureList(key);
}

QVariant OFXPlainRecord::scalarForKey(const QString& key) const {
    checkField(key, false);
    const auto found = m_texts.constFind(key);
    return found == m_texts.constEnd() ? QVariant() : QVariant(*found);
}

XKMObjectPtr OFXPlainRecord::objectForKey(const QString& key) const {
    checkField(key, true);
    return m_objects.value(key);
}

std::optional<std::vector<QVariant>> OFXPlainRecord::listForKey(const QString& key) const {
    // The cast is needed because ensureList is not const; it changes nothing here. The return
    // below only satisfies the compiler.
    const_cast<OFXPlainRecord*>(this)->ensureList(key);
    return std::nullopt;
}

// Follows the order of the name lists, not of arrival: an FI with FIOrg "ABC" and FID "12" gives
// "FI| FIOrg: ABC FID: 12". Unset texts appear as a bare label and unset records are left out.
QString OFXPlainRecord::description() const {
    QStringList parts;
    for (const QString& field : m_fields)
        parts << field + QStringLiteral(": ") + m_texts.value(field);
    for (const QString& field : m_objectFields)
        if (const auto& record = m_objects.value(field))
            parts << record->description();
    return m_className + QStringLiteral("| ") + parts.join(QLatin1Char(' '));
}

// Unlike scalarForKey, a misspelt field does not throw here but reads as empty, just like one the
// reply did not give.
QString OFXPlainRecord::text(const QString& field) const {
    return m_texts.value(field);
}

OFXRecordPtr OFXPlainRecord::record(const QString& field) const {
    return m_objects.value(field);
}

FIProfile::FIProfile()
    : OFXPlainRecord(QStringLiteral("FIProfile"),
                     words("myCreditCardClosingAvail myNorvaneBID myBrokerID myDateProfileUpdatedString"),
                     profileObjects()) {}

// To be called after the texts are filled; until then myDateProfileUpdated is a null date, and a
// later change of the text does not reach it.
void FIProfile::fixDates() {
    myDateProfileUpdated =
        OFXRoot::ofxDateTypeToCalendarDate(text(QStringLiteral("myDateProfileUpdatedString")));
}

BrandData::BrandData() : OFXPlainRecord(QStringLiteral("BrandData"), {}, words("bidInfo brandDetails")) {}

void OFXRegisterProfileClasses() {
    // These two have types of their own, so they are registered apart from the table, whose kinds
    // all share OFXPlainRecord.
    XKMRegisterClass(QStringLiteral("FIProfile"), [] { return std::make_shared<FIProfile>(); });
    XKMRegisterClass(QStringLiteral("BrandData"), [] { return std::make_shared<BrandData>(); });
    for (const RecordKind& kind : recordKinds()) {
        const QString name = QString::fromLatin1(kind.name);
        // The factory keeps its own copies, since name ends with this turn of the loop while the
        // factory is called later.
        XKMRegisterClass(name, [name, fields = kind.fields, objects = kind.objects] {
            return std::make_shared<OFXPlainRecord>(name, fields, objects);
        });
    }
}
