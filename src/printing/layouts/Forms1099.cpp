/*
 * Gathers the values of the 1099 and 1096 forms as pairs of field id and text, packs them and
 * prints them through the PrintGeneric base with layouts 13204 and 13205. Each printer goes
 * through runJob, which starts the job, lets PrintJob print the sheets and ends it.
 * BuildFieldDataToPrint supplies the fields of one sheet; for the 1099 it also moves mNextVendor
 * on, which is how the printing loop gets from sheet to sheet. Both printers hold a plain pointer
 * to the Form1099Source, so the source must outlive them.
 */
#include "printing/layouts/Forms1099.h"

#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameParse.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintFailure.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "records/AccountRecords.h"

#include <QRegularExpression>

#include <functional>

namespace {

// Added to the ids of the lower form, so field 4 becomes 1004. The two forms of a sheet stay apart
// as long as a form's own ids are below this number.
constexpr int16_t kLowerForm = 1000;
constexpr int16_t kFederalTaxBox = 104;
constexpr int16_t kTypeValue = 0;
constexpr int16_t kTypeText = 3;

QByteArray packTexts(const std::vector<Form1099Field>& fields) {
    std::vector<std::pair<uint16_t, QString>> values;
    for (const Form1099Field& f : fields)
        values.emplace_back(uint16_t(f.field), f.text);
    return PrintGeneric::PackTexts(values);
}

QString amountText(const BalType& b) {
    return Money2NSString(b, kAmtNoGrouping);
}

// A missing setting reads as empty text, so a caller can put the result straight into a field.
QString setting(const char* key) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    const std::optional<QString> v = c ? c->readSetting(QString::fromLatin1(key)) : std::nullopt;
    return v.value_or(QString());
}

// Blanks alone count as not set, so a company state of two spaces is treated as missing.
bool hasSetting(const char* key) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    return c && c->readSetting(QString::fromLatin1(key)).has_value() &&
           !c->readSetting(QString::fromLatin1(key))->trimmed().isEmpty();
}

// Null for a record number of 0 or less, without a name list, or when the element is not a Name,
// so callers must test the result.
const Name* vendorName(int16_t rec) {
    NamesEdList* list = gpNameList();
    return list && rec > 0 ? dynamic_cast<const Name*>(list->GetElement(rec)) : nullptr;
}

// Both forms share these values and differ only in the resource id, which has to agree with the
// one the class passes to ReadPrintLayoutResource.
void setFormParameters(PrintGeneric& p, int16_t resID) {
    p.mResID = resID;
    p.mDocTag = 28;
    p.mSubDoc = 4;
    p.mPrinterKind = 10;
    p.mOrientation = 1;
    p.mFormFlag = true;
    p.mPointerLineScale = 6000;
    p.mHeadings = 2;
    p.mLines = 2;
}

// Starts the job, prints the forms `each` asks for and ends it; true when it ended printed.
bool runJob(PrintGeneric& p, const std::function<bool()>& each) {
    std::unique_ptr<CUSTOM_JOB_INFO> header = p.JobHeader();
    header->data.reset();
    const int started = p.StartCustomPrintJob(*header, -1, true);
    // A result of -1 leaves at once without EndCustomPrintJob, while -2 and -3 print no forms but
    // still end the job, with printed false.
    if (started == -1)
        return false;
    bool printed = false;
    if (started != -3 && started != -2)
        printed = each();
    const int16_t ended = p.EndCustomPrintJob(printed, nullptr);
    // The hook may be unset, so it is tested before the call.
    if (CustomFormRegistration().unregisterForm)
        CustomFormRegistration().unregisterForm(1);
    return printed && ended != 0;
}

} // namespace

// Looks at the first 51 characters only. "1 (415) 555-0123" has 11 digits starting with 1; the 1
// is dropped and the result is "415" and "555-0123". An extension spoils the count: "415 555-0123
// x12" has 12 digits and comes back whole as the number.
PrintedPhone BuildPhoneNumberToPrint(const QString& text) {
    const QString cut = text.left(51);
    QString digits;
    for (QChar c : cut)
        if (c.isDigit())
            digits += c;
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('1')))
        digits.remove(0, 1);
    else if (digits.size() != 10)
        return {QString(), cut};
    return {digits.left(3), digits.mid(3, 3) + QLatin1Char('-') + digits.mid(6, 4)};
}

// ---- 1099

T1099Printer::T1099Printer(const Form1099Source* selection) : selection_(selection) {
    setFormParameters(*this, 13204);
}

