/*
 * Drives the choice of vendors for 1099 forms and the contact data for the 1096.
 * Print1099Selection makes a report for a date range, derives the vendor record from it and copies
 * that into display rows. The record holds the totals and selection while the rows can be sorted
 * freely, each keeping its index into the record. Before printing, validate1099sForPrint puts gaps
 * in the company's data to the caller's ask function. The 1096 functions load a contact, find its
 * first missing field with the warning to show, and store it in one transaction.
 */
#include "purchases/Print1099.h"

#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "objects/AddressParser.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kAddressLines = 5;
constexpr int kLongestLine = 39;

// Zero and negative numbers are not looked up and give an empty name, as does a missing names
// list.
QString vendorName(int16_t name) {
    EdListType* names = name > 0 ? EdListTypeToList(kNamesListID) : nullptr;
    return names ? EdListItemToNSString(names, name) : QString();
}

// The parts of up to five address lines (each cut to the parser's line); false when none was found.
struct AddressParts {
    QString street, city, state, zip;
};
std::optional<AddressParts> parseAddress(const QStringList& lines) {
    objects::AddressDetailType detail;
    bool any = false;
    for (int i = 0; i < kAddressLines && i < lines.size(); ++i) {
        // The limit is applied twice because UTF-8 can need more bytes than characters: 30
        // accented letters may take 60 bytes. The second cut keeps the copy within the fixed-size
        // line.
        const QByteArray bytes =
            lines[i].left(int(objects::kAddrLineSize) - 1).toUtf8().left(int(objects::kAddrLineSize) - 1);
        std::memcpy(detail.blockLines[i], bytes.constData(), size_t(bytes.size()));
        any = any || !bytes.trimmed().isEmpty();
    }
    if (!any)
        return std::nullopt;
    objects::NameParser::ParseAddress(detail);
    AddressParts parts{QString::fromUtf8(detail.street[0]).trimmed(),
                       QString::fromUtf8(detail.city).trimmed(), QString::fromUtf8(detail.state).trimmed(),
                       QString::fromUtf8(detail.postalCode).trimmed()};
    // A parser result with all four parts blank counts as no address, which lets Load1096Contact
    // fall back on the stored settings.
    if (parts.street.isEmpty() && parts.city.isEmpty() && parts.state.isEmpty() && parts.zip.isEmpty())
        return std::nullopt;
    return parts;
}

} // namespace

// The maker is empty until it is assigned. Until then a selection has no report and shows no
// vendors.
Report1099Maker& Report1099MakerHook() {
    static Report1099Maker maker;
    return maker;
}

// The list starts on last calendar year and is filled at once, so a maker has to be in the hook
// before the object is built.
Print1099Selection::Print1099Selection() {
    currentDateCrit_.code = kDTCritLastYear;
    currentDateCrit_.kind = kDateCritCalendar;
    showVendorsInCurrentDateRange();
}

Print1099Selection::~Print1099Selection() = default;

void Print1099Selection::showVendorsInCurrentDateRange() {
    // The code is turned into dates first, as the report and the remembered dates both use the
    // result.
    ExpandDateCrit(&currentDateCrit_);
    mOrigFromDate = currentDateCrit_.from;
    mOrigToDate = currentDateCrit_.to;
    // The summary of the last range goes before the next is made.
    record_.report = nullptr;
    report_.reset();
    if (Report1099MakerHook()) {
        report_ = Report1099MakerHook()(currentDateCrit_.from, currentDateCrit_.to);
        ++reportsMade_;
    }
    // The record only borrows the report that report_ owns, so the two must be replaced together.
    record_.report = report_.get();
    // The categories decide which of a vendor's figures count.
    if (T1099Manager* m = Ensure1099Manager(); m && m->m_GetNumCategories(false) == 0)
        m->m_ReadCategoryList(false);
    if (record_.report) {
        CreateVendorArray(record_, true);
    } else {
        record_.vendors.clear();
        record_.numVendors = 0;
    }
    // The rows are rebuilt in record order, so an earlier sort is lost. The selection figures are
    // then worked out for the new vendors.
    setupFormsTableData();
    RecomputeSelectedVendorInfo(record_);
}

