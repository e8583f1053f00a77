// Converters of settings and the other records: company settings, online banking, calendar and window
// states, form customizations, the custom-fields dictionary, binary records, reconciliation reports,
// payroll links, budgets, mileage, item histories, time activities, user preferences and employees.
// Each kind is one table of its attributes (records/FieldTable.h) that drives both directions.

#include "core/base/DebugLog.h"
#include "records/FieldTable.h"
#include "records/RecordConverters.h"

#include <QStringDecoder>

#include <cstring>

using namespace RecordEntity;
namespace f = RecordEntity::form;

namespace {

// Amounts of attributes that older models keep as decimals rather than text.
bool isDecimalAttribute(const store::Object& mo, QStringView key) {
    // A key the entity's model doesn't have gives a null description, and a property that is not
    // an attribute fails the second test. Both answer false, so a caller falls back to the text
    // form of the amount.
    const store::PropertyDesc* p = mo.entity().property(key);
    return p && p->isAttribute() && p->type == store::AttrType::Decimal;
}

// strnlen stops at the first NUL or at size, so a buffer filled to its last byte with no
// terminator is still read within its bounds. Pass the size of the whole buffer, not the length of
// the text.
QString charsString(const char* chars, size_t size) {
    return QString::fromUtf8(chars, qsizetype(strnlen(chars, size)));
}

// UTF-8 into a fixed buffer: at most size - 1 bytes, NUL-terminated.
void copyChars(const QString& text, char* out, size_t size) {
    // Convert before measuring: the limit counts UTF-8 bytes, not characters, and a letter outside
    // ASCII takes two or more of them.
    const QByteArray bytes = text.toUtf8();
    // One byte is held back for the terminator. With an 80-byte buffer, a text of 100 bytes gives
    // n = 79 and the NUL lands in out[79]; a text of 5 bytes gives n = 5 and the NUL in out[5].
    // The size must be at least 1, because size - 1 is unsigned and would wrap around at 0.
    const size_t n = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(out, bytes.constData(), n);
    // The terminator ends the text for the readers above, which stop at the first NUL; bytes
    // behind it keep whatever the buffer held before.
    out[n] = 0;
}

// Fixed-size texts: UTF-8 when the bytes are UTF-8, else Latin-1, up to the first NUL.
QString fixedText(const char* chars, size_t size) {
    // The copy is cut at the first NUL, so leftovers behind the terminator can't reach the decoder
    // and make it report an error for a text that is itself valid.
    const QByteArray bytes(chars, qsizetype(strnlen(chars, size)));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The result is taken as a QString on purpose: the decoder does its work when its return value
    // is converted, so hasError() on the next line has something to report. Declaring s as auto
    // would put off the decoding until after that check.
    QString s = utf8(bytes);
    // The choice covers the whole text, not single characters. A name holding the lone byte 0xFC
    // for its u-umlaut is invalid as UTF-8, so all its bytes are read again as Latin-1, where 0xFC
    // is that letter. Plain ASCII comes out the same either way.
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

// A fixed-size text of the record, kept as a text; a missing text leaves the buffer as it is.
template <class R, class A>
FieldRow<R> fixedTextRow(QString key, A buffer) {
    // The accessor is called with a const record when writing and a mutable one when reading, so
    // it has to be generic and return a reference to the array itself. Both lambdas hold it by
    // value, since the row lives on in a static table long after this call has returned.
    return f::Custom<R>(
        std::move(key),
        [buffer](const R& r, store::Object& mo, const QString& k) {
            // Binding by reference keeps the array type, which is what makes sizeof give the
            // buffer's full size. A plain auto would decay to a pointer, and sizeof would then
            // give the pointer's size.
            const auto& chars = buffer(r);
            AssignIfChanged(mo, StringValue(fixedText(chars, sizeof chars)), k);
        },
        [buffer](const ValueSource& s, R& r, const QString& k) {
            // The check is on the exact type, so a value of another type, such as a number, is
            // passed over just like a missing one. An empty string does count as a text and clears
            // the buffer to a leading NUL.
            const QVariant v = s.value(k);
            auto& chars = buffer(r);
            if (v.typeId() == QMetaType::QString)
                copyChars(v.toString(), chars, sizeof chars);
        });
}

// ---- Company settings and financial institutions ----

const FieldTable<CompanySetting>& companySettingFields() {
    using R = CompanySetting;
    // As in the other tables here, the quoted key is the attribute's name in the store and the
    // member pointer says where the value lives in the record. Renaming the member is harmless,
    // while changing the key makes the table address another attribute. The static is built on the
    // first call and shared by later ones.
    static const FieldTable<R> t{f::String<R>(QStringLiteral("key"), &R::key),
                                 f::String<R>(QStringLiteral("value"), &R::value)};
    return t;
}

const FieldTable<FinancialInstitution>& financialInstitutionFields() {
    using R = FinancialInstitution;
    // The ID travels as text, so leading zeros survive: "00123" does not turn into 123.
    static const FieldTable<R> t{f::String<R>(QStringLiteral("fiBID"), &R::fiBID),
                                 f::String<R>(QStringLiteral("fiName"), &R::fiName)};
    return t;
}

// ---- Online-banking account settings (the password never reaches the store) ----

const FieldTable<FIAccountSettings>& fiAccountSettingsFields() {
    using R = FIAccountSettings;
    // An attribute takes part only if it has a row, in both directions. That is how the password
    // stays out of the store: there is no row for it, and adding one would start saving it.
    static const FieldTable<R> t{
        f::NullableString<R>(QStringLiteral("accountType"), &R::accountType),
        f::NullableString<R>(QStringLiteral("accountUserID"), &R::accountUserID),
        f::NullableString<R>(QStringLiteral("bankAccountInfoURL"), &R::bankAccountInfoURL),
        f::NullableString<R>(QStringLiteral("bankAccountNum"), &R::bankAccountNum),
        f::NullableString<R>(QStringLiteral("bankBID"), &R::bankBID),
        f::NullableString<R>(QStringLiteral("bankDCURL"), &R::bankDCURL),
        f::NullableString<R>(QStringLiteral("bankFID"), &R::bankFID),
        f::NullableString<R>(QStringLiteral("bankOrg"), &R::bankOrg),
        f::NullableString<R>(QStringLiteral("bankRouting"), &R::bankRouting),
        f::NullableString<R>(QStringLiteral("clientUID"), &R::clientUID),
        f::Date<R>(QStringLiteral("myLastConnectDate"), &R::myLastConnectDate),
        f::NullableString<R>(QStringLiteral("myLastUUID"), &R::myLastUUID),
        // Unknown (nil), allowed or not.
        f::Custom<R>(
            QStringLiteral("pinChangeAllowed"),
            [](const R& r, store::Object& mo, const QString& k) {
                // The member is a QVariant so that it can hold three states. A valid value is
                // reduced to a plain bool before it is stored, and an invalid one is stored as an
                // empty QVariant instead of false, which would turn "unknown" into "not allowed".
                // Reading takes the store's value as it comes, so an absent one stays invalid in
                // the record.
                AssignIfChanged(
                    mo, r.pinChangeAllowed.isValid() ? QVariant(r.pinChangeAllowed.toBool()) : QVariant(), k);
            },
            [](const ValueSource& s, R& r, const QString& k) { r.pinChangeAllowed = s.value(k); }),
        f::IntAlways<R>(QStringLiteral("recNum"), &R::recNum),
    };
    return t;
}

// ---- Calendar settings ----

const FieldTable<ICalSetting>& iCalSettingFields() {
    using R = ICalSetting;
    // The second template argument names the signed type that a number goes through. It matters
    // for values with the top bit set: the 16 bits of 40000 read as int16_t are -25536, and
    // turning that back into an unsigned 16-bit number gives 40000 again. A wider type here would
    // store a different number for the same record.
    static const FieldTable<R> t{
        f::IntAlways<R, int32_t>(QStringLiteral("eventRecNum"), &R::eventRecNum),
        // The 16 bits of the type, kept in a signed attribute.
        f::IntAlways<R, int16_t>(QStringLiteral("eventType"), &R::eventType),
        f::NullableString<R>(QStringLiteral("eventUUID"), &R::eventUUID),
        f::IntAlways<R, int32_t>(QStringLiteral("eventUpdateCount"), &R::eventUpdateCount),
        f::Date<R>(QStringLiteral("iCalLastUpdated"), &R::iCalLastUpdated),
        f::Date<R>(QStringLiteral("startDate"), &R::startDate),
        f::NullableString<R>(QStringLiteral("userName"), &R::userName),
    };
    return t;
}

// ---- Memorized window states ----

const FieldTable<WinInfoSave>& winInfoFields() {
    using R = WinInfoSave;
    // The blob and the numbers around it are carried over separately; nothing here looks inside
    // the blob or checks it against the version numbers. The record's moID has no row, because it
    // comes from the store object itself and is set in Entity2Object below.
    static const FieldTable<R> t{
        f::IntAlways<R>(QStringLiteral("command"), &R::command),
        f::Blob<R>(QStringLiteral("commandBlob"), &R::commandBlob),
        f::IntAlways<R>(QStringLiteral("dataVersion"), &R::dataVersion),
        f::IntAlways<R>(QStringLiteral("deskVersion"), &R::deskVersion),
        f::IntAlways<R>(QStringLiteral("memorizedType"), &R::memorizedType),
        f::IntAlways<R, int32_t>(QStringLiteral("recNum"), &R::recNum),
        f::IntAlways<R>(QStringLiteral("sWinNum"), &R::sWinNum),
        f::IntAlways<R>(QStringLiteral("winState"), &R::winState),
        f::IntAlways<R>(QStringLiteral("winType"), &R::winType),
    };
    return t;
}

// ---- Form customizations ----

const FieldTable<FormCustomization>& formCustomizationFields() {
    using R = FormCustomization;
    // The PDF's location is kept as plain text and is not parsed or checked here, so an unusable
    // one passes through unchanged in both directions.
    static const FieldTable<R> t{
        f::String<R>(QStringLiteral("pdfURLString"), &R::pdfURLString),
        f::Bool<R>(QStringLiteral("printPDF"), &R::printPDF),
        f::Bool<R>(QStringLiteral("printStatusStamp"), &R::printStatusStamp),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Bool<R>(QStringLiteral("useLargeStatusStamp"), &R::useLargeStatusStamp),
    };
    return t;
}

// ---- Custom-fields dictionary ----

QString entryKey(int n, const char* field) {
    // The number is padded to two digits with zeros, so entry 3 and "label" give "entry03_label",
    // and entry 12 gives "entry12_label". These strings must match the attribute names in the
    // model to the letter; dropping the padding would miss the entries below 10.
    return QStringLiteral("entry%1_%2").arg(n, 2, 10, QLatin1Char('0')).arg(QLatin1String(field));
}

const FieldTable<CustomFieldsDict>& customFieldsFields() {
    using R = CustomFieldsDict;
    // The rows are made in a loop, which an initializer list can't express, so a lambda that is
    // called at once builds the table and hands it to the static. The inner t is a separate local
    // that hides the static while it is being filled.
    static const FieldTable<R> t = [] {
        FieldTable<R> t;
        // Each of the kEntries slots gets its rows, whatever numEntries says in a given record.
        // The table describes the layout shared by all records of the kind, so it can't depend on
        // the contents of one of them.
        for (int n = 0; n < CustomFieldsDict::kEntries; ++n) {
            // The index is captured by value in the accessors below. They run long after the loop
            // has ended, so a reference to the loop's variable would dangle.
            const size_t i = size_t(n);
            // A member pointer can't reach into an array element, so these rows take a generic
            // lambda instead. The "-> auto&" is essential: without it the lambda would return a
            // copy, and a value read from the store would be lost. It also lets one lambda serve
            // const and mutable records.
            t.add({f::Int<R>(
                       entryKey(n, "dictClient"), [i](auto& r) -> auto& { return r.entry[i].dictClient; }),
                   f::String<R>(
                       entryKey(n, "label"), [i](auto& r) -> auto& { return r.entry[i].label; }),
                   f::Int<R>(
                       entryKey(n, "offset"), [i](auto& r) -> auto& { return r.entry[i].offset; })});
        }
        // These two values sit in the nested hdr, which a single member pointer from the record
        // can't reach either, hence the accessors; recNum is a direct member and needs none.
        t.add({f::Int<R>(
                   QStringLiteral("dictVersion"), [](auto& r) -> auto& { return r.hdr.dictVersion; }),
               f::Int<R>(
                   QStringLiteral("numEntries"), [](auto& r) -> auto& { return r.hdr.numEntries; }),
               f::Int<R>(QStringLiteral("recNum"), &R::recNum)});
        return t;
    }();
    return t;
}

// ---- Binary records ----

const FieldTable<RawBLOB>& rawBlobFields() {
    using R = RawBLOB;
    // One table serves several entities: the registration at the end of the file ties it to four
    // table IDs. A row added here is therefore expected in the model of each of the four.
    static const FieldTable<R> t{f::Blob<R>(QStringLiteral("blobData"), &R::blobData),
                                 f::Int<R>(QStringLiteral("recNum"), &R::recNum)};
    return t;
}

const FieldTable<PayItemYTDBLOB>& payItemYTDFields() {
    using R = PayItemYTDBLOB;
    // This differs from the plain binary record by recID. A table is typed on its record, so the
    // rows they have in common are listed again instead of shared.
    static const FieldTable<R> t{f::Blob<R>(QStringLiteral("blobData"), &R::blobData),
                                 f::Int<R>(QStringLiteral("recID"), &R::recID),
                                 f::Int<R>(QStringLiteral("recNum"), &R::recNum)};
    return t;
}

const FieldTable<W2AdjustBLOB>& w2AdjustFields() {
    using R = W2AdjustBLOB;
    // The year is stored as an attribute of its own beside the blob, so it can be had without
    // unpacking the bytes.
    static const FieldTable<R> t{f::Blob<R>(QStringLiteral("blobData"), &R::blobData),
                                 f::Int<R>(QStringLiteral("recNum"), &R::recNum),
                                 f::Int<R>(QStringLiteral("year"), &R::year)};
    return t;
}

// ---- Memorized-report headers ----

const FieldTable<MemRptDiskHeaderType>& memRptHeaderFields() {
    using R = MemRptDiskHeaderType;
    // The attribute "blobData" is filled from the member data; key and member differ here, so a
    // search for one name won't find the other.
    static const FieldTable<R> t{
        f::Blob<R>(QStringLiteral("blobData"), &R::data),
        f::Int<R>(QStringLiteral("listRec"), &R::listRec),
        // The name's 80 bytes as a text.
        f::Custom<R>(
            QStringLiteral("name"),
            [](const R& r, store::Object& mo, const QString& k) {
                // The size comes from the array in the record, so the conversion stays within it
                // even if the name fills the buffer without a NUL.
                AssignIfChanged(mo, StringValue(charsString(r.name, sizeof r.name)), k);
            },
            [](const ValueSource& s, R& r, const QString& k) {
                // A missing or non-text value leaves the record's name alone. A text is cut to 79
                // bytes plus the terminator, so a longer name in the store comes back shortened.
                const QVariant name = s.value(k);
                if (name.typeId() == QMetaType::QString)
                    copyChars(name.toString(), r.name, sizeof r.name);
            }),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Int<R>(QStringLiteral("reportDefType"), &R::reportDefType),
        f::Int<R, uint16_t>(QStringLiteral("size"), &R::size),
        f::Int<R, int32_t>(QStringLiteral("unused3"), &R::unused3),
        f::Int<R>(QStringLiteral("version"), &R::version),
        f::Int<R, int32_t>(QStringLiteral("wasAccountCritModified"), &R::wasAccountCritModified),
    };
    return t;
}

// ---- Reconciliation reports ----

const FieldTable<ReconRptData>& reconReportFields() {
    using R = ReconRptData;
    // Many neighbours share one type, such as the pre-close and post-close balances and counts. A
    // key paired with the wrong member of the same type compiles without a word and swaps two
    // figures in the report, so check both halves of a row when editing. Balances and totals go
    // through AmountText, counts and line numbers through Int.
    static const FieldTable<R> t{
        f::Day<R>(QStringLiteral("closeDate"), &R::closeDate),
        f::Int<R>(QStringLiteral("closingLines"), &R::closingLines),
        f::Int<R, int32_t>(QStringLiteral("curRecNum"), &R::curRecNum),
        f::Int<R, int32_t>(QStringLiteral("curTarg"), &R::curTarg),
        f::Int<R>(QStringLiteral("delCount"), &R::delCount),
        f::Int<R, int32_t>(QStringLiteral("firstRecentCredit"), &R::firstRecentCredit),
        f::Int<R, int32_t>(QStringLiteral("firstRecentDebit"), &R::firstRecentDebit),
        f::Int<R>(QStringLiteral("introLines"), &R::introLines),
        f::Int<R, int32_t>(QStringLiteral("numTxItems"), &R::numTxItems),
        f::AmountText<R>(QStringLiteral("postCloseBal"), &R::postCloseBal),
        f::AmountText<R>(QStringLiteral("postCloseCreditBal"), &R::postCloseCreditBal),
        f::Int<R>(QStringLiteral("postCloseCreditCnt"), &R::postCloseCreditCnt),
        f::AmountText<R>(QStringLiteral("postCloseDebitBal"), &R::postCloseDebitBal),
        f::Int<R>(QStringLiteral("postCloseDebitCnt"), &R::postCloseDebitCnt),
        f::AmountText<R>(QStringLiteral("preCloseBal"), &R::preCloseBal),
        f::AmountText<R>(QStringLiteral("preCloseCreditBal"), &R::preCloseCreditBal),
        f::Int<R>(QStringLiteral("preCloseCreditCnt"), &R::preCloseCreditCnt),
        f::AmountText<R>(QStringLiteral("preCloseDebitBal"), &R::preCloseDebitBal),
        f::Int<R>(QStringLiteral("preCloseDebitCnt"), &R::preCloseDebitCnt),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Int<R>(QStringLiteral("rptType"), &R::rptType),
        f::Int<R>(QStringLiteral("section"), &R::section),
        f::Int<R>(QStringLiteral("sectionCntr"), &R::sectionCntr),
        f::Int<R>(QStringLiteral("sectionIndStrKey"), &R::sectionIndStrKey),
        f::AmountText<R>(QStringLiteral("sectionTotal"), &R::sectionTotal),
        f::Int<R>(QStringLiteral("subSection"), &R::subSection),
        f::Int<R>(QStringLiteral("subSectionCntr"), &R::subSectionCntr),
        f::Bool<R>(QStringLiteral("summaryPage"), &R::summaryPage),
        f::Int<R>(QStringLiteral("superSection"), &R::superSection),
        f::Int<R>(QStringLiteral("superSectionCntr"), &R::superSectionCntr),
        f::Int<R>(QStringLiteral("superSectionIndStrKey"), &R::superSectionIndStrKey),
        f::AmountText<R>(QStringLiteral("superSectionTotal"), &R::superSectionTotal),
    };
    return t;
}

const FieldTable<PListItemAttr>& reportLineFields() {
    using R = PListItemAttr;
    // These rows hold the layout attributes of a report line; its recNum is a plain number, and
    // this table does not resolve it to another object.
    static const FieldTable<R> t{
        f::Int<R>(QStringLiteral("formatRef"), &R::formatRef),
        f::Int<R>(QStringLiteral("indent"), &R::indent),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Int<R>(QStringLiteral("special"), &R::special),
        f::Int<R>(QStringLiteral("style"), &R::style),
    };
    return t;
}

const FieldTable<ItemToPayItemDiskType40>& itemToPayItemFields() {
    using R = ItemToPayItemDiskType40;
    // Both sides of the link are kept as plain numbers, each next to its own del count. The keys
    // are not symmetrical: the pay item's is "relatedPayItem", the service item's
    // "serviceItemRecNum".
    static const FieldTable<R> t{
        f::Int<R>(QStringLiteral("payItemDelCount"), &R::payItemDelCount),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Int<R>(QStringLiteral("relatedPayItem"), &R::relatedPayItem),
        f::Int<R>(QStringLiteral("serviceItemDelCount"), &R::serviceItemDelCount),
        f::Int<R>(QStringLiteral("serviceItemRecNum"), &R::serviceItemRecNum),
    };
    return t;
}

// ---- Budgets ----

const FieldTable<BudAmountsType40>& budgetFields() {
    using R = BudAmountsType40;
    // Each month is an attribute of its own, capitalized as in the keys, and not an element of a
    // list. An amount therefore belongs to its month by key alone, and the order of the rows
    // carries no meaning for the stored data.
    static const FieldTable<R> t{
        f::AmountText<R>(QStringLiteral("Jan"), &R::Jan),
        f::AmountText<R>(QStringLiteral("Feb"), &R::Feb),
        f::AmountText<R>(QStringLiteral("Mar"), &R::Mar),
        f::AmountText<R>(QStringLiteral("Apr"), &R::Apr),
        f::AmountText<R>(QStringLiteral("May"), &R::May),
        f::AmountText<R>(QStringLiteral("Jun"), &R::Jun),
        f::AmountText<R>(QStringLiteral("Jul"), &R::Jul),
        f::AmountText<R>(QStringLiteral("Aug"), &R::Aug),
        f::AmountText<R>(QStringLiteral("Sep"), &R::Sep),
        f::AmountText<R>(QStringLiteral("Oct"), &R::Oct),
        f::AmountText<R>(QStringLiteral("Nov"), &R::Nov),
        f::AmountText<R>(QStringLiteral("Dec"), &R::Dec),
        f::Int<R>(QStringLiteral("account"), &R::account),
        f::Int<R>(QStringLiteral("classRID"), &R::classRID),
        f::Int<R>(QStringLiteral("nameRID"), &R::nameRID),
        f::Int<R>(QStringLiteral("year"), &R::year),
    };
    return t;
}

// ---- Vehicle trips and mileage rates ----

const FieldTable<VehicleTrip>& vehicleTripFields() {
    using R = VehicleTrip;
    // Odometer readings and miles go through the amount text, like money, and not through Int, so
    // they are not limited to whole numbers. The total has its own row: it is stored and read as
    // it stands, not worked out from the start and end readings.
    static const FieldTable<R> t{
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Int<R>(QStringLiteral("vehicle"), &R::vehicle),
        f::Date<R>(QStringLiteral("startDate"), &R::startDate),
        f::Date<R>(QStringLiteral("endDate"), &R::endDate),
        f::AmountText<R>(QStringLiteral("odomStart"), &R::odomStart),
        f::AmountText<R>(QStringLiteral("odomEnd"), &R::odomEnd),
        f::AmountText<R>(QStringLiteral("totalMiles"), &R::totalMiles),
        f::Int<R>(QStringLiteral("billingStatus"), &R::billingStatus),
        f::Int<R>(QStringLiteral("customer"), &R::customer),
        f::Int<R>(QStringLiteral("item"), &R::item),
        f::Int<R>(QStringLiteral("clas"), &R::clas),
        f::NullableString<R>(QStringLiteral("notes"), &R::notes),
        f::Int<R, int32_t>(QStringLiteral("timeStamp"), &R::timeStamp),
        f::Date<R>(QStringLiteral("createDate"), &R::createDate),
        f::Date<R>(QStringLiteral("modDate"), &R::modDate),
    };
    return t;
}

const FieldTable<MileageRate>& mileageRateFields() {
    using R = MileageRate;
    // The rate is stored as a decimal, unlike the miles of a trip, which are kept as text. The
    // last argument gives the kind of balance the number is read as.
    static const FieldTable<R> t{f::Int<R>(QStringLiteral("recNum"), &R::recNum),
                                 f::Date<R>(QStringLiteral("date"), &R::date),
                                 f::Decimal<R>(QStringLiteral("rate"), &R::rate, kBalQty)};
    return t;
}

// ---- Item histories ----

const FieldTable<ItemHist>& itemHistoryFields() {
    using R = ItemHist;
    // The kind differs by row: average cost and the two quantities use kBalQty, while the value on
    // hand is a dollar balance, kBalDollar. Take care when copying a row, since the wrong kind
    // still compiles.
    static const FieldTable<R> t{
        f::Decimal<R>(QStringLiteral("avgCost"), &R::avgCost, kBalQty),
        f::Day<R>(QStringLiteral("date"), &R::date),
        f::Decimal<R>(QStringLiteral("qtyOnHand"), &R::qtyOnHand, kBalQty),
        f::Decimal<R>(QStringLiteral("qtyOnOrder"), &R::qtyOnOrder, kBalQty),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::Decimal<R>(QStringLiteral("valOnHand"), &R::valOnHand, kBalDollar),
    };
    return t;
}

// ---- Time activities ----

const FieldTable<FTimeActivityFType>& activityFields() {
    using R = FTimeActivityFType;
    // Most rows are plain numbers that refer to other records. The duration and the note have
    // converters of their own, because the form of the first depends on the model and the second
    // has to tell a missing value from an empty one.
    static const FieldTable<R> t{
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
        f::IntAlways<R, int32_t>(QStringLiteral("bits"), &R::bits),
        f::Day<R>(QStringLiteral("date"), &R::date),
        // Older models keep the duration as a decimal quantity rather than amount text.
        f::Custom<R>(
            QStringLiteral("duration"),
            [](const R& r, store::Object& mo, const QString& k) {
                // The form is chosen for each object from its own model, so one table serves files
                // of either kind. The amount is the same in both branches; only its representation
                // in the store changes.
                AssignIfChanged(
                    mo, isDecimalAttribute(mo, k) ? DecimalValue(r.duration) : AmountText(r.duration), k);
            },
            [](const ValueSource& s, R& r, const QString& k) {
                // A source need not have a store object behind it, and then there is no model to
                // ask. The null test guards the dereference and sends such sources down the text
                // path.
                const bool decimal = s.object() && isDecimalAttribute(*s.object(), k);
                // Reading has to make the same choice as writing, or a decimal would be parsed as
                // amount text and the other way round.
                r.duration = decimal ? ReadDecimal(s, k, kBalQty) : ReadAmountText(s, k);
                // A text that is no amount reads as no duration; the file is damaged, so say so.
                if (!decimal && r.duration.IsEmpty()) {
                    // An empty result has two causes, and the raw text tells them apart. A missing
                    // value, an empty text or the word "NULL" stands for no duration and stays
                    // quiet; something like "abc" is reported with the record's number. In both
                    // cases reading goes on with an empty duration.
                    const QString text = s.value(k).toString();
                    if (!text.isEmpty() && text != QLatin1String("NULL"))
                        DebugPrintf("Time activity %d: its duration is no amount and reads as none\n",
                                    int(r.recNum));
                }
            }),
        f::Int<R>(QStringLiteral("job"), &R::job),
        f::Int<R>(QStringLiteral("employee"), &R::employee),
        f::Int<R>(QStringLiteral("item"), &R::item),
        f::Int<R>(QStringLiteral("pItem"), &R::pItem),
        f::Int<R>(QStringLiteral("proj"), &R::proj),
        // A missing note leaves the record's.
        f::Custom<R>(
            QStringLiteral("actNote"),
            [](const R& r, store::Object& mo, const QString& k) {
                // An empty note is written too, so clearing it in the record also clears it in the
                // store.
                AssignIfChanged(mo, StringValue(r.actNote), k);
            },
            [](const ValueSource& s, R& r, const QString& k) {
                // Validity is tested here, not the type or the length. An empty string is a valid
                // value and replaces the record's note with nothing; only an invalid one, meaning
                // there was no value, leaves it untouched.
                const QVariant note = s.value(k);
                if (note.isValid())
                    r.actNote = note.toString();
            }),
    };
    return t;
}

// ---- User preferences ----

struct PrefField {
    // The key is a UTF-16 literal, so the array below is made of constants and no QString is built
    // before the table needs it.
    const char16_t* key;
    // The pointer fits members of exactly this type. A preference of another width can't join the
    // array and needs a row of its own in userPrefFields.
    int16_t Pref1UserDiskType::*field;
};
// To add a 16-bit preference, add one line here; the loop in userPrefFields turns it into a row.
// All members have the same type, so the compiler won't notice a key paired with the wrong one,
// and two settings would trade places in the store.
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

const FieldTable<Pref1UserDiskType>& userPrefFields() {
    using R = Pref1UserDiskType;
    // The table comes from three sources: the rows written out here, the array above and one last
    // row. They are joined once, inside the lambda, before the static can be seen by callers.
    static const FieldTable<R> t = [] {
        FieldTable<R> t{
            f::Int<R>(QStringLiteral("recNum"), &R::recNum),
            f::IntAlways<R, int32_t>(QStringLiteral("bits1"), &R::bits1),
            f::IntAlways<R, int32_t>(QStringLiteral("bits2"), &R::bits2),
            f::IntAlways<R, int32_t>(QStringLiteral("bits3"), &R::bits3),
            // Compared by bytes, so an unchanged record adds nothing to the next save.
            f::Custom<R>(
                QStringLiteral("oneTimeMsgs"),
                [](const R& r, store::Object& mo, const QString& k) {
                    // The blob is made from the whole array, used or not, so its length is the
                    // same on each save. size() serves as a byte count here, which holds for
                    // elements of one byte.
                    AssignIfChanged(mo,
                                    BlobValue(BLOB(r.oneTimeMsgs.data(), qsizetype(r.oneTimeMsgs.size()),
                                                   kByteOrderLittle)),
                                    k);
                },
                [](const ValueSource& s, R& r, const QString& k) {
                    // Without a blob the record's flags stay as they were.
                    if (auto b = ReadBlob(s, k)) {
                        // The smaller of the two lengths is copied, so a blob from a file with
                        // more flags can't run past the array, and a shorter one isn't read past
                        // its end. If the array had 8 bytes and the blob 5, the first 5 would be
                        // replaced and the last 3 would keep their values.
                        const size_t n = std::min(r.oneTimeMsgs.size(), size_t(b->length()));
                        std::memcpy(r.oneTimeMsgs.data(), b->bytes(), n);
                    }
                }),
        };
        // The loop passes the member pointer by value, so the rows do not depend on pf after it
        // ends.
        for (const PrefField& pf : kPrefFields)
            t.add(f::Int<R>(QString::fromUtf16(pf.key), pf.field));
        t.add(f::Int<R>(QStringLiteral("lastNavigatorViewed"), &R::lastNavigatorViewed));
        return t;
    }();
    return t;
}

// ---- Employees: the list entry and the payroll data share the entity ----

const FieldTable<TFPEmpDiskType40>& employeePayrollFields() {
    using R = TFPEmpDiskType40;
    // The pay item lists need rows per element with numbered keys, so this table too is put
    // together in a lambda: first the single values, then the lists, then the remaining single
    // values.
    static const FieldTable<R> t = [] {
        FieldTable<R> t{
            f::Int<R>(QStringLiteral("recNum"), &R::recNum),
            f::AmountText<R>(QStringLiteral("salary"), &R::salary),
            f::Int<R>(QStringLiteral("payPeriod"), &R::payPeriod),
            f::Int<R>(QStringLiteral("clas"), &R::clas),
            f::Int<R>(QStringLiteral("numCustomPayItems"), &R::numCustomPayItems),
            f::Int<R>(QStringLiteral("numHourlyPayItems"), &R::numHourlyPayItems),
        };
        // This adds three rows for each element of one list. The list is a generic parameter
        // because the arrays differ in length and may differ in element type; they need only have
        // payItem, amount and limit. Capturing t by reference is fine, as the helper is used only
        // while the table is being built.
        auto items = [&t](const char* base, auto list, int n) {
            for (int i = 0; i < n; ++i) {
                // The index is not padded, unlike in the custom-fields keys: the first element of
                // customPayItems gives "customPayItems0_payItem", and the tenth
                // "customPayItems9_payItem".
                const QString k = QLatin1String(base) + QString::number(i) + u'_';
                const size_t at = size_t(i);
                t.add({f::Int<R>(
                           k + QStringLiteral("payItem"),
                           [ list, at ](auto& r) -> auto& { return (r.*list)[at].payItem; }),
                       f::AmountText<R>(
                           k + QStringLiteral("amount"),
                           [ list, at ](auto& r) -> auto& { return (r.*list)[at].amount; }),
                       f::AmountText<R>(
                           k + QStringLiteral("limit"),
                           [ list, at ](auto& r) -> auto& { return (r.*list)[at].limit; })});
            }
        };
        // The counts are typed by hand and index the record's arrays without a check, so none may
        // exceed the length of its array. They are also independent of numCustomPayItems and
        // numHourlyPayItems: unused elements are converted as well.
        items("customPayItems", &R::customPayItems, 10);
        items("hourlyPayItems", &R::hourlyPayItems, 8);
        items("localTaxPayItems", &R::localTaxPayItems, 2);
        // Local taxes have two more members than the other lists, so they get a second pass. The
        // prefix must be spelled just as the helper builds it, "localTaxPayItems0_" and
        // "localTaxPayItems1_", to keep the attributes of one element together under one name.
        for (int i = 0; i < 2; ++i) {
            const QString k = QStringLiteral("localTaxPayItems%1_").arg(i);
            const size_t at = size_t(i);
            // The place name is a character array within the element, so its accessor returns the
            // array by reference, as fixedTextRow requires to learn its size.
            t.add({f::Int<R>(
                       k + QStringLiteral("locality"),
                       [at](auto& r) -> auto& { return r.localTaxPayItems[at].locality; }),
                   fixedTextRow<R>(
                       k + QStringLiteral("w2LocName"), [at](auto& r) -> auto& {
                           return r.localTaxPayItems[at].w2LocName;
                       })});
        }
        // The accrued, used and limit figures are stored side by side and not checked against each
        // other. Of these rows, stateMisc is the other fixed-size text, and taxes is passed
        // through as a signed 32-bit number.
        t.add({
            f::AmountText<R>(QStringLiteral("sickHrsRate"), &R::sickHrsRate),
            f::AmountText<R>(QStringLiteral("sickAccrued"), &R::sickAccrued),
            f::AmountText<R>(QStringLiteral("sickLimit"), &R::sickLimit),
            f::AmountText<R>(QStringLiteral("sickUsed"), &R::sickUsed),
            f::AmountText<R>(QStringLiteral("vacationHrsRate"), &R::vacationHrsRate),
            f::AmountText<R>(QStringLiteral("vacationAccrued"), &R::vacationAccrued),
            f::AmountText<R>(QStringLiteral("vacationLimit"), &R::vacationLimit),
            f::AmountText<R>(QStringLiteral("vacationUsed"), &R::vacationUsed),
            f::AmountText<R>(QStringLiteral("lastCheckHours"), &R::lastCheckHours),
            f::AmountText<R>(QStringLiteral("fedExtra"), &R::fedExtra),
            f::AmountText<R>(QStringLiteral("stateExtra"), &R::stateExtra),
            f::Int<R, int32_t>(QStringLiteral("lastCheckMaster"), &R::lastCheckMaster),
            f::Day<R>(QStringLiteral("hireDate"), &R::hireDate),
            f::Day<R>(QStringLiteral("releaseDate"), &R::releaseDate),
            f::Day<R>(QStringLiteral("lastCheckDate"), &R::lastCheckDate),
            f::Int<R>(QStringLiteral("fedFilingStatus"), &R::fedFilingStatus),
            f::Int<R>(QStringLiteral("fedAllowances"), &R::fedAllowances),
            f::Int<R>(QStringLiteral("stateSWH"), &R::stateSWH),
            f::Int<R>(QStringLiteral("stateSDI"), &R::stateSDI),
            f::Int<R>(QStringLiteral("stateSUI"), &R::stateSUI),
            f::Int<R>(QStringLiteral("payItemSWH"), &R::payItemSWH),
            f::Int<R>(QStringLiteral("payItemSDI"), &R::payItemSDI),
            f::Int<R>(QStringLiteral("payItemSUI"), &R::payItemSUI),
            f::Int<R>(QStringLiteral("stateFilingStatus"), &R::stateFilingStatus),
            f::Int<R>(QStringLiteral("stateAllowances"), &R::stateAllowances),
            fixedTextRow<R>(
                QStringLiteral("stateMisc"), [](auto& r) -> auto& { return r.stateMisc; }),
            f::IntAlways<R, int32_t>(QStringLiteral("taxes"), &R::taxes),
        });
        return t;
    }();
    return t;
}

const FieldTable<EmpList>& employeeEntryFields() {
    using R = EmpList;
    // The deleted flag and the del count go through the record's own getters and setters, so their
    // rows are written out with lambdas instead of member pointers. Note that "nameRecNum" fills
    // the member name. The key recNum also appears in the payroll table, and since both kinds use
    // the same entity, both address the same attribute there.
    static const FieldTable<R> t{
        f::Hidden<R>(),
        f::Custom<R>(
            QStringLiteral("tfdeleted"),
            [](const R& r, store::Object& mo, const QString& k) { AssignBool(mo, k, r.GetDeleted()); },
            [](const ValueSource& s, R& r, const QString& k) { r.SetDeleted(ReadBool(s, k)); }),
        f::Custom<R>(
            QStringLiteral("delCount"),
            [](const R& r, store::Object& mo, const QString& k) { AssignInt(mo, k, r.GetDelCount()); },
            [](const ValueSource& s, R& r, const QString& k) { r.SetDelCount(uint8_t(ReadInt(s, k))); }),
        f::String<R>(QStringLiteral("initials"), &R::initials),
        f::Int<R>(QStringLiteral("nameRecNum"), &R::name),
        f::Int<R>(QStringLiteral("recNum"), &R::recNum),
    };
    return t;
}

} // namespace

// Each line binds a record type to its table function. The functions are local to this file, so
// other code reaches a table through these converters or the registration below. WinInfoSave is
// not in the list because its reading side does one thing more than its table, so its pair is
// written by hand.
TF_TABLE_CONVERTERS(CompanySetting, companySettingFields)
TF_TABLE_CONVERTERS(FinancialInstitution, financialInstitutionFields)
TF_TABLE_CONVERTERS(FIAccountSettings, fiAccountSettingsFields)
TF_TABLE_CONVERTERS(ICalSetting, iCalSettingFields)
TF_TABLE_CONVERTERS(FormCustomization, formCustomizationFields)
TF_TABLE_CONVERTERS(CustomFieldsDict, customFieldsFields)
TF_TABLE_CONVERTERS(RawBLOB, rawBlobFields)
TF_TABLE_CONVERTERS(PayItemYTDBLOB, payItemYTDFields)
TF_TABLE_CONVERTERS(W2AdjustBLOB, w2AdjustFields)
TF_TABLE_CONVERTERS(MemRptDiskHeaderType, memRptHeaderFields)
TF_TABLE_CONVERTERS(ReconRptData, reconReportFields)
TF_TABLE_CONVERTERS(PListItemAttr, reportLineFields)
TF_TABLE_CONVERTERS(ItemToPayItemDiskType40, itemToPayItemFields)
TF_TABLE_CONVERTERS(BudAmountsType40, budgetFields)
TF_TABLE_CONVERTERS(VehicleTrip, vehicleTripFields)
TF_TABLE_CONVERTERS(MileageRate, mileageRateFields)
TF_TABLE_CONVERTERS(ItemHist, itemHistoryFields)
TF_TABLE_CONVERTERS(FTimeActivityFType, activityFields)
TF_TABLE_CONVERTERS(Pref1UserDiskType, userPrefFields)
TF_TABLE_CONVERTERS(TFPEmpDiskType40, employeePayrollFields)
TF_TABLE_CONVERTERS(EmpList, employeeEntryFields)

void Object2Entity(const WinInfoSave& r, store::Object& mo) {
    // The record's moID is not written: the caller has already picked the object, and its identity
    // belongs to the store.
    winInfoFields().write(r, mo);
}
// The direction is easy to misread: "Object" in the name is the record, and the store object is
// the source.
void Entity2Object(store::Object& mo, WinInfoSave& r) {
    // The ID is kept so that the record can be traced back to the store object it came from. It is
    // set here because it is no attribute, so the table can't supply it.
    r.moID = QVariant::fromValue(mo.objectId());
    winInfoFields().read(ObjectSource(mo), r);
}

// Asking for keys() builds each static table on the spot, so after this call the later conversions
// find them ready. A new table needs its lines in both places: the converters above and the
// registration here.
void RecordEntity::RegisterSettingsConverters() {
    RegisterKind<CompanySetting>(cCompanySettingsTableID, companySettingFields().keys());
    RegisterKind<FinancialInstitution>(cFinancialInstitutionsTableID, financialInstitutionFields().keys());
    RegisterKind<FormCustomization>(cFormCustomizationsTableID, formCustomizationFields().keys());
    RegisterKind<CustomFieldsDict>(cCustomFieldsDictsTableID, customFieldsFields().keys());
    // Four entities share the record type and the key list, so registration runs once for each
    // name. The converters are the same for all four, and only the entity tells their objects
    // apart.
    for (const QString& e :
         {cBlobsTableID, cCustomEdListFieldsTableID, cPrintInfoblobsTableID, cReconBLOBsTableID})
        RegisterKind<RawBLOB>(e, rawBlobFields().keys());
    RegisterKind<PayItemYTDBLOB>(cPayItemYTDBLOBsTableID, payItemYTDFields().keys());
    RegisterKind<W2AdjustBLOB>(cW2AdjustBLOBsTableID, w2AdjustFields().keys());
    RegisterKind<MemRptDiskHeaderType>(cMemRptHdrsTableID, memRptHeaderFields().keys());
    RegisterKind<ReconRptData>(cReconReportsTableID, reconReportFields().keys());
    RegisterKind<PListItemAttr>(cReconRptAttributesTableID, reportLineFields().keys());
    RegisterKind<ItemToPayItemDiskType40>(cItemToPayItemsTableID, itemToPayItemFields().keys());
    RegisterKind<BudAmountsType40>(cBudgetsTableID, budgetFields().keys());
    RegisterKind<VehicleTrip>(cVehicleTripsTableID, vehicleTripFields().keys());
    RegisterKind<MileageRate>(cMileageRatesTableID, mileageRateFields().keys());
    RegisterKind<ItemHist>(cItemHistoriesTableID, itemHistoryFields().keys());
    RegisterKind<FTimeActivityFType>(cActivitiesTableID, activityFields().keys());
    RegisterKind<Pref1UserDiskType>(cUserPrefsTableID, userPrefFields().keys());
    // One entity, two record kinds: the payroll data first, then the list entry.
    RegisterKind<TFPEmpDiskType40>(cEmployeesTableID, employeePayrollFields().keys());
    // This is the second registration under the employees' table ID, with a different record type
    // and key list. Each list covers just its own part of the entity's attributes, so both are
    // needed to cover the rows of the two tables.
    RegisterKind<EmpList>(cEmployeesTableID, employeeEntryFields().keys());
    // Class objects: written and read through their own converters, never dispatched.
    RegisterKeys(cFiAccountSettingsTableID, fiAccountSettingsFields().keys());
    RegisterKeys(cICalSettingsTableID, iCalSettingFields().keys());
    // Only the keys are made known for this entity, so a row added to winInfoFields is picked up
    // here by itself, while loading and saving still have to call the two functions above
    // directly.
    RegisterKeys(cMemorizedWindowsTableID, winInfoFields().keys());
}