std::optional<PrintLayout> T1099Printer::ReadPrintResource() {
    return ReadPrintLayoutResource(13204);
}

// Amounts come as text already without separators: their boxes print text.
void T1099Printer::CustomizeFieldFormat(CFField& field) {
    field.flags[0] = 1;
    if (field.type == kTypeValue)
        field.type = kTypeText;
}

// Ids 1 and 2 are the payer's, 3 to 8 the vendor's, and the category boxes follow, all raised by
// base. Without a selection there are no fields; without a name record the vendor's ids are left
// out.
std::vector<Form1099Field> T1099Printer::VendorFields(int n, int16_t base) {
    std::vector<Form1099Field> out;
    if (!selection_)
        return out;
    const Prefs* prefs = PrefGetPref();
    QString payer = prefs && !prefs->legalName().trimmed().isEmpty()
                        ? prefs->legalName()
                        : (prefs ? prefs->companyName() : QString());
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    const QString billing = c ? c->preferencesValue(QStringLiteral("billingAddr")).toString() : QString();
    QStringList address = billing.isEmpty() ? QStringList() : billing.split(QLatin1Char('\n')).mid(0, 5);
    // Pads the address to five entries: one of two lines gets three fillers, so the payer text is
    // the name and five parts divided by carriage returns.
    while (address.size() < 5)
        address << QStringLiteral("\n");
    payer += QLatin1Char('\r') + address.join(QLatin1Char('\r'));
    out.push_back({int16_t(base + 1), payer});
    out.push_back({int16_t(base + 2), prefs ? prefs->empID() : QString()});
    const Name* v = vendorName(selection_->selectedVendor(n));
    if (v) {
        out.push_back({int16_t(base + 3), v->taxID});
        // The merged personal name comes first; the record's own name stands in when that is
        // blank. A company name goes on a second line of the same field.
        QString name = NameMerge(v->first, v->mi, v->last, false).trimmed();
        if (name.isEmpty())
            name = v->name;
        if (!v->companyName.trimmed().isEmpty())
            name += QLatin1Char('\r') + v->companyName;
        out.push_back({int16_t(base + 4), name});
        out.push_back({int16_t(base + 5), v->street1[0]});
        if (!v->street2[0].isEmpty())
            out.push_back({int16_t(base + 6), v->street2[0]});
        // Dropping blank texts before the join keeps a lone third or fourth street line from
        // getting a stray space.
        const QString s34 = QStringList({v->street3[0], v->street4[0]})
                                .filter(QRegularExpression(QStringLiteral("\\S")))
                                .join(QLatin1Char(' '));
        if (!s34.isEmpty())
            out.push_back({int16_t(base + 7), s34.left(209)});
        out.push_back({int16_t(base + 8), (v->city[0] + QStringLiteral(", ") + v->region[0] +
                                           QLatin1Char(' ') + v->postalCode[0])
                                              .left(209)});
    }
    // From here on c is the category and hides the connection pointer of the same name above.
    for (int c = 0; c < selection_->categoryCount(); ++c) {
        const int16_t box = selection_->categoryBox(c);
        // The layout is asked with the plain box id and base is added only on output, so box 104
        // goes out as 1104 on the lower form. A box the layout does not have is skipped.
        PrintGenericRes line;
        if (!GetPrintResourceLine(box, &line))
            continue;
        const BalType a = selection_->amount(n, c);
        if (a.IsEmpty() || IsZero(a))
            continue;
        // A value box gets the amount and a text box an X, the latter only for an amount above
        // zero. CustomizeFieldFormat turns value fields into text for printing, so this test needs
        // the type from before that change; otherwise an amount would print as an X.
        if (line.type == kTypeValue)
            out.push_back({int16_t(base + box), amountText(a)});
        else if (line.type == kTypeText && IsGTZero(a))
            out.push_back({int16_t(base + box), QStringLiteral("X")});
    }
    return out;
}

// Takes up to two vendors a call. With three selected, the first call gives vendors 0 and 1, the
// second gives vendor 2 on the upper form alone, and a third would return 0.
int T1099Printer::BuildFieldDataToPrint(QByteArray& values, TEditType*) {
    if (!selection_ || mNextVendor >= selection_->selectedCount())
        return 0;
    std::vector<Form1099Field> items = VendorFields(mNextVendor++, 0);
    if (mNextVendor < selection_->selectedCount()) {
        const std::vector<Form1099Field> lower = VendorFields(mNextVendor++, kLowerForm);
        items.insert(items.end(), lower.begin(), lower.end());
    }
    values = packTexts(items);
    return int(items.size());
}