void Print1099Selection::setupFormsTableData() {
    rows_.clear();
    for (size_t i = 0; i < record_.vendors.size(); ++i) {
        const Vendor1099& v = record_.vendors[i];
        Vendor1099Row row;
        row.mark = v.selected;
        row.name = vendorName(v.vendor);
        row.validId = v.taxIDText;
        row.validAddr = v.addressText;
        row.amount = Money2NSString(v.total, 0);
        // This index is the row's only link to its vendor once sortBy has moved it.
        row.index = int32_t(i);
        rows_.push_back(std::move(row));
    }
}

// Choosing the custom range changes no dates by itself, so the present list stays until dateEdited
// brings a different one.
void Print1099Selection::newDateRangeSelected(int16_t code) {
    currentDateCrit_.code = code;
    if (code != kDTCritCustom)
        showVendorsInCurrentDateRange();
}

void Print1099Selection::dateEdited(bool from, DateType date) {
    currentDateCrit_.code = kDTCritCustom;
    DateType& field = from ? currentDateCrit_.from : currentDateCrit_.to;
    field = date;
    DateType& shown = from ? mOrigFromDate : mOrigToDate;
    // The comparison is with the date last used for the list. Leaving a field with the same date
    // switches the range to custom but spares a new report.
    if (date.Get() == shown.Get())
        return;
    shown = date;
    showVendorsInCurrentDateRange();
}

void Print1099Selection::toggle(size_t row) {
    if (row >= rows_.size())
        return;
    Vendor1099Row& r = rows_[row];
    r.mark = !r.mark;
    // The row's own index is used, not its position: after sorting, row 0 may stand for vendor 4.
    // Without this write the totals would ignore the tick.
    if (size_t(r.index) < record_.vendors.size())
        record_.vendors[size_t(r.index)].selected = r.mark;
    RecomputeSelectedVendorInfo(record_);
}

// The record and the rows each hold a mark, so both are set to keep the display in line with the
// figures.
void Print1099Selection::selectAll() {
    Select1099Vendors(record_, true);
    for (Vendor1099Row& r : rows_)
        r.mark = true;
}

void Print1099Selection::selectNone() {
    Select1099Vendors(record_, false);
    for (Vendor1099Row& r : rows_)
        r.mark = false;
}

void Print1099Selection::sortBy(int column, bool ascending) {
    auto cents = [this](const Vendor1099Row& r) {
        // The sign is applied separately, so a magnitude of 1250 pennies marked negative sorts as
        // -1250, below zero. Sorting the formatted amount text would not give numeric order.
        const BalType& b = record_.vendors[size_t(r.index)].total;
        const auto c = int64_t(b.AsPennies());
        return b.IsNegative() ? -c : c;
    };
    // False sorts before true, so ascending order on a mark or validity column puts the unset rows
    // first. Column numbers outside 0 to 3 sort by amount.
    auto less = [&](const Vendor1099Row& a, const Vendor1099Row& b) {
        switch (column) {
        case 0:
            return a.mark < b.mark;
        case 1:
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        case 2:
            return a.validId < b.validId;
        case 3:
            return a.validAddr < b.validAddr;
        default:
            return cents(a) < cents(b);
        }
    };
    // Descending order swaps the arguments and does not negate the result, since a negated test
    // would call equal rows less than each other and break the sort. Equal rows keep their
    // previous order either way, so sorting by name and then by mark leaves names ordered within
    // each mark.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Vendor1099Row& a, const Vendor1099Row& b) {
        return ascending ? less(a, b) : less(b, a);
    });
}

QString Print1099Selection::countText() const {
    // Only a count of exactly 1 is singular; 0 reads as "0 vendors selected".
    const int n = record_.numVendorsSelected;
    return QStringLiteral("%1 vendor%2 selected").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString Print1099Selection::totalText() const {
    const int n = record_.numVendorsSelected;
    return QStringLiteral("Total for selected vendor%1: %2")
        .arg(n == 1 ? QString() : QStringLiteral("s"), Money2NSString(record_.totalForSelected, 0));
}

// An empty selection always stops printing. The other findings are questions, and the first one
// declined ends the check without asking the rest.
bool Print1099Selection::validate1099sForPrint(const std::function<bool(int16_t message)>& ask) const {
    if (record_.numVendorsSelected <= 0) {
        WarnMsg(2000, 601);
        return false;
    }
    const Prefs* prefs = PrefGetPref();
    QStringList lines;
    for (int i = 0; i < kAddressLines; ++i)
        lines << (prefs ? prefs->addrLine(i) : QString());
    // Missing preferences supply five empty lines and so lead to the same question as a blank
    // address.
    const bool none =
        std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed().isEmpty(); });
    if (none) {
        if (!ask(644))
            return false;
    } else {
        if (std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.size() > kLongestLine; }))
            if (!ask(645))
                return false;
        const std::optional<AddressParts> parts = parseAddress(lines);
        // An address that could not be parsed becomes four empty parts, so it raises the zip
        // question.
        const AddressParts p = parts.value_or(AddressParts{});
        // One question at most is asked about the parts, with zip tested first: if zip and city
        // are both missing, only 649 is asked.
        const int16_t question = p.zip.isEmpty()      ? 649
                                 : p.state.isEmpty()  ? 648
                                 : p.city.isEmpty()   ? 647
                                 : p.street.isEmpty() ? 646
                                                      : 0;
        if (question != 0 && !ask(question))
            return false;
    }
    // The employer number is checked whatever the address gave, and missing preferences count as a
    // missing number.
    if ((!prefs || prefs->empID().trimmed().isEmpty()) && !ask(641))
        return false;
    return true;
}

// ---- The 1096 contact data
// ---------------------------------------------------------------------------------

namespace {

// An absent setting and an empty one look the same here. Callers that must tell them apart use
// hasSetting.
QString setting(PrefsCompanyConnection* c, const char* key) {
    const std::optional<QString> v = c ? c->readSetting(QString::fromLatin1(key)) : std::nullopt;
    return v.value_or(QString());
}

// A setting stored as empty text still counts as present, so a field the user cleared is not
// refilled from the preferences.
bool hasSetting(PrefsCompanyConnection* c, const char* key) {
    return c && c->readSetting(QString::fromLatin1(key)).has_value();
}

QString preference(PrefsCompanyConnection* c, const char* name) {
    return c ? c->preferencesValue(QString::fromLatin1(name)).toString() : QString();
}

} // namespace

Contact1096 Load1096Contact() {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    const Prefs* prefs = PrefGetPref();
    Contact1096 k;
    const QString legal = prefs ? prefs->legalName().trimmed() : QString();
    const QString company = prefs ? prefs->companyName().trimmed() : QString();
    if (!legal.isEmpty() || !company.isEmpty()) {
        // The legal name wins over the company name. Since the preferences supply it, the field is
        // disabled and Store1096Contact will not write it.
        k.companyName = legal.isEmpty() ? company : legal;
        k.companyNameEnabled = false;
    } else {
        k.companyName = setting(c, "companyName");
    }
    bool parsed = false;
    // The state setting stands for the whole stored address. While it is absent the billing
    // address is split into parts; once it exists the four stored values are used, even if the
    // billing address changes later.
    if (!hasSetting(c, "cCompanyState")) {
        const QStringList lines = preference(c, "billingAddr").split(QLatin1Char('\n')).mid(0, kAddressLines);
        if (const std::optional<AddressParts> p = parseAddress(lines)) {
            k.street = p->street;
            k.city = p->city;
            k.state = p->state;
            k.zip = p->zip;
            parsed = true;
        }
    }
    // The address is taken whole from one source, so parsed parts and stored settings never mix.
    if (!parsed) {
        k.street = setting(c, "cCompanyStreetAddress");
        k.city = setting(c, "cCompanyCity");
        k.state = setting(c, "cCompanyState");
        k.zip = setting(c, "cCompanyZip");
    }
    k.contactName = setting(c, "cCompanyContactName");
    k.phone = hasSetting(c, "cCompanyContactPhone") ? setting(c, "cCompanyContactPhone")
                                                    : preference(c, "phoneNumber");
    k.fax =
        hasSetting(c, "cCompanyContactFax") ? setting(c, "cCompanyContactFax") : preference(c, "faxNumber");
    k.email = hasSetting(c, "cCompanyContactEmail") ? setting(c, "cCompanyContactEmail")
                                                    : preference(c, "emailAddress");
    // As with the name, a number from the preferences disables the field and keeps it out of the
    // settings.
    const QString ein = prefs ? prefs->empID().trimmed() : QString();
    if (!ein.isEmpty()) {
        k.taxId = ein;
        k.taxIdEnabled = false;
    } else {
        k.taxId = setting(c, "cCompanyContactSSN");
    }
    const QString finalReturn = setting(c, "cCompanyContactFinalRet");
    // Store1096Contact writes "1" or "0", but YES in upper or lower case is read as true as well.
    // Any other text, or none, means false.
    k.finalReturn = finalReturn == QStringLiteral("1") ||
                    finalReturn.compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
    return k;
}