bool T1099Printer::m_Print1099s() {
    return runJob(*this, [this] {
        // Starts from the first vendor again, so the same printer can run a second time.
        mNextVendor = 0;
        bool ok = true;
        // Progress comes from BuildFieldDataToPrint moving mNextVendor on during PrintJob. The
        // first failure ends the loop and leaves the remaining vendors unprinted.
        while (ok && selection_ && mNextVendor < selection_->selectedCount())
            ok = PrintJob(nullptr);
        return ok;
    });
}

// ---- 1096

T1096Printer::T1096Printer(const Form1099Source* selection) : selection_(selection) {
    setFormParameters(*this, 13205);
}

std::optional<PrintLayout> T1096Printer::ReadPrintResource() {
    return ReadPrintLayoutResource(13205);
}

// The amounts here are finished text from amountText too, so value fields must print as text.
void T1096Printer::CustomizeFieldFormat(CFField& field) {
    field.flags[0] = 1;
    if (field.type == kTypeValue)
        field.type = kTypeText;
}

// Shows no message itself: a missing company state gives an empty list and sets missingState when
// the caller passed one.
std::vector<Form1099Field> T1096Printer::SummaryFields(bool* missingState) const {
    std::vector<Form1099Field> out;
    if (missingState)
        *missingState = !hasSetting("cCompanyState");
    if (!hasSetting("cCompanyState"))
        return out;
    const Prefs* prefs = PrefGetPref();
    const QString ein = prefs ? prefs->empID().trimmed() : QString();
    // The setting's company name wins; the preferences' name is used only when the setting is
    // empty.
    out.push_back(
        {9, setting("companyName").isEmpty() && prefs ? prefs->companyName() : setting("companyName")});
    out.push_back({10, setting("cCompanyStreetAddress")});
    out.push_back({12, QStringLiteral("%1, %2 %3")
                           .arg(setting("cCompanyCity"), setting("cCompanyState"), setting("cCompanyZip"))});
    out.push_back({13, setting("cCompanyContactName")});
    const PrintedPhone phone = BuildPhoneNumberToPrint(setting("cCompanyContactPhone"));
    // With no area code its field is left out, and the number field carries the whole text.
    if (!phone.areaCode.isEmpty())
        out.push_back({24, phone.areaCode});
    out.push_back({14, phone.number});
    const PrintedPhone fax = BuildPhoneNumberToPrint(setting("cCompanyContactFax"));
    if (!fax.areaCode.isEmpty())
        out.push_back({25, fax.areaCode});
    out.push_back({16, fax.number});
    out.push_back({15, setting("cCompanyContactEmail")});
    out.push_back({17, ein});
    // Filled only when field 17 is empty, so the two identification numbers do not print together.
    out.push_back({18, ein.isEmpty() ? setting("cCompanyContactSSN") : QString()});
    const int count = selection_ ? selection_->selectedCount() : 0;
    out.push_back({19, QString::number(count)});
    BalType withheld = DollarType(0, 0, true);
    for (int n = 0; selection_ && n < count; ++n)
        for (int c = 0; c < selection_->categoryCount(); ++c)
            if (selection_->categoryBox(c) == kFederalTaxBox) {
                const BalType a = selection_->amount(n, c);
                if (!a.IsEmpty())
                    withheld -= a;
            }
    // A zero sum leaves field 20 off the form, and a zero total does the same for field 21.
    if (IsNonZero(withheld))
        out.push_back({20, amountText(withheld)});
    if (selection_ && IsNonZero(selection_->selectedTotal()))
        out.push_back({21, amountText(selection_->selectedTotal())});
    // "1", "true" and "yes" count in upper or lower case and with blanks around them; other texts
    // leave field 22 unmarked.
    const QString final = setting("cCompanyContactFinalRet").trimmed().toLower();
    if (final == QLatin1String("1") || final == QLatin1String("true") || final == QLatin1String("yes"))
        out.push_back({22, QStringLiteral("X")});
    out.push_back({23, QStringLiteral("X")});
    return out;
}

int T1096Printer::BuildFieldDataToPrint(QByteArray& values, TEditType*) {
    bool missing = false;
    const std::vector<Form1099Field> items = SummaryFields(&missing);
    // The message is shown here and not in SummaryFields, so the fields can be asked for on their
    // own without an alert. Returning 0 reports that there are no fields.
    if (missing) {
        PrintFailMsg(42, 1316);
        return 0;
    }
    values = packTexts(items);
    return int(items.size());
}

bool T1096Printer::m_Print1096() {
    return runJob(*this, [this] { return PrintJob(nullptr); });
}