// The fields are tested in a fixed order and only the first gap is reported, so a caller repeats
// the call after each correction. Disabled fields are skipped because the preferences filled them.
// Contact name, phone, fax and email may stay empty.
Contact1096Field Missing1096Field(const Contact1096& k) {
    if (k.companyNameEnabled && k.companyName.trimmed().isEmpty())
        return Contact1096Field::CompanyName;
    if (k.street.trimmed().isEmpty())
        return Contact1096Field::Street;
    if (k.city.trimmed().isEmpty())
        return Contact1096Field::City;
    if (k.state.trimmed().isEmpty())
        return Contact1096Field::State;
    if (k.zip.trimmed().isEmpty())
        return Contact1096Field::Zip;
    if (k.taxIdEnabled && k.taxId.trimmed().isEmpty())
        return Contact1096Field::TaxId;
    return Contact1096Field::None;
}

// The result 0 means that no field is missing and there is no warning to show.
int16_t Missing1096Warning(Contact1096Field field) {
    switch (field) {
    case Contact1096Field::CompanyName:
        return 936;
    case Contact1096Field::Street:
        return 937;
    case Contact1096Field::City:
        return 938;
    case Contact1096Field::State:
        return 939;
    case Contact1096Field::Zip:
        return 940;
    case Contact1096Field::TaxId:
        return 941;
    case Contact1096Field::None:
        break;
    }
    return 0;
}

bool Store1096Contact(const Contact1096& k) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    if (!c)
        return false;
    c->beginTransaction();
    bool ok = true;
    auto write = [&](const char* key, const QString& value) {
        // The write stands before the && so that it runs even after an earlier failure, while ok
        // stays false once any write has failed.
        ok = c->writeSetting(QString::fromLatin1(key), value) && ok;
    };
    // A disabled name belongs to the preferences, and writing it would leave a second copy in the
    // settings.
    if (k.companyNameEnabled)
        write("companyName", k.companyName);
    write("cCompanyStreetAddress", k.street);
    write("cCompanyCity", k.city);
    write("cCompanyState", k.state);
    write("cCompanyZip", k.zip);
    write("cCompanyContactName", k.contactName);
    write("cCompanyContactPhone", k.phone);
    write("cCompanyContactFax", k.fax);
    write("cCompanyContactEmail", k.email);
    // The taxpayer number is stored, never logged.
    if (k.taxIdEnabled)
        write("cCompanyContactSSN", k.taxId);
    write("cCompanyContactFinalRet", k.finalReturn ? QStringLiteral("1") : QStringLiteral("0"));
    // The transaction is ended on success and failure alike, with ok telling it which. True needs
    // both the writes and the ending to succeed.
    return c->endTransaction(ok) && ok;
}
